// The line renderer as it stood before its speed work, kept verbatim (names
// moved into a namespace of their own; the sprite choice is the model's) as
// the reference that the differential tests compare the fast renderer with,
// pixel word for pixel word. It reads and writes the same globals as the
// real renderer.
#include "reference_render.h"

#include <algorithm>
#include <bit>
#include <cstring>
// SSE2 for one step of the row expansion where the x86 forms are built; a
// build without them (KIVO_PORTABLE_VECTORS) has the portable form.
#include "core/target_isa.h"
#if defined(KIVO_X86_VECTORS)
#include <emmintrin.h>
#endif

#include "video/vdp/vdp.h"
#include "video/vdp/vdp_internal.h"
#include "video/vdp/vdp_render_parts.h"

namespace vdp_reference {
namespace {

constexpr uint16_t kOpaque = 0x100;
constexpr uint16_t kHighPlane = 0x200;
constexpr uint16_t kSpriteBit = 0x2000;

inline bool On(int s) { return (s & 1) != 0; }

// Eight pixel words, or eight pixels of a pattern row, in one vector.
typedef uint16_t V8 __attribute__((vector_size(16)));

inline V8 Load8(const uint16_t* p) {
  V8 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void Store8(uint16_t* p, V8 v) { std::memcpy(p, &v, sizeof v); }
inline V8 Splat(uint32_t x) {
  const uint16_t h = static_cast<uint16_t>(x);
  return V8{h, h, h, h, h, h, h, h};
}
// A comparison result (all ones or zero per lane) as a mask.
template <typename M>
inline V8 Mask(M m) {
  return reinterpret_cast<V8>(m);
}
inline V8 Select(V8 mask, V8 a, V8 b) { return (mask & a) | (~mask & b); }
inline bool Any(V8 v) {
  uint64_t h[2];
  std::memcpy(h, &v, sizeof h);
  return (h[0] | h[1]) != 0;
}

// The 32-bit host value of a pattern row at a multiple of 4: its low half
// holds pixels 0-3 (pixel 0 in bits 12-15), its high half pixels 4-7.
inline uint32_t PatternRow(uint32_t address) {
  uint32_t host;
  std::memcpy(&host, &Vram[address & 0xFFFC], 4);
  return host;
}
// The row's eight pixel values in screen order, mirrored when `flip` (0 or
// 1) is set: a flipped row takes its halves swapped and the nibbles of each
// half in reverse. No branch, so that mixed flips cost nothing extra.
inline V8 Pixels(uint32_t host, uint32_t flip) {
  static constexpr V8 kMultipliers[2] = {{1, 16, 256, 4096, 1, 16, 256, 4096},
                                         {4096, 256, 16, 1, 4096, 256, 16, 1}};
  const uint32_t h = std::rotl(host, static_cast<int>(16 * flip));
#if defined(KIVO_X86_VECTORS)
  __m128i x = _mm_cvtsi32_si128(static_cast<int>(h));
  x = _mm_unpacklo_epi16(x, x);    // lo lo hi hi
  x = _mm_shuffle_epi32(x, 0x50);  // lo lo lo lo hi hi hi hi
  return (reinterpret_cast<V8>(x) * kMultipliers[flip]) >> 12;
#else
  const uint16_t lo = static_cast<uint16_t>(h), hi = static_cast<uint16_t>(h >> 16);
  return (V8{lo, lo, lo, lo, hi, hi, hi, hi} * kMultipliers[flip]) >> 12;
#endif
}
inline uint32_t FlipOf(uint32_t tile) { return (tile >> 11) & 1; }

// The row of a plane or window tile at fine row y (0-7), as a host value.
template <bool Interlace>
inline uint32_t TileRow(uint32_t tile, uint32_t y) {
  if (tile & 0x1000) y = 7 - y;
  return PatternRow(Interlace ? ((tile & 0x7FF) << 6) + (y << 3)
                              : ((tile & 0x7FF) << 5) + (y << 2));
}

// Vectors of values that tiles select at run time, read from memory rather
// than broadcast for every cell: kPaletteSplat[tile >> 13 & 3], kMaskSplat[bit].
constexpr V8 SplatConst(uint16_t h) { return V8{h, h, h, h, h, h, h, h}; }
constexpr V8 kPaletteSplat[4] = {SplatConst(0x00), SplatConst(0x10), SplatConst(0x20),
                                 SplatConst(0x30)};
constexpr V8 kMaskSplat[2] = {SplatConst(0), SplatConst(0xFFFF)};
inline const V8& PaletteSplat(uint32_t tile) { return kPaletteSplat[(tile >> 13) & 3]; }

// ---------------------------------------------------------------------------
// Planes and window.

// Per-line working values of the planes.
struct PlaneLine {
  uint32_t L;           // the line
  uint32_t widthShift;  // log2 of the plane width in cells
  uint32_t colMask, rowMask;
  const VdpRenderOptionsRecord* o;
};

// V-scroll of a cell: full-screen word (plane A 0, plane B 1) or the column
// word chosen by the column counter k.
template <bool Column, bool Interlace>
inline uint32_t VScroll(int k, uint32_t planeB) {
  uint32_t s;
  if constexpr (Column) {
    const uint32_t j = k < 0 ? 0 : static_cast<uint32_t>(k) >> 1;
    s = CramVsram.Vsram[(2 * j + planeB) & 63];
  } else {
    s = CramVsram.Vsram[planeB];
  }
  return Interlace ? s >> 1 : s;
}

template <bool SH, bool Interlace, bool Column>
void DrawPlaneB(uint16_t* line, const PlaneLine& p, uint32_t hscrollEntry, uint32_t cells) {
  const VdpRenderOptionsRecord& o = *p.o;
  const uint32_t hs = VramWord(hscrollEntry + 2) & 0x3FF;
  const uint32_t f = hs & 7;
  const uint32_t start = (hs ^ 0x3FF) >> 3;
  uint32_t c = start & p.colMask;
  int k = static_cast<int>(start & 1) - 2;
  const uint32_t table = Vdp.ScrB_Table;
  const uint32_t swap = On(o.SwapScrollB) ? 1 : 0;
  // Bit 0: low-priority tiles shown, bit 1: high-priority tiles shown.
  const uint32_t show =
      On(o.ScrollB) ? (On(o.ScrollBLow) ? 1 : 0) | (On(o.ScrollBHigh) ? 2 : 0) : 0;
  // Cleared words and opaque pixel flags by the tile's priority.
  static constexpr V8 kClear[2] = {SplatConst(0x4040), SplatConst(0)};
  static constexpr V8 kBase[2] = {SplatConst(SH ? 0x4140 : 0x100), SplatConst(0x300)};
  uint16_t* out = line + f;  // screen x = f - 8
  for (uint32_t cell = 0; cell <= cells; ++cell, out += 8, ++k) {
    const uint32_t ls = p.L + VScroll<Column, Interlace>(k, 1);
    const uint32_t cellRow = (ls >> 3) & p.rowMask;
    const uint32_t tile = VramWord(table + (((cellRow << p.widthShift) + c) << 1));
    c = (c + 1) & p.colMask;
    const uint32_t high = (tile >> 15) ^ swap;
    const V8 clear = SH ? kClear[high] : V8{};
    const uint32_t row = ((show >> high) & 1) ? TileRow<Interlace>(tile, ls & 7) : 0;
    if (row == 0) {
      Store8(out, clear);
      continue;
    }
    const V8 v = Pixels(row, FlipOf(tile));
    const V8 value = kBase[high] | PaletteSplat(tile) | v;
    Store8(out, Select(Mask(v != 0), value, clear));
  }
}

// One plane A or window cell at out; `keep` masks the pixels drawn (the
// masked last plane A cell keeps only its first 8 - f). Both priority rules
// are computed and one is chosen by mask, which keeps mixed-priority rows
// free of branches.
template <bool SH, bool Interlace>
inline void DrawACell(uint16_t* out, uint32_t tile, uint32_t y, uint32_t high, V8 keep) {
  V8 w = Load8(out);
  const V8 highMask = kMaskSplat[high];
  if (SH) w &= ~(highMask & Splat(0x4040));
  const uint32_t row = TileRow<Interlace>(tile, y);
  if (row != 0) {
    const V8 v = Pixels(row, FlipOf(tile)) & keep;
    const V8 pal = PaletteSplat(tile) | v;
    const V8 opaque = Mask(v != 0);
    // High: 0x300 | index. Low: index and the opaque bit over whatever is
    // not a high plane pixel, keeping the word's flags (and, in shadow/
    // highlight mode, shadowed by the shadow carry).
    // (Outside shadow/highlight mode a word under a low pixel holds no flag
    // but the opaque bit, so the low rule's result does not depend on it.)
    V8 low = Splat(kOpaque) | pal;
    if (SH) low |= (w & Splat(0xFF00)) | ((w >> 8) & Splat(0x40));
    const V8 n = Select(highMask, Splat(0x300) | pal, low);
    const V8 take = opaque & (highMask | Mask((w & Splat(kHighPlane)) == 0));
    w = Select(take, n, w);
  } else if (!(SH && high)) {
    return;
  }
  Store8(out, w);
}

constexpr V8 kKeepAll = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
// Lanes 0 .. 7 - f kept.
inline V8 KeepFirst(uint32_t n) {
  const V8 lanes{0, 1, 2, 3, 4, 5, 6, 7};
  return Mask(lanes < Splat(n));
}

template <bool SH, bool Interlace, bool Column>
void DrawPlaneA(uint16_t* line, const PlaneLine& p, uint32_t hscrollEntry, uint32_t a, uint32_t n) {
  const VdpRenderOptionsRecord& o = *p.o;
  const uint32_t hs = VramWord(hscrollEntry) & 0x3FF;
  const uint32_t f = hs & 7;
  const uint32_t start = (hs ^ 0x3FF) >> 3;
  uint32_t c = (start + a) & p.colMask;
  int k = static_cast<int>(a + (start & 1)) - 2;
  const uint32_t table = Vdp.ScrA_Table;
  const uint32_t swap = On(o.SwapScrollA) ? 1 : 0;
  const uint32_t show =
      On(o.ScrollA) ? (On(o.ScrollALow) ? 1 : 0) | (On(o.ScrollAHigh) ? 2 : 0) : 0;
  uint16_t* out = line + 8 * a + f;  // screen x = 8a + f - 8
  for (uint32_t cell = 0; cell <= n; ++cell, out += 8, ++k) {
    const uint32_t ls = p.L + VScroll<Column, Interlace>(k, 0);
    const uint32_t row = (ls >> 3) & p.rowMask;
    const uint32_t tile = VramWord(table + (((row << p.widthShift) + c) << 1));
    c = (c + 1) & p.colMask;
    const uint32_t high = (tile >> 15) ^ swap;
    if (!((show >> high) & 1)) continue;
    // The last cell shows only its first 8 - f pixels.
    DrawACell<SH, Interlace>(out, tile, ls & 7, high, cell == n ? KeepFirst(8 - f) : kKeepAll);
  }
}

template <bool SH, bool Interlace>
void DrawWindow(uint16_t* line, const PlaneLine& p, uint32_t g, uint32_t m) {
  const VdpRenderOptionsRecord& o = *p.o;
  const uint32_t show =
      On(o.ScrollA) ? (On(o.ScrollALow) ? 1 : 0) | (On(o.ScrollAHigh) ? 2 : 0) : 0;
  const uint32_t rowBase = Vdp.Win_Table + (((p.L >> 3) << (Vdp.Win_Row_Shift & 7)) << 1);
  const uint32_t y = p.L & 7;
  for (uint32_t j = g; j < g + m; ++j) {
    const uint32_t tile = VramWord(rowBase + (j << 1));
    const uint32_t high = tile >> 15;
    if (!((show >> high) & 1)) continue;
    DrawACell<SH, Interlace>(line + 8 + 8 * j, tile, y, high, kKeepAll);
  }
}

// ---------------------------------------------------------------------------
// Sprites.

// The line's sprites are chosen by the model's choice (video/vdp/vdp_model.cpp,
// which reads as this renderer's choice did): the vector forms' own choice is
// checked against it through these tests.

// Applies one sprite cell row (pixel values v, palette pal) to the eight
// pixel words at out; returns the lanes that met a collision.
template <bool SH, bool High>
inline V8 DrawSpriteCell(uint16_t* out, V8 v, V8 pal) {
  const V8 w = Load8(out);
  const V8 opaque = Mask(v != 0);
  const V8 idx = pal | v;
  const V8 sprite = Mask((w & Splat(kSpriteBit)) != 0);
  const V8 collision = opaque & sprite;
  V8 free = opaque & ~sprite;  // pixels this sprite may take
  V8 result = w;
  if constexpr (!High) {
    // Behind a high plane pixel the sprite only leaves its marker.
    const V8 hidden = free & Mask((w & Splat(kHighPlane)) != 0);
    result = Select(hidden, w | Splat(kSpriteBit), result);
    free &= ~hidden;
  }
  if constexpr (SH) {
    const V8 highlight = free & Mask(idx == Splat(0x3E));
    const V8 shadow = free & Mask(idx == Splat(0x3F));
    free &= ~(highlight | shadow);
    result = Select(highlight, w | Splat(0x8080), result);
    result = Select(shadow, w | Splat(0x4040), result);
    // Carries: highlight always, shadow only for the low-priority rule.
    const V8 carries = (w >> 8) & Splat(High ? 0x80 : 0xC0);
    result = Select(free, Splat(0x2100) | idx | carries, result);
  } else {
    result = Select(free, Splat(0x2100) | idx, result);
  }
  Store8(out, result);
  return collision;
}

template <bool SH, bool Interlace>
void DrawSprites(uint16_t* line, int32_t L, int32_t hPixels) {
  const VdpRenderOptionsRecord& o = VdpRenderOptions;
  const uint32_t swap = On(o.SwapSprites) ? 1 : 0;
  const bool always = o.AlwaysShowSprites != 0;
  const bool boxing = On(o.SpritesBoxing);
  const uint32_t count = std::min<uint32_t>(VdpLineSprites.Count, 80);
  for (uint32_t n = 0; n < count; ++n) {
    const VdpSprite& s = VdpSpriteList.Sprites[VdpLineSprites.Index[n] % 80];
    const uint32_t tile = s.Tile & 0xFFFF;
    const bool high = ((tile >> 15) ^ swap) != 0 || always;
    if (!On(o.Sprites) || !(high ? On(o.SpritesHigh) : On(o.SpritesLow))) continue;
    const uint32_t vCells = (s.VCellsMinus1 & 3) + 1;
    const uint32_t r = static_cast<uint32_t>(L - s.Y);
    uint32_t j = (r >> 3) & 3, y = r & 7;
    if (tile & 0x1000) {
      j = (vCells - 1 - j) & 3;
      y = 7 - y;
    }
    const bool edgeRow = boxing && (r == 0 || r == 8 * vCells - 1);
    const int32_t width = std::clamp<int32_t>((s.EndX - s.X + 1) / 8, 0, 4);
    const V8 pal = PaletteSplat(tile);
    const uint32_t pattern = tile & 0x7FF;
    const uint32_t flip = FlipOf(tile);
    // The cells of the line, one loop per priority rule.
    auto cells = [&]<bool High>() {
      V8 collision{};
      for (int32_t i = 0; i < width; ++i) {
        const int32_t x = s.X + 8 * i;
        if (x < -7 || x >= hPixels) continue;
        const uint32_t column =
            flip ? static_cast<uint32_t>(width - 1 - i) : static_cast<uint32_t>(i);
        const uint32_t cell = pattern + column * vCells + j;
        const uint32_t address = Interlace ? (cell << 6) + (y << 3) : (cell << 5) + (y << 2);
        const uint32_t row = PatternRow(address);
        if (row == 0 && !boxing) continue;
        V8 v = Pixels(row, flip);
        if (boxing) {
          if (edgeRow) v = Splat(1);
          if (i == 0) v[0] = 1;
          if (i == width - 1) v[7] = 1;
        }
        collision |= DrawSpriteCell<SH, High>(line + 8 + x, v, pal);
      }
      return Any(collision);
    };
    const bool collision =
        high ? cells.template operator()<true>() : cells.template operator()<false>();
    if (collision) Vdp.Status |= kVdpStatusCollision;
  }
}

// ---------------------------------------------------------------------------
// The line variants.

template <bool SH, bool Interlace, bool Column>
void DrawLayers(uint16_t* line, uint32_t L) {
  const uint32_t cells = Vdp.H_Cells >= 40 ? 40 : 32;
  const int32_t hPixels = static_cast<int32_t>(cells * 8);
  const PlaneLine p{L, Vdp.Scr_Width_Shift & 7, Vdp.Scr_Col_Mask & 0x7F, Vdp.Scr_Row_Mask & 0x7F,
                    &VdpRenderOptions};
  const uint32_t hscrollEntry = Vdp.H_Scr_Table + ((L & Vdp.H_Scr_Mask) << 2);

  // The border positions that plane B's cells do not cover, up to 8 * cells
  // + 15 (past what sprites and plane A reach), start from word 0: nothing
  // an earlier line left there takes part in this line.
  const uint32_t f = VramWord(hscrollEntry + 2) & 7;
  for (uint32_t x = 0; x < 8 * cells + 16; ++x)
    if (x < f || x >= f + 8 * (cells + 1)) line[x] = 0;

  DrawPlaneB<SH, Interlace, Column>(line, p, hscrollEntry, cells);

  // Split of the line between plane A and the window.
  const uint32_t R = L >> 3;
  const uint32_t h = std::min(Vdp.Win_H_Cells, cells);
  const uint32_t v = Vdp.Win_V_Cells;
  const bool wholeWindow = (Vdp.Win_V_Pos & 0x80) ? (R >= v) : (R < v);
  uint32_t a = 0, n = 0, g = 0, m = cells;
  if (!wholeWindow) {
    if (Vdp.Win_H_Pos & 0x80) {
      a = 0, n = h, g = h, m = cells - h;
    } else {
      g = 0, m = h, a = h, n = cells - h;
    }
  }
  if (n) DrawPlaneA<SH, Interlace, Column>(line, p, hscrollEntry, a, n);
  if (m) DrawWindow<SH, Interlace>(line, p, g, m);

  vdp_parts::ModelSelectSprites(L);
  DrawSprites<SH, Interlace>(line, static_cast<int32_t>(L), hPixels);
}

template <bool SH, bool Interlace>
void DrawLayersPath(uint16_t* line, uint32_t L) {
  if (Vdp.Set3 & 4) {
    DrawLayers<SH, Interlace, true>(line, L);
  } else {
    DrawLayers<SH, Interlace, false>(line, L);
  }
}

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

void BuildList(bool interlaced) {
  uint32_t n = 0, e = 0;
  for (;;) {
    const uint32_t link = ReadSpriteEntry(e, VdpSpriteList.Sprites[n], interlaced);
    ++n;
    if (link == 0 || n >= 80) break;
    e = link;
  }
  VdpSpriteList.LastIndex = n - 1;
}

}  // namespace

void BuildSpriteList() { BuildList(false); }
void BuildSpriteListInterlaced() { BuildList(true); }

void UpdateSpriteListX() {
  uint32_t n = 0, e = 0;
  for (;;) {
    const uint32_t address = Vdp.Spr_Att_Table + 8 * e;
    const uint32_t w1 = VramWord(address + 2), w2 = VramWord(address + 4);
    const uint32_t w3 = VramWord(address + 6);
    VdpSprite& s = VdpSpriteList.Sprites[n];
    s.X = static_cast<int32_t>(w3 & 0x1FF) - 128;
    s.EndX = s.X + 8 * static_cast<int32_t>((w1 >> 10) & 3) + 7;
    s.Tile = w2;
    const uint32_t link = w1 & 0x7F;
    if (link == 0) break;
    if (++n >= 80) break;
    e = link;
  }
}

void SpriteListUpkeep(bool interlacedBuild) {
  const uint32_t d = Vdp.SpriteDirty & 3;
  Vdp.SpriteDirty = 0;
  if (d & 1) {
    BuildList(interlacedBuild);
  } else if (d == 2) {
    UpdateSpriteListX();
  }
}

void DrawLineLayers(uint16_t* line, uint32_t lineNum, bool shadowHighlight, bool interlace) {
  if (shadowHighlight) {
    if (interlace) {
      DrawLayersPath<true, true>(line, lineNum);
    } else {
      DrawLayersPath<true, false>(line, lineNum);
    }
  } else {
    if (interlace) {
      DrawLayersPath<false, true>(line, lineNum);
    } else {
      DrawLayersPath<false, false>(line, lineNum);
    }
  }
}

void ConvertLineColors(uint16_t* line) {
  const uint32_t trim = std::min<uint32_t>(Vdp.H_Trim, 32);
  const uint32_t n = 2 * (160 - trim);
  const uint16_t* p = On(VdpRenderOptions.LockPalette) ? LockedCram : CramVsram.Cram;
  // The colour code of every combination of pixel word bits 0-8: the CRAM
  // colour (the backdrop for index 0) and the shadow, highlight and opaque
  // bits moved to bits 12-14.
  alignas(16) uint16_t pal[64];
  for (int k = 0; k < 64; k += 8) Store8(pal + k, Load8(p + k) & Splat(0x0EEE));
  pal[0] = p[Vdp.BG_Color & 0x3F] & 0x0EEE;
  alignas(16) uint16_t code[512];
  for (uint32_t f = 0; f < 8; ++f) {
    for (int k = 0; k < 64; k += 8) Store8(code + 64 * f + k, Load8(pal + k) | Splat(f << 12));
  }
  // Two pixels per step through one 32-bit read and write.
  uint16_t* px = line + 8;
  for (uint32_t x = 0; x < n; x += 2) {
    uint32_t pair;
    std::memcpy(&pair, px + x, 4);
    pair = code[pair & 0x1FF] | static_cast<uint32_t>(code[(pair >> 16) & 0x1FF]) << 16;
    std::memcpy(px + x, &pair, 4);
  }
}

void RenderLine() {
  const uint32_t L = Vdp.Line_Num;
  if (L >= static_cast<uint32_t>(kLineBufferLines)) return;
  uint16_t* line = VdpLineBuffer + LineOffsetTable[L];
  if (!(Vdp.Set2 & 0x40)) {
    const uint16_t fill = (Vdp.Set4 & 8) ? 0x4040 : 0;
    for (int x = 8; x < 328; ++x) line[x] = fill;
  } else {
    const bool interlace = (Vdp.Set4 & 4) != 0;
    SpriteListUpkeep(interlace);
    DrawLineLayers(line, L, (Vdp.Set4 & 8) != 0, interlace);
  }
  ConvertLineColors(line);
}

}  // namespace vdp_reference
