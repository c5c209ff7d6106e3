// The sprites of one line: the records on the line found, chosen against the
// line's limits (with the kept choices), and drawn over the planes. Part of
// the layers (vdp_render_layers.h includes it after vdp_render_planes.h,
// inside each instruction-set namespace; no include guard). Not a header to
// include elsewhere.


// Bit i set: record i (0 to last) is on line L.
inline void RecordsOnLine(int32_t L, uint32_t last, uint64_t bits[2]) {
  uint64_t b[2] = {0, 0};
#if defined(KIVO_VDP_LAYERS_AVX2)
  // Sixteen records per compare; two compares packed per mask (the packing
  // interleaves their halves, the permutation puts them back in order).
  const __m256i line = _mm256_set1_epi16(static_cast<int16_t>(L));
  auto off = [&](int g) {
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(spriteRows.y + 16 * g));
    const __m256i e =
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(spriteRows.endY + 16 * g));
    return _mm256_or_si256(_mm256_cmpgt_epi16(y, line), _mm256_cmpgt_epi16(line, e));
  };
  auto mask = [](__m256i a, __m256i c) {
    return ~static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_permute4x64_epi64(_mm256_packs_epi16(a, c), 0xD8)));
  };
  b[0] = mask(off(0), off(1)) | static_cast<uint64_t>(mask(off(2), off(3))) << 32;
  b[1] = mask(off(4), _mm256_setzero_si256()) & 0xFFFF;
#else
#if defined(KIVO_VDP_SSE2)
  if (Sse2Forms()) {
    const __m128i line = _mm_set1_epi16(static_cast<int16_t>(L));
    const __m128i* y = reinterpret_cast<const __m128i*>(spriteRows.y);
    const __m128i* e = reinterpret_cast<const __m128i*>(spriteRows.endY);
    // Off the line: Y > L or L > end Y; 16 records per mask.
    auto off = [&](int g) {
      return _mm_or_si128(_mm_cmpgt_epi16(y[g], line), _mm_cmpgt_epi16(line, e[g]));
    };
    uint64_t m = 0;
    for (int g = 0; g < 10; g += 2) {
      const uint32_t packed =
          static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(off(g), off(g + 1))));
      m = static_cast<uint64_t>(~packed & 0xFFFF);
      b[0] |= g < 8 ? m << (8 * g) : 0;
      b[1] |= g == 8 ? m : 0;
    }
  } else
#endif
  {
    for (uint32_t i = 0; i < 80; ++i) {
      if (spriteRows.y[i] <= L && L <= spriteRows.endY[i]) b[i >> 6] |= 1ull << (i & 63);
    }
  }
#endif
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
__attribute__((always_inline)) inline bool QuickChoice(int32_t L, int32_t hPixels, int32_t cells,
                                                      uint64_t bits[2], uint64_t chosen[2]) {
  const uint32_t last = std::min<uint32_t>(VdpSpriteList.LastIndex, 79);
  RecordsOnLine(L, last, bits);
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
// VdpLineSprites, the overflow bit set; true when it set it.
bool SelectOneByOne(int32_t hPixels, int32_t cells, const uint64_t bits[2]) {
  const bool limit = On(VdpRenderOptions.SpriteLimit);
  int32_t budget = cells;
  bool first = true, overflowed = false;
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
      if (rest) {
        Vdp.Status |= kVdpStatusOverflow;
        overflowed = true;
      }
      return true;
    }
    return false;
  };
  uint64_t low = bits[0], high = bits[1];
  while (low) {
    const uint32_t i = static_cast<uint32_t>(std::countr_zero(low));
    low &= low - 1;
    if (choose(i, low | high)) goto done;
  }
  while (high) {
    const uint32_t i = 64 + static_cast<uint32_t>(std::countr_zero(high));
    high &= high - 1;
    if (choose(i, high)) goto done;
  }
done:
  VdpLineSprites.Count = count;
  return overflowed;
}

// Chooses the line's sprites into VdpLineSprites and sets the overflow bit;
// true when it set it.
bool SelectSprites(int32_t L, int32_t hPixels, int32_t cells) {
  uint64_t bits[2], chosen[2];
  if (!QuickChoice(L, hPixels, cells, bits, chosen)) return SelectOneByOne(hPixels, cells, bits);
  uint32_t count = 0;
  for (uint64_t b = chosen[0]; b; b &= b - 1)
    VdpLineSprites.Index[count++] = static_cast<uint32_t>(std::countr_zero(b));
  for (uint64_t b = chosen[1]; b; b &= b - 1)
    VdpLineSprites.Index[count++] = 64 + static_cast<uint32_t>(std::countr_zero(b));
  VdpLineSprites.Count = count;
  return false;
}

// The first count of 80 indices (each below 80) kept as bytes, and taken
// back (with AVX2 eight per step, the rest of the step's eight too).
inline void KeepIndices(uint8_t* to, const uint32_t* from, uint32_t count) {
#if defined(KIVO_VDP_LAYERS_AVX2)
  for (uint32_t i = 0; i < count; i += 8) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
    // Words, then bytes: each 128-bit half holds its four indices.
    const __m256i bytes = _mm256_packus_epi16(_mm256_packus_epi32(x, x), _mm256_setzero_si256());
    const __m128i both = _mm_unpacklo_epi32(_mm256_castsi256_si128(bytes), _mm256_extracti128_si256(bytes, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(to + i), both);
  }
#else
  for (uint32_t i = 0; i < count; ++i) to[i] = static_cast<uint8_t>(from[i]);
#endif
}
inline void TakeIndices(uint32_t* to, const uint8_t* from, uint32_t count) {
#if defined(KIVO_VDP_LAYERS_AVX2)
  for (uint32_t i = 0; i < count; i += 8) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + i),
                        _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from + i))));
  }
#else
  for (uint32_t i = 0; i < count; ++i) to[i] = from[i];
#endif
}

// Line L's kept choice (VdpShortcuts.KeptSpriteChoice) and the key of what
// it would have to have read besides the line: null where no choice is kept.
inline KeptChoice* KeptChoiceOf(int32_t L, int32_t cells, uint32_t& key) {
  if (!VdpShortcuts.KeptSpriteChoice || static_cast<uint32_t>(L) >= static_cast<uint32_t>(kLineBufferLines))
    return nullptr;
  key = std::min<uint32_t>(VdpSpriteList.LastIndex, 79) | (VdpRenderOptions.SpriteLimit & 1) << 7 |
        static_cast<uint32_t>(cells) << 8;
  return &keptChoices[L];
}
// Takes the kept choice into VdpLineSprites when it still serves; true then.
inline bool TakeKeptChoice(const KeptChoice& k, uint32_t key) {
  if (k.serial != spriteChoiceSerial || k.key != key) return false;
  const uint32_t count = k.count;
  VdpLineSprites.Count = count;
  TakeIndices(VdpLineSprites.Index, k.index, count);
  if (k.overflowed) Vdp.Status |= kVdpStatusOverflow;
  return true;
}
// Keeps the choice in VdpLineSprites (made afresh; overflowed: it set the
// overflow bit).
inline void KeepChoice(KeptChoice& k, uint32_t key, bool overflowed) {
  const uint32_t count = std::min<uint32_t>(VdpLineSprites.Count, 80);
  KeepIndices(k.index, VdpLineSprites.Index, count);
  k.count = static_cast<uint8_t>(count);
  k.overflowed = overflowed;
  k.key = key;
  k.serial = spriteChoiceSerial;
}

// SelectSprites, or what line L chose the last time from the same list
// with the same limit switch and width (VdpShortcuts.KeptSpriteChoice).
inline void ChooseSprites(int32_t L, int32_t hPixels, int32_t cells) {
  uint32_t key = 0;
  KeptChoice* k = KeptChoiceOf(L, cells, key);
  if (k == nullptr) {
    SelectSprites(L, hPixels, cells);
    return;
  }
  if (TakeKeptChoice(*k, key)) return;
  KeepChoice(*k, key, SelectSprites(L, hPixels, cells));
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
template <bool SH, bool High, bool Operators>
inline V8 DrawSpriteCell(uint16_t* out, V8 v, V8 value) {
  return DrawSpriteCellV<V8, SH, High, Operators>(out, v, value);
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

#if defined(KIVO_VDP_LAYERS_AVX2)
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

// DrawSpriteCell of two neighbouring cells.
template <bool SH, bool High, bool Operators>
inline V16 DrawSpriteCell2(uint16_t* out, V16 v, V16 value) {
  return DrawSpriteCellV<V16, SH, High, Operators>(out, v, value);
}

// The pixel values of two pattern rows (row0 in lanes 0-7), mirrored with
// the multipliers of a flipped sprite.
inline V16 SpritePixels2(uint32_t row0, uint32_t row1, uint32_t rot, __m256i multipliers) {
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
inline void SpritePixels4(uint32_t a, uint32_t delta, uint32_t cells, uint32_t flip, V16& v0, V16& v1) {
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
#endif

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

// Notes for the line cache the VRAM blocks of `cells` pattern rows from a
// at steps of delta.
inline void MarkSpriteBlocks(uint32_t a, uint32_t cells, uint32_t delta) {
  for (uint32_t i = 0; i < cells; ++i, a += delta) lineReads.blocks |= 1ull << ((a & 0xFFFF) >> 10);
}

// The sprites of a line outside shadow/highlight mode without boxes: both
// priority rules as one by masks (the bits of the word below that keep a
// pixel from being drawn, the marker bits that it leaves where it is not
// drawn), the collisions gathered over the line.
template <bool Interlace>
void DrawSpritesPlain(uint16_t* line, int32_t L, int32_t hPixels, uint32_t swap, uint32_t always,
                      uint32_t show) {
  static constexpr V8 kValue[4] = {SplatConst(0x2100), SplatConst(0x2110), SplatConst(0x2120),
                                   SplatConst(0x2130)};
  // By the rule (low, high).
  static constexpr V8 kBlock[2] = {SplatConst(kSpriteBit | kHighPlane), SplatConst(kSpriteBit)};
  static constexpr V8 kMark[2] = {SplatConst(kSpriteBit), SplatConst(0)};
#if defined(KIVO_VDP_LAYERS_AVX2)
  static constexpr V8 kMultipliers[2] = {{1, 16, 256, 4096, 1, 16, 256, 4096},
                                         {4096, 256, 16, 1, 4096, 256, 16, 1}};
#endif
  const uint32_t count = std::min<uint32_t>(VdpLineSprites.Count, 80);
  constexpr uint32_t kSize = Interlace ? 1 : 0;
  const uint32_t wide = hPixels == 320 ? 1 : 0;
  const bool exactWidth = hPixels == 320 || hPixels == 256;
  V8 collision{};
#if defined(KIVO_VDP_LAYERS_AVX2)
  V16 collision2{};
#endif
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
    uint32_t a = SpriteRowAddress<Interlace>(d, L);
    uint16_t* out = line + d.outOffset;
    if (lineReads.track) MarkSpriteBlocks(a, static_cast<uint32_t>(end - first), delta);
    const V8 value = kValue[(tile >> 13) & 3];
    const V8 block = kBlock[high], mark = kMark[high];
    int32_t i = first;
#if defined(KIVO_VDP_LAYERS_AVX2)
    if (i + 2 <= end) {
      const V8 m = At<V8>(kMultipliers, rot);
      const V16 value2 = Join(value, value), block2 = Join(block, block), mark2 = Join(mark, mark);
      const __m256i m2 = reinterpret_cast<__m256i>(Join(m, m));
      for (; i + 2 <= end; i += 2, a += 2 * delta, out += 16) {
        const uint32_t row0 = RowAt(a), row1 = RowAt(a + delta);
        if ((row0 | row1) == 0) continue;
        collision2 |= MergePlainSpriteCell(out, SpritePixels2(row0, row1, rot, m2), value2, block2, mark2);
      }
    }
#endif
    for (; i < end; ++i, a += delta, out += 8) {
      const uint32_t row = RowAt(a);
      if (row == 0) continue;
      collision |= MergePlainSpriteCell(out, PixelsRot(row, rot), value, block, mark);
    }
  }
  bool collided = Any(collision & Splat(kSpriteBit));
#if defined(KIVO_VDP_LAYERS_AVX2)
  const __m256i hit = reinterpret_cast<__m256i>(collision2 & Splat16(kSpriteBit));
  collided |= !_mm256_testz_si256(hit, hit);
#endif
  if (collided) {
    Vdp.Status |= kVdpStatusCollision;
    lineReads.collided = true;
  }
}

#if defined(KIVO_VDP_LAYERS_AVX2)
// DrawSpritesPlain with each sprite's part of the line taken straight from
// its plain drawing values (spritePlains): its four cells' rows read at
// once and shuffled into the places of its cells on screen (the others
// left transparent), spread and drawn as four cells whose words lie in the
// line. Indices past 79 are taken modulo 80. No branch by sprite but the
// loop's. ByBits: the sprites are the records whose bits are set in chosen
// (0-63, 64-79), listed into VdpLineSprites as they are drawn.
template <bool Interlace, bool Track, bool ByBits = false>
void DrawSpritesPlainAvx2Of(uint16_t* line, int32_t L, uint32_t wide, uint32_t swap, uint32_t always,
                            const uint64_t* chosen = nullptr) {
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
    for (uint64_t b = chosen[0]; b; b &= b - 1) {
      const uint32_t index = static_cast<uint32_t>(std::countr_zero(b));
      VdpLineSprites.Index[n++] = index;
      draw(index);
    }
    for (uint64_t b = chosen[1]; b; b &= b - 1) {
      const uint32_t index = 64 + static_cast<uint32_t>(std::countr_zero(b));
      VdpLineSprites.Index[n++] = index;
      draw(index);
    }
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

// The plain sprites with AVX2 (the blocks they read noted for the line
// cache while lineReads.track is set); a width other than 256 or 320, or a
// rule switched off: DrawSpritesPlain.
template <bool Interlace>
void DrawSpritesPlainAvx2(uint16_t* line, int32_t L, int32_t hPixels, uint32_t swap,
                          uint32_t always, uint32_t show) {
  if ((hPixels != 320 && hPixels != 256) || show != 3) {
    DrawSpritesPlain<Interlace>(line, L, hPixels, swap, always, show);
    return;
  }
  const uint32_t wide = hPixels == 320 ? 1 : 0;
  if (lineReads.track)
    DrawSpritesPlainAvx2Of<Interlace, true>(line, L, wide, swap, always);
  else
    DrawSpritesPlainAvx2Of<Interlace, false>(line, L, wide, swap, always);
}
#endif

template <bool SH, bool Interlace>
void DrawSprites(uint16_t* line, int32_t L, int32_t hPixels) {
  const VdpRenderOptionsRecord& o = VdpRenderOptions;
  if (!On(o.Sprites)) return;
  if (!SH && !On(o.SpritesBoxing)) {
#if defined(KIVO_VDP_LAYERS_AVX2)
    DrawSpritesPlainAvx2<Interlace>(line, L, hPixels, On(o.SwapSprites) ? 1 : 0,
                                    o.AlwaysShowSprites != 0 ? 1 : 0,
                                    (On(o.SpritesLow) ? 1 : 0) | (On(o.SpritesHigh) ? 2 : 0));
    return;
#endif
    DrawSpritesPlain<Interlace>(line, L, hPixels, On(o.SwapSprites) ? 1 : 0,
                                o.AlwaysShowSprites != 0 ? 1 : 0,
                                (On(o.SpritesLow) ? 1 : 0) | (On(o.SpritesHigh) ? 2 : 0));
    return;
  }
  const uint32_t swap = On(o.SwapSprites) ? 1 : 0;
  const uint32_t always = o.AlwaysShowSprites != 0 ? 1 : 0;
  const bool boxing = On(o.SpritesBoxing);
  // Bit 0: the low-priority rule drawn, bit 1: the high-priority rule.
  const uint32_t show = (On(o.SpritesLow) ? 1 : 0) | (On(o.SpritesHigh) ? 2 : 0);
  static constexpr V8 kValue[4] = {SplatConst(0x2100), SplatConst(0x2110), SplatConst(0x2120),
                                   SplatConst(0x2130)};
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
    const V8 value = kValue[(tile >> 13) & 3];  // 0x2100 and the palette
    const uint32_t rot = (tile >> 7) & 16;      // 16 when horizontally flipped
    const uint32_t delta = d.delta[kSize];
    const uint32_t address = SpriteRowAddress<Interlace>(d, L);
    // One loop per priority rule.
    auto cells = [&]<bool High, bool Operators>() {
      V8 collision{};
      uint16_t* out = line + d.outOffset;
      uint32_t a = address;
      if (lineReads.track) MarkSpriteBlocks(a, static_cast<uint32_t>(end - first), delta);
      if (!boxing) {
#if defined(KIVO_VDP_LAYERS_AVX2)
        if (d.outOffset <= kLineBufferWidth - 32) {
          // The words of four cells lie in the line: drawn as four cells at
          // once, the lanes past the sprite's cells transparent (their
          // words stored back as they are).
          V16 v0, v1;
          SpritePixels4(a, delta, static_cast<uint32_t>(end - first), rot >> 4, v0, v1);
          const uint16_t* lanes = kCellLanes[end - first].data();
          const V16 value2 = Join(value, value);
          const V16 hit = (DrawSpriteCell2<SH, High, Operators>(out, v0 & Load16(lanes), value2) |
                           DrawSpriteCell2<SH, High, Operators>(out + 16, v1 & Load16(lanes + 16), value2)) &
                          Splat16(kSpriteBit);
          return !_mm256_testz_si256(reinterpret_cast<__m256i>(hit), reinterpret_cast<__m256i>(hit));
        }
#endif
        int32_t i = first;
#if defined(KIVO_VDP_LAYERS_AVX2)
        if (i + 2 <= end) {
          const __m256i m = rot ? _mm256_setr_epi16(4096, 256, 16, 1, 4096, 256, 16, 1, 4096, 256,
                                                    16, 1, 4096, 256, 16, 1)
                                : _mm256_setr_epi16(1, 16, 256, 4096, 1, 16, 256, 4096, 1, 16,
                                                    256, 4096, 1, 16, 256, 4096);
          const V16 value2 = Join(value, value);
          V16 collision2{};
          for (; i + 2 <= end; i += 2, a += 2 * delta, out += 16) {
            const uint32_t row0 = RowAt(a), row1 = RowAt(a + delta);
            if ((row0 | row1) == 0) continue;
            collision2 |= DrawSpriteCell2<SH, High, Operators>(
                out, SpritePixels2(row0, row1, rot, m), value2);
          }
          const __m256i hit = reinterpret_cast<__m256i>(collision2 & Splat16(kSpriteBit));
          if (!_mm256_testz_si256(hit, hit)) collision |= Splat(kSpriteBit);
        }
#endif
        for (; i < end; ++i, a += delta, out += 8) {
          const uint32_t row = RowAt(a);
          if (row == 0) continue;
          collision |= DrawSpriteCell<SH, High, Operators>(out, PixelsRot(row, rot), value);
        }
      } else {
        const uint32_t r = static_cast<uint32_t>(L - d.y);
        const bool edgeRow = r == 0 || r == 8 * d.vCells - 1;
        for (int32_t i = first; i < end; ++i, a += delta, out += 8) {
          V8 v = PixelsRot(RowAt(a), rot);
          if (edgeRow) v = Splat(1);
          if (i == 0) v[0] = 1;
          if (i == d.width - 1) v[7] = 1;
          collision |= DrawSpriteCell<SH, High, Operators>(out, v, value);
        }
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
// shadow/highlight mode without boxes, with AVX2, and where the choice is
// made afresh and need not take the records one by one, the chosen records
// are drawn straight from their bits (VdpLineSprites filled as they are).
template <bool SH, bool Interlace>
inline void ChooseAndDrawSprites(uint16_t* line, int32_t L, int32_t hPixels, int32_t cells,
                                 bool spritesChosen) {
#if defined(KIVO_VDP_LAYERS_AVX2)
  const VdpRenderOptionsRecord& o = VdpRenderOptions;
  if (!SH && !spritesChosen && On(o.Sprites) && !On(o.SpritesBoxing) && On(o.SpritesLow) &&
      On(o.SpritesHigh)) {
    // A choice kept from before that still serves is taken as ChooseSprites
    // takes it; a choice made afresh is kept as ChooseSprites keeps it.
    uint32_t key = 0;
    KeptChoice* kept = KeptChoiceOf(L, cells, key);
    if (kept != nullptr && TakeKeptChoice(*kept, key)) {
      DrawSprites<SH, Interlace>(line, L, hPixels);
      return;
    }
    uint64_t bits[2], chosen[2];
    bool overflowed = false;
    if (QuickChoice(L, hPixels, cells, bits, chosen)) {
      // (QuickChoice takes only the widths 256 and 320.)
      const uint32_t wide = hPixels == 320 ? 1 : 0, swap = On(o.SwapSprites) ? 1 : 0,
                     always = o.AlwaysShowSprites != 0 ? 1 : 0;
      if (lineReads.track)
        DrawSpritesPlainAvx2Of<Interlace, true, true>(line, L, wide, swap, always, chosen);
      else
        DrawSpritesPlainAvx2Of<Interlace, false, true>(line, L, wide, swap, always, chosen);
    } else {
      overflowed = SelectOneByOne(hPixels, cells, bits);
      DrawSprites<SH, Interlace>(line, L, hPixels);
    }
    if (kept != nullptr) KeepChoice(*kept, key, overflowed);
    return;
  }
#endif
  if (!spritesChosen) ChooseSprites(L, hPixels, cells);
  DrawSprites<SH, Interlace>(line, L, hPixels);
}

// The line's chosen sprites drawn alone over the planes and window already in
// the row, as the last step of DrawLineLayers draws them.
inline void DrawChosenSprites(uint16_t* line, uint32_t lineNum, bool shadowHighlight, bool interlace) {
  const int32_t hPixels = Vdp.H_Cells >= 40 ? 320 : 256;
  const int32_t L = static_cast<int32_t>(lineNum);
  if (shadowHighlight) {
    if (interlace)
      DrawSprites<true, true>(line, L, hPixels);
    else
      DrawSprites<true, false>(line, L, hPixels);
  } else {
    if (interlace)
      DrawSprites<false, true>(line, L, hPixels);
    else
      DrawSprites<false, false>(line, L, hPixels);
  }
}
