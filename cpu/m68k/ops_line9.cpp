// Opcode line 9 (0x9000-0x9FFF): SUB <ea>,Dn, SUB Dn,<ea>, SUBA and SUBX.
#include "cpu/m68k/ops_line49_common.h"

namespace m68k {

namespace {

// Computes memory, data register and address register subtractions, with an Ea object carrying
// each addressing mode. An operand is resolved, read, written if it is the destination, and then
// committed, which applies any register step. AluSub yields the result and sets the flags, while
// SUBA subtracts directly and leaves them alone. RegisterLine9 ties each size and operand kind to
// its own handler instance.
template <class T, int S, int K>
void OpSubFromRegister(uint32_t op) {
  Ea<T, S, K> src;
  src.Resolve(op);
  const uint32_t v = src.Read();
  src.Commit();
  uint32_t& d = D<T>(op >> 9);
  SetLow<S>(d, AluSub<T, S>(d, v));
  Charge<T>(ToRegisterCycles<S, K>());
}

// SUB Dn,<ea>: memory - Dn; X is set before the write.
template <class T, int S, int K>
void OpSubFromMemory(uint32_t op) {
  Ea<T, S, K> dst;
  dst.Resolve(op);
  const uint32_t v = dst.Read();
  const uint32_t r = AluSub<T, S>(v, D<T>(op >> 9));
  dst.Write(r);
  dst.Commit();
  Charge<T>((S == 4 ? 12 : 8) + EaTime<S>(K));
}

// SUBA <ea>,An: the whole register, a word source sign-extended; no flags.
template <class T, int S, int K>
void OpSuba(uint32_t op) {
  Ea<T, S, K> src;
  src.Resolve(op);
  const uint32_t v = SignExtend<S>(src.Read());
  src.Commit();
  // An is read after the commit, so SUBA.L (A0)+,A0 subtracts from the stepped A0.
  A<T>(op >> 9) -= v;
  if constexpr (S == 2) Charge<T>(8 + EaTime<2>(K));
  else Charge<T>((K == kDn || K == kAn || K == kImm ? 8 : 6) + EaTime<4>(K));
}

// SUBX Dy,Dx and SUBX -(Ay),-(Ax): destination - source - X, Z only cleared.
template <class T, int S, bool kMemory>
void OpSubx(uint32_t op) {
  if constexpr (kMemory) {
    Ea<T, S, kPreDec> src;
    src.Resolve(op);
    const uint32_t s = src.Read();
    // Ay must step before the destination resolves: with Ax = Ay the destination is then the
    // element below the source.
    src.Commit();
    Ea<T, S, kPreDec> dst;
    dst.Resolve(op >> 9);
    // Because Z is only cleared, a chain of SUBX that starts with Z set ends with Z telling
    // whether the whole multi-word result is zero.
    const uint32_t r = AluSub<T, S, true>(dst.Read(), s);
    dst.Write(r);
    dst.Commit();
    Charge<T>(S == 4 ? 30 : 18);
  } else {
    uint32_t& dx = D<T>(op >> 9);
    SetLow<S>(dx, AluSub<T, S, true>(dx, D<T>(op)));
    Charge<T>(S == 4 ? 8 : 4);
  }
}

}  // namespace

template <class T>
void RegisterLine9(Decoder& d) {
  StaticFor<3>([&]<int Z>() {
    constexpr int S = SizeOfField(Z);
    const uint16_t sub = d.Family(SizedName("SUB", S).c_str());
    const uint16_t subx = d.Family(SizedName("SUBX", S).c_str());
    const uint32_t size = 0x9000 | static_cast<uint32_t>(Z) << 6;
    StaticFor<kEaKinds>([&]<int K>() {
      if constexpr (K != kAn || S != 1)
        SetForEachRegister(d, size | EaField(K, 0), &OpSubFromRegister<T, S, K>, sub, EaRegCount(K));
      if constexpr (IsMemoryAlterableKind(K))
        SetForEachRegister(d, size | 0x100 | EaField(K, 0), &OpSubFromMemory<T, S, K>, sub, EaRegCount(K));
    });
    // SUBX takes the two register modes that the memory-only SUB Dn,<ea> leaves free; for words
    // these are 0x9140 and 0x9148.
    SetForEachRegister(d, size | 0x100, &OpSubx<T, S, false>, subx, 8);
    SetForEachRegister(d, size | 0x108, &OpSubx<T, S, true>, subx, 8);
  });
  StaticFor<2>([&]<int L>() {
    constexpr int S = L ? 4 : 2;
    const uint16_t suba = d.Family(S == 2 ? "SUBA.w" : "SUBA.l");
    StaticFor<kEaKinds>([&]<int K>() {
      // Size field 3, unused by the loop above, marks SUBA; bit 8 then selects word (0x90C0) or
      // long (0x91C0).
      SetForEachRegister(d, 0x90C0 | static_cast<uint32_t>(L) << 8 | EaField(K, 0), &OpSuba<T, S, K>, suba,
                         EaRegCount(K));
    });
  });
  d.MarkLineComplete(9);
}

}  // namespace m68k

KIVO_M68K_INSTANTIATE_REGISTRATION(RegisterLine9)
