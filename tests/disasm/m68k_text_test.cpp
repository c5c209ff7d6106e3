// The 68000 disassembler's exact text and length, form by form.
#include <gtest/gtest.h>

#include <cstring>

#include "core/controller.h"
#include "core/main_bus.h"
#include "core/memory.h"
#include "core/start.h"
#include "debug/disasm_m68k.h"
#include "m68k_stream.h"

namespace {

using disasm_test::DisassembleWords;

// One row of the tables below. It is an aggregate, so a row may stop after the length: {{0x6100,
// 0x0100}, "BSR     #$0100", 4} runs at address 0 with no target suffix.
struct TextCase {
  // Opcode first, then its extension words in fetch order. Some rows carry a spare 0x1234 that
  // must stay unread: after 0x4E74 the length has to be 2, and fetching the spare word would make
  // it 4.
  std::vector<uint16_t> words;
  // Compared in full, so the padding between mnemonic and operands counts as well.
  const char* text;
  // In bytes, opcode included: 0x33FC with three extension words gives 8.
  uint32_t length;
  // Address of the opcode word. Branch targets count from two bytes after it: 0x51C8, 0xFFFC at
  // 0x1000 gives 0x1002 - 4 = 0x0FFE, printed as [00:0FFE].
  uint32_t address = 0;
  // Asks for the bracketed target. It affects branch forms: 0x50C0 sets it and still expects a
  // plain "STr     D0". The sum is not cut to 24 bits, so 0x6280 at address 0 gives 2 - 128, shown
  // as [FFFF:FF82].
  bool targets = false;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// TextCase. Without it a failing row would be reported as a dump of the struct's raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) {
  *os << std::hex << "words";
  // No zero padding: the words 0x6000, 0x0010 print as "words 6000 10".
  for (uint16_t w : c.words) *os << " " << w;
}

// Holds no state; it ties the one test body to the tables. Each row becomes a separate test, so a
// failing row does not stop the others, and each table needs its own prefix.
class M68kText : public ::testing::TestWithParam<TextCase> {};

TEST_P(M68kText, TextAndLength) {
  const TextCase& c = GetParam();
  auto result = DisassembleWords(c.words, c.targets, c.address);
  // EXPECT rather than ASSERT, so a row wrong in both text and length reports both.
  EXPECT_EQ(result.text, c.text);
  // Catches a wrong number of fetches even when the text is right, as for an undecodable word that
  // swallows its neighbour.
  EXPECT_EQ(result.length, c.length);
}

// Control words, the two kinds of undecodable words, and words that show
// how far the cursor moves.
INSTANTIATE_TEST_SUITE_P(SingleWords, M68kText, ::testing::Values(
    TextCase{{0x4E75}, "RTS", 2},
    TextCase{{0x4E71}, "NOP", 2},
    TextCase{{0x4E70}, "RESET", 2},
    TextCase{{0x4E73}, "RTE", 2},
    TextCase{{0x4E76}, "TRAPV", 2},
    TextCase{{0x4E77}, "RTR", 2},
    TextCase{{0x4E74, 0x1234}, "Bad Opcode", 2},
    TextCase{{0xA000, 0x1234}, "Bad Opcode", 2},
    TextCase{{0xF000, 0x1234}, "Bad Opcode", 2},
    TextCase{{0x4C00, 0x1234}, "Bad Opcode", 2},
    TextCase{{0x4E00, 0x1234}, "Unknown Opcode", 2},
    TextCase{{0x4E3F, 0x1234}, "Unknown Opcode", 2},
    TextCase{{0x4E78, 0x1234}, "Unknown Opcode", 2},
    TextCase{{0x42C0, 0x1234}, "Unknown Opcode", 2},
    TextCase{{0x0E00, 0x1234}, "Unknown Opcode", 2},
    TextCase{{0x00C0, 0x1234}, "Unknown Opcode", 2},
    TextCase{{0x4AFC, 0x1234}, "TAS.B   #$34", 4},
    TextCase{{0x4AD0}, "TAS.B   (A0)", 2},
    TextCase{{0x7080}, "MOVEQ   #$80,D0", 2},
    TextCase{{0x7E7F}, "MOVEQ   #$7F,D7", 2},
    TextCase{{0xE048}, "LSR.W   #8,D0", 2},
    TextCase{{0xE068}, "LSR.W   D0,D0", 2},
    TextCase{{0x4E4F}, "TRAP    #$F", 2},
    TextCase{{0x4E72, 0x2700}, "STOP    #$2700", 4},
    TextCase{{0x4E56, 0xFFF0}, "LINK    A6,#$FFF0", 4},
    TextCase{{0x4E5E}, "ULNK    A6", 2},
    TextCase{{0x4E60}, "MOVE    A0,USP", 2},
    TextCase{{0x4E69}, "MOVE    USP,A1", 2}));

// Branches: raw displacements, and the target suffix only when asked for.
INSTANTIATE_TEST_SUITE_P(Branches, M68kText, ::testing::Values(
    TextCase{{0x6000, 0x0010}, "BRA     #$0010 [00:1012]", 4, 0x001000, true},
    TextCase{{0x6000, 0x0010}, "BRA     #$0010", 4, 0x001000, false},
    TextCase{{0x51C8, 0xFFFC}, "DBFa    D0,#$FFFC [00:0FFE]", 4, 0x001000, true},
    TextCase{{0x51C8, 0xFFFC}, "DBFa    D0,#$FFFC", 4, 0x001000, false},
    TextCase{{0x57C9, 0x0004}, "DBEQ    D1,#$0004 [00:2006]", 4, 0x002000, true},
    TextCase{{0x60FE}, "BRA     #$FE [00:1000]", 2, 0x001000, true},
    TextCase{{0x6100, 0x0100}, "BSR     #$0100", 4},
    TextCase{{0x6702}, "BEQ     #$02 [00:0104]", 2, 0x000100, true},
    TextCase{{0x6E00, 0xFFF0}, "BGT     #$FFF0 [FF:0002]", 4, 0xFF0010, true},
    TextCase{{0x6280}, "BHI     #$80 [FFFF:FF82]", 2, 0x000000, true},
    TextCase{{0x50C0}, "STr     D0", 2, 0x001000, true},
    TextCase{{0x51C0}, "SFa     D0", 2},
    TextCase{{0x56D0}, "SNE     (A0)", 2}));

// Line 0: bit operations, MOVEP and the immediate forms.
INSTANTIATE_TEST_SUITE_P(Line0, M68kText, ::testing::Values(
    TextCase{{0x0108, 0x0010}, "MOVEP.W #$0010(A0),D0", 4},
    TextCase{{0x01C9, 0xFFFE}, "MOVEP.L D0,#$FFFE(A1)", 4},
    TextCase{{0x0310}, "BTST    D1,(A0)", 2},
    TextCase{{0x0F58}, "BCHG    D7,(A0)+", 2},
    TextCase{{0x0190}, "BCLR    D0,(A0)", 2},
    TextCase{{0x01E0}, "BSET    D0,-(A0)", 2},
    TextCase{{0x013C, 0x1234, 0x5678}, "BTST    D0,#$12345678", 6},
    TextCase{{0x0800, 0x0121}, "BTST    #33,D0", 4},
    TextCase{{0x0850, 0x0107}, "BCHG    #7,(A0)", 4},
    TextCase{{0x08A8, 0x0003, 0x0010}, "BCLR    #3,$0010(A0)", 6},
    TextCase{{0x08FC, 0x0001, 0x00AB}, "BSET    #1,#$AB", 6},
    TextCase{{0x0000, 0x1234}, "ORI.B   #$34,D0", 4},
    TextCase{{0x0279, 0x1234, 0x00FF, 0x0000}, "ANDI.W  #$1234,($00FF0000)", 8},
    TextCase{{0x0480, 0x0001, 0x0002}, "SUBI.L  #$00010002,D0", 6},
    TextCase{{0x0610, 0x0080}, "ADDI.B  #$80,(A0)", 4},
    TextCase{{0x0A57, 0xFFFF}, "EORI.W  #$FFFF,(SP)", 4},
    TextCase{{0x0C80, 0x1234, 0x5678}, "CMPI.L  #$12345678,D0", 6},
    // The status-register destinations decode as immediates of the
    // instruction's size.
    TextCase{{0x003C, 0x0012, 0x0034}, "ORI.B   #$12,#$34", 6},
    TextCase{{0x027C, 0xF8FF, 0x1234}, "ANDI.W  #$F8FF,#$1234", 6}));

// MOVE: the source's extension words come before the destination's.
INSTANTIATE_TEST_SUITE_P(Move, M68kText, ::testing::Values(
    TextCase{{0x33FC, 0x1234, 0x00FF, 0x8000}, "MOVE.W  #$1234,($00FF8000)", 8},
    TextCase{{0x2178, 0x1000, 0x2000}, "MOVE.L  ($1000),$2000(A0)", 6},
    TextCase{{0x2040}, "MOVE.L  D0,A0", 2},
    TextCase{{0x204F}, "MOVE.L  SP,A0", 2},
    TextCase{{0x1230, 0x3004}, "MOVE.B  $04(A0,D3),D1", 4},
    TextCase{{0x3028, 0x8000}, "MOVE.W  $8000(A0),D0", 4},
    TextCase{{0x303B, 0x80FE}, "MOVE.W  $FE(PC,A0),D0", 4},
    TextCase{{0x303B, 0xF0FE}, "MOVE.W  $FE(PC,SP),D0", 4},
    TextCase{{0x3037, 0xF002}, "MOVE.W  $02(SP,SP),D0", 4},
    TextCase{{0x3030, 0xF002}, "MOVE.W  $02(A0,SP),D0", 4},
    TextCase{{0x3037, 0x9002}, "MOVE.W  $02(SP,A1),D0", 4},
    TextCase{{0x3037, 0x1002}, "MOVE.W  $02(SP,D1),D0", 4},
    TextCase{{0x3038, 0x1234}, "MOVE.W  ($1234),D0", 4},
    TextCase{{0x303A, 0x0010}, "MOVE.W  $0010(PC),D0", 4},
    TextCase{{0x302F, 0x0004}, "MOVE.W  $0004(SP),D0", 4},
    TextCase{{0x1F3C, 0x00AB}, "MOVE.B  #$AB,-(SP)", 4},
    TextCase{{0x301F}, "MOVE.W  (SP)+,D0", 2},
    TextCase{{0x2C97}, "MOVE.L  (SP),(A6)", 2},
    TextCase{{0x23FC, 0x1234, 0x5678, 0x00FF, 0x0000}, "MOVE.L  #$12345678,($00FF0000)", 10}));

// Line 4.
INSTANTIATE_TEST_SUITE_P(Line4, M68kText, ::testing::Values(
    TextCase{{0x41FA, 0xFFFE}, "LEA     $FFFE(PC),A0", 4},
    TextCase{{0x4FEF, 0x0010}, "LEA     $0010(SP),A7", 4},
    TextCase{{0x4180}, "CHK.W   D0,D0", 2},
    TextCase{{0x40C0}, "MOVE    SR,D0", 2},
    TextCase{{0x4090}, "NEGX.L  (A0)", 2},
    TextCase{{0x4280}, "CLR.L   D0", 2},
    TextCase{{0x4400}, "NEG.B   D0", 2},
    TextCase{{0x44FC, 0x0012}, "MOVE    #$0012,CCR", 4},
    TextCase{{0x4650}, "NOT.W   (A0)", 2},
    TextCase{{0x46FC, 0x2700}, "MOVE    #$2700,SR", 4},
    TextCase{{0x4810}, "NBCD    (A0)", 2},
    TextCase{{0x4841}, "SWAP.W  D1", 2},
    TextCase{{0x4850}, "PEA     (A0)", 2},
    TextCase{{0x4880}, "EXT.W   D0", 2},
    TextCase{{0x48C1}, "EXT.L   D1", 2},
    TextCase{{0x48E7, 0xFFFE}, "MOVEM.L {d0-a7}[ff fe],-(SP)", 4},
    TextCase{{0x4890, 0x0301}, "MOVEM.W {d0-a7}[03 01],(A0)", 4},
    TextCase{{0x48F9, 0x8001, 0x00FF, 0x0000}, "MOVEM.L {d0-a7}[80 01],($00FF0000)", 8},
    TextCase{{0x4CDF, 0x7FFF}, "MOVEM.L (SP)+,{a7-d0}[7f ff]", 4},
    TextCase{{0x4CB0, 0x0003, 0x2010}, "MOVEM.W $10(A0,D2),{a7-d0}[00 03]", 6},
    TextCase{{0x4A40}, "TST.W   D0", 2},
    TextCase{{0x4EB9, 0x0000, 0x1000}, "JSR     ($00001000)", 6},
    TextCase{{0x4ED0}, "JMP     (A0)", 2}));

// Lines 5 and 8 to E.
INSTANTIATE_TEST_SUITE_P(ArithmeticAndShifts, M68kText, ::testing::Values(
    TextCase{{0x5080}, "ADDQ.L  #8,D0", 2},
    TextCase{{0x5341}, "SUBQ.W  #1,D1", 2},
    TextCase{{0x5E48}, "ADDQ.W  #7,A0", 2},
    TextCase{{0x8300}, "SBCD    D0,D1", 2},
    TextCase{{0x830A}, "SBCD    -(A2),-(A1)", 2},
    TextCase{{0x81C0}, "DIVS.W  D0,D0", 2},
    TextCase{{0x80C1}, "DIVU.W  D1,D0", 2},
    TextCase{{0x8350}, "OR.W    D1,(A0)", 2},
    TextCase{{0x8041}, "OR.W    D1,D0", 2},
    TextCase{{0x90C1}, "SUBA.W  D1,A0", 2},
    TextCase{{0xD1C8}, "ADDA.L  A0,A0", 2},
    TextCase{{0xDFFC, 0x0001, 0x0000}, "ADDA.L  #$00010000,A7", 6},
    TextCase{{0x9101}, "SUBX.B  D1,D0", 2},
    TextCase{{0xD349}, "ADDX.W  -(A1),-(A1)", 2},
    TextCase{{0xD150}, "ADD.W   D0,(A0)", 2},
    TextCase{{0x9081}, "SUB.L   D1,D0", 2},
    TextCase{{0xB0C1}, "CMPA.W  D1,A0", 2},
    TextCase{{0xB1C1}, "CMPA.L  D1,A0", 2},
    TextCase{{0xB041}, "CMP.W   D1,D0", 2},
    TextCase{{0xB348}, "CMPM.W  (A0)+,(A1)+", 2},
    TextCase{{0xB340}, "EOR.W   D1,D0", 2},
    TextCase{{0xC300}, "ABCD    D0,D1", 2},
    TextCase{{0xC30A}, "ABCD    -(A2),-(A1)", 2},
    TextCase{{0xC141}, "EXG.L   D1,D0", 2},
    TextCase{{0xC34A}, "EXG.L   A2,A1", 2},
    TextCase{{0xC389}, "EXG.L   A1,D1", 2},
    TextCase{{0xC0C1}, "MULU.W  D1,D0", 2},
    TextCase{{0xC1C1}, "MULS.W  D1,D0", 2},
    TextCase{{0xC041}, "AND.W   D1,D0", 2},
    TextCase{{0xC150}, "AND.W   D0,(A0)", 2},
    TextCase{{0xE0D0}, "ASR.W   #1,(A0)", 2},
    TextCase{{0xE1D0}, "ASL.W   #1,(A0)", 2},
    TextCase{{0xE2D0}, "LSR.W   #1,(A0)", 2},
    TextCase{{0xE3D0}, "LSL.W   #1,(A0)", 2},
    TextCase{{0xE4D0}, "ROXR.W  #1,(A0)", 2},
    TextCase{{0xE5D0}, "ROXL.W  #1,(A0)", 2},
    TextCase{{0xE6D0}, "ROR.W   #1,(A0)", 2},
    TextCase{{0xE7F8, 0x1234}, "ROL.W   #1,($1234)", 4},
    TextCase{{0xE188}, "LSL.L   #8,D0", 2},
    TextCase{{0xE5B9}, "ROL.L   D2,D1", 2},
    TextCase{{0xE212}, "ROXR.B  #1,D2", 2},
    TextCase{{0xE120}, "ASL.B   D0,D0", 2},
    TextCase{{0xEE59}, "ROR.W   #7,D1", 2}));

// The condition number is the opcode's bits 8 to 11: 0x57C9 holds 7, hence "EQ" and the text
// "DBEQ".
TEST(M68kNames, ConditionsAndSizes) {
  // Entries 0 and 1 show up in texts such as "STr" and "DBFa", while the branch opcodes 0x6000 and
  // 0x6100 print BRA and BSR instead.
  const char* const conditions[] = {"Tr", "Fa", "HI", "LS", "CC", "CS", "NE", "EQ",
                                    "VC", "VS", "PL", "MI", "GE", "LT", "GT", "LE"};
  for (int i = 0; i < 16; ++i) EXPECT_STREQ(M68kConditionName(i), conditions[i]) << i;
  // Numbers just outside 0 to 15, on either side, must give a placeholder instead of indexing past
  // the names.
  EXPECT_STREQ(M68kConditionName(16), "??");
  EXPECT_STREQ(M68kConditionName(-1), "??");
  // Numbered as in the common two-bit size field, bits 6 and 7: 0x4A40 holds 1, so "TST.W". MOVE
  // encodes size differently: its 0x3000 opcodes are .W and its 0x2000 opcodes .L.
  EXPECT_STREQ(M68kSizeSuffix(0), ".B");
  EXPECT_STREQ(M68kSizeSuffix(1), ".W");
  EXPECT_STREQ(M68kSizeSuffix(2), ".L");
  // A two-bit field can also hold 3, which names no size, so it needs a printable answer too.
  EXPECT_STREQ(M68kSizeSuffix(3), ".?");
}

// Operands always start at the 9th character, whatever the form.
TEST(M68kLayout, OperandsStartAtColumnNine) {
  // Eight words exceed the five that the longest accepted instruction takes; the zeros serve as
  // extension words for every opcode.
  std::vector<uint16_t> words(8, 0x0000);
  // The counter is wider than 16 bits because a uint16_t would wrap from 0xFFFF to 0 and the loop
  // would never end.
  for (uint32_t op = 0; op < 0x10000; ++op) {
    words[0] = static_cast<uint16_t>(op);
    // Targets are switched on so that the layout is checked with the suffix present.
    auto result = DisassembleWords(words, true, 0x1000);
    const std::string& t = result.text;
    ASSERT_GE(result.length, 2u) << std::hex << op;
    // Ten bytes is an opcode plus two long operands, as in MOVE.L #$12345678,($00FF0000).
    ASSERT_LE(result.length, 10u) << std::hex << op;
    if (t.find(' ') == std::string::npos) continue;  // "RTS", "NOP", ...
    // These messages contain a space but have no operand column. "Bad Opcode" has an 'o' at index
    // 7 and would fail the check below.
    if (t == "Unknown Opcode" || t == "Bad Opcode") continue;
    // Must stop the test here, since the next two checks index up to t[8].
    ASSERT_GE(t.size(), 9u) << std::hex << op << " " << t;
    // A seven-character mnemonic such as "MOVEM.L" leaves room for just this one space; "BRA" is
    // followed by five.
    EXPECT_EQ(t[7], ' ') << std::hex << op << " " << t;
    // Rejects padding that runs one column too far.
    EXPECT_NE(t[8], ' ') << std::hex << op << " " << t;
  }
}

// An EA field naming no addressing mode (mode 7, register 5-7) reads no
// extension word.
TEST(M68kLayout, NoSuchModeFetchesNothing) {
  // The low six bits hold mode and register: 0x303D ends in 111 101. The first three are MOVE.W
  // sources, 0x4A7D is a TST.W and 0x4EFF a JMP, so several decode paths are covered.
  for (uint16_t op : {0x303D, 0x303E, 0x303F, 0x4A7D, 0x4EFF}) {
    // The two spare words make a stray fetch visible, as a length of 4 or 6.
    auto result = DisassembleWords({op, 0x1234, 0x5678}, false, 0);
    // The text is only printed on failure; what such an opcode displays is not fixed here.
    EXPECT_EQ(result.length, 2u) << std::hex << op << " " << result.text;
  }
}

// The main-bus cursor reads through the quiet peeks: disassembling over the
// controller ports leaves the lag flag alone.
TEST(M68kMainCursor, ReadsWorkRamAndLeavesPortsAlone) {
  // Static, so the core is started once per process even if the test is repeated within it.
  static bool started = false;
  if (!started) {
    InitCoreAtProgramStart();
    started = true;
  }
  // Outside the guard, so each run selects map 0 again whatever ran before.
  SelectMainMemoryMap(0);
  // Two instructions in big-endian byte order: 33FC 1234 00FF 8000, then 4E75.
  const uint8_t program[] = {0x33, 0xFC, 0x12, 0x34, 0x00, 0xFF, 0x80, 0x00, 0x4E, 0x75};
  // The ^ 1 swaps the bytes of each pair, because this array keeps a word's low byte at the even
  // index: 0x33 lands at 0x101 and 0xFC at 0x100. Offset 0x100 is seen by the 68000 at 0xFF0100.
  for (uint32_t i = 0; i < sizeof program; ++i) Main68kRam[(0x100 + i) ^ 1] = program[i];
  // The fetch functions read from this global, not from the address argument, so both have to be
  // given the same start.
  Main68kDisasmCursor = 0xFF0100;
  EXPECT_STREQ(Disassemble68000(Main68kDisasmFetchWord, Main68kDisasmFetchLong, false, 0xFF0100),
               "MOVE.W  #$1234,($00FF8000)");
  // Four words were fetched, so the cursor moved 8 bytes and now stands on the next opcode.
  EXPECT_EQ(Main68kDisasmCursor, 0xFF0108u);
  // The cursor is deliberately not set again: this call works only if the first one left it
  // exactly at the RTS.
  EXPECT_STREQ(Disassemble68000(Main68kDisasmFetchWord, Main68kDisasmFetchLong, false, 0xFF0108), "RTS");
  EXPECT_EQ(Main68kDisasmCursor, 0xFF010Au);

  // Set to a known nonzero value first, so that a port read clearing it would show up in the final
  // check.
  ControllerPortBlock.LagFlag = 1;
  for (uint32_t address = 0xA10000; address < 0xA10020; address += 2) {
    // Set on every pass, because the previous instruction moved the cursor by a length that
    // depends on what was read.
    Main68kDisasmCursor = address;
    // The text is ignored; the call is made for its reads, at 16 even addresses from 0xA10000 to
    // 0xA1001E.
    Disassemble68000(Main68kDisasmFetchWord, Main68kDisasmFetchLong, true, address);
  }
  EXPECT_EQ(ControllerPortBlock.LagFlag, 1);
}

}  // namespace
