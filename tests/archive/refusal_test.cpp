// Why an archive gives nothing: a member over the limit of what it is taken
// for names that limit (and its size where the archive declares one), the
// box "The archive is either empty or encrypted." is shown only for empty,
// encrypted and unreadable archives, a full temporary folder gives the
// system's reason, and a disc whose CD BIOS is missing is refused before a
// byte of it is extracted, with the CD start's own box.
#include <fstream>

#include "archive_fixture.h"
#include "core/start.h"
#include "core/system.h"
#include "segacd/cd_start.h"
#include "support/private_mount.h"

namespace {

constexpr uint64_t kLimit = 1 << 20;
const char* const kEmptyBox = "The archive is either empty or encrypted.";

class ArchiveRefusalTest : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    ArchiveMemberByteLimit = kLimit;
  }
  // ObtainFile's answer for purpose: empty when a file came out, else the
  // reason it gave.
  std::string Refusal(const std::string& purpose, const std::string& request) {
    std::string display, local;
    if (ObtainFile(purpose.c_str(), display, request, local, kRomSkipList, 24)) return "";
    return LastObtainFailure().Reason;
  }
};

struct RefusalCase {
  const char* kind;     // MakeArchive's kind, or "split"
  const char* archive;  // the file made
  std::string reason;
};

TEST_F(ArchiveRefusalTest, AMemberOverTheGameLimitNamesTheLimitAndItsDeclaredSize) {
  const std::string data(2 << 20, '\0');
  const std::string declared = "the archive member \"big.bin\" holds 2097152 bytes, more than the 1 MB a game may have";
  const std::string undeclared = "the archive member \"big.bin\" holds more than the 1 MB a game may have";
  const RefusalCase cases[] = {
      {"zip", "big.zip", declared},
      {"7z", "big.7z", declared},
      {"gz", "big.bin.gz", undeclared},
      {"bz2", "big.bin.bz2", undeclared},
      {"split", "big.bin.001", "the archive member \"big.bin\" holds 2097168 bytes, more than the 1 MB a game may have"},
  };
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.archive);
    if (std::string(c.kind) == "split") {
      WriteFile(dir / "big.bin.001", data);
      WriteFile(dir / "big.bin.002", std::string(16, 'b'));
    } else {
      MakeArchive(dir / c.archive, c.kind, {{"big.bin", data}});
    }
    platform.boxes.clear();
    const uint64_t before = BytesWritten();
    EXPECT_EQ(Refusal("rom", P(c.archive)), c.reason);
    EXPECT_LE(BytesWritten() - before, kLimit + (96u << 10));
    EXPECT_TRUE(platform.boxes.empty()) << platform.boxes.front();
    EXPECT_TRUE(TempFilesOnDisk().empty());
    // The game's load says the same.
    EXPECT_EQ(LoadAndStartRom(P(c.archive)), 0);
    EXPECT_EQ(RomLoadError, c.reason);
  }
}

TEST_F(ArchiveRefusalTest, TheEmptyOrEncryptedBoxIsForEmptyEncryptedAndUnreadableArchivesOnly) {
  const std::string emptyZip = std::string("PK\x05\x06", 4) + std::string(18, '\0');
  WriteFile(dir / "empty.zip", emptyZip);
  MakeArchive(dir / "secret.zip", "zip-crypt", {{"game.bin", "the game"}});
  MakeArchive(dir / "nothing.zip", "zip", {{"game.bin", ""}});
  std::string damaged = std::string("7z\xBC\xAF\x27\x1C", 6) + std::string(64, '\x5A');
  WriteFile(dir / "damaged.7z", damaged);
  for (const char* name : {"empty.zip", "secret.zip", "nothing.zip", "damaged.7z"}) {
    SCOPED_TRACE(name);
    platform.boxes.clear();
    EXPECT_EQ(Refusal("rom", P(name)), "the archive is either empty or encrypted");
    ASSERT_EQ(platform.boxes.size(), 1u);
    EXPECT_EQ(platform.boxes[0], kEmptyBox);
  }
  // A choice the user cancels says nothing at all.
  MakeArchive(dir / "two.zip", "zip", {{"a.bin", "game a"}, {"b.bin", "game b"}});
  platform.boxes.clear();
  EXPECT_EQ(Refusal("rom", P("two.zip")), "");
  EXPECT_EQ(gChooserCalls.size(), 1u);
  EXPECT_TRUE(platform.boxes.empty());
}

// Each purpose has its own bound: a movie far over the game limit comes out
// for a movie and is refused as a game; a dropped member by what its name
// and first bytes say it is.
TEST_F(ArchiveRefusalTest, TheLimitIsThatOfWhatTheMemberIsTakenFor) {
  std::string movie = "Kivo Movie TEST" + std::string(1, 'A') + std::string(48, '\0');
  movie += std::string(3u << 20, '\xFF');
  MakeArchive(dir / "run.zip", "zip", {{"run.kmv", movie}});
  EXPECT_EQ(Refusal("mov", P("run.zip")), "");
  EXPECT_EQ(Refusal("drop", P("run.zip")), "");
  EXPECT_EQ(Refusal("rom", P("run.zip") + "|run.kmv"),
            "the archive member \"run.kmv\" holds " + std::to_string(movie.size()) +
                " bytes, more than the 1 MB a game may have");
  // A script has a limit of its own.
  MakeArchive(dir / "big.zip", "zip", {{"big.lua", std::string(17 << 20, ' ')}});
  EXPECT_EQ(Refusal("luarun", P("big.zip") + "|big.lua"),
            "the archive member \"big.lua\" holds 17825792 bytes, more than the 16 MB a script may have");
  EXPECT_EQ(Refusal("drop", P("big.zip") + "|big.lua"),
            "the archive member \"big.lua\" holds 17825792 bytes, more than the 16 MB a script may have");
  DeleteAllTempFiles();
}

TEST_F(ArchiveRefusalTest, AMemberThatDoesNotFitTheTemporaryFolderGivesTheSystemsReason) {
  const fs::path mount = dir / "small";
  const std::string report = kivo_test::RunInPrivateMount(mount, 256 << 10, [&]() -> std::string {
    if (!InitTempFolder(mount.string())) return "no temporary folder in the mount";
    ArchiveMemberByteLimit = 8u << 20;
    MakeArchive(dir / "game.zip", "zip", {{"game.bin", std::string(1 << 20, 'g')}});
    const std::string why = Refusal("rom", P("game.zip"));
    const std::string expected = "\"game.bin\" into " + TempFolder() + ": no space left on device";
    if (why.rfind("cannot write ", 0) != 0 || why.find(expected) == std::string::npos) return "the reason: " + why;
    return "";
  });
  if (kivo_test::IsSkip(report)) GTEST_SKIP() << report;
  EXPECT_EQ(report, "");
}

// A disc image (its system area's text, then zeros) in an archive while no
// CD BIOS is set for its region: nothing of it is written, the running game
// closes and the CD start's box is shown, whatever its size (here over the
// item limit, lowered to 32 MB).
TEST_F(ArchiveRefusalTest, AFakeDiscIsNotExtractedWhenItsCdBiosIsMissing) {
  const BiosSettingsKept kept;
  UsaCdBiosPath = JapanCdBiosPath = EuropeCdBiosPath = "";
  Country = -1;
  ArchiveItemByteLimit = 32u << 20;
  const std::string disc = "SEGADISCSYSTEM  " + std::string((64 << 20) - 16, '\0');
  MakeArchive(dir / "disc.zip", "zip", {{"disc.iso", disc}});
  ASSERT_LT(fs::file_size(dir / "disc.zip"), 1u << 20);
  const uint64_t before = BytesWritten();
  EXPECT_EQ(LoadAndStartRom(P("disc.zip")), -1);
  EXPECT_LE(BytesWritten() - before, 8u << 10);
  EXPECT_TRUE(TempFilesOnDisk().empty());
  const std::string why =
      "no CD BIOS file is set for this disc's region (\"USA CD Bios\" in Options -> Bios/Misc Files...)";
  EXPECT_EQ(RomLoadError, why);
  EXPECT_EQ(CdStartError, why);
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0], kCdBiosMessage);
  EXPECT_EQ(SystemFlags.LoadedGame, nullptr);
  // The disc's region byte chooses the setting; one set to a file that is
  // gone cannot be read.
  std::string japan = disc.substr(0, 4096);
  japan[0x20B] = static_cast<char>(0xA1);
  MakeArchive(dir / "japan.zip", "zip", {{"disc.iso", japan + std::string(1 << 20, '\0')}});
  JapanCdBiosPath = P("gone.bin");
  EXPECT_EQ(LoadAndStartRom(P("japan.zip")), -1);
  EXPECT_EQ(RomLoadError, "the CD BIOS file \"" + P("gone.bin") + "\" cannot be read");
  // With a BIOS file there, the disc is bounded by its own limit: a small
  // one comes out of its archive, the large one is refused for its size.
  WriteFile(dir / "bios.bin", "BIOS");
  UsaCdBiosPath = P("bios.bin");
  Country = 1;  // "Country" chooses the setting before the region byte
  JapanCdBiosPath = "";
  EXPECT_EQ(Refusal("rom", P("japan.zip")), "");
  EXPECT_EQ(Refusal("rom", P("disc.zip")), "the archive member \"disc.iso\" holds " + std::to_string(disc.size()) +
                                               " bytes, more than the 32 MB a disc image may have");
  Country = 0;
  EXPECT_EQ(Refusal("rom", P("japan.zip")),
            "no CD BIOS file is set for this disc's region (\"JAPAN CD Bios\" in Options -> Bios/Misc Files...)");
  EXPECT_TRUE(LastObtainFailure().DiscCannotStart);
  // A dropped disc is judged as a game's.
  const std::string dropped = Refusal("drop", P("disc.zip"));
  EXPECT_EQ(dropped, "no CD BIOS file is set for this disc's region (\"JAPAN CD Bios\" in Options -> Bios/Misc Files...)");
  EXPECT_TRUE(LastObtainFailure().DiscCannotStart);
  DeleteAllTempFiles();
}

}  // namespace
