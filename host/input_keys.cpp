/*
 * Answers two kinds of lookup about keys: the display name of a scan code or virtual key, and the
 * scan code and virtual key that belong to a host scancode. The data stands in short constant
 * lists that name just the keys in use. On first use they are spread into arrays indexed directly
 * by code, and the public functions check the range and read one entry. A null name or a zero code
 * means there is no entry, which callers use to fall back to other text or to ignore the key.
 */
#include "host/input_keys.h"

#include <array>

namespace {

// The code is a single byte, so it cannot index outside the 256-entry name arrays.
struct Named {
  uint8_t code;
  const char* name;
};

// Keyboard scan codes with a name of their own.
constexpr Named kKeyboardNames[] = {
    {1, "Escape"}, {2, "1"}, {3, "2"}, {4, "3"}, {5, "4"}, {6, "5"}, {7, "6"}, {8, "7"}, {9, "8"}, {10, "9"},
    {11, "0"}, {12, "-_"}, {13, "=+"}, {14, "Backspace"}, {15, "Tab"}, {16, "Q"}, {17, "W"}, {18, "E"},
    {19, "R"}, {20, "T"}, {21, "Y"}, {22, "U"}, {23, "I"}, {24, "O"}, {25, "P"}, {26, "[{"}, {27, "]}"},
    {28, "Enter"}, {29, "LControl"}, {30, "A"}, {31, "S"}, {32, "D"}, {33, "F"}, {34, "G"}, {35, "H"},
    {36, "J"}, {37, "K"}, {38, "L"}, {39, ";:"}, {40, "'\""}, {41, "`~"}, {42, "LShift"}, {43, "\\|"},
    {44, "Z"}, {45, "X"}, {46, "C"}, {47, "V"}, {48, "B"}, {49, "N"}, {50, "M"}, {51, ",<"}, {52, ".>"},
    {53, "/?"}, {54, "RShift"}, {55, "Numpad*"}, {56, "LAlt"}, {57, "Space"}, {58, "CapsLock"},
    {59, "F1"}, {60, "F2"}, {61, "F3"}, {62, "F4"}, {63, "F5"}, {64, "F6"}, {65, "F7"}, {66, "F8"},
    {67, "F9"}, {68, "F10"}, {69, "NumLock"}, {70, "ScrollLock"}, {71, "Numpad7"}, {72, "Numpad8"},
    {73, "Numpad9"}, {74, "Numpad-"}, {75, "Numpad4"}, {76, "Numpad5"}, {77, "Numpad6"}, {78, "Numpad+"},
    {79, "Numpad1"}, {80, "Numpad2"}, {81, "Numpad3"}, {82, "Numpad0"}, {83, "Numpad."}, {86, "<>\\|"},
    {87, "F11"}, {88, "F12"}, {100, "F13"}, {101, "F14"}, {102, "F15"}, {112, "Kana"}, {115, "/?"},
    {121, "Convert"}, {123, "NoConvert"}, {125, "Yen"}, {126, "Numpad."}, {141, "Numpad="},
    {144, "Prevtrack"}, {145, "@"}, {146, ":"}, {147, "_"}, {148, "Kanji"}, {149, "Stop"}, {150, "AX"},
    {151, "Unlabeled"}, {153, "Nexttrack"}, {156, "NumpadEnter"}, {157, "RControl"}, {160, "Mute"},
    {161, "Calculator"}, {162, "PlayPause"}, {164, "MediaStop"}, {174, "VolumeDown"}, {176, "VolumeUp"},
    {178, "WebHome"}, {179, "Numpad,"}, {181, "Numpad/"}, {183, "Sysrq"}, {184, "RAlt"}, {197, "Pause"},
    {199, "Home"}, {200, "Up"}, {201, "PageUp"}, {203, "Left"}, {205, "Right"}, {207, "End"}, {208, "Down"},
    {209, "PageDown"}, {210, "Insert"}, {211, "Delete"}, {219, "LWin"}, {220, "RWin"}, {221, "Apps"},
    {222, "Power"}, {223, "Sleep"}, {227, "Wake"}, {229, "WebSearch"}, {230, "WebFavorites"},
    {231, "WebRefresh"}, {232, "WebStop"}, {233, "WebForward"}, {234, "WebBack"}, {235, "MyComputer"},
    {236, "Mail"}, {237, "MediaSelect"},
};

// Virtual keys with a name of their own (digits, letters and F-keys are
// filled in by the table builder).
constexpr Named kVirtualKeyNames[] = {
    {1, "LeftClick"}, {2, "RightClick"}, {3, "Cancel"}, {4, "MiddleClick"}, {8, "Backspace"}, {9, "Tab"},
    {12, "Clear"}, {13, "Enter"}, {16, "Shift"}, {17, "Control"}, {18, "Alt"}, {19, "Pause"},
    {20, "CapsLock"}, {21, "Kana/Hangul"}, {23, "Junja"}, {24, "Final"}, {25, "Hanja/Kanji"}, {27, "Escape"},
    {28, "Convert"}, {29, "NoConvert"}, {30, "Accept"}, {31, "Modechange"}, {32, "Space"}, {33, "PageUp"},
    {34, "PageDown"}, {35, "End"}, {36, "Home"}, {37, "Left"}, {38, "Up"}, {39, "Right"}, {40, "Down"},
    {41, "Select"}, {42, "Print"}, {43, "Execute"}, {44, "PrintScreen"}, {45, "Insert"}, {46, "Delete"},
    {47, "Help"}, {91, "LWin"}, {92, "RWin"}, {93, "Apps"}, {95, "Sleep"}, {96, "Numpad0"}, {97, "Numpad1"},
    {98, "Numpad2"}, {99, "Numpad3"}, {100, "Numpad4"}, {101, "Numpad5"}, {102, "Numpad6"},
    {103, "Numpad7"}, {104, "Numpad8"}, {105, "Numpad9"}, {106, "Numpad*"}, {107, "Numpad+"},
    {108, "Separator"}, {109, "Numpad-"}, {110, "Numpad."}, {111, "Numpad/"}, {144, "NumLock"},
    {145, "ScrollLock"}, {160, "LShift"}, {161, "RShift"}, {162, "LControl"}, {163, "RControl"},
    {164, "LAlt"}, {165, "RAlt"}, {186, ";:"}, {187, "=+"}, {188, ",<"}, {189, "-_"}, {190, ".>"},
    {191, "/?"}, {192, "`~"}, {219, "[{"}, {220, "\\|"}, {221, "]}"}, {222, "'\""}, {223, "OEM_8"},
};

// Entry 0 is F1, so entry i belongs to virtual key 112 + i. The name arrays here depend on
// position: reordering them would mislabel keys.
constexpr const char* kFunctionKeyNames[24] = {"F1",  "F2",  "F3",  "F4",  "F5",  "F6",  "F7",  "F8",
                                               "F9",  "F10", "F11", "F12", "F13", "F14", "F15", "F16",
                                               "F17", "F18", "F19", "F20", "F21", "F22", "F23", "F24"};
// Indexed by the digit itself, which puts "0" at virtual key 48.
constexpr const char* kDigitNames[10] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
// Entry 0 is "A", virtual key 65; entry 25 is "Z", virtual key 90.
constexpr const char* kLetterNames[26] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                                          "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"};

// The arrays start out as null pointers, so a code that no list mentions keeps null as its "no
// name" mark. The names are string literals, and the pointers handed out stay valid for the whole
// run.
struct NameTables {
  std::array<const char*, 256> keyboard{};
  std::array<const char*, 256> virtualKeys{};
  NameTables() {
    // Code 0 stands for no key and gets a text of its own, so it does not fall back to a
    // hexadecimal name.
    keyboard[0] = "None";
    for (const Named& n : kKeyboardNames) keyboard[n.code] = n.name;
    virtualKeys[0] = "None";
    for (const Named& n : kVirtualKeyNames) virtualKeys[n.code] = n.name;
    // These runs do not overlap the entries of the list above: digits fill 48-57, letters 65-90
    // and function keys 112-135. If a code were in both places, the name written here would
    // replace the listed one.
    for (int i = 0; i < 10; ++i) virtualKeys[48 + i] = kDigitNames[i];
    for (int i = 0; i < 26; ++i) virtualKeys[65 + i] = kLetterNames[i];
    // The last pass, i = 23, writes "F24" at 135; the next listed code is 144, NumLock.
    for (int i = 0; i < 24; ++i) virtualKeys[112 + i] = kFunctionKeyNames[i];
  }
};
// The tables are built on the first call and shared from then on. Being local to the function,
// they are ready even if another file's start-up code asks for a name.
const NameTables& Names() {
  static const NameTables tables;
  return tables;
}

// One host key: its scancode (USB HID usage), scan code and virtual key.
struct HostKey {
  // Needs 16 bits because the media and application keys have usages above 255, such as 258.
  uint16_t scancode;
  // Zero where the key has no scan code here, as for F16 to F24.
  uint8_t keyCode;
  // Zero where the key has no virtual key here, as for keypad equals.
  uint8_t virtualKey;
};

// The columns are usage, scan code, virtual key. Several usages may share a result: 49 and 50 both
// give 43 and 220. The reverse also matters: Return (40) and keypad Enter (88) share virtual key
// 13 but keep scan codes 28 and 156, so they can be told apart by scan code only. A new row needs
// a usage below kHostScancodeCount, because HostMaps does not check it.
constexpr HostKey kHostKeys[] = {
    // Letters A-Z (usages 4-29).
    {4, 30, 65}, {5, 48, 66}, {6, 46, 67}, {7, 32, 68}, {8, 18, 69}, {9, 33, 70}, {10, 34, 71},
    {11, 35, 72}, {12, 23, 73}, {13, 36, 74}, {14, 37, 75}, {15, 38, 76}, {16, 50, 77}, {17, 49, 78},
    {18, 24, 79}, {19, 25, 80}, {20, 16, 81}, {21, 19, 82}, {22, 31, 83}, {23, 20, 84}, {24, 22, 85},
    {25, 47, 86}, {26, 17, 87}, {27, 45, 88}, {28, 21, 89}, {29, 44, 90},
    // Digits 1-9, 0 (usages 30-39).
    {30, 2, 49}, {31, 3, 50}, {32, 4, 51}, {33, 5, 52}, {34, 6, 53}, {35, 7, 54}, {36, 8, 55},
    {37, 9, 56}, {38, 10, 57}, {39, 11, 48},
    // Return, Escape, Backspace, Tab, Space, symbols.
    {40, 28, 13}, {41, 1, 27}, {42, 14, 8}, {43, 15, 9}, {44, 57, 32}, {45, 12, 189}, {46, 13, 187},
    {47, 26, 219}, {48, 27, 221}, {49, 43, 220}, {50, 43, 220}, {51, 39, 186}, {52, 40, 222},
    {53, 41, 192}, {54, 51, 188}, {55, 52, 190}, {56, 53, 191}, {57, 58, 20},
    // F1-F12.
    {58, 59, 112}, {59, 60, 113}, {60, 61, 114}, {61, 62, 115}, {62, 63, 116}, {63, 64, 117},
    {64, 65, 118}, {65, 66, 119}, {66, 67, 120}, {67, 68, 121}, {68, 87, 122}, {69, 88, 123},
    // Print screen, scroll lock, pause, the editing block and the arrows.
    {70, 183, 44}, {71, 70, 145}, {72, 197, 19}, {73, 210, 45}, {74, 199, 36}, {75, 201, 33},
    {76, 211, 46}, {77, 207, 35}, {78, 209, 34}, {79, 205, 39}, {80, 203, 37}, {81, 208, 40},
    {82, 200, 38},
    // The numeric keypad.
    {83, 69, 144}, {84, 181, 111}, {85, 55, 106}, {86, 74, 109}, {87, 78, 107}, {88, 156, 13},
    {89, 79, 97}, {90, 80, 98}, {91, 81, 99}, {92, 75, 100}, {93, 76, 101}, {94, 77, 102},
    {95, 71, 103}, {96, 72, 104}, {97, 73, 105}, {98, 82, 96}, {99, 83, 110},
    // The extra key of ISO keyboards, the menu key, power, keypad equals, F13-F24.
    {100, 86, 226}, {101, 221, 93}, {102, 222, 0}, {103, 141, 0}, {104, 100, 124}, {105, 101, 125},
    {106, 102, 126}, {107, 0, 127}, {108, 0, 128}, {109, 0, 129}, {110, 0, 130}, {111, 0, 131},
    {112, 0, 132}, {113, 0, 133}, {114, 0, 134}, {115, 0, 135},
    // Stop, mute, volume, keypad comma, the Japanese keys.
    {120, 149, 0}, {127, 160, 173}, {128, 176, 175}, {129, 174, 174}, {133, 179, 108}, {135, 115, 193},
    {136, 112, 21}, {137, 125, 0}, {138, 121, 28}, {139, 123, 29},
    // Modifiers.
    {224, 29, 162}, {225, 42, 160}, {226, 56, 164}, {227, 219, 91}, {228, 157, 163}, {229, 54, 161},
    {230, 184, 165}, {231, 220, 92},
    // Media and application keys.
    {258, 153, 176}, {259, 144, 177}, {260, 164, 178}, {261, 162, 179}, {262, 160, 173}, {263, 237, 181},
    {265, 236, 180}, {266, 161, 183}, {267, 235, 182}, {268, 229, 170}, {269, 178, 172}, {270, 234, 166},
    {271, 233, 167}, {272, 232, 169}, {273, 231, 168}, {274, 230, 171}, {282, 223, 95},
};

// Turns the rows into two arrays indexed by host scancode. Entries without a row stay 0, the same
// value that means "no key" in the name tables.
struct HostMaps {
  std::array<uint8_t, kHostScancodeCount> keyCode{};
  std::array<uint8_t, kHostScancodeCount> virtualKey{};
  HostMaps() {
    for (const HostKey& k : kHostKeys) {
      // Writes without a range check; the largest usage in the list, 282, has to fit the array.
      // Should a usage be listed twice, the later row wins.
      keyCode[k.scancode] = k.keyCode;
      virtualKey[k.scancode] = k.virtualKey;
    }
  }
};
// Built once on the first call, in the same way as Names.
const HostMaps& Maps() {
  static const HostMaps maps;
  return maps;
}

}  // namespace

// Null has two causes, a code of 256 or more and a code without a name. InputKeyCodeName relies on
// the first when it passes 256 and then prints "0x100".
const char* KeyboardCodeName(uint32_t code) { return code < 256 ? Names().keyboard[code] : nullptr; }
// Virtual key 7 has no entry, for example, so it gives null and InputVirtualKeyName shows "0x7".
const char* VirtualKeyOwnName(uint32_t vk) { return vk < 256 ? Names().virtualKeys[vk] : nullptr; }

// The host scancode is signed and comes from outside, so both ends are checked before it is used
// as an index. Zero covers out-of-range and unlisted keys alike.
uint8_t ScancodeToKeyCode(int scancode) {
  if (scancode < 0 || scancode >= kHostScancodeCount) return 0;
  return Maps().keyCode[scancode];
}

// Goes by the key's position: usage 20 gives 81, Q, whatever letter the user's layout prints
// there. HostKeyToVirtualKey corrects this for letters and digits.
uint8_t ScancodeToVirtualKey(int scancode) {
  if (scancode < 0 || scancode >= kHostScancodeCount) return 0;
  return Maps().virtualKey[scancode];
}

// Lets the keyboard layout decide for letters and digits and the position for the rest. On a
// French layout the key at usage 20 types "a", so the result is 65 (A), where the position alone
// would give 81 (Q).
uint8_t HostKeyToVirtualKey(int scancode, int32_t keycode) {
  // Expects the lower-case keycode; 'a' gives 65 and 'z' gives 90. An upper-case value would fall
  // through to the lookup by position.
  if (keycode >= 'a' && keycode <= 'z') return static_cast<uint8_t>(keycode - 'a' + 65);
  if (keycode >= '0' && keycode <= '9') {
    // Keypad digits keep their own virtual keys.
    uint8_t byPosition = ScancodeToVirtualKey(scancode);
    // 96 to 105 are the keypad digits. With keycode '1', usage 89 returns 97, Numpad1, while usage
    // 30 in the top row looks up 49, fails this test and returns the keycode, 49.
    if (byPosition >= 96 && byPosition <= 105) return byPosition;
    // The characters '0' to '9' have the values 48 to 57, which are also the virtual keys of the
    // digits, so no conversion is needed.
    return static_cast<uint8_t>(keycode);
  }
  // Punctuation, function keys, arrows and modifiers end up here and depend on the scancode alone,
  // so a key without a row in the table gives 0.
  return ScancodeToVirtualKey(scancode);
}
