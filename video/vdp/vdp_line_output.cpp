// The line output and its colour step: a drawn line's pixel words become
// colour codes (the tail, through the tail table built from the line's
// palette) and, where the frame is written as the lines are drawn, frame
// pixels (through the host table that joins the tail table with the shell's
// colour tables).
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "video/vdp/color_tables.h"
#include "video/vdp/vdp.h"
#include "video/vdp/vdp_internal.h"
#include "video/vdp/vdp_render.h"
#include "video/vdp/vdp_render_parts.h"
#include "video/vdp/vdp_render_vectors.h"

using namespace vdp_parts;

namespace {

// The tail's table: the colour code of every combination of pixel word bits
// 0-8 (the CRAM colour, the backdrop for index 0, and the shadow, highlight
// and opaque bits moved to bits 12-14), kept with the palette it was built
// from so that lines of an unchanged palette reuse it; and the palette split
// into its low and high bytes for in-register lookups.
struct TailTable {
  alignas(16) uint16_t palette[64];
  alignas(16) uint16_t code[512];
  alignas(16) uint8_t low[64];
  alignas(16) uint8_t high[64];
  bool valid;
  uint32_t serial;  // counts the rebuilds
};
TailTable tailTable;

// The line the parts step writes: its words (as the layers left them), where
// their colour codes go (the same words, or a kept drawing's) and its frame
// pixels (from the first of those words, at the line's depth).
struct PartsLine {
  const uint16_t* raw;
  uint16_t* codes;
  void* pixels;
};

}  // namespace

// The line's 64 colours as the tail uses them (entry 0 the backdrop).
void vdp_parts::LinePalette(uint16_t* pal) {
  const uint16_t* p = On(VdpRenderOptions.LockPalette) ? LockedCram : CramVsram.Cram;
  for (int k = 0; k < 64; k += 8) Store8(pal + k, Load8(p + k) & Splat(0x0EEE));
  pal[0] = p[Vdp.BG_Color & 0x3F] & 0x0EEE;
}

namespace {

#if defined(KIVO_VDP_AVX2)
// Whether colours 1-63 of p differ from the kept palette's (as the tail
// uses them), sixteen per compare.
__attribute__((target("avx2"))) bool ColorsDifferAvx2(const uint16_t* p, const uint16_t* kept) {
  const __m256i keep = _mm256_set1_epi16(0x0EEE);
  const __m256i* a = reinterpret_cast<const __m256i*>(p);
  const __m256i* b = reinterpret_cast<const __m256i*>(kept);
  __m256i diff = _mm256_and_si256(
      _mm256_xor_si256(_mm256_loadu_si256(a), _mm256_loadu_si256(b)),
      _mm256_and_si256(keep, _mm256_setr_epi16(0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                               -1, -1, -1)));
  for (int k = 1; k < 4; ++k)
    diff = _mm256_or_si256(
        diff, _mm256_and_si256(_mm256_xor_si256(_mm256_loadu_si256(a + k), _mm256_loadu_si256(b + k)),
                               keep));
  return !_mm256_testz_si256(diff, diff);
}
#endif

const TailTable& TailCodes() {
  TailTable& t = tailTable;
  if (t.valid) {
    // The palette compared in place, without making the line's copy: entry
    // 0 (the backdrop) apart, the others eight at a time.
    const uint16_t* p = On(VdpRenderOptions.LockPalette) ? LockedCram : CramVsram.Cram;
    bool differs;
#if defined(KIVO_VDP_AVX2)
    if (VdpSimdLevel >= 2) {
      differs = ColorsDifferAvx2(p, t.palette);
    } else
#endif
    {
      const V8 keep = Splat(0x0EEE);
      V8 diff = (Load8(p) ^ Load8(t.palette)) & keep & V8{0, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF,
                                                           0xFFFF, 0xFFFF, 0xFFFF};
      for (int k = 8; k < 64; k += 8) diff |= (Load8(p + k) ^ Load8(t.palette + k)) & keep;
      differs = Any(diff);
    }
    if (!differs && (p[Vdp.BG_Color & 0x3F] & 0x0EEE) == t.palette[0]) return t;
  }
  alignas(16) uint16_t pal[64];
  LinePalette(pal);
  if (t.valid && std::memcmp(pal, t.palette, sizeof pal) == 0) return t;
  std::memcpy(t.palette, pal, sizeof pal);
  for (uint32_t f = 0; f < 8; ++f) {
    for (int k = 0; k < 64; k += 8) Store8(t.code + 64 * f + k, Load8(pal + k) | Splat(f << 12));
  }
  for (int k = 0; k < 64; ++k) {
    t.low[k] = static_cast<uint8_t>(pal[k]);
    t.high[k] = static_cast<uint8_t>(pal[k] >> 8);
  }
  t.valid = true;
  ++t.serial;
  return t;
}

#if defined(KIVO_VDP_AVX2)
// The colour codes of the AVX2 tails: the palette group tables, and one
// step over thirty-two pixel words (the shuffles work within each 128-bit
// half, which holds the whole palette group; packing and unpacking per half
// keep the pixel order).
struct TailCodesAvx2 {
  __m256i lo[4], hi[4];
};
__attribute__((target("avx2"))) inline void LoadTailCodesAvx2(TailCodesAvx2& c, const TailTable& t) {
  for (int g = 0; g < 4; ++g) {
    c.lo[g] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.low + 16 * g)));
    c.hi[g] = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(t.high + 16 * g)));
  }
}
// The shuffle indices of thirty-two pixel words: their CRAM indices packed
// into bytes (per 128-bit half: eight words of w0, then eight of w1), less
// 16 times the group and biased so that only indices of the group keep bit
// 7 clear.
struct TailIndicesAvx2 {
  __m256i i[4];
};
__attribute__((target("avx2"))) inline TailIndicesAvx2 TailIndicesOfAvx2(__m256i w0, __m256i w1) {
  const __m256i index = _mm256_set1_epi16(0x3F);
  const __m256i bias = _mm256_set1_epi8(0x70), sixteen = _mm256_set1_epi8(16);
  __m256i k = _mm256_packus_epi16(_mm256_and_si256(w0, index), _mm256_and_si256(w1, index));
  TailIndicesAvx2 r;
#pragma GCC unroll 4
  for (int g = 0; g < 4; ++g) {
    r.i[g] = _mm256_adds_epu8(k, bias);
    k = _mm256_sub_epi8(k, sixteen);
  }
  return r;
}
// The low and high bytes of the words' colours, in the order of the indices.
__attribute__((target("avx2"))) inline void TailColorBytesAvx2(const TailCodesAvx2& c, const TailIndicesAvx2& ix,
                                                               __m256i& low, __m256i& high) {
  low = high = _mm256_setzero_si256();
  // (Unrolled, so that the group tables stay in registers.)
#pragma GCC unroll 4
  for (int g = 0; g < 4; ++g) {
    low = _mm256_or_si256(low, _mm256_shuffle_epi8(c.lo[g], ix.i[g]));
    high = _mm256_or_si256(high, _mm256_shuffle_epi8(c.hi[g], ix.i[g]));
  }
}
// The colour codes from those bytes and the words' flags.
__attribute__((target("avx2"))) inline void StoreTailCodesAvx2(__m256i* at, __m256i w0, __m256i w1, __m256i low,
                                                               __m256i high) {
  const __m256i flags = _mm256_set1_epi16(0x1C0);
  const __m256i f0 = _mm256_slli_epi16(_mm256_and_si256(w0, flags), 6);
  const __m256i f1 = _mm256_slli_epi16(_mm256_and_si256(w1, flags), 6);
  _mm256_storeu_si256(at, _mm256_or_si256(_mm256_unpacklo_epi8(low, high), f0));
  _mm256_storeu_si256(at + 1, _mm256_or_si256(_mm256_unpackhi_epi8(low, high), f1));
}
__attribute__((target("avx2"))) inline void TailCodesStepAvx2(const TailCodesAvx2& c, __m256i* at, __m256i w0,
                                                              __m256i w1) {
  __m256i low, high;
  TailColorBytesAvx2(c, TailIndicesOfAvx2(w0, w1), low, high);
  StoreTailCodesAvx2(at, w0, w1, low, high);
}

// Thirty-two pixels per step with AVX2.
__attribute__((target("avx2"))) void ConvertAvx2(uint16_t* px, uint32_t n, const TailTable& t) {
  TailCodesAvx2 codes;
  LoadTailCodesAvx2(codes, t);
  for (uint32_t x = 0; x < n; x += 32) {
    __m256i* at = reinterpret_cast<__m256i*>(px + x);
    const __m256i w0 = _mm256_loadu_si256(at), w1 = _mm256_loadu_si256(at + 1);
    TailCodesStepAvx2(codes, at, w0, w1);
  }
}

#endif

}  // namespace

namespace {

// The tail over the n words at px with the line's table.
void ConvertWith(uint16_t* px, uint32_t n, const TailTable& t) {
  const uint16_t* code = t.code;
#if defined(KIVO_VDP_AVX2)
  if (VdpSimdLevel >= 2 && n % 32 == 0) {
    ConvertAvx2(px, n, t);
    return;
  }
#endif
  // Two pixels per step through one 32-bit read and write.
  for (uint32_t x = 0; x < n; x += 2) {
    uint32_t pair;
    std::memcpy(&pair, px + x, 4);
    pair = code[pair & 0x1FF] | static_cast<uint32_t>(code[(pair >> 16) & 0x1FF]) << 16;
    std::memcpy(px + x, &pair, 4);
  }
}

}  // namespace

void VdpConvertLineColors(uint16_t* line) {
  const uint32_t trim = std::min<uint32_t>(Vdp.H_Trim, 32);
  ConvertWith(line + 8, 2 * (160 - trim), TailCodes());
}

namespace {

// The frame pixel of every pixel word bits 0-8 for the current tail table and
// colour tables: the composition's two lookups in one. Rebuilt when the tail
// table is and when the colour tables change (their writers move
// ColorTablesEpoch).
//
// For the vector forms the eight flag combinations (bits 6-8) fall into
// classes of equal 64-pixel rows (with the usual colour tables the opaque
// bit changes nothing, and neither a shadow nor a highlight nor both). For
// the AVX2 forms the rows are also kept as byte tables, each class's row split
// into its four bytes in groups of 16, each group twice (for both 128-bit
// halves of an AVX2 register). Where each byte of a class's pixels follows
// from one hexadecimal digit of the colour as in the shell's colour tables
// (unless grey): byte 0 from digit 2, byte 1 from digit 1, bytes 2 and 3
// from digit 0, each byte is also kept as a 16-entry table by its digit,
// which one shuffle reads.
struct HostTable {
  alignas(64) uint32_t px32[512];
  alignas(32) uint16_t px16[512];
  alignas(32) uint8_t bytes[8][4][4][32];  // class, byte, group, entry
  alignas(16) uint8_t classOf[16];         // the class of each flag combination
  uint8_t firstOf[8];                      // per class: its first flag combination (its row)
  uint8_t sameByte[8];                     // per class: the bytes equal in all 64 pixels
  alignas(32) uint8_t digitBytes[8][4][32];  // class, byte, digit value (twice)
  bool byDigits;                             // true when every class has them
  uint32_t classes;
  int32_t plainClass;  // the class of the words without shadow and highlight bits, else -1
  uint32_t serial;
  uint32_t epoch;  // ColorTablesEpoch when built
  bool valid32, valid16, validClasses, validBytes;
  // The palette each pixel table was made from (have: made with the colour
  // tables of epoch): a new palette makes only the rows of its changed
  // entries again.
  bool have32, have16;
  uint16_t pal32[64], pal16[64];
};
HostTable hostTable;

template <typename Pixel>
const Pixel* HostPixels(const TailTable& t) {
  HostTable& h = hostTable;
  if (h.serial != t.serial || h.epoch != ColorTablesEpoch) {
    if (h.epoch != ColorTablesEpoch) h.have32 = h.have16 = false;
    h.serial = t.serial;
    h.epoch = ColorTablesEpoch;
    h.valid32 = h.valid16 = h.validClasses = h.validBytes = false;
  }
  // Entry i's rows (its code under each of the eight flag combinations)
  // follow from palette entry i alone.
  if constexpr (sizeof(Pixel) == 4) {
    if (!h.valid32) {
      for (int i = 0; i < 64; ++i) {
        if (h.have32 && h.pal32[i] == t.palette[i]) continue;
        for (int f = 0; f < 8; ++f) h.px32[64 * f + i] = ColorTable32[t.code[64 * f + i] & 0x7FFF];
        h.pal32[i] = t.palette[i];
      }
      h.have32 = h.valid32 = true;
    }
    return h.px32;
  } else {
    if (!h.valid16) {
      for (int i = 0; i < 64; ++i) {
        if (h.have16 && h.pal16[i] == t.palette[i]) continue;
        for (int f = 0; f < 8; ++f) h.px16[64 * f + i] = ColorTable16[t.code[64 * f + i] & 0x7FFF];
        h.pal16[i] = t.palette[i];
      }
      h.have16 = h.valid16 = true;
    }
    return h.px16;
  }
}

// Frame pixels from the colour table for the words of columns c to end.
void RightColumns(uint32_t* dst, const uint16_t* line, int c, int end) {
  for (; c < end; ++c) dst[c] = ColorTable32[line[c] & 0x7FFF];
}

#if defined(KIVO_VDP_AVX2)
// Whether byte b of the 64 pixels px follows from digit d of the line's
// colours; if so its table by that digit into out (digit values no colour
// has left 0).
bool BytesByDigit(const uint32_t* px, const uint16_t* palette, uint32_t b, uint32_t d, uint8_t* out) {
  int16_t byDigit[16];
  std::fill(std::begin(byDigit), std::end(byDigit), int16_t{-1});
  for (int k = 0; k < 64; ++k) {
    const uint32_t digit = (palette[k] >> (4 * d)) & 15;
    const int16_t v = static_cast<int16_t>((px[k] >> (8 * b)) & 0xFF);
    if (byDigit[digit] < 0)
      byDigit[digit] = v;
    else if (byDigit[digit] != v)
      return false;
  }
  for (int k = 0; k < 16; ++k) out[k] = out[16 + k] = static_cast<uint8_t>(std::max<int16_t>(byDigit[k], 0));
  return true;
}

// The four bytes of the 64 pixels px split into groups of 16 (each twice).
__attribute__((target("avx2"))) void GroupBytesAvx2(const uint32_t* px, uint8_t (*bytes)[4][32]) {
  const __m128i split = _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
  for (int g = 0; g < 4; ++g) {
    __m128i x[4];
    for (int j = 0; j < 4; ++j)
      x[j] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(px + 16 * g + 4 * j)), split);
    const __m128i t0 = _mm_unpacklo_epi32(x[0], x[1]), t1 = _mm_unpacklo_epi32(x[2], x[3]);
    const __m128i t2 = _mm_unpackhi_epi32(x[0], x[1]), t3 = _mm_unpackhi_epi32(x[2], x[3]);
    const __m128i plane[4] = {_mm_unpacklo_epi64(t0, t1), _mm_unpackhi_epi64(t0, t1),
                              _mm_unpacklo_epi64(t2, t3), _mm_unpackhi_epi64(t2, t3)};
    for (int b = 0; b < 4; ++b)
      _mm256_store_si256(reinterpret_cast<__m256i*>(bytes[b][g]), _mm256_broadcastsi128_si256(plane[b]));
  }
}

// The digit each byte of the frame pixel follows in the shell's colour tables.
constexpr uint32_t kDigitOfByte[4] = {2, 1, 0, 0};

// Whether the host table's classes are those of tail table t and the
// current colour tables.
inline bool ClassesCurrent(const HostTable& h, const TailTable& t) {
  return h.validClasses && h.valid32 && h.serial == t.serial && h.epoch == ColorTablesEpoch;
}

// The host table with its classes found.
const HostTable& HostClasses(const TailTable& t) {
  HostTable& h = hostTable;
  if (ClassesCurrent(h, t)) return h;
  const uint32_t* px = HostPixels<uint32_t>(t);
  if (h.validClasses) return h;
  h.classes = 0;
  std::memset(h.classOf, 0, sizeof h.classOf);
  std::memset(h.firstOf, 0, sizeof h.firstOf);
  for (uint32_t f = 0; f < 8; ++f) {
    uint32_t c = 0;
    while (c < h.classes && std::memcmp(px + 64 * f, px + 64 * h.firstOf[c], 256) != 0) ++c;
    h.classOf[f] = static_cast<uint8_t>(c);
    if (c == h.classes) h.firstOf[h.classes++] = static_cast<uint8_t>(f);
  }
  h.plainClass = h.classOf[0] == h.classOf[4] ? h.classOf[0] : -1;
  h.validClasses = true;
  return h;
}

// The byte tables by digit made from the colour tables alone, for every
// palette: where, for each flag combination, every byte of the frame pixel
// of every colour follows from its digit, a line's tables are the same
// whatever its palette (a digit value the palette lacks is never looked up),
// and so are its classes when made from the whole colour space (flag
// combinations whose pixels are equal for every colour are equal for every
// palette). Made again when the colour tables change; null when some byte
// does not follow its digit.
struct DigitTableCache {
  uint32_t epoch = ~0u;
  bool usable = false;
  HostTable table;
};
DigitTableCache digitTableCache;

const HostTable* SharedDigitTable() {
  DigitTableCache& d = digitTableCache;
  if (d.epoch == ColorTablesEpoch) return d.usable ? &d.table : nullptr;
  d.epoch = ColorTablesEpoch;
  d.usable = false;
  HostTable& h = d.table;
  h.classes = 0;
  std::memset(h.classOf, 0, sizeof h.classOf);
  std::memset(h.firstOf, 0, sizeof h.firstOf);
  // The colours a line's palette can hold (its digits even), per flag
  // combination.
  auto pixel = [](uint32_t colour, uint32_t f) { return ColorTable32[(colour | f << 12) & 0x7FFF]; };
  auto colourOf = [](uint32_t k) { return (k & 7) << 1 | ((k >> 3) & 7) << 5 | ((k >> 6) & 7) << 9; };
  for (uint32_t f = 0; f < 8; ++f) {
    uint32_t c = 0;
    for (; c < h.classes; ++c) {
      bool same = true;
      for (uint32_t k = 0; k < 512 && same; ++k) same = pixel(colourOf(k), f) == pixel(colourOf(k), h.firstOf[c]);
      if (same) break;
    }
    h.classOf[f] = static_cast<uint8_t>(c);
    if (c == h.classes) h.firstOf[h.classes++] = static_cast<uint8_t>(f);
  }
  h.plainClass = h.classOf[0] == h.classOf[4] ? h.classOf[0] : -1;
  for (uint32_t c = 0; c < h.classes; ++c) {
    for (uint32_t b = 0; b < 4; ++b) {
      const uint32_t d = kDigitOfByte[b];
      int16_t byDigit[16];
      std::fill(std::begin(byDigit), std::end(byDigit), int16_t{-1});
      for (uint32_t k = 0; k < 512; ++k) {
        const uint32_t colour = colourOf(k);
        const uint32_t digit = (colour >> (4 * d)) & 15;
        const int16_t v = static_cast<int16_t>((pixel(colour, h.firstOf[c]) >> (8 * b)) & 0xFF);
        if (byDigit[digit] < 0)
          byDigit[digit] = v;
        else if (byDigit[digit] != v)
          return nullptr;
      }
      for (int k = 0; k < 16; ++k)
        h.digitBytes[c][b][k] = h.digitBytes[c][b][16 + k] = static_cast<uint8_t>(std::max<int16_t>(byDigit[k], 0));
    }
  }
  h.byDigits = true;
  h.validClasses = h.validBytes = true;
  h.valid32 = h.valid16 = false;  // (no pixels: the tables by digit alone)
  d.usable = true;
  return &h;
}

// The host table with its byte tables made: the classes, then the tables by
// digit, and only where some byte does not follow its digit the tables by
// group.
const HostTable& HostBytes(const TailTable& t) {
  if (VdpShortcuts.SharedDigitTables) {
    if (const HostTable* shared = SharedDigitTable()) return *shared;
  }
  HostTable& h = hostTable;
  const uint32_t* px = HostClasses(t).px32;
  if (h.validBytes) return h;
  const uint8_t* first = h.firstOf;
  h.byDigits = true;
  for (uint32_t c = 0; c < h.classes && h.byDigits; ++c) {
    for (uint32_t b = 0; b < 4 && h.byDigits; ++b)
      h.byDigits = BytesByDigit(px + 64 * first[c], t.palette, b, kDigitOfByte[b], h.digitBytes[c][b]);
  }
  if (!h.byDigits) {
    for (uint32_t c = 0; c < h.classes; ++c) {
      const uint32_t* row = px + 64 * first[c];
      uint32_t differ = 0;
      for (int k = 0; k < 64; ++k) differ |= row[k] ^ row[0];
      h.sameByte[c] = 0;
      for (int b = 0; b < 4; ++b)
        if (((differ >> (8 * b)) & 0xFF) == 0) h.sameByte[c] |= static_cast<uint8_t>(1 << b);
      GroupBytesAvx2(row, h.bytes[c]);
    }
  }
  h.validBytes = true;
  return h;
}

// The shuffle indices by digit: the colour's digits 0, 1 and 2.
struct DigitIndicesAvx2 {
  __m256i d[3];
};
__attribute__((target("avx2"), always_inline)) inline DigitIndicesAvx2 DigitIndicesOfAvx2(__m256i low,
                                                                                          __m256i high) {
  const __m256i fifteen = _mm256_set1_epi8(15);
  return {{_mm256_and_si256(low, fifteen), _mm256_and_si256(_mm256_srli_epi16(low, 4), fifteen),
           _mm256_and_si256(high, fifteen)}};
}
// The four bytes of thirty-two pixels (in the order of the indices) as
// class c's byte tables give them.
struct PixelBytesAvx2 {
  __m256i b0, b1, b2, b3;
};
template <bool ByDigits>
__attribute__((target("avx2"), always_inline)) inline __m256i ClassByteAvx2(const HostTable& h, uint32_t c,
                                                                            uint32_t b,
                                                                            const TailIndicesAvx2& ix,
                                                                            const DigitIndicesAvx2& dx) {
  if constexpr (ByDigits) {
    return _mm256_shuffle_epi8(_mm256_load_si256(reinterpret_cast<const __m256i*>(h.digitBytes[c][b])),
                               dx.d[kDigitOfByte[b]]);
  } else {
    const __m256i* g = reinterpret_cast<const __m256i*>(h.bytes[c][b]);
    if (h.sameByte[c] & (1 << b)) return _mm256_load_si256(g);  // (the alpha byte of the usual colour tables)
    return _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(_mm256_load_si256(g), ix.i[0]),
                                           _mm256_shuffle_epi8(_mm256_load_si256(g + 1), ix.i[1])),
                           _mm256_or_si256(_mm256_shuffle_epi8(_mm256_load_si256(g + 2), ix.i[2]),
                                           _mm256_shuffle_epi8(_mm256_load_si256(g + 3), ix.i[3])));
  }
}
template <bool ByDigits>
__attribute__((target("avx2"), always_inline)) inline PixelBytesAvx2 ClassBytesAvx2(const HostTable& h, uint32_t c,
                                                                                    const TailIndicesAvx2& ix,
                                                                                    const DigitIndicesAvx2& dx) {
  return {ClassByteAvx2<ByDigits>(h, c, 0, ix, dx), ClassByteAvx2<ByDigits>(h, c, 1, ix, dx),
          ClassByteAvx2<ByDigits>(h, c, 2, ix, dx), ClassByteAvx2<ByDigits>(h, c, 3, ix, dx)};
}
// The frame pixels of thirty-two pixel words looked up in the host table.
__attribute__((target("avx2"))) void HostTableGatherAvx2(const HostTable& h, uint32_t* dst, __m256i w0,
                                                         __m256i w1) {
  const __m256i mask = _mm256_set1_epi32(0x1FF);
  const int* base = reinterpret_cast<const int*>(h.px32);
  const __m256i w[2] = {w0, w1};
  for (int k = 0; k < 2; ++k) {
    __m256i* out = reinterpret_cast<__m256i*>(dst + 16 * k);
    const __m256i i0 = _mm256_and_si256(_mm256_cvtepu16_epi32(_mm256_castsi256_si128(w[k])), mask);
    const __m256i i1 = _mm256_and_si256(_mm256_cvtepu16_epi32(_mm256_extracti128_si256(w[k], 1)), mask);
    _mm256_storeu_si256(out, _mm256_i32gather_epi32(base, i0, 4));
    _mm256_storeu_si256(out + 1, _mm256_i32gather_epi32(base, i1, 4));
  }
}
// The frame pixels of thirty-two pixel words w0, w1 (their shuffle indices
// ix) into dst: each of the four bytes of the pixel picked from the byte
// tables of the words' class as the colour codes pick theirs, the other
// classes blended in where their words are, then the bytes interleaved into
// pixels. Without the tables by digit, words of three classes or more are
// looked up in the host table at once.
template <bool ByDigits>
__attribute__((target("avx2"), always_inline)) inline void FramePixelsStepAvx2(const HostTable& h, uint32_t* dst,
                                                                               __m256i w0, __m256i w1,
                                                                               const TailIndicesAvx2& ix,
                                                                               __m256i low, __m256i high) {
  DigitIndicesAvx2 dx;
  if constexpr (ByDigits) dx = DigitIndicesOfAvx2(low, high);
  PixelBytesAvx2 p;
  if (h.classes == 1) {
    p = ClassBytesAvx2<ByDigits>(h, 0, ix, dx);
  } else if (h.plainClass >= 0 && _mm256_testz_si256(_mm256_or_si256(w0, w1), _mm256_set1_epi16(0xC0))) {
    // (the words of a line outside shadow/highlight mode)
    p = ClassBytesAvx2<ByDigits>(h, static_cast<uint32_t>(h.plainClass), ix, dx);
  } else {
    const __m256i seven = _mm256_set1_epi16(7);
    const __m256i f = _mm256_packus_epi16(_mm256_and_si256(_mm256_srli_epi16(w0, 6), seven),
                                          _mm256_and_si256(_mm256_srli_epi16(w1, 6), seven));
    const __m256i cls = _mm256_shuffle_epi8(
        _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(h.classOf))), f);
    const uint32_t c0 = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm256_castsi256_si128(cls))) & 0xFF;
    uint32_t rest =
        ~static_cast<uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(cls, _mm256_set1_epi8(static_cast<char>(c0)))));
    p = ClassBytesAvx2<ByDigits>(h, c0, ix, dx);
    if (rest != 0) {
      alignas(32) uint8_t of[32];
      _mm256_store_si256(reinterpret_cast<__m256i*>(of), cls);
      if (!ByDigits) {
        const uint32_t c1 = of[std::countr_zero(rest)];
        const uint32_t in1 = static_cast<uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(cls, _mm256_set1_epi8(static_cast<char>(c1)))));
        if (rest != in1) {
          HostTableGatherAvx2(h, dst, w0, w1);
          return;
        }
      }
      do {
        const uint32_t c = of[std::countr_zero(rest)];
        const __m256i m = _mm256_cmpeq_epi8(cls, _mm256_set1_epi8(static_cast<char>(c)));
        rest &= ~static_cast<uint32_t>(_mm256_movemask_epi8(m));
        const PixelBytesAvx2 q = ClassBytesAvx2<ByDigits>(h, c, ix, dx);
        p.b0 = _mm256_blendv_epi8(p.b0, q.b0, m);
        p.b1 = _mm256_blendv_epi8(p.b1, q.b1, m);
        p.b2 = _mm256_blendv_epi8(p.b2, q.b2, m);
        p.b3 = _mm256_blendv_epi8(p.b3, q.b3, m);
      } while (rest != 0);
    }
  }
  // Per 128-bit half: bytes 0-7 belong to w0, 8-15 to w1.
  const __m256i lo0 = _mm256_unpacklo_epi8(p.b0, p.b1), hi0 = _mm256_unpacklo_epi8(p.b2, p.b3);
  const __m256i lo1 = _mm256_unpackhi_epi8(p.b0, p.b1), hi1 = _mm256_unpackhi_epi8(p.b2, p.b3);
  const __m256i a0 = _mm256_unpacklo_epi16(lo0, hi0), a1 = _mm256_unpackhi_epi16(lo0, hi0);
  const __m256i b0 = _mm256_unpacklo_epi16(lo1, hi1), b1 = _mm256_unpackhi_epi16(lo1, hi1);
  __m256i* out = reinterpret_cast<__m256i*>(dst);
  _mm256_storeu_si256(out, _mm256_permute2x128_si256(a0, a1, 0x20));
  _mm256_storeu_si256(out + 1, _mm256_permute2x128_si256(a0, a1, 0x31));
  _mm256_storeu_si256(out + 2, _mm256_permute2x128_si256(b0, b1, 0x20));
  _mm256_storeu_si256(out + 3, _mm256_permute2x128_si256(b0, b1, 0x31));
}

// The frame pixels of n pixel words (n a multiple of 32).
template <bool ByDigits>
__attribute__((target("avx2"))) void HostPixelsAvx2(uint32_t* dst, const uint16_t* px, uint32_t n,
                                                    const HostTable& h, const TailTable& t) {
  TailCodesAvx2 codes;
  if (ByDigits) LoadTailCodesAvx2(codes, t);
  for (uint32_t x = 0; x < n; x += 32) {
    const __m256i* at = reinterpret_cast<const __m256i*>(px + x);
    const __m256i w0 = _mm256_loadu_si256(at), w1 = _mm256_loadu_si256(at + 1);
    const TailIndicesAvx2 ix = TailIndicesOfAvx2(w0, w1);
    __m256i low = _mm256_setzero_si256(), high = _mm256_setzero_si256();
    if (ByDigits) TailColorBytesAvx2(codes, ix, low, high);
    FramePixelsStepAvx2<ByDigits>(h, dst + x, w0, w1, ix, low, high);
  }
}
void HostPixelsAvx2(uint32_t* dst, const uint16_t* px, uint32_t n, const HostTable& h, const TailTable& t) {
  if (h.byDigits)
    HostPixelsAvx2<true>(dst, px, n, h, t);
  else
    HostPixelsAvx2<false>(dst, px, n, h, t);
}

// The frame pixels and the tail of n pixel words (n a multiple of 32) in one
// pass: each group of words read once, its shuffle indices and colours
// made once for its frame pixels and its colour codes.
template <bool ByDigits>
__attribute__((target("avx2"), always_inline)) inline void FrameAndTailStepAvx2(const TailCodesAvx2& codes,
                                                                                const HostTable& h, uint32_t* dst,
                                                                                __m256i* out, __m256i w0,
                                                                                __m256i w1) {
  const TailIndicesAvx2 ix = TailIndicesOfAvx2(w0, w1);
  __m256i low, high;
  TailColorBytesAvx2(codes, ix, low, high);
  FramePixelsStepAvx2<ByDigits>(h, dst, w0, w1, ix, low, high);
  StoreTailCodesAvx2(out, w0, w1, low, high);
}
template <bool ByDigits>
__attribute__((target("avx2"), always_inline)) inline void FrameAndTailStepAvx2(const TailCodesAvx2& codes,
                                                                                const HostTable& h, uint32_t* dst,
                                                                                uint16_t* px) {
  __m256i* at = reinterpret_cast<__m256i*>(px);
  FrameAndTailStepAvx2<ByDigits>(codes, h, dst, at, _mm256_loadu_si256(at), _mm256_loadu_si256(at + 1));
}
template <bool ByDigits>
__attribute__((target("avx2"))) void FrameAndTailAvx2(uint32_t* dst, uint16_t* px, uint32_t n,
                                                      const HostTable& h, const TailTable& t) {
  TailCodesAvx2 codes;
  LoadTailCodesAvx2(codes, t);
  for (uint32_t x = 0; x < n; x += 32) FrameAndTailStepAvx2<ByDigits>(codes, h, dst + x, px + x);
}
void FrameAndTailAvx2(uint32_t* dst, uint16_t* px, uint32_t n, const HostTable& h, const TailTable& t) {
  if (h.byDigits)
    FrameAndTailAvx2<true>(dst, px, n, h, t);
  else
    FrameAndTailAvx2<false>(dst, px, n, h, t);
}
// The same with the codes of the words at src going to out.
template <bool ByDigits>
__attribute__((target("avx2"))) void FrameAndTailToAvx2(uint32_t* dst, const uint16_t* src, uint16_t* out,
                                                        uint32_t n, const HostTable& h, const TailTable& t) {
  TailCodesAvx2 codes;
  LoadTailCodesAvx2(codes, t);
  for (uint32_t x = 0; x < n; x += 32) {
    const __m256i* at = reinterpret_cast<const __m256i*>(src + x);
    FrameAndTailStepAvx2<ByDigits>(codes, h, dst + x, reinterpret_cast<__m256i*>(out + x), _mm256_loadu_si256(at),
                                   _mm256_loadu_si256(at + 1));
  }
}

// Whether any of the thirty-two words w0, w1 has a colour index of the set
// whose bytes are in `set` (entries 0-7 of each half, index k's bit k % 8 of
// byte k / 8), the bit of each index in `bit`.
__attribute__((target("avx2"), always_inline)) inline bool AnyIndexInAvx2(__m256i w0, __m256i w1, __m256i set,
                                                                          __m256i bit) {
  const __m256i index = _mm256_set1_epi16(0x3F), seven = _mm256_set1_epi8(7);
  const __m256i k = _mm256_packus_epi16(_mm256_and_si256(w0, index), _mm256_and_si256(w1, index));
  const __m256i bytes = _mm256_shuffle_epi8(set, _mm256_and_si256(_mm256_srli_epi16(k, 3), seven));
  const __m256i bits = _mm256_shuffle_epi8(bit, _mm256_and_si256(k, seven));
  return !_mm256_testz_si256(bytes, bits);
}
// The parts step with AVX2 at 32-bit depth (n a multiple of 32) over the
// words at raw: a stretch of 32 words holding no index of `changed` (and,
// Beside, whose words are those of `was`) keeps the codes and frame pixels
// of `from` (copied, Beside, else already in place); the others are made
// into codes and pixels. The count of the stretches kept.
template <bool ByDigits, bool Beside>
__attribute__((target("avx2"))) uint32_t PartsAvx2(const PartsLine& to, const KeptSource& from, uint32_t n,
                                                   uint64_t changed, const HostTable& h, const TailTable& t) {
  TailCodesAvx2 tail;
  LoadTailCodesAvx2(tail, t);
  const __m256i set = _mm256_broadcastsi128_si256(_mm_cvtsi64_si128(static_cast<long long>(changed)));
  const __m256i bit = _mm256_broadcastsi128_si256(_mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32,
                                                                64, -128));
  // (The pointers held apart from the records: the stores cannot move them.)
  const uint16_t* const raw = to.raw;
  uint16_t* const codes = to.codes;
  auto* const pixels = static_cast<uint32_t*>(to.pixels);
  const uint16_t* const fromRaw = from.raw;
  const uint16_t* const fromCodes = from.codes;
  const auto* const fromPixels = static_cast<const uint32_t*>(from.pixels);
  uint32_t kept = 0;
  for (uint32_t x = 0; x < n; x += 32) {
    const __m256i* at = reinterpret_cast<const __m256i*>(raw + x);
    const __m256i w0 = _mm256_loadu_si256(at), w1 = _mm256_loadu_si256(at + 1);
    bool keep;
    if constexpr (Beside) {
      const __m256i* was = reinterpret_cast<const __m256i*>(fromRaw + x);
      const __m256i same = _mm256_and_si256(_mm256_cmpeq_epi16(w0, _mm256_loadu_si256(was)),
                                            _mm256_cmpeq_epi16(w1, _mm256_loadu_si256(was + 1)));
      keep = _mm256_movemask_epi8(same) == -1 && (changed == 0 || !AnyIndexInAvx2(w0, w1, set, bit));
    } else {
      keep = changed != ~uint64_t{0} && !AnyIndexInAvx2(w0, w1, set, bit);
    }
    if (keep) {
      ++kept;
      if constexpr (Beside) {
        const __m256i* c = reinterpret_cast<const __m256i*>(fromCodes + x);
        __m256i* co = reinterpret_cast<__m256i*>(codes + x);
        const __m256i c0 = _mm256_loadu_si256(c), c1 = _mm256_loadu_si256(c + 1);
        const __m256i* q = reinterpret_cast<const __m256i*>(fromPixels + x);
        __m256i* qo = reinterpret_cast<__m256i*>(pixels + x);
        const __m256i q0 = _mm256_loadu_si256(q), q1 = _mm256_loadu_si256(q + 1);
        const __m256i q2 = _mm256_loadu_si256(q + 2), q3 = _mm256_loadu_si256(q + 3);
        _mm256_storeu_si256(co, c0);
        _mm256_storeu_si256(co + 1, c1);
        _mm256_storeu_si256(qo, q0);
        _mm256_storeu_si256(qo + 1, q1);
        _mm256_storeu_si256(qo + 2, q2);
        _mm256_storeu_si256(qo + 3, q3);
      }
      continue;
    }
    FrameAndTailStepAvx2<ByDigits>(tail, h, pixels + x, reinterpret_cast<__m256i*>(codes + x), w0, w1);
  }
  return kept;
}
#endif

// Line l of the frame from its pixel words (before the tail converts them):
// the converted part through the host table, the columns right of it (words
// the tail leaves as they are) through the colour table as the composition
// does.
template <typename Pixel>
void LineToFrame(Pixel* dst, const uint16_t* line, uint32_t n, const TailTable& t,
                 const Pixel* colors, int end) {
  const Pixel* table = HostPixels<Pixel>(t);
  uint32_t x = 0;
#if defined(KIVO_VDP_AVX2)
  if constexpr (sizeof(Pixel) == 4) {
    if (VdpSimdLevel >= 2) {
      const uint32_t m = n & ~31u;
      HostPixelsAvx2(dst + 8, line + 8, m, HostBytes(t), t);
      x = m;
    }
  }
#endif
  for (; x < n; ++x) dst[8 + x] = table[line[8 + x] & 0x1FF];
  for (int c = 8 + static_cast<int>(n); c < end; ++c) dst[c] = colors[line[c] & 0x7FFF];
}

}  // namespace

std::array<bool, kLineBufferLines> vdp_parts::composedAtLine{};

namespace {

template <typename Pixel>
inline void BlackFromEnd(Pixel* dst, int end) {
  if (end == kLineBufferWidth) return;
  static const Pixel kBlack[8] = {};
  std::memcpy(dst + kFrameEndKeeps, kBlack, sizeof kBlack);
}

}  // namespace

void vdp_parts::LineOutputWords(uint32_t L, bool depth32, uint16_t* line, int end, uint32_t n) {
  const TailTable& t = TailCodes();
#if defined(KIVO_VDP_AVX2)
  if (depth32 && VdpSimdLevel >= 2 && n % 32 == 0) {
    uint32_t* dst = FrameBuffer32 + LineOffsetTable[L];
    // The columns right of the converted part first: the tail leaves their
    // words as they are.
    RightColumns(dst, line, 8 + static_cast<int>(n), end);
    BlackFromEnd(dst, end);
    FrameAndTailAvx2(dst + 8, line + 8, n, HostBytes(t), t);
    return;
  }
#endif
  if (depth32) {
    LineToFrame(FrameBuffer32 + LineOffsetTable[L], line, n, t, ColorTable32, end);
    BlackFromEnd(FrameBuffer32 + LineOffsetTable[L], end);
  } else {
    LineToFrame(FrameBuffer16 + LineOffsetTable[L], line, n, t, ColorTable16, end);
    BlackFromEnd(FrameBuffer16 + LineOffsetTable[L], end);
  }
  ConvertWith(line + 8, n, t);
}

namespace {

// The parts step in plain steps (PartsAvx2's, at either depth).
template <typename Pixel, bool Beside>
uint32_t PartsWith(const PartsLine& to, const KeptSource& from, uint32_t n, uint64_t changed, const TailTable& t) {
  const Pixel* table = HostPixels<Pixel>(t);
  auto* pixels = static_cast<Pixel*>(to.pixels);
  const auto* fromPixels = static_cast<const Pixel*>(from.pixels);
  uint32_t kept = 0;
  for (uint32_t x = 0; x < n; x += 32) {
    const uint32_t end = std::min(n, x + 32);
    uint64_t holds = 0;
    bool same = changed != ~uint64_t{0};
    for (uint32_t i = x; i < end && same; ++i) {
      holds |= uint64_t{1} << (to.raw[i] & 63);
      if (Beside) same = same && to.raw[i] == from.raw[i];
    }
    if (same && (holds & changed) == 0) {
      ++kept;
      if (Beside) {
        std::copy(from.codes + x, from.codes + end, to.codes + x);
        std::copy(fromPixels + x, fromPixels + end, pixels + x);
      }
      continue;
    }
    for (uint32_t i = x; i < end; ++i) {
      const uint32_t w = to.raw[i] & 0x1FF;
      to.codes[i] = t.code[w];
      pixels[i] = table[w];
    }
  }
  return kept;
}

// Which of the tail's 64 colours of t differ from those of palette `was`.
uint64_t ChangedColors(const TailTable& t, const uint16_t* was) {
  uint64_t changed = 0;
#if defined(KIVO_VDP_SSE2)
  if (VdpSimdLevel >= 1) {
    // (Sixteen entries per mask: the compares packed into bytes.)
    for (int k = 0; k < 64; k += 16) {
      const __m128i* a = reinterpret_cast<const __m128i*>(t.palette + k);
      const __m128i* b = reinterpret_cast<const __m128i*>(was + k);
      const __m128i same = _mm_packs_epi16(_mm_cmpeq_epi16(_mm_load_si128(a), _mm_loadu_si128(b)),
                                           _mm_cmpeq_epi16(_mm_load_si128(a + 1), _mm_loadu_si128(b + 1)));
      changed |= static_cast<uint64_t>(~_mm_movemask_epi8(same) & 0xFFFF) << k;
    }
    return changed;
  }
#endif
  for (int k = 0; k < 64; ++k) changed |= static_cast<uint64_t>(t.palette[k] != was[k]) << k;
  return changed;
}

// The parts step over the n converted words (from column 8) of `to`.
// Lines whose parts step kept no stretch the last time skip its tests for
// a while (by kind: recoloured, drawn beside a kept drawing), a rest that
// doubles while they go on keeping none; what they make is the same either
// way.
constexpr uint8_t kFirstPartsRest = 4, kLongestPartsRest = 64;
struct PartsRest {
  uint8_t rest, backoff;
};
PartsRest partsRests[2][kLineBufferLines];
inline bool PartsAwake(uint32_t kind, uint32_t L) {
  if (L >= static_cast<uint32_t>(kLineBufferLines) || partsRests[kind][L].rest == 0) return true;
  --partsRests[kind][L].rest;
  return false;
}
inline uint32_t NoteParts(uint32_t kind, uint32_t L, uint32_t kept) {
  if (L >= static_cast<uint32_t>(kLineBufferLines)) return kept;
  PartsRest& r = partsRests[kind][L];
  if (kept != 0) {
    r.backoff = 0;
  } else {
    r.rest = r.backoff == 0 ? kFirstPartsRest : r.backoff;
    r.backoff = static_cast<uint8_t>(std::min<uint32_t>(2u * r.rest, kLongestPartsRest));
  }
  return kept;
}

}  // namespace

void vdp_parts::ForgetPartsRests() { std::memset(partsRests, 0, sizeof partsRests); }

namespace {

// (tested: false to make every stretch, the colour set taken as all.)
template <bool Beside>
uint32_t Parts(bool depth32, const PartsLine& to, const KeptSource& from, uint32_t n, bool tested = true) {
  const TailTable& t = TailCodes();
  const uint64_t changed = tested ? ChangedColors(t, from.palette) : ~uint64_t{0};
#if defined(KIVO_VDP_AVX2)
  if (depth32 && VdpSimdLevel >= 2 && n % 32 == 0) {
    const HostTable& h = HostBytes(t);
    if (!tested) {
      auto* px = static_cast<uint32_t*>(to.pixels);
      h.byDigits ? FrameAndTailToAvx2<true>(px, to.raw, to.codes, n, h, t)
                 : FrameAndTailToAvx2<false>(px, to.raw, to.codes, n, h, t);
      return 0;
    }
    return h.byDigits ? PartsAvx2<true, Beside>(to, from, n, changed, h, t)
                      : PartsAvx2<false, Beside>(to, from, n, changed, h, t);
  }
#endif
  if (depth32) return PartsWith<uint32_t, Beside>(to, from, n, changed, t);
  return PartsWith<uint16_t, Beside>(to, from, n, changed, t);
}

}  // namespace

void vdp_parts::RecolorParts(uint32_t L, bool depth32, const uint16_t* raw, uint16_t* codes, void* pixels,
                             const uint16_t* was, uint32_t n) {
  const PartsLine to{raw + 8, codes + 8, pixels};
  const KeptSource from{raw + 8, codes + 8, pixels, was};
  if (!PartsAwake(0, L)) {
    Parts<false>(depth32, to, from, n, false);
    return;
  }
  VdpLineCacheCounts.PartsKept += NoteParts(0, L, Parts<false>(depth32, to, from, n));
}

void vdp_parts::LineOutputBeside(uint32_t L, bool depth32, uint16_t* line, int end, const KeptSource& kept) {
  const uint32_t n = 2 * (160 - std::min<uint32_t>(Vdp.H_Trim, 32));
  composedAtLine[L] = true;
  if (!PartsAwake(1, L)) {
    LineOutputWords(L, depth32, line, end, n);
    return;
  }
  void* dst;
  if (depth32) {
    uint32_t* d = FrameBuffer32 + LineOffsetTable[L];
    for (int c = 8 + static_cast<int>(n); c < end; ++c) d[c] = ColorTable32[line[c] & 0x7FFF];
    BlackFromEnd(d, end);
    dst = d + 8;
  } else {
    uint16_t* d = FrameBuffer16 + LineOffsetTable[L];
    for (int c = 8 + static_cast<int>(n); c < end; ++c) d[c] = ColorTable16[line[c] & 0x7FFF];
    BlackFromEnd(d, end);
    dst = d + 8;
  }
  const PartsLine to{line + 8, line + 8, dst};
  const KeptSource from{kept.raw + 8, kept.codes + 8, kept.pixels, kept.palette};
  VdpLineCacheCounts.PartsBeside += NoteParts(1, L, Parts<true>(depth32, to, from, n));
}

namespace {

// count copies of v from p on, sixteen bytes per store (the runs of a
// blank line are too short for memset to pay, and too long for one by one).
template <typename T>
inline void FillRun(T* p, uint32_t count, T v) {
  typedef T Run __attribute__((vector_size(16)));
  constexpr uint32_t kPer = 16 / sizeof(T);
  const Run splat = Run{} + v;
  uint32_t i = 0;
  for (; i + 2 * kPer <= count; i += 2 * kPer) {
    std::memcpy(p + i, &splat, sizeof splat);
    std::memcpy(p + i + kPer, &splat, sizeof splat);
  }
  for (; i < count; ++i) p[i] = v;
}

}  // namespace

void vdp_parts::BlankToFrame(uint32_t L, bool depth32, uint16_t* line, int end) {
  const uint32_t trim = std::min<uint32_t>(Vdp.H_Trim, 32);
  const uint32_t n = 2 * (160 - trim);
  const uint16_t fill = Vdp.ShadowHighlight() ? 0x4040 : 0;
  const uint16_t* p = On(VdpRenderOptions.LockPalette) ? LockedCram : CramVsram.Cram;
  const uint16_t code = static_cast<uint16_t>((p[Vdp.BG_Color & 0x3F] & 0x0EEE) | (fill & 0x1C0) << 6);
  composedAtLine[L] = true;
  FillRun(line + 8, n, code);
  FillRun(line + 8 + n, 320 - n, fill);
  if (depth32) {
    uint32_t* dst = FrameBuffer32 + LineOffsetTable[L];
    FillRun(dst + 8, n, ColorTable32[code]);
    FillRun(dst + 8 + n, 320 - n, ColorTable32[fill & 0x7FFF]);
    RightColumns(dst, line, 328, end);
    BlackFromEnd(dst, end);
  } else {
    uint16_t* dst = FrameBuffer16 + LineOffsetTable[L];
    FillRun(dst + 8, n, ColorTable16[code]);
    FillRun(dst + 8 + n, 320 - n, ColorTable16[fill & 0x7FFF]);
    for (int c = 328; c < end; ++c) dst[c] = ColorTable16[line[c] & 0x7FFF];
    BlackFromEnd(dst, end);
  }
}



bool VdpTakeComposedLine(uint32_t l) {
  if (l >= static_cast<uint32_t>(kLineBufferLines)) return false;
  const bool c = composedAtLine[l];
  composedAtLine[l] = false;
  // (The row is the caller's now: a frame end composes it again.)
  if (c) VdpFrameBufferWrittenOutside();
  return c;
}

const bool* VdpComposedLines() { return composedAtLine.data(); }
void VdpClearComposedLines() { composedAtLine.fill(false); }

