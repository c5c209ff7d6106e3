// Opcode line 8 (0x8000-0x8FFF): OR <ea>,Dn, OR Dn,<ea>, DIVU.W, DIVS.W and
// SBCD.
#include "cpu/m68k/ops_line49_common.h"

namespace m68k {

namespace {

template <class T, int S, int K>
void OpOrToRegister(uint32_t op) {
  Ea<T, S, K> src;
  src.Resolve(op);
  const uint32_t v = src.Read();
  src.Commit();
  uint32_t& d = D<T>(op >> 9);
  const uint32_t r = (d | v) & kMask<S>;
  SetLow<S>(d, r);
  SetLogic<T, S>(r);
  Charge<T>(ToRegisterCycles<S, K>());
}

// OR Dn,<ea>: read, OR, write to the same address, register update.
template <class T, int S, int K>
void OpOrToMemory(uint32_t op) {
  Ea<T, S, K> dst;
  dst.Resolve(op);
  const uint32_t v = dst.Read();
  const uint32_t r = (v | D<T>(op >> 9)) & kMask<S>;
  SetLogic<T, S>(r);
  dst.Write(r);
  dst.Commit();
  Charge<T>((S == 4 ? 12 : 8) + EaTime<S>(K));
}

// DIVU.W / DIVS.W <ea>,Dn. The source (and its register update) comes first;
// a zero divisor raises vector 5 with every condition code unchanged
// (38 + EA). Otherwise a fixed 133 + EA (DIVU) or 150 + EA (DIVS), also on
// quotient overflow, which leaves Dn and sets N = Z = C = 0, V = 1.
template <class T, bool kSigned, int K>
void OpDivide(uint32_t op) {
  Ea<T, 2, K> src;
  src.Resolve(op);
  const uint32_t divisor = src.Read();
  src.Commit();
  if (divisor == 0) {
    RaiseException<T>(0x14, 38 + EaTime<2>(K));
    return;
  }
  auto& s = gCore<T>;
  uint32_t& d = D<T>(op >> 9);
  bool overflow;
  uint32_t quotient, remainder;
  if constexpr (kSigned) {
    // 64-bit: 0x80000000 / -1 is an ordinary quotient overflow.
    const int64_t dividend = static_cast<int32_t>(d);
    const int64_t by = static_cast<int16_t>(divisor);
    const int64_t q = dividend / by;
    overflow = q < -32768 || q > 32767;
    quotient = static_cast<uint32_t>(q) & 0xFFFFu;
    remainder = static_cast<uint32_t>(dividend % by) & 0xFFFFu;
  } else {
    const uint32_t q = d / divisor;
    overflow = q > 0xFFFFu;
    quotient = q & 0xFFFFu;
    remainder = (d % divisor) & 0xFFFFu;
  }
  if (overflow) {
    s.n = s.z = s.c = 0;
    s.v = 1;
  } else {
    d = remainder << 16 | quotient;
    s.n = (quotient >> 15) & 1u;
    s.z = quotient == 0;
    s.v = s.c = 0;
  }
  Charge<T>((kSigned ? 150 : 133) + EaTime<2>(K));
}

// SBCD Dy,Dx (6 cycles) and SBCD -(Ay),-(Ax) (18 cycles).
template <class T, bool kMemory>
void OpSbcd(uint32_t op) {
  if constexpr (kMemory) {
    Ea<T, 1, kPreDec> src;
    src.Resolve(op);
    const uint32_t s = src.Read();
    src.Commit();
    Ea<T, 1, kPreDec> dst;
    dst.Resolve(op >> 9);
    const uint32_t r = DecimalSubtract<T>(dst.Read(), s);
    dst.Write(r);
    dst.Commit();
    Charge<T>(18);
  } else {
    uint32_t& dx = D<T>(op >> 9);
    SetLow<1>(dx, DecimalSubtract<T>(dx, D<T>(op)));
    Charge<T>(6);
  }
}

}  // namespace

template <class T>
void RegisterLine8(Decoder& d) {
  const uint16_t divu = d.Family("DIVU"), divs = d.Family("DIVS"), sbcd = d.Family("SBCD");
  StaticFor<3>([&]<int Z>() {
    constexpr int S = SizeOfField(Z);
    const uint16_t fam = d.Family(SizedName("OR", S).c_str());
    StaticFor<kEaKinds>([&]<int K>() {
      const uint32_t base = 0x8000 | static_cast<uint32_t>(Z) << 6 | EaField(K, 0);
      if constexpr (IsDataKind(K)) SetForEachRegister(d, base, &OpOrToRegister<T, S, K>, fam, EaRegCount(K));
      if constexpr (IsMemoryAlterableKind(K))
        SetForEachRegister(d, base | 0x100, &OpOrToMemory<T, S, K>, fam, EaRegCount(K));
    });
  });
  StaticFor<kEaKinds>([&]<int K>() {
    if constexpr (IsDataKind(K)) {
      SetForEachRegister(d, 0x80C0 | EaField(K, 0), &OpDivide<T, false, K>, divu, EaRegCount(K));
      SetForEachRegister(d, 0x81C0 | EaField(K, 0), &OpDivide<T, true, K>, divs, EaRegCount(K));
    }
  });
  SetForEachRegister(d, 0x8100, &OpSbcd<T, false>, sbcd, 8);
  SetForEachRegister(d, 0x8108, &OpSbcd<T, true>, sbcd, 8);
  d.MarkLineComplete(8);
}

}  // namespace m68k

KIVO_M68K_INSTANTIATE_REGISTRATION(RegisterLine8)
