// What the shell does with what the machine tells it (core/services.h): the
// window's title, the menu, the history of games, the idle machine, and the
// word to scripts, RAM search and the patch codes.
#pragma once
#include "core/services.h"

// Fills the event entries of the services table.
void InstallMachineEvents(ShellServices& s);
