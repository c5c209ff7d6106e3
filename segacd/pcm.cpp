/*
 * Keeps eight channels and mixes them into the caller's left and right buffers. Writes to
 * registers 0-6 go to the channel picked through register 7, and gains and steps are recomputed at
 * the write, so PcmUpdate only reads them. Steps depend on the output rate, which PcmInit sets
 * after the reset.
 */
#include "segacd/pcm.h"

#include <cstring>

#include "segacd/segacd.h"
#include "sound/sound.h"

uint8_t PcmWaveRam[kPcmWaveRamSize];
PcmChipRecord PcmChip;

namespace {

// At 44100 Hz the factor is about 0.738, so an Fd of 0x800, one byte a sample at the chip's own
// rate, becomes a step of 1512.
void RecomputeStep(PcmChannel& c) {
  c.Step = static_cast<uint32_t>(static_cast<double>(c.Fd & 0xFFFF) * static_cast<double>(PcmChip.RateFactor));
}

void RecomputeGains(PcmChannel& c) {
  c.LeftGain = (c.Env * (c.Pan & 0x0F)) >> 5;
  c.RightGain = (c.Env * (c.Pan >> 4)) >> 5;
}

}  // namespace

void PcmReset() {
  std::memset(PcmWaveRam, 0, sizeof PcmWaveRam);
  PcmChip.Enable = 0;
  PcmChip.Bank = 0;
  for (PcmChannel& c : PcmChip.Channels) c = PcmChannel{};
}

void PcmSetRate(int32_t rate) {
  if (rate <= 0) return;
  PcmChip.RateFactor = static_cast<float>(static_cast<double>(32563.2f) / static_cast<double>(rate));
  for (PcmChannel& c : PcmChip.Channels) RecomputeStep(c);
}

void PcmInit() {
  PcmReset();
  PcmSetRate(SoundRate);
}

void PcmWriteRegister(uint32_t reg, uint32_t value) {
  if (reg > 8) return;
  const uint32_t data = value & 0xFF;
  PcmChannel& c = PcmChip.Channels[PcmChip.Channel & 7];
  switch (reg) {
    case 0: c.Env = data; RecomputeGains(c); break;
    case 1: c.Pan = data; RecomputeGains(c); break;
    case 2: c.Fd = (c.Fd & 0xFF00) | data; RecomputeStep(c); break;
    case 3: c.Fd = (c.Fd & 0x00FF) | data << 8; RecomputeStep(c); break;
    case 4: c.Loop = (c.Loop & 0xFF00) | data; break;
    case 5: c.Loop = (c.Loop & 0x00FF) | data << 8; break;
    // The byte is the high half of a wave RAM address, above 8 low bits and 11 fraction bits: 0x12
    // starts at 0x1200.
    case 6: c.Start = data << 19; break;
    case 7:
      if (data & 0x40)
        PcmChip.Channel = data & 7;
      else
        PcmChip.Bank = (data & 0x0F) << 12;
      PcmChip.Enable = (data & 0x80) ? 255 : 0;
      break;
    default:
      // Must run before On is rewritten: channels that were off are placed at their start, while
      // playing ones keep their position. A 0 bit in data switches a channel on.
      for (int ch = 0; ch < 8; ++ch) {
        PcmChannel& k = PcmChip.Channels[ch];
        if (!k.On) k.Address = k.Start & 0x7FFFFFF;
      }
      for (int ch = 0; ch < 8; ++ch) PcmChip.Channels[ch].On = (data >> ch) & 1 ? 0 : 1u << ch;
      break;
  }
}

uint32_t PcmChannelAddress(uint32_t ch) { return (PcmChip.Channels[ch & 7].Address >> 11) & 0xFFFF; }

void PcmUpdate(int32_t* left, int32_t* right, int32_t count) {
  if (!PcmChip.Enable) return;
  const uint32_t volume = static_cast<uint32_t>(PcmVolume) & 0x1FF;
  for (PcmChannel& c : PcmChip.Channels) {
    if (!c.On) continue;
    const uint32_t loop = c.Loop & 0xFFFF;
    c.Address &= 0x7FFFFFF;
    uint32_t j = c.Address >> 11;
    bool silenced = false;
    for (int32_t i = 0; i < count; ++i) {
      uint32_t d = PcmWaveRam[j];
      if (d == 0xFF) {
        c.Address = loop << 11;
        j = loop;
        d = PcmWaveRam[j];
        // A loop address that itself holds a marker mutes the rest of this call; On stays set, so
        // the next call tries again.
        if (d == 0xFF) {
          silenced = true;
          break;
        }
      }
      const uint32_t m = d & 0x7F;
      const int32_t l = static_cast<int32_t>((c.LeftGain * volume * m) >> 8);
      const int32_t r = static_cast<int32_t>((c.RightGain * volume * m) >> 8);
      if (d & 0x80) {
        left[i] -= l;
        right[i] -= r;
      } else {
        left[i] += l;
        right[i] += r;
      }
      c.Address = (c.Address + c.Step) & 0x7FFFFFF;
      uint32_t next = c.Address >> 11;
      if (next > j) {
        // A step above 0x800 can jump over bytes, so the skipped ones are checked for a marker
        // too.
        for (uint32_t k = j + 1; k < next; ++k) {
          if (PcmWaveRam[k] == 0xFF) {
            c.Address = loop << 11;
            next = loop;
            break;
          }
        }
      }
      j = next;
    }
    if (!silenced && PcmWaveRam[j] == 0xFF) c.Address = loop << 11;
  }
}
