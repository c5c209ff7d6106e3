// The SH2 instruction text, driven by one table of instruction patterns.
#include "cpu/sh2/sh2_disasm.h"

#include <cstdio>

namespace {

// Turns SH-2 opcodes into text by searching a table of rows, each holding a mask, a pattern and a
// printf format. The operand kind of the matching row decides which opcode fields are extracted,
// how they are scaled and in what order they reach the format. Sh2Disassemble writes the address
// and opcode first and lets Sh2InstructionText fill the rest of the buffer, while Sh2IsRecognized
// only asks whether a row matches. Nothing is kept between calls, and the table is constant.
struct Sh2MnemonicRow {
  uint32_t kind;  // operand kind 0..11
  const char* format;
  uint16_t mask;
  uint16_t pattern;
  uint32_t scale;  // kinds 7 and 9: operand size, 5 for conditional branches
  uint32_t newer;  // added by the SH-2 to the SH-1 set; not used by the text
};

// Keeps the bits that identify the instruction and clears those that hold operands. Kinds 1 and 2
// clear the register in bits 8-11, kind 3 also the one in bits 4-7, and the default leaves just
// the top four bits.
constexpr uint16_t MaskOf(uint32_t kind) {
  switch (kind) {
    case 0: return 0xFFFF;
    case 1: case 2: return 0xF0FF;
    case 3: return 0xF00F;
    case 4: case 5: case 7: case 10: return 0xFF00;
    default: return 0xF000;
  }
}

// Derives the mask from the kind, so the two can't disagree. The pattern must be zero wherever the
// mask is, or the row can never match.
#define ROW(kind, fmt, pattern, scale, newer) {kind, fmt, MaskOf(kind), pattern, scale, newer}

// The conversions in a format must agree in number, type and order with the arguments that
// Sh2InstructionText passes for that kind, since the compiler can't check them here. The row with
// a null format ends the search and has to stay last.
const Sh2MnemonicRow Sh2MnemonicTable[] = {
    ROW(0, "clrt", 0x0008, 0, 0), ROW(0, "clrmac", 0x0028, 0, 0), ROW(0, "div0u", 0x0019, 0, 0),
    ROW(0, "nop", 0x0009, 0, 0), ROW(0, "rte", 0x002B, 0, 0), ROW(0, "rts", 0x000B, 0, 0),
    ROW(0, "sett", 0x0018, 0, 0), ROW(0, "sleep", 0x001B, 0, 0),

    ROW(1, "cmp/pl r%d", 0x4015, 0, 0), ROW(1, "cmp/pz r%d", 0x4011, 0, 0), ROW(1, "dt r%d", 0x4010, 0, 1),
    ROW(1, "movt r%d", 0x0029, 0, 0), ROW(1, "rotl r%d", 0x4004, 0, 0), ROW(1, "rotr r%d", 0x4005, 0, 0),
    ROW(1, "rotcl r%d", 0x4024, 0, 0), ROW(1, "rotcr r%d", 0x4025, 0, 0), ROW(1, "shal r%d", 0x4020, 0, 0),
    ROW(1, "shar r%d", 0x4021, 0, 0), ROW(1, "shll r%d", 0x4000, 0, 0), ROW(1, "shlr r%d", 0x4001, 0, 0),
    ROW(1, "shll2 r%d", 0x4008, 0, 0), ROW(1, "shlr2 r%d", 0x4009, 0, 0), ROW(1, "shll8 r%d", 0x4018, 0, 0),
    ROW(1, "shlr8 r%d", 0x4019, 0, 0), ROW(1, "shll16 r%d", 0x4028, 0, 0), ROW(1, "shlr16 r%d", 0x4029, 0, 0),
    ROW(1, "stc sr, r%d", 0x0002, 0, 0), ROW(1, "stc gbr, r%d", 0x0012, 0, 0), ROW(1, "stc vbr, r%d", 0x0022, 0, 0),
    ROW(1, "sts mach, r%d", 0x000A, 0, 0), ROW(1, "sts macl, r%d", 0x001A, 0, 0), ROW(1, "sts pr, r%d", 0x002A, 0, 0),
    ROW(1, "tas.b (r%d)", 0x401B, 0, 0), ROW(1, "stc.l sr, -(r%d)", 0x4003, 0, 0),
    ROW(1, "stc.l gbr, -(r%d)", 0x4013, 0, 0), ROW(1, "stc.l vbr, -(r%d)", 0x4023, 0, 0),
    ROW(1, "sts.l mach, -(r%d)", 0x4002, 0, 0), ROW(1, "sts.l macl, -(r%d)", 0x4012, 0, 0),
    ROW(1, "sts.l pr, -(r%d)", 0x4022, 0, 0),

    ROW(2, "ldc r%d, sr", 0x400E, 0, 0), ROW(2, "ldc r%d, gbr", 0x401E, 0, 0), ROW(2, "ldc r%d, vbr", 0x402E, 0, 0),
    ROW(2, "lds r%d, mach", 0x400A, 0, 0), ROW(2, "lds r%d, macl", 0x401A, 0, 0), ROW(2, "lds r%d, pr", 0x402A, 0, 0),
    ROW(2, "jmp (r%d)", 0x402B, 0, 0), ROW(2, "jsr (r%d)", 0x400B, 0, 0), ROW(2, "ldc.l (r%d)+, sr", 0x4007, 0, 0),
    ROW(2, "ldc.l (r%d)+, gbr", 0x4017, 0, 0), ROW(2, "ldc.l (r%d)+, vbr", 0x4027, 0, 0),
    ROW(2, "lds.l (r%d)+, mach", 0x4006, 0, 0), ROW(2, "lds.l (r%d)+, macl", 0x4016, 0, 0),
    ROW(2, "lds.l (r%d)+, pr", 0x4026, 0, 0), ROW(2, "braf r%d", 0x0023, 0, 1), ROW(2, "bsrf r%d", 0x0003, 0, 1),

    ROW(3, "add r%d, r%d", 0x300C, 0, 0), ROW(3, "addc r%d, r%d", 0x300E, 0, 0), ROW(3, "addv r%d, r%d", 0x300F, 0, 0),
    ROW(3, "and r%d, r%d", 0x2009, 0, 0), ROW(3, "cmp/eq r%d, r%d", 0x3000, 0, 0), ROW(3, "cmp/hs r%d, r%d", 0x3002, 0, 0),
    ROW(3, "cmp/ge r%d, r%d", 0x3003, 0, 0), ROW(3, "cmp/hi r%d, r%d", 0x3006, 0, 0), ROW(3, "cmp/gt r%d, r%d", 0x3007, 0, 0),
    ROW(3, "cmp/str r%d, r%d", 0x200C, 0, 0), ROW(3, "div1 r%d, r%d", 0x3004, 0, 0), ROW(3, "div0s r%d, r%d", 0x2007, 0, 0),
    ROW(3, "dmuls.l r%d, r%d", 0x300D, 0, 1), ROW(3, "dmulu.l r%d, r%d", 0x3005, 0, 1),
    ROW(3, "exts.b r%d, r%d", 0x600E, 0, 0), ROW(3, "exts.w r%d, r%d", 0x600F, 0, 0),
    ROW(3, "extu.b r%d, r%d", 0x600C, 0, 0), ROW(3, "extu.w r%d, r%d", 0x600D, 0, 0), ROW(3, "mov r%d, r%d", 0x6003, 0, 0),
    ROW(3, "mul.l r%d, r%d", 0x0007, 0, 1), ROW(3, "muls.w r%d, r%d", 0x200F, 0, 0), ROW(3, "mulu.w r%d, r%d", 0x200E, 0, 0),
    ROW(3, "neg r%d, r%d", 0x600B, 0, 0), ROW(3, "negc r%d, r%d", 0x600A, 0, 0), ROW(3, "not r%d, r%d", 0x6007, 0, 0),
    ROW(3, "or r%d, r%d", 0x200B, 0, 0), ROW(3, "sub r%d, r%d", 0x3008, 0, 0), ROW(3, "subc r%d, r%d", 0x300A, 0, 0),
    ROW(3, "subv r%d, r%d", 0x300B, 0, 0), ROW(3, "swap.b r%d, r%d", 0x6008, 0, 0), ROW(3, "swap.w r%d, r%d", 0x6009, 0, 0),
    ROW(3, "tst r%d, r%d", 0x2008, 0, 0), ROW(3, "xor r%d, r%d", 0x200A, 0, 0), ROW(3, "xtrct r%d, r%d", 0x200D, 0, 0),
    ROW(3, "mov.b r%d, (r%d)", 0x2000, 0, 0), ROW(3, "mov.w r%d, (r%d)", 0x2001, 0, 0),
    ROW(3, "mov.l r%d, (r%d)", 0x2002, 0, 0), ROW(3, "mov.b (r%d), r%d", 0x6000, 0, 0),
    ROW(3, "mov.w (r%d), r%d", 0x6001, 0, 0), ROW(3, "mov.l (r%d), r%d", 0x6002, 0, 0),
    ROW(3, "mac.l (r%d)+, (r%d)+", 0x000F, 0, 1), ROW(3, "mac.w (r%d)+, (r%d)+", 0x400F, 0, 0),
    ROW(3, "mov.b (r%d)+, r%d", 0x6004, 0, 0), ROW(3, "mov.w (r%d)+, r%d", 0x6005, 0, 0),
    ROW(3, "mov.l (r%d)+, r%d", 0x6006, 0, 0), ROW(3, "mov.b r%d, -(r%d)", 0x2004, 0, 0),
    ROW(3, "mov.w r%d, -(r%d)", 0x2005, 0, 0), ROW(3, "mov.l r%d, -(r%d)", 0x2006, 0, 0),
    ROW(3, "mov.b r%d, (r0, r%d)", 0x0004, 0, 0), ROW(3, "mov.w r%d, (r0, r%d)", 0x0005, 0, 0),
    ROW(3, "mov.l r%d, (r0, r%d)", 0x0006, 0, 0), ROW(3, "mov.b (r0, r%d), r%d", 0x000C, 0, 0),
    ROW(3, "mov.w (r0, r%d), r%d", 0x000D, 0, 0), ROW(3, "mov.l (r0, r%d), r%d", 0x000E, 0, 0),

    ROW(4, "mov.b (%03X, r%d), r0", 0x8400, 0, 0), ROW(4, "mov.w (%03X, r%d), r0", 0x8500, 0, 0),
    ROW(5, "mov.b r0, (%03X, r%d)", 0x8000, 0, 0), ROW(5, "mov.w r0, (%03X, r%d)", 0x8100, 0, 0),
    ROW(6, "mov.l r%d, (%03X, r%d)", 0x1000, 0, 0), ROW(6, "mov.l (%03X, r%d), r%d", 0x5000, 0, 0),

    ROW(7, "mov.b r0, (%03X, gbr)", 0xC000, 1, 0), ROW(7, "mov.w r0, (%03X, gbr)", 0xC100, 2, 0),
    ROW(7, "mov.l r0, (%03X, gbr)", 0xC200, 4, 0), ROW(7, "mov.b (%03X, gbr), r0", 0xC400, 1, 0),
    ROW(7, "mov.w (%03X, gbr), r0", 0xC500, 2, 0), ROW(7, "mov.l (%03X, gbr), r0", 0xC600, 4, 0),
    ROW(7, "mova (%03X, pc), r0", 0xC700, 4, 0), ROW(7, "bf %08X", 0x8B00, 5, 0), ROW(7, "bf/s %08X", 0x8F00, 5, 1),
    ROW(7, "bt %08X", 0x8900, 5, 0), ROW(7, "bt/s %08X", 0x8D00, 5, 1),

    ROW(8, "bra %08X", 0xA000, 0, 0), ROW(8, "bsr %08X", 0xB000, 0, 0),
    ROW(9, "mov.w (%03X, pc), r%d", 0x9000, 2, 0), ROW(9, "mov.l (%03X, pc), r%d", 0xD000, 4, 0),

    ROW(10, "and.b #%02X, (r0, gbr)", 0xCD00, 0, 0), ROW(10, "or.b #%02X, (r0, gbr)", 0xCF00, 0, 0),
    ROW(10, "tst.b #%02X, (r0, gbr)", 0xCC00, 0, 0), ROW(10, "xor.b #%02X, (r0, gbr)", 0xCE00, 0, 0),
    ROW(10, "and #%02X, r0", 0xC900, 0, 0), ROW(10, "cmp/eq #%02X, r0", 0x8800, 0, 0), ROW(10, "or #%02X, r0", 0xCB00, 0, 0),
    ROW(10, "tst #%02X, r0", 0xC800, 0, 0), ROW(10, "xor #%02X, r0", 0xCA00, 0, 0), ROW(10, "trapa #%X", 0xC300, 0, 0),

    ROW(11, "add #%02X, r%d", 0x7000, 0, 0), ROW(11, "mov #%02X, r%d", 0xE000, 0, 0),
    {0, nullptr, 0, 0, 0, 0},
};
#undef ROW

// A linear search in which the first match wins. Opcode 0x314C under mask 0xF00F gives 0x300C, the
// register add. Kind 0 compares all 16 bits, so 0x0009 is nop while 0x0109 matches no row and
// yields null.
const Sh2MnemonicRow* Find(uint16_t op) {
  for (const Sh2MnemonicRow* r = Sh2MnemonicTable; r->format; ++r)
    if ((op & r->mask) == r->pattern) return r;
  return nullptr;
}

}  // namespace

bool Sh2IsRecognized(uint16_t opcode) { return Find(opcode) != nullptr; }

void Sh2InstructionText(uint32_t address, uint16_t op, char* out, size_t size) {
  // With no room even for the terminator, out is left untouched. For larger sizes snprintf cuts
  // the text to fit and terminates it.
  if (size == 0) return;
  const Sh2MnemonicRow* r = Find(op);
  if (!r || r->kind > 11) {
    std::snprintf(out, size, "%s", "unrecognized");
    return;
  }
  int n = (op >> 8) & 15, m = (op >> 4) & 15, low = op & 0xFF, d4 = op & 15;
  const char* f = r->format;
  switch (r->kind) {
    case 0: std::snprintf(out, size, "%s", f); break;
    case 1: case 2: std::snprintf(out, size, f, n); break;
    // The source register in bits 4-7 is printed before the destination in bits 8-11: 0x314C
    // becomes "add r4, r1".
    case 3: std::snprintf(out, size, f, m, n); break;
    // Bit 8 tells the word forms from the byte forms, and word displacements count in units of
    // two. 0x8512 has d4 = 2 and m = 1, which prints "mov.w (004, r1), r0".
    case 4: case 5: std::snprintf(out, size, f, (op & 0x100) ? d4 * 2 : d4, m); break;
    case 6:
      // Stores name the source register first, loads the displacement, so the arguments change
      // order. 0x1213 prints "mov.l r1, (00C, r2)" and 0x5213 prints "mov.l (00C, r1), r2".
      if ((op & 0xF000) == 0x1000) std::snprintf(out, size, f, m, d4 * 4, n);
      else std::snprintf(out, size, f, d4 * 4, m, n);
      break;
    case 7:
      // Here 5 is a marker for the conditional branches, not a multiplier. They print an absolute
      // target, the other rows of this kind a displacement.
      if (r->scale == 5) {
        // The displacement is a signed count of 16-bit units, measured from 4 past the branch. At
        // address 0x1000, 0x8BFE holds -2, so the target is 0x1000 + 4 - 4 = 0x1000. Unsigned
        // arithmetic lets the sum wrap at 32 bits.
        uint32_t target = address + 4 + static_cast<uint32_t>(static_cast<int8_t>(low)) * 2;
        std::snprintf(out, size, f, static_cast<unsigned>(target));
      } else {
        // Only mova is relative to pc, so it alone gets the extra 4, which makes the number count
        // from the instruction itself. 0xC703 gives 3 * 4 + 4 = 16, printed as 010; the gbr forms
        // are just scaled.
        uint32_t disp = low * r->scale + ((op & 0xFF00) == 0xC700 ? 4 : 0);
        std::snprintf(out, size, f, static_cast<unsigned>(disp));
      }
      break;
    case 8: {
      // Sign-extends 12 bits by hand, giving -2048 to 2047. 0xFFE becomes -2, so 0xAFFE at address
      // 0x1000 prints "bra 00001000".
      int32_t d12 = (op & 0x800) ? static_cast<int32_t>(op & 0xFFF) - 0x1000 : (op & 0xFFF);
      uint32_t target = address + 4 + static_cast<uint32_t>(d12) * 2;
      std::snprintf(out, size, f, static_cast<unsigned>(target));
      break;
    }
    // Like mova, these count from the instruction, hence the 4. 0x9102 gives 2 * 2 + 4 = 8, and
    // 0xD102 gives 2 * 4 + 4 = 12, printed as 00C.
    case 9: std::snprintf(out, size, f, static_cast<unsigned>(low * r->scale + 4), n); break;
    case 10: std::snprintf(out, size, f, static_cast<unsigned>(low)); break;
    // The immediate is shown as its raw byte, without sign: 0x71FF prints "add #FF, r1", although
    // the instruction adds -1.
    case 11: std::snprintf(out, size, f, static_cast<unsigned>(low), n); break;
  }
}

void Sh2Disassemble(uint32_t address, uint16_t opcode, char* out, size_t size) {
  if (size == 0) return;
  int k = std::snprintf(out, size, "%08X:%04X   ", static_cast<unsigned>(address), static_cast<unsigned>(opcode));
  // snprintf returns the length it wanted to write, so k >= size means the 16-character prefix was
  // cut. Stopping here keeps out + k inside the buffer and the remaining size above zero; the
  // shortened prefix is already terminated.
  if (k < 0 || static_cast<size_t>(k) >= size) return;
  Sh2InstructionText(address, opcode, out + k, size - static_cast<size_t>(k));
}
