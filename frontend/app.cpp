#include "frontend/app.h"

#include "core/system.h"
#include "frontend/main_loop.h"
#include "frontend/window_proc.h"
#include "host/osd.h"
#include "host/pending_links.h"
#include "host/present.h"
#include "host/renderers.h"
#include "host/update.h"
#include "host/sound_output.h"
#include "sound/sound.h"

int ConfigLoaded;
int ScreenSaverWasActive;
std::string LanguageFilePath;
int (*OpenRomHook)(const std::string& path);
void (*StartIdleHook)();

namespace {
std::string programFolder;

// What reading the configuration applies when no configuration layer is
// linked in: the screen mode and the sound output of the current settings.
void ApplyStartSettings() {
  int full = FullScreen == 1 ? 1 : 0;
  ApplyScreenMode(true, full, full ? RenderFullscreen : RenderWindowed);
  if (SoundEnabled) {
    if (!SoundInit() || !SoundPlay()) {
      SoundEnd();
      SoundEnabled = 0;
    }
  }
}
}  // namespace

void SetProgramFolder(const std::string& folder) {
  programFolder = folder;
  if (!programFolder.empty() && programFolder.back() != '/') programFolder += '/';
  LanguageFilePath = programFolder + "language.dat";
}
const std::string& GetProgramFolder() { return programFolder; }

int CreateMainWindow() {
  // Defaults before any setting is read.
  FullScreen = -1;
  FrameCount = LagCount = LagCountTotal = 0;
  WindowX = WindowY = 0;
  if (!Platform) return 0;
  Platform->SetTitle("Kivo Quenrath mod - Idle");
  OnWindowCreated();
  HaveMmx = 1;
  Ym2612Init(7670453);
  PsgInit(3579545);
  BuildMainMenu();
  ApplyStartSettings();
  BuildMainMenu();
  ScreenSaverWasActive = Platform->ScreenSaverEnabled() ? 1 : 0;
  Platform->SetScreenSaverEnabled(false);
  ShowMessage("   Kivo Initialized");
  MainLoopRunning = 1;
  return 1;
}

void ShutDownAll() {
  DdrawEnd();
  SoundEnd();
  if (Platform) Platform->SetScreenSaverEnabled(ScreenSaverWasActive != 0);
}

int RunKivo(const std::string& romPath) {
  CreateMainWindow();
  if (StartIdleHook) StartIdleHook();
  if (!romPath.empty()) {
    if (OpenRomHook) OpenRomHook(romPath);
    else HostMessageBox("This build cannot load games yet.", "Error", kMbOk | kMbIconError);
  }
  RunMainLoop();
  SoundEnd();
  ShutDownAll();
  return 0;
}
