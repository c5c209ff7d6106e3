// The common file dialogs drawn with Dear ImGui: a modal window over the
// picture with the folder's entries under the chosen filter, the name field,
// the filter list and the buttons. The dialog runs its own interface loop
// until it is answered, so no emulation frame runs meanwhile.
//
// For test runs the environment can read the window back into a PNG file
// while the dialog shows (KIVO_TEST_DIALOG_CAPTURE) and answer it with a
// file name (KIVO_TEST_DIALOG_ANSWER: the name is typed and accepted).
#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "host/file_dialog.h"
#include "host/platform/sdl_platform.h"
#include "host/sound_output.h"

namespace {

// 0 open, 1 accepted, -1 cancelled.
int DrawDialog(FileBrowser& browser, const std::string& title, const std::string& acceptLabel, char* nameBuffer,
               size_t nameSize, int frame) {
  int result = 0;
  // ImGui hashes only the part from ### on, so the pop-up keeps one identity whatever title the
  // request carries.
  std::string id = title + "###FileDialog";
  if (!ImGui::IsPopupOpen(id.c_str())) ImGui::OpenPopup(id.c_str());
  ImVec2 size = ImGui::GetMainViewport()->Size;
  ImGui::SetNextWindowSize(ImVec2(size.x * 0.9f, size.y * 0.85f), ImGuiCond_Appearing);
  ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  // A modal that is no longer open counts as cancelled. EndPopup must not be called on this path.
  if (!ImGui::BeginPopupModal(id.c_str(), nullptr, ImGuiWindowFlags_NoSavedSettings)) return -1;
  ImGui::TextUnformatted("Look in:");
  ImGui::SameLine();
  ImGui::TextUnformatted(browser.Folder().c_str());
  // Room kept under the list for three framed rows and one text line. Passed as a negative height,
  // it lets the list fill the window down to that margin.
  float footer = ImGui::GetFrameHeightWithSpacing() * 3 + ImGui::GetTextLineHeightWithSpacing();
  if (ImGui::BeginChild("entries", ImVec2(0, -footer), true)) {
    // The loop only notes the click. Choose runs after it, on a copy, so a rebuilt entry list can
    // invalidate neither the loop nor the entry still used below.
    const FileBrowserEntry* chosen = nullptr;
    bool open = false;
    for (const FileBrowserEntry& e : browser.Entries()) {
      std::string label = e.Folder ? "[" + e.Name + "]" : e.Name;
      bool selected = !e.Folder && browser.NameField() == e.Name;
      if (ImGui::Selectable(label.c_str(), selected, ImGuiSelectableFlags_AllowDoubleClick)) {
        chosen = &e;
        open = ImGui::IsMouseDoubleClicked(0);
      }
      UiMark((e.Folder ? "file-folder-" : "file-entry-") + e.Name);
      if (!e.Folder) {
        char sizeText[32];
        std::snprintf(sizeText, sizeof sizeText, "%llu", e.Size);
        ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - ImGui::CalcTextSize(sizeText).x);
        ImGui::TextDisabled("%s", sizeText);
      }
    }
    if (chosen) {
      FileBrowserEntry e = *chosen;
      browser.Choose(e);
      if (!e.Folder) {
        // The buffer has to follow the choice, because it is copied back over the name field
        // further down in this same frame.
        std::snprintf(nameBuffer, nameSize, "%s", e.Name.c_str());
        if (open && browser.Accept()) result = 1;
      }
    }
  }
  ImGui::EndChild();
  ImGui::TextUnformatted("File name:");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(-1);
  bool enter = ImGui::InputText("##name", nameBuffer, nameSize, ImGuiInputTextFlags_EnterReturnsTrue);
  browser.NameField() = nameBuffer;
  ImGui::TextUnformatted("Files of type:");
  ImGui::SameLine();
  ImGui::SetNextItemWidth(-1);
  const auto& filters = browser.Filters();
  if (!filters.empty()) {
    // FilterIndex counts from 1: index 2 means filters[1], and the list below converts back with i
    // + 1.
    const FileFilter& current = filters[static_cast<size_t>(browser.FilterIndex() - 1)];
    if (ImGui::BeginCombo("##filter", current.Description.c_str())) {
      for (size_t i = 0; i < filters.size(); ++i)
        if (ImGui::Selectable(filters[i].Description.c_str(), static_cast<int>(i + 1) == browser.FilterIndex()))
          browser.SelectFilter(static_cast<int>(i + 1));
      ImGui::EndCombo();
    }
  }
  // The button stands left of || so that it is still drawn in the frame where Enter was pressed.
  if (ImGui::Button(acceptLabel.c_str(), ImVec2(90, 0)) || enter) {
    // After a refusal the buffer takes the name Accept left in the field; otherwise the next frame
    // would write the old text back.
    if (browser.Accept()) result = 1;
    else std::snprintf(nameBuffer, nameSize, "%s", browser.NameField().c_str());
  }
  UiMark("file-accept");
  UiMark("file-accept-" + acceptLabel);
  ImGui::SameLine();
  // Tested after the accept paths, so Cancel or Escape overrides an acceptance made in the same
  // frame.
  if (ImGui::Button("Cancel", ImVec2(90, 0)) || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)))
    result = -1;
  UiMark("file-cancel");
  if (!browser.Error().empty()) {
    ImGui::SameLine();
    ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 0.4f, 0.4f, 1));
    ImGui::TextWrapped("%s", browser.Error().c_str());
    ImGui::PopStyleColor();
  }
  (void)frame;
  if (result != 0) ImGui::CloseCurrentPopup();
  // Nested modals are drawn before EndPopup, so that ImGui stacks them on this one instead of
  // closing it.
  SdlMain->DrawInnerModals();
  ImGui::EndPopup();
  return result;
}

}  // namespace

// Blocks until answered. The name and filter index are written back only on acceptance; a cancel,
// a closed window or a missing window returns false.
bool ImGuiFileDialog(FileDialogKind kind, std::string& name, FileDialogRequest& request) {
  SdlPlatform* p = SdlMain;
  if (!p || !p->Window()) return false;
  if (SoundOutput.Initialised) SoundClearBuffer();
  FileBrowser browser(kind, name, request);
  const std::string acceptLabel = FileDialogAcceptLabel(kind, request);
  static char nameBuffer[kFileDialogNameLimit + 1];
  std::snprintf(nameBuffer, sizeof nameBuffer, "%s", browser.NameField().c_str());
  std::string capture = std::getenv("KIVO_TEST_DIALOG_CAPTURE") ? std::getenv("KIVO_TEST_DIALOG_CAPTURE") : "";
  std::string answer = std::getenv("KIVO_TEST_DIALOG_ANSWER") ? std::getenv("KIVO_TEST_DIALOG_ANSWER") : "";
  int result = 0, frame = 0;
  // The drawer refers to this function's locals, so it must be popped before the return. Its test
  // of result keeps an answered dialog from being drawn again.
  p->Modals.push_back([&] {
    if (result == 0) result = DrawDialog(browser, request.Title, acceptLabel, nameBuffer, sizeof nameBuffer, frame);
  });
  bool quit = false;
  while (result == 0 && !quit) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      p->ModalEvent(e);
      if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) quit = true;
    }
    ++frame;
    // "roms/a.bin" splits into folder "roms/" and name "a.bin". Without a slash, npos + 1 wraps to
    // 0, so the folder part is empty and the whole answer is the name.
    if (!answer.empty() && frame == 8) {
      // The test's answer: chosen in the list when it is there, else typed.
      browser.EnterFolder(answer.substr(0, answer.find_last_of('/') + 1));
      std::snprintf(nameBuffer, sizeof nameBuffer, "%s", answer.substr(answer.find_last_of('/') + 1).c_str());
      browser.NameField() = nameBuffer;
    }
    if (!capture.empty() && frame == 12) p->RequestCapture(capture, true);
    p->RenderUiFrame();
    // Comes after the capture at frame 12. A refused name cancels, so a test run does not wait
    // here forever.
    if (!answer.empty() && frame == 16 && result == 0) result = browser.Accept() ? 1 : -1;
    SDL_Delay(10);
  }
  p->Modals.pop_back();
  // This loop has consumed the quit or close event, so a fresh SDL_QUIT is queued for the loop
  // outside to see.
  if (quit) {
    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
  }
  if (result != 1) return false;
  name = browser.Result();
  request.FilterIndex = browser.FilterIndex();
  return true;
}
