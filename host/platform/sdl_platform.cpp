/*
 * Runs the main window, an SDL window with an OpenGL context in which ImGui draws menus, tool
 * windows and message boxes over the game's picture. Present uploads a picture and marks a frame
 * as pending; RenderUiFrame draws it together with the interface. PumpEvents hands queued events
 * to ImGui and HandleEvent and then draws if needed, while MessageBox runs its own loop of events
 * and frames until it has an answer. The menu bar's height and the tool area's size are kept apart
 * from the game's client area in all size calculations.
 */
#include "host/platform/sdl_platform.h"

#include <algorithm>

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/hotkeys.h"
#include "host/main_loop.h"
#include "host/run_state.h"
#include "host/window_proc.h"
#include "video/png_writer.h"
#include "imgui.h"
#include "imgui_internal.h"
#include "imgui_impl_opengl3.h"
#include "imgui_impl_sdl.h"

// Set at the end of a successful Create and cleared by Destroy, so it is null while no window
// exists.
SdlPlatform* SdlMain;

bool SdlPlatform::Create(int width, int height, const char* title) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) return false;
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  // Created hidden; Show brings it up once the caller is ready.
  window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
  if (!window_) return false;
  gl_ = SDL_GL_CreateContext(window_);
  if (!gl_) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  }
  SDL_GL_MakeCurrent(window_, gl_);
  // Swaps do not wait for the display's refresh until SetSwapInterval asks for it.
  SDL_GL_SetSwapInterval(0);
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  // Keeps ImGui from saving window places to its settings file.
  ImGui::GetIO().IniFilename = nullptr;
  ImGui::StyleColorsDark();
  ImGui_ImplSDL2_InitForOpenGL(window_, gl_);
  ImGui_ImplOpenGL3_Init("#version 130");
  glGenTextures(1, &texture_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  // Nearest sampling keeps the pixels sharp when stretched. The filter must also be one without
  // mipmaps, because Present uploads a single level and the texture would otherwise be incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  screenSaverEnabled_ = SDL_IsScreenSaverEnabled();
  SdlMain = this;
  return true;
}

void SdlPlatform::Show() {
  SDL_ShowWindow(window_);
  SDL_RaiseWindow(window_);
}

// Undoes Create in reverse: the texture and the ImGui back ends need the context, so they go
// before it. A second call finds no window and does nothing.
void SdlPlatform::Destroy() {
  if (!window_) return;
  glDeleteTextures(1, &texture_);
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  SDL_GL_DeleteContext(gl_);
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  // Drain what is left in the queue.
  SDL_Event e;
  while (SDL_PollEvent(&e)) {}
  if (SdlMain == this) SdlMain = nullptr;
}

// Puts the window into one of three states: windowed, full screen in a display mode near xres by
// yres, or full screen in the desktop's own mode. On failure failedStep gets the text that names
// the step.
bool SdlPlatform::VideoInit(bool fullScreen, bool changeMode, int xres, int yres, std::string& failedStep) {
  if (!window_) {
    failedStep = "Error with DirectDrawCreate !";
    return false;
  }
  uint32_t flags = 0;
  if (fullScreen) {
    if (changeMode) {
      SDL_DisplayMode want{}, got{};
      want.w = xres;
      want.h = yres;
      // SDL looks for the nearest mode that is at least as large as the one asked, and returns
      // null if every mode is too small.
      if (!SDL_GetClosestDisplayMode(SDL_GetWindowDisplayIndex(window_), &want, &got)) {
        failedStep = "Error with lpDD->SetDisplayMode !";
        return false;
      }
      SDL_SetWindowDisplayMode(window_, &got);
      flags = SDL_WINDOW_FULLSCREEN;
    } else {
      flags = SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
  }
  if (SDL_SetWindowFullscreen(window_, flags) != 0) {
    failedStep = fullScreen && changeMode ? "Error with lpDD->SetDisplayMode !" : "Error with lpDD->SetCooperativeLevel !";
    return false;
  }
  framePending_ = true;
  return true;
}

void SdlPlatform::VideoEnd() {}

void SdlPlatform::DrawArea(int& width, int& height) {
  // The interface's coordinates: the window's size (the drawable may be
  // larger on scaled displays; the interface scales to it).
  width = height = 0;
  if (window_) SDL_GetWindowSize(window_, &width, &height);
  // A window of 840 by 500 with a 20-pixel menu bar and a tool area 200 wide leaves 640 by 480. In
  // full screen only the menu bar is taken off.
  height = std::max(0, height - menuHeight_);
  if (Windowed()) {
    width = std::max(0, width - toolWidth_);
    height = std::max(0, height - toolHeight_);
  }
}

// False without a window. Either kind of full screen counts as not windowed.
bool SdlPlatform::Windowed() const {
  return window_ && !(SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP));
}

// The picture starts at the left edge, under the menu bar; the tool area takes its room from the
// right and the bottom.
void SdlPlatform::PictureArea(int& x, int& y, int& width, int& height) {
  x = 0;
  y = menuHeight_;
  DrawArea(width, height);
}

void SdlPlatform::ScreenRoom(int& width, int& height) {
  // The large value means no known limit, and stays if the display cannot be asked.
  width = height = 100000;
  if (!window_) return;
  SDL_Rect r;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0 || SDL_GetDisplayUsableBounds(display, &r) != 0) return;
  int top = 0, left = 0, bottom = 0, right = 0;
  // Not every display server can tell the border sizes; they then count as zero.
  if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
  width = std::max(1, r.w - left - right);
  height = std::max(1, r.h - top - bottom);
}

void SdlPlatform::AskWindowSize(int width, int height) {
  askedWidth_ = width;
  askedHeight_ = height;
  // For one second HandleEvent takes other sizes as steps on the way to this one, not as the user
  // resizing the window.
  askedUntil_ = SDL_GetTicks() + 1000;
  SDL_SetWindowSize(window_, width, height);
  // A window grown past the screen's edge is moved back onto it.
  SDL_Rect r;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0 || SDL_GetDisplayUsableBounds(display, &r) != 0) return;
  int x = 0, y = 0, top = 0, left = 0, bottom = 0, right = 0;
  SDL_GetWindowPosition(window_, &x, &y);
  if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0) top = left = bottom = right = 0;
  // The inner min pulls the window back from the right edge: with a usable width of 1920, no
  // borders and a window 1000 wide, x = 1200 becomes 920. The outer max wins for a window wider
  // than the screen, so its left edge stays visible.
  const int nx = std::max(r.x + left, std::min(x, r.x + r.w - right - width));
  const int ny = std::max(r.y + top, std::min(y, r.y + r.h - bottom - height));
  if (nx != x || ny != y) SDL_SetWindowPosition(window_, nx, ny);
}

void SdlPlatform::SetToolArea(int width, int height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (!window_ || (width == toolWidth_ && height == toolHeight_)) return;
  int client = 0, clientHeight = 0;
  // Measured with the old tool sizes, before the new ones are stored, so that the window grows or
  // shrinks around an unchanged client area. A client width of 640 and a tool width going from 0
  // to 200 ask for a window 840 wide.
  DrawArea(client, clientHeight);
  const bool windowed = Windowed();
  toolWidth_ = width;
  toolHeight_ = height;
  if (windowed) AskWindowSize(client + width, clientHeight + menuHeight_ + height);
  framePending_ = true;
}

// The upload copies the pixels, so the caller may reuse its buffer on return. Nothing is shown
// until the next interface frame, which uses the rectangles kept here: src in picture pixels, dst
// relative to the client area.
void SdlPlatform::Present(const PresentImage& image, const Rect& src, const Rect& dst) {
  if (!window_ || !image.Pixels) return;
  SDL_GL_MakeCurrent(window_, gl_);
  glBindTexture(GL_TEXTURE_2D, texture_);
  int bytes = image.Depth == 32 ? 4 : 2;
  // OpenGL counts the row length in pixels: a pitch of 1024 bytes at 16 bits gives 512. This lets
  // rows carry padding beyond the picture's width.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, image.Pitch / bytes);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  GLenum format = GL_BGRA, type = GL_UNSIGNED_BYTE;
  if (image.Depth == 16) {
    format = image.Rgb555 ? GL_BGRA : GL_RGB;
    type = image.Rgb555 ? GL_UNSIGNED_SHORT_1_5_5_5_REV : GL_UNSIGNED_SHORT_5_6_5;
  }
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, image.Width, image.Height, 0, format, type, image.Pixels);
  // The setting belongs to the context; left in place, it would skew later uploads whose rows are
  // tightly packed.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  textureW_ = image.Width;
  textureH_ = image.Height;
  src_ = src;
  dst_ = dst;
  hasPicture_ = true;
  framePending_ = true;
}

void SdlPlatform::SetSwapInterval(int interval) {
  if (window_) SDL_GL_SetSwapInterval(interval ? 1 : 0);
}

void SdlPlatform::SetTitle(const std::string& title) {
  if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

std::string SdlPlatform::Title() const { return window_ ? SDL_GetWindowTitle(window_) : ""; }

void SdlPlatform::SetCursorVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

// Takes the size of the game's area and adds the menu bar and, in a window, the tool area around
// it.
void SdlPlatform::SetClientSize(int width, int height) {
  if (!window_) return;
  if (Windowed()) AskWindowSize(width + toolWidth_, height + menuHeight_ + toolHeight_);
  else SDL_SetWindowSize(window_, width, height + menuHeight_);
  framePending_ = true;
}

void SdlPlatform::GetWindowPosition(int& x, int& y) {
  x = y = 0;
  if (window_) SDL_GetWindowPosition(window_, &x, &y);
}

void SdlPlatform::SetWindowPosition(int x, int y) {
  if (window_) SDL_SetWindowPosition(window_, x, y);
}

void SdlPlatform::SetScreenSaverEnabled(bool enabled) {
  if (enabled) SDL_EnableScreenSaver();
  else SDL_DisableScreenSaver();
  screenSaverEnabled_ = enabled;
}

bool SdlPlatform::ScreenSaverEnabled() { return SDL_IsScreenSaverEnabled(); }

// Remembers where the last event put the pointer, for RenderUiFrame. After the pointer leaves the
// window, the position is left to ImGui's back end.
void SdlPlatform::TrackPointer(const SDL_Event& e) {
  if (e.type == SDL_MOUSEMOTION) {
    pointerIn_ = true;
    pointerX_ = e.motion.x;
    pointerY_ = e.motion.y;
  } else if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) {
    pointerIn_ = true;
    pointerX_ = e.button.x;
    pointerY_ = e.button.y;
  } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_LEAVE) {
    pointerIn_ = false;
  }
}

// While a message box is up, HandleEvent gets window events only, so size and focus stay current
// but keys do not reach the game. A close request is held back here; MessageBox notes it and deals
// with it after the answer.
void SdlPlatform::ModalEvent(const SDL_Event& e) {
  TrackPointer(e);
  ImGui_ImplSDL2_ProcessEvent(&e);
  if (e.type == SDL_WINDOWEVENT && e.window.event != SDL_WINDOWEVENT_CLOSE) HandleEvent(e);
}

void SdlPlatform::HandleEvent(const SDL_Event& e) {
  ImGuiIO& io = ImGui::GetIO();
  switch (e.type) {
    case SDL_QUIT: OnClose(); break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_CLOSE: OnClose(); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          windowFocused_ = true;
          // The window can gain the focus while a tool window inside it holds the keyboard; the
          // game then does not get the keys.
          MainWindowFocused = toolFocused_ ? 0 : 1;
          OnActivate(true, false);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          windowFocused_ = false;
          MainWindowFocused = 0;
          OnActivate(false, minimized_);
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          minimized_ = true;
          OnActivate(false, true);
          break;
        case SDL_WINDOWEVENT_RESTORED: minimized_ = false; break;
        case SDL_WINDOWEVENT_MOVED: OnMoved(e.window.data1, e.window.data2); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: {
          int x = 0, y = 0;
          SDL_GetWindowPosition(window_, &x, &y);
          // A width of 0 means that no request is open. The SDL macro compares by signed
          // difference, so the deadline still works when the tick counter wraps.
          const bool asked = askedWidth_ > 0 && SDL_TICKS_PASSED(askedUntil_, SDL_GetTicks()) == SDL_FALSE;
          if (asked && (e.window.data1 != askedWidth_ || e.window.data2 != askedHeight_)) {
            // On its way to the size asked: the client area keeps its size.
            OnPaint();
            break;
          }
          // The asked size has arrived, its time has run out, or nothing was asked: from here on,
          // size events count as real resizing.
          askedWidth_ = 0;
          // The menu bar and the tool area lie outside the client area that
          // the scale sizes.
          int w = 0, h = 0;
          DrawArea(w, h);
          OnSizing(w, h, x, y);
          OnExitMoveSizeLoop();
          OnPaint();
          break;
        }
        case SDL_WINDOWEVENT_EXPOSED: OnPaint(); break;
        default: break;
      }
      break;
    case SDL_DROPFILE:
      if (e.drop.file) {
        drops_.emplace_back(e.drop.file);
        // The receiver of a drop event owns its file name and must free it. Names arrive one per
        // event and are collected until the drop is complete.
        SDL_free(e.drop.file);
      }
      break;
    case SDL_DROPCOMPLETE:
      if (!drops_.empty()) {
        std::vector<std::string> files;
        // Emptied before the call, so that a drop arriving while OnDropFiles runs starts a new
        // list.
        files.swap(drops_);
        OnDropFiles(files);
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_RIGHT && !io.WantCaptureMouse) OnRightButtonDown();
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // While a menu is open the keys are the menu's: Escape closes it
      // instead of reaching the hotkeys (where it would pause the game).
      if (MenuOpen()) {
        if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_ESCAPE) closeMenus_ = true;
        break;
      }
      // Only presses stop here. Releases go on to the next test, which looks at whether ImGui
      // wants the keyboard.
      if (e.type == SDL_KEYDOWN && KeysTaken) break;
      if (!io.WantCaptureKeyboard && KeyHandler) KeyHandler(e.key);
      break;
    default: break;
  }
}

void SdlPlatform::PumpEvents() {
  if (!window_) return;
  SDL_Event e;
  bool any = false;
  while (SDL_PollEvent(&e)) {
    any = true;
    TrackPointer(e);
    ImGui_ImplSDL2_ProcessEvent(&e);
    HandleEvent(e);
  }
  uint32_t now = SDL_GetTicks();
  // Without events or a new picture the interface is still redrawn every 50 ms, about 20 times a
  // second. The unsigned difference stays right when the tick counter wraps.
  if (framePending_ || any || now - lastUiFrame_ >= 50 || CapturePending()) RenderUiFrame();
}

// Draws one modal with modalLevel_ set to its level and restores the level after, so that modals
// drawn from inside another leave the outer one's level intact. A level past the end draws
// nothing, which ends the nesting.
void SdlPlatform::DrawModalAt(size_t level) {
  if (level >= Modals.size()) return;
  const size_t outer = modalLevel_;
  modalLevel_ = level;
  Modals[level]();
  modalLevel_ = outer;
}

void SdlPlatform::DrawMessageBox(Box& box) {
  Box* b = &box;
  char id[64];
  // ImGui builds the identity from the part after ### alone, so two boxes with the same caption
  // stay distinct.
  std::snprintf(id, sizeof id, "%s###box%d", b->caption.c_str(), b->id);
  // Checked on each frame, so a box that gets closed without an answer opens again.
  if (!ImGui::IsPopupOpen(id)) ImGui::OpenPopup(id);
  // Centred in the main window, whose width the text wraps inside: a long
  // line breaks at the box's edge instead of running past the window's.
  const ImGuiViewport* view = ImGui::GetMainViewport();
  const ImGuiStyle& style = ImGui::GetStyle();
  const float widest = std::max(160.0f, view->Size.x - 2 * (style.WindowPadding.x + 16.0f));
  // The text's own width if it fits, with one pixel spare so that rounding does not wrap it, or
  // else the widest allowed. A view 640 wide with a padding of 8 allows 592.
  const float wrap = std::min(ImGui::CalcTextSize(b->text.c_str()).x + 1.0f, widest);
  ImGui::SetNextWindowPos(view->GetCenter(), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
  if (ImGui::BeginPopupModal(id, nullptr, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings)) {
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap);
    ImGui::TextUnformatted(b->text.c_str());
    ImGui::PopTextWrapPos();
    UiMarkAt("box-text-origin", ImGui::GetItemRectMin().x, ImGui::GetItemRectMin().y);
    UiMarkAt("box-text-corner", ImGui::GetItemRectMax().x, ImGui::GetItemRectMax().y);
    UiMarkAt("box-window-origin", ImGui::GetWindowPos().x, ImGui::GetWindowPos().y);
    UiMarkAt("box-window-corner", ImGui::GetWindowPos().x + ImGui::GetWindowSize().x,
             ImGui::GetWindowPos().y + ImGui::GetWindowSize().y);
    ImGui::Separator();
    // The low four bits choose the set of buttons; an unknown set gets a lone OK.
    int buttons = b->type & 0xF;
    auto button = [&](const char* label, int result) {
      if (ImGui::Button(label, ImVec2(80, 0))) b->result = result;
      UiMark(std::string("box-") + label);
      ImGui::SameLine();
    };
    switch (buttons) {
      case kMbOkCancel: button("OK", kIdOk); button("Cancel", kIdCancel); break;
      case kMbYesNoCancel: button("Yes", kIdYes); button("No", kIdNo); button("Cancel", kIdCancel); break;
      case kMbYesNo: button("Yes", kIdYes); button("No", kIdNo); break;
      default: button("OK", kIdOk); break;
    }
    ImGui::NewLine();
    bool cancellable = buttons == kMbOkCancel || buttons == kMbYesNoCancel;
    // Escape means Cancel where there is such a button and OK in a plain notice. A Yes/No box
    // ignores it, since neither answer is a way out.
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)) && (cancellable || buttons == kMbOk))
      b->result = buttons == kMbOk ? kIdOk : kIdCancel;
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)))
      b->result = buttons == kMbYesNo || buttons == kMbYesNoCancel ? kIdYes : kIdOk;
    if (b->result) ImGui::CloseCurrentPopup();
    // Inner boxes must be drawn before EndPopup, because ImGui stacks a popup on the one it is
    // opened from.
    DrawInnerModals();
    ImGui::EndPopup();
  }
  ++b->frames;
}

namespace {

// The controls marked in the frame being drawn, those written last, and
// those of the frame before (written once they hold).
struct UiMarks {
  bool on = false;
  std::string file;
  std::string frame, written, before;
};
// The environment is read once, on the first call; without the variable, marking stays off.
UiMarks& Marks() {
  static UiMarks m = [] {
    UiMarks m;
    if (const char* f = std::getenv("KIVO_TEST_UI_MARKS"); f && *f) {
      m.on = true;
      m.file = f;
    }
    return m;
  }();
  return m;
}

void WriteUiMarks() {
  UiMarks& m = Marks();
  // Written only when two frames running agree and differ from the last write: for frames A, B, B
  // the write comes with the third. Marks that are still moving are thus left out.
  if (m.frame != m.written && m.frame == m.before) {
    const std::string tmp = m.file + ".tmp";
    if (std::FILE* f = std::fopen(tmp.c_str(), "w")) {
      std::fputs(m.frame.c_str(), f);
      std::fclose(f);
      // On POSIX systems the rename replaces the old file in one step, so a reader does not meet a
      // half-written one.
      std::rename(tmp.c_str(), m.file.c_str());
    }
    m.written = m.frame;
  }
  m.before = m.frame;
  m.frame.clear();
}

}  // namespace

void UiMarkAt(const std::string& name, float x, float y) {
  UiMarks& m = Marks();
  if (!m.on) return;
  char line[64];
  std::snprintf(line, sizeof line, " %d %d\n", static_cast<int>(x), static_cast<int>(y));
  m.frame += name + line;
}

// Marks the middle of ImGui's last item, so the call must directly follow the control it names.
void UiMark(const std::string& name) {
  if (!Marks().on) return;
  const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  UiMarkAt(name, (a.x + b.x) / 2, (a.y + b.y) / 2);
}

// Builds and shows one whole frame, then does the work that had to wait for its end. While a frame
// is being built it returns at once, because ImGui frames cannot nest.
void SdlPlatform::RenderUiFrame() {
  if (!window_ || uiDepth_ > 0) return;
  ++uiDepth_;
  SDL_GL_MakeCurrent(window_, gl_);
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  // The pointer where its last event put it: the back end asks the display
  // server for the pointer's place, which some servers (a virtual display
  // driven by synthetic moves) leave where the last click was, so that
  // nothing under the moving pointer would be hovered.
  if (pointerIn_ && ImGui::IsMousePosValid())
    ImGui::GetIO().MousePos = ImVec2(static_cast<float>(pointerX_), static_cast<float>(pointerY_));
  ImGui::NewFrame();
  if (hasPicture_ && textureW_ > 0 && textureH_ > 0) {
    float tw = static_cast<float>(textureW_), th = static_cast<float>(textureH_);
    // The background list lies behind all ImGui windows. ImGui wants source edges as fractions of
    // the texture: 8 in a picture 320 wide becomes 0.025.
    ImGui::GetBackgroundDrawList()->AddImage(
        reinterpret_cast<ImTextureID>(static_cast<intptr_t>(texture_)),
        ImVec2(static_cast<float>(dst_.Left), static_cast<float>(dst_.Top + menuHeight_)),
        ImVec2(static_cast<float>(dst_.Right), static_cast<float>(dst_.Bottom + menuHeight_)),
        ImVec2(static_cast<float>(src_.Left) / tw, static_cast<float>(src_.Top) / th),
        ImVec2(static_cast<float>(src_.Right) / tw, static_cast<float>(src_.Bottom) / th));
  }
  if (closeMenus_) {
    closeMenus_ = false;
    // Closing down to level 0 takes the whole stack of popups away, submenus included.
    if (ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopup)) ImGui::ClosePopupToLevel(0, true);
  }
  // The drawers report these afresh in each frame; without the reset, the value of a window that
  // is gone would linger.
  MenuBarHeight = 0;
  KeysTaken = false;
  ToolFocused = false;
  for (auto& draw : UiDrawers) draw();
  // Only the outermost modal is drawn from here; a message box draws the ones above it from inside
  // its own popup.
  DrawModalAt(0);
  for (auto& end : UiFrameEnders) end();
  // Who has the keyboard: the game's window, a tool window, or a window
  // typed into.
  toolFocused_ = ToolFocused;
  KeysTypedIntoWindow = KeysTaken || ImGui::GetIO().WantTextInput ? 1 : 0;
  const int gameHasKeys = windowFocused_ && !toolFocused_ ? 1 : 0;
  // Must come before the new value is stored: the old one shows that the game did not have the
  // keys until now.
  if (gameHasKeys && !MainWindowFocused) HotkeysKeyboardBackToGame();
  MainWindowFocused = gameHasKeys;
  if (Marks().on) {
    // Where the interface sees the pointer.
    const ImVec2 at = ImGui::GetIO().MousePos;
    if (ImGui::IsMousePosValid(&at)) UiMarkAt("pointer", at.x, at.y);
    WriteUiMarks();
  }
  if (MenuBarHeight != menuHeight_) {
    // Keep the client area's size when the menu bar appears, goes or changes.
    int ww = 0, wh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    // Worked out with the old bar height. A window 480 high without a bar has a client height of
    // 480; when a 20-pixel bar appears, 500 is asked for. Full screen asks for nothing, so there
    // the client area gives way.
    const int client = std::max(0, wh - menuHeight_);
    menuHeight_ = std::max(0, MenuBarHeight);
    if (!(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN)) AskWindowSize(ww, client + menuHeight_);
    framePending_ = true;
  }
  bool held = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopup);
  ImGui::Render();
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  glViewport(0, 0, w, h);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  if (!capturePath_.empty()) {
    // Captured before the swap, after which the back buffer's contents are undefined.
    WritePng(capturePath_, captureWholeWindow_);
    capturePath_.clear();
  }
  SDL_GL_SwapWindow(window_);
  framePending_ = false;
  lastUiFrame_ = SDL_GetTicks();
  ++uiFrames_;
  // The frame ends here. The steps below may open boxes, which need to draw frames of their own.
  --uiDepth_;
  // A menu or pop-up opening holds emulation; the ring is cleared once.
  if (held && !heldBefore_) OnEnterModalLoop();
  heldBefore_ = held;
  UiHoldsEmulation = held ? 1 : 0;
  if (!laterBoxes_.empty()) {
    std::vector<Box> later;
    // Taken out of the member first: MessageBox draws frames that come through here again and
    // would show the same notices twice.
    later.swap(laterBoxes_);
    for (const Box& b : later) MessageBox(b.text, b.caption, b.type);
  }
  // MessageBox's loop also draws through this function, so queued commands wait until no box is
  // left open.
  if (boxes_.empty()) DispatchQueuedCommands();
}

// Shows a box and blocks until it has an answer, which is returned. Boxes can nest, since a
// handler run by the loop may open another.
int SdlPlatform::MessageBox(const std::string& text, const std::string& caption, int type) {
  // Without a window no one can answer: a question is answered No, as
  // inside an interface frame, so that a loop that asks until it gets Yes
  // or No ends.
  if (!window_) {
    const int buttons = type & 0xF;
    return buttons == kMbYesNo || buttons == kMbYesNoCancel ? kIdNo : kIdOk;
  }
  if (uiDepth_ > 0) {
    // Never opened from inside an interface frame (its loop could draw no
    // frame there): a notice shows once the frame has ended; a question is
    // answered No, and the caller should have queued a command instead.
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    const int buttons = type & 0xF;
    if (buttons == kMbYesNo || buttons == kMbYesNoCancel) return kIdNo;
    if (buttons == kMbOk) laterBoxes_.push_back({text, caption, type, 0, 0, 0});
    return kIdOk;
  }
  Box box{text, caption, type, 0, 0, ++boxCounter_};
  boxes_.push_back(&box);
  // The entry refers to the box on this call's stack, so it must be removed before returning.
  // Boxes end in reverse order of opening, so popping the last entry removes the right one.
  Modals.push_back([this, &box] { DrawMessageBox(box); });
  while (box.result == 0) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      ModalEvent(e);
      if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE))
        quitPending_ = true;
    }
    RenderUiFrame();
    // Waits until the box has been through three frames before answering by itself, so that it
    // really gets drawn.
    if (AutoAnswer && box.frames >= 3) box.result = AutoAnswer;
    SDL_Delay(10);
  }
  Modals.pop_back();
  boxes_.pop_back();
  std::string oneLine = text;
  // Keeps the logged text on a single line.
  for (char& c : oneLine)
    if (c == '\n') c = '|';
  std::printf("message box \"%s\" text: %s\n", caption.c_str(), oneLine.c_str());
  std::printf("message box \"%s\": %d\n", caption.c_str(), box.result);
  std::fflush(stdout);
  // A quit or close request that came during the box waits until the outermost box has ended, then
  // is queued again as a quit event for the ordinary event loop.
  if (quitPending_ && boxes_.empty()) {
    quitPending_ = false;
    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
  }
  framePending_ = true;
  return box.result;
}

// Reads the back buffer, so it must run after drawing and before the swap. An empty area gives
// false and writes no file.
bool SdlPlatform::WritePng(const std::string& path, bool wholeWindow) {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  // The client area is the window below the menu bar (GL rows count from
  // the bottom, so the bar's rows are the last ones read).
  if (!wholeWindow) h -= std::min(h, menuHeight_);
  if (w <= 0 || h <= 0) return false;
  std::vector<uint8_t> pixels(static_cast<size_t>(w) * h * 3);
  // The buffer has no padding between rows. With OpenGL's default alignment of 4, a width of 5
  // would take 16 bytes a row instead of 15 and run past the buffer's end.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  // GL rows count from the bottom: the file's first row is the last one read.
  std::vector<uint32_t> picture(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = pixels.data() + static_cast<size_t>(h - 1 - y) * w * 3;
    uint32_t* dst = picture.data() + static_cast<size_t>(y) * w;
    // Packs each pixel with red highest: the bytes 0x12, 0x34, 0x56 become 0x123456.
    for (int x = 0; x < w; ++x, src += 3)
      dst[x] = static_cast<uint32_t>(src[0]) << 16 | static_cast<uint32_t>(src[1]) << 8 | src[2];
  }
  // An empty result from the writer means success.
  return WritePngRgb32(path, picture.data(), w, h, w).empty();
}
