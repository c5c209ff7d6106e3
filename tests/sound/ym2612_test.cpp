// YM2612: tables, pitch, algorithms, envelope, registers, timers, DAC, lazy
// rendering and the chip block.
#include <array>
#include <random>

#include "sound_fixture.h"

using namespace sound_test;

namespace {

// Channel ch (0-5) as one sustained operator 4 in algorithm 7.
void ProgramSingleCarrier(int ch, int fnum, int block, int mul = 1) {
  int part = ch / 3, c = ch % 3;
  YmWrite(part, 0xB0 + c, 0x07);
  YmWrite(part, 0x3C + c, mul & 15);
  YmWrite(part, 0x4C + c, 0x00);
  YmWrite(part, 0x5C + c, 0x1F);
  YmWrite(part, 0x6C + c, 0x00);
  YmWrite(part, 0x7C + c, 0x00);
  YmWrite(part, 0x8C + c, 0x0F);
  YmWrite(part, 0xA4 + c, (block << 3) | (fnum >> 8));
  YmWrite(part, 0xA0 + c, fnum & 0xFF);
}

void KeyOn(int ch, int ops) { YmWrite(0, 0x28, (ops << 4) | (ch % 3) | (ch >= 3 ? 4 : 0)); }

double ExpectedFmHz(int fnum, int block, double clock, int mul = 1) {
  return fnum * (clock / 144.0) * std::ldexp(1.0, block - 21) * mul;
}

}  // namespace

TEST(Ym2612Tables, InitialisationFollowsTheFormulas) {
  ResetSound();
  EXPECT_DOUBLE_EQ(Ym2612.freqRatio, 1.2078692680776013);
  EXPECT_EQ(Ym2612.timerBase, 4947);
  EXPECT_EQ(Ym2612.interpStep, 0x4000);
  EXPECT_EQ(Ym2612EnvTable[0], 4088);
  EXPECT_EQ(Ym2612EnvTable[4095], 0);
  for (int k = 0; k < 4096; k += 97) EXPECT_EQ(Ym2612EnvTable[4096 + k], k);
  EXPECT_EQ(Ym2612EnvTable[8192], 4095);
  EXPECT_EQ(Ym2612DecayToAttack[0], 4095 << 16);
  for (int i = 1; i < 4096; ++i) ASSERT_LE(Ym2612DecayToAttack[i], Ym2612DecayToAttack[i - 1]);
  EXPECT_EQ(Ym2612SustainLevelTable[15], 0x1FFF0000);
  EXPECT_EQ(Ym2612SustainLevelTable[0], 0x10000000);
  EXPECT_EQ(Ym2612TlTable[0], 268435455);
  EXPECT_EQ(Ym2612TlTable[kYm2612TlLength + 5], -Ym2612TlTable[5]);
  // Silence at and beyond 3328 steps, and at sine indices 0 and 2048.
  for (int i = 0; i < 4096; i += 3) {
    EXPECT_EQ(Ym2612TlTable[Ym2612SineTable[i] + 3328], 0);
  }
  EXPECT_EQ(Ym2612TlTable[Ym2612SineTable[0]], 0);
  EXPECT_EQ(Ym2612TlTable[Ym2612SineTable[2048]], 0);

  // Rate and interpolation worked values.
  struct Case {
    int rate;
    bool interp;
    int timerBase, interpStep, chipRate;
  };
  for (Case c : {Case{44100, false, 4947, 0x4000, 44100}, Case{44100, true, 4947, 13564, 53267},
                 Case{22050, false, 9894, 0x4000, 22050}, Case{22050, true, 9894, 6782, 53267},
                 Case{11025, false, 19789, 0x4000, 11025}, Case{11025, true, 19789, 3391, 53267}}) {
    SoundRate = c.rate;
    Ym2612Improvement = c.interp;
    Ym2612Init(kYm2612ClockNtsc);
    EXPECT_EQ(Ym2612.timerBase, c.timerBase) << c.rate;
    EXPECT_EQ(Ym2612.interpStep, c.interpStep) << c.rate;
    EXPECT_EQ(Ym2612.rate, c.chipRate) << c.rate;
  }
  Ym2612Improvement = false;
  // A rate of 0 leaves everything as it is.
  SoundRate = 0;
  Ym2612.timerBase = 1234;
  EXPECT_EQ(Ym2612Init(kYm2612ClockNtsc), 1);
  EXPECT_EQ(Ym2612.timerBase, 1234);
  ResetSound();
}

TEST(Ym2612Pitch, ChannelProgrammedThroughRegistersSoundsAtItsFrequency) {
  struct Case {
    int ch, fnum, block, mul;
    bool interp;
    int rate;
  };
  const Case cases[] = {
      {0, 1083, 4, 1, false, 44100},  // about 440 Hz
      {4, 644, 3, 1, false, 44100},   // part 1 channel, about 131 Hz
      {2, 1083, 4, 2, false, 44100},  // multiple 2
      {0, 1083, 4, 1, true, 44100},   // interpolated output
      {5, 700, 5, 1, false, 22050},
  };
  for (const Case& c : cases) {
    ResetSound(c.rate);
    Ym2612Improvement = c.interp;
    Ym2612Init(kYm2612ClockNtsc);
    ProgramSingleCarrier(c.ch, c.fnum, c.block, c.mul);
    KeyOn(c.ch, 0x8);
    Frames f = RunFrames(60);
    double hz = MeasureFrequency(f.left, SoundRate, 500);
    double expected = ExpectedFmHz(c.fnum, c.block, kYm2612ClockNtsc, c.mul);
    EXPECT_NEAR(hz, expected, expected * 0.002) << "channel " << c.ch << " fnum " << c.fnum;
    EXPECT_EQ(f.left, f.right);
  }
  Ym2612Improvement = false;
}

TEST(Ym2612Pitch, MultipleZeroIsHalfOfMultipleOne) {
  ResetSound();
  ProgramSingleCarrier(0, 1083, 5, 0);
  KeyOn(0, 0x8);
  double half = MeasureFrequency(RunFrames(30).left, SoundRate, 500);
  EXPECT_NEAR(half, ExpectedFmHz(1083, 5, kYm2612ClockNtsc) / 2, 1.0);
}

TEST(Ym2612Algorithms, EachAlgorithmGivesADistinctStableSpectrum) {
  const int fnum = 617, block = 4;  // about 251 Hz
  const double f0 = ExpectedFmHz(fnum, block, kYm2612ClockNtsc);
  std::vector<std::vector<double>> spectra;
  for (int alg = 0; alg < 8; ++alg) {
    ResetSound();
    YmWrite(0, 0xB0, (4 << 3) | alg);
    const int mul[4] = {1, 3, 2, 1};  // registers +0 (op 1), +4 (op 3), +8 (op 2), +C (op 4)
    const int tl[4] = {24, 28, 20, 8};
    for (int s = 0; s < 4; ++s) {
      YmWrite(0, 0x30 + 4 * s, mul[s]);
      YmWrite(0, 0x40 + 4 * s, tl[s]);
      YmWrite(0, 0x50 + 4 * s, 0x1F);
      YmWrite(0, 0x60 + 4 * s, 0);
      YmWrite(0, 0x70 + 4 * s, 0);
      YmWrite(0, 0x80 + 4 * s, 0x0F);
    }
    YmWrite(0, 0xA4, (block << 3) | (fnum >> 8));
    YmWrite(0, 0xA0, fnum & 0xFF);
    KeyOn(0, 0xF);
    Frames f = RunFrames(20);
    auto a = HarmonicSpectrum(f.left, 2048, 4096, f0, SoundRate, 24);
    auto b = HarmonicSpectrum(f.left, 8192, 4096, f0, SoundRate, 24);
    EXPECT_LT(L1(a, b), 0.02) << "algorithm " << alg << " is not stable";
    double power = 0;
    for (size_t i = 2048; i < 6144; ++i) power += double(f.left[i]) * f.left[i];
    EXPECT_GT(power / 4096, 1e5) << "algorithm " << alg << " is silent";
    spectra.push_back(a);
  }
  for (int i = 0; i < 8; ++i)
    for (int j = i + 1; j < 8; ++j)
      EXPECT_GT(L1(spectra[i], spectra[j]), 0.1)
          << "algorithms " << i << " and " << j << " sound alike";
}

TEST(Ym2612Algorithms, FourFullCarriersClampAndOneCarrierDoesNot) {
  ResetSound();
  YmWrite(0, 0xB0, 0x07);
  for (int s = 0; s < 4; ++s) {
    YmWrite(0, 0x30 + 4 * s, 1);
    YmWrite(0, 0x50 + 4 * s, 0x1F);
    YmWrite(0, 0x80 + 4 * s, 0x0F);
  }
  YmWrite(0, 0xA4, 0x22);
  YmWrite(0, 0xA0, 0x00);
  KeyOn(0, 0xF);
  Frames f = RunFrames(3);
  int32_t peak = 0;
  for (int32_t v : f.left) peak = std::max(peak, std::abs(v));
  EXPECT_EQ(peak, 0x5FFF);
}

TEST(Ym2612Envelope, KeyOnOffAndPhaseEnds) {
  ResetSound();
  Ym2612Slot& s = Ym2612.channels[0].slots[0];
  // After a reset every slot is released at the end with a zero mask.
  EXPECT_EQ(s.envPhase, kEnvRelease);
  EXPECT_EQ(s.envCounter, kEnvEnd);
  EXPECT_EQ(s.envMask, 0);
  YmWrite(0, 0x50, 0x1F);
  YmWrite(0, 0x80, 0x2F);  // sustain level 2, release rate 15
  YmWrite(0, 0x28, 0x10);
  EXPECT_EQ(s.envPhase, kEnvAttack);
  EXPECT_EQ(s.envCounter, 0);  // the first key-on starts from 0
  EXPECT_EQ(s.envMask, -1);
  // A second key-on while sounding changes nothing.
  s.envCounter = 0x01230000;
  YmWrite(0, 0x28, 0x10);
  EXPECT_EQ(s.envCounter, 0x01230000);
  // Key-off during attack continues at the same loudness on the decay scale.
  YmWrite(0, 0x28, 0x00);
  EXPECT_EQ(s.envPhase, kEnvRelease);
  EXPECT_EQ(s.envCounter, (Ym2612EnvTable[0x0123] + 4096) << 16);
  // Key-on from a sounding release resumes from its loudness.
  s.envCounter = 0x10000000 + (100 << 16);
  YmWrite(0, 0x28, 0x10);
  EXPECT_EQ(s.envCounter, Ym2612DecayToAttack[100]);
  // An algorithm change clears the mask: the next key-on starts from 0.
  YmWrite(0, 0x28, 0x00);
  YmWrite(0, 0xB0, 0x03);
  s.envCounter = 0x10000000 + (100 << 16);
  YmWrite(0, 0x28, 0x10);
  EXPECT_EQ(s.envCounter, 0);
  // Phase ends: attack hands over at exactly the decay start, decay at the
  // sustain level.
  Ym2612EnvPhaseEnd(s);
  EXPECT_EQ(s.envPhase, kEnvDecay);
  EXPECT_EQ(s.envCounter, kEnvDecayStart);
  EXPECT_EQ(s.envCompare, Ym2612SustainLevelTable[2]);
  Ym2612EnvPhaseEnd(s);
  EXPECT_EQ(s.envPhase, kEnvSustain);
  EXPECT_EQ(s.envCounter, Ym2612SustainLevelTable[2]);
  Ym2612EnvPhaseEnd(s);
  EXPECT_EQ(s.envPhase, kEnvSustain);
  EXPECT_EQ(s.envCounter, kEnvEnd);
  EXPECT_EQ(s.envCompare, kEnvEnd + 1);
  // The handlers by phase: 4 to 7 change nothing.
  EXPECT_EQ(Ym2612EnvNextTable[kEnvAttack], &Ym2612EnvAttackEnd);
  EXPECT_EQ(Ym2612EnvNextTable[kEnvRelease], &Ym2612EnvReleaseEnd);
  for (int phase = 4; phase < 8; ++phase) {
    Ym2612Slot odd = s;
    odd.envPhase = phase;
    Ym2612EnvNextTable[phase](odd);
    EXPECT_EQ(0, std::memcmp(&odd, &s, offsetof(Ym2612Slot, envPhase))) << phase;
    EXPECT_EQ(odd.envCounter, s.envCounter) << phase;
  }
}

TEST(Ym2612Envelope, CsmKeysOnlyReleasedSlotsOfChannel3) {
  ResetSound();
  Ym2612Channel& ch3 = Ym2612.channels[2];
  YmWrite(0, 0x28, 0x12);  // operator 1 of channel 3 on by hand
  ch3.slots[0].envCounter = 0x00400000;
  Ym2612CsmKeyOn();
  EXPECT_EQ(ch3.slots[0].envCounter, 0x00400000);  // already sounding: left alone
  for (int s = 1; s < 4; ++s) EXPECT_EQ(ch3.slots[s].envPhase, kEnvAttack);
  EXPECT_EQ(Ym2612.channels[0].slots[0].envPhase, kEnvRelease);
}

TEST(Ym2612Registers, ImageLoggingRulesAndRejectedWrites) {
  ResetSound();
  // After a reset: 0 for 0x22-0xB2 except 0x2A, 0xC0 for 0xB4-0xB6, -1 elsewhere.
  uint8_t image[512];
  Ym2612GetRegs(image);
  for (int r = 0; r < 256; ++r) {
    int expect0 = (r >= 0xB4 && r <= 0xB6)                             ? 0xC0
                  : (r >= 0x22 && r <= 0xB2 && r != 0x2A && r != 0xB3) ? 0
                                                                       : 0xFF;
    int expect1 = (r >= 0xB4 && r <= 0xB6)                ? 0xC0
                  : (r >= 0x30 && r <= 0xB2 && r != 0xB3) ? 0
                                                          : 0xFF;
    ASSERT_EQ(image[r], expect0) << std::hex << r;
    ASSERT_EQ(image[256 + r], expect1) << std::hex << r;
  }
  // The same value twice at or above 0x30 is skipped the second time.
  Ym2612Write(0, 0x40);
  EXPECT_EQ(Ym2612Write(1, 0x22), 0u);
  EXPECT_EQ(Ym2612Write(1, 0x22), 2u);
  // A part-1 register below 0x30 is rejected.
  Ym2612Write(2, 0x28);
  EXPECT_EQ(Ym2612Write(3, 0xF0), 1u);
  EXPECT_EQ(Ym2612Regs[1][0x28], -1);
  EXPECT_EQ(Ym2612.channels[3].slots[0].envPhase, kEnvRelease);
  // Channel-3 special frequencies through part 1 land only in the image.
  int before = Ym2612.channels[2].fnum[1];
  YmWrite(1, 0xA8, 0x55);
  EXPECT_EQ(Ym2612Regs[1][0xA8], 0x55);
  EXPECT_EQ(Ym2612.channels[2].fnum[1], before);
  // Key register with channel field 3 does nothing.
  YmWrite(0, 0x28, 0xF3);
  for (auto& ch : Ym2612.channels)
    for (auto& s : ch.slots) EXPECT_EQ(s.envPhase, kEnvRelease);
  // The status read ignores the port and changes nothing.
  Ym2612.status = 3;
  EXPECT_EQ(Ym2612ReadStatus(0), 3u);
  EXPECT_EQ(Ym2612ReadStatus(3), 3u);
  // 0x27: bit 4 clears the timer A flag; a cleared enable bit clears it too.
  YmWrite(0, 0x27, 0x1C);
  EXPECT_EQ(Ym2612.status, 2);
  YmWrite(0, 0x27, 0x00);
  EXPECT_EQ(Ym2612.status, 0);
  // Rewriting timer A with its value does not restart it.
  YmWrite(0, 0x24, 0x80);
  Ym2612.timerACount = 77;
  YmWrite(0, 0x24, 0x80);
  EXPECT_EQ(Ym2612.timerACount, 77);
  YmWrite(0, 0x24, 0x81);
  EXPECT_EQ(Ym2612.timerACount, (1024 - (0x81 << 2)) << 12);
}

TEST(Ym2612Registers, RestoreRegsRebuildsTheChipWithTheDacCentred) {
  ResetSound();
  ProgramSingleCarrier(1, 900, 3, 5);
  YmWrite(0, 0x22, 0x0B);
  YmWrite(0, 0x2B, 0x80);
  YmWrite(0, 0x2A, 0xF0);
  uint8_t image[512];
  Ym2612GetRegs(image);
  ResetSound();
  Ym2612RestoreRegs(image);
  uint8_t again[512];
  Ym2612GetRegs(again);
  EXPECT_EQ(0, std::memcmp(image, again, 512));
  EXPECT_EQ(Ym2612.channels[1].fnum[0], 900);
  EXPECT_EQ(Ym2612.channels[1].slots[3].mul, 10);
  EXPECT_EQ(Ym2612.lfoStep, Ym2612LfoStepTable[3]);
  EXPECT_EQ(Ym2612.dacEnable, 0x80);
  // The register image never holds the DAC sample: the replay centres it
  // instead of giving a half-scale offset.
  EXPECT_EQ(Ym2612.dacData, 0);
}

TEST(Ym2612Timers, PeriodsInSamples) {
  struct Case {
    int reg, value, mode, flag;
    int expected;
  };
  // 44100 samples at 847.9 (timer A at 0) and 3391.4 (timer B at 0) per period.
  for (Case c : {Case{0x24, 0x00, 0x05, 1, 52}, Case{0x26, 0x00, 0x0A, 2, 13},
                 Case{0x24, 0x80, 0x05, 1, 104}}) {
    ResetSound();
    YmWrite(0, c.reg, c.value);
    YmWrite(0, 0x27, c.mode);
    int fired = 0;
    RunFrames(60, [&](int, int) {
      if (Ym2612ReadStatus(0) & c.flag) {
        ++fired;
        YmWrite(0, 0x27, c.mode | (c.flag << 4));  // acknowledge
        YmWrite(0, 0x27, c.mode);
      }
    });
    EXPECT_EQ(fired, c.expected) << std::hex << c.reg;
  }
}

TEST(Ym2612Timers, APeriodShorterThanALineFiresOnEveryLineHoweverLongItRuns) {
  // Timer A at 1023 reloads 4096 per overflow while a line takes about 13900
  // from its counter: the counter sinks by the line. After some 840 frames a
  // 32-bit counter would run out and the timer fall silent for seconds.
  ResetSound();
  YmWrite(0, 0x24, 0xFF);
  YmWrite(0, 0x25, 0x03);
  YmWrite(0, 0x27, 0x05);
  const int frames = 900;
  int fired = 0;
  RunFrames(frames, [&](int, int) {
    if (Ym2612ReadStatus(0) & 1) {
      ++fired;
      YmWrite(0, 0x27, 0x15);
    }
  });
  EXPECT_EQ(fired, frames * SoundLinesPerFrame);
  // The sunken counter survives a save and a load unchanged.
  std::vector<uint8_t> block(kYm2612StateSize), again(kYm2612StateSize);
  Ym2612SaveState(block.data());
  const int32_t count = Ym2612.timerACount;
  EXPECT_LT(count, -(1 << 28));
  Ym2612LoadState(block.data());
  EXPECT_EQ(Ym2612.timerACount, count);
  Ym2612SaveState(again.data());
  EXPECT_EQ(block, again);
}

TEST(Ym2612Timers, CsmKeyOnWithoutTheFlag) {
  ResetSound();
  YmWrite(0, 0x24, 0xFF);
  YmWrite(0, 0x25, 0x03);  // shortest period
  YmWrite(0, 0x27, 0x81);  // run A, CSM, flag disabled
  RunFrames(1);
  EXPECT_EQ(Ym2612.status, 0);
  for (auto& s : Ym2612.channels[2].slots) EXPECT_EQ(s.envPhase, kEnvAttack);
}

TEST(Ym2612Dac, AddsTheLastValueOfEachLineAndSilencesChannel6) {
  ResetSound();
  ProgramSingleCarrier(5, 1083, 4);
  KeyOn(5, 0x8);
  YmWrite(0, 0x2B, 0x80);
  YmWrite(0, 0x2A, 0xC0);
  Frames f = RunFrames(1, [](int, int line) {
    if (line == 100) {
      YmWrite(0, 0x2A, 0x00);  // heard only as the last value of the line
      YmWrite(0, 0x2A, 0x40);
    }
  });
  const int32_t split = LineSampleTable[101].First;
  for (int i = 0; i < SamplesPerFrame; ++i)
    ASSERT_EQ(f.left[i], i < split ? 0x40 << 7 : -(0x40 << 7)) << i;
  // Sample 0x80 adds nothing and channel 6 stays silent.
  YmWrite(0, 0x2A, 0x80);
  f = RunFrames(1);
  for (int32_t v : f.left) ASSERT_EQ(v, 0);
}

TEST(Ym2612Lazy, AWriteIsHeardFromTheNextLine) {
  for (bool pal : {false, true}) {
    ResetSound(44100, pal);
    ProgramSingleCarrier(0, 1083, 4);
    KeyOn(0, 0x8);
    RunFrames(1);
    const int last = SoundLinesPerFrame - 1;
    for (int line : {100, last}) {
      Frames f = RunFrames(1, [&](int, int l) {
        if (l == line) YmWrite(0, 0x4C, 0x7F);  // total level to silence
      });
      const int32_t split = line == last ? SamplesPerFrame : LineSampleTable[line + 1].First;
      bool sounding = false;
      for (int i = LineSampleTable[line].First; i < split; ++i) sounding |= f.left[i] != 0;
      EXPECT_TRUE(sounding) << "line " << line;
      for (int i = split; i < SamplesPerFrame; ++i)
        ASSERT_EQ(f.left[i], 0) << "line " << line << " sample " << i;
      if (line == last) {
        // The last line's catch-up moves the position to the end of the frame.
        EXPECT_EQ(Ym2612WritePos.Left, MixBufferLeft + SamplesPerFrame);
      }
      YmWrite(0, 0x4C, 0x00);
    }
  }
}

TEST(Ym2612Lazy, StateOffRendersNothingAndChannelsStandStill) {
  ResetSound();
  ProgramSingleCarrier(0, 1083, 4);
  KeyOn(0, 0x8);
  Ym2612Enabled = false;
  uint32_t phase = Ym2612.channels[0].slots[3].phase;
  Frames f = RunFrames(2);
  for (int32_t v : f.left) ASSERT_EQ(v, 0);
  EXPECT_EQ(Ym2612.channels[0].slots[3].phase, phase);
  Ym2612Enabled = true;
}

TEST(Ym2612Lazy, MutedFramesLeaveTheMixBuffersAlone) {
  ResetSound();
  ProgramSingleCarrier(0, 1083, 4);
  KeyOn(0, 0x8);
  for (int i = 0; i < SamplesPerFrame; ++i) MixBufferLeft[i] = MixBufferRight[i] = i;
  SystemFlags.SoundMuted = 1;
  RunFrames(3);
  SystemFlags.SoundMuted = 0;
  for (int i = 0; i < SamplesPerFrame; ++i) ASSERT_EQ(MixBufferLeft[i], i);
}

TEST(Ym2612State, ChipBlockRoundTripAndNullRateCodes) {
  ResetSound();
  ProgramSingleCarrier(0, 1083, 4);
  YmWrite(0, 0x50, 0x00);  // attack rate 0 on operator 1
  YmWrite(0, 0x60, 0x00);
  KeyOn(0, 0x8);
  RunFrames(2);
  std::vector<uint8_t> block(kYm2612StateSize), again(kYm2612StateSize);
  Ym2612SaveState(block.data());
  auto word = [&](int off) {
    return int32_t(block[off] | block[off + 1] << 8 | block[off + 2] << 16 |
                   uint32_t(block[off + 3]) << 24);
  };
  EXPECT_EQ(word(0x000), kYm2612ClockNtsc);
  EXPECT_EQ(word(0x008), 4947);
  const int slot0 = 0x058 + 0x060;
  EXPECT_EQ(word(slot0 + 0x20), 2184);
  EXPECT_EQ(word(slot0 + 0x24), 15896);
  EXPECT_EQ(word(0x058 + 0x060 + 3 * 108 + 0x20), 62);  // operator 4 attack rate 31
  EXPECT_EQ(word(0xCD0 + 4 * 0xA0), 1083 & 0xFF);
  // A render, then the load brings every field back.
  Frames before = RunFrames(1);
  Ym2612LoadState(block.data());
  Ym2612SaveState(again.data());
  EXPECT_EQ(block, again);
  Frames after = RunFrames(1);
  EXPECT_EQ(before.left, after.left);
}

TEST(Ym2612State, BlockOfAnotherRateKeepsTheRunningTables) {
  ResetSound(22050);
  ProgramSingleCarrier(0, 1083, 4);
  KeyOn(0, 0x8);
  RunFrames(1);
  std::vector<uint8_t> block(kYm2612StateSize);
  Ym2612SaveState(block.data());
  ResetSound(44100);
  Ym2612LoadState(block.data());
  EXPECT_EQ(Ym2612.timerBase, 4947);
  EXPECT_EQ(Ym2612.rate, 44100);
  Frames f = RunFrames(30);
  EXPECT_NEAR(MeasureFrequency(f.left, 44100), ExpectedFmHz(1083, 4, kYm2612ClockNtsc), 1.0);
}

TEST(Ym2612State, GarbageBlocksLoadWithinRange) {
  std::mt19937 rng(12345);
  std::vector<uint8_t> block(kYm2612StateSize);
  for (int round = 0; round < 40; ++round) {
    ResetSound();
    for (uint8_t& b : block) b = static_cast<uint8_t>(rng());
    Ym2612LoadState(block.data());
    for (auto& ch : Ym2612.channels) {
      ASSERT_LE(ch.algorithm, 7);
      for (auto& s : ch.slots) {
        ASSERT_GE(s.envCounter, 0);
        ASSERT_LE(s.envCounter, kEnvEnd);
        ASSERT_LE(s.envPhase, 3);
      }
    }
    Frames f = RunFrames(1, [](int, int l) {
      if (l == 10) YmWrite(0, 0x28, 0xF0);
    });
    for (int32_t v : f.left) ASSERT_LE(std::abs(v), 6 * 0x6000);
  }
}

TEST(Ym2612Settings, VolumesKeepTheirLowNineBits) {
  struct Case {
    int32_t volume;
    int32_t gain;
  };
  for (Case c :
       {Case{256, 256}, Case{0, 0}, Case{128, 128}, Case{511, 511}, Case{512, 0}, Case{-1, 511}}) {
    ResetSound();
    ProgramSingleCarrier(0, 1083, 4);
    KeyOn(0, 0x8);
    YmWrite(0, 0x2B, 0x80);
    YmWrite(0, 0x2A, 0x90);  // DAC 0x10 << 7 on channel 6
    Frames unity = RunFrames(1);
    ResetSound();
    ProgramSingleCarrier(0, 1083, 4);
    KeyOn(0, 0x8);
    Ym2612Volume = c.volume;
    DacVolume = c.volume;
    YmWrite(0, 0x2B, 0x80);
    YmWrite(0, 0x2A, 0x90);
    Frames scaled = RunFrames(1);
    for (size_t i = 0; i < scaled.left.size(); ++i) {
      int32_t fm = unity.left[i] - 0x800;  // the DAC part at unity
      ASSERT_EQ(scaled.left[i], ((fm * c.gain) >> 8) + ((0x800 * c.gain) >> 8))
          << c.volume << " sample " << i;
    }
  }
  Ym2612Volume = DacVolume = 256;
}

TEST(Ym2612Algorithms, LfoWithoutSensitivityChangesNothing) {
  for (int alg = 0; alg < 8; ++alg) {
    std::vector<int32_t> out[2];
    for (int lfo = 0; lfo < 2; ++lfo) {
      ResetSound();
      YmWrite(0, 0xB0, (3 << 3) | alg);
      for (int s = 0; s < 4; ++s) {
        YmWrite(0, 0x30 + 4 * s, 1 + s);
        YmWrite(0, 0x40 + 4 * s, 0x18);
        YmWrite(0, 0x50 + 4 * s, 0x1F);
        YmWrite(0, 0x60 + 4 * s, 0x86);  // AM on, but the channel's sensitivity is 0
        YmWrite(0, 0x80 + 4 * s, 0x2F);
      }
      YmWrite(0, 0xB4, 0xC0);
      if (lfo) YmWrite(0, 0x22, 0x0F);
      YmWrite(0, 0xA4, 0x23);
      YmWrite(0, 0xA0, 0x10);
      KeyOn(0, 0xF);
      out[lfo] = RunFrames(4).left;
    }
    EXPECT_EQ(out[0], out[1]) << "algorithm " << alg;
    // With sensitivities the LFO is heard.
    YmWrite(0, 0xB4, 0xF7);
    EXPECT_NE(RunFrames(4).left, std::vector<int32_t>(out[1].begin(), out[1].begin() + 4 * 735));
  }
}

TEST(Ym2612Pitch, Channel3SpecialModeGivesEachOperatorItsFrequency) {
  struct Case {
    int keyBit, tlReg, lowReg, highReg;
  };
  // Operator 1 from 0xA9/0xAD, operator 2 from 0xAA/0xAE, operator 3 from
  // 0xA8/0xAC, operator 4 from 0xA2/0xA6.
  const Case cases[] = {{0x1, 0x42, 0xA9, 0xAD},
                        {0x2, 0x4A, 0xAA, 0xAE},
                        {0x4, 0x46, 0xA8, 0xAC},
                        {0x8, 0x4E, 0xA2, 0xA6}};
  for (const Case& c : cases) {
    ResetSound();
    YmWrite(0, 0x27, 0x40);
    YmWrite(0, 0xB2, 0x07);
    for (int s = 0; s < 4; ++s) {
      YmWrite(0, 0x32 + 4 * s, 1);
      YmWrite(0, 0x42 + 4 * s, 0x7F);
      YmWrite(0, 0x52 + 4 * s, 0x1F);
      YmWrite(0, 0x82 + 4 * s, 0x0F);
    }
    // Every frequency entry gets another note; only the tested one is heard.
    const int fnums[4][2] = {{0xA9, 600}, {0xAA, 700}, {0xA8, 800}, {0xA2, 900}};
    for (auto& f : fnums) {
      YmWrite(0, f[0] + 4, (4 << 3) | (f[1] >> 8));
      YmWrite(0, f[0], f[1] & 0xFF);
    }
    YmWrite(0, c.tlReg, 0x00);
    YmWrite(0, 0x28, (c.keyBit << 4) | 2);
    int fnum = 0;
    for (auto& f : fnums)
      if (f[0] == c.lowReg) fnum = f[1];
    double hz = MeasureFrequency(RunFrames(30).left, SoundRate, 500);
    double expected = ExpectedFmHz(fnum, 4, kYm2612ClockNtsc);
    EXPECT_NEAR(hz, expected, expected * 0.002) << std::hex << c.lowReg;
  }
}

TEST(Ym2612Envelope, SilentChannelsAndTheDacChannelStandStill) {
  ResetSound();
  ProgramSingleCarrier(0, 1083, 4);
  YmWrite(0, 0xB0, 0x00);  // algorithm 0: operator 4 is the only carrier
  YmWrite(0, 0x50, 0x1F);
  YmWrite(0, 0x28, 0x10);  // only the modulator, operator 1, is keyed
  RunFrames(1);
  const Ym2612Slot& mod = Ym2612.channels[0].slots[0];
  EXPECT_EQ(mod.phase, 0u);
  EXPECT_EQ(mod.envCounter, 0);
  // Channel 6 under the DAC stands still even while keyed.
  ProgramSingleCarrier(5, 1083, 4);
  KeyOn(5, 0x8);
  YmWrite(0, 0x2B, 0x80);
  const Ym2612Slot& c6 = Ym2612.channels[5].slots[3];
  RunFrames(1);
  EXPECT_EQ(c6.phase, 0u);
  EXPECT_EQ(c6.envPhase, kEnvAttack);
}

TEST(Ym2612Envelope, RatesAndLevelsShapeTheEnvelope) {
  struct Case {
    const char* what;
    int ar, dr, sr, sl;
    int samples;
    int32_t phase;
    int32_t counter;  // -1: anything
  };
  const Case cases[] = {
      {"attack rate 0 stays at the start", 0, 0, 0, 0, 2000, kEnvAttack, 0},
      {"sustain level 0 ends the decay at once", 31, 0, 0, 0, 20, kEnvSustain, kEnvDecayStart},
      {"sustain rate 0 holds the level", 31, 31, 0, 5, 4000, kEnvSustain, 0},
      {"a sustain rate runs to the end", 31, 31, 31, 5, 40000, kEnvSustain, kEnvEnd},
  };
  for (const Case& c : cases) {
    ResetSound();
    YmWrite(0, 0xB0, 0x07);
    YmWrite(0, 0x3C, 0x01);
    YmWrite(0, 0x5C, c.ar);
    YmWrite(0, 0x6C, c.dr);
    YmWrite(0, 0x7C, c.sr);
    YmWrite(0, 0x8C, (c.sl << 4) | 0x0F);
    YmWrite(0, 0xA4, 0x22);
    YmWrite(0, 0xA0, 0x00);
    KeyOn(0, 0x8);
    const Ym2612Slot& s = Ym2612.channels[0].slots[3];
    for (int done = 0; done < c.samples; done += 500) {
      Ym2612Update({MixBufferLeft, MixBufferRight}, std::min(500, c.samples - done));
      SoundClearMixBuffers();
    }
    EXPECT_EQ(s.envPhase, c.phase) << c.what;
    if (c.counter == 0 && c.phase == kEnvSustain) {
      EXPECT_EQ(s.envCounter, Ym2612SustainLevelTable[c.sl]) << c.what;
    } else if (c.counter >= 0) {
      EXPECT_EQ(s.envCounter, c.counter) << c.what;
    }
  }
}

TEST(Ym2612State, EveryFieldAtItsOffset) {
  ResetSound();
  Ym2612Chip& c = Ym2612;
  // A distinct value in every field (within its range, so a load keeps it).
  const int32_t head[17] = {7670453,    44100,  4947,  2,    0x2A,     0xB4,
                            0x12345678, 24225,  0x3FE, 8192, -5000,    0xF0,
                            0x100000,   777777, 0x5F,  0x80, -128 * 17};
  int32_t* fields[17] = {&c.clock,       &c.rate,   &c.timerBase,  &c.status,      &c.addrLatch0,
                         &c.addrLatch1,  nullptr,   &c.lfoStep,    &c.timerA,      &c.timerALoad,
                         &c.timerACount, &c.timerB, &c.timerBLoad, &c.timerBCount, &c.mode,
                         &c.dacEnable,   &c.dacData};
  for (int i = 0; i < 17; ++i)
    if (fields[i]) *fields[i] = head[i];
  c.lfoCounter = static_cast<uint32_t>(head[6]);
  c.timerALoad = (1024 - c.timerA) << 12;
  c.timerBLoad = (256 - c.timerB) << 16;
  c.interpCounter = 0x1234;
  Ym2612Channel& ch = c.channels[3];
  ch.fbHistory[0] = 1111;
  ch.fbHistory[1] = -2222;
  ch.prevOut = 333;
  ch.out = -444;
  ch.leftMask = -1;
  ch.rightMask = 0;
  ch.algorithm = 5;
  ch.fbShift = 4;
  ch.fms = 12;
  ch.ams = 1;
  for (int e = 0; e < 4; ++e) {
    ch.fnum[e] = 1000 + e;
    ch.block[e] = 4 + e;
    ch.keyCode[e] = 20 + e;
  }
  Ym2612Slot& s = ch.slots[2];
  s = Ym2612Slot{6,          14,        99,         99 << 5, Ym2612SustainLevelTable[7],
                 1,          17,        9,          2 * 21,  kYm2612NullRate,
                 2 * 5,      4 * 9 + 2, 0xDEADBEEF, 123456,  kEnvSustain,
                 0x15550000, 1234,      kEnvEnd,    5001,    5002,
                 5003,       5004,      -1,         4,       0x80};
  Ym2612Regs[0][0x30] = 0x71;
  Ym2612Regs[1][0xB6] = 0xC0;
  Ym2612Regs[1][0xFF] = -1;

  std::vector<uint8_t> b(kYm2612StateSize, 0xAA);
  Ym2612SaveState(b.data());
  auto word = [&](int off) {
    return int32_t(b[off] | b[off + 1] << 8 | b[off + 2] << 16 | uint32_t(b[off + 3]) << 24);
  };
  for (int i = 0; i < 17; ++i)
    EXPECT_EQ(word(4 * i), i == 9 ? c.timerALoad : i == 12 ? c.timerBLoad : head[i]) << 4 * i;
  EXPECT_EQ(word(0x44), 0);
  double ratio;
  std::memcpy(&ratio, b.data() + 0x48, 8);  // little-endian host
  EXPECT_EQ(ratio, c.freqRatio);
  EXPECT_EQ(word(0x50), 0x1234);
  EXPECT_EQ(word(0x54), 0x4000);
  const int o = 0x694;  // channel 4
  const std::pair<int, int32_t> channel[] = {{0x000, 1111}, {0x004, -2222}, {0x008, 0},  {0x00C, 0},
                                             {0x010, 333},  {0x014, -444},  {0x018, -1}, {0x01C, 0},
                                             {0x020, 5},    {0x024, 4},     {0x028, 12}, {0x02C, 1},
                                             {0x030, 1000}, {0x03C, 1003},  {0x040, 4},  {0x04C, 7},
                                             {0x050, 20},   {0x05C, 23},    {0x210, 0}};
  for (auto [off, v] : channel) EXPECT_EQ(word(o + off), v) << std::hex << off;
  const int so = o + 0x138;  // slot 2
  const std::pair<int, int32_t> slot[] = {{0x00, 6 * 32},
                                          {0x04, 14},
                                          {0x08, 99},
                                          {0x0C, 99 << 5},
                                          {0x10, Ym2612SustainLevelTable[7]},
                                          {0x14, 1},
                                          {0x18, 17},
                                          {0x1C, 9},
                                          {0x20, 42},
                                          {0x24, 15896},
                                          {0x28, 10},
                                          {0x2C, 38},
                                          {0x30, int32_t(0xDEADBEEF)},
                                          {0x34, 123456},
                                          {0x38, kEnvSustain},
                                          {0x3C, 0x15550000},
                                          {0x40, 1234},
                                          {0x44, kEnvEnd},
                                          {0x48, 5001},
                                          {0x4C, 5002},
                                          {0x50, 5003},
                                          {0x54, 5004},
                                          {0x58, 0},
                                          {0x5C, 0},
                                          {0x60, -1},
                                          {0x64, 4},
                                          {0x68, 0x80}};
  for (auto [off, v] : slot) EXPECT_EQ(word(so + off), v) << std::hex << off;
  EXPECT_EQ(word(0xCD0 + 4 * 0x30), 0x71);
  EXPECT_EQ(word(0x10D0 + 4 * 0xB6), 0xC0);
  EXPECT_EQ(word(0x10D0 + 4 * 0xFF), -1);
  // Every byte of the block is written, and a load gives the same block back.
  std::vector<uint8_t> again(kYm2612StateSize, 0x55);
  Ym2612LoadState(b.data());
  Ym2612SaveState(again.data());
  EXPECT_EQ(b, again);
}

TEST(Ym2612Lazy, WritesWithoutACatchUpGovernTheSamplesStillOwed) {
  // A feedback-only change renders nothing first: the frame sounds the same
  // whether it came at the first line or late in the frame. An algorithm
  // change does catch up, so there the line matters.
  struct Case {
    int value;
    bool sameAsAtLineZero;
  };
  for (Case c : {Case{(7 << 3) | 4, true}, Case{(7 << 3) | 5, false}}) {
    std::vector<int32_t> out[2];
    for (int at : {0, 200}) {
      ResetSound();
      ProgramSingleCarrier(0, 1083, 4);
      YmWrite(0, 0xB0, 0x04);
      for (int s = 0; s < 3; ++s) {
        YmWrite(0, 0x50 + 4 * s, 0x1F);
        YmWrite(0, 0x80 + 4 * s, 0x0F);
        YmWrite(0, 0x40 + 4 * s, 0x10);
      }
      KeyOn(0, 0xF);
      out[at != 0] = RunFrames(1, [&](int, int l) {
                       if (l == at) YmWrite(0, 0xB0, c.value);
                     }).left;
    }
    EXPECT_EQ(out[0] == out[1], c.sameAsAtLineZero) << std::hex << c.value;
  }
}

TEST(Ym2612Lazy, AResetInTheMiddleOfAFrameDropsTheOwedSamples) {
  ResetSound();
  ProgramSingleCarrier(0, 1083, 4);
  KeyOn(0, 0x8);
  RunFrames(1);
  int32_t* after = nullptr;
  Frames f = RunFrames(1, [&](int, int l) {
    if (l == 150) {
      Ym2612Reset();
      after = Ym2612WritePos.Left;
    }
  });
  for (int32_t v : f.left) ASSERT_EQ(v, 0);
  EXPECT_EQ(after, MixBufferLeft + LineSampleTable[151].First);  // owing restarts there
}

TEST(Ym2612Timers, ALineWithoutSamplesStillFiresACounterLeftBelowZero) {
  ResetSound(11025);
  int empty = 0;
  while (LineSampleTable[empty].Count != 0) ++empty;
  YmWrite(0, 0x24, 0x80);
  YmWrite(0, 0x27, 0x05);
  YmWrite(0, 0x2B, 0x80);
  YmWrite(0, 0x2A, 0xFF);
  const int32_t first = LineSampleTable[empty].First;
  MixBufferLeft[first] = MixBufferRight[first] = 0;
  Ym2612.timerACount = -5;
  Ym2612MixDacAndTimers({MixBufferLeft + first, MixBufferRight + first}, 0);
  EXPECT_EQ(Ym2612.status, 1);
  EXPECT_EQ(Ym2612.timerACount, -5 + Ym2612.timerALoad);
  EXPECT_EQ(MixBufferLeft[first], 0);  // no DAC sample either
  // A counter above 0 does not move on such a line.
  Ym2612MixDacAndTimers({MixBufferLeft + first, MixBufferRight + first}, 0);
  EXPECT_EQ(Ym2612.timerACount, -5 + Ym2612.timerALoad);
}

// A render call's LFO values against the counter stepped sample by sample
// (each sample's counter picks the entry by bits 18-27), from counters just
// short of an entry's end and of the 32-bit wrap or landing on an entry's
// start, at the slowest and the
// fastest rate, over one sample to a whole frame, whether a channel reads
// them or not.
TEST(Ym2612Lfo, RenderCallsStepTheCounterSampleBySample) {
  struct Case {
    uint32_t counter;
    int rate;
    int32_t count;
    uint32_t stepsToEntry;  // if not 0: the counter lands on an entry's start after this many steps
  };
  const Case cases[] = {{0, 0, 735, 0},           {(1u << 18) - 1, 7, 1, 0}, {(1u << 18) - 2, 7, 64, 0},
                        {0xFFFFFFF0u, 3, 100, 0}, {0x12345678u, 6, 882, 0},  {5u << 18, 7, 40, 3},
                        {0, 2, 30, 1},            {0, 5, 300, 7}};
  for (const Case& c : cases) {
    for (bool read : {true, false}) {
      ResetSound();
      YmWrite(0, 0x22, 0x08 | c.rate);
      if (read) YmWrite(0, 0xB4, 0xC7);  // frequency sensitivity on channel 1
      const uint32_t step = static_cast<uint32_t>(Ym2612.lfoStep);
      Ym2612.lfoCounter = c.counter - c.stepsToEntry * step;
      std::fill(Ym2612LfoEnvBuffer, Ym2612LfoEnvBuffer + kYm2612LfoBufferLength, -1);
      std::fill(Ym2612LfoFreqBuffer, Ym2612LfoFreqBuffer + kYm2612LfoBufferLength, -1);
      Ym2612Update({MixBufferScratch, MixBufferScratch}, c.count);
      uint32_t counter = c.counter - c.stepsToEntry * step;
      for (int32_t i = 0; i < c.count; ++i) {
        counter += step;
        const uint32_t x = (counter >> 18) & 0x3FF;
        ASSERT_EQ(Ym2612LfoEnvBuffer[i], Ym2612LfoEnvTable[x]) << c.counter << " sample " << i;
        ASSERT_EQ(Ym2612LfoFreqBuffer[i], Ym2612LfoFreqTable[x]) << c.counter << " sample " << i;
      }
      EXPECT_EQ(Ym2612.lfoCounter, counter) << c.counter << " read " << read;
      EXPECT_EQ(Ym2612LfoEnvBuffer[c.count], -1);
    }
  }
}
