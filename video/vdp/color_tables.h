// The colour tables: every 15-bit colour code of the VDP (and every 16-bit
// 32X colour) in the two output formats, built from the colour settings.
#pragma once
#include <cstdint>

extern uint32_t ColorTable32[32768];
extern uint16_t ColorTable16[32768];
extern uint32_t MarsColorTable32[65536];
extern uint16_t MarsColorTable16[65536];
// Bit 0 selects RGB555 rather than RGB565 for the 16-bit tables (the
// display's format, set by the presentation).
extern int ColorMode555;
// Rebuilds the four colour tables from the colour settings.
void BuildColorTables();
// Counts the rebuilds (what the VDP keeps of the tables follows it).
extern uint32_t ColorTablesEpoch;
