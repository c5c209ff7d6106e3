// The platform layer on SDL2, OpenGL and Dear ImGui: the main window, its
// event pump mapped onto the window handlers, the picture as a GL texture
// drawn at the destination rectangle under the interface, modal message
// boxes and the interface frame after which queued commands run.
#pragma once
#include <SDL.h>

#include <functional>
#include <string>
#include <vector>

#include "host/host_platform.h"

class SdlPlatform : public HostPlatform {
 public:
  // Creates the window (client width x height, hidden until Show) with its
  // GL context and the interface; false on failure.
  bool Create(int width, int height, const char* title);
  void Show();
  void Destroy();

  bool VideoInit(bool fullScreen, bool changeMode, int xres, int yres, std::string& failedStep) override;
  void VideoEnd() override;
  bool VideoReady() override { return window_ != nullptr; }
  void DrawArea(int& width, int& height) override;
  void Present(const PresentImage& image, const Rect& src, const Rect& dst) override;
  void ClearScreen() override {}
  void WaitVerticalBlank() override {}
  void SetSwapInterval(int interval) override;
  void SetTitle(const std::string& title) override;
  void InvalidateWindow() override { framePending_ = true; }
  void SetCursorVisible(bool visible) override;
  void SetClientSize(int width, int height) override;
  void GetWindowPosition(int& x, int& y) override;
  void SetWindowPosition(int x, int y) override;
  void SetScreenSaverEnabled(bool enabled) override;
  bool ScreenSaverEnabled() override;
  int MessageBox(const std::string& text, const std::string& caption, int type) override;
  void PumpEvents() override;

  // An event taken by a modal loop (a dialog's or a message box's): the
  // interface sees it, and the window's own events (moved, resized, focus,
  // shown) are handled as the main loop handles them, so that the window's
  // place and size settings follow it meanwhile. Closing is the loop's to
  // answer.
  void ModalEvent(const SDL_Event& e);
  // Draws one interface frame now: the picture, the interface, any open
  // message box; then runs the queued commands (outside nested loops).
  void RenderUiFrame();
  // The next interface frame is read back into a PNG file: the client area
  // (below the menu bar), or the whole window.
  void RequestCapture(const std::string& path, bool wholeWindow = false) {
    capturePath_ = path;
    captureWholeWindow_ = wholeWindow;
  }
  bool CapturePending() const { return !capturePath_.empty(); }
  SDL_Window* Window() const { return window_; }
  std::string Title() const;
  int UiFrames() const { return uiFrames_; }
  // A menu (the menu bar's or the pop-up) was open at the last interface frame.
  bool MenuOpen() const { return heldBefore_; }

  // Drawn inside every interface frame (menus, tool windows, dialogs).
  std::vector<std::function<void()>> UiDrawers;
  // Run in every interface frame after the drawers and the pop-ups.
  std::vector<std::function<void()>> UiFrameEnders;
  // The modal pop-ups open now (dialogs, choosers, message boxes), outermost
  // first, drawn after UiDrawers. Each is drawn inside the one before it: a
  // pop-up opened at the top level while another is open there would close
  // that one, and neither would show. So a modal drawer calls
  // DrawInnerModals() inside its pop-up, just before EndPopup.
  std::vector<std::function<void()>> Modals;
  void DrawInnerModals() { DrawModalAt(modalLevel_ + 1); }
  // Height of the menu bar the drawers put at the top of the window, set by
  // the menu drawer every interface frame (0: no menu bar). As with a native
  // menu, the bar lies outside the client area: the window grows by its
  // height and the picture is drawn below it.
  int MenuBarHeight = 0;
  // Set by a window that takes the keyboard while it has the focus (the hex
  // editor, whose Ctrl+C, Ctrl+V and typed digits are its own, and the
  // script windows): key presses then skip the hotkeys and pads, also with
  // background input (KeysTypedIntoWindow). Cleared at the start of each
  // interface frame; key releases always pass, so no key stays held.
  bool KeysTaken = false;
  // Set by a tool window that has the focus, each interface frame. The main
  // window has the keyboard (MainWindowFocused) only while no tool window
  // has the focus: hotkeys and pads need "Allow Background Input" then.
  bool ToolFocused = false;
  bool ToolHadFocus() const { return toolFocused_; }
  // The room right of and below the picture that the open tool windows
  // take, in window pixels. Like the menu bar it lies outside the client
  // area: the window grows by it and the picture keeps its size. In full
  // screen nothing grows and the tool windows lie over the picture.
  void SetToolArea(int width, int height);
  int ToolAreaWidth() const { return toolWidth_; }
  int ToolAreaHeight() const { return toolHeight_; }
  // Neither in full screen nor without a window.
  bool Windowed() const;
  // The picture's area (the client area) in window pixels.
  void PictureArea(int& x, int& y, int& width, int& height);
  // The largest window (its inside, without the frame) the screen holds.
  void ScreenRoom(int& width, int& height);
  // Key events for the accelerators and hotkeys of the input layer.
  std::function<void(const SDL_KeyboardEvent&)> KeyHandler;
  // Answer given to message boxes by test runs (0: wait for the user).
  int AutoAnswer = 0;

 private:
  void HandleEvent(const SDL_Event& e);
  void TrackPointer(const SDL_Event& e);
  struct Box;
  void DrawMessageBox(Box& b);
  void DrawModalAt(size_t level);
  bool WritePng(const std::string& path, bool wholeWindow);

  SDL_Window* window_ = nullptr;
  SDL_GLContext gl_ = nullptr;
  unsigned texture_ = 0;
  int textureW_ = 0, textureH_ = 0;
  bool hasPicture_ = false;
  Rect src_, dst_;
  bool framePending_ = true;
  uint32_t lastUiFrame_ = 0;
  int uiFrames_ = 0;
  int uiDepth_ = 0;
  bool minimized_ = false;
  bool heldBefore_ = false;
  bool windowFocused_ = true;  // the main window has the display server's focus
  bool toolFocused_ = false;   // a tool window had the focus at the last interface frame
  bool closeMenus_ = false;
  bool quitPending_ = false;
  bool screenSaverEnabled_ = true;
  std::vector<std::string> drops_;
  std::string capturePath_;
  bool captureWholeWindow_ = false;
  int menuHeight_ = 0;  // the menu bar height the window's size accounts for
  int toolWidth_ = 0, toolHeight_ = 0;  // the tool area the window's size accounts for
  // A size asked of the window that its events have not yet reported: the
  // sizes reported before it are its way there, not the user's resizing.
  int askedWidth_ = 0, askedHeight_ = 0;
  uint32_t askedUntil_ = 0;
  void AskWindowSize(int width, int height);
  size_t modalLevel_ = 0;  // the entry of Modals being drawn
  bool pointerIn_ = false;  // the pointer's last event placed it in the window
  int pointerX_ = 0, pointerY_ = 0;
  struct Box {
    std::string text, caption;
    int type, result, frames, id;
  };
  std::vector<Box*> boxes_;
  std::vector<Box> laterBoxes_;  // notices asked for inside a frame
  int boxCounter_ = 0;
};

extern SdlPlatform* SdlMain;

// Test runs: names the control just drawn (the last ImGui item), so that a
// test can find and click it. With KIVO_TEST_UI_MARKS naming a file, the
// controls marked in an interface frame are written there ("name x y" a
// line, the centre in window coordinates) whenever they change and hold for
// a second frame. Without it a mark costs one test.
void UiMark(const std::string& name);
// The same for something drawn at (x, y) that is no control.
void UiMarkAt(const std::string& name, float x, float y);
