// The Z80 instruction handlers, the seven dispatch tables, the instruction
// loop and Z80Exec.
//
// Every handler is one instantiation of a template over its opcode (and, for
// the DD/FD forms, the index register), so the operation and the operands are
// fixed at compile time. A handler finds z.Pc at the byte its table was
// entered with, moves it past the instruction (or re-bases it for a
// transfer), and takes its cycles from the running count z.SavedCycles; the
// instruction loop does the rest of the common epilogue, with the main
// table's handlers inlined into it.
#include <array>
#include <cstring>
#include <type_traits>
#include <utility>

#include "cpu/z80/z80_internal.h"

// The file is compiled without global common subexpression elimination:
// across the computed jumps of the instruction loop it hoists values into
// the shared dispatch and pushes the program counter out of its register.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC optimize("no-gcse")
#endif

using namespace z80;

namespace {

// ---------------------------------------------------------------------------
// Flag tables

constexpr bool Parity(unsigned v) {
  v ^= v >> 4;
  v ^= v >> 2;
  v ^= v >> 1;
  return !(v & 1);
}

constexpr std::array<uint8_t, 256> MakeSz(bool parity) {
  std::array<uint8_t, 256> t{};
  for (unsigned v = 0; v < 256; ++v) {
    uint8_t f = (v & (kS | kXY)) | (v == 0 ? kZ : 0);
    if (parity && Parity(v)) f |= kPV;
    t[v] = f;
  }
  return t;
}

constexpr std::array<uint8_t, 256> MakeIncDec(bool dec) {
  std::array<uint8_t, 256> t{};
  for (unsigned m = 0; m < 256; ++m) {
    unsigned r = (dec ? m - 1 : m + 1) & 0xFF;
    uint8_t f = (r & (kS | kXY)) | (r == 0 ? kZ : 0);
    if (!dec) {
      if ((m & 0x0F) == 0x0F) f |= kH;
      if (m == 0x7F) f |= kPV;
    } else {
      if ((m & 0x0F) == 0) f |= kH;
      if (m == 0x80) f |= kPV;
      f |= kN;
    }
    t[m] = f;
  }
  return t;
}

constexpr std::array<uint16_t, 2048> MakeDaa() {
  std::array<uint16_t, 2048> t{};
  for (unsigned i = 0; i < 2048; ++i) {
    unsigned a = i & 0xFF, c = (i >> 8) & 1, n = (i >> 9) & 1, h = (i >> 10) & 1;
    unsigned corr = (h || (a & 0x0F) > 9) ? 0x06 : 0;
    unsigned nc = 0;
    if (c || a > 0x99) {
      corr |= 0x60;
      nc = 1;
    }
    unsigned r = (n ? a - corr : a + corr) & 0xFF;
    unsigned nh = n ? (h && (a & 0x0F) < 6) : ((a & 0x0F) > 9);
    unsigned f = (r & (kS | kXY)) | (r == 0 ? kZ : 0) | (Parity(r) ? kPV : 0) | (n ? kN : 0) | (nh ? kH : 0) | nc;
    t[i] = static_cast<uint16_t>(r | (f << 8));
  }
  return t;
}

}  // namespace

constexpr std::array<uint8_t, 256> Z80SzTable = MakeSz(false);
constexpr std::array<uint8_t, 256> Z80SzpTable = MakeSz(true);
constexpr std::array<uint8_t, 256> Z80IncFlagTable = MakeIncDec(false);
constexpr std::array<uint8_t, 256> Z80DecFlagTable = MakeIncDec(true);
constexpr std::array<uint16_t, 2048> Z80DaaTable = MakeDaa();

namespace {

constexpr const auto& kSz = Z80SzTable;
constexpr const auto& kSzp = Z80SzpTable;
constexpr const auto& kInc = Z80IncFlagTable;
constexpr const auto& kDec = Z80DecFlagTable;
constexpr const auto& kDaa = Z80DaaTable;

// ---------------------------------------------------------------------------
// Where the handlers find the CPU. The table handlers work on the context
// itself. The plain instruction loop works on a LoopRegs: the program
// counter, the running count and the most used registers as locals (so that
// the compiler keeps them in host registers: a byte store into the Z80's RAM
// could alias any field of the context), written back to the context before
// anything outside the loop may look at them and read again after it.

struct LoopRegs {
  Z80Context& ctx;
  uint32_t Pc;
  int32_t SavedCycles;
  uint8_t A;
  uint8_t F;

  // Fixed while a slice runs (Z80SetFastRam refuses then).
  uint8_t* const FastRam;

  explicit LoopRegs(Z80Context& z) : ctx(z), FastRam(z.FastRam) { Load(); }
  [[gnu::always_inline]] void Load() {
    Pc = ctx.Pc;
    SavedCycles = ctx.SavedCycles;
    A = ctx.A;
    F = ctx.F;
  }
  [[gnu::always_inline]] void Store() const {
    ctx.Pc = Pc;
    ctx.SavedCycles = SavedCycles;
    ctx.A = A;
    ctx.F = F;
  }
};

template <class C>
constexpr bool kInLoop = std::is_same_v<C, LoopRegs>;

[[gnu::always_inline]] inline Z80Context& Ctx(Z80Context& z) { return z; }
[[gnu::always_inline]] inline Z80Context& Ctx(LoopRegs& r) { return r.ctx; }

using z80::Pop;
using z80::Push;
using z80::RdB;
using z80::RdW;
using z80::WrB;
using z80::WrW;

// The memory paths of the loop: the RAM window in line, the rest through the
// page handler with the registers handed over. The plain loop runs only while
// no listener is registered (nothing inside a slice registers one; the loop
// looks again at each slice-end resumption), so these need not test the hook
// point.
[[gnu::always_inline]] inline uint32_t RdB(LoopRegs& r, uint32_t a) {
  if (__builtin_expect(a <= r.ctx.FastRamLimit, 1)) return r.FastRam[a & r.ctx.FastRamMask];
  r.Store();
  const uint32_t v = r.ctx.ReadBytePages[a >> 8](a) & 0xFF;
  r.Load();
  return v;
}
[[gnu::always_inline]] inline uint32_t RdW(LoopRegs& r, uint32_t a) {
  if (__builtin_expect(a <= r.ctx.FastRamLimit, 1)) {
    const uint32_t o = a & r.ctx.FastRamMask;
    return r.FastRam[o] | (r.FastRam[(o + 1) & r.ctx.FastRamMask] << 8);
  }
  r.Store();
  const uint32_t v = r.ctx.ReadWordPages[a >> 8](a) & 0xFFFF;
  r.Load();
  return v;
}
[[gnu::always_inline]] inline void WrB(LoopRegs& r, uint32_t a, uint32_t v) {
  if (__builtin_expect(a <= r.ctx.FastRamLimit, 1)) {
    r.FastRam[a & r.ctx.FastRamMask] = static_cast<uint8_t>(v);
    return;
  }
  r.Store();
  r.ctx.WriteBytePages[a >> 8](a, v & 0xFF);
  r.Load();
}
[[gnu::always_inline]] inline void WrW(LoopRegs& r, uint32_t a, uint32_t v) {
  if (__builtin_expect(a <= r.ctx.FastRamLimit, 1)) {
    const uint32_t o = a & r.ctx.FastRamMask;
    r.FastRam[o] = static_cast<uint8_t>(v);
    r.FastRam[(o + 1) & r.ctx.FastRamMask] = static_cast<uint8_t>(v >> 8);
    return;
  }
  r.Store();
  r.ctx.WriteWordPages[a >> 8](a, v & 0xFFFF);
  r.Load();
}
[[gnu::always_inline]] inline void Push(LoopRegs& r, uint32_t v) {
  r.ctx.SP = static_cast<uint16_t>(r.ctx.SP - 2);
  WrW(r, r.ctx.SP, v);
}
[[gnu::always_inline]] inline uint32_t Pop(LoopRegs& r) {
  const uint32_t v = RdW(r, r.ctx.SP);
  r.ctx.SP = static_cast<uint16_t>(r.ctx.SP + 2);
  return v;
}
// A call that needs the whole context: fn(context, args...).
template <class F, class... Args>
[[gnu::always_inline]] inline void CallOut(Z80Context& z, F fn, Args... args) {
  fn(z, args...);
}
template <class F, class... Args>
[[gnu::always_inline]] inline void CallOut(LoopRegs& r, F fn, Args... args) {
  r.Store();
  fn(r.ctx, args...);
  r.Load();
}

// ---------------------------------------------------------------------------
// Basic helpers

template <class C>
[[gnu::always_inline]] inline uint32_t Fetch(C& z, uint32_t a) { return Ctx(z).FetchPages[(a >> 8) & 0xFF][a & 0xFF]; }
template <class C>
[[gnu::always_inline]] inline uint32_t Arg8(C& z, uint32_t k) { return Fetch(z, (z.Pc + k) & 0xFFFF); }
template <class C>
[[gnu::always_inline]] inline uint32_t Arg16(C& z, uint32_t k) {
  const uint32_t a = (z.Pc + k) & 0xFFFF;
  if (__builtin_expect((a & 0xFF) != 0xFF, 1)) {
    // Both bytes in one fetch page.
    const uint8_t* p = Ctx(z).FetchPages[(a >> 8) & 0xFF] + (a & 0xFF);
    return p[0] | (p[1] << 8);
  }
  return Arg8(z, k) | (Arg8(z, k + 1) << 8);
}
[[gnu::always_inline]] inline uint32_t Disp(uint32_t base, uint32_t d) { return (base + static_cast<uint32_t>(static_cast<int8_t>(d))) & 0xFFFF; }
template <class C>
[[gnu::always_inline]] inline void Adv(C& z, uint32_t n) { z.Pc = (z.Pc + n) & 0xFFFF; }
template <class C>
[[gnu::always_inline]] inline void Take(C& z, int32_t c) { z.SavedCycles -= c; }
// Sets the six flags and bits 5/3 from one byte.
template <class C>
[[gnu::always_inline]] inline void SetF(C& z, uint32_t f) {
  z.F = static_cast<uint8_t>(f & 0xD7);
  Ctx(z).FlagsXY = static_cast<uint8_t>(f);
}
// Sets the six flags, leaving bits 5/3 as they were.
template <class C>
[[gnu::always_inline]] inline void SetF6(C& z, uint32_t f) { z.F = static_cast<uint8_t>(f & 0xD7); }

// ---------------------------------------------------------------------------
// Registers. M selects what H, L and HL mean: 0 HL, 1 IX, 2 IY.

template <int M, class C>
[[gnu::always_inline]] inline uint16_t& Idx(C& z) {
  if constexpr (M == 0) return Ctx(z).HL;
  else if constexpr (M == 1) return Ctx(z).IX;
  else return Ctx(z).IY;
}

// 8-bit register by field number (0 B, 1 C, 2 D, 3 E, 4 H, 5 L, 7 A).
template <int R, int M, class C>
[[gnu::always_inline]] inline uint32_t GetR(C& z) {
  static_assert(R != 6);
  if constexpr (R == 0) return Ctx(z).BC >> 8;
  else if constexpr (R == 1) return Ctx(z).BC & 0xFF;
  else if constexpr (R == 2) return Ctx(z).DE >> 8;
  else if constexpr (R == 3) return Ctx(z).DE & 0xFF;
  else if constexpr (R == 4) return Idx<M>(z) >> 8;
  else if constexpr (R == 5) return Idx<M>(z) & 0xFF;
  else return z.A;
}
// Swaps two registers, each read and written at its own width: the
// compiler would otherwise read neighbouring registers in one wider load,
// which has to wait until the narrower stores of the instructions before it
// have gone to memory.
template <class T>
[[gnu::always_inline]] inline void Swap(T& a, T& b) {
  T x = a, y = b;
  asm("" : "+r"(x), "+r"(y));
  a = y;
  b = x;
}
// One half of a pair, written as the whole pair: a single-byte store into it
// would hold up the next instruction's load of the pair.
[[gnu::always_inline, maybe_unused]] inline void SetPair(uint16_t& r, uint32_t v) {
  uint16_t x = static_cast<uint16_t>(v);
  asm("" : "+r"(x));
  r = x;
}
[[gnu::always_inline]] inline void SetHi(uint16_t& r, uint32_t v) {
#if defined(__GNUC__) && defined(__x86_64__)
  // The new high byte merged into the pair in one step (a high-byte
  // register allows no REX prefix: both operands are among a, b, c, d).
  uint32_t x = r;
  asm("movb %b1, %h0" : "+Q"(x) : "Q"(v));
  r = static_cast<uint16_t>(x);
#else
  SetPair(r, (r & 0x00FF) | ((v & 0xFF) << 8));
#endif
}
[[gnu::always_inline]] inline void SetLo(uint16_t& r, uint32_t v) {
#if defined(__GNUC__) && defined(__x86_64__)
  // The new low byte merged into the pair in one step.
  uint32_t x = r;
  asm("movb %b1, %b0" : "+r"(x) : "r"(v));
  r = static_cast<uint16_t>(x);
#else
  SetPair(r, (r & 0xFF00) | (v & 0xFF));
#endif
}
template <int R, int M, class C>
[[gnu::always_inline]] inline void SetR(C& z, uint32_t v) {
  static_assert(R != 6);
  if constexpr (R == 0) SetHi(Ctx(z).BC, v);
  else if constexpr (R == 1) SetLo(Ctx(z).BC, v);
  else if constexpr (R == 2) SetHi(Ctx(z).DE, v);
  else if constexpr (R == 3) SetLo(Ctx(z).DE, v);
  else if constexpr (R == 4) SetHi(Idx<M>(z), v);
  else if constexpr (R == 5) SetLo(Idx<M>(z), v);
  else z.A = static_cast<uint8_t>(v);
}

// Register pairs: 0 BC, 1 DE, 2 HL/IX/IY, 3 SP (or AF for PUSH/POP).
template <int P, int M, class C>
[[gnu::always_inline]] inline uint32_t GetRp(C& z) {
  if constexpr (P == 0) return Ctx(z).BC;
  else if constexpr (P == 1) return Ctx(z).DE;
  else if constexpr (P == 2) return Idx<M>(z);
  else return Ctx(z).SP;
}
template <int P, int M, class C>
[[gnu::always_inline]] inline void SetRp(C& z, uint32_t v) {
  if constexpr (P == 0) Ctx(z).BC = static_cast<uint16_t>(v);
  else if constexpr (P == 1) Ctx(z).DE = static_cast<uint16_t>(v);
  else if constexpr (P == 2) Idx<M>(z) = static_cast<uint16_t>(v);
  else Ctx(z).SP = static_cast<uint16_t>(v);
}

// The memory operand of an (HL) form: HL, or IX+d / IY+d with d at Pc+1.
// Returns the address; ExtraLen is the displacement byte.
template <int M, class C>
[[gnu::always_inline]] inline uint32_t MemAddr(C& z) {
  if constexpr (M == 0) return Ctx(z).HL;
  else return Disp(Idx<M>(z), Arg8(z, 1));
}
template <int M>
constexpr uint32_t kDispLen = M == 0 ? 0 : 1;

// ---------------------------------------------------------------------------
// ALU

#if defined(__GNUC__) && defined(__x86_64__)
// ADD (OPN 0), ADC (1), SUB and CP (2, 7) and SBC (3) by the host's own byte
// add and subtract: its sign, zero, half-carry and carry flags sit where the
// Z80 has them (LAHF), and its overflow flag is P/V. Answers those five
// flags and sets result to the low byte.
template <int OPN>
[[gnu::always_inline]] inline uint32_t HostAlu(uint32_t a, uint32_t s, uint32_t carry, uint32_t& result) {
  uint32_t ax = a;  // AL the operand and then the result; AH the flags
  uint8_t o;
  if constexpr (OPN == 0) asm("addb %b2, %b0\n\tlahf\n\tseto %1" : "+a"(ax), "=q"(o) : "q"(s) : "cc");
  else if constexpr (OPN == 1)
    asm("btl $0, %3\n\tadcb %b2, %b0\n\tlahf\n\tseto %1" : "+a"(ax), "=q"(o) : "q"(s), "r"(carry) : "cc");
  else if constexpr (OPN == 3)
    asm("btl $0, %3\n\tsbbb %b2, %b0\n\tlahf\n\tseto %1" : "+a"(ax), "=q"(o) : "q"(s), "r"(carry) : "cc");
  else asm("subb %b2, %b0\n\tlahf\n\tseto %1" : "+a"(ax), "=q"(o) : "q"(s) : "cc");
  result = ax & 0xFF;
  return ((ax >> 8) & (kS | kZ | kH | kC)) | (static_cast<uint32_t>(o) << 2);
}
constexpr bool kHostAlu = true;
#else
template <int OPN>
uint32_t HostAlu(uint32_t, uint32_t, uint32_t, uint32_t&);
constexpr bool kHostAlu = false;
#endif

template <int OPN, class C>
[[gnu::always_inline]] inline void Alu(C& z, uint32_t s) {
  uint32_t a = z.A;
  if constexpr (kHostAlu && OPN <= 3) {
    // The host's flags hold nothing at bits 5 and 3: F needs no mask.
    uint32_t r;
    const uint32_t f = HostAlu<OPN>(a, s, z.F & kC, r) | (OPN >= 2 ? kN : 0);
    z.A = static_cast<uint8_t>(r);
    z.F = static_cast<uint8_t>(f);
    Ctx(z).FlagsXY = static_cast<uint8_t>(f | (r & kXY));
  } else if constexpr (kHostAlu && OPN == 7) {
    uint32_t r;
    const uint32_t f = HostAlu<7>(a, s, 0, r) | kN;
    z.F = static_cast<uint8_t>(f);
    Ctx(z).FlagsXY = static_cast<uint8_t>(f | (s & kXY));
  } else if constexpr (OPN == 0 || OPN == 1) {  // ADD, ADC
    uint32_t c = OPN == 1 ? (z.F & kC) : 0;
    uint32_t r = a + s + c;
    uint32_t f = kSz[r & 0xFF] | ((a ^ s ^ r) & kH) | (((a ^ r) & (s ^ r) & 0x80) >> 5) | (r >> 8);
    z.A = static_cast<uint8_t>(r);
    SetF(z, f);
  } else if constexpr (OPN == 2 || OPN == 3 || OPN == 7) {  // SUB, SBC, CP
    uint32_t c = OPN == 3 ? (z.F & kC) : 0;
    uint32_t r = a - s - c;
    uint32_t f = (kSz[r & 0xFF] & ~kXY) | kN | ((a ^ s ^ r) & kH) | (((a ^ s) & (a ^ r) & 0x80) >> 5) | ((r >> 8) & kC);
    if constexpr (OPN == 7) {
      f |= s & kXY;
    } else {
      f |= r & kXY;
      z.A = static_cast<uint8_t>(r);
    }
    SetF(z, f);
  } else if constexpr (OPN == 4) {
    z.A = static_cast<uint8_t>(a & s);
    SetF(z, kSzp[z.A] | kH);
  } else if constexpr (OPN == 5) {
    z.A = static_cast<uint8_t>(a ^ s);
    SetF(z, kSzp[z.A]);
  } else {
    z.A = static_cast<uint8_t>(a | s);
    SetF(z, kSzp[z.A]);
  }
}

template <class C>
[[gnu::always_inline]] inline uint32_t Inc8(C& z, uint32_t m) {
  SetF(z, (z.F & kC) | kInc[m]);
  return (m + 1) & 0xFF;
}
template <class C>
[[gnu::always_inline]] inline uint32_t Dec8(C& z, uint32_t m) {
  SetF(z, (z.F & kC) | kDec[m]);
  return (m - 1) & 0xFF;
}

template <class C>
[[gnu::always_inline]] inline uint32_t Add16(C& z, uint32_t a, uint32_t b) {
  uint32_t r = a + b;
  uint32_t f = (z.F & (kS | kZ | kPV)) | (((a ^ b ^ r) >> 8) & kH) | (r >> 16);
  z.F = static_cast<uint8_t>(f);
  Ctx(z).FlagsXY = static_cast<uint8_t>(r >> 8);
  return r & 0xFFFF;
}
template <class C>
[[gnu::always_inline]] inline uint32_t Adc16(C& z, uint32_t a, uint32_t b) {
  uint32_t r = a + b + (z.F & kC);
  uint32_t f = ((r >> 8) & kS) | ((r & 0xFFFF) == 0 ? kZ : 0) | (((a ^ b ^ r) >> 8) & kH) |
               ((~(a ^ b) & (a ^ r) & 0x8000) ? kPV : 0) | ((r >> 16) & kC);
  z.F = static_cast<uint8_t>(f);
  Ctx(z).FlagsXY = static_cast<uint8_t>(r >> 8);
  return r & 0xFFFF;
}
template <class C>
[[gnu::always_inline]] inline uint32_t Sbc16(C& z, uint32_t a, uint32_t b) {
  uint32_t r = a - b - (z.F & kC);
  uint32_t f = ((r >> 8) & kS) | ((r & 0xFFFF) == 0 ? kZ : 0) | (((a ^ b ^ r) >> 8) & kH) |
               (((a ^ b) & (a ^ r) & 0x8000) ? kPV : 0) | kN | ((r >> 16) & kC);
  z.F = static_cast<uint8_t>(f);
  Ctx(z).FlagsXY = static_cast<uint8_t>(r >> 8);
  return r & 0xFFFF;
}

// CB rotate/shift by operation field; sets all flags from the result.
template <int OPN, class C>
[[gnu::always_inline]] inline uint32_t Rot(C& z, uint32_t v) {
  uint32_t r, c;
  if constexpr (OPN == 0) { c = v >> 7; r = (v << 1) | c; }
  else if constexpr (OPN == 1) { c = v & 1; r = (v >> 1) | (c << 7); }
  else if constexpr (OPN == 2) { c = v >> 7; r = (v << 1) | (z.F & kC); }
  else if constexpr (OPN == 3) { c = v & 1; r = (v >> 1) | ((z.F & kC) << 7); }
  else if constexpr (OPN == 4) { c = v >> 7; r = v << 1; }
  else if constexpr (OPN == 5) { c = v & 1; r = (v >> 1) | (v & 0x80); }
  else if constexpr (OPN == 6) { c = v >> 7; r = (v << 1) | 1; }
  else { c = v & 1; r = v >> 1; }
  r &= 0xFF;
  SetF(z, kSzp[r] | c);
  return r;
}

// BIT b: bits 5/3 come from src only when b is 3 or 5 and the bit is set.
template <int B, class C>
[[gnu::always_inline]] inline void Bit(C& z, uint32_t v, uint32_t src) {
  uint32_t t = v & (1u << B);
  uint32_t f = (z.F & kC) | kH | (t ? 0 : (kZ | kPV)) | ((B == 7 && t) ? kS : 0);
  z.F = static_cast<uint8_t>(f);
  Ctx(z).FlagsXY = static_cast<uint8_t>((t && (B == 3 || B == 5)) ? (src & kXY) : 0);
}

template <int CC, class C>
[[gnu::always_inline]] inline bool Cond(C& z) {
  if constexpr (CC == 0) return !(z.F & kZ);
  else if constexpr (CC == 1) return z.F & kZ;
  else if constexpr (CC == 2) return !(z.F & kC);
  else if constexpr (CC == 3) return z.F & kC;
  else if constexpr (CC == 4) return !(z.F & kPV);
  else if constexpr (CC == 5) return z.F & kPV;
  else if constexpr (CC == 6) return !(z.F & kS);
  else return z.F & kS;
}

// ---------------------------------------------------------------------------
// Prefix dispatchers

template <unsigned OP, class C>
void OpCBBody(C& z);
template <unsigned OP, class C>
void OpEDEntry(C& z);

#define Z80_ROW(M, h) \
  M(h##0) M(h##1) M(h##2) M(h##3) M(h##4) M(h##5) M(h##6) M(h##7) M(h##8) M(h##9) M(h##A) M(h##B) M(h##C) M(h##D) M(h##E) M(h##F)
#define Z80_ALL(M)                                                                                              \
  Z80_ROW(M, 0x0) Z80_ROW(M, 0x1) Z80_ROW(M, 0x2) Z80_ROW(M, 0x3) Z80_ROW(M, 0x4) Z80_ROW(M, 0x5) Z80_ROW(M, 0x6) \
  Z80_ROW(M, 0x7) Z80_ROW(M, 0x8) Z80_ROW(M, 0x9) Z80_ROW(M, 0xA) Z80_ROW(M, 0xB) Z80_ROW(M, 0xC) Z80_ROW(M, 0xD) \
  Z80_ROW(M, 0xE) Z80_ROW(M, 0xF)

// The loop runs the CB and ED forms in line; the table handlers through
// their tables.
template <class C>
[[gnu::always_inline]] inline void PrefixCB(C& z) {
  if constexpr (kInLoop<C>) {
#define Z80_CB_CASE(n) \
  case n:              \
    OpCBBody<n>(z);    \
    break;
    switch (Arg8(z, 1)) { Z80_ALL(Z80_CB_CASE) }
#undef Z80_CB_CASE
  } else {
    Z80OpcodeTables.CB[Arg8(z, 1)](z);
  }
}
template <class C>
[[gnu::always_inline]] inline void PrefixED(C& z) {
  if constexpr (kInLoop<C>) {
#define Z80_ED_CASE(n) \
  case n:              \
    OpEDEntry<n>(z);   \
    break;
    switch (Arg8(z, 1)) { Z80_ALL(Z80_ED_CASE) }
#undef Z80_ED_CASE
  } else {
    Z80OpcodeTables.ED[Arg8(z, 1)](z);
  }
}
template <int M>
void PrefixIndex(Z80Context& z) {
  // A chain of DD and FD bytes costs 4 cycles and one byte each; the last
  // one decides the table. Handled in a loop so that long chains need no stack.
  const Z80Handler* table = M == 1 ? Z80OpcodeTables.DD : Z80OpcodeTables.FD;
  uint32_t op;
  for (;;) {
    Adv(z, 1);
    Take(z, 4);
    op = Fetch(z, z.Pc);
    if (op == 0xDD) table = Z80OpcodeTables.DD;
    else if (op == 0xFD) table = Z80OpcodeTables.FD;
    else break;
  }
  table[op](z);
}
template <int M>
void PrefixIndexCB(Z80Context& z) {
  (M == 1 ? Z80OpcodeTables.DDCB : Z80OpcodeTables.FDCB)[Arg8(z, 2)](z);
}

// ---------------------------------------------------------------------------
// Wait loops: how far back a branch may go to be one.
constexpr uint32_t kWaitLoopSpan = 64;

// DEC r and JR NZ back to it, the JR just taken to the DEC at z.Pc: the
// passes that still branch back and fit in the slice (16 cycles each, the
// slice's check after each instruction) are counted off; the flags are those
// of the last DEC. The register may be anything here: the JR's flags need
// not come from this DEC (a jump or a slice start at the JR), and a DEC from
// 0 gives 0xFF, so from v the passes that branch back are (v - 1) mod 256.
// False when the loop is not of that form.
template <class C>
[[gnu::always_inline]] inline bool CountDown(C& z) {
  const uint32_t op = Fetch(z, z.Pc);
  if ((op & 0xC7) != 0x05 || op == 0x35) return false;
  const uint32_t r = (op >> 3) & 7;
  uint16_t& pair = r < 2 ? Ctx(z).BC : r < 4 ? Ctx(z).DE : Ctx(z).HL;
  const bool high = (r & 1) == 0;
  const uint32_t v = r == 7 ? z.A : high ? pair >> 8 : pair & 0xFF;
  const uint32_t taken = (v - 1) & 0xFF;
  uint32_t n = z.SavedCycles < 0 ? 0 : static_cast<uint32_t>(z.SavedCycles) / 16;
  if (n > taken) n = taken;
  if (n == 0) return true;
  const uint32_t left = Dec8(z, (v - n + 1) & 0xFF);
  if (r == 7) z.A = static_cast<uint8_t>(left);
  else if (high) SetHi(pair, left);
  else pair = static_cast<uint16_t>((pair & 0xFF00) | left);
  Take(z, static_cast<int32_t>(16 * n));
  return true;
}

// ---------------------------------------------------------------------------
// Main table (M = 0) and the DD/FD forms (M = 1, 2) of the opcodes that use
// H, L, HL or (HL).

template <unsigned OP, int M, class C>
[[gnu::always_inline]] inline void OpMainBody(C& z) {
  constexpr unsigned x = OP >> 6, y = (OP >> 3) & 7, w = OP & 7, p = y >> 1, q = y & 1;
  if constexpr (x == 0) {
    if constexpr (w == 0) {
      if constexpr (y == 0) {  // NOP
        if (M == 0 && Z80Shortcuts.SkipNopRuns && !Z80Hooks.Active) {
          // A run shorter than eight inside the page in line: its NOPs
          // while the count after the last was not below zero (the slice's
          // check after each); a longer one, or one near the page's end,
          // in RunNops.
          const uint32_t at = z.Pc & 0xFF;
          uint64_t next = 0;
          if (at <= 0xF8) {
            std::memcpy(&next, Ctx(z).FetchPages[z.Pc >> 8] + at, 8);
            next >>= 8;  // the seven bytes after the NOP, the first lowest
          }
          if (next != 0) {
            uint32_t n = 1 + static_cast<uint32_t>(__builtin_ctzll(next)) / 8;
            const uint32_t most = z.SavedCycles < 0 ? 1 : static_cast<uint32_t>(z.SavedCycles) / 4 + 1;
            if (n > most) n = most;
            Adv(z, n);
            Take(z, static_cast<int32_t>(4 * n));
          } else {
            CallOut(z, RunNops);
          }
        } else {
          Adv(z, 1);
          Take(z, 4);
        }
      } else if constexpr (y == 1) {  // EX AF,AF'
        Swap(z.A, Ctx(z).A2);
        Swap(z.F, Ctx(z).F2);
        Swap(Ctx(z).FlagsXY, Ctx(z).FlagsXY2);
        Adv(z, 1);
        Take(z, 4);
      } else if constexpr (y == 2) {  // DJNZ e
        uint32_t b = ((Ctx(z).BC >> 8) - 1) & 0xFF;
        SetHi(Ctx(z).BC, b);
        if (b) {
          const uint32_t e = Arg8(z, 1);
          z.Pc = Disp((z.Pc + 2) & 0xFFFF, e);
          Take(z, 13);
          if (e == 0xFE && WaitLoopShortcuts() && z.SavedCycles >= 0) {
            // DJNZ to itself: the passes that still branch back and fit in
            // the slice (13 cycles each), the slice's check after each. When
            // the slice holds them all, the count is not below zero after
            // them and the pass that falls through follows at once.
            uint32_t n = static_cast<uint32_t>(z.SavedCycles) / 13;
            if (n >= b - 1) {
              Ctx(z).BC &= 0x00FF;
              Adv(z, 2);
              Take(z, static_cast<int32_t>(13 * (b - 1) + 8));
            } else {
              SetHi(Ctx(z).BC, b - n);
              Take(z, static_cast<int32_t>(13 * n));
            }
          }
        } else {
          Adv(z, 2);
          Take(z, 8);
        }
      } else if constexpr (y == 3) {  // JR e
        const uint32_t from = z.Pc;
        z.Pc = Disp((z.Pc + 2) & 0xFFFF, Arg8(z, 1));
        Take(z, 12);
        if (from - z.Pc <= kWaitLoopSpan && LoopProbes() && !LoopResting(z.SavedCycles, Ctx(z).Flow, z.Pc, from))
          CallOut(z, TrySkipWaitLoop, z.Pc, from);
      } else {  // JR cc,e
        if (Cond<y - 4>(z)) {
          const uint32_t from = z.Pc;
          const uint32_t e = Arg8(z, 1);
          z.Pc = Disp((z.Pc + 2) & 0xFFFF, e);
          Take(z, 12);
          if (from - z.Pc <= kWaitLoopSpan && LoopProbes()) {
            if constexpr (y == 4) {
              if (e == 0xFD && Z80Shortcuts.SkipWaitLoops) {
                if (CountDown(z)) return;
              }
            }
            if (!LoopResting(z.SavedCycles, Ctx(z).Flow, z.Pc, from)) CallOut(z, TrySkipWaitLoop, z.Pc, from);
          }
        } else {
          Adv(z, 2);
          Take(z, 7);
        }
      }
    } else if constexpr (w == 1) {
      if constexpr (q == 0) {  // LD rp,nn
        SetRp<p, M>(z, Arg16(z, 1));
        Adv(z, 3);
        Take(z, 10);
      } else {  // ADD HL,rp
        Idx<M>(z) = static_cast<uint16_t>(Add16(z, Idx<M>(z), GetRp<p, M>(z)));
        Adv(z, 1);
        Take(z, 11);
      }
    } else if constexpr (w == 2) {
      if constexpr (q == 0) {
        if constexpr (p == 0) { WrB(z, Ctx(z).BC, z.A); Adv(z, 1); Take(z, 7); }
        else if constexpr (p == 1) { WrB(z, Ctx(z).DE, z.A); Adv(z, 1); Take(z, 7); }
        else if constexpr (p == 2) { WrW(z, Arg16(z, 1), Idx<M>(z)); Adv(z, 3); Take(z, 16); }
        else { WrB(z, Arg16(z, 1), z.A); Adv(z, 3); Take(z, 13); }
      } else {
        if constexpr (p == 0) { z.A = static_cast<uint8_t>(RdB(z, Ctx(z).BC)); Adv(z, 1); Take(z, 7); }
        else if constexpr (p == 1) { z.A = static_cast<uint8_t>(RdB(z, Ctx(z).DE)); Adv(z, 1); Take(z, 7); }
        else if constexpr (p == 2) { Idx<M>(z) = static_cast<uint16_t>(RdW(z, Arg16(z, 1))); Adv(z, 3); Take(z, 16); }
        else { z.A = static_cast<uint8_t>(RdB(z, Arg16(z, 1))); Adv(z, 3); Take(z, 13); }
      }
    } else if constexpr (w == 3) {  // INC rp / DEC rp
      SetRp<p, M>(z, GetRp<p, M>(z) + (q == 0 ? 1u : 0xFFFFu));
      Adv(z, 1);
      Take(z, 6);
    } else if constexpr (w == 4 || w == 5) {  // INC r / DEC r
      if constexpr (y == 6) {
        uint32_t a = MemAddr<M>(z);
        uint32_t v = RdB(z, a);
        v = w == 4 ? Inc8(z, v) : Dec8(z, v);
        WrB(z, a, v);
        Adv(z, 1 + kDispLen<M>);
        Take(z, M == 0 ? 11 : 19);
      } else {
        uint32_t v = GetR<y, M>(z);
        SetR<y, M>(z, w == 4 ? Inc8(z, v) : Dec8(z, v));
        Adv(z, 1);
        Take(z, 4);
      }
    } else if constexpr (w == 6) {  // LD r,n
      if constexpr (y == 6) {
        uint32_t a = MemAddr<M>(z);
        WrB(z, a, Arg8(z, 1 + kDispLen<M>));
        Adv(z, 2 + kDispLen<M>);
        Take(z, M == 0 ? 10 : 15);
      } else {
        SetR<y, M>(z, Arg8(z, 1));
        Adv(z, 2);
        Take(z, 7);
      }
    } else {  // accumulator and flag operations
      uint32_t a = z.A;
      if constexpr (y == 0) {  // RLCA
        a = ((a << 1) | (a >> 7)) & 0xFF;
        z.F = static_cast<uint8_t>((z.F & (kS | kZ | kPV)) | (a & kC));
        Ctx(z).FlagsXY = static_cast<uint8_t>(a);
      } else if constexpr (y == 1) {  // RRCA: one rotate, the carry the bit brought round
        a = ((a >> 1) | (a << 7)) & 0xFF;
        z.F = static_cast<uint8_t>((z.F & (kS | kZ | kPV)) | (a >> 7));
        Ctx(z).FlagsXY = static_cast<uint8_t>(a);
      } else if constexpr (y == 2) {  // RLA
        uint32_t c = a >> 7;
        a = ((a << 1) | (z.F & kC)) & 0xFF;
        z.F = static_cast<uint8_t>((z.F & (kS | kZ | kPV)) | c);
        Ctx(z).FlagsXY = static_cast<uint8_t>(a);
      } else if constexpr (y == 3) {  // RRA
        uint32_t c = a & 1;
        a = (a >> 1) | ((z.F & kC) << 7);
        z.F = static_cast<uint8_t>((z.F & (kS | kZ | kPV)) | c);
        Ctx(z).FlagsXY = static_cast<uint8_t>(a);
      } else if constexpr (y == 4) {  // DAA
        uint32_t e = kDaa[a | ((z.F & kC) << 8) | ((z.F & kN) << 8) | ((z.F & kH) << 6)];
        a = e & 0xFF;
        SetF(z, e >> 8);
      } else if constexpr (y == 5) {  // CPL
        a ^= 0xFF;
        z.F = static_cast<uint8_t>((z.F & (kS | kZ | kPV | kC)) | kH | kN);
        Ctx(z).FlagsXY = static_cast<uint8_t>(a);
      } else if constexpr (y == 6) {  // SCF
        z.F = static_cast<uint8_t>((z.F & (kS | kZ | kPV)) | kC);
        Ctx(z).FlagsXY = static_cast<uint8_t>(a);
      } else {  // CCF: bits 5/3 stay as they were
        z.F = static_cast<uint8_t>((z.F & (kS | kZ | kPV)) | ((z.F & kC) << 4) | ((z.F & kC) ^ kC));
      }
      z.A = static_cast<uint8_t>(a);
      Adv(z, 1);
      Take(z, 4);
    }
  } else if constexpr (x == 1) {
    if constexpr (OP == 0x76) {  // HALT: the rest of the slice passes
      Ctx(z).Status |= kZ80Halted;
      Adv(z, 1);
      z.SavedCycles = -1;
      Ctx(z).Flow = kFlowStop;
    } else if constexpr (y == 6) {  // LD (HL),r: H and L themselves
      uint32_t a = MemAddr<M>(z);
      WrB(z, a, GetR<w, 0>(z));
      Adv(z, 1 + kDispLen<M>);
      Take(z, M == 0 ? 7 : 15);
    } else if constexpr (w == 6) {  // LD r,(HL): H and L themselves
      uint32_t a = MemAddr<M>(z);
      SetR<y, 0>(z, RdB(z, a));
      Adv(z, 1 + kDispLen<M>);
      Take(z, M == 0 ? 7 : 15);
    } else {  // LD r,r'
      SetR<y, M>(z, GetR<w, M>(z));
      Adv(z, 1);
      Take(z, 4);
    }
  } else if constexpr (x == 2) {  // ALU r
    if constexpr (w == 6) {
      Alu<y>(z, RdB(z, MemAddr<M>(z)));
      Adv(z, 1 + kDispLen<M>);
      Take(z, M == 0 ? 7 : 15);
    } else {
      Alu<y>(z, GetR<w, M>(z));
      Adv(z, 1);
      Take(z, 4);
    }
  } else {
    if constexpr (w == 0) {  // RET cc
      if (Cond<y>(z)) {
        z.Pc = Pop(z);
        Take(z, 11);
      } else {
        Adv(z, 1);
        Take(z, 5);
      }
    } else if constexpr (w == 1) {
      if constexpr (q == 0) {  // POP
        uint32_t v = Pop(z);
        if constexpr (p == 3) {
          z.A = static_cast<uint8_t>(v >> 8);
          z.F = static_cast<uint8_t>(v);
          Ctx(z).FlagsXY = static_cast<uint8_t>(v);
        } else {
          SetRp<p, M>(z, v);
        }
        Adv(z, 1);
        Take(z, 10);
      } else if constexpr (p == 0) {  // RET
        z.Pc = Pop(z);
        Take(z, 10);
      } else if constexpr (p == 1) {  // EXX
        Swap(Ctx(z).BC, Ctx(z).BC2);
        Swap(Ctx(z).DE, Ctx(z).DE2);
        Swap(Ctx(z).HL, Ctx(z).HL2);
        Adv(z, 1);
        Take(z, 4);
      } else if constexpr (p == 2) {  // JP (HL)
        z.Pc = Idx<M>(z);
        Take(z, 4);
      } else {  // LD SP,HL
        Ctx(z).SP = Idx<M>(z);
        Adv(z, 1);
        Take(z, 6);
      }
    } else if constexpr (w == 2) {  // JP cc,nn
      if (Cond<y>(z)) {
        const uint32_t from = z.Pc;
        z.Pc = Arg16(z, 1);
        Take(z, 10);
        if (M == 0 && from - z.Pc <= kWaitLoopSpan && LoopProbes() && !LoopResting(z.SavedCycles, Ctx(z).Flow, z.Pc, from))
          CallOut(z, TrySkipWaitLoop, z.Pc, from);
      } else {
        Adv(z, 3);
        Take(z, 10);
      }
    } else if constexpr (w == 3) {
      if constexpr (y == 0) {  // JP nn
        const uint32_t from = z.Pc;
        z.Pc = Arg16(z, 1);
        Take(z, 10);
        if (M == 0 && from - z.Pc <= kWaitLoopSpan && LoopProbes() && !LoopResting(z.SavedCycles, Ctx(z).Flow, z.Pc, from))
          CallOut(z, TrySkipWaitLoop, z.Pc, from);
      } else if constexpr (y == 1) {
        if constexpr (M == 0) PrefixCB(z);
        else PrefixIndexCB<M>(z);
      } else if constexpr (y == 2) {  // OUT (n),A: dropped
        Adv(z, 2);
        Take(z, 11);
      } else if constexpr (y == 3) {  // IN A,(n): reads 0
        z.A = 0;
        Adv(z, 2);
        Take(z, 11);
      } else if constexpr (y == 4) {  // EX (SP),HL
        uint32_t v = RdW(z, Ctx(z).SP);
        WrW(z, Ctx(z).SP, Idx<M>(z));
        Idx<M>(z) = static_cast<uint16_t>(v);
        Adv(z, 1);
        Take(z, 19);
      } else if constexpr (y == 5) {  // EX DE,HL
        Swap(Ctx(z).DE, Ctx(z).HL);
        Adv(z, 1);
        Take(z, 4);
      } else if constexpr (y == 6) {  // DI
        Ctx(z).IFF1 = Ctx(z).IFF2 = 0;
        Adv(z, 1);
        Take(z, 4);
        Ctx(z).Flow = kFlowDirect;
      } else {  // EI: the next instruction runs before any request is examined
        Ctx(z).ParkedCycles += z.SavedCycles;
        Ctx(z).IFF1 = Ctx(z).IFF2 = kZ80LineIrq;
        Adv(z, 1);
        z.SavedCycles = -4;
        Ctx(z).Flow = kFlowDirect;
      }
    } else if constexpr (w == 4) {  // CALL cc,nn
      if (Cond<y>(z)) {
        Push(z, (z.Pc + 3) & 0xFFFF);
        z.Pc = Arg16(z, 1);
        Take(z, 17);
      } else {
        Adv(z, 3);
        Take(z, 10);
      }
    } else if constexpr (w == 5) {
      if constexpr (q == 0) {  // PUSH
        uint32_t v;
        if constexpr (p == 3) v = PackAf(z.A, z.F, Ctx(z).FlagsXY);
        else v = GetRp<p, M>(z);
        Push(z, v);
        Adv(z, 1);
        Take(z, 11);
      } else if constexpr (p == 0) {  // CALL nn
        Push(z, (z.Pc + 3) & 0xFFFF);
        z.Pc = Arg16(z, 1);
        Take(z, 17);
      } else if constexpr (p == 1) {
        CallOut(z, PrefixIndex<1>);
      } else if constexpr (p == 2) {
        PrefixED(z);
      } else {
        CallOut(z, PrefixIndex<2>);
      }
    } else if constexpr (w == 6) {  // ALU n
      Alu<y>(z, Arg8(z, 1));
      Adv(z, 2);
      Take(z, 7);
    } else {  // RST
      Push(z, (z.Pc + 1) & 0xFFFF);
      z.Pc = OP & 0x38;
      Take(z, 11);
    }
  }
}

// The table entry of a main or DD/FD opcode.
template <unsigned OP, int M>
void OpMain(Z80Context& z) {
  OpMainBody<OP, M>(z);
}

// ---------------------------------------------------------------------------
// CB table

// The rotate and shift (x 0), RES (x 2) and SET (x 3) groups of the CB tables.
template <unsigned X, unsigned Y, class C>
[[gnu::always_inline]] inline uint32_t CbAlter(C& z, uint32_t v) {
  if constexpr (X == 0) return Rot<Y>(z, v);
  else if constexpr (X == 2) return v & ~(1u << Y);
  else return v | 1u << Y;
}

template <unsigned OP, class C>
[[gnu::always_inline]] inline void OpCBBody(C& z) {
  constexpr unsigned x = OP >> 6, y = (OP >> 3) & 7, w = OP & 7;
  if constexpr (w == 6) {
    uint32_t a = Ctx(z).HL;
    uint32_t v = RdB(z, a);
    if constexpr (x == 1) {
      Bit<y>(z, v, a >> 8);
      Adv(z, 2);
      Take(z, 12);
    } else {
      WrB(z, a, CbAlter<x, y>(z, v));
      Adv(z, 2);
      Take(z, 15);
    }
  } else {
    uint32_t v = GetR<w, 0>(z);
    if constexpr (x == 1)
      Bit<y>(z, v, v);
    else
      SetR<w, 0>(z, CbAlter<x, y>(z, v));
    Adv(z, 2);
    Take(z, 8);
  }
}

template <unsigned OP>
void OpCB(Z80Context& z) {
  OpCBBody<OP>(z);
}

// DDCB / FDCB table: Pc at the CB byte, displacement after it, opcode after that.
template <unsigned OP, int M, class C>
void OpIndexCB(C& z) {
  constexpr unsigned x = OP >> 6, y = (OP >> 3) & 7, w = OP & 7;
  uint32_t a = Disp(Idx<M>(z), Arg8(z, 1));
  uint32_t v = RdB(z, a);
  if constexpr (x == 1) {
    Bit<y>(z, v, a >> 8);
    Adv(z, 3);
    Take(z, 16);
  } else {
    v = CbAlter<x, y>(z, v);
    if constexpr (w != 6) SetR<w, 0>(z, v);
    WrB(z, a, v);
    Adv(z, 3);
    Take(z, 19);
  }
}

// ---------------------------------------------------------------------------
// ED table

// One block-transfer step of LDI/LDD; D is +1 or -1.
template <int D, class C>
[[gnu::always_inline]] inline void LdStep(C& z) {
  uint32_t v = RdB(z, Ctx(z).HL);
  WrB(z, Ctx(z).DE, v);
  Ctx(z).HL = static_cast<uint16_t>(Ctx(z).HL + D);
  Ctx(z).DE = static_cast<uint16_t>(Ctx(z).DE + D);
  Ctx(z).BC = static_cast<uint16_t>(Ctx(z).BC - 1);
}

// One compare step of CPI/CPD; sets S, Z, H, N and P/V, keeps C and bits 5/3.
template <int D, class C>
[[gnu::always_inline]] inline uint32_t CpStep(C& z) {
  uint32_t v = RdB(z, Ctx(z).HL);
  uint32_t r = (z.A - v) & 0xFF;
  Ctx(z).HL = static_cast<uint16_t>(Ctx(z).HL + D);
  Ctx(z).BC = static_cast<uint16_t>(Ctx(z).BC - 1);
  z.F = static_cast<uint8_t>((z.F & kC) | kN | (r & kS) | (r == 0 ? kZ : 0) | ((z.A ^ v ^ r) & kH) | (Ctx(z).BC ? kPV : 0));
  return v;
}

// One step of the block input (IN=true) or output forms; returns the flags of
// the single form (without bits 5/3).
template <bool IN, int D, class C>
[[gnu::always_inline]] inline uint32_t IoStep(C& z) {
  uint32_t f;
  if constexpr (IN) {
    WrB(z, Ctx(z).HL, 0);
    Ctx(z).HL = static_cast<uint16_t>(Ctx(z).HL + D);
    uint32_t b = ((Ctx(z).BC >> 8) - 1) & 0xFF;
    SetHi(Ctx(z).BC, b);
    f = kSzp[b] & ~kXY;
  } else {
    uint32_t v = RdB(z, Ctx(z).HL);
    Ctx(z).HL = static_cast<uint16_t>(Ctx(z).HL + D);
    uint32_t b = ((Ctx(z).BC >> 8) - 1) & 0xFF;
    SetHi(Ctx(z).BC, b);
    f = (kSzp[b] & ~kXY) | (((Ctx(z).HL & 0xFF) + v) > 0xFF ? (kH | kC) : 0) | ((v & 0x80) ? kN : 0);
  }
  return f;
}

template <unsigned OP, class C>
[[gnu::always_inline]] inline void OpEDBody(C& z) {
  constexpr unsigned x = OP >> 6, y = (OP >> 3) & 7, w = OP & 7, p = y >> 1, q = y & 1;
  if constexpr (x == 1) {
    if constexpr (w == 0) {  // IN r,(C) / IN (C): the input byte is 0
      if constexpr (y != 6) SetR<y, 0>(z, 0);
      SetF(z, (z.F & kC) | kZ | kPV);
      Adv(z, 2);
      Take(z, 12);
    } else if constexpr (w == 1) {  // OUT (C),r: dropped
      Adv(z, 2);
      Take(z, 12);
    } else if constexpr (w == 2) {
      if constexpr (q == 0) Ctx(z).HL = static_cast<uint16_t>(Sbc16(z, Ctx(z).HL, GetRp<p, 0>(z)));
      else Ctx(z).HL = static_cast<uint16_t>(Adc16(z, Ctx(z).HL, GetRp<p, 0>(z)));
      Adv(z, 2);
      Take(z, 15);
    } else if constexpr (w == 3) {
      if constexpr (q == 0) WrW(z, Arg16(z, 2), GetRp<p, 0>(z));
      else SetRp<p, 0>(z, RdW(z, Arg16(z, 2)));
      Adv(z, 4);
      Take(z, 20);
    } else if constexpr (w == 4) {  // NEG
      uint32_t s = z.A;
      z.A = 0;
      Alu<2>(z, s);
      Adv(z, 2);
      Take(z, 8);
    } else if constexpr (w == 5) {  // RETN, RETI
      z.Pc = Pop(z);
      Ctx(z).IFF2 = Ctx(z).IFF1;
      Take(z, 14);
    } else if constexpr (w == 6) {  // IM
      Ctx(z).IM = (y & 3) == 2 ? 1 : (y & 3) == 3 ? 2 : 0;
      Adv(z, 2);
      Take(z, 8);
    } else {
      if constexpr (y == 0) { Ctx(z).I = z.A; Adv(z, 2); Take(z, 9); }
      else if constexpr (y == 1) { Ctx(z).R = z.A; Adv(z, 2); Take(z, 9); }
      else if constexpr (y == 2 || y == 3) {  // LD A,I / LD A,R
        uint32_t v;
        if constexpr (y == 2) {
          v = Ctx(z).I;
        } else {
          uint32_t elapsed = Ctx(z).Odometer + static_cast<uint32_t>(Ctx(z).SliceCycles) - static_cast<uint32_t>(z.SavedCycles);
          v = (Ctx(z).R + elapsed / 4) & 0x7F;
        }
        z.A = static_cast<uint8_t>(v);
        SetF(z, (z.F & kC) | kSz[v] | (Ctx(z).IFF2 ? kPV : 0));
        Adv(z, 2);
        Take(z, 9);
      } else {  // RRD (y 4), RLD (y 5)
        uint32_t m = RdB(z, Ctx(z).HL);
        uint32_t a = z.A, nm;
        if constexpr (y == 4) {
          nm = ((a << 4) | (m >> 4)) & 0xFF;
          a = (a & 0xF0) | (m & 0x0F);
        } else {
          nm = ((m << 4) | (a & 0x0F)) & 0xFF;
          a = (a & 0xF0) | (m >> 4);
        }
        z.A = static_cast<uint8_t>(a);
        SetF(z, (z.F & kC) | kSzp[a]);
        WrB(z, Ctx(z).HL, nm);
        Adv(z, 2);
        Take(z, 18);
      }
    }
  } else {  // x == 2, y >= 4, w <= 3: block instructions
    constexpr int D = (y & 1) ? -1 : 1;
    constexpr bool repeat = y >= 6;
    if constexpr (w == 0) {  // LDI LDD LDIR LDDR
      for (;;) {
        LdStep<D>(z);
        if (!repeat || Ctx(z).BC == 0) {
          SetF6(z, (z.F & (kS | kZ | kC)) | (Ctx(z).BC ? kPV : 0));
          Adv(z, 2);
          Take(z, 16);
          return;
        }
        Take(z, 21);
        if (z.SavedCycles < 0) {
          SetF6(z, (z.F & (kS | kZ | kC)) | kPV);
          Ctx(z).Flow = kFlowStop;
          return;
        }
      }
    } else if constexpr (w == 1) {  // CPI CPD CPIR CPDR
      for (;;) {
        uint32_t v = CpStep<D>(z);
        if (!repeat || Ctx(z).BC == 0 || v == z.A) {
          Adv(z, 2);
          Take(z, 16);
          return;
        }
        Take(z, 21);
        if (z.SavedCycles < 0) {
          Ctx(z).Flow = kFlowStop;
          return;
        }
      }
    } else {  // INI IND INIR INDR (w 2), OUTI OUTD OTIR OTDR (w 3)
      for (;;) {
        uint32_t f = IoStep<w == 2, D>(z);
        uint32_t b = Ctx(z).BC >> 8;
        if (!repeat) {
          SetF6(z, f);
          Adv(z, 2);
          Take(z, 16);
          return;
        }
        if (b == 0) {
          SetF(z, (f & (kH | kC | kN)) | kZ | kPV);
          Adv(z, 2);
          Take(z, 16);
          return;
        }
        Take(z, 21);
        if (z.SavedCycles < 0) {
          SetF(z, (f & (kH | kC | kN)) | (b & kS) | (b & kXY));
          Ctx(z).Flow = kFlowStop;
          return;
        }
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Tables

// The opcodes that have their own DD/FD form: those that use H, L, HL or
// (HL), EX DE,HL excepted, and CB.
constexpr bool HasIndexForm(unsigned op) {
  struct Range { unsigned lo, hi; };
  constexpr Range ranges[] = {{0x09, 0x09}, {0x19, 0x19}, {0x21, 0x26}, {0x29, 0x2E}, {0x34, 0x36}, {0x39, 0x39},
                              {0x44, 0x46}, {0x4C, 0x4E}, {0x54, 0x56}, {0x5C, 0x5E}, {0x60, 0x75}, {0x77, 0x77},
                              {0x7C, 0x7E}, {0x84, 0x86}, {0x8C, 0x8E}, {0x94, 0x96}, {0x9C, 0x9E}, {0xA4, 0xA6},
                              {0xAC, 0xAE}, {0xB4, 0xB6}, {0xBC, 0xBE}, {0xCB, 0xCB}, {0xE1, 0xE1}, {0xE3, 0xE3},
                              {0xE5, 0xE5}, {0xE9, 0xE9}, {0xF9, 0xF9}};
  for (const auto& r : ranges)
    if (op >= r.lo && op <= r.hi) return true;
  return false;
}

constexpr int CountIndexForms() {
  int n = 0;
  for (unsigned op = 0; op < 256; ++op) n += HasIndexForm(op);
  return n;
}
static_assert(CountIndexForms() == 86);

constexpr bool EdDefined(unsigned op) {
  unsigned x = op >> 6, y = (op >> 3) & 7, w = op & 7;
  if (x == 1) return !(op == 0x77 || op == 0x7F);
  if (x == 2) return y >= 4 && w <= 3;
  return false;
}

template <size_t... I>
constexpr std::array<Z80Handler, 256> MainTable(std::index_sequence<I...>) {
  return {&OpMain<I, 0>...};
}
template <int M, size_t... I>
constexpr std::array<Z80Handler, 256> IndexTable(std::index_sequence<I...>) {
  return {(HasIndexForm(I) ? &OpMain<I, M> : &OpMain<I, 0>)...};
}
template <size_t... I>
constexpr std::array<Z80Handler, 256> CBTable(std::index_sequence<I...>) {
  return {&OpCB<I>...};
}
template <int M, size_t... I>
constexpr std::array<Z80Handler, 256> IndexCBTable(std::index_sequence<I...>) {
  return {&OpIndexCB<I, M, Z80Context>...};
}
// Undefined ED codes are the main table's NOP: with the ED dispatcher leaving
// the PC on ED, ED xx runs as a one-byte, 4-cycle instruction followed by xx.
// The mirrors share one handler: NEG, RETN/RETI and the three IM modes.
constexpr unsigned EdCanonical(unsigned op) {
  if ((op & 0xC7) == 0x44) return 0x44;
  if ((op & 0xC7) == 0x45) return 0x45;
  if ((op & 0xC7) == 0x46) {
    unsigned y = (op >> 3) & 3;
    return y == 2 ? 0x56 : y == 3 ? 0x5E : 0x46;
  }
  return op;
}
template <unsigned OP>
void OpED(Z80Context& z) {
  OpEDBody<OP>(z);
}
// An ED code as the ED table runs it.
template <unsigned OP, class C>
[[gnu::always_inline]] inline void OpEDEntry(C& z) {
  if constexpr (EdDefined(OP)) OpEDBody<EdCanonical(OP)>(z);
  else OpMainBody<0x00, 0>(z);
}
template <unsigned OP>
constexpr Z80Handler EdEntry() {
  if constexpr (EdDefined(OP)) return &OpED<EdCanonical(OP)>;
  else return &OpMain<0x00, 0>;
}
template <size_t... I>
constexpr std::array<Z80Handler, 256> EDTable(std::index_sequence<I...>) {
  return {EdEntry<I>()...};
}

template <typename T>
constexpr void CopyTable(Z80Handler (&dst)[256], const T& src) {
  for (size_t i = 0; i < 256; ++i) dst[i] = src[i];
}

constexpr Z80OpcodeTableSet BuildTables() {
  Z80OpcodeTableSet t{};
  auto seq = std::make_index_sequence<256>{};
  CopyTable(t.Main, MainTable(seq));
  CopyTable(t.CB, CBTable(seq));
  CopyTable(t.ED, EDTable(seq));
  CopyTable(t.DD, IndexTable<1>(seq));
  CopyTable(t.FD, IndexTable<2>(seq));
  CopyTable(t.DDCB, IndexCBTable<1>(seq));
  CopyTable(t.FDCB, IndexCBTable<2>(seq));
  return t;
}

}  // namespace

constinit const Z80OpcodeTableSet Z80OpcodeTables = BuildTables();

// ---------------------------------------------------------------------------
// The execution loop

namespace {

inline uint32_t FetchOp(const Z80Context& z) { return z.FetchPages[(z.Pc >> 8) & 0xFF][z.Pc & 0xFF]; }
// The loop's opcode fetch at a 16-bit PC. The page number is taken from the
// PC's second byte in one step: the compiler would follow that step with a
// needless zero extension.
template <class C>
[[gnu::always_inline]] inline uint32_t FetchNext(C& z) {
#if defined(__GNUC__) && defined(__x86_64__)
  // A high-byte source register allows no REX prefix: the source is one of
  // a, b, c, d and the result one of the eight legacy registers.
  uint64_t page;
  asm("movzbl %h1, %k0" : "=R"(page) : "Q"(z.Pc));
  return Ctx(z).FetchPages[page][z.Pc & 0xFF];
#else
  return Fetch(z, z.Pc);
#endif
}

// One main-table instruction with its handler inlined; true when it left a
// signal in the context's Flow.
template <unsigned OP, class C>
[[gnu::always_inline]] inline bool Step(C& z) {
  OpMainBody<OP, 0>(z);
  if constexpr (MaySignal(OP)) return Ctx(z).Flow != 0;
  else return false;
}

// What the loop works on: the context itself (Hooked: a listener may look at
// the registers at every instruction) or a LoopRegs (the plain loop).
template <bool Hooked>
[[gnu::always_inline]] inline auto LoopView(Z80Context& z) -> std::conditional_t<Hooked, Z80Context&, LoopRegs> {
  if constexpr (Hooked) return z;
  else return LoopRegs(z);
}

}  // namespace

// Runs the slice from the instruction op (fetched, its exec hook called).
// Hooked: the exec hook before every instruction. Without it the hook point
// is looked at only where the slice resumes after a slice-end check (nothing
// inside a slice turns it on: a listener is registered by the tools between
// runs or from inside a hook); the hooked loop then takes over there.
template <bool Hooked>
uint32_t Z80RunLoop(Z80Context& z, uint32_t op) {
  auto&& r = LoopView<Hooked>(z);
  using C = std::remove_reference_t<decltype(r)>;
  // Threaded: every opcode's code ends in its own fetch, slice check and jump
  // to the next opcode's code.
#define Z80_ADDRESS(n) &&op_##n,
#define Z80_CODE(n)                                                      \
  op_##n : if (Step<n>(r)) goto signal;                                  \
  op = FetchNext(r);                                                     \
  if (r.SavedCycles < 0) goto sliceEnd;                                  \
  if constexpr (Hooked) {                                                \
    if (Z80Hooks.Active) Z80Hooks.Dispatch(CpuHookEvent::kExec, r.Pc, 0); \
  }                                                                      \
  goto* code[op];
  static const void* const kCode[256] = {Z80_ALL(Z80_ADDRESS)};
  // The table's address in a register of its own (else every dispatch
  // forms it again).
  const void* const* code = kCode;
  asm("" : "+r"(code));
  goto* code[op & 0xFF];
  Z80_ALL(Z80_CODE)
#undef Z80_CODE
#undef Z80_ADDRESS

signal: {
  const uint32_t flow = z.Flow;
  z.Flow = 0;
  if (flow != kFlowStop) {
    op = Fetch(r, r.Pc);  // EI, DI: the next instruction follows at once
    goto* code[op];
  }
  // HALT or a cut block repeat ends the slice, unless a reset was asked
  // for meanwhile: then the slice goes on from the reset state.
  if (!z.PendingReset) {
    if constexpr (kInLoop<C>) r.Store();
    return kZ80LoopStopped;
  }
  op = Fetch(r, r.Pc);
  if (r.SavedCycles >= 0) {
    if constexpr (Hooked) {
      if (Z80Hooks.Active) Z80Hooks.Dispatch(CpuHookEvent::kExec, r.Pc, 0);
    }
    goto* code[op];
  }
}
sliceEnd:
  // Slice end: give back parked cycles; resume when some remain.
  r.SavedCycles += z.ParkedCycles;
  z.ParkedCycles = 0;
  if constexpr (kInLoop<C>) r.Store();
  if (z.SavedCycles < 0) return kZ80LoopStopped;
  if (z.PendingReset) {
    // After a reset from inside the slice the CPU starts afresh: the
    // tools see its first instruction.
    Z80ApplyPendingReset(z);
    Z80ServiceInterrupts(z);
    op = FetchOp(z);
    if (Z80Hooks.Active) Z80Hooks.Dispatch(CpuHookEvent::kExec, z.Pc, 0);
  } else {
    if (Z80InterruptDue(z)) Z80ServiceInterrupts(z);
    op = FetchOp(z);
  }
  if (!Hooked && Z80Hooks.Active) return op;
  if constexpr (kInLoop<C>) r.Load();
  goto* code[op];
}

#undef Z80_ALL
#undef Z80_ROW

template uint32_t Z80RunLoop<false>(Z80Context& z, uint32_t op);
template uint32_t Z80RunLoop<true>(Z80Context& z, uint32_t op);

// ---------------------------------------------------------------------------
// A slice

int32_t Z80Exec(Z80Context* zp, uint32_t target) {
  Z80Context& z = *zp;
  if (target <= z.Odometer) return -1;
  if (z.InExec) return 0;  // nested call from a page handler or hook
  uint32_t n = target - z.Odometer;
  // The count is signed; a target far ahead runs in the largest safe slice.
  z.SavedCycles = n - 1 > 0x3FFFFFFFu ? 0x3FFFFFFF : static_cast<int32_t>(n - 1);
  z.InExec = 1;
  z.Flow = 0;

  if (Z80InterruptDue(z)) Z80ServiceInterrupts(z);  // the common case needs no call
  if (z.PendingReset) Z80ApplyPendingReset(z);
  if (z.Status & kZ80Halted) {
    z.Odometer += static_cast<uint32_t>(z.SavedCycles);
    z.InExec = 0;
    return 0;
  }
  z.Status |= kZ80Running;
  z.ParkedCycles = 0;
  z.SliceCycles = z.SavedCycles;

  uint32_t op = FetchOp(z);
  if (Z80Hooks.Active) Z80Hooks.Dispatch(CpuHookEvent::kExec, z.Pc, 0);
  if (Z80Hooks.Active) {
    Z80RunLoop<true>(z, op);
  } else if (!(Z80Shortcuts.ResumeWaitLoops && MayResumeWaitLoop(z) && ResumeWaitLoop(z))) {
    // A slice that starts on a NOP (the Z80 in an empty RAM) crosses the
    // run at once, as the NOP's handler would (one NOP at least); the rest
    // of the slice, when that left some, runs in the loop.
    bool ran = false;
    if (op == 0 && Z80Shortcuts.SkipNopRuns) {
      RunNops(z);
      op = FetchOp(z);
      ran = true;
    }
    if (!ran || z.SavedCycles >= 0) {
      op = Z80RunLoop<false>(z, op);
      if (op != kZ80LoopStopped) Z80RunLoop<true>(z, op);
    }
  }
  // Slice stop.
  if (z.PendingReset) Z80ApplyPendingReset(z);
  z.Odometer += static_cast<uint32_t>(z.SliceCycles) - static_cast<uint32_t>(z.SavedCycles);
  z.Status &= ~kZ80Running;
  if (z.Status & kZ80Halted) z.Odometer -= 1;
  z.InExec = 0;
  return 0;
}
