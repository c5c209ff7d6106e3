// SH2 on-chip modules: the register block, the free-running timer, the
// watchdog, the divider and the DMA controller.
#include <gtest/gtest.h>

#include "sh2_fixture.h"

using namespace sh2_test;

namespace {

// These helpers go through the emulator's own access functions, so a register write has its side
// effects: flags clear, timers are configured, a division or a DMA transfer starts. Assigning a
// field of `m.c` has none of these, and the tests do that to set up states that a register write
// can't produce.
uint32_t RB(Machine& m, uint32_t a) { return Sh2ReadByte(&m.c, a); }
uint32_t RW(Machine& m, uint32_t a) { return Sh2ReadWord(&m.c, a); }
uint32_t RL(Machine& m, uint32_t a) { return Sh2ReadLong(&m.c, a); }
void WB(Machine& m, uint32_t a, uint32_t d) { Sh2WriteByte(&m.c, a, d); }
void WW(Machine& m, uint32_t a, uint32_t d) { Sh2WriteWord(&m.c, a, d); }
void WL(Machine& m, uint32_t a, uint32_t d) { Sh2WriteLong(&m.c, a, d); }

// ---- Register block ----

TEST(Sh2OnChip, BlockDecodingAndImage) {
  auto m = MakeMachine();
  // Offsets in the register block are the low nine bits of the address: 0x8446 and 0xFE46 both
  // reduce to 0x46, which is also the index into `IoRegisters`.
  WB(*m, 0xFFFF8446, 0x5A);  // mirror of 0xFFFFFE46, a stored-only address
  EXPECT_EQ(RB(*m, 0xFFFFFE46), 0x5Au);
  EXPECT_EQ(m->c.IoRegisters[0x46], 0x5A);
  WL(*m, 0xFF000010, 0x12345678);  // the first 512 bytes of the region reach nothing
  EXPECT_EQ(RL(*m, 0xFF000010), 0u);
  // 0xFF000010 has the same low nine bits as TIER (0x010), so decoding by those bits alone would
  // have changed it.
  EXPECT_EQ(m->c.Tier, 0);
  // Words and longs are big-endian in the image and aligned down.
  WL(*m, 0xFFFFFE23, 0xA1B2C3D4);
  EXPECT_EQ(RW(*m, 0xFFFFFE22), 0xC3D4u);
  EXPECT_EQ(RB(*m, 0xFFFFFE20), 0xA1u);
}

// One write followed by one read, each with its own width in bytes (1, 2 or 4). The widths are
// separate because a register and its byte image can differ: after the same long write, TCR0 reads
// 0x123456 as a long but 0xFF12 as a word.
struct RegCase {
  const char* name;
  int writeSize;
  uint32_t address;
  uint32_t data;
  int readSize;
  uint32_t readAddress;
  uint32_t expected;
};

TEST(Sh2OnChip, RegisterMapPerWidth) {
  // Several expected values come from masking. TIER takes 0xFF as 0x8E and adds the fixed bit 0,
  // giving 0x8F. BCR1 takes only the low half of 0xA55A9FFF, and bit 15 and bit 3 of it don't
  // stick, giving 0x1FF7.
  const RegCase cases[] = {
      {"TIER keeps its writable bits, bit 0 reads 1", 1, 0xFFFFFE10, 0xFF, 1, 0xFFFFFE10, 0x8F},
      {"TCR selects a clock and reads back", 1, 0xFFFFFE16, 0x12, 1, 0xFFFFFE16, 0x12},
      {"TOCR reads with bits 7-5 set", 1, 0xFFFFFE17, 0x10, 1, 0xFFFFFE17, 0xF0},
      {"FRC high byte", 1, 0xFFFFFE12, 0xAB, 1, 0xFFFFFE12, 0xAB},
      {"FRC word read gives the image", 1, 0xFFFFFE12, 0xAB, 2, 0xFFFFFE12, 0xAB00},
      {"WTCSR is written by a word with A5", 2, 0xFFFFFE80, 0xA523, 1, 0xFFFFFE80, 0x23},
      {"WTCNT is written by a word with another key", 2, 0xFFFFFE80, 0x5A80, 1, 0xFFFFFE81, 0x80},
      {"WTCSR byte write reaches only the image", 1, 0xFFFFFE80, 0x23, 1, 0xFFFFFE80, 0x00},
      {"BARA long", 4, 0xFFFFFF40, 0x12345678, 4, 0xFFFFFF40, 0x12345678},
      {"BARA low half", 2, 0xFFFFFF42, 0xBEEF, 4, 0xFFFFFF40, 0x0000BEEF},
      {"BAMRA high half", 2, 0xFFFFFF44, 0xBEEF, 2, 0xFFFFFF44, 0xBEEF},
      {"BCR1 keeps MASTER on the master", 4, 0xFFFFFFE0, 0xA55A9FFF, 4, 0xFFFFFFE0, 0x1FF7},
      {"DVCR word halves", 2, 0xFFFFFF0A, 0x0003, 4, 0xFFFFFF08, 3},
      {"VCRDMA1 at A4", 4, 0xFFFFFFA4, 0x71, 4, 0xFFFFFFA4, 0x71},
      {"A8 is image only", 4, 0xFFFFFFA8, 0x71, 4, 0xFFFFFFA8, 0x71},
      {"TCR0 keeps 24 bits", 4, 0xFFFFFF88, 0xFF123456, 4, 0xFFFFFF88, 0x123456},
      {"TCR0 word read is the image", 4, 0xFFFFFF88, 0xFF123456, 2, 0xFFFFFF88, 0xFF12},
  };
  for (const RegCase& k : cases) {
    // A new machine per row keeps one row's write out of the next row's image.
    auto m = MakeMachine();
    if (k.writeSize == 1) WB(*m, k.address, k.data);
    if (k.writeSize == 2) WW(*m, k.address, k.data);
    if (k.writeSize == 4) WL(*m, k.address, k.data);
    uint32_t got = k.readSize == 1 ? RB(*m, k.readAddress) : k.readSize == 2 ? RW(*m, k.readAddress) : RL(*m, k.readAddress);
    EXPECT_EQ(got, k.expected) << k.name;
  }
}

// Bit 15 marks the slave and can't be written: storing 0 in the low half clears the other bits of
// 0x83F0 and leaves 0x8000.
TEST(Sh2OnChip, Bcr1OnTheSlave) {
  auto m = MakeMachine(true);
  EXPECT_EQ(RW(*m, 0xFFFFFFE0), 0x83F0u);
  WL(*m, 0xFFFFFFE0, 0xA55A0000);
  EXPECT_EQ(RL(*m, 0xFFFFFFE0), 0x8000u);
}

TEST(Sh2OnChip, FtcsrFlagsClearOnlyByWritingZero) {
  auto m = MakeMachine();
  // The flags are set through the field because a register write can only clear them. Writing 0xF7
  // then gives 0x8E & 0xF7 = 0x86 for the flags, plus the freely writable bit 0, so 0x87.
  m->c.Ftcsr = 0x8E;
  WB(*m, 0xFFFFFE11, 0xF7);  // clear OCFA, keep the rest, set CCLRA
  EXPECT_EQ(RB(*m, 0xFFFFFE11), 0x87u);
  WB(*m, 0xFFFFFE11, 0x00);
  EXPECT_EQ(RB(*m, 0xFFFFFE11), 0x00u);
}

TEST(Sh2OnChip, OcrsSelectsTheCompareRegister) {
  auto m = MakeMachine();
  // OCRA and OCRB share the addresses 0xFE14 and 0xFE15; bit 4 of TOCR picks the one that is
  // reached, for reads as well as writes. The fields hold the 16-bit value shifted left by 8, so
  // 0x1234 is stored as 0x123400.
  WB(*m, 0xFFFFFE14, 0x12);
  WB(*m, 0xFFFFFE15, 0x34);
  WB(*m, 0xFFFFFE17, 0x10);  // OCRB
  WB(*m, 0xFFFFFE14, 0x56);
  WB(*m, 0xFFFFFE15, 0x78);
  EXPECT_EQ(m->c.Ocra, 0x123400u);
  EXPECT_EQ(m->c.Ocrb, 0x567800u);
  EXPECT_EQ(RB(*m, 0xFFFFFE14), 0x56u);
  WB(*m, 0xFFFFFE17, 0x00);
  EXPECT_EQ(RB(*m, 0xFFFFFE15), 0x34u);
}

TEST(Sh2OnChip, PriorityAndVectorRegisters) {
  auto m = MakeMachine();
  // The word holds one level per nibble from the top: 9 for the divider, 0xA for DMA, 5 for the
  // watchdog. The byte writes below must update only the levels in their own half.
  WW(*m, 0xFFFFFEE2, 0x9A50);
  EXPECT_EQ(m->c.DivuLevel, 9u);
  EXPECT_EQ(m->c.DmacLevel, 0xAu);
  EXPECT_EQ(m->c.WdtLevel, 5u);
  WB(*m, 0xFFFFFEE3, 0x70);
  EXPECT_EQ(m->c.WdtLevel, 7u);
  WB(*m, 0xFFFFFEE2, 0x21);
  EXPECT_EQ(m->c.DivuLevel, 2u);
  EXPECT_EQ(m->c.DmacLevel, 1u);
  // Only the high byte carries the vector, and its bit 7 is dropped: 0xC3 becomes 0x43, and 0x85
  // becomes 0x05.
  WW(*m, 0xFFFFFEE4, 0xC3FF);
  EXPECT_EQ(m->c.WdtVector, 0x43u);
  WB(*m, 0xFFFFFEE4, 0x85);
  EXPECT_EQ(m->c.WdtVector, 0x05u);
}

// ---- Free-running timer ----

struct FrtCase {
  const char* name;
  // Plain 16-bit counts; the test shifts them left by 8 to match the fields, whose low 8 bits hold
  // the fraction of a count.
  uint32_t frc, ocra;
  uint8_t ftcsr, tier;
  uint32_t cycles;
  uint32_t wantFrc;
  uint8_t wantFlags;    // FTCSR afterwards
  bool interrupt;
};

TEST(Sh2OnChip, FreeRunningTimerStep) {
  // At /8, 256 cycles are 32 counts (0x20). From 0x0FF0 the counter reaches 0x1010 and passes
  // 0x1000, which sets flag 0x08; with bit 0 of FTCSR set it ends at 0 instead. From 0xFFF0 it
  // wraps to 0x0010. Starting exactly on the compare value counts as already passed.
  const FrtCase cases[] = {
      {"compare match A", 0x0FF0, 0x1000, 0, 0x08, 256, 0x1010, 0x08, true},
      {"compare match A clears FRC", 0x0FF0, 0x1000, 0x01, 0x08, 256, 0x0000, 0x09, true},
      {"match without its enable sets only the flag", 0x0FF0, 0x1000, 0, 0x00, 256, 0x1010, 0x08, false},
      {"OCRA equal to the counter does not match", 0x1000, 0x1000, 0, 0x08, 256, 0x1020, 0x00, false},
      {"overflow passes both compare registers too", 0xFFF0, 0xFFFF, 0, 0x02, 256, 0x0010, 0x02 | 0x04 | 0x08, true},
      {"no event", 0x0100, 0x1000, 0, 0x0A, 256, 0x0120, 0x00, false},
  };
  for (const FrtCase& k : cases) {
    auto m = MakeMachine();
    WB(*m, 0xFFFFFE60, 0x0A);  // FRT level 10
    WB(*m, 0xFFFFFE67, 0x5C);  // compare vector
    WB(*m, 0xFFFFFE68, 0x5D);  // overflow vector
    m->c.Frc = k.frc << 8;
    m->c.Ocra = k.ocra << 8;
    m->c.Ftcsr = k.ftcsr;
    m->c.Tier = k.tier;
    Sh2FrtStep(&m->c, k.cycles);  // /8 after reset
    EXPECT_EQ(m->c.Frc >> 8, k.wantFrc) << k.name;
    EXPECT_EQ(m->c.Ftcsr, k.wantFlags | (k.ftcsr & 1)) << k.name;
    EXPECT_EQ(m->c.PendingLevel, k.interrupt ? 10 : 0) << k.name;
    if (k.interrupt) {
      // This choice works because a row that expects an interrupt enables just one source in TIER,
      // either compare A (0x08) or overflow (0x02).
      EXPECT_EQ(m->c.PendingVector, (k.tier & 0x08) ? 0x5C : 0x5D) << k.name;
    }
  }
}

TEST(Sh2OnChip, FreeRunningTimerRunsWithTheSlices) {
  auto m = MakeMachine();
  WB(*m, 0xFFFFFE16, 0x01);  // /32
  // The sleeping CPU executes nothing more, yet its slices still advance the timer.
  m->Code({0x001B});         // SLEEP
  m->Start();
  m->Step(64);
  // 64 cycles at /32 are 2 counts, stored as 2 << 8 = 512, which equals 64 << 3. The shift is 8
  // fraction bits less 5 for the divider.
  EXPECT_EQ(m->c.Frc, 64u << 3);
  // The next compare does not fire again while nothing passes OCRA.
  m->c.Ocra = 0x100000;
  m->c.Tier = 0x08;
  m->Step(64);
  EXPECT_EQ(m->c.PendingLevel, 0);
}

TEST(Sh2OnChip, InputCapture) {
  auto m = MakeMachine();
  WB(*m, 0xFFFFFE60, 0x03);
  WB(*m, 0xFFFFFE66, 0x61);
  // The capture copies the whole field, fraction included. The byte registers show only the count,
  // so 0x56 never appears in them.
  m->c.Frc = 0x123456;
  m->c.Tier = 0x80;
  Sh2FrtInputCapture(&m->c);
  EXPECT_EQ(m->c.Icr, 0x123456u);
  EXPECT_EQ(RB(*m, 0xFFFFFE18), 0x12u);
  EXPECT_EQ(RB(*m, 0xFFFFFE19), 0x34u);
  EXPECT_TRUE(m->c.Ftcsr & 0x80);
  EXPECT_EQ(m->c.PendingLevel, 3);
  EXPECT_EQ(m->c.PendingVector, 0x61);
}

// ---- Watchdog ----

TEST(Sh2OnChip, WatchdogIntervalOverflow) {
  // The key in the high byte selects the target at 0xFE80: 0x5A loads the counter, 0xA5 the
  // control register. One count takes 2 cycles at /2, so Step(2) moves the counter from 0xFF to 0,
  // sets the overflow flag (0x80) and requests the interrupt.
  auto m = MakeMachine();
  WW(*m, 0xFFFFFEE2, 0x0060);  // WDT level 6
  WW(*m, 0xFFFFFEE4, 0x4700);  // vector 0x47
  WW(*m, 0xFFFFFE80, 0x5AFF);  // WTCNT 0xFF
  WW(*m, 0xFFFFFE80, 0xA520);  // interval mode, enabled, /2
  m->Code({0x001B});
  m->Start();
  m->Step(2);
  EXPECT_EQ(RB(*m, 0xFFFFFE81), 0u);
  EXPECT_TRUE(RB(*m, 0xFFFFFE80) & 0x80);
  EXPECT_EQ(m->c.PendingLevel, 6);
  EXPECT_EQ(m->c.PendingVector, 0x47);
}

TEST(Sh2OnChip, WatchdogIntervalAtLevelZeroIsNeverTaken) {
  auto m = MakeMachine();
  WW(*m, 0xFFFFFE80, 0x5AFF);
  WW(*m, 0xFFFFFE80, 0xA520);
  // The overflow does occur here, but with the level still 0 it must leave no request behind.
  Sh2WdtStep(&m->c, 2);
  EXPECT_EQ(m->c.PendingLevel, 0);
  EXPECT_EQ(m->c.LevelVectors[0], 0);  // vector 0 means nothing waits
}

TEST(Sh2OnChip, WatchdogStopsWhenDisabled) {
  auto m = MakeMachine();
  // The counter accepts a value while the watchdog is off. No control write follows, so 1000
  // cycles leave it at 0x10.
  WW(*m, 0xFFFFFE80, 0x5A10);
  m->Code({0x001B});
  m->Start();
  m->Step(1000);
  EXPECT_EQ(RB(*m, 0xFFFFFE81), 0x10u);
}

TEST(Sh2OnChip, WatchdogResetsTheCpu) {
  auto m = MakeMachine();
  WW(*m, 0xFFFFFE82, 0x5A60);  // RSTE, RSTS: manual reset
  WW(*m, 0xFFFFFE80, 0x5AFF);
  WW(*m, 0xFFFFFE80, 0xA560);  // watchdog mode, enabled, /2
  // MOV #7,R1, then a branch to itself with a NOP in its delay slot. The loop keeps the CPU busy
  // until the overflow, and the 7 in R1 makes the reset visible, since R1 must read 0 afterwards.
  m->Code({0xE107, 0xAFFE, 0x0009});
  m->Start();
  m->Step(10);
  EXPECT_EQ(m->Pc(), kCode + 0x80);  // manual reset vector
  EXPECT_EQ(m->c.R[15], kStack - 0x100);
  EXPECT_EQ(m->c.R[1], 0u);
  // WOVF survives the reset it caused, while the two reset-control bits written as 0x60 are gone.
  EXPECT_EQ(RB(*m, 0xFFFFFE83), 0x80u);
  EXPECT_EQ(m->c.Wtcsr, 0);  // stopped
}

// With RSTE clear, an overflow in watchdog mode is recorded in RSTCSR alone: the interval flag in
// WTCSR stays clear, no interrupt is requested and the CPU isn't reset.
TEST(Sh2OnChip, WatchdogModeWithoutResetOnlySetsWovf) {
  auto m = MakeMachine();
  WW(*m, 0xFFFFFE80, 0x5AFF);
  WW(*m, 0xFFFFFE80, 0xA560);
  Sh2WdtStep(&m->c, 2);
  EXPECT_EQ(m->c.Rstcsr, 0x80);
  EXPECT_FALSE(m->c.Wtcsr & 0x80);
  EXPECT_EQ(m->c.PendingLevel, 0);
}

// The keys act differently here than at 0xFE80. 0x5A writes the control bits and leaves WOVF
// alone; 0xA5 clears WOVF when the data is 0 and leaves the control bits alone.
TEST(Sh2OnChip, RstcsrKeys) {
  auto m = MakeMachine();
  m->c.Rstcsr = 0x80;
  WW(*m, 0xFFFFFE82, 0x5A40);
  EXPECT_EQ(RB(*m, 0xFFFFFE83), 0xC0u);  // RSTE set, WOVF kept
  WW(*m, 0xFFFFFE82, 0xA500);
  EXPECT_EQ(RB(*m, 0xFFFFFE83), 0x40u);  // WOVF cleared
  WW(*m, 0xFFFFFE82, 0xA580);
  EXPECT_EQ(RB(*m, 0xFFFFFE83), 0x40u);  // nothing
}

TEST(Sh2OnChip, ResetKeepsPartOfTheOnChipState) {
  auto m = MakeMachine();
  WB(*m, 0xFFFFFE16, 0x03);
  WW(*m, 0xFFFFFE80, 0xA527);
  WL(*m, 0xFFFFFF88, 0x10);
  WL(*m, 0xFFFFFF00, 7);
  m->c.Frc = 0x4200;
  Sh2Reset(&m->c, 0);
  // The shift is 8 fraction bits less 3 for /8. It goes back to its reset value although `Tcr`
  // still holds the old clock selection.
  EXPECT_EQ(m->c.FrtShift, 5);  // /8 again
  EXPECT_EQ(m->c.WdtShift, 15);
  EXPECT_EQ(m->c.Wtcsr, 0);
  EXPECT_EQ(m->c.Tcr0, 0u);
  EXPECT_EQ(m->c.Ocra, 0xFFFF00u);
  EXPECT_EQ(m->c.Tcr, 3);        // kept
  EXPECT_EQ(m->c.Frc, 0x4200u);  // kept
  EXPECT_EQ(m->c.Dvsr, 7u);      // kept
}

// ---- Divider ----

struct Div32Case {
  uint32_t divisor, dividend;
  uint32_t quotient, remainder;
  bool overflow;
};

TEST(Sh2OnChip, Divide32By32) {
  // Quotients truncate toward zero and the remainder takes the sign of the dividend: -100 / 7
  // gives -14 and -2. With a divisor of 0, the dividend stays as the quotient and its sign
  // extension as the remainder. 0x80000000 / -1 would be 2^31, so it saturates to 0x7FFFFFFF.
  const Div32Case cases[] = {
      {7, 100, 14, 2, false},
      {7, static_cast<uint32_t>(-100), static_cast<uint32_t>(-14), static_cast<uint32_t>(-2), false},
      {0xFFFFFFF9, 100, static_cast<uint32_t>(-14), 2, false},
      {0, static_cast<uint32_t>(-5), static_cast<uint32_t>(-5), 0xFFFFFFFF, true},
      {0, 5, 5, 0, true},
      {0xFFFFFFFF, 0x80000000, 0x7FFFFFFF, 0, true},
  };
  for (const Div32Case& k : cases) {
    auto m = MakeMachine();
    // The divisor must come first, because the dividend write starts the division.
    WL(*m, 0xFFFFFF00, k.divisor);
    WL(*m, 0xFFFFFF04, k.dividend);
    EXPECT_EQ(RL(*m, 0xFFFFFF04), k.quotient) << k.dividend << "/" << k.divisor;
    EXPECT_EQ(RL(*m, 0xFFFFFF14), k.quotient);
    EXPECT_EQ(RL(*m, 0xFFFFFF10), k.remainder) << k.dividend << "/" << k.divisor;
    EXPECT_EQ(RL(*m, 0xFFFFFF08) & 1, k.overflow ? 1u : 0u);
  }
}

struct Div64Case {
  uint32_t high, low, divisor;
  uint32_t quotient, remainder;
  bool overflow;
};

TEST(Sh2OnChip, Divide64By32) {
  // An overflow saturates by the sign of the true quotient, to 0x7FFFFFFF or 0x80000000. In the
  // early-test row the dividend is -0x80000002, and half of that, -0x40000001, would fit. In the
  // last row the quotient is 2^63, which a signed 64-bit division on the host can't represent
  // either.
  const Div64Case cases[] = {
      {0, 100, 7, 14, 2, false},
      {0xFFFFFFFF, static_cast<uint32_t>(-100), 7, static_cast<uint32_t>(-14), static_cast<uint32_t>(-2), false},
      {1, 0, 4, 0x40000000, 0, false},
      {1, 0, 2, 0x7FFFFFFF, 0, true},                       // 0x80000000 does not fit
      {0xFFFFFFFF, 0x80000000, 0xFFFFFFFF, 0x7FFFFFFF, 0, true},
      {0xFFFFFFFF, 0x7FFFFFFE, 2, 0x80000000, 0, true},     // fits, but the early test flags it
      {0xFFFFFFFF, 0xFFFFFFFF, 2, 0, 0xFFFFFFFF, false},    // -1 / 2: e = -1 never overflows
      {0x80000000, 0, 0xFFFFFFFF, 0x7FFFFFFF, 0, true},     // most negative dividend by -1
  };
  for (const Div64Case& k : cases) {
    auto m = MakeMachine();
    WL(*m, 0xFFFFFF00, k.divisor);
    WL(*m, 0xFFFFFF10, k.high);
    // Writing the low half starts the division, so the divisor and the high half must already be
    // in place.
    WL(*m, 0xFFFFFF14, k.low);
    EXPECT_EQ(RL(*m, 0xFFFFFF14), k.quotient) << std::hex << k.high << ":" << k.low << "/" << k.divisor;
    EXPECT_EQ(RL(*m, 0xFFFFFF10), k.remainder) << std::hex << k.high << ":" << k.low;
    EXPECT_EQ(RL(*m, 0xFFFFFF08) & 1, k.overflow ? 1u : 0u) << std::hex << k.high << ":" << k.low;
    EXPECT_EQ(RW(*m, 0xFFFFFF14), k.low >> 16);  // word reads give the image
  }
  auto m = MakeMachine();
  WL(*m, 0xFFFFFF10, 9);
  // 0xFF18 and 0xFF1C mirror 0xFF10 and 0xFF14, so this write starts a division too. The high half
  // must come through it unchanged.
  WL(*m, 0xFFFFFF1C, 9);  // divisor 0: only OVF
  EXPECT_EQ(RL(*m, 0xFFFFFF18), 9u);
  EXPECT_EQ(RL(*m, 0xFFFFFF08), 1u);
}

TEST(Sh2OnChip, DividerResultsAreSeenByLongReadsOnly) {
  auto m = MakeMachine();
  WL(*m, 0xFFFFFF00, 7);
  WL(*m, 0xFFFFFF10, 0);
  WL(*m, 0xFFFFFF14, 100);
  EXPECT_EQ(RL(*m, 0xFFFFFF10), 2u);
  EXPECT_EQ(RB(*m, 0xFFFFFF13), 0u);  // the image: what was written there
  // The low half of the dividend as written, 100, and not the quotient 14 that a long read
  // returns.
  EXPECT_EQ(RW(*m, 0xFFFFFF16), 100u);
  EXPECT_EQ(RL(*m, 0xFFFFFF1C), 14u);
}

// ---- DMA controller ----

constexpr uint32_t kSrc = 0x06000000 + 0x4000;
constexpr uint32_t kDst = 0x06000000 + 0x5000;

// Fills the 32 bytes on each side of `kSrc` with 1 to 64, so that a decrementing transfer also
// reads known, nonzero data. These stores don't enter the access log, which later tests expect to
// be empty after this call.
void FillSource(Machine& m) {
  for (uint32_t i = 0; i < 64; ++i) m.PutByte(kSrc - 32 + i, i + 1);
}

struct DmaCase {
  const char* name;
  // From the top, two bits each for destination mode, source mode (0 fixed, 1 increment, 2
  // decrement) and unit size (byte, word, long, 16 bytes). Then 0x200 is auto request and 4
  // enables the end interrupt. 0x9600 is thus destination down, source up, words, auto request.
  uint32_t chcr;  // without DE
  uint32_t tcr;
  uint32_t srcStart;
  uint32_t wantSar, wantDar;
  // A decrementing source steps down before the read, so its first access is at kSrc - 4.
  uint32_t firstRead;
  // A 16-byte unit moves as four longs, so a count of 2 gives 8 pairs and 16 log entries.
  int units;  // accesses made (pairs)
};

TEST(Sh2OnChip, DmaAutoRequestTransfers) {
  const DmaCase cases[] = {
      {"longs, both increment", 0x5A04 | 0x0800, 4, kSrc, kSrc + 16, kDst + 16, kSrc, 4},
      {"source decrements", 0x6A04 | 0x0800, 4, kSrc, kSrc - 16, kDst + 16, kSrc - 4, 4},
      {"bytes, fixed destination", 0x1200 | 0x0004, 3, kSrc, kSrc + 3, kDst, kSrc, 3},
      {"words, destination decrements", 0x9600, 2, kSrc, kSrc + 4, kDst - 4, kSrc, 2},
      {"16-byte units", 0x5E04, 2, kSrc, kSrc + 32, kDst + 32, kSrc, 8},
  };
  for (const DmaCase& k : cases) {
    auto m = MakeMachine();
    FillSource(*m);
    WW(*m, 0xFFFFFEE2, 0x0B00);  // DMAC level 11
    WL(*m, 0xFFFFFFA0, 0x66);
    WL(*m, 0xFFFFFFB0, 1);  // DME
    WL(*m, 0xFFFFFF80, k.srcStart);
    WL(*m, 0xFFFFFF84, kDst);
    WL(*m, 0xFFFFFF88, k.tcr);
    m->log.clear();
    // Setting DE goes last: the whole transfer runs inside this write, with the addresses and
    // count loaded before it, and its results can be checked at once.
    WL(*m, 0xFFFFFF8C, k.chcr | 1);
    ASSERT_EQ(m->log.size(), static_cast<size_t>(2 * k.units)) << k.name;
    EXPECT_EQ(m->log[0].address, k.firstRead) << k.name;
    EXPECT_EQ(m->log[1].value, m->log[0].value) << k.name;
    EXPECT_EQ(RL(*m, 0xFFFFFF80), k.wantSar) << k.name;
    EXPECT_EQ(RL(*m, 0xFFFFFF84), k.wantDar) << k.name;
    EXPECT_EQ(RL(*m, 0xFFFFFF88), 0u) << k.name;
    EXPECT_TRUE(RL(*m, 0xFFFFFF8C) & 2) << k.name;
    bool ie = k.chcr & 4;
    EXPECT_EQ(m->c.PendingLevel, ie ? 11 : 0) << k.name;
    if (ie) {
      EXPECT_EQ(m->c.PendingVector, 0x66) << k.name;
    }
  }
}

TEST(Sh2OnChip, DmaStartConditions) {
  auto m = MakeMachine();
  FillSource(*m);
  WL(*m, 0xFFFFFF80, kSrc);
  WL(*m, 0xFFFFFF84, kDst);
  // A count of 0 moves nothing and sets no TE.
  WL(*m, 0xFFFFFFB0, 1);
  WL(*m, 0xFFFFFF8C, 0x5A05);
  EXPECT_TRUE(m->log.empty());
  EXPECT_FALSE(RL(*m, 0xFFFFFF8C) & 2);
  // With DME clear nothing starts until the DMAOR long write that sets it.
  WL(*m, 0xFFFFFFB0, 0);
  WL(*m, 0xFFFFFF88, 2);
  WL(*m, 0xFFFFFF8C, 0x5A05);
  EXPECT_TRUE(m->log.empty());
  // Word and byte writes to DMAOR don't set DME, so the channel stays idle even though its DE bit
  // and count are ready.
  WW(*m, 0xFFFFFFB0, 0x0001);
  WB(*m, 0xFFFFFFB3, 0x01);
  EXPECT_TRUE(m->log.empty());
  WL(*m, 0xFFFFFFB0, 1);
  // Two longs, each logged as a read and a write.
  EXPECT_EQ(m->log.size(), 4u);
  // TE cannot be set by writing 1; writing 0 clears it.
  WL(*m, 0xFFFFFF8C, 0x5A00);
  EXPECT_FALSE(RL(*m, 0xFFFFFF8C) & 2);
  WL(*m, 0xFFFFFF8C, 0x5A02);
  EXPECT_FALSE(RL(*m, 0xFFFFFF8C) & 2);
  // NMIF blocks every start and can only be cleared.
  Sh2Nmi(&m->c);
  // The finished transfer left the count at 0, which alone would prevent a start; reloading it
  // leaves NMIF as the only obstacle.
  WL(*m, 0xFFFFFF88, 2);
  m->log.clear();
  WL(*m, 0xFFFFFF8C, 0x5A01);
  EXPECT_TRUE(m->log.empty());
  WL(*m, 0xFFFFFFB0, 0xFF);
  // Bit 2 can't be set by writing 1 either, hence 0x0B and not 0x0F.
  EXPECT_EQ(RL(*m, 0xFFFFFFB0), 0x0Bu);  // NMIF kept, PR and DME written, bits 7-4 clear
}

// A module-request source that drops the request line after every bank of
// four words, like the 32X FIFO.
uint32_t FifoRead(uint32_t, Sh2Context* c) {
  Machine* m = Machine::Of(c);
  static int served = 0;
  ++served;
  m->log.push_back({'r', 2, 0x20004012, static_cast<uint32_t>(served)});
  // The line drops in the middle of a transfer, during the read. The word just read is still
  // written and counted before the controller stops.
  if (served % 4 == 0) c->Dreq0Line = 0;
  return static_cast<uint32_t>(served);
}

TEST(Sh2OnChip, DmaModuleRequestFollowsTheLine) {
  auto m = MakeMachine();
  Sh2MapReadWord(&m->c, 0x20, 0x20, FifoRead);
  WL(*m, 0xFFFFFFB0, 1);
  WL(*m, 0xFFFFFF80, 0x20004012);
  WL(*m, 0xFFFFFF84, kDst);
  WL(*m, 0xFFFFFF88, 8);
  WL(*m, 0xFFFFFF8C, 0x4405);  // words, fixed source, destination increments, module request, IE
  EXPECT_TRUE(m->log.empty());  // the line is low
  // The first rise moves four words and pauses with the count at 4 and TE clear. The second
  // resumes from the kept addresses and count and finishes the other four.
  Sh2SetDreq0(&m->c, 1);
  EXPECT_EQ(RL(*m, 0xFFFFFF88), 4u);
  EXPECT_FALSE(RL(*m, 0xFFFFFF8C) & 2);
  Sh2SetDreq0(&m->c, 1);
  EXPECT_EQ(RL(*m, 0xFFFFFF88), 0u);
  EXPECT_TRUE(RL(*m, 0xFFFFFF8C) & 2);
  EXPECT_EQ(m->c.PendingLevel, 0);  // no end interrupt under module request
  EXPECT_EQ(RL(*m, 0xFFFFFF84), kDst + 16);
  // The reader returns its running number, so the last of the eight words holds 8.
  EXPECT_EQ(m->GetWord(kDst + 14), 8u);
}

uint32_t FifoReadLong(uint32_t, Sh2Context* c) {
  static int served = 0;
  // Four longs make up one 16-byte unit, so the line falls exactly at a unit boundary.
  if (++served % 4 == 0) c->Dreq0Line = 0;
  return static_cast<uint32_t>(served);
}

TEST(Sh2OnChip, DmaModuleRequestOf16ByteUnitsCountsLeftoverLongs) {
  auto m = MakeMachine();
  Sh2MapReadLong(&m->c, 0x20, 0x20, FifoReadLong);
  WL(*m, 0xFFFFFFB0, 1);
  WL(*m, 0xFFFFFF80, 0x20004010);
  WL(*m, 0xFFFFFF84, kDst);
  WL(*m, 0xFFFFFF88, 2);
  WL(*m, 0xFFFFFF8C, 0x4C01);  // 16-byte units, fixed source, module request
  Sh2SetDreq0(&m->c, 1);
  // The count was loaded as 2 units, or 8 longs. When the line drops after 4 of them, the register
  // shows the 4 longs that remain, not 1 unit.
  EXPECT_EQ(RL(*m, 0xFFFFFF88), 4u);
  EXPECT_FALSE(RL(*m, 0xFFFFFF8C) & 2);
  EXPECT_EQ(RL(*m, 0xFFFFFF84), kDst + 16);
}

TEST(Sh2OnChip, DmaModuleRequestWithALineThatStaysHigh) {
  auto m = MakeMachine();
  FillSource(*m);
  // The line is raised through the field, before the channel is set up, so it is the CHCR write
  // that must notice it and start. The transfer then ends by its count: 5 longs, 10 accesses.
  m->c.Dreq0Line = 1;
  WL(*m, 0xFFFFFFB0, 1);
  WL(*m, 0xFFFFFF80, kSrc);
  WL(*m, 0xFFFFFF84, kDst);
  WL(*m, 0xFFFFFF88, 5);
  WL(*m, 0xFFFFFF8C, 0x5801);  // longs, both increment, module request
  EXPECT_EQ(m->log.size(), 10u);
  EXPECT_EQ(RL(*m, 0xFFFFFF88), 0u);
  EXPECT_TRUE(RL(*m, 0xFFFFFF8C) & 2);
}

TEST(Sh2OnChip, DmaWaitsAreChargedToTheRunningCpu) {
  auto m = MakeMachine();
  m->readWait = 2;
  m->writeWait = 3;
  FillSource(*m);
  // The CPU starts the transfer with its own CHCR write.
  m->c.R[1] = 0xFFFFFF8C;
  m->c.R[2] = 0x5A05;
  // Everything but CHCR is set up from outside, so the only transfer start is the one made by the
  // CPU's instruction.
  WL(*m, 0xFFFFFFB0, 1);
  WL(*m, 0xFFFFFF80, kSrc);
  WL(*m, 0xFFFFFF84, kDst);
  WL(*m, 0xFFFFFF88, 4);
  WW(*m, 0xFFFFFEE2, 0x0300);
  m->Code({0x2122});  // MOV.L R2,@R1
  m->Start();
  // Each of the 4 longs costs one read wait of 2 and one write wait of 3, which adds 20 cycles to
  // the 2 of the step itself.
  EXPECT_EQ(m->Step(), 2u + 4 * (2 + 3));
  EXPECT_EQ(m->c.PendingLevel, 3);  // end interrupt requested during the instruction
}

}  // namespace
