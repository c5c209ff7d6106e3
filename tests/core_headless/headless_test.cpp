// kivo-headless ROM [--frames N]: what it prints and how it ends.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/archive_maker.h"
#include "support/data.h"
#include "tests/core/temp_dir.h"
#include "support/shell.h"

namespace {

// Runs the kivo-headless program through the shell and checks its exit code and printed text.
// Headless builds the command line and returns both in an Outcome, and Temp makes zero-filled
// input files in one directory per process. The expected codes are 0 for a game that ran, 1 for a
// file that cannot be played and 2 for a wrong command line. Tests that need real games ask for
// the "roms" data first; the others make all their input themselves.
struct Outcome {
  int exitCode;
  std::string output;  // stdout and stderr
};

using kivo_test::Quote;

Outcome Headless(const std::vector<std::string>& args) {
  std::string cmd = Quote(KIVO_HEADLESS_PATH);
  // Quoting keeps blanks and the bar in ARCHIVE|MEMBER from being read by the shell.
  for (const auto& a : args) cmd += " " + Quote(a);
  // Added unquoted, since the shell itself must act on it; refusals are then found whichever
  // stream they are printed on.
  cmd += " 2>&1";
  Outcome r{-1, ""};
  r.output = kivo_test::CommandOutput(cmd, &r.exitCode);
  return r;
}

// Creates the file or empties an existing one, then writes the given number of zero bytes. The
// stream closes on return, so the caller can use the path at once. Size 0 gives an empty file.
std::filesystem::path Temp(const std::string& name, size_t size) {
  static const std::filesystem::path dir = kivo_test::MakeProcessTempDir("kivo_headless_");
  auto p = dir / name;
  std::ofstream f(p, std::ios::binary);
  std::vector<char> bytes(size, 0);
  f.write(bytes.data(), bytes.size());
  return p;
}

using HeadlessRunner = ::testing::Test;

TEST_F(HeadlessRunner, PrintsTheHeaderAndStepsFrames) {
  KIVO_REQUIRE_DATA("roms");
  auto roms = kivo_test::DataFiles("roms", {".bin", ".md", ".smd"});
  ASSERT_FALSE(roms.empty());
  const auto& rom = roms.front();
  std::vector<uint8_t> bytes = kivo_test::ReadFileBytes(rom);
  char crc[32];
  // zlib computes the expected value from the file's bytes, independently of the program under
  // test.
  std::snprintf(crc, sizeof crc, "0x%08lX",
                crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
  Outcome r = Headless({rom.string()});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::string stem = rom.filename().string();
  // Cuts at the first full stop, not the last: "a.b.bin" gives "a". A name without one is kept
  // whole.
  stem = stem.substr(0, stem.find('.'));
  // 60 is the number of frames run when --frames is not given.
  for (const std::string& text :
       {std::string("Overseas name"), std::string("Regions"), "\"" + stem + "\"", std::string(crc),
        std::string("Computed checksum"), std::string("Ran 60 frames")})
    EXPECT_NE(r.output.find(text), std::string::npos) << "missing " << text << " in\n" << r.output;
  Outcome shortRun = Headless({rom.string(), "--frames", "3"});
  EXPECT_EQ(shortRun.exitCode, 0);
  EXPECT_NE(shortRun.output.find("Ran 3 frames"), std::string::npos) << shortRun.output;
}

TEST_F(HeadlessRunner, BadInputEndsWithAClearMessage) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    const char* message;
  };
  // The huge file is one byte over the limit of 0x800000. "ten" and "-1" are both refused with a
  // message naming the option, while an option with no value after it brings up the usage text.
  // The folder case uses the system's temporary directory because it surely exists.
  const std::vector<Case> cases = {
      {"no arguments", {}, 2, "usage:"},
      {"missing file", {"/nonexistent/kivo/game.bin"}, 1, "cannot open the file"},
      {"a folder", {std::filesystem::temp_directory_path().string()}, 1, "it is a folder, not a game file"},
      {"empty file", {Temp("empty.bin", 0).string()}, 1, "the file is empty"},
      {"over 8 MB", {Temp("huge.bin", 0x800001).string()}, 1, "larger than 8 MB"},
      {"bad frame count", {Temp("ok.bin", 0x400).string(), "--frames", "ten"}, 2, "--frames"},
      {"negative frame count", {Temp("ok.bin", 0x400).string(), "--frames", "-1"}, 2, "--frames"},
      {"frame count missing", {Temp("ok.bin", 0x400).string(), "--frames"}, 2, "usage:"},
  };
  for (const Case& c : cases) {
    Outcome r = Headless(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ":\n" << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << c.name << ":\n" << r.output;
  }
}

// Games inside archives are opened through the archive front end: the only
// game is taken, a named member is taken, several games without a name, or
// an archive with no game, end with a message that says so.
TEST_F(HeadlessRunner, OpensGamesInsideArchives) {
  KIVO_REQUIRE_DATA("roms");
  auto roms = kivo_test::DataFiles("roms", {".bin"});
  // The 7z archive needs two games, so that picking one by name can be told from taking the first.
  ASSERT_GE(roms.size(), 2u);
  const std::vector<uint8_t> a = kivo_test::ReadFileBytes(roms[0]), b = kivo_test::ReadFileBytes(roms[1]);
  const std::string gameA(a.begin(), a.end()), gameB(b.begin(), b.end());
  char crcA[64], crcB[64];
  // The label is part of the expected text, so the number has to appear on the CRC-32 line and not
  // just somewhere in the output.
  std::snprintf(crcA, sizeof crcA, "CRC-32                 0x%08lX", crc32(0L, a.data(), static_cast<uInt>(a.size())));
  std::snprintf(crcB, sizeof crcB, "CRC-32                 0x%08lX", crc32(0L, b.data(), static_cast<uInt>(b.size())));
  // The marker file itself is not used; creating it is a way to learn the directory that Temp
  // keeps to itself.
  const auto dir = Temp("marker", 0).parent_path();
  const auto one = dir / "one.zip", two = dir / "two.7z", docs = dir / "docs.zip";
  MakeArchive(one, "zip", {{"readme.txt", "about"}, {"game.bin", gameA}});
  MakeArchive(two, "7z", {{"first.bin", gameA}, {"second.bin", gameB}});
  MakeArchive(docs, "zip", {{"readme.txt", "about"}});
  // The zip with a readme beside its game runs without a member name, because the text file does
  // not count as a game. The named member must print the second game's CRC. The same archive
  // without a name is refused with both candidates and the form to use.
  struct Case {
    std::string file;
    int exitCode;
    std::vector<std::string> texts;
  } cases[] = {
      {one.string(), 0, {crcA, "Ran 3 frames"}},
      {two.string() + "|second.bin", 0, {crcB, "Ran 3 frames"}},
      {two.string(), 1, {"holds 2 files", "first.bin", "second.bin", "ARCHIVE|MEMBER"}},
      {docs.string(), 1, {"holds no game: it has only readme.txt"}},
  };
  for (const Case& c : cases) {
    Outcome r = Headless({c.file, "--frames", "3"});
    EXPECT_EQ(r.exitCode, c.exitCode) << c.file << ":\n" << r.output;
    for (const std::string& t : c.texts) EXPECT_NE(r.output.find(t), std::string::npos) << t << " in\n" << r.output;
  }
}

// A cue sheet taken out of an archive that leads to no disc is named in the
// refusal as the user named it, the archive and the member, never as the
// temporary file it was read from.
TEST_F(HeadlessRunner, ACueSheetInsideAnArchiveIsNamedAsTheUserKnowsIt) {
  const auto dir = Temp("marker", 0).parent_path();
  const auto pack = dir / "pack.zip";
  // The sheet is the archive's one member, so the z.bin it names cannot be found.
  MakeArchive(pack, "zip", {{"z.cue", "FILE \"z.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"}});
  const std::string named = pack.string() + "|z.cue";
  Outcome r = Headless({named});
  EXPECT_EQ(r.exitCode, 1) << r.output;
  // The whole sentence is matched, so a temporary path in place of the archive and member would
  // fail here.
  EXPECT_NE(r.output.find("the cue sheet \"" + named + "\" names the data file \"z.bin\", which cannot be found or read"),
            std::string::npos)
      << r.output;
}

}  // namespace
