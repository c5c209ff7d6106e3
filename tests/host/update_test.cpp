// The update: its order, the counters, lag counting, dropped frames, the
// run-ahead seam and the lag-skip tail.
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

}  // namespace
