// The commands of the menu's own parts: the configuration file commands,
// the language choice and the Debug submenu.
#include "frontend/menu_commands.h"
#include "frontend/dialogs.h"

#include "core/services.h"
#include "core/settings.h"
#include "core/system.h"
#include "debug/debug_commands.h"
#include "debug/hooks.h"
#include "frontend/actions.h"
#include "host/command_ids.h"
#include "frontend/file_dialog_rom.h"
#include "frontend/command_line.h"
#include "frontend/config.h"
#include "frontend/language.h"
#include "frontend/menu.h"
#include "host/window_proc.h"
#include "host/present.h"
#include "host/sound_output.h"

namespace {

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
  if (!SystemFlags.LoadedGame) return 0;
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
  // The Open ROM command's dialog (this also links the dialog in, over the
  // command actions' stand-in).
  OpenRomDialogHook = ShowOpenRomDialog;
  RegisterCommand(ID_SAVE_CONFIG, ID_LOAD_CONFIG, ConfigCommand);
  RegisterCommand(ID_LANGUAGE_FIRST, ID_LANGUAGE_LAST, LanguageCommand);
  RegisterDialogCommands();
  RegisterCommand(ID_DEBUG_SCREEN_1, ID_DEBUG_SCREEN_9, DebugScreenCommand);
  InstallDebugCommands();
}
