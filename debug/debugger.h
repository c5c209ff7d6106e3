// The CPU debuggers' model: breakpoints (with Forbid records), the code map
// of executed instruction starts, the call stack, the stop-and-resume loop,
// the view's lines and register text, scrolling and code-map files. The
// windows that show it live in debug/platform/; everything here runs
// headless.
//
// The debuggers listen to the CPU hooks (HookConsumer::kDebugger) only while
// a window is open, a breakpoint exists or a step is armed, so the hook
// points stay inactive otherwise.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr uint8_t kBreakPc = 1;
constexpr uint8_t kBreakRead = 2;
constexpr uint8_t kBreakWrite = 4;
constexpr uint8_t kBreakForbid = 8;
constexpr uint8_t kBreakNew = 128;

struct Breakpoint {
  uint8_t Enabled = 1;
  uint32_t First = 0;
  uint32_t Last = 0;
  uint8_t Flags = 0;
};

// Parses the edit dialog's address text ("%x" or "%x-%x", at most 15
// characters) into the record with the boxes' states; false (record
// unchanged) when not even the first number is there.
bool ApplyBreakpointEdit(Breakpoint& record, const std::string& addressText, bool enable, bool pc, bool read,
                         bool write, bool forbid);
// The edit dialog's initial address text of a record.
std::string BreakpointEditText(const Breakpoint& record);

enum class ScrollRequest { kLineUp, kLineDown, kPageUp, kPageDown, kThumb, kTop, kBottom };

constexpr int kDebugViewLines = 26;

class DebugWindow {
 public:
  DebugWindow();
  virtual ~DebugWindow() = default;

  // ---- Operations of the derived windows ----
  virtual void Paint() {}
  virtual int InstructionLength(uint32_t) { return 1; }
  virtual void PrepareStepOver() {}
  virtual void OnExecute(uint32_t) {}
  virtual void OnRead(uint32_t first, uint32_t last);
  virtual void OnWrite(uint32_t first, uint32_t last);
  virtual bool IsAddressShown(uint32_t address);

  // ---- The window ----
  void Open();
  void Close();
  void Show(uint32_t address);
  void ScrollTo(uint32_t address);
  uint32_t AlignBack(uint32_t address);
  void Scroll(ScrollRequest request, int trackPosition = 0);
  void ClickLine(int line);

  // ---- Breakpoints ----
  bool CheckExecute(uint32_t pc) const;
  bool CheckRead(uint32_t first, uint32_t last, uint32_t pc) const;
  bool CheckWrite(uint32_t first, uint32_t last, uint32_t pc) const;
  std::string BreakpointLine(size_t index) const;
  // "Add": appends a record (a PC breakpoint at the clicked address when one
  // is set, else a new empty record) and selects it; returns its index.
  int AddBreakpoint();
  // After the edit dialog closed: a record still flagged new is deleted.
  void FinishEdit(bool confirmed);
  void DeleteBreakpoint();
  void ToggleBreakpoint(size_t index);

  // ---- Stopping ----
  // Stops emulation until Run, Step Into or Step Over (a nested loop that
  // keeps the interface drawn); returns at once when already stopped.
  void Break();
  void Run();
  void StepIntoCommand();
  void StepOverCommand();

  // ---- Code map ----
  bool IsMarked(uint32_t address) const;
  void Mark(uint32_t address);
  void ClearMap();
  // The whole map written through the one writer (host/file_write.h): false
  // with why (when given) set to the step and the system's reason, the old
  // file then unchanged.
  bool SaveMap(const std::string& path, std::string* why = nullptr) const;
  bool LoadMap(const std::string& path);
  // "Load Map" and "Save Map": the file dialog (the ROM name with ".map" in
  // the current folder), then the file. False when cancelled or failed; a
  // file that cannot be opened, or one whose size is not the map's, says so
  // on screen (the start of the map is still loaded from a short file), and
  // so does a map that cannot be written ("Can't write NAME: REASON").
  bool LoadMapCommand();
  bool SaveMapCommand();

  // ---- Call stack ----
  // A double click on line `line` of the call-stack list (newest first):
  // the view scrolls to that call and is drawn again.
  void ShowCallStackEntry(size_t line);

  // ---- Data (public: the window layer and tests read it) ----
  std::vector<uint32_t> CallStack;
  std::vector<Breakpoint> Breakpoints;
  std::vector<uint8_t> CodeMap;
  std::string StatusText;
  std::string Caption = "Debug";
  bool Opened = false;
  bool RaiseRequested = false;  // bring the window to the front
  uint32_t Stopped = 0;
  int ScrollMin = 0;
  int ScrollMax = 5;
  int ScrollPosition = 0;
  bool StepInto = false;
  bool ExternalLink = false;
  uint32_t StepOverTarget = 0xFFFFFFFFu;
  int ClickedLine = -1;
  uint32_t ClickedAddress = 0xFFFFFFFFu;
  uint32_t ProgramCounter = 0;
  uint32_t PreviousProgramCounter = 0;
  int SelectedBreakpoint = -1;
  int EditingBreakpoint = -1;  // the record the edit dialog shows, -1 none

  // What the last Paint drew.
  struct ViewLine {
    uint32_t Address = 0;
    std::string AddressText;
    std::string Code;      // mnemonic (68000: lower case) or the whole Z80 text
    std::string Operands;  // 68000 operands
    bool IsCode = false;
    bool Current = false;  // the program counter's line
  };
  ViewLine View[kDebugViewLines];
  std::string RegisterText;
  std::vector<std::string> CallStackLines;  // newest first

 protected:
  // Stores the stop reason and stops.
  void StopWith(const std::string& status);
  void StopCheck();
  void UpdateListening();
};

class M68kDebugWindow : public DebugWindow {
 public:
  M68kDebugWindow();
  void Paint() override;
  int InstructionLength(uint32_t address) override;
  void PrepareStepOver() override;
  void OnExecute(uint32_t address) override;
};

class Z80DebugWindow : public DebugWindow {
 public:
  Z80DebugWindow();
  void Paint() override;
  int InstructionLength(uint32_t address) override;
  void PrepareStepOver() override;
  void OnExecute(uint32_t address) override;
};

extern M68kDebugWindow M68kDebugger;
extern Z80DebugWindow Z80Debugger;

// Runs one pass of the interface while a debugger holds emulation; null
// means the main message pump. Tests replace it to resume from inside.
extern void (*DebuggerStopPump)();
// Registers or removes the debuggers' hook listeners as their state asks
// (any window open, breakpoint present or step armed).
void UpdateDebuggerListening();
// Shows an on-screen message from a tool. Inside a frame (a debugger stop,
// a command sent from a stop) the message is only stored: redrawing the
// picture there would re-render lines of the frame in progress.
void DebugToolMessage(const std::string& text);
// Default name of a code-map file: the ROM name followed by ".map".
std::string DefaultMapFileName();
// The dialog titles of the code-map files.
constexpr const char* kLoadMapTitle = "Load Code Map";
constexpr const char* kSaveMapTitle = "Save Code Map As...";
