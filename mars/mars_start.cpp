// The 32X start and reset.
#include <sys/stat.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "core/byte_order.h"
#include "core/controller.h"
#include "core/cpu_install.h"
#include "core/main_bus.h"
#include "core/memory.h"
#include "core/rom.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/start.h"
#include "core/system.h"
#include "core/z80_map.h"
#include "mars/mars.h"
#include "sound/sound.h"
#include "video/vdp/vdp.h"

namespace {

// Reads up to size bytes of a boot ROM file into buffer (the rest of the
// buffer keeps what it held); false when the file cannot be opened.
bool ReadBootFile(const std::string& setting, uint8_t* buffer, size_t size) {
  const std::string path = ResolveProgramPath(setting);
  struct stat st {};
  if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fread(buffer, 1, size, f);
  std::fclose(f);
  return true;
}

bool Fail(const char* which) {
  const std::string text = std::string("Your 32X bios files aren't correctly configured :\n") + which +
                           " bios not found.\nGo to menu 'Options -> Bios/Misc Files...' to set up them";
  RomLoadError = text;
  Shell.MessageBox(text, "Error", MessageBoxKind::kError);
  return false;
}

bool ReadBootFiles() {
  if (!ReadBootFile(Mars68kBiosPath, MarsBootRoms.Vector, sizeof MarsBootRoms.Vector))
    return Fail("Genesis 32X");
  SwapBytes16(MarsBootRoms.Vector, sizeof MarsBootRoms.Vector);
  if (!ReadBootFile(MarsMasterBiosPath, MarsBootRoms.Master, sizeof MarsBootRoms.Master))
    return Fail("Master SH2");
  if (!ReadBootFile(MarsSlaveBiosPath, MarsBootRoms.Slave, sizeof MarsBootRoms.Slave))
    return Fail("Slave SH2");
  return true;
}

void EnsureMaps() {
  // The maps are installed at program start; a machine started without that
  // (tests, tools) gets them here.
  if (MasterSh2.FetchRegions[0].Host != MarsSdram) InitMasterSh2Map();
  if (SlaveSh2.FetchRegions[0].Host != MarsSdram) InitSlaveSh2Map();
}

void SetTvStandard() {
  Vdp32xRegisters.TvStandard = SystemFlags.Pal ? 0 : 0x80;
  if (SystemFlags.Pal)
    Vdp.Status |= 1;
  else
    Vdp.Status &= ~1u;
}

// The checksum fix also reaches the SH2's view of the cartridge.
void ChecksumFixBothViews() {
  StartChecksumFix();
  if (AutoFixChecksum && SystemFlags.LoadedGame && RomSize) {
    MarsRomImage[0x18E] = RomBuffer[0x18F];
    MarsRomImage[0x18F] = RomBuffer[0x18E];
  }
}

void CopyHeaderIntoMasterBoot() {
  std::memcpy(MarsBootRoms.Master + 0x36C, MarsRomImage + 0x400, 0x400);
}

void ResetAdapterBytes() {
  MarsRegisters.Aden = MarsRegisters.Res = MarsRegisters.Fm = MarsRegisters.Rv = 0;
}

}  // namespace

int Start32xSystem() {
  if (SystemFlags.InFrame) {
    RomLoadError = "the 32X system cannot start while a frame runs";
    return 0;
  }
  if (!ReadBootFiles()) return 0;
  EnsureMaps();
  ResetEmulationState();
  Shell.FrontEndReset();
  SramState.SramEnabled = SramState.SramWritable = SramState.SramEnd = SramState.SramStart = 0;
  ControllerPortBlock.Port1.Control = 0;
  ControllerPortBlock.Port2.Control = 0;
  StartSramBounds();
  StartRegionSwitch();
  TellTitle(TitleSubject::k32x, SystemFlags.LoadedGame ? SystemFlags.LoadedGame->OverseasName : "");
  std::memcpy(MarsRomImage, RomBuffer, kMarsRomImageSize);
  Vdp.Lines_Visible = 224;
  VersionRegBits = 0x20;
  SwapBytes16(RomBuffer, RomSize);

  std::memset(MasterSh2.IoRegisters, 0, sizeof MasterSh2.IoRegisters);
  std::memset(SlaveSh2.IoRegisters, 0, sizeof SlaveSh2.IoRegisters);
  std::memset(MarsSdram, 0, sizeof MarsSdram);
  std::memset(MarsRegisters.MasterImage, 0, sizeof MarsRegisters.MasterImage);
  std::memset(MarsRegisters.SlaveImage, 0, sizeof MarsRegisters.SlaveImage);
  std::memset(MarsRegisters.VdpImage, 0, sizeof MarsRegisters.VdpImage);
  for (uint32_t i = 0; i < 256; ++i) MarsPaletteWrite(i, 0);
  ResetAdapterBytes();
  MarsRegisters.RomBank = 0;
  LineTiming.TargetMasterSh2 = LineTiming.TargetSlaveSh2 = 0;
  std::memset(&PwmState, 0, sizeof PwmState);

  // An SH2 stopped by a bad instruction in an earlier game runs again.
  Sh2Enable(&MasterSh2);
  Sh2Enable(&SlaveSh2);
  // The on-chip modules as the program starts with them (the SH2 reset
  // sets only some of them, and leaves the free-running timer counting):
  // no game inherits what the one before left there. Their shift tables and
  // the bus control word stay, as set once at program start.
  for (Sh2Context* c : {&MasterSh2, &SlaveSh2}) {
    uint8_t wdt[sizeof c->WdtShiftTable], frt[sizeof c->FrtShiftTable];
    std::memcpy(wdt, c->WdtShiftTable, sizeof wdt);
    std::memcpy(frt, c->FrtShiftTable, sizeof frt);
    const uint32_t bcr1 = c->Bcr1;
    std::memset(&c->Dvcr, 0, offsetof(Sh2Context, Bcr1) - offsetof(Sh2Context, Dvcr));
    std::memcpy(c->WdtShiftTable, wdt, sizeof wdt);
    std::memcpy(c->FrtShiftTable, frt, sizeof frt);
    c->Bcr1 = bcr1;
  }
  PowerResetMasterSh2();
  PowerResetSlaveSh2();
  InitMain68k();
  ResetMain68k(1);
  ResetZ80Bus();
  VdpReset();
  SystemFlags.RenderPending = 1;
  Vdp32xClear();
  Update32xAccessMaps();
  PwmReset();
  StartRegionTiming();
  SetTvStandard();
  Vdp32xRegisters.FbControlHigh |= kPen;
  ChecksumFixBothViews();
  Shell.RestartSound();
  StartClosingBlock();
  FrameRender = Run32xFrameRender;
  FrameNoRender = Run32xFrameNoRender;
  CopyHeaderIntoMasterBoot();
  SystemFlags.Started32x = 1;
  SystemFlags.CdStarted = 0;
  SystemFlags.GenesisStarted = 0;
  Shell.GameStarted();
  return 1;
}

void Reset32xSystem() {
  if (SystemFlags.InFrame || !SystemFlags.Started32x) return;
  ControllerPortBlock.Port1.Control = 0;
  ControllerPortBlock.Port2.Control = 0;
  ResetAdapterBytes();
  SramState.SramEnabled = SramState.SramWritable = RomSize <= 0x200000 ? 1 : 0;
  MainBusLatches.BusReadToggle = 0;
  Sh2Enable(&MasterSh2);
  Sh2Enable(&SlaveSh2);
  PowerResetMasterSh2();
  PowerResetSlaveSh2();
  ResetMain68k(1);
  MarsRegisters.RomBank = 0;
  ResetZ80Bus();
  VdpReset();
  SystemFlags.RenderPending = 1;
  Vdp32xClear();
  Update32xAccessMaps();
  Ym2612Reset();
  PwmReset();
  SetTvStandard();
  Vdp32xRegisters.FbControlHigh |= kPen;
  ChecksumFixBothViews();
  CopyHeaderIntoMasterBoot();
}
