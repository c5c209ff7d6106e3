// Opcode line 0 (0x0000-0x0FFF).
#include "cpu/m68k/decoder.h"
#include "cpu/m68k/ea.h"

namespace m68k {

template <class T>
void RegisterLine0(Decoder& d) {
  (void)d;
}

}  // namespace m68k

KIVO_M68K_INSTANTIATE_REGISTRATION(RegisterLine0)
