// The memory tools' windows beside a running homebrew game: RAM search
// narrows work RAM to the bytes that change every frame, RAM watch shows one
// of them changing, a patch code from the Game Genie / Patch dialog holds
// it, and bytes typed into the hex editor land in work RAM. Each window is
// read back into a PNG file in the build folder (tests/xvfb/shots).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "program_run.h"
#include "support/data.h"

namespace {

TEST(ToolWindowsXvfb, SearchWatchPatchAndHexEditorWorkOnARunningGame) {
  const std::string why = WhyProgramCannotRun();
  if (!why.empty()) GTEST_SKIP() << why;
  const std::filesystem::path rom = kivo_test::DataDir() / "roms" / "cavestory.bin";
  if (!std::filesystem::exists(rom)) GTEST_SKIP() << "no " << rom << " (set KIVO_DATA)";
  const std::filesystem::path shots = KIVO_SHOTS_DIR;
  std::filesystem::create_directories(shots);
  const std::string search = (shots / "ram_search.png").string(), watch = (shots / "ram_watch.png").string(),
                    patch = (shots / "patch_codes.png").string(), hex = (shots / "hex_editor.png").string();
  for (const auto& s : {search, watch, patch, hex}) std::filesystem::remove(s);
  std::string script = "30 open search\n";
  for (int f = 31; f <= 40; ++f) script += std::to_string(f) + " search-changed\n";
  script += "42 report-search\n"
            "45 shot " + search + "\n"
            "46 close\n"
            "47 open watch\n"
            "48 watch-first\n"
            "50 report-watch\n"
            "51 report-ram watch_then first\n"
            "53 report-ram watch_now first\n"
            "55 shot " + watch + "\n"
            "56 close\n"
            "57 open patch\n"
            "58 patch-first 0000\n"
            "60 report-ram held_first first\n"
            "90 report-ram held_later first\n"
            "92 shot " + patch + "\n"
            "93 close\n"
            "94 open hex\n"
            "97 hex-goto FF0021\n"
            "98 report-ram hex_before FF0021\n"
            "99 hex-type 4\n"
            "100 report-nibble\n"
            "101 hex-type F\n"
            "102 report-ram hex_after FF0021\n"
            "104 shot " + hex + "\n"
            "105 patch-clear\n";  // the game's close writes no .pat file
  const std::string file = TempPath("tools.script");
  std::ofstream(file) << script;
  // The watch list's save question at the end is answered No.
  const ProgramRun run = RunProgram({rom.string(), "--test-frames", "110", "--test-no-sound", "--test-script", file},
                                    {"KIVO_TEST_BOX_ANSWER=no"});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  // Ten searches for "changed since the last search": a few bytes are left.
  const long count = run.Number("search_count");
  EXPECT_GT(count, 0) << run.output;
  EXPECT_LT(count, 2000) << run.output;
  ASSERT_FALSE(run.Value("search_first").empty()) << run.output;
  EXPECT_NE(run.Value("search_first"), "0") << "no changing byte in work RAM\n" << run.output;
  // The watch holds that byte, which goes on changing.
  EXPECT_EQ(run.Number("watch_count"), 1) << run.output;
  EXPECT_NE(run.Number("watch_then"), run.Number("watch_now")) << run.output;
  // The patch code holds it at 0 frame after frame.
  EXPECT_EQ(run.Number("held_first"), 0) << run.output;
  EXPECT_EQ(run.Number("held_later"), 0) << run.output;
  // Typing 4 and F in the hex editor wrote 0x4F into work RAM; between the
  // two the 4 was pending.
  EXPECT_EQ(run.Number("hex_nibble"), 4) << run.output;
  EXPECT_EQ(run.Number("hex_after"), 0x4F) << run.output;
  // Each window was drawn over the game and read back.
  for (const auto& s : {search, watch, patch, hex}) {
    Image image;
    EXPECT_TRUE(image.Load(s)) << s;
    EXPECT_GE(image.width, 320) << s;
  }
}

}  // namespace
