// The hex editor model: regions and their byte order, typing, selection by
// mouse, titles with symbolic names, copy and paste, Go To, dumps, the
// window limit and locked bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "core/memory.h"
#include "core/system.h"
#include "cpu/m68k/m68k.h"
#include "tools/tools.h"
#include "game.h"
#include "tools/address_map.h"
#include "tools/hex_editor.h"
#include "host/file_dialog.h"
#include "host/osd.h"
#include "sound/sound.h"
#include "video/vdp/vdp.h"

namespace {

// Drives hex editor instances through direct calls: each test sends mouse, typing, clipboard or
// scroll calls, then checks the cursor, the title and the memory behind them. A row shows 16
// bytes, and the cursor is an offset inside the chosen region, so offset 0x10 of the 68000 RAM
// region is console address 0xFF0010. The fixture opens the first editor on a looping cartridge,
// behind a fake display that records message boxes. Open editors, add-on flags and locked bytes
// are globals, so the fixture clears or restores them after each test.
constexpr int W = kHexCharWidth, H = kHexLineHeight;
// The centre of hex cell i of shown row r, and of its character.
int CellX(int i) { return 9 * W + i * 3 * W + (i / 8) * W; }
// Characters start at 58 * W and are one W wide, without the extra gap the hex cells have after
// the eighth; W / 2 aims at the middle.
int CharX(int i) { return 58 * W + W / 2 + i * W; }
// One line of height H lies above row 0, so row 2 is aimed at 3 * H + H / 2.
int RowY(int r) { return H + r * H + H / 2; }

class HexEditor : public ::testing::Test {
 protected:
  // Closing an editor writes its row count and first offset into these two globals, so they are
  // set again before the open; otherwise a test would depend on the one that ran before it.
  void SetUp() override {
    tools_test::StartLoopCartridge();
    HexEditorTotalOffset = 16;
    HexEditorFirstOffset = 0;
    editor_ = HexEditorOpen();
    ASSERT_NE(editor_, nullptr);
  }
  // The loop ends only because HexEditorClose takes the editor out of HexEditors. Closing the last
  // one also drops the symbolic names, so none reach the next test.
  void TearDown() override {
    while (!HexEditors.empty()) HexEditorClose(HexEditors.back());
    SystemFlags.CdStarted = SystemFlags.Started32x = 0;
    AddonMemories = saved_;
    HexLockedBytes.clear();
  }
  HexEditorInstance* editor_ = nullptr;
  // Copied while the fixture is built, before a test can point AddonMemories at its own buffers.
  ToolAddonMemories saved_ = AddonMemories;
  tools_test::FakePlatform display_;
};

TEST_F(HexEditor, RegionsFollowTheTableAndWhatRuns) {
  struct Case {
    int n;
    const char* name;
    uint32_t address, size;
    // Byte order of the host buffer. With 1 the two bytes of a word trade places: console offset
    // 0x10 is host index 0x11. With 0 the offsets are the same on both sides.
    uint8_t swap;
  } cases[] = {
      {0, "ROM", 0, 0x800000, 1},          {1, "RAM 68K", 0xFF0000, 0x10000, 1}, {2, "RAM Z80", 0xA00000, 0x2000, 0},
      {3, "VRAM", 0, 0x10000, 1},          {4, "CRAM", 0, 0x200, 1},             {5, "Regs 68K", 0, 0x40, 3},
      {6, "Regs Z80", 0, 0x38, 3},         {7, "Regs VDP", 0, 0x68, 0},          {8, "RAM CD PRG", 0x020000, 0x80000, 1},
      {9, "RAM CD 1M", 0x200000, 0x40000, 1}, {10, "RAM CD 2M", 0x200000, 0x40000, 1},
      {11, "RAM 32X", 0x6000000, 0x40000, 0},
  };
  for (const Case& c : cases) {
    const MemoryRegion r = HexMemoryRegion(c.n);
    EXPECT_STREQ(r.Name, c.name);
    EXPECT_EQ(r.CpuAddress, c.address) << c.name;
    EXPECT_EQ(r.Size, c.size) << c.name;
    EXPECT_EQ(r.Swap, c.swap) << c.name;
    // Neither add-on is started by the loop cartridge, so only regions 0 to 7 are active at this
    // point.
    EXPECT_EQ(r.Active, c.n < 8) << c.name;
  }
  static uint8_t prg[kCdProgramRamSize], w1[kCdWordRamSize], w2[kCdWordRamSize], sd[kMarsSdramSize];
  AddonMemories = {prg, w2, w1, nullptr, sd};
  SystemFlags.CdStarted = 1;
  EXPECT_TRUE(HexMemoryRegion(8).Active && HexMemoryRegion(9).Active && HexMemoryRegion(10).Active);
  // The 32X buffer is already set here and the region is still inactive: a buffer alone is not
  // enough, the started flag must be set too.
  EXPECT_FALSE(HexMemoryRegion(11).Active);
  SystemFlags.CdStarted = 0, SystemFlags.Started32x = 1;
  EXPECT_TRUE(HexMemoryRegion(11).Active);
  SystemFlags.Started32x = 0;
  editor_->SetRegion(11);  // not running: refused
  EXPECT_EQ(editor_->RegionIndex(), kHexDefaultRegion);
}

TEST_F(HexEditor, TypingTwoDigitsWritesOneByteInConsoleOrder) {
  // Focus 1 is the hex digits, 2 the characters and 0 neither; it decides what a typed character
  // means.
  editor_->SetFocus(1);
  editor_->SetCursor(0x10);
  editor_->TypeChar('4');
  EXPECT_TRUE(editor_->NibblePending());
  EXPECT_EQ(editor_->PendingNibble(), 4);
  editor_->TypeChar('x');  // not a digit: ignored
  editor_->TypeChar('F');
  EXPECT_FALSE(editor_->NibblePending());
  // The digits 4 and F make 0x4F, written at console offset 0x10. The host buffer holds it at
  // 0x11, while RamReadValue takes the console address and finds the same byte.
  EXPECT_EQ(Main68kRam[0x11], 0x4F);
  EXPECT_EQ(RamReadValue(0xFF0010, 1), 0x4Fu);
  EXPECT_EQ(editor_->Cursor(), 0x11u);
  editor_->TypeChar('1', true);  // with Ctrl held: nothing
  EXPECT_FALSE(editor_->NibblePending());
}

TEST_F(HexEditor, TypingInTheTextAreaStaysOnTheLastByte) {
  editor_->SetRegion(2);
  editor_->SetFocus(2);
  // Two bytes are left in the 0x2000-byte region: 'a' goes to 0x1FFE, 'b' to 0x1FFF, and since the
  // cursor cannot move on, 'c' replaces 'b'.
  editor_->SetCursor(0x1FFE);
  for (char c : std::string("abc")) editor_->TypeChar(c);
  EXPECT_EQ(Z80Ram[0x1FFE], 'a');
  EXPECT_EQ(Z80Ram[0x1FFF], 'c');
  EXPECT_EQ(editor_->Cursor(), 0x1FFFu);
}

TEST_F(HexEditor, DraggingSelectsAndTitlesTheRange) {
  editor_->MouseDown(CellX(0), RowY(2));
  editor_->MouseMove(CellX(2), RowY(2));
  // The release extends the selection too: the last move stopped at cell 2, but the button comes
  // up over cell 3, which gives 0x20 to 0x23, four bytes.
  editor_->MouseUp(CellX(3), RowY(2));
  EXPECT_EQ(editor_->Focus(), 1);
  EXPECT_EQ(editor_->SelectionLow(), 0x20u);
  EXPECT_EQ(editor_->SelectionCount(), 4u);
  EXPECT_EQ(editor_->Title(), "RAM 68K: $FF0020 - $FF0023 (4)");
  // Every cell of a row, and the characters, land on their own offsets.
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(editor_->HitTest(CellX(i), RowY(1)), 16 + i) << i;
    EXPECT_EQ(editor_->HitTest(CellX(i) - W / 2, RowY(1)), 16 + i) << i;
    // With the check before it, this covers a span of 3 * W, from W / 2 left of CellX to the last
    // pixel before the next cell, so the blank between two bytes still hits one of them.
    EXPECT_EQ(editor_->HitTest(CellX(i) + 5 * W / 2 - 1, RowY(1)), 16 + i) << i;
    EXPECT_EQ(editor_->HitTest(CharX(i), RowY(3)), 48 + i) << i;
    EXPECT_EQ(editor_->Focus(), 2);
  }
  editor_->MouseDown(CharX(5), RowY(0));
  EXPECT_EQ(editor_->Title(), "Chars: $FF0005");
  editor_->ToggleTextArea();
  // HitTest also sets the focus. With the text area hidden, the window ends at 58 * W, where the
  // characters began, so the same point now hits nothing and the focus drops to 0.
  EXPECT_EQ(editor_->HitTest(CharX(5), RowY(0)), -1);
  EXPECT_EQ(editor_->Focus(), 0);
  EXPECT_EQ(editor_->ClientWidth(), 58 * W);
}

TEST_F(HexEditor, TitlesNameRegistersAndNoSelection) {
  editor_->SetRegion(5);
  EXPECT_EQ(editor_->Title(), "Hex Editor: Regs 68K");
  editor_->SetCursor(6);
  // Each data register takes four bytes, so D1 covers offsets 4 to 7 and offset 6 is its byte 2.
  EXPECT_EQ(editor_->Title(), "Regs 68K: $000006 : D1[2]");
  editor_->SetRegion(6);
  editor_->SetCursor(0x34);
  EXPECT_EQ(editor_->Title(), "Regs Z80: $000034 : R[0]");
  editor_->SetRegion(7);
  editor_->SetCursor(0x64);
  EXPECT_EQ(editor_->Title(), "Regs VDP: $000064 : DMA_Address[0]");
  editor_->SetRegion(1);
  // The first address is an offset in the region, the second a console address, and one of them is
  // enough. Adding a name also moves the cursor to it, which is why the title shows it at once.
  ASSERT_TRUE(HexAddSymbolicName(*editor_, "", "FF0100", 1, "lives", 1));
  EXPECT_EQ(editor_->Title(), "RAM 68K: $FF0100 : lives");
  ASSERT_TRUE(HexAddSymbolicName(*editor_, "104", "", 4, std::string(80, 'n'), 1));
  // The 80-letter name is cut: only 59 characters follow the address, separator included.
  EXPECT_EQ(editor_->Title().size(), std::string("RAM 68K: $FF0104").size() + 59);
  EXPECT_FALSE(HexAddSymbolicName(*editor_, "", "", 1, "x", 1));
  EXPECT_EQ(display_.boxes.back().text, "Provide at least one address");
  EXPECT_FALSE(HexAddSymbolicName(*editor_, "10", "", 1, "", 1));
  EXPECT_EQ(display_.boxes.back().text, "Provide a name");
}

TEST_F(HexEditor, RegisterRegionsReadAndWriteTheProcessor) {
  M68kContext c;
  M68kGetState(&c);
  c.D[1] = 0x11223344;
  M68kSetState(&c);
  editor_->SetRegion(5);
  // Register bytes read from the most significant down, so D1 = 0x11223344 shows 0x11 at offset 4
  // and 0x44 at 7. Typing AB at offset 4 therefore changes the top byte alone.
  EXPECT_EQ(editor_->ReadByte(4), 0x11);
  EXPECT_EQ(editor_->ReadByte(7), 0x44);
  editor_->SetFocus(1);
  editor_->SetCursor(4);
  editor_->TypeChar('A');
  editor_->TypeChar('B');
  M68kGetState(&c);
  EXPECT_EQ(c.D[1], 0xAB223344u);
}

TEST_F(HexEditor, GoToTakesFFAndAnOffsetInAnyRegion) {
  struct Case {
    int region;
    const char* text;
    bool moved;
    uint32_t cursor;
  } cases[] = {
      {1, "FF1234", true, 0x1234}, {3, "ff1234", true, 0x1234}, {1, "1234", false, 0},
      {2, "FF5234", true, 0x1FFF},  // limited to the region
      {1, "FFzz", false, 0},       {0, "fF7FFFFF0", true, 0x7FFFFF},
  };
  for (const Case& c : cases) {
    editor_->SetRegion(c.region);
    // The text must start with FF, in either case, and the rest is a hex offset: FF5234 asks for
    // 0x5234 and is limited to 0x1FFF in Z80 RAM. A refused text leaves the cursor at 0, where the
    // region change put it.
    EXPECT_EQ(editor_->GoTo(c.text), c.moved) << c.text;
    EXPECT_EQ(editor_->Cursor(), c.cursor) << c.text;
    if (c.moved) {
      EXPECT_LE(editor_->FirstShown(), c.cursor);
      EXPECT_GT(editor_->FirstShown() + 16u * static_cast<uint32_t>(editor_->Rows()), c.cursor);
    }
  }
}

TEST_F(HexEditor, CopiesAndPastesThroughText) {
  for (uint32_t i = 0; i < 8; ++i) tools_test::PokeRam(0xFF0040 + i, static_cast<uint8_t>("Hi\0there"[i]));
  editor_->SetFocus(1);
  // True starts a new selection at this offset and false stretches it, giving the eight bytes 0x40
  // to 0x47.
  editor_->ExtendSelection(0x40, true);
  editor_->ExtendSelection(0x47, false);
  EXPECT_EQ(editor_->CopyNumbers(), "4869007468657265");
  // Characters stop at the first zero byte, so "there" is left out, while the numbers above
  // include all eight bytes.
  EXPECT_EQ(editor_->CopyCharacters(), "Hi");
  EXPECT_EQ(editor_->CopyAddress(), "FF0040");
  EXPECT_EQ(editor_->CopyForFocus(), "4869007468657265");
  editor_->SetCursor(0x80);
  editor_->PasteNumbers("de:ad be-ef 1");  // separators skipped, the odd digit dropped
  EXPECT_EQ(RamReadValue(0xFF0080, 4), 0xDEADBEEFu);
  EXPECT_EQ(RamReadValue(0xFF0084, 1), 0u);
  EXPECT_EQ(editor_->Cursor(), 0x84u);
  editor_->SetCursor(0x90);
  editor_->PasteCharacters("ok");
  EXPECT_EQ(RamReadValue(0xFF0090, 4) >> 8, 0x6F6B00u);  // the terminating zero is written too
  editor_->SetCursor(0xFFFE);
  editor_->PasteCharacters("xyz");
  EXPECT_EQ(RamReadValue(0xFF0000 + 0xFFFE, 1), 'x');
  EXPECT_EQ(RamReadValue(0xFF0000 + 0xFFFF, 1), 'y');  // stops on the last byte
  editor_->SetCursor(0xFFFF);
  // Unlike pasted characters, numbers keep writing at the end of the region: 01 and then 02 both
  // land on 0xFFFF, and 2 remains.
  editor_->PasteNumbers("0102");
  EXPECT_EQ(RamReadValue(0xFFFFFF, 1), 2u);  // overwrites the last byte
  HexEditorInstance none;
  EXPECT_EQ(none.CopyNumbers(), "");
}

// "Dump to file" starts in the dump folder and says where the file went.
TEST_F(HexEditor, DumpToFileStartsInTheDumpFolderAndNamesTheFile) {
  // Static, so that the lambda below can use both without capturing anything.
  static FileDialogRequest asked;
  static std::string answer;
  const std::string keepPath = DumpPath;
  DumpPath = (tools_test::TempDir() / "dumps").string() + "/";
  std::filesystem::create_directories(DumpPath);
  FileDialogHost = [](FileDialogKind, std::string& name, FileDialogRequest& r) {
    asked = r;
    name = answer;
    return !answer.empty();
  };
  editor_->SetRegion(4);
  // Built after DumpPath is changed, because the answers and messages contain the new folder.
  struct {
    std::string answer;
    bool written;
    std::string message;
  } cases[] = {
      {DumpPath + "CRAM Dump.bin", true, "CRAM dumped (" + DumpPath + "CRAM Dump.bin)"},
      {DumpPath + "no/such/dir.bin", false,
       "The dump could not be written (" + DumpPath + "no/such/dir.bin): cannot create a file in its folder: no such "
       "file or directory"},
      {"", false, ""},  // cancelled
  };
  for (const auto& c : cases) {
    answer = c.answer;
    // Cleared for each case; otherwise the cancelled dialog, which must show no message, would
    // still find the previous one.
    OsdMessage = OsdMessageRecord{};
    EXPECT_EQ(editor_->DumpCommand(), c.written) << c.answer;
    EXPECT_EQ(asked.InitialFolder, DumpPath);
    EXPECT_EQ(OsdCurrentMessage(), c.message);
  }
  EXPECT_EQ(tools_test::ReadText(DumpPath + "CRAM Dump.bin").size(), 512u);
  FileDialogHost = nullptr;
  DumpPath = keepPath;
}

TEST_F(HexEditor, DumpsTheRegionInConsoleOrder) {
  std::memset(&CramVsram, 0, sizeof CramVsram);
  CramVsram.Cram[0] = 0x0EEE;
  CramVsram.Cram[63] = 0x0123;
  editor_->SetRegion(4);
  EXPECT_EQ(editor_->DumpName(), "CRAM Dump.bin");
  const auto path = tools_test::TempDir() / "CRAM Dump.bin";
  ASSERT_TRUE(editor_->Dump(path.string()));
  const std::string d = tools_test::ReadText(path);
  ASSERT_EQ(d.size(), 512u);
  EXPECT_EQ(static_cast<uint8_t>(d[0]), 0x0E);
  EXPECT_EQ(static_cast<uint8_t>(d[1]), 0xEE);
  // Each colour is a 16-bit word dumped high byte first, so colour 63 is at 2 * 63 = 126. The file
  // is still 512 bytes long, the full size of the region.
  EXPECT_EQ(static_cast<uint8_t>(d[126]), 0x01);
  EXPECT_EQ(static_cast<uint8_t>(d[127]), 0x23);
  EXPECT_FALSE(editor_->Dump((tools_test::TempDir() / "no" / "such" / "dir.bin").string()));
}

TEST_F(HexEditor, ScrollingStaysInsideTheRegion) {
  editor_->SetRows(16);
  editor_->ScrollTo(-5);
  EXPECT_EQ(editor_->FirstShown(), 0u);
  editor_->ScrollTo(100000);
  // 0x10000 bytes make 0x1000 rows. With 16 shown, the last possible first row is 0xFF0, at offset
  // 0xFF00.
  EXPECT_EQ(editor_->FirstShown(), (0x1000u - 16) * 16);
  editor_->SetRegion(5);  // four rows of registers
  // 0x40 bytes fill only four rows, so the view shrinks and there is nothing to scroll. The 16
  // rows asked for are remembered and come back with the larger region.
  EXPECT_EQ(editor_->Rows(), 4);
  editor_->ScrollBy(3);
  EXPECT_EQ(editor_->FirstShown(), 0u);
  editor_->SetRegion(1);
  EXPECT_EQ(editor_->Rows(), 16);
  EXPECT_EQ(editor_->ClientHeight(), 17 * H + 1);
}

TEST_F(HexEditor, TenWindowsAtMostAndClosingKeepsTheTemplate) {
  // Counts from 1 because SetUp has already opened the first editor.
  for (int i = 1; i < kHexMaxWindows; ++i) ASSERT_NE(HexEditorOpen(), nullptr);
  EXPECT_EQ(HexEditors.size(), 10u);
  HexEditorInstance* newest = HexEditorsByUse.front();
  // At the limit no editor is created: the most recently used one is returned, with a message box.
  EXPECT_EQ(HexEditorOpen(), newest);
  EXPECT_EQ(HexEditors.size(), 10u);
  ASSERT_EQ(display_.boxes.size(), 1u);
  EXPECT_EQ(display_.boxes[0].text, "10 Hex Editor instances");
  EXPECT_EQ(display_.boxes[0].caption, "Stop already!");
  newest->X = 40, newest->Y = -7;
  newest->ToggleLines();
  newest->SetRows(9);
  newest->ScrollTo(3);
  // Closing stores this editor's settings for the next one: a negative Y becomes 0, and row 3 is
  // stored as offset 0x30. The symbolic names stay until the last editor closes.
  HexEditorClose(newest);
  EXPECT_EQ(HexEditorX, 40);
  EXPECT_EQ(HexEditorY, 0);
  EXPECT_EQ(HexEditorDrawLines, 0);
  EXPECT_EQ(HexEditorTotalOffset, 9);
  EXPECT_EQ(HexEditorFirstOffset, 0x30);
  EXPECT_FALSE(HexSymbolicNames.empty());
  while (!HexEditors.empty()) HexEditorClose(HexEditors.back());
  EXPECT_TRUE(HexSymbolicNames.empty());
  // SetUp does not reset this one, so the test does.
  HexEditorDrawLines = 1;
}

TEST_F(HexEditor, LockedBytesComeBackAfterWritesToTheirBuffer) {
  HexLockedBytes.push_back({Main68kRam, 0x21, 0x99, true});
  HexLockedBytes.push_back({Main68kRam, 0x30, 0x77, false});
  Main68kRam[0x21] = 0;
  Main68kRam[0x30] = 0;
  // This range starts one past the lock at 0x21. It does cover 0x30, but that record's last field
  // is false, so its 0x77 is not written.
  HexReapplyLockedBytes(Main68kRam, 0x22, 0x40);
  EXPECT_EQ(Main68kRam[0x21], 0);
  HexReapplyLockedBytes(Z80Ram, 0, 0x1FFF);
  EXPECT_EQ(Main68kRam[0x21], 0);
  // The end of the range is included: 0x20 to 0x21 reaches the lock and restores 0x99.
  HexReapplyLockedBytes(Main68kRam, 0x20, 0x21);
  EXPECT_EQ(Main68kRam[0x21], 0x99);
  EXPECT_EQ(Main68kRam[0x30], 0);
}

}  // namespace
