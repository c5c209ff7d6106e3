// The update: its order, the counters, lag counting, dropped frames, the
// run-ahead seam and the lag-skip tail.
#include <string>
#include <vector>

#include "host/avi.h"
#include "host/shell_links.h"
#include "tests/host/host_fixture.h"

namespace {

class UpdateTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    LoadFakeGame();
    DdrawInit();
  }
};

TEST_F(UpdateTest, AnUpdateRunsOneRenderedFrameAndPresents) {
  StartSound();
  int presents = platform.presents;
  SoundOutput.WriteSegment = 0;
  ring.Position = 5 * 2940;
  EXPECT_EQ(RunOneUpdate(), 1);
  EXPECT_EQ(FrameCount, 1u);
  EXPECT_EQ(gFrames.rendered, 1);
  EXPECT_EQ(platform.presents, presents + 1);
  EXPECT_EQ(SoundOutput.WriteSegment, 1);  // the previous frame's sound went to segment 1
}

TEST_F(UpdateTest, LagFramesCountWhenNoPortWasRead) {
  gFrames.readsPads = false;
  RunOneUpdate();
  RunOneUpdate();
  EXPECT_EQ(LagCount, 2u);
  EXPECT_EQ(LagCountTotal, 2u);
  gFrames.readsPads = true;
  RunOneUpdate();
  EXPECT_EQ(LagCount, 2u);
}

TEST_F(UpdateTest, LatencyWithoutStatesRunsPlainly) {
  const MachineStateHooks installed = MachineStates;
  MachineStates = {};
  VideoLatencyCompensation = 2;
  RunOneUpdate();
  MachineStates = installed;
  EXPECT_EQ(gFrames.rendered, 1);
  EXPECT_EQ(gFrames.skipped, 0);
  EXPECT_EQ(FrameCount, 1u);
  EXPECT_EQ(InvisibleFrame, 0);
  VideoLatencyCompensation = 0;
}

TEST_F(UpdateTest, LatencyHoldCountsDown) {
  LatencyHoldCount = 3;
  RunFrameWithLatency();
  EXPECT_EQ(LatencyHoldCount, 2);
}

TEST_F(UpdateTest, DroppedFrameIsNotPresented) {
  int presents = platform.presents;
  gFrames.readsPads = false;
  RunDroppedFrame();
  EXPECT_EQ(gFrames.skipped, 1);
  EXPECT_EQ(platform.presents, presents);
  EXPECT_EQ(LagCount, 1u);
}

TEST_F(UpdateTest, LagSkipTailPresentsEverySkipPlusOneFrames) {
  FrameSkip = 2;
  int presents = platform.presents;
  for (int i = 0; i < 9; ++i) FinishLagFrame();
  EXPECT_EQ(platform.presents - presents, 3);
  FrameSkip = -1;
  presents = platform.presents;
  for (int i = 0; i < 4; ++i) FinishLagFrame();
  EXPECT_EQ(platform.presents - presents, 4);
}

// What a frame step reached, in order: the scripts' moments, the movie's
// recording and the RAM tools through what those parts registered, the frame
// functions, and the AVI capture's first picture (its file name asked).
std::vector<std::string> gSteps;

class FrameStepOrder : public UpdateTest {
 protected:
  void SetUp() override {
    UpdateTest::SetUp();
    gSteps.clear();
    ShellLinks.MovieStatus = [] { return static_cast<int>(kMovieRecording); };
    ShellLinks.MovieRecordFrame = [] { gSteps.push_back("record"); };
    ShellLinks.MachineMemoryChanged = [] { gSteps.push_back("ram tools"); };
    ShellLinks.MomentReached = [](LuaCallKind moment) {
      gSteps.push_back(moment == CALL_BEFOREEMULATION  ? "before"
                       : moment == CALL_AFTEREMULATION ? "after"
                       : moment == CALL_AFTEREMULATIONGUI ? "after gui"
                                                          : "another moment");
    };
    FrameRender = [] {
      gSteps.push_back("frame");
      return CountRendered();
    };
    FrameNoRender = [] {
      gSteps.push_back("unseen frame");
      return CountSkipped();
    };
    AviSaveDialogHook = [](std::string&) {
      gSteps.push_back("avi picture");
      return false;  // the capture stops there: one picture per step at most
    };
    AviSyncWithMovie = 0;
  }
  void TearDown() override {
    ShellLinks = links_;
    AviSaveDialogHook = dialog_;
    AviCaptureRunning = 0;
    CleanAvi = 1;
    UpdateTest::TearDown();
  }
  const ShellLinkTable links_ = ShellLinks;
  bool (*const dialog_)(std::string&) = AviSaveDialogHook;
};

TEST_F(FrameStepOrder, InputFrameCallbacksAndTheAviPictureComeInTheirOrder) {
  // With "Clean Avi" the picture is the frame's own, taken after it; without
  // it the picture shown before the frame, which the update takes after the
  // input and the fixed frame skip before it.
  struct Case {
    const char* name;
    int cleanAvi, frameSkip;
    int (*step)();
    std::vector<std::string> steps;
  } cases[] = {
      {"update, clean AVI", 1, -1, RunOneUpdate,
       {"before", "record", "frame", "after", "after gui", "avi picture"}},
      {"update, AVI before the frame", 0, -1, RunOneUpdate,
       {"before", "record", "avi picture", "frame", "after", "after gui"}},
      {"fixed skip, shown, clean AVI", 1, 0, RunEmulationStep,
       {"before", "record", "frame", "after", "after gui", "avi picture"}},
      {"fixed skip, shown, AVI before the frame", 0, 0, RunEmulationStep,
       {"avi picture", "before", "record", "frame", "after", "after gui"}},
      {"fixed skip, dropped", 0, 1, RunEmulationStep,
       {"avi picture", "before", "record", "unseen frame", "after", "ram tools"}},
  };
  for (const Case& c : cases) {
    gSteps.clear();
    CleanAvi = c.cleanAvi;
    FrameSkip = c.frameSkip;
    SkipCounter = 0;
    AviCaptureRunning = 1;
    EXPECT_EQ(c.step(), 1) << c.name;
    EXPECT_EQ(gSteps, c.steps) << c.name;
  }
}

}  // namespace
