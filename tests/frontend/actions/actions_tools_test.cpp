// The sound logging commands and the small switches, through the window's
// command dispatch as the menu sends them: each one does its work (a file
// on disk, a flag flipped) and says on screen what happened or why not.
#include <filesystem>
#include <fstream>

#include "core/memory.h"
#include "host/file_dialog.h"
#include "host/menu.h"
#include "debug/hooks.h"
#include "host/pacing.h"
#include "sound/gym.h"
#include "tests/frontend/actions/actions_fixture.h"

namespace {

namespace fs = std::filesystem;

class ActionsToolsTest : public ActionsTest {
 protected:
  void SetUp() override {
    ActionsTest::SetUp();
    SoundConnectHost();  // the dumps' messages and the output state, as the program has them
  }
};

std::vector<fs::path> FilesWithExtension(const fs::path& dir, const std::string& ext) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ext) out.push_back(e.path());
  return out;
}

TEST_F(ActionsToolsTest, WavDumpOfARunningGameWritesAWavFile) {
  REQUIRE_GAME(*this);
  DumpPath = folder.string() + "/";
  EXPECT_EQ(Run(ID_WAV_DUMP), "Starting to dump WAV sound");
  EXPECT_TRUE(WavDumping);
  EXPECT_EQ(MainMenu.Root.Find(ID_WAV_DUMP)->Label(), "Stop WAV Dump");
  for (int i = 0; i < 120; ++i) RunOneUpdate();
  EXPECT_EQ(Run(ID_WAV_DUMP), "WAV dump stopped");
  EXPECT_FALSE(WavDumping);
  EXPECT_EQ(MainMenu.Root.Find(ID_WAV_DUMP)->Label(), "Start WAV Dump");
  auto files = FilesWithExtension(folder, ".wav");
  ASSERT_EQ(files.size(), 1u);
  // 44-byte header, then 120 frames of 735 stereo 16-bit samples.
  auto size = fs::file_size(files[0]);
  std::printf("WAV dump of 120 frames: %llu bytes\n", static_cast<unsigned long long>(size));
  EXPECT_GE(size, 44u + 120u * 735u * 4u);
  EXPECT_LE(size, 44u + 122u * 735u * 4u);
  std::ifstream in(files[0], std::ios::binary);
  char head[4];
  in.read(head, 4);
  EXPECT_EQ(std::string(head, 4), "RIFF");
}

TEST_F(ActionsToolsTest, GymDumpOfARunningGameWritesRegisterRecords) {
  REQUIRE_GAME(*this);
  DumpGymPath = folder.string() + "/";
  EXPECT_EQ(Run(ID_GYM_DUMP), "Starting to dump GYM sound");
  EXPECT_EQ(MainMenu.Root.Find(ID_GYM_DUMP)->Label(), "Stop GYM Dump");
  for (int i = 0; i < 120; ++i) RunOneUpdate();
  EXPECT_EQ(Run(ID_GYM_DUMP), "GYM dump stopped");
  auto files = FilesWithExtension(folder, ".gym");
  ASSERT_EQ(files.size(), 1u);
  auto size = fs::file_size(files[0]);
  std::printf("GYM dump of 120 frames: %llu bytes\n", static_cast<unsigned long long>(size));
  // The register snapshot, then at least one end-of-frame byte per frame.
  EXPECT_GE(size, static_cast<uintmax_t>(kGymSnapshotBytes) + 120u);
}

TEST_F(ActionsToolsTest, DumpsWithoutAGameSayWhy) {
  DumpPath = DumpGymPath = folder.string() + "/";
  EXPECT_EQ(Run(ID_WAV_DUMP), "Load a game first to dump its sound");
  EXPECT_EQ(Run(ID_GYM_DUMP), "Load a game first to dump its sound");
  EXPECT_FALSE(WavDumping);
  EXPECT_FALSE(GymDumping);
  EXPECT_TRUE(FilesWithExtension(folder, ".wav").empty());
  EXPECT_TRUE(FilesWithExtension(folder, ".gym").empty());
}

TEST_F(ActionsToolsTest, PlayGymPlaysTheChosenFileAndStopsIt) {
  REQUIRE_GAME(*this);
  DumpGymPath = folder.string() + "/";
  Run(ID_GYM_DUMP);
  for (int i = 0; i < 30; ++i) RunOneUpdate();
  Run(ID_GYM_DUMP);
  auto files = FilesWithExtension(folder, ".gym");
  ASSERT_EQ(files.size(), 1u);
  // With a game the chips are the game's.
  EXPECT_EQ(Run(ID_PLAY_GYM), "Close the game first to play a GYM file");
  EXPECT_FALSE(GymPlaying);
  CloseRom();
  static std::string chosen;
  chosen = files[0].string();
  FileDialogHost = [](FileDialogKind kind, std::string& name, FileDialogRequest& r) {
    EXPECT_EQ(kind, FileDialogKind::kOpen);
    EXPECT_EQ(r.Filter.front().Patterns, "*.gym");
    name = chosen;
    return true;
  };
  EXPECT_EQ(Run(ID_PLAY_GYM), "Starting to play GYM");
  EXPECT_TRUE(GymPlaying);
  EXPECT_EQ(Run(ID_PLAY_GYM), "Stop playing GYM");
  EXPECT_FALSE(GymPlaying);
  // Sound off: nothing to play on.
  SoundEnabled = 0;
  EXPECT_EQ(Run(ID_PLAY_GYM), "Turn sound on first to play a GYM file");
  EXPECT_FALSE(GymPlaying);
  FileDialogHost = nullptr;
}

TEST_F(ActionsToolsTest, SwitchesFlipTheirSettingAndTheMenuMark) {
  REQUIRE_GAME(*this);
  struct {
    int id;
    std::function<int()> value;
  } rows[] = {
      {ID_NEVER_SKIP_FRAME, [] { return NeverSkipFrame; }},
      {ID_SRAM_ENABLED, [] { return static_cast<int>(SramState.SramEnabled); }},
      {ID_PROPER_ASPECT_RATIO, [] { return ProperAspectRatio; }},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.id);
    int before = r.value() != 0;
    EXPECT_EQ(Run(r.id), "");
    EXPECT_EQ(r.value() != 0, !before);
    // "SRAM Enabled" is in the menu only for games of at most 2 MB.
    if (r.id != ID_SRAM_ENABLED || RomSize <= 0x200000) {
      ASSERT_NE(MainMenu.Root.Find(r.id), nullptr);
      EXPECT_EQ(MainMenu.Root.Find(r.id)->Checked, !before);
    }
    Run(r.id);
    EXPECT_EQ(r.value() != 0, before != 0);
  }
}

TEST_F(ActionsToolsTest, DebugScreenCommandsShowAScreenAndHideItAgain) {
  REQUIRE_GAME(*this);
  for (int id : {int(ID_DEBUG_SCREEN_1), ID_DEBUG_SCREEN_1 + 2}) {
    Run(id);
    EXPECT_EQ(DebugScreenMode, id - ID_DEBUG_SCREEN_1 + 1);
    Run(id);
    EXPECT_EQ(DebugScreenMode, 0);
  }
  unsigned before = FrameCount;
  RunOneUpdate();
  EXPECT_EQ(FrameCount, before + 1);
}

TEST_F(ActionsToolsTest, AboutShowsTheProgramName) {
  platform.boxes.clear();
  Run(ID_ABOUT);
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0].rfind("Kivo", 0), 0u);
}

}  // namespace
