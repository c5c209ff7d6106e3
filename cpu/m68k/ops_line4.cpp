// Opcode line 4 (0x4000-0x4FFF): the single-operand instructions (NEGX, CLR,
// NEG, NOT, TST, NBCD, TAS, SWAP, EXT), the status-register moves, LEA, PEA,
// JMP, JSR, CHK, MOVEM, and the traps, returns and processor control of the
// 0x4E40-0x4E77 block (TRAP, LINK, UNLK, MOVE USP, RESET, NOP, STOP, RTE,
// RTS, TRAPV, RTR).
#include "cpu/m68k/ops_line49_common.h"

namespace m68k {

namespace {

// ---------------------------------------------------------------------------
// Single-operand instructions.

enum UnaryOp { kNegx, kClr, kNeg, kNot, kTst };

template <int S, int Op, int K>
constexpr int UnaryCycles() {
  if constexpr (Op == kTst) {
    return 4 + EaTime<S>(K);
  } else if constexpr (Op == kClr) {
    // CLR.L Dn costs 8; CLR on memory writes without reading first: 6 + EA
    // for bytes and words, 12 + EA for longs.
    if constexpr (K == kDn) return S == 4 ? 8 : 4;
    else return (S == 4 ? 12 : 6) + EaTime<S>(K);
  } else {
    if constexpr (K == kDn) return S == 4 ? 6 : 4;
    else return (S == 4 ? 12 : 8) + EaTime<S>(K);
  }
}

// NEGX, NEG, NOT: read, operate, write, register update. CLR: write only.
// TST: read only.
template <class T, int S, int Op, int K>
void OpUnary(uint32_t op) {
  Ea<T, S, K> ea;
  ea.Resolve(op);
  if constexpr (Op == kClr) {
    ea.Write(0);
    SetLogic<T, S>(0);
  } else if constexpr (Op == kTst) {
    SetLogic<T, S>(ea.Read());
  } else {
    const uint32_t v = ea.Read();
    uint32_t r;
    if constexpr (Op == kNegx) {
      r = AluSub<T, S, true>(0, v);
    } else if constexpr (Op == kNeg) {
      r = AluSub<T, S>(0, v);
    } else {
      r = ~v & kMask<S>;
      SetLogic<T, S>(r);
    }
    ea.Write(r);
  }
  ea.Commit();
  Charge<T>(UnaryCycles<S, Op, K>());
}

// NBCD: 0 - operand - X in decimal.
template <class T, int K>
void OpNbcd(uint32_t op) {
  Ea<T, 1, K> ea;
  ea.Resolve(op);
  const uint32_t r = DecimalSubtract<T>(0, ea.Read());
  ea.Write(r);
  ea.Commit();
  Charge<T>(K == kDn ? 6 : 8 + EaTime<1>(K));
}

// TAS: tests the byte; Dn gets bit 7 set. On memory the byte is written back
// with bit 7 set only where the instance says so; the charge is the same.
template <class T, int K>
void OpTas(uint32_t op) {
  Ea<T, 1, K> ea;
  ea.Resolve(op);
  const uint32_t v = ea.Read();
  SetLogic<T, 1>(v);
  if constexpr (K == kDn || T::kTasWriteBack) ea.Write(v | 0x80u);
  ea.Commit();
  Charge<T>(K == kDn ? 4 : 14 + EaTime<1>(K));
}

template <class T>
void OpSwap(uint32_t op) {
  uint32_t& d = D<T>(op);
  d = d << 16 | d >> 16;
  SetLogic<T, 4>(d);
  Charge<T>(4);
}

// EXT.W (S = 2): byte to word; EXT.L (S = 4): word to long.
template <class T, int S>
void OpExt(uint32_t op) {
  uint32_t& d = D<T>(op);
  SetLow<S>(d, SignExtend<S / 2>(d));
  SetLogic<T, S>(d);
  Charge<T>(4);
}

// ---------------------------------------------------------------------------
// Status-register moves.

template <class T, int K>
void OpMoveFromSr(uint32_t op) {
  Ea<T, 2, K> ea;
  ea.Resolve(op);
  ea.Write(CurrentSr<T>());  // no read of the destination first
  ea.Commit();
  Charge<T>(K == kDn ? 6 : 8 + EaTime<2>(K));
}

template <class T, int K>
void OpMoveToCcr(uint32_t op) {
  Ea<T, 2, K> src;
  src.Resolve(op);
  const uint32_t v = src.Read();
  src.Commit();
  UnpackCcr<T>(v & 0x1Fu);
  Charge<T>(12 + EaTime<2>(K));
}

template <class T, int K>
void OpMoveToSr(uint32_t op) {
  if (!Supervisor<T>()) {
    M68kPrivilegeViolation<T>();
    return;
  }
  Ea<T, 2, K> src;
  src.Resolve(op);
  const uint32_t v = src.Read();
  src.Commit();
  WriteSr<T>(v);
  Charge<T>(12 + EaTime<2>(K));
  RequestIrqCheck<T>();
}

// ---------------------------------------------------------------------------
// LEA, PEA, JMP, JSR: the address of a control mode, no access to it.

//                                 Dn An (An) + -  d16 idx absW absL pcd16 pcidx imm
constexpr int kLeaCycles[kEaKinds] = {0, 0, 4, 0, 0, 8, 12, 8, 12, 8, 12, 0};
constexpr int kJmpCycles[kEaKinds] = {0, 0, 8, 0, 0, 10, 14, 10, 12, 10, 14, 0};

template <class T, int K>
void OpLea(uint32_t op) {
  Ea<T, 4, K> ea;
  ea.Resolve(op);
  A<T>(op >> 9) = ea.addr;
  Charge<T>(kLeaCycles[K]);
}

template <class T, int K>
void OpPea(uint32_t op) {
  Ea<T, 4, K> ea;
  ea.Resolve(op);
  PushLong<T>(ea.addr);
  Charge<T>(kLeaCycles[K] + 8);
}

template <class T, int K>
void OpJmp(uint32_t op) {
  Ea<T, 4, K> ea;
  ea.Resolve(op);
  SetPc<T>(ea.addr);
  Charge<T>(kJmpCycles[K]);
}

// JSR: the return address is taken before the target is installed; the push
// follows (its hook record derives from the target).
template <class T, int K>
void OpJsr(uint32_t op) {
  Ea<T, 4, K> ea;
  ea.Resolve(op);
  const uint32_t ret = gCore<T>.pc;
  SetPc<T>(ea.addr);
  PushLong<T>(ret);
  Charge<T>(kJmpCycles[K] + 8);
}

// ---------------------------------------------------------------------------
// CHK <ea>,Dn (word): traps when Dn.W < 0 or Dn.W > operand. Z, V and C are
// always cleared; N is 1 only for a negative Dn.W.
template <class T, int K>
void OpChk(uint32_t op) {
  Ea<T, 2, K> src;
  src.Resolve(op);
  const int32_t bound = static_cast<int16_t>(src.Read());
  src.Commit();
  auto& s = gCore<T>;
  const int32_t value = static_cast<int16_t>(D<T>(op >> 9));
  s.z = s.v = s.c = 0;
  s.n = value < 0;
  if (value < 0 || value > bound) {
    RaiseException<T>(0x18, 40 + EaTime<2>(K));
    return;
  }
  Charge<T>(10 + EaTime<2>(K));
}

// ---------------------------------------------------------------------------
// MOVEM. The mask comes first, then the address's extension words. Each
// register's share (4 a word, 8 a long) is charged as it transfers (for
// -(An) just before its write), the base at the end.

template <class T, int S>
M68K_INLINE void ChargeRegister() {
  Charge<T>(S == 4 ? 8 : 4);
}

template <class T, int S, int K>
void OpMovemToMemory(uint32_t op) {
  const uint32_t mask = Fetch16<T>();
  if constexpr (K == kPreDec) {
    // A7 down to D0 at decreasing addresses, each long high word first; An
    // takes the final address at the end (a listed An is stored unchanged).
    uint32_t addr = A<T>(op);
    for (uint32_t i = 0; i < 16; ++i) {
      if (!(mask >> i & 1u)) continue;
      addr -= S;
      ChargeRegister<T, S>();
      if constexpr (S == 4) M68kMemWriteLong<T>(addr, Reg16<T>(15 - i));
      else M68kMemWriteWord<T>(addr, Reg16<T>(15 - i));
    }
    A<T>(op) = addr;
  } else {
    Ea<T, S, K> ea;
    ea.Resolve(op);
    uint32_t addr = ea.addr;
    for (uint32_t i = 0; i < 16; ++i) {
      if (!(mask >> i & 1u)) continue;
      if constexpr (S == 4) M68kMemWriteLong<T>(addr, Reg16<T>(i));
      else M68kMemWriteWord<T>(addr, Reg16<T>(i));
      addr += S;
      ChargeRegister<T, S>();
    }
  }
  Charge<T>(4 + EaTime<2>(K == kPreDec ? kInd : K));
}

template <class T, int S, int K>
void OpMovemToRegisters(uint32_t op) {
  const uint32_t mask = Fetch16<T>();
  Ea<T, S, K == kPostInc ? kInd : K> ea;
  ea.Resolve(op);
  uint32_t addr = ea.addr;
  for (uint32_t i = 0; i < 16; ++i) {
    if (!(mask >> i & 1u)) continue;
    if constexpr (S == 4) Reg16<T>(i) = M68kMemReadLong<T>(addr);
    else Reg16<T>(i) = SignExtend<2>(M68kMemReadWord<T>(addr));
    addr += S;
    ChargeRegister<T, S>();
  }
  if constexpr (K == kPostInc) A<T>(op) = addr;  // overrides a loaded An
  Charge<T>(8 + EaTime<2>(K));
}

// ---------------------------------------------------------------------------
// Traps, returns and processor control.

template <class T>
void OpTrap(uint32_t op) {
  RaiseException<T>(0x80u + ((op & 15u) << 2), 34);
}

template <class T>
void OpTrapv(uint32_t) {
  if (gCore<T>.v) RaiseException<T>(0x1C, 38);
  else Charge<T>(4);
}

// LINK An,#d16: An pushed, An := A7, then the displacement is read and added.
template <class T>
void OpLink(uint32_t op) {
  PushLong<T>(A<T>(op));
  A<T>(op) = A<T>(7);
  A<T>(7) += SignExtend<2>(Fetch16<T>());
  Charge<T>(16);
}

template <class T>
void OpUnlk(uint32_t op) {
  A<T>(7) = A<T>(op);
  const uint32_t v = M68kMemReadLong<T>(A<T>(7));
  A<T>(7) += 4;
  A<T>(op) = v;
  Charge<T>(12);
}

// MOVE An,USP (kToUsp) and MOVE USP,An; the USP is the other stack pointer.
template <class T, bool kToUsp>
void OpMoveUsp(uint32_t op) {
  if (!Supervisor<T>()) {
    M68kPrivilegeViolation<T>();
    return;
  }
  if constexpr (kToUsp) gCore<T>.ctx.OtherSp = A<T>(op);
  else A<T>(op) = gCore<T>.ctx.OtherSp;
  Charge<T>(4);
}

template <class T>
void OpReset(uint32_t) {
  if (!Supervisor<T>()) {
    M68kPrivilegeViolation<T>();
    return;
  }
  if (CallResetCallback<T>()) Charge<T>(132);
}

template <class T>
void OpNop(uint32_t) {
  Charge<T>(4);
}

// STOP #imm: the word becomes SR, the CPU stops and the rest of the slice is
// spent; the slice end takes an acceptable interrupt.
template <class T>
void OpStop(uint32_t) {
  if (!Supervisor<T>()) {
    M68kPrivilegeViolation<T>();
    return;
  }
  auto& s = gCore<T>;
  WriteSr<T>(Fetch16<T>());
  s.ctx.Interrupts[0] |= T::kStoppedBit;
  Charge<T>(4);
  if (s.R > 0) s.R = 0;
}

// RTE: SR word at A7 (installed first, which may switch to the user stack),
// the supervisor stack pointer raised by 6, then the PC long at the old A7 + 2.
template <class T>
void OpRte(uint32_t) {
  if (!Supervisor<T>()) {
    M68kPrivilegeViolation<T>();
    return;
  }
  auto& s = gCore<T>;
  const uint32_t sp = A<T>(7);
  WriteSr<T>(M68kMemReadWord<T>(sp));
  if (Supervisor<T>()) A<T>(7) = sp + 6;
  else s.ctx.OtherSp = sp + 6;
  const uint32_t pc = M68kMemReadLong<T>(sp + 2);
  SetPc<T>(pc);
  Charge<T>(20);
  RequestIrqCheck<T>();
}

template <class T>
void OpRts(uint32_t) {
  const uint32_t sp = A<T>(7);
  const uint32_t pc = M68kMemReadLong<T>(sp);
  A<T>(7) = sp + 4;
  SetPc<T>(pc);
  Charge<T>(16);
}

template <class T>
void OpRtr(uint32_t) {
  const uint32_t sp = A<T>(7);
  const uint32_t ccr = M68kMemReadWord<T>(sp);
  A<T>(7) = sp + 2;
  UnpackCcr<T>(ccr & 0x1Fu);
  const uint32_t pc = M68kMemReadLong<T>(sp + 2);
  A<T>(7) = sp + 6;
  SetPc<T>(pc);
  Charge<T>(20);
}

// ---------------------------------------------------------------------------
// Registration.

template <class T, int Op>
void RegisterUnary(Decoder& d, uint32_t base, const char* name) {
  StaticFor<3>([&]<int Z>() {
    constexpr int S = SizeOfField(Z);
    const uint16_t fam = d.Family(SizedName(name, S).c_str());
    StaticFor<kEaKinds>([&]<int K>() {
      if constexpr (IsDataAlterableKind(K))
        d.Set(base | static_cast<uint32_t>(Z) << 6 | EaField(K, 0), &OpUnary<T, S, Op, K>, fam, EaRegCount(K));
    });
  });
}

}  // namespace

template <class T>
void RegisterLine4(Decoder& d) {
  RegisterUnary<T, kNegx>(d, 0x4000, "NEGX");
  RegisterUnary<T, kClr>(d, 0x4200, "CLR");
  RegisterUnary<T, kNeg>(d, 0x4400, "NEG");
  RegisterUnary<T, kNot>(d, 0x4600, "NOT");
  RegisterUnary<T, kTst>(d, 0x4A00, "TST");

  const uint16_t nbcd = d.Family("NBCD"), tas = d.Family("TAS");
  const uint16_t fromSr = d.Family("MOVE from SR"), toCcr = d.Family("MOVE to CCR"), toSr = d.Family("MOVE to SR");
  const uint16_t lea = d.Family("LEA"), pea = d.Family("PEA"), jmp = d.Family("JMP"), jsr = d.Family("JSR");
  const uint16_t chk = d.Family("CHK");
  StaticFor<kEaKinds>([&]<int K>() {
    constexpr int n = EaRegCount(K);
    if constexpr (IsDataAlterableKind(K)) {
      d.Set(0x4800 | EaField(K, 0), &OpNbcd<T, K>, nbcd, n);
      d.Set(0x4AC0 | EaField(K, 0), &OpTas<T, K>, tas, n);
      d.Set(0x40C0 | EaField(K, 0), &OpMoveFromSr<T, K>, fromSr, n);
    }
    if constexpr (IsDataKind(K)) {
      d.Set(0x44C0 | EaField(K, 0), &OpMoveToCcr<T, K>, toCcr, n);
      d.Set(0x46C0 | EaField(K, 0), &OpMoveToSr<T, K>, toSr, n);
      SetForEachRegister(d, 0x4180 | EaField(K, 0), &OpChk<T, K>, chk, n);
    }
    if constexpr (IsControlKind(K)) {
      SetForEachRegister(d, 0x41C0 | EaField(K, 0), &OpLea<T, K>, lea, n);
      d.Set(0x4840 | EaField(K, 0), &OpPea<T, K>, pea, n);
      d.Set(0x4E80 | EaField(K, 0), &OpJsr<T, K>, jsr, n);
      d.Set(0x4EC0 | EaField(K, 0), &OpJmp<T, K>, jmp, n);
    }
  });

  d.Set(0x4840, &OpSwap<T>, d.Family("SWAP"), 8);
  d.Set(0x4880, &OpExt<T, 2>, d.Family("EXT.w"), 8);
  d.Set(0x48C0, &OpExt<T, 4>, d.Family("EXT.l"), 8);

  StaticFor<2>([&]<int Z>() {
    constexpr int S = Z == 0 ? 2 : 4;
    const uint16_t fam = d.Family(S == 2 ? "MOVEM.w" : "MOVEM.l");
    StaticFor<kEaKinds>([&]<int K>() {
      if constexpr ((IsControlKind(K) && K != kPcD16 && K != kPcIdx) || K == kPreDec)
        d.Set(0x4880 | static_cast<uint32_t>(Z) << 6 | EaField(K, 0), &OpMovemToMemory<T, S, K>, fam, EaRegCount(K));
      if constexpr (IsControlKind(K) || K == kPostInc)
        d.Set(0x4C80 | static_cast<uint32_t>(Z) << 6 | EaField(K, 0), &OpMovemToRegisters<T, S, K>, fam,
              EaRegCount(K));
    });
  });

  d.Set(0x4AFC, &M68kOpIllegal<T>, d.Family("ILLEGAL"));
  d.Set(0x4AFB, &M68kOpIllegal<T>, d.Family("0x4AFB"));
  d.Set(0x4E40, &OpTrap<T>, d.Family("TRAP"), 16);
  d.Set(0x4E50, &OpLink<T>, d.Family("LINK"), 8);
  d.Set(0x4E58, &OpUnlk<T>, d.Family("UNLK"), 8);
  d.Set(0x4E60, &OpMoveUsp<T, true>, d.Family("MOVE to USP"), 8);
  d.Set(0x4E68, &OpMoveUsp<T, false>, d.Family("MOVE from USP"), 8);
  d.Set(0x4E70, &OpReset<T>, d.Family("RESET"));
  d.Set(0x4E71, &OpNop<T>, d.Family("NOP"));
  d.Set(0x4E72, &OpStop<T>, d.Family("STOP"));
  d.Set(0x4E73, &OpRte<T>, d.Family("RTE"));
  d.Set(0x4E75, &OpRts<T>, d.Family("RTS"));
  d.Set(0x4E76, &OpTrapv<T>, d.Family("TRAPV"));
  d.Set(0x4E77, &OpRtr<T>, d.Family("RTR"));
  d.MarkLineComplete(4);
}

}  // namespace m68k

KIVO_M68K_INSTANTIATE_REGISTRATION(RegisterLine4)
