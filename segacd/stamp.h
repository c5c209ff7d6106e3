// The stamp rotation and scaling unit of the CD gate array: draws a rotated
// and scaled view of a stamp map into an image buffer in word RAM (2M
// layout), a number of image lines per scan line, following the trace
// vectors; level 1 when an operation ends.
#pragma once
#include <cstdint>

struct StampGfxStateRecord {
  // Registers (0xFF8058-0xFF8066), as masked on write.
  uint32_t Control;      // bit 0 repeat, bit 1 32-dot stamps, bit 2 4096-dot screen, bit 15 busy
  uint32_t MapBase;      // 0xFFE0; byte offset = value x 4
  uint32_t VCellSize;    // 0x1F; image columns are value + 1 cells high
  uint32_t ImageStart;   // 0xFFF8; byte offset = value x 4
  uint32_t ImageOffset;  // 0x3F; bits 0-2 first dot column, bits 3-5 first dot row
  uint32_t HDotSize;     // 0x1FF; dots per image line
  uint32_t VDotSize;     // 0xFF; image lines still to draw
  uint32_t TraceBase;    // 0xFFFE; byte offset = value x 4
  // Fixed at the start of an operation.
  uint32_t MapPosition;    // word-RAM byte offset of the stamp map
  uint32_t TracePosition;  // word-RAM byte offset of the next trace vector
  uint32_t Renderer;       // 0-23
  uint32_t Accumulator;    // 16.16 line credit
  uint32_t Rate;           // 16.16 image lines per scan line
  uint32_t VPosition;      // dot row of the current image line
};
extern StampGfxStateRecord StampGfxState;

// Image lines per scan line (16.16) by H dot size >> 3.
extern const uint32_t StampRateTable[64];

void StampReset();
// The trace-vector base was written: starts an operation (2M layouts only).
void StampStart();
// Once per scan line while busy.
void StampStep();
// Draws one image line with the current renderer and counts it.
void StampRenderLine();

// Sub-bus register access (address bits 0-6 of 0xFF8058-0xFF8067).
uint32_t StampReadByte(uint32_t reg);
uint32_t StampReadWord(uint32_t reg);
void StampWriteByte(uint32_t reg, uint32_t value);
void StampWriteWord(uint32_t reg, uint32_t value);
