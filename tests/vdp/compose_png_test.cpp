// Frame composition into the frame buffers, and the PNG writer.
#include <png.h>
#include <unistd.h>

#include <filesystem>

#include "video/vdp/color_tables.h"
#include "vdp_fixture.h"
#include "video/png_writer.h"
#include "video/vdp/vdp_internal.h"

namespace vdp_test {
namespace {

// Fills the line buffer, both colour tables and both frame buffers with known patterns, so that a
// pixel left alone, one set to black and one converted through a table can be told apart. This
// works only while no table entry equals 0 or the fill values 0x12345678 and 0x1234.
class VdpCompose : public VdpTest {
 protected:
  void SetUp() override {
    VdpTest::SetUp();
    // Test colour tables: every entry names its own index.
    for (uint32_t i = 0; i < 32768; ++i) {
      // The top byte is 0xFF in each entry, so neither 0 nor 0x12345678 can come out of this
      // table.
      ColorTable32[i] = 0xFF000000u | (i * 0x9E3779B1u >> 8);
      // i has bit 15 clear and 0xA5A5 has it set, so each entry is at least 0x8000 and differs
      // from 0 and 0x1234.
      ColorTable16[i] = static_cast<uint16_t>(i ^ 0xA5A5);
    }
    ++ColorTablesEpoch;
    for (uint32_t i = 0; i < kLineBufferWidth * kLineBufferLines; ++i) {
      // Neighbouring pixels differ by 7 and neighbouring rows by 336 * 7 = 2352, so a read from
      // the wrong column or row gives another index. The mask keeps indexes within the 32768 table
      // entries.
      VdpLineBuffer[i] = static_cast<uint16_t>((i * 7) & 0x7FFF);
      FrameBuffer32[i] = 0x12345678;
      FrameBuffer16[i] = 0x1234;
    }
  }
};

TEST_F(VdpCompose, ConvertsEveryVisibleLineThroughTheTable) {
  WriteReg(12, 0x81);
  Vdp.Lines_Visible = 224;
  VdpComposeFrame32();
  for (int l = 0; l < 224; ++l) {
    for (int x = 0; x < kLineBufferWidth; ++x) {
      const int i = l * kLineBufferWidth + x;
      uint32_t expected = ColorTable32[VdpLineBuffer[i]];
      if (x < 8) expected = 0x12345678;  // the left border is never written
      if (x >= 328) expected = 0;        // black right of an H40 picture
      ASSERT_EQ(FrameBuffer32[i], expected) << l << "/" << x;
    }
  }
  for (int x = 8; x < kLineBufferWidth; ++x) EXPECT_EQ(FrameBuffer32[224 * 336 + x], 0u);
  EXPECT_EQ(FrameBuffer32[224 * 336 + 7], 0x12345678u);
  for (int l = 225; l < 240; ++l) EXPECT_EQ(FrameBuffer32[l * 336 + 100], 0x12345678u);
  EXPECT_EQ(FrameBuffer16[100], 0x1234);  // the other depth is left alone
}

TEST_F(VdpCompose, SixteenBitH32With240Lines) {
  WriteReg(12, 0x00);
  Vdp.Lines_Visible = 240;
  VdpComposeFrame16();
  for (int l = 0; l < 240; ++l) {
    ASSERT_EQ(FrameBuffer16[l * 336 + 263], ColorTable16[VdpLineBuffer[l * 336 + 263]]);
    // Black right of the 256-pixel picture, whatever the line buffer holds there.
    for (int x = 264; x < kLineBufferWidth; ++x) ASSERT_EQ(FrameBuffer16[l * 336 + x], 0) << l << "/" << x;
  }
  EXPECT_EQ(FrameBuffer16[239 * 336 + 100], ColorTable16[VdpLineBuffer[239 * 336 + 100]]);
  EXPECT_EQ(FrameBuffer32[100], 0x12345678u);
}

TEST_F(VdpCompose, ValuesPastTheTableStayInside) {
  // Bit 15 is dropped before the lookup: 0x8123 & 0x7FFF = 0x0123, and 0xFFFF becomes the last
  // entry, 0x7FFF.
  VdpLineBuffer[8] = 0x8123;
  VdpLineBuffer[9] = 0xFFFF;
  VdpComposeFrame32();
  EXPECT_EQ(FrameBuffer32[8], ColorTable32[0x0123]);
  EXPECT_EQ(FrameBuffer32[9], ColorTable32[0x7FFF]);
}

TEST_F(VdpCompose, VisibleCountIsBounded) {
  Vdp.Lines_Visible = 100000;
  VdpComposeFrame32();
  EXPECT_EQ(FrameBuffer32[239 * 336 + 100], ColorTable32[VdpLineBuffer[239 * 336 + 100]]);
}

TEST_F(VdpCompose, BorderColumnFollowsTheFrameWidth) {
  // While the line buffer was rendered from the current registers, Set4 counts.
  SystemFlags.RenderPending = 1;
  WriteReg(12, 0x81);
  VdpComposeFrame32();
  EXPECT_EQ(FrameBuffer32[10 * 336 + 328], 0u);
  EXPECT_NE(FrameBuffer32[10 * 336 + 327], 0u);
  EXPECT_NE(FrameBuffer32[10 * 336 + 264], 0u);
  uint32_t* copy = const_cast<uint32_t*>(VdpFrameStartSet4Copy());
  // Otherwise the copy taken at the frame start.
  SystemFlags.RenderPending = 0;
  *copy = 0x00;
  // Register 12 still holds 0x81, so only the changed copy can turn columns from 8 + 256 = 264 on
  // black.
  VdpComposeFrame32();
  EXPECT_EQ(FrameBuffer32[10 * 336 + 264], 0u);
  EXPECT_EQ(FrameBuffer32[10 * 336 + 300], 0u);
  EXPECT_NE(FrameBuffer32[10 * 336 + 263], 0u);
}

TEST_F(VdpCompose, RenderedFrameEndToEnd) {
  // A display-off frame shows the backdrop: with colour tables built the
  // default way the brightest colour is 0xFFFCFCFC.
  for (uint32_t e = 0; e < 0x1000; ++e) {
    // Nibble 14 gives 56 * 255 / 224 = 63; nibble 15 gives 68, which is capped to 63. Shifted left
    // by 2, 63 becomes the 0xFC of the brightest colour.
    auto level = [](uint32_t v) { return ((v * 255 / 224) > 63 ? 63 : v * 255 / 224); };
    const uint32_t r = level(4 * (e & 15)), g = level(4 * ((e >> 4) & 15)),
                   b = level(4 * ((e >> 8) & 15));
    ColorTable32[e] = 0xFF000000u | r << 18 | g << 10 | b << 2;
  }
  ++ColorTablesEpoch;
  CramVsram.Cram[0] = 0x0EEE;
  for (uint32_t l = 0; l < 224; ++l) {
    Vdp.Line_Num = l;
    VdpRenderLine();
  }
  VdpComposeFrame32();
  EXPECT_EQ(FrameBuffer32[8], 0xFFFCFCFCu);
  EXPECT_EQ(FrameBuffer32[223 * 336 + 8 + 255], 0xFFFCFCFCu);
  EXPECT_EQ(FrameBuffer32[223 * 336 + 8 + 256], 0u);  // H32 border column
}

// The process ID keeps test runs going on at the same time out of each other's files.
std::filesystem::path TempPath(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         ("kivo_vdp_" + std::to_string(getpid()) + "_" + name);
}

// Reads a PNG back as 8-bit RGB.
std::vector<uint8_t> ReadPng(const std::filesystem::path& path, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // On failure the result is empty and width and height keep the caller's values, so callers start
  // them at 0.
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  // The begin call fills in the file's own format, so RGB has to be requested after it, and before
  // PNG_IMAGE_SIZE, which depends on the format.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return rgb;
}

TEST(PngWriter, FrameBufferPictureRoundTrips) {
  for (int i = 0; i < kLineBufferWidth * kLineBufferLines; ++i)
    FrameBuffer32[i] = 0xFF000000u | static_cast<uint32_t>(i * 2654435761u & 0xFFFFFF);
  ColorDepth32 = 1;
  const auto path = TempPath("frame32.png");
  ASSERT_EQ(WriteFrameBufferPng(path, FramePicture{256, 224}), "");
  int w = 0, h = 0;
  const auto rgb = ReadPng(path, w, h);
  ASSERT_EQ(w, 256);
  ASSERT_EQ(h, 224);
  for (int y = 0; y < h; y += 37) {
    for (int x = 0; x < w; x += 13) {
      const uint32_t p = FrameBuffer32[y * 336 + 8 + x];
      // PNG rows are packed at w pixels, while the frame buffer steps 336 per row and its picture
      // starts at column 8.
      const uint8_t* q = &rgb[3 * (y * w + x)];
      ASSERT_EQ(q[0], (p >> 16) & 0xFF);
      ASSERT_EQ(q[1], (p >> 8) & 0xFF);
      ASSERT_EQ(q[2], p & 0xFF);
    }
  }
  std::filesystem::remove(path);
}

TEST(PngWriter, SixteenBitFormats) {
  const uint16_t px565[4] = {0xFFFF, 0xF800, 0x07E0, 0x001F};
  // The same white, red, green and blue as in px565. Each channel is 0 or full scale, so both
  // layouts must expand to identical bytes.
  const uint16_t px555[4] = {0x7FFF, 0x7C00, 0x03E0, 0x001F};
  const uint8_t expected[12] = {255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255};
  for (bool rgb555 : {false, true}) {
    const auto path = TempPath(rgb555 ? "555.png" : "565.png");
    ASSERT_EQ(WritePngRgb16(path, rgb555 ? px555 : px565, 4, 1, 4, rgb555), "");
    int w = 0, h = 0;
    const auto rgb = ReadPng(path, w, h);
    ASSERT_EQ(rgb.size(), 12u);
    EXPECT_EQ(std::memcmp(rgb.data(), expected, 12), 0) << rgb555;
    std::filesystem::remove(path);
  }
}

TEST(PngWriter, FailuresAreReportedAndLeaveNoFile) {
  const uint32_t px[4] = {};
  const auto missing = TempPath("no_such_dir") / "x.png";
  const std::string error = WritePngRgb32(missing, px, 2, 2, 2);
  EXPECT_NE(error.find("cannot create"), std::string::npos) << error;
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_EQ(WritePngRgb32(TempPath("bad.png"), px, 0, 2, 2), "invalid picture size");
  // A stride of 2 is shorter than the width of 4, so the rows would overlap.
  EXPECT_EQ(WritePngRgb32(TempPath("bad.png"), px, 4, 1, 2), "invalid picture size");
  EXPECT_EQ(WriteFrameBufferPng(TempPath("bad.png"), FramePicture{300, 224}),
            "invalid picture size");
  EXPECT_FALSE(std::filesystem::exists(TempPath("bad.png")));
  // A device that refuses the data: the failure is reported and the device
  // itself is left alone.
  if (std::filesystem::is_character_file("/dev/full")) {
    // /dev/full opens normally and fails writes for lack of space, so the error comes after the
    // open, when removing a partial file would hit the device node.
    EXPECT_NE(WritePngRgb32("/dev/full", px, 2, 2, 2), "");
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full"));
  }
}

TEST(PngWriter, PictureCrcSeesEveryPixel) {
  ColorDepth32 = 1;
  for (auto& p : FrameBuffer32) p = 0xFF102030;
  const FramePicture picture{320, 224};
  const uint32_t crc = FramePictureCrc32(picture);
  FrameBuffer32[223 * 336 + 8 + 319] ^= 1;
  EXPECT_NE(FramePictureCrc32(picture), crc);
  FrameBuffer32[223 * 336 + 8 + 319] ^= 1;
  FrameBuffer32[224 * 336 + 8] ^= 1;  // outside the picture
  FrameBuffer32[0] ^= 1;
  EXPECT_EQ(FramePictureCrc32(picture), crc);
  // The same colours in 16 bits give the same CRC when they convert exactly.
  ColorDepth32 = 0;
  // 0xFFFF expands to 255 in each channel, exactly the white put in the 32-bit buffer, so the CRC
  // must not depend on which buffer ColorDepth32 selects.
  for (auto& p : FrameBuffer16) p = 0xFFFF;
  for (auto& p : FrameBuffer32) p = 0xFFFFFFFF;
  const uint32_t crc16 = FramePictureCrc32(picture);
  ColorDepth32 = 1;
  EXPECT_EQ(FramePictureCrc32(picture), crc16);
}

}  // namespace
}  // namespace vdp_test
