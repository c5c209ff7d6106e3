// Shadow/highlight and interlace mode 2 lines.
#include "render_fixture.h"

namespace vdp_test {
namespace {

class VdpShadow : public VdpScene {
 protected:
  void SetUp() override {
    VdpScene::SetUp();
    WriteReg(12, 0x89);  // H40, shadow/highlight
  }
};
using VdpInterlace = VdpScene;

TEST_F(VdpShadow, PlanePriorityDecidesTheShadow) {
  struct {
    const char* what;
    uint32_t b, a;
    int shown;
    uint32_t light;
  } cases[] = {
      {"both low, backdrop", Tile(0), Tile(0), -1, kShadow},
      {"both low, plane B pixel", Tile(1), Tile(0), 1, kShadow},
      {"both low, plane A pixel", Tile(1), Tile(2), 2, kShadow},
      {"transparent high B under low A", Tile(0, 0, true), Tile(2), 2, kNormal},
      {"transparent high A over low B", Tile(1), Tile(0, 0, true), 1, kNormal},
      {"high B", Tile(1, 0, true), Tile(0), 1, kNormal},
      {"high A over low B", Tile(1), Tile(2, 0, true), 2, kNormal},
      {"backdrop under high B", Tile(0, 0, true), Tile(0), -1, kNormal},
  };
  for (auto& c : cases) {
    FillPlaneB(c.b);
    FillPlaneA(c.a);
    const uint16_t* px = Render(0);
    EXPECT_EQ(Shown(px, 100), c.shown) << c.what;
    EXPECT_EQ(Light(px[100]), c.light) << c.what;
  }
}

TEST_F(VdpShadow, SwitchedOffLayersStillShadow) {
  FillPlaneB(Tile(1));
  FillPlaneA(Tile(2, 0, true));
  VdpRenderOptions.ScrollAHigh = 0;  // plane A's high tiles no longer lift the shadow
  const uint16_t* px = Render(0);
  EXPECT_EQ(Shown(px, 10), 1);
  EXPECT_EQ(Light(px[10]), kShadow);
  VdpRenderOptions = VdpRenderOptionsRecord{};
  VdpRenderOptions.ScrollB = 0;  // low plane B still shadows what is above it
  FillPlaneA(Tile(0));
  px = Render(0);
  EXPECT_EQ(Shown(px, 10), -1);
  EXPECT_EQ(Light(px[10]), kShadow);
  FillPlaneB(Tile(1, 0, true));
  px = Render(0);
  EXPECT_EQ(Light(px[10]), kNormal);
}

TEST_F(VdpShadow, HighWindowTileLiftsTheShadowLikePlaneA) {
  FillPlaneB(Tile(1));
  FillWindow(Tile(0, 0, true));
  WriteReg(17, 0x02);  // window cells 0-3
  const uint16_t* px = Render(0);
  EXPECT_EQ(Light(px[10]), kNormal);
  EXPECT_EQ(Light(px[40]), kShadow);
}

TEST_F(VdpShadow, HighPlaneACellReachingIntoTheWindowLiftsItsShadow) {
  // Window on the left (cells 0-9), plane A from cell 10 with fine scroll 0:
  // plane A's first cell covers x 72-79 inside the window's last cell.
  FillPlaneB(Tile(1));
  FillPlaneA(Tile(0, 0, true));
  FillWindow(Tile(3));  // low window pixels
  WriteReg(17, 0x05);
  HScroll(0, 0, 0);
  const uint16_t* px = Render(0);
  EXPECT_EQ(Shown(px, 70), 3);
  EXPECT_EQ(Light(px[70]), kShadow);
  EXPECT_EQ(Shown(px, 75), 3);
  EXPECT_EQ(Light(px[75]), kNormal);
}

TEST_F(VdpShadow, Operators) {
  struct {
    const char* what;
    uint32_t b, a, sprite;
    int shown;
    uint32_t light;
  } cases[] = {
      {"highlight over shadowed backdrop: normal", Tile(0), Tile(0), Tile(14, 3), -1, kBoth},
      {"highlight over normal backdrop", Tile(0, 0, true), Tile(0), Tile(14, 3), -1, kHighlight},
      {"shadow over normal backdrop", Tile(0, 0, true), Tile(0), Tile(15, 3), -1, kShadow},
      {"high shadow over a high plane", Tile(1, 0, true), Tile(0), Tile(15, 3, true), 1, kShadow},
      {"shadow over shadowed pixel", Tile(1), Tile(0), Tile(15, 3), 1, kShadow},
      {"low highlight blocked by a high plane", Tile(1), Tile(2, 0, true), Tile(14, 3), 2, kNormal},
      {"high highlight over a high plane", Tile(1), Tile(2, 0, true), Tile(14, 3, true), 2,
       kHighlight},
      {"palette 2 colour 14 is a colour", Tile(1), Tile(0), Tile(14, 2), 0x2E, kShadow},
      {"palette 3 colour 13 is a colour", Tile(1), Tile(0), Tile(13, 3), 0x3D, kShadow},
      {"high sprite is never shadowed", Tile(1), Tile(0), Tile(5, 0, true), 5, kNormal},
      {"low sprite over shadow is shadowed", Tile(1), Tile(0), Tile(5, 0), 5, kShadow},
  };
  for (auto& c : cases) {
    FillPlaneB(c.b);
    FillPlaneA(c.a);
    Sprite(0, 96, 0, 1, 1, 0, c.sprite);
    const uint16_t* px = Render(0);
    EXPECT_EQ(Shown(px, 100), c.shown) << c.what;
    EXPECT_EQ(Light(px[100]), c.light) << c.what;
    EXPECT_FALSE(Vdp.Status & kVdpStatusCollision) << c.what;
  }
}

TEST_F(VdpShadow, SpritesUnderOperators) {
  struct {
    const char* what;
    uint32_t op, later;
    uint32_t light;
  } cases[] = {
      {"under highlight, low", Tile(14, 3), Tile(5), kHighlight},
      {"under highlight, high", Tile(14, 3), Tile(5, 0, true), kHighlight},
      {"under shadow, low", Tile(15, 3), Tile(5), kShadow},
      {"under shadow, high", Tile(15, 3), Tile(5, 0, true), kNormal},
  };
  for (auto& c : cases) {
    Vdp.Status = 0;
    FillPlaneB(Tile(0, 0, true));  // normal backdrop, no high plane pixel
    Sprite(0, 96, 0, 1, 1, 1, c.op);
    Sprite(1, 96, 0, 1, 1, 0, c.later);
    const uint16_t* px = Render(0);
    EXPECT_EQ(Shown(px, 100), 5) << c.what;
    EXPECT_EQ(Light(px[100]), c.light) << c.what;
    EXPECT_FALSE(Vdp.Status & kVdpStatusCollision) << c.what;
  }
  // Over a shadowed background a low sprite under a highlight operator takes
  // both bits (shown normal).
  FillPlaneB(Tile(1));
  Sprite(0, 96, 0, 1, 1, 1, Tile(14, 3));
  Sprite(1, 96, 0, 1, 1, 0, Tile(5));
  EXPECT_EQ(Light(Render(0)[100]), kBoth);
}

TEST_F(VdpShadow, AlwaysShowSpritesNeverShadowsButOperatorsAct) {
  FillPlaneB(Tile(1));
  VdpRenderOptions.AlwaysShowSprites = 1;
  Sprite(0, 96, 0, 1, 1, 1, Tile(5));
  Sprite(1, 200, 0, 1, 1, 0, Tile(15, 3));
  FillPlaneB(Tile(1, 0, true));
  const uint16_t* px = Render(0);
  EXPECT_EQ(Light(px[100]), kNormal);
  EXPECT_EQ(Light(px[204]), kShadow);
  FillPlaneB(Tile(1));
  px = Render(0);
  EXPECT_EQ(Light(px[100]), kNormal);
}

TEST_F(VdpShadow, HiddenSpritesStillCollide) {
  FillPlaneB(Tile(1, 0, true));
  Sprite(0, 96, 0, 1, 1, 1, Tile(5));  // low, hidden behind the high plane
  Sprite(1, 96, 0, 1, 1, 0, Tile(6));
  const uint16_t* px = Render(0);
  EXPECT_EQ(Shown(px, 100), 1);
  EXPECT_TRUE(Vdp.Status & kVdpStatusCollision);
}

TEST_F(VdpShadow, CarryBitsStayOutOfTheColourCodes) {
  FillPlaneB(Tile(1));
  Sprite(0, 0, 0, 4, 1, 0, Tile(Wide(14), 3));
  const uint16_t* px = Render(0);
  for (int x = 0; x < 320; ++x) ASSERT_LT(px[x], 0x8000) << x;
}

// Interlace mode 2: 64-byte patterns, even rows shown.
class VdpInterlaceScene : public VdpScene {
 protected:
  void SetUp() override {
    VdpScene::SetUp();
    WriteReg(12, 0x87);  // H40, interlace mode 2
    // Pattern 0x40 (64-byte units): row y in colour y % 15 + 1; pattern 0x41
    // all colour 9.
    for (uint32_t y = 0; y < 16; ++y) {
      PatternRow(0x40, y, 0x11111111u * (y % 15 + 1), true);
      PatternRow(0x41, y, 0x99999999u, true);
    }
    // Plane A on an empty 64-byte pattern (pattern 0 would show the 32-byte
    // pattern 1 in its lower half).
    FillPlaneA(Tile(0x30));
    FillPlaneB(Tile(0x30));
  }
};

TEST_F(VdpInterlaceScene, EvenRowsOfDoubleHeightPatterns) {
  FillPlaneB(Tile(0x40));
  std::string shown;
  for (uint32_t l = 0; l < 8; ++l) shown += std::to_string(Shown(Render(l), 0)) + " ";
  EXPECT_EQ(shown, "1 3 5 7 9 11 13 15 ");
  FillPlaneB(Tile(0x40, 0, false, false, true));  // V-flip: rows 14, 12, ..., 0
  shown.clear();
  for (uint32_t l = 0; l < 8; ++l) shown += std::to_string(Shown(Render(l), 0)) + " ";
  EXPECT_EQ(shown, "15 13 11 9 7 5 3 1 ");
}

TEST_F(VdpInterlaceScene, VScrollIsHalved) {
  PlaneB(0, 0, Tile(0x40));
  PlaneB(1, 0, Tile(0x41));
  HScroll(0, 0, 0);
  for (uint32_t k = 0; k < 12; ++k) {
    CramVsram.Vsram[1] = static_cast<uint16_t>(2 * k);
    const int even = Shown(Render(0), 0);
    CramVsram.Vsram[1] = static_cast<uint16_t>(2 * k + 1);
    EXPECT_EQ(Shown(Render(0), 0), even) << k;
    EXPECT_EQ(even, k < 8 ? static_cast<int>(2 * k + 1) : 9) << k;
  }
}

TEST_F(VdpInterlaceScene, WindowIsNotScrolledOrHalved) {
  FillWindow(Tile(0x40));
  WriteReg(18, 0x1F);
  CramVsram.Vsram[0] = 6;
  EXPECT_EQ(Shown(Render(3), 0), 7);  // row 2 * 3
}

TEST_F(VdpInterlaceScene, Sprites) {
  // A 1 x 2 sprite at halved Y = 0: rows 0, 2, ... of pattern 0x40, then of
  // pattern 0x41.
  SetVWord(kSprites, 0x100);  // 2 * (0 + 128)
  SetVWord(kSprites + 2, 0x0100);
  SetVWord(kSprites + 4, Tile(0x40, 1));
  SetVWord(kSprites + 6, 128 + 16);
  Vdp.SpriteDirty = 1;
  std::string shown;
  for (uint32_t l = 0; l < 17; ++l) shown += std::to_string(Shown(Render(l), 16)) + " ";
  EXPECT_EQ(shown, "17 19 21 23 25 27 29 31 25 25 25 25 25 25 25 25 -1 ");
  // Y values that differ only in bit 0 place the sprite alike; 0x100 + 2k
  // starts at line k.
  SetVWord(kSprites, 0x100 + 2 * 5 + 1);
  Vdp.SpriteDirty = 1;
  EXPECT_EQ(Shown(Render(4), 16), -1);
  EXPECT_EQ(Shown(Render(5), 16), 17);
}

TEST_F(VdpInterlaceScene, ModeBitsChooseTheVariant) {
  FillPlaneB(Tile(0x40));
  WriteReg(12, 0x85);  // bits 2-1 = 10: rendered like mode 2
  EXPECT_EQ(Shown(Render(1), 0), 3);
  // Odd frame status changes nothing.
  Vdp.Status ^= kVdpStatusOddFrame;
  EXPECT_EQ(Shown(Render(1), 0), 3);
  WriteReg(12, 0x83);  // mode 1: 32-byte patterns; pattern 0x40 at 0x800 is empty
  EXPECT_EQ(Shown(Render(1), 0), -1);
  PatternRow(0x20, 1, 0x66666666, true);  // bytes 0x804: 32-byte pattern 0x40, row 1
  EXPECT_EQ(Shown(Render(1), 0), 6);
}

TEST_F(VdpInterlaceScene, SettingInterlaceMidFrameKeepsSpriteYUntilARebuild) {
  WriteReg(12, 0x81);
  Sprite(0, 16, 20, 1, 1, 0, Tile(1));
  Render(0);  // full rebuild with whole Y
  WriteReg(12, 0x87);
  EXPECT_EQ(VdpSpriteList.Sprites[0].Y, 20);
  Vdp.SpriteDirty = 1;  // the next frame start
  Render(0);
  EXPECT_EQ(VdpSpriteList.Sprites[0].Y, (20 + 128) / 2 - 128);
}

TEST_F(VdpInterlaceScene, ShadowHighlightInterlaceIsTheUnion) {
  WriteReg(12, 0x8F);
  FillPlaneB(Tile(0x40));
  const uint16_t* px = Render(2);
  EXPECT_EQ(Shown(px, 0), 5);
  EXPECT_EQ(Light(px[0]), kShadow);
}

TEST_F(VdpInterlaceScene, PatternIndexesPastVramWrap) {
  // Index 0x7FF * 64 + row lies past 64 KB and wraps.
  FillPlaneB(Tile(0x7FF));
  const uint32_t wrapped = (0x7FFu * 64) & 0xFFFF;  // 0xFFC0
  for (uint32_t b = 0; b < 64; ++b) SetVByte(wrapped + b, 0x44);
  EXPECT_EQ(Shown(Render(0), 0), 4);
}

}  // namespace
}  // namespace vdp_test
