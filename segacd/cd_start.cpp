#include "segacd/cd_start.h"

#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/controller.h"
#include "core/cpu_install.h"
#include "core/memory.h"
#include "core/rom.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/start.h"
#include "core/system.h"
#include "core/byte_order.h"
#include "core/region.h"
#include "segacd/segacd.h"
#include "core/z80_map.h"
#include "segacd/cd_frame.h"
#include "segacd/cd_main_map.h"
#include "segacd/cd_memory.h"
#include "segacd/cd_timers.h"
#include "segacd/cd_audio.h"
#include "segacd/cd_drive.h"
#include "segacd/cd_image.h"
#include "segacd/cdc.h"
#include "segacd/cdd.h"
#include "segacd/pcm.h"
#include "segacd/stamp.h"
#include "segacd/sub68k.h"
#include "sound/sound.h"
#include "video/vdp/vdp.h"

std::string CdStartError;
const char* const kCdBiosMessage =
    "Your BIOS files aren't correctly configured, do it with the 'Options -> Bios/Misc Files...' menu.";

namespace {

constexpr double kSh2CyclesPerLineNtsc = 1463.8270174482006;
constexpr double kSh2CyclesPerLinePal = 1461.6325274725275;

int32_t RoundSpeed(double x) {
  if (!(x > 0)) return 0;
  if (x > 1.0e9) x = 1.0e9;
  double whole = static_cast<double>(static_cast<int64_t>(x));
  return static_cast<int32_t>(x - whole > 0.5 ? whole + 1 : whole);
}

void Warn(const std::string& text) {
  Shell.MessageBox(text, "Warning", MessageBoxKind::kWarning);
}

// A disc image's first sector (2048-byte or raw) in the loaded ROM.
bool RomIsDiscImage() {
  return RomSize >= 0x20 && (std::memcmp(&RomBuffer[0], "SEGADISCSYSTEM", 14) == 0 ||
                             std::memcmp(&RomBuffer[16], "SEGADISCSYSTEM", 14) == 0);
}

// A CD boot ROM: the main CPU's vectors and a console header ("SEGA" at
// 0x100) in an image of 128 KB to 512 KB (file byte order); a disc image
// chosen as the BIOS by mistake has such a header too.
bool LooksLikeCdBootRom() {
  return RomSize >= 0x20000 && RomSize <= 0x80000 && std::memcmp(&RomBuffer[0x100], "SEGA", 4) == 0 &&
         !RomIsDiscImage();
}

// A BIOS setting that names no file: empty, or a folder (the default "./").
bool NamesNoFile(const std::string& path) {
  if (path.empty()) return true;
  struct stat st {};
  return stat(ResolveProgramPath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The CD BIOS setting a disc with this header starts with: "Country", else
// the header's region byte.
const std::string& ChosenCdBios(const uint8_t* header) {
  switch (Country) {
    case 0: case 3: return JapanCdBiosPath;
    case 1: return UsaCdBiosPath;
    case 2: return EuropeCdBiosPath;
    default: return CdBiosOfRegionByte(header[kDiscRegionOffset]);
  }
}

// Why the CD BIOS of that setting cannot be used: none is set, or its file
// cannot be read.
std::string BiosProblemText(const std::string& bios, bool notSet) {
  const char* setting = &bios == &JapanCdBiosPath ? "JAPAN CD Bios" : &bios == &EuropeCdBiosPath ? "EUROPE CD Bios"
                                                                                                 : "USA CD Bios";
  return notSet ? std::string("no CD BIOS file is set for this disc's region (\"") + setting +
                      "\" in Options -> Bios/Misc Files...)"
                : "the CD BIOS file \"" + bios + "\" cannot be read";
}

// The fewest 2048-byte blocks a disc can boot from: the system area that
// holds the disc's header and its boot programs.
constexpr int32_t kSystemAreaBlocks = 16;

// The image just opened from path, checked before it is used (the real
// drive, an empty path, is left to the boot ROM). One too short to hold the
// system area cannot boot: it is damaged or cut short, the user is warned
// and false comes back with why. One that ends in the middle of a sector is
// still used with its whole sectors, after a warning: the piece of the last
// sector is no sector of the disc.
bool OpenedImageUsable(const std::string& path, std::string& why) {
  if (path.empty()) return true;
  const std::string damaged = "he disc image \"" + path + "\" is damaged or cut short";
  if (CdTrackTable[0].SectorCount < kSystemAreaBlocks) {
    why = "t" + damaged + ": of the " + std::to_string(kSystemAreaBlocks) +
          " sectors of a disc's system area it holds " + std::to_string(CdTrackTable[0].SectorCount);
    Warn("T" + damaged + ": it is too small to hold a disc's system area.");
    return false;
  }
  if (const int32_t partial = CdDataFilePartialBytes())
    Warn("T" + damaged + ": it ends in the middle of a sector, whose " + std::to_string(partial) +
         " bytes are left out.");
  return true;
}

// A refused start after the image was opened: its files are closed again.
int FailStart(const std::string& why) {
  CdStartError = why;
  CloseCdTracks();
  TellTitle(TitleSubject::kIdle, "");
  return 0;
}

// The same test on a file before it replaces the running image.
bool CdBootRomFile(const std::string& path) {
  std::FILE* f = std::fopen(ResolveProgramPath(path).c_str(), "rb");
  if (!f) return false;
  uint8_t head[0x104];
  const bool headOk = std::fread(head, 1, sizeof head, f) == sizeof head && std::memcmp(&head[0x100], "SEGA", 4) == 0;
  const bool sizeOk = std::fseek(f, 0, SEEK_END) == 0 && std::ftell(f) >= 0x20000 && std::ftell(f) <= 0x80000;
  std::fclose(f);
  return headOk && sizeOk;
}

void RegionTiming() {
  LineTiming.CyclesPerLineZ80 = SystemFlags.Pal ? 227 : 228;
  LineTiming.CyclesPerLine68k = SystemFlags.Pal ? 487 : 488;
  const double k = SystemFlags.Pal ? kSh2CyclesPerLinePal : kSh2CyclesPerLineNtsc;
  LineTiming.CyclesPerLineMasterSh2 = RoundSpeed(MainSh2Speed * k / 100.0);
  LineTiming.CyclesPerLineSlaveSh2 = RoundSpeed(SlaveSh2Speed * k / 100.0);
  if (SystemFlags.Pal)
    Vdp.Status |= 1;
  else
    Vdp.Status &= ~1u;
  Vdp.Lines_Total = SystemFlags.Pal ? 312 : 262;
  SoundBuildLineTable(SystemFlags.Pal != 0);
  SetCdTimersForRegion(SystemFlags.Pal != 0);
}

void PointVdpAtCdMemories() {
  VdpCdSources.PrgRam = PrgRam;
  VdpCdSources.PrgRamWindowOffset = &PrgRamBank;
  VdpCdSources.WordRam2M = WordRam.Image2M;
  VdpCdSources.WordRam1M[0] = WordRam.Bank[0];
  VdpCdSources.WordRam1M[1] = WordRam.Bank[1];
  VdpCdSources.WordRamMode = &WordRamMode;
}

// The CD add-on's devices at a start or reset.
void ResetCdDevices() {
  StampReset();
  CdcCddReset();
  // A read delay still counting belongs to a play that the reset ended.
  CddState.ReadDelay = 0;
  CdDriveTickCounter = 0;
  CdAudioResetIndexes();
}

void TellCdTitle() { TellTitle(TitleSubject::kSegaCd, RomName); }

}  // namespace

int ReloadCdDisc(const std::string& path) {
  Shell.BramSave();
  TellTitle(TitleSubject::kSegaCdReload, "");
  CdStartError.clear();
  // A cue sheet that leads to no disc image says why, as at a start.
  if (!path.empty() && path.size() > 4 && strcasecmp(path.c_str() + path.size() - 4, ".cue") == 0) {
    CdStartError = CueSheetProblem(path);
    if (!CdStartError.empty()) {
      std::string text = CdStartError + ".";
      text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
      Shell.MessageBox(text, "Cue File Warning", MessageBoxKind::kWarning);
    }
  }
  // The header goes into DiscHeader only for a disc that is used: a refused
  // one leaves the running game's name alone.
  uint8_t header[kDiscHeaderSize];
  if (CdStartError.empty()) {
    const int opened = OpenCdImage(path, header);  // warns itself when it fails
    if (opened < 0)
      CdStartError = opened == -2 ? "\"" + path + "\" is not a CD image" : "the disc \"" + path + "\" cannot be opened";
    else
      OpenedImageUsable(path, CdStartError);
  }
  if (!CdStartError.empty()) {
    // No disc in the drive; the game runs on and sees the tray open.
    CloseCdTracks();
    CddState.DiscPresent = 0;
    TellCdTitle();
    return 0;
  }
  std::memcpy(DiscHeader, header, sizeof header);
  SetRomNameFromHeader(&DiscHeader[kDiscNameOffset]);
  TellCdTitle();
  Shell.SramLoad();
  if (Shell.BramLoad) Shell.BramLoad();
  return 1;
}

std::string CdBiosProblem(const uint8_t* header) {
  const std::string& bios = ChosenCdBios(header);
  if (NamesNoFile(bios)) return BiosProblemText(bios, true);
  // The file part of the setting (a member of an archive behind '|').
  std::FILE* f = std::fopen(ResolveProgramPath(bios.substr(0, bios.find('|'))).c_str(), "rb");
  if (!f) return BiosProblemText(bios, false);
  std::fclose(f);
  return "";
}

int RefuseCdStart(const std::string& why) {
  CdStartError = why;
  Warn(kCdBiosMessage);
  TellTitle(TitleSubject::kIdle, "");
  return 0;
}

int StartCdSystem(const std::string& path) {
  if (SystemFlags.InFrame) {
    CdStartError = "the CD system cannot start while a frame runs";
    return 0;
  }
  CdStartError.clear();
  TellTitle(TitleSubject::kSegaCdStart, "");
  const int opened = OpenCdImage(path, DiscHeader);
  if (opened < 0)
    return FailStart(opened == -2 ? "\"" + path + "\" is not a CD image" : "the disc \"" + path + "\" cannot be opened");
  std::string why;
  if (!OpenedImageUsable(path, why)) return FailStart(why);
  const std::string& biosSetting = ChosenCdBios(DiscHeader);
  switch (Country) {
    case 0: SystemFlags.Overseas = 0, SystemFlags.Pal = 0; break;
    case 1: SystemFlags.Overseas = 1, SystemFlags.Pal = 0; break;
    case 2: SystemFlags.Overseas = 1, SystemFlags.Pal = 1; break;
    case 3: SystemFlags.Overseas = 0, SystemFlags.Pal = 1; break;
    default: SelectCdBiosByRegion(); break;
  }
  const std::string biosPath = biosSetting;
  if (NamesNoFile(biosPath) || !LoadBiosAsRom(biosPath)) {
    Warn(kCdBiosMessage);
    return FailStart(BiosProblemText(biosSetting, NamesNoFile(biosPath)));
  }
  if (!LooksLikeCdBootRom()) {
    const std::string why =
        RomIsDiscImage() ? "the CD BIOS file \"" + biosPath + "\" is a disc image, not a CD boot ROM"
                         : "\"" + biosPath + "\" is not a CD boot ROM (a 128 KB to 512 KB image with \"SEGA\" at 0x100)";
    SystemFlags.LoadedGame = nullptr;
    std::memset(RomBuffer, 0, RomSize);
    RomSize = 0;
    SetRomFetchRegion();
    Warn(kCdBiosMessage);
    return FailStart(why);
  }
  ResetEmulationState();
  SetRomNameFromHeader(&DiscHeader[kDiscNameOffset]);
  TellCdTitle();
  RamCartFromSettings();
  BackupRam.CartEnable &= 0x100;
  Shell.FrontEndReset();
  SramState.SramWritable = SramState.SramEnabled = SramState.SramEnd = SramState.SramStart = 0;
  ControllerPortBlock.Port1.Control = 0;
  ControllerPortBlock.Port2.Control = 0;
  RegionTiming();
  Vdp.Lines_Visible = 224;
  VersionRegBits = 0x20;
  RomBuffer[0x72] = RomBuffer[0x73] = 0xFF;
  SwapBytes16(RomBuffer, RomSize);
  BuildCellImageAddressTable();
  PointVdpAtCdMemories();
  InitMain68k();
  ResetMain68kCd();
  InitSub68k();
  ResetSub68k();
  ResetZ80Bus();
  VdpReset();
  SystemFlags.RenderPending = 1;
  ResetCdDevices();
  Ym2612Init(SystemFlags.Pal ? 7600489 : 7670453);
  PsgInit(SystemFlags.Pal ? 3546894 : 3579545);
  PcmInit();
  Shell.RestartSound();
  if (Shell.BramLoad) Shell.BramLoad();
  Shell.GameLoaded();
  Shell.ResetFramePacing();
  FrameRender = PerfectSynchro ? RunCdFrameSyncedRender : RunCdFrameRender;
  FrameNoRender = PerfectSynchro ? RunCdFrameSyncedNoRender : RunCdFrameNoRender;
  PcmReset();
  Ym2612Reset();
  CdDriveTickCounter = 0;
  SystemFlags.GenesisStarted = 0;
  SystemFlags.CdStarted = 1;
  SystemFlags.Started32x = 0;
  Shell.GameStarted();
  return 1;
}

void ResetCdSystem() {
  if (SystemFlags.InFrame || !SystemFlags.CdStarted) return;
  const std::string& path = SystemFlags.Pal == 1 ? EuropeCdBiosPath : SystemFlags.Overseas == 1 ? UsaCdBiosPath : JapanCdBiosPath;
  if (DetectRomType(path) == kRomTypeUnreadable) {
    Shell.MessageBox("Some bios files are missing !\nConfigure them in Options -> Bios/Misc Files...\n", "Warning",
                     MessageBoxKind::kWarning);
    return;
  }
  RamCartFromSettings();
  BackupRam.CartEnable &= 0x100;
  ControllerPortBlock.Port1.Control = 0;
  ControllerPortBlock.Port2.Control = 0;
  SramState.SramEnabled = SramState.SramWritable = 0;
  if (!CdBootRomFile(path)) {
    Warn(kCdBiosMessage);
    return;
  }
  RomInfo* loaded = LoadRomFile(path, 0);
  if (!loaded) return;
  SystemFlags.LoadedGame = loaded;
  SetRomNameFromHeader(&DiscHeader[kDiscNameOffset]);
  RomBuffer[0x72] = RomBuffer[0x73] = 0xFF;
  SwapBytes16(RomBuffer, RomSize);
  ResetMain68kCd();
  ResetSub68k();
  ResetZ80Bus();
  ResetCdDevices();
  VdpReset();
  SystemFlags.RenderPending = 1;
  PcmReset();
  Ym2612Reset();
  CdDriveTickCounter = 0;
  if (SystemFlags.Pal)
    Vdp.Status |= 1;
  else
    Vdp.Status &= ~1u;
}
