/*
 * Checks the debugger windows in two ways: breakpoint checks, edit text and list handling on
 * windows of a test's own, then the global M68kDebugger attached to a running cartridge. For a
 * run, a test sets Breakpoints directly, calls UpdateDebuggerListening so that the change takes
 * effect, and runs frames. A stop calls DebuggerStopPump, which records the state in stops and
 * performs the next action from gActions, so the queue plays the user's part. The debugger and
 * both lists outlive a single test, so the fixture resets them before each one.
 */
#include <gtest/gtest.h>

#include <functional>

#include "cpu/hooks.h"
#include "cpu/m68k/m68k.h"
#include "debug/debugger.h"
#include "host/run_state.h"
#include "machine.h"

using namespace debug_test;

namespace {

Breakpoint Bp(uint32_t first, uint32_t last, uint8_t flags) {
  Breakpoint b;
  b.First = first;
  b.Last = last;
  b.Flags = flags;
  return b;
}

// first and last are both inclusive, so a one-byte access has them equal. pc is the address of the
// instruction making the access, which matters to records that forbid a routine.
struct CheckCase {
  const char* name;
  std::vector<Breakpoint> list;
  bool write;
  uint32_t first, last, pc;
  bool stop;
};

TEST(DebuggerBreakpoints, ReadAndWriteChecksHonourForbidRecords) {
  const uint8_t W = kBreakWrite, R = kBreakRead, P = kBreakPc, F = kBreakForbid;
  // Forbid works in two ways here. With the pc flag it suppresses hits made by code in its range,
  // wherever it stands in the list: pc 0x308 lies in 0x300-0x30F. With an access flag it
  // suppresses an access lying wholly inside: 0xFF0010-0xFF0011 is let through, but
  // 0xFF000F-0xFF0010 begins one byte before the range and stops, even with no plain record in the
  // list.
  const CheckCase cases[] = {
      {"long write overlapping the end", {Bp(0xFF0000, 0xFF00FF, W)}, true, 0xFF00FE, 0xFF0101, 0x200, true},
      {"byte write at the start", {Bp(0xFF0000, 0xFF00FF, W)}, true, 0xFF0000, 0xFF0000, 0x200, true},
      {"write outside", {Bp(0xFF0000, 0xFF00FF, W)}, true, 0xFF0100, 0xFF0101, 0x200, false},
      {"a read record does not stop writes", {Bp(0xFF0000, 0xFF00FF, R)}, true, 0xFF0010, 0xFF0010, 0x200, false},
      {"forbid routine suppresses", {Bp(0x300, 0x30F, P | F), Bp(0xFF0000, 0xFF00FF, W)}, true, 0xFF0000,
       0xFF0001, 0x308, false},
      {"forbid routine after the hit still suppresses", {Bp(0xFF0000, 0xFF00FF, W), Bp(0x300, 0x30F, P | F)}, true,
       0xFF0000, 0xFF0001, 0x308, false},
      {"forbid routine elsewhere", {Bp(0x300, 0x30F, P | F), Bp(0xFF0000, 0xFF00FF, W)}, true, 0xFF0000, 0xFF0001,
       0x400, true},
      {"forbid range wholly containing the access", {Bp(0xFF0010, 0xFF001F, W | F), Bp(0xFF0000, 0xFF00FF, W)}, true,
       0xFF0010, 0xFF0011, 0x200, false},
      {"forbid range overlapping in part is a hit", {Bp(0xFF0010, 0xFF001F, W | F)}, true, 0xFF000F, 0xFF0010, 0x200,
       true},
      {"forbid write range does not touch reads", {Bp(0xFF0010, 0xFF001F, W | F), Bp(0xFF0000, 0xFF00FF, R)}, false,
       0xFF0010, 0xFF0011, 0x200, true},
  };
  for (const auto& c : cases) {
    DebugWindow w;
    w.Breakpoints = c.list;
    EXPECT_EQ(c.write ? w.CheckWrite(c.first, c.last, c.pc) : w.CheckRead(c.first, c.last, c.pc), c.stop) << c.name;
  }
  DebugWindow w;
  // 0x255 lies in both ranges and the forbid record wins although it comes second; 0x240 lies in
  // the first alone, so it stops until that record is disabled.
  w.Breakpoints = {Bp(0x200, 0x2FF, P), Bp(0x250, 0x260, P | F)};
  EXPECT_TRUE(w.CheckExecute(0x240));
  EXPECT_FALSE(w.CheckExecute(0x255));
  w.Breakpoints[0].Enabled = 0;
  EXPECT_FALSE(w.CheckExecute(0x240));
}

TEST(DebuggerBreakpoints, EditTextParsesRangesAndListLinesShowTheFlags) {
  // Addresses are hexadecimal without a prefix. An end below the start, or missing after the dash,
  // gives a single address, so ff0010-ff0000 becomes 0xFF0010 twice. Text after a complete range
  // is ignored.
  struct Case {
    const char* text;
    bool ok;
    uint32_t first, last;
  } cases[] = {
      {"ff0010-ff0000", true, 0xFF0010, 0xFF0010}, {"ff0000-ff00ff", true, 0xFF0000, 0xFF00FF},
      {"1234", true, 0x1234, 0x1234},              {"", false, 0, 0},
      {"zz", false, 0, 0},                          {"100-200 extra", true, 0x100, 0x200},
      {"100-", true, 0x100, 0x100},
  };
  for (const auto& c : cases) {
    // The record starts as 7-7 with kBreakNew, which no accepted case expects, so a good edit must
    // replace range and flags alike, while a refused one must leave the flags as they were.
    Breakpoint b = Bp(7, 7, kBreakNew);
    EXPECT_EQ(ApplyBreakpointEdit(b, c.text, true, true, false, true, false), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(b.First, c.first) << c.text;
      EXPECT_EQ(b.Last, c.last) << c.text;
      EXPECT_EQ(b.Flags, kBreakPc | kBreakWrite) << c.text;
    } else {
      EXPECT_EQ(b.Flags, kBreakNew) << c.text;
    }
  }
  DebugWindow w;
  w.Breakpoints = {Bp(0x400, 0x400, kBreakPc), Bp(0xFF0000, 0xFF00FF, kBreakRead | kBreakWrite | kBreakForbid)};
  w.Breakpoints[1].Enabled = 0;
  // A line has a mark for enabled, the range, then one column each for p, r and w, blank when
  // unset. A range of one address is written once, and the forbid flag adds no letter.
  EXPECT_EQ(w.BreakpointLine(0), "x 000400 p  ");
  EXPECT_EQ(w.BreakpointLine(1), "  FF0000-FF00FF  rw");
  EXPECT_EQ(BreakpointEditText(w.Breakpoints[1]), "FF0000-FF00FF");
}

TEST(DebuggerBreakpoints, AddingWithoutAClickedLineAndCancellingLeavesTheList) {
  DebugWindow w;
  w.Breakpoints = {Bp(0x400, 0x400, kBreakPc)};
  // The new record goes into the list at once, before the edit is confirmed; FinishEdit(false)
  // takes it out again and the selection falls back to the remaining entry.
  w.AddBreakpoint();
  EXPECT_EQ(w.Breakpoints.size(), 2u);
  w.FinishEdit(false);
  ASSERT_EQ(w.Breakpoints.size(), 1u);
  EXPECT_EQ(w.SelectedBreakpoint, 0);
  w.ClickedAddress = 0x20E;
  w.AddBreakpoint();
  w.FinishEdit(true);
  ASSERT_EQ(w.Breakpoints.size(), 2u);
  EXPECT_EQ(w.Breakpoints[1].First, 0x20Eu);
  EXPECT_EQ(w.ClickedAddress, 0xFFFFFFFFu);
  w.Breakpoints.clear();
  UpdateDebuggerListening();
}

// ---- A running game -------------------------------------------------------

class DebuggerRun : public ::testing::Test {
 protected:
  void SetUp() override {
    StartCartridge();
    MainLoopRunning = 1;
    M68kDebugger.Breakpoints.clear();
    M68kDebugger.CallStack.clear();
    M68kDebugger.ClearMap();
    M68kDebugger.StepInto = false;
    M68kDebugger.StepOverTarget = 0xFFFFFFFFu;
    gActions.clear();
    stops.clear();
    // The lambda captures nothing and can reach stops and gActions because they are static. It
    // copies the state before acting, since the action resumes or steps the program. An empty
    // queue means Run, so a test need not foresee the number of stops.
    DebuggerStopPump = [] {
      M68kContext c;
      M68kGetState(&c);
      stops.push_back({M68kDebugger.StatusText, M68kDebugger.ProgramCounter, c.Sr, M68kDebugger.CallStack});
      auto act = gActions.empty() ? std::function<void()>([] { M68kDebugger.Run(); }) : gActions.front();
      if (!gActions.empty()) gActions.erase(gActions.begin());
      act();
    };
  }
  void TearDown() override {
    M68kDebugger.Breakpoints.clear();
    M68kDebugger.Close();
    DebuggerStopPump = nullptr;
    MainLoopRunning = 0;
  }
  struct Stop {
    std::string status;
    uint32_t pc;
    uint32_t sr;
    std::vector<uint32_t> stack;
  };
  static inline std::vector<Stop> stops;
  static inline std::vector<std::function<void()>> gActions;
};

TEST_F(DebuggerRun, ABreakpointOnTheVerticalInterruptHandlerStopsThereAndSteps) {
  RunFrames(2);
  M68kDebugger.Breakpoints = {Bp(kHandler, kHandler, kBreakPc)};
  UpdateDebuggerListening();
  // Two single steps, then a free run. The third action clears the list first, or the next
  // vertical interrupt would stop at the handler again.
  gActions = {[] { M68kDebugger.StepIntoCommand(); }, [] { M68kDebugger.StepIntoCommand(); },
              [] { M68kDebugger.Breakpoints.clear(); M68kDebugger.Run(); }};
  RunFrames(1);
  ASSERT_GE(stops.size(), 3u);
  EXPECT_EQ(stops[0].status, "Breakpoint PC:000400");
  EXPECT_EQ(stops[0].pc, kHandler);
  EXPECT_EQ(stops[0].sr & 0x0700, 0x0600u);  // inside the level-6 interrupt
  EXPECT_EQ(stops[1].status, "StepInto");
  EXPECT_EQ(stops[1].pc, kHandler + 6);
  EXPECT_EQ(stops[2].status, "StepInto");
  EXPECT_EQ(stops[2].sr & 0x0700, 0x0000u);  // back in the main program after RTE
  EXPECT_TRUE(M68kDebugger.IsMarked(kHandler));
}

TEST_F(DebuggerRun, TheCallStackHoldsTheNestedCallsAndStepOverSkipsACall) {
  M68kDebugger.Breakpoints = {Bp(kInner, kInner, kBreakPc)};
  UpdateDebuggerListening();
  // The list is changed inside the stops. It is empty during the step over, so the stop at kLoop +
  // 6, just past the six-byte JSR, comes from the step and not from a breakpoint in the called
  // routine.
  gActions = {[] { M68kDebugger.Breakpoints = {Bp(kLoop, kLoop, kBreakPc)}; M68kDebugger.Run(); },
              [] { M68kDebugger.Breakpoints.clear(); M68kDebugger.StepOverCommand(); },
              [] { M68kDebugger.Run(); }};
  RunFrames(1);
  ASSERT_GE(stops.size(), 3u);
  EXPECT_EQ(stops[0].pc, kInner);
  // The stack holds the addresses of the call instructions, not the return addresses, oldest
  // first.
  EXPECT_EQ(stops[0].stack, (std::vector<uint32_t>{kLoop, kOuter}));
  EXPECT_EQ(stops[1].pc, kLoop);
  EXPECT_TRUE(stops[1].stack.empty());  // both calls returned; the JSR is pushed only after the stop
  EXPECT_EQ(stops[2].status, "StepOver");
  EXPECT_EQ(stops[2].pc, kLoop + 6);
}

TEST_F(DebuggerRun, ACallStackKeepsTheNewestHundredAndAnEmptyOneStaysEmpty) {
  M68kDebugWindow w;
  // OnExecute is fed the address directly, so 150 calls pile up with no return between them and
  // the limit has to cut in.
  for (int i = 0; i < 150; ++i) w.OnExecute(kOuter);  // BSR
  ASSERT_EQ(w.CallStack.size(), 100u);
  w.CallStack.clear();
  w.OnExecute(kOuter + 4);  // RTS
  EXPECT_TRUE(w.CallStack.empty());
}

TEST_F(DebuggerRun, AWriteBreakpointStopsWithTheAccessRange) {
  M68kDebugger.Breakpoints = {Bp(0xFF0000, 0xFF00FF, kBreakWrite)};
  UpdateDebuggerListening();
  gActions = {[] { M68kDebugger.Breakpoints.clear(); M68kDebugger.Run(); }};
  RunFrames(1);
  ASSERT_GE(stops.size(), 1u);
  EXPECT_EQ(stops[0].status, "Write: 00FF0000-00FF0001");
}

TEST_F(DebuggerRun, StoppingAndResumingLeavesTheFrameHashesUnchanged) {
  std::vector<uint32_t> plain;
  for (int i = 0; i < 8; ++i) {
    RunFrames(1);
    plain.push_back(FrameHash());
  }
  StartCartridge();
  M68kDebugger.Open();
  M68kDebugger.Breakpoints = {Bp(kHandler, kHandler, kBreakPc), Bp(0xFF0000, 0xFF0001, kBreakRead)};
  UpdateDebuggerListening();
  std::vector<uint32_t> debugged;
  for (int i = 0; i < 8; ++i) {
    RunFrames(1);
    debugged.push_back(FrameHash());
  }
  // More stops than frames shows that the debugger did interrupt the run; without this check equal
  // hashes would prove little.
  EXPECT_GT(stops.size(), 8u);
  EXPECT_EQ(debugged, plain);
}

TEST_F(DebuggerRun, TheViewShowsCodeOnlyWhereInstructionsRanAndScrollsBackToTheirStart) {
  M68kDebugger.Open();
  RunFrames(1);
  M68kDebugger.ScrollTo(0x200);
  M68kDebugger.Paint();
  EXPECT_EQ(M68kDebugger.View[0].AddressText, "000200");
  EXPECT_EQ(M68kDebugger.View[0].Code, "move   ");
  EXPECT_EQ(M68kDebugger.View[0].Operands, "#$2000,SR");
  EXPECT_EQ(M68kDebugger.View[1].Address, 0x204u);
  EXPECT_TRUE(M68kDebugger.IsAddressShown(0x20E));
  // Inside the JSR at 0x20E (6 bytes): the view starts at the JSR, and one
  // line up goes to the instruction before it.
  M68kDebugger.ScrollTo(0x212);
  M68kDebugger.Paint();
  EXPECT_EQ(M68kDebugger.View[0].Address, 0x20Eu);
  M68kDebugger.Scroll(ScrollRequest::kLineUp);
  EXPECT_EQ(M68kDebugger.ScrollPosition, 0x20A);
  M68kDebugger.Scroll(ScrollRequest::kLineDown);
  EXPECT_EQ(M68kDebugger.ScrollPosition, 0x20E);
  M68kDebugger.Scroll(ScrollRequest::kLineDown);
  EXPECT_EQ(M68kDebugger.ScrollPosition, 0x214);
  M68kDebugger.Scroll(ScrollRequest::kBottom);
  EXPECT_EQ(M68kDebugger.ScrollPosition, 0x7FFFE6);
  // Never-executed bytes show as data.
  M68kDebugger.ScrollTo(0x500);
  M68kDebugger.Paint();
  EXPECT_FALSE(M68kDebugger.View[0].IsCode);
  EXPECT_EQ(M68kDebugger.View[1].Address, 0x501u);
  EXPECT_NE(M68kDebugger.RegisterText.find("Last PC: "), std::string::npos);
}

TEST_F(DebuggerRun, CodeMapFilesRoundTripAndShortFilesFillTheStart) {
  RunFrames(1);
  const auto dir = TempDir();
  ASSERT_TRUE(M68kDebugger.SaveMap((dir / "a.map").string()));
  EXPECT_EQ(std::filesystem::file_size(dir / "a.map"), 1048577u);
  std::vector<uint8_t> before = M68kDebugger.CodeMap;
  M68kDebugger.ClearMap();
  ASSERT_TRUE(M68kDebugger.LoadMap((dir / "a.map").string()));
  EXPECT_EQ(M68kDebugger.CodeMap, before);
  WriteText(dir / "short.map", std::string("\xFF\x01", 2));
  ASSERT_TRUE(M68kDebugger.LoadMap((dir / "short.map").string()));
  EXPECT_EQ(M68kDebugger.CodeMap[0], 0xFF);
  EXPECT_EQ(M68kDebugger.CodeMap[1], 0x01);
  // At eight addresses a byte, byte 0x40 covers 0x200-0x207, where the program has run; the
  // two-byte file must leave that mark alone.
  EXPECT_EQ(M68kDebugger.CodeMap[0x40], before[0x40]);
  EXPECT_FALSE(M68kDebugger.LoadMap((dir / "missing.map").string()));
  Z80DebugWindow z;
  // The Z80 map is 2049 bytes of eight marks each, which covers 16392 addresses, 0 to 0x4007.
  z.Mark(0x4007);
  z.Mark(0x4008);  // outside the map: never marked
  EXPECT_TRUE(z.IsMarked(0x4007));
  EXPECT_FALSE(z.IsMarked(0x4008));
  EXPECT_TRUE(z.SaveMap((dir / "z.map").string()));
  EXPECT_EQ(std::filesystem::file_size(dir / "z.map"), 2049u);
}

TEST_F(DebuggerRun, TheDebuggerListensOnlyWhileItHasSomethingToDo) {
  UpdateDebuggerListening();
  EXPECT_FALSE(Main68kHooks.Active);
  M68kDebugger.Open();
  EXPECT_TRUE(Main68kHooks.Active);
  M68kDebugger.Close();
  EXPECT_FALSE(Main68kHooks.Active);
  M68kDebugger.StepOverCommand();  // while running: arms a step
  EXPECT_TRUE(Main68kHooks.Active);
  RunFrames(1);
  // The step stopped and opened the window, which keeps listening until closed.
  ASSERT_FALSE(stops.empty());
  EXPECT_TRUE(M68kDebugger.Opened);
  M68kDebugger.Close();
  EXPECT_FALSE(Main68kHooks.Active);
}

}  // namespace
