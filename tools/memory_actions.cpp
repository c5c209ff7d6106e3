/*
 * Turns a chosen address or a hex editor selection into something that acts on the running
 * machine: held values, breakpoints, or a jump to a region. Values are held in two ways: RAM items
 * become raw two-byte codes in the shared PatchCodes table, and selected bytes become entries in
 * HexLockedBytes. Both rest on the CPU write listeners here, which put the held bytes back after a
 * write. The functions here that add or remove a held value finish with UpdateToolWriteListening,
 * because the listeners are registered only while something needs them.
 */
#include "tools/memory_actions.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "core/memory.h"
#include "debug/debugger.h"
#include "debug/hooks.h"
#include "host/host_platform.h"
#include "host/osd.h"
#include "tools/address_map.h"
#include "tools/patch_codes.h"
#include "tools/tool_windows.h"

namespace {

constexpr int kRam68kRegion = 1;
constexpr int kRamZ80Region = 2;

std::string Hex(const char* format, uint32_t a, uint32_t b = 0) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, a, b);
  return buf;
}

// A letter other than 'd' or 'w' counts as a byte.
int SizeBytes(char size) { return size == 'd' ? 4 : size == 'w' ? 2 : 1; }

// The raw codes' addresses for an item; empty when it cannot be held.
std::vector<uint32_t> CodeAddresses(uint32_t address, char size, std::string& error) {
  // The bounds test and the codes built below both use the cut address; the message shows the
  // address as it was given.
  const uint32_t a = CutConsoleAddress(address);
  const uint32_t n = static_cast<uint32_t>(SizeBytes(size));
  if (a < 0xFF0000 || a > 0xFFFFFF) {
    error = Hex("Patch codes can only hold 68000 RAM (FF0000-FFFFFF); %08X is not in it.", address);
    return {};
  }
  // A code covers two bytes, so one starting at FFFFFF would run off the end; starting at FFFFFE
  // it still holds the byte asked for.
  if (n == 1) return {a == 0xFFFFFF ? a - 1 : a};
  // Only sizes 2 and 4 get here. A 4-byte item at FFFFFC ends exactly at FFFFFF and passes; at
  // FFFFFD its last byte would be 1000000 and it is refused.
  if (a + n - 1 > 0xFFFFFF) {
    error = Hex("The item at %06X reaches past the end of 68000 RAM.", a);
    return {};
  }
  std::vector<uint32_t> out;
  // One code per two bytes: a 'd' item at FF0010 yields FF0010 and FF0012.
  for (uint32_t i = 0; i < n; i += 2) out.push_back(a + i);
  return out;
}

// The value is read at this moment, so the code freezes what RAM holds now. Bytes 12 34 at FF0010
// give "FF0010:1234", eleven characters, a length that PatchDialogLine accepts and PatchParseCode
// can read.
std::string CodeAt(uint32_t a) { return Hex("%06X:%04X", a, RamReadValue(a, 2)); }

// The active record that holds the two bytes at a, or -1.
int ActiveCodeAt(uint32_t a) {
  // Searches the whole table rather than stopping at PatchCodeCount. The address must match
  // exactly: a code at FF0011 also covers one byte of an item at FF0010, but does not count as
  // holding it.
  for (int i = 0; i < kPatchCodeMax; ++i) {
    const PatchCode& p = PatchCodes[i];
    if (!p.Code.empty() && p.Enabled && p.Size == 2 && p.Address == static_cast<int32_t>(a)) return i;
  }
  return -1;
}

// PatchCodeCount is the index of the last enabled record plus one, not the number of enabled
// records: with only records 0 and 5 enabled it is 6. Loops bounded by it must therefore still
// test Enabled.
void RecountActive() {
  PatchCodeCount = 0;
  for (int i = 0; i < kPatchCodeMax; ++i)
    if (PatchCodes[i].Enabled) PatchCodeCount = i + 1;
}

// Removes record i, keeping the records without gaps.
void RemoveRecord(int i) {
  // Records after i move down one place, so an index or reference taken before this call may name
  // another record afterwards. PatchSaveFile relies on the front being filled, since it looks at
  // record 0 to tell whether there is anything to save.
  for (int k = i; k + 1 < kPatchCodeMax; ++k) PatchCodes[k] = PatchCodes[k + 1];
  PatchCodes[kPatchCodeMax - 1] = PatchCode{};
  RecountActive();
  UpdateToolWriteListening();
}

// The open dialog's selected lines whose code holds the two bytes at a.
void RemoveDialogLinesAt(uint32_t a) {
  auto& lines = PatchDialogLines;
  lines.erase(std::remove_if(lines.begin(), lines.end(),
                             [a](const PatchListLine& l) {
                               // Lines that are not ticked stay, just as ActiveCodeAt passes over
                               // records that are not enabled.
                               if (!l.Selected) return false;
                               PatchCode p;
                               // The code ends at the first blank. Without a blank, find returns
                               // npos and substr takes the whole text.
                               PatchParseCode(l.Text.substr(0, l.Text.find(' ')), p);
                               return p.Size == 2 && p.Address == static_cast<int32_t>(a);
                             }),
              lines.end());
}

std::string CommentFor(uint32_t address, const std::string& note) {
  std::string c = note.empty() ? Hex("RAM %06X", CutConsoleAddress(address)) : note;
  // The same limit as kCommentLimit in tools/patch_codes.cpp.
  if (c.size() > 239) c.resize(239);
  return c;
}

// ---- Locked bytes ----
// The 68000 writes by console address: its work RAM and the Z80 RAM window.
void MainWriteListener(CpuHookEvent event, CpuHookRecord& record) {
  // Byte count of the write; events that are not writes leave through the default case.
  uint32_t n;
  switch (event) {
    case CpuHookEvent::kWriteByte: n = 1; break;
    case CpuHookEvent::kWriteWord: n = 2; break;
    case CpuHookEvent::kWriteLong: n = 4; break;
    default: return;
  }
  const uint32_t a = record.AccessAddress & 0xFFFFFF;
  // The 68000 writes work RAM itself, past the bus routines that re-apply
  // the patch codes after other writes; they are re-applied here.
  if (a >= 0xFF0000) PatchFilterRamWrite(a, static_cast<int>(n));
  // Work RAM repeats every 64 KB from E00000 up, so the low 16 bits give the offset: a write to
  // E01234 lands on 1234. The locked bytes are put back after the patch codes, so for a byte held
  // by both the locked value is left standing.
  if (a >= 0xE00000) {
    const uint32_t o = a & 0xFFFF;
    // The host holds work RAM as byte-swapped words: a byte write lands on
    // o ^ 1; word and long writes (even addresses) cover their own offsets.
    if (n == 1) HexReapplyLockedBytes(Main68kRam, o ^ 1, o ^ 1);
    else HexReapplyLockedBytes(Main68kRam, o & ~1u, std::min<uint32_t>((o & ~1u) + n - 1, kMain68kRamSize - 1));
  } else if (a >= 0xA00000 && a <= 0xA03FFF) {
    // The window shows the 8 KB twice: A02010 and A00010 both give offset 10. The end is capped so
    // that a write at the last byte stays inside the buffer.
    const uint32_t o = a & 0x1FFF;
    HexReapplyLockedBytes(Z80Ram, o, std::min<uint32_t>(o + n - 1, kZ80RamSize - 1));
  }
}

// The Z80 writes its RAM at 0x0000-0x3FFF (the second 8 KB a mirror).
void Z80WriteListener(CpuHookEvent event, uint32_t address, uint32_t size) {
  if (event != CpuHookEvent::kWriteByte && event != CpuHookEvent::kWriteWord && event != CpuHookEvent::kWriteLong)
    return;
  if (address > 0x3FFF) return;
  const uint32_t o = address & 0x1FFF;
  // A size of 0 is taken as one byte, which keeps the subtraction from going below the start
  // offset.
  HexReapplyLockedBytes(Z80Ram, o, std::min<uint32_t>(o + (size ? size : 1) - 1, kZ80RamSize - 1));
}

// hostOffset is the position in the host buffer, with the region's Swap already applied, not the
// offset the editor shows. HexToggleFreeze searches here before adding, so it makes one entry per
// byte.
int LockedIndex(const uint8_t* host, uint32_t hostOffset) {
  for (size_t i = 0; i < HexLockedBytes.size(); ++i)
    if (HexLockedBytes[i].Host == host && HexLockedBytes[i].Offset == hostOffset) return static_cast<int>(i);
  return -1;
}

// The CPU address range of the selection as the CPU sees it; false when the
// CPU does not see the region.
bool SelectionRange(const HexEditorInstance& e, int cpu, uint32_t& first, uint32_t& last) {
  // first and last are written only when the result is true.
  if (e.SelectionCount() == 0) return false;
  const int r = e.RegionIndex();
  const MemoryRegion region = e.Region();
  if (!region.Active) return false;
  uint32_t base;
  if (cpu == 0) {
    // Region numbers are those of HexMemoryRegion; the 68000 is offered just these five.
    if (r != 0 && r != kRam68kRegion && r != kRamZ80Region && r != 9 && r != 10) return false;
    base = region.CpuAddress;
  } else {
    if (r != kRamZ80Region) return false;
    // The Z80 sees its RAM from address 0, so offsets 10 to 1F are also its addresses, while for
    // the 68000 the same selection starts at the region's CpuAddress plus 10. Swap plays no part,
    // as selection offsets are already in CPU byte order.
    base = 0;
  }
  first = base + e.SelectionLow();
  last = base + e.SelectionHigh();
  return true;
}

// "$", "0x" or nothing, then hexadecimal digits and nothing else but blanks.
bool ReadAddress(const std::string& text, uint32_t& out) {
  size_t i = text.find_first_not_of(" \t");
  if (i == std::string::npos) return false;
  if (text[i] == '$') ++i;
  else if (text.compare(i, 2, "0x") == 0 || text.compare(i, 2, "0X") == 0) i += 2;
  uint64_t v = 0;
  size_t digits = 0;
  for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i, ++digits) {
    v = v * 16 + static_cast<uint64_t>(std::isdigit(static_cast<unsigned char>(text[i]))
                                           ? text[i] - '0'
                                           : std::tolower(static_cast<unsigned char>(text[i])) - 'a' + 10);
    // Tested after each digit, so v cannot overflow its 64 bits however long the text is.
    // "FFFFFFFF" passes, "100000000" does not, and leading zeros do no harm.
    if (v > 0xFFFFFFFFu) return false;
  }
  // Refuses a bare "$" or "0x" and anything but blanks after the digits, such as "12G".
  if (digits == 0 || text.find_first_not_of(" \t", i) != std::string::npos) return false;
  out = static_cast<uint32_t>(v);
  return true;
}

}  // namespace

// An empty result always comes with error set, since CodeAddresses sets it on both of its empty
// returns.
std::vector<std::string> PatchCodesHoldingItem(uint32_t address, char size, std::string& error) {
  std::vector<std::string> codes;
  for (uint32_t a : CodeAddresses(address, size, error)) codes.push_back(CodeAt(a));
  return codes;
}

bool PatchAddActiveCode(const std::string& code, const std::string& comment) {
  int free = -1;
  // A record is free when its Code is empty; the first such record is taken, which keeps the table
  // filled from the front.
  for (int i = 0; i < kPatchCodeMax && free < 0; ++i)
    if (PatchCodes[i].Code.empty()) free = i;
  if (free < 0) return false;
  PatchCode& p = PatchCodes[free];
  // Clears what an earlier code may have left in the record, such as SavedBytes.
  p = PatchCode{};
  p.Code = code;
  p.Comment = comment.substr(0, 239);
  p.Enabled = 1;
  PatchParseCode(code, p);
  // The recount has to come first: UpdateToolWriteListening looks no further than PatchCodeCount
  // and would miss a new last record.
  RecountActive();
  UpdateToolWriteListening();
  // While the dialog is open its lines must follow the table, because PatchApplyList rebuilds the
  // table from them and would drop a code that has no line. The line is ticked so that the code
  // stays enabled.
  if (PatchDialogShown) {
    PatchListLine line;
    if (PatchDialogLine(code, p.Comment, line)) {
      line.Selected = true;
      PatchDialogLines.push_back(line);
    }
  }
  return true;
}

int RamToolsAddCheat(uint32_t address, char size, const std::string& note) {
  std::string error;
  const std::vector<std::string> codes = PatchCodesHoldingItem(address, size, error);
  if (codes.empty()) {
    HostMessageBox(error, "Add Cheat", kMbOk | kMbIconWarning);
    return 0;
  }
  int added = 0;
  for (const std::string& c : codes) {
    if (!PatchAddActiveCode(c, CommentFor(address, note))) {
      HostMessageBox("The patch code list is full (256 codes).", "Add Cheat", kMbOk | kMbIconWarning);
      // Codes added before the list filled up stay, and the count returned covers them.
      break;
    }
    ++added;
  }
  if (added) OpenPatchDialog();
  return added;
}

bool RamToolsItemFrozen(uint32_t address, char size) {
  std::string error;
  const std::vector<uint32_t> at = CodeAddresses(address, size, error);
  // The test for empty is needed because all_of is true for an empty range: an address outside
  // work RAM would otherwise pass as frozen.
  return !at.empty() && std::all_of(at.begin(), at.end(), [](uint32_t a) { return ActiveCodeAt(a) >= 0; });
}

int RamToolsToggleFreeze(uint32_t address, char size, const std::string& note) {
  std::string error;
  const std::vector<uint32_t> at = CodeAddresses(address, size, error);
  if (at.empty()) {
    HostMessageBox(error, "Freeze", kMbOk | kMbIconWarning);
    return -1;
  }
  // A 4-byte item with only one of its two codes active is not frozen, so it goes on to the second
  // part and gets the missing code.
  if (RamToolsItemFrozen(address, size)) {
    for (uint32_t a : at) {
      // Several records can hold the same address, for example after "Add Cheat" was used twice,
      // so removal repeats until none is left. The index is looked up again each time because
      // RemoveRecord shifts the table.
      for (int i = ActiveCodeAt(a); i >= 0; i = ActiveCodeAt(a)) RemoveRecord(i);
      if (PatchDialogShown) RemoveDialogLinesAt(a);
    }
    ShowMessage(Hex("%06X released", CutConsoleAddress(address)));
    return 0;
  }
  for (uint32_t a : at) {
    // A half that is held already keeps the value in its existing code.
    if (ActiveCodeAt(a) >= 0) continue;
    if (!PatchAddActiveCode(CodeAt(a), CommentFor(address, note))) {
      HostMessageBox("The patch code list is full (256 codes).", "Freeze", kMbOk | kMbIconWarning);
      return -1;
    }
  }
  ShowMessage(Hex("%06X frozen", CutConsoleAddress(address)));
  return 1;
}

// ---- Hex editor ----

bool HexCanFreeze(const HexEditorInstance& e) {
  return (e.RegionIndex() == kRam68kRegion || e.RegionIndex() == kRamZ80Region) && e.SelectionCount() != 0;
}

bool HexByteFrozen(const HexEditorInstance& e, uint32_t offset) {
  const MemoryRegion r = e.Region();
  if (e.RegionIndex() != kRam68kRegion && e.RegionIndex() != kRamZ80Region) return false;
  // Locks are stored by host position: with a Swap of 1, editor offset 10 is host byte 11. A lock
  // whose Enabled is off does not count as frozen.
  const int i = LockedIndex(r.Host, offset ^ r.Swap);
  return i >= 0 && HexLockedBytes[static_cast<size_t>(i)].Enabled;
}

bool HexSelectionFrozen(const HexEditorInstance& e) {
  if (!HexCanFreeze(e)) return false;
  for (uint32_t o = e.SelectionLow(); o <= e.SelectionHigh(); ++o)
    if (!HexByteFrozen(e, o)) return false;
  return true;
}

bool HexToggleFreeze(HexEditorInstance& e) {
  if (!HexCanFreeze(e)) return false;
  const MemoryRegion r = e.Region();
  // Decided once, before the loop changes the list. A partly locked selection counts as not
  // frozen, so the toggle locks all of it.
  const bool release = HexSelectionFrozen(e);
  for (uint32_t o = e.SelectionLow(); o <= e.SelectionHigh() && o < r.Size; ++o) {
    const uint32_t h = o ^ r.Swap;
    const int i = LockedIndex(r.Host, h);
    if (release) {
      // Erasing shifts the later entries, which is why the index is found anew for each byte.
      if (i >= 0) HexLockedBytes.erase(HexLockedBytes.begin() + i);
    } else if (i >= 0) {
      // A byte that was locked before takes the value it has now, so the whole selection is held
      // as it stands.
      HexLockedBytes[static_cast<size_t>(i)].Value = r.Host[h];
      HexLockedBytes[static_cast<size_t>(i)].Enabled = true;
    } else {
      HexLockedBytes.push_back({r.Host, h, r.Host[h], true});
    }
  }
  UpdateToolWriteListening();
  return true;
}

void HexClearLockedBytes() {
  // Emptying the list is not enough by itself; the call below is what takes the Z80 listener off,
  // and the 68000 one too unless patch codes still need it.
  HexLockedBytes.clear();
  UpdateToolWriteListening();
}

void UpdateToolWriteListening() {
  bool patches = false;
  for (int i = 0; i < PatchCodeCount && i < kPatchCodeMax && !patches; ++i)
    patches = PatchCodes[i].Enabled && PatchCodes[i].Address >= 0xFF0000;
  const bool locked = !HexLockedBytes.empty();
  // -1 stands for not set yet, so the first call registers or clears both listeners. After that
  // the hooks are touched only on a change, which keeps the call from PatchApplyFrame cheap.
  static int mainOn = -1, z80On = -1;
  // A lock in either RAM turns this listener on, since the 68000 can also write Z80 RAM through
  // its window.
  if (mainOn != (patches || locked)) {
    mainOn = patches || locked;
    SetMain68kHookListener(HookConsumer::kHexEditor, mainOn ? MainWriteListener : nullptr);
  }
  // Patch codes do not matter here: the ones that need listening lie in 68000 RAM.
  if (z80On != locked) {
    z80On = locked;
    SetZ80HookListener(HookConsumer::kHexEditor, locked ? Z80WriteListener : nullptr);
  }
}

bool HexCanBreak(const HexEditorInstance& e, int cpu) {
  uint32_t first, last;
  return SelectionRange(e, cpu, first, last);
}

bool HexAddBreakpoint(const HexEditorInstance& e, int cpu, uint8_t flag) {
  uint32_t first, last;
  if (!SelectionRange(e, cpu, first, last)) return false;
  // The casts give both branches the same base type, which the conditional operator needs to yield
  // one reference.
  DebugWindow& d = cpu == 0 ? static_cast<DebugWindow&>(M68kDebugger) : static_cast<DebugWindow&>(Z80Debugger);
  // Only an exact match of both ends is merged: adding write to a read breakpoint on FF0010-FF0013
  // leaves one entry with both flags, while FF0010-FF0011 gets its own. Entries carrying
  // kBreakForbid are left alone.
  auto same = std::find_if(d.Breakpoints.begin(), d.Breakpoints.end(), [&](const Breakpoint& b) {
    return b.First == first && b.Last == last && !(b.Flags & kBreakForbid);
  });
  if (same != d.Breakpoints.end()) {
    same->Flags = static_cast<uint8_t>(same->Flags | flag);
    // A matching breakpoint that was switched off comes back on.
    same->Enabled = 1;
  } else {
    Breakpoint b;
    b.First = first;
    b.Last = last;
    b.Flags = flag;
    d.Breakpoints.push_back(b);
  }
  UpdateDebuggerListening();
  // Names the flag just added, not the full set the breakpoint may now have.
  const char* kind = flag == kBreakRead ? "read" : flag == kBreakWrite ? "write" : "execute";
  const char* name = cpu == 0 ? "68000" : "Z80";
  std::string text = std::string(name) + " " + kind + " breakpoint at " +
                     (first == last ? Hex("$%06X", first) : Hex("$%06X-$%06X", first, last));
  DebugToolMessage(text);
  return true;
}

bool HexRegionOfAddress(uint32_t address, int& region, uint32_t& offset) {
  ConsoleMemory m;
  const uint32_t a = CutConsoleAddress(address);
  if (!FindConsoleMemory(a, m)) return false;
  for (int n = 0; n < kMemoryRegionCount; ++n) {
    const MemoryRegion r = HexMemoryRegion(n);
    // Regions are matched by host buffer, and the lowest-numbered active one wins. The size test
    // matters because a region may show less than the whole memory block.
    if (r.Active && r.Host == m.Host && a - m.Address < r.Size) {
      region = n;
      offset = a - m.Address;
      return true;
    }
  }
  return false;
}

bool HexGoToAddress(HexEditorInstance& e, const std::string& text) {
  uint32_t address, offset;
  int region;
  // The order counts: ReadAddress fills address before HexRegionOfAddress uses it, and a failure
  // of either leaves the editor as it was.
  if (!ReadAddress(text.substr(0, 9), address) || !HexRegionOfAddress(address, region, offset)) return false;
  // SetRegion goes to the region's start and drops the selection, so it is skipped when the region
  // is already shown and comes before SetCursor.
  if (region != e.RegionIndex()) e.SetRegion(region);
  e.SetCursor(offset);
  return true;
}

bool HexDetectSymbolicRegion(const std::string& absolute, int& region, std::string& relative) {
  uint32_t address, offset;
  if (!ReadAddress(absolute.substr(0, 9), address) || !HexRegionOfAddress(address, region, offset)) return false;
  // Plain hexadecimal without a prefix: offset 0x10 becomes "10".
  relative = Hex("%X", offset);
  return true;
}
