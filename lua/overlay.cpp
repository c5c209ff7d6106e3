/*
 * Draws pixels, lines, boxes, text and GD images over the frame and reads its pixels back, at 16
 * or 32 bits per pixel. Shapes and text take the frame from DrawOverFrame and end in Plot, which
 * blends by the colour's alpha; reads use the FrameView functions. Index turns a position into a
 * buffer offset without a range check, so clipping or clamping has to come before it.
 */
#include "lua/overlay.h"

#include <algorithm>

#include "core/outside_writes.h"
#include "host/capture_frame.h"
#include "host/osd.h"
#include "video/vdp/color_tables.h"
#include "video/vdp/vdp.h"

namespace {

bool Is555() { return (ColorMode555 & 1) != 0; }

// Low bits are dropped to fit the fields: red 255, green 128, blue 0 give 0xFC00 in 5-6-5 and
// 0x7E00 in 5-5-5.
uint16_t To16(int r, int g, int b) {
  if (Is555()) return static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
  return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// The dropped low bits come back as zero: white in 5-6-5 reads as 248, 252, 248.
void From16(uint16_t v, int& r, int& g, int& b) {
  if (Is555()) {
    r = ((v >> 10) & 0x1F) << 3, g = ((v >> 5) & 0x1F) << 3, b = (v & 0x1F) << 3;
  } else {
    r = ((v >> 11) & 0x1F) << 3, g = ((v >> 5) & 0x3F) << 2, b = (v & 0x1F) << 3;
  }
}

// Each field blended within itself, in the buffer's own layout.
uint16_t Blend16(uint16_t old, uint16_t now, int w) {
  if (!Is555()) return BlendPixel16(old, now, w);
  const uint32_t iw = static_cast<uint32_t>(w), aw = 256 - iw;
  auto field = [&](uint32_t mask) { return (((old & mask) * aw + (now & mask) * iw) >> 8) & mask; };
  return static_cast<uint16_t>(field(0x7C00) | field(0x03E0) | field(0x001F));
}

inline int Index(int x, int y) { return y * kLineBufferWidth + x + 8; }

// Alpha 255 overwrites; otherwise alpha + 1 is the weight out of 256, so 127 gives an even mix.
void Plot(const FrameDrawing& to, int x, int y, const OverlayColour& c) {
  const int i = Index(x, y);
  if (ColorDepth32) {
    to.Pixels32()[i] = c.Alpha == 255 ? c.Value32 : BlendPixel32(to.Pixels32()[i], c.Value32, c.Alpha + 1);
  } else {
    to.Pixels16()[i] = c.Alpha == 255 ? c.Value16 : Blend16(to.Pixels16()[i], c.Value16, c.Alpha + 1);
  }
}

void DrawPixel(const FrameDrawing& to, int x, int y, const OverlayColour& c) {
  if (c.Alpha == 0 || x < 0 || x > 319 || y < 0 || y > 223) return;
  Plot(to, x, y, c);
}

void SetRgb(const FrameDrawing& to, int x, int y, int r, int g, int b) {
  const int i = Index(x, y);
  if (ColorDepth32) to.Pixels32()[i] = static_cast<uint32_t>(r << 16 | g << 8 | b);
  else to.Pixels16()[i] = To16(r, g, b);
}

}  // namespace

// Splits 0xRRGGBBAA: 0xFF800080 gives Value32 0xFF8000 and alpha 128. Value16 is packed in the
// layout set at this moment, so a colour kept across a change of ColorMode555 no longer matches
// the buffer.
OverlayColour::OverlayColour(uint32_t rgba) : Rgba(rgba), Value32(rgba >> 8), Alpha(static_cast<int>(rgba & 0xFF)) {
  Value16 = To16((rgba >> 24) & 0xFF, (rgba >> 16) & 0xFF, (rgba >> 8) & 0xFF);
}

void OverlayPictureSize(int& width, int& height) {
  const CapturePicture p = CurrentCapturePicture();
  width = p.FullWidth ? 320 : 256;
  height = p.Lines240 ? 240 : 224;
}

void OverlayDrawPixel(int x, int y, const OverlayColour& c) {
  if (c.Alpha == 0 || x < 0 || x > 319 || y < 0 || y > 223) return;
  const FrameDrawing to = DrawOverFrame();
  Plot(to, x, y, c);
}

void OverlayDrawLine(int x1, int y1, int x2, int y2, const OverlayColour& c, bool skipFirst) {
  // Cutting to 16 bits bounds the length of the walk; 70000 wraps to 4464.
  x1 = static_cast<int16_t>(x1), y1 = static_cast<int16_t>(y1);
  x2 = static_cast<int16_t>(x2), y2 = static_cast<int16_t>(y2);
  const FrameDrawing to = DrawOverFrame();
  if (x1 == x2 && y1 == y2) {
    DrawPixel(to, x1, y1, c);
    return;
  }
  if (x1 == x2 || y1 == y2) {
    const int sx = x2 > x1 ? 1 : x2 < x1 ? -1 : 0, sy = y2 > y1 ? 1 : y2 < y1 ? -1 : 0;
    // The ends differ here, so the moved start still reaches the end. Leaving out the first point
    // keeps a line that continues another from blending the shared pixel twice.
    if (skipFirst) x1 += sx, y1 += sy;
    for (int x = x1, y = y1;; x += sx, y += sy) {
      DrawPixel(to, x, y, c);
      if (x == x2 && y == y2) break;
    }
    return;
  }
  const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const bool xMajor = dx >= dy;
  // Walk from the end with the lower major coordinate.
  int ax = x1, ay = y1, bx = x2, by = y2;
  // With the swap both directions plot the same pixels. The original start may now come last,
  // which is why skipFirst compares with x1, y1.
  if ((xMajor && ax > bx) || (!xMajor && ay > by)) std::swap(ax, bx), std::swap(ay, by);
  const int major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  const int step = xMajor ? (by > ay ? 1 : -1) : (bx > ax ? 1 : -1);
  // Bresenham's method: error gains 2 * minor per pixel, and the minor coordinate steps when it
  // reaches major. From (0, 0) to (4, 2), y runs 0, 1, 1, 2, 2.
  int error = 0, m = xMajor ? ay : ax;
  for (int k = xMajor ? ax : ay, end = xMajor ? bx : by; k <= end; ++k) {
    const int x = xMajor ? k : m, y = xMajor ? m : k;
    if (!(skipFirst && x == x1 && y == y1)) DrawPixel(to, x, y, c);
    error += 2 * minor;
    if (error >= major) m += step, error -= 2 * major;
  }
}

void OverlayDrawBox(int x1, int y1, int x2, int y2, const OverlayColour& outline, const OverlayColour& fill) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  // An edge beyond the screen stays one pixel outside, where DrawPixel drops it: the loops stay
  // short, and a box cut by the screen shows no false side at the border.
  x1 = std::clamp(x1, -1, 320), x2 = std::clamp(x2, -1, 320);
  y1 = std::clamp(y1, -1, 224), y2 = std::clamp(y2, -1, 224);
  const FrameDrawing to = DrawOverFrame();
  if (outline.Alpha != 0) {
    // The horizontal sides leave the corners to the vertical ones, so a translucent outline blends
    // each pixel once.
    for (int x = x1 + 1; x < x2; ++x) DrawPixel(to, x, y1, outline);
    for (int y = y1; y <= y2; ++y) DrawPixel(to, x1, y, outline);
    if (y1 != y2)
      for (int x = x1 + 1; x < x2; ++x) DrawPixel(to, x, y2, outline);
    if (x1 != x2)
      for (int y = y1; y <= y2; ++y) DrawPixel(to, x2, y, outline);
  }
  if (fill.Alpha != 0)
    for (int y = y1 + 1; y < y2; ++y)
      for (int x = x1 + 1; x < x2; ++x) DrawPixel(to, x, y, fill);
}

namespace {

void DrawClamped(const FrameDrawing& to, int x, int y, const OverlayColour& c) {
  if (c.Alpha == 0) return;
  Plot(to, std::clamp(x, 0, 319), std::clamp(y, 0, 223), c);
}

// A glyph is 4 by 7 pixels; column -1 and row 7 are visited only for the outline. Characters
// outside 32-127, newlines among them, draw nothing and take no width.
void DrawGlyphs(const FrameDrawing& to, int x, int y, const std::string& text, size_t from, size_t count,
                const OverlayColour& colour, const OverlayColour& outline) {
  for (size_t n = 0; n < count; ++n) {
    const unsigned char ch = static_cast<unsigned char>(text[from + n]);
    if (ch < 32 || ch > 127) continue;
    for (int r = 0; r < 8; ++r) {
      for (int k = -1; k < 4; ++k) {
        if (k >= 0 && r < 7 && OsdGlyphPixel(ch, k, r)) {
          DrawClamped(to, x + k, y + r, colour);
          continue;
        }
        if (outline.Alpha == 0) continue;
        bool near = false;
        for (int rr = std::max(r - 1, 0); rr <= std::min(r + 1, 6) && !near; ++rr)
          for (int kk = std::max(k - 1, 0); kk <= std::min(k + 1, 3) && !near; ++kk) near = OsdGlyphPixel(ch, kk, rr);
        if (near) DrawClamped(to, x + k, y + r, outline);
      }
    }
    x += 4;
  }
}

}  // namespace

void OverlayDrawText(int x, int y, const std::string& text, const OverlayColour& colour,
                     const OverlayColour& outline) {
  if (colour.Alpha == 0 && outline.Alpha == 0) return;
  const FrameDrawing to = DrawOverFrame();
  size_t pos = 0;
  int line = y;
  while (pos < text.size() && line < 240) {
    const size_t newline = text.find('\n', pos);
    const size_t lineLength = newline == std::string::npos ? text.size() - pos : newline - pos + 1;
    size_t length = lineLength, next = pos + lineLength;
    // From 80 characters on, newline included, a line breaks at the last blank between 78 and 1,
    // which is dropped, or else after 79 characters (4 * 79 = 316 pixels). Stopping at 1 keeps
    // length above zero, so the outer loop always advances.
    if (lineLength >= 80) {
      length = 79, next = pos + 79;
      for (size_t k = 78; k >= 1; --k) {
        const char ch = text[pos + k];
        if (ch == ' ' || ch == '\t') {
          length = k, next = pos + k + 1;
          break;
        }
      }
    }
    int shown = 0;
    for (size_t n = 0; n < length; ++n) {
      const unsigned char ch = static_cast<unsigned char>(text[pos + n]);
      shown += ch >= 32 && ch <= 127;
    }
    // Text that would run off the right side moves left: 10 characters at x 300 start at 318 - 40
    // = 278.
    const int ox = std::max(0, std::min(x, 318 - 4 * shown));
    const int oy = std::clamp(line, 0, 217);
    DrawGlyphs(to, ox, oy, text, pos, length, colour, outline);
    pos = next;
    line += 8;
  }
}

void OverlayGetRgb(int x, int y, int& r, int& g, int& b) {
  const int i = Index(x, y);
  if (ColorDepth32) {
    const uint32_t v = FrameView32()[i];
    r = (v >> 16) & 0xFF, g = (v >> 8) & 0xFF, b = v & 0xFF;
  } else {
    From16(FrameView16()[i], r, g, b);
  }
}

// The position is not checked, and the components must be 0-255: a larger one would spill into the
// neighbouring field.
void OverlaySetRgb(int x, int y, int r, int g, int b) {
  const FrameDrawing to = DrawOverFrame();
  SetRgb(to, x, y, r, g, b);
}

// A position outside the picture reads the nearest edge pixel: at a width of 256, x 300 reads
// column 255.
uint32_t OverlayReadPixel(int x, int y) {
  int w, h;
  OverlayPictureSize(w, h);
  int r, g, b;
  OverlayGetRgb(std::clamp(x, 0, w - 1), std::clamp(y, 0, h - 1), r, g, b);
  return static_cast<uint32_t>(r << 16 | g << 8 | b);
}

std::string OverlayGdScreenshot() {
  int w, h;
  OverlayPictureSize(w, h);
  std::string out(11 + 4 * static_cast<size_t>(w) * h, '\0');
  uint8_t* p = reinterpret_cast<uint8_t*>(out.data());
  // GD truecolour header: the signature, width and height with the high byte first (320 is 01 40),
  // the truecolour flag, and -1 for no transparent colour.
  p[0] = 0xFF, p[1] = 0xFE, p[2] = static_cast<uint8_t>(w >> 8), p[3] = static_cast<uint8_t>(w);
  p[4] = static_cast<uint8_t>(h >> 8), p[5] = static_cast<uint8_t>(h), p[6] = 1;
  p[7] = p[8] = p[9] = p[10] = 0xFF;
  p += 11;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x, p += 4) {
      int r, g, b;
      OverlayGetRgb(x, y, r, g, b);
      // The picture is opaque: GD alpha 0.
      p[0] = 0, p[1] = static_cast<uint8_t>(r), p[2] = static_cast<uint8_t>(g), p[3] = static_cast<uint8_t>(b);
    }
  }
  return out;
}

bool OverlayDrawGdImage(int x, int y, const std::string& image, int factor) {
  const uint8_t* p = reinterpret_cast<const uint8_t*>(image.data());
  if (image.size() < 11 || p[0] != 0xFF || p[1] != 0xFE) return false;
  const int w = p[2] << 8 | p[3], h = p[4] << 8 | p[5];
  // The loops below index by the header's width and height, so the string must hold that many
  // pixels.
  if (image.size() < 11 + 4 * static_cast<size_t>(w) * h) return false;
  if (factor <= 0) return true;
  const FrameDrawing to = DrawOverFrame();
  // Weight of the old pixel for each GD alpha, where 0 is opaque and 127 clear. With factor 255,
  // alpha 0 gives 0, alpha 64 gives 255 - 127 = 128, an even mix, and alpha 127 gives 254. The
  // 64-bit product keeps a large factor from overflowing.
  int weight[256];
  for (int a = 0; a < 256; ++a)
    weight[a] = 255 - std::clamp(static_cast<int>(static_cast<int64_t>(255 - 2 * a) * factor / 255), 0, 255);
  int pw, ph;
  OverlayPictureSize(pw, ph);
  for (int j = 0; j < h; ++j) {
    const int py = y + j;
    if (py < 0 || py >= ph) continue;
    for (int i = 0; i < w; ++i) {
      const int px = x + i;
      if (px < 0 || px >= pw) continue;
      const uint8_t* q = p + 11 + 4 * (static_cast<size_t>(j) * w + i);
      const int wt = weight[q[0]];
      int r, g, b;
      OverlayGetRgb(px, py, r, g, b);
      r = (q[1] * (256 - wt) + r * wt) >> 8;
      g = (q[2] * (256 - wt) + g * wt) >> 8;
      b = (q[3] * (256 - wt) + b * wt) >> 8;
      if (ColorDepth32) {
        uint32_t& v = to.Pixels32()[Index(px, py)];
        // Keeps the pixel's top byte, which SetRgb would clear.
        v = (v & 0xFF000000u) | static_cast<uint32_t>(r << 16 | g << 8 | b);
      } else {
        SetRgb(to, px, py, r, g, b);
      }
    }
  }
  return true;
}
