// What the tools do with a chosen address: patch codes that hold a RAM
// search or watch item (Add Cheat, Freeze), the hex editor's locked bytes,
// breakpoints set from its selection, finding the region of an address, and
// the patch dialog's help page.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/memory.h"
#include "debug/debugger.h"
#include "frontend/actions.h"

#include "host/main_loop.h"
#include "game.h"
#include "tools/address_map.h"
#include "tools/memory_actions.h"
#include "tools/patch_codes.h"
#include "tools/ram_watch.h"
#include "tools/tool_windows.h"

extern std::string ManualPath;  // "Kivo manual path" (frontend/config_settings.h)

namespace {

// ADDQ.B #1,$FF0010; ADDQ.B #1,$FF0011; BRA.S back: two counters that run
// all the time.
const std::vector<uint16_t> kCounting = {0x5239, 0x00FF, 0x0010, 0x5239, 0x00FF, 0x0011, 0x60F2};

class MemoryActions : public ::testing::Test {
 protected:
  void SetUp() override {
    tools_test::StartProgramCartridge(kCounting);
    PatchClearTable();
    RamWatches.clear();
  }
  void TearDown() override {
    PatchDialogCancel();
    PatchDialogLines.clear();
    while (!HexEditors.empty()) CloseHexEditorWindow(HexEditors.back());
    HexClearLockedBytes();
    PatchClearTable();
    RamWatches.clear();
    for (DebugWindow* d : {static_cast<DebugWindow*>(&M68kDebugger), static_cast<DebugWindow*>(&Z80Debugger)})
      d->Breakpoints.clear();
    UpdateDebuggerListening();
  }
  static uint32_t Byte(uint32_t a) { return RamReadValue(a, 1); }
  // The counter at a moves while frames run.
  static bool Moves(uint32_t a) {
    const uint32_t before = Byte(a);
    tools_test::RunFrames(1);
    return Byte(a) != before;
  }
};

TEST(PatchItemCodes, OneRawCodePerTwoBytesOfWorkRam) {
  tools_test::StartLoopCartridge();
  for (uint32_t i = 0; i < 8; ++i) tools_test::PokeRam(0xFF1230 + i, static_cast<uint8_t>(0xA0 + i));
  tools_test::PokeRam(0xFFFFFE, 0x12);
  tools_test::PokeRam(0xFFFFFF, 0x34);
  struct Case {
    uint32_t address;
    char size;
    std::vector<std::string> codes;
  } cases[] = {
      {0xFF1231, 'b', {"FF1231:A1A2"}},                 // the next byte goes with it
      {0xFFFFFF, 'b', {"FFFFFE:1234"}},                 // the last byte: the code starts before it
      {0xFF1232, 'w', {"FF1232:A2A3"}},
      {0xFF1233, 'w', {"FF1233:A3A4"}},                 // odd addresses are written byte by byte
      {0xFFFF1230, 'd', {"FF1230:A0A1", "FF1232:A2A3"}},  // sign-extended form
      {0xFFFFFF, 'w', {}},                              // past the end of work RAM
      {0xFFFFFE, 'd', {}},
      {0xA00010, 'b', {}},                              // Z80 RAM: the 68000 writes it only with the bus
      {0x000200, 'w', {}},
      {0x06000000, 'b', {}},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(PatchCodesHoldingItem(c.address, c.size, error), c.codes) << std::hex << c.address << c.size;
    EXPECT_EQ(error.empty(), !c.codes.empty()) << error;
  }
}

TEST_F(MemoryActions, FreezeHoldsAWatchWhileTheGameCountsAndReleasesIt) {
  ASSERT_TRUE(Moves(0xFF0010));
  RamWatchEntry w;
  w.Address = 0xFF0010;
  w.Size = 'b';
  w.Type = 'u';
  RamWatchAddEntry(0, w, nullptr);
  const std::string lives = "lives";
  RamWatchAddEntry(1, RamWatchSeparator(), nullptr);
  RamWatches[0].Note = lives;
  RamWatchFreezeCommand({0, 1});  // the separator is skipped
  ASSERT_TRUE(RamToolsItemFrozen(0xFF0010, 'b'));
  EXPECT_EQ(PatchCodeCount, 1);
  EXPECT_EQ(PatchCodes[0].Comment, "lives");
  EXPECT_EQ(PatchCodes[0].Address, 0xFF0010);
  const uint32_t held = Byte(0xFF0010), next = Byte(0xFF0011);
  tools_test::RunFrames(3);
  EXPECT_EQ(Byte(0xFF0010), held);
  EXPECT_EQ(Byte(0xFF0011), next);  // the code's second byte is held as well
  // Freeze again releases it.
  RamWatchFreezeCommand({0});
  EXPECT_FALSE(RamToolsItemFrozen(0xFF0010, 'b'));
  EXPECT_EQ(PatchCodeCount, 0);
  EXPECT_TRUE(PatchCodes[0].Code.empty());
  EXPECT_TRUE(Moves(0xFF0010));
}

TEST_F(MemoryActions, FreezeOutsideWorkRamSaysWhyAndAddsNothing) {
  tools_test::FakePlatform display;
  EXPECT_EQ(RamToolsToggleFreeze(0xA00010, 'b', ""), -1);
  EXPECT_EQ(RamToolsAddCheat(0xFFFFFF, 'd', ""), 0);
  ASSERT_EQ(display.boxes.size(), 2u);
  EXPECT_NE(display.boxes[0].text.find("68000 RAM"), std::string::npos) << display.boxes[0].text;
  EXPECT_NE(display.boxes[1].text.find("past the end"), std::string::npos) << display.boxes[1].text;
  EXPECT_TRUE(PatchCodes[0].Code.empty());
  EXPECT_FALSE(PatchDialogShown);
}

TEST_F(MemoryActions, AddCheatOpensThePatchDialogWithTheActiveCodes) {
  tools_test::PokeRam(0xFF0020, 0x12);
  tools_test::PokeRam(0xFF0021, 0x34);
  tools_test::PokeRam(0xFF0022, 0x56);
  tools_test::PokeRam(0xFF0023, 0x78);
  EXPECT_EQ(RamToolsAddCheat(0xFF0020, 'd', "score"), 2);
  ASSERT_TRUE(PatchDialogShown);
  ASSERT_EQ(PatchDialogLines.size(), 2u);
  EXPECT_EQ(PatchDialogLines[0].Text, "FF0020:1234         score");
  EXPECT_EQ(PatchDialogLines[1].Text, "FF0022:5678         score");
  EXPECT_TRUE(PatchDialogLines[0].Selected && PatchDialogLines[1].Selected);
  // A code added while the dialog is open joins its list, and OK keeps all.
  EXPECT_EQ(RamToolsAddCheat(0xFF0030, 'w', ""), 1);
  ASSERT_EQ(PatchDialogLines.size(), 3u);
  EXPECT_EQ(PatchDialogLines[2].Text.substr(0, 12), "FF0030:0000 ");
  PatchDialogApply(true);
  EXPECT_FALSE(PatchDialogShown);
  EXPECT_EQ(PatchCodeCount, 3);
  EXPECT_EQ(PatchCodes[1].Value, 0x5678);
  EXPECT_EQ(PatchCodes[2].Comment, "RAM FF0030");
  tools_test::PokeRam(0xFF0022, 0);
  PatchApplyFrame();
  EXPECT_EQ(RamReadValue(0xFF0020, 4), 0x12345678u);
}

TEST_F(MemoryActions, TheHexEditorsFreezeLocksBytesAgainstTheCpusWrites) {
  HexEditorInstance* e = OpenHexEditorWindow();
  ASSERT_NE(e, nullptr);
  e->SetRegion(3);  // VRAM: no CPU writes are watched there
  e->SetCursor(0x10);
  EXPECT_FALSE(HexCanFreeze(*e));
  EXPECT_FALSE(HexToggleFreeze(*e));
  e->SetRegion(1);
  e->SetFocus(1);
  e->SetCursor(0x10);
  e->ExtendSelection(0x11, false);
  ASSERT_TRUE(HexToggleFreeze(*e));
  EXPECT_TRUE(HexSelectionFrozen(*e));
  EXPECT_TRUE(HexByteFrozen(*e, 0x11));
  EXPECT_FALSE(HexByteFrozen(*e, 0x12));
  const uint32_t a = Byte(0xFF0010), b = Byte(0xFF0011);
  tools_test::RunFrames(3);
  EXPECT_EQ(Byte(0xFF0010), a);
  EXPECT_EQ(Byte(0xFF0011), b);
  // Only one of the two released: the other stays held.
  e->SetCursor(0x11);
  ASSERT_TRUE(HexToggleFreeze(*e));
  EXPECT_TRUE(Moves(0xFF0011));
  EXPECT_EQ(Byte(0xFF0010), a);
  // Closing the last editor releases the rest.
  CloseHexEditorWindow(e);
  EXPECT_TRUE(HexLockedBytes.empty());
  EXPECT_TRUE(Moves(0xFF0010));
}

TEST_F(MemoryActions, HexBreakpointsGoToTheDebuggersAndStopTheGame) {
  HexEditorInstance* e = OpenHexEditorWindow();
  ASSERT_NE(e, nullptr);
  e->SetFocus(1);
  e->SetCursor(0x20);
  e->ExtendSelection(0x23, false);
  ASSERT_TRUE(HexAddBreakpoint(*e, 0, kBreakWrite));
  ASSERT_TRUE(HexAddBreakpoint(*e, 0, kBreakRead));  // the same range: one record
  ASSERT_EQ(M68kDebugger.Breakpoints.size(), 1u);
  EXPECT_EQ(M68kDebugger.Breakpoints[0].First, 0xFF0020u);
  EXPECT_EQ(M68kDebugger.Breakpoints[0].Last, 0xFF0023u);
  EXPECT_EQ(M68kDebugger.Breakpoints[0].Flags, kBreakWrite | kBreakRead);
  EXPECT_FALSE(HexCanBreak(*e, 1));  // the Z80 does not see 68000 RAM here
  e->SetRegion(2);
  e->SetCursor(0x1F);
  ASSERT_TRUE(HexAddBreakpoint(*e, 1, kBreakPc));
  ASSERT_TRUE(HexAddBreakpoint(*e, 0, kBreakWrite));
  ASSERT_EQ(Z80Debugger.Breakpoints.size(), 1u);
  EXPECT_EQ(Z80Debugger.Breakpoints[0].First, 0x1Fu);
  EXPECT_EQ(Z80Debugger.Breakpoints[0].Flags, kBreakPc);
  EXPECT_EQ(M68kDebugger.Breakpoints.back().First, 0xA0001Fu);
  e->SetRegion(4);
  e->SetCursor(0);
  EXPECT_FALSE(HexAddBreakpoint(*e, 0, kBreakWrite));
  // A write breakpoint on the counter stops the game at its write.
  M68kDebugger.Breakpoints.clear();
  Z80Debugger.Breakpoints.clear();
  e->SetRegion(1);
  e->SetCursor(0x10);
  ASSERT_TRUE(HexAddBreakpoint(*e, 0, kBreakWrite));
  static int stops;
  static std::string status;
  stops = 0;
  MainLoopRunning = 1;
  DebuggerStopPump = [] {
    ++stops;
    status = M68kDebugger.StatusText;
    M68kDebugger.Breakpoints.clear();
    M68kDebugger.Run();
  };
  tools_test::RunFrames(1);
  DebuggerStopPump = nullptr;
  MainLoopRunning = 0;
  EXPECT_EQ(stops, 1);
  EXPECT_NE(status.find("FF0010"), std::string::npos) << status;
}

TEST_F(MemoryActions, RegionsAreFoundByTheirCpuAddresses) {
  struct Case {
    uint32_t address;
    int region;  // -1: none
    uint32_t offset;
  } cases[] = {
      {0xFF1234, 1, 0x1234}, {0xFFFF1234, 1, 0x1234}, {0xA00010, 2, 0x10}, {0x000200, 0, 0x200},
      {0x01FFFF, 0, 0x1FFFF}, {0x020000, -1, 0},  // past the cartridge's end
      {0x06000000, -1, 0},                        // no 32X
      {0xC00000, -1, 0},
  };
  for (const Case& c : cases) {
    int region = -1;
    uint32_t offset = 0;
    EXPECT_EQ(HexRegionOfAddress(c.address, region, offset), c.region >= 0) << std::hex << c.address;
    if (c.region < 0) continue;
    EXPECT_EQ(region, c.region) << std::hex << c.address;
    EXPECT_EQ(offset, c.offset) << std::hex << c.address;
  }
  HexEditorInstance* e = OpenHexEditorWindow();
  ASSERT_NE(e, nullptr);
  ASSERT_TRUE(HexGoToAddress(*e, "$A00010"));
  EXPECT_EQ(e->RegionIndex(), 2);
  EXPECT_EQ(e->Cursor(), 0x10u);
  ASSERT_TRUE(HexGoToAddress(*e, "0x1234"));
  EXPECT_EQ(e->RegionIndex(), 0);
  EXPECT_EQ(e->Cursor(), 0x1234u);
  EXPECT_FALSE(HexGoToAddress(*e, "C00000"));
  EXPECT_FALSE(HexGoToAddress(*e, "FF12 34"));
  EXPECT_FALSE(HexGoToAddress(*e, ""));
  EXPECT_EQ(e->RegionIndex(), 0);
  int region = 0;
  std::string relative;
  ASSERT_TRUE(HexDetectSymbolicRegion("FFFF8000", region, relative));
  EXPECT_EQ(region, 1);
  EXPECT_EQ(relative, "8000");
  EXPECT_FALSE(HexDetectSymbolicRegion("zz", region, relative));
}

// The help page: the manual program gets "helpgamegenie.html" as its one
// argument; without a manual program a box says what to configure.
TEST_F(MemoryActions, PatchHelpStartsTheManualOrSaysWhatIsMissing) {
  tools_test::FakePlatform display;
  const std::string saved = ManualPath;
  const auto dir = tools_test::TempDir();
  const auto script = dir / "manual.sh", out = dir / "page.txt";
  std::ofstream(script) << "#!/bin/sh\necho \"$1\" > '" << out.string() << "'\n";
  ::chmod(script.c_str(), 0755);
  ManualPath = script.string();
  PatchDialogHelp();
  std::string page;
  for (int i = 0; i < 3000 && page.empty(); ++i) {  // 30 s: a safety net for a busy machine
    std::ifstream in(out);
    if (!(in && std::getline(in, page))) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(page, "helpgamegenie.html");
  EXPECT_TRUE(display.boxes.empty());
  for (const std::string& missing : {(dir / "none").string(), std::string()}) {
    ManualPath = missing;
    PatchDialogHelp();
  }
  ASSERT_EQ(display.boxes.size(), 2u);
  EXPECT_EQ(display.boxes[0].text, "You need to configure the Manual Path to have help");
  EXPECT_EQ(display.boxes[0].caption, "info");
  ManualPath = saved;
}

}  // namespace
