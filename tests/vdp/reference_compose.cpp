// The frame composition as it stood before its speed work (reference for the
// differential tests).
#include "video/vdp/color_tables.h"
#include "reference_render.h"
#include "video/vdp/vdp.h"
#include "video/vdp/vdp_internal.h"

namespace vdp_reference {
namespace {

// Columns 0-7 are the margin left of the screen and are not written. The mask keeps the index
// within 15 bits.
template <typename Pixel>
void Compose(Pixel* frame, const Pixel* table) {
  const uint32_t count = Vdp.Lines_Visible < 240 ? Vdp.Lines_Visible : 240;
  // The picture ends at column 328 or 264; the rest of each row is cleared.
  const int border = 8 + ((VdpFrameSet4() & 1) ? 320 : 256);
  for (uint32_t l = 0; l < count; ++l) {
    const uint16_t* src = VdpLineBuffer + LineOffsetTable[l];
    Pixel* dst = frame + LineOffsetTable[l];
    for (int x = 8; x < border; ++x) dst[x] = table[src[x] & 0x7FFF];
    for (int x = border; x < kLineBufferWidth; ++x) dst[x] = 0;
  }
  // Only one row below a shorter picture is cleared: with 224 lines, row 224.
  if (count < 240) {
    Pixel* below = frame + LineOffsetTable[count];
    for (int x = 8; x < kLineBufferWidth; ++x) below[x] = 0;
  }
}

}  // namespace

void ComposeFrame32() { Compose(FrameBuffer32, ColorTable32); }
void ComposeFrame16() { Compose(FrameBuffer16, ColorTable16); }

}  // namespace vdp_reference
