// Opcode line 3 (0x3000-0x3FFF).
#include "cpu/m68k/decoder.h"
#include "cpu/m68k/ea.h"
#include "cpu/m68k/ops_move.h"

namespace m68k {

// Registers the word moves; MOVE encodes word as 3 and long as 2.
template <class T>
void RegisterLine3(Decoder& d) {
  RegisterMoveLine<T, 2>(d, 3, "MOVE.w", "MOVEA.w");
}

}  // namespace m68k

KIVO_M68K_INSTANTIATE_REGISTRATION(RegisterLine3)
