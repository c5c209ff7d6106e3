// Opcode line 1 (0x1000-0x1FFF).
#include "cpu/m68k/decoder.h"
#include "cpu/m68k/ea.h"
#include "cpu/m68k/ops_move.h"

namespace m68k {

// Registers the byte moves; there is no MOVEA name because address registers take no byte moves.
template <class T>
void RegisterLine1(Decoder& d) {
  RegisterMoveLine<T, 1>(d, 1, "MOVE.b", nullptr);
}

}  // namespace m68k

KIVO_M68K_INSTANTIATE_REGISTRATION(RegisterLine1)
