// What the layers of the shell above host/ register for the layers below
// them. The shell's folders are libraries in one direction (host < rerecord
// < debug < tools < lua < frontend; scripts/check-shell-symbols.sh): a
// lower layer never names a function or a variable of a higher one. It tells
// what happened (the events) and asks what only a higher layer answers (the
// answers) through this table. frontend/shell_links.cpp, compiled into every
// program that links the shell, fills it in before main() runs; an entry left
// as it starts does nothing and answers "nothing there" (no movie, no tool
// window, no script).
#pragma once
#include <cstdint>
#include <string>

#include "host/archive.h"

// The movie's status (what ShellLinks.MovieStatus answers).
enum MovieStatusKind : int {
  kMovieNone = 0,
  kMoviePlaying = 1,
  kMovieRecording = 2,
  kMovieFinished = 3,
};

// The kinds of registered script callbacks: the moments of the frame, the
// movie and the hotkeys that MomentReached tells.
enum LuaCallKind : int {
  CALL_BEFOREEMULATION = 0,
  CALL_AFTEREMULATION = 1,
  CALL_AFTEREMULATIONGUI = 2,
  CALL_BEFOREEXIT = 3,
  CALL_BEFORESAVE = 4,
  CALL_AFTERLOAD = 5,
  CALL_ONSTART = 6,
  CALL_HOTKEY_1 = 7,
  CALL_HOTKEY_16 = 22,
  CALL_COUNT = 23,
};

// What a command action answers for an identifier that is not one of its
// commands.
constexpr int kNotAnAction = -1000000;

struct ShellLinkTable {
  // ---- what happened ----
  // A setting or a state that the main menu shows changed (a check mark, a
  // greyed item, a text).
  void (*ShownStateChanged)() = [] {};
  // A moment that scripts can hook came (before or after a frame's
  // emulation, a movie's start, a hotkey).
  void (*MomentReached)(LuaCallKind moment) = [](LuaCallKind) {};
  // The machine ran a frame or took a state: what shows its memory follows.
  void (*MachineMemoryChanged)() = [] {};
  // A debugger stopped the machine at a break.
  void (*BreakReached)() = [] {};
  // The window's event queue was emptied.
  void (*MessagesPumped)() = [] {};
  // The main window closes (after the tools agreed to it).
  void (*WindowClosing)() = [] {};
  // The right button went down in full screen, where the menu is a pop-up.
  void (*MenuPopupRequested)() = [] {};

  // ---- what the layers above answer ----
  // The movie's status (kMovieNone ...), its length in frames, and whether
  // it recorded since it was opened; the frame step's input played from it
  // or recorded into it.
  int (*MovieStatus)() = [] { return 0; };
  uint32_t (*MovieLengthFrames)() = []() -> uint32_t { return 0; };
  bool (*MovieRecordedSinceOpen)() = [] { return false; };
  void (*MoviePlayFrame)() = [] {};
  void (*MovieRecordFrame)() = [] {};
  // "Movie path": where the movie dialogs start.
  std::string (*MovieFolder)() = [] { return std::string(); };
  // A script has started (frame advance then never skips lag frames).
  bool (*AnyScriptStarted)() = [] { return false; };
  // A RAM tool window is open (every frame is then drawn).
  bool (*RamToolsOpen)() = [] { return false; };
  // Draws the chosen debug screen in place of the game.
  void (*DrawDebugScreen)() = [] {};
  // The front end's command actions: the result, or kNotAnAction when the
  // command is not one of them; the notice for a command no one takes.
  int (*FrontEndCommand)(int id) = [](int) { return kNotAnAction; };
  int (*UnhandledCommand)(int id) = [](int) { return 0; };
  // Asked before the program quits: false keeps it running (a changed
  // watch list kept by Cancel).
  bool (*QuitAllowed)() = [] { return true; };
  // Opens a game by name: 1 started, 0 nothing opened, -1 taken but not
  // started.
  int (*OpenRom)(const std::string& name) = [](const std::string&) { return 0; };
  // Chooses a state slot (as its command does, with or without its message).
  void (*SelectStateSlot)(int slot, bool fromCommand, bool showMessage) = [](int, bool, bool) {};
  // Opens a page of the manual: 0 when shown.
  int (*OpenManualPage)(const std::string& page) = [](const std::string&) { return -1; };
  // The command line's resolvers of relative game and script names.
  std::string (*ResolveRomPath)(const std::string& extraFolder, const std::string& name) =
      [](const std::string&, const std::string& name) { return name; };
  std::string (*ResolveScriptPath)(const std::string& name, const std::string& extraFolder) =
      [](const std::string& name, const std::string&) { return name; };
  // What an archive member taken for purpose (ObtainFile's) may hold, by its
  // name and first bytes (kMemberHeadBytes of them, or all of a shorter
  // one): the limit of the reader it goes to. No answer (a bound of 0
  // bytes): the member is bounded as a game (GameMemberBound).
  ArchiveMemberBound (*MemberBound)(const std::string& purpose, const std::string& name, const uint8_t* head,
                                    size_t size) =
      [](const std::string&, const std::string&, const uint8_t*, size_t) { return ArchiveMemberBound{}; };
};
extern ShellLinkTable ShellLinks;
