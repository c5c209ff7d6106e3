// The memory tools (RAM search and watch, patch codes, hex editor) as the
// rest of the program sees them. tools/tools_standin.cpp gives their absence
// until their own files define these; each piece that lands deletes its part
// of the stand-in.
#pragma once
#include <cstdint>
#include <string>

// Patch codes: applied at every frame's start and after the 68000's bus
// writes; read at a start and written at a close.
void PatchApplyFrame();
void PatchFilterRamWrite(uint32_t address, int size);
void PatchLoadFile();
void PatchSaveFile();
// Refreshes RAM search, RAM watch, the hex editors and the VDP viewers.
void UpdateRamTools();
void RamSearchReset();
// The RAM search or RAM watch window is open.
bool RamToolsOpen();

// Settings.
extern std::string PatchPath;       // "Patch path"
extern std::string WatchPath;       // "Watch path"
extern int HexEditorX;              // "Hex Editor X Position"
extern int HexEditorY;              // "Hex Editor Y Position"
extern int HexEditorFirstOffset;    // "Hex Editor First Offset"
extern int HexEditorTotalOffset;    // "Hex Editor Total Offset"
extern int HexEditorTextView;       // "Hex Editor Text View"
extern int HexEditorDrawLines;      // "Hex Editor Draw Lines"
extern int AutoLoadWatches;         // "AutoLoadWatches"
extern int RamWatchSaveWindowPos;   // "SaveWindowPosition"
extern int RamWatchX;               // "Ramwatch_X"
extern int RamWatchY;               // "Ramwatch_Y"
constexpr int kRecentWatchCount = 5;
extern std::string RecentWatches[kRecentWatchCount];  // "Recent Watch %d"
