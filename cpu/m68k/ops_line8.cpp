// Opcode line 8 (0x8000-0x8FFF).
#include "cpu/m68k/decoder.h"
#include "cpu/m68k/ea.h"

namespace m68k {

template <class T>
void RegisterLine8(Decoder& d) {
  (void)d;
}

}  // namespace m68k

KIVO_M68K_INSTANTIATE_REGISTRATION(RegisterLine8)
