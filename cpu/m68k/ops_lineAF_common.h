// Helpers shared by the handlers of opcode lines B to E: cycle counts of the
// two-operand arithmetic and logic forms, and the registration loop over the
// register field in bits 11-9.
#pragma once
#include <cstdint>

#include "cpu/m68k/alu.h"
#include "cpu/m68k/decoder.h"
#include "cpu/m68k/ea.h"

namespace m68k {

// op <ea>,Dn (ADD, AND, CMP's long base aside): base 4 for bytes and words,
// 6 for longs, a long from Dn, An or an immediate raised to base 8; plus the
// effective-address time.
template <int S, int K>
constexpr int ToRegisterCycles() {
  if constexpr (S == 4) return ((K == kDn || K == kAn || K == kImm) ? 8 : 6) + EaTime<4>(K);
  else return 4 + EaTime<S>(K);
}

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

// The operand size of size code z (0 byte, 1 word, 2 long).
template <int Z>
constexpr int SizeOfCode = Z == 0 ? 1 : Z == 1 ? 2 : 4;

inline const char* SizeSuffix(int s) { return s == 1 ? ".b" : s == 2 ? ".w" : ".l"; }

}  // namespace m68k
