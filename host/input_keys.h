// The key numbering tables of the input layer, all in one place: the names
// of keyboard scan codes (the DirectInput numbering that configuration files
// store) and of Windows virtual keys, and the maps from the host's keyboard
// (USB HID usages, which are also the numbers of SDL's scancodes, and SDL's
// character keycodes) to both numberings.
#pragma once
#include <cstdint>

// Display name of a keyboard scan code 0-255 with a name of its own, else null.
const char* KeyboardCodeName(uint32_t code);
// Display name of a Windows virtual key 0-255 with a name of its own, else null.
const char* VirtualKeyOwnName(uint32_t vk);

// Number of host scancodes the maps cover (SDL_NUM_SCANCODES).
constexpr int kHostScancodeCount = 512;
// Scan code (1-255) of a host scancode, 0 when the key has none.
uint8_t ScancodeToKeyCode(int scancode);
// Virtual key of a host scancode by its position on a US keyboard, 0 when none.
uint8_t ScancodeToVirtualKey(int scancode);
// Virtual key of a key: letters and digits follow the character the layout
// puts on the key (keycode), everything else its position (scancode).
uint8_t HostKeyToVirtualKey(int scancode, int32_t keycode);

// Modifier keys by scan code and by virtual key.
constexpr uint32_t kKeyLeftCtrl = 29, kKeyRightCtrl = 157, kKeyLeftShift = 42, kKeyRightShift = 54,
                   kKeyLeftAlt = 56, kKeyRightAlt = 184, kKeyLeftWin = 219, kKeyRightWin = 220;
constexpr uint32_t kVkShift = 16, kVkControl = 17, kVkAlt = 18, kVkLeftWin = 91, kVkRightWin = 92,
                   kVkLeftShift = 160, kVkRightShift = 161, kVkLeftControl = 162, kVkRightControl = 163,
                   kVkLeftAlt = 164, kVkRightAlt = 165;
