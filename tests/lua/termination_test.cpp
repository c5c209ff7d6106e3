// Scripts that resist being stopped: one that catches its own termination
// in a loop, one busy in allocating library calls (few instructions, much
// time), and one that runs out of memory. Stop ends each, the windows get
// their passes all the while, and the memory limit is an error the script
// may catch.
#include <gtest/gtest.h>

#include <string>

#include "host/clock.h"
#include "lua/host.h"
#include "script_fixture.h"

namespace {

using lua_test::ScriptTest;

// A clock that moves one millisecond each time it is read: time passes as
// the script runs, the same way on every run.
struct TickingClock : ManualClock {
  uint32_t TickCount() override { return ++Now; }
};

class Termination : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    SetClock(&ticking);
  }
  void TearDown() override {
    LuaMemoryLimit = size_t{512} << 20;
    ScriptTest::TearDown();
  }
  TickingClock ticking;
};

struct StubbornCase {
  const char* name;
  const char* source;
  bool forced;  // the script catches the termination: ended by force
};

class StubbornScripts : public Termination, public ::testing::WithParamInterface<StubbornCase> {};

TEST_P(StubbornScripts, StopEndsThemWhileTheWindowsKeepGettingPasses) {
  const StubbornCase& c = GetParam();
  int pumps = 0, pumpsAfterStop = 0;
  bool stopped = false;
  platform.OnPump = [&] {
    if (stopped) ++pumpsAfterStop;
    if (++pumps == 3) {
      LuaStopScript(lastId);
      stopped = true;
    }
  };
  Run(c.source, "stubborn.lua");
  // Run returned: the script ended.
  EXPECT_TRUE(stopped);
  EXPECT_FALSE(Started());
  const std::string console = Console();
  EXPECT_NE(console.find("stubborn.lua:"), std::string::npos) << console;
  EXPECT_NE(console.find("script terminated"), std::string::npos) << console;
  EXPECT_EQ(console.find(kLuaForcedEndText) != std::string::npos, c.forced) << console;
  ASSERT_FALSE(stops.empty());
  EXPECT_FALSE(stops.back().second);
  // A script that swallows the termination for a second got passes all
  // that second.
  if (c.forced) {
    EXPECT_GE(pumpsAfterStop, 5);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Loops, StubbornScripts,
    ::testing::Values(
        // The catching loops allocate nothing: a pass the allocator asks for
        // would come outside the catching call, where Stop ends the script
        // at once.
        StubbornCase{"CatchingLoop", "local function spin() while true do end end while true do pcall(spin) end", true},
        StubbornCase{"AllocationLoop", "local n = 0\nwhile true do local s = string.rep('x', 2^20) n = n + 1 end",
                     false},
        StubbornCase{"CatchingAllocationLoop",
                     "while true do pcall(function() while true do local s = string.rep('x', 2^20) end end) end",
                     true},
        StubbornCase{"CatchingInACoroutine",
                     "local co = coroutine.wrap(function() while true do pcall(function() while true do end end) end "
                     "end)\nco()",
                     true},
        // The script's own hooks leave the program's tick in place.
        StubbornCase{"HookRemoved", "debug.sethook() while true do end", false},
        StubbornCase{"LineHook", "local c = 0 debug.sethook(function() c = c + 1 end, 'l') while true do end", false},
        StubbornCase{"HookRemovedCatching",
                     "debug.sethook() local function spin() while true do end end while true do pcall(spin) end", true},
        StubbornCase{"CountHookOfOneCatching",
                     "local n = 0 debug.sethook(function() n = n + 1 end, '', 1)\n"
                     "local function spin() while true do end end while true do pcall(spin) end",
                     true},
        // Stop comes at a tick, which is the hook's count event here: the
        // hook's error then unwinds to the loop, where the termination is met
        // outside the catching call.
        StubbornCase{"RaisingHookCatching",
                     "debug.sethook(function() error('from the hook') end, '', 100)\n"
                     "local function spin() while true do end end while true do pcall(spin) end",
                     false},
        StubbornCase{"CountHookOfAMillion", "debug.sethook(function() end, '', 1000000) while true do end", false},
        StubbornCase{"CountHookOfAMillionCatching",
                     "debug.sethook(function() end, '', 1000000)\n"
                     "local function spin() while true do end end while true do pcall(spin) end",
                     true},
        StubbornCase{"CallHookWithALongCount",
                     "local n = 0 debug.sethook(function() n = n + 1 end, 'cr', 100000)\n"
                     "local function f() end while true do f() end",
                     false},
        StubbornCase{"LineHookInACoroutine",
                     "coroutine.wrap(function() debug.sethook(function() end, 'l') while true do end end)()", false},
        StubbornCase{"HookOnAnotherThread",
                     "local co = coroutine.create(function() while true do end end)\n"
                     "debug.sethook(co, function() end, 'c', 1000) coroutine.resume(co)",
                     false},
        StubbornCase{"HookSetBeforeACoroutine",
                     "debug.sethook(function() end, 'l')\n"
                     "local function spin() while true do end end\n"
                     "coroutine.wrap(function() while true do pcall(spin) end end)()",
                     true}),
    [](const ::testing::TestParamInfo<StubbornCase>& info) { return std::string(info.param.name); });

// A callback that sets its own hook and then computes: Stop ends it, and
// the script with it, on a running game.
TEST_F(Termination, ACallbackThatSetsItsOwnHookIsStopped) {
  lua_test::StartCopyCartridge();
  const char* const kCallbacks[] = {"emu.registerafter", "emu.registerbefore", "gui.register"};
  const char* const kHooks[] = {"debug.sethook()", "debug.sethook(function() end, 'l')",
                                "debug.sethook(function() end, 'c', 100)"};
  for (const char* callback : kCallbacks) {
    for (const char* hook : kHooks) {
      SCOPED_TRACE(std::string(callback) + " " + hook);
      int pumps = 0;
      bool stopped = false;
      platform.OnPump = [&] {
        if (++pumps == 3) {
          LuaStopScript(lastId);
          stopped = true;
        }
      };
      Run(std::string(callback) + "(function() " + hook + " while true do end end)\n" +
              "while true do emu.frameadvance() end",
          "callback.lua");
      EXPECT_TRUE(stopped);
      EXPECT_FALSE(Started());
      EXPECT_NE(Console().find("script terminated"), std::string::npos) << Console();
    }
  }
}

TEST_F(Termination, AScriptThatCatchesItsTerminationAndReturnsIsStoppedAllTheSame) {
  platform.OnPump = [&] { LuaStopScript(lastId); };
  // The loop gets its first pass once it is marked busy; the chunk then
  // returns with a callback registered.
  Run("local ok = pcall(function() while true do end end)\n"
      "emu.registerafter(function() end)\n"
      "print('returned', ok)",
      "returns.lua");
  EXPECT_NE(Console().find("returned false"), std::string::npos) << Console();
  EXPECT_FALSE(Started());
  ASSERT_FALSE(stops.empty());
  EXPECT_FALSE(stops.back().second);
}

TEST_F(Termination, TheMemoryLimitEndsAScriptWithAMessageUnlessItCatchesTheError) {
  LuaMemoryLimit = size_t{16} << 20;
  Run("local t = {}\nfor i = 1, 1e9 do t[i] = string.rep('x', 1e5) .. i end", "hungry.lua");
  EXPECT_FALSE(Started());
  EXPECT_NE(Console().find("not enough memory\n" + LuaOutOfMemoryText() + "\n"), std::string::npos) << Console();
  EXPECT_NE(LuaOutOfMemoryText().find("16 MiB"), std::string::npos);
  ASSERT_FALSE(stops.empty());
  EXPECT_FALSE(stops.back().second);

  // Caught, the error is an ordinary one: the garbage goes and the script
  // runs on.
  Run("local ok, e = pcall(function() local t = {} while true do t[#t + 1] = string.rep('y', 1e6) .. #t end end)\n"
      "print(ok, e)\ncollectgarbage()\nprint(#string.rep('z', 2e6))",
      "careful.lua");
  EXPECT_EQ(Console(), "false not enough memory\n2000000\nscript finished running\n");
}

}  // namespace
