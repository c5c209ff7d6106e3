// The commands of the menu's own parts: Open ROM, the recent ROMs, the
// configuration file commands and the language choice.
#include "frontend/menu_commands.h"

#include "core/settings.h"
#include "frontend/command_ids.h"
#include "frontend/command_line.h"
#include "frontend/config.h"
#include "frontend/language.h"
#include "frontend/menu.h"
#include "frontend/window_proc.h"

namespace {

int OpenRomCommand(int) { return OpenRom(""); }

int RecentRomCommand(int id) {
  int i = id - ID_RECENT_ROM_FIRST;
  if (i < 0 || i >= kRecentRomCount || RecentRoms[i].empty()) return 0;
  std::string path = RecentRoms[i];
  OpenRom(path);
  return 0;
}

int LanguageCommand(int id) {
  int i = id - ID_LANGUAGE_FIRST;
  if (i < 0 || static_cast<size_t>(i) >= LanguageList.size()) return 0;
  LanguageIndex = i;
  BuildMainMenu();
  return 0;
}

}  // namespace

void InstallMenuCommands() {
  RegisterCommand(ID_OPEN_ROM, ID_OPEN_ROM, OpenRomCommand);
  RegisterCommand(ID_RECENT_ROM_FIRST, ID_RECENT_ROM_LAST, RecentRomCommand);
  RegisterCommand(ID_SAVE_CONFIG, ID_LOAD_CONFIG, ConfigCommand);
  RegisterCommand(ID_LANGUAGE_FIRST, ID_LANGUAGE_LAST, LanguageCommand);
}
