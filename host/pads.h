// The emulated pads fed from the host keys once per frame: the pads of the
// two controller ports (players 1 and 2) and the three further pads a
// teamplayer adds to each port, each with twelve configured keys; auto-fire
// and auto-hold, the rule for opposite directions held together, the packed
// 64-bit image of the pads (PackedInput), script overrides and the netplay
// pad bytes.
//
// Orders that must not be mixed:
//   key configuration:  Start, Mode, A, B, C, X, Y, Z, Up, Down, Left, Right
//   button words:       Up, Down, Left, Right, Start, Mode, A, B, C, X, Y, Z
//   ini keys:           Up, Down, Left, Right, Start, A, B, C, Mode, X, Y, Z
//   pads (config):      P1, P2, P1B, P1C, P1D, P2B, P2C, P2D
//   pads (auto-fire):   P1, P1B, P1C, P1D, P2, P2B, P2C, P2D
#pragma once
#include <cstdint>
#include <string>

#include "host/input.h"

class IniFile;

constexpr int kPadCount = 8;
constexpr int kPadButtons = 12;

// Pads in configuration order.
enum PadIndex { kPadP1, kPadP2, kPadP1B, kPadP1C, kPadP1D, kPadP2B, kPadP2C, kPadP2D };
// Keys in configuration order.
enum PadKey { kKeyStart, kKeyMode, kKeyA, kKeyB, kKeyC, kKeyX, kKeyY, kKeyZ, kKeyUp, kKeyDown, kKeyLeft, kKeyRight };
// Button words in port-block order.
enum PadButton { kBtnUp, kBtnDown, kBtnLeft, kBtnRight, kBtnStart, kBtnMode, kBtnA, kBtnB, kBtnC, kBtnX, kBtnY, kBtnZ };

// The configured keys: [pad in config order][key in config order].
extern InputKeyCode PadKeyConfig[kPadCount][kPadButtons];
// "LeftRightEnabled" ([Input], default 0): opposite directions may be held together.
extern int LeftRightEnabled;

struct PadAutoFireRecord {
  // [pad in auto-fire order][button-word order]
  uint8_t JustPressed[kPadCount][kPadButtons];
  uint8_t FireEven[kPadCount][kPadButtons];
  uint8_t FireOdd[kPadCount][kPadButtons];
  uint8_t Hold[kPadCount][kPadButtons];
  uint32_t PreviouslyReleased[kPadCount][kPadButtons];
};
extern PadAutoFireRecord PadAutoFireState;
extern uint8_t AutoFirePhase;
// Raw released states of Up, Down, Left, Right at the previous update, per
// pad in config order.
extern uint32_t PadDirectionMemory[kPadCount][4];

struct ScriptInputOverrideRecord {
  uint64_t Value;
  uint64_t Mask;
  int Pending;
};
extern ScriptInputOverrideRecord ScriptInputOverride;
extern uint64_t LastPackedInput;
extern uint8_t NetplayInputBytes[8];

// Defaults: the table of P1 and P2 keys, the multitap pads unbound.
void PadSetDefaultKeys();
// The ini key of a pad's button ("P1.Up", "P2B.Mode") and of its type.
std::string PadIniKey(int pad, int key);
std::string PadTypeIniKey(int pad);
// Reads and writes the key configuration and "LeftRightEnabled" in [Input].
void PadLoadKeys(const IniFile& ini);
void PadSaveKeys(IniFile& ini);

// The button word of a pad (config order) and a button (port-block order).
uint32_t& PadButtonWord(int pad, int button);
// The pad type word of a pad (config order).
uint32_t PadType(int pad);

// The per-frame update: polls, maps the keys to the button words, applies
// auto-fire and hold, runs the scripts' before-emulation callbacks, applies a
// pending override, and returns the packed image.
uint64_t InputUpdatePads();
void InputUpdateAutoFire();
uint64_t InputPackPads();
void InputUnpackPads(uint32_t low, uint32_t high);
void InputSetScriptOverride(uint32_t valueLow, uint32_t valueHigh, uint32_t maskLow, uint32_t maskHigh);
uint64_t InputReadPhysicalPads();
void NetplayReadLocalPad();
void NetplayApplyInputs(int players);
// Clears the opposite-direction memory, the auto-fire state and any
// pending override (a fresh run; tests).
void PadResetState();

const char* InputPadName(int pad);
// The button name of a redefine button (40407-40418), "" for others.
const char* InputButtonName(int command);

// Called at the end of every pad update when set (test traces).
extern void (*PadUpdateTrace)(uint64_t packed);
