/*
 * Keeps a list of console addresses with their last read values and turns it to and from
 * tab-separated text for watch files. Rows enter through AddEntryStored, which refuses duplicates
 * when appending, reads the current value, reports the new count and sets RamWatchChanged. That
 * flag decides whether clearing the list first asks to save; a finished load or save resets it.
 * The edit dialog's path parses its boxes, then stores one row, a range or a step series at
 * RamWatchEditIndex. Window hooks are tested for null before use, so the list also works with its
 * window closed.
 */
#include "tools/ram_watch.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>

#include "core/rom.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/system.h"
#include "tools/tools.h"
#include "host/file_dialog.h"
#include "host/host_platform.h"
#include "tools/address_map.h"
#include "tools/file_output.h"

std::vector<RamWatchEntry> RamWatches;
RamWatchEntry RamWatchPending;
std::string RamWatchCurrentFile;
bool RamWatchChanged;
int RamWatchEditIndex;
RamWatchWindowHooks RamWatchWindow;
bool RamWatchWindowOpen;
bool (*RamWatchAskName)(std::string& name);
const char* const kRamWatchSeparatorNote = "----------------------------";

namespace {

constexpr size_t kLineLimit = 1023;
constexpr size_t kNoteLimit = 79;

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  // Longer text is cut to 1199 characters and a terminator, so an overlong name or note shortens
  // the result.
  char buf[1200];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  return buf;
}

void ItemCountChanged() {
  if (RamWatchWindowOpen && RamWatchWindow.SetItemCount) RamWatchWindow.SetItemCount(static_cast<int>(RamWatches.size()));
}

// Adds or replaces; true when stored.
bool AddEntryStored(int index, const RamWatchEntry& entry, const std::string* note) {
  const int count = static_cast<int>(RamWatches.size());
  // An index equal to the count appends, a smaller one replaces that row. With three rows, 0 to 2
  // replace, 3 appends and 4 is refused.
  if (index < 0 || index > count) return false;
  // The row is built apart from the list before anything changes, so entry and note may refer to a
  // row already in it.
  RamWatchEntry e;
  e.Address = entry.Address;
  e.Size = entry.Size;
  e.Type = entry.Type;
  e.WrongEndian = entry.WrongEndian;
  e.HasNote = note != nullptr;
  if (note) e.Note = *note;
  e.CachedValue = RamReadValue(e.Address, RamWatchValueBytes(e.Size));
  if (index == count) {
    // Only appending looks for duplicates and the size limit; replacing a row does neither.
    if (!RamWatchIsNew(entry) || count >= kRamWatchMax) return false;
    RamWatches.push_back(std::move(e));
  } else {
    RamWatches[static_cast<size_t>(index)] = std::move(e);
  }
  ItemCountChanged();
  RamWatchChanged = true;
  return true;
}

// The address check and store of the edit dialog: {valid, stored}.
struct StoreResult {
  // valid tells whether the address was accepted, stored whether the list took the row. Appending
  // a duplicate gives {true, false}, which is not an address error.
  bool valid, stored;
};
StoreResult StoreEntry(uint32_t address, const RamWatchEntry& entry, const std::string& note) {
  // Addresses with FF in the top byte are folded to 24 bits, so FFFF0000 is stored as 00FF0000 and
  // compares equal to a row entered in the short form.
  if (address > 0xFEFFFFFFu) address &= 0x00FFFFFFu;
  if (!RamIsValidAddress(address)) return {false, false};
  RamWatchEntry e = entry;
  e.Address = address;
  return {true, AddEntryStored(RamWatchEditIndex, e, &note)};
}

// A "%x"/"%d" scan limited to width characters: blanks, a sign, digits.
bool ScanLimited(const std::string& s, size_t& i, bool hex, size_t width, int64_t& out) {
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n' || s[i] == '\v' || s[i] == '\f')) ++i;
  // The sign counts towards the width, the blanks skipped above do not. With width 5, "-12345"
  // yields -1234 and leaves i on the 5.
  size_t used = 0;
  bool neg = false;
  if (i < s.size() && used < width && (s[i] == '-' || s[i] == '+')) {
    neg = s[i] == '-';
    ++i, ++used;
  }
  uint64_t v = 0;
  bool any = false;
  while (i < s.size() && used < width) {
    const char c = s[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    // The mask keeps 32 bits, so a number that is too large wraps: decimal 4294967297 becomes 1.
    v = (v * (hex ? 16 : 10) + static_cast<uint64_t>(d)) & 0xFFFFFFFFull;
    any = true;
    ++i, ++used;
  }
  if (!any) return false;
  out = neg ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
  return true;
}

// One watch row of a file: "%*05X%*c%08X%*c%c%*c%c%*c%d".
bool ParseRow(const std::string& line, RamWatchEntry& e) {
  // In a row holding 00000, 00FF0000, w, u, 0 and a note, parted by tabs, i stands at 5 after the
  // row number and at 14 after the address; the size and type letters are at 15 and 17. The row
  // number is read only to get past it.
  size_t i = 0;
  int64_t v;
  if (!ScanLimited(line, i, true, 5, v)) return false;
  if (i >= line.size()) return false;
  ++i;
  if (!ScanLimited(line, i, true, 8, v)) return false;
  e.Address = static_cast<uint32_t>(v);
  if (i + 1 >= line.size()) return false;
  e.Size = line[i + 1];
  i += 2;
  if (i + 1 >= line.size()) return false;
  e.Type = line[i + 1];
  i += 2;
  e.WrongEndian = 0;  // read, then always cleared
  return true;
}

bool LoadFile(const std::string& name, bool replace, bool fromRecent, int recentSlot) {
  // Clearing may ask to save, and Cancel there ends the load with the list as it was.
  if (replace && !RamWatchClear()) return false;
  std::string text;
  if (!ReadWholeFile(ResolveProgramPath(name), text)) {
    if (!fromRecent) {
      HostMessageBox("Error opening file.", "ERROR", kMbOk);
      return false;
    }
    // OK drops the unreadable file from the recent list, Cancel keeps it. If it was in slot 0,
    // slot 1 moves up, because RamWatchAutoLoad looks only at slot 0.
    if (HostMessageBox("Error opening file.", "ERROR", kMbOkCancel) == kIdOk) {
      RecentWatches[recentSlot].clear();
      if (recentSlot == 0 && kRecentWatchCount > 1 && !RecentWatches[1].empty()) {
        RecentWatches[0] = RecentWatches[1];
        RecentWatches[1].clear();
      }
      if (RamWatchWindow.RecentChanged) RamWatchWindow.RecentChanged();
    }
    return false;
  }
  RamWatchReadText(text);
  ItemCountChanged();
  RamWatchCurrentFile = name;
  RamWatchAddRecent(name);
  // Must follow the reading, since each row added sets the flag and a freshly loaded list would
  // otherwise ask to be saved.
  RamWatchChanged = false;
  return true;
}

std::vector<FileFilter> WatchFilter() { return {{"KIVo Watchlist", "*.wch"}, {"All Files", "*.*"}}; }

}  // namespace

// The letter S in both fields is what marks a separator: RamWatchIsNew then accepts repeats and
// RamWatchValueText leaves the value blank.
RamWatchEntry RamWatchSeparator() {
  RamWatchEntry e;
  e.Address = 0;
  e.Size = 'S';
  e.Type = 'S';
  e.HasNote = true;
  e.Note = kRamWatchSeparatorNote;
  return e;
}

// Any letter but d and w counts as one byte, so a separator is read like a byte watch at address
// 0.
int RamWatchValueBytes(char size) { return size == 'd' ? 4 : size == 'w' ? 2 : 1; }

bool RamWatchAddEntry(int index, const RamWatchEntry& entry, const std::string* note) {
  return AddEntryStored(index, entry, note);
}

// Address, size and type together identify a watch, so one address may be listed both as a byte
// and as a word; notes play no part. Finding a match also raises an open window, which makes this
// more than a plain test.
bool RamWatchIsNew(const RamWatchEntry& entry) {
  if (entry.Size == 'S' && entry.Type == 'S') return true;
  for (const RamWatchEntry& w : RamWatches) {
    if (w.Address == entry.Address && w.Size == entry.Size && w.Type == entry.Type) {
      if (RamWatchWindowOpen && RamWatchWindow.BringToFront) RamWatchWindow.BringToFront();
      return false;
    }
  }
  return true;
}

// True means only that the address was valid; the entry may still have been turned down as a
// duplicate or by a full list.
bool RamWatchStoreEntry(uint32_t address, const RamWatchEntry& entry, const std::string& note) {
  return StoreEntry(address, entry, note).valid;
}

void RamWatchRemoveEntry(int index) {
  if (index < 0 || index >= static_cast<int>(RamWatches.size())) return;
  RamWatches.erase(RamWatches.begin() + index);
  ItemCountChanged();
  RamWatchChanged = true;
}

void RamWatchUpdateValues() {
  const int count = static_cast<int>(RamWatches.size());
  // All rows are re-read and marked before the window is consulted, so the cached values stay
  // current even when nothing can be redrawn.
  std::vector<bool> marked(static_cast<size_t>(count), false);
  for (int i = 0; i < count; ++i) {
    RamWatchEntry& w = RamWatches[static_cast<size_t>(i)];
    const uint32_t v = RamReadValue(w.Address, RamWatchValueBytes(w.Size));
    if (v != w.CachedValue) {
      w.CachedValue = v;
      marked[static_cast<size_t>(i)] = true;
    }
  }
  if (!RamWatchWindowOpen || !RamWatchWindow.RedrawRows) return;
  const int top = RamWatchWindow.TopRow ? RamWatchWindow.TopRow() : 0;
  int last = top + (RamWatchWindow.RowsPerPage ? RamWatchWindow.RowsPerPage() : count);
  // The page may reach beyond the list, so its end is held to the last row, which keeps the index
  // into marked in range. An empty list gives -1 and the loop does not run.
  if (last > count - 1) last = count - 1;
  for (int i = top < 0 ? 0 : top; i <= last;) {
    if (!marked[static_cast<size_t>(i)]) {
      ++i;
      continue;
    }
    // Neighbouring marked rows share one redraw: with rows 2, 3 and 5 changed on the page, the
    // calls are (2, 3) and (5, 5).
    int j = i;
    while (j + 1 <= last && marked[static_cast<size_t>(j + 1)]) ++j;
    RamWatchWindow.RedrawRows(i, j);
    i = j + 1;
  }
}

// True means the caller may go on: nothing to save, No chosen, or a save that succeeded. Cancel, a
// dismissed file dialog and a failed write give false, so unsaved watches are not dropped.
bool RamWatchAskSave() {
  if (!RamWatchChanged) return true;
  const int answer = HostMessageBox("Save Changes?", "Ram Watch", kMbYesNoCancel);
  if (answer == kIdCancel) return false;
  if (answer == kIdYes) return RamWatchSave();
  return true;
}

bool RamWatchClear() {
  if (!RamWatchAskSave()) return false;
  RamWatches.clear();
  ItemCountChanged();
  RamWatchChanged = false;
  // With no current file, the next save asks for a name instead of overwriting the file the old
  // list came from.
  RamWatchCurrentFile.clear();
  return true;
}

bool RamWatchLoadFile(const std::string& name, bool replace) { return LoadFile(name, replace, false, 0); }

bool RamWatchLoadRecent(int slot) {
  if (slot < 0 || slot >= kRecentWatchCount || RecentWatches[slot].empty()) return false;
  if (!RamWatchClear()) return false;
  // The copy is needed because RamWatchAddRecent takes a reference and overwrites the slots while
  // shifting them.
  const std::string name = RecentWatches[slot];
  RamWatchAddRecent(name);
  int top = 0;
  for (int s = 0; s < kRecentWatchCount; ++s)
    if (RecentWatches[s] == name) {
      top = s;
      break;
    }
  // The list was already cleared above, so replace is false; top tells a failed load which slot to
  // drop.
  return LoadFile(name, false, true, top);
}

bool RamWatchWriteFile(const std::string& name, std::string* why) {
  return WriteFileReplacing(ResolveProgramPath(name), RamWatchFileText(), why);
}

namespace {
// The error box of a failed write names the file and the reason.
void WatchWriteFailed(const std::string& name, const std::string& why) {
  HostMessageBox("Error writing file.\n" + ResolveProgramPath(name) + ": " + why, "ERROR", kMbOk | kMbIconError);
}
}  // namespace

bool RamWatchSave() {
  if (!RamWatchChanged) return true;
  if (RamWatchCurrentFile.empty()) return RamWatchSaveAs();
  std::string why;
  if (!RamWatchWriteFile(RamWatchCurrentFile, &why)) {
    WatchWriteFailed(RamWatchCurrentFile, why);
    return false;
  }
  RamWatchChanged = false;
  return true;
}

bool RamWatchSaveAs() {
  std::string name = RomName + ".wch";
  FileDialogRequest request;
  request.Title = "Save Watches";
  request.Filter = WatchFilter();
  request.DefaultExtension = "wch";
  request.InitialFolder = ProgramFolder;
  if (!SaveFileDialog(name, request)) return false;
  RamWatchCurrentFile = name;
  RamWatchAddRecent(name);
  std::string why;
  if (!RamWatchWriteFile(name, &why)) {
    WatchWriteFailed(name, why);
    return false;
  }
  RamWatchChanged = false;
  return true;
}

bool RamWatchOpenDialog(bool replace) {
  std::string name = RomName + ".wch";
  FileDialogRequest request;
  request.Title = "Load Watches";
  request.Filter = WatchFilter();
  request.DefaultExtension = "wch";
  request.InitialFolder = WatchPath;
  if (!OpenFileDialog(name, request)) return false;
  return RamWatchLoadFile(name, replace);
}

void RamWatchAddRecent(const std::string& name) {
  // A new name pushes out the last slot, a known one only leaves its old place. From A B C D E,
  // adding C gives C A B D E, and adding F gives F A B C D.
  int at = kRecentWatchCount - 1;
  for (int s = 0; s < kRecentWatchCount; ++s)
    if (!RecentWatches[s].empty() && RecentWatches[s] == name) {
      at = s;
      break;
    }
  for (int s = at; s > 0; --s) RecentWatches[s] = RecentWatches[s - 1];
  RecentWatches[0] = name;
  if (RamWatchWindow.RecentChanged) RamWatchWindow.RecentChanged();
}

std::vector<RamWatchRecentItem> RamWatchRecentMenu() {
  std::vector<RamWatchRecentItem> items;
  for (int s = 0; s < kRecentWatchCount; ++s) {
    const std::string& n = RecentWatches[s];
    // Empty slots are skipped without renumbering, so Id minus 600 is still the slot: slot 2 gets
    // id 602 and a text starting with "&3.".
    if (n.empty()) continue;
    const std::string shown = n.size() >= 128 ? n.substr(n.size() - 127) : n;
    items.push_back({600 + s, Format("&%d. %s", s + 1, shown.c_str())});
  }
  return items;
}

// The result follows the moved watch: row 4 moved up returns 3. Row 0 and marks outside the list
// come back unchanged and leave RamWatchChanged alone.
int RamWatchMoveUp(int mark) {
  if (mark <= 0 || mark >= static_cast<int>(RamWatches.size())) return mark;
  std::swap(RamWatches[static_cast<size_t>(mark)], RamWatches[static_cast<size_t>(mark - 1)]);
  RamWatchChanged = true;
  return mark - 1;
}

int RamWatchMoveDown(int mark) {
  if (mark < 0 || mark >= static_cast<int>(RamWatches.size()) - 1) return mark;
  std::swap(RamWatches[static_cast<size_t>(mark)], RamWatches[static_cast<size_t>(mark + 1)]);
  RamWatchChanged = true;
  return mark + 1;
}

std::string RamWatchFileText() {
  std::string out;
  out += SystemFlags.CdStarted ? '1' : SystemFlags.Started32x ? '2' : '0';
  out += '\n';
  out += Format("%d\n", static_cast<int>(RamWatches.size()));
  int row = 0;
  for (const RamWatchEntry& w : RamWatches) {
    // The mask holds the row number to five hex digits, the width ParseRow reads.
    out += Format("%05X%c%08X%c%c%c%c%c%d%c", row++ & 0xFFFFF, '\t', w.Address, '\t', w.Size, '\t', w.Type, '\t',
                  w.WrongEndian, '\t');
    // Appended outside Format, so the limit of that buffer does not apply to the note.
    out += w.Note;
    out += '\n';
  }
  return out;
}

void RamWatchReadText(const std::string& text) {
  size_t at = 0;
  // The next line with its line feed, at most kLineLimit characters of it.
  auto nextLine = [&](std::string& line) {
    if (at >= text.size()) return false;
    size_t end = text.find('\n', at);
    const size_t stop = end == std::string::npos ? text.size() : end + 1;
    line = text.substr(at, stop - at);
    // An overlong line is cut, but at still moves past its real end, so the remainder is not taken
    // for another row.
    if (line.size() > kLineLimit) line = line.substr(0, kLineLimit);
    at = stop;
    return true;
  };
  std::string line;
  if (!nextLine(line)) return;
  const char device = line.empty() ? 0 : line[0];
  const char* name = device == '1' ? "SegaCD" : device == '2' ? "32X" : nullptr;
  if (name && !(device == '1' ? SystemFlags.CdStarted : SystemFlags.Started32x))
    HostMessageBox(Format("Warning: %s not started. \nWatches for %s addresses will be ignored.", name, name),
                   "Possible Device Mismatch", kMbOk);
  if (!nextLine(line)) return;
  size_t i = 0;
  int64_t count = 0;
  // Width 11 has room for a sign and ten digits. A line that is no number, or a negative count,
  // gives no rows.
  if (!ScanLimited(line, i, false, 11, count)) count = 0;
  for (int64_t row = 0; row < count;) {
    if (!nextLine(line)) break;
    // Blank lines do not use up the count, whereas a row that fails to parse does.
    if (line == "\n") continue;
    ++row;
    RamWatchEntry e;
    if (!ParseRow(line, e)) continue;
    std::string note;
    const size_t tab = line.rfind('\t');
    if (tab != std::string::npos) {
      note = line.substr(tab + 1);
      const size_t lf = note.rfind('\n');
      if (lf != std::string::npos) note.erase(lf);
    }
    AddEntryStored(static_cast<int>(RamWatches.size()), e, &note);
  }
}

std::string RamWatchValueText(const RamWatchEntry& w) {
  if (w.Size == 'S' && w.Type == 'S') return "";
  const int n = RamWatchValueBytes(w.Size);
  const uint32_t v = w.CachedValue;
  switch (w.Type) {
    case 's': {
      // The cast to the watch's width brings out the sign: a cached FF shows as -1 for a byte but
      // as 255 for a word.
      const int32_t s = n == 1 ? static_cast<int8_t>(v) : n == 2 ? static_cast<int16_t>(v) : static_cast<int32_t>(v);
      return Format("%d", s);
    }
    case 'u': return Format("%u", n == 1 ? v & 0xFF : n == 2 ? v & 0xFFFF : v);
    default:
      if (n == 4) return Format("%08X", v);
      if (n == 2) return Format("%04X", v & 0xFFFF);
      return Format("%02X", v & 0xFF);
  }
}

uint32_t RamWatchReadNumber(const std::string& text, int n, bool hex) {
  std::string t = text.substr(0, 1023);
  // The last n characters are kept, so 12345 with n = 4 reads as 2345. An empty box gives 0
  // without a message, which RamWatchEditOk takes as an unused length or step.
  if (t.size() > static_cast<size_t>(n)) t = t.substr(t.size() - static_cast<size_t>(n));
  for (char& c : t)
    if (c == 'O' || c == 'o') c = '0';
  if (t.empty()) return 0;
  size_t i = 0;
  int64_t v;
  if (!ScanLimited(t, i, hex, 8, v)) {
    HostMessageBox("Could not recognize input as a number: \"" + t + "\"", "ERROR", kMbOk);
    return 0;
  }
  return static_cast<uint32_t>(v);
}

bool RamWatchEditOk(const RamWatchEditFields& f) {
  if (!f.Size || !f.Type) {
    std::string msg = "Error:";
    if (!f.Size) msg += " Size must be specified.";
    if (!f.Type) msg += " Type must be specified.";
    HostMessageBox(msg, "ERROR", kMbOk);
    return false;
  }
  const uint32_t address = RamWatchReadNumber(f.Address, 8, true);
  const uint32_t length = RamWatchReadNumber(f.Length, 4, false);
  const uint32_t offset = RamWatchReadNumber(f.Offset, 4, false);
  const uint32_t step = RamWatchReadNumber(f.Step, 4, false);
  const int32_t stepCount = static_cast<int32_t>(RamWatchReadNumber(f.StepCount, 4, false));
  const std::string note = f.Note.substr(0, kNoteLimit);
  const uint32_t n = static_cast<uint32_t>(RamWatchValueBytes(f.Size));
  RamWatchEntry e;
  e.Size = f.Size;
  e.Type = f.Type;
  auto full = [] { return RamWatches.size() >= static_cast<size_t>(kRamWatchMax); };
  // A length takes precedence over offset and step. Length 8 with size w stores the addresses at
  // 0, 2, 4 and 6 and adds [0], [2], [4] and [6] to the note.
  if (length != 0) {
    // k has 64 bits so that the loop ends for huge lengths too: -1 in the box reads as 4294967295,
    // and a 32-bit k stepping by 2 would wrap to 0 before reaching it.
    for (uint64_t k = 0; k < length; k += n) {
      const uint32_t a = address + static_cast<uint32_t>(k);
      const StoreResult r = StoreEntry(a, e, Format("%s [%d]", note.c_str(), static_cast<int>(k)));
      if (!r.valid) {
        HostMessageBox(Format("Invalid Address: %X (%#X in range)", a, static_cast<unsigned>(k)), "ERROR",
                       kMbOk | kMbIconError);
        break;
      }
      // When appending, a duplicate must leave the index equal to the count, or the next address
      // would be refused.
      if (r.stored) ++RamWatchEditIndex;
      if (full()) break;  // a full list takes nothing more
    }
  } else if (step == 0) {
    const uint32_t a = address + offset;
    if (!StoreEntry(a, e, note).valid) HostMessageBox(Format("Invalid Address: %X", a), "ERROR", kMbOk | kMbIconError);
  } else if (stepCount > 0) {
    for (int32_t j = 0; j < stepCount; ++j) {
      // Address FF0000, offset 4, step 16 and count 3 give FF0004, FF0014 and FF0024.
      const uint32_t a = address + offset + static_cast<uint32_t>(j) * step;
      const StoreResult r = StoreEntry(a, e, Format("%s [step %d]", note.c_str(), j));
      if (!r.valid) {
        HostMessageBox(Format("Invalid Address: %X (step number %d)", a, j), "ERROR", kMbOk | kMbIconError);
        break;
      }
      if (r.stored) ++RamWatchEditIndex;
      if (full()) break;
    }
  }
  // Also reached after an invalid address: the message was shown, and rows stored before it stay.
  return true;
}

bool RamWatchNameOk(const std::string& name) {
  const std::string note = name.substr(0, kNoteLimit);
  return AddEntryStored(static_cast<int>(RamWatches.size()), RamWatchPending, &note);
}

bool RamWatchAddWithName(const RamWatchEntry& entry) {
  // Tested before the prompt, so no name is asked for a watch that already exists.
  if (!RamWatchIsNew(entry)) return false;
  RamWatchPending = entry;
  RamWatchPending.HasNote = false;
  RamWatchPending.Note.clear();
  RamWatchPending.CachedValue = RamReadValue(entry.Address, RamWatchValueBytes(entry.Size));
  const size_t before = RamWatches.size();
  std::string name;
  if (!RamWatchAskName || !RamWatchAskName(name)) return false;
  RamWatchNameOk(name);
  return RamWatches.size() > before;
}

bool RamWatchAutoLoad() {
  if (!AutoLoadWatches || RamWatchWindowOpen || RecentWatches[0].empty()) return false;
  // The result does not depend on the load, so the window is asked for even when the file could
  // not be read.
  RamWatchLoadRecent(0);
  return true;
}
