// What the renderer's three files share: the layers (vdp_render.cpp), the
// line output with its colour step (vdp_line_output.cpp) and the line cache
// (vdp_line_cache.cpp). Internal to those files.
#pragma once
#include <algorithm>
#include <array>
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
// The layers.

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

// Line L with the display off, as VdpDrawLine and LineOutput make it: all
// its words one, so its colour code and its frame pixel are found once
// (the backdrop's, with the shadow bit of shadow/highlight mode).
void BlankToFrame(uint32_t L, bool depth32, uint16_t* line, int end);

}  // namespace vdp_parts
