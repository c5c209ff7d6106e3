// Instruction results, flags and cycle counts at the edges that matter,
// as one table: code at 0x0100, set-up, the cycles of the one instruction
// (running with target 1), and a check.
#include <functional>

#include "cpu/z80/z80_internal.h"
#include "z80_fixture.h"
#include "support/case_name.h"

using namespace z80test;

namespace {

// One row of the table. Runs applies the fields in order: it writes the code, calls setup, runs
// the instruction, compares the cycles and calls check.
struct InstrCase {
  // Becomes the last part of the GoogleTest name, so it must be unique in the table and hold
  // letters, digits and underscores alone.
  const char* name;
  // The whole instruction with its prefixes and operands. In the DD CB and FD CB forms the
  // displacement comes before the last opcode byte: DD CB FF 06 with IX 0 is displacement -1 and
  // works on 0xFFFF.
  std::vector<uint8_t> code;
  // May be nullptr when the defaults will do, as in jr_to_itself. It can write gMem as well as
  // registers, and must keep clear of the code bytes at 0x100, which are already in place.
  std::function<void(Z80Context&)> setup;
  // Prefixes are counted too: RLCA takes 4 and dd_rlca 8. For a conditional instruction the number
  // belongs to the path that setup selects, such as DJNZ's 13 when it jumps and 8 when it falls
  // through.
  uint32_t cycles;
  // Must be set in each row: Runs calls it without a test, and calling an empty std::function
  // throws.
  std::function<void(const Z80Context&)> check;
};

// Joins the two places flags are kept into one F byte. Bits 5 and 3 come from FlagsXY and the
// other six from z.F; masking both sides keeps stray bits in either field out of the comparison.
// With z.F 0xD7 and FlagsXY 0x28 the result is 0xFF.
uint32_t F(const Z80Context& z) { return (z.F & 0xD7) | (z.FlagsXY & 0x28); }
// Register pairs are held as 16-bit words, so B and H are high bytes and L a low one: BC 0x0100
// means B is 1 and C is 0.
uint8_t B(const Z80Context& z) { return z.BC >> 8; }
uint8_t H(const Z80Context& z) { return z.HL >> 8; }
uint8_t L(const Z80Context& z) { return z.HL & 0xFF; }
// The inverse of F(): splits a whole flag byte over the two fields. 0x29 becomes 0x01 in z.F and
// 0x28 in FlagsXY. Setting z.F alone would leave the old bits 5 and 3 in place.
void SetF(Z80Context& z, uint32_t f) {
  z.F = f & 0xD7;
  z.FlagsXY = f & 0x28;
}

// For rows where the flags are the whole check. The lambda captures nothing, so want has to be a
// constant such as a literal; the u suffix keeps the comparison with F()'s uint32_t unsigned.
#define CHECK_F(want) [](const Z80Context& z) { EXPECT_EQ(F(z), (want)); }

// Expected flags are whole bytes, counted from A and F at 0 unless setup changes them. In
// add_overflow 0x7F + 1 gives 0x80: S 0x80, H 0x10 and P/V 0x04 make 0x94. Some rows also lean on
// untouched memory reading 0: ret_z_taken writes just the high byte of its return address and
// expects 0x1200. The port rows likewise expect an input of 0.
const InstrCase kCases[] = {
    // 8-bit arithmetic and logic
    {"sub_a", {0x97}, [](Z80Context& z) { z.A = 0x5A; }, 4, [](const Z80Context& z) { EXPECT_EQ(z.A, 0); EXPECT_EQ(F(z), 0x42u); }},
    {"xor_a", {0xAF}, [](Z80Context& z) { z.A = 0x5A; SetF(z, 0xFF); }, 4, CHECK_F(0x44u)},
    {"cp_a_xy_from_a", {0xBF}, [](Z80Context& z) { z.A = 0x28; }, 4, CHECK_F(0x6Au)},
    {"cp_h_xy_from_operand", {0xBC}, [](Z80Context& z) { z.A = 0; z.HL = 0x2800; }, 4, CHECK_F(0xBBu)},
    {"cp_n_xy_from_n", {0xFE, 0x00}, [](Z80Context& z) { z.A = 0x28; }, 7, CHECK_F(0x02u)},
    {"add_overflow", {0xC6, 0x01}, [](Z80Context& z) { z.A = 0x7F; }, 7, [](const Z80Context& z) { EXPECT_EQ(z.A, 0x80); EXPECT_EQ(F(z), 0x94u); }},
    {"adc_carry_in", {0xCE, 0xFF}, [](Z80Context& z) { z.A = 0; SetF(z, 0x01); }, 7, [](const Z80Context& z) { EXPECT_EQ(z.A, 0); EXPECT_EQ(F(z), 0x51u); }},
    {"sbc_carry_in", {0xDE, 0x00}, [](Z80Context& z) { z.A = 0; SetF(z, 0x01); }, 7, [](const Z80Context& z) { EXPECT_EQ(z.A, 0xFF); EXPECT_EQ(F(z), 0xBBu); }},
    {"and_parity", {0xE6, 0x03}, [](Z80Context& z) { z.A = 0xFF; SetF(z, 0x01); }, 7, CHECK_F(0x14u)},
    {"inc_wraps_keeps_c", {0x3C}, [](Z80Context& z) { z.A = 0xFF; SetF(z, 0x01); }, 4, CHECK_F(0x51u)},
    {"inc_overflow", {0x04}, [](Z80Context& z) { z.BC = 0x7F00; }, 4, CHECK_F(0x94u)},
    {"dec_overflow", {0x05}, [](Z80Context& z) { z.BC = 0x8000; }, 4, CHECK_F(0x3Eu)},
    {"dec_wraps_keeps_c", {0x05}, [](Z80Context& z) { z.BC = 0x0000; SetF(z, 0x01); }, 4, CHECK_F(0xBBu)},
    {"dec_to_zero", {0x05}, [](Z80Context& z) { z.BC = 0x0100; }, 4, CHECK_F(0x42u)},
    {"ix_minus_128", {0xDD, 0x7E, 0x80}, [](Z80Context& z) { z.IX = 0x1080; gMem[0x1000] = 0x77; }, 19, [](const Z80Context& z) { EXPECT_EQ(z.A, 0x77); }},
    {"ix_wraps", {0xDD, 0x7E, 0x20}, [](Z80Context& z) { z.IX = 0xFFF0; gMem[0x0010] = 0x66; }, 19, [](const Z80Context& z) { EXPECT_EQ(z.A, 0x66); }},
    {"dd_before_add_a_b", {0xDD, 0x80}, [](Z80Context& z) { z.A = 1; z.BC = 0x0200; z.IX = 0x0909; }, 8, [](const Z80Context& z) { EXPECT_EQ(z.A, 3); }},
    {"dd_before_inc_e", {0xDD, 0x1C}, [](Z80Context& z) { z.DE = 0x0010; }, 8, [](const Z80Context& z) { EXPECT_EQ(z.DE, 0x0011); }},
    {"add_a_ixh", {0xDD, 0x84}, [](Z80Context& z) { z.A = 1; z.IX = 0x4000; z.HL = 0x7777; }, 8, [](const Z80Context& z) { EXPECT_EQ(z.A, 0x41); }},
    {"inc_ix_d", {0xDD, 0x34, 0x05}, [](Z80Context& z) { z.IX = 0x1000; gMem[0x1005] = 0x7F; }, 23, [](const Z80Context& z) { EXPECT_EQ(gMem[0x1005], 0x80); EXPECT_EQ(F(z), 0x94u); (void)z; }},
    // accumulator and control
    {"daa_add", {0x27}, [](Z80Context& z) { z.A = 0x3C; }, 4, [](const Z80Context& z) { EXPECT_EQ(z.A, 0x42); EXPECT_EQ(F(z), 0x14u); }},
    {"daa_sub", {0x27}, [](Z80Context& z) { z.A = 0x2D; SetF(z, 0x12); }, 4, [](const Z80Context& z) { EXPECT_EQ(z.A, 0x27); EXPECT_EQ(F(z), 0x26u); }},
    {"neg_80", {0xED, 0x44}, [](Z80Context& z) { z.A = 0x80; }, 8, [](const Z80Context& z) { EXPECT_EQ(z.A, 0x80); EXPECT_EQ(F(z), 0x87u); }},
    {"neg_00_mirror", {0xED, 0x7C}, [](Z80Context& z) { z.A = 0; }, 8, [](const Z80Context& z) { EXPECT_EQ(z.A, 0); EXPECT_EQ(F(z), 0x42u); }},
    {"ccf_keeps_xy", {0x3F}, [](Z80Context& z) { SetF(z, 0x29); z.A = 0; }, 4, CHECK_F(0x38u)},
    {"scf_xy_from_a", {0x37}, [](Z80Context& z) { z.A = 0x28; }, 4, CHECK_F(0x29u)},
    {"cpl", {0x2F}, [](Z80Context& z) { z.A = 0; }, 4, [](const Z80Context& z) { EXPECT_EQ(z.A, 0xFF); EXPECT_EQ(F(z), 0x3Au); }},
    {"add_hl_half_carry", {0x19}, [](Z80Context& z) { z.HL = 0x0FFF; z.DE = 1; }, 11, [](const Z80Context& z) { EXPECT_EQ(z.HL, 0x1000); EXPECT_EQ(F(z), 0x10u); }},
    {"add_hl_hl_keeps_z", {0x29}, [](Z80Context& z) { z.HL = 0x8000; }, 11, [](const Z80Context& z) { EXPECT_EQ(z.HL, 0); EXPECT_EQ(F(z), 0x01u); }},
    {"adc_hl_overflow", {0xED, 0x4A}, [](Z80Context& z) { z.HL = 0x7FFF; SetF(z, 0x01); }, 15, [](const Z80Context& z) { EXPECT_EQ(z.HL, 0x8000); EXPECT_EQ(F(z), 0x94u); }},
    {"sbc_hl_hl_zero", {0xED, 0x62}, [](Z80Context& z) { z.HL = 0x1234; }, 15, [](const Z80Context& z) { EXPECT_EQ(z.HL, 0); EXPECT_EQ(F(z), 0x42u); }},
    {"sbc_hl_hl_carry", {0xED, 0x62}, [](Z80Context& z) { z.HL = 0x1234; SetF(z, 0x01); }, 15, [](const Z80Context& z) { EXPECT_EQ(z.HL, 0xFFFF); EXPECT_EQ(F(z), 0xBBu); }},
    {"inc_sp_wraps_no_flags", {0x33}, [](Z80Context& z) { z.SP = 0xFFFF; SetF(z, 0xFF); }, 6, [](const Z80Context& z) { EXPECT_EQ(z.SP, 0); EXPECT_EQ(F(z), 0xFFu); }},
    {"inc_ix", {0xDD, 0x23}, [](Z80Context& z) { z.IX = 0x00FF; }, 10, [](const Z80Context& z) { EXPECT_EQ(z.IX, 0x0100); }},
    {"im_ed4e_is_0", {0xED, 0x4E}, [](Z80Context& z) { z.IM = 2; }, 8, [](const Z80Context& z) { EXPECT_EQ(z.IM, 0); }},
    {"im_ed76_is_1", {0xED, 0x76}, nullptr, 8, [](const Z80Context& z) { EXPECT_EQ(z.IM, 1); }},
    {"im_ed7e_is_2", {0xED, 0x7E}, nullptr, 8, [](const Z80Context& z) { EXPECT_EQ(z.IM, 2); }},
    // rotates and shifts
    {"rlca", {0x07}, [](Z80Context& z) { z.A = 0x80; SetF(z, 0xC4); }, 4, [](const Z80Context& z) { EXPECT_EQ(z.A, 1); EXPECT_EQ(F(z), 0xC5u); }},
    {"rla_no_z", {0x17}, [](Z80Context& z) { z.A = 0x80; }, 4, [](const Z80Context& z) { EXPECT_EQ(z.A, 0); EXPECT_EQ(F(z), 0x01u); }},
    {"dd_rlca", {0xDD, 0x07}, [](Z80Context& z) { z.A = 0x01; }, 8, [](const Z80Context& z) { EXPECT_EQ(z.A, 2); }},
    {"rl_b", {0xCB, 0x10}, [](Z80Context& z) { z.BC = 0x8000; }, 8, [](const Z80Context& z) { EXPECT_EQ(B(z), 0); EXPECT_EQ(F(z), 0x45u); }},
    {"sra", {0xCB, 0x2F}, [](Z80Context& z) { z.A = 0x81; }, 8, [](const Z80Context& z) { EXPECT_EQ(z.A, 0xC0); EXPECT_EQ(F(z), 0x85u); }},
    {"srl", {0xCB, 0x3F}, [](Z80Context& z) { z.A = 0x01; }, 8, [](const Z80Context& z) { EXPECT_EQ(z.A, 0); EXPECT_EQ(F(z), 0x45u); }},
    {"sll_zero", {0xCB, 0x37}, [](Z80Context& z) { z.A = 0; }, 8, [](const Z80Context& z) { EXPECT_EQ(z.A, 1); EXPECT_EQ(F(z), 0x00u); }},
    {"sll_xy", {0xCB, 0x37}, [](Z80Context& z) { z.A = 0x14; }, 8, [](const Z80Context& z) { EXPECT_EQ(z.A, 0x29); EXPECT_EQ(F(z), 0x28u); }},
    {"sll_b", {0xCB, 0x30}, [](Z80Context& z) { z.BC = 0x4000; }, 8, [](const Z80Context& z) { EXPECT_EQ(B(z), 0x81); }},
    {"rlc_hl", {0xCB, 0x06}, [](Z80Context& z) { z.HL = 0x1000; gMem[0x1000] = 0x81; }, 15, [](const Z80Context&) { EXPECT_EQ(gMem[0x1000], 0x03); }},
    {"rld", {0xED, 0x6F}, [](Z80Context& z) { z.A = 0x12; z.HL = 0x1000; gMem[0x1000] = 0x34; SetF(z, 1); }, 18, [](const Z80Context& z) { EXPECT_EQ(z.A, 0x13); EXPECT_EQ(gMem[0x1000], 0x42); EXPECT_EQ(F(z) & 1, 1u); }},
    {"rrd", {0xED, 0x67}, [](Z80Context& z) { z.A = 0x12; z.HL = 0x1000; gMem[0x1000] = 0x34; }, 18, [](const Z80Context& z) { EXPECT_EQ(z.A, 0x14); EXPECT_EQ(gMem[0x1000], 0x23); }},
    {"ddcb_wraps_to_ffff", {0xDD, 0xCB, 0xFF, 0x06}, [](Z80Context& z) { z.IX = 0; gMem[0xFFFF] = 0x80; }, 23, [](const Z80Context&) { EXPECT_EQ(gMem[0xFFFF], 0x01); }},
    {"fdcb_rl_copy_to_h", {0xFD, 0xCB, 0x02, 0x14}, [](Z80Context& z) { z.IY = 0x1000; gMem[0x1002] = 0x40; z.HL = 0x1111; }, 23, [](const Z80Context& z) { EXPECT_EQ(H(z), 0x80); EXPECT_EQ(gMem[0x1002], 0x80); EXPECT_EQ(z.IY, 0x1000); }},
    {"ddcb_rlc_copy_to_a", {0xDD, 0xCB, 0x01, 0x07}, [](Z80Context& z) { z.IX = 0x1000; gMem[0x1001] = 0x81; }, 23, [](const Z80Context& z) { EXPECT_EQ(z.A, 0x03); EXPECT_EQ(gMem[0x1001], 0x03); }},
    // bit tests
    {"bit7_a", {0xCB, 0x7F}, [](Z80Context& z) { z.A = 0x80; }, 8, CHECK_F(0x90u)},
    {"bit0_b_clear", {0xCB, 0x40}, [](Z80Context& z) { z.BC = 0xFE00; }, 8, CHECK_F(0x54u)},
    {"bit3_c_copies_xy", {0xCB, 0x59}, [](Z80Context& z) { z.BC = 0x0028; }, 8, CHECK_F(0x38u)},
    {"bit3_c_bit3_only", {0xCB, 0x59}, [](Z80Context& z) { z.BC = 0x0008; }, 8, CHECK_F(0x18u)},
    {"bit0_c_no_xy", {0xCB, 0x41}, [](Z80Context& z) { z.BC = 0x0029; }, 8, CHECK_F(0x10u)},
    {"bit7_b_clear", {0xCB, 0x78}, [](Z80Context& z) { z.BC = 0x7F00; }, 8, CHECK_F(0x54u)},
    {"bit5_hl_xy_from_h", {0xCB, 0x6E}, [](Z80Context& z) { z.HL = 0x2A10; gMem[0x2A10] = 0x20; }, 12, CHECK_F(0x38u)},
    {"bit5_hl_clear", {0xCB, 0x6E}, [](Z80Context& z) { z.HL = 0x2A10; gMem[0x2A10] = 0x00; }, 12, CHECK_F(0x54u)},
    {"bit3_ix_xy_from_address", {0xDD, 0xCB, 0x02, 0x5E}, [](Z80Context& z) { z.IX = 0x0810; gMem[0x0812] = 0x08; }, 20, CHECK_F(0x18u)},
    {"bit_ixd_ignores_register_field", {0xDD, 0xCB, 0x05, 0x41}, [](Z80Context& z) { z.IX = 0x1000; gMem[0x1005] = 0x01; z.BC = 0x1234; SetF(z, 1); }, 20, [](const Z80Context& z) { EXPECT_EQ(z.BC, 0x1234); EXPECT_EQ(F(z), 0x11u); }},
    {"bit7_iy_at_ffff", {0xFD, 0xCB, 0xFE, 0x7F}, [](Z80Context& z) { z.IY = 1; gMem[0xFFFF] = 0x80; }, 20, CHECK_F(0x90u)},
    // set and reset
    {"set7_a_keeps_f", {0xCB, 0xFF}, [](Z80Context& z) { SetF(z, 0x28); }, 8, [](const Z80Context& z) { EXPECT_EQ(z.A, 0x80); EXPECT_EQ(F(z), 0x28u); }},
    {"set3_ix_minus_128", {0xDD, 0xCB, 0x80, 0xDE}, [](Z80Context& z) { z.IX = 0x0010; }, 23, [](const Z80Context&) { EXPECT_EQ(gMem[0xFF90], 0x08); }},
    {"set0_ixd_copy_to_h", {0xDD, 0xCB, 0x00, 0xC4}, [](Z80Context& z) { z.IX = 0x1000; z.HL = 0; }, 23, [](const Z80Context& z) { EXPECT_EQ(H(z), 0x01); EXPECT_EQ(z.IX, 0x1000); }},
    {"res0_ixd_no_register", {0xDD, 0xCB, 0x00, 0x86}, [](Z80Context& z) { z.IX = 0x1000; gMem[0x1000] = 0xFF; z.BC = 0x1234; }, 23, [](const Z80Context& z) { EXPECT_EQ(gMem[0x1000], 0xFE); EXPECT_EQ(z.BC, 0x1234); }},
    // jumps, calls and returns
    {"djnz_last", {0x10, 0x10}, [](Z80Context& z) { z.BC = 0x0100; }, 8, [](const Z80Context& z) { EXPECT_EQ(B(z), 0); EXPECT_EQ(z.Pc, 0x102u); }},
    {"djnz_from_zero", {0x10, 0x10}, [](Z80Context& z) { z.BC = 0x0000; }, 13, [](const Z80Context& z) { EXPECT_EQ(B(z), 0xFF); EXPECT_EQ(z.Pc, 0x112u); }},
    {"jr_to_itself", {0x18, 0xFE}, nullptr, 12, [](const Z80Context& z) { EXPECT_EQ(z.Pc, 0x100u); }},
    {"ret_z_taken", {0xC8}, [](Z80Context& z) { SetF(z, 0x40); z.SP = 0x2000; gMem[0x2001] = 0x12; }, 11, [](const Z80Context& z) { EXPECT_EQ(z.Pc, 0x1200u); EXPECT_EQ(z.SP, 0x2002); }},
    {"ret_z_not_taken", {0xC8}, [](Z80Context& z) { z.SP = 0x2000; }, 5, [](const Z80Context& z) { EXPECT_EQ(z.Pc, 0x101u); EXPECT_EQ(z.SP, 0x2000); }},
    {"dd_call_m_taken", {0xDD, 0xFC, 0x34, 0x12}, [](Z80Context& z) { SetF(z, 0x80); z.SP = 0x2000; }, 21, [](const Z80Context& z) { EXPECT_EQ(z.Pc, 0x1234u); EXPECT_EQ(gMem[0x1FFE], 0x04); }},
    {"dd_call_m_skipped", {0xDD, 0xFC, 0x34, 0x12}, [](Z80Context& z) { z.SP = 0x2000; }, 14, [](const Z80Context& z) { EXPECT_EQ(z.Pc, 0x104u); }},
    {"retn_copies_iff1", {0xED, 0x45}, [](Z80Context& z) { z.IFF1 = 4; z.IFF2 = 0; z.SP = 0x2000; }, 14, [](const Z80Context& z) { EXPECT_EQ(z.IFF1, 4); EXPECT_EQ(z.IFF2, 4); }},
    {"reti_both_clear", {0xED, 0x4D}, [](Z80Context& z) { z.SP = 0x2000; }, 14, [](const Z80Context& z) { EXPECT_EQ(z.IFF1 | z.IFF2, 0); }},
    {"rst_pushes_next", {0xDD, 0xEF}, [](Z80Context& z) { z.SP = 0x2000; }, 15, [](const Z80Context& z) { EXPECT_EQ(z.Pc, 0x28u); EXPECT_EQ(gMem[0x1FFE], 0x02); }},
    {"jp_ix", {0xDD, 0xE9}, [](Z80Context& z) { z.IX = 0x4567; z.HL = 0x1111; }, 8, [](const Z80Context& z) { EXPECT_EQ(z.Pc, 0x4567u); }},
    // loads, stack, exchanges
    {"ld_a_i_iff2", {0xED, 0x57}, [](Z80Context& z) { z.I = 0; z.IFF2 = 4; }, 9, CHECK_F(0x44u)},
    {"ld_a_i_di", {0xED, 0x57}, [](Z80Context& z) { z.I = 0; SetF(z, 0x28); }, 9, CHECK_F(0x40u)},
    {"ld_ixh_ixl", {0xDD, 0x65}, [](Z80Context& z) { z.IX = 0x1234; z.HL = 0x5678; }, 8, [](const Z80Context& z) { EXPECT_EQ(z.IX, 0x3434); EXPECT_EQ(z.HL, 0x5678); }},
    {"ld_iyl_iyh", {0xFD, 0x6C}, [](Z80Context& z) { z.IY = 0x1234; z.HL = 0x5678; }, 8, [](const Z80Context& z) { EXPECT_EQ(z.IY, 0x1212); EXPECT_EQ(z.HL, 0x5678); }},
    {"ld_h_ixd_is_h", {0xDD, 0x66, 0x01}, [](Z80Context& z) { z.IX = 0x1000; gMem[0x1001] = 0x99; }, 19, [](const Z80Context& z) { EXPECT_EQ(H(z), 0x99); EXPECT_EQ(z.IX, 0x1000); }},
    {"ld_ixd_h_is_h", {0xDD, 0x74, 0x01}, [](Z80Context& z) { z.IX = 0x1000; z.HL = 0x5500; }, 19, [](const Z80Context&) { EXPECT_EQ(gMem[0x1001], 0x55); }},
    {"ld_ixd_n", {0xDD, 0x36, 0xFF, 0x42}, [](Z80Context& z) { z.IX = 0x1001; }, 19, [](const Z80Context&) { EXPECT_EQ(gMem[0x1000], 0x42); }},
    {"dd_ld_b_c", {0xDD, 0x41}, [](Z80Context& z) { z.BC = 0x0042; }, 8, [](const Z80Context& z) { EXPECT_EQ(z.BC, 0x4242); }},
    {"fd_ld_a_nn", {0xFD, 0x3A, 0x00, 0x10}, [](Z80Context&) { gMem[0x1000] = 0x31; }, 17, [](const Z80Context& z) { EXPECT_EQ(z.A, 0x31); }},
    {"pop_af_whole_byte", {0xF1}, [](Z80Context& z) { z.SP = 0x2000; gMem[0x2000] = 0xFF; gMem[0x2001] = 0x12; }, 10, [](const Z80Context& z) { EXPECT_EQ(z.A, 0x12); EXPECT_EQ(F(z), 0xFFu); }},
    {"push_af_rebuilds_f", {0xF5}, [](Z80Context& z) { z.SP = 0x2000; z.A = 0x12; z.F = 0xD7; z.FlagsXY = 0x28; }, 11, [](const Z80Context&) { EXPECT_EQ(gMem[0x1FFE], 0xFF); EXPECT_EQ(gMem[0x1FFF], 0x12); }},
    {"push_wraps_to_ffff", {0xC5}, [](Z80Context& z) { z.SP = 0x0001; z.BC = 0xABCD; }, 11, [](const Z80Context& z) { EXPECT_EQ(z.SP, 0xFFFF); EXPECT_EQ(gMem[0xFFFF], 0xCD); EXPECT_EQ(gMem[0x0000], 0xAB); }},
    {"ex_sp_hl", {0xE3}, [](Z80Context& z) { z.SP = 0x2000; z.HL = 0x1234; gMem[0x2000] = 0x78; gMem[0x2001] = 0x56; }, 19, [](const Z80Context& z) { EXPECT_EQ(z.HL, 0x5678); EXPECT_EQ(gMem[0x2000], 0x34); }},
    {"ex_af_swaps_xy", {0x08}, [](Z80Context& z) { Z80SetAf(&z, 0x1228); Z80SetAf2(&z, 0x3400); }, 4, [](const Z80Context& z) { EXPECT_EQ(Z80GetAf(&z), 0x3400); EXPECT_EQ(Z80GetAf2(&z), 0x1228); }},
    {"ld_bc_nn_ed", {0xED, 0x4B, 0x00, 0x10}, [](Z80Context&) { gMem[0x1000] = 0x34; gMem[0x1001] = 0x12; }, 20, [](const Z80Context& z) { EXPECT_EQ(z.BC, 0x1234); }},
    {"ldi_keeps_xy", {0xED, 0xA0}, [](Z80Context& z) { z.HL = 0x1000; z.DE = 0x2000; z.BC = 1; SetF(z, 0xFF); }, 16, CHECK_F(0xE9u)},
    {"cpi_borrow_bit3", {0xED, 0xA1}, [](Z80Context& z) { z.A = 0x10; z.HL = 0x1000; gMem[0x1000] = 0x01; z.BC = 2; }, 16, CHECK_F(0x16u)},
    {"cpir_bc0_searches_64k", {0xED, 0xB1}, [](Z80Context& z) { z.A = 0x55; z.HL = 0x1000; z.BC = 0; }, 21, [](const Z80Context& z) { EXPECT_EQ(z.BC, 0xFFFF); EXPECT_EQ(z.Pc, 0x100u); }},
    // ports
    {"in_a_n", {0xDD, 0xDB, 0x12}, [](Z80Context& z) { z.A = 0x77; SetF(z, 0xFF); }, 15, [](const Z80Context& z) { EXPECT_EQ(z.A, 0); EXPECT_EQ(F(z), 0xFFu); }},
    {"in_b_c", {0xED, 0x40}, [](Z80Context& z) { z.BC = 0xFF12; SetF(z, 0xFF); }, 12, [](const Z80Context& z) { EXPECT_EQ(B(z), 0); EXPECT_EQ(F(z), 0x45u); }},
    {"in_c_flags_only", {0xED, 0x70}, [](Z80Context& z) { z.BC = 0xFF12; }, 12, [](const Z80Context& z) { EXPECT_EQ(z.BC, 0xFF12); EXPECT_EQ(F(z), 0x44u); }},
    {"out_c_0", {0xED, 0x71}, [](Z80Context& z) { SetF(z, 0xAA); }, 12, CHECK_F(0xAAu)},
    {"ini_last", {0xED, 0xA2}, [](Z80Context& z) { z.BC = 0x0100; z.HL = 0x1000; gMem[0x1000] = 0xFF; SetF(z, 0x28); }, 16, [](const Z80Context& z) { EXPECT_EQ(B(z), 0); EXPECT_EQ(gMem[0x1000], 0); EXPECT_EQ(F(z), 0x6Cu); }},
    {"ini_from_zero", {0xED, 0xA2}, [](Z80Context& z) { z.BC = 0x0000; z.HL = 0x1000; }, 16, [](const Z80Context& z) { EXPECT_EQ(B(z), 0xFF); EXPECT_EQ(F(z), 0x84u); }},
    {"outi_carry", {0xED, 0xA3}, [](Z80Context& z) { z.BC = 0x0200; z.HL = 0x1080; gMem[0x1080] = 0x90; }, 16, [](const Z80Context& z) { EXPECT_EQ(L(z), 0x81); EXPECT_EQ(F(z), 0x13u); }},
    {"outi_no_carry", {0xED, 0xA3}, [](Z80Context& z) { z.BC = 0x0200; z.HL = 0x10FF; gMem[0x10FF] = 0x80; }, 16, [](const Z80Context& z) { EXPECT_EQ(L(z), 0x00); EXPECT_EQ(F(z), 0x02u); }},
    {"inir_finish_clears_xy", {0xED, 0xB2}, [](Z80Context& z) { z.BC = 0x0100; z.HL = 0x1000; SetF(z, 0x28); }, 16, CHECK_F(0x44u)},
};

// TEST_P needs both bases: Z80Test supplies the machine z and the helpers, WithParamInterface
// supplies GetParam.
class Z80InstrTest : public Z80Test, public ::testing::WithParamInterface<InstrCase> {};

// The order matters: defaults first, then setup, so that a row can override them, and the run
// last.
TEST_P(Z80InstrTest, Runs) {
  const InstrCase& c = GetParam();
  uint32_t a = 0x100;
  for (uint8_t b : c.code) gMem[a++] = b;
  Z80SetPc(&z, 0x100);
  // A and the flags start from 0 because rows count on it without saying so: set7_a_keeps_f
  // expects A to be exactly 0x80 after SET 7,A.
  z.A = 0;
  SetF(z, 0);
  // A std::function made from nullptr tests false, which is how rows without set-up are skipped.
  if (c.setup) c.setup(z);
  // A target of 1 is reached by the first instruction, whatever it costs. A repeating block
  // instruction stops after one round: cpir_bc0_searches_64k ends with BC 0xFFFF and PC back at
  // 0x100.
  Run(1);
  // Compares the total with the cost of one instruction, so the odometer must stand at 0 before
  // Run. EXPECT lets the row's own check still run after a wrong count.
  EXPECT_EQ(Z80ReadOdometer(&z), c.cycles);
  c.check(z);
}

KIVO_PRINT_CASES_BY_NAME()

INSTANTIATE_TEST_SUITE_P(Table, Z80InstrTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// OTIR with B = 3: three rounds that must cost and read as three, while the instruction is
// reported as executed once.
TEST_F(Z80Test, BlockOutputRepeatsReadEachByteOnce) {
  Put(0x100, {0xED, 0xB3});
  Z80SetPc(&z, 0x100);
  z.BC = 0x0300;
  z.HL = 0x1000;
  // Two repeating rounds at 21 cycles and a last one at 16: 2 * 21 + 16 = 58, so the slice ends
  // exactly with the instruction.
  Run(58);
  EXPECT_EQ(Z80ReadOdometer(&z), 58u);
  int reads = 0;
  // Adds 1 for each event of kind 'r'. Fetches of ED B3 must not be logged under that kind, or the
  // count would pass 3.
  for (const auto& e : gEvents) reads += e.kind == 'r';
  EXPECT_EQ(reads, 3);
  // A single entry at 0x100: the two repeats must not add further executions to the list.
  EXPECT_EQ(ExecPcs(), (std::vector<uint32_t>{0x100}));
}

// INIR lowers B before testing it, so B = 0 wraps to 0xFF and the loop runs 256 rounds instead of
// none.
TEST_F(Z80Test, InirFromZeroWrites256Bytes) {
  Put(0x100, {0xED, 0xB2});
  Z80SetPc(&z, 0x100);
  // Fills past the 256 bytes the loop should write, with a value different from the 0 the port
  // gives. A round too few or too many then shows at the boundary.
  for (int i = 0; i < 300; ++i) gMem[0x1000 + i] = 0xEE;
  z.BC = 0x0000;
  z.HL = 0x1000;
  // 255 repeating rounds at 21 cycles and the last at 16, 5371 in all.
  Run(21 * 255 + 16);
  EXPECT_EQ(z.BC >> 8, 0);
  // The last byte written, 0x1000 + 255; the next check covers the first byte beyond it, which
  // must keep its fill.
  EXPECT_EQ(gMem[0x10FF], 0);
  EXPECT_EQ(gMem[0x1100], 0xEE);
  // Past the two bytes of ED B3: the loop has finished and is not waiting to repeat.
  EXPECT_EQ(Pc(), 0x102u);
}

// The 8-bit add and subtract forms over every operand pair and carry, in
// both instruction loops, against the flags worked out from their
// definitions: S, Z and bits 5/3 of the result (of the operand for CP), H
// the carry or borrow out of the low nibble, P/V the signed overflow, N for
// the subtracting forms, C the carry or borrow out of bit 7.
struct AluCase {
  const char* name;
  uint8_t opcode;  // the immediate form
  // CP is a subtraction that leaves A alone, so its row sets subtract as well as compare;
  // AluReference takes the borrow and N from subtract.
  bool subtract, withCarry, compare;
};
// The same five forms drive both the emulated code, through opcode, and the reference, through the
// three switches, so a row's switches must match its opcode.
const AluCase kAluCases[] = {
    {"add", 0xC6, false, false, false}, {"adc", 0xCE, false, true, false}, {"sub", 0xD6, true, false, false},
    {"sbc", 0xDE, true, true, false},   {"cp", 0xFE, true, false, true},
};

// Computes the answer in plain integers wide enough to hold what an 8-bit register loses, then
// reads the flags off the ranges. Expects a and s in 0..255 and carry 0 or 1. ADC with a = 0x7F, s
// = 0, carry 1 gives full 128, signedFull 128 and nibble 16: result 0x80, flags 0x94. For CP the
// stored result is a itself.
uint32_t AluReference(const AluCase& c, uint32_t a, uint32_t s, uint32_t carry, uint32_t* result) {
  // ADD, SUB and CP ignore the incoming carry, and the test runs them with it set as well to prove
  // that.
  const int cin = c.withCarry ? static_cast<int>(carry) : 0;
  // The same bytes read as signed, 0x80 being -128; signed overflow can't be seen from the
  // unsigned values.
  const int sa = static_cast<int8_t>(a), ss = static_cast<int8_t>(s);
  // The subtraction is done in int so that a borrow shows as a negative number. In uint32_t it
  // would wrap to a large value and the test for below 0 would fail to see it.
  const int full = c.subtract ? static_cast<int>(a) - static_cast<int>(s) - cin : static_cast<int>(a + s) + cin;
  const int signedFull = c.subtract ? sa - ss - cin : sa + ss + cin;
  // The low digits alone, with the carry included: 0x0F + 0 + 1 is 16 and sets H, though neither
  // operand's low nibble overflows by itself.
  const int nibble = c.subtract ? static_cast<int>(a & 15) - static_cast<int>(s & 15) - cin
                                : static_cast<int>((a & 15) + (s & 15)) + cin;
  // Conversion to unsigned is modulo 2^32, so a negative full keeps the right low byte: -1 becomes
  // 0xFF.
  const uint32_t r = static_cast<uint32_t>(full) & 0xFF;
  // S and Z follow the difference even for CP; just bits 5 and 3 switch to the operand. CP 0 with
  // A = 0x28 therefore shows neither bit, although the difference is 0x28.
  uint32_t f = (r & 0x80) | (r == 0 ? 0x40 : 0) | ((c.compare ? s : r) & 0x28);
  if (nibble < 0 || nibble > 15) f |= 0x10;
  // Outside what a signed byte holds: 0x80 - 1 is -129 and sets P/V, while 0 - 1 is -1 and does
  // not.
  if (signedFull < -128 || signedFull > 127) f |= 0x04;
  if (c.subtract) f |= 0x02;
  // 0xFF + 1 is 256 and carries; 0 - 1 is -1 and borrows. Both set C.
  if (full < 0 || full > 255) f |= 0x01;
  *result = c.compare ? a : r;
  return f;
}

// The test switches the global Z80Hooks.Active, which outlives the test, so this fixture puts it
// back.
class Z80AluTest : public Z80Test, public ::testing::WithParamInterface<AluCase> {
 protected:
  // Restoring here and not at the end of the test body covers the ASSERT_EQ there, which returns
  // early; GoogleTest still calls TearDown after that.
  void TearDown() override {
    Z80Hooks.Active = true;
    // The override replaces the base's TearDown, so it has to be called by hand, and with the
    // hooks already active again.
    Z80Test::TearDown();
  }
};

// Runs 256 operands as one straight program for each value of A and carry, then compares the AF
// words left on the stack. That makes 2 * 256 * 2 * 256 = 262144 comparisons per form.
TEST_P(Z80AluTest, EveryOperandPairAndCarryInBothLoops) {
  const AluCase& c = GetParam();
  // The results are read from memory and PC; gEvents is not looked at here.
  gLog = false;
  // Counts mismatches over both loops; the first five are reported in detail, so a broken form
  // doesn't flood the output.
  int wrong = 0;
  // The hooked loop goes first, so a complete run leaves the hooks off until TearDown.
  for (bool hooked : {true, false}) {
    Z80Hooks.Active = hooked;
    for (uint32_t a = 0; a < 256; ++a) {
      for (uint32_t carry = 0; carry < 2; ++carry) {
        // Per operand: LD A,a; SCF or OR A; the operation; PUSH AF. Then HALT.
        uint32_t at = 0x100;
        // Six bytes per operand fill 0x100 to 0x6FF, which puts HALT at 0x700, well below the
        // stack area from 0x7E00.
        for (uint32_t s = 0; s < 256; ++s) {
          // A is loaded anew each time because the previous operation changed it. SCF sets the
          // carry and OR A clears it without changing A; either must come directly before the
          // operation, whose own flags PUSH AF then saves.
          for (uint8_t b : {uint8_t{0x3E}, static_cast<uint8_t>(a), static_cast<uint8_t>(carry ? 0x37 : 0xB7), c.opcode,
                            static_cast<uint8_t>(s), uint8_t{0xF5}})
            gMem[at++] = b;
        }
        gMem[at] = 0x76;
        // The machine is reused for each program, so it is reset before PC and SP are set; the
        // other way round the reset could undo them.
        Z80Reset(&z);
        Z80SetPc(&z, 0x100);
        // PUSH lowers SP before writing, so the first AF lands at 0x7FFE and the 256th at 0x7E00.
        z.SP = 0x8000;
        // LD A,n 7, SCF or OR A 4, the operation 7 and PUSH AF 11 make 29 cycles per operand, 7424
        // in all; the slice ends as the last push does.
        Run(256 * 29);
        // Stops the test if the program did not end on the HALT: the stack could then still hold
        // words from an earlier program, and comparing them would mean nothing.
        ASSERT_EQ(Pc(), at) << c.name << (hooked ? " hooked" : " plain");
        for (uint32_t s = 0; s < 256; ++s) {
          uint32_t result;
          const uint32_t f = AluReference(c, a, s, carry, &result);
          // Pushes go downwards, so operand s is found 2 * s bytes below the first word.
          const uint32_t af = Word(0x7FFE - 2 * s);
          // A is the high byte and F the low one: ADD of 0x7F and 1 must leave 0x8094. The &&
          // raises wrong for mismatches alone, and for those past the fifth too.
          if (af != (result << 8 | f) && ++wrong <= 5)
            ADD_FAILURE() << c.name << (hooked ? " hooked" : " plain") << " a=" << a << " s=" << s << " carry=" << carry
                          << ": AF " << std::hex << af << ", expected " << (result << 8 | f);
        }
      }
    }
  }
  // Reports the full number of mismatches, including those not printed above.
  EXPECT_EQ(wrong, 0);
}

// Makes one test per form, named after its row, so a failure in SBC shows up apart from the
// others.
INSTANTIATE_TEST_SUITE_P(Forms, Z80AluTest, ::testing::ValuesIn(kAluCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
