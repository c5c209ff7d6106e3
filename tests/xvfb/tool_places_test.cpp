// RAM Search and RAM Watch in the default window: each opens beside the
// picture, the second apart from the first, and a window the user drags is
// remembered in Kivo.cfg and opens there the next time.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "host/command_ids.h"
#include "program_run.h"
#include "tool_marks.h"
#include "support/data.h"
#include "support/shell.h"

namespace fs = std::filesystem;
using kivo_test::Box;
using kivo_test::WindowOf;

namespace {

TEST(ToolPlaces, RamSearchAndRamWatchOpenBesideThePictureApartAndADraggedOneIsRemembered) {
  if (const std::string why = WhyClicksCannotRun(); !why.empty()) GTEST_SKIP() << why;
  const auto roms = kivo_test::DataFiles("roms", {".bin", ".md", ".gen"});
  if (roms.empty()) GTEST_SKIP() << "no ROMs under " << kivo_test::DataDir() << " (set KIVO_DATA)";
  const fs::path folder = ActionsFolder();
  fs::remove(folder / "Kivo.cfg");
  const std::string marks = (folder / "marks.txt").string(), q = kivo_test::Quote(marks);
  // The run ends once the actions make the file "done" (the program then
  // reports and saves its configuration), so the drag never races the
  // game's frames.
  const std::string done = (folder / "done").string();
  fs::remove(done);
  const std::vector<std::string> args = {roms.front().string(), "--test-frames", "@" + done, "--test-no-sound",
                                         "--test-command", std::to_string(ID_RAM_SEARCH), "--test-command",
                                         std::to_string(ID_RAM_WATCH)};
  const std::vector<std::string> env = {"KIVO_TEST_UI_MARKS=" + marks, "KIVO_TEST_SAVE_CONFIG=1"};
  // First run: both open; RAM Watch's title bar is dragged 30 pixels right
  // and down, and the marks are read once RAM Watch's corner has moved as
  // far (a minute at most: a drag that went astray is seen below).
  fs::remove(marks);
  const std::string corner = "awk '$1==\"tool-RamWatch-corner\"{print $2, $3}' ";
  const std::string draggedCorner = "awk '$1==\"tool-RamWatch-corner\"{print $2+30, $3+30}' ";
  const std::string drag =
      WaitForMark(marks, "tool-RamSearch") + WaitForMark(marks, "tool-RamWatch-corner") + "cp " + q + " " + q +
      ".first\n"
      "set -- $(awk '$1==\"tool-RamWatch-origin\"{print $2+40, $3+8}' " + q + ")\n"
      "xdotool windowfocus --sync \"$wid\"\nxdotool mousemove --window \"$wid\" \"$1\" \"$2\"\nsleep 0.3\n"
      "xdotool mousedown 1\nsleep 0.2\nxdotool mousemove --window \"$wid\" $(($1 + 15)) $(($2 + 15))\nsleep 0.2\n"
      "xdotool mousemove --window \"$wid\" $(($1 + 30)) $(($2 + 30))\nsleep 0.3\nxdotool mouseup 1\n"
      "i=0; while [ $i -lt 600 ] && [ \"$(" + corner + q + ")\" != \"$(" + draggedCorner + q +
      ".first)\" ]; do sleep 0.1; i=$((i+1)); done\n"
      "cp " + q + " " + q + ".moved\ntouch " + kivo_test::Quote(done) + "\n";
  const ProgramRun first = RunProgramWithActions(args, drag, env);
  ASSERT_NE(first.output.find("kivo-test: frames="), std::string::npos) << first.output;
  const std::string opened = ReadFileText(marks + ".first");
  const Box search = WindowOf(opened, "RamSearch"), watch = WindowOf(opened, "RamWatch");
  ASSERT_EQ(first.Value("client"), "640x480");
  // Below the menu bar (the first window opens right under it, beside the
  // picture), neither over the picture (640 x 480 below the bar).
  const int bar = search.y;
  EXPECT_GT(bar, 10);
  EXPECT_LT(bar, 40);
  for (const Box& r : {search, watch}) {
    EXPECT_GE(r.x, 0);
    EXPECT_GE(r.y, bar);
    EXPECT_TRUE(r.x >= 640 || r.y >= bar + 480) << r.x << "," << r.y;
  }
  EXPECT_FALSE(search.x == watch.x && search.y == watch.y) << "RAM Watch opened over RAM Search";
  const Box moved = WindowOf(ReadFileText(marks + ".moved"), "RamWatch");
  EXPECT_EQ(moved.x, watch.x + 30);
  EXPECT_EQ(moved.y, watch.y + 30);
  const std::string cfg = ReadFileText((folder / "Kivo.cfg").string());
  const std::string line = "RamWatch Place=" + std::to_string(moved.x) + "," + std::to_string(moved.y) + "," +
                           std::to_string(moved.w) + "," + std::to_string(moved.h);
  EXPECT_NE(cfg.find(line), std::string::npos) << cfg;
  // Second run: RAM Watch opens where it was left.
  fs::remove(marks);
  fs::remove(done);
  const ProgramRun second = RunProgramWithActions(
      args, WaitForMark(marks, "tool-RamWatch-corner") + "cp " + q + " " + q + ".again\ntouch " +
                kivo_test::Quote(done) + "\n", env);
  const Box again = WindowOf(ReadFileText(marks + ".again"), "RamWatch");
  EXPECT_EQ(again.x, moved.x);
  EXPECT_EQ(again.y, moved.y);
  EXPECT_EQ(again.h, moved.h);
  fs::remove(folder / "Kivo.cfg");
}

}  // namespace
