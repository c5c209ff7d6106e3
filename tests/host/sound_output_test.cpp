// The sound ring: conversions, volume, the soften filter, slow-mode repeats
// and the segment writes, against a fake device.
#include <algorithm>
#include <cstring>

#include "tests/host/host_fixture.h"

namespace {

// Fills the two 32-bit mix buffers with known levels, runs the sound output code on them and reads
// back the 16-bit samples it leaves in the fake ring or in a local array. The ring holds eight
// segments of one frame each, and WriteSegment picks the one a frame goes to, so tests set it
// before writing. Writing to the ring clears the mix buffers, which is why they are filled again
// before the next new frame. Sample indices count 16-bit values, so in stereo the even ones are
// left and the odd ones right.
class SoundOutputTest : public HostTest {
 protected:
  void Fill(int32_t l, int32_t r) {
    std::fill_n(MixBufferLeft, SamplesPerFrame, l);
    std::fill_n(MixBufferRight, SamplesPerFrame, r);
  }
  int16_t SegmentSample(int segment, int index) {
    int16_t v;
    std::memcpy(&v, ring.Bytes + segment * SoundOutput.BlockAlign * SamplesPerFrame + 2 * index, 2);
    return v;
  }
};

TEST_F(SoundOutputTest, InitSizesTheRingAndRefusesASecondInit) {
  SoundStereo = true;
  ASSERT_EQ(SoundInit(), 1);
  EXPECT_EQ(SoundOutput.BlockAlign, 4);
  // Eight segments of 735 samples at 4 bytes each: 8 * 4 * 735 = 23520.
  EXPECT_EQ(SoundOutput.RingBytes, 23520);  // 44100 Hz NTSC stereo
  EXPECT_EQ(ring.Size, 23520u);
  EXPECT_EQ(SoundInit(), 0);
  SoundEnd();
  SoundEnd();  // nothing when not initialised
  SystemFlags.Pal = 1;
  SoundBuildLineTable(true);
  SoundStereo = false;
  ASSERT_EQ(SoundInit(), 1);
  EXPECT_EQ(SoundOutput.RingBytes, 8 * 2 * 882);
  SoundStereo = true;
}

TEST_F(SoundOutputTest, InitFailsCleanlyWithoutADevice) {
  SoundDevice = nullptr;
  EXPECT_EQ(SoundInit(), 0);
  EXPECT_FALSE(SoundOutput.Initialised);
  EXPECT_EQ(SoundClearBuffer(), 0);
  // The second way to fail: a device is there but refuses to open.
  ring.OpenResult = false;
  SoundDevice = &ring;
  EXPECT_EQ(SoundInit(), 0);
}

TEST_F(SoundOutputTest, MasterVolumeScalesWithAnArithmeticShift) {
  // At volume 128, -3 becomes -384 >> 8 = -2 and -1 stays -1; a division would round towards zero
  // and give -1 and 0.
  struct { int volume; int32_t in, out; } cases[] = {{256, 1000, 1000}, {0, 1000, 0}, {128, 3, 1}, {128, -1, -1}, {128, -3, -2}};
  SoundStereo = true;
  StartSound();
  for (const auto& c : cases) {
    MasterVolume = c.volume;
    Fill(c.in, c.in);
    SoundOutput.WriteSegment = 2;
    ASSERT_EQ(SoundWriteFrame(nullptr), 1);
    EXPECT_EQ(SegmentSample(2, 2), c.out) << c.volume << " " << c.in;
    EXPECT_EQ(MixBufferLeft[5], 0);  // cleared by the write
  }
}

TEST_F(SoundOutputTest, MonoForms) {
  // Plain and filtered mono of L = R = 1 give 1; the paired form gives 0.
  Fill(1, 1);
  int16_t out[882];
  SoundWriteMonoFiltered(out);
  EXPECT_EQ(out[3], 1);
  Fill(1, 1);
  SoundSoftenFilter = 1;
  SoundWriteMonoFiltered(out);
  EXPECT_EQ(out[3], 1);
  SoundSoftenFilter = 0;
  Fill(1, 1);
  // The paired results fit clamping each side to 16 bits and halving it before adding: 1 and 1
  // give 0 + 0, while 40000 and -40000 give 16383 - 16384 = -1.
  WriteSoundMono(MixBufferLeft, MixBufferRight, out, SamplesPerFrame);
  EXPECT_EQ(out[3], 0);
  // L = 40000, R = -40000: 0 plain, -1 in pairs.
  Fill(40000, -40000);
  SoundWriteMonoFiltered(out);
  EXPECT_EQ(out[3], 0);
  Fill(40000, -40000);
  WriteSoundMono(MixBufferLeft, MixBufferRight, out, SamplesPerFrame);
  EXPECT_EQ(out[3], -1);
}

TEST_F(SoundOutputTest, LoneFirstSampleOfAnOddFrame) {
  // An odd count is what leaves one sample outside the pairs; with 882 samples there would be none
  // to check.
  ASSERT_EQ(SamplesPerFrame, 735);
  Fill(-32768, -32768);
  int16_t out[2 * 882];
  WriteSoundStereo(MixBufferLeft, MixBufferRight, out, SamplesPerFrame);
  EXPECT_EQ(out[0], -32767);
  EXPECT_EQ(out[2], -32768);
  Fill(-32768, -32768);
  SoundWriteStereoFiltered(out);
  EXPECT_EQ(out[0], -32768);
}

TEST_F(SoundOutputTest, SoftenFilterUsesTheEdgeSampleForMissingNeighbours) {
  std::fill_n(MixBufferLeft, SamplesPerFrame, 0);
  MixBufferLeft[0] = 9;
  // The values fit weights 1, 2, 3, 2, 1 over 9: at index 0 the two missing neighbours count as
  // the edge sample, so 9 * (3 + 2 + 1) / 9 = 6.
  EXPECT_EQ(SoundSoftenSample(MixBufferLeft, 0), 6);
  EXPECT_EQ(SoundSoftenSample(MixBufferLeft, 1), 3);
  EXPECT_EQ(SoundSoftenSample(MixBufferLeft, 2), 1);
  EXPECT_EQ(SoundSoftenSample(MixBufferLeft, 3), 0);
}

TEST_F(SoundOutputTest, SlowModeRepeatsTheFrameWithoutScalingAgain) {
  StartSound();
  MasterVolume = 128;
  SlowMode = 1;
  FrameCount = 7;
  Fill(1000, 1000);
  SoundOutput.WriteSegment = 0;
  SoundWriteFrame(nullptr);
  SoundOutput.WriteSegment = 1;
  SoundWriteFrame(nullptr);  // same frame number: the saved frame again
  EXPECT_EQ(SegmentSample(0, 0), 500);
  // Scaling the saved frame again would give 250, and reading the cleared mix buffers 0.
  EXPECT_EQ(SegmentSample(1, 0), 500);
  SlowMode = 0;
  Fill(1000, 1000);
  SoundOutput.WriteSegment = 2;
  SoundWriteFrame(nullptr);  // slow mode off: scaled anew
  EXPECT_EQ(SegmentSample(2, 0), 500);
}

TEST_F(SoundOutputTest, WriteIntoABufferLeavesTheMixBuffers) {
  Fill(70000, -5);
  int16_t out[2 * 882];
  SoundStereo = true;
  EXPECT_EQ(SoundWriteFrame(out), 1);
  EXPECT_EQ(out[0], 32767);
  EXPECT_EQ(out[1], -5);
  EXPECT_EQ(MixBufferLeft[0], 70000);
}

TEST_F(SoundOutputTest, PlayCursorSegmentsAndTheirComparison) {
  StartSound();
  EXPECT_TRUE(ring.IsPlaying);
  EXPECT_GE(ring.ClearCount, 1u);  // playing starts silent
  uint32_t seg = 2940;
  // The check gives 0 when the cursor is in the write segment, 2 when it is in the one just after,
  // and 1 in the other case here.
  struct { uint32_t pos; int write; int segment, check; } cases[] = {
      {0, 0, 0, 0}, {seg - 1, 0, 0, 0}, {seg, 0, 1, 2}, {3 * seg + 5, 1, 3, 1}, {7 * seg, 6, 7, 2}, {7 * seg, 7, 7, 0}};
  for (const auto& c : cases) {
    ring.Position = c.pos;
    SoundOutput.WriteSegment = c.write;
    EXPECT_EQ(SoundPlaySegment(), c.segment) << c.pos;
    EXPECT_EQ(SoundCheckPlayCursor(), c.check) << c.pos;
  }
}

TEST_F(SoundOutputTest, SingleFramePatternAvoidsTheSegmentUnderTheCursor) {
  StartSound();
  // W = 2; the cursor in segment 3: W steps to 3, meets the cursor, goes back
  // to 2 and segment 2 is written again.
  SoundOutput.WriteSegment = 2;
  ring.Position = 3 * 2940 + 10;
  Fill(100, 100);
  WriteSoundSegmentSingle();
  EXPECT_EQ(SoundOutput.WriteSegment, 2);
  EXPECT_EQ(SegmentSample(2, 0), 100);
  // The cursor elsewhere: W advances.
  ring.Position = 6 * 2940;
  Fill(200, 200);
  WriteSoundSegmentSingle();
  EXPECT_EQ(SoundOutput.WriteSegment, 3);
  EXPECT_EQ(SegmentSample(3, 0), 200);
}

}  // namespace
