#include "host/input_keys.h"
#include "input_fixture.h"

namespace {

TEST_F(InputTest, KeyCodeNames) {
  struct Case {
    uint32_t code;
    const char* name;
  };
  const Case cases[] = {
      {0, "None"},          {1, "Escape"},         {11, "0"},           {40, "'\""},
      {43, "\\|"},          {86, "<>\\|"},         {85, "0x55"},        {156, "NumpadEnter"},
      {197, "Pause"},       {237, "MediaSelect"},  {255, "0xFF"},       {256, "0x100"},
      {0x1010, "Pad1Button1"}, {0x1081, "Pad1Povhat1Up"}, {0x1001, "Pad1Up"}, {0x1134, "Pad2Button37"},
      {0x1484, "Pad5Povhat1Left"}, {0x10B4, "Pad1Povhat4Left"}, {0x1085, "Pad1Povhat1unknown 0x5"},
      {0x100A, "Pad1ZLeft"}, {0x100B, "Pad1undefined 0xB"}, {0x1710, "Pad8Button1"},
  };
  for (const Case& c : cases) EXPECT_STREQ(InputKeyCodeName(c.code), c.name) << c.code;
  const Case vks[] = {{0, "None"},    {1, "LeftClick"}, {48, "0"},     {65, "A"},     {90, "Z"},
                      {112, "F1"},    {135, "F24"},     {220, "\\|"},  {222, "'\""},  {223, "OEM_8"},
                      {136, "0x88"},  {255, "0xFF"},    {96, "Numpad0"}, {165, "RAlt"}};
  for (const Case& c : vks) EXPECT_STREQ(InputVirtualKeyName(c.code), c.name) << c.code;
}

TEST_F(InputTest, EveryMappedHostKeyHasNamedCodes) {
  int keys = 0;
  for (int sc = 0; sc < kHostScancodeCount; ++sc) {
    if (uint8_t code = ScancodeToKeyCode(sc)) {
      ++keys;
      EXPECT_NE(KeyboardCodeName(code), nullptr) << "scancode " << sc << " code " << int(code);
    }
    if (uint8_t vk = ScancodeToVirtualKey(sc)) {
      // Media keys and two keys of national keyboards have virtual keys
      // without names of their own (they show as numbers).
      if ((vk < 166 || vk > 183) && vk != 193 && vk != 226) {
        EXPECT_NE(VirtualKeyOwnName(vk), nullptr) << "scancode " << sc << " vk " << int(vk);
      }
    }
  }
  EXPECT_GT(keys, 110);
  // Letters and digits follow the layout's character, the keypad its position.
  EXPECT_EQ(HostKeyToVirtualKey(20 /* Q position */, 'a'), 'A');
  EXPECT_EQ(HostKeyToVirtualKey(89 /* keypad 1 */, '1'), 97);
  EXPECT_EQ(HostKeyToVirtualKey(41 /* Escape */, 27), 27);
  EXPECT_EQ(ScancodeToKeyCode(-1), 0);
  EXPECT_EQ(ScancodeToKeyCode(kHostScancodeCount), 0);
}

TEST_F(InputTest, JoystickCodesPressedByTheirRules) {
  fake.joysticks = 2;
  ASSERT_EQ(InputInit(), 1);
  struct Case {
    void (*set)(JoystickState&);
    std::vector<uint32_t> pressed;  // among the codes checked below
  };
  const uint32_t checked[] = {0x1001, 0x1002, 0x1003, 0x1004, 0x1005, 0x1006, 0x1007, 0x1008, 0x1009, 0x100A,
                              0x1081, 0x1082, 0x1083, 0x1084, 0x1091, 0x1010, 0x102F, 0x1030, 0x107F, 0x1000,
                              0x1201, 0x1F10};
  const Case cases[] = {
      {[](JoystickState&) {}, {}},
      {[](JoystickState& s) { s.lY = -500; }, {}},
      {[](JoystickState& s) { s.lY = -501; }, {0x1001}},
      {[](JoystickState& s) { s.lY = 501; }, {0x1002}},
      {[](JoystickState& s) { s.lX = -1000; }, {0x1003}},
      {[](JoystickState& s) { s.lX = 1000; }, {0x1004}},
      {[](JoystickState& s) { s.lRx = 16383; }, {}},
      {[](JoystickState& s) { s.lRx = 16382; }, {0x1005}},
      {[](JoystickState& s) { s.lRx = 49152; }, {0x1006}},
      {[](JoystickState& s) { s.lRy = 0; }, {0x1007}},
      {[](JoystickState& s) { s.lRy = 65535; }, {0x1008}},
      {[](JoystickState& s) { s.lZ = 0; }, {0x1009}},
      {[](JoystickState& s) { s.lZ = 65535; }, {0x100A}},
      {[](JoystickState& s) { s.rgdwPOV[0] = 4500; }, {0x1081, 0x1082}},
      {[](JoystickState& s) { s.rgdwPOV[0] = 0; }, {0x1081}},
      {[](JoystickState& s) { s.rgdwPOV[0] = 31500; }, {0x1081, 0x1084}},
      {[](JoystickState& s) { s.rgdwPOV[0] = 18000; }, {0x1083}},
      {[](JoystickState& s) { s.rgdwPOV[1] = 0; }, {0x1091}},
      {[](JoystickState& s) { s.rgbButtons[0] = 0x80; }, {0x1010}},
      {[](JoystickState& s) { s.rgbButtons[31] = 1; }, {0x102F}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    fake.joy[0] = RestingJoystick();
    cases[i].set(fake.joy[0]);
    InputPoll();
    for (uint32_t code : checked) {
      bool expected = std::find(cases[i].pressed.begin(), cases[i].pressed.end(), code) != cases[i].pressed.end();
      EXPECT_EQ(InputKeyPressed(code), expected ? 1 : 0) << "case " << i << " code 0x" << std::hex << code;
    }
  }
  // Slot 1 is a second joystick; slots 2-7 and 8-15 are empty.
  fake.joy[1].rgbButtons[2] = 0x80;
  InputPoll();
  EXPECT_EQ(InputKeyPressed(0x1112), 1);
  EXPECT_EQ(InputKeyPressed(0x1212), 0);
  EXPECT_EQ(InputKeyPressed(0x1812), 0);
  // A joystick that cannot be read keeps its last state.
  fake.joyReadable[1] = false;
  fake.joy[1].rgbButtons[2] = 0;
  InputPoll();
  EXPECT_EQ(InputKeyPressed(0x1112), 1);
}

TEST_F(InputTest, OnlyEightJoysticksGetSlots) {
  fake.joysticks = 9;
  ASSERT_EQ(InputInit(), 1);
  EXPECT_EQ(InputDevices.JoystickCount, 8);
}

TEST_F(InputTest, FailuresOfTheDevices) {
  fake.openFails = true;
  EXPECT_EQ(InputInit(), 0);
  ASSERT_EQ(fake.messages.size(), 1u);
  EXPECT_EQ(fake.messages[0], "DirectInput failed ...You must have DirectX 5");
  fake.openFails = false;
  ASSERT_EQ(InputInit(), 1);
  fake.Key(28, true);
  InputPoll();
  EXPECT_EQ(InputKeyPressed(28), 1);
  fake.keyboardFails = true;  // an unreadable keyboard reads every key up
  InputPoll();
  EXPECT_EQ(InputKeyPressed(28), 0);
  InputEnd();
  InputEnd();  // twice is harmless
}

// Snapshot helpers for the capture.
struct Shot {
  InputSnapshot s{};
  Shot& Vk(int vk) { return s.VirtualKeys[vk] = 1, *this; }
  Shot& Key(int code) { return s.Keys[code] = 1, *this; }
  Shot& Mods(uint32_t m) { return s.Modifiers = m, *this; }
  Shot& Side(int index, uint8_t bits) { return s.Sides[index] = bits, *this; }
  Shot& Joy(int slot, int flag) { return s.JoystickFlags[slot][flag] = 1, *this; }
};

TEST_F(InputTest, CaptureSteps) {
  CapturedKey r{9, 9, 9};
  // Left Alt pressed alone: nothing until it is released, then scan code 56.
  Shot none, lalt, ralt;
  lalt.Vk(18).Vk(164).Key(56).Mods(kModAlt).Side(0, 1);
  ralt.Vk(18).Vk(165).Key(184).Mods(kModAlt).Side(0, 2);
  EXPECT_EQ(InputCaptureStep(none.s, lalt.s, true, r), 0);
  EXPECT_EQ(InputCaptureStep(lalt.s, none.s, true, r), 1);
  EXPECT_EQ(r.KeyCode, 56u);
  EXPECT_EQ(r.Modifiers | r.VirtualKey, 0u);
  EXPECT_EQ(InputCaptureStep(ralt.s, none.s, true, r), 1);
  EXPECT_EQ(r.KeyCode, 184u);
  // Ctrl, then A: virtual key 65 with modifier 2.
  Shot ctrl, ctrlA;
  ctrl.Vk(17).Vk(162).Key(29).Mods(kModCtrl).Side(1, 1);
  ctrlA = ctrl;
  ctrlA.Vk(65).Key(30);
  EXPECT_EQ(InputCaptureStep(ctrl.s, ctrlA.s, true, r), 1);
  EXPECT_EQ(r.Modifiers, kModCtrl);
  EXPECT_EQ(r.VirtualKey, 65u);
  EXPECT_EQ(r.KeyCode, 0u);
  // Pad mode: the scan code, modifiers included; a mouse click gives 0.
  EXPECT_EQ(InputCaptureStep(none.s, ctrl.s, false, r), 1);
  EXPECT_EQ(r.KeyCode, 29u);
  Shot click;
  click.Vk(1);
  EXPECT_EQ(InputCaptureStep(none.s, click.s, false, r), 1);
  EXPECT_EQ(r.KeyCode, 0u);
  // Two modifiers released together end the capture unchanged.
  Shot two;
  two.Mods(kModCtrl | kModShift);
  r = {7, 7, 7};
  EXPECT_EQ(InputCaptureStep(two.s, none.s, true, r), 2);
  EXPECT_EQ(r.KeyCode, 7u);
  // Both Shift keys: a modifier-only binding.
  Shot shifts;
  shifts.Mods(kModShift).Side(2, 3);
  EXPECT_EQ(InputCaptureStep(shifts.s, shifts.s, true, r), 1);
  EXPECT_EQ(r.Modifiers, kModShift);
  EXPECT_EQ(r.KeyCode | r.VirtualKey, 0u);
  // Joystick flags: axis left, hat 1 right, button 5, lZ high, on slot 3.
  struct Flag {
    int flag;
    uint32_t code;
  };
  for (Flag f : {Flag{2, 0x1303}, Flag{4 + 4 + 1, 0x1392}, Flag{20 + 5, 0x1315}, Flag{57, 0x130A}, Flag{52, 0x1305}}) {
    Shot j;
    j.Joy(3, f.flag);
    EXPECT_EQ(InputCaptureStep(none.s, j.s, true, r), 1) << f.flag;
    EXPECT_EQ(r.KeyCode, f.code) << f.flag;
  }
}

TEST_F(InputTest, CaptureKeepsPollingAndFiringHotkeys) {
  fake.joysticks = 1;
  ASSERT_EQ(InputInit(), 1);
  HotkeySetBinding(2, {0, 0, 0x1010});  // Pause on Pad1Button1: fires from the scan
  static int pumpCount;
  pumpCount = 0;
  fake.onPump = [](FakeInput& f) {
    ++pumpCount;
    // A hotkey held when the wait starts fires from the first poll's scan;
    // it is not a new press for the capture.
    if (pumpCount == 1) f.joy[0].rgbButtons[0] = 0x80;
    if (pumpCount == 8) f.Key(30, true);  // the key the user gives
  };
  EXPECT_EQ(InputCapturePadKey(), 30u);
  EXPECT_EQ(SentCommands(), std::vector<int>{40300});
  EXPECT_GE(fake.idles, 6);
  EXPECT_EQ(fake.discards, 1);
  // Devices that cannot be set up: a message, and no endless wait.
  InputEnd();
  fake.openFails = true;
  CapturedKey unchanged{4, 5, 6};
  EXPECT_EQ(InputCaptureHotkey(unchanged), 0);
  EXPECT_EQ(unchanged.KeyCode, 6u);
  EXPECT_EQ(fake.messages.back(), "I failed to initialize the input.");
  fake.openFails = false;
  ASSERT_EQ(InputInit(), 1);
  // A quit during the wait abandons the capture with the record unchanged.
  fake.onPump = [](FakeInput& f) { f.pumps = 20000; };
  CapturedKey r{1, 2, 3};
  EXPECT_EQ(InputCaptureHotkey(r), 0);
  EXPECT_EQ(r.KeyCode, 3u);
}

}  // namespace
