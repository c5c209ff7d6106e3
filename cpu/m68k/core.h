// The 68000 interpreter's working state and the routines every handler uses:
// program fetch, the eight data access routines, condition codes, SR writes,
// computed jumps and the exception entry. Everything is a template over the
// instance's traits (cpu/m68k/traits.h); see cpu/m68k/HACKING.md.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cpu/m68k/m68k.h"
#include "cpu/m68k/traits.h"

#define M68K_INLINE inline __attribute__((always_inline))
#define M68K_LIKELY(x) __builtin_expect(!!(x), 1)
#define M68K_UNLIKELY(x) __builtin_expect(!!(x), 0)

namespace m68k {

using Handler = void (*)(uint32_t opcode);

// Requests a handler leaves for the run loop (CoreState::special).
enum : uint8_t {
  kSpecialIrqCheck = 1,   // SR was written: interrupt check before the next instruction
  kSpecialResetExit = 2,  // RESET without a callback: leave the run with resetCode
};

// The working state of one instance while it runs, beside its context.
struct CoreState {
  M68kContext ctx;
  int32_t R;              // remaining cycles of the slice (the slice ends when R <= 0)
  uint32_t pc;            // emulated address of the next program word (all 32 bits)
  uintptr_t fetchBase;    // host position of pc is fetchBase + pc
  uint32_t fetchSpan;     // FetchHigh - FetchLow of the cached region (0 when none)
  uint8_t n, z, v, c;     // condition codes N Z V C, 0 or 1 (X is ctx.XFlag)
  uint8_t special;        // kSpecial* requests
  int32_t parked;         // of Leftover, what a request took from R (see RequestSpecial)
  uint32_t resetCode;     // result of the run's RESET exit
  bool running;           // a run is active (RunState bit 0 mirrors it; a loaded
                          // context's RunState cannot block or fake a run)
};

template <class T>
inline CoreState gCore{};
template <class T>
inline Handler gTable[65536];

template <class T>
M68K_INLINE CoreState& S() {
  return gCore<T>;
}

// ---------------------------------------------------------------------------
// Registers. Index 0-7 = D0-D7, 8-15 = A0-A7 (the brief extension word and
// MOVEM masks use this numbering).
static_assert(offsetof(M68kContext, A) == offsetof(M68kContext, D) + 32, "D and A adjacent");
template <class T>
M68K_INLINE uint32_t* Regs() {
  return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(&gCore<T>.ctx) + offsetof(M68kContext, D));
}
template <class T>
M68K_INLINE uint32_t& D(uint32_t n) {
  return gCore<T>.ctx.D[n & 7];
}
template <class T>
M68K_INLINE uint32_t& A(uint32_t n) {
  return gCore<T>.ctx.A[n & 7];
}
template <class T>
M68K_INLINE uint32_t& Reg16(uint32_t i) {
  return Regs<T>()[i & 15];
}

// ---------------------------------------------------------------------------
// Operand sizes (S = 1, 2 or 4 bytes).
template <int S>
constexpr uint32_t kMask = S == 1 ? 0xFFu : S == 2 ? 0xFFFFu : 0xFFFFFFFFu;
template <int S>
constexpr uint32_t kSign = S == 1 ? 0x80u : S == 2 ? 0x8000u : 0x80000000u;
template <int S>
M68K_INLINE uint32_t SignExtend(uint32_t v) {
  if constexpr (S == 1) return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int8_t>(v)));
  else if constexpr (S == 2) return static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(v)));
  else return v;
}
// Replaces the low S bytes of a register with v.
template <int S>
M68K_INLINE void SetLow(uint32_t& reg, uint32_t v) {
  if constexpr (S == 4) reg = v;
  else reg = (reg & ~kMask<S>) | (v & kMask<S>);
}

// ---------------------------------------------------------------------------
// Condition codes.
template <class T, int S>
M68K_INLINE void SetNZ(uint32_t result) {
  auto& s = gCore<T>;
  s.n = (result & kSign<S>) != 0;
  s.z = (result & kMask<S>) == 0;
}
// Moves and logic operations: N and Z from the result, V and C cleared.
template <class T, int S>
M68K_INLINE void SetLogic(uint32_t result) {
  SetNZ<T, S>(result);
  gCore<T>.v = 0;
  gCore<T>.c = 0;
}
// N Z V C (0 or 1 each) as one word, N in the low byte, and the CCR's low
// four bits from it: one multiply gathers the four bits in the top byte.
M68K_INLINE uint32_t NzvcBits(uint32_t nzvc) { return (nzvc * 0x08040201u) >> 24; }
template <class T>
M68K_INLINE uint32_t PackCcr() {
  auto& s = gCore<T>;
  const uint32_t nzvc = static_cast<uint32_t>(s.n) | static_cast<uint32_t>(s.z) << 8 |
                        static_cast<uint32_t>(s.v) << 16 | static_cast<uint32_t>(s.c) << 24;
  return static_cast<uint32_t>(s.ctx.XFlag << 4) | NzvcBits(nzvc);
}
// The bytes n z v c for each value of the CCR's low four bits.
struct NzvcBytes {
  uint8_t b[16][4];
};
constexpr NzvcBytes MakeNzvcBytes() {
  NzvcBytes t{};
  for (int i = 0; i < 16; ++i) {
    t.b[i][0] = static_cast<uint8_t>((i >> 3) & 1);
    t.b[i][1] = static_cast<uint8_t>((i >> 2) & 1);
    t.b[i][2] = static_cast<uint8_t>((i >> 1) & 1);
    t.b[i][3] = static_cast<uint8_t>(i & 1);
  }
  return t;
}
inline constexpr NzvcBytes kNzvcBytes = MakeNzvcBytes();
template <class T>
M68K_INLINE void UnpackCcr(uint32_t ccr) {
  auto& s = gCore<T>;
  s.ctx.XFlag = (ccr >> 4) & 1;
  const uint8_t* b = kNzvcBytes.b[ccr & 15];  // (adjacent bytes: one load, one store)
  s.n = b[0];
  s.z = b[1];
  s.v = b[2];
  s.c = b[3];
}
// The whole SR as the program sees it now (high byte from Sr, CCR live).
template <class T>
M68K_INLINE uint32_t CurrentSr() {
  return (gCore<T>.ctx.Sr & 0xFF00u) | PackCcr<T>();
}
template <class T>
M68K_INLINE void RefreshSrLow() {
  auto& s = gCore<T>;
  s.ctx.Sr = static_cast<uint16_t>((s.ctx.Sr & 0xFF00u) | PackCcr<T>());
}
template <class T>
M68K_INLINE bool Supervisor() {
  return (gCore<T>.ctx.Sr & 0x2000u) != 0;
}

// ---------------------------------------------------------------------------
// Cycles.
template <class T>
M68K_INLINE void Charge(int32_t cycles) {
  gCore<T>.R -= cycles;
}

// ---------------------------------------------------------------------------
// Fetch regions.

// Looks pc up in the current fetch list and installs the region. On failure
// the fetch base becomes 0, the cached bounds empty, the slice ends (with exact
// accounting) and the fault bit of RunState is set. Returns false then.
template <class T>
void MarkFetchFault(uint32_t pc) {
  auto& s = gCore<T>;
  s.fetchBase = 0;
  s.ctx.FetchLow = 0xFFFFFFFFu;
  s.ctx.FetchHigh = 0;
  s.fetchSpan = 0;
  s.pc = pc;
  if (s.running) {
    s.R -= static_cast<int32_t>(s.ctx.CyclesAsked);
    s.ctx.CyclesAsked = 0;
  }
  s.ctx.RunState |= 2;
}

// The fetch window set to region r, which holds pc.
template <class T>
M68K_INLINE void UseFetchRegion(const FetchRegion* r, uint32_t pc) {
  auto& s = gCore<T>;
  const uint32_t t = pc & 0xFF000000u;
  s.fetchBase = r->HostOffset - t;
  s.ctx.FetchLow = r->First | t;
  s.ctx.FetchHigh = r->Last | t;
  s.fetchSpan = r->Last - r->First;
  s.pc = pc;
}

template <class T>
bool FindFetchRegion(uint32_t pc) {
  auto& s = gCore<T>;
  const uint32_t a = pc & 0xFFFFFFu;
  const FetchRegion* r = s.ctx.CurrentMaps.FetchList;
  if (r != nullptr) {
    for (int guard = 0; guard < 4096 && r->First != 0xFFFFFFFFu; ++guard, ++r) {
      if (r->First <= a && a <= r->Last) {
        UseFetchRegion<T>(r, pc);
        return true;
      }
    }
  }
  MarkFetchFault<T>(pc);
  return false;
}

// FindFetchRegion at a run's start: the list's first region (where a program
// mostly runs) is tried inline. The list's end (First 0xFFFFFFFF) and an
// empty region (First > Last) never hold the 24-bit address.
template <class T>
M68K_INLINE bool EnterFetchRegion(uint32_t pc) {
  auto& s = gCore<T>;
  const FetchRegion* r = s.ctx.CurrentMaps.FetchList;
  const uint32_t a = pc & 0xFFFFFFu;
  if (M68K_LIKELY(r != nullptr && r->First <= a && a <= r->Last)) {
    UseFetchRegion<T>(r, pc);
    return true;
  }
  return FindFetchRegion<T>(pc);
}

// True when the word at pc lies inside the cached region (both bytes).
template <class T>
M68K_INLINE bool InFetchWindow(uint32_t pc) {
  auto& s = gCore<T>;
  return pc - s.ctx.FetchLow < s.fetchSpan;
}

template <class T>
M68K_INLINE uint32_t HostWordAt(uint32_t pc) {
  uint16_t w;
  std::memcpy(&w, reinterpret_cast<const void*>(gCore<T>.fetchBase + pc), 2);
  return w;
}

// Slow path of a program fetch: pc left the cached region. Looks it up again
// (sequential code may run on into a neighbouring region); with no region the
// fetch fault ends the slice and the word reads as 0.
template <class T>
__attribute__((noinline)) uint32_t FetchSlow() {
  auto& s = gCore<T>;
  const uint32_t pc = s.pc;
  if (!(s.ctx.RunState & 2)) {
    if (FindFetchRegion<T>(pc)) {
      if (InFetchWindow<T>(pc)) {
        s.pc = pc + 2;
        return HostWordAt<T>(pc);
      }
      MarkFetchFault<T>(pc);  // the word straddles the region's last byte
    }
  }
  s.pc = pc + 2;
  return 0;
}

// The next program word (extension words and immediates).
template <class T>
M68K_INLINE uint32_t Fetch16() {
  auto& s = gCore<T>;
  const uint32_t pc = s.pc;
  if (M68K_LIKELY(InFetchWindow<T>(pc))) {
    s.pc = pc + 2;
    return HostWordAt<T>(pc);
  }
  return FetchSlow<T>();
}
// Both words inside the cached region: one check and one host load (the
// region holds host-order words); otherwise word by word.
template <class T>
M68K_INLINE uint32_t Fetch32() {
  auto& s = gCore<T>;
  const uint32_t pc = s.pc;
  if (M68K_LIKELY(static_cast<uint64_t>(pc - s.ctx.FetchLow) + 2u < s.fetchSpan)) {
    s.pc = pc + 4;
    uint32_t w;
    std::memcpy(&w, reinterpret_cast<const void*>(s.fetchBase + pc), 4);
    if constexpr (std::endian::native == std::endian::little) return w << 16 | w >> 16;
    else return w;
  }
  const uint32_t hi = Fetch16<T>();
  return hi << 16 | Fetch16<T>();
}

// Loads the PC from a computed address (JMP, JSR, RTS, RTE, RTR, exceptions)
// or a relative branch target: the fetch base is kept when the new PC lies in
// the cached bounds, else the region is looked up (a miss ends the slice).
template <class T>
M68K_INLINE void SetPc(uint32_t pc) {
  auto& s = gCore<T>;
  if (M68K_LIKELY(pc - s.ctx.FetchLow <= s.fetchSpan && s.ctx.FetchLow != 0xFFFFFFFFu)) {
    s.pc = pc;
    return;
  }
  FindFetchRegion<T>(pc);
}

// ---------------------------------------------------------------------------
// Data access. Each routine records LastAccessAddress, fills the hook record
// (reads after the access, writes before or after the bus write by trait) and
// calls the hook of its size once.

template <class T>
M68K_INLINE uint32_t HookPc() {
  return gCore<T>.pc - 2;
}
// Fills the record and dispatches the event, only while something listens.
template <class T>
M68K_INLINE void FillRecord(uint32_t a, uint32_t value) {
  CpuHookRecord& r = T::Hooks().Record;
  r.AccessAddress = a;
  r.Pc = HookPc<T>();
  r.Value = value;
}
template <class T>
M68K_INLINE void Report(CpuHookEvent event, uint32_t a, uint32_t value) {
  M68kHookPoint& h = T::Hooks();
  if (M68K_LIKELY(!h.Active)) return;
  FillRecord<T>(a, value);
  h.Dispatch(event);
}
// A write's event: by trait the record is filled before the bus write (a
// handler of the write then already sees it) or after it.
template <class T>
M68K_INLINE void ReportWriteBefore(uint32_t a, uint32_t value) {
  if constexpr (T::kRecordBeforeWrite)
    if (M68K_UNLIKELY(T::Hooks().Active)) FillRecord<T>(a, value);
}
template <class T>
M68K_INLINE void ReportWrite(CpuHookEvent event, uint32_t a, uint32_t value) {
  M68kHookPoint& h = T::Hooks();
  if (M68K_LIKELY(!h.Active)) return;
  if constexpr (!T::kRecordBeforeWrite) FillRecord<T>(a, value);
  h.Dispatch(event);
}

template <class T>
M68K_INLINE uint32_t RamWord(uint32_t i) {
  uint16_t w;
  std::memcpy(&w, &T::WorkRam[i & 0xFFFEu], 2);
  return w;
}
template <class T>
M68K_INLINE void RamWriteWord(uint32_t i, uint32_t v) {
  const uint16_t w = static_cast<uint16_t>(v);
  std::memcpy(&T::WorkRam[i & 0xFFFEu], &w, 2);
}
// The long at RAM offset i (even, below 0xFFFE): two host-order words, one
// host access.
template <class T>
M68K_INLINE uint32_t RamLong(uint32_t i) {
  uint32_t w;
  std::memcpy(&w, &T::WorkRam[i & 0xFFFEu], 4);
  if constexpr (std::endian::native == std::endian::little) return w << 16 | w >> 16;
  else return w;
}
template <class T>
M68K_INLINE void RamWriteLong(uint32_t i, uint32_t v) {
  if constexpr (std::endian::native == std::endian::little) v = v << 16 | v >> 16;
  std::memcpy(&T::WorkRam[i & 0xFFFEu], &v, 4);
}
template <class T>
M68K_INLINE uint32_t RomWord0() {
  if constexpr (!T::kDirectWorkRam) {
    return 0;  // reached only through the work-RAM window, which this instance has not
  } else {
    uint16_t w;
    std::memcpy(&w, &T::Rom[0], 2);
    return w;
  }
}

template <class T>
M68K_INLINE bool Direct(uint32_t a) {
  if constexpr (T::kDirectWorkRam) return a >= 0xE00000u;
  else return false;
}

template <class T>
M68K_INLINE uint32_t M68kMemReadByte(uint32_t address) {
  gCore<T>.ctx.LastAccessAddress = address;
  const uint32_t a = address & 0xFFFFFFu;
  uint32_t v;
  if (Direct<T>(a)) v = T::WorkRam[(a & 0xFFFFu) ^ 1];
  else v = T::BusReadByte(a) & 0xFFu;
  Report<T>(CpuHookEvent::kReadByte, a, v);
  return v;
}
template <class T>
M68K_INLINE uint32_t M68kMemReadWord(uint32_t address) {
  gCore<T>.ctx.LastAccessAddress = address;
  const uint32_t a = address & 0xFFFFFFu;
  uint32_t v;
  if (Direct<T>(a)) v = RamWord<T>(a);
  else v = T::BusReadWord(a) & 0xFFFFu;
  Report<T>(CpuHookEvent::kReadWord, a, v);
  return v;
}
template <class T, bool kLowFirst>
M68K_INLINE uint32_t ReadLongImpl(uint32_t address) {
  gCore<T>.ctx.LastAccessAddress = address;
  const uint32_t a = address & 0xFFFFFFu;
  const uint32_t a2 = (a + 2) & 0xFFFFFFu;
  uint32_t hi, lo;
  if (Direct<T>(a)) {
    // Work RAM: one access; the word after 0xFFFE is the cartridge's first word.
    if (M68K_LIKELY((a & 0xFFFEu) != 0xFFFEu)) {
      const uint32_t v = RamLong<T>(a);
      Report<T>(CpuHookEvent::kReadLong, a, v);
      return v;
    }
    hi = RamWord<T>(a);
    lo = RomWord0<T>();
  } else if (kLowFirst) {
    lo = T::BusReadWord(a2) & 0xFFFFu;
    hi = T::BusReadWord(a) & 0xFFFFu;
  } else {
    hi = T::BusReadWord(a) & 0xFFFFu;
    lo = T::BusReadWord(a2) & 0xFFFFu;
  }
  const uint32_t v = hi << 16 | lo;
  Report<T>(CpuHookEvent::kReadLong, a, v);
  return v;
}
template <class T>
M68K_INLINE uint32_t M68kMemReadLong(uint32_t address) {
  return ReadLongImpl<T, false>(address);
}
template <class T>
M68K_INLINE uint32_t M68kMemReadLongLowFirst(uint32_t address) {
  return ReadLongImpl<T, true>(address);
}

template <class T>
M68K_INLINE void M68kMemWriteByte(uint32_t address, uint32_t value) {
  gCore<T>.ctx.LastAccessAddress = address;
  const uint32_t a = address & 0xFFFFFFu;
  value &= 0xFFu;
  ReportWriteBefore<T>(a, value);
  if (Direct<T>(a)) T::WorkRam[(a & 0xFFFFu) ^ 1] = static_cast<uint8_t>(value);
  else T::BusWriteByte(a, value);
  ReportWrite<T>(CpuHookEvent::kWriteByte, a, value);
}
template <class T>
M68K_INLINE void M68kMemWriteWord(uint32_t address, uint32_t value) {
  gCore<T>.ctx.LastAccessAddress = address;
  const uint32_t a = address & 0xFFFFFFu;
  value &= 0xFFFFu;
  ReportWriteBefore<T>(a, value);
  if (Direct<T>(a)) RamWriteWord<T>(a, value);
  else T::BusWriteWord(a, value);
  ReportWrite<T>(CpuHookEvent::kWriteWord, a, value);
}
template <class T, bool kLowFirst>
M68K_INLINE void WriteLongImpl(uint32_t address, uint32_t value) {
  gCore<T>.ctx.LastAccessAddress = address;
  const uint32_t a = address & 0xFFFFFFu;
  const uint32_t a2 = (a + 2) & 0xFFFFFFu;
  ReportWriteBefore<T>(a, value);
  if (Direct<T>(a)) {
    if (M68K_LIKELY((a & 0xFFFEu) != 0xFFFEu)) {
      RamWriteLong<T>(a, value);
      ReportWrite<T>(CpuHookEvent::kWriteLong, a, value);
      return;
    }
    RamWriteWord<T>(a, value >> 16);
    // The word after RAM offset 0xFFFE is the 24-bit address after it
    // (0x000000 at the top of the map: the bus drops a ROM write).
    if ((a & 0xFFFEu) == 0xFFFEu) {
      if (a2 >= 0xE00000u) RamWriteWord<T>(a2, value);
      else T::BusWriteWord(a2, value & 0xFFFFu);
    } else {
      RamWriteWord<T>((a & 0xFFFEu) + 2, value);
    }
  } else if (kLowFirst) {
    T::BusWriteWord(a2, value & 0xFFFFu);
    T::BusWriteWord(a, value >> 16);
  } else {
    T::BusWriteWord(a, value >> 16);
    T::BusWriteWord(a2, value & 0xFFFFu);
  }
  ReportWrite<T>(CpuHookEvent::kWriteLong, a, value);
}
template <class T>
M68K_INLINE void M68kMemWriteLong(uint32_t address, uint32_t value) {
  WriteLongImpl<T, false>(address, value);
}
template <class T>
M68K_INLINE void M68kMemWriteLongLowFirst(uint32_t address, uint32_t value) {
  WriteLongImpl<T, true>(address, value);
}

// Long accesses in the order the instance uses for -(An) operands and for the
// long pushes of PEA, JSR, BSR and LINK.
template <class T>
M68K_INLINE uint32_t ReadLongPredec(uint32_t address) {
  if constexpr (T::kPredecLongLowFirst) return M68kMemReadLongLowFirst<T>(address);
  else return M68kMemReadLong<T>(address);
}
template <class T>
M68K_INLINE void WriteLongPredec(uint32_t address, uint32_t value) {
  if constexpr (T::kPredecLongLowFirst) M68kMemWriteLongLowFirst<T>(address, value);
  else M68kMemWriteLong<T>(address, value);
}

// Sized access: S = 1, 2, 4 (long high word first).
template <class T, int S>
M68K_INLINE uint32_t ReadMem(uint32_t address) {
  if constexpr (S == 1) return M68kMemReadByte<T>(address);
  else if constexpr (S == 2) return M68kMemReadWord<T>(address);
  else return M68kMemReadLong<T>(address);
}
template <class T, int S>
M68K_INLINE void WriteMem(uint32_t address, uint32_t value) {
  if constexpr (S == 1) M68kMemWriteByte<T>(address, value);
  else if constexpr (S == 2) M68kMemWriteWord<T>(address, value);
  else M68kMemWriteLong<T>(address, value);
}

// ---------------------------------------------------------------------------
// Status register.

// Installs a new SR (ORI/ANDI/EORI to SR, MOVE to SR, STOP, RTE): high byte
// masked with 0xA7, CCR unpacked, stacks and map sets swapped when S changes.
// The caller then charges its cycles and calls RequestIrqCheck (not STOP).
template <class T>
inline void WriteSr(uint32_t value) {
  auto& s = gCore<T>;
  const uint32_t oldS = s.ctx.Sr & 0x2000u;
  const uint32_t hi = (value >> 8) & 0xA7u;
  UnpackCcr<T>(value & 0x1Fu);
  s.ctx.Sr = static_cast<uint16_t>(hi << 8 | (value & 0x1Fu));
  if ((hi << 8 & 0x2000u) != oldS) {
    const uint32_t sp = s.ctx.A[7];
    s.ctx.A[7] = s.ctx.OtherSp;
    s.ctx.OtherSp = sp;
    s.ctx.CurrentMaps = (hi & 0x20u) ? s.ctx.SupervisorMaps : s.ctx.UserMaps;
  }
}
// A request to the run loop ends the instruction loop at once: the remaining
// count moves to Leftover (where an interrupt request puts it too, so that
// the odometer reads the same) and R becomes 0; the loop then tests R alone.
// The run loop gives the parked part back before it acts on the request.
template <class T>
M68K_INLINE void RequestSpecial(uint8_t bits) {
  auto& s = gCore<T>;
  s.special |= bits;
  s.ctx.Leftover += s.R;
  s.parked += s.R;
  s.R = 0;
}
// The run loop checks interrupts (and, with trace, the T bit) before the next
// instruction instead of the plain epilogue.
template <class T>
M68K_INLINE void RequestIrqCheck() {
  RequestSpecial<T>(kSpecialIrqCheck);
}

// ---------------------------------------------------------------------------
// Exceptions.

// The exception entry: vector read, stack switch, frame (PC long high word
// first at A7 - 4, SR word at A7 - 6), then the new PC. The stacked PC is the
// current program position. Cycles are the caller's. With alwaysLookup the
// fetch region is looked up even inside the cached bounds (acknowledge).
template <class T>
inline void M68kException(uint32_t vectorAddress, bool alwaysLookup = false) {
  auto& s = gCore<T>;
  s.ctx.Interrupts[0] &= static_cast<uint8_t>(~T::kStoppedBit);
  const uint32_t newPc = M68kMemReadLong<T>(vectorAddress);
  const uint32_t sr = CurrentSr<T>();
  if (!(s.ctx.Sr & 0x2000u)) {
    const uint32_t sp = s.ctx.A[7];
    s.ctx.A[7] = s.ctx.OtherSp;
    s.ctx.OtherSp = sp;
    s.ctx.CurrentMaps = s.ctx.SupervisorMaps;
    s.ctx.Sr |= 0x2000u;
  }
  s.ctx.Sr &= 0x27FFu;
  s.ctx.TraceFlag = 0;
  M68kMemWriteLong<T>(s.ctx.A[7] - 4, s.pc);
  M68kMemWriteWord<T>(s.ctx.A[7] - 6, sr);
  s.ctx.A[7] -= 6;
  if (alwaysLookup) FindFetchRegion<T>(newPc);
  else SetPc<T>(newPc);
}

// An exception whose stacked PC is the next instruction (TRAP, CHK, TRAPV,
// division by zero), with its cycles.
template <class T>
inline void RaiseException(uint32_t vectorAddress, int32_t cycles) {
  M68kException<T>(vectorAddress);
  Charge<T>(cycles);
}
// An exception whose stacked PC is the opcode's own address (illegal, line A,
// line F, privilege violation): the program pointer moves back to the opcode
// first, so no extension word counts as consumed.
template <class T>
inline void RaiseAtOpcode(uint32_t vectorAddress) {
  gCore<T>.pc -= 2;
  M68kException<T>(vectorAddress);
  Charge<T>(34);
}

// Privileged instructions call this when S is clear, before fetching any
// extension word, and return.
template <class T>
void M68kPrivilegeViolation() {
  RaiseAtOpcode<T>(0x20);
}
template <class T>
void M68kOpIllegal(uint32_t) {
  RaiseAtOpcode<T>(0x10);
}
template <class T>
void M68kOpLineA(uint32_t) {
  RaiseAtOpcode<T>(0x28);
}
template <class T>
void M68kOpLineF(uint32_t) {
  RaiseAtOpcode<T>(0x2C);
}

template <class T>
void M68kRunResetExit() {
  auto& s = gCore<T>;
  s.pc -= 2;
  s.resetCode = s.pc & 0xFFFFFFu;
  RequestSpecial<T>(kSpecialResetExit);
}

// RESET. With a callback: the callback runs (the run words are published
// around it) and the caller charges 132 cycles. Without one: the run ends with
// the RESET's address, no cycles charged. Returns true when the callback ran.
template <class T>
bool CallResetCallback() {
  auto& s = gCore<T>;
  if (s.ctx.ResetCallback != nullptr) {
    s.ctx.SavedCount = s.R - 1;
    s.ctx.SavedPointer = s.fetchBase + s.pc;
    s.ctx.SavedBase = s.fetchBase;
    s.ctx.ResetCallback();
    return true;
  }
  M68kRunResetExit<T>();
  return false;
}

}  // namespace m68k
