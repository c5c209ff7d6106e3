// The savestate and movie libraries: states in the numbered slots (the
// user's files and rules) or in anonymous in-memory objects, the script's
// data beside saved states, and the input movie's status and controls.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "core/start.h"
#include "core/system.h"
#include "host/osd.h"
#include "host/run_state.h"
#include "host/update.h"
#include "lua/host.h"
#include "rerecord/files.h"
#include "rerecord/movie.h"
#include "rerecord/rerecord.h"
#include "rerecord/state_block.h"
#include "segacd/cd_start.h"
#include "host/shell_links.h"

// Gives Lua scripts the savestate and movie tables. A location is either a slot number, which
// leads to the state file functions, or a userdata block made by Create, which Save fills and Load
// imports in memory. The option argument becomes two global flags that StateFlags clears when the
// function ends. Script data is found by keys kept in the script's context and set when callbacks
// are registered. The movie functions ask TheMovie directly or go through the LuaMovie hooks,
// which LinkMoviePlayer fills in.
void LuaSetHelp(lua_CFunction f, const char* text);
void LuaRegisterShared(lua_State* L, const char* name, const luaL_Reg* reg);

LuaMovieLink LuaMovie;

namespace {

// Registry name of the metatable that marks a userdata as a savestate object.
constexpr const char* kStateMeta = "kivo.savestate";
// Block size for objects created while no system is running.
constexpr size_t kNoGameBlockSize = 1212608;

bool GameRunning() { return SystemFlags.GenesisStarted || SystemFlags.CdStarted || SystemFlags.Started32x; }

// The block of a savestate object (16-byte aligned) and its capacity.
uint8_t* StateObject(lua_State* L, int index, size_t* capacity) {
  void* p = lua_touserdata(L, index);
  // Null means the value is not a savestate object, and Save and Load then take it as a slot
  // number. A failed lua_getmetatable pushes nothing, so this path has nothing to pop.
  if (!p || !lua_getmetatable(L, index)) return nullptr;
  luaL_getmetatable(L, kStateMeta);
  const bool same = lua_rawequal(L, -1, -2) != 0;
  lua_pop(L, 2);
  if (!same) return nullptr;
  const size_t size = lua_objlen(L, index);
  auto address = reinterpret_cast<uintptr_t>(p);
  // Rounds up to a multiple of 16: 0x1008 becomes 0x1010, and 0x1010 stays. The start moves by 15
  // bytes at most, which is why Create adds 16 bytes and the capacity takes 16 off.
  const uintptr_t aligned = (address + 15) & ~uintptr_t{15};
  if (capacity) *capacity = size - 16;
  return reinterpret_cast<uint8_t*>(aligned);
}

int SlotArg(lua_State* L, int index) {
  const double v = luaL_checknumber(L, index);
  // Clamped first, as a cast from a double outside int's range is undefined; NaN gives slot 0.
  // Whether such a slot exists is not checked here.
  return std::isnan(v) ? 0 : static_cast<int>(std::clamp(v, -1e6, 1e6));
}

bool SameText(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
  // The loop stops when either text ends, so this is true only if both ended together: "quie" does
  // not match "quiet".
  return *a == *b;
}

// The two flags of the state file functions, cleared on every way out.
struct StateFlags {
  // A destructor covers each early return in Save and Load, so a flag set for one call does not
  // reach the next state operation.
  ~StateFlags() { StateQuietOnce = StateScriptDataOnly = 0; }
};

void ReadOption(lua_State* L) {
  // Only a string is read as an option, without regard to case, and an unknown one is ignored.
  // Load handles other true values itself.
  if (lua_type(L, 2) != LUA_TSTRING) return;
  const char* s = lua_tostring(L, 2);
  if (SameText(s, "quiet")) StateQuietOnce = 1;
  else if (SameText(s, "scriptdataonly")) StateScriptDataOnly = 1;
}

void CheckMayRun(lua_State* L, const char* name) {
  if (!GameRunning()) luaL_error(L, "cannot call %s() when emulation has not started.", name);
  if (LuaInsideFrame()) luaL_error(L, "cannot call %s() inside an emulation frame.", name);
}

int Create(lua_State* L) {
  // A slot number, also as a numeric string, is handed back unchanged, so a script can pass the
  // result of create to save and load in either case.
  if (lua_type(L, 1) == LUA_TNUMBER || (lua_type(L, 1) == LUA_TSTRING && lua_isnumber(L, 1))) {
    lua_pushvalue(L, 1);
    return 1;
  }
  const size_t block = GameRunning() ? StateBlockSize() : kNoGameBlockSize;
  // The extra 16 bytes give StateObject room to align the block.
  auto* p = static_cast<uint8_t*>(lua_newuserdata(L, std::max<size_t>(block, 16) + 16));
  // The zeros matter: Load takes a first byte of 0 as the sign that nothing was saved in the
  // object yet.
  std::memset(p, 0, std::max<size_t>(block, 16) + 16);
  luaL_getmetatable(L, kStateMeta);
  lua_setmetatable(L, -2);
  return 1;
}

int Save(lua_State* L) {
  StateFlags flags;
  ReadOption(L);
  // ReadOption has to run first, since the script-data flag decides whether this check applies.
  if (!StateScriptDataOnly) CheckMayRun(L, "savestate.save");
  size_t capacity = 0;
  if (uint8_t* block = StateObject(L, 1, &capacity)) {
    if (StateScriptDataOnly) return 0;
    // The object may have been created under another system or before one ran, so its room is
    // checked at each save.
    if (StateBlockSize() > capacity)
      luaL_error(L, "savestate.save: the savestate object is too small for the running system");
    if (StateBuild(block, capacity) == 0) luaL_error(L, "savestate.save: the state could not be made");
    return 0;
  }
  // StateFileName takes no slot argument, so the slot is set before the call. It is not restored
  // afterwards.
  StateSlot = SlotArg(L, 1);
  MenuDirty = 1;
  StateSaveFile(StateFileName());
  return 0;
}

int Load(lua_State* L) {
  StateFlags flags;
  ReadOption(L);
  if (!StateScriptDataOnly) CheckMayRun(L, "savestate.load");
  // Any true second argument sets the quiet flag, so load(1, true) and load(1, "scriptdataonly")
  // both do.
  if (lua_toboolean(L, 2)) StateQuietOnce = 1;
  size_t capacity = 0;
  if (uint8_t* block = StateObject(L, 1, &capacity)) {
    if (StateScriptDataOnly) return 0;
    if (block[0] == 0) luaL_error(L, "attempted to load an anonymous savestate before saving it");
    const size_t size = StateBlockSize();
    // The size comes from the system running now, which may not be the one the object was made
    // for; a size of 0 is refused as well.
    if (size == 0 || size > capacity)
      luaL_error(L, "savestate.load: the savestate object was made for another system");
    if (StateImport(block, size) == 0) luaL_error(L, "savestate.load: %s", StateImportError.c_str());
    return 0;
  }
  const int slot = SlotArg(L, 1);
  LuaScriptContext* c = LuaContextOf(L);
  // Set before StateLoadFile and for slot loads only; loading an object returns earlier. Scripts
  // ask for it with movie.rerecordcounting(false).
  if (c && c->RerecordCountingOff) StateSkipRerecordOnce = 1;
  // The slot is selected before the file name is asked for. The last argument is false for a quiet
  // load.
  ShellLinks.SelectStateSlot(slot, false, !StateQuietOnce);
  StateLoadFile(StateFileName());
  return 0;
}

int SaveScriptData(lua_State* L) {
  // Cuts the stack to the location, or pads it with nil, so that the option lands at index 2,
  // where ReadOption looks.
  lua_settop(L, 1);
  lua_pushstring(L, "scriptdataonly");
  return Save(L);
}

int LoadScriptData(lua_State* L) {
  if (StateObject(L, 1, nullptr)) return 0;
  StateSlot = SlotArg(L, 1);
  MenuDirty = 1;
  std::string name = StateFileName();
  // Cut before the suffix is added, so a long name still ends in .luasav.
  if (name.size() > 511) name.resize(511);
  LuaScriptContext* c = LuaContextOf(L);
  if (!c) return 0;
  std::string why;
  const LuaSaveChunkList chunks = LuaReadSaveChunks(name + ".luasav", &why);
  // A problem is shown but does not end the function; the chunks that were returned are still
  // searched.
  if (!why.empty()) ShowMessage(why, 4000);
  // Taken before decoding, so the difference at the end counts just the decoded values, which
  // become the results. With no matching chunk it is 0.
  const int base = lua_gettop(L);
  for (const LuaSaveChunk& chunk : chunks) {
    if (chunk.Key != c->LoadKey) continue;
    LuaDecodeValues(chunk.Data.data(), chunk.Data.size(), 250, L);
    break;
  }
  return lua_gettop(L) - base;
}

uint32_t KeyOf(lua_State* L, int index) {
  std::string text;
  LuaValueToText(L, index, text, 65535);
  // The key is a checksum of the value's text. The line end is part of it: changing that or the
  // text form would give other keys, and data saved under the old ones would no longer be found.
  return LuaCrc32(text + "\r\n");
}

int RegisterSaveLoad(lua_State* L, int kind) {
  LuaScriptContext* c = LuaContextOf(L);
  if (c && !lua_isnoneornil(L, 2)) {
    const uint32_t key = KeyOf(L, 2);
    if (kind == CALL_BEFORESAVE) c->SaveKey = key;
    else c->LoadKey = key;
    // The first key of a run sets both sides, so after registersave(f, "a") a load looks for the
    // same key. A later registerload(g, "b") changes only LoadKey.
    if (!c->KeySetThisRun) {
      c->SaveKey = c->LoadKey = key;
      c->KeySetThisRun = true;
    }
  }
  // Leaves just the function for LuaRegisterCallback, so the key must have been read by now.
  lua_settop(L, 1);
  return LuaRegisterCallback(L, kind, 1);
}
int RegisterSave(lua_State* L) { return RegisterSaveLoad(L, CALL_BEFORESAVE); }
int RegisterLoad(lua_State* L) { return RegisterSaveLoad(L, CALL_AFTERLOAD); }

// ---- movie ----

bool MovieOpen() { return TheMovie.Status() != kMovieNone && !TheMovie.FileName().empty(); }
// These two hold the count and the read-only mode when the matching LuaMovie hooks are empty.
uint32_t LocalRerecords = 0;
int LocalReadOnly = 0;

int Active(lua_State* L) {
  lua_pushboolean(L, MovieOpen());
  return 1;
}
int Playing(lua_State* L) {
  lua_pushboolean(L, TheMovie.Status() == kMoviePlaying);
  return 1;
}
int Recording(lua_State* L) {
  lua_pushboolean(L, TheMovie.Status() == kMovieRecording);
  return 1;
}
int Mode(lua_State* L) {
  switch (TheMovie.Status()) {
    case kMoviePlaying: lua_pushstring(L, "playback"); break;
    case kMovieRecording: lua_pushstring(L, "record"); break;
    case kMovieFinished: lua_pushstring(L, "finished"); break;
    // Other statuses give nil, so a script can use the result as a condition.
    default: lua_pushnil(L);
  }
  return 1;
}
int Length(lua_State* L) {
  lua_pushnumber(L, MovieOpen() ? TheMovie.Length() : 0);
  return 1;
}
int Name(lua_State* L) {
  lua_pushstring(L, TheMovie.FileName().c_str());
  return 1;
}
uint32_t Rerecords() { return LuaMovie.Rerecords ? LuaMovie.Rerecords() : LocalRerecords; }
int ReadOnlyMode() { return LuaMovie.ReadOnlyMode ? LuaMovie.ReadOnlyMode() : LocalReadOnly; }
int RerecordCount(lua_State* L) {
  lua_pushnumber(L, MovieOpen() ? Rerecords() : 0);
  return 1;
}
int SetRerecordCount(lua_State* L) {
  const double v = luaL_checknumber(L, 1);
  // Goes through int64_t so that negative numbers wrap: -1 becomes 4294967295. The clamp keeps the
  // first cast defined.
  const uint32_t n = std::isnan(v) ? 0 : static_cast<uint32_t>(static_cast<int64_t>(std::clamp(v, -4.3e9, 4.3e9)));
  if (LuaMovie.SetRerecords) LuaMovie.SetRerecords(n);
  else LocalRerecords = n;
  return 0;
}
int RerecordCounting(lua_State* L) {
  LuaScriptContext* c = LuaContextOf(L);
  // No argument makes this a query, otherwise it is a setting. The context stores the opposite
  // sense, so both paths negate. Without a context the query answers true and a setting is
  // dropped.
  if (lua_gettop(L) == 0) {
    lua_pushboolean(L, c ? !c->RerecordCountingOff : 1);
    return 1;
  }
  if (c) c->RerecordCountingOff = !lua_toboolean(L, 1);
  return 0;
}
int ReadOnly(lua_State* L) {
  lua_pushboolean(L, MovieOpen() && ReadOnlyMode() != 0);
  return 1;
}
int SetReadOnly(lua_State* L) {
  const bool on = lua_toboolean(L, 1) != 0;
  // Mode 2 cannot be turned off by a script: asking for read-only changes nothing, and asking for
  // write access raises an error.
  if (ReadOnlyMode() == 2) {
    if (!on) luaL_error(L, "movie.setreadonly failed: write permission denied");
    return 0;
  }
  if (LuaMovie.SetReadOnlyMode) LuaMovie.SetReadOnlyMode(on ? 1 : 0);
  else LocalReadOnly = on ? 1 : 0;
  return 0;
}
int FrameCountFn(lua_State* L) {
  // The emulator's own counter, pushed whether or not a movie is open.
  lua_pushnumber(L, FrameCount);
  return 1;
}
int Play(lua_State* L) {
  std::string name;
  // Without a name, the hook receives an empty string.
  if (lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER) name = lua_tostring(L, 1);
  const std::string error = LuaMovie.Play ? LuaMovie.Play(name) : std::string("movies cannot be played here");
  // An empty text means success. The message goes through %s so that a percent sign in it, say
  // from a file name, is not read as a format.
  if (!error.empty()) luaL_error(L, "%s", error.c_str());
  return 0;
}
int Replay(lua_State* L) {
  if (!MovieOpen()) luaL_error(L, "it is invalid to call movie.replay when no movie open.");
  // With a movie open but no game running, nothing happens and no error is raised.
  if (GameRunning() && LuaMovie.Replay) LuaMovie.Replay();
  return 0;
}
int Stop(lua_State*) {
  if (LuaMovie.Stop) LuaMovie.Stop();
  return 0;
}

const luaL_Reg kSavestate[] = {{"create", Create},
                               {"save", Save},
                               {"load", Load},
                               {"savescriptdata", SaveScriptData},
                               {"loadscriptdata", LoadScriptData},
                               {"registersave", RegisterSave},
                               {"registerload", RegisterLoad},
                               {nullptr, nullptr}};
// open and playback are further names for play, close for stop, getname for name and getreadonly
// for readonly.
const luaL_Reg kMovieLib[] = {{"active", Active},
                              {"playing", Playing},
                              {"recording", Recording},
                              {"mode", Mode},
                              {"length", Length},
                              {"name", Name},
                              {"rerecordcount", RerecordCount},
                              {"setrerecordcount", SetRerecordCount},
                              {"rerecordcounting", RerecordCounting},
                              {"readonly", ReadOnly},
                              {"setreadonly", SetReadOnly},
                              {"framecount", FrameCountFn},
                              {"play", Play},
                              {"replay", Replay},
                              {"stop", Stop},
                              {"getname", Name},
                              {"getreadonly", ReadOnly},
                              {"open", Play},
                              {"playback", Play},
                              {"close", Stop},
                              {nullptr, nullptr}};

}  // namespace

namespace {
// The movie library's link to the player, unless something else set it.
void LinkMoviePlayer() {
  // This one hook speaks for the whole set: if it is filled, nothing here is changed, so code that
  // links its own player must set it. Play is not assigned here, and movie.play raises an error
  // while that hook is empty.
  if (LuaMovie.Rerecords) return;
  LuaMovie.Rerecords = [] { return TheMovie.RerecordCount(); };
  LuaMovie.SetRerecords = [](uint32_t n) { TheMovie.SetRerecordCount(n); };
  LuaMovie.ReadOnlyMode = [] { return TheMovie.ReadOnlyMode(); };
  LuaMovie.SetReadOnlyMode = [](int mode) { TheMovie.SetReadOnlyMode(mode); };
  LuaMovie.Replay = [] { TheMovie.ReplayFromStart(); };
  LuaMovie.Stop = [] { TheMovie.Stop(); };
}
}  // namespace

void LuaOpenStateLibraries(lua_State* L) {
  static bool helpDone = false;
  // Called for each state opened, but once Rerecords is set it returns at once.
  LinkMoviePlayer();
  if (!helpDone) {
    helpDone = true;
    LuaSetHelp(Create, "[location]");
    LuaSetHelp(Save, "location[,option]");
    LuaSetHelp(Load, "location[,option]");
    LuaSetHelp(SaveScriptData, "location");
    LuaSetHelp(LoadScriptData, "location");
    LuaSetHelp(RegisterSave, "func[,savekey]");
    LuaSetHelp(RegisterLoad, "func[,loadkey]");
    for (lua_CFunction f : {Active, Playing, Recording, Mode, Length, Name, RerecordCount, ReadOnly, FrameCountFn,
                            Replay, Stop})
      LuaSetHelp(f, "");
    LuaSetHelp(SetRerecordCount, "n");
    LuaSetHelp(RerecordCounting, "[enabled]");
    LuaSetHelp(SetReadOnly, "readonly");
    LuaSetHelp(Play, "[filename]");
  }
  // Each Lua state has its own registry, so the metatable is made per state, outside the help
  // block, and before a script can call create.
  luaL_newmetatable(L, kStateMeta);
  lua_pop(L, 1);
  LuaRegisterShared(L, "savestate", kSavestate);
  lua_pop(L, 1);
  LuaRegisterShared(L, "movie", kMovieLib);
  lua_pop(L, 1);
}
