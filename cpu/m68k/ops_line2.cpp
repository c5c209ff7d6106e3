// Opcode line 2 (0x2000-0x2FFF).
#include "cpu/m68k/decoder.h"
#include "cpu/m68k/ea.h"
#include "cpu/m68k/ops_move.h"

namespace m68k {

// Registers the long moves, MOVEA.l included, with an operand size of 4 bytes.
template <class T>
void RegisterLine2(Decoder& d) {
  RegisterMoveLine<T, 4>(d, 2, "MOVE.l", "MOVEA.l");
}

}  // namespace m68k

KIVO_M68K_INSTANTIATE_REGISTRATION(RegisterLine2)
