// Where a slice ends in a kept pass entered at any of its instructions
// (loops::PassEnds, as the Z80's kept passes size it): from every
// instruction and at every count up to three passes and more, under both
// rules for a slice's end, the instruction it stops before and the cycles it
// runs must be those of running the pass instruction by instruction; from the
// head, the end agrees with EndStep's.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "cpu/loop_crossing.h"

namespace {

template <bool EndsAtZero>
struct Rule {
  static constexpr bool kEndsAtZero = EndsAtZero;
};

using Ends = loops::PassEnds<32, 4, 48>;  // 32 instructions, a table by 16 cycles up to 768

struct Pass {
  const char* name;
  std::vector<int32_t> cycles;
  bool fits;  // Build takes it
};

const Pass kPasses[] = {
    {"one instruction", {4}, true},
    {"one instruction of a whole table step", {16}, true},
    {"a short polling pass", {13, 7, 4, 12}, true},
    {"every instruction ending on a table step", {16, 16, 32, 16}, true},
    {"ends one cycle off the table steps", {15, 17, 1, 31, 16}, true},
    {"the longest pass of the longest instructions", std::vector<int32_t>(32, 23), true},
    {"a pass costing what the table reaches", std::vector<int32_t>(32, 24), true},
    {"a pass costing a cycle more", [] {
       std::vector<int32_t> c(32, 24);
       c.back() = 25;
       return c;
     }(), false},
    {"no instructions", {}, false},
    {"more instructions than kept", std::vector<int32_t>(33, 4), false},
    {"no cycles", {0, 0}, false},
};

// The slice run instruction by instruction from instruction from.
template <bool EndsAtZero>
Ends::End RunByHand(const std::vector<int32_t>& cycles, uint32_t from, int32_t count) {
  const uint32_t n = static_cast<uint32_t>(cycles.size());
  Ends::End end{from, count};
  do {
    end.left -= cycles[end.step];
    end.step = (end.step + 1) % n;
  } while (EndsAtZero ? end.left > 0 : end.left >= 0);
  return end;
}

template <bool EndsAtZero>
void CheckPass(const Pass& p, const Ends& ends) {
  using Cpu = Rule<EndsAtZero>;
  const uint32_t n = static_cast<uint32_t>(p.cycles.size());
  for (uint32_t from = 0; from < n; ++from) {
    for (int32_t count = EndsAtZero ? 1 : 0; count <= 3 * ends.cost + 40; ++count) {
      const Ends::End want = RunByHand<EndsAtZero>(p.cycles, from, count);
      const Ends::End got = ends.EndFrom<Cpu>(from, count);
      ASSERT_EQ(want.step, got.step) << p.name << ", from " << from << ", count " << count;
      ASSERT_EQ(want.left, got.left) << p.name << ", from " << from << ", count " << count;
    }
  }
  // From the head with less than a pass left: EndStep's instruction is the
  // one before EndFrom's stop.
  for (int32_t count = EndsAtZero ? 1 : 0; loops::PassesIn<Cpu>(count, ends.cost) == 0; ++count) {
    const int i = loops::EndStep<Cpu>(ends.until + 1, static_cast<int>(n), count);
    const Ends::End end = ends.EndFrom<Cpu>(0, count);
    ASSERT_LT(i, static_cast<int>(n)) << p.name << ", count " << count;
    ASSERT_EQ((static_cast<uint32_t>(i) + 1) % n, end.step) << p.name << ", count " << count;
    ASSERT_EQ(count - ends.until[i + 1], end.left) << p.name << ", count " << count;
  }
}

TEST(KeptPassEnds, EndAsTheInstructionsRunFromAnyEntryAndCount) {
  for (const Pass& p : kPasses) {
    Ends ends;
    const bool built = ends.Build(p.cycles.data(), static_cast<uint32_t>(p.cycles.size()));
    ASSERT_EQ(p.fits, built) << p.name;
    if (!built) continue;
    CheckPass<true>(p, ends);
    CheckPass<false>(p, ends);
  }
}

// The remainder by a pass's cost, taken by multiplication, is the remainder
// for every cost a pass may have and every count a slice may bring (up to
// the largest slice and beyond).
TEST(KeptPassEnds, RemainderByTheCostIsExactForEveryCount) {
  std::vector<uint32_t> counts;
  for (uint32_t n = 0; n < 2000; ++n) counts.push_back(n);
  for (uint32_t top : {0x3FFFFFFFu, 0x7FFFFFFFu, 0xFFFFFFFFu})
    for (uint32_t k = 0; k < 1000; ++k) counts.push_back(top - k);
  uint32_t x = 12345;
  for (int i = 0; i < 5000; ++i) counts.push_back(x = x * 1103515245u + 12345u);
  for (int32_t cost = 1; cost <= 768; ++cost) {
    Ends ends;
    ASSERT_TRUE(ends.Build(&cost, 1)) << cost;
    for (uint32_t n : counts) ASSERT_EQ(n % static_cast<uint32_t>(cost), ends.Remainder(n)) << n << " % " << cost;
  }
}

}  // namespace
