// Frame advance that skips lag frames, and the run-ahead, on a fake machine
// whose whole state is a frame number plus the host counters, with a
// schedule of the frames that read the pads.
#include <cstring>
#include <set>

#include "tests/host/host_fixture.h"

namespace {

struct FakeMachine {
  uint32_t frame = 0;  // frames the machine has run
  std::set<uint32_t> padFrames;  // frames that read the pads
  std::vector<uint32_t> shown;   // machine frames rendered
};
FakeMachine machine;

int RunMachineFrame(bool render) {
  ++machine.frame;
  if (machine.padFrames.count(machine.frame)) ControllerPortBlock.LagFlag = 0;
  if (render) machine.shown.push_back(machine.frame);
  return 0;
}
int MachineRender() { return RunMachineFrame(true); }
int MachineNoRender() { return RunMachineFrame(false); }

struct Snapshot {
  uint32_t frame, frameCount, lagCount, lagTotal;
  uint8_t lagFlag;
};
int BuildState(uint8_t* buffer) {
  Snapshot s{machine.frame, FrameCount, LagCount, LagCountTotal, ControllerPortBlock.LagFlag};
  std::memcpy(buffer, &s, sizeof s);
  return 1;
}
int ImportState(const uint8_t* buffer) {
  Snapshot s;
  std::memcpy(&s, buffer, sizeof s);
  machine.frame = s.frame;
  FrameCount = s.frameCount;
  LagCount = s.lagCount;
  LagCountTotal = s.lagTotal;
  ControllerPortBlock.LagFlag = s.lagFlag;
  return 1;
}

bool keyDown;
bool pressPending;
bool Pressed() {
  bool p = pressPending;
  pressPending = false;
  return p;
}
bool KeyHeld() { return keyDown; }

class LagSkipTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    LoadFakeGame();
    DdrawInit();
    SoundEnabled = 0;
    machine = FakeMachine{};
    FrameRender = MachineRender;
    FrameNoRender = MachineNoRender;
    MachineStates.Build = BuildState;
    MachineStates.Import = ImportState;
    LoopInput = MainLoopInput{};
    LoopInput.FrameAdvancePressed = Pressed;
    LoopInput.FrameAdvanceKeyDown = KeyHeld;
    keyDown = pressPending = false;
    MainLoop.SkipLagEnabled = 1;
    MainLoop.SkipLagPending = MainLoop.SkipLagRingValid = false;
    MainLoop.FrameAdvanceJustPaused = false;
    MainWindowFocused = 1;
  }
  void TearDown() override {
    MachineStates = MachineStateHooks{};
    LoopInput = MainLoopInput{};
    MainLoop.SkipLagEnabled = 0;
    HostTest::TearDown();
  }
  // Runs frames 1..n normally, then pauses.
  void RunTo(uint32_t n) {
    while (machine.frame < n) RunOneUpdate();
    EmulationPaused = 1;
  }
  // One press of the frame-advance key (down for one pass), then passes
  // with the key up until the machine pauses again.
  void PressOnce() {
    keyDown = true;
    pressPending = true;
    MainLoopOnePass();
    keyDown = false;
    MainLoopOnePass();  // the release starts the lag skip
    for (int i = 0; i < 100 && (MainLoop.SkipLagPending || !EmulationPaused); ++i) MainLoopOnePass();
  }
};

TEST_F(LagSkipTest, AGameThatReadsThePadsEveryFrameMovesOneFrame) {
  for (uint32_t f = 1; f < 40; ++f) machine.padFrames.insert(f);
  RunTo(3);
  PressOnce();
  EXPECT_EQ(machine.frame, 4u);
  EXPECT_EQ(FrameCount, 4u);
  EXPECT_EQ(EmulationPaused, 1);
  PressOnce();
  EXPECT_EQ(machine.frame, 5u);
}

TEST_F(LagSkipTest, StopsJustBeforeTheFirstFrameThatReadsThePads) {
  // Frames 1-3 read the pads, 4-9 do not, 10 reads.
  for (uint32_t f : {1u, 2u, 3u, 10u, 11u, 12u}) machine.padFrames.insert(f);
  RunTo(3);
  machine.shown.clear();
  PressOnce();
  EXPECT_EQ(machine.frame, 9u);
  EXPECT_EQ(FrameCount, 9u);
  EXPECT_EQ(EmulationPaused, 1);
  EXPECT_FALSE(MainLoop.SkipLagPending);
  ASSERT_FALSE(machine.shown.empty());
  EXPECT_EQ(machine.shown.back(), 9u);  // the picture of the last lag frame
  EXPECT_EQ(LagCount, 6u);              // frames 4-9
}

TEST_F(LagSkipTest, WithAScriptRunningFrameAdvanceNeverSkips) {
  for (uint32_t f : {1u, 2u, 3u, 10u}) machine.padFrames.insert(f);
  RunTo(3);
  LuaAnyScriptStarted = 1;
  PressOnce();
  EXPECT_EQ(machine.frame, 4u);
  LuaAnyScriptStarted = 0;
}

TEST_F(LagSkipTest, ALagSkipAtFrameZeroPausesAtOnce) {
  EmulationPaused = 0;
  MainLoop.SkipLagPending = true;
  MainLoop.SkipLagRingValid = true;
  FrameCount = 0;
  MainLoopOnePass();
  EXPECT_EQ(EmulationPaused, 1);
  EXPECT_FALSE(MainLoop.SkipLagPending);
  EXPECT_EQ(machine.frame, 0u);
}

TEST_F(LagSkipTest, RunAheadShowsTheFrameNAheadAndKeepsTheRealFrame) {
  for (uint32_t f = 1; f < 40; ++f) machine.padFrames.insert(f);
  struct { int latency; uint32_t shownAhead; } rows[] = {{1, 1}, {2, 2}, {3, 3}};
  for (const auto& r : rows) {
    VideoLatencyCompensation = r.latency;
    machine = FakeMachine{};
    for (uint32_t f = 1; f < 40; ++f) machine.padFrames.insert(f);
    FrameCount = 0;
    RunOneUpdate();
    RunOneUpdate();
    // Two updates: the machine stands after its second real frame, and the
    // picture came from latency frames beyond it.
    EXPECT_EQ(machine.frame, 2u) << r.latency;
    EXPECT_EQ(FrameCount, 2u);
    ASSERT_FALSE(machine.shown.empty());
    EXPECT_EQ(machine.shown.back(), 2u + r.shownAhead) << r.latency;
    EXPECT_EQ(InvisibleFrame, 0);
    EXPECT_EQ(SystemFlags.SoundMuted, 0);
  }
  VideoLatencyCompensation = 0;
}

TEST_F(LagSkipTest, RunAheadPausesWhileHeldAndForUnrecordedPlayback) {
  VideoLatencyCompensation = 2;
  LatencyHoldCount = 3;  // the next two updates run plainly
  RunOneUpdate();
  RunOneUpdate();
  EXPECT_EQ(machine.shown, (std::vector<uint32_t>{1, 2}));
  RunOneUpdate();  // resumes
  EXPECT_EQ(machine.shown.back(), 5u);
  EXPECT_EQ(machine.frame, 3u);
  VideoLatencyCompensation = 0;
}

}  // namespace
