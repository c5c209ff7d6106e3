// The configuration file "Kivo.cfg": every setting of the program, moved
// between the settings globals of their owners and an ini file. Reading a
// file applies it at once (colour tables, screen mode, sound, pads, hotkeys,
// menu); writing edits the file in place, so keys it does not write (unknown
// keys, comments, the read-only keys) stay as they are, and replaces the file
// atomically.
#pragma once
#include <cstdint>
#include <string>

class IniFile;

// Reads and applies every key of the file at path (a missing file or key
// gives the defaults). Returns 1; 0 when something is at path that cannot be
// read as a file (a folder, a device, a read error), which changes nothing.
int LoadConfig(const std::string& path);
// Writes every key except the read-only ones. Returns 1 when written.
int SaveConfig(const std::string& path);
// The two halves, for callers that hold the document themselves.
void LoadConfigFrom(const IniFile& ini, const std::string& path);
void SaveConfigTo(IniFile& ini);

// The Options menu's Load Config... and Save Config As... dialogs: 1 when a
// file was loaded or written.
int LoadConfigDialog();
int SaveConfigAsDialog();
// The three commands (40186-40188).
int ConfigCommand(int id);

// The steps LoadConfig runs between its sections, in this order. They point
// at the owners' functions; tests replace them to watch the order.
struct ConfigApplySteps {
  void (*MarkColorsDirty)();
  void (*BuildColorTables)();
  int (*ApplyScreenMode)(bool force, int full, int renderer);
  int (*ToggleSound)();  // switches sound output over; 0 when starting it failed
  void (*ValidateRegionOrder)();
  void (*LoadKeys)(const IniFile& ini);  // the hotkeys of the file (InputLoadKeys)
  void (*SpliceRestore)();
  void (*BuildMultitapTable)();
  void (*BuildMainMenu)();
  void (*BuildAccelerators)();
};
extern ConfigApplySteps ConfigApply;
// The real steps (ConfigApply starts as these).
ConfigApplySteps DefaultConfigApplySteps();

// The splice restore of a file that records an interrupted input splice
// ("SpliceFrame" not 0): asks whether to continue, else offers the movie's
// backup, then forgets the splice.
void SpliceRestore();

// Sound output switched over as the Sound Enable command does (the sound
// command actions).
int ToggleSound();

// Keys that LoadConfig brought into range, for the report of a load: every
// key whose value in the file was replaced by a bound (cleared at each load).
extern std::string ConfigClampedKeys;

// A path setting as read: a Windows-style relative path (".\saves\",
// "..\roms\") in this platform's form ("./saves/"); others unchanged.
std::string LocalPathText(const std::string& text);
