// PWM: FIFO status, routing, the timer interrupt, levels and the mix.
#include "machine_fixture.h"
#include "sound/sound.h"

namespace {

// Drives the PWM unit by register writes and direct edits of PwmState, then advances it with
// Events, which passes PwmStep the unit's own NextEvent so that no CPU has to run. Each event
// moves FIFO words to the outputs as Control routes them and counts the timer down. Every test
// starts from a PwmState zeroed and then reset by the fixture, so Control is 0 and must be set
// before a word can reach an output.
class PwmTest : public MarsMachine {
 protected:
  // Runs events until the count is reached; the clock moves one period each.
  static void Events(int n) {
    for (int i = 0; i < n; ++i) PwmStep(PwmState.NextEvent);
  }
};

TEST_F(PwmTest, ResetStateAndFifoFill) {
  EXPECT_EQ(PwmReadByte(0x34), 0x40u);
  EXPECT_EQ(PwmReadByte(0x36), 0x40u);
  EXPECT_EQ(PwmState.Period, 0xFFFu);
  EXPECT_EQ(PwmState.TimerReload, 16u);
  for (uint32_t w = 1; w <= 3; ++w) PwmWriteWord(0x34, w, true);
  EXPECT_EQ(PwmReadWord(0x34), 0x8000u);
  // Three words fill the FIFO, so its high status byte goes from 0x40 (empty) to 0x80 (full).
  PwmWriteWord(0x34, 4, true);  // dropped
  PwmState.Control = 0x0001;    // left FIFO to the left output
  PwmSetCycle(100);
  Events(1);
  EXPECT_EQ(PwmState.LeftOut, 1u);
  EXPECT_EQ(PwmReadByte(0x34), 0u);
  PwmWriteWord(0x34, 5, true);
  // The queue now holds 2, 3, 5; had 4 been kept, the third event would give 4.
  Events(3);
  EXPECT_EQ(PwmState.LeftOut, 5u) << "the fourth word was lost";
  Events(1);
  EXPECT_EQ(PwmState.LeftOut, 5u) << "an empty FIFO keeps the output";
}

TEST_F(PwmTest, RoutingTable) {
  struct Case {
    uint16_t routing;
    uint32_t left, right;  // outputs after one event with left FIFO 0x111, right FIFO 0x222
  };
  // Bits 0-1 place the left FIFO and bits 2-3 the right one: 1 is left, 2 is right, 0 and 3 are
  // off. Where both name one side (5, 10), the left FIFO gets it and the right FIFO takes the
  // other.
  const Case cases[] = {{0, 0, 0},         {3, 0, 0},         {1, 0x111, 0},     {13, 0x111, 0},
                        {2, 0, 0x111},     {4, 0x222, 0},     {8, 0, 0x222},     {5, 0x111, 0x222},
                        {9, 0x111, 0x222}, {6, 0x222, 0x111}, {10, 0x222, 0x111}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.routing);
    PwmReset();
    PwmState.LeftOut = PwmState.RightOut = 0;
    PwmWriteWord(0x34, 0x111, true);
    PwmWriteWord(0x36, 0x222, true);
    PwmState.Control = c.routing;
    PwmSetCycle(10);
    Events(1);
    EXPECT_EQ(PwmState.LeftOut, c.left);
    EXPECT_EQ(PwmState.RightOut, c.right);
  }
}

TEST_F(PwmTest, TimerInterruptEveryNthEvent) {
  MarsRegisters.MasterMask = 1;
  MarsRegisters.SlaveMask = 1;
  PwmWriteByte(0x30, 0x05, true);
  EXPECT_EQ(PwmState.TimerReload, 5u);
  PwmWriteByte(0x31, 0x01, true);
  PwmSetCycle(50);
  for (int e = 1; e <= 10; ++e) {
    ClearRequests();
    Events(1);
    EXPECT_EQ(Requested(0, 6), e % 5 == 0) << e;
    EXPECT_EQ(Requested(1, 6), e % 5 == 0) << e;
  }
  PwmWriteByte(0x30, 0x00, true);
  EXPECT_EQ(PwmState.TimerReload, 16u);
  PwmSetCycle(1);
  ClearRequests();
  // Twenty events exceed the reload of 16, so a running timer would have made a request.
  Events(20);
  EXPECT_FALSE(Requested(0, 6)) << "a cycle of 1 stops the events";
  PwmWriteWord(0x30, 0x1234, false);
  EXPECT_EQ(PwmState.Control, 0x0004) << "68000 word write: low nibble only";
}

TEST_F(PwmTest, StandsStillOnlyWhenOffAndUnrouted) {
  MarsRegisters.MasterMask = 1;
  PwmSetTimerInterval(1);
  PwmSetCycle(10);
  PwmEnabled = 0;
  ClearRequests();
  Events(1);
  EXPECT_FALSE(Requested(0, 6));
  PwmState.Control = 1;
  Events(1);
  EXPECT_TRUE(Requested(0, 6)) << "a routed PWM runs with the sound off";
}

TEST_F(PwmTest, MonoPushWritesBothFifos) {
  PwmWriteWord(0x34, 0x0AAA, true);  // left holds one word at slot 0
  PwmState.RightFifo[0] = 0x0777;
  // The right FIFO ends at the left one's position although nothing was pushed to it before, so
  // its planted slot 0 counts as queued and comes out first.
  PwmWriteWord(0x38, 0x0BBB, true);
  EXPECT_EQ(PwmState.LeftFifo[1], 0x0BBB);
  EXPECT_EQ(PwmState.RightFifo[1], 0x0BBB);
  EXPECT_EQ(PwmState.LeftWrite, 2u);
  EXPECT_EQ(PwmState.RightWrite, 2u);
  PwmState.Control = 4;  // right FIFO to the left output
  PwmSetCycle(10);
  Events(1);
  EXPECT_EQ(PwmState.LeftOut, 0x0777u) << "slot 0 of the right FIFO";
  PwmWriteByte(0x36, 0x01, true);
  PwmWriteByte(0x37, 0x23, true);
  EXPECT_EQ(PwmState.RightFifo[2], 0x0123) << "latch and low byte";
}

TEST_F(PwmTest, LevelsAndMix) {
  struct Case {
    uint32_t out;
    int volume;
    int32_t level;
  };
  // The low 11 bits count from a centre of 512, at 48 a step above and 96 below: 2047 gives 1535 *
  // 48 = 73680, 0 gives -512 * 96 = -49152. 0x800 wraps to 0, and volume 128 halves the level.
  const Case cases[] = {{0, 256, -49152}, {511, 256, -96}, {512, 256, 0},   {513, 256, 48},
                        {2047, 256, 73680}, {0x800, 256, -49152}, {0, 128, -24576}};
  int32_t left[4], right[4];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    PwmState.Control = 5;
    PwmState.LeftOut = PwmState.RightOut = c.out;
    PwmVolume = c.volume;
    for (int i = 0; i < 4; ++i) left[i] = right[i] = 10;
    MixPwmOutput(MixPositions{left, right}, 3);
    EXPECT_EQ(left[0], 10 + c.level);
    EXPECT_EQ(right[2], 10 + c.level);
    EXPECT_EQ(left[3], 10) << "count samples only";
  }
  PwmState.Control = 0;
  PwmState.LeftOut = 0;
  left[0] = 10;
  MixPwmOutput(MixPositions{left, right}, 1);
  EXPECT_EQ(left[0], 10) << "with nothing routed the PWM is silent";
}

}  // namespace
