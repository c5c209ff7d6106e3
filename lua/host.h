// The script host inside: one context per script window (keyed by the
// window's id), the run and stop of a script, the count hook that lets a
// running script be stopped, the error path and the console.
//
// Scripts run on the main thread only, and nested: emu.frameadvance runs
// main-loop passes inside the script's call, so a script whose code is on
// the stack is never closed; it is asked to terminate and ends once its code
// has unwound. The Lua library is its C++ build: an error unwinds the C++
// frames between it and the protected call that catches it.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <lua.hpp>

#include "lua/lua.h"

struct LuaScriptContext;

// The memory of one script's Lua state, as its allocator keeps it (the
// allocator's userdata, lua_getallocf): what the state holds, the most it
// may hold, and whether an allocation was refused.
// The allocator also asks for a main-loop pass (through the count hook, at
// the script's next instruction) when the script has held the main loop for
// a while, so that a script busy in allocating library calls (which run few
// instructions) still lets the windows answer.
struct LuaMemory {
  size_t Used = 0;
  size_t Limit = 0;
  bool Refused = false;
  bool PumpDue = false;
  uint32_t Growths = 0;
  size_t GrownSinceCheck = 0;
  uint32_t StartTick = 0;  // the run's start (Clock ticks)
  lua_State* L = nullptr;
  LuaScriptContext* Context = nullptr;
};

struct LuaScriptContext {
  lua_State* L = nullptr;
  bool Started = false;
  bool Running = false;
  bool Returned = false;
  bool Error = false;
  bool RestartRequested = false;
  bool RestartAfterGameChange = false;
  uint32_t BusyCounter = 0;
  bool BusyMarkShown = false;
  bool TerminationRequested = false;
  // When the termination was asked for (Clock ticks), and whether the script
  // has caught it for so long that it is now raised at every instruction.
  uint32_t TerminationTick = 0;
  bool TerminationForced = false;
  bool ExitDone = false;
  bool DrawingDeferred = false;
  uint32_t DeferredDrawingCount = 0;
  uint32_t FirstAdvanceDone = 0;
  uint32_t Opacity = 255;
  int32_t SpeedMode = 0;
  std::string TerminationReason;
  std::string RunningFile;
  std::string RequestedFile;
  uint32_t SaveKey = 0;
  uint32_t LoadKey = 0;
  bool KeySetThisRun = false;
  bool RerecordCountingOff = false;
  std::vector<std::string> PersistedNames;
  LuaSaveChunkList PersistedDefaults;
  uint32_t HookedAddressCount = 0;
  // Protected calls of this script in progress (the run, callbacks, hooks).
  int ProtectedDepth = 0;
  // The window closed while the script's code was on the stack: the context
  // goes once that code has unwound.
  bool DestroyPending = false;
  // Its last registration went while a callback of it ran: it ends when
  // that callback returns.
  bool FinishPending = false;
  // The allocator's record of the current state (it outlives the state).
  std::unique_ptr<LuaMemory> Memory;
  std::function<void(int id, const std::string& text)> Print;
  std::function<void(int id)> OnStart;
  std::function<void(int id, bool ok)> OnStop;
};

// The contexts by script id (ascending id is the order of every loop over
// the scripts), the Lua states' ids, and the scripts whose code runs now
// (front: the current one).
extern std::map<int, std::unique_ptr<LuaScriptContext>> LuaContextMap;
extern std::map<lua_State*, int> LuaStateMap;
extern std::deque<LuaScriptContext*> LuaContextStack;

// The window side of a script: its title (for the busy mark). Null entries
// leave titles alone.
struct LuaWindowLink {
  std::string (*GetTitle)(int id) = nullptr;
  void (*SetTitle)(int id, const std::string& title) = nullptr;
};
extern LuaWindowLink LuaWindows;

constexpr int kLuaHookCount = 4096;      // instructions between count-hook ticks
constexpr uint32_t kLuaBusyTicks = 6000;  // ticks before a script is marked busy
constexpr uint32_t kLuaBusyPassTicks = 1500;
constexpr size_t kLuaReasonLimit = 71;
// While a script holds the main loop (computing, allocating, or catching its
// own termination), a main-loop pass runs at most this often.
constexpr uint32_t kLuaPumpIntervalMs = 50;
// A script that keeps catching its termination this long is ended by force:
// the error is then raised at every instruction, which no protected call
// outlives.
constexpr uint32_t kLuaForcedEndMs = 1000;
constexpr const char* kLuaForcedEndText = "the script kept catching its termination and was ended by force";
// The most memory one script's Lua state may hold (512 MiB; tests lower it).
extern size_t LuaMemoryLimit;
// The console line after an error that came from the memory limit.
std::string LuaOutOfMemoryText();

LuaScriptContext* LuaFindContext(int id);
// The context and id of a Lua state (also of a coroutine of a script).
LuaScriptContext* LuaContextOf(lua_State* L, int* id = nullptr);
int LuaIdOf(lua_State* L);
// The current script (front of the stack); null when no script code runs.
LuaScriptContext* LuaCurrentContext();

void LuaCreateContext(int id, std::function<void(int, const std::string&)> print = nullptr,
                      std::function<void(int)> onStart = nullptr, std::function<void(int, bool)> onStop = nullptr);
void LuaDestroyContext(int id);
void LuaRunScript(int id, const std::string& file);
void LuaStopScript(int id);
// reason null: the position of the running function and "script terminated".
void LuaRequestTermination(const char* reason, int id);
void LuaReportError(lua_State* L, LuaScriptContext& c, int id, bool stop);
// Console output of the current script (busy +300), or stdout without one.
void LuaPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LuaPrintTo(LuaScriptContext* c, int id, const std::string& text);
void LuaSetBusyMark(lua_State* L, bool on);
void LuaClearBusyMark(LuaScriptContext& c, int id);
void LuaClearBusyMarks();
void LuaRecountSpeedFlag();
void LuaRecountStarted();
void LuaCheckFinished(int id, bool announce);
void LuaCallBeforeExit(int id);
// One main-loop pass as emu.wait makes it.
void LuaWaitPass(LuaScriptContext& c);

// Puts a context at the front of the stack for its lifetime.
struct LuaContextFront {
  explicit LuaContextFront(LuaScriptContext* c) { LuaContextStack.push_front(c); }
  ~LuaContextFront() {
    if (!LuaContextStack.empty()) LuaContextStack.pop_front();
  }
  LuaContextFront(const LuaContextFront&) = delete;
  LuaContextFront& operator=(const LuaContextFront&) = delete;
};
// Keeps a Lua stack's height across a call (the nested calls leave the
// frames below them as they were).
struct LuaStackKeep {
  lua_State* L;
  int Top;
  explicit LuaStackKeep(lua_State* l) : L(l), Top(lua_gettop(l)) {}
  // A call that ended the script has closed the state: nothing to restore.
  ~LuaStackKeep() {
    if (LuaStateMap.count(L) && lua_gettop(L) > Top) lua_settop(L, Top);
  }
};

// A protected call of a script function that marks the script running
// around it; the status of lua_pcall.
int LuaProtectedCall(LuaScriptContext& c, lua_State* L, int args, int results);

// Set while the before-emulation callbacks run (the frame's input step):
// frame functions then count as called from inside a frame.
extern int LuaBeforeEmulationDepth;
bool LuaInsideFrame();

// A script asked to stop while only a callback or hook of it ran (no code
// of it is left on the stack to meet the request) stops now.
void LuaEndIfTerminated(int id);

// ---- Ticks and the script's own debug hooks (script_hooks.cpp) ----------------
// Every thread of a script carries the program's tick: a count hook that
// lets the windows answer and ends a script asked to stop. A script's
// debug.sethook never removes it: the script's hook is chained from it.
//
// The hook of a thread whose script set no hook of its own.
void LuaCountHook(lua_State* L, lua_Debug* ar);
// The program's work at a tick of thread L (the busy mark, passes,
// termination), counting for `ticks` ticks of kLuaHookCount instructions;
// raises the termination when it is due.
void LuaProgramTick(lua_State* L, LuaScriptContext& c, int ticks = 1);
// The program's next tick on thread L in `count` instructions. With
// keepScriptCount, a hook of the script that counts instructions keeps its
// exact course and the tick comes at the thread's next hook event instead
// (at most kLuaHookCount instructions away); a termination passes false.
void LuaArmTick(lua_State* L, int count, bool keepScriptCount);
// Puts the chaining debug.sethook and debug.gethook, and coroutine.create
// and coroutine.wrap (a new thread gets the program's tick), in the state.
void LuaOpenHookFunctions(lua_State* L);

// ---- Registration (libraries.cpp) ------------------------------------------
void LuaRegisterLibraries(lua_State* L);
// The text of one value appended to out, at most limit bytes in all.
void LuaValueToText(lua_State* L, int index, std::string& out, size_t limit);
// The arguments (only argument `first` when first > 0) as the printer shows
// them, blanks between, ending in CR LF; at most 65535 bytes.
std::string LuaFormatArgs(int first, lua_State* L);
// As LuaFormatArgs, or through a tostring that the script replaced.
std::string LuaFormatPrint(int first, lua_State* L);
// The declared parameters of a function written in Lua (their names when
// names is given) and whether it takes a variable argument list; false for
// other values.
bool LuaFunctionParameters(lua_State* L, int index, int& count, bool& vararg, std::vector<std::string>* names);
// The help text of a native function, or null.
const char* LuaHelpText(lua_CFunction f);
size_t LuaHelpCount();

// ---- Libraries --------------------------------------------------------------
void LuaOpenEmuLibrary(lua_State* L);     // emu / kivo, the globals
void LuaOpenMemoryLibrary(lua_State* L);  // memory
// The common body of the callback registrations.
int LuaRegisterCallback(lua_State* L, int kind, int funcIndex);

void LuaOpenGuiLibrary(lua_State* L);       // gui (drawing; register and redraw come with emu)
void LuaOpenChipLibraries(lua_State* L);    // sound, vdp, tile, palette / pal
void LuaOpenInputLibraries(lua_State* L);   // joypad, input
void LuaOpenStateLibraries(lua_State* L);   // savestate, movie
// A colour argument (number 0xRRGGBBAA, "#hex", a name, "rand...", a table
// {r,g,b,a}, a function as 0); the fallback for anything else.
uint32_t LuaParseColour(lua_State* L, int index, uint32_t fallback);
// A message box for the script (gui.popup, input.popup): pushes the name of
// the pressed button.
int LuaPopup(lua_State* L, const char* defaultType, const char* defaultIcon);

// What the input library asks of the platform: the cursor in the draw
// area's coordinates, the toggle state of caps, num and scroll lock (by
// virtual key), and the "Input Prompt" dialog (false when cancelled).
struct LuaInputLink {
  bool (*CursorPosition)(int& x, int& y) = nullptr;
  bool (*KeyToggled)(int virtualKey) = nullptr;
  bool (*Prompt)(int scriptId, const std::string& message, const std::string& initial, int maxLength,
                 std::string& answer) = nullptr;
};
extern LuaInputLink LuaInput;

// What the movie library asks of the movie player; unset parts keep a
// count and a mode of their own, and play reports that no player exists.
struct LuaMovieLink {
  uint32_t (*Rerecords)() = nullptr;
  void (*SetRerecords)(uint32_t n) = nullptr;
  int (*ReadOnlyMode)() = nullptr;  // 0 editable, 1 read-only, 2 forced
  void (*SetReadOnlyMode)(int mode) = nullptr;
  // Plays a movie file (empty: ask the user); the error text, empty when it plays.
  std::string (*Play)(const std::string& name) = nullptr;
  void (*Replay)() = nullptr;
  void (*Stop)() = nullptr;
};
extern LuaMovieLink LuaMovie;

// ---- Memory hooks (mem_hooks.cpp) --------------------------------------------
int LuaRegisterMemHook(lua_State* L, int kind, int defaultSize);
void LuaRebuildHookRanges(int kind);
void LuaRebuildAllHookRanges();
void LuaMemHookDispatch(uint32_t address, int kind, uint32_t size);
extern const char* const kLuaMemHookNames[MEMHOOK_COUNT];
extern const char* const kLuaCallNames[CALL_COUNT];

struct LuaHookRange {
  uint32_t First;
  uint64_t End;
};
struct LuaHookRangeSet {
  std::vector<LuaHookRange> Bound, Coarse, Exact;
};
void LuaHookRangeSetBuild(LuaHookRangeSet& set, std::vector<uint32_t> addresses);
const LuaHookRangeSet& LuaHookRanges(int kind);

// ---- Saved data (save_data.cpp) -----------------------------------------------
void LuaEncodeValue(lua_State* L, int index, std::vector<uint8_t>& out);
// 0x09 0x01 and every value on the stack; empty when the stack is empty.
std::vector<uint8_t> LuaEncodeStack(lua_State* L, int first = 1);
// Pushes up to maxCount values of a chunk; the number pushed.
int LuaDecodeValues(const uint8_t* data, size_t size, int maxCount, lua_State* L);
// The persistence file of the context: letter 'd' defaults, 'e' values.
std::string LuaPersistFileName(const LuaScriptContext& c, char letter);
uint32_t LuaCrc32(const std::string& text);
