/*
 * Refreshes the memory tools after a shown frame, calling the window hooks only where they are
 * set.
 */
#include "tools/ram_tools.h"

#include "host/update.h"
#include "tools/hex_editor.h"
#include "tools/ram_search.h"
#include "tools/ram_watch.h"
#include "tools/tools.h"

RamToolsWindowHooks RamToolsWindows;

void UpdateRamTools() {
  if (InvisibleFrame) return;  // the run-ahead's hidden frames change nothing shown
  // Runs even with the search window closed; the redraw below receives the copy-previous flag from
  // before and after this call.
  const int before = RamSearchFrameUpdate();
  if (RamSearchWindowOpen && RamToolsWindows.RamSearchFrameRedraw)
    RamToolsWindows.RamSearchFrameRedraw(before, RamSearchCopyPrevious);
  if (RamWatchWindowOpen) RamWatchUpdateValues();
  if (!HexEditors.empty() && RamToolsWindows.InvalidateHexEditors) RamToolsWindows.InvalidateHexEditors();
  if (RamToolsWindows.RefreshVdpViewers) RamToolsWindows.RefreshVdpViewers();
}

bool RamToolsOpen() { return RamSearchWindowOpen || RamWatchWindowOpen; }
