// Opcode line A (0xA000-0xAFFF).
#include "cpu/m68k/decoder.h"
#include "cpu/m68k/ea.h"

namespace m68k {

template <class T>
void RegisterLineA(Decoder& d) {
  (void)d;
}

}  // namespace m68k

KIVO_M68K_INSTANTIATE_REGISTRATION(RegisterLineA)
