// The test driver's scripted steps for the memory-tool windows: one step a
// line, "FRAME VERB ARGS", run once the game has reached that frame, in
// order. Verbs:
//   open search|watch|patch|hex   the Tools menu's command
//   close                         closes every tool window
//   search-changed                one RAM search: "Not Equal To" the previous value
//   report-search                 kivo-test: search_count=N search_first=ADDRESS
//   watch-first                   a watch (1 byte, unsigned) on search_first
//   report-watch                  kivo-test: watch_count=N watch_value=V (first watch)
//   patch-first VVVV              the patch dialog's "Add code" with
//                                 search_first:VVVV, selected, then "Apply"
//   patch-clear                   empties the code table (no .pat file at the end)
//   hex-goto TEXT                 the first hex editor's GoTo
//   patch-clear                   empties the code table (no .pat file at the end)
//   hex-goto TEXT                 (also puts the typing focus on the hex area)
//   hex-type TEXT                 the characters as text input events (as the
//                                 keyboard gives them) to the focused window
//   report-nibble                 kivo-test: hex_nibble=N (the pending digit, -1 none)
//   report-ram KEY ADDRESS [SIZE] kivo-test: KEY=value of the SIZE bytes (1-4,
//                                 big-endian; 1 when left out) at ADDRESS
//                                 (hexadecimal; "first" for search_first)
//   shot FILE                     the window read back into a PNG file
//   command ID                    the command ID, as from the menu
//   key-down KEY, key-up KEY      a key event as the keyboard sends it: KEY an
//                                 SDL key name after optional "ctrl+" (the
//                                 modifier held from the down to the up)
//   hex-select FROM TO            the first hex editor's selection from the
//                                 work RAM address FROM to TO (hexadecimal)
//   report-clipboard KEY          kivo-test: KEY=the clipboard's text (SDL;
//                                 "-" when empty)
//   x-clipboard-text TEXT         TEXT put on the X clipboard by xclip
//   x-clipboard-png FILE          the X clipboard's image/png target into FILE
//                                 (by xclip)
#pragma once
#include <string>
#include <vector>

class SdlPlatform;

class ToolScript {
 public:
  // False (with the reason on stderr) when the file cannot be read.
  bool Load(const std::string& path);
  // Runs the steps whose frame has come.
  void Step(SdlPlatform& platform, long frame);
  bool Done() const { return next_ >= steps_.size(); }

 private:
  struct Line {
    long Frame;
    std::string Verb, Args;
  };
  std::vector<Line> steps_;
  size_t next_ = 0;
  unsigned searchFirst_ = 0;
};
