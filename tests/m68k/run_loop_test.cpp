// The run loop, slices, odometer, interrupts and exceptions, on hand-assembled
// code of the flat test bus.
#include "fixture.h"
#include "support/case_name.h"

using namespace m68k_test;

namespace {

using RunLoop = CpuTest;

TEST_F(RunLoop, TargetNotAheadChangesNothing) {
  c_.Odometer = 100;
  M68kContext before = c_;
  EXPECT_EQ(cpu_.Run(100), M68K_RUN_TARGET_NOT_AHEAD);
  EXPECT_EQ(cpu_.Run(99), M68K_RUN_TARGET_NOT_AHEAD);
  EXPECT_EQ(std::memcmp(&before, &c_, sizeof c_), 0);
}

TEST_F(RunLoop, SliceOvershootIsCarriedIntoTheNextRun) {
  // MOVE.W (xxx).W,(xxx).W: 20 cycles, then 4-cycle instructions.
  Code(0x1000, {0x31F8, 0x0100, 0x0200, kNop4, kNop4, kNop4, kNop4, kNop4});
  EXPECT_EQ(cpu_.Run(10), M68K_RUN_SLICE_OUT);
  EXPECT_EQ(c_.Odometer, 20u);
  EXPECT_EQ(c_.Pc, 0x1006u);
  // The next run to 30 has 10 cycles: three 4-cycle instructions (12).
  EXPECT_EQ(cpu_.Run(30), M68K_RUN_SLICE_OUT);
  EXPECT_EQ(c_.Odometer, 32u);
  EXPECT_EQ(c_.Pc, 0x100Cu);
  EXPECT_EQ(c_.CyclesAsked, 0u);
  EXPECT_EQ(c_.SavedCount, -1);
  EXPECT_EQ(c_.RunState, 0);
}

TEST_F(RunLoop, FourCyclesLeftRunOneFourCycleInstruction) {
  Code(0x1000, {kNop4, kNop4, kNop4});
  cpu_.Run(4);
  EXPECT_EQ(c_.Pc, 0x1002u);
  cpu_.Run(9);  // 5 cycles: two instructions
  EXPECT_EQ(c_.Pc, 0x1006u);
  EXPECT_EQ(c_.Odometer, 12u);
}

// The odometer seen from inside a bus access is the time before the
// instruction; an access of the next instruction sees it advanced by the
// first instruction's whole count.
TEST_F(RunLoop, OdometerFromABusAccessIsTheInstructionStart) {
  static std::vector<uint32_t> seen;
  seen.clear();
  c_.A[0] = 0x2000;
  // MOVE.W (A0),D1 (8), MOVE.W (A0),D1 (8)
  Code(0x1000, {0x3210, 0x3210});
  g_onBus = [this](char, int, uint32_t a, uint32_t) {
    if (a == 0x2000) seen.push_back(cpu_.ReadOdometer());
  };
  c_.Odometer = 1000;
  cpu_.Run(1016);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], 1000u);
  EXPECT_EQ(seen[1], 1008u);
  EXPECT_EQ(c_.Odometer, 1016u);
}

TEST_F(RunLoop, TakeOdometerIdleAndInsideARun) {
  c_.Odometer = 77;
  EXPECT_EQ(cpu_.TakeOdometer(), 77u);
  EXPECT_EQ(cpu_.TakeOdometer(), 0u);
  EXPECT_EQ(c_.Odometer, 0u);

  // Taken from a bus access in the third instruction: 8 cycles had run then.
  static uint32_t taken;
  c_.A[0] = 0x2000;
  Code(0x1000, {kNop4, kNop4, 0x3210, kNop4});
  g_onBus = [this](char, int, uint32_t a, uint32_t) {
    if (a == 0x2000) taken = cpu_.TakeOdometer();
  };
  cpu_.Run(20);
  EXPECT_EQ(taken, 8u);
  EXPECT_EQ(c_.Odometer, 12u);  // MOVE (8) and the last NOP (4)
}

TEST_F(RunLoop, EndSliceAndBurnFromABusAccess) {
  c_.A[0] = 0x2000;
  Code(0x1000, {kNop4, 0x3210, kNop4, kNop4});
  g_onBus = [this](char, int, uint32_t a, uint32_t) {
    if (a == 0x2000) cpu_.EndSlice();
  };
  EXPECT_EQ(cpu_.Run(100), M68K_RUN_SLICE_OUT);
  EXPECT_EQ(c_.Odometer, 12u);
  EXPECT_EQ(c_.Pc, 0x1004u);

  SetUp();
  c_.A[0] = 0x2000;
  Code(0x1000, {kNop4, 0x3210, kNop4, kNop4});
  g_onBus = [this](char, int, uint32_t a, uint32_t) {
    if (a == 0x2000) cpu_.BurnCycles(10);
  };
  cpu_.Run(20);
  // 4 + 8 + 10 burnt = 22 >= 20 after the MOVE.
  EXPECT_EQ(c_.Odometer, 22u);
  EXPECT_EQ(c_.Pc, 0x1004u);
  // Idle: nothing happens.
  cpu_.EndSlice();
  cpu_.BurnCycles(5);
  EXPECT_EQ(c_.Odometer, 22u);
}

TEST_F(RunLoop, ReadPcInsideABusAccessFollowsTheFetchedWords) {
  static uint32_t pcSeen;
  // MOVE.W (0x2000).W,D1 at 0x1000: the access comes after its extension word.
  Code(0x1000, {0x3238, 0x2000});
  g_onBus = [this](char, int, uint32_t a, uint32_t) {
    if (a == 0x2000) pcSeen = cpu_.ReadPc();
  };
  cpu_.Run(1);
  EXPECT_EQ(pcSeen, 0x1004u);
  EXPECT_EQ(cpu_.ReadPc(), 0x1004u);
}

// ---------------------------------------------------------------------------
// Interrupts.

TEST_F(RunLoop, RequestFromABusAccessIsTakenAfterThatInstruction) {
  c_.Sr = 0x2300;
  c_.A[0] = 0x2000;
  Code(0x1000, {kNop4, 0x3210, kNop4});
  for (uint32_t i = 0; i < 16; ++i) Code(VectorTarget(30) + 2 * i, {kNop4});
  g_onBus = [this](char k, int, uint32_t a, uint32_t) {
    if (k == 'r' && a == 0x2000) cpu_.SetIrq(6, -1);
  };
  EXPECT_EQ(cpu_.Run(100), M68K_RUN_SLICE_OUT);
  // 4 + 8, then the interrupt (44), then NOPs to the target: 12 + 44 + 11 * 4 = 100.
  EXPECT_EQ(c_.Odometer, 100u);
  EXPECT_EQ(c_.Pc, VectorTarget(30) + 2 * 11);
  EXPECT_EQ(c_.Sr & 0x0700u, 0x0600u);
  EXPECT_EQ(TestPeek32(c_.A[7] + 2), 0x1004u);  // stacked PC: the next instruction
  EXPECT_EQ(TestPeek16(c_.A[7]) & 0xFF00u, 0x2300u);  // stacked SR
  EXPECT_EQ(g_ackCalls, 1);
}

struct LevelCase {
  uint32_t level, mask;
  bool taken;
};
class InterruptLevels : public CpuTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(InterruptLevels, TakenAtRunStartWhenSevenOrAboveTheMask) {
  const LevelCase p = GetParam();
  c_.Sr = static_cast<uint16_t>(0x2000 | p.mask << 8);
  Code(0x1000, {kNop4});
  Code(VectorTarget(24 + p.level), {kNop4});
  cpu_.SetIrq(p.level, -1);
  cpu_.Run(1);
  if (p.taken) {
    EXPECT_EQ(c_.Pc, VectorTarget(24 + p.level));
    EXPECT_EQ(c_.Odometer, 44u);
    EXPECT_EQ((c_.Sr >> 8) & 7u, p.level);
    EXPECT_EQ(c_.Interrupts[0], g_ackResult);
  } else {
    EXPECT_EQ(c_.Pc, 0x1002u);
    EXPECT_EQ(c_.Odometer, 4u);
    EXPECT_EQ(c_.Interrupts[0], p.level);
  }
}
KIVO_PRINT_CASES_BY_NAME()

[[maybe_unused]] void PrintTo(const LevelCase& c, std::ostream* os) {
  *os << "level " << c.level << ", mask " << c.mask;
}

INSTANTIATE_TEST_SUITE_P(Levels, InterruptLevels,
                         ::testing::Values(LevelCase{7, 7, true}, LevelCase{5, 5, false}, LevelCase{6, 5, true},
                                           LevelCase{4, 3, true}, LevelCase{1, 0, true}, LevelCase{3, 4, false},
                                           LevelCase{0, 0, false}),
    kivo_test::CaseNameBy<LevelCase>([](const LevelCase& c) { return "level" + std::to_string(c.level) + "_mask" + std::to_string(c.mask); }));

TEST_F(RunLoop, AcknowledgeTakesTheNextPendingLevelFromTheRequester) {
  c_.Sr = 0x2000;
  Code(0x1000, {kNop4});
  Code(VectorTarget(30), {kNop4, kNop4});
  Code(VectorTarget(28), {kNop4});
  g_ackResult = 4;  // the requester has level 4 still pending
  cpu_.SetIrq(6, -1);
  cpu_.Run(1);
  EXPECT_EQ(c_.Pc, VectorTarget(30));
  EXPECT_EQ(c_.Interrupts[0], 4);
  // Level 4 waits below mask 6.
  g_ackResult = 0;
  c_.Odometer = 0;
  cpu_.Run(8);
  EXPECT_EQ(c_.Pc, VectorTarget(30) + 4);
}

TEST_F(RunLoop, SrWriteThatUnmasksTakesTheInterruptBeforeTheNextInstruction) {
  // ANDI #0xF8FF,SR with mask 7 and level 4 pending.
  Code(0x1000, {0x027C, 0xF8FF, kNop4});
  Code(VectorTarget(28), {kNop4});
  cpu_.SetIrq(4, -1);
  cpu_.Run(21);
  EXPECT_EQ(c_.Pc, VectorTarget(28));
  EXPECT_EQ(c_.Odometer, 20u + 44u);
  EXPECT_EQ(TestPeek32(c_.A[7] + 2), 0x1004u);
  EXPECT_EQ(TestPeek16(c_.A[7]), 0x2000u);  // the SR the ANDI left
}

TEST_F(RunLoop, FlushIrqTakesAPendingLevelWhileIdle) {
  c_.Sr = 0x2004;  // Z set
  c_.Pc = 0x1234;
  cpu_.SetIrq(5, -1);
  cpu_.FlushIrq();
  EXPECT_EQ(c_.Pc, VectorTarget(29));
  EXPECT_EQ(c_.Odometer, 44u);
  EXPECT_EQ(c_.Sr, 0x2504u);
  EXPECT_EQ(TestPeek16(c_.A[7]), 0x2004u);
  EXPECT_EQ(TestPeek32(c_.A[7] + 2), 0x1234u);
  // Masked: nothing.
  cpu_.SetIrq(3, -1);
  cpu_.FlushIrq();
  EXPECT_EQ(c_.Odometer, 44u);
}

// ---------------------------------------------------------------------------
// Exceptions.

struct TrapCase {
  uint32_t opcode, vector;
};
class OpcodeTraps : public CpuTest, public ::testing::WithParamInterface<TrapCase> {};

TEST_P(OpcodeTraps, StackTheOpcodeAddressAndTakeTheirVectorIn34Cycles) {
  const TrapCase p = GetParam();
  c_.Sr = 0x2715;
  Code(0x1000, {kNop4, p.opcode, 0x1234, 0x5678});
  cpu_.Run(5);
  EXPECT_EQ(c_.Pc, VectorTarget(p.vector)) << std::hex << p.opcode;
  EXPECT_EQ(c_.Odometer, 4u + 34u);
  EXPECT_EQ(c_.A[7], 0x8000u - 6);
  EXPECT_EQ(TestPeek32(0x8000 - 4), 0x1002u);
  EXPECT_EQ(TestPeek16(0x8000 - 6), 0x2714u);  // X kept, Z from the MOVE.W D0,D0 before
}
INSTANTIATE_TEST_SUITE_P(Traps, OpcodeTraps,
                         ::testing::Values(TrapCase{0x4AFC, 4}, TrapCase{0x4AFB, 4}, TrapCase{0x00C0, 4},
                                           TrapCase{0x0E00, 4}, TrapCase{0x1240, 4}, TrapCase{0xA123, 10},
                                           TrapCase{0xF123, 11}),
    kivo_test::CaseName{});

}  // namespace
