// One full frame of a busy scene: every line rendered, then composed.
#include "video/vdp/vdp.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "video/vdp/color_tables.h"
#include "video/vdp/vdp_internal.h"
#include "video/vdp/vdp_render.h"
#include "video/vdp/vdp_render_parts.h"
#include "video/vdp/vdp_32x.h"
#include "mars/mars.h"

namespace {

void Reg(uint32_t r, uint32_t v) { VdpWriteControl(0x8000 | (r << 8) | v); }
void SetWord(uint32_t a, uint32_t v) {
  Vram[(a & 0xFFFF) ^ 1] = static_cast<uint8_t>(v >> 8);
  Vram[((a + 1) & 0xFFFF) ^ 1] = static_cast<uint8_t>(v);
}

// Both planes and a window strip full of opaque patterns with mixed
// priorities and flips, per-line H-scroll, column V-scroll, 80 sprites of 2
// to 4 cells spread over the screen.
void BusyScene(bool shadowHighlight) {
  Vdp.Lines_Total = 262;
  Vdp.Lines_Visible = 224;
  VdpReset();
  std::mt19937 rng(12345);
  for (uint32_t a = 0; a < 0xA000; ++a) Vram[a] = static_cast<uint8_t>(rng() | 0x11);
  for (uint32_t k = 0; k < 64; ++k) CramVsram.Cram[k] = static_cast<uint16_t>(rng() & 0x0EEE);
  for (uint32_t i = 0; i < 40; ++i) CramVsram.Vsram[i] = static_cast<uint16_t>(rng() & 0x3FF);
  Reg(1, 0x74);
  Reg(2, 0xC000 >> 10);
  Reg(3, 0xB000 >> 10);
  Reg(4, 0xE000 >> 13);
  Reg(5, 0xD800 >> 9);
  Reg(13, 0xDC00 >> 10);
  Reg(12, shadowHighlight ? 0x89 : 0x81);
  Reg(16, 0x01);
  Reg(11, 0x07);  // column V-scroll, per-line H-scroll
  Reg(17, 0x84);  // window on the right from cell 8 ...
  Reg(18, 0x03);  // ... and whole-line in the top 3 rows
  auto tile = [&rng] { return static_cast<uint32_t>(rng() & 0xFFFF) % 0x500 | (rng() & 0xF800); };
  for (uint32_t i = 0; i < 64 * 32; ++i) {
    SetWord(0xC000 + 2 * i, tile());
    SetWord(0xE000 + 2 * i, tile());
    SetWord(0xB000 + 2 * i, tile());
  }
  for (uint32_t l = 0; l < 224; ++l) {
    SetWord(0xDC00 + 4 * l, rng() & 0x3FF);
    SetWord(0xDC00 + 4 * l + 2, rng() & 0x3FF);
  }
  for (uint32_t k = 0; k < 80; ++k) {
    const uint32_t a = 0xD800 + 8 * k;
    const uint32_t w = 1 + rng() % 3, h = 1 + rng() % 3;
    SetWord(a, 128 + rng() % 224);
    SetWord(a + 2, (w << 10) | (h << 8) | (k + 1 < 80 ? k + 1 : 0));
    SetWord(a + 4, tile());
    SetWord(a + 6, 128 + rng() % 320);
  }
  for (uint32_t i = 0; i < 32768; ++i) ColorTable32[i] = 0xFF000000u | (i * 0x9E3779B1u >> 8);
  ++ColorTablesEpoch;
}

void RenderFrame() {
  Vdp.SpriteDirty = 1;
  for (uint32_t l = 0; l < Vdp.Lines_Visible; ++l) {
    Vdp.Line_Num = l;
    VdpRenderLine();
  }
}

void BM_RenderAndComposeFrame(benchmark::State& state) {
  BusyScene(state.range(0) != 0);
  for (auto _ : state) {
    RenderFrame();
    VdpComposeFrame32();
    benchmark::DoNotOptimize(FrameBuffer32[8]);
  }
  state.SetLabel(state.range(0) ? "shadow/highlight" : "normal");
}
BENCHMARK(BM_RenderAndComposeFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The same frame as the frame function draws it: each line drawn and written
// into the frame buffer at once, the frame's end blanking the borders.
void RenderFrameAtLines() {
  Vdp.SpriteDirty = 1;
  for (uint32_t l = 0; l < Vdp.Lines_Visible; ++l) {
    Vdp.Line_Num = l;
    VdpRenderFrameLine(true);
  }
  VdpFinishFrame(true);
}

// Second argument: 0 every line drawn afresh (no line cache, no sprite choice
// kept from the frame before), 1 the same picture again (the line cache
// reuses every line), 2 the line cache on while every line changes from frame
// to frame (each H-scroll word moves by one pixel), 3 the same picture again
// with the line state compared at every line (no counted state changes),
// 4 the line cache on while the palette fades from frame to frame (the
// lines recoloured), 5 the same without recoloured lines.
void BM_FrameAtLines(benchmark::State& state) {
  BusyScene(state.range(0) != 0);
  const int64_t mode = state.range(1);
  const VdpShortcutsRecord saved = VdpShortcuts;
  VdpShortcuts.LineCache = mode != 0;
  VdpShortcuts.CountedStateChanges = mode != 3;
  VdpShortcuts.RecoloredLines = mode != 5;
  VdpLineCacheForget();
  uint32_t shift = 0;
  for (auto _ : state) {
    if (mode == 2) {
      ++shift;
      for (uint32_t l = 0; l < 224; ++l) SetWord(0xDC00 + 4 * l + 2, (l * 7 + shift) & 0x3FF);
    }
    if (mode == 4 || mode == 5) {
      ++shift;
      for (uint32_t k = 0; k < 64; ++k) CramVsram.Cram[k] = static_cast<uint16_t>((k * 0x0246 + shift * 0x0222) & 0x0EEE);
      VdpStateWrittenOutside();
    }
    RenderFrameAtLines();
    benchmark::DoNotOptimize(FrameBuffer32[8]);
  }
  VdpShortcuts = saved;
  static const char* const kModes[6] = {"drawn",          "reused",          "cache, all changed",
                                        "reused, state compared", "palette fading",
                                        "palette fading, not recoloured"};
  state.SetLabel(std::string(state.range(0) ? "shadow/highlight, " : "normal, ") + kModes[mode]);
}
BENCHMARK(BM_FrameAtLines)
    ->ArgsProduct({{0, 1}, {0, 1, 2, 3, 4, 5}})
    ->Unit(benchmark::kMicrosecond);

// The busy scene's frame with the display switched off: every line blank,
// so only the per-line chain, the line output and the frame end.
void BM_BlankFrameAtLines(benchmark::State& state) {
  BusyScene(false);
  Reg(1, 0x34);
  const VdpShortcutsRecord saved = VdpShortcuts;
  VdpShortcuts.LineCache = false;
  VdpLineCacheForget();
  for (auto _ : state) {
    RenderFrameAtLines();
    benchmark::DoNotOptimize(FrameBuffer32[8]);
  }
  VdpShortcuts = saved;
}
BENCHMARK(BM_BlankFrameAtLines)->Unit(benchmark::kMicrosecond);

// The normal-mode frame by vector instruction level (0 portable, 1 SSE2,
// 2 AVX2; the host's level at most), its lines drawn and, when
// compose is set, composed.
template <bool Compose>
void FrameByLevel(benchmark::State& state) {
  BusyScene(false);
  const int saved = VdpSimdLevel;
  VdpSimdLevel = std::min<int>(static_cast<int>(state.range(0)), VdpHostSimdLevel());
  for (auto _ : state) {
    RenderFrame();
    if (Compose) VdpComposeFrame32();
    benchmark::DoNotOptimize(Compose ? FrameBuffer32[8] : VdpLineBuffer[8]);
  }
  static const char* const kNames[3] = {"portable", "sse2", "avx2"};
  state.SetLabel(kNames[VdpSimdLevel]);
  VdpSimdLevel = saved;
}
void BM_RenderAndComposeFrameByLevel(benchmark::State& state) { FrameByLevel<true>(state); }
BENCHMARK(BM_RenderAndComposeFrameByLevel)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMicrosecond);

// The lines alone (no composition) by vector instruction level.
void BM_RenderFrameByLevel(benchmark::State& state) { FrameByLevel<false>(state); }
BENCHMARK(BM_RenderFrameByLevel)->Arg(2)->Unit(benchmark::kMicrosecond);

// The layers alone (planes, window and sprites; no line tail) of the 224
// lines, by vector instruction level; the second argument 1 with every
// sprite moved off the screen (the planes and the window alone), the third 1
// with full-screen V-scroll.
void BM_LineLayersByLevel(benchmark::State& state) {
  BusyScene(false);
  if (state.range(2) != 0) Reg(11, 0x03);
  if (state.range(1) != 0) {
    for (uint32_t k = 0; k < 80; ++k) SetWord(0xD800 + 8 * k, 0);
  }
  Vdp.SpriteDirty = 1;
  VdpSpriteListUpkeep(false);
  const int saved = VdpSimdLevel;
  VdpSimdLevel = std::min<int>(static_cast<int>(state.range(0)), VdpHostSimdLevel());
  for (auto _ : state) {
    for (uint32_t l = 0; l < 224; ++l)
      VdpDrawLineLayers(VdpLineBuffer + LineOffsetTable[l], l, false, false);
    benchmark::DoNotOptimize(VdpLineBuffer[8]);
  }
  static const char* const kNames[3] = {"portable", "sse2", "avx2"};
  state.SetLabel(std::string(kNames[VdpSimdLevel]) + (state.range(1) ? ", no sprites" : "") +
                 (state.range(2) ? ", full V-scroll" : ""));
  VdpSimdLevel = saved;
}
BENCHMARK(BM_LineLayersByLevel)->ArgsProduct({{2}, {0, 1}, {0, 1}})->Unit(benchmark::kMicrosecond);

// The layers of the busy scene's 224 lines by vector instruction level (the
// host's level at most), the second argument 0 for the planes and window
// alone, 1 with the sprites chosen but not drawn, 2 chosen and drawn, 3
// chosen but not drawn while a record moves at every frame (the list
// rebuilt): the differences are the sprites' shares.
void BM_LayersByLevel(benchmark::State& state) {
  BusyScene(false);
  const int saved = VdpSimdLevel;
  VdpSimdLevel = std::min<int>(static_cast<int>(state.range(0)), VdpHostSimdLevel());
  const int64_t sprites = state.range(1);
  Vdp.SpriteDirty = 1;
  VdpSpriteListUpkeep(false);
  const uint32_t y0 = Vram[0xD800 ^ 1] << 8 | Vram[0xD801 ^ 1];
  uint32_t frame = 0;
  for (auto _ : state) {
    if (sprites >= 3) {
      // Record 0 one line down at every other frame.
      SetWord(0xD800, y0 + (++frame & 1));
      Vdp.SpriteDirty = 1;
      VdpSpriteListUpkeep(false);
    }
    for (uint32_t l = 0; l < 224; ++l) {
      if (sprites != 0) VdpSelectLineSprites(l);
      if (sprites != 2) VdpLineSprites.Count = 0;
      VdpDrawLineLayersChosen(VdpLineBuffer + LineOffsetTable[l], l, false, false);
    }
    benchmark::DoNotOptimize(VdpLineBuffer[8]);
  }
  static const char* const kNames[3] = {"portable", "sse2", "avx2"};
  static const char* const kSprites[4] = {", no sprites", ", sprites chosen", ", sprites drawn",
                                          ", sprites chosen, the list rebuilt"};
  state.SetLabel(std::string(kNames[VdpSimdLevel]) + kSprites[sprites]);
  VdpSimdLevel = saved;
}
BENCHMARK(BM_LayersByLevel)->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3}})->Unit(benchmark::kMicrosecond);

void BM_RenderFrameOnly(benchmark::State& state) {
  BusyScene(false);
  for (auto _ : state) {
    RenderFrame();
    benchmark::DoNotOptimize(VdpLineBuffer[8]);
  }
}
BENCHMARK(BM_RenderFrameOnly)->Unit(benchmark::kMicrosecond);

void BM_ComposeFrame32Only(benchmark::State& state) {
  BusyScene(false);
  RenderFrame();
  for (auto _ : state) {
    VdpComposeFrame32();
    benchmark::DoNotOptimize(FrameBuffer32[8]);
  }
}
BENCHMARK(BM_ComposeFrame32Only)->Unit(benchmark::kMicrosecond);

// The 32X layer by vector instruction level (0 portable, 2 AVX2; the host's
// level at most): the 224 lines of random frame-buffer words drawn in the
// packed line mode, then the frame composed with the console's random line
// words under the default rule.
void BM_Mars32xLayerAndComposeByLevel(benchmark::State& state) {
  BusyScene(false);
  std::mt19937 rng(32);
  for (uint32_t i = 0; i < 0x10000; ++i) MarsFrameBuffers[0][i] = static_cast<uint16_t>(rng());
  for (uint32_t l = 0; l < 224; ++l) MarsFrameBuffers[0][l] = static_cast<uint16_t>(0x100 + 160 * l);
  for (int i = 0; i < kLineBufferWidth * 224; ++i) VdpLineBuffer[i] = static_cast<uint16_t>(rng() & 0x7FFF);
  Vdp32xRegisters.Mode = 1;
  Vdp32xRegisters.Shift = 0;
  Vdp.H_Trim = 0;
  Vdp.Lines_Visible = 224;
  Vdp.Set4 = 0x81;
  const int saved = VdpSimdLevel;
  VdpSimdLevel = std::min<int>(static_cast<int>(state.range(0)), VdpHostSimdLevel());
  for (auto _ : state) {
    for (uint32_t l = 0; l < 224; ++l) VdpRender32xLayerLine(l);
    VdpComposeFrameWith32x32();
    benchmark::DoNotOptimize(FrameBuffer32[8]);
  }
  static const char* const kNames[3] = {"portable", "sse2", "avx2"};
  state.SetLabel(kNames[VdpSimdLevel]);
  VdpSimdLevel = saved;
}
BENCHMARK(BM_Mars32xLayerAndComposeByLevel)->Arg(0)->Arg(2)->Unit(benchmark::kMicrosecond);

// The line tail alone over the 224 lines of the busy scene, by vector
// instruction level (0 portable, 1 SSE2, 2 AVX2; the host's level at most).
void BM_LineTails(benchmark::State& state) {
  BusyScene(false);
  RenderFrame();
  const int saved = VdpSimdLevel;
  VdpSimdLevel = std::min<int>(static_cast<int>(state.range(0)), VdpHostSimdLevel());
  for (auto _ : state) {
    for (uint32_t l = 0; l < 224; ++l) VdpConvertLineColors(VdpLineBuffer + LineOffsetTable[l]);
    benchmark::DoNotOptimize(VdpLineBuffer[8]);
  }
  static const char* const kNames[3] = {"portable", "sse2", "avx2"};
  state.SetLabel(kNames[VdpSimdLevel]);
  VdpSimdLevel = saved;
}
BENCHMARK(BM_LineTails)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The line output alone (the frame pixels and the tail) over the 224 drawn
// lines of the busy scene, by vector instruction level; the second argument
// 0 for the scene's colour table of all different entries, 1 for the
// colour tables the shell builds, the third 1 in shadow/highlight mode.
void BM_LinesToFrame(benchmark::State& state) {
  BusyScene(state.range(2) != 0);
  if (state.range(1) != 0) BuildColorTables();
  ++ColorTablesEpoch;
  static uint16_t words[224][kLineBufferWidth];
  Vdp.SpriteDirty = 1;
  for (uint32_t l = 0; l < 224; ++l) {
    Vdp.Line_Num = l;
    VdpDrawLine(words[l]);
  }
  const int saved = VdpSimdLevel;
  VdpSimdLevel = std::min<int>(static_cast<int>(state.range(0)), VdpHostSimdLevel());
  for (auto _ : state) {
    for (uint32_t l = 0; l < 224; ++l) {
      uint16_t* line = VdpLineBuffer + LineOffsetTable[l];
      std::memcpy(line, words[l], sizeof words[l]);
      VdpFrameBufferWrittenOutside();
      vdp_parts::LineOutput(l, true, line, kLineBufferWidth);
    }
    benchmark::DoNotOptimize(FrameBuffer32[8]);
  }
  for (uint32_t l = 0; l < 224; ++l) VdpTakeComposedLine(l);
  static const char* const kNames[3] = {"portable", "sse2", "avx2"};
  state.SetLabel(std::string(kNames[VdpSimdLevel]) + (state.range(1) ? ", shell colours" : ", all colours") +
                 (state.range(2) ? ", shadow/highlight" : ""));
  VdpSimdLevel = saved;
}
BENCHMARK(BM_LinesToFrame)
    ->ArgsProduct({{0, 1, 2}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
