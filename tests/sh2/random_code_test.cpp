// Random guest code: whatever the words in memory and the registers hold,
// the interpreter stays inside the memory it was given and keeps its run
// state consistent (this is the test that the sanitizer builds lean on).
#include <gtest/gtest.h>

#include <cstdint>

#include "sh2_fixture.h"

using namespace sh2_test;

namespace {

struct Rng {
  uint64_t s;
  uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<uint32_t>(s >> 16);
  }
};

TEST(Sh2RandomCode, RunsWithoutLeavingItsMemory) {
  Rng rng{0x9E3779B97F4A7C15ull};
  int stopped = 0, sleeping = 0, halted = 0;
  for (int seed = 0; seed < 300; ++seed) {
    auto m = MakeMachine(seed & 1);
    for (uint32_t i = 0; i < 0x10000; i += 2) m->PutWord(kRam + i, rng.Next());
    for (uint32_t i = 0; i < 4096; ++i) m->c.CacheData[i] = static_cast<uint8_t>(rng.Next());
    for (int r = 0; r < 16; ++r) {
      uint32_t v = rng.Next();
      // Half the registers point into RAM, so that memory forms hit it.
      m->c.R[r] = (rng.Next() & 1) ? (kRam | (v & 0xFFFF)) : v;
    }
    Sh2SetSr(&m->c, rng.Next());
    Sh2SetVbr(&m->c, kRam | (rng.Next() & 0xFC00));
    Sh2SetGbr(&m->c, rng.Next());
    Sh2SetMach(&m->c, rng.Next());
    Sh2SetMacl(&m->c, rng.Next());
    Sh2SetPr(&m->c, rng.Next());
    m->Start(kRam | (rng.Next() & 0xFFF0));
    uint32_t target = 0;
    for (int slice = 0; slice < 40; ++slice) {
      target += 1 + (rng.Next() % 500);
      if (rng.Next() % 8 == 0) Sh2RequestInterrupt(&m->c, rng.Next() % 16);
      if (rng.Next() % 16 == 0) Sh2RequestInternalInterrupt(&m->c, rng.Next(), rng.Next());
      int32_t r = Sh2Exec(&m->c, target);
      ASSERT_TRUE(r == 0 || r == -1);
      ASSERT_FALSE(m->c.Status & kSh2Running);
      ASSERT_EQ(m->c.Status & ~(kSh2Sleeping | kSh2Halted | kSh2OutsideFetch), 0);
    }
    stopped += (m->c.Status & kSh2OutsideFetch) != 0;
    sleeping += (m->c.Status & kSh2Sleeping) != 0;
    halted += (m->c.Status & kSh2Halted) != 0;
  }
  // Random words are mostly legal, so runs end in every state.
  EXPECT_GT(halted, 0);
  EXPECT_GT(stopped + sleeping, 0);
}

}  // namespace
