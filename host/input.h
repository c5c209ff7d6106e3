// The host input devices: the system keyboard and up to eight joysticks,
// read once per main-loop pass into plain state records, and the one 32-bit
// key code (InputKeyCode) that pads, hotkeys and scripts use for keyboard
// keys, joystick axes, buttons and hat directions alike:
//   0                              no key
//   1-255                          a keyboard scan code
//   0x1000 + (slot << 8) + control a joystick control of slot 0-7
// Joystick controls: 1-10 axes (up, down, left, right, RLeft, RRight, RUp,
// RDown, ZRight, ZLeft), 0x10 + n button n (0-31), 0x80 + (hat << 4) + dir
// hat 0-3 direction 1 up, 2 right, 3 down, 4 left.
//
// The devices themselves are read through an InputBackend that the platform
// installs (SDL in the program, fakes in tests); everything here is
// platform-free.
#pragma once
#include <cstdint>

using InputKeyCode = uint32_t;

constexpr int kJoystickSlots = 8;
constexpr uint32_t kHatCentred = 0xFFFFFFFFu;

// One joystick's state in the usual 80-byte joystick layout: X and Y run
// -1000..1000, the other axes and the sliders 0..65535, hats in hundredths of
// a degree (kHatCentred when centred), buttons non-zero when pressed.
struct JoystickState {
  int32_t lX, lY, lZ, lRx, lRy, lRz;
  int32_t rglSlider[2];
  uint32_t rgdwPOV[4];
  uint8_t rgbButtons[32];
};
static_assert(sizeof(JoystickState) == 80);

struct InputDevicesRecord {
  int Ready;                  // set up (InputInit succeeded, no InputEnd since)
  uint8_t Keyboard[256];      // per scan code, bit 7 set while the key is down
  uint8_t VirtualKeys[256];   // per virtual key (mouse buttons 1-6 included), 1 while down
  int JoystickCount;          // slots handed out, 0-8
  int JoystickPresent[kJoystickSlots];
  JoystickState Joysticks[kJoystickSlots];
};
extern InputDevicesRecord InputDevices;

// The devices as the platform gives them.
struct InputBackend {
  virtual ~InputBackend() = default;
  // Opens the keyboard and the attached joysticks (at most eight; the first
  // ones in the platform's order). False when input cannot be had at all.
  virtual bool Open(bool background) = 0;
  virtual void Close() = 0;
  // Number of joysticks opened; they take slots 0 .. count-1.
  virtual int JoystickCount() = 0;
  // Lets the platform take in what happened since the last call (events);
  // false when the user asked to quit meanwhile.
  virtual bool Pump() = 0;
  // Current keyboard (scan-code bytes, bit 7 = down) and virtual keys (1 =
  // down). False when the keyboard could not be read.
  virtual bool ReadKeyboard(uint8_t keys[256], uint8_t virtualKeys[256]) = 0;
  // Current state of a joystick slot; false when it cannot be read.
  virtual bool ReadJoystick(int slot, JoystickState& state) = 0;
  // Forgets pending key presses and mouse clicks (after a capture, so that
  // the captured key does not act on the dialog).
  virtual void DiscardPendingPresses() = 0;
  // Waits a moment between capture polls.
  virtual void Idle() = 0;
  // A message box for the user.
  virtual void Message(const char* text, const char* caption) = 0;
};
extern InputBackend* InputHost;

// Sets the devices up (a second call replaces the first). 1 on success, 0
// on failure. Without a backend there are no devices and the result is 1.
int InputInit();
// Releases everything; safe when nothing is set up.
void InputEnd();
// Reads the keyboard and every joystick, then scans the hotkeys. While the
// main window does not have the focus and "Allow Background Input" is off,
// every key and control reads as released.
void InputPoll();
// Reads the devices only (no hotkey scan).
void InputReadDevices();
// 1 when the code is pressed in the states of the last poll.
int InputKeyPressed(InputKeyCode code);

// Display names. Each text stays valid until the next call of the same kind.
const char* InputKeyCodeName(InputKeyCode code);
const char* InputVirtualKeyName(uint32_t vk);

// Modifier bits of hotkey-style records.
constexpr uint32_t kModAlt = 1, kModCtrl = 2, kModShift = 4, kModWin = 8;

// The result of a capture: {modifiers, virtual key, key code}.
struct CapturedKey {
  uint32_t Modifiers = 0;
  uint32_t VirtualKey = 0;
  uint32_t KeyCode = 0;
};

// What the capture compares between two polls.
struct InputSnapshot {
  uint8_t VirtualKeys[256];
  uint8_t Keys[256];
  uint32_t Modifiers;     // 1 Alt, 2 Ctrl, 4 Shift, 8 Win
  uint8_t Sides[4];       // per Alt, Ctrl, Shift, Win: bit 0 left down, bit 1 right down
  uint8_t JoystickFlags[kJoystickSlots][58];
};
void InputTakeSnapshot(InputSnapshot& snapshot);
// One comparison step of the capture. 0: nothing new yet; 1: record filled;
// 2: the capture ends with the record unchanged.
int InputCaptureStep(const InputSnapshot& previous, const InputSnapshot& current, bool hotkeyMode,
                     CapturedKey& record);
// Waits for the next control the user presses (polling keeps the hotkeys
// firing and the platform's events flowing). Returns 0 when the wait was
// abandoned because the user asked to quit, else 1.
int InputCaptureKey(CapturedKey& record, bool hotkeyMode);
// Called on every poll while a capture waits, so that the interface keeps
// drawing (the prompt of the dialog that waits); null draws nothing.
extern void (*InputCaptureRedraw)();
// The hotkey dialog's capture (sets input up first when needed).
int InputCaptureHotkey(CapturedKey& record);
// The pad dialog's capture: the key code only (0 after a mouse click).
InputKeyCode InputCapturePadKey();

// Services of the input layer used by the loop.
struct MainLoopInput {
  bool (*FrameAdvancePressed)() = nullptr;  // the frame-advance key asks for a step
  bool (*FrameAdvanceKeyDown)() = nullptr;  // the frame-advance key is held
  bool (*FastForwardKeyDown)() = nullptr;   // the fast-forward key is held
  void (*UpdateAutoFire)() = nullptr;
  void (*Poll)() = nullptr;
};
extern MainLoopInput LoopInput;
