// The main loop: one pass at a time it empties the window's event queue,
// polls the input devices and then runs emulation, a debug screen or the
// idle screen.
#pragma once
#include <cstdint>

#include "host/input.h"
#include "host/run_state.h"

// The main loop's own flags and counters (main thread only). The two states
// of the lag-skipping ring are the loop's own buffers; their pad words are
// here.
struct MainLoopRecord {
  // "Frame Adv. - Skip Lag": frame advance skips lag frames (the settings
  // file keeps it as a number, read and written as 0 or 1).
  int SkipLagEnabled = 0;
  // A lag-skipping frame advance is in progress.
  bool SkipLagPending = false;
  // The ring holds a usable state from the previous step. Every state import
  // clears it, so loading a state stops a pending lag skip.
  bool SkipLagRingValid = false;
  // Counts the saves into the two-slot ring; the slot used is the index
  // modulo 2.
  int SkipLagRingIndex = 0;
  // The pad word saved before a frame, one per slot of the ring.
  uint64_t SkipLagInputs[2] = {};
  // The last frame-advance press paused a running game instead of stepping
  // it: the same press starts no lag skip.
  bool FrameAdvanceJustPaused = false;
  // The clock's tick count at the last frame-advance step.
  uint32_t LastFrameAdvanceTime = 0;
  // The frame-advance key at the previous pass, kept apart for the release
  // edge and the press edge; the press edge seen at the end of the previous
  // pass.
  bool FrameAdvanceReleaseSeen = false;
  bool FrameAdvancePressSeen = false;
  bool FrameAdvancePressedLastPass = false;
  // Passes counted for the idle sleeps of the main loop and of MainLoopPass,
  // and for the idle screen of intro style 0.
  int IdleSleepCounter = 0;
  int ScriptIdleSleepCounter = 0;
  int IntroPassCounter = 0;
};
extern MainLoopRecord MainLoop;

void PumpMessages();
void MainLoopOnePass();
void RunMainLoop();
// One reduced pass for scripts that wait for a frame.
bool MainLoopPass(bool runFlag, bool idleFlag);
