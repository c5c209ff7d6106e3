// The Genesis layers of one line: the vector helpers, the planes and window
// (vdp_render_planes.h), the sprites (vdp_render_sprites.h) and the line
// variants that run them in turn. Included twice by vdp_render.cpp, each time
// inside a namespace of its own: once for the baseline instruction set (the
// portable and SSE2 levels) and once built for AVX2 hosts, where the same
// code gets three-operand vector forms and shifts that leave the flags alone.
// Not a header to include elsewhere.
//
// Expects, from the including file: kOpaque, kHighPlane, kSpriteBit, On(),
// CellRun cellRun, SpriteRows spriteRows, SpriteDraw spriteDraws[80],
// SpritePlainDraw spritePlains[80] and
// LineReads lineReads.

// Whether the SSE2 forms of the few steps written with SSE2 intrinsics run:
// always in the AVX2 build, by vector level in the baseline build (level 0
// keeps to the portable forms, which any target compiles).
#if defined(KIVO_VDP_LAYERS_AVX2)
constexpr bool Sse2Forms() { return true; }
#elif defined(KIVO_VDP_SSE2)
inline bool Sse2Forms() { return VdpSimdLevel >= 1; }
#endif

#include "video/vdp/vdp_render_vectors.h"

// A pattern row is read as one 32-bit host value: its low half holds pixels
// 0-3 (pixel 0 in bits 12-15), its high half pixels 4-7.

// Vectors of values that tiles select at run time, read from memory rather
// than broadcast for every cell.
constexpr V8 SplatConst(uint16_t h) { return V8{h, h, h, h, h, h, h, h}; }
constexpr V8 kPaletteSplat[4] = {SplatConst(0x00), SplatConst(0x10), SplatConst(0x20),
                                 SplatConst(0x30)};


#include "video/vdp/vdp_render_planes.h"
#include "video/vdp/vdp_render_sprites.h"

// ---------------------------------------------------------------------------
// The line variants.

// The planes and the window one after the other, apart from DrawLayers.
template <bool SH, bool Interlace, bool Column>
__attribute__((noinline)) void DrawPlanesInTurn(uint16_t* line, const PlaneLine& p, uint32_t hscrollEntry,
                                                uint32_t cells, uint32_t a, uint32_t n, uint32_t g, uint32_t m) {
  DrawPlaneB<SH, Interlace, Column>(line, p, hscrollEntry, cells);
  if (n) DrawPlaneA<SH, Interlace, Column>(line, p, hscrollEntry, a, n);
  if (m) DrawWindow<SH, Interlace>(line, p, g, m);
}

template <bool SH, bool Interlace, bool Column>
void DrawLayers(uint16_t* line, uint32_t L, bool spritesChosen) {
  const uint32_t cells = Vdp.H_Cells >= 40 ? 40 : 32;
  const int32_t hPixels = static_cast<int32_t>(cells * 8);
  static VScrollRows vs;
  const PlaneLine p{L,
                    Vdp.Scr_Width_Shift & 7,
                    Vdp.Scr_Col_Mask & 0x7F,
                    Vdp.Scr_Row_Mask & 0x7F,
                    &VdpRenderOptions,
                    &vs};
  if constexpr (Column) {
    ComputeVScrollRows<Interlace>(vs, p);
  }
  const uint32_t hscrollEntry = Vdp.H_Scr_Table + ((L & Vdp.H_Scr_Mask) << 2);
  // The border words left of plane B's first cell and right of its last,
  // which sprites and plane A reach, start from 0 (plane B then writes its
  // own): what an earlier drawing left there (another frame's, another
  // game's, or none when lines went undrawn) never meets this line's sprites,
  // and the marks and collisions of a line follow from the machine alone.
  // (Nothing of the picture.)
  std::memset(line, 0, 16);
  std::memset(line + 8 * cells + 8, 0, 16);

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
  DrawPlanesInTurn<SH, Interlace, Column>(line, p, hscrollEntry, cells, a, n, g, m);

  ChooseAndDrawSprites<SH, Interlace>(line, static_cast<int32_t>(L), hPixels,
                                      static_cast<int32_t>(cells), spritesChosen);
}

template <bool SH, bool Interlace>
void DrawLayersPath(uint16_t* line, uint32_t L, bool spritesChosen) {
  if (Vdp.ColumnVScroll()) {
    DrawLayers<SH, Interlace, true>(line, L, spritesChosen);
  } else {
    DrawLayers<SH, Interlace, false>(line, L, spritesChosen);
  }
}

inline void DrawLineLayers(uint16_t* line, uint32_t lineNum, bool shadowHighlight, bool interlace,
                           bool spritesChosen) {
  if (shadowHighlight) {
    if (interlace) {
      DrawLayersPath<true, true>(line, lineNum, spritesChosen);
    } else {
      DrawLayersPath<true, false>(line, lineNum, spritesChosen);
    }
  } else {
    if (interlace) {
      DrawLayersPath<false, true>(line, lineNum, spritesChosen);
    } else {
      DrawLayersPath<false, false>(line, lineNum, spritesChosen);
    }
  }
}

// The line's sprites chosen as DrawLayers chooses them.
inline void SelectLineSprites(uint32_t L) {
  const uint32_t cells = Vdp.H_Cells >= 40 ? 40 : 32;
  ChooseSprites(static_cast<int32_t>(L), static_cast<int32_t>(cells * 8), static_cast<int32_t>(cells));
}
