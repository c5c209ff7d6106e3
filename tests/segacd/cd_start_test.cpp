// The CD start: the BIOS from its configured path, clear failures for a
// missing file or one that is no CD boot ROM, and a boot through the CD
// frames with the test boot ROM and disc, in which the main CPU releases the
// sub CPU and both exchange data through the gate array, word RAM and
// program RAM.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/main_bus.h"
#include "core/memory.h"
#include "core/rom.h"
#include "core/settings.h"
#include "cpu/m68k/m68k.h"
#include "core/start.h"
#include "core/system.h"
#include "host/sound_output.h"
#include "segacd/cd_frame.h"
#include "segacd/cd_image.h"
#include "segacd/cd_memory.h"
#include "segacd/cd_start.h"
#include "segacd/sub68k.h"
#include "core/temp_dir.h"
#include "rerecord/rerecord.h"
#include "test_disc.h"

namespace {

std::filesystem::path TempRoot() {
  static const std::filesystem::path d = kivo_test::MakeProcessTempDir("kivo_segacd_");
  return d;
}

std::filesystem::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
  auto path = TempRoot() / name;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return path;
}

class CdStart : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool init = false;
    if (!init) InitCoreAtProgramStart(), init = true;
    savedBramPath_ = BramPath;
    BramPath = TempRoot().string();  // backup RAM files of the discs go here
    SoundEnabled = 0;
    Country = 1;
    PerfectSynchro = 0;
  }
  void TearDown() override {
    CloseRom();
    UsaCdBiosPath.clear();
    BramPath = savedBramPath_;
  }
  std::string savedBramPath_;
};

TEST_F(CdStart, MissingBiosFailsWithItsMessage) {
  static std::string shown;
  Shell.MessageBox = [](const std::string& text, const std::string&, MessageBoxKind) { shown = text; };
  UsaCdBiosPath = (TempRoot() / "absent.bin").string();
  EXPECT_EQ(StartCdSystem(""), 0);
  EXPECT_EQ(shown, kCdBiosMessage);
  EXPECT_NE(CdStartError.find("cannot be read"), std::string::npos) << CdStartError;
  EXPECT_EQ(SystemFlags.CdStarted, 0);
  Shell.MessageBox = DefaultShellServices().MessageBox;
}

// A disc's first sector over a boot ROM's size and header: a disc image
// chosen as the BIOS by mistake (raw: the text after the sync and header).
std::vector<uint8_t> DiscAsBios(size_t at) {
  std::vector<uint8_t> b(0x20000, 0);
  std::memcpy(&b[at], "SEGADISCSYSTEM  ", 16);
  std::memcpy(&b[0x100], "SEGA MEGA DRIVE ", 16);
  return b;
}

TEST_F(CdStart, AFileThatIsNoBootRomIsRefused) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* why;
  } cases[] = {
      {"tiny.bin", std::vector<uint8_t>(0x400, 0), "not a CD boot ROM"},
      {"noheader.bin", std::vector<uint8_t>(0x20000, 0), "not a CD boot ROM"},
      {"disc.iso", DiscAsBios(0), "is a disc image, not a CD boot ROM"},
      {"disc-raw.bin", DiscAsBios(16), "is a disc image, not a CD boot ROM"},
  };
  for (const Case& c : cases) {
    UsaCdBiosPath = Write(c.name, c.bytes).string();
    EXPECT_EQ(StartCdSystem(""), 0) << c.name;
    EXPECT_NE(CdStartError.find(c.why), std::string::npos) << CdStartError;
    EXPECT_EQ(SystemFlags.CdStarted, 0);
    EXPECT_EQ(SystemFlags.LoadedGame, nullptr);
    EXPECT_EQ(RomSize, 0u);
  }
}

// The setting's default names the program's folder, not a file: the user
// is told that no BIOS is set, not that "./" cannot be read.
TEST_F(CdStart, ABiosSettingThatNamesNoFileSaysSo) {
  static std::string shown;
  Shell.MessageBox = [](const std::string& text, const std::string&, MessageBoxKind) { shown = text; };
  for (const std::string& setting : {std::string("./"), std::string(""), TempRoot().string()}) {
    shown.clear();
    UsaCdBiosPath = setting;
    EXPECT_EQ(StartCdSystem(""), 0) << setting;
    EXPECT_EQ(shown, kCdBiosMessage);
    EXPECT_EQ(CdStartError, "no CD BIOS file is set for this disc's region (\"USA CD Bios\" in Options -> Bios/Misc Files...)") << setting;
    EXPECT_EQ(SystemFlags.CdStarted, 0);
  }
  Shell.MessageBox = DefaultShellServices().MessageBox;
}

// An image shorter than a disc's system area is damaged or cut short: the
// start is refused with a warning, before the BIOS is looked at, and the
// image's file is closed again. One of 16 whole sectors starts.
TEST_F(CdStart, AnImageCutShortIsRefused) {
  test_disc::Images images;
  std::string why;
  if (!test_disc::LoadImages(images, &why)) GTEST_SKIP() << why;
  const std::vector<uint8_t> whole = test_disc::Build(images).user;
  UsaCdBiosPath = Write("boot.bin", images.boot).string();
  static std::vector<std::string> shown;
  Shell.MessageBox = [](const std::string& text, const std::string&, MessageBoxKind) { shown.push_back(text); };
  struct Case {
    size_t bytes;
    int sectors;
  } cases[] = {{0x110, 0}, {3000, 1}, {15 * 2048 + 2047, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    shown.clear();
    const auto cut = Write("cut.iso", std::vector<uint8_t>(whole.begin(), whole.begin() + c.bytes));
    EXPECT_EQ(StartCdSystem(cut.string()), 0);
    EXPECT_EQ(CdStartError, "the disc image \"" + cut.string() +
                                "\" is damaged or cut short: of the 16 sectors of a disc's system area it holds " +
                                std::to_string(c.sectors));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("is damaged or cut short"), std::string::npos) << shown[0];
    EXPECT_EQ(CdTrackTable[0].File, nullptr);
    EXPECT_EQ(SystemFlags.CdStarted, 0);
  }
  const auto enough = Write("enough.iso", std::vector<uint8_t>(whole.begin(), whole.begin() + 16 * 2048));
  EXPECT_EQ(StartCdSystem(enough.string()), 1) << CdStartError;
  Shell.MessageBox = DefaultShellServices().MessageBox;
}

// A cue sheet that leads to no disc image: opening it as a game says why in
// a warning, starts nothing, and the sheet is never run as a cartridge.
TEST_F(CdStart, ACueSheetThatLeadsToNoDiscSaysWhy) {
  test_disc::Images images;
  std::string why;
  if (!test_disc::LoadImages(images, &why)) GTEST_SKIP() << why;
  const auto dir = TempRoot() / "cues";
  std::filesystem::create_directories(dir / "inner");
  UsaCdBiosPath = Write("boot.bin", images.boot).string();
  test_disc::WriteFile(dir / "Disc.bin", std::vector<uint8_t>(20 * 2352, 0));  // no disc system text
  const auto good = test_disc::WriteBinCue(test_disc::Build(images), dir / "inner");
  static std::vector<std::pair<std::string, std::string>> shown;
  Shell.MessageBox = [](const std::string& text, const std::string& caption, MessageBoxKind) { shown.push_back({text, caption}); };
  const std::string track = "  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n";
  struct Case {
    const char* name;
    std::string sheet;
    std::string why;  // after the sheet's name
  } cases[] = {
      {"missing.cue", "FILE \"Not There.bin\" BINARY\n" + track,
       " names the data file \"Not There.bin\", which cannot be found or read"},
      {"outside.cue", "FILE \"../cues/inner/kivo_test_disc.bin\" BINARY\n" + track,
       " names the data file \"../cues/inner/kivo_test_disc.bin\" outside its own folder, which is not used"},
      {"none.cue", "REM no file\n" + track, " names no data file (a FILE line of type BINARY)"},
      {"audio-only.cue", "FILE \"a.mp3\" MP3\n  TRACK 01 AUDIO\n", " names no data file (a FILE line of type BINARY)"},
      {"not-a-disc.cue", "FILE \"disc.bin\" BINARY\n" + track,
       " names the data file \"disc.bin\", which is not a CD image"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    shown.clear();
    const auto cue = dir / c.name;
    std::ofstream(cue) << c.sheet;
    const std::string expected = "the cue sheet \"" + cue.string() + "\"" + c.why;
    EXPECT_EQ(CueSheetProblem(cue.string()), expected);
    EXPECT_EQ(LoadAndStartRom(cue.string()), -1);
    EXPECT_EQ(RomLoadError, expected);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, "T" + expected.substr(1) + ".");
    EXPECT_EQ(shown[0].second, "Cue File Warning");
    EXPECT_EQ(SystemFlags.CdStarted, 0);
    EXPECT_EQ(SystemFlags.GenesisStarted, 0);
    EXPECT_EQ(SystemFlags.LoadedGame, nullptr);
  }
  EXPECT_EQ(CueSheetProblem((dir / "absent.cue").string()),
            "the cue sheet \"" + (dir / "absent.cue").string() + "\" cannot be read");
  EXPECT_EQ(CueSheetProblem(good.string()), "");
  EXPECT_EQ(LoadAndStartRom(good.string()), 1) << RomLoadError;
  Shell.MessageBox = DefaultShellServices().MessageBox;
}

TEST_F(CdStart, BootsBothCpusThroughTheFrames) {
  test_disc::Images images;
  std::string why;
  if (!test_disc::LoadImages(images, &why)) GTEST_SKIP() << why;
  const auto disc = test_disc::WriteIso(test_disc::Build(images), TempRoot());
  for (int synced = 0; synced < 2; ++synced) {
    PerfectSynchro = synced;
    UsaCdBiosPath = Write("boot.bin", images.boot).string();
    ASSERT_EQ(StartCdSystem(disc.string()), 1) << CdStartError;
    EXPECT_EQ(SystemFlags.CdStarted, 1);
    EXPECT_EQ(FrameRender, synced ? &RunCdFrameSyncedRender : &RunCdFrameRender);
    // The BIOS's H-interrupt vector word reads 0xFFFF after the start.
    EXPECT_EQ(Main68kReadWord(0xA12006), 0xFFFFu);
    // The boot ROM holds the sub CPU while its sub half goes into program
    // RAM, then releases it; the two halves load the disc's programs, whose
    // words then pass through the communication registers.
    int frames = 0, firstAnswer = -1;
    for (; frames < 200 && Main68kReadWord(0xFFF000 + 10) != 0x444E; ++frames) {
      FrameNoRender();
      if (firstAnswer < 0 && Main68kReadWord(0xA12022) == 0xEDCB) firstAnswer = frames;
    }
    EXPECT_EQ(SystemFlags.SubCpuRunState, 1);
    EXPECT_EQ(Main68kReadWord(0xFFF000), 0x4950u) << "the IP runs in work RAM";
    EXPECT_EQ(Main68kReadWord(0xA12020), 0x454Eu) << "the SP ran to its end";
    EXPECT_GE(firstAnswer, 0) << "the sub CPU answered command 1 in status 1";
    EXPECT_EQ(Main68kReadWord(0xFFF000 + 4), 0xEDCBu);
    EXPECT_EQ(Main68kReadByte(0x21F000) & 0x80, 0x80u);  // TAS wrote its byte back
    EXPECT_LT(frames, 200) << "synced " << synced;
    // The sub CPU ran 795 cycles per line of the last frame, and no more.
    EXPECT_GE(Sub68kReadOdometer(), 795u * 262);
    EXPECT_LT(Sub68kReadOdometer(), 795u * 262 + 200);
    CloseRom();
  }
}

}  // namespace
