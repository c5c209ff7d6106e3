// Helpers shared by the handlers of every opcode line: the operand size of a
// size field, the sized family names, the cycle rule of the two-operand
// <ea>,Dn forms and the registration loop over the register field.
#pragma once
#include <cstdint>
#include <string>

#include "cpu/m68k/decoder.h"
#include "cpu/m68k/ea.h"

namespace m68k {

// The operand size (bytes) of the size field 0 (byte), 1 (word), 2 (long).
constexpr int SizeOfField(int z) { return z == 0 ? 1 : z == 1 ? 2 : 4; }

// "NEG" + ".b" / ".w" / ".l".
inline std::string SizedName(const char* name, int size) {
  return std::string(name) + (size == 1 ? ".b" : size == 2 ? ".w" : ".l");
}

// op <ea>,Dn (OR, SUB, AND, ADD; CMP's long base aside): base 4 for bytes and
// words, 6 for longs, a long from Dn, An or an immediate raised to base 8;
// plus the effective-address time.
template <int S, int K>
constexpr int ToRegisterCycles() {
  if constexpr (S == 4) return ((K == kDn || K == kAn || K == kImm) ? 8 : 6) + EaTime<4>(K);
  else return 4 + EaTime<S>(K);
}

// Gives one handler to the eight values of bits 11-9 of `first` (the register
// field is decoded at run time) and, for modes 0-6, to the eight values of
// bits 2-0.
inline void SetForEachRegister(Decoder& d, uint32_t first, Handler h, uint16_t family, int count) {
  for (uint32_t r = 0; r < 8; ++r) d.Set(first | r << 9, h, family, count);
}

}  // namespace m68k
