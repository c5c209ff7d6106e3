// The program with a script window: the script draws a box and text over a
// running game, saves a new version of itself after 90 frames, and the
// window's watcher reloads it (the window is read back into a PNG file;
// docs/script-window-reload.png is such a picture). A click on Stop stops a
// running script and the window offers Run again
// (docs/script-window-stopped.png); a file dropped on the window runs there;
// Esc closes a window without a script and leaves one with a script. Stop
// ends a script that catches its own termination, is busy allocating or
// set its own debug hook, and the window answers meanwhile. The tests run
// the data folder's first game and wait for frames and states, never for
// time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "host/command_ids.h"
#include "lua/host.h"
#include "program_run.h"
#include "support/data.h"
#include "support/shell.h"

namespace {

// The data folder's first game: any game serves these tests.
std::filesystem::path Game() {
  const auto games = kivo_test::DataFiles("roms", {".bin", ".md", ".gen", ".smd"});
  return games.empty() ? std::filesystem::path() : games.front();
}

#define REQUIRE_GAME() \
  if (Game().empty()) GTEST_SKIP() << "no game in " << kivo_test::DataDir() / "roms" << " (set KIVO_DATA)"

const char* kScript = R"(-- Draws a box and text over the game; after 90 frames it saves a new
-- version of itself and holds the frames (passes without a frame) until
-- the script window runs the saved version.
local me = debug.getinfo(1, 'S').source:sub(2)
local saving = true
print('version 1')
gui.register(function()
  gui.box(10, 60, 170, 96, '#00004080', 'yellow')
  gui.text(16, 66, 'Kivo script overlay v1')
  gui.text(16, 78, 'frame ' .. emu.framecount(), 'cyan')
end)
if saving then
  for i = 1, 90 do emu.frameadvance() end
  local f = io.open(me, 'r') local text = f:read('*a') f:close()
  text = text:gsub('version 1', 'version 2'):gsub('overlay v1', 'overlay v2'):gsub('saving = true', 'saving = false')
  f = io.open(me, 'w') f:write(text) f:close()
  while true do emu.wait() end
end
)";

TEST(ScriptWindow, DrawsOverTheGameAndReloadsTheSavedScript) {
  const std::string why = WhyProgramCannotRun();
  if (!why.empty()) GTEST_SKIP() << why;
  REQUIRE_GAME();
  const std::filesystem::path rom = Game();
  const std::string script = TempPath("reload.lua"), shot = TempPath("script.png");
  std::ofstream(script, std::ios::binary) << kScript;
  const ProgramRun run =
      RunProgram({rom.string(), "-lua", script, "--test-frames", "600", "--test-no-sound", "--test-capture", shot});
  const size_t v1 = run.output.find("version 1"), v2 = run.output.find("version 2");
  ASSERT_NE(v1, std::string::npos) << run.output;
  ASSERT_NE(v2, std::string::npos) << "the saved script was not reloaded:\n" << run.output;
  EXPECT_LT(v1, v2);
  Image image;
  ASSERT_TRUE(image.Load(shot)) << shot;
  // The script window lies beside the picture: the window is wider, the
  // picture where it was.
  ASSERT_GT(image.width, 640);
  // The picture is doubled at (0, 16): the box's yellow top edge at picture
  // line 60 is window line 136, its left edge at column 10 window column 20.
  for (auto [x, y] : {std::pair{60, 136}, {21, 150}, {200, 137}}) {
    const uint32_t p = image.At(x, y);
    EXPECT_GT(p >> 16, 200u) << x << "," << y;
    EXPECT_GT((p >> 8) & 0xFF, 200u) << x << "," << y;
    EXPECT_LT(p & 0xFF, 60u) << x << "," << y;
  }
}

// The "kivo-test: script" lines of a run, in order, without the positions.
std::vector<std::string> ScriptStates(const std::string& output) {
  std::vector<std::string> states;
  std::stringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("kivo-test: script ", 0) != 0) continue;
    line = line.substr(18);
    states.push_back(line.substr(0, line.find(" stopx=")));
  }
  return states;
}

std::string WhyActionsCannotRun() {
  std::string why = WhyProgramCannotRun();
  if (why.empty() && !kivo_test::OnPath("xdotool")) why = "xdotool is not installed";
  return why;
}

// Waits (up to 20 s) until the state file holds the text.
std::string WaitFor(const std::string& state, const std::string& text) {
  return "i=0; while [ $i -lt 200 ] && ! grep -q " + kivo_test::Quote(text) + " " + kivo_test::Quote(state) +
         " 2>/dev/null; do sleep 0.1; i=$((i+1)); done\n";
}

// Moves the pointer to window coordinates of the state file's fields and
// clicks: fx, fy are the field names, dx, dy added to them.
std::string ClickAt(const std::string& state, const std::string& fx, const std::string& fy, int dx, int dy) {
  return "x=$(sed -n 's/.* " + fx + "=\\([0-9]*\\).*/\\1/p' " + kivo_test::Quote(state) + ")\n" +
         "y=$(sed -n 's/.* " + fy + "=\\([0-9]*\\).*/\\1/p' " + kivo_test::Quote(state) + ")\n" +
         "xdotool windowfocus --sync \"$wid\"\n"
         "xdotool mousemove --window \"$wid\" $((x + " + std::to_string(dx) + ")) $((y + " + std::to_string(dy) +
         "))\nsleep 0.3\nxdotool click 1\nsleep 0.3\n";
}

// Ends the program should it still run after the given seconds (a run
// whose frames stopped, for example because a key paused the game).
std::string EndWithin(int seconds) {
  return "i=0; while kill -0 $pid 2>/dev/null && [ $i -lt " + std::to_string(seconds * 10) +
         " ]; do sleep 0.1; i=$((i+1)); done\nkill $pid 2>/dev/null\n";
}

// Gives the window the keyboard and presses Escape until the state file
// tells the script window closed: on a loaded machine the window may take
// the keyboard only some time after it was focused.
std::string EscUntilClosed(const std::string& state) {
  return "n=0; while [ $n -lt 8 ] && ! grep -q closed " + kivo_test::Quote(state) +
         "; do xdotool windowfocus --sync \"$wid\"; sleep 0.5; xdotool key Escape; i=0; "
         "while [ $i -lt 10 ] && ! grep -q closed " + kivo_test::Quote(state) +
         "; do sleep 0.1; i=$((i+1)); done; n=$((n+1)); done\n";
}

TEST(ScriptWindow, StopStopsTheRunningScriptAndRunIsOfferedAgain) {
  const std::string why = WhyActionsCannotRun();
  if (!why.empty()) GTEST_SKIP() << why;
  REQUIRE_GAME();
  const std::string script = TempPath("loop.lua"), state = TempPath("state.txt"), shot = TempPath("stopped.png");
  std::ofstream(script, std::ios::binary) << "print('looping')\n"
                                             "while true do\n"
                                             "  gui.text(16, 40, 'script running at frame ' .. emu.framecount())\n"
                                             "  emu.frameadvance()\n"
                                             "end\n";
  // The run's frames are counted between main-loop passes, so the program
  // ends only once the script has let go of the loop; should the click go
  // astray, the actions end the program after their waits.
  const ProgramRun run = RunProgramWithActions(
      {Game().string(), "-lua", script, "--test-frames", "120", "--test-no-sound", "--test-capture", shot,
       "--test-script-state", state},
      WaitFor(state, "stop=1 caption=Restart") + "sleep 1\n" + ClickAt(state, "stopx", "stopy", 0, 0) +
          WaitFor(state, "stop=0 caption=Run ") + EndWithin(10));
  const auto states = ScriptStates(run.output);
  ASSERT_GE(states.size(), 2u) << run.output;
  EXPECT_EQ(states.front(), "stop=1 caption=Restart") << run.output;
  EXPECT_EQ(states.back(), "stop=0 caption=Run") << run.output;
  EXPECT_NE(run.output.find("looping"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("user clicked stop button"), std::string::npos) << run.output;
  // The frame-advance loop ended with the stop, and the game ran on.
  EXPECT_NE(run.output.find("script terminated"), std::string::npos) << run.output;
  EXPECT_EQ(run.Value("script_windows"), "1");
  EXPECT_GT(run.Number("frames"), 60);
  Image image;
  EXPECT_TRUE(image.Load(shot)) << shot;
}

// Scripts that hold the main loop: one catches its own termination in a
// loop, one is busy in allocating library calls (few instructions, much
// time), and three set their own debug hook (Lua keeps one hook a thread)
// before they loop. Stop ends each while the window answers: the script
// window offers Run again and the File menu opens under the pointer. One
// that catches is ended by force, or earlier by a tick outside its
// protected call (the one the allocator asks for when the loop has been
// held long, which depends on the machine's load); the others are never
// forced.
struct HoldingScript {
  const char* name;
  const char* source;
  bool catches;
};

class HoldingScripts : public ::testing::TestWithParam<HoldingScript> {};

TEST_P(HoldingScripts, StopEndsTheScriptAndTheWindowAnswers) {
  const std::string why = WhyActionsCannotRun();
  if (!why.empty()) GTEST_SKIP() << why;
  REQUIRE_GAME();
  const HoldingScript& h = GetParam();
  const std::string script = TempPath(std::string(h.name) + ".lua"), state = TempPath(std::string(h.name) + ".txt"),
                    marks = TempPath(std::string(h.name) + "-marks.txt");
  std::ofstream(script, std::ios::binary) << h.source;
  const std::string q = kivo_test::Quote(marks);
  const ProgramRun run = RunProgramWithActions(
      {Game().string(), "-lua", script, "--test-frames", "240", "--test-no-sound", "--test-script-state", state},
      WaitFor(state, "stop=1 caption=Restart") + "sleep 1\n" + ClickAt(state, "stopx", "stopy", 0, 0) +
          WaitFor(state, "stop=0 caption=Run ") + ClickMark(marks, "menu-File") +
          WaitForMark(marks, "menu-Save_State") + "cp " + q + " " + q + ".open\n" +
          "xdotool mousemove --window \"$wid\" 300 300\nsleep 0.3\nxdotool click 1\n" + EndWithin(60) +
          // A program that no longer answers does not answer SIGTERM either.
          "sleep 2\nkill -9 $pid 2>/dev/null\n",
      {"KIVO_TEST_UI_MARKS=" + marks});
  const auto states = ScriptStates(run.output);
  ASSERT_FALSE(states.empty()) << run.output;
  EXPECT_EQ(states.back(), "stop=0 caption=Run") << run.output;
  EXPECT_NE(run.output.find("user clicked stop button"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("script terminated"), std::string::npos) << run.output;
  if (!h.catches) {
    EXPECT_EQ(run.output.find(kLuaForcedEndText), std::string::npos) << run.output;
  }
  // The menu opened after the stop, and the game then ran to its end.
  const std::string open = ReadFileText(marks + ".open");
  EXPECT_NE(open.find("menu-Save_State "), std::string::npos) << open;
  EXPECT_EQ(run.Number("frames"), 240) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, HoldingScripts,
    ::testing::Values(HoldingScript{"CatchingLoop",
                                    "print('catching')\nwhile true do pcall(function() while true do end end) end\n",
                                    true},
                      HoldingScript{"AllocationLoop",
                                    "print('allocating')\nwhile true do local s = string.rep('x', 2^24) end\n",
                                    false},
                      HoldingScript{"HooksOff", "print('hooks off')\ndebug.sethook() while true do end\n", false},
                      HoldingScript{"LineHook",
                                    "print('line hook')\n"
                                    "local c = 0 debug.sethook(function() c = c + 1 end, 'l') while true do end\n",
                                    false},
                      HoldingScript{"HooksOffCatching",
                                    "print('hooks off, catching')\n"
                                    "debug.sethook() while true do pcall(function() while true do end end) end\n",
                                    true}),
    [](const ::testing::TestParamInfo<HoldingScript>& info) { return std::string(info.param.name); });

TEST(ScriptWindow, AFileDroppedOnTheWindowRunsThere) {
  const std::string why = WhyActionsCannotRun();
  if (!why.empty()) GTEST_SKIP() << why;
  REQUIRE_GAME();
  const std::string script = TempPath("dropped.lua"), state = TempPath("drop-state.txt");
  std::ofstream(script, std::ios::binary) << "print('dropped script ran')\n"
                                             "gui.register(function() gui.text(10, 10, 'dropped') end)\n";
  const ProgramRun run = RunProgramWithActions(
      {Game().string(), "--test-command", "1222", "--test-drop-script", script, "--test-frames", "240",
       "--test-no-sound", "--test-script-state", state},
      EndWithin(30));
  EXPECT_NE(run.output.find("dropped script ran"), std::string::npos) << run.output;
  // It ran in the window it was dropped on: the main window would have
  // opened a second one.
  EXPECT_EQ(run.Value("script_windows"), "1") << run.output;
  const auto states = ScriptStates(run.output);
  ASSERT_FALSE(states.empty()) << run.output;
  EXPECT_EQ(states.back(), "stop=1 caption=Restart") << run.output;
}

// The shell text of the last frame line of a --test-hash-trace file.
std::string LastFrame(const std::string& trace) {
  return "$(grep '^frame=' " + kivo_test::Quote(trace) + " 2>/dev/null | tail -n 1)";
}

// The frames wait for the keys: the game is paused (or a script holds the
// frames) until the key under test has been pressed, so no run ends before
// its key.
TEST(ScriptWindow, EscClosesAnEmptyWindowAndLeavesOneWithAScript) {
  const std::string why = WhyActionsCannotRun();
  if (!why.empty()) GTEST_SKIP() << why;
  REQUIRE_GAME();
  {
    // The menu's empty window takes the keyboard when it opens. The game is
    // paused first: Esc, the game's pause key, must close the window and
    // leave the game paused. Then Esc, the window gone, goes to the game
    // and resumes it (pressed again should the key be lost, once no frame
    // followed for 10 s).
    const std::string state = TempPath("esc-empty.txt"), trace = TempPath("esc-trace.txt"),
                      seen = TempPath("esc-seen.txt");
    const std::string q = kivo_test::Quote(seen);
    const ProgramRun run = RunProgramWithActions(
        {Game().string(), "--test-command", std::to_string(ID_PAUSE), "--test-command",
         std::to_string(ID_NEW_LUA_SCRIPT_WINDOW), "--test-frames", "60",
         "--test-no-sound", "--test-script-state", state, "--test-hash-trace", trace},
        WaitFor(state, "caption=Run") + "open=\"" + LastFrame(trace) + "\"\n" + EscUntilClosed(state) +
            "sleep 0.5\nclosed=\"" + LastFrame(trace) + "\"\necho \"open=$open\" > " + q +
            "\necho \"closed=$closed\" >> " + q +
            "\nn=0; while [ $n -lt 4 ] && [ \"" + LastFrame(trace) +
            "\" = \"$closed\" ]; do xdotool key Escape; i=0; while [ $i -lt 100 ] && [ \"" + LastFrame(trace) +
            "\" = \"$closed\" ]; do sleep 0.1; i=$((i+1)); done; n=$((n+1)); done\n" + EndWithin(60));
    EXPECT_EQ(run.Value("script_windows"), "0") << run.output;
    // No frame ran while the window was open or as it closed: its Esc
    // never reached the game.
    const std::string frames = ReadFileText(seen);
    const size_t open = frames.find("open="), closed = frames.find("\nclosed=");
    ASSERT_NE(closed, std::string::npos) << frames;
    EXPECT_EQ(frames.substr(open + 5, closed - open - 5), frames.substr(closed + 8, frames.size() - closed - 9))
        << frames;
    // Resumed, the game ran to the end.
    EXPECT_EQ(run.Number("frames"), 60) << run.output;
    EXPECT_EQ(run.Value("paused"), "0") << run.output;
  }
  {
    // The script holds the frames until the test has pressed Esc.
    const std::string script = TempPath("esc.lua"), state = TempPath("esc-script.txt"), flag = TempPath("esc-done");
    std::ofstream(script, std::ios::binary) << "emu.registerafter(function() end)\n"
                                               "local flag = " << "'" << flag << "'\n"
                                               "while true do\n"
                                               "  local f = io.open(flag) if f then f:close() break end\n"
                                               "  emu.wait()\n"
                                               "end\n";
    // A click on the window's title bar gives it the keyboard.
    const ProgramRun run = RunProgramWithActions(
        {Game().string(), "-lua", script, "--test-frames", "300", "--test-no-sound", "--test-script-state", state},
        WaitFor(state, "caption=Restart") + ClickAt(state, "left", "top", 120, 8) + "xdotool key Escape\n" +
            "sleep 0.5\ntouch " + kivo_test::Quote(flag) + "\n" + EndWithin(60));
    EXPECT_EQ(run.Value("script_windows"), "1") << run.output;
    EXPECT_EQ(run.Value("paused"), "0") << run.output;
    EXPECT_EQ(run.Number("frames"), 300) << run.output;
    const auto states = ScriptStates(run.output);
    ASSERT_FALSE(states.empty()) << run.output;
    EXPECT_EQ(states.back(), "stop=1 caption=Restart") << run.output;
  }
}

}  // namespace
