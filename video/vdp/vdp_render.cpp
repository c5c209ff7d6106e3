// The line renderer: sprite-list upkeep, the four line variants (normal,
// interlace mode 2, shadow/highlight and both) and the line tail that turns
// pixel words into colour codes.
//
// Pixel word while a line is drawn: bits 0-5 CRAM index (0 backdrop), 6
// shadow, 7 highlight, 8 opaque, 9 high-priority plane, 13 sprite (or a
// sprite hidden behind a high plane), 14 shadow carry, 15 highlight carry.
#include "video/vdp/vdp_render.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>
// SSE2 for a few steps where the host has it (vector level 1; level 0 runs
// their portable forms, the only ones a target without SSE2 builds).
#if defined(__SSE2__)
#include <emmintrin.h>
#define KIVO_VDP_SSE2 1
// AVX2 for the layers and the line output, used where the host CPU has it.
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KIVO_VDP_AVX2 1
#endif
#endif

#include "video/vdp/color_tables.h"
#include "video/vdp/vdp.h"
#include "video/vdp/vdp_internal.h"

namespace {

constexpr uint16_t kOpaque = 0x100;
constexpr uint16_t kHighPlane = 0x200;
constexpr uint16_t kSpriteBit = 0x2000;

inline bool On(int s) { return (s & 1) != 0; }

// The cells of one plane or window stretch (at most 41), gathered tile by
// tile and then decoded eight at a time: the pattern row's VRAM address
// (vertical flip applied), the rotation that mirrors it (0, or 16 for a
// horizontally flipped tile), the attribute index times 16 and the priority
// times 16 (byte offsets into tables of vectors).
struct CellRun {
  alignas(16) uint16_t tile[48];
  alignas(16) uint16_t y[48];  // fine row of each cell (column V-scroll)
  alignas(16) uint16_t addr[48];
  alignas(16) uint16_t rot[48];
  alignas(16) uint16_t attr16[48];
  alignas(16) uint16_t pri16[48];
  // With AVX2: each cell's pattern row, mirrored into screen order when the
  // tile is flipped (pixel 0 of the screen in bits 12-15 and so on), and
  // the word that its opaque pixels take besides their index.
  alignas(32) uint32_t row[48];
  alignas(32) uint16_t value[48];
};
CellRun cellRun;

// The vertical extents of the records, kept beside VdpSpriteList by the full
// rebuilds (the only writers of Y, end Y and the last index; a partial update
// keeps them), so that the records on a line are found eight at a time.
struct SpriteRows {
  alignas(16) int16_t y[80];
  alignas(16) int16_t endY[80];
};
SpriteRows spriteRows;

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
SpriteChoice spriteChoice;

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
SpriteDraw spriteDraws[80];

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
SpritePlainDraw spritePlains[80];

// The record a chosen-sprite index names: indices past 79 (a list a state
// or a test left) are taken modulo 80.
inline uint32_t SpriteSlot(uint32_t index) { return index < 80 ? index : index % 80; }

// A change count of what the choice of a line's sprites reads from the
// records (their lines, widths, masks and where they show): FillSpriteDraw
// advances it whenever a record's came out different (kept by record in
// choiceKeys).
uint64_t spriteChoiceSerial = 1;
uint64_t choiceKeys[80];

// The sprites each line chose last (VdpShortcuts.KeptSpriteChoice), with
// what the choice read besides the line: the list by spriteChoiceSerial,
// and the last index, the limit switch and the width (the key); and whether
// it set the overflow bit.
struct KeptChoice {
  uint64_t serial;  // 0: none
  uint32_t key;
  uint8_t count;
  bool overflowed;
  alignas(16) uint8_t index[80];
};
KeptChoice keptChoices[kLineBufferLines];

// When each record of VdpSpriteList last changed, by a clock its builders
// (its only writers besides a reset, which drops the line cache) advance at
// every change: a kept line's sprites are as drawn while none of their
// records changed after its drawing.
uint64_t spriteRecordClock = 0;
uint64_t spriteRecordStamp[80];

void FillSpriteDraw(uint32_t i) {
  const VdpSprite& s = VdpSpriteList.Sprites[i];
  SpriteDraw& d = spriteDraws[i];
  const uint32_t tile = s.Tile & 0xFFFF;
  d.x = s.X;
  d.y = s.Y;
  d.endX = s.EndX;
  d.hCells7 = static_cast<uint8_t>(s.HCells & 7);
  {
    SpriteChoice& c = spriteChoice;
    const uint64_t bit = 1ull << (i & 63);
    const uint32_t half = i >> 6;
    auto put = [bit](uint64_t& word, bool on) { word = on ? word | bit : word & ~bit; };
    put(c.masking[half], s.X == -128);
    put(c.shown[0][half], s.X < 256 && s.EndX >= 0);
    put(c.shown[1][half], s.X < 320 && s.EndX >= 0);
    for (uint32_t k = 0; k < 3; ++k) put(c.widthBits[k][half], ((d.hCells7 >> k) & 1) != 0);
    // (The lines as spriteRows holds them, which the choice reads.)
    const uint64_t key = static_cast<uint16_t>(spriteRows.y[i]) |
                         static_cast<uint64_t>(static_cast<uint16_t>(spriteRows.endY[i])) << 16 |
                         static_cast<uint64_t>(d.hCells7) << 32 | static_cast<uint64_t>(s.X == -128) << 35 |
                         static_cast<uint64_t>(s.X < 256 && s.EndX >= 0) << 36 |
                         static_cast<uint64_t>(s.X < 320 && s.EndX >= 0) << 37 | 1ull << 38;
    if (choiceKeys[i] != key) {
      choiceKeys[i] = key;
      ++spriteChoiceSerial;
    }
  }
  d.tile = tile;
  d.vCells = (s.VCellsMinus1 & 3) + 1;
  // (A negative count, floored or truncated, clamps to 0 alike.)
  d.width = std::clamp<int32_t>((s.EndX - s.X + 1) >> 3, 0, 4);
  d.first = s.X < 0 ? (-s.X) >> 3 : 0;
  d.outOffset = 8 + s.X + 8 * d.first;
  d.end[0] = std::min(d.width, (256 - s.X + 7) >> 3);
  d.end[1] = std::min(d.width, (320 - s.X + 7) >> 3);
  for (uint32_t k = 0; k < 2; ++k) d.cells[k] = static_cast<uint8_t>(std::max(d.end[k] - d.first, 0));
  // A flipped sprite shows row 8 * VCells - 1 - r at offset r, which is
  // ((r ^ 31) + 8 * VCells) & 31 in its 32 rows.
  const bool vFlipped = (tile & 0x1000) != 0;
  d.rowXor = vFlipped ? 31 : 0;
  d.rowAdd = static_cast<uint8_t>(vFlipped ? (8 * d.vCells) & 31 : 0);
  d.kind = static_cast<uint8_t>(((tile >> 13) & 3) | (((tile >> 11) & 1) << 3));
  const bool flipped = (tile & 0x800) != 0;
  for (uint32_t k = 0; k < 2; ++k) {
    // The cell of column 0 and the step to the next column (to the left in
    // a flipped sprite, whose cells take the columns from the last one).
    const uint32_t cellShift = 5 + k;
    const uint32_t step = d.vCells << cellShift;
    uint32_t address = (tile & 0x7FF) << cellShift;
    if (flipped) address += static_cast<uint32_t>(d.width - 1) * step;
    d.delta[k] = flipped ? 0u - step : step;
    d.base[k] = address + static_cast<uint32_t>(d.first) * d.delta[k];
  }
  SpritePlainDraw& p = spritePlains[i];
  for (uint32_t k = 0; k < 2; ++k) {
    // The row of line offset r = L - Y is (r & 31) rows from the base, or
    // when vertically flipped ((r ^ 31) + rowAdd) & 31, which is
    // (~L + rowAdd + Y) & 31.
    const uint32_t shift = 2 + k;
    SpritePlainDraw::Rows& r = p.rows[k];
    r.base = d.base[k];
    r.rowXor = vFlipped ? ~0u << shift : 0;
    r.rowAdd = (vFlipped ? d.rowAdd + static_cast<uint32_t>(d.y) : 0u - static_cast<uint32_t>(d.y)) << shift;
    for (uint32_t c = 0; c < 3; ++c) r.step[c] = (c + 1) * d.delta[k];
  }
  p.kindOffset = static_cast<uint16_t>((((tile >> 13) & 3) | (tile >> 15) << 2 | ((tile >> 11) & 1) << 3) << 7);
  // Cells on screen start at word 1 to 327; those that would run past word
  // 336 are shifted left by whole cells (then the sprite shows at most 4
  // less the shift).
  constexpr int32_t kLast = kLineBufferWidth - 32;
  const int32_t shiftCells = d.outOffset > kLast ? (d.outOffset - kLast + 7) >> 3 : 0;
  const bool shown = (d.cells[0] | d.cells[1]) != 0 && d.outOffset >= 0 && shiftCells < 4;
  p.drawOffset = shown ? d.outOffset - 8 * shiftCells : 8;
  // By the shift and the cells on screen (at most 4 less the shift).
  static constexpr auto kShuffles = [] {
    std::array<std::array<std::array<uint8_t, 16>, 5>, 4> t{};
    for (int32_t shift = 0; shift < 4; ++shift) {
      for (int32_t cells = 0; cells < 5; ++cells) {
        for (int32_t b = 0; b < 16; ++b) {
          const int32_t cell = (b >> 2) - shift;
          t[shift][cells][b] = cell >= 0 && cell < cells ? static_cast<uint8_t>(4 * cell + (b & 3)) : 0x80;
        }
      }
    }
    return t;
  }();
  for (uint32_t k = 0; k < 2; ++k) {
    p.cells[k] = shown ? d.cells[k] : 0;
    std::memcpy(p.rowShuffle[k], kShuffles[shown ? shiftCells : 0][p.cells[k]].data(), 16);
  }
}

// What the line being drawn read and did, for the line cache: with track set
// the 1 KB VRAM blocks its name-table rows and pattern rows lie in; whether
// its sprites collided.
struct LineReads {
  bool track;
  bool collided;
  uint64_t blocks;
};
LineReads lineReads;

}  // namespace

// The layers in the baseline instruction set, and built for AVX2 hosts.
namespace {
namespace base_isa {
#include "video/vdp/vdp_render_layers.h"
}  // namespace base_isa
}  // namespace
#if defined(KIVO_VDP_AVX2)
#pragma GCC push_options
#pragma GCC target("avx2,bmi,bmi2")
namespace {
namespace avx2_isa {
#define KIVO_VDP_LAYERS_AVX2 1
#include "video/vdp/vdp_render_layers.h"
#undef KIVO_VDP_LAYERS_AVX2
}  // namespace avx2_isa
}  // namespace
#pragma GCC pop_options
#endif

namespace {
using base_isa::Load8;
using base_isa::V8;
using base_isa::Splat;
using base_isa::Store8;

// Fills one sprite record from attribute table entry e; returns its link.
uint32_t ReadSpriteEntry(uint32_t e, VdpSprite& s, bool interlaced) {
  const uint32_t address = Vdp.Spr_Att_Table + 8 * e;
  const uint32_t w0 = VramWord(address), w1 = VramWord(address + 2);
  const uint32_t w2 = VramWord(address + 4), w3 = VramWord(address + 6);
  s.X = static_cast<int32_t>(w3 & 0x1FF) - 128;
  s.Y = static_cast<int32_t>((interlaced ? w0 >> 1 : w0) & 0x1FF) - 128;
  s.HCells = ((w1 >> 10) & 3) + 1;
  s.VCellsMinus1 = (w1 >> 8) & 3;
  s.EndX = s.X + 8 * static_cast<int32_t>(s.HCells) - 1;
  s.EndY = s.Y + 8 * static_cast<int32_t>(s.VCellsMinus1) + 7;
  s.Tile = w2;
  return w1 & 0x7F;
}

inline bool SameSprite(const VdpSprite& a, const VdpSprite& b) {
  return a.X == b.X && a.Y == b.Y && a.HCells == b.HCells && a.VCellsMinus1 == b.VCellsMinus1 &&
         a.EndX == b.EndX && a.EndY == b.EndY && a.Tile == b.Tile;
}

// Rebuilds the list from the attribute table; true when a record or the
// count came out different from before.
bool BuildList(bool interlaced) {
  uint32_t n = 0, e = 0;
  bool changed = false;
  for (;;) {
    VdpSprite s;
    const uint32_t link = ReadSpriteEntry(e, s, interlaced);
    VdpSprite& old = VdpSpriteList.Sprites[n];
    if (!SameSprite(s, old)) {
      changed = true;
      old = s;
      spriteRecordStamp[n] = ++spriteRecordClock;
      // (An unchanged record keeps the values it was last filled with: only
      // the builders write the list, and a reset's cleared records never
      // match a built one, whose width is at least one cell.)
      spriteRows.y[n] = static_cast<int16_t>(s.Y);
      spriteRows.endY[n] = static_cast<int16_t>(s.EndY);
      FillSpriteDraw(n);
    }
    ++n;
    if (link == 0 || n >= 80) break;
    e = link;
  }
  if (VdpSpriteList.LastIndex != n - 1) changed = true;
  VdpSpriteList.LastIndex = n - 1;
  return changed;
}

}  // namespace

void VdpBuildSpriteList() { BuildList(false); }
void VdpBuildSpriteListInterlaced() { BuildList(true); }

namespace {
// Updates X, end X and the tile of the records; true when one of them
// came out different from before.
bool UpdateListX() {
  uint32_t n = 0, e = 0;
  bool changed = false;
  for (;;) {
    const uint32_t address = Vdp.Spr_Att_Table + 8 * e;
    const uint32_t w1 = VramWord(address + 2), w2 = VramWord(address + 4);
    const uint32_t w3 = VramWord(address + 6);
    VdpSprite& s = VdpSpriteList.Sprites[n];
    const int32_t x = static_cast<int32_t>(w3 & 0x1FF) - 128;
    const int32_t endX = x + 8 * static_cast<int32_t>((w1 >> 10) & 3) + 7;
    if (s.X != x || s.EndX != endX || s.Tile != w2) {
      changed = true;
      spriteRecordStamp[n] = ++spriteRecordClock;
    }
    s.X = x;
    s.EndX = endX;
    s.Tile = w2;
    const uint32_t link = w1 & 0x7F;
    if (link == 0) break;
    if (++n >= 80) break;
    e = link;
  }
  // (Every record: the drawing values follow the records as they are.)
  for (uint32_t i = 0; i < 80; ++i) FillSpriteDraw(i);
  return changed;
}
}  // namespace

void VdpUpdateSpriteListX() { UpdateListX(); }

namespace {
// Counts the changes of the sprite list (for the line cache, which compares
// the list before and after each rebuild only while it is in use; otherwise
// every rebuild counts).
uint64_t spriteListSerial = 1;
bool spriteListCompared = false;
}  // namespace

void VdpSpriteListUpkeep(bool interlacedBuild) {
  const uint32_t d = Vdp.SpriteDirty & 3;
  Vdp.SpriteDirty = 0;
  if (d == 0) return;
  // (The builders tell whether a record changed.)
  bool changed;
  if (d & 1) {
    changed = BuildList(interlacedBuild);
  } else if (d == 2) {
    changed = UpdateListX();
  } else {
    return;
  }
  if (!spriteListCompared || changed) ++spriteListSerial;
}

void VdpDrawLineLayers(uint16_t* line, uint32_t lineNum, bool shadowHighlight, bool interlace) {
#if defined(KIVO_VDP_AVX2)
  if (VdpSimdLevel >= 2) {
    avx2_isa::DrawLineLayers(line, lineNum, shadowHighlight, interlace, false);
    return;
  }
#endif
  base_isa::DrawLineLayers(line, lineNum, shadowHighlight, interlace, false);
}

void VdpDrawLineLayersChosen(uint16_t* line, uint32_t lineNum, bool shadowHighlight,
                             bool interlace) {
#if defined(KIVO_VDP_AVX2)
  if (VdpSimdLevel >= 2) {
    avx2_isa::DrawLineLayers(line, lineNum, shadowHighlight, interlace, true);
    return;
  }
#endif
  base_isa::DrawLineLayers(line, lineNum, shadowHighlight, interlace, true);
}

namespace {
void DrawLineChosenSprites(uint16_t* line, uint32_t lineNum, bool shadowHighlight, bool interlace) {
#if defined(KIVO_VDP_AVX2)
  if (VdpSimdLevel >= 2) {
    avx2_isa::DrawChosenSprites(line, lineNum, shadowHighlight, interlace);
    return;
  }
#endif
  base_isa::DrawChosenSprites(line, lineNum, shadowHighlight, interlace);
}
}  // namespace

void VdpSelectLineSprites(uint32_t lineNum) {
#if defined(KIVO_VDP_AVX2)
  if (VdpSimdLevel >= 2) {
    avx2_isa::SelectLineSprites(lineNum);
    return;
  }
#endif
  base_isa::SelectLineSprites(lineNum);
}

namespace {

// The tail's table: the colour code of every combination of pixel word bits
// 0-8 (the CRAM colour, the backdrop for index 0, and the shadow, highlight
// and opaque bits moved to bits 12-14), kept with the palette it was built
// from so that lines of an unchanged palette reuse it; and the palette split
// into its low and high bytes for in-register lookups.
struct TailTable {
  alignas(16) uint16_t palette[64];
  alignas(16) uint16_t code[512];
  alignas(16) uint8_t low[64];
  alignas(16) uint8_t high[64];
  bool valid;
  uint32_t serial;  // counts the rebuilds
};
TailTable tailTable;

// The line's 64 colours as the tail uses them (entry 0 the backdrop).
void LinePalette(uint16_t* pal) {
  const uint16_t* p = On(VdpRenderOptions.LockPalette) ? LockedCram : CramVsram.Cram;
  for (int k = 0; k < 64; k += 8) Store8(pal + k, Load8(p + k) & Splat(0x0EEE));
  pal[0] = p[Vdp.BG_Color & 0x3F] & 0x0EEE;
}

#if defined(KIVO_VDP_AVX2)
// Whether colours 1-63 of p differ from the kept palette's (as the tail
// uses them), sixteen per compare.
__attribute__((target("avx2"))) bool ColorsDifferAvx2(const uint16_t* p, const uint16_t* kept) {
  const __m256i keep = _mm256_set1_epi16(0x0EEE);
  const __m256i* a = reinterpret_cast<const __m256i*>(p);
  const __m256i* b = reinterpret_cast<const __m256i*>(kept);
  __m256i diff = _mm256_and_si256(
      _mm256_xor_si256(_mm256_loadu_si256(a), _mm256_loadu_si256(b)),
      _mm256_and_si256(keep, _mm256_setr_epi16(0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                               -1, -1, -1)));
  for (int k = 1; k < 4; ++k)
    diff = _mm256_or_si256(
        diff, _mm256_and_si256(_mm256_xor_si256(_mm256_loadu_si256(a + k), _mm256_loadu_si256(b + k)),
                               keep));
  return !_mm256_testz_si256(diff, diff);
}
#endif

const TailTable& TailCodes() {
  TailTable& t = tailTable;
  if (t.valid) {
    // The palette compared in place, without making the line's copy: entry
    // 0 (the backdrop) apart, the others eight at a time.
    const uint16_t* p = On(VdpRenderOptions.LockPalette) ? LockedCram : CramVsram.Cram;
    bool differs;
#if defined(KIVO_VDP_AVX2)
    if (VdpSimdLevel >= 2) {
      differs = ColorsDifferAvx2(p, t.palette);
    } else
#endif
    {
      const V8 keep = Splat(0x0EEE);
      V8 diff = (Load8(p) ^ Load8(t.palette)) & keep & V8{0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                                           0xFFFF, 0xFFFF, 0xFFFF};
      for (int k = 8; k < 64; k += 8) diff |= (Load8(p + k) ^ Load8(t.palette + k)) & keep;
      differs = base_isa::Any(diff);
    }
    if (!differs && (p[Vdp.BG_Color & 0x3F] & 0x0EEE) == t.palette[0]) return t;
  }
  alignas(16) uint16_t pal[64];
  LinePalette(pal);
  if (t.valid && std::memcmp(pal, t.palette, sizeof pal) == 0) return t;
  std::memcpy(t.palette, pal, sizeof pal);
  for (uint32_t f = 0; f < 8; ++f) {
    for (int k = 0; k < 64; k += 8) Store8(t.code + 64 * f + k, Load8(pal + k) | Splat(f << 12));
  }
  for (int k = 0; k < 64; ++k) {
    t.low[k] = static_cast<uint8_t>(pal[k]);
    t.high[k] = static_cast<uint8_t>(pal[k] >> 8);
  }
  t.valid = true;
  ++t.serial;
  return t;
}

#if defined(KIVO_VDP_AVX2)
// The colour codes of the AVX2 tails: the palette group tables, and one
// step over thirty-two pixel words (the shuffles work within each 128-bit
// half, which holds the whole palette group; packing and unpacking per half
// keep the pixel order).
struct TailCodesAvx2 {
  __m256i lo[4], hi[4];
};
__attribute__((target("avx2"))) inline void LoadTailCodesAvx2(TailCodesAvx2& c, const TailTable& t) {
  for (int g = 0; g < 4; ++g) {
    c.lo[g] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.low + 16 * g)));
    c.hi[g] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.high + 16 * g)));
  }
}
// The shuffle indices of thirty-two pixel words: their CRAM indices packed
// into bytes (per 128-bit half: eight words of w0, then eight of w1), less
// 16 times the group and biased so that only indices of the group keep bit
// 7 clear.
struct TailIndicesAvx2 {
  __m256i i[4];
};
__attribute__((target("avx2"))) inline TailIndicesAvx2 TailIndicesOfAvx2(__m256i w0, __m256i w1) {
  const __m256i index = _mm256_set1_epi16(0x3F);
  const __m256i bias = _mm256_set1_epi8(0x70), sixteen = _mm256_set1_epi8(16);
  __m256i k = _mm256_packus_epi16(_mm256_and_si256(w0, index), _mm256_and_si256(w1, index));
  TailIndicesAvx2 r;
#pragma GCC unroll 4
  for (int g = 0; g < 4; ++g) {
    r.i[g] = _mm256_adds_epu8(k, bias);
    k = _mm256_sub_epi8(k, sixteen);
  }
  return r;
}
// The low and high bytes of the words' colours, in the order of the indices.
__attribute__((target("avx2"))) inline void TailColorBytesAvx2(const TailCodesAvx2& c, const TailIndicesAvx2& ix,
                                                               __m256i& low, __m256i& high) {
  low = high = _mm256_setzero_si256();
  // (Unrolled, so that the group tables stay in registers.)
#pragma GCC unroll 4
  for (int g = 0; g < 4; ++g) {
    low = _mm256_or_si256(low, _mm256_shuffle_epi8(c.lo[g], ix.i[g]));
    high = _mm256_or_si256(high, _mm256_shuffle_epi8(c.hi[g], ix.i[g]));
  }
}
// The colour codes from those bytes and the words' flags.
__attribute__((target("avx2"))) inline void StoreTailCodesAvx2(__m256i* at, __m256i w0, __m256i w1, __m256i low,
                                                               __m256i high) {
  const __m256i flags = _mm256_set1_epi16(0x1C0);
  const __m256i f0 = _mm256_slli_epi16(_mm256_and_si256(w0, flags), 6);
  const __m256i f1 = _mm256_slli_epi16(_mm256_and_si256(w1, flags), 6);
  _mm256_storeu_si256(at, _mm256_or_si256(_mm256_unpacklo_epi8(low, high), f0));
  _mm256_storeu_si256(at + 1, _mm256_or_si256(_mm256_unpackhi_epi8(low, high), f1));
}
__attribute__((target("avx2"))) inline void TailCodesStepAvx2(const TailCodesAvx2& c, __m256i* at, __m256i w0,
                                                              __m256i w1) {
  __m256i low, high;
  TailColorBytesAvx2(c, TailIndicesOfAvx2(w0, w1), low, high);
  StoreTailCodesAvx2(at, w0, w1, low, high);
}

// Thirty-two pixels per step with AVX2.
__attribute__((target("avx2"))) void ConvertAvx2(uint16_t* px, uint32_t n, const TailTable& t) {
  TailCodesAvx2 codes;
  LoadTailCodesAvx2(codes, t);
  for (uint32_t x = 0; x < n; x += 32) {
    __m256i* at = reinterpret_cast<__m256i*>(px + x);
    const __m256i w0 = _mm256_loadu_si256(at), w1 = _mm256_loadu_si256(at + 1);
    TailCodesStepAvx2(codes, at, w0, w1);
  }
}

#endif

}  // namespace

int VdpHostSimdLevel() {
#if defined(KIVO_VDP_AVX2)
  __builtin_cpu_init();  // also when called from a static initializer
  if (__builtin_cpu_supports("avx2")) return 2;
#endif
#if defined(KIVO_VDP_SSE2)
  return 1;
#else
  return 0;
#endif
}
int VdpSimdLevel = VdpHostSimdLevel();

namespace {

// The tail over the n words at px with the line's table.
void ConvertWith(uint16_t* px, uint32_t n, const TailTable& t) {
  const uint16_t* code = t.code;
#if defined(KIVO_VDP_AVX2)
  if (VdpSimdLevel >= 2 && n % 32 == 0) {
    ConvertAvx2(px, n, t);
    return;
  }
#endif
#if defined(KIVO_VDP_SSE2)
  // Eight pixels per step: the table indices masked in one vector, the codes
  // gathered into another.
  if (VdpSimdLevel >= 1 && n % 8 == 0) {
    const __m128i mask = _mm_set1_epi16(0x1FF);
    for (uint32_t x = 0; x < n; x += 8) {
      const __m128i w =
          _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(px + x)), mask);
      __m128i c = _mm_cvtsi32_si128(code[_mm_extract_epi16(w, 0)]);
      c = _mm_insert_epi16(c, code[_mm_extract_epi16(w, 1)], 1);
      c = _mm_insert_epi16(c, code[_mm_extract_epi16(w, 2)], 2);
      c = _mm_insert_epi16(c, code[_mm_extract_epi16(w, 3)], 3);
      c = _mm_insert_epi16(c, code[_mm_extract_epi16(w, 4)], 4);
      c = _mm_insert_epi16(c, code[_mm_extract_epi16(w, 5)], 5);
      c = _mm_insert_epi16(c, code[_mm_extract_epi16(w, 6)], 6);
      c = _mm_insert_epi16(c, code[_mm_extract_epi16(w, 7)], 7);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(px + x), c);
    }
    return;
  }
#endif
  // Two pixels per step through one 32-bit read and write.
  for (uint32_t x = 0; x < n; x += 2) {
    uint32_t pair;
    std::memcpy(&pair, px + x, 4);
    pair = code[pair & 0x1FF] | static_cast<uint32_t>(code[(pair >> 16) & 0x1FF]) << 16;
    std::memcpy(px + x, &pair, 4);
  }
}

}  // namespace

void VdpConvertLineColors(uint16_t* line) {
  const uint32_t trim = std::min<uint32_t>(Vdp.H_Trim, 32);
  ConvertWith(line + 8, 2 * (160 - trim), TailCodes());
}

namespace {

// The frame pixel of every pixel word bits 0-8 for the current tail table and
// colour tables: the composition's two lookups in one. Rebuilt when the tail
// table is and when the colour tables change (their writers move
// ColorTablesEpoch).
//
// For the vector forms the eight flag combinations (bits 6-8) fall into
// classes of equal 64-pixel rows (with the usual colour tables the opaque
// bit changes nothing, and neither a shadow nor a highlight nor both). For
// the AVX2 forms the rows are also kept as byte tables, each class's row split
// into its four bytes in groups of 16, each group twice (for both 128-bit
// halves of an AVX2 register). Where each byte of a class's pixels follows
// from one hexadecimal digit of the colour as in the shell's colour tables
// (unless grey): byte 0 from digit 2, byte 1 from digit 1, bytes 2 and 3
// from digit 0, each byte is also kept as a 16-entry table by its digit,
// which one shuffle reads.
struct HostTable {
  alignas(64) uint32_t px32[512];
  alignas(32) uint16_t px16[512];
  alignas(32) uint8_t bytes[8][4][4][32];  // class, byte, group, entry
  alignas(16) uint8_t classOf[16];         // the class of each flag combination
  uint8_t firstOf[8];                      // per class: its first flag combination (its row)
  uint8_t sameByte[8];                     // per class: the bytes equal in all 64 pixels
  alignas(32) uint8_t digitBytes[8][4][32];  // class, byte, digit value (twice)
  bool byDigits;                             // true when every class has them
  uint32_t classes;
  int32_t plainClass;  // the class of the words without shadow and highlight bits, else -1
  uint32_t serial;
  uint32_t epoch;  // ColorTablesEpoch when built
  bool valid32, valid16, validClasses, validBytes;
  // The palette each pixel table was made from (have: made with the colour
  // tables of epoch): a new palette makes only the rows of its changed
  // entries again.
  bool have32, have16;
  uint16_t pal32[64], pal16[64];
};
HostTable hostTable;

template <typename Pixel>
const Pixel* HostPixels(const TailTable& t) {
  HostTable& h = hostTable;
  if (h.serial != t.serial || h.epoch != ColorTablesEpoch) {
    if (h.epoch != ColorTablesEpoch) h.have32 = h.have16 = false;
    h.serial = t.serial;
    h.epoch = ColorTablesEpoch;
    h.valid32 = h.valid16 = h.validClasses = h.validBytes = false;
  }
  // Entry i's rows (its code under each of the eight flag combinations)
  // follow from palette entry i alone.
  if constexpr (sizeof(Pixel) == 4) {
    if (!h.valid32) {
      for (int i = 0; i < 64; ++i) {
        if (h.have32 && h.pal32[i] == t.palette[i]) continue;
        for (int f = 0; f < 8; ++f) h.px32[64 * f + i] = ColorTable32[t.code[64 * f + i] & 0x7FFF];
        h.pal32[i] = t.palette[i];
      }
      h.have32 = h.valid32 = true;
    }
    return h.px32;
  } else {
    if (!h.valid16) {
      for (int i = 0; i < 64; ++i) {
        if (h.have16 && h.pal16[i] == t.palette[i]) continue;
        for (int f = 0; f < 8; ++f) h.px16[64 * f + i] = ColorTable16[t.code[64 * f + i] & 0x7FFF];
        h.pal16[i] = t.palette[i];
      }
      h.have16 = h.valid16 = true;
    }
    return h.px16;
  }
}

#if defined(KIVO_VDP_AVX2)
// Whether byte b of the 64 pixels px follows from digit d of the line's
// colours; if so its table by that digit into out (digit values no colour
// has left 0).
bool BytesByDigit(const uint32_t* px, const uint16_t* palette, uint32_t b, uint32_t d, uint8_t* out) {
  int16_t byDigit[16];
  std::fill(std::begin(byDigit), std::end(byDigit), int16_t{-1});
  for (int k = 0; k < 64; ++k) {
    const uint32_t digit = (palette[k] >> (4 * d)) & 15;
    const int16_t v = static_cast<int16_t>((px[k] >> (8 * b)) & 0xFF);
    if (byDigit[digit] < 0)
      byDigit[digit] = v;
    else if (byDigit[digit] != v)
      return false;
  }
  for (int k = 0; k < 16; ++k) out[k] = out[16 + k] = static_cast<uint8_t>(std::max<int16_t>(byDigit[k], 0));
  return true;
}

// The four bytes of the 64 pixels px split into groups of 16 (each twice).
__attribute__((target("avx2"))) void GroupBytesAvx2(const uint32_t* px, uint8_t (*bytes)[4][32]) {
  const __m128i split = _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  for (int g = 0; g < 4; ++g) {
    __m128i x[4];
    for (int j = 0; j < 4; ++j)
      x[j] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(px + 16 * g + 4 * j)), split);
    const __m128i t0 = _mm_unpacklo_epi32(x[0], x[1]), t1 = _mm_unpacklo_epi32(x[2], x[3]);
    const __m128i t2 = _mm_unpackhi_epi32(x[0], x[1]), t3 = _mm_unpackhi_epi32(x[2], x[3]);
    const __m128i plane[4] = {_mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1),
                              _mm_unpacklo_epi64(t2, t3), _mm_unpackhi_epi64(t2, t3)};
    for (int b = 0; b < 4; ++b)
      _mm256_store_si256(reinterpret_cast<__m256i*>(bytes[b][g]), _mm256_broadcastsi128_si256(plane[b]));
  }
}

// The digit each byte of the frame pixel follows in the shell's colour tables.
constexpr uint32_t kDigitOfByte[4] = {2, 1, 0, 0};

// Whether the host table's classes are those of tail table t and the
// current colour tables.
inline bool ClassesCurrent(const HostTable& h, const TailTable& t) {
  return h.validClasses && h.valid32 && h.serial == t.serial && h.epoch == ColorTablesEpoch;
}

// The host table with its classes found.
const HostTable& HostClasses(const TailTable& t) {
  HostTable& h = hostTable;
  if (ClassesCurrent(h, t)) return h;
  const uint32_t* px = HostPixels<uint32_t>(t);
  if (h.validClasses) return h;
  h.classes = 0;
  std::memset(h.classOf, 0, sizeof h.classOf);
  std::memset(h.firstOf, 0, sizeof h.firstOf);
  for (uint32_t f = 0; f < 8; ++f) {
    uint32_t c = 0;
    while (c < h.classes && std::memcmp(px + 64 * f, px + 64 * h.firstOf[c], 256) != 0) ++c;
    h.classOf[f] = static_cast<uint8_t>(c);
    if (c == h.classes) h.firstOf[h.classes++] = static_cast<uint8_t>(f);
  }
  h.plainClass = h.classOf[0] == h.classOf[4] ? h.classOf[0] : -1;
  h.validClasses = true;
  return h;
}

// The byte tables by digit made from the colour tables alone, for every
// palette: where, for each flag combination, every byte of the frame pixel
// of every colour follows from its digit, a line's tables are the same
// whatever its palette (a digit value the palette lacks is never looked up),
// and so are its classes when made from the whole colour space (flag
// combinations whose pixels are equal for every colour are equal for every
// palette). Made again when the colour tables change; null when some byte
// does not follow its digit.
struct DigitTableCache {
  uint32_t epoch = ~0u;
  bool usable = false;
  HostTable table;
};
DigitTableCache digitTableCache;

const HostTable* SharedDigitTable() {
  DigitTableCache& d = digitTableCache;
  if (d.epoch == ColorTablesEpoch) return d.usable ? &d.table : nullptr;
  d.epoch = ColorTablesEpoch;
  d.usable = false;
  HostTable& h = d.table;
  h.classes = 0;
  std::memset(h.classOf, 0, sizeof h.classOf);
  std::memset(h.firstOf, 0, sizeof h.firstOf);
  // The colours a line's palette can hold (its digits even), per flag
  // combination.
  auto pixel = [](uint32_t colour, uint32_t f) { return ColorTable32[(colour | f << 12) & 0x7FFF]; };
  auto colourOf = [](uint32_t k) { return (k & 7) << 1 | ((k >> 3) & 7) << 5 | ((k >> 6) & 7) << 9; };
  for (uint32_t f = 0; f < 8; ++f) {
    uint32_t c = 0;
    for (; c < h.classes; ++c) {
      bool same = true;
      for (uint32_t k = 0; k < 512 && same; ++k) same = pixel(colourOf(k), f) == pixel(colourOf(k), h.firstOf[c]);
      if (same) break;
    }
    h.classOf[f] = static_cast<uint8_t>(c);
    if (c == h.classes) h.firstOf[h.classes++] = static_cast<uint8_t>(f);
  }
  h.plainClass = h.classOf[0] == h.classOf[4] ? h.classOf[0] : -1;
  for (uint32_t c = 0; c < h.classes; ++c) {
    for (uint32_t b = 0; b < 4; ++b) {
      const uint32_t d = kDigitOfByte[b];
      int16_t byDigit[16];
      std::fill(std::begin(byDigit), std::end(byDigit), int16_t{-1});
      for (uint32_t k = 0; k < 512; ++k) {
        const uint32_t colour = colourOf(k);
        const uint32_t digit = (colour >> (4 * d)) & 15;
        const int16_t v = static_cast<int16_t>((pixel(colour, h.firstOf[c]) >> (8 * b)) & 0xFF);
        if (byDigit[digit] < 0)
          byDigit[digit] = v;
        else if (byDigit[digit] != v)
          return nullptr;
      }
      for (int k = 0; k < 16; ++k)
        h.digitBytes[c][b][k] = h.digitBytes[c][b][16 + k] = static_cast<uint8_t>(std::max<int16_t>(byDigit[k], 0));
    }
  }
  h.byDigits = true;
  h.validClasses = h.validBytes = true;
  h.valid32 = h.valid16 = false;  // (no pixels: the tables by digit alone)
  d.usable = true;
  return &h;
}

// The host table with its byte tables made: the classes, then the tables by
// digit, and only where some byte does not follow its digit the tables by
// group.
const HostTable& HostBytes(const TailTable& t) {
  if (VdpShortcuts.SharedDigitTables) {
    if (const HostTable* shared = SharedDigitTable()) return *shared;
  }
  HostTable& h = hostTable;
  const uint32_t* px = HostClasses(t).px32;
  if (h.validBytes) return h;
  const uint8_t* first = h.firstOf;
  h.byDigits = true;
  for (uint32_t c = 0; c < h.classes && h.byDigits; ++c) {
    for (uint32_t b = 0; b < 4 && h.byDigits; ++b)
      h.byDigits = BytesByDigit(px + 64 * first[c], t.palette, b, kDigitOfByte[b], h.digitBytes[c][b]);
  }
  if (!h.byDigits) {
    for (uint32_t c = 0; c < h.classes; ++c) {
      const uint32_t* row = px + 64 * first[c];
      uint32_t differ = 0;
      for (int k = 0; k < 64; ++k) differ |= row[k] ^ row[0];
      h.sameByte[c] = 0;
      for (int b = 0; b < 4; ++b)
        if (((differ >> (8 * b)) & 0xFF) == 0) h.sameByte[c] |= static_cast<uint8_t>(1 << b);
      GroupBytesAvx2(row, h.bytes[c]);
    }
  }
  h.validBytes = true;
  return h;
}

// The shuffle indices by digit: the colour's digits 0, 1 and 2.
struct DigitIndicesAvx2 {
  __m256i d[3];
};
__attribute__((target("avx2"), always_inline)) inline DigitIndicesAvx2 DigitIndicesOfAvx2(__m256i low,
                                                                                          __m256i high) {
  const __m256i fifteen = _mm256_set1_epi8(15);
  return {{_mm256_and_si256(low, fifteen), _mm256_and_si256(_mm256_srli_epi16(low, 4), fifteen),
           _mm256_and_si256(high, fifteen)}};
}
// The four bytes of thirty-two pixels (in the order of the indices) as
// class c's byte tables give them.
struct PixelBytesAvx2 {
  __m256i b0, b1, b2, b3;
};
template <bool ByDigits>
__attribute__((target("avx2"), always_inline)) inline __m256i ClassByteAvx2(const HostTable& h, uint32_t c,
                                                                            uint32_t b,
                                                                            const TailIndicesAvx2& ix,
                                                                            const DigitIndicesAvx2& dx) {
  if constexpr (ByDigits) {
    return _mm256_shuffle_epi8(_mm256_load_si256(reinterpret_cast<const __m256i*>(h.digitBytes[c][b])),
                               dx.d[kDigitOfByte[b]]);
  } else {
    const __m256i* g = reinterpret_cast<const __m256i*>(h.bytes[c][b]);
    if (h.sameByte[c] & (1 << b)) return _mm256_load_si256(g);  // (the alpha byte of the usual colour tables)
    return _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(_mm256_load_si256(g), ix.i[0]),
                                           _mm256_shuffle_epi8(_mm256_load_si256(g + 1), ix.i[1])),
                           _mm256_or_si256(_mm256_shuffle_epi8(_mm256_load_si256(g + 2), ix.i[2]),
                                           _mm256_shuffle_epi8(_mm256_load_si256(g + 3), ix.i[3])));
  }
}
template <bool ByDigits>
__attribute__((target("avx2"), always_inline)) inline PixelBytesAvx2 ClassBytesAvx2(const HostTable& h, uint32_t c,
                                                                                    const TailIndicesAvx2& ix,
                                                                                    const DigitIndicesAvx2& dx) {
  return {ClassByteAvx2<ByDigits>(h, c, 0, ix, dx), ClassByteAvx2<ByDigits>(h, c, 1, ix, dx),
          ClassByteAvx2<ByDigits>(h, c, 2, ix, dx), ClassByteAvx2<ByDigits>(h, c, 3, ix, dx)};
}
// The frame pixels of thirty-two pixel words looked up in the host table.
__attribute__((target("avx2"))) void HostTableGatherAvx2(const HostTable& h, uint32_t* dst, __m256i w0,
                                                         __m256i w1) {
  const __m256i mask = _mm256_set1_epi32(0x1FF);
  const int* base = reinterpret_cast<const int*>(h.px32);
  const __m256i w[2] = {w0, w1};
  for (int k = 0; k < 2; ++k) {
    __m256i* out = reinterpret_cast<__m256i*>(dst + 16 * k);
    const __m256i i0 = _mm256_and_si256(_mm256_cvtepu16_epi32(_mm256_castsi256_si128(w[k])), mask);
    const __m256i i1 = _mm256_and_si256(_mm256_cvtepu16_epi32(_mm256_extracti128_si256(w[k], 1)), mask);
    _mm256_storeu_si256(out, _mm256_i32gather_epi32(base, i0, 4));
    _mm256_storeu_si256(out + 1, _mm256_i32gather_epi32(base, i1, 4));
  }
}
// The frame pixels of thirty-two pixel words w0, w1 (their shuffle indices
// ix) into dst: each of the four bytes of the pixel picked from the byte
// tables of the words' class as the colour codes pick theirs, the other
// classes blended in where their words are, then the bytes interleaved into
// pixels. Without the tables by digit, words of three classes or more are
// looked up in the host table at once.
template <bool ByDigits>
__attribute__((target("avx2"), always_inline)) inline void FramePixelsStepAvx2(const HostTable& h, uint32_t* dst,
                                                                               __m256i w0, __m256i w1,
                                                                               const TailIndicesAvx2& ix,
                                                                               __m256i low, __m256i high) {
  DigitIndicesAvx2 dx;
  if constexpr (ByDigits) dx = DigitIndicesOfAvx2(low, high);
  PixelBytesAvx2 p;
  if (h.classes == 1) {
    p = ClassBytesAvx2<ByDigits>(h, 0, ix, dx);
  } else if (h.plainClass >= 0 && _mm256_testz_si256(_mm256_or_si256(w0, w1), _mm256_set1_epi16(0xC0))) {
    // (the words of a line outside shadow/highlight mode)
    p = ClassBytesAvx2<ByDigits>(h, static_cast<uint32_t>(h.plainClass), ix, dx);
  } else {
    const __m256i seven = _mm256_set1_epi16(7);
    const __m256i f = _mm256_packus_epi16(_mm256_and_si256(_mm256_srli_epi16(w0, 6), seven),
                                          _mm256_and_si256(_mm256_srli_epi16(w1, 6), seven));
    const __m256i cls = _mm256_shuffle_epi8(
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(h.classOf))), f);
    const uint32_t c0 = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm256_castsi256_si128(cls))) & 0xFF;
    uint32_t rest =
        ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(cls, _mm256_set1_epi8(static_cast<char>(c0)))));
    p = ClassBytesAvx2<ByDigits>(h, c0, ix, dx);
    if (rest != 0) {
      alignas(32) uint8_t of[32];
      _mm256_store_si256(reinterpret_cast<__m256i*>(of), cls);
      if (!ByDigits) {
        const uint32_t c1 = of[std::countr_zero(rest)];
        const uint32_t in1 = static_cast<uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(cls, _mm256_set1_epi8(static_cast<char>(c1)))));
        if (rest != in1) {
          HostTableGatherAvx2(h, dst, w0, w1);
          return;
        }
      }
      do {
        const uint32_t c = of[std::countr_zero(rest)];
        const __m256i m = _mm256_cmpeq_epi8(cls, _mm256_set1_epi8(static_cast<char>(c)));
        rest &= ~static_cast<uint32_t>(_mm256_movemask_epi8(m));
        const PixelBytesAvx2 q = ClassBytesAvx2<ByDigits>(h, c, ix, dx);
        p.b0 = _mm256_blendv_epi8(p.b0, q.b0, m);
        p.b1 = _mm256_blendv_epi8(p.b1, q.b1, m);
        p.b2 = _mm256_blendv_epi8(p.b2, q.b2, m);
        p.b3 = _mm256_blendv_epi8(p.b3, q.b3, m);
      } while (rest != 0);
    }
  }
  // Per 128-bit half: bytes 0-7 belong to w0, 8-15 to w1.
  const __m256i lo0 = _mm256_unpacklo_epi8(p.b0, p.b1), hi0 = _mm256_unpacklo_epi8(p.b2, p.b3);
  const __m256i lo1 = _mm256_unpackhi_epi8(p.b0, p.b1), hi1 = _mm256_unpackhi_epi8(p.b2, p.b3);
  const __m256i a0 = _mm256_unpacklo_epi16(lo0, hi0), a1 = _mm256_unpackhi_epi16(lo0, hi0);
  const __m256i b0 = _mm256_unpacklo_epi16(lo1, hi1), b1 = _mm256_unpackhi_epi16(lo1, hi1);
  __m256i* out = reinterpret_cast<__m256i*>(dst);
  _mm256_storeu_si256(out, _mm256_permute2x128_si256(a0, a1, 0x20));
  _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(a0, a1, 0x31));
  _mm256_storeu_si256(out + 2, _mm256_permute2x128_si256(b0, b1, 0x20));
  _mm256_storeu_si256(out + 3, _mm256_permute2x128_si256(b0, b1, 0x31));
}

// The frame pixels of n pixel words (n a multiple of 32).
template <bool ByDigits>
__attribute__((target("avx2"))) void HostPixelsAvx2(uint32_t* dst, const uint16_t* px, uint32_t n,
                                                    const HostTable& h, const TailTable& t) {
  TailCodesAvx2 codes;
  if (ByDigits) LoadTailCodesAvx2(codes, t);
  for (uint32_t x = 0; x < n; x += 32) {
    const __m256i* at = reinterpret_cast<const __m256i*>(px + x);
    const __m256i w0 = _mm256_loadu_si256(at), w1 = _mm256_loadu_si256(at + 1);
    const TailIndicesAvx2 ix = TailIndicesOfAvx2(w0, w1);
    __m256i low = _mm256_setzero_si256(), high = _mm256_setzero_si256();
    if (ByDigits) TailColorBytesAvx2(codes, ix, low, high);
    FramePixelsStepAvx2<ByDigits>(h, dst + x, w0, w1, ix, low, high);
  }
}
void HostPixelsAvx2(uint32_t* dst, const uint16_t* px, uint32_t n, const HostTable& h, const TailTable& t) {
  if (h.byDigits)
    HostPixelsAvx2<true>(dst, px, n, h, t);
  else
    HostPixelsAvx2<false>(dst, px, n, h, t);
}
// Frame pixels from the colour table for the words of columns c to end.
void RightColumns(uint32_t* dst, const uint16_t* line, int c, int end) {
  for (; c < end; ++c) dst[c] = ColorTable32[line[c] & 0x7FFF];
}

// The frame pixels and the tail of n pixel words (n a multiple of 32) in one
// pass: each group of words read once, its shuffle indices and colours
// made once for its frame pixels and its colour codes.
template <bool ByDigits>
__attribute__((target("avx2"), always_inline)) inline void FrameAndTailStepAvx2(const TailCodesAvx2& codes,
                                                                                const HostTable& h, uint32_t* dst,
                                                                                uint16_t* px) {
  __m256i* at = reinterpret_cast<__m256i*>(px);
  const __m256i w0 = _mm256_loadu_si256(at), w1 = _mm256_loadu_si256(at + 1);
  const TailIndicesAvx2 ix = TailIndicesOfAvx2(w0, w1);
  __m256i low, high;
  TailColorBytesAvx2(codes, ix, low, high);
  FramePixelsStepAvx2<ByDigits>(h, dst, w0, w1, ix, low, high);
  StoreTailCodesAvx2(at, w0, w1, low, high);
}
template <bool ByDigits>
__attribute__((target("avx2"))) void FrameAndTailAvx2(uint32_t* dst, uint16_t* px, uint32_t n,
                                                      const HostTable& h, const TailTable& t) {
  TailCodesAvx2 codes;
  LoadTailCodesAvx2(codes, t);
  for (uint32_t x = 0; x < n; x += 32) FrameAndTailStepAvx2<ByDigits>(codes, h, dst + x, px + x);
}
void FrameAndTailAvx2(uint32_t* dst, uint16_t* px, uint32_t n, const HostTable& h, const TailTable& t) {
  if (h.byDigits)
    FrameAndTailAvx2<true>(dst, px, n, h, t);
  else
    FrameAndTailAvx2<false>(dst, px, n, h, t);
}

#endif

// Line l of the frame from its pixel words (before the tail converts them):
// the converted part through the host table, the columns right of it (words
// the tail leaves as they are) through the colour table as the composition
// does.
template <typename Pixel>
void LineToFrame(Pixel* dst, const uint16_t* line, uint32_t n, const TailTable& t,
                 const Pixel* colors, int end) {
  const Pixel* table = HostPixels<Pixel>(t);
  uint32_t x = 0;
#if defined(KIVO_VDP_AVX2)
  if constexpr (sizeof(Pixel) == 4) {
    if (VdpSimdLevel >= 2) {
      const uint32_t m = n & ~31u;
      HostPixelsAvx2(dst + 8, line + 8, m, HostBytes(t), t);
      x = m;
    }
  }
#endif
  for (; x < n; ++x) dst[8 + x] = table[line[8 + x] & 0x1FF];
  for (int c = 8 + static_cast<int>(n); c < end; ++c) dst[c] = colors[line[c] & 0x7FFF];
}

// Lines of this frame already written into the frame buffer.
std::array<bool, kLineBufferLines> composedAtLine{};

// Lines written into the frame whose first `count` words (from column 8)
// still wait for their colour codes (0: none): a line output that leaves
// the tail's conversion until something reads the words (the
// composition, the line cache, a drawing that does not cover them again),
// with the palette the line's tail took them from.
struct DueCodes {
  alignas(64) uint16_t palette[64];
  uint32_t count;
};
DueCodes dueCodes[kLineBufferLines];

// Line L's words converted as its tail would have converted them.
void MakeDueCodes(uint32_t L) {
  DueCodes& d = dueCodes[L];
  uint16_t* w = VdpLineBuffer + LineOffsetTable[L] + 8;
  for (uint32_t x = 0; x < d.count; ++x)
    w[x] = static_cast<uint16_t>(d.palette[w[x] & 0x3F] | (w[x] & 0x1C0) << 6);
  d.count = 0;
}

// Line L about to be drawn again: the words still waiting for their codes
// are dropped where the drawing writes every one of them before reading
// any (a shown line's plane B covers its 8 * cells words, a blank line all
// 320), and converted otherwise.
inline void BeforeLineDrawn(uint32_t L) {
  const uint32_t covered = !(Vdp.Set2 & 0x40) ? 320u : Vdp.H_Cells >= 40 ? 320u : 256u;
  if (dueCodes[L].count > covered)
    MakeDueCodes(L);
  else
    dueCodes[L].count = 0;
}

// The frame end blanks the columns from here on of every picture line
// (whatever the frame's width), so the lines written as they are drawn
// take black there at once in place of their frame pixels.
constexpr int kFrameEndKeeps = 328;
static_assert(kLineBufferWidth - kFrameEndKeeps == 8);
template <typename Pixel>
inline void BlackFromEnd(Pixel* dst, int end) {
  if (end == kLineBufferWidth) return;
  static const Pixel kBlack[8] = {};
  std::memcpy(dst + kFrameEndKeeps, kBlack, sizeof kBlack);
}

// n words of value v from dst.
// n copies of v at dst (pixel words, 16-bit or 32-bit frame pixels).
template <typename T>
void FillRun(T* dst, T v, uint32_t n) {
  std::fill_n(dst, n, v);
}

// LineOutput's work (n: the number of words the tail converts).
__attribute__((noinline)) void LineOutputWords(uint32_t L, bool depth32, uint16_t* line, int end,
                                                     uint32_t n) {
  const TailTable& t = TailCodes();
#if defined(KIVO_VDP_AVX2)
  if (depth32 && VdpSimdLevel >= 2 && n % 32 == 0) {
    uint32_t* dst = FrameBuffer32 + LineOffsetTable[L];
    // The columns right of the converted part first: the tail leaves their
    // words as they are.
    RightColumns(dst, line, 8 + static_cast<int>(n), end);
    BlackFromEnd(dst, end);
    FrameAndTailAvx2(dst + 8, line + 8, n, HostBytes(t), t);
    return;
  }
#endif
  if (depth32) {
    LineToFrame(FrameBuffer32 + LineOffsetTable[L], line, n, t, ColorTable32, end);
    BlackFromEnd(FrameBuffer32 + LineOffsetTable[L], end);
  } else {
    LineToFrame(FrameBuffer16 + LineOffsetTable[L], line, n, t, ColorTable16, end);
    BlackFromEnd(FrameBuffer16 + LineOffsetTable[L], end);
  }
  ConvertWith(line + 8, n, t);
}

// The frame pixels (columns 8 to end) and the tail of line L (CodesLater:
// the tail's conversion may be left due; no line output does so now).
template <bool CodesLater = false>
inline void LineOutput(uint32_t L, bool depth32, uint16_t* line, int end) {
  const uint32_t trim = std::min<uint32_t>(Vdp.H_Trim, 32);
  const uint32_t n = 2 * (160 - trim);
  composedAtLine[L] = true;
  LineOutputWords(L, depth32, line, end, n);
}

// Line L with the display off, as VdpDrawLine and LineOutput make it: all
// its words one, so its colour code and its frame pixel are found once
// (the backdrop's, with the shadow bit of shadow/highlight mode).
void BlankToFrame(uint32_t L, bool depth32, uint16_t* line, int end) {
  const uint32_t trim = std::min<uint32_t>(Vdp.H_Trim, 32);
  const uint32_t n = 2 * (160 - trim);
  const uint16_t fill = (Vdp.Set4 & 8) ? 0x4040 : 0;
  const uint16_t* p = On(VdpRenderOptions.LockPalette) ? LockedCram : CramVsram.Cram;
  const uint16_t code = static_cast<uint16_t>((p[Vdp.BG_Color & 0x3F] & 0x0EEE) | (fill & 0x1C0) << 6);
  composedAtLine[L] = true;
  FillRun<uint16_t>(line + 8, code, n);
  FillRun<uint16_t>(line + 8 + n, fill, 320 - n);
  if (depth32) {
    uint32_t* dst = FrameBuffer32 + LineOffsetTable[L];
    FillRun<uint32_t>(dst + 8, ColorTable32[code], n);
    FillRun<uint32_t>(dst + 8 + n, ColorTable32[fill & 0x7FFF], 320 - n);
    RightColumns(dst, line, 328, end);
    BlackFromEnd(dst, end);
  } else {
    uint16_t* dst = FrameBuffer16 + LineOffsetTable[L];
    FillRun<uint16_t>(dst + 8, ColorTable16[code], n);
    FillRun<uint16_t>(dst + 8 + n, ColorTable16[fill & 0x7FFF], 320 - n);
    for (int c = 328; c < end; ++c) dst[c] = ColorTable16[line[c] & 0x7FFF];
    BlackFromEnd(dst, end);
  }
}

}  // namespace

void VdpLineToFrame(uint32_t L, bool depth32, uint16_t* line) { LineOutput(L, depth32, line, kLineBufferWidth); }

namespace {

// The line cache: each picture line drawn is kept with everything its
// drawing read, and drawn again only when one of those changed. A kept line
// holds its final line-buffer words, and is reused while
// - the registers, V-scroll words, colours (as the tail uses them),
//   renderer switches and frame depth it read (the line state) are the
//   same, compared by value,
// - its H-scroll words and its number of chosen sprites are the same,
// - its chosen sprites are the same and their records did not change since,
// - no VRAM block that its name-table rows and pattern rows lie in changed
//   since (the VRAM watch's block clock),
// - and the columns of the line-buffer row that no layer writes (right of
//   what plane B, plane A and the sprites reach, which keep what the row
//   held before; the drawing clears the others) hold what they held when it
//   was drawn.
// It also holds its frame pixels, made again from its words (the
// colour-table entry of each colour code, as the drawing wrote them) when the
// colour tables were rebuilt since.
//
// The lookup reads little. The line state is compared once per line with
// the one seen last, which carries a serial number (a new one at every
// change, never handed out twice); a kept line whose serial is the current
// one has that state without a compare, one with an older serial compares
// its copy once (only when the fingerprints of the two states agree) and
// takes the current serial when equal. The sprite list's change count and
// the VRAM clock are taken over the same way. What every lookup reads lies
// in one 64-byte record per kept line, the words and the copies for those
// compares apart; and a row that still holds the kept words (nothing else
// wrote it since) is not copied again, nor are its edges compared when the
// drawing left them as they were.
//
// Each line also keeps the row as its planes and window left it, before the
// sprites (the kept planes), under the same conditions less the sprites: a
// line drawn again whose planes are as they were (its sprites moved, or came
// or went) takes those words and draws only its sprites over them. Lines
// that rest take them too.
struct LineState {
  uint32_t set2, set3, set4, bgColor;
  uint32_t scrA, scrB, win, hScr, hScrMask;
  uint32_t hCells, hTrim, widthShift, colMask, rowMask;
  uint32_t winRowShift, winHCells, winVCells, winHPos, winVPos;
  uint32_t depth32;
  VdpRenderOptionsRecord options;
  uint16_t vsram[64];
  uint16_t pal[64];
};
static_assert(sizeof(LineState) == 20 * 4 + sizeof(VdpRenderOptionsRecord) + 256);

void BuildState(LineState& k, bool depth32) {
  // (Every member is set: the record has no padding, see its size check.)
  k.set2 = Vdp.Set2, k.set3 = Vdp.Set3, k.set4 = Vdp.Set4, k.bgColor = Vdp.BG_Color;
  k.scrA = Vdp.ScrA_Table, k.scrB = Vdp.ScrB_Table, k.win = Vdp.Win_Table;
  k.hScr = Vdp.H_Scr_Table, k.hScrMask = Vdp.H_Scr_Mask;
  k.hCells = Vdp.H_Cells, k.hTrim = Vdp.H_Trim, k.widthShift = Vdp.Scr_Width_Shift;
  k.colMask = Vdp.Scr_Col_Mask, k.rowMask = Vdp.Scr_Row_Mask;
  k.winRowShift = Vdp.Win_Row_Shift, k.winHCells = Vdp.Win_H_Cells, k.winVCells = Vdp.Win_V_Cells;
  k.winHPos = Vdp.Win_H_Pos, k.winVPos = Vdp.Win_V_Pos;
  k.depth32 = depth32 ? 1 : 0;
  k.options = VdpRenderOptions;
  std::memcpy(k.vsram, CramVsram.Vsram, sizeof k.vsram);
  LinePalette(k.pal);
}

typedef uint16_t Words8 __attribute__((vector_size(16)));
inline Words8 LoadWords8(const void* p) {
  Words8 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline bool AnyBits(Words8 v) {
  uint64_t h[2];
  std::memcpy(h, &v, sizeof h);
  return (h[0] | h[1]) != 0;
}

// The first words of the VDP record, and those of them that the line state
// reads (registers and the fields made from them).
constexpr uint32_t kStateRegWords = 48;
static_assert(sizeof(VdpState) >= 4 * kStateRegWords);
alignas(16) constexpr std::array<uint32_t, kStateRegWords> kStateRegMask = [] {
  std::array<uint32_t, kStateRegWords> m{};
  for (size_t at : {offsetof(VdpState, Set2), offsetof(VdpState, Set3), offsetof(VdpState, Set4),
                    offsetof(VdpState, BG_Color), offsetof(VdpState, ScrA_Table),
                    offsetof(VdpState, ScrB_Table), offsetof(VdpState, Win_Table),
                    offsetof(VdpState, H_Scr_Table), offsetof(VdpState, H_Scr_Mask),
                    offsetof(VdpState, H_Cells), offsetof(VdpState, H_Trim),
                    offsetof(VdpState, Scr_Width_Shift), offsetof(VdpState, Scr_Col_Mask),
                    offsetof(VdpState, Scr_Row_Mask), offsetof(VdpState, Win_Row_Shift),
                    offsetof(VdpState, Win_H_Cells), offsetof(VdpState, Win_V_Cells),
                    offsetof(VdpState, Win_H_Pos), offsetof(VdpState, Win_V_Pos)})
    m[at / 4] = ~0u;
  return m;
}();

// The line state seen last and its serial (0: none since the cache started),
// with the VDP record's first words as they were then.
struct StateWatchRecord {
  alignas(16) uint32_t regs[kStateRegWords];
  LineState state;
  uint64_t serial;
  uint64_t hash;  // StateHash(state)
};
StateWatchRecord stateWatch;
uint64_t stateSerials = 0;  // the last serial handed out

// Whether BuildState would make w.state now, compared in place, sixteen
// words at a time (in two vectors without AVX). The vectors go by reference:
// by value their calling convention would change with the instruction set.
typedef uint16_t Words16 __attribute__((vector_size(32)));
__attribute__((always_inline)) inline void OrDiff16(Words16& d, const void* a, const void* b,
                                                    const void* mask = nullptr) {
  Words16 x, y;
  std::memcpy(&x, a, sizeof x);
  std::memcpy(&y, b, sizeof y);
  if (mask == nullptr) {
    d |= x ^ y;
  } else {
    Words16 m;
    std::memcpy(&m, mask, sizeof m);
    d |= (x ^ y) & m;
  }
}
__attribute__((always_inline)) inline bool SameLineStateIn(const StateWatchRecord& w, bool depth32) {
  const auto* regs = reinterpret_cast<const uint8_t*>(&Vdp);
  Words16 d = {};
  static_assert(kStateRegWords % 8 == 0);
#pragma GCC unroll 16
  for (uint32_t k = 0; k < kStateRegWords; k += 8) OrDiff16(d, regs + 4 * k, w.regs + k, kStateRegMask.data() + k);
  const auto* options = reinterpret_cast<const uint8_t*>(&VdpRenderOptions);
  const auto* kept = reinterpret_cast<const uint8_t*>(&w.state.options);
  constexpr uint32_t kOptionBytes = sizeof(VdpRenderOptionsRecord);
  static_assert(kOptionBytes % 16 == 0);
#pragma GCC unroll 16
  for (uint32_t k = 0; k + 32 <= kOptionBytes; k += 32) OrDiff16(d, options + k, kept + k);
  Words8 d8 = {};
  if constexpr (kOptionBytes % 32 != 0)
    d8 = LoadWords8(options + kOptionBytes - 16) ^ LoadWords8(kept + kOptionBytes - 16);
#pragma GCC unroll 16
  for (uint32_t k = 0; k < 64; k += 16) OrDiff16(d, CramVsram.Vsram + k, w.state.vsram + k);
  // The palette as LinePalette makes it: entry 0 the backdrop.
  const uint16_t* p = On(VdpRenderOptions.LockPalette) ? LockedCram : CramVsram.Cram;
  constexpr uint16_t kKeep = 0x0EEE;
  alignas(32) static constexpr uint16_t kKeepFirst[16] = {0,     kKeep, kKeep, kKeep, kKeep, kKeep,
                                                          kKeep, kKeep, kKeep, kKeep, kKeep, kKeep,
                                                          kKeep, kKeep, kKeep, kKeep};
  alignas(32) static constexpr uint16_t kKeepAll[16] = {kKeep, kKeep, kKeep, kKeep, kKeep, kKeep,
                                                        kKeep, kKeep, kKeep, kKeep, kKeep, kKeep,
                                                        kKeep, kKeep, kKeep, kKeep};
  // (The kept palette has those bits only: masking the difference is masking
  // the colours.)
  OrDiff16(d, p, w.state.pal, kKeepFirst);
#pragma GCC unroll 16
  for (uint32_t k = 16; k < 64; k += 16) OrDiff16(d, p + k, w.state.pal + k, kKeepAll);
  Words8 halves[2];
  std::memcpy(halves, &d, sizeof halves);
  return !AnyBits(halves[0] | halves[1] | d8) && (p[Vdp.BG_Color & 0x3F] & kKeep) == w.state.pal[0] &&
         w.state.depth32 == (depth32 ? 1u : 0u);
}
#if defined(KIVO_VDP_AVX2)
__attribute__((target("avx2"))) bool SameLineStateAvx2(const StateWatchRecord& w, bool depth32) {
  return SameLineStateIn(w, depth32);
}
#endif
bool SameLineState(const StateWatchRecord& w, bool depth32) {
#if defined(KIVO_VDP_AVX2)
  if (VdpSimdLevel >= 2) return SameLineStateAvx2(w, depth32);
#endif
  return SameLineStateIn(w, depth32);
}

// A fingerprint of a line state: states of different fingerprints differ
// (a kept line's copy is compared only when the fingerprints are equal).
uint64_t StateHash(const LineState& k) {
  uint64_t w[(sizeof k + 7) / 8] = {};
  std::memcpy(w, &k, sizeof k);
  uint64_t h = 0;
  for (const uint64_t x : w) {
    h = (h ^ x) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 31;
  }
  return h;
}

void WatchLineState(bool depth32) {
  if (stateWatch.serial != 0 && SameLineState(stateWatch, depth32)) return;
  BuildState(stateWatch.state, depth32);
  std::memcpy(stateWatch.regs, &Vdp, sizeof stateWatch.regs);
  stateWatch.serial = ++stateSerials;
  stateWatch.hash = StateHash(stateWatch.state);
}

// What each lookup of a kept line reads.
struct alignas(64) KeptLine {
  uint64_t drawing;       // the number of the drawing it holds (0: none)
  uint64_t stamp;         // a VRAM clock at which its blocks were as drawn
  uint64_t blocks;        // the VRAM blocks it read
  uint64_t stateSerial;   // a serial of its line state
  uint64_t stateHash;     // the fingerprint of its line state
  uint64_t spriteSerial;  // a change count of the list its sprites were found in
  uint64_t spriteClock;   // spriteRecordClock when drawn
  uint32_t hscroll;       // the line's plane A word, plane B word above it
  uint8_t spriteCount;
  bool collided;  // its sprites set the collision bit
  // Its words hold the row's columns that plane B leaves as they were before
  // drawing (no sprite reached them): a row holding its words holds its
  // edges.
  bool keepsEdges;
};
static_assert(sizeof(KeptLine) == 64);

// A kept line's frame pixels and words (what a reuse copies), and the rest.
struct KeptPixels {
  alignas(64) uint32_t colorEpoch;  // ColorTablesEpoch of its frame pixels
  union {  // frame columns 8-335, at the depth of its line state
    alignas(32) uint32_t frame32[kLineBufferWidth - 8];
    uint16_t frame16[kLineBufferWidth - 8];
  };
};
struct KeptWords {
  alignas(32) uint16_t words[kLineBufferWidth];  // the row after the tail
};
struct KeptBulk {
  uint16_t moreEdges[64];  // 32-cell lines: the row's columns 272-335 before drawing
  LineState state;         // the line state of stateSerial
  uint32_t index[80];
};

// Two kept drawings per line: a line whose drawing changes the columns
// that the next drawing reads again (sprites past the edges) alternates
// between two.
// The pixels and words lie by slot, line after line, as the lines are
// looked up.
alignas(64) KeptLine keptLines[kLineBufferLines][2];
KeptPixels keptPixels[2][kLineBufferLines];
KeptWords keptWords[2][kLineBufferLines];
KeptBulk keptBulk[kLineBufferLines][2];
uint64_t drawings = 0;  // the last drawing number handed out
// The drawing whose words each line-buffer row holds (0: not known). Every
// writer of a row other than the cache clears it (this file, and the 32X
// line through VdpLineRowWritten); a reset or state load drops the cache.
uint64_t rowDrawing[kLineBufferLines];

// The kept planes of each line, as KeptLine and KeptBulk less the sprites.
// Planes that keep changing rest as lines do (misses, rest and backoff as
// in LineRest): they are drawn plainly, without being kept.
struct KeptPlanes {
  uint64_t stamp, blocks, stateSerial, stateHash;
  uint32_t hscroll;
  bool valid;
  uint8_t misses, rest, backoff;
};
struct KeptPlanesBulk {
  uint16_t moreEdges[64];
  LineState state;
};
KeptPlanes keptPlanes[kLineBufferLines];
KeptPlanesBulk keptPlanesBulk[kLineBufferLines];
alignas(32) uint16_t keptPlaneWords[kLineBufferLines][kLineBufferWidth];

// A line that keeps changing is drawn without the cache's bookkeeping for a
// while: misses counts its draws since it was last reused, rest the frames
// it still skips the cache, backoff the length of its next rest; slot the
// kept drawing that the next draw replaces.
struct LineRest {
  uint8_t misses, rest, backoff, slot;
};
LineRest lineRests[kLineBufferLines];

// False until the cache is first used, and after it was switched off or
// dropped: the next use then starts from nothing.
bool cacheLive = false;
uint32_t lastCachedLine = 0;

// Finds those of the VRAM blocks `which` that changed without passing
// through the watch and advances their clocks.
void SyncVramWatch(uint64_t which) {
  for (; which; which &= which - 1) {
    const uint32_t b = static_cast<uint32_t>(std::countr_zero(which));
    uint8_t* copy = VdpVramWatch.Copy + 1024 * b;
    const uint8_t* now = Vram + 1024 * b;
    if (std::memcmp(copy, now, 1024) != 0) {
      std::memcpy(copy, now, 1024);
      VdpVramWatch.BlockStamp[b] = ++VdpVramWatch.Clock;
    }
  }
}

// The VRAM blocks that kept lines read. Only their copies are brought up to
// date at a frame's start: a block that no kept line reads may differ from
// its copy, and is brought up to date when a drawing first reads it again
// (before the drawing takes the clock), so that the watched writes compare
// with what the drawing read.
uint64_t watchedBlocks = 0;

void WatchKeptBlocks() {
  uint64_t blocks = 0;
  for (const auto& pair : keptLines)
    for (const KeptLine& m : pair)
      if (m.drawing != 0) blocks |= m.blocks;
  for (const KeptPlanes& k : keptPlanes)
    if (k.valid) blocks |= k.blocks;
  watchedBlocks = blocks;
  SyncVramWatch(blocks);
}

// The drawing writes or clears every column of the row up to 8 * cells + 16
// before it reads any; 32-cell lines keep the columns [272, 336) as they
// were (the frame's right part shows them).
constexpr uint32_t kMoreEdgesFrom = 8 * 33 + 8;
static_assert(kLineBufferWidth - kMoreEdgesFrom == 64);

// Whether the row's columns that the drawing leaves hold the kept ones.
inline bool SameEdges(const uint16_t* moreEdges, const uint16_t* row) {
  return stateWatch.state.hCells >= 40 || std::memcmp(row + kMoreEdgesFrom, moreEdges, 2 * 64) == 0;
}
inline void KeepEdges(uint16_t* moreEdges, const uint16_t* row) {
  if (stateWatch.state.hCells < 40) std::memcpy(moreEdges, row + kMoreEdgesFrom, 2 * 64);
}

bool Reusable(KeptLine& m, const KeptBulk& b, uint32_t hscroll, uint32_t count,
              const uint16_t* row, uint64_t rowHolds) {
  if (m.drawing == 0 || m.hscroll != hscroll || m.spriteCount != count) return false;
  if (m.stateSerial != stateWatch.serial) {
    if (m.stateHash != stateWatch.hash || std::memcmp(&b.state, &stateWatch.state, sizeof b.state) != 0)
      return false;
    m.stateSerial = stateWatch.serial;
  }
  // (The same list and line state choose the same sprites.)
  if (m.spriteSerial != spriteListSerial) {
    for (uint32_t i = 0; i < count; ++i) {
      const uint32_t index = VdpLineSprites.Index[i];
      if (b.index[i] != index || spriteRecordStamp[SpriteSlot(index)] > m.spriteClock)
        return false;
    }
    m.spriteSerial = spriteListSerial;
  }
  if (VdpVramWatch.Clock != m.stamp) {
    for (uint64_t k = m.blocks; k; k &= k - 1)
      if (VdpVramWatch.BlockStamp[std::countr_zero(k)] > m.stamp) return false;
    m.stamp = VdpVramWatch.Clock;
  }
  return (rowHolds == m.drawing && m.keepsEdges) || SameEdges(b.moreEdges, row);
}

// N bytes (a multiple of 16) from src to dst, 32 at a time where the host
// has AVX (these mid-size copies run at every reused line).
#if defined(KIVO_VDP_AVX2)
template <uint32_t N>
__attribute__((target("avx2"))) void CopyAvx2(void* dst, const void* src) {
  static_assert(N % 16 == 0);
  auto* d = static_cast<uint8_t*>(dst);
  const auto* p = static_cast<const uint8_t*>(src);
#pragma GCC unroll 64
  for (uint32_t i = 0; i + 32 <= N; i += 32)
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i)));
  if constexpr (N % 32 != 0)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + N - 16),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + N - 16)));
}
#endif
template <uint32_t N>
inline void CopyKept(void* dst, const void* src) {
#if defined(KIVO_VDP_AVX2)
  if (VdpSimdLevel >= 2) {
    CopyAvx2<N>(dst, src);
    return;
  }
#endif
  std::memcpy(dst, src, N);
}

// Draws after which a line that was not reused rests, and the longest rest
// (in frames).
constexpr uint8_t kMissesBeforeRest = 3;
constexpr uint8_t kFirstRest = 4, kLongestRest = 32;

// The sprites each line chose last, with what the choice read besides the
// line number: the list (by its change count), the limit switch and the
// width; and whether the choice set the overflow bit.
struct LineChoice {
  uint64_t serial;  // 0: none
  uint32_t limit, cells, count;
  bool overflowed;
  uint32_t index[80];
};
LineChoice lineChoices[kLineBufferLines];

// VdpSelectLineSprites(L), or what it chose the last time from the same.
__attribute__((always_inline)) inline void ChooseLineSprites(uint32_t L) {
  LineChoice& c = lineChoices[L];
  const uint32_t limit = VdpRenderOptions.SpriteLimit & 1, cells = Vdp.H_Cells >= 40 ? 40 : 32;
  if (c.serial == spriteListSerial && c.limit == limit && c.cells == cells) {
    VdpLineSprites.Count = c.count;
    std::memcpy(VdpLineSprites.Index, c.index, sizeof(uint32_t) * c.count);
    if (c.overflowed) Vdp.Status |= kVdpStatusOverflow;
    return;
  }
  const uint32_t had = Vdp.Status & kVdpStatusOverflow;
  Vdp.Status &= ~kVdpStatusOverflow;
  VdpSelectLineSprites(L);
  c.overflowed = (Vdp.Status & kVdpStatusOverflow) != 0;
  Vdp.Status |= had;
  c.serial = spriteListSerial;
  c.limit = limit;
  c.cells = cells;
  c.count = std::min<uint32_t>(VdpLineSprites.Count, 80);
  std::memcpy(c.index, VdpLineSprites.Index, sizeof(uint32_t) * c.count);
}

// Whether line L's planes go through its kept planes this time (else they
// rest for one more frame).
inline bool PlanesAwake(uint32_t L) {
  if (!VdpShortcuts.KeptPlanes) return false;
  KeptPlanes& k = keptPlanes[L];
  if (k.rest == 0) return true;
  --k.rest;
  return false;
}
inline void NotePlanes(KeptPlanes& k, bool reused) {
  if (reused) {
    k.misses = 0;
    k.backoff = kFirstRest;
  } else if (++k.misses >= kMissesBeforeRest) {
    k.rest = k.backoff;
    k.backoff = static_cast<uint8_t>(std::min<uint32_t>(2u * k.backoff, kLongestRest));
    k.misses = 0;
  }
}

// Whether line L's kept planes are those it would draw now (the line state
// watched, the line's sprites chosen).
bool PlanesReusable(uint32_t L, uint32_t hscroll, const uint16_t* row) {
  KeptPlanes& k = keptPlanes[L];
  if (!k.valid || k.hscroll != hscroll) return false;
  if (k.stateSerial != stateWatch.serial) {
    if (k.stateHash != stateWatch.hash ||
        std::memcmp(&keptPlanesBulk[L].state, &stateWatch.state, sizeof stateWatch.state) != 0)
      return false;
    k.stateSerial = stateWatch.serial;
  }
  if (VdpVramWatch.Clock != k.stamp) {
    for (uint64_t b = k.blocks; b; b &= b - 1)
      if (VdpVramWatch.BlockStamp[std::countr_zero(b)] > k.stamp) return false;
    k.stamp = VdpVramWatch.Clock;
  }
  return SameEdges(keptPlanesBulk[L].moreEdges, row);
}

// Line L's layers, its sprites chosen and its line state watched, with
// lineReads tracking: the planes and window from its kept planes where they
// serve (else drawn and kept), then the sprites (their blocks tracked when
// trackSprites is set).
void DrawLayersThroughPlanes(uint32_t L, uint16_t* line, bool shadowHighlight, bool interlace,
                             uint32_t hscroll, bool trackSprites) {
  KeptPlanes& k = keptPlanes[L];
  const bool reused = PlanesReusable(L, hscroll, line);
  NotePlanes(k, reused);
  if (reused) {
    CopyKept<sizeof keptPlaneWords[L]>(line, keptPlaneWords[L]);
    lineReads.blocks |= k.blocks;
    ++VdpLineCacheCounts.PlanesReused;
  } else {
    KeptPlanesBulk& b = keptPlanesBulk[L];
    KeepEdges(b.moreEdges, line);
    const uint64_t before = lineReads.blocks;
    lineReads.blocks = 0;
    // (No sprite drawn: the planes and window alone.)
    const uint32_t count = VdpLineSprites.Count;
    VdpLineSprites.Count = 0;
    VdpDrawLineLayersChosen(line, L, shadowHighlight, interlace);
    VdpLineSprites.Count = count;
    k.blocks = lineReads.blocks;
    lineReads.blocks |= before;
    if (const uint64_t fresh = k.blocks & ~watchedBlocks) {
      SyncVramWatch(fresh);
      watchedBlocks |= fresh;
    }
    k.stamp = VdpVramWatch.Clock;
    if (!k.valid || k.stateSerial != stateWatch.serial) {
      b.state = stateWatch.state;
      k.stateSerial = stateWatch.serial;
      k.stateHash = stateWatch.hash;
    }
    k.hscroll = hscroll;
    k.valid = true;
    CopyKept<sizeof keptPlaneWords[L]>(keptPlaneWords[L], line);
  }
  lineReads.track = trackSprites;
  DrawLineChosenSprites(line, L, shadowHighlight, interlace);
}

inline uint32_t HScrollWords(uint32_t L) {
  const uint32_t entry = Vdp.H_Scr_Table + ((L & Vdp.H_Scr_Mask) << 2);
  return VramWord(entry) | VramWord(entry + 2) << 16;
}

// The line whose layers DrawShownLine draws through
// DrawLayersThroughPlanes (kLineBufferLines: none): a resting line, or one
// that the cache draws and keeps (its sprites chosen, its line state watched
// and its H-scroll words read before; its reads noted in lineReads).
struct PlanesDraw {
  uint32_t line = kLineBufferLines;
  bool kept;
  bool depth32;
  uint32_t hscroll;
  bool throughPlanes;  // false: the planes rest (or are switched off)
};
PlanesDraw planesDraw;

void PlanesDrawLayers(uint16_t* line, bool shadowHighlight, bool interlace) {
  PlanesDraw& d = planesDraw;
  const uint32_t L = d.line;
  d.line = kLineBufferLines;  // taken
  if (!d.kept) {
    ChooseLineSprites(L);
    WatchLineState(d.depth32);
    d.hscroll = HScrollWords(L);
  }
  lineReads = {true, false, 0};
  if (d.throughPlanes)
    DrawLayersThroughPlanes(L, line, shadowHighlight, interlace, d.hscroll, d.kept);
  else
    VdpDrawLineLayersChosen(line, L, shadowHighlight, interlace);
  lineReads.track = false;
}

// The layers of the current line with the display on (VdpDrawLine's steps).
inline void DrawShownLine(uint16_t* line) {
  const bool interlace = (Vdp.Set4 & 4) != 0;
  if (Vdp.SpriteDirty != 0) VdpSpriteListUpkeep(interlace);
  if (planesDraw.line == Vdp.Line_Num)
    PlanesDrawLayers(line, (Vdp.Set4 & 8) != 0, interlace);
  else
    VdpDrawLineLayers(line, Vdp.Line_Num, (Vdp.Set4 & 8) != 0, interlace);
}

// Line L (the current line) drawn into the line buffer and at once into the
// frame buffer (of a frame that the frame end finishes).
template <bool CodesLater = false>
inline void DrawToFrame(uint32_t L, bool depth32, uint16_t* line) {
  if (!(Vdp.Set2 & 0x40)) {
    BlankToFrame(L, depth32, line, kFrameEndKeeps);
    return;
  }
  DrawShownLine(line);
  LineOutput<CodesLater>(L, depth32, line, kFrameEndKeeps);
}

// Line L (display enabled) through the cache; false when it was drawn.
bool RenderCachedLine(uint32_t L, bool depth32, uint16_t* line) {
  const bool interlace = (Vdp.Set4 & 4) != 0;
  VdpSpriteListUpkeep(interlace);
  ChooseLineSprites(L);
  WatchLineState(depth32);
  const uint32_t hscroll = HScrollWords(L);
  const uint32_t count = std::min<uint32_t>(VdpLineSprites.Count, 80);
  LineRest& rest = lineRests[L];
  KeptLine* kept = keptLines[L];
  KeptBulk* bulk = keptBulk[L];
  // The drawing reused last (the one the next draw does not replace) first.
  const uint32_t last = (rest.slot & 1) ^ 1;
  const uint64_t holds = rowDrawing[L];
  const uint32_t hit = Reusable(kept[last], bulk[last], hscroll, count, line, holds)             ? last
                       : Reusable(kept[last ^ 1], bulk[last ^ 1], hscroll, count, line, holds) ? last ^ 1
                                                                                                : 2;
  if (hit < 2) {
    const KeptLine& m = kept[hit];
    KeptPixels& b = keptPixels[hit][L];
    rest.slot = static_cast<uint8_t>(hit ^ 1);
    if (rowDrawing[L] != m.drawing) {
      const KeptWords& w = keptWords[hit][L];
      CopyKept<sizeof w.words>(line, w.words);
      rowDrawing[L] = m.drawing;
    }
    if (b.colorEpoch != ColorTablesEpoch) {
      for (int c = 8; c < kFrameEndKeeps; ++c) {  // (black beyond, as drawn)
        if (depth32)
          b.frame32[c - 8] = ColorTable32[line[c] & 0x7FFF];
        else
          b.frame16[c - 8] = ColorTable16[line[c] & 0x7FFF];
      }
      b.colorEpoch = ColorTablesEpoch;
    }
    if (depth32)
      CopyKept<sizeof b.frame32>(FrameBuffer32 + LineOffsetTable[L] + 8, b.frame32);
    else
      CopyKept<sizeof b.frame16>(FrameBuffer16 + LineOffsetTable[L] + 8, b.frame16);
    if (m.collided) Vdp.Status |= kVdpStatusCollision;
    composedAtLine[L] = true;
    ++VdpLineCacheCounts.Reused;
    return true;
  }
  ++VdpLineCacheCounts.Drawn;
  const uint32_t slot = rest.slot & 1;
  rest.slot ^= 1;
  KeptLine& m = kept[slot];
  KeptBulk& b = bulk[slot];
  KeptPixels& px = keptPixels[slot][L];
  KeptWords& w = keptWords[slot][L];
  KeepEdges(b.moreEdges, line);
  planesDraw = {L, true, depth32, hscroll, PlanesAwake(L)};
  DrawToFrame(L, depth32, line);
  if (planesDraw.line != kLineBufferLines) {
    // (Drawn without noting its reads: nothing is kept.)
    planesDraw.line = kLineBufferLines;
    m.drawing = 0;
    rowDrawing[L] = 0;
    return false;
  }
  if (depth32)
    CopyKept<sizeof px.frame32>(px.frame32, FrameBuffer32 + LineOffsetTable[L] + 8);
  else
    CopyKept<sizeof px.frame16>(px.frame16, FrameBuffer16 + LineOffsetTable[L] + 8);
  px.colorEpoch = ColorTablesEpoch;
  CopyKept<sizeof w.words>(w.words, line);
  if (m.drawing == 0 || m.stateSerial != stateWatch.serial) {
    b.state = stateWatch.state;
    m.stateSerial = stateWatch.serial;
    m.stateHash = stateWatch.hash;
  }
  std::memcpy(b.index, VdpLineSprites.Index, sizeof(uint32_t) * count);
  m.spriteSerial = spriteListSerial;
  m.spriteClock = spriteRecordClock;
  m.spriteCount = static_cast<uint8_t>(count);
  m.hscroll = hscroll;
  m.blocks = lineReads.blocks;
  if (const uint64_t fresh = m.blocks & ~watchedBlocks) {
    SyncVramWatch(fresh);
    watchedBlocks |= fresh;
  }
  m.stamp = VdpVramWatch.Clock;
  m.collided = lineReads.collided;
  m.keepsEdges = SameEdges(b.moreEdges, line);
  m.drawing = ++drawings;
  rowDrawing[L] = m.drawing;
  return false;
}

// Line L through the cache while it does not rest; a kept line stays valid
// through a rest (everything it depends on is checked when it is next
// looked up).
void CachedOrRestingLine(uint32_t L, bool depth32, uint16_t* line) {
  LineRest& e = lineRests[L];
  if (e.rest != 0) {
    --e.rest;
    ++VdpLineCacheCounts.Rested;
    rowDrawing[L] = 0;
    if (PlanesAwake(L)) planesDraw = {L, false, depth32, 0, true};
    DrawToFrame(L, depth32, line);
    planesDraw.line = kLineBufferLines;
    return;
  }
  if (RenderCachedLine(L, depth32, line)) {
    e.misses = 0;
    e.backoff = kFirstRest;
    return;
  }
  if (++e.misses >= kMissesBeforeRest) {
    // After the rest the line gets as many draws to be reused again (its
    // kept drawings are old by then: the first one misses); missing them
    // all makes the next rest twice as long.
    e.rest = e.backoff;
    e.backoff = static_cast<uint8_t>(std::min<uint32_t>(2u * e.backoff, kLongestRest));
    e.misses = 0;
  }
}
}  // namespace

VdpLineCacheCountsRecord VdpLineCacheCounts;

void VdpVramWrittenOutside(uint32_t hostOffset, uint32_t length) {
  for (uint32_t i = 0; i < length && i < kVramSize; ++i) VdpWatchVramByte(hostOffset + i);
}

void VdpLineRowWritten(uint32_t l) {
  if (l >= static_cast<uint32_t>(kLineBufferLines)) return;
  rowDrawing[l] = 0;
  BeforeLineDrawn(l);
}

void VdpMakeLineCodes(uint32_t l) {
  if (l < static_cast<uint32_t>(kLineBufferLines)) MakeDueCodes(l);
}

void VdpMakeAllLineCodes() {
  for (uint32_t l = 0; l < static_cast<uint32_t>(kLineBufferLines); ++l) MakeDueCodes(l);
}

void VdpLineCacheForget() {
  cacheLive = false;
  spriteListCompared = false;
  ++spriteListSerial;
}

void VdpRenderFrameLine(bool depth32) {
  const uint32_t L = Vdp.Line_Num;
  if (!VdpShortcuts.ComposeAtLine || L >= std::min<uint32_t>(Vdp.Lines_Visible, 240) ||
      L >= static_cast<uint32_t>(kLineBufferLines)) {
    VdpRenderLine();
    return;
  }
  uint16_t* line = VdpLineBuffer + LineOffsetTable[L];
  if (!VdpShortcuts.LineCache) {
    cacheLive = false;
    spriteListCompared = false;
    BeforeLineDrawn(L);
    DrawToFrame<true>(L, depth32, line);
    return;
  }
  // (The cache keeps and compares the line's converted words.)
  MakeDueCodes(L);
  // A new pass over the picture (or the first use): VRAM written from
  // outside the VDP since shows now.
  if (!cacheLive) {
    for (auto& pair : keptLines) pair[0].drawing = pair[1].drawing = 0;
    for (KeptPlanes& k : keptPlanes) {
      k.valid = false;
      k.misses = k.rest = 0;
      k.backoff = kFirstRest;
    }
    for (uint64_t& d : rowDrawing) d = 0;
    stateWatch.serial = 0;
    for (LineChoice& c : lineChoices) c.serial = 0;
    spriteListCompared = true;
    for (LineRest& e : lineRests) e = {0, 0, kFirstRest, 0};
    cacheLive = true;
    SyncVramWatch(~0ull);
    watchedBlocks = 0;
  } else if (L == 0 || L <= lastCachedLine) {
    WatchKeptBlocks();
  }
  lastCachedLine = L;
  if (Vdp.Set2 & 0x40) {
    CachedOrRestingLine(L, depth32, line);
    return;
  }
  rowDrawing[L] = 0;
  DrawToFrame(L, depth32, line);
}

bool VdpTakeComposedLine(uint32_t l) {
  if (l >= static_cast<uint32_t>(kLineBufferLines)) return false;
  const bool c = composedAtLine[l];
  composedAtLine[l] = false;
  return c;
}

const bool* VdpComposedLines() { return composedAtLine.data(); }
void VdpClearComposedLines() { composedAtLine.fill(false); }

void VdpDrawLine(uint16_t* line) {
  if (!(Vdp.Set2 & 0x40)) {
    FillRun<uint16_t>(line + 8, (Vdp.Set4 & 8) ? 0x4040 : 0, 320);
  } else {
    DrawShownLine(line);
  }
}

namespace {
// The row an undrawn line's sprites are drawn into: only their marks and
// collisions count. All words 0 until a line draws into it.
alignas(64) uint16_t unseenRow[kLineBufferWidth];
bool unseenRowUsed = false;

// Whether a chosen sprite of the line is an operator (palette 3) under the
// low-priority rule, whose pixels leave the sprite bit only over a
// high-priority plane pixel (shadow/highlight mode).
bool LowOperatorChosen() {
  const VdpRenderOptionsRecord& o = VdpRenderOptions;
  const uint32_t swap = On(o.SwapSprites) ? 1 : 0, always = o.AlwaysShowSprites != 0 ? 1 : 0;
  const uint32_t count = std::min<uint32_t>(VdpLineSprites.Count, 80);
  for (uint32_t n = 0; n < count; ++n) {
    const uint32_t tile = spriteDraws[SpriteSlot(VdpLineSprites.Index[n])].tile;
    if ((tile & 0x6000) == 0x6000 && ((((tile >> 15) ^ swap) | always) == 0)) return true;
  }
  return false;
}
}  // namespace

void VdpRenderLineUnseen(bool interlaceAllowed) {
  const uint32_t L = Vdp.Line_Num;
  if (L >= static_cast<uint32_t>(kLineBufferLines) || !(Vdp.Set2 & 0x40)) return;
  const bool interlace = interlaceAllowed && (Vdp.Set4 & 4) != 0;
  const bool shadowHighlight = (Vdp.Set4 & 8) != 0;
  VdpSpriteListUpkeep(interlace);
  VdpSelectLineSprites(L);
  if (VdpLineSprites.Count == 0) return;
  if (unseenRowUsed) std::memset(unseenRow, 0, sizeof unseenRow);
  unseenRowUsed = true;
  // The sprites leave their marks whatever lies below them, but for the
  // low-priority operators of shadow/highlight mode, which need the planes.
  if (shadowHighlight && LowOperatorChosen())
    VdpDrawLineLayersChosen(unseenRow, L, shadowHighlight, interlace);
  else
    DrawLineChosenSprites(unseenRow, L, shadowHighlight, interlace);
}

void VdpRenderLine() {
  const uint32_t L = Vdp.Line_Num;
  if (L >= static_cast<uint32_t>(kLineBufferLines)) return;
  VdpLineRowWritten(L);
  uint16_t* line = VdpLineBuffer + LineOffsetTable[L];
  VdpDrawLine(line);
  VdpConvertLineColors(line);
}
