// Opcode line B (0xB000-0xBFFF): CMP <ea>,Dn, CMPA <ea>,An, CMPM (Ay)+,(Ax)+
// and EOR Dn,<ea>.
#include <string>

#include "cpu/m68k/ops_lineAF_common.h"

namespace m68k {

namespace {

// CMP <ea>,Dn: source read and committed, then Dn - source; X untouched.
template <class T, int S, int K>
void OpCmp(uint32_t op) {
  Ea<T, S, K> src;
  src.Resolve(op);
  const uint32_t v = src.Read();
  src.Commit();
  AluCmp<T, S>(D<T>(op >> 9), v);
  Charge<T>((S == 4 ? 6 : 4) + EaTime<S>(K));
}

// CMPA <ea>,An: a word source is sign-extended; the compare is 32 bits wide.
// The destination is read after the source's register update.
template <class T, int S, int K>
void OpCmpa(uint32_t op) {
  Ea<T, S, K> src;
  src.Resolve(op);
  const uint32_t v = SignExtend<S>(src.Read());
  src.Commit();
  AluCmp<T, 4>(A<T>(op >> 9), v);
  Charge<T>(6 + EaTime<S>(K));
}

// CMPM (Ay)+,(Ax)+: each register steps right after its own read, so with
// Ax = Ay the destination is the element after the source.
template <class T, int S>
void OpCmpm(uint32_t op) {
  Ea<T, S, kPostInc> src;
  src.Resolve(op);
  const uint32_t s = src.Read();
  src.Commit();
  Ea<T, S, kPostInc> dst;
  dst.Resolve(op >> 9);
  const uint32_t d = dst.Read();
  dst.Commit();
  AluCmp<T, S>(d, s);
  Charge<T>(S == 4 ? 20 : 12);
}

// EOR Dn,<ea>: Dn is read after the destination's read; N Z from the result,
// V = C = 0.
template <class T, int S, int K>
void OpEor(uint32_t op) {
  Ea<T, S, K> dst;
  dst.Resolve(op);
  const uint32_t d = dst.Read();
  const uint32_t r = (d ^ D<T>(op >> 9)) & kMask<S>;
  SetLogic<T, S>(r);
  dst.Write(r);
  dst.Commit();
  if constexpr (K == kDn) Charge<T>(S == 4 ? 8 : 4);
  else Charge<T>(ToMemoryCycles<S, K>());
}

}  // namespace

template <class T>
void RegisterLineB(Decoder& d) {
  StaticFor<3>([&]<int Z>() {
    constexpr int S = SizeOfField(Z);
    const uint32_t size = static_cast<uint32_t>(Z) << 6;
    const uint16_t cmp = d.Family(SizedName("CMP", S).c_str());
    const uint16_t cmpm = d.Family(SizedName("CMPM", S).c_str());
    const uint16_t eor = d.Family(SizedName("EOR", S).c_str());
    StaticFor<kEaKinds>([&]<int K>() {
      if constexpr (K != kAn || S != 1)
        SetForEachRegister(d, 0xB000 | size | EaField(K, 0), &OpCmp<T, S, K>, cmp, EaRegCount(K));
      if constexpr (IsDataAlterableKind(K))
        SetForEachRegister(d, 0xB100 | size | EaField(K, 0), &OpEor<T, S, K>, eor, EaRegCount(K));
    });
    SetForEachRegister(d, 0xB108 | size, &OpCmpm<T, S>, cmpm, 8);
  });
  const uint16_t cmpaw = d.Family("CMPA.w");
  const uint16_t cmpal = d.Family("CMPA.l");
  StaticFor<kEaKinds>([&]<int K>() {
    SetForEachRegister(d, 0xB0C0 | EaField(K, 0), &OpCmpa<T, 2, K>, cmpaw, EaRegCount(K));
    SetForEachRegister(d, 0xB1C0 | EaField(K, 0), &OpCmpa<T, 4, K>, cmpal, EaRegCount(K));
  });
  d.MarkLineComplete(0xB);
}

}  // namespace m68k

KIVO_M68K_INSTANTIATE_REGISTRATION(RegisterLineB)
