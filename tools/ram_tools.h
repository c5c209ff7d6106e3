// The per-frame refresh of the memory tools and what it needs of the
// windows that are open.
#pragma once

// Hooks of the tool windows (all may be null): the RAM search list's
// per-frame redraw (with the copy-previous flag before and after the
// refresh), the hex editors' and the VDP viewers' repaints.
struct RamToolsWindowHooks {
  void (*RamSearchFrameRedraw)(int copyBefore, int copyAfter) = nullptr;
  void (*InvalidateHexEditors)() = nullptr;
  void (*RefreshVdpViewers)() = nullptr;
};
extern RamToolsWindowHooks RamToolsWindows;
