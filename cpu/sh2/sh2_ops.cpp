// The SH2 instruction handlers and the two descriptor lists the opcode tables
// are built from.
//
// Every handler is a template on S: S = false is the ordinary handler, S =
// true its twin in the delay-slot table, which ends at the branch target
// instead of the next instruction. A handler does its work, takes its cycles
// from the count and returns; the execution loop fetches and dispatches the
// next instruction, so dispatch never nests deeper than a branch and its slot.
#include <cstdint>
#include <cstring>

#include "cpu/sh2/sh2_internal.h"

using namespace sh2_detail;

namespace {

// The end of every handler: take the cycles, then move on.
template <bool S>
inline void Done(Sh2Context* c, int32_t cycles) {
  // CycleCounter counts down, so a handler's cost is subtracted. Memory helpers may already have
  // charged wait cycles to the same counter during the handler.
  c->CycleCounter -= cycles;
  if (S) {
    // BranchTarget already carries the same lead of 4 that Pc has over the running instruction, so
    // it is copied unchanged.
    c->Pc = c->BranchTarget;
    // The new region goes in only now, after the slot's own work, because a literal load in the
    // slot still has to read through the old FetchBase and FetchHost. A negative index leaves the
    // current region in place.
    if (c->BranchRegion >= 0) InstallRegion(c, c->BranchRegion);
  } else {
    // Pc runs 4 ahead of the instruction being executed. For an instruction at 0x1000 it holds
    // 0x1004, and this step makes it 0x1006 for the one at 0x1002. The PC-relative loads, the
    // branches and the return addresses below all rely on that lead.
    c->Pc += 2;
  }
}

// A literal of the PC-relative loads: read from the memory of the current
// fetch region (during a slot that is still the branch's region); one that
// lies outside it goes through the bus instead.
inline uint32_t LiteralWord(Sh2Context* c, uint32_t a) {
  // The subtraction is unsigned, so one compare covers both ends of the region: with FetchBase
  // 0x1000, address 0x0FFE gives off 0xFFFFFFFE, which fails the limit test just as an address
  // past the end does.
  uint32_t off = a - c->FetchBase;
  if (off < c->FetchLimit) {
    const uint8_t* p = c->FetchHost + off;
    // Emulated memory is big-endian, so the byte at the lower address becomes the high half
    // whatever the host's byte order.
    return (static_cast<uint32_t>(p[0]) << 8) | p[1];
  }
  return ReadW(c, a);
}
inline uint32_t LiteralLong(Sh2Context* c, uint32_t a) {
  uint32_t off = a - c->FetchBase;
  // All four bytes must lie inside the region, hence the limit less 2 for an even offset: with a
  // limit of 0x100 the last offset accepted is 0xFC. The test for a limit above 2 keeps the
  // subtraction from wrapping to a huge value when the region is empty or tiny.
  if (c->FetchLimit > 2 && off < c->FetchLimit - 2) {
    const uint8_t* p = c->FetchHost + off;
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
  }
  return ReadL(c, a);
}

// ===========================================================================
// Data transfer
// ===========================================================================

template <bool S> void OpMov(Sh2Context* c, uint32_t op) { c->R[N(op)] = c->R[M(op)]; Done<S>(c, 1); }
// The immediate is the low byte of the opcode, sign-extended: 0xE1FF puts 0xFFFFFFFF in R1. The
// logic immediates further down are zero-extended instead.
template <bool S> void OpMovI(Sh2Context* c, uint32_t op) { c->R[N(op)] = SignByte(op); Done<S>(c, 1); }
template <bool S> void OpMova(Sh2Context* c, uint32_t op) {
  // Pc is rounded down to a multiple of 4 before the scaled displacement is added. At 0x1002 Pc is
  // 0x1006, so a displacement of 1 gives 0x1004 + 4 = 0x1008. Only the address is formed; memory
  // is not read.
  c->R[0] = (c->Pc & ~3u) + (op & 0xFF) * 4;
  Done<S>(c, 1);
}
template <bool S> void OpMovt(Sh2Context* c, uint32_t op) { c->R[N(op)] = c->SrT & 1; Done<S>(c, 1); }
template <bool S> void OpSwapB(Sh2Context* c, uint32_t op) {
  uint32_t v = c->R[M(op)];
  // Swaps the two low bytes and keeps the upper half: 0x11223344 becomes 0x11224433.
  c->R[N(op)] = (v & 0xFFFF0000) | ((v & 0xFF) << 8) | ((v >> 8) & 0xFF);
  Done<S>(c, 1);
}
template <bool S> void OpSwapW(Sh2Context* c, uint32_t op) {
  uint32_t v = c->R[M(op)];
  c->R[N(op)] = (v << 16) | (v >> 16);
  Done<S>(c, 1);
}
template <bool S> void OpXtrct(Sh2Context* c, uint32_t op) {
  uint32_t m = c->R[M(op)], n = c->R[N(op)];
  // Takes the middle 32 bits of the pair Rm:Rn. With Rm = 0x11223344 and Rn = 0x55667788 the
  // result is 0x33445566.
  c->R[N(op)] = (m << 16) | (n >> 16);
  Done<S>(c, 1);
}

// Plain register-indirect stores and loads. The stores hand over the full 32-bit register, so
// cutting it to a byte or word is left to WriteB and WriteW. Byte and word loads fill the whole
// register by sign extension: a byte of 0x80 loads as 0xFFFFFF80.
template <bool S> void OpMovBS(Sh2Context* c, uint32_t op) { WriteB(c, c->R[N(op)], c->R[M(op)]); Done<S>(c, 2); }
template <bool S> void OpMovWS(Sh2Context* c, uint32_t op) { WriteW(c, c->R[N(op)], c->R[M(op)]); Done<S>(c, 2); }
template <bool S> void OpMovLS(Sh2Context* c, uint32_t op) { WriteL(c, c->R[N(op)], c->R[M(op)]); Done<S>(c, 2); }
template <bool S> void OpMovBL(Sh2Context* c, uint32_t op) { c->R[N(op)] = SignByte(ReadB(c, c->R[M(op)])); Done<S>(c, 2); }
template <bool S> void OpMovWL(Sh2Context* c, uint32_t op) { c->R[N(op)] = SignWord(ReadW(c, c->R[M(op)])); Done<S>(c, 2); }
template <bool S> void OpMovLL(Sh2Context* c, uint32_t op) { c->R[N(op)] = ReadL(c, c->R[M(op)]); Done<S>(c, 2); }

template <bool S> void OpMovBM(Sh2Context* c, uint32_t op) {
  // The value is read before the pointer is lowered. If both fields name the same register, the
  // stored value is therefore the one from before the decrement; the word and long forms keep the
  // same order.
  uint32_t v = c->R[M(op)];
  uint32_t a = c->R[N(op)] -= 1;
  WriteB(c, a, v);
  Done<S>(c, 2);
}
template <bool S> void OpMovWM(Sh2Context* c, uint32_t op) {
  uint32_t v = c->R[M(op)];
  uint32_t a = c->R[N(op)] -= 2;
  WriteW(c, a, v);
  Done<S>(c, 2);
}
template <bool S> void OpMovLM(Sh2Context* c, uint32_t op) {
  uint32_t v = c->R[M(op)];
  uint32_t a = c->R[N(op)] -= 4;
  WriteL(c, a, v);
  Done<S>(c, 2);
}
template <bool S> void OpMovBP(Sh2Context* c, uint32_t op) {
  uint32_t m = M(op), n = N(op), a = c->R[m];
  // With the same register as pointer and destination, the loaded value wins and the increment is
  // dropped. Otherwise the pointer moves by the access size, here 1, and by 2 and 4 in the two
  // handlers that follow.
  if (m != n) c->R[m] = a + 1;
  c->R[n] = SignByte(ReadB(c, a));
  Done<S>(c, 2);
}
template <bool S> void OpMovWP(Sh2Context* c, uint32_t op) {
  uint32_t m = M(op), n = N(op), a = c->R[m];
  if (m != n) c->R[m] = a + 2;
  c->R[n] = SignWord(ReadW(c, a));
  Done<S>(c, 2);
}
template <bool S> void OpMovLP(Sh2Context* c, uint32_t op) {
  uint32_t m = M(op), n = N(op), a = c->R[m];
  if (m != n) c->R[m] = a + 4;
  c->R[n] = ReadL(c, a);
  Done<S>(c, 2);
}

// Indexed forms: R0 is added to the address register, with 32-bit wraparound, and neither register
// is changed by the addressing.
template <bool S> void OpMovBS0(Sh2Context* c, uint32_t op) { WriteB(c, c->R[N(op)] + c->R[0], c->R[M(op)]); Done<S>(c, 2); }
template <bool S> void OpMovWS0(Sh2Context* c, uint32_t op) { WriteW(c, c->R[N(op)] + c->R[0], c->R[M(op)]); Done<S>(c, 2); }
template <bool S> void OpMovLS0(Sh2Context* c, uint32_t op) { WriteL(c, c->R[N(op)] + c->R[0], c->R[M(op)]); Done<S>(c, 2); }
template <bool S> void OpMovBL0(Sh2Context* c, uint32_t op) { c->R[N(op)] = SignByte(ReadB(c, c->R[M(op)] + c->R[0])); Done<S>(c, 2); }
template <bool S> void OpMovWL0(Sh2Context* c, uint32_t op) { c->R[N(op)] = SignWord(ReadW(c, c->R[M(op)] + c->R[0])); Done<S>(c, 2); }
template <bool S> void OpMovLL0(Sh2Context* c, uint32_t op) { c->R[N(op)] = ReadL(c, c->R[M(op)] + c->R[0]); Done<S>(c, 2); }

// The byte and word forms have room for one register field, which holds the address register, so
// the data goes through R0. The displacement is scaled by the access size: 0x8123 stores the low
// word of R0 at R2 + 6. The long forms name both registers: 0x1123 stores R2 at R1 + 12.
template <bool S> void OpMovBS4(Sh2Context* c, uint32_t op) { WriteB(c, c->R[M(op)] + (op & 15), c->R[0]); Done<S>(c, 2); }
template <bool S> void OpMovWS4(Sh2Context* c, uint32_t op) { WriteW(c, c->R[M(op)] + (op & 15) * 2, c->R[0]); Done<S>(c, 2); }
template <bool S> void OpMovLS4(Sh2Context* c, uint32_t op) { WriteL(c, c->R[N(op)] + (op & 15) * 4, c->R[M(op)]); Done<S>(c, 2); }
template <bool S> void OpMovBL4(Sh2Context* c, uint32_t op) { c->R[0] = SignByte(ReadB(c, c->R[M(op)] + (op & 15))); Done<S>(c, 2); }
template <bool S> void OpMovWL4(Sh2Context* c, uint32_t op) { c->R[0] = SignWord(ReadW(c, c->R[M(op)] + (op & 15) * 2)); Done<S>(c, 2); }
template <bool S> void OpMovLL4(Sh2Context* c, uint32_t op) { c->R[N(op)] = ReadL(c, c->R[M(op)] + (op & 15) * 4); Done<S>(c, 2); }

// GBR-relative forms transfer through R0 with an unsigned 8-bit displacement scaled by the access
// size. 0xC203, for example, stores R0 at GBR + 12, and addresses below GBR are not reachable this
// way except by wraparound.
template <bool S> void OpMovBSG(Sh2Context* c, uint32_t op) { WriteB(c, c->Gbr + (op & 0xFF), c->R[0]); Done<S>(c, 2); }
template <bool S> void OpMovWSG(Sh2Context* c, uint32_t op) { WriteW(c, c->Gbr + (op & 0xFF) * 2, c->R[0]); Done<S>(c, 2); }
template <bool S> void OpMovLSG(Sh2Context* c, uint32_t op) { WriteL(c, c->Gbr + (op & 0xFF) * 4, c->R[0]); Done<S>(c, 2); }
template <bool S> void OpMovBLG(Sh2Context* c, uint32_t op) { c->R[0] = SignByte(ReadB(c, c->Gbr + (op & 0xFF))); Done<S>(c, 2); }
template <bool S> void OpMovWLG(Sh2Context* c, uint32_t op) { c->R[0] = SignWord(ReadW(c, c->Gbr + (op & 0xFF) * 2)); Done<S>(c, 2); }
template <bool S> void OpMovLLG(Sh2Context* c, uint32_t op) { c->R[0] = ReadL(c, c->Gbr + (op & 0xFF) * 4); Done<S>(c, 2); }

template <bool S> void OpMovWI(Sh2Context* c, uint32_t op) {
  // Unlike the long form below, the word form does not round Pc. At 0x1002 with a displacement of
  // 1 the literal is at 0x1006 + 2 = 0x1008.
  c->R[N(op)] = SignWord(LiteralWord(c, c->Pc + (op & 0xFF) * 2));
  Done<S>(c, 2);
}
template <bool S> void OpMovLI(Sh2Context* c, uint32_t op) {
  // Pc is rounded down first, so that the literal address is a multiple of 4 even when the
  // instruction itself sits at an address that is only a multiple of 2.
  c->R[N(op)] = LiteralLong(c, (c->Pc & ~3u) + (op & 0xFF) * 4);
  Done<S>(c, 2);
}

// ===========================================================================
// Logic and shifts
// ===========================================================================

template <bool S> void OpAnd(Sh2Context* c, uint32_t op) { c->R[N(op)] &= c->R[M(op)]; Done<S>(c, 1); }
// The immediate is zero-extended, so this also clears the upper 24 bits of R0, while the OR and
// XOR immediates leave those bits as they were.
template <bool S> void OpAndI(Sh2Context* c, uint32_t op) { c->R[0] &= op & 0xFF; Done<S>(c, 1); }
template <bool S> void OpOr(Sh2Context* c, uint32_t op) { c->R[N(op)] |= c->R[M(op)]; Done<S>(c, 1); }
template <bool S> void OpOrI(Sh2Context* c, uint32_t op) { c->R[0] |= op & 0xFF; Done<S>(c, 1); }
template <bool S> void OpXor(Sh2Context* c, uint32_t op) { c->R[N(op)] ^= c->R[M(op)]; Done<S>(c, 1); }
template <bool S> void OpXorI(Sh2Context* c, uint32_t op) { c->R[0] ^= op & 0xFF; Done<S>(c, 1); }
template <bool S> void OpNot(Sh2Context* c, uint32_t op) { c->R[N(op)] = ~c->R[M(op)]; Done<S>(c, 1); }
// T is set when the operands have no common bit. Neither register is changed.
template <bool S> void OpTst(Sh2Context* c, uint32_t op) { c->SrT = (c->R[N(op)] & c->R[M(op)]) == 0; Done<S>(c, 1); }
template <bool S> void OpTstI(Sh2Context* c, uint32_t op) { c->SrT = (c->R[0] & op & 0xFF) == 0; Done<S>(c, 1); }

// The byte at GBR + R0 is read, changed and written back. The whole opcode takes part in the
// operation and the mask then drops its upper byte: with op 0xCD0F, a byte of 0x3C becomes 0x0C.
// The OR and XOR forms work the same way.
template <bool S> void OpAndB(Sh2Context* c, uint32_t op) {
  uint32_t a = c->Gbr + c->R[0];
  uint32_t b = ReadB(c, a);
  WriteB(c, a, (b & op) & 0xFF);
  Done<S>(c, 5);
}
template <bool S> void OpOrB(Sh2Context* c, uint32_t op) {
  uint32_t a = c->Gbr + c->R[0];
  uint32_t b = ReadB(c, a);
  WriteB(c, a, (b | op) & 0xFF);
  Done<S>(c, 5);
}
template <bool S> void OpXorB(Sh2Context* c, uint32_t op) {
  uint32_t a = c->Gbr + c->R[0];
  uint32_t b = ReadB(c, a);
  WriteB(c, a, (b ^ op) & 0xFF);
  Done<S>(c, 5);
}
template <bool S> void OpTstB(Sh2Context* c, uint32_t op) {
  uint32_t b = ReadB(c, c->Gbr + c->R[0]);
  // Same test as the register form, but on a memory byte, which is not written back.
  c->SrT = (b & op & 0xFF) == 0;
  Done<S>(c, 4);
}
template <bool S> void OpTas(Sh2Context* c, uint32_t op) {
  uint32_t a = c->R[N(op)];
  uint32_t b = ReadB(c, a) & 0xFF;
  // T reports the byte as it was before the write. The write happens in both cases: a byte of 0
  // gives T = 1 and becomes 0x80, while a byte of 0x80 gives T = 0 and keeps its value.
  c->SrT = b == 0;
  WriteB(c, a, b | 0x80);
  Done<S>(c, 6);
}

template <bool S> void OpRotl(Sh2Context* c, uint32_t op) {
  uint32_t v = c->R[N(op)];
  // The bit rotated out goes both to T and to the other end of the register: 0x80000001 becomes
  // 0x00000003 with T = 1.
  c->SrT = v >> 31;
  c->R[N(op)] = (v << 1) | (v >> 31);
  Done<S>(c, 1);
}
template <bool S> void OpRotr(Sh2Context* c, uint32_t op) {
  uint32_t v = c->R[N(op)];
  c->SrT = v & 1;
  c->R[N(op)] = (v >> 1) | (v << 31);
  Done<S>(c, 1);
}
template <bool S> void OpRotcl(Sh2Context* c, uint32_t op) {
  uint32_t v = c->R[N(op)];
  // Rotates through T as a 33rd bit. The old T must enter the register before the next line
  // replaces it; swapping the two would feed the outgoing bit straight back in.
  c->R[N(op)] = (v << 1) | (c->SrT & 1);
  c->SrT = v >> 31;
  Done<S>(c, 1);
}
template <bool S> void OpRotcr(Sh2Context* c, uint32_t op) {
  uint32_t v = c->R[N(op)];
  // Mirror image of the left rotate: the old T enters at bit 31, then bit 0 of the saved value
  // becomes the new T.
  c->R[N(op)] = (v >> 1) | (static_cast<uint32_t>(c->SrT & 1) << 31);
  c->SrT = v & 1;
  Done<S>(c, 1);
}
template <bool S> void OpShll(Sh2Context* c, uint32_t op) {
  uint32_t v = c->R[N(op)];
  c->SrT = v >> 31;
  c->R[N(op)] = v << 1;
  Done<S>(c, 1);
}
template <bool S> void OpShar(Sh2Context* c, uint32_t op) {
  uint32_t v = c->R[N(op)];
  c->SrT = v & 1;
  // The sign bit is put back by hand, which gives an arithmetic shift on an unsigned value:
  // 0x80000003 becomes 0xC0000001 with T = 1.
  c->R[N(op)] = (v >> 1) | (v & 0x80000000u);
  Done<S>(c, 1);
}
template <bool S> void OpShlr(Sh2Context* c, uint32_t op) {
  uint32_t v = c->R[N(op)];
  c->SrT = v & 1;
  c->R[N(op)] = v >> 1;
  Done<S>(c, 1);
}
// The multi-bit shifts leave T alone, unlike the single-bit ones above. The named handlers that
// follow exist because the descriptor macros instantiate a handler with the single argument S,
// which these two-parameter templates do not accept.
template <int Shift, bool S> void OpShlN(Sh2Context* c, uint32_t op) { c->R[N(op)] <<= Shift; Done<S>(c, 1); }
template <int Shift, bool S> void OpShrN(Sh2Context* c, uint32_t op) { c->R[N(op)] >>= Shift; Done<S>(c, 1); }
template <bool S> void OpShll2(Sh2Context* c, uint32_t op) { OpShlN<2, S>(c, op); }
template <bool S> void OpShll8(Sh2Context* c, uint32_t op) { OpShlN<8, S>(c, op); }
template <bool S> void OpShll16(Sh2Context* c, uint32_t op) { OpShlN<16, S>(c, op); }
template <bool S> void OpShlr2(Sh2Context* c, uint32_t op) { OpShrN<2, S>(c, op); }
template <bool S> void OpShlr8(Sh2Context* c, uint32_t op) { OpShrN<8, S>(c, op); }
template <bool S> void OpShlr16(Sh2Context* c, uint32_t op) { OpShrN<16, S>(c, op); }

// ===========================================================================
// Arithmetic
// ===========================================================================

template <bool S> void OpAdd(Sh2Context* c, uint32_t op) { c->R[N(op)] += c->R[M(op)]; Done<S>(c, 1); }
// The sign-extended immediate also serves for subtraction: 0x71FF adds 0xFFFFFFFF to R1, which
// lowers it by 1. T is not touched.
template <bool S> void OpAddI(Sh2Context* c, uint32_t op) { c->R[N(op)] += SignByte(op); Done<S>(c, 1); }
template <bool S> void OpAddc(Sh2Context* c, uint32_t op) {
  // The sum is formed in 64 bits so that the carry lands in bit 32: 0xFFFFFFFF + 0 with T = 1
  // gives 0x100000000, leaving 0 in Rn and 1 in T. Chained from the low word up, this adds numbers
  // of any width.
  uint64_t sum = static_cast<uint64_t>(c->R[N(op)]) + c->R[M(op)] + (c->SrT & 1);
  c->R[N(op)] = static_cast<uint32_t>(sum);
  c->SrT = static_cast<uint8_t>(sum >> 32);
  Done<S>(c, 1);
}
template <bool S> void OpAddv(Sh2Context* c, uint32_t op) {
  uint32_t n = c->R[N(op)], m = c->R[M(op)], r = n + m;
  c->R[N(op)] = r;
  // Signed overflow is possible only when the operands have equal signs, and it shows as a result
  // of the other sign. 0x7FFFFFFF + 1 = 0x80000000 sets T; operands of differing signs always
  // clear it.
  c->SrT = ((~(n ^ m) & (n ^ r)) >> 31) & 1;
  Done<S>(c, 1);
}
template <bool S> void OpSub(Sh2Context* c, uint32_t op) { c->R[N(op)] -= c->R[M(op)]; Done<S>(c, 1); }
template <bool S> void OpSubc(Sh2Context* c, uint32_t op) {
  uint32_t n = c->R[N(op)], m = c->R[M(op)], t = c->SrT & 1;
  c->R[N(op)] = n - m - t;
  // The borrow is tested in 64 bits because m + t can itself pass 32 bits: with n = 0, m =
  // 0xFFFFFFFF and T = 1 the sum is 0x100000000, which still compares above n. In 32 bits it would
  // wrap to 0 and the borrow would be lost.
  c->SrT = static_cast<uint64_t>(m) + t > n;
  Done<S>(c, 1);
}
template <bool S> void OpSubv(Sh2Context* c, uint32_t op) {
  uint32_t n = c->R[N(op)], m = c->R[M(op)], r = n - m;
  c->R[N(op)] = r;
  // For a subtraction, overflow needs operands of differing signs and a result whose sign differs
  // from n. 0x80000000 - 1 = 0x7FFFFFFF sets T.
  c->SrT = (((n ^ m) & (n ^ r)) >> 31) & 1;
  Done<S>(c, 1);
}
template <bool S> void OpNeg(Sh2Context* c, uint32_t op) { c->R[N(op)] = 0u - c->R[M(op)]; Done<S>(c, 1); }
template <bool S> void OpNegc(Sh2Context* c, uint32_t op) {
  uint32_t m = c->R[M(op)], t = c->SrT & 1;
  c->R[N(op)] = 0u - m - t;
  // 0 - m - t borrows unless both are zero. To negate the 64-bit value 1, start with T = 0: the
  // low word gives 0xFFFFFFFF with T = 1, then the high word gives 0 - 0 - 1 = 0xFFFFFFFF.
  c->SrT = (m != 0 || t != 0);
  Done<S>(c, 1);
}

template <bool S> void OpCmpEq(Sh2Context* c, uint32_t op) { c->SrT = c->R[N(op)] == c->R[M(op)]; Done<S>(c, 1); }
// GE and GT compare as signed numbers, HS and HI as unsigned ones. With Rn = 0xFFFFFFFF and Rm =
// 1, GT clears T because -1 is below 1, while HI sets it.
template <bool S> void OpCmpGe(Sh2Context* c, uint32_t op) {
  c->SrT = static_cast<int32_t>(c->R[N(op)]) >= static_cast<int32_t>(c->R[M(op)]);
  Done<S>(c, 1);
}
template <bool S> void OpCmpGt(Sh2Context* c, uint32_t op) {
  c->SrT = static_cast<int32_t>(c->R[N(op)]) > static_cast<int32_t>(c->R[M(op)]);
  Done<S>(c, 1);
}
template <bool S> void OpCmpHi(Sh2Context* c, uint32_t op) { c->SrT = c->R[N(op)] > c->R[M(op)]; Done<S>(c, 1); }
template <bool S> void OpCmpHs(Sh2Context* c, uint32_t op) { c->SrT = c->R[N(op)] >= c->R[M(op)]; Done<S>(c, 1); }
template <bool S> void OpCmpPl(Sh2Context* c, uint32_t op) { c->SrT = static_cast<int32_t>(c->R[N(op)]) > 0; Done<S>(c, 1); }
template <bool S> void OpCmpPz(Sh2Context* c, uint32_t op) { c->SrT = static_cast<int32_t>(c->R[N(op)]) >= 0; Done<S>(c, 1); }
template <bool S> void OpCmpStr(Sh2Context* c, uint32_t op) {
  // Equal bytes cancel to zero under XOR, so T is set as soon as one of the four byte positions
  // matches: 0x11223344 against 0xAABB33CC matches in the third byte.
  uint32_t x = c->R[N(op)] ^ c->R[M(op)];
  c->SrT = (x & 0xFF000000u) == 0 || (x & 0x00FF0000u) == 0 || (x & 0x0000FF00u) == 0 || (x & 0xFFu) == 0;
  Done<S>(c, 2);
}
// The immediate is sign-extended before the compare, so 0x88FF tests R0 for 0xFFFFFFFF, not for
// 0xFF.
template <bool S> void OpCmpEqI(Sh2Context* c, uint32_t op) { c->SrT = c->R[0] == SignByte(op); Done<S>(c, 1); }

// Prepares a signed division. SrMq holds Q in bit 0 and M in bit 1, taken from the signs of
// dividend and divisor, and T says whether the signs differ. For -7 by 2, Q = 1, M = 0 and T = 1.
template <bool S> void OpDiv0s(Sh2Context* c, uint32_t op) {
  uint32_t q = c->R[N(op)] >> 31, m = c->R[M(op)] >> 31;
  c->SrMq = static_cast<uint8_t>(q | (m << 1));
  c->SrT = static_cast<uint8_t>(q ^ m);
  Done<S>(c, 1);
}
// Prepares an unsigned division by clearing Q, M and T, so that the first division step subtracts.
template <bool S> void OpDiv0u(Sh2Context* c, uint32_t) {
  c->SrMq = 0;
  c->SrT = 0;
  Done<S>(c, 1);
}
// One step of a non-restoring division, yielding one quotient bit in T. After an unsigned setup
// with divisor 5, Rn = 2 shifts to 4, and 4 - 5 borrows, so Q = 1 and T = 0. The next step shifts
// to -2 and adds 5, which leaves 3, the remainder of 8 by 5, with Q = 0 and T = 1.
template <bool S> void OpDiv1(Sh2Context* c, uint32_t op) {
  uint32_t rm = c->R[M(op)];
  uint32_t rn = c->R[N(op)];
  // The bit about to be shifted out is saved first; it is the 33rd bit of the partial remainder
  // and is needed for the new Q.
  uint32_t q0 = rn >> 31;
  uint32_t oldQ = c->SrMq & 1, mBit = (c->SrMq >> 1) & 1;
  // The T shifted in is either the next dividend bit or the previous quotient bit, depending on
  // how the program chains the steps.
  rn = (rn << 1) | (c->SrT & 1);
  uint32_t before = rn, carry;
  // Equal M and Q mean subtract, unequal ones mean add back. The wrap of the unsigned result, seen
  // by comparing with the value before the operation, is the borrow or the carry.
  if (mBit == oldQ) {
    rn -= rm;
    carry = rn > before;
  } else {
    rn += rm;
    carry = rn < before;
  }
  // The new Q combines the bit shifted out, M and the carry or borrow. M is written back
  // unchanged, since it has to hold for the whole division.
  uint32_t q = q0 ^ mBit ^ carry;
  c->R[N(op)] = rn;
  c->SrMq = static_cast<uint8_t>(q | (mBit << 1));
  c->SrT = q == mBit;
  Done<S>(c, 1);
}

template <bool S> void OpDmuls(Sh2Context* c, uint32_t op) {
  // Both operands are taken as signed, and one is widened first so that the product is formed in
  // 64 bits. 0xFFFFFFFF by 2 gives -2, so Mach is 0xFFFFFFFF; the unsigned handler below gives
  // Mach = 1 for the same registers.
  int64_t p = static_cast<int64_t>(static_cast<int32_t>(c->R[N(op)])) * static_cast<int32_t>(c->R[M(op)]);
  uint64_t u = static_cast<uint64_t>(p);
  c->Mach = static_cast<uint32_t>(u >> 32);
  c->Macl = static_cast<uint32_t>(u);
  Done<S>(c, 4);
}
template <bool S> void OpDmulu(Sh2Context* c, uint32_t op) {
  uint64_t u = static_cast<uint64_t>(c->R[N(op)]) * c->R[M(op)];
  c->Mach = static_cast<uint32_t>(u >> 32);
  c->Macl = static_cast<uint32_t>(u);
  Done<S>(c, 4);
}
// The low 32 bits of a product are the same for signed and unsigned operands, so one handler is
// enough. Mach keeps its old value here and in the two 16-bit multiplies.
template <bool S> void OpMull(Sh2Context* c, uint32_t op) { c->Macl = c->R[N(op)] * c->R[M(op)]; Done<S>(c, 4); }
template <bool S> void OpMuls(Sh2Context* c, uint32_t op) {
  // Only the low halves count, each read as a signed 16-bit number: 0x0001FFFF is used as -1. The
  // unsigned form masks them instead, and its largest product, 0xFFFE0001, still fits in Macl.
  int32_t p = static_cast<int32_t>(static_cast<int16_t>(c->R[N(op)])) * static_cast<int16_t>(c->R[M(op)]);
  c->Macl = static_cast<uint32_t>(p);
  Done<S>(c, 3);
}
template <bool S> void OpMulu(Sh2Context* c, uint32_t op) {
  c->Macl = (c->R[N(op)] & 0xFFFF) * (c->R[M(op)] & 0xFFFF);
  Done<S>(c, 3);
}

// The accumulator is one 64-bit number with Mach as its upper half; these two helpers join and
// split it.
inline uint64_t Mac64(const Sh2Context* c) { return (static_cast<uint64_t>(c->Mach) << 32) | c->Macl; }
inline void SetMac(Sh2Context* c, uint64_t v) {
  c->Mach = static_cast<uint32_t>(v >> 32);
  c->Macl = static_cast<uint32_t>(v);
}

template <bool S> void OpMacl(Sh2Context* c, uint32_t op) {
  uint32_t m = M(op), n = N(op);
  // Each pointer is read, moved on and then used before the next one is looked at. If both fields
  // name the same register, the second operand therefore comes from a + 4 and the register ends 8
  // higher.
  uint32_t a = c->R[m];
  c->R[m] = a + 4;
  int32_t x = static_cast<int32_t>(ReadL(c, a));
  uint32_t b = c->R[n];
  c->R[n] = b + 4;
  int32_t y = static_cast<int32_t>(ReadL(c, b));
  // The product is made unsigned before it is added, so that the accumulate wraps modulo 2^64
  // instead of being a signed overflow, which C++ leaves undefined.
  uint64_t p = static_cast<uint64_t>(static_cast<int64_t>(x) * y);
  int64_t s = static_cast<int64_t>(Mac64(c) + p);
  // With S set the result is held to the signed 48-bit range. Adding 1 to 0x00007FFFFFFFFFFF goes
  // past the upper bound, so the accumulator stays at that value; the lower bound is
  // 0xFFFF800000000000.
  if (c->SrS) {
    const int64_t lo = -(int64_t{1} << 47), hi = (int64_t{1} << 47) - 1;
    if (s < lo) {
      c->Mach = 0xFFFF8000u;
      c->Macl = 0;
    } else if (s > hi) {
      c->Mach = 0x00007FFFu;
      c->Macl = 0xFFFFFFFFu;
    } else {
      SetMac(c, static_cast<uint64_t>(s));
    }
  } else {
    SetMac(c, static_cast<uint64_t>(s));
  }
  Done<S>(c, 5);
}

template <bool S> void OpMacw(Sh2Context* c, uint32_t op) {
  // Same pattern as the long form with word operands: using one register for both reads words at a
  // and a + 2 and leaves it 4 higher. The largest product, 0x8000 by 0x8000, is 0x40000000 and
  // fits in an int32_t.
  uint32_t m = M(op), n = N(op);
  uint32_t a = c->R[m];
  c->R[m] = a + 2;
  int32_t x = static_cast<int16_t>(ReadW(c, a));
  uint32_t b = c->R[n];
  c->R[n] = b + 2;
  int32_t y = static_cast<int16_t>(ReadW(c, b));
  uint64_t p = static_cast<uint64_t>(static_cast<int64_t>(x * y));
  int64_t s = static_cast<int64_t>(Mac64(c) + p);
  // With S set the sum is held to the signed 32-bit range, and Mach receives the sign extension of
  // the bound.
  if (c->SrS) {
    if (s < INT32_MIN) {
      c->Mach = 0xFFFFFFFFu;
      c->Macl = 0x80000000u;
    } else if (s > INT32_MAX) {
      c->Mach = 0;
      c->Macl = 0x7FFFFFFF;
    } else {
      SetMac(c, static_cast<uint64_t>(s));
    }
  } else {
    SetMac(c, static_cast<uint64_t>(s));
  }
  Done<S>(c, 4);
}

template <bool S> void OpDt(Sh2Context* c, uint32_t op) {
  // T is taken from the value after the decrement. A register that starts at 0 wraps to 0xFFFFFFFF
  // and leaves T clear, so a loop counted this way from 0 runs 2^32 times.
  uint32_t v = --c->R[N(op)];
  c->SrT = v == 0;
  Done<S>(c, 1);
}
template <bool S> void OpExtsB(Sh2Context* c, uint32_t op) { c->R[N(op)] = SignByte(c->R[M(op)]); Done<S>(c, 1); }
template <bool S> void OpExtsW(Sh2Context* c, uint32_t op) { c->R[N(op)] = SignWord(c->R[M(op)]); Done<S>(c, 1); }
template <bool S> void OpExtuB(Sh2Context* c, uint32_t op) { c->R[N(op)] = c->R[M(op)] & 0xFF; Done<S>(c, 1); }
template <bool S> void OpExtuW(Sh2Context* c, uint32_t op) { c->R[N(op)] = c->R[M(op)] & 0xFFFF; Done<S>(c, 1); }

// ===========================================================================
// System control
// ===========================================================================

template <bool S> void OpClrmac(Sh2Context* c, uint32_t) { c->Mach = c->Macl = 0; Done<S>(c, 1); }
template <bool S> void OpClrt(Sh2Context* c, uint32_t) { c->SrT = 0; Done<S>(c, 1); }
template <bool S> void OpSett(Sh2Context* c, uint32_t) { c->SrT = 1; Done<S>(c, 1); }
template <bool S> void OpNop(Sh2Context* c, uint32_t) { Done<S>(c, 1); }

// The SR writers park the count so that the interrupt check sees the new mask
// before the next instruction.
template <bool S> void OpLdcSr(Sh2Context* c, uint32_t op) {
  Park(c);
  SetSr(c, c->R[N(op)]);
  // Whatever was in the live count is replaced, so after Done it stands at -2.
  c->CycleCounter = 0;
  Done<S>(c, 2);
}
template <bool S> void OpLdcmSr(Sh2Context* c, uint32_t op) {
  Park(c);
  uint32_t a = c->R[N(op)];
  c->R[N(op)] = a + 4;
  uint32_t v = ReadL(c, a);  // its wait cycles are dropped below
  SetSr(c, v);
  c->CycleCounter = 0;
  Done<S>(c, 5);
}
// GBR and VBR do not affect the interrupt mask, so these loads need none of the parking done for
// SR.
template <bool S> void OpLdcGbr(Sh2Context* c, uint32_t op) { c->Gbr = c->R[N(op)]; Done<S>(c, 1); }
template <bool S> void OpLdcVbr(Sh2Context* c, uint32_t op) { c->Vbr = c->R[N(op)]; Done<S>(c, 1); }
// The memory forms save the address, move the pointer by 4 and then read. The same three steps
// serve VBR, MACH, MACL and PR.
template <bool S> void OpLdcmGbr(Sh2Context* c, uint32_t op) {
  uint32_t a = c->R[N(op)];
  c->R[N(op)] = a + 4;
  c->Gbr = ReadL(c, a);
  Done<S>(c, 4);
}
template <bool S> void OpLdcmVbr(Sh2Context* c, uint32_t op) {
  uint32_t a = c->R[N(op)];
  c->R[N(op)] = a + 4;
  c->Vbr = ReadL(c, a);
  Done<S>(c, 4);
}
template <bool S> void OpLdsMach(Sh2Context* c, uint32_t op) { c->Mach = c->R[N(op)]; Done<S>(c, 1); }
template <bool S> void OpLdsMacl(Sh2Context* c, uint32_t op) { c->Macl = c->R[N(op)]; Done<S>(c, 1); }
template <bool S> void OpLdsPr(Sh2Context* c, uint32_t op) { c->Pr = c->R[N(op)]; Done<S>(c, 1); }
template <bool S> void OpLdsmMach(Sh2Context* c, uint32_t op) {
  uint32_t a = c->R[N(op)];
  c->R[N(op)] = a + 4;
  c->Mach = ReadL(c, a);
  Done<S>(c, 3);
}
template <bool S> void OpLdsmMacl(Sh2Context* c, uint32_t op) {
  uint32_t a = c->R[N(op)];
  c->R[N(op)] = a + 4;
  c->Macl = ReadL(c, a);
  Done<S>(c, 3);
}
template <bool S> void OpLdsmPr(Sh2Context* c, uint32_t op) {
  uint32_t a = c->R[N(op)];
  c->R[N(op)] = a + 4;
  c->Pr = ReadL(c, a);
  Done<S>(c, 3);
}
template <bool S> void OpStcSr(Sh2Context* c, uint32_t op) { c->R[N(op)] = GetSr(c); Done<S>(c, 1); }
template <bool S> void OpStcGbr(Sh2Context* c, uint32_t op) { c->R[N(op)] = c->Gbr; Done<S>(c, 1); }
template <bool S> void OpStcVbr(Sh2Context* c, uint32_t op) { c->R[N(op)] = c->Vbr; Done<S>(c, 1); }
template <bool S> void OpStsMach(Sh2Context* c, uint32_t op) { c->R[N(op)] = c->Mach; Done<S>(c, 1); }
template <bool S> void OpStsMacl(Sh2Context* c, uint32_t op) { c->R[N(op)] = c->Macl; Done<S>(c, 1); }
template <bool S> void OpStsPr(Sh2Context* c, uint32_t op) { c->R[N(op)] = c->Pr; Done<S>(c, 1); }

// Shared tail of the pre-decrement stores: the pointer is lowered by 4 first and the value goes to
// the new address. The value arrives as an argument, already read from its source register. The
// Done call is in here, so callers must not add their own.
template <bool S> inline void PushLong(Sh2Context* c, uint32_t op, uint32_t v) {
  uint32_t a = c->R[N(op)] -= 4;
  WriteL(c, a, v);
  Done<S>(c, 3);
}
// The mask keeps T, S, the four interrupt mask bits, Q and M, which are bits 0, 1 and 4 to 9, and
// writes the rest as 0. TRAPA uses the same mask for the SR it pushes.
template <bool S> void OpStcmSr(Sh2Context* c, uint32_t op) { PushLong<S>(c, op, GetSr(c) & 0x3F3); }
template <bool S> void OpStcmGbr(Sh2Context* c, uint32_t op) { PushLong<S>(c, op, c->Gbr); }
template <bool S> void OpStcmVbr(Sh2Context* c, uint32_t op) { PushLong<S>(c, op, c->Vbr); }
template <bool S> void OpStsmMach(Sh2Context* c, uint32_t op) { PushLong<S>(c, op, c->Mach); }
template <bool S> void OpStsmMacl(Sh2Context* c, uint32_t op) { PushLong<S>(c, op, c->Macl); }
template <bool S> void OpStsmPr(Sh2Context* c, uint32_t op) { PushLong<S>(c, op, c->Pr); }

template <bool S> void OpSleep(Sh2Context* c, uint32_t) {
  c->Status |= kSh2Sleeping;
  // Done comes before Stop, so Pc already points past the SLEEP when the CPU stops.
  Done<S>(c, 0);
  Stop(c);
}

template <bool S> void OpTrapa(Sh2Context* c, uint32_t op) {
  uint32_t sr = GetSr(c) & 0x3F3;
  // Builds the frame that RTE takes down: PC at the new R15 and SR 4 bytes above it. The two
  // handlers must agree on this layout.
  c->R[15] -= 8;
  WriteL(c, c->R[15] + 4, sr);
  // Pc is 4 ahead of the TRAPA, so Pc - 2 is the address of the instruction after it, which is
  // where the return has to land.
  WriteL(c, c->R[15], c->Pc - 2);
  // The trap number indexes a table of 32-bit addresses at VBR: number 0x20 reads the entry at VBR
  // + 0x80.
  uint32_t pc = ReadL(c, c->Vbr + (op & 0xFF) * 4);
  // JumpTo sets up the new fetch position, so Done is not called. If the jump fails, the handler
  // leaves without charging its 12 cycles; the frame is already on the stack by then.
  if (!JumpTo(c, pc)) return;
  c->CycleCounter -= 12;
}

// ===========================================================================
// Branches
// ===========================================================================

// A delayed branch: target is the emulated address of the target
// instruction, region the list index that becomes current after the slot (-1
// keeps the current one). The slot runs through the delay-slot table without
// a count test.
inline void DelayedBranch(Sh2Context* c, uint32_t target, int region, int32_t cycles) {
  // Both fields have to be set before the slot is dispatched, because the slot handler's
  // Done<true> is what reads them and completes the branch.
  c->BranchTarget = target + 4;
  c->BranchRegion = region;
  c->CycleCounter -= cycles;
  // For a branch at 0x1000 Pc is 0x1004, so the slot is at 0x1002. Pc then moves to 0x1006, which
  // keeps it 4 ahead of the slot instruction for any PC-relative work done there.
  uint32_t slot = c->Pc - 2;
  c->Pc += 2;
  uint32_t op;
  // If the slot cannot be fetched, the branch is not completed: its cycles are taken and Pc has
  // moved by 2, but BranchTarget is never copied to Pc.
  if (!Fetch(c, slot, &op)) return;
  // Row 1 of the table holds the delay-slot handlers. The slot charges its own cycles on top of
  // the branch's.
  Sh2OpcodeTable[1][op](c, op);
}

// A delayed branch to a computed target: the region lookup comes first, and
// a target in no region stops the CPU before the slot.
inline void ComputedBranch(Sh2Context* c, uint32_t target, int32_t cycles) {
  // The lookup uses target + 4, the value Pc will hold at the target, and -2 means that no region
  // was found. Any other result goes on to DelayedBranch as the region to switch to.
  int r = FindRegion(c, target + 4);
  if (r == -2) {
    EnterOutsideFetch(c, target + 4);
    return;
  }
  DelayedBranch(c, target, r, cycles);
}

inline uint32_t Disp12(uint32_t op) {
  // Shifting the 12-bit field to the top and back as a signed number extends its sign, and the
  // factor 2 turns instructions into bytes. 0xFFE becomes -2 and then -4, which cancels the lead
  // of Pc, so 0xAFFE branches to itself.
  return static_cast<uint32_t>(static_cast<int32_t>((op & 0xFFF) << 20) >> 20) * 2;
}


// The branch handlers, TRAPA and RTE are listed without a delay-slot form, so the tables take only
// their S = false version. They do not call Done themselves.
template <bool S> void OpBf(Sh2Context* c, uint32_t op) {
  if (c->SrT) BranchNotTaken(c); else BranchTaken(c, op);
}
template <bool S> void OpBt(Sh2Context* c, uint32_t op) {
  if (c->SrT) BranchTaken(c, op); else BranchNotTaken(c);
}
template <bool S> void OpBfs(Sh2Context* c, uint32_t op) {
  // A region of -1 skips the lookup: the target is a displacement from Pc and is treated as part
  // of the region already being fetched. T is tested before the slot runs, so a slot that changes
  // T has no effect on this decision.
  if (c->SrT) BranchNotTaken(c); else DelayedBranch(c, c->Pc + Disp8(op), -1, 3);
}
template <bool S> void OpBts(Sh2Context* c, uint32_t op) {
  if (c->SrT) DelayedBranch(c, c->Pc + Disp8(op), -1, 3); else BranchNotTaken(c);
}
template <bool S> void OpBra(Sh2Context* c, uint32_t op) { DelayedBranch(c, c->Pc + Disp12(op), -1, 3); }
template <bool S> void OpBsr(Sh2Context* c, uint32_t op) {
  // Pc is 4 past the branch, so the return address is the instruction after the slot. PR is
  // written before the slot runs, and a slot that reads PR sees the new value.
  c->Pr = c->Pc;
  DelayedBranch(c, c->Pc + Disp12(op), -1, 3);
}
// The target is worked out before the slot runs, so a slot that changes Rn does not move the
// branch. The same holds for JMP and JSR.
template <bool S> void OpBraf(Sh2Context* c, uint32_t op) { ComputedBranch(c, c->Pc + c->R[N(op)], 3); }
template <bool S> void OpBsrf(Sh2Context* c, uint32_t op) {
  uint32_t target = c->Pc + c->R[N(op)];
  c->Pr = c->Pc;
  ComputedBranch(c, target, 3);
}
template <bool S> void OpJmp(Sh2Context* c, uint32_t op) { ComputedBranch(c, c->R[N(op)], 3); }
template <bool S> void OpJsr(Sh2Context* c, uint32_t op) {
  uint32_t target = c->R[N(op)];
  c->Pr = c->Pc;
  ComputedBranch(c, target, 3);
}
// PR is passed by value before the slot, so a slot that reloads PR, as in a function's epilogue,
// does not disturb this return.
template <bool S> void OpRts(Sh2Context* c, uint32_t) { ComputedBranch(c, c->Pr, 3); }

template <bool S> void OpRte(Sh2Context* c, uint32_t) {
  // Pops PC and then SR, the reverse of TRAPA's frame, and frees its 8 bytes.
  uint32_t sp = c->R[15];
  c->R[15] = sp + 8;
  uint32_t pc = ReadL(c, sp);
  uint32_t sr = ReadL(c, sp + 4);
  // SR is restored ahead of the branch, so the slot instruction already runs with the restored T,
  // S and mask.
  SetSr(c, sr);
  Park(c);
  ComputedBranch(c, pc, 6);
}

// ---- Idle-loop shortcut (sh2_loop_shortcuts.cpp) ----

// BRA to itself with NOP in its slot.
template <bool S> void Sh2OpBraSelfIdle(Sh2Context* c, uint32_t op) {
  // The setting is tested first, so the idle check does not run while the shortcut is off. When
  // the check declines, the ordinary BRA runs, slot included.
  if (!(Sh2Shortcuts.SkipIdleLoops && TryBraSelfIdle(c))) OpBra<S>(c, op);
}

// NOP, BRA back to it, NOP.
template <bool S> void Sh2OpBraPrevIdle(Sh2Context* c, uint32_t op) {
  // Same arrangement for 0xAFFD, whose displacement of -3 instructions, or -6 bytes, lands on the
  // instruction just before the branch.
  if (!(Sh2Shortcuts.SkipIdleLoops && TryBraPrevIdle(c))) OpBra<S>(c, op);
}

// BT and BF with a displacement back from the branch.
template <bool S> void Sh2OpBtPoll(Sh2Context* c, uint32_t op) {
  if (!c->SrT) {
    BranchNotTaken(c);
    return;
  }
  // The branch is carried out in full before the loop is examined, so TryPollLoop starts from the
  // state at the branch target. Its template argument tells it which value of T keeps the loop
  // going: true for BT, false for BF.
  BranchTaken(c, op);
  if (Sh2Shortcuts.SkipPollLoops) TryPollLoop<true>(c, op);
}
template <bool S> void Sh2OpBfPoll(Sh2Context* c, uint32_t op) {
  if (c->SrT) {
    BranchNotTaken(c);
    return;
  }
  BranchTaken(c, op);
  if (Sh2Shortcuts.SkipPollLoops) TryPollLoop<false>(c, op);
}

// ---- Copy-loop shortcut (sh2_loop_shortcuts.cpp) ----

// BF/S with a displacement back from the branch.
template <bool S> void Sh2OpBfsLoop(Sh2Context* c, uint32_t op) {
  if (c->SrT) {
    BranchNotTaken(c);
    return;
  }
  // The slot belongs to the loop body, so it runs as part of the branch first and TryCopyLoop sees
  // the state after that pass.
  DelayedBranch(c, c->Pc + Disp8(op), -1, 3);
  if (Sh2Shortcuts.CopyLoops) TryCopyLoop(c, op);
}

}  // namespace

// ===========================================================================
// Descriptor lists: format, opcode with its operand fields 0, handler; the
// last column says whether the instruction has a delay-slot form. Entries
// are in alphabetical order; the idle-loop opcodes follow their branch.
// ===========================================================================

#define SH2_INSTRUCTIONS(X)       \
  X(3, 0x300C, OpAdd, 1)          \
  X(11, 0x7000, OpAddI, 1)        \
  X(3, 0x300E, OpAddc, 1)         \
  X(3, 0x300F, OpAddv, 1)         \
  X(3, 0x2009, OpAnd, 1)          \
  X(10, 0xC900, OpAndI, 1)        \
  X(10, 0xCD00, OpAndB, 1)        \
  X(7, 0x8B00, OpBf, 0)           \
  X(12, 0x8B80, Sh2OpBfPoll, 0)   \
  X(7, 0x8F00, OpBfs, 0)          \
  X(12, 0x8F80, Sh2OpBfsLoop, 0)  \
  X(8, 0xA000, OpBra, 0)          \
  X(0, 0xAFFE, Sh2OpBraSelfIdle, 0)  \
  X(0, 0xAFFD, Sh2OpBraPrevIdle, 0)  \
  X(2, 0x0023, OpBraf, 0)         \
  X(8, 0xB000, OpBsr, 0)          \
  X(2, 0x0003, OpBsrf, 0)         \
  X(7, 0x8900, OpBt, 0)           \
  X(12, 0x8980, Sh2OpBtPoll, 0)   \
  X(7, 0x8D00, OpBts, 0)          \
  X(0, 0x0028, OpClrmac, 1)       \
  X(0, 0x0008, OpClrt, 1)         \
  X(3, 0x3000, OpCmpEq, 1)        \
  X(10, 0x8800, OpCmpEqI, 1)      \
  X(3, 0x3003, OpCmpGe, 1)        \
  X(3, 0x3007, OpCmpGt, 1)        \
  X(3, 0x3006, OpCmpHi, 1)        \
  X(3, 0x3002, OpCmpHs, 1)        \
  X(1, 0x4015, OpCmpPl, 1)        \
  X(1, 0x4011, OpCmpPz, 1)        \
  X(3, 0x200C, OpCmpStr, 1)       \
  X(3, 0x2007, OpDiv0s, 1)        \
  X(0, 0x0019, OpDiv0u, 1)        \
  X(3, 0x3004, OpDiv1, 1)         \
  X(3, 0x300D, OpDmuls, 1)        \
  X(3, 0x3005, OpDmulu, 1)        \
  X(1, 0x4010, OpDt, 1)           \
  X(3, 0x600E, OpExtsB, 1)        \
  X(3, 0x600F, OpExtsW, 1)        \
  X(3, 0x600C, OpExtuB, 1)        \
  X(3, 0x600D, OpExtuW, 1)        \
  X(2, 0x402B, OpJmp, 0)          \
  X(2, 0x400B, OpJsr, 0)          \
  X(2, 0x400E, OpLdcSr, 1)        \
  X(2, 0x401E, OpLdcGbr, 1)       \
  X(2, 0x402E, OpLdcVbr, 1)       \
  X(2, 0x4007, OpLdcmSr, 1)       \
  X(2, 0x4017, OpLdcmGbr, 1)      \
  X(2, 0x4027, OpLdcmVbr, 1)      \
  X(2, 0x400A, OpLdsMach, 1)      \
  X(2, 0x401A, OpLdsMacl, 1)      \
  X(2, 0x402A, OpLdsPr, 1)        \
  X(2, 0x4006, OpLdsmMach, 1)     \
  X(2, 0x4016, OpLdsmMacl, 1)     \
  X(2, 0x4026, OpLdsmPr, 1)       \
  X(3, 0x000F, OpMacl, 1)         \
  X(3, 0x400F, OpMacw, 1)         \
  X(3, 0x6003, OpMov, 1)          \
  X(11, 0xE000, OpMovI, 1)        \
  X(3, 0x2000, OpMovBS, 1)        \
  X(3, 0x2001, OpMovWS, 1)        \
  X(3, 0x2002, OpMovLS, 1)        \
  X(3, 0x6000, OpMovBL, 1)        \
  X(3, 0x6001, OpMovWL, 1)        \
  X(3, 0x6002, OpMovLL, 1)        \
  X(3, 0x2004, OpMovBM, 1)        \
  X(3, 0x2005, OpMovWM, 1)        \
  X(3, 0x2006, OpMovLM, 1)        \
  X(3, 0x6004, OpMovBP, 1)        \
  X(3, 0x6005, OpMovWP, 1)        \
  X(3, 0x6006, OpMovLP, 1)        \
  X(3, 0x0004, OpMovBS0, 1)       \
  X(3, 0x0005, OpMovWS0, 1)       \
  X(3, 0x0006, OpMovLS0, 1)       \
  X(3, 0x000C, OpMovBL0, 1)       \
  X(3, 0x000D, OpMovWL0, 1)       \
  X(3, 0x000E, OpMovLL0, 1)       \
  X(5, 0x8000, OpMovBS4, 1)       \
  X(5, 0x8100, OpMovWS4, 1)       \
  X(6, 0x1000, OpMovLS4, 1)       \
  X(4, 0x8400, OpMovBL4, 1)       \
  X(4, 0x8500, OpMovWL4, 1)       \
  X(6, 0x5000, OpMovLL4, 1)       \
  X(7, 0xC000, OpMovBSG, 1)       \
  X(7, 0xC100, OpMovWSG, 1)       \
  X(7, 0xC200, OpMovLSG, 1)       \
  X(7, 0xC400, OpMovBLG, 1)       \
  X(7, 0xC500, OpMovWLG, 1)       \
  X(7, 0xC600, OpMovLLG, 1)       \
  X(9, 0x9000, OpMovWI, 1)        \
  X(9, 0xD000, OpMovLI, 1)        \
  X(7, 0xC700, OpMova, 1)         \
  X(1, 0x0029, OpMovt, 1)         \
  X(3, 0x0007, OpMull, 1)         \
  X(3, 0x200F, OpMuls, 1)         \
  X(3, 0x200E, OpMulu, 1)         \
  X(3, 0x600B, OpNeg, 1)          \
  X(3, 0x600A, OpNegc, 1)         \
  X(0, 0x0009, OpNop, 1)          \
  X(3, 0x6007, OpNot, 1)          \
  X(3, 0x200B, OpOr, 1)           \
  X(10, 0xCB00, OpOrI, 1)         \
  X(10, 0xCF00, OpOrB, 1)         \
  X(1, 0x4024, OpRotcl, 1)        \
  X(1, 0x4025, OpRotcr, 1)        \
  X(1, 0x4004, OpRotl, 1)         \
  X(1, 0x4005, OpRotr, 1)         \
  X(0, 0x002B, OpRte, 0)          \
  X(0, 0x000B, OpRts, 0)          \
  X(0, 0x0018, OpSett, 1)         \
  X(1, 0x4020, OpShll, 1)         \
  X(1, 0x4021, OpShar, 1)         \
  X(1, 0x4000, OpShll, 1)         \
  X(1, 0x4008, OpShll2, 1)        \
  X(1, 0x4018, OpShll8, 1)        \
  X(1, 0x4028, OpShll16, 1)       \
  X(1, 0x4001, OpShlr, 1)         \
  X(1, 0x4009, OpShlr2, 1)        \
  X(1, 0x4019, OpShlr8, 1)        \
  X(1, 0x4029, OpShlr16, 1)       \
  X(0, 0x001B, OpSleep, 1)        \
  X(1, 0x0002, OpStcSr, 1)        \
  X(1, 0x0012, OpStcGbr, 1)       \
  X(1, 0x0022, OpStcVbr, 1)       \
  X(1, 0x4003, OpStcmSr, 1)       \
  X(1, 0x4013, OpStcmGbr, 1)      \
  X(1, 0x4023, OpStcmVbr, 1)      \
  X(1, 0x000A, OpStsMach, 1)      \
  X(1, 0x001A, OpStsMacl, 1)      \
  X(1, 0x002A, OpStsPr, 1)        \
  X(1, 0x4002, OpStsmMach, 1)     \
  X(1, 0x4012, OpStsmMacl, 1)     \
  X(1, 0x4022, OpStsmPr, 1)       \
  X(3, 0x3008, OpSub, 1)          \
  X(3, 0x300A, OpSubc, 1)         \
  X(3, 0x300B, OpSubv, 1)         \
  X(3, 0x6008, OpSwapB, 1)        \
  X(3, 0x6009, OpSwapW, 1)        \
  X(1, 0x401B, OpTas, 1)          \
  X(10, 0xC300, OpTrapa, 0)       \
  X(3, 0x2008, OpTst, 1)          \
  X(10, 0xC800, OpTstI, 1)        \
  X(10, 0xCC00, OpTstB, 1)        \
  X(3, 0x200A, OpXor, 1)          \
  X(10, 0xCA00, OpXorI, 1)        \
  X(10, 0xCE00, OpXorB, 1)        \
  X(3, 0x200D, OpXtrct, 1)

// Each entry macro supplies its own trailing comma, so the list can be pasted directly in front of
// the terminator.
#define SH2_NORMAL_ENTRY(fmt, opc, handler, slot) {fmt, opc, &handler<false>},
#define SH2_SLOT_ENTRY_1(fmt, opc, handler) {fmt, opc, &handler<true>},
// Expands to nothing, comma included, so an instruction without a delay-slot form leaves no gap in
// the slot list and its S = true version is not instantiated from here.
#define SH2_SLOT_ENTRY_0(fmt, opc, handler)
// The last column is pasted onto the macro name to choose between the two versions, so it has to
// be a literal 0 or 1 in the list.
#define SH2_SLOT_ENTRY(fmt, opc, handler, slot) SH2_SLOT_ENTRY_##slot(fmt, opc, handler)

// Both arrays come from the one list, so a new instruction is added in a single place. The entry
// with a null handler marks the end, and no real entry may have one.
const Sh2OpcodeDescriptor Sh2NormalDescriptors[] = {SH2_INSTRUCTIONS(SH2_NORMAL_ENTRY){0, 0, nullptr}};
const Sh2OpcodeDescriptor Sh2SlotDescriptors[] = {SH2_INSTRUCTIONS(SH2_SLOT_ENTRY){0, 0, nullptr}};
