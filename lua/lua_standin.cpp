// No scripts yet: nothing is called, nothing runs.
#include "lua/lua.h"

void LuaCallRegistered(int) {}
void LuaRestartPendingScripts() {}
void LuaStopAllScripts() {}
