// Data access order, the hook record and hook calls, fetch regions and the
// exception frame as the bus and the hooks see them.
#include "fixture.h"
#include "support/case_name.h"

using namespace m68k_test;

namespace {

using Access = CpuTest;

// The hook record PC of a data access is the address of the last program word
// fetched before it; the exec hook gets the instruction's address.
TEST_F(Access, HookRecordPcFollowsTheExtensionWords) {
  LogHooks();
  c_.A[0] = 0x3000;
  c_.D[0] = 0xBEEF;
  // 0x1000 MOVE.W D0,(0x1234).W; 0x1004 MOVE.W D0,(A0); 0x1006 MOVE.L (0x2000).L,D1
  Code(0x1000, {0x31C0, 0x1234, 0x3080, 0x2239, 0x0000, 0x2000});
  for (int i = 0; i < 3; ++i) cpu_.Run(c_.Odometer + 1);
  auto exec = Events("exec");
  ASSERT_EQ(exec.size(), 3u);
  EXPECT_EQ(exec[0].pc, 0x1000u);
  EXPECT_EQ(exec[1].pc, 0x1004u);
  EXPECT_EQ(exec[2].pc, 0x1006u);
  auto ww = Events("ww");
  ASSERT_EQ(ww.size(), 2u);
  EXPECT_EQ(ww[0].pc, 0x1002u);
  EXPECT_EQ(ww[0].address, 0x1234u);
  EXPECT_EQ(ww[0].value, 0xBEEFu);
  EXPECT_EQ(ww[1].pc, 0x1004u);
  EXPECT_EQ(ww[1].address, 0x3000u);
  auto rl = Events("rl");
  ASSERT_EQ(rl.size(), 1u);
  EXPECT_EQ(rl[0].pc, 0x100Au);
  EXPECT_EQ(rl[0].address, 0x2000u);
  EXPECT_EQ(c_.LastAccessAddress, 0x2000u);
}

// Reads fill the record after the access; main-option writes before the bus
// write; both call the hook after the access.
TEST_F(Access, RecordTimingAroundTheBusAccess) {
  static std::vector<uint32_t> recordAtBus;
  recordAtBus.clear();
  LogHooks();
  c_.A[0] = 0x3000;
  c_.D[0] = 0x1111;
  TestCpuHooks.Record = {0xAAAA, 0, 0};
  g_onBus = [](char, int, uint32_t a, uint32_t) {
    if (a == 0x3000) recordAtBus.push_back(TestCpuHooks.Record.AccessAddress);
  };
  Code(0x1000, {0x3210, 0x3080});  // MOVE.W (A0),D1; MOVE.W D0,(A0)
  cpu_.Run(9);
  ASSERT_EQ(recordAtBus.size(), 2u);
  EXPECT_EQ(recordAtBus[0], 0xAAAAu);  // read: record not yet written
  EXPECT_EQ(recordAtBus[1], 0x3000u);  // write: record written before
  std::vector<std::string> order;
  for (const auto& e : g_events) order.push_back(e.what);
  EXPECT_EQ(order, (std::vector<std::string>{"exec", "r2", "rw", "exec", "w2", "ww"}));
}

struct LongOrderCase {
  uint32_t opcode;
  bool sub;
  std::vector<uint32_t> addresses;  // bus word accesses in order
};
class LongOrder : public CpuTest, public ::testing::WithParamInterface<LongOrderCase> {
 protected:
  LongOrder() : CpuTest(GetParam().sub ? TestSubCpu() : TestCpu()) {}
};

// -(An) longs move the low word first with the main options, high word first
// with the sub options; every other long is high word first. One hook each.
TEST_P(LongOrder, WordsReachTheBusInTheInstancesOrder) {
  const LongOrderCase p = GetParam();
  LogHooks();
  c_.A[1] = 0xC00008;
  c_.D[0] = 0x12345678;
  Code(0x1000, {p.opcode});
  cpu_.Run(1);
  std::vector<uint32_t> got;
  for (const auto& e : g_events)
    if ((e.what == "w2" || e.what == "r2") && e.address >= 0xC00000) got.push_back(e.address);
  EXPECT_EQ(got, p.addresses);
  EXPECT_EQ(Events("wl").size() + Events("rl").size(), 1u);
}
KIVO_PRINT_CASES_BY_NAME()

INSTANTIATE_TEST_SUITE_P(
    Orders, LongOrder,
    ::testing::Values(LongOrderCase{0x2300, false, {0xC00006, 0xC00004}},   // MOVE.L D0,-(A1)
                      LongOrderCase{0x2280, false, {0xC00008, 0xC0000A}},   // MOVE.L D0,(A1)
                      LongOrderCase{0x2021, false, {0xC00006, 0xC00004}},   // MOVE.L -(A1),D0
                      LongOrderCase{0x2300, true, {0xC00004, 0xC00006}},    // sub: high first
                      LongOrderCase{0x2021, true, {0xC00004, 0xC00006}}),
    kivo_test::CaseNameBy<LongOrderCase>([](const LongOrderCase& c) { return "op" + kivo_test::CaseHex(c.opcode) + (c.sub ? "_sub" : "_main"); }));

TEST_F(Access, ReadModifyWriteCallsReadThenWriteHookAtOneAddress) {
  LogHooks();
  c_.A[0] = 0x3000;
  TestPoke16(0x3000, 0x00FF);
  Code(0x1000, {0x0650, 0x0001});  // ADDI.W #1,(A0)
  cpu_.Run(1);
  auto rw = Events("rw"), ww = Events("ww");
  ASSERT_EQ(rw.size(), 1u);
  ASSERT_EQ(ww.size(), 1u);
  EXPECT_EQ(rw[0].address, 0x3000u);
  EXPECT_EQ(ww[0].address, 0x3000u);
  EXPECT_EQ(ww[0].value, 0x0100u);
  EXPECT_EQ(rw[0].pc, 0x1002u);
  EXPECT_EQ(TestPeek16(0x3000), 0x0100u);
  EXPECT_EQ(c_.Odometer, 16u);
}

// The exec hook sees SR with the condition codes of the instruction before.
TEST_F(Access, ExecHookSeesTheCurrentConditionCodes) {
  static std::vector<uint16_t> srSeen;
  srSeen.clear();
  TestCallbacks.Exec = [] { srSeen.push_back(TestCpu().Context->Sr); };
  c_.D[0] = 0x80;
  Code(0x1000, {0x1000, 0x003C, 0x00FF, kNop4});  // MOVE.B D0,D0 (N); ORI #0xFF,CCR; MOVE.W D0,D0
  cpu_.Run(25);
  ASSERT_EQ(srSeen.size(), 3u);
  EXPECT_EQ(srSeen[0], 0x2700u);
  EXPECT_EQ(srSeen[1], 0x2708u);
  EXPECT_EQ(srSeen[2], 0x271Fu);
  EXPECT_EQ(c_.Sr, 0x2710u);  // MOVE.W D0,D0: N Z V C from 0x0080, X kept
}

// ---------------------------------------------------------------------------
// Exception frames.

TEST_F(Access, ExceptionFrameOrderOnTheBus) {
  LogHooks();
  c_.Sr = 0x2700;
  Code(0x1000, {0x4AFC});
  cpu_.Run(1);
  std::vector<std::pair<std::string, uint32_t>> seq;
  for (const auto& e : g_events)
    if (e.what != "exec") seq.push_back({e.what, e.address});
  const std::vector<std::pair<std::string, uint32_t>> want = {
      {"r2", 0x10},   {"r2", 0x12},   {"rl", 0x10},   {"w2", 0x7FFC}, {"w2", 0x7FFE},
      {"wl", 0x7FFC}, {"w2", 0x7FFA}, {"ww", 0x7FFA}};
  EXPECT_EQ(seq, want);
  // The frame's accesses record the address before the opcode (the program
  // pointer was moved back to it).
  EXPECT_EQ(Events("wl")[0].pc, 0x0FFEu);
}

TEST_F(Access, ExceptionInUserModeStacksOnTheSupervisorStack) {
  c_.Sr = 0x0000;
  c_.A[7] = 0x5000;     // USP
  c_.OtherSp = 0x9000;  // SSP
  Code(0x1000, {0xA000});
  cpu_.Run(1);
  EXPECT_EQ(c_.Sr & 0x2000u, 0x2000u);
  EXPECT_EQ(c_.A[7], 0x9000u - 6);
  EXPECT_EQ(c_.OtherSp, 0x5000u);
  EXPECT_EQ(TestPeek16(0x9000 - 6), 0x0000u);
  EXPECT_EQ(TestPeek32(0x9000 - 4), 0x1000u);
}

TEST_F(Access, ExceptionClearsTraceAndKeepsTheMask) {
  c_.Sr = 0xA500;
  Code(0x1000, {0xF000});
  cpu_.Run(1);
  EXPECT_EQ(c_.Sr & 0xFF00u, 0x2500u);
  EXPECT_EQ(TestPeek16(c_.A[7]), 0xA500u);
}

TEST_F(Access, PrivilegeViolationStacksTheInstructionAndConsumesNothing) {
  c_.Sr = 0x0000;
  c_.OtherSp = 0x9000;
  Code(0x1000, {0x007C, 0x0700});  // ORI #0x0700,SR in user mode
  cpu_.Run(1);
  EXPECT_EQ(c_.Pc, VectorTarget(8));
  EXPECT_EQ(TestPeek32(c_.A[7] + 2), 0x1000u);
  EXPECT_EQ(c_.Odometer, 34u);
  EXPECT_EQ(c_.Sr & 0x0700u, 0u);
}

TEST_F(Access, SrWriteLeavingSupervisorSwapsStacksAndMaps) {
  static const FetchRegion userList[2] = {{0, 0xFFFFFF, reinterpret_cast<uintptr_t>(M68kTestMemory)},
                                          {0xFFFFFFFFu, 0, 0}};
  c_.UserMaps.FetchList = userList;
  c_.Sr = 0x2700;
  c_.A[7] = 0x8000;
  c_.OtherSp = 0x4000;
  Code(0x1000, {0x027C, 0xDFFF, kNop4});  // ANDI #0xDFFF,SR
  cpu_.Run(1);
  EXPECT_EQ(c_.Sr, 0x0700u);
  EXPECT_EQ(c_.A[7], 0x4000u);
  EXPECT_EQ(c_.OtherSp, 0x8000u);
  EXPECT_EQ(c_.CurrentMaps.FetchList, userList);
  // ORI #0xFFFF,SR from supervisor mode leaves 0xA71F.
  SetUp();
  Code(0x1000, {0x007C, 0xFFFF});
  cpu_.Run(1);
  EXPECT_EQ(c_.Sr, 0xA71Fu);
}

// ---------------------------------------------------------------------------
// Fetch regions.

struct RegionFixture : CpuTest {
  // Two regions: 0x000000-0x000FFF and 0x001000-0x001FFF (on the flat memory),
  // nothing else.
  FetchRegion list[3] = {{0x000000, 0x000FFF, reinterpret_cast<uintptr_t>(M68kTestMemory)},
                         {0x001000, 0x001FFF, reinterpret_cast<uintptr_t>(M68kTestMemory)},
                         {0xFFFFFFFFu, 0, 0}};
  void SetUp() override {
    CpuTest::SetUp();
    c_.CurrentMaps.FetchList = c_.SupervisorMaps.FetchList = c_.UserMaps.FetchList = list;
  }
};

TEST_F(RegionFixture, RunAtAnUnmappedPcIsAFetchFault) {
  c_.Pc = 0x5000;
  EXPECT_EQ(cpu_.Run(100), M68K_RUN_FETCH_FAULT);
  EXPECT_EQ(c_.Pc, 0x5000u);
  EXPECT_EQ(c_.Odometer, 0u);
  EXPECT_EQ(c_.FetchLow, 0xFFFFFFFFu);
  EXPECT_EQ(c_.FetchHigh, 0u);
  EXPECT_EQ(c_.RunState, 0);
}

TEST_F(RegionFixture, SequentialCodeRunsOnIntoTheNextRegion) {
  Code(0x0FFC, {kNop4, kNop4, kNop4, kNop4});
  c_.Pc = 0x0FFC;
  EXPECT_EQ(cpu_.Run(16), M68K_RUN_SLICE_OUT);
  EXPECT_EQ(c_.Pc, 0x1004u);
  EXPECT_EQ(c_.FetchLow, 0x1000u);
  EXPECT_EQ(c_.FetchHigh, 0x1FFFu);
}

TEST_F(RegionFixture, RunningOffTheLastRegionFaultsWithoutReadingPastIt) {
  list[1].Last = 0x1003;  // region 2 is two words long
  Code(0x1000, {kNop4, kNop4, kNop4});
  c_.Pc = 0x1000;
  EXPECT_EQ(cpu_.Run(100), M68K_RUN_SLICE_OUT);
  EXPECT_EQ(c_.Pc, 0x1004u);
  EXPECT_EQ(c_.Odometer, 8u);
  EXPECT_EQ(cpu_.Run(200), M68K_RUN_FETCH_FAULT);
}

TEST_F(RegionFixture, ExtensionWordBeyondTheRegionFaults) {
  list[1].Last = 0x1001;  // the opcode is the region's last word
  Code(0x1000, {0x303C, 0x1234});  // MOVE.W #0x1234,D0
  c_.Pc = 0x1000;
  c_.D[0] = 0xFFFF0000;
  EXPECT_EQ(cpu_.Run(100), M68K_RUN_SLICE_OUT);
  EXPECT_EQ(c_.D[0], 0xFFFF0000u);  // the missing word reads as 0
  EXPECT_EQ(c_.Odometer, 8u);
  EXPECT_EQ(cpu_.Run(200), M68K_RUN_FETCH_FAULT);
}

TEST_F(RegionFixture, ExceptionToAnUnmappedHandlerEndsTheSlice) {
  TestPoke32(0x10, 0x00300000);  // illegal-instruction vector: unmapped
  Code(0x1000, {0x4AFC, kNop4});
  c_.Pc = 0x1000;
  EXPECT_EQ(cpu_.Run(1000), M68K_RUN_SLICE_OUT);
  EXPECT_EQ(c_.Pc, 0x00300000u);
  EXPECT_EQ(c_.Odometer, 34u);
  EXPECT_EQ(cpu_.Run(2000), M68K_RUN_FETCH_FAULT);
  EXPECT_EQ(c_.Odometer, 34u);
}

TEST_F(RegionFixture, PcTopByteIsKeptAndStacked) {
  Code(0x0200, {kNop4, 0x4AFC});
  c_.Pc = 0x01000200;
  cpu_.Run(5);
  EXPECT_EQ(TestPeek32(c_.A[7] + 2), 0x01000202u);
  EXPECT_EQ(c_.Pc, VectorTarget(4));
}

TEST_F(RegionFixture, FetchWordForTools) {
  Code(0x0100, {0xCAFE});
  M68kContext before = c_;
  EXPECT_EQ(cpu_.FetchWord(0x0100), 0xCAFEu);
  EXPECT_EQ(cpu_.FetchWord(0x01000100), 0xCAFEu);
  EXPECT_EQ(cpu_.FetchWord(0x5000), 0xFFFFFFFFu);
  EXPECT_EQ(cpu_.FetchWord(0x1FFF), 0xFFFFFFFFu);  // straddles the region's end
  EXPECT_EQ(std::memcmp(&before, &c_, sizeof c_), 0);
}

// ---------------------------------------------------------------------------
// Processor reset and state exchange.

TEST_F(RegionFixture, ResetLoadsStackAndPcFromAddressZero) {
  TestPoke32(0, 0x00FFFE00);
  TestPoke32(4, 0x00000200);
  c_.D[3] = 5;
  c_.Interrupts[0] = 6;
  c_.Sr = 0x0000;
  EXPECT_EQ(cpu_.Reset(), 0u);
  EXPECT_EQ(c_.A[7], 0x00FFFE00u);
  EXPECT_EQ(c_.Pc, 0x200u);
  EXPECT_EQ(c_.Sr, 0x2700u);
  EXPECT_EQ(c_.D[3], 0u);
  EXPECT_EQ(c_.OtherSp, 0u);
  EXPECT_EQ(c_.Interrupts[0], 0);
  TestPoke32(4, 0x00000201);
  EXPECT_EQ(cpu_.Reset(), 0xFFFFFFFFu);
}

TEST_F(RegionFixture, ResetWithoutRegionAtZeroHalts) {
  list[0].First = 0x100;  // nothing holds address 0
  EXPECT_EQ(cpu_.Reset(), 1u);
  EXPECT_EQ(c_.Pc, 1u);
  EXPECT_EQ(cpu_.Run(100), M68K_RUN_HALTED);
  cpu_.SetIrq(1, -1);  // clears the stopped bit: the next run reports the fault
  EXPECT_EQ(cpu_.Run(100), M68K_RUN_FETCH_FAULT);
}

// Where a jump leaves the fetch window: a target inside the cached bounds
// (up to the last byte) keeps the window even where an earlier region of the
// list holds it too; any other target is looked up in the list.
struct JumpWindowCase {
  const char* name;
  uint32_t target;
  uint32_t code;            // what the run returns
  uint32_t low, high;       // the window the run ends with
};
class JumpWindow : public CpuTest, public ::testing::WithParamInterface<JumpWindowCase> {};

TEST_P(JumpWindow, KeptInsideTheBoundsLookedUpOutside) {
  const JumpWindowCase& k = GetParam();
  // Region 2 (0x1800-0x2FFE) overlaps region 1 (0x1000-0x1FFF); the run
  // starts at 0x2000, where only region 2 holds the PC.
  FetchRegion list[4] = {{0x001000, 0x001FFF, reinterpret_cast<uintptr_t>(M68kTestMemory)},
                         {0x001800, 0x002FFE, reinterpret_cast<uintptr_t>(M68kTestMemory)},
                         {0xFF0000, 0xFFFFFF, reinterpret_cast<uintptr_t>(M68kTestMemory) - 0xFF0000u},
                         {0xFFFFFFFFu, 0, 0}};
  c_.CurrentMaps.FetchList = c_.SupervisorMaps.FetchList = c_.UserMaps.FetchList = list;
  c_.Pc = 0x2000;
  c_.A[0] = k.target;
  Code(0x2000, {0x4ED0});  // JMP (A0): 8 cycles
  for (uint32_t a : {0x1000u, 0x1900u, 0x2FFCu, 0x0100u})
    Code(a, {kNop4, kNop4});
  EXPECT_EQ(cpu_.Run(12), k.code);
  EXPECT_EQ(c_.FetchLow, k.low);
  EXPECT_EQ(c_.FetchHigh, k.high);
  EXPECT_EQ(c_.RunState, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, JumpWindow,
    ::testing::Values(
        // inside region 2 and region 1: region 2 stays
        JumpWindowCase{"OverlapKeepsTheWindow", 0x1900, M68K_RUN_SLICE_OUT, 0x1800, 0x2FFE},
        // the window's last word: kept, then run on past its end: looked up
        // (nothing holds 0x2FFE-0x2FFF whole): a fault
        JumpWindowCase{"LastWordFaultsOnItsSecondByte", 0x2FFE, M68K_RUN_SLICE_OUT, 0xFFFFFFFFu, 0},
        // below the window: region 1 (the first holding it)
        JumpWindowCase{"BelowIsLookedUp", 0x1000, M68K_RUN_SLICE_OUT, 0x1000, 0x1FFF},
        // the top byte is kept in the window's bounds
        JumpWindowCase{"TopByteGoesIntoTheBounds", 0x05FF0000, M68K_RUN_SLICE_OUT, 0x05FF0000, 0x05FFFFFF},
        // nothing holds it: the fault ends the run
        JumpWindowCase{"UnmappedFaults", 0x0100, M68K_RUN_SLICE_OUT, 0xFFFFFFFFu, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Relative branches leave the window the same way: a taken Bcc, BRA or DBcc
// whose target lies inside the cached bounds keeps it; any other target is
// looked up (a miss ends the slice). The count, the program position, the
// cycles and the window after the one instruction.
struct BranchWindowCase {
  const char* name;
  uint32_t op, ext;  // the branch at 0x2000 (ext: its word, or none)
  uint32_t d0;       // D0 before (the DBcc counter)
  uint32_t pc, d0After, cycles, low, high;
};
class BranchWindow : public CpuTest, public ::testing::WithParamInterface<BranchWindowCase> {};

TEST_P(BranchWindow, KeptInsideTheBoundsLookedUpOutside) {
  const BranchWindowCase& k = GetParam();
  // As for the jumps: region 2 (0x1800-0x2FFE) overlaps region 1
  // (0x1000-0x1FFF); the run starts at 0x2000, inside region 2 alone.
  FetchRegion list[3] = {{0x001000, 0x001FFF, reinterpret_cast<uintptr_t>(M68kTestMemory)},
                         {0x001800, 0x002FFE, reinterpret_cast<uintptr_t>(M68kTestMemory)},
                         {0xFFFFFFFFu, 0, 0}};
  c_.CurrentMaps.FetchList = c_.SupervisorMaps.FetchList = c_.UserMaps.FetchList = list;
  c_.Pc = 0x2000;
  c_.Sr = 0x2700;  // Z clear: BNE taken, BEQ not
  c_.D[0] = k.d0;
  if (k.ext > 0xFFFF) Code(0x2000, {k.op});
  else Code(0x2000, {k.op, k.ext});
  cpu_.Run(1);
  EXPECT_EQ(c_.Pc, k.pc);
  EXPECT_EQ(c_.D[0], k.d0After);
  EXPECT_EQ(c_.Odometer, k.cycles);
  EXPECT_EQ(c_.FetchLow, k.low);
  EXPECT_EQ(c_.FetchHigh, k.high);
  EXPECT_EQ(c_.RunState, 0);
}

constexpr uint32_t kNoWord = 0x10000;
INSTANTIATE_TEST_SUITE_P(
    Targets, BranchWindow,
    ::testing::Values(
        BranchWindowCase{"BraByteKept", 0x60EE, kNoWord, 7, 0x1FF0, 7, 10, 0x1800, 0x2FFE},
        BranchWindowCase{"BraWordKept", 0x6000, 0xF8FE, 7, 0x1900, 7, 10, 0x1800, 0x2FFE},
        BranchWindowCase{"BraWordToTheLastWordKept", 0x6000, 0x0FFC, 7, 0x2FFE, 7, 10, 0x1800, 0x2FFE},
        BranchWindowCase{"BraWordBelowIsLookedUp", 0x6000, 0xEFFE, 7, 0x1000, 7, 10, 0x1000, 0x1FFF},
        BranchWindowCase{"BraWordUnmappedFaults", 0x6000, 0xE0FE, 7, 0x0100, 7, 10, 0xFFFFFFFFu, 0},
        BranchWindowCase{"BneByteKept", 0x66EE, kNoWord, 7, 0x1FF0, 7, 10, 0x1800, 0x2FFE},
        BranchWindowCase{"BneWordBelowIsLookedUp", 0x6600, 0xEFFE, 7, 0x1000, 7, 10, 0x1000, 0x1FFF},
        BranchWindowCase{"BeqByteNotTaken", 0x67EE, kNoWord, 7, 0x2002, 7, 8, 0x1800, 0x2FFE},
        BranchWindowCase{"BeqWordNotTaken", 0x6700, 0xEFFE, 7, 0x2004, 7, 12, 0x1800, 0x2FFE},
        BranchWindowCase{"DbfKept", 0x51C8, 0xF8FE, 0x00010005, 0x1900, 0x00010004, 10, 0x1800, 0x2FFE},
        BranchWindowCase{"DbfToItself", 0x51C8, 0xFFFE, 0x00010005, 0x2000, 0x00010004, 10, 0x1800, 0x2FFE},
        BranchWindowCase{"DbfBelowIsLookedUp", 0x51C8, 0xEFFE, 0x00010005, 0x1000, 0x00010004, 10, 0x1000, 0x1FFF},
        BranchWindowCase{"DbfUnmappedFaults", 0x51C8, 0xE0FE, 0x00010005, 0x0100, 0x00010004, 10, 0xFFFFFFFFu, 0},
        BranchWindowCase{"DbfExpiresInTheWindow", 0x51C8, 0xEFFE, 0x00030000, 0x2004, 0x0003FFFF, 14, 0x1800, 0x2FFE},
        BranchWindowCase{"DbneConditionTrue", 0x56C8, 0xEFFE, 0x00010005, 0x2004, 0x00010005, 12, 0x1800, 0x2FFE}),
    [](const auto& info) { return std::string(info.param.name); });

// A jump after a fault inside the same instruction is looked up like any
// other: DIVU.W #imm whose immediate lies past the region's end reads 0,
// divides by zero and takes the vector, which points to 0xFFFFFFFF.
TEST_F(RegionFixture, AJumpAfterAFaultInTheSameInstructionIsLookedUp) {
  list[1].Last = 0x1001;  // DIVU's opcode only
  FetchRegion top = {0xFF0000, 0xFFFFFF, reinterpret_cast<uintptr_t>(M68kTestMemory) - 0xFF0000u};
  list[2] = top;
  FetchRegion end = {0xFFFFFFFFu, 0, 0};
  FetchRegion more[4] = {list[0], list[1], list[2], end};
  c_.CurrentMaps.FetchList = c_.SupervisorMaps.FetchList = c_.UserMaps.FetchList = more;
  TestPoke32(5 * 4, 0xFFFFFFFFu);
  Code(0x1000, {0x80FC});  // DIVU.W #imm,D0
  c_.Pc = 0x1000;
  cpu_.Run(100);
  EXPECT_EQ(c_.Pc, 0xFFFFFFFFu);
  EXPECT_EQ(c_.FetchLow, 0xFFFF0000u);
  EXPECT_EQ(c_.FetchHigh, 0xFFFFFFFFu);
}

TEST_F(Access, ResetIsRefusedInsideARun) {
  static uint32_t result;
  c_.A[0] = 0x2000;
  Code(0x1000, {0x3210});
  g_onBus = [](char, int, uint32_t a, uint32_t) {
    if (a == 0x2000) result = TestCpu().Reset();
  };
  cpu_.Run(1);
  EXPECT_EQ(result, 1u);
  EXPECT_EQ(c_.Pc, 0x1002u);
}

TEST_F(Access, StateRoundTripKeepsEverything) {
  Code(0x1000, {kNop4, kNop4, kNop4, kNop4});
  cpu_.SetIrq(2, -1);
  cpu_.Run(4);
  M68kContext saved = c_;
  cpu_.Run(12);
  const M68kContext after = c_;
  c_ = saved;
  cpu_.Run(12);
  EXPECT_EQ(std::memcmp(&after, &c_, sizeof c_), 0);
}

// ---------------------------------------------------------------------------
// The sub-CPU options: trace and the vectored interrupt model.

class SubOptions : public CpuTest {
 protected:
  SubOptions() : CpuTest(TestSubCpu()) {}
};

TEST_F(SubOptions, TraceRunsOneInstructionThenTheTraceException) {
  c_.Sr = 0xA700;
  Code(0x1000, {kNop4, kNop4});
  for (uint32_t i = 0; i < 20; ++i) Code(VectorTarget(9) + 2 * i, {kNop4});
  EXPECT_EQ(cpu_.Run(100), M68K_RUN_SLICE_OUT);
  EXPECT_EQ(TestPeek32(0x8000 - 4), 0x1002u);  // the next instruction
  EXPECT_EQ(TestPeek16(0x8000 - 6) & 0x8000u, 0x8000u);
  EXPECT_EQ(c_.Sr & 0x8000u, 0u);
  // 4 + 34, then untraced NOPs up to the target.
  EXPECT_EQ(c_.Odometer, 102u);
}

TEST_F(SubOptions, VectoredRequestsAndAcknowledge) {
  EXPECT_EQ(cpu_.SetIrq(0, -1), 2u);
  EXPECT_EQ(cpu_.SetIrq(8, -1), 2u);
  EXPECT_EQ(cpu_.SetIrq(3, 300), 2u);
  EXPECT_EQ(cpu_.SetIrq(2, 0x40), 0u);
  EXPECT_EQ(cpu_.SetIrq(2, 0x41), 1u);
  EXPECT_EQ(cpu_.SetIrq(5, -1), 0u);
  EXPECT_EQ(c_.Interrupts[0], (1 << 2) | (1 << 5));
  EXPECT_EQ(c_.Interrupts[2], 0x40);
  EXPECT_EQ(c_.Interrupts[5], 29);
  c_.Sr = 0x2100;
  Code(VectorTarget(29), {kNop4});
  cpu_.Run(1);
  EXPECT_EQ(c_.Pc, VectorTarget(29));  // level 5 first
  EXPECT_EQ(c_.Interrupts[0], 1 << 2);  // level 2 still pending (below the mask now)
}

}  // namespace

namespace {

TEST_F(Access, NestedRunIsRefusedAndALoadedRunStateIsIgnored) {
  static uint32_t nested;
  c_.A[0] = 0x2000;
  Code(0x1000, {0x3210, kNop4});
  g_onBus = [](char, int, uint32_t a, uint32_t) {
    if (a == 0x2000) nested = TestCpu().Run(1000);
  };
  cpu_.Run(1);
  EXPECT_EQ(nested, M68K_RUN_TARGET_NOT_AHEAD);
  EXPECT_EQ(c_.Pc, 0x1002u);
  // A context that claims a run is active still runs, resets and reads time.
  c_.RunState = 1;
  c_.CyclesAsked = 12345;
  EXPECT_EQ(cpu_.ReadOdometer(), c_.Odometer);
  EXPECT_EQ(cpu_.Run(c_.Odometer + 1), M68K_RUN_SLICE_OUT);
  EXPECT_EQ(c_.Pc, 0x1004u);
}

}  // namespace
