#include "frontend/app.h"

#include "core/settings.h"
#include "core/cpu_install.h"
#include "core/rom.h"
#include "core/services.h"
#include "core/start.h"
#include "core/system.h"
#include "core/tables.h"
#include "host/host_cpu.h"
#include "core/z80_map.h"
#include "frontend/actions.h"
#include "host/archive.h"
#include "host/temp_files.h"
#include "host/file_dialog.h"
#include "segacd/cd_image.h"
#include "segacd/cd_start.h"
#include "host/avi.h"
#include "host/host_platform.h"
#include "mars/mars.h"
#include "frontend/config.h"
#include "host/main_loop.h"
#include "frontend/menu_commands.h"
#include "frontend/movie_dialogs.h"
#include "host/window_proc.h"
#include "host/hotkeys.h"
#include "frontend/machine_events.h"
#include "host/shell_settings.h"
#include "host/window_title.h"
#include "host/ini_file.h"
#include "host/input.h"
#include "host/osd.h"
#include "debug/hooks.h"
#include "host/capture.h"
#include "host/pacing.h"
#include "host/run_state.h"
#include "lua/host.h"
#include "lua/lua.h"
#include "frontend/menu.h"
#include "rerecord/rerecord.h"
#include "tools/tools.h"
#include "host/present.h"
#include "host/renderers.h"
#include "host/update.h"
#include "host/sound_output.h"
#include "rerecord/movie.h"
#include "rerecord/state_block.h"
#include "sound/sound.h"
#include "tools/tool_windows.h"

int ConfigLoaded;
int ScreenSaverWasActive;
std::string LanguageFilePath;
int ThreadPriority = 1;

void InstallShellServices() {
  ShellServices& s = Shell;
  // What the machine tells: the shell words the title, rebuilds its menu,
  // keeps its history, and tells scripts, RAM search and the patch codes.
  InstallMachineEvents(s);
  s.ObtainFile = ObtainFile;
  s.LastObtainFailure = [] { return LastObtainFailure(); };
  s.DeleteTempFilesOfPurpose = DeleteTempFilesOfPurpose;
  s.ArchiveFormatIndex = ArchiveFormatIndex;
  s.ShowMessage = [](const std::string& text, int ms) { ShowMessage(text, ms); };
  s.FrontEndReset = [] {
    PresentModeWord = 1;
    SkipCounter = 0;
    EmulationPaused = 0;
    DebugScreenMode = 0;
  };
  s.ResetFramePacing = ResetFramePacing;
  s.RestartSound = SoundRestart;
  s.CaptureFrameSound = CaptureFrameSound;
  s.SramLoad = SramLoad;
  s.BramSave = BramSave;
  s.BramLoad = BramLoad;
  s.PatchApplyFrame = PatchApplyFrame;
  s.PatchFilterRamWrite = PatchFilterRamWrite;
  s.UpdateRamTools = UpdateRamTools;
  s.PickDiscImage = [](std::string& path) {
    if (TheMovie.Status() == kMoviePlaying) return false;
    FileDialogRequest request;
    request.Title = "Load SegaCD image file";
    request.Filter = {{"SegaCD image file", "*.bin;*.cue;*.iso;*.raw"}, {"All files", "*.*"}};
    request.InitialFolder = RomPath;  // the remembered game folder
    return OpenFileDialog(path, request);
  };
  s.ClearSoundOutput = [] { SoundClearBuffer(); };
  s.TempFolder = [] { return TempFolder(); };
  // The CD audio decode thread's "Loading track" message: stored for the
  // next drawing of the overlays, without a redraw from that thread.
  s.ShowMessageFromThread = OsdSetMessageTimed;
  // The CD start's and the disc loader's warnings (BIOS not usable, cue
  // sheet troubles, an image that cannot be opened), the 32X start's errors.
  s.MessageBox = [](const std::string& text, const std::string& caption, MessageBoxKind kind) {
    HostMessageBox(text, caption, kMbOk | (kind == MessageBoxKind::kError ? kMbIconError : kMbIconWarning));
  };
  HotkeySendCommand = DispatchCommand;
  InstallMachineStates();
  TheMovie.InstallStateLink();
  // Scripts play movies as the command line does.
  LuaMovie.Play = [](const std::string& name) { return PlayMovieFile(name, true); };
  InstallScriptHost();
}

void SetMainWindowTitle(const std::string& title) {
  if (Platform) Platform->SetTitle(title);
}

void SetProgramFolder(const std::string& folder) {
  ProgramFolder = folder;
  if (!ProgramFolder.empty() && ProgramFolder.back() != '/') ProgramFolder += '/';
  LanguageFilePath = ProgramFolder + "language.dat";
}
const std::string& GetProgramFolder() { return ProgramFolder; }

int OpenCommandLineRom(const std::string& path) {
  int result = LoadAndStartRom(path);
  if (result != 1)
    HostMessageBox("Cannot start " + path + ": " + (RomLoadError.empty() ? "not a game" : RomLoadError), "Error",
                   kMbOk | kMbIconError);
  return result;
}

int CreateMainWindow() {
  // Defaults before any setting is read.
  FullScreen = -1;
  FrameCount = LagCount = LagCountTotal = 0;
  WindowX = WindowY = 0;
  if (!Platform) return 0;
  Platform->SetTitle("Kivo Quenrath mod - Idle");
  // Temporary files an earlier run left behind go first; the private
  // temporary folder is made (or taken again) for this run.
  InitTempFolder();
  PurgeRecordedTempFiles();
  BuildArchiveFormatRegistry();
  InstallShellServices();
  OnWindowCreated();
  DetectCpuFeatures();
  HaveMmx = 1;
  InitMain68k();
  InitZ80Map();
  CdDriverInit();
  Ym2612Init(7670453);
  PsgInit(3579545);
  SoundConnectHost();
  BuildMainMenu();
  LoadConfig(ProgramFolder + "Kivo.cfg");
  ConfigLoaded = 1;
  InstallMenuCommands();
  InstallToolCommands();
  if (!InputInit()) {
    SoundEnd();
    DdrawEnd();
    return 0;
  }
  BuildStartupTables();
  BuildMainMenu();
  ScreenSaverWasActive = Platform->ScreenSaverEnabled() ? 1 : 0;
  Platform->SetScreenSaverEnabled(false);
  // The window takes the size of the saved scale factor (it was made at
  // the default size before the file was read).
  // A file without a saved factor keeps the start window (the factor is
  // then the start window's, as its first sizing computes it).
  IniFile saved;
  if (FullScreen != 1 && saved.Load(ProgramFolder + "Kivo.cfg") && saved.Find("Graphics", "Screen Scale Factor"))
    ResizeWindowToScale();
  ApplyThreadPriority();
  ShowMessage("   Kivo Initialized");
  MainLoopRunning = 1;
  return 1;
}

void ShutDownAll() {
  if (ConfigLoaded) SaveConfig(ProgramFolder + "Kivo.cfg");
  CloseRom();
  DdrawEnd();
  InputEnd();
  SoundEnd();
  // An AVI still being written is closed with its index.
  AviStop();
  AviCaptureRunning = 0;
  DeleteAllTempFiles();
  ClearArchiveFormats();
  if (Platform) Platform->SetScreenSaverEnabled(ScreenSaverWasActive != 0);
}
