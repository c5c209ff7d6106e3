/*
 * Turns window events and menu commands into changes of the emulator's state. A command goes to
 * the registered actions first, then to the front end, then to this window's own commands, and
 * last to the unhandled-command hook. Commands can also be queued and run later in one batch. The
 * event handlers share the full-screen, focus and modal-dialog flags, which decide whether to
 * repaint, pause or return to full screen.
 */
#include "host/window_proc.h"

#include <algorithm>
#include <deque>
#include <map>

#include "host/command_ids.h"
#include "host/main_loop.h"
#include "host/osd.h"
#include "core/controller.h"
#include "core/settings.h"
#include "host/capture.h"
#include "host/pads.h"
#include "host/redraw.h"
#include "video/vdp/color_tables.h"
#include "host/present.h"
#include "host/renderers.h"
#include "host/sound_output.h"
#include "host/update.h"
#include "host/shell_links.h"

int PaintAllowed = 1;
int FullScreenLeftForDialog;
int ModalDialogDepth;
int AutoPause;
int WindowX;
int WindowY;
void (*OpenDroppedFileHook)(const std::string& path);
bool (*DropFilesHook)(const std::vector<std::string>& files);

namespace {

// Both ends belong to the range.
struct Range {
  int first, last;
  CommandAction action;
};
std::vector<Range>& Actions() {
  // Built on the first call, so a registration made while another file's statics are being
  // initialised finds a ready list.
  static std::vector<Range> actions;
  return actions;
}
std::deque<int> queued;

int RendererOfCommand(int id) {
  switch (id) {
    case ID_RENDER_NORMAL: return 0;
    case ID_RENDER_DOUBLE: return 1;
    case ID_RENDER_EPX: return 2;
    case ID_RENDER_INTERPOLATED: return 3;
    case ID_RENDER_FULL_SCANLINE: return 4;
    case ID_RENDER_SCANLINE_50: return 5;
    case ID_RENDER_SCANLINE_25: return 6;
    case ID_RENDER_INTERPOLATED_SCANLINE: return 7;
    case ID_RENDER_INTERPOLATED_50: return 8;
    case ID_RENDER_INTERPOLATED_25: return 9;
    case ID_RENDER_2XSAI: return 10;
    case ID_RENDER_EPX_PLUS: return 11;
    default: return -1;
  }
}

// The actions of this window's own commands.
int BuiltInCommand(int id) {
  // Relies on the numeric order of the ids: ID_RENDER_EPX_PLUS is the lowest of the renderer
  // commands and ID_RENDER_EPX the highest.
  if (id >= ID_RENDER_EPX_PLUS && id <= ID_RENDER_EPX) {
    ApplyScreenMode(false, FullScreen == 1 ? 1 : 0, RendererOfCommand(id));
    return 0;
  }
  if (id >= ID_WINDOW_SIZE_1X && id <= ID_WINDOW_SIZE_4X) {
    // The size ids must be consecutive: the one two above ID_WINDOW_SIZE_1X gives scale 3.
    SetWindowScale(static_cast<float>(id - ID_WINDOW_SIZE_1X + 1));
    return 0;
  }
  switch (id) {
    case ID_QUIT: OnClose(); return 0;
    case ID_FULL_SCREEN:
      if (FullScreen == 1) ApplyScreenMode(false, 0, -1);
      else ApplyScreenMode(false, 1, RenderFullscreen);
      return 0;
    case ID_WINDOWED_FULLSCREEN:
      FullScreenNoResChange = !FullScreenNoResChange;
      ShellLinks.ShownStateChanged();
      if (FullScreen == 1) ApplyScreenMode(true, 1, RenderFullscreen);
      return 0;
    case ID_TOGGLE_FAST_FORWARD: FastForwardToggle = !FastForwardToggle; return 0;
    case ID_RESET_LAG_COUNTER: LagCount = 0; return 0;
    case ID_SHOW_FRAMERATE_KEY: FpsEnabled = !FpsEnabled; return 0;
    default: return -1;
  }
}

}  // namespace

void RegisterCommand(int first, int last, CommandAction action) { Actions().push_back({first, last, action}); }

int DispatchCommand(int id) {
  // Only the low 16 bits name the command, so 0x10005 is handled as 5.
  id &= 0xFFFF;
  // Later registrations take precedence over earlier ones.
  for (auto it = Actions().rbegin(); it != Actions().rend(); ++it)
    if (id >= it->first && id <= it->last) return it->action(id);
  int a = ShellLinks.FrontEndCommand(id);
  if (a != kNotAnAction) return a;
  int r = BuiltInCommand(id);
  // A negative result means that this window has no such command; its own commands return 0.
  return r < 0 ? ShellLinks.UnhandledCommand(id) : r;
}

void PostCommand(int id) { queued.push_back(id); }

void DispatchQueuedCommands() {
  // Commands queued while these run wait for the next round.
  std::deque<int> now;
  // The swap also keeps the loop valid, since a PostCommand during it would otherwise grow the
  // deque being walked.
  now.swap(queued);
  for (int id : now) DispatchCommand(id);
}

void SetWindowScale(float scale) {
  if (scale == ScreenScaleFactor) return;
  ScreenScaleFactor = scale;
  // In full screen the scale is only stored and the window keeps its size.
  if (Platform && FullScreen != 1) {
    int w, h;
    ScaledClientSize(scale, w, h);
    Platform->SetClientSize(w, h);
  }
  ShellLinks.ShownStateChanged();
}

void OnWindowCreated() { WindowActive = 1; }

void OnActivate(bool active, bool minimized) {
  if (!MainLoopRunning) return;
  if (active) {
    WindowActive = 1;
    // While a dialog is still open the flag stays set, so a later activation can restore full
    // screen.
    if (FullScreenLeftForDialog && ModalDialogDepth == 0) {
      FullScreenLeftForDialog = 0;
      ApplyScreenMode(true, 1, RenderFullscreen);
    }
    return;
  }
  // This test must come before the auto-pause step, which clears WindowActive. Without AutoPause,
  // WindowActive stays 1 when focus is lost.
  if (FullScreen == 1 && minimized && WindowActive) {
    ApplyScreenMode(false, 0, RenderWindowed);
    FullScreenLeftForDialog = 1;
  }
  if (AutoPause && WindowActive) {
    WindowActive = 0;
    if (!EmulationPaused) FrameTintPaused();
    SoundClearBuffer();
  }
}

void OnMoved(int x, int y) {
  // Full-screen positions are ignored so that the windowed position is kept.
  if (FullScreen == 1) return;
  WindowX = x;
  WindowY = y;
}

void OnPaint() {
  // In full screen with a dialog open, painting waits until the main window has the focus.
  if (PaintAllowed && (FullScreen != 1 || ModalDialogDepth <= 0 || MainWindowFocused)) {
    DdrawClearScreen();
    PresentFrame();
  }
}

int OnClose() {
  // A changed watch list is offered for saving first; Cancel keeps the
  // window open. The hex editors close with it.
  if (!ShellLinks.QuitAllowed()) return 0;
  if (SoundOutput.Initialised) SoundClearBuffer();
  // The scripts stop (their exit functions run); the movie and the
  // debuggers close here once they exist.
  ShellLinks.WindowClosing();
  MainLoopRunning = 0;
  return 0;
}

void OnEnterModalLoop() { SoundClearBuffer(); }

void OnExitMoveSizeLoop() { ShellLinks.ShownStateChanged(); }

void OnSizing(int outerWidth, int outerHeight, int x, int y) {
  if (FullScreen == 1) return;
  WindowX = x;
  WindowY = y;
  float f = RenderWindowed == 0 ? 1.0f : 2.0f;
  float a = static_cast<float>(outerWidth) / 320.0f / f, b = static_cast<float>(outerHeight) / 240.0f / f;
  // The smaller ratio is taken so that the picture fits both ways: 1280x720 with a renderer other
  // than 0 gives 2 and 1.5, so the scale is 1.5.
  ScreenScaleFactor = std::min(a, b);
}

void OnRightButtonDown() {
  if (FullScreen != 1) return;
  SoundClearBuffer();
  // Repeated because the display count may be several steps below zero; the loop at the end hides
  // the cursor again in the same way.
  while (ShowCursorCount(true) < 0) {}
  // The pop-up menu is drawn by the menu layer while the cursor shows.
  ShellLinks.MenuPopupRequested();
  PaintAllowed = 0;
  PaintAllowed = 1;
  while (ShowCursorCount(false) >= 0) {}
}

void OnDropFiles(const std::vector<std::string>& files) {
  // The hook sees the whole drop first; if it accepts, no file is opened singly.
  if (DropFilesHook && DropFilesHook(files)) return;
  for (const std::string& f : files)
    if (OpenDroppedFileHook) OpenDroppedFileHook(f.substr(0, 1024));
}
