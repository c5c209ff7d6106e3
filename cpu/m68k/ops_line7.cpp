// Opcode line 7 (0x7000-0x7FFF): MOVEQ; every opcode with bit 8 set is illegal.
#include "cpu/m68k/ops_line49_common.h"

namespace m68k {

namespace {

// MOVEQ #d8,Dn: the sign-extended byte into the whole register.
template <class T>
void OpMoveq(uint32_t op) {
  const uint32_t v = SignExtend<1>(op);
  D<T>(op >> 9) = v;
  SetLogic<T, 4>(v);
  Charge<T>(4);
}

}  // namespace

template <class T>
void RegisterLine7(Decoder& d) {
  const uint16_t fam = d.Family("MOVEQ");
  SetForEachRegister(d, 0x7000, &OpMoveq<T>, fam, 256);
  d.MarkLineComplete(7);
}

}  // namespace m68k

KIVO_M68K_INSTANTIATE_REGISTRATION(RegisterLine7)
