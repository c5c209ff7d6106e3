// The save RAM files, and the settings of states and movies, as the rest of
// the program sees them (the movie itself: rerecord/movie.h).
#pragma once
#include <cstdint>
#include <string>

// The game's save RAM and the CD's backup RAM, read at a start and written
// at a close.
void SramLoad();
void SramSave();
void BramSave();
void BramLoad();
// Clears both backup RAMs and writes their format blocks.
void BramFormat();

// Settings.
extern std::string SavePath;      // "Save path"
extern std::string SramPath;      // "SRAM path"
extern std::string BramPath;      // "BRAM path"
extern std::string MoviePath;     // "Movie path"
extern int StateSlot;             // "State Number" (0-9)
extern int MovieDefaultReadOnly;  // "Movie Default Read Only"
extern int MovieBasedStateNames;  // "Movie Based State Names"
extern int MovieAutoClose;        // "Movie Auto Close"
extern int AutoBackupEnabled;     // "AutoBackupEnabled"
