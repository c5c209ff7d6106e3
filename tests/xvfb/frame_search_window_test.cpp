// The frame search keys in the real program: three steps forward, one back
// and the result, from the hotkeys a user set in Kivo.cfg. The step counts
// and the result show on screen, the machine goes back to the search's
// frames, and every frame seen again has the same machine as the first time
// (the keys are bound to no pad, so no pad is held and a frame's machine
// depends on its number alone).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program_run.h"
#include "support/data.h"

namespace fs = std::filesystem;

namespace {

TEST(FrameSearchWindow, TheSearchKeysStepBackAndTakeTheResult) {
  REQUIRE_PROGRAM();
  auto roms = kivo_test::DataFiles("roms", {".bin"});
  if (roms.empty()) GTEST_SKIP() << "no ROMs in the data folder (KIVO_DATA)";
  const fs::path folder = TempPath("frame-search");
  fs::create_directories(folder);
  // Ctrl+E, Ctrl+F and Ctrl+W: key code 0, Ctrl (2), the virtual key. No
  // pad is bound to E, F, W or Ctrl by default, so the keys hold no button.
  std::ofstream(folder / "Kivo.cfg", std::ios::binary)
      << "[Input]\r\nFrameSearchNextKey=0,2,69\r\nFrameSearchPrevKey=0,2,70\r\nFrameSearchEndKey=0,2,87\r\n";
  const std::string trace = TempPath("search.trace");
  // The result pauses the game; Escape (Pause) lets it run on to the end.
  // Had the result not paused, Escape would pause the game instead, and the
  // run would never reach its last frame.
  ProgramRun run = RunProgram({"--test-no-sound", "--test-frames", "300", "--test-hash-trace", trace, "--test-keys",
                               "80:ctrl+e,95:ctrl+e,110:ctrl+e,125:ctrl+f,140:ctrl+w,170:Escape", "-rom",
                               roms.front().string()},
                              {}, folder.string());
  ASSERT_EQ(run.exitCode, 0) << run.output;

  const HashTrace t = ReadHashTrace(trace);
  const std::vector<std::string> want = {"0 frame search", "1 frame search", "2 frame search", "1 frame search",
                                         "Frame search result"};
  std::vector<size_t> at;
  for (size_t i = 0; i < t.messages.size() && at.size() < want.size(); ++i)
    if (t.messages[i] == want[at.size()]) at.push_back(t.messageAt[i]);
  ASSERT_EQ(at.size(), want.size()) << "the search messages in order";

  // The first step's trial frame ran from the search's start S (S + 1 at
  // the first message, or a little later when the pass ran on); the result
  // stands after one frame with the starting pads and the trial frame, S + 2.
  ASSERT_GT(at[0], 0u);
  ASSERT_GT(at[4], 0u);
  const unsigned firstStep = t.frames[at[0] - 1].first;
  const unsigned result = t.frames[at[4] - 1].first;
  EXPECT_LE(result, firstStep + 1);
  unsigned furthest = 0;
  for (size_t i = 0; i + 1 < at[4]; ++i) furthest = std::max(furthest, t.frames[i].first);
  EXPECT_GT(furthest, result) << "the steps went back to the search's frames";

  const HashTrace::Repeats again = t.RepeatedFrames();
  EXPECT_TRUE(again.differing.empty()) << again.differing.size() << " frames seen again with another machine, the first "
                                       << (again.differing.empty() ? 0 : again.differing.front());
  EXPECT_GE(again.count, 3);
  EXPECT_EQ(run.Number("frames"), 300) << "the game ran on after the result's pause";
}

}  // namespace
