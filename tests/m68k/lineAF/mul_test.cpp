// MULU.W and MULS.W: the product and the data-dependent cycle count for every
// source word, the base count of every source mode, and the flags.
#include "lineaf_fixture.h"
#include "support/case_name.h"

using namespace lineaf_test;

namespace {

// The cost count n as the shifting description gives it: shift a copy of the
// source left sixteen times; MULU counts the 1 bits pushed out of bit 15,
// MULS the shifts after which bit 15 differs from what it was before.
uint32_t ShiftingCount(uint32_t s, bool isSigned) {
  uint32_t n = 0;
  for (int i = 0; i < 16; ++i) {
    const uint32_t before = s & 0x8000u;
    s = (s << 1) & 0xFFFFu;
    if (isSigned) n += (s & 0x8000u) != before;
    else n += before != 0;
  }
  return n;
}

using Multiply = LineAFTest;

TEST_F(Multiply, EverySourceWordGivesTheProductAndTheCycles) {
  for (int isSigned = 0; isSigned < 2; ++isSigned) {
    Code(0x1000, {isSigned ? 0xC1C1u : 0xC0C1u});  // MULS.W / MULU.W D1,D0
    for (uint32_t s = 0; s < 0x10000; ++s) {
      const uint32_t d = (s * 40503u + 0x1357u) & 0xFFFFu;
      c_.D[0] = 0xA5A50000u | d;  // the high words take no part
      c_.D[1] = 0x5A5A0000u | s;
      const uint32_t x = s & 1;
      SetCcr(x ? kX | kV | kC : kV | kC);
      const uint32_t cycles = Rerun();
      const uint32_t want = isSigned ? static_cast<uint32_t>(static_cast<int64_t>(static_cast<int16_t>(d)) *
                                                             static_cast<int16_t>(s))
                                     : d * s;
      ASSERT_EQ(c_.D[0], want) << isSigned << " " << s;
      ASSERT_EQ(Ccr(), (x ? kX : 0) | ((want >> 31) ? kN : 0) | (want == 0 ? kZ : 0)) << isSigned << " " << s;
      ASSERT_EQ(cycles, 38 + 2 * ShiftingCount(s, isSigned)) << isSigned << " " << s;
      ASSERT_EQ(c_.D[1], 0x5A5A0000u | s);
    }
  }
}

struct MulCase {
  uint32_t op, d, s, wantD, wantCcr, cycles;
};
class MulExamples : public LineAFTest, public ::testing::WithParamInterface<MulCase> {};

TEST_P(MulExamples, DocumentedResultsAndCosts) {
  const MulCase& p = GetParam();
  c_.D[0] = p.d;
  c_.D[1] = p.s;
  EXPECT_EQ(Step({p.op}), p.cycles);
  EXPECT_EQ(c_.D[0], p.wantD);
  EXPECT_EQ(Ccr(), p.wantCcr);
}
KIVO_PRINT_CASES_BY_NAME()

INSTANTIATE_TEST_SUITE_P(
    Documented, MulExamples,
    ::testing::Values(MulCase{0xC0C1, 0xFFFF, 0xFFFF, 0xFFFE0001, kN, 70},  // MULU: N is bit 31
                      MulCase{0xC0C1, 0xAAAA, 0xAAAA, 0x71C638E4, 0, 54},
                      MulCase{0xC1C1, 0xAAAA, 0xAAAA, 0x1C7238E4, 0, 68},
                      MulCase{0xC1C1, 0x8000, 0x8000, 0x40000000, 0, 40},
                      MulCase{0xC1C1, 0x0001, 0xFFFF, 0xFFFFFFFF, kN, 40},
                      MulCase{0xC1C1, 0x0001, 0x8000, 0xFFFF8000, kN, 40},
                      MulCase{0xC1C1, 0x0003, 0x5555, 0x0000FFFF, 0, 70},
                      MulCase{0xC0C1, 0x12340002, 0xFFFF0003, 0x00000006, 0, 42},
                      MulCase{0xC1C1, 0xFFFFFFFF, 0, 0, kZ, 38},
                      MulCase{0xC0C1, 0x1234, 0x1234, 0x014B5A90, 0, 48}),
    kivo_test::CaseNameBy<MulCase>([](const MulCase& c) { return "op" + kivo_test::CaseHex(c.op) + "_" + kivo_test::CaseHex(c.d) + "_by_" + kivo_test::CaseHex(c.s); }));

struct MulModeCase {
  uint32_t op;
  std::vector<uint32_t> ext;
  uint32_t cycles, reg, regAfter;
};
class MulModes : public LineAFTest, public ::testing::WithParamInterface<MulModeCase> {};

// Source word 0x0003 (MULU n = 2, MULS n = 2) at 0x3000 for every memory
// mode; the immediate is the same word.
TEST_P(MulModes, BaseCountOfTheSourceMode) {
  const MulModeCase& p = GetParam();
  TestPoke16(0x3000, 0x0003);
  c_.A[0] = 0x3000;
  c_.A[1] = 0x3002;
  c_.A[7] = 0x3000;
  c_.D[2] = 0x10;
  c_.D[3] = 0xFFFF1FF0;
  c_.D[1] = 5;
  Code(0x1000, {p.op});
  uint32_t a = 0x1002;
  for (uint32_t e : p.ext) TestPoke16(a, e), a += 2;
  EXPECT_EQ(Rerun(), p.cycles + 4) << std::hex << p.op;
  EXPECT_EQ(c_.D[1], 15u) << std::hex << p.op;
  EXPECT_EQ(c_.A[p.reg], p.regAfter) << std::hex << p.op;
  EXPECT_EQ(c_.Pc, 0x1002u + 2 * p.ext.size());
}
INSTANTIATE_TEST_SUITE_P(
    Modes, MulModes,
    ::testing::Values(MulModeCase{0xC2D0, {}, 42, 0, 0x3000},                // MULU.W (A0),D1
                      MulModeCase{0xC3D8, {}, 42, 0, 0x3002},                // MULS.W (A0)+,D1
                      MulModeCase{0xC2DF, {}, 42, 7, 0x3002},                // MULU.W (A7)+,D1
                      MulModeCase{0xC3E1, {}, 44, 1, 0x3000},                // MULS.W -(A1),D1
                      MulModeCase{0xC2E8, {0x0000}, 46, 0, 0x3000},          // (0,A0)
                      MulModeCase{0xC2F0, {0x20F0}, 48, 0, 0x3000},          // (-16,A0,D2.W)
                      MulModeCase{0xC2F8, {0x3000}, 46, 0, 0x3000},          // (xxx).W
                      MulModeCase{0xC2F9, {0x0000, 0x3000}, 50, 0, 0x3000},  // (xxx).L
                      MulModeCase{0xC2FA, {0x1FFE}, 46, 0, 0x3000},          // (d16,PC): 0x1002 + 0x1FFE
                      MulModeCase{0xC2FB, {0x300E}, 48, 0, 0x3000},          // (14,PC,D3.W): 0x1002 + 14 + 0x1FF0
                      MulModeCase{0xC2FC, {0x0003}, 42, 0, 0x3000}),
    kivo_test::CaseName{});        // #imm
TEST_F(Multiply, SourceAddressesOfThePcAndDisplacementModes) {
  // (d16,A0) reads 0x4000 and -(A7) reads 0x2FFE: place 3 there and 0 at
  // 0x3000 to show the address used.
  TestPoke16(0x4000, 0x0003);
  TestPoke16(0x2FFE, 0x0003);
  c_.A[0] = 0x3000;
  c_.A[7] = 0x3000;
  c_.D[1] = 5;
  EXPECT_EQ(Step({0xC2E8, 0x1000}), 46u + 4);
  EXPECT_EQ(c_.D[1], 15u);
  c_.D[1] = 5;
  EXPECT_EQ(Step({0xC2E7}), 44u + 4);
  EXPECT_EQ(c_.D[1], 15u);
  EXPECT_EQ(c_.A[7], 0x2FFEu);
}

}  // namespace
