// The emu library (also named kivo): frame advance and the frame runners,
// counters, callback registration, persisted globals, messages, opening
// scripts and games, reset.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "mars/mars.h"
#include "core/controller.h"
#include "core/start.h"
#include "core/system.h"
#include "host/main_loop.h"
#include "host/capture.h"
#include "host/osd.h"
#include "host/present.h"
#include "host/redraw.h"
#include "host/run_state.h"
#include "host/update.h"
#include "lua/host.h"
#include "lua/script_window.h"
#include "segacd/cd_start.h"
#include "tools/tools.h"
#include "host/shell_links.h"

// Gives scripts control of the emulator: native functions find the calling script's context, run
// frames or main-loop passes inside the script's own call, and add to its BusyCounter. The speed
// mode kept in the context decides how frameadvance makes its frame. Callbacks are stored in the
// Lua registry under a name per kind, where a new one replaces the former. The opening function
// publishes one table as both emu and kivo and adds a few entries to gui and input.
void LuaSetHelp(lua_CFunction f, const char* text);
lua_CFunction LuaPrintFunction();
void LuaRegisterShared(lua_State* L, const char* name, const luaL_Reg* reg);

namespace {

bool GameRunning() { return SystemFlags.GenesisStarted || SystemFlags.CdStarted || SystemFlags.Started32x; }

LuaScriptContext& Context(lua_State* L) {
  LuaScriptContext* c = LuaContextOf(L);
  // luaL_error does not return, so the dereference below is never reached with a null context.
  if (!c) luaL_error(L, "no script runs in this state");
  return *c;
}

// Frame functions refuse to run from inside a frame (a memory hook or a
// before-emulation callback): they say so on the console and do nothing.
bool InsideFrame(const char* name) {
  if (!LuaInsideFrame()) return false;
  LuaPrintf("cannot call %s() inside an emulation frame.", name);
  return true;
}

// A frame function pointer that is not set counts as a frame with result 0 instead of a call
// through null.
int RunFrame(FrameFunction f) { return f ? f() : 0; }

// Runs one frame directly, outside MainLoopPass. With skipping, a frame is rendered when
// FrameCount is a multiple of 16: at 32 it is drawn, at 33 to 47 it is not. Unrendered frames
// still run the after-emulation callbacks, but not the gui ones, the capture or the present.
void FrameFast(LuaScriptContext& c, bool skipping) {
  LatencyHoldCount = VideoLatencyCompensation + 1;
  UpdateInputForFrame();
  if (skipping && FrameCount % 16 != 0) {
    RunFrame(FrameNoRender);
    LuaCallRegistered(CALL_AFTEREMULATION);
    UpdateRamTools();
    CountLagFrame();
    SoundRingSilenced = 0;
  } else {
    RunFrameWithLatency();
    LuaCallRegistered(CALL_AFTEREMULATION);
    // The gui callbacks must run before the capture and the present below; what they draw later
    // would miss this frame's picture.
    LuaCallRegistered(CALL_AFTEREMULATIONGUI);
    CountLagFrame();
    SoundRingSilenced = 0;
    if (AviCaptureRunning) AviCaptureFrame();
    PresentFrame();
  }
  c.BusyCounter += skipping ? 150 : 200;
  ForceRenderCount = 8;
}

// Runs one muted, unrendered frame. No after-emulation or gui callbacks are called from here, and
// nothing is presented. The mute and invisible flags are saved and put back, so a user's own mute
// survives the call.
void FrameInvisible(LuaScriptContext& c) {
  const int muted = SystemFlags.SoundMuted, invisible = InvisibleFrame;
  SystemFlags.SoundMuted = 1;
  InvisibleFrame = 1;
  TakeFrameInput();
  FrameCount += 1;
  // Set before the frame runs, so emu.lagged() reports lag unless something clears the flag during
  // the frame.
  ControllerPortBlock.LagFlag = 1;
  RunFrame(FrameNoRender);
  CountLagFrame();
  SystemFlags.SoundMuted = muted;
  InvisibleFrame = invisible;
  LatencyHoldCount = VideoLatencyCompensation + 1;
  c.BusyCounter += 100;
  SoundRingSilenced = 0;
}

// Waits while emulation is paused (or the window holds it).
void WaitUnpaused(LuaScriptContext& c) {
  // The pass is made before the termination test, so at least one runs even when nothing is
  // paused. The pause flag is read anew for each pass, and the termination test lets a script be
  // stopped while it waits here.
  while (!MainLoopPass(false, EmulationPaused != 0) && !c.TerminationRequested) {
  }
}

int FrameAdvance(lua_State* L) {
  LuaScriptContext& c = Context(L);
  if (!GameRunning()) {
    // Without a game there is no frame to run; the pass keeps a script that loops on frameadvance
    // from shutting out the main loop.
    LuaWaitPass(c);
    return 0;
  }
  if (InsideFrame("kivo.frameadvance")) return 0;
  // The first advance of a run shows the current picture before any frame runs. Maximum speed
  // skips this but still sets the flag, so a later change of mode does not bring the redraw back.
  if (!c.FirstAdvanceDone) {
    if (c.SpeedMode != 3) {
      RedrawScreen();
      PresentFrame();
    }
    c.FirstAdvanceDone = 1;
  }
  // Modes 1, 2 and 3 are nothrottle, turbo and maximum. Another number, such as 7, takes the
  // default branch and runs at normal speed.
  switch (c.SpeedMode) {
    case 1:
      WaitUnpaused(c);
      // Tested again because the passes just made may have closed the game or asked the script to
      // end. The call then returns without having run a frame.
      if (c.TerminationRequested || !GameRunning() || LuaInsideFrame()) break;
      // Nothrottle skips rendering only during fast forward, while turbo below asks for it at
      // every call.
      FrameFast(c, FastForwardActive != 0);
      break;
    case 2:
      WaitUnpaused(c);
      if (c.TerminationRequested || !GameRunning() || LuaInsideFrame()) break;
      FrameFast(c, true);
      break;
    case 3:
      WaitUnpaused(c);
      if (c.TerminationRequested || !GameRunning() || LuaInsideFrame()) break;
      FrameInvisible(c);
      break;
    default:
      // At normal speed the frame is left to the main loop: passes repeat until one returns true
      // or the script is asked to end.
      while (!MainLoopPass(true, true) && !c.TerminationRequested) {
      }
      break;
  }
  return 0;
}

int Wait(lua_State* L) {
  LuaScriptContext& c = Context(L);
  // A pass inside a frame would serve commands that change the machine
  // under the running CPU.
  if (InsideFrame("kivo.wait")) return 0;
  LuaWaitPass(c);
  return 0;
}

int Pause(lua_State* L) {
  LuaScriptContext& c = Context(L);
  if (InsideFrame("kivo.pause")) return 0;
  EmulationPaused = 1;
  while (!MainLoopPass(false, true) && !c.TerminationRequested) {
  }
  // A script stopped during its own pause must not leave emulation paused behind it.
  if (c.TerminationRequested) EmulationPaused = 0;
  return 0;
}

int Unpause(lua_State*) {
  EmulationPaused = 0;
  return 0;
}

int EmulateFrame(lua_State* L) {
  LuaScriptContext& c = Context(L);
  // The game test comes first, so without a game the call does nothing and prints no console line.
  if (!GameRunning() || InsideFrame("kivo.emulateframe")) return 0;
  RunOneUpdate();
  c.BusyCounter += 300;
  ForceRenderCount = 8;
  return 0;
}

int EmulateFrameFast(lua_State* L) {
  LuaScriptContext& c = Context(L);
  if (!GameRunning() || InsideFrame("kivo.emulateframefast")) return 0;
  FrameFast(c, true);
  return 0;
}

int EmulateFrameInvisible(lua_State* L) {
  LuaScriptContext& c = Context(L);
  if (!GameRunning() || InsideFrame("kivo.emulateframeinvisible")) return 0;
  FrameInvisible(c);
  return 0;
}

// Reached only through frameadvance in nothrottle mode; it has a help text.
int EmulateFrameNoSkip(lua_State* L) {
  LuaScriptContext& c = Context(L);
  if (!GameRunning() || InsideFrame("kivo.emulateframe")) return 0;
  FrameFast(c, false);
  return 0;
}

int SpeedMode(lua_State* L) {
  LuaScriptContext& c = Context(L);
  int mode = 0;
  // The type itself is tested, so the string "3" is looked up as a name and gives mode 0, while
  // the number 3 gives maximum. An unknown name also means normal speed; a value that is neither
  // string nor number raises an error.
  if (lua_type(L, 1) == LUA_TNUMBER) {
    mode = static_cast<int>(lua_tointeger(L, 1));
  } else {
    std::string s = luaL_checkstring(L, 1);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return std::tolower(ch); });
    if (s == "nothrottle") mode = 1;
    else if (s == "turbo") mode = 2;
    else if (s == "maximum") mode = 3;
  }
  // Stored before the recount, which takes no argument and so cannot be told the new mode.
  c.SpeedMode = mode;
  LuaRecountSpeedFlag();
  return 0;
}

int Redraw(lua_State* L) {
  LuaScriptContext& c = Context(L);
  RedrawScreen();
  PresentFrame();
  c.BusyCounter += 250;
  return 0;
}

int FrameCountFn(lua_State* L) {
  lua_pushnumber(L, FrameCount);
  return 1;
}
int LagCountFn(lua_State* L) {
  lua_pushnumber(L, LagCountTotal);
  return 1;
}
int Lagged(lua_State* L) {
  lua_pushboolean(L, ControllerPortBlock.LagFlag != 0);
  return 1;
}
int Emulating(lua_State* L) {
  lua_pushboolean(L, GameRunning());
  return 1;
}
int AtFrameBoundary(lua_State* L) {
  lua_pushboolean(L, !LuaInsideFrame());
  return 1;
}

int RegisterBefore(lua_State* L) { return LuaRegisterCallback(L, CALL_BEFOREEMULATION, 1); }
int RegisterAfter(lua_State* L) { return LuaRegisterCallback(L, CALL_AFTEREMULATION, 1); }
int RegisterExit(lua_State* L) { return LuaRegisterCallback(L, CALL_BEFOREEXIT, 1); }
int RegisterStart(lua_State* L) { return LuaRegisterCallback(L, CALL_ONSTART, 1); }
int GuiRegister(lua_State* L) { return LuaRegisterCallback(L, CALL_AFTEREMULATIONGUI, 1); }
int RegisterHotkey(lua_State* L) {
  int n = static_cast<int>(luaL_checkinteger(L, 1));
  // The range check keeps the kind within the sixteen hotkey entries: n = 3 becomes CALL_HOTKEY_1
  // + 2. The function is argument 2 here, not 1.
  if (n < 1 || n > 16) luaL_error(L, "input.registerhotkey(n,func) requires 1 <= n <= 16, but got n = %d.", n);
  return LuaRegisterCallback(L, CALL_HOTKEY_1 + n - 1, 2);
}

// The printed form of a value, used to compare a saved default with the present one. Values whose
// texts agree within the first 65535 bytes count as equal.
std::string Text(lua_State* L, int index) {
  std::string s;
  LuaValueToText(L, index, s, 65535);
  return s;
}

// Accepts name = default pairs and plain list entries, whose default is nil. With {lives = 3,
// "score"}, lives gets its saved value if the default saved with it was also 3, and 3 otherwise.
// Names and encoded defaults are also recorded in the context.
int PersistGlobalVariables(lua_State* L) {
  LuaScriptContext& c = Context(L);
  std::string why, whyDefaults;
  const LuaSaveChunkList values = LuaReadSaveChunks(LuaPersistFileName(c, 'e'), &why);
  const LuaSaveChunkList defaults = LuaReadSaveChunks(LuaPersistFileName(c, 'd'), &whyDefaults);
  // One message at most is shown, with the values file's reason first. The work goes on with
  // whatever the two lists hold.
  if (!why.empty() || !whyDefaults.empty()) ShowMessage(why.empty() ? whyDefaults : why, 4000);
  const int args = lua_gettop(L);
  for (int a = 1; a <= args; ++a) {
    luaL_checktype(L, a, LUA_TTABLE);
    lua_pushnil(L);
    while (lua_next(L, a)) {
      const int key = lua_gettop(L) - 1, value = lua_gettop(L);
      std::string name;
      int defaultIndex;
      // The key's type is tested before lua_tostring is used on it: converting a number key in
      // place would confuse lua_next.
      if (lua_type(L, key) == LUA_TSTRING) {
        const int t = lua_type(L, value);
        if (t != LUA_TNIL && t != LUA_TBOOLEAN && t != LUA_TNUMBER && t != LUA_TSTRING && t != LUA_TTABLE)
          luaL_error(L, "'%s' = '%s' entries are not allowed in the table passed to kivo.persistglobalvariables()",
                     luaL_typename(L, key), luaL_typename(L, value));
        name = lua_tostring(L, key);
        defaultIndex = value;
      } else if (lua_type(L, key) == LUA_TNUMBER && lua_type(L, value) == LUA_TSTRING) {
        name = lua_tostring(L, value);
        // The nil gives a list entry's default a stack slot too, so both forms share the code
        // below.
        lua_pushnil(L);
        defaultIndex = lua_gettop(L);
      } else {
        luaL_error(L, "'%s' = '%s' entries are not allowed in the table passed to kivo.persistglobalvariables()",
                   luaL_typename(L, key), luaL_typename(L, value));
        return 0;
      }
      // Saved chunks are matched by this checksum of the name, not by the name itself.
      const uint32_t crc = LuaCrc32(name);
      c.PersistedNames.push_back(name);
      // The same two leading bytes that LuaEncodeStack writes and that the saved values are tested
      // for below.
      std::vector<uint8_t> encoded{0x09, 0x01};
      LuaEncodeValue(L, defaultIndex, encoded);
      c.PersistedDefaults.push_back({crc, encoded});
      // The saved value counts only while its default is the same as now.
      bool same = false;
      for (const LuaSaveChunk& d : defaults) {
        if (d.Key != crc) continue;
        int top = lua_gettop(L);
        if (LuaDecodeValues(d.Data.data(), d.Data.size(), 1, L) == 1) same = Text(L, -1) == Text(L, defaultIndex);
        lua_settop(L, top);
        // The first chunk with this key decides. If it cannot be decoded, same stays false and the
        // saved value is ignored.
        break;
      }
      bool set = false;
      // A script that changes its default from 3 to 5 thus starts from 5, not from a value saved
      // under the old default.
      if (same) {
        for (const LuaSaveChunk& v : values) {
          if (v.Key != crc || v.Data.size() < 2 || v.Data[0] != 0x09 || v.Data[1] != 0x01) continue;
          int top = lua_gettop(L);
          if (LuaDecodeValues(v.Data.data(), v.Data.size(), 1, L) == 1) {
            lua_setglobal(L, name.c_str());
            set = true;
          }
          lua_settop(L, top);
          break;
        }
      }
      // For a list entry without a usable saved value this sets the global to nil.
      if (!set) {
        lua_pushvalue(L, defaultIndex);
        lua_setglobal(L, name.c_str());
      }
      // lua_next needs the key on top; this drops the value and the nil pushed for a list entry.
      lua_settop(L, key);
    }
  }
  return 0;
}

int Message(lua_State* L) {
  std::string text = LuaFormatPrint(0, L);
  if (text.size() >= 2) text.resize(text.size() - 2);  // the CR LF is not drawn
  if (MessageEnabled) OsdSetMessageTimed(text.substr(0, 1023), 500);
  return 0;
}

// Numbers are accepted as names. Another type gives an empty name, not an error, and the opener
// called with it decides what that means.
std::string NameArgument(lua_State* L) {
  if (lua_type(L, 1) == LUA_TSTRING || lua_type(L, 1) == LUA_TNUMBER) return lua_tostring(L, 1);
  return std::string();
}

// Keeps the trailing separator: "scripts/a.lua" gives "scripts/", and a bare "a.lua" gives an
// empty folder.
std::string ScriptFolder(const LuaScriptContext& c) {
  size_t cut = c.RunningFile.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : c.RunningFile.substr(0, cut + 1);
}

int OpenScript(lua_State* L) {
  LuaScriptContext& c = Context(L);
  std::string name = NameArgument(L);
  std::string error = OpenScriptWindow(name, ScriptFolder(c), true);
  // The "%s" keeps a percent sign in the error text from being read as a format.
  if (!error.empty()) luaL_error(L, "%s", error.c_str());
  return 0;
}

int LoadRom(lua_State* L) {
  LuaScriptContext& c = Context(L);
  // Raises an error where the frame functions only print, so the script does not go on as though
  // the game had changed.
  if (LuaInsideFrame()) luaL_error(L, "cannot call kivo.loadrom() inside an emulation frame.");
  std::string path = ShellLinks.ResolveRomPath(ScriptFolder(c), NameArgument(L));
  int result;
  {
    // The guard lives for the opening alone; it is gone before an error is raised or the start
    // callbacks run.
    LuaKeepScriptsAcrossGameChange keep;
    result = ShellLinks.OpenRom(path);
  }
  // Results of 1 and above are success, 0 is reported as cancelled or not found, and negative ones
  // as invalid.
  if (result < 1)
    luaL_error(L, "Failed to load ROM \"%s\": %s", path.c_str(),
               result == 0 ? "cancelled or not found" : "invalid or unsupported");
  LuaCallRegistered(CALL_ONSTART);
  return 0;
}

int HardReset(lua_State*) {
  if (!GameRunning()) return 0;
  if (InsideFrame("kivo.hardreset")) return 0;
  // One reset is made even if several flags are set, in this order of preference.
  if (SystemFlags.GenesisStarted) ResetGenesisSystem();
  else if (SystemFlags.CdStarted) ResetCdSystem();
  else if (SystemFlags.Started32x) Reset32xSystem();
  FrameCount = LagCount = LagCountTotal = 0;
  return 0;
}

int Breakpoint(lua_State* L) {
  const char* message = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : "Breakpoint from LUA";
  // Emulation stops where the script asked; the user resumes it.
  ShowMessage(message);
  // This only sets the flag; unlike Pause, it makes no main-loop passes before returning to the
  // script.
  EmulationPaused = 1;
  return 0;
}

const luaL_Reg kEmu[] = {
    {"frameadvance", FrameAdvance},
    {"speedmode", SpeedMode},
    {"wait", Wait},
    {"pause", Pause},
    {"unpause", Unpause},
    {"emulateframe", EmulateFrame},
    {"emulateframefast", EmulateFrameFast},
    {"emulateframeinvisible", EmulateFrameInvisible},
    {"redraw", Redraw},
    {"framecount", FrameCountFn},
    {"lagcount", LagCountFn},
    {"lagged", Lagged},
    {"emulating", Emulating},
    {"atframeboundary", AtFrameBoundary},
    {"registerbefore", RegisterBefore},
    {"registerafter", RegisterAfter},
    {"registerstart", RegisterStart},
    {"registerexit", RegisterExit},
    {"persistglobalvariables", PersistGlobalVariables},
    {"message", Message},
    {"openscript", OpenScript},
    {"loadrom", LoadRom},
    {"hardreset", HardReset},
    {"openrom", LoadRom},
    {"breakpoint", Breakpoint},
    {nullptr, nullptr},
};

// Help texts belong to the C functions, not to a Lua state, so they are set once although the
// library is opened for every state.
void SetHelpOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  for (lua_CFunction f : {RegisterBefore, RegisterAfter, RegisterExit, RegisterStart}) LuaSetHelp(f, "func");
  LuaSetHelp(PersistGlobalVariables, "variabletable");
  LuaSetHelp(Message, "str");
  LuaSetHelp(SpeedMode, "mode");
  LuaSetHelp(OpenScript, "filename");
  LuaSetHelp(LoadRom, "filename");
  LuaSetHelp(Breakpoint, "[message=\"\"]");
  for (lua_CFunction f : {FrameAdvance, Wait, Pause, Unpause, EmulateFrame, EmulateFrameFast, EmulateFrameInvisible,
                          Redraw, HardReset, FrameCountFn, LagCountFn, Lagged, Emulating, AtFrameBoundary,
                          EmulateFrameNoSkip})
    LuaSetHelp(f, "");
  LuaSetHelp(GuiRegister, "func");
  LuaSetHelp(RegisterHotkey, "keynum,func");
}

// Creates the global table when it is missing, so the order in which libraries open does not
// matter to this call. The extra copy pushed keeps the table on the stack after lua_setglobal pops
// one.
void SetField(lua_State* L, const char* table, const char* name, lua_CFunction f) {
  lua_getglobal(L, table);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setglobal(L, table);
  }
  lua_pushcfunction(L, f);
  lua_setfield(L, -2, name);
  lua_pop(L, 1);
}

}  // namespace

// Stores the function in the registry under its kind's name and returns the one it replaces, so a
// script can chain or restore it. Nil removes the registration.
int LuaRegisterCallback(lua_State* L, int kind, int funcIndex) {
  int id = 0;
  LuaScriptContext* c = LuaContextOf(L, &id);
  if (!lua_isnoneornil(L, funcIndex) && !lua_isfunction(L, funcIndex)) luaL_typerror(L, funcIndex, "function");
  // Turns a missing argument into nil and drops extra ones, so the former function pushed next
  // ends on top as the result.
  lua_settop(L, funcIndex);
  lua_getfield(L, LUA_REGISTRYINDEX, kLuaCallNames[kind]);
  lua_pushvalue(L, funcIndex);
  lua_setfield(L, LUA_REGISTRYINDEX, kLuaCallNames[kind]);
  // The game has already started, so the start callback is called at once. It is stored first, and
  // an error in it passes to the script that registered it.
  if (kind == CALL_ONSTART && lua_isfunction(L, funcIndex) && GameRunning()) {
    lua_pushvalue(L, funcIndex);
    lua_call(L, 0, 0);
  }
  // A nil may have removed the script's last registration, which can mean that the script has
  // finished.
  if (c) LuaCheckFinished(id, false);
  return 1;
}

void LuaOpenEmuLibrary(lua_State* L) {
  SetHelpOnce();
  LuaRegisterShared(L, "emu", kEmu);
  // Takes the table that LuaRegisterShared left on the stack, so both names refer to one table.
  lua_setglobal(L, "kivo");
  SetField(L, "gui", "register", GuiRegister);
  lua_getglobal(L, "gui");
  lua_getglobal(L, "emu");
  lua_getfield(L, -1, "redraw");
  // With gui, emu and the function on the stack, -3 is gui: gui.redraw becomes the same function
  // as emu.redraw.
  lua_setfield(L, -3, "redraw");
  lua_pop(L, 2);
  SetField(L, "input", "registerhotkey", RegisterHotkey);
}
