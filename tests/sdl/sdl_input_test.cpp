/*
 * Drives the SDL input layer with made-up key events and virtual joysticks under SDL's dummy video
 * driver, and checks what the emulator side sees. A keyboard test pushes events with Key, empties
 * the queue with Drain, which hands key events to the accelerators, and then calls InputPoll or
 * InputUpdatePads before it reads key codes or pad words. A joystick test attaches a device, calls
 * InputInit again so that it is found, and sets controls through its own handle. Hotkey commands
 * end up in the shared vector sent, which SetUp clears along with the other global input state.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/controller.h"
#include "host/main_loop.h"
#include "host/hotkeys.h"
#include "host/input.h"
#include "host/platform/input_sdl.h"
#include "host/pads.h"

namespace {

// Command ids in the order they were sent. It lives at namespace scope so that the captureless
// lambda installed in SetUp can reach it.
std::vector<int> sent;

// SDL is started once for the whole suite, while SetUp rebuilds the global pad, hotkey and device
// state for each test. Tests can therefore change bindings or leave keys down without restoring
// them.
class SdlInputTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The hint has to precede SDL_Init, which chooses the video driver; with the dummy one no
    // display is needed.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  }
  static void TearDownTestSuite() { SDL_Quit(); }

  void SetUp() override {
    HotkeyResetTable();
    PadSetDefaultKeys();
    PadResetState();
    LeftRightEnabled = 0;
    MainWindowFocused = 1;
    BackgroundInput = 0;
    sent.clear();
    HotkeySendCommand = [](int id) {
      sent.push_back(id);
      return 0;
    };
    std::memset(&ControllerPortBlock, 0, sizeof ControllerPortBlock);
    ControllerPortBlock.Port1.PadType = ControllerPortBlock.Port2.PadType = 1;
    // Button words are active low: 1 is released, 0 is pressed. After the memset above, each
    // button would read as held.
    for (int pad = 0; pad < kPadCount; ++pad)
      for (int b = 0; b < kPadButtons; ++b) PadButtonWord(pad, b) = 1;
    InputUseSdl();
    ASSERT_EQ(InputInit(), 1);
    InputBuildAccelerators();
    Drain();
  }
  void TearDown() override {
    InputStopSdl();
    // Device indices move down as joysticks go: the last first.
    for (auto it = virtuals.rbegin(); it != virtuals.rend(); ++it) SDL_JoystickDetachVirtual(*it);
    virtuals.clear();
    Drain();
  }

  // Puts a key event into SDL's queue as the display server would.
  static void Key(SDL_Scancode sc, bool down, uint16_t mod = 0, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
    // The modifiers travel inside the event itself, so a test can send Ctrl+O without first
    // pushing a press of the Ctrl key.
    e.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
  }
  // Empties the queue as the main window's pump does, handing the key
  // events to the accelerators.
  static void Drain(bool uiHasKeyboard = false) {
    SDL_Event e;
    // Events other than keys are taken off the queue and dropped here. The window event of the
    // focus test thus never passes through InputSdlKeyEvent.
    while (SDL_PollEvent(&e))
      if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) InputSdlKeyEvent(e.key, uiHasKeyboard);
  }
  // Returns SDL's device index and notes it for TearDown. SetUp has already run InputInit by then,
  // so the caller has to run it again before the input code counts the new device. The check is an
  // EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
  int AttachJoystick(int axes, int buttons, int hats) {
    int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, axes, buttons, hats);
    EXPECT_GE(index, 0) << SDL_GetError();
    virtuals.push_back(index);
    return index;
  }
  std::vector<int> virtuals;
};

struct PadKey {
  int pad;
  SDL_Scancode sc;
  int button;
};
// Twelve keys for each of the two pads. The rows have to agree with what PadSetDefaultKeys
// installs in SetUp.
const PadKey kDefaultKeys[] = {
    {kPadP1, SDL_SCANCODE_UP, kBtnUp},      {kPadP1, SDL_SCANCODE_DOWN, kBtnDown},
    {kPadP1, SDL_SCANCODE_LEFT, kBtnLeft},  {kPadP1, SDL_SCANCODE_RIGHT, kBtnRight},
    {kPadP1, SDL_SCANCODE_RETURN, kBtnStart}, {kPadP1, SDL_SCANCODE_RSHIFT, kBtnMode},
    {kPadP1, SDL_SCANCODE_A, kBtnA},        {kPadP1, SDL_SCANCODE_S, kBtnB},
    {kPadP1, SDL_SCANCODE_D, kBtnC},        {kPadP1, SDL_SCANCODE_Z, kBtnX},
    {kPadP1, SDL_SCANCODE_X, kBtnY},        {kPadP1, SDL_SCANCODE_C, kBtnZ},
    {kPadP2, SDL_SCANCODE_Y, kBtnUp},       {kPadP2, SDL_SCANCODE_H, kBtnDown},
    {kPadP2, SDL_SCANCODE_G, kBtnLeft},     {kPadP2, SDL_SCANCODE_J, kBtnRight},
    {kPadP2, SDL_SCANCODE_U, kBtnStart},    {kPadP2, SDL_SCANCODE_T, kBtnMode},
    {kPadP2, SDL_SCANCODE_K, kBtnA},        {kPadP2, SDL_SCANCODE_L, kBtnB},
    {kPadP2, SDL_SCANCODE_M, kBtnC},        {kPadP2, SDL_SCANCODE_I, kBtnX},
    {kPadP2, SDL_SCANCODE_O, kBtnY},        {kPadP2, SDL_SCANCODE_P, kBtnZ},
};

// Joins a pad's button words into one string, so a single comparison covers the pressed button and
// all those that must stay released. With the button of index 2 held, twelve words give
// "110111111111".
std::string Words(int pad) {
  std::string s;
  for (int b = 0; b < kPadButtons; ++b) s += static_cast<char>('0' + PadButtonWord(pad, b));
  return s;
}

TEST_F(SdlInputTest, EachDefaultKeyEventReachesItsButtonWord) {
  for (const PadKey& k : kDefaultKeys) {
    Key(k.sc, true);
    Drain();
    InputUpdatePads();
    std::string expected(12, '1');
    expected[static_cast<size_t>(k.button)] = '0';
    EXPECT_EQ(Words(k.pad), expected) << SDL_GetScancodeName(k.sc);
    // The same key must not leak into the other pad. The expression 1 - k.pad relies on the two
    // pad constants being 0 and 1.
    EXPECT_EQ(Words(1 - k.pad), std::string(12, '1')) << SDL_GetScancodeName(k.sc);
    // Released before the next row, since each row expects exactly one zero in the string.
    Key(k.sc, false);
    Drain();
    InputUpdatePads();
    EXPECT_EQ(Words(k.pad), std::string(12, '1')) << SDL_GetScancodeName(k.sc);
  }
}

TEST_F(SdlInputTest, KeysMapToScanCodesAndVirtualKeys) {
  // One key under two numberings: code is what InputKeyPressed takes, vk is the index into
  // VirtualKeys. Keys with an extended scan code have 128 added, so keypad Enter is 28 + 128 =
  // 156. Its virtual key 13 is the one the main Enter key has too, so only the code tells them
  // apart.
  struct Case {
    SDL_Scancode sc;
    uint32_t code;
    uint32_t vk;
  };
  const Case cases[] = {
      {SDL_SCANCODE_ESCAPE, 1, 27},       {SDL_SCANCODE_GRAVE, 41, 192},     {SDL_SCANCODE_BACKSLASH, 43, 220},
      {SDL_SCANCODE_PAUSE, 197, 19},      {SDL_SCANCODE_KP_ENTER, 156, 13},  {SDL_SCANCODE_RCTRL, 157, 163},
      {SDL_SCANCODE_RALT, 184, 165},      {SDL_SCANCODE_LGUI, 219, 91},      {SDL_SCANCODE_F11, 87, 122},
      {SDL_SCANCODE_KP_DIVIDE, 181, 111}, {SDL_SCANCODE_NONUSBACKSLASH, 86, 226}, {SDL_SCANCODE_TAB, 15, 9},
      {SDL_SCANCODE_EQUALS, 13, 187},     {SDL_SCANCODE_MINUS, 12, 189},     {SDL_SCANCODE_KP_0, 82, 96},
  };
  for (const Case& c : cases) {
    Key(c.sc, true);
    Drain();
    InputPoll();
    EXPECT_EQ(InputKeyPressed(c.code), 1) << SDL_GetScancodeName(c.sc);
    EXPECT_EQ(InputDevices.VirtualKeys[c.vk], 1) << SDL_GetScancodeName(c.sc);
    Key(c.sc, false);
    Drain();
    InputPoll();
    EXPECT_EQ(InputKeyPressed(c.code), 0) << SDL_GetScancodeName(c.sc);
  }
  // The generic modifier keys follow either side.
  Key(SDL_SCANCODE_RSHIFT, true);
  Drain();
  InputPoll();
  EXPECT_EQ(InputDevices.VirtualKeys[16], 1);
  EXPECT_EQ(InputDevices.VirtualKeys[161], 1);
}

TEST_F(SdlInputTest, LosingTheFocusReleasesEverything) {
  Key(SDL_SCANCODE_RETURN, true);
  Drain();
  InputUpdatePads();
  EXPECT_EQ(ControllerPortBlock.Port1.Start, 0u);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  // No key-up event follows the press of Return, so the word can go back to 1 only through the
  // loss of focus.
  SDL_PushEvent(&e);
  Drain();
  InputUpdatePads();
  EXPECT_EQ(ControllerPortBlock.Port1.Start, 1u);
}

TEST_F(SdlInputTest, AcceleratorsFireOnKeyDownAndRepeatWithExactModifiers) {
  Key(SDL_SCANCODE_O, true, KMOD_LCTRL);
  Key(SDL_SCANCODE_O, true, KMOD_LCTRL, true);  // auto-repeat
  Key(SDL_SCANCODE_O, true, KMOD_LCTRL, true);
  Key(SDL_SCANCODE_O, false, KMOD_LCTRL);
  Drain();
  // One press and two repeats give three commands; the key-up adds none.
  EXPECT_EQ(sent, (std::vector<int>{40000, 40000, 40000}));
  sent.clear();
  Key(SDL_SCANCODE_O, true, KMOD_LCTRL | KMOD_RSHIFT);  // one modifier too many
  Key(SDL_SCANCODE_O, true, 0);                         // one too few
  Key(SDL_SCANCODE_RETURN, true, KMOD_RALT);            // Alt Enter
  Key(SDL_SCANCODE_1, true, KMOD_RCTRL);                // Set State 1, not Load State 1
  Key(SDL_SCANCODE_1, true, 0);                         // Load State 1
  Key(SDL_SCANCODE_F5, true, KMOD_SHIFT);               // Save State As...
  Drain();
  // Six presses give four commands, as the first two match no binding. A modifier counts from
  // either side: right Alt and right Ctrl match, and KMOD_SHIFT, which sets both Shift bits, still
  // counts as one Shift.
  EXPECT_EQ(sent, (std::vector<int>{40051, 40620, 40020, 40009}));
}

TEST_F(SdlInputTest, NoAcceleratorsWhileADialogHasTheKeyboard) {
  Key(SDL_SCANCODE_ESCAPE, true);
  Key(SDL_SCANCODE_O, true, KMOD_CTRL);
  Drain(true);
  InputPoll();
  EXPECT_TRUE(sent.empty());
  // Released and pressed again with the keyboard back: they fire.
  Key(SDL_SCANCODE_ESCAPE, false);
  Key(SDL_SCANCODE_ESCAPE, true);
  Drain(false);
  // Only Escape was pressed again, so the Ctrl+O swallowed earlier must not turn up late.
  EXPECT_EQ(sent, std::vector<int>{40300});
}

TEST_F(SdlInputTest, VirtualJoystickAxesHatsAndButtonsGiveTheirKeyCodes) {
  int index = AttachJoystick(6, 16, 2);
  ASSERT_EQ(InputInit(), 1);
  ASSERT_EQ(InputDevices.JoystickCount, 1);
  SDL_Joystick* j = SDL_JoystickOpen(index);  // a second handle to drive it
  ASSERT_NE(j, nullptr);
  struct Case {
    const char* what;
    void (*set)(SDL_Joystick*);
    std::vector<uint32_t> pressed;
  };
  // Each code in this list is read for each case, and those missing from the case's pressed list
  // must read 0. That also catches a control that sets a neighbour's code.
  const uint32_t checked[] = {0x1001, 0x1002, 0x1003, 0x1004, 0x1005, 0x1006, 0x1007, 0x1008, 0x1009,
                              0x100A, 0x1010, 0x1013, 0x101F, 0x1081, 0x1082, 0x1083, 0x1084, 0x1091, 0x1093};
  // Button codes are 0x1010 plus the button index, so index 15 gives 0x101F. Hat codes are 0x1081
  // plus 0x10 per hat plus 0 to 3 for up, right, down and left: the second hat pressed down gives
  // 0x1081 + 0x10 + 2 = 0x1093. A diagonal sets both of its directions. The axis values 15000 and
  // 20000 lie on either side of the point where a tilt counts as a press.
  const Case cases[] = {
      {"rest", [](SDL_Joystick*) {}, {}},
      {"stick up", [](SDL_Joystick* s) { SDL_JoystickSetVirtualAxis(s, 1, -32768); }, {0x1001}},
      {"stick down", [](SDL_Joystick* s) { SDL_JoystickSetVirtualAxis(s, 1, 32767); }, {0x1002}},
      {"stick left", [](SDL_Joystick* s) { SDL_JoystickSetVirtualAxis(s, 0, -32768); }, {0x1003}},
      {"stick right", [](SDL_Joystick* s) { SDL_JoystickSetVirtualAxis(s, 0, 20000); }, {0x1004}},
      {"small tilt", [](SDL_Joystick* s) { SDL_JoystickSetVirtualAxis(s, 0, 15000); }, {}},
      {"z low", [](SDL_Joystick* s) { SDL_JoystickSetVirtualAxis(s, 2, -32768); }, {0x1009}},
      {"z high", [](SDL_Joystick* s) { SDL_JoystickSetVirtualAxis(s, 2, 32767); }, {0x100A}},
      {"rx low", [](SDL_Joystick* s) { SDL_JoystickSetVirtualAxis(s, 3, -32768); }, {0x1005}},
      {"rx high", [](SDL_Joystick* s) { SDL_JoystickSetVirtualAxis(s, 3, 32767); }, {0x1006}},
      {"ry low", [](SDL_Joystick* s) { SDL_JoystickSetVirtualAxis(s, 4, -32768); }, {0x1007}},
      {"ry high", [](SDL_Joystick* s) { SDL_JoystickSetVirtualAxis(s, 4, 32767); }, {0x1008}},
      {"button 1", [](SDL_Joystick* s) { SDL_JoystickSetVirtualButton(s, 0, 1); }, {0x1010}},
      {"button 4", [](SDL_Joystick* s) { SDL_JoystickSetVirtualButton(s, 3, 1); }, {0x1013}},
      {"button 16", [](SDL_Joystick* s) { SDL_JoystickSetVirtualButton(s, 15, 1); }, {0x101F}},
      {"hat up", [](SDL_Joystick* s) { SDL_JoystickSetVirtualHat(s, 0, SDL_HAT_UP); }, {0x1081}},
      {"hat right-up", [](SDL_Joystick* s) { SDL_JoystickSetVirtualHat(s, 0, SDL_HAT_RIGHTUP); }, {0x1081, 0x1082}},
      {"hat down", [](SDL_Joystick* s) { SDL_JoystickSetVirtualHat(s, 0, SDL_HAT_DOWN); }, {0x1083}},
      {"hat left-down", [](SDL_Joystick* s) { SDL_JoystickSetVirtualHat(s, 0, SDL_HAT_LEFTDOWN); }, {0x1083, 0x1084}},
      {"hat 2 down", [](SDL_Joystick* s) { SDL_JoystickSetVirtualHat(s, 1, SDL_HAT_DOWN); }, {0x1093}},
  };
  // A virtual joystick keeps its values until they are set again, so without this the control of
  // one case would still be held in the next.
  auto rest = [&] {
    for (int a = 0; a < 6; ++a) SDL_JoystickSetVirtualAxis(j, a, 0);
    for (int b = 0; b < 16; ++b) SDL_JoystickSetVirtualButton(j, b, 0);
    for (int h = 0; h < 2; ++h) SDL_JoystickSetVirtualHat(j, h, SDL_HAT_CENTERED);
  };
  for (const Case& c : cases) {
    rest();
    c.set(j);
    // Nothing pumps events between the change and the checks, so the poll itself has to fetch the
    // new joystick state.
    InputPoll();
    for (uint32_t code : checked) {
      bool expected = std::find(c.pressed.begin(), c.pressed.end(), code) != c.pressed.end();
      EXPECT_EQ(InputKeyPressed(code), expected ? 1 : 0) << c.what << ": " << InputKeyCodeName(code);
    }
  }
  // The stick's X and Y run -1000..1000, the other axes 0..65535.
  rest();
  SDL_JoystickSetVirtualAxis(j, 0, -32768);
  SDL_JoystickSetVirtualAxis(j, 1, 32767);
  SDL_JoystickSetVirtualAxis(j, 5, 32767);
  InputPoll();
  // SDL's range of -32768 to 32767 is scaled for X and Y but shifted for the others: 32767 + 32768
  // = 65535.
  EXPECT_EQ(InputDevices.Joysticks[0].lX, -1000);
  EXPECT_EQ(InputDevices.Joysticks[0].lY, 1000);
  EXPECT_EQ(InputDevices.Joysticks[0].lRz, 65535);
  // The device has two hats, indexes 0 and 1; a slot with no hat behind it must read as centred.
  EXPECT_EQ(InputDevices.Joysticks[0].rgdwPOV[2], kHatCentred);
  // A pad button bound to a joystick button.
  rest();
  // This changes the shared key table; PadSetDefaultKeys in the next SetUp puts the default back.
  PadKeyConfig[kPadP1][kKeyStart] = 0x1013;
  SDL_JoystickSetVirtualButton(j, 3, 1);
  InputUpdatePads();
  EXPECT_EQ(ControllerPortBlock.Port1.Start, 0u);
  SDL_JoystickClose(j);
}

TEST_F(SdlInputTest, CaptureSeesJoystickControlsAsTheirCodes) {
  int index = AttachJoystick(6, 8, 1);
  ASSERT_EQ(InputInit(), 1);
  SDL_Joystick* j = SDL_JoystickOpen(index);
  ASSERT_NE(j, nullptr);
  struct Case {
    void (*set)(SDL_Joystick*);
    uint32_t code;
  };
  const Case cases[] = {
      {[](SDL_Joystick* s) { SDL_JoystickSetVirtualAxis(s, 0, 32767); }, 0x1004},
      {[](SDL_Joystick* s) { SDL_JoystickSetVirtualHat(s, 0, SDL_HAT_LEFT); }, 0x1084},
      {[](SDL_Joystick* s) { SDL_JoystickSetVirtualButton(s, 7, 1); }, 0x1017},
      {[](SDL_Joystick* s) { SDL_JoystickSetVirtualAxis(s, 4, -32768); }, 0x1007},
  };
  for (const Case& c : cases) {
    for (int a = 0; a < 6; ++a) SDL_JoystickSetVirtualAxis(j, a, 0);
    for (int b = 0; b < 8; ++b) SDL_JoystickSetVirtualButton(j, b, 0);
    SDL_JoystickSetVirtualHat(j, 0, SDL_HAT_CENTERED);
    // Polled at rest, so that the first snapshot holds no pressed control and the one set next is
    // the only difference between the two.
    InputPoll();
    InputSnapshot before, after;
    InputTakeSnapshot(before);
    c.set(j);
    InputPoll();
    InputTakeSnapshot(after);
    CapturedKey r;
    ASSERT_EQ(InputCaptureStep(before, after, false, r), 1) << std::hex << c.code;
    EXPECT_EQ(r.KeyCode, c.code) << InputKeyCodeName(c.code);
  }
  SDL_JoystickClose(j);
}

TEST_F(SdlInputTest, AtMostEightJoysticks) {
  for (int i = 0; i < 9; ++i) AttachJoystick(2, 4, 0);
  ASSERT_EQ(InputInit(), 1);
  // Nine devices are attached; the ninth is left out, and index 7 is the last slot in use.
  EXPECT_EQ(InputDevices.JoystickCount, 8);
  EXPECT_EQ(InputDevices.JoystickPresent[7], 1);
}

TEST_F(SdlInputTest, JoystickHotkeysFireFromTheScanAndKeyCaptureKeepsPumping) {
  int index = AttachJoystick(2, 4, 0);
  ASSERT_EQ(InputInit(), 1);
  SDL_Joystick* j = SDL_JoystickOpen(index);
  HotkeySetBinding(2, {0, 0, 0x1011});  // Pause on Pad1Button2
  SDL_JoystickSetVirtualButton(j, 1, 1);
  InputPoll();
  InputPoll();
  // Two polls with the button held give one command: a joystick hotkey fires on the press and does
  // not repeat like a key.
  EXPECT_EQ(sent, std::vector<int>{40300});
  SDL_JoystickSetVirtualButton(j, 1, 0);
  // A key event waiting in the queue is what the capture gets: it pumps
  // events itself.
  Key(SDL_SCANCODE_F, true);
  // The capture's first poll only takes the previous state, so the key
  // must come after it: a timer pushes it shortly after the wait begins.
  Drain();
  Key(SDL_SCANCODE_F, false);
  Drain();
  // Started before the capture, because InputCaptureHotkey does not return until it has a key. SDL
  // runs the callback on another thread, so it does no more than push an event, which SDL allows
  // from any thread. Returning 0 makes the timer fire once.
  SDL_TimerID timer = SDL_AddTimer(
      30,
      [](Uint32, void*) -> Uint32 {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = SDL_SCANCODE_G;
        e.key.keysym.sym = SDLK_g;
        SDL_PushEvent(&e);
        return 0;
      },
      nullptr);
  CapturedKey r;
  ASSERT_EQ(InputCaptureHotkey(r), 1);
  SDL_RemoveTimer(timer);
  // Virtual keys of letters are the capital's character code, 71 here, whereas SDLK_g is the small
  // letter, 103.
  EXPECT_EQ(r.VirtualKey, 'G');
  EXPECT_EQ(r.Modifiers, 0u);
  // The captured key's press does not stay in the queue.
  SDL_PumpEvents();
  // With a null buffer SDL_PeepEvents only counts the matching events and leaves them in the
  // queue.
  EXPECT_EQ(SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYDOWN), 0);
  SDL_JoystickClose(j);
}

}  // namespace
