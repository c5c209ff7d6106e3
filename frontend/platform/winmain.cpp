// The program's entry: makes the window and the sound device, then runs the
// emulator with the ROM named on the command line (or the idle screen).
//
// Options for test runs (the full command line comes with the configuration):
//   --test-frames N     stop after N frames (N passes of the idle screen)
//   --test-capture F    read the window back into the PNG file F at the end
//   --test-scale S      window size command S (1-4) before running
//   --test-renderer R   select renderer R for the window
//   --test-intro N      "Intro Style" N
//   --test-picture      run the built-in test picture as the game
//   --test-no-sound     sound output off
//   --test-box TYPE     show a message box of TYPE (0 OK, 1 OK/Cancel,
//                       3 Yes/No/Cancel, 4 Yes/No) at start; with the
//                       environment's KIVO_TEST_BOX_ANSWER it answers itself
//   --test-frame-dump F write the frame buffer (336 x 240, overlays
//                       included) into the PNG file F with the capture
//   --test-fullscreen   switch to full screen (the full-screen command)
//   --test-no-res-change  full screen keeps the desktop's display mode
//   --test-command ID   send command ID to the window once it shows
#include <SDL.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/start.h"
#include "core/system.h"
#include "frontend/app.h"
#include "frontend/command_line.h"
#include "frontend/menu.h"
#include "host/command_ids.h"
#include "frontend/main_loop.h"
#include "frontend/platform/test_machine.h"
#include "frontend/window_proc.h"
#include "host/platform/input_sdl.h"
#include "host/osd.h"
#include "core/controller.h"
#include "core/settings.h"
#include "debug/hooks.h"
#include "host/capture.h"
#include "host/pads.h"
#include "host/redraw.h"
#include "lua/lua.h"
#include "rerecord/rerecord.h"
#include "tools/platform/tools_imgui.h"
#include "tools/tools.h"
#include "video/vdp/color_tables.h"
#include "host/platform/audio_sdl.h"
#include "host/platform/sdl_platform.h"
#include "host/present.h"
#include "host/renderers.h"
#include "host/sound_output.h"
#include "host/update.h"
#include "host/pacing.h"
#include "video/png_writer.h"
#include "video/vdp/vdp.h"
#include "sound/sound.h"

namespace {

struct TestOptions {
  long frames = -1;
  std::string capture;
  int scale = 0;
  int renderer = -1;
  int intro = -1;
  bool picture = false;
  bool noSound = false;
  int box = -1;
  bool fullScreen = false;
  bool noResChange = false;
  std::string frameDump;
  int command = 0;
};

// The frame buffer of the current depth as an RGB PNG.
bool WriteFrameBufferPng(const std::string& path) {
  return WritePngRgb32(path, FrameBuffer32, kLineBufferWidth, kLineBufferLines, kLineBufferWidth)
      .empty();
}

int AnswerFromEnv() {
  const char* a = std::getenv("KIVO_TEST_BOX_ANSWER");
  if (!a) return 0;
  if (!std::strcmp(a, "ok")) return kIdOk;
  if (!std::strcmp(a, "cancel")) return kIdCancel;
  if (!std::strcmp(a, "yes")) return kIdYes;
  if (!std::strcmp(a, "no")) return kIdNo;
  return 0;
}

void Report(SdlPlatform& platform, SdlAudioRing& ring) {
  int w = 0, h = 0;
  platform.DrawArea(w, h);
  Rect dst, src;
  DdrawComputeRects(w, h, dst, src);
  std::printf("kivo-test: frames=%u lag=%u played=%llu byclock=%llu segment_bytes=%d sound=%d client=%dx%d "
              "dst=%d,%d,%d,%d src=%d,%d,%d,%d renderer=%d depth=%d fullscreen=%d screensaver=%d title=%s\n",
              FrameCount, LagCount, static_cast<unsigned long long>(ring.BytesPlayed()),
              static_cast<unsigned long long>(ring.BytesByClock()), SoundOutput.BlockAlign * SamplesPerFrame,
              SoundOutput.Initialised ? 1 : 0, w, h, dst.Left, dst.Top, dst.Right, dst.Bottom, src.Left, src.Top, src.Right, src.Bottom, CurrentRenderer(),
              ColorDepth32 ? 32 : 16, FullScreen == 1 ? 1 : 0, platform.ScreenSaverEnabled() ? 1 : 0,
              platform.Title().c_str());
  std::fflush(stdout);
}

}  // namespace

void InstallClipboardImage();  // host/platform/clipboard_image.cpp
void InstallMovieDialogs();    // frontend/platform/movie_dialogs_imgui.cpp

int main(int argc, char** argv) {
  TestOptions test;
  std::vector<std::string> commandLine;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--test-frames") test.frames = std::atol(next().c_str());
    else if (a == "--test-capture") test.capture = next();
    else if (a == "--test-scale") test.scale = std::atoi(next().c_str());
    else if (a == "--test-renderer") test.renderer = std::atoi(next().c_str());
    else if (a == "--test-intro") test.intro = std::atoi(next().c_str());
    else if (a == "--test-picture") test.picture = true;
    else if (a == "--test-no-sound") test.noSound = true;
    else if (a == "--test-box") test.box = std::atoi(next().c_str());
    else if (a == "--test-command") test.command = std::atoi(next().c_str());
    else if (a == "--test-fullscreen") test.fullScreen = true;
    else if (a == "--test-no-res-change") test.noResChange = true;
    else if (a == "--test-frame-dump") test.frameDump = next();
    else if (a == "--help" || a == "-help" || a == "-h") {
      std::fputs(kCommandLineUsage, stdout);
      return 0;
    }
    else commandLine.push_back(a);
  }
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
  platform.AutoAnswer = AnswerFromEnv();
  SdlAudioRing ring;
  SoundDevice = &ring;
  platform.Show();
  InputUseSdl();
  platform.KeyHandler = [](const SDL_KeyboardEvent& e) { InputSdlKeyEvent(e, false); };
  InstallMenuDrawing();
  InstallToolWindows();
  InstallClipboardImage();
  InstallMovieDialogs();

  CreateMainWindow();
  // Test runs read the folder's configuration but leave the file as it was
  // (unless KIVO_TEST_SAVE_CONFIG asks for the exit save).
  if (test.frames >= 0 && !std::getenv("KIVO_TEST_SAVE_CONFIG")) ConfigLoaded = 0;
  if (test.noSound && SoundEnabled) {
    SoundEnd();
    SoundEnabled = 0;
  }
  if (test.intro >= 0) IntroStyle = test.intro;
  StartIdleBios();
  if (test.picture) {
    InstallTestMachine();
    ResetFramePacing();
  } else if (!commandLine.empty()) {
    ParseCommandLine(JoinCommandLine(commandLine));
  }
  if (test.renderer >= 0) ApplyScreenMode(false, 0, test.renderer);
  // Queued like a menu click: it runs after the next interface frame.
  if (test.scale > 0) PostCommand(ID_WINDOW_SIZE_1X + test.scale - 1);
  if (test.noResChange) FullScreenNoResChange = 1;
  if (test.fullScreen) DispatchCommand(ID_FULL_SCREEN);
  if (test.box >= 0) HostMessageBox("Test message", "Notice", test.box);
  if (test.command > 0) DispatchCommand(test.command);

  long passes = 0;
  unsigned long long playedAtFirstFrame = 0, playedAtLastFrame = 0;
  bool firstSeen = false;
  bool capturing = false;
  while (MainLoopRunning) {
    MainLoopOnePass();
    ++passes;
    if (!firstSeen && FrameCount > 0) {
      firstSeen = true;
      playedAtFirstFrame = ring.BytesPlayed();
    }
    if (test.frames < 0 || capturing) continue;
    long done = LoadedGame ? static_cast<long>(FrameCount) : passes;
    if (done >= test.frames) {
      playedAtLastFrame = ring.BytesPlayed();
      std::printf("kivo-test: played_between_first_and_last_frame=%llu\n", playedAtLastFrame - playedAtFirstFrame);
      // Let the window settle on its final size, then draw and read back.
      for (int k = 0; k < 5; ++k) {
        platform.PumpEvents();
        PresentFrame();
        platform.RenderUiFrame();
        SDL_Delay(20);
      }
      if (!test.capture.empty()) {
        platform.RequestCapture(test.capture);
        platform.RenderUiFrame();
      }
      if (!test.frameDump.empty() && ColorDepth32) WriteFrameBufferPng(test.frameDump);
      Report(platform, ring);
      capturing = true;
      DispatchCommand(ID_QUIT);
    }
  }
  SoundEnd();
  ShutDownAll();
  if (test.frames >= 0) {
    std::printf("kivo-test: shutdown_screensaver=%d\n", platform.ScreenSaverEnabled() ? 1 : 0);
    std::fflush(stdout);
  }
  Platform = nullptr;
  SoundDevice = nullptr;
  platform.Destroy();
  SDL_Quit();
  return 0;
}
