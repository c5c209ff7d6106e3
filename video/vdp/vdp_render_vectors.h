// The renderer's portable vectors (GCC vector extensions: any target builds
// them): eight 16-bit lanes (V8) and sixteen (V16, two cells side by side),
// with their loads, stores, splats, masks and selects; and what every layer
// reads: pattern rows, the cells of a stretch, the VRAM blocks a line reads.
// With them the baseline build's instruction-set traits (BaseIsa; the AVX2
// build's are in vdp_render_avx2.h).
//
// Internal to each file that includes it (an anonymous namespace): the
// layers are built once for the baseline instruction set and once for AVX2
// hosts, each in a file of its own, and no function of one build stands in
// for the other's.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

#include "video/vdp/vdp_render.h"
#include "video/vdp/vdp_render_parts.h"

namespace vdp_parts {
namespace {

// Eight pixel words, or eight pixels of a pattern row, in one vector.
typedef uint16_t V8 __attribute__((vector_size(16)));
// Two cells side by side: sixteen pixel words, the first cell's in lanes 0-7.
typedef uint16_t V16 __attribute__((vector_size(32)));

// Loads, stores, splats, masks and selects for a vector of either width.
template <typename V>
inline V LoadV(const uint16_t* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
template <typename V>
inline void StoreV(uint16_t* p, V v) {
  std::memcpy(p, &v, sizeof v);
}
template <typename V>
inline V SplatV(uint32_t x) {
  return V{} + static_cast<uint16_t>(x);
}
// A comparison result (all ones or zero per lane) as a mask.
template <typename V, typename M>
inline V MaskV(M m) {
  return reinterpret_cast<V>(m);
}
template <typename V>
inline V SelectV(V mask, V a, V b) {
  return (mask & a) | (~mask & b);
}
template <typename V>
inline bool AnyV(V v) {
  uint64_t h[sizeof v / 8];
  std::memcpy(h, &v, sizeof h);
  uint64_t any = 0;
  for (const uint64_t w : h) any |= w;
  return any != 0;
}
inline V8 Load8(const uint16_t* p) { return LoadV<V8>(p); }
inline void Store8(uint16_t* p, V8 v) { StoreV(p, v); }
inline V8 Splat(uint32_t x) { return SplatV<V8>(x); }
template <typename M>
inline V8 Mask(M m) {
  return MaskV<V8>(m);
}
inline V8 Select(V8 mask, V8 a, V8 b) { return SelectV(mask, a, b); }
inline bool Any(V8 v) { return AnyV(v); }

// Vectors of values that tiles select at run time, read from memory rather
// than broadcast for every cell.
constexpr V8 SplatConst(uint16_t h) { return V8{h, h, h, h, h, h, h, h}; }

// The entry of a table of vectors, or of 32-bit words, at a byte offset.
template <typename T>
inline T At(const void* table, uint32_t offset) {
  T v;
  std::memcpy(&v, static_cast<const char*>(table) + offset, sizeof v);
  return v;
}

// A pattern row is read as one 32-bit host value: its low half holds pixels
// 0-3 (pixel 0 in bits 12-15), its high half pixels 4-7.
// The pattern row at a VRAM address.
inline uint32_t RowAt(uint32_t addr) {
  uint32_t host;
  std::memcpy(&host, &Vram[addr & 0xFFFC], 4);
  return host;
}
// The pattern row at a decoded address (a multiple of 4 below 64 KB).
inline uint32_t DecodedRow(uint16_t addr) {
  uint32_t host;
  std::memcpy(&host, &Vram[addr], 4);
  return host;
}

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

// While lineReads.track is set, the VRAM blocks that the line reads are
// gathered into lineReads.blocks: a byte range, or the pattern rows of
// `cells` cells from a at steps of delta.
inline void MarkRange(uint32_t start, uint32_t bytes) {
  if (bytes == 0) return;
  const uint32_t first = (start & 0xFFFF) >> 10, last = ((start + bytes - 1) & 0xFFFF) >> 10;
  for (uint32_t b = first;; b = (b + 1) & 63) {
    lineReads.blocks |= 1ull << b;
    if (b == last) break;
  }
}
inline void MarkSpriteBlocks(uint32_t a, uint32_t cells, uint32_t delta) {
  for (uint32_t i = 0; i < cells; ++i, a += delta) lineReads.blocks |= 1ull << ((a & 0xFFFF) >> 10);
}

// f(i) for each record i whose bit is set in bits (records 0-63 in bits[0],
// 64-79 in bits[1]), in order.
template <typename F>
inline void ForEachRecord(const uint64_t bits[2], F&& f) {
  for (uint32_t half = 0; half < 2; ++half)
    for (uint64_t b = bits[half]; b; b &= b - 1) f(64 * half + static_cast<uint32_t>(std::countr_zero(b)));
}

// The instruction-set traits of the baseline build of the layers: the
// portable forms, and, where the x86 forms are built, the records on a line
// with SSE2 intrinsics, taken at vector level 1 and up.
struct BaseIsa {
  static constexpr bool kAvx2 = false;
  static bool Sse2() {
#if defined(KIVO_VDP_SSE2)
    return VdpSimdLevel >= 1;
#else
    return false;
#endif
  }

  // A pattern row's halves, each in four lanes (lo lo lo lo hi hi hi hi).
  static V8 RowHalves(uint32_t h) {
    const uint16_t lo = static_cast<uint16_t>(h), hi = static_cast<uint16_t>(h >> 16);
    return V8{lo, lo, lo, lo, hi, hi, hi, hi};
  }

  // Bit i set: record i is on line L (Y <= L <= end Y).
  static void RecordsOnLine(int32_t L, uint64_t b[2]) {
    b[0] = b[1] = 0;
#if defined(KIVO_VDP_SSE2)
    if (Sse2()) {
      const __m128i line = _mm_set1_epi16(static_cast<int16_t>(L));
      const __m128i* y = reinterpret_cast<const __m128i*>(spriteRows.y);
      const __m128i* e = reinterpret_cast<const __m128i*>(spriteRows.endY);
      // Off the line: Y > L or L > end Y; 16 records per mask.
      auto off = [&](int g) { return _mm_or_si128(_mm_cmpgt_epi16(y[g], line), _mm_cmpgt_epi16(line, e[g])); };
      for (int g = 0; g < 10; g += 2) {
        const uint32_t packed = static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(off(g), off(g + 1))));
        const uint64_t m = static_cast<uint64_t>(~packed & 0xFFFF);
        b[0] |= g < 8 ? m << (8 * g) : 0;
        b[1] |= g == 8 ? m : 0;
      }
      return;
    }
#endif
    for (uint32_t i = 0; i < 80; ++i) {
      if (spriteRows.y[i] <= L && L <= spriteRows.endY[i]) b[i >> 6] |= 1ull << (i & 63);
    }
  }
};

// A row's eight pixel values in screen order, mirrored when rot is 16: each
// lane holds one half of the row and a multiplier that lifts its pixel's
// nibble to bits 12-15; a mirrored row takes its halves swapped (the
// rotation) and the nibbles of each half in reverse (the second
// multipliers). No branch, so that mixed flips cost nothing extra.
template <typename Isa>
inline V8 PixelsRot(uint32_t host, uint32_t rot) {
  static constexpr V8 kMultipliers[2] = {{1, 16, 256, 4096, 1, 16, 256, 4096}, {4096, 256, 16, 1, 4096, 256, 16, 1}};
  // rot is 0 or 16 (decoded so, or taken as tile bit 11 moved to bit 4).
  const uint32_t h = std::rotl(host, static_cast<int>(rot));
  V8 m;
  std::memcpy(&m, reinterpret_cast<const char*>(kMultipliers) + rot, sizeof m);
  return (Isa::RowHalves(h) * m) >> 12;
}

}  // namespace
}  // namespace vdp_parts
