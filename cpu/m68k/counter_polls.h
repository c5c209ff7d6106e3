// Counter polls of the main instance: a short loop that reads a location
// whose value moves with the cycle count alone (the VDP's H and V counters,
// as M68kShortcuts.CounterAt names them), compares what it read and branches
// back while it does not match:
//
//   CMP.B d16(An),Dn / Bcc        CMPI.B #n,(xxx).L / Bcc
//   MOVE.B (An),Dn / CMPI.B #n,Dn / Bcc      BTST #b,(xxx).W / Bcc
//   MOVE.W (An),Dn / ANDI.W #m,Dn / CMPI.W #n,Dn / Bcc
//
// The read is the body's first instruction, every pass takes the same
// cycles and leaves the same registers and flags for the same value read,
// so the passes before the one whose read ends the loop (or before the one
// in which the slice ends) change nothing but the cycles: they are counted
// off in one step, the value each would read computed from its cycle, and
// the last pass runs as usual (it reads, sets the registers and flags, and
// leaves the last access as the passes before it would have).
//
// This file holds the forms, their decoding from the code words and the
// outcome of one pass for a value read; wait_loops.h does the crossing.
#pragma once
#include <cstdint>

#include "cpu/m68k/core.h"
#include "cpu/m68k/ea.h"

namespace m68k {

// What the pass does with the value v it read.
enum CounterOp : uint8_t {
  kCounterNone = 0,
  kCounterCmpReg,  // CMP <ea>,Dn: flags of Dn - v
  kCounterCmpImm,  // CMPI #imm,<ea>: flags of v - imm
  kCounterTst,     // TST <ea>: N Z of v, V C clear
  kCounterBtst,    // BTST #b,<ea>: Z from bit b & 7 of v
  kCounterMove,    // MOVE <ea>,Dn, then `then` on Dn
};
// After a MOVE to Dn: the instruction on Dn that sets the flags.
enum CounterThen : uint8_t {
  kThenNone = 0,  // the MOVE's own flags
  kThenCmp,       // CMP <Dx or #imm>,Dy with Dn one of them, or CMPI #imm,Dn
  kThenBtst,      // BTST #b,Dn: Z from bit b & 31
  kThenAndi,      // ANDI #m,Dn (no wider than the MOVE): N Z of Dn & m
  kThenAndiCmp,   // ANDI #m,Dn as kThenAndi, then CMPI #imm,Dn: flags of (Dn & m) - imm
};

struct CounterForm {
  uint8_t op = kCounterNone;
  uint8_t size = 0;    // bytes read: 1 or 2
  uint8_t kind = 0;    // EaKind of the read: kInd, kD16, kAbsW or kAbsL
  uint8_t areg = 0;    // An of kInd / kD16
  uint8_t cc = 0;      // the branch's condition (2-15)
  uint8_t reg = 0;     // Dn of CMP / MOVE
  uint8_t then = kThenNone;
  uint8_t thenSize = 0;
  uint8_t bit = 0;
  bool thenImm = false;  // kThenCmp: the source is #imm
  bool loadedIsDest = false;  // kThenCmp: Dn is the compare's destination (Dn - x), else x - Dn
  uint8_t other = 0;          // kThenCmp: the other register
  uint32_t disp = 0;   // kD16: the displacement; kAbsW / kAbsL: the address
  uint32_t imm = 0;
  uint32_t mask = 0;   // kThenAndiCmp: the ANDI's mask
  uint8_t maskSize = 0;
  // A word read whose pass looks at its upper byte alone (a MOVE.W whose
  // ANDI clears the lower byte, or whose BTST tests a bit of the upper one):
  // the crossing reads that byte, which holds for longer than the word.
  bool upperByte = false;
  uint16_t loopsIf = 0;  // ConditionTable(cc)
  bool zOnly = false, czOnly = false;  // it looks at Z alone, at C and Z alone
};

// N Z V C packed as bits 3 2 1 0, of d - s and of r, in a size given by its
// mask and sign bit.
M68K_INLINE uint32_t SubFlags(uint32_t d, uint32_t s, uint32_t mask, uint32_t sign) {
  d &= mask;
  s &= mask;
  const uint32_t r = (d - s) & mask;
  const uint32_t n = (r & sign) ? 8 : 0, z = r == 0 ? 4 : 0;
  const uint32_t v = ((d ^ s) & (d ^ r) & sign) ? 2 : 0, c = s > d ? 1 : 0;
  return n | z | v | c;
}
M68K_INLINE uint32_t LogicFlags(uint32_t r, uint32_t mask, uint32_t sign) {
  return ((r & sign) ? 8u : 0u) | ((r & mask) == 0 ? 4u : 0u);
}
constexpr uint32_t SizeMask(uint32_t size) { return size == 1 ? 0xFFu : size == 2 ? 0xFFFFu : 0xFFFFFFFFu; }

// Condition cc over packed flags (as Condition<T>).
constexpr bool ConditionOf(uint32_t cc, uint32_t f) {
  const bool n = f & 8, z = f & 4, v = f & 2, c = f & 1;
  switch (cc & 15) {
    case 0: return true;
    case 1: return false;
    case 2: return !c && !z;
    case 3: return c || z;
    case 4: return !c;
    case 5: return c;
    case 6: return !z;
    case 7: return z;
    case 8: return !v;
    case 9: return v;
    case 10: return !n;
    case 11: return n;
    case 12: return n == v;
    case 13: return n != v;
    case 14: return !z && n == v;
    default: return z || n != v;
  }
}
// The flags for which condition cc holds, as a bit per packed flags value.
constexpr uint16_t ConditionTable(uint32_t cc) {
  uint16_t t = 0;
  for (uint32_t f = 0; f < 16; ++f)
    if (ConditionOf(cc, f)) t = static_cast<uint16_t>(t | 1u << f);
  return t;
}
// Whether a table of ConditionTable looks at the flags of used alone.
constexpr bool LooksAtOnly(uint16_t table, uint32_t used) {
  for (uint32_t f = 0; f < 16; ++f)
    if (((table >> f) & 1) != ((table >> (f & used)) & 1)) return false;
  return true;
}

// What a pass does with the value v it read, for the run's registers and
// flags (those the pass leaves alone), made once for the passes of a
// crossing: the operand x = (high | v) & mask, then the flags of x - other,
// other - x, x alone, or of a bit of x, and whether the branch back is
// taken for them.
//
// A branch that looks at Z alone (BNE, BEQ) after a compare or a logic test
// needs only whether x and other agree (other 0 for a logic test); one that
// looks at C and Z alone (BHI, BLS, BCC, BCS) after a compare, how they
// compare unsigned.
struct CounterTest {
  enum Kind : uint8_t { kNever, kSubX, kSubOther, kLogic, kBit, kSignAndBit, kEqual, kUnsignedX, kUnsignedOther };
  uint8_t kind = kNever;
  uint8_t bit = 0;
  uint16_t loopsIf = 0;  // ConditionTable of the branch
  uint32_t high = 0, mask = 0xFFFFFFFFu;
  uint32_t other = 0;
  uint32_t sizeMask = 0xFF, sign = 0x80;  // the size the flags are set in
  uint32_t kept = 0;  // kBit: the flags the BTST leaves (N V C)
};

// Whether the pass that reads v branches back.
M68K_INLINE bool CounterTestLoops(const CounterTest& t, uint32_t v) {
  const uint32_t x = (t.high | v) & t.mask;
  uint32_t flags;
  switch (t.kind) {
    case CounterTest::kSubX:
      flags = SubFlags(x, t.other, t.sizeMask, t.sign);
      break;
    case CounterTest::kSubOther:
      flags = SubFlags(t.other, x, t.sizeMask, t.sign);
      break;
    case CounterTest::kLogic:
      flags = LogicFlags(x, t.sizeMask, t.sign);
      break;
    case CounterTest::kBit:
      flags = t.kept | (((x >> t.bit) & 1) ? 0u : 4u);
      break;
    case CounterTest::kSignAndBit:
      flags = ((x & t.sign) ? 8u : 0u) | (((x >> t.bit) & 1) ? 0u : 4u);
      break;
    case CounterTest::kEqual:
      flags = ((x ^ t.other) & t.sizeMask) == 0 ? 4u : 0u;
      break;
    case CounterTest::kUnsignedX: {
      const uint32_t d = x & t.sizeMask, o = t.other & t.sizeMask;
      flags = (d == o ? 4u : 0u) | (o > d ? 1u : 0u);
      break;
    }
    case CounterTest::kUnsignedOther: {
      const uint32_t d = t.other & t.sizeMask, o = x & t.sizeMask;
      flags = (d == o ? 4u : 0u) | (o > d ? 1u : 0u);
      break;
    }
    default:
      return false;
  }
  return (t.loopsIf >> flags) & 1;
}

// The read's kind and extension words from mode/register field ea at a
// (the address after the opcode and the words before the read's own);
// false for a kind that is not one of the forms. len: its extension bytes.
template <class T>
M68K_INLINE bool CounterReadKind(CounterForm& f, uint32_t ea, uint32_t a, uint32_t& len) {
  const uint32_t mode = (ea >> 3) & 7, r = ea & 7;
  if (mode == 2) {
    f.kind = kInd, f.areg = static_cast<uint8_t>(r), len = 0;
  } else if (mode == 5) {
    if (!InFetchWindow<T>(a)) return false;
    f.kind = kD16, f.areg = static_cast<uint8_t>(r), len = 2;
    f.disp = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(HostWordAt<T>(a))));
  } else if (mode == 7 && r == 0) {
    if (!InFetchWindow<T>(a)) return false;
    f.kind = kAbsW, len = 2;
    f.disp = static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(HostWordAt<T>(a))));
  } else if (mode == 7 && r == 1) {
    if (!InFetchWindow<T>(a) || !InFetchWindow<T>(a + 2)) return false;
    f.kind = kAbsL, len = 4;
    f.disp = HostWordAt<T>(a) << 16 | HostWordAt<T>(a + 2);
  } else {
    return false;
  }
  return true;
}

// The address the pass reads, from the run's registers.
template <class T>
M68K_INLINE uint32_t CounterAddress(const CounterForm& f) {
  if (f.kind == kInd) return gCore<T>.ctx.A[f.areg];
  if (f.kind == kD16) return gCore<T>.ctx.A[f.areg] + f.disp;
  return f.disp;
}

// The test of the passes of form f for the run's registers and flags.
template <class T>
M68K_INLINE CounterTest MakeCounterTest(const CounterForm& f) {
  auto& s = gCore<T>;
  CounterTest t;
  t.loopsIf = f.loopsIf;
  auto sized = [&](uint32_t size) { t.sizeMask = SizeMask(size), t.sign = t.sizeMask ^ (t.sizeMask >> 1); };
  sized(f.size);
  switch (f.op) {
    case kCounterCmpReg:
      t.kind = CounterTest::kSubOther, t.other = s.ctx.D[f.reg];
      break;
    case kCounterCmpImm:
      t.kind = CounterTest::kSubX, t.other = f.imm;
      break;
    case kCounterTst:
      t.kind = CounterTest::kLogic;
      break;
    case kCounterBtst: {
      const uint32_t before = static_cast<uint32_t>(s.n) << 3 | static_cast<uint32_t>(s.v) << 1 |
                              static_cast<uint32_t>(s.c);
      t.kind = CounterTest::kBit, t.bit = static_cast<uint8_t>(f.bit & 7), t.kept = before;
      break;
    }
    case kCounterMove:
      // The loaded register: its bits above the read stay.
      t.high = s.ctx.D[f.reg] & ~SizeMask(f.size);
      switch (f.then) {
        case kThenNone:
          t.kind = CounterTest::kLogic;
          break;
        case kThenCmp:
          sized(f.thenSize);
          t.other = f.thenImm ? f.imm : s.ctx.D[f.other];
          t.kind = f.loadedIsDest ? CounterTest::kSubX : CounterTest::kSubOther;
          break;
        case kThenBtst:
          t.kind = CounterTest::kSignAndBit, t.bit = static_cast<uint8_t>(f.bit & 31);
          break;
        case kThenAndi:
          sized(f.thenSize);
          t.kind = CounterTest::kLogic, t.mask = f.imm;
          break;
        case kThenAndiCmp:
          sized(f.thenSize);
          t.kind = CounterTest::kSubX, t.other = f.imm;
          t.mask = (f.maskSize == 1 ? ~0xFFu : ~0xFFFFu) | f.mask;
          break;
        default:
          t.kind = CounterTest::kNever;
          break;
      }
      break;
    default:
      t.kind = CounterTest::kNever;
      break;
  }
  const bool compare = t.kind == CounterTest::kSubX || t.kind == CounterTest::kSubOther;
  if ((compare || t.kind == CounterTest::kLogic) && f.zOnly) {
    t.kind = CounterTest::kEqual;
    if (!compare) t.other = 0;
  } else if (compare && f.czOnly) {
    t.kind = t.kind == CounterTest::kSubX ? CounterTest::kUnsignedX : CounterTest::kUnsignedOther;
  }
  return t;
}

// The form of the loop [head, branchPc] with its branch at branchPc back to
// head; op kCounterNone when it is none of them.
template <class T>
CounterForm DecideCounterPoll(uint32_t head, uint32_t branchPc) {
  CounterForm f;
  CounterForm none;
  if (!InFetchWindow<T>(head) || !InFetchWindow<T>(branchPc)) return none;
  const uint32_t br = HostWordAt<T>(branchPc);
  if ((br & 0xF000) != 0x6000 || ((br >> 8) & 15) < 2) return none;
  f.cc = static_cast<uint8_t>((br >> 8) & 15);
  const uint32_t op = HostWordAt<T>(head);
  uint32_t a = head + 2, len = 0;
  const uint32_t ea = op & 0x3F;
  if ((op & 0xF100) == 0xB000 && ((op >> 6) & 3) < 2) {
    // CMP.B/W <ea>,Dn
    f.op = kCounterCmpReg, f.size = static_cast<uint8_t>(1u << ((op >> 6) & 3));
    f.reg = static_cast<uint8_t>((op >> 9) & 7);
    if (!CounterReadKind<T>(f, ea, a, len)) return none;
    a += len;
  } else if ((op & 0xFF80) == 0x0C00) {
    // CMPI.B/W #imm,<ea>
    f.op = kCounterCmpImm, f.size = static_cast<uint8_t>(1u << ((op >> 6) & 3));
    if (!InFetchWindow<T>(a)) return none;
    f.imm = HostWordAt<T>(a) & (f.size == 1 ? 0xFFu : 0xFFFFu);
    if (!CounterReadKind<T>(f, ea, a + 2, len)) return none;
    a += 2 + len;
  } else if ((op & 0xFF80) == 0x4A00) {
    // TST.B/W <ea>
    f.op = kCounterTst, f.size = static_cast<uint8_t>(1u << ((op >> 6) & 3));
    if (!CounterReadKind<T>(f, ea, a, len)) return none;
    a += len;
  } else if ((op & 0xFFC0) == 0x0800) {
    // BTST #b,<ea> (a byte)
    f.op = kCounterBtst, f.size = 1;
    if (!InFetchWindow<T>(a)) return none;
    f.bit = static_cast<uint8_t>(HostWordAt<T>(a) & 7);
    if (!CounterReadKind<T>(f, ea, a + 2, len)) return none;
    a += 2 + len;
  } else if (((op & 0xF000) == 0x1000 || (op & 0xF000) == 0x3000) && ((op >> 6) & 7) == 0) {
    // MOVE.B/W <ea>,Dn, then one instruction on Dn or none
    f.op = kCounterMove, f.size = (op & 0xF000) == 0x1000 ? 1 : 2;
    f.reg = static_cast<uint8_t>((op >> 9) & 7);
    if (!CounterReadKind<T>(f, ea, a, len)) return none;
    a += len;
    if (a != branchPc) {
      if (!InFetchWindow<T>(a)) return none;
      const uint32_t op2 = HostWordAt<T>(a);
      const uint32_t sz2 = (op2 >> 6) & 3;
      if ((op2 & 0xF000) == 0xB000 && !(op2 & 0x100) && sz2 < 2) {
        // CMP.B/W Dx or #imm,Dy
        f.then = kThenCmp, f.thenSize = static_cast<uint8_t>(1u << sz2);
        const uint32_t y = (op2 >> 9) & 7, src = op2 & 0x3F;
        if (src == 0x3C) {
          if (y != f.reg || !InFetchWindow<T>(a + 2)) return none;
          f.thenImm = true, f.loadedIsDest = true;
          f.imm = HostWordAt<T>(a + 2) & (f.thenSize == 1 ? 0xFFu : 0xFFFFu);
          a += 4;
        } else if ((src >> 3) == 0) {
          const uint32_t x = src & 7;
          if ((x == f.reg) == (y == f.reg)) return none;  // exactly one of them loaded
          f.loadedIsDest = y == f.reg;
          f.other = static_cast<uint8_t>(f.loadedIsDest ? x : y);
          a += 2;
        } else {
          return none;
        }
      } else if ((op2 & 0xFF80) == 0x0C00 && ((op2 >> 3) & 7) == 0 && (op2 & 7) == f.reg) {
        // CMPI.B/W #imm,Dn
        if (!InFetchWindow<T>(a + 2)) return none;
        f.then = kThenCmp, f.thenSize = static_cast<uint8_t>(1u << sz2);
        f.thenImm = true, f.loadedIsDest = true;
        f.imm = HostWordAt<T>(a + 2) & (f.thenSize == 1 ? 0xFFu : 0xFFFFu);
        a += 4;
      } else if ((op2 & 0xFFF8) == 0x0800 && (op2 & 7) == f.reg) {
        // BTST #b,Dn
        if (!InFetchWindow<T>(a + 2)) return none;
        f.then = kThenBtst, f.bit = static_cast<uint8_t>(HostWordAt<T>(a + 2) & 31);
        a += 4;
      } else if (((op2 & 0xFFF8) == 0x0200 || (op2 & 0xFFF8) == 0x0240) && (op2 & 7) == f.reg) {
        // ANDI.B/W #m,Dn, no wider than the MOVE; then CMPI.B/W #n,Dn or none
        f.then = kThenAndi, f.thenSize = (op2 & 0x40) ? 2 : 1;
        if (f.thenSize > f.size || !InFetchWindow<T>(a + 2)) return none;
        f.imm = HostWordAt<T>(a + 2) & (f.thenSize == 1 ? 0xFFu : 0xFFFFu);
        a += 4;
        if (a != branchPc) {
          if (!InFetchWindow<T>(a) || !InFetchWindow<T>(a + 2)) return none;
          const uint32_t op3 = HostWordAt<T>(a);
          if ((op3 & 0xFF80) != 0x0C00 || ((op3 >> 3) & 7) != 0 || (op3 & 7) != f.reg) return none;
          f.then = kThenAndiCmp, f.mask = f.imm, f.maskSize = f.thenSize;
          f.thenSize = static_cast<uint8_t>(1u << ((op3 >> 6) & 3));
          f.imm = HostWordAt<T>(a + 2) & (f.thenSize == 1 ? 0xFFu : 0xFFFFu);
          a += 4;
        }
      } else {
        return none;
      }
    }
  } else {
    return none;
  }
  if (f.op == kCounterMove && f.size == 2)
    f.upperByte = (f.then == kThenAndi && (f.imm & 0xFF) == 0) || (f.then == kThenAndiCmp && (f.mask & 0xFF) == 0) ||
                  (f.then == kThenBtst && f.bit >= 8 && f.bit < 16);
  f.loopsIf = ConditionTable(f.cc);
  f.zOnly = LooksAtOnly(f.loopsIf, 4);
  f.czOnly = LooksAtOnly(f.loopsIf, 5);
  return a == branchPc ? f : none;
}

}  // namespace m68k
