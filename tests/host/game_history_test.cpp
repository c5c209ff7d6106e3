// What the shell does with what the machine tells it of a start, a load and
// a close: the recent list and the ROM folder, the window's title, the idle
// machine of intro style 3.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/rom.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/start.h"
#include "core/system.h"
#include "host/shell_settings.h"
#include "host/window_title.h"
#include "tests/core/temp_dir.h"

namespace {

// Builds a 4 KB image that is zero apart from the vectors, the console name, the overseas name at
// 0x150 and the regions at 0x1F0. The name must fit its 48-byte field.
std::vector<uint8_t> Cartridge(const char* overseasName, const char* regions = "U") {
  std::vector<uint8_t> rom(0x1000, 0);
  rom[2] = 0xFF, rom[3] = 0xFE, rom[6] = 0x02;  // stack 0xFFFE00, start 0x200
  std::memcpy(&rom[0x100], "SEGA MEGA DRIVE ", 16);
  // Blanks go in first, so a short name ends in a run of spaces. The title test relies on this:
  // "TITLED   GAME" is shown as "TITLED GAME " with one space left at the end.
  std::memset(&rom[0x150], ' ', 48);
  std::memcpy(&rom[0x150], overseasName, std::strlen(overseasName));
  std::memcpy(&rom[0x1F0], regions, std::strlen(regions));
  return rom;
}

// The directory is made on the first call and shared by later ones, so a repeated name replaces
// the earlier file. The stream is a temporary that closes at the end of its statement, so the file
// is complete before its path is returned.
std::filesystem::path WriteTemp(const std::string& name, const std::vector<uint8_t>& bytes) {
  static const std::filesystem::path dir = kivo_test::MakeProcessTempDir("kivo_game_history_");
  auto path = dir / name;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return path;
}

class GameHistory : public ::testing::Test {
 protected:
  void SetUp() override {
    CloseRom();
    IntroStyle = 0;
    Country = -1;
    for (auto& r : RecentRoms) r.clear();
    shown_.clear();
    keep_ = Shell.TitleChanged;
    // Installed after the close above, so titles from clearing up are not recorded. Only a lambda
    // without captures converts to this plain function pointer, hence the static list.
    Shell.TitleChanged = [](const MachineTitle& t) { shown_.push_back(WindowTitleText(t)); };
  }
  void TearDown() override {
    CloseRom();
    Shell.TitleChanged = keep_;
    IntroStyle = 0;
    Country = -1;
  }
  static std::vector<std::string> shown_;
  void (*keep_)(const MachineTitle&) = nullptr;
};
std::vector<std::string> GameHistory::shown_;

// ---- Recent list and ROM folder ---------------------------------------------------

TEST_F(GameHistory, RecentRomsAndFolder) {
  // Newest first: of paths 0 to 24, 24 lands at entry 0 and 5 at entry 19, while 0 to 4 drop off
  // the end.
  for (int i = 0; i < 25; ++i) AddRecentRom("/r/" + std::to_string(i));
  EXPECT_EQ(RecentRoms[0], "/r/24");
  EXPECT_EQ(RecentRoms[19], "/r/5") << "the list keeps 20 entries";
  // A path already listed moves to the front instead of appearing twice: 24, 23, 22, 21, 20
  // becomes 21, 24, 23, 22, 20.
  AddRecentRom("/r/21");  // entry 3
  EXPECT_EQ(RecentRoms[0], "/r/21");
  EXPECT_EQ(RecentRoms[1], "/r/24");
  EXPECT_EQ(RecentRoms[3], "/r/22");
  EXPECT_EQ(RecentRoms[4], "/r/20");
  AddRecentRom("/r/21");
  EXPECT_EQ(RecentRoms[1], "/r/24") << "the first entry again changes nothing";
  struct Case {
    const char* path;
    const char* folder;
  };
  // The folder ends at the last slash or backslash before the first "|", because what follows is a
  // path inside an archive. A file directly under "/" gives an empty folder.
  for (const Case& c :
       {Case{"/games/a.bin", "/games/"}, Case{"a.bin", ""}, Case{"C:\\roms\\a.bin", "C:\\roms\\"},
        Case{"/x/arch.zip|dir\\m.bin", "/x/"}, Case{"/x/arch.zip|m.bin", "/x/"},
        Case{"D:\\y\\arch.7z|inner.zip|sub/m.bin", "D:\\y\\"}, Case{"arch.zip|dir/m.bin", ""},
        Case{"/a.bin", ""}}) {
    RememberRomFolder(c.path);
    EXPECT_EQ(RomPath, c.folder) << c.path;
  }
  // TearDown does not restore this global, so the test does.
  RomPath = ".\\";
}

TEST_F(GameHistory, OpeningRecordsTheGame) {
  auto path = WriteTemp("Record Me.v2.bin", Cartridge("RECORD ME"));
  ASSERT_EQ(LoadAndStartRom(path.string()), 1);
  EXPECT_EQ(RecentRoms[0], path.string());
  EXPECT_EQ(RomPath, path.parent_path().string() + "/");
  // The name stops at the first dot, so ".v2" is dropped along with the extension.
  EXPECT_EQ(RomName, "Record Me");
  RomPath = ".\\";
}


TEST(WindowTitle, WordsForEachSubject) {
  struct Case {
    TitleSubject subject;
    int overseas, pal;
    const char* game;
    const char* text;
  };
  // Genesis needs both Overseas set and Pal clear; either one otherwise gives Megadrive. Runs of
  // spaces shrink to one for Genesis and 32X games, but a Sega CD name keeps its two spaces.
  const Case cases[] = {
      {TitleSubject::kIdle, 1, 0, "X", "Kivo Quenrath mod - Idle"},
      {TitleSubject::kGenesis, 1, 0, "MY   GAME ", "Kivo Quenrath mod - Genesis : MY GAME "},
      {TitleSubject::kGenesis, 1, 1, "MY GAME", "Kivo Quenrath mod - Megadrive : MY GAME"},
      {TitleSubject::kGenesis, 0, 0, "MY GAME", "Kivo Quenrath mod - Megadrive : MY GAME"},
      {TitleSubject::kSegaCd, 1, 0, "DISC  NAME", "Kivo Quenrath mod - SegaCD : DISC  NAME"},
      {TitleSubject::kSegaCd, 0, 0, "DISC", "Kivo Quenrath mod - MegaCD : DISC"},
      {TitleSubject::kSegaCdStart, 1, 0, "", "Kivo Quenrath mod - Sega CD : initializing, please wait ..."},
      {TitleSubject::kSegaCdReload, 1, 0, "", "Kivo Quenrath mod - Sega CD : re-initializing, please wait ..."},
      {TitleSubject::k32x, 1, 0, "MARS  GAME", "Kivo Quenrath mod - 32X (NTSC) : MARS GAME"},
      {TitleSubject::k32x, 1, 1, "MARS", "Kivo Quenrath mod - 32X (PAL) : MARS"},
  };
  for (const Case& c : cases) {
    MachineTitle t;
    t.Subject = c.subject, t.Overseas = c.overseas, t.Pal = c.pal, t.Game = c.game;
    EXPECT_EQ(WindowTitleText(t), c.text);
  }
}

TEST_F(GameHistory, StartAndCloseNameTheGameThenIdle) {
  auto path = WriteTemp("titled.bin", Cartridge("TITLED   GAME"));
  ASSERT_EQ(LoadAndStartRom(path.string()), 1) << RomLoadError;
  ASSERT_FALSE(shown_.empty());
  EXPECT_EQ(shown_.back(), "Kivo Quenrath mod - Genesis : TITLED GAME ");
  CloseRom();
  EXPECT_EQ(shown_.back(), "Kivo Quenrath mod - Idle");
}

TEST_F(GameHistory, IntroStyleThreeShowsTheIdleMachineAfterAClose) {
  for (int style : {0, 3}) {
    SCOPED_TRACE(style);
    auto path = WriteTemp("idle.bin", Cartridge("IDLE"));
    ASSERT_EQ(LoadAndStartRom(path.string()), 1) << RomLoadError;
    // Set after the load, so the style can affect only the close that follows.
    IntroStyle = style;
    CloseRom();
    // The idle machine runs the 2 KB boot image (all zeros without one).
    if (style == 3)
      EXPECT_EQ(RomSize, 2048u);
    else
      EXPECT_EQ(RomSize, 0x1000u) << "the closed game's image is left as it was";
    IntroStyle = 0;
  }
}

}  // namespace
