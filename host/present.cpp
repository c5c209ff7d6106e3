/*
 * Turns the emulated frame into the picture on screen. PresentFrame works out the source and
 * destination rectangles, runs a blitter into a render buffer when the renderer index is 2 or
 * more, and hands the image to the platform. ApplyScreenMode either switches the renderer in place
 * or rebuilds the display through DdrawInit, which calls back into ApplyScreenMode to select the
 * blitter and show a first frame. Nothing is presented until DdrawInit has set videoUp. The idle
 * screens at the end draw straight into the frame buffer and present it themselves.
 */
#include "host/present.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/outside_writes.h"
#include "core/services.h"
#include "core/system.h"
#include "host/host_cpu.h"
#include "host/redraw.h"
#include "video/vdp/color_tables.h"
#include "host/osd.h"
#include "core/controller.h"
#include "core/settings.h"
#include "host/capture.h"
#include "host/pads.h"
#include "host/run_state.h"
#include "host/renderers.h"
#include "host/sound_output.h"
#include "host/update.h"
#include "video/vdp/vdp.h"
#include "host/shell_links.h"

// The -1 equals neither 0 nor 1, so the first ApplyScreenMode call for a window or for full screen
// sees a change and creates the display.
int FullScreen = -1;
int RenderWindowed;
int RenderFullscreen = 1;
int FullScreenVSync;
int WindowsVSync;
int FullScreenXResolution = 320;
int FullScreenYResolution = 240;
int FullScreenNoResChange;
int Stretch;
int ProperAspectRatio = 1;
int Force555;
int Force565;
int FastBlurEnabled;
int DisableBlueScreen = 1;
int FreeModeColor = 7;
float ScreenScaleFactor = 1.0f;

// The low byte records the picture shape last presented: 8 or 4 for narrow or wide, plus 16 or 32
// for the height. 0x100 asks the next frame to clear the screen, and 0x200 says that this clear
// has been done. ApplyScreenMode stores 1, which no shape produces, so the next frame is handled
// as a change of shape.
uint32_t PresentModeWord;
int SoftwareBlit = 0;
int ModeChangeInProgress;
uint32_t RenderBuffer32[kRenderBufferWidth * kRenderBufferLines];
uint16_t RenderBuffer16[kRenderBufferWidth * kRenderBufferLines];

namespace {
bool videoUp;
constexpr int kPixels = kLineBufferWidth * kLineBufferLines;
bool InFull() { return FullScreen == 1; }
bool GameShown() { return SystemFlags.LoadedGame != nullptr && DebugScreenMode == 0 && FrameCount != 0; }
}  // namespace

int& CurrentRenderer() { return InFull() ? RenderFullscreen : RenderWindowed; }

// The narrow width applies only while a game's own picture is shown; idle and debug screens get
// 320 whatever the video registers hold.
int PictureWidth() { return (!Vdp.H40Bit0() && GameShown()) ? 256 : 320; }
int PictureLines() { return Vdp.Lines_Visible == 240 ? 240 : 224; }

// Fits a 320x240 frame into the area and centres the picture in it. For 640x480 the scale is 2, so
// 224 lines become 448, from 16 to 464. A 256-pixel picture fills all 640 with ProperAspectRatio
// set; without it, it is 512 wide, from 64 to 576.
void DdrawComputeRects(int width, int height, Rect& dst, Rect& src) {
  float sw = static_cast<float>(width) / 320.0f, sh = static_cast<float>(height) / 240.0f;
  float s = sw < sh ? sw : sh;
  int w = PictureWidth(), h = PictureLines();
  // The visible pixels start 8 into each line of the frame buffer. The idle intro adds the same 8
  // when it draws.
  src = {8, 0, w + 8, h};
  float dw = ProperAspectRatio ? s * 320.0f : s * static_cast<float>(w);
  float dh = s * static_cast<float>(h);
  dst.Left = static_cast<int>((static_cast<float>(width) - dw) * 0.5f);
  dst.Right = static_cast<int>(dw + static_cast<float>(dst.Left));
  dst.Top = static_cast<int>((static_cast<float>(height) - dh) * 0.5f);
  dst.Bottom = dst.Top + static_cast<int>(dh);
  if (Stretch) dst = {0, 0, width, height};
  // Renderers from 2 up deliver a picture of twice the size, written 16 pixels into the render
  // buffer. This offset must match the + 16 given to RunBlitter in PresentFrame.
  if (CurrentRenderer() > 1) src = {16, 0, 2 * w + 16, 2 * h};
}

// Widening leaves the low bits of each channel zero, so white 0xFFFF becomes 0xFFF8FCF8, and
// narrowing that gives 0xFFFF again. Narrowing a full 32-bit colour loses those low bits.
void ConvertFrameBufferDepth(bool to32) {
  const FrameDrawing drawing = DrawOverFrame();
  uint16_t* const p16 = drawing.Pixels16();
  uint32_t* const p32 = drawing.Pixels32();
  for (int i = 0; i < kPixels; ++i) {
    if (to32) {
      uint32_t p = p16[i];
      p32[i] = 0xFF000000u | (p >> 11 & 0x1F) << 19 | (p >> 5 & 0x3F) << 10 | (p & 0x1F) << 3;
    } else {
      uint32_t p = p32[i];
      p16[i] = static_cast<uint16_t>((p >> 19 & 0x1F) << 11 | (p >> 10 & 0x3F) << 5 | (p >> 3 & 0x1F));
    }
  }
}

void DdrawEnd() {
  if (Platform && videoUp) Platform->VideoEnd();
  videoUp = false;
}

// Rebuilds the display for the current value of FullScreen, which the caller must set beforehand.
// Returns 1 on success and 0 without a platform or when VideoInit fails.
int DdrawInit() {
  DdrawEnd();
  if (!Platform) return 0;
  bool full = InFull();
  bool changeMode = full && !FullScreenNoResChange;
  if (Force555) ColorMode555 = 3;
  else if (Force565) ColorMode555 = 2;
  else ColorMode555 = 0;  // the 16-bit display this layer offers is RGB565
  BuildColorTables();
  // The stored resolution is raised, not just the one used here: any full-screen renderer above 0
  // needs at least 640x480, renderer 0 at least 320x240.
  int minW = RenderFullscreen > 0 ? 640 : 320, minH = RenderFullscreen > 0 ? 480 : 240;
  FullScreenXResolution = std::max(FullScreenXResolution, minW);
  FullScreenYResolution = std::max(FullScreenYResolution, minH);
  std::string step;
  if (!Platform->VideoInit(full, changeMode, FullScreenXResolution, FullScreenYResolution, step)) {
    DdrawEnd();
    HostMessageBox(step.empty() ? "Error with lpDD->CreateSurface !" : step, "Oups ...", kMbOk | kMbIconError);
    return 0;
  }
  Platform->SetSwapInterval(full ? FullScreenVSync : WindowsVSync);
  videoUp = true;
  // Only full screen with a resolution change runs in 16 bits. The existing frame is converted, so
  // the picture survives the change of depth.
  uint8_t want32 = changeMode ? 0 : 1;
  if (want32 != ColorDepth32) {
    ConvertFrameBufferDepth(want32 != 0);
    ColorDepth32 = want32;
  }
  // With no force, the same mode and renderer -1, this call takes the branch without a rebuild and
  // so does not come back here. It has to follow the ColorDepth32 update, which its choice of
  // renderer depends on.
  ApplyScreenMode(false, FullScreen, -1);
  ShellLinks.ShownStateChanged();
  return 1;
}

void DdrawClearScreen() {
  if (Platform && videoUp) Platform->ClearScreen();
}

void DdrawClearBlitSurface() {
  std::memset(RenderBuffer32, 0, sizeof RenderBuffer32);
  std::memset(RenderBuffer16, 0, sizeof RenderBuffer16);
}

int PresentFrame() {
  if (!Platform || !videoUp) return 0;
  OsdDrawOverlays();
  if (FastBlurEnabled) ApplyFastBlur();
  int areaW = 0, areaH = 0;
  Platform->DrawArea(areaW, areaH);
  Rect dst, src;
  DdrawComputeRects(areaW, areaH, dst, src);
  int b = src.Right - src.Left, c = src.Bottom - src.Top;
  bool shown = GameShown();
  uint32_t m = (!Vdp.H40Bit0() && shown) ? 8u : 4u;
  m |= (SystemFlags.Pal && Vdp.ThirtyRows() && shown) ? 16u : 32u;
  // Full screen with vertical sync clears on two successive frames: the change of shape sets
  // 0x100, and the next frame clears again here. The XOR drops 0x100 and sets 0x200, which spares
  // a shape change in this same frame a second clear.
  if (PresentModeWord & 0x100) {
    DdrawClearScreen();
    PresentModeWord ^= 0x300;
  }
  int r = CurrentRenderer();
  if ((m & 0xFF) != (PresentModeWord & 0xFF)) {
    if (!InFull() && WindowsVSync) Platform->WaitVerticalBlank();
    if (!(PresentModeWord & 0x200)) DdrawClearScreen();
    if (r > 1) DdrawClearBlitSurface();
    if (InFull() && FullScreenVSync) m |= 0x100;
    PresentModeWord = m & 0x1FF;
  }
  PresentImage image;
  if (r > 1) {
    const BlitterSlot& slot = InFull() ? FullScreenBlitter : WindowedBlitter;
    // The blitter takes the unscaled size, hence the halves: a source rectangle 640 wide means 320
    // pixels in.
    if (ColorDepth32) {
      RunBlitter(slot, RenderBuffer32 + 16, kRenderBufferWidth * 4, b / 2, c / 2);
      image = {RenderBuffer32, kRenderBufferWidth, kRenderBufferLines, kRenderBufferWidth * 4, 32, false};
    } else {
      RunBlitter(slot, RenderBuffer16 + 16, kRenderBufferWidth * 2, b / 2, c / 2);
      image = {RenderBuffer16, kRenderBufferWidth, kRenderBufferLines, kRenderBufferWidth * 2, 16, (ColorMode555 & 1) != 0};
    }
  } else if (ColorDepth32) {
    image = {FrameView32(), kLineBufferWidth, kLineBufferLines, kLineBufferWidth * 4, 32, false};
  } else {
    image = {FrameView16(), kLineBufferWidth, kLineBufferLines, kLineBufferWidth * 2, 16, (ColorMode555 & 1) != 0};
  }
  // An area without height gives an empty rectangle; the platform call is skipped, yet the frame
  // still counts as presented.
  if (dst.Top < dst.Bottom) Platform->Present(image, src, dst);
  return 1;
}

int RedrawAndPresent() {
  RedrawScreen();
  PresentFrame();
  return 1;
}

// The negated test also catches NaN. A scale of 1.5 gives 480x360 with renderer 0 and 960x720 with
// the others, whose base size is doubled.
void ScaledClientSize(float scale, int& width, int& height) {
  if (!(scale > 0.0f) || scale > 16.0f) scale = 1.0f;
  float bw = RenderWindowed == 0 ? 320.0f : 640.0f, bh = RenderWindowed == 0 ? 240.0f : 480.0f;
  width = static_cast<int>(std::ceil(bw * scale));
  height = static_cast<int>(std::ceil(bh * scale));
}

// A renderer of -1 keeps the stored one. Changing between two renderers that are both 2 or more is
// done in place; a change of mode, force, or a named renderer when it or the stored one is below 2
// rebuilds the display. If the rebuild fails, a second pass tries a window with its own stored
// renderer.
int ApplyScreenMode(bool force, int full, int renderer) {
  int savedFlag = ModeChangeInProgress;
  ModeChangeInProgress = 1;
  PresentModeWord = 1;
  int result = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    int& stored = full == 1 ? RenderFullscreen : RenderWindowed;
    BlitterSlot& slot = full == 1 ? FullScreenBlitter : WindowedBlitter;
    bool reinit = full != FullScreen || (renderer != -1 && (renderer < 2 || stored < 2)) || force;
    if (!reinit) {
      int effective = renderer != -1 ? renderer : stored;
      if (ColorDepth32 && effective == kRender2xSaI) effective = kRenderEpxPlus;
      SelectRenderer(renderer == -1 && effective == stored ? -1 : effective, slot, stored);
      if (Platform) Platform->InvalidateWindow();
      RedrawScreen();
      PresentFrame();
      ShellLinks.ShownStateChanged();
      result = 1;
      break;
    }
    if (renderer != -1) SelectRenderer(renderer, slot, stored);
    if (SoundOutput.Initialised) SoundClearBuffer();
    DdrawEnd();
    // Read before FullScreen is overwritten. It is also true in the second pass after full screen
    // failed, so the fallback window gets its scaled size too.
    bool leavingFull = FullScreen == 1 && full != 1;
    FullScreen = full;
    if (full == 1) {
      while (ShowCursorCount(false) >= 0) {}
    } else {
      // Leaving full screen gives the window back its frame and size.
      while (ShowCursorCount(true) < 0) {}
    }
    ShellLinks.ShownStateChanged();
    result = DdrawInit();
    if (result) {
      // The window takes back the size of its scale factor: a display that
      // kept the screen's size must not leave a screen-sized window whose
      // resize would become the saved scale.
      if (leavingFull && Platform) {
        int w = 0, h = 0;
        ScaledClientSize(ScreenScaleFactor, w, h);
        Platform->SetClientSize(w, h);
      }
      break;
    }
    full = 0;
    force = true;
    renderer = -1;
  }
  // Restored, not zeroed, because the call nested in DdrawInit must leave the flag set for the
  // outer one.
  ModeChangeInProgress = savedFlag;
  return result;
}

// Turns both frame buffers grey with doubled blue: a mean of 100 gives red and green 100 and blue
// 200. It works in place, so a second run on the same pixels would brighten them further, here to
// 132.
void FrameTintPaused() {
  if (DisableBlueScreen) return;
  const FrameDrawing drawing = DrawOverFrame();
  uint16_t* const p16 = drawing.Pixels16();
  uint32_t* const p32 = drawing.Pixels32();
  bool rgb555 = ColorMode555 & 1;
  for (int i = 0; i < kPixels; ++i) {
    uint32_t p = p32[i];
    uint32_t a = ((p & 0xFF) + (p >> 8 & 0xFF) + (p >> 16 & 0xFF)) / 3;
    uint32_t rg = a & 0xFE, bl = std::min<uint32_t>(2 * a, 255) & 0xFE;
    p32[i] = (p & 0xFF000000u) | rg << 16 | rg << 8 | bl;
    uint32_t q = p16[i];
    uint32_t r5 = rgb555 ? (q >> 10 & 0x1F) : (q >> 11 & 0x1F);
    // In the 5-6-5 layout the lowest green bit is dropped, so all three channels run from 0 to 31
    // and can be averaged.
    uint32_t g5 = rgb555 ? (q >> 5 & 0x1F) : (q >> 6 & 0x1F);
    uint32_t b5 = q & 0x1F;
    uint32_t a5 = (b5 + g5 + r5) / 3;
    uint32_t t = a5 & 0x1E, tb = std::min<uint32_t>(2 * a5, 31) & 0x1E;
    p16[i] = static_cast<uint16_t>(rgb555 ? (t << 10 | t << 5 | tb) : (t << 11 | t << 6 | tb));
  }
}

// ---- idle screens --------------------------------------------------------------

namespace {

constexpr int kIntroW = 260, kIntroH = 180;
uint16_t introPicture[kIntroW * kIntroH];
bool introBuilt;
double introPhase;
uint32_t effectRandom = 1;

// Returns 0 to 32767 and relies on unsigned wrap-around. The same seed gives the same sequence,
// which IdleEffectSeed makes use of.
int EffectRand() {
  effectRandom = effectRandom * 214013u + 2531011u;
  return static_cast<int>(effectRandom >> 16 & 0x7FFF);
}

// The intro picture: the program's name in large letters of the text font
// over a dark field, with a line of smaller text below (RGB565).
void BuildIntroPicture() {
  for (int y = 0; y < kIntroH; ++y)
    for (int x = 0; x < kIntroW; ++x) {
      bool frame = x < 3 || y < 3 || x >= kIntroW - 3 || y >= kIntroH - 3;
      introPicture[y * kIntroW + x] = frame ? 0x7BEF : 0x0841;
    }
  auto put = [](const char* text, int scale, int top, int hueShift) {
    int len = static_cast<int>(std::strlen(text));
    // Each character cell is 4 by 7 font pixels, enlarged by scale. Four characters at scale 14
    // take 224 of the 260 columns and start at column 18.
    int left = (kIntroW - len * 4 * scale) / 2;
    for (int i = 0; i < len; ++i) {
      unsigned char ch = static_cast<unsigned char>(text[i]);
      for (int gy = 0; gy < 7; ++gy)
        for (int gx = 0; gx < 4; ++gx) {
          if (!OsdGlyphPixel(ch, gx, gy)) continue;
          for (int sy = 0; sy < scale; ++sy)
            for (int sx = 0; sx < scale; ++sx) {
              int x = left + (i * 4 + gx) * scale + sx, y = top + gy * scale + sy;
              if (x < 0 || y < 0 || x >= kIntroW || y >= kIntroH) continue;
              uint32_t rr = static_cast<uint32_t>(31 - (y * 16 / kIntroH) + hueShift) & 31;
              uint32_t gg = static_cast<uint32_t>(20 + x * 40 / kIntroW) & 63;
              introPicture[y * kIntroW + x] = static_cast<uint16_t>(rr << 11 | gg << 5 | 20);
            }
        }
    }
  };
  put("KIVO", 14, 20, 0);
  put("GENESIS - MEGA DRIVE", 3, 135, -10);
  introBuilt = true;
}

}  // namespace

void IdleEffectSeed(uint32_t seed) { effectRandom = seed; }

// Spins the picture about its vertical axis by dividing each column's distance from the centre by
// the sine of the phase. A sine of 0.5 halves the width and a negative one mirrors the picture. At
// 0.05 a call, a full turn takes about 126 calls.
void IdleIntroScreen() {
  if (!introBuilt) BuildIntroPicture();
  introPhase += 0.05;
  double sn = std::sin(introPhase);
  if (sn == 0.0) sn = 1e-7;
  double z = 1.0 / sn;
  int w = PictureWidth(), half = w / 2;
  FrameDrawing drawing = DrawOverFrame();
  uint16_t* const p16 = drawing.Pixels16();
  uint32_t* const p32 = drawing.Pixels32();
  for (int y = 0; y < 240; ++y) {
    int by = y - 120;
    if (by < -90 || by > 89) continue;
    for (int x = 0; x < w; ++x) {
      double fx = z * static_cast<double>(x - half);
      // Tested as a double first, since near a zero sine the value can grow too large to convert
      // to int.
      if (!(fx > -131.0 && fx < 130.0)) continue;
      int bx = static_cast<int>(fx);
      if (bx < -130 || bx > 129) continue;
      uint16_t v = introPicture[(by + 90) * kIntroW + (bx + 130)];
      if (v >= 5 && v <= 31) continue;
      int i = y * kLineBufferWidth + 8 + x;
      p16[i] = v;
      p32[i] = 0xFF000000u | (v >> 11 & 0x1Fu) << 19 | (v >> 5 & 0x3Fu) << 10 | (v & 0x1Fu) << 3;
    }
  }
  drawing.Close();
  ApplyFastBlur();
  PresentFrame();
}

// Each pixel becomes the average of two earlier ones plus a small random step. Going downwards and
// writing to i + 1 means both inputs still hold the previous frame's values; an upward loop would
// feed new pixels into later ones.
void IdleEffectScreen() {
  FrameDrawing drawing = DrawOverFrame();
  uint16_t* const p16 = drawing.Pixels16();
  uint32_t* const p32 = drawing.Pixels32();
  int colors = FreeModeColor;
  // 32-bit buffer.
  for (int i = kPixels - 2; i >= 335; --i) {
    uint32_t p = p32[i], q = p32[i - 335];
    uint32_t out = 0xFF000000u;
    for (int ch = 0; ch < 3; ++ch) {
      int shift = 16 - 8 * ch;
      // Bits 4, 2 and 1 of FreeModeColor enable red, green and blue. A disabled channel goes to
      // zero and draws no random number.
      if (!(colors & (4 >> ch))) continue;
      int v = static_cast<int>(((p >> shift & 0xFF) + (q >> shift & 0xFF)) >> 1);
      // About 17 percent of the steps go down and the rest up, so the colours drift brighter until
      // clamped. The 16-bit pass below steps down about 34 percent of the time.
      v += EffectRand() < 5633 ? -1 : 1;
      v = std::clamp(v, 0, 255);
      out |= static_cast<uint32_t>(v) << shift;
    }
    p32[i + 1] = out;
  }
  // 16-bit buffer.
  bool rgb555 = ColorMode555 & 1;
  const int shifts[3] = {rgb555 ? 10 : 11, 5, 0};
  const int maxes[3] = {31, rgb555 ? 31 : 63, 31};
  for (int i = kPixels - 2; i >= 335; --i) {
    uint32_t p = p16[i], q = p16[i - 335];
    uint32_t out = 0;
    for (int ch = 0; ch < 3; ++ch) {
      if (!(colors & (4 >> ch))) continue;
      int v = static_cast<int>(((p >> shifts[ch] & maxes[ch]) + (q >> shifts[ch] & maxes[ch])) >> 1);
      v += EffectRand() < 11265 ? -1 : 1;
      v = std::clamp(v, 0, maxes[ch]);
      out |= static_cast<uint32_t>(v) << shifts[ch];
    }
    p16[i + 1] = static_cast<uint16_t>(out);
  }
  drawing.Close();
  PresentFrame();
}
