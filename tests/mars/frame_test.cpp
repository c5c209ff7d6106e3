// The 32X frame: SH2 interrupts by mask, the frame-buffer status bits, the
// redraw of a frame that ran without rendering, and the SH2 speed settings.
#include <cstring>

#include "core/settings.h"
#include "host/redraw.h"
#include "mars_fixture.h"

namespace {

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    KIVO_REQUIRE_MARS_IMAGES();
    mars_test::UseTestBootRoms();
    ColorDepth32 = 1;
    ASSERT_TRUE(mars_test::Start(mars_test::Image("cart.32x"))) << RomLoadError;
    for (int i = 0; i < 30; ++i) FrameRender();
  }
  void TearDown() override {
    MainSh2Speed = SlaveSh2Speed = 100;
    CloseRom();
  }
  static void Clear(Sh2Context& c) {
    std::memset(c.LevelVectors, 0, sizeof c.LevelVectors);
    c.PendingLevel = c.PendingVector = 0;
  }
};

TEST_F(FrameTest, Sh2InterruptsFollowTheirMasks) {
  struct Case {
    uint8_t masterMask, slaveMask;
    bool masterH, slaveH, masterV, slaveV;
  };
  // The SH2s keep SR.I at 15 here, so every request stays waiting.
  const Case cases[] = {
      {0x00, 0x00, false, false, false, false},
      {0x04, 0x00, true, false, false, false},
      {0x08, 0x0C, false, true, true, true},
      {0x84, 0x80, true, false, false, false},
  };
  MasterSh2.SrImask = SlaveSh2.SrImask = 15;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.masterMask) << " " << int(c.slaveMask));
    MarsRegisters.MasterMask = c.masterMask;
    MarsRegisters.SlaveMask = c.slaveMask;
    MarsRegisters.HCount = 0;
    Clear(MasterSh2);
    Clear(SlaveSh2);
    FrameRender();
    EXPECT_EQ(MasterSh2.LevelVectors[10] != 0, c.masterH);
    EXPECT_EQ(SlaveSh2.LevelVectors[10] != 0, c.slaveH);
    EXPECT_EQ(MasterSh2.LevelVectors[12] != 0, c.masterV);
    EXPECT_EQ(SlaveSh2.LevelVectors[12] != 0, c.slaveV);
  }
}

TEST_F(FrameTest, StatusBitsAtTheFrameEnd) {
  // The frame ends in V-blank: VBLK set, HBLK and PEN cleared by the last
  // line's H-blank slice.
  EXPECT_EQ(Vdp32xRegisters.FbControlHigh & (kVblk | kHblk | kPen), kVblk);
  EXPECT_EQ(Vdp32xRegisters.TvStandard, 0x80) << "NTSC";
}

TEST_F(FrameTest, RedrawAfterAnUnrenderedFrame) {
  const uint32_t shown = mars_test::FrameCrc();
  FrameNoRender();
  std::memset(FrameBuffer32, 0, sizeof FrameBuffer32);
  RedrawScreen();
  EXPECT_EQ(mars_test::FrameCrc(), shown);
}

TEST_F(FrameTest, SlowerSh2sStillEndEveryLineAtTheirTargets) {
  CyclesPerLineMasterSh2 = 732;
  CyclesPerLineSlaveSh2 = 1000;
  FrameRender();
  EXPECT_GE(Sh2GetOdometer(&MasterSh2), static_cast<uint32_t>(732 * 262));
  EXPECT_LT(Sh2GetOdometer(&MasterSh2), static_cast<uint32_t>(732 * 262 + 200));
  EXPECT_GE(Sh2GetOdometer(&SlaveSh2), static_cast<uint32_t>(1000 * 262));
}

}  // namespace
