// Frame composition: the colour codes of the line buffer become host pixels
// of the frame buffer through the colour tables.
#include "core/system.h"
#include "core/tables.h"
#include "video/vdp/vdp.h"
#include "video/vdp/vdp_internal.h"

namespace {

template <typename Pixel>
void Compose(Pixel* frame, const Pixel* table) {
  const uint32_t count = Vdp.Lines_Visible < 240 ? Vdp.Lines_Visible : 240;
  for (uint32_t l = 0; l < count; ++l) {
    const uint16_t* src = VdpLineBuffer + LineOffsetTable[l];
    Pixel* dst = frame + LineOffsetTable[l];
    // Columns right of the picture may hold unconverted pixel words with
    // bit 15 set; the lookup keeps to the table.
    for (int x = 8; x < kLineBufferWidth; ++x) dst[x] = table[src[x] & 0x7FFF];
  }
  // A black line below the picture and a black column right of it.
  if (count < 240) {
    Pixel* below = frame + LineOffsetTable[count];
    for (int x = 8; x < kLineBufferWidth; ++x) below[x] = 0;
  }
  const int border = 8 + ((VdpFrameSet4() & 1) ? 320 : 256);
  for (uint32_t l = 0; l < count; ++l) frame[LineOffsetTable[l] + border] = 0;
}

}  // namespace

uint32_t VdpFrameSet4() {
  const uint32_t* copy = VdpFrameStartSet4Copy();
  return (RenderPending || copy == nullptr) ? Vdp.Set4 : *copy;
}

void VdpComposeFrame32() { Compose(FrameBuffer32, ColorTable32); }
void VdpComposeFrame16() { Compose(FrameBuffer16, ColorTable16); }
