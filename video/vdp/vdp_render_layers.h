// The Genesis layers of one line: the planes and window
// (vdp_render_planes.h), the sprites (vdp_render_sprites.h) and the line
// variants that run them in turn, as templates over the instruction set's
// traits (Isa). vdp_render.cpp builds them for the baseline set (BaseIsa),
// vdp_render_avx2.cpp for AVX2 hosts (Avx2Isa), where the same code gets
// three-operand vector forms, shifts that leave the flags alone and the
// steps of vdp_render_avx2.h. Internal to each build (see
// vdp_render_vectors.h).
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>

#include "video/vdp/vdp_render_planes.h"
#include "video/vdp/vdp_render_sprites.h"

namespace vdp_parts {
namespace {

// ---------------------------------------------------------------------------
// The line variants.

// The planes and the window one after the other, apart from DrawLayers.
template <typename Isa, bool SH, bool Interlace, bool Column>
__attribute__((noinline)) void DrawPlanesInTurn(uint16_t* line, const PlaneLine& p, uint32_t hscrollEntry,
                                                uint32_t cells, uint32_t a, uint32_t n, uint32_t g, uint32_t m) {
  DrawPlaneB<Isa, SH, Interlace, Column>(line, p, hscrollEntry, cells);
  if (n) DrawPlaneA<Isa, SH, Interlace, Column>(line, p, hscrollEntry, a, n);
  if (m) DrawWindow<Isa, SH, Interlace>(line, p, g, m);
}

template <typename Isa, bool SH, bool Interlace, bool Column>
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
  DrawPlanesInTurn<Isa, SH, Interlace, Column>(line, p, hscrollEntry, cells, a, n, g, m);

  ChooseAndDrawSprites<Isa, SH, Interlace>(line, static_cast<int32_t>(L), hPixels,
                                      static_cast<int32_t>(cells), spritesChosen);
}

// f.template operator()<SH, Interlace>() for the line's variant.
template <typename F>
inline void ForVariant(bool shadowHighlight, bool interlace, F&& f) {
  if (shadowHighlight) {
    if (interlace)
      f.template operator()<true, true>();
    else
      f.template operator()<true, false>();
  } else {
    if (interlace)
      f.template operator()<false, true>();
    else
      f.template operator()<false, false>();
  }
}

// The line's layers, the sprites chosen afresh unless spritesChosen (then
// VdpSelectLineSprites chose them); the V-scroll path follows register 11.
template <typename Isa>
inline void DrawLineLayers(uint16_t* line, uint32_t lineNum, bool shadowHighlight, bool interlace,
                           bool spritesChosen) {
  ForVariant(shadowHighlight, interlace, [&]<bool SH, bool Interlace>() {
    if (Vdp.ColumnVScroll())
      DrawLayers<Isa, SH, Interlace, true>(line, lineNum, spritesChosen);
    else
      DrawLayers<Isa, SH, Interlace, false>(line, lineNum, spritesChosen);
  });
}

// The line's chosen sprites drawn alone over the planes and window already in
// the row, as the last step of DrawLineLayers draws them.
template <typename Isa>
inline void DrawChosenSprites(uint16_t* line, uint32_t lineNum, bool shadowHighlight, bool interlace) {
  const int32_t hPixels = Vdp.H_Cells >= 40 ? 320 : 256;
  ForVariant(shadowHighlight, interlace, [&]<bool SH, bool Interlace>() {
    DrawSprites<Isa, SH, Interlace>(line, static_cast<int32_t>(lineNum), hPixels);
  });
}

// The line's sprites chosen as DrawLayers chooses them.
template <typename Isa>
inline void SelectLineSprites(uint32_t L) {
  const uint32_t cells = Vdp.H_Cells >= 40 ? 40 : 32;
  SelectSprites<Isa>(static_cast<int32_t>(L), static_cast<int32_t>(cells * 8), static_cast<int32_t>(cells));
}

}  // namespace
}  // namespace vdp_parts
