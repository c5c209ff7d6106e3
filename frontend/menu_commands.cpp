// The commands of the menu's own parts: Open ROM, the recent ROMs, the
// configuration file commands and the language choice.
#include "frontend/menu_commands.h"

#include "core/services.h"
#include "core/settings.h"
#include "core/system.h"
#include "debug/hooks.h"
#include "frontend/command_ids.h"
#include "frontend/command_line.h"
#include "frontend/config.h"
#include "frontend/language.h"
#include "frontend/menu.h"
#include "frontend/window_proc.h"
#include "host/present.h"
#include "host/sound_output.h"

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

int DebugScreenCommand(int id) { return ToggleDebugScreen(id - ID_DEBUG_SCREEN_1 + 1); }

}  // namespace

int ToggleDebugScreen(int mode) {
  if (!LoadedGame) return 0;
  SoundClearBuffer();
  if (DebugScreenMode == mode) {
    DebugScreenMode = 0;
    RedrawAndPresent();
  } else {
    // The next presented frame differs from the last one and clears the screen.
    PresentModeWord = 1;
    DebugScreenMode = mode;
  }
  BuildMainMenu();
  return 1;
}

void InstallMenuCommands() {
  OpenDroppedFileHook = OpenDroppedFile;
  RegisterCommand(ID_OPEN_ROM, ID_OPEN_ROM, OpenRomCommand);
  RegisterCommand(ID_RECENT_ROM_FIRST, ID_RECENT_ROM_LAST, RecentRomCommand);
  RegisterCommand(ID_SAVE_CONFIG, ID_LOAD_CONFIG, ConfigCommand);
  RegisterCommand(ID_LANGUAGE_FIRST, ID_LANGUAGE_LAST, LanguageCommand);
  RegisterCommand(ID_DEBUG_SCREEN_1, ID_DEBUG_SCREEN_9, DebugScreenCommand);
}
