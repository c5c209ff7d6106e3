/*
 * Routes the debugging tools' commands to the trace and access-log toggles, the two processor
 * debuggers and the VDP viewer flags. InstallDebugCommands must run first: it registers
 * DebugToolCommand by id range and gives the menu its two state queries.
 */
#include "debug/debug_commands.h"

#include "debug/debugger.h"
#include "debug/trace_log.h"
#include "host/menu_link.h"
#include "host/window_proc.h"
#include "host/command_ids.h"
#include "host/shell_links.h"

DebugToolWindowsRecord DebugToolWindows;

int DebugToolCommand(int id) {
  switch (id) {
    case ID_TRACE:
      ToggleInstructionTrace();
      ShellLinks.ShownStateChanged();
      return 1;
    case ID_HOOK_RAM:
      ToggleAccessLog();
      ShellLinks.ShownStateChanged();
      return 1;
    case ID_M68K_DEBUG: M68kDebugger.Open(); return 1;
    case ID_Z80_DEBUG: Z80Debugger.Open(); return 1;
    case ID_VDP_RAM:
      // Open and Raise are set together, so choosing the command again asks an already open viewer
      // to come forward.
      DebugToolWindows.VdpRamOpen = true;
      DebugToolWindows.VdpRamRaise = true;
      return 1;
    case ID_VDP_SPRITES:
      DebugToolWindows.VdpSpritesOpen = true;
      DebugToolWindows.VdpSpritesRaise = true;
      return 1;
    default: return 0;
  }
}

void InstallDebugCommands() {
  RegisterCommand(ID_TRACE, ID_HOOK_RAM, DebugToolCommand);
  RegisterCommand(ID_M68K_DEBUG, ID_VDP_RAM, DebugToolCommand);
  RegisterCommand(ID_VDP_SPRITES, ID_VDP_SPRITES, DebugToolCommand);
  MenuLink.InstructionTracing = [] { return InstructionTraceFlag != 0; };
  MenuLink.AccessLogging = [] { return AccessLogFlag != 0; };
}
