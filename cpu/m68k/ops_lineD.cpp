// Opcode line D (0xD000-0xDFFF): ADD <ea>,Dn and ADD Dn,<ea>, ADDA and ADDX.
#include <string>

#include "cpu/m68k/ops_lineAF_common.h"

namespace m68k {

namespace {

// ADD <ea>,Dn: source read and committed first, Dn read after it.
template <class T, int S, int K>
void OpAddToReg(uint32_t op) {
  Ea<T, S, K> src;
  src.Resolve(op);
  const uint32_t v = src.Read();
  src.Commit();
  uint32_t& dn = D<T>(op >> 9);
  SetLow<S>(dn, AluAdd<T, S>(dn, v));
  Charge<T>(ToRegisterCycles<S, K>());
}

// ADD Dn,<ea>: read, add (X set before the write), write at the same
// address, then the register update.
template <class T, int S, int K>
void OpAddToMem(uint32_t op) {
  Ea<T, S, K> dst;
  dst.Resolve(op);
  const uint32_t d = dst.Read();
  dst.Write(AluAdd<T, S>(d, D<T>(op >> 9)));
  dst.Commit();
  Charge<T>(ToMemoryCycles<S, K>());
}

// ADDA <ea>,An: a word source is sign-extended; no flags. An is read after
// the source's register update (ADDA.L (A0)+,A0 adds to the stepped A0).
template <class T, int S, int K>
void OpAdda(uint32_t op) {
  Ea<T, S, K> src;
  src.Resolve(op);
  const uint32_t v = SignExtend<S>(src.Read());
  src.Commit();
  A<T>(op >> 9) += v;
  if constexpr (S == 4) Charge<T>(((K == kDn || K == kAn || K == kImm) ? 8 : 6) + EaTime<4>(K));
  else Charge<T>(8 + EaTime<2>(K));
}

// ADDX Dy,Dx.
template <class T, int S>
void OpAddxReg(uint32_t op) {
  uint32_t& dx = D<T>(op >> 9);
  SetLow<S>(dx, AluAdd<T, S, true>(dx, D<T>(op)));
  Charge<T>(S == 4 ? 8 : 4);
}

// ADDX -(Ay),-(Ax): Ay steps after the source read; the destination address
// is formed after that; X is set before the write; Ax steps after it. Longs
// take the instance's -(An) word order for both reads and the write.
template <class T, int S>
void OpAddxMem(uint32_t op) {
  Ea<T, S, kPreDec> src;
  src.Resolve(op);
  const uint32_t s = src.Read();
  src.Commit();
  Ea<T, S, kPreDec> dst;
  dst.Resolve(op >> 9);
  const uint32_t d = dst.Read();
  dst.Write(AluAdd<T, S, true>(d, s));
  dst.Commit();
  Charge<T>(S == 4 ? 30 : 18);
}

}  // namespace

template <class T>
void RegisterLineD(Decoder& d) {
  StaticFor<3>([&]<int Z>() {
    constexpr int S = SizeOfField(Z);
    const uint32_t size = static_cast<uint32_t>(Z) << 6;
    const uint16_t add = d.Family(SizedName("ADD", S).c_str());
    const uint16_t addx = d.Family(SizedName("ADDX", S).c_str());
    StaticFor<kEaKinds>([&]<int K>() {
      if constexpr (K != kAn || S != 1)
        SetForEachRegister(d, 0xD000 | size | EaField(K, 0), &OpAddToReg<T, S, K>, add, EaRegCount(K));
      if constexpr (IsMemoryAlterableKind(K))
        SetForEachRegister(d, 0xD100 | size | EaField(K, 0), &OpAddToMem<T, S, K>, add, EaRegCount(K));
    });
    SetForEachRegister(d, 0xD100 | size, &OpAddxReg<T, S>, addx, 8);
    SetForEachRegister(d, 0xD108 | size, &OpAddxMem<T, S>, addx, 8);
  });
  const uint16_t addaw = d.Family("ADDA.w");
  const uint16_t addal = d.Family("ADDA.l");
  StaticFor<kEaKinds>([&]<int K>() {
    SetForEachRegister(d, 0xD0C0 | EaField(K, 0), &OpAdda<T, 2, K>, addaw, EaRegCount(K));
    SetForEachRegister(d, 0xD1C0 | EaField(K, 0), &OpAdda<T, 4, K>, addal, EaRegCount(K));
  });
  d.MarkLineComplete(0xD);
}

}  // namespace m68k

KIVO_M68K_INSTANTIATE_REGISTRATION(RegisterLineD)
