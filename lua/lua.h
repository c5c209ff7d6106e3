// The script host as the rest of the program sees it: the callback kinds and
// their calls, the data that scripts keep with save states, the memory-hook
// kinds and the start and stop of all scripts at a game change.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/run_state.h"    // LuaStopOnRomChange, LuaKeepScriptsAcrossGameChange
#include "host/shell_links.h"  // LuaCallKind

// The kinds of script memory hooks.
enum LuaMemHookKind : int {
  MEMHOOK_WRITE = 0,
  MEMHOOK_READ = 1,
  MEMHOOK_EXEC = 2,
  MEMHOOK_WRITE_SUB = 3,
  MEMHOOK_READ_SUB = 4,
  MEMHOOK_EXEC_SUB = 5,
  MEMHOOK_WRITE_Z80 = 6,
  MEMHOOK_READ_Z80 = 7,
  MEMHOOK_EXEC_Z80 = 8,
  MEMHOOK_COUNT = 9,
};

// Runs the callbacks of one kind in every script.
void LuaCallRegistered(LuaCallKind kind);
// At a start: the scripts that wait for a game start; at a close: all stop.
void LuaRestartPendingScripts();
void LuaStopAllScripts();
// The main loop has drained its messages: no script is busy any more.
void LuaClearBusyMarks();

// One script's data carried by a save state: its values, encoded (0x09 0x01
// and the values), under the script's key. A state's data is a list of them,
// in script order.
struct LuaSaveChunk {
  uint32_t Key = 0;
  std::vector<uint8_t> Data;
};
using LuaSaveChunkList = std::vector<LuaSaveChunk>;

// Before a state is written: every script's save callback runs with the slot
// (0-9, or -1 for a state under another name); each script that returns
// values appends one chunk.
void LuaCallBeforeSave(int slot, LuaSaveChunkList& chunks);
// After a state was loaded: every script's load callback runs with the slot
// and the values of its chunk (none when the list has no chunk of its key).
void LuaCallAfterLoad(int slot, const LuaSaveChunkList& chunks);
// The ".luasav" file of a chunk list: read (an unreadable or missing file
// gives an empty list; a record cut short ends the list; a file larger than
// kMaxScriptDataBytes is not read: an empty list, with why set) and written
// (an empty list deletes the file; written whole or not at all, false with
// why set when it could not be).
constexpr size_t kMaxScriptDataBytes = size_t{16} << 20;
// The largest script taken out of an archive: a script's source is read
// whole into memory by the interpreter, and no script comes near this.
constexpr uint64_t kMaxArchivedScriptBytes = uint64_t{16} << 20;
LuaSaveChunkList LuaReadSaveChunks(const std::string& path, std::string* why = nullptr);
bool LuaWriteSaveChunks(const LuaSaveChunkList& chunks, const std::string& path, std::string* why = nullptr);

// Installs the script host into the program: the state files' script data,
// the memory library's write reports, the menu's script entries and the
// script commands. Called once with the other shell services.
void InstallScriptHost();

// Set when any script has started (the main loop's lag-skipping frame
// advance runs only while no script is started) and when any running script
// runs at turbo or maximum speed.
extern int LuaAnyScriptStarted;
extern int LuaFastSpeedFlag;

// Settings: "Lua path" and the recent scripts "Script %d" (1-15).
extern std::string LuaPath;
constexpr int kRecentScriptCount = 15;
extern std::string RecentScripts[kRecentScriptCount];
