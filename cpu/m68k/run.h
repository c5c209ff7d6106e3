// The run loop, interrupts, processor reset and the odometer operations of one
// instance. Included by the instance files (main.cpp, test_instance.cpp).
#pragma once
#include <cstdint>
#include <cstring>

#include "cpu/m68k/core.h"
#include "cpu/m68k/decoder.h"

namespace m68k {

enum : uint8_t { kSpecialFault = 4 };

// ---------------------------------------------------------------------------
// Interrupts.

// The level the acknowledge would take now, or 0.
template <class T>
M68K_INLINE uint32_t AcceptableLevel() {
  auto& s = gCore<T>;
  const uint32_t mask = (s.ctx.Sr >> 8) & 7;
  if constexpr (T::kIrqModel == IrqModel::kSingleLevel) {
    const uint32_t p = s.ctx.Interrupts[0] & 7u;
    if (M68K_LIKELY(p == 0)) return 0;  // (mostly nothing is pending)
    return (p == 7 || p > mask) ? p : 0;
  } else {
    const uint32_t pending = s.ctx.Interrupts[0] & 0xFEu;
    if (M68K_LIKELY(pending == 0)) return 0;
    const uint32_t p = 31u - static_cast<uint32_t>(__builtin_clz(pending));
    return (p == 7 || p > mask) ? p : 0;
  }
}

// Takes interrupt level p (> 0): exception frame, new PC looked up, mask := p,
// 44 cycles, then the next pending state.
template <class T>
void M68kAckInterrupt(uint32_t p) {
  auto& s = gCore<T>;
  uint32_t vectorAddress;
  if constexpr (T::kIrqModel == IrqModel::kSingleLevel) {
    vectorAddress = 0x60u + 4u * p;
  } else {
    s.ctx.Interrupts[0] &= static_cast<uint8_t>(~(1u << p));
    s.ctx.Reserved[0] = p;  // the level being taken, while its frame is written
    vectorAddress = static_cast<uint32_t>(s.ctx.Interrupts[p]) * 4u;
  }
  M68kException<T>(vectorAddress, true);
  s.ctx.Sr = static_cast<uint16_t>((s.ctx.Sr & ~0x0700u) | (p << 8));
  s.R -= 44;
  if constexpr (T::kIrqModel == IrqModel::kSingleLevel) {
    s.ctx.Interrupts[0] = static_cast<uint8_t>(T::AckInterrupt());
  }
}

// Interrupt check; true when an interrupt was taken.
template <class T>
M68K_INLINE bool CheckInterrupt() {
  const uint32_t p = AcceptableLevel<T>();
  if (p == 0) return false;
  M68kAckInterrupt<T>(p);
  return true;
}

// ---------------------------------------------------------------------------
// The run loop.

// One instruction: fetch, exec hook (kHooked: while the hook point is
// active), dispatch. A fetch fault or a handler's request (RequestSpecial)
// leaves R at 0 or below, so a run of steps tests R alone.
template <class T, bool kHooked = true>
M68K_INLINE void StepOne() {
  auto& s = gCore<T>;
  const uint32_t pc = s.pc;
  uint32_t op;
  if (M68K_LIKELY(InFetchWindow<T>(pc))) {
    op = HostWordAt<T>(pc);
    s.pc = pc + 2;
  } else {
    op = FetchSlow<T>();
    if (s.ctx.RunState & 2) {
      s.pc = pc;  // the run stops at the unfetchable instruction
      RequestSpecial<T>(kSpecialFault);
      return;
    }
  }
  if constexpr (kHooked) {
    if (M68K_UNLIKELY(T::Hooks().Active)) {
      // The listeners may read the context: its SR is the one in force at the
      // instruction's start. Nothing else reads the context during a run (the
      // run's exit packs the SR again).
      RefreshSrLow<T>();
      T::Hooks().Record.Pc = pc;
      T::Hooks().Dispatch(CpuHookEvent::kExec);
    }
  }
  gTable<T>[op](op);
}

// Instructions until R runs out (or a request ends the loop). The hook point
// is looked at once: nothing inside a run turns it on (the tools register a
// listener between runs or from inside a hook, which the hooked loop hears),
// and the loop is entered again after every request and slice-end check.
template <class T>
M68K_INLINE void RunSteps() {
  auto& s = gCore<T>;
  if (M68K_UNLIKELY(T::Hooks().Active)) {
    do {
      StepOne<T, true>();
    } while (M68K_LIKELY(s.R > 0));
  } else {
    do {
      StepOne<T, false>();
    } while (M68K_LIKELY(s.R > 0));
  }
}

// The end of a run: the context gets the PC, the packed SR and the cycles
// run; the run fields are reset.
template <class T>
M68K_INLINE void LeaveRun() {
  auto& s = gCore<T>;
  auto& c = s.ctx;
  c.Pc = s.pc;
  RefreshSrLow<T>();
  c.Odometer += c.CyclesAsked - static_cast<uint32_t>(s.R) - static_cast<uint32_t>(c.Leftover);
  c.Leftover = 0;
  c.RunState = 0;
  s.running = false;
  c.CyclesAsked = 0;
  c.SavedCount = -1;
  s.special = 0;
  s.parked = 0;
}

template <class T>
uint32_t RunImpl(uint32_t target) {
  auto& s = gCore<T>;
  auto& c = s.ctx;
  // A run is never nested (a bus handler or hook calling it): nothing is done.
  if (target <= c.Odometer || s.running) return M68K_RUN_TARGET_NOT_AHEAD;
  if (c.Interrupts[0] & T::kStoppedBit) {
    if (c.Pc & 1) return M68K_RUN_HALTED;
    c.Odometer = target;
    return M68K_RUN_STOPPED;
  }
  if (M68K_UNLIKELY(gTable<T>[0] == nullptr)) BuildDispatchTable<T>();  // run before init
  const uint32_t d = target - c.Odometer;
  s.R = static_cast<int32_t>(d > 0x7FFFFFFFu ? 0x7FFFFFFFu : d);
  c.CyclesAsked = static_cast<uint32_t>(s.R);
  UnpackCcr<T>(c.Sr & 0x1Fu);
  c.RunState = 1;
  s.running = true;
  c.Leftover = 0;
  // special and parked are 0 here: only a run makes requests, and every
  // exit clears them.
  uint32_t code = M68K_RUN_SLICE_OUT;
  enum { kCheckPoint, kAfterCheck, kDispatch, kAfterSteps, kSliceEnd } next = kCheckPoint;
  bool taken = false;  // an interrupt was taken at the check point

  if (!EnterFetchRegion<T>(c.Pc)) {
    code = M68K_RUN_FETCH_FAULT;
    goto exit;
  }
  // The plain run: nothing to take at the start and no trace, then steps to
  // the slice's end with no request, nothing set aside, no fault and nothing
  // to take at the end. It ends as the general loop below would end it.
  if (const uint32_t level = AcceptableLevel<T>(); level != 0) {
    // Taken before the first instruction, as the check point would take it.
    M68kAckInterrupt<T>(level);
    taken = true;
    next = kAfterCheck;
  } else if (M68K_LIKELY(!T::kTrace || !(c.Sr & 0x8000u))) {
    if constexpr (T::kTrace) c.TraceFlag = 0;
    RunSteps<T>();
    if (M68K_LIKELY(s.special == 0 && c.RunState == 1 && c.Leftover == 0 && AcceptableLevel<T>() == 0)) {
      LeaveRun<T>();  // (R <= 0 here)
      return M68K_RUN_SLICE_OUT;
    }
    next = kAfterSteps;
  }
  for (;;) {
    switch (next) {
      case kCheckPoint:
        // Before the first instruction and after SR writes: interrupts, then
        // (with trace) the T bit of the SR now in force.
        taken = CheckInterrupt<T>();
        [[fallthrough]];
      case kAfterCheck:
        if (taken) {
          if (c.RunState & 2) {
            code = M68K_RUN_FETCH_FAULT;
            goto exit;
          }
          if (s.R <= 0) {
            next = kSliceEnd;
            continue;
          }
        }
        if constexpr (T::kTrace) {
          c.TraceFlag = (c.Sr & 0x8000u) ? 1 : 0;
          if (c.TraceFlag) {  // one instruction, then the trace exception
            c.Leftover += s.R;
            s.R = 0;
          }
        }
        [[fallthrough]];
      case kDispatch:
        RunSteps<T>();
        [[fallthrough]];
      case kAfterSteps:
        if (s.special) {
          // What the request parked goes back to R.
          s.R += s.parked;
          c.Leftover -= s.parked;
          s.parked = 0;
          const uint8_t sp = s.special;
          s.special = 0;
          if (sp & kSpecialResetExit) {
            code = s.resetCode;
            goto exit;
          }
          if (!(sp & kSpecialFault) && s.R > 0) {
            next = (sp & kSpecialIrqCheck) ? kCheckPoint : kDispatch;
            continue;
          }
        }
        [[fallthrough]];
      case kSliceEnd:
        if constexpr (T::kTrace) {
          if (c.TraceFlag) {
            M68kException<T>(0x24);
            s.R -= 34;
          }
        }
        if (CheckInterrupt<T>() && (c.RunState & 2)) {
          code = M68K_RUN_FETCH_FAULT;
          goto exit;
        }
        if (c.RunState & 2) {
          // A fault inside an instruction: the next run reports it.
          code = (T::kIrqModel == IrqModel::kMaskVector) ? M68K_RUN_FETCH_FAULT : M68K_RUN_SLICE_OUT;
          goto exit;
        }
        s.R += c.Leftover;
        c.Leftover = 0;
        if (s.R <= 0 || (c.Interrupts[0] & T::kStoppedBit)) {
          code = M68K_RUN_SLICE_OUT;
          goto exit;
        }
        next = kDispatch;
        continue;
    }
  }

exit:
  LeaveRun<T>();
  return code;
}

// ---------------------------------------------------------------------------
// Requests and time.

template <class T>
uint32_t SetIrqImpl(uint32_t level, int32_t vector) {
  auto& s = gCore<T>;
  auto& c = s.ctx;
  if constexpr (T::kIrqModel == IrqModel::kSingleLevel) {
    (void)vector;
    c.Interrupts[0] = static_cast<uint8_t>(level & 7u);
  } else {
    if (level < 1 || level > 7 || vector < -2 || vector > 255) return 2;
    if (c.Interrupts[0] & (1u << level)) return 1;  // the first request's vector stays
    c.Interrupts[0] = static_cast<uint8_t>((c.Interrupts[0] & ~T::kStoppedBit) | (1u << level));
    c.Interrupts[level] = static_cast<uint8_t>(vector == -1 ? 24 + level : vector == -2 ? 24 : vector);
  }
  if (s.running) {
    // (Leftover holds what a request parked already: all of it stays there.)
    c.Leftover += s.R;
    s.R = 0;
    s.parked = 0;
  }
  return 0;
}

template <class T>
void FlushIrqImpl() {
  auto& s = gCore<T>;
  auto& c = s.ctx;
  if (s.running) return;
  const uint32_t p = AcceptableLevel<T>();
  if (p == 0) return;
  UnpackCcr<T>(c.Sr & 0x1Fu);
  s.pc = c.Pc;
  s.ctx.FetchLow = 0xFFFFFFFFu;
  s.fetchSpan = 0;
  s.R = 0;
  M68kAckInterrupt<T>(p);
  c.Pc = s.pc;
  RefreshSrLow<T>();
  c.Odometer += static_cast<uint32_t>(-s.R);
  s.R = 0;
}

template <class T>
uint32_t ExecutedInSlice() {
  auto& s = gCore<T>;
  return s.ctx.CyclesAsked - static_cast<uint32_t>(s.R) - static_cast<uint32_t>(s.ctx.Leftover);
}
template <class T>
uint32_t ReadOdometerImpl() {
  auto& s = gCore<T>;
  auto& c = s.ctx;
  return s.running ? c.Odometer + ExecutedInSlice<T>() : c.Odometer;
}
template <class T>
uint32_t TakeOdometerImpl() {
  auto& s = gCore<T>;
  auto& c = s.ctx;
  if (s.running) {
    c.Odometer += ExecutedInSlice<T>();
    // What is still to run: the remaining count and what an interrupt
    // request set aside, so that the run's exit counts only later cycles.
    c.CyclesAsked = static_cast<uint32_t>(s.R) + static_cast<uint32_t>(c.Leftover);
  }
  const uint32_t o = c.Odometer;
  c.Odometer = 0;
  return o;
}
template <class T>
void EndSliceImpl() {
  auto& s = gCore<T>;
  if (!s.running) return;
  s.R -= static_cast<int32_t>(s.ctx.CyclesAsked);
  s.ctx.CyclesAsked = 0;
}
template <class T>
void BurnCyclesImpl(int32_t cycles) {
  static_assert(T::kHasBurn, "this instance has no burn operation");
  auto& s = gCore<T>;
  if (s.running) s.R -= cycles;
}
template <class T>
uint32_t ReadPcImpl() {
  auto& s = gCore<T>;
  return s.running ? s.pc : s.ctx.Pc;
}

// ---------------------------------------------------------------------------
// Processor reset and tool fetch.

// The word at address a of a region, or 0xFFFFFFFF when it is not inside.
inline uint32_t RegionWord(const FetchRegion* list, uint32_t a) {
  a &= 0xFFFFFFu;
  if (list == nullptr) return 0xFFFFFFFFu;
  for (int guard = 0; guard < 4096 && list->First != 0xFFFFFFFFu; ++guard, ++list) {
    if (list->First <= a && a <= list->Last) {
      if (a + 1 > list->Last) return 0xFFFFFFFFu;
      uint16_t w;
      std::memcpy(&w, reinterpret_cast<const void*>(list->HostOffset + a), 2);
      return w;
    }
  }
  return 0xFFFFFFFFu;
}

template <class T>
uint32_t ResetImpl() {
  auto& s = gCore<T>;
  auto& c = s.ctx;
  if (s.running || c.SupervisorMaps.FetchList == nullptr) return 1;
  c.RunState = 0;
  for (int i = 0; i < 8; ++i) c.D[i] = c.A[i] = 0;
  c.OtherSp = 0;
  c.Sr = 0x2700;
  c.CurrentMaps = c.SupervisorMaps;
  c.Pc = 1;
  c.Interrupts[0] = T::kStoppedBit;  // halted until the vectors are read
  if (!FindFetchRegion<T>(0)) {
    c.Pc = 1;
    return 1;
  }
  const FetchRegion* list = c.CurrentMaps.FetchList;
  auto word = [&](uint32_t a) {
    const uint32_t w = RegionWord(list, a);
    return w == 0xFFFFFFFFu ? 0u : w;
  };
  c.A[7] = word(0) << 16 | word(2);
  c.Pc = word(4) << 16 | word(6);
  if constexpr (T::kIrqModel == IrqModel::kSingleLevel) c.Interrupts[0] = 0;
  else c.Interrupts[0] = static_cast<uint8_t>(c.Pc & 1u);  // an odd PC stays halted
  return (c.Pc & 1) ? 0xFFFFFFFFu : 0;
}

template <class T>
uint32_t FetchWordImpl(uint32_t address) {
  return RegionWord(gCore<T>.ctx.SupervisorMaps.FetchList, address);
}

}  // namespace m68k
