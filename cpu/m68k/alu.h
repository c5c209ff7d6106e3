// Arithmetic with the 68000's condition codes, and the condition tests.
#pragma once
#include <cstdint>

#include "cpu/m68k/core.h"

namespace m68k {

// d + s (+ X when kExtended). Sets N Z V C and X = C; with kExtended Z is only
// cleared (a zero result leaves it). Returns the result masked to the size.
template <class T, int S, bool kExtended = false>
M68K_INLINE uint32_t AluAdd(uint32_t d, uint32_t s) {
  auto& c = gCore<T>;
  d &= kMask<S>;
  s &= kMask<S>;
  const uint64_t wide = static_cast<uint64_t>(d) + s + (kExtended ? c.ctx.XFlag : 0u);
  const uint32_t r = static_cast<uint32_t>(wide) & kMask<S>;
  c.c = static_cast<uint8_t>((wide >> (S * 8)) & 1);
  c.v = ((s ^ r) & (d ^ r) & kSign<S>) != 0;
  c.n = (r & kSign<S>) != 0;
  if constexpr (kExtended) {
    if (r != 0) c.z = 0;
  } else {
    c.z = r == 0;
  }
  c.ctx.XFlag = c.c;
  return r;
}

// d - s (- X when kExtended). Sets N Z V C and X = C (kSetX false: compares,
// which leave X); with kExtended Z is only cleared.
template <class T, int S, bool kExtended = false, bool kSetX = true>
M68K_INLINE uint32_t AluSub(uint32_t d, uint32_t s) {
  auto& c = gCore<T>;
  d &= kMask<S>;
  s &= kMask<S>;
  const uint64_t wide = static_cast<uint64_t>(d) - s - (kExtended ? c.ctx.XFlag : 0u);
  const uint32_t r = static_cast<uint32_t>(wide) & kMask<S>;
  c.c = static_cast<uint8_t>((wide >> 63) & 1);
  c.v = ((s ^ d) & (r ^ d) & kSign<S>) != 0;
  c.n = (r & kSign<S>) != 0;
  if constexpr (kExtended) {
    if (r != 0) c.z = 0;
  } else {
    c.z = r == 0;
  }
  if constexpr (kSetX) c.ctx.XFlag = c.c;
  return r;
}

// Compare: flags of d - s, X unchanged.
template <class T, int S>
M68K_INLINE void AluCmp(uint32_t d, uint32_t s) {
  AluSub<T, S, false, false>(d, s);
}

// Condition cc (0-15) of Bcc, DBcc and Scc: T F HI LS CC CS NE EQ VC VS PL MI GE LT GT LE.
template <class T>
M68K_INLINE bool Condition(uint32_t cc) {
  const auto& c = gCore<T>;
  switch (cc & 15) {
    case 0: return true;
    case 1: return false;
    case 2: return !c.c && !c.z;
    case 3: return c.c || c.z;
    case 4: return !c.c;
    case 5: return c.c;
    case 6: return !c.z;
    case 7: return c.z;
    case 8: return !c.v;
    case 9: return c.v;
    case 10: return !c.n;
    case 11: return c.n;
    case 12: return c.n == c.v;
    case 13: return c.n != c.v;
    case 14: return !c.z && c.n == c.v;
    default: return c.z || c.n != c.v;
  }
}

}  // namespace m68k
