// Mutated and truncated state blocks: importing them never reads or writes
// outside a buffer, and a good block afterwards restores the machine exactly.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <random>
#include <vector>

#include "rerecord/state_block.h"
#include "support/shell/state_machine.h"

using namespace state_test;

namespace {

TEST(StateBlockFuzz, MutatedAndTruncatedStatesNeverBreakTheMachine) {
  ASSERT_EQ(Start(SomeRom()), 1);
  for (uint32_t n = 0; n < 90; ++n) RunFrame(n);
  const std::vector<uint8_t> good = Build();
  std::mt19937 rng(12345);
  for (int i = 0; i < 2000; ++i) {
    std::vector<uint8_t> b = good;
    const int kind = i % 4;
    if (kind == 3) {
      b.resize(rng() % b.size());
    } else {
      const int flips = 1 + static_cast<int>(rng() % 64);
      for (int k = 0; k < flips; ++k) {
        // Mostly the register and record areas, where values index and count.
        size_t at = (k & 1) ? rng() % b.size() : (rng() % 2 ? 212000 + rng() % 1888 : 140400 + rng() % 6200);
        b[at] = static_cast<uint8_t>(rng());
      }
      if (kind == 1) std::memset(&b[146480 + 4 * (rng() % 5)], 0xFF, 4);
    }
    StateImport(b.data(), b.size());
    if (i % 50 == 0) RunFrame(static_cast<uint32_t>(i));
  }
  ASSERT_EQ(StateImport(good.data(), good.size()), good.size());
  EXPECT_EQ(Build(), good);
}

// Blocks of the old versions 0 to 6 (the head of a good block, the version
// byte changed), mutated where their own fields lie and truncated.
TEST(StateBlockFuzz, MutatedOldVersionsNeverBreakTheMachine) {
  ASSERT_EQ(Start(SomeRom()), 1);
  for (uint32_t n = 0; n < 60; ++n) RunFrame(n);
  const std::vector<uint8_t> good = Build();
  std::mt19937 rng(777);
  constexpr size_t kHot[] = {48, 64, 96, 128, 200, 250, 1028, 1078, 1084, 1096, 140408, 140412, 140472, 141000, 142400};
  for (int i = 0; i < 2000; ++i) {
    const int version = i % 7;
    std::vector<uint8_t> b(good.begin(), good.begin() + (version == 6 ? 142440 : 148352));
    b[80] = static_cast<uint8_t>(version);
    if (i % 5 == 4) {
      b.resize(rng() % b.size());
    } else {
      const int flips = 1 + static_cast<int>(rng() % 48);
      for (int k = 0; k < flips; ++k) {
        const size_t at = (k & 1) ? rng() % b.size() : kHot[rng() % std::size(kHot)] + rng() % 64;
        if (at != 80 && at < b.size()) b[at] = static_cast<uint8_t>(rng());
      }
    }
    StateImport(b.data(), b.size());
    if (i % 25 == 0) RunFrame(static_cast<uint32_t>(i));
  }
  ASSERT_EQ(StateImport(good.data(), good.size()), good.size());
  EXPECT_EQ(Build(), good);
}

}  // namespace
