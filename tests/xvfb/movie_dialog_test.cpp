// The movie dialogs in a real window: Play Movie and Record New Movie open
// over the running game from their commands, draw their fields, and a
// cancelled dialog lets the game run on.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "program_run.h"
#include "support/data.h"

namespace {

TEST(MovieDialogWindow, PlayAndRecordDialogsShowAndCancel) {
  const std::string why = WhyProgramCannotRun();
  if (!why.empty()) GTEST_SKIP() << why;
  auto roms = kivo_test::DataFiles("roms", {".bin"});
  if (roms.empty()) GTEST_SKIP() << "no ROMs in the data folder (KIVO_DATA)";
  struct Case {
    const char* command;
  };
  for (const Case c : {Case{"40501"}, Case{"40500"}}) {
    SCOPED_TRACE(c.command);
    const std::string png = TempPath(std::string("dialog") + c.command + ".png");
    ProgramRun run = RunProgram({"--test-no-sound", "--test-frames", "30", "--test-command", c.command, "-rom",
                                 roms.front().string()},
                                {"KIVO_TEST_DIALOG_CAPTURE=" + png, "KIVO_TEST_DIALOG_CANCEL=1"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.Number("frames"), 30);  // the game ran on after the cancel
    Image img;
    ASSERT_TRUE(img.Load(png));
    // The dialog at the window's top-left corner: its title bar is blue, its
    // body a plain dark grey.
    const uint32_t title = img.At(400, 12), body = img.At(440, 140);
    EXPECT_GT(title & 0xFF, (title >> 16) & 0xFF) << std::hex << title;
    EXPECT_EQ((body >> 16) & 0xFF, body & 0xFF) << std::hex << body;
    EXPECT_LT(body & 0xFF, 0x40u) << std::hex << body;
  }
}

// A movie file dropped on the Play Movie dialog becomes its movie file: the
// header fields (the length line) show the dropped movie, unlike the same
// dialog without the drop.
TEST(MovieDialogWindow, AFileDroppedOnPlayMovieIsParsed) {
  const std::string why = WhyProgramCannotRun();
  if (!why.empty()) GTEST_SKIP() << why;
  auto roms = kivo_test::DataFiles("roms", {".bin"});
  if (roms.empty()) GTEST_SKIP() << "no ROMs in the data folder (KIVO_DATA)";
  const std::string movie = TempPath("dropped.kmv");
  {
    std::string h(64, '\0');
    h.replace(0, 16, "Kivo Movie TESTA");
    h[16] = 7, h[20] = '3', h[21] = '6';
    h.replace(24, 5, "drop!");
    std::ofstream(movie, std::ios::binary) << h << std::string(3 * 4321, '\xff');
  }
  Image shots[2];
  for (int dropped = 0; dropped < 2; ++dropped) {
    const std::string png = TempPath("drop" + std::to_string(dropped) + ".png");
    std::vector<std::string> env = {"KIVO_TEST_DIALOG_CAPTURE=" + png, "KIVO_TEST_DIALOG_CANCEL=1"};
    if (dropped) env.push_back("KIVO_TEST_DIALOG_DROP=" + movie);
    ProgramRun run = RunProgram(
        {"--test-no-sound", "--test-frames", "30", "--test-command", "40501", "-rom", roms.front().string()}, env);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_TRUE(shots[dropped].Load(png));
  }
  // The length line, under the movie file field.
  int differ = 0;
  for (int y = 66; y < 86; ++y)
    for (int x = 10; x < 300; ++x) differ += shots[0].At(x, y) != shots[1].At(x, y);
  EXPECT_GT(differ, 20);
}

}  // namespace
