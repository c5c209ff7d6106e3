// Opcode line 7 (0x7000-0x7FFF).
#include "cpu/m68k/decoder.h"
#include "cpu/m68k/ea.h"

namespace m68k {

template <class T>
void RegisterLine7(Decoder& d) {
  (void)d;
}

}  // namespace m68k

KIVO_M68K_INSTANTIATE_REGISTRATION(RegisterLine7)
