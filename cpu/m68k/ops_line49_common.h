// Helpers shared by the handlers of opcode lines 4 to 9: the decimal
// subtraction of NBCD and SBCD and the stack pushes of PEA, JSR, BSR and
// LINK (the size and cycle helpers are in ops_common.h).
#pragma once
#include <cstdint>
#include <string>

#include "cpu/m68k/alu.h"
#include "cpu/m68k/decoder.h"
#include "cpu/m68k/ea.h"
#include "cpu/m68k/ops_common.h"

namespace m68k {

// Decimal subtraction d - s - X of two packed BCD bytes (SBCD; NBCD is
// 0 - s - X). Every byte is accepted: the low digit is adjusted by 6 when it
// borrowed or reads above 9, the high digit by 0x60 when the byte borrowed or
// the plain difference reads above 0x99. C = X = the decimal borrow, N = bit
// 7 of the result, Z only cleared (a zero result keeps it), V = 0.
template <class T>
M68K_INLINE uint32_t DecimalSubtract(uint32_t d, uint32_t s) {
  auto& c = gCore<T>;
  d &= 0xFFu;
  s &= 0xFFu;
  const uint32_t x = c.ctx.XFlag & 1u;
  const uint32_t r0 = (d - s - x) & 0xFFu;
  const bool byteBorrow = d < s + x;
  const bool lowBorrow = (d & 0x0Fu) < (s & 0x0Fu) + x;
  const bool lowAdjust = lowBorrow || (r0 & 0x0Fu) > 9;
  const bool highAdjust = byteBorrow || r0 > 0x99u;
  uint32_t r = r0;
  if (lowAdjust) r -= 0x06u;
  if (highAdjust) r -= 0x60u;
  r &= 0xFFu;
  const bool borrow = highAdjust || (lowAdjust && r0 <= 0x05u);
  c.c = borrow;
  c.ctx.XFlag = borrow;
  c.n = (r >> 7) & 1u;
  c.v = 0;
  if (r != 0) c.z = 0;
  return r;
}

// Pushes a long on the active stack (PEA, JSR, BSR, LINK): the instance's
// -(An) word order; A7 is lowered after the write.
template <class T>
M68K_INLINE void PushLong(uint32_t value) {
  const uint32_t sp = A<T>(7) - 4;
  WriteLongPredec<T>(sp, value);
  A<T>(7) = sp;
}

}  // namespace m68k
