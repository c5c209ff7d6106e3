// Controller-port protocols: three-button and six-button pads, the idle-line
// reset, the teamplayer nibble sequence and the 4-way select mode.
#include "core/controller.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/main_bus.h"
#include "machine.h"

namespace {

// The button lines are active low: 1 means released and 0 pressed. The template lets ports and the
// entries of Pads share this code.
template <class P>
void Release(P& p) {
  p.Up = p.Down = p.Left = p.Right = p.Start = p.Mode = p.A = p.B = p.C = p.X = p.Y = p.Z = 1;
}

class ControllerPorts : public ::testing::Test {
 protected:
  void SetUp() override {
    core_test::InitOnce();
    SelectMainMemoryMap(0);
    auto& b = ControllerPortBlock;
    for (ControllerPort* p : {&b.Port1, &b.Port2}) {
      Release(*p);
      // The latch starts with TH high (bit 6), so a first write of 0x40 is no edge and a first
      // write of 0x00 is a falling one.
      p->DataLatch = 0x40;
      p->Control = 0;
      p->Counter = 0;
      p->IdleLines = 0;
      p->PadType = 0;
    }
    for (auto& pad : b.Pads) {
      Release(pad);
      pad.PadType = 0;
    }
    // Forget data-nibble readers that earlier builds left behind, so that
    // every case starts from the start layout.
    for (int half = 0; half < 2; ++half)
      for (int count = 3; count < 16; ++count)
        for (int tr = 0; tr < 2; ++tr)
          if (count > 3 || tr == 0)
            b.MultitapReaderTable[half * 64 + count * 4 + tr] = {MultitapReadKind::NoData, 0};
    // The pad types decide which data nibbles the table holds, so it is rebuilt only after they
    // have been set to 0.
    BuildMultitapTable();
  }
  static uint32_t Read1() { return Main68kReadByte(0xA10003); }
  static uint32_t Read2() { return Main68kReadByte(0xA10005); }
  static void Write1(uint32_t v) { Main68kWriteByte(0xA10003, v); }
  static void Write2(uint32_t v) { Main68kWriteByte(0xA10005, v); }
};

struct Step {
  uint32_t write;  // the byte written to port 1's data register before the read
  uint32_t read;   // what port 1's data register then reads
};

// The port keeps its state from one step to the next, so the order of the steps is part of the
// test, and so is the latch level left by whatever ran before.
void RunSteps(const std::vector<Step>& steps, const char* what) {
  for (size_t i = 0; i < steps.size(); ++i) {
    Main68kWriteByte(0xA10003, steps[i].write);
    EXPECT_EQ(Main68kReadByte(0xA10003), steps[i].read) << what << ", step " << i;
  }
}

// With TH 1 a released pad reads 0x7F. With TH 0 it reads 0x33, because bits 3 and 2 are then 0
// whatever is pressed. Five full toggles go beyond the four states of a six-button pad, so a
// wrongly counting pad would show 0x30 or 0x3F.
TEST_F(ControllerPorts, ThreeButtonPadStaysInStateZeroHoweverThIsToggled) {
  RunSteps({{0x40, 0x7F},
            {0x00, 0x33},
            {0x40, 0x7F},
            {0x00, 0x33},
            {0x40, 0x7F},
            {0x00, 0x33},
            {0x40, 0x7F},
            {0x00, 0x33},
            {0x40, 0x7F},
            {0x00, 0x33}},
           "three-button, nothing pressed");
}

TEST_F(ControllerPorts, ButtonsAppearInTheirBitsForEachThLevel) {
  struct Case {
    const char* name;
    // A pointer to member lets the table name the button that the loop clears.
    uint32_t ControllerPort::*button;
    uint32_t th1, th0;  // reads with the button pressed
  };
  // Pressing a button clears its bit. Up is bit 0 at both levels: 0x7F becomes 0x7E and 0x33
  // becomes 0x32. A shows only with TH 0, in bit 4, so 0x33 becomes 0x23. Left and Right are
  // invisible with TH 0, and Mode and X do not show at all on this pad type.
  const Case cases[] = {
      {"Up", &ControllerPort::Up, 0x7E, 0x32},     {"Down", &ControllerPort::Down, 0x7D, 0x31},
      {"Left", &ControllerPort::Left, 0x7B, 0x33}, {"Right", &ControllerPort::Right, 0x77, 0x33},
      {"B", &ControllerPort::B, 0x6F, 0x33},       {"C", &ControllerPort::C, 0x5F, 0x33},
      {"A", &ControllerPort::A, 0x7F, 0x23},       {"Start", &ControllerPort::Start, 0x7F, 0x13},
      {"Mode", &ControllerPort::Mode, 0x7F, 0x33}, {"X", &ControllerPort::X, 0x7F, 0x33},
  };
  for (const Case& c : cases) {
    Release(ControllerPortBlock.Port1);
    ControllerPortBlock.Port1.*c.button = 0;
    Write1(0x40);
    EXPECT_EQ(Read1(), c.th1) << c.name << " pressed, TH 1";
    Write1(0x00);
    EXPECT_EQ(Read1(), c.th0) << c.name << " pressed, TH 0";
  }
}

// The state is the number of rises from 0x00 to 0x40. After two rises a read with TH 0 gives 0x30,
// after three 0x3F, and the fourth rise wraps to state 0, where 0x33 returns.
TEST_F(ControllerPorts, SixButtonPadCountsRisingThEdges) {
  ControllerPortBlock.Port1.PadType = 1;
  RunSteps({{0x00, 0x33},
            {0x40, 0x7F},
            {0x00, 0x33},
            {0x40, 0x7F},
            {0x00, 0x30},
            {0x40, 0x7F},
            {0x00, 0x3F},
            {0x40, 0x7F},
            {0x00, 0x33}},
           "six-button, nothing pressed");
}

// The third rise reads 0x73: bits 3 and 2 are 0 for Mode and X, while Y and Z are released. Up is
// held as well, but in state 3 the direction bits are replaced, so it shows neither there nor in
// the 0x3F that follows.
TEST_F(ControllerPorts, SixButtonStateThreeShowsModeXYZ) {
  auto& p = ControllerPortBlock.Port1;
  p.PadType = 1;
  p.X = 0;
  p.Mode = 0;
  p.Up = 0;
  // State 3 with TH 1 shows M X Y Z in bits 3-0: Mode and X pressed.
  RunSteps({{0x00, 0x32},
            {0x40, 0x7E},
            {0x00, 0x32},
            {0x40, 0x7E},
            {0x00, 0x30},
            {0x40, 0x73},
            {0x00, 0x3F}},
           "six-button with Up, Mode and X pressed");
}

TEST_F(ControllerPorts, WritingTheSameThRestartsTheIdleCountWithoutStepping) {
  auto& p = ControllerPortBlock.Port1;
  p.PadType = 1;
  Write1(0x40);
  EXPECT_EQ(p.Counter, 0u);
  for (int i = 0; i < 10; ++i) TickSixButtonCounters();
  // TH is already high, so there is no edge to count, yet the write still sets the ten idle lines
  // back to 0.
  Write1(0x40);
  EXPECT_EQ(p.Counter, 0u);
  EXPECT_EQ(p.IdleLines, 0u);
}

TEST_F(ControllerPorts, TheTwentySeventhIdleLineClearsTheCounter) {
  auto& p = ControllerPortBlock.Port1;
  p.PadType = 1;
  Write1(0x00);
  Write1(0x40);
  Write1(0x00);
  Write1(0x40);  // state 2
  // The limit is 26 idle lines. The mask picks the state in the low byte, since Counter also holds
  // a teamplayer count in its upper half.
  for (int i = 0; i < 26; ++i) TickSixButtonCounters();
  EXPECT_EQ(p.Counter & 0xFF, 2u) << "26 ticks keep the state";
  TickSixButtonCounters();
  EXPECT_EQ(p.Counter, 0u) << "the 27th tick clears it";
  // The tick that clears the counter does not raise IdleLines any further, so it remains at 26.
  EXPECT_EQ(p.IdleLines, 26u);
}

TEST_F(ControllerPorts, BusRequestWriteReturnsSixButtonPadToStateZero) {
  ControllerPortBlock.Port1.PadType = 1;
  for (uint32_t v : {0x00, 0x40, 0x00, 0x40, 0x00, 0x40}) Write1(v);  // state 3
  Write1(0x00);
  EXPECT_EQ(Read1(), 0x3Fu);
  // The write to the bus request register changes Counter but not the data latch. TH is still 0,
  // so the next read shows state 0 without a new write to the port.
  Main68kWriteByte(0xA11100, 0);
  EXPECT_EQ(ControllerPortBlock.Port1.Counter, 0u);
  EXPECT_EQ(Read1(), 0x33u) << "Down and Up show again";
}

// In the values written to port 2 the low nibble 0xC goes with the 4-way mode, and bits 6-4 choose
// the pad: 0 is port 1's own, 1 and 2 are Pads[0] and Pads[1], and 7 gives the fixed answer 0x70.
TEST_F(ControllerPorts, FourWaySelectReadsThePadChosenThroughPort2) {
  auto& b = ControllerPortBlock;
  b.Port1.PadType = 0x10;
  b.Pads[0].Up = 0;  // pad 1B
  b.Pads[1].A = 0;   // pad 1C
  Write2(0x7C);
  Write1(0x40);
  EXPECT_EQ(Read1(), 0x70u);
  Write1(0x00);
  EXPECT_EQ(Read1(), 0x70u) << "whatever port 1's TH";
  // Both halves of Counter are made non-zero so that the reset caused by the selection can be
  // seen.
  b.Port1.Counter = 0x00030002;
  Write2(0x1C);
  EXPECT_EQ(b.Port1.Counter, 0u) << "a pad selection restarts the pad";
  EXPECT_EQ(Read1(), 0x32u) << "pad 1B with TH 0: Up pressed";
  Write2(0x2C);
  EXPECT_EQ(Read1(), 0x23u) << "pad 1C with TH 0: A pressed";
  Write2(0x0C);
  Write1(0x40);
  EXPECT_EQ(Read1(), 0x7Fu) << "port 1's own pad";
}

TEST_F(ControllerPorts, TeamplayerNibbleSequenceOnPort1) {
  auto& b = ControllerPortBlock;
  b.Port1.PadType = 0x10;
  Write2(0x00);
  Write1(0x20);
  // The preceding writes may have moved the sequence on, so the count is set to 0 by hand to start
  // from the ID nibble.
  b.Port1.Counter = 0;
  EXPECT_EQ(Read1(), 0x3Fu) << "ID low";
  // Here TR (bit 5) is toggled while TH stays 0, and every toggle brings the next nibble. Bit 4
  // follows TR, so a nibble n reads as 0x30 + n with TR 1 and as n alone with TR 0. After two zero
  // nibbles come four pad types, all 0, and then pad A's directions and SACB.
  RunSteps({{0x00, 0x00},
            {0x20, 0x30},
            {0x00, 0x00},
            {0x20, 0x30},
            {0x00, 0x00},
            {0x20, 0x30},
            {0x00, 0x0F},
            {0x20, 0x3F}},
           "teamplayer, four three-button pads");
  Write1(0x60);
  b.Port1.Counter = 0;
  EXPECT_EQ(Read1(), 0x73u) << "ID high: TH 1, TR 1, count 0";
}

TEST_F(ControllerPorts, TeamplayerDataNibblesOfEveryPad) {
  auto& b = ControllerPortBlock;
  // Bit 4 of PadType marks the teamplayer and bit 0 a six-button pad, so 0x11 is both.
  b.Port1.PadType = 0x11;  // teamplayer, pad A six-button
  b.Pads[0].PadType = 1;   // pad B six-button
  // In a direction nibble Right is bit 3 and Up bit 0, so Right pressed gives 0111. This is the
  // seventh step below, read as 0x07 with TR 0.
  b.Port1.Right = 0;       // pad A direction 0111
  b.Port1.Z = 0;           // pad A MXYZ 1110
  b.Pads[0].Start = 0;     // pad B SACB 0111
  b.Pads[1].Up = 0;        // pad C direction 1110
  b.Pads[2].B = 0;         // pad D SACB 1110
  // Two six-button pads take three data nibbles and two three-button pads take two, ten in total.
  // They fill steps 7 to 16, and the steps after them read as 0xF.
  BuildMultitapTable();
  Write2(0x00);
  Write1(0x20);
  b.Port1.Counter = 0;
  // Counts 1-3 carry the pad types (A 1, B 1, C 0, D 0), then A: dir, SACB,
  // MXYZ; B: dir, SACB, MXYZ; C: dir, SACB; D: dir, SACB.
  RunSteps({{0x00, 0x00}, {0x20, 0x30}, {0x00, 0x01}, {0x20, 0x31}, {0x00, 0x00},
            {0x20, 0x30}, {0x00, 0x07}, {0x20, 0x3F}, {0x00, 0x0E}, {0x20, 0x3F},
            {0x00, 0x07}, {0x20, 0x3F}, {0x00, 0x0E}, {0x20, 0x3F}, {0x00, 0x0F},
            {0x20, 0x3E}, {0x00, 0x0F}, {0x20, 0x3F}, {0x00, 0x0F}, {0x20, 0x3F}},
           "teamplayer with two six-button pads");
}

TEST_F(ControllerPorts, TeamplayerOnPort2ReadsItsOwnPads) {
  auto& b = ControllerPortBlock;
  b.Port2.PadType = 0x10;
  b.Port2.Up = 0;      // pad 2A
  // Pads[0] to Pads[2] belong to port 1, so port 2's second pad is Pads[3]. Left is bit 2 of the
  // direction nibble, which gives 1011, the 0x0B in the ninth position.
  b.Pads[3].Left = 0;  // pad 2B
  BuildMultitapTable();
  Write2(0x20);
  b.Port2.Counter = 0;
  EXPECT_EQ(Read2(), 0x3Fu);
  const uint32_t expected[] = {0x00, 0x30, 0x00, 0x30, 0x00, 0x30, 0x0E, 0x3F, 0x0B, 0x3F};
  for (size_t i = 0; i < std::size(expected); ++i) {
    // Even steps set TR to 0 and odd ones to 1, so every write is a toggle and moves one nibble
    // further.
    Write2(i % 2 == 0 ? 0x00 : 0x20);
    EXPECT_EQ(Read2(), expected[i]) << "step " << i;
  }
}

TEST_F(ControllerPorts, ALaterBuildWithFewerSlotsLeavesTheOldReadersBehind) {
  auto& b = ControllerPortBlock;
  b.Port1.PadType = 0x11;
  // Four six-button pads need 4 x 3 = 12 slots, the three-button layout built afterwards only 4 x
  // 2 = 8, so slots 9 to 12 are not rewritten.
  for (int i = 0; i < 3; ++i) b.Pads[i].PadType = 1;
  b.Pads[2].X = 0;  // pad D's MXYZ nibble is 1011 (slot 12)
  BuildMultitapTable();
  b.Port1.PadType = 0x10;
  for (int i = 0; i < 3; ++i) b.Pads[i].PadType = 0;
  BuildMultitapTable();
  Write2(0x00);
  // Slot 12 is count 9 with TR 1, TH 0: still pad D's MXYZ from the first build.
  b.Port1.DataLatch = 0x20;
  // Counter is set directly, as a write through the port would step it. An even slot n is read at
  // count n / 2 + 3 with TR 1: slot 12 at 9 and slot 8 at 7.
  b.Port1.Counter = 9u << 16;
  EXPECT_EQ(Read1(), 0x30u + 0x0B);
  // Slot 8 (count 7, TR 1) now holds pad D's SACB (three-button layout).
  b.Port1.Counter = 7u << 16;
  EXPECT_EQ(Read1(), 0x3Fu);
}

TEST_F(ControllerPorts, OnlyDataReadsClearTheLagFlag) {
  struct Case {
    const char* name;
    // The lambdas capture nothing, so they convert to plain function pointers and fit into the
    // table.
    void (*access)();
    bool clears;
  };
  const Case cases[] = {
      {"port 1 data byte read", [] { Main68kReadByte(0xA10003); }, true},
      {"port 2 data byte read", [] { Main68kReadByte(0xA10004); }, true},
      {"port 1 data word read", [] { Main68kReadWord(0xA10002); }, true},
      {"port 1 control read", [] { Main68kReadByte(0xA10009); }, false},
      {"port 2 control word read", [] { Main68kReadWord(0xA1000A); }, false},
      {"version read", [] { Main68kReadByte(0xA10001); }, false},
      {"port 1 data write", [] { Main68kWriteByte(0xA10003, 0x40); }, false},
  };
  for (const Case& c : cases) {
    // The flag is set again before each access because a data read in an earlier case has cleared
    // it.
    ControllerPortBlock.LagFlag = 1;
    c.access();
    EXPECT_EQ(ControllerPortBlock.LagFlag, c.clears ? 0 : 1) << c.name;
  }
}

TEST_F(ControllerPorts, ControlRegistersAreStoredAndReadBack) {
  // The byte is written at the odd address and read back at the even one: both addresses of the
  // pair reach the same register.
  Main68kWriteByte(0xA10009, 0x40);
  EXPECT_EQ(ControllerPortBlock.Port1.Control, 0x40u);
  EXPECT_EQ(Main68kReadByte(0xA10008), 0x40u);
  // A word write stores all 16 bits, and a byte read from the odd address returns the low half,
  // 0x34.
  Main68kWriteWord(0xA1000A, 0x1234);
  EXPECT_EQ(Main68kReadWord(0xA1000A), 0x1234u);
  EXPECT_EQ(Main68kReadByte(0xA1000B), 0x34u);
  // The control register does not change what the data register reads.
  Write1(0x40);
  EXPECT_EQ(Read1(), 0x7Fu);
  EXPECT_EQ(Main68kReadWord(0xA10002), 0x007Fu) << "a word read has the byte low, 0 high";
}

}  // namespace
