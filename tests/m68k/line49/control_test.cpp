// Processor control as the run loop sees it, on hand-assembled code: the
// interrupt check after MOVE to SR and RTE, STOP and its wake-up, RESET with
// and without a callback, and jumps to addresses no fetch region holds.
#include "m68k/fixture.h"
#include "support/case_name.h"

using namespace m68k_test;

namespace {

constexpr uint32_t kNop = 0x4E71;

using Control = CpuTest;

// ---------------------------------------------------------------------------
// MOVE to SR: a pending level above the new mask is taken before the next
// instruction; the frame holds the address after the MOVE and the new SR.

struct SrCase {
  uint32_t newSr, level;
  bool taken;
};
class MoveToSrInterrupt : public CpuTest, public ::testing::WithParamInterface<SrCase> {};

TEST_P(MoveToSrInterrupt, PendingLevelAboveTheNewMaskIsTakenBeforeTheNextInstruction) {
  const SrCase p = GetParam();
  Code(0x1000, {0x46FC, p.newSr, kNop, kNop});  // MOVE #imm,SR (16 cycles)
  c_.Interrupts[0] = static_cast<uint8_t>(p.level);  // masked by 7 at the start
  const uint32_t vector = 24 + p.level;
  Code(VectorTarget(vector), {kNop});
  cpu_.Run(16 + 1);
  if (p.taken) {
    EXPECT_EQ(c_.Pc, VectorTarget(vector));
    EXPECT_EQ(c_.Odometer, 16u + 44u);
    EXPECT_EQ(g_ackCalls, 1);
    // The frame is on the supervisor stack, even after a switch to user mode.
    EXPECT_EQ(c_.A[7], 0x8000u - 6);
    EXPECT_EQ(TestPeek16(0x8000 - 6), p.newSr & 0xA71Fu);
    EXPECT_EQ(TestPeek32(0x8000 - 4), 0x1004u);
    EXPECT_EQ(c_.Sr >> 8, 0x20u | p.level);
    EXPECT_EQ(c_.OtherSp, 0x6000u);
  } else {
    EXPECT_EQ(c_.Pc, 0x1006u);  // the NOP after the MOVE ran
    EXPECT_EQ(c_.Odometer, 16u + 4u);
    EXPECT_EQ(g_ackCalls, 0);
    EXPECT_EQ(c_.Sr, p.newSr & 0xA71Fu);
  }
}
KIVO_PRINT_CASES_BY_NAME()

[[maybe_unused]] void PrintTo(const SrCase& c, std::ostream* os) {
  *os << "SR $" << kivo_test::CaseHex(c.newSr) << ", level " << c.level;
}

INSTANTIATE_TEST_SUITE_P(Levels, MoveToSrInterrupt,
                         ::testing::Values(SrCase{0x2000, 6, true}, SrCase{0x2500, 6, true},
                                           SrCase{0x2600, 6, false}, SrCase{0x2700, 6, false},
                                           SrCase{0x0000, 2, true},    // to user mode, then the interrupt
                                           SrCase{0x2000, 0, false}),
    kivo_test::CaseNameBy<SrCase>([](const SrCase& c) { return "sr" + kivo_test::CaseHex(c.newSr) + "_level" + std::to_string(c.level); }));  // nothing pending

TEST_F(Control, MoveToSrInUserModeIsAPrivilegeViolationWithoutReadingItsSource) {
  c_.Sr = 0x0000;
  c_.A[7] = 0x6000;     // USP
  c_.OtherSp = 0x8000;  // SSP
  c_.A[0] = 0x3000;
  Code(0x1000, {0x46D8});  // MOVE (A0)+,SR
  cpu_.Run(1);
  EXPECT_EQ(c_.A[0], 0x3000u);
  EXPECT_EQ(Events("r").size(), 2u) << "only the vector's two words";
  EXPECT_EQ(c_.Pc, VectorTarget(8));
  EXPECT_EQ(TestPeek32(0x8000 - 4), 0x1000u);
  EXPECT_EQ(c_.Odometer, 34u);
}

TEST_F(Control, RteThatLowersTheMaskTakesThePendingLevelAtTheReturnedPc) {
  // Frame: SR 0x2000, PC 0x2000.
  c_.A[7] = 0x7000;
  TestPoke16(0x7000, 0x2000);
  TestPoke32(0x7002, 0x2000);
  Code(0x1000, {0x4E73});  // RTE (20)
  Code(0x2000, {kNop});
  c_.Interrupts[0] = 4;
  cpu_.Run(21);
  EXPECT_EQ(c_.Pc, VectorTarget(28));
  EXPECT_EQ(c_.Odometer, 20u + 44u);
  EXPECT_EQ(c_.A[7], 0x7006u - 6);
  EXPECT_EQ(TestPeek32(c_.A[7] + 2), 0x2000u);  // the returned PC is stacked
  EXPECT_EQ(TestPeek16(c_.A[7]), 0x2000u);
}

TEST_F(Control, RteToUserModeSwapsTheStacksAndRaisesTheSupervisorStackBySix) {
  TestPoke16(0x8000, 0x0015);  // SR: user, X N... C
  TestPoke32(0x8002, 0x3000);
  Code(0x1000, {0x4E73});
  cpu_.Run(1);
  EXPECT_EQ(c_.Pc, 0x3000u);
  EXPECT_EQ(c_.A[7], 0x6000u);
  EXPECT_EQ(c_.OtherSp, 0x8006u);
  EXPECT_EQ(c_.Sr, 0x0015u);
}

// ---------------------------------------------------------------------------
// STOP.

TEST_F(Control, StopSpendsTheSliceAndAMaskedRequestWakesItWithoutTheInterrupt) {
  Code(0x1000, {0x4E72, 0x2700, kNop, kNop, kNop});  // STOP #$2700
  EXPECT_EQ(cpu_.Run(100), M68K_RUN_SLICE_OUT);
  EXPECT_EQ(c_.Odometer, 100u);  // 4 cycles, then the rest of the slice
  EXPECT_EQ(c_.Pc, 0x1004u);
  EXPECT_TRUE(c_.Interrupts[0] & 0x10);
  EXPECT_EQ(cpu_.Run(200), M68K_RUN_STOPPED);
  EXPECT_EQ(c_.Odometer, 200u);
  EXPECT_EQ(c_.Pc, 0x1004u);

  // Level 6 with mask 7: the request ends the stop, the interrupt stays masked.
  cpu_.SetIrq(6, -1);
  EXPECT_FALSE(c_.Interrupts[0] & 0x10);
  EXPECT_EQ(cpu_.Run(208), M68K_RUN_SLICE_OUT);
  EXPECT_EQ(c_.Pc, 0x1008u);  // two NOPs after the STOP ran
  EXPECT_EQ(g_ackCalls, 0);
  EXPECT_EQ(c_.A[7], 0x8000u);
  EXPECT_EQ(c_.Sr, 0x2700u);
}

TEST_F(Control, StopWithAnAcceptableLevelPendingTakesItAtTheSameSliceEnd) {
  Code(0x1000, {0x4E72, 0x2315, kNop});  // STOP #$2315
  Code(VectorTarget(30), {kNop});
  c_.Interrupts[0] = 6;
  EXPECT_EQ(cpu_.Run(100), M68K_RUN_SLICE_OUT);
  EXPECT_EQ(c_.Pc, VectorTarget(30));  // the handler runs from the next run on
  EXPECT_EQ(c_.Odometer, 100u + 44u);
  EXPECT_FALSE(c_.Interrupts[0] & 0x10);
  EXPECT_EQ(TestPeek32(0x8000 - 4), 0x1004u);
  EXPECT_EQ(TestPeek16(0x8000 - 6), 0x2315u);
  EXPECT_EQ(c_.Sr, 0x2615u);
  EXPECT_EQ(cpu_.Run(148), M68K_RUN_SLICE_OUT);
  EXPECT_EQ(c_.Pc, VectorTarget(30) + 2);
}

TEST_F(Control, StopWithSClearEntersUserModeStopped) {
  Code(0x1000, {0x4E72, 0x0000});
  cpu_.Run(10);
  EXPECT_EQ(c_.A[7], 0x6000u);
  EXPECT_EQ(c_.OtherSp, 0x8000u);
  EXPECT_EQ(c_.Sr, 0x0000u);
  EXPECT_TRUE(c_.Interrupts[0] & 0x10);
}

TEST_F(Control, StopInUserModeDoesNotTakeItsImmediate) {
  c_.Sr = 0x0000;
  c_.A[7] = 0x6000;
  c_.OtherSp = 0x8000;
  Code(0x1000, {0x4E72, 0x2700});
  cpu_.Run(1);
  EXPECT_EQ(c_.Pc, VectorTarget(8));
  EXPECT_EQ(TestPeek32(0x8000 - 4), 0x1000u);
  EXPECT_EQ(TestPeek16(0x8000 - 6), 0x0000u);
  EXPECT_FALSE(c_.Interrupts[0] & 0x10);
}

// ---------------------------------------------------------------------------
// RESET.

int g_resetCalls = 0;
void CountReset() { ++g_resetCalls; }
void EndSliceReset() {
  ++g_resetCalls;
  TestCpu().EndSlice();
}

TEST_F(Control, ResetWithACallbackCosts132CyclesAndChangesNoRegister) {
  g_resetCalls = 0;
  c_.ResetCallback = &CountReset;
  c_.Sr = 0x271F;
  for (int i = 0; i < 8; ++i) c_.D[i] = 0x11111111u * static_cast<uint32_t>(i);
  const M68kContext before = c_;
  Code(0x1000, {0x4E70, kNop});
  EXPECT_EQ(cpu_.Run(132), M68K_RUN_SLICE_OUT);
  EXPECT_EQ(g_resetCalls, 1);
  EXPECT_EQ(c_.Odometer, 132u);
  EXPECT_EQ(c_.Pc, 0x1002u);
  EXPECT_EQ(std::memcmp(c_.D, before.D, sizeof c_.D), 0);
  EXPECT_EQ(std::memcmp(c_.A, before.A, sizeof c_.A), 0);
  EXPECT_EQ(c_.Sr, 0x271Fu);
}

TEST_F(Control, ResetCallbackCanEndTheSlice) {
  g_resetCalls = 0;
  c_.ResetCallback = &EndSliceReset;
  Code(0x1000, {0x4E70, kNop, kNop});
  EXPECT_EQ(cpu_.Run(1000), M68K_RUN_SLICE_OUT);
  EXPECT_EQ(g_resetCalls, 1);
  EXPECT_EQ(c_.Pc, 0x1002u);
  EXPECT_EQ(c_.Odometer, 132u);
}

TEST_F(Control, ResetWithoutACallbackEndsTheRunAtTheResetUncharged) {
  Code(0x1000, {kNop, 0x4E70, kNop});
  EXPECT_EQ(cpu_.Run(1000), 0x1002u);
  EXPECT_EQ(c_.Pc, 0x1002u);
  EXPECT_EQ(c_.Odometer, 4u);  // the NOP only
  EXPECT_EQ(c_.RunState, 0);
  // It runs again at the next run.
  EXPECT_EQ(cpu_.Run(1000), 0x1002u);
  EXPECT_EQ(c_.Odometer, 4u);
  // The result is the RESET's 24-bit address.
  c_.Pc = 0x01002000;
  Code(0x2000, {0x4E70});
  EXPECT_EQ(cpu_.Run(1000), 0x002000u);
  EXPECT_EQ(c_.Pc, 0x01002000u);
}

TEST_F(Control, ResetInUserModeIsAPrivilegeViolation) {
  g_resetCalls = 0;
  c_.ResetCallback = &CountReset;
  c_.Sr = 0x0000;
  c_.A[7] = 0x6000;
  c_.OtherSp = 0x8000;
  Code(0x1000, {0x4E70});
  cpu_.Run(1);
  EXPECT_EQ(g_resetCalls, 0);
  EXPECT_EQ(c_.Pc, VectorTarget(8));
  EXPECT_EQ(c_.Odometer, 34u);
}

// ---------------------------------------------------------------------------
// Jumps to addresses in no fetch region: the instruction completes (JSR and
// BSR still push), the slice ends with the PC there, the next run faults.

const FetchRegion kLowMegabyte[2] = {
    {0, 0x0FFFFF, reinterpret_cast<uintptr_t>(M68kTestMemory)},
    {0xFFFFFFFFu, 0, 0},
};

struct FaultCase {
  const char* name;
  uint32_t start;
  std::vector<uint32_t> code;
  uint32_t target, cycles, a7, pushed;  // a7: A7 afterwards; pushed: the return address, or 0
};
class JumpToNowhere : public CpuTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(JumpToNowhere, CompletesEndsTheSliceAndFaultsAtTheNextRun) {
  const FaultCase& p = GetParam();
  M68kMapSet maps{kLowMegabyte, nullptr, nullptr, nullptr, nullptr};
  c_.CurrentMaps = c_.SupervisorMaps = c_.UserMaps = maps;
  uint32_t a = p.start;
  for (uint32_t w : p.code) TestPoke16(a, w), a += 2;
  c_.Pc = p.start;
  c_.A[0] = 0x200000;
  c_.D[0] = 5;  // DBF branches
  TestPoke32(0x8000, 0x250000);  // RTS's return address
  EXPECT_EQ(cpu_.Run(1000), M68K_RUN_SLICE_OUT) << p.name;
  EXPECT_EQ(c_.Pc, p.target) << p.name;
  EXPECT_EQ(c_.Odometer, p.cycles) << p.name;
  EXPECT_EQ(c_.A[7], p.a7) << p.name;
  if (p.pushed) {
    EXPECT_EQ(TestPeek32(0x8000 - 4), p.pushed) << p.name;
  }
  EXPECT_EQ(cpu_.Run(2000), M68K_RUN_FETCH_FAULT) << p.name;
  EXPECT_EQ(c_.Pc, p.target) << p.name;
  EXPECT_EQ(c_.Odometer, p.cycles) << p.name;
}
INSTANTIATE_TEST_SUITE_P(
    Targets, JumpToNowhere,
    ::testing::Values(FaultCase{"JMP (A0)", 0x1000, {0x4ED0}, 0x200000, 8, 0x8000, 0},
                      FaultCase{"JSR (xxx).L", 0x1000, {0x4EB9, 0x0030, 0x0000}, 0x300000, 20, 0x7FFC, 0x1006},
                      FaultCase{"BRA.W", 0xF8000, {0x6000, 0x7FFE}, 0x100000, 10, 0x8000, 0},
                      FaultCase{"BSR.W", 0xF8000, {0x6100, 0x7FFE}, 0x100000, 18, 0x7FFC, 0xF8004},
                      FaultCase{"DBF", 0xF8000, {0x51C8, 0x7FFE}, 0x100000, 10, 0x8000, 0},
                      FaultCase{"RTS", 0x1000, {0x4E75}, 0x250000, 16, 0x8004, 0}),
    [](const auto& info) { return std::string("case") + std::to_string(info.index); });

}  // namespace
