// The 68000 disassembler: one instruction, one line, decoded by the top four
// bits of the opcode word and then by the fields each line uses.
#include "debug/disasm_m68k.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/main_bus.h"

namespace {

// Turns one 68000 instruction into a line of text. Disassemble68000 installs the caller's two
// fetch functions, reads the opcode word and picks a decoder by its top four bits; the decoder
// pulls extension words through the same functions, in the order they follow the opcode. Operand
// text is built in gEaText and the finished line in gText, two separate buffers so that Put can
// take operand text as an argument. This state is global, so calls must not overlap, and a
// returned line lasts only until the next call. The fetch functions at the end read main 68000
// memory through a shared cursor that must be set before decoding.
M68kFetchWordFn gFetchWord = nullptr;
M68kFetchLongFn gFetchLong = nullptr;

// Room for the longest line (a MOVEM with an absolute-long operand, or a
// DBcc with its target suffix) with plenty to spare.
char gText[128];
char gEaText[64];

// Keeps the low 16 bits, since decoders shift and compare the word as a 16-bit value. Without a
// fetch function the result is 0, which as an opcode decodes to "ORI.B   #$00,D0".
uint32_t FetchWord() { return gFetchWord ? (gFetchWord() & 0xFFFFu) : 0; }
uint32_t FetchLong() { return gFetchLong ? gFetchLong() : 0; }

// Replaces the whole line and truncates text that does not fit. Never pass gText as an argument:
// source and destination would overlap.
__attribute__((format(printf, 1, 2))) void Put(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(gText, sizeof gText, format, args);
  va_end(args);
}

__attribute__((format(printf, 1, 2))) void PutEa(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(gEaText, sizeof gEaText, format, args);
  va_end(args);
}

// Appends the branch target suffix: bits 16-31 and bits 0-15 of the target.
void AppendTarget(uint32_t target) {
  // Needs a line already written by Put, and limits the write to the room left after it. Target
  // 0x00FF1234 becomes " [FF:1234]".
  size_t used = std::strlen(gText);
  std::snprintf(gText + used, sizeof gText - used, " [%02X:%04X]",
                static_cast<unsigned>(target >> 16), static_cast<unsigned>(target & 0xFFFF));
}

// An address register as it appears inside an operand: A7 is "SP".
void AddressRegisterName(char* out, size_t size, int reg) {
  if (reg == 7)
    std::snprintf(out, size, "SP");
  else
    std::snprintf(out, size, "A%.1d", reg);
}

// The index register of a brief extension word.
void IndexRegisterName(char* out, size_t size, uint32_t extension) {
  // Bits 12-14 hold the register number and bit 15 selects address over data: extension 0x9004
  // names A1, 0x1004 names D1. The index size bit is not shown.
  int reg = static_cast<int>((extension >> 12) & 7);
  if (extension & 0x8000)
    AddressRegisterName(out, size, reg);
  else
    std::snprintf(out, size, "D%.1d", reg);
}

// The cast through int8_t copies bit 7 upward, so 0xFE becomes -2. Without it a backward branch
// would appear to jump forward.
int32_t SignExtend8(uint32_t v) { return static_cast<int32_t>(static_cast<int8_t>(v & 0xFF)); }
int32_t SignExtend16(uint32_t v) { return static_cast<int32_t>(static_cast<int16_t>(v & 0xFFFF)); }

// The shift and rotate names by kind (bits 3-4, or bits 9-10 for the memory
// forms) and direction (bit 8 set = left).
const char* const kShiftNames[2][4] = {{"ASR", "LSR", "ROXR", "ROR"}, {"ASL", "LSL", "ROXL", "ROL"}};

// The source operand of a two-operand form, kept aside while the
// destination is decoded into the shared operand buffer.
struct SavedEa {
  // As large as gEaText, so the copy cannot be cut short.
  char text[64];
  explicit SavedEa(const char* from) { std::snprintf(text, sizeof text, "%s", from); }
};

void DecodeLine0(uint32_t op) {
  int x = (op >> 9) & 7;
  int y = op & 7;
  int mode = (op >> 3) & 7;
  int size = (op >> 6) & 3;
  // Bit 8 set means the bit number is in data register x, or, with mode 1, that the opcode is a
  // MOVEP. MOVEP must be tested first because it takes the place of an address-register operand.
  if (op & 0x100) {
    if (mode == 1) {
      const char* suffix = (op & 0x40) ? ".L" : ".W";
      uint32_t displacement = FetchWord();
      // Bit 7 gives the direction: set is register to memory, clear is memory to register.
      if (op & 0x80)
        Put("MOVEP%-3sD%.1d,#$%.4X(A%.1d)", suffix, x, displacement, y);
      else
        Put("MOVEP%-3s#$%.4X(A%.1d),D%.1d", suffix, displacement, y, x);
      return;
    }
    static const char* const kBitOps[4] = {"BTST", "BCHG", "BCLR", "BSET"};
    // The size code affects only how an immediate operand is read; other addressing modes ignore
    // it.
    const char* ea = M68kEaText(mode, y, 2);
    Put("%-8sD%.1d,%s", kBitOps[size], x, ea);
    return;
  }
  if (x == 4) {
    static const char* const kBitOps[4] = {"BTST", "BCHG", "BCLR", "BSET"};
    // The bit number has its own word ahead of the operand's extension words, so it must be
    // fetched first. Swapping the two calls would print each value in the other's place.
    uint32_t bit = FetchWord() & 0xFF;
    const char* ea = M68kEaText(mode, y, 0);
    Put("%-8s#%d,%s", kBitOps[size], static_cast<int>(bit), ea);
    return;
  }
  // Returns before any further fetch, so only the opcode word is consumed. This also keeps the
  // null entry at index 7 and the three-entry format table from being reached with a bad index.
  if (x == 7 || size == 3) return;  // stays "Unknown Opcode"
  static const char* const kImmediateOps[8] = {"ORI", "ANDI", "SUBI", "ADDI", nullptr, "EORI", "CMPI", nullptr};
  char mnemonic[16];
  std::snprintf(mnemonic, sizeof mnemonic, "%s%s", kImmediateOps[x], M68kSizeSuffix(size));
  // The immediate precedes the operand's extension words. A byte still occupies a full word, with
  // its value in the low half: 0C28 0005 0010 gives "CMPI.B  #$05,$0010(A0)".
  uint32_t immediate;
  if (size == 0)
    immediate = FetchWord() & 0xFF;
  else if (size == 1)
    immediate = FetchWord();
  else
    immediate = FetchLong();
  const char* ea = M68kEaText(mode, y, size);
  static const char* const kImmediateFormats[3] = {"%-8s#$%.2X,%s", "%-8s#$%.4X,%s", "%-8s#$%.8X,%s"};
  Put(kImmediateFormats[size], mnemonic, immediate, ea);
}

void DecodeMove(uint32_t op) {
  // MOVE codes its size in the opcode line, 1 byte, 2 long, 3 word, unlike the 0, 1, 2 order used
  // by M68kEaText; this table converts between them.
  static const int kSizeByLine[4] = {0, 0, 2, 1};
  static const char* const kMnemonic[4] = {"", "MOVE.B", "MOVE.L", "MOVE.W"};
  int line = (op >> 12) & 3;
  int size = kSizeByLine[line];
  // The source must be decoded first, as its extension words come first, and copied, because
  // decoding the destination overwrites gEaText.
  SavedEa source(M68kEaText((op >> 3) & 7, op & 7, size));
  // The destination has its mode and register fields in the reverse order of the source: mode in
  // bits 6-8, register in bits 9-11. Thus 0x2F08 is "MOVE.L  A0,-(SP)".
  int destMode = (op >> 6) & 7;
  int destReg = (op >> 9) & 7;
  if (destMode == 1) {
    Put("%-8s%s,A%.1d", kMnemonic[line], source.text, destReg);
    return;
  }
  const char* dest = M68kEaText(destMode, destReg, size);
  Put("%-8s%s,%s", kMnemonic[line], source.text, dest);
}

void DecodeLine4(uint32_t op) {
  int x = (op >> 9) & 7;
  int y = op & 7;
  int mode = (op >> 3) & 7;
  int size = (op >> 6) & 3;
  if (op & 0x100) {
    if (op & 0x40) {
      const char* ea = M68kEaText(mode, y, 2);
      Put("LEA     %s,A%.1d", ea, x);
    } else {
      const char* ea = M68kEaText(mode, y, 1);
      Put("CHK.W   %s,D%.1d", ea, x);
    }
    return;
  }
  // Formats the one-operand instructions that use the ordinary size field. Callers rule out size 3
  // first, since that value selects a different instruction here.
  auto sizedOp = [&](const char* name) {
    const char* ea = M68kEaText(mode, y, size);
    char mnemonic[16];
    std::snprintf(mnemonic, sizeof mnemonic, "%s%s", name, M68kSizeSuffix(size));
    Put("%-8s%s", mnemonic, ea);
  };
  uint32_t group = op & 0xFFC0;
  // Bit 8 is known to be clear at this point, so only even values occur and the default case is
  // not reached.
  switch ((op >> 8) & 0xF) {
    case 0x0:
      if (size == 3)
        Put("MOVE    SR,%s", M68kEaText(mode, y, 1));
      else
        sizedOp("NEGX");
      return;
    case 0x2:
      // Size 3 prints nothing here, leaving the "Unknown Opcode" text set by Disassemble68000.
      if (size != 3) sizedOp("CLR");
      return;
    case 0x4:
      if (size == 3)
        Put("MOVE    %s,CCR", M68kEaText(mode, y, 1));
      else
        sizedOp("NEG");
      return;
    case 0x6:
      if (size == 3)
        Put("MOVE    %s,SR", M68kEaText(mode, y, 1));
      else
        sizedOp("NOT");
      return;
    case 0x8:
      if (group == 0x4800) {
        Put("NBCD    %s", M68kEaText(mode, y, 0));
      } else if (group == 0x4840) {
        // SWAP occupies the data-register mode of the PEA encoding, so the mode decides between
        // them.
        if (mode == 0)
          Put("SWAP.W  D%d", y);
        else
          Put("PEA     %s", M68kEaText(mode, y, 2));
      } else {
        const char* suffix = (op & 0x40) ? ".L" : ".W";
        if (mode == 0) {
          Put("EXT%-5s%s", suffix, M68kEaText(mode, y, 0));
        } else {
          // The register mask comes directly after the opcode, before the operand's extension
          // words, so it is fetched first. It is printed as two raw hex bytes and not expanded
          // into a register list.
          uint32_t mask = FetchWord();
          const char* ea = M68kEaText(mode, y, (op & 0x40) ? 2 : 1);
          Put("MOVEM%-3s{d0-a7}[%02x %02x],%s", suffix, mask >> 8, mask & 0xFF, ea);
        }
      }
      return;
    case 0xA:
      if (size == 3)
        Put("TAS.B   %s", M68kEaText(mode, y, 0));
      else
        sizedOp("TST");
      return;
    case 0xC:
      if (!(op & 0x80)) {
        Put("Bad Opcode");
      } else {
        const char* suffix = (op & 0x40) ? ".L" : ".W";
        uint32_t mask = FetchWord();
        const char* ea = M68kEaText(mode, y, (op & 0x40) ? 2 : 1);
        Put("MOVEM%-3s%s,{a7-d0}[%02x %02x]", suffix, ea, mask >> 8, mask & 0xFF);
      }
      return;
    // Leaves the switch for the range tests below. They run from the highest opcode down, so each
    // needs only a lower bound: 0x4E75 fails the tests for 0x4EC0, 0x4E80 and 0x4E78, passes
    // 0x4E70 and picks entry 5, RTS. Reordering them would let a low range swallow the higher
    // ones.
    case 0xE:
      break;
    default:
      return;
  }
  // 0x4E00-0x4EFF.
  if (op >= 0x4EC0) {
    Put("JMP     %s", M68kEaText(mode, y, 2));
  } else if (op >= 0x4E80) {
    Put("JSR     %s", M68kEaText(mode, y, 2));
  } else if (op >= 0x4E78) {
    // stays "Unknown Opcode"
  } else if (op >= 0x4E70) {
    static const char* const kControl[8] = {"RESET", "NOP", nullptr, "RTE", "Bad Opcode", "RTS", "TRAPV", "RTR"};
    // STOP has an operand word, so it is handled apart; its table entry is null and must not reach
    // the "%s" format.
    if (y == 2)
      Put("STOP    #$%.4X", FetchWord());
    else
      Put("%s", kControl[y]);
  } else if (op >= 0x4E68) {
    Put("MOVE    USP,A%.1d", y);
  } else if (op >= 0x4E60) {
    Put("MOVE    A%.1d,USP", y);
  } else if (op >= 0x4E58) {
    Put("ULNK    A%.1d", y);
  } else if (op >= 0x4E50) {
    Put("LINK    A%.1d,#$%.4X", y, FetchWord());
  } else if (op >= 0x4E40) {
    Put("TRAP    #$%.1X", op & 0xF);
  }
}

void DecodeLine5(uint32_t op, bool showTargets, uint32_t address) {
  int y = op & 7;
  int mode = (op >> 3) & 7;
  int size = (op >> 6) & 3;
  // Size 3 is not an operand size on this line; it marks the DBcc and Scc forms handled below.
  if (size != 3) {
    int data = (op >> 9) & 7;
    // The three-bit field cannot hold 8, so 0 stands for it: 0x5040 is "ADDQ.W  #8,D0".
    if (data == 0) data = 8;
    const char* ea = M68kEaText(mode, y, size);
    Put((op & 0x100) ? "SUBQ%-4s#%.1d,%s" : "ADDQ%-4s#%.1d,%s", M68kSizeSuffix(size), data, ea);
    return;
  }
  int condition = (op >> 8) & 0xF;
  if (mode == 1) {
    uint32_t displacement = FetchWord();
    Put("DB%-6sD%.1d,#$%.4X", M68kConditionName(condition), y, displacement);
    // The displacement counts from the word after the opcode, hence the 2. At 0x1000 a
    // displacement of 0xFFFC is -4, giving 0x0FFE, shown as " [00:0FFE]". Unsigned addition wraps,
    // so negative offsets work.
    if (showTargets) AppendTarget(address + 2 + static_cast<uint32_t>(SignExtend16(displacement)));
    return;
  }
  char mnemonic[8];
  std::snprintf(mnemonic, sizeof mnemonic, "S%s", M68kConditionName(condition));
  Put("%-8s%s", mnemonic, M68kEaText(mode, y, 0));
}

void DecodeLine6(uint32_t op, bool showTargets, uint32_t address) {
  int condition = (op >> 8) & 0xF;
  uint32_t displacement = op & 0xFF;
  // A zero low byte means that a 16-bit displacement follows in its own word; otherwise the byte
  // itself is the displacement.
  bool wordForm = displacement == 0;
  int32_t offset;
  if (wordForm) {
    displacement = FetchWord();
    offset = SignExtend16(displacement);
  } else {
    offset = SignExtend8(displacement);
  }
  char mnemonic[16];
  // Conditions 0 and 1 encode BRA and BSR here, so they must not go through M68kConditionName,
  // whose "Tr" and "Fa" serve DBcc and Scc.
  if (condition == 0)
    std::snprintf(mnemonic, sizeof mnemonic, "BRA");
  else if (condition == 1)
    std::snprintf(mnemonic, sizeof mnemonic, "BSR");
  else
    std::snprintf(mnemonic, sizeof mnemonic, "B%s", M68kConditionName(condition));
  if (wordForm)
    Put("%-8s#$%.4X", mnemonic, displacement);
  else
    Put("%-8s#$%.2X", mnemonic, displacement);
  // Both forms count from the address after the opcode word, even when a displacement word
  // follows. Opcode 0x60FE at 0x200 has offset -2 and so targets 0x200, itself.
  if (showTargets) AppendTarget(address + 2 + static_cast<uint32_t>(offset));
}

// Lines 8 and C share the BCD forms; lines 8 (OR, DIVU/DIVS) and C (AND,
// MULU/MULS) differ only in names and in where EXG lives.
void DecodeLine8(uint32_t op) {
  int x = (op >> 9) & 7;
  int y = op & 7;
  int mode = (op >> 3) & 7;
  int size = (op >> 6) & 3;
  if (op & 0x100) {
    // Bits 3-7 cover both size and mode, so 0 and 1 match byte size with mode 0 or 1. These tests
    // must precede the OR case, which would otherwise print SBCD as an OR into a register.
    if (((op >> 3) & 0x1F) == 0) {
      Put("SBCD    D%.1d,D%.1d", y, x);
    } else if (((op >> 3) & 0x1F) == 1) {
      Put("SBCD    -(A%.1d),-(A%.1d)", y, x);
    } else if (size == 3) {
      Put("DIVS.W  %s,D%.1d", M68kEaText(mode, y, 1), x);
    } else {
      const char* ea = M68kEaText(mode, y, size);
      Put("OR%-6sD%.1d,%s", M68kSizeSuffix(size), x, ea);
    }
    return;
  }
  if (size == 3) {
    Put("DIVU.W  %s,D%.1d", M68kEaText(mode, y, 1), x);
  } else {
    const char* ea = M68kEaText(mode, y, size);
    Put("OR%-6s%s,D%.1d", M68kSizeSuffix(size), ea, x);
  }
}

// Lines 9 (SUB) and D (ADD).
void DecodeAddSub(uint32_t op, const char* name) {
  int x = (op >> 9) & 7;
  int y = op & 7;
  int mode = (op >> 3) & 7;
  int size = (op >> 6) & 3;
  char mnemonic[16];
  if (size == 3) {
    // For address-register destinations bit 8 carries the size: 0xD0C1 is "ADDA.W  D1,A0" and
    // 0xD1C1 is "ADDA.L  D1,A0".
    int addressSize = (op & 0x100) ? 2 : 1;
    const char* ea = M68kEaText(mode, y, addressSize);
    std::snprintf(mnemonic, sizeof mnemonic, "%sA%s", name, M68kSizeSuffix(addressSize));
    Put("%-8s%s,A%.1d", mnemonic, ea, x);
    return;
  }
  // Bit 8 set makes the operand the destination. Modes 0 and 1 are taken by the extend forms,
  // between data registers or predecremented memory, so they are split off before the general
  // case.
  if (op & 0x100) {
    if (mode == 0) {
      std::snprintf(mnemonic, sizeof mnemonic, "%sX%s", name, M68kSizeSuffix(size));
      Put("%-8sD%.1d,D%.1d", mnemonic, y, x);
      return;
    }
    if (mode == 1) {
      std::snprintf(mnemonic, sizeof mnemonic, "%sX%s", name, M68kSizeSuffix(size));
      Put("%-8s-(A%.1d),-(A%.1d)", mnemonic, y, x);
      return;
    }
    const char* ea = M68kEaText(mode, y, size);
    std::snprintf(mnemonic, sizeof mnemonic, "%s%s", name, M68kSizeSuffix(size));
    Put("%-8sD%.1d,%s", mnemonic, x, ea);
    return;
  }
  const char* ea = M68kEaText(mode, y, size);
  std::snprintf(mnemonic, sizeof mnemonic, "%s%s", name, M68kSizeSuffix(size));
  Put("%-8s%s,D%.1d", mnemonic, ea, x);
}

void DecodeLineB(uint32_t op) {
  int x = (op >> 9) & 7;
  int y = op & 7;
  int mode = (op >> 3) & 7;
  int size = (op >> 6) & 3;
  if (size == 3) {
    int addressSize = (op & 0x100) ? 2 : 1;
    const char* ea = M68kEaText(mode, y, addressSize);
    Put("CMPA%-4s%s,A%.1d", M68kSizeSuffix(addressSize), ea, x);
  } else if (!(op & 0x100)) {
    const char* ea = M68kEaText(mode, y, size);
    // Bit 8 separates CMP from EOR, and within the EOR half mode 1 means CMPM. The mode test
    // therefore has to come before EOR.
    Put("CMP%-5s%s,D%.1d", M68kSizeSuffix(size), ea, x);
  } else if (mode == 1) {
    Put("CMPM%-4s(A%.1d)+,(A%.1d)+", M68kSizeSuffix(size), y, x);
  } else {
    const char* ea = M68kEaText(mode, y, size);
    Put("EOR%-5sD%.1d,%s", M68kSizeSuffix(size), x, ea);
  }
}

void DecodeLineC(uint32_t op) {
  int x = (op >> 9) & 7;
  int y = op & 7;
  int mode = (op >> 3) & 7;
  int size = (op >> 6) & 3;
  // Takes bits 3-8, so direction, size and mode are matched together: 0xC141 yields 0x28 and
  // prints "EXG.L   D1,D0". These patterns lie inside the AND encoding and must be ruled out
  // before it.
  switch ((op >> 3) & 0x3F) {
    case 0x20: Put("ABCD    D%.1d,D%.1d", y, x); return;
    case 0x21: Put("ABCD    -(A%.1d),-(A%.1d)", y, x); return;
    case 0x28: Put("EXG.L   D%.1d,D%.1d", y, x); return;
    case 0x29: Put("EXG.L   A%.1d,A%.1d", y, x); return;
    case 0x31: Put("EXG.L   A%.1d,D%.1d", y, x); return;
    default: break;
  }
  switch ((op >> 6) & 7) {
    case 3: Put("MULU.W  %s,D%.1d", M68kEaText(mode, y, 1), x); return;
    case 7: Put("MULS.W  %s,D%.1d", M68kEaText(mode, y, 1), x); return;
    default: break;
  }
  const char* ea = M68kEaText(mode, y, size);
  if (op & 0x100)
    Put("AND%-5sD%.1d,%s", M68kSizeSuffix(size), x, ea);
  else
    Put("AND%-5s%s,D%.1d", M68kSizeSuffix(size), ea, x);
}

void DecodeLineE(uint32_t op) {
  int x = (op >> 9) & 7;
  int y = op & 7;
  int size = (op >> 6) & 3;
  int left = (op >> 8) & 1;
  // Size 3 marks the memory form, which shifts one word by one bit and finds its kind in bits
  // 9-10, where the register form keeps its count.
  if (size == 3) {
    char mnemonic[16];
    std::snprintf(mnemonic, sizeof mnemonic, "%s.W", kShiftNames[left][(op >> 9) & 3]);
    Put("%-8s#1,%s", mnemonic, M68kEaText((op >> 3) & 7, y, 1));
    return;
  }
  char mnemonic[16];
  std::snprintf(mnemonic, sizeof mnemonic, "%s%s", kShiftNames[left][(op >> 3) & 3], M68kSizeSuffix(size));
  // Bit 5 tells whether x is a data register holding the count or the count itself. As an
  // immediate, 0 means 8: 0xE148 is "LSL.W   #8,D0".
  if (op & 0x20) {
    Put("%-8sD%.1d,D%.1d", mnemonic, x, y);
  } else {
    Put("%-8s#%.1d,D%.1d", mnemonic, x == 0 ? 8 : x, y);
  }
}

}  // namespace

const char* M68kConditionName(int number) {
  static const char* const kNames[16] = {"Tr", "Fa", "HI", "LS", "CC", "CS", "NE", "EQ",
                                         "VC", "VS", "PL", "MI", "GE", "LT", "GT", "LE"};
  // The range check protects the table index; the decoders here pass a four-bit field, which
  // always fits.
  if (number < 0 || number > 15) return "??";
  return kNames[number];
}

const char* M68kSizeSuffix(int sizeCode) {
  switch (sizeCode) {
    case 0: return ".B";
    case 1: return ".W";
    case 2: return ".L";
    default: return ".?";
  }
}

// Formats one operand and consumes exactly its extension words, so call it at the point where
// those words are next in the stream. The result points to gEaText and is overwritten by the next
// call. Displacements are shown as raw hex, not signed: -4 from A0 reads "$FFFC(A0)".
const char* M68kEaText(int mode, int reg, int sizeCode) {
  reg &= 7;
  char base[8];
  AddressRegisterName(base, sizeof base, reg);
  switch (mode & 7) {
    case 0: PutEa("D%.1d", reg); break;
    case 1: PutEa("%s", base); break;
    case 2: PutEa("(%s)", base); break;
    case 3: PutEa("(%s)+", base); break;
    case 4: PutEa("-(%s)", base); break;
    case 5: PutEa("$%.4X(%s)", FetchWord(), base); break;
    case 6: {
      uint32_t extension = FetchWord();
      char index[8];
      IndexRegisterName(index, sizeof index, extension);
      PutEa("$%.2X(%s,%s)", extension & 0xFF, base, index);
      break;
    }
    default:
      // Mode 7 has no register of its own; the register field selects absolute, PC-relative or
      // immediate addressing instead.
      switch (reg) {
        case 0: PutEa("($%.4X)", FetchWord()); break;
        case 1: PutEa("($%.8X)", FetchLong()); break;
        case 2: PutEa("$%.4X(PC)", FetchWord()); break;
        case 3: {
          uint32_t extension = FetchWord();
          char index[8];
          IndexRegisterName(index, sizeof index, extension);
          PutEa("$%.2X(PC,%s)", extension & 0xFF, index);
          break;
        }
        case 4:
          // The size code decides how much is consumed: two words for a long, one otherwise. A
          // byte immediate uses the low half of its word, so a wrong size here would misplace
          // later fetches.
          if (sizeCode == 0)
            PutEa("#$%.2X", FetchWord() & 0xFF);
          else if (sizeCode == 2)
            PutEa("#$%.8X", FetchLong());
          else
            PutEa("#$%.4X", FetchWord());
          break;
        default:
          // No such addressing mode: nothing is fetched.
          PutEa("???");
          break;
      }
      break;
  }
  return gEaText;
}

const char* Disassemble68000(M68kFetchWordFn fetchWord, M68kFetchLongFn fetchLong, bool showTargets,
                             uint32_t instructionAddress) {
  gFetchWord = fetchWord;
  gFetchLong = fetchLong;
  uint32_t op = FetchWord();
  // Set before dispatch so that a decoder can reject an encoding by simply returning.
  Put("Unknown Opcode");
  switch (op >> 12) {
    case 0x0: DecodeLine0(op); break;
    case 0x1:
    case 0x2:
    case 0x3: DecodeMove(op); break;
    case 0x4: DecodeLine4(op); break;
    case 0x5: DecodeLine5(op, showTargets, instructionAddress); break;
    case 0x6: DecodeLine6(op, showTargets, instructionAddress); break;
    // The data byte is printed as stored, without sign extension: 0x70FF gives "MOVEQ   #$FF,D0".
    case 0x7: Put("MOVEQ   #$%.2X,D%.1d", op & 0xFF, static_cast<int>((op >> 9) & 7)); break;
    case 0x8: DecodeLine8(op); break;
    case 0x9: DecodeAddSub(op, "SUB"); break;
    case 0xB: DecodeLineB(op); break;
    case 0xC: DecodeLineC(op); break;
    case 0xD: DecodeAddSub(op, "ADD"); break;
    case 0xE: DecodeLineE(op); break;
    default: Put("Bad Opcode"); break;  // lines A and F
  }
  return gText;
}

// Address of the next word to fetch. Set it to the instruction's start before decoding; afterwards
// its advance equals the bytes consumed.
uint32_t Main68kDisasmCursor = 0;

uint32_t Main68kDisasmFetchWord() {
  uint32_t word = Main68kPeekWord(Main68kDisasmCursor) & 0xFFFF;
  Main68kDisasmCursor += 2;
  return word;
}

uint32_t Main68kDisasmFetchLong() {
  // The high word is read in its own statement because the operands of | have no fixed evaluation
  // order, and each fetch moves the cursor. Words 0x00FF and 0x1234 combine to 0x00FF1234.
  uint32_t high = Main68kDisasmFetchWord();
  return high << 16 | Main68kDisasmFetchWord();
}
