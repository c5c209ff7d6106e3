/*
 * Connects the events in the services table to the shell's title, menu, scripts, searches and save
 * files, through plain functions and lambdas without captures.
 */
#include "frontend/machine_events.h"

#include "core/system.h"
#include "frontend/menu.h"
#include "host/shell_settings.h"
#include "frontend/app.h"
#include "host/window_title.h"
#include "lua/lua.h"
#include "rerecord/rerecord.h"
#include "tools/tools.h"

void InstallMachineEvents(ShellServices& s) {
  s.TitleChanged = [](const MachineTitle& title) { SetMainWindowTitle(WindowTitleText(title)); };
  s.GameLoaded = [] {
    PatchLoadFile();
    BuildMainMenu();
  };
  s.GameStarted = [] {
    RamSearchReset();
    LuaRestartPendingScripts();
  };
  // Scripts stop first, so they cannot change the game's memory while it is being saved.
  s.GameClosing = [] {
    LuaStopAllScripts();
    if (SystemFlags.CdStarted) BramSave();
    SramSave();
    PatchSaveFile();
  };
  s.GameClosed = ShowIdleMachineIfChosen;
  s.GameFileOpened = KeepOpenedGameFile;
  s.SystemChanged = BuildMainMenu;
}
