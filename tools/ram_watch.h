// RAM watch: a list of named console addresses whose values are shown and
// refreshed every frame, saved to and loaded from watch list files (.wch),
// with the five last used files offered again.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct RamWatchEntry {
  uint32_t Address = 0;
  char Size = 'b';   // 'b' 'w' 'd', or 'S' for a separator row
  char Type = 's';   // 's' 'u' 'h', or 'S' for a separator row
  bool HasNote = false;
  std::string Note;
  int32_t WrongEndian = 0;  // written to files, always 0 here
  uint32_t CachedValue = 0;
};

constexpr int kRamWatchMax = 1024;
extern std::vector<RamWatchEntry> RamWatches;
extern RamWatchEntry RamWatchPending;  // the watch the dialogs prepare
extern std::string RamWatchCurrentFile;
extern bool RamWatchChanged;
extern int RamWatchEditIndex;

// What the list needs of its window while it is open (all may be null).
struct RamWatchWindowHooks {
  void (*BringToFront)() = nullptr;
  void (*SetItemCount)(int count) = nullptr;
  void (*RedrawRows)(int first, int last) = nullptr;
  int (*TopRow)() = nullptr;
  int (*RowsPerPage)() = nullptr;
  void (*RecentChanged)() = nullptr;
};
extern RamWatchWindowHooks RamWatchWindow;
extern bool RamWatchWindowOpen;

// The separator row's note: 28 dashes.
extern const char* const kRamWatchSeparatorNote;
RamWatchEntry RamWatchSeparator();

int RamWatchValueBytes(char size);
bool RamWatchAddEntry(int index, const RamWatchEntry& entry, const std::string* note);
bool RamWatchIsNew(const RamWatchEntry& entry);
bool RamWatchStoreEntry(uint32_t address, const RamWatchEntry& entry, const std::string& note);
void RamWatchRemoveEntry(int index);
// Re-reads every watch; marked rows on the shown page are redrawn.
void RamWatchUpdateValues();
bool RamWatchAskSave();
bool RamWatchClear();
bool RamWatchLoadFile(const std::string& name, bool replace);
bool RamWatchLoadRecent(int slot);
bool RamWatchSave();
bool RamWatchSaveAs();
bool RamWatchOpenDialog(bool replace);
void RamWatchAddRecent(const std::string& name);
// The "Recent" submenu: command id and text of each shown slot.
struct RamWatchRecentItem {
  int Id;
  std::string Text;
};
std::vector<RamWatchRecentItem> RamWatchRecentMenu();
// Swaps the watch at mark with its neighbour; the new mark, or mark when it
// cannot move.
int RamWatchMoveUp(int mark);
int RamWatchMoveDown(int mark);

// The file's text for the current list, and the reading of one (rows are
// appended through RamWatchAddEntry); false only when nothing could be read.
std::string RamWatchFileText();
void RamWatchReadText(const std::string& text);
bool RamWatchWriteFile(const std::string& name, std::string* why = nullptr);

// The "Value" column: by type and size (a separator reads as one byte).
std::string RamWatchValueText(const RamWatchEntry& entry);

// The edit dialog's number boxes: the last n characters, 'O' read as '0',
// hexadecimal or decimal; a box that does not read shows an error and gives 0.
uint32_t RamWatchReadNumber(const std::string& text, int n, bool hex);
// The edit dialog's OK: stores one watch, a range or a step series from the
// boxes. size and type are 0 when their group is unset. False when the
// dialog stays open.
struct RamWatchEditFields {
  std::string Address, Note, Length, Offset, Step, StepCount;
  char Size = 0, Type = 0;
};
bool RamWatchEditOk(const RamWatchEditFields& fields);
// The name prompt's OK after RamWatchAddWithName prepared the pending entry.
bool RamWatchNameOk(const std::string& name);
// Adding from RAM search with a name: false when the watch exists. The
// prompt is asked through RamWatchAskName (true with the name on OK).
bool RamWatchAddWithName(const RamWatchEntry& entry);
extern bool (*RamWatchAskName)(std::string& name);
// After a game opens: loads recent slot 0 when "AutoLoadWatches" is on and
// the window is closed; true when the window should open.
bool RamWatchAutoLoad();
