/*
 * Turns the hook events of the two 68000s into lines of text in files opened for appending. A
 * toggle flips its flag, opens or closes the files and then lets UpdateListeners attach or detach
 * the listeners by the flags. From there an executed instruction goes to TraceInstruction or, for
 * the sub CPU, also to LogSubPc, and a data access goes to LogAccess, which compares it with the
 * ranges read from the range file. The files and counters of each CPU sit in gMain and gSub, and a
 * null file means that nothing is written there. A range with a one-shot mode can also act on the
 * trace from within the access log.
 */
#include "debug/trace_log.h"

#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "core/main_bus.h"
#include "core/system.h"
#include "cpu/m68k/m68k.h"
#include "debug/debugger.h"
#include "debug/disasm_m68k.h"
#include "debug/hooks.h"
#include "host/osd.h"
#include "segacd/sub68k.h"

// The flags are tested again on each event, but setting one by hand attaches no listener;
// UpdateListeners has to follow a change.
uint8_t InstructionTraceFlag;
uint8_t AccessLogFlag;
std::string TraceLogFolder;
AccessLogRanges MainAccessLogRanges;
AccessLogRanges SubAccessLogRanges;

namespace {

// One 68000 instance's files and counters.
struct Instance {
  bool Sub;
  const char* TraceName;
  const char* LogName;
  const char* RangeName;
  AccessLogRanges* Ranges;
  FILE* Trace = nullptr;
  FILE* Log = nullptr;
  std::unique_ptr<uint8_t[]> HitCounts;  // 2^24 counters while tracing
};

// The ranges are reached through a pointer to the public variables above, so a change made there
// takes effect here at once.
Instance gMain{false, "trace.log", "hook.txt", "hook_log.txt", &MainAccessLogRanges, nullptr, nullptr, {}};
Instance gSub{true, "trace_cd.log", "hook_cd.txt", "hook_log_cd.txt", &SubAccessLogRanges, nullptr, nullptr, {}};

std::string PathOf(const char* name) {
  if (TraceLogFolder.empty()) return name;
  // The slash is added only when missing: both "logs" and "logs/" give "logs/trace.log".
  std::string p = TraceLogFolder;
  if (p.back() != '/') p += '/';
  return p + name;
}

FILE* OpenAppend(const char* name) { return std::fopen(PathOf(name).c_str(), "a"); }

// Takes the pointer by reference and clears it, so that later writers see a closed file as null
// and a second call does nothing.
void Close(FILE*& f) {
  if (f) std::fclose(f);
  f = nullptr;
}

// ---- Disassembly cursor over the sub CPU's program words ----
uint32_t gSubCursor;
uint32_t SubFetchWord() {
  // The address wraps within 24 bits at the read, while the cursor itself goes on counting.
  uint32_t w = Sub68kFetchWord(gSubCursor & 0xFFFFFF) & 0xFFFF;
  gSubCursor += 2;
  return w;
}
uint32_t SubFetchLong() {
  // The high word is read in a statement of its own. C++ does not fix the order in which the two
  // sides of | are evaluated, and each fetch moves the cursor.
  uint32_t hi = SubFetchWord();
  return hi << 16 | SubFetchWord();
}

uint32_t PeekOpcode(bool sub, uint32_t address) {
  return sub ? Sub68kFetchWord(address & 0xFFFFFF) & 0xFFFF : Main68kPeekWord(address & 0xFFFFFF) & 0xFFFF;
}

void WriteTraceLine(Instance& in, FILE* f, uint32_t address, const char* prefix) {
  // LogSubPc relies on this check and passes its file on even when it is not open. The line is not
  // built in that case.
  if (!f) return;
  std::string line = TraceLineText(in.Sub, address);
  std::fputs(prefix, f);
  std::fputs(line.c_str(), f);
  std::fputc('\n', f);
}

void UpdateListeners() {
  // A null listener stands for a switch that is off. All four slots are set from the flags each
  // time, so calling this again without a change asks for the same state.
  SetMain68kHookListener(HookConsumer::kTrace, InstructionTraceFlag ? TraceMainListener : nullptr);
  SetSub68kHookListener(HookConsumer::kTrace, InstructionTraceFlag ? TraceSubListener : nullptr);
  SetMain68kHookListener(HookConsumer::kAccessLog, AccessLogFlag ? AccessLogMainListener : nullptr);
  SetSub68kHookListener(HookConsumer::kAccessLog, AccessLogFlag ? AccessLogSubListener : nullptr);
}

void TraceInstruction(Instance& in, uint32_t address) {
  if (!InstructionTraceFlag || !in.Trace || !in.HitCounts) return;
  uint8_t& count = in.HitCounts[address & 0xFFFFFF];
  // The limit keeps a busy loop from filling the file: an instruction run 1000 times leaves 64
  // lines. It also stops the byte counter long before it could wrap.
  if (count >= 64) return;
  ++count;
  WriteTraceLine(in, in.Trace, address, "");
}

void StartTrace(Instance& in) {
  // A trace already running keeps its file and counters. If the file cannot be opened, no counters
  // are allocated and TraceInstruction stays silent, although the flag is on.
  if (in.Trace) return;
  in.Trace = OpenAppend(in.TraceName);
  if (!in.Trace) return;
  // The trailing parentheses set the 16 MB of counters to zero; without them their contents would
  // be indeterminate.
  in.HitCounts.reset(new uint8_t[1u << 24]());
  std::fputs("TRACE STARTED\n\n", in.Trace);
}

void StopTrace(Instance& in) {
  if (in.Trace) {
    std::fputs("\nTRACE STOPPED\n\n", in.Trace);
    Close(in.Trace);
  }
  in.HitCounts.reset();
}

void LoadRanges(Instance& in) {
  std::ifstream f(PathOf(in.RangeName), std::ios::binary);
  // Without a file the ranges stay as they were. If none were loaded before, Loaded is still false
  // and LogAccess returns at once.
  if (!f) return;
  // The grammar has twelve short items: a sane file is far below 64 KB.
  std::string text;
  char buffer[4096];
  while (f && text.size() < (1u << 16)) {
    f.read(buffer, sizeof buffer);
    // The last read usually falls short and sets the stream's fail state, yet gcount still gives
    // its bytes: a file of 5000 bytes arrives as 4096 and then 904.
    text.append(buffer, static_cast<size_t>(f.gcount()));
  }
  ParseAccessLogRanges(text.data(), text.size(), *in.Ranges);
}

void StartLog(Instance& in) {
  if (in.Log) return;
  in.Log = OpenAppend(in.LogName);
  if (in.Log) std::fputs("MEMORY ACCESS LOGGING STARTED\n\n", in.Log);
}

void StopLog(Instance& in) {
  if (!in.Log) return;
  std::fputs("\nMEMORY ACCESS LOGGING STOPPED\n\n", in.Log);
  Close(in.Log);
}

const char* KindText(CpuHookEvent e) {
  switch (e) {
    case CpuHookEvent::kReadByte: return "R08";
    case CpuHookEvent::kReadWord: return "R16";
    case CpuHookEvent::kReadLong: return "R32";
    case CpuHookEvent::kWriteByte: return "W08";
    case CpuHookEvent::kWriteWord: return "W16";
    case CpuHookEvent::kWriteLong: return "W32";
    default: return "";
  }
}

uint32_t SizeOf(CpuHookEvent e) {
  switch (e) {
    case CpuHookEvent::kReadByte:
    case CpuHookEvent::kWriteByte: return 1;
    case CpuHookEvent::kReadWord:
    case CpuHookEvent::kWriteWord: return 2;
    default: return 4;
  }
}

bool IsWrite(CpuHookEvent e) {
  return e == CpuHookEvent::kWriteByte || e == CpuHookEvent::kWriteWord || e == CpuHookEvent::kWriteLong;
}

// The instruction event runs once more for a one-shot hit, with access
// logging off meanwhile.
void ReplayInstruction(Instance& in, uint32_t pc) {
  // With the flag off, accesses reported during the replay return at the top of LogAccess and
  // cannot recurse. Setting it back to 1 at the end is right only because the caller got here with
  // the flag on.
  AccessLogFlag = 0;
  if (!in.Sub) {
    CpuHookRecord saved = Main68kHooks.Record;
    Main68kHooks.Record.Pc = pc;
    if (Main68kHooks.Active && Main68kHooks.Dispatch) Main68kHooks.Dispatch(CpuHookEvent::kExec);
    // The listeners get the record by reference, and LogAccess goes on to read the value from its
    // own reference after the replay, so the whole record is put back and not just Pc.
    Main68kHooks.Record = saved;
  } else {
    // The flag stays on after the replay. No file is opened here, so trace lines appear only if
    // the sub CPU's trace file is already open.
    InstructionTraceFlag = 1;
    UpdateListeners();
    CpuHookRecord saved = Sub68kHooks.Record;
    Sub68kHooks.Record.Pc = pc;
    if (Sub68kHooks.Active && Sub68kHooks.Dispatch) Sub68kHooks.Dispatch(CpuHookEvent::kExec);
    Sub68kHooks.Record = saved;
  }
  AccessLogFlag = 1;
}

void LogAccess(Instance& in, CpuHookEvent e, CpuHookRecord& r) {
  if (!AccessLogFlag || !in.Ranges->Loaded) return;
  const bool write = IsWrite(e);
  AccessLogEntry* group = write ? in.Ranges->Wr : in.Ranges->Rd;
  // Leaves early when no range is set for this direction, before the address is changed.
  if (!group[0].Used && !group[1].Used && !group[2].Used) return;
  const uint32_t n = SizeOf(e);
  uint32_t address = r.AccessAddress;
  const bool patchWrite = !in.Sub && e == CpuHookEvent::kWriteByte && r.Pc == 0;
  if (!in.Sub && e == CpuHookEvent::kWriteByte && address > 0xDFFFFF) {
    // Folds the upper addresses onto one bank: 0xE01234 becomes 0xFF1234, so that a range given in
    // that bank matches. The result also goes back into the record, where later readers see it.
    address |= 0xFF0000;
    r.AccessAddress = address;
  }
  const uint32_t pc = r.Pc;
  for (int i = 0; i < 3; ++i) {
    AccessLogEntry& entry = group[i];
    // All three entries are tried, so an access inside two overlapping ranges is written twice.
    if (!entry.Used || !AccessLogRangeMatches(entry, address, n)) continue;
    if (entry.Mode >= 4 && entry.Mode <= 7) {
      // Modes 4 to 7 act once. Masking turns 6 into 2, so the next hit is logged without a replay
      // until the ranges are loaded again.
      entry.Mode &= 3;
      ReplayInstruction(in, pc);
    }
    // Judged after the masking: modes 0 and 1 go to the access log, 2 and 3 to the trace file with
    // a "** " mark. A mode 5 entry has become 1 by now and goes to the log.
    const bool toTrace = entry.Mode > 1;
    FILE* f = toTrace ? in.Trace : in.Log;
    if (!f) continue;
    if (toTrace) std::fputs("** ", f);
    const uint32_t v = r.Value;
    if (patchWrite) {
      std::fprintf(f, "[GGWRITE] %s = %02X [%06X]\n", KindText(e), v & 0xFF, address);
    } else if (n == 4) {
      // The program counter is printed as bank and offset: 0x012345 reads [01:2345].
      std::fprintf(f, "[%02X:%04X] %s = %08X [%06X]\n", (pc >> 16) & 0xFF, pc & 0xFFFF, KindText(e), v, address);
    } else if (n == 2) {
      std::fprintf(f, "[%02X:%04X] %s = %04X [%06X]\n", (pc >> 16) & 0xFF, pc & 0xFFFF, KindText(e), v & 0xFFFF,
                   address);
    } else {
      std::fprintf(f, "[%02X:%04X] %s = %02X [%06X]\n", (pc >> 16) & 0xFF, pc & 0xFFFF, KindText(e), v & 0xFF,
                   address);
    }
  }
}

// The sub CPU's program-counter ranges.
void LogSubPc(uint32_t pc) {
  if (!AccessLogFlag || !SubAccessLogRanges.Loaded) return;
  for (AccessLogEntry& entry : SubAccessLogRanges.Pc) {
    if (!entry.Used) continue;
    // With bit 0 set the range is a stretch of execution: it opens when First is executed and
    // stays open until Last, wherever the code jumps in between. With the bit clear only the
    // address counts.
    if (entry.Mode & 1) {
      if (pc == entry.First) entry.Active = true;
      if (!entry.Active) continue;
    } else if (!(entry.First <= pc && pc <= entry.Last)) {
      continue;
    }
    if (entry.Mode >= 4 && entry.Mode <= 7) {
      entry.Mode &= 3;
      InstructionTraceFlag = 1;
      UpdateListeners();
    }
    const bool toTrace = entry.Mode > 1;
    FILE* f = toTrace ? gSub.Trace : gSub.Log;
    WriteTraceLine(gSub, f, pc, toTrace ? "** " : "");
    if (pc == entry.Last) {
      // Cleared after the line has been written, so the instruction at Last is still logged. The
      // blank line parts one run through the range from the next and is left out for a range of a
      // single address.
      entry.Active = false;
      if (f && entry.First != entry.Last) std::fputc('\n', f);
    }
  }
}

// ---- Range file scanning ----
struct Scanner {
  // The text is bounded by end and need not be null-terminated, so each read is preceded by a
  // check against end.
  const char* p;
  const char* end;
  void SkipSpace() {
    while (p < end && std::isspace(static_cast<unsigned char>(*p))) ++p;
  }
  bool Literal(const char* word) {
    size_t n = std::strlen(word);
    // The remaining length is tested before the comparison so that it cannot run past the text.
    // The position moves only on a match.
    if (static_cast<size_t>(end - p) < n || std::memcmp(p, word, n) != 0) return false;
    p += n;
    return true;
  }
  // A hexadecimal number as a formatted read takes it: optional sign, an
  // optional 0x, at least one digit; too large a number saturates.
  bool Hex(uint32_t& out) {
    SkipSpace();
    // Scans on a copy, so a failed read leaves p at the first character after the white space.
    const char* q = p;
    bool negative = false;
    if (q < end && (*q == '+' || *q == '-')) negative = *q++ == '-';
    // The prefix is skipped only when a hexadecimal digit follows. In "0x" alone the 0 is read as
    // the number and the x is left over.
    if (end - q >= 3 && q[0] == '0' && (q[1] == 'x' || q[1] == 'X') && std::isxdigit(static_cast<unsigned char>(q[2])))
      q += 2;
    uint64_t v = 0;
    const char* digits = q;
    while (q < end && std::isxdigit(static_cast<unsigned char>(*q))) {
      int c = std::tolower(static_cast<unsigned char>(*q));
      v = v * 16 + static_cast<uint64_t>(c <= '9' ? c - '0' : c - 'a' + 10);
      // Held just above the 32-bit range in each round, so that a long row of digits cannot
      // overflow the 64-bit value and come out small.
      if (v > 0xFFFFFFFFull) v = 0x100000000ull;
      ++q;
    }
    if (q == digits) return false;
    p = q;
    uint32_t value = v > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
    // A minus sign wraps modulo 2^32: "-10" gives 0xFFFFFFF0.
    out = negative ? 0u - value : value;
    return true;
  }
};

}  // namespace

int ParseAccessLogRanges(const char* text, size_t size, AccessLogRanges& out) {
  out = AccessLogRanges{};
  // Set before anything is read, so even an empty text counts as loaded; its ranges just match
  // nothing.
  out.Loaded = true;
  static const char* const kNames[4] = {"hook_pc", "hook_rd", "hook_wr", "hook_ppu"};
  AccessLogEntry* groups[4] = {out.Pc, out.Rd, out.Wr, out.Ppu};
  Scanner s{text, text + size};
  int items = 0;
  for (int g = 0; g < 4; ++g) {
    for (int i = 0; i < 3; ++i) {
      s.SkipSpace();
      char word[16];
      std::snprintf(word, sizeof word, "%s%d", kNames[g], i + 1);
      AccessLogEntry e;
      // The item is read into a local and stored only when complete, so a half-read entry never
      // reaches out. Since the order is fixed, a text without "hook_pc3" ends after two items and
      // its later lines are not read.
      if (!s.Literal(word) || !s.Hex(e.Mode) || !s.Hex(e.First) || !s.Hex(e.Last)) return items;
      e.Used = true;
      groups[g][i] = e;
      ++items;
    }
  }
  return items;
}

bool AccessLogRangeMatches(const AccessLogEntry& e, uint32_t address, uint32_t n) {
  if (!e.Used) return false;
  // The last byte touched, so n must be at least 1. A long at 0x00FFFE ends at 0x010001 and so
  // matches a plain range that starts at 0x010000.
  const uint32_t lastByte = address + n - 1;
  if (e.Mode & 1) return e.First <= lastByte && address <= e.Last;
  auto low = [](uint32_t x) { return x & 0xFFFFu; };
  auto high = [](uint32_t x) { return x & 0xFFFF0000u; };
  // Bank and offset must each fit: with First 0x001000 and Last 0x0210FF, address 0x011080
  // matches, while 0x012000 does not, though it lies between the two as plain numbers.
  return low(lastByte) >= low(e.First) && low(address) <= low(e.Last) && high(lastByte) >= high(e.First) &&
         high(address) <= high(e.Last);
}

std::string TraceLineText(bool sub, uint32_t address) {
  address &= 0xFFFFFF;
  M68kContext c;
  // The registers are those of the CPU at the time of the call, whichever address is asked for.
  if (sub) Sub68kGetState(&c);
  else M68kGetState(&c);
  const uint32_t op = PeekOpcode(sub, address);
  const char* text;
  if (sub) {
    uint32_t saved = gSubCursor;
    gSubCursor = address;
    text = Disassemble68000(SubFetchWord, SubFetchLong, true, address);
    gSubCursor = saved;
  } else {
    uint32_t saved = Main68kDisasmCursor;
    // The main CPU's cursor is a shared variable, so its value is restored for whoever else is
    // disassembling with it.
    Main68kDisasmCursor = address;
    text = Disassemble68000(Main68kDisasmFetchWord, Main68kDisasmFetchLong, true, address);
    Main68kDisasmCursor = saved;
  }
  char line[512];
  // snprintf returns the length the full text needs, and n is the offset of the next piece. With a
  // text of up to 33 characters this part takes 49, the registers add 192 and the flags 5, well
  // within the 512.
  int n = std::snprintf(line, sizeof line, "%02X:%04X  %02X %02X  %-33s", address >> 16, address & 0xFFFF, op >> 8,
                        op & 0xFF, text);
  n += std::snprintf(line + n, sizeof line - static_cast<size_t>(n),
                     "A0=%.8X A1=%.8X A2=%.8X A3=%.8X A4=%.8X A5=%.8X A6=%.8X A7=%.8X D0=%.8X "
                     "D1=%.8X D2=%.8X D3=%.8X D4=%.8X D5=%.8X D6=%.8X D7=%.8X ",
                     c.A[0], c.A[1], c.A[2], c.A[3], c.A[4], c.A[5], c.A[6], c.A[7], c.D[0], c.D[1], c.D[2], c.D[3],
                     c.D[4], c.D[5], c.D[6], c.D[7]);
  const uint32_t sr = c.Sr;
  // A capital letter marks a set flag: a status of 0x14 reads "XnZvc".
  std::snprintf(line + n, sizeof line - static_cast<size_t>(n), "%c%c%c%c%c", sr & 0x10 ? 'X' : 'x',
                sr & 0x08 ? 'N' : 'n', sr & 0x04 ? 'Z' : 'z', sr & 0x02 ? 'V' : 'v', sr & 0x01 ? 'C' : 'c');
  return line;
}

void TraceMainListener(CpuHookEvent e, CpuHookRecord& r) {
  if (e == CpuHookEvent::kExec) TraceInstruction(gMain, r.Pc);
}
void TraceSubListener(CpuHookEvent e, CpuHookRecord& r) {
  if (e == CpuHookEvent::kExec) TraceInstruction(gSub, r.Pc);
}
void AccessLogMainListener(CpuHookEvent e, CpuHookRecord& r) {
  // Executed instructions are dropped here; the program-counter ranges are applied to the sub CPU
  // alone.
  if (e != CpuHookEvent::kExec) LogAccess(gMain, e, r);
}
void AccessLogSubListener(CpuHookEvent e, CpuHookRecord& r) {
  if (e == CpuHookEvent::kExec) LogSubPc(r.Pc);
  else LogAccess(gSub, e, r);
}

int ToggleInstructionTrace() {
  InstructionTraceFlag = !InstructionTraceFlag;
  if (InstructionTraceFlag) {
    StartTrace(gMain);
    // Checked only at this moment: if the CD side starts later, its trace stays closed until the
    // switch is turned off and on again.
    if (SystemFlags.CdStarted) StartTrace(gSub);
  } else {
    StopTrace(gMain);
    StopTrace(gSub);
  }
  UpdateListeners();
  DebugToolMessage(std::string("Instruction logging ") + (InstructionTraceFlag ? "start" : "end") + "ed");
  return 1;
}

int ToggleAccessLog() {
  AccessLogFlag = !AccessLogFlag;
  if (AccessLogFlag) {
    // The range files are read at each start, so edits take effect and one-shot modes are armed
    // again without leaving the program.
    LoadRanges(gMain);
    LoadRanges(gSub);
    StartLog(gMain);
    if (SystemFlags.CdStarted) StartLog(gSub);
  } else {
    StopLog(gMain);
    // Called whether or not the sub CPU's log was opened; StopLog returns at once when there is no
    // file.
    StopLog(gSub);
  }
  UpdateListeners();
  DebugToolMessage(std::string("RAM logging ") + (AccessLogFlag ? "start" : "end") + "ed");
  return 1;
}

void StopTraceAndLogging() {
  InstructionTraceFlag = 0;
  AccessLogFlag = 0;
  StopTrace(gMain);
  StopTrace(gSub);
  StopLog(gMain);
  StopLog(gSub);
  // Emptying the ranges also clears Loaded, so nothing matches until a range file is loaded again.
  MainAccessLogRanges = AccessLogRanges{};
  SubAccessLogRanges = AccessLogRanges{};
  UpdateListeners();
}
