/*
 * Implements the 68000 and Z80 debugger windows on a common base that holds breakpoints, a map of
 * executed addresses, scrolling and stepping. Processor hooks call OnExecute, OnRead and OnWrite;
 * when a check hits, Break shows the place and pumps messages inside the hook, which holds the
 * emulated processor until a command clears Stopped. Paint fills the text fields and View lines
 * from live state. A change to the open state, the breakpoint list or a pending step must be
 * followed by UpdateListening, or the hooks may stay off.
 */
#include "debug/debugger.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/main_bus.h"
#include "core/memory.h"
#include "core/rom.h"
#include "core/system.h"
#include "core/z80_map.h"
#include "cpu/m68k/m68k.h"
#include "cpu/z80/z80.h"
#include "debug/disasm_m68k.h"
#include "debug/disasm_z80.h"
#include "debug/hooks.h"
#include "host/file_dialog.h"
#include "host/file_write.h"
#include "host/main_loop.h"
#include "host/clock.h"
#include "host/host_platform.h"
#include "host/osd.h"
#include "host/run_state.h"
#include "host/sound_output.h"
#include "host/shell_links.h"

M68kDebugWindow M68kDebugger;
Z80DebugWindow Z80Debugger;
// Replaces the message pump used while stopped. When it is null, Break uses DefaultPump if there
// is a platform and otherwise does not wait.
void (*DebuggerStopPump)() = nullptr;

namespace {

// Reads one hexadecimal number as "%x" does (white space, sign, 0x); false
// when there is no digit.
bool ScanHex(const char*& p, uint32_t& out) {
  while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
  // The number is read through q and p moves past it only on success, so the caller can look at
  // the character that follows. In "0x" without a digit after it, just the 0 is taken.
  const char* q = p;
  bool negative = false;
  if (*q == '+' || *q == '-') negative = *q++ == '-';
  if (q[0] == '0' && (q[1] == 'x' || q[1] == 'X') && std::isxdigit(static_cast<unsigned char>(q[2]))) q += 2;
  const char* digits = q;
  uint64_t v = 0;
  while (std::isxdigit(static_cast<unsigned char>(*q))) {
    int c = std::tolower(static_cast<unsigned char>(*q++));
    // The value sticks at 0x100000000, so a long digit string cannot overflow and ends up as
    // 0xFFFFFFFF below.
    v = std::min<uint64_t>(v * 16 + static_cast<uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10), 0x100000000ull);
  }
  if (q == digits) return false;
  uint32_t value = v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
  // A minus sign wraps within 32 bits: "-1" gives 0xFFFFFFFF.
  out = negative ? 0u - value : value;
  p = q;
  return true;
}

// Turns the access width into an inclusive byte range: a word read at 0x1000 is checked as
// 0x1000-0x1001.
void MainListener(CpuHookEvent e, CpuHookRecord& r) {
  switch (e) {
    case CpuHookEvent::kExec: M68kDebugger.OnExecute(r.Pc); break;
    case CpuHookEvent::kReadByte: M68kDebugger.OnRead(r.AccessAddress, r.AccessAddress); break;
    case CpuHookEvent::kReadWord: M68kDebugger.OnRead(r.AccessAddress, r.AccessAddress + 1); break;
    case CpuHookEvent::kReadLong: M68kDebugger.OnRead(r.AccessAddress, r.AccessAddress + 3); break;
    case CpuHookEvent::kWriteByte: M68kDebugger.OnWrite(r.AccessAddress, r.AccessAddress); break;
    case CpuHookEvent::kWriteWord: M68kDebugger.OnWrite(r.AccessAddress, r.AccessAddress + 1); break;
    case CpuHookEvent::kWriteLong: M68kDebugger.OnWrite(r.AccessAddress, r.AccessAddress + 3); break;
  }
}

void Z80Listener(CpuHookEvent e, uint32_t address, uint32_t size) {
  // The range is inclusive, and a size of 0 counts as one byte, which keeps last from falling
  // below address.
  const uint32_t last = address + (size ? size - 1 : 0);
  switch (e) {
    case CpuHookEvent::kExec: Z80Debugger.OnExecute(address); break;
    case CpuHookEvent::kReadByte:
    case CpuHookEvent::kReadWord:
    case CpuHookEvent::kReadLong: Z80Debugger.OnRead(address, last); break;
    default: Z80Debugger.OnWrite(address, last); break;
  }
}

// A closed window still listens while it has breakpoints or a pending step. The enabled state of
// the breakpoints does not matter here.
bool Wanted(const DebugWindow& w) {
  return w.Opened || !w.Breakpoints.empty() || w.StepInto || w.StepOverTarget != 0xFFFFFFFFu;
}

void DefaultPump() {
  PumpMessages();
  Clock().Sleep(5);
}

}  // namespace

// Installs or removes both listeners from the windows' current state. Repeating the call is
// harmless, so callers need not know whether anything changed.
void UpdateDebuggerListening() {
  SetMain68kHookListener(HookConsumer::kDebugger, Wanted(M68kDebugger) ? MainListener : nullptr);
  SetZ80HookListener(HookConsumer::kDebugger, Wanted(Z80Debugger) ? Z80Listener : nullptr);
}

void DebugToolMessage(const std::string& text) {
  if (SystemFlags.InFrame) OsdSetMessageTimed(text, 4000);
  else ShowMessage(text);
}

std::string DefaultMapFileName() { return RomName + ".map"; }

// Parses "first" or "first-last" in hexadecimal and rewrites the whole breakpoint. When no first
// number is found it returns false and leaves b untouched.
bool ApplyBreakpointEdit(Breakpoint& b, const std::string& addressText, bool enable, bool pc, bool read,
                         bool write, bool forbid) {
  char text[16];
  // At most 15 characters are read; two six-digit addresses with a hyphen need 13.
  std::snprintf(text, sizeof text, "%s", addressText.c_str());
  const char* p = text;
  uint32_t first = 0, last = 0;
  if (!ScanHex(p, first)) return false;
  last = first;
  if (*p == '-') {
    ++p;
    uint32_t second;
    // A hyphen with no number after it leaves a single address.
    if (ScanHex(p, second)) last = second;
  }
  // A reversed range shrinks to its first address: "200-100" becomes 200-200.
  if (last < first) last = first;
  b.First = first;
  b.Last = last;
  b.Enabled = enable ? 1 : 0;
  // The flags are replaced, not merged, which also clears kBreakNew. FinishEdit relies on this to
  // tell an accepted entry from an abandoned one.
  b.Flags = static_cast<uint8_t>((pc ? kBreakPc : 0) | (read ? kBreakRead : 0) | (write ? kBreakWrite : 0) |
                                 (forbid ? kBreakForbid : 0));
  return true;
}

std::string BreakpointEditText(const Breakpoint& b) {
  char text[32];
  // An entry not yet filled in gives an empty field; otherwise the text has the form
  // ApplyBreakpointEdit reads.
  if (b.Flags & kBreakNew) return "";
  if (b.First == b.Last) std::snprintf(text, sizeof text, "%06X", b.First);
  else std::snprintf(text, sizeof text, "%06X-%06X", b.First, b.Last);
  return text;
}

// ---------------------------------------------------------------------------
DebugWindow::DebugWindow() = default;

void DebugWindow::Open() {
  if (!Opened) {
    // Opened must be set first: UpdateListening reads it through Wanted, and Paint returns at once
    // while it is false.
    Opened = true;
    ScrollPosition = 0;
    UpdateListening();
    Paint();
  }
  // Set on each call, so opening a window that is already open asks for it to be raised and keeps
  // its scroll position.
  RaiseRequested = true;
}

void DebugWindow::Close() {
  Opened = false;
  // The listener stays installed if breakpoints or a step remain, and a later hit opens the window
  // again through Show.
  UpdateListening();
}

void DebugWindow::Show(uint32_t address) {
  Open();
  // The view moves only when the address is not among the lines last painted, so it stays still
  // while stepping through visible code.
  if (!IsAddressShown(address)) ScrollTo(address);
  Paint();
}

void DebugWindow::ScrollTo(uint32_t address) {
  // The 64-bit value keeps addresses from 0x80000000 up positive, so they clamp to ScrollMax
  // instead of ScrollMin.
  int64_t a = address;
  ScrollPosition = static_cast<int>(std::clamp<int64_t>(a, ScrollMin, ScrollMax));
}

// The map has one bit per address, set where an instruction has started. Address 0x203 is byte
// 0x40, bit 3. Addresses beyond the map count as unmarked, and Mark ignores them.
bool DebugWindow::IsMarked(uint32_t address) const {
  const uint64_t byte = address >> 3;
  return byte < CodeMap.size() && (CodeMap[byte] >> (address & 7) & 1);
}

void DebugWindow::Mark(uint32_t address) {
  const uint64_t byte = address >> 3;
  if (byte < CodeMap.size()) CodeMap[byte] |= static_cast<uint8_t>(1u << (address & 7));
}

void DebugWindow::ClearMap() { std::fill(CodeMap.begin(), CodeMap.end(), 0); }

bool DebugWindow::SaveMap(const std::string& path, std::string* why) const {
  return WriteFileAtomically(path, CodeMap.data(), CodeMap.size(), why);
}

bool DebugWindow::LoadMap(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::vector<uint8_t> bytes(CodeMap.size());
  size_t n = std::fread(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  // Only the bytes actually read are copied: a short file changes the start of the map and leaves
  // the rest, and a long one is read up to the map's size.
  std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n), CodeMap.begin());
  Paint();
  return true;
}

namespace {
FileDialogRequest MapFileRequest(bool save) {
  FileDialogRequest r;
  r.Title = save ? kSaveMapTitle : kLoadMapTitle;
  r.Filter = {{"All Files", "*.*"}};
  r.InitialFolder = ".";
  return r;
}
}  // namespace

bool DebugWindow::LoadMapCommand() {
  std::string name = DefaultMapFileName();
  FileDialogRequest r = MapFileRequest(false);
  if (!OpenFileDialog(name, r)) return false;
  std::error_code error;
  const uintmax_t size = std::filesystem::file_size(name, error);
  if (error || !LoadMap(name)) {
    DebugToolMessage("Can't open " + name);
    return false;
  }
  // The map has been loaded by this point. A different size is reported and returns false, but the
  // bytes that fitted stay in place.
  if (size != CodeMap.size()) {
    DebugToolMessage("Code map of " + std::to_string(size) + " bytes, expected " + std::to_string(CodeMap.size()));
    return false;
  }
  return true;
}

bool DebugWindow::SaveMapCommand() {
  std::string name = DefaultMapFileName();
  FileDialogRequest r = MapFileRequest(true);
  if (!SaveFileDialog(name, r)) return false;
  std::string why;
  if (!SaveMap(name, &why)) {
    DebugToolMessage("Can't write " + name + ": " + why);
    return false;
  }
  return true;
}

void DebugWindow::ShowCallStackEntry(size_t line) {
  if (line >= CallStack.size()) return;
  ScrollTo(CallStack[CallStack.size() - 1 - line]);
  Paint();
}

// Finds the start of the instruction that covers an address, looking back up to 9 bytes, since a
// 68000 instruction is at most 10 bytes long. With a 4-byte instruction marked at 0x200, 0x202
// gives 0x200. If the nearest marked instruction ends before the address, or none is found, the
// address itself is returned.
uint32_t DebugWindow::AlignBack(uint32_t address) {
  for (uint32_t i = 0; i < 10; ++i) {
    // Stops the search at address 0, before the subtraction could wrap.
    if (i > address) break;
    const uint32_t n = address - i;
    if (!IsMarked(n)) continue;
    if (InstructionLength(n) <= static_cast<int>(i)) return address;
    return n;
  }
  return address;
}

void DebugWindow::Scroll(ScrollRequest request, int track) {
  int64_t p = ScrollPosition;
  switch (request) {
    case ScrollRequest::kLineUp: {
      uint32_t a = AlignBack(static_cast<uint32_t>(p));
      // One byte before the current start lies in the previous instruction, and aligning that
      // finds its beginning. From 0x204, 0x203 leads back to a 4-byte instruction at 0x200.
      p = a == 0 ? 0 : AlignBack(a - 1);
      break;
    }
    case ScrollRequest::kLineDown: {
      uint32_t a = AlignBack(static_cast<uint32_t>(p));
      // Marked code advances by a whole instruction, unmarked data by one byte, as Paint lays the
      // lines out.
      p = IsMarked(a) ? a + static_cast<uint32_t>(InstructionLength(a)) : a + 1;
      break;
    }
    case ScrollRequest::kPageUp:
      if (p >= 16) p -= 15;
      break;
    case ScrollRequest::kPageDown: p += 15; break;
    case ScrollRequest::kThumb: p = track; break;
    case ScrollRequest::kTop: p = 0; break;
    // This lies above either window's ScrollMax, so the clamp below brings it to the last
    // position.
    case ScrollRequest::kBottom: p = 10000000; break;
  }
  ScrollPosition = static_cast<int>(std::clamp<int64_t>(p, ScrollMin, ScrollMax));
  Paint();
}

void DebugWindow::ClickLine(int line) {
  if (line < 0 || line >= kDebugViewLines) return;
  // Paint turns the clicked line into ClickedAddress, which AddBreakpoint then uses.
  ClickedLine = line;
  Paint();
}

bool DebugWindow::CheckExecute(uint32_t pc) const {
  bool hit = false;
  for (const Breakpoint& b : Breakpoints) {
    if (!b.Enabled || !(b.Flags & kBreakPc) || pc < b.First || pc > b.Last) continue;
    // A matching forbid entry wins over a hit found earlier, so the order of the list does not
    // matter. With a break on 200-2FF and a forbid on 210-21F, 215 does not stop.
    if (b.Flags & kBreakForbid) return false;
    hit = true;
  }
  return hit;
}

namespace {
// Tests one access against the list. An ordinary entry hits on any overlap, so a breakpoint on
// 1001 catches a word read at 1000-1001.
bool CheckAccess(const std::vector<Breakpoint>& list, uint8_t kind, uint32_t first, uint32_t last, uint32_t pc) {
  bool hit = false;
  for (const Breakpoint& b : list) {
    if (!b.Enabled) continue;
    if (b.Flags & kBreakForbid) {
      // A forbid entry with the PC flag silences accesses made by code in its range, whatever
      // address they touch.
      if ((b.Flags & kBreakPc) && b.First <= pc && pc <= b.Last) return false;
      // With the access flag it silences an access that lies wholly inside its range.
      if ((b.Flags & kind) && first >= b.First && last <= b.Last) return false;
      if (!(b.Flags & kind)) continue;
    }
    if ((b.Flags & kind) && last >= b.First && first <= b.Last) hit = true;
  }
  return hit;
}
}  // namespace

bool DebugWindow::CheckRead(uint32_t first, uint32_t last, uint32_t pc) const {
  return CheckAccess(Breakpoints, kBreakRead, first, last, pc);
}
bool DebugWindow::CheckWrite(uint32_t first, uint32_t last, uint32_t pc) const {
  return CheckAccess(Breakpoints, kBreakWrite, first, last, pc);
}

std::string DebugWindow::BreakpointLine(size_t i) const {
  if (i >= Breakpoints.size()) return "";
  const Breakpoint& b = Breakpoints[i];
  if (b.Flags & kBreakNew) return "";
  char text[64];
  const char en = b.Enabled ? 'x' : ' ';
  const char p = b.Flags & kBreakPc ? 'p' : ' ', r = b.Flags & kBreakRead ? 'r' : ' ',
             w = b.Flags & kBreakWrite ? 'w' : ' ';
  if (b.First == b.Last) std::snprintf(text, sizeof text, "%c %06X %c%c%c", en, b.First, p, r, w);
  else std::snprintf(text, sizeof text, "%c %06X-%06X %c%c%c", en, b.First, b.Last, p, r, w);
  return text;
}

int DebugWindow::AddBreakpoint() {
  Breakpoint b;
  // A clicked line makes a ready execute breakpoint, and the click is used up. With no click the
  // entry is marked kBreakNew and waits for the edit to fill it in.
  if (ClickedAddress != 0xFFFFFFFFu) {
    b.First = b.Last = ClickedAddress;
    b.Flags = kBreakPc;
    ClickedAddress = 0xFFFFFFFFu;
  } else {
    b.Flags = kBreakNew;
  }
  Breakpoints.push_back(b);
  SelectedBreakpoint = static_cast<int>(Breakpoints.size()) - 1;
  EditingBreakpoint = SelectedBreakpoint;
  UpdateListening();
  return SelectedBreakpoint;
}

// Ends an edit and removes the entry if it is still marked new, which means that no valid address
// was applied to it.
void DebugWindow::FinishEdit(bool) {
  const int i = EditingBreakpoint;
  EditingBreakpoint = -1;
  if (i < 0 || static_cast<size_t>(i) >= Breakpoints.size()) return;
  if (Breakpoints[static_cast<size_t>(i)].Flags & kBreakNew) {
    Breakpoints.erase(Breakpoints.begin() + i);
    SelectedBreakpoint = Breakpoints.empty() ? -1 : std::min(i, static_cast<int>(Breakpoints.size()) - 1);
  }
  UpdateListening();
}

void DebugWindow::DeleteBreakpoint() {
  const int i = SelectedBreakpoint;
  if (i < 0 || static_cast<size_t>(i) >= Breakpoints.size()) return;
  Breakpoints.erase(Breakpoints.begin() + i);
  // The selection stays at the same index, now the following entry, or moves to the new last one:
  // deleting index 2 of three selects 1. An empty list gives -1.
  SelectedBreakpoint = Breakpoints.empty() ? -1 : std::min(i, static_cast<int>(Breakpoints.size()) - 1);
  UpdateListening();
}

void DebugWindow::ToggleBreakpoint(size_t i) {
  // The listeners need no update, because Wanted looks at whether the list is empty, not at
  // Enabled.
  if (i < Breakpoints.size()) Breakpoints[i].Enabled ^= 1;
}

// Shows where execution stopped and waits there. The call comes from inside a processor hook, so
// the emulated processor does not go on until this returns.
void DebugWindow::Break() {
  ShellLinks.BreakReached();
  SoundClearBuffer();
  DebugToolMessage(StatusText);
  Show(ProgramCounter);
  // The outer call is already pumping messages, so a second hit updates the display without
  // starting a nested wait.
  if (Stopped) return;
  void (*pump)() = DebuggerStopPump;
  if (!pump) {
    // With no interface nothing could resume: a headless run never stops.
    if (!Platform) return;
    pump = DefaultPump;
  }
  // Run and the step commands end the wait by clearing Stopped from within the pump. Leaving the
  // main loop ends it too, so quitting works while stopped.
  Stopped = 1;
  while (Stopped && MainLoopRunning) pump();
  Stopped = 0;
}

void DebugWindow::Run() { Stopped = 0; }

void DebugWindow::StepIntoCommand() {
  StepInto = true;
  UpdateListening();
  Run();
}

void DebugWindow::StepOverCommand() {
  // The target is worked out from the instruction at which execution is stopped, before the wait
  // is released.
  PrepareStepOver();
  UpdateListening();
  Stopped = 0;
}

void DebugWindow::StopWith(const std::string& status) {
  StatusText = status;
  // The finished step is cleared before Break because a new step command can arrive during the
  // wait; clearing afterwards would erase it. The listeners are updated last, when the outcome is
  // known.
  StepInto = false;
  StepOverTarget = 0xFFFFFFFFu;
  Break();
  UpdateListening();
}

// Checks a step first, then the step-over target, then breakpoints, so an instruction causes at
// most one stop here. A breakpoint hit inside a stepped-over call cancels the step through
// StopWith.
void DebugWindow::StopCheck() {
  if (StepInto) StopWith("StepInto");
  else if (StepOverTarget == ProgramCounter) StopWith("StepOver");
  else if (CheckExecute(ProgramCounter)) {
    char text[32];
    std::snprintf(text, sizeof text, "Breakpoint PC:%06X", ProgramCounter & 0xFFFFFF);
    StopWith(text);
  }
}

void DebugWindow::UpdateListening() { UpdateDebuggerListening(); }

// Both windows stop at a read or write check that hits, with the range shown.
void DebugWindow::OnRead(uint32_t first, uint32_t last) {
  // ProgramCounter still holds the instruction last reported by OnExecute, which is the one making
  // the access.
  if (!CheckRead(first, last, ProgramCounter)) return;
  char text[48];
  std::snprintf(text, sizeof text, "Read: %08X-%08X", first, last);
  StatusText = text;
  Break();
}

void DebugWindow::OnWrite(uint32_t first, uint32_t last) {
  if (!CheckWrite(first, last, ProgramCounter)) return;
  char text[48];
  std::snprintf(text, sizeof text, "Write: %08X-%08X", first, last);
  StatusText = text;
  Break();
}

bool DebugWindow::IsAddressShown(uint32_t address) {
  for (const ViewLine& l : View)
    if (l.Address == address) return true;
  return false;
}

// ---------------------------------------------------------------------------
// 68000

M68kDebugWindow::M68kDebugWindow() {
  Caption = "M68k Debug";
  ScrollMin = 0;
  ScrollMax = 0x7FFFE6;
  // The map covers addresses up to 0x800007. Code run above that, such as in work RAM, is never
  // marked and therefore appears as bytes.
  CodeMap.assign(0x100001, 0);
}

// Disassembles once and measures how far the fetches moved the shared cursor, which is then put
// back for its other users.
int M68kDebugWindow::InstructionLength(uint32_t address) {
  const uint32_t saved = Main68kDisasmCursor;
  Main68kDisasmCursor = address;
  Disassemble68000(Main68kDisasmFetchWord, Main68kDisasmFetchLong, true, address);
  const int n = static_cast<int>(Main68kDisasmCursor - address);
  Main68kDisasmCursor = saved;
  return n;
}

void M68kDebugWindow::PrepareStepOver() {
  const uint32_t saved = Main68kDisasmCursor;
  Main68kDisasmCursor = ProgramCounter;
  const char* text = Disassemble68000(Main68kDisasmFetchWord, Main68kDisasmFetchLong, true, ProgramCounter);
  const uint32_t next = Main68kDisasmCursor;
  Main68kDisasmCursor = saved;
  // A call gets the address after it as target, so a 4-byte BSR at 0x200 stops at 0x204. Any other
  // instruction is stepped into, since it may branch and never reach the next address.
  if (std::strncmp(text, "JSR", 3) == 0 || std::strncmp(text, "BSR", 3) == 0) {
    StepOverTarget = next;
  } else {
    StepInto = true;
    StepOverTarget = 0xFFFFFFFFu;
  }
}

void M68kDebugWindow::OnExecute(uint32_t address) {
  PreviousProgramCounter = ProgramCounter;
  ProgramCounter = address;
  Mark(ProgramCounter);
  // The opcode is read before StopCheck, which may wait for a long time while state changes.
  const uint32_t op = Main68kPeekWord(ProgramCounter & 0xFFFFFF) & 0xFFFF;
  StopCheck();
  // Recognises JSR and BSR by opcode and records the address of the call itself, not the return
  // address. This follows StopCheck, so a stop on a call shows the stack before it. Past 100
  // entries the oldest is dropped; RTS removes the newest.
  if ((op & 0xFFC0) == 0x4E80 || (op & 0xFF00) == 0x6100) {
    if (CallStack.size() >= 100) CallStack.erase(CallStack.begin());
    CallStack.push_back(ProgramCounter);
  } else if (op == 0x4E75 && !CallStack.empty()) {
    CallStack.pop_back();
  }
}

void M68kDebugWindow::Paint() {
  if (!Opened) return;
  const uint32_t saved = Main68kDisasmCursor;
  // The cursor carries the position from line to line. Disassembling moves it over an instruction,
  // while the byte branch moves it by one.
  Main68kDisasmCursor = AlignBack(static_cast<uint32_t>(ScrollPosition));
  char text[128];
  for (ViewLine& line : View) {
    const uint32_t a = Main68kDisasmCursor;
    line = ViewLine{};
    line.Address = a & 0xFFFFFF;
    std::snprintf(text, sizeof text, "%06X", a & 0xFFFFFF);
    line.AddressText = text;
    if (IsMarked(a)) {
      const char* d = Disassemble68000(Main68kDisasmFetchWord, Main68kDisasmFetchLong, true, a);
      std::snprintf(text, sizeof text, "%-33s", d);
      std::string padded = text;
      // The padded text is split by column: the mnemonic in the first 7 characters, the operands
      // from column 8.
      std::string mnemonic = padded.substr(0, 7);
      for (char& c : mnemonic) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      line.Code = mnemonic;
      line.Operands = padded.size() > 8 ? padded.substr(8) : "";
      while (!line.Operands.empty() && line.Operands.back() == ' ') line.Operands.pop_back();
      line.IsCode = true;
      line.Current = a == ProgramCounter;
    } else {
      std::snprintf(text, sizeof text, "%02X", Main68kPeekByte(a & 0xFFFFFF) & 0xFF);
      line.Code = text;
      Main68kDisasmCursor = a + 1;
    }
  }
  Main68kDisasmCursor = saved;
  // The address is taken again on each paint, so a clicked line refers to whatever it shows after
  // scrolling.
  if (ClickedLine >= 0 && ClickedLine < kDebugViewLines) ClickedAddress = View[ClickedLine].Address;
  M68kContext c;
  M68kGetState(&c);
  char regs[512];
  int n = 0;
  for (int i = 0; i < 8; ++i)
    n += std::snprintf(regs + n, sizeof regs - static_cast<size_t>(n), "A%d: %08X  D%d: %08X\n", i, c.A[i], i,
                       c.D[i]);
  const uint32_t sr = c.Sr;
  std::snprintf(regs + n, sizeof regs - static_cast<size_t>(n), "Last PC: %08X\n%c%c%c%c%c", PreviousProgramCounter,
                sr & 0x10 ? 'X' : 'x', sr & 0x08 ? 'N' : 'n', sr & 0x04 ? 'Z' : 'z', sr & 0x02 ? 'V' : 'v',
                sr & 0x01 ? 'C' : 'c');
  RegisterText = regs;
  CallStackLines.clear();
  // Newest first, the order ShowCallStackEntry expects.
  for (auto it = CallStack.rbegin(); it != CallStack.rend(); ++it) {
    std::snprintf(text, sizeof text, "%08X", *it);
    CallStackLines.push_back(text);
  }
}

// ---------------------------------------------------------------------------
// Z80

Z80DebugWindow::Z80DebugWindow() {
  Caption = "z80 Debug";
  ScrollMin = 0;
  ScrollMax = 0x3FE6;
  // 2049 bytes cover addresses up to 0x4007, a little past the last scroll position.
  CodeMap.assign(2049, 0);
}

int Z80DebugWindow::InstructionLength(uint32_t address) {
  char text[kZ80DisasmTextSize];
  uint32_t cursor = address;
  Z80Disassemble(Z80Ram, cursor, text);
  return static_cast<int>(cursor - address);
}

void Z80DebugWindow::PrepareStepOver() {
  char text[kZ80DisasmTextSize];
  uint32_t cursor = ProgramCounter;
  Z80Disassemble(Z80Ram, cursor, text);
  // The mnemonic starts at column 18 of the disassembly; the length test keeps the comparison
  // inside the string. A conditional CALL that is not taken reaches the target at once.
  if (std::strlen(text) > 18 && std::strncmp(text + 18, "CALL", 4) == 0) {
    StepOverTarget = cursor;
  } else {
    StepInto = true;
    StepOverTarget = 0xFFFFFFFFu;
  }
}

void Z80DebugWindow::OnExecute(uint32_t address) {
  PreviousProgramCounter = ProgramCounter;
  ProgramCounter = address;
  Mark(ProgramCounter);
  StopCheck();
}

void Z80DebugWindow::Paint() {
  if (!Opened) return;
  uint32_t a = AlignBack(static_cast<uint32_t>(ScrollPosition));
  char text[kZ80DisasmTextSize];
  for (ViewLine& line : View) {
    line = ViewLine{};
    line.Address = a;
    std::snprintf(text, sizeof text, "%04X:", a & 0x3FFF);
    line.AddressText = text;
    if (IsMarked(a)) {
      uint32_t cursor = a;
      Z80Disassemble(Z80Ram, cursor, text);
      // The first six columns are skipped because the address has its own field.
      std::string t = std::strlen(text) > 6 ? text + 6 : "";
      while (!t.empty() && (t.back() == '\n' || t.back() == ' ')) t.pop_back();
      line.Code = t;
      line.IsCode = true;
      line.Current = a == ProgramCounter;
      a = cursor;
    } else {
      // The 8 KB of Z80 RAM repeats in this view: address 0x2000 shows byte 0.
      std::snprintf(text, sizeof text, "%02X", Z80Ram[a & 0x1FFF]);
      line.Code = text;
      a += 1;
    }
  }
  if (ClickedLine >= 0 && ClickedLine < kDebugViewLines) ClickedAddress = View[ClickedLine].Address;
  const Z80Context& z = MainZ80;
  const uint32_t af = static_cast<uint32_t>(Z80GetAf(&z)), af2 = static_cast<uint32_t>(Z80GetAf2(&z));
  const uint32_t f = af & 0xFF;
  char regs[640];
  // A flag letter is upper case when set. Y and X come from FlagsXY, the other flags from the low
  // byte of AF.
  std::snprintf(regs, sizeof regs,
                "AF =%.4X BC =%.4X DE =%.4X\nAF2=%.4X BC2=%.4X DE2=%.4X\nIX =%.4X IY =%.4X SP =%.4X\n"
                "HL =%.4X HL2=%.4X PC =%.4X\nIFF1=%d IFF2=%d I=%.2X R=%.2X IM=%.2X\n%c%c%c%c%c%c%c%c\n"
                "Status=%.2X ILine=%.2X IVect=%.2X\nBank68K=%.8X State=%.2X\n",
                af, z.BC, z.DE, af2, z.BC2, z.DE2, z.IX, z.IY, z.SP, z.HL, z.HL2,
                static_cast<uint32_t>(Z80GetPc(&z)) & 0xFFFF, z.IFF1 ? 1 : 0, z.IFF2 ? 1 : 0, z.I, z.R, z.IM,
                f & 0x80 ? 'S' : 's', f & 0x40 ? 'Z' : 'z', z.FlagsXY & 0x20 ? 'Y' : 'y', f & 0x10 ? 'H' : 'h',
                z.FlagsXY & 0x08 ? 'X' : 'x', f & 0x04 ? 'P' : 'p', f & 0x02 ? 'N' : 'n', f & 0x01 ? 'C' : 'c',
                z.Status & 0xFF, z.ILine, z.IVect, Z80BankBase, SystemFlags.Z80State & 0xFF);
  RegisterText = regs;
  // Calls are not tracked for the Z80, so its list stays empty.
  CallStackLines.clear();
}
