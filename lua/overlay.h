// Script drawing over the composed picture: pixels, lines, boxes, text in
// the on-screen font and GD truecolour images, straight into the frame
// buffer in use (32-bit, or 16-bit in RGB565 or RGB555), plus reading the
// picture back. Colours are 0xRRGGBBAA; alpha 0 draws nothing, 255
// replaces, anything between blends with weight alpha + 1.
#pragma once
#include <cstdint>
#include <string>

// A drawing colour with its frame forms worked out once.
struct OverlayColour {
  uint32_t Rgba = 0;
  uint32_t Value32 = 0;  // 0x00RRGGBB
  uint16_t Value16 = 0;  // in the 16-bit buffer's layout
  int Alpha = 0;
  explicit OverlayColour(uint32_t rgba);
};

// The picture's size as the scripts see it (320 or 256 by 224 or 240).
void OverlayPictureSize(int& width, int& height);

void OverlayDrawPixel(int x, int y, const OverlayColour& c);
void OverlayDrawLine(int x1, int y1, int x2, int y2, const OverlayColour& c, bool skipFirst);
void OverlayDrawBox(int x1, int y1, int x2, int y2, const OverlayColour& outline, const OverlayColour& fill);
void OverlayDrawText(int x, int y, const std::string& text, const OverlayColour& colour,
                     const OverlayColour& outline);
// The picture pixel at (x, y) (clamped to the picture) as 0xRRGGBB.
uint32_t OverlayReadPixel(int x, int y);
// Reads and writes a picture pixel as 8-bit channels (no clipping checks).
void OverlayGetRgb(int x, int y, int& r, int& g, int& b);
void OverlaySetRgb(int x, int y, int r, int g, int b);
// The picture in the GD truecolour layout (opaque pixels).
std::string OverlayGdScreenshot();
// Draws a GD truecolour image at (x, y) with the strength factor (255 full);
// false when the image is not one (too short, wrong signature or size).
bool OverlayDrawGdImage(int x, int y, const std::string& image, int factor);
