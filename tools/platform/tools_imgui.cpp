// The memory tools' windows on the interface layer: RAM Search, RAM Watch
// with its edit dialog and name prompt, the Game Genie / Patch dialog and
// the hex editors. Buttons that may open a box or a file dialog queue their
// action; it runs after the interface frame, like the main window's
// commands.
#include "tools/platform/tools_imgui.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "host/file_dialog.h"
#include "host/window_proc.h"
#include "host/platform/sdl_platform.h"
#include "host/platform/tool_window_imgui.h"
#include "host/sound_output.h"
#include "debug/debugger.h"
#include "tools/hex_editor.h"
#include "tools/memory_actions.h"
#include "tools/patch_codes.h"
#include "tools/ram_search.h"
#include "tools/ram_watch.h"
#include "tools/tool_windows.h"
#include "tools/tools.h"

namespace {

// A command number of the tools' own, outside the menu's range: the queued
// actions run when the main window dispatches it.
constexpr int kToolActionCommand = 50100;
// Filled by Later while a frame is drawn and emptied by RunActions. An action must hold what it
// needs by value or look it up again, since the drawing function that queued it has returned by
// then.
std::vector<std::function<void()>> g_actions;

// The action goes into the list before the command is posted, so the list already holds it
// whenever the command is dispatched. One command is posted per action, but the first dispatch
// runs everything queued so far and the later ones then find an empty list.
void Later(std::function<void()> action) {
  g_actions.push_back(std::move(action));
  PostCommand(kToolActionCommand);
}

// Command handler for kToolActionCommand; the command number it is given is unused.
int RunActions(int) {
  std::vector<std::function<void()>> now;
  // The list is moved to a local one before it runs. An action may call Later itself, or start a
  // nested loop that does, and growing g_actions during the loop would invalidate its iterators.
  // Such new actions wait for the command posted with them.
  now.swap(g_actions);
  for (auto& a : now) a();
  return 0;
}

// A group's caption over a line.
void GroupTitle(const char* text) {
  ImGui::Separator();
  ImGui::TextUnformatted(text);
}

// An edit field over a std::string.
bool Field(const char* label, std::string& text, size_t limit, float width = 90.0f) {
  // The edit works on a copy. Text longer than 1023 characters is cut to fit here, but the string
  // itself keeps its full length until the user changes something, because it is written back only
  // when InputText reports an edit.
  char buf[1024];
  std::snprintf(buf, sizeof buf, "%s", text.c_str());
  ImGui::SetNextItemWidth(width);
  // limit counts characters without the terminating zero, hence the + 1: a limit of 9 passes a
  // size of 10, and 1023 uses the whole buffer. Larger limits are held to the buffer's size.
  if (ImGui::InputText(label, buf, std::min(limit + 1, sizeof buf))) {
    text = buf;
    return true;
  }
  return false;
}

// ---- RAM Search ---------------------------------------------------------------
std::set<uint32_t> g_searchSelected;
// The size and alignment the selected rows were last numbered under. The controls write a new
// layout into RamSearchSettings before SearchLayoutChanged runs, so the old one has to be
// remembered here.
char g_layoutSize = 'b';
int g_layoutAligned = 1;

// The selection as ascending row numbers. They are positions in the candidate list, not addresses,
// so they lose their meaning when the list changes; that is why the commands that change it clear
// the set.
std::vector<uint32_t> SearchSelection() { return {g_searchSelected.begin(), g_searchSelected.end()}; }

// Call this after the new size, type or alignment is in RamSearchSettings. It hands over the
// selection with the old layout, takes back the rows to select in the new one, and then records
// the new layout as the base for the next change.
void SearchLayoutChanged() {
  const auto rows = RamSearchLayoutChange(SearchSelection(), g_layoutSize, g_layoutAligned);
  g_searchSelected = {rows.begin(), rows.end()};
  g_layoutSize = RamSearchSettings.Size;
  g_layoutAligned = RamSearchSettings.AlignedOnly;
}

void DrawRamSearch() {
  auto& s = RamSearchSettings;
  // ImGui takes a window's identity from the part after ###, so the counts and progress in the
  // title can change from frame to frame while it stays the same window. A negative progress is
  // passed as 0.
  const std::string title = RamSearchTitleText(RamSearchShownCount, RamSearchShownRegions,
                                               RamSearchShownProgress > 0 ? RamSearchShownProgress : 0) +
                            "###RamSearch";
  PlaceToolWindow("RamSearch", 600, 440);
  if (RamSearchRaise) {
    // Focus has to be requested before Begin to apply to this window. The flag is cleared at once,
    // so one request raises the window once and doesn't keep taking the focus back.
    ImGui::SetNextWindowFocus();
    RamSearchRaise = false;
  }
  bool open = true;
  const bool visible = ImGui::Begin(title.c_str(), &open);
  ToolWindowShown("RamSearch");
  if (!visible) {
    // End is required even when Begin returns false, as for a collapsed window. The close box is
    // still honoured on this path.
    ImGui::End();
    if (!open) CloseRamSearchWindow();
    return;
  }
  bool inputsChanged = false;
  // The candidates.
  ImGui::BeginChild("list", ImVec2(330, 0), true);
  if (ImGui::BeginTable("candidates", 4, ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY | ImGuiTableFlags_Borders)) {
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableSetupColumn("Address");
    ImGui::TableSetupColumn("Value");
    ImGui::TableSetupColumn("Previous");
    ImGui::TableSetupColumn("Changes");
    ImGui::TableHeadersRow();
    // The clipper steps through the rows in view, so the match test and the cell texts, which may
    // be many thousands, aren't computed for rows scrolled out of sight. It relies on the rows
    // having equal height.
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(RamSearchItemCount()));
    while (clipper.Step()) {
      for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
        const uint32_t r = static_cast<uint32_t>(row);
        ImGui::TableNextRow();
        // Candidates that fail the comparison as it is set now are drawn in red. The result is
        // kept in a variable because the colour pushed here must be popped by the same condition
        // after the row's last cell.
        const bool fails = !RamSearchItemMatches(r);
        if (fails) ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(192, 64, 64, 255));
        ImGui::TableNextColumn();
        const bool selected = g_searchSelected.count(r) != 0;
        const std::string address = RamSearchCellText(r, 0);
        ImGui::PushID(row);
        if (ImGui::Selectable(address.c_str(), selected, ImGuiSelectableFlags_SpanAllColumns)) {
          // Ctrl toggles the clicked row and leaves the rest alone; a plain click selects that row
          // alone.
          if (ImGui::GetIO().KeyCtrl) {
            if (selected) g_searchSelected.erase(r);
            else g_searchSelected.insert(r);
          } else if (ImGui::GetIO().KeyShift && !g_searchSelected.empty()) {
            // Shift extends from the lowest selected row, not from the last one clicked, and drops
            // nothing. With rows 5 and 9 selected, a Shift-click on 7 gives 5, 6, 7 and 9; a click
            // on 3 instead gives 3, 4, 5 and 9.
            const uint32_t from = *g_searchSelected.begin();
            for (uint32_t i = std::min(from, r); i <= std::max(from, r); ++i) g_searchSelected.insert(i);
          } else {
            g_searchSelected = {r};
          }
        }
        ImGui::PopID();
        for (int c = 1; c < 4; ++c) {
          ImGui::TableNextColumn();
          ImGui::TextUnformatted(RamSearchCellText(r, c).c_str());
        }
        if (fails) ImGui::PopStyleColor();
      }
    }
    ImGui::EndTable();
  }
  ImGui::EndChild();
  ImGui::SameLine();
  ImGui::BeginGroup();
  // The selection is cleared inside the action, after the search, because until then the row
  // numbers still fit the list on screen.
  if (ImGui::Button("Search")) Later([] {
      RamSearchSearchCommand();
      g_searchSelected.clear();
    });
  ImGui::SameLine();
  if (ImGui::Button("Reset")) {
    RamSearchResetButton();
    g_searchSelected.clear();
  }
  if (ImGui::Button("Clear Change Counts")) RamSearchClearChangeCounts();
  // Positive states enable the button and the state also picks its caption: 1 is an enabled Undo,
  // 2 an enabled Redo, 0 a greyed Undo and -1 a greyed Redo.
  ImGui::BeginDisabled(RamSearchUndoState <= 0);
  if (ImGui::Button(RamSearchUndoState == 2 || RamSearchUndoState == -1 ? "Redo" : "Undo")) {
    RamSearchUndo();
    g_searchSelected.clear();
  }
  ImGui::EndDisabled();
  ImGui::BeginDisabled(g_searchSelected.empty());
  if (ImGui::Button("Eliminate")) {
    RamSearchEliminate(SearchSelection());
    g_searchSelected.clear();
  }
  ImGui::EndDisabled();
  ImGui::SameLine();
  // Besides needing a selection, Watch is greyed once the watch list holds kRamWatchMax entries.
  ImGui::BeginDisabled(g_searchSelected.empty() || RamWatches.size() >= static_cast<size_t>(kRamWatchMax));
  if (ImGui::Button("Watch")) {
    // The rows are copied into the action, which runs after the frame, so a selection changed in
    // the meantime doesn't alter what is added. Add Cheat and Freeze below do the same.
    const auto rows = SearchSelection();
    Later([rows] { RamSearchWatchCommand(rows); });
  }
  ImGui::EndDisabled();
  ImGui::BeginDisabled(g_searchSelected.empty());
  if (ImGui::Button("Add Cheat")) {
    const auto rows = SearchSelection();
    Later([rows] { RamSearchAddCheatCommand(rows); });
  }
  ImGui::SameLine();
  if (ImGui::Button("Freeze")) {
    const auto rows = SearchSelection();
    Later([rows] { RamSearchFreezeCommand(rows); });
  }
  ImGui::EndDisabled();

  GroupTitle("Comparison Operator");
  // The letters stored in RamSearchSettings.Operator, in the same order as opNames. 'l' and 'm'
  // are the two "or equal" forms. The tests on i below, 6 for 'd' and 7 for '%', depend on this
  // order as well.
  const char ops[] = {'<', '>', 'l', 'm', '=', '!', 'd', '%'};
  const char* opNames[] = {"Less Than", "Greater Than", "Less Than or Equal To", "Greater Than or Equal To",
                           "Equal To", "Not Equal To", "Different By:", "Modulo"};
  for (int i = 0; i < 8; ++i) {
    if (ImGui::RadioButton(opNames[i], s.Operator == ops[i])) {
      s.Operator = ops[i];
      inputsChanged = true;
    }
    UiMark("search-operator-" + std::to_string(i) + (s.Operator == ops[i] ? "-chosen" : ""));
    if (i == 6) {
      ImGui::SameLine();
      // The operator was stored just above, so choosing "Different By:" opens its box for typing
      // in the same frame.
      ImGui::BeginDisabled(s.Operator != 'd');
      inputsChanged |= Field("##by", RamSearchInputs.DifferentBy, 15, 70);
      ImGui::EndDisabled();
    }
    if (i == 7) {
      ImGui::SameLine();
      ImGui::TextUnformatted("Is");
      ImGui::SameLine();
      ImGui::BeginDisabled(s.Operator != '%');
      inputsChanged |= Field("##mod", RamSearchInputs.Modulo, 15, 70);
      ImGui::EndDisabled();
    }
  }
  GroupTitle("Compare To / By");
  const char tos[] = {'r', 's', 'a', 'n'};
  const char* toNames[] = {"Previous Value", "Specific Value:", "Specific Address:", "Number of Changes:"};
  // Parallel to tos and toNames. The previous value needs no operand, so its entry is null and no
  // box is drawn for it.
  std::string* toBoxes[] = {nullptr, &RamSearchInputs.SpecificValue, &RamSearchInputs.SpecificAddress,
                            &RamSearchInputs.ChangeCount};
  for (int i = 0; i < 4; ++i) {
    if (ImGui::RadioButton(toNames[i], s.CompareTo == tos[i])) {
      s.CompareTo = tos[i];
      inputsChanged = true;
    }
    if (toBoxes[i]) {
      ImGui::SameLine();
      // The three boxes share the label "##v". The pushed index gives them separate identities;
      // without it ImGui would treat them as one field.
      ImGui::PushID(i);
      ImGui::BeginDisabled(s.CompareTo != tos[i]);
      inputsChanged |= Field("##v", *toBoxes[i], 15, 90);
      ImGui::EndDisabled();
      ImGui::PopID();
    }
  }
  GroupTitle("Data Type / Display");
  const char types[] = {'s', 'u', 'h'};
  const char* typeNames[] = {"Signed", "Unsigned", "Hexadecimal"};
  for (int i = 0; i < 3; ++i) {
    if (i) ImGui::SameLine();
    // RadioButton also returns true for a click on the choice already made. The second test skips
    // the layout change in that case.
    if (ImGui::RadioButton(typeNames[i], s.Type == types[i]) && s.Type != types[i]) {
      s.Type = types[i];
      SearchLayoutChanged();
      inputsChanged = true;
    }
  }
  // The checkbox works on a copy and the setting isn't written here. The command is told the
  // wanted state, and the box shows whatever the setting holds again on the next frame.
  bool autosearch = s.Autosearch != 0;
  if (ImGui::Checkbox("Autosearch", &autosearch)) Later([autosearch] { RamSearchAutosearchCommand(autosearch); });
  GroupTitle("Data Size");
  const char sizes[] = {'b', 'w', 'd'};
  const char* sizeNames[] = {"1 byte", "2 bytes", "4 bytes"};
  for (int i = 0; i < 3; ++i) {
    if (i) ImGui::SameLine();
    if (ImGui::RadioButton(sizeNames[i], s.Size == sizes[i]) && s.Size != sizes[i]) {
      s.Size = sizes[i];
      SearchLayoutChanged();
      inputsChanged = true;
    }
  }
  // The box shows the opposite of the stored setting: ticked means AlignedOnly is 0. It is greyed
  // for one-byte items, for which alignment makes no difference.
  bool misaligned = !s.AlignedOnly;
  ImGui::BeginDisabled(s.Size == 'b');
  if (ImGui::Checkbox("Check Misaligned", &misaligned)) {
    s.AlignedOnly = misaligned ? 0 : 1;
    SearchLayoutChanged();
  }
  ImGui::EndDisabled();
  ImGui::EndGroup();
  // Run once after the controls, so the compare value is read with the operator, type and size of
  // this frame together, even if more than one input changed.
  if (inputsChanged) RamSearchReadCompareValue();
  ImGui::End();
  if (!open) CloseRamSearchWindow();
}

// ---- RAM Watch ------------------------------------------------------------------
std::set<int> g_watchSelected;
// The row last clicked, or -1. The commands for a single entry act on this row, while Remove and
// the cheat commands go by g_watchSelected.
int g_watchMark = -1;
// Goes together with ModalDialogDepth: StartEdit raises the depth when it sets this, and whoever
// clears it must lower the depth exactly once.
bool g_editOpen = false;
RamWatchEditFields g_edit;
// True when an entry in the list is being edited. Length, Step and Step Count are then greyed and
// can be set just for new entries.
bool g_editExisting = false;

// An index equal to the list's size means a new entry. Duplicate uses this by passing the size
// together with an existing entry's fields. The index is left in RamWatchEditIndex because
// RamWatchEditOk receives the fields alone.
void StartEdit(int index, const RamWatchEntry& from) {
  RamWatchEditIndex = index;
  g_editExisting = index < static_cast<int>(RamWatches.size());
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", from.Address);
  g_edit = {};
  g_edit.Address = buf;
  g_edit.Note = from.Note;
  // strchr also finds the terminating zero, so a Size of 0 would pass the first test; the second
  // rejects it. A letter outside the set, such as a separator's 'S', becomes 0 and leaves no radio
  // button chosen. Type is handled the same way.
  g_edit.Size = std::strchr("bwd", from.Size) && from.Size ? from.Size : 0;
  g_edit.Type = std::strchr("hsu", from.Type) && from.Type ? from.Type : 0;
  g_editOpen = true;
  ++ModalDialogDepth;
  SoundClearBuffer();
}

// Serves the menu, the buttons and the window's keys. The keys don't check whether a command is
// available, so the conditions are tested here: without a single valid row the edit, duplicate and
// move commands do nothing.
void WatchCommand(int id) {
  const int count = static_cast<int>(RamWatches.size());
  const bool one = g_watchSelected.size() == 1 && g_watchMark >= 0 && g_watchMark < count;
  switch (id) {
    case 41139: StartEdit(count, RamWatchEntry{}); break;  // New
    case 42170: if (one) StartEdit(g_watchMark, RamWatches[static_cast<size_t>(g_watchMark)]); break;
    case 42175:                                          // Duplicate
      if (one) StartEdit(count, RamWatches[static_cast<size_t>(g_watchMark)]);
      break;
    case 42176:  // Remove
      // Entries are removed from the lowest row up, and after each removal the remaining rows have
      // moved up by one. With 2, 5 and 7 selected, removing 2 leaves 4 and 6, removing 4 leaves 5,
      // and that is the last.
      while (!g_watchSelected.empty()) {
        RamWatchRemoveEntry(*g_watchSelected.begin());
        std::set<int> rest;
        for (int i : g_watchSelected)
          if (i != *g_watchSelected.begin()) rest.insert(i - 1);
        g_watchSelected = rest;
      }
      g_watchMark = -1;
      break;
    case 42172:
      // The move returns the entry's new row, and mark and selection follow it, so repeated
      // presses keep moving the same entry. The comma keeps both assignments under the if.
      if (one) g_watchMark = RamWatchMoveUp(g_watchMark), g_watchSelected = {g_watchMark};
      break;
    case 42173:
      if (one) g_watchMark = RamWatchMoveDown(g_watchMark), g_watchSelected = {g_watchMark};
      break;
    case 42177: {
      // The separator is appended at the end of the list, whatever is selected. It is a named
      // object because a pointer to its note is passed along.
      const RamWatchEntry sep = RamWatchSeparator();
      RamWatchAddEntry(count, sep, &sep.Note);
      break;
    }
    default: break;
  }
}

// Runs inside the RAM Watch window, between its Begin and End. The popup is requested again on
// every drawn frame while g_editOpen is set, so that flag decides whether it is up.
void DrawWatchEdit() {
  if (!g_editOpen) return;
  ImGui::OpenPopup(" Edit Watch");
  if (!ImGui::BeginPopupModal(" Edit Watch", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
  Field("Address:", g_edit.Address, 1023, 120);
  Field("Note:", g_edit.Note, 79, 200);
  const char types[] = {'s', 'u', 'h'};
  const char* typeNames[] = {"Signed", "Unsigned", "Hexadecimal"};
  for (int i = 0; i < 3; ++i) {
    if (i) ImGui::SameLine();
    if (ImGui::RadioButton(typeNames[i], g_edit.Type == types[i])) g_edit.Type = types[i];
  }
  const char sizes[] = {'b', 'w', 'd'};
  const char* sizeNames[] = {"1 byte", "2 bytes", "4 bytes"};
  for (int i = 0; i < 3; ++i) {
    if (i) ImGui::SameLine();
    if (ImGui::RadioButton(sizeNames[i], g_edit.Size == sizes[i])) g_edit.Size = sizes[i];
  }
  GroupTitle("Advanced");
  ImGui::BeginDisabled(g_editExisting);
  Field("Length", g_edit.Length, 1023, 60);
  ImGui::EndDisabled();
  Field("Offset:", g_edit.Offset, 1023, 60);
  ImGui::BeginDisabled(g_editExisting);
  Field("Step:", g_edit.Step, 1023, 60);
  Field("Step Count:", g_edit.StepCount, 1023, 60);
  ImGui::EndDisabled();
  // If RamWatchEditOk returns false, the dialog stays with the text as typed. g_editOpen is tested
  // after that call, so the depth isn't lowered a second time if the dialog was closed while the
  // call ran.
  if (ImGui::Button("OK", ImVec2(80, 0))) Later([] {
      if (RamWatchEditOk(g_edit) && g_editOpen) {
        g_editOpen = false;
        --ModalDialogDepth;
      }
    });
  ImGui::SameLine();
  if (ImGui::Button("Cancel", ImVec2(80, 0))) {
    g_editOpen = false;
    --ModalDialogDepth;
    ImGui::CloseCurrentPopup();
  }
  UiMark("watch-edit-cancel");
  ImGui::EndPopup();
}

void DrawRamWatch() {
  PlaceToolWindow("RamWatch", 440, 480);
  // The stored position is applied just as the window appears; applying it on each frame would
  // stop the user from dragging the window.
  if (RamWatchSaveWindowPos) ImGui::SetNextWindowPos(ImVec2(static_cast<float>(RamWatchX), static_cast<float>(RamWatchY)), ImGuiCond_Appearing);
  if (RamWatchRaise) {
    ImGui::SetNextWindowFocus();
    RamWatchRaise = false;
  }
  bool open = true;
  const bool visible = ImGui::Begin(" RAM Watch###RamWatch", &open, ImGuiWindowFlags_MenuBar);
  ToolWindowShown("RamWatch");
  if (!visible) {
    ImGui::End();
    if (!open) CloseRamWatchWindow();
    return;
  }
  const ImVec2 pos = ImGui::GetWindowPos();
  // The position is noted on every visible frame, whether or not saving it is switched on.
  RamWatchX = static_cast<int>(pos.x);
  RamWatchY = static_cast<int>(pos.y);
  // Taken before the menu and the list can change the selection, and used for greying throughout
  // this frame. WatchCommand makes its own test against the current state.
  const bool one = g_watchSelected.size() == 1;
  if (ImGui::BeginMenuBar()) {
    if (ImGui::BeginMenu("File")) {
      if (ImGui::MenuItem("New list", "Ctrl N")) Later([] { RamWatchClear(); });
      if (ImGui::MenuItem("Open...", "Ctrl O")) Later([] { RamWatchOpenDialog(true); });
      if (ImGui::MenuItem("Save", "Ctrl S")) Later([] { RamWatchSave(); });
      if (ImGui::MenuItem("Save As...", "Ctrl Shift S")) Later([] { RamWatchSaveAs(); });
      if (ImGui::MenuItem("Append file...")) Later([] { RamWatchOpenDialog(false); });
      if (ImGui::BeginMenu("Recent", !RecentWatches[0].empty())) {
        for (const auto& item : RamWatchRecentMenu()) {
          std::string label = item.Text;
          // The menu texts carry '&' key markers, which ImGui would show as plain characters.
          label.erase(std::remove(label.begin(), label.end(), '&'), label.end());
          // The recent items' ids start at 600, so id 603 is slot 3. The slot is captured by value
          // because the menu item is gone when the action runs.
          const int slot = item.Id - 600;
          if (ImGui::MenuItem(label.c_str())) Later([slot] { RamWatchLoadRecent(slot); });
        }
        ImGui::EndMenu();
      }
      // MenuItem toggles a bool, so the settings are copied to bools and written back when
      // clicked.
      bool autoLoad = AutoLoadWatches != 0, savePos = RamWatchSaveWindowPos != 0;
      if (ImGui::MenuItem("Auto-load", nullptr, &autoLoad)) AutoLoadWatches = autoLoad;
      if (ImGui::MenuItem("Save Window Position", nullptr, &savePos)) RamWatchSaveWindowPos = savePos;
      // Takes the same way out as the close box: the window is finished first and closed at the
      // end of the function.
      if (ImGui::MenuItem("Close", "Alt F4")) open = false;
      ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Watches")) {
      if (ImGui::MenuItem("New Watch", "N")) WatchCommand(41139);
      if (ImGui::MenuItem("Edit Watch", "E", false, one)) WatchCommand(42170);
      if (ImGui::MenuItem("Remove Watch", "R", false, !g_watchSelected.empty())) WatchCommand(42176);
      if (ImGui::MenuItem("Duplicate Watch", "A", false, one)) WatchCommand(42175);
      if (ImGui::MenuItem("Move Up", "U", false, one)) WatchCommand(42172);
      if (ImGui::MenuItem("Move Down", "D", false, one)) WatchCommand(42173);
      ImGui::EndMenu();
    }
    ImGui::EndMenuBar();
  }
  // The negative width leaves 90 pixels at the right for the column of 80-pixel buttons.
  ImGui::BeginChild("watches", ImVec2(-90, 0), true);
  if (ImGui::BeginTable("list", 3, ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY | ImGuiTableFlags_Borders)) {
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableSetupColumn("Address", ImGuiTableColumnFlags_WidthFixed, 70);
    ImGui::TableSetupColumn("Value", ImGuiTableColumnFlags_WidthFixed, 80);
    ImGui::TableSetupColumn("Notes");
    ImGui::TableHeadersRow();
    for (int i = 0; i < static_cast<int>(RamWatches.size()); ++i) {
      // A reference is enough here: clicks in this loop change the selection and the mark, not the
      // list itself.
      const RamWatchEntry& w = RamWatches[static_cast<size_t>(i)];
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      char address[16];
      std::snprintf(address, sizeof address, "%08X", w.Address);
      ImGui::PushID(i);
      if (ImGui::Selectable(address, g_watchSelected.count(i) != 0, ImGuiSelectableFlags_SpanAllColumns)) {
        if (ImGui::GetIO().KeyCtrl) {
          // erase returns 0 when the row wasn't selected, and then it is added; together that
          // makes the Ctrl toggle.
          if (!g_watchSelected.erase(i)) g_watchSelected.insert(i);
        } else {
          g_watchSelected = {i};
        }
        g_watchMark = i;
      }
      ImGui::PopID();
      ImGui::TableNextColumn();
      // A value held by a patch code is drawn in blue.
      const bool frozen = w.Size != 'S' && RamToolsItemFrozen(w.Address, w.Size);
      if (frozen) ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(96, 160, 255, 255));
      ImGui::TextUnformatted(RamWatchValueText(w).c_str());
      if (frozen) ImGui::PopStyleColor();
      ImGui::TableNextColumn();
      ImGui::TextUnformatted(w.Note.c_str());
    }
    ImGui::EndTable();
  }
  ImGui::EndChild();
  ImGui::SameLine();
  ImGui::BeginGroup();
  ImGui::BeginDisabled(!one);
  if (ImGui::Button("Edit", ImVec2(80, 0))) WatchCommand(42170);
  ImGui::EndDisabled();
  ImGui::BeginDisabled(g_watchSelected.empty());
  if (ImGui::Button("Remove", ImVec2(80, 0))) WatchCommand(42176);
  ImGui::EndDisabled();
  if (ImGui::Button("New", ImVec2(80, 0))) WatchCommand(41139);
  UiMark("watch-new");
  ImGui::BeginDisabled(!one);
  if (ImGui::Button("Duplicate", ImVec2(80, 0))) WatchCommand(42175);
  ImGui::EndDisabled();
  if (ImGui::Button("Separator", ImVec2(80, 0))) WatchCommand(42177);
  ImGui::BeginDisabled(g_watchSelected.empty());
  if (ImGui::Button("Add Cheat", ImVec2(80, 0))) {
    const std::vector<int> rows(g_watchSelected.begin(), g_watchSelected.end());
    Later([rows] { RamWatchAddCheatCommand(rows); });
  }
  if (ImGui::Button("Freeze", ImVec2(80, 0))) {
    const std::vector<int> rows(g_watchSelected.begin(), g_watchSelected.end());
    Later([rows] { RamWatchFreezeCommand(rows); });
  }
  ImGui::EndDisabled();
  ImGui::BeginDisabled(!one);
  if (ImGui::ArrowButton("up", ImGuiDir_Up)) WatchCommand(42172);
  ImGui::SameLine();
  if (ImGui::ArrowButton("down", ImGuiDir_Down)) WatchCommand(42173);
  ImGui::EndDisabled();
  ImGui::EndGroup();
  // The window's keys.
  if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) && !g_editOpen) {
    const ImGuiIO& io = ImGui::GetIO();
    // The false turns off key repeat, so holding a key down runs its command once.
    auto key = [](SDL_Scancode k) { return ImGui::IsKeyPressed(k, false); };
    // The order matters: Ctrl+Shift+S has to be tested before Ctrl+S, which would match it too.
    // The single-letter keys require Ctrl to be up, so that Ctrl+N doesn't also start a new watch.
    if (io.KeyCtrl && key(SDL_SCANCODE_N)) Later([] { RamWatchClear(); });
    else if (io.KeyCtrl && key(SDL_SCANCODE_O)) Later([] { RamWatchOpenDialog(true); });
    else if (io.KeyCtrl && io.KeyShift && key(SDL_SCANCODE_S)) Later([] { RamWatchSaveAs(); });
    else if (io.KeyCtrl && key(SDL_SCANCODE_S)) Later([] { RamWatchSave(); });
    else if (!io.KeyCtrl && key(SDL_SCANCODE_N)) WatchCommand(41139);
    else if (!io.KeyCtrl && key(SDL_SCANCODE_E)) WatchCommand(42170);
    else if (!io.KeyCtrl && key(SDL_SCANCODE_R)) WatchCommand(42176);
    else if (!io.KeyCtrl && key(SDL_SCANCODE_A)) WatchCommand(42175);
    else if (!io.KeyCtrl && key(SDL_SCANCODE_U)) WatchCommand(42172);
    else if (!io.KeyCtrl && key(SDL_SCANCODE_D)) WatchCommand(42173);
  }
  DrawWatchEdit();
  ImGui::End();
  if (!open) CloseRamWatchWindow();
}

// The name prompt: a nested interface loop until it is answered.
bool AskName(std::string& name) {
  // Without a main window there is nothing to draw the prompt on, so the answer is "no name" and
  // name is left alone.
  SdlPlatform* p = SdlMain;
  if (!p || !p->Window()) return false;
  ++ModalDialogDepth;
  SoundClearBuffer();
  // Room for 79 characters and the terminator. Being static it keeps the last answer, so it is
  // emptied for every prompt.
  static char buf[80];
  buf[0] = 0;
  int result = 0;
  // The drawer captures locals of this function by reference, so it must be taken off the list
  // again before the function returns.
  p->Modals.push_back([&] {
    ImGui::OpenPopup("Input Prompt");
    if (ImGui::BeginPopupModal("Input Prompt", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
      ImGui::TextUnformatted("Enter a name for this RAM address.");
      // Moves the keyboard to the widget that follows, on the first frame alone; repeating it
      // would keep the focus on the field.
      if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
      const bool enter = ImGui::InputText("##name", buf, sizeof buf, ImGuiInputTextFlags_EnterReturnsTrue);
      if (ImGui::Button("OK", ImVec2(80, 0)) || enter) result = 1;
      ImGui::SameLine();
      if (ImGui::Button("Cancel", ImVec2(80, 0))) result = -1;
      // Modals above this one are drawn within its popup, so that they stack on top of it.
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
    // A short sleep, so that waiting for the answer doesn't keep a processor core busy.
    SDL_Delay(10);
  }
  p->Modals.pop_back();
  --ModalDialogDepth;
  // The nested loop has consumed the quit event. It is put back so that the outer event loop gets
  // it too, and the prompt counts as not answered.
  if (quit) {
    SDL_Event q{};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
  }
  // Filled in after Cancel and quit as well, so callers must go by the return value. An empty name
  // confirmed with OK returns true.
  name = buf;
  return result == 1;
}

// ---- Game Genie / Patch ---------------------------------------------------------
std::string g_patchCode, g_patchName;

// The controls edit PatchDialogLines; the list is handed on by PatchDialogApply. Leaving by Cancel
// or the close box ends in PatchDialogCancel.
void DrawPatchDialog() {
  PlaceToolWindow("Patch", 520, 420);
  if (PatchDialogRaise) {
    ImGui::SetNextWindowFocus();
    PatchDialogRaise = false;
  }
  bool open = true;
  const bool visible = ImGui::Begin("Game Genie / Patch###Patch", &open);
  ToolWindowShown("Patch");
  if (!visible) {
    ImGui::End();
    if (!open) PatchDialogCancel();
    return;
  }
  GroupTitle("Informations about GG/Patch codes");
  ImGui::TextUnformatted("Both Game Genie code and Patch code are supported.");
  ImGui::TextUnformatted("Highlight a code to activate it.");
  ImGui::TextUnformatted("Syntax for Game Genie code :  XXXX-XXXX");
  ImGui::TextUnformatted("Syntax for Patch code :  XXXXXX:YYYY    (address:data)");
  auto upper = [](std::string& t) {
    for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  };
  if (Field("CODE", g_patchCode, 1023, 160)) upper(g_patchCode);
  ImGui::SameLine();
  if (Field("NAME", g_patchName, 240, 200)) upper(g_patchName);
  if (ImGui::Button("Add code")) {
    PatchListLine line;
    // When the fields give no line, they keep their text so it can be corrected.
    if (PatchDialogLine(g_patchCode, g_patchName, line)) {
      PatchDialogLines.push_back(line);
      g_patchCode.clear();
      g_patchName.clear();
    }
  }
  ImGui::SameLine();
  if (ImGui::Button("Remove selected codes"))
    PatchDialogLines.erase(std::remove_if(PatchDialogLines.begin(), PatchDialogLines.end(),
                                          [](const PatchListLine& l) { return l.Selected; }),
                           PatchDialogLines.end());
  ImGui::SameLine();
  if (ImGui::Button("Deactivate all codes"))
    for (auto& l : PatchDialogLines) l.Selected = false;
  ImGui::BeginChild("codes", ImVec2(0, -ImGui::GetFrameHeightWithSpacing() - 4), true);
  for (size_t i = 0; i < PatchDialogLines.size(); ++i) {
    // The index serves as identity because two lines may have the same text.
    ImGui::PushID(static_cast<int>(i));
    PatchListLine& l = PatchDialogLines[i];
    if (ImGui::Selectable(l.Text.c_str(), l.Selected)) l.Selected = !l.Selected;
    const bool remove = ImGui::IsItemHovered() && ImGui::IsMouseReleased(ImGuiMouseButton_Right);
    ImGui::PopID();
    if (remove) {
      PatchDialogLines.erase(PatchDialogLines.begin() + static_cast<long>(i));
      // The erase invalidates the reference l and shifts the later lines, so the loop stops. The
      // lines after it are missing for this one frame and return on the next.
      break;
    }
  }
  ImGui::EndChild();
  if (ImGui::Button("Apply")) PatchDialogApply(false);
  ImGui::SameLine();
  if (ImGui::Button("OK")) {
    PatchDialogApply(true);
    // Keeps the test at the end of the function from running PatchDialogCancel after the list has
    // been applied.
    open = true;
  }
  ImGui::SameLine();
  if (ImGui::Button("Cancel")) open = false;
  ImGui::SameLine();
  if (ImGui::Button("Help")) Later([] { PatchDialogHelp(); });
  ImGui::End();
  if (!open) PatchDialogCancel();
}

// ---- Hex editors -----------------------------------------------------------------
std::map<HexEditorInstance*, std::string> g_goto;
// "Autodetect Region" per editor: GoTo takes any CPU address and shows the
// region that holds it.
std::map<HexEditorInstance*, bool> g_autodetect;

// The Symbolic Name dialog of one editor.
struct NameDialog {
  bool open = false;
  std::string relative, absolute, name;
  // In bytes: 1, 2 or 4, written directly by the radio buttons.
  int size = 2;
  // An index for HexMemoryRegion. Opening the dialog replaces this default with the region the
  // editor is showing.
  int region = 1;
};
// Keyed by the editor's address, like g_goto and g_autodetect. CloseEditor has to erase the
// entries, or a later editor created at the same address would inherit them.
std::map<HexEditorInstance*, NameDialog> g_names;

// Looking up the state creates a closed entry the first time. References into the map stay valid
// when other editors add theirs.
void DrawSymbolicNameDialog(HexEditorInstance* e) {
  NameDialog& n = g_names[e];
  if (!n.open) return;
  ImGui::OpenPopup("Symbolic Name");
  if (!ImGui::BeginPopupModal("Symbolic Name", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
  ImGui::TextUnformatted("Address");
  Field("Relative:", n.relative, 9, 100);
  Field("Absolute:", n.absolute, 9, 100);
  ImGui::TextUnformatted("Data Size");
  ImGui::RadioButton("1 byte", &n.size, 1);
  ImGui::SameLine();
  ImGui::RadioButton("2 bytes", &n.size, 2);
  ImGui::SameLine();
  ImGui::RadioButton("4 bytes", &n.size, 4);
  Field("Name:", n.name, 60, 220);
  ImGui::SetNextItemWidth(140);
  if (ImGui::BeginCombo("Region:", HexMemoryRegion(n.region).Name)) {
    for (int r = 0; r < kMemoryRegionCount; ++r)
      if (HexMemoryRegion(r).Active && ImGui::Selectable(HexMemoryRegion(r).Name, r == n.region)) n.region = r;
    ImGui::EndCombo();
  }
  ImGui::SameLine();
  // The region and relative offset of the absolute address.
  if (ImGui::Button("Detect")) HexDetectSymbolicRegion(n.absolute, n.region, n.relative);
  // The editor may have been closed before the action runs, so its pointer is looked up in
  // HexEditors before it is used. That also comes before g_names[e], which would otherwise create
  // an entry for an editor that is gone. A refused name leaves the dialog open.
  if (ImGui::Button("OK", ImVec2(80, 0))) Later([e] {
      if (std::find(HexEditors.begin(), HexEditors.end(), e) == HexEditors.end()) return;
      NameDialog& d = g_names[e];
      if (HexAddSymbolicName(*e, d.relative, d.absolute, d.size, d.name, d.region) && d.open) {
        d.open = false;
        --ModalDialogDepth;
      }
    });
  ImGui::SameLine();
  if (ImGui::Button("Cancel", ImVec2(80, 0))) {
    n.open = false;
    --ModalDialogDepth;
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

// SDL allocates the returned text, so it is freed with SDL_free after copying. A null result
// becomes an empty string.
std::string Clipboard() {
  char* t = SDL_GetClipboardText();
  std::string s = t ? t : "";
  SDL_free(t);
  return s;
}

// Drops everything kept here for the editor before closing it. If its name dialog is still up, its
// share of ModalDialogDepth is given back first; otherwise the program would go on counting a
// dialog that no longer exists.
void CloseEditor(HexEditorInstance* e) {
  auto n = g_names.find(e);
  if (n != g_names.end()) {
    if (n->second.open) --ModalDialogDepth;
    g_names.erase(n);
  }
  g_goto.erase(e);
  g_autodetect.erase(e);
  CloseHexEditorWindow(e);
}

void DrawHexEditor(HexEditorInstance* e, int index) {
  constexpr int W = kHexCharWidth, H = kHexLineHeight;
  char title[96];
  // The part after ### is built from the editor's address, so editors with equal titles stay
  // separate windows and a change of title doesn't make a new one.
  std::snprintf(title, sizeof title, "%s###Hex%p", e->Title().c_str(), static_cast<void*>(e));
  // Where it was last, moved off the picture, beside it.
  char placeName[48];
  std::snprintf(placeName, sizeof placeName, "Hex%p", static_cast<void*>(e));
  PlaceToolWindowFrom(placeName, static_cast<float>(e->X), static_cast<float>(e->Y),
                      static_cast<float>(e->ClientWidth() + 24), static_cast<float>(e->ClientHeight() + 50));
  bool open = true;
  // Every way out below needs the matching PopID, the early return included.
  ImGui::PushID(index);
  const bool visible = ImGui::Begin(title, &open, ImGuiWindowFlags_MenuBar | ImGuiWindowFlags_NoScrollbar);
  ToolWindowShown(placeName);
  if (!visible) {
    ImGui::End();
    ImGui::PopID();
    if (!open) CloseEditor(e);
    return;
  }
  if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows)) HexEditorTouch(e);
  e->X = static_cast<int>(ImGui::GetWindowPos().x);
  e->Y = static_cast<int>(ImGui::GetWindowPos().y);
  // Set by the menu item and by Ctrl+G. The popup is opened further down, outside the menu: ImGui
  // ties a popup's identity to the place where OpenPopup is called, and it must match that of
  // BeginPopupModal.
  bool gotoOpen = false;
  if (ImGui::BeginMenuBar()) {
    if (ImGui::BeginMenu("Edit")) {
      if (ImGui::BeginMenu("Copy")) {
        if (ImGui::MenuItem("Numbers")) SDL_SetClipboardText(e->CopyNumbers().c_str());
        if (ImGui::MenuItem("Characters")) SDL_SetClipboardText(e->CopyCharacters().c_str());
        if (ImGui::MenuItem("Address")) SDL_SetClipboardText(e->CopyAddress().c_str());
        ImGui::EndMenu();
      }
      if (ImGui::BeginMenu("Paste")) {
        if (ImGui::MenuItem("To Numbers")) e->PasteNumbers(Clipboard());
        if (ImGui::MenuItem("To Characters")) e->PasteCharacters(Clipboard());
        ImGui::EndMenu();
      }
      if (ImGui::MenuItem("Dump to file")) Later([e] {
          if (std::find(HexEditors.begin(), HexEditors.end(), e) == HexEditors.end()) return;
          e->DumpCommand();
        });
      ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Add")) {
      if (ImGui::MenuItem("Symbolic Name")) {
        NameDialog& n = g_names[e];
        // Starts from empty fields, so nothing typed in an earlier use of the dialog comes back.
        n = NameDialog{};
        n.open = true;
        n.region = e->RegionIndex();
        ++ModalDialogDepth;
        SoundClearBuffer();
      }
      if (ImGui::MenuItem("Freeze", nullptr, HexSelectionFrozen(*e), HexCanFreeze(*e))) HexToggleFreeze(*e);
      // kinds and flags run in parallel, and cpu 0 is the 68K, 1 the Z80.
      const char* kinds[] = {"Read", "Write", "PC"};
      const uint8_t flags[] = {kBreakRead, kBreakWrite, kBreakPc};
      for (int cpu = 0; cpu < 2; ++cpu) {
        if (ImGui::BeginMenu(cpu == 0 ? "68K Breakpoint" : "Z80 Breakpoint", HexCanBreak(*e, cpu))) {
          for (int k = 0; k < 3; ++k)
            if (ImGui::MenuItem(kinds[k])) HexAddBreakpoint(*e, cpu, flags[k]);
          ImGui::EndMenu();
        }
      }
      ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("GoTo")) {
      if (ImGui::MenuItem("GoTo", "Ctrl+G")) gotoOpen = true;
      ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("View")) {
      if (ImGui::MenuItem("Show Lines", nullptr, e->Lines())) e->ToggleLines();
      if (ImGui::MenuItem("Show Text Area", nullptr, e->TextArea())) {
        e->ToggleTextArea();
        // The toggle has changed ClientWidth, so the window is fitted to the new width with the
        // same margin of 24 as at its first placing. The height is kept.
        ImGui::SetWindowSize(ImVec2(static_cast<float>(e->ClientWidth() + 24), ImGui::GetWindowHeight()));
      }
      ImGui::EndMenu();
    }
    if (ImGui::BeginMenu("Region")) {
      for (int n = 0; n < kMemoryRegionCount; ++n) {
        const MemoryRegion r = HexMemoryRegion(n);
        if (r.Active && ImGui::MenuItem(r.Name, nullptr, e->RegionIndex() == n)) e->SetRegion(n);
      }
      ImGui::Separator();
      bool autodetect = g_autodetect[e];
      if (ImGui::MenuItem("Autodetect Region", nullptr, &autodetect)) g_autodetect[e] = autodetect;
      ImGui::EndMenu();
    }
    ImGui::EndMenuBar();
  }
  // Rows follow the window's height.
  const float avail = ImGui::GetContentRegionAvail().y;
  // One line is taken off for the column header: an area ten lines tall shows 9 rows. At least one
  // row is kept, however small the window gets.
  const int rows = std::max(1, static_cast<int>(avail) / H - 1);
  if (rows != e->WindowRows()) e->SetRows(rows);
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  // Reserves the cell area in the layout and catches clicks on it, so that dragging over the bytes
  // selects them and doesn't move the window. The cells themselves are painted over it below.
  ImGui::InvisibleButton("cells", ImVec2(static_cast<float>(e->ClientWidth()), static_cast<float>(e->ClientHeight())));
  const bool hovered = ImGui::IsItemHovered();
  const ImVec2 m = ImGui::GetMousePos();
  // Relative to the cell area's corner. During a drag these can be negative or lie beyond the
  // area.
  const int mx = static_cast<int>(m.x - origin.x), my = static_cast<int>(m.y - origin.y);
  // A press counts only over the cells, but once a drag is under way, movement and release are
  // followed anywhere, so letting go outside still ends it.
  if (hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) e->MouseDown(mx, my);
  if (e->Dragging() && ImGui::IsMouseDown(ImGuiMouseButton_Left)) e->MouseMove(mx, my);
  if (e->Dragging() && ImGui::IsMouseReleased(ImGuiMouseButton_Left)) e->MouseUp(mx, my);
  if (hovered && ImGui::GetIO().MouseWheel != 0)
    e->ScrollBy(ImGui::GetIO().MouseWheel < 0 ? e->Rows() : -e->Rows());
  ImDrawList* d = ImGui::GetWindowDrawList();
  const ImU32 black = IM_COL32(0, 0, 0, 255), white = IM_COL32(255, 255, 255, 255);
  // Painted first, because the draw list puts later shapes on top of earlier ones.
  d->AddRectFilled(origin, ImVec2(origin.x + static_cast<float>(e->ClientWidth()), origin.y + static_cast<float>(e->ClientHeight())), white);
  auto text = [&](int x, int y, ImU32 color, const char* s) {
    d->AddText(ImVec2(origin.x + static_cast<float>(x), origin.y + static_cast<float>(y) + 2), color, s);
  };
  char buf[16];
  for (int i = 0; i < 16; ++i) {
    std::snprintf(buf, sizeof buf, "%2X", i);
    // Nine character widths for the address, three per byte, and one more from the ninth byte on:
    // byte 7 starts at 30 widths, byte 8 at 34. The data rows below use the same sum and must stay
    // in step with it.
    text(9 * W + i * 3 * W + (i / 8) * W, 0, black, buf);
  }
  const MemoryRegion region = e->Region();
  for (int r = 0; r < e->Rows(); ++r) {
    const uint32_t rowOffset = e->FirstShown() + static_cast<uint32_t>(r) * 16;
    // Rows past the region's end stay blank. The same test inside the row handles a region whose
    // size isn't a multiple of 16.
    if (rowOffset >= region.Size) break;
    const int y = H + r * H;
    std::snprintf(buf, sizeof buf, "%06X:", region.CpuAddress + rowOffset);
    text(W / 2, y, black, buf);
    for (int i = 0; i < 16; ++i) {
      const uint32_t o = rowOffset + static_cast<uint32_t>(i);
      if (o >= region.Size) break;
      const uint8_t b = e->ReadByte(o);
      const bool sel = e->Selected(o);
      // Selection wins over freezing: a selected byte is white on black even when frozen, and a
      // frozen one shows blue only while unselected.
      const ImU32 ink = sel ? white : HexByteFrozen(*e, o) ? IM_COL32(0, 0, 224, 255) : black;
      const int x = 9 * W + i * 3 * W + (i / 8) * W;
      // The bar is three widths wide, from half a width before the digits to half a width after,
      // so neighbouring selected bytes join up: 8.5 to 11.5 widths, then 11.5 to 14.5. Between
      // bytes 7 and 8 the extra width stays as a gap.
      if (sel) d->AddRectFilled(ImVec2(origin.x + x - W / 2.0f, origin.y + y), ImVec2(origin.x + x + 5 * W / 2.0f, origin.y + y + H), black);
      // After the first of two digits is typed, the lowest selected byte shows that digit and a
      // dot, for example "A.", until the byte is complete.
      if (sel && e->NibblePending() && o == e->SelectionLow()) std::snprintf(buf, sizeof buf, "%1X.", e->PendingNibble());
      else std::snprintf(buf, sizeof buf, "%02X", b);
      text(x, y, ink, buf);
      if (e->TextArea()) {
        // Codes outside 32 to 126 are shown as a dot. The second element ends the one-character
        // string.
        const char c[2] = {b < 32 || b > 126 ? '.' : static_cast<char>(b), 0};
        const int cx = 58 * W + W / 2 + i * W;
        if (sel) d->AddRectFilled(ImVec2(origin.x + cx, origin.y + y), ImVec2(origin.x + cx + W, origin.y + y + H), black);
        text(cx, y, ink, c);
      }
    }
  }
  if (e->Lines()) {
    const float bottom = origin.y + static_cast<float>(H + e->Rows() * H);
    d->AddLine(ImVec2(origin.x, origin.y + H - 1), ImVec2(origin.x + static_cast<float>(e->ClientWidth()), origin.y + H - 1), black);
    // Vertical lines at 8, 33 and 58 character widths: after the addresses, in the gap between
    // bytes 7 and 8, and before the text area. Without a text area the last is -1 and is skipped.
    for (int x : {9 * W - W, 9 * W + 8 * 3 * W, e->TextArea() ? 58 * W : -1})
      if (x >= 0) d->AddLine(ImVec2(origin.x + x, origin.y), ImVec2(origin.x + x, bottom), black);
  }
  // Keys: characters type, Ctrl+C, Ctrl+V and Ctrl+G act as their commands.
  if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows)) {
    if (SdlMain) SdlMain->KeysTaken = true;
    ImGuiIO& io = ImGui::GetIO();
    // Typed characters are read only while Ctrl is up, so a shortcut doesn't also enter its letter
    // into the memory shown.
    if (io.KeyCtrl) {
      if (ImGui::IsKeyPressed(SDL_SCANCODE_C, false)) SDL_SetClipboardText(e->CopyForFocus().c_str());
      if (ImGui::IsKeyPressed(SDL_SCANCODE_V, false)) e->PasteForFocus(Clipboard());
      if (ImGui::IsKeyPressed(SDL_SCANCODE_G, false)) gotoOpen = true;
    } else {
      for (int i = 0; i < io.InputQueueCharacters.Size; ++i) {
        const ImWchar c = io.InputQueueCharacters[i];
        // TypeChar takes a single char, so characters above 255 are dropped.
        if (c > 0 && c < 256) e->TypeChar(static_cast<char>(c));
      }
      // These two keep key repeat on, so holding the key goes on paging.
      if (ImGui::IsKeyPressed(SDL_SCANCODE_PAGEDOWN)) e->ScrollBy(e->Rows());
      if (ImGui::IsKeyPressed(SDL_SCANCODE_PAGEUP)) e->ScrollBy(-e->Rows());
    }
  }
  if (gotoOpen) {
    SoundClearBuffer();
    // The field starts empty at each opening.
    g_goto[e].clear();
    ImGui::OpenPopup("GoTo");
  }
  if (ImGui::BeginPopupModal("GoTo", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
    ImGui::TextUnformatted("Type address to go to.");
    ImGui::TextUnformatted(g_autodetect[e] ? "Format: any CPU address" : "Format: FF****");
    if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
    Field("##goto", g_goto[e], 9, 120);
    // Return works like the OK button. The popup closes whatever comes of the address, so a
    // mistyped one means opening it again.
    if (ImGui::Button("OK", ImVec2(80, 0)) || ImGui::IsKeyPressed(SDL_SCANCODE_RETURN)) {
      if (g_autodetect[e]) HexGoToAddress(*e, g_goto[e]);
      else e->GoTo(g_goto[e]);
      ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (ImGui::Button("Cancel", ImVec2(80, 0))) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
  }
  DrawSymbolicNameDialog(e);
  ImGui::End();
  ImGui::PopID();
  // Comes last, after End and PopID have balanced the calls above, and e isn't used again after
  // it.
  if (!open) CloseEditor(e);
}

// Runs as one of SdlMain's interface drawers and shows the windows whose flags are set.
void DrawToolWindows() {
  if (RamSearchWindowOpen) DrawRamSearch();
  if (RamWatchWindowOpen) DrawRamWatch();
  if (PatchDialogShown) DrawPatchDialog();
  const std::vector<HexEditorInstance*> editors = HexEditors;  // a close removes from the list
  for (size_t i = 0; i < editors.size(); ++i) DrawHexEditor(editors[i], static_cast<int>(i));
}

}  // namespace

// SdlMain has to exist before this is called: without it the drawer isn't added and none of these
// windows would be drawn. The command and the name prompt are set up either way.
void InstallToolWindows() {
  RegisterCommand(kToolActionCommand, kToolActionCommand, RunActions);
  RamWatchAskName = AskName;
  if (SdlMain) SdlMain->UiDrawers.push_back(DrawToolWindows);
}
