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

// Set by the platform before start-up: the process's working directory
// (ProgramFolder, with a trailing separator).
void SetProgramFolder(const std::string& folder);
const std::string& GetProgramFolder();
// Opens the ROM named on the command line; a failure is reported in a box.
int OpenCommandLineRom(const std::string& path);
