// The RAM search engine: every still possible address (a candidate) of the
// console's RAM, its value at the last search, its value now and how often it
// changed. Candidates are kept as address ranges (regions), so a pass over a
// million bytes touches no per-address record; each search applies one
// comparison to every candidate and cuts out those that fail. One level of
// undo, and autosearch (a search every frame).
#pragma once
#include <cstdint>
#include <list>
#include <string>
#include <vector>

struct RamSearchSettingsRecord {
  char Size = 'b';         // 'b' 1 byte, 'w' 2, 'd' 4
  char Type = 's';         // 's' signed, 'u' unsigned, 'h' hexadecimal
  int AlignedOnly = 1;     // multi-byte items only at even addresses
  char CompareTo = 's';    // 'r' previous, 's' value, 'a' address, 'n' changes
  char Operator = '=';     // < > l m = ! d %
  int32_t CompareValue = 0;
  int32_t Parameter = 0;   // amount of 'd', divisor of '%'
  uint8_t InputsValid = 0;
  uint8_t Autosearch = 0;
  uint8_t AutosearchIgnore = 0;
};
extern RamSearchSettingsRecord RamSearchSettings;

// The texts of the window's number boxes, read by RamSearchReadCompareValue.
struct RamSearchInputTexts {
  std::string SpecificValue;    // box 41090
  std::string SpecificAddress;  // box 41091
  std::string ChangeCount;      // box 41092
  std::string DifferentBy;      // box 41093
  std::string Modulo;           // box 41095
};
extern RamSearchInputTexts RamSearchInputs;

struct RamSearchRegion {
  uint32_t Address;      // first candidate address
  uint32_t Size;         // candidate start addresses (bytes) in the range
  uint8_t* Host;         // the emulated memory that holds the range
  uint32_t Swapped;      // 1: memory offset o is host byte o ^ 1
  uint32_t SnapOffset;   // the range's first byte in the snapshot buffers
  uint32_t FirstItem;    // index of the range's first item
  // The range's first byte as an offset into its memory, and the memory's
  // size (reads stop there). The byte order is a property of the memory's
  // offsets, so a range cut at an odd address still reads the right bytes.
  uint32_t HostOffset;
  uint32_t MemorySize;
};
using RamSearchRegionList = std::list<RamSearchRegion>;

// The region list and the undo list (read-only for the window and tests).
const RamSearchRegionList& RamSearchRegions();
const RamSearchRegionList& RamSearchUndoRegions();

// The snapshots: current and previous values and change counts by position.
constexpr uint32_t kRamSearchSnapshotSize = 860164;
extern uint8_t RamSearchCurrent[kRamSearchSnapshotSize];
extern uint8_t RamSearchPrevious[kRamSearchSnapshotSize];
extern uint16_t RamSearchChanges[kRamSearchSnapshotSize];

// Counters kept for the window.
extern int32_t RamSearchResultCount;
extern int32_t RamSearchShownCount;
extern int32_t RamSearchShownRegions;
extern int32_t RamSearchShownProgress;
extern int RamSearchCopyPrevious;
// 0 none; 1 undo ("Undo"); 2 redo ("Redo"); -1 restored without redo
// ("Redo", disabled); -2 transient while the window is set up.
extern int RamSearchUndoState;

// What the engine needs of its window; the window installs these while it
// is open (RamSearchWindowOpen set). All may be null.
struct RamSearchWindowHooks {
  void (*SetTitle)(const std::string& title) = nullptr;
  void (*SetItemCount)(int count) = nullptr;
  void (*SetUndoButton)(const char* label, bool enabled) = nullptr;
  void (*UntickAutosearch)() = nullptr;
};
extern RamSearchWindowHooks RamSearchWindow;
extern bool RamSearchWindowOpen;

int RamSearchStep();  // 1 for 1-byte items or misaligned search, else 2
int RamSearchItemBytes();

void RamSearchBuildRegions();
void RamSearchRebuildItemIndex(int step);
void RamSearchCountItems();
void RamSearchUpdateValues();
void RamSearchDoSearch(bool isSigned);
// Removes [address, address + length) from the region at it: 0 untouched,
// 1 trimmed, 2 removed or split (it then names the next region to examine).
int RamSearchCutRange(RamSearchRegionList::iterator& it, uint32_t address, uint32_t length);
bool RamSearchItemMatches(uint32_t index);
bool RamSearchReadCompareValue();
void RamSearchSaveUndo();
void RamSearchReset();
void RamSearchResetKeepUndo();
void RamSearchUndo();
void RamSearchClearChangeCounts();
void RamSearchSetUndoState(int state);
// The "&Reset" button: undo saved, reset keeping it.
void RamSearchResetButton();
// Drops the selected items (indices in ascending order).
void RamSearchEliminate(const std::vector<uint32_t>& selected);
// The per-frame autosearch and refresh of the tool refresh.
// Returns the copy-previous flag as it was before the refresh (the window
// compares it with the flag after it to choose its redraw).
int RamSearchFrameUpdate();

struct RamSearchItem {
  uint32_t Address = 0;
  uint32_t SnapPos = 0;
  uint8_t* Host = nullptr;
  uint32_t Swapped = 0;
};
uint32_t RamSearchItemCount();
RamSearchItem RamSearchItemAt(uint32_t index);
int32_t RamSearchItemOfAddress(uint32_t address);
// Item values from the snapshots (big-endian, item size bytes).
uint32_t RamSearchCurrentValue(uint32_t index);
uint32_t RamSearchPreviousValue(uint32_t index);
uint32_t RamSearchChangeCount(uint32_t index);
// The list's cell text for a row and column (0 address, 1 value, 2 previous,
// 3 changes).
std::string RamSearchCellText(uint32_t index, int column);

// Reads a number as the window's boxes do; false when nothing was read.
bool RamSearchReadNumber(const std::string& text, bool hex, int32_t& value);
// The window's title for the shown count and regions and a percentage.
std::string RamSearchTitleText(int32_t count, int32_t regions, int percent);
// Re-titles the window with the given progress (0 none).
void RamSearchSetTitle(int percent);
void RamSearchSetProgress(int percent);
