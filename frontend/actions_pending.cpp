// Settings and services that the command actions use but whose owning
// subsystems (the CD and 32X add-ons, the state files, the presentation's
// software blit, the menu, the file dialogs and the command line) have not
// landed yet. They are weak, so that the owner's definition replaces them
// without a clash; the defaults are the configuration file's.
#include "frontend/actions.h"

[[gnu::weak]] int PcmEnabled = 1;       // "PCM State"
[[gnu::weak]] int CddaEnabled = 1;      // "CDDA State"
[[gnu::weak]] int PwmEnabled = 1;       // "PWM State"
[[gnu::weak]] int RamCartPlugged = 1;   // "Ram Cart Size" other than -1
[[gnu::weak]] int RamCartSizeCode = 3;  // "Ram Cart Size" 0-3
[[gnu::weak]] int StateSlot = 0;        // "State Number"
[[gnu::weak]] int SoftwareBlit = 0;     // "Software Blit"
[[gnu::weak]] int MenuBarWidth = 0;     // the menu bar's one-line width

// ShowOpenRomDialog and ResolveRomPath: frontend/file_dialog_rom.cpp and
// frontend/command_line.cpp.
