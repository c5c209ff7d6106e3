// Opcode line 0 (0x0000-0x0FFF): the immediate instructions (ORI, ANDI,
// SUBI, ADDI, EORI, CMPI and the CCR/SR forms), the bit instructions (BTST,
// BCHG, BCLR, BSET, static and dynamic) and MOVEP.
#include "cpu/m68k/alu.h"
#include "cpu/m68k/decoder.h"
#include "cpu/m68k/ea.h"

namespace m68k {

namespace {

// ---------------------------------------------------------------------------
// Immediate instructions.

enum ImmOp { kOri = 0, kAndi = 1, kSubi = 2, kAddi = 3, kEori = 5, kCmpi = 6 };

// ORI, ANDI and EORI without the flags (also the CCR and SR forms).
template <int Op>
constexpr uint32_t ImmLogic(uint32_t d, uint32_t imm) {
  if constexpr (Op == kOri) return d | imm;
  else if constexpr (Op == kAndi) return d & imm;
  else return d ^ imm;
}

// Computes the result and sets the flags for size S. The logic group sets them through SetLogic;
// the arithmetic group leaves them to the Alu helpers.
template <class T, int S, int Op>
M68K_INLINE uint32_t ImmOperate(uint32_t d, uint32_t imm) {
  if constexpr (Op == kOri || Op == kAndi || Op == kEori) {
    // The mask drops bits above the operand, so the flags and the result see S bytes only: EORI.b
    // of 0x0F with 0xFF gives 0xF0.
    const uint32_t r = ImmLogic<Op>(d, imm) & kMask<S>;
    SetLogic<T, S>(r);
    return r;
  } else if constexpr (Op == kAddi) {
    return AluAdd<T, S>(d, imm);
  } else if constexpr (Op == kSubi) {
    return AluSub<T, S>(d, imm);
  } else {
    AluCmp<T, S>(d, imm);
    // CMPI keeps only the flags; the unchanged operand is returned and OpImmediate does not write
    // it.
    return d;
  }
}

// Total cycles, instruction fetches included. CMPI is cheaper on memory because it has no write: a
// long costs 12 plus the address time, against 20 for ADDI.
template <int S, int Op, int K>
constexpr int ImmCycles() {
  if constexpr (K == kDn) {
    if constexpr (S == 4) return (Op == kAndi || Op == kCmpi) ? 14 : 16;
    else return 8;
  } else if constexpr (Op == kCmpi) {
    return (S == 4 ? 12 : 8) + EaTime<S>(K);
  } else {
    return (S == 4 ? 20 : 12) + EaTime<S>(K);
  }
}

// op #imm,<ea>: the immediate, then the destination's extension words, one
// read, the operation, one write (not CMPI), the register update.
template <class T, int S, int Op, int K>
void OpImmediate(uint32_t op) {
  Ea<T, S, kImm> imm;
  // Must come before dst.Resolve: both read from the instruction stream, and in the other order an
  // extension word of the destination would be taken as the immediate. The value ends up in
  // imm.addr.
  imm.Resolve(0);
  Ea<T, S, K> dst;
  dst.Resolve(op);
  const uint32_t d = dst.Read();
  const uint32_t r = ImmOperate<T, S, Op>(d, imm.addr);
  if constexpr (Op != kCmpi) dst.Write(r);
  dst.Commit();
  Charge<T>(ImmCycles<S, Op, K>());
}

// ORI/ANDI/EORI #imm,CCR: the low byte of the word, 20 cycles.
template <class T, int Op>
void OpImmediateCcr(uint32_t) {
  // A full word is fetched although only its low byte counts, so that pc moves past the whole
  // instruction.
  const uint32_t imm = Fetch16<T>() & 0xFFu;
  UnpackCcr<T>(ImmLogic<Op>(PackCcr<T>(), imm));
  Charge<T>(20);
}

// ORI/ANDI/EORI #imm,SR: privileged, 20 cycles, then the interrupt check.
template <class T, int Op>
void OpImmediateSr(uint32_t) {
  // Tested before the fetch, so in user mode the immediate is not read, SR stays as it was for the
  // exception and the 20 cycles are not charged here.
  if (!Supervisor<T>()) {
    M68kPrivilegeViolation<T>();
    return;
  }
  const uint32_t imm = Fetch16<T>();
  WriteSr<T>(ImmLogic<Op>(CurrentSr<T>(), imm));
  Charge<T>(20);
  // The new SR may carry a lower interrupt mask, so a pending interrupt can become acceptable at
  // this point.
  RequestIrqCheck<T>();
}

template <class T, int Op>
void RegisterImmediate(Decoder& d, const char* name) {
  // The operation number is bits 11-9 of the opcode: ADDI is 3, giving 0x0600. The value 4 would
  // give 0x0800, which belongs to the static bit instructions.
  const uint32_t group = static_cast<uint32_t>(Op) << 9;
  StaticFor<3>([&]<int Z>() {
    constexpr int S = Z == 0 ? 1 : Z == 1 ? 2 : 4;
    const std::string fam = std::string(name) + (S == 1 ? ".b" : S == 2 ? ".w" : ".l");
    const uint16_t id = d.Family(fam.c_str());
    StaticFor<kEaKinds>([&]<int K>() {
      if constexpr (IsDataAlterableKind(K))
        d.Set(group | static_cast<uint32_t>(Z) << 6 | EaField(K, 0), &OpImmediate<T, S, Op, K>, id, EaRegCount(K));
    });
  });
  // These two use the immediate's address field 0x3C, which is no alterable destination, so the
  // loop above leaves it free. Size field 0 selects CCR and 1 selects SR: ANDI to SR is 0x027C.
  if constexpr (Op == kOri || Op == kAndi || Op == kEori) {
    d.Set(group | 0x3C, &OpImmediateCcr<T, Op>, d.Family((std::string(name) + " to CCR").c_str()));
    d.Set(group | 0x7C, &OpImmediateSr<T, Op>, d.Family((std::string(name) + " to SR").c_str()));
  }
}

// ---------------------------------------------------------------------------
// Bit instructions.

enum BitOp { kBtst = 0, kBchg = 1, kBclr = 2, kBset = 3 };

// The tables are indexed by BitOp, so their order must follow the enum. On memory a static form
// costs 4 more than the dynamic one, for its extra word.
template <bool kStatic, int Op, int K>
constexpr int BitCycles() {
  if constexpr (K == kDn) {
    constexpr int dyn[4] = {6, 8, 10, 8};
    constexpr int stat[4] = {10, 12, 14, 12};
    return kStatic ? stat[Op] : dyn[Op];
  } else {
    const int base = kStatic ? (Op == kBtst ? 8 : 12) : (Op == kBtst ? 4 : 8);
    return base + EaTime<1>(K);
  }
}

// BTST must not come here: the last branch would set its bit.
template <int Op>
M68K_INLINE uint32_t BitOperate(uint32_t v, uint32_t bit) {
  if constexpr (Op == kBchg) return v ^ bit;
  else if constexpr (Op == kBclr) return v & ~bit;
  else return v | bit;
}

// BTST/BCHG/BCLR/BSET with the bit number from a word (kStatic) or from Dk
// (bits 11-9). Z := the tested bit is 0; nothing else changes.
template <class T, bool kStatic, int Op, int K>
void OpBit(uint32_t op) {
  auto& s = gCore<T>;
  // The static form's number word precedes the destination's extension words, so it is fetched
  // before dst.Resolve.
  const uint32_t number = kStatic ? Fetch16<T>() : D<T>(op >> 9);
  if constexpr (K == kDn) {
    uint32_t& r = D<T>(op);
    // A register operand is 32 bits wide and the number wraps at 32; memory operands are bytes and
    // wrap at 8. Number 43 means bit 11 in Dn but bit 3 in memory.
    const uint32_t bit = 1u << (number & 31);
    // Z reflects the old value, so it is set before r, a reference to the register itself, is
    // changed.
    s.z = (r & bit) == 0;
    if constexpr (Op != kBtst) r = BitOperate<Op>(r, bit);
  } else {
    Ea<T, 1, K> dst;
    dst.Resolve(op);
    const uint32_t bit = 1u << (number & 7);
    const uint32_t v = dst.Read();
    s.z = (v & bit) == 0;
    if constexpr (Op != kBtst) dst.Write(BitOperate<Op>(v, bit));
    dst.Commit();
  }
  Charge<T>(BitCycles<kStatic, Op, K>());
}

template <class T, bool kStatic, int Op>
void RegisterBits(Decoder& d, const char* name) {
  const uint16_t id = d.Family(name);
  StaticFor<kEaKinds>([&]<int K>() {
    // BTST writes nothing and so accepts the wider set of data operands; the other three need a
    // destination that can be written.
    constexpr bool ok = Op == kBtst ? IsDataKind(K) : IsDataAlterableKind(K);
    if constexpr (ok) {
      // The static form has one base. The dynamic form has one for each Dk in bits 11-9: BCLR D3
      // starts at 0x0100 + 0x0600 + 0x0080 = 0x0780.
      for (uint32_t k = 0; k < (kStatic ? 1u : 8u); ++k) {
        const uint32_t base = kStatic ? 0x0800u : (0x0100u | k << 9);
        d.Set(base | static_cast<uint32_t>(Op) << 6 | EaField(K, 0), &OpBit<T, kStatic, Op, K>, id, EaRegCount(K));
      }
    }
  });
}

// ---------------------------------------------------------------------------
// MOVEP: bytes of Dx to or from every second address from (d16,Ay).

template <class T, int S, bool kToMemory>
void OpMovep(uint32_t op) {
  const uint32_t ea = A<T>(op) + SignExtend<2>(Fetch16<T>());
  uint32_t& dx = D<T>(op >> 9);
  if constexpr (kToMemory) {
    const uint32_t v = dx;
    // The highest byte goes to the lowest address. For a long 0x11223344, ea gets 0x11, ea+2 gets
    // 0x22, ea+4 gets 0x33 and ea+6 gets 0x44.
    for (int i = S - 1, k = 0; i >= 0; --i, ++k)
      M68kMemWriteByte<T>(ea + 2u * static_cast<uint32_t>(k), (v >> (8 * i)) & 0xFFu);
  } else {
    uint32_t v = 0;
    for (int k = 0; k < S; ++k) v = v << 8 | M68kMemReadByte<T>(ea + 2u * static_cast<uint32_t>(k));
    // The word form replaces only the low half of Dx. No flags change in either direction.
    SetLow<S>(dx, v);
  }
  Charge<T>(S == 4 ? 24 : 16);
}

}  // namespace

template <class T>
void RegisterLine0(Decoder& d) {
  RegisterImmediate<T, kOri>(d, "ORI");
  RegisterImmediate<T, kAndi>(d, "ANDI");
  RegisterImmediate<T, kSubi>(d, "SUBI");
  RegisterImmediate<T, kAddi>(d, "ADDI");
  RegisterImmediate<T, kEori>(d, "EORI");
  RegisterImmediate<T, kCmpi>(d, "CMPI");

  RegisterBits<T, true, kBtst>(d, "BTST #");
  RegisterBits<T, true, kBchg>(d, "BCHG #");
  RegisterBits<T, true, kBclr>(d, "BCLR #");
  RegisterBits<T, true, kBset>(d, "BSET #");
  RegisterBits<T, false, kBtst>(d, "BTST Dn");
  RegisterBits<T, false, kBchg>(d, "BCHG Dn");
  RegisterBits<T, false, kBclr>(d, "BCLR Dn");
  RegisterBits<T, false, kBset>(d, "BSET Dn");

  // MOVEP sits in the address-register mode of the dynamic bit opcodes (0x0108 is 0x0100 with mode
  // 1), which those instructions cannot use. Each entry covers the eight Ay.
  const uint16_t movepW = d.Family("MOVEP.w"), movepL = d.Family("MOVEP.l");
  for (uint32_t x = 0; x < 8; ++x) {
    d.Set(0x0108 | x << 9, &OpMovep<T, 2, false>, movepW, 8);
    d.Set(0x0148 | x << 9, &OpMovep<T, 4, false>, movepL, 8);
    d.Set(0x0188 | x << 9, &OpMovep<T, 2, true>, movepW, 8);
    d.Set(0x01C8 | x << 9, &OpMovep<T, 4, true>, movepL, 8);
  }
  d.MarkLineComplete(0);
}

}  // namespace m68k

KIVO_M68K_INSTANTIATE_REGISTRATION(RegisterLine0)
