#include "lua/host.h"

#include <zlib.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "core/system.h"
#include "host/clock.h"
#include "host/main_loop.h"
#include "host/osd.h"
#include "host/present.h"
#include "host/redraw.h"
#include "host/run_state.h"
#include "host/sound_output.h"
#include "host/update.h"

std::map<int, std::unique_ptr<LuaScriptContext>> LuaContextMap;
std::map<lua_State*, int> LuaStateMap;
std::deque<LuaScriptContext*> LuaContextStack;
LuaWindowLink LuaWindows;
int LuaAnyScriptStarted;
int LuaFastSpeedFlag;
int LuaBeforeEmulationDepth;
size_t LuaMemoryLimit = size_t{512} << 20;

const char* const kLuaCallNames[CALL_COUNT] = {
    "CALL_BEFOREEMULATION", "CALL_AFTEREMULATION", "CALL_AFTEREMULATIONGUI", "CALL_BEFOREEXIT",
    "CALL_BEFORESAVE",      "CALL_AFTERLOAD",      "CALL_ONSTART",           "CALL_HOTKEY_1",
    "CALL_HOTKEY_2",        "CALL_HOTKEY_3",       "CALL_HOTKEY_4",          "CALL_HOTKEY_5",
    "CALL_HOTKEY_6",        "CALL_HOTKEY_7",       "CALL_HOTKEY_8",          "CALL_HOTKEY_9",
    "CALL_HOTKEY_10",       "CALL_HOTKEY_11",      "CALL_HOTKEY_12",         "CALL_HOTKEY_13",
    "CALL_HOTKEY_14",       "CALL_HOTKEY_15",      "CALL_HOTKEY_16"};

namespace {

// The registry field that names a state's script.
const char kIdKey[] = "kivo.scriptid";

void PrintRunError(LuaScriptContext* c, int id, const std::string& text);

std::string Cut(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// The ids of all contexts, taken before a loop whose calls may open or close
// scripts.
std::vector<int> Ids() {
  std::vector<int> ids;
  for (auto& [id, c] : LuaContextMap) ids.push_back(id);
  return ids;
}

uint32_t BaseNameCrc(const std::string& path) {
  size_t cut = path.find_last_of("/\\");
  return LuaCrc32(cut == std::string::npos ? path : path.substr(cut + 1));
}

void ResetContext(LuaScriptContext& c) {
  c.L = nullptr;
  c.Started = c.Running = c.Returned = c.Error = false;
  c.RestartRequested = c.RestartAfterGameChange = false;
  c.BusyMarkShown = c.TerminationRequested = c.ExitDone = c.DrawingDeferred = false;
  c.BusyCounter = c.DeferredDrawingCount = c.FirstAdvanceDone = 0;
  c.Opacity = 255;
  c.SpeedMode = 0;
  c.SaveKey = c.LoadKey = 0;
  c.KeySetThisRun = c.RerecordCountingOff = false;
  c.HookedAddressCount = 0;
  c.PersistedNames.clear();
  c.PersistedDefaults.clear();
  c.TerminationReason.clear();
  c.TerminationTick = 0;
  c.TerminationForced = false;
  c.ProtectedDepth = 0;
  c.FinishPending = false;
}

// The text of an error value (strings and numbers; else empty).
std::string ErrorText(lua_State* L, int index) {
  size_t n = 0;
  const char* s = lua_isstring(L, index) ? lua_tolstring(L, index, &n) : nullptr;
  return s ? std::string(s, n) : std::string();
}

}  // namespace

uint32_t LuaCrc32(const std::string& text) {
  return static_cast<uint32_t>(
      crc32(0L, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
}

LuaScriptContext* LuaFindContext(int id) {
  auto it = LuaContextMap.find(id);
  return it == LuaContextMap.end() ? nullptr : it->second.get();
}

int LuaIdOf(lua_State* L) {
  lua_getfield(L, LUA_REGISTRYINDEX, kIdKey);
  int id = lua_isnumber(L, -1) ? static_cast<int>(lua_tointeger(L, -1)) : 0;
  lua_pop(L, 1);
  return id;
}

LuaScriptContext* LuaContextOf(lua_State* L, int* id) {
  int i = LuaIdOf(L);
  if (id) *id = i;
  LuaScriptContext* c = LuaFindContext(i);
  return c && c->L ? c : nullptr;
}

LuaScriptContext* LuaCurrentContext() { return LuaContextStack.empty() ? nullptr : LuaContextStack.front(); }

void LuaCreateContext(int id, std::function<void(int, const std::string&)> print, std::function<void(int)> onStart,
                      std::function<void(int, bool)> onStop) {
  auto c = std::make_unique<LuaScriptContext>();
  ResetContext(*c);
  c->Print = std::move(print);
  c->OnStart = std::move(onStart);
  c->OnStop = std::move(onStop);
  LuaContextMap[id] = std::move(c);
}

void LuaDestroyContext(int id) {
  LuaScriptContext* c = LuaFindContext(id);
  if (!c) return;
  LuaStopScript(id);
  // A script whose code is still on the stack is only asked to stop; its
  // context goes once the run has unwound (LuaRunScript ends it).
  if (c->Running || c->ProtectedDepth > 0) {
    c->DestroyPending = true;
    c->Print = nullptr;
    c->OnStart = nullptr;
    c->OnStop = nullptr;
    return;
  }
  LuaContextMap.erase(id);
}

void LuaRecountSpeedFlag() {
  int f = 0;
  for (auto& [id, c] : LuaContextMap)
    if (c->Running && (c->SpeedMode == 2 || c->SpeedMode == 3)) f = 1;
  LuaFastSpeedFlag = f;
}

void LuaRecountStarted() {
  int f = 0;
  for (auto& [id, c] : LuaContextMap)
    if (c->Started) f = 1;
  LuaAnyScriptStarted = f;
}

int LuaProtectedCall(LuaScriptContext& c, lua_State* L, int args, int results) {
  bool wasRunning = c.Running;
  c.Running = true;
  LuaRecountSpeedFlag();
  ++c.ProtectedDepth;
  int status = lua_pcall(L, args, results, 0);
  --c.ProtectedDepth;
  c.Running = wasRunning;
  LuaRecountSpeedFlag();
  return status;
}

void LuaPrintTo(LuaScriptContext* c, int id, const std::string& text) {
  if (c && c->Print) {
    c->Print(id, text);
    c->Print(id, "\r\n");
  } else {
    std::fprintf(stderr, "%s\n", text.c_str());
  }
}

void LuaPrintf(const char* format, ...) {
  va_list a, b;
  va_start(a, format);
  va_copy(b, a);
  int n = std::vsnprintf(nullptr, 0, format, a);
  va_end(a);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, format, b);
  va_end(b);
  LuaScriptContext* c = LuaCurrentContext();
  if (c && c->Print) {
    int id = c->L ? LuaIdOf(c->L) : 0;
    c->Print(id, text);
    c->Print(id, "\r\n");
    c->BusyCounter += 300;
  } else {
    std::printf("%s\n", text.c_str());
  }
}

// ---- Busy mark ----------------------------------------------------------------

namespace {
void CutTitle(int id) {
  if (!LuaWindows.GetTitle || !LuaWindows.SetTitle) return;
  std::string t = Cut(LuaWindows.GetTitle(id), 1000);
  size_t lt = t.find('<');
  if (lt == std::string::npos) return;
  LuaWindows.SetTitle(id, t.substr(0, lt == 0 ? 0 : lt - 1));
}
}  // namespace

void LuaSetBusyMark(lua_State* L, bool on) {
  int id = LuaIdOf(L);
  if (!LuaWindows.GetTitle || !LuaWindows.SetTitle) return;
  if (!on) {
    CutTitle(id);
    return;
  }
  std::string t = Cut(LuaWindows.GetTitle(id), 1000);
  size_t lt = t.find('<');
  if (lt == std::string::npos) {
    t += ' ';
    lt = t.size();
  }
  LuaWindows.SetTitle(id, t.substr(0, lt) + "<BUSY>");
}

void LuaClearBusyMark(LuaScriptContext& c, int id) {
  if (c.BusyMarkShown) {
    c.BusyMarkShown = false;
    if (c.BusyCounter != 0) CutTitle(id);
  }
  c.BusyCounter = 0;
}

namespace {
// When the main loop last drained its messages.
uint32_t LastDrainTick;
}  // namespace

void LuaClearBusyMarks() {
  LastDrainTick = Clock().TickCount();
  for (auto& [id, c] : LuaContextMap) LuaClearBusyMark(*c, id);
}

void LuaWaitPass(LuaScriptContext& c) {
  bool idle = !(c.SpeedMode == 1 || c.SpeedMode == 2 || c.SpeedMode == 3) || EmulationPaused;
  MainLoopPass(false, idle);
}

// ---- Count hook, termination, errors ---------------------------------------------

namespace {

// The time since the main loop last drained its messages, counted from the
// run's start at the most.
uint32_t HeldFor(const LuaMemory& m, uint32_t now) { return std::min(now - LastDrainTick, now - m.StartTick); }

// A termination is due: the windows get their pass while it is pending, a
// script that has caught it for too long is ended by force, and the reason
// is raised as a Lua error.
[[noreturn]] void Terminate(lua_State* L, LuaScriptContext* c) {
  const int id = LuaIdOf(L);
  if (c->Memory && HeldFor(*c->Memory, Clock().TickCount()) >= kLuaPumpIntervalMs) {
    LuaWaitPass(*c);
    if (LuaScriptContext* again = LuaContextOf(L)) c = again;
  }
  if (!c->TerminationForced && Clock().TickCount() - c->TerminationTick >= kLuaForcedEndMs) {
    c->TerminationForced = true;
    LuaPrintTo(c, id, kLuaForcedEndText);
  }
  // Back to the normal tick: a script that catches the error meets it again
  // at the next tick, until the run has ended. Forced, it meets it at its
  // next instruction, which lies outside the protected call that caught it.
  LuaArmTick(L, c->TerminationForced ? 1 : kLuaHookCount, false);
  luaL_where(L, 0);
  lua_pushlstring(L, c->TerminationReason.data(), c->TerminationReason.size());
  lua_concat(L, 2);
  lua_error(L);
  std::abort();  // lua_error does not return
}

}  // namespace

void LuaCountHook(lua_State* L, lua_Debug*) {
  if (LuaScriptContext* c = LuaContextOf(L)) LuaProgramTick(L, *c);
}

void LuaProgramTick(lua_State* L, LuaScriptContext& context, int ticks) {
  LuaScriptContext* c = &context;
  if (c->Memory && c->Memory->PumpDue) {
    // Asked for by the allocator: not a tick of the count.
    c->Memory->PumpDue = false;
    if (c->TerminationRequested) Terminate(L, c);
    LuaArmTick(L, kLuaHookCount, true);
    SoundClearBuffer();
    LuaWaitPass(*c);
    return;
  }
  if (c->TerminationRequested) Terminate(L, c);
  // A tick asked for early (on this thread, while another one of the script
  // took the pass) goes back to the normal count.
  if (lua_gethook(L) == LuaCountHook && lua_gethookcount(L) != kLuaHookCount)
    lua_sethook(L, LuaCountHook, LUA_MASKCOUNT, kLuaHookCount);
  c->BusyCounter += static_cast<uint32_t>(ticks);
  if (c->BusyMarkShown) {
    if (c->BusyCounter <= kLuaBusyPassTicks) return;
    c->BusyCounter = 0;
    // Keeps the windows answering (so Stop can be pressed) while a script
    // computes for a long time.
    LuaWaitPass(*c);
    return;
  }
  if (c->BusyCounter > kLuaBusyTicks) {
    c->BusyCounter = 0;
    c->BusyMarkShown = false;
    SoundClearBuffer();
    c->BusyMarkShown = true;
    LuaSetBusyMark(L, true);
  }
}

void LuaRequestTermination(const char* reason, int id) {
  LuaScriptContext* c = LuaFindContext(id);
  if (!c || !c->L) return;
  LuaArmTick(c->L, 1, false);
  // A second request keeps the first one's reason.
  if (c->TerminationRequested) return;
  c->TerminationRequested = true;
  c->TerminationTick = Clock().TickCount();
  if (reason) {
    c->TerminationReason = Cut(reason, kLuaReasonLimit);
  } else {
    // The reason carries no position of its own: the count hook adds the
    // position where the script is stopped.
    c->TerminationReason = "script terminated";
  }
}

void LuaReportError(lua_State* L, LuaScriptContext& c, int id, bool stop) {
  c.Error = true;
  std::string message = lua_isstring(L, -1) ? ErrorText(L, -1) : std::string();
  if (c.ProtectedDepth > 0) {
    // The script's main chunk or another of its calls is further up the
    // stack (a callback run from inside emu.frameadvance): the outer call
    // fails with this message. It is handed over as a termination, which
    // the outer code meets as soon as it runs again; raising it here would
    // unwind the emulator's own frames in the middle of a frame.
    if (!c.TerminationRequested) {
      LuaArmTick(L, 1, false);
      c.TerminationRequested = true;
      c.TerminationReason = message;
    }
    return;
  }
  PrintRunError(&c, id, message);
  if (stop) LuaStopScript(id);
}

// ---- Memory -------------------------------------------------------------------------

std::string LuaOutOfMemoryText() {
  return "the script ran out of memory (a script may use at most " + std::to_string(LuaMemoryLimit >> 20) +
         " MiB) and was stopped";
}

namespace {

// Every allocation of a script's state. Growing past the limit fails (Lua
// raises its memory error); shrinking and freeing never fail.
void* Allocate(void* ud, void* block, size_t oldSize, size_t newSize) {
  LuaMemory& m = *static_cast<LuaMemory*>(ud);
  if (newSize == 0) {
    std::free(block);
    m.Used -= std::min(oldSize, m.Used);
    return nullptr;
  }
  const size_t more = newSize > oldSize ? newSize - oldSize : 0;
  if (more > m.Limit - std::min(m.Used, m.Limit)) {
    m.Refused = true;
    return nullptr;
  }
  void* moved = std::realloc(block, newSize);
  if (!moved) {
    if (more == 0) return block;  // the larger block serves
    m.Refused = true;
    return nullptr;
  }
  m.Used = m.Used - std::min(oldSize, m.Used) + newSize;
  if (more == 0) return moved;
  // The clock is read every 256 growths or every MiB grown.
  m.GrownSinceCheck += more;
  if ((++m.Growths & 255) != 0 && m.GrownSinceCheck < (size_t{1} << 20)) return moved;
  m.GrownSinceCheck = 0;
  LuaScriptContext* c = m.Context;
  if (m.L && c && c->L == m.L && c->Running && !m.PumpDue &&
      HeldFor(m, Clock().TickCount()) >= kLuaPumpIntervalMs) {
    // The pass runs in the count hook, before the script's next
    // instruction: never inside an allocation, where the state is half
    // changed (nothing but the hook's fields may be touched here). A
    // thread that chains a hook of the script meets the request at its
    // next hook event.
    m.PumpDue = true;
    if (lua_gethook(m.L) == LuaCountHook) lua_sethook(m.L, LuaCountHook, LUA_MASKCOUNT, 1);
  }
  return moved;
}

int Panic(lua_State* L) {
  std::fprintf(stderr, "PANIC: unprotected error in call to Lua API (%s)\n", lua_tostring(L, -1));
  return 0;
}

// A run's error text, and the memory limit's line when the limit caused it.
void PrintRunError(LuaScriptContext* c, int id, const std::string& text) {
  LuaPrintTo(c, id, text);
  if (c->Memory && c->Memory->Refused && text.find("not enough memory") != std::string::npos)
    LuaPrintTo(c, id, LuaOutOfMemoryText());
}

}  // namespace

// ---- Running and stopping ---------------------------------------------------------

namespace {

// The runs of one script, with its context at the front of the stack.
void RunLoop(LuaScriptContext* c, int id, const std::string& file) {
  LuaContextFront front(c);
  c->RequestedFile = file;
  if (c->Running) {
    c->RestartRequested = true;
    return;
  }
  do {
    const std::string requested = c->RequestedFile;
    // A run that caught its termination and returned keeping callbacks is
    // over before the next one starts.
    if (c->L) LuaStopScript(id);
    auto memory = std::make_unique<LuaMemory>();
    memory->Limit = LuaMemoryLimit;
    memory->StartTick = Clock().TickCount();
    lua_State* L = lua_newstate(Allocate, memory.get());
    if (!L) {
      LuaPrintTo(c, id, "cannot create a Lua state (out of memory)");
      c->Error = true;
      return;
    }
    lua_atpanic(L, Panic);
    memory->L = L;
    memory->Context = c;
    c->Memory = std::move(memory);
    LuaStateMap[L] = id;
    ResetContext(*c);
    c->L = L;
    c->DrawingDeferred = true;
    c->RunningFile = requested;
    c->SaveKey = c->LoadKey = BaseNameCrc(requested);
    c->KeySetThisRun = false;
    lua_pushinteger(L, id);
    lua_setfield(L, LUA_REGISTRYINDEX, kIdKey);
    // Registration raises only when the bit library's self-test fails.
    lua_pushcfunction(L, [](lua_State* s) {
      LuaRegisterLibraries(s);
      return 0;
    });
    int status = lua_pcall(L, 0, 0, 0);
    if (status == 0) {
      LuaArmTick(L, kLuaHookCount, true);
      lua_newtable(L);
      lua_setfield(L, LUA_REGISTRYINDEX, "lazygui");
    }
    c->Started = true;
    LuaRecountStarted();
    if (c->OnStart) c->OnStart(id);
    c->Running = true;
    LuaRecountSpeedFlag();
    c->Returned = false;
    if (status == 0) {
      status = luaL_loadfile(L, requested.c_str());
      if (status == 0) {
        ++c->ProtectedDepth;
        status = lua_pcall(L, 0, 0, 0);
        --c->ProtectedDepth;
      }
    }
    c->Running = false;
    LuaRecountSpeedFlag();
    c->Returned = true;
    if (status != 0) {
      c->Error = true;
      PrintRunError(c, id, ErrorText(L, -1));
      LuaStopScript(id);
    } else if (c->TerminationRequested) {
      // The script caught its termination and its main chunk returned: it
      // ends all the same.
      c->Error = true;
      LuaStopScript(id);
    } else {
      RedrawScreen();
      PresentFrame();
      LuaCheckFinished(id, true);
    }
    if (c->DestroyPending) break;
  } while (c->RestartRequested);
}

}  // namespace

void LuaRunScript(int id, const std::string& file) {
  LuaScriptContext* c = LuaFindContext(id);
  if (!c || c->DestroyPending) return;
  LuaStopScript(id);
  RunLoop(c, id, file);
  // A window closed while this run's code was on the stack: the context
  // goes now that the code has unwound.
  if (c->DestroyPending && c->ProtectedDepth == 0 && !c->Running) {
    LuaStopScript(id);
    LuaContextMap.erase(id);
  }
}

void LuaEndIfTerminated(int id) {
  LuaScriptContext* c = LuaFindContext(id);
  if (c && c->L && (c->TerminationRequested || c->FinishPending) && !c->Running && c->ProtectedDepth == 0)
    LuaStopScript(id);
}

void LuaStopScript(int id) {
  LuaScriptContext* c = LuaFindContext(id);
  if (!c) return;
  if (c->Running || c->ProtectedDepth > 0) {
    LuaRequestTermination(nullptr, id);
    return;
  }
  if (!c->L) return;
  LuaCallBeforeExit(id);
  if (c->OnStop) {
    c->BusyCounter += 1;
    c->BusyMarkShown = true;
    LuaClearBusyMark(*c, id);
    c->OnStop(id, !c->Error);
  }
  if (c->Started && c->L) {
    lua_State* L = c->L;
    c->L = nullptr;
    LuaStateMap.erase(L);
    lua_close(L);
    c->Started = false;
    c->HookedAddressCount = 0;
    LuaRebuildAllHookRanges();
  }
  LuaRecountStarted();
}

void LuaStopAllScripts() {
  if (!LuaStopOnRomChange) return;
  for (int id : Ids()) {
    LuaScriptContext* c = LuaFindContext(id);
    if (!c) continue;
    bool started = c->Started;
    LuaStopScript(id);
    if ((c = LuaFindContext(id))) c->RestartAfterGameChange = started;
  }
}

void LuaRestartPendingScripts() {
  if (!LuaStopOnRomChange) return;
  for (int id : Ids()) {
    LuaScriptContext* c = LuaFindContext(id);
    if (!c || !(c->RestartAfterGameChange || c->Started)) continue;
    c->RestartAfterGameChange = false;
    std::string file = c->RunningFile;
    LuaRunScript(id, file);
  }
}

// ---- Callbacks -----------------------------------------------------------------------

namespace {

// Draws the queued drawing calls of a script; false when one failed (it is
// reported like an error of the callback that follows).
bool GuiReplay(LuaScriptContext& c, lua_State* L, int id) {
  LuaStackKeep keep(L);
  lua_getfield(L, LUA_REGISTRYINDEX, "lazygui");
  if (lua_istable(L, -1)) {
    const int list = lua_gettop(L);
    const int n = static_cast<int>(lua_objlen(L, list));
    for (int i = 1; i <= n; ++i) {
      const int top = lua_gettop(L);
      lua_rawgeti(L, list, i);
      int k = 0;
      if (lua_istable(L, -1)) {
        // Drawing calls record their argument count (arguments may be nil).
        lua_getfield(L, -1, "n");
        k = lua_isnumber(L, -1) ? static_cast<int>(lua_tointeger(L, -1)) : static_cast<int>(lua_objlen(L, -2));
        lua_pop(L, 1);
        if (k < 0 || k > 64) k = 0;
      }
      if (k >= 1 && lua_checkstack(L, k + 2)) {
        const int entry = lua_gettop(L);
        for (int j = 1; j <= k; ++j) lua_rawgeti(L, entry, j);
        if (lua_isfunction(L, entry + 1) && LuaProtectedCall(c, L, k - 1, 0) != 0) {
          LuaReportError(L, c, id, true);
          return false;  // the script may be gone with its state
        }
      }
      lua_settop(L, top);
    }
  }
  lua_newtable(L);
  lua_setfield(L, LUA_REGISTRYINDEX, "lazygui");
  c.DeferredDrawingCount = 0;
  return true;
}

}  // namespace

void LuaCallRegistered(LuaCallKind kind) {
  if (kind < 0 || kind >= CALL_COUNT) return;
  struct Depth {
    bool on;
    explicit Depth(bool b) : on(b) { LuaBeforeEmulationDepth += on; }
    ~Depth() { LuaBeforeEmulationDepth -= on; }
  } depth(kind == CALL_BEFOREEMULATION);
  for (int id : Ids()) {
    LuaScriptContext* c = LuaFindContext(id);
    if (!c || !c->L || c->DestroyPending) continue;
    if (kind != CALL_BEFOREEXIT && c->TerminationRequested) continue;
    lua_State* L = c->L;
    LuaContextFront front(c);
    LuaStackKeep keep(L);
    if (kind == CALL_AFTEREMULATION || kind == CALL_AFTEREMULATIONGUI) c->DrawingDeferred = false;
    if (kind == CALL_AFTEREMULATIONGUI && !GuiReplay(*c, L, id)) continue;
    lua_getfield(L, LUA_REGISTRYINDEX, kLuaCallNames[kind]);
    if (lua_isfunction(L, -1)) {
      if (LuaProtectedCall(*c, L, 0, 0) != 0) LuaReportError(L, *c, id, true);
    }
    if ((c = LuaFindContext(id))) c->DrawingDeferred = true;
    LuaEndIfTerminated(id);
  }
}

void LuaCallBeforeSave(int slot, LuaSaveChunkList& chunks) {
  for (int id : Ids()) {
    LuaScriptContext* c = LuaFindContext(id);
    if (!c || !c->L) continue;
    lua_State* L = c->L;
    LuaContextFront front(c);
    LuaStackKeep keep(L);
    const int base = lua_gettop(L);
    lua_getfield(L, LUA_REGISTRYINDEX, kLuaCallNames[CALL_BEFORESAVE]);
    if (!lua_isfunction(L, -1)) continue;
    lua_pushinteger(L, slot);
    if (LuaProtectedCall(*c, L, 1, LUA_MULTRET) != 0) {
      LuaReportError(L, *c, id, true);
      continue;
    }
    std::vector<uint8_t> data = LuaEncodeStack(L, base + 1);
    if (!data.empty()) chunks.push_back({c->SaveKey, std::move(data)});
    LuaEndIfTerminated(id);
  }
}

void LuaCallAfterLoad(int slot, const LuaSaveChunkList& chunks) {
  for (int id : Ids()) {
    LuaScriptContext* c = LuaFindContext(id);
    if (!c || !c->L) continue;
    lua_State* L = c->L;
    LuaContextFront front(c);
    LuaStackKeep keep(L);
    lua_getfield(L, LUA_REGISTRYINDEX, kLuaCallNames[CALL_AFTERLOAD]);
    if (!lua_isfunction(L, -1)) continue;
    // A Lua function receives as many values as it declares parameters
    // after the slot; a native one receives none.
    int n = 0;
    int params = 0;
    bool vararg = false;
    if (LuaFunctionParameters(L, -1, params, vararg, nullptr)) n = params > 0 ? params - 1 : 0;
    int kb = lua_gc(L, LUA_GCCOUNT, 0);
    lua_pushinteger(L, slot);
    int pushed = 0;
    for (const LuaSaveChunk& ch : chunks) {
      if (ch.Key != c->LoadKey) continue;
      if (n > 0 && lua_checkstack(L, n + 8)) pushed = LuaDecodeValues(ch.Data.data(), ch.Data.size(), n, L);
      break;
    }
    if (LuaProtectedCall(*c, L, 1 + pushed, 0) != 0) {
      LuaReportError(L, *c, id, true);
      continue;
    }
    if (lua_gc(L, LUA_GCCOUNT, 0) - kb > 50) lua_gc(L, LUA_GCCOLLECT, 0);
    LuaEndIfTerminated(id);
  }
}

void LuaCallBeforeExit(int id) {
  LuaScriptContext* c = LuaFindContext(id);
  if (!c || !c->L) return;
  LuaClearBusyMark(*c, id);
  if (c->ExitDone) return;
  c->ExitDone = true;
  lua_State* L = c->L;
  LuaContextFront front(c);
  LuaStackKeep keep(L);
  bool failed = false;
  lua_getfield(L, LUA_REGISTRYINDEX, kLuaCallNames[CALL_BEFOREEXIT]);
  if (lua_isfunction(L, -1)) {
    bool terminating = c->TerminationRequested;
    c->TerminationRequested = false;
    if (terminating) LuaArmTick(L, kLuaHookCount, false);
    failed = LuaProtectedCall(*c, L, 0, 0) != 0;
    if (terminating) c->TerminationRequested = true;
  } else {
    lua_pop(L, 1);
  }
  // The persisted globals: the defaults given this run and the values now.
  if (!c->PersistedNames.empty() || !c->PersistedDefaults.empty()) {
    LuaSaveChunkList values;
    for (const std::string& name : c->PersistedNames) {
      LuaStackKeep k(L);
      lua_getglobal(L, name.c_str());
      std::vector<uint8_t> data{0x09, 0x01};
      LuaEncodeValue(L, -1, data);
      values.push_back({LuaCrc32(name), std::move(data)});
    }
    const std::pair<const LuaSaveChunkList*, char> files[] = {{&c->PersistedDefaults, 'd'}, {&values, 'e'}};
    for (const auto& [chunks, letter] : files) {
      const std::string name = LuaPersistFileName(*c, letter);
      std::string why;
      if (!LuaWriteSaveChunks(*chunks, name, &why)) ShowMessage("Script data not saved in " + name + ": " + why, 4000);
    }
  }
  if (failed) {
    // The exit function's message, with the run's other protected calls
    // already left.
    int depth = c->ProtectedDepth;
    c->ProtectedDepth = 0;
    LuaReportError(L, *c, id, false);
    c->ProtectedDepth = depth;
  }
}

void LuaCheckFinished(int id, bool announce) {
  LuaScriptContext* c = LuaFindContext(id);
  if (!c || !c->L || !c->Returned) return;
  lua_State* L = c->L;
  bool alive = c->HookedAddressCount != 0;
  for (int k = 0; k < CALL_COUNT && !alive; ++k) {
    lua_getfield(L, LUA_REGISTRYINDEX, kLuaCallNames[k]);
    alive = lua_isfunction(L, -1);
    lua_pop(L, 1);
  }
  if (!alive) {
    LuaPrintTo(c, id, "script finished running");
    if (c->Running || c->ProtectedDepth > 0) c->FinishPending = true;
    else LuaStopScript(id);
  } else if (announce) {
    LuaPrintTo(c, id, "script returned but is still running registered functions");
  }
}

bool LuaInsideFrame() { return SystemFlags.InFrame != 0 || LuaBeforeEmulationDepth > 0; }
