// The 32X frame: SH2 interrupts by mask, the frame-buffer status bits, the
// redraw of a frame that ran without rendering, and the SH2 speed settings.
#include <cstring>
#include <vector>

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
  LineTiming.CyclesPerLineMasterSh2 = 732;
  LineTiming.CyclesPerLineSlaveSh2 = 1000;
  FrameRender();
  EXPECT_GE(Sh2GetOdometer(&MasterSh2), static_cast<uint32_t>(732 * 262));
  EXPECT_LT(Sh2GetOdometer(&MasterSh2), static_cast<uint32_t>(732 * 262 + 200));
  EXPECT_GE(Sh2GetOdometer(&SlaveSh2), static_cast<uint32_t>(1000 * 262));
}

}  // namespace

namespace {

// The master's H interrupt: a handler in SDRAM counts in R1.
TEST_F(FrameTest, HInterruptEveryHcountPlusOneLines) {
  struct Case {
    uint8_t hcount;
    bool hen;
    uint32_t perFrame;
  };
  // 225 lines get it (the visible ones and the first V-blank line), all 262
  // with HEN.
  const Case cases[] = {{0, false, 225}, {1, false, 112}, {4, false, 45}, {0, true, 262}, {9, true, 26}};
  // Vector 0x45 (level 10) at VBR 0x06001000 -> 0x06002000: ADD #1,R1; RTE; NOP.
  auto put16 = [](uint32_t a, uint16_t v) {
    MarsSdram[a & 0x3FFFF] = static_cast<uint8_t>(v >> 8);
    MarsSdram[(a + 1) & 0x3FFFF] = static_cast<uint8_t>(v);
  };
  const uint32_t vector = 0x1000 + 0x45 * 4;
  put16(vector, 0x0600);
  put16(vector + 2, 0x2000);
  put16(0x2000, 0x7101);
  put16(0x2002, 0x002B);
  put16(0x2004, 0x0009);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.hcount) << " " << c.hen);
    Sh2SetVbr(&MasterSh2, 0x06001000);
    Sh2SetSr(&MasterSh2, 0);
    MarsRegisters.MasterMask = static_cast<uint8_t>(0x04 | (c.hen ? 0x80 : 0));
    MarsRegisters.HCount = c.hcount;
    FrameRender();  // the counter starts from HCOUNT at the frame's start
    Sh2SetRegister(&MasterSh2, 1, 0);
    FrameRender();
    EXPECT_EQ(Sh2GetRegister(&MasterSh2, 1), c.perFrame);
  }
  MarsRegisters.MasterMask = 0;
}

}  // namespace

namespace {

// With the 32X layer hidden the frame ends as the Genesis picture composed
// from the line buffer, in either pixel depth.
TEST_F(FrameTest, AHiddenLayerShowsTheGenesisPicture) {
  VdpRenderOptions.Plane32x = 0;
  for (const int depth32 : {1, 0}) {
    SCOPED_TRACE(depth32 ? "32-bit" : "16-bit");
    ColorDepth32 = depth32;
    std::memset(FrameBuffer32, 0x5A, sizeof FrameBuffer32);
    std::memset(FrameBuffer16, 0x5A, sizeof FrameBuffer16);
    FrameRender();
    std::vector<uint8_t> finished(depth32 ? sizeof FrameBuffer32 : sizeof FrameBuffer16);
    std::memcpy(finished.data(), depth32 ? static_cast<const void*>(FrameBuffer32) : FrameBuffer16, finished.size());
    if (depth32)
      VdpComposeFrame32();
    else
      VdpComposeFrame16();
    EXPECT_EQ(std::memcmp(finished.data(), depth32 ? static_cast<const void*>(FrameBuffer32) : FrameBuffer16,
                          finished.size()),
              0);
  }
  VdpRenderOptions = VdpRenderOptionsRecord{};
  ColorDepth32 = 1;
}

}  // namespace
