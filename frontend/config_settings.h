// Settings of the configuration file whose owning subsystem has not landed
// yet. Each is defined in frontend/settings_pending.cpp with the name of its
// future owner; when the owner lands it defines the setting itself and the
// line there goes away.
#pragma once
#include <cstdint>
#include <string>

// Save states and movies.
extern std::string SavePath;        // "Save path"
extern std::string SramPath;        // "SRAM path"
extern std::string BramPath;        // "BRAM path"
extern std::string MoviePath;       // "Movie path"
extern int StateSlot;               // "State Number" (0-9)
extern int MovieDefaultReadOnly;    // "Movie Default Read Only"
extern int MovieBasedStateNames;    // "Movie Based State Names"
// Command actions (game, machine, states and movies).
extern int MovieAutoClose;          // "Movie Auto Close"
extern int AutoBackupEnabled;       // "AutoBackupEnabled"
extern std::string LudexaPath;      // "Ludexa path"
extern std::string ManualPath;      // "Kivo manual path"
// Start-up: the main thread's priority code 0-5 ("Priority", read only).
extern int ThreadPriority;
// Presentation: "Software Blit".
extern int SoftwareBlit;
// Screenshots: "Screen Shot path", "Screenshot Use PNG".
extern std::string ScreenShotPath;
extern int ScreenshotUsePng;
// AVI capture: "AVI Split MB", "AVI Fit Height".
extern int AviSplitMb;
extern int AviFitHeight;
// Memory tools.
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
// Scripts: "Lua path" and the recent scripts "Script %d" (1-15).
extern std::string LuaPath;
constexpr int kRecentScriptCount = 15;
extern std::string RecentScripts[kRecentScriptCount];
// Hotkeys and pads: host/hotkeys.h and host/pads.h.
#include "host/hotkeys.h"
#include "host/pads.h"
// CD add-on: "CD Drive", the RAM cartridge ("Ram Cart Size": plugged flag
// and size code 0-3), "PCM State", "CDDA State", "PCM Volume", "CDDA Volume".
extern int CdDriveIndex;
extern int RamCartPlugged;
extern int RamCartSizeCode;
extern int PcmEnabled;
extern int CddaEnabled;
extern int PcmVolume;
extern int CddaVolume;
// 32X add-on: "PWM State", "PWM Volume".
extern int PwmEnabled;
extern int PwmVolume;
// Movie dialogs: the input splice in progress ("SpliceMovie", "SpliceFrame",
// "TempFile").
extern std::string SpliceMovie;
extern int SpliceFrame;
extern std::string SpliceTempName;
