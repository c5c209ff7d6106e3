// Start-up and shut-down of the whole program.
#pragma once
#include <string>

extern int ConfigLoaded;
extern int ScreenSaverWasActive;
extern std::string LanguageFilePath;

// Brings the system up once the platform has made the window; 1 when up.
int CreateMainWindow();
// Releases every subsystem.
void ShutDownAll();
// The entry sequence after the window exists: start-up, the idle machine,
// the ROM of the command line (when given), the main loop and shut-down.
// Returns the exit code.
int RunKivo(const std::string& romPath);

// Set by the platform before start-up: the process's working directory.
void SetProgramFolder(const std::string& folder);
const std::string& GetProgramFolder();
// Opens a ROM (the system core's loader once it is linked in); returns its
// result: 1 started, 0 nothing obtained, -1 not a game.
extern int (*OpenRomHook)(const std::string& path);
// Starts the idle machine (the system core's), when available.
extern void (*StartIdleHook)();
