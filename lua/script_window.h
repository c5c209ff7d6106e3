// The script windows as the program keeps them: one per open script (at most
// 16), each with its file, its title and its console. A window's id is its
// script's id. The platform draws them; everything here is platform-free.
#pragma once
#include <string>
#include <vector>

constexpr int kMaxScriptWindows = 16;

struct ScriptWindow {
  int Id = 0;
  std::string File;     // the script's path
  std::string Title;    // the file's name, with " <BUSY>" while it computes
  std::string Console;  // everything the script printed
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
void CloseScriptWindow(int id);
void CloseAllScriptWindows();
ScriptWindow* FindScriptWindow(const std::string& path);
ScriptWindow* ScriptWindowById(int id);
// The console text shown by the window (appended by the script's prints).
void AppendScriptOutput(int id, const std::string& text);
