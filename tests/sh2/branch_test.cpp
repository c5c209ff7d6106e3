// SH2 branches, delay slots and the idle-loop shortcuts.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/shortcuts.h"
#include "sh2_fixture.h"

using namespace sh2_test;

namespace {

struct BranchCase {
  const char* name;
  std::vector<uint16_t> code;  // at kCode
  uint8_t t;
  uint32_t r1;  // BRAF/BSRF offset or JMP/JSR target
  uint32_t pr;  // RTS target
  uint32_t cycles;
  uint32_t pc;      // next instruction afterwards
  uint32_t wantPr;  // 0: PR unchanged
  uint32_t r3;      // the slot (MOV #1,R3 or MOV.L) ran when 1
};

TEST(Sh2Branch, TakenAndNotTakenCyclesAndTargets) {
  const uint32_t k = kCode;
  const BranchCase cases[] = {
      {"BF taken", {0x8B02}, 0, 0, 0, 4, k + 8, 0, 0},
      {"BF not taken", {0x8B02}, 1, 0, 0, 1, k + 2, 0, 0},
      {"BT taken", {0x8902}, 1, 0, 0, 4, k + 8, 0, 0},
      {"BT not taken", {0x8902}, 0, 0, 0, 1, k + 2, 0, 0},
      {"BF backwards", {0x8BFE}, 0, 0, 0, 4, k, 0, 0},
      {"BF/S taken", {0x8F02, 0xE301}, 0, 0, 0, 4, k + 8, 0, 1},
      {"BF/S not taken", {0x8F02, 0xE301}, 1, 0, 0, 1, k + 2, 0, 0},
      {"BT/S taken", {0x8D02, 0xE301}, 1, 0, 0, 4, k + 8, 0, 1},
      {"BT/S not taken", {0x8D02, 0xE301}, 0, 0, 0, 1, k + 2, 0, 0},
      {"BRA", {0xA002, 0xE301}, 0, 0, 0, 4, k + 8, 0, 1},
      {"BRA backwards", {0xAFF0, 0xE301}, 0, 0, 0, 4, k + 4 - 32, 0, 1},
      {"BRA with a 2-cycle slot", {0xA002, 0x2312}, 0, 0, 0, 5, k + 8, 0, 0},
      {"BSR", {0xB002, 0xE301}, 0, 0, 0, 4, k + 8, k + 4, 1},
      {"BRAF", {0x0123, 0xE301}, 0, 0x10, 0, 4, k + 0x14, 0, 1},
      {"BSRF", {0x0103, 0xE301}, 0, 0x10, 0, 4, k + 0x14, k + 4, 1},
      {"JMP", {0x412B, 0xE301}, 0, kRam + 0x800, 0, 4, kRam + 0x800, 0, 1},
      {"JSR", {0x410B, 0xE301}, 0, kRam + 0x800, 0, 4, kRam + 0x800, k + 4, 1},
      {"RTS", {0x000B, 0xE301}, 0, 0, kRam + 0x900, 4, kRam + 0x900, 0, 1},
  };
  for (const BranchCase& c : cases) {
    auto m = MakeMachine();
    for (size_t i = 0; i < c.code.size(); ++i) m->PutWord(kCode + 2 * i, c.code[i]);
    m->c.SrT = c.t;
    m->c.R[1] = c.r1;
    m->c.R[2] = kRam + 0x2000;
    m->c.Pr = c.pr;
    m->Start();
    EXPECT_EQ(m->Step(), c.cycles) << c.name;
    EXPECT_EQ(m->Pc(), c.pc) << c.name;
    EXPECT_EQ(m->c.Pr, c.wantPr ? c.wantPr : c.pr) << c.name;
    if (c.code.size() > 1 && c.code[1] == 0xE301) {
      EXPECT_EQ(m->c.R[3], c.r3) << c.name;
    }
  }
}

TEST(Sh2Branch, CallSlotSeesTheNewPr) {
  auto m = MakeMachine();
  m->Code(0x06000100, {0x410B, 0x002A});  // JSR @R1; STS PR,R0
  m->c.R[1] = kRam + 0x800;
  m->Start(0x06000100);
  m->Step();
  EXPECT_EQ(m->c.R[0], 0x06000104u);
  // BSR at 0x06000100: PR 0x06000104, the slot at 0x06000102 runs.
  m->Code(0x06000100, {0xB010, 0x7301});
  m->Start(0x06000100);
  m->Step();
  EXPECT_EQ(m->c.Pr, 0x06000104u);
  EXPECT_EQ(m->c.R[3], 1u);
}

TEST(Sh2Branch, JumpOutsideEveryRegionStopsBeforeTheSlot) {
  auto m = MakeMachine();
  m->Code({0x410B, 0xE301});  // JSR @R1; MOV #1,R3
  m->c.R[1] = 0x08000000;
  m->Start();
  m->Step(100);
  EXPECT_TRUE(m->c.Status & kSh2OutsideFetch);
  EXPECT_EQ(m->c.R[3], 0u);
  EXPECT_EQ(m->c.Pr, kCode + 4);  // PR stays written
  EXPECT_EQ(Sh2GetOdometer(&m->c), 100u);  // the rest of the slice counts as used
  EXPECT_EQ(Sh2Exec(&m->c, 1000), -1);
}

TEST(Sh2Branch, ComputedJumpChangesRegionAfterTheSlot) {
  auto m = MakeMachine();
  // JMP into the cache array; the slot's PC-relative load still reads the
  // RAM region around the slot.
  m->Code({0x412B, 0x9300, 0x0009, 0x1234});  // JMP @R1; MOV.W @(0,PC),R3
  m->c.R[1] = 0xC0000020;
  m->c.CacheData[0x20] = 0xE4;  // MOV #0x44,R4
  m->c.CacheData[0x21] = 0x44;
  m->Start();
  m->Step();
  EXPECT_EQ(m->c.R[3], 0x1234u);
  EXPECT_EQ(m->Pc(), 0xC0000020u);
  m->Step();
  EXPECT_EQ(m->c.R[4], 0x44u);
}

TEST(Sh2Branch, BranchInASlotSleepsAtTheFirstTarget) {
  const uint16_t slots[] = {0xA010, 0x000B, 0x002B, 0xC320, 0x8B05, 0x412B, 0xFFFF};
  for (uint16_t slot : slots) {
    auto m = MakeMachine();
    m->Code({0xA002, slot});
    m->Start();
    m->Step();
    EXPECT_TRUE(m->c.Status & kSh2Sleeping) << std::hex << slot;
    EXPECT_FALSE(m->c.Status & kSh2Halted) << std::hex << slot;
    EXPECT_EQ(m->Pc(), kCode + 8) << std::hex << slot;
  }
}

TEST(Sh2Branch, BranchAndSlotAreNeverSplitBySliceEnd) {
  auto m = MakeMachine();
  m->Code({0xA002, 0xE301, 0x0009, 0x0009, 0xE402});
  m->Start();
  EXPECT_EQ(m->Step(1), 4u);
  EXPECT_EQ(m->c.R[3], 1u);
  EXPECT_EQ(m->c.R[4], 0u);
  EXPECT_EQ(m->Pc(), kCode + 8);
  // A slot instruction that ends the slice leaves the PC at the target.
  m->c.R[2] = kRam + 0x2000;
  m->Code({0xA002, 0x2312});
  m->Start();
  m->Step(1);
  EXPECT_EQ(m->Pc(), kCode + 8);
}

// ---- DT loops and idle loops ----

TEST(Sh2Branch, DtLoopWithBfTakesFiveCyclesATurn) {
  auto m = MakeMachine();
  m->Code({0x4110, 0x8BFD, 0xE301});  // DT R1; BF back; MOV #1,R3
  m->c.R[1] = 100;  // as left by the DT
  m->c.SrT = 0;
  m->Start(kCode + 2);
  // 5 cycles a turn (the branch back 4, DT 1), and the last branch 1.
  EXPECT_EQ(m->Step(501), 501u);
  EXPECT_EQ(m->c.R[1], 0u);
  EXPECT_EQ(m->c.SrT, 1);
  EXPECT_EQ(m->Pc(), kCode + 4);
  EXPECT_EQ(m->c.R[3], 0u);
}

TEST(Sh2Branch, DtLoopLongerThanTheSliceGoesOnInTheNextSlices) {
  auto m = MakeMachine();
  m->Code({0x4110, 0x8BFD, 0xE301});
  m->c.R[1] = 1000;
  m->Start(kCode + 2);
  EXPECT_EQ(m->Step(100), 100u);  // 20 turns of 5 cycles, ending after a DT
  EXPECT_EQ(m->c.R[1], 980u);
  EXPECT_EQ(m->c.SrT, 0);
  EXPECT_EQ(m->Pc(), kCode + 2);
  EXPECT_EQ(m->Step(102), 104u);  // 20 more, ending after the branch back
  EXPECT_EQ(m->c.R[1], 960u);
  EXPECT_EQ(m->Pc(), kCode);
  EXPECT_EQ(m->Step(4797), 4797u);  // DT, then 959 turns and the last branch
  EXPECT_EQ(m->c.R[1], 0u);
  EXPECT_EQ(m->c.SrT, 1);
  EXPECT_EQ(m->Pc(), kCode + 4);
  // A huge count never makes the slice longer or wraps the count.
  m->c.R[1] = 0xFFFFFFFF;
  m->c.SrT = 0;
  m->Start(kCode + 2);
  EXPECT_EQ(m->Step(1000), 1000u);
  EXPECT_EQ(m->c.R[1], 0xFFFFFFFFu - 200);
}

TEST(Sh2Branch, DtLoopWithBfsAndNopTakesFiveCyclesATurn) {
  auto m = MakeMachine();
  m->Code({0x4210, 0x8FFD, 0x0009, 0xE301});
  m->c.R[2] = 10;
  m->Start(kCode + 2);
  EXPECT_EQ(m->Step(51), 51u);
  EXPECT_EQ(m->c.R[2], 0u);
  EXPECT_EQ(m->c.SrT, 1);
  EXPECT_EQ(m->Pc(), kCode + 4);  // the NOP runs next as an ordinary instruction
}

struct IdleCase {
  const char* name;
  std::vector<uint16_t> code;  // at kCode; the branch is at kCode + 2
  uint8_t t;
  uint32_t slice;
  uint32_t cycles;
  uint32_t pc;
};

TEST(Sh2Branch, LoopOpcodesFallBackToTheirBranch) {
  const uint32_t k = kCode;
  const IdleCase cases[] = {
      {"BF back, not DT before", {0x0009, 0x8BFD}, 0, 1, 4, k},
      {"BF back, T set", {0x4110, 0x8BFD}, 1, 1, 1, k + 4},
      {"BF/S back, slot not NOP", {0x4110, 0x8FFD, 0xE301}, 0, 1, 4, k},
      {"BF/S back, T set", {0x4110, 0x8FFD, 0x0009}, 1, 1, 1, k + 4},
      // The idle loops turn until the count test ends the slice: 4 cycles a
      // pass on the BRA, 5 a pass from the NOP before it.
      {"BRA self, NOP slot", {0x0009, 0xAFFE, 0x0009}, 0, 77, 80, k + 2},
      {"BRA self, other slot", {0x0009, 0xAFFE, 0xE301}, 0, 1, 4, k + 2},
      {"BRA back, NOP before and in slot", {0x0009, 0xAFFD, 0x0009}, 0, 77, 79, k},
      {"BRA back, NOP before and in slot, ends on the BRA", {0x0009, 0xAFFD, 0x0009}, 0, 75, 75, k + 2},
      {"BRA back, no NOP before", {0xE301, 0xAFFD, 0x0009}, 0, 1, 4, k},
      {"BRA back, other slot", {0x0009, 0xAFFD, 0xE301}, 0, 1, 4, k},
  };
  for (const IdleCase& c : cases) {
    auto m = MakeMachine();
    for (size_t i = 0; i < c.code.size(); ++i) m->PutWord(kCode + 2 * i, c.code[i]);
    m->c.R[1] = 5;
    m->c.SrT = c.t;
    m->Start(kCode + 2);
    uint32_t used = m->Step(c.slice);
    EXPECT_FALSE(m->c.Status & kSh2Sleeping) << c.name;
    EXPECT_EQ(used, c.cycles) << c.name;
    EXPECT_EQ(m->Pc(), c.pc) << c.name;
    EXPECT_EQ(m->c.R[1], 5u) << c.name;
  }
}

// The shortcuts are exact: a machine with them and one without, given the
// same slices and the same interrupt requests, agree at every slice end on
// registers, SR, PC, count, odometer, run state and memory (so on where each
// interrupt was taken and what it pushed).
struct LoopProgram {
  const char* name;
  std::vector<uint16_t> code;  // at kCode
  uint32_t start;              // offset of the first instruction
  uint8_t t;
  uint32_t r1, r2;
};

// The two machines agree at a slice end.
void SameAtSliceEnd(const Machine& a, const Machine& b, const std::string& where) {
  ASSERT_EQ(Sh2GetOdometer(&a.c), Sh2GetOdometer(&b.c)) << where;
  ASSERT_EQ(a.c.CycleCounter, b.c.CycleCounter) << where;
  ASSERT_EQ(Sh2GetPc(&a.c), Sh2GetPc(&b.c)) << where;
  ASSERT_EQ(Sh2GetSr(&a.c), Sh2GetSr(&b.c)) << where;
  ASSERT_EQ(a.c.Status, b.c.Status) << where;
  for (int r = 0; r < 16; ++r) ASSERT_EQ(a.c.R[r], b.c.R[r]) << where << ", R" << r;
  ASSERT_EQ(0, std::memcmp(a.ram, b.ram, sizeof a.ram)) << where;
  ASSERT_EQ(0, std::memcmp(a.c.CacheData, b.c.CacheData, sizeof a.c.CacheData)) << where;
}

// Runs a with every shortcut off and b with `on`, slice by slice for the
// given rounds of slices, with an interrupt request (level 12) to both every
// irqEvery slices, and compares them at every slice end; `between`, when
// given, changes both machines after every fifth slice.
void CompareSliceBySlice(Machine& a, Machine& b, const ShortcutSwitches& on, const std::vector<uint32_t>& slices,
                         int rounds, int irqEvery, const std::string& name,
                         const std::function<void(Machine&)>& between = nullptr) {
  uint32_t target = 0;
  int n = 0;
  for (int round = 0; round < rounds; ++round) {
    for (uint32_t slice : slices) {
      target += slice;
      ++n;
      if (n % irqEvery == 0) {
        Sh2RequestInterrupt(&a.c, 12);
        Sh2RequestInterrupt(&b.c, 12);
      }
      ShortcutSwitches::AllOff().Apply();
      Sh2Exec(&a.c, target);
      on.Apply();
      Sh2Exec(&b.c, target);
      SameAtSliceEnd(a, b, name + ", slice " + std::to_string(n));
      if (::testing::Test::HasFatalFailure()) return;
      if (between && n % 5 == 0) {
        between(a);
        between(b);
      }
    }
  }
}

TEST(Sh2Branch, ShortcutsRunAsTheInterpreterDoes) {
  const LoopProgram programs[] = {
      {"DT and BF, then BRA to itself",
       {0x4110, 0x8BFD, 0xE301, 0xAFFE, 0x0009}, 0, 0, 300, 0},
      {"DT and BF/S with NOP, then NOP and BRA back",
       {0x4210, 0x8FFD, 0x0009, 0xE301, 0x0009, 0xAFFD, 0x0009}, 0, 0, 0, 300},
      {"DT and BF entered with 0 left",
       {0x4110, 0x8BFD, 0xE301, 0xAFFE, 0x0009}, 2, 0, 0, 0},
      {"DT and BF/S entered with 0 left",
       {0x4210, 0x8FFD, 0x0009, 0xE301, 0x0009, 0xAFFD, 0x0009}, 2, 0, 0, 0},
      {"two DT loops in a row, then BRA to itself",
       {0x4110, 0x8BFD, 0x4210, 0x8FFD, 0x0009, 0xAFFE, 0x0009}, 0, 0, 77, 91},
  };
  // The handler counts in R5 and returns; level 12 with mask 0.
  constexpr uint32_t kVbr = 0x06002000, kHandler = 0x06000400;
  const uint32_t slices[] = {1, 2, 3, 4, 5, 6, 7, 9, 11, 13, 17, 23, 50, 101, 499, 1000, 3};
  const ShortcutSwitchesKept kept;
  const char* const shortcuts[] = {"Sh2Shortcuts.SkipIdleLoops", "Sh2Shortcuts.SkipPollLoops", "Sh2Shortcuts.CopyLoops"};
  for (const LoopProgram& p : programs) {
    for (const char* shortcut : shortcuts) {
      const ShortcutSwitches on = ShortcutSwitches::Only(*FindShortcut(shortcut));
      auto a = MakeMachine(), b = MakeMachine();
      for (Machine* m : {a.get(), b.get()}) {
        Sh2SetVbr(&m->c, kVbr);
        for (uint32_t v = 0; v < 128; ++v) m->PutLong(kVbr + 4 * v, kHandler);
        m->Code(kHandler, {0x7501, 0x002B, 0x0009});  // ADD #1,R5; RTE; NOP
        for (size_t i = 0; i < p.code.size(); ++i) m->PutWord(kCode + 2 * i, p.code[i]);
        m->c.SrT = p.t;
        m->c.R[1] = p.r1;
        m->c.R[2] = p.r2;
        Sh2SetSr(&m->c, p.t);
        // A DT loop closed by BF/S is a copy loop without accesses: the map
        // need allow no store.
        m->c.PlainWrite = [](uint32_t, int, Sh2Context*) { return false; };
        m->Start(kCode + p.start);
      }
      uint32_t target = 0;
      int n = 0;
      for (int round = 0; round < 12; ++round) {
        for (uint32_t slice : slices) {
          target += slice;
          ++n;
          if (n % 7 == 0) {
            Sh2RequestInterrupt(&a->c, 12);
            Sh2RequestInterrupt(&b->c, 12);
          }
          ShortcutSwitches::AllOff().Apply();
          Sh2Exec(&a->c, target);
          on.Apply();
          Sh2Exec(&b->c, target);
          const std::string where = std::string(p.name) + ", " + shortcut + ", slice " + std::to_string(n);
          SameAtSliceEnd(*a, *b, where);
          if (HasFatalFailure()) return;
        }
      }
      EXPECT_GT(a->c.R[5], 10u) << p.name << ": interrupts were taken";
    }
  }
}

// Poll loops against the interpreter: the interrupt handler adds 1 to the
// long at kPolled, which the loops wait on in several forms. Reads of kPolled
// and kMoving are stable for the shortcut only where the case says so; a read
// of kMoving adds 1 to it, as a FIFO or a toggling status bit would move.
constexpr uint32_t kPolled = kRam + 0x3000, kMoving = kRam + 0x3800;

struct PollProgram {
  const char* name;
  std::vector<uint16_t> code;  // at kCode, started at its first word
  int readWait;
};

bool PollStable(uint32_t a, int size, Sh2Context* c) {
  const bool moving = a + static_cast<uint32_t>(size) > kMoving && a < kMoving + 4;
  return (a >> 24) == 0x06 && (!moving || Machine::Of(c)->writeWait == 99);
}

TEST(Sh2Branch, PollLoopShortcutRunsAsTheInterpreterDoes) {
  const PollProgram programs[] = {
      // MOV.W @(2,R8),R0; TST #4,R0; BT back
      {"word at a displacement, BT", {0x8581, 0xC804, 0x89FC, 0xAFFE, 0x0009}, 0},
      // MOV.L @R8,R3; CMP/HS R4,R3; BF back (R4 = 3)
      {"long, CMP/HS, BF", {0x6382, 0x3342, 0x8BFC, 0xAFFE, 0x0009}, 3},
      // MOV #2,R0; MOV.B @(R0,R8),R1; EXTU.B R1,R1; MOV.B @(3,GBR),R0; AND #4,R0; CMP/EQ #4,R0; BF back:
      // R0 takes three values in a pass
      {"indexed byte and GBR byte, BF", {0xE002, 0x018C, 0x611C, 0xC403, 0xC904, 0x8804, 0x8BF9, 0xAFFE, 0x0009}, 1},
      // MOV.L @R8,R3; TST R3,R3; CMP/HS R4,R3; BF back: T changes inside a pass
      {"T set and cleared inside a pass", {0x6382, 0x2338, 0x3342, 0x8BFC, 0xAFFE, 0x0009}, 1},
      // ADD #1,R1; MOV.L @R8,R3; TST R3,R3; BT back: R1 moves, no pass repeats
      {"a register that counts", {0x7101, 0x6382, 0x2338, 0x89FB, 0xAFFE, 0x0009}, 0},
      // MOV.B @R9,R0; MOV.L @R8,R0; CMP/HS R4,R0; BF back: R9 points at kMoving,
      // whose read leaves no trace in the registers
      {"a moving read", {0x6090, 0x6082, 0x3042, 0x8BFB, 0xAFFE, 0x0009}, 2},
      // BT to itself with T set: one endless pass of the branch alone
      {"BT to itself", {0x0018, 0x89FE}, 0},
  };
  constexpr uint32_t kVbr = 0x06002000, kHandler = 0x06000400;
  const std::vector<uint32_t> slices = {1, 2, 3, 5, 7, 9, 11, 13, 17, 23, 31, 50, 101, 252, 499, 1000, 3};
  const ShortcutSwitchesKept kept;
  for (const PollProgram& p : programs) {
    auto a = MakeMachine(), b = MakeMachine();
    for (Machine* m : {a.get(), b.get()}) {
      Sh2SetVbr(&m->c, kVbr);
      for (uint32_t v = 0; v < 128; ++v) m->PutLong(kVbr + 4 * v, kHandler);
      // MOV.L @R8,R0; ADD #1,R0; MOV.L R0,@R8; ADD #1,R5; RTE; NOP
      m->Code(kHandler, {0x6082, 0x7001, 0x2802, 0x7501, 0x002B, 0x0009});
      for (size_t i = 0; i < p.code.size(); ++i) m->PutWord(kCode + 2 * i, p.code[i]);
      m->c.R[4] = 3;
      m->c.R[8] = kPolled;
      m->c.R[9] = kMoving;
      Sh2SetGbr(&m->c, kPolled);
      m->readWait = p.readWait;
      m->c.StableRead = PollStable;
      m->onAccess = [](Machine* mm, const Access& acc) {
        if (acc.kind == 'r' && acc.address == kMoving) mm->PutByte(kMoving, acc.value + 1);
      };
      m->Start(kCode);
    }
    CompareSliceBySlice(*a, *b, ShortcutSwitches::Only(*FindShortcut("Sh2Shortcuts.SkipPollLoops")), slices, 6, 11,
                        p.name);
    if (HasFatalFailure()) return;
    EXPECT_GT(a->c.R[5], 5u) << p.name << ": interrupts were taken";
  }
}

// The comparison above sees a wrong stability answer: told that the moving
// read is stable, the shortcut skips reads that move it.
TEST(Sh2Branch, PollLoopShortcutTrustsTheStabilityAnswer) {
  const ShortcutSwitchesKept kept;
  uint32_t moved[2] = {};
  for (int on = 0; on < 2; ++on) {
    auto m = MakeMachine();
    m->Code({0x6090, 0x6082, 0x3042, 0x8BFB, 0xAFFE, 0x0009});
    m->c.R[4] = 3;
    m->c.R[8] = kPolled;
    m->c.R[9] = kMoving;
    m->writeWait = 99;  // PollStable: kMoving counts as stable
    m->c.StableRead = PollStable;
    m->onAccess = [](Machine* mm, const Access& acc) {
      if (acc.kind == 'r' && acc.address == kMoving) mm->PutByte(kMoving, acc.value + 1);
    };
    m->Start(kCode);
    (on == 1 ? ShortcutSwitches::Only(*FindShortcut("Sh2Shortcuts.SkipPollLoops")) : ShortcutSwitches::AllOff()).Apply();
    m->Step(1000);
    moved[on] = m->GetByte(kMoving);
  }
  EXPECT_GT(moved[0], 50u);
  EXPECT_LT(moved[1], moved[0]);
}

// Copy loops against the interpreter, run from the cache array: the source
// in RAM read directly (with waits), the destination in RAM written through
// the handler, which the test's PlainWrite allows while the CPU runs from
// elsewhere. The interrupt handler (in RAM) counts in R7.
struct CopyProgram {
  const char* name;
  std::vector<uint16_t> code;  // at kLoopCode, started at its first word
  uint32_t source, dest;       // R5, R1
  int readWait;
  bool ends = true;            // the loop runs out and the CPU waits behind it
  bool span = false;           // whole passes go to CopyWrite as one run
};

constexpr uint32_t kLoopCode = 0xC0000100;

TEST(Sh2Branch, CopyLoopShortcutRunsAsTheInterpreterDoes) {
  const CopyProgram programs[] = {
      // four bytes a pass, one of them through a register rebased below the
      // source (the compiler's unaligned copy), ADD in the slot
      {"bytes, displacements, rebased register",
       {0x6350, 0x2130, 0x8451, 0x8011, 0x8452, 0x8012, 0x7504, 0x6253, 0x72F0, 0x842F, 0x8013, 0x4610, 0x8FF2, 0x7104,
        0xAFFE, 0x0009},
       kRam + 0x4001, kRam + 0x8003, 6, true, true},
      // the same with eight bytes a pass, as the 240p suite copies its pictures
      {"eight bytes a pass",
       {0x6350, 0x2130, 0x7101, 0x8451, 0x2100, 0x8452, 0x8011, 0x8453, 0x8012, 0x8454, 0x8013, 0x8455, 0x8014,
        0x8456, 0x8015, 0x7508, 0x6253, 0x72F0, 0x842F, 0x8016, 0x4610, 0x8FE9, 0x7107, 0xAFFE, 0x0009},
       kRam + 0x4003, kRam + 0x9001, 2, true, true},
      // MOV.L @R5,R3; MOV.L R3,@R1; ADD #4,R5; DT; BF/S; ADD #4,R1: aligned
      // longs, then the same from a source off by two (the loads align it down)
      {"longs forwards", {0x6352, 0x2132, 0x7504, 0x4610, 0x8FFA, 0x7104, 0xAFFE, 0x0009},
       kRam + 0x4000, kRam + 0x9000, 1, true, true},
      {"longs from a misaligned source", {0x6352, 0x2132, 0x7504, 0x4610, 0x8FFA, 0x7104, 0xAFFE, 0x0009},
       kRam + 0x4002, kRam + 0x9000, 1},
      // bytes moved up by 16 over themselves: each pass reads what an
      // earlier one wrote, which the run of stores must not skip
      {"bytes over themselves", {0x6350, 0x2130, 0x7501, 0x4610, 0x8FFA, 0x7101, 0xAFFE, 0x0009},
       kRam + 0x4000, kRam + 0x4010, 0},
      // MOV.L @R5+,R3; MOV.L R3,@-R1; DT; BF/S with NOP: a copy backwards
      {"longs, post-increment, pre-decrement", {0x6356, 0x2136, 0x4610, 0x8FFB, 0x0009, 0xAFFE, 0x0009},
       kRam + 0x4000, kRam + 0xC000, 2},
      // MOV.W @R5,R0; MOV.W R0,@(2,R1); ADD #2,R5; DT; BF/S; ADD #2,R1
      {"words, register op in the slot", {0x6051, 0x8111, 0x7502, 0x4610, 0x8FFA, 0x7102, 0xAFFE, 0x0009},
       kRam + 0x4000, kRam + 0x8000, 0, true, true},
      // MOV #5,R4; MOV R5,R2; MOV.W @R5+,R3; MOV.W R3,@R1; DT; BF/S; ADD #2,R1:
      // registers set in each pass to a constant, a base and a loaded word
      {"words, registers set from a constant, a base and a load",
       {0xE405, 0x6253, 0x6355, 0x2131, 0x4610, 0x8FF9, 0x7102, 0xAFFE, 0x0009}, kRam + 0x4000, kRam + 0x8000, 2,
       true, true},
      // MOV.B @R5,R3; MOV R3,R0; MOV.B R0,@R1; ADD #1,R5; DT; BF/S; ADD #1,R1:
      // the loaded byte in two registers, one of them moved between slices
      {"a loaded byte in two registers", {0x6350, 0x6033, 0x2100, 0x7501, 0x4610, 0x8FF9, 0x7101, 0xAFFE, 0x0009},
       kRam + 0x4000, kRam + 0x8000, 2, true, true},
      // MOV.B @R5,R3; MOV.B @(1,R5),R0; MOV.B R3,@R1; MOV.B R0,@(1,R1); ADD
      // #2,R5; DT; BF/S; ADD #2,R1, one byte above the source: each load
      // comes before the store over it, which a cut pass must keep
      {"two loads ahead, over themselves",
       {0x6350, 0x8451, 0x2130, 0x8011, 0x7502, 0x4610, 0x8FF8, 0x7102, 0xAFFE, 0x0009}, kRam + 0x4000, kRam + 0x4001, 1},
      // MOV.B R3,@R1; MOV.B @R5,R3; ADD #1,R5; DT; BF/S; ADD #1,R1: each pass
      // stores the byte the pass before loaded, which no bulk form holds
      {"stores of the pass before's load", {0x2130, 0x6350, 0x7501, 0x4610, 0x8FFA, 0x7101, 0xAFFE, 0x0009},
       kRam + 0x4000, kRam + 0x8000, 1},
      // MOV.B @(R0,R5),R3; MOV.B R3,@(R0,R1); DT; BF/S; ADD #1,R0: addresses of
      // two registers, no bulk form
      {"indexed by R0", {0x035C, 0x0134, 0x4610, 0x8FFB, 0x7001, 0xAFFE, 0x0009}, kRam + 0x4000, kRam + 0x8000, 2},
      // EXTU.B on the loaded byte: no bulk form, the interpreter runs it
      {"a loaded value changed", {0x6350, 0x633C, 0x2130, 0x7501, 0x7101, 0x4610, 0x8FF8, 0x0009, 0xAFFE, 0x0009},
       kRam + 0x4000, kRam + 0x8000, 1},
      // each pass rewrites the immediate of its own ADD #imm,R5: the next
      // pass must run the new one
      {"stores into its own code",
       {0x6350, 0x2130, 0x7501, 0x4610, 0x8FFA, 0x0009, 0xAFFE, 0x0009}, kRam + 0x6000, kLoopCode + 5, 0},
      // entered from above with T set, again and again (SETT, the loop, MOV
      // #5,R6, BRA back): a slice that starts at its top before its DT ran
      {"entered with T set", {0x0018, 0x6350, 0x2130, 0x7501, 0x4610, 0x8FFA, 0x7101, 0xE605, 0xAFF6, 0x0009},
       kRam + 0x4000, kRam + 0x8000, 3, false},
      // the source has no direct read (the boot ROM)
      {"loads from a slot without direct reads",
       {0x6350, 0x2130, 0x7501, 0x4610, 0x8FFA, 0x7101, 0xAFFE, 0x0009}, 0x00000100, kRam + 0x8000, 0},
  };
  constexpr uint32_t kVbr = 0x06002000, kHandler = 0x06000400;
  // every short slice, so that slices end at every boundary of the passes
  std::vector<uint32_t> slices = {252, 499, 1000, 3, 252, 252};
  for (uint32_t n = 1; n <= 40; ++n) slices.push_back(n);
  // 5000 passes outlast the slices, so that the short ones cut passes too.
  const uint32_t counts[] = {1, 2, 300, 5000};
  // The third round moves R2 and R3 (a rebased source, a loaded byte)
  // between slices, as a tool would: a pass cut by a slice end goes on with
  // registers that no pass from the top leaves there.
  const auto moveRegisters = [](Machine& m) {
    ++m.c.R[2];
    ++m.c.R[3];
  };
  const ShortcutSwitchesKept kept;
  for (const CopyProgram& p : programs) {
    for (const uint32_t count : counts) {
      for (const int spans : {0, 1, 2}) {
        auto a = MakeMachine(), b = MakeMachine();
        for (Machine* m : {a.get(), b.get()}) {
          Sh2SetVbr(&m->c, kVbr);
          for (uint32_t v = 0; v < 128; ++v) m->PutLong(kVbr + 4 * v, kHandler);
          m->Code(kHandler, {0x7701, 0x002B, 0x0009});  // ADD #1,R7; RTE; NOP
          for (uint32_t i = 0x4000; i < 0x8000; ++i)
            m->ram[i] = static_cast<uint8_t>(i * 13 + (i >> 7));
          for (size_t i = 0; i < p.code.size(); ++i) {
            m->c.CacheData[0x100 + 2 * i] = static_cast<uint8_t>(p.code[i] >> 8);
            m->c.CacheData[0x101 + 2 * i] = static_cast<uint8_t>(p.code[i]);
          }
          m->readWait = p.readWait;
          Sh2MapDirectRead(&m->c, 0x06, m->ram, 0xFFFF, p.readWait, p.readWait, p.readWait);
          m->c.PlainWrite = PlainWriteFromElsewhere;
          m->c.CopyWrite = CopyWriteToRam;
          m->c.R[5] = p.source;
          m->c.R[1] = p.dest;
          m->c.R[6] = count;
          m->Start(kLoopCode);
        }
        gCopyWrites = 0;
        const std::string name = std::string(p.name) + ", " + std::to_string(count) + " passes" +
                                 (spans ? ", runs of stores" : ", stores one by one") +
                                 (spans == 2 ? ", registers moved between slices" : "");
        CompareSliceBySlice(*a, *b,
                            ShortcutSwitches::Only(*FindShortcut(spans ? "Sh2Shortcuts.CopySpans" : "Sh2Shortcuts.CopyLoops")),
                            slices, 8, 7, name, spans == 2 ? moveRegisters : std::function<void(Machine&)>());
        if (HasFatalFailure()) return;
        EXPECT_GT(a->c.R[7], 5u) << name << ": interrupts were taken";
        if (p.ends && count <= 300) {
          EXPECT_EQ(a->c.R[6], 0u) << name << ": the loop ran to its end";
        }
        if (spans && p.span && count == 300) {
          EXPECT_GT(gCopyWrites, 10) << name << ": whole passes went as runs";
        } else if (!spans) {
          EXPECT_EQ(gCopyWrites, 0) << name;
        }
      }
    }
  }
}

// The shortcut does the work: a long copy crosses in far fewer dispatches,
// and a record that no longer matches the code (rewritten between runs) is
// not used.
TEST(Sh2Branch, CopyLoopShortcutFollowsRewrittenCode) {
  const ShortcutSwitchesKept kept;
  uint32_t dest[2] = {};
  for (int on = 0; on < 2; ++on) {
    auto m = MakeMachine();
    // MOV.B @R5,R3; MOV.B R3,@R1; ADD #1,R5; DT R6; BF/S back; ADD #1,R1
    const uint16_t code[] = {0x6350, 0x2130, 0x7501, 0x4610, 0x8FFA, 0x7101, 0xAFFE, 0x0009};
    for (size_t i = 0; i < 8; ++i) {
      m->c.CacheData[0x100 + 2 * i] = static_cast<uint8_t>(code[i] >> 8);
      m->c.CacheData[0x101 + 2 * i] = static_cast<uint8_t>(code[i]);
    }
    for (uint32_t i = 0x4000; i < 0x4100; ++i) m->ram[i] = static_cast<uint8_t>(i);
    Sh2MapDirectRead(&m->c, 0x06, m->ram, 0xFFFF, 0, 0, 0);
    m->c.PlainWrite = PlainWriteFromElsewhere;
    m->c.R[5] = kRam + 0x4000;
    m->c.R[1] = kRam + 0x8000;
    m->c.R[6] = 200;
    m->Start(kLoopCode);
    (on == 1 ? ShortcutSwitches::Only(*FindShortcut("Sh2Shortcuts.CopySpans")) : ShortcutSwitches::AllOff()).Apply();
    m->Step(100);  // stops inside the body
    // ADD #1,R5 becomes ADD #2,R5 between the runs
    m->c.CacheData[0x104] = 0x75;
    m->c.CacheData[0x105] = 0x02;
    m->Step(2000);
    dest[on] = m->GetByte(kRam + 0x8000 + 150);
    EXPECT_EQ(m->c.R[6], 0u);
  }
  EXPECT_EQ(dest[0], dest[1]);
}

TEST(Sh2Branch, ShortcutAtTheStartOfARegionLooksBackAtNothing) {
  auto m = MakeMachine();
  m->Code(kRam, {0x8BFD});  // BF back from the region's first halfword
  m->c.R[1] = 10;
  m->Start(kRam);
  m->Step(10);
  EXPECT_EQ(m->c.R[1], 10u);
  // The target lies before the region's memory: the CPU stops instead of
  // reading outside it.
  EXPECT_TRUE(m->c.Status & kSh2OutsideFetch);
}

}  // namespace
