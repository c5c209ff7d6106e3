// The picture line as the VDP draws it, with every shortcut off: the layers
// of one line of the VDP's state (plane B, plane A, the window and the
// sprites, with their priorities and the shadow/highlight rules, over the
// backdrop), then the colour step into the line buffer, or the line output
// straight into the frame buffer. A line of a display switched off is the
// backdrop alone; the columns past the picture are the border, which the
// frame end clears. With every shortcut off the layers are the model's
// (vdp_model.cpp). The line cache (vdp_line_cache.cpp) stands in for the
// drawing into the frame while VdpShortcuts.LineCache is on.
#include <algorithm>
#include <cstdint>

#include "video/vdp/vdp.h"
#include "video/vdp/vdp_internal.h"
#include "video/vdp/vdp_render.h"
#include "video/vdp/vdp_render_parts.h"

using namespace vdp_parts;

namespace {

// The layers of the current line with the display on; the sprite list is
// brought up to date first (the records it holds are those the line reads).
void DrawShownLine(uint16_t* line) {
  const bool interlace = Vdp.InterlaceMode2();
  if (Vdp.SpriteDirty != 0) VdpSpriteListUpkeep(interlace);
  VdpDrawLineLayers(line, Vdp.Line_Num, Vdp.ShadowHighlight(), interlace);
}

// The lines of the picture that are written into the frame as they are
// drawn (the others go through VdpRenderLine and the frame end).
bool InPicture(uint32_t L) {
  return L < std::min<uint32_t>(Vdp.Lines_Visible, 240) && L < static_cast<uint32_t>(kLineBufferLines);
}

// VdpRenderFrameLine without the line cache.
__attribute__((noinline)) void DrawFrameLine(uint32_t L, bool depth32) {
  if (!VdpShortcuts.ComposeAtLine || !InPicture(L)) {
    VdpRenderLine();
    return;
  }
  // (The cache did not see this line drawn: it forgets what it kept.)
  VdpLineCacheForget();
  DrawLineToFrame(L, depth32, VdpLineBuffer + LineOffsetTable[L]);
}

}  // namespace

void VdpDrawLine(uint16_t* line) {
  if (!Vdp.DisplayEnabled()) {
    // The backdrop (index 0), shadowed in shadow/highlight mode.
    std::fill_n(line + 8, 320, static_cast<uint16_t>(Vdp.ShadowHighlight() ? 0x4040 : 0));
    return;
  }
  DrawShownLine(line);
}

void VdpRenderLine() {
  const uint32_t L = Vdp.Line_Num;
  if (L >= static_cast<uint32_t>(kLineBufferLines)) return;
  VdpLineRowWritten(L);
  uint16_t* line = VdpLineBuffer + LineOffsetTable[L];
  VdpDrawLine(line);
  VdpConvertLineColors(line);
}

void vdp_parts::DrawLineToFrame(uint32_t L, bool depth32, uint16_t* line) {
  if (!Vdp.DisplayEnabled()) {
    BlankToFrame(L, depth32, line, kFrameEndKeeps);
    return;
  }
  DrawShownLine(line);
  LineOutput(L, depth32, line, kFrameEndKeeps);
}

void VdpRenderFrameLine(bool depth32) {
  const uint32_t L = Vdp.Line_Num;
  if (VdpShortcuts.ComposeAtLine && VdpShortcuts.LineCache && InPicture(L)) {
    CachedFrameLine(L, depth32);
    return;
  }
  DrawFrameLine(L, depth32);
}
