// What the renderer's files share: the layers (vdp_render.cpp, and their
// AVX2 build in vdp_render_avx2.cpp), the line output with its colour step
// (vdp_line_output.cpp) and the line cache (vdp_line_cache.cpp). Internal to
// those files (and the tests').
#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "video/vdp/vdp.h"

#include "core/target_isa.h"

// SSE2 for a few steps (vector level 1; level 0 runs their portable forms,
// the only ones a build without the x86 forms has); AVX2 for the layers,
// the line output and the cache, used where the host CPU has every set of
// the AVX2 level (level 2; core/target_isa.h).
#if defined(KIVO_X86_VECTORS)
#include <emmintrin.h>
#include <immintrin.h>
#define KIVO_VDP_SSE2 1
#define KIVO_VDP_AVX2 1
#endif

namespace vdp_parts {

// A renderer switch (bit 0).
inline bool On(int s) { return (s & 1) != 0; }

// ---------------------------------------------------------------------------
// The layers (vdp_render.cpp with its sprite records and their upkeep;
// vdp_render_layers.h, built once for the baseline instruction set there
// and once for AVX2 hosts in vdp_render_avx2.cpp).

// Pixel word while a line is drawn: bits 0-5 CRAM index (0 backdrop), 6
// shadow, 7 highlight, 8 opaque, 9 high-priority plane, 13 sprite (or a
// sprite hidden behind a high plane), 14 shadow carry, 15 highlight carry.
constexpr uint16_t kOpaque = 0x100;
constexpr uint16_t kHighPlane = 0x200;
constexpr uint16_t kSpriteBit = 0x2000;

// The vertical extents of the records, kept beside VdpSpriteList by the full
// rebuilds (the only writers of Y, end Y and the last index; a partial update
// keeps them), so that the records on a line are found eight at a time.
struct SpriteRows {
  alignas(16) int16_t y[80];
  alignas(16) int16_t endY[80];
};
extern SpriteRows spriteRows;

// What the choice of a line's sprites asks of each record, kept by
// FillSpriteDraw as bits by record (two words of 64): whether its X is -128
// (a mask), whether it shows on a line 256 or 320 pixels wide (X < width
// and end X >= 0), and the bits of its width as counted against the line's
// limit (bit k of HCells & 7 in widthBits[k]), so that the widths of a set
// of records sum by counting.
struct SpriteChoice {
  uint64_t masking[2];
  uint64_t shown[2][2];     // by width (256, 320)
  uint64_t widthBits[3][2];
};
extern SpriteChoice spriteChoice;

// Each record's drawing values that do not depend on the line, kept beside
// VdpSpriteList by its builders like spriteRows: the first cell on screen
// (x >= -7) and the width, the pattern row address of that cell less the
// line's row (by cell size: 32-byte and 64-byte patterns) and the step to
// the next cell, the words' offset in the line.
struct alignas(64) SpriteDraw {
  int32_t x, y;
  int32_t outOffset;  // 8 + X + 8 * first
  int32_t width;      // cells, 0-4
  int32_t first;
  int32_t end[2];     // the cell after the last on screen, 256 and 320 pixels wide
  uint32_t vCells;    // 1-4
  uint32_t tile;      // attribute word 2, 16 bits
  uint32_t base[2];   // by cell size
  uint32_t delta[2];
  // For the choice of a line's sprites: EndX and the width as counted
  // against the line's limit.
  int32_t endX;
  uint8_t hCells7;  // HCells & 7
  // The pattern row of line offset r in the sprite's first column is
  // ((r ^ rowXor) + rowAdd) & 31 rows from base (the vertical flip folded
  // in); the plain drawer's kind of the sprite less its rule (bits 0-1
  // the palette, bit 3 the horizontal flip); its cells on screen (end less
  // first, at least 0) by width.
  uint8_t rowXor, rowAdd, kind;
  uint8_t cells[2];
};
static_assert(sizeof(SpriteDraw) == 64);
extern SpriteDraw spriteDraws[80];

// The plain sprite drawer's values of each record (the AVX2 path), kept by
// FillSpriteDraw beside spriteDraws. It draws four cells at once over 32
// words of the line from drawOffset: the sprite's cells on screen, shifted
// by whole cells where its words would run past the line's end (then it
// has fewer cells on screen). Its four rows, read as one vector, are
// shuffled by rowShuffle (by width, 256 and 320 pixels) into their cells'
// places, the cells past those on screen left transparent. By cell size
// (32-byte and 64-byte patterns): the first cell's pattern row on line L
// lies at base + ((((L << shift) ^ rowXor) + rowAdd) & (31 << shift)) (the
// vertical flip folded into rowXor and rowAdd), the next cells' rows at
// step[0], step[1] and step[2] from it. Its kind as a byte offset into the
// drawer's table of kinds: bits 7-8 the palette, bit 9 the priority, bit
// 10 the horizontal flip. A record never filled draws nothing.
struct alignas(64) SpritePlainDraw {
  uint8_t rowShuffle[2][16] = {
      {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80},
      {0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80}};
  int32_t drawOffset = 8;
  uint16_t kindOffset = 0;
  uint8_t cells[2] = {0, 0};  // on screen, by width
  struct Rows {
    uint32_t base = 0, rowXor = 0, rowAdd = 0;
    uint32_t step[3] = {0, 0, 0};
  } rows[2];
};
static_assert(sizeof(SpritePlainDraw) == 128 && offsetof(SpritePlainDraw, rows) == 40);
extern SpritePlainDraw spritePlains[80];

// The layers built for AVX2 hosts (vdp_render_avx2.cpp; vector level 2), as
// VdpDrawLineLayers, VdpDrawLineLayersChosen, DrawLineChosenSprites and
// VdpSelectLineSprites run them.
void DrawLineLayersAvx2(uint16_t* line, uint32_t lineNum, bool shadowHighlight, bool interlace, bool spritesChosen);
void DrawChosenSpritesAvx2(uint16_t* line, uint32_t lineNum, bool shadowHighlight, bool interlace);
void SelectLineSpritesAvx2(uint32_t lineNum);

// The model of the layers (vdp_model.cpp), which the line runs with
// VdpShortcuts.VectorLayers off: as DrawLineLayers, VdpSelectLineSprites
// and DrawLineChosenSprites.
void ModelDrawLayers(uint16_t* line, uint32_t L, bool shadowHighlight, bool interlace, bool spritesChosen);
void ModelSelectSprites(uint32_t L);
void ModelDrawSprites(uint16_t* line, uint32_t L, bool shadowHighlight, bool interlace);

// The record a chosen-sprite index names: indices past 79 (a list a state
// or a test left) are taken modulo 80.
inline uint32_t SpriteSlot(uint32_t index) { return index < 80 ? index : index % 80; }

// When each record of VdpSpriteList last changed, by a clock its builders
// (its only writers besides a reset, which drops the line cache) advance at
// every change: a kept line's sprites are as drawn while none of their
// records changed after its drawing.
extern uint64_t spriteRecordClock;
extern uint64_t spriteRecordStamp[80];

// Counts the changes of the sprite list (for the line cache, which compares
// the list before and after each rebuild only while it is in use; otherwise
// every rebuild counts).
extern uint64_t spriteListSerial;
extern bool spriteListCompared;

// What the line being drawn read and did, for the line cache: with track set
// the 1 KB VRAM blocks its name-table rows and pattern rows lie in; whether
// its sprites collided.
struct LineReads {
  bool track;
  bool collided;
  uint64_t blocks;
};
extern LineReads lineReads;

// The line's chosen sprites drawn alone over the row (VdpSelectLineSprites
// chose them).
void DrawLineChosenSprites(uint16_t* line, uint32_t lineNum, bool shadowHighlight, bool interlace);

// ---------------------------------------------------------------------------
// The line output.

// The line's 64 colours as the tail uses them (entry 0 the backdrop).
void LinePalette(uint16_t* pal);

// Lines of this frame already written into the frame buffer.
extern std::array<bool, kLineBufferLines> composedAtLine;

// The frame end blanks the columns from here on of every picture line
// (whatever the frame's width), so the lines written as they are drawn
// take black there at once in place of their frame pixels.
constexpr int kFrameEndKeeps = 328;
static_assert(kLineBufferWidth - kFrameEndKeeps == 8);

// LineOutput's work (n: the number of words the tail converts).
__attribute__((noinline)) void LineOutputWords(uint32_t L, bool depth32, uint16_t* line, int end, uint32_t n);

// The frame pixels (columns 8 to end) and the tail of line L.
inline void LineOutput(uint32_t L, bool depth32, uint16_t* line, int end) {
  const uint32_t trim = std::min<uint32_t>(Vdp.H_Trim, 32);
  const uint32_t n = 2 * (160 - trim);
  composedAtLine[L] = true;
  LineOutputWords(L, depth32, line, end, n);
}

// A kept drawing made again for the line's palette (the one TailCodes
// gives now): raw its row as the layers left it, codes its row after the
// tail with palette `was` (as the tail uses it), pixels its frame pixels
// from column 8 at the given depth (of the current colour tables). Only
// the stretches of 32 words (from column 8, n words in all) that hold a
// colour index whose colour differs between the two palettes go through the
// colour step and the frame pixels again; the others stay as they are (a
// word's colour code, and so its frame pixel, follows from its index, its
// flags and the palette entry alone).
// (L: the line, whose parts step rests for a while when it kept nothing.)
void RecolorParts(uint32_t L, bool depth32, const uint16_t* raw, uint16_t* codes, void* pixels, const uint16_t* was,
                  uint32_t n);

// Every line's parts step awake again (the cache dropped).
void ForgetPartsRests();

// A kept drawing of a line as the line output reads it: its row as the
// layers left it (raw), its row after the tail (codes), made with palette
// `palette` (as the tail uses it), and its frame pixels from column 8 (at
// the line's depth, of the current colour tables).
struct KeptSource {
  const uint16_t* raw;
  const uint16_t* codes;
  const void* pixels;
  const uint16_t* palette;
};

// LineOutput for a line drawn again beside a kept drawing of it: the
// stretches of 32 words that hold the kept drawing's words and no colour
// index whose colour changed take its colour codes and frame pixels; the
// others are made as LineOutput makes them.
void LineOutputBeside(uint32_t L, bool depth32, uint16_t* line, int end, const KeptSource& kept);

// Line L (the current line, of the picture) drawn into its line-buffer row
// and at once into the frame buffer (of a frame that the frame end
// finishes): the layers and the line output, or the backdrop.
void DrawLineToFrame(uint32_t L, bool depth32, uint16_t* line);

// DrawLineToFrame through the line cache (VdpShortcuts.LineCache): the
// line's kept drawing where it still holds, else drawn and kept.
void CachedFrameLine(uint32_t L, bool depth32);

// Line L with the display off, as VdpDrawLine and LineOutput make it: all
// its words one, so its colour code and its frame pixel are found once
// (the backdrop's, with the shadow bit of shadow/highlight mode).
void BlankToFrame(uint32_t L, bool depth32, uint16_t* line, int end);

}  // namespace vdp_parts
