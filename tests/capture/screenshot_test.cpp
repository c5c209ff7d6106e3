// Screenshots read back: PNG through libpng, BMP through a reader of its
// own, both equal to the frame buffer; numbered names never overwrite.
#include <png.h>

#include "capture_fixture.h"
#include "support/private_mount.h"

namespace {

using ScreenshotTest = CaptureTest;

// The default values double as the failure result: a width of 0 makes the size checks of the tests
// fail. colorType, hasTrns and paletteSize describe the file itself, whereas rgba holds the
// expanded pixels.
struct Decoded {
  int width = 0, height = 0, colorType = -1;
  bool hasTrns = false;
  int paletteSize = 0;
  std::vector<uint8_t> rgba;  // top-down
};

Decoded ReadPng(const std::string& path) {
  Decoded d;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return d;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error handler given, libpng reports a decoding error by jumping back to this point.
  // The read structures and the file are released here, and a fresh Decoded is returned so that
  // half-read fields do not pass for a result.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return Decoded{};
  }
  png_init_io(png, f);
  png_read_info(png, info);
  d.width = static_cast<int>(png_get_image_width(png, info));
  d.height = static_cast<int>(png_get_image_height(png, info));
  // The colour type has to be fetched before png_read_update_info, which changes info to describe
  // the expanded output.
  d.colorType = png_get_color_type(png, info);
  d.hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  png_colorp pal = nullptr;
  if (png_get_PLTE(png, info, &pal, &d.paletteSize) == 0) d.paletteSize = 0;
  // Expansion turns palette entries into RGB and a tRNS chunk into an alpha channel. Images with
  // neither alpha nor tRNS get a filler byte of 0xFF, so RGB and palette files both arrive as four
  // bytes per pixel, the size that rgba is given below.
  png_set_expand(png);
  if (!(d.colorType & PNG_COLOR_MASK_ALPHA) && !d.hasTrns) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  d.rgba.resize(static_cast<size_t>(d.width) * static_cast<size_t>(d.height) * 4);
  std::vector<png_bytep> rows(static_cast<size_t>(d.height));
  // The row pointers lead into rgba, so that vector must not be resized between here and
  // png_read_image.
  for (int y = 0; y < d.height; ++y) rows[static_cast<size_t>(y)] = &d.rgba[static_cast<size_t>(y) * d.width * 4];
  png_read_image(png, rows.data());
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return d;
}

// The expected top-down picture: what the frame buffer holds at column 8 on.
void ExpectEqualsFrame(const Decoded& d, int frame, int width, int height) {
  // A failed ASSERT leaves this helper only, not the test that called it. It keeps the loop from
  // indexing past an rgba of another size.
  ASSERT_EQ(d.width, width);
  ASSERT_EQ(d.height, height);
  // Wrong pixels are counted rather than reported one by one, since a shifted picture could
  // otherwise produce up to 71680 messages.
  int wrong = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t p = TestPixel32(y, x + 8, frame);
      const uint8_t* q = &d.rgba[(static_cast<size_t>(y) * width + x) * 4];
      if (q[0] != ((p >> 16) & 0xFF) || q[1] != ((p >> 8) & 0xFF) || q[2] != (p & 0xFF) || q[3] != 0xFF) ++wrong;
    }
  EXPECT_EQ(wrong, 0);
}

TEST_F(ScreenshotTest, PngReadBackEqualsTheFrameBuffer) {
  FillFrame32(5);
  ASSERT_EQ(CaptureScreenToFile(), 1);
  EXPECT_EQ(LastScreenshotPath(), P("Game_000.png"));
  // The message shows the plain number 0, whereas the file name pads it to three digits.
  EXPECT_EQ(OsdCurrentMessage(), "Screen shot 0 saved (" + P("Game_000.png") + ")");
  Decoded d = ReadPng(P("Game_000.png"));
  EXPECT_EQ(d.colorType, PNG_COLOR_TYPE_RGB);  // far more than 256 colours
  ExpectEqualsFrame(d, 5, 320, 224);
}

TEST_F(ScreenshotTest, BmpHasTheFixedLayoutAndTheFrameBottomUp) {
  ScreenshotUsePng = 0;
  FillFrame32(9);
  ASSERT_EQ(CaptureScreenToFile(), 1);
  std::string b = ReadAll(P("Game_000.bmp"));
  // 14 bytes of file header and 40 of picture header come before the pixels. BMP rows are padded
  // to a multiple of 4 bytes, and 320 x 3 = 960 already is one, so the file has exactly 54 +
  // 215040 bytes.
  ASSERT_EQ(b.size(), 54u + 320 * 224 * 3);
  EXPECT_EQ(b.substr(0, 2), "BM");
  struct Field {
    size_t offset, size;
    uint32_t value;
  };
  const Field fields[] = {{2, 4, 54 + 320 * 224 * 3}, {6, 4, 0}, {10, 4, 54}, {14, 4, 40}, {18, 4, 320},
                          {22, 4, 224}, {26, 2, 1}, {28, 2, 24}, {30, 4, 0}, {34, 4, 320 * 3 * 224},
                          {38, 4, 3780}, {42, 4, 3780}, {46, 4, 0}, {50, 4, 0}};
  for (const Field& f : fields)
    EXPECT_EQ(f.size == 4 ? Le32(b, f.offset) : Le16(b, f.offset), f.value) << "offset " << f.offset;
  int wrong = 0;
  for (int row = 0; row < 224; ++row)
    for (int x = 0; x < 320; ++x) {
      uint32_t p = TestPixel32(223 - row, x + 8, 9);
      size_t at = 54 + (static_cast<size_t>(row) * 320 + x) * 3;
      if (static_cast<uint8_t>(b[at]) != (p & 0xFF) || static_cast<uint8_t>(b[at + 1]) != ((p >> 8) & 0xFF) ||
          static_cast<uint8_t>(b[at + 2]) != ((p >> 16) & 0xFF))
        ++wrong;
    }
  EXPECT_EQ(wrong, 0);
}

// Numbers 0 and 2 are taken by plain files and 1 by a link, so the first free one is 3. The braces
// close both streams, and thereby write out their text, before the first capture.
TEST_F(ScreenshotTest, NumbersSkipExistingFilesAndNeverOverwrite) {
  FillFrame32(0);
  { std::ofstream(P("Game_000.png")) << "keep me"; }
  { std::ofstream(P("Game_002.png")) << "keep me too"; }
  fs::create_symlink(P("victim"), P("Game_001.png"));  // a dangling link is taken as existing
  ASSERT_EQ(CaptureScreenToFile(), 1);
  EXPECT_EQ(LastScreenshotPath(), P("Game_003.png"));
  ASSERT_EQ(CaptureScreenToFile(), 1);
  EXPECT_EQ(LastScreenshotPath(), P("Game_004.png"));
  EXPECT_EQ(ReadAll(P("Game_000.png")), "keep me");
  EXPECT_EQ(ReadAll(P("Game_002.png")), "keep me too");
  // Writing through the link would have created its target, so the absence of victim shows that
  // number 1 was really skipped.
  EXPECT_FALSE(fs::exists(P("victim")));
}

// Three digits are a minimum and not a limit: 42 becomes 042, but 1000 and 10000 keep their full
// length. The last argument chooses between png and bmp.
TEST(ScreenshotNames, NumbersHaveAtLeastThreeDigits) {
  const std::pair<int, const char*> cases[] = {
      {0, "s/Game_000.png"}, {42, "s/Game_042.png"}, {1000, "s/Game_1000.png"}, {10000, "s/Game_10000.png"}};
  for (auto [n, name] : cases) EXPECT_EQ(ScreenshotName("s/", "Game", n, true), name);
  EXPECT_EQ(ScreenshotName("", "X", 7, false), "X_007.bmp");
}

TEST_F(ScreenshotTest, NarrowPictureSizeFollowsTheAspectSetting) {
  FillFrame32(2);
  // Without the aspect setting 32 cells give a 256-pixel file that equals the buffer. With it the
  // same picture is widened to 320, where blended pixels no longer match TestPixel32, so just the
  // width is compared.
  FrameSet4 = 0;  // 32 cells
  ProperAspectRatio = 0;
  ASSERT_EQ(CaptureScreenToFile(), 1);
  Decoded d = ReadPng(LastScreenshotPath());
  ExpectEqualsFrame(d, 2, 256, 224);
  ProperAspectRatio = 1;
  FillFrame32(2);  // the message of each screenshot redraws the frame buffer
  ASSERT_EQ(CaptureScreenToFile(), 1);
  EXPECT_EQ(ReadPng(LastScreenshotPath()).width, 320);
  // PAL 30 rows: 240 lines.
  SystemFlags.Pal = 1;
  // The 240 lines depend on this value together with Pal. FrameSet4 goes back to 0x81 so that the
  // pixels are unwidened and can be compared directly.
  FrameSet2 = 0x6C;
  FrameSet4 = 0x81;
  FillFrame32(2);
  ASSERT_EQ(CaptureScreenToFile(), 1);
  ExpectEqualsFrame(ReadPng(LastScreenshotPath()), 2, 320, 240);
}

// Five opaque greys from 0x000000 to 0x404040 and one magenta with alpha 0 make six colours. Index
// 7 is transparent, 8 is grey 0x303030 and 9 is 0x404040.
void FillFewColours() {
  for (int i = 0; i < kLineBufferWidth * kLineBufferLines; ++i)
    FrameBuffer32[i] = (i % 7 == 0) ? 0x00FF00FFu : 0xFF000000u | static_cast<uint32_t>((i % 5) * 0x101010);
}

TEST_F(ScreenshotTest, FewColoursGiveAPaletteAndTransparencyATrnsWithAlphaZeroFirst) {
  FillFewColours();
  ASSERT_EQ(CaptureScreenToFile(), 1);
  // The saved screenshot's message redraws the frame buffer, and the checks below compare the file
  // with FrameBuffer32, so the same pattern has to be put back.
  FillFewColours();
  Decoded d = ReadPng(LastScreenshotPath());
  EXPECT_EQ(d.colorType, PNG_COLOR_TYPE_PALETTE);
  EXPECT_TRUE(d.hasTrns);
  EXPECT_EQ(d.paletteSize, 6);
  // The palette order puts the transparent entry first.
  std::vector<uint8_t> image(320 * 224 * 4);
  CaptureConvertFrame(true, false, 320, FrameBuffer32, image.data(), kCaptureSource32 | kCaptureOutput32, 224);
  PngPalette pal = PngBuildPalette(image.data(), 320, 224);
  ASSERT_EQ(pal.Colours.size(), 6u);
  // The source pixel was 0x00FF00FF, yet the entry is 0: the colour of a fully transparent pixel
  // is dropped. As the smallest value it comes first in the ascending order.
  EXPECT_EQ(pal.Colours[0], 0u);
  EXPECT_TRUE(pal.Translucent);
  EXPECT_TRUE(std::is_sorted(pal.Colours.begin(), pal.Colours.end()));
  // Pixels read back: transparent where the source was, the grey levels elsewhere.
  for (int y : {0, 50}) {
    for (int x : {0, 1, 2, 6}) {
      uint32_t s = FrameBuffer32[y * kLineBufferWidth + 8 + x];
      const uint8_t* q = &d.rgba[(static_cast<size_t>(y) * 320 + x) * 4];
      if ((s >> 24) == 0) {
        EXPECT_EQ(q[3], 0);
      } else {
        EXPECT_EQ(q[3], 255);
        EXPECT_EQ(q[0], (s >> 16) & 0xFF);
      }
    }
  }
  // 16-bit frame buffers are always opaque: a palette without tRNS.
  ColorDepth32 = 0;
  // The values 0, 1 and 2 differ only in the lowest blue bits, which gives three colours, few
  // enough for a palette.
  for (int i = 0; i < kLineBufferWidth * kLineBufferLines; ++i) FrameBuffer16[i] = static_cast<uint16_t>(i % 3);
  ASSERT_EQ(CaptureScreenToFile(), 1);
  Decoded o = ReadPng(LastScreenshotPath());
  EXPECT_EQ(o.colorType, PNG_COLOR_TYPE_PALETTE);
  EXPECT_FALSE(o.hasTrns);
}

TEST_F(ScreenshotTest, NoGameOrNoFolderSavesNothing) {
  SystemFlags.LoadedGame = nullptr;
  EXPECT_EQ(CaptureScreenToFile(), 0);
  SystemFlags.LoadedGame = &gCaptureGame;
  // The folders do not exist, so no picture can be created there and the capture must report 0.
  ScreenShotPath = P("no/such/folder/");
  EXPECT_EQ(CaptureScreenToFile(), 0);
}

TEST_F(ScreenshotTest, PngIntoTooSmallAMemoryBufferFails) {
  FillFrame32(1);
  std::vector<uint8_t> image(320 * 224 * 4);
  CaptureConvertFrame(true, false, 320, FrameBuffer32, image.data(), kCaptureSource32 | kCaptureOutput32, 224);
  std::vector<uint8_t> small(100);
  // The result is the number of bytes written, and 0 means that the PNG did not fit into the given
  // size.
  EXPECT_EQ(PngEncodeToMemory(small.size(), small.data(), image.data(), 320, 224), 0u);
  // A PNG can come out larger than its raw pixels because of chunk headers and a filter byte per
  // row; the extra 4096 bytes leave room for that.
  std::vector<uint8_t> big(image.size() + 4096);
  size_t n = PngEncodeToMemory(big.size(), big.data(), image.data(), 320, 224);
  EXPECT_GT(n, 8u);
  EXPECT_EQ(std::memcmp(big.data(), "\x89PNG", 4), 0);
}

std::vector<uint8_t> gClipDib, gClipPng;
// The vectors arrive by reference, so they are copied into globals that the test can examine after
// the call.
int FakeClipboard(const std::vector<uint8_t>& dib, const std::vector<uint8_t>& png) {
  gClipDib = dib;
  gClipPng = png;
  return 1;
}

TEST_F(ScreenshotTest, ClipboardGetsTheBitmapAndAPng) {
  FillFrame32(4);
  ClipboardImageHook = nullptr;
  EXPECT_EQ(CaptureScreenToClipboard(), 0);
  ClipboardImageHook = FakeClipboard;
  ASSERT_EQ(CaptureScreenToClipboard(), 1);
  EXPECT_EQ(OsdCurrentMessage(), "Screen shot saved to clipboard");
  // The clipboard bitmap starts with the 40-byte picture header, without the 14-byte file header
  // of a BMP file.
  ASSERT_EQ(gClipDib.size(), 40u + 320 * 224 * 3);
  std::string header(gClipDib.begin(), gClipDib.begin() + 40);
  EXPECT_EQ(Le32(header, 0), 40u);
  EXPECT_EQ(Le16(header, 14), 24u);
  EXPECT_EQ(std::memcmp(gClipPng.data(), "\x89PNG", 4), 0);
  // PinkBackground switches the bitmap to 32 bits per pixel, which shows both in its size and in
  // the bit count at offset 14.
  PinkBackground = 1;
  ASSERT_EQ(CaptureScreenToClipboard(), 1);
  ASSERT_EQ(gClipDib.size(), 40u + 320 * 224 * 4);
  EXPECT_EQ(Le16(std::string(gClipDib.begin(), gClipDib.begin() + 40), 14), 32u);
  // SetUp does not touch the hook, so it is reset here to keep later tests from calling
  // FakeClipboard.
  ClipboardImageHook = nullptr;
}

}  // namespace

namespace {

// On a full file system of the test's own the picture cannot be written:
// the message says why, and its name is given back (no empty or cut
// picture stays).
TEST_F(ScreenshotTest, APictureThatCannotBeWrittenSaysWhyAndLeavesNoFile) {
  FillFrame32(3);
  const fs::path mnt = fs::path(P("mnt"));
  // The body reports its findings as text instead of using EXPECT: the result is "ok", a list of
  // faults, or a skip reason when the mount cannot be had.
  const std::string result = kivo_test::RunInPrivateMount(mnt, 64 * 1024, [&]() -> std::string {
    ScreenShotPath = mnt.string() + "/";
    kivo_test::FillUp(mnt);
    std::string faults;
    // Both formats expect number 0, since a failed PNG must give its name back and the BMP name
    // differs in its extension.
    for (const int usePng : {1, 0}) {
      ScreenshotUsePng = usePng;
      const std::string name = (mnt / (usePng ? "Game_000.png" : "Game_000.bmp")).string();
      if (CaptureScreenToFile() != 0) faults += name + " saved; ";
      if (OsdCurrentMessage() != "Screen shot 0 could not be written (" + name + "): no space left on device")
        faults += "the message is \"" + OsdCurrentMessage() + "\"; ";
      if (fs::exists(name)) faults += name + " stayed; ";
    }
    // Looking through the whole folder also finds leftovers under other names, such as a temporary
    // file. Apart from the file that fills the disk nothing may remain.
    for (const auto& e : fs::directory_iterator(mnt))
      if (e.path().filename() != "fill") faults += "a file " + e.path().filename().string() + " stayed; ";
    return faults.empty() ? "ok" : faults;
  });
  if (kivo_test::IsSkip(result)) GTEST_SKIP() << "no private mount here (" << result << ")";
  EXPECT_EQ(result, "ok");
}

}  // namespace
