// A pick of the Open ROM dialog that cannot be obtained, in the real
// program: a zip whose game is over the 8 MB a game may have, and a file
// removed after the dialog closed. Each says why on the screen, as a game
// named on the command line does, and the running game runs on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program_run.h"
#include "support/data.h"
#include "support/shell.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFrames = 90;

struct PickCase {
  const char* what;
  std::string pick;
  bool removed;         // the file goes as the dialog closes
  std::string message;  // the on-screen message
};

TEST(OpenRomPickInTheWindow, APickThatCannotBeObtainedSaysWhyAndTheGameRunsOn) {
  REQUIRE_PROGRAM();
  if (!kivo_test::OnPath("zip")) GTEST_SKIP() << "zip is not installed (scripts/install-deps.sh)";
  auto roms = kivo_test::DataFiles("roms", {".bin", ".gen", ".smd", ".md"});
  if (roms.empty()) GTEST_SKIP() << "no ROMs under " << kivo_test::DataDir() << " (set KIVO_DATA)";
  const std::string rom = fs::absolute(roms.front()).string();
  const std::string big = TempPath("big.bin");
  std::ofstream(big, std::ios::binary) << std::string(9 << 20, '\0');
  const std::string zip = TempPath("big.zip");
  int rc = -1;
  kivo_test::CommandOutput("zip -q -j " + kivo_test::Quote(zip) + " " + kivo_test::Quote(big), &rc);
  ASSERT_EQ(rc, 0);
  const std::string gone = TempPath("gone.bin");
  fs::copy_file(rom, gone);
  const PickCase cases[] = {
      {"a member over the limit", zip, false,
       "the archive member \"big.bin\" holds 9437184 bytes, more than the 8 MB a game may have"},
      {"a file removed after the dialog closed", gone, true, "cannot open the file: no such file or directory"},
  };
  const ProgramRun direct = RunProgram({"--test-no-sound", "--test-frames", std::to_string(kFrames), rom});
  ASSERT_EQ(direct.exitCode, 0) << direct.output;
  for (const PickCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> args = {"--test-no-sound", "--test-frames", std::to_string(kFrames)};
    if (c.removed) args.push_back("--test-remove-picked");
    args.push_back(rom);
    const ProgramRun run = RunProgram(args, {"KIVO_TEST_COMMAND=40000", "KIVO_TEST_DIALOG_ANSWER=" + c.pick});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.Value("osd"), c.message) << run.output;
    EXPECT_EQ(run.output.find("message box \"Nothing to load!\""), std::string::npos) << run.output;
    // The game of the command line still runs, all its frames.
    EXPECT_EQ(run.Value("title"), direct.Value("title"));
    EXPECT_EQ(run.Number("frames"), kFrames);
    EXPECT_FALSE(fs::exists(gone) && c.removed);
  }
}

}  // namespace
