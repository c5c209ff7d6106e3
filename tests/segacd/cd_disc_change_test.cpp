// Changing the disc of a running CD game through the Open/Close CD command,
// and images that end in the middle of a sector: a disc that cannot be used
// is refused with its warning and leaves the tray open and empty while the
// game runs on; a file cut off inside its last sector still starts from its
// whole sectors, after a warning, and the piece is never read.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/main_bus.h"
#include "core/rom.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/start.h"
#include "core/system.h"
#include "core/temp_dir.h"
#include "host/window_proc.h"
#include "host/command_ids.h"
#include "host/sound_output.h"
#include "rerecord/rerecord.h"
#include "segacd/cd_image.h"
#include "segacd/cd_start.h"
#include "segacd/cd_toc.h"
#include "segacd/cdd.h"
#include "test_disc.h"

namespace fs = std::filesystem;

namespace {

struct Box {
  std::string text, caption;
};
std::vector<Box> Boxes;
std::string Picked;
int Picks;

class CdDiscChange : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool init = false;
    if (!init) InitCoreAtProgramStart(), init = true;
    dir_ = kivo_test::MakeProcessTempDir(std::string("kivo_cd_change_") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_");
    savedBramPath_ = BramPath;
    BramPath = dir_.string();
    SoundEnabled = 0;
    Country = 1;
    PerfectSynchro = 0;
    savedShell_ = Shell;
    Shell.PickDiscImage = [](std::string& path) {
      ++Picks;
      path = Picked;
      return !Picked.empty();
    };
    savedBox_ = Shell.MessageBox;
    Shell.MessageBox = [](const std::string& text, const std::string& caption, MessageBoxKind) { Boxes.push_back({text, caption}); };
    Boxes.clear();
    Picks = 0;
    if (!test_disc::LoadImages(images_, &why_)) return;
    UsaCdBiosPath = Write("boot.bin", images_.boot).string();
  }
  void TearDown() override {
    CloseRom();
    UsaCdBiosPath.clear();
    BramPath = savedBramPath_;
    Shell = savedShell_;
    Shell.MessageBox = savedBox_;
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path path = dir_ / name;
    test_disc::WriteFile(path, bytes);
    return path;
  }
  // Moves the tray as the menu command does; the closing takes `pick`.
  void OpenCloseCd(const std::string& pick = "") {
    Picked = pick;
    DispatchCommand(ID_OPEN_CLOSE_CD);
  }

  fs::path dir_;
  test_disc::Images images_;
  std::string why_;
  std::string savedBramPath_;
  ShellServices savedShell_{};
  decltype(Shell.MessageBox) savedBox_ = nullptr;
};

TEST_F(CdDiscChange, ADiscThatCannotBeUsedLeavesTheTrayOpenAndTheGameRunning) {
  if (images_.boot.empty()) GTEST_SKIP() << why_;
  const test_disc::Disc disc = test_disc::Build(images_);
  const fs::path iso = test_disc::WriteIso(disc, dir_);
  fs::create_directories(dir_ / "bincue");
  const fs::path cue = test_disc::WriteBinCue(disc, dir_ / "bincue");
  ASSERT_EQ(StartCdSystem(iso.string()), 1) << CdStartError;
  for (int f = 0; f < 30; ++f) FrameNoRender();
  const std::string name = RomName;
  ASSERT_FALSE(name.empty());

  const fs::path absent = dir_ / "absent.iso";
  const fs::path cart = Write("cartridge.bin", std::vector<uint8_t>(0x20000, 0));
  const fs::path cut = Write("cut.iso", std::vector<uint8_t>(disc.user.begin(), disc.user.begin() + 3 * 2048));
  const fs::path lost = dir_ / "lost.cue";
  std::ofstream(lost) << "FILE \"gone.bin\" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n";
  struct Case {
    const char* what;
    fs::path pick;
    std::string text, caption;
  } cases[] = {
      {"a file that is not there", absent, "The disc image \"" + absent.string() + "\" cannot be opened.",
       "CD Loading Warning"},
      {"a file that is no CD image", cart,
       "\"" + cart.string() + "\" is not a CD image (an ISO or raw BIN image, or a cue sheet naming one).",
       "CD Loading Warning"},
      {"an image too short to boot", cut,
       "The disc image \"" + cut.string() + "\" is damaged or cut short: it is too small to hold a disc's system area.",
       "Warning"},
      {"a cue sheet whose data file is gone", lost,
       "The cue sheet \"" + lost.string() + "\" names the data file \"gone.bin\", which cannot be found or read.",
       "Cue File Warning"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OpenCloseCd();
    ASSERT_EQ(CddState.DriveStatus, kDriveTrayOpen);
    Boxes.clear();
    Picks = 0;
    OpenCloseCd(c.pick.string());
    EXPECT_EQ(Picks, 1);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].text, c.text);
    EXPECT_EQ(Boxes[0].caption, c.caption);
    EXPECT_FALSE(CdStartError.empty());
    // As after a cancelled choice: open, empty, and the game goes on.
    EXPECT_EQ(CddState.DriveStatus, kDriveTrayOpen);
    EXPECT_EQ(CddState.DiscPresent, 0);
    EXPECT_EQ(CdTrackTable[0].File, nullptr);
    EXPECT_EQ(SystemFlags.CdStarted, 1);
    EXPECT_EQ(RomName, name);
    for (int f = 0; f < 5; ++f) FrameNoRender();
    EXPECT_EQ(SystemFlags.CdStarted, 1);
    // The tray stays where it is until the next command closes it.
    EXPECT_EQ(CddState.DriveStatus, kDriveTrayOpen);
  }

  // A cancelled choice after a refusal changes nothing either; then a good
  // disc goes in.
  Boxes.clear();
  OpenCloseCd();
  EXPECT_EQ(CddState.DriveStatus, kDriveTrayOpen);
  OpenCloseCd(cue.string());
  EXPECT_TRUE(Boxes.empty()) << Boxes[0].text;
  EXPECT_EQ(CdStartError, "");
  EXPECT_EQ(CddState.DriveStatus, kDriveStopped);
  EXPECT_EQ(CddState.DiscPresent, 1);
  ASSERT_NE(CdTrackTable[0].File, nullptr);
  EXPECT_EQ(CdTrackTable[0].Kind, kTrackRaw);
  EXPECT_EQ(CdToc.LastTrack, 3);
  EXPECT_EQ(RomName, name);
  for (int f = 0; f < 5; ++f) FrameNoRender();
  EXPECT_EQ(SystemFlags.CdStarted, 1);
}

// Without a running CD system there is no tray: the command asks nothing.
TEST_F(CdDiscChange, TheCommandMovesNoTrayWithoutACdGame) {
  const int before = CddState.DriveStatus;
  OpenCloseCd("anything.iso");
  EXPECT_EQ(Picks, 0);
  EXPECT_EQ(CddState.DriveStatus, before);
  EXPECT_TRUE(Boxes.empty());
}

// The data file's bytes past its last whole sector.
constexpr uint8_t kPieceByte = 0xEE;

TEST_F(CdDiscChange, AnImageEndingInsideASectorWarnsAndStartsFromItsWholeSectors) {
  if (images_.boot.empty()) GTEST_SKIP() << why_;
  const test_disc::Disc disc = test_disc::Build(images_);
  // The raw form of the disc: mode 1 sectors of the same user data.
  std::vector<uint8_t> raw;
  for (int b = 0; b < test_disc::kDataBlocks; ++b) {
    const uint8_t head[16] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0, 0, 0, 1};
    raw.insert(raw.end(), head, head + 16);
    raw.insert(raw.end(), disc.user.begin() + size_t(b) * 2048, disc.user.begin() + size_t(b + 1) * 2048);
    raw.insert(raw.end(), 288, 0);
  }
  // An image of whole sectors says nothing; its lead-out is where the cut
  // ones must end.
  ASSERT_EQ(StartCdSystem(test_disc::WriteIso(disc, dir_).string()), 1);
  EXPECT_TRUE(Boxes.empty());
  const int32_t leadOut = MsfToLba(CdToc.Entries[1]);
  CloseRom();
  struct Case {
    const char* name;
    const std::vector<uint8_t>* whole;
    size_t piece;
    size_t sectorSize, userAt;
  } cases[] = {
      {"cut.iso", &disc.user, 1, 2048, 0},
      {"cut2.iso", &disc.user, 2047, 2048, 0},
      {"cut.bin", &raw, 2000, 2352, 16},  // the piece holds the sector's user data but not all of it
      {"cut2.bin", &raw, 10, 2352, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = *c.whole;
    bytes.insert(bytes.end(), c.piece, kPieceByte);
    const fs::path path = Write(c.name, bytes);
    Boxes.clear();
    ASSERT_EQ(StartCdSystem(path.string()), 1) << CdStartError;
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].text, "The disc image \"" + path.string() +
                                 "\" is damaged or cut short: it ends in the middle of a sector, whose " +
                                 std::to_string(c.piece) + " bytes are left out.");
    EXPECT_EQ(Boxes[0].caption, "Warning");
    // The disc ends with its last whole sector.
    EXPECT_EQ(CdTrackTable[0].SectorCount, test_disc::kDataBlocks);
    EXPECT_EQ(MsfToLba(CdToc.Entries[1]), leadOut);
    // Reads at and past the end give the last whole sector, never the piece.
    const std::vector<uint8_t> last(disc.user.end() - 2048, disc.user.end());
    for (int lba : {test_disc::kDataBlocks - 1, test_disc::kDataBlocks, test_disc::kDataBlocks + 1, 449849}) {
      SCOPED_TRACE(lba);
      std::memset(CdSectorBuffer, kPieceByte, sizeof CdSectorBuffer);
      CdDriveControl |= kCdDataFlag;
      CddState.CurrentLba = lba;
      CdImageReadSector();
      EXPECT_EQ(std::memcmp(CdSectorBuffer, last.data(), 2048), 0);
    }
    CloseRom();
  }

  // Such a disc still boots: the boot ROM and the disc's programs run to
  // their end from its whole sectors.
  std::vector<uint8_t> bytes = disc.user;
  bytes.insert(bytes.end(), 100, kPieceByte);
  const fs::path path = Write("boot-cut.iso", bytes);
  ASSERT_EQ(StartCdSystem(path.string()), 1) << CdStartError;
  int frames = 0;
  for (; frames < 200 && Main68kReadWord(0xFFF000 + 10) != 0x444E; ++frames) FrameNoRender();
  EXPECT_LT(frames, 200);
  EXPECT_EQ(Main68kReadWord(0xA12020), 0x454Eu) << "the SP ran to its end";

  // The same file put in through the tray warns the same way and is used.
  OpenCloseCd();
  Boxes.clear();
  OpenCloseCd(path.string());
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_NE(Boxes[0].text.find("it ends in the middle of a sector, whose 100 bytes are left out."), std::string::npos);
  EXPECT_EQ(CddState.DriveStatus, kDriveStopped);
  EXPECT_EQ(CddState.DiscPresent, 1);
  EXPECT_EQ(CdTrackTable[0].SectorCount, test_disc::kDataBlocks);

}

}  // namespace
