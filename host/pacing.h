// The emulation step: how many frames a main-loop pass runs and which of
// them are shown, so that emulation keeps 60 (50 PAL) frames per second: by
// the sound ring's play cursor with sound on, by the tick count otherwise,
// unpaced with a fixed frame skip. It also drives seeking to a frame.
#pragma once
#include <cstdint>

struct TickPacing {
  uint32_t LastTick = 0;
  int32_t Remainder = 0;
  int NtscToggle = 0;
};
extern TickPacing TickPacingState;

extern uint32_t SeekTargetFrame;  // 0: no seek
extern int NeverSkipFrame;        // "Never Skip Frame"
extern int SlowDownSpeed;         // "Slow Down Speed"
extern int AllowIdle;             // "Allow Idle" (ms)
extern int SlowModeCounter;

// Runs this pass's frames; 1 when at least one frame ran.
int RunEmulationStep();
// Every system start: pacing reference := now, remainder := 0.
void ResetFramePacing();
// The skip chosen for this pass (exposed for tests; applies the seek
// distance rules). The seek ends in RunEmulationStep, paused on its target.
int ChooseFrameSkip();
