// What the machine asks of the program around it, and what it tells it. The
// machine library links alone: every request and every event goes through
// the table below, whose entries start as the quiet behaviour of a machine
// with no program around it (no menu, no window, no files kept, no tools).
// The shell fills the entries it provides when it starts
// (InstallShellServices in frontend/app.cpp). The machine never decides the
// shell's policy: it tells what happened (a game set up, started, closing,
// closed; what the window's title names) and the shell acts on it.
#pragma once
#include <cstdint>
#include <string>

// What the main window's title names; the shell words it.
enum class TitleSubject {
  kIdle,          // no game
  kGenesis,       // a cartridge on the Genesis (Game: the header's overseas name)
  kSegaCd,        // a disc on the CD add-on (Game: the disc's name)
  kSegaCdStart,   // the CD add-on starting
  kSegaCdReload,  // the CD add-on taking a new disc
  k32x,           // a 32X cartridge (Game: the header's overseas name)
};
struct MachineTitle {
  TitleSubject Subject = TitleSubject::kIdle;
  int Overseas = 0, Pal = 0;  // the region as the system flags hold it
  std::string Game;
};

// What a message box says about itself.
enum class MessageBoxKind { kWarning, kError };

// Why a file was not obtained (ShellServices::ObtainFile).
struct ObtainFailure {
  // In the user's words; empty when the user chose nothing (a cancelled
  // choice of a member).
  std::string Reason;
  // The file is a disc image that could not start for its CD BIOS
  // (CdBiosProblem, Reason says why): it was not taken out of its archive.
  bool DiscCannotStart = false;
};

struct ShellServices {
  // ---- what the machine tells ----
  // The subject of the window's title changed.
  void (*TitleChanged)(const MachineTitle& title);
  // A start has set up its game and is about to hand over (the system flags
  // do not name the system yet): the shell loads the game's patch codes and
  // rebuilds its menu.
  void (*GameLoaded)();
  // A start is over and the system flags name the running system: RAM search
  // starts over, scripts waiting for a game start.
  void (*GameStarted)();
  // A game is about to close: scripts stop, then the game's files are kept
  // (the backup RAM of a CD game, the save RAM, the patch codes).
  void (*GameClosing)();
  // No game is loaded any more (a close, or a load that started nothing):
  // the shell may show its idle machine (StartIdleBios).
  void (*GameClosed)();
  // A load has taken a file as a game (display: the path as the user named
  // it, an archive member behind '|'): the shell keeps it in its recent list
  // and its folder as the ROM folder.
  void (*GameFileOpened)(const std::string& display);
  // A load has ended, started or not: what the menu shows follows.
  void (*SystemChanged)();
  // ---- the program shell ----
  // Follows archives in path (members behind '|') and yields the plain file
  // to open (fileName) and the display path (displayName); false when the
  // final file cannot be opened or nothing was chosen. The default opens
  // plain files only.
  bool (*ObtainFile)(const char* purpose, std::string& displayName, const std::string& path,
                     std::string& fileName, const char* const* skipList, int skipCount);
  // Why the last ObtainFile that returned false gave no file.
  ObtainFailure (*LastObtainFailure)();
  // Deletes the temporary files recorded for purpose, except keep.
  void (*DeleteTempFilesOfPurpose)(const char* purpose, const std::string& keep);
  // 0 or more: the registered archive format of the file at path; -1 for a
  // plain or unopenable file.
  int (*ArchiveFormatIndex)(const std::string& path);
  // ---- video output and input ----
  // The on-screen message (text shown for durationMs).
  void (*ShowMessage)(const std::string& text, int durationMs);
  // A message the user acknowledges (a box with its caption): the CD start's
  // and the disc loader's warnings, the 32X start's errors. Quiet with no
  // shell (tests and headless runs read the reasons the starts keep).
  void (*MessageBox)(const std::string& text, const std::string& caption, MessageBoxKind kind);
  // Every start: the next presentation redraws the whole window, frame skip
  // starts over, pause and the debug screens end.
  void (*FrontEndReset)();
  // Pacing reference := the current tick count, both pacing counters := 0.
  void (*ResetFramePacing)();
  // Ends, initialises and plays the sound output when sound is switched on
  // (each start and region change).
  void (*RestartSound)();
  // At the end of every audible frame, after the dumps: the capture's sound
  // track takes the frame's samples.
  void (*CaptureFrameSound)();
  // ---- save states and movies ----
  // Every start: clears the save RAM and reads the game's .srm file over it.
  void (*SramLoad)();
  // The disc in the CD add-on changes: the backup RAM of the disc that
  // leaves (and the RAM cartridge's) goes to its .brm file.
  void (*BramSave)();
  void (*BramLoad)();  // formats the backup RAMs, then reads the .brm file over them
  // ---- memory tools ----
  // At the start of every frame, rendered or not.
  void (*PatchApplyFrame)();
  // After a byte or word write of the main 68000's bus (the address cut to
  // 24 bits, the byte count 1 or 2), while PatchCodeCount is above 0.
  void (*PatchFilterRamWrite)(uint32_t address, int size);
  // Once per rendered frame.
  void (*UpdateRamTools)();
  // ---- the CD add-on ----
  // Asks the user for a disc image (the tray closing); false when cancelled
  // or no one can be asked (tests, headless runs, movie playback).
  bool (*PickDiscImage)(std::string& path);
  // Silences the sound output's whole ring.
  void (*ClearSoundOutput)();
  // The private temporary folder with a trailing '/', empty when none.
  std::string (*TempFolder)();
  // The on-screen message from another thread (queued for the display).
  void (*ShowMessageFromThread)(const std::string& text, int durationMs);
};
extern ShellServices Shell;
// The table as it stands with no shell: what Shell holds at start.
ShellServices DefaultShellServices();

// State the shell sets and the machine reads.
// The working directory at start; relative paths resolve against it (empty:
// the process's current directory).
extern std::string ProgramFolder;
// Set while a netplay session runs (the cartridge starts then skip SRAM).
extern int NetplaySession;
// Set while a netplay game runs its own loop; CloseRom clears it.
extern int NetplayGameRunning;
// 1 + the index of the last enabled patch code, 0 while none is enabled: the
// patch tool keeps it with its table (its filter looks at that many codes),
// and the main 68000's writes ask PatchFilterRamWrite only while it is above
// 0, so that a machine without active codes pays nothing for them.
extern int PatchCodeCount;
