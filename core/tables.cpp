#include "core/tables.h"

uint32_t ColorTable32[32768];
uint16_t ColorTable16[32768];
uint32_t MarsColorTable32[65536];
uint16_t MarsColorTable16[65536];
uint16_t CellImageMap[65536];
uint32_t Z80CycleTable[512];
