// Cells and palette lines written into and read from the VDP's memories
// while its tables stay untouched.
#include <gtest/gtest.h>

#include <cstring>

#include "tools/vdp_access.h"
#include "video/vdp/vdp.h"

namespace {

class VdpAccess : public ::testing::Test {
 protected:
  void SetUp() override {
    saved = Vdp;
    std::memcpy(savedVram, Vram, sizeof Vram);
    std::memcpy(savedCram, CramVsram.Cram, sizeof savedCram);
    // Plane A at 0xC000 and B at 0x6000 (64 x 32 cells), window 0xB000,
    // sprites 0xA800, H-scroll 0xAC00 (full table).
    Vdp.Pat_ScrA_Adr = 0x30, Vdp.Scr_Size = 1, Vdp.Pat_ScrB_Adr = 7;
    Vdp.Pat_Win_Adr = 0x2C, Vdp.Spr_Att_Adr = 0x54, Vdp.H_Scr_Adr = 0x2B, Vdp.Set3 = 3, Vdp.Set4 = 0;
    for (int i = 0; i < 32; ++i) cell[i] = static_cast<uint8_t>(0xA0 + i);
  }
  void TearDown() override {
    Vdp = saved;
    std::memcpy(Vram, savedVram, sizeof Vram);
    std::memcpy(CramVsram.Cram, savedCram, sizeof savedCram);
  }
  VdpState saved;
  uint8_t savedVram[kVramSize];
  uint16_t savedCram[64];
  uint8_t cell[32];
};

TEST_F(VdpAccess, CellsInsideTablesOrPastTheEndAreRefused) {
  struct Case {
    uint32_t Address;
    bool Taken;
  };
  const Case cases[] = {
      {0xC000, false}, {0xCFE0, false}, {0xD000, true},  {0xB7F0, false}, {0xB800, true},
      {0xFFF0, false}, {0x6000, false}, {0x6FE0, false}, {0x7000, true},
      {0xA800, false}, {0xAA7F, false}, {0xAA80, true},
      {0xAC00, false}, {0xAFFF, false}, {0x0000, true},  {0x10000, false},
  };
  for (const Case& c : cases) {
    std::memset(Vram, 0, sizeof Vram);
    EXPECT_EQ(VdpWriteCell(c.Address, cell), c.Taken) << std::hex << c.Address;
    uint8_t back[32];
    std::memset(back, 0x5A, sizeof back);
    EXPECT_EQ(VdpReadCell(c.Address, back), c.Taken) << std::hex << c.Address;
    if (c.Taken) {
      EXPECT_EQ(std::memcmp(back, cell, 32), 0) << std::hex << c.Address;
      EXPECT_EQ(Vram[c.Address ^ 1], 0xA0);  // console byte order in host-order words
    } else {
      EXPECT_EQ(back[0], 0x5A) << "a refused read leaves the destination alone";
    }
  }
}

TEST_F(VdpAccess, OnlyTheFirstByteIsTestedAgainstTheTables) {
  Vdp.Pat_Win_Adr = 0x3C;  // window out of the way: 0xF000
  EXPECT_TRUE(VdpWriteCell(0xBFF0, cell));  // its last bytes overlap plane A
  EXPECT_EQ(Vram[0xC00F ^ 1], 0xA0 + 31);
}

TEST_F(VdpAccess, PlaneSizesAndWrappedTablePositions) {
  // 128 x 32 cells: 8192 bytes from 0xC000.
  Vdp.Scr_Size = 3;
  EXPECT_FALSE(VdpWriteCell(0xDFE0, cell));
  // 32 x 32: only 2048 bytes.
  Vdp.Scr_Size = 0;
  EXPECT_TRUE(VdpWriteCell(0xC800, cell));
  // H-scroll modes 1 and 2 cover 1012 bytes, 0 only four.
  Vdp.Set3 = 0;
  EXPECT_TRUE(VdpWriteCell(0xAC20, cell));
  Vdp.Set3 = 2;
  EXPECT_FALSE(VdpWriteCell(0xAC20, cell));
  EXPECT_TRUE(VdpWriteCell(0xAFF4, cell));
}

TEST_F(VdpAccess, PaletteLinesKeepUnsetEntriesAndMarkTheColours) {
  uint16_t words[16];
  for (int i = 0; i < 16; ++i) words[i] = kPaletteEntryUnset;
  for (int i = 0; i < 64; ++i) CramVsram.Cram[i] = static_cast<uint16_t>(i);
  Vdp.CramDirty = 0;
  EXPECT_FALSE(VdpWritePaletteLine(words, 4));
  EXPECT_EQ(Vdp.CramDirty, 0u);
  EXPECT_TRUE(VdpWritePaletteLine(words, 2));
  EXPECT_EQ(Vdp.CramDirty, 1u);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(CramVsram.Cram[i], i);
  words[3] = 0x0EEE;
  EXPECT_TRUE(VdpWritePaletteLine(words, 1));
  EXPECT_EQ(CramVsram.Cram[19], 0x0EEE);
  EXPECT_EQ(CramVsram.Cram[18], 18);
}

}  // namespace
