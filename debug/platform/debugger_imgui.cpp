// The debugger windows and the VDP viewers drawn with Dear ImGui. Clicks
// change only the tools' models; a stop's nested loop keeps these windows
// drawn through the main message pump. Buttons that open a file dialog queue
// their action; it runs after the interface frame, like the main window's
// commands.
#include <GL/gl.h>
#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "debug/debug_commands.h"
#include "debug/debugger.h"
#include "debug/vdp_viewer.h"
#include "host/window_proc.h"
#include "host/platform/sdl_platform.h"
#include "host/platform/tool_window_imgui.h"

namespace {

// A command number of the debugging tools' own, outside the menu's range:
// the queued actions run when the main window dispatches it.
constexpr int kDebugActionCommand = 50101;
// Holds the queued work between the interface frame that adds it through Later and the dispatched
// command in which RunActions empties it.
std::vector<std::function<void()>> gActions;

// One command is posted per action. If two actions are queued before the first dispatch, that
// dispatch runs both and the second finds an empty list and does nothing.
void Later(std::function<void()> action) {
  gActions.push_back(std::move(action));
  PostCommand(kDebugActionCommand);
}

int RunActions(int) {
  // The list is swapped into a local before anything runs. An action that queues another would
  // otherwise grow the vector being walked and could invalidate the loop's iterators; this way the
  // new action waits for its own command.
  std::vector<std::function<void()>> now;
  now.swap(gActions);
  for (auto& a : now) a();
  return 0;
}

// The view's colours: white paper, black addresses and data, code in blue,
// the program counter's line in green.
const ImU32 kPaper = IM_COL32(255, 255, 255, 255);
const ImU32 kInk = IM_COL32(0, 0, 0, 255);
const ImU32 kCode = IM_COL32(0, 0, 0xCC, 255);
const ImU32 kCurrent = IM_COL32(0, 0xCC, 0, 255);

// An image shown through a texture of its own, updated from 0x00RRGGBB pixels.
struct Texture {
  // Zero means that no texture has been made yet. The name is created in the first Upload and not
  // at construction, because gSheet and gSprite are globals, built before a GL context exists.
  GLuint Id = 0;
  void Upload(const uint32_t* pixels, int width, int height) {
    if (!Id) {
      glGenTextures(1, &Id);
      glBindTexture(GL_TEXTURE_2D, Id);
      // The default minifying filter expects mipmaps, and only level 0 is uploaded, so the texture
      // would be incomplete without this. GL_NEAREST also keeps the enlarged pixels sharp.
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    glBindTexture(GL_TEXTURE_2D, Id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // On a little-endian machine a 0x00RRGGBB word lies in memory as blue, green, red, zero, which
    // GL_BGRA with bytes describes. The internal format GL_RGB8 drops the fourth byte, so its zero
    // does not make the image transparent. The storage is specified anew at each call, so the size
    // may change between uploads.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
  }
  // Widening through intptr_t first gives the cast an integer of pointer size. The value is the GL
  // name itself, not an address to follow.
  ImTextureID Handle() const { return reinterpret_cast<ImTextureID>(static_cast<intptr_t>(Id)); }
};


// ---- The 68000 and Z80 debuggers --------------------------------------------

struct EditState {
  // The popup's fields live here from frame to frame, apart from the breakpoint, so a cancelled
  // edit leaves the breakpoint's own settings as they were.
  char Address[16] = {};
  bool Enable = true, Pc = false, Read = false, Write = false, Forbid = false;
};

// Copies a breakpoint into the edit fields and opens the popup that EditPopup draws. An index
// outside the list, such as -1, is ignored, so callers pass theirs on unchecked. ImGui derives the
// popup's ID from the ID stack, so this has to be called at the same window level as EditPopup,
// not inside a child window or a PushID block.
void BeginEdit(DebugWindow& w, EditState& e, int index) {
  if (index < 0 || static_cast<size_t>(index) >= w.Breakpoints.size()) return;
  const Breakpoint& b = w.Breakpoints[static_cast<size_t>(index)];
  std::snprintf(e.Address, sizeof e.Address, "%s", BreakpointEditText(b).c_str());
  // A breakpoint still flagged kBreakNew shows Enable ticked even though it is not enabled yet, so
  // accepting a new one without touching the box asks for it to be on.
  e.Enable = b.Enabled || (b.Flags & kBreakNew);
  e.Pc = b.Flags & kBreakPc;
  e.Read = b.Flags & kBreakRead;
  e.Write = b.Flags & kBreakWrite;
  e.Forbid = b.Flags & kBreakForbid;
  w.EditingBreakpoint = index;
  ImGui::OpenPopup("Edit Breakpoint");
}

void EditPopup(DebugWindow& w, EditState& e) {
  // BeginPopupModal returns false while the popup is closed, and EndPopup may be called only after
  // it has returned true, hence the early return.
  if (!ImGui::BeginPopupModal("Edit Breakpoint", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
  ImGui::SetNextItemWidth(160);
  ImGui::InputText("Address", e.Address, sizeof e.Address);
  ImGui::Checkbox("Enable", &e.Enable);
  ImGui::Checkbox("PC", &e.Pc);
  ImGui::SameLine();
  ImGui::Checkbox("Read", &e.Read);
  ImGui::SameLine();
  ImGui::Checkbox("Write", &e.Write);
  ImGui::SameLine();
  ImGui::Checkbox("Forbid", &e.Forbid);
  // The index is checked again in each frame, since the popup stays open over many frames and the
  // list belongs to the model.
  const int i = w.EditingBreakpoint;
  const bool valid = i >= 0 && static_cast<size_t>(i) < w.Breakpoints.size();
  // Button stands first in the condition so that it is drawn even when the index is invalid. When
  // ApplyBreakpointEdit returns false the popup stays open with the typed text, and FinishEdit is
  // not called.
  if (ImGui::Button("OK", ImVec2(80, 0)) && valid &&
      ApplyBreakpointEdit(w.Breakpoints[static_cast<size_t>(i)], e.Address, e.Enable, e.Pc, e.Read, e.Write,
                          e.Forbid)) {
    w.FinishEdit(true);
    ImGui::CloseCurrentPopup();
  }
  ImGui::SameLine();
  if (ImGui::Button("Cancel", ImVec2(80, 0)) || ImGui::IsKeyPressed(SDL_SCANCODE_ESCAPE, false)) {
    w.FinishEdit(false);
    ImGui::CloseCurrentPopup();
  }
  ImGui::EndPopup();
}

// The 375 x 468 view: 26 lines of 18 pixels.
void DrawView(DebugWindow& w, EditState& edit) {
  const ImVec2 size(375, 468);
  const ImVec2 o = ImGui::GetCursorScreenPos();
  // The invisible button reserves the area in the layout and takes the mouse; the text is then
  // painted over it through the draw list, which does not move the cursor.
  ImGui::InvisibleButton("view", size);
  const bool hovered = ImGui::IsItemHovered();
  if (hovered) {
    const float wheel = ImGui::GetIO().MouseWheel;
    if (wheel > 0) w.Scroll(ScrollRequest::kLineUp);
    if (wheel < 0) w.Scroll(ScrollRequest::kLineDown);
    const int line = static_cast<int>((ImGui::GetIO().MousePos.y - o.y) / 18);
    if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) w.ClickLine(line);
    if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) && line >= 0 && line < kDebugViewLines) {
      w.ClickLine(line);
      // AddBreakpoint follows ClickLine so that the clicked line is already set when the
      // breakpoint is made; the index it returns goes straight to the editor.
      BeginEdit(w, edit, w.AddBreakpoint());
    }
  }
  ImDrawList* d = ImGui::GetWindowDrawList();
  d->AddRectFilled(o, ImVec2(o.x + size.x, o.y + size.y), kPaper);
  for (int i = 0; i < kDebugViewLines; ++i) {
    const DebugWindow::ViewLine& l = w.View[i];
    const float y = o.y + 18.0f * static_cast<float>(i) + 2;
    d->AddText(ImVec2(o.x + 5, y), kInk, l.AddressText.c_str());
    if (l.IsCode) {
      d->AddText(ImVec2(o.x + 60, y), l.Current ? kCurrent : kCode, l.Code.c_str());
      d->AddText(ImVec2(o.x + 130, y), kInk, l.Operands.c_str());
    } else {
      d->AddText(ImVec2(o.x + 60, y), kInk, l.Code.c_str());
    }
  }
  if (w.ClickedLine >= 0 && w.ClickedLine < kDebugViewLines) {
    const float y = o.y + 18.0f * static_cast<float>(w.ClickedLine);
    d->AddRect(ImVec2(o.x, y), ImVec2(o.x + size.x, y + 17), kInk);
  }
}

void ScrollBar(DebugWindow& w) {
  // The slider works on a copy. The model's position changes only through Scroll, which is called
  // just when the slider reports a change.
  int position = w.ScrollPosition;
  ImGui::PushID("scroll");
  // A vertical slider puts its minimum at the bottom. The limits are passed in reverse so that
  // ScrollMin lies at the top, as in a scroll bar.
  if (ImGui::VSliderInt("##pos", ImVec2(16, 468), &position, w.ScrollMax, w.ScrollMin, ""))
    w.Scroll(ScrollRequest::kThumb, position);
  ImGui::PopID();
}

void DrawDebugger(DebugWindow& w, const char* id) {
  // One edit state per debugger, picked by the window's address, so both can have an edit open
  // without sharing fields. A third DebugWindow would share the second slot.
  static EditState edits[2];
  EditState& edit = edits[&w == &M68kDebugger ? 0 : 1];
  if (!w.Opened) return;
  if (w.RaiseRequested) {
    // The focus request applies to the next Begin, so it must be made before it. The flag is
    // cleared at once; otherwise the window would take the focus in each frame.
    ImGui::SetNextWindowFocus();
    w.RaiseRequested = false;
  }
  PlaceToolWindow(id, 720, 560);
  bool open = true;
  // ImGui takes the window's identity from the part after "###" alone, so the caption may change
  // without the window losing its position or state.
  const std::string title = " " + w.Caption + "###" + id;
  const bool visible = ImGui::Begin(title.c_str(), &open);
  ToolWindowShown(id);
  if (visible) {
    if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows)) {
      // Run and the step keys pass false for repeat, so a held key gives one command per press.
      // The paging and arrow keys keep ImGui's default repeat and go on scrolling while held.
      if (ImGui::IsKeyPressed(SDL_SCANCODE_F5, false)) w.Run();
      if (ImGui::IsKeyPressed(SDL_SCANCODE_F6, false)) w.StepOverCommand();
      if (ImGui::IsKeyPressed(SDL_SCANCODE_F7, false)) w.StepIntoCommand();
      if (ImGui::IsKeyPressed(SDL_SCANCODE_PAGEUP)) w.Scroll(ScrollRequest::kPageUp);
      if (ImGui::IsKeyPressed(SDL_SCANCODE_PAGEDOWN)) w.Scroll(ScrollRequest::kPageDown);
      if (ImGui::IsKeyPressed(SDL_SCANCODE_UP)) w.Scroll(ScrollRequest::kLineUp);
      if (ImGui::IsKeyPressed(SDL_SCANCODE_DOWN)) w.Scroll(ScrollRequest::kLineDown);
      if (ImGui::IsKeyPressed(SDL_SCANCODE_HOME, false)) w.Scroll(ScrollRequest::kTop);
      if (ImGui::IsKeyPressed(SDL_SCANCODE_END, false)) w.Scroll(ScrollRequest::kBottom);
    }
    // Paint runs after the keys and before View, StatusText and RegisterText are read below. Wheel
    // and mouse input in DrawView reaches the model after this call.
    w.Paint();
    ImGui::BeginGroup();
    DrawView(w, edit);
    ImGui::SameLine(0, 2);
    ScrollBar(w);
    ImGui::TextUnformatted(w.StatusText.c_str());
    ImGui::EndGroup();
    ImGui::SameLine();
    ImGui::BeginGroup();
    if (ImGui::Button("Run")) w.Run();
    ImGui::SameLine();
    if (ImGui::Button("Step Into")) w.StepIntoCommand();
    ImGui::SameLine();
    if (ImGui::Button("Step Over")) w.StepOverCommand();
    ImGui::TextUnformatted(w.RegisterText.c_str());
    ImGui::Separator();
    ImGui::BeginChild("breakpoints", ImVec2(0, 120), true);
    for (size_t i = 0; i < w.Breakpoints.size(); ++i) {
      // The row number goes into the ID because two breakpoints may show the same text, and items
      // with equal IDs would react together.
      ImGui::PushID(static_cast<int>(i));
      const std::string line = w.BreakpointLine(i);
      // An empty label would have the same ID as the enclosing scope, so a blank stands in for it.
      if (ImGui::Selectable(line.empty() ? " " : line.c_str(), w.SelectedBreakpoint == static_cast<int>(i),
                            ImGuiSelectableFlags_AllowDoubleClick)) {
        w.SelectedBreakpoint = static_cast<int>(i);
        // With AllowDoubleClick the row also reports the second click, so a single click selects
        // and a double click toggles as well.
        if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) w.ToggleBreakpoint(i);
      }
      ImGui::PopID();
    }
    ImGui::EndChild();
    if (ImGui::Button("Add")) BeginEdit(w, edit, w.AddBreakpoint());
    ImGui::SameLine();
    if (ImGui::Button("Edit")) BeginEdit(w, edit, w.SelectedBreakpoint);
    ImGui::SameLine();
    if (ImGui::Button("Del")) w.DeleteBreakpoint();
    // Drawn after the view and the buttons that can open it, in the same window, so that the
    // popup's ID matches the one BeginEdit opened.
    EditPopup(w, edit);
    ImGui::TextUnformatted("Call stack");
    ImGui::BeginChild("callstack", ImVec2(0, 110), true);
    for (size_t i = 0; i < w.CallStackLines.size(); ++i) {
      ImGui::PushID(static_cast<int>(i));
      if (ImGui::Selectable(w.CallStackLines[i].c_str(), false, ImGuiSelectableFlags_AllowDoubleClick) &&
          ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left))
        w.ShowCallStackEntry(i);
      ImGui::PopID();
    }
    ImGui::EndChild();
    // The queued lambda runs after this function has returned, so it holds a plain pointer to the
    // debugger. The two windows passed in are globals and outlive the queue.
    DebugWindow* target = &w;
    if (ImGui::Button("Load Map")) Later([target] { target->LoadMapCommand(); });
    ImGui::SameLine();
    if (ImGui::Button("Save Map")) Later([target] { target->SaveMapCommand(); });
    ImGui::EndGroup();
  }
  ImGui::End();
  // The title bar's close box clears the local flag, and the model is told only after End, which
  // ImGui requires whatever Begin returned.
  if (!open) w.Close();
}

// ---- VDP Ram -------------------------------------------------------------------

Texture gSheet, gSprite;

void DrawVdpRam() {
  DebugToolWindowsRecord& t = DebugToolWindows;
  if (!t.VdpRamOpen) return;
  if (t.VdpRamRaise) ImGui::SetNextWindowFocus(), t.VdpRamRaise = false;
  // The view's state is kept across frames and while the window is closed. hovered starts at -1
  // and then keeps the last pattern under the mouse, so its details stay in place when the pointer
  // moves off.
  static int line = 0, scroll = 0, hovered = -1;
  PlaceToolWindow("VdpRam", 400, 500);
  const bool visible = ImGui::Begin("VDP Ram###VdpRam", &t.VdpRamOpen);
  ToolWindowShown("VdpRam");
  if (visible) {
    // The sheet is 128 pixels wide: 1024 rows hold 128 lines of 16 patterns, and the palette
    // starts at row 1024. It is rebuilt in each frame, so a palette line clicked below colours the
    // patterns from the next frame on.
    const std::vector<uint32_t> sheet = VdpRamSheetImage(line);
    gSheet.Upload(sheet.data(), 128, 1032);
    ImDrawList* d = ImGui::GetWindowDrawList();
    // The palette: four lines of 16 colours at 16 times the size, the
    // selected line framed; a click selects a line.
    const ImVec2 p = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton("palette", ImVec2(256, 64));
    if (ImGui::IsItemClicked()) line = std::clamp(static_cast<int>((ImGui::GetIO().MousePos.y - p.y) / 16), 0, 3);
    d->AddImage(gSheet.Handle(), p, ImVec2(p.x + 256, p.y + 64), ImVec2(0, 1024.f / 1032), ImVec2(16.f / 128, 1028.f / 1032));
    d->AddRect(ImVec2(p.x, p.y + 16.f * static_cast<float>(line)), ImVec2(p.x + 256, p.y + 16.f * static_cast<float>(line) + 16),
               IM_COL32(255, 255, 255, 255), 0, 0, 2);
    ImGui::Dummy(ImVec2(0, 4));
    // The patterns: 20 rows of 16 from the scroll position at twice the size.
    const ImVec2 s = ImGui::GetCursorScreenPos();
    ImGui::InvisibleButton("patterns", ImVec2(256, 320));
    if (ImGui::IsItemHovered()) {
      const ImVec2 m = ImGui::GetIO().MousePos;
      // Each cell is 16 screen pixels. A pointer at (50, 40) with scroll 10 is in column 3, row 2
      // + 10, so the pattern is 3 + 12 * 16 = 195.
      hovered = static_cast<int>((m.x - s.x) / 16) + (static_cast<int>((m.y - s.y) / 16) + scroll) * 16;
      const float wheel = ImGui::GetIO().MouseWheel;
      if (wheel > 0) scroll = VdpRamScrollStep(scroll, VdpRamScroll::kLineUp);
      if (wheel < 0) scroll = VdpRamScrollStep(scroll, VdpRamScroll::kLineDown);
    }
    // The 320 screen pixels show 160 sheet rows. At the slider's end, 108, they are rows 864 to
    // 1024, which stops just short of the palette.
    const float top = static_cast<float>(scroll * 8) / 1032, bottom = static_cast<float>(scroll * 8 + 160) / 1032;
    d->AddImage(gSheet.Handle(), s, ImVec2(s.x + 256, s.y + 320), ImVec2(0, top), ImVec2(1, bottom));
    ImGui::SameLine(0, 0);
    ImGui::VSliderInt("##rows", ImVec2(16, 320), &scroll, 108, 0, "");
    ImGui::SameLine();
    ImGui::BeginGroup();
    if (hovered >= 0 && hovered < 2048) {
      // Pattern 195 lies at column 3, row 12, so its corner on the sheet is pixel (24, 96); the
      // division turns that into texture coordinates.
      const float u = static_cast<float>(hovered % 16) * 8 / 128, v = static_cast<float>(hovered / 16) * 8 / 1032;
      ImGui::Image(gSheet.Handle(), ImVec2(64, 64), ImVec2(u, v), ImVec2(u + 8.f / 128, v + 8.f / 1032));
      std::string text = VdpPatternHoverText(hovered);
      text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
      ImGui::TextUnformatted(text.c_str());
    }
    ImGui::EndGroup();
    for (VdpRamFile f : {VdpRamFile::kDumpPal, VdpRamFile::kLoadPal, VdpRamFile::kYyChrPal}) {
      // f is captured by value, since the loop variable is gone by the time the queued action
      // runs.
      if (ImGui::Button(VdpRamFileButtonOf(f).Label)) Later([f] { VdpRamFileCommand(f); });
      ImGui::SameLine();
    }
    ImGui::NewLine();
    const struct {
      const char* label;
      PaletteTextKind kind;
    } copies[] = {{"Copy Pal", PaletteTextKind::kPal},
                  {"Copy RGB32", PaletteTextKind::kRgb32},
                  {"Copy BGR32", PaletteTextKind::kBgr32},
                  {"Copy Asm68k", PaletteTextKind::kAsm68k}};
    for (const auto& c : copies) {
      // Copying needs no file dialog, so it runs at once within the frame. The temporary string
      // lives until the call ends.
      if (ImGui::Button(c.label)) ImGui::SetClipboardText(VdpPaletteText(c.kind).c_str());
      ImGui::SameLine();
    }
    ImGui::NewLine();
    for (VdpRamFile f : {VdpRamFile::kDumpVram, VdpRamFile::kLoadVram}) {
      if (ImGui::Button(VdpRamFileButtonOf(f).Label)) Later([f] { VdpRamFileCommand(f); });
      ImGui::SameLine();
    }
    ImGui::NewLine();
  }
  ImGui::End();
}

// ---- VDP Sprites ---------------------------------------------------------------

void DrawVdpSprites() {
  DebugToolWindowsRecord& t = DebugToolWindows;
  if (!t.VdpSpritesOpen) return;
  if (t.VdpSpritesRaise) ImGui::SetNextWindowFocus(), t.VdpSpritesRaise = false;
  static int selected = -1;
  PlaceToolWindow("VdpSprites", 560, 460);
  const bool visible = ImGui::Begin("VDP Sprites###VdpSprites", &t.VdpSpritesOpen);
  ToolWindowShown("VdpSprites");
  if (visible) {
    // A table, so that each heading stands over its column.
    static const char* const kHeadings[] = {"Num", "Ypos", "Xpos", "Size", "Link", "Pal", "Tile", "Flags*"};
    const ImGuiTableFlags flags = ImGuiTableFlags_RowBg | ImGuiTableFlags_ScrollY | ImGuiTableFlags_BordersOuter |
                                  ImGuiTableFlags_BordersInnerV | ImGuiTableFlags_SizingStretchSame;
    // The negative height leaves 150 pixels below the table for the note and the previews.
    // EndTable may be called only when BeginTable returned true.
    if (ImGui::BeginTable("sprites", 8, flags, ImVec2(0, -150))) {
      ImGui::TableSetupScrollFreeze(0, 1);
      for (const char* h : kHeadings) ImGui::TableSetupColumn(h);
      ImGui::TableHeadersRow();
      for (int i = 0; i < 80; ++i) {
        const VdpSpriteEntry e = VdpReadSpriteEntry(i);
        char cells[8][16];
        std::snprintf(cells[0], sizeof cells[0], "%02d", i);
        std::snprintf(cells[1], sizeof cells[1], "%d", e.Y);
        std::snprintf(cells[2], sizeof cells[2], "%d", e.X);
        // The sizes are padded to two digits: a sprite of 1 x 4 cells reads "08x32".
        std::snprintf(cells[3], sizeof cells[3], "%.2ux%.2u", e.WidthCells * 8, e.HeightCells * 8);
        std::snprintf(cells[4], sizeof cells[4], "%02u", e.Link);
        std::snprintf(cells[5], sizeof cells[5], "%u", e.Palette);
        std::snprintf(cells[6], sizeof cells[6], "%03X", e.Pattern);
        std::snprintf(cells[7], sizeof cells[7], "%c%c%c", e.Priority ? 'P' : 'p', e.VFlip ? 'V' : 'v',
                      e.HFlip ? 'H' : 'h');
        ImGui::TableNextRow();
        ImGui::TableSetColumnIndex(0);
        ImGui::PushID(i);
        // The selectable spans all columns, so a click anywhere in the row selects the sprite.
        if (ImGui::Selectable(cells[0], selected == i, ImGuiSelectableFlags_SpanAllColumns)) selected = i;
        ImGui::PopID();
        for (int c = 1; c < 8; ++c) {
          ImGui::TableSetColumnIndex(c);
          ImGui::TextUnformatted(cells[c]);
        }
      }
      ImGui::EndTable();
    }
    ImGui::TextUnformatted("* Priority / VFlip / HFlip");
    if (selected >= 0) {
      // The small and the large preview of the same 32 x 32 picture.
      int w = 0, h = 0;
      const std::vector<uint32_t> pixels = VdpSpritePixels(selected, w, h);
      // The sprite is set into the top left of a grey square, which keeps the texture and both
      // previews at one size. Width and height must not exceed 32, or the copy would leave the
      // square.
      std::vector<uint32_t> square(32 * 32, 0xC0C0C0);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) square[static_cast<size_t>(y * 32 + x)] = pixels[static_cast<size_t>(y * w + x)];
      gSprite.Upload(square.data(), 32, 32);
      ImGui::Image(gSprite.Handle(), ImVec2(32, 32));
      ImGui::SameLine();
      ImGui::Image(gSprite.Handle(), ImVec2(96, 96));
      ImGui::SameLine();
      // selected is static and would be read only when the action runs. The local copy fixes the
      // sprite that was shown when the button was clicked.
      const int index = selected;
      if (ImGui::Button("Dump")) Later([index] { VdpDumpSpriteCommand(index); });
    }
  }
  ImGui::End();
}

}  // namespace

// Has to run after SdlMain is set, since without a main window only the command is registered and
// no drawer is added. Each call appends a drawer, so a second one would draw the windows twice per
// frame.
void InstallDebuggerDrawing() {
  RegisterCommand(kDebugActionCommand, kDebugActionCommand, RunActions);
  if (!SdlMain) return;
  SdlMain->UiDrawers.push_back([] {
    DrawDebugger(M68kDebugger, "m68kdebug");
    DrawDebugger(Z80Debugger, "z80debug");
    DrawVdpRam();
    DrawVdpSprites();
  });
}
