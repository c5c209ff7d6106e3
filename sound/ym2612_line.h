// The YM2612's share of the work at the start of every line: the DAC's level
// into the line's samples and the timers' countdown (internal to the sound
// code).
#pragma once
#include <cstdint>

#include "sound/mix_bounds.h"
#include "sound/sound.h"

// Counts both running timers down by a line of count samples (0 to
// kMixBufferSamples) and fires the ones that reach 0.
void Ym2612StepTimers(int32_t count);

// The DAC's level added to n samples from left and right, which the caller
// has bounded to the mix buffers.
inline void Ym2612MixDac(int32_t* left, int32_t* right, int32_t n) {
  const Ym2612Chip& c = Ym2612;
  const Ym2612Channel& ch6 = c.channels[5];
  const int32_t vol = DacVolume & 0x1FF;
  const int32_t l = ((ch6.leftMask & c.dacData) * vol) >> 8;
  const int32_t r = ((ch6.rightMask & c.dacData) * vol) >> 8;
  for (int32_t i = 0; i < n; ++i) {
    MixAdd(left[i], l);
    MixAdd(right[i], r);
  }
}

// Whether the DAC adds to the output.
inline bool Ym2612DacSounds() { return Ym2612.dacEnable && Ym2612.dacData && DacEnabled; }

// The timers' step of a line of count samples (0 to kMixBufferSamples): a
// line in which no running timer reaches 0 only counts them down, as
// Ym2612StepTimers would; any other goes to it.
inline void Ym2612LineTimers(int32_t count) {
  Ym2612Chip& c = Ym2612;
  const int32_t mode = c.mode;
  const int32_t step = c.timerBase * count;
  const int64_t a = int64_t{c.timerACount} - step;
  const int64_t b = int64_t{c.timerBCount} - step;
  if (((mode & 1) && a <= 0) || ((mode & 2) && b <= 0)) return Ym2612StepTimers(count);
  if (mode & 1) c.timerACount = static_cast<int32_t>(a);
  if (mode & 2) c.timerBCount = static_cast<int32_t>(b);
}

// The line's DAC level into the n samples from sample first of the mix
// buffers, which the caller has bounded to them (n at most
// kMixBufferSamples), and the timers' step of the line.
inline void Ym2612LineDacAndTimers(int32_t first, int32_t n) {
  if (Ym2612DacSounds()) Ym2612MixDac(SoundLeftBuffer() + first, SoundRightBuffer() + first, n);
  if (Ym2612.mode & 3) Ym2612LineTimers(n);
}
