// A game whose start is refused (a 32X cartridge without the 32X boot ROMs)
// leaves the saved settings as they were: the message box's loop runs
// while the window settles, and the recent list and game folder are put
// back, so the exit save writes the same Kivo.cfg.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program_run.h"

namespace fs = std::filesystem;

namespace {


TEST(RefusedStart, ChangesNoSavedSetting) {
  REQUIRE_PROGRAM();
  const fs::path cart = fs::path(KIVO_MARS_IMAGES_DIR) / "cart.32x";
  if (!fs::exists(cart)) GTEST_SKIP() << "the 32X test cartridge was not assembled";
  const fs::path folder = fs::path(TempPath("refused")).parent_path() / "refused";
  fs::remove_all(folder);
  fs::create_directories(folder);
  // The settings of an ordinary run, saved at its exit.
  const std::vector<std::string> env = {"KIVO_TEST_SAVE_CONFIG=1", "KIVO_TEST_BOX_ANSWER=ok"};
  RunProgram({"--test-frames", "20", "--test-no-sound"}, env, folder.string());
  const std::string before = ReadFileText((folder / "Kivo.cfg").string());
  ASSERT_NE(before.find("Screen Scale Factor=2"), std::string::npos) << before;
  // The boot ROM settings name files that are not there.
  const ProgramRun run = RunProgram({cart.string(), "--test-frames", "20", "--test-no-sound"}, env, folder.string());
  EXPECT_NE(run.output.find("message box \"Error\" text: Your 32X bios files aren't correctly configured"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.Value("title"), "Kivo Quenrath mod - Idle");
  EXPECT_EQ(ReadFileText((folder / "Kivo.cfg").string()), before);
  fs::remove_all(folder);
}

}  // namespace
