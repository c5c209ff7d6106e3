// The twelve renderers: CPU functions that turn the composed frame into the
// picture handed to the display. Renderers 0 (NORMAL) and 1 (DOUBLE) are
// shown by a plain copy of the frame buffer; renderers 2 to 11 double the
// picture in both directions.
#pragma once
#include <cstdint>
#include <string>

#include "video/vdp/color_tables.h"

enum RendererId {
  kRenderNormal = 0,
  kRenderDouble = 1,
  kRenderEpx = 2,
  kRenderInterpolated = 3,
  kRenderFullScanline = 4,
  kRenderScanline50 = 5,
  kRenderScanline25 = 6,
  kRenderInterpolatedScanline = 7,
  kRenderInterpolated50 = 8,
  kRenderInterpolated25 = 9,
  kRender2xSaI = 10,
  kRenderEpxPlus = 11,
};

// Colour mode byte: bit 0 set = RGB555 (else RGB565), bit 1 = forced.
// ColorMode555 (color_tables.h): the 16-bit layout of the display.
// The processor has MMX (every x86-64 does).
extern int HaveMmx;

// Source of a renderer: the first visible pixel of the picture, the line
// pitch in pixels and the number of lines the buffer holds (neighbours below
// the buffer's last line repeat that line; above the first line, the first
// line). Columns left and right of the picture are read from the buffer's
// border (at least two pixels on each side).
template <typename Pixel>
struct RenderSource {
  const Pixel* First;
  int Pitch;
  int BufferLines;
};

// One renderer form: writes width x height source pixels as a doubled
// picture at dst (dstPitch in bytes).
using Render16Fn = void (*)(const RenderSource<uint16_t>& src, uint16_t* dst, int dstPitch,
                            int width, int height, bool rgb555);
using Render32Fn = void (*)(const RenderSource<uint32_t>& src, uint32_t* dst, int dstPitch,
                            int width, int height);

// The blitter chosen for 16-bit and for 32-bit output (null for renderers 0
// and 1, which are presented by the plain copy).
Render16Fn Renderer16(int index);
Render32Fn Renderer32(int index);

// The blitter slots: windowed and full screen.
struct BlitterSlot {
  Render16Fn Fn16;
  Render32Fn Fn32;
};
extern BlitterSlot WindowedBlitter;
extern BlitterSlot FullScreenBlitter;

// Stores the renderer (possibly replaced: 2xSaI becomes EPX+ with 32-bit
// output and INTERPOLATED SCANLINE without MMX; unknown numbers become
// DOUBLE) into stored and the blitter into slot, and, unless number is -1
// (re-apply the stored one), shows "Render selected : " and the name.
void SelectRenderer(int number, BlitterSlot& slot, int& stored);
// The message text for a stored renderer number.
std::string RendererMessage(int index);

// Runs a renderer on the visible part of the frame buffer of the current
// depth into dst (pitch in bytes), width x height source pixels.
void RunBlitter(const BlitterSlot& slot, void* dst, int dstPitch, int width, int height);

// Per-channel helpers (exposed for tests).
uint32_t Avg32(uint32_t a, uint32_t b);
uint16_t Avg16(uint16_t a, uint16_t b, bool rgb555);
