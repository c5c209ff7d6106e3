// The script windows as the program keeps them: one per open script (at most
// 16), each with its file box, its buttons' states, its console and a
// watcher that reloads the script when its file is saved. A window's id is
// its script's id. The platform draws them and feeds their commands in;
// everything here is platform-free.
#pragma once
#include <memory>
#include <string>
#include <vector>

constexpr int kMaxScriptWindows = 16;
// A console holding this much loses its older half before more is added.
constexpr size_t kScriptConsoleLimit = 250000;

// Shown in every script window: scripts get the whole Lua standard library.
constexpr const char* kScriptTrustNotice =
    "A script can do anything you can (read, change and delete your files, run programs): run only scripts you trust.";

struct ScriptFileWatcher;

struct ScriptWindow {
  int Id = 0;
  std::string File;     // the script's path as the file check found it
  std::string Title;    // the file's name, with " <BUSY>" while it computes
  std::string Console;  // everything the script printed
  std::string FileBox;  // the file box's text
  bool Running = false;
  bool ClosePending = false;
  bool OpenedByScript = false;
  bool BrowseEnabled = true;
  bool StopEnabled = false;
  bool EditEnabled = false;
  std::string EditCaption = "Edit";
  std::string RunCaption = "Run";
  std::shared_ptr<ScriptFileWatcher> Watcher;
};
extern std::vector<ScriptWindow> ScriptWindows;
// Console output is also written to the standard output stream (the
// headless program and the command line).
extern bool ScriptConsoleEcho;

// Opens a window for the script and runs it: name is resolved against the
// "Lua path", the program folder and folder; a script already open in a
// window is stopped ("terminated to restart because of a call to
// kivo.openscript") and run again there. scriptMade: opened by a script
// (the recent list keeps its order). The error text, empty on success.
std::string OpenScriptWindow(const std::string& name, const std::string& folder, bool scriptMade);
// An empty window (the menu's "New Lua Script Window"); 0 when 16 are open.
int OpenEmptyScriptWindow();
void CloseScriptWindow(int id);
void CloseAllScriptWindows();
// The window whose file is path: case, '/' against '\' and runs of
// separators do not count.
ScriptWindow* FindScriptWindow(const std::string& path);
ScriptWindow* ScriptWindowById(int id);
// The console text shown by the window (appended by the script's prints).
void AppendScriptOutput(int id, const std::string& text);

// The window's controls. Changing the file box runs the file check, which
// asks for the script to run (through ScriptWindowsPoll) when the file is
// found.
void SetScriptFileBox(int id, const std::string& text);
void CheckScriptFile(int id);
void ScriptWindowRun(int id);
void ScriptWindowStop(int id);
// Opens the file in the user's editor (made empty first when missing).
void ScriptWindowEdit(int id);
// Closing: a script still unwinding keeps the window until it has stopped.
void ScriptWindowClose(int id);
// Esc: closes a window that shows no script yet; one with a script stays.
void ScriptWindowEscape(int id);
// Files dropped on the window: the first one's name (up to 1023
// characters) goes into the file box, and so through the file check.
void ScriptWindowDropFiles(int id, const std::vector<std::string>& files);
// Runs what was asked of the windows since the last call: the runs that
// file checks asked for and the reloads of changed files. Main thread only,
// outside any interface frame.
void ScriptWindowsPoll();
// Something waits for ScriptWindowsPoll (safe from any thread).
bool ScriptWindowsHavePending();
// The recent-scripts list: keepOrder leaves a known name where it is and
// puts a new one into the first free slot.
void AddRecentScript(const std::string& name, bool keepOrder);
// The editor the Edit button starts (tests replace it): true when started.
extern bool (*ScriptEditorLaunch)(const std::string& path);
// How often the watchers look at their files, in milliseconds (500).
extern int ScriptWatchIntervalMs;
