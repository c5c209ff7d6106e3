#include "host/ini_file.h"
#include "input_fixture.h"

namespace {

struct DefaultKey {
  int pad;
  uint32_t code;
  int button;
};
// The default keyboard bindings of both players, in port-block button order.
const DefaultKey kDefaults[] = {
    {kPadP1, 200, kBtnUp},    {kPadP1, 208, kBtnDown}, {kPadP1, 203, kBtnLeft}, {kPadP1, 205, kBtnRight},
    {kPadP1, 28, kBtnStart},  {kPadP1, 54, kBtnMode},  {kPadP1, 30, kBtnA},     {kPadP1, 31, kBtnB},
    {kPadP1, 32, kBtnC},      {kPadP1, 44, kBtnX},     {kPadP1, 45, kBtnY},     {kPadP1, 46, kBtnZ},
    {kPadP2, 21, kBtnUp},     {kPadP2, 35, kBtnDown},  {kPadP2, 34, kBtnLeft},  {kPadP2, 36, kBtnRight},
    {kPadP2, 22, kBtnStart},  {kPadP2, 20, kBtnMode},  {kPadP2, 37, kBtnA},     {kPadP2, 38, kBtnB},
    {kPadP2, 50, kBtnC},      {kPadP2, 23, kBtnX},     {kPadP2, 24, kBtnY},     {kPadP2, 25, kBtnZ},
};

TEST_F(InputTest, EveryDefaultKeyPressesItsButtonOnItsPadOnly) {
  ResetPorts(1, 1);  // six-button pads, so that Mode, X, Y and Z count
  for (const DefaultKey& k : kDefaults) {
    fake.ReleaseAll();
    InputUpdatePads();
    fake.Key(k.code, true);
    InputUpdatePads();
    std::string expected(12, '1');
    expected[static_cast<size_t>(k.button)] = '0';
    EXPECT_EQ(Words(k.pad), expected) << "key " << k.code;
    EXPECT_EQ(Words(k.pad == kPadP1 ? kPadP2 : kPadP1), std::string(12, '1')) << "key " << k.code;
  }
}

TEST_F(InputTest, ThreeButtonPadsReadModeXYZReleased) {
  ResetPorts(0, 0);
  for (uint32_t code : {54u, 44u, 45u, 46u}) fake.Key(code, true);
  fake.Key(30, true);
  InputUpdatePads();
  EXPECT_EQ(Words(kPadP1), "111111011111");  // A pressed, Mode/X/Y/Z released
}

TEST_F(InputTest, TeamplayerPadsFollowTheirKeysOnlyWithTheTeamplayerBit) {
  // Bind Start of every multitap pad to its own key.
  const uint32_t keys[6] = {2, 3, 4, 5, 6, 7};
  for (int i = 0; i < 6; ++i) PadKeyConfig[kPadP1B + i][kKeyStart] = keys[i];
  for (uint32_t k : keys) fake.Key(k, true);
  InputUpdatePads();
  for (int i = 0; i < 6; ++i) EXPECT_EQ(ControllerPortBlock.Pads[i].Start, 1u) << "no teamplayer, pad " << i;
  ResetPorts(0x10, 0);  // teamplayer on port 1 only
  InputUpdatePads();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ControllerPortBlock.Pads[i].Start, 0u) << "port 1 slot " << i;
  for (int i = 3; i < 6; ++i) EXPECT_EQ(ControllerPortBlock.Pads[i].Start, 1u) << "port 2 slot " << i;
  ResetPorts(0x10, 0x10);
  InputUpdatePads();
  for (int i = 0; i < 6; ++i) EXPECT_EQ(ControllerPortBlock.Pads[i].Start, 0u) << "slot " << i;
}

TEST_F(InputTest, PressedStartReachesTheGameThroughThePortRead) {
  ResetPorts(0, 0);
  InputUpdatePads();
  WriteControllerPort1(0x00);  // TH low: 0 0 Start A 0 0 D U
  EXPECT_EQ(ReadControllerPort1(), 0x33u);
  fake.Key(28, true);  // Enter: P1 Start
  InputUpdatePads();
  EXPECT_EQ(ReadControllerPort1(), 0x13u);
  fake.Key(22, true);  // U: P2 Start
  InputUpdatePads();
  WriteControllerPort2(0x00);
  EXPECT_EQ(ReadControllerPort2(), 0x13u);
}

TEST_F(InputTest, OppositeDirectionsWithTheOptionOff) {
  auto lr = [] { return std::string{char('0' + ControllerPortBlock.Port1.Left), char('0' + ControllerPortBlock.Port1.Right)}; };
  fake.Key(203, true);  // hold Left
  InputUpdatePads();
  EXPECT_EQ(lr(), "01");
  fake.Key(205, true);  // then also Right: the newer one wins
  InputUpdatePads();
  EXPECT_EQ(lr(), "10");
  InputUpdatePads();  // both still held: the outcome of the conflict stays
  EXPECT_EQ(lr(), "10");
  fake.Key(205, false);  // release Right: Left reads pressed again
  InputUpdatePads();
  EXPECT_EQ(lr(), "01");
  fake.ReleaseAll();
  InputUpdatePads();
  fake.Key(203, true);  // both in the same update: neither
  fake.Key(205, true);
  InputUpdatePads();
  EXPECT_EQ(lr(), "11");
  // Up and Down follow the same rule.
  fake.ReleaseAll();
  InputUpdatePads();
  fake.Key(208, true);
  InputUpdatePads();
  fake.Key(200, true);
  InputUpdatePads();
  EXPECT_EQ(ControllerPortBlock.Port1.Up, 0u);
  EXPECT_EQ(ControllerPortBlock.Port1.Down, 1u);
}

TEST_F(InputTest, OppositeDirectionsWithTheOptionOn) {
  LeftRightEnabled = 1;
  fake.Key(203, true);
  fake.Key(205, true);
  fake.Key(200, true);
  fake.Key(208, true);
  InputUpdatePads();
  EXPECT_EQ(Words(kPadP1).substr(0, 4), "0000");
}

TEST_F(InputTest, AutoFireAlternatesFromThePressAndRepeatsOverALagFrame) {
  // The Auto-Fire modifier is key 59 (F1) alone; A is pressed while it is held.
  HotkeySetBinding(11, {0, 0, 59});
  fake.Key(59, true);
  PollKeys();
  fake.Key(30, true);
  PollKeys();
  fake.ReleaseAll();
  PollKeys();
  // Frames: A's key is up; auto-fire presses it on every other frame.
  std::string seen;
  for (int frame = 0; frame < 6; ++frame) {
    InputUpdatePads();
    seen += static_cast<char>('0' + ControllerPortBlock.Port1.A);
    ++FrameCount;
    if (frame == 2) ++LagCountTotal;  // a lag frame: the phase repeats
  }
  EXPECT_EQ(seen, "010010");
  // Pressing A again with the modifier switches auto-fire off.
  fake.Key(59, true);
  fake.Key(30, true);
  PollKeys();
  fake.ReleaseAll();
  PollKeys();
  InputUpdatePads();
  EXPECT_EQ(ControllerPortBlock.Port1.A, 1u);
}

TEST_F(InputTest, AutoHoldInvertsTheKeyAndTheClearKeyEndsIt) {
  HotkeySetBinding(12, {0, 0, 60});  // Auto-Hold Modifier: F2
  HotkeySetBinding(13, {0, 0, 61});  // Clear: F3
  fake.Key(60, true);
  PollKeys();
  fake.Key(28, true);  // Start
  PollKeys();
  fake.ReleaseAll();
  InputUpdatePads();
  EXPECT_EQ(ControllerPortBlock.Port1.Start, 0u) << "held while its key is up";
  fake.Key(28, true);
  InputUpdatePads();
  EXPECT_EQ(ControllerPortBlock.Port1.Start, 1u) << "released while its key is down";
  fake.ReleaseAll();
  fake.Key(61, true);
  PollKeys();
  fake.ReleaseAll();
  InputUpdatePads();
  EXPECT_EQ(ControllerPortBlock.Port1.Start, 1u);
}

TEST_F(InputTest, PackedInputLayout) {
  ResetPorts(0x11, 1);
  struct Case {
    int pad, button, bit;
  };
  const Case cases[] = {
      {kPadP1, kBtnUp, 0},    {kPadP1, kBtnDown, 1},   {kPadP1, kBtnLeft, 2},  {kPadP1, kBtnRight, 3},
      {kPadP1, kBtnA, 4},     {kPadP1, kBtnB, 5},      {kPadP1, kBtnC, 6},     {kPadP1, kBtnStart, 7},
      {kPadP1B, kBtnUp, 8},   {kPadP1B, kBtnStart, 15}, {kPadP1C, kBtnA, 20},  {kPadP2, kBtnUp, 24},
      {kPadP2, kBtnStart, 31}, {kPadP1, kBtnX, 32},     {kPadP1, kBtnY, 33},    {kPadP1, kBtnZ, 34},
      {kPadP1, kBtnMode, 35}, {kPadP2, kBtnX, 36},     {kPadP2, kBtnZ, 38},    {kPadP2, kBtnMode, 39},
  };
  EXPECT_EQ(InputPackPads(), ~0ull);
  for (const Case& c : cases) {
    PadButtonWord(c.pad, c.button) = 0;
    EXPECT_EQ(InputPackPads(), ~(1ull << c.bit)) << "bit " << c.bit;
    PadButtonWord(c.pad, c.button) = 1;
    // Unpacking writes exactly that word.
    InputUnpackPads(static_cast<uint32_t>(~(1ull << c.bit)), static_cast<uint32_t>(~(1ull << c.bit) >> 32));
    EXPECT_EQ(PadButtonWord(c.pad, c.button), 0u) << "bit " << c.bit;
    InputUnpackPads(~0u, ~0u);
  }
  // Not in the word: P1D, P2B-P2D, and X/Y/Z/Mode of P1B and P1C.
  PadButtonWord(kPadP1D, kBtnA) = 0;
  PadButtonWord(kPadP2B, kBtnA) = 0;
  PadButtonWord(kPadP1B, kBtnX) = 0;
  EXPECT_EQ(InputPackPads(), ~0ull);
}

TEST_F(InputTest, ScriptOverridesFullAndMasked) {
  // Full masks replace everything.
  InputSetScriptOverride(0xFFFFFF7Eu, 0x0u, ~0u, ~0u);
  uint64_t packed = InputUpdatePads();
  EXPECT_EQ(ControllerPortBlock.Port1.Up, 0u);
  EXPECT_EQ(ControllerPortBlock.Port1.Start, 0u);
  EXPECT_EQ(ControllerPortBlock.Port1.X, 0u);
  EXPECT_EQ(packed & 0xFFFFFFFFFFull, 0x00FFFFFF7Eull);
  EXPECT_EQ(ScriptInputOverride.Pending, 0);
  // A masked override changes only its bits; the keys make the rest.
  fake.Key(30, true);                        // A by key
  InputSetScriptOverride(0, 0, 0x80u, 0u);   // Start by script
  packed = InputUpdatePads();
  EXPECT_EQ(ControllerPortBlock.Port1.A, 0u);
  EXPECT_EQ(ControllerPortBlock.Port1.Start, 0u);
  EXPECT_EQ(ControllerPortBlock.Port1.Up, 1u);
  EXPECT_EQ(LastPackedInput, packed);
  // Consumed: the next frame is the keys alone.
  InputUpdatePads();
  EXPECT_EQ(ControllerPortBlock.Port1.Start, 1u);
}

TEST_F(InputTest, PhysicalPadsIgnoreTypesAndOptions) {
  ResetPorts(0, 0);
  fake.Key(203, true);
  fake.Key(205, true);
  fake.Key(44, true);  // X of a three-button pad
  uint64_t v = InputReadPhysicalPads();
  EXPECT_EQ((v >> 2) & 3, 0u) << "left and right both pressed";
  EXPECT_EQ((v >> 32) & 1, 0u) << "X pressed";
  EXPECT_EQ(ControllerPortBlock.Port1.Left, 1u) << "the port block is not written";
}

TEST_F(InputTest, NetplayBytes) {
  ResetPorts(1, 1);
  fake.Key(200, true);  // Up and Down: Up wins
  fake.Key(208, true);
  fake.Key(28, true);   // Start
  fake.Key(44, true);   // X
  NetplayReadLocalPad();
  EXPECT_EQ(NetplayInputBytes[0], 0x77u);  // Start 0, A B C 1, Up 0, Down 1, Left Right 1
  EXPECT_EQ(NetplayInputBytes[1] & 0x0F, 0x0Bu);
  // Three players: player 3 drives P1C, P2 is not written.
  ResetPorts(0x10, 0);
  NetplayInputBytes[4] = 0x7F;  // player 3 presses Start
  NetplayInputBytes[2] = 0xFF;
  ControllerPortBlock.Port2.Start = 0;
  NetplayApplyInputs(3);
  EXPECT_EQ(ControllerPortBlock.Pads[1].Start, 0u);
  EXPECT_EQ(ControllerPortBlock.Port2.Start, 0u) << "untouched";
}

TEST_F(InputTest, ButtonWordsAreAlwaysZeroOrOne) {
  ControllerPortBlock.Port1.A = 7;
  ControllerPortBlock.Pads[5].Z = 0x80000000u;  // a skipped pad as well
  InputUpdatePads();
  EXPECT_EQ(ControllerPortBlock.Port1.A, 1u);
  EXPECT_EQ(ControllerPortBlock.Pads[5].Z, 1u);
}

TEST_F(InputTest, NoInputWithoutFocusUnlessBackgroundInputIsAllowed) {
  fake.Key(28, true);
  MainWindowFocused = 0;
  InputUpdatePads();
  EXPECT_EQ(ControllerPortBlock.Port1.Start, 1u);
  BackgroundInput = 1;
  InputUpdatePads();
  EXPECT_EQ(ControllerPortBlock.Port1.Start, 0u);
}

TEST_F(InputTest, IniKeysOfThePads) {
  EXPECT_EQ(PadIniKey(kPadP1, kKeyUp), "P1.Up");
  EXPECT_EQ(PadIniKey(kPadP2B, kKeyMode), "P2B.Mode");
  EXPECT_EQ(PadTypeIniKey(kPadP1D), "P1D.Type");
  EXPECT_EQ(PadIniKey(9, 0), "");
  EXPECT_STREQ(InputPadName(5), "Player 2-B");
  EXPECT_STREQ(InputPadName(8), "Invalid Player");
  EXPECT_STREQ(InputButtonName(40414), "Start");
  EXPECT_STREQ(InputButtonName(40418), "Mode");
}

}  // namespace

namespace {

TEST_F(InputTest, PadKeysAndTypesThroughTheConfigurationFile) {
  IniFile ini;
  PadKeyConfig[kPadP1B][kKeyA] = 0x1013;
  LeftRightEnabled = 1;
  ResetPorts(0x11, 0);
  ControllerPortBlock.Pads[0].PadType = 1;
  PadSaveKeys(ini);
  EXPECT_EQ(ini.GetInt("Input", "P1.Up", -1), 200);
  EXPECT_EQ(ini.GetInt("Input", "P2.Start", -1), 22);
  EXPECT_EQ(ini.GetInt("Input", "P1B.A", -1), 0x1013);
  EXPECT_EQ(ini.GetInt("Input", "P2D.Z", -1), 0);
  EXPECT_EQ(ini.GetInt("Input", "P1.Type", -1), 0x11);
  EXPECT_EQ(ini.GetInt("Input", "P1B.Type", -1), 1);
  EXPECT_EQ(ini.GetInt("Input", "LeftRightEnabled", -1), 1);
  // The file order: pads P1, P1B, P1C, P1D, P2 ...; buttons Up .. Z.
  auto keys = ini.Keys("Input");
  ASSERT_GE(keys.size(), 3u);
  EXPECT_EQ(keys[1], "P1.Type");
  EXPECT_EQ(keys[2], "P1.Up");
  EXPECT_EQ(keys[6], "P1.Start");
  EXPECT_EQ(keys[10], "P1.Mode");
  EXPECT_EQ(keys[15], "P1B.Up");
  // Reading back, with out-of-range types masked to what the ports know.
  PadSetDefaultKeys();
  LeftRightEnabled = 0;
  ini.SetInt("Input", "P2.Type", 0xFF);
  ini.SetInt("Input", "P2C.Type", 7);
  ini.SetString("Input", "P1.Start", "59");
  PadLoadKeys(ini);
  EXPECT_EQ(PadKeyConfig[kPadP1B][kKeyA], 0x1013u);
  EXPECT_EQ(PadKeyConfig[kPadP1][kKeyStart], 59u);
  EXPECT_EQ(LeftRightEnabled, 1);
  EXPECT_EQ(ControllerPortBlock.Port1.PadType, 0x11u);
  EXPECT_EQ(ControllerPortBlock.Port2.PadType, 0x11u);
  EXPECT_EQ(ControllerPortBlock.Pads[4].PadType, 1u);
  // Missing keys keep what the pads had.
  IniFile empty;
  PadLoadKeys(empty);
  EXPECT_EQ(PadKeyConfig[kPadP1][kKeyStart], 59u);
  EXPECT_EQ(ControllerPortBlock.Port1.PadType, 1u) << "the default type";
}

}  // namespace
