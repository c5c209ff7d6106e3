#include "host/redraw.h"

#include <algorithm>

#include "core/outside_writes.h"
#include "core/system.h"
#include "core/controller.h"
#include "core/settings.h"
#include "host/capture.h"
#include "host/pads.h"
#include "video/vdp/color_tables.h"
#include "video/vdp/vdp.h"
#include "video/vdp/vdp_32x.h"
#include "host/shell_links.h"

int RedrawScreen() {
  // The picture is made again over whatever was drawn over it.
  FrameDrawing drawing = DrawOverFrame();
  // The picture's height follows the registers as they are now; the next
  // frame sets the machine's own count again, so it is kept as it was.
  const uint32_t visible = Vdp.Lines_Visible;
  Vdp.Lines_Visible = (SystemFlags.Pal == 1 && Vdp.ThirtyRows()) ? 240 : 224;
  if (!SystemFlags.GenesisStarted && !SystemFlags.CdStarted && !SystemFlags.Started32x) {
    std::fill_n(drawing.Pixels16(), kLineBufferWidth * kLineBufferLines, uint16_t{0});
    std::fill_n(drawing.Pixels32(), kLineBufferWidth * kLineBufferLines, 0u);
  } else {
    if (SystemFlags.RenderPending == 1) {
      // The lines are drawn again as they were; the line counter, the sprite
      // flag and the status word (drawing sprites sets its collision and
      // overflow bits) are the machine's and stay as they were.
      const uint32_t line = Vdp.Line_Num, spriteDirty = Vdp.SpriteDirty, status = Vdp.Status;
      for (uint32_t l = 0; l < Vdp.Lines_Visible; ++l) {
        Vdp.Line_Num = l;
        if (SystemFlags.Started32x)
          VdpRenderLine32x();
        else
          VdpRenderLine();
      }
      Vdp.Line_Num = line;
      Vdp.SpriteDirty = spriteDirty;
      Vdp.Status = status;
    }
    if (SystemFlags.Started32x && VdpRenderOptions.Plane32x) {
      if (ColorDepth32)
        VdpComposeFrameWith32x32();
      else
        VdpComposeFrameWith32x16();
    } else if (ColorDepth32) {
      VdpComposeFrame32();
    } else {
      VdpComposeFrame16();
    }
  }
  Vdp.Lines_Visible = visible;
  drawing.Close();
  ShellLinks.MachineMemoryChanged();
  ShellLinks.MomentReached(CALL_AFTEREMULATIONGUI);
  return 0;
}
