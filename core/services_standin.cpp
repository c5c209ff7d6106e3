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
// No archive support yet: the path is a plain file, taken when it opens as a
// regular file.
bool ObtainFile(const char*, std::string& displayName, const std::string& path,
                std::string& fileName, const char* const*, int) {
  std::string plain = path.substr(0, path.find('|'));
  std::string resolved = ResolveProgramPath(plain);
  struct stat st {};
  if (plain.empty() || stat(resolved.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::FILE* f = std::fopen(resolved.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  displayName = plain;
  fileName = plain;
  return true;
}
void DeleteTempFilesOfPurpose(const char*, const std::string&) {}  // no temporary files yet
ArchiveFile::ArchiveFile(const std::string&) {}                    // no archive formats yet
ArchiveFile::~ArchiveFile() = default;

// ---- Video output and input ------------------------------------------------
// ShowMessage and ResetFramePacing: host/osd.cpp and host/pacing.cpp.
int AviCaptureRunning;  // no AVI capture yet
int AviSound;
int AviSyncWithMovie;
int AviAddSound(int, const void*) { return 0; }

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
// Patch codes: tools/patch_codes.cpp.
void UpdateRamTools() {}  // no RAM tools yet
// RamSearchReset: tools/ram_search.cpp.

// ---- CD add-on -------------------------------------------------------------
int CdImageKind = 2;  // no CD support yet
uint8_t DiscHeader[kDiscHeaderSize];  // no disc opened yet
void CloseCdTracks() {}
int AspiPreventRemoval(int) { return 5; }  // no drive selected
int AspiStopPlay(void*, int) { return 5; }
void CueFindDataFile(std::string&, const std::string&) {}  // cue sheets not read yet
