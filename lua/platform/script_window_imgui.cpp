// The script windows on the interface layer: file box, Browse, Edit, Stop,
// Run (or Restart) and the output console, one window per script. Button
// presses never run a script inside the interface frame: they are queued
// and run when the main window dispatches the queue's command, like the
// menu's commands.
#include "lua/platform/script_window_imgui.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "host/file_dialog.h"
#include "host/window_proc.h"
#include "host/platform/sdl_platform.h"
#include "host/platform/tool_window_imgui.h"
#include "host/sound_output.h"
#include "lua/host.h"
#include "lua/script_window.h"

namespace {

constexpr int kScriptActionCommand = 50200;
std::vector<std::function<void()>> g_actions;
bool g_pollPosted = false;
std::vector<ScriptWindowPlace> g_places;

void Later(std::function<void()> action) {
  g_actions.push_back(std::move(action));
  PostCommand(kScriptActionCommand);
}

int RunActions(int) {
  g_pollPosted = false;
  std::vector<std::function<void()>> now;
  now.swap(g_actions);
  for (auto& a : now) a();
  if (ScriptWindowsHavePending()) ScriptWindowsPoll();
  return 0;
}

void Browse(int id) {
  ScriptWindow* w = ScriptWindowById(id);
  if (!w) return;
  FileDialogRequest r;
  r.Title = "Load Lua Script";
  r.Filter = {{"Kivo Lua Script", "*.lua"}, {"All files", "*.*"}};
  r.InitialFolder = LuaPath;
  r.DefaultExtension = "lua";
  std::string name = w->FileBox.substr(0, w->FileBox.find('|'));
  ++ModalDialogDepth;
  SoundClearBuffer();
  const bool chosen = OpenFileDialog(name, r);
  --ModalDialogDepth;
  if (chosen) SetScriptFileBox(id, name);
}

void DrawWindow(ScriptWindow& w) {
  const int id = w.Id;
  // Placed like the other tool windows: beside the picture and the open
  // tool windows, where it covers none of them; not kept from one opening
  // to the next.
  const std::string placeName = "script" + std::to_string(id);
  PlaceToolWindowUnremembered(placeName, 405, 244);
  ImGui::SetNextWindowSizeConstraints(ImVec2(333, 117), ImVec2(10000, 10000));
  bool open = true;
  const std::string title = (w.Title.empty() ? std::string("Lua Script") : w.Title) + "###script" + std::to_string(id);
  // A window opened for a script (command line, dropped file, a script's
  // call) leaves the keyboard with the game; an empty one takes it.
  const ImGuiWindowFlags flags = w.FileBox.empty() ? 0 : ImGuiWindowFlags_NoFocusOnAppearing;
  const bool visible = ImGui::Begin(title.c_str(), &open, flags);
  ToolWindowShown(placeName);
  if (!visible) {
    ImGui::End();
    if (!open) Later([id] { ScriptWindowClose(id); });
    return;
  }
  ScriptWindowPlace place;
  place.Id = id;
  const ImVec2 at = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  place.Left = at.x, place.Top = at.y, place.Right = at.x + size.x, place.Bottom = at.y + size.y;
  place.Focused = ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows);
  // Esc: ignored while the window shows a script, else it closes it.
  if (place.Focused && ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false))
    Later([id] { ScriptWindowEscape(id); });
  auto centre = [](float& x, float& y) {
    const ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
    x = (a.x + b.x) / 2, y = (a.y + b.y) / 2;
  };
  ImGui::TextUnformatted("Script File");
  char buf[1024];
  std::snprintf(buf, sizeof buf, "%s", w.FileBox.c_str());
  ImGui::SetNextItemWidth(-1);
  if (ImGui::InputText("##file", buf, sizeof buf)) {
    const std::string text = buf;
    w.FileBox = text;  // shown at once; the check runs outside the frame
    Later([id, text] { SetScriptFileBox(id, text); });
  }
  ImGui::BeginDisabled(!w.BrowseEnabled);
  if (ImGui::Button("Browse...", ImVec2(72, 0))) Later([id] { Browse(id); });
  ImGui::EndDisabled();
  ImGui::SameLine();
  ImGui::BeginDisabled(!w.EditEnabled);
  if (ImGui::Button((w.EditCaption + "###edit").c_str(), ImVec2(68, 0))) Later([id] { ScriptWindowEdit(id); });
  ImGui::EndDisabled();
  ImGui::SameLine(std::max(ImGui::GetWindowContentRegionMax().x - 150.0f, 160.0f));
  ImGui::BeginDisabled(!w.StopEnabled);
  if (ImGui::Button("Stop", ImVec2(72, 0))) Later([id] { ScriptWindowStop(id); });
  centre(place.StopX, place.StopY);
  ImGui::EndDisabled();
  ImGui::SameLine();
  if (ImGui::Button((w.RunCaption + "###run").c_str(), ImVec2(72, 0))) Later([id] { ScriptWindowRun(id); });
  centre(place.RunX, place.RunY);
  g_places.push_back(place);
  ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
  ImGui::TextWrapped("%s", kScriptTrustNotice);
  ImGui::PopStyleColor();
  ImGui::TextUnformatted("Output Console");
  ImGui::BeginChild("##console", ImVec2(0, 0), true, ImGuiWindowFlags_HorizontalScrollbar);
  ImGui::TextUnformatted(w.Console.data(), w.Console.data() + w.Console.size());
  if (ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 1) ImGui::SetScrollHereY(1.0f);
  ImGui::EndChild();
  ImGui::End();
  if (!open) Later([id] { ScriptWindowClose(id); });
}

void DrawScriptWindows() {
  g_places.clear();
  for (ScriptWindow& w : ScriptWindows) DrawWindow(w);
  // The focused script window has the keyboard: Esc and the typed keys do
  // not reach the game's hotkeys and pads.
  for (const ScriptWindowPlace& p : g_places)
    if (p.Focused) {
      ImGui::CaptureKeyboardFromApp(true);
      if (SdlMain) SdlMain->KeysTaken = true;
    }
  // The watchers and file checks ask for runs from outside the frame.
  if (ScriptWindowsHavePending() && !g_pollPosted) {
    g_pollPosted = true;
    PostCommand(kScriptActionCommand);
  }
}

// "Input Prompt": a nested interface loop until it is answered.
bool Prompt(int, const std::string& message, const std::string& initial, int maxLength, std::string& answer) {
  SdlPlatform* p = SdlMain;
  if (!p || !p->Window()) return false;
  ++ModalDialogDepth;
  SoundClearBuffer();
  std::vector<char> buf(static_cast<size_t>(std::clamp(maxLength, 0, 65536)) + 1, 0);
  std::snprintf(buf.data(), buf.size(), "%s", initial.c_str());
  char limit[64];
  std::snprintf(limit, sizeof limit, "Maximum length is %i characters.", maxLength);
  int result = 0;
  p->Modals.push_back([&] {
    ImGui::OpenPopup("Input Prompt");
    if (ImGui::BeginPopupModal("Input Prompt", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
      ImGui::TextUnformatted(message.c_str());
      ImGui::TextUnformatted(limit);
      if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
      const bool enter = ImGui::InputText("##prompt", buf.data(), buf.size(),
                                          ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CharsUppercase);
      if (ImGui::Button("Cancel", ImVec2(80, 0))) result = -1;
      ImGui::SameLine();
      if (ImGui::Button("OK", ImVec2(80, 0)) || enter) result = 1;
      p->DrawInnerModals();
      ImGui::EndPopup();
    }
  });
  bool quit = false;
  while (result == 0 && !quit) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      p->ModalEvent(e);
      if (e.type == SDL_QUIT) quit = true;
    }
    p->RenderUiFrame();
    SDL_Delay(10);
  }
  p->Modals.pop_back();
  --ModalDialogDepth;
  if (quit) {
    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
  }
  answer = buf.data();
  return result == 1;
}

bool Cursor(int& x, int& y) {
  SdlPlatform* p = SdlMain;
  if (!p || !p->Window()) return false;
  int gx, gy, wx, wy;
  SDL_GetGlobalMouseState(&gx, &gy);
  SDL_GetWindowPosition(p->Window(), &wx, &wy);
  x = gx - wx, y = gy - wy;
  return true;
}

bool Toggled(int vk) {
  const SDL_Keymod m = SDL_GetModState();
  if (vk == 20) return (m & KMOD_CAPS) != 0;
  if (vk == 144) return (m & KMOD_NUM) != 0;
  if (vk == 145) return (m & KMOD_SCROLL) != 0;
  return false;
}

// Files dropped while the pointer is over a script window go to that
// window; the others go to the main window.
bool DropOnScriptWindow(const std::vector<std::string>& files) {
  SdlPlatform* p = SdlMain;
  if (!p || !p->Window() || files.empty()) return false;
  int gx, gy, wx, wy;
  SDL_GetGlobalMouseState(&gx, &gy);
  SDL_GetWindowPosition(p->Window(), &wx, &wy);
  const int id = ScriptWindowAt(static_cast<float>(gx - wx), static_cast<float>(gy - wy));
  if (id == 0) return false;
  Later([id, files] { ScriptWindowDropFiles(id, files); });
  return true;
}

}  // namespace

const std::vector<ScriptWindowPlace>& ScriptWindowPlaces() { return g_places; }

int ScriptWindowAt(float x, float y) {
  // The focused window lies over the others; among the rest the later one.
  int found = 0;
  for (const ScriptWindowPlace& p : g_places) {
    if (x < p.Left || x >= p.Right || y < p.Top || y >= p.Bottom) continue;
    if (p.Focused) return p.Id;
    found = p.Id;
  }
  return found;
}

void InstallScriptWindows() {
  RegisterCommand(kScriptActionCommand, kScriptActionCommand, RunActions);
  DropFilesHook = DropOnScriptWindow;
  LuaInput.Prompt = Prompt;
  LuaInput.CursorPosition = Cursor;
  LuaInput.KeyToggled = Toggled;
  if (SdlMain) SdlMain->UiDrawers.push_back(DrawScriptWindows);
}
