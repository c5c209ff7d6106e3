// The planes and the window of one line: the name-table rows and cells read,
// their pattern rows decoded and drawn into the line's pixel words. Part of
// the layers (vdp_render_layers.h includes it, inside each instruction-set
// namespace; no include guard). Not a header to include elsewhere.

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
  typedef uint16_t V16 __attribute__((vector_size(32)));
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

// The entry of a table of vectors, or of 32-bit words, at a byte offset.
template <typename T>
inline T At(const void* table, uint32_t offset) {
  T v;
  std::memcpy(&v, static_cast<const char*>(table) + offset, sizeof v);
  return v;
}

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
// While lineReads.track is set, the VRAM blocks that the line reads are
// gathered into lineReads.blocks: a byte range, or the pattern rows of a run.
inline void MarkRange(uint32_t start, uint32_t bytes) {
  if (bytes == 0) return;
  const uint32_t first = (start & 0xFFFF) >> 10, last = ((start + bytes - 1) & 0xFFFF) >> 10;
  for (uint32_t b = first;; b = (b + 1) & 63) {
    lineReads.blocks |= 1ull << b;
    if (b == last) break;
  }
}
inline void MarkRows(const CellRun& r, uint32_t count) {
  uint64_t m = 0;
  uint32_t i = 0;
#if defined(KIVO_VDP_LAYERS_AVX2)
  // Four cells per vector of 64-bit lanes.
  __m256i bits = _mm256_setzero_si256();
  const __m256i one = _mm256_set1_epi64x(1);
  for (; i + 4 <= count; i += 4) {
    const __m256i block = _mm256_srli_epi64(
        _mm256_cvtepu16_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r.addr + i))), 10);
    bits = _mm256_or_si256(bits, _mm256_sllv_epi64(one, block));
  }
  const __m128i half = _mm_or_si128(_mm256_castsi256_si128(bits), _mm256_extracti128_si256(bits, 1));
  m = static_cast<uint64_t>(_mm_cvtsi128_si64(half)) |
      static_cast<uint64_t>(_mm_extract_epi64(half, 1));
#endif
  for (; i < count; ++i) m |= 1ull << (r.addr[i] >> 10);
  lineReads.blocks |= m;
}

// A row's eight pixel values in screen order, mirrored when rot is 16: each
// lane holds one half of the row and a multiplier that lifts its pixel's
// nibble to bits 12-15; a mirrored row takes its halves swapped (the
// rotation) and the nibbles of each half in reverse (the second
// multipliers). No branch, so that mixed flips cost nothing extra.
inline V8 PixelsRot(uint32_t host, uint32_t rot) {
  static constexpr V8 kMultipliers[2] = {{1, 16, 256, 4096, 1, 16, 256, 4096},
                                         {4096, 256, 16, 1, 4096, 256, 16, 1}};
  // rot is 0 or 16 (decoded so, or taken as tile bit 11 moved to bit 4).
  const uint32_t h = std::rotl(host, static_cast<int>(rot));
  V8 m;
  std::memcpy(&m, reinterpret_cast<const char*>(kMultipliers) + rot, sizeof m);
#if defined(KIVO_VDP_SSE2)
  if (Sse2Forms()) {
    __m128i x = _mm_cvtsi32_si128(static_cast<int>(h));
    x = _mm_unpacklo_epi16(x, x);    // lo lo hi hi
    x = _mm_shuffle_epi32(x, 0x50);  // lo lo lo lo hi hi hi hi
    return (reinterpret_cast<V8>(x) * m) >> 12;
  }
#endif
  const uint16_t lo = static_cast<uint16_t>(h), hi = static_cast<uint16_t>(h >> 16);
  return (V8{lo, lo, lo, lo, hi, hi, hi, hi} * m) >> 12;
}

#if defined(KIVO_VDP_LAYERS_AVX2)
// Two cells side by side: sixteen pixel words, the first cell's in lanes
// 0-7.
typedef uint16_t V16 __attribute__((vector_size(32)));
inline V16 Load16(const uint16_t* p) { return LoadV<V16>(p); }
inline void Store16(uint16_t* p, V16 v) { StoreV(p, v); }
inline V16 Splat16(uint32_t x) { return SplatV<V16>(x); }
inline V16 Join(V8 a, V8 b) {
  return reinterpret_cast<V16>(
      _mm256_set_m128i(reinterpret_cast<__m128i>(b), reinterpret_cast<__m128i>(a)));
}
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
inline void ForCellPairs(const CellRun& r, uint32_t i, uint32_t pairs, F&& f) {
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

// Every cell pair of the first n cells of the run: f(out, pixels, values)
// with out advancing by 16 words per pair; returns the words passed.
template <typename F>
inline uint32_t DrawCellPairs(uint16_t* out, const CellRun& r, uint32_t n, F&& f) {
  const uint32_t pairs = n / 2;
  for (uint32_t g = 0; g < pairs; g += 4, out += 64) {
    ForCellPairs(r, 2 * g, std::min(pairs - g, 4u),
                 [&](uint32_t k, V16 v, V16 value) { f(out + 16 * k, v, value); });
  }
  return 16 * pairs;
}
#endif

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
template <bool Interlace, bool Column>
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
#if defined(KIVO_VDP_LAYERS_AVX2)
        // The words gathered into a vector and stored at once, so that the
        // decoding's vector load of them takes the store as it is.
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
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(r.tile + i),
                            _mm256_set_m128i(eight(1), eight(0)));
#else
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
#endif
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

// A plane's cells of a line gathered and decoded (count at most 41).
template <bool Interlace, bool Column>
inline void FetchPlaneCells(CellRun& r, const PlaneLine& p, uint32_t table, uint32_t c, int k,
                            uint32_t planeB, uint32_t count, uint32_t y, uint32_t swap4) {
  GatherPlaneCells<Interlace, Column>(r, p, table, c, k, planeB, count);
  DecodeCells<Interlace, Column>(r, count, y, swap4);
}

// The name-table part a plane's line reads (its row, or the whole table with
// column V-scroll) and the pattern rows of its cells.
template <bool Interlace, bool Column>
void MarkPlane(const CellRun& r, const PlaneLine& p, uint32_t table, uint32_t planeB,
               uint32_t count) {
  const uint32_t rowBytes = 2u << p.widthShift;
  if constexpr (Column) {
    MarkRange(table, rowBytes * (p.rowMask + 1));
  } else {
    MarkRange(table + RowOffset(p, p.L + VScrollFull<Interlace>(planeB)), rowBytes);
  }
  MarkRows(r, count);
}

template <bool SH, bool Interlace, bool Column>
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
#if defined(KIVO_VDP_LAYERS_AVX2)
  GatherPlaneCells<Interlace, Column>(r, p, Vdp.ScrB_Table, start & p.colMask,
                                      static_cast<int>(start & 1) - 2, 1, count);
  DecodeScreenRowsAvx2<Interlace, Column>(r, count, count & ~1u, y, swap4, keep[0], keep[1],
                                          SH ? 0x4140 : 0x100, 0x300);
#else
  FetchPlaneCells<Interlace, Column>(r, p, Vdp.ScrB_Table, start & p.colMask,
                                     static_cast<int>(start & 1) - 2, 1, count, y, swap4);
#endif
  if (lineReads.track) MarkPlane<Interlace, Column>(r, p, Vdp.ScrB_Table, 1, count);
  // Rows of a hidden priority read as transparent (keep by priority * 16).
  const uint32_t keep16[5] = {keep[0], 0, 0, 0, keep[1]};
  uint16_t* out = line + f;  // screen x = f - 8
  uint32_t i = 0;
#if defined(KIVO_VDP_LAYERS_AVX2)
  {
    const uint32_t words = DrawCellPairs(out, r, count, [](uint16_t* at, V16 v, V16 value2) {
      const V16 transparent = Mask16(v == 0);
      if constexpr (SH) {
        // Cleared words: 0x4040 under a low priority cell.
        const V16 clear = Mask16((value2 & Splat16(0x200)) == 0) & Splat16(0x4040);
        Store16(at, (transparent & clear) | (~transparent & (value2 | v)));
      } else {
        Store16(at, (value2 | v) & ~transparent);
      }
    });
    out += words;
    i = words / 8;
  }
#endif
  for (; i < count; ++i, out += 8) {
    const uint32_t pri16 = r.pri16[i];
    const uint32_t row = DecodedRow(r.addr[i]) & At<uint32_t>(keep16, pri16);
    const V8 v = PixelsRot(row, r.rot[i]);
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
template <bool SH>
inline void DrawACell(uint16_t* out, uint32_t row, uint32_t rot, uint32_t attr16, uint32_t pri16,
                      V8 keep) {
  if constexpr (SH) {
    // Both priority rules are computed and one is chosen by mask.
    V8 w = Load8(out);
    const V8 highMask = At<V8>(kMaskSplat16, pri16);
    w &= ~(highMask & Splat(0x4040));
    if (row != 0) {
      const V8 v = PixelsRot(row, rot) & keep;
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
    const V8 v = PixelsRot(row, rot) & keep;
    const V8 take = Mask((w & At<V8>(kPlaneABlock16, pri16)) == 0) & ~Mask(v == 0);
    const V8 n = At<V8>(kPlaneAValue.data(), attr16) | v;
    Store8(out, w ^ ((w ^ n) & take));
  }
}

#if defined(KIVO_VDP_LAYERS_AVX2)
// DrawACell of two neighbouring cells, all their pixels kept. Without a
// branch: a cell with a transparent row leaves its words as DrawACell does
// (in shadow/highlight mode a high cell still clears their shadow bits).
template <bool SH>
inline void DrawACell2(uint16_t* out, V16 v, V16 value) {
  const V16 opaque = ~Mask16(v == 0);
  V16 w = Load16(out);
  if constexpr (SH) {
    const V16 highMask = Mask16((value & Splat16(0x200)) != 0);
    w &= ~(highMask & Splat16(0x4040));
    const V16 carried = (w & Splat16(0xFF00)) | ((w >> 8) & Splat16(0x40));
    const V16 n = value | v | (carried & ~highMask);
    // A high cell is blocked by nothing, a low one by a high plane pixel.
    const V16 take = Mask16((w & ~value & Splat16(kHighPlane)) == 0) & opaque;
    Store16(out, (take & n) | (~take & w));
  } else {
    const V16 take = Mask16((w & ~value & Splat16(kHighPlane)) == 0) & opaque;
    const V16 n = value | v;
    Store16(out, w ^ ((w ^ n) & take));
  }
}
#endif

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
template <bool Interlace, bool PerCellY>
inline void DecodeWholeCells(CellRun& r, uint32_t count, uint32_t n, uint32_t y, uint32_t swap4) {
#if defined(KIVO_VDP_LAYERS_AVX2)
  DecodeScreenRowsAvx2<Interlace, PerCellY>(r, count, n & ~1u, y, swap4, ~0u, ~0u, 0x100, 0x300);
#else
  (void)n;
  DecodeCells<Interlace, PerCellY>(r, count, y, swap4);
#endif
}

// The first n cells of the run (decoded by DecodeWholeCells) drawn whole at
// out, both priorities shown; returns where the next cell goes.
template <bool SH>
inline uint16_t* DrawWholeCells(uint16_t* out, CellRun& r, uint32_t n) {
  uint32_t i = 0;
#if defined(KIVO_VDP_LAYERS_AVX2)
  {
    const uint32_t words = DrawCellPairs(
        out, r, n, [](uint16_t* at, V16 v, V16 value) { DrawACell2<SH>(at, v, value); });
    out += words;
    i = words / 8;
  }
#endif
  for (; i < n; ++i, out += 8)
    DrawACell<SH>(out, DecodedRow(r.addr[i]), r.rot[i], r.attr16[i], r.pri16[i], kKeepAll);
  return out;
}

template <bool SH, bool Interlace, bool Column>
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
  GatherPlaneCells<Interlace, Column>(r, p, Vdp.ScrA_Table, (start + a) & p.colMask,
                                      static_cast<int>(a + (start & 1)) - 2, 0, count);
  const uint32_t y = (p.L + VScrollFull<Interlace>(0)) & 7;
  if (show == 3) {
    DecodeWholeCells<Interlace, Column>(r, count, n, y, swap4);
  } else {
    DecodeCells<Interlace, Column>(r, count, y, swap4);
  }
  if (lineReads.track) MarkPlane<Interlace, Column>(r, p, Vdp.ScrA_Table, 0, count);
  uint16_t* out = line + 8 * a + f;  // screen x = 8a + f - 8
  // The last cell shows only its first 8 - f pixels.
  const V8 keepLast = KeepFirst(8 - f);
  const uint32_t shown16 = ShownByPriority16(show);
  if (show == 3) {
    out = DrawWholeCells<SH>(out, r, n);
    DrawACell<SH>(out, DecodedRow(r.addr[n]), r.rot[n], r.attr16[n], r.pri16[n], keepLast);
    return;
  }
  for (uint32_t i = 0; i < count; ++i, out += 8) {
    const uint32_t pri16 = r.pri16[i];
    if (!((shown16 >> pri16) & 1)) continue;
    DrawACell<SH>(out, DecodedRow(r.addr[i]), r.rot[i], r.attr16[i], pri16,
                  i < n ? kKeepAll : keepLast);
  }
}

template <bool SH, bool Interlace>
void DrawWindow(uint16_t* line, const PlaneLine& p, uint32_t g, uint32_t m) {
  const VdpRenderOptionsRecord& o = *p.o;
  const uint32_t show =
      On(o.ScrollA) ? (On(o.ScrollALow) ? 1 : 0) | (On(o.ScrollAHigh) ? 2 : 0) : 0;
  const uint32_t rowBase = Vdp.Win_Table + (((p.L >> 3) << (Vdp.Win_Row_Shift & 7)) << 1);
  CellRun& r = cellRun;
  GatherWords(r.tile, rowBase + (g << 1), 0, 0xFFFF, m);
  if (show == 3) {
    DecodeWholeCells<Interlace, false>(r, m, m, p.L & 7, 0);
  } else {
    DecodeCells<Interlace, false>(r, m, p.L & 7, 0);
  }
  if (lineReads.track) {
    MarkRange(rowBase + (g << 1), m << 1);
    MarkRows(r, m);
  }
  uint16_t* out = line + 8 + 8 * g;
  const uint32_t shown16 = ShownByPriority16(show);
  if (show == 3) {
    DrawWholeCells<SH>(out, r, m);
    return;
  }
  for (uint32_t i = 0; i < m; ++i, out += 8) {
    const uint32_t pri16 = r.pri16[i];
    if (!((shown16 >> pri16) & 1)) continue;
    DrawACell<SH>(out, DecodedRow(r.addr[i]), r.rot[i], r.attr16[i], pri16, kKeepAll);
  }
}
