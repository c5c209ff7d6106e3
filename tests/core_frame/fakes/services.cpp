// Recording fakes of the services of later subsystems.
#include "core/services.h"

#include <sys/stat.h>

#include "core/settings.h"
#include "fakes/trace.h"

using fake::Log;

std::string ProgramFolder;
int NetplaySession;
int NetplayGameRunning;
void BuildMainMenu() { Log("menu build"); }
void SetMainWindowTitle(const std::string& title) {
  fake::Title = title;
  Log("title " + title);
}
bool ObtainFile(const char*, std::string& displayName, const std::string& path,
                std::string& fileName, const char* const*, int) {
  std::string plain = path.substr(0, path.find('|'));
  struct stat st {};
  if (plain.empty() || stat(ResolveProgramPath(plain).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return false;
  displayName = fileName = plain;
  return true;
}
void DeleteTempFilesOfPurpose(const char*, const std::string&) {}
ArchiveFile::ArchiveFile(const std::string& path) {
  if (!fake::ArchivePath.empty() && path == fake::ArchivePath) formatIndex_ = 0;
}
ArchiveFile::~ArchiveFile() = default;
void ShowMessage(const std::string& text, int ms) {
  fake::LastMessage = text;
  Log("message " + text + " " + std::to_string(ms));
}
int PresentationState;
int FrameSkipCounter;
int Paused;
void ResetFramePacing() { Log("pacing reset"); }
int ColorMode555;
int AviCaptureRunning;
int AviSound;
int AviSyncWithMovie;
int AviAddSound(int bytes, const void*) {
  Log("avi sound " + std::to_string(bytes));
  return 1;
}
void SramLoad() { Log("sram load"); }
void SramSave() { Log("sram save"); }
void BramSave() { Log("bram save"); }
int MovieStatus;
void LuaRestartPendingScripts() { Log("lua restart"); }
void LuaStopAllScripts() { Log("lua stop"); }
const int CALL_AFTEREMULATIONGUI = 2;
void LuaCallRegistered(int kind) { Log("lua call " + std::to_string(kind)); }
void PatchApplyFrame() { Log("patch apply"); }
void PatchFilterRamWrite(uint32_t address, int size) {
  Log("patch filter " + fake::Hex(address) + " " + std::to_string(size));
}
void PatchLoadFile() { Log("patch load"); }
void PatchSaveFile() { Log("patch save"); }
void UpdateRamTools() { Log("ramtools"); }
void RamSearchReset() { Log("ramsearch reset"); }
int CdImageKind = 2;
uint8_t DiscHeader[kDiscHeaderSize];
void CloseCdTracks() {}
int AspiPreventRemoval(int) { return 5; }
int AspiStopPlay(void*, int) { return 5; }
void CueFindDataFile(std::string& output, const std::string& cuePath) {
  Log("cue " + cuePath);
  if (!fake::CuePath.empty() && cuePath == fake::CuePath) output = fake::CueDataFile;
}
