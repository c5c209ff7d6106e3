// CMP, CMPA, CMPM, EOR, AND, ADD, ADDA and EXG: documented results and
// cycles, same-register operands, long word order on the bus, what the hooks
// see, the illegal neighbours in lines B to E, and the line A and F traps.
#include "lineaf_fixture.h"
#include "support/case_name.h"

using namespace lineaf_test;

namespace {

struct OpCase {
  const char* what;
  std::vector<uint32_t> words;
  uint32_t d0, d1, a0, ccrIn;
  uint32_t wantD0, wantD1, wantA0, wantCcr, cycles;
};
class Operations : public LineAFTest, public ::testing::WithParamInterface<OpCase> {};

// Memory: the long 0x00000100 at 0x3000 and the long 0x00000004 at 0x2FFC;
// the code at 0x1000.
TEST_P(Operations, ResultFlagsAndCycles) {
  const OpCase& p = GetParam();
  TestPoke32(0x2FFC, 0x00000004);
  TestPoke32(0x3000, 0x00000100);
  c_.D[0] = p.d0;
  c_.D[1] = p.d1;
  c_.A[0] = p.a0;
  SetCcr(p.ccrIn);
  Code(0x1000, {});
  uint32_t a = 0x1000;
  for (uint32_t w : p.words) TestPoke16(a, w), a += 2;
  EXPECT_EQ(Rerun(), p.cycles) << p.what;
  EXPECT_EQ(c_.D[0], p.wantD0) << p.what;
  EXPECT_EQ(c_.D[1], p.wantD1) << p.what;
  EXPECT_EQ(c_.A[0], p.wantA0) << p.what;
  EXPECT_EQ(Ccr(), p.wantCcr) << p.what;
  EXPECT_EQ(c_.Pc, 0x1000u + 2 * p.words.size()) << p.what;
}
KIVO_PRINT_CASES_BY_NAME()

INSTANTIATE_TEST_SUITE_P(
    Documented, Operations,
    ::testing::Values(
        // CMP / CMPA / CMPM
        OpCase{"CMP.B D1,D0 overflow", {0xB001}, 0x12345680, 1, 0, kX, 0x12345680, 1, 0, kX | kV, 4},
        OpCase{"CMP.W D1,D0 borrow", {0xB041}, 0xFFFF0000, 0x00000001, 0, 0, 0xFFFF0000, 1, 0, kN | kC, 4},
        OpCase{"CMP.L equal", {0xB081}, 7, 7, 0, kN | kV | kC, 7, 7, 0, kZ, 6},
        OpCase{"CMP.L #imm,D0", {0xB0BC, 0x0000, 0x0007}, 7, 0, 0, 0, 7, 0, 0, kZ, 14},
        OpCase{"CMP.W A0,D0 low words", {0xB048}, 0x00001234, 0, 0xFFFF1234, 0, 0x1234, 0, 0xFFFF1234, kZ, 4},
        OpCase{"CMPA.W #0x8000,A0 sign-extends", {0xB0FC, 0x8000}, 0, 0, 0xFFFF8000, 0, 0, 0, 0xFFFF8000, kZ, 10},
        OpCase{"CMPA.W #0x8000,A0 32-bit compare", {0xB0FC, 0x8000}, 0, 0, 0x00008000, 0, 0, 0, 0x8000, kC, 10},
        OpCase{"CMPA.W D0,A0 whole A0", {0xB0C0}, 0x00011234, 0, 0x00001234, 0, 0x11234, 0, 0x1234, kZ, 6},
        OpCase{"CMPA.L (A0)+,A0 uses the stepped A0", {0xB1D8}, 0, 0, 0x3000, 0, 0, 0, 0x3004, 0, 14},
        OpCase{"CMPA.L -(A0),A0", {0xB1E0}, 0, 0, 0x3000, 0, 0, 0, 0x2FFC, 0, 16},
        OpCase{"CMPM.W (A0)+,(A0)+", {0xB148}, 0, 0, 0x3000, kZ, 0, 0, 0x3004, 0, 12},  // 0x0100 - 0x0000
        // EOR / AND
        OpCase{"EOR.B D1,D0", {0xB300}, 0x123456FF, 0x0F, 0, kX | kC | kV, 0x123456F0, 0xF, 0, kX | kN, 4},
        OpCase{"EOR.L D0,D1", {0xB181}, 0x80000000, 1, 0, 0, 0x80000000, 0x80000001, 0, kN, 8},
        OpCase{"AND.B D1,D0 upper bits kept", {0xC001}, 0xABCDEFF0, 0x0F, 0, kX | kV | kC, 0xABCDEF00, 0xF, 0,
               kX | kZ, 4},
        OpCase{"AND.L D0,D0", {0xC080}, 0x80000001, 0, 0, 0, 0x80000001, 0, 0, kN, 8},
        OpCase{"AND.L #imm,D0", {0xC0BC, 0x8000, 0x0000}, 0xFFFFFFFF, 0, 0, 0, 0x80000000, 0, 0, kN, 16},
        OpCase{"AND.B #imm high byte ignored", {0xC03C, 0xAB0F}, 0xFF, 0, 0, 0, 0x0F, 0, 0, 0, 8},
        OpCase{"AND.L -(A0),D0", {0xC0A0}, 0xFFFFFFFF, 0, 0x3000, 0, 4, 0, 0x2FFC, 0, 16},
        // ADD
        OpCase{"ADD.B #1 wraps", {0xD03C, 0x0001}, 0x123456FF, 0, 0, 0, 0x12345600, 0, 0, kX | kZ | kC, 8},
        OpCase{"ADD.B 0x7F + 1", {0xD001}, 0x7F, 1, 0, kX | kC, 0x80, 1, 0, kN | kV, 4},
        OpCase{"ADD.W 0xFFFF + 1", {0xD041}, 0xAAAAFFFF, 1, 0, 0, 0xAAAA0000, 1, 0, kX | kZ | kC, 4},
        OpCase{"ADD.L 0x80000000 twice", {0xD081}, 0x80000000, 0x80000000, 0, 0, 0, 0x80000000, 0,
               kX | kZ | kV | kC, 8},
        OpCase{"ADD.B D0,D0 clears X", {0xD000}, 0, 0, 0, kX, 0, 0, 0, kZ, 4},
        OpCase{"ADD.L A0,D0", {0xD088}, 1, 0, 0x00FF0000, 0, 0x00FF0001, 0, 0x00FF0000, 0, 8},
        OpCase{"ADD.W A0,D0 low word", {0xD048}, 1, 0, 0x00FF0002, 0, 3, 0, 0x00FF0002, 0, 4},
        OpCase{"ADD.L #imm", {0xD0BC, 0x0001, 0x0000}, 1, 0, 0, 0, 0x10001, 0, 0, 0, 16},
        OpCase{"ADD.B (A0)+ at the top of the address space", {0xD018}, 0, 0, 0xFFFFFFFF, 0, 0, 0, 0, kZ, 8},
        // ADDA
        OpCase{"ADDA.W D0,A0 sign-extends", {0xD0C0}, 0x12348000, 0, 0x00010000, kZ | kC, 0x12348000, 0, 0x8000,
               kZ | kC, 8},
        OpCase{"ADDA.W A0,A0", {0xD0C8}, 0, 0, 0x00FF8001, 0, 0, 0, 0x00FF0002, 0, 8},
        OpCase{"ADDA.L #1 wraps, flags kept", {0xD1FC, 0x0000, 0x0001}, 0, 0, 0xFFFFFFFF, kX | kN | kV, 0, 0, 0,
               kX | kN | kV, 16},
        OpCase{"ADDA.W (A0)+,A0", {0xD0D8}, 0, 0, 0x3000, 0, 0, 0, 0x3002, 0, 12},   // 0x3000 holds 0x0000
        OpCase{"ADDA.W -(A0),A0", {0xD0E0}, 0, 0, 0x3000, 0, 0, 0, 0x3002, 0, 14},   // 0x0004 at 0x2FFE
        OpCase{"ADDA.L (A0)+,A0", {0xD1D8}, 0, 0, 0x3000, 0, 0, 0, 0x3104, 0, 14},
        OpCase{"ADDA.L -(A0),A0", {0xD1E0}, 0, 0, 0x3000, 0, 0, 0, 0x3000, 0, 16},  // 0x2FFC + 4
        // EXG
        OpCase{"EXG D0,A0", {0xC188}, 0x12345678, 0, 0x00FF0000, kN | kC, 0x00FF0000, 0, 0x12345678, kN | kC, 6},
        OpCase{"EXG D0,D1", {0xC141}, 1, 2, 0, kZ, 2, 1, 0, kZ, 6},
        OpCase{"EXG D0,D0", {0xC140}, 5, 0, 0, 0, 5, 0, 0, 0, 6}),
    kivo_test::CaseName{});

TEST_F(Operations, ExgWithA7LeavesTheOtherStackPointer) {
  c_.A[7] = 0x8000;
  c_.OtherSp = 0x6000;
  c_.A[0] = 0x1234;
  EXPECT_EQ(Step({0xC14F}), 6u);  // EXG A0,A7
  EXPECT_EQ(c_.A[7], 0x1234u);
  EXPECT_EQ(c_.A[0], 0x8000u);
  EXPECT_EQ(c_.OtherSp, 0x6000u);
}

TEST_F(Operations, CmpmByteThroughA7StepsByTwo) {
  c_.A[7] = 0x3000;
  c_.A[1] = 0x4000;
  TestPoke8(0x3000, 5);
  TestPoke8(0x3002, 5);
  EXPECT_EQ(Step({0xBF0F}), 12u);  // CMPM.B (A7)+,(A7)+
  EXPECT_EQ(c_.A[7], 0x3004u);
  EXPECT_EQ(Ccr(), kZ);
  EXPECT_EQ(Step({0xB308}), 12u);  // CMPM.B (A0)+,(A1)+
  EXPECT_EQ(c_.A[0], 1u);
  EXPECT_EQ(c_.A[1], 0x4001u);
}

// ---------------------------------------------------------------------------
// Long word order on the bus: -(An) longs low word first (main options), high
// word first on the sub options; every other long high word first.

struct OrderCase {
  const char* what;
  uint32_t op;
  bool sub;
  std::vector<std::string> accesses;
};
class LongWordOrder : public LineAFTest, public ::testing::WithParamInterface<OrderCase> {
 protected:
  LongWordOrder() : LineAFTest(GetParam().sub ? TestSubCpu() : TestCpu()) {}
};

TEST_P(LongWordOrder, HalvesInTheDocumentedOrder) {
  const OrderCase& p = GetParam();
  c_.A[1] = 0x200010;
  c_.A[2] = 0x300000;
  c_.D[0] = 0x11112222;
  LogHooks();
  Step({p.op});
  std::vector<std::string> got;
  for (const auto& e : g_events)
    if ((e.what == "r2" || e.what == "w2") && e.address < 0x400000)
      got.push_back(e.what + ":" + std::to_string(e.address - 0x200000));
  EXPECT_EQ(got, p.accesses) << p.what;
  size_t hooks = 0;
  for (const auto& e : g_events) hooks += e.what == "rl" || e.what == "wl";
  EXPECT_EQ(hooks, p.accesses.size() / 2) << p.what;
}
// Offsets from 0x200000; A1 = 0x200010, so -(A1) is at 12 and 14.
INSTANTIATE_TEST_SUITE_P(
    Orders, LongWordOrder,
    ::testing::Values(OrderCase{"CMP.L -(A1),D0", 0xB0A1, false, {"r2:14", "r2:12"}},
                      OrderCase{"CMPA.L -(A1),A0", 0xB1E1, false, {"r2:14", "r2:12"}},
                      OrderCase{"CMP.L (A1),D0", 0xB091, false, {"r2:16", "r2:18"}},
                      OrderCase{"ADD.L -(A1),D0", 0xD0A1, false, {"r2:14", "r2:12"}},
                      OrderCase{"ADDA.L -(A1),A0", 0xD1E1, false, {"r2:14", "r2:12"}},
                      OrderCase{"AND.L -(A1),D0", 0xC0A1, false, {"r2:14", "r2:12"}},
                      OrderCase{"ADD.L D0,-(A1)", 0xD1A1, false, {"r2:14", "r2:12", "w2:14", "w2:12"}},
                      OrderCase{"AND.L D0,-(A1)", 0xC1A1, false, {"r2:14", "r2:12", "w2:14", "w2:12"}},
                      OrderCase{"EOR.L D0,-(A1)", 0xB1A1, false, {"r2:14", "r2:12", "w2:14", "w2:12"}},
                      OrderCase{"ADD.L D0,(A1)", 0xD191, false, {"r2:16", "r2:18", "w2:16", "w2:18"}},
                      OrderCase{"EOR.L D0,(A1)+", 0xB199, false, {"r2:16", "r2:18", "w2:16", "w2:18"}},
                      OrderCase{"CMPM.L (A1)+,(A2)+", 0xB589, false, {"r2:16", "r2:18", "r2:1048576", "r2:1048578"}},
                      OrderCase{"sub: EOR.L D0,-(A1)", 0xB1A1, true, {"r2:12", "r2:14", "w2:12", "w2:14"}},
                      OrderCase{"sub: ADD.L -(A1),D0", 0xD0A1, true, {"r2:12", "r2:14"}}),
    kivo_test::CaseName{});

// A read-modify-write: both hooks at one address, the register unchanged
// while they run, the new X in the write hook while SR's low byte still
// holds the condition codes of the instruction before.
TEST_F(Operations, ReadModifyWriteHookView) {
  struct View {
    uint32_t a0, x, srLow;
  };
  static std::vector<View> seen;
  seen.clear();
  auto look = [] {
    const M68kContext& c = *TestCpu().Context;
    seen.push_back({c.A[0], c.XFlag, c.Sr & 0x1Fu});
  };
  TestCallbacks.ReadWord = look;
  TestCallbacks.WriteWord = look;
  c_.A[0] = 0x3002;
  c_.D[1] = 1;
  TestPoke16(0x3000, 0xFFFF);
  SetCcr(kN);
  EXPECT_EQ(Step({0xD360}), 14u);  // ADD.W D1,-(A0)
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].a0, 0x3002u);
  EXPECT_EQ(seen[1].a0, 0x3002u);
  EXPECT_EQ(seen[0].x, 0u);
  EXPECT_EQ(seen[1].x, 1u);
  EXPECT_EQ(seen[1].srLow, kN);
  EXPECT_EQ(TestPeek16(0x3000), 0u);
  EXPECT_EQ(c_.A[0], 0x3000u);
  EXPECT_EQ(Ccr(), kX | kZ | kC);
}

// A source read sees the destination register unchanged, and the source's
// register is updated before the operation.
TEST_F(Operations, SourceReadHookSeesTheOldRegisters) {
  static uint32_t a0AtRead, d0AtRead;
  TestCallbacks.ReadWord = [] {
    a0AtRead = TestCpu().Context->A[0];
    d0AtRead = TestCpu().Context->D[0];
  };
  c_.A[0] = 0x3000;
  c_.D[0] = 5;
  TestPoke16(0x3000, 7);
  EXPECT_EQ(Step({0xD058}), 8u);  // ADD.W (A0)+,D0
  EXPECT_EQ(a0AtRead, 0x3000u);
  EXPECT_EQ(d0AtRead, 5u);
  EXPECT_EQ(c_.D[0], 12u);
  EXPECT_EQ(c_.A[0], 0x3002u);
}

// The hook record's PC for a data access is the last instruction word read
// before it: the opcode without extension words, else the last extension word.
TEST_F(Operations, HookPcOfASourceReadIsTheLastWordFetched) {
  struct PcCase {
    std::vector<uint32_t> words;
    uint32_t pc;
  };
  const PcCase cases[] = {
      {{0xB050}, 0x1000},                  // CMP.W (A0),D0
      {{0xC2E0}, 0x1000},                  // MULU.W -(A0),D1
      {{0xD068, 0x0010}, 0x1002},          // ADD.W (16,A0),D0
      {{0xB079, 0x0000, 0x3000}, 0x1004},  // CMP.W (xxx).L,D0
      {{0xC3FB, 0x0000}, 0x1002},          // MULS.W (0,PC,D0.W),D1
  };
  for (const PcCase& p : cases) {
    static uint32_t pcAtRead;
    pcAtRead = 0;
    TestCallbacks.ReadWord = [] { pcAtRead = TestCpuHooks.Record.Pc; };
    c_.A[0] = 0x3000;
    c_.D[0] = 0;
    uint32_t a = 0x1000;
    for (uint32_t w : p.words) TestPoke16(a, w), a += 2;
    Rerun();
    EXPECT_EQ(pcAtRead, p.pc) << std::hex << p.words[0];
  }
}

// Bus devices read the odometer as it stood before the instruction during
// all of its accesses, data-dependent counts included.
TEST_F(Operations, OdometerDuringTheAccessesIsTheInstructionStart) {
  static std::vector<uint32_t> seen;
  seen.clear();
  g_onBus = [this](char, int, uint32_t a, uint32_t) {
    if (a >= 0x200000) seen.push_back(cpu_.ReadOdometer());
  };
  c_.A[0] = 0x200000;
  c_.A[1] = 0x200010;
  TestPoke16(0x200000, 0xFFFF);
  // MULU.W (A0),D1 (42 + 32); ADD.L D0,-(A1) (22)
  Code(0x1000, {0xC2D0, 0xD1A1});
  c_.Pc = 0x1000;
  c_.Odometer = 500;
  cpu_.Run(500 + 75);
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0], 500u);
  for (size_t i = 1; i < 5; ++i) EXPECT_EQ(seen[i], 500u + 74u);
  EXPECT_EQ(c_.Odometer, 500u + 74u + 22u);
}

// ---------------------------------------------------------------------------
// Illegal neighbours and line traps.

class Neighbours : public LineAFTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(Neighbours, InvalidFormsTakeTheIllegalInstructionException) {
  const uint32_t op = GetParam();
  c_.Sr = 0x2704;
  EXPECT_EQ(Step({op, 0x1234, 0x5678}), 34u) << std::hex << op;
  EXPECT_EQ(c_.Pc, VectorTarget(4)) << std::hex << op;
  EXPECT_EQ(TestPeek32(0x8000 - 4), 0x1000u) << std::hex << op;
  EXPECT_EQ(TestPeek16(0x8000 - 6), 0x2704u) << std::hex << op;
}
INSTANTIATE_TEST_SUITE_P(Illegal, Neighbours,
                         ::testing::Values(0xB008, 0xB03D, 0xB0FF, 0xB13A, 0xB13C, 0xB1FD, 0xC008, 0xC03D, 0xC0C8,
                                           0xC1FD, 0xC13A, 0xC180, 0xCF87, 0xD008, 0xD03D, 0xD0FD, 0xD13A, 0xD1FF,
                                           0xE0C0, 0xE0CF, 0xE0FA, 0xE0FC, 0xE8D0, 0xEFF9),
    kivo_test::CaseName{});

TEST_F(Operations, NeighbouringValidFormsDecodeToTheirFamilies) {
  const DecodeMap& map = *cpu_.Decode;
  const std::pair<uint32_t, const char*> cases[] = {
      {0xB108, "CMPM.b"}, {0xC100, "ABCD"}, {0xC108, "ABCD"},  {0xC140, "EXG"},     {0xC148, "EXG"},
      {0xC188, "EXG"},    {0xD100, "ADDX.b"}, {0xD1C8, "ADDA.l"}, {0xE0D0, "ASR mem"}, {0xE7F9, "ROL mem"},
      {0xB1C8, "CMPA.l"}, {0xD240, "ADD.w"}, {0xD350, "ADD.w"}, {0xC0FC, "MULU"},    {0xC1FC, "MULS"}};
  for (const auto& [op, name] : cases) EXPECT_EQ(map.names[map.family[op]], name) << std::hex << op;
}

struct LineCase {
  uint32_t opcode, vector;
};
class LineTraps : public LineAFTest, public ::testing::WithParamInterface<LineCase> {};

// From user mode with T set, at a PC whose top byte is 1: the frame goes on
// the supervisor stack with the opcode's full address, S set, T cleared, the
// live condition codes stacked and kept.
TEST_P(LineTraps, FromUserModeWithTraceAndATopByte) {
  const LineCase& p = GetParam();
  c_.Sr = 0x8015;
  c_.A[7] = 0x5000;     // USP
  c_.OtherSp = 0x8000;  // SSP
  LogHooks();
  Code(0x1000, {p.opcode});
  c_.Pc = 0x01001000;
  c_.Odometer = 0;
  cpu_.Run(1);
  EXPECT_EQ(c_.Odometer, 34u);
  EXPECT_EQ(c_.Pc, VectorTarget(p.vector));
  EXPECT_EQ(c_.A[7], 0x8000u - 6);
  EXPECT_EQ(c_.OtherSp, 0x5000u);
  EXPECT_EQ(c_.Sr, 0x2015u);
  EXPECT_EQ(TestPeek16(0x8000 - 6), 0x8015u);
  EXPECT_EQ(TestPeek32(0x8000 - 4), 0x01001000u);
  const auto rl = Events("rl");
  ASSERT_EQ(rl.size(), 1u);
  EXPECT_EQ(rl[0].address, p.vector * 4);
  EXPECT_EQ(rl[0].pc, 0x01000FFEu);  // the opcode's address minus 2
}
INSTANTIATE_TEST_SUITE_P(Lines, LineTraps,
                         ::testing::Values(LineCase{0xA000, 10}, LineCase{0xAFFF, 10}, LineCase{0xF000, 11},
                                           LineCase{0xFFFF, 11}),
    kivo_test::CaseName{});

}  // namespace
