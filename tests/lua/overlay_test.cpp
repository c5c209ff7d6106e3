// The overlay drawing pixel by pixel in the three frame layouts (32-bit,
// 16-bit RGB565 and RGB555): clipping, replacing and blending, lines, boxes,
// wrapped text, and GD images read and made by libgd.
#include <gd.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/rom.h"
#include "core/system.h"
#include "host/update.h"
#include "lua/overlay.h"
#include "video/vdp/color_tables.h"
#include "video/vdp/vdp.h"

namespace {

// Debian's libgd is built without its own reader and writer of the GD
// layout, so the bytes are moved between libgd images and strings here, in
// libgd's pixel convention (alpha 0 opaque to 127 transparent): header
// 0xFFFE, width, height, 1, no transparent colour, then one big-endian
// 0xAARRGGBB word per pixel.
std::string GdBytes(gdImagePtr im) {
  const int w = gdImageSX(im), h = gdImageSY(im);
  std::string s = {'\xFF', '\xFE', char(w >> 8), char(w), char(h >> 8), char(h), 1, '\xFF', '\xFF', '\xFF', '\xFF'};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int p = gdImageGetTrueColorPixel(im, x, y);
      s += char(gdTrueColorGetAlpha(p)), s += char(gdTrueColorGetRed(p)), s += char(gdTrueColorGetGreen(p)),
          s += char(gdTrueColorGetBlue(p));
    }
  return s;
}
gdImagePtr GdImage(const std::string& s) {
  if (s.size() < 11) return nullptr;
  auto b = [&](size_t i) { return static_cast<uint8_t>(s[i]); };
  const int w = b(2) << 8 | b(3), h = b(4) << 8 | b(5);
  if (b(0) != 0xFF || b(1) != 0xFE || b(6) != 1 || s.size() != 11 + 4u * w * h) return nullptr;
  gdImagePtr im = gdImageCreateTrueColor(w, h);
  gdImageAlphaBlending(im, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t i = 11 + 4 * (static_cast<size_t>(y) * w + x);
      if (b(i) > gdAlphaTransparent) return gdImageDestroy(im), nullptr;
      gdImageSetPixel(im, x, y, gdTrueColorAlpha(b(i + 1), b(i + 2), b(i + 3), b(i)));
    }
  return im;
}

enum class Layout { k32, k565, k555 };
const char* Name(Layout l) { return l == Layout::k32 ? "32-bit" : l == Layout::k565 ? "RGB565" : "RGB555"; }

class Overlay : public ::testing::TestWithParam<Layout> {
 protected:
  void SetUp() override {
    savedDepth = ColorDepth32, saved555 = ColorMode555;
    // A 320 x 224 picture, whatever ran before.
    saved4 = Vdp.Set4, savedFrame4 = FrameSet4, saved2 = Vdp.Set2, savedFrame2 = FrameSet2;
    Vdp.Set4 |= 1, FrameSet4 |= 1, Vdp.Set2 &= ~8u, FrameSet2 &= ~8u;
    ColorDepth32 = GetParam() == Layout::k32;
    ColorMode555 = GetParam() == Layout::k555;
    Clear(0, 0, 0);
  }
  void TearDown() override {
    ColorDepth32 = savedDepth, ColorMode555 = saved555;
    Vdp.Set4 = saved4, FrameSet4 = savedFrame4, Vdp.Set2 = saved2, FrameSet2 = savedFrame2;
  }
  void Clear(int r, int g, int b) {
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) OverlaySetRgb(x, y, r, g, b);
    std::memset(FrameBuffer32, 0, 8 * 4);  // the border stays apart from the picture
  }
  // The raw buffer value at a picture pixel.
  uint32_t Raw(int x, int y) const {
    const int i = y * 336 + x + 8;
    return ColorDepth32 ? FrameBuffer32[i] : FrameBuffer16[i];
  }
  uint32_t Rgb(int x, int y) const { return OverlayReadPixel(x, y); }
  std::vector<uint32_t> Snapshot() const {
    std::vector<uint32_t> v;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 336; ++x) v.push_back(ColorDepth32 ? FrameBuffer32[y * 336 + x] : FrameBuffer16[y * 336 + x]);
    return v;
  }
  // Points that differ from black.
  std::vector<std::pair<int, int>> Lit() const {
    std::vector<std::pair<int, int>> v;
    for (int y = 0; y < 224; ++y)
      for (int x = 0; x < 320; ++x)
        if (Rgb(x, y) != 0) v.push_back({x, y});
    return v;
  }
  uint8_t savedDepth;
  uint32_t saved4, savedFrame4, saved2, savedFrame2;
  int saved555;
};

TEST_P(Overlay, PixelsOffThePictureAreClippedAndTheCornerIsDrawn) {
  const OverlayColour white(0xFFFFFFFF);
  OverlayDrawPixel(320, 0, white);
  OverlayDrawPixel(-1, 5, white);
  OverlayDrawPixel(0, 224, white);
  EXPECT_TRUE(Lit().empty());
  OverlayDrawPixel(319, 223, white);
  EXPECT_EQ(Lit(), (std::vector<std::pair<int, int>>{{319, 223}}));
}

TEST_P(Overlay, OpaqueColoursReplaceInTheBuffersOwnLayout) {
  OverlayDrawPixel(3, 4, OverlayColour(0xFF8040FF));
  const uint32_t expected = GetParam() == Layout::k32    ? 0x00FF8040u
                            : GetParam() == Layout::k565 ? (31u << 11 | 32u << 5 | 8u)
                                                         : (31u << 10 | 16u << 5 | 8u);
  EXPECT_EQ(Raw(3, 4), expected) << Name(GetParam());
}

TEST_P(Overlay, HalfAlphaBlendsWithWeightAlphaPlusOne) {
  // Red at alpha 0x80 over black: weight 129 of 256.
  OverlayDrawPixel(10, 10, OverlayColour(0xFF000080));
  const uint32_t expected = GetParam() == Layout::k32    ? (255u * 129 >> 8) << 16
                            : GetParam() == Layout::k565 ? (31u * 129 >> 8) << 11
                                                         : (31u * 129 >> 8) << 10;
  EXPECT_EQ(Raw(10, 10), expected);
  // Alpha 0 draws nothing at all.
  OverlayDrawPixel(11, 10, OverlayColour(0xFFFFFF00));
  EXPECT_EQ(Rgb(11, 10), 0u);
}

TEST_P(Overlay, LinesFollowTheStepRule) {
  struct Case {
    int x1, y1, x2, y2;
    bool skip;
    std::vector<std::pair<int, int>> points;
  };
  const Case cases[] = {
      {0, 0, 3, 1, false, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {0, 0, 3, 1, true, {{1, 0}, {2, 1}, {3, 1}}},
      {3, 1, 0, 0, false, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
      {5, 5, 5, 5, true, {{5, 5}}},
      {2, 7, 2, 4, true, {{2, 4}, {2, 5}, {2, 6}}},
      {4, 2, 6, 2, false, {{4, 2}, {5, 2}, {6, 2}}},
      {0, 0, 1, 3, false, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
      {318, 0, 322, 0, false, {{318, 0}, {319, 0}}},
  };
  for (const Case& c : cases) {
    Clear(0, 0, 0);
    OverlayDrawLine(c.x1, c.y1, c.x2, c.y2, OverlayColour(0xFFFFFFFF), c.skip);
    auto lit = Lit();
    std::sort(lit.begin(), lit.end(), [](auto a, auto b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
    auto want = c.points;
    std::sort(want.begin(), want.end(), [](auto a, auto b) { return a.second != b.second ? a.second < b.second : a.first < b.first; });
    EXPECT_EQ(lit, want) << "line " << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2 << " skip " << c.skip;
  }
}

TEST_P(Overlay, BoxesOrderTheirCornersAndFillOnlyTheInside) {
  OverlayDrawBox(10, 10, 5, 5, OverlayColour(0xFF0000FF), OverlayColour(0x00FF00FF));
  const auto first = Snapshot();
  Clear(0, 0, 0);
  OverlayDrawBox(5, 5, 10, 10, OverlayColour(0xFF0000FF), OverlayColour(0x00FF00FF));
  EXPECT_EQ(Snapshot(), first);
  for (int y = 5; y <= 10; ++y) {
    for (int x = 5; x <= 10; ++x) {
      const bool edge = x == 5 || x == 10 || y == 5 || y == 10;
      EXPECT_EQ(Rgb(x, y), edge ? Rgb(5, 5) : Rgb(7, 7)) << x << "," << y;
    }
  }
  EXPECT_EQ(Rgb(5, 5) & 0x00FFFF, 0u);   // outline red
  EXPECT_EQ(Rgb(7, 7) & 0xFF00FF, 0u);   // fill green
  EXPECT_EQ(Rgb(4, 5), 0u);
  EXPECT_EQ(Rgb(11, 10), 0u);
  // A box reaching off the picture keeps its visible edges.
  Clear(0, 0, 0);
  OverlayDrawBox(-50, 200, 400, 300, OverlayColour(0xFFFFFFFF), OverlayColour(0));
  EXPECT_NE(Rgb(0, 200), 0u);
  EXPECT_NE(Rgb(319, 200), 0u);
  EXPECT_EQ(Rgb(100, 201), 0u);
}

TEST_P(Overlay, LongTextWrapsAtItsLastBlankAndLowLinesStopAt217) {
  // 100 characters of words: the first segment ends at the last blank
  // among characters 2 to 79.
  std::string words;
  while (words.size() < 100) words += "abcd ";
  words.resize(100);
  const size_t cut = words.rfind(' ', 78);
  OverlayDrawText(0, 0, words, OverlayColour(0xFFFFFFFF), OverlayColour(0x000000FF));
  const auto wrapped = Snapshot();
  Clear(0, 0, 0);
  OverlayDrawText(0, 0, words.substr(0, cut), OverlayColour(0xFFFFFFFF), OverlayColour(0x000000FF));
  OverlayDrawText(0, 8, words.substr(cut + 1), OverlayColour(0xFFFFFFFF), OverlayColour(0x000000FF));
  EXPECT_EQ(Snapshot(), wrapped);

  Clear(0, 0, 0);
  OverlayDrawText(0, 230, "X", OverlayColour(0xFFFFFFFF), OverlayColour(0));
  const auto low = Snapshot();
  Clear(0, 0, 0);
  OverlayDrawText(0, 217, "X", OverlayColour(0xFFFFFFFF), OverlayColour(0));
  EXPECT_EQ(Snapshot(), low);
  EXPECT_FALSE(Lit().empty());
  // A line feed starts a new line 8 below; a far-right origin is pulled in.
  Clear(0, 0, 0);
  OverlayDrawText(1000, 0, "ab\ncd", OverlayColour(0xFFFFFFFF), OverlayColour(0));
  const auto twoLines = Snapshot();
  Clear(0, 0, 0);
  OverlayDrawText(310, 0, "ab", OverlayColour(0xFFFFFFFF), OverlayColour(0));
  OverlayDrawText(310, 8, "cd", OverlayColour(0xFFFFFFFF), OverlayColour(0));
  EXPECT_EQ(Snapshot(), twoLines);
}

TEST_P(Overlay, TextOutlineSurroundsTheGlyph) {
  Clear(0, 0, 255);
  OverlayDrawText(20, 20, "I", OverlayColour(0xFFFFFFFF), OverlayColour(0x000000FF));
  int white = 0, black = 0;
  for (int y = 19; y < 30; ++y)
    for (int x = 18; x < 26; ++x) {
      const uint32_t v = Rgb(x, y);
      white += v == Rgb(20 + 1, 20 + 1) && v != 0x0000F8 && v != 0;
      black += v == 0;
    }
  EXPECT_GT(white, 0);
  EXPECT_GT(black, white);  // the outline covers more than the strokes
}

TEST_P(Overlay, ScreenshotRoundTripsThroughOverlayAndLibgd) {
  for (int y = 0; y < 224; ++y)
    for (int x = 0; x < 320; ++x) OverlaySetRgb(x, y, (x * 7) & 0xFF, (y * 3) & 0xFF, (x + y) & 0xFF);
  const auto before = Snapshot();
  const std::string shot = OverlayGdScreenshot();
  ASSERT_EQ(shot.size(), 11u + 320 * 224 * 4);
  ASSERT_TRUE(OverlayDrawGdImage(0, 0, shot, 255));
  EXPECT_EQ(Snapshot(), before);

  gdImagePtr im = GdImage(shot);
  ASSERT_NE(im, nullptr);
  EXPECT_EQ(gdImageSX(im), 320);
  EXPECT_EQ(gdImageSY(im), 224);
  ASSERT_TRUE(gdImageTrueColor(im));
  for (auto [x, y] : {std::pair{0, 0}, {17, 3}, {319, 223}, {200, 100}}) {
    const int p = gdImageGetTrueColorPixel(im, x, y);
    const uint32_t rgb = OverlayReadPixel(x, y);
    EXPECT_EQ(gdTrueColorGetAlpha(p), gdAlphaOpaque) << x << "," << y;
    EXPECT_EQ(static_cast<uint32_t>(gdTrueColorGetRed(p)), rgb >> 16) << x << "," << y;
    EXPECT_EQ(static_cast<uint32_t>(gdTrueColorGetGreen(p)), (rgb >> 8) & 0xFF);
    EXPECT_EQ(static_cast<uint32_t>(gdTrueColorGetBlue(p)), rgb & 0xFF);
  }
  gdImageDestroy(im);
}

TEST_P(Overlay, LibgdImagesAreDrawnWithTheirAlpha) {
  gdImagePtr im = gdImageCreateTrueColor(4, 2);
  gdImageAlphaBlending(im, 0);
  gdImageSetPixel(im, 0, 0, gdTrueColorAlpha(255, 0, 0, gdAlphaOpaque));
  gdImageSetPixel(im, 1, 0, gdTrueColorAlpha(0, 255, 0, gdAlphaTransparent));
  gdImageSetPixel(im, 2, 0, gdTrueColorAlpha(255, 255, 255, 64));
  gdImageSetPixel(im, 3, 1, gdTrueColorAlpha(0, 0, 255, gdAlphaOpaque));
  const std::string image = GdBytes(im);
  gdImageDestroy(im);

  Clear(0, 0, 0);
  ASSERT_TRUE(OverlayDrawGdImage(318, 222, image, 255));  // clipped to the picture
  EXPECT_EQ(Rgb(318, 222) & 0xFF0000, Rgb(318, 222));
  EXPECT_GT(Rgb(318, 222) >> 16, 0xF0u);
  EXPECT_LE(Rgb(319, 222), 0x000100u);  // transparent: the old pixel stays (weight 254 of 256)
  Clear(0, 0, 0);
  ASSERT_TRUE(OverlayDrawGdImage(0, 0, image, 255));
  // GD alpha 64: weight 255 - (255 - 128) = 128: half white.
  const uint32_t half = Rgb(2, 0) >> 16;
  EXPECT_GE(half, 0x78u);
  EXPECT_LE(half, 0x80u);
  EXPECT_EQ(Rgb(3, 1) & 0xFFFF00, 0u);
  EXPECT_GT(Rgb(3, 1) & 0xFF, 0xF0u);
  // Half the strength leaves more of the old picture.
  Clear(0, 0, 0);
  ASSERT_TRUE(OverlayDrawGdImage(0, 0, image, 127));
  EXPECT_LT(Rgb(0, 0) >> 16, 0x90u);
  EXPECT_GT(Rgb(0, 0) >> 16, 0x70u);
}

TEST_P(Overlay, MalformedImagesAreRefusedWithoutReadingPastThem) {
  const std::string shot = OverlayGdScreenshot();
  const std::string cases[] = {"", std::string("\xFF\xFE", 2), shot.substr(0, shot.size() - 1),
                               std::string("\xFF\xFF") + shot.substr(2), std::string(11, '\0')};
  const auto before = Snapshot();
  for (const std::string& c : cases) EXPECT_FALSE(OverlayDrawGdImage(0, 0, c, 255)) << c.size();
  EXPECT_EQ(Snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Layouts, Overlay, ::testing::Values(Layout::k32, Layout::k565, Layout::k555),
                         [](const auto& info) { return std::string(info.param == Layout::k32    ? "Bits32"
                                                                   : info.param == Layout::k565 ? "Rgb565"
                                                                                                : "Rgb555"); });

}  // namespace

namespace {

// Damaged image strings of every size and header: drawn or refused, never
// read past their end (run under the address sanitizer with its label).
TEST(OverlayGdFuzz, MutatedImagesNeverReadPastTheirEnd) {
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  for (int round = 0; round < 3000; ++round) {
    const int w = static_cast<int>(next() % 40), h = static_cast<int>(next() % 40);
    std::string s = {'\xFF', '\xFE', char(w >> 8), char(w), char(h >> 8), char(h), 1, '\xFF', '\xFF', '\xFF', '\xFF'};
    s.resize(11 + 4 * static_cast<size_t>(w) * h, '\x40');
    switch (next() % 4) {
      case 0: s.resize(next() % (s.size() + 1)); break;              // cut short
      case 1: s[2 + next() % 4] = static_cast<char>(next()); break;  // a size byte changed
      case 2: s[next() % s.size()] = static_cast<char>(next()); break;
      default: break;
    }
    // Heap copies so that the sanitizer sees the exact end.
    std::vector<char> copy(s.begin(), s.end());
    const std::string image(copy.data(), copy.size());
    // An image is taken when its signature is there and the string holds
    // the pixels its size names; a refused one leaves the picture alone.
    const auto* u = reinterpret_cast<const uint8_t*>(image.data());
    const bool whole = image.size() >= 11 && u[0] == 0xFF && u[1] == 0xFE &&
                       image.size() >= 11 + 4 * static_cast<size_t>(u[2] << 8 | u[3]) * (u[4] << 8 | u[5]);
    const bool look = !whole && round % 8 == 0;
    const std::string before = look ? OverlayGdScreenshot() : std::string();
    EXPECT_EQ(OverlayDrawGdImage(static_cast<int>(next() % 400) - 40, static_cast<int>(next() % 300) - 40, image,
                                 static_cast<int>(next() % 600) - 100),
              whole)
        << round;
    if (look) {
      EXPECT_EQ(OverlayGdScreenshot(), before) << round;
    }
  }
}

}  // namespace
