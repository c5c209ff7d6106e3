// The loop-crossing engine of the three CPUs (68000, Z80, SH2).
//
// A loop seen at its branch back is run pass by pass as the interpreter runs
// it, a probe noting what each pass reads and writes. When a pass brings the
// state a pass depends on back to where the pass before it (or the one
// before that) left it, and every location it read keeps what it gave, each
// further pass repeats that one exactly: the whole passes that fit in the
// slice are crossed in one step, and a slice that ends inside a pass ends
// there too, from the instructions of a pass as the probe saw them.
//
// What every CPU's loops share is here:
// - `SiteTable` / `SiteKey`: a site per branch back, keyed by its address,
//   its loop's head and the code bytes it was decided on; a site whose key
//   differs is replaced by a fresh one, and forgetting the table drops all;
// - `Rest`: the branches a site lets pass after a declined probe (a loop that
//   does not settle is not probed on every pass);
// - `PassRecord`: the probe's record of one pass's reads and writes;
// - `RunPass`: one pass of a probe, run by the interpreter into a `PassTail`;
// - `RepeatOf`: the proof, a state seen twice (every pass the same, or the
//   passes repeating in pairs);
// - `CrossPasses`, `PassTail` and `EndInPass`: the crossing of whole passes
//   to the slice end, and of the instructions of the pass in which it ends;
// - `PassEnds`: the same for a pass kept whole that a slice may enter at any
//   of its instructions;
// - `CrossCounterPasses`: the crossing of the passes of a loop polling a
//   counter, up to the pass whose read ends it.
//
// What differs is a traits type per CPU, a small value naming the CPU's
// context, with
//   static constexpr bool kEndsAtZero;  // a slice ends once its count is at
//                                       // or below zero (else below it)
//   int32_t Left() const;               // the slice's count
//   void Spend(int32_t cycles) const;   // cycles taken from it
//   const uint8_t* Code(uint32_t pc, uint32_t n) const;  // the host bytes of
//                                       // n code bytes, null when they do
//                                       // not lie in one fetch region (for
//                                       // sites keyed by code, `FindAt`)
// and what each CPU's loop file keeps besides (its state words, its bus
// callbacks for the keys of what a pass reads).
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace loops {

inline uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// Whether the n bytes at a and at b are the same, reading no byte outside
// either run: 16 bytes a step, then the last 8 (overlapping what was
// compared); under 8 bytes in two words that may overlap, or byte by byte;
// no early exit.
[[gnu::always_inline]] inline bool SameBytes(const uint8_t* a, const uint8_t* b, uint32_t n) {
  if (n < 8) {
    if (n >= 4) return ((Load32(a) ^ Load32(b)) | (Load32(a + n - 4) ^ Load32(b + n - 4))) == 0;
    uint32_t d = 0;
    for (uint32_t i = 0; i < n; ++i) d |= a[i] ^ b[i];
    return d == 0;
  }
  uint64_t d = 0;
  uint32_t i = 0;
  for (; i + 16 <= n; i += 16)
    d |= (Load64(a + i) ^ Load64(b + i)) | (Load64(a + i + 8) ^ Load64(b + i + 8));
  if (i + 8 <= n) {
    d |= Load64(a + i) ^ Load64(b + i);
    i += 8;
  }
  if (i < n) d |= Load64(a + n - 8) ^ Load64(b + n - 8);
  return d == 0;
}

constexpr uint32_t kNoSite = 0xFFFFFFFFu;

// What a site was decided on: the branch back at branchPc to head, and the
// code bytes [from, from + size) it saw (Bytes at most; 0 when the site keeps
// no code of its own).
template <uint32_t Bytes>
struct SiteKey {
  uint32_t branchPc = kNoSite;
  uint32_t head = 0;
  uint32_t size = 0;
  alignas(8) uint8_t code[Bytes > 0 ? Bytes : 1] = {};

  bool Is(uint32_t b, uint32_t h) const { return branchPc == b && head == h; }
  // The code it was decided on is the n bytes at host.
  [[gnu::always_inline]] bool SameCode(const uint8_t* host, uint32_t n) const {
    return size == n && SameBytes(code, host, n);
  }
  // The same branch with the same code at host.
  [[gnu::always_inline]] bool Holds(uint32_t b, uint32_t h, const uint8_t* host, uint32_t n) const {
    return Is(b, h) && SameCode(host, n);
  }
  void Take(uint32_t b, uint32_t h, const uint8_t* host, uint32_t n) {
    branchPc = b;
    head = h;
    size = n;
    if (n) std::memcpy(code, host, n);
  }
};

// A table of N sites (N a power of two), each with a `key` (a SiteKey); a
// slot holds one branch at a time.
template <class Site, uint32_t N>
struct SiteTable {
  static_assert((N & (N - 1)) == 0, "a power of two");
  static constexpr uint32_t kSize = N;
  Site sites[N];

  Site& Slot(uint32_t index) { return sites[index & (N - 1)]; }
  const Site& Slot(uint32_t index) const { return sites[index & (N - 1)]; }
  // The site of the branch at b back to h in slot index with the code at host
  // (n bytes): the one there when its key holds, else a fresh one in its
  // place (fresh set).
  [[gnu::always_inline]] Site& Find(uint32_t index, uint32_t b, uint32_t h, const uint8_t* host, uint32_t n,
                                    bool& fresh) {
    Site& site = Slot(index);
    fresh = !site.key.Holds(b, h, host, n);
    if (fresh) {
      site = Site{};
      site.key.Take(b, h, host, n);
    }
    return site;
  }
  // The same, the code read through the CPU's traits; null when it does not
  // lie in one fetch region.
  template <class Cpu>
  [[gnu::always_inline]] Site* FindAt(const Cpu& cpu, uint32_t index, uint32_t b, uint32_t h, uint32_t n,
                                      bool& fresh) {
    const uint8_t* host = cpu.Code(h, n);
    if (host == nullptr) return nullptr;
    return &Find(index, b, h, host, n, fresh);
  }
  void Forget() {
    for (Site& s : sites) s = Site{};
  }
};

// The rest of a site after declined probes: the branches it lets pass before
// the next. A probe that found no repeat doubles it (up to 63 passes); one
// that saw what can never repeat (a write, a location that may change) counts
// towards giving up, after kGiveUp of them in a row, to a rest of 64K passes.
struct Rest {
  static constexpr uint8_t kGiveUp = 3;
  static constexpr uint16_t kGivenUp = 0xFFFFu;
  uint8_t declined = 0;  // probes in a row that found no repeat
  uint8_t hard = 0;      // probes in a row that saw what cannot repeat
  uint16_t passes = 0;   // branches to let pass before the next probe

  // The rest after one more probe without a repeat.
  uint16_t Doubled() {
    if (declined < 6) ++declined;
    return static_cast<uint16_t>((1u << declined) - 1u);
  }
  void Declined() { passes = Doubled(); }
  // One more probe that saw what cannot repeat: rest then, or the long rest
  // once given up.
  void Hard(uint16_t rest) {
    if (hard < kGiveUp) ++hard;
    passes = hard >= kGiveUp ? kGivenUp : rest;
  }
  void Proven() { declined = hard = 0; }
  // A branch that finds its site resting: true while it rests (this one
  // passing).
  bool Passes() {
    if (passes == 0) return false;
    --passes;
    return true;
  }
};

// The probe's record of one pass: the locations it read (each once, at most
// Reads), the places it wrote in order (at most Writes) and whether it did
// anything that may not be repeated.
template <uint32_t Reads, uint32_t Writes>
struct PassRecord {
  bool impure = false;
  uint32_t reads = 0;
  uint32_t readAddress[Reads];
  uint8_t readSize[Reads];
  uint32_t writes = 0;
  uint32_t writeAddress[Writes > 0 ? Writes : 1];
  uint8_t writeSize[Writes > 0 ? Writes : 1];

  void Clear() { impure = false, reads = writes = 0; }
  bool Read(uint32_t address, uint32_t size) const {
    for (uint32_t i = 0; i < reads; ++i)
      if (readAddress[i] == address && readSize[i] == size) return true;
    return false;
  }
  // A read noted (once); false when there is no room left (the CPU decides
  // what that makes of the pass).
  bool NoteRead(uint32_t address, uint32_t size) {
    if (Read(address, size)) return true;
    if (reads == Reads) return false;
    readAddress[reads] = address;
    readSize[reads] = static_cast<uint8_t>(size);
    ++reads;
    return true;
  }
  // The reads of another pass added (the proof of passes that repeat in
  // pairs reads what either of them read); false when they do not fit.
  bool AddReads(const PassRecord& other) {
    for (uint32_t i = 0; i < other.reads; ++i) {
      if (Read(other.readAddress[i], other.readSize[i])) continue;
      if (reads == Reads) return false;
      readAddress[reads] = other.readAddress[i];
      readSize[reads] = other.readSize[i];
      ++reads;
    }
    return true;
  }
  // A write noted; false when there is no room left.
  bool NoteWrite(uint32_t address, uint32_t size) {
    if (writes == Writes) return false;
    writeAddress[writes] = address;
    writeSize[writes] = static_cast<uint8_t>(size);
    ++writes;
    return true;
  }
  // The same places written in the same order as other.
  bool SameWrites(const PassRecord& other) const {
    if (writes != other.writes) return false;
    for (uint32_t i = 0; i < writes; ++i)
      if (writeAddress[i] != other.writeAddress[i] || writeSize[i] != other.writeSize[i]) return false;
    return true;
  }
};

// The proof. With the states st[0..k] at the head after passes 0..k (st[0]
// where the probe began) and pure[j] whether pass j may be repeated: 1 when
// pass k left the state pass k - 1 left (every pass from there is this one),
// 2 when it left the state pass k - 2 left (the passes repeat in pairs), 0
// when neither holds. Same(a, b) compares two states.
template <class State, class Same>
[[gnu::always_inline]] inline int RepeatOf(const State* st, const bool* pure, int k, Same same) {
  if (!pure[k]) return 0;
  if (same(st[k], st[k - 1])) return 1;
  if (k >= 2 && pure[k - 1] && same(st[k], st[k - 2])) return 2;
  return 0;
}

// Whole passes of cost cycles that fit in a count: those after which the
// slice goes on.
template <class Cpu>
[[gnu::always_inline]] inline int32_t PassesIn(int32_t count, int32_t cost) {
  return Cpu::kEndsAtZero ? (count - 1) / cost : count / cost;
}

// The whole passes of cost cycles after which the slice goes on, crossed (the
// count goes down by them): their number.
template <class Cpu>
[[gnu::always_inline]] inline int32_t CrossPasses(const Cpu& cpu, int32_t cost) {
  const int32_t n = PassesIn<Cpu>(cpu.Left(), cost);
  cpu.Spend(n * cost);
  return n;
}

// The passes of a loop whose one changing input is a read of a counter (a
// function of the time): pass k of cost cycles reads at t0 + k * cost, and
// valueAt(t, &steady) gives the value read at t and the cycles (at least 1)
// from t on through which it holds; v0 and steady0 are those of pass 0. The
// passes before the first whose value ends the loop (loops(v) false), and
// after which the slice goes on, change nothing but the cycles: they are
// crossed, and their number is returned. The pass after them is the CPU's to
// run.
template <class Cpu, class ValueAt, class Loops>
[[gnu::always_inline]] inline int64_t CrossCounterPasses(const Cpu& cpu, int32_t cost, uint32_t t0, uint32_t v0,
                                                         uint32_t steady0, ValueAt valueAt, Loops loops) {
  const int64_t most = PassesIn<Cpu>(cpu.Left(), cost);
  int64_t k = 0;
  uint32_t v = v0, steady = steady0;
  while (k < most && loops(v)) {
    // The passes after k that read within the value's steady cycles read it too.
    k = std::min<int64_t>(most, k + (static_cast<int64_t>(steady) - 1) / cost + 1);
    if (k < most) v = valueAt(t0 + static_cast<uint32_t>(k * cost), &steady);
  }
  cpu.Spend(static_cast<int32_t>(k * cost));
  return k;
}

// Whether a count of count cycles goes on after used of them.
template <class Cpu>
[[gnu::always_inline]] inline bool GoesOn(int32_t count, int32_t used) {
  return Cpu::kEndsAtZero ? count - used > 0 : count - used >= 0;
}

// With used[i] the cycles of a pass up to and with its instruction i (rising
// with i), and count the cycles left at its start: the instruction after
// which the slice ends, steps when the whole pass runs.
template <class Cpu>
[[gnu::always_inline]] inline int EndStep(const int32_t* used, int steps, int32_t count) {
  if (steps == 0 || GoesOn<Cpu>(count, used[steps - 1])) return steps;
  int lo = 0, hi = steps - 1;
  while (lo < hi) {
    const int mid = (lo + hi) >> 1;
    if (GoesOn<Cpu>(count, used[mid]))
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// A pass that a slice may enter at any of its instructions (a pass kept
// whole, which a slice starting inside it resumes), with at most N
// instructions and a cost under Buckets << Shift cycles: where the slice
// ends in it. It keeps the cycles before each instruction of the pass twice
// over (a run from any instruction through one whole pass needs no wrap) and,
// from each instruction, by the count in steps of 1 << Shift cycles, the
// first instruction at which a count of that step may end: the end is found
// from there in a step or two.
//
// From the head it is EndStep's search: with used = until + 1 and a count
// under a pass, EndStep gives the instruction after which the slice ends, the
// one before EndFrom(0, count).step (the pass wrapping).
template <uint32_t N, uint32_t Shift, uint32_t Buckets>
struct PassEnds {
  static_assert(2 * N < 256, "the table holds instructions of the pass twice over in bytes");
  uint32_t steps = 0;
  int32_t cost = 0;  // the cycles of a whole pass
  // 2^64 / cost, rounded up: n % cost as two multiplications, exact for every
  // 32-bit n (a division would cost a slice's end more than the rest of it).
  uint64_t costInverse = 0;
  uint32_t Remainder(uint32_t n) const {
    __extension__ using Wide = unsigned __int128;
    return static_cast<uint32_t>((static_cast<Wide>(costInverse * n) * static_cast<uint32_t>(cost)) >> 64);
  }
  // The cycles before instruction i of the pass twice over (until[0] is 0),
  // and from each instruction s, by reach r (r >> Shift), the first j after
  // it with until[j] - until[s] > r rounded down to a step.
  int32_t until[2 * N + 1];
  uint8_t after[N][Buckets];

  // The pass of n instructions whose cycles are cycles[0..n): false when it
  // is empty, longer than N, or costs nothing or more than the table reaches.
  bool Build(const int32_t* cycles, uint32_t n) {
    if (n == 0 || n > N) return false;
    steps = n;
    cost = 0;
    for (uint32_t i = 0; i < n; ++i) cost += cycles[i];
    if (cost <= 0 || static_cast<uint32_t>(cost - 1) >> Shift >= Buckets) return false;
    costInverse = ~uint64_t{0} / static_cast<uint32_t>(cost) + 1;
    until[0] = 0;
    for (uint32_t i = 0; i < 2 * n; ++i) until[i + 1] = until[i] + cycles[i < n ? i : i - n];
    for (uint32_t s = 0; s < n; ++s) {
      uint32_t j = s + 1;
      for (uint32_t b = 0; b << Shift < static_cast<uint32_t>(cost); ++b) {
        while (until[j] <= until[s] + static_cast<int32_t>(b << Shift)) ++j;
        after[s][b] = static_cast<uint8_t>(j);
      }
    }
    return true;
  }

  // Where a slice ends.
  struct End {
    uint32_t step;  // the instruction before which it stops (the next to run)
    int32_t left;   // the count there
  };
  // With count cycles left as the slice enters the pass at instruction from,
  // the slice going on there (GoesOn(count, 0)): the whole passes that fit
  // run (those of PassesIn), then the instructions up to and with the one
  // after which the count ends the slice.
  template <class Cpu>
  [[gnu::always_inline]] End EndFrom(uint32_t from, int32_t count) const {
    // What the whole passes leave, less one where a count of zero ends the
    // slice: the most cycles the rest (under a pass) runs with it going on.
    const int32_t reach = static_cast<int32_t>(Remainder(static_cast<uint32_t>(Cpu::kEndsAtZero ? count - 1 : count)));
    const int32_t target = reach + until[from];
    uint32_t j = after[from][static_cast<uint32_t>(reach) >> Shift];
    while (until[j] <= target) ++j;
    const int32_t left = target + (Cpu::kEndsAtZero ? 1 : 0) - until[j];
    return {j >= steps ? j - steps : j, left};
  }
};

// The instructions of one pass from the head as the probe saw them: after
// instruction i the cycles since the head (used), the program counter, the
// CPU's state (what a pass may change) and the last access. steps 0: none
// kept (a pass longer than N instructions).
template <int N, class State>
struct PassTail {
  int steps = 0;
  int32_t used[N];
  uint32_t pc[N];
  uint32_t last[N];
  State st[N];
};

// ---------------------------------------------------------------------------
// One pass of a probe, run as the interpreter runs it.
//
// From the head, instruction by instruction, until the program counter is
// back at the head: true then, the tail holding the pass (after each of its
// first N instructions the cycles since the head, the PC, the state and the
// last access; steps 0 when it took more than N). False when the pass ends
// short: an instruction it may not run, a run that must stop after an
// instruction, or a PC that leaves the loop. Its cycles are counted from the
// traits' Left() as it starts. The pass type gives besides:
//   bool MayRun(int step) const;  // whether the pass's instruction `step`
//                                 // (from 1), at the PC, may be run
//   void Step() const;            // one instruction, through the interpreter
//   bool Stops() const;           // the run stops after it (a slice end, a
//                                 // request, what the pass may not repeat)
//   bool Inside() const;          // the PC lies in the loop, past its head
//   bool AtHead() const;          // the PC is the head
//   uint32_t Pc() const;          // the PC, for the tail
//   uint32_t Last() const;        // the last access, for the tail
//   void Take(State& out) const;  // the state after an instruction
template <class Pass, int N, class State>
[[gnu::always_inline]] inline bool RunPass(const Pass& pass, PassTail<N, State>& tail) {
  const int32_t start = pass.Left();
  int steps = 0;
  tail.steps = 0;
  do {
    if (!pass.MayRun(++steps)) return false;
    pass.Step();
    if (pass.Stops()) return false;
    if (steps <= N) [[likely]] {  // (most passes are kept whole)
      tail.used[steps - 1] = start - pass.Left();
      tail.pc[steps - 1] = pass.Pc();
      tail.last[steps - 1] = pass.Last();
      pass.Take(tail.st[steps - 1]);
    }
  } while (pass.Inside());
  if (!pass.AtHead()) return false;
  tail.steps = steps <= N ? steps : 0;
  return true;
}

// With the CPU at the head of a proven loop whose passes alternate between
// tails[0] and tails[1] (the same pass twice when every pass is the same),
// the next one tails[in], and less than a repeat left: the instructions that
// still run in the slice are taken in one step, ending after the one at
// which the slice ends. set(tail, i) gives the CPU the state after
// instruction i of tail.
template <class Cpu, class Tail, class Set>
[[gnu::always_inline]] inline void EndInPass(const Cpu& cpu, const Tail (&tails)[2], int in, Set set) {
  const Tail* whole = nullptr;  // the last whole pass taken (its state set once, at the end)
  for (int pass = 0; pass < 2; ++pass, in ^= 1) {
    const Tail& t = tails[in];
    if (t.steps == 0) break;
    const int i = EndStep<Cpu>(t.used, t.steps, cpu.Left());
    if (i < t.steps) {
      cpu.Spend(t.used[i]);
      set(t, i);
      return;
    }
    cpu.Spend(t.used[t.steps - 1]);  // the whole pass fits: on into the next one
    whole = &t;
  }
  if (whole != nullptr) set(*whole, whole->steps - 1);
}

}  // namespace loops
