// Start-up tables: the cell image map of word RAM and the 68000-to-Z80
// cycle table.
#pragma once
#include <cstdint>

extern uint16_t CellImageMap[65536];
// Entry i: the Z80 cycles in i main 68000 cycles.
extern uint32_t Z80CycleTable[512];

// Builds CellImageMap and Z80CycleTable (once, at program start).
void BuildStartupTables();
