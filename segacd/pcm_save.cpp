// The PCM chip's groups of the CD part: the rate factor, enable, selected
// channel and bank, the eight channel records (ten words and a spare one
// each) and the wave RAM. Everything comes back as saved, the rate factor
// and the steps included, so that a loaded state sounds as it did.
#include <bit>
#include <cmath>

#include "segacd/cd_state.h"
#include "segacd/pcm.h"

namespace cl = cd_state_layout;

namespace {

// The factor of the lowest output rate (1 Hz): every step computed from it
// still fits 32 bits.
constexpr float kLargestRateFactor = 32563.2f;

}  // namespace

void PcmStateFields(StateIo& io) {
  PcmChipRecord& p = PcmChip;
  io.Seek(cl::kPcmChip);
  uint32_t factor = std::bit_cast<uint32_t>(p.RateFactor);
  io.Field(factor);
  io.Masked(p.Enable, 255u);
  io.Masked(p.Channel, 7u);
  io.Masked(p.Bank, 0xF000u);
  if (io.Loading() && io.Ok()) {
    const float f = std::bit_cast<float>(factor);
    // A factor the chip could not have had keeps the running one.
    if (std::isfinite(f) && f >= 0.0f && f <= kLargestRateFactor) p.RateFactor = f;
  }

  for (int k = 0; k < 8; ++k) {
    PcmChannel& c = p.Channels[k];
    io.Seek(cl::kPcmChannels + cl::kPcmChannelSize * k);
    io.Masked(c.Env, 0xFFu);
    io.Masked(c.Pan, 0xFFu);
    io.Masked(c.LeftGain, 0xFFu);
    io.Masked(c.RightGain, 0xFFu);
    io.Masked(c.Start, 0xFFu << 19);
    io.Masked(c.Loop, 0xFFFFu);
    io.Masked(c.Address, 0x7FFFFFFu);
    io.Field(c.Step);
    io.Masked(c.Fd, 0xFFFFu);
    io.Masked(c.On, 1u << k);
    io.Skip(4);
  }

  io.Seek(cl::kPcmWaveRam);
  io.Bytes(PcmWaveRam, kPcmWaveRamSize);
}
