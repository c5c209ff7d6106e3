// Helpers shared by the handlers of opcode lines B to E: the cycle count of
// the two-operand forms on memory and the registration loop over the register
// field in bits 11-9 (the size and <ea>,Dn cycle helpers are in ops_common.h).
#pragma once
#include <cstdint>

#include "cpu/m68k/alu.h"
#include "cpu/m68k/decoder.h"
#include "cpu/m68k/ea.h"
#include "cpu/m68k/ops_common.h"

namespace m68k {

// op Dn,<ea> on memory (ADD, AND, EOR): base 8 for bytes and words, 12 for
// longs, plus the effective-address time.
template <int S, int K>
constexpr int ToMemoryCycles() {
  return (S == 4 ? 12 : 8) + EaTime<S>(K);
}

// Gives one handler to the eight values of bits 11-9 of `first` (the register
// field is decoded at run time) and, for modes 0-6, to the eight values of
// bits 2-0.
inline void SetForEachRegister(Decoder& d, uint32_t first, Handler h, uint16_t family, int count) {
  for (uint32_t r = 0; r < 8; ++r) d.Set(first | r << 9, h, family, count);
}

}  // namespace m68k
