// Opcode line E (0xE000-0xEFFF): the shifts and rotates ASL/ASR, LSL/LSR,
// ROXL/ROXR and ROL/ROR on a data register (count 1-8 in the opcode or 0-63
// from a data register) and on a word in memory (one bit).
//
// Every count is computed in 64-bit arithmetic with shift amounts below 64,
// so no C++ shift is ever as wide as its operand.
#include <string>

#include "cpu/m68k/ops_lineAF_common.h"

namespace m68k {

namespace {

enum ShiftKind { kAs = 0, kLs = 1, kRox = 2, kRo = 3 };
constexpr const char* kShiftNames[4][2] = {{"ASR", "ASL"}, {"LSR", "LSL"}, {"ROXR", "ROXL"}, {"ROR", "ROL"}};

// Shifts or rotates v (size S) by n = 0-63 steps of the kind's one-bit
// operation; sets N Z V C and, where the kind writes it, X. Returns the
// result masked to the size.
template <class T, int S, int kKind, bool kLeft>
M68K_INLINE uint32_t ShiftRotate(uint32_t v, uint32_t n) {
  auto& s = gCore<T>;
  constexpr uint32_t w = S * 8;
  constexpr uint64_t mask = kMask<S>;
  v &= kMask<S>;
  uint32_t r;
  if (n == 0) {
    // Nothing moves: C = 0 (ROX: C = X), V = 0, X kept.
    r = v;
    s.c = kKind == kRox ? s.ctx.XFlag : 0;
    s.v = 0;
  } else if constexpr (kKind == kAs || kKind == kLs) {
    if constexpr (kLeft) {
      const uint64_t wide = static_cast<uint64_t>(v) << n;  // n <= 63, v < 2^32
      r = static_cast<uint32_t>(wide & mask);
      s.c = static_cast<uint8_t>((wide >> w) & 1);  // bit w - n of v, 0 for n > w
      if constexpr (kKind == kAs) {
        // V: the msb changed at some step. For n < w the top n + 1 bits of v
        // are not all equal; for n >= w any set bit is shifted through the msb.
        if (n < w) {
          const uint64_t top = mask & ~(mask >> (n + 1));
          const uint64_t t = v & top;
          s.v = t != 0 && t != top;
        } else {
          s.v = v != 0;
        }
      } else {
        s.v = 0;
      }
    } else if constexpr (kKind == kAs) {
      const int64_t sv = static_cast<int64_t>(static_cast<int32_t>(SignExtend<S>(v)));
      r = static_cast<uint32_t>(static_cast<uint64_t>(sv >> n) & mask);  // n <= 63
      s.c = static_cast<uint8_t>((sv >> (n - 1)) & 1);  // the sign for n > w
      s.v = 0;
    } else {
      r = static_cast<uint32_t>(static_cast<uint64_t>(v) >> n);
      s.c = static_cast<uint8_t>((static_cast<uint64_t>(v) >> (n - 1)) & 1);
      s.v = 0;
    }
    s.ctx.XFlag = s.c;
  } else if constexpr (kKind == kRox) {
    // v and X form a ring of w + 1 bits; n steps are n mod (w + 1) steps.
    const uint32_t k = n % (w + 1);
    const uint64_t ring = static_cast<uint64_t>(s.ctx.XFlag & 1u) << w | v;
    constexpr uint64_t ringMask = (uint64_t{1} << (w + 1)) - 1;
    uint64_t rot = ring;
    if (k != 0) {
      if constexpr (kLeft) rot = ((ring << k) | (ring >> (w + 1 - k))) & ringMask;
      else rot = ((ring >> k) | (ring << (w + 1 - k))) & ringMask;
    }
    r = static_cast<uint32_t>(rot & mask);
    s.ctx.XFlag = static_cast<uint8_t>((rot >> w) & 1);
    s.c = s.ctx.XFlag;
    s.v = 0;
  } else {
    // Rotate: n steps are n mod w steps; C is the last bit moved round.
    const uint32_t k = n & (w - 1);
    if constexpr (kLeft) {
      r = static_cast<uint32_t>(((static_cast<uint64_t>(v) << k) | (v >> ((w - k) & (w - 1)))) & mask);
      s.c = r & 1u;
    } else {
      r = static_cast<uint32_t>(((static_cast<uint64_t>(v) >> k) | (static_cast<uint64_t>(v) << ((w - k) & (w - 1)))) & mask);
      s.c = (r >> (w - 1)) & 1u;
    }
    s.v = 0;
  }
  SetNZ<T, S>(r);
  return r;
}

// Register forms: count 1-8 from bits 11-9 (0 = 8), or Dx mod 64 taken
// before Dy changes. 6 + 2n cycles (long 8 + 2n), the count modulo 64.
template <class T, int S, int kKind, bool kLeft, bool kRegisterCount>
void OpShiftReg(uint32_t op) {
  uint32_t n;
  if constexpr (kRegisterCount) n = D<T>(op >> 9) & 63u;
  else n = ((((op >> 9) & 7u) - 1u) & 7u) + 1u;
  uint32_t& dy = D<T>(op);
  SetLow<S>(dy, ShiftRotate<T, S, kKind, kLeft>(dy, n));
  Charge<T>((S == 4 ? 8 : 6) + 2 * static_cast<int32_t>(n));
}

// Memory forms: one word, one bit; read, operation (X first), write, then the
// register update. 8 cycles plus the word address time.
template <class T, int kKind, bool kLeft, int K>
void OpShiftMem(uint32_t op) {
  Ea<T, 2, K> ea;
  ea.Resolve(op);
  const uint32_t v = ea.Read();
  ea.Write(ShiftRotate<T, 2, kKind, kLeft>(v, 1));
  ea.Commit();
  Charge<T>(8 + EaTime<2>(K));
}

}  // namespace

template <class T>
void RegisterLineE(Decoder& d) {
  StaticFor<4>([&]<int kKind>() {
    StaticFor<2>([&]<int kDir>() {
      constexpr bool kLeft = kDir == 1;
      const std::string name = kShiftNames[kKind][kDir];
      const uint32_t dir = static_cast<uint32_t>(kDir) << 8;
      StaticFor<3>([&]<int Z>() {
        constexpr int S = SizeOfField(Z);
        const uint16_t fam = d.Family(SizedName(name.c_str(), S).c_str());
        const uint32_t base = 0xE000 | dir | static_cast<uint32_t>(Z) << 6 | static_cast<uint32_t>(kKind) << 3;
        SetForEachRegister(d, base, &OpShiftReg<T, S, kKind, kLeft, false>, fam, 8);
        SetForEachRegister(d, base | 0x20, &OpShiftReg<T, S, kKind, kLeft, true>, fam, 8);
      });
      const uint16_t mem = d.Family((name + " mem").c_str());
      StaticFor<kEaKinds>([&]<int K>() {
        if constexpr (IsMemoryAlterableKind(K))
          d.Set(0xE0C0 | static_cast<uint32_t>(kKind) << 9 | dir | EaField(K, 0), &OpShiftMem<T, kKind, kLeft, K>, mem,
                EaRegCount(K));
      });
    });
  });
  d.MarkLineComplete(0xE);
}

}  // namespace m68k

KIVO_M68K_INSTANTIATE_REGISTRATION(RegisterLineE)
