/*
 * Keeps the table of hotkey bindings, moves it to and from the configuration file, and turns key
 * presses into main-window commands or held-key flags. The table starts from built-in rows;
 * loading or editing changes the bindings, and InputBuildAccelerators then derives the accelerator
 * list and the command map from them. Presses arrive two ways: InputTranslateAccelerator handles
 * key-downs against that list, while HotkeyScan polls the table itself and sends what the list
 * does not cover. Loading does not rebuild the list, so a caller has to do so afterwards. Records
 * are addressed by index throughout, and the command map stores index plus one.
 */
#include "host/hotkeys.h"

#include <cstdio>
#include <map>

#include "host/command_ids.h"
#include "host/ini_file.h"
#include "host/run_state.h"
#include "host/clock.h"
#include "host/input.h"
#include "host/osd.h"
#include "host/pads.h"

// The index is a record's identity: the built-in rows, the default and revert copies and the lines
// of the hotkey list all use the same order.
HotkeyRecord HotkeyTable[kHotkeyCount];
int FastForwardKeyState;
int FrameAdvanceKeyState;
int AutoFireKeyState;
int AutoHoldKeyState;
int AutoClearKeyState;
int StateSelectType = 5;
int FrameAdvanceDelayFactor = 5;
// May be null; a hotkey is then still recognised, but its command goes nowhere.
int (*HotkeySendCommand)(int command) = nullptr;
// The StateSelectType default of 5 is repeated in InputLoadKeysFrom, so the two have to change
// together.
const InputIntSetting InputIntSettings[4] = {
    {"Input", "LeftRightEnabled", &LeftRightEnabled, 0},
    {"Input", "StateSelectType", &StateSelectType, 5},
    {"Input", "Allow Background Input", &BackgroundInput, 0},
    {"General", "Frame Advance Delay Factor", &FrameAdvanceDelayFactor, 5},
};

namespace {

constexpr uint32_t A = kModAlt, C = kModCtrl, S = kModShift;

// One built-in hotkey. A command of 0 marks a row that only reports whether its key is held,
// through state; a virtualKey of 0 with no modifiers means the hotkey starts unbound.
struct Row {
  const char* iniKey;
  const char* description;
  int command;
  uint32_t modifiers;
  uint32_t virtualKey;
  int* state;
};

// The built-in table in record order; the numbered series are expanded by
// BuiltInRows.
std::vector<Row> BuiltInRows() {
  // The digits run 1 to 9 and then 0, as on the keyboard, so offset 9 from a series' first command
  // is slot 0. The command ids of each series have to be consecutive in that order.
  static const char* const kDigitKeys[10] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
  // The rows keep bare pointers into these strings, so the array is static and never reallocates.
  // The numbered series use 102 of the 200 entries: 60 for the state slots, 10 for latency and 32
  // for Lua. A second run of this function would overwrite text that earlier rows still point to,
  // which is why Rows calls it once.
  static std::string names[200];
  int n = 0;
  auto text = [&](const std::string& s) {
    names[n] = s;
    return names[n++].c_str();
  };
  // The order of rows decides the record index, and the total has to stay equal to kHotkeyCount:
  // 26 here, 30 state slots, 30 in the middle part, 21 latency and Lua rows and 34 in the tail
  // make 141.
  std::vector<Row> rows = {
      {"OpenROMKey", "Open ROM", ID_OPEN_ROM, C, 'O', nullptr},
      {"CloseROMKey", "Close ROM", ID_CLOSE_ROM, C, 'C', nullptr},
      {"PauseKey0", "Pause/Unpause", ID_PAUSE, 0, 27, nullptr},
      {"PauseKey", "Pause/Unpause (key 2)", ID_PAUSE, 0, 19, nullptr},
      {"ResetKey", "Reset Game", ID_HARD_RESET, C | S, 'R', nullptr},
      {"BootCDKey", "Boot CD", ID_BOOT_CD, C, 'B', nullptr},
      {"OpenCloseCDKey", "Open/Close CD", ID_OPEN_CLOSE_CD, C, 'V', nullptr},
      {"OpenMostRecentROM", "Open Most Recent ROM", ID_RECENT_ROM_FIRST, 0, 0, nullptr},
      {"OpenMostRecentLua", "Open Most Recent Lua Script", ID_RECENT_SCRIPT_FIRST, 0, 0, nullptr},
      {"FastForwardKey", "Fast Forward", 0, 0, 9, &FastForwardKeyState},
      {"SkipFrameKey", "Frame Advance", 0, 0, 220, &FrameAdvanceKeyState},
      {"AutoFireKey", "Auto-Fire Modifier", 0, 0, 0, &AutoFireKeyState},
      {"AutoHoldKey", "Auto-Hold Modifier", 0, 0, 0, &AutoHoldKeyState},
      {"AutoClearKey", "Clear Auto-Fire and Auto-Hold", 0, 0, 192, &AutoClearKeyState},
      {"ToggleFastForwardKey", "Toggle Fast Forward", ID_TOGGLE_FAST_FORWARD, S, 9, nullptr},
      {"ShowInputKey", "Show Input", ID_SHOW_INPUT, 0, 188, nullptr},
      {"ShowFrameAndLagCounterKey", "Show Frame/Lag Counter", ID_SHOW_FRAME_LAG_COUNTER, 0, 190, nullptr},
      {"ToggleCounterTimeUnitKey", "Toggle Counter Time Unit", ID_COUNTER_TIME_UNIT, 0, 0, nullptr},
      {"ShowFrameCounterKey", "Show Frame Counter", ID_SHOW_FRAME_COUNTER, 0, 0, nullptr},
      {"ShowLagCounterKey", "Show Lag Counter", ID_SHOW_LAG_COUNTER, 0, 0, nullptr},
      {"ShowFPSKey", "Show Framerate", ID_SHOW_FRAMERATE, 0, 0, nullptr},
      {"ShowLEDKey", "Show SegaCD LED", ID_SHOW_CD_LED, 0, 0, nullptr},
      {"TraceKey", "Instruction Tracing On/Off", ID_TRACE, C | S, 191, nullptr},
      {"HookKey", "Memory Hooking On/Off", ID_HOOK_RAM, C | S, 190, nullptr},
      {"GameGenieKey", "Game Genie Setup", ID_GAME_GENIE, C, 'G', nullptr},
      {"NetplayKey", "Netplay Setup", ID_NETPLAY, C, 'N', nullptr},
  };
  for (int i = 0; i < 10; ++i)
    rows.push_back({text(std::string("Load") + kDigitKeys[i] + "Key"), text(std::string("Load State ") + kDigitKeys[i]),
                    ID_LOAD_SLOT_1 + i, 0, static_cast<uint32_t>(kDigitKeys[i][0]), nullptr});
  for (int i = 0; i < 10; ++i)
    rows.push_back({text(std::string("Save") + kDigitKeys[i] + "Key"), text(std::string("Save State ") + kDigitKeys[i]),
                    ID_SAVE_SLOT_1 + i, S, static_cast<uint32_t>(kDigitKeys[i][0]), nullptr});
  for (int i = 0; i < 10; ++i)
    rows.push_back({text(std::string("Set") + kDigitKeys[i] + "Key"), text(std::string("Set State ") + kDigitKeys[i]),
                    ID_SET_STATE_1 + i, C, static_cast<uint32_t>(kDigitKeys[i][0]), nullptr});
  const std::vector<Row> middle = {
      {"SetNextKey", "Set Next State", ID_NEXT_STATE, 0, 118, nullptr},
      {"SetPrevKey", "Set Previous State", ID_PREVIOUS_STATE, 0, 117, nullptr},
      {"SaveCurrentKey", "Load Current Savestate", ID_QUICK_LOAD, 0, 119, nullptr},
      {"QuickLoadKey", "Load Current Savestate (key2)", ID_QUICK_LOAD, 0, 0, nullptr},
      {"LoadCurrentKey", "Save Current Savestate", ID_QUICK_SAVE, 0, 116, nullptr},
      {"QuickSaveKey", "Save Current Savestate (key2)", ID_QUICK_SAVE, 0, 0, nullptr},
      {"Save11Key", "Save Backup State", ID_SAVE_BACKUP_STATE, 0, 0, nullptr},
      {"LoadFromKey", "Load State From...", ID_LOAD_STATE_AS, S, 119, nullptr},
      {"SaveAsKey", "Save State As...", ID_SAVE_STATE_AS, S, 116, nullptr},
      {"FrameSearchNextKey", "Frame Search", ID_FRAME_SEARCH, 0, 0, nullptr},
      {"FrameSearchPrevKey", "Frame Search Prev", ID_FRAME_SEARCH_PREV, 0, 0, nullptr},
      {"FrameSearchEndKey", "Frame Search Result", ID_FRAME_SEARCH_RESULT, 0, 0, nullptr},
      {"ScrollAKey", "Toggle Scroll A", ID_ENABLE_LAYER_FIRST, C, 112, nullptr},
      {"ScrollBKey", "Toggle Scroll B", ID_ENABLE_LAYER_FIRST + 1, C, 113, nullptr},
      {"SpritesKey", "Toggle Sprites", ID_ENABLE_LAYER_FIRST + 2, C, 114, nullptr},
      {"PinkBGKey", "Toggle Pink BG", ID_PINK_BACKGROUND, C, 115, nullptr},
      {"AutoFrameskipKey", "Set Auto Frameskip", ID_FRAMESKIP_AUTO, 0, 113, nullptr},
      {"PrevFrameskipKey", "Decrease Frameskip", ID_FRAMESKIP_DECREASE, 0, 114, nullptr},
      {"NextFrameskipKey", "Increase Frameskip", ID_FRAMESKIP_INCREASE, 0, 115, nullptr},
      {"NextRenderKey", "Next Render Mode", ID_NEXT_RENDER, 0, 123, nullptr},
      {"PrevRenderKey", "Previous Render Mode", ID_PREVIOUS_RENDER, 0, 122, nullptr},
      {"FullscreenKey", "Fullscreen Mode On/Off", ID_FULL_SCREEN, A, 13, nullptr},
      {"StretchKey", "Stretch Graphics On/Off", ID_STRETCH, S, 113, nullptr},
      {"VSyncKey", "VSync On/Off", ID_VSYNC, S, 114, nullptr},
      {"SoftwareBlitKey", "Force Software Blit On/Off", ID_FORCE_SOFTWARE_BLIT, S, 120, nullptr},
      {"MotionBlurKey", "Motion Blur On/Off", ID_MOTION_BLUR, 0, 120, nullptr},
      {"ShowFPSKey", "Show Framerate On/Off", ID_SHOW_FRAMERATE_KEY, 0, 121, nullptr},
      {"SlowDownKey", "Decrease Speed", ID_SLOW_DOWN, 0, 189, nullptr},
      {"SpeedUpKey", "Increase Speed", ID_SPEED_UP, 0, 187, nullptr},
      {"ToggleSlowKey", "Toggle Slow Mode", ID_SLOW_MODE, 0, 0, nullptr},
  };
  rows.insert(rows.end(), middle.begin(), middle.end());
  for (int i = 0; i < 5; ++i)
    rows.push_back({text("LatencyComp" + std::to_string(i)), text("Latency Compensation " + std::to_string(i)),
                    ID_LATENCY_0 + i, 0, 0, nullptr});
  for (int i = 1; i <= 16; ++i)
    rows.push_back({text("LuaHotkey" + std::to_string(i)), text("Lua Custom Hotkey " + std::to_string(i)),
                    ID_LUA_HOTKEY_1 + i - 1, 0, 0, nullptr});
  const std::vector<Row> tail = {
      {"ScreenshotFileKey", "Screenshot To File", ID_SCREEN_SHOT, S, 8, nullptr},
      {"ScreenshotClipboardKey", "Screenshot To Clipboard", ID_SCREEN_SHOT_CLIPBOARD, C, 8, nullptr},
      {"HelpKey", "Get Help", ID_GET_HELP, 0, 112, nullptr},
      {"SpritesOnTopKey", "Sprites On Top On/Off", ID_SPRITES_ALWAYS_ON_TOP, 0, 0, nullptr},
      {"LockPaletteKey", "Lock/Unlock Palette", ID_LOCK_PALETTE, 0, 0, nullptr},
      {"GYMKey", "Play GYM", ID_PLAY_GYM, C | S, 'P', nullptr},
      {"WAVKey", "Dump WAV", ID_WAV_DUMP, 0, 0, nullptr},
      {"ImpDACKey", "Improved DAC On/Off", ID_DAC_HIGH_QUALITY, 0, 0, nullptr},
      {"ImpPSGKey", "Improved PSG On/Off", ID_IMPROVED_PSG, 0, 0, nullptr},
      {"ImpYMKey", "Improved YM On/Off", ID_YM2612_HIGH_QUALITY, 0, 0, nullptr},
      {"SoundSoftenKey", "Sound Soften Filter On/Off", ID_SOFTEN_FILTER, 0, 0, nullptr},
      {"ConfigInputKey", "Configure Input", ID_INPUT_SETTINGS, 0, 0, nullptr},
      {"ConfigGeneralKey", "Configure General", ID_GENERAL_OPTIONS, 0, 0, nullptr},
      {"ConfigDirKey", "Configure Directories", ID_DIRECTORIES, 0, 0, nullptr},
      {"ConfigFilesKey", "Configure BIOS/Misc. Files", ID_BIOS_MISC_FILES, 0, 0, nullptr},
      {"AllTracksKey", "Enable All Tracks", ID_TRACKS_ALL, C | S, '0', nullptr},
      {"Track1Key", "Toggle Player Track 1", ID_TRACK_PLAYER_1, C | S, '1', nullptr},
      {"Track2Key", "Toggle Player Track 2", ID_TRACK_PLAYER_2, C | S, '2', nullptr},
      {"Track3Key", "Toggle Player Track 3", ID_TRACK_PLAYER_3, C | S, '3', nullptr},
      {"PrevTrackKey", "Previous Player Track", ID_PREVIOUS_TRACK, S, 188, nullptr},
      {"NextTrackKey", "Next Player Track", ID_NEXT_TRACK, S, 190, nullptr},
      {"OpenNewLuaScriptWindow", "New Lua Script Window", ID_NEW_LUA_SCRIPT_WINDOW, 0, 0, nullptr},
      {"CloseLuaScriptWindows", "Close Lua Script Windows", ID_CLOSE_ALL_LUA_WINDOWS, 0, 0, nullptr},
      {"RamSearchKey", "Ram Search", ID_RAM_SEARCH, 0, 0, nullptr},
      {"RamWatchKey", "Ram Watch", ID_RAM_WATCH, 0, 0, nullptr},
      {"PlayMovieKey", "Play Movie", ID_PLAY_MOVIE, 0, 0, nullptr},
      {"RecordMovieKey", "Record Movie", ID_RECORD_NEW_MOVIE, 0, 0, nullptr},
      {"WatchFromBeginningKey", "Watch Movie From Beginning", ID_WATCH_FROM_BEGINNING, 0, 0, nullptr},
      {"Resume RecordMovieKey", "Resume Record Movie", ID_RESUME_RECORD, 0, 0, nullptr},
      {"StopMovieKey", "Stop Movie", ID_STOP_MOVIE, 0, 0, nullptr},
      {"ToggleReadOnlyKey", "Toggle Movie Read-Only", ID_TOGGLE_READ_ONLY, C, 'T', nullptr},
      {"LagResetKey", "Reset Lag Counter", ID_RESET_LAG_COUNTER, C, 'R', nullptr},
      {"SpliceInputKey", "Splice Input", ID_INPUT_SPLICE, S, 'S', nullptr},
      {"SeekToFrameKey", "Seek To Frame", ID_SEEK_TO_FRAME, 0, 0, nullptr},
  };
  rows.insert(rows.end(), tail.begin(), tail.end());
  return rows;
}

// Builds the rows on first use, so the table can be filled during static initialisation, and keeps
// them for the whole run because the table's text pointers lead into them.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = BuiltInRows();
  return rows;
}

bool defaultCopyTaken;
bool revertCopyTaken;
// The bindings as they stood at the first load, listing or edit, whichever came first; taken
// before a configuration file is applied, they are the built-in ones.
HotkeyBinding defaultCopy[kHotkeyCount];
// The bindings as they stood before the first edit, with any loaded configuration included. Later
// edits do not refresh this copy.
HotkeyBinding revertCopy[kHotkeyCount];
std::vector<Accelerator> accelerators;
std::map<int, int> commandMap;
bool tableBuilt;

// Overwrites whole records, so key codes and the remembered pressed state go back to 0 along with
// the bindings.
void BuildTable() {
  const auto& rows = Rows();
  for (int i = 0; i < kHotkeyCount && i < static_cast<int>(rows.size()); ++i) {
    const Row& r = rows[static_cast<size_t>(i)];
    HotkeyTable[i] = {r.modifiers, r.virtualKey, static_cast<uint16_t>(r.command), 0, r.state, r.description,
                      r.iniKey, 0};
  }
  tableBuilt = true;
}

// The table holds the built-in defaults from the start of the run.
struct TableAtStart {
  TableAtStart() { BuildTable(); }
} tableAtStart;

// Sorts the state-slot commands into load (0), set (1) and save (2); kind is the column of the
// modifier table in HotkeyApplyValue. It is left untouched when the answer is false.
bool IsStateSlotCommand(int command, int& kind) {
  if (command >= ID_LOAD_SLOT_1 && command <= ID_LOAD_SLOT_0) return kind = 0, true;
  if (command >= ID_SET_STATE_1 && command <= ID_SET_STATE_0) return kind = 1, true;
  if (command >= ID_SAVE_SLOT_1 && command <= ID_SAVE_SLOT_0) return kind = 2, true;
  return false;
}

// Reads one signed decimal number and moves p just past it. When there is no number, v keeps its
// value and the caller's count stops.
bool ParseInt(const char*& p, long& v) {
  while (*p == ' ' || *p == '\t') ++p;
  char* end = nullptr;
  long x = std::strtol(p, &end, 10);
  if (end == p) return false;
  v = x;
  p = end;
  return true;
}

// Decides which of the two routes a command takes. HotkeyScan tests the opposite of the key and
// Win conditions, so the two have to change together, or a press would be sent twice or not at
// all.
bool UsesAccelerator(const HotkeyRecord& r) { return r.Command != 0 && r.VirtualKey > 7 && !(r.Modifiers & kModWin); }

// Bindings read from a file can hold any number, so the range is checked before the array is
// indexed; a code of 256 or more counts as not pressed.
bool VirtualKeyDown(uint32_t vk) { return vk < 256 && InputDevices.VirtualKeys[vk] != 0; }

}  // namespace

HotkeyBinding HotkeyBindingOf(int index) {
  const HotkeyRecord& r = HotkeyTable[index];
  return {r.Modifiers, r.VirtualKey, r.KeyCode};
}

// Changes the record alone. The accelerator list and the command map keep the old binding until
// InputBuildAccelerators runs.
void HotkeySetBinding(int index, const HotkeyBinding& b) {
  HotkeyRecord& r = HotkeyTable[index];
  r.Modifiers = b.Modifiers;
  r.VirtualKey = b.VirtualKey;
  r.KeyCode = b.KeyCode;
}

// Reads the built-in rows rather than the table, so loaded or edited bindings have no influence on
// the result.
HotkeyBinding HotkeyBuiltInDefault(int index) {
  const Row& r = Rows()[static_cast<size_t>(index)];
  return {r.modifiers, r.virtualKey, 0};
}

void HotkeyTakeDefaultCopy() {
  if (defaultCopyTaken) return;
  for (int i = 0; i < kHotkeyCount; ++i) defaultCopy[i] = HotkeyBindingOf(i);
  defaultCopyTaken = true;
}

// Clearing the two flags lets the next load or edit take fresh copies. The accelerator list is
// empty afterwards, so no accelerator fires until it is built again.
void HotkeyResetTable() {
  BuildTable();
  defaultCopyTaken = revertCopyTaken = false;
  accelerators.clear();
  commandMap.clear();
  FastForwardKeyState = FrameAdvanceKeyState = AutoFireKeyState = AutoHoldKeyState = AutoClearKeyState = 0;
}

std::string HotkeyValueText(int index) {
  const HotkeyRecord& r = HotkeyTable[index];
  // Three int values of at most 11 characters each, two commas and the terminator need 36 bytes,
  // so the text always fits.
  char text[64];
  // The key code comes first here, unlike in HotkeyBinding; HotkeyApplyValue reads the same order.
  // Ctrl+O, for example, is written as "0,2,79".
  std::snprintf(text, sizeof text, "%d,%d,%d", static_cast<int>(r.KeyCode), static_cast<int>(r.Modifiers),
                static_cast<int>(r.VirtualKey));
  return text;
}

void HotkeyApplyValue(int index, const std::string& value, bool present) {
  HotkeyRecord& r = HotkeyTable[index];
  if (!present || value.empty()) {
    int kind = 0;
    // A missing or empty value leaves a record as it is, except for the state slots, whose
    // modifiers follow StateSelectType. A setting outside 0 to 5 changes nothing, which also keeps
    // the table index in range.
    if (!IsStateSlotCommand(r.Command, kind) || StateSelectType < 0 || StateSelectType > 5) return;
    // Load, Set and Save modifiers per "StateSelectType".
    static const uint32_t kTable[6][3] = {{C, 0, S}, {C, S, 0}, {S, 0, C}, {S, C, 0}, {0, S, C}, {0, C, S}};
    // Only the modifiers change and the digit key stays. With setting 1, loading takes Ctrl,
    // setting takes Shift and saving takes no modifier; setting 5 gives the same modifiers as the
    // built-in rows.
    r.Modifiers = kTable[StateSelectType][kind];
    return;
  }
  // Read as "%d, %d, %d": how many numbers the text holds, up to three.
  const char* p = value.c_str();
  long v[3] = {0, 0, 0};
  int count = 0;
  // "0,2,79" gives a count of 3, "30" or "30," gives 1 and "30,2" gives 2. Text after the third
  // number is ignored.
  while (count < 3 && ParseInt(p, v[count])) {
    ++count;
    if (count < 3) {
      if (*p != ',') break;
      ++p;
    }
  }
  if (count == 3) {
    r.KeyCode = static_cast<uint32_t>(v[0]);
    r.Modifiers = static_cast<uint32_t>(v[1]);
    r.VirtualKey = static_cast<uint32_t>(v[2]);
    return;
  }
  // An empty parse or exactly two numbers leave the record unchanged.
  if (count != 1) return;
  // A single number: files that stored only a key code.
  if (v[0] == 0) return;
  if (r.KeyCode == 197) {
    r.VirtualKey = 19;
    r.KeyCode = 0;
  } else {
    r.KeyCode = static_cast<uint32_t>(v[0]);
    r.VirtualKey = 0;
  }
  r.Modifiers = 0;
}

void InputLoadKeysFrom(const IniFile& ini) {
  // The copy has to be taken before the first value is applied, or "use default" would bring back
  // loaded bindings.
  HotkeyTakeDefaultCopy();
  // Read ahead of the records because HotkeyApplyValue consults it for each state slot without a
  // value.
  StateSelectType = ini.GetInt("Input", "StateSelectType", 5);
  for (int i = 0; i < kHotkeyCount; ++i) {
    auto v = ini.Find("Input", HotkeyTable[i].IniKey);
    std::string text = v ? v->substr(0, 1023) : std::string();
    // Presence is passed separately from the text, though an empty value ends up treated like a
    // missing one.
    HotkeyApplyValue(i, text, v.has_value());
  }
}

void InputLoadKeys(const std::string& fileName) {
  IniFile ini;
  ini.Load(fileName);
  InputLoadKeysFrom(ini);
}

void InputSaveKeysTo(IniFile& ini) {
  for (int i = 0; i < kHotkeyCount; ++i) ini.SetString("Input", HotkeyTable[i].IniKey, HotkeyValueText(i));
}

bool HotkeyPressedNow(const HotkeyRecord& r) {
  // A binding with only a key code, such as a joystick control, ignores the modifier keys; an
  // entirely empty binding is never pressed.
  if (r.VirtualKey == 0 && r.Modifiers == 0) return r.KeyCode != 0 && InputKeyPressed(r.KeyCode);
  if (r.VirtualKey != 0 && !VirtualKeyDown(r.VirtualKey)) return false;
  bool ctrl = VirtualKeyDown(17), shift = VirtualKeyDown(16), alt = VirtualKeyDown(18);
  bool win = VirtualKeyDown(91) || VirtualKeyDown(92);
  // Modifiers have to match exactly in both directions. Ctrl+R and Ctrl+Shift+R are separate
  // built-in hotkeys, and without the test for extra keys, holding Shift would trigger both.
  if (ctrl != ((r.Modifiers & kModCtrl) != 0)) return false;
  if (shift != ((r.Modifiers & kModShift) != 0)) return false;
  if (alt != ((r.Modifiers & kModAlt) != 0)) return false;
  if (win != ((r.Modifiers & kModWin) != 0)) return false;
  // When a binding has a virtual key or modifiers and a key code as well, both parts have to be
  // down.
  return r.KeyCode == 0 || InputKeyPressed(r.KeyCode);
}

// Refreshes the held-key flags on every pass and sends a command only when a record goes from
// released to pressed, so holding a key sends it once.
void HotkeyScan() {
  for (int i = 0; i < kHotkeyCount; ++i) {
    HotkeyRecord& r = HotkeyTable[i];
    uint32_t pressed = HotkeyPressedNow(r) ? 1 : 0;
    if (r.State) *r.State = static_cast<int>(pressed);
    // The old state has to be read before the next line replaces it. It is updated even for
    // presses that are not sent here, so such a press cannot count as new on a later pass.
    bool newPress = pressed && !r.LastState;
    r.LastState = pressed;
    if (!newPress || r.Command == 0) continue;
    // Keys that the accelerators cover are left to them, except with background input while the
    // main window is unfocused; then the scan sends every kind of hotkey.
    bool send = (BackgroundInput && !MainWindowFocused) || r.VirtualKey <= 7 || (r.Modifiers & kModWin);
    if (send && HotkeySendCommand) HotkeySendCommand(r.Command);
  }
}

// Has to run after bindings change. Accelerators are listed in record order, so when two records
// share a key the earlier one wins in InputTranslateAccelerator.
void InputBuildAccelerators() {
  accelerators.clear();
  for (int i = 0; i < kHotkeyCount; ++i) {
    const HotkeyRecord& r = HotkeyTable[i];
    if (!UsesAccelerator(r)) continue;
    accelerators.push_back({r.VirtualKey, (r.Modifiers & kModAlt) != 0, (r.Modifiers & kModCtrl) != 0,
                            (r.Modifiers & kModShift) != 0, r.Command});
  }
  commandMap.clear();
  for (int i = 0; i < kHotkeyCount; ++i) {
    const HotkeyRecord& r = HotkeyTable[i];
    if (r.Command == 0) continue;
    bool bound = r.Modifiers || r.VirtualKey || r.KeyCode;
    // A bound record replaces an earlier entry for the same command, and an unbound one is stored
    // only if there is none yet. Pause has two records bound to keys 27 and 19, so the second is
    // kept; if the second were unbound, the first would stay.
    if (bound || commandMap.find(r.Command) == commandMap.end()) commandMap[r.Command] = i + 1;
  }
}

const std::vector<Accelerator>& HotkeyAccelerators() { return accelerators; }

const char* const kHotkeysIgnoredNotice =
    "Hotkeys are off while a tool window has the keyboard: click the game, or turn on "
    "\"Allow Background Input\" (Options -> Input...)";

namespace {

bool ignoredNoticeShown;

// A hotkey (an accelerator or a held-state key) is bound to this key.
bool HotkeyUsesKey(uint32_t vk, bool alt, bool ctrl, bool shift) {
  // The Win bit is masked out of the record in the comparison below because the caller does not
  // report that key.
  const uint32_t mods = (alt ? kModAlt : 0) | (ctrl ? kModCtrl : 0) | (shift ? kModShift : 0);
  for (const HotkeyRecord& r : HotkeyTable)
    if (r.VirtualKey == vk && vk > 7 && (r.Modifiers & ~kModWin) == mods && (r.Command || r.State)) return true;
  return false;
}

}  // namespace

void HotkeysKeyboardBackToGame() { ignoredNoticeShown = false; }

int InputTranslateAccelerator(uint32_t vk, bool alt, bool ctrl, bool shift, bool uiHasKeyboard) {
  if (uiHasKeyboard) {
    // With background input on there is nothing to announce, since the scan sends the commands
    // instead. The flag keeps auto-repeat from showing the message again and again.
    if (!BackgroundInput && !ignoredNoticeShown && HotkeyUsesKey(vk, alt, ctrl, shift)) {
      ignoredNoticeShown = true;
      ShowMessage(kHotkeysIgnoredNotice);
    }
    return 0;
  }
  for (const Accelerator& a : accelerators) {
    // The modifiers are compared exactly, and the search ends at the first match.
    if (a.VirtualKey != vk || a.Alt != alt || a.Ctrl != ctrl || a.Shift != shift) continue;
    if (HotkeySendCommand) HotkeySendCommand(a.Command);
    return a.Command;
  }
  // Alt F4 left to the window closes it (the menu shows it as Quit's key).
  if (vk == 115 && alt && !ctrl && !shift) {
    if (HotkeySendCommand) HotkeySendCommand(ID_QUIT);
    return ID_QUIT;
  }
  return 0;
}

int HotkeyRecordOfCommand(int command) {
  auto it = commandMap.find(command);
  return it == commandMap.end() ? 0 : it->second;
}

// Gives an empty string for an unbound record, without even the tab. A virtual key's name hides
// the key code when both are set.
std::string InputDescribeHotkey(const HotkeyRecord& r) {
  if (!r.Modifiers && !r.VirtualKey && !r.KeyCode) return "";
  std::string text = "\t";
  if (r.Modifiers & kModCtrl) text += "Ctrl ";
  if (r.Modifiers & kModShift) text += "Shift ";
  if (r.Modifiers & kModAlt) text += "Alt ";
  if (r.Modifiers & kModWin) text += "Win ";
  if (r.VirtualKey) text += InputVirtualKeyName(r.VirtualKey);
  else if (r.KeyCode) text += InputKeyCodeName(r.KeyCode);
  return text;
}

std::string InputAppendMenuShortcut(int command, const char* defaultText) {
  // Records store commands in 16 bits, so a larger id cannot belong to one.
  if (command > 65535) return "";
  int index = HotkeyRecordOfCommand(command);
  // A command that has a record but no binding yields an empty text here; the default text is used
  // only for commands absent from the map.
  if (index > 0) return InputDescribeHotkey(HotkeyTable[index - 1]);
  std::string text = "\t";
  if (defaultText) text += defaultText;
  return text;
}

std::vector<std::string> InputFillHotkeyList() {
  HotkeyTakeDefaultCopy();
  std::vector<std::string> lines;
  for (int i = 0; i < kHotkeyCount; ++i)
    lines.push_back(std::string(HotkeyTable[i].Description) + InputDescribeHotkey(HotkeyTable[i]));
  return lines;
}

// Applies one action to the selected records and reports the lines whose text may have changed.
// Reassigning slot 1 can touch records outside the selection, and an index can appear more than
// once in the result.
std::vector<HotkeyListLine> InputEditSelectedHotkeys(const std::vector<int>& selected, int action,
                                                     int (*capture)(HotkeyBinding& binding),
                                                     void (*status)(const std::string& text)) {
  HotkeyTakeDefaultCopy();
  // Taken before the loop changes anything and kept between calls, so reverting undoes all edits
  // since the first one, not just the latest.
  if (!revertCopyTaken) {
    for (int i = 0; i < kHotkeyCount; ++i) revertCopy[i] = HotkeyBindingOf(i);
    revertCopyTaken = true;
  }
  std::vector<HotkeyListLine> rewritten;
  bool rebuild = false;
  auto line = [&](int i) {
    rewritten.push_back({i, std::string(HotkeyTable[i].Description) + InputDescribeHotkey(HotkeyTable[i])});
  };
  for (int i : selected) {
    if (i < 0 || i >= kHotkeyCount) continue;
    HotkeyRecord& r = HotkeyTable[i];
    // Checked before and after the change: a record that loses its accelerator needs a rebuild as
    // much as one that gains it.
    if (UsesAccelerator(r)) rebuild = true;
    switch (action) {
      case kHotkeyDisable: HotkeySetBinding(i, {0, 0, 0}); break;
      case kHotkeyUseDefault: HotkeySetBinding(i, defaultCopy[i]); break;
      case kHotkeyRevert: HotkeySetBinding(i, revertCopy[i]); break;
      case kHotkeyReassign: {
        if (status) status(std::string("SETTING KEY: ") + r.Description);
        // The capture starts from the current binding, so a record keeps it when no capture is
        // given or the capture leaves it alone.
        HotkeyBinding b = HotkeyBindingOf(i);
        if (capture) capture(b);
        HotkeySetBinding(i, b);
        if (status) status("");
        bool slotOne = r.Command == ID_LOAD_SLOT_1 || r.Command == ID_SET_STATE_1 || r.Command == ID_SAVE_SLOT_1;
        // Giving the first slot of a series the key 1 (49) or F1 (112) assigns the other nine
        // slots the keys that follow, with the same modifiers.
        if (slotOne && (b.VirtualKey == 49 || b.VirtualKey == 112)) {
          for (int j = 1; j <= 9; ++j) {
            // The lookup uses the command map from before this edit, so InputBuildAccelerators
            // must have run earlier; slots without an entry are skipped.
            int target = HotkeyRecordOfCommand(r.Command + j);
            if (target <= 0) continue;
            uint32_t vk = b.VirtualKey + static_cast<uint32_t>(j);
            // The code after 9 (57) is not a digit, so the last slot wraps to 0 (48). The F1
            // series simply runs on from 112 to 121, which is F10.
            if (vk == 58) vk = 48;
            HotkeyRecord& t = HotkeyTable[target - 1];
            if (UsesAccelerator(t)) rebuild = true;
            HotkeySetBinding(target - 1, {b.Modifiers, vk, 0});
            if (UsesAccelerator(t)) rebuild = true;
            line(target - 1);
          }
        }
        break;
      }
      default: break;
    }
    if (UsesAccelerator(r)) rebuild = true;
    line(i);
  }
  // Rebuilding once at the end keeps the command map steady while the loop looks up records in it.
  if (rebuild) InputBuildAccelerators();
  return rewritten;
}

// Returns 1 at once on a new press, then waits and repeats while the key stays down. The statics
// carry the progress between calls, so it has to be called regularly, also while the key is up, to
// notice the release.
int InputFrameAdvancePressed() {
  static int keyDown;
  static uint32_t ticks;
  static uint32_t lastTick;
  if (!FrameAdvanceKeyState) {
    if (keyDown) {
      keyDown = 0;
      ticks = 0;
    }
    return 0;
  }
  uint32_t now = Clock().TickCount();
  // Adds at most one step per call, and only when 5 clock ticks have passed. The unsigned
  // difference stays right when the counter wraps.
  if (now - lastTick >= 5) {
    ++ticks;
    // Dropping from 8061 to 61 keeps the count above 60, so a long hold does not fall back into
    // the initial delay.
    if (ticks > 8060) ticks -= 8000;
    lastTick = now;
  }
  if (!keyDown) {
    keyDown = 1;
    return 1;
  }
  // A factor of zero or less would break the remainder below, so it counts as 1.
  int factor = FrameAdvanceDelayFactor > 0 ? FrameAdvanceDelayFactor : 1;
  // Repeats start after 60 steps. With the default factor 5, the first comes at step 65, the next
  // at 70; a larger factor makes them rarer.
  return ticks > 60 && ticks % static_cast<uint32_t>(factor) == 0 ? 1 : 0;
}
