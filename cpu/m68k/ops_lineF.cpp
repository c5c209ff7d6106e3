// Opcode line F (0xF000-0xFFFF): no instruction. Every word of the line
// traps through vector address 0x2C (vector 11) with the opcode's own address
// stacked, 34 cycles (M68kOpLineF in core.h); the table builder gives the
// whole line to that handler, so nothing is registered here.
#include "cpu/m68k/decoder.h"

namespace m68k {

template <class T>
void RegisterLineF(Decoder& d) {
  d.MarkLineComplete(0xF);
}

}  // namespace m68k

KIVO_M68K_INSTANTIATE_REGISTRATION(RegisterLineF)
