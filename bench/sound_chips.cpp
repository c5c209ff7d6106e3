// One frame of sound: six FM channels and the PSG rendered through the
// per-line protocol of the frame functions; and the per-line work alone (the
// DAC and the timers with the channels keyed off).
#include "sound/sound.h"

#include <benchmark/benchmark.h>

#include <cstring>

#include "core/system.h"
#include "video/vdp/vdp.h"

namespace {

void YmWrite(int part, int reg, int value) {
  Ym2612Write(part ? 2 : 0, reg);
  Ym2612Write(part ? 3 : 1, value);
}

void SetUpSixChannels(bool lfo, bool interp) {
  SoundRate = 44100;
  SystemFlags.SoundMuted = 0;
  Ym2612Improvement = interp;
  SoundBuildLineTable(false);
  Ym2612Init(kYm2612ClockNtsc);
  PsgInit(kPsgClockNtsc);
  for (int ch = 0; ch < 6; ++ch) {
    int part = ch / 3, c = ch % 3;
    YmWrite(part, 0xB0 + c, (5 << 3) | ch);  // algorithms 0 to 5
    YmWrite(part, 0xB4 + c, lfo ? 0xF7 : 0xC0);
    for (int s = 0; s < 4; ++s) {
      YmWrite(part, 0x30 + 4 * s + c, 1 + s);
      YmWrite(part, 0x40 + 4 * s + c, s == 3 ? 0 : 0x20);
      YmWrite(part, 0x50 + 4 * s + c, 0x1F);
      YmWrite(part, 0x60 + 4 * s + c, lfo ? 0x84 : 0x04);
      YmWrite(part, 0x70 + 4 * s + c, 0x00);
      YmWrite(part, 0x80 + 4 * s + c, 0x1F);
    }
    YmWrite(part, 0xA4 + c, 0x22 + (ch % 3));
    YmWrite(part, 0xA0 + c, 0x40 + 16 * ch);
    YmWrite(0, 0x28, 0xF0 | c | (part ? 4 : 0));
  }
  if (lfo) YmWrite(0, 0x22, 0x0B);
  for (int t = 0; t < 3; ++t) {
    PsgWrite(0x80 | (t << 5) | 0x0E);
    PsgWrite(0x0F + t);
    PsgWrite(0x90 | (t << 5) | 2);
  }
  PsgWrite(0xE4);
  PsgWrite(0xF6);
}

// A frame as the frame functions run it, with a few register writes that
// make both chips catch up mid-frame, then the ring's drain.
void RunFrame(int frame) {
  SoundFrameBegin();
  for (int l = 0; l < SoundLinesPerFrame; ++l) {
    SoundLineBegin(l);
    if (l == 60 || l == 180) {
      YmWrite(0, 0x4C, (frame + l) & 0x0F);
      PsgWrite(0x90 | ((frame + l) & 7));
    }
  }
  SoundFrameEnd();
  SoundClearMixBuffers();
}

void BM_SoundFrame(benchmark::State& state) {
  SetUpSixChannels(state.range(0) != 0, state.range(1) != 0);
  int frame = 0;
  for (auto _ : state) {
    RunFrame(frame++);
    benchmark::DoNotOptimize(MixBufferLeft[0]);
  }
  state.counters["frames/s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  Ym2612Improvement = false;
}
BENCHMARK(BM_SoundFrame)
    ->ArgNames({"lfo", "interp"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 1})
    ->Args({1, 1});

// The per-line work alone: every channel keyed off, the DAC playing a new
// sample on every line and both timers running (one of them firing on every
// line), as a game streaming samples does between its notes.
void BM_SoundLines(benchmark::State& state) {
  SetUpSixChannels(false, false);
  for (int ch = 0; ch < 6; ++ch) YmWrite(0, 0x28, (ch % 3) | (ch >= 3 ? 4 : 0));
  for (int t = 0; t < 4; ++t) PsgWrite(0x9F | (t << 5));
  YmWrite(0, 0x24, 0xFF);
  YmWrite(0, 0x25, 0x03);
  YmWrite(0, 0x26, 0x80);
  YmWrite(0, 0x27, 0x0F);
  YmWrite(0, 0x2B, 0x80);
  int frame = 0;
  for (auto _ : state) {
    SoundFrameBegin();
    for (int l = 0; l < SoundLinesPerFrame; ++l) {
      SoundLineBegin(l);
      YmWrite(0, 0x2A, (frame + 3 * l) & 0xFF);
    }
    SoundFrameEnd();
    SoundClearMixBuffers();
    ++frame;
    benchmark::DoNotOptimize(MixBufferLeft[0]);
  }
  state.counters["frames/s"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SoundLines);

}  // namespace
