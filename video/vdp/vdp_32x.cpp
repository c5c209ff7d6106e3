// The 32X composite line renderer, its sixteen bitmap line modes, and the
// composition with the 32X layer.
#include "video/vdp/vdp_32x.h"

#include <type_traits>

#include "core/target_isa.h"
#include "mars/mars.h"
#include "video/vdp/color_tables.h"
#include "video/vdp/vdp_internal.h"
#include "video/vdp/vdp_render.h"

#if defined(KIVO_X86_VECTORS)
#include <immintrin.h>
#define KIVO_MARS_AVX2 1
#endif

uint16_t MarsLayerBuffer[kLineBufferWidth * kLineBufferLines];

namespace {

// A line handler: destination (position 8 of the line), the displayed buffer,
// the line's first word, the pixel-pair count, the palette. Word indices wrap
// at 65536 so that a line never reads outside its buffer.
using LineMode = void (*)(uint16_t* d, const uint16_t* fb, uint32_t s, uint32_t n, const uint16_t* pal);

void Blank(uint16_t* d, const uint16_t*, uint32_t, uint32_t, const uint16_t*) { d[-1] = 0; }

// Words that run on from the first to past the buffer's end continue at its
// start: the line in at most two plain runs.
inline uint32_t WordsBeforeWrap(uint32_t s, uint32_t n) { return s + n <= 0x10000 ? n : 0x10000 - s; }

#if KIVO_MARS_AVX2
// Eight words (sixteen pixels) a step: each byte's colour gathered as the
// 32-bit word at its entry, of which the low half is kept. The palette is
// copied with one entry of padding so that the last entry's gather stays
// inside it. Returns the words done; the caller does the rest.
template <uint16_t X>
__attribute__((target("avx2"))) uint32_t PackedRunAvx2(uint16_t* d, const uint16_t* f, uint32_t n,
                                                       const uint16_t* pal) {
  alignas(32) uint16_t padded[256 + 16];
  for (int i = 0; i < 256; i += 16)
    _mm256_store_si256(reinterpret_cast<__m256i*>(padded + i),
                       _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pal + i)));
  padded[256] = 0;
  const int* t = reinterpret_cast<const int*>(padded);
  const __m256i low8 = _mm256_set1_epi32(0xFF), low16 = _mm256_set1_epi32(0xFFFF), x = _mm256_set1_epi32(static_cast<int>(X * 0x10001u));
  uint32_t k = 0;
  for (; k + 8 <= n; k += 8) {
    const __m256i w = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(f + k)));
    const __m256i first = _mm256_and_si256(_mm256_i32gather_epi32(t, _mm256_srli_epi32(w, 8), 2), low16);
    const __m256i second = _mm256_slli_epi32(_mm256_i32gather_epi32(t, _mm256_and_si256(w, low8), 2), 16);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + 2 * k), _mm256_xor_si256(_mm256_or_si256(first, second), x));
  }
  return k;
}
#endif

template <uint16_t X>
void PackedRun(uint16_t* d, const uint16_t* f, uint32_t n, const uint16_t* pal) {
  uint32_t done = 0;
#if KIVO_MARS_AVX2
  if (VdpSimdLevel >= 2) done = PackedRunAvx2<X>(d, f, n, pal);
#endif
  for (uint32_t k = done; k < n; ++k) {
    const uint32_t w = f[k];
    d[2 * k] = static_cast<uint16_t>(pal[w >> 8] ^ X);
    d[2 * k + 1] = static_cast<uint16_t>(pal[w & 0xFF] ^ X);
  }
}
template <uint16_t X>
void Packed(uint16_t* d, const uint16_t* fb, uint32_t s, uint32_t n, const uint16_t* pal) {
  s &= 0xFFFF;
  const uint32_t first = WordsBeforeWrap(s, n);
  PackedRun<X>(d, fb + s, first, pal);
  PackedRun<X>(d + 2 * first, fb, n - first, pal);
}
template <uint16_t X>
void PackedShifted(uint16_t* d, const uint16_t* fb, uint32_t s, uint32_t n, const uint16_t* pal) {
  for (uint32_t k = 0; k < n; ++k) {
    d[2 * k] = static_cast<uint16_t>(pal[fb[(s + k) & 0xFFFF] & 0xFF] ^ X);
    d[2 * k + 1] = static_cast<uint16_t>(pal[fb[(s + k + 1) & 0xFFFF] >> 8] ^ X);
  }
}
template <uint16_t X>
void DirectRun(uint16_t* d, const uint16_t* f, uint32_t n) {
  for (uint32_t x = 0; x < n; ++x) d[x] = static_cast<uint16_t>(f[x] ^ X);
}
template <uint16_t X>
void Direct(uint16_t* d, const uint16_t* fb, uint32_t s, uint32_t n, const uint16_t*) {
  s &= 0xFFFF;
  const uint32_t first = WordsBeforeWrap(s, 2 * n);
  DirectRun<X>(d, fb + s, first);
  DirectRun<X>(d + first, fb, 2 * n - first);
}
template <uint16_t X>
void RunLength(uint16_t* d, const uint16_t* fb, uint32_t s, uint32_t n, const uint16_t* pal) {
  uint32_t r = 2 * n, i = 0, x = 0;
  while (r > 0) {
    const uint32_t w = fb[(s + i++) & 0xFFFF];
    const uint16_t c = static_cast<uint16_t>(pal[w & 0xFF] ^ X);
    uint32_t len = (w >> 8) + 1;
    if (len > r) len = r;
    for (uint32_t k = 0; k < len; ++k) d[x++] = c;
    r -= len;
  }
}

constexpr LineMode kModes[16] = {
    Blank, Packed<0>,      Direct<0>,      RunLength<0>,      Blank, Packed<0x8000>,        Direct<0x8000>, RunLength<0x8000>,
    Blank, PackedShifted<0>, Direct<0>,    RunLength<0>,      Blank, PackedShifted<0x8000>, Direct<0x8000>, RunLength<0x8000>,
};

// One of the eight pixel rules: G the console pixel, M the 32X pixel.
enum Rule { kHighFrontLowBehind, kHighOnly, kLowBehindOnly, kNone, kLowFrontHighBehind, kHighBehindOnly, kLowOnly };

template <Rule R>
inline bool ShowMars(uint16_t c, uint16_t m) {
  const bool d = (c & 0x4000) != 0, p = (m & 0x8000) != 0;
  switch (R) {
    case kHighFrontLowBehind: return !(d && !p);
    case kHighOnly: return p;
    case kLowBehindOnly: return !d && !p;
    case kLowFrontHighBehind: return !(d && p);
    case kHighBehindOnly: return p && !d;
    case kLowOnly: return !p;
    default: return false;
  }
}

#if KIVO_MARS_AVX2
// The 32-bit line with AVX2: eight pixels a step, both colours gathered and
// one kept by the rule's mask (what ShowMars answers per pixel). The picture
// is 256 or 320 pixels wide, a whole number of steps.
template <Rule R>
__attribute__((target("avx2"))) inline __m256i ShowMarsAvx2(__m256i d, __m256i p) {
  const __m256i ones = _mm256_set1_epi32(-1);
  switch (R) {
    case kHighFrontLowBehind: return _mm256_xor_si256(_mm256_andnot_si256(p, d), ones);
    case kHighOnly: return p;
    case kLowBehindOnly: return _mm256_xor_si256(_mm256_or_si256(d, p), ones);
    case kLowFrontHighBehind: return _mm256_xor_si256(_mm256_and_si256(d, p), ones);
    case kHighBehindOnly: return _mm256_andnot_si256(d, p);
    case kLowOnly: return _mm256_xor_si256(p, ones);
    default: return _mm256_setzero_si256();
  }
}

template <Rule R>
__attribute__((target("avx2"))) void ComposeMarsLineAvx2(uint32_t* dst, const uint16_t* src, const uint16_t* mars,
                                                        const uint32_t* table, const uint32_t* marsTable, int border) {
  const __m256i low15 = _mm256_set1_epi32(0x7FFF), dBit = _mm256_set1_epi32(0x4000), pBit = _mm256_set1_epi32(0x8000);
  const int* t = reinterpret_cast<const int*>(table);
  const int* mt = reinterpret_cast<const int*>(marsTable);
  for (int x = 8; x < border; x += 8) {
    const __m256i c = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + x)));
    const __m256i g = _mm256_i32gather_epi32(t, _mm256_and_si256(c, low15), 4);
    if (R == kNone) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), g);
      continue;
    }
    const __m256i m = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mars + x)));
    const __m256i v = _mm256_i32gather_epi32(mt, m, 4);
    const __m256i d = _mm256_cmpeq_epi32(_mm256_and_si256(c, dBit), dBit);
    const __m256i p = _mm256_cmpeq_epi32(_mm256_and_si256(m, pBit), pBit);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + x), _mm256_blendv_epi8(g, v, ShowMarsAvx2<R>(d, p)));
  }
}
#endif

template <typename Pixel, Rule R>
void ComposeMars(Pixel* frame, const Pixel* table, const Pixel* marsTable) {
  const uint32_t count = Vdp.Lines_Visible < 240 ? Vdp.Lines_Visible : 240;
  const int border = 8 + (VdpState::H40Bit0In(VdpFrameSet4()) ? 320 : 256);
  for (uint32_t l = 0; l < count; ++l) {
    const uint16_t* src = VdpLineBuffer + LineOffsetTable[l];
    const uint16_t* mars = MarsLayerBuffer + LineOffsetTable[l];
    Pixel* dst = frame + LineOffsetTable[l];
#if KIVO_MARS_AVX2
    if constexpr (std::is_same_v<Pixel, uint32_t>) {
      if (VdpSimdLevel >= 2) {
        if (mars[kMarsLineFlag] == 0 || R == kNone)
          ComposeMarsLineAvx2<kNone>(dst, src, mars, table, marsTable, border);
        else
          ComposeMarsLineAvx2<R>(dst, src, mars, table, marsTable, border);
        for (int x = border; x < kLineBufferWidth; ++x) dst[x] = 0;
        continue;
      }
    }
#endif
    if (mars[kMarsLineFlag] == 0 || R == kNone) {
      for (int x = 8; x < border; ++x) dst[x] = table[src[x] & 0x7FFF];
    } else {
      for (int x = 8; x < border; ++x) {
        const uint16_t c = src[x], m = mars[x];
        dst[x] = ShowMars<R>(c, m) ? marsTable[m] : table[c & 0x7FFF];
      }
    }
    // Black right of the picture, as in the plain composition: what lies there
    // in either buffer is left from earlier frames of another width.
    for (int x = border; x < kLineBufferWidth; ++x) dst[x] = 0;
  }
  if (count < 240) {
    Pixel* below = frame + LineOffsetTable[count];
    for (int x = 8; x < kLineBufferWidth; ++x) below[x] = 0;
  }
}

template <typename Pixel>
void Compose(Pixel* frame, const Pixel* table, const Pixel* marsTable) {
  const VdpRenderOptionsRecord& o = VdpRenderOptions;
  const int key = (o.Swap32x ? 4 : 0) | (o.Plane32xHigh ? 2 : 0) | (o.Plane32xLow ? 1 : 0);
  switch (key) {
    case 3: return ComposeMars<Pixel, kHighFrontLowBehind>(frame, table, marsTable);
    case 2: return ComposeMars<Pixel, kHighOnly>(frame, table, marsTable);
    case 1: return ComposeMars<Pixel, kLowBehindOnly>(frame, table, marsTable);
    case 7: return ComposeMars<Pixel, kLowFrontHighBehind>(frame, table, marsTable);
    case 6: return ComposeMars<Pixel, kHighBehindOnly>(frame, table, marsTable);
    case 5: return ComposeMars<Pixel, kLowOnly>(frame, table, marsTable);
    default: return ComposeMars<Pixel, kNone>(frame, table, marsTable);
  }
}

}  // namespace

void VdpRender32xLayerLine(uint32_t l) {
  if (l >= static_cast<uint32_t>(kLineBufferLines)) return;
  const Vdp32xRegisterRecord& v = Vdp32xRegisters;
  uint16_t* d = MarsLayerBuffer + LineOffsetTable[l] + 8;
  const uint16_t* fb = MarsFrameBuffers[v.FbControlLow & 1];
  const uint32_t n = 160 - (Vdp.H_Trim > 32 ? 32 : Vdp.H_Trim);
  const uint32_t k = (v.Mode & 3) + ((v.Mode & 0x80) ? 4 : 0) + ((v.Shift & 1) ? 8 : 0);
  d[-1] = 1;
  kModes[k](d, fb, fb[l], n, MarsPalette.Raw);
}

void VdpRenderLine32x() {
  const uint32_t L = Vdp.Line_Num;
  if (L >= static_cast<uint32_t>(kLineBufferLines)) return;
  VdpLineRowWritten(L);
  uint16_t* line = VdpLineBuffer + LineOffsetTable[L];
  if (!Vdp.DisplayEnabled()) {
    const uint16_t fill = Vdp.ShadowHighlight() ? 0x4040 : 0;
    for (int x = 8; x < 328; ++x) line[x] = fill;
  } else {
    VdpSpriteListUpkeep(false);
    VdpDrawLineLayers(line, L, Vdp.ShadowHighlight(), false);
  }
  VdpRender32xLayerLine(L);
  VdpConvertLineColors(line);
}

void VdpComposeFrameWith32x32() {
  VdpFrameBufferWrittenOutside();
  Compose(FrameBuffer32, ColorTable32, MarsColorTable32);
}
void VdpComposeFrameWith32x16() {
  VdpFrameBufferWrittenOutside();
  Compose(FrameBuffer16, ColorTable16, MarsColorTable16);
}
