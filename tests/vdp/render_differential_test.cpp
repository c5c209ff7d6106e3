// The line renderer and the composition against their reference forms (the
// renderer as it stood before its speed work): thousands of random scenes,
// random VRAM, CRAM, VSRAM, registers and switches, with VRAM writes, sprite
// table moves and mode changes between lines; every pixel word of the line
// buffer, every frame buffer pixel, the sprite lists and the status bits must
// come out identical.
#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "core/settings.h"
#include "core/system.h"
#include "video/vdp/color_tables.h"
#include "reference_render.h"
#include "render_fixture.h"
#include "video/vdp/vdp_internal.h"
#include "video/vdp/vdp_render.h"

namespace vdp_test {
namespace {

// Everything the renderer reads or writes.
struct Snapshot {
  VdpState vdp;
  uint8_t vram[kVramSize];
  VdpColorScrollBlock cramVsram;
  VdpSpriteListRecord spriteList;
  VdpLineSpritesRecord lineSprites;
  VdpRenderOptionsRecord options;
  uint16_t lockedCram[64];
  uint16_t lineBuffer[kLineBufferWidth * kLineBufferLines];
  uint16_t frame16[kLineBufferWidth * kLineBufferLines];
  uint32_t frame32[kLineBufferWidth * kLineBufferLines];

  void Take() {
    vdp = Vdp;
    std::memcpy(vram, Vram, sizeof vram);
    cramVsram = CramVsram;
    spriteList = VdpSpriteList;
    lineSprites = VdpLineSprites;
    options = VdpRenderOptions;
    std::memcpy(lockedCram, LockedCram, sizeof lockedCram);
    std::memcpy(lineBuffer, VdpLineBuffer, sizeof lineBuffer);
    std::memcpy(frame16, FrameBuffer16, sizeof frame16);
    std::memcpy(frame32, FrameBuffer32, sizeof frame32);
  }
  void Restore() const {
    Vdp = vdp;
    std::memcpy(Vram, vram, sizeof vram);
    CramVsram = cramVsram;
    VdpSpriteList = spriteList;
    VdpLineSprites = lineSprites;
    VdpRenderOptions = options;
    std::memcpy(LockedCram, lockedCram, sizeof lockedCram);
    std::memcpy(VdpLineBuffer, lineBuffer, sizeof lineBuffer);
    std::memcpy(FrameBuffer16, frame16, sizeof frame16);
    std::memcpy(FrameBuffer32, frame32, sizeof frame32);
  }
};

// What one frame leaves behind, line by line.
struct Outcome {
  std::vector<uint32_t> perLine;  // status, line sprite count and indices per line
  std::unique_ptr<Snapshot> end = std::make_unique<Snapshot>();
};

class VdpRenderDifferential : public VdpScene {
 protected:
  void TearDown() override {
    VdpSimdLevel = VdpHostSimdLevel();
    VdpShortcuts.VectorLayers = true;
  }
  // The forms of the layers: each vector level the host has, then the model
  // (VdpShortcuts.VectorLayers off).
  static int FormCount() { return VdpHostSimdLevel() + 2; }
  static void UseForm(int form) {
    VdpShortcuts.VectorLayers = form <= VdpHostSimdLevel();
    VdpSimdLevel = std::min(form, VdpHostSimdLevel());
  }

  std::mt19937 rng_;
  uint32_t Any() { return static_cast<uint32_t>(rng_()); }
  bool Chance(uint32_t percent) { return Any() % 100 < percent; }

  // A switch that is mostly at its default.
  int Switch(int def) { return Chance(85) ? def : (Any() & 1); }

  void RandomVram() {
    for (uint32_t a = 0; a < kVramSize; a += 4) {
      const uint32_t kind = Any() % 8;
      uint32_t v = 0;
      if (kind >= 4) {
        v = Any();  // any pixels
      } else if (kind >= 2) {
        v = Any() & Any() & Any();  // mostly transparent
      } else if (kind == 1) {
        v = 0x11111111u * (Any() & 15);  // solid
      }
      std::memcpy(&Vram[a], &v, 4);
    }
  }
  // A sprite chain at the attribute table with positions on the screen.
  void RandomSprites() {
    const uint32_t n = 1 + Any() % 80;
    for (uint32_t k = 0; k < n; ++k) {
      const uint32_t a = Vdp.Spr_Att_Table + 8 * k;
      uint32_t link = k + 1 < n ? k + 1 : 0;
      if (Chance(3)) link = Any() & 0x7F;
      const int y = static_cast<int>(Any() % 290) - 35;
      int x = static_cast<int>(Any() % 400) - 40;
      if (Chance(4)) x = -128;  // masking
      SetVWord(a, static_cast<uint32_t>(y + 128) | (Any() & 0xFC00));
      SetVWord(a + 2, (Any() & 0xFF00) | link);
      SetVWord(a + 4, Any());
      SetVWord(a + 6, static_cast<uint32_t>(x + 128) & 0x1FF);
    }
  }
  void RandomScene() {
    RandomVram();
    for (auto& w : CramVsram.Cram) w = static_cast<uint16_t>(Any());
    for (auto& w : CramVsram.Vsram) w = static_cast<uint16_t>(Chance(30) ? Any() : Any() & 0x3F);
    for (auto& w : LockedCram) w = static_cast<uint16_t>(Any());
    for (uint32_t r = 0; r < 24; ++r) VdpSetRegister(r, Any() & 0xFF);
    VdpSetRegister(1, (Any() & 0xBF) | (Chance(92) ? 0x40 : 0));
    // Mostly H40 or H32 as games set them, sometimes any bits.
    uint32_t set4 = Any() & 0xFF;
    if (Chance(70)) set4 = (set4 & 0x7E) | (Chance(60) ? 0x81 : 0);
    if (Chance(50)) set4 &= ~4u;  // interlace mode 2 in half the scenes
    VdpSetRegister(12, set4);
    // Registers 3 and 5 follow register 12 bits; write them again.
    VdpSetRegister(3, Any() & 0xFF);
    VdpSetRegister(5, Any() & 0xFF);
    if (Chance(40)) VdpSetRegister(17, 0);
    if (Chance(40)) VdpSetRegister(18, 0);
    if (Chance(80)) RandomSprites();
    VdpRenderOptionsRecord o{};
    o.SpriteLimit = Switch(1), o.SpritesBoxing = Chance(10) ? 1 : 0;
    o.ScrollALow = Switch(1), o.ScrollBLow = Switch(1), o.ScrollAHigh = Switch(1);
    o.ScrollBHigh = Switch(1), o.SpritesLow = Switch(1), o.SpritesHigh = Switch(1);
    o.AlwaysShowSprites = Chance(8) ? static_cast<int>(Any() % 3) : 0;
    o.SwapScrollA = Switch(0), o.SwapScrollB = Switch(0), o.SwapSprites = Switch(0);
    o.ScrollA = Switch(1), o.ScrollB = Switch(1), o.Sprites = Switch(1);
    o.LockPalette = Chance(10) ? 1 : 0;
    if (Chance(3)) o.ScrollALow = 2;  // bit 0 clear: off
    VdpRenderOptions = o;
    Vdp.Lines_Visible = Chance(80) ? 224 : 240;
    Vdp.Status = Any() & 0x9F;
    Vdp.SpriteDirty = Chance(90) ? 1 : Any() & 3;
    // Whatever an earlier frame left in the buffers.
    for (auto& w : VdpLineBuffer) w = static_cast<uint16_t>(Any());
    for (auto& w : FrameBuffer16) w = static_cast<uint16_t>(Any());
    for (auto& w : FrameBuffer32) w = Any();
    SystemFlags.RenderPending = Chance(50) ? 1 : 0;
    // A plane width mask that no register value gives (a loaded state can
    // hold any): the column counter then wraps a step at a time.
    if (Chance(4)) Vdp.Scr_Col_Mask = Any() & 0x7F;
  }

  // Changes a game could make between two lines; the same rng stream drives
  // both renderers.
  static void BetweenLines(std::mt19937& events) {
    auto any = [&events] { return static_cast<uint32_t>(events()); };
    const uint32_t e = any() % 100;
    if (e < 4) {
      for (uint32_t i = any() % 16; i > 0; --i) SetVByte(any(), any());
      Vdp.SpriteDirty = 1;
    } else if (e < 7) {
      // A sprite moved or resized in the table.
      const uint32_t a = Vdp.Spr_Att_Table + 8 * (any() % 24);
      SetVWord(a + 2 * (any() & 3), any());
      Vdp.SpriteDirty = 1;
    } else if (e < 9) {
      VdpSetRegister(5, any() & 0xFF);
    } else if (e < 10) {
      VdpSetRegister(12, any() & 0xFF);
    } else if (e < 11) {
      VdpSetRegister(1, any() & 0xFF);
    } else if (e < 13) {
      CramVsram.Vsram[any() % 40] = static_cast<uint16_t>(any());
      CramVsram.Cram[any() % 64] = static_cast<uint16_t>(any());
    } else if (e < 14) {
      VdpSetRegister(11, any() & 0xFF);
      VdpSetRegister(17 + (any() & 1), any() & 0xFF);
    } else if (e < 15) {
      VdpSetRegister(7, any() & 0xFF);
      VdpRenderOptions.LockPalette ^= 1;
    } else if (e < 17) {
      VdpSetRegister(7, any() & 0xFF);  // the backdrop alone
    }
  }

  template <typename Render, typename Compose32, typename Compose16>
  static void RunFrame(uint32_t eventSeed, Outcome& out, Render render, Compose32 compose32,
                       Compose16 compose16) {
    std::mt19937 events(eventSeed);
    const uint32_t count = Vdp.Lines_Visible;
    for (uint32_t l = 0; l < count; ++l) {
      BetweenLines(events);
      Vdp.Line_Num = l;
      render();
      out.perLine.push_back(Vdp.Status);
      out.perLine.push_back(VdpLineSprites.Count);
      for (uint32_t i = 0; i < VdpLineSprites.Count && i < 80; ++i)
        out.perLine.push_back(VdpLineSprites.Index[i]);
    }
    compose32();
    compose16();
    out.end->Take();
  }

  // The reference renderer's frame: every line drawn, then composed into
  // one pixel depth; what it leaves into want.
  static void ReferenceFrame(bool depth32, Outcome& want) {
    for (uint32_t l = 0; l < Vdp.Lines_Visible; ++l) {
      Vdp.Line_Num = l;
      vdp_reference::RenderLine();
    }
    depth32 ? vdp_reference::ComposeFrame32() : vdp_reference::ComposeFrame16();
    want.end->Take();
  }

  // Colour tables whose every entry differs (each colour code shows apart).
  static void DistinctColorTables() {
    for (uint32_t i = 0; i < 32768; ++i) {
      ColorTable32[i] = i * 0x9E3779B1u;
      ColorTable16[i] = static_cast<uint16_t>(i * 0x2545u + 7);
    }
    ++ColorTablesEpoch;
  }

  static void ExpectSame(const Outcome& want, const Outcome& got, int scene) {
    ASSERT_EQ(want.perLine, got.perLine) << "scene " << scene;
    const Snapshot& a = *want.end;
    const Snapshot& b = *got.end;
    for (int i = 0; i < kLineBufferWidth * kLineBufferLines; ++i) {
      ASSERT_EQ(a.lineBuffer[i], b.lineBuffer[i])
          << "scene " << scene << " line " << i / kLineBufferWidth << " position "
          << i % kLineBufferWidth;
    }
    ASSERT_EQ(0, std::memcmp(a.frame32, b.frame32, sizeof a.frame32)) << "scene " << scene;
    ASSERT_EQ(0, std::memcmp(a.frame16, b.frame16, sizeof a.frame16)) << "scene " << scene;
    ASSERT_EQ(0, std::memcmp(&a.spriteList, &b.spriteList, sizeof a.spriteList))
        << "scene " << scene;
    ASSERT_EQ(a.vdp.Status, b.vdp.Status) << "scene " << scene;
    ASSERT_EQ(a.vdp.SpriteDirty, b.vdp.SpriteDirty) << "scene " << scene;
  }
};

TEST_F(VdpRenderDifferential, RandomFramesMatchTheReference) {
  DistinctColorTables();
  auto start = std::make_unique<Snapshot>();
  constexpr int kScenes = 1500;
  for (int scene = 0; scene < kScenes; ++scene) {
    rng_.seed(0x5EED0000u + static_cast<uint32_t>(scene));
    RandomScene();
    start->Take();
    const uint32_t eventSeed = Any();
    Outcome want, got;
    RunFrame(eventSeed, want, vdp_reference::RenderLine, vdp_reference::ComposeFrame32,
             vdp_reference::ComposeFrame16);
    start->Restore();
    // Every vector form the host has, in turn.
    UseForm(scene % FormCount());
    RunFrame(eventSeed, got, VdpRenderLine, VdpComposeFrame32, VdpComposeFrame16);
    ExpectSame(want, got, scene);
    if (HasFatalFailure()) return;
  }
}

// Crafted plane and window layouts at every vector level against the
// reference: each screen width, interlace mode 2, shadow/highlight, full and
// column V-scroll, every plane width (and a plane size no game sets, whose
// rows wrap at VRAM's end), the window on either side and at its edges, a
// window table whose rows wrap at VRAM's end, and each priority hidden; every
// line has its own H-scroll words, so that both fine scroll parities and
// every first column are drawn. Tables at addresses no register gives (a
// loaded state can hold any) make rows straddle VRAM's end.
struct PlaneLayout {
  const char* name;
  uint32_t set4;              // register 12
  uint32_t mode;              // register 11
  uint32_t size;              // register 16
  uint32_t windowH, windowV;  // registers 17 and 18
  uint32_t window;            // register 3
  uint32_t planeB;            // register 4
  int scrollALow, scrollAHigh, scrollBLow, scrollBHigh;
  uint32_t planeBTable = 0, windowTable = 0;  // set after the registers when not 0
};
constexpr PlaneLayout kPlaneLayouts[] = {
    {"H40 full V-scroll", 0x81, 0x03, 0x01, 0x00, 0x00, 0x2C, 0x07, 1, 1, 1, 1},
    {"H40 column V-scroll", 0x81, 0x07, 0x01, 0x00, 0x00, 0x2C, 0x07, 1, 1, 1, 1},
    {"H32 column V-scroll, 32 wide", 0x00, 0x07, 0x00, 0x00, 0x00, 0x2C, 0x07, 1, 1, 1, 1},
    {"H40 128 wide", 0x81, 0x03, 0x03, 0x00, 0x00, 0x2C, 0x07, 1, 1, 1, 1},
    {"H40 column V-scroll, 128 wide", 0x81, 0x07, 0x03, 0x00, 0x00, 0x2C, 0x07, 1, 1, 1, 1},
    {"rows past VRAM's end", 0x81, 0x03, 0x33, 0x00, 0x00, 0x2C, 0x07, 1, 1, 1, 1},
    {"column rows past VRAM's end", 0x81, 0x07, 0x33, 0x00, 0x00, 0x2C, 0x07, 1, 1, 1, 1},
    {"interlace mode 2", 0x87, 0x03, 0x01, 0x00, 0x00, 0x2C, 0x07, 1, 1, 1, 1},
    {"interlace mode 2, column V-scroll", 0x87, 0x07, 0x01, 0x00, 0x00, 0x2C, 0x07, 1, 1, 1, 1},
    {"shadow/highlight", 0x89, 0x07, 0x01, 0x85, 0x04, 0x2C, 0x07, 1, 1, 1, 1},
    {"shadow/highlight, interlace", 0x8F, 0x03, 0x01, 0x03, 0x8A, 0x2C, 0x07, 1, 1, 1, 1},
    {"window right of cell 10", 0x81, 0x07, 0x01, 0x85, 0x00, 0x2C, 0x07, 1, 1, 1, 1},
    {"window left of cell 6, below row 20", 0x81, 0x03, 0x01, 0x03, 0x94, 0x2C, 0x07, 1, 1, 1, 1},
    {"window one cell on the left", 0x00, 0x07, 0x00, 0x01, 0x00, 0x2C, 0x07, 1, 1, 1, 1},
    {"window past the right edge", 0x81, 0x03, 0x01, 0x1F, 0x05, 0x2C, 0x07, 1, 1, 1, 1},
    {"window rows past VRAM's end", 0x81, 0x03, 0x01, 0x00, 0x1F, 0x3E, 0x07, 1, 1, 1, 1},
    {"H32 window rows past VRAM's end", 0x00, 0x03, 0x00, 0x8A, 0x1F, 0x3F, 0x07, 1, 1, 1, 1},
    {"low priorities hidden", 0x81, 0x07, 0x01, 0x85, 0x04, 0x2C, 0x07, 0, 1, 0, 1},
    {"high priorities hidden", 0x89, 0x07, 0x01, 0x85, 0x04, 0x2C, 0x07, 1, 0, 1, 0},
    {"plane B table at 0x2000 in a wide plane", 0x81, 0x07, 0x03, 0x00, 0x00, 0x2C, 0x01, 1, 1, 1,
     1},
    {"plane B rows straddling VRAM's end", 0x81, 0x03, 0x01, 0x00, 0x00, 0x2C, 0x07, 1, 1, 1, 1,
     0xFFC4},
    {"column plane B rows straddling VRAM's end", 0x81, 0x07, 0x03, 0x00, 0x00, 0x2C, 0x07, 1, 1, 1,
     1, 0xFF62},
    {"window rows straddling VRAM's end", 0x81, 0x03, 0x01, 0x00, 0x1F, 0x2C, 0x07, 1, 1, 1, 1, 0,
     0xFFC0},
    {"window right part straddling VRAM's end", 0x81, 0x03, 0x01, 0x8A, 0x00, 0x2C, 0x07, 1, 1, 1,
     1, 0, 0xFFC0},
};

TEST_F(VdpRenderDifferential, PlaneLayoutsMatchTheReferenceAtEveryLevel) {
  auto start = std::make_unique<Snapshot>();
  for (const PlaneLayout& c : kPlaneLayouts) {
    rng_.seed(0x91A40000u);
    RandomVram();
    for (auto& w : CramVsram.Cram) w = static_cast<uint16_t>(Any());
    for (auto& w : CramVsram.Vsram) w = static_cast<uint16_t>(Any() & 0x7FF);
    VdpSetRegister(1, 0x44);
    VdpSetRegister(2, 0x30);  // plane A at 0xC000
    VdpSetRegister(3, c.window);
    VdpSetRegister(4, c.planeB);
    VdpSetRegister(5, 0x6C);  // sprites at 0xD800
    VdpSetRegister(12, c.set4);
    VdpSetRegister(3, c.window);
    VdpSetRegister(5, 0x6C);
    VdpSetRegister(7, 0x00);
    VdpSetRegister(11, c.mode);
    VdpSetRegister(13, 0x37);  // H-scroll at 0xDC00
    VdpSetRegister(16, c.size);
    VdpSetRegister(17, c.windowH);
    VdpSetRegister(18, c.windowV);
    if (c.planeBTable) Vdp.ScrB_Table = c.planeBTable;
    if (c.windowTable) Vdp.Win_Table = c.windowTable;
    SetVWord(0xD800, 0);  // one sprite, off the screen
    SetVWord(0xD802, 0);
    for (uint32_t l = 0; l < 256; ++l) {
      SetVWord(0xDC00 + 4 * l, Any());
      SetVWord(0xDC02 + 4 * l, Any());
    }
    VdpRenderOptionsRecord o{};
    o.SpriteLimit = 1, o.SpritesLow = 1, o.SpritesHigh = 1, o.Sprites = 1;
    o.ScrollA = 1, o.ScrollB = 1;
    o.ScrollALow = c.scrollALow, o.ScrollAHigh = c.scrollAHigh;
    o.ScrollBLow = c.scrollBLow, o.ScrollBHigh = c.scrollBHigh;
    VdpRenderOptions = o;
    Vdp.Lines_Visible = 224;
    Vdp.SpriteDirty = 1;
    start->Take();
    auto frame = [](Outcome& out, auto render) {
      for (uint32_t l = 0; l < Vdp.Lines_Visible; ++l) {
        Vdp.Line_Num = l;
        render();
        out.perLine.push_back(Vdp.Status);
      }
      out.end->Take();
    };
    Outcome want;
    frame(want, vdp_reference::RenderLine);
    for (int level = 0; level < FormCount(); ++level) {
      start->Restore();
      UseForm(level);
      Outcome got;
      frame(got, VdpRenderLine);
      SCOPED_TRACE(testing::Message() << c.name << ", vector level " << level);
      ExpectSame(want, got, 0);
      if (HasFatalFailure()) return;
    }
  }
}

// The sprite-list upkeep alone, then the layers drawn without it (as the 32X
// renderer calls them), several frames in a row, so that line lists kept from
// an earlier rebuild are used across frames and partial updates.
TEST_F(VdpRenderDifferential, LayersAfterUpkeepAcrossFramesMatchTheReference) {
  auto start = std::make_unique<Snapshot>();
  for (int scene = 0; scene < 200; ++scene) {
    rng_.seed(0xF00D0000u + static_cast<uint32_t>(scene));
    RandomScene();
    VdpSetRegister(1, Vdp.Set2 | 0x40);
    start->Take();
    const uint32_t eventSeed = Any();
    auto frames = [eventSeed](Outcome& out, auto upkeep, auto layers) {
      std::mt19937 events(eventSeed);
      for (int frame = 0; frame < 3; ++frame) {
        if (frame == 0 || events() % 2) Vdp.SpriteDirty |= 1;
        for (uint32_t l = 0; l < 224; ++l) {
          BetweenLines(events);
          upkeep((Vdp.Set4 & 4) != 0);
          uint16_t* line = VdpLineBuffer + LineOffsetTable[l];
          layers(line, l, (Vdp.Set4 & 8) != 0, (Vdp.Set4 & 4) != 0);
          out.perLine.push_back(Vdp.Status);
          out.perLine.push_back(VdpLineSprites.Count);
        }
      }
      out.end->Take();
    };
    Outcome want, got;
    frames(want, vdp_reference::SpriteListUpkeep, vdp_reference::DrawLineLayers);
    start->Restore();
    frames(got, VdpSpriteListUpkeep, VdpDrawLineLayers);
    ExpectSame(want, got, scene);
    if (HasFatalFailure()) return;
  }
}

// Dense sprites over the reference, several frames in a row at every vector
// level: up to 80 records of every size and flip crowded into a band of
// lines (past the cell limit, overflowing), masks among them, sprites
// overlapping (collisions), off both edges, in H32 and H40, interlace mode
// 2 and shadow/highlight mode (colours 14 and 15 of palette 3 as
// operators); between frames the table is rebuilt unchanged, partly moved,
// or only its X words change, so that lines take their kept choices or
// choose again.
TEST_F(VdpRenderDifferential, DenseSpritesAcrossFramesMatchTheReference) {
  auto start = std::make_unique<Snapshot>();
  for (int scene = 0; scene < 240; ++scene) {
    rng_.seed(0xD5E50000u + static_cast<uint32_t>(scene));
    RandomScene();
    VdpSetRegister(1, Vdp.Set2 | 0x40);
    const bool sh = Chance(50), interlace = Chance(30), h40 = Chance(70);
    VdpSetRegister(12, (h40 ? 0x81 : 0) | (sh ? 0x08 : 0) | (interlace ? 0x06 : 0));
    VdpSetRegister(5, Any() & 0xFF);
    const uint32_t n = 20 + Any() % 61;
    const int band = 8 + static_cast<int>(Any() % 40);
    for (uint32_t k = 0; k < n; ++k) {
      const uint32_t a = Vdp.Spr_Att_Table + 8 * k;
      int x = static_cast<int>(Any() % 360) - 32;
      if (Chance(5)) x = -128;
      const int y = static_cast<int>(Any() % static_cast<uint32_t>(band)) - 8;
      const uint32_t yWord = static_cast<uint32_t>((interlace ? 2 * y : y) + 128) & 0x3FF;
      SetVWord(a, yWord);
      SetVWord(a + 2, (Any() & 0x0F00) | (k + 1 < n ? k + 1 : 0));
      SetVWord(a + 4, (Any() & 0xF800) | (Any() % 0x700));
      SetVWord(a + 6, static_cast<uint32_t>(x + 128) & 0x1FF);
    }
    // Patterns whose pixels are mostly opaque, often the operator colours.
    for (uint32_t b = 0; b < 0xE000; ++b) {
      if (Chance(30)) SetVByte(b, Chance(50) ? 0xEF : 0xFE);
    }
    VdpRenderOptions.SpriteLimit = Chance(80) ? 1 : 0;
    VdpRenderOptions.SpritesBoxing = 0;
    VdpRenderOptions.Sprites = 1;
    Vdp.SpriteDirty = 1;
    start->Take();
    const uint32_t eventSeed = Any();
    auto frames = [eventSeed](Outcome& out, auto render) {
      std::mt19937 events(eventSeed);
      for (int frame = 0; frame < 3; ++frame) {
        const uint32_t e = events() % 4;
        if (e == 1) {
          Vdp.SpriteDirty = 1;
        } else if (e == 2) {
          // A few records moved or resized.
          for (int i = 0; i < 3; ++i) SetVWord(Vdp.Spr_Att_Table + 8 * (events() % 24) + 2 * (events() % 3), events());
          Vdp.SpriteDirty = 1;
        } else if (e == 3) {
          // Only the X words: a partial update.
          for (int i = 0; i < 4; ++i) SetVWord(Vdp.Spr_Att_Table + 8 * (events() % 40) + 6, events() & 0x1FF);
          Vdp.SpriteDirty |= 2;
        }
        for (uint32_t l = 0; l < 64; ++l) {
          Vdp.Line_Num = l;
          render();
          out.perLine.push_back(Vdp.Status);
          out.perLine.push_back(VdpLineSprites.Count);
          for (uint32_t i = 0; i < VdpLineSprites.Count && i < 80; ++i) out.perLine.push_back(VdpLineSprites.Index[i]);
        }
      }
      out.end->Take();
    };
    Outcome want, got;
    frames(want, vdp_reference::RenderLine);
    start->Restore();
    UseForm(scene % FormCount());
    frames(got, VdpRenderLine);
    ExpectSame(want, got, scene);
    if (HasFatalFailure()) return;
  }
}

// Lines with the same records on them choose the same sprites, unless what
// else the choice reads changed between them: each case makes one change
// between lines 3 and 4 of eight lines that all hold the same records (nine
// of four cells and one of two: past the limit of a line 32 cells wide, not
// past that of one 40 wide).
TEST_F(VdpRenderDifferential, LinesWithTheSameRecordsFollowWhatChangedBetweenThem) {
  enum Change { kNothing, kOverflowRead, kLimitSwitched, kNarrower, kMasked, kUnmasked, kOffScreen, kH32, kH40 };
  const Change changes[] = {kNothing, kOverflowRead, kLimitSwitched, kNarrower, kMasked,
                            kUnmasked, kOffScreen, kH32, kH40};
  auto start = std::make_unique<Snapshot>();
  for (const Change change : changes) {
    for (const bool h40 : {false, true}) {
      rng_.seed(0x5A3E0000u + static_cast<uint32_t>(change) * 2 + (h40 ? 1 : 0));
      RandomScene();
      VdpSetRegister(1, Vdp.Set2 | 0x40);
      VdpSetRegister(12, h40 ? 0x81 : 0);
      VdpSetRegister(5, 0x60);  // attribute table at 0xC000
      VdpRenderOptions = VdpRenderOptionsRecord{};
      // Ten records over lines 0-31, the third a mask when the case takes
      // one away.
      for (uint32_t k = 0; k < 10; ++k) {
        const uint32_t a = Vdp.Spr_Att_Table + 8 * k;
        SetVWord(a, 128);
        SetVWord(a + 2, (k == 9 ? 0x0700 : 0x0F00) | (k + 1 < 10 ? k + 1 : 0));
        SetVWord(a + 4, Any() & 0xFFFF);
        SetVWord(a + 6, change == kUnmasked && k == 2 ? 0 : 128 + 24 * k);
      }
      Vdp.SpriteDirty = 1;
      Vdp.Status = 0;
      start->Take();
      auto lines = [change](Outcome& out, auto render) {
        for (uint32_t l = 0; l < 8; ++l) {
          if (l == 4) {
            const uint32_t t = Vdp.Spr_Att_Table;
            switch (change) {
              case kNothing: break;
              case kOverflowRead: Vdp.Status &= ~kVdpStatusOverflow; break;
              case kLimitSwitched: VdpRenderOptions.SpriteLimit = 0; break;
              case kNarrower: SetVWord(t + 8 * 4 + 2, 0x0305), Vdp.SpriteDirty = 1; break;  // 1 cell
              case kMasked: SetVWord(t + 8 * 2 + 6, 0), Vdp.SpriteDirty = 1; break;
              case kUnmasked: SetVWord(t + 8 * 2 + 6, 128 + 48), Vdp.SpriteDirty = 1; break;
              case kOffScreen: SetVWord(t + 8 * 5 + 6, 128 + 300), Vdp.SpriteDirty = 1; break;
              case kH32: VdpSetRegister(12, 0); break;
              case kH40: VdpSetRegister(12, 0x81); break;
            }
          }
          Vdp.Line_Num = l;
          render();
          out.perLine.push_back(Vdp.Status & kVdpStatusOverflow);
          out.perLine.push_back(VdpLineSprites.Count);
          for (uint32_t i = 0; i < VdpLineSprites.Count && i < 80; ++i) out.perLine.push_back(VdpLineSprites.Index[i]);
        }
        out.end->Take();
      };
      Outcome want;
      lines(want, vdp_reference::RenderLine);
      for (int level = 0; level < FormCount(); ++level) {
        start->Restore();
        UseForm(level);
        Outcome got;
        lines(got, VdpRenderLine);
        ExpectSame(want, got, static_cast<int>(change) * 10 + level);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// The tail over any pixel words, every flag bit and index included.
TEST_F(VdpRenderDifferential, TailMatchesTheReferenceOnAnyWords) {
  std::vector<uint16_t> a(kLineBufferWidth), b(kLineBufferWidth);
  for (int round = 0; round < 3000; ++round) {
    rng_.seed(0x7A110000u + static_cast<uint32_t>(round));
    for (auto& w : CramVsram.Cram) w = static_cast<uint16_t>(Any());
    for (auto& w : LockedCram) w = static_cast<uint16_t>(Any());
    VdpRenderOptions.LockPalette = static_cast<int>(Any() % 4);
    VdpSetRegister(7, Any() & 0xFF);
    VdpSetRegister(12, Chance(50) ? 0x81 : (Any() & 0xFF));
    for (auto& w : a) w = static_cast<uint16_t>(Chance(50) ? Any() : Any() & 0x3FF);
    const std::vector<uint16_t> words = a;
    vdp_reference::ConvertLineColors(a.data());
    for (int level = 0; level <= VdpHostSimdLevel(); ++level) {
      VdpSimdLevel = level;
      b = words;
      VdpConvertLineColors(b.data());
      ASSERT_EQ(a, b) << "round " << round << " vector level " << level;
    }
  }
}

// The frame as the frame function draws it (each line written into the frame
// buffer as it is drawn, the frame's end adding the borders) against the
// reference renderer and composition, in both pixel depths, with colour
// tables whose flag bits (12-14) change every entry, change none, or change
// them as the shell's tables do (some flag combinations alike; the top byte
// the same everywhere), and with the line cache off or on (a frame's lines
// are then each drawn once into the cache).
TEST_F(VdpRenderDifferential, FramesDrawnAtLinesMatchTheReference) {
  auto colorTables = [](int kind) {
    for (uint32_t i = 0; i < 32768; ++i) {
      const uint32_t e = kind == 1 ? i & 0x0FFF : i;
      ColorTable32[i] = e * 0x9E3779B1u;
      ColorTable16[i] = static_cast<uint16_t>(e * 0x2545u + 7);
    }
    if (kind == 2) BuildColorTables();
    ++ColorTablesEpoch;
  };
  const VdpShortcutsRecord saved = VdpShortcuts;
  VdpShortcuts.ComposeAtLine = true;
  VdpShortcuts.LineCache = false;
  auto start = std::make_unique<Snapshot>();
  auto none = [] {};
  for (int scene = 0; scene < 300; ++scene) {
    rng_.seed(0xA7E10000u + static_cast<uint32_t>(scene));
    colorTables(scene / 6 % 3);
    RandomScene();
    start->Take();
    const uint32_t eventSeed = Any();
    const bool depth32 = (scene & 1) == 0;
    Outcome want, got;
    if (depth32)
      RunFrame(eventSeed, want, vdp_reference::RenderLine, vdp_reference::ComposeFrame32, none);
    else
      RunFrame(eventSeed, want, vdp_reference::RenderLine, none, vdp_reference::ComposeFrame16);
    start->Restore();
    UseForm((scene >> 1) % FormCount());
    VdpShortcuts.LineCache = scene / 24 % 2 == 1;
    VdpLineCacheForget();
    auto atLine = [depth32] { VdpRenderFrameLine(depth32); };
    auto finish = [depth32] { VdpFinishFrame(depth32); };
    if (depth32)
      RunFrame(eventSeed, got, atLine, finish, none);
    else
      RunFrame(eventSeed, got, atLine, none, finish);
    ExpectSame(want, got, scene);
    if (HasFatalFailure()) break;
  }
  VdpShortcuts = saved;
}

// Frames drawn at lines one after another, so that lines whose colour codes
// the frame path left for later are drawn again in the next frame: between
// the frames the width, the trim, the display, the palette, the pixel depth,
// the vector level and the line cache change. Every frame's pixels, status
// and chosen sprites against the reference's; after the last, the line
// buffer, and the picture composed again once the palette changed (as a
// redraw of the screen composes it).
TEST_F(VdpRenderDifferential, FramesAtLinesInARowMatchTheReference) {
  DistinctColorTables();
  const VdpShortcutsRecord saved = VdpShortcuts;
  VdpShortcuts.ComposeAtLine = true;
  constexpr int kFrames = 5;
  struct Frames {
    std::vector<uint32_t> perLine, status;
    std::vector<uint32_t> frame32;
    std::vector<uint16_t> frame16;
    Outcome end;
  };
  // ours: the frame path (else the reference), driven by the same events.
  auto run = [](uint32_t seed, bool ours, Frames& out) {
    std::mt19937 events(seed);
    auto any = [&events] { return static_cast<uint32_t>(events()); };
    for (int f = 0; f < kFrames; ++f) {
      const uint32_t change = any() % 6;
      if (change == 0) VdpSetRegister(12, Vdp.Set4 ^ 0x81);  // H40 and H32
      if (change == 1) VdpSetRegister(1, Vdp.Set2 ^ 0x40);   // the display
      if (change == 2) Vdp.H_Trim = any() % 41;               // as a loaded state may hold
      if (change == 3) CramVsram.Cram[any() % 64] = static_cast<uint16_t>(any());
      const bool depth32 = (any() & 3) != 0;
      const int level = static_cast<int>(any() % FormCount());
      const bool cache = any() % 4 == 0;
      if (ours) {
        UseForm(level);
        VdpShortcuts.LineCache = cache;
      }
      Vdp.SpriteDirty = 1;
      for (uint32_t l = 0; l < Vdp.Lines_Visible; ++l) {
        BetweenLines(events);
        Vdp.Line_Num = l;
        ours ? VdpRenderFrameLine(depth32) : vdp_reference::RenderLine();
        out.perLine.push_back(Vdp.Status);
        out.perLine.push_back(VdpLineSprites.Count);
      }
      if (ours)
        VdpFinishFrame(depth32);
      else
        depth32 ? vdp_reference::ComposeFrame32() : vdp_reference::ComposeFrame16();
      out.status.push_back(Vdp.Status);
      if (depth32)
        out.frame32.insert(out.frame32.end(), FrameBuffer32, FrameBuffer32 + kLineBufferWidth * kLineBufferLines);
      else
        out.frame16.insert(out.frame16.end(), FrameBuffer16, FrameBuffer16 + kLineBufferWidth * kLineBufferLines);
    }
    for (auto& w : CramVsram.Cram) w = static_cast<uint16_t>(any());
    if (ours) {
      VdpComposeFrame32();
      VdpComposeFrame16();
    } else {
      vdp_reference::ComposeFrame32();
      vdp_reference::ComposeFrame16();
    }
    out.end.end->Take();
  };
  auto start = std::make_unique<Snapshot>();
  for (int scene = 0; scene < 60; ++scene) {
    rng_.seed(0xD0E50000u + static_cast<uint32_t>(scene));
    RandomScene();
    if (Chance(80)) VdpSetRegister(1, Vdp.Set2 | 0x40);
    start->Take();
    const uint32_t seed = Any();
    Frames want, got;
    run(seed, false, want);
    start->Restore();
    VdpLineCacheForget();
    run(seed, true, got);
    VdpSimdLevel = VdpHostSimdLevel();
    VdpShortcuts.VectorLayers = true;
    ASSERT_EQ(want.perLine, got.perLine) << "scene " << scene;
    ASSERT_EQ(want.status, got.status) << "scene " << scene;
    ASSERT_TRUE(want.frame32 == got.frame32) << "scene " << scene;
    ASSERT_TRUE(want.frame16 == got.frame16) << "scene " << scene;
    ExpectSame(want.end, got.end, scene);
    if (HasFatalFailure()) break;
  }
  VdpShortcuts = saved;
}

// A palette changed on every line (raster colours: some entries and the
// backdrop register written between lines), drawn at lines at every vector
// level, in both depths, with the shared tables by digit on and off, over
// colour tables of three kinds: the shell's, tables whose bytes follow
// digits of the colour as the shell's do but by other functions for each
// flag combination (some combinations alike), and tables whose bytes follow
// no digit. Every frame against the reference's.
TEST_F(VdpRenderDifferential, PalettesChangedOnEveryLineMatchTheReference) {
  enum Table { kShell, kOtherDigits, kNoDigits };
  auto colorTables = [](Table kind) {
    if (kind == kShell) {
      BuildColorTables();
    } else {
      for (uint32_t i = 0; i < 32768; ++i) {
        const uint32_t d0 = (i >> 1) & 7, d1 = (i >> 5) & 7, d2 = (i >> 9) & 7, f = (i >> 12) & 7;
        const uint32_t g = f == 4 ? 0 : f;  // flags 0 and 4 alike
        ColorTable32[i] = kind == kNoDigits ? i * 0x9E3779B1u
                                            : (d2 * 29 + g * 7) | (d1 * 31 + g * 5) << 8 |
                                                  ((d0 * 17 + g) & 0xFF) << 16 | (255 - d0 * 3 - g) << 24;
        ColorTable16[i] = static_cast<uint16_t>(i * 0x2545u + 7);
      }
    }
    ++ColorTablesEpoch;
  };
  const VdpShortcutsRecord saved = VdpShortcuts;
  VdpShortcuts.ComposeAtLine = true;
  VdpShortcuts.LineCache = false;
  auto start = std::make_unique<Snapshot>();
  for (int scene = 0; scene < 48; ++scene) {
    rng_.seed(0x9A1E7000u + static_cast<uint32_t>(scene));
    colorTables(static_cast<Table>(scene % 3));
    RandomScene();
    Vdp.Set2 |= 0x40;  // the display on
    VdpRenderOptions.LockPalette = 0;
    start->Take();
    const uint32_t seed = Any();
    const bool depth32 = (scene / 3) % 2 == 0;
    auto frame = [&](bool ours, Outcome& out) {
      std::mt19937 events(seed);
      for (uint32_t l = 0; l < Vdp.Lines_Visible; ++l) {
        for (uint32_t k = 1 + events() % 6; k > 0; --k)
          CramVsram.Cram[events() % 64] = static_cast<uint16_t>(events());
        if (events() % 4 == 0) VdpSetRegister(7, events() & 0x3F);
        Vdp.Line_Num = l;
        ours ? VdpRenderFrameLine(depth32) : vdp_reference::RenderLine();
      }
      if (ours)
        VdpFinishFrame(depth32);
      else
        depth32 ? vdp_reference::ComposeFrame32() : vdp_reference::ComposeFrame16();
      out.end->Take();
    };
    Outcome want;
    frame(false, want);
    for (int level = 0; level <= VdpHostSimdLevel(); ++level) {
      for (const bool shared : {false, true}) {
        start->Restore();
        VdpSimdLevel = level;
        VdpShortcuts.SharedDigitTables = shared;
        Outcome got;
        frame(true, got);
        ExpectSame(want, got, 100 * scene + 10 * level + shared);
        if (HasFatalFailure()) break;
      }
      if (HasFatalFailure()) break;
    }
    VdpSimdLevel = VdpHostSimdLevel();
    if (HasFatalFailure()) break;
  }
  VdpShortcuts = saved;
}

// A still picture (the same palette throughout, so the line output keeps its
// table of frame pixels) drawn at lines again and again while the colour
// tables change between the frames, as the shell's colour settings change
// them: every frame's pixels follow the tables of that frame, at every
// vector level, in both pixel depths.
TEST_F(VdpRenderDifferential, StillFramesDrawnAtLinesFollowChangedColourTables) {
  enum Table { kAllDiffer, kFlagBlind, kShell };
  auto colorTables = [](Table kind) {
    for (uint32_t i = 0; i < 32768; ++i) {
      const uint32_t e = kind == kFlagBlind ? i & 0x0FFF : i;
      ColorTable32[i] = e * 0x9E3779B1u;
      ColorTable16[i] = static_cast<uint16_t>(e * 0x2545u + 7);
    }
    if (kind == kShell) BuildColorTables();
    ++ColorTablesEpoch;
  };
  const Table sequence[] = {kAllDiffer, kFlagBlind, kShell, kFlagBlind, kAllDiffer, kShell};
  const VdpShortcutsRecord saved = VdpShortcuts;
  VdpShortcuts.ComposeAtLine = true;
  VdpShortcuts.LineCache = false;
  auto start = std::make_unique<Snapshot>();
  for (int scene = 0; scene < 2 * (VdpHostSimdLevel() + 1) * 2; ++scene) {
    rng_.seed(0x5717C000u + static_cast<uint32_t>(scene));
    RandomScene();
    Vdp.Set2 |= 0x40;  // the display on
    start->Take();
    const bool depth32 = (scene & 1) == 0;
    VdpSimdLevel = (scene >> 1) % (VdpHostSimdLevel() + 1);
    int round = 0;
    for (Table kind : sequence) {
      colorTables(kind);
      Outcome want, got;
      start->Restore();
      ReferenceFrame(depth32, want);
      start->Restore();
      VdpLineCacheForget();
      for (uint32_t l = 0; l < Vdp.Lines_Visible; ++l) {
        Vdp.Line_Num = l;
        VdpRenderFrameLine(depth32);
      }
      VdpFinishFrame(depth32);
      got.end->Take();
      ExpectSame(want, got, 100 * scene + round++);
      if (HasFatalFailure()) break;
    }
    if (HasFatalFailure()) break;
  }
  VdpShortcuts = saved;
}

// The frame's end over lines reached in each of the ways a frame's lines
// are: drawn and converted without being written into the frame (the frame
// end composes them), written as they are drawn, and drawn then written
// through LineToFrame (as the line cache does: columns 328-335 written
// too, which the frame end blanks). Against the reference lines and
// composition over a frame buffer full of stale pixels, at every vector
// level, in both pixel depths, for frames of either width.
TEST_F(VdpRenderDifferential, FrameEndOverLinesReachedEveryWayMatchesTheReference) {
  DistinctColorTables();
  const VdpShortcutsRecord saved = VdpShortcuts;
  VdpShortcuts.ComposeAtLine = true;
  VdpShortcuts.LineCache = false;
  const auto pending = SystemFlags.RenderPending;
  SystemFlags.RenderPending = 0;  // the frame's width from FrameSet4
  auto start = std::make_unique<Snapshot>();
  int round = 0;
  for (int level = 0; level <= VdpHostSimdLevel(); ++level) {
    for (const bool depth32 : {true, false}) {
      for (const bool wideFrame : {true, false}) {
        rng_.seed(0xF1E50000u + static_cast<uint32_t>(round));
        RandomScene();
        Vdp.Set2 |= 0x40;  // the display on
        VdpSetRegister(12, wideFrame ? (Vdp.Set4 | 0x81) : (Vdp.Set4 & ~0x81u));
        for (uint32_t i = 0; i < kLineBufferWidth * kLineBufferLines; ++i) {
          FrameBuffer32[i] = 0xDEADBEEFu ^ i;
          FrameBuffer16[i] = static_cast<uint16_t>(0xBEEF ^ i);
        }
        start->Take();
        Outcome want, got;
        ReferenceFrame(depth32, want);
        start->Restore();
        VdpSimdLevel = level;
        VdpLineCacheForget();
        for (uint32_t l = 0; l < Vdp.Lines_Visible; ++l) {
          Vdp.Line_Num = l;
          uint16_t* line = VdpLineBuffer + LineOffsetTable[l];
          switch (l % 3) {
            case 0:
              VdpRenderLine();
              break;
            case 1:
              VdpRenderFrameLine(depth32);
              break;
            default:
              VdpDrawLine(line);
              LineToFrame(l, depth32, line);
              break;
          }
        }
        VdpFinishFrame(depth32);
        VdpSimdLevel = VdpHostSimdLevel();
        got.end->Take();
        ExpectSame(want, got, round++);
        if (HasFatalFailure()) break;
      }
      if (HasFatalFailure()) break;
    }
    if (HasFatalFailure()) break;
  }
  SystemFlags.RenderPending = pending;
  VdpShortcuts = saved;
}

// Lines with the display off, written into the frame as they are drawn,
// against the reference line and composition: every vector level, both pixel
// depths, with and without shadow/highlight mode and the locked palette, for
// lines of any width (H40, H32 and the trims a loaded state may hold) in
// frames of either width.
TEST_F(VdpRenderDifferential, BlankLinesDrawnAtLinesMatchTheReferenceForEveryWidth) {
  const VdpShortcutsRecord saved = VdpShortcuts;
  VdpShortcuts.ComposeAtLine = true;
  VdpShortcuts.LineCache = false;
  DistinctColorTables();
  const uint32_t trims[] = {0, 32, 1, 7, 16, 31, 40};
  constexpr uint32_t kLine = 9;
  Vdp.Lines_Visible = 224;
  const auto pending = SystemFlags.RenderPending;
  SystemFlags.RenderPending = 0;  // the frame's width from FrameSet4
  int round = 0;
  for (uint32_t trim : trims) {
    for (const bool shadowHighlight : {false, true}) {
      for (const bool locked : {false, true}) {
        for (const bool wideFrame : {true, false}) {
          ++round;
          rng_.seed(0xB1A00000u + static_cast<uint32_t>(round));
          for (auto& w : CramVsram.Cram) w = static_cast<uint16_t>(Any());
          for (auto& w : LockedCram) w = static_cast<uint16_t>(Any());
          VdpRenderOptions.LockPalette = locked ? 1 : 0;
          VdpSetRegister(1, 0x04);  // display off
          VdpSetRegister(7, Any() & 0xFF);
          VdpSetRegister(12, (shadowHighlight ? 0x08 : 0) | 0x81);
          Vdp.H_Trim = trim;
          FrameSet4 = wideFrame ? 0x81 : 0x00;
          const int border = wideFrame ? 328 : 264;
          uint16_t* const row = VdpLineBuffer + LineOffsetTable[kLine];
          for (int x = 0; x < kLineBufferWidth; ++x) row[x] = static_cast<uint16_t>(Any());
          const std::vector<uint16_t> before(row, row + kLineBufferWidth);
          Vdp.Line_Num = kLine;
          vdp_reference::RenderLine();
          const std::vector<uint16_t> want(row, row + kLineBufferWidth);
          for (int level = 0; level <= VdpHostSimdLevel(); ++level) {
            for (const bool depth32 : {true, false}) {
              VdpSimdLevel = level;
              std::copy(before.begin(), before.end(), row);
              std::fill_n(FrameBuffer32 + LineOffsetTable[kLine], kLineBufferWidth, 0xDEADBEEFu);
              std::fill_n(FrameBuffer16 + LineOffsetTable[kLine], kLineBufferWidth, uint16_t{0xBEEF});
              Vdp.Line_Num = kLine;
              VdpRenderFrameLine(depth32);
              VdpFinishFrame(depth32);
              const std::string where = "trim " + std::to_string(trim) + (shadowHighlight ? " shadow" : "") +
                                        (locked ? " locked" : "") + (wideFrame ? " H40 frame" : " H32 frame") +
                                        " level " + std::to_string(level) + (depth32 ? " 32-bit" : " 16-bit");
              ASSERT_EQ(want, std::vector<uint16_t>(row, row + kLineBufferWidth)) << where;
              const uint32_t* frame32 = FrameBuffer32 + LineOffsetTable[kLine];
              const uint16_t* frame16 = FrameBuffer16 + LineOffsetTable[kLine];
              for (int x = 0; x < kLineBufferWidth; ++x) {
                const uint32_t code = want[x] & 0x7FFF;
                if (depth32) {
                  const uint32_t px = x < 8 ? 0xDEADBEEFu : x < border ? ColorTable32[code] : 0;
                  ASSERT_EQ(frame32[x], px) << where << " column " << x;
                } else {
                  const uint16_t px = x < 8 ? uint16_t{0xBEEF} : x < border ? ColorTable16[code] : uint16_t{0};
                  ASSERT_EQ(frame16[x], px) << where << " column " << x;
                }
              }
            }
          }
        }
      }
    }
  }
  VdpRenderOptions.LockPalette = 0;
  FrameSet4 = 0;
  SystemFlags.RenderPending = pending;
  BuildColorTables();
  VdpShortcuts = saved;
}

// The line output alone (a line's frame pixels and its colour codes in one
// pass) against the reference tail and the colour table lookup, at every
// vector level, in both pixel depths, for colour tables whose flag classes
// fall in different ways, lines of any width (H40, H32 and the trims a
// loaded state may hold) and words whose classes mix within one group.
TEST_F(VdpRenderDifferential, LineOutputMatchesTheReferenceForEveryTableWidthAndWordMix) {
  enum Table { kAllDiffer, kFlagBlind, kShell, kShellGrey, kOpaqueDiffers, kShadowLikeOpaque };
  auto hash = [](uint32_t e) { return e * 0x9E3779B1u; };
  auto colorTables = [&hash](Table kind) {
    Greyscale = kind == kShellGrey ? 1 : 0;
    if (kind == kShell || kind == kShellGrey) {
      BuildColorTables();
      Greyscale = 0;
      return;
    }
    for (uint32_t i = 0; i < 32768; ++i) {
      const uint32_t flags = (i >> 12) & 7;
      uint32_t e = i;
      if (kind == kFlagBlind) e = i & 0x0FFF;
      if (kind == kOpaqueDiffers) e = i & 0x4FFF;                        // two classes: plain and opaque
      if (kind == kShadowLikeOpaque) e = (i & 0x0FFF) | (flags != 0) << 12;  // f 0 alone, the rest alike
      ColorTable32[i] = hash(e);
      ColorTable16[i] = static_cast<uint16_t>(hash(e) >> 16);
    }
    ++ColorTablesEpoch;
  };
  // Word mixes: any words; plain words (no shadow or highlight bits, any
  // opaque and high bits); plain with a shadow or highlight word here and
  // there (several classes in one group); shadow and highlight bits on half
  // of the words; plain words with the opaque bit on a few only (whole
  // groups of transparent words, and groups with one opaque word); plain
  // opaque words, now and then one transparent or shaded word among them
  // (whole groups of opaque words, and groups with one other word).
  enum Words { kAnyWords, kPlain, kPlainWithSome, kHalfShaded, kMostlyClear, kMostlyOpaque };
  auto words = [this](Words mix, std::vector<uint16_t>& line) {
    for (auto& w : line) {
      uint16_t v = static_cast<uint16_t>(Any());
      if (mix == kPlain || mix == kPlainWithSome) v &= ~0xC0;
      if (mix == kPlainWithSome && Chance(4)) v |= static_cast<uint16_t>((1 + Any() % 3) << 6);
      if (mix == kHalfShaded) v = static_cast<uint16_t>((v & ~0xC0) | (Chance(50) ? (1 + Any() % 3) << 6 : 0));
      if (mix == kMostlyClear) v = static_cast<uint16_t>((v & ~0x1C0) | (Chance(1) ? 0x100 : 0));
      if (mix == kMostlyOpaque)
        v = static_cast<uint16_t>((v & ~0x1C0) | (Chance(1) ? (Any() % 4) << 6 : 0x100));
      w = v;
    }
  };
  const Table tables[] = {kAllDiffer, kFlagBlind, kShell, kShellGrey, kOpaqueDiffers, kShadowLikeOpaque};
  const Words mixes[] = {kAnyWords, kPlain, kPlainWithSome, kHalfShaded, kMostlyClear, kMostlyOpaque};
  // H40, H32, trims of a loaded state (widths not a multiple of 32 or 64),
  // one past the largest.
  const uint32_t trims[] = {0, 32, 1, 7, 16, 31, 40};
  constexpr uint32_t kLine = 5;
  std::vector<uint16_t> line(kLineBufferWidth), want(kLineBufferWidth);
  const uint32_t* const frame32 = FrameBuffer32 + LineOffsetTable[kLine];
  const uint16_t* const frame16 = FrameBuffer16 + LineOffsetTable[kLine];
  int round = 0;
  for (Table table : tables) {
    colorTables(table);
    for (Words mix : mixes) {
      for (uint32_t trim : trims) {
        ++round;
        rng_.seed(0x11E00000u + static_cast<uint32_t>(round));
        for (auto& w : CramVsram.Cram) w = static_cast<uint16_t>(Any());
        VdpSetRegister(7, Any() & 0xFF);
        VdpSetRegister(12, (Any() & 0x08) | 0x81);
        Vdp.H_Trim = trim;
        words(mix, line);
        const std::vector<uint16_t> drawn = line;
        want = drawn;
        vdp_reference::ConvertLineColors(want.data());
        for (int level = 0; level <= VdpHostSimdLevel(); ++level) {
          for (const bool depth32 : {true, false}) {
            VdpSimdLevel = level;
            std::fill_n(FrameBuffer32 + LineOffsetTable[kLine], kLineBufferWidth, 0xDEADBEEFu);
            std::fill_n(FrameBuffer16 + LineOffsetTable[kLine], kLineBufferWidth, uint16_t{0xBEEF});
            line = drawn;
            LineToFrame(kLine, depth32, line.data());
            VdpTakeComposedLine(kLine);
            const std::string where = "table " + std::to_string(table) + " words " + std::to_string(mix) +
                                      " trim " + std::to_string(trim) + " level " + std::to_string(level) +
                                      (depth32 ? " 32-bit" : " 16-bit");
            ASSERT_EQ(want, line) << where;
            for (int x = 0; x < kLineBufferWidth; ++x) {
              // Left of the picture untouched; its columns from the colour
              // codes; right of them from the words as the tail left them.
              const uint32_t code = x < 8 ? 0 : want[x] & 0x7FFF;
              if (depth32) {
                ASSERT_EQ(frame32[x], x < 8 ? 0xDEADBEEFu : ColorTable32[code]) << where << " column " << x;
              } else {
                ASSERT_EQ(frame16[x], x < 8 ? uint16_t{0xBEEF} : ColorTable16[code]) << where << " column " << x;
              }
            }
          }
        }
      }
    }
  }
  BuildColorTables();
}

}  // namespace
}  // namespace vdp_test
