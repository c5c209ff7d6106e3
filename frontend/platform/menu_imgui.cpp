// The main menu drawn with Dear ImGui: a menu bar over the picture when
// windowed, a pop-up at the mouse in full screen (right click). A click
// queues the item's command, which runs after the interface frame.
//
// For test runs the environment can open one top-level menu by its label
// (KIVO_TEST_MENU) and read the window back into a PNG file while it is
// open (KIVO_TEST_MENU_CAPTURE, the whole window with the menu bar, at
// interface frame KIVO_TEST_MENU_CAPTURE_FRAME when given), and send one command as a click would
// (KIVO_TEST_COMMAND, a command number).
#include <imgui.h>

#include <cstdlib>
#include <string>

#include "host/archive_obtain.h"
#include "host/file_dialog.h"
#include "frontend/menu.h"
#include "host/window_proc.h"
#include "host/platform/sdl_platform.h"
#include "host/present.h"
#include "host/run_state.h"
#include "core/system.h"

bool ImGuiFileDialog(FileDialogKind kind, std::string& name, FileDialogRequest& request);
int ImGuiChooseFile(const std::string& title, const std::vector<ArchiveCandidate>& candidates);

namespace {

int frames;
std::string testMenu;
std::string testCapture;
int testCommand;
int captureFrame;

int MeasureWithFont(const std::string& text) {
  // Before the first interface frame there is no font yet.
  if (!ImGui::GetCurrentContext() || !ImGui::GetFont()) return static_cast<int>(text.size()) * 7;
  return static_cast<int>(ImGui::CalcTextSize(text.c_str()).x + 0.5f);
}

// Test runs: the place of an entry (a closed submenu or a command) by its
// label, blanks as '_'. An open submenu's place is not known once it opened.
void MarkEntry(const std::string& label) {
  std::string name = "menu-" + label;
  for (char& c : name)
    if (c == ' ' || c == '\t') c = '_';
  UiMark(name);
}

void DrawItems(const MenuItem& menu) {
  int index = 0;
  for (const MenuItem& item : menu.Items) {
    ImGui::PushID(index++);
    switch (item.Type) {
      case MenuItem::kSeparator:
      case MenuItem::kColumnBreak: ImGui::Separator(); break;
      case MenuItem::kSubmenu:
        if (ImGui::BeginMenu(item.Label().c_str(), !item.Greyed)) {
          DrawItems(item);
          ImGui::EndMenu();
        } else {
          MarkEntry(item.Label());
        }
        break;
      case MenuItem::kCommand: {
        std::string shortcut = item.Shortcut();
        if (ImGui::MenuItem(item.Label().c_str(), shortcut.empty() ? nullptr : shortcut.c_str(), item.Checked,
                            !item.Greyed && item.Command != 0))
          PostCommand(item.Command);
        MarkEntry(item.Label());
        break;
      }
    }
    ImGui::PopID();
  }
}

void DrawTopLevel() {
  int index = 0;
  for (const MenuItem& top : MainMenu.Root.Items) {
    ImGui::PushID(index++);
    std::string label = top.Label();
    if (!testMenu.empty() && label == testMenu && frames == 5) ImGui::OpenPopup(label.c_str());
    if (ImGui::BeginMenu(label.c_str(), !top.Greyed)) {
      DrawItems(top);
      ImGui::EndMenu();
    } else {
      MarkEntry(label);
    }
    ImGui::PopID();
  }
}

// While the game is paused a mark in the picture's top-right corner says
// so (it is drawn over the picture only: screenshots and AVI frames do not
// carry it). A menu, dialog or message box that is open holds the game as
// well, and the mark says so then too.
void DrawPausedMark() {
  const bool running = SystemFlags.GenesisStarted || SystemFlags.Started32x || SystemFlags.CdStarted;
  // Menus, dialogs and message boxes are all pop-ups.
  const bool held = EmulationPaused || ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopup);
  if (!running || !held) return;
  const char* text = "Paused";
  ImVec2 size = ImGui::CalcTextSize(text);
  ImGuiViewport* v = ImGui::GetMainViewport();
  float top = v->Pos.y + (SdlMain ? static_cast<float>(SdlMain->MenuBarHeight) : 0.0f) + 6;
  ImVec2 at(v->Pos.x + v->Size.x - size.x - 14, top);
  ImDrawList* d = ImGui::GetForegroundDrawList();
  d->AddRectFilled(ImVec2(at.x - 6, at.y - 3), ImVec2(at.x + size.x + 6, at.y + size.y + 3), IM_COL32(0, 0, 0, 170), 3);
  d->AddText(at, IM_COL32(255, 220, 80, 255), text);
  UiMarkAt("paused-mark", at.x + size.x / 2, at.y + size.y / 2);
}

void DrawMainMenu() {
  ++frames;
  if (testCommand && frames == 5) PostCommand(testCommand);
  if (MainMenu.Root.Items.empty()) return;
  if (!MainMenu.PopUp) {
    if (ImGui::BeginMainMenuBar()) {
      DrawTopLevel();
      if (SdlMain) SdlMain->MenuBarHeight = static_cast<int>(ImGui::GetWindowSize().y);
      // The bar as drawn: a window narrower than it grows to show it all
      // (at 1x the bar is wider than the picture).
      int used = static_cast<int>(ImGui::GetCursorPosX() + ImGui::GetStyle().ItemSpacing.x + 0.5f);
      if (used > MenuBarWidth) MenuBarWidth = used;
      if (SdlMain && SdlMain->Window() && FullScreen != 1) {
        int w = 0, h = 0;
        SDL_GetWindowSize(SdlMain->Window(), &w, &h);
        if (w < MenuBarWidth) SDL_SetWindowSize(SdlMain->Window(), MenuBarWidth, h);
      }
      ImGui::EndMainMenuBar();
    }
  } else {
    if (!testMenu.empty() && frames == 15) MainMenuPopupRequested = 1;
    if (MainMenuPopupRequested) {
      MainMenuPopupRequested = 0;
      ImGui::OpenPopup("###MainMenuPopup");
    }
    if (ImGui::BeginPopup("###MainMenuPopup")) {
      // A test run opens the named entry of the pop-up as well.
      if (!testMenu.empty() && frames == 16) {
        int i = 0;
        for (const MenuItem& top : MainMenu.Root.Items) {
          if (top.Label() == testMenu) {
            ImGui::PushID(i);
            ImGui::OpenPopup(top.Label().c_str());
            ImGui::PopID();
          }
          ++i;
        }
      }
      DrawItems(MainMenu.Root);
      ImGui::EndPopup();
    }
  }
  DrawPausedMark();
  if (!testCapture.empty() && frames == (captureFrame ? captureFrame : MainMenu.PopUp ? 24 : 12) && SdlMain) {
    SdlMain->RequestCapture(testCapture, true);
    testCapture.clear();
  }
}

}  // namespace

void InstallMenuDrawing() {
  if (const char* m = std::getenv("KIVO_TEST_MENU")) testMenu = m;
  if (const char* c = std::getenv("KIVO_TEST_MENU_CAPTURE")) testCapture = c;
  if (const char* c = std::getenv("KIVO_TEST_COMMAND")) testCommand = std::atoi(c);
  if (const char* c = std::getenv("KIVO_TEST_MENU_CAPTURE_FRAME")) captureFrame = std::atoi(c);
  MenuMeasureText = MeasureWithFont;
  FileDialogHost = ImGuiFileDialog;
  ChooseFileHook = ImGuiChooseFile;
  if (SdlMain) SdlMain->UiDrawers.push_back(DrawMainMenu);
}
