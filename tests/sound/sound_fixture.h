// Helpers of the sound tests: a chip set-up, a scan-line loop like the frame
// functions' and measurements on rendered samples.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include "core/system.h"
#include "sound/sound.h"
#include "video/vdp/vdp.h"

namespace sound_test {

struct Frames {
  std::vector<int32_t> left, right;
};

// Fresh chips at the given rate and region, default settings.
inline void ResetSound(int32_t rate = 44100, bool pal = false) {
  SoundRate = rate;
  SoundStereo = true;
  Ym2612Enabled = PsgEnabled = DacEnabled = true;
  Ym2612Improvement = PsgImprovement = false;
  Ym2612Volume = DacVolume = PsgVolume = 256;
  SystemFlags.SoundMuted = 0;
  SystemFlags.Pal = pal;
  SoundBuildLineTable(pal);
  std::memset(MixBufferLeft, 0, sizeof MixBufferLeft);
  std::memset(MixBufferRight, 0, sizeof MixBufferRight);
  Ym2612Init(pal ? kYm2612ClockPal : kYm2612ClockNtsc);
  PsgInit(pal ? kPsgClockPal : kPsgClockNtsc);
  Ym2612Pending = PsgPending = 0;
  Ym2612WritePos = PsgWritePos = {MixBufferLeft, MixBufferRight};
}

inline void YmWrite(int part, int reg, int value) {
  Ym2612Write(part ? 2 : 0, static_cast<uint32_t>(reg));
  Ym2612Write(part ? 3 : 1, static_cast<uint32_t>(value));
}

// Runs frames the way the frame functions do: onLine(frame, line) runs as the
// CPUs would, after the line's sound step. The frame's samples are collected
// and the mix buffers drained, as the output ring does.
inline Frames RunFrames(int count, const std::function<void(int, int)>& onLine = {},
                        const std::function<void(int)>& onFrameEnd = {}) {
  Frames out;
  for (int f = 0; f < count; ++f) {
    SoundFrameBegin();
    for (int l = 0; l < SoundLinesPerFrame; ++l) {
      SoundLineBegin(l);
      if (onLine) onLine(f, l);
    }
    SoundFrameEnd();
    if (onFrameEnd) onFrameEnd(f);
    if (!SystemFlags.SoundMuted) {
      out.left.insert(out.left.end(), MixBufferLeft, MixBufferLeft + SamplesPerFrame);
      out.right.insert(out.right.end(), MixBufferRight, MixBufferRight + SamplesPerFrame);
      SoundClearMixBuffers();
    }
  }
  return out;
}

// Frequency of a periodic signal from its rising mean crossings, with linear
// interpolation between samples; 0 when fewer than two crossings.
inline double MeasureFrequency(const std::vector<int32_t>& x, double rate, size_t skip = 0) {
  double mean = 0;
  for (size_t i = skip; i < x.size(); ++i) mean += x[i];
  mean /= static_cast<double>(x.size() - skip);
  double first = -1, last = -1;
  int crossings = 0;
  for (size_t i = skip + 1; i < x.size(); ++i) {
    double a = x[i - 1] - mean, b = x[i] - mean;
    if (a < 0 && b >= 0) {
      double t = (i - 1) + a / (a - b);
      if (first < 0) first = t;
      last = t;
      ++crossings;
    }
  }
  if (crossings < 2) return 0;
  return (crossings - 1) * rate / (last - first);
}

// Energy of the block at harmonics 1..n of f0 (Hann window, Goertzel),
// normalised to sum 1.
inline std::vector<double> HarmonicSpectrum(const std::vector<int32_t>& x, size_t from,
                                            size_t length, double f0, double rate, int n) {
  std::vector<double> e(n);
  double total = 0;
  for (int h = 1; h <= n; ++h) {
    double w = 2 * M_PI * f0 * h / rate;
    double re = 0, im = 0;
    for (size_t i = 0; i < length; ++i) {
      double win = 0.5 - 0.5 * std::cos(2 * M_PI * i / (length - 1));
      double v = x[from + i] * win;
      re += v * std::cos(w * i);
      im -= v * std::sin(w * i);
    }
    e[h - 1] = re * re + im * im;
    total += e[h - 1];
  }
  for (double& v : e) v = total > 0 ? v / total : 0;
  return e;
}

inline double L1(const std::vector<double>& a, const std::vector<double>& b) {
  double d = 0;
  for (size_t i = 0; i < a.size(); ++i) d += std::fabs(a[i] - b[i]);
  return d;
}

}  // namespace sound_test
