// Hotkeys: 141 records that bind a key, a joystick control or a key with
// modifiers to a main-window command or to a held-key state. Keyboard
// hotkeys with a virtual key reach their command through the accelerator
// table on key-down (auto-repeat included) when no tool window or dialog has
// the keyboard; the others are fired by the scan at the end of every poll on
// a new press.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class IniFile;

constexpr int kHotkeyCount = 141;

struct HotkeyRecord {
  uint32_t Modifiers;   // bit 0 Alt, 1 Ctrl, 2 Shift, 3 Win
  uint32_t VirtualKey;  // 0 none
  uint16_t Command;     // 0 for a state-only hotkey
  uint32_t KeyCode;     // an InputKeyCode, 0 none
  int* State;           // receives the pressed state at every poll, or null
  const char* Description;
  const char* IniKey;
  uint32_t LastState;
};
extern HotkeyRecord HotkeyTable[kHotkeyCount];

// The held-key states of the five state hotkeys.
extern int FastForwardKeyState;     // "Fast Forward"
extern int FrameAdvanceKeyState;    // "Frame Advance"
extern int AutoFireKeyState;        // "Auto-Fire Modifier"
extern int AutoHoldKeyState;        // "Auto-Hold Modifier"
extern int AutoClearKeyState;       // "Clear Auto-Fire and Auto-Hold"

// Settings of the input layer: "StateSelectType" ([Input], default 5) and
// "Frame Advance Delay Factor" ([General], default 5).
extern int StateSelectType;
extern int FrameAdvanceDelayFactor;

// The input layer's numeric settings as the configuration file names them:
// section, key, the global and its default.
struct InputIntSetting {
  const char* Section;
  const char* Key;
  int* Value;
  int Default;
};
extern const InputIntSetting InputIntSettings[4];

// The three binding fields of a record.
struct HotkeyBinding {
  uint32_t Modifiers, VirtualKey, KeyCode;
  bool operator==(const HotkeyBinding&) const = default;
};
HotkeyBinding HotkeyBindingOf(int index);
void HotkeySetBinding(int index, const HotkeyBinding& binding);
// The built-in default binding of a record.
HotkeyBinding HotkeyBuiltInDefault(int index);
// Takes the default copy of the bindings when it has not been taken yet.
void HotkeyTakeDefaultCopy();
// Puts the whole table back to its built-in state (tests, a fresh start).
void HotkeyResetTable();

// One record's configuration value, "%d,%d,%d" (key code, modifiers, vk).
std::string HotkeyValueText(int index);
// Applies one read value to a record by the loading rules (stateSelectType
// for the state-slot records whose value is absent).
void HotkeyApplyValue(int index, const std::string& value, bool present);
// Reads every record from the [Input] section of a configuration file;
// "StateSelectType" is read from the same section first.
void InputLoadKeys(const std::string& fileName);
void InputLoadKeysFrom(const IniFile& ini);
// Writes every record into the [Input] section.
void InputSaveKeysTo(IniFile& ini);

// The scan, last step of every poll: pressed states, state variables, and
// the commands of new presses that do not go through the accelerators.
void HotkeyScan();
// True when a record's pressed state now (from the last poll).
bool HotkeyPressedNow(const HotkeyRecord& record);

// Accelerators.
struct Accelerator {
  uint32_t VirtualKey;
  bool Alt, Ctrl, Shift;
  uint16_t Command;
};
void InputBuildAccelerators();
const std::vector<Accelerator>& HotkeyAccelerators();
// A key-down (first press or auto-repeat) of virtual key vk with the given
// modifier keys down; uiHasKeyboard when a tool window or dialog takes the
// keyboard. Sends the command of the first matching accelerator; returns it
// (0 when none fired). While a tool window has the keyboard no accelerator
// fires (with "Allow Background Input" the scan sends the hotkeys' commands
// then); without background input the first press of a hotkey's key says
// so on the screen (kHotkeysIgnoredNotice), once until the game's window has
// the keyboard again (HotkeysKeyboardBackToGame).
int InputTranslateAccelerator(uint32_t vk, bool alt, bool ctrl, bool shift, bool uiHasKeyboard);
extern const char* const kHotkeysIgnoredNotice;
void HotkeysKeyboardBackToGame();
// Where hotkeys send their commands (the main window's dispatch unless a
// test installs another).
extern int (*HotkeySendCommand)(int command);
// The 1-based record of a command in the command map, 0 when none.
int HotkeyRecordOfCommand(int command);

// Texts.
std::string InputDescribeHotkey(const HotkeyRecord& record);
// The shortcut text after a menu item (a tab and the binding), or the
// default text for commands without a record.
std::string InputAppendMenuShortcut(int command, const char* defaultText);
// One line per record: the description followed by its binding.
std::vector<std::string> InputFillHotkeyList();

// The hotkey list's buttons on the selected records; returns the lines to
// rewrite (index, text). capture fills a record for "Reassign..."; status
// shows the text of the dialog's status line.
constexpr int kHotkeyDisable = 1126, kHotkeyUseDefault = 1127, kHotkeyRevert = 1128, kHotkeyReassign = 1146;
struct HotkeyListLine {
  int Index;
  std::string Text;
};
std::vector<HotkeyListLine> InputEditSelectedHotkeys(const std::vector<int>& selected, int action,
                                                     int (*capture)(HotkeyBinding& binding),
                                                     void (*status)(const std::string& text));

// The frame-advance repeat: 1 when a frame should be run now.
int InputFrameAdvancePressed();
