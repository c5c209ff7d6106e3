// Program fetch never reads outside its region: every opcode is run with its
// first words at the very end of a fetch region whose host memory is followed
// by an inaccessible page, so that a read past the region would crash. Covers
// every handler registered now or later.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#include "cpu/m68k/test_instance.h"

using namespace m68k;

namespace {

class GuardedRegion {
 public:
  GuardedRegion() {
    page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* p = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return;
    base_ = static_cast<uint8_t*>(p);
    if (mprotect(base_ + page_, page_, PROT_NONE) != 0) {
      munmap(base_, 2 * page_);
      base_ = nullptr;
    }
  }
  ~GuardedRegion() {
    if (base_) munmap(base_, 2 * page_);
  }
  uint8_t* end() const { return base_ + page_; }
  bool ok() const { return base_ != nullptr; }

 private:
  uint8_t* base_ = nullptr;
  size_t page_ = 0;
};

TEST(M68kFetchBounds, EveryOpcodeAtTheEndOfARegion) {
  GuardedRegion guard;
  ASSERT_TRUE(guard.ok());
  // The region: 0x100000-0x10000F, its 16 bytes the last of the page.
  constexpr uint32_t kFirst = 0x100000, kLength = 16;
  uint8_t* host = guard.end() - kLength;
  const FetchRegion list[2] = {{kFirst, kFirst + kLength - 1, reinterpret_cast<uintptr_t>(host) - kFirst},
                               {0xFFFFFFFFu, 0, 0}};
  const M68kTestCpu& cpu = TestCpu();
  cpu.Init();
  M68kContext& c = *cpu.Context;
  uint32_t faults = 0;
  for (uint32_t op = 0; op < 0x10000; ++op) {
    // The opcode as the region's last word, then as its second-to-last with
    // one extension word, then with two.
    for (uint32_t words = 1; words <= 3; ++words) {
      std::memset(host, 0xFF, kLength);
      const uint32_t at = kLength - 2 * words;
      host[at] = static_cast<uint8_t>(op);  // host word order
      host[at + 1] = static_cast<uint8_t>(op >> 8);
      SetUpTestContext(c);
      c.CurrentMaps.FetchList = c.SupervisorMaps.FetchList = c.UserMaps.FetchList = list;
      for (int i = 0; i < 8; ++i) c.D[i] = 0x11 * static_cast<uint32_t>(i), c.A[i] = 0x200000 + 0x100 * static_cast<uint32_t>(i);
      c.Sr = 0x2700;
      c.Pc = kFirst + at;
      const uint32_t code = cpu.Run(1);
      if (code == M68K_RUN_FETCH_FAULT) ++faults;
      ASSERT_NE(code, M68K_RUN_TARGET_NOT_AHEAD) << std::hex << op;
    }
  }
  // Exceptions (illegal opcodes, not-built lines) vector to memory outside the region.
  SUCCEED() << faults << " runs ended on a fetch fault";
}

}  // namespace

namespace {

int g_execs = 0;

// Every opcode, from a few register and memory states: a run of one cycle runs
// exactly one instruction (one exec hook) and charges it at least 4 cycles.
TEST(M68kEveryOpcode, OneRunOfOneCycleRunsOneChargedInstruction) {
  const M68kTestCpu& cpu = TestCpu();
  cpu.Init();
  M68kContext& c = *cpu.Context;
  TestCallbacks = {};
  TestCallbacks.Exec = [] { ++g_execs; };
  uint32_t seed = 12345;
  auto rnd = [&seed] { return seed = seed * 1103515245u + 12345u; };
  for (uint32_t op = 0; op < 0x10000; ++op) {
    for (int round = 0; round < 2; ++round) {
      SetUpTestContext(c);
      for (int i = 0; i < 8; ++i) c.D[i] = rnd(), c.A[i] = rnd() & 0xFFFFFE;
      c.A[7] = 0x8000;
      c.OtherSp = 0x9000;
      c.Sr = round ? 0x0000 : 0x2700;  // user and supervisor mode
      c.Pc = 0x1000;
      TestPoke16(0x1000, op);
      for (uint32_t a = 0x1002; a < 0x1010; a += 2) TestPoke16(a, rnd() & 0xFFFF);
      for (uint32_t v = 0; v < 64; ++v) TestPoke32(4 * v, 0x2000);
      g_execs = 0;
      const uint32_t code = cpu.Run(1);
      ASSERT_EQ(g_execs, 1) << std::hex << "opcode " << op;
      // RESET without a reset callback (none here) ends the run uncharged.
      if (op == 0x4E70 && !round) {
        ASSERT_EQ(code, 0x1000u);
        continue;
      }
      ASSERT_GE(c.Odometer, 4u) << std::hex << "opcode " << op;
    }
  }
  TestCallbacks = {};
}

}  // namespace
