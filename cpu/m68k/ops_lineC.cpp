// Opcode line C (0xC000-0xCFFF): AND <ea>,Dn and AND Dn,<ea>, MULU.W and
// MULS.W, ABCD and EXG.
#include <string>

#include "cpu/m68k/ops_lineAF_common.h"

namespace m68k {

namespace {

// AND <ea>,Dn: source read and committed first, Dn read after it.
template <class T, int S, int K>
void OpAndToReg(uint32_t op) {
  Ea<T, S, K> src;
  src.Resolve(op);
  const uint32_t v = src.Read();
  src.Commit();
  uint32_t& dn = D<T>(op >> 9);
  const uint32_t r = dn & v & kMask<S>;
  SetLogic<T, S>(r);
  SetLow<S>(dn, r);
  Charge<T>(ToRegisterCycles<S, K>());
}

// AND Dn,<ea>: read, AND, write at the same address, then the register update.
template <class T, int S, int K>
void OpAndToMem(uint32_t op) {
  Ea<T, S, K> dst;
  dst.Resolve(op);
  const uint32_t d = dst.Read();
  const uint32_t r = d & D<T>(op >> 9) & kMask<S>;
  SetLogic<T, S>(r);
  dst.Write(r);
  dst.Commit();
  Charge<T>(ToMemoryCycles<S, K>());
}

// MULU.W / MULS.W <ea>,Dn: 38 + 2n plus the word address time, where n is
// the number of 1 bits of the source word (MULU) or of bit changes along it,
// bit -1 taken as 0 (MULS). The product fits 32 bits either way.
template <bool kSigned>
M68K_INLINE uint32_t MultiplyCost(uint32_t s) {
  if constexpr (kSigned) return static_cast<uint32_t>(__builtin_popcount((s ^ (s << 1)) & 0xFFFFu));
  else return static_cast<uint32_t>(__builtin_popcount(s & 0xFFFFu));
}

template <class T, bool kSigned, int K>
void OpMul(uint32_t op) {
  Ea<T, 2, K> src;
  src.Resolve(op);
  const uint32_t s = src.Read() & 0xFFFFu;
  src.Commit();
  uint32_t& dn = D<T>(op >> 9);
  uint32_t p;
  if constexpr (kSigned) {
    const int32_t a = static_cast<int16_t>(dn & 0xFFFFu), b = static_cast<int16_t>(s);
    p = static_cast<uint32_t>(a * b);  // |a * b| <= 2^30: no overflow
  } else {
    p = (dn & 0xFFFFu) * s;  // unsigned: at most 0xFFFE0001
  }
  dn = p;
  SetLogic<T, 4>(p);
  Charge<T>(38 + EaTime<2>(K) + 2 * static_cast<int32_t>(MultiplyCost<kSigned>(s)));
}

// ABCD: the binary sum d + s + X, its low digit corrected by 6 when above 9
// or when the low digits carried, and 0x60 added (the decimal carry) when the
// uncorrected sum is above 0x99 or carried out of the byte. N = bit 7 of the
// result, V = 0, Z only cleared.
template <class T>
M68K_INLINE uint32_t Abcd(uint32_t d, uint32_t s) {
  auto& c = gCore<T>;
  d &= 0xFFu;
  s &= 0xFFu;
  const uint32_t x = c.ctx.XFlag & 1u;
  const uint32_t t = d + s + x;
  const uint32_t l = t & 0xFFu;
  const bool halfCarry = (d & 15u) + (s & 15u) + x > 15u;
  uint32_t r = ((l & 15u) > 9u || halfCarry) ? (l + 6u) & 0xFFu : l;
  const bool carry = l > 0x99u || (t & 0x100u) != 0;
  if (carry) r = (r + 0x60u) & 0xFFu;
  c.c = carry;
  c.ctx.XFlag = carry;
  c.n = (r & 0x80u) != 0;
  c.v = 0;
  if (r != 0) c.z = 0;
  return r;
}

template <class T>
void OpAbcdReg(uint32_t op) {
  uint32_t& dx = D<T>(op >> 9);
  SetLow<1>(dx, Abcd<T>(dx, D<T>(op)));
  Charge<T>(6);
}

// ABCD -(Ay),-(Ax): Ay steps after the source read; the destination address
// is formed after that; Ax steps after the write.
template <class T>
void OpAbcdMem(uint32_t op) {
  Ea<T, 1, kPreDec> src;
  src.Resolve(op);
  const uint32_t s = src.Read();
  src.Commit();
  Ea<T, 1, kPreDec> dst;
  dst.Resolve(op >> 9);
  const uint32_t r = Abcd<T>(dst.Read(), s);
  dst.Write(r);
  dst.Commit();
  Charge<T>(18);
}

// EXG: form 0 Dx,Dy; 1 Ax,Ay; 2 Dx,Ay. No flags, 6 cycles.
template <class T, int kForm>
void OpExg(uint32_t op) {
  uint32_t& rx = kForm == 1 ? A<T>(op >> 9) : D<T>(op >> 9);
  uint32_t& ry = kForm == 0 ? D<T>(op) : A<T>(op);
  const uint32_t t = rx;
  rx = ry;
  ry = t;
  Charge<T>(6);
}

}  // namespace

template <class T>
void RegisterLineC(Decoder& d) {
  StaticFor<3>([&]<int Z>() {
    constexpr int S = SizeOfField(Z);
    const uint32_t size = static_cast<uint32_t>(Z) << 6;
    const uint16_t fam = d.Family(SizedName("AND", S).c_str());
    StaticFor<kEaKinds>([&]<int K>() {
      if constexpr (IsDataKind(K))
        SetForEachRegister(d, 0xC000 | size | EaField(K, 0), &OpAndToReg<T, S, K>, fam, EaRegCount(K));
      if constexpr (IsMemoryAlterableKind(K))
        SetForEachRegister(d, 0xC100 | size | EaField(K, 0), &OpAndToMem<T, S, K>, fam, EaRegCount(K));
    });
  });
  const uint16_t mulu = d.Family("MULU");
  const uint16_t muls = d.Family("MULS");
  StaticFor<kEaKinds>([&]<int K>() {
    if constexpr (IsDataKind(K)) {
      SetForEachRegister(d, 0xC0C0 | EaField(K, 0), &OpMul<T, false, K>, mulu, EaRegCount(K));
      SetForEachRegister(d, 0xC1C0 | EaField(K, 0), &OpMul<T, true, K>, muls, EaRegCount(K));
    }
  });
  const uint16_t abcd = d.Family("ABCD");
  SetForEachRegister(d, 0xC100, &OpAbcdReg<T>, abcd, 8);
  SetForEachRegister(d, 0xC108, &OpAbcdMem<T>, abcd, 8);
  const uint16_t exg = d.Family("EXG");
  SetForEachRegister(d, 0xC140, &OpExg<T, 0>, exg, 8);
  SetForEachRegister(d, 0xC148, &OpExg<T, 1>, exg, 8);
  SetForEachRegister(d, 0xC188, &OpExg<T, 2>, exg, 8);
  d.MarkLineComplete(0xC);
}

}  // namespace m68k

KIVO_M68K_INSTANTIATE_REGISTRATION(RegisterLineC)
