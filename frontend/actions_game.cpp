// Game and machine commands: opening and closing games, the CD drive and RAM
// cartridge, resets, region, pause and seek, and the state slot selection.
#include "segacd/cd_drive.h"
#include "segacd/cd_memory.h"
#include "segacd/cd_start.h"
#include "segacd/cdd.h"
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cmath>
#include <vector>

#include "core/rom.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/start.h"
#include "core/system.h"
#include "core/region.h"
#include "cpu/m68k/m68k.h"
#include "cpu/z80/z80.h"
#include "debug/hooks.h"
#include "host/window_title.h"
#include "host/archive.h"
#include "frontend/app.h"
#include "frontend/actions.h"
#include "mars/mars.h"
#include "frontend/movie_dialogs.h"
#include "debug/debugger.h"
#include "rerecord/files.h"
#include "host/command_ids.h"
#include "host/main_loop.h"
#include "host/window_proc.h"
#include "host/osd.h"
#include "host/pacing.h"
#include "core/controller.h"
#include "host/capture.h"
#include "host/pads.h"
#include "host/redraw.h"
#include "lua/lua.h"
#include "rerecord/movie.h"
#include "rerecord/rerecord.h"
#include "tools/tools.h"
#include "video/vdp/color_tables.h"
#include "host/present.h"
#include "host/sound_output.h"
#include "host/update.h"
#include "sound/sound.h"
#include "video/vdp/vdp.h"
#include "tools/tool_windows.h"

int (*OpenRomDialogHook)() = ShowOpenRomDialog;

namespace {

void StopOpenMovie() {
  if (TheMovie.Active()) TheMovie.Stop();
}

// SH2 cycles per line: nearest integer, exact halves downwards.
int32_t Sh2Cycles(double perLine, int speed) {
  return static_cast<int32_t>(std::ceil(perLine * speed / 100.0 - 0.5));
}

const char* RegionMessage() {
  if (SystemFlags.Overseas) return SystemFlags.Pal ? "Europe system (50 FPS)" : "USA system (60 FPS)";
  return SystemFlags.Pal ? "Japan system (50 FPS)" : "Japan system (60 FPS)";
}

bool FileExists(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

bool MachineBusy() { return SystemFlags.InFrame != 0; }

// ---- Opening and closing ---------------------------------------------------

int OpenRom(const std::string& name) {
  if (MachineBusy()) return 0;
  SoundClearBuffer();
  // The debuggers' code maps belong to the game that was running.
  M68kDebugger.ClearMap();
  Z80Debugger.ClearMap();
  int result = 0;
  if (!name.empty()) {
    result = LoadAndStartRom(ResolveRomPath("", name));
    // The user is told why a named game did not start.
    if (result != 1 && !RomLoadError.empty()) ShowMessage(RomLoadError);
  } else {
    SoundClearBuffer();
    LeaveFullScreen();
    // A pick that cannot be obtained (a member over its limit, a file gone
    // since the dialog closed) says why as a named game does; a cancelled
    // dialog or member choice leaves no reason and says nothing.
    RomLoadError.clear();
    result = OpenRomDialogHook ? OpenRomDialogHook() : 0;
    if (result != 1 && !RomLoadError.empty()) ShowMessage(RomLoadError);
  }
  if (result == 0) return 0;
  StopOpenMovie();
  if (GymPlaying) GymStopPlay();
  CounterReset();
  ToolsAfterRomOpened();
  return result;
}

int CloseRomCommand() {
  if (MachineBusy()) return 0;
  StopOpenMovie();
  if (SoundOutput.Initialised) SoundClearBuffer();
  DebugScreenMode = 0;
  if (NetplayGameRunning && FullScreen == 1) ApplyScreenMode(true, 0, RenderWindowed);
  CloseRom();
  DeleteTempFilesOfPurpose("rom", "");
  DeleteTempFilesOfPurpose("bios", "");
  BuildMainMenu();
  CounterReset();
  return 0;
}

int BootCd() {
  StopOpenMovie();
  if (!RealDriveAvailable()) RealDriveInit();
  const std::string missing = RealDriveMissingMessage();
  if (!missing.empty()) {
    if (FullScreen == 1)
      ShowTranslated(missing);
    else
      HostMessageBox(missing, "Error", kMbOk);
    return 0;
  }
  if (SoundOutput.Initialised) SoundClearBuffer();
  // The running game ends first: the CD start's BIOS load would otherwise
  // close a running disc's tracks after the new disc was opened.
  CloseRom();
  if (!StartCdSystem("")) {
    HostMessageBox(CdStartError, "Error", kMbOk);
    return 0;
  }
  BuildMainMenu();
  return 1;
}

int OpenCloseCd() {
  if (MachineBusy()) return 0;
  StopOpenMovie();
  if (SystemFlags.CdStarted) ToggleCdTray();
  CounterReset();
  return 0;
}

int SelectCdDrive(int n) {
  const bool changed = RealDriveSelect(n);
  BuildMainMenu();
  return changed ? 1 : 0;
}

int SetCdRamCart(int code) {
  if (code < -1 || code > 3) return 0;
  if (RamCartPlugged && code == RamCartSizeCode) return 1;
  if (!RamCartPlugged && code == -1) return 1;
  BramSave();
  if (code == -1) {
    RamCartPlugged = 0;
    ShowTranslated("SegaCD SRAM cart removed");
  } else {
    RamCartPlugged = 1;
    RamCartSizeCode = code;
    ShowTranslated(FormatText("SegaCD SRAM cart plugged (%d Kb)", 8 << code));
  }
  if (SystemFlags.CdStarted) {
    RamCartFromSettings();
    BramLoad();
  }
  BuildMainMenu();
  return 1;
}

// ---- Resets ----------------------------------------------------------------

int HardReset() {
  if (!SystemFlags.LoadedGame) return 0;
  TheMovie.AtHardReset(MovieAutoClose);
  if (NetplayBlockNotice()) return 0;
  if (MachineBusy()) return 0;
  // The running system resets as a whole: the 32X and CD systems with their
  // add-ons (each start clears the other systems' flags).
  if (SystemFlags.GenesisStarted) ResetGenesisSystem();
  else if (SystemFlags.Started32x) Reset32xSystem();
  else if (SystemFlags.CdStarted) ResetCdSystem();
  CounterReset();
  if (SystemFlags.Started32x)
    ShowTranslated("32X reseted", "32X reset");
  else if (SystemFlags.CdStarted)
    ShowTranslated("SegaCD reseted", "SegaCD reset");
  else
    ShowTranslated("Genesis reseted", "Genesis reset");
  LuaCallRegistered(CALL_ONSTART);
  return 0;
}

int ResetCpu(int id) {
  if (!SystemFlags.LoadedGame) return 0;
  StopOpenMovie();
  if (NetplayBlockNotice()) return 0;
  if (MachineBusy()) return 0;
  switch (id) {
    case ID_RESET_MAIN_68K:
      EmulationPaused = 0;
      M68kReset();
      if (SystemFlags.CdStarted)
        ShowTranslated("Main 68000 CPU reseted");
      else if (!SystemFlags.Started32x)
        ShowTranslated("68000 CPU reseted");
      break;
    case ID_RESET_Z80:
      Z80Reset(&MainZ80);
      ShowTranslated("CPU Z80 reseted");
      break;
    case ID_RESET_MASTER_SH2:
      if (!SystemFlags.Started32x) break;
      EmulationPaused = 0;
      ManualResetMasterSh2();
      ShowTranslated("Master SH2 reseted");
      break;
    case ID_RESET_SLAVE_SH2:
      if (!SystemFlags.Started32x) break;
      EmulationPaused = 0;
      ManualResetSlaveSh2();
      ShowTranslated("Slave SH2 reseted");
      break;
    default:
      // The sub 68000 runs only with its add-on.
      break;
  }
  CounterReset();
  return 0;
}

// ---- Region ----------------------------------------------------------------

int SetCountry(int region) {
  if (MachineBusy()) return 0;
  if (region < -1 || region > 3) region = -1;
  PresentModeWord = 1;
  Country = region;
  // Automatic: the running cartridge's header decides (the CD system's BIOS
  // choice by region comes with the CD add-on).
  if (!SetRegionFromCountry(region) && (SystemFlags.GenesisStarted || SystemFlags.Started32x)) DetectCountry();
  LineTiming.CyclesPerLineZ80 = SystemFlags.Pal ? 227 : 228;
  LineTiming.CyclesPerLine68k = SystemFlags.Pal ? 487 : 488;
  double sh2 = SystemFlags.Pal ? 1461.6325274725275 : 1463.8270174482006;
  LineTiming.CyclesPerLineMasterSh2 = Sh2Cycles(sh2, MainSh2Speed);
  LineTiming.CyclesPerLineSlaveSh2 = Sh2Cycles(sh2, SlaveSh2Speed);
  if (SystemFlags.Pal)
    Vdp.Status |= 1;
  else
    Vdp.Status &= ~1u;
  if (SystemFlags.Started32x) Vdp32xRegisters.TvStandard = SystemFlags.Pal ? 0 : 0x80;
  Vdp.Lines_Total = SystemFlags.Pal ? 312 : 262;
  // The frame's sample positions follow the line count even while the sound
  // output is off.
  SoundBuildLineTable(SystemFlags.Pal != 0);
  if (SoundEnabled && !ReinitSoundKeepingRegisters()) return 0;
  ShowTranslated(RegionMessage());
  if (SystemFlags.LoadedGame) {
    // The region's words in the title; here a disc's name is reduced too.
    MachineTitle title;
    title.Subject = SystemFlags.Started32x ? TitleSubject::k32x
                    : SystemFlags.CdStarted ? TitleSubject::kSegaCd
                                            : TitleSubject::kGenesis;
    title.Overseas = SystemFlags.Overseas;
    title.Pal = SystemFlags.Pal;
    title.Game = SystemFlags.CdStarted && !SystemFlags.Started32x ? RomName : SystemFlags.LoadedGame->OverseasName;
    SetMainWindowTitle(ReduceBlanks(WindowTitleText(title)));
  }
  BuildMainMenu();
  return 1;
}

int SetCountryOrder(int entry) {
  if (entry < 0 || entry > 2) return 0;
  int moved = CountryOrder[entry];
  for (int i = entry; i > 0; --i) CountryOrder[i] = CountryOrder[i - 1];
  CountryOrder[0] = moved;
  if (Country == -1) SetCountry(-1);
  auto name = [](int v) { return v == 0 ? "USA" : v == 1 ? "JAP" : "EUR"; };
  ShowTranslated(FormatText("Country detec.order : %s %s %s", name(CountryOrder[0]),
                            name(CountryOrder[1]), name(CountryOrder[2])));
  BuildMainMenu();
  return 0;
}

int TogglePerfectCdSync() {
  // The CD frame functions (normal and synchronised pair) come with the CD
  // add-on; the setting flips here.
  PerfectSynchro = PerfectSynchro ? 0 : 1;
  if (PerfectSynchro)
    ShowTranslated("SegaCD perfect synchro mode (SLOW)", "SegaCD perfect synchro mode (slower)");
  else
    ShowTranslated("SegaCD normal mode");
  BuildMainMenu();
  return 0;
}

// ---- Pause, seek -----------------------------------------------------------

int TogglePause() {
  if (DebugScreenMode != 0) {
    // Leaving the debug screen: the game's last frame again.
    if (SoundOutput.Initialised) SoundClearBuffer();
    DebugScreenMode = 0;
    RedrawAndPresent();
    EmulationPaused = 0;
    BuildMainMenu();
  } else if (EmulationPaused) {
    EmulationPaused = 0;
  } else {
    EmulationPaused = 1;
    FrameTintPaused();
    SoundClearBuffer();
    PresentFrame();
  }
  return 0;
}

int SeekToFrameCommand() {
  if (SeekTargetFrame != 0) {
    SeekTargetFrame = 0;
    MenuDirty = 1;
    ShowTranslated("Seek Cancelled");
    return 0;
  }
  int r = MovieCommand(ID_SEEK_TO_FRAME);
  // A seek set while paused runs at once and pauses again on its target; a
  // frame already passed cannot be reached by running, so it leaves the
  // pause as it is.
  if (SeekTargetFrame != 0 && SeekTargetFrame >= FrameCount) EmulationPaused = 0;
  return r;
}

// ---- State slots -----------------------------------------------------------

std::string SlotFileName(int slot) {
  const int keep = StateSlot, keepScript = ScriptStateSlot;
  StateSlot = slot;
  std::string name = StateFileName();
  StateSlot = keep;
  ScriptStateSlot = keepScript;
  return name;
}

void SelectStateSlot(int slot, bool showOccupied, bool showEmpty) {
  StateSlot = slot;
  bool exists = FileExists(SlotFileName(slot));
  if (exists && showOccupied)
    ShowMessage(FormatText(ActionFormat("SLOT %d [OCCUPIED]").c_str(), slot));
  else if (!exists && showEmpty)
    ShowMessage(FormatText(ActionFormat("SLOT %d [EMPTY]").c_str(), slot));
  MenuDirty = 1;
}

// ---- Help ------------------------------------------------------------------

int OpenManualPage(const std::string& page) {
  // Manual programs started earlier and ended since are reaped here.
  static std::vector<pid_t> started;
  for (auto it = started.begin(); it != started.end();)
    it = waitpid(*it, nullptr, WNOHANG) != 0 ? started.erase(it) : it + 1;
  std::string program = ResolveProgramPath(ManualPath);
  if (ManualPath.empty() || DetectRomType(program) == kRomTypeUnreadable) return 0;
  // Started directly with an argument vector, never through a shell.
  std::string arg0 = program, arg1 = page;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return 0;
  started.push_back(pid);
  return static_cast<int>(pid);
}

int GetHelp() {
  // The offline game-information help file has no viewer here, so a game's
  // help opens nothing; without a game the manual's index.
  if (!SystemFlags.LoadedGame && OpenManualPage("index.html") != 0) return 0;
  ShowTranslated("No help viewer: set \"Kivo manual path\" in Kivo.cfg to a program that opens the manual");
  return 0;
}

std::string LudexaPath = "Ludexa.chm";
std::string ManualPath = "manual.exe";
