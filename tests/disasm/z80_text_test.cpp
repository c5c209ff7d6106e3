// The Z80 disassembler's exact lines and lengths.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/memory.h"
#include "debug/disasm_z80.h"

namespace {

// Pins the disassembler's output down to the character, with expected text written out by hand.
// The table cases go through DisassembleAt, which places a few bytes in a zeroed RAM image and
// returns the line and the distance the cursor moved; they compare only the mnemonic and the
// length. The Z80Line tests look at what the tables leave out: the address and byte columns,
// wrapping at the end of RAM, the state of the buffer, limits over all opcodes, and the form that
// reads the global Z80Ram.
struct Line {
  std::string text;
  uint32_t length;
};

// Disassembles the bytes placed at `address` (mod 8 KB) in an image of Z80 RAM.
Line DisassembleAt(const std::vector<uint8_t>& bytes, uint32_t address = 0) {
  std::vector<uint8_t> ram(kZ80RamSize, 0);
  // The mask replaces a modulo and works only while kZ80RamSize is a power of two. Bytes that pass
  // the end continue at the start of the image.
  for (size_t i = 0; i < bytes.size(); ++i) ram[(address + i) & (kZ80RamSize - 1)] = bytes[i];
  char text[kZ80DisasmTextSize];
  uint32_t cursor = address;
  Z80Disassemble(ram.data(), cursor, text);
  // The cursor keeps the full address and is not reduced to the RAM size, so the difference is the
  // length even when the instruction wraps.
  return {text, cursor - address};
}

// The bytes to decode, the text expected behind the address and byte field, and the number of
// bytes to be consumed.
struct MnemonicCase {
  std::vector<uint8_t> bytes;
  const char* mnemonic;
  uint32_t length;
};

// Lets GoogleTest name a failing case by its bytes, as in "DD 21 34 12 ", and not by a dump of the
// object. Each byte takes two digits and a space, which with the terminator fills `hex`.
void PrintTo(const MnemonicCase& c, std::ostream* os) {
  char hex[4];
  for (uint8_t b : c.bytes) {
    std::snprintf(hex, sizeof hex, "%02X ", b);
    *os << hex;
  }
}

class Z80Mnemonic : public ::testing::TestWithParam<MnemonicCase> {};

// The mnemonic is what follows the 18-character address and byte field.
TEST_P(Z80Mnemonic, TextAndLength) {
  const MnemonicCase& c = GetParam();
  Line line = DisassembleAt(c.bytes);
  // Has to be fatal: 18 characters of fields and the newline make 19, and with less the
  // subtraction below would wrap around.
  ASSERT_GE(line.text.size(), 19u) << line.text;
  ASSERT_EQ(line.text.back(), '\n');
  // Cuts off the fields in front and the newline behind; the whole line goes into the message, so
  // a shifted column can be seen.
  EXPECT_EQ(line.text.substr(18, line.text.size() - 19), c.mnemonic) << line.text;
  EXPECT_EQ(line.length, c.length) << line.text;
}

// Fixes the house spelling. Numbers are in upper case without leading zeros ("LD A,Ah"), except
// for RST, which has two digits. Relative jumps show the raw displacement byte, so 18 FB is "JR
// FBh" and not a target address. Accumulator arithmetic leaves out the A, which makes 87 "ADD A".
INSTANTIATE_TEST_SUITE_P(Unprefixed, Z80Mnemonic, ::testing::Values(
    MnemonicCase{{0x00}, "NOP", 1},
    MnemonicCase{{0xCD, 0x34, 0x12}, "CALL 1234h", 3},
    MnemonicCase{{0x21, 0x00, 0x00}, "LD HL,0h", 3},
    MnemonicCase{{0x3E, 0x0A}, "LD A,Ah", 2},
    MnemonicCase{{0x18, 0xFB}, "JR FBh", 2},
    MnemonicCase{{0x20, 0x05}, "JR NZ,5h", 2},
    MnemonicCase{{0x10, 0xFE}, "DJNZ FEh", 2},
    MnemonicCase{{0x08}, "EX AF,AF'", 1},
    MnemonicCase{{0x32, 0x00, 0x40}, "LD (4000h),A", 3},
    MnemonicCase{{0x36, 0x80}, "LD (HL),80h", 2},
    MnemonicCase{{0x76}, "HALT", 1},
    MnemonicCase{{0x80}, "ADD B", 1},
    MnemonicCase{{0x86}, "ADD (HL)", 1},
    MnemonicCase{{0x87}, "ADD A", 1},
    MnemonicCase{{0x8F}, "ADC A", 1},
    MnemonicCase{{0x9E}, "SBC (HL)", 1},
    MnemonicCase{{0x90}, "SUB B", 1},
    MnemonicCase{{0xA5}, "AND L", 1},
    MnemonicCase{{0xAF}, "XOR A", 1},
    MnemonicCase{{0xB4}, "OR H", 1},
    MnemonicCase{{0xBE}, "CP (HL)", 1},
    MnemonicCase{{0xC6, 0x05}, "ADD 5h", 2},
    MnemonicCase{{0xCE, 0x05}, "ADC 5h", 2},
    MnemonicCase{{0xDE, 0x05}, "SBC 5h", 2},
    MnemonicCase{{0xD6, 0x05}, "SUB 5h", 2},
    MnemonicCase{{0xFE, 0xFF}, "CP FFh", 2},
    MnemonicCase{{0xD3, 0x10}, "OUTA (10h)", 2},
    MnemonicCase{{0xDB, 0x10}, "INA (10h)", 2},
    MnemonicCase{{0xE3}, "EX HL,(SP)", 1},
    MnemonicCase{{0xE9}, "LD PC,HL", 1},
    MnemonicCase{{0xEB}, "EX DE,HL", 1},
    MnemonicCase{{0xF9}, "LD SP,HL", 1},
    MnemonicCase{{0xC7}, "RST 00h", 1},
    MnemonicCase{{0xFF}, "RST 38h", 1},
    MnemonicCase{{0xC2, 0x00, 0x80}, "JP NZ,8000h", 3},
    MnemonicCase{{0xFC, 0x34, 0x12}, "CALL M,1234h", 3},
    MnemonicCase{{0xE8}, "RET PE", 1},
    MnemonicCase{{0xF1}, "POP AF", 1},
    MnemonicCase{{0xD9}, "EXX", 1}));

// Memory is "xHL" in the rotates and shifts but "(HL)" in BIT, RES and SET. The ED codes without
// an instruction give a data line that consumes both bytes, and repeated encodings such as ED 7C
// show the same text as the first one.
INSTANTIATE_TEST_SUITE_P(CbAndEd, Z80Mnemonic, ::testing::Values(
    MnemonicCase{{0xCB, 0x06}, "RLC xHL", 2},
    MnemonicCase{{0xCB, 0x0E}, "RRC xHL", 2},
    MnemonicCase{{0xCB, 0x3E}, "SRL xHL", 2},
    MnemonicCase{{0xCB, 0x36}, "SLL xHL", 2},
    MnemonicCase{{0xCB, 0x30}, "SLL B", 2},
    MnemonicCase{{0xCB, 0x37}, "SLL A", 2},
    MnemonicCase{{0xCB, 0x11}, "RL C", 2},
    MnemonicCase{{0xCB, 0x46}, "BIT 0,(HL)", 2},
    MnemonicCase{{0xCB, 0x7F}, "BIT 7,A", 2},
    MnemonicCase{{0xCB, 0x96}, "RES 2,(HL)", 2},
    MnemonicCase{{0xCB, 0xFF}, "SET 7,A", 2},
    MnemonicCase{{0xED, 0x00}, "DB ED,00", 2},
    MnemonicCase{{0xED, 0xA4}, "DB ED,A4", 2},
    MnemonicCase{{0xED, 0xFF}, "DB ED,FF", 2},
    MnemonicCase{{0xED, 0x3F}, "DB ED,3F", 2},
    MnemonicCase{{0xED, 0x70}, "IN F,(C)", 2},
    MnemonicCase{{0xED, 0x71}, "OUT (C),0", 2},
    MnemonicCase{{0xED, 0x78}, "IN A,(C)", 2},
    MnemonicCase{{0xED, 0x42}, "SBC HL,BC", 2},
    MnemonicCase{{0xED, 0x7A}, "ADC HL,SP", 2},
    MnemonicCase{{0xED, 0x43, 0x34, 0x12}, "LD (1234h),BC", 4},
    MnemonicCase{{0xED, 0x7B, 0x00, 0x20}, "LD SP,(2000h)", 4},
    MnemonicCase{{0xED, 0x44}, "NEG", 2},
    MnemonicCase{{0xED, 0x7C}, "NEG", 2},
    MnemonicCase{{0xED, 0x4C}, "NEG", 2},
    MnemonicCase{{0xED, 0x45}, "RETN", 2},
    MnemonicCase{{0xED, 0x7D}, "RETN", 2},
    MnemonicCase{{0xED, 0x4D}, "RETI", 2},
    MnemonicCase{{0xED, 0x46}, "IM 0", 2},
    MnemonicCase{{0xED, 0x6E}, "IM 0", 2},
    MnemonicCase{{0xED, 0x56}, "IM 1", 2},
    MnemonicCase{{0xED, 0x76}, "IM 1", 2},
    MnemonicCase{{0xED, 0x5E}, "IM 2", 2},
    MnemonicCase{{0xED, 0x7E}, "IM 2", 2},
    MnemonicCase{{0xED, 0x77}, "NOP", 2},
    MnemonicCase{{0xED, 0x7F}, "NOP", 2},
    MnemonicCase{{0xED, 0x47}, "LD I,A", 2},
    MnemonicCase{{0xED, 0x5F}, "LD A,R", 2},
    MnemonicCase{{0xED, 0x67}, "RRD", 2},
    MnemonicCase{{0xED, 0x6F}, "RLD", 2},
    MnemonicCase{{0xED, 0xB0}, "LDIR", 2},
    MnemonicCase{{0xED, 0xA3}, "OUTI", 2},
    MnemonicCase{{0xED, 0xBB}, "OTDR", 2},
    MnemonicCase{{0xED, 0xB9}, "CPDR", 2}));

// Displacements appear as raw bytes: FB is "IX+FBh", not -5. When an instruction has an indexed
// memory operand, H and L stay themselves, as in DD 66 05; without one they become the halves, as
// in DD 65. A prefix that changes nothing still counts in the length, so DD 00 is a two-byte NOP.
// Behind DDCB and FDCB the displacement has two digits and no "h".
INSTANTIATE_TEST_SUITE_P(Indexed, Z80Mnemonic, ::testing::Values(
    MnemonicCase{{0xDD, 0x21, 0x34, 0x12}, "LD IX,1234h", 4},
    MnemonicCase{{0xFD, 0x36, 0x05, 0x0A}, "LD (IY+5h),Ah", 4},
    MnemonicCase{{0xFD, 0x29}, "ADD IY,IY", 2},
    MnemonicCase{{0xDD, 0x09}, "ADD IX,BC", 2},
    MnemonicCase{{0xDD, 0x86, 0xFB}, "ADD (IX+FBh)", 3},
    MnemonicCase{{0xDD, 0x8F}, "ADC A", 2},
    MnemonicCase{{0xFD, 0x8F}, "ADC A", 2},
    MnemonicCase{{0xDD, 0x26, 0x12}, "LD IXh,12h", 3},
    MnemonicCase{{0xDD, 0x2E, 0x12}, "LD IXl,12h", 3},
    MnemonicCase{{0xDD, 0x7D}, "LD A,IXl", 2},
    MnemonicCase{{0xFD, 0x7C}, "LD A,IYh", 2},
    MnemonicCase{{0xDD, 0x65}, "LD IXh,IXl", 2},
    MnemonicCase{{0xDD, 0x66, 0x05}, "LD H,(IX+5h)", 3},
    MnemonicCase{{0xDD, 0x6E, 0x05}, "LD L,(IX+5h)", 3},
    MnemonicCase{{0xDD, 0x74, 0x05}, "LD (IX+5h),H", 3},
    MnemonicCase{{0xFD, 0x75, 0x05}, "LD (IY+5h),L", 3},
    MnemonicCase{{0xDD, 0x34, 0x80}, "INC (IX+80h)", 3},
    MnemonicCase{{0xDD, 0x2A, 0x00, 0x80}, "LD IX,(8000h)", 4},
    MnemonicCase{{0xDD, 0x22, 0x00, 0x80}, "LD (8000h),IX", 4},
    MnemonicCase{{0xDD, 0xEB}, "EX DE,IX", 2},
    MnemonicCase{{0xDD, 0xE3}, "EX IX,(SP)", 2},
    MnemonicCase{{0xDD, 0xE9}, "LD PC,IX", 2},
    MnemonicCase{{0xFD, 0xF9}, "LD SP,IY", 2},
    MnemonicCase{{0xDD, 0xE1}, "POP IX", 2},
    MnemonicCase{{0xFD, 0xE5}, "PUSH IY", 2},
    MnemonicCase{{0xDD, 0x76}, "HALT", 2},
    MnemonicCase{{0xDD, 0x00}, "NOP", 2},
    MnemonicCase{{0xDD, 0x06, 0x07}, "LD B,7h", 3},
    MnemonicCase{{0xFD, 0x01, 0x34, 0x12}, "LD BC,1234h", 4},
    MnemonicCase{{0xDD, 0xDD}, "PFX_DD", 2},
    MnemonicCase{{0xDD, 0xFD}, "PFX_FD", 2},
    MnemonicCase{{0xFD, 0xED}, "PFX_ED", 2},
    MnemonicCase{{0xDD, 0xCB, 0x05, 0x06}, "RLC xHL, (IX+05)", 4},
    MnemonicCase{{0xFD, 0xCB, 0xFB, 0x3E}, "SRL xHL, (IY+FB)", 4},
    MnemonicCase{{0xDD, 0xCB, 0x80, 0x46}, "BIT 0,(HL), (IX+80)", 4},
    MnemonicCase{{0xFD, 0xCB, 0x01, 0xFE}, "SET 7,(HL), (IY+01)", 4},
    MnemonicCase{{0xDD, 0xCB, 0x05, 0x00}, "RLC B, (IX+05)", 4}));

TEST(Z80Line, AddressBytesAndPadding) {
  struct Case {
    std::vector<uint8_t> bytes;
    uint32_t address;
    const char* line;
  };
  // The address takes four digits, a colon and a space, and the bytes are padded to 12 characters,
  // so the mnemonic starts at column 18 for one byte as well as for four.
  const Case cases[] = {
      {{0xCD, 0x34, 0x12}, 0x0100, "0100: CD3412      CALL 1234h\n"},
      {{0x00}, 0x0000, "0000: 00          NOP\n"},
      {{0xDD, 0xCB, 0x05, 0x06}, 0x1FF0, "1FF0: DDCB0506    RLC xHL, (IX+05)\n"},
      {{0xED, 0x00}, 0x0042, "0042: ED00        DB ED,00\n"},
      {{0xFD, 0x36, 0x05, 0x0A}, 0x0800, "0800: FD36050A    LD (IY+5h),Ah\n"},
  };
  for (const Case& c : cases) {
    Line line = DisassembleAt(c.bytes, c.address);
    EXPECT_EQ(line.text, c.line);
  }
}

// Addresses are taken modulo 8 KB: a cursor at 0x3FFF reads its operands
// from the start of RAM, and the address field still shows the cursor.
TEST(Z80Line, MirrorWraps) {
  std::vector<uint8_t> ram(kZ80RamSize, 0);
  // 0x3FFF modulo 0x2000 is 0x1FFF, so the opcode is read from the last byte and its operand from
  // the first.
  ram[0x1FFF] = 0x3E;  // LD A,n
  ram[0x0000] = 0x42;
  char text[kZ80DisasmTextSize];
  uint32_t cursor = 0x3FFF;
  Z80Disassemble(ram.data(), cursor, text);
  EXPECT_STREQ(text, "3FFF: 3E42        LD A,42h\n");
  // 0x3FFF plus 2 bytes: the cursor goes on counting and does not wrap with the reads.
  EXPECT_EQ(cursor, 0x4001u);

  // Now the four bytes are split in the middle, with prefix and opcode at the end of RAM and the
  // 16-bit operand at its start.
  ram[0x1FFE] = 0xDD;
  ram[0x1FFF] = 0x21;
  ram[0x0000] = 0x34;
  ram[0x0001] = 0x12;
  cursor = 0x1FFE;
  Z80Disassemble(ram.data(), cursor, text);
  EXPECT_STREQ(text, "1FFE: DD213412    LD IX,1234h\n");
  EXPECT_EQ(cursor, 0x2002u);
}

// The buffer is cleared before the line is written.
TEST(Z80Line, ClearsTheBuffer) {
  std::vector<uint8_t> ram(kZ80RamSize, 0);
  char text[kZ80DisasmTextSize];
  // Fills the buffer with something other than zero, so that bytes left untouched can be told from
  // cleared ones.
  std::memset(text, 'X', sizeof text);
  uint32_t cursor = 0;
  const char* result = Z80Disassemble(ram.data(), cursor, text);
  // The function returns the caller's buffer, so a call can be used directly as a string.
  EXPECT_EQ(result, text);
  size_t length = std::strlen(text);
  // Checks the whole rest of the buffer and not only the terminator at `length`.
  for (size_t i = length; i < sizeof text; ++i) ASSERT_EQ(text[i], 0) << i;
}

// Every byte sequence gives a line within the buffer, of 1 to 4 bytes.
TEST(Z80Line, EveryPrefixAndOpcodeFits) {
  // The background of FF gives each operand its largest byte, which makes for long numbers in the
  // text.
  std::vector<uint8_t> ram(kZ80RamSize, 0xFF);
  char text[kZ80DisasmTextSize];
  // The prefixes go from short to long, so no byte of an earlier one is left behind the opcode.
  // The three-byte ones already contain a displacement, 80 or 7F, the two ends of the signed
  // range.
  const std::vector<std::vector<uint8_t>> prefixes = {{}, {0xCB}, {0xED}, {0xDD}, {0xFD}, {0xDD, 0xCB, 0x80}, {0xFD, 0xCB, 0x7F}};
  for (const auto& prefix : prefixes) {
    for (int op = 0; op < 256; ++op) {
      std::copy(prefix.begin(), prefix.end(), ram.begin());
      ram[prefix.size()] = static_cast<uint8_t>(op);
      uint32_t cursor = 0;
      Z80Disassemble(ram.data(), cursor, text);
      size_t length = std::strlen(text);
      // Fatal, because the next check reads text[length - 1], which needs a line that is not
      // empty.
      ASSERT_GT(length, 18u);
      ASSERT_EQ(text[length - 1], '\n');
      EXPECT_GE(cursor, 1u);
      EXPECT_LE(cursor, 4u);
      // These three characters belong to no valid line, so finding one means that something was
      // printed unexpanded.
      EXPECT_EQ(std::strchr(text, '%'), nullptr) << text;
      EXPECT_EQ(std::strchr(text, '*'), nullptr) << text;
      EXPECT_EQ(std::strchr(text, '#'), nullptr) << text;
    }
  }
}

// The cursor form reads the machine's own Z80 RAM.
TEST(Z80Line, ReadsZ80Ram) {
  // Z80Ram is global state shared with other tests, so the bytes about to be overwritten are kept
  // and put back at the end.
  uint8_t saved[4];
  std::memcpy(saved, Z80Ram + 0x100, sizeof saved);
  const uint8_t program[] = {0xC3, 0x00, 0x01};
  std::memcpy(Z80Ram + 0x100, program, sizeof program);
  char text[kZ80DisasmTextSize];
  uint32_t cursor = 0x100;
  Z80Disassemble(cursor, text);
  // The address column keeps its leading zero while the operand 0100h is printed as "100h".
  EXPECT_STREQ(text, "0100: C30001      JP 100h\n");
  EXPECT_EQ(cursor, 0x103u);
  // The checks above are EXPECT and not ASSERT, so a failure does not return early and this line
  // is still reached.
  std::memcpy(Z80Ram + 0x100, saved, sizeof saved);
}

}  // namespace
