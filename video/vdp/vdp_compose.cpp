// Frame composition: the colour codes of the line buffer become host pixels
// of the frame buffer through the colour tables.
#include "core/system.h"
#include "video/vdp/color_tables.h"
#include "video/vdp/vdp.h"
#include "video/vdp/vdp_internal.h"

#include <cstring>
#include <utility>

namespace {

// Columns 8 to 335 of one line through the table. Columns right of the
// picture may hold unconverted pixel words with bit 15 set; the lookup keeps
// to the table.
template <typename Pixel>
inline void ComposeLine(Pixel* dst, const uint16_t* src, const Pixel* table) {
  for (int x = 8; x < kLineBufferWidth; ++x) dst[x] = table[src[x] & 0x7FFF];
}

// Black from column `from` (264 or 328) to the end of the row: eight pixels
// at a time by plain stores of a fixed size, written out for each width
// (a string store starts too slowly for these few bytes).
template <typename Pixel>
inline void ClearEight(Pixel* dst) {
  static const Pixel kBlack[8] = {};
  std::memcpy(dst, kBlack, sizeof kBlack);
}
template <typename Pixel, size_t... K>
inline void ClearBlocks(Pixel* dst, std::index_sequence<K...>) {
  (ClearEight(dst + 8 * K), ...);
}
template <typename Pixel>
inline void ClearRightBorder(Pixel* dst, int from) {
  static_assert(kLineBufferWidth == 336);
  if (from < 328)
    ClearBlocks(dst + 264, std::make_index_sequence<9>());
  else
    ClearEight(dst + 328);
}

template <typename Pixel>
void Compose(Pixel* frame, const Pixel* table) {
  const uint32_t count = Vdp.Lines_Visible < 240 ? Vdp.Lines_Visible : 240;
  const int border = 8 + (VdpState::H40Bit0In(VdpFrameSet4()) ? 320 : 256);
  for (uint32_t l = 0; l < count; ++l) {
    const uint16_t* src = VdpLineBuffer + LineOffsetTable[l];
    Pixel* dst = frame + LineOffsetTable[l];
    ComposeLine(dst, src, table);
    // Black right of the picture: the line buffer there holds whatever cells
    // and sprites ran past the edge in some earlier frame, which the machine's
    // state does not determine.
    ClearRightBorder(dst, border);
  }
  // A black line below the picture.
  if (count < 240) {
    Pixel* below = frame + LineOffsetTable[count];
    for (int x = 8; x < kLineBufferWidth; ++x) below[x] = 0;
  }
}

// Finish's picture lines: a line not written as it was drawn composed, then
// its right border cleared by clear(dst, border, line).
template <typename Pixel, typename Clear>
__attribute__((always_inline)) inline void FinishLines(Pixel* frame, const Pixel* table, uint32_t count,
                                                       int border, Clear clear) {
  const bool* composed = VdpComposedLines();
  for (uint32_t l = 0; l < count; ++l) {
    Pixel* dst = frame + LineOffsetTable[l];
    if (!composed[l]) ComposeLine(dst, VdpLineBuffer + LineOffsetTable[l], table);
    clear(dst, border, l);
  }
}

// The frame's end after VdpRenderFrameLine: the lines written as they were
// drawn get only their right border; any other picture line (drawn with the
// shortcut off) is composed here.
template <typename Pixel>
void Finish(Pixel* frame, const Pixel* table) {
  const uint32_t count = Vdp.Lines_Visible < 240 ? Vdp.Lines_Visible : 240;
  const int border = 8 + (VdpState::H40Bit0In(VdpFrameSet4()) ? 320 : 256);
  const uint32_t from = border < 328 ? 264 : 328;
  constexpr bool kDepth32 = sizeof(Pixel) == 4;
  if (VdpLineCacheRowsLeftBlack()) {
    // (A row whose right border a reused line left black needs no clear.)
    FinishLines(frame, table, count, border, [from](Pixel* dst, int b, uint32_t l) {
      if (!VdpFrameEndRowBlack(l, from, kDepth32)) ClearRightBorder(dst, b);
    });
  } else {
    FinishLines(frame, table, count, border, [](Pixel* dst, int b, uint32_t) { ClearRightBorder(dst, b); });
  }
  VdpLineCacheFrameEnd(from, count, kDepth32);
  VdpClearComposedLines();
  if (count < 240) {
    Pixel* below = frame + LineOffsetTable[count];
    for (int x = 8; x < kLineBufferWidth; ++x) below[x] = 0;
  }
}

}  // namespace

VdpShortcutsRecord VdpShortcuts;

void VdpFinishFrame(bool depth32) {
  if (depth32)
    Finish(FrameBuffer32, ColorTable32);
  else
    Finish(FrameBuffer16, ColorTable16);
}

uint32_t VdpFrameSet4() {
  const uint32_t* copy = VdpFrameStartSet4Copy();
  return (SystemFlags.RenderPending || copy == nullptr) ? Vdp.Set4 : *copy;
}

void VdpComposeFrame32() {
  VdpFrameBufferWrittenOutside();
  Compose(FrameBuffer32, ColorTable32);
}
void VdpComposeFrame16() {
  VdpFrameBufferWrittenOutside();
  Compose(FrameBuffer16, ColorTable16);
}
