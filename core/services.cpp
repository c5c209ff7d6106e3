// The machine's side of the shell services: the quiet defaults.
#include "core/services.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "core/memory.h"
#include "core/settings.h"

std::string ProgramFolder;
int NetplaySession;
int NetplayGameRunning;
int PatchCodeCount;

namespace {

// Without archives the path is a plain file, taken when it opens as a
// regular file.
bool ObtainPlainFile(const char*, std::string& displayName, const std::string& path,
                     std::string& fileName, const char* const*, int) {
  // With no archive support the member part is dropped: "a.zip|b.bin" stands for a.zip itself.
  std::string plain = path.substr(0, path.find('|'));
  std::string resolved = ResolveProgramPath(plain);
  struct stat st {};
  if (plain.empty() || stat(resolved.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // Opened only to prove that it can be; nothing is read from it.
  std::FILE* f = std::fopen(resolved.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  // Both names are written only on success, so a refusal leaves the caller's strings as they were.
  displayName = plain;
  fileName = plain;
  return true;
}

// Being constexpr, this can fill Shell at compile time; the lambdas capture nothing, so they
// convert to plain function pointers.
constexpr ShellServices MakeDefaultShellServices() {
  ShellServices s{};
  s.TitleChanged = [](const MachineTitle&) {};
  s.GameLoaded = [] {};
  s.GameStarted = [] {};
  s.GameClosing = [] {};
  s.GameClosed = [] {};
  s.GameFileOpened = [](const std::string&) {};
  s.SystemChanged = [] {};
  s.ObtainFile = ObtainPlainFile;
  s.LastObtainFailure = [] { return ObtainFailure{"cannot open the file", false}; };
  s.DeleteTempFilesOfPurpose = [](const char*, const std::string&) {};
  // Treating every path as a plain file makes DetectFileType judge by content instead of by name.
  s.ArchiveFormatIndex = [](const std::string&) { return -1; };
  s.ShowMessage = [](const std::string&, int) {};
  s.MessageBox = [](const std::string&, const std::string&, MessageBoxKind) {};
  s.FrontEndReset = [] {};
  s.ResetFramePacing = [] {};
  s.RestartSound = [] {};
  s.CaptureFrameSound = [] {};
  // No save RAM files: every start begins from an empty save RAM.
  s.SramLoad = [] { std::memset(Sram, 0, sizeof Sram); };
  s.BramSave = [] {};
  s.BramLoad = [] {};
  s.PatchApplyFrame = [] {};
  s.PatchFilterRamWrite = [](uint32_t, int) {};
  s.UpdateRamTools = [] {};
  s.PickDiscImage = [](std::string&) { return false; };
  s.ClearSoundOutput = [] {};
  s.TempFolder = [] { return std::string(); };
  // The one entry without a function: code that calls it has to test for null first.
  s.ShowMessageFromThread = nullptr;
  return s;
}

}  // namespace

ShellServices DefaultShellServices() { return MakeDefaultShellServices(); }

// constinit guarantees that the table is filled before any dynamic initialiser runs, so a global's
// constructor in another source file can already call through it.
constinit ShellServices Shell = MakeDefaultShellServices();
