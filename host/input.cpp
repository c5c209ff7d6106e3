/*
 * Holds the current state of keyboard and joysticks in one shared record, InputDevices, and
 * answers questions about it. InputInit opens the backend and marks the record ready; after that
 * InputPoll refreshes it and scans the hotkeys. InputKeyPressed and the snapshots read the record
 * and not the devices, so their answers are as old as the last poll. Capturing a key compares the
 * snapshots of two successive polls and reports what is newly pressed or released. InputHost has
 * to be set before InputInit for any device to be opened.
 */
#include "host/input.h"

#include <cstdio>
#include <cstring>

#include "host/run_state.h"
#include "host/hotkeys.h"
#include "host/input_keys.h"
#include "host/pads.h"

// Zero at program start, so Ready is 0 and the InputEnd call inside the first InputInit returns at
// once.
InputDevicesRecord InputDevices;
InputBackend* InputHost;

// Its pointers are null until InputInit installs the hooks.
MainLoopInput LoopInput;

namespace {

void ClearKeyboard() {
  std::memset(InputDevices.Keyboard, 0, sizeof InputDevices.Keyboard);
  std::memset(InputDevices.VirtualKeys, 0, sizeof InputDevices.VirtualKeys);
}

void NeutralJoystick(JoystickState& s) {
  std::memset(&s, 0, sizeof s);
  // 32767 is the middle of the 0..65535 range. Left at zero, these axes would fall below the 16383
  // threshold and read as pressed.
  s.lZ = s.lRx = s.lRy = s.lRz = 32767;
  s.rglSlider[0] = s.rglSlider[1] = 32767;
  // Zero is the angle for up, so a released hat needs the centred value.
  for (uint32_t& pov : s.rgdwPOV) pov = kHatCentred;
}

// Each direction spans 135 degrees, so neighbours overlap and a diagonal presses both: 4500 is up
// and right, 9000 is right alone. Up wraps through zero, hence its "or".
bool HatPressed(uint32_t v, uint32_t dir) {
  // Must come first: the centred value is a huge number that would pass the ">= 29250" test for
  // up.
  if (v == kHatCentred) return false;
  switch (dir) {
    case 1: return v >= 29250 || v <= 6750;
    case 2: return v >= 2250 && v <= 15750;
    case 3: return v >= 11250 && v <= 24750;
    case 4: return v >= 20250 && v <= 33750;
    default: return false;
  }
}

// X and Y are centred on zero and count from beyond half way; the others are centred on 32767 and
// count in the outer quarters of their range.
bool AxisPressed(const JoystickState& s, uint32_t c) {
  switch (c) {
    case 1: return s.lY < -500;
    case 2: return s.lY > 500;
    case 3: return s.lX < -500;
    case 4: return s.lX > 500;
    case 5: return s.lRx < 16383;
    case 6: return s.lRx > 49151;
    case 7: return s.lRy < 16383;
    case 8: return s.lRy > 49151;
    case 9: return s.lZ < 16383;
    case 10: return s.lZ > 49151;
    default: return false;
  }
}

bool FrameAdvanceStep() { return InputFrameAdvancePressed() != 0; }
bool FrameAdvanceDown() { return FrameAdvanceKeyState != 0; }
bool FastForwardDown() { return FastForwardKeyState != 0; }

// What the main loop asks of the input layer.
void InstallLoopHooks() {
  LoopInput.Poll = InputPoll;
  LoopInput.UpdateAutoFire = InputUpdateAutoFire;
  LoopInput.FrameAdvancePressed = FrameAdvanceStep;
  LoopInput.FrameAdvanceKeyDown = FrameAdvanceDown;
  LoopInput.FastForwardKeyDown = FastForwardDown;
}

}  // namespace

int InputInit() {
  // Closes the devices of an earlier call before new ones are opened, and leaves Ready at 0 if the
  // open below fails.
  InputEnd();
  InstallLoopHooks();
  HotkeyTakeDefaultCopy();
  ClearKeyboard();
  for (int i = 0; i < kJoystickSlots; ++i) {
    InputDevices.JoystickPresent[i] = 0;
    NeutralJoystick(InputDevices.Joysticks[i]);
  }
  InputDevices.JoystickCount = 0;
  // Without a backend the layer still counts as ready; InputReadDevices then reports an empty
  // keyboard.
  if (!InputHost) {
    InputDevices.Ready = 1;
    return 1;
  }
  if (!InputHost->Open(BackgroundInput != 0)) {
    InputHost->Message("DirectInput failed ...You must have DirectX 5", "Error");
    return 0;
  }
  int count = InputHost->JoystickCount();
  // The count indexes the fixed slot arrays, so it is brought into 0 to 8 first.
  if (count < 0) count = 0;
  if (count > kJoystickSlots) count = kJoystickSlots;
  for (int i = 0; i < count; ++i) InputDevices.JoystickPresent[i] = 1;
  InputDevices.JoystickCount = count;
  InputDevices.Ready = 1;
  return 1;
}

void InputEnd() {
  if (!InputDevices.Ready) return;
  if (InputHost) InputHost->Close();
  for (int i = 0; i < kJoystickSlots; ++i) InputDevices.JoystickPresent[i] = 0;
  InputDevices.JoystickCount = 0;
  InputDevices.Ready = 0;
}

void InputReadDevices() {
  if (!InputDevices.Ready || !InputHost) {
    ClearKeyboard();
    return;
  }
  // A keyboard that cannot be read counts as released, unlike a joystick, so no key stays stuck
  // down.
  if (!InputHost->ReadKeyboard(InputDevices.Keyboard, InputDevices.VirtualKeys)) ClearKeyboard();
  for (int i = 0; i < InputDevices.JoystickCount && i < kJoystickSlots; ++i) {
    if (!InputDevices.JoystickPresent[i]) continue;
    JoystickState s;
    // A joystick that cannot be read keeps its previous state.
    if (InputHost->ReadJoystick(i, s)) InputDevices.Joysticks[i] = s;
  }
  if (!InputAccepted()) {
    // Another program has the focus: nothing reads as pressed.
    ClearKeyboard();
    // This overwrites the states just read; the next accepted poll fills them in again.
    for (int i = 0; i < kJoystickSlots; ++i) NeutralJoystick(InputDevices.Joysticks[i]);
  }
  // Typing into the window blanks the keyboard but leaves the joysticks working.
  if (KeysTypedIntoWindow) ClearKeyboard();
}

// The scan comes second so that the hotkeys see the states just read.
void InputPoll() {
  InputReadDevices();
  HotkeyScan();
}

// Example: 0x1281 is slot 2 with control 0x81, which is hat 0, direction 1 (up).
int InputKeyPressed(InputKeyCode code) {
  if (code <= 255) return (InputDevices.Keyboard[code] & 0x80) ? 1 : 0;
  uint32_t slot = (code >> 8) & 0xF;
  // The mask lets slots up to 15 through, but the arrays hold eight.
  if (slot >= static_cast<uint32_t>(kJoystickSlots) || !InputDevices.JoystickPresent[slot]) return 0;
  const JoystickState& s = InputDevices.Joysticks[slot];
  uint32_t c = code & 0xFF;
  // Hats are tested before buttons because a hat code such as 0xA1 also has bits within 0x70.
  if (c & 0x80) {
    uint32_t hat = (c >> 4) & 7;
    if (hat > 3) return 0;
    return HatPressed(s.rgdwPOV[hat], c & 0xF) ? 1 : 0;
  }
  if (c & 0x70) {
    uint32_t n = c - 0x10;
    // Controls 0x10 to 0x2F give buttons 0 to 31; the limit rejects 0x30 to 0x7F, which would
    // index past the array.
    return n < 32 && s.rgbButtons[n] != 0 ? 1 : 0;
  }
  return AxisPressed(s, c) ? 1 : 0;
}

// Names without a table entry are built in static buffers that the next such call overwrites.
// Pads, hats and buttons are numbered from 1 in the text: 0x1292 becomes "Pad3Povhat2Right" and
// 0x1110 "Pad2Button1".
const char* InputKeyCodeName(InputKeyCode code) {
  static char hexName[32];
  static char joystickName[64];
  if (code <= 256) {
    if (const char* name = KeyboardCodeName(code)) return name;
    std::snprintf(hexName, sizeof hexName, "0x%X", code);
    return hexName;
  }
  unsigned pad = ((code >> 8) & 0xF) + 1;
  uint32_t c = code & 0xFF;
  char control[40];
  if (c & 0x80) {
    unsigned hat = ((c >> 4) & 7) + 1;
    static const char* const kDirections[5] = {nullptr, "Up", "Right", "Down", "Left"};
    uint32_t dir = c & 0xF;
    if (dir >= 1 && dir <= 4) std::snprintf(control, sizeof control, "Povhat%u%s", hat, kDirections[dir]);
    else std::snprintf(control, sizeof control, "Povhat%uunknown 0x%X", hat, dir);
  } else if (c & 0x70) {
    std::snprintf(control, sizeof control, "Button%u", c - 15);
  } else {
    static const char* const kAxes[11] = {nullptr, "Up",    "Down",  "Left",  "Right",  "RLeft",
                                          "RRight", "RUp", "RDown", "ZRight", "ZLeft"};
    if (c >= 1 && c <= 10) std::snprintf(control, sizeof control, "%s", kAxes[c]);
    else std::snprintf(control, sizeof control, "undefined 0x%X", c);
  }
  std::snprintf(joystickName, sizeof joystickName, "Pad%u%s", pad, control);
  return joystickName;
}

const char* InputVirtualKeyName(uint32_t vk) {
  static char hexName[32];
  if (const char* name = VirtualKeyOwnName(vk)) return name;
  std::snprintf(hexName, sizeof hexName, "0x%X", vk);
  return hexName;
}

// ---- Capture ----------------------------------------------------------------

void InputTakeSnapshot(InputSnapshot& s) {
  // Modifiers are added bit by bit and absent joysticks are skipped below, so both rely on
  // starting from zero.
  std::memset(&s, 0, sizeof s);
  for (int i = 0; i < 256; ++i) {
    s.VirtualKeys[i] = InputDevices.VirtualKeys[i] ? 1 : 0;
    s.Keys[i] = (InputDevices.Keyboard[i] & 0x80) ? 1 : 0;
  }
  const uint8_t* vk = s.VirtualKeys;
  if (vk[kVkControl]) s.Modifiers |= kModCtrl;
  if (vk[kVkShift]) s.Modifiers |= kModShift;
  if (vk[kVkAlt]) s.Modifiers |= kModAlt;
  if (vk[kVkLeftWin] || vk[kVkRightWin]) s.Modifiers |= kModWin;
  auto sides = [&](uint32_t left, uint32_t right) {
    return static_cast<uint8_t>((s.Keys[left] ? 1 : 0) | (s.Keys[right] ? 2 : 0));
  };
  s.Sides[0] = sides(kKeyLeftAlt, kKeyRightAlt);
  s.Sides[1] = sides(kKeyLeftCtrl, kKeyRightCtrl);
  s.Sides[2] = sides(kKeyLeftShift, kKeyRightShift);
  s.Sides[3] = sides(kKeyLeftWin, kKeyRightWin);
  for (int slot = 0; slot < InputDevices.JoystickCount && slot < kJoystickSlots; ++slot) {
    if (!InputDevices.JoystickPresent[slot]) continue;
    const JoystickState& j = InputDevices.Joysticks[slot];
    uint8_t* f = s.JoystickFlags[slot];
    // Flag order: 0-3 the X and Y directions, 4-19 four hats with four directions each, 20-51 the
    // buttons, 52-57 the remaining axes. ControlOfFlag turns an index back into a control, so the
    // two must change together.
    f[0] = j.lY < -500;
    f[1] = j.lY > 500;
    f[2] = j.lX < -500;
    f[3] = j.lX > 500;
    for (int h = 0; h < 4; ++h) {
      // Only the four exact angles count here, so a hat held diagonally at 4500 sets no flag and
      // is not captured as one of its two directions.
      f[4 + h * 4 + 0] = j.rgdwPOV[h] == 0;
      f[4 + h * 4 + 1] = j.rgdwPOV[h] == 9000;
      f[4 + h * 4 + 2] = j.rgdwPOV[h] == 18000;
      f[4 + h * 4 + 3] = j.rgdwPOV[h] == 27000;
    }
    for (int b = 0; b < 32; ++b) f[20 + b] = j.rgbButtons[b] != 0;
    f[52] = j.lRx < 16383;
    f[53] = j.lRx > 49151;
    f[54] = j.lRy < 16383;
    f[55] = j.lRy > 49151;
    f[56] = j.lZ < 16383;
    f[57] = j.lZ > 49151;
  }
}

namespace {

bool IsModifierVirtualKey(int vk) {
  return (vk >= 16 && vk <= 18) || vk == 91 || vk == 92 || (vk >= 160 && vk <= 165);
}
bool IsModifierKeyCode(int code) {
  return code == 29 || code == 42 || code == 54 || code == 56 || code == 157 || code == 184 || code == 219 ||
         code == 220;
}
// The joystick control of capture flag i.
uint32_t ControlOfFlag(int i) {
  if (i < 4) return static_cast<uint32_t>(i + 1);
  // Example: flag 9 is hat 1, direction index 1, giving 0x81 + 16 + 1 = 0x92, hat 1 right.
  if (i < 20) {
    int h = (i - 4) / 4, dir = (i - 4) % 4;
    return static_cast<uint32_t>(0x81 + 16 * h + dir);
  }
  if (i < 52) return static_cast<uint32_t>(0x10 + (i - 20));
  return static_cast<uint32_t>(5 + (i - 52));
}

}  // namespace

// Tests run in a fixed order and the first hit wins: new virtual keys, new scan codes, released
// modifiers, both sides of a modifier held, then joystick controls.
int InputCaptureStep(const InputSnapshot& prev, const InputSnapshot& cur, bool hotkeyMode, CapturedKey& record) {
  for (int vk = 1; vk <= 254; ++vk) {
    if (!cur.VirtualKeys[vk] || prev.VirtualKeys[vk]) continue;
    if (hotkeyMode) {
      // A modifier going down is passed over, so that Ctrl followed by X is recorded as X with the
      // Ctrl bit.
      if (IsModifierVirtualKey(vk)) continue;
      record = {cur.Modifiers, static_cast<uint32_t>(vk), 0};
      return 1;
    }
    // Outside hotkey mode virtual keys 1 to 4 end the capture with an empty record; other keys are
    // taken by scan code below.
    if (vk >= 1 && vk <= 4) {
      record = {0, 0, 0};
      return 1;
    }
  }
  for (int code = 1; code <= 254; ++code) {
    if (!cur.Keys[code] || prev.Keys[code]) continue;
    if (hotkeyMode && IsModifierKeyCode(code)) continue;
    record = {cur.Modifiers, 0, static_cast<uint32_t>(code)};
    return 1;
  }
  // Modifiers pressed and let go with no other key: a single one is recorded as a key in its own
  // right, by the side that was down.
  if (cur.Modifiers == 0 && prev.Modifiers != 0) {
    uint32_t m = prev.Modifiers;
    // Non-zero when more than one bit is set: Alt and Ctrl give 3 & 2 = 2, and the capture ends
    // without a record.
    if (m & (m - 1)) return 2;
    auto side = [&](int index, uint32_t left, uint32_t right) { return (prev.Sides[index] & 2) ? right : left; };
    if (m == kModAlt) record = {0, 0, side(0, kKeyLeftAlt, kKeyRightAlt)};
    else if (m == kModCtrl) record = {0, 0, side(1, kKeyLeftCtrl, kKeyRightCtrl)};
    else if (m == kModShift) record = {0, 0, side(2, kKeyLeftShift, kKeyRightShift)};
    else record = {0, 0, side(3, kKeyLeftWin, kKeyRightWin)};
    return 1;
  }
  // Holding left and right together records the modifier itself, with no key and no side.
  if (cur.Sides[2] == 3) return record = {kModShift, 0, 0}, 1;
  if (cur.Sides[0] == 3) return record = {kModAlt, 0, 0}, 1;
  if (cur.Sides[1] == 3) return record = {kModCtrl, 0, 0}, 1;
  if (cur.Sides[3] == 3) return record = {kModWin, 0, 0}, 1;
  for (int slot = 0; slot < kJoystickSlots; ++slot) {
    for (int i = 0; i < 58; ++i) {
      if (!cur.JoystickFlags[slot][i] || prev.JoystickFlags[slot][i]) continue;
      // Slot 1 with flag 20 gives 0x1000 + 0x100 + 0x10 = 0x1110, the form InputKeyPressed
      // decodes.
      record = {cur.Modifiers, 0, 0x1000u + (static_cast<uint32_t>(slot) << 8) + ControlOfFlag(i)};
      return 1;
    }
  }
  return 0;
}

void (*InputCaptureRedraw)() = nullptr;

int InputCaptureKey(CapturedKey& record, bool hotkeyMode) {
  // Without devices nothing could ever be pressed: do not wait for ever.
  if (!InputHost || !InputDevices.Ready) return 0;
  static InputSnapshot previous, current;
  bool first = true;
  for (;;) {
    if (!InputHost->Pump()) return 0;
    InputPoll();
    InputTakeSnapshot(current);
    // The first pass only sets the baseline, so keys already down when the capture starts do not
    // count, nor do snapshots left in the static buffers by an earlier capture.
    if (!first) {
      int r = InputCaptureStep(previous, current, hotkeyMode, record);
      // Result 2 also ends the wait with 1; the caller then finds its record as it passed it in.
      if (r != 0) return 1;
    }
    first = false;
    previous = current;
    if (InputCaptureRedraw) InputCaptureRedraw();
    InputHost->Idle();
  }
}

int InputCaptureHotkey(CapturedKey& record) {
  if (!InputDevices.Ready && !InputInit() && InputHost)
    InputHost->Message("I failed to initialize the input.", "Notice");
  for (uint8_t& b : InputDevices.Keyboard) b &= 0x7F;
  int r = InputCaptureKey(record, true);
  if (InputHost) InputHost->DiscardPendingPresses();
  return r;
}

InputKeyCode InputCapturePadKey() {
  // Starts as all zeros, so a wait abandoned by quitting returns 0, "no key".
  CapturedKey scratch;
  InputCaptureKey(scratch, false);
  if (InputHost) InputHost->DiscardPendingPresses();
  return scratch.KeyCode;
}
