// The line cache against plain drawing: the same busy scene runs frame by
// frame twice, once drawing every line and once through the cache, while
// the VDP's memories, registers and switches are written between lines by
// every route (data port, the three DMA kinds to each memory, registers,
// direct writes between frames as tools make them, a state load, renderer
// switches, rebuilt colour tables). Every line-buffer row, frame row and
// status word must match.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "core/state_io.h"
#include "core/state_layout.h"
#include "core/system.h"
#include "tests/vdp/vdp_fixture.h"
#include "video/vdp/color_tables.h"
#include "video/vdp/vdp.h"
#include "video/vdp/vdp_32x.h"
#include "video/vdp/vdp_internal.h"
#include "video/vdp/vdp_render.h"

namespace vdp_test {
namespace {

void SetWord(uint32_t a, uint32_t v) {
  Vram[(a & 0xFFFF) ^ 1] = static_cast<uint8_t>(v >> 8);
  Vram[((a + 1) & 0xFFFF) ^ 1] = static_cast<uint8_t>(v);
}

// Both planes and a window strip of opaque patterns with mixed priorities
// and flips, per-line H-scroll, column V-scroll and 80 sprites, some past
// the right edge.
void BusyScene(bool shadowHighlight) {
  std::mt19937 rng(777);
  for (uint32_t a = 0; a < 0xA000; ++a) Vram[a] = static_cast<uint8_t>(rng() | (a & 0x40 ? 0 : 0x11));
  for (uint32_t k = 0; k < 64; ++k) CramVsram.Cram[k] = static_cast<uint16_t>(rng() & 0x0EEE);
  for (uint32_t i = 0; i < 40; ++i) CramVsram.Vsram[i] = static_cast<uint16_t>(rng() & 0x3FF);
  WriteReg(1, 0x74);
  WriteReg(2, 0xC000 >> 10);
  WriteReg(3, 0xB000 >> 10);
  WriteReg(4, 0xE000 >> 13);
  WriteReg(5, 0xD800 >> 9);
  WriteReg(13, 0xDC00 >> 10);
  WriteReg(12, shadowHighlight ? 0x89 : 0x81);
  WriteReg(16, 0x01);
  WriteReg(11, 0x07);
  WriteReg(17, 0x84);
  WriteReg(18, 0x03);
  auto tile = [&rng] { return static_cast<uint32_t>(rng() & 0xFFFF) % 0x500 | (rng() & 0xF800); };
  for (uint32_t i = 0; i < 64 * 32; ++i) {
    SetWord(0xC000 + 2 * i, tile());
    SetWord(0xE000 + 2 * i, tile());
    SetWord(0xB000 + 2 * i, tile());
  }
  for (uint32_t l = 0; l < 224; ++l) {
    // Runs of lines share their H-scroll words, as most games have them.
    const uint32_t s = l / 16;
    SetWord(0xDC00 + 4 * l, (s * 37) & 0x3FF);
    SetWord(0xDC00 + 4 * l + 2, (s * 91) & 0x3FF);
  }
  for (uint32_t k = 0; k < 80; ++k) {
    const uint32_t a = 0xD800 + 8 * k;
    const uint32_t w = rng() % 4, h = rng() % 4;
    SetWord(a, 128 + rng() % 240);
    SetWord(a + 2, (w << 10) | (h << 8) | (k + 1 < 80 ? k + 1 : 0));
    SetWord(a + 4, tile());
    SetWord(a + 6, 128 + rng() % 340);
  }
  for (uint32_t i = 0; i < 32768; ++i) {
    ColorTable32[i] = 0xFF000000u | (i * 0x9E3779B1u >> 8);
    ColorTable16[i] = static_cast<uint16_t>(i * 40503u);
  }
  ++ColorTablesEpoch;
}

void Length(uint32_t n) {
  WriteReg(19, n & 0xFF);
  WriteReg(20, (n >> 8) & 0xFF);
}
void Source(uint32_t byteAddress, uint32_t mode = 0) {
  const uint32_t w = byteAddress >> 1;
  WriteReg(21, w & 0xFF);
  WriteReg(22, (w >> 8) & 0xFF);
  WriteReg(23, ((w >> 16) & 0x7F) | mode);
}
// A 68000 transfer of n words from ROM offset 0x400 to code's memory.
void RomDma(uint32_t code, uint32_t address, uint32_t n) {
  Source(0x400);
  Length(n);
  WriteReg(15, 2);
  Command(code | 0x20, address);
}

struct Recording {
  std::vector<uint16_t> rows;
  std::vector<uint32_t> frames32;
  std::vector<uint16_t> frames16;
  std::vector<uint32_t> status;
};

std::vector<uint8_t> savedState;

// What happens before line l of frame f: one route per (frame, line), each
// in a frame of its own after a frame without writes (whose lines the cache
// keeps), so that every route alone decides which lines are drawn again.
void Between(int f, uint32_t l) {
  switch (f * 1000 + static_cast<int>(l)) {
    case 1050: PokeVram(0x0120, {0x1234, 0x5678}); break;           // a pattern row
    case 1100: PokeVram(0xB000 + 2 * 70, {0x8123}); break;         // window name
    case 1101: PokeVram(0xC000 + 2 * 65, {0x1810}); break;         // plane A name
    case 1140: PokeVram(0xDC00 + 4 * 150, {0x0015, 0x0102}); break;  // H-scroll words
    case 1160: PokeVram(0xD800 + 8 * 3, {0x0100}); break;           // a sprite's Y
    case 3030: Command(kCramWrite, 0x22); VdpWriteDataWord(0x0ACE); break;
    case 5060: Command(kVsramWrite, 0x06); VdpWriteDataWord(0x0123); break;
    case 7090: WriteReg(7, 0x13); break;                            // backdrop colour
    case 9120: WriteReg(11, 0x03); break;                           // full-screen V-scroll
    case 11150: WriteReg(17, 0x06); break;                          // window left
    case 13180: WriteReg(12, 0x81); WriteReg(12, 0x89); break;       // shadow/highlight on
    case 15040:                                                      // fill
      WriteReg(15, 1);
      Length(0x3FF);
      WriteReg(23, 0x80);
      Command(0x21, 0x1200);
      VdpWriteDataWord(0xA5A5);
      break;
    case 17080:                                                      // copy
      WriteReg(15, 1);
      Length(0x80);
      WriteReg(23, 0xC0);
      WriteReg(21, 0x00);
      WriteReg(22, 0x03);
      Command(0x30, 0x2400);
      break;
    case 19120: RomDma(kVramWrite, 0x0600, 32); break;
    case 21150: RomDma(kCramWrite, 0x10, 8); break;
    case 23170: RomDma(kVsramWrite, 0x00, 12); break;
    case 25100: RomDma(kVramWrite, 0xD800, 40); break;               // the sprite table
    case 27000:  // between frames, as the tools write
      Vram[0x0140 ^ 1] ^= 0xFF;
      Vram[0xC000 + 2 * 200] ^= 0x0F;
      CramVsram.Cram[5] ^= 0x0E0;
      break;
    case 29000: {
      savedState.assign(400000, 0);
      StateIo io = StateIo::Saver(savedState.data(), savedState.size());
      VdpStateFields(io);
      ASSERT_TRUE(io.Ok());
      PokeVram(0x0000, {0x1111, 0x2222, 0x3333, 0x4444});
      PokeVram(0x3000, {0x1111, 0x2222, 0x3333, 0x4444});
      break;
    }
    case 31000: {
      StateIo io = StateIo::Loader(savedState.data(), savedState.size());
      VdpStateFields(io);
      ASSERT_TRUE(io.Ok());
      break;
    }
    case 33070: VdpRenderOptions.ScrollB = 0; break;
    case 33110: VdpRenderOptions.SpritesHigh = 0; break;
    case 33150: VdpRenderOptions.ScrollB = 1; VdpRenderOptions.SpritesHigh = 1; break;
    case 35000: BuildColorTables(); break;
    case 37000:
      LockedCram[9] = 0x0222;
      VdpRenderOptions.LockPalette = 1;
      break;
    case 37100: VdpRenderOptions.LockPalette = 0; break;
    case 39060: VdpRenderOptions.SpriteLimit = 0; break;             // no sprite limit
    case 41100: WriteReg(12, Vdp.Set4 & 8); break;                   // H32, mid-frame
    case 43000: WriteReg(12, 0x81 | (Vdp.Set4 & 8)); break;          // H40 again
    case 45100:  // mid-frame, as a tool or a script's hook writes, saying so
      Vram[0x0160 ^ 1] ^= 0xFF;
      VdpVramWrittenOutside(0x0160 ^ 1, 1);
      Vram[(0xC000 + 2 * 70) ^ 1] ^= 0x03;
      VdpVramWrittenOutside((0xC000 + 2 * 70) ^ 1, 1);
      break;
    case 47060:  // mid-frame, as a tool or a script writes the colours, saying so
      CramVsram.Cram[0x22] ^= 0x0EE;
      CramVsram.Vsram[1] ^= 0x011;
      VdpStateWrittenOutside();
      break;
    case 49050:  // writes that change no value: no line is drawn for them
      WriteReg(7, Vdp.BG_Color);
      WriteReg(11, Vdp.Set3 & 0xFF);
      Command(kCramWrite, 0x22);
      VdpWriteDataWord(CramVsram.Cram[0x11]);
      Command(kVsramWrite, 0x06);
      VdpWriteDataWord(CramVsram.Vsram[3]);
      break;
    case 49120: WriteReg(2, 0xE000 >> 10); break;   // plane A's table, mid-frame
    case 49121: WriteReg(16, 0x11); break;          // the scroll size
    case 51080: WriteReg(4, 0xC000 >> 13); break;   // plane B's table
    case 51081: WriteReg(13, 0xD000 >> 10); break;  // the H-scroll table
    case 51160: WriteReg(18, 0x85); break;          // the window's bottom part
    default: break;
  }
}

// The frames at the depth that depthOf gives for each (both frame buffers
// recorded).
// VdpShortcuts.CountedStateChanges, RecoloredLines, RecoloredParts and
// KeptParts in the cached runs.
bool countedStateChanges = true;
bool recoloredLines = true;
bool recoloredParts = true;
bool keptParts = true;
bool vectorLayers = true;

Recording RunFramesAt(bool shadowHighlight, bool cached, const std::function<bool(int)>& depthOf,
                      int frames, const std::function<void(int, uint32_t)>& between) {
  VdpShortcuts.ComposeAtLine = true;
  VdpShortcuts.LineCache = cached;
  VdpShortcuts.CountedStateChanges = countedStateChanges;
  VdpShortcuts.RecoloredLines = recoloredLines;
  VdpShortcuts.RecoloredParts = recoloredParts;
  VdpShortcuts.KeptParts = keptParts;
  VdpShortcuts.VectorLayers = vectorLayers;
  BusyScene(shadowHighlight);
  RomSize = 0x1000;
  for (uint32_t i = 0; i < 0x1000; ++i) RomBuffer[i] = static_cast<uint8_t>(i * 13 + 5);
  for (int i = 0; i < 64; ++i) LockedCram[i] = CramVsram.Cram[i];
  Recording r;
  for (int f = 0; f < frames; ++f) {
    const bool depth32 = depthOf(f);
    Vdp.SpriteDirty = 1;
    for (uint32_t l = 0; l < 224; ++l) {
      between(f, l);
      Vdp.Line_Num = l;
      VdpRenderFrameLine(depth32);
      const uint16_t* row = VdpLineBuffer + LineOffsetTable[l];
      r.rows.insert(r.rows.end(), row, row + kLineBufferWidth);
      const uint32_t* px32 = FrameBuffer32 + LineOffsetTable[l];
      r.frames32.insert(r.frames32.end(), px32 + 8, px32 + kLineBufferWidth);
      const uint16_t* px16 = FrameBuffer16 + LineOffsetTable[l];
      r.frames16.insert(r.frames16.end(), px16 + 8, px16 + kLineBufferWidth);
      r.status.push_back(Vdp.Status);
    }
    VdpFinishFrame(depth32);
  }
  VdpShortcuts = VdpShortcutsRecord{};
  return r;
}

// The frames at one depth (only its frame buffer recorded).
Recording RunFrames(bool shadowHighlight, bool cached, bool depth32, int frames,
                    const std::function<void(int, uint32_t)>& between = Between) {
  Recording r = RunFramesAt(shadowHighlight, cached, [depth32](int) { return depth32; }, frames, between);
  if (depth32)
    r.frames16.clear();
  else
    r.frames32.clear();
  return r;
}

struct CacheCase {
  const char* name;
  bool shadowHighlight;
  bool depth32;
  int simdLevel = 2;  // at most this (VdpSimdLevel)
  bool counted = true;  // VdpShortcuts.CountedStateChanges
  bool vectorLayers = true;  // VdpShortcuts.VectorLayers (off: the model's reads watched)
};

class LineCache : public VdpTest, public ::testing::WithParamInterface<CacheCase> {};

TEST_P(LineCache, ReusedLinesMatchDrawnLinesThroughEveryWrite) {
  const CacheCase& c = GetParam();
  struct LevelKept {
    int level = VdpSimdLevel;
    ~LevelKept() { VdpSimdLevel = level; }
  } kept;
  VdpSimdLevel = std::min(kept.level, c.simdLevel);
  vectorLayers = c.vectorLayers;
  constexpr int kFrames = 54;
  const Recording plain = RunFrames(c.shadowHighlight, false, c.depth32, kFrames);
  SetUp();
  const VdpLineCacheCountsRecord before = VdpLineCacheCounts;
  countedStateChanges = c.counted;
  const Recording cached = RunFrames(c.shadowHighlight, true, c.depth32, kFrames);
  countedStateChanges = true;
  vectorLayers = true;
  const uint64_t reused = VdpLineCacheCounts.Reused - before.Reused;
  const uint64_t drawn = VdpLineCacheCounts.Drawn - before.Drawn;
  // The cache was used, and the writes made it draw lines again.
  EXPECT_GT(reused, 224u * 10);
  EXPECT_GT(drawn, 224u);
  ASSERT_EQ(plain.rows.size(), cached.rows.size());
  for (size_t i = 0; i < plain.status.size(); ++i) {
    const int f = static_cast<int>(i / 224), l = static_cast<int>(i % 224);
    ASSERT_EQ(plain.status[i], cached.status[i]) << "frame " << f << " line " << l;
    ASSERT_EQ(0, std::memcmp(&plain.rows[i * kLineBufferWidth], &cached.rows[i * kLineBufferWidth],
                             2 * kLineBufferWidth))
        << "line buffer, frame " << f << " line " << l;
    if (c.depth32) {
      ASSERT_EQ(0, std::memcmp(&plain.frames32[i * 328], &cached.frames32[i * 328], 4 * 328))
          << "frame pixels, frame " << f << " line " << l;
    } else {
      ASSERT_EQ(0, std::memcmp(&plain.frames16[i * 328], &cached.frames16[i * 328], 2 * 328))
          << "frame pixels, frame " << f << " line " << l;
    }
  }
}

const CacheCase kCacheCases[] = {
    {"Normal32", false, true},
    {"ShadowHighlight32", true, true},
    {"Normal16", false, false},
    {"Normal32Sse2", false, true, 0},
    {"Normal16Sse2", false, false, 0},
    {"Normal32Uncounted", false, true, 2, false},
    {"ShadowHighlight16Uncounted", true, false, 2, false},
    {"Normal32Model", false, true, 2, true, false},
    {"ShadowHighlight16Model", true, false, 2, true, false},
};
INSTANTIATE_TEST_SUITE_P(Scenes, LineCache, ::testing::ValuesIn(kCacheCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A case of a scene run plainly and through the cache with one shortcut
// switched as the case says.
struct SwitchedCase {
  const char* name;
  bool shadowHighlight, depth32, on;
  int simdLevel;  // at most this (VdpSimdLevel)
};

// Runs c's scene (`between` writing between its lines) plainly and then
// through the cache with *shortcut set to c.on, at c's vector level, each
// from a reset (`reset`: the fixture's); every
// status word, row and frame must match. The counts the cached run moved.
VdpLineCacheCountsRecord CachedAgainstPlain(const std::function<void()>& reset, const SwitchedCase& c,
                                            bool* shortcut, int frames,
                                            const std::function<void(int, uint32_t)>& between) {
  struct LevelKept {
    int level = VdpSimdLevel;
    ~LevelKept() { VdpSimdLevel = level; }
  } level;
  VdpSimdLevel = std::min(level.level, c.simdLevel);
  reset();
  const Recording plain = RunFrames(c.shadowHighlight, false, c.depth32, frames, between);
  reset();
  const VdpLineCacheCountsRecord before = VdpLineCacheCounts;
  *shortcut = c.on;
  const Recording cached = RunFrames(c.shadowHighlight, true, c.depth32, frames, between);
  *shortcut = true;
  VdpLineCacheCountsRecord moved;
  moved.Reused = VdpLineCacheCounts.Reused - before.Reused;
  moved.Drawn = VdpLineCacheCounts.Drawn - before.Drawn;
  moved.Rested = VdpLineCacheCounts.Rested - before.Rested;
  moved.PlanesReused = VdpLineCacheCounts.PlanesReused - before.PlanesReused;
  moved.Recolored = VdpLineCacheCounts.Recolored - before.Recolored;
  moved.PartsKept = VdpLineCacheCounts.PartsKept - before.PartsKept;
  moved.PartsBeside = VdpLineCacheCounts.PartsBeside - before.PartsBeside;
  EXPECT_EQ(plain.status, cached.status);
  EXPECT_TRUE(plain.rows == cached.rows);
  EXPECT_TRUE(plain.frames32 == cached.frames32);
  EXPECT_TRUE(plain.frames16 == cached.frames16);
  return moved;
}

// A palette that fades frame by frame (and changes mid-frame): the lines
// whose layers stay take their kept words through the new colours, never
// where anything else the layers read changed with the colours (a sprite,
// the backdrop register, V-scroll, shadow/highlight), and every picture
// stays that of plain drawing, at every depth and vector level, with the
// shortcut on and off.
TEST_F(VdpTest, LineCacheRecolorsLinesWhoseColoursAloneChange) {
  auto fading = [](int f, uint32_t l) {
    VdpReadStatus();  // (each line's collision and overflow bits its own)
    if (f < 2) return;
    if (l == 0) {
      Command(kCramWrite, 0);
      for (uint32_t k = 0; k < 64; ++k) VdpWriteDataWord((k * 0x0246 + static_cast<uint32_t>(f) * 0x0222) & 0x0EEE);
    }
    if (l == 100 && f % 3 == 0) {  // a raster colour
      Command(kCramWrite, 2 * 17);
      VdpWriteDataWord(static_cast<uint32_t>(f) * 0x0024 & 0x0EEE);
    }
    if (l == 0 && f % 7 == 4) PokeVram(0xD800 + 8 * 5 + 6, {static_cast<uint32_t>(150 + f)});  // a sprite's X
    if (l == 60 && f == 12) WriteReg(7, 0x21);                                                 // the backdrop
    if (l == 0 && f == 15) {                                                                   // V-scroll too
      Command(kVsramWrite, 0x04);
      VdpWriteDataWord(0x0055);
    }
    if (l == 120 && f == 18) WriteReg(12, Vdp.Set4 ^ 8);  // shadow/highlight
  };
  const SwitchedCase cases[] = {
      {"32-bit", false, true, true, 2},  {"shadow/highlight", true, true, true, 2},
      {"16-bit", false, false, true, 2}, {"portable", false, true, true, 0},
      {"switched off", false, true, false, 2},
  };
  for (const SwitchedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const uint64_t recolored = CachedAgainstPlain([this] { SetUp(); }, c, &recoloredLines, 24, fading).Recolored;
    if (c.on)
      EXPECT_GT(recolored, 224u * 15);
    else
      EXPECT_EQ(recolored, 0u);
  }
}

// A colour cycle (and a raster colour) in the one palette that only some
// sprites show: the recoloured lines make again only the stretches that
// show those sprites and keep the others, and every picture stays that of
// plain drawing, at every depth and vector level, with the parts switch on
// and off.
TEST_F(VdpTest, LineCacheRecolorsOnlyTheStretchesWhoseColoursChange) {
  auto cycling = [](int f, uint32_t l) {
    VdpReadStatus();  // (each line's collision and overflow bits its own)
    if (f == 0 && l == 0) {
      // The planes and the window in palettes 0-2, one sprite in five in
      // palette 3.
      for (const uint32_t table : {0xB000u, 0xC000u, 0xE000u})
        for (uint32_t i = 0; i < 64 * 32; ++i) {
          const uint32_t a = table + 2 * i;
          SetWord(a, ((VByte(a) << 8 | VByte(a + 1)) & 0x9FFF) | (i % 3) << 13);
        }
      for (uint32_t k = 0; k < 80; ++k) {
        const uint32_t a = 0xD800 + 8 * k + 4;
        SetWord(a, ((VByte(a) << 8 | VByte(a + 1)) & 0x9FFF) | (k % 5 == 0 ? 3 : k % 3) << 13);
      }
      VdpVramWrittenOutside(0xB000, 0x4000);
    }
    if (f >= 2 && l == 0) {
      Command(kCramWrite, 2 * 49);
      for (uint32_t k = 0; k < 15; ++k) VdpWriteDataWord(((k + static_cast<uint32_t>(f)) * 0x0246) & 0x0EEE);
    }
    if (l == 100 && f % 3 == 0) {  // a raster colour
      Command(kCramWrite, 2 * 50);
      VdpWriteDataWord(static_cast<uint32_t>(f) * 0x0024 & 0x0EEE);
    }
  };
  const SwitchedCase cases[] = {
      {"32-bit", false, true, true, 2},   {"shadow/highlight", true, true, true, 2},
      {"16-bit", false, false, true, 2},  {"portable", false, true, true, 0},
      {"SSE2", false, true, true, 1},     {"portable 16-bit shadow/highlight", true, false, true, 0},
      {"switched off", false, true, false, 2},
  };
  for (const SwitchedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const VdpLineCacheCountsRecord moved = CachedAgainstPlain([this] { SetUp(); }, c, &recoloredParts, 20, cycling);
    EXPECT_GT(moved.Recolored, 224u * 12);
    if (c.on) {
      // Most stretches kept, yet not all of them.
      EXPECT_GT(moved.PartsKept, moved.Recolored * 10 / 2);
      EXPECT_LT(moved.PartsKept, moved.Recolored * 10);
    } else {
      EXPECT_EQ(moved.PartsKept, 0u);
    }
  }
}

// Sprites that move frame by frame over steady planes (with a colour of
// theirs cycling now and then, and lines that rest): a line drawn again
// takes the colour codes and frame pixels of its kept drawing for the
// stretches that hold the same words in the same colours and makes the
// others, and every picture stays that of plain drawing, at every depth
// and vector level, with the switch on and off.
TEST_F(VdpTest, LineCacheDrawsOnlyTheStretchesThatChangedBesideAKeptDrawing) {
  auto moving = [](int f, uint32_t l) {
    VdpReadStatus();  // (each line's collision and overflow bits its own)
    if (l == 0 && f >= 1) {
      // Every fourth sprite moves right by two pixels.
      for (uint32_t k = 0; k < 80; k += 4) {
        const uint32_t a = 0xD800 + 8 * k + 6;
        PokeVram(a, {((VByte(a) << 8 | VByte(a + 1)) + 2) & 0x1FF});
      }
    }
    if (l == 0 && f % 4 == 3) {  // a colour of palette 2, now and then
      Command(kCramWrite, 2 * 37);
      VdpWriteDataWord(static_cast<uint32_t>(f) * 0x0246 & 0x0EEE);
    }
    if (l == 150 && f == 9) WriteReg(12, Vdp.Set4 ^ 8);  // shadow/highlight
  };
  const SwitchedCase cases[] = {
      {"32-bit", false, true, true, 2},  {"shadow/highlight", true, true, true, 2},
      {"16-bit", false, false, true, 2}, {"portable", false, true, true, 0},
      {"SSE2 16-bit", false, false, true, 1},
      {"switched off", false, true, false, 2},
  };
  for (const SwitchedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const VdpLineCacheCountsRecord moved = CachedAgainstPlain([this] { SetUp(); }, c, &keptParts, 40, moving);
    const uint64_t drawn = moved.Drawn + moved.Rested;
    EXPECT_GT(drawn, 224u * 20);
    if (c.on)
      EXPECT_GT(moved.PartsBeside, drawn * 10 / 4);
    else
      EXPECT_EQ(moved.PartsBeside, 0u);
  }
}

// Lines whose H-scroll moves at every frame are drawn without the cache's
// bookkeeping for a while, come back to the cache when they stop moving,
// and every picture stays that of plain drawing.
TEST_F(VdpTest, LineCacheRestsLinesThatKeepChanging) {
  uint64_t reusedBeforeLastFrame = 0;
  auto moving = [&](int f, uint32_t l) {
    if (l == 0 && f < 30)
      for (uint32_t k = 100; k < 120; ++k) PokeVram(0xDC00 + 4 * k + 2, {static_cast<uint32_t>(f * 3 + k)});
    if (l == 0 && f == 79) reusedBeforeLastFrame = VdpLineCacheCounts.Reused;
  };
  constexpr int kFrames = 80;
  const Recording plain = RunFrames(false, false, true, kFrames, moving);
  SetUp();
  const VdpLineCacheCountsRecord before = VdpLineCacheCounts;
  const Recording cached = RunFrames(false, true, true, kFrames, moving);
  const uint64_t rested = VdpLineCacheCounts.Rested - before.Rested;
  const uint64_t drawn = VdpLineCacheCounts.Drawn - before.Drawn;
  // 20 lines for 30 frames: most of their draws skip the bookkeeping.
  EXPECT_GT(rested, 20u * 15);
  EXPECT_LT(drawn, 224u * 2 + 20u * 20);
  ASSERT_EQ(plain.rows, cached.rows);
  ASSERT_EQ(plain.frames32, cached.frames32);
  ASSERT_EQ(plain.status, cached.status);
  // Fifty frames later (longer than the longest rest) every line of the last
  // frame is reused.
  EXPECT_EQ(VdpLineCacheCounts.Reused - reusedBeforeLastFrame, 224u);
}

// The first frame, row and field that differ between two recordings.
void ExpectSameRecording(const Recording& plain, const Recording& cached) {
  ASSERT_EQ(plain.status.size(), cached.status.size());
  for (size_t i = 0; i < plain.status.size(); ++i) {
    const size_t f = i / 224, l = i % 224;
    ASSERT_EQ(plain.status[i], cached.status[i]) << "frame " << f << " line " << l;
    ASSERT_EQ(0, std::memcmp(&plain.rows[i * kLineBufferWidth], &cached.rows[i * kLineBufferWidth],
                             2 * kLineBufferWidth))
        << "line buffer, frame " << f << " line " << l;
    ASSERT_EQ(0, std::memcmp(&plain.frames32[i * 328], &cached.frames32[i * 328], 4 * 328))
        << "32-bit frame pixels, frame " << f << " line " << l;
    ASSERT_EQ(0, std::memcmp(&plain.frames16[i * 328], &cached.frames16[i * 328], 2 * 328))
        << "16-bit frame pixels, frame " << f << " line " << l;
  }
}

// Line-buffer rows written by the other line routes between cached frames,
// with a backdrop colour that the next frame no longer has: the lines
// reused next must bring back their own words, not keep those rows.
struct RowRoute {
  const char* name;
  void (*write)();  // writes every picture row
};
void PrintTo(const RowRoute& r, std::ostream* os) { *os << r.name; }
void RowsByPlainLines() {
  for (uint32_t l = 0; l < 224; ++l) {
    Vdp.Line_Num = l;
    VdpRenderLine();  // as a redraw of the window does
  }
}
void RowsBy32xLines() {
  for (uint32_t l = 0; l < 224; ++l) {
    Vdp.Line_Num = l;
    VdpRenderLine32x();
  }
}
void RowsByBlankLines() {
  WriteReg(1, 0x34);  // display off: the blank line
  for (uint32_t l = 0; l < 224; ++l) {
    Vdp.Line_Num = l;
    VdpRenderFrameLine(true);
  }
  VdpFinishFrame(true);
  WriteReg(1, 0x74);
}
void RowsByPlainFrame() {
  VdpShortcuts.LineCache = false;  // the cache starts afresh when it is back
  for (uint32_t l = 0; l < 224; ++l) {
    Vdp.Line_Num = l;
    VdpRenderFrameLine(true);
  }
  VdpFinishFrame(true);
}

class LineCacheRows : public VdpTest, public ::testing::WithParamInterface<RowRoute> {};

TEST_P(LineCacheRows, ReusedLinesRestoreRowsWrittenElsewhere) {
  const RowRoute route = GetParam();
  auto between = [&route](int f, uint32_t l) {
    if (l != 0 || (f != 3 && f != 6)) return;
    const uint32_t backdrop = Vdp.BG_Color;
    const bool cached = VdpShortcuts.LineCache;
    WriteReg(7, backdrop ^ 0x05);
    route.write();
    WriteReg(7, backdrop);
    VdpShortcuts.LineCache = cached;
  };
  auto depth = [](int) { return true; };
  const Recording plain = RunFramesAt(false, false, depth, 9, between);
  SetUp();
  const VdpLineCacheCountsRecord before = VdpLineCacheCounts;
  const Recording cached = RunFramesAt(false, true, depth, 9, between);
  EXPECT_GT(VdpLineCacheCounts.Reused - before.Reused, 224u * 4);
  ExpectSameRecording(plain, cached);
}

const RowRoute kRowRoutes[] = {
    {"PlainLines", RowsByPlainLines},
    {"Lines32x", RowsBy32xLines},
    {"BlankLines", RowsByBlankLines},
    {"PlainFrame", RowsByPlainFrame},
};
INSTANTIATE_TEST_SUITE_P(Routes, LineCacheRows, ::testing::ValuesIn(kRowRoutes),
                         [](const auto& info) { return std::string(info.param.name); });

// Frame rows written by everything but the line output between two frames
// of the same picture: a reused line whose row still holds its pixels
// writes only the columns the frame end clears, so every other writer must
// have said so (or dropped the row's note by writing its line-buffer row).
// After each frame's end the whole frame buffer must be that of plain
// drawing, with VdpShortcuts.KeptFrameRows on and off; a write that is not
// reported stays in the picture, which is what would show a writer that
// forgot to.
struct FrameWriter {
  const char* name;
  void (*write)(bool depth32);
  bool reported = true;
  bool isFrame = false;  // write is a frame of its own, in place of the harness's
};
void PrintTo(const FrameWriter& w, std::ostream* os) { *os << w.name; }
void Scribble() {
  for (uint32_t i = LineOffsetTable[20]; i < LineOffsetTable[41]; ++i) {
    FrameBuffer32[i] = 0x005A5A5A;
    FrameBuffer16[i] = 0x5A5A;
  }
}
void ScribbleReported(bool) {
  Scribble();
  VdpFrameBufferWrittenOutside();
}
void ScribbleUnreported(bool) { Scribble(); }
// A whole frame composed from other rows (the line buffer put back as it
// was after, so that only the composition's report tells).
void ComposedFrom(void (*compose)()) {
  std::vector<uint16_t> rows(VdpLineBuffer, VdpLineBuffer + std::size(VdpLineBuffer));
  for (uint16_t& w : VdpLineBuffer) w ^= 0x0246;
  compose();
  std::copy(rows.begin(), rows.end(), VdpLineBuffer);
}
void WholeComposition(bool depth32) { ComposedFrom(depth32 ? VdpComposeFrame32 : VdpComposeFrame16); }
void Composition32x(bool depth32) {
  ComposedFrom(depth32 ? VdpComposeFrameWith32x32 : VdpComposeFrameWith32x16);
}
void LinesToFrame(bool depth32) {
  WriteReg(7, Vdp.BG_Color ^ 0x05);
  for (uint32_t l = 0; l < 224; ++l) {
    Vdp.Line_Num = l;
    uint16_t* row = VdpLineBuffer + LineOffsetTable[l];
    VdpDrawLine(row);
    LineToFrame(l, depth32, row);
  }
  WriteReg(7, Vdp.BG_Color ^ 0x05);
}
// A frame of its own before the harness's next one.
void FrameWith(bool depth32, const std::function<void()>& beforeEnd) {
  Vdp.SpriteDirty = 1;
  for (uint32_t l = 0; l < 224; ++l) {
    Vdp.Line_Num = l;
    VdpRenderFrameLine(depth32);
  }
  beforeEnd();
  VdpFinishFrame(depth32);
}
void ComposedAtFrameEnd(bool depth32) {  // lines left to the frame end, other colours
  const VdpShortcutsRecord kept = VdpShortcuts;
  VdpShortcuts.ComposeAtLine = false;
  WriteReg(7, Vdp.BG_Color ^ 0x05);
  FrameWith(depth32, [] {});
  WriteReg(7, Vdp.BG_Color ^ 0x05);
  VdpShortcuts = kept;
}
void NarrowFrameEnd(bool depth32) {  // the frame end finds 32 cells: clears from 264
  const uint32_t set4 = Vdp.Set4;
  FrameWith(depth32, [] { WriteReg(12, Vdp.Set4 & ~0x81u); });
  WriteReg(12, set4);
}
void ShorterFrame(bool depth32) {  // 200 lines: a black line below them
  Vdp.Lines_Visible = 200;
  FrameWith(depth32, [] {});
  Vdp.Lines_Visible = 224;
}
void UndrawnFrames(bool) {  // other colours, no pixels
  WriteReg(7, Vdp.BG_Color ^ 0x05);
  for (int f = 0; f < 2; ++f)
    for (uint32_t l = 0; l < 224; ++l) {
      Vdp.Line_Num = l;
      VdpRenderLineUnseen();
    }
  WriteReg(7, Vdp.BG_Color ^ 0x05);
}
void StateLoaded(bool) {
  std::vector<uint8_t> state(400000);
  StateIo saver = StateIo::Saver(state.data(), state.size());
  VdpStateFields(saver);
  ASSERT_TRUE(saver.Ok());
  Scribble();  // (a loaded state drops every note)
  StateIo loader = StateIo::Loader(state.data(), state.size());
  VdpStateFields(loader);
  ASSERT_TRUE(loader.Ok());
}

class LineCacheFrameRows : public VdpTest, public ::testing::WithParamInterface<FrameWriter> {
 protected:
  // narrow: a picture of 32 cells in frames whose start took that width (as
  // the frame loop leaves them: the frame end clears from 264), where a reuse
  // leaves the right border black with VdpShortcuts.KeptBorders.
  void CheckFrameRows(bool narrow) {
    const FrameWriter w = GetParam();
    constexpr int kFrames = 8;
    for (const bool depth32 : {true, false}) {
      SCOPED_TRACE(depth32 ? "32-bit" : "16-bit");
      auto run = [&](bool cached, bool keptRows, bool keptBorders) {
        SetUp();
        const uint32_t frameSet4 = FrameSet4;
        VdpShortcuts.ComposeAtLine = true;
        VdpShortcuts.LineCache = cached;
        VdpShortcuts.KeptFrameRows = keptRows;
        VdpShortcuts.KeptBorders = keptBorders;
        BusyScene(false);
        if (narrow) {
          WriteReg(12, 0x00);
          FrameSet4 = Vdp.Set4;
          SystemFlags.RenderPending = 0;
        }
        std::vector<uint32_t> frames;
        for (int f = 0; f < kFrames; ++f) {
          if (f == 3 || f == 6) w.write(depth32);
          if (!(w.isFrame && (f == 3 || f == 6))) FrameWith(depth32, [] {});
          if (depth32)
            frames.insert(frames.end(), FrameBuffer32, FrameBuffer32 + LineOffsetTable[239] + kLineBufferWidth);
          else
            frames.insert(frames.end(), FrameBuffer16, FrameBuffer16 + LineOffsetTable[239] + kLineBufferWidth);
        }
        VdpShortcuts = VdpShortcutsRecord{};
        SystemFlags.RenderPending = 1;
        FrameSet4 = frameSet4;
        return frames;
      };
      const std::vector<uint32_t> plain = run(false, false, false);
      const VdpLineCacheCountsRecord before = VdpLineCacheCounts;
      const std::vector<uint32_t> kept = run(true, true, true);
      const uint64_t rowsKept = VdpLineCacheCounts.RowsKept - before.RowsKept;
      const uint64_t bordersLeft = VdpLineCacheCounts.BordersLeft - before.BordersLeft;
      const std::vector<uint32_t> unkept = run(true, false, false);
      EXPECT_GT(rowsKept, 224u * 3);
      EXPECT_EQ(VdpLineCacheCounts.RowsKept - before.RowsKept, rowsKept);  // none with the switch off
      if (narrow)
        EXPECT_GT(bordersLeft, 224u * 3);
      else
        EXPECT_EQ(bordersLeft, 0u);
      const std::vector<uint32_t> noBorders = run(true, true, false);
      EXPECT_EQ(VdpLineCacheCounts.BordersLeft - before.BordersLeft, bordersLeft);  // none with the switch off
      EXPECT_EQ(plain, unkept);
      if (w.reported) {
        EXPECT_EQ(plain, kept);
        EXPECT_EQ(plain, noBorders);
      } else {
        // (The rows written over stay: the check sees a writer that is not
        // reported.)
        EXPECT_NE(plain, kept);
      }
    }
  }
};

TEST_P(LineCacheFrameRows, ReusedLinesRewriteFrameRowsWrittenElsewhere) { CheckFrameRows(false); }
TEST_P(LineCacheFrameRows, ReusedNarrowLinesLeaveTheBorderTheFrameEndClears) { CheckFrameRows(true); }

// A frame end that keeps the columns up to 328 after lines of 32 cells (its
// width from the registers, as outside the frame loop), and one at the other
// depth: the right borders left black take their pixels first.
void WideFrameEndFromTheRegisters(bool depth32) {
  const uint32_t set4 = Vdp.Set4;
  const int pending = SystemFlags.RenderPending;
  FrameWith(depth32, [] {
    SystemFlags.RenderPending = 1;
    WriteReg(12, 0x81);
  });
  WriteReg(12, set4);
  SystemFlags.RenderPending = pending;
}
// A pass over the picture with no frame end, then the frame end above: the
// borders left black in the first pass are taken by the second.
void UnfinishedThenWideFrameEnd(bool depth32) {
  Vdp.SpriteDirty = 1;
  for (uint32_t l = 0; l < 224; ++l) {
    Vdp.Line_Num = l;
    VdpRenderFrameLine(depth32);
  }
  WideFrameEndFromTheRegisters(depth32);
}
void OtherDepthFrameEnd(bool depth32) {
  Vdp.SpriteDirty = 1;
  for (uint32_t l = 0; l < 224; ++l) {
    Vdp.Line_Num = l;
    VdpRenderFrameLine(depth32);
  }
  VdpFinishFrame(!depth32);
}

const FrameWriter kFrameWriters[] = {
    {"Reported", ScribbleReported},
    {"NotReported", ScribbleUnreported, false},
    {"WholeComposition", WholeComposition},
    {"Composition32x", Composition32x},
    {"LinesToFrame", LinesToFrame},
    {"ComposedAtFrameEnd", ComposedAtFrameEnd},
    {"NarrowFrameEnd", NarrowFrameEnd},
    {"ShorterFrame", ShorterFrame},
    {"UndrawnFrames", UndrawnFrames},
    {"StateLoaded", StateLoaded},
    {"WideFrameEndFromTheRegisters", WideFrameEndFromTheRegisters, true, true},
    {"OtherDepthFrameEnd", OtherDepthFrameEnd, true, true},
    {"UnfinishedThenWideFrameEnd", UnfinishedThenWideFrameEnd, true, true},
};
INSTANTIATE_TEST_SUITE_P(Writers, LineCacheFrameRows, ::testing::ValuesIn(kFrameWriters),
                         [](const auto& info) { return std::string(info.param.name); });

// What a line read changing and coming back: a register set and set back
// between two lines, colours and V-scroll words written with the values
// they have, V-scroll words written at every line (each line then has a
// state of its own, again at every frame), a sprite off the line moved and
// moved back, and the frame depth switched and switched back. Lines whose
// state comes back are reused; every row and frame pixel stays that of
// plain drawing.
TEST_F(VdpTest, LineCacheReusesLinesWhoseStateComesBack) {
  uint16_t vsram[40];
  uint32_t spriteX = 0;
  auto between = [&vsram, &spriteX](int f, uint32_t l) {
    if (f == 0 && l == 0) {
      std::memcpy(vsram, CramVsram.Vsram, sizeof vsram);
      spriteX = VWord(0xD800 + 8 * 79 + 6);
    }
    if (l == 100 && f % 2 == 1) WriteReg(7, 0x13);
    if (l == 101 && f % 2 == 1) WriteReg(7, 0x00);
    if (l == 60) {
      Command(kCramWrite, 0x22);
      VdpWriteDataWord(CramVsram.Cram[0x11]);
      Command(kVsramWrite, 0x04);
      VdpWriteDataWord(CramVsram.Vsram[2]);
    }
    if (l >= 150 && l < 170) {
      // Plane A's first column scrolled by the line number.
      Command(kVsramWrite, 0x00);
      VdpWriteDataWord((vsram[0] + 3 * l) & 0x3FF);
    }
    if (l == 170) {
      Command(kVsramWrite, 0x00);
      VdpWriteDataWord(vsram[0]);
    }
    if (l == 120 && f == 4) PokeVram(0xD800 + 8 * 79 + 6, {0x0000});  // X 0: off the line
    if (l == 120 && f == 5) PokeVram(0xD800 + 8 * 79 + 6, {spriteX});
  };
  auto depth = [](int f) { return f < 6 || f >= 8; };
  constexpr int kFrames = 12;
  const Recording plain = RunFramesAt(false, false, depth, kFrames, between);
  SetUp();
  const VdpLineCacheCountsRecord before = VdpLineCacheCounts;
  const Recording cached = RunFramesAt(false, true, depth, kFrames, between);
  ExpectSameRecording(plain, cached);
  // After the first frame most lines are reused, the lines of their own
  // V-scroll among them.
  EXPECT_GT(VdpLineCacheCounts.Reused - before.Reused, 224u * 8);
}

// A pattern that no line reads is written behind the watch's back between
// frames; then every plane A cell shows it (the lines read its block for the
// first time), and after line 200 of that frame the data port writes the
// old value back. The lines must show each of the three.
TEST_F(VdpTest, LineCacheWatchesBlocksThatLinesBeginToRead) {
  // (The scene's tiles and their sprites' cells end below 0xA200.)
  constexpr uint32_t kTile = 0x540, kRow = 0x20 * kTile;  // a block no line reads
  auto between = [](int f, uint32_t l) {
    if (f == 2 && l == 0) Vram[kRow ^ 1] = 0x5A;  // as a tool writes
    if (f == 3 && l == 0) {
      WriteReg(15, 2);
      Command(kVramWrite, 0xC000);
      for (uint32_t i = 0; i < 64 * 32; ++i) VdpWriteDataWord(0x8000 | kTile);
    }
    if (f == 3 && l == 200) PokeVram(kRow, {0x0000});
  };
  auto depth = [](int) { return true; };
  const Recording plain = RunFramesAt(false, false, depth, 8, between);
  SetUp();
  const VdpLineCacheCountsRecord before = VdpLineCacheCounts;
  const Recording cached = RunFramesAt(false, true, depth, 8, between);
  ExpectSameRecording(plain, cached);
  EXPECT_GT(VdpLineCacheCounts.Reused - before.Reused, 224u * 2);
  // The write shows in the plain pictures: the frames differ.
  constexpr size_t kFrame = 224 * kLineBufferWidth;
  EXPECT_NE(0, std::memcmp(&plain.rows[3 * kFrame], &plain.rows[4 * kFrame], 2 * kFrame));
}

// Sprites that move at every frame (their lines rest or are drawn again over
// their kept planes) while what the planes read changes by every route: a
// pattern row, a plane A name and every plane B name through the data port,
// the palette, V-scroll and H-scroll words, bytes written between frames
// behind the watch's back, a sprite coming onto lines that had none, rows
// written by plain lines, and the frame depth; later, the pictures at rest,
// the sprite table moved mid-frame to a copy whose sprites lie further right
// (the records' X taken from it alone) and back. Every row and frame pixel
// must stay that of plain drawing, with the kept planes on and off.
struct PlanesCase {
  const char* name;
  bool shadowHighlight;
  bool keptPlanes;
};
void PrintTo(const PlanesCase& c, std::ostream* os) { *os << c.name; }
class LineCachePlanes : public VdpTest, public ::testing::WithParamInterface<PlanesCase> {};

TEST_P(LineCachePlanes, SpritesOverKeptPlanesMatchDrawnLines) {
  const PlanesCase c = GetParam();
  std::vector<uint32_t> spriteX(80);
  auto between = [&spriteX, &c](int f, uint32_t l) {
    VdpShortcuts.KeptPlanes = c.keptPlanes;
    if (l == 0) {
      if (f == 0) {
        for (uint32_t k = 0; k < 80; ++k) spriteX[k] = VWord(0xD800 + 8 * k + 6);
        // Lines 200-223 without sprites (sprite 79 comes onto them later).
        for (uint32_t k = 0; k < 80; ++k)
          if ((VWord(0xD800 + 8 * k) & 0x1FF) + 32 > 128 + 200) PokeVram(0xD800 + 8 * k, {128 + 150});
      }
      // Every sprite a few pixels further at every frame but the last ones.
      if (f < 22)
        for (uint32_t k = 0; k < 79; ++k) PokeVram(0xD800 + 8 * k + 6, {spriteX[k] + 3u * static_cast<uint32_t>(f)});
      if (f == 12) Vram[0x0140 ^ 1] ^= 0xFF;  // as a tool writes, between frames
      if (f == 14) PokeVram(0xD800 + 8 * 79, {128 + 204});
      if (f == 16) PokeVram(0xD800 + 8 * 79, {128 + 150});
      if (f == 30) {
        // (0xA400-0xA67F: no pattern of the scene.)
        for (uint32_t k = 0; k < 80; ++k)
          for (uint32_t w = 0; w < 4; ++w) {
            const uint32_t v = VWord(0xD800 + 8 * k + 2 * w);
            PokeVram(0xA400 + 8 * k + 2 * w, {w == 3 ? v + 5 : v});
          }
      }
      if (f == 43) WriteReg(5, 0xD800 >> 9);
    }
    if (f == 40 && l == 100) WriteReg(5, 0xA400 >> 9);
    switch (f * 1000 + static_cast<int>(l)) {
      case 4050: PokeVram(0x0120, {0x1234, 0x5678}); break;             // a pattern row
      case 5101: PokeVram(0xC000 + 2 * 65, {0x1810}); break;            // plane A name
      case 6030:  // every plane B name
        WriteReg(15, 2);
        Command(kVramWrite, 0xE000);
        for (uint32_t i = 0; i < 64 * 32; ++i) VdpWriteDataWord((i * 7 + 3) % 0x500);
        break;
      case 7030: Command(kCramWrite, 0x22); VdpWriteDataWord(0x0ACE); break;
      case 8060: Command(kVsramWrite, 0x02); VdpWriteDataWord(0x0123); break;
      case 9140: PokeVram(0xDC00 + 4 * 150, {0x0015, 0x0102}); break;   // H-scroll words
      case 10000: RowsByPlainLines(); break;
      default: break;
    }
  };
  auto depth = [](int f) { return f != 18 && f != 19; };
  constexpr int kFrames = 46;
  const Recording plain = RunFramesAt(c.shadowHighlight, false, depth, kFrames, between);
  SetUp();
  const VdpLineCacheCountsRecord before = VdpLineCacheCounts;
  const Recording cached = RunFramesAt(c.shadowHighlight, true, depth, kFrames, between);
  ExpectSameRecording(plain, cached);
  const uint64_t planes = VdpLineCacheCounts.PlanesReused - before.PlanesReused;
  if (c.keptPlanes) {
    // Most lines with sprites, at most frames.
    EXPECT_GT(planes, 150u * 12);
    EXPECT_GT(VdpLineCacheCounts.Rested - before.Rested, 150u * 6);
  } else {
    EXPECT_EQ(planes, 0u);
  }
}

const PlanesCase kPlanesCases[] = {
    {"Normal", false, true},
    {"ShadowHighlight", true, true},
    {"Off", false, false},
};
INSTANTIATE_TEST_SUITE_P(Scenes, LineCachePlanes, ::testing::ValuesIn(kPlanesCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A line drawn while the cache was off leaves nothing behind: switching it
// on again starts from nothing.
TEST_F(VdpTest, LineCacheSwitchedOffAndOnStartsAfresh) {
  VdpShortcuts.ComposeAtLine = true;
  BusyScene(false);
  auto frame = [] {
    Vdp.SpriteDirty = 1;
    for (uint32_t l = 0; l < 224; ++l) {
      Vdp.Line_Num = l;
      VdpRenderFrameLine(true);
    }
    VdpFinishFrame(true);
  };
  VdpShortcuts.LineCache = true;
  frame();
  VdpShortcuts.LineCache = false;
  frame();
  // Written while no line went through the cache, behind the watch's back.
  for (uint32_t a = 0; a < 0x2000; ++a) Vram[a] ^= 0x5A;
  VdpShortcuts.LineCache = true;
  const uint64_t drawn = VdpLineCacheCounts.Drawn;
  frame();
  EXPECT_EQ(VdpLineCacheCounts.Drawn - drawn, 224u);
  std::vector<uint32_t> withCache(FrameBuffer32, FrameBuffer32 + 240 * kLineBufferWidth);
  VdpShortcuts.LineCache = false;
  frame();
  EXPECT_EQ(0, std::memcmp(withCache.data(), FrameBuffer32, 4 * withCache.size()));
  VdpShortcuts = VdpShortcutsRecord{};
}

}  // namespace
}  // namespace vdp_test
