// What the platform layer (window, GL, dialogs) offers to the platform-free
// host code. The program installs its implementation at start; tests install
// fakes. Nothing here names SDL, GL or ImGui.
#pragma once
#include <cstdint>
#include <string>

struct Rect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const Rect&) const = default;
};

// A picture handed to the display: Depth 16 (RGB565, or RGB555 when Rgb555)
// or 32 (0xAARRGGBB, the top byte ignored).
struct PresentImage {
  const void* Pixels = nullptr;
  int Width = 0, Height = 0;  // of the whole buffer, in pixels
  int Pitch = 0;              // bytes per line
  int Depth = 32;
  bool Rgb555 = false;
};

// Message-box button sets, icons and results (the numbers of the system the
// messages were written for).
constexpr int kMbOk = 0, kMbOkCancel = 1, kMbYesNoCancel = 3, kMbYesNo = 4;
constexpr int kMbIconError = 0x10, kMbIconQuestion = 0x20, kMbIconWarning = 0x30, kMbIconInfo = 0x40;
constexpr int kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7;

struct HostPlatform {
  virtual ~HostPlatform() = default;
  // Display set-up for a screen mode: full screen with or without a change
  // of display mode (xres x yres), or windowed. False on failure; text then
  // names the failing step.
  virtual bool VideoInit(bool fullScreen, bool changeMode, int xres, int yres, std::string& failedStep) = 0;
  virtual void VideoEnd() = 0;
  virtual bool VideoReady() = 0;
  // The area pictures are drawn into: the client area when windowed, the
  // screen in full screen.
  virtual void DrawArea(int& width, int& height) = 0;
  // Shows the src part of the image at dst of the draw area.
  virtual void Present(const PresentImage& image, const Rect& src, const Rect& dst) = 0;
  virtual void ClearScreen() = 0;
  virtual void WaitVerticalBlank() = 0;
  virtual void SetSwapInterval(int interval) = 0;
  // Main window.
  virtual void SetTitle(const std::string& title) = 0;
  virtual void InvalidateWindow() = 0;
  virtual void SetCursorVisible(bool visible) = 0;
  virtual void SetClientSize(int width, int height) = 0;
  virtual void GetWindowPosition(int& x, int& y) = 0;
  virtual void SetWindowPosition(int x, int y) = 0;
  virtual void SetScreenSaverEnabled(bool enabled) = 0;
  virtual bool ScreenSaverEnabled() = 0;
  // A modal message box (a nested loop until the user answers).
  virtual int MessageBox(const std::string& text, const std::string& caption, int type) = 0;
  // Runs the window's event pump once (the message part of a main-loop pass).
  virtual void PumpEvents() = 0;
};

extern HostPlatform* Platform;

// Cursor show count with the usual semantics: visible while the count is 0
// or more. Returns the new count.
int ShowCursorCount(bool show);
extern int CursorShowCount;

// A message box for the user: clears the sound ring, leaves full screen
// first, then asks the platform. Without a platform it answers kIdOk (or
// kIdYes for yes/no boxes) and writes the text to standard error.
int HostMessageBox(const std::string& text, const std::string& caption, int type);

