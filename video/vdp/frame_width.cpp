// The copy of register 12 that the frame function takes at every frame start
// (FrameSet4, owned by the system core), reached through a weak reference so
// that the VDP links before the core provides it. This file includes no
// header that declares the copy, so that its declaration there may differ.
#include <cstdint>

#include "video/vdp/vdp_internal.h"

extern uint32_t FrameSet4 __attribute__((weak));

const uint32_t* VdpFrameStartSet4Copy() { return &FrameSet4; }
