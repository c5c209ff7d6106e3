// The conversion of the frame buffer into the captured picture.
#include "capture_fixture.h"

namespace {

using ConvertFrameTest = CaptureTest;

// Pixel (x, row-from-top) of a bottom-up image.
const uint8_t* At(const std::vector<uint8_t>& img, int width, int height, int bytes, int x, int top) {
  // The last image row is stored first, so a row counted from the top is turned round. With 320 x
  // 224 at 3 bytes, the top left pixel starts at 223 x 320 x 3 = 214080.
  return &img[(static_cast<size_t>(height - 1 - top) * static_cast<size_t>(width) + static_cast<size_t>(x)) *
              static_cast<size_t>(bytes)];
}

TEST_F(ConvertFrameTest, FullWidthPictureIsCopiedBottomUpFromColumnEight) {
  FillFrame32(3);
  std::vector<uint8_t> img(320 * 224 * 3);
  // The arguments say full width, not 240 lines, and an output of 320 x 224. Without
  // kCaptureOutput32 a pixel takes 3 bytes, which the size of img must match.
  CaptureConvertFrame(true, false, 320, FrameBuffer32, img.data(), kCaptureSource32, 224);
  for (int top : {0, 1, 100, 223})
    for (int x : {0, 1, 160, 319}) {
      // The visible picture starts at column 8 of the line buffer, so image column 0 is compared
      // with buffer column 8 and 319 with 327.
      uint32_t p = TestPixel32(top, x + 8, 3);
      const uint8_t* q = At(img, 320, 224, 3, x, top);
      EXPECT_EQ(q[0], p & 0xFF);
      EXPECT_EQ(q[1], (p >> 8) & 0xFF);
      EXPECT_EQ(q[2], (p >> 16) & 0xFF);
    }
}

struct ColourCase {
  const char* what;
  int flags;
  // For the 16-bit cases the low half of this value goes into FrameBuffer16.
  uint32_t source;
  uint8_t b, g, r, a;
};

TEST_F(ConvertFrameTest, ColoursOfEachSourceDepth) {
  // 5-bit and 6-bit channels are shifted up without repeating their high bits in the low ones, so
  // full white ends at 0xF8 or 0xFC and not at 0xFF. The 16-bit formats carry no alpha and come
  // out as 255.
  const ColourCase cases[] = {
      {"RGB565 white", 0, 0xFFFF, 0xF8, 0xFC, 0xF8, 255},
      {"RGB565 pure green", 0, 0x07E0, 0, 0xFC, 0, 255},
      {"RGB565 red low bit", 0, 0x0800, 0, 0, 0x08, 255},
      {"RGB555 white", kCaptureRgb555, 0x7FFF, 0xF8, 0xF8, 0xF8, 255},
      {"RGB555 green", kCaptureRgb555, 0x03E0, 0, 0xF8, 0, 255},
      {"RGB555 top bit ignored", kCaptureRgb555, 0x8000, 0, 0, 0, 255},
      {"32-bit keeps alpha", kCaptureSource32, 0x12345678, 0x78, 0x56, 0x34, 0x12},
      {"32-bit transparent", kCaptureSource32, 0x00FF00FF, 0xFF, 0x00, 0xFF, 0x00},
  };
  for (const ColourCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Both buffers are filled completely with one colour, so the position of the pixel read below
    // does not matter.
    for (int i = 0; i < kLineBufferWidth * kLineBufferLines; ++i) {
      FrameBuffer32[i] = c.source;
      FrameBuffer16[i] = static_cast<uint16_t>(c.source);
    }
    const void* src = (c.flags & kCaptureSource32) ? static_cast<const void*>(FrameBuffer32) : FrameBuffer16;
    std::vector<uint8_t> img(320 * 224 * 4);
    // Four-byte output is requested for the 16-bit sources too, because alpha can be checked only
    // there.
    CaptureConvertFrame(true, false, 320, src, img.data(), c.flags | kCaptureOutput32, 224);
    const uint8_t* q = At(img, 320, 224, 4, 17, 33);
    EXPECT_EQ(q[0], c.b);
    EXPECT_EQ(q[1], c.g);
    EXPECT_EQ(q[2], c.r);
    EXPECT_EQ(q[3], c.a);
  }
}

TEST_F(ConvertFrameTest, NarrowPictureWithoutWideningHasBlackBordersOrFillsANarrowImage) {
  ProperAspectRatio = 0;
  FillFrame32(0);
  std::vector<uint8_t> img(320 * 224 * 3, 0);
  CaptureConvertFrame(false, false, 320, FrameBuffer32, img.data(), kCaptureSource32, 224);
  for (int x : {0, 31, 288, 319}) EXPECT_EQ(At(img, 320, 224, 3, x, 50)[2], 0) << x;
  EXPECT_EQ(At(img, 320, 224, 3, 32, 50)[1], TestPixel32(50, 8, 0) >> 8 & 0xFF);
  EXPECT_EQ(At(img, 320, 224, 3, 287, 50)[1], TestPixel32(50, 8 + 255, 0) >> 8 & 0xFF);

  std::vector<uint8_t> narrow(256 * 224 * 3, 0);
  // Here the image is as wide as the picture, so there is no border: image columns 0 and 255 are
  // buffer columns 8 and 263.
  CaptureConvertFrame(false, false, 256, FrameBuffer32, narrow.data(), kCaptureSource32, 224);
  EXPECT_EQ(At(narrow, 256, 224, 3, 0, 7)[1], TestPixel32(7, 8, 0) >> 8 & 0xFF);
  EXPECT_EQ(At(narrow, 256, 224, 3, 255, 7)[1], TestPixel32(7, 263, 0) >> 8 & 0xFF);
}

TEST_F(ConvertFrameTest, WideningSpreadsFourSourcePixelsOverFive) {
  ProperAspectRatio = 1;
  // Grey ramp: every byte of source pixel i is i.
  for (int l = 0; l < kLineBufferLines; ++l)
    for (int c = 0; c < 256; ++c) {
      uint32_t v = static_cast<uint32_t>(c);
      // With four equal bytes per pixel, one expected value serves blue, green, red and alpha
      // alike.
      FrameBuffer32[l * kLineBufferWidth + 8 + c] = (v << 24) | (v << 16) | (v << 8) | v;
    }
  std::vector<uint8_t> img(320 * 224 * 4);
  CaptureConvertFrame(false, false, 320, FrameBuffer32, img.data(), kCaptureSource32 | kCaptureOutput32, 224);
  struct Expect {
    int x;
    int value;
  };
  // x = 319 sits on source 255 (f = 0: (254 + 255 x 255) >> 8); then the
  // fifths 0.2 .. 0.8 below it.
  const Expect expect[] = {{319, (254 + 255 * 255) >> 8}, {318, (254 * 205 + 255 * 51) >> 8},
                           {317, (253 * 154 + 254 * 102) >> 8}, {316, (252 * 103 + 253 * 153) >> 8},
                           {315, (251 * 52 + 252 * 204) >> 8},  {314, (250 + 251 * 255) >> 8},
                           {1, (0 * 103 + 1 * 153) >> 8},       {2, (1 * 154 + 2 * 102) >> 8},
                           {0, 0},                              {5, (3 * 52 + 4 * 204) >> 8}};
  for (const Expect& e : expect) {
    const uint8_t* q = At(img, 320, 224, 4, e.x, 10);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(q[k], e.value) << "x " << e.x << " byte " << k;
  }
}

TEST_F(ConvertFrameTest, ShortPicturesAreCentredAndTallOnesCroppedInsideTheImage) {
  FillFrame32(1);
  // 224 lines into 240 rows: 8 untouched rows at top and bottom.
  std::vector<uint8_t> tall(320 * 240 * 3, 0xAA);
  CaptureConvertFrame(true, false, 320, FrameBuffer32, tall.data(), kCaptureSource32, 240);
  // The rows outside the picture must keep the 0xAA filling: the conversion does not blacken them,
  // so a caller that wants black has to clear the image first.
  for (int top : {0, 7, 232, 239}) EXPECT_EQ(At(tall, 320, 240, 3, 100, top)[0], 0xAA) << top;
  EXPECT_EQ(At(tall, 320, 240, 3, 100, 8)[0], TestPixel32(0, 108, 1) & 0xFF);
  EXPECT_EQ(At(tall, 320, 240, 3, 100, 231)[0], TestPixel32(223, 108, 1) & 0xFF);

  // 240 lines into 224 rows: the middle 224 lines, nothing past the image.
  const size_t size = 320 * 224 * 3, guard = 4096;
  std::vector<uint8_t> buffer(size + 2 * guard, 0x55);
  // The guard on either side is a little over four rows of 960 bytes, so a line written just
  // before or after the image changes the 0x55 filling.
  CaptureConvertFrame(true, true, 320, FrameBuffer32, buffer.data() + guard, kCaptureSource32, 224);
  for (size_t i = 0; i < guard; ++i) {
    ASSERT_EQ(buffer[i], 0x55);
    ASSERT_EQ(buffer[guard + size + i], 0x55);
  }
  std::vector<uint8_t> img(buffer.begin() + guard, buffer.begin() + guard + size);
  EXPECT_EQ(At(img, 320, 224, 3, 3, 0)[2], TestPixel32(8, 11, 1) >> 16 & 0xFF);
  EXPECT_EQ(At(img, 320, 224, 3, 3, 223)[2], TestPixel32(231, 11, 1) >> 16 & 0xFF);
}

TEST_F(ConvertFrameTest, CurrentPictureFollowsTheLatchedRegisters) {
  struct Case {
    uint32_t set4, set2;
    int pal, debug;
    uint32_t frame;
    bool full, lines240;
  };
  // 240 lines need both Pal and the value 0x6C in set2: 0x6C without Pal stays at 224. Debug mode
  // 2 and frame count 0 override the registers, giving full width and 224 lines although set4 is 0
  // and set2 is 0x6C.
  const Case cases[] = {
      {0x81, 0x64, 0, 0, 1, true, false},   {0x00, 0x64, 0, 0, 1, false, false},
      {0x00, 0x6C, 1, 0, 1, false, true},   {0x81, 0x6C, 0, 0, 1, true, false},
      {0x00, 0x6C, 1, 2, 1, true, false},   {0x00, 0x6C, 1, 0, 0, true, false},
  };
  for (const Case& c : cases) {
    FrameSet4 = c.set4;
    FrameSet2 = c.set2;
    SystemFlags.Pal = c.pal;
    DebugScreenMode = c.debug;
    FrameCount = c.frame;
    CapturePicture p = CurrentCapturePicture();
    EXPECT_EQ(p.FullWidth, c.full) << c.set4 << " " << c.pal;
    EXPECT_EQ(p.Lines240, c.lines240) << c.set2 << " " << c.pal;
  }
  DebugScreenMode = 0;
  ColorDepth32 = 0;
  ColorMode555 = 1;
  CapturePicture p = CurrentCapturePicture();
  // The equality is exact, so neither kCaptureSource32 nor kCaptureOutput32 may be set when the
  // source is the 16-bit buffer.
  EXPECT_EQ(p.Flags, kCaptureRgb555);
  EXPECT_EQ(p.Frame, FrameBuffer16);
}

}  // namespace
