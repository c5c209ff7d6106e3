// The debugger windows and the VDP viewers drawn with Dear ImGui. Clicks
// change only the tools' models; a stop's nested loop keeps these windows
// drawn through the main message pump.
#include <imgui.h>

#include <cstdio>
#include <string>

#include "debug/debug_commands.h"
#include "debug/debugger.h"
#include "debug/vdp_viewer.h"
#include "host/platform/sdl_platform.h"

namespace {

void DrawDebugger(DebugWindow& w, const char* id) {
  if (!w.Opened) return;
  if (w.RaiseRequested) {
    ImGui::SetNextWindowFocus();
    w.RaiseRequested = false;
  }
  ImGui::SetNextWindowSize(ImVec2(620, 520), ImGuiCond_FirstUseEver);
  bool open = true;
  std::string title = w.Caption + "###" + id;
  if (ImGui::Begin(title.c_str(), &open)) {
    if (ImGui::Button("Run")) w.Run();
    ImGui::SameLine();
    if (ImGui::Button("Step Into")) w.StepIntoCommand();
    ImGui::SameLine();
    if (ImGui::Button("Step Over")) w.StepOverCommand();
    ImGui::SameLine();
    ImGui::TextUnformatted(w.StatusText.c_str());
    if (ImGui::IsWindowFocused()) {
      if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) {}
    }
    ImGui::BeginChild("view", ImVec2(380, 0), true);
    if (ImGui::IsWindowHovered()) {
      float wheel = ImGui::GetIO().MouseWheel;
      if (wheel > 0) w.Scroll(ScrollRequest::kLineUp);
      if (wheel < 0) w.Scroll(ScrollRequest::kLineDown);
    }
    w.Paint();
    for (int i = 0; i < kDebugViewLines; ++i) {
      const DebugWindow::ViewLine& l = w.View[i];
      ImGui::PushID(i);
      std::string text = l.AddressText + "  " + l.Code + (l.IsCode ? "  " + l.Operands : "");
      ImVec4 colour = !l.IsCode ? ImVec4(0.9f, 0.9f, 0.9f, 1) : l.Current ? ImVec4(0, 0.8f, 0, 1) : ImVec4(0.4f, 0.6f, 1, 1);
      ImGui::PushStyleColor(ImGuiCol_Text, colour);
      if (ImGui::Selectable(text.c_str(), w.ClickedLine == i, ImGuiSelectableFlags_AllowDoubleClick)) {
        w.ClickLine(i);
        if (ImGui::IsMouseDoubleClicked(0)) w.AddBreakpoint(), w.FinishEdit(true);
      }
      ImGui::PopStyleColor();
      ImGui::PopID();
    }
    ImGui::EndChild();
    ImGui::SameLine();
    ImGui::BeginGroup();
    ImGui::TextUnformatted(w.RegisterText.c_str());
    ImGui::Separator();
    ImGui::TextUnformatted("Breakpoints");
    for (size_t i = 0; i < w.Breakpoints.size(); ++i) {
      ImGui::PushID(static_cast<int>(i) + 1000);
      std::string line = w.BreakpointLine(i);
      if (ImGui::Selectable(line.empty() ? "(new)" : line.c_str(), w.SelectedBreakpoint == static_cast<int>(i),
                            ImGuiSelectableFlags_AllowDoubleClick)) {
        w.SelectedBreakpoint = static_cast<int>(i);
        if (ImGui::IsMouseDoubleClicked(0)) w.ToggleBreakpoint(i);
      }
      ImGui::PopID();
    }
    static char address[32];
    static bool en, pc, rd, wr, forbid;
    auto beginEdit = [&](int index) {
      if (index < 0 || static_cast<size_t>(index) >= w.Breakpoints.size()) return;
      const Breakpoint& b = w.Breakpoints[static_cast<size_t>(index)];
      std::snprintf(address, sizeof address, "%s", BreakpointEditText(b).c_str());
      en = b.Enabled, pc = b.Flags & kBreakPc, rd = b.Flags & kBreakRead, wr = b.Flags & kBreakWrite,
      forbid = b.Flags & kBreakForbid;
      if (b.Flags & kBreakNew) en = true;
      w.EditingBreakpoint = index;
      ImGui::OpenPopup("Edit Breakpoint");
    };
    if (ImGui::Button("Add")) beginEdit(w.AddBreakpoint());
    ImGui::SameLine();
    if (ImGui::Button("Edit")) beginEdit(w.SelectedBreakpoint);
    ImGui::SameLine();
    if (ImGui::Button("Del")) w.DeleteBreakpoint();
    if (ImGui::BeginPopupModal("Edit Breakpoint", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
      ImGui::InputText("Address", address, 16);
      ImGui::Checkbox("Enable", &en);
      ImGui::Checkbox("PC", &pc);
      ImGui::SameLine();
      ImGui::Checkbox("Read", &rd);
      ImGui::SameLine();
      ImGui::Checkbox("Write", &wr);
      ImGui::SameLine();
      ImGui::Checkbox("Forbid", &forbid);
      const int i = w.EditingBreakpoint;
      if (ImGui::Button("OK") && i >= 0 && static_cast<size_t>(i) < w.Breakpoints.size() &&
          ApplyBreakpointEdit(w.Breakpoints[static_cast<size_t>(i)], address, en, pc, rd, wr, forbid)) {
        w.FinishEdit(true);
        ImGui::CloseCurrentPopup();
      }
      ImGui::SameLine();
      if (ImGui::Button("Cancel")) {
        w.FinishEdit(false);
        ImGui::CloseCurrentPopup();
      }
      ImGui::EndPopup();
    }
    ImGui::Separator();
    ImGui::TextUnformatted("Call stack");
    for (size_t i = 0; i < w.CallStackLines.size(); ++i) {
      ImGui::PushID(static_cast<int>(i) + 5000);
      if (ImGui::Selectable(w.CallStackLines[i].c_str())) w.ScrollTo(static_cast<uint32_t>(std::stoul(w.CallStackLines[i], nullptr, 16)));
      ImGui::PopID();
    }
    ImGui::EndGroup();
  }
  ImGui::End();
  if (!open) w.Close();
}

unsigned gSheetTexture;

void DrawVdpRam() {
  DebugToolWindowsRecord& t = DebugToolWindows;
  if (!t.VdpRamOpen) return;
  if (t.VdpRamRaise) ImGui::SetNextWindowFocus(), t.VdpRamRaise = false;
  static int line = 0, scroll = 0;
  ImGui::SetNextWindowSize(ImVec2(300, 480), ImGuiCond_FirstUseEver);
  if (ImGui::Begin("VDP Ram", &t.VdpRamOpen)) {
    ImGui::SliderInt("Palette line", &line, 0, 3);
    ImGui::SliderInt("Row", &scroll, 0, 108);
    auto sheet = VdpRamSheetImage(line);
    ImDrawList* d = ImGui::GetWindowDrawList();
    ImVec2 o = ImGui::GetCursorScreenPos();
    for (int y = 0; y < 160; ++y)
      for (int x = 0; x < 128; ++x) {
        uint32_t c = sheet[static_cast<size_t>(scroll * 8 + y) * 128 + static_cast<size_t>(x)];
        d->AddRectFilled(ImVec2(o.x + x * 2.f, o.y + y * 2.f), ImVec2(o.x + x * 2.f + 2, o.y + y * 2.f + 2),
                         IM_COL32(c >> 16, (c >> 8) & 0xFF, c & 0xFF, 255));
      }
    ImGui::Dummy(ImVec2(256, 320));
    if (ImGui::Button("Dump Pal")) VdpDumpPalette("pal.bin");
    ImGui::SameLine();
    if (ImGui::Button("Dump VRAM")) VdpDumpVram("vram.bin");
    ImGui::SameLine();
    if (ImGui::Button("YY-CHR Pal")) VdpDumpYyChrPalette("pal.pal");
    if (ImGui::Button("Copy Pal")) ImGui::SetClipboardText(VdpPaletteText(PaletteTextKind::kPal).c_str());
    ImGui::SameLine();
    if (ImGui::Button("Copy Asm68k")) ImGui::SetClipboardText(VdpPaletteText(PaletteTextKind::kAsm68k).c_str());
  }
  ImGui::End();
}

void DrawVdpSprites() {
  DebugToolWindowsRecord& t = DebugToolWindows;
  if (!t.VdpSpritesOpen) return;
  if (t.VdpSpritesRaise) ImGui::SetNextWindowFocus(), t.VdpSpritesRaise = false;
  static int selected = -1;
  ImGui::SetNextWindowSize(ImVec2(460, 400), ImGuiCond_FirstUseEver);
  if (ImGui::Begin("VDP Sprites", &t.VdpSpritesOpen)) {
    ImGui::TextUnformatted("Num    Ypos       XPos             Size      Link   Pal         Tile       Flags*");
    ImGui::BeginChild("list", ImVec2(0, -110), true);
    for (int i = 0; i < 80; ++i)
      if (ImGui::Selectable(VdpSpriteLineText(i).c_str(), selected == i)) selected = i;
    ImGui::EndChild();
    ImGui::TextUnformatted("* Priority / VFlip / HFlip");
    if (selected >= 0) {
      int w = 0, h = 0;
      auto px = VdpSpritePixels(selected, w, h);
      ImDrawList* d = ImGui::GetWindowDrawList();
      ImVec2 o = ImGui::GetCursorScreenPos();
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          uint32_t c = px[static_cast<size_t>(y * w + x)];
          d->AddRectFilled(ImVec2(o.x + x * 2.f, o.y + y * 2.f), ImVec2(o.x + x * 2.f + 2, o.y + y * 2.f + 2),
                           IM_COL32(c >> 16, (c >> 8) & 0xFF, c & 0xFF, 255));
        }
      ImGui::Dummy(ImVec2(64, 64));
      ImGui::SameLine();
      if (ImGui::Button("Dump")) VdpDumpSprite(selected, DefaultMapFileName().substr(0, DefaultMapFileName().size() - 4) + "_Spr.bmp");
    }
  }
  ImGui::End();
}

}  // namespace

void InstallDebuggerDrawing() {
  (void)gSheetTexture;
  if (!SdlMain) return;
  SdlMain->UiDrawers.push_back([] {
    DrawDebugger(M68kDebugger, "m68kdebug");
    DrawDebugger(Z80Debugger, "z80debug");
    DrawVdpRam();
    DrawVdpSprites();
  });
}
