// The sound logging commands and the small switches, through the window's
// command dispatch as the menu sends them: each one does its work (a file
// on disk, a flag flipped) and says on screen what happened or why not.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/memory.h"
#include "host/file_dialog.h"
#include "frontend/menu.h"
#include "debug/hooks.h"
#include "host/capture.h"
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
  EXPECT_EQ(Run(ID_WAV_DUMP).rfind("Starting to dump WAV sound (" + DumpPath, 0), 0u);
  EXPECT_TRUE(WavDumping);
  EXPECT_EQ(MainMenu.Root.Find(ID_WAV_DUMP)->Label(), "Stop WAV Dump");
  for (int i = 0; i < 120; ++i) RunOneUpdate();
  EXPECT_EQ(Run(ID_WAV_DUMP).rfind("WAV dump stopped (" + DumpPath, 0), 0u);
  EXPECT_FALSE(WavDumping);
  EXPECT_EQ(MainMenu.Root.Find(ID_WAV_DUMP)->Label(), "Start WAV Dump");
  auto files = FilesWithExtension(folder, ".wav");
  ASSERT_EQ(files.size(), 1u);
  // 44-byte header, then 120 frames of stereo 16-bit samples (735 a frame,
  // 882 for a game that runs at 50 frames a second).
  const uint64_t frame = (SystemFlags.Pal ? 882u : 735u) * 4u;
  auto size = fs::file_size(files[0]);
  std::printf("WAV dump of 120 frames: %llu bytes\n", static_cast<unsigned long long>(size));
  EXPECT_GE(size, 44u + 120u * frame);
  EXPECT_LE(size, 44u + 122u * frame);
  std::ifstream in(files[0], std::ios::binary);
  char head[4];
  in.read(head, 4);
  EXPECT_EQ(std::string(head, 4), "RIFF");
}

// A little-endian number of the bytes at p.
uint32_t Le(const std::string& s, size_t p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[p + static_cast<size_t>(i)]);
  return v;
}

// Reads a RIFF WAVE file as a player would: the RIFF size, a PCM "fmt "
// chunk and the "data" chunk, each within the file. The data's bytes, or
// why the file cannot be played.
std::string WavData(const fs::path& file, int& channels, uint32_t& rate, std::string& why) {
  std::ifstream in(file, std::ios::binary);
  const std::string s((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (s.size() < 12 || s.compare(0, 4, "RIFF") != 0 || s.compare(8, 4, "WAVE") != 0) return why = "no RIFF WAVE", "";
  if (Le(s, 4, 4) != s.size() - 8) return why = "RIFF size " + std::to_string(Le(s, 4, 4)), "";
  bool format = false;
  for (size_t at = 12; at + 8 <= s.size();) {
    const std::string id = s.substr(at, 4);
    const uint32_t size = Le(s, at + 4, 4);
    if (size > s.size() - at - 8) return why = id + " chunk runs past the end", "";
    if (id == "fmt ") {
      if (size < 16 || Le(s, at + 8, 2) != 1 || Le(s, at + 22, 2) != 16) return why = "not 16-bit PCM", "";
      channels = static_cast<int>(Le(s, at + 10, 2));
      rate = Le(s, at + 12, 4);
      if (Le(s, at + 20, 2) != 2u * static_cast<uint32_t>(channels) || Le(s, at + 16, 4) != rate * 2 * channels)
        return why = "inconsistent block size or byte rate", "";
      format = true;
    } else if (id == "data") {
      if (!format) return why = "data before fmt", "";
      return s.substr(at + 8, size);
    }
    at += 8 + size + (size & 1);
  }
  return why = "no data chunk", "";
}

// The chips run with the game whether a sound device plays or not: the dump
// takes their frames either way.
TEST_F(ActionsToolsTest, WavDumpWithoutASoundDeviceWritesAPlayableFile) {
  REQUIRE_GAME(*this);
  SoundEnd();
  ASSERT_FALSE(SoundOutput.Initialised);
  DumpPath = folder.string() + "/";
  EXPECT_EQ(Run(ID_WAV_DUMP).rfind("Starting to dump WAV sound (", 0), 0u);
  for (int i = 0; i < 60; ++i) RunOneUpdate();
  EXPECT_EQ(Run(ID_WAV_DUMP).rfind("WAV dump stopped (", 0), 0u);
  auto files = FilesWithExtension(folder, ".wav");
  ASSERT_EQ(files.size(), 1u);
  int channels = 0;
  uint32_t rate = 0;
  std::string why;
  const std::string data = WavData(files[0], channels, rate, why);
  ASSERT_TRUE(why.empty()) << why;
  EXPECT_EQ(channels, 2);
  EXPECT_EQ(rate, 44100u);
  // 60 frames of stereo samples, 735 a frame or 882 at 50 frames a second
  // (give or take the frame of the command).
  const size_t frame = (SystemFlags.Pal ? 882u : 735u) * 4u;
  EXPECT_GE(data.size(), 60u * frame);
  EXPECT_LE(data.size(), 62u * frame);
  EXPECT_EQ(data.size() % 4, 0u);
}

TEST_F(ActionsToolsTest, GymDumpOfARunningGameWritesRegisterRecords) {
  REQUIRE_GAME(*this);
  DumpGymPath = folder.string() + "/";
  EXPECT_EQ(Run(ID_GYM_DUMP).rfind("Starting to dump GYM sound (" + DumpGymPath, 0), 0u);
  EXPECT_EQ(MainMenu.Root.Find(ID_GYM_DUMP)->Label(), "Stop GYM Dump");
  for (int i = 0; i < 120; ++i) RunOneUpdate();
  EXPECT_EQ(Run(ID_GYM_DUMP).rfind("GYM dump stopped (" + DumpGymPath, 0), 0u);
  auto files = FilesWithExtension(folder, ".gym");
  ASSERT_EQ(files.size(), 1u);
  auto size = fs::file_size(files[0]);
  std::printf("GYM dump of 120 frames: %llu bytes\n", static_cast<unsigned long long>(size));
  // The register snapshot, then at least one end-of-frame byte per frame.
  EXPECT_GE(size, static_cast<uintmax_t>(kGymSnapshotBytes) + 120u);
}

// Each kind of output file goes to the folder Options -> Directories set for
// it, given relative to the program's folder as a user may type it, and the
// message names the file where it went.
TEST_F(ActionsToolsTest, OutputFilesGoToTheirFoldersAndTheMessagesSayWhere) {
  REQUIRE_GAME(*this);
  struct Kind {
    const char* what;
    std::string* folderSetting;
    std::vector<int> commands;  // with frames run between them
    const char* extension;
    const char* message;  // the start of the message that names the file
  } kinds[] = {
      {"WAV dump", &DumpPath, {ID_WAV_DUMP, ID_WAV_DUMP}, ".wav", "WAV dump stopped ("},
      {"GYM dump", &DumpGymPath, {ID_GYM_DUMP, ID_GYM_DUMP}, ".gym", "GYM dump stopped ("},
      {"screen shot", &ScreenShotPath, {ID_SCREEN_SHOT}, ScreenshotUsePng ? ".png" : ".bmp", "Screen shot 0 saved ("},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.what);
    const std::string sub = std::string("out-") + (k.extension + 1) + "/";
    fs::create_directories(folder / sub);
    const std::string saved = *k.folderSetting;
    *k.folderSetting = sub;
    std::string message;
    for (int id : k.commands) {
      message = Run(id);
      for (int i = 0; i < 10; ++i) RunOneUpdate();
    }
    *k.folderSetting = saved;
    const auto files = FilesWithExtension(folder / sub, k.extension);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(FilesWithExtension(folder, k.extension).empty()) << "a file in the program's folder";
    EXPECT_EQ(message, k.message + files[0].string() + ")");
  }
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
