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
  c->CycleCounter -= cycles;
  if (S) {
    c->Pc = c->BranchTarget;
    if (c->BranchRegion >= 0) InstallRegion(c, c->BranchRegion);
  } else {
    c->Pc += 2;
  }
}

// A literal of the PC-relative loads: read from the memory of the current
// fetch region (during a slot that is still the branch's region); one that
// lies outside it goes through the bus instead.
inline uint32_t LiteralWord(Sh2Context* c, uint32_t a) {
  uint32_t off = a - c->FetchBase;
  if (off < c->FetchLimit) {
    const uint8_t* p = c->FetchHost + off;
    return (static_cast<uint32_t>(p[0]) << 8) | p[1];
  }
  return ReadW(c, a);
}
inline uint32_t LiteralLong(Sh2Context* c, uint32_t a) {
  uint32_t off = a - c->FetchBase;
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
template <bool S> void OpMovI(Sh2Context* c, uint32_t op) { c->R[N(op)] = SignByte(op); Done<S>(c, 1); }
template <bool S> void OpMova(Sh2Context* c, uint32_t op) {
  c->R[0] = (c->Pc & ~3u) + (op & 0xFF) * 4;
  Done<S>(c, 1);
}
template <bool S> void OpMovt(Sh2Context* c, uint32_t op) { c->R[N(op)] = c->SrT & 1; Done<S>(c, 1); }
template <bool S> void OpSwapB(Sh2Context* c, uint32_t op) {
  uint32_t v = c->R[M(op)];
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
  c->R[N(op)] = (m << 16) | (n >> 16);
  Done<S>(c, 1);
}

template <bool S> void OpMovBS(Sh2Context* c, uint32_t op) { WriteB(c, c->R[N(op)], c->R[M(op)]); Done<S>(c, 2); }
template <bool S> void OpMovWS(Sh2Context* c, uint32_t op) { WriteW(c, c->R[N(op)], c->R[M(op)]); Done<S>(c, 2); }
template <bool S> void OpMovLS(Sh2Context* c, uint32_t op) { WriteL(c, c->R[N(op)], c->R[M(op)]); Done<S>(c, 2); }
template <bool S> void OpMovBL(Sh2Context* c, uint32_t op) { c->R[N(op)] = SignByte(ReadB(c, c->R[M(op)])); Done<S>(c, 2); }
template <bool S> void OpMovWL(Sh2Context* c, uint32_t op) { c->R[N(op)] = SignWord(ReadW(c, c->R[M(op)])); Done<S>(c, 2); }
template <bool S> void OpMovLL(Sh2Context* c, uint32_t op) { c->R[N(op)] = ReadL(c, c->R[M(op)]); Done<S>(c, 2); }

template <bool S> void OpMovBM(Sh2Context* c, uint32_t op) {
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

template <bool S> void OpMovBS0(Sh2Context* c, uint32_t op) { WriteB(c, c->R[N(op)] + c->R[0], c->R[M(op)]); Done<S>(c, 2); }
template <bool S> void OpMovWS0(Sh2Context* c, uint32_t op) { WriteW(c, c->R[N(op)] + c->R[0], c->R[M(op)]); Done<S>(c, 2); }
template <bool S> void OpMovLS0(Sh2Context* c, uint32_t op) { WriteL(c, c->R[N(op)] + c->R[0], c->R[M(op)]); Done<S>(c, 2); }
template <bool S> void OpMovBL0(Sh2Context* c, uint32_t op) { c->R[N(op)] = SignByte(ReadB(c, c->R[M(op)] + c->R[0])); Done<S>(c, 2); }
template <bool S> void OpMovWL0(Sh2Context* c, uint32_t op) { c->R[N(op)] = SignWord(ReadW(c, c->R[M(op)] + c->R[0])); Done<S>(c, 2); }
template <bool S> void OpMovLL0(Sh2Context* c, uint32_t op) { c->R[N(op)] = ReadL(c, c->R[M(op)] + c->R[0]); Done<S>(c, 2); }

template <bool S> void OpMovBS4(Sh2Context* c, uint32_t op) { WriteB(c, c->R[M(op)] + (op & 15), c->R[0]); Done<S>(c, 2); }
template <bool S> void OpMovWS4(Sh2Context* c, uint32_t op) { WriteW(c, c->R[M(op)] + (op & 15) * 2, c->R[0]); Done<S>(c, 2); }
template <bool S> void OpMovLS4(Sh2Context* c, uint32_t op) { WriteL(c, c->R[N(op)] + (op & 15) * 4, c->R[M(op)]); Done<S>(c, 2); }
template <bool S> void OpMovBL4(Sh2Context* c, uint32_t op) { c->R[0] = SignByte(ReadB(c, c->R[M(op)] + (op & 15))); Done<S>(c, 2); }
template <bool S> void OpMovWL4(Sh2Context* c, uint32_t op) { c->R[0] = SignWord(ReadW(c, c->R[M(op)] + (op & 15) * 2)); Done<S>(c, 2); }
template <bool S> void OpMovLL4(Sh2Context* c, uint32_t op) { c->R[N(op)] = ReadL(c, c->R[M(op)] + (op & 15) * 4); Done<S>(c, 2); }

template <bool S> void OpMovBSG(Sh2Context* c, uint32_t op) { WriteB(c, c->Gbr + (op & 0xFF), c->R[0]); Done<S>(c, 2); }
template <bool S> void OpMovWSG(Sh2Context* c, uint32_t op) { WriteW(c, c->Gbr + (op & 0xFF) * 2, c->R[0]); Done<S>(c, 2); }
template <bool S> void OpMovLSG(Sh2Context* c, uint32_t op) { WriteL(c, c->Gbr + (op & 0xFF) * 4, c->R[0]); Done<S>(c, 2); }
template <bool S> void OpMovBLG(Sh2Context* c, uint32_t op) { c->R[0] = SignByte(ReadB(c, c->Gbr + (op & 0xFF))); Done<S>(c, 2); }
template <bool S> void OpMovWLG(Sh2Context* c, uint32_t op) { c->R[0] = SignWord(ReadW(c, c->Gbr + (op & 0xFF) * 2)); Done<S>(c, 2); }
template <bool S> void OpMovLLG(Sh2Context* c, uint32_t op) { c->R[0] = ReadL(c, c->Gbr + (op & 0xFF) * 4); Done<S>(c, 2); }

template <bool S> void OpMovWI(Sh2Context* c, uint32_t op) {
  c->R[N(op)] = SignWord(LiteralWord(c, c->Pc + (op & 0xFF) * 2));
  Done<S>(c, 2);
}
template <bool S> void OpMovLI(Sh2Context* c, uint32_t op) {
  c->R[N(op)] = LiteralLong(c, (c->Pc & ~3u) + (op & 0xFF) * 4);
  Done<S>(c, 2);
}

// ===========================================================================
// Logic and shifts
// ===========================================================================

template <bool S> void OpAnd(Sh2Context* c, uint32_t op) { c->R[N(op)] &= c->R[M(op)]; Done<S>(c, 1); }
template <bool S> void OpAndI(Sh2Context* c, uint32_t op) { c->R[0] &= op & 0xFF; Done<S>(c, 1); }
template <bool S> void OpOr(Sh2Context* c, uint32_t op) { c->R[N(op)] |= c->R[M(op)]; Done<S>(c, 1); }
template <bool S> void OpOrI(Sh2Context* c, uint32_t op) { c->R[0] |= op & 0xFF; Done<S>(c, 1); }
template <bool S> void OpXor(Sh2Context* c, uint32_t op) { c->R[N(op)] ^= c->R[M(op)]; Done<S>(c, 1); }
template <bool S> void OpXorI(Sh2Context* c, uint32_t op) { c->R[0] ^= op & 0xFF; Done<S>(c, 1); }
template <bool S> void OpNot(Sh2Context* c, uint32_t op) { c->R[N(op)] = ~c->R[M(op)]; Done<S>(c, 1); }
template <bool S> void OpTst(Sh2Context* c, uint32_t op) { c->SrT = (c->R[N(op)] & c->R[M(op)]) == 0; Done<S>(c, 1); }
template <bool S> void OpTstI(Sh2Context* c, uint32_t op) { c->SrT = (c->R[0] & op & 0xFF) == 0; Done<S>(c, 1); }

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
  c->SrT = (b & op & 0xFF) == 0;
  Done<S>(c, 4);
}
template <bool S> void OpTas(Sh2Context* c, uint32_t op) {
  uint32_t a = c->R[N(op)];
  uint32_t b = ReadB(c, a) & 0xFF;
  c->SrT = b == 0;
  WriteB(c, a, b | 0x80);
  Done<S>(c, 6);
}

template <bool S> void OpRotl(Sh2Context* c, uint32_t op) {
  uint32_t v = c->R[N(op)];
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
  c->R[N(op)] = (v << 1) | (c->SrT & 1);
  c->SrT = v >> 31;
  Done<S>(c, 1);
}
template <bool S> void OpRotcr(Sh2Context* c, uint32_t op) {
  uint32_t v = c->R[N(op)];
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
  c->R[N(op)] = (v >> 1) | (v & 0x80000000u);
  Done<S>(c, 1);
}
template <bool S> void OpShlr(Sh2Context* c, uint32_t op) {
  uint32_t v = c->R[N(op)];
  c->SrT = v & 1;
  c->R[N(op)] = v >> 1;
  Done<S>(c, 1);
}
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
template <bool S> void OpAddI(Sh2Context* c, uint32_t op) { c->R[N(op)] += SignByte(op); Done<S>(c, 1); }
template <bool S> void OpAddc(Sh2Context* c, uint32_t op) {
  uint64_t sum = static_cast<uint64_t>(c->R[N(op)]) + c->R[M(op)] + (c->SrT & 1);
  c->R[N(op)] = static_cast<uint32_t>(sum);
  c->SrT = static_cast<uint8_t>(sum >> 32);
  Done<S>(c, 1);
}
template <bool S> void OpAddv(Sh2Context* c, uint32_t op) {
  uint32_t n = c->R[N(op)], m = c->R[M(op)], r = n + m;
  c->R[N(op)] = r;
  c->SrT = ((~(n ^ m) & (n ^ r)) >> 31) & 1;
  Done<S>(c, 1);
}
template <bool S> void OpSub(Sh2Context* c, uint32_t op) { c->R[N(op)] -= c->R[M(op)]; Done<S>(c, 1); }
template <bool S> void OpSubc(Sh2Context* c, uint32_t op) {
  uint32_t n = c->R[N(op)], m = c->R[M(op)], t = c->SrT & 1;
  c->R[N(op)] = n - m - t;
  c->SrT = static_cast<uint64_t>(m) + t > n;
  Done<S>(c, 1);
}
template <bool S> void OpSubv(Sh2Context* c, uint32_t op) {
  uint32_t n = c->R[N(op)], m = c->R[M(op)], r = n - m;
  c->R[N(op)] = r;
  c->SrT = (((n ^ m) & (n ^ r)) >> 31) & 1;
  Done<S>(c, 1);
}
template <bool S> void OpNeg(Sh2Context* c, uint32_t op) { c->R[N(op)] = 0u - c->R[M(op)]; Done<S>(c, 1); }
template <bool S> void OpNegc(Sh2Context* c, uint32_t op) {
  uint32_t m = c->R[M(op)], t = c->SrT & 1;
  c->R[N(op)] = 0u - m - t;
  c->SrT = (m != 0 || t != 0);
  Done<S>(c, 1);
}

template <bool S> void OpCmpEq(Sh2Context* c, uint32_t op) { c->SrT = c->R[N(op)] == c->R[M(op)]; Done<S>(c, 1); }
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
  uint32_t x = c->R[N(op)] ^ c->R[M(op)];
  c->SrT = (x & 0xFF000000u) == 0 || (x & 0x00FF0000u) == 0 || (x & 0x0000FF00u) == 0 || (x & 0xFFu) == 0;
  Done<S>(c, 2);
}
template <bool S> void OpCmpEqI(Sh2Context* c, uint32_t op) { c->SrT = c->R[0] == SignByte(op); Done<S>(c, 1); }

template <bool S> void OpDiv0s(Sh2Context* c, uint32_t op) {
  uint32_t q = c->R[N(op)] >> 31, m = c->R[M(op)] >> 31;
  c->SrMq = static_cast<uint8_t>(q | (m << 1));
  c->SrT = static_cast<uint8_t>(q ^ m);
  Done<S>(c, 1);
}
template <bool S> void OpDiv0u(Sh2Context* c, uint32_t) {
  c->SrMq = 0;
  c->SrT = 0;
  Done<S>(c, 1);
}
template <bool S> void OpDiv1(Sh2Context* c, uint32_t op) {
  uint32_t rm = c->R[M(op)];
  uint32_t rn = c->R[N(op)];
  uint32_t q0 = rn >> 31;
  uint32_t oldQ = c->SrMq & 1, mBit = (c->SrMq >> 1) & 1;
  rn = (rn << 1) | (c->SrT & 1);
  uint32_t before = rn, carry;
  if (mBit == oldQ) {
    rn -= rm;
    carry = rn > before;
  } else {
    rn += rm;
    carry = rn < before;
  }
  uint32_t q = q0 ^ mBit ^ carry;
  c->R[N(op)] = rn;
  c->SrMq = static_cast<uint8_t>(q | (mBit << 1));
  c->SrT = q == mBit;
  Done<S>(c, 1);
}

template <bool S> void OpDmuls(Sh2Context* c, uint32_t op) {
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
template <bool S> void OpMull(Sh2Context* c, uint32_t op) { c->Macl = c->R[N(op)] * c->R[M(op)]; Done<S>(c, 4); }
template <bool S> void OpMuls(Sh2Context* c, uint32_t op) {
  int32_t p = static_cast<int32_t>(static_cast<int16_t>(c->R[N(op)])) * static_cast<int16_t>(c->R[M(op)]);
  c->Macl = static_cast<uint32_t>(p);
  Done<S>(c, 3);
}
template <bool S> void OpMulu(Sh2Context* c, uint32_t op) {
  c->Macl = (c->R[N(op)] & 0xFFFF) * (c->R[M(op)] & 0xFFFF);
  Done<S>(c, 3);
}

inline uint64_t Mac64(const Sh2Context* c) { return (static_cast<uint64_t>(c->Mach) << 32) | c->Macl; }
inline void SetMac(Sh2Context* c, uint64_t v) {
  c->Mach = static_cast<uint32_t>(v >> 32);
  c->Macl = static_cast<uint32_t>(v);
}

template <bool S> void OpMacl(Sh2Context* c, uint32_t op) {
  uint32_t m = M(op), n = N(op);
  uint32_t a = c->R[m];
  c->R[m] = a + 4;
  int32_t x = static_cast<int32_t>(ReadL(c, a));
  uint32_t b = c->R[n];
  c->R[n] = b + 4;
  int32_t y = static_cast<int32_t>(ReadL(c, b));
  uint64_t p = static_cast<uint64_t>(static_cast<int64_t>(x) * y);
  int64_t s = static_cast<int64_t>(Mac64(c) + p);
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
  uint32_t m = M(op), n = N(op);
  uint32_t a = c->R[m];
  c->R[m] = a + 2;
  int32_t x = static_cast<int16_t>(ReadW(c, a));
  uint32_t b = c->R[n];
  c->R[n] = b + 2;
  int32_t y = static_cast<int16_t>(ReadW(c, b));
  uint64_t p = static_cast<uint64_t>(static_cast<int64_t>(x * y));
  int64_t s = static_cast<int64_t>(Mac64(c) + p);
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
template <bool S> void OpLdcGbr(Sh2Context* c, uint32_t op) { c->Gbr = c->R[N(op)]; Done<S>(c, 1); }
template <bool S> void OpLdcVbr(Sh2Context* c, uint32_t op) { c->Vbr = c->R[N(op)]; Done<S>(c, 1); }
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

template <bool S> inline void PushLong(Sh2Context* c, uint32_t op, uint32_t v) {
  uint32_t a = c->R[N(op)] -= 4;
  WriteL(c, a, v);
  Done<S>(c, 3);
}
template <bool S> void OpStcmSr(Sh2Context* c, uint32_t op) { PushLong<S>(c, op, GetSr(c) & 0x3F3); }
template <bool S> void OpStcmGbr(Sh2Context* c, uint32_t op) { PushLong<S>(c, op, c->Gbr); }
template <bool S> void OpStcmVbr(Sh2Context* c, uint32_t op) { PushLong<S>(c, op, c->Vbr); }
template <bool S> void OpStsmMach(Sh2Context* c, uint32_t op) { PushLong<S>(c, op, c->Mach); }
template <bool S> void OpStsmMacl(Sh2Context* c, uint32_t op) { PushLong<S>(c, op, c->Macl); }
template <bool S> void OpStsmPr(Sh2Context* c, uint32_t op) { PushLong<S>(c, op, c->Pr); }

template <bool S> void OpSleep(Sh2Context* c, uint32_t) {
  c->Status |= kSh2Sleeping;
  Done<S>(c, 0);
  Stop(c);
}

template <bool S> void OpTrapa(Sh2Context* c, uint32_t op) {
  uint32_t sr = GetSr(c) & 0x3F3;
  c->R[15] -= 8;
  WriteL(c, c->R[15] + 4, sr);
  WriteL(c, c->R[15], c->Pc - 2);
  uint32_t pc = ReadL(c, c->Vbr + (op & 0xFF) * 4);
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
  c->BranchTarget = target + 4;
  c->BranchRegion = region;
  c->CycleCounter -= cycles;
  uint32_t slot = c->Pc - 2;
  c->Pc += 2;
  uint32_t op;
  if (!Fetch(c, slot, &op)) return;
  Sh2OpcodeTable[1][op](c, op);
}

// A delayed branch to a computed target: the region lookup comes first, and
// a target in no region stops the CPU before the slot.
inline void ComputedBranch(Sh2Context* c, uint32_t target, int32_t cycles) {
  int r = FindRegion(c, target + 4);
  if (r == -2) {
    EnterOutsideFetch(c, target + 4);
    return;
  }
  DelayedBranch(c, target, r, cycles);
}

inline uint32_t Disp12(uint32_t op) {
  return static_cast<uint32_t>(static_cast<int32_t>((op & 0xFFF) << 20) >> 20) * 2;
}


template <bool S> void OpBf(Sh2Context* c, uint32_t op) {
  if (c->SrT) BranchNotTaken(c); else BranchTaken(c, op);
}
template <bool S> void OpBt(Sh2Context* c, uint32_t op) {
  if (c->SrT) BranchTaken(c, op); else BranchNotTaken(c);
}
template <bool S> void OpBfs(Sh2Context* c, uint32_t op) {
  if (c->SrT) BranchNotTaken(c); else DelayedBranch(c, c->Pc + Disp8(op), -1, 3);
}
template <bool S> void OpBts(Sh2Context* c, uint32_t op) {
  if (c->SrT) DelayedBranch(c, c->Pc + Disp8(op), -1, 3); else BranchNotTaken(c);
}
template <bool S> void OpBra(Sh2Context* c, uint32_t op) { DelayedBranch(c, c->Pc + Disp12(op), -1, 3); }
template <bool S> void OpBsr(Sh2Context* c, uint32_t op) {
  c->Pr = c->Pc;
  DelayedBranch(c, c->Pc + Disp12(op), -1, 3);
}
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
template <bool S> void OpRts(Sh2Context* c, uint32_t) { ComputedBranch(c, c->Pr, 3); }

template <bool S> void OpRte(Sh2Context* c, uint32_t) {
  uint32_t sp = c->R[15];
  c->R[15] = sp + 8;
  uint32_t pc = ReadL(c, sp);
  uint32_t sr = ReadL(c, sp + 4);
  SetSr(c, sr);
  Park(c);
  ComputedBranch(c, pc, 6);
}

// ---- Idle-loop shortcuts ----
//
// Each shortcut finishes in one dispatch the turns of its loop that the
// interpreter would run before the count test ends the slice, and leaves
// the CPU on the instruction boundary where the interpreter would stop:
// the same registers, T, PC, count and branch target, so that a slice end
// and the interrupt taken at it are the same with the shortcut as without.
// Nothing in these loops touches memory, so nothing parks the count on the
// way. With the shortcut switched off each opcode is its ordinary branch.

// The loop of "DT Rn" at the PC - 2 and a conditional branch back to it,
// entered on the branch with T = 0: taken costs `taken` cycles (one dispatch,
// a slot included), DT 1, the branch not taken 1. Rn is the value the last
// DT left; 0 means 2^32 turns to go, as the interpreter would count.
inline void RunDtLoop(Sh2Context* c, uint32_t n, int64_t taken) {
  const uint32_t pcAtBranch = c->Pc;  // written PC of the branch
  const uint32_t pcAtDt = c->Pc - 2;
  const uint64_t left = c->R[n] ? c->R[n] : (uint64_t{1} << 32);  // DTs still to run
  int64_t count = static_cast<int64_t>(c->CycleCounter) - taken;  // the branch, taken
  if (count < 0) {
    c->CycleCounter = static_cast<int32_t>(count);
    c->Pc = pcAtDt;
    return;
  }
  // Pairs of DT and a taken branch, each started while the count is 0 or more.
  const uint64_t pairs = left - 1;
  const int64_t pairCost = 1 + taken;
  const uint64_t started = static_cast<uint64_t>(count / pairCost) + 1;
  if (started <= pairs) {
    const int64_t before = count - pairCost * static_cast<int64_t>(started - 1);  // 0 .. pairCost-1
    c->R[n] -= static_cast<uint32_t>(started);
    c->SrT = 0;
    if (before == 0) {  // the slice ends after that DT
      c->CycleCounter = -1;
      c->Pc = pcAtBranch;
    } else {
      c->CycleCounter = static_cast<int32_t>(before - pairCost);
      c->Pc = pcAtDt;
    }
    return;
  }
  count -= pairCost * static_cast<int64_t>(pairs) + 1;  // ... and the last DT
  c->R[n] = 0;
  c->SrT = 1;
  if (count < 0) {
    c->CycleCounter = static_cast<int32_t>(count);
    c->Pc = pcAtBranch;
    return;
  }
  c->CycleCounter = static_cast<int32_t>(count - 1);  // the branch, not taken
  c->Pc = pcAtBranch + 2;
}

// An endless loop of `turn` cycles a pass, entered on its branch: a pass
// starts at the branch target (written PC targetPc) and reaches the branch
// (written PC branchPc) after `split` cycles; the branch and its slot take
// the rest of the pass.
inline void RunEndlessLoop(Sh2Context* c, int64_t turn, int64_t split, uint32_t branchPc, uint32_t targetPc) {
  // From the branch: the branch and its slot run first (turn - split cycles),
  // then whole passes that each start with the count at 0 or more.
  int64_t count = static_cast<int64_t>(c->CycleCounter) - (turn - split);
  c->BranchTarget = targetPc;
  c->BranchRegion = -1;
  if (count >= 0) {
    const int64_t before = count % turn;  // the count at the start of the last pass begun
    if (split > 0 && before < split) {
      // The slice ends inside that pass, before the branch.
      c->CycleCounter = static_cast<int32_t>(before - split);
      c->Pc = branchPc;
      return;
    }
    count = before - turn;
  }
  c->CycleCounter = static_cast<int32_t>(count);
  c->Pc = targetPc;
}

// BF back to a DT Rn just before it.
template <bool S> void Sh2OpBfDtIdle(Sh2Context* c, uint32_t op) {
  if (c->SrT) {
    BranchNotTaken(c);
    return;
  }
  uint32_t a = c->Pc - 4, prev;
  if (Sh2Shortcuts.SkipDtLoops && a - c->FetchBase >= 2 && PeekRegionWord(c, a - 2, &prev) &&
      (prev & 0xF0FF) == 0x4010) {
    RunDtLoop(c, (prev >> 8) & 15, 4);
    return;
  }
  BranchTaken(c, op);
}

// BF/S back to a DT Rn just before it, with NOP in its slot.
template <bool S> void Sh2OpBfsDtIdle(Sh2Context* c, uint32_t op) {
  if (c->SrT) {
    BranchNotTaken(c);
    return;
  }
  uint32_t a = c->Pc - 4, prev, slot;
  if (Sh2Shortcuts.SkipDtLoops && a - c->FetchBase >= 2 && PeekRegionWord(c, a - 2, &prev) &&
      (prev & 0xF0FF) == 0x4010 && PeekRegionWord(c, a + 2, &slot) && slot == 0x0009) {
    c->BranchTarget = c->Pc - 2;  // as the taken BF/S leaves it
    c->BranchRegion = -1;
    RunDtLoop(c, (prev >> 8) & 15, 4);  // BF/S 3 + NOP 1
    return;
  }
  DelayedBranch(c, c->Pc + Disp8(op), -1, 3);
}

// BRA to itself with NOP in its slot: 4 cycles a pass.
template <bool S> void Sh2OpBraSelfIdle(Sh2Context* c, uint32_t op) {
  uint32_t a = c->Pc - 4, slot;
  if (Sh2Shortcuts.SkipIdleLoops && PeekRegionWord(c, a + 2, &slot) && slot == 0x0009) {
    RunEndlessLoop(c, 4, 0, c->Pc, c->Pc);
    return;
  }
  OpBra<S>(c, op);
}

// NOP, BRA back to it, NOP: 5 cycles a pass, the BRA 1 cycle into it.
template <bool S> void Sh2OpBraPrevIdle(Sh2Context* c, uint32_t op) {
  uint32_t a = c->Pc - 4, prev, slot;
  if (Sh2Shortcuts.SkipIdleLoops && a - c->FetchBase >= 2 && PeekRegionWord(c, a - 2, &prev) && prev == 0x0009 &&
      PeekRegionWord(c, a + 2, &slot) && slot == 0x0009) {
    RunEndlessLoop(c, 5, 1, c->Pc, c->Pc - 2);
    return;
  }
  OpBra<S>(c, op);
}

// BT and BF with a displacement back from the branch.
template <bool S> void Sh2OpBtPoll(Sh2Context* c, uint32_t op) {
  if (!c->SrT) {
    BranchNotTaken(c);
    return;
  }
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

// ---- Copy-loop shortcut ----
//
// A copy loop moves data between memory and registers and counts down with
// DT Rn just before its closing BF/S: memcpy and its kin. Each pass runs
// from the body decoded once (kept in ctx->CopyLoop, checked against the
// code before every use) instead of through fetch and dispatch: the same
// operations in the same order, the same cycles after each instruction,
// the count test after each one where the execution loop makes it. A load
// runs only from a slot with a direct read and a store only where
// ctx->PlainWrite allows it; any other access, like the end of the count,
// leaves the CPU on the boundary before that instruction for the execution
// loop to go on from. Nothing but T is written by the body before the DT,
// so the DT alone decides the branch.

enum LoopKind : uint8_t {
  kLoopNone,
  // register-only, 1 cycle
  kLoopNop, kLoopMov, kLoopMovI, kLoopAddI, kLoopAdd, kLoopExtuB, kLoopExtuW, kLoopExtsB, kLoopExtsW,
  kLoopSwapB, kLoopSwapW, kLoopAnd, kLoopOr, kLoopXor, kLoopShl, kLoopShr,
  kLoopDt,
  // loads: Rn := (R[M] + Imm); post-increment; indexed by R0
  kLoopLd1, kLoopLd2, kLoopLd4, kLoopLdP1, kLoopLdP2, kLoopLdP4, kLoopLdX1, kLoopLdX2, kLoopLdX4,
  // stores: (R[N] + Imm) := R[M]; pre-decrement; indexed by R0
  kLoopSt1, kLoopSt2, kLoopSt4, kLoopStM1, kLoopStM2, kLoopStM4, kLoopStX1, kLoopStX2, kLoopStX4,
};

inline bool LoopRegisterOnly(uint8_t k) { return k >= kLoopNop && k < kLoopDt; }

Sh2LoopOp DecodeLoopOp(uint32_t op) {
  const uint8_t n = static_cast<uint8_t>(N(op)), m = static_cast<uint8_t>(M(op));
  const int32_t d4 = static_cast<int32_t>(op & 15);
  auto make = [](uint8_t k, uint8_t rn, uint8_t rm, int32_t imm) { return Sh2LoopOp{k, rn, rm, imm}; };
  switch (op >> 12) {
    case 0x0:
      if (op == 0x0009) return make(kLoopNop, 0, 0, 0);
      switch (op & 0xF) {
        case 0x4: return make(kLoopStX1, n, m, 0);
        case 0x5: return make(kLoopStX2, n, m, 0);
        case 0x6: return make(kLoopStX4, n, m, 0);
        case 0xC: return make(kLoopLdX1, n, m, 0);
        case 0xD: return make(kLoopLdX2, n, m, 0);
        case 0xE: return make(kLoopLdX4, n, m, 0);
        default: break;
      }
      break;
    case 0x1: return make(kLoopSt4, n, m, d4 * 4);
    case 0x2:
      switch (op & 0xF) {
        case 0x0: return make(kLoopSt1, n, m, 0);
        case 0x1: return make(kLoopSt2, n, m, 0);
        case 0x2: return make(kLoopSt4, n, m, 0);
        case 0x4: return make(kLoopStM1, n, m, 0);
        case 0x5: return make(kLoopStM2, n, m, 0);
        case 0x6: return make(kLoopStM4, n, m, 0);
        case 0x9: return make(kLoopAnd, n, m, 0);
        case 0xA: return make(kLoopXor, n, m, 0);
        case 0xB: return make(kLoopOr, n, m, 0);
        default: break;
      }
      break;
    case 0x3:
      if ((op & 0xF) == 0xC) return make(kLoopAdd, n, m, 0);
      break;
    case 0x4:
      switch (op & 0xFF) {
        case 0x10: return make(kLoopDt, n, 0, 0);
        case 0x08: return make(kLoopShl, n, 0, 2);
        case 0x18: return make(kLoopShl, n, 0, 8);
        case 0x28: return make(kLoopShl, n, 0, 16);
        case 0x09: return make(kLoopShr, n, 0, 2);
        case 0x19: return make(kLoopShr, n, 0, 8);
        case 0x29: return make(kLoopShr, n, 0, 16);
        default: break;
      }
      break;
    case 0x5: return make(kLoopLd4, n, m, d4 * 4);
    case 0x6:
      switch (op & 0xF) {
        case 0x0: return make(kLoopLd1, n, m, 0);
        case 0x1: return make(kLoopLd2, n, m, 0);
        case 0x2: return make(kLoopLd4, n, m, 0);
        case 0x3: return make(kLoopMov, n, m, 0);
        case 0x4: return make(kLoopLdP1, n, m, 0);
        case 0x5: return make(kLoopLdP2, n, m, 0);
        case 0x6: return make(kLoopLdP4, n, m, 0);
        case 0x8: return make(kLoopSwapB, n, m, 0);
        case 0x9: return make(kLoopSwapW, n, m, 0);
        case 0xC: return make(kLoopExtuB, n, m, 0);
        case 0xD: return make(kLoopExtuW, n, m, 0);
        case 0xE: return make(kLoopExtsB, n, m, 0);
        case 0xF: return make(kLoopExtsW, n, m, 0);
        default: break;
      }
      break;
    case 0x7: return make(kLoopAddI, n, 0, static_cast<int32_t>(SignByte(op)));
    case 0x8:
      // MOV.B/W R0,@(disp,Rn) and MOV.B/W @(disp,Rm),R0: the base is bits 4-7.
      switch (n) {
        case 0x0: return make(kLoopSt1, m, 0, d4);
        case 0x1: return make(kLoopSt2, m, 0, d4 * 2);
        case 0x4: return make(kLoopLd1, 0, m, d4);
        case 0x5: return make(kLoopLd2, 0, m, d4 * 2);
        default: break;
      }
      break;
    case 0xE: return make(kLoopMovI, n, 0, static_cast<int32_t>(SignByte(op)));
    default: break;
  }
  return make(kLoopNone, 0, 0, 0);
}

// The kind of every opcode, for the quick look at a loop's body.
const struct LoopKindTable {
  uint8_t kind[65536];
  LoopKindTable() {
    for (uint32_t op = 0; op < 65536; ++op) kind[op] = DecodeLoopOp(op).Kind;
  }
} kLoopKinds;

// The count is held in `count` while the loop runs: the direct reads and the
// plain writes neither read nor change the CPU's state.
template <int Size>
[[gnu::always_inline]] inline bool LoopLoad(Sh2Context* c, uint32_t a, uint32_t* v, int32_t& count) {
  const Sh2DirectRead& d = c->DirectReads[a >> 24];
  if (!d.Host) return false;
  count -= d.Wait[Size / 2] + 2;
  const uint8_t* p = d.Host + (a & d.Mask & ~static_cast<uint32_t>(Size - 1));
  uint32_t x = 0;
  for (int i = 0; i < Size; ++i) x = x << 8 | p[i];
  *v = Size == 1 ? SignByte(x) : Size == 2 ? SignWord(x) : x;
  return true;
}

// okSlot[size index]: the slot PlainWrite last allowed for that size, or ~0.
template <int Size>
[[gnu::always_inline]] inline bool LoopStore(Sh2Context* c, uint32_t a, uint32_t v, uint32_t* okSlot, int32_t& count) {
  uint32_t& ok = okSlot[Size / 2];
  if (a >> 24 != ok) {
    if (!c->PlainWrite(a, Size, c)) return false;
    ok = a >> 24;
  }
  if (Size == 1) WriteB(c, a, v);
  else if (Size == 2) WriteW(c, a, v);
  else WriteL(c, a, v);
  count -= 2;
  return true;
}

// One decoded instruction at the boundary before it; false, with nothing
// done, when it cannot run here.
[[gnu::always_inline]] inline bool StepLoopOp(Sh2Context* c, const Sh2LoopOp& o, uint32_t* okSlot, int32_t& count) {
  uint32_t* r = c->R;
  uint32_t v;
  switch (o.Kind) {
    case kLoopNop: break;
    case kLoopMov: r[o.N] = r[o.M]; break;
    case kLoopMovI: r[o.N] = static_cast<uint32_t>(o.Imm); break;
    case kLoopAddI: r[o.N] += static_cast<uint32_t>(o.Imm); break;
    case kLoopAdd: r[o.N] += r[o.M]; break;
    case kLoopExtuB: r[o.N] = r[o.M] & 0xFF; break;
    case kLoopExtuW: r[o.N] = r[o.M] & 0xFFFF; break;
    case kLoopExtsB: r[o.N] = SignByte(r[o.M]); break;
    case kLoopExtsW: r[o.N] = SignWord(r[o.M]); break;
    case kLoopSwapB: v = r[o.M]; r[o.N] = (v & 0xFFFF0000) | ((v & 0xFF) << 8) | ((v >> 8) & 0xFF); break;
    case kLoopSwapW: v = r[o.M]; r[o.N] = (v << 16) | (v >> 16); break;
    case kLoopAnd: r[o.N] &= r[o.M]; break;
    case kLoopOr: r[o.N] |= r[o.M]; break;
    case kLoopXor: r[o.N] ^= r[o.M]; break;
    case kLoopShl: r[o.N] <<= o.Imm; break;
    case kLoopShr: r[o.N] >>= o.Imm; break;
    case kLoopDt: c->SrT = --r[o.N] == 0; break;
    case kLoopLd1: if (!LoopLoad<1>(c, r[o.M] + o.Imm, &v, count)) return false; r[o.N] = v; return true;
    case kLoopLd2: if (!LoopLoad<2>(c, r[o.M] + o.Imm, &v, count)) return false; r[o.N] = v; return true;
    case kLoopLd4: if (!LoopLoad<4>(c, r[o.M] + o.Imm, &v, count)) return false; r[o.N] = v; return true;
    case kLoopLdX1: if (!LoopLoad<1>(c, r[o.M] + r[0], &v, count)) return false; r[o.N] = v; return true;
    case kLoopLdX2: if (!LoopLoad<2>(c, r[o.M] + r[0], &v, count)) return false; r[o.N] = v; return true;
    case kLoopLdX4: if (!LoopLoad<4>(c, r[o.M] + r[0], &v, count)) return false; r[o.N] = v; return true;
    case kLoopLdP1: case kLoopLdP2: case kLoopLdP4: {
      const uint32_t a = r[o.M];
      const int size = o.Kind == kLoopLdP1 ? 1 : o.Kind == kLoopLdP2 ? 2 : 4;
      if (!(size == 1 ? LoopLoad<1>(c, a, &v, count) : size == 2 ? LoopLoad<2>(c, a, &v, count) : LoopLoad<4>(c, a, &v, count)))
        return false;
      if (o.M != o.N) r[o.M] = a + static_cast<uint32_t>(size);
      r[o.N] = v;
      return true;
    }
    case kLoopSt1: return LoopStore<1>(c, r[o.N] + o.Imm, r[o.M], okSlot, count);
    case kLoopSt2: return LoopStore<2>(c, r[o.N] + o.Imm, r[o.M], okSlot, count);
    case kLoopSt4: return LoopStore<4>(c, r[o.N] + o.Imm, r[o.M], okSlot, count);
    case kLoopStX1: return LoopStore<1>(c, r[o.N] + r[0], r[o.M], okSlot, count);
    case kLoopStX2: return LoopStore<2>(c, r[o.N] + r[0], r[o.M], okSlot, count);
    case kLoopStX4: return LoopStore<4>(c, r[o.N] + r[0], r[o.M], okSlot, count);
    case kLoopStM1: case kLoopStM2: case kLoopStM4: {
      const uint32_t size = o.Kind == kLoopStM1 ? 1 : o.Kind == kLoopStM2 ? 2 : 4;
      const uint32_t a = r[o.N] - size;
      v = r[o.M];
      uint32_t* ok = &okSlot[size / 2];
      if (a >> 24 != *ok) {
        if (!c->PlainWrite(a, static_cast<int>(size), c)) return false;
        *ok = a >> 24;
      }
      r[o.N] = a;
      if (size == 1) WriteB(c, a, v);
      else if (size == 2) WriteW(c, a, v);
      else WriteL(c, a, v);
      count -= 2;
      return true;
    }
    default: return false;
  }
  count -= 1;
  return true;
}

// The span form of a bulk form (SpanSize and the rest, 0 when there is
// none): one group of loads and one of stores, all of one size, each
// covering its offsets from the lowest without a gap or a repeat, the store
// at each distance from its lowest offset writing the load at the same
// distance, and both bases moving by the bytes of a pass.
void FindCopySpan(Sh2CopyLoopRecord& l) {
  l.SpanSize = 0;
  if (l.GroupCount != 2 || l.MoveCount < 2 || (l.MoveCount & 1)) return;
  const Sh2LoopGroup& ld = l.Groups[l.Groups[0].Store ? 1 : 0];
  const Sh2LoopGroup& st = l.Groups[l.Groups[0].Store ? 0 : 1];
  if (ld.Store || !st.Store) return;
  const int size = l.Moves[0].Size;
  const int n = l.MoveCount / 2;
  const int64_t bytes = static_cast<int64_t>(n) * size;
  if (static_cast<int64_t>(ld.MaxOffset) - ld.MinOffset != bytes - size ||
      static_cast<int64_t>(st.MaxOffset) - st.MinOffset != bytes - size)
    return;
  bool loaded[kSh2MaxLoopBody] = {}, stored[kSh2MaxLoopBody] = {};
  for (int i = 0; i < l.MoveCount; ++i) {
    const Sh2LoopMove& mv = l.Moves[i];
    if (mv.Size != size) return;
    const int64_t at = static_cast<int64_t>(mv.Offset) - (mv.Store ? st.MinOffset : ld.MinOffset);
    if (at % size) return;
    bool* seen = mv.Store ? stored : loaded;
    if (seen[at / size]) return;
    seen[at / size] = true;
    if (mv.Store && static_cast<int64_t>(l.Moves[mv.Load].Offset) - ld.MinOffset != at) return;
  }
  if (l.Final[ld.Base].Value != bytes || l.Final[st.Base].Value != bytes) return;
  l.SpanSize = size;
  l.SpanBytes = static_cast<int32_t>(bytes);
  l.SpanLoadBase = ld.Base;
  l.SpanStoreBase = st.Base;
  l.SpanLoadOffset = ld.MinOffset;
  l.SpanStoreOffset = st.MinOffset;
}

// The bulk form of the recorded loop (Moves, Final, PassCycles), worked out
// by following each register through one pass as a start register plus a
// constant, a loaded value or a constant. MoveCount -1 when the body does
// anything else (an address or stored value of another form, a loaded value
// stored at another size, an operation on a loaded value).
void AnalyseCopyLoop(Sh2CopyLoopRecord& l) {
  l.MoveCount = -1;
  l.SpanSize = 0;
  Sh2LoopReg s[16];
  for (int r = 0; r < 16; ++r) s[r] = Sh2LoopReg{0, static_cast<uint8_t>(r), 0};
  uint8_t loadSize[kSh2MaxLoopBody];
  int moves = 0, loads = 0, cycles = 3;
  auto affine = [&](const Sh2LoopReg& x) { return x.Kind == 0; };
  for (int k = 0; k <= l.Len + 1; ++k) {
    if (k == l.Len) continue;  // the BF/S
    const Sh2LoopOp& o = l.Ops[k];
    Sh2LoopReg& n = s[o.N];
    const Sh2LoopReg m = s[o.M];
    int size = 0;
    switch (o.Kind) {
      case kLoopNop: break;
      case kLoopMov: n = m; break;
      case kLoopMovI: n = Sh2LoopReg{2, 0, o.Imm}; break;
      case kLoopAddI:
        if (n.Kind == 1) return;
        n.Value = static_cast<int32_t>(static_cast<uint32_t>(n.Value) + static_cast<uint32_t>(o.Imm));
        break;
      case kLoopAdd:
        if (m.Kind == 2 && n.Kind != 1) n.Value = static_cast<int32_t>(static_cast<uint32_t>(n.Value) + static_cast<uint32_t>(m.Value));
        else if (n.Kind == 2 && m.Kind == 0) n = Sh2LoopReg{0, m.Base, static_cast<int32_t>(static_cast<uint32_t>(n.Value) + static_cast<uint32_t>(m.Value))};
        else return;
        break;
      case kLoopDt:
        if (!(n.Kind == 0 && n.Base == o.N && n.Value == 0)) return;
        n.Value = -1;
        l.DtReg = o.N;
        break;
      case kLoopLd1: case kLoopLd2: case kLoopLd4: case kLoopLdP1: case kLoopLdP2: case kLoopLdP4: {
        size = o.Kind == kLoopLd1 || o.Kind == kLoopLdP1 ? 1 : o.Kind == kLoopLd2 || o.Kind == kLoopLdP2 ? 2 : 4;
        if (!affine(m)) return;
        const bool post = o.Kind >= kLoopLdP1;
        l.Moves[moves++] = Sh2LoopMove{0, static_cast<uint8_t>(size), m.Base, 0,
                                       static_cast<int32_t>(static_cast<uint32_t>(m.Value) + static_cast<uint32_t>(post ? 0 : o.Imm))};
        if (post && o.M != o.N) s[o.M].Value = static_cast<int32_t>(static_cast<uint32_t>(m.Value) + static_cast<uint32_t>(size));
        loadSize[moves - 1] = static_cast<uint8_t>(size);
        s[o.N] = Sh2LoopReg{1, 0, moves - 1};  // the value of that move
        ++loads;
        cycles += 1;  // 2 with the one below
        break;
      }
      case kLoopSt1: case kLoopSt2: case kLoopSt4: case kLoopStM1: case kLoopStM2: case kLoopStM4: {
        const bool pre = o.Kind >= kLoopStM1;
        size = o.Kind == kLoopSt1 || o.Kind == kLoopStM1 ? 1 : o.Kind == kLoopSt2 || o.Kind == kLoopStM2 ? 2 : 4;
        if (m.Kind != 1 || loadSize[m.Value] != size) return;
        if (pre) {
          if (!affine(n)) return;
          n.Value = static_cast<int32_t>(static_cast<uint32_t>(n.Value) - static_cast<uint32_t>(size));
        }
        if (!affine(n)) return;
        l.Moves[moves++] = Sh2LoopMove{1, static_cast<uint8_t>(size), n.Base, static_cast<uint8_t>(m.Value),
                                       static_cast<int32_t>(static_cast<uint32_t>(n.Value) + static_cast<uint32_t>(pre ? 0 : o.Imm))};
        cycles += 1;
        break;
      }
      default: return;  // other operations, R0-indexed accesses
    }
    cycles += 1;
  }
  // Every base must move by a constant each pass: its own start plus one.
  auto selfAffine = [&](uint8_t r) { return s[r].Kind == 0 && s[r].Base == r; };
  for (int i = 0; i < moves; ++i)
    if (!selfAffine(l.Moves[i].Base)) return;
  for (int r = 0; r < 16; ++r)
    if (s[r].Kind == 0 && !selfAffine(s[r].Base)) return;
  if (!selfAffine(l.DtReg) || s[l.DtReg].Value != -1) return;
  l.StepCount = l.SetCount = 0;
  for (int r = 0; r < 16; ++r) {
    l.Final[r] = s[r];
    const bool same = s[r].Kind == 0 && s[r].Base == r;
    if (same && s[r].Value != 0) l.StepRegs[l.StepCount++] = static_cast<uint8_t>(r);
    if (!same || s[r].Value != 0) l.SetRegs[l.SetCount++] = static_cast<uint8_t>(r);
  }
  l.GroupCount = 0;
  for (int i = 0; i < moves; ++i) {
    const Sh2LoopMove& mv = l.Moves[i];
    int g = 0;
    while (g < l.GroupCount && !(l.Groups[g].Base == mv.Base && l.Groups[g].Store == mv.Store)) ++g;
    Sh2LoopGroup& gr = l.Groups[g];
    if (g == l.GroupCount) {
      gr = Sh2LoopGroup{mv.Base, mv.Store, {0, 0, 0}, 0, mv.Offset, mv.Offset};
      ++l.GroupCount;
    }
    if (mv.Offset < gr.MinOffset) gr.MinOffset = mv.Offset;
    if (mv.Offset > gr.MaxOffset) gr.MaxOffset = mv.Offset;
    if (mv.Store) gr.StoreSizes = static_cast<uint8_t>(gr.StoreSizes | mv.Size);
    else ++gr.Loads[mv.Size / 2];
  }
  l.PassCycles = cycles;
  l.LoadCount = loads;
  l.MoveCount = moves;
  FindCopySpan(l);
}

// A value of `size` bytes in SH2 byte order, as a load leaves it in a register.
inline uint32_t DirectValue(const uint8_t* h, int size) {
  return size == 1 ? SignByte(h[0])
       : size == 2 ? SignWord(static_cast<uint32_t>(h[0]) << 8 | h[1])
                   : static_cast<uint32_t>(h[0]) << 24 | static_cast<uint32_t>(h[1]) << 16 |
                         static_cast<uint32_t>(h[2]) << 8 | h[3];
}

// The stores of `passes` whole passes of a span form in one CopyWrite call,
// from the registers at the top of the first: false, with nothing done, when
// the source run is not one block of its direct read's memory, its values
// are not aligned to their size, or the map declines.
bool CopySpan(Sh2Context* c, uint64_t passes) {
  const Sh2CopyLoopRecord& l = c->CopyLoop;
  const uint64_t total = passes * static_cast<uint64_t>(l.SpanBytes);
  if (total > 0xFFFFFFFFu) return false;
  const uint32_t from = c->R[l.SpanLoadBase] + static_cast<uint32_t>(l.SpanLoadOffset);
  const uint32_t to = c->R[l.SpanStoreBase] + static_cast<uint32_t>(l.SpanStoreOffset);
  const uint32_t align = static_cast<uint32_t>(l.SpanSize) - 1;
  if ((from & align) || (to & align)) return false;
  const Sh2DirectRead& d = c->DirectReads[from >> 24];
  const uint64_t start = from & d.Mask;
  if (start + total - 1 > d.Mask) return false;  // the host block would wrap
  return c->CopyWrite(to, d.Host + start, static_cast<uint32_t>(total), l.SpanSize, c);
}

// At the top of a pass (count >= 0): runs in bulk the whole passes that end
// with the branch taken and leave the count at 0 or more, when every access
// of them stays in one slot that allows it. The CPU is left at the top of
// the next pass, as the passes one by one leave it.
void RunCopyLoopBulk(Sh2Context* c, int32_t& count) {
  const Sh2CopyLoopRecord& l = c->CopyLoop;
  if (l.MoveCount < 0) return;
  uint32_t* r = c->R;
  const uint32_t dt = r[l.DtReg];
  const uint64_t taken = (dt ? dt : (uint64_t{1} << 32)) - 1;  // passes whose branch is taken
  if (taken == 0) return;
  // Cycles of a pass (the waits of its loads as their first slots charge
  // them), and the passes that fit.
  int64_t pass = l.PassCycles;
  for (int g = 0; g < l.GroupCount; ++g) {
    const Sh2LoopGroup& gr = l.Groups[g];
    if (gr.Store) continue;
    const Sh2DirectRead& d = c->DirectReads[(r[gr.Base] + static_cast<uint32_t>(gr.MinOffset)) >> 24];
    if (!d.Host) return;
    pass += gr.Loads[0] * d.Wait[0] + gr.Loads[1] * d.Wait[1] + gr.Loads[2] * d.Wait[2];
  }
  uint64_t passes = static_cast<uint64_t>(count / pass);
  if (passes > taken) passes = taken;
  if (passes == 0) return;
  // Every access of every pass stays in that slot: the offsets of a group
  // span one range that moves by the base's step each pass.
  for (int g = 0; g < l.GroupCount; ++g) {
    const Sh2LoopGroup& gr = l.Groups[g];
    const uint32_t lo = r[gr.Base] + static_cast<uint32_t>(gr.MinOffset);
    const uint32_t hi = r[gr.Base] + static_cast<uint32_t>(gr.MaxOffset);
    if (hi < lo) return;
    const int64_t span = static_cast<int64_t>(l.Final[gr.Base].Value) * static_cast<int64_t>(passes - 1);
    const int64_t first = static_cast<int64_t>(lo) + (span < 0 ? span : 0);
    const int64_t last = static_cast<int64_t>(hi) + (span > 0 ? span : 0);
    if (first < 0 || last > 0xFFFFFFFFll || (first >> 24) != (last >> 24)) return;
    if (gr.Store)
      for (int size = 1; size <= 4; size <<= 1)
        if ((gr.StoreSizes & size) && !c->PlainWrite(lo, size, c)) return;
  }
  uint32_t base[16];
  for (int i = 0; i < 16; ++i) base[i] = r[i];
  uint32_t value[kSh2MaxLoopBody];
  uint64_t p = 0;
  if (l.SpanSize && Sh2Shortcuts.CopySpans && c->CopyWrite && CopySpan(c, passes)) {
    // The loads of the last pass that registers end holding.
    for (int k = 0; k < l.StepCount; ++k) {
      const int j = l.StepRegs[k];
      base[j] += static_cast<uint32_t>(l.Final[j].Value) * static_cast<uint32_t>(passes - 1);
    }
    for (int k = 0; k < l.SetCount; ++k) {
      const Sh2LoopReg& f = l.Final[l.SetRegs[k]];
      if (f.Kind != 1) continue;
      const int i = f.Value;
      const Sh2LoopMove& mv = l.Moves[i];
      const uint32_t a = base[mv.Base] + static_cast<uint32_t>(mv.Offset);
      const Sh2DirectRead& d = c->DirectReads[a >> 24];
      value[i] = DirectValue(d.Host + (a & d.Mask & ~static_cast<uint32_t>(mv.Size - 1)), mv.Size);
    }
    p = passes;
  }
  for (; p < passes; ++p) {
    for (int i = 0; i < l.MoveCount; ++i) {
      const Sh2LoopMove& mv = l.Moves[i];
      const uint32_t a = base[mv.Base] + static_cast<uint32_t>(mv.Offset);
      if (!mv.Store) {
        const Sh2DirectRead& d = c->DirectReads[a >> 24];
        value[i] = DirectValue(d.Host + (a & d.Mask & ~static_cast<uint32_t>(mv.Size - 1)), mv.Size);
      } else {
        const uint32_t v = value[mv.Load];
        if (mv.Size == 1) WriteB(c, a, v);
        else if (mv.Size == 2) WriteW(c, a, v);
        else WriteL(c, a, v);
      }
    }
    if (p + 1 < passes)
      for (int k = 0; k < l.StepCount; ++k) {
        const int j = l.StepRegs[k];
        base[j] += static_cast<uint32_t>(l.Final[j].Value);
      }
  }
  // The registers after the last pass, from its start (base) and its loads.
  for (int k = 0; k < l.SetCount; ++k) {
    const int j = l.SetRegs[k];
    const Sh2LoopReg& f = l.Final[j];
    r[j] = f.Kind == 0 ? base[f.Base] + static_cast<uint32_t>(f.Value)
         : f.Kind == 1 ? value[f.Value]
                       : static_cast<uint32_t>(f.Value);
  }
  c->SrT = 0;
  count -= static_cast<int32_t>(pass * static_cast<int64_t>(passes));
  c->BranchTarget = l.Top + 4;
  c->BranchRegion = -1;
}

// Runs the recorded loop from body instruction i, at the boundary before it,
// until the count test ends the slice, the loop ends or an instruction
// cannot run here; the PC is left at the next instruction as the execution
// loop holds it.
void RunCopyLoop(Sh2Context* c, int i) {
  const Sh2CopyLoopRecord& l = c->CopyLoop;
  const uint32_t top = l.Top;
  const int len = l.Len;
  uint32_t okSlot[3] = {~0u, ~0u, ~0u};
  int32_t count = c->CycleCounter;
  for (;;) {
    if (i == 0) RunCopyLoopBulk(c, count);
    for (; i < len; ++i) {
      if (!StepLoopOp(c, l.Ops[i], okSlot, count)) {
        c->Pc = top + 2 * static_cast<uint32_t>(i) + 4;
        c->CycleCounter = count;
        return;
      }
      if (count < 0) {
        c->Pc = top + 2 * static_cast<uint32_t>(i + 1) + 4;
        c->CycleCounter = count;
        return;
      }
    }
    // The BF/S on what the DT left in T.
    if (c->SrT) {
      c->CycleCounter = count - 1;
      c->Pc = top + 2 * static_cast<uint32_t>(len) + 6;
      return;
    }
    count -= 3;
    c->BranchTarget = top + 4;
    c->BranchRegion = -1;
    StepLoopOp(c, l.Ops[len + 1], okSlot, count);  // register-only
    if (count < 0) {
      c->Pc = top + 4;
      c->CycleCounter = count;
      return;
    }
    i = 0;
  }
}

// Whether the record matches the code at its place in the current region.
bool CopyLoopMatches(const Sh2Context* c) {
  const Sh2CopyLoopRecord& l = c->CopyLoop;
  const uint32_t off = l.Top - c->FetchBase, bytes = 2 * static_cast<uint32_t>(l.Len + 2);
  if (off >= c->FetchLimit || c->FetchLimit - off < bytes) return false;
  return std::memcmp(c->FetchHost + off, l.Code, bytes) == 0;
}

// Called on a BF/S back once it is taken and its slot has run: the CPU is at
// the top of the loop.
void TryCopyLoop(Sh2Context* c, uint32_t op) {
  if (c->CycleCounter < 0 || c->ParkedCycles != 0 || c->Stopping || c->PlainWrite == nullptr) return;
  const int len = -2 - static_cast<int8_t>(op & 0xFF);
  if (len < 1 || len > kSh2MaxLoopBody) return;
  const uint32_t top = c->Pc - 4;
  Sh2CopyLoopRecord& l = c->CopyLoop;
  if (l.Len != len || l.Top != top || !CopyLoopMatches(c)) {
    uint16_t words[kSh2MaxLoopBody + 2];
    for (int k = 0; k < len + 2; ++k) {
      uint32_t w;
      if (!PeekRegionWord(c, top + 2 * static_cast<uint32_t>(k), &w)) return;
      const uint8_t kind = kLoopKinds.kind[w];
      if (k < len - 1 && (kind == kLoopNone || kind == kLoopDt)) return;  // DT writes T only at the end
      if (k == len - 1 && kind != kLoopDt) return;
      if (k == len + 1 && !LoopRegisterOnly(kind)) return;  // the slot
      words[k] = static_cast<uint16_t>(w);
    }
    l.Len = 0;
    l.Top = top;
    for (int k = 0; k < len + 2; ++k) {
      l.Opcodes[k] = words[k];
      l.Code[2 * k] = static_cast<uint8_t>(words[k] >> 8);
      l.Code[2 * k + 1] = static_cast<uint8_t>(words[k]);
      l.Ops[k] = DecodeLoopOp(words[k]);
    }
    l.Len = len;
    AnalyseCopyLoop(l);
  }
  RunCopyLoop(c, 0);
}

// BF/S with a displacement back from the branch.
template <bool S> void Sh2OpBfsLoop(Sh2Context* c, uint32_t op) {
  if (c->SrT) {
    BranchNotTaken(c);
    return;
  }
  DelayedBranch(c, c->Pc + Disp8(op), -1, 3);
  if (Sh2Shortcuts.CopyLoops) TryCopyLoop(c, op);
}

}  // namespace

bool sh2_detail::ResumeCopyLoop(Sh2Context* c) {
  const Sh2CopyLoopRecord& l = c->CopyLoop;
  if (l.Len == 0 || c->PlainWrite == nullptr || c->CycleCounter < 0) return false;
  const uint32_t off = c->Pc - 4 - l.Top;
  if (off >= 2 * static_cast<uint32_t>(l.Len) || (off & 1) || !CopyLoopMatches(c)) return false;
  RunCopyLoop(c, static_cast<int>(off / 2));
  return true;
}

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
  X(0, 0x8BFD, Sh2OpBfDtIdle, 0)     \
  X(7, 0x8F00, OpBfs, 0)          \
  X(12, 0x8F80, Sh2OpBfsLoop, 0)  \
  X(0, 0x8FFD, Sh2OpBfsDtIdle, 0)    \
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

#define SH2_NORMAL_ENTRY(fmt, opc, handler, slot) {fmt, opc, &handler<false>},
#define SH2_SLOT_ENTRY_1(fmt, opc, handler) {fmt, opc, &handler<true>},
#define SH2_SLOT_ENTRY_0(fmt, opc, handler)
#define SH2_SLOT_ENTRY(fmt, opc, handler, slot) SH2_SLOT_ENTRY_##slot(fmt, opc, handler)

const Sh2OpcodeDescriptor Sh2NormalDescriptors[] = {SH2_INSTRUCTIONS(SH2_NORMAL_ENTRY){0, 0, nullptr}};
const Sh2OpcodeDescriptor Sh2SlotDescriptors[] = {SH2_INSTRUCTIONS(SH2_SLOT_ENTRY){0, 0, nullptr}};
