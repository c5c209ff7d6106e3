// The line renderer frame, the tail and the scroll planes and window.
#include "render_fixture.h"

namespace vdp_test {
namespace {

using VdpLine = VdpScene;
using VdpPlanes = VdpScene;

TEST_F(VdpLine, DisplayOffShowsTheBackdrop) {
  WriteReg(1, 0x04);
  WriteReg(7, 0x21);
  FillPlaneB(Tile(3));
  const uint16_t* px = Render(10);
  for (int x = 0; x < 320; ++x) ASSERT_EQ(px[x], CramVsram.Cram[0x21] & 0x0EEE) << x;
  WriteReg(12, 0x89);  // shadow/highlight: the backdrop shadowed
  px = Render(11);
  for (int x = 0; x < 320; ++x) ASSERT_EQ(px[x], kShadow | (CramVsram.Cram[0x21] & 0x0EEE)) << x;
  // The display-off line leaves the sprite list pending.
  EXPECT_EQ(Vdp.SpriteDirty, 1u);
}

TEST_F(VdpLine, H32ConvertsOnly256PixelsButDisplayOffWrites320Words) {
  WriteReg(12, 0x00);
  WriteReg(1, 0x04);
  WriteReg(7, 0x21);
  uint16_t* line = VdpLineBuffer + LineOffsetTable[3];
  for (int p = 0; p < kLineBufferWidth; ++p) line[p] = 0x7777;
  Render(3);
  for (int p = 0; p < 8; ++p) EXPECT_EQ(line[p], 0x7777);
  for (int p = 8; p < 264; ++p) ASSERT_EQ(line[p], CramVsram.Cram[0x21] & 0x0EEE);
  for (int p = 264; p < 328; ++p) ASSERT_EQ(line[p], 0);
  for (int p = 328; p < kLineBufferWidth; ++p) EXPECT_EQ(line[p], 0x7777);
  WriteReg(12, 0x08);
  Render(3);
  for (int p = 264; p < 328; ++p) ASSERT_EQ(line[p], 0x4040);
}

TEST_F(VdpLine, TailConversion) {
  struct {
    uint16_t word, cram37, expected;
  } cases[] = {
      {0x0125, 0x0246, 0x4246},           // opaque CRAM 37
      {0x0125, 0x0FFF, 0x4EEE},           // only the colour bits
      {0x0000, 0x0000, 0x0ABC & 0x0EEE},  // backdrop (BG_Color 5 below)
      {0xE3E5, 0x0246, 0x7246},           // carries and markers dropped, S/H/opaque kept
      {0x0065, 0x0FFF, 0x1EEE},           // shadow only, not opaque
      {0x00A5, 0x0FFF, 0x2EEE},
  };
  WriteReg(7, 5);
  CramVsram.Cram[5] = 0x0ABC;
  for (auto& c : cases) {
    CramVsram.Cram[37] = c.cram37;
    CramVsram.Cram[5] = 0x0ABC;
    uint16_t* line = VdpLineBuffer;
    line[8] = c.word;
    VdpConvertLineColors(line);
    EXPECT_EQ(line[8], c.expected) << std::hex << c.word;
  }
}

TEST_F(VdpLine, LockPaletteKeepsTheLockedColours) {
  WriteReg(7, 2);
  std::memcpy(LockedCram, CramVsram.Cram, sizeof LockedCram);
  VdpRenderOptions.LockPalette = 1;
  for (auto& c : CramVsram.Cram) c = 0;
  const uint16_t* px = Render(0);
  EXPECT_EQ(px[0], LockedCram[2] & 0x0EEE);
  VdpRenderOptions.LockPalette = 2;  // bit 0 clear: off
  px = Render(0);
  EXPECT_EQ(px[0], 0);
}

TEST_F(VdpLine, InterlaceModeOneRendersLikeProgressive) {
  FillPlaneB(Tile(kRows));
  CramVsram.Vsram[1] = 3;
  WriteReg(12, 0x81);
  std::string progressive = Row(Render(4), 0, 8);
  WriteReg(12, 0x83);
  EXPECT_EQ(Row(Render(4), 0, 8), progressive);
  EXPECT_EQ(progressive, "08 08 08 08 08 08 08 08");  // row (4 + 3) & 7 = 7: colour 8
}

TEST_F(VdpLine, LineNumberPastTheBufferDrawsNothing) {
  const uint16_t saved = VdpLineBuffer[0];
  Vdp.Line_Num = 240;
  VdpRenderLine();
  Vdp.Line_Num = 0xFFFFFFFF;
  VdpRenderLine();
  EXPECT_EQ(VdpLineBuffer[0], saved);
}

TEST_F(VdpPlanes, PatternPixelOrderAndFlips) {
  PlaneB(0, 0, Tile(kStripes));
  PlaneB(0, 1, Tile(kStripes, 1, false, true));
  PlaneB(0, 2, Tile(kRows, 2, false, false, true));
  HScroll(0, 0, 0);
  const uint16_t* px = Render(2);
  EXPECT_EQ(Row(px, 0, 8), "01 02 03 04 05 06 07 08");
  EXPECT_EQ(Row(px, 8, 8), "18 17 16 15 14 13 12 11");
  EXPECT_EQ(Row(px, 16, 2), "26 26");  // row 7 - 2 = 5 of the row pattern: colour 6
}

TEST_F(VdpPlanes, HorizontalScroll) {
  PlaneB(0, 63, Tile(kStripes));
  struct {
    uint32_t hs;
    const char* first;
  } cases[] = {
      {1, "08 -- -- --"},      // pixel 0 shows the last pixel of the last column
      {0x401, "08 -- -- --"},  // bits 10-15 ignored
      {4, "05 06 07 08"},
      {0x3FF, "-- -- -- --"},  // scrolled left by one: column 63 is gone
  };
  for (auto& c : cases) {
    HScroll(0, 0, c.hs);
    EXPECT_EQ(Row(Render(0), 0, 4), c.first) << c.hs;
  }
  // Scrolled left by 3: screen pixel 0 shows pixel 3 of column 0.
  PlaneB(0, 0, Tile(kStripes));
  HScroll(0, 0, 0x3FD);
  EXPECT_EQ(Row(Render(0), 0, 5), "04 05 06 07 08");
}

TEST_F(VdpPlanes, HScrollModes) {
  PlaneB(1, 0, Tile(kStripes));
  PlaneB(0, 0, Tile(kStripes));
  for (uint32_t e = 0; e < 240; ++e) HScroll(e, 0, e);
  struct {
    uint32_t mode, line, expectedShift;
  } cases[] = {
      {0, 9, 0},              // one entry for the screen
      {1, 9, 1},              // entries 0-7 repeat: line 9 uses entry 1
      {1, 15, 7}, {2, 9, 8},  // one entry per 8 lines
      {2, 7, 0},  {3, 9, 9},  // one entry per line
  };
  for (auto& c : cases) {
    WriteReg(11, c.mode);
    const uint16_t* px = Render(c.line);
    // Column 0 of the plane starts at screen x = shift.
    EXPECT_EQ(Shown(px, static_cast<int>(c.expectedShift)), 1) << c.mode << "/" << c.line;
  }
}

TEST_F(VdpPlanes, Priorities) {
  struct {
    uint32_t b, a;
    int shown;
  } cases[] = {
      {Tile(1, 0, false), Tile(2, 0, false), 0x02},  // low A over low B
      {Tile(1, 0, true), Tile(2, 0, false), 0x01},   // high B over low A
      {Tile(1, 0, true), Tile(2, 0, true), 0x02},    // high A replaces high B
      {Tile(1, 0, false), Tile(2, 0, true), 0x02},  {Tile(1, 0, true), Tile(0, 0, false), 0x01},
      {Tile(0, 0, true), Tile(2, 0, false), 0x02},  // transparent high B: A shows
  };
  for (auto& c : cases) {
    FillPlaneB(c.b);
    FillPlaneA(c.a);
    EXPECT_EQ(Shown(Render(0), 100), c.shown) << std::hex << c.b << " " << c.a;
  }
}

TEST_F(VdpPlanes, LayerSwitches) {
  FillPlaneB(Tile(1, 1, true));
  FillPlaneA(Tile(2, 2, false));
  VdpRenderOptionsRecord& o = VdpRenderOptions;
  struct {
    int VdpRenderOptionsRecord::*sw;
    int shown;
  } cases[] = {
      {&VdpRenderOptionsRecord::ScrollBHigh, 0x22}, {&VdpRenderOptionsRecord::ScrollB, 0x22},
      {&VdpRenderOptionsRecord::ScrollBLow, 0x11},  {&VdpRenderOptionsRecord::ScrollALow, 0x11},
      {&VdpRenderOptionsRecord::ScrollA, 0x11},     {&VdpRenderOptionsRecord::ScrollAHigh, 0x11},
  };
  for (auto& c : cases) {
    o = VdpRenderOptionsRecord{};
    o.*c.sw = 0;
    EXPECT_EQ(Shown(Render(0), 50), c.shown);
  }
  // Both planes off: plane B still clears the line.
  o = VdpRenderOptionsRecord{};
  o.ScrollA = o.ScrollB = 0;
  uint16_t* line = VdpLineBuffer + LineOffsetTable[0];
  for (int p = 0; p < kLineBufferWidth; ++p) line[p] = 0x0105;
  EXPECT_EQ(Row(Render(0), 0, 3), "-- -- --");
  // Priority swaps: plane A low <-> high.
  o = VdpRenderOptionsRecord{};
  o.SwapScrollA = 1;
  EXPECT_EQ(Shown(Render(0), 50), 0x22);  // A now high, over high B
  o.SwapScrollA = 0;
  o.SwapScrollB = 1;
  EXPECT_EQ(Shown(Render(0), 50), 0x22);  // B now low
}

TEST_F(VdpPlanes, WindowVerticalSplit) {
  FillPlaneA(Tile(2));
  FillWindow(Tile(3));
  struct {
    uint32_t v;
    uint32_t line;
    int shown;
  } cases[] = {
      {0x05, 39, 3}, {0x05, 40, 2}, {0x85, 39, 2}, {0x85, 40, 3}, {0x00, 0, 2}, {0x80, 0, 3},
  };
  for (auto& c : cases) {
    WriteReg(18, c.v);
    const uint16_t* px = Render(c.line);
    EXPECT_EQ(Shown(px, 0), c.shown) << c.v << "/" << c.line;
    EXPECT_EQ(Shown(px, 319), c.shown) << c.v << "/" << c.line;
  }
}

TEST_F(VdpPlanes, WindowHorizontalSplit) {
  FillPlaneA(Tile(2));
  FillWindow(Tile(3));
  struct {
    uint32_t set4, h;
    const char* cells;  // what every cell of the line shows, 'A' or 'W'
  } cases[] = {
      {0x81, 0x00, "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
      {0x81, 0x80, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"},
      {0x81, 0x02, "WWWWAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
      {0x81, 0x82, "AAAAWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"},
      {0x81, 0x1F, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"},
      {0x00, 0x1F, "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW"},
      {0x00, 0x8F, "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},  // H = 30 cells of 32 ... right part
  };
  for (auto& c : cases) {
    WriteReg(12, c.set4);
    WriteReg(17, c.h);
    WriteReg(3, kWindow >> 10);
    FillWindow(Tile(3));
    const uint16_t* px = Render(0);
    std::string cells;
    for (uint32_t cell = 0; cell < Vdp.H_Cells; ++cell) {
      const int s = Shown(px, static_cast<int>(cell * 8 + 4));
      cells += s == 3 ? 'W' : s == 2 ? 'A' : '?';
    }
    std::string expected = c.cells;
    if (c.h == 0x8F) expected = std::string(30, 'A') + "WW";
    EXPECT_EQ(cells, expected) << c.set4 << " " << c.h;
  }
}

TEST_F(VdpPlanes, PlaneAStopsAtTheWindowOnTheRight) {
  FillPlaneA(Tile(2));
  FillWindow(Tile(0));  // transparent window: what plane A leaves shows the backdrop
  WriteReg(17, 0x85);   // plane A cells 0-9, window from x = 80
  HScroll(0, 3, 0);
  const uint16_t* px = Render(0);
  EXPECT_EQ(Shown(px, 79), 2);
  EXPECT_EQ(Shown(px, 80), -1);
  EXPECT_EQ(Shown(px, 82), -1);
  EXPECT_EQ(Shown(px, 0), 2);
}

TEST_F(VdpPlanes, PlaneAReachesIntoTheWindowOnTheLeft) {
  // Plane A's first cell lands inside the window's last cell and shows
  // through the window's transparent pixels there.
  FillPlaneA(Tile(2));
  FillWindow(Tile(kLeftHalf));  // window pixels 0-3 opaque (colour 5), 4-7 transparent
  WriteReg(17, 0x05);           // window cells 0-9, plane A from cell 10
  HScroll(0, 0, 0);
  const uint16_t* px = Render(0);
  EXPECT_EQ(Row(px, 64, 16), "05 05 05 05 -- -- -- -- 05 05 05 05 02 02 02 02");
  EXPECT_EQ(Shown(px, 80), 2);
  // With fine scroll 3 the reach is 5 pixels: x 75-79, under the window's
  // opaque pixels 72-75.
  HScroll(0, 3, 0);
  px = Render(0);
  EXPECT_EQ(Row(px, 72, 8), "05 05 05 05 02 02 02 02");
  FillWindow(Tile(0));
  px = Render(0);
  EXPECT_EQ(Row(px, 72, 8), "-- -- -- 02 02 02 02 02");
}

TEST_F(VdpPlanes, PlaneASwapLeavesWindowTiles) {
  FillPlaneB(Tile(1, 0, true));
  FillPlaneA(Tile(2, 0, false));
  FillWindow(Tile(3, 0, false));
  WriteReg(17, 0x02);  // window cells 0-3
  VdpRenderOptions.SwapScrollA = 1;
  const uint16_t* px = Render(0);
  EXPECT_EQ(Shown(px, 4), 1);    // window stays low, behind high B
  EXPECT_EQ(Shown(px, 100), 2);  // plane A now high
}

TEST_F(VdpPlanes, ColumnVScroll) {
  WriteReg(11, 0x04);
  // Rows of plane B: row r holds pattern r (solid colour r) so the V-scroll
  // word used by a cell shows as its colour.
  for (uint32_t r = 0; r < 32; ++r)
    for (uint32_t c = 0; c < 64; ++c) PlaneB(r, c, Tile(r & 15));
  for (uint32_t j = 0; j < 20; ++j) {
    CramVsram.Vsram[2 * j] = 0;
    CramVsram.Vsram[2 * j + 1] = static_cast<uint16_t>(8 * (j + 1));  // column j shows row j + 1
  }
  struct {
    uint32_t hs;
    const char* cells;  // colours of the first cells drawn (from screen x = f - 8)
  } cases[] = {
      {0, "1 1 1 2 2 3"},  // p = 1: k = -1, 0, 1, 2, 3 ... -> words 1, 1, 1, 3, 3, 5
      {8, "1 1 1 1 2 2"},  // p = 0: k = -2, -1, 0, 1, 2, 3
  };
  for (auto& c : cases) {
    HScroll(0, 0, c.hs);
    const uint16_t* px = Render(0);
    std::string cells;
    const int f = static_cast<int>(c.hs & 7);
    for (int cell = 0; cell < 6; ++cell) {
      const int x = f - 8 + 8 * cell + 4;
      const uint32_t code = px[x];  // the border cell too (a pixel word there)
      if (!cells.empty()) cells += ' ';
      cells += std::to_string(cell == 0 ? (code & 0x3F) : IndexOf(code));
    }
    EXPECT_EQ(cells, c.cells) << c.hs;
  }
  // The full-screen path reads word 1 for every cell.
  WriteReg(11, 0x00);
  CramVsram.Vsram[1] = 8 * 7;
  const uint16_t* px = Render(0);
  EXPECT_EQ(Shown(px, 0), 7);
  EXPECT_EQ(Shown(px, 319), 7);
}

TEST_F(VdpPlanes, ColumnVScrollNeverPassesTheLastColumn) {
  WriteReg(11, 0x04);
  for (uint32_t r = 0; r < 32; ++r)
    for (uint32_t c = 0; c < 64; ++c) PlaneB(r, c, Tile(r & 15));
  for (uint32_t j = 0; j < 64; ++j) CramVsram.Vsram[j] = 0;
  CramVsram.Vsram[2 * 19 + 1] = 8 * 9;
  CramVsram.Vsram[2 * 20 + 1] = 8 * 3;  // never read by the renderer
  HScroll(0, 0, 0);
  EXPECT_EQ(Shown(Render(0), 319), 9);
}

TEST_F(VdpPlanes, VerticalScrollAndRowMasks) {
  for (uint32_t r = 0; r < 32; ++r) PlaneB(r, 0, Tile(r & 15));
  HScroll(0, 0, 0);
  CramVsram.Vsram[1] = 8 * 5 + 3;
  EXPECT_EQ(Shown(Render(2), 0), 5);  // (2 + 43) >> 3 = 5
  EXPECT_EQ(Shown(Render(5), 0), 6);
  CramVsram.Vsram[1] = 8 * 33;  // wraps at 32 rows
  EXPECT_EQ(Shown(Render(0), 0), 1);
  WriteReg(16, 0x02);  // 64 wide, every line reads row 0
  for (uint32_t r = 0; r < 32; ++r) PlaneB(r, 0, Tile((r + 4) & 15));
  CramVsram.Vsram[1] = 8 * 9;
  EXPECT_EQ(Shown(Render(100), 0), 4);
}

TEST_F(VdpPlanes, WindowRowsWrapInsideVram) {
  // Set4 = 0x80 with a later register-3 write: the window sits at 0xF800
  // with 64-entry rows, so the bottom rows lie past 64 KB.
  WriteReg(12, 0x80);
  WriteReg(3, 0x3E);
  ASSERT_EQ(Vdp.Win_Table, 0xF800u);
  WriteReg(18, 0x9F & 0x1F);  // window rows 0-30 whole-line
  SetVWord((0xF800 + 2 * (27 * 64 + 5)) & 0xFFFF, Tile(6));
  const uint16_t* px = Render(27 * 8);
  EXPECT_EQ(Shown(px, 5 * 8), 6);
}

}  // namespace
}  // namespace vdp_test
