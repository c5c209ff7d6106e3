// The main window's commands of the debugging tools: instruction tracing and
// access logging (with their hotkeys), the 68000 and Z80 debuggers, the VDP
// RAM and sprite viewers. The viewers' windows read the open flags below.
#pragma once

struct DebugToolWindowsRecord {
  bool VdpRamOpen = false;
  bool VdpSpritesOpen = false;
  bool VdpRamRaise = false;
  bool VdpSpritesRaise = false;
};
extern DebugToolWindowsRecord DebugToolWindows;

void InstallDebugCommands();
int DebugToolCommand(int id);
