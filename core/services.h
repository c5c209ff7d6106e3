// Services of later subsystems that the system core calls. Each group names
// its owner; until that subsystem lands, core/services_standin.cpp gives
// minimal stand-ins, several of them observable for tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// ---- Front-end shell -------------------------------------------------------
// The working directory at start; relative paths resolve against it (empty:
// the process's current directory).
extern std::string ProgramFolder;
// Set while a netplay session runs (the cartridge starts then skip SRAM).
extern int NetplaySession;
// Set while a netplay game runs its own loop; CloseRom clears it.
extern int NetplayGameRunning;
// Rebuilds the whole menu bar.
void BuildMainMenu();
// The main window's caption.
void SetMainWindowTitle(const std::string& title);
// Follows archives in path (members behind '|') and yields the plain file to
// open (fileName) and the display path (displayName); false when the final
// file cannot be opened or nothing was chosen.
bool ObtainFile(const char* purpose, std::string& displayName, const std::string& path,
                std::string& fileName, const char* const* skipList, int skipCount);
// Deletes the temporary files recorded for purpose, except keep.
void DeleteTempFilesOfPurpose(const char* purpose, const std::string& keep);
// One item of an archive: its size (low 32 bits; 0 for an encrypted item or
// one whose size is unknown) and its name inside the archive.
struct ArchiveItem {
  uint32_t Size = 0;
  std::string Name;
};
// An opened file seen as a list of items: a registered archive format's
// members, or the file itself as the only item when it is no archive.
// FormatIndex() is the format's registry index, -1 for a plain or
// unopenable file (an unopenable file has no items). The shell's archive
// front end implements it.
class ArchiveFile {
 public:
  explicit ArchiveFile(const std::string& path);
  ~ArchiveFile();
  ArchiveFile(const ArchiveFile&) = delete;
  ArchiveFile& operator=(const ArchiveFile&) = delete;
  int FormatIndex() const { return formatIndex_; }
  int ItemCount() const { return static_cast<int>(items_.size()); }
  // An index out of range reads as an empty name and size 0.
  const ArchiveItem& Item(int index) const;
  const std::string& FileName() const { return fileName_; }
  // The format's name, empty for a file that is no archive.
  std::string FormatName() const;
  // Writes item index into target: the item's size on success, 0 on failure.
  uint32_t ExtractToFile(int index, const std::string& target) const;

 private:
  std::vector<ArchiveItem> items_;
  int formatIndex_ = -1;
  std::string fileName_;
};

// ---- Video output and input ------------------------------------------------
// The on-screen message (text shown for durationMs).
void ShowMessage(const std::string& text, int durationMs);
// Every start sets it to 1: the next presentation redraws the whole window.
extern int PresentationState;
extern int FrameSkipCounter;
extern int Paused;
// Pacing reference := the current tick count, both pacing counters := 0.
void ResetFramePacing();
// Bit 0 selects RGB555 rather than RGB565 for the 16-bit tables.
extern int ColorMode555;
// AVI capture: running flag, "AVI Sound", "Sync AVI with movie".
extern int AviCaptureRunning;
extern int AviSound;
extern int AviSyncWithMovie;
int AviAddSound(int byteCount, const void* samples);

// ---- Save states and movies ------------------------------------------------
void SramLoad();
void SramSave();
void BramSave();
// The movie record's status: 0 none, 1 playing, 2 recording, 3 finished.
extern int MovieStatus;

// ---- Lua scripting ---------------------------------------------------------
void LuaRestartPendingScripts();
void LuaStopAllScripts();
extern const int CALL_AFTEREMULATIONGUI;
void LuaCallRegistered(int kind);

// ---- Memory tools ----------------------------------------------------------
void PatchApplyFrame();
void PatchFilterRamWrite(uint32_t address, int size);
void PatchLoadFile();
void PatchSaveFile();
void UpdateRamTools();
void RamSearchReset();

// ---- CD add-on -------------------------------------------------------------
// 0 a real drive, 1 a cue sheet, 2 an ISO or BIN image.
extern int CdImageKind;
// The 512 bytes of the disc's first data sector from sector offset 0x100,
// filled when a disc is opened: the disc name at sector offset 0x120
// (kDiscNameOffset here), the region byte at 0x20B (kDiscRegionOffset).
constexpr unsigned kDiscHeaderSize = 512;
constexpr unsigned kDiscNameOffset = 0x120 - 0x100;
constexpr unsigned kDiscRegionOffset = 0x20B - 0x100;
extern uint8_t DiscHeader[kDiscHeaderSize];
void CloseCdTracks();
int AspiPreventRemoval(int flag);
int AspiStopPlay(void* completion, int asynchronous);
// Writes the data file named by a cue sheet into output; leaves it unchanged
// when the cue sheet cannot be opened.
void CueFindDataFile(std::string& output, const std::string& cuePath);
