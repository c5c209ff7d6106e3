// A script's own debug hooks behave as in plain Lua 5.1 although the
// program's tick stays on every thread: each snippet logs its hook calls
// (event, line, and the hooked function's line as debug.getinfo(2) gives
// it) and what debug.gethook returns, once in a bare Lua state and once
// under the script host, and the two logs must be the same.
#include <gtest/gtest.h>

#include <string>

#include <lua.hpp>

#include "lua/host.h"
#include "script_fixture.h"

namespace {

using lua_test::ScriptTest;

// Every snippet starts with this: `hook` logs each call, `show` logs a
// debug.gethook result, `done` gives the log as one line, `why`
// an error's text without its file.
const char kPrelude[] =
    "local log = {}\n"
    "local function hook(e, l)\n"
    "  local i = debug.getinfo(2, 'l')\n"
    "  log[#log + 1] = e .. ':' .. tostring(l) .. '@' .. tostring(i and i.currentline)\n"
    "end\n"
    "local function show(f, m, n)\n"
    "  log[#log + 1] = (f == hook and 'hook' or type(f)) .. '/' .. tostring(m) .. '/' .. tostring(n)\n"
    "end\n"
    "local function done() return table.concat(log, ' ') end\n"
    "local function why(e) return (tostring(e):gsub('^[^:]*:(%d+):', 'line %1:')) end\n";

// The log of the snippet in plain Lua: the value its `done()` returns.
std::string PlainLua(const std::string& source) {
  // A new state for each snippet, so no hook or global is left over from the one before, and the
  // host's tick is not installed here.
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  std::string out;
  if (luaL_loadbuffer(L, source.data(), source.size(), "=snippet") != 0 || lua_pcall(L, 0, 1, 0) != 0)
    out = std::string("error: ") + lua_tostring(L, -1);
  else
    out = lua_tostring(L, -1) ? lua_tostring(L, -1) : "no log";
  // The text was copied into `out` before this; the pointer lua_tostring gives belongs to the
  // state and dies with it.
  lua_close(L);
  return out;
}

struct HookCase {
  // Becomes the last part of the test's name, so it must be unique among the cases and made of
  // letters and digits only.
  const char* name;
  // Only the pointer is kept, so the text has to outlive the test run, as a string literal does.
  const char* body;  // ends with `return done()`
};

// ScriptTest is already a gtest fixture, so only the parameter interface is added, not
// TestWithParam, which would bring in a second Test base. No cartridge is started here: the
// snippets need nothing but the standard Lua library.
class ScriptHooks : public ScriptTest, public ::testing::WithParamInterface<HookCase> {};

// Plain Lua is the reference, so no expected log is written down: a new case needs only a snippet.
// Its log has to be the same on each run, so it should hold no addresses, times or file names;
// errors go through `why` because the two runs give the chunk different names.
TEST_P(ScriptHooks, CallAndReportAsPlainLuaDoes) {
  const std::string source = std::string(kPrelude) + GetParam().body;
  const std::string plain = PlainLua(source);
  // A snippet that fails by itself stops the test here with its message, before it is compared
  // with the host. The text is looked for anywhere in the log, so a snippet must not log "error: "
  // itself.
  ASSERT_EQ(plain.find("error: "), std::string::npos) << plain;
  // Two empty logs would be equal and prove nothing about the hooks.
  ASSERT_NE(plain, "");
  // Under the host the chunk prints its log instead of returning it.
  std::string hosted = source;
  // The last match is the closing statement, even if the body were to hold the same words earlier.
  // A body without this exact spelling fails here instead of running under the host with no
  // output.
  const size_t ret = hosted.rfind("return done()");
  ASSERT_NE(ret, std::string::npos);
  // The new text stays on the same line, so the line numbers in both logs still agree. It does add
  // a call to print, but in each snippet the main thread has no hook by then, so the extra call
  // makes no event. A new snippet must also switch its hook off before this point.
  hosted.replace(ret, std::string("return done()").size(), "print(done())");
  Run(hosted, "hooks.lua");
  // The first newline is the one print adds; the line after it comes from the host once the script
  // has ended. Comparing the whole console also catches an error message, further output, or a
  // script that did not finish. Console has already turned CR LF into LF.
  EXPECT_EQ(Console(), plain + "\nscript finished running\n");
}

// The counts are chosen around the host's own tick, from 1 up to 1048583. In AVeryLongCount the
// loop runs two instructions a pass, an add and the loop step, so 1500000 passes make about
// 3000000 instructions and the count is reached twice, at 1048583 and 2097166; a third event would
// need 3145749. Shortening that loop to under about 525000 passes would leave the case without any
// event. The function at the end names each test after its case, such as
// Hooks/ScriptHooks.CallAndReportAsPlainLuaDoes/ACountOfSeven.
INSTANTIATE_TEST_SUITE_P(
    Hooks, ScriptHooks,
    ::testing::Values(
        HookCase{"LinesOfTheMainChunk",
                 "show(debug.gethook())\n"
                 "debug.sethook(hook, 'l')\n"
                 "show(debug.gethook())\n"
                 "local s = 0\n"
                 "for i = 1, 3 do\n"
                 "  s = s + i\n"
                 "end\n"
                 "local function f(x)\n"
                 "  return x * 2\n"
                 "end\n"
                 "s = f(s) + f(1)\n"
                 "debug.sethook()\n"
                 "show(debug.gethook())\n"
                 "return done()\n"},
        HookCase{"CallsReturnsAndTailReturns",
                 "local function leaf() return 1 end\n"
                 "local function tail(n) if n > 0 then return tail(n - 1) end return leaf() end\n"
                 "debug.sethook(hook, 'cr')\n"
                 "show(debug.gethook())\n"
                 "tail(2)\n"
                 "local t = {math.floor(2.5), select('#', 1, 2)}\n"
                 "debug.sethook()\n"
                 "return done()\n"},
        HookCase{"ACountOfSeven",
                 "debug.sethook(hook, '', 7)\n"
                 "show(debug.gethook())\n"
                 "local s = 0\n"
                 "for i = 1, 40 do\n"
                 "  s = s + i % 3\n"
                 "end\n"
                 "debug.sethook()\n"
                 "return done()\n"},
        HookCase{"ACountOfOneWithLines",
                 "debug.sethook(hook, 'l', 1)\n"
                 "show(debug.gethook())\n"
                 "local a = 1\n"
                 "local b = a + 2\n"
                 "for i = 1, 2 do a = a * b end\n"
                 "debug.sethook()\n"
                 "return done()\n"},
        // The hook's own instructions count toward the next count event.
        HookCase{"ACountWithABusyHook",
                 "local n = 0\n"
                 "debug.sethook(function(e) n = n + 1 for k = 1, 20 do end hook(e) end, '', 50)\n"
                 "local s = 0\n"
                 "for i = 1, 300 do s = s + i end\n"
                 "debug.sethook()\n"
                 "log[#log + 1] = n\n"
                 "return done()\n"},
        HookCase{"AHookLongerThanItsCount",
                 "local n = 0\n"
                 "debug.sethook(function(e) n = n + 1 for k = 1, 30 do end hook(e) end, '', 10)\n"
                 "local s = 0\n"
                 "for i = 1, 100 do s = s + i end\n"
                 "debug.sethook()\n"
                 "log[#log + 1] = n\n"
                 "return done()\n"},
        HookCase{"ALongCountWithABusyHook",
                 "local n = 0\n"
                 "debug.sethook(function(e) n = n + 1 for k = 1, 3000 do end hook(e) end, '', 5000)\n"
                 "local s = 0\n"
                 "for i = 1, 100000 do s = s + i end\n"
                 "debug.sethook()\n"
                 "log[#log + 1] = n\n"
                 "return done()\n"},
        HookCase{"ACountLongerThanTheProgramsTick",
                 "local calls = 0\n"
                 "local where = {}\n"
                 "debug.sethook(function() calls = calls + 1\n"
                 "  where[#where + 1] = debug.getinfo(2, 'l').currentline end, '', 10007)\n"
                 "show(debug.gethook())\n"
                 "local s = 0\n"
                 "for i = 1, 30000 do\n"
                 "  s = s + i\n"
                 "  s = s % 1000\n"
                 "end\n"
                 "debug.sethook()\n"
                 "log[#log + 1] = calls .. ' ' .. table.concat(where, ',')\n"
                 "return done()\n"},
        // Counted beside the program's tick: the hook's few instructions stay
        // short of the program's next tick.
        HookCase{"AVeryLongCount",
                 "local where = {}\n"
                 "debug.sethook(function() where[#where + 1] = debug.getinfo(2, 'l').currentline end, '', 1048583)\n"
                 "show(debug.gethook())\n"
                 "local s = 0\n"
                 "for i = 1, 1500000 do\n"
                 "  s = s + i\n"
                 "end\n"
                 "debug.sethook()\n"
                 "log[#log + 1] = table.concat(where, ',')\n"
                 "return done()\n"},
        HookCase{"OffAndEmptyMasks",
                 "debug.sethook(hook, '', 0)\n"
                 "show(debug.gethook())\n"
                 "debug.sethook(hook, '', -3)\n"
                 "show(debug.gethook())\n"
                 "debug.sethook(hook, 'x', 2)\n"
                 "local a = 1\n"
                 "debug.sethook(nil)\n"
                 "show(debug.gethook())\n"
                 "local ok, e = pcall(debug.sethook, hook)\n"
                 "log[#log + 1] = tostring(ok) .. ' ' .. why(e)\n"
                 "ok, e = pcall(debug.sethook, 1, 'l')\n"
                 "log[#log + 1] = tostring(ok) .. ' ' .. why(e)\n"
                 "return done()\n"},
        HookCase{"AHookThatTurnsItselfOff",
                 "local k = 0\n"
                 "debug.sethook(function(e, l) hook(e, l) k = k + 1 if k == 3 then debug.sethook() end end, 'l')\n"
                 "local a = 1\n"
                 "local b = 2\n"
                 "local c = 3\n"
                 "local d = 4\n"
                 "show(debug.gethook())\n"
                 "return done()\n"},
        // A hook runs with hooks off: the function it calls makes no events.
        HookCase{"AnErrorInTheHook",
                 "local function g() return 1 end\n"
                 "local ok, e = pcall(function()\n"
                 "  local k = 0\n"
                 "  debug.sethook(function(ev, l)\n"
                 "    g() hook(ev, l) k = k + 1 if k == 3 then error('in hook') end end, 'lc')\n"
                 "  local a = 1\n"
                 "  local b = 2\n"
                 "end)\n"
                 "debug.sethook()\n"
                 "log[#log + 1] = tostring(ok) .. ' ' .. why(e)\n"
                 "return done()\n"},
        HookCase{"ACoroutineSetsItsOwnHook",
                 "local co = coroutine.create(function(x)\n"
                 "  debug.sethook(hook, 'lr', 3)\n"
                 "  show(debug.gethook())\n"
                 "  x = coroutine.yield(x + 1)\n"
                 "  for i = 1, 4 do x = x + i end\n"
                 "  return x\n"
                 "end)\n"
                 "show(debug.gethook())\n"
                 "log[#log + 1] = select(2, coroutine.resume(co, 1))\n"
                 "show(debug.gethook(co))\n"
                 "log[#log + 1] = select(2, coroutine.resume(co, 10))\n"
                 "return done()\n"},
        HookCase{"AHookSetOnAnotherThread",
                 "local co = coroutine.wrap(function()\n"
                 "  local a = 1\n"
                 "  coroutine.yield()\n"
                 "  a = a + 1\n"
                 "  a = a + 2\n"
                 "end)\n"
                 "local t = coroutine.create(function()\n"
                 "  local b = 1\n"
                 "  coroutine.yield()\n"
                 "  b = b + 1\n"
                 "end)\n"
                 "coroutine.resume(t)\n"
                 "debug.sethook(t, hook, 'l')\n"
                 "show(debug.gethook(t))\n"
                 "show(debug.gethook())\n"
                 "co()\n"
                 "coroutine.resume(t)\n"
                 "co()\n"
                 "return done()\n"},
        // A coroutine made after the hook has the hook's mask and count but
        // calls no hook of the script.
        HookCase{"ACoroutineMadeUnderAHook",
                 "debug.sethook(hook, 'l', 5)\n"
                 "local co = coroutine.create(function()\n"
                 "  local a = 1\n"
                 "  show(debug.gethook())\n"
                 "  for i = 1, 5 do a = a + i end\n"
                 "end)\n"
                 "local w = coroutine.wrap(function() show(debug.gethook()) end)\n"
                 "debug.sethook()\n"
                 "coroutine.resume(co)\n"
                 "w()\n"
                 "show(debug.gethook(co))\n"
                 "return done()\n"},
        HookCase{"CoroutineErrorsAsTheLibraryGivesThem",
                 "for _, f in ipairs{coroutine.create, coroutine.wrap} do\n"
                 "  local ok, e = pcall(f, print)\n"
                 "  log[#log + 1] = tostring(ok) .. ' ' .. why(e)\n"
                 "end\n"
                 "local w = coroutine.wrap(function() error('inside') end)\n"
                 "local ok, e = pcall(w)\n"
                 "log[#log + 1] = tostring(ok) .. ' ' .. why(e)\n"
                 "local ok2, e2 = pcall(w)\n"
                 "log[#log + 1] = tostring(ok2) .. ' ' .. why(e2)\n"
                 "return done()\n"}),
    [](const ::testing::TestParamInfo<HookCase>& info) { return std::string(info.param.name); });

}  // namespace
