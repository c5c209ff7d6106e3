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
// gives the defaults). Returns 1.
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
  void (*LoadKeys)(const std::string& path);  // the hotkeys of the file
  void (*SpliceRestore)();
  void (*BuildMultitapTable)();
  void (*BuildMainMenu)();
  void (*BuildAccelerators)();
};
extern ConfigApplySteps ConfigApply;
// The real steps (ConfigApply starts as these).
ConfigApplySteps DefaultConfigApplySteps();

// What the configuration needs of the hotkey table, which belongs to the
// input layer: its records in table order as ini key and the three binding
// fields, written as "%d,%d,%d" (key code, modifiers, virtual key) after the
// rest of [Input]. The input layer fills this in when it starts; while it is
// empty no hotkey key is written and the ones in the file stay as they are.
struct ConfigHotkeyRow {
  const char* IniKey;
  int Command;
  uint32_t* KeyCode;
  uint32_t* Modifiers;
  uint32_t* VirtualKey;
};
struct ConfigInputLink {
  const ConfigHotkeyRow* Hotkeys = nullptr;
  int HotkeyCount = 0;
  // InputLoadKeys: reads every hotkey of the file (after the other [Input] keys).
  void (*LoadKeys)(const std::string& path) = nullptr;
  // InputBuildAccelerators.
  void (*BuildAccelerators)() = nullptr;
  // InputAppendMenuShortcut: appends the shortcut text of command to text
  // (a tab and the bound key, or a tab and defaultText).
  void (*AppendMenuShortcut)(int command, std::string& text, const std::string& defaultText) = nullptr;
};
extern ConfigInputLink InputLink;
// Fills InputLink from the input layer (frontend/config_input_link.cpp).
void LinkInputToConfig();

// The splice restore of a file that records an interrupted input splice
// ("SpliceFrame" not 0): asks whether to continue, else offers the movie's
// backup, then forgets the splice.
void SpliceRestore();

// Sound output switched over as the Sound Enable command does (the sound
// command actions replace this).
int ToggleSound();

// Keys that LoadConfig brought into range, for the report of a load: every
// key whose value in the file was replaced by a bound (cleared at each load).
extern std::string ConfigClampedKeys;
