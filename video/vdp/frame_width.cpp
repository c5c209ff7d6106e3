// The copy of register 12 that the frame function takes at every frame start
// (FrameSet4, owned by the system core).
#include <cstdint>

#include "core/system.h"
#include "video/vdp/vdp_internal.h"

const uint32_t* VdpFrameStartSet4Copy() { return &FrameSet4; }
