// The VDP's one state record, its memories, reset and register writes.
#include <algorithm>
#include <cstring>

#include "video/vdp/vdp.h"
#include "video/vdp/vdp_internal.h"

// Holds the VDP's state and memories, and turns each register write into the fields that the
// renderer and DMA read. VdpSetRegister is the way in: it passes the low byte to
// SetRegisterFields, which stores the register and updates the table bases, sizes and masks
// derived from it, and it moves VdpStateChanges when a field of the line state differs afterwards.
// VdpReset clears the memories and writes registers 0-22 through the same path; VdpPowerOn clears
// state that a reset leaves standing, such as register 23 and the line counters.
VdpState Vdp;
alignas(16) uint8_t Vram[kVramSize];
alignas(16) VdpColorScrollBlock CramVsram;
uint8_t HCounterTable[512][2];
// Goes up whenever the table is filled again, here by a reset and in VdpStateFields by a loaded
// state.
uint32_t HCounterTableEpoch = 0;

VdpVramWatchRecord VdpVramWatch;
alignas(64) uint16_t VdpLineBuffer[kLineBufferWidth * kLineBufferLines];
alignas(64) uint16_t FrameBuffer16[kLineBufferWidth * kLineBufferLines];
alignas(64) uint32_t FrameBuffer32[kLineBufferWidth * kLineBufferLines];
uint64_t VdpFrameBufferOutsideWrites = 0;
uint8_t ColorDepth32 = 1;

VdpSpriteListRecord VdpSpriteList;
VdpLineSpritesRecord VdpLineSprites;
VdpRenderOptionsRecord VdpRenderOptions;
uint16_t LockedCram[64];
VdpCdSourcesRecord VdpCdSources;

namespace {

// Scroll-size setters: {width shift, column mask, row mask}.
struct ScrollSize {
  uint8_t shift, col, row;
};
// The column mask is (1 << shift) - 1; kS6 has row mask 0, so every row number maps to row 0.
constexpr ScrollSize kS1{5, 0x1F, 0x1F}, kS2{5, 0x1F, 0x3F}, kS3{5, 0x1F, 0x7F}, kS4{6, 0x3F, 0x1F},
    kS5{6, 0x3F, 0x3F}, kS6{6, 0x3F, 0x00}, kS7{7, 0x7F, 0x1F};
// Indexed by VSZ * 4 + HSZ.
constexpr ScrollSize kScrollSizes[16] = {kS1, kS4, kS6, kS7, kS2, kS5, kS6, kS7,
                                         kS1, kS4, kS6, kS7, kS3, kS5, kS6, kS7};

// v is ORed in unmasked, so it must be at most 0xFF; bits 8-31 of the field stay.
void SetLowByte(uint32_t& field, uint32_t v) { field = (field & 0xFFFFFF00u) | v; }

// Works from the stored register, not from Win_Table, so a bit dropped at 40 cells comes back at
// 32: 0x3E gives 0xF000, then 0xF800 again.
uint32_t WindowTableFor(uint32_t h40) {
  return ((Vdp.Pat_Win_Adr & (h40 ? 0x3Cu : 0x3Eu)) << 10) & 0xFFFF;
}
uint32_t SpriteTableFor(uint32_t h40) {
  return ((Vdp.Spr_Att_Adr & (h40 ? 0x7Eu : 0x7Fu)) << 9) & 0xFFFF;
}
}  // namespace

namespace {

// The fields the line cache's line state holds of the register record.
struct LineFields {
  uint32_t f[19];
  bool operator==(const LineFields&) const = default;
};
LineFields TakeLineFields() {
  return {{Vdp.Set2, Vdp.Set3, Vdp.Set4, Vdp.BG_Color, Vdp.ScrA_Table, Vdp.ScrB_Table, Vdp.Win_Table,
           Vdp.H_Scr_Table, Vdp.H_Scr_Mask, Vdp.H_Cells, Vdp.H_Trim, Vdp.Scr_Width_Shift, Vdp.Scr_Col_Mask,
           Vdp.Scr_Row_Mask, Vdp.Win_Row_Shift, Vdp.Win_H_Cells, Vdp.Win_V_Cells, Vdp.Win_H_Pos,
           Vdp.Win_V_Pos}};
}

void SetRegisterFields(uint32_t reg, uint32_t value);

}  // namespace

uint64_t VdpStateChanges = 0;

void VdpStateWrittenOutside() { ++VdpStateChanges; }

void VdpSetRegister(uint32_t reg, uint32_t value) {
  reg &= 0x1F;
  // (Registers that no line state field is made from change none.)
  constexpr uint32_t kLineRegisters = 1u << 1 | 1u << 2 | 1u << 3 | 1u << 4 | 1u << 7 | 1u << 11 | 1u << 12 |
                                      1u << 13 | 1u << 16 | 1u << 17 | 1u << 18;
  // The shift binds before the &: register 5 tests bit 5, which is clear, and takes the short way.
  if (!(kLineRegisters >> reg & 1)) {
    SetRegisterFields(reg, value);
    return;
  }
  const LineFields before = TakeLineFields();
  SetRegisterFields(reg, value);
  // Adds 1 only when a field differs, so writing a value again does not move the count.
  VdpStateChanges += !(TakeLineFields() == before);
}

namespace {
void SetRegisterFields(uint32_t reg, uint32_t value) {
  const uint32_t v = value & 0xFF;
  switch (reg) {
    case 0:
      SetLowByte(Vdp.Set1, v);
      VdpUpdateIrq();
      break;
    case 1:
      SetLowByte(Vdp.Set2, v);
      VdpUpdateIrq();
      break;
    case 2:
      SetLowByte(Vdp.Pat_ScrA_Adr, v);
      Vdp.ScrA_Table = (v & 0x38) << 10;
      break;
    case 3:
      SetLowByte(Vdp.Pat_Win_Adr, v);
      Vdp.Win_Table = ((v & (Vdp.H40Bit0() ? 0x3Cu : 0x3Eu)) << 10);
      break;
    case 4:
      SetLowByte(Vdp.Pat_ScrB_Adr, v);
      Vdp.ScrB_Table = (v & 7) << 13;
      break;
    case 5:
      SetLowByte(Vdp.Spr_Att_Adr, v);
      Vdp.Spr_Att_Table = ((v & (Vdp.H40Bit0() ? 0x7Eu : 0x7Fu)) << 9);
      Vdp.SpriteDirty |= 2;
      break;
    case 6:
      SetLowByte(Vdp.Reg6, v);
      break;
    case 7:
      // Replaces the whole field, unlike the registers stored by SetLowByte: only the six index
      // bits remain.
      Vdp.BG_Color = v & 0x3F;
      Vdp.CramDirty = 1;
      break;
    case 8:
      SetLowByte(Vdp.Reg8, v);
      break;
    case 9:
      SetLowByte(Vdp.Reg9, v);
      break;
    case 10:
      SetLowByte(Vdp.H_Int, v);
      break;
    case 11: {
      SetLowByte(Vdp.Set3, v);
      static constexpr uint32_t kHScrollMasks[4] = {0, 7, 0x1F8, 0x1FF};
      Vdp.V_Scr_Col_Mask = (v & 4) ? 0x7E : 0;
      // With v & 3 = 2 the mask drops the low three bits, so 8 to 15 all become 8.
      Vdp.H_Scr_Mask = kHScrollMasks[v & 3];
      break;
    }
    case 12: {
      SetLowByte(Vdp.Set4, v);
      Vdp.CramDirty = 1;
      // Either bit 0 or bit 7 selects 40 cells.
      const uint32_t h40 = (v & 0x81) != 0;
      Vdp.H_Cells = h40 ? 40 : 32;
      Vdp.Win_Row_Shift = h40 ? 6 : 5;
      Vdp.H_Pixels = h40 ? 320 : 256;
      Vdp.H_Trim = h40 ? 0 : 32;
      Vdp.Win_Table = WindowTableFor(h40);
      // H_Cells must be set above first, as it is the cap: a position of 0x12 gives 36 cells at
      // 40, but 32 at 32.
      Vdp.Win_H_Cells = std::min<uint32_t>(2 * (Vdp.Win_H_Pos & 0x1F), Vdp.H_Cells);
      Vdp.Spr_Att_Table = SpriteTableFor(h40);
      break;
    }
    case 13:
      SetLowByte(Vdp.H_Scr_Adr, v);
      Vdp.H_Scr_Table = (v & 0x3F) << 10;
      break;
    case 14:
      SetLowByte(Vdp.Reg14, v);
      break;
    case 15:
      SetLowByte(Vdp.Auto_Inc, v);
      break;
    case 16: {
      SetLowByte(Vdp.Scr_Size, v);
      // v = 0x11 gives index 5, kS5: shift 6 and both masks 0x3F.
      const ScrollSize& s = kScrollSizes[((v >> 4) & 3) * 4 + (v & 3)];
      Vdp.Scr_Width_Shift = s.shift;
      Vdp.Scr_Col_Mask = s.col;
      Vdp.Scr_Row_Mask = s.row;
      break;
    }
    case 17:
      SetLowByte(Vdp.Win_H_Pos, v);
      Vdp.Win_H_Cells = std::min<uint32_t>(2 * (v & 0x1F), Vdp.H_Cells);
      break;
    case 18:
      SetLowByte(Vdp.Win_V_Pos, v);
      Vdp.Win_V_Cells = v & 0x1F;
      break;
    case 19:
      SetLowByte(Vdp.DMA_Length_L, v);
      // Only this byte of the running length changes: 0x1234 with v = 0xFF becomes 0x12FF.
      Vdp.DMA_Length = (Vdp.DMA_Length & ~0xFFu) | v;
      break;
    case 20:
      SetLowByte(Vdp.DMA_Length_H, v);
      Vdp.DMA_Length = (Vdp.DMA_Length & ~0xFF00u) | (v << 8);
      break;
    case 21:
      SetLowByte(Vdp.DMA_Src_Adr_L, v);
      Vdp.DMA_Address = (Vdp.DMA_Address & ~0xFFu) | v;
      break;
    case 22:
      SetLowByte(Vdp.DMA_Src_Adr_M, v);
      Vdp.DMA_Address = (Vdp.DMA_Address & ~0xFF00u) | (v << 8);
      break;
    case 23:
      SetLowByte(Vdp.DMA_Src_Adr_H, v);
      // Bit 6 goes to both the address and the mode: v = 0x40 gives address bits 0x400000 and mode
      // 0x40.
      Vdp.DMA_Address = (Vdp.DMA_Address & ~0xFF0000u) | ((v & 0x7F) << 16);
      Vdp.DMA_Mode = v & 0xC0;
      break;
    default:  // registers 24-31 have no field
      break;
  }
}
}  // namespace

void VdpPowerOn() {
  Vdp.DMA_Src_Adr_H = 0;
  Vdp.DMA_Address &= 0xFFFF;
  Vdp.DMA_Mode = 0;
  std::memset(CramVsram.Reserved1, 0, sizeof CramVsram.Reserved1);
  std::memset(CramVsram.Vsram + 40, 0, 24 * sizeof(uint16_t));
  std::memset(CramVsram.Reserved2, 0, sizeof CramVsram.Reserved2);
  Vdp.Line_Num = Vdp.Lines_Total = Vdp.Lines_Visible = 0;
}

void VdpReset() {
  // The line buffer too: composition copies whole lines, so a previous run's
  // columns outside the picture would otherwise show in this one.
  std::memset(VdpLineBuffer, 0, sizeof VdpLineBuffer);
  VdpFrameBufferWrittenOutside();
  std::memset(FrameBuffer16, 0, sizeof FrameBuffer16);
  std::memset(FrameBuffer32, 0, sizeof FrameBuffer32);
  std::memset(Vram, 0, sizeof Vram);
  std::memset(CramVsram.Cram, 0, sizeof CramVsram.Cram);
  std::memset(CramVsram.Vsram, 0, 40 * sizeof(uint16_t));  // words 40-63 keep their values
  std::memset(VdpSpriteList.Sprites, 0, sizeof VdpSpriteList.Sprites);
  std::memset(VdpLineSprites.Index, 0, sizeof VdpLineSprites.Index);
  // Register 23 is left out, so bits 16 and up of DMA_Address survive a reset; DMA_Mode is cleared
  // directly below.
  for (uint32_t r = 0; r <= 22; ++r) VdpSetRegister(r, 0);
  Vdp.Status = 0x0200;
  Vdp.Int_Pending = 0;
  Vdp.DMA_Left = 0;
  Vdp.DMA_Type = 0;
  Vdp.Flag = Vdp.Data = Vdp.Write = Vdp.Access = Vdp.Address = Vdp.DMA_Mode = Vdp.DMA = 0;
  Vdp.CramDirty = 1;
  // Must follow the register loop, whose write to register 5 sets bit 1; the plain assignment
  // leaves just bit 0.
  Vdp.SpriteDirty = 1;
  VdpLineCacheForget();
  for (uint32_t x = 0; x < 512; ++x) {
    // The unsigned subtraction wraps and the mask keeps the low byte: x = 0 gives 232, x = 488
    // gives 146.
    HCounterTable[x][0] = static_cast<uint8_t>((170 * x / 488 - 24) & 0xFF);
    HCounterTable[x][1] = static_cast<uint8_t>((205 * x / 488 - 28) & 0xFF);
  }
  ++HCounterTableEpoch;
}
