// The frame's register 12 for composition: Set4 while the line buffer was
// rendered from the current registers (RenderPending), else the copy of it
// that the frame function took at the frame start (FrameSet4, owned by the
// system core). The copy is reached through a weak reference so that the VDP
// links before the core provides it; without it the current Set4 is used.
#include <cstdint>

#include "video/vdp/vdp.h"
#include "video/vdp/vdp_internal.h"

extern int RenderPending;
extern uint32_t FrameSet4 __attribute__((weak));

uint32_t VdpFrameSet4() {
  if (RenderPending || &FrameSet4 == nullptr) return Vdp.Set4;
  return FrameSet4;
}
