/*
 * Checks the hotkey table and the two routes by which a key becomes a command: accelerators, fed
 * one key-down at a time, and the scan, which runs inside InputPoll and compares device states.
 * Most tests set a binding or a fake key, run one route and read the list in SentCommands, which
 * keeps growing until it is cleared. A command must come from one route only, or a single press
 * would act twice. The later tests take the same bindings through the ini file, the menu texts and
 * the edit list, and the last one steps a manual clock to time the repeat of frame advance.
 */
#include <set>

#include "host/ini_file.h"
#include "host/clock.h"
#include "host/osd.h"
#include "input_fixture.h"

namespace {

// Returns the first record with the key, so the shared "ShowFPSKey" would give 20 and not 82. An
// unknown key gives -1, which is no valid index.
int IndexOfIniKey(const char* key) {
  for (int i = 0; i < kHotkeyCount; ++i)
    if (std::string(HotkeyTable[i].IniKey) == key) return i;
  return -1;
}

TEST_F(InputTest, TheTableHoldsItsRecordsInOrder) {
  struct Row {
    int index;
    const char* iniKey;
    const char* description;
    int command;
    uint32_t modifiers, vk;
  };
  // Positions matter as much as contents, since other tests address records by number. Each group
  // of ten state slots runs 1 to 9 and then 0: Load1Key is record 26 with command 40020, and
  // Load0Key is record 35 with 40029.
  const Row rows[] = {
      {0, "OpenROMKey", "Open ROM", 40000, kModCtrl, 'O'},
      {2, "PauseKey0", "Pause/Unpause", 40300, 0, 27},
      {3, "PauseKey", "Pause/Unpause (key 2)", 40300, 0, 19},
      {4, "ResetKey", "Reset Game", 40100, kModCtrl | kModShift, 'R'},
      {9, "FastForwardKey", "Fast Forward", 0, 0, 9},
      {10, "SkipFrameKey", "Frame Advance", 0, 0, 220},
      {13, "AutoClearKey", "Clear Auto-Fire and Auto-Hold", 0, 0, 192},
      {14, "ToggleFastForwardKey", "Toggle Fast Forward", 40728, kModShift, 9},
      {22, "TraceKey", "Instruction Tracing On/Off", 43200, kModCtrl | kModShift, 191},
      {26, "Load1Key", "Load State 1", 40020, 0, '1'},
      {35, "Load0Key", "Load State 0", 40029, 0, '0'},
      {36, "Save1Key", "Save State 1", 40630, kModShift, '1'},
      {55, "Set0Key", "Set State 0", 40629, kModCtrl, '0'},
      {58, "SaveCurrentKey", "Load Current Savestate", 40006, 0, 119},
      {60, "LoadCurrentKey", "Save Current Savestate", 40007, 0, 116},
      {68, "ScrollAKey", "Toggle Scroll A", 40046, kModCtrl, 112},
      {77, "FullscreenKey", "Fullscreen Mode On/Off", 40051, kModAlt, 13},
      {82, "ShowFPSKey", "Show Framerate On/Off", 40181, 0, 121},
      {86, "LatencyComp0", "Latency Compensation 0", 1211, 0, 0},
      {90, "LatencyComp4", "Latency Compensation 4", 1215, 0, 0},
      {91, "LuaHotkey1", "Lua Custom Hotkey 1", 1301, 0, 0},
      {106, "LuaHotkey16", "Lua Custom Hotkey 16", 1316, 0, 0},
      {107, "ScreenshotFileKey", "Screenshot To File", 40061, kModShift, 8},
      {122, "AllTracksKey", "Enable All Tracks", 19000, kModCtrl | kModShift, '0'},
      {125, "Track3Key", "Toggle Player Track 3", 19004, kModCtrl | kModShift, '3'},
      {135, "Resume RecordMovieKey", "Resume Record Movie", 40503, 0, 0},
      {139, "SpliceInputKey", "Splice Input", 43100, kModShift, 'S'},
      {140, "SeekToFrameKey", "Seek To Frame", 1183, 0, 0},
  };
  for (const Row& r : rows) {
    const HotkeyRecord& h = HotkeyTable[r.index];
    EXPECT_STREQ(h.IniKey, r.iniKey) << r.index;
    EXPECT_STREQ(h.Description, r.description) << r.index;
    EXPECT_EQ(h.Command, r.command) << r.index;
    EXPECT_EQ(h.Modifiers, r.modifiers) << r.index;
    EXPECT_EQ(h.VirtualKey, r.vk) << r.index;
    // Built-in bindings use virtual keys; the key code field is for scan codes and joystick codes
    // given later.
    EXPECT_EQ(h.KeyCode, 0u) << r.index;
  }
  // Every ini key is unique except the shared "ShowFPSKey"; five state records.
  std::set<std::string> keys;
  int states = 0;
  for (const HotkeyRecord& h : HotkeyTable) {
    ASSERT_NE(h.IniKey, nullptr);
    // The second member of the insert result is false when the key was already in the set, which
    // is how the repeated key is found.
    bool fresh = keys.insert(h.IniKey).second;
    if (!fresh) {
      EXPECT_STREQ(h.IniKey, "ShowFPSKey");
    }
    // Held states are read as levels, not sent, so they carry no command.
    if (h.State) {
      ++states;
      EXPECT_EQ(h.Command, 0);
    }
  }
  // The table has 141 records, and the one shared key brings the distinct names to 140.
  EXPECT_EQ(keys.size(), 140u);
  EXPECT_EQ(states, 5);
}

TEST_F(InputTest, AcceleratorsMatchModifiersExactlyAndRepeat) {
  struct Case {
    uint32_t vk;
    bool alt, ctrl, shift;
    int command;
  };
  // One key can serve several commands, told apart by modifiers alone: "1" loads with none, sets
  // the slot with Ctrl and saves with Shift. An extra modifier means no match, so Ctrl Shift O
  // gives 0.
  const Case cases[] = {
      {'O', false, true, false, 40000},  {'O', false, true, true, 0},    {'O', true, true, false, 0},
      {'O', false, false, false, 0},     {27, false, false, false, 40300}, {19, false, false, false, 40300},
      {9, false, false, true, 40728},    {9, false, false, false, 0},    // Tab alone is a held state
      {'1', false, false, false, 40020}, {'1', false, true, false, 40620}, {'1', false, false, true, 40630},
      {13, true, false, false, 40051},   {13, false, false, false, 0},   {'R', false, true, true, 40100},
      {'R', false, true, false, 19100},  {190, false, true, true, 43201}, {190, false, false, true, 43203},
  };
  for (const Case& c : cases) {
    SentCommands().clear();
    EXPECT_EQ(InputTranslateAccelerator(c.vk, c.alt, c.ctrl, c.shift, false), c.command) << c.vk;
    // Auto-repeat: each key-down fires again.
    InputTranslateAccelerator(c.vk, c.alt, c.ctrl, c.shift, false);
    std::vector<int> expected;
    // A case with command 0 leaves the expected list empty, so it also proves that nothing was
    // sent.
    if (c.command) expected = {c.command, c.command};
    EXPECT_EQ(SentCommands(), expected) << c.vk;
  }
  // Nothing while a tool window or a dialog has the keyboard.
  SentCommands().clear();
  // The last argument says that another window has the keyboard. The same Ctrl O that gave 40000
  // above now gives 0.
  EXPECT_EQ(InputTranslateAccelerator('O', false, true, false, true), 0);
  EXPECT_TRUE(SentCommands().empty());
}

TEST_F(InputTest, TheScanFiresOnlyWhatTheAcceleratorsCannot) {
  // A keyboard hotkey (Escape) is not sent by the scan.
  fake.Vk(27, true);
  // The accelerators already answer Escape when the window has the focus, so sending it here as
  // well would pause and unpause at once.
  InputPoll();
  EXPECT_TRUE(SentCommands().empty());
  fake.ReleaseAll();
  InputPoll();
  // A joystick button bound alone fires once per new press.
  fake.joysticks = 1;
  // The joystick count is set before InputInit, which is where joysticks are given their slots.
  ASSERT_EQ(InputInit(), 1);
  // Code 0x1010 is the first button of the first joystick, so 0x1013 is rgbButtons[3].
  HotkeySetBinding(2, {0, 0, 0x1013});  // Pause on Pad1Button4
  fake.joy[0].rgbButtons[3] = 0x80;
  InputPoll();
  // The button is still down in this second poll, so it is no new press and adds no command.
  InputPoll();
  EXPECT_EQ(SentCommands(), std::vector<int>{40300});
  fake.joy[0].rgbButtons[3] = 0;
  // The release has to be seen by a poll of its own; without it the next press would look like the
  // same one still held.
  InputPoll();
  fake.joy[0].rgbButtons[3] = 0x80;
  InputPoll();
  EXPECT_EQ(SentCommands(), (std::vector<int>{40300, 40300}));
  // A Win binding goes through the scan, with its modifiers exact.
  SentCommands().clear();
  HotkeySetBinding(0, {kModWin, 'O', 0});
  fake.ReleaseAll();
  InputPoll();
  fake.Vk(91, true);
  fake.Vk(17, true);  // with Ctrl as well: no match
  fake.Vk('O', true);
  InputPoll();
  EXPECT_TRUE(SentCommands().empty());
  // O was already down in the last poll, yet letting go of Ctrl sends the command: what counts as
  // new is the whole combination, not the key alone.
  fake.Vk(17, false);
  InputPoll();
  EXPECT_EQ(SentCommands(), std::vector<int>{40000});
}

TEST_F(InputTest, KeyboardHotkeysGoThroughTheScanWhenInTheBackground) {
  // With the window out of focus the scan takes over the keyboard hotkeys, so Escape, which it
  // left alone in the test above, is now sent by it.
  BackgroundInput = 1;
  MainWindowFocused = 0;
  fake.Vk(27, true);
  InputPoll();
  EXPECT_EQ(SentCommands(), std::vector<int>{40300});
  // Without background input nothing is read at all.
  SentCommands().clear();
  BackgroundInput = 0;
  fake.ReleaseAll();
  InputPoll();
  fake.Vk(27, true);
  InputPoll();
  EXPECT_TRUE(SentCommands().empty());
}

TEST_F(InputTest, AHotkeyIgnoredWhileAToolWindowHasTheKeyboardSaysSoOnce) {
  // The presses depend on their order. A notice is given once and then held back until
  // HotkeysKeyboardBackToGame is called. The press of Q, which no hotkey uses, does not use the
  // notice up, so the slot key after it still shows one.
  struct Press {
    const char* what;
    uint32_t vk;
    bool ctrl;
    bool backToGame;  // the game's window had the keyboard before the press
    int background;
    bool notice;
  } presses[] = {
      {"frame advance's key", 220, false, false, 0, true},
      {"pause's key, the notice shown already", 27, false, false, 0, false},
      {"a key no hotkey uses, after the game had the keyboard", 'Q', false, true, 0, false},
      {"then a state slot's key", '1', false, false, 0, true},
      {"with background input the scan sends it: nothing to say", 220, false, true, 1, false},
      {"Open ROM's key, after the game had the keyboard", 'O', true, true, 0, true},
  };
  HotkeysKeyboardBackToGame();
  for (const Press& p : presses) {
    SCOPED_TRACE(p.what);
    if (p.backToGame) HotkeysKeyboardBackToGame();
    BackgroundInput = p.background;
    // Cleared before each press, or a notice from the previous one would be read again.
    OsdMessage.Text.clear();
    SentCommands().clear();
    EXPECT_EQ(InputTranslateAccelerator(p.vk, false, p.ctrl, false, true), 0);
    EXPECT_TRUE(SentCommands().empty());
    EXPECT_EQ(OsdCurrentMessage() == kHotkeysIgnoredNotice, p.notice) << OsdCurrentMessage();
  }
  // Puts the global back after the row that turned it on.
  BackgroundInput = 0;
}

TEST_F(InputTest, HeldStatesFollowExactModifiers) {
  fake.Vk(9, true);  // Tab
  InputPoll();
  EXPECT_EQ(FastForwardKeyState, 1);
  // Tab is still down, but the held state wants no modifiers, so adding Shift ends fast forward
  // instead of letting it run beside the toggle.
  fake.Vk(16, true);  // Shift Tab is the toggle instead
  InputPoll();
  EXPECT_EQ(FastForwardKeyState, 0);
  fake.ReleaseAll();
  fake.Vk(220, true);
  InputPoll();
  EXPECT_EQ(FrameAdvanceKeyState, 1);
}

TEST_F(InputTest, LoadingValues) {
  // The file lists key code, modifiers, virtual key, whereas HotkeyBinding lists modifiers,
  // virtual key, key code. So "0, 6, 80" becomes {6, 80, 0}.
  IniFile ini = IniFile::FromText(
      "[Input]\n"
      "StateSelectType=2\n"
      "OpenROMKey=0, 6, 80\n"   // three numbers: key code, modifiers, vk
      "SkipFrameKey=43\n"       // an older single key code
      "PauseKey=197\n"
      "CloseROMKey=junk\n"      // unchanged
      "ResetKey=0\n"            // unchanged
      "BootCDKey=7,2\n"         // two numbers: unchanged
      "OpenCloseCDKey=44 x\n"   // one number and text: a key code
      "ShowFPSKey=0,0,122\n");
  HotkeySetBinding(3, {0, 0, 197});  // Pause's record holding the Pause scan code
  InputLoadKeysFrom(ini);
  EXPECT_EQ(HotkeyBindingOf(0), (HotkeyBinding{6, 80, 0}));
  EXPECT_EQ(HotkeyBindingOf(10), (HotkeyBinding{0, 0, 43}));
  // Scan code 197 is turned into virtual key 19, the Pause key, while the lone 43 given for frame
  // advance stays a key code.
  EXPECT_EQ(HotkeyBindingOf(3), (HotkeyBinding{0, 19, 0}));
  EXPECT_EQ(HotkeyBindingOf(1), (HotkeyBinding{kModCtrl, 'C', 0}));
  EXPECT_EQ(HotkeyBindingOf(4), (HotkeyBinding{kModCtrl | kModShift, 'R', 0}));
  EXPECT_EQ(HotkeyBindingOf(5), (HotkeyBinding{kModCtrl, 'B', 0}));
  EXPECT_EQ(HotkeyBindingOf(6), (HotkeyBinding{0, 0, 44}));
  // Missing slot keys take their modifiers from StateSelectType 2.
  EXPECT_EQ(HotkeyBindingOf(IndexOfIniKey("Save1Key")), (HotkeyBinding{kModCtrl, '1', 0}));
  EXPECT_EQ(HotkeyBindingOf(IndexOfIniKey("Load5Key")), (HotkeyBinding{kModShift, '5', 0}));
  EXPECT_EQ(HotkeyBindingOf(IndexOfIniKey("Set0Key")), (HotkeyBinding{0, '0', 0}));
  // Both Show Framerate records get the shared key's value.
  EXPECT_EQ(HotkeyBindingOf(20), (HotkeyBinding{0, 122, 0}));
  EXPECT_EQ(HotkeyBindingOf(82), (HotkeyBinding{0, 122, 0}));
}

TEST_F(InputTest, SavingAndLoadingBack) {
  // Records 20 and 82 share one ini key, so two different bindings cannot both survive a save.
  HotkeySetBinding(20, {0, 0, 0x1010});
  HotkeySetBinding(82, {kModAlt, 'F', 0});
  IniFile ini;
  InputSaveKeysTo(ini);
  // Key code 0, modifier 2 for Ctrl, and 79 for the letter O.
  EXPECT_EQ(ini.GetString("Input", "OpenROMKey", ""), "0,2,79");
  EXPECT_EQ(ini.GetString("Input", "ShowFPSKey", ""), "0,1,70") << "the file keeps record 82";
  // Back to the built-in bindings first, so the changes found below must have come from the file.
  HotkeyResetTable();
  InputLoadKeysFrom(ini);
  for (int i = 0; i < kHotkeyCount; ++i) {
    // Record 20 is checked on its own below: its joystick button is lost and it comes back with
    // record 82's Alt F.
    if (i == 20) continue;
    EXPECT_EQ(HotkeyBindingOf(i), i == 82 ? (HotkeyBinding{kModAlt, 'F', 0}) : HotkeyBuiltInDefault(i)) << i;
  }
  EXPECT_EQ(HotkeyBindingOf(20), (HotkeyBinding{kModAlt, 'F', 0}));
}

TEST_F(InputTest, MenuTextsAndTheCommandMap) {
  EXPECT_EQ(InputAppendMenuShortcut(40300, nullptr), "\tPause") << "the last bound record of the command";
  EXPECT_EQ(InputAppendMenuShortcut(40000, nullptr), "\tCtrl O");
  EXPECT_EQ(InputAppendMenuShortcut(40100, nullptr), "\tCtrl Shift R");
  EXPECT_EQ(InputAppendMenuShortcut(40051, nullptr), "\tAlt Enter");
  // The fallback text is used only for a command without a record. A record that exists but is
  // unbound gives an empty text, even with a fallback passed.
  EXPECT_EQ(InputAppendMenuShortcut(40723, "x"), "") << "unbound record";
  EXPECT_EQ(InputAppendMenuShortcut(40012, "Alt F4"), "\tAlt F4") << "no record";
  EXPECT_EQ(InputAppendMenuShortcut(70000, "x"), "");
  HotkeySetBinding(3, {0, 0, 0});  // unbind "Pause": the map goes to Escape
  // The command map is rebuilt here after the change of binding, so that the menu text can move on
  // to the other record of command 40300.
  InputBuildAccelerators();
  EXPECT_EQ(InputAppendMenuShortcut(40300, nullptr), "\tEscape");
  HotkeySetBinding(0, {kModShift, 0, 0x1081});
  EXPECT_EQ(InputDescribeHotkey(HotkeyTable[0]), "\tShift Pad1Povhat1Up");
  HotkeySetBinding(0, {kModCtrl | kModShift | kModAlt | kModWin, 0, 0});
  // A binding of modifiers alone keeps the space after the last one, as no key name follows.
  EXPECT_EQ(InputDescribeHotkey(HotkeyTable[0]), "\tCtrl Shift Alt Win ");
  auto lines = InputFillHotkeyList();
  ASSERT_EQ(lines.size(), 141u);
  EXPECT_EQ(lines[2], "Pause/Unpause\tEscape");
  // An unbound record is listed by its description alone, without a tab.
  EXPECT_EQ(lines[11], "Auto-Fire Modifier");
}

TEST_F(InputTest, ListActionsAndTheSlotFillIn) {
  const int save1 = IndexOfIniKey("Save1Key");
  const int set1 = IndexOfIniKey("Set1Key");
  // Only the edited records come back as lines, here two. No callback is needed, because disabling
  // asks for no key.
  auto lines = InputEditSelectedHotkeys({0, 2}, kHotkeyDisable, nullptr, nullptr);
  EXPECT_EQ(HotkeyBindingOf(0), (HotkeyBinding{0, 0, 0}));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].Text, "Pause/Unpause");
  EXPECT_EQ(InputTranslateAccelerator(27, false, false, false, false), 0) << "accelerators rebuilt";
  InputEditSelectedHotkeys({0}, kHotkeyUseDefault, nullptr, nullptr);
  EXPECT_EQ(HotkeyBindingOf(0), (HotkeyBinding{kModCtrl, 'O', 0}));
  InputEditSelectedHotkeys({2}, kHotkeyRevert, nullptr, nullptr);
  // Revert goes past the disabling to what record 2 held before it, which is Escape.
  EXPECT_EQ(HotkeyBindingOf(2), (HotkeyBinding{0, 27, 0})) << "the bindings before the first edit";
  // Reassigning Save State 1 to Ctrl Shift 1 fills in slots 2-9 and 0.
  static std::vector<std::string> statusTexts;
  statusTexts.clear();
  // The key callback fills in the binding and returns 1 to accept it. The status callback gets the
  // prompt and then an empty text that clears it. The list it fills is static, so the lambda can
  // reach it without a capture.
  lines = InputEditSelectedHotkeys(
      {save1}, kHotkeyReassign,
      [](HotkeyBinding& b) {
        b = {kModCtrl | kModShift, '1', 0};
        return 1;
      },
      [](const std::string& t) { statusTexts.push_back(t); });
  EXPECT_EQ(statusTexts, (std::vector<std::string>{"SETTING KEY: Save State 1", ""}));
  // Reassigning slot 1 changes its nine followers too, and all ten lines are returned for
  // redrawing. The tenth is slot 0, which takes the digit 0.
  EXPECT_EQ(lines.size(), 10u);
  for (int j = 0; j < 10; ++j)
    EXPECT_EQ(HotkeyBindingOf(save1 + j), (HotkeyBinding{kModCtrl | kModShift, j == 9 ? '0' : uint32_t('1' + j), 0})) << j;
  // To F1: F2..F10.
  InputEditSelectedHotkeys({set1}, kHotkeyReassign, [](HotkeyBinding& b) {
    b = {0, 112, 0};
    return 1;
  }, nullptr);
  // Function keys run straight on, so slot 0, the tenth, gets 112 + 9 = 121, which is F10.
  for (int j = 0; j < 10; ++j) EXPECT_EQ(HotkeyBindingOf(set1 + j), (HotkeyBinding{0, 112u + j, 0})) << j;
  // F10 is also the built-in key of Show Framerate, command 40181. After the fill-in the key sends
  // Set State 0 instead.
  EXPECT_EQ(InputTranslateAccelerator(121, false, false, false, false), 40629);
}

TEST_F(InputTest, FrameAdvanceRepeatsAfterItsDelay) {
  ManualClock clock;
  clock.Now = 1000;
  SetClock(&clock);
  // The state is set directly, as though the key were held, so no poll is needed and the clock
  // alone decides the outcome.
  FrameAdvanceKeyState = 1;
  std::vector<int> frames;
  // Each pass moves the clock by 5. Ninety passes leave room for the first frame, the long wait
  // and several repeats.
  for (int tick = 0; tick < 90; ++tick) {
    if (InputFrameAdvancePressed()) frames.push_back(tick);
    clock.Now += 5;
  }
  FrameAdvanceKeyState = 0;
  EXPECT_EQ(InputFrameAdvancePressed(), 0);
  // The clock is a local of this test, so the global pointer must let go of it before the function
  // returns.
  SetClock(nullptr);
  // One frame at once, then nothing until tick 61 and one every five ticks.
  ASSERT_GE(frames.size(), 4u);
  EXPECT_EQ(frames[0], 0);
  EXPECT_EQ(frames[1] - frames[0], 64);
  EXPECT_EQ(frames[2] - frames[1], 5);
  EXPECT_EQ(frames[3] - frames[2], 5);
}

}  // namespace
