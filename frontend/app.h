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
// Sets the main window's title (the platform's window, when there is one).
void SetMainWindowTitle(const std::string& title);
// The main window's caption.
const std::string& GetProgramFolder();
// Opens the ROM named on the command line; a failure is reported in a box.
int OpenCommandLineRom(const std::string& path);

// "Priority" (0-5): the nice change of the main thread for a code: 0 +5
// (below normal), 2 -5 (above normal), 3 -10 (highest), 5 -15 (time
// critical); 1, 4 and anything else 0 (left alone).
int PriorityNiceChange(int code);
// Applies "Priority" to the calling thread at start-up: 1 applied or
// nothing to do, 0 when the system refused (raising needs the right to).
int ApplyThreadPriority();
