// The state block: its fixed layout, its round trip, replay after a load, the
// run-ahead over it, and what import refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "core/controller.h"
#include "core/memory.h"
#include "core/system.h"
#include "host/update.h"
#include "rerecord/state_block.h"
#include "support/shell/line_timing_check.h"
#include "support/shell/state_machine.h"
#include "video/vdp/vdp.h"

namespace sl = state_layout;
using namespace state_test;

namespace {

// Reads a little-endian word whatever the host's byte order. Each byte is widened to 32 bits
// before its shift, so a top byte of 0x80 or more does not run into the sign bit of an int. The
// caller must keep at + 3 inside the block.
uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 | uint32_t{b[at + 3]} << 24;
}

class StateBlock : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Start(SomeRom()), 1);
    for (uint32_t n = 0; n < 90; ++n) RunFrame(n);
  }
};

TEST_F(StateBlock, HasItsFixedSizeHeaderAndFieldPlaces) {
  // Four different bytes, so a swapped byte order or a shifted field cannot read back as the same
  // number.
  FrameCount = 0x01020304;
  LagCount = 0x11;
  LagCountTotal = 0x2233;
  ControllerPortBlock.LagFlag = 1;
  const std::vector<uint8_t> b = Build();
  ASSERT_EQ(b.size(), 213888u);
  EXPECT_EQ(0, std::memcmp(b.data(), "KST@", 4));
  EXPECT_EQ(b[4], 0xE0);
  EXPECT_EQ(b[80], 9);
  EXPECT_EQ(b[81], 0);
  EXPECT_EQ(Le32(b, 140408), 0x01020304u);
  EXPECT_EQ(Le32(b, 146508), 0x11u);
  EXPECT_EQ(Le32(b, 213872), 0x2233u);
  EXPECT_EQ(b[213876], 1);
  EXPECT_EQ(Le32(b, 146512), Vdp.SpriteDirty);
  // Word 24 of the run of 32-bit words that starts at 213696, which is byte 213792.
  EXPECT_EQ(Le32(b, 213696 + 4 * 24), Vdp.DMA_Length);
  EXPECT_EQ(Le32(b, 212576), static_cast<uint32_t>(SramState.SramStart));
  EXPECT_EQ(b[1140 + 5], Z80Ram[5]);
  // Main68kRam keeps the two bytes of each 16-bit word swapped, while the block has them in the
  // 68000's order: block byte 0x100 is found at index 0x101. Z80Ram is compared without a swap.
  EXPECT_EQ(b[9336 + 0x100], Main68kRam[0x100 ^ 1]);
  // The bytes no field uses stay 0.
  struct Gap {
    size_t at, size;
  };
  // Each pair is a start and a length: {5, 59} covers bytes 5 to 63, and {213877, 11} runs to the
  // end of the block.
  for (Gap g : {Gap{5, 59}, Gap{74, 6}, Gap{82, 14}, Gap{112, 16}, Gap{146026, 6}, Gap{146516, 12},
                Gap{212660, 12}, Gap{213877, 11}})
    for (size_t i = g.at; i < g.at + g.size; ++i) EXPECT_EQ(b[i], 0) << "byte " << i;
}

// No frame runs between the two builds, so this shows that import does not alter the values it is
// given. That they replace a machine that has moved on is shown by the replay test below.
TEST_F(StateBlock, BuildImportBuildIsByteEqual) {
  const std::vector<uint8_t> first = Build();
  ASSERT_EQ(StateImport(first.data(), first.size()), first.size()) << StateImportError;
  const std::vector<uint8_t> second = Build();
  ASSERT_EQ(first, second);
}

TEST_F(StateBlock, ByteEqualRightAfterADmaCommandAndDuringABusRequest) {
  // A VRAM fill set up through the control port, its data word still owed.
  VdpWriteControl(0x8114 | 0x40);  // register 1: display, DMA enabled
  VdpWriteControl(0x9300 | 0x20);  // length 0x20
  VdpWriteControl(0x9400);
  VdpWriteControl(0x9780);         // fill
  // These two words form one command and must follow each other: 0x4000 selects a VRAM write at
  // address 0, and bit 7 of 0x0080 requests the DMA. The registers come first because the fill
  // mode is what makes the request wait for a data word.
  VdpWriteControl(0x4000);
  VdpWriteControl(0x0080);
  SystemFlags.Z80State |= 2;  // the 68000 holds the Z80's bus
  const std::vector<uint8_t> first = Build();
  ASSERT_EQ(StateImport(first.data(), first.size()), first.size());
  EXPECT_EQ(Build(), first);
  // The fill waits for its data word; it was restored, not replayed.
  EXPECT_EQ(Vdp.DMA & 4, 4u);
}

TEST_F(StateBlock, ALoadedStateReplaysTheSameFrames) {
  const std::vector<uint8_t> saved = Build();
  std::vector<uint64_t> first;
  for (uint32_t n = 100; n < 160; ++n) {
    RunFrame(n);
    first.push_back(FrameHash());
  }
  ASSERT_EQ(StateImport(saved.data(), saved.size()), saved.size());
  for (uint32_t n = 100; n < 160; ++n) {
    RunFrame(n);
    // Stops at the first frame that differs, since the frames after it would mostly differ as a
    // consequence. Frame 100 is entry 0 of the first run.
    ASSERT_EQ(FrameHash(), first[n - 100]) << "frame " << n;
  }
}

TEST_F(StateBlock, RunAheadGivesTheSameMachineAtEveryLatency) {
  const std::vector<uint8_t> start = Build();
  std::vector<uint64_t> plain;
  for (int latency = 0; latency <= 5; ++latency) {
    // Every latency starts from the same block, and the hold count is cleared so that nothing
    // carries over from the pass before.
    ASSERT_EQ(StateImport(start.data(), start.size()), start.size());
    VideoLatencyCompensation = latency;
    LatencyHoldCount = 0;
    for (uint32_t n = 0; n < 40; ++n) {
      ScriptedInput(n);
      RunFrameWithLatency();
      // Latency 0 must come first: its 40 hashes are the reference for the other five passes.
      if (latency == 0) plain.push_back(RamHash());
      else ASSERT_EQ(RamHash(), plain[n]) << "latency " << latency << " frame " << n;
    }
  }
  VideoLatencyCompensation = 0;
}

TEST_F(StateBlock, OlderLayoutsAreWidened) {
  const std::vector<uint8_t> now = Build();
  // The same machine in the version 8 layout: the runs of zeros dropped.
  std::vector<uint8_t> v8(now.begin(), now.begin() + 140412);
  // The four cuts inside the block drop 4, 6, 12 and 12 bytes, and stopping at 213877 drops the
  // last 11. That is 45 in all, and 213888 - 45 = 213843.
  v8.insert(v8.end(), now.begin() + 140416, now.begin() + 146026);
  v8.insert(v8.end(), now.begin() + 146032, now.begin() + 146516);
  v8.insert(v8.end(), now.begin() + 146528, now.begin() + 212660);
  v8.insert(v8.end(), now.begin() + 212672, now.begin() + 213877);
  ASSERT_EQ(v8.size(), 213843u);
  v8[80] = 8;
  // The result is the number of bytes taken from the input, so it is the old layout's length and
  // not 213888.
  ASSERT_EQ(StateImport(v8.data(), v8.size()), 213843u) << StateImportError;
  EXPECT_EQ(Build(), now);
}

TEST_F(StateBlock, RefusedStatesChangeNothing) {
  const std::vector<uint8_t> good = Build();
  struct Case {
    const char* what;
    std::vector<uint8_t> block;
  };
  std::vector<uint8_t> badSignature = good;
  badSignature[0] = 'X';
  std::vector<uint8_t> shortBlock(good.begin(), good.begin() + 200000);
  std::vector<uint8_t> oldVersion(good.begin(), good.begin() + 148000);  // shorter than a version 3 block
  oldVersion[80] = 3;
  // The empty vector may hand over a null pointer with size 0, so the size has to be checked
  // before the signature is read.
  const Case cases[] = {{"signature", badSignature}, {"short", shortBlock}, {"version", oldVersion}, {"empty", {}}};
  for (const Case& c : cases) {
    EXPECT_EQ(StateImport(c.block.data(), c.block.size()), 0u) << c.what;
    EXPECT_FALSE(StateImportError.empty()) << c.what;
    // Every case is compared with the block built before the first one, so a refusal that had
    // already written part of its input would show here.
    EXPECT_EQ(Build(), good) << c.what;
  }
}

TEST_F(StateBlock, LineLengthsNoRegionGivesAreRefused) {
  // The shared check gets this file's block builder and a one-frame step as callbacks.
  ExpectHostileLineTimingRefused(Build, [] { RunFrame(0); });
}

}  // namespace
