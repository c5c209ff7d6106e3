// The stamp unit against a slow per-dot reference built from the unit's
// description, on random inputs for every variant, and its timing and
// interrupt.
#include <random>
#include <vector>

#include "cd_fixture.h"
#include "stamp_reference.h"

namespace {

using Stamp = CdFixture;
using Ref = StampReference;

// Runs an operation through the sub CPU's registers until the unit is idle.
int RunUnit() {
  int lines = 0;
  while ((StampGfxState.Control & 0x8000) && lines < 100000) {
    UpdateCdTimers();
    ++lines;
  }
  return lines;
}

std::vector<uint8_t> ImageBytes() {
  std::vector<uint8_t> v(kWordRam2MSize);
  for (uint32_t i = 0; i < kWordRam2MSize; ++i) v[i] = WordRam.Image2M[i ^ 1];
  return v;
}

TEST_F(Stamp, EveryVariantMatchesTheReference) {
  std::mt19937 rng(11);
  int checked = 0;
  for (uint32_t priority = 0; priority < 4; ++priority) {
    for (uint32_t control = 0; control < 8; ++control) {
      for (int trial = 0; trial < 3; ++trial) {
        SetUp();
        Ref ref;
        ref.ram.resize(kWordRam2MSize);
        // Sparse pictures: many empty stamps and zero dots, so that the
        // write modes and the stamp-0 rule show.
        for (uint32_t i = 0; i < kWordRam2MSize; ++i) {
          const uint32_t r = rng();
          ref.ram[i] = (r & 3) == 0 ? 0 : static_cast<uint8_t>(r >> 8);
        }
        const uint32_t traceBase = (rng() & 0xFFFE);
        for (int k = 0; k < 64; ++k) {  // plausible trace vectors: positions on the screen, small steps
          const uint32_t t = (traceBase * 4 + k * 8) % 0x40000;
          const uint32_t screen = (control & 4) ? 4096 : 256;
          const uint32_t x = (rng() % (screen + 64)) * 8, y = (rng() % (screen + 64)) * 8;
          const int16_t dx = static_cast<int16_t>(static_cast<int32_t>(rng() % 8192) - 4096);
          const int16_t dy = static_cast<int16_t>(static_cast<int32_t>(rng() % 8192) - 4096);
          const uint16_t words[4] = {static_cast<uint16_t>(x), static_cast<uint16_t>(y), static_cast<uint16_t>(dx),
                                     static_cast<uint16_t>(dy)};
          for (int w = 0; w < 4; ++w) {
            ref.ram[(t + 2 * w) % 0x40000] = static_cast<uint8_t>(words[w] >> 8);
            ref.ram[(t + 2 * w + 1) % 0x40000] = static_cast<uint8_t>(words[w]);
          }
        }
        for (uint32_t i = 0; i < kWordRam2MSize; ++i) WordRam.Image2M[i ^ 1] = ref.ram[i];
        const uint32_t mapBase = rng() & 0xFFE0, vcell = rng() & 0x1F, start = rng() & 0xFFF8, offset = rng() & 0x3F;
        const uint32_t hdots = rng() % 200, vdots = 1 + rng() % 24;
        Sub68kWriteByte(0xFF8003, static_cast<uint8_t>(priority << 3));  // 2M, priority mode
        ASSERT_EQ(WordRamMode, 0u);
        Sub68kWriteWord(0xFF8058, control);
        Sub68kWriteWord(0xFF805A, mapBase);
        Sub68kWriteWord(0xFF805C, vcell);
        Sub68kWriteWord(0xFF805E, start);
        Sub68kWriteWord(0xFF8060, offset);
        Sub68kWriteWord(0xFF8062, hdots);
        Sub68kWriteWord(0xFF8064, vdots);
        Sub68kWriteWord(0xFF8066, traceBase);
        RunUnit();
        ref.Run(control, mapBase, vcell, start, offset, hdots, vdots, traceBase, priority);
        ASSERT_EQ(StampGfxState.Renderer, control + 8 * (priority == 3 ? 0 : priority));
        const auto got = ImageBytes();
        uint32_t firstDiff = 0;
        while (firstDiff < kWordRam2MSize && got[firstDiff] == ref.ram[firstDiff]) ++firstDiff;
        EXPECT_EQ(firstDiff, kWordRam2MSize)
            << "priority " << priority << " control " << control << " trial " << trial << std::hex << " byte "
            << firstDiff;
        ++checked;
      }
    }
  }
  EXPECT_EQ(checked, 96);
}

// The eight orientations on one 16-dot stamp with distinct dots: the dot drawn
// for stamp position (u, w) is the stamp's dot (c, r) of the table.
TEST_F(Stamp, EightOrientations) {
  struct Case {
    uint32_t flipRot;
    uint32_t u, w;  // screen position within the stamp
    uint32_t c, r;  // the stamp dot it shows
  } cases[] = {
      {0, 2, 5, 2, 5},  {1, 2, 5, 10, 2}, {2, 2, 5, 13, 10}, {3, 2, 5, 5, 13},
      {4, 2, 5, 13, 5}, {5, 2, 5, 10, 13}, {6, 2, 5, 2, 10}, {7, 2, 5, 5, 2},
  };
  for (const Case& k : cases) {
    SetUp();
    // Stamp 1: dot (c, r) has colour 1 + (c + r) % 15 except the wanted dot, 0 is never drawn.
    auto put = [](uint32_t c, uint32_t r, uint32_t colour) {
      const uint32_t b = 128 + (c >> 3) * 64 + r * 4 + ((c & 7) >> 1);
      uint8_t& d = Image(b);
      d = static_cast<uint8_t>((c & 1) ? ((d & 0xF0) | colour) : ((d & 0x0F) | colour << 4));
    };
    for (uint32_t c = 0; c < 16; ++c)
      for (uint32_t r = 0; r < 16; ++r) put(c, r, 1);
    put(k.c, k.r, 9);
    // Map at 0x8000 (base 0x2000): entry 0 is stamp 1 with the orientation.
    const uint32_t entry = 1 | k.flipRot << 13;
    Image(0x8000) = static_cast<uint8_t>(entry >> 8);
    Image(0x8001) = static_cast<uint8_t>(entry);
    // One trace vector at 0x9000 (base 0x2400): one dot at (u, w).
    Image(0x9000) = 0, Image(0x9001) = static_cast<uint8_t>(k.u * 8);
    Image(0x9002) = 0, Image(0x9003) = static_cast<uint8_t>(k.w * 8);
    Sub68kWriteWord(0xFF8058, 0);
    Sub68kWriteWord(0xFF805A, 0x2000);
    Sub68kWriteWord(0xFF805E, 0x3000);  // image at 0xC000
    Sub68kWriteWord(0xFF8062, 1);
    Sub68kWriteWord(0xFF8064, 1);
    Sub68kWriteWord(0xFF8066, 0x2400);
    RunUnit();
    EXPECT_EQ(Image(0xC000) >> 4, 9u) << "flip/rotation " << k.flipRot;
  }
}

TEST_F(Stamp, TimingAndInterrupt) {
  // 0-7 dots: 5.25 lines per scan line; the start draws the first 5.
  Sub68kWriteByte(0xFF8033, 0x02);
  Sub68kWriteWord(0xFF8062, 0);
  Sub68kWriteWord(0xFF8064, 21);
  Sub68kWriteWord(0xFF8066, 0);
  EXPECT_EQ(Sub68kReadWord(0xFF8064), 16u);
  std::vector<uint32_t> left;
  while (StampGfxState.Control & 0x8000) {
    UpdateCdTimers();
    left.push_back(Sub68kReadWord(0xFF8064));
  }
  EXPECT_EQ(left, (std::vector<uint32_t>{11, 6, 0}));
  EXPECT_EQ(PendingLevels(), 1u << 1);
  EXPECT_EQ(Sub68kReadWord(0xFF8058) & 0x8000, 0u);
  // Each line consumed a trace vector.
  EXPECT_EQ(StampGfxState.TracePosition, 21u * 8);
}

TEST_F(Stamp, StartEdgeCases) {
  // A line count of 0 finishes within the start, with the interrupt.
  Sub68kWriteByte(0xFF8033, 0x02);
  Sub68kWriteWord(0xFF8064, 0);
  Sub68kWriteWord(0xFF8066, 0x100);
  EXPECT_EQ(StampGfxState.Control & 0x8000, 0u);
  EXPECT_EQ(PendingLevels(), 1u << 1);
  ClearPending();
  // In a 1M layout nothing starts; the base register keeps the value.
  Sub68kWriteByte(0xFF8003, 0x04);
  Sub68kWriteWord(0xFF8064, 5);
  Sub68kWriteWord(0xFF8066, 0x200);
  EXPECT_EQ(StampGfxState.Control & 0x8000, 0u);
  EXPECT_EQ(StampGfxState.TraceBase, 0x200u);
  EXPECT_EQ(PendingLevels(), 0u);
  // A word write of the control word stops a running operation silently.
  Sub68kWriteByte(0xFF8003, 0x01);
  Sub68kWriteWord(0xFF8062, 511);  // slow: about one line per two scan lines
  Sub68kWriteWord(0xFF8064, 50);
  Sub68kWriteWord(0xFF8066, 0);
  ASSERT_NE(StampGfxState.Control & 0x8000, 0u);
  Sub68kWriteByte(0xFF8059, 0x01);  // a byte write keeps it going
  EXPECT_NE(StampGfxState.Control & 0x8000, 0u);
  Sub68kWriteWord(0xFF8058, 0);
  for (int i = 0; i < 200; ++i) UpdateCdTimers();
  EXPECT_EQ(PendingLevels(), 0u);
  EXPECT_EQ(Sub68kReadWord(0xFF8064), 50u);
  // The large screen with 16-dot stamps reads its map at 0x20000.
  Sub68kWriteWord(0xFF8058, 4);
  Sub68kWriteWord(0xFF805A, 0x1000);
  Sub68kWriteWord(0xFF8066, 0);
  EXPECT_EQ(StampGfxState.MapPosition, 0x20000u);
}

}  // namespace
