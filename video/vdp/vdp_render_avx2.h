// The layers' steps written with AVX2 intrinsics, and the traits that give
// them to the layers' templates (Avx2Isa). Included only by
// vdp_render_avx2.cpp, inside its region compiled for AVX2
// (KIVO_TARGET_AVX2_BEGIN), after the headers every build shares.
#pragma once
#include <immintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "video/vdp/vdp_render_vectors.h"

namespace vdp_parts {
namespace {

inline V16 Load16(const uint16_t* p) { return LoadV<V16>(p); }
inline void Store16(uint16_t* p, V16 v) { StoreV(p, v); }
inline V16 Splat16(uint32_t x) { return SplatV<V16>(x); }
template <typename M>
inline V16 Mask16(M m) {
  return MaskV<V16>(m);
}

// Decodes the run's count cells as DecodeCells does and fills the row and
// value words of the first `rows` (those drawn in pairs; at least count
// rounded down to even, up to count): rows of a hidden priority (keep by priority,
// all ones or zero) read as transparent; each row is stored with its bytes
// in screen order (the first pixel in the high nibble of byte 0), flipped
// rows with their nibbles reversed; the value is the priority's word (low,
// high) with the palette.
template <bool Interlace, bool PerCellY>
inline void DecodeScreenRowsAvx2(CellRun& r, uint32_t count, uint32_t rows, uint32_t y,
                                 uint32_t swap4, uint32_t keepLow, uint32_t keepHigh, uint32_t low,
                                 uint32_t high) {
  // A row's bytes hold pixels 2-3, 0-1, 6-7, 4-5; mirrored, 7-6, 5-4, 3-2
  // and 1-0 come from bytes 2, 3, 0 and 1 with their nibbles swapped.
  const __m256i straight = _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1,
                                            0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
  const __m256i mirror = _mm256_setr_epi8(2, 3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13, 2,
                                          3, 0, 1, 6, 7, 4, 5, 10, 11, 8, 9, 14, 15, 12, 13);
  const __m256i nibbles = _mm256_set1_epi32(0x0F0F0F0F);
  const __m256i kLow = _mm256_set1_epi32(static_cast<int>(keepLow));
  const __m256i kHigh = _mm256_set1_epi32(static_cast<int>(keepHigh));
  const bool keepAll = (keepLow & keepHigh) == ~0u;
  const V16 ySplat = Splat16(y), swap = Splat16(swap4), vLow = Splat16(low), vHigh = Splat16(high);
  auto half = [](V16 v, int h) {
    const __m256i x = reinterpret_cast<__m256i>(v);
    return h ? _mm256_extracti128_si256(x, 1) : _mm256_castsi256_si128(x);
  };
  // Sixteen cells decoded per step (the run's arrays hold 48), their rows
  // eight at a time.
  for (uint32_t i = 0; i < count; i += 16) {
    const V16 t = Load16(r.tile + i);
    const V16 yy = PerCellY ? Load16(r.y + i) : ySplat;
    const V16 fy = yy ^ ((V16{} - ((t >> 12) & 1)) & 7);
    const V16 addr = Interlace ? (t << 6) + (fy << 3) : (t << 5) + (fy << 2);
    const V16 rot = ((t >> 11) & 1) << 4;
    const V16 a = (t >> 13) ^ swap;
    const V16 attr16 = a << 4, pri16 = (a & 4) << 2;
    Store16(r.addr + i, addr);
    Store16(r.rot + i, rot);
    Store16(r.attr16 + i, attr16);
    Store16(r.pri16 + i, pri16);
    const V16 isHigh = Mask16(pri16 != 0);
    const V16 flipped = Mask16(rot != 0);
    Store16(r.value + i, (attr16 & Splat16(0x30)) | SelectV(isHigh, vHigh, vLow));
    for (int h = 0; h < 2; ++h) {
      const int l = 8 * h;
      if (i + l >= rows) break;
      // The rows by plain loads (a vector gather of them costs more).
      __m256i row = _mm256_setr_epi32(
          static_cast<int>(DecodedRow(addr[l])), static_cast<int>(DecodedRow(addr[l + 1])),
          static_cast<int>(DecodedRow(addr[l + 2])), static_cast<int>(DecodedRow(addr[l + 3])),
          static_cast<int>(DecodedRow(addr[l + 4])), static_cast<int>(DecodedRow(addr[l + 5])),
          static_cast<int>(DecodedRow(addr[l + 6])), static_cast<int>(DecodedRow(addr[l + 7])));
      if (!keepAll) {
        row = _mm256_and_si256(
            row, _mm256_blendv_epi8(kLow, kHigh, _mm256_cvtepi16_epi32(half(isHigh, h))));
      }
      const __m128i flips = half(flipped, h);
      if (_mm_testz_si128(flips, flips)) {
        row = _mm256_shuffle_epi8(row, straight);
      } else {
        const __m256i b = _mm256_shuffle_epi8(row, mirror);
        const __m256i mirrored =
            _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(b, 4), nibbles),
                            _mm256_slli_epi32(_mm256_and_si256(b, nibbles), 4));
        row = _mm256_blendv_epi8(_mm256_shuffle_epi8(row, straight), mirrored,
                                 _mm256_cvtepi16_epi32(flips));
      }
      _mm256_store_si256(reinterpret_cast<__m256i*>(r.row + i + l), row);
    }
  }
}

// The cell pairs of cells i to i + 7 (i a multiple of 8, their rows and
// values filled by DecodeScreenRowsAvx2): f(k, pixels, values) for the
// first `pairs` pairs (1-4), pair k being cells i + 2k (lanes 0-7) and
// i + 2k + 1.
template <typename F>
inline void ForCellPairsAvx2(const CellRun& r, uint32_t i, uint32_t pairs, F&& f) {
  const __m256i row = _mm256_load_si256(reinterpret_cast<const __m256i*>(r.row + i));
  const __m256i low4 = _mm256_set1_epi8(0x0F);
  const __m256i hi = _mm256_and_si256(_mm256_srli_epi16(row, 4), low4);
  const __m256i lo = _mm256_and_si256(row, low4);
  // Pixels in byte order: cells 0-1 and 4-5, cells 2-3 and 6-7.
  const __m256i a = _mm256_unpacklo_epi8(hi, lo), b = _mm256_unpackhi_epi8(hi, lo);
  const __m256i values =
      _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(r.value + i)));
  auto value = [&](int k) {
    const char c0 = static_cast<char>(4 * k), c1 = static_cast<char>(4 * k + 1),
               c2 = static_cast<char>(4 * k + 2), c3 = static_cast<char>(4 * k + 3);
    return reinterpret_cast<V16>(_mm256_shuffle_epi8(
        values, _mm256_setr_epi8(c0, c1, c0, c1, c0, c1, c0, c1, c0, c1, c0, c1, c0, c1, c0, c1, c2,
                                 c3, c2, c3, c2, c3, c2, c3, c2, c3, c2, c3, c2, c3, c2, c3)));
  };
  f(0, reinterpret_cast<V16>(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(a))), value(0));
  if (pairs > 1) f(1, reinterpret_cast<V16>(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(b))), value(1));
  if (pairs > 2) {
    f(2, reinterpret_cast<V16>(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(a, 1))), value(2));
  }
  if (pairs > 3) {
    f(3, reinterpret_cast<V16>(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(b, 1))), value(3));
  }
}

// MergePlainSpriteCell of two neighbouring cells, the taken pixels blended
// in. Every opaque pixel not taken may be marked with the sprite bit,
// whatever the rule: under the high rule only a word that has it already
// keeps a pixel from being taken.
inline V16 MergeSpriteCellsAvx2(uint16_t* out, V16 v, V16 value, V16 block) {
  const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out));
  const __m256i x = reinterpret_cast<__m256i>(v);
  const __m256i transparent = _mm256_cmpeq_epi16(x, _mm256_setzero_si256());
  const __m256i take = _mm256_andnot_si256(
      transparent, _mm256_cmpeq_epi16(_mm256_and_si256(w, reinterpret_cast<__m256i>(block)), _mm256_setzero_si256()));
  const __m256i kept =
      _mm256_or_si256(w, _mm256_andnot_si256(transparent, _mm256_set1_epi16(static_cast<int16_t>(kSpriteBit))));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                      _mm256_blendv_epi8(kept, _mm256_or_si256(reinterpret_cast<__m256i>(value), x), take));
  return reinterpret_cast<V16>(_mm256_andnot_si256(transparent, w));
}

// The pixel values of two pattern rows (row0 in lanes 0-7), mirrored with
// the multipliers of a flipped sprite.
inline V16 SpritePixels2Avx2(uint32_t row0, uint32_t row1, uint32_t rot, __m256i multipliers) {
  const uint64_t h = static_cast<uint64_t>(std::rotl(row1, static_cast<int>(rot))) << 32 |
                     std::rotl(row0, static_cast<int>(rot));
  __m128i x = _mm_cvtsi64_si128(static_cast<long long>(h));
  x = _mm_unpacklo_epi16(x, x);  // lo0 lo0 hi0 hi0 lo1 lo1 hi1 hi1
  const __m256i y = _mm256_permutevar8x32_epi32(_mm256_castsi128_si256(x),
                                                _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3));
  return reinterpret_cast<V16>(_mm256_srli_epi16(_mm256_mullo_epi16(y, multipliers), 12));
}

// By kind (bits 0-1 the palette, bit 2 the rule, 1 the high one, bit 3 the
// horizontal flip), at the byte offsets of SpritePlainDraw::kindOffset: the
// value (0x2100 and the palette), the bits below that keep a pixel from
// being drawn, and the permutation and multipliers that spread a pair of
// rows over sixteen lanes (each half doubled; swapped and reversed when
// flipped).
struct alignas(32) SpriteKind {
  uint16_t value[16], block[16];
  uint32_t halves[8];
  uint16_t multipliers[16];
};
static_assert(sizeof(SpriteKind) == 128);
inline constexpr auto kSpriteKinds = [] {
  std::array<SpriteKind, 16> k{};
  for (uint32_t i = 0; i < 16; ++i) {
    const uint16_t pal = static_cast<uint16_t>((i & 3) << 4);
    const bool high = (i & 4) != 0;
    const uint32_t flip = (i >> 3) & 1;
    for (uint32_t l = 0; l < 16; ++l) {
      k[i].value[l] = static_cast<uint16_t>(0x2100 | pal);
      k[i].block[l] = high ? kSpriteBit : kSpriteBit | kHighPlane;
      // 1, 16, 256, 4096 per half; reversed when flipped.
      k[i].multipliers[l] = static_cast<uint16_t>(1u << (4 * (flip ? 3 - (l & 3) : (l & 3))));
    }
    for (uint32_t l = 0; l < 8; ++l) k[i].halves[l] = (l >> 1) ^ flip;
  }
  return k;
}();

// A sprite's four pattern rows (as one vector, cell 0 in the low lane) as
// the pixel values of its cells (cells 0-1 in v0) for kind k: each pair's
// halves (each doubled) spread to their lanes, swapped and reversed when
// flipped.
inline void SpreadSpriteRows(__m128i rows, const SpriteKind& k, V16& v0, V16& v1) {
  const __m256i halves = _mm256_load_si256(reinterpret_cast<const __m256i*>(k.halves));
  const __m256i m = _mm256_load_si256(reinterpret_cast<const __m256i*>(k.multipliers));
  const __m256i pair0 = _mm256_permutevar8x32_epi32(_mm256_castsi128_si256(_mm_unpacklo_epi16(rows, rows)), halves);
  const __m256i pair1 = _mm256_permutevar8x32_epi32(_mm256_castsi128_si256(_mm_unpackhi_epi16(rows, rows)), halves);
  v0 = reinterpret_cast<V16>(_mm256_srli_epi16(_mm256_mullo_epi16(pair0, m), 12));
  v1 = reinterpret_cast<V16>(_mm256_srli_epi16(_mm256_mullo_epi16(pair1, m), 12));
}

// The pixel values of four cells whose rows lie at a, a + delta, a + 2 *
// delta and a + 3 * delta (cells 0-1 in v0), horizontally flipped when flip
// is 1. Cells from `cells` (1-4) on read the first cell's row again (their
// lanes are left out), so that no other pattern is read.
inline void SpritePixels4Avx2(uint32_t a, uint32_t delta, uint32_t cells, uint32_t flip, V16& v0, V16& v1) {
  __m128i rows = _mm_cvtsi32_si128(static_cast<int>(RowAt(a)));
  // (The steps masked, not chosen by a branch.)
  rows = _mm_insert_epi32(rows, static_cast<int>(RowAt(a + (delta & (0u - (cells > 1))))), 1);
  rows = _mm_insert_epi32(rows, static_cast<int>(RowAt(a + (2 * delta & (0u - (cells > 2))))), 2);
  rows = _mm_insert_epi32(rows, static_cast<int>(RowAt(a + (3 * delta & (0u - (cells > 3))))), 3);
  // (Any kind with the flip: the spread depends on nothing else.)
  SpreadSpriteRows(rows, kSpriteKinds[8 * flip], v0, v1);
}

// By a sprite's cells on screen (0-4): all ones in the lanes of its cells
// among four.
constexpr auto kCellLanes = [] {
  std::array<std::array<uint16_t, 32>, 5> t{};
  for (uint32_t c = 0; c < 5; ++c)
    for (uint32_t l = 0; l < 8 * c; ++l) t[c][l] = 0xFFFF;
  return t;
}();

// DrawSpritesPlain with each sprite's part of the line taken straight from
// its plain drawing values (spritePlains): its four cells' rows read at
// once and shuffled into the places of its cells on screen (the others
// left transparent), spread and drawn as four cells whose words lie in the
// line. Indices past 79 are taken modulo 80. No branch by sprite but the
// loop's. ByBits: the sprites are the records whose bits are set in chosen
// (0-63, 64-79), listed into VdpLineSprites as they are drawn.
template <bool Interlace, bool Track, bool ByBits>
void DrawSpritesPlainAvx2Of(uint16_t* line, int32_t L, uint32_t wide, uint32_t swap, uint32_t always,
                            const uint64_t* chosen) {
  constexpr uint32_t kSize = Interlace ? 1 : 0;
  constexpr uint32_t kShift = Interlace ? 3 : 2;
  const uint32_t lineRows = static_cast<uint32_t>(L) << kShift;
  // The kind's rule bit: the priority swapped, or always the high one.
  const uint32_t swapBits = swap << 9, alwaysBits = always << 9;
  const char* const kinds = reinterpret_cast<const char*>(kSpriteKinds.data());
  V16 collision{};
  auto draw = [&](uint32_t index) __attribute__((always_inline)) {
    const SpritePlainDraw& p = spritePlains[index];
    const SpritePlainDraw::Rows& r = p.rows[kSize];
    const uint32_t a = r.base + (((lineRows ^ r.rowXor) + r.rowAdd) & (31u << kShift));
    if (Track) MarkSpriteBlocks(a, p.cells[wide], r.step[0]);
    const SpriteKind& k =
        *reinterpret_cast<const SpriteKind*>(kinds + ((p.kindOffset ^ swapBits) | alwaysBits));
    __m128i rows = _mm_cvtsi32_si128(static_cast<int>(RowAt(a)));
    rows = _mm_insert_epi32(rows, static_cast<int>(RowAt(a + r.step[0])), 1);
    rows = _mm_insert_epi32(rows, static_cast<int>(RowAt(a + r.step[1])), 2);
    rows = _mm_insert_epi32(rows, static_cast<int>(RowAt(a + r.step[2])), 3);
    rows = _mm_shuffle_epi8(rows, _mm_load_si128(reinterpret_cast<const __m128i*>(p.rowShuffle[wide])));
    V16 v0, v1;
    SpreadSpriteRows(rows, k, v0, v1);
    const V16 value = Load16(k.value), block = Load16(k.block);
    uint16_t* out = line + p.drawOffset;
    collision |= MergeSpriteCellsAvx2(out, v0, value, block) | MergeSpriteCellsAvx2(out + 16, v1, value, block);
  };
  if constexpr (ByBits) {
    uint32_t n = 0;
    ForEachRecord(chosen, [&](uint32_t index) {
      VdpLineSprites.Index[n++] = index;
      draw(index);
    });
    VdpLineSprites.Count = n;
  } else {
    const uint32_t count = std::min<uint32_t>(VdpLineSprites.Count, 80);
    for (uint32_t n = 0; n < count; ++n) {
      uint32_t index = VdpLineSprites.Index[n];
      if (index >= 80) [[unlikely]]
        index %= 80;
      draw(index);
    }
  }
  // (Without a branch: it waits for every sprite's words.)
  const __m256i hit = reinterpret_cast<__m256i>(collision & Splat16(kSpriteBit));
  const uint32_t collided = _mm256_testz_si256(hit, hit) ? 0 : 1;
  Vdp.Status |= kVdpStatusCollision & (0u - collided);
  lineReads.collided |= collided != 0;
}


// The traits of the AVX2 build of the layers.
struct Avx2Isa {
  static constexpr bool kAvx2 = true;

  // A pattern row's halves, each in four lanes (lo lo lo lo hi hi hi hi).
  static V8 RowHalves(uint32_t h) {
    __m128i x = _mm_cvtsi32_si128(static_cast<int>(h));
    x = _mm_unpacklo_epi16(x, x);    // lo lo hi hi
    x = _mm_shuffle_epi32(x, 0x50);  // lo lo lo lo hi hi hi hi
    return reinterpret_cast<V8>(x);
  }

  // The 1 KB blocks of the pattern rows of the run's cells, four cells per
  // vector of 64-bit lanes, as many fours as count holds; i: the cells done.
  static uint64_t RowBlocksByFours(const CellRun& r, uint32_t count, uint32_t& i) {
    __m256i bits = _mm256_setzero_si256();
    const __m256i one = _mm256_set1_epi64x(1);
    for (i = 0; i + 4 <= count; i += 4) {
      const __m256i block =
          _mm256_srli_epi64(_mm256_cvtepu16_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r.addr + i))), 10);
      bits = _mm256_or_si256(bits, _mm256_sllv_epi64(one, block));
    }
    const __m128i half = _mm_or_si128(_mm256_castsi256_si128(bits), _mm256_extracti128_si256(bits, 1));
    return static_cast<uint64_t>(_mm_cvtsi128_si64(half)) | static_cast<uint64_t>(_mm_extract_epi64(half, 1));
  }

  // Sixteen name-table words at the addresses a (wrapped, even) stored at
  // to: gathered into a vector and stored at once, so that the decoding's
  // vector load of them takes the store as it is.
  static void GatherWords16(uint16_t* to, V16 a) {
    auto word = [](uint16_t at) {
      uint16_t w;
      std::memcpy(&w, &Vram[at], 2);
      return static_cast<int>(w);
    };
    auto eight = [&](int h) {
      __m128i x = _mm_cvtsi32_si128(word(a[8 * h]));
      x = _mm_insert_epi16(x, word(a[8 * h + 1]), 1);
      x = _mm_insert_epi16(x, word(a[8 * h + 2]), 2);
      x = _mm_insert_epi16(x, word(a[8 * h + 3]), 3);
      x = _mm_insert_epi16(x, word(a[8 * h + 4]), 4);
      x = _mm_insert_epi16(x, word(a[8 * h + 5]), 5);
      x = _mm_insert_epi16(x, word(a[8 * h + 6]), 6);
      return _mm_insert_epi16(x, word(a[8 * h + 7]), 7);
    };
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_set_m128i(eight(1), eight(0)));
  }

  template <bool Interlace, bool PerCellY>
  static void DecodeScreenRows(CellRun& r, uint32_t count, uint32_t rows, uint32_t y, uint32_t swap4,
                               uint32_t keepLow, uint32_t keepHigh, uint32_t low, uint32_t high) {
    DecodeScreenRowsAvx2<Interlace, PerCellY>(r, count, rows, y, swap4, keepLow, keepHigh, low, high);
  }
  template <typename F>
  static void ForCellPairs(const CellRun& r, uint32_t i, uint32_t pairs, F&& f) {
    ForCellPairsAvx2(r, i, pairs, f);
  }

  // Bit i set: record i is on line L (Y <= L <= end Y). Sixteen records per
  // compare; two compares packed per mask (the packing interleaves their
  // halves, the permutation puts them back in order).
  static void RecordsOnLine(int32_t L, uint64_t b[2]) {
    const __m256i line = _mm256_set1_epi16(static_cast<int16_t>(L));
    auto off = [&](int g) {
      const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(spriteRows.y + 16 * g));
      const __m256i e = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(spriteRows.endY + 16 * g));
      return _mm256_or_si256(_mm256_cmpgt_epi16(y, line), _mm256_cmpgt_epi16(line, e));
    };
    auto mask = [](__m256i a, __m256i c) {
      return ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_permute4x64_epi64(_mm256_packs_epi16(a, c), 0xD8)));
    };
    b[0] = mask(off(0), off(1)) | static_cast<uint64_t>(mask(off(2), off(3))) << 32;
    b[1] = mask(off(4), _mm256_setzero_si256()) & 0xFFFF;
  }

  // The pixel values of two pattern rows of a sprite (row0 in lanes 0-7),
  // mirrored where rot is 16.
  static V16 SpritePixels2(uint32_t row0, uint32_t row1, uint32_t rot) {
    const __m256i m = _mm256_load_si256(reinterpret_cast<const __m256i*>(kSpriteKinds[(rot >> 4) * 8].multipliers));
    return SpritePixels2Avx2(row0, row1, rot, m);
  }
  static void SpritePixels4(uint32_t a, uint32_t delta, uint32_t cells, uint32_t flip, V16& v0, V16& v1) {
    SpritePixels4Avx2(a, delta, cells, flip, v0, v1);
  }
  // The lanes of a sprite's cells on screen (0-4) among four cells.
  static const uint16_t* CellLanes(uint32_t cells) { return kCellLanes[cells].data(); }

  template <bool Interlace, bool Track, bool ByBits>
  static void DrawPlainSprites(uint16_t* line, int32_t L, uint32_t wide, uint32_t swap, uint32_t always,
                               const uint64_t* chosen) {
    DrawSpritesPlainAvx2Of<Interlace, Track, ByBits>(line, L, wide, swap, always, chosen);
  }
};

}  // namespace
}  // namespace vdp_parts
