// The game and its tools side by side in the real window: RAM Search and
// RAM Watch opened in the default 640 x 480 window leave every pixel of the
// picture as it was, both lie wholly inside the grown window, their controls
// take clicks, closing them gives the window back its size, and a larger
// picture pushes them along. And the hotkeys while RAM Watch has the
// keyboard: with "Allow Background Input" frame advance runs one frame;
// without it the key is ignored and the screen says why.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/command_ids.h"
#include "host/hotkeys.h"
#include "program_run.h"
#include "tool_marks.h"
#include "support/data.h"
#include "support/shell.h"

namespace fs = std::filesystem;
using kivo_test::Box;
using kivo_test::WindowOf;
using kivo_test::Quote;

namespace {

bool Marked(const std::string& marks, const std::string& name) {
  std::stringstream lines(marks);
  std::string n;
  int a, b;
  while (lines >> n >> a >> b)
    if (n == name) return true;
  return false;
}

// "WIDTH=..." and "HEIGHT=..." of xdotool getwindowgeometry --shell.
std::pair<int, int> Geometry(const std::string& text) {
  int w = 0, h = 0;
  std::stringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("WIDTH=", 0) == 0) w = std::atoi(line.c_str() + 6);
    if (line.rfind("HEIGHT=", 0) == 0) h = std::atoi(line.c_str() + 7);
  }
  return {w, h};
}

// Action lines that wait (up to a minute, a safety net) until the window's
// size ($WIDTH, $HEIGHT) meets the shell test `condition`.
std::string WaitForGeometry(const std::string& condition) {
  return "i=0; while [ $i -lt 600 ]; do eval $(xdotool getwindowgeometry --shell \"$wid\"); [ " + condition +
         " ] && break; sleep 0.1; i=$((i+1)); done\n";
}

// Clicks a tool window's close button (the cross at its title bar's right end).
std::string CloseWindow(const std::string& marks, const std::string& name) {
  const std::string q = Quote(marks);
  return WaitForMark(marks, "tool-" + name + "-corner") + "set -- $(awk '$1==\"tool-" + name +
         "-corner\"{x=$2} $1==\"tool-" + name + "-origin\"{y=$3} END{print x-12, y+9}' " + q +
         ")\nxdotool mousemove --window \"$wid\" \"$1\" \"$2\"\nsleep 0.3\nxdotool click 1\nsleep 0.5\n";
}

TEST(ToolLayout, RamSearchAndRamWatchOpenBesideTheWholePictureAndTakeClicks) {
  if (const std::string why = WhyClicksCannotRun(); !why.empty()) GTEST_SKIP() << why;
  const fs::path folder = ActionsFolder();
  // No counters or messages over the picture: what changes is only what
  // the tools cover.
  std::ofstream(folder / "Kivo.cfg", std::ios::binary)
      << "[Options]\r\nMessage=0\r\nFrameCounterEnabled=0\r\nLagCounterEnabled=0\r\nShowInputEnabled=0\r\n";
  const std::string marks = (folder / "marks.txt").string(), q = Quote(marks);
  const std::string before = (folder / "before.png").string(), after = (folder / "after.png").string();
  const std::string open = (folder / "open-tools").string(), shoot = (folder / "shoot").string();
  const fs::path shots = KIVO_SHOTS_DIR;
  fs::create_directories(shots);
  for (const auto& f : {marks, before, after, open, shoot}) fs::remove(f);
  // The test picture stands still: any pixel of it that changes was covered.
  // Each step waits for what the one before did: the menu bar in the window
  // (the window's first size read, the picture shot, then the tools opened),
  // the tools laid out in the grown window (its size read, the shot after).
  const std::vector<std::string> args = {"--test-picture", "--test-no-sound", "--test-shot", "@" + open, before,
                                         "--test-command-after", "@" + open, "--test-command",
                                         std::to_string(ID_RAM_SEARCH), "--test-command", std::to_string(ID_RAM_WATCH),
                                         "--test-shot", "@" + shoot, after, "--test-frames", "100000"};
  const std::string geometry = "xdotool getwindowgeometry --shell \"$wid\" > ";
  const std::string toolsEnd = "set -- $(awk '$1==\"tool-RamSearch-corner\"||$1==\"tool-RamWatch-corner\"{if($2>x)x=$2; "
                               "if($3>y)y=$3} END{print x+0, y+0}' " + q + ")\n";
  const std::string actions =
      WaitForGeometry("$HEIGHT -gt 480") + geometry + q + ".small\ntouch " + Quote(open) + "\n" +
      WaitForMark(marks, "tool-RamSearch-corner") + WaitForMark(marks, "tool-RamWatch-corner") + toolsEnd +
      WaitForGeometry("$WIDTH -ge $1 -a $HEIGHT -ge $2") + geometry + q + ".grown\ncp " + q + " " + q +
      ".opened\ntouch " + Quote(shoot) + "\n" + WaitForFile(after)
      // RAM Search's "Not Equal To" and RAM Watch's "New", whose edit box opens.
      + ClickMark(marks, "search-operator-5") + WaitForMark(marks, "search-operator-5-chosen") + "cp " + q + " " + q +
      ".searched\n" + ClickMark(marks, "watch-new") + WaitForMark(marks, "watch-edit-cancel") + "cp " + q + " " + q +
      ".edit\n" + ClickMark(marks, "watch-edit-cancel") + WaitUntilUnmarked(marks, "watch-edit-cancel") +
      CloseWindow(marks, "RamWatch") + WaitUntilUnmarked(marks, "tool-RamWatch-corner") +
      CloseWindow(marks, "RamSearch") + WaitUntilUnmarked(marks, "tool-RamSearch-corner") +
      WaitForGeometry("$WIDTH -eq 640") + geometry + q + ".closed\nkill $pid\n";
  RunProgramWithActions(args, actions, {"KIVO_TEST_UI_MARKS=" + marks});

  // Both wholly inside the grown window, apart from each other and from the
  // picture (640 x 480 at the top-left corner, below the menu bar).
  const std::string opened = ReadFileText(marks + ".opened");
  const Box search = WindowOf(opened, "RamSearch"), watch = WindowOf(opened, "RamWatch");
  ASSERT_TRUE(search.Found() && watch.Found()) << opened;
  const auto [smallW, smallH] = Geometry(ReadFileText(marks + ".small"));
  const auto [grownW, grownH] = Geometry(ReadFileText(marks + ".grown"));
  ASSERT_EQ(smallW, 640);
  const int bar = smallH - 480;
  EXPECT_GT(bar, 10);
  auto overlap = [](const Box& a, const Box& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
  };
  const Box picture{0, bar, 640, 480};
  for (const Box& r : {search, watch}) {
    EXPECT_GE(r.x, 0);
    EXPECT_GE(r.y, bar);
    EXPECT_LE(r.x + r.w, grownW);
    EXPECT_LE(r.y + r.h, grownH);
    EXPECT_FALSE(overlap(r, picture)) << r.x << "," << r.y << " " << r.w << "x" << r.h;
  }
  EXPECT_FALSE(overlap(search, watch));
  // Their full sizes: neither was shrunk to fit.
  EXPECT_GE(search.w, 600);
  EXPECT_GE(search.h, 440);
  EXPECT_GE(watch.w, 440);
  EXPECT_GE(watch.h, 480);

  // The picture's pixels are those before the tools opened.
  Image a, b;
  ASSERT_TRUE(a.Load(before)) << before;
  ASSERT_TRUE(b.Load(after)) << after;
  fs::copy_file(after, shots / "tools_beside_picture.png", fs::copy_options::overwrite_existing);
  ASSERT_EQ(a.width, 640);
  ASSERT_EQ(a.height, 480);
  ASSERT_GE(b.width, 640);
  ASSERT_GE(b.height, 480);
  int changed = 0;
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) changed += a.At(x, y) != b.At(x, y);
  EXPECT_EQ(changed, 0) << "picture pixels covered or moved";

  // The clicks reached both windows' controls.
  EXPECT_TRUE(Marked(ReadFileText(marks + ".searched"), "search-operator-5-chosen"));
  EXPECT_TRUE(Marked(ReadFileText(marks + ".edit"), "watch-edit-cancel"));
  // Closed, they give the window back its size.
  const auto [closedW, closedH] = Geometry(ReadFileText(marks + ".closed"));
  EXPECT_EQ(closedW, 640);
  EXPECT_EQ(closedH, smallH);
  fs::remove(folder / "Kivo.cfg");
}

TEST(ToolLayout, AWindowSizeCommandMovesTheToolsWithThePicturesEdge) {
  REQUIRE_PROGRAM();
  const auto roms = kivo_test::DataFiles("roms", {".bin", ".md", ".gen"});
  if (roms.empty()) GTEST_SKIP() << "no ROMs under " << kivo_test::DataDir() << " (set KIVO_DATA)";
  const std::string marks = TempPath("scale-marks.txt"), script = TempPath("scale.script");
  fs::remove(marks);
  // RAM Search opens beside the 640-pixel picture, then "Window Size 3x".
  std::ofstream(script) << "30 open search\n90 command " << ID_WINDOW_SIZE_1X + 2 << "\n";
  const ProgramRun run = RunProgram({roms.front().string(), "--test-no-sound", "--test-frames", "200",
                                     "--test-script", script},
                                    {"KIVO_TEST_UI_MARKS=" + marks});
  ASSERT_EQ(run.Value("client"), "960x720") << run.output;
  const Box search = WindowOf(ReadFileText(marks), "RamSearch");
  ASSERT_TRUE(search.Found());
  EXPECT_EQ(search.x, 960);
}

struct FocusCase {
  const char* what;
  bool background;      // "Allow Background Input"
  unsigned advanced;    // frames run by one press of frame advance
  bool notice;          // the screen says why the key was ignored
};

TEST(ToolLayout, FrameAdvanceWithRamWatchFocusedRunsOneFrameWithBackgroundInput) {
  if (const std::string why = WhyClicksCannotRun(); !why.empty()) GTEST_SKIP() << why;
  const auto roms = kivo_test::DataFiles("roms", {".bin", ".md", ".gen"});
  if (roms.empty()) GTEST_SKIP() << "no ROMs under " << kivo_test::DataDir() << " (set KIVO_DATA)";
  const FocusCase cases[] = {
      {"background input on", true, 1, false},
      {"background input off", false, 0, true},
  };
  const fs::path folder = ActionsFolder();
  for (const FocusCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(folder / "Kivo.cfg", std::ios::binary)
        << "[Input]\r\nAllow Background Input=" << (c.background ? 1 : 0) << "\r\n";
    const std::string marks = (folder / "marks.txt").string(), q = Quote(marks);
    const std::string trace = (folder / "focus.trace").string(), t = Quote(trace);
    fs::remove(marks);
    fs::remove(trace);
    // Paused from the game's window (the picture clicked: no tool window has
    // the keyboard), then RAM Watch clicked and frame advance pressed.
    // The hotkeys are read once a pass: Escape is held until the window
    // shows "Paused", frame advance until the trace shows a frame after the
    // one before it or the notice (then a second shows whether any more
    // frames run).
    const std::string advanced = "[ $(grep -c '^frame=' " + t + ") -gt $(grep -c '^frame=' " + t +
                                 ".before) ] || grep -q 'Allow Background Input' " + t;
    const std::string actions =
        WaitForMark(marks, "tool-RamWatch-corner") + "sleep 1\n"
        "xdotool mousemove --window \"$wid\" 100 200\nsleep 0.3\nxdotool click 1\nsleep 0.5\n" +
        WaitUntilUnmarked(marks, "tool-RamWatch-focused") + "xdotool keydown Escape\n" +
        WaitForMark(marks, "paused-mark") + "xdotool keyup Escape\ncp " + t + " " + t + ".paused\n" +
        ClickMark(marks, "tool-RamWatch") + WaitForMark(marks, "tool-RamWatch-focused") + "cp " + q + " " + q +
        ".focused\nsleep 0.5\ncp " + t + " " + t + ".before\nxdotool keydown backslash\n"
        "i=0; while [ $i -lt 600 ] && ! { " + advanced + "; }; do sleep 0.1; i=$((i+1)); done\n"
        "xdotool keyup backslash\nsleep 1\ncp " + t + " " + t + ".after\nkill $pid\n";
    RunProgramWithActions({roms.front().string(), "--test-no-sound", "--test-hash-trace", trace, "--test-command",
                           std::to_string(ID_RAM_WATCH), "--test-frames", "100000"},
                          actions, {"KIVO_TEST_UI_MARKS=" + marks});
    ASSERT_TRUE(Marked(ReadFileText(marks + ".focused"), "tool-RamWatch-focused"));
    const HashTrace paused = ReadHashTrace(trace + ".paused"), before = ReadHashTrace(trace + ".before"),
                    after = ReadHashTrace(trace + ".after");
    ASSERT_FALSE(paused.frames.empty());
    ASSERT_FALSE(before.frames.empty());
    ASSERT_FALSE(after.frames.empty());
    // Paused: no frame ran between the pause and the press.
    EXPECT_EQ(before.frames.back().first, paused.frames.back().first);
    EXPECT_EQ(after.frames.back().first, before.frames.back().first + c.advanced);
    bool noticed = false;
    for (const std::string& m : after.messages) noticed |= m.find("Allow Background Input") != std::string::npos;
    EXPECT_EQ(noticed, c.notice);
  }
  fs::remove(folder / "Kivo.cfg");
}

}  // namespace
