// The scripts' memory hooks: registration by address, the per-kind range
// sets that reject almost every access at once, and the calls of the hooked
// functions. The CPUs report to the scripts only while some script hooks
// one of their kinds.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "cpu/hooks.h"
#include "cpu/m68k/m68k.h"
#include "debug/hooks.h"
#include "lua/host.h"
#include "segacd/sub68k.h"

// Indexed by LuaMemHookKind, so the order must follow the enum. Each name is also a registry key,
// under which a script's Lua state keeps a table from address to hook function.
const char* const kLuaMemHookNames[MEMHOOK_COUNT] = {
    "MEMHOOK_WRITE",     "MEMHOOK_READ",     "MEMHOOK_EXEC",      "MEMHOOK_WRITE_SUB", "MEMHOOK_READ_SUB",
    "MEMHOOK_EXEC_SUB", "MEMHOOK_WRITE_Z80", "MEMHOOK_READ_Z80", "MEMHOOK_EXEC_Z80"};

namespace {

// Derived from the registry tables, one set per kind for all scripts together. After a table
// changes, LuaRebuildHookRanges must run, or Dispatch goes by the old addresses.
LuaHookRangeSet ranges[MEMHOOK_COUNT];
// A range registration covers at most this many addresses: every address
// holds its own table entry, and the loop cannot be interrupted.
constexpr lua_Integer kMaxHookSize = 0x10000;

bool Overlaps(const std::vector<LuaHookRange>& list, uint32_t a, uint64_t e) {
  for (const LuaHookRange& r : list)
    if (a < r.End && e > r.First) return true;
  return false;
}

void MemHookCall(uint32_t address, uint32_t size, int kind);

inline void Dispatch(uint32_t address, int kind, uint32_t size, bool fromCpu = false) {
  const LuaHookRangeSet& s = ranges[kind];
  if (s.Bound.empty()) return;
  // Main CPU addresses from 0xE00000 up mirror the same 64 KB of RAM and are folded to the top
  // copy: 0xE01234 becomes 0xFF1234, so a hook there catches the mirrors too.
  if (kind <= MEMHOOK_EXEC && address >= 0xE00000) address |= 0xFF0000;
  const uint64_t end = uint64_t{address} + size;
  // Cheapest test first: Bound holds a single range, Coarse joins nearby hooks, and only an access
  // close to a hook gets as far as Exact.
  if (!Overlaps(s.Bound, address, end) || !Overlaps(s.Coarse, address, end) || !Overlaps(s.Exact, address, end))
    return;
  // An execution hook reads the PC of the instruction it stops at: the
  // interpreter keeps its PC to itself while it runs, so the context gets the
  // hook's address first (as the debugger does when it stops there).
  if (fromCpu && kind == MEMHOOK_EXEC) {
    M68kContext c;
    M68kGetState(&c);
    c.Pc = Main68kHooks.Record.Pc;
    M68kSetState(&c);
  } else if (fromCpu && kind == MEMHOOK_EXEC_SUB) {
    Sub68kContext().Pc = Sub68kHooks.Record.Pc;
  }
  MemHookCall(address, size, kind);
}

uint32_t SizeOf(CpuHookEvent e) {
  switch (e) {
    case CpuHookEvent::kReadByte:
    case CpuHookEvent::kWriteByte: return 1;
    case CpuHookEvent::kReadWord:
    case CpuHookEvent::kWriteWord:
    case CpuHookEvent::kExec: return 2;
    default: return 4;
  }
}

bool IsWrite(CpuHookEvent e) {
  return e == CpuHookEvent::kWriteByte || e == CpuHookEvent::kWriteWord || e == CpuHookEvent::kWriteLong;
}

void MainListener(CpuHookEvent e, CpuHookRecord& r) {
  if (e == CpuHookEvent::kExec) Dispatch(r.Pc, MEMHOOK_EXEC, 2, true);
  else Dispatch(r.AccessAddress, IsWrite(e) ? MEMHOOK_WRITE : MEMHOOK_READ, SizeOf(e));
}
void SubListener(CpuHookEvent e, CpuHookRecord& r) {
  if (e == CpuHookEvent::kExec) Dispatch(r.Pc, MEMHOOK_EXEC_SUB, 2, true);
  else Dispatch(r.AccessAddress, IsWrite(e) ? MEMHOOK_WRITE_SUB : MEMHOOK_READ_SUB, SizeOf(e));
}
void Z80Listener(CpuHookEvent e, uint32_t address, uint32_t size) {
  if (e == CpuHookEvent::kExec) Dispatch(address, MEMHOOK_EXEC_Z80, 1);
  else Dispatch(address, IsWrite(e) ? MEMHOOK_WRITE_Z80 : MEMHOOK_READ_Z80, size);
}

// A CPU's point listens for the scripts only while one of its three kinds
// has a hook.
void UpdateListeners() {
  auto any = [](int first) {
    return !ranges[first].Bound.empty() || !ranges[first + 1].Bound.empty() || !ranges[first + 2].Bound.empty();
  };
  SetMain68kHookListener(HookConsumer::kLua, any(MEMHOOK_WRITE) ? MainListener : nullptr);
  SetSub68kHookListener(HookConsumer::kLua, any(MEMHOOK_WRITE_SUB) ? SubListener : nullptr);
  SetZ80HookListener(HookConsumer::kLua, any(MEMHOOK_WRITE_Z80) ? Z80Listener : nullptr);
}

// Turns a table key into a 32-bit address: rounded to a whole number, then reduced modulo 2^32, so
// -1 gives 0xFFFFFFFF. A key that is no finite number gives 0.
uint32_t KeyAddress(lua_State* L, int index) {
  if (lua_type(L, index) == LUA_TNUMBER || lua_type(L, index) == LUA_TSTRING) {
    if (!lua_isnumber(L, index)) return 0;
    double d = std::nearbyint(lua_tonumber(L, index));
    if (!std::isfinite(d)) return 0;
    d = std::fmod(d, 4294967296.0);
    if (d < 0) d += 4294967296.0;
    return static_cast<uint32_t>(d);
  }
  return 0;
}

void MemHookCall(uint32_t address, uint32_t size, int kind) {
  // Collected before any hook function runs, since a function may change LuaContextMap; each id is
  // then looked up again and its state checked afresh.
  std::vector<int> ids;
  for (auto& [id, c] : LuaContextMap)
    if (c->HookedAddressCount && c->L && !c->TerminationRequested) ids.push_back(id);
  for (int id : ids) {
    LuaScriptContext* c = LuaFindContext(id);
    if (!c || !c->L || !c->HookedAddressCount || c->TerminationRequested) continue;
    lua_State* L = c->L;
    LuaContextFront front(c);
    LuaStackKeep keep(L);
    if (!lua_checkstack(L, 8)) continue;
    lua_getfield(L, LUA_REGISTRYINDEX, kLuaMemHookNames[kind]);
    if (!lua_istable(L, -1)) continue;
    const int t = lua_gettop(L);
    for (uint64_t i = address; i < uint64_t{address} + size; ++i) {
      lua_pushnumber(L, static_cast<double>(i));
      lua_rawget(L, t);
      if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        continue;
      }
      // The function gets the start and size of the access, not the address it was registered at:
      // a 4-byte write at 0xFF0000 caught by a hook on 0xFF0002 reports 0xFF0000 and 4.
      lua_pushnumber(L, address);
      lua_pushnumber(L, size);
      if (LuaProtectedCall(*c, L, 2, 0) != 0) LuaReportError(L, *c, id, true);
      break;  // one function per script and access
    }
    LuaEndIfTerminated(id);
  }
}

}  // namespace

const LuaHookRangeSet& LuaHookRanges(int kind) { return ranges[kind]; }

// Each sorted address joins the last range if it lies within gap of its end. For 0x100, 0x101 and
// 0x1000, Exact gets 0x100-0x102 and 0x1000-0x1001 (ends excluded), while Coarse and Bound get
// 0x100-0x1001. Without addresses all three lists are empty.
void LuaHookRangeSetBuild(LuaHookRangeSet& set, std::vector<uint32_t> addresses) {
  std::sort(addresses.begin(), addresses.end());
  auto build = [&](std::vector<LuaHookRange>& list, uint64_t gap) {
    list.clear();
    for (uint32_t a : addresses) {
      if (!list.empty() && a <= list.back().End + gap) {
        list.back().End = std::max<uint64_t>(list.back().End, uint64_t{a} + 1);
      } else {
        list.push_back({a, uint64_t{a} + 1});
      }
    }
  };
  build(set.Bound, UINT64_MAX / 2);
  build(set.Coarse, 4096);
  build(set.Exact, 0);
}

// Reads the tables of all scripts, not just the one that changed, because they share the kind's
// ranges. With no function left the set is empty, and UpdateListeners can drop the listener.
void LuaRebuildHookRanges(int kind) {
  std::vector<uint32_t> addresses;
  for (auto& [id, c] : LuaContextMap) {
    if (!c->HookedAddressCount || !c->L) continue;
    lua_State* L = c->L;
    LuaStackKeep keep(L);
    lua_getfield(L, LUA_REGISTRYINDEX, kLuaMemHookNames[kind]);
    if (!lua_istable(L, -1)) continue;
    const int t = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, t)) {
      // KeyAddress reads the key with lua_tonumber, which does not convert a string key in place;
      // lua_next needs the key unchanged.
      if (lua_isfunction(L, -1)) addresses.push_back(KeyAddress(L, -2));
      lua_pop(L, 1);
    }
  }
  LuaHookRangeSetBuild(ranges[kind], std::move(addresses));
  UpdateListeners();
}

void LuaRebuildAllHookRanges() {
  for (int k = 0; k < MEMHOOK_COUNT; ++k) LuaRebuildHookRanges(k);
}

// Calls the hooks without fromCpu, so no CPU context is touched. A kind out of range is ignored,
// as it would index past ranges.
void LuaMemHookDispatch(uint32_t address, int kind, uint32_t size) {
  if (kind >= 0 && kind < MEMHOOK_COUNT) Dispatch(address, kind, size);
}

// Takes an address, an optional size and a function; nil or no function removes the hooks. The
// arguments are checked before the table is touched, because a Lua error leaves this function at
// once.
int LuaRegisterMemHook(lua_State* L, int kind, int defaultSize) {
  int id = 0;
  LuaScriptContext* c = LuaContextOf(L, &id);
  lua_Integer address = luaL_checkinteger(L, 1);
  uint32_t a = static_cast<uint32_t>(address);
  // Sign-extended 24-bit addresses are cut back: 0xFFFF1234 becomes 0xFF1234.
  if ((a & 0xFF000000u) == 0xFF000000u) a &= 0xFFFFFF;
  lua_Integer size = defaultSize;
  int funcIndex = 2;
  if (lua_type(L, 2) == LUA_TNUMBER || (lua_type(L, 2) == LUA_TSTRING && lua_isnumber(L, 2))) {
    size = lua_tointeger(L, 2);
    funcIndex = 3;
  }
  // A negative size covers the addresses just below: -4 at 0x1000 hooks 0xFFC to 0xFFF.
  if (size < 0) {
    size = -size;
    a -= static_cast<uint32_t>(size);
  }
  if (size > kMaxHookSize) luaL_argerror(L, 2, "a hook covers at most 65536 addresses");
  if (!lua_isnoneornil(L, funcIndex) && !lua_isfunction(L, funcIndex))
    luaL_typerror(L, funcIndex, "function");
  const bool setting = lua_isfunction(L, funcIndex);
  lua_settop(L, funcIndex);
  lua_getfield(L, LUA_REGISTRYINDEX, kLuaMemHookNames[kind]);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_REGISTRYINDEX, kLuaMemHookNames[kind]);
  }
  const int t = lua_gettop(L);
  uint32_t old = 0;
  for (lua_Integer i = 0; i < size; ++i) {
    lua_pushnumber(L, static_cast<double>(static_cast<uint32_t>(a + i)));
    lua_pushvalue(L, -1);
    lua_rawget(L, t);
    if (lua_isfunction(L, -1)) ++old;
    lua_pop(L, 1);
    if (setting) lua_pushvalue(L, funcIndex);
    else lua_pushnil(L);
    lua_rawset(L, t);
  }
  if (c) {
    // Counts the addresses that hold a function: setting 4 of which 3 already had one adds 4 - 3 =
    // 1. This comes before the rebuild, which skips scripts whose count is zero.
    c->HookedAddressCount += (setting ? static_cast<uint32_t>(size) : 0) - old;
    LuaRebuildHookRanges(kind);
    LuaCheckFinished(id, false);
  }
  return 0;
}
