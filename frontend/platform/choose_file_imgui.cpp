// The "Choose File" dialog drawn with Dear ImGui: the archive's candidates
// in their order, the first one selected; a double click or OK takes the
// selected one, Cancel, Escape or closing takes none. It runs its own
// interface loop until answered, so no emulation frame runs meanwhile.
//
// For test runs the environment can read the window back into a PNG file
// while the dialog shows (KIVO_TEST_CHOOSER_CAPTURE) and answer it with a
// line number, 0 the first (KIVO_TEST_CHOOSER_ANSWER; -1 cancels).
#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "host/archive_obtain.h"
#include "host/window_proc.h"
#include "host/platform/sdl_platform.h"
#include "host/sound_output.h"

namespace {

// 0 open, else the answer: an item index, or -1 (encoded as -2 here).
int DrawChooser(const std::string& title, const std::vector<ArchiveCandidate>& candidates, int& selected) {
  int result = 0;
  std::string id = title + "###ChooseFile";
  if (!ImGui::IsPopupOpen(id.c_str())) ImGui::OpenPopup(id.c_str());
  // At the main window's top-left corner; never smaller than 281 x 117.
  ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Appearing);
  ImGui::SetNextWindowSize(ImVec2(360, 260), ImGuiCond_Appearing);
  ImGui::SetNextWindowSizeConstraints(ImVec2(281, 117), ImVec2(100000, 100000));
  if (!ImGui::BeginPopupModal(id.c_str(), nullptr, ImGuiWindowFlags_NoSavedSettings)) return -2;
  float footer = ImGui::GetFrameHeightWithSpacing();
  if (ImGui::BeginChild("candidates", ImVec2(0, -footer), true)) {
    for (size_t i = 0; i < candidates.size(); ++i) {
      ImGui::PushID(static_cast<int>(i));
      if (ImGui::Selectable(candidates[i].Name.c_str(), selected == static_cast<int>(i),
                            ImGuiSelectableFlags_AllowDoubleClick)) {
        selected = static_cast<int>(i);
        if (ImGui::IsMouseDoubleClicked(0)) result = candidates[i].Index + 1;
      }
      ImGui::PopID();
    }
  }
  ImGui::EndChild();
  float right = ImGui::GetWindowContentRegionMax().x;
  ImGui::SetCursorPosX(right - 2 * 80 - ImGui::GetStyle().ItemSpacing.x);
  if (ImGui::Button("OK", ImVec2(80, 0)) || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter)))
    result = candidates[static_cast<size_t>(selected)].Index + 1;
  ImGui::SameLine();
  if (ImGui::Button("Cancel", ImVec2(80, 0)) || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)))
    result = -2;
  if (result != 0) ImGui::CloseCurrentPopup();
  SdlMain->DrawInnerModals();
  ImGui::EndPopup();
  return result;
}

}  // namespace

int ImGuiChooseFile(const std::string& title, const std::vector<ArchiveCandidate>& candidates) {
  SdlPlatform* p = SdlMain;
  if (!p || !p->Window() || candidates.empty()) return -1;
  ++ModalDialogDepth;
  if (SoundOutput.Initialised) SoundClearBuffer();
  int result = 0, selected = 0, frame = 0;
  const char* capture = std::getenv("KIVO_TEST_CHOOSER_CAPTURE");
  const char* answer = std::getenv("KIVO_TEST_CHOOSER_ANSWER");
  p->Modals.push_back([&] {
    if (result == 0) result = DrawChooser(title, candidates, selected);
  });
  bool quit = false;
  while (result == 0 && !quit) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      p->ModalEvent(e);
      if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) quit = true;
    }
    ++frame;
    if (capture && frame == 12) p->RequestCapture(capture, true);
    p->RenderUiFrame();
    if (answer && frame == 16 && result == 0) {
      int line = std::atoi(answer);
      result = line >= 0 && line < static_cast<int>(candidates.size()) ? candidates[static_cast<size_t>(line)].Index + 1
                                                                         : -2;
    }
    SDL_Delay(10);
  }
  p->Modals.pop_back();
  --ModalDialogDepth;
  if (quit) {
    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
  }
  return result > 0 ? result - 1 : -1;
}
