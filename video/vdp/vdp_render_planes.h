// The planes and the window of one line: the name-table rows and cells read,
// their pattern rows decoded and drawn into the line's pixel words. Each
// step that differs by instruction set takes the set's traits (Isa: BaseIsa,
// or Avx2Isa of vdp_render_avx2.h). Internal to each build of the layers
// (see vdp_render_vectors.h).
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "video/vdp/vdp_render_vectors.h"

namespace vdp_parts {
namespace {

// The name-table row (a byte offset from the plane's table) and the fine
// row that each cell of a line reads with column V-scroll, by plane (A 0,
// B 1) and by the cell's column counter k (from -2) at entry k + 2: the
// cell reads V-scroll column max(k, 0) / 2, which is VSRAM word 2j for
// plane A and 2j + 1 for plane B. Entries past 47 are never read for a
// drawn cell (the gathers read them as the stale lanes of a last vector).
struct VScrollRows {
  alignas(32) uint16_t offset[2][96];
  alignas(32) uint16_t fine[2][96];
};

// The cells of the stretch being drawn.
CellRun cellRun;

// Per-line working values of the planes.
struct PlaneLine {
  uint32_t L;           // the line
  uint32_t widthShift;  // log2 of the plane width in cells
  uint32_t colMask, rowMask;
  const VdpRenderOptionsRecord* o;
  const VScrollRows* vs;  // column V-scroll path only
};

// The line's rows of VSRAM words 0-47 in 16-bit lanes (the row offset uses
// bits 3-9 of line + V-scroll and the fine row bits 0-2, which the 16-bit
// sum keeps), each plane's word of a column put in both entries of the
// column's two cells.
template <bool Interlace>
void ComputeVScrollRows(VScrollRows& v, const PlaneLine& p) {
  // Sixteen words per step.
  typedef uint16_t W16 __attribute__((vector_size(32)));
  const W16 line = W16{} + static_cast<uint16_t>(p.L);
  const W16 rowMask = W16{} + static_cast<uint16_t>(p.rowMask);
  const int shift = static_cast<int>(p.widthShift) + 1;
  // Words 2q and 2q + 1 hold column q of plane A and of plane B.
#define KIVO_PLANE_A(v) __builtin_shufflevector(v, v, 0, 0, 2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14)
#define KIVO_PLANE_B(v) __builtin_shufflevector(v, v, 1, 1, 3, 3, 5, 5, 7, 7, 9, 9, 11, 11, 13, 13, 15, 15)
  for (int g = 0; g < 48; g += 16) {
    W16 w;
    std::memcpy(&w, CramVsram.Vsram + g, sizeof w);
    if (Interlace) w >>= 1;
    const W16 ls = line + w;
    const W16 offset = ((ls >> 3) & rowMask) << shift, fine = ls & 7;
    // Column q = g / 2 + l of the pairs at entries 2 + 2q and 3 + 2q.
    const W16 offsetA = KIVO_PLANE_A(offset), offsetB = KIVO_PLANE_B(offset);
    const W16 fineA = KIVO_PLANE_A(fine), fineB = KIVO_PLANE_B(fine);
    std::memcpy(v.offset[0] + 2 + g, &offsetA, sizeof offsetA);
    std::memcpy(v.offset[1] + 2 + g, &offsetB, sizeof offsetB);
    std::memcpy(v.fine[0] + 2 + g, &fineA, sizeof fineA);
    std::memcpy(v.fine[1] + 2 + g, &fineB, sizeof fineB);
  }
#undef KIVO_PLANE_A
#undef KIVO_PLANE_B
  // k = -2 and -1 read column 0 as well.
  for (int b = 0; b < 2; ++b) {
    v.offset[b][0] = v.offset[b][1] = v.offset[b][2];
    v.fine[b][0] = v.fine[b][1] = v.fine[b][2];
  }
}

// The full-screen V-scroll word (plane A 0, plane B 1); the column path
// reads its words through VScrollRows.
template <bool Interlace>
inline uint32_t VScrollFull(uint32_t planeB) {
  const uint32_t s = CramVsram.Vsram[planeB];
  return Interlace ? s >> 1 : s;
}

// Splat vectors by attribute index: the palette and the flags of a drawn
// pixel (low priority `low`, high priority `high`).
template <uint16_t Low, uint16_t High>
constexpr std::array<V8, 8> AttrTable() {
  std::array<V8, 8> t{};
  for (uint32_t i = 0; i < 8; ++i) {
    t[i] = SplatConst(static_cast<uint16_t>(((i & 4) ? High : Low) | ((i & 3) << 4)));
  }
  return t;
}
constexpr std::array<V8, 8> kPlaneBValue = AttrTable<0x100, 0x300>();
constexpr std::array<V8, 8> kPlaneBValueSH = AttrTable<0x4140, 0x300>();
constexpr std::array<V8, 8> kPlaneAValue = AttrTable<0x100, 0x300>();
// The bit of the word below that blocks a plane A or window pixel, by priority.
constexpr V8 kPlaneABlock16[2] = {SplatConst(kHighPlane), SplatConst(0)};
constexpr V8 kMaskSplat16[2] = {SplatConst(0), SplatConst(0xFFFF)};

// The plane's name-table row of a line position ls, as a byte offset from the
// table.
inline uint32_t RowOffset(const PlaneLine& p, uint32_t ls) {
  return (((ls >> 3) & p.rowMask) << p.widthShift) << 1;
}

// In 16-bit lanes the address wraps at 64 KB, as VRAM does; rows lie at
// multiples of 4 (8 in interlace mode 2: row 2y of 64-byte patterns, a
// flipped row 7 - y being y ^ 7), so a row never reaches past VRAM's end.
// Sixteen cells per step (the run's arrays hold 48).
template <bool Interlace, bool PerCellY>
void DecodeCells(CellRun& r, uint32_t count, uint32_t y, uint32_t swap4) {
  const uint16_t y16 = static_cast<uint16_t>(y), s16 = static_cast<uint16_t>(swap4);
  const V16 ySplat = V16{} + y16;
  const V16 swap = V16{} + s16;
  for (uint32_t i = 0; i < count; i += 16) {
    V16 t, yy = ySplat;
    std::memcpy(&t, r.tile + i, sizeof t);
    if (PerCellY) std::memcpy(&yy, r.y + i, sizeof yy);
    const V16 fy = yy ^ ((V16{} - ((t >> 12) & 1)) & 7);
    const V16 addr = Interlace ? (t << 6) + (fy << 3) : (t << 5) + (fy << 2);
    const V16 rot = ((t >> 11) & 1) << 4;
    const V16 a = (t >> 13) ^ swap;
    const V16 attr16 = a << 4, pri16 = (a & 4) << 2;
    std::memcpy(r.addr + i, &addr, sizeof addr);
    std::memcpy(r.rot + i, &rot, sizeof rot);
    std::memcpy(r.attr16 + i, &attr16, sizeof attr16);
    std::memcpy(r.pri16 + i, &pri16, sizeof pri16);
  }
}

// The pattern rows of a run's first count cells (their 1 KB blocks) noted in
// lineReads.blocks.
template <typename Isa>
inline void MarkRows(const CellRun& r, uint32_t count) {
  uint64_t m = 0;
  uint32_t i = 0;
  if constexpr (Isa::kAvx2) m = Isa::RowBlocksByFours(r, count, i);
  for (; i < count; ++i) m |= 1ull << (r.addr[i] >> 10);
  lineReads.blocks |= m;
}

// Every cell pair of the first n cells of the run (their rows and values
// filled by Isa::DecodeScreenRows): f(out, pixels, values) with out
// advancing by 16 words per pair; returns the words passed.
template <typename Isa, typename F>
inline uint32_t DrawCellPairs(uint16_t* out, const CellRun& r, uint32_t n, F&& f) {
  const uint32_t pairs = n / 2;
  for (uint32_t g = 0; g < pairs; g += 4, out += 64) {
    Isa::ForCellPairs(r, 2 * g, std::min(pairs - g, 4u),
                      [&](uint32_t k, V16 v, V16 value) { f(out + 16 * k, v, value); });
  }
  return 16 * pairs;
}

// Copies `count` name-table words from column c of the row at rowBase on,
// the column wrapping by colMask: whole stretches between the wraps (of the
// plane width, and of VRAM at 64 KB) at once.
inline void GatherWords(uint16_t* out, uint32_t rowBase, uint32_t c, uint32_t colMask,
                        uint32_t count) {
  if ((colMask & (colMask + 1)) != 0) {
    for (uint32_t i = 0; i < count; ++i) {
      out[i] = static_cast<uint16_t>(VramWord(rowBase + (c << 1)));
      c = (c + 1) & colMask;
    }
    return;
  }
  for (uint32_t i = 0; i < count;) {
    const uint32_t run = std::min(count - i, colMask + 1 - c);
    const uint32_t a = (rowBase + (c << 1)) & 0xFFFE;
    const uint32_t below = std::min(run, (kVramSize - a) >> 1);  // words before VRAM's end
    std::memcpy(out + i, &Vram[a], 2 * below);
    if (below < run) std::memcpy(out + i + below, &Vram[0], 2 * (run - below));
    i += run;
    c = (c + run) & colMask;
  }
}

// Gathers `count` tile words of a plane from column c on (wrapping at the
// plane width); with column V-scroll each cell takes its own row and fine
// row from its column counter.
template <typename Isa, bool Interlace, bool Column>
void GatherPlaneCells(CellRun& r, const PlaneLine& p, uint32_t table, uint32_t c, int k,
                      uint32_t planeB, uint32_t count) {
  if constexpr (Column) {
    // Each cell takes the row and fine row of its V-scroll column (see
    // VScrollRows; k >= -2), sixteen cells per step: their name-table
    // addresses in 16-bit lanes (wrapping at 64 KB as VRAM does), then the
    // words by plain loads. The column counter wraps by colMask, a step at
    // a time where the mask is not one less than a power of two.
    const VScrollRows& vs = *p.vs;
    const uint32_t colMask = p.colMask;
    const uint16_t* offset = vs.offset[planeB] + (k + 2);
    const uint16_t* fine = vs.fine[planeB] + (k + 2);
    if ((colMask & (colMask + 1)) == 0) {
      typedef uint16_t W16 __attribute__((vector_size(32)));
      constexpr W16 kLanes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
      const W16 mask = W16{} + static_cast<uint16_t>(colMask);
      const W16 base = W16{} + static_cast<uint16_t>(table);
      for (uint32_t i = 0; i < count; i += 16) {
        W16 o, y;
        std::memcpy(&o, offset + i, sizeof o);
        std::memcpy(&y, fine + i, sizeof y);
        const W16 col = ((W16{} + static_cast<uint16_t>(c + i)) + kLanes) & mask;
        const W16 a = (base + o + (col << 1)) & 0xFFFE;
        std::memcpy(r.y + i, &y, sizeof y);
        if constexpr (Isa::kAvx2) {
          Isa::GatherWords16(r.tile + i, a);
        } else {
          alignas(32) uint16_t addr[16];
          std::memcpy(addr, &a, sizeof a);
#pragma GCC unroll 8
          for (uint32_t l = 0; l < 16; l += 2) {
            uint16_t w0, w1;
            std::memcpy(&w0, &Vram[addr[l]], 2);
            std::memcpy(&w1, &Vram[addr[l + 1]], 2);
            // (Kept opaque so that the words are stored a pair at a time:
            // the compiler would otherwise assemble them into vectors, at
            // more instructions than the words.)
            uint32_t pair = w0 | static_cast<uint32_t>(w1) << 16;
            asm("" : "+r"(pair));
            std::memcpy(r.tile + i + l, &pair, 4);
          }
        }
      }
    } else {
      for (uint32_t i = 0; i < count; ++i) {
        r.tile[i] = static_cast<uint16_t>(VramWord(table + offset[i] + (c << 1)));
        r.y[i] = fine[i];
        c = (c + 1) & colMask;
      }
    }
  } else {
    const uint32_t rowBase = table + RowOffset(p, p.L + VScrollFull<Interlace>(planeB));
    GatherWords(r.tile, rowBase, c, p.colMask, count);
  }
}

// The name-table part a plane's line reads (its row, or the whole table with
// column V-scroll) and the pattern rows of its cells.
template <typename Isa, bool Interlace, bool Column>
void MarkPlane(const CellRun& r, const PlaneLine& p, uint32_t table, uint32_t planeB,
               uint32_t count) {
  const uint32_t rowBytes = 2u << p.widthShift;
  if constexpr (Column) {
    MarkRange(table, rowBytes * (p.rowMask + 1));
  } else {
    MarkRange(table + RowOffset(p, p.L + VScrollFull<Interlace>(planeB)), rowBytes);
  }
  MarkRows<Isa>(r, count);
}

template <typename Isa, bool SH, bool Interlace, bool Column>
void DrawPlaneB(uint16_t* line, const PlaneLine& p, uint32_t hscrollEntry, uint32_t cells) {
  const VdpRenderOptionsRecord& o = *p.o;
  const uint32_t hs = VramWord(hscrollEntry + 2) & 0x3FF;
  const uint32_t f = hs & 7;
  const uint32_t start = (hs ^ 0x3FF) >> 3;
  const uint32_t swap4 = On(o.SwapScrollB) ? 4 : 0;
  // Rows of the priorities that are not shown read as transparent.
  const bool on = On(o.ScrollB);
  const uint32_t keep[2] = {on && On(o.ScrollBLow) ? ~0u : 0u, on && On(o.ScrollBHigh) ? ~0u : 0u};
  // Cleared words by the tile's priority (shadow/highlight mode).
  static constexpr V8 kClear[2] = {SplatConst(0x4040), SplatConst(0)};
  const std::array<V8, 8>& value = SH ? kPlaneBValueSH : kPlaneBValue;
  CellRun& r = cellRun;
  const uint32_t count = cells + 1;
  const uint32_t y = (p.L + VScrollFull<Interlace>(1)) & 7;
  GatherPlaneCells<Isa, Interlace, Column>(r, p, Vdp.ScrB_Table, start & p.colMask,
                                           static_cast<int>(start & 1) - 2, 1, count);
  if constexpr (Isa::kAvx2) {
    Isa::template DecodeScreenRows<Interlace, Column>(r, count, count & ~1u, y, swap4, keep[0], keep[1],
                                                      SH ? 0x4140 : 0x100, 0x300);
  } else {
    DecodeCells<Interlace, Column>(r, count, y, swap4);
  }
  if (lineReads.track) MarkPlane<Isa, Interlace, Column>(r, p, Vdp.ScrB_Table, 1, count);
  // Rows of a hidden priority read as transparent (keep by priority * 16).
  const uint32_t keep16[5] = {keep[0], 0, 0, 0, keep[1]};
  uint16_t* out = line + f;  // screen x = f - 8
  uint32_t i = 0;
  if constexpr (Isa::kAvx2) {
    const uint32_t words = DrawCellPairs<Isa>(out, r, count, [](uint16_t* at, auto v, auto value2) {
      using V = decltype(v);
      const V transparent = MaskV<V>(v == 0);
      if constexpr (SH) {
        // Cleared words: 0x4040 under a low priority cell.
        const V clear = MaskV<V>((value2 & SplatV<V>(0x200)) == 0) & SplatV<V>(0x4040);
        StoreV(at, (transparent & clear) | (~transparent & (value2 | v)));
      } else {
        StoreV(at, (value2 | v) & ~transparent);
      }
    });
    out += words;
    i = words / 8;
  }
  for (; i < count; ++i, out += 8) {
    const uint32_t pri16 = r.pri16[i];
    const uint32_t row = DecodedRow(r.addr[i]) & At<uint32_t>(keep16, pri16);
    const V8 v = PixelsRot<Isa>(row, r.rot[i]);
    const V8 drawn = At<V8>(value.data(), r.attr16[i]) | v;
    const V8 transparent = Mask(v == 0);
    if constexpr (SH) {
      Store8(out, Select(transparent, At<V8>(kClear, pri16), drawn));
    } else {
      Store8(out, drawn & ~transparent);
    }
  }
}

// One plane A or window cell at out from its pattern row; `keep` masks the
// pixels drawn (the masked last plane A cell keeps only its first 8 - f).
template <typename Isa, bool SH>
inline void DrawACell(uint16_t* out, uint32_t row, uint32_t rot, uint32_t attr16, uint32_t pri16,
                      V8 keep) {
  if constexpr (SH) {
    // Both priority rules are computed and one is chosen by mask.
    V8 w = Load8(out);
    const V8 highMask = At<V8>(kMaskSplat16, pri16);
    w &= ~(highMask & Splat(0x4040));
    if (row != 0) {
      const V8 v = PixelsRot<Isa>(row, rot) & keep;
      // High: 0x300 | index. Low: index and the opaque bit over whatever is
      // not a high plane pixel, keeping the word's flags, shadowed by the
      // shadow carry.
      const V8 carried = (w & Splat(0xFF00)) | ((w >> 8) & Splat(0x40));
      const V8 n = At<V8>(kPlaneAValue.data(), attr16) | v | (carried & ~highMask);
      const V8 take = Mask((w & At<V8>(kPlaneABlock16, pri16)) == 0) & ~Mask(v == 0);
      w = Select(take, n, w);
    } else if (pri16 == 0) {
      return;
    }
    Store8(out, w);
  } else {
    // Outside shadow/highlight mode a word under a low pixel holds no flag
    // but the opaque bit, so the drawn word does not depend on it.
    if (row == 0) return;
    const V8 w = Load8(out);
    const V8 v = PixelsRot<Isa>(row, rot) & keep;
    const V8 take = Mask((w & At<V8>(kPlaneABlock16, pri16)) == 0) & ~Mask(v == 0);
    const V8 n = At<V8>(kPlaneAValue.data(), attr16) | v;
    Store8(out, w ^ ((w ^ n) & take));
  }
}

// DrawACell of two neighbouring cells (V16), all their pixels kept, their
// words (the priority's and the palette) in value. Without a branch: a cell
// with a transparent row leaves its words as DrawACell does (in
// shadow/highlight mode a high cell still clears their shadow bits).
template <bool SH, typename V>
inline void DrawACellPair(uint16_t* out, V v, V value) {
  const V opaque = ~MaskV<V>(v == 0);
  V w = LoadV<V>(out);
  if constexpr (SH) {
    const V highMask = MaskV<V>((value & SplatV<V>(0x200)) != 0);
    w &= ~(highMask & SplatV<V>(0x4040));
    const V carried = (w & SplatV<V>(0xFF00)) | ((w >> 8) & SplatV<V>(0x40));
    const V n = value | v | (carried & ~highMask);
    // A high cell is blocked by nothing, a low one by a high plane pixel.
    const V take = MaskV<V>((w & ~value & SplatV<V>(kHighPlane)) == 0) & opaque;
    StoreV(out, (take & n) | (~take & w));
  } else {
    const V take = MaskV<V>((w & ~value & SplatV<V>(kHighPlane)) == 0) & opaque;
    const V n = value | v;
    StoreV(out, w ^ ((w ^ n) & take));
  }
}

// The low/high show bits (1, 2) as bits 0 and 16, tested by priority * 16.
inline uint32_t ShownByPriority16(uint32_t show) { return (show & 1) | ((show & 2) << 15); }

constexpr V8 kKeepAll = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
// Lanes 0 .. n - 1 kept.
inline V8 KeepFirst(uint32_t n) {
  const V8 lanes{0, 1, 2, 3, 4, 5, 6, 7};
  return Mask(lanes < Splat(n));
}

// The count cells of a run decoded, of which DrawWholeCells draws the
// first n, with AVX2 their rows and values filled as well.
template <typename Isa, bool Interlace, bool PerCellY>
inline void DecodeWholeCells(CellRun& r, uint32_t count, uint32_t n, uint32_t y, uint32_t swap4) {
  if constexpr (Isa::kAvx2) {
    Isa::template DecodeScreenRows<Interlace, PerCellY>(r, count, n & ~1u, y, swap4, ~0u, ~0u, 0x100, 0x300);
  } else {
    (void)n;
    DecodeCells<Interlace, PerCellY>(r, count, y, swap4);
  }
}

// The first n cells of the run (decoded by DecodeWholeCells) drawn whole at
// out, both priorities shown; returns where the next cell goes.
template <typename Isa, bool SH>
inline uint16_t* DrawWholeCells(uint16_t* out, CellRun& r, uint32_t n) {
  uint32_t i = 0;
  if constexpr (Isa::kAvx2) {
    const uint32_t words =
        DrawCellPairs<Isa>(out, r, n, [](uint16_t* at, auto v, auto value) { DrawACellPair<SH>(at, v, value); });
    out += words;
    i = words / 8;
  }
  for (; i < n; ++i, out += 8)
    DrawACell<Isa, SH>(out, DecodedRow(r.addr[i]), r.rot[i], r.attr16[i], r.pri16[i], kKeepAll);
  return out;
}

template <typename Isa, bool SH, bool Interlace, bool Column>
void DrawPlaneA(uint16_t* line, const PlaneLine& p, uint32_t hscrollEntry, uint32_t a, uint32_t n) {
  const VdpRenderOptionsRecord& o = *p.o;
  const uint32_t hs = VramWord(hscrollEntry) & 0x3FF;
  const uint32_t f = hs & 7;
  const uint32_t start = (hs ^ 0x3FF) >> 3;
  const uint32_t swap4 = On(o.SwapScrollA) ? 4 : 0;
  const uint32_t show =
      On(o.ScrollA) ? (On(o.ScrollALow) ? 1 : 0) | (On(o.ScrollAHigh) ? 2 : 0) : 0;
  CellRun& r = cellRun;
  const uint32_t count = n + 1;
  GatherPlaneCells<Isa, Interlace, Column>(r, p, Vdp.ScrA_Table, (start + a) & p.colMask,
                                           static_cast<int>(a + (start & 1)) - 2, 0, count);
  const uint32_t y = (p.L + VScrollFull<Interlace>(0)) & 7;
  if (show == 3) {
    DecodeWholeCells<Isa, Interlace, Column>(r, count, n, y, swap4);
  } else {
    DecodeCells<Interlace, Column>(r, count, y, swap4);
  }
  if (lineReads.track) MarkPlane<Isa, Interlace, Column>(r, p, Vdp.ScrA_Table, 0, count);
  uint16_t* out = line + 8 * a + f;  // screen x = 8a + f - 8
  // The last cell shows only its first 8 - f pixels.
  const V8 keepLast = KeepFirst(8 - f);
  const uint32_t shown16 = ShownByPriority16(show);
  if (show == 3) {
    out = DrawWholeCells<Isa, SH>(out, r, n);
    DrawACell<Isa, SH>(out, DecodedRow(r.addr[n]), r.rot[n], r.attr16[n], r.pri16[n], keepLast);
    return;
  }
  for (uint32_t i = 0; i < count; ++i, out += 8) {
    const uint32_t pri16 = r.pri16[i];
    if (!((shown16 >> pri16) & 1)) continue;
    DrawACell<Isa, SH>(out, DecodedRow(r.addr[i]), r.rot[i], r.attr16[i], pri16, i < n ? kKeepAll : keepLast);
  }
}

template <typename Isa, bool SH, bool Interlace>
void DrawWindow(uint16_t* line, const PlaneLine& p, uint32_t g, uint32_t m) {
  const VdpRenderOptionsRecord& o = *p.o;
  const uint32_t show =
      On(o.ScrollA) ? (On(o.ScrollALow) ? 1 : 0) | (On(o.ScrollAHigh) ? 2 : 0) : 0;
  const uint32_t rowBase = Vdp.Win_Table + (((p.L >> 3) << (Vdp.Win_Row_Shift & 7)) << 1);
  CellRun& r = cellRun;
  GatherWords(r.tile, rowBase + (g << 1), 0, 0xFFFF, m);
  if (show == 3) {
    DecodeWholeCells<Isa, Interlace, false>(r, m, m, p.L & 7, 0);
  } else {
    DecodeCells<Interlace, false>(r, m, p.L & 7, 0);
  }
  if (lineReads.track) {
    MarkRange(rowBase + (g << 1), m << 1);
    MarkRows<Isa>(r, m);
  }
  uint16_t* out = line + 8 + 8 * g;
  const uint32_t shown16 = ShownByPriority16(show);
  if (show == 3) {
    DrawWholeCells<Isa, SH>(out, r, m);
    return;
  }
  for (uint32_t i = 0; i < m; ++i, out += 8) {
    const uint32_t pri16 = r.pri16[i];
    if (!((shown16 >> pri16) & 1)) continue;
    DrawACell<Isa, SH>(out, DecodedRow(r.addr[i]), r.rot[i], r.attr16[i], pri16, kKeepAll);
  }
}

}  // namespace
}  // namespace vdp_parts
