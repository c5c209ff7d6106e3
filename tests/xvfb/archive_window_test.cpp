// Games opened from zip archives in the real program: a zip with one game
// starts it at once, a zip with two asks with the "Choose File" dialog (the
// test answers it with the second line) and runs the chosen one, and a zip
// that holds only a text file says it holds no game. The runs from an
// archive match runs of the same ROM opened directly: the same title and the
// same machine frame after frame.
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

constexpr int kFrames = 40;

// The frames' hashes of a --test-hash-trace file, in frame order.
std::vector<std::string> FrameHashes(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("frame=", 0) != 0) continue;
    const size_t space = line.find(' ');
    const unsigned frame = static_cast<unsigned>(std::stoul(line.substr(6, space - 6)));
    if (out.size() <= frame) out.resize(frame + 1);
    out[frame] = line.substr(space + 6);
  }
  return out;
}

struct GameRun {
  ProgramRun run;
  std::vector<std::string> hashes;
};

GameRun RunGame(const std::string& name, const std::string& rom, const std::vector<std::string>& env = {}) {
  GameRun g;
  const std::string trace = TempPath(name + ".trace");
  g.run = RunProgram({"--test-no-sound", "--test-frames", std::to_string(kFrames), "--test-hash-trace", trace,
                      "-rom", rom},
                     env);
  g.hashes = FrameHashes(trace);
  return g;
}

// A zip of the files (stored by their base names) in the test's folder.
std::string MakeZip(const std::string& name, const std::vector<fs::path>& files) {
  const std::string zip = TempPath(name);
  std::string cmd = "zip -q -j " + kivo_test::Quote(zip);
  for (const fs::path& f : files) cmd += " " + kivo_test::Quote(f.string());
  int rc = -1;
  kivo_test::CommandOutput(cmd, &rc);
  return rc == 0 ? zip : "";
}

class ArchiveWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = WhyProgramCannotRun();
    if (!why.empty()) GTEST_SKIP() << why;
    if (!kivo_test::OnPath("zip")) GTEST_SKIP() << "zip is not installed (scripts/install-deps.sh)";
    // The data folder's first two games, in the order of their names.
    const auto roms = kivo_test::DataFiles("roms", {".bin", ".md", ".gen", ".smd"});
    if (roms.size() < 2)
      GTEST_SKIP() << "fewer than two ROMs in " << kivo_test::DataDir() / "roms" << " (set KIVO_DATA)";
    first_ = fs::absolute(roms[0]);
    second_ = fs::absolute(roms[1]);
  }

  // The run from the archive is the game's own run.
  static void ExpectSameGame(const GameRun& fromZip, const GameRun& direct) {
    ASSERT_EQ(fromZip.run.exitCode, 0) << fromZip.run.output;
    ASSERT_EQ(direct.run.exitCode, 0) << direct.run.output;
    EXPECT_EQ(fromZip.run.Number("frames"), kFrames);
    EXPECT_EQ(fromZip.run.Value("title"), direct.run.Value("title"));
    // (Frame 0 is traced only when a pass sees the game before its first
    // frame, as after the dialog.)
    int compared = 0;
    for (size_t f = 1; f < direct.hashes.size() && f < fromZip.hashes.size(); ++f) {
      if (direct.hashes[f].empty() || fromZip.hashes[f].empty()) continue;
      EXPECT_EQ(fromZip.hashes[f], direct.hashes[f]) << "frame " << f;
      ++compared;
    }
    EXPECT_GE(compared, kFrames - 5);
  }

  fs::path first_, second_;
};

TEST_F(ArchiveWindow, AZipWithOneGameStartsItAtOnce) {
  const std::string zip = MakeZip("one.zip", {first_});
  ASSERT_FALSE(zip.empty());
  // A chooser answer that would cancel: the dialog must not be asked.
  const GameRun fromZip = RunGame("one", zip, {"KIVO_TEST_CHOOSER_ANSWER=-1"});
  const GameRun direct = RunGame("one-direct", first_.string());
  ExpectSameGame(fromZip, direct);
  EXPECT_EQ(fromZip.run.Value("title").find("Idle"), std::string::npos) << fromZip.run.Value("title");
}

TEST_F(ArchiveWindow, AZipWithTwoGamesAsksAndRunsTheChosenOne) {
  // Stored second first: the dialog lists its candidates by name.
  const std::string zip = MakeZip("two.zip", {second_, first_});
  ASSERT_FALSE(zip.empty());
  const std::string shot = (fs::path(KIVO_SHOTS_DIR) / "choose_file.png").string();
  fs::create_directories(KIVO_SHOTS_DIR);
  fs::remove(shot);
  const GameRun fromZip =
      RunGame("two", zip, {"KIVO_TEST_CHOOSER_ANSWER=1", "KIVO_TEST_CHOOSER_CAPTURE=" + shot});
  const GameRun direct = RunGame("two-direct", second_.string());
  ExpectSameGame(fromZip, direct);
  // Not the first game: its frames are another machine's.
  const GameRun other = RunGame("two-other", first_.string());
  int same = 0;
  for (size_t f = 1; f < other.hashes.size() && f < fromZip.hashes.size(); ++f)
    same += !other.hashes[f].empty() && other.hashes[f] == fromZip.hashes[f];
  EXPECT_LT(same, kFrames / 2) << "the run from the archive has the first game's frames";
  // The dialog showed over the window: its title bar (blue) at the top left.
  Image img;
  ASSERT_TRUE(img.Load(shot)) << "the Choose File dialog did not show";
  const uint32_t title = img.At(100, 8);
  EXPECT_GT(title & 0xFF, (title >> 16) & 0xFF) << std::hex << title;
}

TEST_F(ArchiveWindow, AZipWithoutAGameSaysSo) {
  const fs::path text = TempPath("readme.txt");
  std::ofstream(text) << "not a game\n";
  const std::string zip = MakeZip("nogame.zip", {text});
  ASSERT_FALSE(zip.empty());
  const ProgramRun run = RunProgram({"--test-no-sound", "--test-frames", "20", "-rom", zip},
                                    {"KIVO_TEST_BOX_ANSWER=ok", "KIVO_TEST_CHOOSER_ANSWER=0"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("message box \"Nothing to load!\": 1"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("message box \"Nothing to load!\" text: The archive " + zip + " holds no game: it has only readme.txt."),
            std::string::npos)
      << run.output;
  // No game runs.
  EXPECT_EQ(run.Number("frames"), 0) << run.output;
  EXPECT_NE(run.Value("title").find("Idle"), std::string::npos) << run.Value("title");
}

}  // namespace
