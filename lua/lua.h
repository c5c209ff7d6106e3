// The script host as the rest of the program sees it. lua/lua_standin.cpp
// gives its absence (no scripts) until the script host's own files define
// these; it then deletes the stand-in.
#pragma once
#include <string>

// The kinds of registered script callbacks.
enum LuaCallKind : int {
  CALL_BEFOREEMULATION = 0,
  CALL_AFTEREMULATION = 1,
  CALL_AFTEREMULATIONGUI = 2,
  CALL_BEFOREEXIT = 3,
  CALL_BEFORESAVE = 4,
  CALL_AFTERLOAD = 5,
  CALL_ONSTART = 6,
  CALL_HOTKEY_1 = 7,
  CALL_HOTKEY_16 = 22,
  CALL_COUNT = 23,
};

// Runs the callbacks of one kind in every script.
void LuaCallRegistered(int kind);
// At a start: the scripts that wait for a game start; at a close: all stop.
void LuaRestartPendingScripts();
void LuaStopAllScripts();

// Settings: "Lua path" and the recent scripts "Script %d" (1-15).
extern std::string LuaPath;
constexpr int kRecentScriptCount = 15;
extern std::string RecentScripts[kRecentScriptCount];
