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

// The line's DAC level into n samples from left and right, bounded by the
// caller to the mix buffers (n at most kMixBufferSamples), and the timers'
// step of the line.
inline void Ym2612LineDacAndTimers(int32_t* left, int32_t* right, int32_t n) {
  if (Ym2612DacSounds()) Ym2612MixDac(left, right, n);
  if (Ym2612.mode & 3) Ym2612StepTimers(n);
}
