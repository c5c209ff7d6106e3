// The Genesis layers of one line (planes, window, sprites) and the vector
// helpers they use. Included twice by vdp_render.cpp, each time inside a
// namespace of its own: once for the baseline instruction set (the portable
// and SSE2 levels) and once built for AVX2 hosts, where the same code gets three-operand vector forms and
// shifts that leave the flags alone. Not a header to include elsewhere.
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

// Eight pixel words, or eight pixels of a pattern row, in one vector.
typedef uint16_t V8 __attribute__((vector_size(16)));

// Loads, stores, splats, masks and selects for a vector of either width
// (V8, or V16 with AVX2).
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
template <typename V, typename M>
inline V MaskV(M m) {
  return reinterpret_cast<V>(m);
}
template <typename V>
inline V SelectV(V mask, V a, V b) {
  return (mask & a) | (~mask & b);
}
inline V8 Load8(const uint16_t* p) { return LoadV<V8>(p); }
inline void Store8(uint16_t* p, V8 v) { StoreV(p, v); }
inline V8 Splat(uint32_t x) { return SplatV<V8>(x); }
// A comparison result (all ones or zero per lane) as a mask.
template <typename M>
inline V8 Mask(M m) {
  return MaskV<V8>(m);
}
inline V8 Select(V8 mask, V8 a, V8 b) { return SelectV(mask, a, b); }
inline bool Any(V8 v) {
  uint64_t h[2];
  std::memcpy(h, &v, sizeof h);
  return (h[0] | h[1]) != 0;
}

// A pattern row is read as one 32-bit host value: its low half holds pixels
// 0-3 (pixel 0 in bits 12-15), its high half pixels 4-7.

// Vectors of values that tiles select at run time, read from memory rather
// than broadcast for every cell.
constexpr V8 SplatConst(uint16_t h) { return V8{h, h, h, h, h, h, h, h}; }
constexpr V8 kPaletteSplat[4] = {SplatConst(0x00), SplatConst(0x10), SplatConst(0x20),
                                 SplatConst(0x30)};

// ---------------------------------------------------------------------------
// Planes and window.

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
  constexpr W16 kPlaneA = {0, 0, 2, 2, 4, 4, 6, 6, 8, 8, 10, 10, 12, 12, 14, 14};
  constexpr W16 kPlaneB = kPlaneA + 1;
  for (int g = 0; g < 48; g += 16) {
    W16 w;
    std::memcpy(&w, CramVsram.Vsram + g, sizeof w);
    if (Interlace) w >>= 1;
    const W16 ls = line + w;
    const W16 offset = ((ls >> 3) & rowMask) << shift, fine = ls & 7;
    // Column q = g / 2 + l of the pairs at entries 2 + 2q and 3 + 2q.
    const W16 offsetA = __builtin_shuffle(offset, kPlaneA), offsetB = __builtin_shuffle(offset, kPlaneB);
    const W16 fineA = __builtin_shuffle(fine, kPlaneA), fineB = __builtin_shuffle(fine, kPlaneB);
    std::memcpy(v.offset[0] + 2 + g, &offsetA, sizeof offsetA);
    std::memcpy(v.offset[1] + 2 + g, &offsetB, sizeof offsetB);
    std::memcpy(v.fine[0] + 2 + g, &fineA, sizeof fineA);
    std::memcpy(v.fine[1] + 2 + g, &fineB, sizeof fineB);
  }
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

// A tile's attribute index: bit 2 its priority after the swap (swap4 is 0 or
// 4), bits 0-1 its palette line.
inline uint32_t AttrIndex(uint32_t tile, uint32_t swap4) { return ((tile >> 13) & 7) ^ swap4; }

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
// Entries of a table of vectors at byte offsets a (lanes 0-7) and b.
inline V16 JoinAt(const void* table, uint32_t a, uint32_t b) {
  return Join(At<V8>(table, a), At<V8>(table, b));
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


// ---------------------------------------------------------------------------
// Sprites.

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
  if (Vdp.Set3 & 4) {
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
