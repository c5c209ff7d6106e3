// Presentation: the source and destination rectangles, the renderer run,
// the hand-over to the display, screen-mode switches, the pause tint and
// the two idle screens.
#pragma once
#include <cstdint>

#include "host/host_platform.h"

// Settings (section Graphics unless noted).
extern int FullScreen;             // "Full Screen"; -1 before the first switch
extern int RenderWindowed;         // "Render Windowed"
extern int RenderFullscreen;       // "Render Fullscreen"
extern int FullScreenVSync;        // "Full Screen VSync"
extern int WindowsVSync;           // "Windows VSync"
extern int FullScreenXResolution;  // "Full Screen X Resolution"
extern int FullScreenYResolution;  // "Full Screen Y Resolution"
extern int FullScreenNoResChange;  // "Full Screen No Res Change"
extern int Stretch;                // "Stretch"
extern int ProperAspectRatio;      // "Proper Aspect Ratio"
extern int Force555;               // "Force 555"
extern int Force565;               // "Force 565"
extern int FastBlurEnabled;        // "Fast Blur" (Options)
extern int DisableBlueScreen;      // "Disable Blue Screen" (Options)
extern int FreeModeColor;          // "Free Mode Color" (General)
extern float ScreenScaleFactor;    // "Screen Scale Factor"

// The picture mode of the last presented frame; every start sets it to 1, so
// that the next presentation redraws the whole window.
extern uint32_t PresentModeWord;
// "Software Blit".
extern int SoftwareBlit;
extern int ModeChangeInProgress;

// The doubled picture of renderers 2-11 (672 x 480 of the current depth).
constexpr int kRenderBufferWidth = 672;
constexpr int kRenderBufferLines = 480;
extern uint32_t RenderBuffer32[kRenderBufferWidth * kRenderBufferLines];
extern uint16_t RenderBuffer16[kRenderBufferWidth * kRenderBufferLines];

// The renderer of the current mode.
int& CurrentRenderer();
// Width of the picture: 256 in H32 while a game runs past its first frame,
// else 320; lines: the VDP's visible line count.
int PictureWidth();
int PictureLines();

// Rectangles for a draw area of width x height.
void DdrawComputeRects(int width, int height, Rect& dst, Rect& src);

int DdrawInit();
void DdrawEnd();
int PresentFrame();
void DdrawClearScreen();
void DdrawClearBlitSurface();
int RedrawAndPresent();
int ApplyScreenMode(bool force, int full, int renderer);
// The window's client size for a scale factor and the windowed renderer.
void ScaledClientSize(float scale, int& width, int& height);

void FrameTintPaused();
void IdleIntroScreen();
void IdleEffectScreen();
// Random numbers of the idle effect (0-32767), seedable for tests.
void IdleEffectSeed(uint32_t seed);
// Converts the frame buffer of one depth into the other.
void ConvertFrameBufferDepth(bool to32);
