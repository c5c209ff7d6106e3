// Helpers of the 32X tests: the images assembled from asm/, and a started
// 32X machine running the test cartridge with the project's boot ROMs.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/controller.h"
#include "core/rom.h"
#include "core/settings.h"
#include "core/start.h"
#include "core/system.h"
#include "mars/mars.h"
#include "support/data.h"
#include "video/png_writer.h"
#include "video/vdp/color_tables.h"
#include "video/vdp/vdp.h"

namespace mars_test {

inline std::filesystem::path Image(const std::string& name) {
  return std::filesystem::path(KIVO_MARS_IMAGES) / name;
}
inline bool ImagesPresent() {
  for (const char* n : {"boot_68k.bin", "boot_master.bin", "boot_slave.bin", "cart.32x"})
    if (!std::filesystem::exists(Image(n))) return false;
  return true;
}

// Points the three boot ROM settings at the assembled images.
inline void UseTestBootRoms() {
  Mars68kBiosPath = Image("boot_68k.bin").string();
  MarsMasterBiosPath = Image("boot_master.bin").string();
  MarsSlaveBiosPath = Image("boot_slave.bin").string();
}

// Loads a 32X image and starts it; false when it did not start.
inline bool Start(const std::filesystem::path& rom) {
  static const bool initialised = [] {
    InitCoreAtProgramStart();
    return true;
  }();
  (void)initialised;
  CloseRom();
  BuildColorTables();
  SystemFlags.LoadedGame = LoadRomFile(rom.string(), 0);
  if (!SystemFlags.LoadedGame) return false;
  return Start32xSystem() == 1;
}

inline uint32_t Crc32(const void* data, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}
// The picture as presented: the visible lines of the 32-bit frame buffer.
inline uint32_t FrameCrc() {
  return Crc32(FrameBuffer32, sizeof(uint32_t) * kLineBufferWidth * Vdp.Lines_Visible);
}

// ---- The 240p test suite ----
inline std::filesystem::path SuiteRom() {
  return kivo_test::DataDir() / "32x" / "240p-test-suite" / "240pMars-v1.0.32x";
}
inline void ReleasePad() {
  ControllerPort& p = ControllerPortBlock.Port1;
  p.Up = p.Down = p.Left = p.Right = p.Start = p.Mode = p.A = p.B = p.C = p.X = p.Y = p.Z = 1;
}
inline void RunFrames(int n) {
  for (int i = 0; i < n; ++i) FrameRender();
}
// Holds a button, then lets it go, each for long enough that one pass of the
// suite's menu loop (which redraws the whole screen) sees it.
inline void Press(uint32_t ControllerPort::*button) {
  ControllerPortBlock.Port1.*button = 0;
  RunFrames(60);
  ControllerPortBlock.Port1.*button = 1;
  RunFrames(60);
}

// Where the tests put the pictures they checked (the docs' screenshots are
// taken from there).
inline std::filesystem::path PictureDir() {
  const auto dir = std::filesystem::path(KIVO_TEST_OUTPUT_DIR) / "32x-240p-suite";
  std::filesystem::create_directories(dir);
  return dir;
}

// The 320 x 224 picture of the composed frame.
inline std::vector<uint32_t> Picture() {
  std::vector<uint32_t> v(320 * 224);
  for (size_t y = 0; y < 224; ++y)
    for (size_t x = 0; x < 320; ++x) v[y * 320 + x] = FrameBuffer32[y * kLineBufferWidth + 8 + x];
  return v;
}

// Pictures at half size, `columns` to a row, as one PNG file.
inline std::string WriteMosaic(const std::filesystem::path& path, const std::vector<std::vector<uint32_t>>& pictures,
                               size_t columns) {
  const size_t rows = (pictures.size() + columns - 1) / columns, width = 160 * columns;
  std::vector<uint32_t> out(width * 112 * rows, 0);
  for (size_t t = 0; t < pictures.size(); ++t)
    for (size_t y = 0; y < 112; ++y)
      for (size_t x = 0; x < 160; ++x)
        out[((t / columns) * 112 + y) * width + (t % columns) * 160 + x] = pictures[t][2 * y * 320 + 2 * x];
  return WritePngRgb32(path.string(), out.data(), static_cast<int>(width), static_cast<int>(112 * rows),
                       static_cast<int>(width));
}

}  // namespace mars_test

#define KIVO_REQUIRE_MARS_IMAGES()                                                      \
  do {                                                                                  \
    if (!mars_test::ImagesPresent())                                                    \
      GTEST_SKIP() << "the 32X test images were not assembled (install the m68k and "   \
                      "sh4 binutils: scripts/install-deps.sh)";                         \
  } while (0)

namespace mars_test {

// The suite's tests: the suite and the test images present, the test boot
// ROMs, 32-bit pixels, a European machine, the pad released.
class SuiteFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    KIVO_REQUIRE_MARS_IMAGES();
    KIVO_REQUIRE_DATA("32x");
    if (!std::filesystem::exists(SuiteRom())) GTEST_SKIP() << SuiteRom() << " not found";
    UseTestBootRoms();
    ColorDepth32 = 1;
    Country = 1;
    ReleasePad();
  }
  void TearDown() override {
    ReleasePad();
    CloseRom();
  }
};

}  // namespace mars_test
