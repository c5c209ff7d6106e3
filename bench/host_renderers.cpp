// The doubling renderers and the overlays on a full 320 x 224 frame, in both
// output depths.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "host/osd.h"
#include "host/renderers.h"
#include "video/vdp/vdp.h"

namespace {

// The fixed seed makes the same picture on every call, and both buffers are filled so that either
// depth can be measured.
void FillFrame() {
  uint32_t seed = 12345;
  for (int i = 0; i < kLineBufferWidth * kLineBufferLines; ++i) {
    seed = seed * 1103515245u + 12345u;
    // Runs of equal pixels, as pictures have, so the edge rules take both ways.
    uint32_t v = (seed >> 28) * 0x111111u;
    // A top nibble of 0xA gives v = 0xAAAAAA, stored as 0xFFAAAAAA here and as 0xAAAA in the
    // 16-bit frame.
    FrameBuffer32[i] = 0xFF000000u | v;
    FrameBuffer16[i] = static_cast<uint16_t>(v & 0xFFFF);
  }
}

void Renderer32Bench(benchmark::State& state) {
  FillFrame();
  std::vector<uint32_t> out(672 * 480);
  auto fn = Renderer32(static_cast<int>(state.range(0)));
  // The picture starts 8 pixels into each row, while the row step stays the full buffer width.
  RenderSource<uint32_t> src{FrameBuffer32 + 8, kLineBufferWidth, kLineBufferLines};
  for (auto _ : state) {
    // The output pitch is in bytes, 4 per pixel here; a doubled row fills 640 of its 672 pixels.
    fn(src, out.data(), 672 * 4, 320, 224);
    benchmark::DoNotOptimize(out.data());
  }
}
// The argument picks the renderer; 10 is run only at 16 bits.
BENCHMARK(Renderer32Bench)->DenseRange(2, 9)->Arg(11);

void Renderer16Bench(benchmark::State& state) {
  FillFrame();
  std::vector<uint16_t> out(672 * 480);
  auto fn = Renderer16(static_cast<int>(state.range(0)));
  RenderSource<uint16_t> src{FrameBuffer16 + 8, kLineBufferWidth, kLineBufferLines};
  for (auto _ : state) {
    fn(src, out.data(), 672 * 2, 320, 224, false);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(Renderer16Bench)->DenseRange(2, 11);

void OverlaysBench(benchmark::State& state) {
  FillFrame();
  ColorDepth32 = 1;
  OsdSetMessageTimed("Render selected : INTERPOLATED 50% SCANLINE", 1 << 30);
  for (auto _ : state) {
    // The frame is filled once, before the loop, so each pass draws over the last one's result.
    OsdDrawOverlays();
    benchmark::DoNotOptimize(FrameBuffer32);
  }
}
BENCHMARK(OverlaysBench);

}  // namespace
