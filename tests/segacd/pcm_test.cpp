// The PCM chip through its registers and wave RAM, rendered line by line.
#include <gtest/gtest.h>

#include <cstring>

#include "segacd/pcm.h"
#include "segacd/segacd.h"

namespace {

class Pcm : public ::testing::Test {
 protected:
  void SetUp() override {
    PcmReset();
    PcmSetRate(44100);
    PcmVolume = 256;
  }
  // Channel 0 at full envelope, both sides at pan level 15, FD 0x800.
  void Channel0(uint32_t fd = 0x800, uint32_t start = 0, uint32_t loop = 0) {
    PcmWriteRegister(7, 0xC0);
    PcmWriteRegister(0, 0xFF);
    PcmWriteRegister(1, 0xFF);
    PcmWriteRegister(2, fd & 0xFF);
    PcmWriteRegister(3, fd >> 8);
    PcmWriteRegister(4, loop & 0xFF);
    PcmWriteRegister(5, loop >> 8);
    PcmWriteRegister(6, start);
    PcmWriteRegister(8, 0xFE);
  }
  std::vector<int32_t> Render(int n) {
    std::vector<int32_t> l(n, 0), r(n, 0);
    PcmUpdate(l.data(), r.data(), n);
    return l;
  }
};

TEST_F(Pcm, StepsFollowTheRate) {
  struct Case {
    int rate;
    uint32_t fd, step;
  };
  const Case cases[] = {{44100, 0x800, 1512}, {22050, 0x800, 3024}, {44100, 0, 0}, {44100, 0xFFFF, 48390}};
  for (const Case& c : cases) {
    PcmSetRate(c.rate);
    PcmWriteRegister(7, 0x40);
    PcmWriteRegister(2, c.fd & 0xFF);
    PcmWriteRegister(3, c.fd >> 8);
    EXPECT_EQ(PcmChip.Channels[0].Step, c.step) << c.rate << " " << c.fd;
  }
  PcmSetRate(0);  // ignored
  EXPECT_FLOAT_EQ(PcmChip.RateFactor, static_cast<float>(32563.2f / 44100.0));
}

TEST_F(Pcm, ControlRegisterSelectsChannelOrBank) {
  PcmWriteRegister(7, 0x45);
  EXPECT_EQ(PcmChip.Channel, 5u);
  EXPECT_EQ(PcmChip.Bank, 0u);
  EXPECT_EQ(PcmChip.Enable, 0u);
  PcmWriteRegister(7, 0x8A);
  EXPECT_EQ(PcmChip.Channel, 5u);
  EXPECT_EQ(PcmChip.Bank, 0xA000u);
  EXPECT_EQ(PcmChip.Enable, 255u);
  PcmWriteRegister(0, 0x80);
  PcmWriteRegister(1, 0x3C);
  EXPECT_EQ(PcmChip.Channels[5].LeftGain, (0x80u * 0xC) >> 5);
  EXPECT_EQ(PcmChip.Channels[5].RightGain, (0x80u * 3) >> 5);
}

TEST_F(Pcm, SamplesAreSignMagnitude) {
  PcmWaveRam[0] = 0x7F;
  PcmWaveRam[1] = 0x81;
  PcmWaveRam[2] = 0x80;
  PcmWaveRam[3] = 0x00;
  Channel0(0x2000 * 44100 / 32563 + 1);  // about four bytes a sample... use exact: FD for step 2048
  PcmChip.Channels[0].Step = 2048;
  const uint32_t g = (0xFFu * 15) >> 5;
  EXPECT_EQ(Render(3), (std::vector<int32_t>{int32_t(g * 127), -int32_t(g), 0}));
}

TEST_F(Pcm, ChipOffRendersNothingAndHoldsPositions) {
  PcmWaveRam[0] = 0x10;
  Channel0();
  PcmWriteRegister(7, 0x40);  // enable off
  EXPECT_EQ(Render(4), (std::vector<int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(PcmChip.Channels[0].Address, 0u);
}

TEST_F(Pcm, LoopMarkers) {
  // A marker at byte 3 sends the channel to the loop address 1.
  std::memset(PcmWaveRam, 0x01, 16);
  PcmWaveRam[1] = 0x02;
  PcmWaveRam[3] = 0xFF;
  Channel0(0x800, 0, 1);
  PcmChip.Channels[0].Step = 2048;
  EXPECT_EQ(PcmChip.Channels[0].Address, 0u);
  const int32_t g = (0xFF * 15) >> 5;
  EXPECT_EQ(Render(5), (std::vector<int32_t>{g, 2 * g, g, 2 * g, g}));
  // A step of three bytes that jumps over a marker still loops.
  PcmReset();
  PcmSetRate(44100);
  std::memset(PcmWaveRam, 0x01, 16);
  PcmWaveRam[2] = 0xFF;
  Channel0(0x800, 0, 8);
  PcmChip.Channels[0].Step = 3 * 2048;
  Render(1);
  EXPECT_EQ(PcmChip.Channels[0].Address >> 11, 8u);
  // A marker at the loop address silences the channel for good.
  PcmReset();
  PcmSetRate(44100);
  PcmWaveRam[0] = 0xFF;
  Channel0(0x800, 0, 0);
  EXPECT_EQ(Render(3), (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(PcmChip.Channels[0].Address, 0u);
}

TEST_F(Pcm, StoppedChannelKeepsItsPositionUntilTheNextOnOffWrite) {
  std::memset(PcmWaveRam, 0x01, 64);
  Channel0(0x800, 0, 0);
  PcmChip.Channels[0].Step = 2048;
  Render(5);
  PcmWriteRegister(6, 0x00);
  PcmWriteRegister(8, 0xFF);  // stop
  EXPECT_EQ(PcmChannelAddress(0), 5u);
  PcmWriteRegister(8, 0xFF);  // a further write, finding it stopped, puts it back at its start
  EXPECT_EQ(PcmChannelAddress(0), 0u);
}

TEST_F(Pcm, NoGainAfterResetMeansSilenceButMovement) {
  PcmWaveRam[0] = 0x7F;
  PcmWriteRegister(7, 0xC0);
  PcmWriteRegister(3, 0x08);
  PcmWriteRegister(8, 0xFE);
  EXPECT_EQ(Render(4), (std::vector<int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(PcmChip.Channels[0].Address, 4u * 1512);
}

}  // namespace
