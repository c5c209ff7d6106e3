// What the machine asks of the program around it. The machine library links
// alone: every request goes through the table below, whose entries start as
// the quiet behaviour of a machine with no program around it (no menu, no
// window, no files kept, no tools). The shell fills the entries it provides
// when it starts (InstallShellServices in frontend/app.cpp).
#pragma once
#include <cstdint>
#include <string>

struct ShellServices {
  // ---- the program shell ----
  void (*BuildMainMenu)();
  void (*SetMainWindowTitle)(const std::string& title);
  // Follows archives in path (members behind '|') and yields the plain file
  // to open (fileName) and the display path (displayName); false when the
  // final file cannot be opened or nothing was chosen. The default opens
  // plain files only.
  bool (*ObtainFile)(const char* purpose, std::string& displayName, const std::string& path,
                     std::string& fileName, const char* const* skipList, int skipCount);
  // Deletes the temporary files recorded for purpose, except keep.
  void (*DeleteTempFilesOfPurpose)(const char* purpose, const std::string& keep);
  // 0 or more: the registered archive format of the file at path; -1 for a
  // plain or unopenable file.
  int (*ArchiveFormatIndex)(const std::string& path);
  // ---- video output and input ----
  // The on-screen message (text shown for durationMs).
  void (*ShowMessage)(const std::string& text, int durationMs);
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
  void (*SramLoad)();
  void (*SramSave)();
  void (*BramSave)();
  void (*BramLoad)();  // formats the backup RAMs, then reads the .brm file over them
  // ---- scripts ----
  void (*LuaRestartPendingScripts)();
  void (*LuaStopAllScripts)();
  // ---- memory tools ----
  void (*PatchApplyFrame)();
  void (*PatchFilterRamWrite)(uint32_t address, int size);
  void (*PatchLoadFile)();
  void (*PatchSaveFile)();
  // Once per rendered frame.
  void (*UpdateRamTools)();
  void (*RamSearchReset)();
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
