// Start-up tables shared by the core, the VDP and the 32X: colour tables
// indexed by the 15-bit colour code, the cell image map and the 68000-to-Z80
// cycle table.
#pragma once
#include <cstdint>

extern uint32_t ColorTable32[32768];
extern uint16_t ColorTable16[32768];
extern uint32_t MarsColorTable32[65536];
extern uint16_t MarsColorTable16[65536];
extern uint16_t CellImageMap[65536];
extern uint32_t Z80CycleTable[512];
