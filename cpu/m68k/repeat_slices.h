// Slices repeated whole (M68kShortcuts.RepeatSlices), over the main
// instance's loop shortcuts (wait_loops.h).
//
// A slice that starts where a wait went on in the slice before (a loop
// shortcut or a repeated slice ended that one) is run once with the hook
// point listening to it alone. When it ran nothing but the body of one short
// polling loop, wrote nothing, read only work RAM or pollable locations, took
// no exception and stayed in one fetch region, its end is kept with what it
// started from: the registers the body reads or writes, SR, the pending
// interrupts, the last access, the watched bytes, the fetch region, its
// cycles, the code and the key of every location it read. A later slice that
// starts from the same, with the same code and keys, ends as it did in one
// step; the registers the body does not name stay as they are.
#pragma once
#include <cstddef>
#include <cstring>
#include <type_traits>

#include "cpu/m68k/wait_loops.h"

namespace m68k {

constexpr uint32_t kSliceCodeBytes = 32;
constexpr uint32_t kSliceTableSize = 2048;  // in sets of kSliceWays
constexpr uint32_t kSliceWays = 4;
constexpr uint32_t kSliceSeenSize = 4096;
constexpr uint32_t kSliceRecentBits = 10;
constexpr uint32_t kSliceRegs = 2;
constexpr uint32_t kSliceRecentSize = 1u << kSliceRecentBits;

// What a slice starts from besides its cycles and the registers: the pc, the
// pending interrupts (two words), SR, the last access, the watched bytes and
// the fetch region.
constexpr int kSliceState = 8;

// Laid out so that taking a kept slice reads its first two cache lines
// alone: what a look-up compares first, then the code's sixteen bytes and
// the end; the masks' registers, the whole code and the end of every data
// register (for the slower cases) after them.
struct alignas(64) KeptSlice {
  uint32_t cycles = 0;  // the slice's length
  uint32_t from[kSliceState] = {};
  // With one or two registers named: their values at the start and at the
  // end, their numbers (0-7 D, 8-15 A; one named twice when it is one),
  // compared and set without the masks.
  uint32_t regStart[kSliceRegs] = {}, regEnd[kSliceRegs] = {};
  uint32_t readAddress = 0, readKey = 0;
  uint8_t regIndex[kSliceRegs] = {};
  uint8_t regCount = 0;
  // The code compared in two masked words (sixteen bytes in the fetch
  // window, which from[6] and from[7] fix, so that this is decided once),
  // in codeWords words (wide), or else byte by byte.
  bool twoWords = false;
  uint64_t code2[2] = {}, mask2[2] = {};  // code and codeMask's first sixteen bytes
  // Where it ends: the pc, the last access, the watched bytes (whether they
  // differ from from[5]), the cycles it ran, SR (and its X).
  uint32_t pc = 0, lastAccess = 0, watch = 0, ran = 0;
  uint32_t codeLow = 0;
  uint16_t sr = 0;
  uint8_t xFlag = 0;
  bool watchMoves = false;
  uint8_t readSize = 0;  // 0: no read
  bool valid = false;
  bool wide = false;
  uint8_t codeWords = 0;
  uint8_t dMask = 0, aMask = 0;  // the registers the body names
  uint32_t codeSize = 0;
  uint8_t code[kSliceCodeBytes] = {};  // zero past codeSize
  uint8_t codeMask[kSliceCodeBytes] = {};  // 0xFF where the code is
  uint32_t d[8] = {}, a[8] = {};  // the named registers at the start
  uint32_t endD[8] = {};          // the data registers at the end
};
static_assert(offsetof(KeptSlice, codeSize) <= 128, "what a repeat reads in two cache lines");

// A watched run costs about as much as sixteen repeats save.
constexpr int32_t kSliceWatchCost = 64;
constexpr int32_t kSliceRepeatCredit = 4;
constexpr int32_t kSliceCreditCap = 1024;

template <class T>
struct SliceTable {
  // Each kept slice's hash tag beside it (0: none), so that a look-up reads
  // one line of tags and only the slice whose tag matches.
  uint32_t tags[kSliceTableSize] = {};
  KeptSlice slices[kSliceTableSize];
  // Credit for watched runs: each costs some, each repeat earns some back,
  // and so does every eighth slice that finds nothing kept.
  int32_t credit = kSliceCreditCap;
  uint32_t misses = 0;
  uint32_t nextWay = 0;
  bool candidate = false;  // the slice before ended in a wait
  // The hashes of states seen at slice starts: a state is watched only when
  // it comes again.
  uint32_t seen[kSliceSeenSize] = {};
  // The slices last taken, by a cheap mix of the pc, the cycles and the
  // watched bytes: a slice that comes again is tried there first, checked
  // in full, before the state is hashed.
  const KeptSlice* recent[kSliceRecentSize] = {};
};
template <class T>
inline SliceTable<T> gSlices{};

// Slices taken in one step (for the tests).
template <class T>
inline uint64_t gSlicesRepeated = 0;


// What one watched slice saw besides its reads (gPollPass).
struct SliceWatch {
  bool impure = false;
  uint32_t low = 0xFFFFFFFFu, high = 0;  // the instructions' addresses
};
template <class T>
inline SliceWatch gSliceWatch{};

template <class T>
void SliceListener(CpuHookEvent event) {
  if (event == CpuHookEvent::kExec) {
    SliceWatch& w = gSliceWatch<T>;
    const uint32_t pc = T::Hooks().Record.Pc;
    if (pc < w.low) w.low = pc;
    if (pc > w.high) w.high = pc;
    return;
  }
  PollPassListener<T>(event);
}

template <class T>
M68K_INLINE void TakeSliceState(uint32_t (&out)[kSliceState]) {
  auto& c = gCore<T>.ctx;
  out[0] = c.Pc;
  std::memcpy(out + 1, c.Interrupts, 8);
  out[3] = c.Sr;
  out[4] = c.LastAccessAddress;
  out[5] = WatchWord();
  out[6] = c.FetchLow;
  out[7] = c.FetchHigh;
}

M68K_INLINE uint64_t SliceHash(const uint32_t (&st)[kSliceState], uint32_t cycles) {
  uint64_t h = (static_cast<uint64_t>(st[0]) << 32 | cycles) * 0x9E3779B97F4A7C15ull;
  h ^= (static_cast<uint64_t>(st[5]) << 32 | st[3]) * 0xC2B2AE3D27D4EB4Full;
  h ^= (static_cast<uint64_t>(st[4]) << 32 | st[1]) * 0x165667B19E3779F9ull;
  return h ^ h >> 29;
}

// With the run standing where the kept slice started (its fetch window
// among that): whether the registers it names, its code and its read
// location are as they were.
template <class T>
M68K_INLINE bool SliceHolds(const KeptSlice& k) {
  auto& c = gCore<T>.ctx;
  uint32_t diff = 0;
  if (M68K_LIKELY(k.regCount != 0)) {
    const uint32_t* regs = Regs<T>();
    diff = (regs[k.regIndex[0]] ^ k.regStart[0]) | (regs[k.regIndex[1]] ^ k.regStart[1]);
  } else {
    for (uint32_t m = k.dMask; m; m &= m - 1) {
      const int r = __builtin_ctz(m);
      diff |= c.D[r] ^ k.d[r];
    }
    for (uint32_t m = k.aMask; m; m &= m - 1) {
      const int r = __builtin_ctz(m);
      diff |= c.A[r] ^ k.a[r];
    }
  }
  if (diff) return false;
  // The window is the one the code was kept in: the code lies in it.
  const uint8_t* host = reinterpret_cast<const uint8_t*>(gCore<T>.fetchBase + k.codeLow);
  if (M68K_LIKELY(k.twoWords)) {
    uint64_t x[2];
    std::memcpy(x, host, 16);
    if (((x[0] ^ k.code2[0]) & k.mask2[0]) | ((x[1] ^ k.code2[1]) & k.mask2[1])) return false;
  } else if (k.wide) {
    // Compared in words, the bytes past the code masked off.
    uint64_t d = 0;
    for (uint32_t i = 0; i < k.codeWords; ++i) {
      uint64_t x, y, m;
      std::memcpy(&x, host + 8 * i, 8);
      std::memcpy(&y, k.code + 8 * i, 8);
      std::memcpy(&m, k.codeMask + 8 * i, 8);
      d |= (x ^ y) & m;
    }
    if (d) return false;
  } else if (!loops::SameBytes(k.code, host, k.codeSize)) {
    return false;
  }
  uint32_t key;
  return k.readSize == 0 ||
         (PollKeyOf<T>(k.readAddress, k.readSize, key) && key == k.readKey);
}

// Whether the run stands where the kept slice started, with its code and
// read location as they were.
template <class T>
M68K_INLINE bool SliceStarts(const KeptSlice& k, const uint32_t (&from)[kSliceState],
                             uint32_t cycles) {
  if (!k.valid || k.cycles != cycles || !SameWords<kSliceState>(k.from, from)) return false;
  return SliceHolds<T>(k);
}

// The same, the start read from the run itself (watch: its watched bytes).
template <class T>
M68K_INLINE bool SliceStartsHere(const KeptSlice& k, uint32_t cycles, uint32_t watch) {
  auto& c = gCore<T>.ctx;
  uint64_t irq, keptIrq;
  std::memcpy(&irq, c.Interrupts, 8);
  std::memcpy(&keptIrq, k.from + 1, 8);
  const uint32_t d = (k.cycles ^ cycles) | (k.from[0] ^ c.Pc) | (k.from[3] ^ c.Sr) |
                     (k.from[4] ^ c.LastAccessAddress) | (k.from[5] ^ watch) |
                     (k.from[6] ^ c.FetchLow) | (k.from[7] ^ c.FetchHigh);
  // (A slot names only slices that were kept; one never kept has no cycles.)
  if ((d | (irq ^ keptIrq)) != 0) return false;
  return SliceHolds<T>(k);
}

// Where a slice from this pc and SR, with these cycles and watched bytes,
// is looked for among the slices last taken.
M68K_INLINE uint32_t RecentSlot(uint32_t pc, uint32_t sr, uint32_t cycles, uint32_t watch) {
  const uint64_t x = static_cast<uint64_t>(pc ^ watch << 20) << 32 | (cycles ^ sr << 16);
  return static_cast<uint32_t>(x * 0x9E3779B97F4A7C15ull >> (64 - kSliceRecentBits));
}

// The short polling site whose body holds [low, high], its code unchanged.
template <class T>
M68K_INLINE const LoopSite* SliceSite(uint32_t low, uint32_t high) {
  for (const LoopSite& site : gLoopSites<T>.sites) {
    if (site.readSize == 0 || site.key.head > low || high > site.key.branchPc) continue;
    const uint8_t* code = LoopCpu<T>{}.Code(site.key.head, kShortLoopCode);
    if (code && site.key.SameCode(code, kShortLoopCode)) return &site;
  }
  return nullptr;
}

// A candidate slice that found nothing kept: run, and watched to be kept
// when its state comes again.
template <class T>
__attribute__((noinline)) uint32_t WatchSlice(uint32_t target, const uint32_t (&from)[kSliceState],
                                              uint64_t hash, uint32_t cycles) {
  auto& s = gCore<T>;
  auto& c = s.ctx;
  SliceTable<T>& table = gSlices<T>;
  const uint32_t first = static_cast<uint32_t>(hash) & (kSliceTableSize - kSliceWays);
  const uint32_t hashTag = static_cast<uint32_t>(hash >> 32) | 1u;
  KeptSlice* set = &table.slices[first];
  // A state is watched when it comes again, while there is credit.
  uint32_t& seen = table.seen[(hash >> 20) & (kSliceSeenSize - 1)];
  const uint32_t tag = hashTag;
  const bool watch = seen == tag && table.credit > 0;
  seen = tag;
  if ((++table.misses & 7) == 0 && table.credit < kSliceCreditCap) ++table.credit;
  if (!watch) {
    const uint64_t skipped = gLoopPassesSkipped<T>;
    const uint32_t code = RunImpl<T>(target);
    table.candidate = gLoopPassesSkipped<T> != skipped;
    return code;
  }
  // Watched: the hook point listens to this slice alone.
  table.credit -= kSliceWatchCost;
  uint32_t d[8], a[8];
  std::memcpy(d, c.D, sizeof d);
  std::memcpy(a, c.A, sizeof a);
  const uint32_t otherSp = c.OtherSp;
  M68kHookPoint& hooks = T::Hooks();
  const M68kHookPoint saved = hooks;
  hooks.Active = true;
  hooks.Dispatch = &SliceListener<T>;
  gPollPass<T>.Clear();
  gSliceWatch<T> = SliceWatch{};
  const uint32_t odometer = c.Odometer;
  const uint32_t code = RunImpl<T>(target);
  hooks = saved;
  const PollPass& reads = gPollPass<T>;
  const SliceWatch& w = gSliceWatch<T>;
  table.candidate = false;
  if (code != M68K_RUN_SLICE_OUT || reads.impure || reads.reads > 1 || w.low > w.high ||
      c.FetchLow != from[6] || c.FetchHigh != from[7] || c.OtherSp != otherSp ||
      std::memcmp(c.Interrupts, from + 1, 8) != 0 || ((c.Sr ^ from[3]) & 0xFF00u) ||
      c.Leftover != 0)
    return code;
  // Only the body of one short polling loop ran: it names the registers
  // it reads and writes; every other one must have stayed.
  const LoopSite* site = SliceSite<T>(w.low, w.high);
  if (site == nullptr) return code;
  const uint32_t dMask = site->dMask, aMask = site->aMask;
  for (int r = 0; r < 8; ++r)
    if ((!(dMask >> r & 1) && c.D[r] != d[r]) || c.A[r] != a[r]) return code;
  // The code words up to the branch's displacement word (for a short
  // branch, the word after it).
  const uint32_t low = site->key.head, size = site->key.branchPc + 4 - site->key.head;
  if (size > kSliceCodeBytes || !InFetchWindow<T>(low) || !InFetchWindow<T>(low + size - 2))
    return code;
  uint32_t key = 0;
  if (reads.reads == 1 && !PollKeyOf<T>(reads.readAddress[0], reads.readSize[0], key)) return code;
  const uint32_t way = table.nextWay++ & (kSliceWays - 1);
  table.tags[first + way] = hashTag;
  KeptSlice& k = set[way];
  k.valid = true;
  k.dMask = static_cast<uint8_t>(dMask);
  k.aMask = static_cast<uint8_t>(aMask);
  k.cycles = cycles;
  std::memcpy(k.from, from, sizeof k.from);
  std::memcpy(k.d, d, sizeof k.d);
  std::memcpy(k.a, a, sizeof k.a);
  k.readSize = static_cast<uint8_t>(reads.reads ? reads.readSize[0] : 0);
  k.readAddress = reads.reads ? reads.readAddress[0] : 0;
  k.readKey = key;
  k.codeLow = low;
  k.codeSize = size;
  std::memset(k.code, 0, sizeof k.code);
  std::memcpy(k.code, reinterpret_cast<const void*>(s.fetchBase + low), size);
  std::memset(k.codeMask, 0, sizeof k.codeMask);
  std::memset(k.codeMask, 0xFF, size);
  k.codeWords = static_cast<uint8_t>((size + 7) / 8);
  k.wide = InFetchWindow<T>(low + 8 * k.codeWords - 2);
  k.twoWords = size <= 16 && InFetchWindow<T>(low + 14);
  std::memcpy(k.code2, k.code, sizeof k.code2);
  std::memcpy(k.mask2, k.codeMask, sizeof k.mask2);
  std::memcpy(k.endD, c.D, sizeof k.endD);
  k.pc = c.Pc;
  k.sr = c.Sr;
  k.xFlag = static_cast<uint8_t>((c.Sr >> 4) & 1);
  k.lastAccess = c.LastAccessAddress;
  k.watch = WatchWord();
  k.watchMoves = k.watch != from[5];
  // The named registers by number (A ones end as they started).
  const uint32_t named = dMask | aMask << 8;
  k.regCount = named != 0 && __builtin_popcount(named) <= static_cast<int>(kSliceRegs)
                   ? static_cast<uint8_t>(__builtin_popcount(named))
                   : 0;
  if (k.regCount != 0) {
    uint32_t i = 0;
    for (uint32_t m = named; m; m &= m - 1, ++i) k.regIndex[i] = static_cast<uint8_t>(__builtin_ctz(m));
    for (; i < kSliceRegs; ++i) k.regIndex[i] = k.regIndex[0];
    const uint32_t* regs = Regs<T>();
    for (i = 0; i < kSliceRegs; ++i) {
      const uint32_t r = k.regIndex[i];
      k.regStart[i] = r < 8 ? d[r] : a[r - 8];
      k.regEnd[i] = regs[r];
    }
  }
  k.ran = c.Odometer - odometer;
  table.candidate = true;
  return code;
}

// A slice run as it is; one that ends in a wait makes the next one a
// candidate.
template <class T>
M68K_INLINE uint32_t RunPlainSlice(uint32_t target) {
  const uint64_t skipped = gLoopPassesSkipped<T>;
  const uint32_t code = RunImpl<T>(target);
  gSlices<T>.candidate = gLoopPassesSkipped<T> != skipped;
  return code;
}

// The kept slice k, which holds, taken in one step.
template <class T>
M68K_INLINE uint32_t TakeKeptSlice(const KeptSlice& k) {
  auto& s = gCore<T>;
  auto& c = s.ctx;
  SliceTable<T>& table = gSlices<T>;
  if (M68K_LIKELY(k.regCount != 0)) {
    uint32_t* regs = Regs<T>();
    regs[k.regIndex[0]] = k.regEnd[0];
    regs[k.regIndex[1]] = k.regEnd[1];
  } else {
    for (uint32_t m = k.dMask; m; m &= m - 1) {
      const int r = __builtin_ctz(m);
      c.D[r] = k.endD[r];
    }
  }
  c.Pc = k.pc;
  s.pc = k.pc;
  c.Sr = k.sr;
  c.XFlag = k.xFlag;
  c.LastAccessAddress = k.lastAccess;
  // Watched bytes that end as they started (and as they stand) stay.
  const M68kShortcutsRecord& o = M68kShortcuts;
  if (k.watchMoves && o.Watch != nullptr) StoreWatch(o.Watch, k.watch, o.WatchSize);
  c.Odometer += k.ran;
  c.CyclesAsked = 0;
  c.Leftover = 0;
  c.RunState = 0;
  c.SavedCount = -1;
  s.special = 0;
  ++gSlicesRepeated<T>;
  if (table.credit < kSliceCreditCap) table.credit += kSliceRepeatCredit;
  return M68K_RUN_SLICE_OUT;
}

// A candidate slice not among the slices last taken (the fetch window
// entered): looked up by the hash of its state, else run, perhaps watched.
template <class T>
__attribute__((noinline)) uint32_t LookUpSlice(uint32_t target) {
  auto& c = gCore<T>.ctx;
  SliceTable<T>& table = gSlices<T>;
  const uint32_t cycles = target - c.Odometer;
  const uint32_t slot = RecentSlot(c.Pc, c.Sr, cycles, WatchWord());
  // Traced, or before the first run (no kept slice then).
  if ((c.Sr & 0x8000u) || gTable<T>[0] == nullptr) return RunPlainSlice<T>(target);
  uint32_t from[kSliceState];
  TakeSliceState<T>(from);
  const uint64_t hash = SliceHash(from, cycles);
  const uint32_t first = static_cast<uint32_t>(hash) & (kSliceTableSize - kSliceWays);
  const uint32_t hashTag = static_cast<uint32_t>(hash >> 32) | 1u;
  KeptSlice* set = &table.slices[first];
  const uint32_t* tags = &table.tags[first];
  for (uint32_t w = 0; w < kSliceWays; ++w) {
    if (tags[w] != hashTag) continue;
    const KeptSlice& k = set[w];
    if (!SliceStarts<T>(k, from, cycles)) continue;
    table.recent[slot] = &k;
    return TakeKeptSlice<T>(k);
  }
  return WatchSlice<T>(target, from, hash, cycles);
}

// A candidate slice: a kept slice that still holds is taken in one step;
// else the slice may be run watched and kept.
template <class T>
__attribute__((noinline)) uint32_t RunCandidateSlice(uint32_t target) {
  if constexpr (std::is_same_v<T, MainTraits>) {
    auto& s = gCore<T>;
    auto& c = s.ctx;
    const M68kShortcutsRecord& o = M68kShortcuts;
    const uint32_t cycles = target - c.Odometer;
    // (A traced run, whose SR no kept slice starts from, is sent on by the
    // look-up.)
    if (!o.RepeatSlices || T::Hooks().Active || s.running || cycles - 1u > 0xFFFEu ||
        (c.Interrupts[0] & T::kStoppedBit) || o.WatchSize > 4 ||
        !EnterFetchRegion<T>(c.Pc))
      return RunPlainSlice<T>(target);
    const uint32_t watch = WatchWord();
    const KeptSlice* k = gSlices<T>.recent[RecentSlot(c.Pc, c.Sr, cycles, watch)];
    if (k != nullptr && SliceStartsHere<T>(*k, cycles, watch)) return TakeKeptSlice<T>(*k);
    return LookUpSlice<T>(target);
  } else {
    return RunImpl<T>(target);
  }
}

// The run of the main instance up to target. A slice that ends in a wait
// makes the next one a candidate.
template <class T>
M68K_INLINE uint32_t RunRepeatingSlices(uint32_t target) {
  if constexpr (std::is_same_v<T, MainTraits>) {
    if (gSlices<T>.candidate) return RunCandidateSlice<T>(target);
    const uint64_t skipped = gLoopPassesSkipped<T>;
    const uint32_t code = RunImpl<T>(target);
    gSlices<T>.candidate = gLoopPassesSkipped<T> != skipped;
    return code;
  } else {
    return RunImpl<T>(target);
  }
}

}  // namespace m68k
