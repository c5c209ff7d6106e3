// The settings of the configuration file that the front end owns, and the
// headers of the others.
#pragma once
#include <cstdint>
#include <string>

// Each subsystem declares its own settings; the configuration file reads
// and writes them all.
#include "host/capture.h"
#include "host/hotkeys.h"
#include "host/pads.h"
#include "host/present.h"
#include "lua/lua.h"
#include "mars/mars.h"
#include "rerecord/rerecord.h"
#include "segacd/segacd.h"
#include "tools/tools.h"

// Command actions (game, machine, states and movies).
extern int MovieAutoClose;          // "Movie Auto Close"
extern int AutoBackupEnabled;       // "AutoBackupEnabled"
extern std::string LudexaPath;      // "Ludexa path"
extern std::string ManualPath;      // "Kivo manual path"
// Start-up: the main thread's priority code 0-5 ("Priority", read only).
extern int ThreadPriority;
