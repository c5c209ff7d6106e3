// ABCD and ADDX: decimal sums (valid and invalid digits), the sticky Z of
// chained additions, and the predecrement memory forms with their access
// order on both instances.
#include "lineaf_fixture.h"
#include "support/case_name.h"

using namespace lineaf_test;

namespace {

// Puts the tens in bits 4-7 and the units in bits 0-3, so 47 becomes 0x47. The argument must stay
// below 100: 100 would give 0xA0, which is no decimal byte.
uint32_t Bcd(uint32_t v) { return (v / 10) << 4 | (v % 10); }

using Decimal = LineAFTest;

// Every pair of valid two-digit operands, both values of X, both values of
// Z before: the decimal sum modulo 100, C = X = carry, V = 0, N = bit 7, Z
// only cleared.
TEST_F(Decimal, ValidDigitsGiveTheDecimalSum) {
  // One copy of the opcode serves all 40,000 combinations, since the loops change only registers
  // and flags.
  Code(0x1000, {0xC101});  // ABCD D1,D0
  for (uint32_t a = 0; a < 100; ++a)
    for (uint32_t b = 0; b < 100; ++b)
      for (uint32_t x = 0; x < 2; ++x)
        for (uint32_t z = 0; z < 2; ++z) {
          // The filler above the low byte must come back unchanged; a carry such as 99 + 1 must
          // not reach bit 8.
          c_.D[0] = 0x12345600u | Bcd(a);
          c_.D[1] = 0xABCDEF00u | Bcd(b);
          // V goes in set, so the full flag comparison below also proves that ABCD clears it.
          SetCcr((x ? kX : 0) | (z ? kZ : 0) | kV);
          ASSERT_EQ(Rerun(), 6u);
          // The largest case, 99 + 99 + 1 = 199, leaves 0x99 with a carry.
          const uint32_t sum = a + b + x, r = Bcd(sum % 100);
          ASSERT_EQ(c_.D[0], 0x12345600u | r) << a << "+" << b << "+" << x;
          // 45 + 55 gives a zero byte: Z stays set if it was set before, and stays clear if it was
          // clear, because the instruction cannot set it.
          const uint32_t zf = (z && r == 0) ? kZ : 0;
          ASSERT_EQ(Ccr(), (sum >= 100 ? kX | kC : 0) | ((r & 0x80) ? kN : 0) | zf) << a << "+" << b << "+" << x;
          ASSERT_EQ(c_.D[1], 0xABCDEF00u | Bcd(b));
        }
}

// d is the destination byte in D0 and s the source byte in D1. A single carry value stands for
// both X and C, which must agree.
struct AbcdCase {
  uint32_t d, s, x, result, carry, n;
};
class AbcdDigits : public LineAFTest, public ::testing::WithParamInterface<AbcdCase> {};

// Digits above 9 follow the same two corrections; the carry test looks at the
// uncorrected sum.
TEST_P(AbcdDigits, DocumentedSums) {
  const AbcdCase& p = GetParam();
  c_.D[0] = p.d;
  c_.D[1] = p.s;
  // The conditional binds more loosely than the OR, so this is X and V, or V alone. V starts set
  // to show that it gets cleared.
  SetCcr(p.x ? kX | kV : kV);
  EXPECT_EQ(Step({0xC101}), 6u);
  EXPECT_EQ(c_.D[0], p.result) << std::hex << p.d << "+" << p.s;
  // Z is masked out because the cases carry no expectation for it.
  EXPECT_EQ(Ccr() & (kX | kC | kN | kV), (p.carry ? kX | kC : 0) | (p.n ? kN : 0)) << std::hex << p.d << "+" << p.s;
}
KIVO_PRINT_CASES_BY_NAME()

[[maybe_unused]] void PrintTo(const AbcdCase& c, std::ostream* os) {
  *os << "d=$" << kivo_test::CaseHex(c.d) << " s=$" << kivo_test::CaseHex(c.s) << " X=" << c.x;
}

// 0x05 + 0x8F is 0x94 before correction; the low digits sum to 0x14, so 6 is added, giving 0x9A.
// There is no carry because 0x94 is not above 0x99, although the corrected byte is. 0x9A + 0 does
// exceed 0x99: adding 6 and then 0x60 gives 0x100, hence 0x00 with carry.
INSTANTIATE_TEST_SUITE_P(Documented, AbcdDigits,
                         ::testing::Values(AbcdCase{0x38, 0x05, 0, 0x43, 0, 0}, AbcdCase{0x45, 0x55, 0, 0x00, 1, 0},
                                           AbcdCase{0x99, 0x99, 1, 0x99, 1, 1}, AbcdCase{0x00, 0x00, 1, 0x01, 0, 0},
                                           AbcdCase{0x0A, 0x00, 0, 0x10, 0, 0}, AbcdCase{0x1F, 0x00, 0, 0x25, 0, 0},
                                           AbcdCase{0x0F, 0x01, 0, 0x16, 0, 0}, AbcdCase{0x9A, 0x00, 0, 0x00, 1, 0},
                                           AbcdCase{0xA0, 0x00, 0, 0x00, 1, 0}, AbcdCase{0x05, 0x8F, 0, 0x9A, 0, 1},
                                           AbcdCase{0xFF, 0xFF, 1, 0x65, 1, 0}),
    kivo_test::CaseNameBy<AbcdCase>([](const AbcdCase& c) { return "d" + kivo_test::CaseHex(c.d) + "_s" + kivo_test::CaseHex(c.s) + "_x" + std::to_string(c.x); }));

// ---------------------------------------------------------------------------
// ADDX.

struct AddxCase {
  const char* what;
  // wantCcr is compared with the whole flag set, so a row must also list flags that are merely
  // kept, such as Z.
  uint32_t op, d0, d1, ccrIn, wantD0, wantCcr, cycles;
};
class AddxRegister : public LineAFTest, public ::testing::WithParamInterface<AddxCase> {};

TEST_P(AddxRegister, SumCarryOverflowAndStickyZ) {
  const AddxCase& p = GetParam();
  c_.D[0] = p.d0;
  c_.D[1] = p.d1;
  SetCcr(p.ccrIn);
  EXPECT_EQ(Step({p.op}), p.cycles) << p.what;
  EXPECT_EQ(c_.D[0], p.wantD0) << p.what;
  EXPECT_EQ(Ccr(), p.wantCcr) << p.what;
}
// The first two rows differ only in the incoming Z, which isolates its stickiness. In the D0,D0
// row D1 plays no part: 0x40000001 twice plus X is 0x80000003.
INSTANTIATE_TEST_SUITE_P(
    Documented, AddxRegister,
    ::testing::Values(
        AddxCase{"ADDX.B carry out, Z kept set", 0xD101, 0x123456FF, 0, kX | kZ, 0x12345600, kX | kZ | kC, 4},
        AddxCase{"ADDX.B carry out, Z kept clear", 0xD101, 0x123456FF, 0, kX, 0x12345600, kX | kC, 4},
        AddxCase{"ADDX.B 0x80 + 0x80", 0xD101, 0x80, 0x80, kZ, 0, kX | kZ | kV | kC, 4},
        AddxCase{"ADDX.W overflow clears Z", 0xD141, 0xAAAA7FFF, 0, kX | kZ, 0xAAAA8000, kN | kV, 4},
        AddxCase{"ADDX.L carry out", 0xD181, 0xFFFFFFFF, 0, kX | kZ, 0, kX | kZ | kC, 8},
        AddxCase{"ADDX.L overflow", 0xD181, 0x7FFFFFFF, 0x7FFFFFFF, kX, 0xFFFFFFFF, kN | kV, 8},
        AddxCase{"ADDX.L D0,D0 doubles and adds X", 0xD180, 0x40000001, 0, kX, 0x80000003, kN | kV, 8}),
    kivo_test::CaseName{});

// A 64-bit addition in two ADDX.L: Z stays set only when both halves are 0.
TEST_F(Decimal, ChainedAddxKeepsZOnlyWhenEveryPartIsZero) {
  struct Chain {
    uint64_t a, b;
    bool zero;
  };
  // In the last row the low halves wrap to 0 and keep Z, then the carry makes the high half 1 and
  // clears it. The second row wraps in the high half instead, so both parts are 0.
  const Chain chains[] = {{0, 0, true},
                          {0xFFFFFFFF00000000ull, 0x0000000100000000ull, true},
                          {0x0000000100000000ull, 0, false},
                          {0x00000000FFFFFFFFull, 1, false}};
  for (const Chain& ch : chains) {
    // ADDX.L D2,D0 (low halves); ADDX.L D3,D1 (high halves)
    Code(0x1000, {0xD182, 0xD383});
    c_.D[0] = static_cast<uint32_t>(ch.a), c_.D[1] = static_cast<uint32_t>(ch.a >> 32);
    c_.D[2] = static_cast<uint32_t>(ch.b), c_.D[3] = static_cast<uint32_t>(ch.b >> 32);
    // Z must start set, as ADDX can only clear it, and X must start clear so that the low halves
    // get no carry in.
    SetCcr(kZ);
    c_.Pc = 0x1000;
    c_.Odometer = 0;
    // Each ADDX.L takes 8 cycles. A limit of 9 is still unreached after the first, so the second
    // starts and completes at 16; a limit of 8 would stop between them.
    cpu_.Run(9);
    const uint64_t sum = ch.a + ch.b;
    EXPECT_EQ(c_.D[0], static_cast<uint32_t>(sum));
    EXPECT_EQ(c_.D[1], static_cast<uint32_t>(sum >> 32));
    EXPECT_EQ((Ccr() & kZ) != 0, ch.zero) << std::hex << ch.a;
    EXPECT_EQ(c_.Odometer, 16u);
  }
}

// ---------------------------------------------------------------------------
// -(Ay),-(Ax) forms.

struct PredecCase {
  const char* what;
  // srcAddr and dstAddr are the addresses the hooks report, while a0After and a1After are full
  // 32-bit register values; the two differ when an address wraps.
  uint32_t op, a0, a1, srcAddr, dstAddr, a0After, a1After, cycles;
  int bytes;
};
class PredecPair : public LineAFTest, public ::testing::WithParamInterface<PredecCase> {};

TEST_P(PredecPair, SourceStepsFirstDestinationAfterTheWrite) {
  const PredecCase& p = GetParam();
  c_.A[0] = p.a0;
  c_.A[1] = p.a1;
  // Copying a1 here lets the a1 and a1After columns describe either A1 or A7.
  c_.A[7] = p.a1;  // the A7 cases use A7 as Ax
  LogHooks();
  EXPECT_EQ(Step({p.op}), p.cycles) << p.what;
  std::vector<uint32_t> reads, writes;
  for (const auto& e : g_events) {
    if (e.what == "rb" || e.what == "rw" || e.what == "rl") reads.push_back(e.address);
    if (e.what == "wb" || e.what == "ww" || e.what == "wl") writes.push_back(e.address);
  }
  // A long counts as one hook call, so every size gives two reads. The single write reuses the
  // destination address without another decrement.
  EXPECT_EQ(reads, (std::vector<uint32_t>{p.srcAddr, p.dstAddr})) << p.what;
  EXPECT_EQ(writes, (std::vector<uint32_t>{p.dstAddr})) << p.what;
  // Ax is in bits 9-11 and Ay in bits 0-2: 0xCF08 gives Ax = 7 and Ay = 0. If both name the same
  // register, the two checks below read the same final value.
  const uint32_t ax = (p.op >> 9) & 7, ay = p.op & 7;
  EXPECT_EQ(c_.A[ay], ay == 0 ? p.a0After : p.a1After) << p.what;
  EXPECT_EQ(c_.A[ax], ax == 0 ? p.a0After : p.a1After) << p.what;
}
// Bytes move A7 by 2, so -(A7),-(A7) goes from 0x3000 to 0x2FFE and then 0x2FFC, while -(A0),-(A0)
// steps by 1 each time. In the wrapping row A0 becomes 0xFFFFFFFF but the access address keeps
// only 24 bits.
INSTANTIATE_TEST_SUITE_P(
    Forms, PredecPair,
    ::testing::Values(
        PredecCase{"ADDX.B -(A7),-(A7)", 0xDF0F, 0, 0x3000, 0x2FFE, 0x2FFC, 0, 0x2FFC, 18, 1},
        PredecCase{"ABCD -(A0),-(A7)", 0xCF08, 0x2000, 0x3000, 0x1FFF, 0x2FFE, 0x1FFF, 0x2FFE, 18, 1},
        PredecCase{"ADDX.W -(A1),-(A1)", 0xD349, 0, 0x3000, 0x2FFE, 0x2FFC, 0, 0x2FFC, 18, 2},
        PredecCase{"ADDX.L -(A0),-(A1)", 0xD388, 0x108, 0x208, 0x104, 0x204, 0x104, 0x204, 30, 4},
        PredecCase{"ADDX.B -(A0),-(A1) wraps", 0xD308, 0, 0x3000, 0xFFFFFF, 0x2FFF, 0xFFFFFFFF, 0x2FFF, 18, 1},
        PredecCase{"ABCD -(A0),-(A0)", 0xC108, 0x2000, 0, 0x1FFF, 0x1FFE, 0x1FFE, 0, 18, 1}),
    kivo_test::CaseName{});

// The hooks see Ay unchanged during the source read, Ay stepped and Ax not
// yet stepped during the destination read and the write, and the new X
// during the write.
TEST_F(Decimal, HookViewOfTheRegistersAndX) {
  struct View {
    uint32_t a0, a1, x;
  };
  // Being static, the list can be used by the lambda without a capture. It also outlives the test
  // body, so it is cleared before use.
  static std::vector<View> seen;
  seen.clear();
  auto look = [] {
    const M68kContext& c = *TestCpu().Context;
    seen.push_back({c.A[0], c.A[1], c.XFlag});
  };
  // One function serves both hooks, so the order in the list tells the accesses apart: source
  // read, destination read, write.
  TestCallbacks.ReadByte = look;
  TestCallbacks.WriteByte = look;
  c_.A[0] = 0x2001;
  c_.A[1] = 0x3001;
  TestPoke8(0x2000, 0xFF);
  TestPoke8(0x3000, 0x01);
  SetCcr(0);
  EXPECT_EQ(Step({0xD308}), 18u);  // ADDX.B -(A0),-(A1)
  // This must be an ASSERT, since the checks below index three entries.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].a0, 0x2001u);
  EXPECT_EQ(seen[1].a0, 0x2000u);
  EXPECT_EQ(seen[1].a1, 0x3001u);
  EXPECT_EQ(seen[2].a1, 0x3001u);
  EXPECT_EQ(seen[1].x, 0u);
  EXPECT_EQ(seen[2].x, 1u);  // 0xFF + 0x01 carries
  EXPECT_EQ(TestPeek8(0x3000), 0u);
  EXPECT_EQ(c_.A[1], 0x3000u);
}

struct WordOrderCase {
  bool sub;
  std::vector<std::string> accesses;
};
class AddxLongOrder : public LineAFTest, public ::testing::WithParamInterface<WordOrderCase> {
 protected:
  // The instance has to be chosen while the base is constructed. GetParam() is static and its
  // value is already set by then.
  AddxLongOrder() : LineAFTest(GetParam().sub ? TestSubCpu() : TestCpu()) {}
};

// ADDX.L -(A0),-(A1): six word accesses; the main options take every long
// low word first, the sub options high word first. One hook per long.
TEST_P(AddxLongOrder, SixWordAccessesInTheInstancesOrder) {
  c_.A[0] = 0x108;
  c_.A[1] = 0x208;
  TestPoke32(0x104, 0x00000001);
  TestPoke32(0x204, 0xFFFFFFFF);
  LogHooks();
  EXPECT_EQ(Step({0xD388}), 30u);
  std::vector<std::string> got;
  // Only the word-sized bus records are kept, with decimal addresses: 0x104 appears as 260 and
  // 0x204 as 516.
  for (const auto& e : g_events)
    if (e.what == "r2" || e.what == "w2") got.push_back(e.what + ":" + std::to_string(e.address));
  EXPECT_EQ(got, GetParam().accesses);
  EXPECT_EQ(Events("rl").size(), 2u);
  EXPECT_EQ(Events("wl").size(), 1u);
  EXPECT_EQ(TestPeek32(0x204), 0u);
  // The result is zero, yet Z is absent: it was clear on entry and ADDX does not set it.
  EXPECT_EQ(Ccr(), kX | kC);
  EXPECT_EQ(c_.A[0], 0x104u);
  EXPECT_EQ(c_.A[1], 0x204u);
}
[[maybe_unused]] void PrintTo(const WordOrderCase& c, std::ostream* os) { *os << (c.sub ? "sub CPU" : "main CPU"); }

// In the main row 262 comes before 260, the low word of the source long first; the sub row swaps
// each pair, but source, destination and write keep their order.
INSTANTIATE_TEST_SUITE_P(
    Instances, AddxLongOrder,
    ::testing::Values(WordOrderCase{false, {"r2:262", "r2:260", "r2:518", "r2:516", "w2:518", "w2:516"}},
                      WordOrderCase{true, {"r2:260", "r2:262", "r2:516", "r2:518", "w2:516", "w2:518"}}),
    kivo_test::CaseNameBy<WordOrderCase>([](const WordOrderCase& c) { return c.sub ? "sub" : "main"; }));

}  // namespace
