// Handlers of lines 0-3 on the cases that pin their operand rules: extension
// word order, register-update timing, the A7 byte step, the brief extension
// word, immediates, bit numbers and MOVEP's byte walk.
#include "fixture.h"
#include "support/case_name.h"

using namespace m68k_test;

namespace {

// One instruction with its starting state and expected outcome. The runner checks cycles and
// length for every row, while anything else a row wants to prove belongs in its check.
struct Case {
  const char* name;
  std::vector<uint32_t> code;  // at 0x1000
  // Runs after the code is placed and Sr is set, so it can override both. May be null when the
  // fixture's starting state is enough.
  std::function<void(M68kContext&)> setup;
  // Sees the context after the instruction and reads memory through the TestPeek functions. May be
  // null.
  std::function<void(const M68kContext&)> check;
  // Includes operand access: MOVE.L -(A0),(A1)+ takes 22, which is 4 for the move, 10 for the
  // predecrement long read and 8 for writing two words.
  uint32_t cycles;     // of the one instruction
  // Compared with how far Pc has moved, so a row must hold an instruction that falls through to
  // the next one. A taken jump or an exception would not satisfy it.
  uint32_t length;     // bytes of the instruction
};

// CpuTest already derives from ::testing::Test, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second Test base.
class Handlers : public CpuTest, public ::testing::WithParamInterface<Case> {};

// Runs one row on the main test CPU. SetUp has already cleared memory and rebuilt the context, so
// rows do not depend on each other or on their order.
TEST_P(Handlers, Case) {
  const Case& p = GetParam();
  uint32_t a = 0x1000;
  for (uint32_t w : p.code) TestPoke16(a, w), a += 2;
  // Supervisor mode, interrupt mask 7 and all five flags clear. This must come before setup,
  // because rows that test kept flags load their own Sr, such as 0x2715.
  c_.Sr = 0x2700;
  if (p.setup) p.setup(c_);
  // A budget of one cycle is used up by the first instruction, so exactly one executes however
  // many cycles it costs.
  cpu_.Run(1);
  // An absolute comparison: it relies on the context starting with the cycle count at zero.
  EXPECT_EQ(c_.Odometer, p.cycles) << p.name;
  EXPECT_EQ(c_.Pc, 0x1000 + p.length) << p.name;
  if (p.check) p.check(c_);
}

#define CCR(c) ((c).Sr & 0x1Fu)

// Rows without a setup count on cleared registers: ORI.B gives 0x34 only because D0 starts at 0.
// In the indexed rows D1 is 0x0001FFFF and the displacement byte 0x80 means -128. With extension
// word 0x1080 the index is the low word, -1, so the byte is read at 0x2F7F; in 0x1880 bit 11
// selects the whole register and the address becomes 0x22F7F. Bit numbers wrap by operand size:
// 0x25 tests bit 5 of a data register, while 9 sets bit 1 of a memory byte.
const Case kCases[] = {
    {"ORI.B #0x1234,D0 uses the low byte",
     {0x0000, 0x1234},
     nullptr,
     [](const M68kContext& c) { EXPECT_EQ(c.D[0], 0x34u); },
     8, 4},
    {"MOVE.B (A7)+,D0 steps 2",
     {0x101F},
     [](M68kContext& c) { c.A[7] = 0x3000; },
     [](const M68kContext& c) { EXPECT_EQ(c.A[7], 0x3002u); },
     8, 2},
    {"MOVE.B -(A7),D0 steps 2",
     {0x1027},
     [](M68kContext& c) { c.A[7] = 0x3000; },
     [](const M68kContext& c) { EXPECT_EQ(c.A[7], 0x2FFEu); },
     10, 2},
    {"MOVE.B (A6)+,D0 steps 1",
     {0x101E},
     [](M68kContext& c) { c.A[6] = 0x3000; },
     [](const M68kContext& c) { EXPECT_EQ(c.A[6], 0x3001u); },
     8, 2},
    {"(d8,A0,D1.W) sign-extends the index word",
     {0x1030, 0x1080},
     [](M68kContext& c) { c.A[0] = 0x3000; c.D[1] = 0x0001FFFF; TestPoke8(0x3000 - 1 - 128, 0x77); },
     [](const M68kContext& c) { EXPECT_EQ(c.D[0] & 0xFF, 0x77u); },
     14, 4},
    {"(d8,A0,D1.L) takes the whole index",
     {0x1030, 0x1880},
     [](M68kContext& c) { c.A[0] = 0x3000; c.D[1] = 0x0001FFFF; TestPoke8(0x3000 + 0x1FFFF - 128, 0x66); },
     [](const M68kContext& c) { EXPECT_EQ(c.D[0] & 0xFF, 0x66u); },
     14, 4},
    {"brief word scale bits are ignored",
     {0x1030, 0x1780},
     [](M68kContext& c) { c.A[0] = 0x3000; c.D[1] = 0x0001FFFF; TestPoke8(0x3000 - 1 - 128, 0x55); },
     [](const M68kContext& c) { EXPECT_EQ(c.D[0] & 0xFF, 0x55u); },
     14, 4},
    {"(d8,A0,A7.W) index from an address register",
     {0x1030, 0xF004},
     [](M68kContext& c) { c.A[0] = 0x3000; c.A[7] = 0x10; TestPoke8(0x3014, 0x44); },
     [](const M68kContext& c) { EXPECT_EQ(c.D[0] & 0xFF, 0x44u); },
     14, 4},
    {"(d16,PC) is relative to the extension word",
     {0x103A, 0x0010},
     [](M68kContext&) { TestPoke8(0x1012, 0x99); },
     [](const M68kContext& c) { EXPECT_EQ(c.D[0] & 0xFF, 0x99u); EXPECT_EQ(CCR(c), 0x08u); },
     12, 4},
    {"MOVE.B (A0)+,(A0)+ reads a, writes a+1",
     {0x10D8},
     [](M68kContext& c) { c.A[0] = 0x3000; TestPoke8(0x3000, 0x12); },
     [](const M68kContext& c) { EXPECT_EQ(TestPeek8(0x3001), 0x12u); EXPECT_EQ(c.A[0], 0x3002u); },
     12, 2},
    {"MOVE.B -(A0),-(A0) reads a-1, writes a-2",
     {0x1120},
     [](M68kContext& c) { c.A[0] = 0x3000; TestPoke8(0x2FFF, 0x34); },
     [](const M68kContext& c) { EXPECT_EQ(TestPeek8(0x2FFE), 0x34u); EXPECT_EQ(c.A[0], 0x2FFEu); },
     14, 2},
    {"MOVE.B (A0)+,-(A0) reads and writes a",
     {0x1118},
     [](M68kContext& c) { c.A[0] = 0x3000; TestPoke8(0x3000, 0x80); },
     [](const M68kContext& c) { EXPECT_EQ(c.A[0], 0x3000u); EXPECT_EQ(CCR(c), 0x08u); },
     12, 2},
    {"MOVE.B A0,-(A0) writes the old address byte",
     {0x1108},
     [](M68kContext& c) { c.A[0] = 0x3010; },
     [](const M68kContext& c) { EXPECT_EQ(TestPeek8(0x300F), 0x10u); EXPECT_EQ(c.A[0], 0x300Fu); },
     8, 2},
    {"MOVE.W (A1)+,(d16,A1) forms the destination after the update",
     {0x3359, 0x0010},
     [](M68kContext& c) { c.A[1] = 0x3000; TestPoke16(0x3000, 0xBEEF); },
     [](const M68kContext& c) { EXPECT_EQ(TestPeek16(0x3012), 0xBEEFu); EXPECT_EQ(c.A[1], 0x3002u); },
     16, 4},
    {"MOVE.L -(A0),(A1)+",
     {0x22E0},
     [](M68kContext& c) { c.A[0] = 0x3004; c.A[1] = 0x4000; TestPoke32(0x3000, 0x80000001); },
     [](const M68kContext& c) {
       // A0 drops from 0x3004 to 0x3000 before the read, and the long goes to the address A1 held
       // before its increment.
       EXPECT_EQ(TestPeek32(0x4000), 0x80000001u);
       EXPECT_EQ(c.A[0], 0x3000u);
       // The step is the operand size, 4 for a long, and is applied once although the bus moves
       // two words.
       EXPECT_EQ(c.A[1], 0x4004u);
       // Only N is set: bit 31 of the moved long is the sign, and MOVE clears V and C. X was clear
       // beforehand and is left alone.
       EXPECT_EQ(CCR(c), 0x08u);
     },
     22, 2},
    {"MOVEA.W sign-extends and keeps the flags",
     {0x307C, 0x8000},
     [](M68kContext& c) { c.Sr = 0x2715; },
     [](const M68kContext& c) { EXPECT_EQ(c.A[0], 0xFFFF8000u); EXPECT_EQ(CCR(c), 0x15u); },
     8, 4},
    {"MOVE.B (xxx).L,(xxx).L costs 28",
     {0x13F9, 0x0000, 0x3000, 0x0000, 0x4000},
     [](M68kContext&) { TestPoke8(0x3000, 0x00); },
     [](const M68kContext& c) { EXPECT_EQ(CCR(c), 0x04u); },
     28, 10},
    {"ADDI.B #1,D0 wraps to zero with Z C X",
     {0x0600, 0x0001},
     [](M68kContext& c) { c.D[0] = 0x123456FF; },
     [](const M68kContext& c) { EXPECT_EQ(c.D[0], 0x12345600u); EXPECT_EQ(CCR(c), 0x15u); },
     8, 4},
    {"ADDI.W #1,D1 overflows to 0x8000",
     {0x0641, 0x0001},
     [](M68kContext& c) { c.D[1] = 0xABCD7FFF; },
     [](const M68kContext& c) { EXPECT_EQ(c.D[1], 0xABCD8000u); EXPECT_EQ(CCR(c), 0x0Au); },
     8, 4},
    {"SUBI.L #1,D2 from zero borrows",
     {0x0482, 0x0000, 0x0001},
     nullptr,
     [](const M68kContext& c) { EXPECT_EQ(c.D[2], 0xFFFFFFFFu); EXPECT_EQ(CCR(c), 0x19u); },
     16, 6},
    {"CMPI.B #0x80,D3 keeps X",
     {0x0C03, 0x0080},
     [](M68kContext& c) { c.Sr = 0x2710; },
     [](const M68kContext& c) { EXPECT_EQ(c.D[3], 0u); EXPECT_EQ(CCR(c), 0x1Bu); },
     8, 4},
    {"ANDI.L #imm,D4 costs 14",
     {0x0284, 0x0000, 0xFFFF},
     [](M68kContext& c) { c.D[4] = 0x12345678; },
     [](const M68kContext& c) { EXPECT_EQ(c.D[4], 0x5678u); },
     14, 6},
    {"ADDI.L takes the high word first",
     {0x0680, 0x0001, 0x0002},
     nullptr,
     [](const M68kContext& c) { EXPECT_EQ(c.D[0], 0x00010002u); },
     16, 6},
    {"ORI.B #1,(A7)+ steps 2",
     {0x001F, 0x0001},
     [](M68kContext& c) { c.A[7] = 0x3000; },
     [](const M68kContext& c) { EXPECT_EQ(c.A[7], 0x3002u); EXPECT_EQ(TestPeek8(0x3000), 1u); },
     16, 4},
    {"CMPI.W #imm,(A1)+ writes nothing",
     {0x0C59, 0x1234},
     [](M68kContext& c) { c.A[1] = 0x3000; TestPoke16(0x3000, 0x1234); },
     [](const M68kContext& c) { EXPECT_EQ(c.A[1], 0x3002u); EXPECT_EQ(CCR(c) & 4u, 4u); EXPECT_TRUE(CpuTest::Events("w").empty()); },
     12, 4},
    {"EORI #0xE0,CCR changes nothing",
     {0x0A3C, 0x00E0},
     [](M68kContext& c) { c.Sr = 0x2715; },
     [](const M68kContext& c) { EXPECT_EQ(c.Sr, 0x2715u); },
     20, 4},
    {"EORI #0x1F,CCR inverts the flags",
     {0x0A3C, 0x001F},
     [](M68kContext& c) { c.Sr = 0x2715; },
     [](const M68kContext& c) { EXPECT_EQ(c.Sr, 0x270Au); },
     20, 4},
    {"ANDI #0,CCR clears them",
     {0x023C, 0x0000},
     [](M68kContext& c) { c.Sr = 0x271F; },
     [](const M68kContext& c) { EXPECT_EQ(c.Sr, 0x2700u); },
     20, 4},
    {"BTST #n,#imm executes",
     {0x083C, 0x0003, 0x0008},
     [](M68kContext& c) { c.Sr = 0x2704; },
     [](const M68kContext& c) { EXPECT_EQ(c.Sr, 0x2700u); },
     12, 6},
    {"BTST D0,D1 tests bit D0 mod 32",
     {0x0101},
     [](M68kContext& c) { c.D[0] = 0x25; c.D[1] = 0x20; },
     [](const M68kContext& c) { EXPECT_EQ(CCR(c), 0u); },
     6, 2},
    {"BSET D0,(A0) uses bit D0 mod 8",
     {0x01D0},
     [](M68kContext& c) { c.D[0] = 9; c.A[0] = 0x3000; },
     [](const M68kContext& c) { EXPECT_EQ(TestPeek8(0x3000), 2u); EXPECT_EQ(CCR(c), 4u); },
     12, 2},
    {"BTST #n,D2 with the word 0x0107 tests bit 7",
     {0x0802, 0x0107},
     [](M68kContext& c) { c.D[2] = 0x80; },
     [](const M68kContext& c) { EXPECT_EQ(CCR(c), 0u); },
     10, 4},
    {"BSET D3,D3 tests the old value",
     {0x07C3},
     [](M68kContext& c) { c.D[3] = 3; },
     [](const M68kContext& c) { EXPECT_EQ(c.D[3], 0x0Bu); EXPECT_EQ(CCR(c), 4u); },
     8, 2},
    {"BCLR D0,D1 costs 10 at bit 31",
     {0x0181},
     [](M68kContext& c) { c.D[0] = 31; c.D[1] = 0x80000000; },
     [](const M68kContext& c) { EXPECT_EQ(c.D[1], 0u); },
     10, 2},
    {"BCLR #0,D1 costs 14",
     {0x0881, 0x0000},
     [](M68kContext& c) { c.D[1] = 1; },
     [](const M68kContext& c) { EXPECT_EQ(c.D[1], 0u); },
     14, 4},
    {"BCLR D0,(A0) writes an unchanged byte too",
     {0x0190},
     [](M68kContext& c) { c.A[0] = 0x3000; },
     [](const M68kContext& c) { EXPECT_EQ(CpuTest::Events("w1").size(), 1u); EXPECT_EQ(CCR(c), 4u); },
     12, 2},
    {"BCHG D0,-(A7) steps 2",
     {0x0167},
     [](M68kContext& c) { c.A[7] = 0x3000; c.D[0] = 0; },
     [](const M68kContext& c) { EXPECT_EQ(c.A[7], 0x2FFEu); EXPECT_EQ(TestPeek8(0x2FFE), 1u); },
     14, 2},
    {"MOVEP.W D0,(0,A0) at an odd address",
     {0x0188, 0x0000},
     [](M68kContext& c) { c.A[0] = 0x3001; c.D[0] = 0xAABB; },
     [](const M68kContext& c) {
       // The register's high byte goes to the lowest address. An odd start is legal because MOVEP
       // moves single bytes, so no word access needs an even address.
       EXPECT_EQ(TestPeek8(0x3001), 0xAAu);
       EXPECT_EQ(TestPeek8(0x3003), 0xBBu);
       // The byte between the two targets must keep the zero that SetUp put there. A handler that
       // wrote consecutive bytes would leave 0xBB here.
       EXPECT_EQ(TestPeek8(0x3002), 0u);
       // The address register is only a base; MOVEP never steps it.
       EXPECT_EQ(c.A[0], 0x3001u);
     },
     16, 4},
    {"MOVEP.W (0,A1),D1 keeps the high word",
     {0x0309, 0x0000},
     [](M68kContext& c) { c.A[1] = 0x3000; c.D[1] = 0x12345678; TestPoke8(0x3000, 0xAB); TestPoke8(0x3002, 0xCD); },
     [](const M68kContext& c) { EXPECT_EQ(c.D[1], 0x1234ABCDu); },
     16, 4},
    {"MOVEP.L (-2,A0),D2 walks every second byte",
     {0x0548, 0xFFFE},
     [](M68kContext& c) { c.A[0] = 0x3002; for (uint32_t i = 0; i < 4; ++i) TestPoke8(0x3000 + 2 * i, 0x11 * (i + 1)); },
     [](const M68kContext& c) { EXPECT_EQ(c.D[2], 0x11223344u); },
     24, 4},
    {"MOVEP.L wraps at the top of the address space",
     {0x0148, 0x0000},
     [](M68kContext& c) { c.A[0] = 0xFFFFFE; TestPoke8(0xFFFFFE, 1); TestPoke8(0, 2); TestPoke8(2, 3); TestPoke8(4, 4); },
     [](const M68kContext& c) { EXPECT_EQ(c.D[0], 0x01020304u); },
     24, 4},
};

KIVO_PRINT_CASES_BY_NAME()

INSTANTIATE_TEST_SUITE_P(Lines0To3, Handlers, ::testing::ValuesIn(kCases),
    kivo_test::CaseName{});

}  // namespace
