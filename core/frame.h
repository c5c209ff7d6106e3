// The Genesis frame: every CPU and chip of the plain Genesis interleaved line
// by line for one frame.
#pragma once
#include <cstdint>

#include "core/outside_writes.h"
#include "core/system.h"

// What the frame functions of every system share.
// Keeps InFrame set for the frame function's whole run, whichever way it
// ends; a frame does not start while a drawing over the picture is open.
struct InFrameGuard {
  InFrameGuard() {
    FrameDrawingsMustBeClosed();
    SystemFlags.InFrame = 1;
  }
  ~InFrameGuard() { SystemFlags.InFrame = 0; }
  InFrameGuard(const InFrameGuard&) = delete;
  InFrameGuard& operator=(const InFrameGuard&) = delete;
};
// A cycle target as the CPUs take it. A point before the frame's start (a
// line shorter than the step back from its end) is nothing to run: it never
// wraps to most of 2^32 cycles.
inline uint32_t CycleTarget(int32_t target) { return target > 0 ? static_cast<uint32_t>(target) : 0u; }
// Runs the Z80 to target (a point before the frame's start runs nothing); a stopped Z80 (bus requested, held in reset or
// disabled) keeps pace.
void RunZ80To(int32_t target);
// After the frame's sound is complete: the dumps and the capture's sound
// track take an audible frame, the RAM tools a rendered one.
void FrameEndOutputs(int noRender);

// noRender non-zero: the frame is not drawn. Always 1.
int RunGenesisFrame(int noRender);
int RunGenesisFrameRender();
int RunGenesisFrameNoRender();
