// The execution loop: slices and the odometer, hooks, interrupts and HALT,
// the EI delay, block repeats cut by the slice end, and calls back into the
// running context from its own memory handlers.
#include "cpu/z80/z80_internal.h"
#include "z80_fixture.h"
#include "support/case_name.h"

using namespace z80test;

namespace {

// The tests on Z80BothLoops hold for both instruction loops: with the
// listener (the hooked loop) and without it (the plain loop, which keeps the
// program counter, the count and A and F in locals and hands them to the
// page handlers and back).
class Z80BothLoops : public Z80Test, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    Z80Test::SetUp();
    Z80Hooks.Active = GetParam();
  }
  void TearDown() override {
    Z80Hooks.Active = true;
    Z80Test::TearDown();
  }
};
INSTANTIATE_TEST_SUITE_P(Loops, Z80BothLoops, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Hooked" : "Plain"; });

// ---------------------------------------------------------------------------
// Slices and the odometer

TEST_P(Z80BothLoops, TargetOneRunsExactlyOneInstruction) {
  Put(0, {0x01, 0x34, 0x12, 0x01, 0x00, 0x00});  // LD BC,1234 ; LD BC,0
  Run(1);
  EXPECT_EQ(z.BC, 0x1234);
  EXPECT_EQ(Z80ReadOdometer(&z), 10u);
  EXPECT_EQ(Pc(), 3u);
}

TEST_F(Z80Test, TargetNotAheadChangesNothing) {
  Z80SetOdometer(&z, 50);
  z.ILine = kZ80LineIrq;
  z.IFF1 = z.IFF2 = 4;
  EXPECT_EQ(Z80Exec(&z, 50), -1);
  EXPECT_EQ(Z80Exec(&z, 10), -1);
  EXPECT_EQ(z.ILine, kZ80LineIrq);
  EXPECT_EQ(Pc(), 0u);
  EXPECT_TRUE(gEvents.empty());
}

TEST_P(Z80BothLoops, OvershootIsCountedAndShortensTheNextSlice) {
  Put(0, {0x00, 0x00, 0x01, 0x00, 0x00, 0x00});  // NOP NOP LD BC,0 NOP...
  Run(9);  // 1 cycle left before LD BC,nn
  EXPECT_EQ(Z80ReadOdometer(&z), 9u + 10 - 1);
  EXPECT_EQ(Z80Exec(&z, 18), -1);  // already there
  Z80Exec(&z, 23);                 // 5 cycles: two NOPs
  EXPECT_EQ(Z80ReadOdometer(&z), 26u);
  EXPECT_EQ(Pc(), 7u);
}

// ---------------------------------------------------------------------------
// Hooks

TEST_F(Z80Test, ExecHookOncePerInstructionWithTheFirstPrefixAddress) {
  Put(0, {0xDD, 0xDD, 0x21, 0x34, 0x12, 0xFD, 0xCB, 0x01, 0xC6, 0x00});  // DD DD LD IX,nn ; SET 0,(IY+1) ; NOP
  z.IY = 0x1000;
  Run(8 + 10 + 23 + 1);
  EXPECT_EQ(ExecPcs(), (std::vector<uint32_t>{0, 5, 9}));
  EXPECT_EQ(z.IX, 0x1234);
  EXPECT_EQ(gMem[0x1001], 0x01);
  EXPECT_EQ(Z80ReadOdometer(&z), 45u);
}

TEST_F(Z80Test, NoExecHookForTheInstructionAfterEiOrDi) {
  Put(0, {0xF3, 0x00, 0x00, 0xFB, 0x00, 0x00, 0x00});
  // 1 follows DI, 4 follows EI, 5 is the resumption after EI's slice-end check.
  Run(28);
  EXPECT_EQ(ExecPcs(), (std::vector<uint32_t>{0, 2, 3, 6}));
}

TEST_F(Z80Test, HookAddressesInTheConsoleLayout) {
  ConsoleLayout();
  Put(0, {0x32, 0x00, 0x30,    // LD (3000),A: write hook with the RAM offset
          0x3A, 0x00, 0x30,    // LD A,(3000): read hook with the address
          0x32, 0x00, 0x40});  // LD (4000),A: page handler, then the hook with the address
  z.A = 0x5A;
  Run(39);
  std::vector<Event> data;
  for (const auto& e : gEvents)
    if (e.kind != 'x') data.push_back(e);
  EXPECT_EQ(data, (std::vector<Event>{{'w', 0x1000, 1}, {'r', 0x3000, 1}, {'W', 0x4000, 0x5A}, {'w', 0x4000, 1}}));
  EXPECT_EQ(gMem[0x1000], 0x5A);
}

TEST_F(Z80Test, WordAtTheEndOfTheRamWrapsToItsStart) {
  ConsoleLayout();
  Put(0x100, {0x22, 0xFF, 0x3F});  // LD (3FFF),HL
  z.HL = 0xBEEF;
  Z80SetPc(&z, 0x100);
  Run(1);
  EXPECT_EQ(gMem[0x1FFF], 0xEF);
  EXPECT_EQ(gMem[0x0000], 0xBE);
  EXPECT_EQ(gEvents.back(), (Event{'w', 0x1FFF, 2}));
}

TEST_P(Z80BothLoops, FetchFollowsThePageOfThePc) {
  ConsoleLayout();
  // The mirror: code running off 0x1FFF continues at 0x2000, which is RAM 0.
  Put(0x1FFF, {0x00});
  Put(0x0000, {0x3E, 0x77});  // seen at 0x2000
  Z80SetPc(&z, 0x1FFF);
  Run(11);
  EXPECT_EQ(z.A, 0x77);
  EXPECT_EQ(Pc(), 0x2002u);
  // Above 0x3FFF the console fetches the fallback memory (zeros: NOP); the
  // PC wraps past 0xFFFF into RAM.
  z.A = 0;
  Z80SetPc(&z, 0xFFFF);
  Run(8);
  EXPECT_EQ(z.A, 0x77);
  EXPECT_EQ(Pc(), 0x0002u);
}

TEST_F(Z80Test, UndefinedEdIsOneByteThenTheNextByteRuns) {
  Put(0x100, {0xED, 0x01, 0x34, 0x12});  // ED, then LD BC,1234
  Z80SetPc(&z, 0x100);
  Run(14);
  EXPECT_EQ(ExecPcs(), (std::vector<uint32_t>{0x100, 0x101}));
  EXPECT_EQ(z.BC, 0x1234);
  EXPECT_EQ(Z80ReadOdometer(&z), 14u);
}

TEST_P(Z80BothLoops, LdARCountsFromTheOdometer) {
  // LD A,80 (7) + 21 NOPs (84) + LD R,A (9) = 100 cycles, then LD A,R.
  uint32_t a = 0;
  Put(a, {0x3E, 0x80});
  a += 2;
  for (int i = 0; i < 21; ++i) gMem[a++] = 0x00;
  Put(a, {0xED, 0x4F, 0xED, 0x5F});
  Run(110);
  EXPECT_EQ(z.A, 25);
  EXPECT_EQ(z.R, 0x80);
  EXPECT_EQ(z.F & (z80::kS | z80::kZ), 0);
}

// ---------------------------------------------------------------------------
// Interrupts

struct IrqCase {
  const char* name;
  uint8_t im, i, vector;
  uint32_t handler;
  int cost;
};

class Z80IrqTest : public Z80Test, public ::testing::WithParamInterface<IrqCase> {};

TEST_P(Z80IrqTest, AcceptedAtSliceStart) {
  const IrqCase& c = GetParam();
  z.IM = c.im;
  z.I = c.i;
  z.IFF1 = z.IFF2 = 4;
  z.SP = 0x1000;
  Z80SetPc(&z, 0x0200);
  gMem[0x12FF] = 0x21;  // IM 2 table entry -> 0x4321
  gMem[0x1300] = 0x43;
  Z80Irq(&z, c.vector);
  Run(100);
  ASSERT_FALSE(ExecPcs().empty());
  EXPECT_EQ(ExecPcs()[0], c.handler);
  EXPECT_EQ(Word(0x0FFE), 0x0200u);
  EXPECT_EQ(z.SP, 0x0FFE);
  EXPECT_EQ(z.IFF1 | z.IFF2 | z.ILine, 0);
  // The acceptance shortens the slice; the odometer counts only the NOPs.
  int budget = 99 - c.cost;
  uint32_t nops = budget / 4 + 1;
  EXPECT_EQ(Z80ReadOdometer(&z), 4 * nops);
  if (c.im == 2) {
    EXPECT_EQ(gEvents[1], (Event{'r', 0x12FF, 2}));
  }
}

KIVO_PRINT_CASES_BY_NAME()

INSTANTIATE_TEST_SUITE_P(Modes, Z80IrqTest,
                         ::testing::Values(IrqCase{"im1", 1, 0, 0xFF, 0x0038, 13}, IrqCase{"im0_ff", 0, 0, 0xFF, 0x0038, 13},
                                           IrqCase{"im0_d7", 0, 0, 0xD7, 0x0010, 13},
                                           IrqCase{"im0_00", 0, 0, 0x00, 0x0039, 13},
                                           IrqCase{"im2", 2, 0x12, 0xFF, 0x4321, 19}),
                         [](const auto& info) { return std::string(info.param.name); });

// Accepting the interrupt can take more than the whole slice; the slice
// still runs the handler's first instruction (with a listener or without).
TEST_P(Z80BothLoops, AcceptanceThatTakesTheWholeSliceStillRunsOneInstruction) {
  for (uint32_t budget : {13u, 8u, 1u}) {
    SCOPED_TRACE(budget);
    SetUp();  // a fresh Z80 and memory for each budget
    z.IM = 1;
    z.IFF1 = z.IFF2 = 4;
    z.SP = 0x1000;
    Put(0x0200, {0x3E, 0x12});  // LD A,12 (not a NOP: no run to cross)
    Put(0x0038, {0xF5, 0x00});  // PUSH AF ; NOP
    Z80SetPc(&z, 0x0200);
    Z80Irq(&z, 0xFF);
    Run(budget);
    EXPECT_EQ(Pc(), 0x39u);
    EXPECT_EQ(z.SP, 0x0FFC);
    EXPECT_EQ(Word(0x0FFE), 0x0200u);
    // The acceptance shortens the slice; the odometer counts the PUSH.
    EXPECT_EQ(Z80ReadOdometer(&z), 11u);
  }
}

TEST_F(Z80Test, DisabledRequestWaitsForEiThenOneMoreInstruction) {
  z.IM = 1;
  z.SP = 0x1000;
  Put(0, {0x18, 0xFE});  // JR $
  Z80Irq(&z, 0xFF);
  for (int frame = 0; frame < 3; ++frame) Run(60000);
  EXPECT_EQ(z.ILine, kZ80LineIrq);
  EXPECT_EQ(Pc(), 0u);
  Put(0x100, {0xFB, 0x00, 0x00});
  Z80SetPc(&z, 0x100);
  gEvents.clear();
  Run(100);
  EXPECT_EQ(Word(0x0FFE), 0x0102u);  // after EI and the one NOP
  auto pcs = ExecPcs();
  ASSERT_GE(pcs.size(), 2u);
  EXPECT_EQ(pcs[0], 0x100u);
  // Accepted at the resumption after EI, which calls no hook: the handler's
  // second instruction is the first one reported.
  EXPECT_EQ(pcs[1], 0x39u);
  // Counted: EI 4 + NOP 4 + acceptance 13 + NOPs up to the budget.
  EXPECT_EQ(Z80ReadOdometer(&z), 4u + 4 + 13 + 80);
}

TEST_P(Z80BothLoops, EiThenHaltAcceptsAtTheNextSlice) {
  z.IM = 1;
  z.SP = 0x1000;
  Put(0, {0xFB, 0x76});
  Z80Irq(&z, 0xFF);
  Run(100);
  EXPECT_EQ(z.Status & kZ80Halted, kZ80Halted);
  EXPECT_EQ(Z80ReadOdometer(&z), 99u);
  EXPECT_EQ(z.ILine, kZ80LineIrq);
  Z80Exec(&z, 200);
  EXPECT_EQ(z.Status & kZ80Halted, 0u);
  EXPECT_EQ(Word(0x0FFE), 0x0002u);
}

TEST_F(Z80Test, HaltWaitsAtTargetMinusOne) {
  Put(0, {0x00, 0x76});
  Run(50);
  EXPECT_EQ(Z80ReadOdometer(&z), 49u);
  EXPECT_EQ(Pc(), 2u);
  gEvents.clear();
  Z80Exec(&z, 228);
  EXPECT_EQ(Z80ReadOdometer(&z), 227u);
  Z80Exec(&z, 456);
  EXPECT_EQ(Z80ReadOdometer(&z), 455u);
  EXPECT_TRUE(gEvents.empty());  // no hook while halted
}

TEST_P(Z80BothLoops, LaterRequestReplacesAnEarlierOne) {
  Z80Nmi(&z);
  Z80Irq(&z, 0xFF);
  EXPECT_EQ(z.ILine, kZ80LineIrq);
  EXPECT_EQ(z.IVect, 0xFF);
  Z80Irq(&z, 0xFF);
  Z80Nmi(&z);
  EXPECT_EQ(z.ILine, kZ80LineNmi);
  EXPECT_EQ(z.IVect, 0x66);
}

TEST_P(Z80BothLoops, NmiKeepsIff1AndRetnReopensMaskableRequests) {
  z.IM = 1;
  z.IFF1 = z.IFF2 = 4;
  z.SP = 0x1000;
  Put(0x66, {0x00, 0xED, 0x45});  // NOP ; RETN
  Z80SetPc(&z, 0x200);
  Z80Nmi(&z);
  Run(1);  // NMI accepted (no cycles), NOP at 0x66
  EXPECT_EQ(Z80ReadOdometer(&z), 4u);
  EXPECT_EQ(z.IFF1, 4);
  EXPECT_EQ(z.IFF2, 0);
  Z80Irq(&z, 0xFF);
  Run(1);  // refused; RETN runs
  EXPECT_EQ(Pc(), 0x200u);
  EXPECT_EQ(z.IFF2, 4);
  EXPECT_EQ(z.ILine, kZ80LineIrq);
  Run(1);  // accepted now
  EXPECT_EQ(z.ILine, 0);
  EXPECT_EQ(Word(0x0FFE), 0x0200u);
}

TEST_F(Z80Test, PushAtSpZeroGoesThroughThePageHandler) {
  z.IM = 1;
  z.IFF1 = z.IFF2 = 4;
  z.SP = 0x0000;
  Z80Irq(&z, 0xFF);
  Run(1);
  EXPECT_EQ(z.SP, 0xFFFE);
  ASSERT_GE(gEvents.size(), 2u);
  EXPECT_EQ(gEvents[0], (Event{'W', 0xFFFE, 0x0000}));
  EXPECT_EQ(gEvents[1], (Event{'w', 0xFFFE, 2}));  // the write hook after the handler, with the address
}

TEST_P(Z80BothLoops, RequestFromAPageHandlerIsAcceptedAfterTheInstruction) {
  z.IM = 1;
  z.IFF1 = z.IFF2 = 4;
  z.SP = 0x1000;
  Put(0, {0x32, 0x00, 0x90, 0x00, 0x00});  // LD (9000),A ; NOP
  gOnPageWrite = [&](uint32_t, uint32_t) { Z80Irq(&z, 0xFF); };
  Run(100);
  EXPECT_EQ(Word(0x0FFE), 0x0003u);  // accepted right after the store
  // Counted in full: 13 + 13 for the acceptance + NOPs to the end.
  uint32_t budgetAfter = 99 - 13 - 13;
  EXPECT_EQ(Z80ReadOdometer(&z), 26 + 4 * (budgetAfter / 4 + 1));
}

// ---------------------------------------------------------------------------
// EI

TEST_P(Z80BothLoops, EiAfterEiKeepsTheSliceRemainder) {
  Put(0, {0xFB, 0xFB});  // EI EI, then NOPs
  Run(100);
  // Every cycle of the slice runs: 2 EI + 23 NOPs = 100.
  EXPECT_EQ(Z80ReadOdometer(&z), 100u);
  EXPECT_EQ(Pc(), 2u + 23);
}

TEST_P(Z80BothLoops, DiWithTooFewCyclesStillRunsTheNextInstruction) {
  Put(0, {0x00, 0xF3, 0x06, 0x42});  // NOP DI LD B,42
  Run(6);                            // 1 cycle left at DI
  EXPECT_EQ(z.BC >> 8, 0x42);
  EXPECT_EQ(Z80ReadOdometer(&z), 15u);
}

// ---------------------------------------------------------------------------
// Block repeats across slices

TEST_P(Z80BothLoops, LdirCostsAndCut) {
  struct Case {
    uint16_t bc;
    uint32_t target;
    uint16_t bcAfter;
    uint32_t pcAfter, odometer;
    bool pv;
  };
  const Case cases[] = {
      {1, 1, 0, 2, 16, false},      // one byte, 16 cycles
      {3, 58, 0, 2, 58, false},     // 21 * 2 + 16
      {10, 30, 8, 0, 42, true},     // cut after two bytes; PC stays on ED
      {0, 1, 0xFFFF, 0, 21, true},  // BC 0 means 65536 bytes
  };
  for (const auto& c : cases) {
    SetUp();
    Put(0, {0xED, 0xB0});
    for (int i = 0; i < 16; ++i) gMem[0x1000 + i] = static_cast<uint8_t>(0xA0 + i);
    z.HL = 0x1000;
    z.DE = 0x2000;
    z.BC = c.bc;
    z.FlagsXY = 0x28;
    Run(c.target);
    EXPECT_EQ(z.BC, c.bcAfter) << c.bc;
    EXPECT_EQ(Pc(), c.pcAfter) << c.bc;
    EXPECT_EQ(Z80ReadOdometer(&z), c.odometer) << c.bc;
    EXPECT_EQ((z.F & z80::kPV) != 0, c.pv) << c.bc;
    EXPECT_EQ(z.FlagsXY & 0x28, 0x28) << c.bc;
    uint32_t moved = static_cast<uint16_t>(c.bc - c.bcAfter);
    EXPECT_EQ(z.HL, 0x1000 + moved);
    EXPECT_EQ(gMem[0x2000], 0xA0);
  }
}

TEST_F(Z80Test, CutLdirResumesAndTheHookSeesItAgain) {
  Put(0, {0xED, 0xB0, 0x00});
  z.HL = 0x1000;
  z.DE = 0x2000;
  z.BC = 10;
  gMem[0x1009] = 0x99;
  Run(30);
  EXPECT_EQ(z.BC, 8);
  gEvents.clear();
  Z80Exec(&z, 1000);
  EXPECT_EQ(ExecPcs()[0], 0u);
  EXPECT_EQ(ExecPcs()[1], 2u);
  EXPECT_EQ(z.BC, 0);
  EXPECT_EQ(gMem[0x2009], 0x99);
  // Reads and writes alternate, one hook each.
  EXPECT_EQ(gEvents[1], (Event{'r', 0x1002, 1}));
  EXPECT_EQ(gEvents[2], (Event{'w', 0x2002, 1}));
}

TEST_F(Z80Test, CpirStopsOnAMatch) {
  Put(0, {0xED, 0xB1});
  gMem[0x1000] = 0x42;
  z.A = 0x42;
  z.HL = 0x1000;
  z.BC = 5;
  Run(100);
  EXPECT_EQ(z.BC, 4);
  EXPECT_EQ(z.HL, 0x1001);
  EXPECT_EQ(z.F & (z80::kZ | z80::kPV), z80::kZ | z80::kPV);
  EXPECT_EQ(ExecPcs()[1], 2u);
}

TEST_P(Z80BothLoops, CutOtirFlagsAndInterruptReturnToIt) {
  Put(0, {0xED, 0xB3});
  z.BC = 0x2900;
  z.HL = 0x1000;
  z.IM = 1;
  z.IFF1 = z.IFF2 = 4;
  z.SP = 0x0F00;
  Run(1);
  EXPECT_EQ(z.BC >> 8, 0x28);
  EXPECT_EQ(Pc(), 0u);
  uint32_t f = Af() & 0xFF;
  EXPECT_EQ(f & (z80::kS | z80::kZ | z80::kPV), 0u);
  EXPECT_EQ(f & 0x28, 0x28u);
  Z80Irq(&z, 0xFF);
  Run(1);
  EXPECT_EQ(Word(0x0EFE), 0x0000u);  // the unfinished OTIR
  EXPECT_EQ(Pc(), 0x39u);            // the handler's first NOP ran
}

TEST_P(Z80BothLoops, RepeatRightAfterEiEndsTheSliceAfterOneIteration) {
  Put(0, {0xFB, 0xED, 0xB2});  // EI ; INIR
  z.BC = 0x0500;
  z.HL = 0x1000;
  gMem[0x1000] = 0xFF;
  Run(200);
  EXPECT_EQ(z.BC >> 8, 4);
  EXPECT_EQ(gMem[0x1000], 0x00);
  EXPECT_EQ(Pc(), 1u);
  EXPECT_EQ(Z80ReadOdometer(&z), 199u + 4 + 21);  // the rest counts as run
}

// ---------------------------------------------------------------------------
// Calls back into the running context from its memory handlers (the bus
// request catch-up, where Z80 code reaches the bus-release and reset
// registers through its 68000 window).

TEST_P(Z80BothLoops, SetOdometerFromAPageHandlerKeepsTimeConsistent) {
  Put(0, {0x00, 0x32, 0x00, 0x90});  // NOP ; LD (9000),A ; NOPs
  uint32_t inside = 0;
  gOnPageWrite = [&](uint32_t, uint32_t) {
    Z80SetOdometer(&z, 1000);
    inside = Z80ReadOdometer(&z);
  };
  Run(40);
  EXPECT_EQ(inside, 1000u);
  // From the write on: LD's 13 and six NOPs (the last overshoots by 2).
  EXPECT_EQ(Z80ReadOdometer(&z), 1000u + 13 + 24);
  EXPECT_EQ(z.Status & kZ80Running, 0u);
  EXPECT_EQ(Z80Exec(&z, 1037), -1);
  Z80Exec(&z, 1045);
  EXPECT_EQ(Z80ReadOdometer(&z), 1045u);
}

TEST_P(Z80BothLoops, ResetFromAPageHandlerTakesEffectAfterTheInstruction) {
  Put(0, {0x3E, 0x12,        // LD A,12
          0xDD, 0x21, 0x55, 0x55,  // LD IX,5555
          0x32, 0x00, 0x90,  // LD (9000),A -> resets the first time
          0x76});            // HALT
  int resets = 0;
  gOnPageWrite = [&](uint32_t, uint32_t) {
    if (resets++ == 0) {
      Z80Reset(&z);
      EXPECT_EQ(Z80GetPc(&z), -1);  // still inside the slice
    }
  };
  z.SP = 0x1234;
  Run(200);
  EXPECT_EQ(resets, 2);
  if (GetParam()) {
    EXPECT_EQ(ExecPcs(), (std::vector<uint32_t>{0, 2, 6, 0, 2, 6, 9}));
  }
  EXPECT_EQ(z.SP, 0);  // reset values where the second pass set nothing
  EXPECT_EQ(z.IY, 0xFFFF);
  EXPECT_EQ(z.IX, 0x5555);
  EXPECT_EQ(z.Status, kZ80Halted);
  EXPECT_EQ(Z80ReadOdometer(&z), 199u);
  EXPECT_EQ(Pc(), 10u);
}

TEST_P(Z80BothLoops, ResetFromAPageHandlerStopsABlockRepeat) {
  Put(0x7000, {0xED, 0xB0});  // LDIR into the handler pages
  Z80SetPc(&z, 0x7000);
  z.HL = 0x1000;
  z.DE = 0x9000;
  z.BC = 100;
  int writes = 0;
  gOnPageWrite = [&](uint32_t, uint32_t) {
    if (++writes == 3) Z80Reset(&z);
  };
  Run(10000);
  EXPECT_EQ(writes, 3);
  EXPECT_EQ(z.BC, 0);
  EXPECT_EQ(z.Status, 0u);
  // The slice goes on from the reset state: NOPs from 0 to the target.
  if (GetParam()) {
    auto pcs = ExecPcs();
    ASSERT_GE(pcs.size(), 3u);
    EXPECT_EQ(pcs[0], 0x7000u);
    EXPECT_EQ(pcs[1], 0u);
    EXPECT_EQ(pcs[2], 1u);
  }
  EXPECT_EQ(Z80ReadOdometer(&z), 10003u);
}

TEST_P(Z80BothLoops, NestedExecFromAHandlerDoesNothing) {
  Put(0, {0x32, 0x00, 0x90});
  int32_t nested = 99;
  uint32_t odo = 0;
  gOnPageWrite = [&](uint32_t, uint32_t) {
    nested = Z80Exec(&z, 100000);
    odo = Z80ReadOdometer(&z);
  };
  Run(1);
  EXPECT_EQ(nested, 0);
  EXPECT_EQ(odo, 0u);
  EXPECT_EQ(Z80ReadOdometer(&z), 13u);
  EXPECT_EQ(Pc(), 3u);
}

}  // namespace
