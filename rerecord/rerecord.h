// Save states, save RAM files and input movies as the rest of the program
// sees them. rerecord/rerecord_standin.cpp gives their absence (no files
// kept, no movie) until their own files define these; each piece that lands
// deletes its part of the stand-in.
#pragma once
#include <cstdint>
#include <string>

#include "host/shell_links.h"  // MovieStatusKind

// The game's save RAM and the CD's backup RAM, read at a start and written
// at a close.
void SramLoad();
void SramSave();
void BramSave();
void BramLoad();
// Clears both backup RAMs and writes their format blocks.
void BramFormat();

// The status of the movie record (its `Status`, which the record alone
// keeps), and the name its open file was opened under (empty when no file
// is open).
extern int& MovieStatus;
const std::string& MovieFileName();
uint32_t MovieLengthFrames();   // frames of the open movie
bool MovieRecordedSinceOpen();  // something was recorded since the movie opened
void MoviePlayFrame();          // sets the pads from the playing movie
void MovieRecordFrame();        // records the pads into frame FrameCount

// Settings.
extern std::string SavePath;      // "Save path"
extern std::string SramPath;      // "SRAM path"
extern std::string BramPath;      // "BRAM path"
extern std::string MoviePath;     // "Movie path"
extern int StateSlot;             // "State Number" (0-9)
extern int MovieDefaultReadOnly;  // "Movie Default Read Only"
extern int MovieBasedStateNames;  // "Movie Based State Names"
// The input splice in progress ("SpliceMovie", "SpliceFrame", "TempFile").
extern std::string SpliceMovie;
extern int SpliceFrame;
extern std::string SpliceTempName;
