// The layers of one picture line as the VDP composes them, pixel by pixel:
// plane B, then plane A with the window in place of it where the window
// covers the line, then the sprites the line chooses, each word keeping
// which layer drew it and with what priority, with the shadow/highlight
// rules. This is what the line draws with VdpShortcuts.VectorLayers off;
// the vector layers (vdp_render_layers.h) give the same words faster.
//
// A pixel word while the line is drawn (docs/vdp-renderer.md): bits 0-5 the
// CRAM index, 6 shadow, 7 highlight, 8 opaque, 9 high-priority plane pixel,
// 13 sprite pixel (or a sprite hidden behind a high plane pixel), 14 and 15
// the shadow and highlight carries of shadow/highlight mode.
#include <algorithm>
#include <cstdint>

#include "video/vdp/vdp.h"
#include "video/vdp/vdp_internal.h"
#include "video/vdp/vdp_render_parts.h"

using namespace vdp_parts;

namespace {

constexpr uint16_t kShadow = 0x40, kHighlight = 0x80, kOpaque = 0x100;
constexpr uint16_t kSprite = 0x2000, kShadowCarry = 0x4000;
constexpr uint16_t kShadowBoth = kShadow | kShadowCarry;  // a shadowed word and its carry

// What one line reads of the VDP's state.
struct LineSetup {
  uint32_t L;                 // the line (in interlace mode 2, of the doubled picture)
  bool sh;                    // shadow/highlight mode
  bool interlace;             // interlace mode 2: pattern rows 16 high
  bool column;                // V-scroll by two-cell column
  uint32_t cells;             // 32 or 40 cells across
  uint32_t widthShift, colMask, rowMask;
  const VdpRenderOptionsRecord& o;
};

// A VRAM word, its 1 KB block noted for the line cache while it watches.
uint32_t Read(uint32_t address) {
  if (lineReads.track) lineReads.blocks |= 1ull << ((address & 0xFFFF) >> 10);
  return VramWord(address);
}

// Pixel x (0-7 from the left) of the pattern row at `address`, mirrored when
// hFlip: four bits each, the leftmost in the top bits of the row's first word.
uint32_t PatternPixel(uint32_t address, uint32_t x, bool hFlip) {
  if (hFlip) x = 7 - x;
  const uint32_t word = Read((address & 0xFFFC) + (x < 4 ? 0 : 2));
  return (word >> (12 - 4 * (x & 3))) & 15;
}

// The address of row y (0-7) of pattern `pattern` (8 rows of 4 bytes, or in
// interlace mode 2 of 8 bytes).
uint32_t RowAddress(const LineSetup& s, uint32_t pattern, uint32_t y) {
  return s.interlace ? (pattern << 6) + (y << 3) : (pattern << 5) + (y << 2);
}

// The row of a plane or window tile at fine row y, flipped vertically by
// tile bit 12.
uint32_t TileRowAddress(const LineSetup& s, uint32_t tile, uint32_t y) {
  return RowAddress(s, tile & 0x7FF, (tile & 0x1000) ? 7 - y : y);
}
bool HFlip(uint32_t tile) { return (tile & 0x800) != 0; }
uint32_t Palette(uint32_t tile) { return ((tile >> 13) & 3) << 4; }

// Whether a plane tile of the priority `high` is shown (the user's layer
// switches).
bool PlaneShown(int on, int low, int high, bool tileHigh) {
  return On(on) && (tileHigh ? On(high) : On(low));
}

// The V-scroll of a plane (A 0, B 1) for the cell whose column counter is k:
// the whole-screen word, or the word of the two-cell column (the counter
// starts two before the first whole column; columns left of it take the
// first word). Interlace mode 2 scrolls by half lines.
uint32_t VScroll(const LineSetup& s, int k, uint32_t plane) {
  const uint32_t j = k < 0 ? 0 : static_cast<uint32_t>(k) >> 1;
  const uint32_t word = s.column ? CramVsram.Vsram[(2 * j + plane) & 63] : CramVsram.Vsram[plane];
  return s.interlace ? word >> 1 : word;
}

// ---------------------------------------------------------------------------
// Plane B: the first layer, written over whatever the words held. A pixel of
// colour 0 is transparent: the word is 0, or in shadow/highlight mode the
// shadow unless the tile has high priority.
void DrawPlaneB(uint16_t* line, const LineSetup& s, uint32_t hscrollEntry) {
  const uint32_t hs = VramWord(hscrollEntry + 2) & 0x3FF;
  const uint32_t fine = hs & 7, start = (hs ^ 0x3FF) >> 3;
  const bool swap = On(s.o.SwapScrollB);
  // One cell more than the screen: the fine scroll shows a part of it on each side.
  uint32_t column = start & s.colMask;
  for (uint32_t cell = 0; cell <= s.cells; ++cell, column = (column + 1) & s.colMask) {
    const int k = static_cast<int>(cell + (start & 1)) - 2;
    const uint32_t ls = s.L + VScroll(s, k, 1);
    const uint32_t row = (ls >> 3) & s.rowMask;
    const uint32_t tile = Read(Vdp.ScrB_Table + (((row << s.widthShift) + column) << 1));
    const bool high = ((tile >> 15) != 0) != swap;
    const bool shown = PlaneShown(s.o.ScrollB, s.o.ScrollBLow, s.o.ScrollBHigh, high);
    const uint16_t clear = s.sh && !high ? kShadowBoth : 0;
    const uint16_t flags = high ? 0x300 : s.sh ? kOpaque | kShadowBoth : kOpaque;
    uint16_t* out = line + fine + 8 * cell;
    for (uint32_t x = 0; x < 8; ++x) {
      const uint32_t v = shown ? PatternPixel(TileRowAddress(s, tile, ls & 7), x, HFlip(tile)) : 0;
      out[x] = v == 0 ? clear : static_cast<uint16_t>(flags | Palette(tile) | v);
    }
  }
}

// One cell of plane A or the window over the words at `out`, its first
// `keep` pixels drawn. A high-priority tile takes every opaque pixel and
// lifts the shadow of all eight words (shadow/highlight mode); a low one
// takes only the pixels that are not high plane pixels, keeping their flags
// (and, in shadow/highlight mode, the shadow of its carry).
void DrawACell(uint16_t* out, const LineSetup& s, uint32_t tile, uint32_t y, bool high, uint32_t keep) {
  const uint32_t address = TileRowAddress(s, tile, y);
  for (uint32_t x = 0; x < 8; ++x) {
    uint16_t w = out[x];
    if (s.sh && high) w &= static_cast<uint16_t>(~kShadowBoth);
    const uint32_t v = x < keep ? PatternPixel(address, x, HFlip(tile)) : 0;
    const uint16_t index = static_cast<uint16_t>(Palette(tile) | v);
    if (v != 0 && high) {
      w = 0x300 | index;
    } else if (v != 0 && !(w & 0x200)) {
      uint16_t low = kOpaque | index;
      if (s.sh) low |= (w & 0xFF00) | ((w >> 8) & kShadow);
      w = low;
    }
    out[x] = w;
  }
}

// Plane A over the cells [a, a + n) of the screen (n + 1 cells drawn, the
// last showing only the pixels left of the fine scroll's cut).
void DrawPlaneA(uint16_t* line, const LineSetup& s, uint32_t hscrollEntry, uint32_t a, uint32_t n) {
  const uint32_t hs = VramWord(hscrollEntry) & 0x3FF;
  const uint32_t fine = hs & 7, start = (hs ^ 0x3FF) >> 3;
  const bool swap = On(s.o.SwapScrollA);
  uint32_t column = (start + a) & s.colMask;
  for (uint32_t cell = 0; cell <= n; ++cell, column = (column + 1) & s.colMask) {
    const int k = static_cast<int>(a + cell + (start & 1)) - 2;
    const uint32_t ls = s.L + VScroll(s, k, 0);
    const uint32_t row = (ls >> 3) & s.rowMask;
    const uint32_t tile = Read(Vdp.ScrA_Table + (((row << s.widthShift) + column) << 1));
    const bool high = ((tile >> 15) != 0) != swap;
    if (!PlaneShown(s.o.ScrollA, s.o.ScrollALow, s.o.ScrollAHigh, high)) continue;
    DrawACell(line + fine + 8 * (a + cell), s, tile, ls & 7, high, cell == n ? 8 - fine : 8);
  }
}

// The window over the cells [g, g + m): no scroll, its own name table.
void DrawWindow(uint16_t* line, const LineSetup& s, uint32_t g, uint32_t m) {
  const uint32_t rowBase = Vdp.Win_Table + (((s.L >> 3) << (Vdp.Win_Row_Shift & 7)) << 1);
  for (uint32_t j = g; j < g + m; ++j) {
    const uint32_t tile = Read(rowBase + (j << 1));
    const bool high = (tile >> 15) != 0;
    if (!PlaneShown(s.o.ScrollA, s.o.ScrollALow, s.o.ScrollAHigh, high)) continue;
    DrawACell(line + 8 + 8 * j, s, tile, s.L & 7, high, 8);
  }
}

// ---------------------------------------------------------------------------
// Sprites.

bool OnLine(const VdpSprite& r, int32_t L) { return r.Y <= L && L <= r.EndY; }

// The line's sprites, in list order, into VdpLineSprites: those on the line
// and on screen, until a mask record (X of -128 after another sprite on the
// line) or, while the limit is on, the line's budget of cells is spent; a
// sprite on the line beyond the budget sets the overflow bit.
void SelectSprites(int32_t L, int32_t hPixels, int32_t cells) {
  const bool limit = On(VdpRenderOptions.SpriteLimit);
  const uint32_t last = std::min<uint32_t>(VdpSpriteList.LastIndex, 79);
  int32_t budget = cells;
  bool first = true;
  uint32_t count = 0;
  for (uint32_t i = 0; i <= last; ++i) {
    const VdpSprite& r = VdpSpriteList.Sprites[i];
    if (!OnLine(r, L)) continue;
    if (r.X == -128 && !first) break;
    first = false;
    if (limit) budget -= static_cast<int32_t>(r.HCells & 7);
    if (r.X < hPixels && r.EndX >= 0) VdpLineSprites.Index[count++] = i;
    if (limit && budget <= 0) {
      for (uint32_t j = i + 1; j <= last; ++j) {
        if (OnLine(VdpSpriteList.Sprites[j], L)) {
          Vdp.Status |= kVdpStatusOverflow;
          break;
        }
      }
      break;
    }
  }
  VdpLineSprites.Count = count;
}

// One opaque sprite pixel (CRAM index `index`) over the word w; true when it
// meets an earlier sprite's pixel (a collision: the earlier one stays). A
// low-priority sprite behind a high plane pixel leaves only its mark. In
// shadow/highlight mode the colours 14 and 15 of palette 3 highlight or
// shadow the word below instead of drawing, and a drawn pixel keeps the
// word's highlight carry (and, under the low rule, its shadow carry).
bool DrawSpritePixel(uint16_t& w, uint32_t index, bool high, bool sh) {
  if (w & kSprite) return true;
  if (!high && (w & 0x200)) {
    w |= kSprite;
  } else if (sh && index == 0x3E) {
    w |= kHighlight | (kHighlight << 8);
  } else if (sh && index == 0x3F) {
    w |= kShadowBoth;
  } else {
    const uint16_t carries = sh ? (w >> 8) & (high ? kHighlight : kHighlight | kShadow) : 0;
    w = static_cast<uint16_t>(0x2100 | index | carries);
  }
  return false;
}

// The chosen sprites, the first in the list in front. A sprite's cells run
// down each column (mirrored horizontally by tile bit 11, vertically by
// bit 12); its cells left of the screen edge by more than 7 pixels or right
// of it are not drawn. The debug box draws each sprite's outline in colour 1.
void DrawSprites(uint16_t* line, const LineSetup& s) {
  const VdpRenderOptionsRecord& o = s.o;
  const int32_t L = static_cast<int32_t>(s.L), hPixels = static_cast<int32_t>(8 * s.cells);
  const bool boxing = On(o.SpritesBoxing);
  bool collision = false;
  const uint32_t count = std::min<uint32_t>(VdpLineSprites.Count, 80);
  for (uint32_t n = 0; n < count; ++n) {
    const VdpSprite& r = VdpSpriteList.Sprites[VdpLineSprites.Index[n] % 80];
    const uint32_t tile = r.Tile & 0xFFFF;
    const bool high = ((tile >> 15) != 0) != On(o.SwapSprites) || o.AlwaysShowSprites != 0;
    if (!On(o.Sprites) || !(high ? On(o.SpritesHigh) : On(o.SpritesLow))) continue;
    const uint32_t vCells = (r.VCellsMinus1 & 3) + 1;
    const uint32_t dy = static_cast<uint32_t>(L - r.Y);
    uint32_t cellRow = (dy >> 3) & 3, y = dy & 7;
    if (tile & 0x1000) {
      cellRow = (vCells - 1 - cellRow) & 3;
      y = 7 - y;
    }
    const bool edgeRow = boxing && (dy == 0 || dy == 8 * vCells - 1);
    const int32_t width = std::clamp<int32_t>((r.EndX - r.X + 1) / 8, 0, 4);
    for (int32_t i = 0; i < width; ++i) {
      const int32_t x0 = r.X + 8 * i;
      if (x0 < -7 || x0 >= hPixels) continue;
      const uint32_t column = static_cast<uint32_t>(HFlip(tile) ? width - 1 - i : i);
      const uint32_t address = RowAddress(s, (tile & 0x7FF) + column * vCells + cellRow, y);
      for (uint32_t x = 0; x < 8; ++x) {
        uint32_t v = PatternPixel(address, x, HFlip(tile));
        if (boxing && (edgeRow || (i == 0 && x == 0) || (i == width - 1 && x == 7))) v = 1;
        if (v != 0) collision |= DrawSpritePixel(line[8 + x0 + static_cast<int32_t>(x)], Palette(tile) | v, high, s.sh);
      }
    }
  }
  if (collision) {
    Vdp.Status |= kVdpStatusCollision;
    lineReads.collided = true;
  }
}

LineSetup Setup(uint32_t L, bool sh, bool interlace) {
  return {L,
          sh,
          interlace,
          Vdp.ColumnVScroll(),
          Vdp.H_Cells >= 40 ? 40u : 32u,
          Vdp.Scr_Width_Shift & 7,
          Vdp.Scr_Col_Mask & 0x7F,
          Vdp.Scr_Row_Mask & 0x7F,
          VdpRenderOptions};
}

}  // namespace

void vdp_parts::ModelDrawLayers(uint16_t* line, uint32_t L, bool sh, bool interlace, bool spritesChosen) {
  const LineSetup s = Setup(L, sh, interlace);
  const uint32_t hscrollEntry = Vdp.H_Scr_Table + ((L & Vdp.H_Scr_Mask) << 2);
  // The border words left and right of plane B's cells, which sprites and
  // plane A reach, start from 0: what an earlier drawing left there never
  // meets this line's sprites.
  std::fill_n(line, 8, 0);
  std::fill_n(line + 8 * s.cells + 8, 8, 0);
  DrawPlaneB(line, s, hscrollEntry);

  // The window covers the whole line on the rows above (or below) its
  // vertical edge, else the cells left (or right) of its horizontal edge;
  // plane A the rest.
  const uint32_t h = std::min(Vdp.Win_H_Cells, s.cells);
  const bool wholeWindow = (Vdp.Win_V_Pos & 0x80) ? (L >> 3) >= Vdp.Win_V_Cells : (L >> 3) < Vdp.Win_V_Cells;
  uint32_t a = 0, n = 0, g = 0, m = s.cells;
  if (!wholeWindow) {
    if (Vdp.Win_H_Pos & 0x80) {
      n = h, g = h, m = s.cells - h;
    } else {
      m = h, a = h, n = s.cells - h;
    }
  }
  if (n) DrawPlaneA(line, s, hscrollEntry, a, n);
  if (m) DrawWindow(line, s, g, m);

  if (!spritesChosen) ModelSelectSprites(L);
  DrawSprites(line, s);
}

void vdp_parts::ModelSelectSprites(uint32_t L) {
  const int32_t cells = Vdp.H_Cells >= 40 ? 40 : 32;
  SelectSprites(static_cast<int32_t>(L), 8 * cells, cells);
}

void vdp_parts::ModelDrawSprites(uint16_t* line, uint32_t L, bool sh, bool interlace) {
  DrawSprites(line, Setup(L, sh, interlace));
}
