// The 32X picture in the VDP: the composite line renderer (the Genesis line
// and the 32X frame-buffer line of the same line number) and the composition
// that mixes the two by the 32X layer switches.
#pragma once
#include <cstdint>

#include "video/vdp/vdp.h"

// 240 lines x 336 words: word 7 of a line is its flag (1 the 32X line was
// drawn), words 8 on its pixels (bits 0-14 colour, bit 15 priority).
extern uint16_t MarsLayerBuffer[kLineBufferWidth * kLineBufferLines];
constexpr int kMarsLineFlag = 7;

// Renders line Vdp.Line_Num of both pictures.
void VdpRenderLine32x();
// Draws the 32X line `line` alone into its layer-buffer line (the second half
// of VdpRenderLine32x).
void VdpRender32xLayerLine(uint32_t line);
void VdpComposeFrameWith32x32();
void VdpComposeFrameWith32x16();
