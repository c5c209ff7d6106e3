// Wait loops of the main instance: a short loop polling one location, seen
// at its branch back, is run twice; when that brings the registers, flags
// and watched device bytes back to where they were and the location is one
// whose reads depend on nothing but that state, every further pass is the
// same, and the passes that fit in the slice are taken in one step.
#pragma once
#include <cstring>
#include <type_traits>

#include "cpu/m68k/core.h"
#include "cpu/m68k/run.h"

namespace m68k {

// The body [head, end) when it is one of the polling forms: instructions that
// touch no memory but one read (its size in bytes), and write nothing.
template <class T>
bool PollingBody(uint32_t head, uint32_t end, uint32_t& readSize) {
  uint32_t reads = 0;
  uint32_t a = head;
  while (a < end) {
    if (!InFetchWindow<T>(a)) return false;
    const uint32_t op = HostWordAt<T>(a);
    uint32_t len = 0, size = 0;
    const uint32_t sz = (op >> 12) & 3;  // MOVE size field
    if (op == 0x4A39 || op == 0x4A79 || op == 0x4AB9) {
      len = 6, size = 1u << ((op >> 6) & 3);  // TST (xxx).L
    } else if ((op & 0xFF38) == 0x4A10 || (op & 0xFF38) == 0x4A50 || (op & 0xFF38) == 0x4A90) {
      len = 2, size = 1u << ((op >> 6) & 3);  // TST (An)
    } else if ((op & 0xC000) == 0 && sz != 0 && ((op >> 6) & 7) == 0) {
      // MOVE to Dn from (xxx).L, (An) or Dn.
      const uint32_t bytes = sz == 1 ? 1 : sz == 3 ? 2 : 4;
      if ((op & 0x3F) == 0x39) len = 6, size = bytes;
      else if ((op & 0x38) == 0x10) len = 2, size = bytes;
      else if ((op & 0x38) == 0) len = 2;
      else return false;
    } else if ((op & 0xFFF8) == 0x0800) {
      len = 4;  // BTST #n,Dn
    } else if (op == 0x0C39 || op == 0x0C79) {
      len = 8, size = op == 0x0C39 ? 1 : 2;  // CMPI.B/W #n,(xxx).L
    } else if (op == 0x0CB9) {
      len = 10, size = 4;  // CMPI.L #n,(xxx).L
    } else if ((op & 0xFFF8) == 0x0200 || (op & 0xFFF8) == 0x0240) {
      len = 4;  // ANDI.B/W #n,Dn
    } else {
      return false;
    }
    if (size) {
      ++reads;
      readSize = size;
    }
    a += len;
  }
  return a == end && reads == 1;
}

template <class T>
inline bool gProbingWaitLoop = false;

// Called by a short branch taken back from branchPc to head (the branch's
// cycles charged).
template <class T>
void TrySkipWaitLoop(uint32_t head, uint32_t branchPc) {
  if constexpr (std::is_same_v<T, MainTraits>) {
    auto& s = gCore<T>;
    const M68kShortcutsRecord& o = M68kShortcuts;
    if (!o.SkipWaitLoops || gProbingWaitLoop<T> || s.special || s.R <= 0 || T::Hooks().Active) return;
    if (branchPc - head > 12) return;
    uint32_t readSize = 0;
    if (!PollingBody<T>(head, branchPc, readSize)) return;
    // What a pass may change and must bring back.
    uint32_t regs[16];
    std::memcpy(regs, Regs<T>(), sizeof regs);
    const uint8_t flags[5] = {s.n, s.z, s.v, s.c, s.ctx.XFlag};
    uint8_t watch[16];
    const uint32_t watchSize = o.WatchSize <= sizeof watch ? o.WatchSize : 0;
    if (watchSize) std::memcpy(watch, o.Watch, watchSize);
    const int32_t r0 = s.R;
    // Two passes as the run would make them (a read may toggle a device bit).
    gProbingWaitLoop<T> = true;
    for (int pass = 0; pass < 2; ++pass) {
      do {
        StepOne<T>();
        if (s.special || s.R <= 0) {
          gProbingWaitLoop<T> = false;
          return;
        }
      } while (s.pc != head && s.pc > head && s.pc <= branchPc);
      if (s.pc != head) {
        gProbingWaitLoop<T> = false;
        return;
      }
    }
    gProbingWaitLoop<T> = false;
    const uint32_t a = s.ctx.LastAccessAddress & 0xFFFFFFu;
    const bool pure = Direct<T>(a) || (o.PollableRead && o.PollableRead(a, readSize));
    if (!pure) return;
    if (std::memcmp(regs, Regs<T>(), sizeof regs) != 0) return;
    const uint8_t now[5] = {s.n, s.z, s.v, s.c, s.ctx.XFlag};
    if (std::memcmp(flags, now, sizeof now) != 0) return;
    if (watchSize && std::memcmp(watch, o.Watch, watchSize) != 0) return;
    const int32_t cost = r0 - s.R;  // two passes
    if (cost <= 0) return;
    // Whole pairs of passes that leave cycles over; the run makes the rest.
    const int32_t pairs = (s.R - 1) / cost;
    s.R -= pairs * cost;
  } else {
    (void)head;
    (void)branchPc;
  }
}

}  // namespace m68k
