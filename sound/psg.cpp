// PSG: tables, port writes, the two renderers and the lazy catch-up.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "sound/mix_bounds.h"
#include "sound/sound.h"

// Register writes are turned into tone steps, levels and a noise shift register, which are then
// rendered into the mix buffers only when something forces it. SoundLineBegin adds each line's
// samples to PsgPending, and PsgCatchUp renders that debt from PsgWritePos when a write is about
// to change a channel or the frame ends. PsgWrite therefore has to catch up before it touches Psg.
// PsgInit must run first, since both the writes and the renderers read its tables.
PsgChip Psg;
int32_t PsgStepTable[1024];
// Entries 0 to 2 are fixed rates; entry 3 is rewritten from tone 2's step when the noise register
// is latched.
int32_t PsgNoiseStepTable[4];
int32_t PsgVolumeTable[16];
int32_t PsgSineTable[16][512];
int32_t PsgSavedRegs[8];

namespace {

// The unsigned sum makes the value between frames (312, so 313 here) fall into the first case and
// yield the frame's end.
int32_t NextLineFirst() {
  uint32_t next = static_cast<uint32_t>(SoundCurrentLine) + 1;
  if (next >= static_cast<uint32_t>(SoundLinesPerFrame) || next >= kMaxLinesPerFrame)
    return SamplesPerFrame;
  return LineSampleTable[next].First;
}

// Tone 2 drives the noise at rate 3.
void NoiseFollowsTone2() {
  if ((Psg.registers[6] & 3) == 3)
    Psg.steps[3] = static_cast<int32_t>(static_cast<uint32_t>(Psg.steps[2]) >> 1);
}

inline void AddLevel(MixPositions p, int32_t i, int32_t v) {
  MixAdd(p.Left[i], v);
  MixAdd(p.Right[i], v);
}

void RenderNoise(MixPositions p, int32_t count, int32_t vol) {
  PsgChip& c = Psg;
  if (c.levels[3] == 0) {
    // Silent noise keeps its counter running but not its shift register. The counter is left
    // unmasked, so it can exceed 0xFFFF at the next audible call.
    c.counters[3] += static_cast<uint32_t>(c.steps[3]) * static_cast<uint32_t>(count);
    return;
  }
  int32_t v = (c.levels[3] * vol) >> 8;
  uint32_t counter = c.counters[3], step = static_cast<uint32_t>(c.steps[3]);
  uint32_t shift = c.noiseShift, fb = static_cast<uint32_t>(c.noiseFeedback);
  int32_t i = 0;
  // The output bit is as good as random: masks instead of branches on it.
  const auto sample = [&] {
    counter += step;
    const uint32_t bit = 0u - (shift & 1);
    AddLevel(p, i, v & static_cast<int32_t>(bit));
    if (counter & 0x10000) {
      counter &= 0xFFFF;
      shift = (shift ^ (fb & bit)) >> 1;
    }
    ++i;
  };
  // The run formula divides by step and relies on a carry landing exactly in bit 16, so zero and
  // steps of 0x10000 or more go sample by sample.
  if (step == 0 || step >= 0x10000) {
    while (i < count) sample();
  } else {
    // Sample by sample until the counter is below 0x10000, then from one
    // carry into bit 16 to the next: the samples up to and including the
    // carry's give the register's low bit, the register shifts after it.
    while (i < count && counter >= 0x10000) sample();
    while (i < count) {
      // With counter 0xC000 and step 0x3000, more is 1 and run is 2: the counter reaches 0x12000,
      // is masked to 0x2000, and the register shifts once.
      const uint32_t more = (0xFFFFu - counter) / step;  // samples without a carry
      const bool carries = more < static_cast<uint32_t>(count - i);
      const int32_t run = carries ? static_cast<int32_t>(more) + 1 : count - i;
      const uint32_t bit = 0u - (shift & 1);
      if (bit)
        for (int32_t k = i; k < i + run; ++k) AddLevel(p, k, v);
      counter += step * static_cast<uint32_t>(run);
      if (carries) {
        counter &= 0xFFFF;
        shift = (shift ^ (fb & bit)) >> 1;
      }
      i += run;
    }
  }
  c.counters[3] = counter;
  c.noiseShift = shift;
}

// A tone below one half-wave per sample: each sample's counter (after its
// step) sounds while its bit 16 is set, so the samples go by in runs of one
// level, each up to the counter's next multiple of 0x10000. Returns the
// counter after the last sample.
uint32_t RenderTone(MixPositions p, int32_t count, uint32_t counter, uint32_t step, int32_t v) {
  constexpr uint32_t kHalfMask = 0xFFFF;
  int32_t i = 0;
  while (i < count) {
    counter += step;
    // From counter 0 with step 0x6000, the first run is 2 silent samples (0x6000, 0xC000) and the
    // next is 3 sounding ones (0x12000 to 0x1E000). A zero step gives one run over all that is
    // left.
    const uint32_t more = step ? (kHalfMask - (counter & kHalfMask)) / step : UINT32_MAX;
    const int32_t run = static_cast<int32_t>(std::min<uint32_t>(more, static_cast<uint32_t>(count - i - 1))) + 1;
    if (counter & 0x10000)
      for (int32_t k = i; k < i + run; ++k) AddLevel(p, k, v);
    counter += step * static_cast<uint32_t>(run - 1);
    i += run;
  }
  return counter;
}

}  // namespace

// Returns 1 and changes nothing when SoundRate is 0. Steps are 16.16 half-waves per sample:
// divider 254 at the NTSC clock and 44100 Hz gives 1308, a tone of about 440 Hz.
int PsgInit(int32_t clockHz) {
  if (SoundRate == 0) return 1;
  const double c = clockHz > 0 ? clockHz : kPsgClockNtsc;
  const double r = SoundEffectiveRate();
  for (int n = 1; n < 1024; ++n)
    PsgStepTable[n] = static_cast<int32_t>(c / (16.0 * n) / r * 65536.0);
  PsgStepTable[0] = PsgStepTable[1];
  for (int k = 0; k < 3; ++k)
    PsgNoiseStepTable[k] = static_cast<int32_t>(c / (512.0 * (1 << k)) / r * 65536.0);
  PsgNoiseStepTable[3] = 0;
  double a = 20479.0 / 3.0;
  for (int i = 0; i < 15; ++i) {
    PsgVolumeTable[i] = static_cast<int32_t>(a);
    // Each attenuation step lowers the level by 2 dB: 6826, 5422 and so on, with entry 15 set to
    // full silence.
    a /= 1.258925412;
  }
  PsgVolumeTable[15] = 0;
  for (int j = 0; j < 16; ++j)
    for (int m = 0; m < 512; ++m)
      PsgSineTable[j][m] =
          static_cast<int32_t>(PsgVolumeTable[j] * std::sin(m * 0.001953125 * 6.283185307179586));

  Psg.currentRegister = Psg.currentChannel = 0;
  Psg.noiseShift = 0;
  Psg.noiseFeedback = 0;
  for (int i = 0; i < 4; ++i) {
    Psg.counters[i] = 0;
    Psg.steps[i] = 0;
    Psg.levels[i] = 0;
  }
  // Going through the port derives steps and levels from the tables, which must be filled by now.
  // Volumes get 15 (silent), the other registers 0. An open GYM dump records these writes as well.
  for (int i = 0; i < 8; ++i) {
    int v = (i & 1) ? 15 : 0;
    PsgWrite(0x80 | (i << 4) | (v & 0x0F));
    PsgWrite((v >> 4) & 0x3F);
  }
  return 0;
}

// A byte with bit 7 set selects a register and stores its low 4 bits; one without it supplies the
// upper 6 bits of the selected tone. So 0x8E, 0x0F sets tone 0 to 0xFE, or 254.
void PsgWrite(uint32_t data) {
  const int32_t b = static_cast<int32_t>(data & 0xFF);
  if (GymDumping && GymFile) GymWriteRecord(kGymPsg, b, 0);
  PsgChip& c = Psg;
  if (b & 0x80) {
    const int32_t r = (b >> 4) & 7;
    // Samples owed so far belong to the old settings and must be rendered before anything below
    // changes.
    PsgCatchUp();
    c.currentRegister = r;
    c.currentChannel = r >> 1;
    c.registers[r] = (c.registers[r] & 0x3F0) | (b & 0x0F);
    if (r & 1) {
      c.levels[c.currentChannel] = PsgVolumeTable[b & 0x0F];
    } else if (r == 6) {
      // Half of tone 2's step makes the noise shift once per full wave of tone 2.
      PsgNoiseStepTable[3] = static_cast<int32_t>(static_cast<uint32_t>(c.steps[2]) >> 1);
      c.steps[3] = PsgNoiseStepTable[b & 3];
      // With 0x8000 the single bit of 0x4000 comes round every 15 shifts, a periodic pulse;
      // 0x12000 adds a second tap for noise. Each latch of this register restarts the sequence.
      c.noiseFeedback = (b & 4) ? 0x12000 : 0x8000;
      c.noiseShift = 0x4000;
    } else {
      c.steps[c.currentChannel] = PsgStepTable[c.registers[r] & 0x3FF];
      if (r == 4) NoiseFollowsTone2();
    }
    return;
  }
  const int32_t r = c.currentRegister & 7;
  if ((r & 1) || r == 6) return;
  PsgCatchUp();
  c.registers[r] = ((b & 0x3F) << 4) | (c.registers[r] & 0x0F);
  c.steps[r >> 1] = PsgStepTable[c.registers[r] & 0x3FF];
  if (r == 4) NoiseFollowsTone2();
}

// With the PSG switched off, the debt and the position both stay, so they still match if it is
// switched on again within the frame.
void PsgCatchUp() {
  if (PsgPending == 0 || !PsgEnabled) return;
  if (PsgImprovement)
    PsgRenderImproved(PsgWritePos);
  else
    PsgRender(PsgWritePos, PsgPending);
  // The debt reaches to the end of the current line. Further writes on that line find nothing
  // pending and are heard from the next line on.
  int32_t first = NextLineFirst();
  PsgWritePos = {SoundLeftBuffer() + first, SoundRightBuffer() + first};
  PsgPending = 0;
}

void PsgRender(MixPositions p, int32_t count) {
  count = MixBoundCount(p, count);
  if (count <= 0) return;
  PsgChip& c = Psg;
  const int32_t vol = PsgVolume & 0x1FF;
  for (int ch = 2; ch >= 0; --ch) {
    const uint32_t step = static_cast<uint32_t>(c.steps[ch]);
    if (c.levels[ch] == 0) {
      c.counters[ch] += step * static_cast<uint32_t>(count);
      continue;
    }
    const int32_t v = (c.levels[ch] * vol) >> 8;
    // At one half-wave or more per sample the tone becomes a constant level and its counter stands
    // still. At 44100 Hz and the NTSC clock that covers dividers 0 to 5.
    if (static_cast<int32_t>(step) >= 0x10000) {
      for (int32_t i = 0; i < count; ++i) AddLevel(p, i, v);
      continue;
    }
    c.counters[ch] = RenderTone(p, count, c.counters[ch], step, v);
  }
  RenderNoise(p, count, vol);
}

void PsgRenderImproved(MixPositions p) {
  const int32_t count = MixBoundCount(p, PsgPending);
  if (count <= 0) return;
  PsgChip& c = Psg;
  const int32_t vol = PsgVolume & 0x1FF;
  for (int ch = 2; ch >= 0; --ch) {
    const uint32_t step = static_cast<uint32_t>(c.steps[ch]);
    if (c.levels[ch] == 0) {
      c.counters[ch] += step * static_cast<uint32_t>(count);
      continue;
    }
    const int32_t* sine = PsgSineTable[c.registers[2 * ch + 1] & 15];
    uint32_t counter = c.counters[ch];
    for (int32_t i = 0; i < count; ++i) {
      // A full wave is 0x20000 counter units, so the masked counter shifted by 8 indexes the 512
      // sine entries: 0x8000 gives 128, the crest.
      counter = (counter + step) & 0x1FFFF;
      AddLevel(p, i, (sine[counter >> 8] * vol) >> 8);
    }
    c.counters[ch] = counter;
  }
  RenderNoise(p, count, vol);
}

void PsgSaveRegs() {
  for (int i = 0; i < 8; ++i) PsgSavedRegs[i] = Psg.registers[i];
}

// Ascending order restores tone 2 before the noise register, which may take its step from it. The
// noise sequence restarts.
void PsgRestoreRegs() {
  for (int i = 0; i < 8; ++i) {
    PsgWrite(0x80 | (i << 4) | (PsgSavedRegs[i] & 0x0F));
    PsgWrite((PsgSavedRegs[i] >> 4) & 0x3F);
  }
}
