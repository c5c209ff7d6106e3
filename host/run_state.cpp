/*
 * Defines the shared run-state flags; those without an initialiser start at zero.
 */
#include "host/run_state.h"

int MainLoopRunning;
int WindowActive;
int EmulationPaused;
int FastForwardToggle;
int BackgroundInput;
int MainWindowFocused = 1;
int KeysTypedIntoWindow;
int UiHoldsEmulation;
int MenuDirty;
int DebugScreenMode;
int LuaStopOnRomChange = 1;
