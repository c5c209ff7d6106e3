// Settings whose owners have not landed yet, with their defaults. Each group
// names the subsystem that will own it; that subsystem then defines the
// setting under the same name and the line here is removed.
#include "frontend/config_settings.h"

// Owner: save states and movies (rerecord/).
std::string SavePath = ".\\";
std::string SramPath = ".\\";
std::string BramPath = ".\\";
std::string MoviePath = ".\\";
int StateSlot = 0;
int MovieDefaultReadOnly = 1;
int MovieBasedStateNames = 1;
// Owner: the front end's command actions for games, states and movies.
int MovieAutoClose = 0;
int AutoBackupEnabled = 0;
std::string LudexaPath = "Ludexa.chm";
std::string ManualPath = "manual.exe";
// Owner: start-up (frontend/app.cpp).
int ThreadPriority = 1;
// Owner: presentation (host/present.cpp).
int SoftwareBlit = 0;
// Owner: screenshots (host capture).
std::string ScreenShotPath = ".\\";
int ScreenshotUsePng = 1;
// Owner: AVI capture (host capture).
int AviSplitMb = 1953;
int AviFitHeight = 1;
// Owner: memory tools (tools/).
std::string PatchPath = ".\\";
std::string WatchPath = ".\\";
int HexEditorX = 0;
int HexEditorY = 0;
int HexEditorFirstOffset = 0;
int HexEditorTotalOffset = 16;
int HexEditorTextView = 1;
int HexEditorDrawLines = 1;
int AutoLoadWatches = 0;
int RamWatchSaveWindowPos = 0;
int RamWatchX = 0;
int RamWatchY = 0;
std::string RecentWatches[kRecentWatchCount];
// Owner: the script host (lua/).
std::string LuaPath = ".\\";
std::string RecentScripts[kRecentScriptCount];
// Owner: the CD add-on (segacd/).
int CdDriveIndex = 0;
int RamCartPlugged = 1;
int RamCartSizeCode = 3;
int PcmEnabled = 1;
int CddaEnabled = 1;
int PcmVolume = 256;
int CddaVolume = 256;
// Owner: the 32X add-on (mars/).
int PwmEnabled = 1;
int PwmVolume = 256;
// Owner: the movie dialogs (input splice).
std::string SpliceMovie;
int SpliceFrame = 0;
std::string SpliceTempName;
