// The state slot keys in the real program: Ctrl+3 selects slot 3, F5 saves
// it, the game runs on, F8 loads it back. The slot messages show on screen,
// the slot file lands in the run's "Save path", and after the load the
// machine replays the same frames as after the save.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "program_run.h"
#include "support/data.h"

namespace fs = std::filesystem;

namespace {

// True when the box holds pixels that are not black (text drawn there).
bool HasText(const Image& img, int x0, int y0, int x1, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (img.At(x, y) != 0 && img.At(x, y) != 0xFFFFFFFF) return true;
  return false;
}

TEST(StateSlotWindow, SlotKeysSaveAndLoadWithTheirMessages) {
  const std::string why = WhyProgramCannotRun();
  if (!why.empty()) GTEST_SKIP() << why;
  auto roms = kivo_test::DataFiles("roms", {".bin"});
  if (roms.empty()) GTEST_SKIP() << "no ROMs in the data folder (KIVO_DATA)";
  const fs::path rom = roms.front();
  const fs::path states = fs::path(TempPath("states")) / "";
  const std::string trace = TempPath("slots.trace");
  fs::create_directories(KIVO_SHOTS_DIR);
  const std::string saved = (fs::path(KIVO_SHOTS_DIR) / "state-saved.png").string();
  const std::string loaded = (fs::path(KIVO_SHOTS_DIR) / "state-loaded.png").string();
  fs::remove(saved);
  fs::remove(loaded);

  ProgramRun run = RunProgram({"--test-no-sound", "--test-frames", "200", "--test-save-path", states.string(),
                               "--test-hash-trace", trace, "--test-keys", "60:ctrl+3,80:F5,150:F8", "--test-shot",
                               "90", saved, "--test-shot", "160", loaded, "-rom", rom.string()});
  ASSERT_EQ(run.exitCode, 0) << run.output;

  // The slot file of slot 3: the block and the empty movie trailer.
  const fs::path slotFile = states / (rom.stem().string() + ".ks3");
  ASSERT_TRUE(fs::exists(slotFile)) << slotFile;
  EXPECT_EQ(fs::file_size(slotFile), 213888u + 1);

  const HashTrace t = ReadHashTrace(trace);
  const std::vector<std::string> want = {"SLOT 3 [EMPTY]", "STATE 3 SAVED", "STATE 3 LOADED"};
  size_t next = 0, savedAt = 0, loadedAt = 0;
  for (size_t i = 0; i < t.messages.size() && next < want.size(); ++i) {
    if (t.messages[i] != want[next]) continue;
    if (next == 1) savedAt = t.messageAt[i];
    if (next == 2) loadedAt = t.messageAt[i];
    ++next;
  }
  ASSERT_EQ(next, want.size()) << "the slot messages in order";

  // After the load the frame counter is back where the save was, and every
  // frame seen again has the same machine as the first time. (A message is
  // traced after the frame of its pass, and a pass may run a frame after the
  // key's command.)
  ASSERT_GT(savedAt, 0u);
  ASSERT_GT(loadedAt, 1u);
  const unsigned frameAtSave = t.frames[savedAt - 1].first;
  const unsigned frameBeforeLoad = t.frames[loadedAt - 2].first;
  const unsigned frameAfterLoad = t.frames[loadedAt - 1].first;
  EXPECT_GT(frameBeforeLoad, frameAtSave + 5) << "the game ran on between the save and the load";
  EXPECT_LE(frameAfterLoad, frameAtSave + 1);
  EXPECT_GE(frameAfterLoad + 1, frameAtSave);
  const HashTrace::Repeats again = t.RepeatedFrames();
  EXPECT_TRUE(again.differing.empty()) << again.differing.size() << " frames seen again with another machine, the first "
                                       << (again.differing.empty() ? 0 : again.differing.front());
  EXPECT_GE(again.count, 5);

  // The save and load messages in the window's picture (bottom left, at
  // picture lines 204-222 whether it has 224 or 240 lines; the window shows
  // a picture line as two).
  int left = 0, top = 0, right = 0, bottom = 0;
  ASSERT_EQ(std::sscanf(run.Value("dst").c_str(), "%d,%d,%d,%d", &left, &top, &right, &bottom), 4) << run.output;
  const int scale = (right - left) / 320;
  for (const std::string& shot : {saved, loaded}) {
    Image img;
    ASSERT_TRUE(img.Load(shot)) << shot;
    EXPECT_TRUE(HasText(img, left + 16, top + 204 * scale, left + 200, top + 222 * scale)) << shot;
  }
}

}  // namespace
