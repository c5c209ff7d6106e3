// VDP interrupt lines to the main 68000 and the H and V counters.
#include "core/system.h"
#include "cpu/m68k/m68k.h"
#include "video/vdp/vdp.h"

void VdpUpdateIrq() {
  if ((Vdp.Set2 & 0x20) && (Vdp.Int_Pending & 0x08)) {
    M68kSetIrq(6, -1);
  } else if ((Vdp.Set1 & 0x10) && (Vdp.Int_Pending & 0x04)) {
    M68kSetIrq(4, -1);
  } else {
    M68kMainInterruptByte() &= 0xF0;  // the level goes, the STOP state stays
  }
}

uint32_t VdpAckInterrupt() {
  if ((Vdp.Set2 & 0x20) && (Vdp.Int_Pending & 0x08)) {
    Vdp.Int_Pending &= ~0x08u;
    return ((Vdp.Set1 & 0x10) && (Vdp.Int_Pending & 0x04)) ? 4 : 0;
  }
  Vdp.Int_Pending = 0;
  return 0;
}

namespace {
// Cycles elapsed since the current line began, wrapped to 0-511.
uint32_t LineCycle() {
  const uint32_t lineStart =
      static_cast<uint32_t>(LineTiming.Target68k) - static_cast<uint32_t>(LineTiming.CyclesPerLine68k);
  return (M68kReadOdometer() - lineStart) & 0x1FF;
}
bool H40() { return (Vdp.Set4 & 0x81) != 0; }
}  // namespace

uint32_t VdpReadHCounter() { return HCounterTable[LineCycle()][H40() ? 1 : 0]; }

uint32_t VdpReadHVCounter() {
  const bool h40 = H40();
  const uint32_t h = HCounterTable[LineCycle()][h40 ? 1 : 0];
  const uint32_t late = (h >= (h40 ? 0xA4u : 0x84u) && h <= 0xE0u) ? 1 : 0;
  uint32_t v = Vdp.Line_Num + late;
  if (Vdp.Status & kVdpStatusPal) {
    if (v >= 0x103) v -= 0x38;
  } else {
    if (v >= 0xEB) v -= 6;
  }
  v &= 0xFF;
  if (Vdp.Set4 & 2) v = ((v << 1) | (v >> 7)) & 0xFF;
  return v;
}

uint32_t VdpPeekHVCounterWord() { return (VdpReadHVCounter() << 8) | VdpReadHCounter(); }
