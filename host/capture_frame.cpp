/*
 * Works out which part of the frame buffer holds the current picture and turns it into a bottom-up
 * image. CurrentCapturePicture describes the picture, and CaptureConvertFrame takes that
 * description as arguments, so a caller can choose another output size. Each source line is first
 * unpacked into 8-bit channels, whichever pixel format it has, so that centring and widening need
 * only one code path.
 */
#include "host/capture_frame.h"

#include "video/vdp/color_tables.h"
#include "core/system.h"
#include "host/run_state.h"
#include "host/present.h"
#include "host/update.h"
#include "video/vdp/vdp.h"

namespace {

struct Bgra {
  uint8_t B, G, R, A;
};

// Shifting leaves the low bits zero, so RGB565 white (0xFFFF) becomes 248, 252, 248 and not 255.
// The 16-bit formats carry no alpha and get 255.
Bgra Expand(const void* source, int flags, int index) {
  if (flags & kCaptureSource32) {
    uint32_t p = static_cast<const uint32_t*>(source)[index];
    return {static_cast<uint8_t>(p), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p >> 16),
            static_cast<uint8_t>(p >> 24)};
  }
  uint16_t p = static_cast<const uint16_t*>(source)[index];
  if (flags & kCaptureRgb555)
    return {static_cast<uint8_t>((p & 31) << 3), static_cast<uint8_t>(((p >> 5) & 31) << 3),
            static_cast<uint8_t>(((p >> 10) & 31) << 3), 255};
  return {static_cast<uint8_t>((p & 31) << 3), static_cast<uint8_t>(((p >> 5) & 63) << 2),
          static_cast<uint8_t>(((p >> 11) & 31) << 3), 255};
}

void Put(uint8_t* row, int x, int bytes, const Bgra& c) {
  uint8_t* p = row + x * bytes;
  p[0] = c.B;
  p[1] = c.G;
  p[2] = c.R;
  if (bytes == 4) p[3] = c.A;
}

// The two weights must add up to 256: the shift then divides by their sum and the result stays
// within 0 to 255.
uint8_t Mix(uint8_t a, int wa, uint8_t b, int wb) { return static_cast<uint8_t>((a * wa + b * wb) >> 8); }

Bgra Blend(const Bgra& p, int wa, const Bgra& q, int wb) {
  return {Mix(p.B, wa, q.B, wb), Mix(p.G, wa, q.G, wb), Mix(p.R, wa, q.R, wb), Mix(p.A, wa, q.A, wb)};
}

}  // namespace

CapturePicture CurrentCapturePicture() {
  CapturePicture p;
  // The registers latched when the last frame started, or the live ones
  // when the line buffer does not hold a drawn frame.
  uint32_t set2 = SystemFlags.RenderPending ? Vdp.Set2 : FrameSet2;
  uint32_t set4 = SystemFlags.RenderPending ? Vdp.Set4 : FrameSet4;
  // Without a game or a first frame the picture counts as 320 by 224, whatever the registers say.
  bool shown = SystemFlags.LoadedGame != nullptr && FrameCount != 0;
  p.FullWidth = VdpState::H40Bit0In(set4) || DebugScreenMode != 0 || !shown;
  p.Lines240 = SystemFlags.Pal && VdpState::ThirtyRowsIn(set2) && DebugScreenMode == 0 && shown;
  p.Flags = (ColorDepth32 ? kCaptureSource32 : 0) | ((ColorMode555 & 1) ? kCaptureRgb555 : 0);
  p.Frame = ColorDepth32 ? static_cast<const void*>(FrameView32()) : static_cast<const void*>(FrameView16());
  return p;
}

void CaptureConvertFrame(bool fullWidth, bool lines240, int width, const void* source, uint8_t* out,
                         int flags, int height) {
  if (!source || !out || width <= 0 || height <= 0) return;
  const int lines = lines240 ? 240 : 224;
  const int sourceWidth = fullWidth ? 320 : 256;
  const int bytes = (flags & kCaptureOutput32) ? 4 : 3;
  const int rowBytes = width * bytes;
  // Negative when the picture is taller than the output: 224 lines into 200 rows give -12, and the
  // row test below drops 12 lines at each end.
  const int d = (height - lines) / 2;
  const bool widen = !fullWidth && ProperAspectRatio && width >= 320;
  // The left margin: a 256-wide picture in a 320-wide output starts at column 32. It is negative
  // when the output is narrower than the picture.
  const int start = (width + (fullWidth ? 0 : 64) - 320) / 2;
  Bgra line[320];
  for (int y = 0; y < lines; ++y) {
    // Row d takes the last source line; rows count from the image's bottom.
    int row = d + (lines - 1 - y);
    if (row < 0 || row >= height) continue;
    int base = y * kLineBufferWidth + 8;
    for (int x = 0; x < sourceWidth; ++x) line[x] = Expand(source, flags, base + x);
    uint8_t* dst = out + static_cast<size_t>(row) * static_cast<size_t>(rowBytes);
    if (!widen) {
      for (int x = 0; x < sourceWidth; ++x) {
        int column = start + x;
        if (column >= 0 && column < width) Put(dst, column, bytes, line[x]);
      }
      continue;
    }
    // 256 source pixels spread over 320 output pixels, anchored at the
    // right edge: output x lies at source 255 - 0.8 (319 - x).
    Put(dst, 0, bytes, line[0]);
    // Column 0 is written apart, since its position would be -1 fifths. At x = 318 the position is
    // 1271 fifths, so i = 254 with remainder 1: 205 parts of pixel 254 and 51 of pixel 255. Only x
    // = 319 reaches i = 255, with remainder 0, so line[i + 1] stays within the 256 pixels read.
    for (int x = 319; x >= 1; --x) {
      int fifths = 1275 - 4 * (319 - x);  // the source position in fifths
      int i = fifths / 5;
      Bgra c;
      switch (fifths % 5) {
        case 0: c = Blend(line[i - 1], 1, line[i], 255); break;
        case 1: c = Blend(line[i], 205, line[i + 1], 51); break;
        case 2: c = Blend(line[i], 154, line[i + 1], 102); break;
        case 3: c = Blend(line[i], 103, line[i + 1], 153); break;
        default: c = Blend(line[i], 52, line[i + 1], 204); break;
      }
      Put(dst, x, bytes, c);
    }
  }
}
