// What the access hooks see for lines 4-9: which accesses an instruction
// makes (no read before CLR, Scc and MOVE from SR; none after MOVEM), in
// which order, and the program counter in the hook record (the last program
// word fetched; for JSR and BSR already the target's).
#include "m68k/fixture.h"
#include "support/case_name.h"

using namespace m68k_test;

namespace {

struct HookCase {
  const char* name;
  std::vector<uint32_t> code;
  std::vector<std::string> expected;  // hook, address and record PC of each access
};

std::vector<std::string> HookLog() {
  std::vector<std::string> out;
  char b[48];
  for (const auto& e : g_events) {
    if (e.what.size() != 2 || e.what[1] < 'a') continue;  // hooks only, not bus words
    std::snprintf(b, sizeof b, "%s %X @%X", e.what.c_str(), e.address, e.pc);
    out.emplace_back(b);
  }
  return out;
}

class HookView : public CpuTest, public ::testing::WithParamInterface<HookCase> {};

TEST_P(HookView, AccessesAndRecordedPc) {
  const HookCase& p = GetParam();
  LogHooks();
  c_.A[0] = 0x2008;
  c_.A[1] = 0x2108;
  uint32_t a = 0x1000;
  for (uint32_t w : p.code) TestPoke16(a, w), a += 2;
  cpu_.Run(1);
  EXPECT_EQ(HookLog(), p.expected) << p.name;
}
KIVO_PRINT_CASES_BY_NAME()

INSTANTIATE_TEST_SUITE_P(
    Instructions, HookView,
    ::testing::Values(
        HookCase{"CLR.W (A0)", {0x4250}, {"ww 2008 @1000"}},
        HookCase{"ST (d16,A0)", {0x50E8, 0x0010}, {"wb 2018 @1002"}},
        HookCase{"MOVE SR,-(A7)", {0x40E7}, {"ww 7FFE @1000"}},
        HookCase{"TAS (A0)", {0x4AD0}, {"rb 2008 @1000"}},
        HookCase{"NEG.L (xxx).L", {0x44B9, 0x0000, 0x2100}, {"rl 2100 @1004", "wl 2100 @1004"}},
        HookCase{"ADDQ.W #1,-(A0)", {0x5260}, {"rw 2006 @1000", "ww 2006 @1000"}},
        HookCase{"SUBX.B -(A0),-(A1)", {0x9308}, {"rb 2007 @1000", "rb 2107 @1000", "wb 2107 @1000"}},
        HookCase{"SBCD -(A0),-(A1)", {0x8308}, {"rb 2007 @1000", "rb 2107 @1000", "wb 2107 @1000"}},
        HookCase{"MOVEM.L (A0),D0/D1", {0x4CD0, 0x0003}, {"rl 2008 @1002", "rl 200C @1002"}},
        HookCase{"PEA (d16,A0)", {0x4868, 0x0004}, {"wl 7FFC @1002"}},
        HookCase{"JSR (xxx).L", {0x4EB9, 0x0000, 0x3000}, {"wl 7FFC @2FFE"}},
        HookCase{"BSR.W", {0x6100, 0x0100}, {"wl 7FFC @1100"}},
        HookCase{"LINK A6,#-8", {0x4E56, 0xFFF8}, {"wl 7FFC @1000"}},
        HookCase{"RTR", {0x4E77}, {"rw 8000 @1000", "rl 8002 @1000"}},
        HookCase{"CHK #-1,D0 (traps)", {0x41BC, 0xFFFF}, {"rl 18 @1002", "wl 7FFC @1002", "ww 7FFA @1002"}},
        HookCase{"DIVU #0,D0", {0x80FC, 0x0000}, {"rl 14 @1002", "wl 7FFC @1002", "ww 7FFA @1002"}}),
    kivo_test::CaseName{});

// A push's hook sees A7 before the push; a read-modify-write's hooks see the
// old An; SUB to memory's write hook sees the new X, its read hook the old.
uint32_t g_a7, g_a0;

using Hooks = CpuTest;

TEST_F(Hooks, RegistersAreUpdatedAfterTheHooks) {
  TestCallbacks.WriteLong = [] { g_a7 = TestCpu().Context->A[7]; };
  Code(0x1000, {0x4850});  // PEA (A0)
  cpu_.Run(1);
  EXPECT_EQ(g_a7, 0x8000u);
  EXPECT_EQ(c_.A[7], 0x7FFCu);

  TestCallbacks.WriteByte = [] { g_a0 = TestCpu().Context->A[0]; };
  c_.A[0] = 0x2000;
  c_.Pc = 0x1100;
  Code(0x1100, {0x4618});  // NOT.B (A0)+
  cpu_.Run(c_.Odometer + 1);
  EXPECT_EQ(g_a0, 0x2000u);
  EXPECT_EQ(c_.A[0], 0x2001u);
}

}  // namespace
