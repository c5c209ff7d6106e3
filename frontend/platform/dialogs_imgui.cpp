// The option, input and small dialogs drawn with Dear ImGui. A modal
// dialog runs its own interface loop until it is closed, so no emulation
// frame runs meanwhile; Volume Control is a window of its own drawn with
// every interface frame while it is open. The controls work the dialog
// models of frontend/dialogs.h, which hold every rule.
//
// For test runs the environment can read the window back into a PNG file
// while a dialog shows (KIVO_TEST_OPTIONS_CAPTURE) and answer it
// (KIVO_TEST_OPTIONS_ANSWER: "ok" or "cancel"). KIVO_TEST_KEY_CAPTURE (a PNG
// file) has Input Settings redefine player 1's keys and the pad dialog then
// capture its first button: the window is read back while the capture
// waits, and the key named by KIVO_TEST_KEY_CAPTURE_PRESS is then pressed.
#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "frontend/dialogs.h"
#include "frontend/language.h"
#include "host/hotkeys.h"
#include "host/input.h"
#include "host/pads.h"
#include "host/platform/sdl_platform.h"
#include "host/sound_output.h"

namespace {

// An empty variable counts as unset, so a test switch exported with no value leaves the dialogs in
// their normal mode.
const char* Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

// An edit over a std::string, at most limit characters.
bool Edit(const char* id, std::string& text, size_t limit = 1024, float width = -1) {
  // ImGui edits a fixed buffer, so the text is copied in on each frame and copied back only when
  // the user changes it. A text longer than limit is shown cut, but the string keeps its full
  // length until the first edit.
  char buf[1025];
  std::snprintf(buf, sizeof buf, "%s", text.substr(0, limit).c_str());
  ImGui::SetNextItemWidth(width);
  // The size handed to ImGui includes the terminating zero: limit 32 gives 33 bytes, and the
  // default 1024 gives the whole 1025. A larger limit is held to the buffer. The count is in
  // bytes, so a non-ASCII character uses up more than one.
  bool changed = ImGui::InputText(id, buf, limit + 1 < sizeof buf ? limit + 1 : sizeof buf);
  if (changed) text = buf;
  return changed;
}

// Clicks that start a wait of their own (a nested dialog, a key capture) run
// after the interface frame that saw them, never inside it: inside it no
// further frame could be drawn until they end.
std::vector<std::function<void()>> afterFrame;
// The action runs after the drawing function has returned, so it must capture loop variables and
// locals by value; the dialog model may be captured by reference while its loop is running.
void Later(std::function<void()> action) { afterFrame.push_back(std::move(action)); }
void RunLater() {
  // The queue is emptied into a local before anything runs. An action may open a dialog whose own
  // loop calls RunLater again: it must not find the outer actions still queued, and its new
  // entries must not disturb the vector being walked here.
  std::vector<std::function<void()>> now;
  now.swap(afterFrame);
  for (auto& action : now) action();
}

// The test key of KIVO_TEST_KEY_CAPTURE_PRESS, placed in the event queue as
// the display server would send it.
void PushTestKey(const char* name, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  // A name SDL does not know gives SDL_SCANCODE_UNKNOWN, and then no event is queued at all.
  e.key.keysym.scancode = SDL_GetScancodeFromName(name);
  e.key.keysym.sym = SDL_GetKeyFromScancode(e.key.keysym.scancode);
  if (e.key.keysym.scancode != SDL_SCANCODE_UNKNOWN) SDL_PushEvent(&e);
}

// While a key capture waits the interface goes on drawing (about 30 frames
// a second), so its prompt shows; events stay queued for after the capture.
int captureRedraws;
void RedrawWhileCapturing() {
  SdlPlatform* p = SdlMain;
  if (!p || !p->Window()) return;
  static uint32_t last;
  const uint32_t now = SDL_GetTicks();
  // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x00000010
  // it gives 32, so the redraw is due. Calls that come sooner than 30 ms return without drawing.
  if (now - last < 30) return;
  last = now;
  ++captureRedraws;
  const char* shot = Env("KIVO_TEST_KEY_CAPTURE");
  // The picture is requested before the redraw that is to be read back, and the test key follows
  // two redraws later, so the picture shows the capture still waiting. The count starts from the
  // reset made in RunImGuiDialog just before Redefine.
  if (shot && captureRedraws == 10) p->RequestCapture(shot, true);
  p->RenderUiFrame();
  const char* key = Env("KIVO_TEST_KEY_CAPTURE_PRESS");
  if (shot && key && captureRedraws == 12) PushTestKey(key, true);
}

bool Check(const std::string& label, bool& value) { return ImGui::Checkbox(label.c_str(), &value); }

std::string T(const char* key, const char* defaultText) { return DialogText(key, defaultText); }

bool Button(const std::string& label, float width = 90) { return ImGui::Button(label.c_str(), ImVec2(width, 0)); }

void Group(const std::string& caption) {
  ImGui::Spacing();
  ImGui::TextDisabled("%s", caption.c_str());
  ImGui::Separator();
}

// ---- General Options ----------------------------------------------------------

void DrawStyleGroup(const char* groupKey, const char* groupDefault, bool& enable, bool& twice, bool& see, int& color,
                    const char* id) {
  // The FPS and Message groups use the same captions, and ImGui derives a control's identity from
  // its caption, so each group needs an ID scope of its own or their boxes would clash.
  ImGui::PushID(id);
  ImGui::BeginGroup();
  Group(T(groupKey, groupDefault));
  Check(T("Enable", "Enable"), enable);
  Check(T("Double Sized", "Double Sized"), twice);
  Check(T("Transparency", "Transparency"), see);
  static const char* kColors[4] = {"White", "Blue", "Green", "Red"};
  ImGui::SetNextItemWidth(140);
  // The colour's name stands in for the number format, so the slider shows "Green" rather than 2.
  // The mask keeps the table index within 0 to 3 even if the value is outside the range, for
  // example 5 reads entry 1.
  ImGui::SliderInt("##color", &color, 0, 3, kColors[color & 3]);
  ImGui::EndGroup();
  ImGui::PopID();
}

// The controls write straight into the dialog model while the user works; what becomes of the
// values is settled by the model's Ok or Cancel.
void DrawGeneralOptions(GeneralOptionsDialog& d) {
  ImGui::BeginGroup();
  Group(T("System", "System"));
  Check(T("Auto Fix Checksum", "Auto Fix Checksum"), d.AutoFixChecksum);
  Check(T("Auto Pause", "Auto Pause"), d.AutoPause);
  Check(T("Fast Blur", "Fast Blur"), d.FastBlur);
  Check(T("Show Sega-CD LED", "Show Sega-CD LED"), d.ShowLed);
  ImGui::TextUnformatted(T("Effect Color", "Intro effect color").c_str());
  ImGui::SetNextItemWidth(140);
  ImGui::SliderInt("##intro", &d.IntroColor, 0, 7);
  Check("Disable Intro Effect", d.DisableIntro);
  Check("Disable Pause Blue Screen Effect", d.DisableBlueScreen);
  ImGui::TextUnformatted("Scale Factor:");
  ImGui::SameLine();
  // The number is edited as plain text and not checked here, as are the delay and the fullscreen
  // size below; judging it is left to the model.
  Edit("##scale", d.ScaleFactor, 32, 110);
  ImGui::EndGroup();
  // A closed group counts as one item, so SameLine puts the next group beside the whole column, 24
  // pixels to its right.
  ImGui::SameLine(0, 24);
  DrawStyleGroup("FPS", "FPS", d.Fps, d.FpsDouble, d.FpsTransparent, d.FpsColor, "fps");
  ImGui::SameLine(0, 24);
  DrawStyleGroup("Message", "Message", d.Message, d.MessageDouble, d.MessageTransparent, d.MessageColor, "msg");

  ImGui::BeginGroup();
  Group("Counters and movies");
  Check("Show frame counter", d.FrameCounter);
  ImGui::SameLine(200);
  // ImGui hides what follows ## but keeps it in the control's identity, so this box and the one
  // for the lag counter can share the caption "in frames".
  Check("in frames##fc", d.FrameCounterFrames);
  Check("Show lag frame counter", d.LagCounter);
  ImGui::SameLine(200);
  Check("in frames##lc", d.LagCounterFrames);
  Check("Show Input", d.ShowInput);
  Check("Automatic backup", d.AutoBackup);
  Check("Default Read Only", d.MovieReadOnly);
  Check("Automatic Close Movie (On Reset/Movie End)", d.MovieAutoClose);
  Check("Bind QuickSave to Movie", d.MovieStateNames);
  ImGui::EndGroup();
  ImGui::SameLine(0, 24);
  ImGui::BeginGroup();
  Group("Position:");
  // The four buttons share one integer and each stores its own number, 0 and 1 in the upper row, 2
  // and 3 in the lower.
  ImGui::RadioButton("##tl", &d.CounterCorner, 0);
  ImGui::SameLine(60);
  ImGui::RadioButton("##tr", &d.CounterCorner, 1);
  ImGui::RadioButton("##bl", &d.CounterCorner, 2);
  ImGui::SameLine(60);
  ImGui::RadioButton("##br", &d.CounterCorner, 3);
  ImGui::TextUnformatted("Frame Advance Delay:");
  Edit("##delay", d.FrameAdvanceDelay, 10, 80);
  Group("Fullscreen Resolution");
  ImGui::TextUnformatted("Width:");
  ImGui::SameLine(70);
  Edit("##w", d.FullScreenWidth, 10, 80);
  ImGui::TextUnformatted("Height:");
  ImGui::SameLine(70);
  Edit("##h", d.FullScreenHeight, 10, 80);
  ImGui::EndGroup();

  ImGui::Separator();
  if (Button("Help")) Later([] { DialogHelp("helpmisc.html"); });
  UiMark("dialog-help");
  ImGui::SameLine();
  // OK and Cancel act within the frame, unlike Help: DrawModal looks at Closed right after the
  // contents are drawn and takes the popup down in the same frame.
  if (Button(T("OK", "&OK"))) d.Ok();
  ImGui::SameLine();
  if (Button(T("Cancel", "&Cancel"))) d.Cancel();
}

// ---- Directories and Files ------------------------------------------------------

void DrawPaths(PathsDialog& d, const char* helpPage, bool files) {
  static const char* kFileGroups[4][2] = {{"Setting Genesis bios file", "Configure Genesis bios file"},
                                          {"Setting 32X bios files", "Configure 32X bios files"},
                                          {"Setting SEGA CD bios files", "Configure SEGA CD bios files"},
                                          {"Setting misc files", "Configure misc file"}};
  if (!files) Group(T("Setting directories", "Configure directories"));
  std::string change = T("Change", "Change");
  for (size_t i = 0; i < d.Fields.size(); ++i) {
    // In the files dialog a heading goes in front of each field whose index is listed in
    // kGroupStart. The directories dialog has the single heading drawn above.
    if (files)
      for (int g = 0; g < 4; ++g)
        if (FilesDialog::kGroupStart[g] == i) Group(T(kFileGroups[g][0], kFileGroups[g][1]));
    PathField& f = d.Fields[i];
    // Every row repeats the same control names, so the row's index is what tells their identities
    // apart.
    ImGui::PushID(static_cast<int>(i));
    // A field with an empty label key has no translation to look up and shows its default label as
    // it is.
    std::string label = *f.Label ? T(f.Label, f.LabelDefault) : std::string(f.LabelDefault);
    ImGui::TextUnformatted(label.c_str());
    ImGui::SameLine(130);
    // The edit takes what is left of the row less 100 pixels, which leaves room for the 90 pixel
    // Change button and the gap before it.
    Edit("##path", f.Text, 1024, ImGui::GetContentRegionAvail().x - 100);
    ImGui::SameLine();
    // The Watches button keeps its own caption.
    // The chooser runs its own interface loop: after this frame, not in it.
    if (Button(!files && i == 9 ? std::string("Change") : change)) Later([&d, i] { d.Change(i); });
    UiMark("paths-change-" + std::to_string(i));
    ImGui::PopID();
  }
  ImGui::Separator();
  if (Button("Help")) Later([helpPage] { DialogHelp(helpPage); });
  UiMark("dialog-help");
  ImGui::SameLine();
  if (Button(T("OK", "&OK"))) d.Ok();
  UiMark("paths-ok");
  ImGui::SameLine();
  if (Button(T("Cancel", "&Cancel"))) d.Cancel();
  UiMark("paths-cancel");
}

// ---- Color adjustment -----------------------------------------------------------

void DrawColorAdjust(ColorAdjustDialog& d) {
  ImGui::TextUnformatted(T("Contrast", "Contrast").c_str());
  ImGui::SetNextItemWidth(300);
  // The stored value runs from 0 to 200 with 100 as the neutral middle, which the scale line below
  // labels from -100 to +100: a stored 150 stands at +50. The empty format hides the raw number.
  ImGui::SliderInt("##contrast", &d.ContrastValue, 0, 200, "");
  // Each %*s prints an empty string padded to 22 characters, which spaces the three marks out
  // under the slider.
  ImGui::TextDisabled("-100%*s0%*s+100", 22, "", 22, "");
  ImGui::TextUnformatted(T("Brightness", "Brightness").c_str());
  ImGui::SetNextItemWidth(300);
  ImGui::SliderInt("##brightness", &d.BrightnessValue, 0, 200, "");
  ImGui::TextDisabled("-100%*s0%*s+100", 22, "", 22, "");
  Check(T("Greyscale", "Greyscale"), d.GreyscaleBox);
  ImGui::SameLine();
  Check(T("Invert", "Invert"), d.InvertBox);
  ImGui::Separator();
  if (Button(T("Default", "&Default"))) d.Default();
  ImGui::SameLine();
  if (Button(T("Apply", "&Apply"))) d.Apply();
  ImGui::SameLine();
  if (Button(T("Close", "&Close"))) d.Close();
}

// ---- Input settings ----------------------------------------------------------------

void DrawInputSettings(InputSettingsDialog& d) {
  static const char* kPorts[2] = {"pad", "teamplayer"};
  static const char* kTypes[2] = {"3 buttons", "6 buttons"};
  static const char* kLines[8] = {"Player 1    :", "Player 1-B :", "Player 1-C :", "Player 1-D :",
                                  "Player 2    :", "Player 2-B :", "Player 2-C :", "Player 2-D :"};
  for (int port = 0; port < 2; ++port) {
    if (port) ImGui::SameLine(0, 16);
    ImGui::BeginGroup();
    ImGui::PushID(port);
    Group(port ? "Port 2" : "Port 1");
    ImGui::TextUnformatted("Controller connected :");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(110);
    // Until the model is Ready the list is given no entries, so the box shows blank and nothing
    // can be picked; the pad type boxes below do the same.
    if (d.Ready) ImGui::Combo("##port", &d.PortTeamplayer[port], kPorts, 2);
    else ImGui::Combo("##port", &d.PortTeamplayer[port], kPorts, 0);
    for (int k = 0; k < 4; ++k) {
      int line = port * 4 + k;
      ImGui::PushID(line);
      // The answer is kept in a local so that BeginDisabled and EndDisabled stay paired even if a
      // control in between changes the model.
      bool enabled = d.PadEnabled(line);
      if (!enabled) ImGui::BeginDisabled();
      ImGui::TextUnformatted(kLines[line]);
      ImGui::SameLine(92);
      ImGui::SetNextItemWidth(96);
      ImGui::Combo("##type", &d.SixButtons[line], kTypes, d.Ready ? 2 : 0);
      ImGui::SameLine();
      if (ImGui::Button("Redefine Keys")) Later([&d, line] { d.RedefineKeys(line); });
      if (!enabled) ImGui::EndDisabled();
      ImGui::PopID();
    }
    ImGui::PopID();
    ImGui::EndGroup();
  }
  Group("Options");
  Check("Allow Background Input", d.BackgroundInput);
  ImGui::SameLine();
  Check("Allow L+R/U+D", d.LeftRight);
  ImGui::SameLine();
  // The checkbox works on a copy, so the model's value is changed by ToggleSkipLag and not a
  // second time by ImGui.
  bool skip = d.SkipLag;
  if (Check("Frame Advance skips lag frames", skip)) d.ToggleSkipLag();
  Group("Hotkeys");
  // A negative child height means "all but this much": the list fills the window down to three
  // rows kept for the hotkey buttons, the status text and the closing buttons.
  float footer = ImGui::GetFrameHeightWithSpacing() * 3;
  if (ImGui::BeginChild("hotkeys", ImVec2(0, -footer), true)) {
    for (size_t i = 0; i < d.HotkeyLines.size(); ++i) {
      ImGui::PushID(static_cast<int>(i));
      const std::string& l = d.HotkeyLines[i];
      // A hotkey line holds its name and its keys separated by a tab, drawn as two columns. A line
      // without a tab is shown whole in the first.
      size_t tab = l.find('\t');
      std::string name = tab == std::string::npos ? l : l.substr(0, tab);
      bool sel = d.Selected[i];
      if (ImGui::Selectable(name.c_str(), sel, ImGuiSelectableFlags_SpanAllColumns)) {
        // A plain click clears the selection and selects this line, even if it was selected
        // already. With Ctrl held the other lines stay as they are and this one flips: sel true
        // gives false. Selected must have one entry for each hotkey line.
        if (!ImGui::GetIO().KeyCtrl) d.Selected.assign(d.Selected.size(), false);
        d.Selected[i] = !sel || !ImGui::GetIO().KeyCtrl;
      }
      if (tab != std::string::npos) {
        ImGui::SameLine(260);
        ImGui::TextUnformatted(l.c_str() + tab + 1);
      }
      ImGui::PopID();
    }
  }
  ImGui::EndChild();
  struct {
    const char* text;
    int action;
    bool single;
  } buttons[4] = {{"Reassign...", kHotkeyReassign, true},
                  {"Revert", kHotkeyRevert, false},
                  {"Use Default", kHotkeyUseDefault, false},
                  {"Disable", kHotkeyDisable, false}};
  for (auto& b : buttons) {
    // Reassign has a condition of its own, while the other three actions share EditEnabled.
    bool enabled = b.single ? d.ReassignEnabled() : d.EditEnabled();
    if (!enabled) ImGui::BeginDisabled();
    // The action number is copied into the closure because the buttons array is gone by the time
    // the closure runs.
    if (Button(b.text, 100)) Later([&d, action = b.action] { d.HotkeyButton(action); });
    if (!enabled) ImGui::EndDisabled();
    ImGui::SameLine();
  }
  ImGui::TextWrapped("%s", d.Status.c_str());
  ImGui::Separator();
  if (Button("Help")) Later([] { DialogHelp("helpjoypads.html"); });
  UiMark("dialog-help");
  ImGui::SameLine();
  if (Button("OK")) d.Ok();
}

void DrawPadKeys(PadKeysDialog& d) {
  ImGui::TextUnformatted(InputPadName(d.Pad));
  static const char* kNames[12] = {"Up", "Down", "Left", "Right", "A", "B", "C", "Start", "X", "Y", "Z", "Mode"};
  int hovered = -1;
  // ButtonCount must not exceed the 12 names above. Four buttons go on a row, so 0, 4 and 8 each
  // start a new one.
  for (int b = 0; b < d.ButtonCount(); ++b) {
    ImGui::PushID(b);
    if (b % 4) ImGui::SameLine();
    std::string label = std::string(kNames[b]) + "\n" + InputKeyCodeName(d.Key(b));
    // Redefine waits for a key, so it is put off until the frame is done. RedrawWhileCapturing
    // then draws this same dialog again during the wait.
    if (ImGui::Button(label.c_str(), ImVec2(110, 40))) Later([&d, b] { d.Redefine(b); });
    if (ImGui::IsItemHovered()) hovered = b;
    ImGui::PopID();
  }
  // The model's own prompt comes first; without one the text describes the button under the mouse,
  // or stays empty.
  std::string prompt = !d.Prompt.empty() ? d.Prompt : hovered >= 0 ? d.Describe(hovered) : "";
  ImGui::TextWrapped("%s", prompt.c_str());
  ImGui::Separator();
  if (Button("OK")) d.Ok();
  ImGui::SameLine();
  if (Button("Cancel")) d.Cancel();
}

// ---- Small dialogs --------------------------------------------------------------------

void DrawAviSplit(AviSplitDialog& d) {
  ImGui::TextWrapped("%s", kAviSplitPrompt);
  ImGui::TextWrapped("%s", kAviSplitNote);
  Edit("##mb", d.Field, 12, 120);
  if (Button("OK")) d.Ok();
  ImGui::SameLine();
  if (Button("Cancel")) d.Cancel();
}

void DrawAbout(AboutDialog& d) {
  ImGui::TextUnformatted(kAboutHeading);
  ImGui::Separator();
  ImGui::TextWrapped("%s", kAboutCredits);
  if (Button("OK")) d.Ok();
}

// The casts are unchecked, so Kind must name the model's real class. A new kind needs a case here,
// a size in SizeOf and, if a scripted "ok" should do more than close it, a case in RunImGuiDialog.
// Volume draws nothing here because DrawVolumeWindow handles it.
void DrawContents(DialogModel& m) {
  switch (m.Kind()) {
    case DialogKind::kGeneralOptions: DrawGeneralOptions(static_cast<GeneralOptionsDialog&>(m)); break;
    case DialogKind::kDirectories: DrawPaths(static_cast<PathsDialog&>(m), "helpdir.html", false); break;
    case DialogKind::kFiles: DrawPaths(static_cast<PathsDialog&>(m), "helpdir.html", true); break;
    case DialogKind::kColorAdjust: DrawColorAdjust(static_cast<ColorAdjustDialog&>(m)); break;
    case DialogKind::kInputSettings: DrawInputSettings(static_cast<InputSettingsDialog&>(m)); break;
    case DialogKind::kPadKeys: DrawPadKeys(static_cast<PadKeysDialog&>(m)); break;
    case DialogKind::kAviSplit: DrawAviSplit(static_cast<AviSplitDialog&>(m)); break;
    case DialogKind::kAbout: DrawAbout(static_cast<AboutDialog&>(m)); break;
    case DialogKind::kVolume: break;
  }
}

ImVec2 SizeOf(DialogKind k) {
  switch (k) {
    case DialogKind::kGeneralOptions: return ImVec2(720, 540);
    case DialogKind::kDirectories: return ImVec2(640, 420);
    case DialogKind::kFiles: return ImVec2(640, 440);
    case DialogKind::kColorAdjust: return ImVec2(340, 230);
    case DialogKind::kInputSettings: return ImVec2(760, 600);
    case DialogKind::kPadKeys: return ImVec2(490, 230);
    case DialogKind::kAviSplit: return ImVec2(470, 140);
    case DialogKind::kAbout: return ImVec2(470, 260);
    default: return ImVec2(400, 300);
  }
}

void DrawModal(DialogModel& m, const std::string& id) {
  // BeginPopupModal draws only a popup that has been opened, so the first frame opens it and later
  // frames find it open.
  if (!ImGui::IsPopupOpen(id.c_str())) ImGui::OpenPopup(id.c_str());
  ImVec2 size = SizeOf(m.Kind());
  ImVec2 area = ImGui::GetMainViewport()->Size;
  // A dialog larger than the window is cut to fit: 760 x 600 in a 640 x 480 window opens at 640 x
  // 480. The size applies when the popup appears, so the user can resize it afterwards.
  if (size.x > area.x) size.x = area.x;
  if (size.y > area.y) size.y = area.y;
  ImGui::SetNextWindowSize(size, ImGuiCond_Appearing);
  // The split prompt sits at the main window's top-left corner, the others
  // in its middle.
  if (m.Kind() == DialogKind::kAviSplit) ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Appearing);
  else ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  bool open = true;
  if (!ImGui::BeginPopupModal(id.c_str(), &open, ImGuiWindowFlags_NoSavedSettings)) {
    // With the title bar's close button pressed, BeginPopupModal ends the popup itself and returns
    // false, so EndPopup must not be called on this path. The model still has to be told.
    if (!m.Closed) m.CloseRequest();
    return;
  }
  DrawContents(m);
  // This call must stay between BeginPopupModal and EndPopup: ImGui stacks a popup opened in here
  // on top of this one, whereas one opened outside would take its place.
  SdlMain->DrawInnerModals();
  if (!open && !m.Closed) m.CloseRequest();
  if (m.Closed) ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}

void RunImGuiDialog(DialogModel& m) {
  SdlPlatform* p = SdlMain;
  // Without a window the call returns at once and the model is left unanswered.
  if (!p || !p->Window()) return;
  if (SoundOutput.Initialised) SoundClearBuffer();
  static int counter;
  // ImGui takes the identity from ### onwards, so the title does not matter to it. The running
  // number makes each opening a new popup, so size and position start afresh and nested dialogs
  // stay apart.
  std::string id = std::string(m.Title()) + "###Dialog" + std::to_string(++counter);
  const char* capture = Env("KIVO_TEST_OPTIONS_CAPTURE");
  const char* answer = Env("KIVO_TEST_OPTIONS_ANSWER");
  const char* keyCapture = Env("KIVO_TEST_KEY_CAPTURE");
  InputCaptureRedraw = RedrawWhileCapturing;
  // The callback refers to the caller's model and the local id, so it must be removed before this
  // function returns. Nested dialogs push and pop in strict order, which is why pop_back below
  // removes this very entry.
  p->Modals.push_back([&m, &id] {
    if (!m.Closed) DrawModal(m, id);
  });
  bool quit = false;
  int frame = 0;
  while (!m.Closed && !quit) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      p->ModalEvent(e);
      // Quitting only sets a flag: the remaining events and this pass of the loop are still
      // completed.
      if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) quit = true;
    }
    ++frame;
    if (capture && frame == 12) p->RequestCapture(capture, true);
    p->RenderUiFrame();
    // The scripted key capture goes through two dialogs. Input Settings queues RedefineKeys at its
    // frame 12; the pad dialog then runs this function with its own frame count and queues the
    // capture of button 0 at its own frame 12.
    if (keyCapture && frame == 12 && !m.Closed) {
      if (m.Kind() == DialogKind::kInputSettings) {
        Later([&m] { static_cast<InputSettingsDialog&>(m).RedefineKeys(0); });
      } else if (m.Kind() == DialogKind::kPadKeys) {
        Later([&m] {
          captureRedraws = 0;
          static_cast<PadKeysDialog&>(m).Redefine(0);
          // The press was queued during the capture; the release follows once Redefine has
          // returned, so the test key does not stay down.
          if (const char* key = Env("KIVO_TEST_KEY_CAPTURE_PRESS")) PushTestKey(key, false);
        });
      }
    }
    // An action may block here for as long as a nested dialog or a key capture lasts, and may
    // leave this dialog closed, so Closed is tested again below.
    RunLater();
    if (answer && frame == 16 && !m.Closed) {
      // Only the exact word "ok" accepts; any other non-empty answer closes the dialog as a
      // cancel.
      if (std::strcmp(answer, "ok") == 0) {
        switch (m.Kind()) {
          case DialogKind::kGeneralOptions: static_cast<GeneralOptionsDialog&>(m).Ok(); break;
          case DialogKind::kDirectories:
          case DialogKind::kFiles: static_cast<PathsDialog&>(m).Ok(); break;
          case DialogKind::kColorAdjust: {
            auto& c = static_cast<ColorAdjustDialog&>(m);
            // This dialog has no OK button, so accepting it means applying the values and then
            // closing.
            c.Apply();
            c.Close();
            break;
          }
          case DialogKind::kInputSettings: static_cast<InputSettingsDialog&>(m).Ok(); break;
          case DialogKind::kPadKeys: static_cast<PadKeysDialog&>(m).Ok(); break;
          case DialogKind::kAviSplit: static_cast<AviSplitDialog&>(m).Ok(); break;
          default: m.CloseRequest(); break;
        }
      } else {
        m.CloseRequest();
      }
    }
    SDL_Delay(10);
  }
  // Leaving because of a quit still closes the model, so the caller gets a finished dialog back.
  if (!m.Closed) m.CloseRequest();
  p->Modals.pop_back();
  // The loop has consumed the quit event, so it is queued again for whichever loop runs next. With
  // the pad dialog over Input Settings, each loop ends in turn and passes the event outwards.
  if (quit) {
    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
  }
}

// Volume Control: a window of its own while it is open.
void DrawVolumeWindow() {
  // The count restarts whenever the window is closed, so a scripted capture or answer works on
  // every opening.
  static int frames;
  if (!VolumeWindow) {
    frames = 0;
    return;
  }
  VolumeDialog& d = *VolumeWindow;
  ImGui::SetNextWindowSize(ImVec2(420, 300), ImGuiCond_Appearing);
  ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  bool open = true;
  if (ImGui::Begin("Volume Control###Volume", &open, ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoCollapse)) {
    for (int i = 0; i < VolumeDialog::kSliders; ++i) {
      ImGui::PushID(i);
      if (i) ImGui::SameLine();
      ImGui::BeginGroup();
      // Louder is higher: the slider shows the volume itself.
      int level = 256 - d.Position(i);
      if (ImGui::VSliderInt("##v", ImVec2(40, 190), &level, 0, 256, "%d")) d.Moved(i, 256 - level);
      ImGui::TextUnformatted(VolumeDialog::kLabels[i]);
      ImGui::EndGroup();
      ImGui::PopID();
    }
    if (Button("OK")) d.Ok();
    ImGui::SameLine();
    if (Button("Cancel")) d.Cancel();
  }
  // End is due whatever Begin returned, unlike EndPopup in DrawModal.
  ImGui::End();
  if (!open) d.CloseRequest();
  ++frames;
  if (const char* capture = Env("KIVO_TEST_OPTIONS_CAPTURE"))
    if (frames == 12 && SdlMain) SdlMain->RequestCapture(capture, true);
  if (const char* answer = Env("KIVO_TEST_OPTIONS_ANSWER"))
    if (frames == 16) std::strcmp(answer, "ok") == 0 ? d.Ok() : d.Cancel();
  // This comes last because d refers to the open volume dialog up to here; nothing may use d after
  // it.
  VolumeWindowSettle();
}

}  // namespace

// The platform object must exist before this call, or Volume Control gets no drawer. A second call
// would add the drawer twice and draw the window twice in a frame.
void InstallDialogDrawing() {
  DialogHost = RunImGuiDialog;
  if (SdlMain) SdlMain->UiDrawers.push_back(DrawVolumeWindow);
}
