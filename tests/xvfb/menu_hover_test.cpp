// The menu bar under the pointer as a user meets it: a click opens a menu,
// and moving over a submenu's entry opens that submenu without a click.
// While a menu is open the game is held, and the "Paused" mark says so;
// once a click beside the menu closes it the mark goes and the game runs on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program_run.h"
#include "support/data.h"
#include "support/shell.h"

namespace fs = std::filesystem;

namespace {


TEST(MenuHover, ASubmenuOpensUnderThePointerAndTheHeldGameShowsPaused) {
  if (const std::string why = WhyClicksCannotRun(); !why.empty()) GTEST_SKIP() << why;
  const auto roms = kivo_test::DataFiles("roms", {".bin", ".md", ".gen"});
  if (roms.empty()) GTEST_SKIP() << "no ROMs under " << kivo_test::DataDir() << " (set KIVO_DATA)";
  const std::string marks = (fs::path(ActionsFolder()) / "marks.txt").string();
  fs::remove(marks);
  // The marks are copied at each step, so the test reads how far the run
  // got; a click on the picture closes the menus at the end.
  const std::string q = kivo_test::Quote(marks);
  const std::string seen = "cp " + q + " " + q + ".seen\n";
  const std::string actions = ClickMark(marks, "menu-File") + HoverMark(marks, "menu-Save_State") +
                              WaitForMark(marks, "menu-Quick_Save") + "cp " + q + " " + q + ".open\n" +
                              "xdotool mousemove --window \"$wid\" 300 300\nsleep 0.3\nxdotool click 1\n" +
                              WaitUntilUnmarked(marks, "paused-mark") + seen +
                              WaitForExit();
  fs::remove(marks + ".open");
  fs::remove(marks + ".seen");
  const ProgramRun run = RunProgramWithActions({roms.front().string(), "--test-frames", "400", "--test-no-sound"},
                                               actions, {"KIVO_TEST_UI_MARKS=" + marks});
  const std::string open = ReadFileText(marks + ".open");
  // Hovering opened the submenu: its entries were drawn, with the mark.
  EXPECT_NE(open.find("menu-Quick_Save "), std::string::npos) << open;
  EXPECT_NE(open.find("paused-mark "), std::string::npos) << open;
  // Closed again: no mark, and the game ran its frames to the end.
  const std::string after = ReadFileText(marks + ".seen");
  EXPECT_EQ(after.find("paused-mark "), std::string::npos) << after;
  EXPECT_EQ(run.Number("frames"), 400) << run.output;
}

}  // namespace
