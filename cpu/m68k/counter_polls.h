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
};

// N Z V C packed as bits 3 2 1 0.
M68K_INLINE uint32_t SubFlags(uint32_t d, uint32_t s, uint32_t size) {
  const uint32_t mask = size == 1 ? 0xFFu : size == 2 ? 0xFFFFu : 0xFFFFFFFFu;
  const uint32_t sign = mask ^ (mask >> 1);
  d &= mask;
  s &= mask;
  const uint32_t r = (d - s) & mask;
  const uint32_t n = (r & sign) ? 8 : 0, z = r == 0 ? 4 : 0;
  const uint32_t v = ((d ^ s) & (d ^ r) & sign) ? 2 : 0, c = s > d ? 1 : 0;
  return n | z | v | c;
}
M68K_INLINE uint32_t LogicFlags(uint32_t r, uint32_t size) {
  const uint32_t mask = size == 1 ? 0xFFu : size == 2 ? 0xFFFFu : 0xFFFFFFFFu;
  const uint32_t sign = mask ^ (mask >> 1);
  return ((r & sign) ? 8u : 0u) | ((r & mask) == 0 ? 4u : 0u);
}

// Condition cc over packed flags (as Condition<T>).
M68K_INLINE bool ConditionOf(uint32_t cc, uint32_t f) {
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

// Whether the pass that reads v branches back, for the run's registers and
// flags (those the pass leaves alone).
template <class T>
M68K_INLINE bool CounterPassLoops(const CounterForm& f, uint32_t v) {
  auto& s = gCore<T>;
  const uint32_t before = static_cast<uint32_t>(s.n) << 3 | static_cast<uint32_t>(s.z) << 2 |
                          static_cast<uint32_t>(s.v) << 1 | static_cast<uint32_t>(s.c);
  uint32_t flags = 0;
  switch (f.op) {
    case kCounterCmpReg:
      flags = SubFlags(s.ctx.D[f.reg], v, f.size);
      break;
    case kCounterCmpImm:
      flags = SubFlags(v, f.imm, f.size);
      break;
    case kCounterTst:
      flags = LogicFlags(v, f.size);
      break;
    case kCounterBtst:
      flags = (before & ~4u) | (((v >> (f.bit & 7)) & 1) ? 0u : 4u);
      break;
    case kCounterMove: {
      const uint32_t mask = f.size == 1 ? 0xFFu : 0xFFFFu;
      const uint32_t dn = (s.ctx.D[f.reg] & ~mask) | v;
      switch (f.then) {
        case kThenNone:
          flags = LogicFlags(v, f.size);
          break;
        case kThenCmp: {
          const uint32_t x = f.thenImm ? f.imm : s.ctx.D[f.other];
          flags = f.loadedIsDest ? SubFlags(dn, x, f.thenSize) : SubFlags(x, dn, f.thenSize);
          break;
        }
        case kThenBtst:
          flags = (LogicFlags(v, f.size) & 8u) | (((dn >> (f.bit & 31)) & 1) ? 0u : 4u);
          break;
        case kThenAndi:
          flags = LogicFlags(dn & f.imm, f.thenSize);
          break;
        case kThenAndiCmp: {
          const uint32_t kept = f.maskSize == 1 ? ~0xFFu : ~0xFFFFu;
          flags = SubFlags(dn & (kept | f.mask), f.imm, f.thenSize);
          break;
        }
        default:
          return false;
      }
      break;
    }
    default:
      return false;
  }
  return ConditionOf(f.cc, flags);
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
  return a == branchPc ? f : none;
}

}  // namespace m68k
