// The loop-crossing engine through a tiny CPU of its own: a loop runner built
// from the engine's pieces must give, slice by slice, what the tiny CPU gives
// running every instruction, under both rules for a slice's end, with the
// code rewritten and memory written from outside between slices.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "cpu/loop_crossing.h"

namespace {

// Two-byte instructions: the opcode, its argument.
enum Op : uint8_t {
  kLoad = 1,  // r0 = mem[arg]                 3 cycles, a read
  kCmp,       // z = r0 == arg                 2 cycles
  kAdd,       // r1 += arg                     1 cycle
  kXor,       // r1 ^= arg                     1 cycle
  kStore,     // mem[arg] = r1                 3 cycles, a write
  kBne,       // back arg bytes from the next instruction when !z   2 cycles (the branch back)
  kBra,       // back arg bytes from the next instruction          2 cycles
  kCount,     // r0 = the counter              3 cycles, a read of the time
};

// The tiny CPU's counter: a function of the cycles spent, (t / 14) & 15,
// holding for the rest of its 14 cycles (two passes of a poll of it).
uint32_t CounterAt(uint64_t t, uint32_t* steady) {
  if (steady) *steady = static_cast<uint32_t>(14 - t % 14);
  return static_cast<uint32_t>(t / 14) & 15;
}

struct State {
  uint32_t r0 = 0, r1 = 0, z = 0;
  bool operator==(const State&) const = default;
};

// The tiny CPU. Its slice ends after the instruction that leaves the count at
// or below zero (EndsAtZero), else below zero.
template <bool EndsAtZero>
struct Toy {
  uint8_t code[32] = {};
  uint8_t mem[16] = {};
  State st;
  uint32_t pc = 0;
  int32_t left = 0;
  uint64_t cycles = 0;  // every cycle spent, crossed or run
  uint64_t steps = 0;   // the instructions run
  // Listening to a probe: the reads and writes of the pass.
  loops::PassRecord<4, 0>* record = nullptr;

  bool GoesOn() const { return EndsAtZero ? left > 0 : left >= 0; }
  void Spend(int32_t n) {
    left -= n;
    cycles += static_cast<uint64_t>(n);
  }
  // One instruction; true when it was a branch taken back.
  bool Step() {
    const uint8_t op = code[pc], arg = code[pc + 1];
    pc += 2;
    ++steps;
    switch (op) {
      case kLoad:
        if (record && !record->NoteRead(arg, 1)) record->impure = true;
        st.r0 = mem[arg & 15];
        Spend(3);
        return false;
      case kCmp:
        st.z = st.r0 == arg;
        Spend(2);
        return false;
      case kAdd:
        st.r1 += arg;
        Spend(1);
        return false;
      case kXor:
        st.r1 ^= arg;
        Spend(1);
        return false;
      case kStore:
        if (record) record->impure = true;  // a write: no pass of it repeats
        mem[arg & 15] = static_cast<uint8_t>(st.r1);
        Spend(3);
        return false;
      case kBne:
        Spend(2);
        if (st.z) return false;
        pc -= arg;
        return true;
      case kBra:
        Spend(2);
        pc -= arg;
        return true;
      case kCount:
        if (record) record->impure = true;  // the time: no pass of it repeats
        st.r0 = CounterAt(cycles, nullptr);
        Spend(3);
        return false;
      default:
        Spend(1);
        return false;
    }
  }
};

// The tiny CPU to the engine.
template <bool EndsAtZero>
struct Cpu {
  Toy<EndsAtZero>* t;
  static constexpr bool kEndsAtZero = EndsAtZero;
  int32_t Left() const { return t->left; }
  void Spend(int32_t n) const { t->Spend(n); }
  const uint8_t* Code(uint32_t pc, uint32_t n) const { return pc + n <= sizeof t->code ? t->code + pc : nullptr; }
};

// A probe's pass of the loop [head, branchPc] to the engine's RunPass.
template <bool EndsAtZero>
struct Pass : Cpu<EndsAtZero> {
  uint32_t head, branchPc;
  bool MayRun(int) const { return true; }
  void Step() const { this->t->Step(); }
  bool Stops() const { return !this->t->GoesOn(); }
  bool Inside() const { return this->t->pc > head && this->t->pc <= branchPc; }
  bool AtHead() const { return this->t->pc == head; }
  uint32_t Pc() const { return this->t->pc; }
  uint32_t Last() const { return 0; }
  void Take(State& out) const { out = this->t->st; }
};

using Tail = loops::PassTail<8, State>;
struct Site {
  loops::SiteKey<16> key;
  loops::Rest rest;
  bool proven = false;
  int32_t cost = 0;
  State a, b;  // the proof's two states at the head
  Tail tails[2];
  loops::PassRecord<4, 0> reads;
  uint8_t keys[4] = {};
};

// A loop runner of the engine's pieces, as each CPU's loop file builds one:
// at a branch back to head, a proven site whose state and read keys hold is
// crossed; else up to four passes are probed and a repeat proven.
template <bool EndsAtZero>
struct Runner {
  loops::SiteTable<Site, 8> sites;
  uint64_t crossed = 0, probes = 0;

  bool KeysHold(const Toy<EndsAtZero>& t, const Site& s) const {
    for (uint32_t i = 0; i < s.reads.reads; ++i)
      if (t.mem[s.reads.readAddress[i] & 15] != s.keys[i]) return false;
    return true;
  }
  void End(Toy<EndsAtZero>& t, const Site& s, int in) {
    const Cpu<EndsAtZero> cpu{&t};
    crossed += static_cast<uint64_t>(loops::CrossPasses(cpu, s.cost));
    loops::EndInPass(cpu, s.tails, in, [&](const Tail& tail, int i) {
      t.st = tail.st[i];
      t.pc = tail.pc[i];
    });
  }
  void AtBranch(Toy<EndsAtZero>& t, uint32_t branchPc, uint32_t head) {
    const Cpu<EndsAtZero> cpu{&t};
    bool fresh = false;
    Site* s = sites.FindAt(cpu, branchPc >> 1, branchPc, head, branchPc + 2 - head, fresh);
    if (s == nullptr || s->rest.Passes() || !t.GoesOn()) return;
    if (s->proven && (t.st == s->a || t.st == s->b) && KeysHold(t, *s) &&
        loops::GoesOn<Cpu<EndsAtZero>>(t.left, s->cost)) {
      End(t, *s, t.st == s->a ? 0 : 1);
      return;
    }
    ++probes;
    constexpr int kPasses = 4;
    State st[kPasses + 1];
    bool pure[kPasses + 1] = {};
    int32_t used[kPasses + 1] = {};
    Tail tail[kPasses + 1];
    loops::PassRecord<4, 0> pass[kPasses + 1];
    st[0] = t.st;
    const Pass<EndsAtZero> run{{&t}, head, branchPc};
    for (int k = 1; k <= kPasses; ++k) {
      pass[k].Clear();
      t.record = &pass[k];
      const int32_t start = t.left;
      const bool whole = loops::RunPass(run, tail[k]);
      t.record = nullptr;
      if (!whole) return;  // the slice ended, or the loop was left
      pure[k] = !pass[k].impure;
      st[k] = t.st;
      used[k] = start - t.left;
      const int period = loops::RepeatOf(st, pure, k, [](const State& x, const State& y) { return x == y; });
      if (period == 0) continue;
      s->rest.Proven();
      s->proven = true;
      s->cost = period == 1 ? used[k] : used[k] + used[k - 1];
      s->a = st[k];
      s->b = st[k - 1];
      s->tails[0] = period == 1 ? tail[k] : tail[k - 1];
      s->tails[1] = tail[k];
      s->reads = pass[k];
      if (period == 2 && !s->reads.AddReads(pass[k - 1])) {
        s->proven = false;
        return;
      }
      for (uint32_t i = 0; i < s->reads.reads; ++i) s->keys[i] = t.mem[s->reads.readAddress[i] & 15];
      if (period == 1) s->b = s->a;
      End(t, *s, 0);
      return;
    }
    bool impure = false;
    for (int k = 1; k <= kPasses; ++k) impure |= pass[k].impure;
    if (impure)
      s->rest.Hard(7);
    else
      s->rest.Declined();
  }
};

// A slice of n cycles, every instruction run, or through the runner.
template <bool EndsAtZero>
void RunSlice(Toy<EndsAtZero>& t, int32_t n, Runner<EndsAtZero>* runner) {
  t.left += n;
  while (t.GoesOn()) {
    const uint32_t at = t.pc;
    if (t.Step() && runner) runner->AtBranch(t, at, t.pc);
  }
}

struct Case {
  const char* name;
  std::vector<uint8_t> code;  // the loop at 0; a loop left goes on to a halt (an endless branch)
  bool crosses;               // the runner crosses passes of it
  // Between slices: the slice after which mem[0] is written (0: never), and
  // the one after which the code byte codeAt is rewritten to codeTo.
  int writeAfter = 0;
  int rewriteAfter = 0;
  uint32_t codeAt = 0;
  uint8_t codeTo = 0;
};

const Case kCases[] = {
    {"EveryPassTheSameIsCrossed", {kLoad, 0, kCmp, 5, kBne, 6}, true, 0},
    {"PassesInPairsAreCrossed", {kLoad, 0, kXor, 1, kCmp, 5, kBne, 8}, true, 0},
    {"AWriteFromOutsideEndsTheLoopOnTime", {kLoad, 0, kCmp, 5, kBne, 6}, true, 7},
    {"APairedLoopSeesTheOutsideWrite", {kLoad, 0, kXor, 3, kCmp, 5, kBne, 8}, true, 5},
    {"CodeRewrittenUnderTheProofIsDecidedAgain", {kLoad, 0, kCmp, 5, kBne, 6}, true, 0, 6, 3, 0},
    {"ACountingLoopIsDeclined", {kLoad, 0, kAdd, 1, kCmp, 5, kBne, 8}, false, 0},
    {"ALoopThatWritesIsDeclined", {kLoad, 0, kStore, 1, kCmp, 5, kBne, 8}, false, 0},
};

template <bool EndsAtZero>
void CheckCase(const Case& c) {
  Toy<EndsAtZero> plain, fast;
  std::memcpy(plain.code, c.code.data(), c.code.size());
  // The halt after the loop: an endless branch to itself.
  const uint32_t halt = static_cast<uint32_t>(c.code.size());
  plain.code[halt] = kBra;
  plain.code[halt + 1] = 2;
  plain.mem[0] = 0;
  fast = plain;
  Runner<EndsAtZero> runner;
  // Slices of many lengths, so that each ends at every instruction of a pass.
  for (int i = 1; i <= 40; ++i) {
    const int32_t n = 7 + (i * 13) % 97;
    RunSlice(plain, n, static_cast<Runner<EndsAtZero>*>(nullptr));
    RunSlice(fast, n, &runner);
    ASSERT_EQ(plain.pc, fast.pc) << c.name << " slice " << i;
    ASSERT_EQ(plain.st, fast.st) << c.name << " slice " << i;
    ASSERT_EQ(plain.left, fast.left) << c.name << " slice " << i;
    ASSERT_EQ(plain.cycles, fast.cycles) << c.name << " slice " << i;
    ASSERT_EQ(0, std::memcmp(plain.mem, fast.mem, sizeof plain.mem)) << c.name << " slice " << i;
    if (i == c.writeAfter) plain.mem[0] = fast.mem[0] = 5;
    if (i == c.rewriteAfter) plain.code[c.codeAt] = fast.code[c.codeAt] = c.codeTo;
  }
  EXPECT_EQ(c.crosses, runner.crossed > 0) << c.name;
  if (c.crosses) {
    EXPECT_LT(4 * fast.steps, plain.steps) << c.name << ": most passes are crossed";
  } else {
    EXPECT_LT(runner.probes, 40u) << c.name << ": a declined loop rests between probes";
  }
}

TEST(LoopCrossing, CrossedLoopsRunAsEveryInstructionWhenASliceEndsAtZero) {
  for (const Case& c : kCases) CheckCase<true>(c);
}

TEST(LoopCrossing, CrossedLoopsRunAsEveryInstructionWhenASliceEndsBelowZero) {
  for (const Case& c : kCases) CheckCase<false>(c);
}

// A counter poll: kCount, kCmp want, kBne back. At each branch back the
// passes whose reads would not end it are crossed (the pass's cycles learnt
// from the first one run); the pass after them runs.
template <bool EndsAtZero>
void CheckCounterPoll(uint8_t want) {
  Toy<EndsAtZero> plain, fast;
  const uint8_t code[] = {kCount, 0, kCmp, want, kBne, 6, kBra, 2};
  std::memcpy(plain.code, code, sizeof code);
  fast = plain;
  const Cpu<EndsAtZero> cpu{&fast};
  int32_t cost = 0;
  uint64_t crossed = 0;
  for (int i = 1; i <= 60; ++i) {
    const int32_t n = 3 + (i * 11) % 53;
    RunSlice(plain, n, static_cast<Runner<EndsAtZero>*>(nullptr));
    fast.left += n;
    uint64_t headAt = 0;  // the cycles at the head, when the last pass began there
    bool atHead = false;
    while (fast.GoesOn()) {
      if (fast.pc == 0) atHead = true, headAt = fast.cycles;
      const bool back = fast.Step();
      if (!back || fast.pc != 0 || !fast.GoesOn()) continue;
      if (cost == 0 && atHead) cost = static_cast<int32_t>(fast.cycles - headAt);  // one pass run whole
      if (cost == 0) continue;
      uint32_t steady = 0;
      const uint32_t v0 = CounterAt(fast.cycles, &steady);
      crossed += static_cast<uint64_t>(loops::CrossCounterPasses(
          cpu, cost, static_cast<uint32_t>(fast.cycles), v0, steady,
          [](uint32_t t, uint32_t* held) { return CounterAt(t, held); }, [&](uint32_t v) { return v != want; }));
      atHead = false;
    }
    ASSERT_EQ(plain.pc, fast.pc) << "slice " << i;
    ASSERT_EQ(plain.st, fast.st) << "slice " << i;
    ASSERT_EQ(plain.left, fast.left) << "slice " << i;
    ASSERT_EQ(plain.cycles, fast.cycles) << "slice " << i;
  }
  if (want < 16) {
    EXPECT_EQ(plain.pc, 6u) << "the loop ended";
  } else {
    EXPECT_GT(crossed, 0u);
    EXPECT_LT(2 * fast.steps, plain.steps) << "most passes are crossed";
  }
}

TEST(LoopCrossing, CounterPollsCrossToThePassThatEndsThem) {
  // 16 is never read: the poll runs to the end of every slice.
  for (const uint8_t want : {0, 7, 15, 16}) {
    SCOPED_TRACE(testing::Message() << "waiting for " << int{want});
    CheckCounterPoll<true>(want);
    CheckCounterPoll<false>(want);
  }
}

TEST(LoopCrossing, ASiteIsReplacedWhenItsCodeChanges) {
  loops::SiteTable<Site, 8> sites;
  uint8_t code[16] = {kLoad, 0, kCmp, 5, kBne, 4};
  bool fresh = false;
  Site& s = sites.Find(2, 4, 0, code, 6, fresh);
  EXPECT_TRUE(fresh);
  s.proven = true;
  EXPECT_FALSE((sites.Find(2, 4, 0, code, 6, fresh), fresh));
  EXPECT_TRUE(sites.Find(2, 4, 0, code, 6, fresh).proven);
  code[3] = 6;
  EXPECT_FALSE(sites.Find(2, 4, 0, code, 6, fresh).proven);
  EXPECT_TRUE(fresh);
  sites.Find(2, 4, 0, code, 6, fresh).proven = true;
  sites.Forget();
  EXPECT_TRUE((sites.Find(2, 4, 0, code, 6, fresh), fresh));
}

TEST(LoopCrossing, ARestDoublesAndGivesUpAfterHardProbes) {
  loops::Rest r;
  const uint16_t doubled[] = {1, 3, 7, 15, 31, 63, 63};
  for (uint16_t want : doubled) {
    r.Declined();
    EXPECT_EQ(want, r.passes);
  }
  for (uint16_t i = 0; i < 63; ++i) EXPECT_TRUE(r.Passes());
  EXPECT_FALSE(r.Passes());
  r.Proven();
  r.Hard(9);
  EXPECT_EQ(9, r.passes);
  r.Hard(9);
  r.Hard(9);
  EXPECT_EQ(loops::Rest::kGivenUp, r.passes);
}

TEST(LoopCrossing, SameBytesComparesEveryLength) {
  uint8_t a[40], b[40];
  for (int i = 0; i < 40; ++i) a[i] = b[i] = static_cast<uint8_t>(i * 7);
  for (uint32_t n = 0; n <= 40; ++n) {
    EXPECT_TRUE(loops::SameBytes(a, b, n)) << n;
    for (uint32_t at = 0; at < n; ++at) {
      b[at] ^= 0x10;
      EXPECT_FALSE(loops::SameBytes(a, b, n)) << n << " " << at;
      b[at] ^= 0x10;
    }
  }
}

}  // namespace
