/*
 * Fills two lookup tables; CellImageMap permutes each of five ranges of w within itself.
 */
#include "core/tables.h"

uint16_t CellImageMap[65536];
uint32_t Z80CycleTable[512];

void BuildStartupTables() {
  for (int w = 0; w < 65536; ++w) {
    int y, k, base, colShift;
    if (w < 32768) {
      y = w / 512, k = w % 512, base = 0, colShift = 128;
    } else if (w < 49152) {
      y = (w - 32768) / 256, k = (w - 32768) % 256, base = 0x8000, colShift = 128;
    } else if (w < 57344) {
      y = (w - 49152) / 128, k = (w - 49152) % 128, base = 0xC000, colShift = 128;
    } else if (w < 61440) {
      y = (w - 57344) / 128, k = (w - 57344) % 128, base = 0xE000, colShift = 64;
    } else {
      y = (w - 61440) / 128, k = (w - 61440) % 128, base = 0xF000, colShift = 64;
    }
    // Pairs of k lie colShift apart: w = 515 has y 1 and k 3, giving 2 + 128 + 1 = 131.
    CellImageMap[w] = static_cast<uint16_t>(base + 2 * y + colShift * (k >> 1) + (k & 1));
  }
  // Rounds down: 488 gives 3416 / 15 = 227.
  for (uint32_t i = 0; i < 512; ++i) Z80CycleTable[i] = i * 7 / 15;
}
