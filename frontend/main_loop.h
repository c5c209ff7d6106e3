// The main loop: one pass at a time it empties the window's event queue,
// polls the input devices and then runs emulation, a debug screen or the
// idle screen.
#pragma once
#include <cstdint>

extern int MainLoopRunning;   // the loop runs while non-zero
extern int WindowActive;      // the main window is active (normal speed runs only then)
extern int& EmulationPaused;  // the core's Paused
extern int FastForwardToggle;
extern int BackgroundInput;   // "Allow Background Input"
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
// The platform: the main window has the keyboard focus (no tool window or
// dialog in front), and a menu or pop-up is open (emulation holds).
extern int MainWindowFocused;
extern int UiHoldsEmulation;

// Services of the input layer used by the loop.
struct MainLoopInput {
  bool (*FrameAdvancePressed)() = nullptr;  // the frame-advance key asks for a step
  bool (*FrameAdvanceKeyDown)() = nullptr;  // the frame-advance key is held
  bool (*FastForwardKeyDown)() = nullptr;   // the fast-forward key is held
  void (*UpdateAutoFire)() = nullptr;
  void (*Poll)() = nullptr;
};
extern MainLoopInput LoopInput;

// Input is accepted: the main window has the focus, or background input is
// allowed.
bool InputAccepted();
void PumpMessages();
void MainLoopOnePass();
void RunMainLoop();
// One reduced pass for scripts that wait for a frame.
bool MainLoopPass(bool runFlag, bool idleFlag);
