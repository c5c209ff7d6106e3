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
};
std::map<std::string, Shown> shown;

// The main window below its menu bar.
ToolWindowPlace WorkArea() {
  const ImGuiViewport* v = ImGui::GetMainViewport();
  const float bar = SdlMain ? static_cast<float>(SdlMain->MenuBarHeight) : 0.0f;
  const float top = std::max(v->WorkPos.y, v->Pos.y + bar);
  return {v->WorkPos.x, top, v->WorkSize.x, std::max(1.0f, v->Pos.y + v->Size.y - top)};
}

}  // namespace

void PlaceToolWindow(const std::string& name, float width, float height) {
  ImGui::SetNextWindowBgAlpha(1.0f);
  Shown& s = shown[name];
  const int frame = ImGui::GetFrameCount();
  if (s.frame >= frame - 1) return;  // open already: where the user has it
  const ToolWindowPlace area = WorkArea();
  auto known = ToolWindowPlaces.find(name);
  ToolWindowPlace p;
  if (known != ToolWindowPlaces.end()) {
    p = FitToolWindowPlace(area, known->second);
  } else {
    std::vector<ToolWindowPlace> open;
    for (const auto& [other, o] : shown)
      if (other != name && o.frame >= frame - 1) open.push_back(o.rect);
    p = ChooseToolWindowPlace(area, width, height, open);
  }
  s.placed = p;
  ImGui::SetNextWindowPos(ImVec2(p.X, p.Y), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(p.Width, p.Height), ImGuiCond_Always);
}

void ToolWindowShown(const std::string& name) {
  Shown& s = shown[name];
  const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  s.rect = {pos.x, pos.y, size.x, size.y};
  s.frame = ImGui::GetFrameCount();
  // Moved or resized by the user: remembered for the next time.
  if (!(s.rect == s.placed)) {
    ToolWindowPlaces[name] = s.rect;
    s.placed = s.rect;
  }
  UiMarkAt("tool-" + name, pos.x + size.x / 2, pos.y + size.y / 2);
  UiMarkAt("tool-" + name + "-origin", pos.x, pos.y);
  UiMarkAt("tool-" + name + "-corner", pos.x + size.x, pos.y + size.y);
}
