// What scripts print: the value printer behind print and tostring, the help
// texts of native functions, the global helpers, error messages and the
// end-of-script messages.
#include <gtest/gtest.h>

#include "lua/host.h"
#include "script_fixture.h"

namespace {

using lua_test::ScriptTest;

// Console() here returns the output of the latest Run alone, so a test can call Run repeatedly and
// compare the whole text each time.
class Values : public ScriptTest {};

// Source is a complete chunk. Printed is what it writes before the end-of-script message, with the
// newline that print adds.
struct PrintCase {
  const char* Source;
  const char* Printed;
};

TEST_F(Values, PrintShowsEveryKindOfValue) {
  // Numbers keep 12 significant digits, so the 15-digit integer comes out in exponent form. In the
  // cycle cases, parent^2 counts enclosing tables: t sits inside a, which sits inside t, two
  // levels up. SHIFT moves right for positive counts and fills with zeros: SHIFT(-1, 28) leaves
  // the top four bits, 15, while SHIFT(1, -31) reaches the sign bit and prints as a negative
  // number. BIT wraps its positions at 32, so BIT(0, 3, 32) is 1 | 8 | 1 = 9.
  const PrintCase cases[] = {
      {"print()", "\n"},
      {"print(1, nil)", "1 nil\n"},
      {"print(true, false, 'hi')", "true false hi\n"},
      {"print(1/3)", "0.333333333333\n"},
      {"print(123456789012345)", "1.23456789012e+14\n"},
      {"print({1, 2, x = 3})", "{1, 2, x=3}\n"},
      {"print({[2] = 'a'})", "{[2]='a'}\n"},
      {"print({['a b'] = 1})", "{a b=1}\n"},
      {"print({['1x'] = 2})", "{['1x']=2}\n"},
      {"print({[true] = 2})", "{[true]=2}\n"},
      {"local t = {} t.self = t print(t)", "{self=table:parent}\n"},
      {"local t = {} t.a = {b = t} print(t)", "{a={b=table:parent^2}}\n"},
      {"print(emu.frameadvance)", "function()\n"},
      {"print(memory.registerwrite)", "function(address,[size=1,][cpuname=\"main\",]func)\n"},
      {"print(string.format)", "function(formatstring,...)\n"},
      {"print(AND)", "function(x1 [,x2...])\n"},
      {"print(function(a, b) end)", "function(a,b)\n"},
      {"print(function(a, ...) end)", "function(a,...)\n"},
      {"print(function(...) end)", "function(...)\n"},
      {"print(setmetatable({}, {__tostring = function() return 'me' end}))", "me\n"},
      {"print(tostring(1, 'x', {2}))", "1 x {2}\n"},
      {"print(SHIFT(1, -31), SHIFT(-1, 28), BIT(0, 3, 32), BIT(31))", "-2147483648 15 9 -2147483648\n"},
      {"print(AND(12, 10), OR(12, 10), XOR(12, 10))", "8 14 6\n"},
      {"print(copytable(nil), #copytable({1, 2, 3}))", "nil 3\n"},
      {"print(kivo.print == emu.print, emu.print == print, emu.openrom == emu.loadrom)", "true true true\n"},
      {"print(pal == palette, memory.readlong == memory.readdword)", "true true\n"},
  };
  for (const PrintCase& c : cases) {
    Run(c.Source);
    // None of these chunks leaves a function registered, so each ends with the finished message; a
    // registration would change that last line.
    EXPECT_EQ(Console(), std::string(c.Printed) + "script finished running\n") << c.Source;
  }
}

TEST_F(Values, APrintThatCallsItselfStopsAtTheSecondLevel) {
  // A __tostring that prints its own object shows the object as a plain
  // table the second time instead of recursing.
  Run("local t = setmetatable({}, {__tostring = function(s) return 'T' .. tostring(s) end}) print(t)");
  // The T comes from the single __tostring call, and the {} from the nested tostring, which shows
  // the empty table plainly.
  EXPECT_EQ(Console(), "T{}\nscript finished running\n");
}

TEST_F(Values, AFileHandlePrintsThroughItsMetamethod) {
  Run("print(io.stdout)");
  // Only the start is compared, by rfind at position 0, because the handle's address differs
  // between runs.
  EXPECT_EQ(Console().rfind("file (0x", 0), 0u) << Console();
}

TEST_F(Values, AReplacedTostringFormatsPrint) {
  // print calls the global tostring for each argument. A number is accepted as its result, but a
  // table, as in the second script, raises an error.
  Run("tostring = function(v) return 7 end print('a', 'b')");
  EXPECT_EQ(Console(), "7 7\nscript finished running\n");
  Run("tostring = function(v) return {} end print('a')");
  EXPECT_NE(Console().find("'tostring' must return a string to 'print'"), std::string::npos) << Console();
}

TEST_F(Values, AVeryLongTextEndsInDots) {
  Run("print(string.rep('x', 70000))");
  std::string out = Console();
  std::string line = out.substr(0, out.find('\n'));
  // 65535 - 6 + 3 = 65532 characters: 65529 of the x's, then the three dots.
  EXPECT_EQ(line.size(), 65535u - 6 + 3);
  EXPECT_EQ(line.substr(line.size() - 3), "...");
}

TEST_F(Values, EveryLibraryFunctionHasItsHelpText) {
  Run("");
  // The standard library's rows, the globals, the bit library and the emu
  // and memory functions.
  EXPECT_GE(LuaHelpCount(), 180u);
  // A native function without help text prints in Lua's own "function: address" form, which the
  // pattern catches, while one with help prints "function(". The names are sorted because pairs
  // has no fixed order.
  Run(R"(
    local missing = {}
    for _, lib in ipairs({'emu', 'memory', 'bit', 'string', 'math', 'table', 'io', 'os'}) do
      for name, f in pairs(_G[lib]) do
        if type(f) == 'function' and tostring(f):find('^function:') then missing[#missing + 1] = lib .. '.' .. name end
      end
    end
    table.sort(missing)
    print(#missing, table.concat(missing, ' '))
  )");
  // The space after 0 separates print's two arguments; the second is the empty list of names.
  EXPECT_EQ(Console(), "0 \nscript finished running\n");
}

TEST_F(Values, ErrorsNameTheirLine) {
  Run("local x = 1\nerror('boom')\n", "broken.lua");
  EXPECT_NE(Console().find("broken.lua:2: boom\n"), std::string::npos) << Console();
  EXPECT_FALSE(Started());
  // This must be an ASSERT, since back() on an empty container is undefined.
  ASSERT_FALSE(stops.empty());
  EXPECT_FALSE(stops.back().second);
}

TEST_F(Values, AMissingOrBrokenFileIsReported) {
  Run("x = = 1");
  EXPECT_NE(Console().find("test.lua:1: unexpected symbol near '='"), std::string::npos) << Console();
  // This part bypasses Run, so it needs an id of its own, far from the ones near lastId.
  int id = ++lastId + 5000;
  std::string out;
  LuaCreateContext(id, [&](int, const std::string& t) { out += t; });
  LuaRunScript(id, (lua_test::TempDir() / "nowhere.lua").string());
  EXPECT_NE(out.find("cannot open"), std::string::npos) << out;
  // The context's output callback holds a reference to the local out, so the context is destroyed
  // before out goes out of scope.
  LuaDestroyContext(id);
}

TEST_F(Values, AScriptWithCallbacksStaysUntilTheLastGoes) {
  // The after-frame function clears the exit registration first and then its own, while it is
  // still running.
  Run("emu.registerexit(function() end) emu.registerafter(function() emu.registerexit(nil) emu.registerafter(nil) end)");
  EXPECT_EQ(Console(), "script returned but is still running registered functions\n");
  EXPECT_TRUE(Started());
  // Its after-frame callback removes both registrations: the script ends.
  LuaCallRegistered(CALL_AFTEREMULATION);
  EXPECT_FALSE(Started());
  EXPECT_EQ(Console(), "script returned but is still running registered functions\nscript finished running\n");
}

TEST_F(Values, RegistrationChecksItsArgumentAndReturnsThePrevious) {
  // The second call passes nil, which removes f and returns it. With nothing left registered, the
  // script can finish. The failing calls go through pcall, so their messages are printed instead
  // of ending the script.
  Run(R"(
    local f = function() end
    print(emu.registerbefore(f))
    print(emu.registerbefore(nil) == f)
    print(pcall(emu.registerbefore, 5))
    print(pcall(input.registerhotkey, 17, f))
  )");
  EXPECT_EQ(Console(),
            "nil\ntrue\nfalse bad argument #1 to '?' (function expected, got number)\n"
            "false input.registerhotkey(n,func) requires 1 <= n <= 16, but got n = 17.\n"
            "script finished running\n");
}

TEST_F(Values, SpeedModeTakesNamesInAnyCase) {
  struct Case {
    const char* Arg;
    int Mode;
  } cases[] = {{"'TURBO'", 2}, {"'fast'", 0}, {"7", 7}, {"'nothrottle'", 1}, {"'Maximum'", 3}};
  for (const Case& k : cases) {
    // The registered exit function keeps the script running after its chunk returns, so its
    // context can still be looked up for SpeedMode.
    Run(std::string("emu.speedmode(") + k.Arg + ") emu.registerexit(function() end)");
    EXPECT_EQ(LuaFindContext(lastId)->SpeedMode, k.Mode) << k.Arg;
  }
}

}  // namespace
