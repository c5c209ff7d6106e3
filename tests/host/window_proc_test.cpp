// The window handlers and the command dispatch.
#include <unistd.h>

#include <filesystem>

#include "core/services.h"
#include "frontend/app.h"
#include "host/command_ids.h"
#include "host/window_proc.h"
#include "tests/host/host_fixture.h"

namespace {

// Calls the command dispatch and the window handlers directly and checks what they leave in the
// program's globals and in the fixture's platform object. The handlers read the same globals, so a
// test sets these first, and several tests put them back at the end. DdrawInit runs before the
// commands that choose a renderer or a window size.
class WindowProcTest : public HostTest {};

int lastAction;
// Returns 77 so that a test can tell this handler's result from the 0 an identifier without a
// handler gives.
int Record(int id) {
  lastAction = id;
  return 77;
}

TEST_F(WindowProcTest, DispatchRangesAndUnknownIdentifiers) {
  RegisterCommand(ID_LANGUAGE_FIRST, ID_LANGUAGE_LAST, Record);
  lastAction = 0;
  EXPECT_EQ(DispatchCommand(40299), 77);
  EXPECT_EQ(lastAction, 40299);
  lastAction = 0;
  EXPECT_EQ(DispatchCommand(40300), 0);  // Pause, not a language
  EXPECT_EQ(lastAction, 0);
  // Only the low 16 bits select the command: 367930 still reaches the handler of 40250.
  EXPECT_EQ(DispatchCommand((5 << 16) | 40250), 77);  // notification code ignored
  for (int id : {40013, 40064, 40081, 40107, 40119, 40513, 43204})
    EXPECT_EQ(DispatchCommand(id), 0) << id;
}

TEST_F(WindowProcTest, QueuedCommandsRunWhenTheQueueIsDispatched) {
  LagCount = 5;
  PostCommand(ID_RESET_LAG_COUNTER);
  EXPECT_EQ(LagCount, 5u);
  DispatchQueuedCommands();
  EXPECT_EQ(LagCount, 0u);
}

TEST_F(WindowProcTest, QuitEndsTheLoopAndFastForwardToggles) {
  MainLoopRunning = 1;
  DispatchCommand(ID_QUIT);
  EXPECT_EQ(MainLoopRunning, 0);
  FastForwardToggle = 0;
  DispatchCommand(ID_TOGGLE_FAST_FORWARD);
  EXPECT_EQ(FastForwardToggle, 1);
}

TEST_F(WindowProcTest, RendererCommands) {
  DdrawInit();
  // Two commands lead to renderer 11. The ID_RENDER_NORMAL row between them sets 0, so the last
  // row can't pass on a value left by ID_RENDER_EPX_PLUS.
  struct { int id, renderer; } rows[] = {{ID_RENDER_EPX, 2}, {ID_RENDER_SCANLINE_50, 5}, {ID_RENDER_EPX_PLUS, 11},
                                         {ID_RENDER_NORMAL, 0}, {ID_RENDER_2XSAI, 11}};
  for (const auto& r : rows) {
    DispatchCommand(r.id);
    EXPECT_EQ(RenderWindowed, r.renderer) << r.id;
  }
}

TEST_F(WindowProcTest, WindowSizeCommandsSizeTheClientArea) {
  DdrawInit();
  ScreenScaleFactor = 1.0f;
  DispatchCommand(ID_WINDOW_SIZE_1X + 2);
  EXPECT_EQ(ScreenScaleFactor, 3.0f);
  EXPECT_EQ(platform.width, 960);
  EXPECT_EQ(platform.height, 720);
  RenderWindowed = 3;
  DispatchCommand(ID_WINDOW_SIZE_1X + 1);
  EXPECT_EQ(platform.width, 1280);  // doubled base with renderers above 1
  // The same scale again changes nothing.
  platform.width = 1;
  DispatchCommand(ID_WINDOW_SIZE_1X + 1);
  EXPECT_EQ(platform.width, 1);
  RenderWindowed = 0;
}

TEST_F(WindowProcTest, SizingSetsTheScaleFactor) {
  FullScreen = 0;
  RenderWindowed = 0;
  // The smaller ratio wins: 700 / 320 is 2.1875 and 500 / 240 is 2.0833. With renderer 4 the base
  // is 640 x 480, so 1280 x 960 gives 2.
  OnSizing(700, 500, 10, 20);
  EXPECT_FLOAT_EQ(ScreenScaleFactor, 2.0833333f);
  EXPECT_EQ(WindowX, 10);
  RenderWindowed = 4;
  OnSizing(1280, 960, 0, 0);
  EXPECT_FLOAT_EQ(ScreenScaleFactor, 2.0f);
  RenderWindowed = 0;
}

TEST_F(WindowProcTest, AutoPauseOnDeactivation) {
  MainLoopRunning = 1;
  AutoPause = 1;
  WindowActive = 1;
  DisableBlueScreen = 0;
  EmulationPaused = 1;  // already paused: no tint
  FrameBuffer32[0] = 0xFF306090;
  OnActivate(false, false);
  EXPECT_EQ(WindowActive, 0);
  EXPECT_EQ(FrameBuffer32[0], 0xFF306090u);
  OnActivate(true, false);
  EXPECT_EQ(WindowActive, 1);
  EmulationPaused = 0;
  // The machine now counts as running, so the same deactivation does change the pixel.
  OnActivate(false, false);
  EXPECT_NE(FrameBuffer32[0], 0xFF306090u);
  AutoPause = 0;
  DisableBlueScreen = 1;
  MainLoopRunning = 0;
}

TEST_F(WindowProcTest, StartUpShowsTheMessageAndTurnsTheScreenSaverOff) {
  SoundDevice = &ring;
  // The start reads and the shut-down writes Kivo.cfg in the program
  // folder: a temporary one, not the folder the tests run in.
  const std::string keepFolder = ProgramFolder;
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("kivo_window_proc_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  ProgramFolder = folder.string() + "/";
  EXPECT_EQ(CreateMainWindow(), 1);
  EXPECT_EQ(platform.title, "Kivo Quenrath mod - Idle");
  EXPECT_EQ(OsdCurrentMessage(), "   Kivo Initialized");
  EXPECT_FALSE(platform.screenSaver);
  EXPECT_EQ(MainLoopRunning, 1);
  EXPECT_TRUE(SoundOutput.Initialised);
  ShutDownAll();
  EXPECT_TRUE(platform.screenSaver);
  EXPECT_FALSE(SoundOutput.Initialised);
  MainLoopRunning = 0;
  // Put back only after ShutDownAll, which still writes through ProgramFolder.
  ProgramFolder = keepFolder;
  // With an error code remove_all reports a failure instead of throwing, so a folder that can't be
  // removed doesn't fail the test.
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

}  // namespace
