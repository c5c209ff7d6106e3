// The line renderer's layers: the sprite records and their list upkeep, and
// the four line variants (normal, interlace mode 2, shadow/highlight and
// both) built here for the baseline instruction set (vdp_render_avx2.cpp
// builds them for AVX2), with the choice between the builds by vector
// level, and the model of the layers (vdp_model.cpp) in their place while
// VdpShortcuts.VectorLayers is off. The line output is in
// vdp_line_output.cpp, the line cache in vdp_line_cache.cpp
// (docs/vdp-renderer.md has the whole).
#include "video/vdp/vdp_render.h"

#include "core/target_isa.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

#include "video/vdp/color_tables.h"
#include "video/vdp/vdp.h"
#include "video/vdp/vdp_internal.h"
#include "video/vdp/vdp_render_layers.h"
#include "video/vdp/vdp_render_parts.h"

using namespace vdp_parts;

uint64_t vdp_parts::spriteRecordClock = 0;
uint64_t vdp_parts::spriteRecordStamp[80];
vdp_parts::LineReads vdp_parts::lineReads;
uint64_t vdp_parts::spriteListSerial = 1;
bool vdp_parts::spriteListCompared = false;
SpriteRows vdp_parts::spriteRows;
SpriteChoice vdp_parts::spriteChoice;
SpriteDraw vdp_parts::spriteDraws[80];
SpritePlainDraw vdp_parts::spritePlains[80];

namespace {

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


}  // namespace

namespace {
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
  if (!VdpShortcuts.VectorLayers) return ModelDrawLayers(line, lineNum, shadowHighlight, interlace, false);
#if defined(KIVO_VDP_AVX2)
  if (VdpSimdLevel >= 2) return DrawLineLayersAvx2(line, lineNum, shadowHighlight, interlace, false);
#endif
  DrawLineLayers<BaseIsa>(line, lineNum, shadowHighlight, interlace, false);
}

void VdpDrawLineLayersChosen(uint16_t* line, uint32_t lineNum, bool shadowHighlight, bool interlace) {
  if (!VdpShortcuts.VectorLayers) return ModelDrawLayers(line, lineNum, shadowHighlight, interlace, true);
#if defined(KIVO_VDP_AVX2)
  if (VdpSimdLevel >= 2) return DrawLineLayersAvx2(line, lineNum, shadowHighlight, interlace, true);
#endif
  DrawLineLayers<BaseIsa>(line, lineNum, shadowHighlight, interlace, true);
}

void vdp_parts::DrawLineChosenSprites(uint16_t* line, uint32_t lineNum, bool shadowHighlight, bool interlace) {
  if (!VdpShortcuts.VectorLayers) return ModelDrawSprites(line, lineNum, shadowHighlight, interlace);
#if defined(KIVO_VDP_AVX2)
  if (VdpSimdLevel >= 2) return DrawChosenSpritesAvx2(line, lineNum, shadowHighlight, interlace);
#endif
  DrawChosenSprites<BaseIsa>(line, lineNum, shadowHighlight, interlace);
}

void VdpSelectLineSprites(uint32_t lineNum) {
  if (!VdpShortcuts.VectorLayers) return ModelSelectSprites(lineNum);
#if defined(KIVO_VDP_AVX2)
  if (VdpSimdLevel >= 2) return SelectLineSpritesAvx2(lineNum);
#endif
  SelectLineSprites<BaseIsa>(lineNum);
}

int VdpHostSimdLevel() { return HostVectorLevel(); }
int VdpSimdLevel = VdpHostSimdLevel();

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
  if (L >= static_cast<uint32_t>(kLineBufferLines) || !Vdp.DisplayEnabled()) return;
  const bool interlace = interlaceAllowed && Vdp.InterlaceMode2();
  const bool shadowHighlight = Vdp.ShadowHighlight();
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

