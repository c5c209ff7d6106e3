/*
 * Brings up SDL, the window and the sound ring, installs the interface drawers, starts a game or
 * the idle screen, and then passes control to the main loop until MainLoopRunning clears. The
 * window and ring are locals of the run, published through the global pointers Platform and
 * SoundDevice, so these are cleared before the locals go away. Driver calls mark the fixed points
 * between the stages.
 */
#include "frontend/platform/program.h"

#include "lua/platform/script_window_imgui.h"

#include <SDL.h>

#include "debug/debug_screen.h"
#include "debug/hooks.h"
#include "host/input_keys.h"
#include <unistd.h>

#include <climits>
#include <cstdio>

#include "core/start.h"
#include "frontend/app.h"
#include "frontend/command_line.h"
#include "host/main_loop.h"
#include "frontend/menu.h"
#include "host/window_proc.h"
#include "host/platform/audio_sdl.h"
#include "host/platform/input_sdl.h"
#include "host/platform/sdl_platform.h"
#include "host/sound_output.h"
#include "tools/platform/tools_imgui.h"

void InstallClipboardImage();  // host/platform/clipboard_image.cpp
void InstallDialogDrawing();   // frontend/platform/dialogs_imgui.cpp
void InstallDebuggerDrawing();  // debug/platform/debugger_imgui.cpp
void InstallMovieDialogs();     // frontend/platform/movie_dialogs_imgui.cpp

int RunProgram(const std::vector<std::string>& commandLine, ProgramDriver* driver) {
  ProgramDriver none;
  // The base class's empty hooks stand in for a missing driver, so the calls below need no null
  // test.
  ProgramDriver& d = driver ? *driver : none;
  char cwd[PATH_MAX];
  SetProgramFolder(getcwd(cwd, sizeof cwd) ? cwd : ".");

  // The screen saver stays as the desktop has it until start-up switches it off.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    std::fprintf(stderr, "kivo: cannot start the display: %s\n", SDL_GetError());
    return 1;
  }
  SdlPlatform platform;
  if (!platform.Create(640, 480, "Kivo Quenrath mod - Idle")) {
    std::fprintf(stderr, "kivo: cannot create the window: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  Platform = &platform;
  d.WindowOpened(platform);
  SdlAudioRing ring;
  SoundDevice = &ring;
  platform.Show();
  InputUseSdl();
  // Tool focus is read once per key event; the input code still receives the event, with the flag
  // telling it who holds the keys.
  platform.KeyHandler = [&platform](const SDL_KeyboardEvent& e) {
    // A focused tool window takes the key presses from the accelerators and
    // the debug screens.
    const bool toolHasKeys = platform.ToolHadFocus();
    // While a debug screen shows, its keys step and move the views.
    if (DebugScreenMode != 0 && e.type == SDL_KEYDOWN && !toolHasKeys)
      DebugScreenKey(ScancodeToKeyCode(e.keysym.scancode));
    InputSdlKeyEvent(e, toolHasKeys);
  };
  // Comes after the window is created, because InstallMenuDrawing adds its drawer only when
  // SdlMain is set.
  InstallMenuDrawing();
  InstallDebuggerDrawing();
  InstallToolWindows();
  InstallScriptWindows();
  InstallDialogDrawing();
  InstallClipboardImage();
  InstallMovieDialogs();

  CreateMainWindow();
  d.BeforeStart(platform);
  StartIdleBios();
  // StartGame is asked first; when it returns true, the command line is not parsed at all.
  if (!d.StartGame() && !commandLine.empty()) ParseCommandLine(JoinCommandLine(commandLine));
  d.Started();

  while (MainLoopRunning) {
    MainLoopOnePass();
    d.AfterPass(platform, ring);
  }
  SoundEnd();
  ShutDownAll();
  // Must precede the clean-up below, as the driver is still handed the live window and ring.
  d.Finished(platform, ring);
  Platform = nullptr;
  SoundDevice = nullptr;
  platform.Destroy();
  SDL_Quit();
  return 0;
}
