// The main loop: one pass at a time it empties the window's event queue,
// polls the input devices and then runs emulation, a debug screen or the
// idle screen.
#pragma once
#include <cstdint>

#include "host/input.h"
#include "host/run_state.h"

extern int SkipLagEnabled;    // "Frame Adv. - Skip Lag"
extern int SkipLagPending;
extern int SkipLagRingValid;
extern int SkipLagRingIndex;
extern uint64_t SkipLagInputs[2];
// Set while any script runs (frame advance then never skips lag frames).
extern int AnyScriptRunning;
extern int FrameAdvanceJustPaused;
extern uint32_t LastFrameAdvanceTime;
extern int IdleSleepCounter;
extern int ScriptIdleSleepCounter;
extern int IntroPassCounter;


void PumpMessages();
void MainLoopOnePass();
void RunMainLoop();
// One reduced pass for scripts that wait for a frame.
bool MainLoopPass(bool runFlag, bool idleFlag);
