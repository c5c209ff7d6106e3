/*
 * Narrows emulated RAM down to the addresses whose values pass successive comparisons. Candidates
 * are address ranges that point into shared snapshot buffers: a refresh copies live memory into
 * the current snapshot and counts changes, and a search tests the snapshots and cuts failing items
 * out of the ranges. The window's rows are item numbers, translated to ranges through an index
 * that is rebuilt once the list or the step has changed. Box texts must be parsed into the
 * settings before a search, and a refresh must come first if the search is to see present values.
 */
#include "tools/ram_search.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/memory.h"
#include "core/system.h"
#include "host/host_platform.h"
#include "host/sound_output.h"
#include "tools/address_map.h"

RamSearchSettingsRecord RamSearchSettings;
RamSearchInputTexts RamSearchInputs;
uint8_t RamSearchCurrent[kRamSearchSnapshotSize];
uint8_t RamSearchPrevious[kRamSearchSnapshotSize];
uint16_t RamSearchChanges[kRamSearchSnapshotSize];
int32_t RamSearchResultCount;
// Minus one differs from any real count, so the first count updates the title even when it is
// zero.
int32_t RamSearchShownCount = -1;
int32_t RamSearchShownRegions = -1;
int32_t RamSearchShownProgress = -1;
// Nonzero asks the next refresh to save the current snapshot as the previous one first. A search
// sets it, so previous values stay those of the last search while current ones keep moving.
int RamSearchCopyPrevious = 1;
int RamSearchUndoState;
RamSearchWindowHooks RamSearchWindow;
bool RamSearchWindowOpen;

namespace {

// Ordered by snapshot offset, not by address: 0xFF0000 stands before 0xA00000. Cuts keep this
// order, and RefreshRegion and RamSearchEliminate depend on it.
RamSearchRegionList g_regions;
RamSearchRegionList g_undo;

// The item index: the regions that hold items, by their first item index.
struct IndexEntry {
  uint32_t FirstItem;
  // Points into g_regions. Erasing that region, or swapping the list with g_undo, makes the entry
  // unusable, which is why those paths set g_indexDirty.
  RamSearchRegionList::iterator Region;
};
std::vector<IndexEntry> g_index;
uint32_t g_itemCount;
int g_indexStep = 1;
bool g_indexDirty = true;
int32_t g_previousResultCount = -1;

// Message-box buttons and answers beyond the host's common ones.
constexpr int kMbAbortRetryIgnore = 2, kMbDefButton2 = 0x100;
constexpr int kIdAbort = 3, kIdIgnore = 5;

// With step 2 only even addresses count. Five bytes from 0x101 hold 0x102 and 0x104, (5 + 1 - 1) /
// 2 = 2 items; five bytes from 0x100 hold three. A single odd byte gives zero, so a region can
// exist without items.
uint32_t ItemsInRegion(const RamSearchRegion& r, int step) {
  if (step == 1) return r.Size;
  return (r.Size + 1 - (r.Address & 1)) / 2;
}
// Offset of item k of a region from its first byte.
uint32_t ItemOffset(const RamSearchRegion& r, int step, uint32_t k) {
  return step == 1 ? k : (r.Address & 1) + 2 * k;
}

// Puts the first byte highest, so bytes 12 34 read as 0x1234. It has no bounds check; callers make
// sure that pos + N stays within the snapshot.
template <int N>
uint32_t ReadBig(const uint8_t* b, uint32_t pos) {
  uint32_t v = 0;
  for (int i = 0; i < N; ++i) v = v << 8 | b[pos + i];
  return v;
}
uint32_t ReadBigN(const uint8_t* b, uint32_t pos, int n) {
  if (pos + static_cast<uint32_t>(n) > kRamSearchSnapshotSize) return 0;
  switch (n) {
    case 1: return ReadBig<1>(b, pos);
    case 2: return ReadBig<2>(b, pos);
    default: return ReadBig<4>(b, pos);
  }
}

// ---- Comparisons -------------------------------------------------------------
int32_t g_y, g_p;  // compare value and parameter of the running pass

// T carries the signedness and width of the comparison: byte 0xFF is below 1 as int8_t but above
// it as uint8_t.
template <class T, char Op>
bool Compare(T x, T y, T p) {
  if constexpr (Op == '<') return x < y;
  else if constexpr (Op == '>') return x > y;
  else if constexpr (Op == 'l') return x <= y;
  else if constexpr (Op == 'm') return x >= y;
  else if constexpr (Op == '=') return x == y;
  else if constexpr (Op == '!') return x != y;
  else if constexpr (Op == 'd') {
    if constexpr (sizeof(T) == 4) {
      // Four-byte differences wrap at 32 bits in either direction: 0xFFFFFFFF and 4 differ by 5.
      // Narrower types take the true difference instead, so bytes 250 and 5 differ by 245, not 11.
      const uint32_t ux = static_cast<uint32_t>(x), uy = static_cast<uint32_t>(y), up = static_cast<uint32_t>(p);
      return ux - uy == up || uy - ux == up;
    } else {
      const int64_t d = static_cast<int64_t>(x) - static_cast<int64_t>(y);
      return d == static_cast<int64_t>(p) || -d == static_cast<int64_t>(p);
    }
  } else {  // '%'
    if (p == 0) return false;
    if constexpr (static_cast<T>(-1) < 0) {
      // The lowest 32-bit value % -1 overflows, which is undefined in C++ and can trap. The
      // remainder by -1 is zero for every x, so y alone decides.
      if (p == static_cast<T>(-1)) return y == 0;
      // The remainder takes the sign of x: -7 % 4 is -3, so it matches a compare value of -3 and
      // not 1.
      return static_cast<T>(x % p) == y;
    } else {
      return static_cast<T>(x % p) == y;
    }
  }
}

using ItemTest = bool (*)(uint32_t pos, uint32_t address);

// All choices are template arguments, so a pass picks one function up front and makes no setting
// checks per item. The 'a' form ignores the snapshots, and the 'n' form uses the change count
// stored at the item's first byte.
template <int N, class T, char CmpTo, char Op>
bool TestItem(uint32_t pos, uint32_t address) {
  if constexpr (CmpTo == 'a') {
    return Compare<uint32_t, Op>(address, static_cast<uint32_t>(g_y), static_cast<uint32_t>(g_p));
  } else if constexpr (CmpTo == 'n') {
    return Compare<uint16_t, Op>(RamSearchChanges[pos], static_cast<uint16_t>(g_y), static_cast<uint16_t>(g_p));
  } else {
    const T x = static_cast<T>(ReadBig<N>(RamSearchCurrent, pos));
    const T y = CmpTo == 'r' ? static_cast<T>(ReadBig<N>(RamSearchPrevious, pos)) : static_cast<T>(g_y);
    return Compare<T, Op>(x, y, static_cast<T>(g_p));
  }
}

template <int N, class T, char CmpTo>
ItemTest PickOperator(char op) {
  switch (op) {
    case '<': return TestItem<N, T, CmpTo, '<'>;
    case '>': return TestItem<N, T, CmpTo, '>'>;
    case 'l': return TestItem<N, T, CmpTo, 'l'>;
    case 'm': return TestItem<N, T, CmpTo, 'm'>;
    case '!': return TestItem<N, T, CmpTo, '!'>;
    case 'd': return TestItem<N, T, CmpTo, 'd'>;
    case '%': return TestItem<N, T, CmpTo, '%'>;
    default: return TestItem<N, T, CmpTo, '='>;
  }
}
template <int N, class T>
ItemTest PickCompareTo(char cmpTo, char op) {
  return cmpTo == 'r' ? PickOperator<N, T, 'r'>(op) : PickOperator<N, T, 's'>(op);
}
// Size and sign matter only when values are compared; addresses and change counts are compared
// unsigned. The function returned reads g_y and g_p, so both must be set before it is called.
ItemTest PickTest(bool isSigned) {
  const auto& s = RamSearchSettings;
  if (s.CompareTo == 'a') return PickOperator<1, uint32_t, 'a'>(s.Operator);
  if (s.CompareTo == 'n') return PickOperator<1, uint16_t, 'n'>(s.Operator);
  switch (s.Size) {
    case 'w': return isSigned ? PickCompareTo<2, int16_t>(s.CompareTo, s.Operator)
                              : PickCompareTo<2, uint16_t>(s.CompareTo, s.Operator);
    case 'd': return isSigned ? PickCompareTo<4, int32_t>(s.CompareTo, s.Operator)
                              : PickCompareTo<4, uint32_t>(s.CompareTo, s.Operator);
    default: return isSigned ? PickCompareTo<1, int8_t>(s.CompareTo, s.Operator)
                             : PickCompareTo<1, uint8_t>(s.CompareTo, s.Operator);
  }
}

// The step is checked as well as the dirty flag because a changed item size or alignment renumbers
// the items without touching a region.
void EnsureIndex() {
  if (g_indexDirty || g_indexStep != RamSearchStep()) RamSearchRebuildItemIndex(RamSearchStep());
}

// The searchable memories that are present, in list order.
struct SearchMemory {
  uint32_t Address, Size;
  uint8_t* Host;
  uint32_t Swapped;
};
std::vector<SearchMemory> PresentMemories() {
  std::vector<SearchMemory> out;
  // With nothing loaded the list is empty, and a region build then yields zero candidates.
  if (!SystemFlags.LoadedGame && !SystemFlags.CdStarted) return out;
  out.push_back({0xFF0000, kMain68kRamSize, Main68kRam, 1});
  out.push_back({0xA00000, kZ80RamSize, Z80Ram, 0});
  if (SystemFlags.CdStarted) {
    if (AddonMemories.CdProgramRam) out.push_back({0x020000, kCdProgramRamSize, AddonMemories.CdProgramRam, 1});
    // A missing mode byte counts as mode 0, which selects the 2M buffer.
    const uint32_t mode = AddonMemories.CdWordRamMode ? *AddonMemories.CdWordRamMode : 0;
    uint8_t* word = (mode & 2) ? AddonMemories.CdWordRam1M : AddonMemories.CdWordRam2M;
    if (word) out.push_back({0x200000, kCdWordRamSize, word, 1});
  }
  if (SystemFlags.Started32x && AddonMemories.MarsSdram) out.push_back({0x06000000, kMarsSdramSize, AddonMemories.MarsSdram, 0});
  return out;
}

// Compares live bytes with the current snapshot, stores the new ones and raises the change count
// of each item that contains a changed byte. Must run over the regions in list order, because
// neighbours can share bytes.
void RefreshRegion(RamSearchRegionList::iterator it, int step, int n) {
  RamSearchRegion& r = *it;
  const uint32_t items = ItemsInRegion(r, step);
  if (RamSearchCopyPrevious) {
    // An item can reach past the last start address. Sixteen candidates of 4-byte items at step 1
    // need 16 + 3 = 19 bytes, as the last item covers bytes 15 to 18.
    uint32_t len = r.Size + static_cast<uint32_t>(step == 1 ? n - 1 : n - 2);
    if (r.SnapOffset + len > kRamSearchSnapshotSize) len = kRamSearchSnapshotSize - r.SnapOffset;
    std::memcpy(RamSearchPrevious + r.SnapOffset, RamSearchCurrent + r.SnapOffset, len);
  }
  if (items == 0) return;
  // Positions at or beyond the next region's first item belong to its pass.
  uint32_t storeLimit = kRamSearchSnapshotSize;
  auto next = std::next(it);
  // A 4-byte item at 0x10 covers up to 0x13. If the next region starts at 0x12, bytes 0x12 and
  // 0x13 are compared here but left unstored; otherwise the next pass would find them equal and
  // miss the change for its own items.
  if (next != g_regions.end()) storeLimit = next->SnapOffset + ItemOffset(*next, step, 0);
  const uint32_t first = ItemOffset(r, step, 0);
  const uint32_t lastItem = ItemOffset(r, step, items - 1);
  uint32_t last = lastItem + static_cast<uint32_t>(n - 1);  // last byte, relative
  if (r.HostOffset + last >= r.MemorySize) last = r.MemorySize - 1 - r.HostOffset;  // never past the memory
  // Keeps an item with several changed bytes from being counted more than once in a refresh. With
  // 4-byte items at step 1, a change at byte 5 counts items 2 to 5 and moves this to 6, so a
  // change at byte 6 adds only item 6.
  uint32_t nextUncounted = first;                           // first item not yet counted
  for (uint32_t o = first; o <= last; ++o) {
    const uint32_t pos = r.SnapOffset + o;
    if (pos >= kRamSearchSnapshotSize) break;
    const uint32_t mo = r.HostOffset + o;
    // The swap applies to the offset within the whole memory, not within the region, so it stays
    // right after a cut at an odd address.
    const uint8_t b = r.Host[r.Swapped ? (mo ^ 1) : mo];
    if (b == RamSearchCurrent[pos]) continue;
    if (pos < storeLimit) RamSearchCurrent[pos] = b;
    // Every item holding the byte: starts in [o - n + 1, o], inside the region.
    uint32_t s = o + 1 >= static_cast<uint32_t>(n) ? o + 1 - static_cast<uint32_t>(n) : 0;
    if (s < nextUncounted) s = nextUncounted;
    // The clamped start can fall on an odd address, where no item begins at step 2.
    if (step == 2 && ((r.Address + s) & 1)) ++s;
    // Counts are 16 bits wide and go from 65535 back to 0.
    for (; s <= o && s <= lastItem; s += static_cast<uint32_t>(step)) ++RamSearchChanges[r.SnapOffset + s];
    if (s > nextUncounted) nextUncounted = s;
  }
}

void Retitle() { RamSearchSetTitle(RamSearchShownProgress > 0 ? RamSearchShownProgress : 0); }

}  // namespace

const RamSearchRegionList& RamSearchRegions() { return g_regions; }
const RamSearchRegionList& RamSearchUndoRegions() { return g_undo; }

int RamSearchItemBytes() {
  switch (RamSearchSettings.Size) {
    case 'w': return 2;
    case 'd': return 4;
    default: return 1;
  }
}
int RamSearchStep() { return RamSearchSettings.Size == 'b' || !RamSearchSettings.AlignedOnly ? 1 : 2; }

void RamSearchBuildRegions() {
  SoundClearBuffer();
  g_regions.clear();
  uint32_t offset = 0;
  for (const SearchMemory& m : PresentMemories()) {
    // Each memory gets its own stretch of the snapshots. Cuts shift SnapOffset, HostOffset and
    // Address by the same amount, so a byte keeps its snapshot position for the whole search and
    // no data has to move.
    g_regions.push_back({m.Address, m.Size, m.Host, m.Swapped, offset, 0, 0, m.Size});
    offset += m.Size;
  }
  g_indexDirty = true;
}

// Numbers the items through the list in order. FirstItem is written for every region, but those
// without items stay out of g_index so that a lookup lands on a region that really holds the item.
void RamSearchRebuildItemIndex(int step) {
  g_index.clear();
  uint32_t count = 0;
  for (auto it = g_regions.begin(); it != g_regions.end(); ++it) {
    it->FirstItem = count;
    const uint32_t items = ItemsInRegion(*it, step);
    if (items) g_index.push_back({count, it});
    count += items;
  }
  g_itemCount = count;
  g_indexStep = step;
  g_indexDirty = false;
}

void RamSearchCountItems() {
  const int step = RamSearchStep();
  RamSearchRebuildItemIndex(step);
  RamSearchResultCount = static_cast<int32_t>(g_itemCount);
  // The shown counters change only when the count does. RamSearchDoSearch and RamSearchResetButton
  // compare RamSearchShownCount before and after to learn whether anything changed.
  if (RamSearchResultCount != RamSearchShownCount) {
    RamSearchShownCount = RamSearchResultCount;
    RamSearchShownRegions = static_cast<int32_t>(g_regions.size());
    Retitle();
  }
  if (RamSearchResultCount != g_previousResultCount) {
    g_previousResultCount = RamSearchResultCount;
    if (RamSearchWindow.SetItemCount) RamSearchWindow.SetItemCount(RamSearchResultCount);
  }
}

void RamSearchUpdateValues() {
  const int step = RamSearchStep();
  const int n = RamSearchItemBytes();
  for (auto it = g_regions.begin(); it != g_regions.end(); ++it) RefreshRegion(it, step, n);
  // Cleared after the loop, so that every region has made its copy. Later refreshes then leave the
  // previous values alone until the flag is set again.
  RamSearchCopyPrevious = 0;
}

int RamSearchCutRange(RamSearchRegionList::iterator& it, uint32_t a, uint32_t length) {
  RamSearchRegion& r = *it;
  // The end is computed in 64 bits because address plus length can exceed 32 bits.
  const uint64_t c = r.Address, s = r.Size, e = static_cast<uint64_t>(a) + length;
  if (e <= c || a >= c + s) return 0;
  // The cut reaches the end of the region but not its start: only the size shrinks.
  if (a > c && e >= c + s) {
    r.Size = static_cast<uint32_t>(a - c);
    g_indexDirty = true;
    return 1;
  }
  if (a <= c && e < c + s) {
    const uint32_t d = static_cast<uint32_t>(e - c);
    // Address and both offsets must advance together. Cutting 2 bytes from the head of 0x100, size
    // 16, leaves 0x102, size 14, with each offset 2 higher.
    r.Address = static_cast<uint32_t>(e);
    r.HostOffset += d;
    r.SnapOffset += d;
    r.Size -= d;
    g_indexDirty = true;
    return 1;
  }
  if (a <= c && e >= c + s) {
    // The iterator moves on to the following region, so the caller must not advance it again.
    it = g_regions.erase(it);
    g_indexDirty = true;
    return 2;
  }
  // The cut lies strictly inside. Removing 2 bytes at 0x104 from 0x100, size 16, gives d = 6: the
  // front keeps 4 bytes and the tail starts at 0x106 with 10. The tail's FirstItem stays 0 until
  // the index is rebuilt.
  const uint32_t d = static_cast<uint32_t>(e - c);
  RamSearchRegion tail{static_cast<uint32_t>(e), static_cast<uint32_t>(c + s - e), r.Host, r.Swapped,
                       r.SnapOffset + d, 0, r.HostOffset + d, r.MemorySize};
  r.Size = static_cast<uint32_t>(a - c);
  it = g_regions.insert(std::next(it), tail);
  g_indexDirty = true;
  return 2;
}

// Tests each item against the snapshots, not live memory, and cuts failures out while walking. The
// parsed settings are used as they stand; InputsValid is not consulted here.
void RamSearchDoSearch(bool isSigned) {
  const int step = RamSearchStep();
  g_y = RamSearchSettings.CompareValue;
  g_p = RamSearchSettings.Parameter;
  const ItemTest test = PickTest(isSigned);
  const uint32_t n = static_cast<uint32_t>(RamSearchItemBytes());
  auto it = g_regions.begin();
  while (it != g_regions.end()) {
    uint32_t pos = it->Address;  // the step's first byte
    bool next = true;
    while (true) {
      // In a region that starts at an odd address, each two-byte step covers an odd byte and the
      // even item after it. From 0x101 the item is 0x102, and a failure cuts 0x101 and 0x102
      // together.
      const uint32_t item = step == 1 ? pos : pos + (pos & 1);
      if (static_cast<uint64_t>(item) >= static_cast<uint64_t>(it->Address) + it->Size) break;
      const uint32_t snap = it->SnapOffset + (item - it->Address);
      // An item that would run past the snapshot's end counts as failed and is cut.
      const bool fits = snap + n <= kRamSearchSnapshotSize;
      if (fits && test(snap, item)) {
        pos += static_cast<uint32_t>(step);
        continue;
      }
      // After a split or removal the iterator already names the next region to examine, so the
      // outer loop restarts without advancing. After a trim the same region continues at the next
      // step.
      if (RamSearchCutRange(it, pos, static_cast<uint32_t>(step)) == 2) {
        next = false;
        break;
      }
      pos += static_cast<uint32_t>(step);
    }
    if (next) ++it;
  }
  RamSearchCopyPrevious = 1;
  const int32_t shown = RamSearchShownCount;
  RamSearchCountItems();
  // An unchanged count means that nothing was cut, so there is nothing to undo.
  if (RamSearchShownCount == shown) RamSearchSetUndoState(0);
}

// Runs the present comparison on one item without cutting it. Invalid inputs, an index out of
// range or an item past the snapshot all give true, so false means that the test ran and failed.
bool RamSearchItemMatches(uint32_t index) {
  if (!RamSearchSettings.InputsValid) return true;
  EnsureIndex();
  if (index >= g_itemCount) return true;
  const RamSearchItem item = RamSearchItemAt(index);
  if (item.SnapPos + static_cast<uint32_t>(RamSearchItemBytes()) > kRamSearchSnapshotSize) return true;
  g_y = RamSearchSettings.CompareValue;
  g_p = RamSearchSettings.Parameter;
  return PickTest(RamSearchSettings.Type == 's')(item.SnapPos, item.Address);
}

void RamSearchSetUndoState(int state) {
  RamSearchUndoState = state;
  if (RamSearchWindow.SetUndoButton)
    RamSearchWindow.SetUndoButton(state == 2 || state == -1 ? "Redo" : "Undo", state > 0);
}

void RamSearchSaveUndo() {
  // Beyond 9999 regions no copy is made. The old undo list stays in place, but state 0 keeps
  // RamSearchUndo from using it.
  if (g_regions.size() > 9999) {
    RamSearchSetUndoState(0);
    return;
  }
  // Copies ranges only, not snapshots: an undo brings back candidates while their values stay as
  // last refreshed.
  g_undo = g_regions;
  RamSearchSetUndoState(1);
}

void RamSearchResetKeepUndo() {
  RamSearchBuildRegions();
  if (RamSearchWindowOpen) {
    // The first refresh reads live memory without touching the previous values; the second copies
    // that fresh snapshot over them. A single refresh with the flag set would save the old
    // snapshot instead.
    RamSearchCopyPrevious = 0;
    RamSearchUpdateValues();
    RamSearchCopyPrevious = 1;
    RamSearchUpdateValues();
  } else {
    g_regions.clear();
    g_indexDirty = true;
    RamSearchResultCount = 0;
  }
  // Must follow the refreshes, which count every difference from the old snapshot as a change.
  std::memset(RamSearchChanges, 0, sizeof RamSearchChanges);
  RamSearchCountItems();
}

void RamSearchReset() {
  RamSearchSetUndoState(0);
  g_undo.clear();
  // With the window closed no refresh runs, and this copy alone makes the two snapshots equal.
  std::memcpy(RamSearchPrevious, RamSearchCurrent, sizeof RamSearchPrevious);
  RamSearchResetKeepUndo();
}

void RamSearchResetButton() {
  RamSearchSaveUndo();
  const int32_t shown = RamSearchShownCount;
  RamSearchResetKeepUndo();
  if (RamSearchShownCount == shown) RamSearchSetUndoState(0);
}

void RamSearchUndo() {
  if (RamSearchUndoState <= 0) return;
  SoundClearBuffer();
  if (g_regions.size() < 10000) {
    // Swapping keeps the replaced list for redo, so the same call goes back and forth between the
    // two. The large-list branch copies instead and leaves nothing to redo.
    std::swap(g_regions, g_undo);
    RamSearchSetUndoState(RamSearchUndoState == 1 ? 2 : 1);
  } else {
    g_regions = g_undo;
    RamSearchSetUndoState(-1);
  }
  g_indexDirty = true;
  RamSearchCountItems();
}

void RamSearchClearChangeCounts() { std::memset(RamSearchChanges, 0, sizeof RamSearchChanges); }

// Works in two halves, each worth 50 percent of the progress: selected items are merged into
// address runs, then the runs are cut out. Indices are resolved before the first cut, since
// cutting renumbers items.
void RamSearchEliminate(const std::vector<uint32_t>& selected) {
  RamSearchSaveUndo();
  EnsureIndex();
  const uint32_t step = static_cast<uint32_t>(RamSearchStep());
  struct Run {
    uint32_t Address, Length;
  };
  std::vector<Run> runs;
  const size_t total = selected.size();
  for (size_t i = 0; i < total; ++i) {
    if (i >= 1024 && (i - 1024) % 1024 == 0) RamSearchSetProgress(static_cast<int>(50 * i / total));
    if (selected[i] >= g_itemCount) continue;
    const RamSearchItem item = RamSearchItemAt(selected[i]);
    const uint32_t address = item.Address;
    // Neighbouring items join: 0x102 and 0x104 at step 2 become one run at 0x102 of length 4,
    // which takes one cut instead of two.
    if (!runs.empty() && static_cast<uint64_t>(runs.back().Address) + runs.back().Length == address)
      runs.back().Length += step;
    else
      runs.push_back({address, step});
  }
  // Not reset between runs. Ascending indices give runs in list order, so one walk over the
  // regions serves them all.
  auto it = g_regions.begin();
  for (size_t k = 0; k < runs.size(); ++k) {
    if (k >= 16 && (k - 16) % 16 == 0) RamSearchSetProgress(static_cast<int>(50 + 50 * k / total));
    const uint64_t end = static_cast<uint64_t>(runs[k].Address) + runs[k].Length;
    bool touched = false;
    while (it != g_regions.end()) {
      // Saved before the cut, which may shrink or erase the region.
      const uint64_t regionEnd = static_cast<uint64_t>(it->Address) + it->Size;
      const int r = RamSearchCutRange(it, runs[k].Address, runs[k].Length);
      if (r == 0) {
        // A run can cover regions that touch each other, so the walk goes on after a hit and ends
        // at the first region the run misses.
        if (touched) break;
        ++it;
        continue;
      }
      touched = true;
      if (r == 1) {
        // A trimmed head leaves the rest of the region for the next runs.
        if (regionEnd > end) break;
        ++it;
      } else if (regionEnd > end) {
        break;  // split: it names the part behind the cut
      }
    }
  }
  RamSearchShownProgress = -1;
  RamSearchSetTitle(0);
  g_indexDirty = true;
  RamSearchCountItems();
}

// Refreshes and, under autosearch, searches once. When autosearch has run out of results it resets
// instead, asking the user first unless Ignore was chosen before.
int RamSearchFrameUpdate() {
  auto& s = RamSearchSettings;
  int before = RamSearchCopyPrevious;
  if (!s.Autosearch || RamSearchResultCount > 0) {
    if (RamSearchWindowOpen) RamSearchUpdateValues();
    if (s.Autosearch && RamSearchResultCount > 0) {
      // Invalid inputs are parsed again each frame, so autosearch resumes once the box texts
      // become valid.
      if (!s.InputsValid) RamSearchReadCompareValue();
      if (s.InputsValid) RamSearchDoSearch(s.Type == 's');
    }
    return before;
  }
  if (!s.AutosearchIgnore) {
    const int answer = HostMessageBox(
        "Choosing Retry will reset the search once and continue autosearching.\n"
        "Choose Ignore will reset the search whenever necessary and continue autosearching.\n"
        "Choosing Abort will reset the search once and stop autosearching.",
        "Autosearch - out of results.", kMbAbortRetryIgnore | kMbIconInfo | kMbDefButton2);
    if (answer == kIdAbort) {
      s.Autosearch = 0;
      if (RamSearchWindowOpen && RamSearchWindow.UntickAutosearch) RamSearchWindow.UntickAutosearch();
    } else if (answer == kIdIgnore) {
      s.AutosearchIgnore = 1;
    }
  }
  // Reached after each of the answers; they differ only in whether autosearch goes on and whether
  // the question returns.
  RamSearchReset();
  return RamSearchCopyPrevious;
}

uint32_t RamSearchItemCount() {
  EnsureIndex();
  return g_itemCount;
}

RamSearchItem RamSearchItemAt(uint32_t index) {
  EnsureIndex();
  // An index out of range yields the default record with snapshot position 0 and a null Host, so
  // the value readers then read position 0.
  if (index >= g_itemCount || g_index.empty()) return {};
  // Finds the first region that starts after the index and steps back one. With first items 0, 10
  // and 25, index 12 finds 25, steps back to 10 and becomes item 2 there. The first entry starts
  // at 0, so stepping back is always possible.
  auto e = std::upper_bound(g_index.begin(), g_index.end(), index,
                            [](uint32_t i, const IndexEntry& x) { return i < x.FirstItem; });
  --e;
  const RamSearchRegion& r = *e->Region;
  const uint32_t off = ItemOffset(r, g_indexStep, index - e->FirstItem);
  const uint32_t mo = r.HostOffset + off;
  return {r.Address + off, r.SnapOffset + off, mo < r.MemorySize ? r.Host + (r.Swapped ? mo ^ 1 : mo) : nullptr,
          r.Swapped};
}

int32_t RamSearchItemOfAddress(uint32_t address) {
  EnsureIndex();
  for (const IndexEntry& e : g_index) {
    const RamSearchRegion& r = *e.Region;
    if (address < r.Address || address - r.Address >= r.Size) continue;
    const uint32_t rel = address - r.Address;
    if (g_indexStep == 1) return static_cast<int32_t>(e.FirstItem + rel);
    // The two-byte step counted from the region's first byte.
    const uint32_t k = rel / 2;
    // A trailing odd byte has no item. In five bytes from 0x101, address 0x105 gives k = 2 with
    // only two items, so the answer is -1.
    if (k >= ItemsInRegion(r, 2)) return -1;
    return static_cast<int32_t>(e.FirstItem + k);
  }
  return -1;
}

uint32_t RamSearchCurrentValue(uint32_t index) {
  return ReadBigN(RamSearchCurrent, RamSearchItemAt(index).SnapPos, RamSearchItemBytes());
}
uint32_t RamSearchPreviousValue(uint32_t index) {
  return ReadBigN(RamSearchPrevious, RamSearchItemAt(index).SnapPos, RamSearchItemBytes());
}
uint32_t RamSearchChangeCount(uint32_t index) { return RamSearchChanges[RamSearchItemAt(index).SnapPos]; }

std::string RamSearchCellText(uint32_t index, int column) {
  char buf[32];
  const int n = RamSearchItemBytes();
  if (column == 0) {
    std::snprintf(buf, sizeof buf, "%08X", RamSearchItemAt(index).Address);
  } else if (column == 1 || column == 2) {
    const uint32_t v = column == 1 ? RamSearchCurrentValue(index) : RamSearchPreviousValue(index);
    switch (RamSearchSettings.Type) {
      case 's': {
        // The snapshot value arrives as unsigned bits; the cast to the item's width extends its
        // sign, turning byte 0xFF into -1.
        const int32_t sv = n == 1 ? static_cast<int8_t>(v) : n == 2 ? static_cast<int16_t>(v) : static_cast<int32_t>(v);
        std::snprintf(buf, sizeof buf, "%d", sv);
        break;
      }
      case 'u': std::snprintf(buf, sizeof buf, "%u", v); break;
      default: std::snprintf(buf, sizeof buf, n == 1 ? "%02X" : n == 2 ? "%04X" : "%08X", v); break;
    }
  } else {
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(RamSearchChangeCount(index)));
  }
  return buf;
}

// ---- Number input ---------------------------------------------------------------
namespace {

// The platform's plain decimal read of a box: leading blanks, an optional
// '-' when signed, then digits only, within the 32-bit range.
bool PlatformDecimal(const std::string& text, bool isSigned, int32_t& value) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool neg = false;
  if (isSigned && i < text.size() && text[i] == '-') {
    neg = true;
    ++i;
  }
  if (i >= text.size()) return false;
  uint64_t v = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + static_cast<uint64_t>(text[i] - '0');
    // Checking after each digit also keeps the 64-bit accumulator from overflowing on long input.
    if (v > 0xFFFFFFFFull) return false;
  }
  if (isSigned) {
    if (neg ? v > 0x80000000ull : v > 0x7FFFFFFFull) return false;
    // Negating as unsigned lets -2147483648 through without signed overflow.
    value = static_cast<int32_t>(neg ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v));
  } else {
    value = static_cast<int32_t>(static_cast<uint32_t>(v));
  }
  return true;
}

// A scan with "%x", "%d" or "%u": blanks, a sign, (hex) a 0x prefix, digits;
// wraps to 32 bits.
bool ScanNumber(const std::string& s, bool hex, uint32_t& out) {
  size_t i = 0;
  while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
  // The prefix is skipped only when a hex digit follows; "0x" alone would read as 0 and stop at
  // the x.
  if (hex && i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X') && i + 2 < s.size() &&
      std::isxdigit(static_cast<unsigned char>(s[i + 2])))
    i += 2;
  uint32_t v = 0;
  bool any = false;
  for (; i < s.size(); ++i) {
    const char c = s[i];
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else break;
    v = v * (hex ? 16u : 10u) + static_cast<uint32_t>(d);
    any = true;
  }
  if (!any) return false;
  out = neg ? 0u - v : v;
  return true;
}

}  // namespace

// Tries strict decimal first unless hex is asked for, then falls back to a lenient read. For an
// unsigned type "-5" fails the first and comes out of the second as -5. On failure value is 0.
bool RamSearchReadNumber(const std::string& box, bool hex, int32_t& value) {
  value = 0;
  if (!hex && PlatformDecimal(box, RamSearchSettings.Type == 's', value)) return true;
  std::string t = box.substr(0, 15);
  if (t.empty()) return false;
  for (char& c : t)
    if (c == 'O' || c == 'o') c = '0';
  size_t i = 0;
  bool flip = false;
  // Each minus flips the sign, so "--5" is 5.
  while (i < t.size() && t[i] == '-') {
    flip = !flip;
    ++i;
  }
  if (i < t.size() && t[i] == '+') ++i;
  bool isHex = false;
  if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
    i += 2;
    isHex = true;
  } else if (i < t.size() && t[i] == '$') {
    ++i;
    isHex = true;
  } else {
    isHex = hex;
    // One hex letter anywhere makes the whole text hexadecimal: "1F" reads as 31. The second test
    // is needed because strchr also finds the terminating zero.
    for (size_t k = i; k < t.size(); ++k)
      if (std::strchr("abcdefABCDEF", t[k]) && t[k]) isHex = true;
  }
  uint32_t v;
  if (!ScanNumber(t.substr(i), isHex, v)) return false;
  value = static_cast<int32_t>(flip ? 0u - v : v);
  return true;
}

bool RamSearchReadCompareValue() {
  auto& s = RamSearchSettings;
  const RamSearchInputTexts& in = RamSearchInputs;
  bool valid = true;
  int32_t v = 0, p = 0;
  switch (s.CompareTo) {
    case 'a':
      // The unsigned cast turns negative input into a large address, which fails the limit.
      valid = RamSearchReadNumber(in.SpecificAddress, true, v) && static_cast<uint32_t>(v) <= 0x6040000u;
      break;
    case 'n': valid = RamSearchReadNumber(in.ChangeCount, false, v) && v >= 0 && v <= 65535; break;
    case 's': {
      valid = RamSearchReadNumber(in.SpecificValue, s.Type == 'h', v);
      const bool sg = s.Type == 's';
      if (s.Size == 'b') valid = valid && (sg ? v >= -128 && v <= 127 : v >= 0 && v <= 255);
      else if (s.Size == 'w') valid = valid && (sg ? v >= -32768 && v <= 32767 : v >= 0 && v <= 65535);
      break;
    }
    default: break;
  }
  if (s.Operator == '%') {
    // The box is read before valid is tested, so the parameter is stored even if the compare value
    // was bad.
    valid = RamSearchReadNumber(in.Modulo, false, p) && p != 0 && valid;
  } else if (s.Operator == 'd') {
    valid = RamSearchReadNumber(in.DifferentBy, false, p) && valid;
    // Only the size of the difference matters, as 'd' accepts either direction. The unsigned
    // negation avoids overflow for the lowest value.
    if (p < 0) p = static_cast<int32_t>(0u - static_cast<uint32_t>(p));
  }
  if (s.CompareTo == 'n') valid = valid && p >= 0 && p <= 65535;
  else if (s.CompareTo != 'a') {
    if (s.Size == 'b') valid = valid && static_cast<uint32_t>(p) <= 255;
    else if (s.Size == 'w') valid = valid && p >= 0 && p <= 65535;
  }
  // Stored even when invalid; InputsValid tells users of the settings whether to rely on them.
  s.CompareValue = v;
  s.Parameter = p;
  s.InputsValid = valid ? 1 : 0;
  return valid;
}

std::string RamSearchTitleText(int32_t count, int32_t regions, int percent) {
  if (count <= 0) return " RAM Search";
  char buf[128];
  // One result in one region gives " RAM Search - 1 Possibility (1 Region)".
  const char* y = count == 1 ? "y" : "ies";
  const char* r = regions == 1 ? "" : "s";
  if (percent > 0)
    std::snprintf(buf, sizeof buf, " %d%% ... %d Possibilit%s (%d Region%s)", percent, count, y, regions, r);
  else
    std::snprintf(buf, sizeof buf, " RAM Search - %d Possibilit%s (%d Region%s)", count, y, regions, r);
  return buf;
}

void RamSearchSetTitle(int percent) {
  if (RamSearchWindow.SetTitle)
    RamSearchWindow.SetTitle(RamSearchTitleText(RamSearchShownCount, RamSearchShownRegions, percent));
}

void RamSearchSetProgress(int percent) {
  // Repeated percentages are dropped, sparing the window needless title changes.
  if (percent == RamSearchShownProgress) return;
  RamSearchShownProgress = percent;
  RamSearchSetTitle(percent);
}
