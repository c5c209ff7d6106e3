// The "Change" buttons of Options -> Directories and Options -> Bios/Misc
// Files in the real window: the chooser opens over the options dialog, is
// drawn with a "Choose" button (it picks what exists), and answers clicks
// and Escape; the options dialog then takes the choice (or keeps its field)
// and closes with its own buttons. Its Help button's box shows over it the
// same way. The test clicks where the program says its controls are drawn
// (KIVO_TEST_UI_MARKS): a control only gets a place by being drawn.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/command_ids.h"
#include "program_run.h"
#include "support/shell.h"

namespace fs = std::filesystem;

namespace {

struct ChooserCase {
  const char* what;
  int command;
  int row;                    // the field whose Change button is clicked
  std::vector<const char*> steps;  // marks clicked in the chooser; "Escape" presses the key
  const char* close;          // the options dialog's button then clicked
  const char* expected;       // the Kivo.cfg line written at exit (names relative to the folder);
                              // "": the chosen folder and file appear nowhere
};

// Both choosers pick what exists (a folder, a boot ROM): their button says
// "Choose", never "Save".
constexpr const char* kAcceptMark = "file-accept-Choose";

TEST(PathChooser, ChangeOpensAChooserThatIsDrawnAndAnswered) {
  if (const std::string why = WhyClicksCannotRun(); !why.empty()) GTEST_SKIP() << why;
  const fs::path folder = ActionsFolder();
  fs::create_directories(folder / "chosen");
  std::ofstream(folder / "bios.bin") << "boot";
  const std::string dir = folder.string() + "/";
  const ChooserCase cases[] = {
      {"a folder for WAV dumps", ID_DIRECTORIES, 3, {"file-folder-chosen", "file-accept"}, "paths-ok",
       "Dump path=chosen/"},
      {"a CD boot ROM", ID_BIOS_MISC_FILES, 4, {"file-entry-bios.bin", "file-accept"}, "paths-ok",
       "USA CD Bios=bios.bin"},
      {"the chooser cancelled with Escape", ID_DIRECTORIES, 3, {"Escape"}, "paths-ok", ""},
      {"the chooser cancelled with its button", ID_BIOS_MISC_FILES, 4, {"file-cancel"}, "paths-ok", ""},
  };
  for (const ChooserCase& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(folder / "Kivo.cfg");
    const std::string marks = (folder / "marks.txt").string(), shot = (folder / "chooser.png").string();
    fs::remove(marks);
    fs::remove(shot);
    // The chooser is read back in its twelfth interface frame: the steps
    // wait for the picture.
    std::string actions = ClickMark(marks, "paths-change-" + std::to_string(c.row)) + WaitForMark(marks, "file-cancel") +
                          "cp " + kivo_test::Quote(marks) + " " + kivo_test::Quote(marks + ".chooser") + "\n" +
                          WaitForFile(shot);
    for (const char* step : c.steps)
      // The key is held across a drawn frame: a press and release that
      // land in one frame's events would be seen as neither.
      actions += std::string(step) == "Escape" ? "xdotool keydown Escape\nsleep 0.15\nxdotool keyup Escape\nsleep 0.5\n"
                                               : ClickMark(marks, step);
    // Once the chooser has closed, the options dialog's button; should a
    // click go astray the program is ended: it then reports nothing.
    actions += WaitUntilUnmarked(marks, "file-cancel") + ClickMark(marks, c.close) +
               WaitForExit();
    const ProgramRun run =
        RunProgramWithActions({"--test-frames", "20", "--test-no-sound", "--test-command", std::to_string(c.command)},
                              actions,
                              {"KIVO_TEST_UI_MARKS=" + marks, "KIVO_TEST_DIALOG_CAPTURE=" + shot,
                               "KIVO_TEST_SAVE_CONFIG=1"});
    // The program went on after the dialogs and ended by itself.
    EXPECT_NE(run.output.find("kivo-test: frames="), std::string::npos) << run.output;
    // The chooser was drawn (and read back while it showed).
    EXPECT_TRUE(fs::exists(shot));
    const std::string chooser = ReadFileText(marks + ".chooser");
    EXPECT_NE(chooser.find(std::string(kAcceptMark) + " "), std::string::npos) << chooser;
    EXPECT_EQ(chooser.find("file-accept-Save"), std::string::npos) << chooser;
    const std::string cfg = ReadFileText((folder / "Kivo.cfg").string());
    ASSERT_FALSE(cfg.empty());
    std::string expected = c.expected;
    if (!expected.empty()) {
      expected.insert(expected.find('=') + 1, dir);
      EXPECT_NE(cfg.find(expected + "\n"), std::string::npos) << cfg;
    } else {
      EXPECT_EQ(cfg.find(dir + "chosen"), std::string::npos) << cfg;
      EXPECT_EQ(cfg.find(dir + "bios.bin"), std::string::npos) << cfg;
    }
  }
}

// The dialogs' Help button without a manual program: the box that says so
// shows in the window (and is answered there), not only on the terminal.
TEST(PathChooser, HelpWithoutAManualShowsItsBox) {
  if (const std::string why = WhyClicksCannotRun(); !why.empty()) GTEST_SKIP() << why;
  const fs::path folder = ActionsFolder();
  const std::string marks = (folder / "marks.txt").string();
  fs::remove(marks);
  const std::string actions = ClickMark(marks, "dialog-help") + ClickMark(marks, "box-OK") +
                              ClickMark(marks, "paths-cancel") +
                              WaitForExit();
  const ProgramRun run = RunProgramWithActions(
      {"--test-frames", "20", "--test-no-sound", "--test-command", std::to_string(ID_DIRECTORIES)}, actions,
      {"KIVO_TEST_UI_MARKS=" + marks});
  EXPECT_NE(run.output.find("message box \"info\" text: You need to configure the Manual Path to have help"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("message box \"info\": 1"), std::string::npos) << run.output;  // OK clicked
  EXPECT_NE(run.output.find("kivo-test: frames="), std::string::npos) << run.output;
}

}  // namespace
