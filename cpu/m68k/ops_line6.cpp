// Opcode line 6 (0x6000-0x6FFF).
#include "cpu/m68k/decoder.h"
#include "cpu/m68k/ea.h"

namespace m68k {

template <class T>
void RegisterLine6(Decoder& d) {
  (void)d;
}

}  // namespace m68k

KIVO_M68K_INSTANTIATE_REGISTRATION(RegisterLine6)
