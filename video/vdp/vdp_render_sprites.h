// The sprites of one line: the records on the line found, chosen against the
// line's limits (with the kept choices), and drawn over the planes. Each
// step that differs by instruction set takes the set's traits (Isa: BaseIsa,
// or Avx2Isa of vdp_render_avx2.h). Internal to each build of the layers
// (see vdp_render_vectors.h).
#pragma once
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>

#include "video/vdp/vdp_render_vectors.h"

namespace vdp_parts {
namespace {


// Bit i set: record i (0 to last) is on line L.
template <typename Isa>
inline void RecordsOnLine(int32_t L, uint32_t last, uint64_t bits[2]) {
  uint64_t b[2];
  Isa::RecordsOnLine(L, b);
  // Records 0 to last only.
  bits[0] = b[0] & (last >= 63 ? ~0ull : (2ull << last) - 1);
  bits[1] = b[1] & (last >= 64 ? (2ull << (last - 64)) - 1 : 0);
}

// The sum of the widths counted against the line's limit over the records
// whose bits are set.
inline uint32_t CellsOfRecords(const uint64_t bits[2]) {
  const SpriteChoice& c = spriteChoice;
  uint32_t sum = 0;
  for (uint32_t k = 0; k < 3; ++k) {
    sum += static_cast<uint32_t>(std::popcount(bits[0] & c.widthBits[k][0]) +
                                 std::popcount(bits[1] & c.widthBits[k][1]))
           << k;
  }
  return sum;
}

// The records on line L into bits; true when the choice need not take them
// one by one (as on most lines: no mask after the first record on the line
// and the limit never reached), every record on the line that shows then
// chosen, whose bits are put into chosen.
template <typename Isa>
__attribute__((always_inline)) inline bool QuickChoice(int32_t L, int32_t hPixels, int32_t cells,
                                                      uint64_t bits[2], uint64_t chosen[2]) {
  const uint32_t last = std::min<uint32_t>(VdpSpriteList.LastIndex, 79);
  RecordsOnLine<Isa>(L, last, bits);
  chosen[0] = chosen[1] = 0;
  if ((bits[0] | bits[1]) == 0) return true;
  if (hPixels != 256 && hPixels != 320) return false;
  const uint64_t first = bits[0] ? bits[0] & (0 - bits[0]) : 0;
  const uint64_t firstHigh = bits[0] ? 0 : bits[1] & (0 - bits[1]);
  const bool masked = ((bits[0] & ~first & spriteChoice.masking[0]) |
                       (bits[1] & ~firstHigh & spriteChoice.masking[1])) != 0;
  const bool fits =
      CellsOfRecords(bits) < static_cast<uint32_t>(cells) || !On(VdpRenderOptions.SpriteLimit);
  if (masked || !fits) return false;
  const uint32_t wide = hPixels == 320 ? 1 : 0;
  chosen[0] = bits[0] & spriteChoice.shown[wide][0];
  chosen[1] = bits[1] & spriteChoice.shown[wide][1];
  return true;
}

// The choice of the records on the line (bits) taken one by one into
// VdpLineSprites, the overflow bit set.
void SelectOneByOne(int32_t hPixels, int32_t cells, const uint64_t bits[2]) {
  const bool limit = On(VdpRenderOptions.SpriteLimit);
  int32_t budget = cells;
  bool first = true;
  uint32_t count = 0;
  // Record i, with `rest` the records on the line after it; true when the
  // choice ends there.
  auto choose = [&](uint32_t i, uint64_t rest) {
    const SpriteDraw& s = spriteDraws[i];
    if (s.x == -128 && !first) return true;  // masking
    first = false;
    if (limit) budget -= static_cast<int32_t>(s.hCells7);
    if (s.x < hPixels && s.endX >= 0) VdpLineSprites.Index[count++] = i;
    if (limit && budget <= 0) {
      // Any later record on the line overflows.
      if (rest) Vdp.Status |= kVdpStatusOverflow;
      return true;
    }
    return false;
  };
  // (The records taken lowest first, each with the bits of those after it.)
  uint64_t rest[2] = {bits[0], bits[1]};
  for (uint32_t half = 0; half < 2; ++half) {
    while (rest[half]) {
      const uint32_t i = 64 * half + static_cast<uint32_t>(std::countr_zero(rest[half]));
      rest[half] &= rest[half] - 1;
      if (choose(i, rest[0] | rest[1])) {
        VdpLineSprites.Count = count;
        return;
      }
    }
  }
  VdpLineSprites.Count = count;
}

// Chooses the line's sprites into VdpLineSprites and sets the overflow bit.
template <typename Isa>
void SelectSprites(int32_t L, int32_t hPixels, int32_t cells) {
  uint64_t bits[2], chosen[2];
  if (!QuickChoice<Isa>(L, hPixels, cells, bits, chosen)) {
    SelectOneByOne(hPixels, cells, bits);
    return;
  }
  uint32_t count = 0;
  ForEachRecord(chosen, [&count](uint32_t i) { VdpLineSprites.Index[count++] = i; });
  VdpLineSprites.Count = count;
}

// Applies one sprite cell row (pixel values v; value: 0x2100 and the
// palette) to the pixel words at out (eight, or sixteen for two cells side
// by side); returns, in bit 13 of its lanes, the words below opaque pixels
// that held a sprite (collisions).
// Operators: the sprite has palette 3, whose colours 14 and 15 are the
// highlight and shadow operators (shadow/highlight mode only).
template <typename V, bool SH, bool High, bool Operators>
inline V DrawSpriteCellV(uint16_t* out, V v, V value) {
  const V w = LoadV<V>(out);
  const V transparent = MaskV<V>(v == 0);
  if constexpr (!SH) {
    // Where the word below has the sprite bit (or, low rule, the high plane
    // bit) the sprite only leaves its marker (which a word with the sprite
    // bit has already); elsewhere the sprite pixel.
    const V take =
        MaskV<V>((w & SplatV<V>(High ? kSpriteBit : kSpriteBit | kHighPlane)) == 0) & ~transparent;
    const V kept = High ? w : w | (SplatV<V>(kSpriteBit) & ~transparent);
    StoreV(out, SelectV(take, value | v, kept));
    return w & ~transparent;
  } else {
    const V opaque = ~transparent;
    const V idx = (value & SplatV<V>(0x3F)) | v;
    const V sprite = MaskV<V>((w & SplatV<V>(kSpriteBit)) != 0);
    V free = opaque & ~sprite;  // pixels this sprite may take
    V result = w;
    if constexpr (!High) {
      // Behind a high plane pixel the sprite only leaves its marker.
      const V hidden = free & MaskV<V>((w & SplatV<V>(kHighPlane)) != 0);
      result = SelectV(hidden, w | SplatV<V>(kSpriteBit), result);
      free &= ~hidden;
    }
    if constexpr (Operators) {
      const V highlight = free & MaskV<V>(idx == SplatV<V>(0x3E));
      const V shadow = free & MaskV<V>(idx == SplatV<V>(0x3F));
      free &= ~(highlight | shadow);
      result = SelectV(highlight, w | SplatV<V>(0x8080), result);
      result = SelectV(shadow, w | SplatV<V>(0x4040), result);
    }
    // Carries: highlight always, shadow only for the low-priority rule.
    const V carries = (w >> 8) & SplatV<V>(High ? 0x80 : 0xC0);
    result = SelectV(free, SplatV<V>(0x2100) | idx | carries, result);
    StoreV(out, result);
    return w & opaque;
  }
}

// A plain sprite cell's pixel values v merged into the line at out: an
// opaque pixel takes the line where no higher sprite has marked it (block),
// marks it (mark) and brings its palette and priority bits (value). Returns
// the line's words under the opaque pixels, for the collision check.
template <typename V>
inline V MergePlainSpriteCell(uint16_t* out, V v, V value, V block, V mark) {
  const V w = LoadV<V>(out);
  const V opaque = ~MaskV<V>(v == 0);
  const V take = MaskV<V>((w & block) == 0) & opaque;
  const V kept = w | (mark & opaque);
  StoreV(out, kept ^ ((kept ^ (value | v)) & take));
  return w & opaque;
}


// The VRAM address of the pattern row that sprite d shows on line L in its
// first cell column (the flips applied); the next columns follow at
// d.delta[Interlace].
template <bool Interlace>
inline uint32_t SpriteRowAddress(const SpriteDraw& d, int32_t L) {
  // Rows of a column follow at 4 bytes (8 with 64-byte patterns), its
  // cells at 8 rows.
  const uint32_t r = static_cast<uint32_t>(L - d.y);
  return d.base[Interlace ? 1 : 0] + ((((r ^ d.rowXor) + d.rowAdd) & 31) << (Interlace ? 3 : 2));
}

// A sprite's cells i to end - 1 on the line, their first row at a and each
// next column's at delta, drawn at out (eight words a cell): with AVX2 two
// cells at a time (pair(at, pixels) for sixteen words), the rest one by one
// (cell(at, pixels)); rows of no opaque pixel skipped. Each returns the
// words below opaque pixels; true when one held a sprite (a collision).
template <typename Isa, typename Pair, typename Cell>
inline bool DrawSpriteCells(uint16_t* out, uint32_t a, uint32_t delta, int32_t i, int32_t end, uint32_t rot,
                            Pair&& pair, Cell&& cell) {
  bool collided = false;
  if constexpr (Isa::kAvx2) {
    V16 collision{};
    for (; i + 2 <= end; i += 2, a += 2 * delta, out += 16) {
      const uint32_t row0 = RowAt(a), row1 = RowAt(a + delta);
      if ((row0 | row1) == 0) continue;
      collision |= pair(out, Isa::SpritePixels2(row0, row1, rot));
    }
    collided = AnyV(collision & SplatV<V16>(kSpriteBit));
  }
  V8 collision{};
  for (; i < end; ++i, a += delta, out += 8) {
    const uint32_t row = RowAt(a);
    if (row == 0) continue;
    collision |= cell(out, PixelsRot<Isa>(row, rot));
  }
  return collided || Any(collision & Splat(kSpriteBit));
}

// The sprites of a line outside shadow/highlight mode without boxes: both
// priority rules as one by masks (the bits of the word below that keep a
// pixel from being drawn, the marker bits that it leaves where it is not
// drawn), the collisions gathered over the line.
template <typename Isa, bool Interlace>
void DrawSpritesPlain(uint16_t* line, int32_t L, int32_t hPixels, uint32_t swap, uint32_t always, uint32_t show) {
  static constexpr V8 kValue[4] = {SplatConst(0x2100), SplatConst(0x2110), SplatConst(0x2120), SplatConst(0x2130)};
  // By the rule (low, high).
  static constexpr V8 kBlock[2] = {SplatConst(kSpriteBit | kHighPlane), SplatConst(kSpriteBit)};
  static constexpr V8 kMark[2] = {SplatConst(kSpriteBit), SplatConst(0)};
  const uint32_t count = std::min<uint32_t>(VdpLineSprites.Count, 80);
  constexpr uint32_t kSize = Interlace ? 1 : 0;
  const uint32_t wide = hPixels == 320 ? 1 : 0;
  const bool exactWidth = hPixels == 320 || hPixels == 256;
  bool collided = false;
  for (uint32_t n = 0; n < count; ++n) {
    const uint32_t index = VdpLineSprites.Index[n];
    const SpriteDraw& d = spriteDraws[SpriteSlot(index)];
    const uint32_t tile = d.tile;
    const uint32_t high = ((tile >> 15) ^ swap) | always;
    if (!((show >> high) & 1)) continue;
    const int32_t first = d.first;
    const int32_t end = exactWidth ? d.end[wide] : std::min(d.width, (hPixels - d.x + 7) >> 3);
    if (first >= end) continue;
    const uint32_t rot = (tile >> 7) & 16;
    const uint32_t delta = d.delta[kSize];
    const uint32_t a = SpriteRowAddress<Interlace>(d, L);
    if (lineReads.track) MarkSpriteBlocks(a, static_cast<uint32_t>(end - first), delta);
    const V8 value = kValue[(tile >> 13) & 3];
    const V8 block = kBlock[high], mark = kMark[high];
    collided |= DrawSpriteCells<Isa>(
        line + d.outOffset, a, delta, first, end, rot,
        [&](uint16_t* at, auto v) {
          using V = decltype(v);
          return MergePlainSpriteCell(at, v, SplatV<V>(value[0]), SplatV<V>(block[0]), SplatV<V>(mark[0]));
        },
        [&](uint16_t* at, V8 v) { return MergePlainSpriteCell(at, v, value, block, mark); });
  }
  if (collided) {
    Vdp.Status |= kVdpStatusCollision;
    lineReads.collided = true;
  }
}

// The plain sprites: with AVX2, at widths 256 and 320 with both rules shown,
// each sprite's four cells at once from its plain drawing values (the
// blocks they read noted for the line cache while lineReads.track is set);
// otherwise DrawSpritesPlain.
template <typename Isa, bool Interlace>
void DrawPlainSprites(uint16_t* line, int32_t L, int32_t hPixels, uint32_t swap, uint32_t always, uint32_t show) {
  if constexpr (Isa::kAvx2) {
    if ((hPixels == 320 || hPixels == 256) && show == 3) {
      const uint32_t wide = hPixels == 320 ? 1 : 0;
      if (lineReads.track)
        Isa::template DrawPlainSprites<Interlace, true, false>(line, L, wide, swap, always, nullptr);
      else
        Isa::template DrawPlainSprites<Interlace, false, false>(line, L, wide, swap, always, nullptr);
      return;
    }
  }
  DrawSpritesPlain<Isa, Interlace>(line, L, hPixels, swap, always, show);
}

template <typename Isa, bool SH, bool Interlace>
void DrawSprites(uint16_t* line, int32_t L, int32_t hPixels) {
  const VdpRenderOptionsRecord& o = VdpRenderOptions;
  if (!On(o.Sprites)) return;
  const uint32_t swap = On(o.SwapSprites) ? 1 : 0;
  const uint32_t always = o.AlwaysShowSprites != 0 ? 1 : 0;
  // Bit 0: the low-priority rule drawn, bit 1: the high-priority rule.
  const uint32_t show = (On(o.SpritesLow) ? 1 : 0) | (On(o.SpritesHigh) ? 2 : 0);
  const bool boxing = On(o.SpritesBoxing);
  if (!SH && !boxing) {
    DrawPlainSprites<Isa, Interlace>(line, L, hPixels, swap, always, show);
    return;
  }
  const uint32_t count = std::min<uint32_t>(VdpLineSprites.Count, 80);
  constexpr uint32_t kSize = Interlace ? 1 : 0;
  for (uint32_t n = 0; n < count; ++n) {
    const uint32_t index = VdpLineSprites.Index[n];
    const SpriteDraw& d = spriteDraws[SpriteSlot(index)];
    const uint32_t tile = d.tile;
    const uint32_t high = ((tile >> 15) ^ swap) | always;
    if (!((show >> high) & 1)) continue;
    // The cells on the line: x = X + 8i with -7 <= x < H_Pixels.
    const int32_t first = d.first;
    const int32_t end = std::min(d.width, (hPixels - d.x + 7) >> 3);
    if (first >= end) continue;
    const uint16_t value = static_cast<uint16_t>(0x2100 | ((tile >> 13) & 3) << 4);  // and the palette
    const uint32_t rot = (tile >> 7) & 16;  // 16 when horizontally flipped
    const uint32_t delta = d.delta[kSize];
    const uint32_t address = SpriteRowAddress<Interlace>(d, L);
    // One loop per priority rule.
    auto cells = [&]<bool High, bool Operators>() {
      uint16_t* out = line + d.outOffset;
      uint32_t a = address;
      if (lineReads.track) MarkSpriteBlocks(a, static_cast<uint32_t>(end - first), delta);
      auto draw = [&](uint16_t* at, auto v) {
        using V = decltype(v);
        return DrawSpriteCellV<V, SH, High, Operators>(at, v, SplatV<V>(value));
      };
      if (!boxing) {
        if constexpr (Isa::kAvx2) {
          if (d.outOffset <= kLineBufferWidth - 32) {
            // The words of four cells lie in the line: drawn as four cells
            // at once, the lanes past the sprite's cells transparent (their
            // words stored back as they are).
            V16 v0, v1;
            Isa::SpritePixels4(a, delta, static_cast<uint32_t>(end - first), rot >> 4, v0, v1);
            const uint16_t* lanes = Isa::CellLanes(static_cast<uint32_t>(end - first));
            const V16 hit = (draw(out, v0 & LoadV<V16>(lanes)) | draw(out + 16, v1 & LoadV<V16>(lanes + 16))) &
                            SplatV<V16>(kSpriteBit);
            return AnyV(hit);
          }
        }
        return DrawSpriteCells<Isa>(out, a, delta, first, end, rot, draw, draw);
      }
      const uint32_t r = static_cast<uint32_t>(L - d.y);
      const bool edgeRow = r == 0 || r == 8 * d.vCells - 1;
      V8 collision{};
      for (int32_t i = first; i < end; ++i, a += delta, out += 8) {
        V8 v = PixelsRot<Isa>(RowAt(a), rot);
        if (edgeRow) v = Splat(1);
        if (i == 0) v[0] = 1;
        if (i == d.width - 1) v[7] = 1;
        collision |= draw(out, v);
      }
      return Any(collision & Splat(kSpriteBit));
    };
    const bool collision = !(SH && (tile & 0x6000) == 0x6000)
                               ? (high ? cells.template operator()<true, false>()
                                       : cells.template operator()<false, false>())
                               : (high ? cells.template operator()<true, true>()
                                       : cells.template operator()<false, true>());
    if (collision) {
      Vdp.Status |= kVdpStatusCollision;
      lineReads.collided = true;
    }
  }
}

// The line's sprites chosen (unless spritesChosen) and drawn. Outside
// shadow/highlight mode without boxes, with AVX2, and where the choice need
// not take the records one by one, the chosen records are drawn straight
// from their bits (VdpLineSprites filled as they are).
template <typename Isa, bool SH, bool Interlace>
inline void ChooseAndDrawSprites(uint16_t* line, int32_t L, int32_t hPixels, int32_t cells, bool spritesChosen) {
  if constexpr (Isa::kAvx2 && !SH) {
    const VdpRenderOptionsRecord& o = VdpRenderOptions;
    if (!spritesChosen && On(o.Sprites) && !On(o.SpritesBoxing) && On(o.SpritesLow) && On(o.SpritesHigh)) {
      uint64_t bits[2], chosen[2];
      if (QuickChoice<Isa>(L, hPixels, cells, bits, chosen)) {
        // (QuickChoice takes only the widths 256 and 320.)
        const uint32_t wide = hPixels == 320 ? 1 : 0, swap = On(o.SwapSprites) ? 1 : 0,
                       always = o.AlwaysShowSprites != 0 ? 1 : 0;
        if (lineReads.track)
          Isa::template DrawPlainSprites<Interlace, true, true>(line, L, wide, swap, always, chosen);
        else
          Isa::template DrawPlainSprites<Interlace, false, true>(line, L, wide, swap, always, chosen);
      } else {
        SelectOneByOne(hPixels, cells, bits);
        DrawSprites<Isa, SH, Interlace>(line, L, hPixels);
      }
      return;
    }
  }
  if (!spritesChosen) SelectSprites<Isa>(L, hPixels, cells);
  DrawSprites<Isa, SH, Interlace>(line, L, hPixels);
}

}  // namespace
}  // namespace vdp_parts
