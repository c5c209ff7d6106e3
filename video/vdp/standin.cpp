// Stand-in for the VDP until the real one lands: it keeps the status word and
// the interrupt lines the frame functions drive, and draws nothing.
#include <cstring>

#include "cpu/m68k/m68k.h"
#include "video/vdp/vdp.h"

VdpState Vdp;
uint16_t VdpLineBuffer[kLineBufferWidth * kLineBufferLines];
uint16_t FrameBuffer16[kLineBufferWidth * kLineBufferLines];
uint32_t FrameBuffer32[kLineBufferWidth * kLineBufferLines];
uint8_t ColorDepth32 = 1;

void VdpReset() {
  // The line counts are carried across the memset, so a reset does not lose the frame's
  // dimensions.
  uint32_t total = Vdp.Lines_Total, visible = Vdp.Lines_Visible;
  std::memset(&Vdp, 0, sizeof Vdp);
  Vdp.Lines_Total = total;
  Vdp.Lines_Visible = visible;
  Vdp.Status = 0x200;
}
uint32_t VdpChargeDma() {
  // Dropping the outstanding transfer and its busy bit means DMA costs the 68000 no cycles here.
  Vdp.DMA_Left = 0;
  Vdp.Status &= ~2u;
  return 0;
}
// The vertical interrupt (level 6) wins over the horizontal one (level 4); with neither both
// enabled and pending, the low four bits of the interrupt byte are cleared.
void VdpUpdateIrq() {
  if ((Vdp.Set2 & 0x20) && (Vdp.Int_Pending & 0x08)) {
    M68kSetIrq(6, -1);
  } else if ((Vdp.Set1 & 0x10) && (Vdp.Int_Pending & 0x04)) {
    M68kSetIrq(4, -1);
  } else {
    M68kMainInterruptByte() &= 0xF0;
  }
}
// With both enabled and Int_Pending at 0x0C, the first call leaves 0x04 and returns 4; the second
// clears it and returns 0.
uint32_t VdpAckInterrupt() {
  if ((Vdp.Set2 & 0x20) && (Vdp.Int_Pending & 0x08)) {
    Vdp.Int_Pending &= ~0x08u;
    return ((Vdp.Set1 & 0x10) && (Vdp.Int_Pending & 0x04)) ? 4 : 0;
  }
  Vdp.Int_Pending = 0;
  return 0;
}
void VdpRenderLine() {}
void VdpComposeFrame16() {}
void VdpComposeFrame32() {}
uint32_t VdpReadStatus() { return Vdp.Status & 0xFFFF; }
uint32_t VdpReadHVCounter() { return Vdp.Line_Num & 0xFF; }
uint32_t VdpReadHCounter() { return 0; }
uint32_t VdpReadData() { return 0; }
void VdpWriteDataByte(uint32_t) {}
void VdpWriteDataWord(uint32_t) {}
void VdpWriteControl(uint32_t) {}
