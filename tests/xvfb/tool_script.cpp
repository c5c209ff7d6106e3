/*
 * Plays a timed script into the running program: Load turns text lines into steps, and Step,
 * called with the current frame number, carries out those that are due through a cursor that only
 * moves forward. Results go to stdout as "kivo-test: KEY=value" lines, complaints to stderr.
 * report-search stores the address that watch-first, patch-first and report-ram's "first" use
 * later, so it has to come before them in the script. Key and text steps only queue SDL events, so
 * their effect shows once the program has handled its queue.
 */
#include "tool_script.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "host/window_proc.h"
#include "host/command_ids.h"
#include "host/platform/sdl_platform.h"
#include "tools/address_map.h"
#include "tools/hex_editor.h"
#include "tools/patch_codes.h"
#include "tools/ram_search.h"
#include "tools/ram_watch.h"
#include "tools/tool_windows.h"

bool ToolScript::Load(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "kivo-test-driver: cannot read the script %s\n", path.c_str());
    return false;
  }
  std::string text;
  while (std::getline(in, text)) {
    std::istringstream line(text);
    Line l;
    // Blank lines and lines that don't start with a number are skipped without a message. "30 open
    // search" gives Frame 30, Verb "open", Args "search".
    if (!(line >> l.Frame >> l.Verb)) continue;
    std::getline(line >> std::ws, l.Args);
    steps_.push_back(l);
  }
  return true;
}

void ToolScript::Step(SdlPlatform& platform, long frame) {
  // Steps run in file order, not sorted by frame: a step waits behind an earlier line with a later
  // frame. Using <= lets steps catch up when a frame number is passed over.
  while (next_ < steps_.size() && steps_[next_].Frame <= frame) {
    const Line& l = steps_[next_++];
    const std::string& a = l.Args;
    if (l.Verb == "open") {
      const int id = a == "search" ? ID_RAM_SEARCH : a == "watch" ? ID_RAM_WATCH : a == "patch" ? ID_GAME_GENIE
                                                                                                : ID_HEX_EDITOR;
      DispatchCommand(id);
    } else if (l.Verb == "close") {
      CloseRamSearchWindow();
      CloseRamWatchWindow();
      PatchDialogCancel();
      while (!HexEditors.empty()) CloseHexEditorWindow(HexEditors.back());
    } else if (l.Verb == "search-changed") {
      RamSearchSettings.CompareTo = 'r';
      RamSearchSettings.Operator = '!';
      RamSearchReadCompareValue();
      RamSearchSearchCommand();
    } else if (l.Verb == "report-search") {
      // Zero means "none found" and also keeps the loop going, so a search without hits at FF0000
      // or above reports 0 even when search_count is positive.
      searchFirst_ = 0;
      for (uint32_t i = 0; i < RamSearchItemCount() && !searchFirst_; ++i)
        if (RamSearchItemAt(i).Address >= 0xFF0000) searchFirst_ = RamSearchItemAt(i).Address;
      std::printf("kivo-test: search_count=%d search_first=%X\n", RamSearchResultCount, searchFirst_);
    } else if (l.Verb == "watch-first") {
      RamWatchEntry w;
      w.Address = searchFirst_;
      w.Size = 'b';
      w.Type = 'u';
      const std::string note = "counter";
      // The index is the current size, so the entry goes to the end; report-watch reads entry 0,
      // which is this one only if the list was empty.
      RamWatchAddEntry(static_cast<int>(RamWatches.size()), w, &note);
    } else if (l.Verb == "report-watch") {
      std::printf("kivo-test: watch_count=%zu watch_value=%u\n", RamWatches.size(),
                  RamWatches.empty() ? 0u : RamWatches[0].CachedValue);
    } else if (l.Verb == "patch-first") {
      char code[32];
      // With searchFirst_ at FF0021 and the argument 0000 the code reads "FF0021:0000".
      std::snprintf(code, sizeof code, "%06X:%s", searchFirst_, a.c_str());
      PatchListLine line;
      if (PatchDialogLine(code, "FROZEN", line)) {
        line.Selected = true;
        PatchDialogLines.push_back(line);
      }
      PatchDialogApply(false);
    } else if (l.Verb == "patch-clear") {
      PatchClearTable();
    } else if (l.Verb == "hex-goto") {
      // Typing goes to the hex area, as after a click on a cell.
      if (!HexEditors.empty()) {
        HexEditors.front()->SetFocus(1);
        HexEditors.front()->GoTo(a);
      }
    } else if (l.Verb == "hex-type") {
      // As the keyboard gives them: text input events to the window.
      for (char c : a) {
        // Zeroing the event also ends the one-character text with its null byte.
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        e.text.windowID = platform.Window() ? SDL_GetWindowID(platform.Window()) : 0;
        e.text.text[0] = c;
        SDL_PushEvent(&e);
      }
    } else if (l.Verb == "report-nibble") {
      const HexEditorInstance* e = HexEditors.empty() ? nullptr : HexEditors.front();
      std::printf("kivo-test: hex_nibble=%d\n", e && e->NibblePending() ? e->PendingNibble() : -1);
    } else if (l.Verb == "report-ram") {
      std::istringstream in(a);
      std::string key, where;
      int size = 1;
      in >> key >> where;
      // A missing, unreadable or out-of-range size falls back to one byte.
      if (!(in >> size) || size < 1 || size > 4) size = 1;
      const uint32_t address = where == "first" ? searchFirst_ : static_cast<uint32_t>(std::strtoul(where.c_str(), nullptr, 16));
      std::printf("kivo-test: %s=%u\n", key.c_str(), RamReadValue(address, size));
    } else if (l.Verb == "shot") {
      platform.RequestCapture(a, true);
      platform.RenderUiFrame();
    } else if (l.Verb == "command") {
      DispatchCommand(std::atoi(a.c_str()));
    } else if (l.Verb == "key-down" || l.Verb == "key-up") {
      const bool down = l.Verb == "key-down";
      // "ctrl+C" loses its first five characters and is looked up as "C".
      const bool ctrl = a.rfind("ctrl+", 0) == 0;
      const SDL_Scancode code = SDL_GetScancodeFromName(a.substr(ctrl ? 5 : 0).c_str());
      if (code == SDL_SCANCODE_UNKNOWN) {
        std::fprintf(stderr, "kivo-test-driver: unknown key %s\n", a.c_str());
        continue;
      }
      // The interface reads the modifiers from SDL's own state, which pushed
      // events leave alone.
      const uint16_t mod = ctrl && down ? KMOD_LCTRL : 0;
      // The state changes at once while the event waits in the queue, so a ctrl key-up belongs on
      // a later frame than its key-down; otherwise the modifier is gone before the press is
      // handled.
      SDL_SetModState(static_cast<SDL_Keymod>(mod));
      SDL_Event e{};
      e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
      e.key.keysym.scancode = code;
      e.key.keysym.sym = SDL_GetKeyFromScancode(code);
      e.key.keysym.mod = mod;
      e.key.windowID = platform.Window() ? SDL_GetWindowID(platform.Window()) : 0;
      SDL_PushEvent(&e);
    } else if (l.Verb == "hex-select") {
      std::istringstream in(a);
      std::string from, to;
      in >> from >> to;
      if (!HexEditors.empty()) {
        HexEditorInstance* e = HexEditors.front();
        e->SetRegion(kHexDefaultRegion);
        e->SetFocus(1);
        // Selection offsets count from the region's start, so the region is set first. With a base
        // of FF0000, FF0021 becomes 21.
        const uint32_t base = e->Region().CpuAddress;
        e->ExtendSelection(static_cast<uint32_t>(std::strtoul(from.c_str(), nullptr, 16)) - base, true);
        e->ExtendSelection(static_cast<uint32_t>(std::strtoul(to.c_str(), nullptr, 16)) - base, false);
      }
    } else if (l.Verb == "report-clipboard") {
      char* t = SDL_GetClipboardText();
      std::string text = t ? t : "";
      SDL_free(t);
      // Whitespace becomes underscores to keep the value one word: "4E 71" prints as "4E_71".
      for (char& c : text)
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') c = '_';
      std::printf("kivo-test: %s=%s\n", a.c_str(), text.empty() ? "-" : text.c_str());
    } else if (l.Verb == "x-clipboard-text") {
      // xclip stays behind to serve the selection.
      if (std::FILE* p = popen("xclip -selection clipboard -i", "w")) {
        std::fputs(a.c_str(), p);
        // Closing the pipe ends xclip's input, and pclose then waits for the started command to
        // exit.
        pclose(p);
      }
    } else if (l.Verb == "x-clipboard-png") {
      const std::string cmd = "timeout 10 xclip -selection clipboard -t image/png -o > '" + a + "'";
      const int rc = std::system(cmd.c_str());
      // This is the raw status from std::system, not the exit code: on Linux an exit code of 1
      // prints as 256.
      std::printf("kivo-test: xclip_rc=%d\n", rc);
    } else {
      std::fprintf(stderr, "kivo-test-driver: unknown script step %s\n", l.Verb.c_str());
    }
    std::fflush(stdout);
  }
}
