/*
 * Holds the script path, "./" at first, and the recent scripts.
 */
#include "lua/lua.h"

std::string LuaPath = "./";
std::string RecentScripts[kRecentScriptCount];
