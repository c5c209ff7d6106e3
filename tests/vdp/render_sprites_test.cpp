// Sprite list building and sprite line rendering.
#include <algorithm>
#include <vector>

#include "render_fixture.h"

namespace vdp_test {
namespace {

using VdpSpriteListBuild = VdpScene;
using VdpSprites = VdpScene;

TEST_F(VdpSpriteListBuild, SingleZeroEntry) {
  for (uint32_t a = 0; a < 8; ++a) SetVByte(kSprites + a, 0);
  VdpBuildSpriteList();
  EXPECT_EQ(VdpSpriteList.LastIndex, 0u);
  const VdpSprite& s = VdpSpriteList.Sprites[0];
  EXPECT_EQ(s.X, -128);
  EXPECT_EQ(s.Y, -128);
  EXPECT_EQ(s.HCells, 1u);
  EXPECT_EQ(s.VCellsMinus1, 0u);
  EXPECT_EQ(s.EndX, -121);
  EXPECT_EQ(s.EndY, -121);
}

TEST_F(VdpSpriteListBuild, LoopingChainEndsAfter80Records) {
  Sprite(0, 0, 0, 1, 1, 1, 0);
  Sprite(1, 10, 0, 1, 1, 2, 0);
  Sprite(2, 20, 0, 1, 1, 1, 0);
  VdpBuildSpriteList();
  EXPECT_EQ(VdpSpriteList.LastIndex, 79u);
  EXPECT_EQ(VdpSpriteList.Sprites[0].X, 0);
  for (uint32_t n = 1; n < 80; ++n) EXPECT_EQ(VdpSpriteList.Sprites[n].X, n % 2 ? 10 : 20) << n;
}

TEST_F(VdpSpriteListBuild, FieldsAndHighLinks) {
  Sprite(0, 300, 5, 4, 4, 100, 0xABCD);
  Sprite(100, 0, 0, 2, 1, 0, 0x1234);
  VdpBuildSpriteList();
  ASSERT_EQ(VdpSpriteList.LastIndex, 1u);
  const VdpSprite& s = VdpSpriteList.Sprites[0];
  EXPECT_EQ(s.X, 300);
  EXPECT_EQ(s.Y, 5);
  EXPECT_EQ(s.HCells, 4u);
  EXPECT_EQ(s.EndX, 331);
  EXPECT_EQ(s.VCellsMinus1, 3u);
  EXPECT_EQ(s.EndY, 5 + 31);
  EXPECT_EQ(s.Tile, 0xABCDu);
  EXPECT_EQ(VdpSpriteList.Sprites[1].Tile, 0x1234u);
}

TEST_F(VdpSpriteListBuild, TableNearTheTopOfVramWraps) {
  WriteReg(12, 0x00);
  WriteReg(5, 0x7F);  // 0xFE00 with the H32 mask
  ASSERT_EQ(Vdp.Spr_Att_Table, 0xFE00u);
  SetVWord(0xFE00 + 2, 0x0050);  // entry 0 links to entry 80, at 0x10080 -> 0x0080
  SetVWord(0x0080, 0x0090);      // Y + 128
  SetVWord(0x0082, 0x0000);      // link 0
  SetVWord(0x0086, 0x00A0);      // X + 128
  VdpBuildSpriteList();
  ASSERT_EQ(VdpSpriteList.LastIndex, 1u);
  EXPECT_EQ(VdpSpriteList.Sprites[1].Y, 0x10);
  EXPECT_EQ(VdpSpriteList.Sprites[1].X, 0x20);
}

TEST_F(VdpSpriteListBuild, InterlacedBuildHalvesY) {
  SetVWord(kSprites, 0x0101);
  VdpBuildSpriteListInterlaced();
  EXPECT_EQ(VdpSpriteList.Sprites[0].Y, 0);
  EXPECT_EQ(VdpSpriteList.Sprites[0].EndY, 7);
}

TEST_F(VdpSpriteListBuild, PartialUpdateFollowsOnlyXAndTile) {
  Sprite(0, 10, 20, 1, 2, 1, 0x0001);
  Sprite(1, 30, 40, 1, 1, 2, 0x0002);
  Sprite(2, 50, 60, 1, 1, 0, 0x0003);
  VdpBuildSpriteList();
  // A second table with a shorter chain and other sizes.
  const uint32_t other = 0xA000;
  SetVWord(other, 200 + 128);
  SetVWord(other + 2, (2u << 10) | (3u << 8) | 0);  // 3 cells wide, 4 high, link 0
  SetVWord(other + 4, 0x0777);
  SetVWord(other + 6, 100 + 128);
  Vdp.SpriteDirty = 0;
  WriteReg(5, other >> 9);
  EXPECT_EQ(Vdp.SpriteDirty, 2u);
  VdpUpdateSpriteListX();
  EXPECT_EQ(VdpSpriteList.LastIndex, 2u);
  const VdpSprite& s = VdpSpriteList.Sprites[0];
  EXPECT_EQ(s.X, 100);
  EXPECT_EQ(s.EndX, 100 + 23);
  EXPECT_EQ(s.Tile, 0x0777u);
  EXPECT_EQ(s.Y, 20);  // kept
  EXPECT_EQ(s.HCells, 1u);
  EXPECT_EQ(s.VCellsMinus1, 1u);
  EXPECT_EQ(VdpSpriteList.Sprites[1].X, 30);  // past the new chain: kept
  EXPECT_EQ(VdpSpriteList.Sprites[2].Tile, 0x0003u);
}

TEST_F(VdpSpriteListBuild, UpkeepChoosesTheBuilder) {
  struct {
    uint32_t dirty, set4;
    int expectedY;  // Y of record 0 afterwards (entry: Y raw 0x0101, X 0 -> 40)
    int expectedX;
  } cases[] = {
      {0, 0x81, -999, -999}, {1, 0x81, 129, 40},  {3, 0x81, 129, 40},
      {1, 0x85, 0, 40},      {2, 0x81, -999, 40}, {2, 0x85, -999, 40},
  };
  for (auto& c : cases) {
    VdpSpriteList.Sprites[0].X = -999;
    VdpSpriteList.Sprites[0].Y = -999;
    SetVWord(kSprites, 0x0101);
    SetVWord(kSprites + 6, 40 + 128);
    WriteReg(12, c.set4);
    Vdp.SpriteDirty = c.dirty;
    VdpSpriteListUpkeep((c.set4 & 4) != 0);
    EXPECT_EQ(VdpSpriteList.Sprites[0].Y, c.expectedY) << c.dirty << " " << c.set4;
    EXPECT_EQ(VdpSpriteList.Sprites[0].X, c.expectedX) << c.dirty << " " << c.set4;
    EXPECT_EQ(Vdp.SpriteDirty, 0u);
  }
}

TEST_F(VdpSprites, DrawingOrderFlipsAndCells) {
  // A 2 x 2 sprite: cells column by column from its pattern index.
  SolidPattern(0x40, 1);
  SolidPattern(0x41, 2);  // column 0, row 1
  SolidPattern(0x42, 3);  // column 1, row 0
  SolidPattern(0x43, 4);
  Sprite(0, 16, 10, 2, 2, 1, Tile(0x40, 1));
  Sprite(1, 24, 10, 2, 2, 0, Tile(0x40, 2, false, true, true));  // behind, flipped both ways
  const uint16_t* px = Render(10);
  EXPECT_EQ(Row(px, 16, 1) + " " + Row(px, 24, 1) + " " + Row(px, 32, 1), "11 13 22");
  px = Render(18);
  EXPECT_EQ(Row(px, 16, 1) + " " + Row(px, 24, 1) + " " + Row(px, 32, 1), "12 14 21");
  EXPECT_TRUE(Vdp.Status & kVdpStatusCollision);
  EXPECT_EQ(Shown(px, 15), -1);
  EXPECT_EQ(Shown(px, 40), -1);
}

TEST_F(VdpSprites, Masking) {
  struct {
    const char* what;
    int xs[3];
    int shownAt60;
  } cases[] = {
      {"a masking second sprite hides the rest", {20, -128, 60}, -1},
      {"the first sprite of a line never masks", {-128, 20, 60}, 3},
      {"no masking", {20, 40, 60}, 3},
  };
  for (auto& c : cases) {
    Sprite(0, c.xs[0], 0, 1, 1, 1, Tile(1));
    Sprite(1, c.xs[1], 0, 1, 1, 2, Tile(2));
    Sprite(2, c.xs[2], 0, 1, 1, 0, Tile(3));
    const uint16_t* px = Render(0);
    EXPECT_EQ(Shown(px, 60), c.shownAt60) << c.what;
    EXPECT_EQ(Shown(px, 20), c.xs[0] == 20 ? 1 : 2) << c.what;
  }
}

TEST_F(VdpSprites, MaskingSpriteOnlyCountsOnItsLines) {
  Sprite(0, 20, 0, 1, 1, 1, Tile(1));
  Sprite(1, -128, 50, 1, 1, 2, Tile(2));  // not on line 0
  Sprite(2, 60, 0, 1, 1, 0, Tile(3));
  EXPECT_EQ(Shown(Render(0), 60), 3);
}

TEST_F(VdpSprites, CellBudgetAndOverflow) {
  struct {
    const char* what;
    int n;
    uint32_t cells;
    int limit;
    int drawn;
    bool overflow;
  } cases[] = {
      {"ten 4-cell sprites fill the budget, the eleventh overflows", 11, 4, 1, 10, true},
      {"without the limit all eleven show", 11, 4, 0, 11, false},
      {"exactly the budget: no overflow", 10, 4, 1, 10, false},
      {"twenty-one 1-cell sprites", 21, 1, 1, 21, false},
      {"the sprite that exceeds the budget is drawn whole", 15, 3, 1, 14, true},
  };
  for (auto& c : cases) {
    SetUp();
    VdpRenderOptions.SpriteLimit = c.limit;
    // Sprites 8 pixels apart, earlier ones in front: sprite i alone shows
    // in its own last cell column.
    for (int i = 0; i < c.n; ++i)
      Sprite(static_cast<uint32_t>(i), 8 * i, 0, c.cells, 1, i + 1 < c.n ? i + 1 : 0,
             Tile(Wide(static_cast<uint32_t>(i % 15 + 1)), static_cast<uint32_t>(i / 15)));
    const uint16_t* px = Render(0);
    int drawn = 0;
    for (int i = 0; i < c.n; ++i)
      if (Shown(px, 8 * i + 8 * static_cast<int>(c.cells) - 8) == (i / 15) * 16 + i % 15 + 1)
        ++drawn;
    EXPECT_EQ(drawn, c.drawn) << c.what;
    EXPECT_EQ((Vdp.Status & kVdpStatusOverflow) != 0, c.overflow) << c.what;
  }
}

TEST_F(VdpSprites, OffScreenSpritesStillCostCells) {
  for (int i = 0; i < 9; ++i)
    Sprite(static_cast<uint32_t>(i), 320, 0, 4, 1, static_cast<uint32_t>(i + 1), Tile(1));
  Sprite(9, 0, 0, 4, 1, 10, Tile(2));   // uses up the budget, drawn
  Sprite(10, 40, 0, 1, 1, 0, Tile(3));  // not drawn, overflow
  const uint16_t* px = Render(0);
  EXPECT_EQ(Shown(px, 0), 2);
  EXPECT_EQ(Shown(px, 40), -1);
  EXPECT_TRUE(Vdp.Status & kVdpStatusOverflow);
}

TEST_F(VdpSprites, H32BudgetIs32Cells) {
  WriteReg(12, 0x00);
  for (int i = 0; i < 9; ++i)
    Sprite(static_cast<uint32_t>(i), 8 * i, 0, 4, 1, i + 1 < 9 ? i + 1 : 0, Tile(Wide(1 + i)));
  const uint16_t* px = Render(0);
  EXPECT_EQ(Shown(px, 80), 8);   // the last cell of sprite 7 (the eighth)
  EXPECT_EQ(Shown(px, 88), -1);  // sprite 8 is the ninth: over budget
  EXPECT_TRUE(Vdp.Status & kVdpStatusOverflow);
}

TEST_F(VdpSprites, LeftEdgeCells) {
  for (uint32_t y = 0; y < 8; ++y)
    for (uint32_t k = 1; k < 4; ++k) PatternRow(kStripes + k, y, 0x12345678);
  Sprite(0, -20, 0, 4, 1, 0, Tile(kStripes));
  uint16_t* line = VdpLineBuffer + LineOffsetTable[0];
  const uint16_t* px = Render(0);
  // Cells at -20 and -12 are skipped, -4 is drawn into the border, 4 fully.
  EXPECT_EQ(line[8 - 4] & 0x3F, 1);
  EXPECT_EQ(line[8 - 5] & 0x3F, 0);
  EXPECT_EQ(Row(px, 0, 12), "05 06 07 08 01 02 03 04 05 06 07 08");
  EXPECT_EQ(Shown(px, 12), -1);
}

TEST_F(VdpSprites, RightEdgeCells) {
  Sprite(0, 316, 0, 2, 1, 0, Tile(kStripes));
  uint16_t* line = VdpLineBuffer + LineOffsetTable[0];
  std::memset(line, 0, kLineBufferWidth * 2);
  const uint16_t* px = Render(0);
  EXPECT_EQ(Shown(px, 319), 4);
  EXPECT_EQ(line[8 + 320], 0x2100 | 5);  // the rest of the cell, right of the picture
  EXPECT_EQ(line[8 + 323], 0x2100 | 8);
  EXPECT_EQ(line[8 + 324], 0);  // the cell at 324 is skipped
}

TEST_F(VdpSprites, PrioritiesAndCollisions) {
  FillPlaneB(Tile(1, 0, true));                 // high plane B everywhere
  Sprite(0, 10, 0, 1, 1, 1, Tile(2));           // low: hidden
  Sprite(1, 10, 0, 1, 1, 0, Tile(3, 0, true));  // high but behind the hidden sprite
  const uint16_t* px = Render(0);
  EXPECT_EQ(Shown(px, 10), 1);
  EXPECT_TRUE(Vdp.Status & kVdpStatusCollision);

  Vdp.Status = 0;
  FillPlaneB(Tile(1, 0, false));
  Sprite(0, 10, 0, 1, 1, 1, Tile(2, 0, true));
  Sprite(1, 14, 0, 1, 1, 0, Tile(3, 0, true));
  px = Render(0);
  EXPECT_EQ(Row(px, 10, 9), "02 02 02 02 02 02 02 02 03");
  EXPECT_TRUE(Vdp.Status & kVdpStatusCollision);

  Vdp.Status = 0;
  Sprite(1, 30, 0, 1, 1, 0, Tile(3, 0, true));
  Render(0);
  EXPECT_FALSE(Vdp.Status & kVdpStatusCollision);
}

TEST_F(VdpSprites, LowSpriteOverLowPlanes) {
  FillPlaneA(Tile(1, 0, false));
  Sprite(0, 10, 0, 1, 1, 0, Tile(2));
  EXPECT_EQ(Shown(Render(0), 10), 2);
}

TEST_F(VdpSprites, Switches) {
  FillPlaneB(Tile(1, 0, true));
  Sprite(0, 10, 0, 1, 1, 1, Tile(2, 0, false));
  Sprite(1, 30, 0, 1, 1, 0, Tile(3, 0, true));
  VdpRenderOptionsRecord& o = VdpRenderOptions;
  struct {
    const char* what;
    void (*set)(VdpRenderOptionsRecord&);
    int at10, at30;
  } cases[] = {
      {"defaults", [](VdpRenderOptionsRecord&) {}, 1, 3},
      {"always on top", [](VdpRenderOptionsRecord& r) { r.AlwaysShowSprites = 2; }, 2, 3},
      {"always on top, high off",
       [](VdpRenderOptionsRecord& r) { r.AlwaysShowSprites = 1, r.SpritesHigh = 0; }, 1, 1},
      {"high off", [](VdpRenderOptionsRecord& r) { r.SpritesHigh = 0; }, 1, 1},
      {"low off", [](VdpRenderOptionsRecord& r) { r.SpritesLow = 0; }, 1, 3},
      {"sprites off", [](VdpRenderOptionsRecord& r) { r.Sprites = 0; }, 1, 1},
      {"priority swap", [](VdpRenderOptionsRecord& r) { r.SwapSprites = 1; }, 2, 1},
  };
  for (auto& c : cases) {
    o = VdpRenderOptionsRecord{};
    c.set(o);
    const uint16_t* px = Render(0);
    EXPECT_EQ(Shown(px, 10), c.at10) << c.what;
    EXPECT_EQ(Shown(px, 30), c.at30) << c.what;
  }
}

TEST_F(VdpSprites, SwitchedOffSpritesStillOverflowButNeverCollide) {
  for (int i = 0; i < 11; ++i)
    Sprite(static_cast<uint32_t>(i), 8, 0, 4, 1, i + 1 < 11 ? i + 1 : 0, Tile(1));
  VdpRenderOptions.Sprites = 0;
  const uint16_t* px = Render(0);
  EXPECT_EQ(Shown(px, 8), -1);
  EXPECT_TRUE(Vdp.Status & kVdpStatusOverflow);
  EXPECT_FALSE(Vdp.Status & kVdpStatusCollision);
}

TEST_F(VdpSprites, Boxing) {
  Sprite(0, 40, 8, 2, 2, 0, Tile(0x40, 1));  // patterns 0x40-0x43 transparent
  SolidPattern(0x40, 5);
  VdpRenderOptions.SpritesBoxing = 1;
  const uint16_t* px = Render(8);  // top line: all 16 pixels colour 1
  EXPECT_EQ(Row(px, 39, 18), "-- 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 --");
  px = Render(9);  // edges only, the pattern inside
  EXPECT_EQ(Row(px, 39, 18), "-- 11 15 15 15 15 15 15 15 -- -- -- -- -- -- -- 11 --");
  px = Render(23);  // bottom line
  EXPECT_EQ(Row(px, 40, 16), "11 11 11 11 11 11 11 11 11 11 11 11 11 11 11 11");
  px = Render(24);
  EXPECT_EQ(Shown(px, 40), -1);
}

TEST_F(VdpSprites, PartialUpdateWidthDrawsWideButCostsTheOldCells) {
  // Sprite 0 is 1 cell wide for the full rebuild; nine 4-cell sprites and a
  // last 1-cell one follow: 1 + 36 + 1 cells fit the budget.
  Sprite(0, 0, 0, 1, 1, 1, Tile(Wide(1)));
  for (uint32_t i = 1; i <= 9; ++i) Sprite(i, 100, 0, 4, 1, i + 1, Tile(Wide(2)));
  Sprite(10, 300, 0, 1, 1, 0, Tile(3));
  Render(0);
  // VRAM now makes sprite 0 4 cells wide; only a register-5 write follows.
  SetVWord(kSprites + 2, (3u << 10) | 1);
  Vdp.SpriteDirty = 0;
  WriteReg(5, kSprites >> 9);
  const uint16_t* px = Render(0);
  EXPECT_EQ(Shown(px, 24), 1);   // drawn 4 cells wide
  EXPECT_EQ(Shown(px, 300), 3);  // still within the budget: it costs 1 cell
  EXPECT_FALSE(Vdp.Status & kVdpStatusOverflow);
  EXPECT_EQ(VdpSpriteList.Sprites[0].HCells, 1u);
  // A full rebuild sees 4 cells: the budget ends at sprite 9.
  Vdp.SpriteDirty = 1;
  px = Render(0);
  EXPECT_EQ(Shown(px, 300), -1);
  EXPECT_TRUE(Vdp.Status & kVdpStatusOverflow);
}

TEST_F(VdpSprites, PatternsPastTheEndOfVramWrap) {
  Sprite(0, 0, 0, 2, 1, 0, Tile(0x7FF));  // second cell is pattern 0x800: VRAM byte 0
  FillPlaneA(Tile(0x30));
  FillPlaneB(Tile(0x30));
  SolidPattern(0, 9);
  for (uint32_t y = 0; y < 8; ++y) PatternRow(0x7FF, y, 0);
  const uint16_t* px = Render(0);
  EXPECT_EQ(Shown(px, 0), -1);
  EXPECT_EQ(Shown(px, 8), 9);
}

// The choice follows every change it reads in the sprite list: two passes
// over the lines with a change between them, the second pass's choices,
// overflow bits and pixels the same as those of one pass over the changed
// list built afresh. The scene has a masked line, a line over the cell
// limit and sprites off both edges.
TEST_F(VdpSprites, ChoicesFollowEveryChangeTheChoiceReads) {
  struct Case {
    const char* what;
    void (*change)();
    bool changesChoice;  // the second pass chooses differently from the first
  };
  const Case cases[] = {
      {"nothing", [] {}, false},
      {"nothing, the list rebuilt", [] { Vdp.SpriteDirty = 1; }, false},
      {"a record moved down", [] { SetVWord(kSprites + 8 * 2, 128 + 12); Vdp.SpriteDirty = 1; }, true},
      {"a record grown taller", [] { SetVWord(kSprites + 8 * 3 + 2, (1u << 10) | (3u << 8) | 4); Vdp.SpriteDirty = 1; },
       true},
      {"a record on the full line made narrower", [] { SetVWord(kSprites + 8 * 8 + 2, 9); Vdp.SpriteDirty = 1; }, true},
      {"a record made a mask by the X update", [] { SetVWord(kSprites + 8 * 4 + 6, 0); Vdp.SpriteDirty = 2; }, true},
      {"a record moved off screen by the X update", [] { SetVWord(kSprites + 8 * 1 + 6, 128 + 330); Vdp.SpriteDirty = 2; },
       true},
      {"the chain cut short", [] { SetVWord(kSprites + 8 * 6 + 2, (3u << 10)); Vdp.SpriteDirty = 1; }, true},
      {"the limit switched off", [] { VdpRenderOptions.SpriteLimit = 0; }, true},
      {"H32", [] { WriteReg(12, 0x00); }, true},
      {"the interlace mode 2 build", [] { WriteReg(12, 0x87); Vdp.SpriteDirty = 1; }, true},
  };
  // Per line: the status bits, the count and the indices; then the pixels.
  // (Each pass from a cleared line buffer: words right of the planes keep
  // what the last pass left.)
  auto pass = [](std::vector<uint32_t>& out) {
    std::fill(std::begin(VdpLineBuffer), std::end(VdpLineBuffer), 0);
    for (uint32_t l = 0; l < 40; ++l) {
      Vdp.Status = 0;
      const uint16_t* px = Render(l);
      out.push_back(Vdp.Status & (kVdpStatusOverflow | kVdpStatusCollision));
      out.push_back(VdpLineSprites.Count);
      for (uint32_t n = 0; n < VdpLineSprites.Count; ++n) out.push_back(VdpLineSprites.Index[n]);
      out.insert(out.end(), px - 8, px + kLineBufferWidth - 8);
    }
  };
  auto scene = [this] {
    SetUp();
    Sprite(0, 20, 0, 2, 2, 1, Tile(Wide(1)));
    Sprite(1, 300, 4, 4, 1, 2, Tile(Wide(2), 1, true));
    Sprite(2, 40, 8, 3, 2, 3, Tile(Wide(3), 2, false, true));
    Sprite(3, -20, 16, 2, 1, 4, Tile(Wide(4), 3, true, false, true));
    Sprite(4, 60, 24, 1, 1, 5, Tile(5));
    Sprite(5, -128, 26, 1, 1, 6, Tile(6));  // masks line 26 on
    Sprite(6, 80, 26, 2, 2, 7, Tile(Wide(7)));
    // Ten 4-cell sprites on line 36: the last ones overflow.
    for (uint32_t i = 7; i < 18; ++i)
      Sprite(i, static_cast<int>(24 * i) - 160, 36, 4, 1, i + 1 < 18 ? i + 1 : 0, Tile(Wide(i - 6)));
  };
  for (const Case& c : cases) {
    std::vector<uint32_t> before, after, afresh;
    scene();
    pass(before);
    c.change();
    pass(after);
    scene();
    c.change();
    Vdp.SpriteDirty = 1;
    pass(afresh);
    EXPECT_EQ(after, afresh) << c.what;
    EXPECT_EQ(after != before, c.changesChoice) << c.what;
  }
}

// A chosen index past 79 draws record index % 80, one sprite at a time;
// the same line whatever vector forms the host has, and the model of the
// layers (the last form). Ten sprites of every
// width and flip over a striped plane, both priorities.
TEST_F(VdpSprites, ChosenIndicesPast79DrawTheirRecordModulo80AtEveryLevel) {
  FillPlaneB(Tile(kStripes, 1, true));
  for (uint32_t i = 0; i < 10; ++i)
    Sprite(i, static_cast<int>(28 * i) - 4, 0, 1 + i % 4, 2, i + 1 < 10 ? i + 1 : 0,
           Tile(i % 2 ? kStripes : Wide(i + 1), i & 3, i % 3 == 0, i % 4 == 1, i % 5 == 2));
  Vdp.Line_Num = 5;
  VdpSpriteListUpkeep(false);
  VdpSelectLineSprites(5);
  ASSERT_EQ(VdpLineSprites.Count, 10u);
  const VdpLineSpritesRecord chosen = VdpLineSprites;
  uint16_t* line = VdpLineBuffer + LineOffsetTable[5];
  auto draw = [&](const VdpLineSpritesRecord& sprites, int level) {
    VdpSimdLevel = std::min(level, VdpHostSimdLevel());
    VdpShortcuts.VectorLayers = level <= VdpHostSimdLevel();
    VdpLineSprites = sprites;
    std::fill(line, line + kLineBufferWidth, 0);
    Vdp.Status = 0;
    VdpDrawLineLayersChosen(line, 5, false, false);
    std::vector<uint16_t> words(line, line + kLineBufferWidth);
    words.push_back(static_cast<uint16_t>(Vdp.Status));
    return words;
  };
  const std::vector<uint16_t> want = draw(chosen, 0);
  VdpLineSpritesRecord past = chosen;
  for (uint32_t n = 0; n < past.Count; n += 3) past.Index[n] += 80 * (1 + n % 2);
  for (int level = 0; level <= VdpHostSimdLevel() + 1; ++level) {
    EXPECT_EQ(draw(chosen, level), want) << "level " << level;
    EXPECT_EQ(draw(past, level), want) << "level " << level;
  }
  VdpSimdLevel = VdpHostSimdLevel();
  VdpShortcuts.VectorLayers = true;
}

}  // namespace
}  // namespace vdp_test
