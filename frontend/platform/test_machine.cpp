/*
 * Replaces the two frame routines with ones that need no game: both add a square wave to the mix
 * buffers, but only the rendering one paints the bars. InstallTestMachine hooks them in and sets
 * the state a loaded game would have.
 */
#include "frontend/platform/test_machine.h"

#include <cstdint>

#include "core/frame.h"
#include "core/outside_writes.h"
#include "core/system.h"
#include "host/update.h"
#include "sound/sound.h"
#include "video/vdp/vdp.h"

namespace {

// Kept across frames so the wave continues without a jump at frame borders.
int toneCounter;
// Any non-null address marks a loaded game; the record is never read.
alignas(16) unsigned char fakeRomInfo[64];

void DrawPicture() {
  const FrameDrawing drawing = DrawOverFrame();
  uint16_t* const p16 = drawing.Pixels16();
  uint32_t* const p32 = drawing.Pixels32();
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 336; ++x) {
      // Skips the 8-pixel left margin: x = 8 gives column 0 and x = 327 gives column 319.
      int px = x - 8;
      uint32_t rgb = 0;
      if (px >= 0 && px < 320 && y < 224) {
        bool border = px == 0 || px == 319 || y == 0 || y == 223;
        rgb = border ? 0xFFFFFF : TestMachineBarColor(px / 40);
      }
      p32[y * 336 + x] = 0xFF000000u | rgb;
      // Packs to 5-6-5 bits: 0xC0C000 gives red 24, green 48, blue 0, so 0xC600.
      p16[y * 336 + x] =
          static_cast<uint16_t>((rgb >> 19 & 0x1F) << 11 | (rgb >> 10 & 0x3F) << 5 | (rgb >> 3 & 0x1F));
    }
}

void AddTone() {
  int n = SamplesPerFrame;
  if (n < 0 || n > kMixBufferSamples) return;
  int32_t* l = SoundLeftBuffer();
  int32_t* r = SoundRightBuffer();
  for (int i = 0; i < n; ++i) {
    int32_t v = (toneCounter++ / 50) & 1 ? 4000 : -4000;  // 441 Hz at 44100 Hz
    l[i] += v;
    r[i] += v;
  }
}

int FrameRendered() {
  const InFrameGuard guard;
  AddTone();
  DrawPicture();
  SystemFlags.RenderPending = 0;
  return 0;
}

// The tone advances here too, so skipped frames leave no gap in the sound.
int FrameSkipped() {
  const InFrameGuard guard;
  AddTone();
  SystemFlags.RenderPending = 1;
  return 0;
}

}  // namespace

unsigned TestMachineBarColor(int i) {
  static const unsigned bars[8] = {0xC0C0C0, 0xC0C000, 0x00C0C0, 0x00C000, 0xC000C0, 0xC00000, 0x0000C0, 0x202020};
  return bars[i & 7];
}

void InstallTestMachine() {
  FrameRender = FrameRendered;
  FrameNoRender = FrameSkipped;
  SystemFlags.LoadedGame = reinterpret_cast<RomInfo*>(fakeRomInfo);
  Vdp.Lines_Visible = 224;
  Vdp.Set4 |= 1;  // 40-cell picture
  FrameCount = 0;
}
