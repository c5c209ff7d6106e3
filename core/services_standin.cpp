// Stand-ins for the services of later subsystems (declared in
// core/services.h), grouped by owner. Each does the least that keeps the core
// correct; the owners replace them.
#include "core/services_standin.h"

#include <cstring>
#include <sys/stat.h>

#include <cstdio>

#include "core/memory.h"
#include "core/services.h"
#include "core/settings.h"

std::string StandinLastMessage;
int StandinMessageCount;
std::string StandinWindowTitle;

// ---- Front-end shell -------------------------------------------------------
int NetplaySession;         // no netplay yet
int NetplayGameRunning;
// BuildMainMenu: frontend/menu.cpp.
// ObtainFile, DeleteTempFilesOfPurpose and ArchiveFile: frontend/archive*.cpp
// and frontend/temp_files.cpp.

// ---- Video output and input ------------------------------------------------
// ShowMessage and ResetFramePacing: host/osd.cpp and host/pacing.cpp.
// AviCaptureRunning, AviSound, AviSyncWithMovie and AviAddSound: host/avi.cpp.

// ---- Save states and movies ------------------------------------------------
void SramLoad() { std::memset(Sram, 0, sizeof Sram); }  // no SRAM files yet: a fresh, empty save RAM
void SramSave() {}
void BramSave() {}
int MovieStatus;  // no movie

// ---- Lua scripting ---------------------------------------------------------
void LuaRestartPendingScripts() {}  // no scripts yet
void LuaStopAllScripts() {}
const int CALL_AFTEREMULATIONGUI = 2;
void LuaCallRegistered(int) {}

// ---- Memory tools ----------------------------------------------------------
void PatchApplyFrame() {}  // no patch codes yet
void PatchFilterRamWrite(uint32_t, int) {}
void PatchLoadFile() {}
void PatchSaveFile() {}
void UpdateRamTools() {}  // no RAM tools yet
void RamSearchReset() {}

// ---- CD add-on -------------------------------------------------------------
int CdImageKind = 2;  // no CD support yet
uint8_t DiscHeader[kDiscHeaderSize];  // no disc opened yet
void CloseCdTracks() {}
int AspiPreventRemoval(int) { return 5; }  // no drive selected
int AspiStopPlay(void*, int) { return 5; }
void CueFindDataFile(std::string&, const std::string&) {}  // cue sheets not read yet
