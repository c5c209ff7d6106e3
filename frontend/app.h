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

// Set by the platform before start-up: the process's working directory
// (ProgramFolder, with a trailing separator).
void SetProgramFolder(const std::string& folder);
// Points the machine's requests (core/services.h) and the hotkeys at the
// program around it; the window's creation does it first.
void InstallShellServices();
// The main window's caption.
void SetMainWindowTitle(const std::string& title);
const std::string& GetProgramFolder();
// Opens the ROM named on the command line; a failure is reported in a box.
int OpenCommandLineRom(const std::string& path);
