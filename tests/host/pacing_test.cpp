// Pacing with a manual clock and a fake play cursor: frames per pass, the
// frames frame skip drops, seeking and the 125 ms silence rule, as tables.
#include <vector>

#include "frontend/actions.h"
#include "frontend/movie_dialogs.h"
#include "tests/host/host_fixture.h"

namespace {

class PacingTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    LoadFakeGame();
    DdrawInit();
    platform.presents = 0;
  }
  struct Pass {
    int rendered, skipped, presents;
  };
  Pass RunPass() {
    int r = gFrames.rendered, s = gFrames.skipped, p = platform.presents;
    RunEmulationStep();
    return {gFrames.rendered - r, gFrames.skipped - s, platform.presents - p};
  }
};

TEST_F(PacingTest, FixedSkipShowsOneFrameInSkipPlusOne) {
  SoundEnabled = 0;
  FrameSkip = 2;
  // Pass: shown?, SkipCounter after the pass.
  struct { bool shown; int32_t counter; } expect[] = {{false, 1}, {false, 2}, {true, 0}, {false, 1}, {false, 2}, {true, 0}};
  for (const auto& e : expect) {
    Pass p = RunPass();
    EXPECT_EQ(p.rendered + p.skipped, 1);
    EXPECT_EQ(p.rendered, e.shown ? 1 : 0);
    EXPECT_EQ(p.presents, e.shown ? 1 : 0);
    EXPECT_EQ(SkipCounter, e.counter);
  }
  EXPECT_EQ(FrameCount, 6u);
  EXPECT_EQ(clock.SleepCalls, 0);  // no pacing of its own
}

TEST_F(PacingTest, FastForwardDropsEightOfNine) {
  SoundEnabled = 0;
  FrameSkip = 0;
  FastForwardActive = 1;
  int shown = 0;
  for (int i = 0; i < 18; ++i) shown += RunPass().rendered;
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(FrameCount, 18u);
}

TEST_F(PacingTest, TickPacing) {
  SoundEnabled = 0;
  NeverSkipFrame = 0;
  struct Row {
    int pal;
    int period;             // NTSC: the pass's frame period, 16 or 17 ms
    uint32_t elapsed;       // ms since the previous pass
    int frames, rendered;   // frames run, of them rendered
  } rows[] = {
      {0, 16, 33, 2, 1},    // two periods due: one dropped, one shown
      {0, 17, 33, 1, 1},
      {0, 16, 10, 0, 0},    // not yet due: sleeps
      {0, 17, 1000, 8, 1},  // after a stall at most 8 frames
      {1, 20, 40, 2, 1},    // PAL 20 ms
      {1, 20, 19, 0, 0},
  };
  for (const Row& r : rows) {
    SystemFlags.Pal = r.pal;
    TickPacingState = TickPacing{};
    TickPacingState.NtscToggle = r.period == 16 ? 1 : 0;  // flips before use
    TickPacingState.LastTick = clock.Now;
    clock.Now += r.elapsed;
    int sleeps = clock.SleepCalls;
    uint32_t before = FrameCount;
    Pass p = RunPass();
    EXPECT_EQ(FrameCount - before, static_cast<uint32_t>(r.frames)) << r.elapsed;
    EXPECT_EQ(p.rendered, r.rendered) << r.elapsed;
    EXPECT_EQ(clock.SleepCalls - sleeps, r.frames == 0 ? 1 : 0) << r.elapsed;
  }
}

TEST_F(PacingTest, NtscFramePeriodsAlternateAndTheRemainderCarries) {
  SoundEnabled = 0;
  NeverSkipFrame = 0;
  ResetFramePacing();
  // Passes every 50 ms for a second of ticks run 60 frames within one frame.
  for (int i = 0; i < 20; ++i) {
    clock.Now += 50;
    RunPass();
  }
  EXPECT_GE(FrameCount, 59u);
  EXPECT_LE(FrameCount, 61u);
}

TEST_F(PacingTest, NeverSkipFrameRunsOneRenderedFrame) {
  SoundEnabled = 0;
  NeverSkipFrame = 1;
  TickPacingState.LastTick = clock.Now;
  clock.Now += 100;
  Pass p = RunPass();
  EXPECT_EQ(p.rendered, 1);
  EXPECT_EQ(p.skipped, 0);
}

TEST_F(PacingTest, SoundPacingRunsUntilTheWriteSegmentMeetsTheCursor) {
  StartSound();
  struct Row {
    int neverSkip;
    int write;       // W before the pass
    int cursor;      // segment of the play cursor
    int frames, rendered, writeAfter;
  } rows[] = {
      {0, 0, 3, 3, 1, 3},  // three periods: two dropped, the last shown
      {0, 5, 1, 4, 1, 1},  // wraps around the ring
      {1, 0, 3, 1, 1, 3},  // never skip: one frame, W jumps to the cursor
      {0, 2, 3, 1, 1, 3},
  };
  for (const Row& r : rows) {
    NeverSkipFrame = r.neverSkip;
    SoundOutput.WriteSegment = r.write;
    ring.Position = static_cast<uint32_t>(r.cursor) * 2940 + 7;
    uint32_t before = FrameCount;
    Pass p = RunPass();
    EXPECT_EQ(FrameCount - before, static_cast<uint32_t>(r.frames)) << r.write << "->" << r.cursor;
    EXPECT_EQ(p.rendered, r.rendered) << r.write << "->" << r.cursor;
    EXPECT_EQ(SoundOutput.WriteSegment, r.writeAfter);
  }
}

TEST_F(PacingTest, SoundPacingWaitsWhileTheCursorIsInTheWriteSegment) {
  StartSound();
  NeverSkipFrame = 0;
  SoundOutput.WriteSegment = 4;
  ring.Position = 4 * 2940;  // never moves: the wait gives up instead of hanging
  uint32_t before = FrameCount;
  RunPass();
  EXPECT_EQ(FrameCount, before);
  EXPECT_GT(clock.SleepCalls, 10);
}

TEST_F(PacingTest, SlowModeRunsAFrameEverySpeedPlusOnePeriods) {
  StartSound();
  NeverSkipFrame = 0;
  SlowMode = 1;
  SlowDownSpeed = 2;
  SlowModeCounter = 0;
  SoundOutput.WriteSegment = 0;
  ring.Position = 6 * 2940;
  RunPass();  // six periods: frames in periods 1 and 4
  EXPECT_EQ(FrameCount, 2u);
  SlowMode = 0;
}

TEST_F(PacingTest, SeekDistanceChoosesTheSkip) {
  struct { uint32_t frame, target; int skip; } rows[] = {
      {0, 20000, 10}, {14999, 20000, 10}, {15000, 20000, 0}, {19899, 20000, 0},
      {19900, 20000, -1}, {25000, 20000, -1}, {0, 3000, 0}, {2900, 3000, -1}};
  for (const auto& r : rows) {
    FrameCount = r.frame;
    SeekTargetFrame = r.target;
    EXPECT_EQ(ChooseFrameSkip(), r.skip) << r.frame << " -> " << r.target;
    EXPECT_EQ(SeekTargetFrame, r.target);
  }
}

TEST_F(PacingTest, SeekToFrame3000PausesOnTheTarget) {
  SoundEnabled = 0;
  SeekTargetFrame = 3000;
  int passes = 0;
  while (!EmulationPaused && passes < 10000) {
    clock.Now += 17;
    RunPass();
    ++passes;
  }
  EXPECT_EQ(FrameCount, 3000u);
  EXPECT_EQ(SeekTargetFrame, 0u);
  EXPECT_EQ(OsdCurrentMessage(), "Seek complete. Paused");
}

// A seek lands on its target frame whatever the passes do on the way:
// passes that run no frame (the clock or the play cursor not far enough on),
// passes due several frames, seeks started far from or near their target.
TEST_F(PacingTest, SeekLandsOnItsTargetThroughPassesThatRunNoFrame) {
  struct Row {
    const char* name;
    bool sound;
    std::vector<int> passes;  // per pass: ms the clock moves, or segments the play cursor is ahead
    uint32_t from, target;
  } rows[] = {
      {"tick pacing, passes shorter than a frame", false, {5, 5, 5, 5}, 0, 600},
      {"tick pacing, mixed passes", false, {3, 40, 1, 17, 0}, 1300, 1429},
      {"tick pacing, passes of three frames", false, {50}, 1400, 1429},
      {"sound pacing, cursor still or far on", true, {0, 1, 0, 3}, 0, 600},
      {"sound pacing, cursor mostly still", true, {0, 0, 2}, 1420, 1429},
      {"far seek", false, {5, 33}, 0, 5200},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    SoundEnd();
    SoundEnabled = r.sound ? 1 : 0;
    if (r.sound) StartSound();
    NeverSkipFrame = 0;
    EmulationPaused = 0;
    FrameCount = r.from;
    SeekTargetFrame = r.target;
    OsdMessage = OsdMessageRecord{};
    for (int pass = 0; !EmulationPaused && pass < 40000; ++pass) {
      const int step = r.passes[pass % r.passes.size()];
      if (r.sound) ring.Position = static_cast<uint32_t>((SoundOutput.WriteSegment + step) & 7) * 2940 + 7;
      else clock.Now += static_cast<uint32_t>(step);
      RunPass();
      ASSERT_LE(FrameCount, r.target) << "the seek ran past its target";
    }
    EXPECT_EQ(EmulationPaused, 1);
    EXPECT_EQ(FrameCount, r.target);
    EXPECT_EQ(SeekTargetFrame, 0u);
    EXPECT_EQ(OsdCurrentMessage(), "Seek complete. Paused");
  }
}

// A seek to the frame the machine stands on ends at once, without a frame.
TEST_F(PacingTest, SeekToTheCurrentFrameEndsAtOnce) {
  SoundEnabled = 0;
  FrameCount = 700;
  SeekTargetFrame = 700;
  Pass p = RunPass();
  EXPECT_EQ(p.rendered + p.skipped, 0);
  EXPECT_EQ(FrameCount, 700u);
  EXPECT_EQ(EmulationPaused, 1);
  EXPECT_EQ(SeekTargetFrame, 0u);
}

TEST_F(PacingTest, ForceRenderCountsDownOncePerPass) {
  SoundEnabled = 0;
  FrameSkip = 3;
  ForceRenderCount = 2;
  RunPass();
  EXPECT_EQ(ForceRenderCount, 1);
  RunPass();
  RunPass();
  EXPECT_EQ(ForceRenderCount, 0);
}

class MainLoopTest : public PacingTest {};

TEST_F(MainLoopTest, SilenceRuleFiresOnce125msAfterTheLastStep) {
  StartSound();
  EmulationPaused = 1;
  SoundRingSilenced = 0;
  MainLoop.LastFrameAdvanceTime = clock.Now;
  clock.SleepAdvances = false;
  struct { uint32_t at; uint32_t clears; } rows[] = {{0, 0}, {124, 0}, {125, 1}, {126, 1}, {5000, 1}};
  uint32_t base = ring.ClearCount, start = clock.Now;
  for (const auto& r : rows) {
    clock.Now = start + r.at;
    MainLoopOnePass();
    EXPECT_EQ(ring.ClearCount - base, r.clears) << r.at;
  }
  // A frame resets the rule.
  RunOneUpdate();
  EXPECT_EQ(SoundRingSilenced, 0);
}

TEST_F(MainLoopTest, IdleSleepsEverySkipPlusTwoPasses) {
  SoundEnabled = 0;
  FrameSkip = 2;
  AllowIdle = 5;
  int before = clock.SleepCalls;
  for (int i = 0; i < 12; ++i) MainLoopOnePass();
  EXPECT_EQ(clock.SleepCalls - before, 3);  // every fourth pass
  EmulationPaused = 1;
  before = clock.SleepCalls;
  for (int i = 0; i < 5; ++i) MainLoopOnePass();
  EXPECT_EQ(clock.SleepCalls - before, 5);  // every pass while paused
}

TEST_F(MainLoopTest, NoFrameRunsWhileTheInterfaceHoldsEmulation) {
  SoundEnabled = 0;
  FrameSkip = 0;
  UiHoldsEmulation = 1;
  MainLoopOnePass();
  EXPECT_EQ(FrameCount, 0u);
  UiHoldsEmulation = 0;
  MainLoopOnePass();
  EXPECT_EQ(FrameCount, 1u);
}

// Seek to Frame answered while paused: the game runs to the typed frame and
// pauses there; with the game running the same.
TEST_F(MainLoopTest, SeekCommandLandsOnTheTypedFramePausedOrNot) {
  SoundEnabled = 0;
  FramePromptHook = [](const std::string&, const std::string&, const std::string&, std::string& answer) {
    answer = std::to_string(FrameCount + 590);
    return true;
  };
  for (int paused : {1, 0}) {
    SCOPED_TRACE(paused ? "paused" : "running");
    for (int i = 0; i < 10; ++i) RunOneUpdate();
    const uint32_t target = FrameCount + 590;
    EmulationPaused = paused;
    SeekToFrameCommand();
    ASSERT_EQ(SeekTargetFrame, target);
    for (int pass = 0; SeekTargetFrame != 0 && pass < 20000; ++pass) {
      clock.Now += 5;
      MainLoopOnePass();
    }
    EXPECT_EQ(FrameCount, target);
    EXPECT_EQ(EmulationPaused, 1);
    for (int pass = 0; pass < 20; ++pass) {
      clock.Now += 17;
      MainLoopOnePass();
    }
    EXPECT_EQ(FrameCount, target) << "the seek's pause holds";
    EmulationPaused = 0;
  }
  // A frame already passed: paused, nothing runs until the seek is cancelled.
  FramePromptHook = [](const std::string&, const std::string&, const std::string&, std::string& answer) {
    answer = std::to_string(FrameCount - 5);
    return true;
  };
  EmulationPaused = 1;
  const uint32_t at = FrameCount;
  SeekToFrameCommand();
  ASSERT_EQ(SeekTargetFrame, at - 5);
  for (int pass = 0; pass < 20; ++pass) {
    clock.Now += 17;
    MainLoopOnePass();
  }
  EXPECT_EQ(FrameCount, at);
  EXPECT_EQ(EmulationPaused, 1);
  SeekToFrameCommand();
  EXPECT_EQ(SeekTargetFrame, 0u) << "the command cancels the seek";
  FramePromptHook = nullptr;
}

}  // namespace
