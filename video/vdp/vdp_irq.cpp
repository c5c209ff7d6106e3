// VDP interrupt lines to the main 68000 and the H and V counters.
#include <algorithm>

#include "core/system.h"
#include "cpu/m68k/m68k.h"
#include "video/vdp/vdp.h"

void VdpUpdateIrq() {
  if (Vdp.VIntEnabled() && (Vdp.Int_Pending & 0x08)) {
    M68kSetIrq(6, -1);
  } else if (Vdp.HIntEnabled() && (Vdp.Int_Pending & 0x04)) {
    M68kSetIrq(4, -1);
  } else {
    M68kMainInterruptByte() &= 0xF0;  // the level goes, the STOP state stays
  }
}

uint32_t VdpAckInterrupt() {
  if (Vdp.VIntEnabled() && (Vdp.Int_Pending & 0x08)) {
    Vdp.Int_Pending &= ~0x08u;
    return (Vdp.HIntEnabled() && (Vdp.Int_Pending & 0x04)) ? 4 : 0;
  }
  Vdp.Int_Pending = 0;
  return 0;
}

namespace {
// Cycles elapsed since the current line began at the main 68000's odometer
// value odometer, wrapped to 0-511.
uint32_t LineCycleAt(uint32_t odometer) {
  const uint32_t lineStart =
      static_cast<uint32_t>(LineTiming.Target68k) - static_cast<uint32_t>(LineTiming.CyclesPerLine68k);
  return (odometer - lineStart) & 0x1FF;
}
}  // namespace

namespace {
// Per line cycle and width: the cycles from it on through which the H
// counter, and the V counter's step within the line, stay as they are
// (made from HCounterTable whenever it changed).
struct SteadyTables {
  uint32_t epoch = ~0u;
  uint16_t h[2][512], v[2][512];
};
SteadyTables steady;

bool LateAt(uint32_t c, uint32_t w) {
  const uint32_t h = HCounterTable[c & 0x1FF][w];
  return h >= (w ? 0xA4u : 0x84u) && h <= 0xE0u;
}

const SteadyTables& Steady() {
  if (steady.epoch == HCounterTableEpoch) return steady;
  for (uint32_t w = 0; w < 2; ++w) {
    // Twice round the line, backwards: each cycle's span follows from the
    // next one's (the line cycle wraps at 512).
    uint32_t spanH = 1, spanV = 1;
    for (int c = 1023; c >= 0; --c) {
      const uint32_t at = static_cast<uint32_t>(c) & 0x1FF, next = (at + 1) & 0x1FF;
      spanH = HCounterTable[next][w] == HCounterTable[at][w] ? std::min<uint32_t>(spanH + 1, 512) : 1;
      spanV = LateAt(next, w) == LateAt(at, w) ? std::min<uint32_t>(spanV + 1, 512) : 1;
      if (c < 512) steady.h[w][at] = static_cast<uint16_t>(spanH), steady.v[w][at] = static_cast<uint16_t>(spanV);
    }
  }
  steady.epoch = HCounterTableEpoch;
  return steady;
}
}  // namespace

uint32_t VdpHCounterAt(uint32_t odometer, uint32_t* steady) {
  const uint32_t c = LineCycleAt(odometer), w = Vdp.H40() ? 1 : 0;
  if (steady) *steady = Steady().h[w][c];
  return HCounterTable[c][w];
}

uint32_t VdpVCounterAt(uint32_t odometer, uint32_t* steady) {
  const uint32_t c = LineCycleAt(odometer), w = Vdp.H40() ? 1 : 0;
  if (steady) *steady = Steady().v[w][c];
  const uint32_t h = HCounterTable[c][w];
  const uint32_t late = (h >= (w ? 0xA4u : 0x84u) && h <= 0xE0u) ? 1 : 0;
  uint32_t v = Vdp.Line_Num + late;
  if (Vdp.Status & kVdpStatusPal) {
    if (v >= 0x103) v -= 0x38;
  } else {
    if (v >= 0xEB) v -= 6;
  }
  v &= 0xFF;
  if (Vdp.Interlace()) v = ((v << 1) | (v >> 7)) & 0xFF;
  return v;
}

uint32_t VdpReadHCounter() { return VdpHCounterAt(M68kReadOdometer()); }

uint32_t VdpReadHVCounter() { return VdpVCounterAt(M68kReadOdometer()); }

uint32_t VdpPeekHVCounterWord() { return (VdpReadHVCounter() << 8) | VdpReadHCounter(); }
