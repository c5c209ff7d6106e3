// The 240p test suite for real 32X hardware, booted on the project's test
// boot ROMs: its menu and help screen appear and the pad moves through the
// menu. Frames are pinned by CRC at fixed frame numbers.
#include <cstdio>

#include "core/controller.h"
#include "mars_fixture.h"

namespace {

class SuiteTest : public mars_test::SuiteFixture {
 protected:
  void SetUp() override {
    SuiteFixture::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(mars_test::Start(mars_test::SuiteRom())) << RomLoadError;
  }
};

using mars_test::Press;
using mars_test::RunFrames;

TEST_F(SuiteTest, MenuHelpAndPadMovement) {
  // A pass of the menu loop, which redraws the whole screen, takes three
  // frames here; the frames below fall where the cursor line is drawn.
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
