// Registers the commands of the menu's own parts with the window's dispatch.
#pragma once

void InstallMenuCommands();
