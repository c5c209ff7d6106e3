#include "core/start.h"

#include <initializer_list>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/controller.h"
#include "core/cpu_install.h"
#include "core/frame.h"
#include "core/main_bus.h"
#include "core/memory.h"
#include "core/rom.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/system.h"
#include "core/byte_order.h"
#include "core/region.h"
#include "core/tables.h"
#include "video/vdp/color_tables.h"
#include "core/z80_map.h"
#include "cpu/m68k/m68k.h"
#include "cpu/z80/z80.h"
#include "mars/mars.h"
#include "segacd/cd_image.h"
#include "segacd/cd_start.h"
#include "segacd/segacd.h"
#include "sound/sound.h"
#include "video/vdp/vdp.h"

namespace {

constexpr double kSh2CyclesPerLineNtsc = 1463.8270174482006;
constexpr double kSh2CyclesPerLinePal = 1461.6325274725275;

uint8_t GenesisBiosImage[2048];

int32_t RoundSpeed(double x) {
  if (!(x > 0)) return 0;
  if (x > 1.0e9) x = 1.0e9;
  double whole = static_cast<double>(static_cast<int64_t>(x));
  return static_cast<int32_t>(x - whole > 0.5 ? whole + 1 : whole);
}

void ClearSram() { SramState.SramEnabled = SramState.SramWritable = SramState.SramEnd = SramState.SramStart = 0; }

void ClearPortControls() {
  ControllerPortBlock.Port1.Control = 0;
  ControllerPortBlock.Port2.Control = 0;
}

int32_t Be32(uint32_t offset) {
  uint32_t v = static_cast<uint32_t>(RomBuffer[offset]) << 24 |
               static_cast<uint32_t>(RomBuffer[offset + 1]) << 16 |
               static_cast<uint32_t>(RomBuffer[offset + 2]) << 8 | RomBuffer[offset + 3];
  return static_cast<int32_t>(v);
}

// The save RAM bounds from the header (file byte order), then the .srm file.
void SetSramBounds() {
  if (NetplaySession) return;
  int32_t start = 0x200000, end = 0x20FFFF;
  if (RomBuffer[0x1B0] == 'R' && RomBuffer[0x1B1] == 'A' && (RomBuffer[0x1B2] & 0x40)) {
    start = Be32(0x1B4) & 0xF80000;
    end = Be32(0x1B8);
    if (start > end || end - start >= 0x10000) end = start + 0xFFFF;
  }
  if (RomSize <= 0x200000) SramState.SramEnabled = SramState.SramWritable = 1;
  SramState.SramStart = start & ~1;
  SramState.SramEnd = end | 1;
  SramState.SramTiny = (SramState.SramEnd - SramState.SramStart <= 2) ? 1 : 0;
  Shell.SramLoad();
}

void RegionSwitch() {
  if (!SetRegionFromCountry(Country)) DetectCountry();
}

void SetSh2Speeds() {
  double k = SystemFlags.Pal ? kSh2CyclesPerLinePal : kSh2CyclesPerLineNtsc;
  LineTiming.CyclesPerLineMasterSh2 = RoundSpeed(MainSh2Speed * k / 100.0);
  LineTiming.CyclesPerLineSlaveSh2 = RoundSpeed(SlaveSh2Speed * k / 100.0);
}

void SetVdpPalBit() {
  if (SystemFlags.Pal)
    Vdp.Status |= 1;
  else
    Vdp.Status &= ~1u;
}

void RegionTiming() {
  LineTiming.CyclesPerLineZ80 = SystemFlags.Pal ? 227 : 228;
  LineTiming.CyclesPerLine68k = SystemFlags.Pal ? 487 : 488;
  SetSh2Speeds();
  SetVdpPalBit();
  Vdp.Lines_Total = SystemFlags.Pal ? 312 : 262;
  SoundBuildLineTable(SystemFlags.Pal != 0);
  Ym2612Init(SystemFlags.Pal ? 7600489 : 7670453);
  PsgInit(SystemFlags.Pal ? 3546894 : 3579545);
}

void ChecksumFix() {
  if (AutoFixChecksum && SystemFlags.LoadedGame && RomSize) FixRomChecksum();
}

void ClosingBlock() {
  Shell.GameLoaded();
  Shell.ResetFramePacing();
}

}  // namespace

void StartSramBounds() { SetSramBounds(); }
void StartRegionSwitch() { RegionSwitch(); }
void StartRegionTiming() { RegionTiming(); }
void StartChecksumFix() { ChecksumFix(); }
void StartClosingBlock() { ClosingBlock(); }

void TellTitle(TitleSubject subject, const std::string& game) {
  MachineTitle title;
  title.Subject = subject;
  title.Overseas = SystemFlags.Overseas;
  title.Pal = SystemFlags.Pal;
  title.Game = game;
  Shell.TitleChanged(title);
}

void InitCoreAtProgramStart() {
  InitMasterSh2Map();
  InitSlaveSh2Map();
  PwmReset();
  InitMain68k();
  InitZ80Map();
  BuildStartupTables();
  BuildColorTables();
  BuildMultitapTable();
}

void ResetEmulationState() {
  Z80ClearState(&MainZ80);
  VdpPowerOn();
  ControllerPortBlock.Port1.IdleLines = 0;
  ControllerPortBlock.Port2.IdleLines = 0;
  // The ports' latches and pad counters as the program starts with them: a
  // game never inherits the handshake step the one before left.
  for (ControllerPort* p : {&ControllerPortBlock.Port1, &ControllerPortBlock.Port2}) {
    p->DataLatch = 0x40;
    p->Counter = 0;
  }
  ControllerPortBlock.LagFlag = 0;
  // The alternating low byte of 0xA11100 reads starts over with every start
  // and reset, so a game (and a movie of it) runs the same way whatever ran
  // before it.
  MainBusLatches.BusReadToggle = 0;
  Vdp.DMA_Mode = 0;
  Vdp.DMA_Src_Adr_L = 0;
  Vdp.Line_Num = 0;
  LineTiming.TargetSub68k = LineTiming.Target68k = LineTiming.TargetZ80 = 0;
  SystemFlags.SubCpuRunState = 0;
  LineTiming.CyclesPerLineSub68k = 0;
  PrgRamBank = 0;
  M68kContext context;
  M68kGetState(&context);
  context.Leftover = 0;
  context.XFlag = 0;
  context.SavedBase = 0;
  context.SavedPointer = 0;
  context.LastAccessAddress = 0;
  context.Odometer = 0;
  context.SavedCount = -1;
  M68kSetState(&context);
}

int StartGenesisSystem() {
  ResetEmulationState();
  Shell.FrontEndReset();
  ClearSram();
  ClearPortControls();
  SetSramBounds();
  RegionSwitch();
  TellTitle(TitleSubject::kGenesis, SystemFlags.LoadedGame ? SystemFlags.LoadedGame->OverseasName : "");
  Vdp.Lines_Visible = 224;
  VersionRegBits = 0x20;
  SwapBytes16(RomBuffer, RomSize);
  InitMain68k();
  ResetMain68k(0);
  ResetZ80Bus();
  VdpReset();
  SystemFlags.RenderPending = 1;
  RegionTiming();
  ChecksumFix();
  Shell.RestartSound();
  ClosingBlock();
  FrameRender = RunGenesisFrameRender;
  FrameNoRender = RunGenesisFrameNoRender;
  SystemFlags.GenesisStarted = 1;
  SystemFlags.CdStarted = 0;
  SystemFlags.Started32x = 0;
  Shell.GameStarted();
  return 1;
}

void ResetGenesisSystem() {
  if (SystemFlags.InFrame) return;  // never while a frame runs
  ClearPortControls();
  SramState.SramEnabled = SramState.SramWritable = RomSize <= 0x200000 ? 1 : 0;
  // The alternating 0xA11100 read starts over as at the start, so that a
  // movie that resets replays the same way.
  MainBusLatches.BusReadToggle = 0;
  ResetMain68k(0);
  ResetZ80Bus();
  VdpReset();
  SystemFlags.RenderPending = 1;
  Ym2612Reset();
  SetVdpPalBit();
  ChecksumFix();
}

void StartIdleBios() {
  ResetEmulationState();
  std::string bios = ResolveProgramPath(GenesisBiosPath);
  struct stat st {};
  std::FILE* f = stat(bios.c_str(), &st) == 0 && S_ISREG(st.st_mode)
                     ? std::fopen(bios.c_str(), "rb")
                     : nullptr;
  if (f) {
    size_t got = std::fread(GenesisBiosImage, 1, sizeof GenesisBiosImage, f);
    std::fclose(f);
    SwapBytes16(GenesisBiosImage, static_cast<uint32_t>(got));
  } else {
    std::memset(GenesisBiosImage, 0, sizeof GenesisBiosImage);
  }
  std::memcpy(RomBuffer, GenesisBiosImage, sizeof GenesisBiosImage);
  RomSize = sizeof GenesisBiosImage;
  SystemFlags.Overseas = 0;
  SystemFlags.Pal = 0;
  Vdp.Lines_Visible = 224;
  ResetMain68k(0);
  ResetZ80Bus();
  VdpReset();
  Vdp.Status &= ~1u;
  SystemFlags.RenderPending = 1;
  LineTiming.CyclesPerLineZ80 = 228;
  LineTiming.CyclesPerLine68k = 488;
  Vdp.Lines_Total = 262;
  SoundBuildLineTable(false);
  Ym2612Init(7670453);
  PsgInit(3579545);
}

void CloseRom() {
  if (!SystemFlags.LoadedGame || SystemFlags.InFrame) return;
  Shell.GameClosing();
  if (WavDumping) WavStopDump();
  if (GymDumping) GymStopDump();
  if (SystemFlags.CdStarted) {
    if (CdImageKind != 0) {
      CloseCdTracks();
    } else {
      AspiPreventRemoval(0);
      AspiStopPlay(nullptr, 0);
    }
  }
  NetplayGameRunning = 0;
  SystemFlags.GenesisStarted = 0;
  SystemFlags.Started32x = 0;
  SystemFlags.CdStarted = 0;
  SystemFlags.LoadedGame = nullptr;
  Shell.GameClosed();
  TellTitle(TitleSubject::kIdle, "");
}

RomInfo* LoadBiosAsRom(const std::string& path) {
  if (SystemFlags.InFrame) return nullptr;
  std::string display, file;
  if (!Shell.ObtainFile("bios", display, path, file, kRomSkipList, 24)) return nullptr;
  CloseRom();
  Shell.DeleteTempFilesOfPurpose("bios", file);
  SystemFlags.LoadedGame = LoadRomFile(file, 0);
  Shell.DeleteTempFilesOfPurpose("bios", "");
  return SystemFlags.LoadedGame;
}

namespace {
int LoadAndStart(const std::string& path, int system);
}
int LoadAndStartRom(const std::string& path) { return LoadAndStart(path, 0); }
int LoadAndStartRomAs(const std::string& path, int system) { return LoadAndStart(path, system); }

namespace {
int LoadAndStart(const std::string& path, int system) {
  if (SystemFlags.InFrame) {
    RomLoadError = "a game cannot be opened while a frame runs";
    return 0;
  }
  std::string display, file;
  if (!Shell.ObtainFile("rom", display, path, file, kRomSkipList, 24)) {
    const ObtainFailure failure = Shell.LastObtainFailure();
    if (failure.DiscCannotStart) {
      // A disc in an archive whose CD BIOS is missing: its start is refused
      // as StartCdSystem refuses it, without the disc taken out first.
      CloseRom();
      RefuseCdStart(failure.Reason);
      RomLoadError = CdStartError;
      SetRomFetchRegion();
      Shell.GameClosed();
      Shell.SystemChanged();
      return -1;
    }
    // A folder is named as one (the file part of an archive path too).
    struct stat st {};
    const std::string plain = ResolveProgramPath(path.substr(0, path.find('|')));
    RomLoadError = ::stat(plain.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? "it is a folder, not a game file"
                                                                          : failure.Reason;
    return 0;
  }
  CloseRom();
  Shell.DeleteTempFilesOfPurpose("rom", file);
  int type = DetectRomType(file);
  // A cue sheet that leads to no disc says why (a missing or foreign data
  // file), and is never taken for a cartridge of text.
  std::string tail = file.size() > 4 ? file.substr(file.size() - 4) : "";
  for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const bool cueSheet = tail == ".cue";
  if (cueSheet && (system == 0 || system == kRomTypeCd)) {
    const std::string problem = CueSheetProblem(file, display);
    if (!problem.empty()) {
      RomLoadError = problem;
      std::string text = problem + ".";
      text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
      Shell.MessageBox(text, "Cue File Warning", MessageBoxKind::kWarning);
      return -1;
    }
  }
  if (type < 1) {
    RomLoadError = "cannot read the file";
    return -1;
  }
  // A system chosen by the caller replaces the detected one; the interleave
  // (or raw-sector) bit stays as detected.
  if (system) type = system | (type & 1);
  SetRomNameFromPath(display);
  if (type >= kRomTypeGenesis && type <= kRomType32xInterleaved) {
    SystemFlags.LoadedGame = LoadRomFile(file, type & 1);
    Shell.DeleteTempFilesOfPurpose("rom", "");
  }
  int started = 0;
  bool refusedByAddOn = false;
  if (type == kRomTypeGenesis || type == kRomTypeGenesisInterleaved ||
      type == kRomTypeUnknownMember) {
    if (SystemFlags.LoadedGame)
      started = SystemFlags.GenesisStarted = StartGenesisSystem();
    else if (type == kRomTypeUnknownMember)
      RomLoadError = "the archive member is of no known kind";
  } else if (SystemFlags.LoadedGame && (type == kRomType32x || type == kRomType32xInterleaved)) {
    started = Start32xSystem();
    refusedByAddOn = !started;
    if (!started) {
      // A boot ROM file is missing (RomLoadError says which): nothing runs.
      SystemFlags.LoadedGame = nullptr;
      std::memset(RomBuffer, 0, sizeof RomBuffer);
      RomSize = 0;
    }
  } else if (type == kRomTypeCd || type == kRomTypeCdRaw) {
    // The disc stays where it is (a member's temporary copy too): the CD
    // start reads it, and loads the CD BIOS as the ROM.
    started = SystemFlags.CdStarted = StartCdSystem(file);
    refusedByAddOn = !started;
    if (!started) RomLoadError = CdStartError;
  }
  // A start the add-on refuses (its boot ROM missing or unusable) changes
  // no setting, so the shell is not told of the file; a file that holds
  // nothing to start is still told.
  if (!refusedByAddOn) Shell.GameFileOpened(display);
  if (!started && !SystemFlags.LoadedGame) {
    // Nothing half-loaded: no ROM region is left to fetch from, and the idle
    // machine is back when it is the intro.
    SetRomFetchRegion();
    Shell.GameClosed();
  }
  Shell.SystemChanged();
  return started ? 1 : -1;
}
}  // namespace

bool SetRegionFromCountry(int country) {
  switch (country) {
    case 0:  // Japan
      SystemFlags.Overseas = 0, SystemFlags.Pal = 0;
      return true;
    case 1:  // USA
      SystemFlags.Overseas = 1, SystemFlags.Pal = 0;
      return true;
    case 2:  // Europe
      SystemFlags.Overseas = 1, SystemFlags.Pal = 1;
      return true;
    case 3:  // Japan, 50 Hz
      SystemFlags.Overseas = 0, SystemFlags.Pal = 1;
      return true;
    default:
      return false;
  }
}
