// Shifts and rotates: register forms with every count 0-63 against a model
// that takes the one-bit steps one at a time, the documented edge cases, and
// the one-bit memory forms with their access order and cycles.
#include "lineaf_fixture.h"
#include "support/case_name.h"

using namespace lineaf_test;

namespace {

// Runs single shift and rotate instructions through the fixture and compares the operand, the five
// condition codes and the cycle count with expected values. ShiftOp and MemShiftOp build the
// opcodes; the sweeping tests take their expected values from Stepwise, while ShiftEdges and
// MemShiftModes check literal results. The enumerators are the opcode's two-bit kind field and
// also the bounds of the 0 to 3 loops, so their values must stay as they are. Registers, memory
// and flags are set again before every run, because the instruction overwrites them.
enum Kind { kAs = 0, kLs = 1, kRox = 2, kRo = 3 };

// Register form: count 1-8 (0 = 8) or the number of the count register.
uint32_t ShiftOp(int kind, bool left, int sizeCode, bool registerCount, uint32_t countField, uint32_t dy) {
  // The mask turns a count of 8 into field 0. Kind 0, left, size 0, opcode count 1 on D0 gives
  // 0xE000 + 0x200 + 0x100 = 0xE300, the ASL.B #1 of the edge table. With registerCount the same
  // field names a data register instead: LSR.L D1,D0 is 0xE2A8.
  return 0xE000u | (countField & 7u) << 9 | (left ? 0x100u : 0u) | static_cast<uint32_t>(sizeCode) << 6 |
         (registerCount ? 0x20u : 0u) | static_cast<uint32_t>(kind) << 3 | (dy & 7u);
}

// The value holds only the operand's own 8, 16 or 32 bits, so callers must add back the untouched
// upper register bits. The ccr uses the fixture's bit layout and compares directly with Ccr().
struct Model {
  uint32_t value, ccr;
};

// n one-bit steps of the kind, each applied on its own.
Model Stepwise(int kind, bool left, int bytes, uint32_t v, uint32_t n, uint32_t x) {
  const uint32_t w = 8u * bytes;
  // The long size has its own case because shifting a 32-bit one by 32 is undefined in C++.
  const uint32_t mask = bytes == 4 ? 0xFFFFFFFFu : (1u << w) - 1u;
  const uint32_t msb = 1u << (w - 1);
  v &= mask;
  // These starting values are the answer for a count of zero, when the loop never runs: C equals X
  // for the rotates through X and is 0 for the other kinds. Otherwise the last step decides C.
  uint32_t c = kind == kRox ? x : 0, ov = 0;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t out;
    const uint32_t before = v;
    if (left) {
      out = (v & msb) ? 1 : 0;
      v = (v << 1) & mask;
      // X must still be the value from before this step here; it takes the outgoing bit only at
      // the end of the loop body. The operand and X thus form one ring of 9, 17 or 33 bits.
      if (kind == kRox) v |= x;
      if (kind == kRo) v |= out;
      // Overflow is sticky: one sign change at any step sets it for good. ASL.B #2 of 0x40 goes
      // 0x40, 0x80, 0x00, so the final sign equals the first and V is still set. Comparing only
      // the first and last values would miss this.
      if (kind == kAs && ((v ^ before) & msb)) ov = 1;
    } else {
      out = v & 1u;
      v >>= 1;
      // The old sign bit is put back after the logical shift, so the sign never changes and V
      // stays 0 for right shifts.
      if (kind == kAs) v |= before & msb;
      if (kind == kRox && x) v |= msb;
      if (kind == kRo && out) v |= msb;
    }
    c = out;
    // Plain rotates leave X alone, so their final X is the one passed in, whatever the count.
    if (kind != kRo) x = out;
  }
  const uint32_t nf = (v & msb) ? kN : 0, zf = v == 0 ? kZ : 0;
  return {v, (x ? kX : 0) | nf | zf | (ov ? kV : 0) | (c ? kC : 0)};
}

using Shifts = LineAFTest;

// Every kind, direction and size, register counts 0-63 and opcode counts
// 1-8, on operands that exercise the sign bit, the ends and X.
TEST_F(Shifts, EveryCountMatchesTheOneBitSteps) {
  const uint32_t values[] = {0x00000000, 0x00000001, 0x80000000, 0xFFFFFFFF, 0x7FFFFFFF, 0x12345678,
                             0x89ABCDEF, 0x00008001, 0x00000080, 0x0000FF00, 0x55555555, 0xC0000003};
  int checked = 0;
  for (int kind = 0; kind < 4; ++kind)
    for (int left = 0; left < 2; ++left)
      for (int z = 0; z < 3; ++z) {
        const int bytes = z == 0 ? 1 : z == 1 ? 2 : 4;
        // Selects the register bits that a byte or word operation must preserve, 0xFFFFFF00 for a
        // byte. A long has none, and its separate case also avoids a shift by 32.
        const uint32_t keep = bytes == 4 ? 0 : ~((1u << (8 * bytes)) - 1u);
        for (int form = 0; form < 2; ++form) {
          const bool reg = form == 1;
          const uint32_t counts = reg ? 64 : 8;
          for (uint32_t count = 0; count < counts; ++count) {
            // The register form names D1 as count register, so the opcode stays the same for all
            // 64 counts and only D1 changes. The other form puts the count in the opcode itself.
            const uint32_t op = ShiftOp(kind, left, z, reg, reg ? 1 : count, 0);
            Code(0x1000, {op});
            // Field 0 means eight steps in the opcode form but a register count of 0 means none,
            // so the model needs the translated number.
            const uint32_t n = reg ? count : (count == 0 ? 8 : count);
            for (uint32_t v : values)
              for (uint32_t x = 0; x < 2; ++x) {
                c_.D[0] = v;
                c_.D[1] = count | 0xFFFFFFC0u;  // bits 6-31 of the count register are ignored
                // Entering with all five flags set exposes a flag that is not cleared, and
                // entering with none set exposes one that is not raised.
                SetCcr(x ? kX | kN | kZ | kV | kC : 0);
                const uint32_t cycles = Rerun();
                const Model m = Stepwise(kind, left, bytes, v, n, x);
                const std::string what = "op " + std::to_string(op) + " v " + std::to_string(v) + " n " +
                                         std::to_string(n) + " x " + std::to_string(x);
                ASSERT_EQ(c_.D[0], (v & keep) | m.value) << what;
                ASSERT_EQ(Ccr(), m.ccr) << what;
                // Each step costs two cycles on top of a base of 6, or 8 for longs: a long by 63
                // takes 8 + 126 = 134.
                ASSERT_EQ(cycles, (bytes == 4 ? 8u : 6u) + 2 * n) << what;
                ASSERT_EQ(c_.D[1], count | 0xFFFFFFC0u) << what;
                ++checked;
              }
          }
        }
      }
  // The product is 41472 runs. It catches a loop bound or operand list that shrinks unnoticed;
  // adding an operand means changing the 12.
  EXPECT_EQ(checked, 4 * 2 * 3 * (64 + 8) * 12 * 2);
}

// The d1 value matters only where the opcode takes its count from D1, and x is 0 or 1.
struct EdgeCase {
  const char* what;
  uint32_t op, d0, d1, x, wantD0, wantCcr, cycles;
};
// Expected values here are literals, independent of Stepwise. Rotates through X repeat after
// operand width plus one steps: ROXL.B by 63 is 7 turns of 9 and changes nothing, while ROXR.W by
// 63 is 3 turns of 17 plus 12 steps.
class ShiftEdges : public LineAFTest, public ::testing::WithParamInterface<EdgeCase> {};

TEST_P(ShiftEdges, ResultFlagsAndCycles) {
  const EdgeCase& e = GetParam();
  c_.D[0] = e.d0;
  c_.D[1] = e.d1;
  // N, Z, V and C enter clear, so each one in wantCcr was raised by the instruction.
  SetCcr(e.x ? kX : 0);
  EXPECT_EQ(Step({e.op}), e.cycles) << e.what;
  EXPECT_EQ(c_.D[0], e.wantD0) << e.what;
  EXPECT_EQ(Ccr(), e.wantCcr) << e.what;
}
KIVO_PRINT_CASES_BY_NAME()

INSTANTIATE_TEST_SUITE_P(
    Documented, ShiftEdges,
    ::testing::Values(
        EdgeCase{"ASL.B #1 keeps bits 8-31", 0xE300, 0x12345640, 0, 0, 0x12345680, kN | kV, 8},
        EdgeCase{"ASL.B #2 sign changes and changes back: V", 0xE500, 0x40, 0, 0, 0, kX | kZ | kV | kC, 10},
        EdgeCase{"ASL.B #2 sign kept", 0xE500, 0xE0, 0, 0, 0x80, kX | kN | kC, 10},
        EdgeCase{"ASL.B #7 of 0xFF", 0xEF00, 0xFF, 0, 0, 0x80, kX | kN | kC, 20},
        EdgeCase{"ASL.B #8 of 0xFF", 0xE100, 0xFF, 0, 0, 0, kX | kZ | kV | kC, 22},
        EdgeCase{"ASL.L by 40 of 1", 0xE3A0, 1, 40, 0, 0, kZ | kV, 88},
        EdgeCase{"ASL.L by 40 of 0", 0xE3A0, 0, 40, 1, 0, kZ, 88},
        EdgeCase{"ASL.W by 16 keeps the upper word", 0xE360, 0xABCD0001, 16, 0, 0xABCD0000, kX | kZ | kV | kC, 38},
        EdgeCase{"ASL.L by 0 keeps X", 0xE3A0, 0x80000000, 0, 1, 0x80000000, kX | kN, 8},
        EdgeCase{"ASL.L by 64 is by 0", 0xE3A0, 0x80000000, 64, 1, 0x80000000, kX | kN, 8},
        EdgeCase{"ROXL.B by 0: C = X", 0xE330, 0x55, 0, 1, 0x55, kX | kC, 6},
        EdgeCase{"ROR.B by 0: C = 0, X kept", 0xE238, 0x55, 0, 1, 0x55, kX, 6},
        EdgeCase{"LSR.L by 0x41 is by 1", 0xE2A8, 0x80000001, 0x41, 0, 0x40000000, kX | kC, 10},
        EdgeCase{"LSL.L D0,D0 counts before the shift", 0xE1A8, 4, 0, 0, 0x40, 0, 16},
        EdgeCase{"ASR.B #8 of 0x80", 0xE000, 0x80, 0, 0, 0xFF, kX | kN | kC, 22},
        EdgeCase{"ASR.W #1 of 0x8001", 0xE240, 0x8001, 0, 0, 0xC000, kX | kN | kC, 8},
        EdgeCase{"ASR.L by 32 of a negative", 0xE2A0, 0x80000000, 32, 0, 0xFFFFFFFF, kX | kN | kC, 72},
        EdgeCase{"ASR.L by 32 of a positive", 0xE2A0, 0x40000000, 32, 1, 0, kZ, 72},
        EdgeCase{"ASR.L by 63", 0xE2A0, 0x7FFFFFFF, 63, 1, 0, kZ, 134},
        EdgeCase{"LSR.B #8 of 0x80", 0xE008, 0x80, 0, 0, 0, kX | kZ | kC, 22},
        EdgeCase{"LSR.W by 16 of 0x8000", 0xE268, 0x8000, 16, 0, 0, kX | kZ | kC, 38},
        EdgeCase{"LSR.W by 17 of 0xFFFF", 0xE268, 0xFFFF, 17, 1, 0, kZ, 40},
        EdgeCase{"LSL.L by 32 of 1", 0xE3A8, 1, 32, 0, 0, kX | kZ | kC, 72},
        EdgeCase{"LSL.L by 33", 0xE3A8, 0xFFFFFFFF, 33, 1, 0, kZ, 74},
        EdgeCase{"LSR.L by 32", 0xE2A8, 0x80000000, 32, 0, 0, kX | kZ | kC, 72},
        EdgeCase{"LSR.L by 63", 0xE2A8, 0xFFFFFFFF, 63, 1, 0, kZ, 134},
        EdgeCase{"ROXL.B #1 of 0x80", 0xE310, 0x80, 0, 0, 0, kX | kZ | kC, 8},
        EdgeCase{"ROXR.B #1 of 1 with X", 0xE210, 0x01, 0, 1, 0x80, kX | kN | kC, 8},
        EdgeCase{"ROXL.B by 9 is a full turn", 0xE330, 0x5A, 9, 1, 0x5A, kX | kC, 24},
        EdgeCase{"ROXL.B by 63 is a full turn", 0xE330, 0x5A, 63, 0, 0x5A, 0, 132},
        EdgeCase{"ROXR.W by 63 is by 12", 0xE270, 0x1234, 63, 0, 0x4681, 0, 132},
        EdgeCase{"ROXL.L by 63 is by 30", 0xE3B0, 0x12345678, 63, 0, 0x02468ACF, 0, 134},
        EdgeCase{"ROXR.L by 33 is a full turn", 0xE2B0, 0x12345678, 33, 1, 0x12345678, kX | kC, 74},
        EdgeCase{"ROXL.L by 32", 0xE3B0, 0x12345678, 32, 1, 0x891A2B3C, kN, 72},
        EdgeCase{"ROL.B #8 of 0x81", 0xE118, 0x81, 0, 1, 0x81, kX | kN | kC, 22},
        EdgeCase{"ROL.B #8 of 0x80", 0xE118, 0x80, 0, 0, 0x80, kN, 22},
        EdgeCase{"ROR.W by 16", 0xE278, 0x8001, 16, 0, 0x8001, kN | kC, 38},
        EdgeCase{"ROL.L by 32", 0xE3B8, 0x80000001, 32, 0, 0x80000001, kN | kC, 72},
        EdgeCase{"ROL.B by 63 is by 7", 0xE338, 0x81, 63, 0, 0xC0, kN, 132},
        EdgeCase{"ROL.W #4 keeps X", 0xE958, 0x1234, 0, 1, 0x2341, kX | kC, 14},
        EdgeCase{"ROR.L #1 of 1", 0xE298, 1, 0, 0, 0x80000000, kN | kC, 10}),
    kivo_test::CaseName{});

// ---------------------------------------------------------------------------
// Memory forms.

uint32_t MemShiftOp(int kind, bool left, uint32_t field6) {
  // The kind sits at bits 9 and 10 here, not at bits 3 and 4 as in ShiftOp, since the low six bits
  // hold the addressing mode and register. ASL on (A0) is 0xE0C0 + 0x100 + 0x10 = 0xE1D0. The
  // field is not masked, so it must stay below 0x40.
  return 0xE0C0u | static_cast<uint32_t>(kind) << 9 | (left ? 0x100u : 0u) | field6;
}

TEST_F(Shifts, MemoryFormsShiftOneWordByOneBit) {
  const uint32_t words[] = {0x0000, 0x0001, 0x8000, 0x8001, 0x4000, 0xC000, 0xFFFF, 0x1234};
  for (int kind = 0; kind < 4; ++kind)
    for (int left = 0; left < 2; ++left)
      for (uint32_t w : words)
        for (uint32_t x = 0; x < 2; ++x) {
          c_.A[0] = 0x3000;
          TestPoke16(0x3000, w);
          // X is the opposite of the other four flags, so a result that mixes X up with a stale C
          // shows.
          SetCcr(x ? kX : kN | kZ | kV | kC);
          const uint32_t cycles = Step({MemShiftOp(kind, left, 0x10)});  // (A0)
          const Model m = Stepwise(kind, left, 2, w, 1, x);
          ASSERT_EQ(TestPeek16(0x3000), m.value) << kind << left << w << x;
          ASSERT_EQ(Ccr(), m.ccr) << kind << left << w << x;
          ASSERT_EQ(cycles, 12u);
        }
}

// The address is where the operand must be found after the mode's own arithmetic. Despite its
// name, a1After is the expected A7 in the rows that use A7.
struct MemModeCase {
  uint32_t field6;
  std::vector<uint32_t> ext;
  uint32_t address, cycles, a1After;
};
class MemShiftModes : public LineAFTest, public ::testing::WithParamInterface<MemModeCase> {};

// The word is read and written at one address, the register steps only
// after the write (the hooks see it unchanged), and the cycles follow the mode.
TEST_P(MemShiftModes, OneReadOneWriteThenTheRegisterUpdate) {
  const MemModeCase& p = GetParam();
  // Static storage lets the hook lambdas below use these without a capture.
  static uint32_t a1AtHooks[2], reg;
  reg = (p.field6 >> 3) < 7 ? p.field6 & 7 : 1;  // mode 7: A1 is only watched
  c_.A[1] = 0x3010;
  c_.A[7] = 0x3010;
  // As a word index this is -2, so (4,A1,D2.W) reaches 0x3010 + 4 - 2 = 0x3012.
  c_.D[2] = 0xFFFFFFFE;
  TestPoke16(p.address, 0x8001);
  LogHooks();
  // The replacement hooks still log the access themselves, because the checks below read its count
  // and address from the event list.
  TestCallbacks.ReadWord = [] {
    LogHook("rw");
    a1AtHooks[0] = TestCpu().Context->A[reg];
  };
  TestCallbacks.WriteWord = [] {
    LogHook("ww");
    a1AtHooks[1] = TestCpu().Context->A[reg];
  };
  Code(0x1000, {MemShiftOp(kAs, true, p.field6)});
  // The extension words come from a vector, which cannot be passed as Step's initializer list, so
  // they are poked one by one behind the opcode before Rerun.
  uint32_t a = 0x1002;
  for (uint32_t e : p.ext) TestPoke16(a, e), a += 2;
  EXPECT_EQ(Rerun(), p.cycles);
  EXPECT_EQ(TestPeek16(p.address), 0x0002u);  // ASL of 0x8001
  // The 1 leaving bit 15 sets X and C, and the sign going from 1 to 0 sets V.
  EXPECT_EQ(Ccr(), kX | kV | kC);
  const auto rw = Events("rw"), ww = Events("ww");
  // The counts are asserted, not just expected, because the element accesses that follow need a
  // non-empty list.
  ASSERT_EQ(rw.size(), 1u);
  ASSERT_EQ(ww.size(), 1u);
  EXPECT_EQ(rw[0].address, p.address);
  EXPECT_EQ(ww[0].address, p.address);
  EXPECT_EQ(c_.A[reg], p.a1After);
  if ((p.field6 >> 3) < 7) {
    EXPECT_EQ(a1AtHooks[0], 0x3010u);
    EXPECT_EQ(a1AtHooks[1], 0x3010u);
  }
  EXPECT_EQ(c_.Pc, 0x1002u + 2 * p.ext.size());
}
// GoogleTest finds this printer by argument-dependent lookup, so it must stay in the same
// namespace as MemModeCase.
[[maybe_unused]] void PrintTo(const MemModeCase& c, std::ostream* os) {
  *os << "effective address field $" << kivo_test::CaseHex(c.field6);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, MemShiftModes,
    ::testing::Values(MemModeCase{0x11, {}, 0x3010, 12, 0x3010},            // (A1)
                      MemModeCase{0x19, {}, 0x3010, 12, 0x3012},            // (A1)+
                      MemModeCase{0x21, {}, 0x300E, 14, 0x300E},            // -(A1)
                      MemModeCase{0x1F, {}, 0x3010, 12, 0x3012},            // (A7)+ steps by 2
                      MemModeCase{0x27, {}, 0x300E, 14, 0x300E},            // -(A7)
                      MemModeCase{0x29, {0xFFF0}, 0x3000, 16, 0x3010},      // (-16,A1)
                      MemModeCase{0x31, {0x2004}, 0x3012, 18, 0x3010},      // (4,A1,D2.W)
                      MemModeCase{0x38, {0x4000}, 0x4000, 16, 0x3010},      // (xxx).W
                      MemModeCase{0x39, {0x0000, 0x5000}, 0x5000, 20, 0x3010}),
    kivo_test::CaseNameBy<MemModeCase>([](const MemModeCase& c) { return "ea" + kivo_test::CaseHex(c.field6); }));  // (xxx).L

}  // namespace
