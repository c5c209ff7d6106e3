// Recording fakes of the services of later subsystems.
#include "core/services.h"

#include <sys/stat.h>

#include "core/main_bus.h"
#include "core/settings.h"
#include "fakes/trace.h"
#include "core/system.h"
#include "host/capture.h"
#include "host/shell_links.h"
#include "frontend/machine_events.h"
#include "lua/lua.h"
#include "rerecord/rerecord.h"
#include "segacd/cd_main_map.h"
#include "segacd/segacd.h"
#include "tools/tools.h"

using fake::Log;

void BuildMainMenu() { Log("menu build"); }
void SetMainWindowTitle(const std::string& title) {
  fake::Title = title;
  Log("title " + title);
}
// Succeeds for an existing regular file and unpacks nothing. Of "a.zip|b.bin" just "a.zip" is
// looked at, and both names are set to it. On failure the output strings keep their old contents.
bool ObtainFile(const char*, std::string& displayName, const std::string& path,
                std::string& fileName, const char* const*, int) {
  std::string plain = path.substr(0, path.find('|'));
  struct stat st {};
  // The resolved path is used for the check alone; the names handed back stay as the caller wrote
  // them.
  if (plain.empty() || stat(ResolveProgramPath(plain).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return false;
  displayName = fileName = plain;
  return true;
}
void DeleteTempFilesOfPurpose(const char*, const std::string&) {}
int ArchiveFormatIndex(const std::string& path) {
  // The empty test comes first so that an unset ArchivePath does not match an empty path.
  return !fake::ArchivePath.empty() && path == fake::ArchivePath ? 0 : -1;
}
void ShowMessage(const std::string& text, int ms) {
  fake::LastMessage = text;
  Log("message " + text + " " + std::to_string(ms));
}
// Every start: the next presentation, frame skip and pause start over.
void FrontEndReset() {}
void ResetFramePacing() { Log("pacing reset"); }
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
// Declared with the other knobs but defined here. fake::Reset does not touch it, so a test that
// changes it must set it back.
int fake::MovieStatus;
void LuaRestartPendingScripts() { Log("lua restart"); }
void LuaStopAllScripts() { Log("lua stop"); }
void LuaCallRegistered(LuaCallKind kind) { Log("lua call " + std::to_string(kind)); }
void PatchApplyFrame() { Log("patch apply"); }
void PatchFilterRamWrite(uint32_t address, int size) {
  Log("patch filter " + fake::Hex(address) + " " + std::to_string(size));
}
void PatchLoadFile() { Log("patch load"); }
void PatchSaveFile() { Log("patch save"); }
void UpdateRamTools() { Log("ramtools"); }
void RamSearchReset() { Log("ramsearch reset"); }
// The shell's frame-end redraw and capture reach the scripts, the RAM tools
// and the movie through what those parts register.
namespace {
// The constructor of the one static object fills the links before the tests start. MovieStatus is
// a lambda that reads the knob at call time, so a later change to the knob is seen.
struct FakeLinks {
  FakeLinks() {
    ShellLinks.MomentReached = LuaCallRegistered;
    ShellLinks.MachineMemoryChanged = UpdateRamTools;
    ShellLinks.MovieStatus = [] { return fake::MovieStatus; };
  }
} fakeLinks;
}  // namespace
int CdImageKind = 2;
uint8_t DiscHeader[kDiscHeaderSize];
void CloseCdTracks() {}
std::string CdStartError;
// Returns 0 and puts the reason in CdStartError; the log shows which path got this far.
int StartCdSystem(const std::string& path) {
  Log("cd start " + path);
  CdStartError = "no CD system in this test";
  return 0;
}
int RefuseCdStart(const std::string& why) {
  Log("cd start refused: " + why);
  CdStartError = why;
  return 0;
}
// The sheets here always lead to their data file.
std::string CueSheetProblem(const std::string&, const std::string&) { return ""; }
int AspiPreventRemoval(int) { return 5; }
int AspiStopPlay(void*, int) { return 5; }
void CueFindDataFile(std::string& output, const std::string& cuePath) {
  Log("cue " + cuePath);
  // The output is written just for the configured sheet; for other paths it keeps what the caller
  // had in it.
  if (!fake::CuePath.empty() && cuePath == fake::CuePath) output = fake::CueDataFile;
}
constinit const Main68kHandlerSet CdHandlerSet = MakeUnmappedHandlerSet();
uint32_t Main68kCdIoReadByte(uint32_t) { return 0; }
uint32_t Main68kCdIoReadWord(uint32_t) { return 0; }
uint32_t Main68kCdPeekIo(uint32_t, bool) { return 0; }

namespace {
// Empty and without a log line, so a sound restart does not show up in a trace.
void SoundRestart() {}
// The core's requests go to the recording fakes.
const bool gInstalled = [] {
  ShellServices& s = Shell;
  // The events, acted on by the shell's own handlers over the fakes.
  InstallMachineEvents(s);
  s.ObtainFile = ObtainFile;
  s.DeleteTempFilesOfPurpose = DeleteTempFilesOfPurpose;
  s.ArchiveFormatIndex = ArchiveFormatIndex;
  s.ShowMessage = ShowMessage;
  s.FrontEndReset = FrontEndReset;
  s.ResetFramePacing = ResetFramePacing;
  s.RestartSound = SoundRestart;
  // Captured sound reaches the trace through AviAddSound, as "avi sound" and the byte count.
  s.CaptureFrameSound = CaptureFrameSound;
  s.SramLoad = SramLoad;
  s.BramSave = BramSave;
  s.PatchApplyFrame = PatchApplyFrame;
  s.PatchFilterRamWrite = PatchFilterRamWrite;
  s.UpdateRamTools = UpdateRamTools;
  return true;
}();
}  // namespace
