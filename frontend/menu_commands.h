// Registers the commands of the menu's own parts with the window's dispatch.
#pragma once

void InstallMenuCommands();
// The Debug submenu's action: shows debug screen mode (1-9) over the game, or
// the game again when that screen already shows; 0 without a game.
int ToggleDebugScreen(int mode);
