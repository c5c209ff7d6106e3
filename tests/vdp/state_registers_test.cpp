// Reset values, the H counter table and the register rules.
#include "vdp_fixture.h"

namespace vdp_test {
namespace {

using VdpState_ = VdpTest;
using VdpRegisters = VdpTest;

// Each field is dirtied first, so the zero checks after the reset cannot pass on values the
// fixture already left. VSRAM words 39 and 50 sit on either side of the boundary at word 40: the
// first must be cleared, the second kept.
TEST_F(VdpState_, ResetLeavesH32DerivedFieldsAndTheStatusWord) {
  CramVsram.Vsram[50] = 0x1234;
  CramVsram.Vsram[39] = 0x5555;
  WriteReg(23, 0x7F);
  CramVsram.Cram[5] = 0x0EEE;
  Vram[100] = 0x55;
  Vdp.Int_Pending = 0x0C;
  VdpWriteControl(0x4000);  // leaves the latch waiting
  VdpReset();
  Vdp.Status |= kVdpStatusPal;  // the caller's part

  // The caller's bit is ORed in after the reset, so this also pins the 0x0200 that the reset
  // itself leaves.
  EXPECT_EQ(Vdp.Status, 0x0201u);
  EXPECT_EQ(Vdp.Flag, 0u);
  EXPECT_EQ(Vdp.Access, 0u);
  EXPECT_EQ(Vdp.Address, 0u);
  EXPECT_EQ(Vdp.Int_Pending, 0u);
  EXPECT_EQ(Vdp.H_Cells, 32u);
  EXPECT_EQ(Vdp.Win_Row_Shift, 5u);
  EXPECT_EQ(Vdp.H_Pixels, 256u);
  // Half of what H32 lacks against H40: (320 - 256) / 2 = 32.
  EXPECT_EQ(Vdp.H_Trim, 32u);
  EXPECT_EQ(Vdp.Scr_Width_Shift, 5u);
  EXPECT_EQ(Vdp.Scr_Col_Mask, 0x1Fu);
  EXPECT_EQ(Vdp.Scr_Row_Mask, 0x1Fu);
  EXPECT_EQ(Vdp.H_Scr_Mask, 0u);
  EXPECT_EQ(Vdp.V_Scr_Col_Mask, 0u);
  EXPECT_EQ(Vdp.Win_H_Cells, 0u);
  EXPECT_EQ(Vdp.ScrA_Table | Vdp.ScrB_Table | Vdp.Win_Table | Vdp.Spr_Att_Table | Vdp.H_Scr_Table,
            0u);
  EXPECT_EQ(Vdp.SpriteDirty, 1u);
  EXPECT_EQ(Vdp.CramDirty, 1u);
  // A status read sees the display off as V-blank.
  EXPECT_EQ(VdpReadStatus(), 0x0209u);
  // What reset keeps: VSRAM words 40-63 and register 23.
  EXPECT_EQ(CramVsram.Vsram[50], 0x1234);
  EXPECT_EQ(CramVsram.Vsram[39], 0);
  EXPECT_EQ(Vdp.DMA_Src_Adr_H, 0x7Fu);
  // Rebuilt from the kept register 23, 0x7F << 16, with the low source bytes back at zero.
  EXPECT_EQ(Vdp.DMA_Address, 0x7F0000u);
  EXPECT_EQ(CramVsram.Cram[5], 0);
  EXPECT_EQ(Vram[100], 0);
}

TEST_F(VdpState_, ResetWithdrawsTheVdpLevelButKeepsTheStopState) {
  // 0x16 is 0x10 with 6 in the low bits; just the 6 goes.
  IrqByte() = 0x16;
  VdpReset();
  EXPECT_EQ(IrqByte(), 0x10);
}

TEST_F(VdpState_, HCounterTable) {
  struct {
    int x;
    uint8_t h32, h40;
  } cases[] = {
      {0, 0xE8, 0xE4}, {69, 0x00, 0x00}, {67, 0xFF, 0x00}, {487, 0x91, 0xB0}, {511, 0x9A, 0xBA}};
  for (auto& c : cases) {
    EXPECT_EQ(HCounterTable[c.x][0], c.h32) << c.x;
    EXPECT_EQ(HCounterTable[c.x][1], c.h40) << c.x;
  }
  // The quotient drops its fraction, and a negative result wraps to a byte. H32 at x = 67: 11390 /
  // 488 = 23, less 24 is -1, stored as 0xFF; at x = 69 it is 24 - 24 = 0.
  for (uint32_t x = 0; x < 512; ++x) {
    EXPECT_EQ(HCounterTable[x][0], static_cast<uint8_t>(170 * x / 488 - 24));
    EXPECT_EQ(HCounterTable[x][1], static_cast<uint8_t>(205 * x / 488 - 28));
  }
}

TEST_F(VdpState_, LineOffsetTable) {
  for (int l = 0; l < kLineBufferLines; ++l) EXPECT_EQ(LineOffsetTable[l], uint32_t(l * 336));
}

// Bits 0-1 choose the width and bits 4-5 the height; other bits are ignored, so 0xCD acts as 0x01.
// Width also limits height: 0x30 gives 128 rows at 32 columns, but 0x31 stops at 64 rows, and
// width codes 2 and 3 fix the row mask whatever the height.
TEST_F(VdpRegisters, ScrollSizeTable) {
  struct {
    uint32_t value, shift, col, row;
  } cases[] = {
      {0x00, 5, 0x1F, 0x1F}, {0x10, 5, 0x1F, 0x3F}, {0x20, 5, 0x1F, 0x1F}, {0x30, 5, 0x1F, 0x7F},
      {0x01, 6, 0x3F, 0x1F}, {0x11, 6, 0x3F, 0x3F}, {0x21, 6, 0x3F, 0x1F}, {0x31, 6, 0x3F, 0x3F},
      {0x02, 6, 0x3F, 0x00}, {0x12, 6, 0x3F, 0x00}, {0x32, 6, 0x3F, 0x00}, {0x03, 7, 0x7F, 0x1F},
      {0x13, 7, 0x7F, 0x1F}, {0x33, 7, 0x7F, 0x1F}, {0xCD, 6, 0x3F, 0x1F},
  };
  for (auto& c : cases) {
    WriteReg(16, c.value);
    EXPECT_EQ(Vdp.Scr_Width_Shift, c.shift) << std::hex << c.value;
    EXPECT_EQ(Vdp.Scr_Col_Mask, c.col) << std::hex << c.value;
    EXPECT_EQ(Vdp.Scr_Row_Mask, c.row) << std::hex << c.value;
  }
}

TEST_F(VdpRegisters, TableBasesAndMasks) {
  struct {
    uint32_t reg, value;
    uint32_t VdpState::*field;
    uint32_t expected;
  } cases[] = {
      {2, 0xFF, &VdpState::ScrA_Table, 0xE000},   {4, 0xFF, &VdpState::ScrB_Table, 0xE000},
      {3, 0xFF, &VdpState::Win_Table, 0xF800},    {5, 0xFF, &VdpState::Spr_Att_Table, 0xFE00},
      {13, 0xFF, &VdpState::H_Scr_Table, 0xFC00}, {7, 0xFF, &VdpState::BG_Color, 0x3F},
      {11, 0x07, &VdpState::H_Scr_Mask, 0x1FF},   {11, 0x06, &VdpState::H_Scr_Mask, 0x1F8},
      {11, 0x05, &VdpState::H_Scr_Mask, 7},       {11, 0x04, &VdpState::V_Scr_Col_Mask, 0x7E},
      {11, 0x03, &VdpState::V_Scr_Col_Mask, 0},   {18, 0x85, &VdpState::Win_V_Cells, 5},
      {19, 0x34, &VdpState::DMA_Length, 0x34},    {21, 0x56, &VdpState::DMA_Address, 0x56},
  };
  for (auto& c : cases) {
    // Every case starts from H32, which the masks expected for registers 3 and 5 rely on. Register
    // 23 survives the reset, but the fixture zeroed it, so register 21 alone makes up DMA_Address.
    VdpReset();
    WriteReg(c.reg, c.value);
    EXPECT_EQ(Vdp.*c.field, c.expected) << "register " << c.reg << " value " << c.value;
  }
}

TEST_F(VdpRegisters, Register23SetsModeAndHighSourceBits) {
  WriteReg(21, 0x11);
  WriteReg(22, 0x22);
  WriteReg(23, 0xC5);
  // Bit 6 counts twice: 0xC5 & 0xC0 gives the mode, while 0xC5 & 0x7F = 0x45 gives the top source
  // byte.
  EXPECT_EQ(Vdp.DMA_Mode, 0xC0u);
  EXPECT_EQ(Vdp.DMA_Address, 0x452211u);
  WriteReg(19, 0x34);
  WriteReg(20, 0x12);
  EXPECT_EQ(Vdp.DMA_Length, 0x1234u);
}

TEST_F(VdpRegisters, WindowWidthFollowsTheLineWidth) {
  // The field counts pairs of cells and is capped at the line width: 31 * 2 = 62 becomes 32 here
  // and 40 in H40, while 3 gives 6.
  WriteReg(17, 0x1F);
  EXPECT_EQ(Vdp.Win_H_Cells, 32u);  // H32
  WriteReg(12, 0x81);
  EXPECT_EQ(Vdp.Win_H_Cells, 40u);  // the register-12 write recomputes it
  EXPECT_EQ(Vdp.H_Cells, 40u);
  EXPECT_EQ(Vdp.H_Pixels, 320u);
  EXPECT_EQ(Vdp.H_Trim, 0u);
  EXPECT_EQ(Vdp.Win_Row_Shift, 6u);
  WriteReg(17, 0x03);
  EXPECT_EQ(Vdp.Win_H_Cells, 6u);
}

TEST_F(VdpRegisters, TablePositionsDependOnWriteOrder) {
  WriteReg(12, 0x81);
  WriteReg(5, 0x7F);
  // H40 drops the lowest base bit: 0x7F << 9 would be 0xFE00. The raw register value is kept, so
  // the switch back to H32 below restores that bit.
  EXPECT_EQ(Vdp.Spr_Att_Table, 0xFC00u);
  WriteReg(12, 0x00);
  EXPECT_EQ(Vdp.Spr_Att_Table, 0xFE00u);
  // Set4 = 0x80: register 12 takes the H40 widths, registers 3 and 5 the H32 masks.
  WriteReg(12, 0x80);
  EXPECT_EQ(Vdp.H_Cells, 40u);
  WriteReg(3, 0x3E);
  EXPECT_EQ(Vdp.Win_Table, 0xF800u);
  // Repeating the same value still has an effect: register 12 recomputes the window base with the
  // H40 mask, turning 0xF800 into 0xF000.
  WriteReg(12, 0x80);
  EXPECT_EQ(Vdp.Win_Table, 0xF000u);
}

TEST_F(VdpRegisters, SpriteTableWriteAsksForAPartialUpdate) {
  // Reset leaves 1 here, so it is cleared to show that the register write alone sets 2.
  Vdp.SpriteDirty = 0;
  WriteReg(5, 0x10);
  EXPECT_EQ(Vdp.SpriteDirty, 2u);
  WriteReg(12, 0x81);  // width changes do not mark the list
  EXPECT_EQ(Vdp.SpriteDirty, 2u);
}

TEST_F(VdpRegisters, HighRegisterNumbersChangeNothingButResetTheDataPort) {
  VdpState before = Vdp;
  Command(kVramWrite, 0x1234);
  VdpWriteControl(0x9FAB);  // register 31
  EXPECT_EQ(Vdp.Access, 5u);
  EXPECT_EQ(Vdp.Address, 0u);
  // The fields allowed to differ are patched into the snapshot, so the byte comparison catches a
  // change in any other field.
  before.Access = 5, before.Address = 0, before.Data = Vdp.Data;
  EXPECT_EQ(std::memcmp(&before, &Vdp, sizeof Vdp), 0);
}

}  // namespace
}  // namespace vdp_test
