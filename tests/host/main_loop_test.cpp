// The main loop's frame advance, the reduced pass for scripts, the idle
// screens by "Intro Style" and the cursor count.
#include "host/window_proc.h"
#include "host/shell_settings.h"
#include "tests/host/host_fixture.h"

namespace {

bool advancePressed;
bool AdvancePressed() { return advancePressed; }

class FrameAdvanceTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    LoadFakeGame();
    DdrawInit();
    SoundEnabled = 0;
    LoopInput = MainLoopInput{};
    LoopInput.FrameAdvancePressed = AdvancePressed;
    advancePressed = false;
    MainWindowFocused = 1;
  }
  void TearDown() override {
    LoopInput = MainLoopInput{};
    HostTest::TearDown();
  }
};

TEST_F(FrameAdvanceTest, PausesWhileRunningAndStepsWhilePaused) {
  StartSound();
  advancePressed = true;
  uint32_t clears = ring.ClearCount;
  MainLoopOnePass();  // running: the press pauses
  EXPECT_EQ(EmulationPaused, 1);
  EXPECT_EQ(FrameCount, 0u);
  EXPECT_EQ(ring.ClearCount, clears + 1);
  EXPECT_EQ(SoundRingSilenced, 1);
  MainLoopOnePass();  // paused: one update per press
  MainLoopOnePass();
  EXPECT_EQ(FrameCount, 2u);
  EXPECT_EQ(gFrames.rendered, 2);
  EXPECT_EQ(SoundRingSilenced, 0);
  advancePressed = false;
  MainLoopOnePass();
  EXPECT_EQ(FrameCount, 2u);
}

TEST_F(FrameAdvanceTest, NotAcceptedWhileAnotherWindowHasTheFocus) {
  advancePressed = true;
  EmulationPaused = 1;
  MainWindowFocused = 0;
  BackgroundInput = 0;
  MainLoopOnePass();
  EXPECT_EQ(FrameCount, 0u);
  BackgroundInput = 1;
  MainLoopOnePass();
  EXPECT_EQ(FrameCount, 1u);
  BackgroundInput = 0;
}

TEST_F(FrameAdvanceTest, ScriptPassResults) {
  FrameSkip = 0;
  // Running at normal speed: true when the step ran a frame.
  EXPECT_TRUE(MainLoopPass(true, false));
  EXPECT_EQ(FrameCount, 1u);
  // Without the run flag no frame runs, but the answer is true.
  EXPECT_TRUE(MainLoopPass(false, false));
  EXPECT_EQ(FrameCount, 1u);
  // Paused with the key: steps and answers true.
  EmulationPaused = 1;
  advancePressed = true;
  EXPECT_TRUE(MainLoopPass(true, true));
  EXPECT_EQ(FrameCount, 2u);
  // Running with the key: pauses and answers false.
  EmulationPaused = 0;
  EXPECT_FALSE(MainLoopPass(true, true));
  EXPECT_EQ(EmulationPaused, 1);
  // No game: true at once.
  SystemFlags.LoadedGame = nullptr;
  advancePressed = false;
  EXPECT_TRUE(MainLoopPass(true, true));
}

TEST_F(FrameAdvanceTest, IdleScreenPassesSleep20ms) {
  SystemFlags.LoadedGame = nullptr;
  IntroStyle = 0;
  MainLoop.IntroPassCounter = 0;
  clock.Slept = 0;
  int presents = platform.presents;
  for (int i = 0; i < 20; ++i) MainLoopOnePass();
  EXPECT_EQ(clock.Slept, 400u);
  EXPECT_EQ(platform.presents - presents, 2);  // every tenth pass
  IntroStyle = 2;
  presents = platform.presents;
  MainLoopOnePass();
  EXPECT_EQ(platform.presents - presents, 1);
  IntroStyle = 0;
}

TEST(CursorCount, VisibleWhileTheCountIsZeroOrMore) {
  FakePlatform platform;
  Platform = &platform;
  CursorShowCount = 0;
  EXPECT_EQ(ShowCursorCount(false), -1);
  EXPECT_FALSE(platform.cursorVisible);
  EXPECT_EQ(ShowCursorCount(false), -2);
  EXPECT_EQ(ShowCursorCount(true), -1);
  EXPECT_FALSE(platform.cursorVisible);
  EXPECT_EQ(ShowCursorCount(true), 0);
  EXPECT_TRUE(platform.cursorVisible);
  EXPECT_EQ(ShowCursorCount(true), 1);
  Platform = nullptr;
  CursorShowCount = 0;
}

TEST(MessageBoxes, FullScreenIsLeftAndTheRingClearedFirst) {
  FakePlatform platform;
  FakeAudioRing ring;
  Platform = &platform;
  SoundDevice = &ring;
  SoundEnd();
  ASSERT_EQ(SoundInit(), 1);
  FullScreen = 0;
  DdrawInit();
  ApplyScreenMode(false, 1, 1);
  ASSERT_EQ(FullScreen, 1);
  uint32_t clears = ring.ClearCount;
  platform.boxAnswer = kIdNo;
  EXPECT_EQ(HostMessageBox("Really?", "Notice", kMbYesNo | kMbIconQuestion), kIdNo);
  EXPECT_EQ(FullScreen, 0);
  EXPECT_GT(ring.ClearCount, clears);
  ASSERT_EQ(platform.boxes.size(), 1u);
  SoundEnd();
  Platform = nullptr;
  SoundDevice = nullptr;
}

}  // namespace
