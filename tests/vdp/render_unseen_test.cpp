// Lines that are not drawn give the machine what drawing them would, and no
// line's sprite status depends on what an earlier drawing left in its row.
#include <algorithm>
#include <cstring>
#include <vector>

#include "render_fixture.h"

namespace vdp_test {
namespace {

using VdpUnseenLines = VdpScene;

constexpr uint32_t kSpriteStatus = kVdpStatusCollision | kVdpStatusOverflow;

// Sprites over the row's border words that plane B does not cover: words a
// drawing left there (sprite marks, high-plane bits) meet nothing, and the
// row ends as it would from a cleared one.
TEST_F(VdpUnseenLines, BorderWordsFromEarlierDrawingsMeetNoSprite) {
  const struct Case {
    const char* name;
    uint32_t reg12;  // H40 or H32
    uint32_t scrollB;
    int x;
  } cases[] = {
      {"left border, plane B scrolled by 7", 0x81, 7, -7},
      {"left border, plane B scrolled by 3", 0x81, 3, -6},
      {"right border in H40", 0x81, 0, 316},
      {"right border in H32", 0x80, 0, 252},
      {"right border in H32, plane B scrolled", 0x80, 5, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteReg(12, c.reg12);
    HScroll(0, 0, c.scrollB);
    Sprite(0, c.x, 0, 1, 1, 0, Tile(3, 0, true));
    uint16_t* row = VdpLineBuffer + LineOffsetTable[0];
    std::vector<uint16_t> rows[2];
    for (const uint16_t fill : {uint16_t{0}, uint16_t{0x2200}}) {
      std::fill_n(row, kLineBufferWidth, fill);
      Vdp.Status = 0;
      Vdp.SpriteDirty = 1;
      Render(0);
      EXPECT_EQ(Vdp.Status & kVdpStatusCollision, 0u) << "row filled with " << fill;
      rows[fill != 0].assign(row, row + 8 * Vdp.H_Cells + 16);
    }
    EXPECT_EQ(rows[0], rows[1]);
  }
}

// Random scenes: overlapping sprites of every size, priority and palette
// (shadow and highlight operators too), over low or high plane B tiles, in
// both widths, with and without shadow/highlight and interlace, at every
// vector level and with the model of the layers (the last form): the undrawn
// line leaves Status and SpriteDirty as the drawn one does.
TEST_F(VdpUnseenLines, LeaveTheStatusThatDrawingLeaves) {
  uint32_t seed = 12345;
  auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  const uint32_t kLine = 100;
  int collisions = 0, overflows = 0;
  const int forms = VdpHostSimdLevel() + 2;
  for (int level = 0; level < forms; ++level) {
    VdpSimdLevel = std::min(level, VdpHostSimdLevel());
    VdpShortcuts.VectorLayers = level <= VdpHostSimdLevel();
    for (int scene = 0; scene < 300; ++scene) {
      SCOPED_TRACE("vector level " + std::to_string(level) + ", scene " + std::to_string(scene));
      static const uint32_t kModes[] = {0x81, 0x80, 0x89, 0x88, 0x87, 0x8F};
      WriteReg(12, kModes[next(6)]);
      FillPlaneB(Tile(1 + next(15), next(4), next(2) != 0));
      HScroll(kLine, 0, next(8));
      const uint32_t count = 1 + next(24);
      const bool interlace = (Vdp.Set4 & 6) == 6;
      for (uint32_t k = 0; k < count; ++k) {
        const uint32_t w = 1 + next(4), h = 1 + next(4);
        const uint32_t palette = next(4);
        // Colours 14 and 15 of palette 3 are the operators.
        const uint32_t pattern = palette == 3 && next(2) ? Wide(14 + next(2)) : Wide(1 + next(15));
        const int y = interlace ? static_cast<int>(2 * kLine) - static_cast<int>(next(40)) : static_cast<int>(kLine) - static_cast<int>(next(20));
        Sprite(k, static_cast<int>(next(360)) - 24, y, w, h, k + 1 < count ? k + 1 : 0,
               Tile(pattern, palette, next(2) != 0, next(2) != 0));
      }
      Vdp.Line_Num = kLine;
      Vdp.Status = 0;
      Vdp.SpriteDirty = 1;
      VdpRenderLine();
      const uint32_t drawn = Vdp.Status & kSpriteStatus, drawnDirty = Vdp.SpriteDirty;
      collisions += (drawn & kVdpStatusCollision) != 0;
      overflows += (drawn & kVdpStatusOverflow) != 0;
      Vdp.Status = 0;
      Vdp.SpriteDirty = 1;
      VdpRenderLineUnseen();
      EXPECT_EQ(Vdp.Status & kSpriteStatus, drawn);
      EXPECT_EQ(Vdp.SpriteDirty, drawnDirty);
      if (HasFailure()) break;
    }
  }
  VdpSimdLevel = VdpHostSimdLevel();
  VdpShortcuts.VectorLayers = true;
  // The scenes meet both bits, and not always.
  EXPECT_GT(collisions, 20);
  EXPECT_GT(overflows, 5);
  EXPECT_LT(collisions, 300 * forms);
}

// A line with the display off draws nothing of the sprites, drawn or not.
TEST_F(VdpUnseenLines, DisplayOffLeavesTheSpritesAlone) {
  Sprite(0, 10, 0, 1, 1, 1, Tile(2, 0, true));
  Sprite(1, 12, 0, 1, 1, 0, Tile(3, 0, true));
  WriteReg(1, 0x04);
  Vdp.Line_Num = 0;
  Vdp.Status = 0;
  Vdp.SpriteDirty = 1;
  VdpRenderLineUnseen();
  EXPECT_EQ(Vdp.Status & kSpriteStatus, 0u);
  EXPECT_EQ(Vdp.SpriteDirty, 1u);
  WriteReg(1, 0x44);
  VdpRenderLineUnseen();
  EXPECT_EQ(Vdp.Status & kSpriteStatus, kVdpStatusCollision);
  EXPECT_EQ(Vdp.SpriteDirty, 0u);
}

}  // namespace
}  // namespace vdp_test
