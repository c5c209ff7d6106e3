/*
 * Opens and closes the memory tool and patch windows and carries out their commands. An open flag,
 * or the number of hex editors, guards each window so that ModalDialogDepth rises once per opening
 * and falls once per closing; asking again for an open search, watch or patch window sets its
 * raise flag instead. Selections arrive as row indexes and are turned into addresses here before
 * cheats, freezes or watches are made from them. InstallToolCommands connects the menu ids, and
 * two further functions handle quitting and a newly opened game.
 */
#include "tools/tool_windows.h"

#include <algorithm>

#include "host/window_proc.h"
#include "host/command_ids.h"
#include "host/host_platform.h"
#include "host/sound_output.h"

#include "tools/memory_actions.h"
#include "tools/ram_search.h"
#include "tools/ram_watch.h"
#include "tools/tools.h"
#include "host/shell_links.h"

bool RamSearchRaise, RamWatchRaise, PatchDialogRaise;
bool PatchDialogShown;
std::vector<PatchListLine> PatchDialogLines;

void OpenRamSearchWindow() {
  if (RamSearchWindowOpen) {
    RamSearchRaise = true;
    return;
  }
  RamSearchWindowOpen = true;
  ++ModalDialogDepth;
  RamSearchCopyPrevious = 1;
  // Results left from an earlier search are refreshed and kept; only an empty list starts over.
  if (RamSearchResultCount > 0) {
    RamSearchUpdateValues();
    RamSearchCountItems();
  } else {
    RamSearchReset();
  }
  RamSearchShownCount = -1;  // the title is written again
  RamSearchCountItems();
  RamSearchSetUndoState(RamSearchUndoState);
  RamSearchReadCompareValue();
}

void CloseRamSearchWindow() {
  if (!RamSearchWindowOpen) return;
  RamSearchWindowOpen = false;
  --ModalDialogDepth;
}

void OpenRamWatchWindow() {
  if (RamWatchWindowOpen) {
    RamWatchRaise = true;
    return;
  }
  RamWatchWindowOpen = true;
  ++ModalDialogDepth;
  if (RamSearchResultCount == 0) RamSearchReset();
  else RamSearchUpdateValues();
  RamWatchUpdateValues();
}

void CloseRamWatchWindow() {
  if (!RamWatchWindowOpen) return;
  RamWatchWindowOpen = false;
  --ModalDialogDepth;
}

void OpenPatchDialog() {
  if (PatchDialogShown) {
    PatchDialogRaise = true;
    return;
  }
  PatchDialogShown = true;
  ++ModalDialogDepth;
  PatchDialogLines = PatchDialogOpen();
}

void PatchDialogApply(bool close) {
  PatchApplyList(PatchDialogLines);
  if (close) PatchDialogCancel();
}

void PatchDialogCancel() {
  // The guard keeps a second call from lowering ModalDialogDepth twice for one opening.
  if (!PatchDialogShown) return;
  PatchDialogShown = false;
  --ModalDialogDepth;
}

void PatchDialogHelp() {
  SoundClearBuffer();
  if (ShellLinks.OpenManualPage("helpgamegenie.html") != 0) return;
  HostMessageBox("You need to configure the Manual Path to have help", "info", kMbOk);
}

HexEditorInstance* OpenHexEditorWindow() {
  const size_t before = HexEditors.size();
  HexEditorInstance* e = HexEditorOpen();
  // Only a call that really added an editor counts as an opening. CloseHexEditorWindow compares
  // sizes the same way, which keeps the depth in balance.
  if (HexEditors.size() > before) ++ModalDialogDepth;
  return e;
}

void CloseHexEditorWindow(HexEditorInstance* editor) {
  const size_t before = HexEditors.size();
  HexEditorClose(editor);
  if (HexEditors.size() < before) --ModalDialogDepth;
  // The locked bytes belong to the editors: none is left to show them.
  if (HexEditors.empty() && !HexLockedBytes.empty()) HexClearLockedBytes();
}

void RamSearchSearchCommand() {
  SoundClearBuffer();
  auto& s = RamSearchSettings;
  // The value is read again only if its last reading was invalid; the second test then decides.
  if (!s.InputsValid) RamSearchReadCompareValue();
  if (!s.InputsValid) {
    HostMessageBox("Invalid or out-of-bound entered value.", "Error", kMbOk | kMbIconError);
    if (s.Autosearch) {
      s.Autosearch = 0;
      if (RamSearchWindow.UntickAutosearch) RamSearchWindow.UntickAutosearch();
    }
    return;
  }
  bool empty = RamSearchResultCount == 0;
  if (!empty) {
    // Must come before the search, which changes the results that undo has to bring back.
    RamSearchSaveUndo();
    RamSearchDoSearch(s.Type == 's');
    empty = RamSearchResultCount == 0;
  }
  if (empty) {
    HostMessageBox("Resetting search.", "Out of results.", kMbOk | kMbIconInfo);
    RamSearchResetKeepUndo();
  }
}

void RamSearchAutosearchCommand(bool ticked) {
  RamSearchSettings.Autosearch = ticked ? 1 : 0;
  RamSearchSettings.AutosearchIgnore = 0;
  if (ticked) RamSearchSearchCommand();
}

void RamSearchWatchCommand(const std::vector<uint32_t>& selected) {
  const size_t before = RamWatches.size();
  for (uint32_t index : selected) {
    RamWatchEntry e;
    e.Address = RamSearchItemAt(index).Address;
    e.Size = RamSearchSettings.Size;
    e.Type = RamSearchSettings.Type;
    // A single item asks for a name; several are appended without prompts or notes, duplicates
    // being passed over.
    if (selected.size() == 1) RamWatchAddWithName(e);
    else RamWatchAddEntry(static_cast<int>(RamWatches.size()), e, nullptr);
  }
  // A cancelled prompt or a selection of duplicates adds no row, and the window then stays closed.
  if (RamWatches.size() > before && !RamWatchWindowOpen) OpenRamWatchWindow();
}

void RamSearchAddCheatCommand(const std::vector<uint32_t>& selected) {
  for (uint32_t index : selected)
    if (RamToolsAddCheat(RamSearchItemAt(index).Address, RamSearchSettings.Size, "") == 0) break;
}

void RamSearchFreezeCommand(const std::vector<uint32_t>& selected) {
  const char size = RamSearchSettings.Size;
  // The command freezes unless the whole selection is frozen already. With one item frozen and one
  // not, all is false and only the second is toggled; with both frozen, both are toggled off.
  bool all = !selected.empty();
  for (uint32_t index : selected) all = all && RamToolsItemFrozen(RamSearchItemAt(index).Address, size);
  for (uint32_t index : selected) {
    const uint32_t a = RamSearchItemAt(index).Address;
    if (RamToolsItemFrozen(a, size) != all) continue;  // already as wanted
    if (RamToolsToggleFreeze(a, size, "") < 0) break;
  }
}

namespace {
// Guards against indexes outside the list and leaves out separators, which have no value to freeze
// or to make a cheat from.
bool Watchable(int index) {
  return index >= 0 && index < static_cast<int>(RamWatches.size()) && RamWatches[static_cast<size_t>(index)].Size != 'S';
}
}  // namespace

void RamWatchAddCheatCommand(const std::vector<int>& selected) {
  for (int index : selected) {
    if (!Watchable(index)) continue;
    const RamWatchEntry& w = RamWatches[static_cast<size_t>(index)];
    if (RamToolsAddCheat(w.Address, w.Size, w.Note) == 0) break;
  }
}

void RamWatchFreezeCommand(const std::vector<int>& selected) {
  // Starts false so that a selection without a usable watch does not count as frozen; the first
  // unfrozen watch settles the matter.
  bool all = false;
  for (int index : selected) {
    if (!Watchable(index)) continue;
    const RamWatchEntry& w = RamWatches[static_cast<size_t>(index)];
    if (!RamToolsItemFrozen(w.Address, w.Size)) {
      all = false;
      break;
    }
    all = true;
  }
  for (int index : selected) {
    if (!Watchable(index)) continue;
    const RamWatchEntry w = RamWatches[static_cast<size_t>(index)];
    if (RamToolsItemFrozen(w.Address, w.Size) != all) continue;
    if (RamToolsToggleFreeze(w.Address, w.Size, w.Note) < 0) break;
  }
}

std::vector<uint32_t> RamSearchLayoutChange(const std::vector<uint32_t>& selected, char oldSize, int oldAligned) {
  const int oldStep = oldSize == 'b' || !oldAligned ? 1 : 2;
  const int newStep = RamSearchStep();
  std::vector<uint32_t> out;
  if (oldStep == newStep) {
    RamSearchCountItems();
    return selected;
  }
  SoundClearBuffer();
  // The selected addresses of the old layout as runs.
  struct Run {
    uint32_t Address, Length;
  };
  std::vector<Run> runs;
  const char newSize = RamSearchSettings.Size;
  const int newAligned = RamSearchSettings.AlignedOnly;
  // The selected indexes belong to the old layout, so the old size and alignment are put back
  // while they become addresses. The new ones must return before the recount below.
  RamSearchSettings.Size = oldSize;
  RamSearchSettings.AlignedOnly = oldAligned;
  // Going from step 1 to aligned step 2 with FF0001 to FF0004 selected, odd FF0001 cannot start a
  // run, FF0002 does, and the next two extend it to length 3.
  for (uint32_t index : selected) {
    const uint32_t a = RamSearchItemAt(index).Address;
    // The 64-bit sum keeps a run ending at the top of the address range from wrapping to 0.
    if (!runs.empty() && static_cast<uint64_t>(runs.back().Address) + runs.back().Length == a) {
      runs.back().Length += static_cast<uint32_t>(oldStep);
    } else if (!(newAligned && newStep > oldStep && a % static_cast<uint32_t>(newStep) != 0)) {
      runs.push_back({a, static_cast<uint32_t>(oldStep)});
    }
  }
  RamSearchSettings.Size = newSize;
  RamSearchSettings.AlignedOnly = newAligned;
  RamSearchCountItems();
  for (const Run& r : runs) {
    const int32_t first = RamSearchItemOfAddress(r.Address);
    const int32_t last = RamSearchItemOfAddress(r.Address + r.Length - 1);
    if (first < 0 || last < first) continue;
    for (int32_t i = first; i <= last; ++i) out.push_back(static_cast<uint32_t>(i));
  }
  // Separate runs can fall on the same new item, so repeats are removed; unique finds them only in
  // sorted order.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

bool ToolsBeforeQuit() {
  // Asked first, so that Cancel stops the quit with the hex editors still open.
  if (!RamWatchAskSave()) return false;
  while (!HexEditors.empty()) CloseHexEditorWindow(HexEditors.back());
  return true;
}

void ToolsAfterRomOpened() {
  HexClearLockedBytes();  // they held bytes of the game before
  // The watches are loaded while the window is still closed, as RamWatchAutoLoad declines once it
  // is open.
  if (RamWatchAutoLoad() && !RamWatchWindowOpen) OpenRamWatchWindow();
}

namespace {
int ToolCommand(int id) {
  switch (id) {
    case ID_RAM_SEARCH: OpenRamSearchWindow(); return 0;
    case ID_RAM_WATCH: OpenRamWatchWindow(); return 0;
    case ID_HEX_EDITOR: OpenHexEditorWindow(); return 0;
    case ID_GAME_GENIE: OpenPatchDialog(); return 0;
    default: return -1;
  }
}
}  // namespace

void InstallToolCommands() {
  for (int id : {ID_RAM_SEARCH, ID_RAM_WATCH, ID_HEX_EDITOR, ID_GAME_GENIE}) RegisterCommand(id, id, ToolCommand);
}
