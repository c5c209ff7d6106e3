// The 240p test suite for real 32X hardware, booted on the project's test
// boot ROMs: its menu and help screen appear and the pad moves through the
// menu. Frames are pinned by CRC at fixed frame numbers.
#include <cstdio>

#include "core/controller.h"
#include "mars_fixture.h"

namespace {

std::filesystem::path SuiteRom() {
  return kivo_test::DataDir() / "32x" / "240p-test-suite" / "240pMars-v1.0.32x";
}

class SuiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KIVO_REQUIRE_MARS_IMAGES();
    KIVO_REQUIRE_DATA("32x");
    if (!std::filesystem::exists(SuiteRom())) GTEST_SKIP() << SuiteRom() << " not found";
    mars_test::UseTestBootRoms();
    ColorDepth32 = 1;
    Country = 1;
    Release();
    ASSERT_TRUE(mars_test::Start(SuiteRom())) << RomLoadError;
  }
  void TearDown() override {
    Release();
    CloseRom();
  }
  static void Release() {
    ControllerPort& p = ControllerPortBlock.Port1;
    p.Up = p.Down = p.Left = p.Right = p.Start = p.Mode = p.A = p.B = p.C = p.X = p.Y = p.Z = 1;
  }
  static void RunFrames(int n) {
    for (int i = 0; i < n; ++i) FrameRender();
  }
  // Holds a button, then lets it go, each for long enough that one pass of
  // the suite's menu loop (which redraws the whole screen) sees it.
  static void Press(uint32_t ControllerPort::*button) {
    ControllerPortBlock.Port1.*button = 0;
    RunFrames(60);
    ControllerPortBlock.Port1.*button = 1;
    RunFrames(60);
  }
};

TEST_F(SuiteTest, MenuHelpAndPadMovement) {
  // The menu loop redraws the screen once every 60 frames; the frames below
  // fall where the cursor line is drawn.
  RunFrames(301);
  EXPECT_EQ(MarsRegisters.Fm, 0x80) << "the SH2s own the 32X VDP";
  EXPECT_EQ(Vdp32xRegisters.Mode & 3, 1) << "packed-pixel picture";
  EXPECT_FALSE(MasterSh2.Status & (kSh2Halted | kSh2OutsideFetch));
  EXPECT_FALSE(SlaveSh2.Status & (kSh2Halted | kSh2OutsideFetch));
  const uint32_t menu = mars_test::FrameCrc();
  EXPECT_EQ(menu, 0x55B63FAAu) << std::hex << menu;
  EXPECT_EQ(WritePngRgb32((mars_test::PictureDir() / "32x-240p-suite-menu.png").string(), FrameBuffer32 + 8, 320, 224,
                          kLineBufferWidth),
            "");

  Press(&ControllerPort::Down);
  const uint32_t second = mars_test::FrameCrc();
  EXPECT_NE(second, menu) << "the cursor moved";
  EXPECT_EQ(second, 0x454B0581u) << std::hex << second;

  for (int i = 0; i < 3; ++i) Press(&ControllerPort::Down);
  Press(&ControllerPort::A);
  RunFrames(120);
  const uint32_t help = mars_test::FrameCrc();
  EXPECT_EQ(help, 0x3EAFBEF2u) << std::hex << help;
  EXPECT_EQ(WritePngRgb32((mars_test::PictureDir() / "32x-240p-suite-help.png").string(), FrameBuffer32 + 8, 320, 224,
                          kLineBufferWidth),
            "");
}

}  // namespace
