// The VDP: the interface that the rest of the machine sees. The VDP owns its
// record, its memories, the line buffer and the two frame buffers.
#pragma once
#include <cstdint>

struct VdpState {
  // Register block (registers 0-23, then the assembled DMA length and source).
  uint32_t Set1, Set2, Pat_ScrA_Adr, Pat_Win_Adr, Pat_ScrB_Adr, Spr_Att_Adr, Reg6, BG_Color;
  uint32_t Reg8, Reg9, H_Int, Set3, Set4, H_Scr_Adr, Reg14, Auto_Inc, Scr_Size, Win_H_Pos;
  uint32_t Win_V_Pos, DMA_Length_L, DMA_Length_H, DMA_Src_Adr_L, DMA_Src_Adr_M, DMA_Src_Adr_H;
  uint32_t DMA_Length, DMA_Address;
  // Derived fields (table positions are byte offsets into Vram).
  uint32_t ScrA_Table, ScrB_Table, Win_Table, Spr_Att_Table, H_Scr_Table;
  uint32_t H_Cells, Win_Row_Shift, H_Pixels, H_Trim, H_Scr_Mask, Scr_Width_Shift;
  uint32_t Scr_Col_Mask, Scr_Row_Mask, V_Scr_Col_Mask, Win_H_Cells, Win_V_Cells;
  // Command block.
  uint32_t Flag, Data, Write, Access, Address, DMA_Mode, DMA;
  // DMA bookkeeping.
  uint32_t DMA_Left, DMA_Type;
  // Status and interrupts.
  uint32_t Status, Int_Pending;
  // Line counters.
  uint32_t Line_Num, Lines_Total, Lines_Visible;
  // Dirty flags.
  uint32_t CramDirty, SpriteDirty;
};

extern VdpState Vdp;

// 336 x 240 pixels with an 8-pixel left border; line l starts at l * 336.
constexpr int kLineBufferWidth = 336;
constexpr int kLineBufferLines = 240;
extern uint16_t VdpLineBuffer[kLineBufferWidth * kLineBufferLines];
extern uint16_t FrameBuffer16[kLineBufferWidth * kLineBufferLines];
extern uint32_t FrameBuffer32[kLineBufferWidth * kLineBufferLines];
// Non-zero selects FrameBuffer32 and the 32-bit composition.
extern uint8_t ColorDepth32;

void VdpReset();
uint32_t VdpChargeDma();
void VdpUpdateIrq();
uint32_t VdpAckInterrupt();
void VdpRenderLine();
void VdpComposeFrame16();
void VdpComposeFrame32();
uint32_t VdpReadStatus();
uint32_t VdpReadHVCounter();
uint32_t VdpReadHCounter();
uint32_t VdpReadData();
void VdpWriteDataByte(uint32_t data);
void VdpWriteDataWord(uint32_t data);
void VdpWriteControl(uint32_t data);
