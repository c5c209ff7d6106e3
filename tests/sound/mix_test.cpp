// Mix buffers and per-line sample positions.
#include "sound_fixture.h"

using namespace sound_test;

// Checks how a frame's samples are divided over its scan lines and how the mix buffers collect,
// limit and convert them. The table cases set the global SoundRate before calling
// SoundBuildLineTable, which takes the region and refreshes SamplesPerFrame, SoundLinesPerFrame
// and LineSampleTable together. They put SoundRate back to 44100 at the end because the setting
// outlives a test. The buffer cases mostly start from ResetSound and then drive the chips through
// port writes, or set their pending counts and write positions directly.
TEST(LineSampleTable, CountsAddUpForEveryRateAndRegion) {
  struct Case {
    int rate;
    bool pal;
    int n;
  };
  for (Case c : {Case{11025, false, 184}, Case{11025, true, 220}, Case{22050, false, 368},
                 Case{22050, true, 441}, Case{44100, false, 735}, Case{44100, true, 882}}) {
    SoundRate = c.rate;
    SoundBuildLineTable(c.pal);
    ASSERT_EQ(SamplesPerFrame, c.n);
    const int lines = c.pal ? 312 : 262;
    ASSERT_EQ(SoundLinesPerFrame, lines);
    int32_t sum = 0, empty = 0;
    for (int l = 0; l < lines; ++l) {
      // First must equal the counts summed so far, so neighbouring lines leave no gap and never
      // overlap.
      ASSERT_EQ(LineSampleTable[l].First, sum) << c.rate << " line " << l;
      sum += LineSampleTable[l].Count;
      empty += LineSampleTable[l].Count == 0;
    }
    EXPECT_EQ(sum, c.n);
    if (c.rate == 11025) {
      // Below one sample per line each line gets 0 or 1, so the empty lines are lines minus
      // samples: 262 - 184 = 78 and 312 - 220 = 92.
      EXPECT_EQ(empty, c.pal ? 92 : 78);
    }
    // Records past the last line name the end of the frame.
    for (int l = lines; l < kMaxLinesPerFrame; ++l) {
      ASSERT_EQ(LineSampleTable[l].First, c.n);
      ASSERT_EQ(LineSampleTable[l].Count, 0);
    }
  }
  SoundRate = 44100;
}

TEST(LineSampleTable, TellingRows) {
  struct Row {
    int first, count;
  };
  struct Case {
    int rate;
    bool pal;
    Row rows[6];
    Row last;
  };
  const Case cases[] = {
      {44100, false, {{0, 2}, {2, 3}, {5, 3}, {8, 3}, {11, 3}, {14, 2}}, {732, 3}},
      {44100, true, {{0, 2}, {2, 3}, {5, 3}, {8, 3}, {11, 3}, {14, 2}}, {879, 3}},
      {22050, false, {{0, 1}, {1, 1}, {2, 2}, {4, 1}, {5, 2}, {7, 1}}, {366, 2}},
      {11025, false, {{0, 0}, {0, 1}, {1, 1}, {2, 0}, {2, 1}, {3, 1}}, {183, 1}},
  };
  for (const Case& c : cases) {
    SoundRate = c.rate;
    SoundBuildLineTable(c.pal);
    for (int l = 0; l < 6; ++l) {
      EXPECT_EQ(LineSampleTable[l].First, c.rows[l].first) << c.rate << " line " << l;
      EXPECT_EQ(LineSampleTable[l].Count, c.rows[l].count) << c.rate << " line " << l;
    }
    const LineSamples& last = LineSampleTable[SoundLinesPerFrame - 1];
    EXPECT_EQ(last.First, c.last.first);
    EXPECT_EQ(last.Count, c.last.count);
  }
  SoundRate = 44100;
}

TEST(LineSampleTable, ARateFromOutsideTheThreeCountsAs44100) {
  for (int rate : {48000, -5, 1}) {
    SoundRate = rate;
    SoundBuildLineTable(false);
    EXPECT_EQ(SamplesPerFrame, 735);
    EXPECT_EQ(SoundEffectiveRate(), 44100);
    // The chips are built for the same rate, so the pitch stays right.
    EXPECT_EQ(Ym2612Init(kYm2612ClockNtsc), 0);
    EXPECT_EQ(Ym2612.rate, 44100);
    EXPECT_EQ(PsgInit(kPsgClockNtsc), 0);
    EXPECT_EQ(PsgStepTable[6], 55411);
  }
  SoundRate = 44100;
}

TEST(MixBuffers, PicksFollowTheSilentFrameFlag) {
  SystemFlags.SoundMuted = 0;
  EXPECT_EQ(SoundLeftBuffer(), MixBufferLeft);
  EXPECT_EQ(SoundRightBuffer(), MixBufferRight);
  SystemFlags.SoundMuted = 1;
  EXPECT_EQ(SoundLeftBuffer(), MixBufferScratch);
  EXPECT_EQ(SoundRightBuffer(), MixBufferScratch);
  SystemFlags.SoundMuted = 0;
}

TEST(MixBuffers, AFrameNobodyDrainedIsNotSummedIntoTheNext) {
  ResetSound();
  // Divider 5 steps the tone by at least 0x10000 per sample, which holds the level instead of
  // toggling it, so one value fits every sample.
  PsgWrite(0x85);
  PsgWrite(0x00);
  PsgWrite(0x90);  // constant level 6826
  for (int f = 0; f < 3; ++f) {
    SoundFrameBegin();
    for (int l = 0; l < SoundLinesPerFrame; ++l) {
      SoundLineBegin(l);
    }
    SoundFrameEnd();
    // No ring write drains the buffers between frames.
    for (int i = 0; i < SamplesPerFrame; ++i) ASSERT_EQ(MixBufferLeft[i], 6826) << "frame " << f;
  }
}

TEST(MixBuffers, CatchUpsNeverRunPastTheBuffers) {
  ResetSound(44100, true);
  PsgWrite(0x85);
  PsgWrite(0x00);
  PsgWrite(0x90);
  // A frame loop that forgets to reset the pending counts.
  SoundFrameBegin();
  SoundCurrentLine = 311;
  PsgPending = 100000;
  Ym2612Pending = 100000;
  // Only 82 of the 100000 pending samples fit between 800 and the PAL frame's end at 882.
  PsgWritePos = {MixBufferLeft + 800, MixBufferRight + 800};
  Ym2612WritePos = PsgWritePos;
  PsgCatchUp();
  Ym2612CatchUp();
  EXPECT_EQ(PsgWritePos.Left, MixBufferLeft + 882);
  EXPECT_EQ(Ym2612WritePos.Left, MixBufferLeft + 882);
  EXPECT_EQ(MixBufferLeft[881], 6826);
  // Positions outside the buffers render nothing.
  int32_t elsewhere[4] = {};
  Ym2612Update({elsewhere, elsewhere}, 4);
  PsgRender({elsewhere, elsewhere}, 4);
  for (int32_t v : elsewhere) EXPECT_EQ(v, 0);
}

TEST(MixBuffers, ConversionSaturates) {
  ResetSound();
  const int32_t l[4] = {40000, -40000, 1, -32768}, r[4] = {-40000, -40000, 1, 70000};
  for (int i = 0; i < 4; ++i) {
    MixBufferLeft[i] = l[i];
    MixBufferRight[i] = r[i];
  }
  int16_t stereo[2 * kMixBufferSamples], mono[kMixBufferSamples];
  SoundConvertFrame(stereo, true);
  SoundConvertFrame(mono, false);
  const int16_t expectStereo[8] = {32767, -32768, -32768, -32768, 1, 1, -32768, 32767};
  // Mono averages the unclamped sides and saturates afterwards: (-32768 + 70000) / 2 = 18616,
  // where clamping first would give about 0.
  const int16_t expectMono[4] = {0, -32768, 1, 18616};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(stereo[i], expectStereo[i]) << i;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(mono[i], expectMono[i]) << i;
  EXPECT_EQ(MixBufferLeft[0], 40000);  // not cleared
}
