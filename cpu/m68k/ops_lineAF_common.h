// Helpers shared by the handlers of opcode lines B to E: the cycle count of
// the two-operand forms on memory (the size, cycle and registration helpers
// of every line are in ops_common.h).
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

}  // namespace m68k
