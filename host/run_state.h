// The program's run state that the main loop, the commands, the input layer
// and the pacing share: whether it runs, has the focus, is paused.
#pragma once

extern int MainLoopRunning;    // the main loop runs while non-zero
extern int WindowActive;       // the main window is active (normal speed runs only then)
extern int EmulationPaused;    // emulation is paused
extern int FastForwardToggle;  // fast forward switched on by its command
extern int BackgroundInput;    // "Allow Background Input"
// The main window has the keyboard focus (no tool window or dialog in
// front), and a menu or pop-up is open (emulation holds).
extern int MainWindowFocused;
extern int UiHoldsEmulation;
// The menu must be rebuilt (its marks follow a changed setting).
extern int MenuDirty;
// The selected debug screen; 0 for none.
extern int DebugScreenMode;
// When set, closing a game stops the scripts and the next start runs them
// again; emu.loadrom clears it while it changes the game.
extern int LuaStopOnRomChange;
// Holds LuaStopOnRomChange clear while it lives: the game changes that a
// script or a movie's start from reset makes leave the scripts running.
struct LuaKeepScriptsAcrossGameChange {
  int Saved;
  LuaKeepScriptsAcrossGameChange() : Saved(LuaStopOnRomChange) { LuaStopOnRomChange = 0; }
  ~LuaKeepScriptsAcrossGameChange() { LuaStopOnRomChange = Saved; }
  LuaKeepScriptsAcrossGameChange(const LuaKeepScriptsAcrossGameChange&) = delete;
  LuaKeepScriptsAcrossGameChange& operator=(const LuaKeepScriptsAcrossGameChange&) = delete;
};

// A window inside the main window takes the typed keys (a text field, the
// hex editor): the hotkeys and pads see no key then, even with background
// input.
extern int KeysTypedIntoWindow;

// Input is accepted: the main window has the focus, or background input is
// allowed.
inline bool InputAccepted() { return MainWindowFocused || BackgroundInput; }
