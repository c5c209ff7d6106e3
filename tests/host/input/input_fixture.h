// A scripted set of input devices and a clean input layer for every test.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/controller.h"
#include "host/main_loop.h"
#include "host/hotkeys.h"
#include "host/input.h"
#include "host/pads.h"
#include "host/update.h"

struct FakeInput : InputBackend {
  uint8_t keys[256] = {};
  uint8_t vks[256] = {};
  int joysticks = 0;
  JoystickState joy[kJoystickSlots] = {};
  bool joyReadable[kJoystickSlots] = {true, true, true, true, true, true, true, true};
  bool openFails = false;
  bool keyboardFails = false;
  int pumps = 0, idles = 0, discards = 0;
  // Called at every pump (scripts a capture's user).
  void (*onPump)(FakeInput& self) = nullptr;
  std::vector<std::string> messages;

  bool Open(bool) override { return !openFails; }
  void Close() override {}
  int JoystickCount() override { return joysticks; }
  bool Pump() override {
    ++pumps;
    if (onPump) onPump(*this);
    return pumps < 10000;  // a capture nobody answers ends as a quit
  }
  bool ReadKeyboard(uint8_t k[256], uint8_t v[256]) override {
    if (keyboardFails) return false;
    std::memcpy(k, keys, 256);
    std::memcpy(v, vks, 256);
    return true;
  }
  bool ReadJoystick(int slot, JoystickState& s) override {
    if (!joyReadable[slot]) return false;
    s = joy[slot];
    return true;
  }
  void DiscardPendingPresses() override { ++discards; }
  void Idle() override { ++idles; }
  void Message(const char* text, const char*) override { messages.emplace_back(text); }

  // Keyboard helpers: a scan code, a virtual key, the generic modifiers.
  void Key(uint32_t code, bool down) { keys[code] = down ? 0x80 : 0; }
  void Vk(uint32_t vk, bool down) { vks[vk] = down ? 1 : 0; }
  void ReleaseAll() {
    std::memset(keys, 0, sizeof keys);
    std::memset(vks, 0, sizeof vks);
  }
};

inline JoystickState RestingJoystick() {
  JoystickState s{};
  s.lZ = s.lRx = s.lRy = s.lRz = 32767;
  for (uint32_t& p : s.rgdwPOV) p = kHatCentred;
  return s;
}

// The input layer on fake devices: the default keys, a clean pad state,
// the hotkey table as built in.
inline void UseFakeDevices(FakeInput& fake) {
  InputEnd();
  InputHost = &fake;
  HotkeyResetTable();
  PadSetDefaultKeys();
  PadResetState();
  LeftRightEnabled = 0;
}

inline std::vector<int>& SentCommands() {
  static std::vector<int> sent;
  return sent;
}

class InputTest : public ::testing::Test {
 protected:
  FakeInput fake;
  void SetUp() override {
    for (auto& j : fake.joy) j = RestingJoystick();
    UseFakeDevices(fake);
    StateSelectType = 5;
    FrameAdvanceDelayFactor = 5;
    MainWindowFocused = 1;
    BackgroundInput = 0;
    FrameCount = LagCountTotal = 0;
    SentCommands().clear();
    HotkeySendCommand = [](int id) {
      SentCommands().push_back(id);
      return 0;
    };
    ResetPorts(1, 1);
    ASSERT_EQ(InputInit(), 1);
    InputBuildAccelerators();
  }
  void TearDown() override {
    InputEnd();
    InputHost = nullptr;
    HotkeySendCommand = nullptr;
  }
  // One frame's key poll with the auto-fire and auto-hold update after it.
  static void PollKeys() {
    InputPoll();
    InputUpdateAutoFire();
  }
  static void ResetPorts(uint32_t type1, uint32_t type2) {
    std::memset(&ControllerPortBlock, 0, sizeof ControllerPortBlock);
    ControllerPortBlock.Port1.DataLatch = ControllerPortBlock.Port2.DataLatch = 0x40;
    ControllerPortBlock.Port1.PadType = type1;
    ControllerPortBlock.Port2.PadType = type2;
    for (int pad = 0; pad < kPadCount; ++pad)
      for (int b = 0; b < kPadButtons; ++b) PadButtonWord(pad, b) = 1;
    BuildMultitapTable();
  }
  // The twelve words of a pad as a string of 0/1 in port-block order.
  static std::string Words(int pad) {
    std::string s;
    for (int b = 0; b < kPadButtons; ++b) s += static_cast<char>('0' + PadButtonWord(pad, b));
    return s;
  }
};
