// The tool windows' commands: opening and raising, the search button's
// checks and messages, the selection across a layout change, adding watches
// from the search, and the program's closing.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "core/memory.h"
#include "host/window_proc.h"
#include "game.h"
#include "host/command_ids.h"
#include "tools/ram_search.h"
#include "tools/ram_watch.h"
#include "tools/tool_windows.h"
#include "tools/tools.h"

namespace {

// Drives the RAM search, RAM watch, patch dialog and hex editor through the commands and functions
// the program itself calls, then checks the globals they leave behind. display_ collects each
// message box in boxes and takes its replies from answers, so a test can read the text and choose
// the button. The tools keep their state in globals that outlive a test: SetUp clears the search
// and watch state, and TearDown closes whatever windows a test left open. ModalDialogDepth must
// then be back at the value SetUp noted.
class ToolWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetUp runs before each test, but the command handlers belong to the whole process, so the
    // static flag installs them once.
    static bool installed = false;
    if (!installed) InstallToolCommands();  // as the program's start does
    installed = true;
    tools_test::StartLoopCartridge();
    std::memset(Main68kRam, 0, sizeof Main68kRam);
    RamSearchSettings = {};
    RamSearchInputs = {};
    RamWatches.clear();
    RamWatchChanged = false;
    depth_ = ModalDialogDepth;
  }
  void TearDown() override {
    CloseRamSearchWindow();
    CloseRamWatchWindow();
    PatchDialogCancel();
    while (!HexEditors.empty()) CloseHexEditorWindow(HexEditors.back());
    RamWatches.clear();
    RamWatchChanged = false;
    RamWatchAskName = nullptr;
    EXPECT_EQ(ModalDialogDepth, depth_);
  }
  int depth_ = 0;
  tools_test::FakePlatform display_;
};

TEST_F(ToolWindows, CommandsOpenEachWindowOnceAndRaiseItAgain) {
  struct Case {
    int command;
    bool (*open)();
    bool (*raised)();
  } cases[] = {
      {ID_RAM_SEARCH, [] { return RamSearchWindowOpen; }, [] { return RamSearchRaise; }},
      {ID_RAM_WATCH, [] { return RamWatchWindowOpen; }, [] { return RamWatchRaise; }},
      {ID_GAME_GENIE, [] { return PatchDialogShown; }, [] { return PatchDialogRaise; }},
  };
  for (const Case& c : cases) {
    // Taken anew for each row, because the windows of earlier rows stay open and each has already
    // added one to the depth.
    const int before = ModalDialogDepth;
    DispatchCommand(c.command);
    EXPECT_TRUE(c.open()) << c.command;
    EXPECT_EQ(ModalDialogDepth, before + 1);
    DispatchCommand(c.command);
    EXPECT_TRUE(c.raised()) << c.command;
    EXPECT_EQ(ModalDialogDepth, before + 1);
  }
  EXPECT_TRUE(RamToolsOpen());
  // 0x12000 is 0x10000 bytes of work RAM plus 0x2000 bytes of Z80 RAM, one result per byte.
  EXPECT_EQ(RamSearchResultCount, 0x12000);  // opening with no candidates resets the search
  // Unlike the three windows above, the hex editor may be open several times: each command adds
  // another instance.
  DispatchCommand(ID_HEX_EDITOR);
  DispatchCommand(ID_HEX_EDITOR);
  EXPECT_EQ(HexEditors.size(), 2u);
}

TEST_F(ToolWindows, SearchRefusesBadInputsAndResetsWhenNothingIsLeft) {
  OpenRamSearchWindow();
  // Switched on so that the refused search can be seen to switch it off.
  RamSearchSettings.Autosearch = 1;
  RamSearchSettings.CompareTo = 's';
  RamSearchInputs.SpecificValue = "200";  // too large for a signed byte
  RamSearchReadCompareValue();
  RamSearchSearchCommand();
  ASSERT_EQ(display_.boxes.size(), 1u);
  EXPECT_EQ(display_.boxes[0].text, "Invalid or out-of-bound entered value.");
  EXPECT_EQ(display_.boxes[0].caption, "Error");
  EXPECT_EQ(RamSearchSettings.Autosearch, 0);
  // "Equal To 5" keeps the one byte that holds 5 ...
  tools_test::PokeRam(0xFF0200, 5);
  RamSearchUpdateValues();
  RamSearchInputs.SpecificValue = "5";
  // SpecificValue is only the typed text; it has to be read into the compare value after each
  // change, before the search runs.
  RamSearchReadCompareValue();
  RamSearchSearchCommand();
  EXPECT_EQ(RamSearchResultCount, 1);
  // ... and "Equal To 6" leaves nothing: the search starts over, and Undo
  // brings back the last list that held something.
  RamSearchInputs.SpecificValue = "6";
  RamSearchReadCompareValue();
  RamSearchSearchCommand();
  ASSERT_EQ(display_.boxes.size(), 2u);
  EXPECT_EQ(display_.boxes[1].text, "Resetting search.");
  EXPECT_EQ(display_.boxes[1].caption, "Out of results.");
  EXPECT_EQ(RamSearchResultCount, 0x12000);
  ASSERT_GT(RamSearchUndoState, 0);
  RamSearchUndo();
  EXPECT_EQ(RamSearchResultCount, 1);
  EXPECT_EQ(RamSearchItemAt(0).Address, 0xFF0200u);
}

TEST_F(ToolWindows, SelectionFollowsALayoutChange) {
  OpenRamSearchWindow();
  struct Case {
    std::vector<uint32_t> byteAddresses;
    std::vector<uint32_t> wordAddresses;
  } cases[] = {
      {{0xFF0011}, {}},                      // an odd address alone selects no word
      {{0xFF0010, 0xFF0011}, {0xFF0010}},    // with the even one before it, the word there
      {{0xFF0010}, {0xFF0010}},
      {{0xFF0020, 0xFF0021, 0xFF0022, 0xFF0023}, {0xFF0020, 0xFF0022}},
  };
  for (const Case& c : cases) {
    // The previous case left the size at 'w', so the byte layout is set and counted again before
    // addresses are turned into rows.
    RamSearchSettings.Size = 'b';
    RamSearchSettings.AlignedOnly = 1;
    RamSearchCountItems();
    std::vector<uint32_t> rows;
    for (uint32_t a : c.byteAddresses) rows.push_back(static_cast<uint32_t>(RamSearchItemOfAddress(a)));
    RamSearchSettings.Size = 'w';
    // The new size is already set, so the call is given the old size and alignment to make sense
    // of the old rows. In the last case four byte rows become two words, 0xFF0020 and 0xFF0022,
    // each listed once.
    const auto now = RamSearchLayoutChange(rows, 'b', 1);
    std::vector<uint32_t> got;
    for (uint32_t r : now) got.push_back(RamSearchItemAt(r).Address);
    EXPECT_EQ(got, c.wordAddresses);
  }
}

TEST_F(ToolWindows, WatchAsksForANameForOneRowAndAddsSeveralUnnamed) {
  OpenRamSearchWindow();
  static int asked = 0;
  // The static lets the lambda count without a capture, and keeps its value if the test is
  // repeated in one process.
  asked = 0;
  RamWatchAskName = [](std::string& name) {
    ++asked;
    name = "hp";
    return true;
  };
  RamSearchWatchCommand({0x10});
  EXPECT_EQ(asked, 1);
  ASSERT_EQ(RamWatches.size(), 1u);
  EXPECT_EQ(RamWatches[0].Note, "hp");
  EXPECT_TRUE(RamWatchWindowOpen);  // the watch window opens for the new watch
  RamSearchWatchCommand({0x20, 0x21, 0x22});
  EXPECT_EQ(asked, 1);
  ASSERT_EQ(RamWatches.size(), 4u);
  // Row 0x22 is the byte at 0xFF0022, and as the last of three rows added after "hp" it lands at
  // index 3.
  EXPECT_EQ(RamWatches[3].Address, 0xFF0022u);
  EXPECT_FALSE(RamWatches[3].HasNote);
}

TEST_F(ToolWindows, ClosingTheProgramOffersToSaveTheWatches) {
  RamWatchEntry e;
  e.Address = 0xFF0000;
  ASSERT_TRUE(RamWatchAddEntry(0, e, nullptr));
  OpenHexEditorWindow();
  // Cancel stops the closing, so the hex editor stays open; No, below, lets it go on without
  // saving. Each call asks once, hence two boxes.
  display_.answers = {kIdCancel};
  EXPECT_FALSE(ToolsBeforeQuit());
  EXPECT_EQ(HexEditors.size(), 1u);
  display_.answers = {kIdNo};
  EXPECT_TRUE(ToolsBeforeQuit());
  EXPECT_TRUE(HexEditors.empty());
  ASSERT_EQ(display_.boxes.size(), 2u);
  EXPECT_EQ(display_.boxes[0].text, "Save Changes?");
  EXPECT_EQ(display_.boxes[0].caption, "Ram Watch");
}

TEST_F(ToolWindows, AnOpenedGameLoadsTheLastWatchListWhenAsked) {
  const auto path = tools_test::TempDir() / "last.wch";
  // The second line is the number of entries, and an entry's last field is its note. The temporary
  // stream closes the file at the end of this statement, before anything loads it.
  std::ofstream(path, std::ios::binary) << "0\n1\n00000\t00FF0010\tb\tu\t0\tlast\n";
  RecentWatches[0] = path.string();
  AutoLoadWatches = 0;
  ToolsAfterRomOpened();
  EXPECT_FALSE(RamWatchWindowOpen);
  AutoLoadWatches = 1;
  ToolsAfterRomOpened();
  EXPECT_TRUE(RamWatchWindowOpen);
  ASSERT_EQ(RamWatches.size(), 1u);
  EXPECT_EQ(RamWatches[0].Note, "last");
  // SetUp and TearDown leave these two settings alone, so the test puts them back itself.
  AutoLoadWatches = 0;
  RecentWatches[0].clear();
}

}  // namespace

#include "frontend/command_line.h"

namespace {

TEST_F(ToolWindows, ADroppedWatchFileReplacesTheList) {
  RamWatchEntry e;
  e.Address = 0xFF0000;
  ASSERT_TRUE(RamWatchAddEntry(0, e, nullptr));
  RamWatchChanged = false;
  const auto path = tools_test::TempDir() / "dropped.wch";
  std::ofstream(path, std::ios::binary) << "0\n2\n00000\t00FF0010\tb\tu\t0\ta\n00001\t00FF0012\tw\th\t0\tb\n";
  OpenDroppedFile(path.string());
  // Two entries, not three: the one added above is gone rather than kept in front of the file's.
  ASSERT_EQ(RamWatches.size(), 2u);
  EXPECT_EQ(RamWatches[1].Note, "b");
  EXPECT_EQ(RamWatchCurrentFile, path.string());
}

}  // namespace
