/*
 * Builds the lookup tables that turn console colours into display pixels. BuildColorTables
 * computes each entry with Component and packs it for both depths, then applies greyscale and
 * inversion to the finished entries. Only after that does it copy the VDP's normal colours into
 * the shadow, highlight and repeat blocks, so these inherit every adjustment. The 32X palette
 * refresh and the epoch come last, once all tables are complete.
 */
#include "video/vdp/color_tables.h"
#include "mars/mars.h"

#include <algorithm>

#include "core/settings.h"

// Blocks of 0x1000 entries indexed by colour code: normal, shadow, highlight, normal, then the
// same four again from 0x4000.
uint32_t ColorTable32[32768];
uint16_t ColorTable16[32768];
uint32_t MarsColorTable32[65536];
uint16_t MarsColorTable16[65536];
int ColorMode555;
uint32_t ColorTablesEpoch;

namespace {

// One colour component: level v scaled by factor, brightness added, then
// contrast applied, each step clamped to 0..63.
int Component(int v, double factor, int64_t bright) {
  // Bounded while still a double, because converting an out-of-range double to an integer is
  // undefined.
  double scaled = std::clamp(v * factor, -1.0e6, 1.0e6);
  int64_t c = static_cast<int64_t>(scaled) + bright;
  // Clamping before contrast matters: 70 becomes 63 first, so a contrast of 50 gives 31, not 35.
  c = std::clamp<int64_t>(c, 0, 63);
  int64_t contrast = std::clamp<int64_t>(Contrast, -1000000, 1000000);
  c = (contrast * c) / 100;
  return static_cast<int>(std::clamp<int64_t>(c, 0, 63));
}

// Six-bit components fill the top of each byte, so 63 becomes 252; the top byte is 0xFF.
uint32_t Pack32(int r, int g, int b) {
  return 0xFF000000u | static_cast<uint32_t>(r) << 18 | static_cast<uint32_t>(g) << 10 |
         static_cast<uint32_t>(b) << 2;
}
// Red and blue drop their lowest bit; green keeps all six bits only in RGB565.
uint16_t Pack16(int r, int g, int b) {
  if (ColorMode555 & 1) return static_cast<uint16_t>((r >> 1) << 10 | (g >> 1) << 5 | b >> 1);
  return static_cast<uint16_t>((r >> 1) << 11 | g << 5 | b >> 1);
}

// Each product is truncated separately, so white at 252 gives 75 + 148 + 27 = 250.
uint32_t Grey32(uint32_t e) {
  uint32_t r = (e >> 16) & 0xFF, g = (e >> 8) & 0xFF, b = e & 0xFF;
  uint32_t y = ((r * 19660) >> 16) + ((g * 38666) >> 16) + ((b * 7208) >> 16);
  return 0xFF000000u | y << 16 | y << 8 | y;
}
uint16_t Grey16(uint16_t e) {
  int r6, g6, b5;
  if (ColorMode555 & 1) {
    r6 = 2 * ((e >> 10) & 31);
    g6 = 2 * ((e >> 5) & 31);
  } else {
    r6 = 2 * ((e >> 11) & 31);
    g6 = (e >> 5) & 63;
  }
  // Blue stays at five bits, so its weight below is twice the one in Grey32.
  b5 = e & 31;
  int y = ((r6 * 19660) >> 16) + ((g6 * 38666) >> 16) + ((b5 * 14416) >> 16);
  y = std::min(y, 63);
  return Pack16(y, y, y);
}

}  // namespace

void BuildColorTables() {
  int64_t bright =
      ((static_cast<int64_t>(std::clamp(Brightness, -1000000, 1000000)) - 100) * 32) / 100;
  // With neutral brightness and contrast, a maximum of 224 gives factor 1: level 14 becomes 56,
  // packed as 224. The 32X divisor is 248 because its top level, 31, becomes 62.
  double rf = RedMax / 224.0, gf = GreenMax / 224.0, bf = BlueMax / 224.0;
  double mrf = RedMax / 248.0, mgf = GreenMax / 248.0, mbf = BlueMax / 248.0;

  for (int k = 0; k < 16; ++k)
    for (int j = 0; j < 16; ++j)
      for (int i = 0; i < 16; ++i) {
        int r = Component(4 * i, rf, bright), g = Component(4 * j, gf, bright),
            b = Component(4 * k, bf, bright);
        // Red is the lowest digit and blue the highest, so 0x00E is full even-level red.
        int e = k * 256 + j * 16 + i;
        ColorTable32[e] = Pack32(r, g, b);
        ColorTable16[e] = Pack16(r, g, b);
      }
  for (int l = 0; l < 65536; ++l) {
    // Bit 15 is ignored, so both halves of the 32X tables hold the same colours.
    int r = Component(2 * (l & 31), mrf, bright), g = Component(2 * ((l >> 5) & 31), mgf, bright),
        b = Component(2 * ((l >> 10) & 31), mbf, bright);
    MarsColorTable32[l] = Pack32(r, g, b);
    MarsColorTable16[l] = Pack16(r, g, b);
  }
  if (Greyscale) {
    for (int e = 0; e < 4096; ++e) {
      ColorTable32[e] = Grey32(ColorTable32[e]);
      ColorTable16[e] = Grey16(ColorTable16[e]);
    }
    for (int l = 0; l < 65536; ++l) {
      MarsColorTable32[l] = Grey32(MarsColorTable32[l]);
      MarsColorTable16[l] = Grey16(MarsColorTable16[l]);
    }
  }
  if (Invert) {
    for (int e = 0; e < 4096; ++e) {
      ColorTable32[e] ^= 0x00FFFFFFu;
      ColorTable16[e] = static_cast<uint16_t>(~ColorTable16[e]);
    }
    for (int l = 0; l < 65536; ++l) {
      MarsColorTable32[l] ^= 0x00FFFFFFu;
      MarsColorTable16[l] = static_cast<uint16_t>(~MarsColorTable16[l]);
    }
  }
  // Shadow (each even level halved), highlight (half plus 7), the normal
  // repeat, then the second bank.
  for (int e = 0; e < 4096; ++e) {
    ColorTable32[0x1000 + e] = ColorTable32[e >> 1];
    ColorTable16[0x1000 + e] = ColorTable16[e >> 1];
    // The largest index is 0x7FF + 0x777 = 0xF76, still inside the normal block, which this loop
    // only reads.
    ColorTable32[0x2000 + e] = ColorTable32[(e >> 1) + 0x777];
    ColorTable16[0x2000 + e] = ColorTable16[(e >> 1) + 0x777];
    ColorTable32[0x3000 + e] = ColorTable32[e];
    ColorTable16[0x3000 + e] = ColorTable16[e];
  }
  for (int e = 0; e < 0x4000; ++e) {
    ColorTable32[0x4000 + e] = ColorTable32[e];
    ColorTable16[0x4000 + e] = ColorTable16[e];
  }
  // Runs after the copy to 0x4000, so that bank keeps the real colours while the first turns
  // entirely pink. The 32-bit pink has a top byte of 0, unlike packed colours.
  if (PinkBackground) {
    uint16_t pink16 = (ColorMode555 & 1) ? 0x7C1F : 0xF81F;
    for (int e = 0; e < 0x4000; ++e) {
      ColorTable32[e] = 0x00FF00FFu;
      ColorTable16[e] = pink16;
    }
  }
  MarsPaletteRefresh();  // the 32X palette's host forms follow the tables
  ++ColorTablesEpoch;
}
