// PSG: tables, tone frequency, noise periods, port rules, both renderers and
// the saved record.
#include <random>

#include "sound_fixture.h"

using namespace sound_test;

TEST(PsgTables, BuiltForTheClockAndRate) {
  ResetSound();
  EXPECT_EQ(PsgStepTable[2], 166233);
  EXPECT_EQ(PsgStepTable[6], 55411);
  EXPECT_EQ(PsgStepTable[1023], 324);
  EXPECT_EQ(PsgStepTable[0], PsgStepTable[1]);
  EXPECT_GE(PsgStepTable[5], 0x10000);
  EXPECT_LT(PsgStepTable[6], 0x10000);
  EXPECT_EQ(PsgNoiseStepTable[0], 10389);
  EXPECT_EQ(PsgNoiseStepTable[1], 5194);
  EXPECT_EQ(PsgNoiseStepTable[2], 2597);
  const int32_t volumes[16] = {6826, 5422, 4307, 3421, 2717, 2158, 1714, 1362,
                               1081, 859,  682,  542,  430,  342,  271,  0};
  for (int i = 0; i < 16; ++i) EXPECT_EQ(PsgVolumeTable[i], volumes[i]) << i;
  // Power-on: silent, periodic noise at rate 0.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Psg.levels[i], 0);
  EXPECT_EQ(Psg.noiseShift, 0x4000u);
  EXPECT_EQ(Psg.noiseFeedback, 0x8000);
}

TEST(PsgTone, ProgrammedThroughThePortSoundsAtItsFrequency) {
  struct Case {
    int channel, divider, attenuation;
    bool improved;
    int rate;
  };
  for (Case c : {Case{0, 254, 0, false, 44100}, Case{1, 100, 4, false, 44100},
                 Case{2, 700, 0, false, 22050}, Case{0, 254, 2, true, 44100}}) {
    ResetSound(c.rate);
    PsgImprovement = c.improved;
    PsgWrite(0x80 | (c.channel << 5) | (c.divider & 15));
    PsgWrite(c.divider >> 4);
    PsgWrite(0x90 | (c.channel << 5) | c.attenuation);
    Frames f = RunFrames(30);
    double expected = kPsgClockNtsc / (32.0 * c.divider);
    EXPECT_NEAR(MeasureFrequency(f.left, c.rate), expected, expected * 0.003) << c.divider;
    int32_t lo = *std::min_element(f.left.begin(), f.left.end());
    int32_t hi = *std::max_element(f.left.begin(), f.left.end());
    if (c.improved) {
      EXPECT_NEAR(hi, PsgVolumeTable[c.attenuation], 2);
      EXPECT_NEAR(lo, -PsgVolumeTable[c.attenuation], 2);
    } else {
      EXPECT_EQ(hi, PsgVolumeTable[c.attenuation]);
      EXPECT_EQ(lo, 0);
    }
  }
  PsgImprovement = false;
}

TEST(PsgTone, LatchAndDataBytesGiveDivider254AndSmallDividersAreConstant) {
  ResetSound();
  PsgWrite(0x8E);
  PsgWrite(0x0F);
  PsgWrite(0x90);
  EXPECT_EQ(Psg.registers[0], 254);
  EXPECT_EQ(Psg.steps[0], 1308);
  EXPECT_EQ(Psg.levels[0], 6826);
  PsgWrite(0x01);  // a data byte after a volume latch changes nothing
  EXPECT_EQ(Psg.registers[0], 254);
  EXPECT_EQ(Psg.registers[1], 0);
  // Divider 5 is a constant level at 44100 Hz.
  PsgWrite(0x85);
  PsgWrite(0x00);
  Frames f = RunFrames(1);
  for (int32_t v : f.left) ASSERT_EQ(v, 6826);
}

TEST(PsgNoise, PeriodicAndWhitePeriods) {
  struct Case {
    int feedback;
    int period;
  };
  for (Case c : {Case{0x8000, 15}, Case{0x12000, 57337}}) {
    uint32_t start = 0x4000, s = start;
    int n = 0;
    do {
      s = (s & 1) ? (s ^ static_cast<uint32_t>(c.feedback)) >> 1 : s >> 1;
      ++n;
    } while (s != start && n < 100000);
    EXPECT_EQ(n, c.period);
  }
  // The renderer's noise: periodic noise at rate 0 is high for one shift in 15.
  ResetSound();
  PsgWrite(0xE0);  // periodic, rate 0
  PsgWrite(0xF0);  // attenuation 0
  Frames f = RunFrames(2);
  int high = 0;
  for (int32_t v : f.left) high += v != 0;
  EXPECT_NEAR(high, f.left.size() / 15.0, f.left.size() * 0.005);
}

TEST(PsgNoise, Rate3FollowsTone2) {
  ResetSound();
  PsgWrite(0xE3);
  const int32_t atNoiseWrite = PsgNoiseStepTable[3];
  EXPECT_EQ(atNoiseWrite, PsgStepTable[0] >> 1);
  PsgWrite(0xC0 | 4);
  PsgWrite(0x10);
  EXPECT_EQ(Psg.registers[4], 0x104);
  EXPECT_EQ(Psg.steps[3], Psg.steps[2] >> 1);     // the noise follows at once
  EXPECT_EQ(PsgNoiseStepTable[3], atNoiseWrite);  // refreshed only by the next noise write
}

TEST(PsgLazy, AVolumeLatchIsHeardFromTheNextLine) {
  for (bool improved : {false, true}) {
    ResetSound();
    PsgImprovement = improved;
    PsgWrite(0x85);
    PsgWrite(0x00);
    PsgWrite(0x90);
    Frames f = RunFrames(1, [](int, int l) {
      if (l == 50) PsgWrite(0x9F);
    });
    int32_t split = LineSampleTable[51].First;
    bool before = false;
    for (int i = 0; i < split; ++i) before |= f.left[i] != 0;
    EXPECT_TRUE(before);
    for (int i = split; i < SamplesPerFrame; ++i) ASSERT_EQ(f.left[i], 0) << i;
  }
  PsgImprovement = false;
}

TEST(PsgSettings, VolumeStateAndMutedFrames) {
  ResetSound();
  PsgWrite(0x85);
  PsgWrite(0x00);
  PsgWrite(0x90);
  PsgVolume = 0;
  for (int32_t v : RunFrames(1).left) ASSERT_EQ(v, 0);
  PsgVolume = 511 | 0x7E00;  // only the low 9 bits count
  for (int32_t v : RunFrames(1).left) ASSERT_EQ(v, (6826 * 511) >> 8);
  PsgVolume = 256;
  PsgEnabled = false;
  for (int32_t v : RunFrames(1).left) ASSERT_EQ(v, 0);
  PsgEnabled = true;
}

TEST(PsgSaveRestore, RegistersSurviveAReinitialisation) {
  ResetSound();
  PsgWrite(0x8E);
  PsgWrite(0x0F);
  PsgWrite(0x93);
  PsgWrite(0xE5);
  PsgSaveRegs();
  SoundRate = 22050;
  PsgInit(kPsgClockNtsc);
  EXPECT_EQ(Psg.registers[0], 0);
  PsgRestoreRegs();
  EXPECT_EQ(Psg.registers[0], 254);
  EXPECT_EQ(Psg.registers[1], 3);
  EXPECT_EQ(Psg.registers[6], 5);
  EXPECT_EQ(Psg.steps[0], PsgStepTable[254]);
}

TEST(PsgState, ARecordOfAnotherRateKeepsItsPitch) {
  ResetSound(22050);
  PsgWrite(0x8E);
  PsgWrite(0x0F);
  PsgWrite(0x90);  // tone 0 at about 440 Hz
  PsgWrite(0xC0 | 4);
  PsgWrite(0x10);
  PsgWrite(0xE3);  // noise following tone 2
  RunFrames(1);
  uint8_t block[kPsgStateSize];
  PsgSaveState(block);
  ResetSound(44100);
  PsgLoadState(block);
  EXPECT_EQ(Psg.steps[0], PsgStepTable[254]);
  EXPECT_EQ(Psg.steps[3], Psg.steps[2] >> 1);
  const double hz = MeasureFrequency(RunFrames(20).left, 44100);
  EXPECT_NEAR(hz, kPsgClockNtsc / (32.0 * 254), 2.0);
}

TEST(PsgState, RecordRoundTripAndGarbageIsKeptInRange) {
  ResetSound();
  PsgWrite(0x8E);
  PsgWrite(0x0F);
  PsgWrite(0x90);
  uint8_t block[kPsgStateSize], again[kPsgStateSize];
  // Every noise latch, also one with bit 3 set (stored like the other bits).
  for (int noise = 0xE0; noise <= 0xEF; ++noise) {
    PsgWrite(noise);
    RunFrames(1);
    PsgSaveState(block);
    const PsgChip saved = Psg;
    PsgInit(kPsgClockNtsc);
    PsgLoadState(block);
    EXPECT_EQ(0, std::memcmp(&saved, &Psg, sizeof Psg)) << std::hex << noise;
    PsgSaveState(again);
    EXPECT_EQ(0, std::memcmp(block, again, kPsgStateSize)) << std::hex << noise;
  }
  std::mt19937 rng(7);
  for (int round = 0; round < 50; ++round) {
    for (uint8_t& b : block) b = static_cast<uint8_t>(rng());
    PsgLoadState(block);
    ASSERT_LE(Psg.currentRegister, 7);
    ASSERT_LE(Psg.currentChannel, 3);
    PsgWrite(0x00);  // a data byte indexes by the current register
    RunFrames(1);
  }
}

// The renderer against the sample-by-sample rule: each tone sample sounds
// while bit 16 of its stepped counter is set (a step of 0x10000 or more holds
// the level), the noise sounds while the shift register's low bit is set and
// shifts at every carry into bit 16. Counters just short of a carry, steps
// that land on a carry exactly (the noise's too), steps of 0, 1 and the largest, and render
// lengths of one sample to a whole frame.
TEST(PsgRender, MatchesTheSampleBySampleRule) {
  struct Case {
    uint32_t counter;
    int32_t step;
    int32_t count;
    uint32_t noiseShift;
    int32_t noiseFeedback;
  };
  const Case cases[] = {
      {0, 1385, 735, 0x4000, 0x8000},       {0xFFFF, 1, 40, 0x4001, 0x12000},
      {0xFFFE, 0xFFFF, 33, 0x1234, 0x12000}, {0x1FFFF, 0, 20, 0x4000, 0x8000},
      {0x12345678, 324, 882, 0x2AAA, 0x12000}, {0xFFFFFF00, 0x7FFF, 1, 0x4000, 0x8000},
      {7, -5, 9, 0x4000, 0x12000},          {0xFFFF0000, 0x10000, 3, 0x0001, 0x8000},
      {0, 0x4000, 20, 0x4000, 0x8000},      {0xFFFF8000, 0x2000, 40, 0x4000, 0x12000},
      // The noise counter lands on a carry exactly (0xA000 plus two steps of
      // 0x3000), and its register runs through many shifts over a frame.
      {0x1000, 0x1000, 300, 0x5555, 0x12000}, {0x0FFF, 0x1555, 882, 0x7FFF, 0x12000},
  };
  for (const Case& c : cases) {
    ResetSound();
    for (int ch = 0; ch < 4; ++ch) {
      Psg.counters[ch] = c.counter + 0x3000u * static_cast<uint32_t>(ch);
      Psg.steps[ch] = ch == 3 ? (c.step < 0 ? 10389 : c.step * 3) : c.step + ch;
      Psg.levels[ch] = PsgVolumeTable[ch + 1];
    }
    Psg.noiseShift = c.noiseShift;
    Psg.noiseFeedback = c.noiseFeedback;
    const PsgChip before = Psg;

    std::vector<int32_t> left(c.count), right(c.count);
    PsgChip model = before;
    for (int ch = 2; ch >= 0; --ch) {
      const uint32_t step = static_cast<uint32_t>(model.steps[ch]);
      for (int32_t i = 0; i < c.count; ++i) {
        if (static_cast<int32_t>(step) >= 0x10000) {
          left[i] += model.levels[ch];
          continue;
        }
        model.counters[ch] += step;
        if (model.counters[ch] & 0x10000) left[i] += model.levels[ch];
      }
    }
    for (int32_t i = 0; i < c.count; ++i) {
      model.counters[3] += static_cast<uint32_t>(model.steps[3]);
      if (model.noiseShift & 1) left[i] += model.levels[3];
      if (model.counters[3] & 0x10000) {
        model.counters[3] &= 0xFFFF;
        model.noiseShift = (model.noiseShift & 1)
                               ? (model.noiseShift ^ static_cast<uint32_t>(model.noiseFeedback)) >> 1
                               : model.noiseShift >> 1;
      }
    }
    right = left;

    std::memset(MixBufferLeft, 0, sizeof MixBufferLeft);
    std::memset(MixBufferRight, 0, sizeof MixBufferRight);
    PsgRender({MixBufferLeft, MixBufferRight}, c.count);
    for (int32_t i = 0; i < c.count; ++i) {
      ASSERT_EQ(MixBufferLeft[i], left[i]) << "counter " << c.counter << " step " << c.step << " sample " << i;
      ASSERT_EQ(MixBufferRight[i], right[i]) << "counter " << c.counter << " step " << c.step << " sample " << i;
    }
    EXPECT_EQ(MixBufferLeft[c.count], 0);
    for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(Psg.counters[ch], model.counters[ch]) << ch;
    EXPECT_EQ(Psg.noiseShift, model.noiseShift);
  }
}
