/*
 * Copies whole 32-byte cells to and from VRAM and writes palette lines. Both cell functions ask
 * VdpCellAccessible first, which works out the five table positions afresh from the registers, so
 * its answer holds only until those change. Palette lines go to the separate colour block and need
 * no such test.
 */
#include "tools/vdp_access.h"

#include <cstring>

#include "core/outside_writes.h"
#include "video/vdp/vdp.h"

namespace {

struct Table {
  uint32_t Base, Length;
};

// Bytes in a plane's table: bits 0-1 and 4-5 of Scr_Size are packed into a four-bit code, so 0x11
// becomes 5 and gives 8192.
uint32_t PlaneLength() {
  const uint32_t r = Vdp.Scr_Size;
  const uint32_t code = (r & 3) | ((r >> 2) & 0xC);
  if (code == 1 || code == 4) return 4096;
  if (code == 3 || code == 5 || code == 12) return 8192;
  return 2048;
}

// With a base of 0xFE00 and length 640, address 0x0010 is 0x210 (528) bytes in, hence inside.
bool Inside(uint32_t address, const Table& t) {
  // Table positions wrap at the end of VRAM, as the VDP addresses them.
  return ((address - t.Base) & 0xFFFF) < t.Length;
}

}  // namespace

bool VdpCellAccessible(uint32_t address) {
  // The first test also stops an address like 0xFFFFFFF0, whose sum with 32 would wrap to 16.
  if (address > 0xFFFF || address + 32 > kVramSize) return false;
  const bool h40 = Vdp.H40();
  const uint32_t plane = PlaneLength();
  const uint32_t hs = Vdp.HScrollMode();
  const Table tables[] = {
      {((Vdp.Pat_ScrA_Adr & 0x38) * 1024) & 0xFFFF, plane},
      {((Vdp.Pat_ScrB_Adr & 3) * 8192) & 0xFFFF, plane},
      {h40 ? ((Vdp.Pat_Win_Adr & 0xFFFC) * 1024) & 0xFFFF : ((Vdp.Pat_Win_Adr & 0xFFFE) * 1024) & 0xFFFF,
       h40 ? 4096u : 2048u},
      {((h40 ? (Vdp.Spr_Att_Adr & ~1u) : Vdp.Spr_Att_Adr) * 512) & 0xFFFF, 640},
      {(Vdp.H_Scr_Adr * 1024) & 0xFFFF, hs == 3 ? 1024u : hs == 0 ? 4u : 1012u},
  };
  for (const Table& t : tables)
    if (Inside(address, t)) return false;
  return true;
}

bool VdpWriteCell(uint32_t address, const uint8_t cell[32]) {
  if (!VdpCellAccessible(address)) return false;
  WriteMachineMemory(Vram, address, cell, 32, 1);
  return true;
}

bool VdpReadCell(uint32_t address, uint8_t cell[32]) {
  if (!VdpCellAccessible(address)) return false;
  for (uint32_t i = 0; i < 32; ++i) cell[i] = Vram[(address + i) ^ 1];
  return true;
}

bool VdpWritePaletteLine(const uint16_t words[16], int line) {
  if (line < 0 || line > 3) return false;
  for (int i = 0; i < 16; ++i)
    if (words[i] != kPaletteEntryUnset)
      WriteMachineMemory(&CramVsram, static_cast<uint32_t>(2 * (16 * line + i)), &words[i], 2);
  Vdp.CramDirty = 1;
  return true;
}
