// A run of the real window for the command tests: starts the program's
// window, the built-in test picture or a ROM, sends command identifiers
// through the window procedure's dispatch at chosen frames, and reads the
// window back into PNG files. Run inside a virtual display.
//
//   --picture            the built-in test picture as the game
//   --rom PATH           a ROM instead
//   --command F ID       dispatch command ID once frame F has run
//   --post F ID          queue command ID as a menu click does (it runs after
//                        the next interface frame)
//   --capture F PNG      read the window back once frame F has run
//   --frames N           stop after frame N
// Commands and captures happen in the order given, each once its frame has
// run.
// Every capture prints "kivo-test: capture=I client=WxH dst=l,t,r,b
// renderer=R scale=S menubar=M" (M the menu bar's one-line width).
#include <SDL.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/start.h"
#include "core/system.h"
#include "frontend/actions.h"
#include "frontend/app.h"
#include "host/main_loop.h"
#include "frontend/platform/test_machine.h"
#include "host/window_proc.h"
#include "host/osd.h"
#include "host/pacing.h"
#include "host/platform/sdl_platform.h"
#include "host/present.h"
#include "host/sound_output.h"
#include "host/update.h"

namespace {

struct Timed {
  long frame;
  int id;
  std::string path;
  bool post = false;
};

void Capture(SdlPlatform& platform, const std::string& path, int index) {
  for (int k = 0; k < 4; ++k) {
    platform.PumpEvents();
    PresentFrame();
    platform.RenderUiFrame();
    SDL_Delay(20);
  }
  platform.RequestCapture(path);
  platform.RenderUiFrame();
  int w = 0, h = 0;
  platform.DrawArea(w, h);
  Rect dst, src;
  DdrawComputeRects(w, h, dst, src);
  std::printf(
      "kivo-test: capture=%d client=%dx%d dst=%d,%d,%d,%d renderer=%d scale=%g menubar=%d\n", index,
      w, h, dst.Left, dst.Top, dst.Right, dst.Bottom, CurrentRenderer(),
      static_cast<double>(ScreenScaleFactor), MenuBarWidth);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  bool picture = false;
  std::string rom;
  long frames = 60;
  std::vector<Timed> steps;  // id 0: a capture
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--picture") {
      picture = true;
    } else if (a == "--rom") {
      rom = next();
    } else if (a == "--frames") {
      frames = std::atol(next().c_str());
    } else if (a == "--command") {
      long f = std::atol(next().c_str());
      steps.push_back({f, std::atoi(next().c_str()), ""});
    } else if (a == "--post") {
      long f = std::atol(next().c_str());
      steps.push_back({f, std::atoi(next().c_str()), "", true});
    } else if (a == "--capture") {
      long f = std::atol(next().c_str());
      steps.push_back({f, 0, next()});
    }
  }
  // A program folder of its own: no configuration file of an earlier run is
  // read, and the one written at the end is thrown away.
  char folder[] = "/tmp/kivo_actions_driver_XXXXXX";
  if (!mkdtemp(folder)) return 1;
  SetProgramFolder(folder);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
    std::fprintf(stderr, "cannot start the display: %s\n", SDL_GetError());
    return 1;
  }
  SdlPlatform platform;
  if (!platform.Create(640, 480, "Kivo Quenrath mod - Idle")) {
    std::fprintf(stderr, "cannot create the window: %s\n", SDL_GetError());
    SDL_Quit();
    return 1;
  }
  Platform = &platform;
  platform.AutoAnswer = kIdOk;
  SoundEnabled = 0;
  platform.Show();
  CreateMainWindow();
  // Pictures without on-screen text, so that the read-back is the game's.
  MessageEnabled = FpsEnabled = FrameCounterEnabled = LagCounterEnabled = ShowInputEnabled = 0;
  OsdMessage = OsdMessageRecord{};
  StartIdleBios();
  if (picture) {
    InstallTestMachine();
    ResetFramePacing();
  } else if (!rom.empty() && OpenCommandLineRom(rom) != 1) {
    return 2;
  }
  size_t next = 0;
  int captureIndex = 0;
  while (MainLoopRunning) {
    long done = static_cast<long>(FrameCount);
    for (; next < steps.size() && steps[next].frame <= done; ++next) {
      if (steps[next].id != 0 && steps[next].post)
        PostCommand(steps[next].id);
      else if (steps[next].id != 0)
        DispatchCommand(steps[next].id);
      else
        Capture(platform, steps[next].path, captureIndex++);
    }
    if (done >= frames && next >= steps.size()) break;
    MainLoopOnePass();
  }
  ShutDownAll();
  Platform = nullptr;
  platform.Destroy();
  SDL_Quit();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return 0;
}
