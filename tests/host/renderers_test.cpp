// The doubling renderers on small hand-made frame buffers, in both depths,
// against the pixel rules: each case gives a neighbourhood and the four
// output pixels expected for its centre pixel.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "host/osd.h"
#include "host/renderers.h"
#include "video/vdp/vdp.h"

namespace {

// A picture of w x h pixels with a 2-pixel border on every side, filled with
// a background, in which tests place pixels.
template <typename Pixel>
struct Picture {
  static constexpr int kBorder = 2;
  int w, h, pitch;
  std::vector<Pixel> data;
  Picture(int w_, int h_, Pixel fill) : w(w_), h(h_), pitch(w_ + 2 * kBorder), data(static_cast<size_t>(pitch) * h_, fill) {}
  Pixel& at(int x, int y) { return data[static_cast<size_t>(y) * pitch + kBorder + x]; }
  RenderSource<Pixel> Source() { return {data.data() + kBorder, pitch, h}; }
};

template <typename Pixel>
struct Output {
  int w, h;
  std::vector<Pixel> data;
  Output(int w_, int h_) : w(2 * w_), h(2 * h_), data(static_cast<size_t>(4) * w_ * h_, 0x5A5A) {}
  Pixel at(int x, int y) const { return data[static_cast<size_t>(y) * w + x]; }
  int pitch() const { return w * static_cast<int>(sizeof(Pixel)); }
};

// Upper-left, upper-right, lower-left, lower-right of source pixel (x, y).
template <typename Pixel>
std::array<Pixel, 4> Quad(const Output<Pixel>& o, int x, int y) {
  return {o.at(2 * x, 2 * y), o.at(2 * x + 1, 2 * y), o.at(2 * x, 2 * y + 1), o.at(2 * x + 1, 2 * y + 1)};
}

// P at (0,0), R at (1,0), D at (0,1), DR at (1,1) of a 2x2 picture whose
// lines below repeat the last one.
struct InterpCase {
  int renderer;
  std::array<uint32_t, 4> expect32;
  std::array<uint16_t, 4> expect565;
};

constexpr uint32_t P32 = 0xFFFF0000, R32 = 0xFF0000FF, D32 = 0xFF00FF00, DR32 = 0xFFFFFFFF;
constexpr uint16_t P16 = 0xF800, R16 = 0x001F, D16 = 0x07E0, DR16 = 0xFFFF;

// Expected values worked out by hand from the rules: 32-bit with exact
// per-byte averages (the top byte carried along), 16-bit RGB565 with each
// operand's low bit dropped before adding.
const InterpCase kInterpCases[] = {
    // INTERPOLATED: P, avg(P,R); avg(P,D), avg4
    {3, {P32, 0xFF7F007F, 0xFF7F7F00, 0xFF7F7F7F}, {P16, 0x780F, 0x7BE0, 0x73EE}},
    // FULL SCANLINE: P, P; 0, 0
    {4, {P32, P32, 0, 0}, {P16, P16, 0, 0}},
    // 50% SCANLINE: P, P; P/2, P/2
    {5, {P32, P32, 0x7F7F0000, 0x7F7F0000}, {P16, P16, 0x7800, 0x7800}},
    // 25% SCANLINE: P, P; 3/4 P ((c >> 1) + (c >> 2) in the 16-bit form)
    {6, {P32, P32, 0xBFBF0000, 0xBFBF0000}, {P16, P16, 0xB000, 0xB000}},
    // INTERPOLATED SCANLINE: P, avg(P,R); 0, 0
    {7, {P32, 0xFF7F007F, 0, 0}, {P16, 0x780F, 0, 0}},
    // INTERPOLATED 50%: P, avg(P,R); (P+D)>>2, avg4>>1
    {8, {P32, 0xFF7F007F, 0x7F3F3F00, 0x7F3F3F3F}, {P16, 0x780F, 0x39E0, 0x39E7}},
    // INTERPOLATED 25%: P, avg(P,R); 3/4 avg(P,D), 3/4 avg4
    {9, {P32, 0xFF7F007F, 0xBF5F5F00, 0xBF5F5F5F}, {P16, 0x780F, 0x52C0, 0x52CA}},
};

TEST(Renderers, InterpolatingAndScanlineRulesBothDepths) {
  for (const InterpCase& c : kInterpCases) {
    SCOPED_TRACE(testing::Message() << "renderer " << c.renderer);
    Picture<uint32_t> p32(2, 2, 0);
    p32.at(0, 0) = P32;
    p32.at(1, 0) = R32;
    p32.at(0, 1) = D32;
    p32.at(1, 1) = DR32;
    Output<uint32_t> o32(2, 2);
    Renderer32(c.renderer)(p32.Source(), o32.data.data(), o32.pitch(), 2, 2);
    EXPECT_EQ(Quad(o32, 0, 0), c.expect32);

    Picture<uint16_t> p16(2, 2, 0);
    p16.at(0, 0) = P16;
    p16.at(1, 0) = R16;
    p16.at(0, 1) = D16;
    p16.at(1, 1) = DR16;
    Output<uint16_t> o16(2, 2);
    Renderer16(c.renderer)(p16.Source(), o16.data.data(), o16.pitch(), 2, 2, false);
    EXPECT_EQ(Quad(o16, 0, 0), c.expect565);
  }
}

TEST(Renderers, HalfScanlineOfWhite) {
  Picture<uint32_t> p32(1, 1, 0x00FFFFFF);
  Output<uint32_t> o32(1, 1);
  Renderer32(5)(p32.Source(), o32.data.data(), o32.pitch(), 1, 1);
  EXPECT_EQ(o32.at(0, 1), 0x007F7F7Fu);
  Picture<uint16_t> p16(1, 1, 0xFFFF);
  Output<uint16_t> o16(1, 1);
  Renderer16(5)(p16.Source(), o16.data.data(), o16.pitch(), 1, 1, false);
  EXPECT_EQ(o16.at(0, 1), 0x7BEF);
  // RGB555: each field halved within its own five bits.
  Renderer16(5)(p16.Source(), o16.data.data(), o16.pitch(), 1, 1, true);
  EXPECT_EQ(o16.at(0, 1), 0x3DEF);
}

TEST(Renderers, LastLineUsesItselfAsTheLineBelow) {
  // A 1-line picture: D and DR are the line itself, so INTERPOLATED's lower
  // line equals its upper line.
  Picture<uint32_t> p(2, 1, 0);
  p.at(0, 0) = P32;
  p.at(1, 0) = R32;
  Output<uint32_t> o(2, 1);
  Renderer32(3)(p.Source(), o.data.data(), o.pitch(), 2, 1);
  EXPECT_EQ(o.at(0, 1), P32);
  EXPECT_EQ(o.at(1, 1), 0xFF7F007Fu);
}

// EPX around the centre of a 3x3 picture; neighbours A above, B below,
// L left, R right.
struct EpxCase {
  const char* name;
  uint32_t a, b, l, r;
  std::array<uint32_t, 4> expect;  // with P = 1
};
const EpxCase kEpxCases[] = {
    {"L = R: four copies", 2, 3, 4, 4, {1, 1, 1, 1}},
    {"A = B: four copies", 5, 5, 2, 3, {1, 1, 1, 1}},
    {"L = A", 2, 3, 2, 4, {2, 1, 1, 1}},
    {"R = A", 2, 3, 4, 2, {1, 2, 1, 1}},
    {"L = B", 2, 3, 3, 4, {1, 1, 3, 1}},
    {"R = B", 2, 3, 4, 3, {1, 1, 1, 3}},
    {"L = A and R = B", 2, 3, 2, 3, {2, 1, 1, 3}},
    {"all different", 2, 3, 4, 5, {1, 1, 1, 1}},
};

TEST(Renderers, EpxRulesBothDepths) {
  for (const EpxCase& c : kEpxCases) {
    SCOPED_TRACE(c.name);
    Picture<uint32_t> p32(3, 3, 9);
    p32.at(1, 1) = 1;
    p32.at(1, 0) = c.a;
    p32.at(1, 2) = c.b;
    p32.at(0, 1) = c.l;
    p32.at(2, 1) = c.r;
    Output<uint32_t> o32(3, 3);
    Renderer32(2)(p32.Source(), o32.data.data(), o32.pitch(), 3, 3);
    EXPECT_EQ(Quad(o32, 1, 1), c.expect);

    Picture<uint16_t> p16(3, 3, 9);
    p16.at(1, 1) = 1;
    p16.at(1, 0) = static_cast<uint16_t>(c.a);
    p16.at(1, 2) = static_cast<uint16_t>(c.b);
    p16.at(0, 1) = static_cast<uint16_t>(c.l);
    p16.at(2, 1) = static_cast<uint16_t>(c.r);
    Output<uint16_t> o16(3, 3);
    Renderer16(2)(p16.Source(), o16.data.data(), o16.pitch(), 3, 3, false);
    std::array<uint16_t, 4> e16{static_cast<uint16_t>(c.expect[0]), static_cast<uint16_t>(c.expect[1]),
                                static_cast<uint16_t>(c.expect[2]), static_cast<uint16_t>(c.expect[3])};
    EXPECT_EQ(Quad(o16, 1, 1), e16);
  }
}

// EPX+ around the centre of a 5x5 picture whose other pixels are all
// different from each other.
template <typename Pixel>
Picture<Pixel> EpxPlusField() {
  Picture<Pixel> p(5, 5, 0);
  Pixel v = 0x100;
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 5; ++x) p.at(x, y) = v += 0x0421;
  return p;
}

// L = A, every other neighbour different: upper-left A, P elsewhere; then
// L = A = LL and AR = BL: upper-left avg(A, P). `render` runs EPX+ on the
// picture into the output; `avg` is the depth's average.
template <typename Pixel, typename Render, typename Avg>
void CheckEpxPlusRules(Render render, Avg avg) {
  SCOPED_TRACE(testing::Message() << sizeof(Pixel) * 8 << "-bit pixels");
  auto p = EpxPlusField<Pixel>();
  Pixel P = p.at(2, 2), A = p.at(2, 1);
  p.at(1, 2) = A;
  Output<Pixel> o(5, 5);
  render(p, o);
  EXPECT_EQ(Quad(o, 2, 2), (std::array<Pixel, 4>{A, P, P, P}));
  p.at(0, 2) = A;
  p.at(3, 1) = p.at(1, 3);
  render(p, o);
  EXPECT_EQ(o.at(4, 4), avg(A, P));
}

TEST(Renderers, EpxPlusRulesBothDepths) {
  CheckEpxPlusRules<uint32_t>(
      [](Picture<uint32_t>& p, Output<uint32_t>& o) { Renderer32(11)(p.Source(), o.data.data(), o.pitch(), 5, 5); },
      [](uint32_t a, uint32_t b) { return Avg32(a, b); });
  CheckEpxPlusRules<uint16_t>(
      [](Picture<uint16_t>& p, Output<uint16_t>& o) {
        Renderer16(11)(p.Source(), o.data.data(), o.pitch(), 5, 5, false);
      },
      [](uint16_t a, uint16_t b) { return Avg16(a, b, false); });
}

TEST(Renderers, EpxPlusMirrorsToTheOtherCorners) {
  // R = A gives the upper-right output A; L = B the lower-left B; R = B the
  // lower-right B.
  struct Case { int nx, ny, mx, my, corner; } cases[] = {
      {3, 2, 2, 1, 1}, {1, 2, 2, 3, 2}, {3, 2, 2, 3, 3}};
  for (const auto& c : cases) {
    auto p = EpxPlusField<uint32_t>();
    uint32_t v = p.at(c.mx, c.my);
    p.at(c.nx, c.ny) = v;
    Output<uint32_t> o(5, 5);
    Renderer32(11)(p.Source(), o.data.data(), o.pitch(), 5, 5);
    auto q = Quad(o, 2, 2);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(q[k], k == c.corner ? v : p.at(2, 2)) << "corner " << k;
  }
}

TEST(Renderers, EpxPlusFirstColumnShowsPixelZero) {
  Picture<uint32_t> p(4, 1, 0);
  for (int x = 0; x < 4; ++x) p.at(x, 0) = 0x10u * (x + 1);
  Output<uint32_t> o(4, 1);
  Renderer32(11)(p.Source(), o.data.data(), o.pitch(), 4, 1);
  EXPECT_EQ(o.at(0, 0), 0x10u);
  EXPECT_EQ(o.at(2, 0), 0x20u);
}

// 2xSaI: a 4x4 neighbourhood around A at (1,1): B right, C below, D below
// right, the rest all different.
Picture<uint16_t> SaiField() {
  Picture<uint16_t> p(4, 4, 0);
  uint16_t v = 0x0101;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) p.at(x, y) = v += 0x1111;
  return p;
}

TEST(Renderers, TwoXSaiInterpolatesWithTheModesMasks) {
  for (bool rgb555 : {false, true}) {
    auto p = SaiField();
    uint16_t A = rgb555 ? 0x7C00 : 0xF800, B = 0x001F, C = rgb555 ? 0x03E0 : 0x07E0, D = 0x0000;
    p.at(1, 1) = A;
    p.at(2, 1) = B;
    p.at(1, 2) = C;
    p.at(2, 2) = D;
    Output<uint16_t> o(4, 4);
    Renderer16(10)(p.Source(), o.data.data(), o.pitch(), 4, 4, rgb555);
    auto q = Quad(o, 1, 1);
    EXPECT_EQ(q[0], A);
    // A and B, A and C averaged per field; the four averaged in quarters.
    EXPECT_EQ(q[1], rgb555 ? 0x3C0F : 0x780F) << rgb555;
    EXPECT_EQ(q[2], rgb555 ? 0x3DE0 : 0x7BE0) << rgb555;
    EXPECT_EQ(q[3], rgb555 ? 0x1CE7 : 0x39E7) << rgb555;
  }
}

TEST(Renderers, TwoXSaiKeepsEdgesAndFlatAreas) {
  auto flat = Picture<uint16_t>(4, 4, 0x1234);
  Output<uint16_t> o(4, 4);
  Renderer16(10)(flat.Source(), o.data.data(), o.pitch(), 4, 4, false);
  for (uint16_t v : o.data) EXPECT_EQ(v, 0x1234);
  // A diagonal: A = D with B != C gives A in the lower-right output.
  auto p = SaiField();
  p.at(2, 2) = p.at(1, 1);
  Renderer16(10)(p.Source(), o.data.data(), o.pitch(), 4, 4, false);
  EXPECT_EQ(Quad(o, 1, 1)[3], p.at(1, 1));
}

TEST(SelectRenderer, ReplacementsAndMessages) {
  struct Case {
    int depth32, mmx, asked, stored;
    const char* message;
  } cases[] = {
      {1, 1, 10, 11, "Render selected : EPX+"},
      {0, 0, 10, 7, "Render selected : INTERPOLATED SCANLINE"},
      {0, 1, 10, 10, "Render selected : 2xSaI INTERPOLATION"},
      {1, 1, 15, 1, "Render selected : DOUBLE"},
      {1, 1, 5, 5, "Render selected : 50% SCANLINE"},
  };
  for (const Case& c : cases) {
    ColorDepth32 = static_cast<uint8_t>(c.depth32);
    HaveMmx = c.mmx;
    BlitterSlot slot{};
    int stored = 0;
    OsdMessage = OsdMessageRecord{};
    SelectRenderer(c.asked, slot, stored);
    EXPECT_EQ(stored, c.stored) << c.asked;
    EXPECT_EQ(OsdCurrentMessage(), c.message);
  }
  // Re-applying (-1) keeps the stored number and says nothing.
  OsdMessage = OsdMessageRecord{};
  BlitterSlot slot{};
  int stored = 4;
  SelectRenderer(-1, slot, stored);
  EXPECT_EQ(stored, 4);
  EXPECT_EQ(OsdCurrentMessage(), "");
  EXPECT_NE(slot.Fn32, nullptr);
  HaveMmx = 1;
  ColorDepth32 = 1;
}

}  // namespace
