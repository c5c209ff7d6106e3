// The script's own debug hooks, chained from the program's tick.
//
// Lua keeps one hook per thread, so a script's debug.sethook would replace
// the count hook that keeps the windows answering and ends a script asked
// to stop. The script's debug.sethook and debug.gethook are therefore
// replaced: they record the script's hook per thread (function, mask,
// count) and install one hook whose mask is the script's plus the count.
// That hook runs the program's tick at the program's period (a call of
// the script's hook counts as kHookCallWeight instructions, so a costly
// hook still lets the windows answer) and calls the script's function
// exactly where Lua 5.1's own debug library would: the same events, the
// same count period, and no frame of its own between the hooked function
// and the script's (debug.getinfo(2) inside the script's hook is the
// hooked function). Lua runs hooks with hooks off, so the script's hook
// function itself, like a library call, is stopped when it returns.
//
// The count. A script count of at most kRidingLimit instructions is the
// thread's own hook count ("riding"): the program's tick comes at the
// script's count events (at least every kLuaHookCount instructions' worth
// of them), and the instructions of the script's hook function count as
// Lua counts them. A longer script count is kept beside the program's: the
// thread's count is the nearer of the two, and the instructions of the
// script's hook function count as Lua counts them unless the function runs
// past that nearer point. A termination takes the thread's count for
// itself; the script's count is then kept beside it.
//
// Threads. Lua 5.1 gives a new coroutine its creator's hook, mask and
// count, but looks the hook function up by the new thread, which has none:
// a coroutine calls no hook of the script until debug.sethook names it,
// and debug.gethook there gives nil with the creator's mask and count.
// coroutine.create and coroutine.wrap are replaced to keep that record and
// to put the program's plain tick on the new thread.
#include <cstring>
#include <new>

#include "lua/host.h"

namespace {

// The registry key of the records: thread -> ScriptHook userdata, weakly
// keyed; a record's environment table holds the script's hook function at
// index 1.
const char kRecordsKey = 'r';
// What one call of the script's hook counts for toward the program's tick,
// in instructions.
constexpr int kHookCallWeight = 64;
// The longest script count that is the thread's own hook count: the
// program's tick then comes at least every this many instructions (a few
// milliseconds).
constexpr int kRidingLimit = 1 << 20;
// The library's resume closure of coroutine.wrap.
lua_CFunction wrapResume = nullptr;

struct ScriptHook {
  int Mask = 0;   // as debug.sethook made it from its mask string and count
  int Count = 0;  // as given
  // The instructions to the script's next count event and to the
  // program's next tick (the script's only when not riding).
  int ScriptLeft = 0;
  int ProgramLeft = 0;
  bool Riding = false;
  // The thread calls the script's hook: debug.sethook gave it a function
  // and a mask that is not empty. A new coroutine's record only keeps its
  // creator's mask and count.
  bool Chained = false;
};

bool Active(const ScriptHook& h) { return h.Chained; }

int Absolute(lua_State* L, int index) {
  return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
}

// Pushes the record of the thread at `index` of L's stack (nil when it has
// none); the record, or null.
ScriptHook* PushRecord(lua_State* L, int index) {
  index = Absolute(L, index);
  lua_pushlightuserdata(L, const_cast<char*>(&kRecordsKey));
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!lua_istable(L, -1)) return nullptr;  // the nil stays
  lua_pushvalue(L, index);
  lua_rawget(L, -2);
  lua_remove(L, -2);
  return static_cast<ScriptHook*>(lua_touserdata(L, -1));
}

ScriptHook* Record(lua_State* L, int index) {
  ScriptHook* h = PushRecord(L, index);
  lua_pop(L, 1);
  return h;
}

// The record of thread L itself.
ScriptHook* OwnRecord(lua_State* L) {
  if (!lua_checkstack(L, 4)) return nullptr;
  lua_pushthread(L);
  ScriptHook* h = Record(L, -1);
  lua_pop(L, 1);
  return h;
}

// Pushes the record of the thread at `index`, made when it has none.
ScriptHook* PushNewRecord(lua_State* L, int index) {
  index = Absolute(L, index);
  if (ScriptHook* h = PushRecord(L, index)) return h;
  lua_pop(L, 1);
  auto* h = new (lua_newuserdata(L, sizeof(ScriptHook))) ScriptHook();
  lua_createtable(L, 1, 0);
  lua_setfenv(L, -2);
  lua_pushlightuserdata(L, const_cast<char*>(&kRecordsKey));
  lua_rawget(L, LUA_REGISTRYINDEX);
  lua_pushvalue(L, index);
  lua_pushvalue(L, -3);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  return h;
}

// Pushes the script's hook function kept in the record at `index`.
void PushFunction(lua_State* L, int index) {
  lua_getfenv(L, index);
  lua_rawgeti(L, -1, 1);
  lua_remove(L, -2);
}

void ChainHook(lua_State* L, lua_Debug* ar);

// Puts the hook on thread T as its record asks.
void Arm(lua_State* T, ScriptHook& h) {
  if (!Active(h)) {
    lua_sethook(T, LuaCountHook, LUA_MASKCOUNT, h.ProgramLeft > 0 ? h.ProgramLeft : kLuaHookCount);
    return;
  }
  const int mask = h.Mask | LUA_MASKCOUNT;
  if (h.Riding) {
    lua_sethook(T, ChainHook, mask, h.Count);
    return;
  }
  int count = h.ProgramLeft > 0 ? h.ProgramLeft : 1;
  if ((h.Mask & LUA_MASKCOUNT) && h.ScriptLeft < count) count = h.ScriptLeft > 0 ? h.ScriptLeft : 1;
  lua_sethook(T, ChainHook, mask, count);
}

// Calls the script's hook function (kept in the record at `record`) as
// Lua's debug library does: the event's name and the line (nil for all but
// line events).
void CallScriptHook(lua_State* L, int record, lua_Debug* ar) {
  static const char* const kEventNames[] = {"call", "return", "line", "count", "tail return"};
  if (ar->event < 0 || ar->event > LUA_HOOKTAILRET) return;
  PushFunction(L, record);
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_pushstring(L, kEventNames[ar->event]);
  if (ar->currentline >= 0) lua_pushinteger(L, ar->currentline);
  else lua_pushnil(L);
  lua_call(L, 2, 0);
}

void ChainHook(lua_State* L, lua_Debug* ar) {
  ScriptHook* h = nullptr;
  if (lua_checkstack(L, 8)) {
    lua_pushthread(L);
    h = PushRecord(L, -1);
    lua_remove(L, -2);
  }
  if (!h || !Active(*h)) {
    // The script's hook went while this event was on its way.
    lua_sethook(L, LuaCountHook, LUA_MASKCOUNT, kLuaHookCount);
    LuaCountHook(L, ar);
    return;
  }
  const int record = lua_gettop(L);
  // A call of the script's hook takes the time of many instructions: it
  // counts toward the program's tick as kHookCallWeight of them.
  bool scriptEvent = true;
  if (ar->event == LUA_HOOKCOUNT) {
    int elapsed = h->Count;
    if (!h->Riding) {
      elapsed = lua_gethookcount(L);
      scriptEvent = false;
      if (h->Mask & LUA_MASKCOUNT) {
        h->ScriptLeft -= elapsed;
        if (h->ScriptLeft <= 0) {
          h->ScriptLeft = h->Count;
          scriptEvent = true;
        }
      }
    }
    h->ProgramLeft -= elapsed + (scriptEvent ? kHookCallWeight : 0);
  } else {
    h->ProgramLeft -= kHookCallWeight;
  }
  const bool tick = h->ProgramLeft <= 0;
  const int ticks = tick ? 1 + -h->ProgramLeft / kLuaHookCount : 0;
  if (tick) h->ProgramLeft = kLuaHookCount;
  // The thread's count is re-armed at its count events, and at others
  // when it counts for the program alone.
  if (!h->Riding && (ar->event == LUA_HOOKCOUNT || (tick && !(h->Mask & LUA_MASKCOUNT)))) Arm(L, *h);
  // A pass the allocator asked for is met at the next event (a termination
  // re-arms the count).
  void* memory = nullptr;
  lua_getallocf(L, &memory);
  if (tick || (memory && static_cast<LuaMemory*>(memory)->PumpDue)) {
    if (LuaScriptContext* c = LuaContextOf(L)) LuaProgramTick(L, *c, ticks > 0 ? ticks : 1);
  }
  // The tick may have run a callback that changed the thread's hook.
  if (scriptEvent && Active(*h)) CallScriptHook(L, record, ar);
}

// debug.sethook's and debug.gethook's thread argument.
lua_State* ThreadArgument(lua_State* L, int* arg) {
  if (lua_isthread(L, 1)) {
    *arg = 1;
    return lua_tothread(L, 1);
  }
  *arg = 0;
  return L;
}

void PushThreadArgument(lua_State* L, int arg) {
  if (arg == 1) lua_pushvalue(L, 1);
  else lua_pushthread(L);
}

int MakeMask(const char* text, int count) {
  int mask = 0;
  if (std::strchr(text, 'c')) mask |= LUA_MASKCALL;
  if (std::strchr(text, 'r')) mask |= LUA_MASKRET;
  if (std::strchr(text, 'l')) mask |= LUA_MASKLINE;
  if (count > 0) mask |= LUA_MASKCOUNT;
  return mask;
}

bool Terminating(lua_State* L) {
  LuaScriptContext* c = LuaContextOf(L);
  return c && c->TerminationRequested;
}

int SetHook(lua_State* L) {
  int arg = 0;
  lua_State* T = ThreadArgument(L, &arg);
  int mask = 0;
  int count = 0;
  if (lua_isnoneornil(L, arg + 1)) {
    lua_settop(L, arg + 1);
  } else {
    const char* text = luaL_checkstring(L, arg + 2);
    luaL_checktype(L, arg + 1, LUA_TFUNCTION);
    count = luaL_optint(L, arg + 3, 0);
    mask = MakeMask(text, count);
  }
  PushThreadArgument(L, arg);
  const int thread = lua_gettop(L);
  ScriptHook* h = PushNewRecord(L, thread);
  lua_getfenv(L, -1);
  lua_pushvalue(L, arg + 1);
  lua_rawseti(L, -2, 1);
  // Lua turns a hook with an empty mask off (the function stays recorded).
  h->Mask = mask;
  h->Count = count;
  h->Chained = mask != 0;
  h->ScriptLeft = count;
  h->ProgramLeft = Terminating(L) ? 1 : kLuaHookCount;
  h->Riding = (mask & LUA_MASKCOUNT) && count <= kRidingLimit && !Terminating(L);
  Arm(T, *h);
  lua_settop(L, thread - 1);
  return 0;
}

int GetHook(lua_State* L) {
  int arg = 0;
  ThreadArgument(L, &arg);
  PushThreadArgument(L, arg);
  ScriptHook* h = PushRecord(L, -1);
  if (h) PushFunction(L, -1);
  else lua_pushnil(L);
  char text[4];
  int n = 0;
  const int mask = h ? h->Mask : 0;
  if (mask & LUA_MASKCALL) text[n++] = 'c';
  if (mask & LUA_MASKRET) text[n++] = 'r';
  if (mask & LUA_MASKLINE) text[n++] = 'l';
  text[n] = '\0';
  lua_pushstring(L, text);
  lua_pushinteger(L, h ? h->Count : 0);
  return 3;
}

// A new coroutine (left at the top of L's stack): Lua's record of its
// creator's mask and count, and the program's plain tick.
void EnterThread(lua_State* L, lua_State* created) {
  ScriptHook* parent = OwnRecord(L);
  if (parent && (parent->Mask != 0 || parent->Count != 0)) {
    ScriptHook* h = PushNewRecord(L, -1);
    lua_pop(L, 1);
    h->Mask = parent->Mask;
    h->Count = parent->Count;
    h->ScriptLeft = h->Count;
    h->ProgramLeft = kLuaHookCount;
    h->Riding = false;
    h->Chained = false;
  }
  // The creator's function is not the new thread's: its hook is inert.
  lua_sethook(created, LuaCountHook, LUA_MASKCOUNT, Terminating(L) ? 1 : kLuaHookCount);
}

int CreateCoroutine(lua_State* L) {
  lua_State* created = lua_newthread(L);
  luaL_argcheck(L, lua_isfunction(L, 1) && !lua_iscfunction(L, 1), 1, "Lua function expected");
  lua_pushvalue(L, 1);
  lua_xmove(L, created, 1);
  EnterThread(L, created);
  return 1;
}

int WrapCoroutine(lua_State* L) {
  CreateCoroutine(L);
  lua_pushcclosure(L, wrapResume, 1);
  return 1;
}

}  // namespace

void LuaArmTick(lua_State* L, int count, bool keepScriptCount) {
  ScriptHook* h = lua_gethook(L) == LuaCountHook ? nullptr : OwnRecord(L);
  if (!h || !Active(*h)) {
    lua_sethook(L, LuaCountHook, LUA_MASKCOUNT, count);
    return;
  }
  if (keepScriptCount && (h->Mask & LUA_MASKCOUNT)) {
    if (count < h->ProgramLeft) h->ProgramLeft = count;
    return;
  }
  if (h->Riding) {
    // Lua's count was the script's: its place is not known here.
    h->Riding = false;
    h->ScriptLeft = h->Count;
  }
  h->ProgramLeft = count;
  Arm(L, *h);
}

void LuaOpenHookFunctions(lua_State* L) {
  lua_pushlightuserdata(L, const_cast<char*>(&kRecordsKey));
  lua_newtable(L);
  lua_newtable(L);
  lua_pushliteral(L, "k");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
  lua_getglobal(L, "coroutine");
  if (lua_istable(L, -1)) {
    if (!wrapResume) {
      lua_getfield(L, -1, "wrap");
      if (lua_isfunction(L, -1) && luaL_loadstring(L, "") == 0) {
        lua_call(L, 1, 1);
        wrapResume = lua_tocfunction(L, -1);
      }
      lua_pop(L, 1);
    }
    if (wrapResume) {
      lua_pushcfunction(L, CreateCoroutine);
      lua_setfield(L, -2, "create");
      lua_pushcfunction(L, WrapCoroutine);
      lua_setfield(L, -2, "wrap");
    }
  }
  lua_pop(L, 1);
  lua_getglobal(L, "debug");
  if (lua_istable(L, -1)) {
    lua_pushcfunction(L, SetHook);
    lua_setfield(L, -2, "sethook");
    lua_pushcfunction(L, GetHook);
    lua_setfield(L, -2, "gethook");
  }
  lua_pop(L, 1);
}
