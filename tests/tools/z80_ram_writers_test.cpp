// Every writer of the Z80's RAM other than the Z80 itself reports the write
// (Z80OutsideChanges moves): a kept Z80 loop pass that the last slice left is
// trusted again only while that count stands, so a writer that did not
// report would leave the Z80 running on what the RAM no longer holds.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "core/main_bus.h"
#include "core/memory.h"
#include "core/system.h"
#include "core/z80_map.h"
#include "cpu/z80/z80.h"
#include "game.h"
#include "rerecord/state_block.h"
#include "tools/address_map.h"
#include "tools/hex_editor.h"

namespace {

class Z80RamWriters : public ::testing::Test {
 protected:
  void SetUp() override {
    tools_test::StartLoopCartridge();
    // The 68000 holds the Z80's bus, the Z80 out of reset: its window
    // reaches the RAM.
    Main68kWriteWord(0xA11100, 0x0100);
    Main68kWriteWord(0xA11200, 0x0100);
  }
  void TearDown() override {
    while (!HexEditors.empty()) HexEditorClose(HexEditors.back());
    HexLockedBytes.clear();
  }
};

TEST_F(Z80RamWriters, EveryWriterReportsItsWrite) {
  struct Case {
    const char* name;
    std::function<void()> write;
    uint32_t offset;  // a byte the write sets, and its value (-1: none checked)
    int value;
  };
  std::vector<uint8_t> state(StateBlockSize() + 16);
  const Case cases[] = {
      {"the 68000's byte write through its window", [] { Main68kWriteByte(0xA00100, 0x5A); }, 0x100, 0x5A},
      {"the 68000's word write through its window", [] { Main68kWriteWord(0xA00102, 0x3C3C); }, 0x102, 0x3C},
      {"the 68000's write to the RAM's mirror", [] { Main68kWriteByte(0xA02104, 0x6B); }, 0x104, 0x6B},
      {"a tool's value write (RAM search, watch, scripts)", [] { RamWriteValue(0xA00200, 0x11223344, 4); }, 0x203,
       0x44},
      {"the hex editor's typing",
       [] {
         HexEditorInstance* editor = HexEditorOpen();
         editor->SetRegion(2);
         editor->SetFocus(2);
         editor->SetCursor(0x300);
         editor->TypeChar('q');
       },
       0x300, 'q'},
      {"a locked byte put back",
       [] {
         HexLockedBytes.push_back({Z80Ram, 0x400, 0x77, true});
         HexReapplyLockedBytes(Z80Ram, 0x400, 0x400);
       },
       0x400, 0x77},
      {"a state loaded",
       [&state] {
         const size_t n = StateBuild(state.data(), state.size());
         ASSERT_GT(n, 0u);
         ASSERT_EQ(StateImport(state.data(), n), n) << StateImportError;
       },
       0, -1},
      {"the Z80 bus reset", [] { ResetZ80Bus(); }, 0x500, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Z80Ram[c.offset] = 0xEE;
    const uint32_t before = Z80OutsideChanges;
    c.write();
    EXPECT_NE(Z80OutsideChanges, before) << "the write was not reported";
    if (c.value >= 0) {
      EXPECT_EQ(Z80Ram[c.offset], c.value) << "the write did not reach the RAM";
    }
  }
}

}  // namespace
