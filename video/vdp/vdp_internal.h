// Shared pieces of the VDP's own files (not part of its interface).
#pragma once
#include <cstdint>
#include <cstring>

#include "video/vdp/vdp.h"

// What the VDP itself last wrote into VRAM, by 1 KB block: a copy of VRAM
// and, per block, the write clock of its last change. Every write of the
// ports, DMA and copy goes through the watch; the line cache compares the
// copy with VRAM at each frame start (the blocks its kept lines read) and
// when a drawing first reads a block, which finds the writes that came from
// elsewhere (tools, state loads).
struct VdpVramWatchRecord {
  uint64_t Clock = 0;           // counts the changes
  uint64_t BlockStamp[64] = {};  // Clock at the last change of each block
  alignas(64) uint8_t Copy[kVramSize] = {};
};
extern VdpVramWatchRecord VdpVramWatch;

// Host byte h of VRAM was just written.
inline void VdpWatchVramByte(uint32_t h) {
  h &= 0xFFFF;
  if (VdpVramWatch.Copy[h] != Vram[h]) {
    VdpVramWatch.Copy[h] = Vram[h];
    VdpVramWatch.BlockStamp[h >> 10] = ++VdpVramWatch.Clock;
  }
}
// The even host offset h of a word was just written.
inline void VdpWatchVramWord(uint32_t h) {
  h &= 0xFFFE;
  uint16_t now, was;
  std::memcpy(&now, &Vram[h], 2);
  std::memcpy(&was, &VdpVramWatch.Copy[h], 2);
  if (now != was) {
    std::memcpy(&VdpVramWatch.Copy[h], &now, 2);
    VdpVramWatch.BlockStamp[h >> 10] = ++VdpVramWatch.Clock;
  }
}

// Counts the changes of what the picture lines read besides VRAM and the
// sprite list: the registers the line state holds (and the fields made from
// them), CRAM and VSRAM. Every writer inside the VDP moves it when a value
// changes; VdpStateWrittenOutside, the cache's reset and state loads move it
// too. The line cache compares its line state only once the count moved
// (and at each frame's first line, for what the shell sets between frames:
// switches, the locked palette, the colour depth).
extern uint64_t VdpStateChanges;

// VRAM access in VDP byte addresses (wrapping at 64 KB).
inline uint32_t VramByte(uint32_t a) { return Vram[(a & 0xFFFF) ^ 1]; }
inline void VramSetByte(uint32_t a, uint32_t v) {
  Vram[(a & 0xFFFF) ^ 1] = static_cast<uint8_t>(v);
  VdpWatchVramByte((a & 0xFFFF) ^ 1);
}
// The 16-bit word at an even VDP address as the CPU sees it (byte a high).
inline uint32_t VramWord(uint32_t a) {
  uint16_t w;
  std::memcpy(&w, &Vram[a & 0xFFFE], 2);
  return w;
}
inline void VramSetWord(uint32_t a, uint32_t v) {
  const uint16_t w = static_cast<uint16_t>(v);
  std::memcpy(&Vram[a & 0xFFFE], &w, 2);
  VdpWatchVramWord(a);
}

// DMA steps run by the ports.
void VdpStartDma(uint32_t dmaByte);
void VdpFillVram(uint32_t data);

// The frame's register 12: Set4 while RenderPending is set (the line buffer
// was rendered from the current registers), else the copy the frame function
// took at the frame start; Set4 as well while no such copy is linked.
uint32_t VdpFrameSet4();
// That copy, or null while the system core provides none.
const uint32_t* VdpFrameStartSet4Copy();

// The line's pixel words from the layers (or the blank line of a disabled
// display), before the tail converts them.
void VdpDrawLine(uint16_t* line);
// True (once) when line l of this frame was written into the frame buffer
// as it was drawn.
bool VdpTakeComposedLine(uint32_t l);
// The same for all lines at once: true at l < kLineBufferLines for the
// lines written as drawn; the marks are cleared by VdpTakeComposedLine or
// VdpClearComposedLines.
const bool* VdpComposedLines();
void VdpClearComposedLines();

// Drops every line the line cache keeps (after a reset or a state load, and
// at a line drawn with the cache switched off): its next use starts afresh.
void VdpLineCacheForget();
// Row l of the line buffer is about to be drawn other than through the line
// cache (the line cache then copies a kept line into it again when reusing
// one).
void VdpLineRowWritten(uint32_t l);
// The frame end cleared every row written as drawn from column clearedFrom
// (264 or 328) to the row's end, rows 0 to lines - 1 at that depth.
void VdpLineCacheFrameEnd(uint32_t clearedFrom, uint32_t lines, bool depth32);
// At the frame end, before row l is cleared from column `from` at that
// depth: true when those columns are black already (VdpShortcuts.KeptBorders
// left them so, nothing written since), so that the clear may be left out.
bool VdpFrameEndRowBlack(uint32_t l, uint32_t from, bool depth32);
// Whether some row may have been left so (else no row needs the question).
bool VdpLineCacheRowsLeftBlack();
// Lines the line cache reused, drew (and kept), and drew without keeping
// them while they rested (for tests and measurements).
struct VdpLineCacheCountsRecord {
  uint64_t Reused = 0, Drawn = 0, Rested = 0;
  uint64_t PlanesReused = 0;  // lines drawn (or rested) over their kept planes
  uint64_t Recolored = 0;     // lines that took their kept layers through new colours
  uint64_t PartsKept = 0;     // of those, stretches of 32 words whose colours stayed
  uint64_t PartsBeside = 0;   // stretches of drawn lines taken from their kept drawings
  uint64_t RowsKept = 0;      // reused lines whose frame row held their pixels
  uint64_t BordersLeft = 0;   // of those, rows whose columns from 264 were left black
};
extern VdpLineCacheCountsRecord VdpLineCacheCounts;
