// The SDL side of the input layer: the keyboard, the mouse buttons and up to
// eight joysticks read through SDL, and the main window's key events for the
// accelerators. Only the program's platform code and its tests use this.
#pragma once

struct SDL_KeyboardEvent;

// Installs the SDL devices as the input backend (InputHost) and starts
// following key and mouse-button events. Idempotent.
void InputUseSdl();
// Removes the backend and stops following events.
void InputStopSdl();
// A key event of the main window: key-downs, auto-repeats included, go
// through the accelerators unless uiHasKeyboard (a tool window or a dialog
// takes the keyboard). Returns the command sent, 0 for none.
int InputSdlKeyEvent(const SDL_KeyboardEvent& event, bool uiHasKeyboard);
