// Whole 8x8 patterns and palette lines of the VDP for the script library:
// cells are read and written in the console's byte order and never inside
// one of the VDP's tables (planes A and B, window, sprites, H-scroll) at
// their current positions; palette lines keep the entries given as 0xFFFF.
// They act on the VDP's memories directly, without timing or DMA effects.
#pragma once
#include <cstdint>

constexpr uint16_t kPaletteEntryUnset = 0xFFFF;

// Line 0-3; false (nothing changes) for a higher line. The colours are
// marked for rebuilding even when every entry was unset.
bool VdpWritePaletteLine(const uint16_t words[16], int line);
// False when the cell's first byte lies in a table or its 32 bytes would
// pass the end of VRAM; the given bytes stay as they are.
bool VdpWriteCell(uint32_t address, const uint8_t cell[32]);
// The same tests; the destination is untouched when refused.
bool VdpReadCell(uint32_t address, uint8_t cell[32]);
// Whether a cell at the address may be touched (the tests of both).
bool VdpCellAccessible(uint32_t address);
