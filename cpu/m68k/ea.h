// Effective addresses: the twelve operand kinds, their extension words,
// accesses, address-register updates and effective-address times.
#pragma once
#include <cstdint>
#include <utility>

#include "cpu/m68k/core.h"

namespace m68k {

// Operand kinds. Modes 0-6 take a register from the opcode; kinds 7-11 are
// mode 7 with register field 0-4.
enum EaKind : int {
  kDn = 0,
  kAn = 1,
  kInd = 2,      // (An)
  kPostInc = 3,  // (An)+
  kPreDec = 4,   // -(An)
  kD16 = 5,      // (d16,An)
  kIdx = 6,      // (d8,An,Xn)
  kAbsW = 7,     // (xxx).W
  kAbsL = 8,     // (xxx).L
  kPcD16 = 9,    // (d16,PC)
  kPcIdx = 10,   // (d8,PC,Xn)
  kImm = 11,     // #imm
  kEaKinds = 12,
};

// The kind of a 6-bit mode/register field, or -1 for mode 7 registers 5-7.
constexpr int EaKindOf(uint32_t field) {
  const uint32_t mode = (field >> 3) & 7, reg = field & 7;
  if (mode < 7) return static_cast<int>(mode);
  return reg <= 4 ? static_cast<int>(7 + reg) : -1;
}
// The 6-bit field of kind K with register r (r ignored for kinds 7-11).
constexpr uint32_t EaField(int kind, uint32_t reg) {
  return kind < 7 ? static_cast<uint32_t>(kind) << 3 | (reg & 7) : 0x38u | static_cast<uint32_t>(kind - 7);
}
// Opcodes per kind that differ only in the register field: 8 for modes 0-6, 1 for mode 7.
constexpr int EaRegCount(int kind) { return kind < 7 ? 8 : 1; }

constexpr bool IsMemoryKind(int k) { return k >= kInd && k != kImm; }
constexpr bool IsDataKind(int k) { return k != kAn; }
constexpr bool IsAlterableKind(int k) { return k <= kAbsL; }
constexpr bool IsDataAlterableKind(int k) { return k == kDn || (k >= kInd && k <= kAbsL); }
constexpr bool IsMemoryAlterableKind(int k) { return k >= kInd && k <= kAbsL; }
constexpr bool IsControlKind(int k) { return k == kInd || (k >= kD16 && k <= kPcIdx); }

// Effective-address time of the published timing tables (byte/word | long).
template <int S>
constexpr int EaTime(int kind) {
  constexpr int bw[kEaKinds] = {0, 0, 4, 4, 6, 8, 10, 8, 12, 8, 10, 4};
  constexpr int l[kEaKinds] = {0, 0, 8, 8, 10, 12, 14, 12, 16, 12, 14, 8};
  return S == 4 ? l[kind] : bw[kind];
}

// The brief extension word: displacement (bits 7-0) plus the index register
// (bits 15-12: D0-D7, A0-A7), whole (bit 11 set) or its low word sign-extended.
// Bits 10-8 are ignored. Advances the program pointer by 2.
template <class T>
M68K_INLINE uint32_t DecodeIndexExtension() {
  const uint32_t ext = Fetch16<T>();
  const uint32_t index = Reg16<T>(ext >> 12);
  const uint32_t x = (ext & 0x800u) ? index : SignExtend<2>(index);
  return SignExtend<1>(ext) + x;
}

// Step of (An)+ and -(An): the operand size, 2 for bytes through A7.
template <int S>
M68K_INLINE uint32_t AddressStep(uint32_t reg) {
  if constexpr (S == 1) return (reg & 7) == 7 ? 2u : 1u;
  else return static_cast<uint32_t>(S);
}

// One operand of size S (1, 2, 4) and kind K.
//   Resolve(reg)  fetches the operand's extension words (the immediate too)
//                 and forms its address; no data access
//   Read()        reads the operand (register, immediate or memory)
//   Write(v)      writes it (Dn: the low S bytes; An: the whole register, so
//                 sign-extend first; memory: one access of size S)
//   Commit()      the address-register update of (An)+ and -(An); call it
//                 after the operand's last access
// Long memory operands of kind -(An) use the instance's -(An) word order
// (ReadLongPredec/WriteLongPredec); every other long is high word first.
template <class T, int S, int K>
struct Ea {
  static_assert(S == 1 || S == 2 || S == 4);
  static_assert(K >= 0 && K < kEaKinds);
  static constexpr int kTime = EaTime<S>(K);

  uint32_t reg = 0;
  uint32_t addr = 0;

  M68K_INLINE void Resolve(uint32_t r) {
    reg = r & 7;
    if constexpr (K == kInd || K == kPostInc) {
      addr = A<T>(reg);
    } else if constexpr (K == kPreDec) {
      addr = A<T>(reg) - AddressStep<S>(reg);
    } else if constexpr (K == kD16) {
      addr = A<T>(reg) + SignExtend<2>(Fetch16<T>());
    } else if constexpr (K == kIdx) {
      const uint32_t base = A<T>(reg);
      addr = base + DecodeIndexExtension<T>();
    } else if constexpr (K == kAbsW) {
      addr = SignExtend<2>(Fetch16<T>());
    } else if constexpr (K == kAbsL) {
      addr = Fetch32<T>();
    } else if constexpr (K == kPcD16) {
      const uint32_t base = gCore<T>.pc;
      addr = base + SignExtend<2>(Fetch16<T>());
    } else if constexpr (K == kPcIdx) {
      const uint32_t base = gCore<T>.pc;
      addr = base + DecodeIndexExtension<T>();
    } else if constexpr (K == kImm) {
      // Byte: the low byte of the extension word; long: two words, high first.
      if constexpr (S == 4) addr = Fetch32<T>();
      else addr = Fetch16<T>() & kMask<S>;
    }
  }

  M68K_INLINE uint32_t Read() const {
    if constexpr (K == kDn) return D<T>(reg) & kMask<S>;
    else if constexpr (K == kAn) return A<T>(reg) & kMask<S>;
    else if constexpr (K == kImm) return addr;
    else if constexpr (S == 4 && K == kPreDec) return ReadLongPredec<T>(addr);
    else return ReadMem<T, S>(addr);
  }

  M68K_INLINE void Write(uint32_t v) const {
    static_assert(K != kImm && K != kPcD16 && K != kPcIdx, "not alterable");
    if constexpr (K == kDn) SetLow<S>(D<T>(reg), v);
    else if constexpr (K == kAn) A<T>(reg) = v;
    else if constexpr (S == 4 && K == kPreDec) WriteLongPredec<T>(addr, v);
    else WriteMem<T, S>(addr, v);
  }

  M68K_INLINE void Commit() const {
    if constexpr (K == kPostInc) A<T>(reg) = addr + AddressStep<S>(reg);
    else if constexpr (K == kPreDec) A<T>(reg) = addr;
  }
};

// Calls f.template operator()<I>() for I = 0 .. N-1 (C++20 templated lambdas:
// StaticFor<kEaKinds>([&]<int K>() { ... });).
template <int N, class F>
M68K_INLINE constexpr void StaticFor(F&& f) {
  [&]<int... I>(std::integer_sequence<int, I...>) { (f.template operator()<I>(), ...); }(
      std::make_integer_sequence<int, N>{});
}

}  // namespace m68k
