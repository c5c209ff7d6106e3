// Start-up tables shared by the core, the VDP and the 32X (colour tables
// indexed by the 15-bit colour code, the cell image map and the 68000-to-Z80
// cycle table), the region detection and the host helpers.
#pragma once
#include <cstdint>
#include <string>

extern uint32_t ColorTable32[32768];
extern uint16_t ColorTable16[32768];
extern uint32_t MarsColorTable32[65536];
extern uint16_t MarsColorTable16[65536];
extern uint16_t CellImageMap[65536];
// Entry i: the Z80 cycles in i main 68000 cycles.
extern uint32_t Z80CycleTable[512];

// The host CPU's feature bits (CPUID leaf 1) and its MMX support.
extern uint32_t CpuFeatureFlags;
extern int MmxAvailable;

// Sets Overseas and Pal from the cartridge header's region field (bytes
// 0x1F0-0x1F3 of RomBuffer in its current byte order) and the preference
// order, sets VDP status bit 0 and shows the region message.
void DetectCountry();
// Sets Overseas and Pal from the disc's region byte (DiscHeader) and returns
// the CD BIOS setting to use: 0x64 Europe, 0xA1 Japan, anything else USA.
const std::string& SelectCdBiosByRegion();
// Repairs the preference order: two equal entries or one outside 0-2 give
// the order 0, 1, 2.
void ValidateRegionOrder();
// Rebuilds the four colour tables from the colour settings.
void BuildColorTables();
// Builds CellImageMap and Z80CycleTable (once, at program start).
void BuildStartupTables();
// Recomposes the last frame into the frame buffer without emulating; 0.
int RedrawScreen();
void DetectCpuFeatures();
// Averages every pixel of FrameBuffer16 with one horizontal neighbour.
void ApplyFastBlur();
// Swaps the bytes of every 16-bit word (an odd last byte stays).
void SwapBytes16(uint8_t* buffer, uint32_t byteCount);
// Swaps the 16-bit halves of every 32-bit word.
void SwapHalves32(uint8_t* buffer, uint32_t byteCount);
