// Arithmetic edge cases of lines 4-9 that random single-step files rarely
// reach: decimal subtraction over invalid digits, division at its limits, the
// X flag seen by hooks, and the instance options (long word order of -(An)
// and pushes, TAS write-back).
#include "m68k/fixture.h"
#include "support/case_name.h"

using namespace m68k_test;

namespace {

using Arithmetic = CpuTest;

// ---------------------------------------------------------------------------
// SBCD Dy,Dx and NBCD Dn.

struct DecimalCase {
  // The first two are the destination and source bytes, x is the incoming X flag (0 or 1), and
  // borrow is the value expected in both C and X afterwards.
  uint32_t d, s, x, result, borrow;
};
class SbcdTable : public CpuTest, public ::testing::WithParamInterface<DecimalCase> {};

// Runs each row twice, once with Z clear and once with Z set, because SBCD's effect on Z depends
// on its earlier value.
TEST_P(SbcdTable, RegisterForm) {
  const DecimalCase p = GetParam();
  for (uint32_t z = 0; z < 2; ++z) {
    // The framework calls SetUp once per test, so the second round has to reset Pc, the cycle
    // count and memory itself. The code is placed again afterwards because SetUp clears memory.
    SetUp();
    // The pattern in the upper 24 bits shows that a byte operation leaves the rest of the register
    // alone.
    c_.D[0] = 0xABCDEF00u | p.d;
    c_.D[1] = p.s;
    // Shifts bind tighter than the OR, so x lands in bit 4 and z in bit 2.
    c_.Sr = static_cast<uint16_t>(0x2700 | p.x << 4 | z << 2 | 0x02);  // V set beforehand
    Code(0x1000, {0x8101});  // SBCD D1,D0
    cpu_.Run(1);
    EXPECT_EQ(c_.D[0], 0xABCDEF00u | p.result) << std::hex << p.d << " - " << p.s << " - " << p.x;
    EXPECT_EQ(c_.Sr & 1u, p.borrow);
    EXPECT_EQ(c_.Sr >> 4 & 1u, p.borrow);
    // N is simply bit 7 of the corrected result.
    EXPECT_EQ(c_.Sr >> 3 & 1u, p.result >> 7);
    EXPECT_EQ(c_.Sr & 2u, 0u);
    // A zero result keeps the incoming Z and a nonzero one clears it, so a chain of byte
    // subtractions ends with Z set only if every byte was zero.
    EXPECT_EQ(c_.Sr >> 2 & 1u, p.result == 0 ? z : 0u);  // Z only cleared
    EXPECT_EQ(c_.Odometer, 6u);
  }
}
KIVO_PRINT_CASES_BY_NAME()

[[maybe_unused]] void PrintTo(const DecimalCase& c, std::ostream* os) {
  *os << "d=$" << kivo_test::CaseHex(c.d) << " s=$" << kivo_test::CaseHex(c.s) << " X=" << c.x;
}

// The binary difference is corrected by 6 when the low digit borrows and by 0x60 when the whole
// byte does. For 0x23 - 0x45 the difference is 0xDE, less 6 is 0xD8, less 0x60 is 0x78 with a
// borrow. Invalid digits above 9 are corrected without a digit borrow too: 0x0A becomes 0x04, and
// 0x9A becomes 0x94 and then 0x34 with a borrow. 0x45 - 0x44 - 1 gives the zero result that
// exercises the kept Z.
INSTANTIATE_TEST_SUITE_P(
    Digits, SbcdTable,
    ::testing::Values(DecimalCase{0x00, 0x01, 0, 0x99, 1}, DecimalCase{0x10, 0x01, 0, 0x09, 0},
                      DecimalCase{0x23, 0x45, 0, 0x78, 1}, DecimalCase{0x99, 0x00, 0, 0x99, 0},
                      DecimalCase{0x45, 0x44, 1, 0x00, 0}, DecimalCase{0x00, 0x99, 1, 0x00, 1},
                      DecimalCase{0x00, 0x00, 1, 0x99, 1}, DecimalCase{0x0A, 0x00, 0, 0x04, 0},
                      DecimalCase{0xA0, 0x00, 0, 0x40, 1}, DecimalCase{0x9A, 0x00, 0, 0x34, 1},
                      DecimalCase{0xFF, 0x00, 0, 0x99, 1}, DecimalCase{0x00, 0xFF, 0, 0x9B, 1},
                      DecimalCase{0x50, 0x0F, 0, 0x3B, 0}, DecimalCase{0x10, 0x0B, 0, 0xFF, 1}),
    kivo_test::CaseNameBy<DecimalCase>([](const DecimalCase& c) { return "d" + kivo_test::CaseHex(c.d) + "_s" + kivo_test::CaseHex(c.s) + "_x" + std::to_string(c.x); }));

// Every valid pair against decimal arithmetic, and NBCD as 0 - operand - X.
TEST_F(Arithmetic, SbcdAndNbcdMatchDecimalArithmeticOnValidDigits) {
  // Both instructions stay in place for the whole test. The first run leaves Pc on NBCD, so the
  // second run needs no new Pc.
  Code(0x1000, {0x8101, 0x4802});  // SBCD D1,D0; NBCD D2
  for (uint32_t a = 0; a < 100; ++a) {
    for (uint32_t b = 0; b < 100; ++b) {
      for (uint32_t x = 0; x < 2; ++x) {
        // Packs two decimal digits into one byte: 45 becomes 0x45.
        const uint32_t pa = (a / 10) << 4 | a % 10, pb = (b / 10) << 4 | b % 10;
        c_.D[0] = pa;
        c_.D[1] = pb;
        c_.D[2] = pb;
        c_.Pc = 0x1000;
        c_.Sr = static_cast<uint16_t>(0x2700 | x << 4);
        // The loop does not call SetUp, so Pc, Sr and the cycle count are reset by hand for each
        // pair.
        c_.Odometer = 0;
        cpu_.Run(1);
        const int diff = static_cast<int>(a) - static_cast<int>(b) - static_cast<int>(x);
        // The difference ranges from -100 to 99. Adding 100 first keeps the operand of % from
        // being negative, since C++ would then return a negative remainder. 23 - 45 is -22, which
        // becomes 78.
        const uint32_t want = static_cast<uint32_t>((diff + 100) % 100);
        ASSERT_EQ(c_.D[0], (want / 10) << 4 | want % 10) << a << " - " << b << " - " << x;
        ASSERT_EQ(c_.Sr & 1u, diff < 0 ? 1u : 0u);
        // SBCD has just replaced X with its own borrow, so the incoming X must be restored before
        // NBCD uses it.
        c_.Sr = static_cast<uint16_t>(0x2700 | x << 4);
        c_.Odometer = 0;
        cpu_.Run(1);  // NBCD D2
        const int neg = -static_cast<int>(b) - static_cast<int>(x);
        const uint32_t nwant = static_cast<uint32_t>((neg + 100) % 100);
        ASSERT_EQ(c_.D[2], (nwant / 10) << 4 | nwant % 10) << "0 - " << b << " - " << x;
        // Zero minus zero without X is the one combination that does not borrow.
        ASSERT_EQ(c_.Sr & 1u, neg < 0 ? 1u : 0u);
        ASSERT_EQ(c_.Odometer, 6u);
      }
    }
  }
}

// Both operands use A7, so the decrements follow each other: the source is read at 0x2FFE, then
// the destination at 0x2FFC. A step of 2 for a byte keeps the stack pointer even.
TEST_F(Arithmetic, SbcdMemoryFormStepsA7ByTwo) {
  c_.A[7] = 0x3000;
  TestPoke8(0x2FFE, 0x01);  // source at A7 - 2
  TestPoke8(0x2FFC, 0x10);  // destination at A7 - 4
  Code(0x1000, {0x8F0F});   // SBCD -(A7),-(A7)
  cpu_.Run(1);
  EXPECT_EQ(TestPeek8(0x2FFC), 0x09u);
  EXPECT_EQ(c_.A[7], 0x2FFCu);
  EXPECT_EQ(c_.Odometer, 18u);
}

// ---------------------------------------------------------------------------
// DIVU and DIVS.

struct DivCase {
  bool isSigned;
  // The result is the whole of D0: remainder in the high word, quotient in the low word, or the
  // untouched dividend on overflow. nzvc holds the low four bits of Sr.
  uint32_t dividend, divisor, result, nzvc;
};
class DivideTable : public CpuTest, public ::testing::WithParamInterface<DivCase> {};

// Setting every flag first shows both what division clears and that it keeps X.
TEST_P(DivideTable, ResultFlagsAndFixedCycles) {
  const DivCase p = GetParam();
  c_.D[0] = p.dividend;
  c_.D[1] = p.divisor;
  c_.Sr = 0x271F;  // every flag set beforehand
  Code(0x1000, {p.isSigned ? 0x81C1u : 0x80C1u});  // DIVS/DIVU D1,D0
  cpu_.Run(1);
  EXPECT_EQ(c_.D[0], p.result) << std::hex << p.dividend << " / " << p.divisor;
  EXPECT_EQ(c_.Sr & 0x0Fu, p.nzvc) << std::hex << p.dividend << " / " << p.divisor;
  EXPECT_EQ(c_.Sr & 0x10u, 0x10u);  // X kept
  // The charge depends on the instruction only, not on the operands, and rows that overflow cost
  // the same.
  EXPECT_EQ(c_.Odometer, p.isSigned ? 150u : 133u);
}
// The test framework finds this overload through the parameter's type and uses it to show a
// failing row as a readable division.
[[maybe_unused]] void PrintTo(const DivCase& c, std::ostream* os) {
  *os << (c.isSigned ? "DIVS $" : "DIVU $") << kivo_test::CaseHex(c.dividend) << " by $" << kivo_test::CaseHex(c.divisor);
}

// 100 / 7 is 14 remainder 2, stored as 0x0002000E. Signed quotients truncate toward zero and the
// remainder takes the dividend's sign: -7 / 2 gives -3 and -1, or 0xFFFFFFFD. A quotient of -32768
// still fits, while +32768 sets V and leaves D0 alone. For 0xFFFEFFFF / 0xFFFF the correct result
// equals the dividend, so only the flags tell it from an overflow.
INSTANTIATE_TEST_SUITE_P(
    Limits, DivideTable,
    ::testing::Values(DivCase{false, 100, 7, 0x0002000E, 0}, DivCase{false, 0x0000FFFF, 1, 0x0000FFFF, 8},
                      DivCase{false, 0x00010000, 1, 0x00010000, 2}, DivCase{false, 0xFFFFFFFF, 0xFFFF, 0xFFFFFFFF, 2},
                      DivCase{false, 0xFFFEFFFF, 0xFFFF, 0xFFFEFFFF, 8}, DivCase{false, 5, 7, 0x00050000, 4},
                      DivCase{false, 7, 0x12340001, 7, 0},  // only the low word divides
                      DivCase{true, 7, 2, 0x00010003, 0}, DivCase{true, 0xFFFFFFF9, 2, 0xFFFFFFFD, 8},
                      DivCase{true, 7, 0xFFFE, 0x0001FFFD, 8}, DivCase{true, 0xFFFFFFF9, 0xFFFE, 0xFFFF0003, 0},
                      DivCase{true, 0xFFFF8000, 1, 0x00008000, 8}, DivCase{true, 0x00008000, 1, 0x00008000, 2},
                      DivCase{true, 0x00FFFFFF, 0x8000, 0x7FFFFE01, 8},
                      DivCase{true, 0x80000000, 0xFFFF, 0x80000000, 2},  // the quotient exceeds 32 bits
                      DivCase{true, 0x80000000, 0x8000, 0x80000000, 2}, DivCase{true, 0xFFFFFFFB, 10, 0xFFFB0000, 4}),
    kivo_test::CaseNameBy<DivCase>([](const DivCase& c) { return (c.isSigned ? "divs_" : "divu_") + kivo_test::CaseHex(c.dividend) + "_by_" + kivo_test::CaseHex(c.divisor); }));

// The divisor is the zero word that SetUp left at 0x2000. The exception is taken after the operand
// fetch, so A0 has already stepped by 2 while D0 is untouched.
TEST_F(Arithmetic, DivideByZeroKeepsEveryFlagAndStacksThePcAfterTheInstruction) {
  c_.A[0] = 0x2000;
  c_.D[0] = 1234;
  c_.Sr = 0x2715;
  Code(0x1000, {0x81D8});  // DIVS (A0)+,D0 with a zero word
  cpu_.Run(1);
  // Vector 5 is zero divide; SetUp points it at 0x400500.
  EXPECT_EQ(c_.Pc, VectorTarget(5));
  EXPECT_EQ(c_.A[0], 0x2002u);
  EXPECT_EQ(c_.D[0], 1234u);
  EXPECT_EQ(c_.Sr & 0xFFu, 0x15u);
  // The frame is six bytes below the initial stack pointer 0x8000: Sr at 0x7FFA, then the return
  // address at 0x7FFC.
  EXPECT_EQ(TestPeek16(0x8000 - 6), 0x2715u);
  EXPECT_EQ(TestPeek32(0x8000 - 4), 0x1002u);
  EXPECT_EQ(c_.Odometer, 42u);
}

// ---------------------------------------------------------------------------
// Hooks: SUB to memory sets X before its write; the read hook sees the old X.

uint32_t g_xAtRead, g_xAtWrite;

// The hooks sample X in the middle of the instruction, which the final Sr cannot show. 0 - 1
// borrows, so X changes from 0 to 1 between the read and the write.
TEST_F(Arithmetic, SubToMemoryWriteHookSeesTheNewX) {
  c_.A[0] = 0x2000;
  c_.D[1] = 1;
  TestPoke16(0x2000, 0x0000);
  c_.Sr = 0x2700;  // X clear
  TestCallbacks.ReadWord = [] { g_xAtRead = TestCpu().Context->XFlag; };
  TestCallbacks.WriteWord = [] { g_xAtWrite = TestCpu().Context->XFlag; };
  Code(0x1000, {0x9350});  // SUB.W D1,(A0)
  cpu_.Run(1);
  EXPECT_EQ(TestPeek16(0x2000), 0xFFFFu);
  EXPECT_EQ(g_xAtRead, 0u);
  EXPECT_EQ(g_xAtWrite, 1u);
  EXPECT_EQ(c_.Sr & 0x1Fu, 0x19u);  // X N C
}

// ---------------------------------------------------------------------------
// Long word order on the bus, per instance: -(An) operands and the pushes of
// PEA, JSR, BSR and LINK move the low word first on the main options and the
// high word first on the sub options; MOVEM.L -(An) is high word first on both.

struct OrderCase {
  const char* name;
  std::vector<uint32_t> code;
  std::vector<std::string> mainOrder, subOrder;  // kind and address of each bus word
};

// Turns the event log into short strings such as "r2006": the access kind and the address in
// hexadecimal. Size and value are dropped, so only order and place are compared.
std::vector<std::string> BusOrder() {
  std::vector<std::string> out;
  char b[32];
  for (const auto& e : g_events) {
    // Hook events such as "rw" or "wl" start with the same letters, so this filter works only
    // while hook logging is off.
    if (e.what[0] != 'r' && e.what[0] != 'w') continue;
    std::snprintf(b, sizeof b, "%c%X", e.what[0], e.address);
    out.emplace_back(b);
  }
  return out;
}

// Not derived from CpuTest, because that fixture is bound to one CPU and each case here runs on
// two.
class WordOrder : public ::testing::TestWithParam<OrderCase> {};

void RunOrderCase(const M68kTestCpu& cpu, const OrderCase& p, const std::vector<std::string>& want) {
  // A local subclass opens up the protected SetUp and TearDown so that the fixture can be used as
  // an ordinary object. TestBody is pure virtual in the framework's base class and needs an empty
  // body.
  struct Fixture : CpuTest {
    explicit Fixture(const M68kTestCpu& c) : CpuTest(c) {}
    void TestBody() override {}
    void Up() { SetUp(); }
    void Down() { TearDown(); }
  } f(cpu);
  // The framework does not manage this object, so both ends must be called by hand. SetUp also
  // installs the callback that fills the event log.
  f.Up();
  M68kContext& c = *cpu.Context;
  // The bases are chosen so that predecremented longs fall at 0x2004 and 0x2104, and pushes at
  // 0x2FFC.
  c.A[0] = 0x2008;
  c.A[1] = 0x2108;
  c.A[7] = 0x3000;
  uint32_t a = 0x1000;
  for (uint32_t w : p.code) TestPoke16(a, w), a += 2;
  g_events.clear();
  cpu.Run(1);
  EXPECT_EQ(BusOrder(), want) << p.name;
  // Reached even after a mismatch, because EXPECT does not return early. It removes the callbacks
  // before the next CPU runs.
  f.Down();
}

TEST_P(WordOrder, MainAndSubOptions) {
  RunOrderCase(TestCpu(), GetParam(), GetParam().mainOrder);
  RunOrderCase(TestSubCpu(), GetParam(), GetParam().subOrder);
}
// For SUBX.L the main options read 0x2006 before 0x2004, and the sub options do the reverse. In
// the MOVEM row, mask 0x8000 selects D0, since the predecrement form reverses the register list.
// RTS shows that pops do not depend on the option. Names are built from the index because case
// names contain characters that test names may not.
INSTANTIATE_TEST_SUITE_P(
    Forms, WordOrder,
    ::testing::Values(
        OrderCase{"SUBX.L -(A0),-(A1)", {0x9388},
                  {"r2006", "r2004", "r2106", "r2104", "w2106", "w2104"},
                  {"r2004", "r2006", "r2104", "r2106", "w2104", "w2106"}},
        OrderCase{"OR.L D0,-(A1)", {0x81A1}, {"r2106", "r2104", "w2106", "w2104"}, {"r2104", "r2106", "w2104", "w2106"}},
        OrderCase{"NEG.L -(A0)", {0x44A0}, {"r2006", "r2004", "w2006", "w2004"}, {"r2004", "r2006", "w2004", "w2006"}},
        OrderCase{"SUB.L -(A0),D0", {0x90A0}, {"r2006", "r2004"}, {"r2004", "r2006"}},
        OrderCase{"PEA (A0)", {0x4850}, {"w2FFE", "w2FFC"}, {"w2FFC", "w2FFE"}},
        OrderCase{"JSR (A0)", {0x4E90}, {"w2FFE", "w2FFC"}, {"w2FFC", "w2FFE"}},
        OrderCase{"BSR.B", {0x6102}, {"w2FFE", "w2FFC"}, {"w2FFC", "w2FFE"}},
        OrderCase{"LINK A0,#-8", {0x4E50, 0xFFF8}, {"w2FFE", "w2FFC"}, {"w2FFC", "w2FFE"}},
        OrderCase{"MOVEM.L D0,-(A0)", {0x48E0, 0x8000}, {"w2004", "w2006"}, {"w2004", "w2006"}},
        OrderCase{"RTS", {0x4E75}, {"r3000", "r3002"}, {"r3000", "r3002"}}),
    [](const auto& info) { return std::string("case") + std::to_string(info.index); });

// The lone read is the point: the byte stays 0x00 instead of becoming 0x80, yet the flags and the
// 18 cycles match a full TAS.
TEST_F(Arithmetic, TasOnMemoryReadsOnlyOnTheMainOptions) {
  c_.A[0] = 0x2000;
  TestPoke8(0x2000, 0x00);
  Code(0x1000, {0x4AD0});  // TAS (A0)
  cpu_.Run(1);
  EXPECT_EQ(TestPeek8(0x2000), 0x00u);
  EXPECT_EQ(BusOrder(), std::vector<std::string>{"r2000"});
  EXPECT_EQ(c_.Sr & 0x0Fu, 0x04u);
  EXPECT_EQ(c_.Odometer, 18u);
}

// Passing the sub CPU to the base makes SetUp, cpu_ and c_ all refer to that instance.
class SubArithmetic : public CpuTest {
 protected:
  SubArithmetic() : CpuTest(TestSubCpu()) {}
};

// 0x41 with bit 7 set is 0xC1. The flags come from the byte as read, so N stays clear although the
// written value has its top bit set.
TEST_F(SubArithmetic, TasOnMemoryWritesBitSevenBackOnTheSubOptions) {
  c_.A[0] = 0x2000;
  TestPoke8(0x2000, 0x41);
  Code(0x1000, {0x4AD8});  // TAS (A0)+
  cpu_.Run(1);
  EXPECT_EQ(TestPeek8(0x2000), 0xC1u);
  EXPECT_EQ(BusOrder(), (std::vector<std::string>{"r2000", "w2000"}));
  EXPECT_EQ(c_.A[0], 0x2001u);
  EXPECT_EQ(c_.Sr & 0x0Fu, 0x00u);
  EXPECT_EQ(c_.Odometer, 18u);
}

}  // namespace
