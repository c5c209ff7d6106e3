// The memory tools' windows as the main window sees them: the commands that
// open them, what opening and closing do, and the window commands that are
// more than a call into the engines. The windows themselves are drawn by
// the platform layer (tools/platform/).
#pragma once
#include <cstdint>
#include <vector>

#include "tools/hex_editor.h"
#include "tools/patch_codes.h"

// Set when a second open command asks for the window to come to the front;
// the drawing layer clears it.
extern bool RamSearchRaise, RamWatchRaise, PatchDialogRaise;
extern bool PatchDialogShown;
extern std::vector<PatchListLine> PatchDialogLines;

void OpenRamSearchWindow();
void CloseRamSearchWindow();
void OpenRamWatchWindow();
void CloseRamWatchWindow();
void OpenPatchDialog();
// OK (apply and close), Apply (apply) or Cancel (close).
void PatchDialogApply(bool close);
void PatchDialogCancel();
// The dialog's help page: the manual program started with
// "helpgamegenie.html"; a box when no manual program is set or found.
void PatchDialogHelp();
HexEditorInstance* OpenHexEditorWindow();
void CloseHexEditorWindow(HexEditorInstance* editor);

// "&Search": one search with the checks and messages of the window.
void RamSearchSearchCommand();
// "Autosearch" ticked or unticked.
void RamSearchAutosearchCommand(bool ticked);
// "&Watch" over the selected rows (item indices, ascending).
void RamSearchWatchCommand(const std::vector<uint32_t>& selected);
// "&Add Cheat" and "Freeze" over the selected rows: patch codes that hold
// the items at their current values (tools/memory_actions.h). Freeze
// releases the rows when every one of them is held already.
void RamSearchAddCheatCommand(const std::vector<uint32_t>& selected);
void RamSearchFreezeCommand(const std::vector<uint32_t>& selected);
// The same for watches (separator rows are skipped).
void RamWatchAddCheatCommand(const std::vector<int>& selected);
void RamWatchFreezeCommand(const std::vector<int>& selected);
// After a size, type or alignment change: the rows to select in the new
// layout for the rows selected in the old one.
std::vector<uint32_t> RamSearchLayoutChange(const std::vector<uint32_t>& selected, char oldSize, int oldAligned);

// The main window's closing: false when the user keeps it open.
bool ToolsBeforeQuit();
// After a ROM opened: the watch list of the last session when asked for.
void ToolsAfterRomOpened();
// Registers the Tools commands with the main window.
void InstallToolCommands();
