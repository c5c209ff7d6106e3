// Patch codes: decoding of both code forms, the per-frame writes and the
// writes after the game's own, the .pat file's reading and writing, and the
// dialog's list.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "core/main_bus.h"
#include "core/memory.h"
#include "core/rom.h"
#include "tools/tools.h"
#include "game.h"
#include "tools/address_map.h"
#include "tools/patch_codes.h"

namespace {

// Follows patch codes from text to memory and to disk. PatchParseCode turns a code into an address
// and a value, the global PatchCodes table holds it with its enabled mark, and PatchApplyFrame or
// a 68000 write near it puts the value into memory. The dialog's functions fill the same table
// from a list of lines, while loading and saving move its codes and comments through a .pat file.
// Tests that use the table run in a fixture with a temporary folder and an empty table.
TEST(PatchDecode, DecodesCheatDeviceAndRawCodes) {
  struct Case {
    const char* code;
    // Both are -1 when the code is refused.
    int32_t address, value;
  } cases[] = {
      // One letter at a time (letter values A=0 B=1 C=2 D=3 ... 9=31).
      {"AAAA-AAAA", 0x000000, 0x0000},
      {"BAAA-AAAA", 0x000000, 0x0008},  // letter 1: value bits 3-7
      {"9AAA-AAAA", 0x000000, 0x00F8},
      {"AEAA-AAAA", 0x000000, 0x0001},  // letter 2: value bits 0-2 from its top bits
      {"ADAA-AAAA", 0x00C000, 0x0000},  // ... and address bits 14-15 from its low bits
      {"AABA-AAAA", 0x000200, 0x0000},  // letter 3: address bits 9-13
      {"AAAB-AAAA", 0x100000, 0x0000},  // letter 4: address bits 20-23 ...
      {"AAAT-AAAA", 0x000100, 0x0000},  // ... and bit 8 (T = 16)
      {"AAAA-BAAA", 0x000000, 0x1000},  // letter 5: value bit 12 ...
      {"AAAA-CAAA", 0x010000, 0x0000},  // ... and address bits 16-19
      {"AAAA-ABAA", 0x000000, 0x8000},  // letter 6: value bit 15 ...
      {"AAAA-ACAA", 0x000000, 0x0100},  // ... and bits 8-11
      {"AAAA-AABA", 0x000020, 0x0000},  // letter 7: address bits 5-7 ...
      {"AAAA-AAJA", 0x000000, 0x2000},  // ... and value bits 13-14 (J = 8)
      {"AAAA-AAAB", 0x000001, 0x0000},  // letter 8: address bits 0-4
      {"ABCD-EFGH", 0x3244C7, 0x8200},
      {"abcd-efgh", 0x3244C7, 0x8200},  // either case
      {"9999-9999", 0xFFFFFF, 0xFFFF},
      {"AA01-AAAA", 0x702D00, 0x0000},  // the digits 0 and 1 are values 22 and 23
      {"AAOI-AAAA", 0x702D00, 0x0000},  // upper-case O reads as 0 and I as 1
      {"AAoA-AAAA", -1, -1},            // a lower-case o is no letter
      {"AAiA-AAAA", -1, -1},
      {"AAUA-AAAA", -1, -1},            // U is not in the alphabet
      // Raw codes.
      {"FF1234:0063", 0xFF1234, 0x0063},
      {"1234:5", 0x001234, 0x0005},
      {"ff1234:abcd", 0xFF1234, 0xABCD},
      {"E01234:0001", 0xFF1234, 0x0001},  // 68000 RAM mirrors fold onto 0xFF0000
      {"DFFFFF:0001", 0xDFFFFF, 0x0001},
      {"1234567:00", -1, -1},
      {":12", -1, -1},
      {"12:", -1, -1},
      {"12:34567", -1, -1},
      {"12G4:0001", -1, -1},
      {"FF1234", -1, -1},
      {"", -1, -1},
  };
  for (const Case& c : cases) {
    PatchCode p;
    // For ABCD-EFGH the letters are 0 to 7. The address adds up from B 0x4000, C 0x400, D
    // 0x300000, E 0x20000, G 0xC0 and H 7 to 0x3244C7; F alone gives the value, 0x8000 + 0x200 =
    // 0x8200.
    PatchParseCode(c.code, p);
    EXPECT_EQ(p.Address, c.address) << c.code;
    EXPECT_EQ(p.Value, c.value) << c.code;
    if (c.address != -1) {
      EXPECT_EQ(p.Size, 2) << c.code;
    }
  }
}

class Patches : public ::testing::Test {
 protected:
  // PatchPath and RomName together name the file, here game.pat in the temporary folder. The path
  // needs its closing slash because the name is appended directly.
  void SetUp() override {
    tools_test::StartLoopCartridge();
    PatchClearTable();
    dir_ = tools_test::TempDir();
    savedPath_ = PatchPath;
    PatchPath = dir_.string() + "/";
    savedName_ = RomName;
    RomName = "game";
  }
  void TearDown() override {
    PatchClearTable();
    PatchPath = savedPath_;
    RomName = savedName_;
  }
  // Fills a table entry directly, without the dialog's list. PatchCodeCount becomes one past the
  // highest enabled entry, not the number of enabled codes: enabling only entry 1 gives 2.
  static void Use(int index, const char* code, bool enabled) {
    PatchCode& p = PatchCodes[index];
    p.Code = code;
    PatchParseCode(code, p);
    p.Enabled = enabled;
    if (enabled && PatchCodeCount < index + 1) PatchCodeCount = index + 1;
  }
  std::filesystem::path dir_;
  std::string savedPath_, savedName_;
};

TEST_F(Patches, FreezeRamEveryFrameAndAfterTheGamesWrites) {
  Use(0, "FF1234:0063", true);
  tools_test::PokeRam(0xFF1234, 0x11);
  tools_test::PokeRam(0xFF1235, 0x22);
  PatchApplyFrame();
  EXPECT_EQ(RamReadValue(0xFF1234, 2), 0x0063u);
  // The code holds 0xFF1234 and 0xFF1235. A write that touches either byte, or ends or starts
  // right beside them, applies it again: a word at 0xFF1232 ends at 0xFF1233 and counts, a byte at
  // 0xFF1237 does not.
  struct Case {
    uint32_t address;
    int size;
    bool reapplied;
  } cases[] = {
      {0xFF1234, 1, true},  {0xFF1235, 1, true}, {0xFF1233, 1, true},   // next to the code counts too
      {0xFF1236, 1, true},  {0xFF1232, 2, true}, {0xFF1237, 1, false},
      {0xFF1231, 1, false}, {0xE01234, 1, true},                           // a mirror of the same byte
  };
  for (const Case& c : cases) {
    // Starts each case from the held value. The poke after it changes the first byte without a bus
    // write, so that byte returns to 0x00, the high half of 0x0063, only if the write below
    // applies the code again.
    PatchApplyFrame();
    tools_test::PokeRam(0xFF1234, 0x11);  // changed behind the bus's back
    if (c.size == 1) Main68kWriteByte(c.address, 0x5A);
    else Main68kWriteWord(c.address, 0x5A5A);
    EXPECT_EQ(RamReadValue(0xFF1234, 1), c.reapplied ? 0x00u : 0x11u) << std::hex << c.address;
  }
}

TEST_F(Patches, OnlyEnabledDecodedCodesApply) {
  Use(0, "FF0010:1234", false);
  Use(1, "FF0020:5678", true);
  // Marked enabled but not decodable, so its address is -1; PatchApplyFrame must pass over it and
  // still apply the entry before it.
  Use(2, "GG?!-XXXX", true);
  tools_test::PokeRam(0xFF0010, 0);
  PatchApplyFrame();
  EXPECT_EQ(RamReadValue(0xFF0010, 2), 0u);
  EXPECT_EQ(RamReadValue(0xFF0020, 2), 0x5678u);
}

TEST_F(Patches, RomCodesPatchTheProgramAndTheDialogUndoesThemWhileOpen) {
  const uint32_t before = RamReadValue(0x300, 2);
  std::vector<PatchListLine> lines;
  PatchListLine line;
  ASSERT_TRUE(PatchDialogLine("000300:4e71", "nop", line));
  line.Selected = true;
  lines.push_back(line);
  PatchApplyList(lines);
  // The word under a ROM code is saved when the list is applied, before the first frame overwrites
  // it. Opening the dialog uses it to put the program back.
  EXPECT_EQ(PatchCodes[0].SavedBytes, static_cast<int32_t>(before));
  PatchApplyFrame();
  EXPECT_EQ(RamReadValue(0x300, 2), 0x4E71u);
  const auto shown = PatchDialogOpen();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Text, "000300:4E71         nop");
  EXPECT_TRUE(shown[0].Selected);
  EXPECT_EQ(RamReadValue(0x300, 2), before);  // undone while the list is edited
}

TEST_F(Patches, TheDialogListMakesLinesAndTheTable) {
  struct Case {
    const char* code;
    const char* name;
    bool added;
    const char* text;
  } cases[] = {
      {"abcd-efgh", "one", true, "ABCD-EFGH           one"},
      {"ff1234:0063", "two", true, "FF1234:0063         two"},
      {"12 34, 5\t6", "pair", true, "1234,56 pair"},
      {"12,zz", "bad", false, ""},
      {"1,2,3", "two commas", false, ""},
      {"ABCDEFGH", "eight", false, ""},
      {"ABCD-EFGH0", "ten", false, ""},
  };
  std::vector<PatchListLine> lines;
  for (const Case& c : cases) {
    PatchListLine line;
    EXPECT_EQ(PatchDialogLine(c.code, c.name, line), c.added) << c.code;
    if (c.added) {
      EXPECT_EQ(line.Text, c.text);
      lines.push_back(line);
    }
  }
  lines[1].Selected = true;
  lines[2].Selected = true;
  PatchApplyList(lines);
  // Two lines are selected, but the count is 3 because it reaches to the last enabled entry. Entry
  // 0 is not selected and is still decoded.
  EXPECT_EQ(PatchCodeCount, 3);
  EXPECT_EQ(PatchCodes[0].Code, "ABCD-EFGH");
  EXPECT_EQ(PatchCodes[0].Comment, "one");
  EXPECT_EQ(PatchCodes[0].Enabled, 0);
  EXPECT_EQ(PatchCodes[0].Address, 0x3244C7);
  EXPECT_EQ(PatchCodes[1].Address, 0xFF1234);
  EXPECT_EQ(PatchCodes[2].Code, "1234,56");
  EXPECT_EQ(PatchCodes[2].Address, -1);  // the address,value form never decodes
  // ... but it is saved.
  PatchSaveFile();
  EXPECT_EQ(tools_test::ReadText(dir_ / "game.pat"),
            "ABCD-EFGH\tone\r\nFF1234:0063\ttwo\r\n1234,56\tpair\r\n");
}

TEST_F(Patches, ReadsPatFilesLineByLine) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::pair<std::string, std::string>> codes;
  } cases[] = {
      {"eight letters", "ABCDEFGH\tfirst\r\n", {{"ABCD-EFGH", "first"}}},
      {"ten digits", "FF12340063 raw one\n", {{"FF1234:0063", "raw one"}}},
      {"as written", "ABCD-EFGH\tx\r\nFF1234:0063\t\r\n", {{"ABCD-EFGH", "x"}, {"FF1234:0063", ""}}},
      {"blank lines and leading blanks", "\n\n   ABCD-EFGH\n\t\tFF1234:0063  \t \r\n", {{"ABCD-EFGH", ""}, {"FF1234:0063", ""}}},
      {"wrong lengths dropped with their line", "ABCDEFG comment\nABCDEFGHJKLM other\nABCDEFGH ok\n", {{"ABCD-EFGH", "ok"}}},
      {"long codes cut to 14", "ABCDEFGHJKLMNPRS x\n", {}},
      {"comment CR dropped", "ABCDEFGH a\rb\r\n", {{"ABCD-EFGH", "ab"}}},
      {"no end of line", "ABCD-EFGH last", {{"ABCD-EFGH", "last"}}},
      {"long comment", "ABCDEFGH " + std::string(300, 'c'), {{"ABCD-EFGH", std::string(239, 'c')}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The temporary stream closes at the end of this statement, so the whole file is written
    // before it is loaded. Binary mode keeps the line ends exactly as given.
    std::ofstream(dir_ / "game.pat", std::ios::binary) << c.text;
    PatchLoadFile();
    // The table has no separate count of loaded codes: the first entry with an empty Code marks
    // the end.
    size_t n = 0;
    while (n < kPatchCodeMax && !PatchCodes[n].Code.empty()) ++n;
    ASSERT_EQ(n, c.codes.size());
    for (size_t i = 0; i < n; ++i) {
      EXPECT_EQ(PatchCodes[i].Code, c.codes[i].first);
      EXPECT_EQ(PatchCodes[i].Comment, c.codes[i].second);
      EXPECT_EQ(PatchCodes[i].Enabled, 0);  // loaded codes wait for the dialog
      // Loading stores only text. A hyphen goes after the fourth of eight letters and a colon
      // after the sixth of ten digits, but no address is decoded, so nothing can be applied yet.
      EXPECT_EQ(PatchCodes[i].Address, -1);
    }
    EXPECT_EQ(PatchCodeCount, 0);
  }
  std::string many;
  for (int i = 0; i < 300; ++i) many += "ABCDEFGH\n";
  std::ofstream(dir_ / "game.pat", std::ios::binary) << many;
  PatchLoadFile();
  EXPECT_EQ(PatchCodes[255].Code, "ABCD-EFGH");
  std::filesystem::remove(dir_ / "game.pat");
  // Loading with no file still empties the table; the codes of the previous load do not stay.
  PatchLoadFile();
  EXPECT_TRUE(PatchCodes[0].Code.empty());
}

TEST_F(Patches, SavingWritesEveryCodeAndAnEmptyListKeepsTheOldFile) {
  Use(0, "ABCD-EFGH", false);
  PatchCodes[0].Comment = "first";
  Use(1, "FF1234:0063", true);
  // Codes that are not enabled are saved as well, and a code without a comment keeps its tab.
  PatchSaveFile();
  const auto path = dir_ / "game.pat";
  EXPECT_EQ(tools_test::ReadText(path), "ABCD-EFGH\tfirst\r\nFF1234:0063\t\r\n");
  PatchLoadFile();
  EXPECT_EQ(PatchCodes[0].Comment, "first");
  EXPECT_EQ(PatchCodes[1].Code, "FF1234:0063");
  PatchClearTable();
  // With an empty table nothing is written, so the codes saved earlier survive.
  PatchSaveFile();
  EXPECT_EQ(tools_test::ReadText(path), "ABCD-EFGH\tfirst\r\nFF1234:0063\t\r\n");
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir_)) files += e.is_regular_file();
  EXPECT_EQ(files, 1u);  // no temporary file left behind
}

}  // namespace
