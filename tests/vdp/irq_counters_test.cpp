// Interrupt lines as the 68000 sees them, and the H and V counters.
#include <vector>

#include "vdp_fixture.h"

namespace vdp_test {
namespace {

using VdpIrq = VdpTest;
using VdpCounters = VdpTest;

TEST_F(VdpIrq, UpdateRaisesTheWinningLevel) {
  struct {
    uint32_t set1, set2, pending;
    uint8_t before, after;
  } cases[] = {
      {0x10, 0x20, 0x0C, 0x00, 6},     // V beats H
      {0x10, 0x00, 0x0C, 0x00, 4},     // V disabled: H
      {0x00, 0x20, 0x04, 0x00, 0},     // H pending but disabled
      {0x00, 0x00, 0x08, 0x06, 0},     // V pending but disabled: the level goes
      {0x00, 0x00, 0x00, 0x14, 0x10},  // nothing: the STOP state stays
      {0x10, 0x20, 0x00, 0x04, 0x00},
  };
  for (auto& c : cases) {
    Vdp.Set1 = c.set1;
    Vdp.Set2 = c.set2;
    Vdp.Int_Pending = c.pending;
    IrqByte() = c.before;
    VdpUpdateIrq();
    EXPECT_EQ(IrqByte() & 0x17, c.after) << c.set1 << " " << c.set2 << " " << c.pending;
  }
}

TEST_F(VdpIrq, EnableWritesRaiseAndWithdrawAtOnce) {
  Vdp.Int_Pending = 0x08;
  VdpUpdateIrq();
  EXPECT_EQ(IrqByte() & 7, 0);
  WriteReg(1, 0x20);
  EXPECT_EQ(IrqByte() & 7, 6);
  Vdp.Int_Pending = 0x0C;
  WriteReg(0, 0x10);
  EXPECT_EQ(IrqByte() & 7, 6);  // V still wins
  WriteReg(1, 0x00);
  EXPECT_EQ(IrqByte() & 7, 4);  // disabling V hands over the H interrupt
  WriteReg(0, 0x00);
  EXPECT_EQ(IrqByte() & 7, 0);
  EXPECT_EQ(Vdp.Int_Pending, 0x0Cu);  // pending bits wait for their enables
}

// The 68000 takes a level, calls the acknowledge and keeps its result as its
// new pending level.
uint8_t Take() {
  const uint32_t next = VdpAckInterrupt();
  IrqByte() = static_cast<uint8_t>(next);
  return static_cast<uint8_t>(next);
}

TEST_F(VdpIrq, AcknowledgeHandsTheHInterruptOverAfterV) {
  WriteReg(0, 0x10);
  WriteReg(1, 0x20);
  Vdp.Int_Pending = 0x0C;
  VdpUpdateIrq();
  EXPECT_EQ(IrqByte() & 7, 6);
  EXPECT_EQ(Take(), 4);
  EXPECT_EQ(Vdp.Int_Pending, 0x04u);
  EXPECT_EQ(Take(), 0);
  EXPECT_EQ(Vdp.Int_Pending, 0u);
}

TEST_F(VdpIrq, AcknowledgeOfHDropsADisabledV) {
  WriteReg(0, 0x10);
  Vdp.Int_Pending = 0x0C;
  VdpUpdateIrq();
  EXPECT_EQ(IrqByte() & 7, 4);
  EXPECT_EQ(Take(), 0);
  EXPECT_EQ(Vdp.Int_Pending, 0u);
  WriteReg(1, 0x20);
  EXPECT_EQ(IrqByte() & 7, 0);  // the V interrupt is gone
}

TEST_F(VdpIrq, VAcknowledgeWithoutAnEnabledHReturnsZero) {
  WriteReg(1, 0x20);
  Vdp.Int_Pending = 0x0C;  // H pending but not enabled
  EXPECT_EQ(Take(), 0);
  EXPECT_EQ(Vdp.Int_Pending, 0x04u);
}

// Positions the 68000 at cycle `c` of line `line`.
void At(uint32_t line, uint32_t c) {
  Vdp.Line_Num = line;
  LineTiming.Target68k = static_cast<int32_t>((line + 1) * static_cast<uint32_t>(LineTiming.CyclesPerLine68k));
  M68kTakeOdometer();
  M68kAddCycles(static_cast<int32_t>(line * static_cast<uint32_t>(LineTiming.CyclesPerLine68k) + c));
}

// The V counter read at every cycle of a whole frame, with repeats collapsed.
std::vector<uint32_t> FrameSequence() {
  std::vector<uint32_t> seq;
  M68kTakeOdometer();
  LineTiming.Target68k = 0;
  for (uint32_t line = 0; line < Vdp.Lines_Total; ++line) {
    Vdp.Line_Num = line;
    LineTiming.Target68k += LineTiming.CyclesPerLine68k;
    for (int32_t c = 0; c < LineTiming.CyclesPerLine68k; ++c) {
      const uint32_t v = VdpReadHVCounter();
      if (seq.empty() || seq.back() != v) seq.push_back(v);
      M68kAddCycles(1);
    }
  }
  return seq;
}
std::vector<uint32_t> Range(uint32_t first, uint32_t last) {
  std::vector<uint32_t> r;
  for (uint32_t v = first; v <= last; ++v) r.push_back(v);
  return r;
}
std::vector<uint32_t> Join(std::initializer_list<std::vector<uint32_t>> parts) {
  std::vector<uint32_t> r;
  for (auto& p : parts) r.insert(r.end(), p.begin(), p.end());
  return r;
}

TEST_F(VdpCounters, VCounterOverAWholeFrame) {
  struct {
    bool pal;
    uint32_t set4;
    std::vector<uint32_t> expected;
  } cases[] = {
      {false, 0x00, Join({Range(0x00, 0xEA), Range(0xE5, 0xFF), {0x00}})},
      {false, 0x81, Join({Range(0x00, 0xEA), Range(0xE5, 0xFF), {0x00}})},
      {true, 0x00, Join({Range(0x00, 0xFF), Range(0x00, 0x02), Range(0xCB, 0xFF), {0x00}})},
      {true, 0x81, Join({Range(0x00, 0xFF), Range(0x00, 0x02), Range(0xCB, 0xFF), {0x00}})},
  };
  for (auto& c : cases) {
    Vdp.Status = c.pal ? 0x0201 : 0x0200;
    Vdp.Lines_Total = c.pal ? 312 : 262;
    LineTiming.CyclesPerLine68k = c.pal ? 487 : 488;
    Vdp.Set4 = c.set4;
    EXPECT_EQ(FrameSequence(), c.expected) << (c.pal ? "PAL" : "NTSC") << " set4 " << c.set4;
  }
}

TEST_F(VdpCounters, LateInTheLineCountsAsTheNextLine) {
  struct {
    uint32_t set4, line, cycle, v, h;
  } cases[] = {
      {0x00, 10, 0, 10, 0xE8},       {0x81, 10, 0, 10, 0xE4},   {0x00, 10, 447, 10, 0x83},
      {0x00, 10, 448, 11, 0x84},     {0x81, 10, 457, 10, 0xA3}, {0x81, 10, 458, 11, 0xA4},
      {0x01, 10, 458, 11, 0xA4},     {0x80, 10, 458, 11, 0xA4}, {0x00, 0xEA, 487, 0xE5, 0x91},
      {0x81, 0xEA, 487, 0xE5, 0xB0},
  };
  for (auto& c : cases) {
    Vdp.Set4 = c.set4;
    At(c.line, c.cycle);
    EXPECT_EQ(VdpReadHVCounter(), c.v) << c.line << "/" << c.cycle;
    EXPECT_EQ(VdpReadHCounter(), c.h) << c.line << "/" << c.cycle;
    EXPECT_EQ(VdpPeekHVCounterWord(), (c.v << 8) | c.h);
  }
}

TEST_F(VdpCounters, PalJumpAndInterlaceForm) {
  Vdp.Status |= kVdpStatusPal;
  LineTiming.CyclesPerLine68k = 487;
  At(0x102, 480);
  EXPECT_EQ(VdpReadHVCounter(), 0xCBu);
  At(0x102, 10);
  EXPECT_EQ(VdpReadHVCounter(), 0x02u);
  Vdp.Status &= ~kVdpStatusPal;
  LineTiming.CyclesPerLine68k = 488;
  Vdp.Set4 = 0x02;
  At(0x81, 0);
  EXPECT_EQ(VdpReadHVCounter(), 0x03u);
  Vdp.Set4 = 0x06;
  At(0x80, 0);
  EXPECT_EQ(VdpReadHVCounter(), 0x01u);
}

TEST_F(VdpCounters, OdometerOutsideTheLineWraps) {
  // A 68000 that overshot into the next line, or lags behind the line start.
  At(5, 0);
  M68kAddCycles(488 + 10);
  EXPECT_EQ(VdpReadHCounter(), HCounterTable[498][0]);
  At(5, 0);
  LineTiming.Target68k += 20;  // 20 cycles behind
  EXPECT_EQ(VdpReadHCounter(), HCounterTable[512 - 20][0]);
}

TEST_F(VdpCounters, CountersAndPeeksChangeNoState) {
  At(100, 300);
  const VdpState before = Vdp;
  const uint32_t odometer = M68kReadOdometer();
  VdpReadHCounter();
  VdpReadHVCounter();
  VdpPeekHVCounterWord();
  VdpPeekStatus();
  EXPECT_EQ(std::memcmp(&before, &Vdp, sizeof Vdp), 0);
  EXPECT_EQ(M68kReadOdometer(), odometer);
}

}  // namespace
}  // namespace vdp_test
