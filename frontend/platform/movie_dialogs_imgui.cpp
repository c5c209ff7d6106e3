// The movie dialogs drawn with Dear ImGui: Play Movie, Record New Movie and
// the frame prompt ("Input Prompt") of seeking and splicing. Each runs its
// own interface loop until answered, so no emulation frame runs meanwhile;
// the rules behind the controls are in frontend/movie_dialogs.cpp.
//
// For test runs the environment can read the window back into a PNG file
// while a dialog shows (KIVO_TEST_DIALOG_CAPTURE) and close it as cancelled
// a few frames later (KIVO_TEST_DIALOG_CANCEL); KIVO_TEST_DIALOG_DROP names
// a file dropped on the dialog at its fourth frame (as the display server
// would deliver it). KIVO_TEST_DIALOG_ACCEPT names a movie file typed into
// Play Movie or Record New Movie, whose Play Movie or OK button is then
// pressed (after the capture).
#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "host/file_dialog.h"
#include "frontend/movie_dialogs.h"
#include "host/window_proc.h"
#include "host/platform/sdl_platform.h"
#include "host/sound_output.h"
#include "core/rom.h"
#include "rerecord/rerecord.h"

namespace {

// A text field bound to a std::string; true when the text changed.
bool Field(const char* label, std::string& text, size_t limit, ImGuiInputTextFlags flags = 0) {
  char buf[1024];
  std::snprintf(buf, sizeof buf, "%s", text.c_str());
  const bool changed = ImGui::InputText(label, buf, std::min(sizeof buf, limit + 1), flags);
  if (changed) text = buf;
  return changed;
}

// Runs draw each interface frame until it returns true (answered) or the
// window is closed; false when the window was closed. between runs after
// each frame, outside it (where a file dialog may run its own loop); dropped
// takes the name of each file dropped on the window meanwhile.
bool RunModal(const std::function<bool()>& draw, const std::function<void()>& between = {},
              const std::function<void(const std::string&)>& dropped = {}) {
  SdlPlatform* p = SdlMain;
  if (!p || !p->Window()) return false;
  ++ModalDialogDepth;
  if (SoundOutput.Initialised) SoundClearBuffer();
  bool done = false, quit = false;
  const char* capture = std::getenv("KIVO_TEST_DIALOG_CAPTURE");
  const bool cancel = std::getenv("KIVO_TEST_DIALOG_CANCEL") != nullptr;
  const char* drop = std::getenv("KIVO_TEST_DIALOG_DROP");
  int frame = 0;
  p->Modals.push_back([&] {
    if (!done) done = draw();
  });
  while (!done && !quit) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      p->ModalEvent(e);
      if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) quit = true;
      if (e.type == SDL_DROPFILE && e.drop.file) {
        const std::string name = std::string(e.drop.file).substr(0, 1024);
        SDL_free(e.drop.file);
        if (dropped) dropped(name);
      }
    }
    ++frame;
    if (drop && frame == 4) {
      SDL_Event e{};
      e.type = SDL_DROPFILE;
      e.drop.file = SDL_strdup(drop);
      if (e.drop.file) SDL_PushEvent(&e);
    }
    if (capture && frame == 12) p->RequestCapture(capture, true);
    p->RenderUiFrame();
    if (cancel && frame >= 16) break;
    if (between && !done) between();
    SDL_Delay(10);
  }
  p->Modals.pop_back();
  --ModalDialogDepth;
  if (quit) {
    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
  }
  return done;
}

// The movie file of KIVO_TEST_DIALOG_ACCEPT once the dialog has shown for
// a while (its capture taken), else null.
const char* TestAccept(int& frames) {
  const char* accept = std::getenv("KIVO_TEST_DIALOG_ACCEPT");
  return accept && ++frames == 14 ? accept : nullptr;
}

// A line of the dialog, wrapped inside it (nothing when empty).
void Note(const std::string& text, const ImVec4& colour = ImGui::GetStyleColorVec4(ImGuiCol_Text)) {
  if (text.empty()) return;
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::TextWrapped("%s", text.c_str());
  ImGui::PopStyleColor();
}

bool BeginDialog(const char* title, float w, float h) {
  if (!ImGui::IsPopupOpen(title)) ImGui::OpenPopup(title);
  ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Appearing);
  ImGui::SetNextWindowSize(ImVec2(w, h), ImGuiCond_Appearing);
  return ImGui::BeginPopupModal(title, nullptr, ImGuiWindowFlags_NoSavedSettings);
}

bool Browse(bool save, std::string& name, const char* title, const char* description, const char* pattern,
            const char* extension) {
  FileDialogRequest r;
  r.Title = title;
  r.Filter = {{description, pattern}, {"All Files", "*.*"}};
  r.InitialFolder = MoviePath;
  r.DefaultExtension = extension;
  ++ModalDialogDepth;
  const bool ok = save ? SaveFileDialog(name, r) : OpenFileDialog(name, r);
  --ModalDialogDepth;
  return ok;
}

void PlayMovieDialog() {
  PlayMovieDialogModel d;
  PlayMovieDialogInit(d);
  bool browseMovie = false, browseState = false;
  int shown = 0;
  RunModal([&] {
    bool closed = false;
    if (BeginDialog("Play Movie###PlayMovie", 520, 460)) {
      if (const char* accept = TestAccept(shown)) {
        d.MovieFile = accept;
        PlayMovieDialogMovieChanged(d);
        // A movie that cannot be played cancels, so that the run goes on.
        if (d.PlayEnabled) PlayMovieDialogPlay();
        else PlayMovieCancelled = 1;
        closed = true;
      }
      ImGui::TextUnformatted("Movie file");
      if (Field("##movie", d.MovieFile, 512)) PlayMovieDialogMovieChanged(d);
      ImGui::SameLine();
      if (ImGui::Button("...##m")) browseMovie = true;
      ImGui::Text("Length: %s frames   Rerecords: %s", d.Length.c_str(), d.Rerecords.c_str());
      ImGui::Text("Time: %s min %s s   (%s fps)", d.Minutes.c_str(), d.Seconds.c_str(), d.Fps.c_str());
      ImGui::Text("Signature: %s", d.Signature.c_str());
      ImGui::Text("Movie pads: %s / %s", d.Pad1.c_str(), d.Pad2.c_str());
      Note(d.ControllerNote, ImVec4(1, d.ShowWarningPicture ? 0.4f : 1, 0.3f, 1));
      Note(d.SavestateNote);
      Note(d.PlayersNote);
      Note(d.LengthNote, ImVec4(1, 0.4f, 0.3f, 1));
      ImGui::TextUnformatted("Notes:");
      ImGui::TextWrapped("%s", d.Notes.c_str());
      ImGui::Separator();
      if (ImGui::RadioButton("Play from start", !d.FromSavestate)) PlayMovieDialogChooseStart(d, false);
      ImGui::SameLine();
      if (ImGui::RadioButton("Play from savestate", d.FromSavestate)) PlayMovieDialogChooseStart(d, true);
      if (Field("##state", d.StateFile, 512)) PlayMovieDialogStateChanged(d);
      if (ImGui::IsItemActivated()) PlayMovieDialogStateFocused(d);
      ImGui::SameLine();
      if (ImGui::Button("...##s")) browseState = true;
      if (!d.StateFrame.empty()) ImGui::Text("Frame: %s", d.StateFrame.c_str());
      Note(d.StateNote);
      bool readOnly = TheMovie.Probe().ReadOnly != 0;
      if (ImGui::Checkbox("Read only", &readOnly)) PlayMovieDialogToggleReadOnly(d);
      ImGui::SameLine();
      bool clearSram = TheMovie.Probe().ClearSram;
      ImGui::BeginDisabled(!d.ClearSramEnabled);
      if (ImGui::Checkbox("Clear SRAM", &clearSram)) PlayMovieDialogToggleClearSram(d);
      ImGui::EndDisabled();
      ImGui::Separator();
      ImGui::BeginDisabled(!d.PlayEnabled);
      if (ImGui::Button("Play Movie")) {
        PlayMovieDialogPlay();
        closed = true;
      }
      ImGui::EndDisabled();
      ImGui::SameLine();
      ImGui::BeginDisabled(!d.ResumeEnabled);
      if (ImGui::Button("Resume record from savestate")) {
        PlayMovieDialogResume();
        closed = true;
      }
      ImGui::EndDisabled();
      ImGui::SameLine();
      if (ImGui::Button("Cancel") || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) {
        PlayMovieCancelled = 1;
        closed = true;
      }
      if (closed) ImGui::CloseCurrentPopup();
      SdlMain->DrawInnerModals();
      ImGui::EndPopup();
    } else {
      PlayMovieCancelled = 1;
      closed = true;
    }
    return closed;
  }, [&] {
    if (browseMovie) {
      browseMovie = false;
      std::string name = d.MovieFile;
      if (Browse(false, name, "Load Movie", "KIVo Movie", "*.kmv*", "kmv")) {
        d.MovieFile = name;
        PlayMovieDialogMovieChanged(d);
      }
    }
    if (browseState) {
      browseState = false;
      std::string name = d.StateFile;
      if (Browse(false, name, "Load state", "State Files", "*.ks*", "ks0")) {
        d.StateFile = name;
        PlayMovieDialogStateChanged(d);
      }
    }
  }, [&](const std::string& name) { PlayMovieDialogDropped(d, name); });
}

void RecordMovieDialog() {
  RecordMovieDialogModel d;
  RecordMovieDialogInit(d);
  bool browse = false;
  int shown = 0;
  RunModal([&] {
    bool closed = false;
    if (BeginDialog("Record New Movie###RecordMovie", 480, 260)) {
      if (const char* accept = TestAccept(shown)) {
        d.MovieFile = accept;
        RecordMovieDialogFileChanged(d);
        d.Author = "test run";
        RecordMovieDialogOk(d);
        closed = true;
      }
      ImGui::TextUnformatted("Movie file");
      if (Field("##movie", d.MovieFile, 512)) RecordMovieDialogFileChanged(d);
      ImGui::SameLine();
      if (ImGui::Button("...")) browse = true;
      Note(d.ExistsNote);
      ImGui::TextUnformatted("Author Note: (40 characters maximum)");
      Field("##author", d.Author, 40);
      ImGui::Checkbox("Record 3 players (3 buttons only)", &d.ThreePlayers);
      ImGui::Checkbox("Record from now and make a savestate", &d.FromNow);
      if (ImGui::Button("OK")) {
        RecordMovieDialogOk(d);
        closed = true;
      }
      ImGui::SameLine();
      if (ImGui::Button("Cancel") || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) {
        RecordMovieCancelled = 1;
        closed = true;
      }
      if (closed) ImGui::CloseCurrentPopup();
      SdlMain->DrawInnerModals();
      ImGui::EndPopup();
    } else {
      RecordMovieCancelled = 1;
      closed = true;
    }
    return closed;
  }, [&] {
    if (!browse) return;
    browse = false;
    std::string name = RomName;
    if (Browse(true, name, "Save Movie", "KIVo Movie", "*.kmv", "kmv")) {
      d.MovieFile = name;
      RecordMovieDialogFileChanged(d);
    }
  });
}

bool FramePrompt(const std::string& title, const std::string& text1, const std::string& text2, std::string& answer) {
  bool ok = false;
  answer.clear();
  RunModal([&] {
    bool closed = false;
    if (BeginDialog((title + "###FramePrompt").c_str(), 360, 150)) {
      Note(text1);
      Note(text2);
      if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
      Field("##frame", answer, 16, ImGuiInputTextFlags_CharsDecimal);
      UiMark("prompt-frame");
      if (ImGui::Button("OK") || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter))) {
        ok = true;
        closed = true;
      }
      ImGui::SameLine();
      if (ImGui::Button("Cancel") || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) closed = true;
      if (closed) ImGui::CloseCurrentPopup();
      SdlMain->DrawInnerModals();
      ImGui::EndPopup();
    } else {
      closed = true;
    }
    return closed;
  });
  return ok;
}

}  // namespace

void InstallMovieDialogs() {
  PlayMovieDialogHook = PlayMovieDialog;
  RecordMovieDialogHook = RecordMovieDialog;
  FramePromptHook = FramePrompt;
}
