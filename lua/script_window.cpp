#include "lua/script_window.h"

#include <algorithm>
#include <cstdio>

#include "frontend/command_line.h"
#include "frontend/file_dialog.h"
#include "frontend/menu.h"
#include "frontend/window_proc.h"
#include "host/command_ids.h"
#include "host/host_platform.h"
#include "host/run_state.h"
#include "lua/host.h"
#include "rerecord/files.h"
#include "tools/address_map.h"

std::vector<ScriptWindow> ScriptWindows;
bool ScriptConsoleEcho;

namespace {

int nextId = 1;
// A console keeps at most this much; the older half goes first.
constexpr size_t kConsoleLimit = 250000;

std::string BaseName(const std::string& path) {
  size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

void AddRecent(const std::string& path, bool scriptMade) {
  auto* begin = RecentScripts;
  auto* end = RecentScripts + kRecentScriptCount;
  auto* found = std::find(begin, end, path);
  if (found != end && scriptMade) return;  // a script's opening keeps the order
  if (found == end) found = end - 1;
  std::rotate(begin, found, found + 1);
  RecentScripts[0] = path;
  MenuDirty = 1;
}

void OnStart(int id) {
  if (ScriptWindow* w = ScriptWindowById(id)) w->Console.clear();
}
void OnStop(int, bool) { MenuDirty = 1; }

}  // namespace

ScriptWindow* ScriptWindowById(int id) {
  for (ScriptWindow& w : ScriptWindows)
    if (w.Id == id) return &w;
  return nullptr;
}

ScriptWindow* FindScriptWindow(const std::string& path) {
  for (ScriptWindow& w : ScriptWindows)
    if (w.File == path) return &w;
  return nullptr;
}

void AppendScriptOutput(int id, const std::string& text) {
  if (ScriptConsoleEcho) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
  ScriptWindow* w = ScriptWindowById(id);
  if (!w) return;
  w->Console += text;
  if (w->Console.size() > kConsoleLimit) w->Console.erase(0, w->Console.size() / 2);
}

std::string OpenScriptWindow(const std::string& name, const std::string& folder, bool scriptMade) {
  std::string path = ResolveScriptPath(name, folder);
  if (ScriptWindow* w = FindScriptWindow(path)) {
    int id = w->Id;
    LuaRequestTermination("terminated to restart because of a call to kivo.openscript", id);
    AddRecent(path, scriptMade);
    LuaRunScript(id, path);
    return std::string();
  }
  if (ScriptWindows.size() >= kMaxScriptWindows) return "Too many script windows are already open.";
  ScriptWindow w;
  w.Id = nextId++;
  w.File = path;
  w.Title = BaseName(path);
  ScriptWindows.push_back(w);
  LuaCreateContext(w.Id, AppendScriptOutput, OnStart, OnStop);
  AddRecent(path, scriptMade);
  MenuDirty = 1;
  LuaRunScript(w.Id, path);
  return std::string();
}

void CloseScriptWindow(int id) {
  LuaDestroyContext(id);
  ScriptWindows.erase(std::remove_if(ScriptWindows.begin(), ScriptWindows.end(),
                                     [id](const ScriptWindow& w) { return w.Id == id; }),
                      ScriptWindows.end());
  MenuDirty = 1;
}

void CloseAllScriptWindows() {
  std::vector<int> ids;
  for (const ScriptWindow& w : ScriptWindows) ids.push_back(w.Id);
  for (int id : ids) CloseScriptWindow(id);
}

// ---- Into the program --------------------------------------------------------------

namespace {

int OpenScriptByDialog() {
  FileDialogRequest r;
  r.Title = "Open Lua Script";
  r.Filter = {{"Lua scripts", "*.lua"}, {"All files", "*.*"}};
  r.InitialFolder = LuaPath;
  r.DefaultExtension = "lua";
  std::string name;
  if (!OpenFileDialog(name, r)) return 0;
  std::string error = OpenScriptWindow(name, "", false);
  if (!error.empty()) HostMessageBox(error, "Error", kMbOk | kMbIconError);
  return 0;
}

int ScriptCommand(int id) {
  if (id == ID_NEW_LUA_SCRIPT_WINDOW) return OpenScriptByDialog();
  if (id == ID_CLOSE_ALL_LUA_WINDOWS) {
    CloseAllScriptWindows();
    return 0;
  }
  if (id >= ID_LUA_WINDOW_FIRST && id <= ID_LUA_WINDOW_LAST) {
    // The window's entry runs its script again.
    size_t i = static_cast<size_t>(id - ID_LUA_WINDOW_FIRST);
    if (i < ScriptWindows.size()) LuaRunScript(ScriptWindows[i].Id, ScriptWindows[i].File);
    return 0;
  }
  if (id >= ID_RECENT_SCRIPT_FIRST && id <= ID_RECENT_SCRIPT_LAST) {
    const std::string path = RecentScripts[id - ID_RECENT_SCRIPT_FIRST];
    if (path.empty()) return 0;
    std::string error = OpenScriptWindow(path, "", false);
    if (!error.empty()) HostMessageBox(error, "Error", kMbOk | kMbIconError);
    return 0;
  }
  if (id >= ID_LUA_HOTKEY_1 && id < ID_LUA_HOTKEY_1 + 16) {
    LuaCallRegistered(id - 1294);
    return 0;
  }
  return 0;
}

void SaveScriptData(int slot, const std::string& dataFile) {
  LuaSaveChunkList chunks;
  LuaCallBeforeSave(slot, chunks);
  LuaWriteSaveChunks(chunks, dataFile);
}

void LoadScriptData(int slot, const std::string& dataFile) {
  LuaCallAfterLoad(slot, LuaReadSaveChunks(dataFile));
}

}  // namespace

void InstallScriptHost() {
  static bool commandsRegistered = false;
  ScriptStates.BeforeSave = SaveScriptData;
  ScriptStates.AfterLoad = LoadScriptData;
  RamWriteReport = [](uint32_t address, int size) {
    LuaMemHookDispatch(address, MEMHOOK_WRITE, static_cast<uint32_t>(size));
  };
  MenuLink.ScriptWindowCount = [] { return static_cast<int>(ScriptWindows.size()); };
  MenuLink.ScriptWindowTitle = [](int i) {
    return i >= 0 && static_cast<size_t>(i) < ScriptWindows.size() ? ScriptWindows[i].Title : std::string();
  };
  MenuLink.ScriptOpenInWindow = [](const std::string& path) { return FindScriptWindow(path) != nullptr; };
  LuaWindows.GetTitle = [](int id) {
    ScriptWindow* w = ScriptWindowById(id);
    return w ? w->Title : std::string();
  };
  LuaWindows.SetTitle = [](int id, const std::string& title) {
    if (ScriptWindow* w = ScriptWindowById(id)) w->Title = title;
  };
  if (commandsRegistered) return;
  commandsRegistered = true;
  RegisterCommand(ID_NEW_LUA_SCRIPT_WINDOW, ID_LUA_WINDOW_LAST, ScriptCommand);
  RegisterCommand(ID_CLOSE_ALL_LUA_WINDOWS, ID_CLOSE_ALL_LUA_WINDOWS, ScriptCommand);
  RegisterCommand(ID_LUA_HOTKEY_1, ID_LUA_HOTKEY_1 + 15, ScriptCommand);
  RegisterCommand(ID_RECENT_SCRIPT_FIRST, ID_RECENT_SCRIPT_LAST, ScriptCommand);
}
