// Wait loops and delay loops of the main instance.
//
// A wait loop is a short loop polling one location, seen at its branch back.
// It is run pass by pass; when a pass brings the registers, flags and watched
// device bytes back to where the pass before it (or the one before that)
// left them, and the location is one whose reads depend on nothing but that
// state, every further pass repeats, and the passes that fit in the slice are
// taken in one step.
//
// A delay loop is a DBcc branching to itself (or over NOPs only) with a
// condition that does not hold: every pass is the same but for the count, so
// the passes that fit in the slice are counted off in one step.
//
// Whether the code at a branch is one of the polling forms is decided once per
// branch and kept in a small table with the code words it was decided on; a
// change of those words (code in RAM rewritten, a bank switched) decides it
// again.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "cpu/loop_crossing.h"
#include "cpu/m68k/core.h"
#include "cpu/m68k/counter_polls.h"
#include "cpu/m68k/run.h"

namespace m68k {

// The main instance to the loop-crossing engine: the step loop ends a slice
// once R is at or below zero; code is read from the fetch window.
template <class T>
struct LoopCpu {
  static constexpr bool kEndsAtZero = true;
  M68K_INLINE int32_t Left() const { return gCore<T>.R; }
  M68K_INLINE void Spend(int32_t cycles) const { gCore<T>.R -= cycles; }
  M68K_INLINE const uint8_t* Code(uint32_t pc, uint32_t n) const {
    if (!InFetchWindow<T>(pc) || !InFetchWindow<T>(pc + n - 2)) return nullptr;
    return reinterpret_cast<const uint8_t*>(gCore<T>.fetchBase + pc);
  }
};

// A probe's pass of the loop from head to the branch back at branchPc, to
// the engine's RunPass: instructions run by StepOne, the run stops on a
// request or the slice's end, and the pass is in the loop while the PC lies
// in (head, branchPc]. Each probe adds the state it records (Take), and what
// else may end a pass short.
template <class T>
struct LoopPass : LoopCpu<T> {
  uint32_t head, branchPc;
  LoopPass(uint32_t h, uint32_t b) : head(h), branchPc(b) {}
  M68K_INLINE bool MayRun(int) const { return true; }
  M68K_INLINE void Step() const { StepOne<T>(); }
  M68K_INLINE bool Stops() const { return gCore<T>.special || gCore<T>.R <= 0; }
  M68K_INLINE bool Inside() const {
    const uint32_t pc = gCore<T>.pc;
    return pc > head && pc <= branchPc;
  }
  M68K_INLINE bool AtHead() const { return gCore<T>.pc == head; }
  M68K_INLINE uint32_t Pc() const { return gCore<T>.pc; }
  M68K_INLINE uint32_t Last() const { return gCore<T>.ctx.LastAccessAddress; }
};

// Equality of two states of N words, inline and without an early exit (the
// states a probe compares differ in no particular word).
template <int N>
M68K_INLINE bool SameWords(const uint32_t* a, const uint32_t* b) {
  static_assert(N % 2 == 0, "compared in pairs of words");
  uint64_t d = 0;
#pragma GCC unroll 16
  for (int i = 0; i < N; i += 2) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    d |= x ^ y;
  }
  return d == 0;
}

// The watched bytes (at most four) as one word, and back.
// (Four bytes as they lie on the host; fewer, byte i in bits 8i and up.)
M68K_INLINE uint32_t LoadWatch(const void* w, uint32_t n) {
  uint32_t v = 0;
  if (M68K_LIKELY(n == 4)) {
    std::memcpy(&v, w, 4);
  } else {
    for (uint32_t i = 0; i < n && i < 4; ++i) v |= static_cast<uint32_t>(static_cast<const uint8_t*>(w)[i]) << (8 * i);
  }
  return v;
}
// The watched bytes as one word.
M68K_INLINE uint32_t WatchWord() {
  const M68kShortcutsRecord& o = M68kShortcuts;
  return o.Watch == nullptr ? 0 : LoadWatch(o.Watch, o.WatchSize);
}
M68K_INLINE void StoreWatch(void* w, uint32_t v, uint32_t n) {
  if (n == 4) {
    std::memcpy(w, &v, 4);
  } else {
    for (uint32_t i = 0; i < n && i < 4; ++i) static_cast<uint8_t*>(w)[i] = static_cast<uint8_t>(v >> (8 * i));
  }
}

// The body [head, end) when it is one of the polling forms: instructions that
// touch no memory but one read (its size in bytes, made by the body's
// instruction readStep from 0), and write nothing but the data registers
// `written`; dMask and aMask are the data and address registers it reads or
// writes.
template <class T>
bool PollingBody(uint32_t head, uint32_t end, uint32_t& readSize, uint32_t& readStep, uint32_t& written,
                 uint32_t& dMask, uint32_t& aMask) {
  uint32_t reads = 0, steps = 0;
  written = dMask = aMask = 0;
  uint32_t a = head;
  for (; a < end; ++steps) {
    if (!InFetchWindow<T>(a)) return false;
    const uint32_t op = HostWordAt<T>(a);
    uint32_t len = 0, size = 0;
    const uint32_t sz = (op >> 12) & 3;  // MOVE size field
    if (op == 0x4A39 || op == 0x4A79 || op == 0x4AB9) {
      len = 6, size = 1u << ((op >> 6) & 3);  // TST (xxx).L
    } else if ((op & 0xFF38) == 0x4A10 && (op & 0x00C0) != 0x00C0) {
      len = 2, size = 1u << ((op >> 6) & 3);  // TST (An) (size 3 is TAS, no polling form)
      aMask |= 1u << (op & 7);
    } else if ((op & 0xC000) == 0 && sz != 0 && ((op >> 6) & 7) == 0) {
      // MOVE to Dn from (xxx).L, (An) or Dn.
      const uint32_t bytes = sz == 1 ? 1 : sz == 3 ? 2 : 4;
      if ((op & 0x3F) == 0x39) {
        len = 6, size = bytes;
      } else if ((op & 0x38) == 0x10) {
        len = 2, size = bytes;
        aMask |= 1u << (op & 7);
      } else if ((op & 0x38) == 0) {
        len = 2;
        dMask |= 1u << (op & 7);
      } else {
        return false;
      }
      written |= 1u << ((op >> 9) & 7);
      dMask |= 1u << ((op >> 9) & 7);
    } else if ((op & 0xF100) == 0xB000 && ((op >> 6) & 3) != 3) {
      // CMP.B/W/L (xxx).L or (An),Dn: flags alone.
      size = 1u << ((op >> 6) & 3);
      dMask |= 1u << ((op >> 9) & 7);
      if ((op & 0x3F) == 0x39) {
        len = 6;
      } else if ((op & 0x38) == 0x10) {
        len = 2;
        aMask |= 1u << (op & 7);
      } else {
        return false;
      }
    } else if ((op & 0xFFF8) == 0x0800) {
      len = 4;  // BTST #n,Dn
      dMask |= 1u << (op & 7);
    } else if (op == 0x0C39 || op == 0x0C79) {
      len = 8, size = op == 0x0C39 ? 1 : 2;  // CMPI.B/W #n,(xxx).L
    } else if (op == 0x0CB9) {
      len = 10, size = 4;  // CMPI.L #n,(xxx).L
    } else if ((op & 0xFFF8) == 0x0200 || (op & 0xFFF8) == 0x0240) {
      len = 4;  // ANDI.B/W #n,Dn
      written |= 1u << (op & 7);
      dMask |= 1u << (op & 7);
    } else {
      return false;
    }
    if (size) {
      ++reads;
      readSize = size;
      readStep = steps;
    }
    a += len;
  }
  return a == end && reads == 1;
}

// What a polling pass may change and must bring back: the data registers
// the body writes, the flags (the body's instructions leave X alone) and the
// watched device bytes.
struct LoopState {
  uint32_t r0, r1, flags, watch;
  bool operator==(const LoopState&) const = default;
};

// A pass seen to lead into the site's proof from a state outside it: from
// the whole state `from` at head, with the location's key `key`, one pass of
// `cost` cycles ends in `to` and leaves the last access at `last`.
struct LoopLead {
  bool valid = false;
  int32_t cost = 0;
  uint32_t key = 0, last = 0;
  uint32_t from[20];
  LoopState to;
  int toState = 0;  // to is the proof's state a (0) or b (1)
};

// The instructions of one proven pass from head, with what the body writes,
// the flags and the watched bytes after each.
constexpr int kTailSteps = 8;
using LoopTail = loops::PassTail<kTailSteps, LoopState>;

// The code bytes a short loop's site is decided on: [head, head + 16).
constexpr uint32_t kShortLoopCode = 16;

// One decided branch.
struct LoopSite {
  loops::SiteKey<kShortLoopCode> key;
  uint8_t readSize = 0;     // 0: not a polling loop
  uint8_t readStep = 0;     // the body's instruction that reads (before it the last access is the pass's start's)
  uint8_t reg[2] = {0, 0};  // the data registers the body writes (at most two)
  uint8_t dMask = 0, aMask = 0;  // the data and address registers it reads or writes
  // Probes that found nothing to skip; those whose every pass read a location
  // that may not be read in a repeat (neither work RAM nor PollableRead)
  // count as hard.
  loops::Rest rest;
  // The code is one of the counter poll forms (those branches look at the
  // counter sites; the others skip them).
  bool counterShape = false;
  int32_t cost = 0;         // cycles of the last pass seen
  // The last proof that the loop repeats: from state a (at head) the passes
  // go a, b, a, ... (b == a when every pass is the same), `proofCost`
  // cycles a repeat, while what the read depends on besides the watched
  // bytes (the key of the location at proofAddress) stays as it was.
  bool proven = false;
  int32_t proofCost = 0;
  uint32_t proofAddress = 0, proofKey = 0;
  uint32_t lastRead = 0;  // the last access a pass leaves (its read, as the CPU records it)
  uint32_t a[20], b[20];  // registers, flags, X, watched bytes, 0
  // The last two passes seen to lead into the proof (the first pass of a
  // slice often starts from a state the line's start left outside it).
  uint8_t nextLead = 0;
  LoopLead leads[2];
  // The passes from a and from b, instruction by instruction: the end of a
  // slice inside a pass is taken in one step too.
  LoopTail tails[2];
};

// Branches a site that is not a polling loop lets pass before its code is
// looked at again.
constexpr uint16_t kNotPollingRest = 1023;

// The branch back last seen resting (its site letting it pass a while): it
// passes on without its site being looked at for the passes the site had
// left to rest, which go back to the site when another branch takes the
// place first. It only lets branches pass, so it changes no result; its
// site's branch address is looked at to know the site is still this one's
// (a site decided again, or the tables dropped, ends it).
struct QuietBranch {
  uint32_t target = 0xFFFFFFFFu, base = 0;
  uint32_t passes = 0;
  uint16_t* rest = nullptr;           // the site's rest
  const uint32_t* siteBranch = nullptr;  // the site's branch address
};
template <class T>
inline QuietBranch gQuietBranch{};

// The branch from base - 2 back to target rests: true when it is the quiet
// branch and has passes left (this one taken).
template <class T>
M68K_INLINE bool QuietBranchPasses(uint32_t target, uint32_t base) {
  QuietBranch& q = gQuietBranch<T>;
  if (target != q.target || base != q.base) return false;
  if (*q.siteBranch == base - 2 && --q.passes != 0) return true;
  q.target = 0xFFFFFFFFu;  // rested: its site decides this pass
  return false;
}

// The site of the branch from branchPc back to head rests (this pass one of
// them, rest passes after it before it is looked at again): the branch
// becomes the quiet one for passes of them (at most rest; the site keeps
// the others).
template <class T>
M68K_INLINE void RestQuietly(uint32_t head, uint32_t branchPc, uint16_t& rest, const uint32_t& siteBranch,
                             uint32_t passes) {
  QuietBranch& q = gQuietBranch<T>;
  if (q.target != 0xFFFFFFFFu && *q.siteBranch == q.base - 2 && q.passes > 1)
    *q.rest = static_cast<uint16_t>(std::min<uint32_t>(0xFFFFu, *q.rest + q.passes - 1u));
  q.target = head;
  q.base = branchPc + 2;
  q.passes = passes;
  q.rest = &rest;
  q.siteBranch = &siteBranch;
  rest = static_cast<uint16_t>(rest - passes);
}

// The decided branches, by their address.
template <class T>
using LoopSiteTable = loops::SiteTable<LoopSite, 64>;
template <class T>
inline LoopSiteTable<T> gLoopSites{};

template <class T>
inline bool gProbingWaitLoop = false;

// Passes taken in one step by the loop shortcuts (for the tests; a slice
// in which they took some makes the next one a candidate for RepeatSlices),
// and by the counter polls (whose slices never repeat: the counter moved).
template <class T>
inline uint64_t gLoopPassesSkipped = 0;
template <class T>
inline uint64_t gCounterPassesSkipped = 0;

// The table entry of the branch at branchPc back to head, decided anew when
// its code changed; null when the code is not wholly in the fetch window.
template <class T>
M68K_INLINE LoopSite* FindLoopSite(uint32_t head, uint32_t branchPc) {
  bool fresh = false;
  LoopSite* found =
      gLoopSites<T>.FindAt(LoopCpu<T>{}, branchPc >> 1, branchPc, head, kShortLoopCode, fresh);
  if (found == nullptr || !fresh) return found;
  LoopSite& site = *found;
  site.counterShape = DecideCounterPoll<T>(head, branchPc).op != kCounterNone;
  uint32_t readSize = 0, readStep = 0, written = 0, dMask = 0, aMask = 0;
  site.readSize =
      PollingBody<T>(head, branchPc, readSize, readStep, written, dMask, aMask) ? static_cast<uint8_t>(readSize) : 0;
  site.readStep = static_cast<uint8_t>(readStep);
  site.dMask = static_cast<uint8_t>(dMask);
  site.aMask = static_cast<uint8_t>(aMask);
  // The registers a pass may change: one or two data registers (the same
  // one twice when it is one), or none.
  const int first = written ? __builtin_ctz(written) : 0;
  const uint32_t rest = written & (written - 1);
  if (rest & (rest - 1)) site.readSize = 0;  // more than two
  site.reg[0] = static_cast<uint8_t>(first);
  site.reg[1] = static_cast<uint8_t>(rest ? __builtin_ctz(rest) : first);
  // Not a polling loop: decided again (the code checked) only now and then.
  if (site.readSize == 0) site.rest.passes = kNotPollingRest;
  return &site;
}

// N Z V C as one word (a byte each), and back.
template <class T>
M68K_INLINE uint32_t PackedFlags() {
  auto& s = gCore<T>;
  return static_cast<uint32_t>(s.n) | static_cast<uint32_t>(s.z) << 8 | static_cast<uint32_t>(s.v) << 16 |
         static_cast<uint32_t>(s.c) << 24;
}
template <class T>
M68K_INLINE void SetPackedFlags(uint32_t f) {
  auto& s = gCore<T>;
  s.n = static_cast<uint8_t>(f & 1);
  s.z = static_cast<uint8_t>((f >> 8) & 1);
  s.v = static_cast<uint8_t>((f >> 16) & 1);
  s.c = static_cast<uint8_t>((f >> 24) & 1);
}

template <class T>
M68K_INLINE LoopState TakeLoopState(const LoopSite& site, uint32_t watchSize) {
  auto& s = gCore<T>;
  LoopState st;
  st.r0 = s.ctx.D[site.reg[0]];
  st.r1 = s.ctx.D[site.reg[1]];
  st.flags = PackedFlags<T>();
  st.watch = LoadWatch(M68kShortcuts.Watch, watchSize);
  return st;
}

// Whether the run's registers and the four words after them (rest: the
// flags, X, the watched bytes and the last word) are the state ref.
template <class T>
M68K_INLINE bool RunIsIn(const uint32_t* ref, const uint32_t (&rest)[4]) {
  return SameWords<16>(Regs<T>(), ref) && SameWords<4>(rest, ref + 16);
}

// The whole state a pass may depend on: the registers, the flags, X and the
// watched bytes.
template <class T>
M68K_INLINE void TakeFullState(uint32_t (&out)[20], const LoopState& st) {
  auto& s = gCore<T>;
  std::memcpy(out, Regs<T>(), 64);
  out[16] = st.flags;
  out[17] = s.ctx.XFlag;
  out[18] = st.watch;
  out[19] = 0;
}

// What the read at address depends on besides the watched bytes: the bytes of
// work RAM, or the machine's key of the location; false when it may not be
// read in a repeat (any more).
template <class T>
M68K_INLINE bool PollKeyOf(uint32_t address, uint32_t size, uint32_t& key) {
  const M68kShortcutsRecord& o = M68kShortcuts;
  if (Direct<T>(address)) {
    key = 0;
    // An aligned word or long inside the RAM: its host words as they lie.
    const uint32_t a = address & 0xFFFFu;
    if (size == 2 && !(a & 1)) {
      uint16_t w;
      std::memcpy(&w, T::WorkRam + a, 2);
      key = w;
      return true;
    }
    if (size == 4 && !(a & 1) && a <= 0xFFFCu) {
      std::memcpy(&key, T::WorkRam + a, 4);
      return true;
    }
    for (uint32_t i = 0; i < size; ++i)
      key |= static_cast<uint32_t>(T::WorkRam[((address + i) & 0xFFFFu) ^ 1]) << (8 * i);
    return true;
  }
  if (o.PollableKey) return o.PollableKey(address, size, &key);
  if (!o.PollableRead || !o.PollableRead(address, size) || !o.PollKey) return false;
  key = o.PollKey(address, size);
  return true;
}

// Whether the run is in a state of the site's last proof (st: what the body
// writes), with the location's key as it was: 1 in state a, 2 in state b,
// 0 not.
template <class T>
M68K_INLINE int MatchesProof(const LoopSite& site, const LoopState& st, uint32_t readSize) {
  uint32_t key = 0;
  // A loop polling work RAM neither reads nor changes the watched bytes.
  const uint32_t rest[4] = {st.flags, gCore<T>.ctx.XFlag,
                            Direct<T>(site.proofAddress) ? 0u : st.watch, 0};
  const int in = RunIsIn<T>(site.a, rest) ? 1 : RunIsIn<T>(site.b, rest) ? 2 : 0;
  return in && PollKeyOf<T>(site.proofAddress, readSize, key) && key == site.proofKey ? in : 0;
}

// Sets what the body writes, the flags, the watched bytes (not for a loop
// polling work RAM) and the last access as a pass leaves them.
template <class T>
M68K_INLINE void SetLoopState(const LoopSite& site, const LoopState& st, uint32_t last,
                              uint32_t watchSize) {
  auto& s = gCore<T>;
  s.ctx.D[site.reg[0]] = st.r0;
  s.ctx.D[site.reg[1]] = st.r1;
  SetPackedFlags<T>(st.flags);
  if (!Direct<T>(site.proofAddress) && watchSize)
    StoreWatch(M68kShortcuts.Watch, st.watch, watchSize);
  s.ctx.LastAccessAddress = last;
}

// The whole passes of cost cycles that fit in the slice, crossed; how many.
template <class T>
M68K_INLINE int32_t CrossLoopPasses(int32_t cost) {
  const int32_t n = loops::CrossPasses(LoopCpu<T>{}, cost);
  gLoopPassesSkipped<T> += static_cast<uint64_t>(n);
  return n;
}

// At head in the proof's state `in` (0 a, 1 b) with the cycles of less than a
// repeat left: the instructions that still run in the slice are taken in one
// step, ending where the slice would end.
template <class T>
M68K_INLINE void EndSliceInLoop(const LoopSite& site, int in, uint32_t watchSize) {
  loops::EndInPass(LoopCpu<T>{}, site.tails, in, [&](const LoopTail& t, int i) {
    gCore<T>.pc = t.pc[i];
    const uint32_t last = i >= site.readStep ? t.last[i] : gCore<T>.ctx.LastAccessAddress;
    SetLoopState<T>(site, t.st[i], last, watchSize);
  });
}

// When the run is in the state a lead starts from, with the location's key
// as it was then (and as the proof has it), the pass is taken in one step:
// its cycles, the registers and flags it leaves and the watched bytes its
// read leaves. True then (the run is in a state of the proof).
template <class T>
M68K_INLINE bool TakeLead(LoopSite& site, const LoopState& st, uint32_t readSize,
                          uint32_t watchSize, int& in) {
  auto& s = gCore<T>;
  const bool ram = Direct<T>(site.proofAddress);
  const uint32_t rest[4] = {st.flags, s.ctx.XFlag, ram ? 0u : st.watch, 0};
  for (const LoopLead& lead : site.leads) {
    if (!lead.valid || s.R <= lead.cost || !RunIsIn<T>(lead.from, rest)) continue;
    uint32_t key = 0;
    if (!PollKeyOf<T>(site.proofAddress, readSize, key) || key != lead.key || key != site.proofKey)
      return false;
    s.R -= lead.cost;
    SetLoopState<T>(site, lead.to, lead.last, watchSize);
    ++gLoopPassesSkipped<T>;
    in = lead.toState;
    return s.R > 0;
  }
  return false;
}

// A probe that found nothing: the branch is let pass a while before the next
// (a loop that does not settle is not probed on every pass); one whose every
// pass read what may not be read in a repeat counts as hard.
M68K_INLINE void LoopProbeFailed(LoopSite& site, bool pureSeen) {
  if (pureSeen) {
    site.rest.hard = 0;
    site.rest.Declined();
  } else {
    site.rest.Hard(site.rest.Doubled());
  }
}

// The short probe's pass: what the body writes, the flags and the watched
// bytes recorded after each instruction.
template <class T>
struct WaitPass : LoopPass<T> {
  const LoopSite& site;
  uint32_t watchSize;
  WaitPass(uint32_t h, uint32_t b, const LoopSite& s, uint32_t w) : LoopPass<T>(h, b), site(s), watchSize(w) {}
  M68K_INLINE void Take(LoopState& out) const { out = TakeLoopState<T>(site, watchSize); }
};

template <class T>
void ProbeWaitLoop(uint32_t head, uint32_t branchPc);

// A branch decided as a counter poll or not, with the code words
// [head, head + 16) it was decided on.
struct CounterSite {
  loops::SiteKey<kShortLoopCode> key;  // no code when it was not in the fetch window
  CounterForm form;      // op kCounterNone: not a counter poll
  uint16_t rest = 0;     // branches before it is looked at again (its code, when not one)
  int32_t cost = 0;      // the cycles of a pass that branches back (0: none seen yet)
};
template <class T>
using CounterSiteTable = loops::SiteTable<CounterSite, 64>;
template <class T>
inline CounterSiteTable<T> gCounterSites{};

template <class T>
__attribute__((noinline)) void DecideCounterSite(CounterSite& cs, uint32_t head, uint32_t branchPc) {
  const uint8_t* code = LoopCpu<T>{}.Code(head, kShortLoopCode);
  cs.key.Take(branchPc, head, code, code ? kShortLoopCode : 0);
  cs.cost = 0;
  cs.form = code ? DecideCounterPoll<T>(head, branchPc) : CounterForm{};
  cs.rest = cs.form.op == kCounterNone ? kNotPollingRest : 0;
}

// At head of a counter poll site (the branch back just taken): the passes
// whose reads would not end the loop, and that end with cycles left in the
// slice, are counted off in one step; the pass after them runs as usual.
// The first time, one pass is run to learn its cycles. False when the site
// is not crossed (its code changed, or the location read is no counter).
template <class T>
__attribute__((noinline)) bool CrossCounterPoll(CounterSite& site) {
  auto& s = gCore<T>;
  const M68kShortcutsRecord& o = M68kShortcuts;
  if (o.CounterAt == nullptr) return false;
  const uint8_t* code = LoopCpu<T>{}.Code(site.key.head, kShortLoopCode);
  if (code == nullptr) return false;
  if (!site.key.SameCode(code, kShortLoopCode)) {
    DecideCounterSite<T>(site, site.key.head, site.key.branchPc);  // the code was rewritten
    if (site.form.op == kCounterNone) return false;
  }
  const CounterForm& f = site.form;
  const uint32_t address = CounterAddress<T>(f);
  // The read as the pass sees it: a word whose upper byte alone is looked at
  // is asked as that byte (at its even address).
  const bool upper = f.upperByte && !(address & 1);
  const uint32_t size = upper ? 1 : f.size, shift = upper ? 8 : 0;
  uint32_t steady = 1;
  const uint32_t t0 = ReadOdometerImpl<T>();
  const uint32_t read0 = o.CounterAt(address, size, t0, &steady);
  if (read0 == kNotACounter) {
    site.rest = kNotPollingRest;  // (a poll of something else: looked at again now and then)
    return false;
  }
  const uint32_t v0 = read0 << shift;
  const CounterTest test = MakeCounterTest<T>(f);
  if (site.cost == 0) {
    // One pass as the run makes it: its cycles, and whether it went as the
    // form says it would.
    const bool loops = CounterTestLoops(test, v0);
    const int32_t r0 = s.R;
    gProbingWaitLoop<T> = true;
    do {
      StepOne<T>();
    } while (!s.special && s.R > 0 && s.pc != site.key.head && s.pc > site.key.head && s.pc <= site.key.branchPc);
    gProbingWaitLoop<T> = false;
    const bool back = s.pc == site.key.head;
    if (!back && s.pc > site.key.head && s.pc <= site.key.branchPc) return true;  // the slice ended inside
    // Back at head, or out of the loop: as the form said, or never crossed.
    if (back != loops || (back && r0 - s.R <= 0)) {
      site.form.op = kCounterNone;
      return true;
    }
    if (!back) return true;
    site.cost = r0 - s.R;
    return true;  // (crossed from the next pass on)
  }
  // Passes k = 0, 1, ... read at t0 + k * cost (the counter's value at the
  // same address and size as the first: a counter still).
  gCounterPassesSkipped<T> += static_cast<uint64_t>(loops::CrossCounterPasses(
      LoopCpu<T>{}, site.cost, t0, v0, steady,
      [&](uint32_t t, uint32_t* held) { return o.CounterAt(address, size, t, held) << shift; },
      [&](uint32_t v) { return CounterTestLoops(test, v); }));
  return true;
}

// The branch at branchPc back to head as a counter poll: its site decided
// (again when it rests no more), then crossed; true when crossed.
template <class T>
M68K_INLINE bool CounterPollMet(uint32_t head, uint32_t branchPc) {
  CounterSite& cs = gCounterSites<T>.Slot(branchPc >> 1);
  if (!cs.key.Is(branchPc, head)) DecideCounterSite<T>(cs, head, branchPc);
  if (cs.rest) {
    if (--cs.rest == 0 && cs.form.op == kCounterNone) DecideCounterSite<T>(cs, head, branchPc);
    return false;
  }
  return cs.form.op != kCounterNone && CrossCounterPoll<T>(cs);
}
template <class T>
__attribute__((noinline)) bool TryCounterPoll(uint32_t head, uint32_t branchPc) {
  return CounterPollMet<T>(head, branchPc);
}

// A short branch back whose site is decided (its key is this branch's): the
// counter poll, the site's rest, or the probe.
template <class T>
__attribute__((noinline)) void WaitLoopSiteMet(LoopSite& site, uint32_t head, uint32_t branchPc) {
  auto& s = gCore<T>;
  const M68kShortcutsRecord& o = M68kShortcuts;
  if (site.counterShape && o.SkipCounterPolls && CounterPollMet<T>(head, branchPc)) return;
  if (site.rest.passes) {
    // The counter poll of the same code rests too (it was asked above,
    // and is asked again when it would be).
    uint32_t passes = site.rest.passes;
    if (site.counterShape) {
      CounterSite& cs = gCounterSites<T>.Slot(branchPc >> 1);
      const bool rests = !o.SkipCounterPolls || cs.key.Is(branchPc, head);
      passes = !rests ? 1u : o.SkipCounterPolls ? std::min<uint32_t>(passes, cs.rest) : passes;
      if (passes > 1 && o.SkipCounterPolls) cs.rest = static_cast<uint16_t>(cs.rest - (passes - 1));
    }
    if (passes > 1)
      RestQuietly<T>(head, branchPc, site.rest.passes, site.key.branchPc, passes);
    else
      --site.rest.passes;
    return;
  }
  if (s.R < 4 * site.cost && (!site.proven || s.R <= site.proofCost)) return;
  ProbeWaitLoop<T>(head, branchPc);
}

// Called by a short branch taken back from branchPc to head (the branch's
// cycles charged). A site that rests, or a slice too short for the probe's
// passes and some to skip, costs no more than this. Its tests take no stack
// frame: what follows them is reached by a jump.
template <class T>
M68K_INLINE void TrySkipWaitLoop([[maybe_unused]] uint32_t head, [[maybe_unused]] uint32_t branchPc) {
  if constexpr (std::is_same_v<T, MainTraits>) {
    auto& s = gCore<T>;
    const M68kShortcutsRecord& o = M68kShortcuts;
    if (!o.SkipWaitLoops || gProbingWaitLoop<T> || s.special || s.R <= 0 || T::Hooks().Active) {
      // The counter polls alone.
      if (!o.SkipWaitLoops && o.SkipCounterPolls && !gProbingWaitLoop<T> && !s.special && s.R > 0 &&
          !T::Hooks().Active && branchPc - head <= 12 && !(head & 1))
        TryCounterPoll<T>(head, branchPc);
      return;
    }
    if (branchPc - head > 12 || (head & 1)) return;
    LoopSite& site = gLoopSites<T>.Slot(branchPc >> 1);
    if (site.key.Is(branchPc, head)) return WaitLoopSiteMet<T>(site, head, branchPc);
    ProbeWaitLoop<T>(head, branchPc);
  }
}

// The code decided (again when it changed), then the probe.
template <class T>
__attribute__((noinline)) void ProbeWaitLoop([[maybe_unused]] uint32_t head, [[maybe_unused]] uint32_t branchPc) {
  if constexpr (std::is_same_v<T, MainTraits>) {
    auto& s = gCore<T>;
    const M68kShortcutsRecord& o = M68kShortcuts;
    LoopSite* site = FindLoopSite<T>(head, branchPc);
    if (site == nullptr) return;
    if (site->counterShape && o.SkipCounterPolls && TryCounterPoll<T>(head, branchPc)) return;
    if (site->readSize == 0) {
      site->rest.passes = kNotPollingRest;
      return;
    }
    if (site->rest.Passes()) return;
    const uint32_t readSize = site->readSize;
    const uint32_t watchSize = o.WatchSize <= sizeof(LoopState::watch) ? o.WatchSize : 0;
    if (o.WatchSize > sizeof(LoopState::watch)) return;
    // Back in a state of the last proof, with the location as it was then:
    // the passes repeat as they did.
    if (site->proven && s.R > site->proofCost) {
      const LoopState now = TakeLoopState<T>(*site, watchSize);
      int in = MatchesProof<T>(*site, now, readSize) - 1;
      if (in >= 0 || TakeLead<T>(*site, now, readSize, watchSize, in)) {
        if (CrossLoopPasses<T>(site->proofCost) > 0) s.ctx.LastAccessAddress = site->lastRead;
        EndSliceInLoop<T>(*site, in, watchSize);
        return;
      }
    }
    // A slice too short for the probe's passes and some to skip.
    if (s.R < 4 * site->cost) return;
    // Passes as the run makes them, each compared with the two before it.
    constexpr int kPasses = 4;
    LoopState st[kPasses + 1];
    int32_t r[kPasses + 1];
    bool pure[kPasses + 1];
    LoopTail tail[kPasses + 1];
    st[0] = TakeLoopState<T>(*site, watchSize);
    r[0] = s.R;
    pure[0] = false;
    bool pureSeen = false;
    const WaitPass<T> run(head, branchPc, *site, watchSize);
    gProbingWaitLoop<T> = true;
    for (int k = 1; k <= kPasses; ++k) {
      if (!loops::RunPass(run, tail[k])) {
        gProbingWaitLoop<T> = false;  // a slice end, a request or the loop's exit
        return;
      }
      const uint32_t a = s.ctx.LastAccessAddress & 0xFFFFFFu;
      pure[k] = Direct<T>(a) || (o.PollableRead && o.PollableRead(a, readSize));
      pureSeen |= pure[k];
      st[k] = TakeLoopState<T>(*site, watchSize);
      r[k] = s.R;
      site->cost = r[k - 1] - r[k];
      int32_t cost = 0;
      const int held = pure[k] && site->proven ? MatchesProof<T>(*site, st[k], readSize) : 0;
      if (held) {
        cost = site->proofCost;  // back in a state of the last proof
        gProbingWaitLoop<T> = false;
        bool leads = true;  // every pass of the probe pure: they lead there from its start
        for (int j = 1; j < k; ++j) leads &= pure[j];
        if (leads) {
          LoopLead& lead = site->leads[site->nextLead];
          site->nextLead ^= 1;
          lead.valid = PollKeyOf<T>(site->proofAddress, readSize, lead.key);
          lead.cost = r[0] - r[k];
          lead.last = s.ctx.LastAccessAddress;
          lead.to = st[k];
          lead.toState = held - 1;
          TakeFullState<T>(lead.from, st[0]);
          lead.from[site->reg[0]] = st[0].r0;
          lead.from[site->reg[1]] = st[0].r1;
          if (Direct<T>(site->proofAddress)) lead.from[18] = 0;
        }
        CrossLoopPasses<T>(cost);
        EndSliceInLoop<T>(*site, held - 1, watchSize);
        return;
      }
      // Every pass from here on is this one, or they repeat in pairs.
      const int period = loops::RepeatOf(st, pure, k, [](const LoopState& x, const LoopState& y) { return x == y; });
      if (period == 0) continue;
      cost = r[k - period] - r[k];
      gProbingWaitLoop<T> = false;
      if (cost <= 0) return;
      site->rest.Proven();
      // The proof kept: this state, the one a pass before it for pairs.
      site->leads[0].valid = site->leads[1].valid = false;
      site->proven = PollKeyOf<T>(a, readSize, site->proofKey);
      if (site->proven) {
        site->proofAddress = a;
        site->lastRead = s.ctx.LastAccessAddress;
        site->proofCost = cost;
        TakeFullState<T>(site->a, st[k]);
        std::memcpy(site->b, site->a, sizeof site->b);
        if (st[k] != st[k - 1]) {
          site->b[site->reg[0]] = st[k - 1].r0;
          site->b[site->reg[1]] = st[k - 1].r1;
          site->b[16] = st[k - 1].flags;
          site->b[18] = st[k - 1].watch;
        }
        if (Direct<T>(a)) site->a[18] = site->b[18] = 0;
        // The pass from a, the pass from b (from st[k - 2] == a and from
        // st[k - 1] == b for pairs).
        const bool pair = st[k] != st[k - 1];
        site->tails[0] = pair ? tail[k - 1] : tail[k];
        site->tails[1] = tail[k];
        if (site->tails[0].steps == 0 || site->tails[1].steps == 0)
          site->tails[0].steps = site->tails[1].steps = 0;
      } else {
        site->tails[0].steps = site->tails[1].steps = 0;
      }
      // Whole repeats, then the instructions the slice still runs.
      CrossLoopPasses<T>(cost);
      if (site->proven) EndSliceInLoop<T>(*site, 0, watchSize);
      return;
    }
    gProbingWaitLoop<T> = false;
    LoopProbeFailed(*site, pureSeen);
  }
}

// ---------------------------------------------------------------------------
// Longer polling loops: a loop of up to kPollLoopSpan bytes seen at its branch
// back, of any instructions. It is run pass by pass with the instance's hook
// point listening to the probe alone: a pass that writes nothing, reads only
// work RAM or pollable locations (at most kPollLoopReads of them) and comes
// back to the whole state the pass before it (or the one before that) left
// repeats exactly, and the passes that fit in the slice are taken in one step.

constexpr uint32_t kPollLoopSpan = 128;                // head .. branch opcode, bytes
constexpr uint32_t kPollLoopCode = kPollLoopSpan + 4;  // with a word branch's displacement
constexpr int kPollLoopReads = 8;
constexpr int kPollLoopSteps = 64;  // instructions in one pass at most

// The whole state a pass may depend on and change besides memory: the
// registers, N Z V C, X, the watched bytes, the other stack pointer.
constexpr int kWholeState = 20;

// The instructions of one proven pass from head, with the whole state after
// each.
constexpr int kPollTailSteps = 16;
using PollTail = loops::PassTail<kPollTailSteps, uint32_t[kWholeState]>;

// What one probe pass saw through the hook point.
using PollPass = loops::PassRecord<kPollLoopReads, 0>;

struct PollLoopSite {
  loops::SiteKey<kPollLoopCode> key;
  // Probes that found no repeat; those that saw a write or a location that
  // may change are hard.
  loops::Rest rest;
  int32_t cost = 0;          // cycles of the last pass seen
  // The last proof: from state a the passes go a, b, a, ... (b == a when
  // every pass is the same), proofCost cycles a repeat, while the locations
  // read keep their keys. lastA / lastB: the last access of the pass that
  // ends in a / b.
  bool proven = false;
  bool watched = false;  // a location read is not work RAM: the watched bytes count
  int32_t proofCost = 0;
  PollPass reads = {};
  uint32_t readKey[kPollLoopReads] = {};
  uint32_t lastA = 0, lastB = 0;
  uint32_t a[kWholeState] = {}, b[kWholeState] = {};
  // The instruction of the pass from a / from b that makes its first access
  // (-1: none): before it the last access is the one the pass started with.
  int8_t firstAccess[2] = {-1, -1};
};

template <class T>
using PollLoopTable = loops::SiteTable<PollLoopSite, 256>;
M68K_INLINE uint32_t PollLoopSlot(uint32_t branchPc) { return (branchPc >> 1) ^ (branchPc >> 9); }
template <class T>
inline PollLoopTable<T> gPollLoops{};
// The passes from a and from b of each site's proof: a slice that ends
// inside a pass ends there in one step too.
template <class T>
inline PollTail gPollTails[PollLoopTable<T>::kSize][2]{};

template <class T>
inline PollPass gPollPass{};
// The listener's count of the pass's instructions, and the one that made
// its first access (-1: none yet).
template <class T>
inline int gPollPassSteps = 0;
template <class T>
inline int gPollPassFirstAccess = -1;


template <class T>
M68K_INLINE void TakeWholeState(uint32_t (&out)[kWholeState]) {
  auto& s = gCore<T>;
  std::memcpy(out, Regs<T>(), 64);
  out[16] = PackedFlags<T>();
  out[17] = s.ctx.XFlag;
  out[18] = WatchWord();
  out[19] = s.ctx.OtherSp;
}

// The probe's listener: reads are noted, anything else but an instruction
// makes the pass one that may not be repeated.
template <class T>
void PollPassListener(CpuHookEvent event) {
  PollPass& p = gPollPass<T>;
  const uint32_t a = T::Hooks().Record.AccessAddress;
  uint32_t size = 0;
  switch (event) {
    case CpuHookEvent::kExec:
      ++gPollPassSteps<T>;
      return;
    case CpuHookEvent::kReadByte:
      size = 1;
      break;
    case CpuHookEvent::kReadWord:
      size = 2;
      break;
    case CpuHookEvent::kReadLong:
      size = 4;
      break;
    default:
      p.impure = true;
      return;
  }
  if (gPollPassFirstAccess<T> < 0) gPollPassFirstAccess<T> = gPollPassSteps<T> - 1;
  uint32_t key;
  if (!PollKeyOf<T>(a, size, key) || !p.NoteRead(a, size)) p.impure = true;
}

// Whether the run is in a state of the site's proof with every location read
// as it was; `last` is then the last access of the pass that led there.
template <class T>
M68K_INLINE bool PollLoopProofHolds(const PollLoopSite& site, uint32_t& last, int& in) {
  auto& s = gCore<T>;
  const uint32_t rest[4] = {PackedFlags<T>(), s.ctx.XFlag, site.watched ? WatchWord() : 0u, s.ctx.OtherSp};
  if (RunIsIn<T>(site.a, rest))
    last = site.lastA, in = 0;
  else if (RunIsIn<T>(site.b, rest))
    last = site.lastB, in = 1;
  else
    return false;
  for (uint32_t i = 0; i < site.reads.reads; ++i) {
    uint32_t key;
    if (!PollKeyOf<T>(site.reads.readAddress[i], site.reads.readSize[i], key) || key != site.readKey[i])
      return false;
  }
  return true;
}

// (A proof whose passes make no access leaves the last access as it is.)
template <class T>
M68K_INLINE void SkipPollPasses(const PollLoopSite& site, int32_t cost, uint32_t last) {
  CrossLoopPasses<T>(cost);
  if (site.firstAccess[0] >= 0 || site.firstAccess[1] >= 0) gCore<T>.ctx.LastAccessAddress = last;
}

// Sets the whole state after a tail's instruction (the watched bytes only
// when a location read is not work RAM).
template <class T>
M68K_INLINE void SetWholeState(const PollLoopSite& site, const uint32_t (&st)[kWholeState]) {
  auto& s = gCore<T>;
  std::memcpy(Regs<T>(), st, 64);
  SetPackedFlags<T>(st[16]);
  s.ctx.XFlag = st[17];
  if (site.watched && M68kShortcuts.Watch != nullptr)
    StoreWatch(M68kShortcuts.Watch, st[18], M68kShortcuts.WatchSize);
  s.ctx.OtherSp = st[19];
}

// At head in the proof's state `in` (0 a, 1 b) with less than a repeat left:
// the instructions that still run in the slice are taken in one step, ending
// where the slice would end.
template <class T>
M68K_INLINE void EndSliceInPollLoop(const PollLoopSite& site, const PollTail (&tails)[2], int in) {
  loops::EndInPass(LoopCpu<T>{}, tails, in, [&](const PollTail& t, int i) {
    gCore<T>.pc = t.pc[i];
    SetWholeState<T>(site, t.st[i]);
    const int first = site.firstAccess[&t == &tails[0] ? 0 : 1];
    if (first >= 0 && i >= first) gCore<T>.ctx.LastAccessAddress = t.last[i];
  });
}

// The long probe's pass: the whole state recorded after each instruction;
// at most kPollLoopSteps instructions, none of them RESET (it acts on the
// machine outside the loop's view), and a pass that did what may not be
// repeated (the listener's record impure) ends there.
template <class T>
struct PollLoopPass : LoopPass<T> {
  using LoopPass<T>::LoopPass;
  M68K_INLINE bool MayRun(int step) const {
    const uint32_t pc = gCore<T>.pc;
    return step <= kPollLoopSteps && InFetchWindow<T>(pc) && HostWordAt<T>(pc) != 0x4E70;
  }
  M68K_INLINE bool Stops() const { return LoopPass<T>::Stops() || gPollPass<T>.impure; }
  M68K_INLINE void Take(uint32_t (&out)[kWholeState]) const { TakeWholeState<T>(out); }
};

template <class T>
void ProbePollLoop(uint32_t head, uint32_t branchPc);

// Called by a branch taken back from branchPc to head over more than the
// short polling forms (its cycles charged).
template <class T>
M68K_INLINE void TrySkipPollLoop([[maybe_unused]] uint32_t head, [[maybe_unused]] uint32_t branchPc) {
  if constexpr (std::is_same_v<T, MainTraits>) {
    auto& s = gCore<T>;
    if (!M68kShortcuts.SkipPollingLoops || gProbingWaitLoop<T> || s.special || s.R <= 0 ||
        T::Hooks().Active)
      return;
    if (branchPc - head > kPollLoopSpan || (head & 1)) return;
    PollLoopSite& site = gPollLoops<T>.Slot(PollLoopSlot(branchPc));
    if (site.key.Is(branchPc, head)) {
      if (site.rest.passes) {
        if (site.rest.passes > 1)
          RestQuietly<T>(head, branchPc, site.rest.passes, site.key.branchPc, site.rest.passes);
        else
          --site.rest.passes;
        return;
      }
      if (s.R < 3 * site.cost && (!site.proven || s.R <= site.proofCost)) return;
    }
    ProbePollLoop<T>(head, branchPc);
  }
}

template <class T>
__attribute__((noinline)) void ProbePollLoop([[maybe_unused]] uint32_t head, [[maybe_unused]] uint32_t branchPc) {
  if constexpr (std::is_same_v<T, MainTraits>) {
    auto& s = gCore<T>;
    // The site, decided anew when its code changed: the code to the branch's
    // displacement word (to the branch when that word lies past the window).
    uint32_t size = branchPc + 4 - head;
    if (!InFetchWindow<T>(head)) return;
    if (!InFetchWindow<T>(branchPc + 2)) size = branchPc + 2 - head;
    if (!InFetchWindow<T>(branchPc)) return;
    const uint8_t* code = reinterpret_cast<const uint8_t*>(s.fetchBase + head);
    const uint32_t slot = PollLoopSlot(branchPc) & (PollLoopTable<T>::kSize - 1);
    bool fresh = false;
    PollLoopSite& site = gPollLoops<T>.Find(slot, branchPc, head, code, size, fresh);
    auto& tails = gPollTails<T>[slot];
    if (fresh) tails[0].steps = tails[1].steps = 0;
    if (site.rest.Passes()) return;
    if (M68kShortcuts.WatchSize > 4) return;
    uint32_t last;
    int in = 0;
    if (site.proven && s.R > site.proofCost && PollLoopProofHolds<T>(site, last, in)) {
      SkipPollPasses<T>(site, site.proofCost, last);
      EndSliceInPollLoop<T>(site, tails, in);
      return;
    }
    if (s.R < 3 * site.cost) return;
    // Passes as the run makes them, the hook point listening to the probe.
    constexpr int kPasses = 4;
    uint32_t st[kPasses + 1][kWholeState];
    int32_t r[kPasses + 1];
    bool pure[kPasses + 1];
    PollPass pass[kPasses + 1];
    uint32_t lastAccess[kPasses + 1];
    int firstAccess[kPasses + 1];
    PollTail tail[kPasses + 1];
    TakeWholeState<T>(st[0]);
    r[0] = s.R;
    pure[0] = false;
    M68kHookPoint& hooks = T::Hooks();
    const M68kHookPoint saved = hooks;
    hooks.Active = true;
    hooks.Dispatch = &PollPassListener<T>;
    gProbingWaitLoop<T> = true;
    bool hard = false, left = false;
    int found = 0;
    int32_t cost = 0;
    const PollLoopPass<T> run(head, branchPc);
    for (int k = 1; k <= kPasses && !hard; ++k) {
      gPollPass<T>.Clear();
      gPollPassSteps<T> = 0, gPollPassFirstAccess<T> = -1;
      if (!loops::RunPass(run, tail[k])) {
        hard = gPollPass<T>.impure;
        left = !hard;  // a slice end, an interrupt request or the loop's exit
        break;
      }
      pass[k] = gPollPass<T>;
      firstAccess[k] = gPollPassFirstAccess<T>;
      pure[k] = true;
      lastAccess[k] = s.ctx.LastAccessAddress;
      TakeWholeState<T>(st[k]);
      r[k] = s.R;
      site.cost = r[k - 1] - r[k];
      if (site.proven && PollLoopProofHolds<T>(site, last, in)) {
        found = -1;  // back in a state of the last proof
        break;
      }
      const int period = loops::RepeatOf(st, pure, k, [](const uint32_t (&x)[kWholeState], const uint32_t (&y)[kWholeState]) {
        return SameWords<kWholeState>(x, y);
      });
      if (period) {
        found = k;
        cost = r[k - period] - r[k];
        break;
      }
    }
    gProbingWaitLoop<T> = false;
    hooks = saved;
    if (found < 0) {
      SkipPollPasses<T>(site, site.proofCost, last);
      EndSliceInPollLoop<T>(site, tails, in);
      return;
    }
    if (found == 0 || cost <= 0) {
      if (left) return;
      if (hard)
        site.rest.Hard(kNotPollingRest);
      else
        site.rest.Declined();
      return;
    }
    const int k = found;
    site.rest.Proven();
    // The proof kept: this state, the one a pass before it for pairs, and
    // the keys of every location the passes read.
    const bool pair = !SameWords<kWholeState>(st[k], st[k - 1]);
    PollPass& reads = site.reads;
    reads = pass[k];
    if (pair && !reads.AddReads(pass[k - 1])) {
      site.proven = false;
      return;
    }
    site.proven = true;
    for (uint32_t i = 0; i < reads.reads; ++i)
      if (!PollKeyOf<T>(reads.readAddress[i], reads.readSize[i], site.readKey[i])) site.proven = false;
    site.proofCost = cost;
    std::memcpy(site.a, st[k], sizeof site.a);
    std::memcpy(site.b, pair ? st[k - 1] : st[k], sizeof site.b);
    site.watched = false;
    for (uint32_t i = 0; i < reads.reads; ++i) site.watched |= !Direct<T>(reads.readAddress[i]);
    if (!site.watched) site.a[18] = site.b[18] = 0;
    site.lastA = lastAccess[k];
    site.lastB = pair ? lastAccess[k - 1] : lastAccess[k];
    // The pass from a, the pass from b (from st[k - 2] == a and from
    // st[k - 1] == b for pairs).
    tails[0] = pair ? tail[k - 1] : tail[k];
    tails[1] = tail[k];
    if (tails[0].steps == 0 || tails[1].steps == 0) tails[0].steps = tails[1].steps = 0;
    site.firstAccess[0] = static_cast<int8_t>(pair ? firstAccess[k - 1] : firstAccess[k]);
    site.firstAccess[1] = static_cast<int8_t>(firstAccess[k]);
    SkipPollPasses<T>(site, cost, lastAccess[k]);
    EndSliceInPollLoop<T>(site, tails, 0);
  }
}

// Called by a DBcc whose condition failed, that counted down to `count` (not
// expired) and branched back to head from branchPc (its cycles charged).
// Counts off the passes that fit in the slice when the loop is the DBcc alone
// or NOPs and the DBcc, and the pass that leaves it too when that fits.
// Out of line: the DBcc handler stays a leaf on its common path and reaches
// this by a jump.
template <class T>
__attribute__((noinline)) void TrySkipDelayLoop([[maybe_unused]] uint32_t head, [[maybe_unused]] uint32_t branchPc,
                                                 [[maybe_unused]] uint32_t& d) {
  if constexpr (std::is_same_v<T, MainTraits>) {
    auto& s = gCore<T>;
    if (!M68kShortcuts.SkipDelayLoops || s.special || s.R <= 10 || T::Hooks().Active) return;
    if (branchPc - head > 8 || (head & 1)) return;
    // NOPs before the DBcc (4 cycles each).
    int32_t pass = 10;
    for (uint32_t a = head; a < branchPc; a += 2) {
      if (!InFetchWindow<T>(a) || HostWordAt<T>(a) != 0x4E71) return;
      pass += 4;
    }
    const uint32_t count = d & 0xFFFFu;  // the passes still to branch back
    uint32_t n = static_cast<uint32_t>((s.R - 1) / pass);
    if (n > count) n = count;
    // Every pass that branches back fits, and the last one (the NOPs, the
    // count expiring: 14 cycles) with cycles left after it: the loop is left
    // in the same step.
    const int32_t last = pass - 10 + 14;
    if (n == count && s.R - static_cast<int32_t>(n) * pass - last > 0) {
      d |= 0xFFFFu;  // the low word: 0 counted down once more
      s.R -= static_cast<int32_t>(n) * pass + last;
      SetPc<T>(branchPc + 4);
      return;
    }
    if (n == 0) return;
    d -= n;  // the low word alone: n <= count
    s.R -= static_cast<int32_t>(n) * pass;
  }
}

}  // namespace m68k
