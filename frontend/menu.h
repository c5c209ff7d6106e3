// The main menu as a platform-free model: BuildMainMenu rebuilds it from the
// settings and the emulator's state (texts looked up in language.dat, the
// shortcut text of each command, check marks, greyed items), and the
// platform draws it (a menu bar when windowed, a pop-up in full screen).
#pragma once
#include <string>
#include <vector>

#include "host/menu_link.h"

struct MenuItem {
  enum Kind { kCommand, kSubmenu, kSeparator, kColumnBreak } Type = kCommand;
  // The text as built: the looked-up text ('&' marks a mnemonic, "&&" a
  // literal '&'), then the shortcut part, which starts at the first tab.
  std::string Text;
  int Command = 0;
  bool Checked = false;
  bool Greyed = false;
  std::vector<MenuItem> Items;  // a submenu's entries

  // The text without the shortcut part and with the mnemonics removed.
  std::string Label() const;
  // The shortcut text: what follows the first tab, without leading tabs.
  std::string Shortcut() const;
  // The first entry (depth-first) with this command, or null.
  const MenuItem* Find(int command) const;
  // The entry whose label is this text among the direct entries, or null.
  const MenuItem* Child(const std::string& label) const;
};

struct MainMenuModel {
  bool PopUp = false;  // full screen: shown on demand, attached to nothing
  MenuItem Root;       // a submenu holding the seven top-level entries
};
extern MainMenuModel MainMenu;
// Pixels the menu bar needs on one line (measured with MenuMeasureText).
extern int MenuBarWidth;
// Measures a text in the menu font, in pixels (set by the platform; a fixed
// 7 pixels per character until then).
extern int (*MenuMeasureText)(const std::string& text);
// Counts rebuilds (the platform redraws when it changes).
extern unsigned MenuBuildCount;

void BuildMainMenu();


// The display texts of the list entries (before lookup and shortcut).
std::string RecentRomText(const std::string& path);
std::string RecentScriptText(const std::string& path);

// The full-screen pop-up: asks the platform to show the menu at the cursor.
void OpenMainMenuPopup();
extern int MainMenuPopupRequested;

// The platform's drawing of the menu and its file dialogs, installed once
// the window exists (frontend/platform/menu_imgui.cpp).
void InstallMenuDrawing();
