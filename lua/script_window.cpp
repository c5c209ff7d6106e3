/*
 * Keeps the list of open script windows and takes each script from file name to running, stopped
 * and closed. A name set in the file box goes through the file check, which records the path
 * found, hands it to the window's watcher thread and queues a run; the watcher queues a reload
 * when the file's write time changes. ScriptWindowsPoll empties both queues and does the runs,
 * reloads and delayed closes. Callbacks given to the Lua side set the button states.
 * InstallScriptHost connects all this to the menu, the commands, the save states and the memory
 * write reports.
 */
#include "lua/script_window.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "host/archive.h"
#include "host/file_dialog.h"
#include "host/menu_link.h"
#include "host/window_proc.h"
#include "host/command_ids.h"
#include "host/host_platform.h"
#include "host/osd.h"
#include "host/run_state.h"
#include "host/sound_output.h"
#include "lua/host.h"
#include "rerecord/files.h"
#include "tools/address_map.h"
#include "host/shell_links.h"

// Handed to posix_spawnp so that the editor inherits this program's environment.
extern char** environ;

// Opening or closing a window can move the elements, so a ScriptWindow pointer holds only until
// the next such call. Keep the id and look the window up again.
std::vector<ScriptWindow> ScriptWindows;
bool ScriptConsoleEcho;
int ScriptWatchIntervalMs = 500;

namespace {

// Counts up without reuse, so an id still queued for a closed window finds nothing rather than a
// newer window. Starting at 1 leaves 0 free to mean failure.
int nextId = 1;

// Extensions never taken as scripts among an archive's members.
const char* const kIgnoredExtensions[] = {"txt", "nfo", "htm", "html", "jpg", "jpeg", "png", "bmp", "gif", "mp3",
                                          "wav", "lnk", "exe", "bat", "kmv", "km2", "luasav", "sav", "srm", "brm",
                                          "cfg", "wch", "ks*", "bin", "smd", "gen", "32x", "cue", "iso", "raw"};
constexpr int kIgnoredCount = sizeof kIgnoredExtensions / sizeof kIgnoredExtensions[0];

// Cuts after the last separator of either kind: "a.zip|dir/b.lua" gives "b.lua". A name without a
// separator comes back whole.
std::string BaseName(const std::string& path) {
  size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Separators and case do not count when paths are compared.
std::string PathKey(const std::string& path) {
  std::string out;
  for (char ch : path) {
    const bool sep = ch == '/' || ch == '\\';
    // Only the first separator of a run is kept, so "Lua//Sub\A.lua" and "lua/sub/a.lua" give the
    // same key.
    if (sep && !out.empty() && out.back() == '/') continue;
    // tolower is undefined for negative values, which a plain char can hold for non-ASCII bytes,
    // hence the cast to unsigned char.
    out += sep ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  }
  return out;
}

// Lets ScriptWindowsHavePending answer without taking pendingLock.
std::atomic<int> pendingCount{0};
// Guards both lists, which the watcher threads and the window code fill. It is not recursive, so
// nothing that may reach Post can be called while it is held.
std::mutex pendingLock;
// A negative entry is a close instead of a run: -5 asks for window 5 to be closed.
std::vector<int> pendingRuns;  // windows whose file check asked for a run
std::vector<int> pendingReloads;

// An id already waiting is not added again, so a file saved twice between two polls is reloaded
// once.
void Post(std::vector<int>& list, int id) {
  std::lock_guard<std::mutex> hold(pendingLock);
  if (std::find(list.begin(), list.end(), id) == list.end()) list.push_back(id), ++pendingCount;
}

bool LaunchEditor(const std::string& path) {
  // Editors started earlier and ended since are reaped here.
  static std::vector<pid_t> started;
  // With WNOHANG, waitpid gives 0 only while the child still runs. An ended child or an error
  // gives another value, and the entry is dropped.
  for (auto it = started.begin(); it != started.end();)
    it = waitpid(*it, nullptr, WNOHANG) != 0 ? started.erase(it) : it + 1;
  // Started with an argument vector, never through a shell.
  std::vector<std::string> programs;
  // VISUAL goes before EDITOR, and xdg-open is the last resort. An unset or empty variable is
  // passed over.
  for (const char* var : {"VISUAL", "EDITOR"})
    if (const char* v = std::getenv(var); v && *v) programs.push_back(v);
  programs.push_back("xdg-open");
  for (const std::string& program : programs) {
    std::string arg0 = program, arg1 = path;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid;
    // A nonzero result means this program could not be started, so the loop goes on to the next
    // one.
    if (posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) == 0) {
      started.push_back(pid);
      return true;
    }
  }
  return false;
}

}  // namespace

bool (*ScriptEditorLaunch)(const std::string& path) = LaunchEditor;

// ---- The file watcher ---------------------------------------------------------------

struct ScriptFileWatcher {
  int Id;
  std::mutex Lock;
  std::condition_variable Wake;
  std::string Name;  // the file to watch (as the window hands it over)
  bool Stop = false;
  std::thread Thread;

  explicit ScriptFileWatcher(int id) : Id(id) {
    // Started in the constructor's body, when all members are already initialised, because Loop
    // uses the lock and Stop at once.
    Thread = std::thread([this] { Loop(); });
  }
  ~ScriptFileWatcher() {
    {
      // Stop changes under Lock so that the thread cannot test it, miss the notification and then
      // sleep a whole interval.
      std::lock_guard<std::mutex> hold(Lock);
      Stop = true;
    }
    Wake.notify_all();
    // After the join this thread can post nothing more. The caller must not hold pendingLock here,
    // since the thread may need it to finish.
    if (Thread.joinable()) Thread.join();
  }
  void SetName(const std::string& name) {
    std::lock_guard<std::mutex> hold(Lock);
    Name = name;
  }
  static bool WriteTime(const std::string& name, std::filesystem::file_time_type& t) {
    // With an error code, a missing or unreadable file gives false instead of an exception, which
    // would end the program if it left the thread.
    std::error_code ec;
    t = std::filesystem::last_write_time(name, ec);
    return !ec;
  }
  // Waits one interval; false when asked to stop.
  bool Pause() {
    std::unique_lock<std::mutex> hold(Lock);
    // The predicate covers spurious wakeups and a Stop set before the wait began.
    Wake.wait_for(hold, std::chrono::milliseconds(ScriptWatchIntervalMs), [this] { return Stop; });
    return !Stop;
  }
  // Compares the file's write time with the one noted at the look before. Times of 10, 10 and 12
  // on three looks queue one reload, at the third, and 12 becomes the noted time.
  void Loop() {
    std::string watched;
    std::filesystem::file_time_type noted{};
    bool known = false;
    for (;;) {
      std::string name;
      {
        std::lock_guard<std::mutex> hold(Lock);
        if (Stop) return;
        // For an archive member the part before '|' is the archive's own path, and that is the
        // file watched. Without a '|' the whole name is taken. The copy lets the slow file access
        // happen outside the lock.
        name = Name.substr(0, Name.find('|'));
      }
      if (name != watched) {
        watched = name;
        // A new name only has its time noted, because the file check that set it queues the run
        // itself.
        known = !name.empty() && WriteTime(name, noted);
      } else if (!name.empty()) {
        std::filesystem::file_time_type now;
        if (WriteTime(name, now)) {
          // Any difference counts, an older time too, as when a backup is put back. While the file
          // is missing the noted time stays, so a file deleted and written anew is still seen as
          // changed.
          if (known && now != noted) Post(pendingReloads, Id);
          noted = now, known = true;
        }
      }
      if (!Pause()) return;
    }
  }
};

// ---- Windows -------------------------------------------------------------------------

void AddRecentScript(const std::string& name, bool keepOrder) {
  {
    std::string logical, physical;
    // Only a name that can be obtained now enters the list. The physical file serves this check
    // alone, so its temporary files are deleted straight away.
    const bool found = ObtainFile("luacheck", logical, name, physical, kIgnoredExtensions, kIgnoredCount);
    DeleteTempFilesOfPurpose("luacheck", "");
    if (!found) return;
  }
  auto* begin = RecentScripts;
  auto* end = RecentScripts + kRecentScriptCount;
  auto* found = std::find(begin, end, name);
  if (found != end) {
    if (found == begin || keepOrder) return;
    // Moves the name to the front and keeps the order of the others: A B C with C found becomes C
    // A B.
    std::rotate(begin, found, found + 1);
    MenuDirty = 1;
    return;
  }
  if (keepOrder) {
    // With keepOrder a full list stays as it is, and the new name is left out.
    auto* empty = std::find(begin, end, std::string());
    if (empty == end) return;
    *empty = name;
  } else {
    // The last entry is turned to the front and then overwritten, so the oldest name drops out: A
    // B C becomes C A B, then N A B.
    std::rotate(begin, end - 1, end);
    RecentScripts[0] = name;
  }
  MenuDirty = 1;
}

namespace {

void OnStart(int id) {
  ScriptWindow* w = ScriptWindowById(id);
  if (!w) return;
  w->Running = true;
  w->BrowseEnabled = false;
  w->StopEnabled = true;
  w->RunCaption = "Restart";
  w->Console.clear();
}

// Also finishes a close that had to wait for the script. The window is not erased here but queued,
// since this runs inside a callback from the Lua side.
void OnStop(int id, bool) {
  MenuDirty = 1;
  ScriptWindow* w = ScriptWindowById(id);
  if (!w) return;
  w->Running = false;
  w->BrowseEnabled = true;
  w->StopEnabled = false;
  w->RunCaption = "Run";
  if (w->ClosePending) Post(pendingRuns, -id);  // closes at the next poll
}

bool IsLuaName(const std::string& name) {
  const size_t dot = name.rfind('.');
  // Only the text after the last dot counts, in any case: "a.LUA" passes, while "a.lua.txt" and a
  // name without a dot do not.
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot);
  for (char& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return ext == ".lua";
}

}  // namespace

ScriptWindow* ScriptWindowById(int id) {
  for (ScriptWindow& w : ScriptWindows)
    if (w.Id == id) return &w;
  return nullptr;
}

ScriptWindow* FindScriptWindow(const std::string& path) {
  const std::string key = PathKey(path);
  for (ScriptWindow& w : ScriptWindows)
    if (!w.File.empty() && PathKey(w.File) == key) return &w;
  return nullptr;
}

void AppendScriptOutput(int id, const std::string& text) {
  // The echo comes before the lookup, so output is still written when the id has no window.
  if (ScriptConsoleEcho) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
  ScriptWindow* w = ScriptWindowById(id);
  if (!w) return;
  // The limit is tested before the new text is added, so one long text can take the console past
  // it. At exactly 250000 characters the first 125000 go.
  if (w->Console.size() >= kScriptConsoleLimit) w->Console.erase(0, w->Console.size() / 2);
  w->Console += text;
}

int OpenEmptyScriptWindow() {
  if (ScriptWindows.size() >= kMaxScriptWindows) return 0;
  ScriptWindow w;
  w.Id = nextId++;
  // Held by pointer because a mutex and a thread cannot be moved, while the windows move within
  // the vector.
  w.Watcher = std::make_shared<ScriptFileWatcher>(w.Id);
  const int id = w.Id;
  ScriptWindows.push_back(std::move(w));
  // The window is already in the list, so callbacks from the new context can find it by id.
  LuaCreateContext(id, AppendScriptOutput, OnStart, OnStop);
  MenuDirty = 1;
  CheckScriptFile(id);
  return id;
}

// Looks up the file box's name and sets the Edit button to match. A name that is not found leaves
// File, Title and the watcher alone, so the window still runs its earlier script.
void CheckScriptFile(int id) {
  ScriptWindow* w = ScriptWindowById(id);
  if (!w) return;
  std::string text = w->FileBox.substr(0, 511);
  // A name that opens but resolves to another one is replaced by it (a
  // bounded number of times: the resolver settles at once).
  static int depth = 0;
  if (depth < 4 && std::ifstream(text, std::ios::binary)) {
    // Resolving again from the new name is done by recursion, with depth as the bound. Names that
    // differ only in case or separators count as settled.
    const std::string resolved = ShellLinks.ResolveScriptPath(text, "");
    if (!resolved.empty() && PathKey(resolved) != PathKey(text)) {
      w->FileBox = resolved;
      ++depth;
      CheckScriptFile(id);
      --depth;
      return;
    }
  }
  std::string logical, physical;
  const bool found =
      !text.empty() && ObtainFile("luacheck", logical, text, physical, kIgnoredExtensions, kIgnoredCount);
  bool readOnly = false;
  if (found) {
    // Needs the physical file, so it has to come before the temporary files are deleted.
    readOnly = access(physical.c_str(), W_OK) != 0;
  } else {
    // A '|' names a member inside an archive, which cannot be created as a plain file, so Create
    // stays disabled for it.
    readOnly = logical.find('|') != std::string::npos || text.find('|') != std::string::npos;
  }
  DeleteTempFilesOfPurpose("luacheck", "");
  w = ScriptWindowById(id);
  if (!w) return;
  const bool lua = IsLuaName(text);
  if (found) {
    w->File = logical;
    w->Title = BaseName(logical);
    if (w->Watcher) w->Watcher->SetName(logical);
    MenuDirty = 1;
    w->EditCaption = lua ? (readOnly ? "View" : "Edit") : "Open";
    w->EditEnabled = true;
    // The run is left to the next poll, so the file check itself never starts a script.
    Post(pendingRuns, id);
  } else {
    w->EditCaption = "Create";
    w->EditEnabled = lua && !readOnly;
  }
}

void SetScriptFileBox(int id, const std::string& text) {
  ScriptWindow* w = ScriptWindowById(id);
  if (!w) return;
  w->FileBox = text.substr(0, 1023);
  CheckScriptFile(id);
}

void ScriptWindowRun(int id) {
  ScriptWindow* w = ScriptWindowById(id);
  // Runs File, the last path the file check found, and not the text now in the file box.
  if (!w || w->File.empty()) return;
  std::string logical, physical;
  if (!ObtainFile("luarun", logical, w->File, physical, kIgnoredExtensions, kIgnoredCount)) return;
  // The logical name goes into the recent list because the physical one may be a temporary copy.
  AddRecentScript(logical, w->OpenedByScript);
  LuaRunScript(id, physical);
}

void ScriptWindowStop(int id) {
  AppendScriptOutput(id, "user clicked stop button\r\n");
  LuaStopScript(id);
}

void ScriptWindowEdit(int id) {
  ScriptWindow* w = ScriptWindowById(id);
  if (!w) return;
  const std::string text = w->FileBox;
  std::string logical, physical;
  bool created = false;
  if (!ObtainFile("luaview", logical, text, physical, kIgnoredExtensions, kIgnoredCount)) {
    // The file exists but could not be obtained as a script. Going on would open it for writing
    // below and empty it.
    if (std::ifstream(text, std::ios::binary)) return;
    if (!std::ofstream(text, std::ios::binary)) return;
    physical = text;
    created = true;
  }
  if (ScriptEditorLaunch) ScriptEditorLaunch(physical);
  // The file exists only now, so a new check is needed to record its path, start watching it and
  // turn Create into Edit.
  if (created) CheckScriptFile(id);
}

void ScriptWindowClose(int id) {
  ScriptWindow* w = ScriptWindowById(id);
  if (!w) return;
  AppendScriptOutput(id, "user closed script window\r\n");
  LuaStopScript(id);
  w = ScriptWindowById(id);
  if (!w) return;
  // The script is still unwinding. OnStop sees ClosePending and queues the negative id, and
  // ScriptWindowsPoll then closes the window.
  if (w->Running) {
    w->ClosePending = true;
    return;
  }
  CloseScriptWindow(id);
}

void ScriptWindowEscape(int id) {
  ScriptWindow* w = ScriptWindowById(id);
  if (w && w->File.empty()) ScriptWindowClose(id);
}

void ScriptWindowDropFiles(int id, const std::vector<std::string>& files) {
  if (files.empty() || !ScriptWindowById(id)) return;
  SetScriptFileBox(id, files.front().substr(0, 1023));
}

void CloseScriptWindow(int id) {
  auto it = std::find_if(ScriptWindows.begin(), ScriptWindows.end(), [id](const ScriptWindow& w) { return w.Id == id; });
  if (it == ScriptWindows.end()) return;
  // The watcher is taken out first so that the window leaves the list before the join and before
  // its Lua context is destroyed. Callbacks during that teardown then find no window and return.
  std::shared_ptr<ScriptFileWatcher> watcher = std::move(it->Watcher);
  ScriptWindows.erase(it);
  watcher.reset();  // stops and joins the thread
  LuaDestroyContext(id);
  MenuDirty = 1;
}

void CloseAllScriptWindows() {
  std::vector<int> ids;
  // The ids are copied first because each close erases from the vector being walked.
  for (const ScriptWindow& w : ScriptWindows) ids.push_back(w.Id);
  for (int id : ids) CloseScriptWindow(id);
}

bool ScriptWindowsHavePending() { return pendingCount.load() > 0; }

void ScriptWindowsPoll() {
  std::vector<int> runs, reloads;
  {
    std::lock_guard<std::mutex> hold(pendingLock);
    // The lists are swapped out and handled after the lock is released, as the runs below can post
    // again. Such new entries wait for the next poll.
    runs.swap(pendingRuns);
    reloads.swap(pendingReloads);
    pendingCount = 0;
  }
  for (int id : reloads) {
    // The window may have been closed after its watcher queued the reload.
    if (!ScriptWindowById(id)) continue;
    LuaRequestTermination("terminated to reload the script", id);
    ScriptWindowRun(id);
  }
  for (int id : runs) {
    if (id < 0) {
      ScriptWindow* w = ScriptWindowById(-id);
      // Tested again because the script may have been started anew since the close was queued.
      if (w && w->ClosePending && !w->Running) CloseScriptWindow(-id);
      continue;
    }
    ScriptWindowRun(id);
  }
}

std::string OpenScriptWindow(const std::string& name, const std::string& folder, bool scriptMade) {
  std::string path = ShellLinks.ResolveScriptPath(name, folder);
  if (ScriptWindow* w = FindScriptWindow(path)) {
    int id = w->Id;
    LuaRequestTermination("terminated to restart because of a call to kivo.openscript", id);
    ScriptWindowRun(id);
    return std::string();
  }
  if (ScriptWindows.size() >= kMaxScriptWindows) return "Too many script windows are already open.";
  const int id = OpenEmptyScriptWindow();
  // Has to be set before the run, which passes it to AddRecentScript as keepOrder.
  if (ScriptWindow* w = ScriptWindowById(id)) w->OpenedByScript = scriptMade;
  SetScriptFileBox(id, path);
  // The script starts now rather than at the next poll.
  {
    std::lock_guard<std::mutex> hold(pendingLock);
    // The file check just queued a run for this id; left there, it would start the script a second
    // time at the next poll.
    pendingRuns.erase(std::remove(pendingRuns.begin(), pendingRuns.end(), id), pendingRuns.end());
  }
  ScriptWindowRun(id);
  return std::string();
}

// ---- Into the program --------------------------------------------------------------

namespace {

int ScriptCommand(int id) {
  if (id == ID_NEW_LUA_SCRIPT_WINDOW) {
    if (!OpenEmptyScriptWindow()) HostMessageBox("Too many script windows are already open.", "Error", kMbOk | kMbIconError);
    return 0;
  }
  if (id == ID_CLOSE_ALL_LUA_WINDOWS) {
    CloseAllScriptWindows();
    return 0;
  }
  if (id >= ID_LUA_WINDOW_FIRST && id <= ID_LUA_WINDOW_LAST) {
    // The window's entry runs its script again.
    size_t i = static_cast<size_t>(id - ID_LUA_WINDOW_FIRST);
    // The menu entry's number is a position in ScriptWindows, not a window id, in the same order
    // as ScriptWindowTitle reports.
    if (i < ScriptWindows.size()) ScriptWindowRun(ScriptWindows[i].Id);
    return 0;
  }
  if (id >= ID_RECENT_SCRIPT_FIRST && id <= ID_RECENT_SCRIPT_LAST) {
    // A copy, because running the script can reorder RecentScripts while the path is in use.
    const std::string path = RecentScripts[id - ID_RECENT_SCRIPT_FIRST];
    if (path.empty()) return 0;
    std::string error = OpenScriptWindow(path, "", false);
    if (!error.empty()) HostMessageBox(error, "Error", kMbOk | kMbIconError);
    return 0;
  }
  if (id >= ID_LUA_HOTKEY_1 && id < ID_LUA_HOTKEY_1 + 16) {
    // Relies on the 16 hotkey call kinds being consecutive, like the command ids: the third
    // hotkey's command gives CALL_HOTKEY_1 + 2.
    LuaCallRegistered(static_cast<LuaCallKind>(CALL_HOTKEY_1 + (id - ID_LUA_HOTKEY_1)));
    return 0;
  }
  return 0;
}

void SaveScriptData(int slot, const std::string& dataFile) {
  LuaSaveChunkList chunks;
  LuaCallBeforeSave(slot, chunks);
  std::string why;
  if (!LuaWriteSaveChunks(chunks, dataFile, &why)) ShowMessage("Script data not saved in " + dataFile + ": " + why, 4000);
}

void LoadScriptData(int slot, const std::string& dataFile) {
  std::string why;
  const LuaSaveChunkList chunks = LuaReadSaveChunks(dataFile, &why);
  if (!why.empty()) ShowMessage(why, 4000);
  // Called even when reading reported a problem, with whatever chunks were returned.
  LuaCallAfterLoad(slot, chunks);
}

}  // namespace

// Can be called again: the hooks are simply set anew, while the commands are registered only the
// first time.
void InstallScriptHost() {
  static bool commandsRegistered = false;
  ScriptStates.BeforeSave = SaveScriptData;
  ScriptStates.AfterLoad = LoadScriptData;
  RamWriteReport = [](uint32_t address, int size) {
    LuaMemHookDispatch(address, MEMHOOK_WRITE, static_cast<uint32_t>(size));
  };
  MenuLink.ScriptWindowCount = [] { return static_cast<int>(ScriptWindows.size()); };
  MenuLink.ScriptWindowTitle = [](int i) {
    // An index outside the list gives an empty title, so the caller may ask without checking the
    // count first.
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
