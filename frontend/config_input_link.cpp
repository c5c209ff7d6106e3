// Binds the configuration file to the input layer: the hotkey records the
// file saves, and the input layer's key loading, accelerator table and menu
// shortcut texts.
#include "frontend/config.h"
#include "host/hotkeys.h"

namespace {

ConfigHotkeyRow g_hotkeyRows[kHotkeyCount];
int g_hotkeyRowCount;

void AppendShortcut(int command, std::string& text, const std::string& defaultText) {
  text += InputAppendMenuShortcut(command, defaultText.c_str());
}

}  // namespace

void LinkInputToConfig() {
  g_hotkeyRowCount = 0;
  for (HotkeyRecord& h : HotkeyTable) {
    if (!h.IniKey) continue;
    g_hotkeyRows[g_hotkeyRowCount++] = {h.IniKey, h.Command, &h.KeyCode, &h.Modifiers, &h.VirtualKey};
  }
  InputLink.Hotkeys = g_hotkeyRows;
  InputLink.HotkeyCount = g_hotkeyRowCount;
  InputLink.LoadKeys = InputLoadKeys;
  InputLink.BuildAccelerators = InputBuildAccelerators;
  InputLink.AppendMenuShortcut = AppendShortcut;
}
