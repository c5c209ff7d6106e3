// RAM watch: the list's rules, the exact watch-file text, round trips, the
// edit dialog's ranges and step series, the recent files, and a mutation
// run over the file reader.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "core/memory.h"
#include "core/system.h"
#include "host/file_write.h"
#include "tools/tools.h"
#include "game.h"
#include "tools/ram_watch.h"

namespace {

// The watch list, its file state and its hooks are globals, so they are cleared both before and
// after each test.
class RamWatch : public ::testing::Test {
 protected:
  void SetUp() override {
    tools_test::StartLoopCartridge();
    RamWatches.clear();
    RamWatchChanged = false;
    RamWatchCurrentFile.clear();
    RamWatchEditIndex = 0;
    for (auto& r : RecentWatches) r.clear();
    // These flags decide the first line of a watch file and whether loading one warns about
    // another system, so both start as "not started".
    SystemFlags.CdStarted = 0;
    SystemFlags.Started32x = 0;
  }
  void TearDown() override {
    RamWatches.clear();
    RamWatchChanged = false;
    // The hooks and the open flag go back too, so that a lambda set by one test is not called
    // during another.
    RamWatchAskName = nullptr;
    RamWatchWindow = {};
    RamWatchWindowOpen = false;
  }
  static RamWatchEntry Watch(uint32_t address, char size, char type) {
    RamWatchEntry e;
    e.Address = address;
    e.Size = size;
    e.Type = type;
    return e;
  }
  // An index equal to the list size appends, while a smaller one would replace that row. A
  // duplicate of a watch already listed makes the assertion fail.
  static void Add(uint32_t address, char size, char type, const std::string& note) {
    const RamWatchEntry e = Watch(address, size, type);
    ASSERT_TRUE(RamWatchAddEntry(static_cast<int>(RamWatches.size()), e, &note));
  }
  static std::filesystem::path WriteFile(const std::string& name, const std::string& text) {
    const auto path = tools_test::TempDir() / name;
    // Binary mode keeps the line ends exactly as given, which the carriage return case relies on.
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything reads it.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Stands in for the display: it records message boxes in `boxes` and takes the buttons pressed
  // from `answers`.
  tools_test::FakePlatform display_;
};

TEST_F(RamWatch, WritesTheExactFileText) {
  Add(0xFF0010, 'w', 'u', "hp");
  const auto path = tools_test::TempDir() / "one.wch";
  ASSERT_TRUE(RamWatchWriteFile(path.string()));
  // The first line is the system, the second the row count. Each row then has a five-digit number,
  // an eight-digit hexadecimal address, size, type, a flag written as 0, and the note, separated
  // by tabs.
  EXPECT_EQ(tools_test::ReadText(path), "0\n1\n00000\t00FF0010\tw\tu\t0\thp\n");
  RamWatches.push_back(RamWatchSeparator());
  Add(0xA00001, 'b', 'h', "");
  // The system digit is 0 for the plain console, 1 with the CD started and 2 with the 32X started.
  SystemFlags.CdStarted = 1;
  EXPECT_EQ(RamWatchFileText(),
            "1\n3\n00000\t00FF0010\tw\tu\t0\thp\n00001\t00000000\tS\tS\t0\t----------------------------\n"
            "00002\t00A00001\tb\th\t0\t\n");
  SystemFlags.CdStarted = 0;
  SystemFlags.Started32x = 1;
  EXPECT_EQ(RamWatchFileText()[0], '2');
}

TEST_F(RamWatch, AFailedSaveNamesTheFileAndTheReasonAndKeepsTheOldFile) {
  Add(0xFF0010, 'w', 'u', "hp");
  const auto path = WriteFile("kept.wch", "old watches");
  RamWatchCurrentFile = path.string();
  RamWatchChanged = true;
  // Makes the "write" step report a full disk, while the other steps return 0 and go on as normal.
  FileWriteFault = [](const char* step) { return std::strcmp(step, "write") == 0 ? ENOSPC : 0; };
  EXPECT_FALSE(RamWatchSave());
  // Cleared before the checks, because a failing ASSERT returns from the test at once and would
  // leave the fault active for the tests after it.
  FileWriteFault = nullptr;
  ASSERT_EQ(display_.boxes.size(), 1u);
  // rfind with position 0 returns 0 only when the text starts with these words.
  EXPECT_EQ(display_.boxes[0].text.rfind("Error writing file.", 0), 0u) << display_.boxes[0].text;
  EXPECT_NE(display_.boxes[0].text.find(path.string()), std::string::npos) << display_.boxes[0].text;
  EXPECT_NE(display_.boxes[0].text.find("no space left on device"), std::string::npos) << display_.boxes[0].text;
  EXPECT_EQ(tools_test::ReadText(path), "old watches");
  // The list still counts as changed after the failure, so the unsaved watches are not forgotten.
  // The same call then succeeds once the fault is gone.
  EXPECT_TRUE(RamWatchChanged);
  EXPECT_TRUE(RamWatchSave());
  EXPECT_NE(tools_test::ReadText(path), "old watches");
}

TEST_F(RamWatch, FilesRoundTripAndBecomeTheCurrentAndMostRecentFile) {
  Add(0xFF0010, 'w', 'u', "hp");
  Add(0xFF0020, 'd', 's', "score with spaces");
  const RamWatchEntry separator = RamWatchSeparator();
  ASSERT_TRUE(RamWatchAddEntry(static_cast<int>(RamWatches.size()), separator, &separator.Note));
  Add(0xA01FFF, 'b', 'h', "");
  const auto path = tools_test::TempDir() / "list.wch";
  ASSERT_TRUE(RamWatchWriteFile(path.string()));
  // Taken before the list is cleared, to compare with what the load brings back.
  const std::string text = RamWatchFileText();
  // Marks the list as unchanged, so the clear below does not ask about saving it.
  RamWatchChanged = false;
  ASSERT_TRUE(RamWatchClear());
  RecentWatches[0] = "older.wch";
  // With true the file replaces the list and becomes the current and most recent one, pushing
  // "older.wch" down to the second place. With false, as below, the rows are appended.
  ASSERT_TRUE(RamWatchLoadFile(path.string(), true));
  EXPECT_EQ(RamWatchFileText(), text);
  ASSERT_EQ(RamWatches.size(), 4u);
  EXPECT_EQ(RamWatches[1].Note, "score with spaces");
  EXPECT_EQ(RamWatches[2].Size, 'S');
  EXPECT_FALSE(RamWatchChanged);
  EXPECT_EQ(RamWatchCurrentFile, path.string());
  EXPECT_EQ(RecentWatches[0], path.string());
  EXPECT_EQ(RecentWatches[1], "older.wch");
  // Appending the same file adds nothing but separators (duplicates refused).
  ASSERT_TRUE(RamWatchLoadFile(path.string(), false));
  // The three watches are refused as duplicates and only the separator is added: 4 + 1 = 5. The
  // refusals show no message.
  EXPECT_EQ(RamWatches.size(), 5u);
  EXPECT_TRUE(display_.boxes.empty());
}

TEST_F(RamWatch, ReadsRowsAsWrittenByHandAndByOtherSystems) {
  // The count in the second line is an upper limit: rows beyond it are not read, and a file that
  // ends sooner is accepted. A row without fields is skipped and reading goes on with the next. A
  // carriage return stays in the note, since only the line feed ends a row.
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::pair<uint32_t, std::string>> rows;  // address, note
    std::string warning;
  } cases[] = {
      {"carriage return kept", "0\n1\n00000\t00FF0010\tw\tu\t0\thp\r\n", {{0xFF0010, "hp\r"}}, ""},
      {"blank lines skipped", "0\n2\n\n00000\t00FF0010\tb\tu\t0\ta\n\n00001\t00FF0011\tb\tu\t0\tb\n",
       {{0xFF0010, "a"}, {0xFF0011, "b"}}, ""},
      {"count limits the rows", "0\n1\n00000\t00FF0010\tb\tu\t0\ta\n00001\t00FF0011\tb\tu\t0\tb\n", {{0xFF0010, "a"}}, ""},
      {"early end", "0\n9\n00000\t00FF0010\tb\tu\t0\ta", {{0xFF0010, "a"}}, ""},
      {"flag cleared", "0\n1\n00000\t00FF0010\tb\tu\t1\tx\n", {{0xFF0010, "x"}}, ""},
      {"row without fields", "0\n2\nnonsense\n00001\t00FF0011\tb\tu\t0\tb\n", {{0xFF0011, "b"}}, ""},
      {"32X list", "2\n1\n00000\t06000010\tb\tu\t0\tsd\n", {{0x06000010, "sd"}},
       "Warning: 32X not started. \nWatches for 32X addresses will be ignored."},
      {"CD list", "1\n1\n00000\t00020000\tb\tu\t0\tprg\n", {{0x020000, "prg"}},
       "Warning: SegaCD not started. \nWatches for SegaCD addresses will be ignored."},
      {"empty file", "", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RamWatches.clear();
    display_.boxes.clear();
    const auto path = WriteFile("hand.wch", c.text);
    // Loading succeeds in all of these cases, even for an empty file. The warning about another
    // system is only shown: its rows are still added to the list.
    ASSERT_TRUE(RamWatchLoadFile(path.string(), false));
    ASSERT_EQ(RamWatches.size(), c.rows.size());
    for (size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(RamWatches[i].Address, c.rows[i].first);
      EXPECT_EQ(RamWatches[i].Note, c.rows[i].second);
      // The flag column is cleared on load, even when the file has a 1 there.
      EXPECT_EQ(RamWatches[i].WrongEndian, 0);
    }
    if (c.warning.empty()) {
      EXPECT_TRUE(display_.boxes.empty());
    } else {
      ASSERT_EQ(display_.boxes.size(), 1u);
      EXPECT_EQ(display_.boxes[0].text, c.warning);
      EXPECT_EQ(display_.boxes[0].caption, "Possible Device Mismatch");
    }
  }
}

TEST_F(RamWatch, AMissingFileChangesNothing) {
  Add(0xFF0010, 'w', 'u', "hp");
  RamWatchChanged = false;
  // Only a file that could be opened goes into the recent list, so its first entry is still empty
  // at the end.
  EXPECT_FALSE(RamWatchLoadFile((tools_test::TempDir() / "absent.wch").string(), true));
  ASSERT_EQ(display_.boxes.size(), 1u);
  EXPECT_EQ(display_.boxes[0].text, "Error opening file.");
  EXPECT_EQ(display_.boxes[0].caption, "ERROR");
  // The replace cleared the list first (it was unchanged, so nothing was asked).
  EXPECT_TRUE(RamWatches.empty());
  EXPECT_TRUE(RecentWatches[0].empty());
}

TEST_F(RamWatch, RefusesDuplicatesAndAFullListButTakesAnySeparator) {
  Add(0xFF0010, 'w', 'u', "a");
  // Static, so that the lambda below needs no capture, and set back to 0 in case the test runs
  // more than once in one process.
  static int raised = 0;
  raised = 0;
  RamWatchWindowOpen = true;
  RamWatchWindow.BringToFront = [] { ++raised; };
  const std::string n = "b";
  // Address, size and type make a duplicate. The note does not count, so "b" is refused although
  // the watch listed is called "a". With the window open the refusal also brings it to the front.
  EXPECT_FALSE(RamWatchAddEntry(1, Watch(0xFF0010, 'w', 'u'), &n));
  EXPECT_EQ(raised, 1);
  EXPECT_TRUE(RamWatchAddEntry(1, Watch(0xFF0010, 'w', 's'), &n));  // another type is another watch
  EXPECT_TRUE(RamWatchAddEntry(2, RamWatchSeparator(), nullptr));
  EXPECT_TRUE(RamWatchAddEntry(3, RamWatchSeparator(), nullptr));
  // The address is made from the list size, which grows by one each pass, so no two of these
  // watches are the same.
  while (RamWatches.size() < kRamWatchMax)
    ASSERT_TRUE(RamWatchAddEntry(static_cast<int>(RamWatches.size()),
                                 Watch(0xFF1000 + static_cast<uint32_t>(RamWatches.size()), 'b', 'u'), nullptr));
  // The limit holds for separators as well, although duplicates of them are taken.
  EXPECT_FALSE(RamWatchAddEntry(kRamWatchMax, RamWatchSeparator(), nullptr));
  // Replacing stays possible in a full list.
  EXPECT_TRUE(RamWatchAddEntry(0, Watch(0xFF0000, 'b', 'h'), &n));
  EXPECT_EQ(RamWatches[0].Address, 0xFF0000u);
}

TEST_F(RamWatch, TheEditDialogStoresRangesAndStepSeries) {
  // The address is hexadecimal, while offset, step and count are decimal: FF0200 with offset 16
  // and step 32 gives FF0210, FF0230 and FF0250. A range of 5 bytes holds words at 0, 2 and 4, and
  // its offset of 99 is ignored. A series stops at its first invalid address and keeps the watches
  // added before it: A01FF0 + 2 * 8 is A02000, just past Z80 RAM.
  struct Case {
    const char* what;
    RamWatchEditFields fields;
    std::vector<std::pair<uint32_t, std::string>> watches;
    std::string message;
  } cases[] = {
      {"one watch with offset", {"FF0100", "life", "", "16", "", "", 'b', 'u'}, {{0xFF0110, "life"}}, ""},
      {"range of words", {"FF0100", "arr", "5", "99", "", "", 'w', 'h'},
       {{0xFF0100, "arr [0]"}, {0xFF0102, "arr [2]"}, {0xFF0104, "arr [4]"}}, ""},
      {"step series", {"FF0200", "obj", "", "16", "32", "3", 'd', 's'},
       {{0xFF0210, "obj [step 0]"}, {0xFF0230, "obj [step 1]"}, {0xFF0250, "obj [step 2]"}}, ""},
      {"step without count", {"FF0200", "x", "", "", "4", "0", 'b', 's'}, {}, ""},
      {"range leaving RAM", {"FFFFFE", "edge", "4", "", "", "", 'b', 'u'},
       {{0xFFFFFE, "edge [0]"}, {0xFFFFFF, "edge [1]"}}, "Invalid Address: 1000000 (0X2 in range)"},
      {"invalid single", {"123456", "rom", "", "", "", "", 'b', 'u'}, {}, "Invalid Address: 123456"},
      {"invalid in series", {"A01FF0", "z", "", "", "8", "4", 'b', 'u'},
       {{0xA01FF0, "z [step 0]"}, {0xA01FF8, "z [step 1]"}}, "Invalid Address: A02000 (step number 2)"},
      {"sign-extended address", {"FFFF0010", "s", "", "", "", "", 'b', 'u'}, {{0xFF0010, "s"}}, ""},
      {"the letter O as zero", {"FFOO1O", "o", "", "", "", "", 'b', 'u'}, {{0xFF0010, "o"}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RamWatches.clear();
    display_.boxes.clear();
    // Set again for each case, so that the first watch goes to the start of the empty list.
    RamWatchEditIndex = 0;
    // An invalid address still counts as a finished dialog, even if no watch was added. Only a
    // missing size or type, as checked after the loop, makes it return false.
    EXPECT_TRUE(RamWatchEditOk(c.fields));
    ASSERT_EQ(RamWatches.size(), c.watches.size());
    for (size_t i = 0; i < c.watches.size(); ++i) {
      EXPECT_EQ(RamWatches[i].Address, c.watches[i].first);
      EXPECT_EQ(RamWatches[i].Note, c.watches[i].second);
      EXPECT_EQ(RamWatches[i].Size, c.fields.Size);
    }
    if (c.message.empty()) {
      EXPECT_TRUE(display_.boxes.empty());
    } else {
      ASSERT_FALSE(display_.boxes.empty());
      EXPECT_EQ(display_.boxes.back().text, c.message);
    }
  }
  display_.boxes.clear();
  EXPECT_FALSE(RamWatchEditOk({"FF0000", "", "", "", "", "", 0, 0}));
  ASSERT_EQ(display_.boxes.size(), 1u);
  EXPECT_EQ(display_.boxes[0].text, "Error: Size must be specified. Type must be specified.");
}

TEST_F(RamWatch, EditingReplacesTheWatchAtTheEditIndex) {
  Add(0xFF0010, 'b', 'u', "old");
  Add(0xFF0011, 'b', 'u', "next");
  // The index points at an existing row, so the watch there is replaced and the list keeps its
  // length. An index at the end would append.
  RamWatchEditIndex = 0;
  ASSERT_TRUE(RamWatchEditOk({"FF0040", "new", "", "", "", "", 'w', 's'}));
  ASSERT_EQ(RamWatches.size(), 2u);
  EXPECT_EQ(RamWatches[0].Address, 0xFF0040u);
  EXPECT_EQ(RamWatches[0].Note, "new");
  EXPECT_EQ(RamWatches[1].Note, "next");
}

TEST_F(RamWatch, ReadsTheEditBoxesByTheirLastCharacters) {
  // Only the last n characters are read: "12FF1234AB" with 8 becomes FF1234AB, and "12345" with 4
  // becomes 2345. The letter O in either case counts as zero. An empty box is 0 without a message,
  // while text that is no number gives 0 and a message.
  struct Case {
    const char* text;
    int n;
    bool hex;
    uint32_t value;
    bool error;
  } cases[] = {
      {"FF1234", 8, true, 0xFF1234, false}, {"12FF1234AB", 8, true, 0xFF1234AB, false},
      {"12345", 4, false, 2345, false},     {"oO7", 4, false, 7, false},
      {"", 4, false, 0, false},             {"zz", 4, false, 0, true},
      {"-5", 4, false, static_cast<uint32_t>(-5), false},
  };
  for (const Case& c : cases) {
    display_.boxes.clear();
    EXPECT_EQ(RamWatchReadNumber(c.text, c.n, c.hex), c.value) << c.text;
    EXPECT_EQ(!display_.boxes.empty(), c.error) << c.text;
  }
  display_.boxes.clear();
  RamWatchReadNumber("1zz", 2, false);
  ASSERT_EQ(display_.boxes.size(), 1u);
  // The message quotes the text after it was cut to two characters, so the leading 1 is missing.
  EXPECT_EQ(display_.boxes[0].text, "Could not recognize input as a number: \"zz\"");
}

TEST_F(RamWatch, ShowsValuesByTypeAndSize) {
  // The four bytes form FFFE1234, high byte first. As an unsigned 4-byte number that is
  // 4294840884, and as a signed one 4294840884 - 4294967296 = -126412. The word uses the first two
  // bytes, FFFE, which is 65534 or -2.
  tools_test::PokeRam(0xFF0000, 0xFF);
  tools_test::PokeRam(0xFF0001, 0xFE);
  tools_test::PokeRam(0xFF0002, 0x12);
  tools_test::PokeRam(0xFF0003, 0x34);
  struct Case {
    char size, type;
    const char* text;
  } cases[] = {
      {'b', 's', "-1"}, {'b', 'u', "255"}, {'b', 'h', "FF"}, {'w', 's', "-2"}, {'w', 'u', "65534"},
      {'w', 'h', "FFFE"}, {'d', 's', "-126412"}, {'d', 'u', "4294840884"}, {'d', 'h', "FFFE1234"},
  };
  for (const Case& c : cases) {
    RamWatches.clear();
    Add(0xFF0000, c.size, c.type, "");
    EXPECT_EQ(RamWatchValueText(RamWatches[0]), c.text) << c.size << c.type;
  }
  EXPECT_EQ(RamWatchValueText(RamWatchSeparator()), "");
}

TEST_F(RamWatch, RefreshRedrawsRunsOfChangedRowsOnThePage) {
  for (uint32_t i = 0; i < 8; ++i) Add(0xFF0100 + i, 'b', 'u', "");
  static std::vector<std::pair<int, int>> redrawn;
  redrawn.clear();
  RamWatchWindowOpen = true;
  RamWatchWindow.RedrawRows = [](int a, int b) { redrawn.push_back({a, b}); };
  RamWatchWindow.TopRow = [] { return 1; };
  RamWatchWindow.RowsPerPage = [] { return 4; };
  // The five bytes change from 0, and the other rows keep their value.
  for (uint32_t i : {0u, 2u, 3u, 5u, 7u}) tools_test::PokeRam(0xFF0100 + i, static_cast<uint8_t>(0x40 + i));
  RamWatchUpdateValues();
  // With the top row at 1 and four rows per page, rows 1 to 5 are redrawn if they changed; the
  // last is one more than a full page. Rows 2 and 3 join into one call, row 5 stands alone, and
  // rows 0 and 7 are out of view.
  EXPECT_EQ(redrawn, (std::vector<std::pair<int, int>>{{2, 3}, {5, 5}}));
  EXPECT_EQ(RamWatches[7].CachedValue, 0x47u);  // off the page, still refreshed
}

TEST_F(RamWatch, RecentFilesMoveToTheTopAndShowInTheMenu) {
  for (const char* n : {"a.wch", "b.wch", "c.wch", "d.wch", "e.wch", "f.wch"}) RamWatchAddRecent(n);
  EXPECT_EQ(RecentWatches[0], "f.wch");
  EXPECT_EQ(RecentWatches[4], "b.wch");  // a.wch dropped
  // A name already in the list moves from its place instead of appearing twice, and the names that
  // were above it move down by one.
  RamWatchAddRecent("d.wch");
  EXPECT_EQ(RecentWatches[0], "d.wch");
  EXPECT_EQ(RecentWatches[1], "f.wch");
  EXPECT_EQ(RecentWatches[2], "e.wch");
  EXPECT_EQ(RecentWatches[3], "c.wch");
  // The name has 131 characters. The menu keeps the last 127, which is 126 times x and the final
  // y, so the end of a long path stays visible.
  RecentWatches[2] = std::string(130, 'x') + "y";
  const auto menu = RamWatchRecentMenu();
  ASSERT_EQ(menu.size(), 5u);
  EXPECT_EQ(menu[0].Id, 600);
  EXPECT_EQ(menu[0].Text, "&1. d.wch");
  EXPECT_EQ(menu[2].Text, "&3. " + std::string(126, 'x') + "y");
  RecentWatches[1].clear();
  // The Id is 600 plus the slot, not the position in the menu. With slot 1 empty, the second line
  // shown is slot 2 and keeps 602, so choosing it still opens the right file.
  EXPECT_EQ(RamWatchRecentMenu()[1].Id, 602);
}

TEST_F(RamWatch, ARecentFileThatIsGoneCanBeDroppedFromTheList) {
  const auto gone = (tools_test::TempDir() / "gone.wch").string();
  RecentWatches[0] = "kept.wch";
  RecentWatches[1] = gone;
  // OK on the message drops the entry and Cancel, below, keeps it. The load returns false either
  // way.
  display_.answers = {kIdOk};
  EXPECT_FALSE(RamWatchLoadRecent(1));
  EXPECT_EQ(RecentWatches[0], "kept.wch");
  // The slot is emptied where it is; the other entries do not move up.
  EXPECT_TRUE(RecentWatches[1].empty());
  RecentWatches[0] = gone;
  RecentWatches[1] = "kept.wch";
  display_.answers = {kIdCancel};
  EXPECT_FALSE(RamWatchLoadRecent(0));
  EXPECT_EQ(RecentWatches[0], gone);
}

TEST_F(RamWatch, AskingToSaveAChangedListCanCancel) {
  Add(0xFF0010, 'b', 'u', "x");
  const auto path = tools_test::TempDir() / "asked.wch";
  RamWatchCurrentFile = path.string();
  // Adding the watch marked the list as changed, so clearing it asks first. Cancel stops the clear
  // and leaves the list alone.
  display_.answers = {kIdCancel};
  EXPECT_FALSE(RamWatchClear());
  EXPECT_EQ(RamWatches.size(), 1u);
  display_.answers = {kIdNo};
  // "No" lets the caller go on without writing the file. The list still counts as changed, so the
  // clear below asks again.
  EXPECT_TRUE(RamWatchAskSave());
  EXPECT_FALSE(std::filesystem::exists(path));
  // "Yes" saves to the current file before the list is emptied, and the clear then forgets that
  // file name.
  display_.answers = {kIdYes};
  EXPECT_TRUE(RamWatchClear());
  EXPECT_TRUE(RamWatches.empty());
  EXPECT_EQ(tools_test::ReadText(path), "0\n1\n00000\t00FF0010\tb\tu\t0\tx\n");
  EXPECT_TRUE(RamWatchCurrentFile.empty());
}

TEST_F(RamWatch, AddingWithANameAsksAndRefusesDuplicates) {
  static int asked = 0;
  asked = 0;
  // Returning true accepts the name. The 100 characters given here are cut to 79 in the note.
  RamWatchAskName = [](std::string& name) {
    ++asked;
    name = std::string(100, 'n');
    return true;
  };
  EXPECT_TRUE(RamWatchAddWithName(Watch(0xFF0010, 'w', 'u')));
  EXPECT_EQ(asked, 1);
  ASSERT_EQ(RamWatches.size(), 1u);
  EXPECT_EQ(RamWatches[0].Note, std::string(79, 'n'));
  // The duplicate is found before the name is asked for, so the counter stays at 1.
  EXPECT_FALSE(RamWatchAddWithName(Watch(0xFF0010, 'w', 'u')));
  EXPECT_EQ(asked, 1);
}

TEST_F(RamWatch, MovesWatchesUpAndDown) {
  Add(0xFF0000, 'b', 'u', "a");
  Add(0xFF0001, 'b', 'u', "b");
  Add(0xFF0002, 'b', 'u', "c");
  // Both moves return the row where the watch ends up, so a selection can follow it. At either end
  // of the list the row stays the same.
  EXPECT_EQ(RamWatchMoveUp(0), 0);
  EXPECT_EQ(RamWatchMoveDown(0), 1);
  // The order is now b, a, c. Moving row 2 up gives b, c, a, and removing row 0 leaves c in front.
  EXPECT_EQ(RamWatches[1].Note, "a");
  EXPECT_EQ(RamWatchMoveDown(2), 2);
  EXPECT_EQ(RamWatchMoveUp(2), 1);
  EXPECT_EQ(RamWatches[1].Note, "c");
  RamWatchRemoveEntry(0);
  EXPECT_EQ(RamWatches[0].Note, "c");
}

}  // namespace
