// The files kept for the user: save states in slots and under other names,
// the cartridge SRAM and the CD backup RAM.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/file_write.h"

// ---- States -----------------------------------------------------------------
// The slot file of StateSlot: "Save path" + RomName (+ " - " + the movie's
// name when "Movie Based State Names" is on and a movie is open) + ".ks" +
// the slot; makes the "Save path" folder. Sets the script slot.
std::string StateFileName();
// 1 when the state was written, 0 when nothing runs or the file cannot be
// made (which a message says, naming the file and the reason).
int StateSaveFile(const std::string& name);
// 1 when the state was loaded, 0 when nothing runs, the file cannot be read
// or the state is refused. A state is checked whole before anything changes:
// a refused one leaves the machine, the movie and its rerecord count as they
// were, and its message says why (a file that cannot be read shows none: the
// callers report it if they wish). StateLoadError says why the last load
// failed (empty after a load that succeeded).
int StateLoadFile(const std::string& name);
extern std::string StateLoadError;
// The slot passed to the scripts' save and load callbacks (-1 for states
// under other names).
extern int ScriptStateSlot;
// Set by scripts for the next call: no message boxes while loading, only the
// script data, no rerecord counted once.
extern int StateQuietOnce;
extern int StateScriptDataOnly;
extern int StateSkipRerecordOnce;

// What the state files need of the open movie. The movie work fills these;
// with none open the trailer is a single 0 byte.
struct MovieStateLink {
  // The open movie's frames 0 to count - 1 (3 bytes each) into out; false
  // when the movie does not hold them all.
  bool (*ReadFrames)(uint32_t count, uint8_t* out) = nullptr;
  // Overwrites frames 0 to count - 1 of a recording movie.
  void (*WriteFrames)(uint32_t count, const uint8_t* in) = nullptr;
  // Before a state is loaded into an editable movie (rerecord count, cut)
  // and after it was loaded (the playback and recording rules); they return
  // the message kind 0-3 of the load.
  void (*BeforeLoad)() = nullptr;
  int (*AfterLoad)(uint32_t frame, const uint8_t* trailer, uint32_t trailerFrames, bool hasTrailer) = nullptr;
};
extern MovieStateLink MovieStates;

// What the state files call of the scripts: the data chunks saved beside a
// state (".luasav") and the load callbacks. Null until scripts exist.
struct ScriptStateLink {
  void (*BeforeSave)(int slot, const std::string& dataFile) = nullptr;
  void (*AfterLoad)(int slot, const std::string& dataFile) = nullptr;
};
extern ScriptStateLink ScriptStates;

// ---- SRAM and backup RAM ------------------------------------------------------
// "SRAM path" + RomName + ".srm" and "BRAM path" + RomName + ".brm".
std::string SramFileName();
std::string BramFileName();
// The bytes an .srm file keeps of the 64 KB: the smallest power of two that
// covers the last non-zero byte; 0 when every byte is 0.
size_t SramSaveSize(const uint8_t* sram, size_t size);
// The 64-byte format block of a backup RAM of the given block count.
void BramWriteFormatBlock(uint32_t blocks, uint8_t out[64]);
int SramLoadFile();
int SramSaveFile();
// The .brm file: the internal 8 KB, then the RAM cartridge when one is
// plugged; loading formats first, so a short or missing file leaves the rest
// formatted.
int BramLoadFile();
int BramSaveFile();

