// Opcode line 6 (0x6000-0x6FFF): BRA, BSR and Bcc with a byte or a word
// displacement. The displacement base is the address after the opcode.
#include "cpu/m68k/ops_line49_common.h"
#include "cpu/m68k/wait_loops.h"

namespace m68k {

namespace {

// BSR: the return address is taken, the target installed, then the push.
template <class T>
M68K_INLINE void BranchToSubroutine(uint32_t target) {
  const uint32_t ret = gCore<T>.pc;
  SetPc<T>(target);
  PushLong<T>(ret);
  Charge<T>(18);
}

// A taken branch back on the main instance (its cycles charged): perhaps a
// wait loop. Out of line, so that the branch handlers need no stack frame on
// their other paths.
template <class T>
__attribute__((noinline)) void BranchBack(uint32_t target, uint32_t base) {
  if constexpr (std::is_same_v<T, MainTraits>) {
    if (QuietBranchPasses<T>(target, base)) return;
    if (base - target <= 14) TrySkipWaitLoop<T>(target, base - 2);
    else if (base - target <= kPollLoopSpan + 2) TrySkipPollLoop<T>(target, base - 2);
  } else {
    (void)target;
    (void)base;
  }
}

// A taken branch whose target is outside the cached bounds: the region is
// looked up (a miss ends the slice).
template <class T>
__attribute__((noinline)) void BranchFar(uint32_t target, uint32_t base) {
  SetPc<T>(target);
  Charge<T>(10);
  if constexpr (std::is_same_v<T, MainTraits>) {
    if (target < base) BranchBack<T>(target, base);
  } else {
    (void)base;
  }
}

// A taken branch (not BSR) from the displacement base `base`.
template <class T>
M68K_INLINE void BranchTaken(uint32_t target, uint32_t base) {
  auto& s = gCore<T>;
  if (M68K_UNLIKELY(!(target - s.ctx.FetchLow <= s.fetchSpan && s.ctx.FetchLow != 0xFFFFFFFFu)))
    return BranchFar<T>(target, base);
  s.pc = target;
  Charge<T>(10);
  if constexpr (std::is_same_v<T, MainTraits>) {
    if (target < base) BranchBack<T>(target, base);
  }
}

// Byte displacement (bits 7-0, 0x01-0xFF). CC = 0 BRA, 1 BSR, else Bcc.
template <class T, int CC>
void OpBranchByte(uint32_t op) {
  const uint32_t base = gCore<T>.pc;
  const uint32_t target = base + SignExtend<1>(op);
  if constexpr (CC == 1) {
    BranchToSubroutine<T>(target);
  } else if (Condition<T>(CC)) {
    BranchTaken<T>(target, base);
  } else {
    Charge<T>(8);
  }
}

// Word displacement (the word after the opcode).
template <class T, int CC>
void OpBranchWord(uint32_t) {
  const uint32_t base = gCore<T>.pc;
  const uint32_t target = base + SignExtend<2>(Fetch16<T>());
  if constexpr (CC == 1) {
    BranchToSubroutine<T>(target);
  } else if (Condition<T>(CC)) {
    BranchTaken<T>(target, base);
  } else {
    Charge<T>(12);
  }
}

}  // namespace

template <class T>
void RegisterLine6(Decoder& d) {
  const uint16_t bra = d.Family("BRA"), bsr = d.Family("BSR"), bcc = d.Family("Bcc");
  StaticFor<16>([&]<int CC>() {
    const uint16_t fam = CC == 0 ? bra : CC == 1 ? bsr : bcc;
    const uint32_t base = 0x6000 | static_cast<uint32_t>(CC) << 8;
    d.Set(base, &OpBranchWord<T, CC>, fam);
    d.Set(base | 1, &OpBranchByte<T, CC>, fam, 255);
  });
  d.MarkLineComplete(6);
}

}  // namespace m68k

KIVO_M68K_INSTANTIATE_REGISTRATION(RegisterLine6)
