// Opcode line A (0xA000-0xAFFF): no instruction. Every word of the line
// traps through vector address 0x28 (vector 10) with the opcode's own address
// stacked, 34 cycles (M68kOpLineA in core.h); the table builder gives the
// whole line to that handler, so nothing is registered here.
#include "cpu/m68k/decoder.h"

namespace m68k {

template <class T>
void RegisterLineA(Decoder& d) {
  d.MarkLineComplete(0xA);
}

}  // namespace m68k

KIVO_M68K_INSTANTIATE_REGISTRATION(RegisterLineA)
