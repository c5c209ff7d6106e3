#include "host/platform/tool_window_imgui.h"

#include <imgui.h>

#include <algorithm>
#include <map>
#include <vector>

#include "host/platform/sdl_platform.h"
#include "host/tool_places.h"

namespace {

struct Shown {
  int frame = -10;          // the interface frame it was last drawn in
  ToolWindowPlace rect;     // where it was then
  ToolWindowPlace placed;   // where it was opened
  bool remembered = true;   // a place the user gives it is kept
  int settling = 0;         // frames its place is held while the window grows to it
};
std::map<std::string, Shown> shown;
ToolWindowPlace lastPicture;  // the picture's area at the end of the last interface frame

// The main window below its menu bar: the picture's area and the tool area
// beside it (in full screen the whole screen, the tool windows over the
// picture).
ToolArea CurrentArea() {
  const ImGuiViewport* v = ImGui::GetMainViewport();
  ToolArea a;
  const float bar = SdlMain ? static_cast<float>(SdlMain->MenuBarHeight) : 0.0f;
  const float top = std::max(v->WorkPos.y, v->Pos.y + bar);
  if (!SdlMain || !SdlMain->Window() || !SdlMain->Windowed()) {
    a.Whole = {v->WorkPos.x, top, v->WorkSize.x, std::max(1.0f, v->Pos.y + v->Size.y - top)};
    a.MaxWidth = a.Whole.Width;
    a.MaxHeight = a.Whole.Height;
    return a;
  }
  int x = 0, y = 0, w = 0, h = 0, roomW = 0, roomH = 0;
  SdlMain->PictureArea(x, y, w, h);
  SdlMain->ScreenRoom(roomW, roomH);
  a.Picture = {static_cast<float>(x), top, static_cast<float>(w), static_cast<float>(h)};
  a.Whole = {a.Picture.X, top, static_cast<float>(w + SdlMain->ToolAreaWidth()),
             static_cast<float>(h + SdlMain->ToolAreaHeight())};
  a.MaxWidth = static_cast<float>(roomW);
  a.MaxHeight = std::max(1.0f, static_cast<float>(roomH) - top);
  return a;
}

void UseArea(const ToolArea& a) {
  if (!SdlMain || a.Picture.Width <= 0) return;
  SdlMain->SetToolArea(static_cast<int>(a.Whole.Width - a.Picture.Width),
                       static_cast<int>(a.Whole.Height - a.Picture.Height));
}

std::vector<ToolWindowPlace> OpenOthers(const std::string& name, int frame) {
  std::vector<ToolWindowPlace> open;
  for (const auto& [other, o] : shown)
    if (other != name && o.frame >= frame - 1) open.push_back(o.rect);
  return open;
}

void Place(const std::string& name, float width, float height, const ToolWindowPlace* given, bool remember) {
  ImGui::SetNextWindowBgAlpha(1.0f);
  static bool ending = false;
  if (!ending && SdlMain) {
    SdlMain->UiFrameEnders.push_back(ToolWindowsEndFrame);
    ending = true;
  }
  const int frame = ImGui::GetFrameCount();
  Shown& s = shown[name];
  s.remembered = remember;
  if (s.frame >= frame - 1) {
    // The picture's area changed (the window size commands, the user's
    // resizing): a window right of it or below it moves with its edge.
    const ToolArea a = CurrentArea();
    if (a.Picture.Width > 0 && lastPicture.Width > 0 && !(a.Picture == lastPicture)) {
      ToolWindowPlace p = s.rect;
      if (p.X >= lastPicture.X + lastPicture.Width - 1) p.X += a.Picture.Width - lastPicture.Width;
      else if (p.Y >= lastPicture.Y + lastPicture.Height - 1) p.Y += a.Picture.Height - lastPicture.Height;
      if (!(p == s.rect)) {
        s.placed = p;
        s.settling = 120;
        ImGui::SetNextWindowPos(ImVec2(p.X, p.Y), ImGuiCond_Always);
        return;
      }
    }
    // Open already: where the user has it, once the window has grown to it.
    if (s.settling > 0) {
      --s.settling;
      const ImVec2 size = ImGui::GetIO().DisplaySize;
      if (size.x >= s.placed.X + s.placed.Width && size.y >= s.placed.Y + s.placed.Height) s.settling = 0;
      else ImGui::SetNextWindowPos(ImVec2(s.placed.X, s.placed.Y), ImGuiCond_Always);
    }
    return;
  }
  ToolArea a = CurrentArea();
  auto known = remember ? ToolWindowPlaces.find(name) : ToolWindowPlaces.end();
  ToolWindowPlace p;
  if (known != ToolWindowPlaces.end()) p = PlaceRememberedBesidePicture(a, known->second);
  else if (given) p = PlaceRememberedBesidePicture(a, *given);
  else p = PlaceBesidePicture(a, width, height, OpenOthers(name, frame));
  UseArea(a);
  s.placed = p;
  s.rect = p;
  s.settling = 120;
  ImGui::SetNextWindowPos(ImVec2(p.X, p.Y), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(p.Width, p.Height), ImGuiCond_Always);
}

}  // namespace

void PlaceToolWindow(const std::string& name, float width, float height) {
  Place(name, width, height, nullptr, true);
}

void PlaceToolWindowFrom(const std::string& name, float x, float y, float width, float height) {
  const ToolWindowPlace given{x, y, width, height};
  Place(name, width, height, &given, false);
}

void PlaceToolWindowUnremembered(const std::string& name, float width, float height) {
  Place(name, width, height, nullptr, false);
}

void ToolWindowShown(const std::string& name) {
  Shown& s = shown[name];
  const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  s.rect = {pos.x, pos.y, size.x, size.y};
  s.frame = ImGui::GetFrameCount();
  if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows)) {
    if (SdlMain) SdlMain->ToolFocused = true;
    UiMarkAt("tool-" + name + "-focused", pos.x, pos.y);
  }
  // Moved or resized by the user: remembered for the next time.
  if (!(s.rect == s.placed) && s.settling == 0) {
    if (s.remembered) ToolWindowPlaces[name] = s.rect;
    s.placed = s.rect;
  }
  UiMarkAt("tool-" + name, pos.x + size.x / 2, pos.y + size.y / 2);
  UiMarkAt("tool-" + name + "-origin", pos.x, pos.y);
  UiMarkAt("tool-" + name + "-corner", pos.x + size.x, pos.y + size.y);
}

void ToolWindowsEndFrame() {
  // The windows drawn in the frame before and not in this one have closed:
  // the tool area shrinks to what the open ones hold.
  const int frame = ImGui::GetFrameCount();
  lastPicture = CurrentArea().Picture;
  bool closed = false;
  std::vector<ToolWindowPlace> open;
  for (const auto& [name, s] : shown) {
    if (s.frame == frame) open.push_back(s.rect);
    else if (s.frame == frame - 1) closed = true;
  }
  if (!closed) return;
  ToolArea a = CurrentArea();
  if (a.Picture.Width <= 0) return;
  a.Whole = ToolAreaHolding(a, open);
  UseArea(a);
}
