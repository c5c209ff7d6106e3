// The YM2612's share of the work at the start of every line: the DAC's level
// into the line's samples and the timers' countdown (internal to the sound
// code).
#pragma once
#include <cstdint>

#include "sound/mix_bounds.h"
#include "sound/sound.h"

// A timer's counter after one line's step. A period shorter than a line
// leaves the counter below 0 after its reload, so it fires on every line and
// sinks further with each; it rests at a floor instead of running out of
// 32 bits, which would silence the timer for seconds.
inline int32_t Ym2612TimerCountDown(int32_t count, int32_t step) {
  const int64_t left = int64_t{count} - step;
  return static_cast<int32_t>(left < kYm2612TimerFloor ? kYm2612TimerFloor : left);
}

// Counts both running timers down by a line of count samples (0 to
// kMixBufferSamples) and fires the ones that reach 0.
inline void Ym2612StepTimers(int32_t count) {
  Ym2612Chip& c = Ym2612;
  const int32_t step = c.timerBase * count;
  if (c.mode & 1) {
    c.timerACount = Ym2612TimerCountDown(c.timerACount, step);
    if (c.timerACount <= 0) {
      c.timerACount += c.timerALoad;
      c.status |= (c.mode >> 2) & 1;
      if (c.mode & 0x80) Ym2612CsmKeyOn();
    }
  }
  if (c.mode & 2) {
    c.timerBCount = Ym2612TimerCountDown(c.timerBCount, step);
    if (c.timerBCount <= 0) {
      c.status |= (c.mode >> 2) & 2;
      c.timerBCount += c.timerBLoad;
    }
  }
}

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

// The line's DAC level into the n samples from sample first of the mix
// buffers, which the caller has bounded to them (n at most
// kMixBufferSamples), and the timers' step of the line.
inline void Ym2612LineDacAndTimers(int32_t first, int32_t n) {
  if (Ym2612DacSounds()) Ym2612MixDac(SoundLeftBuffer() + first, SoundRightBuffer() + first, n);
  if (Ym2612.mode & 3) Ym2612StepTimers(n);
}
