// Crafted scenes for the line renderer: a fixed VRAM map, solid and striped
// patterns, and a CRAM whose every colour tells its index back.
#pragma once
#include <string>

#include "vdp_fixture.h"
#include "video/vdp/vdp_render.h"

namespace vdp_test {

constexpr uint32_t kPlaneA = 0xC000, kPlaneB = 0xE000, kWindow = 0xB000, kSprites = 0xD800,
                   kHScroll = 0xDC00;
// Patterns: 1-15 solid in that colour; kStripes has pixel i = i + 1 in every
// row; kRows has row y in colour y + 1; kLeftHalf has pixels 0-3 in colour 5.
constexpr uint32_t kStripes = 0x20, kRows = 0x21, kLeftHalf = 0x22;

inline uint32_t Tile(uint32_t pattern, uint32_t palette = 0, bool high = false, bool hflip = false,
                     bool vflip = false) {
  return (high ? 0x8000 : 0) | ((palette & 3) << 13) | (vflip ? 0x1000 : 0) | (hflip ? 0x0800 : 0) |
         (pattern & 0x7FF);
}
// A colour code's parts.
inline uint32_t IndexOf(uint32_t code) { return ((code >> 1) & 7) | (((code >> 5) & 7) << 3); }
inline bool Opaque(uint32_t code) { return code & 0x4000; }
inline uint32_t Light(uint32_t code) { return code & 0x3000; }  // 0x1000 shadow, 0x2000 highlight
constexpr uint32_t kNormal = 0, kShadow = 0x1000, kHighlight = 0x2000, kBoth = 0x3000;

class VdpScene : public VdpTest {
 protected:
  void SetUp() override {
    VdpTest::SetUp();
    for (uint32_t k = 0; k < 64; ++k)
      CramVsram.Cram[k] = static_cast<uint16_t>(((k & 7) << 1) | (((k >> 3) & 7) << 5));
    WriteReg(1, 0x44);  // display on
    WriteReg(2, kPlaneA >> 10);
    WriteReg(3, kWindow >> 10);
    WriteReg(4, kPlaneB >> 13);
    WriteReg(5, kSprites >> 9);
    WriteReg(13, kHScroll >> 10);
    WriteReg(12, 0x81);  // H40
    WriteReg(16, 0x01);  // 64 x 32
    for (uint32_t c = 1; c < 16; ++c) {
      SolidPattern(c, c);
      for (uint32_t k = 0; k < 4; ++k) SolidPattern(Wide(c) + k, c);
    }
    for (uint32_t y = 0; y < 8; ++y) {
      PatternRow(kStripes, y, 0x12345678);
      PatternRow(kRows, y, 0x11111111u * (y + 1));
      PatternRow(kLeftHalf, y, 0x55550000);
    }
    // One sprite entry at raw position 0 (off the top), link 0.
    Sprite(0, -128, -128, 1, 1, 0, 0);
  }
  // Row y of a pattern, pixel 0 in the top nibble.
  static void PatternRow(uint32_t pattern, uint32_t y, uint32_t pixels, bool interlace = false) {
    const uint32_t a = pattern * (interlace ? 64 : 32) + 4 * y;
    for (uint32_t b = 0; b < 4; ++b) SetVByte(a + b, pixels >> (24 - 8 * b));
  }
  static void SolidPattern(uint32_t pattern, uint32_t color) {
    for (uint32_t y = 0; y < 8; ++y) PatternRow(pattern, y, 0x11111111u * color);
  }
  // First of four consecutive patterns solid in `color` (for sprites of
  // several cells).
  static uint32_t Wide(uint32_t color) { return 0x100 + 4 * (color & 15); }
  static uint32_t PlaneWidth() { return 1u << Vdp.Scr_Width_Shift; }
  static void PlaneA(uint32_t row, uint32_t col, uint32_t tile) {
    SetVWord(kPlaneA + 2 * (row * PlaneWidth() + col), tile);
  }
  static void PlaneB(uint32_t row, uint32_t col, uint32_t tile) {
    SetVWord(kPlaneB + 2 * (row * PlaneWidth() + col), tile);
  }
  static void FillPlaneA(uint32_t tile) {
    for (uint32_t i = 0; i < 64 * 32; ++i) SetVWord(kPlaneA + 2 * i, tile);
  }
  static void FillPlaneB(uint32_t tile) {
    for (uint32_t i = 0; i < 64 * 64; ++i) SetVWord(kPlaneB + 2 * i, tile);
  }
  static void Window(uint32_t row, uint32_t col, uint32_t tile) {
    SetVWord(Vdp.Win_Table + 2 * ((row << Vdp.Win_Row_Shift) + col), tile);
  }
  static void FillWindow(uint32_t tile) {
    for (uint32_t i = 0; i < 64 * 32; ++i) SetVWord(Vdp.Win_Table + 2 * i, tile);
  }
  // H-scroll words of line entry e (plane A, plane B).
  static void HScroll(uint32_t e, uint32_t a, uint32_t b) {
    SetVWord(kHScroll + 4 * e, a);
    SetVWord(kHScroll + 4 * e + 2, b);
  }
  // Sprite attribute entry k with screen position (x, y), size in cells.
  static void Sprite(uint32_t k, int x, int y, uint32_t w, uint32_t h, uint32_t link,
                     uint32_t tile) {
    const uint32_t a = kSprites + 8 * k;
    SetVWord(a, static_cast<uint32_t>(y + 128) & 0x3FF);
    SetVWord(a + 2, (((w - 1) & 3) << 10) | (((h - 1) & 3) << 8) | (link & 0x7F));
    SetVWord(a + 4, tile);
    SetVWord(a + 6, static_cast<uint32_t>(x + 128) & 0x1FF);
    Vdp.SpriteDirty = 1;
  }
  static const uint16_t* Render(uint32_t line) {
    Vdp.Line_Num = line;
    VdpRenderLine();
    return VdpLineBuffer + LineOffsetTable[line] + 8;
  }
  // The colour index at screen x of a rendered line, or -1 for the backdrop.
  static int Shown(const uint16_t* px, int x) {
    return Opaque(px[x]) ? static_cast<int>(IndexOf(px[x])) : -1;
  }
  // Indexes of screen pixels [from, from + n) as a string of two-digit hex
  // values ("--" for backdrop), for readable expectations.
  static std::string Row(const uint16_t* px, int from, int n) {
    std::string s;
    char buf[4];
    for (int x = from; x < from + n; ++x) {
      const int i = Shown(px, x);
      if (i < 0) {
        s += "--";
      } else {
        std::snprintf(buf, sizeof buf, "%02X", i);
        s += buf;
      }
      if (x + 1 < from + n) s += ' ';
    }
    return s;
  }
};

}  // namespace vdp_test
