// The picture as AVI capture and screenshots take it: which part of the
// frame buffer holds it, and its conversion into a 24- or 32-bit bottom-up
// image (blue, green, red[, alpha] per pixel).
#pragma once
#include <cstdint>

// Pixel flags of a conversion.
constexpr int kCaptureRgb555 = 1;    // the 16-bit frame buffer holds RGB555 (else RGB565)
constexpr int kCaptureSource32 = 2;  // the source is the 32-bit frame buffer
constexpr int kCaptureOutput32 = 4;  // write 4 bytes per pixel (else 3)

// What the current picture is: full width (320 rather than 256 pixels),
// 240 rather than 224 lines, and the flags of the frame buffer in use.
struct CapturePicture {
  bool FullWidth = true;
  bool Lines240 = false;
  int Flags = 0;
  const void* Frame = nullptr;  // the frame buffer in use
};
CapturePicture CurrentCapturePicture();

// Converts the picture of the frame buffer source (336-pixel lines, picture
// from column 8) into out: width x height pixels, rows bottom-up and
// width x bytes-per-pixel apart. The picture is centred vertically (a
// picture taller than the output loses equal parts at top and bottom);
// rows and columns outside it are left as they are. A 256-wide picture is
// widened to 320 pixels when "Proper Aspect Ratio" is on and the output is
// at least 320 wide, else it is centred (or clipped) as it is.
void CaptureConvertFrame(bool fullWidth, bool lines240, int width, const void* source, uint8_t* out,
                         int flags, int height);
