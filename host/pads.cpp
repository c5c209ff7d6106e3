/*
 * Turns host key states into per-pad button words in ControllerPortBlock, where 1 means released
 * and 0 pressed. InputUpdatePads maps the keys, inverts words for auto-fire and hold, lets scripts
 * override the result and returns it as a 64-bit image. InputUpdateAutoFire only edits the flags
 * which that update reads. Netplay takes another path: NetplayReadLocalPad fills a shared byte
 * array and NetplayApplyInputs writes it to the words. Configuration, button words and auto-fire
 * use different orders, so indexes must pass through the tables here.
 */
#include "host/pads.h"

#include <cstring>

#include "core/controller.h"
#include "core/services.h"
#include "host/ini_file.h"
#include "host/hotkeys.h"
#include "host/update.h"
#include "host/shell_links.h"

InputKeyCode PadKeyConfig[kPadCount][kPadButtons];
int LeftRightEnabled;
PadAutoFireRecord PadAutoFireState;
uint8_t AutoFirePhase;
uint32_t PadDirectionMemory[kPadCount][4];
ScriptInputOverrideRecord ScriptInputOverride;
// All bits set means every button released, the same image Pack gives when nothing is pressed.
uint64_t LastPackedInput = ~0ull;
// Two bytes per player, active low like the button words, so a player whose bytes were never
// filled reads as holding nothing.
uint8_t NetplayInputBytes[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
void (*PadUpdateTrace)(uint64_t packed);

namespace {

// The configuration key of each button word.
constexpr int kWordKey[kPadButtons] = {kKeyUp, kKeyDown, kKeyLeft, kKeyRight, kKeyStart, kKeyMode,
                                       kKeyA,  kKeyB,    kKeyC,    kKeyX,     kKeyY,     kKeyZ};
// The configuration index of each pad of the auto-fire order.
constexpr int kAutoFirePad[kPadCount] = {kPadP1, kPadP1B, kPadP1C, kPadP1D, kPadP2, kPadP2B, kPadP2C, kPadP2D};

// Indexed by PadButton, so the entries must stay in that enum's order; kTapWords repeats it for
// the multitap pads.
constexpr uint32_t ControllerPort::* kPortWords[kPadButtons] = {
    &ControllerPort::Up,   &ControllerPort::Down, &ControllerPort::Left, &ControllerPort::Right,
    &ControllerPort::Start, &ControllerPort::Mode, &ControllerPort::A,    &ControllerPort::B,
    &ControllerPort::C,    &ControllerPort::X,    &ControllerPort::Y,    &ControllerPort::Z};
constexpr uint32_t MultitapPad::* kTapWords[kPadButtons] = {
    &MultitapPad::Up,   &MultitapPad::Down, &MultitapPad::Left, &MultitapPad::Right,
    &MultitapPad::Start, &MultitapPad::Mode, &MultitapPad::A,    &MultitapPad::B,
    &MultitapPad::C,    &MultitapPad::X,    &MultitapPad::Y,    &MultitapPad::Z};

// Indexed by PadIndex. These names form the ini keys, so changing one makes bindings saved under
// the old name unreachable.
constexpr const char* kPadNames[kPadCount] = {"P1", "P2", "P1B", "P1C", "P1D", "P2B", "P2C", "P2D"};
constexpr const char* kKeyNames[kPadButtons] = {"Start", "Mode", "A",  "B",    "C",    "X",
                                                "Y",     "Z",    "Up", "Down", "Left", "Right"};
// The order of the ini file: pads P1, P1B, P1C, P1D, P2, ...; buttons Up,
// Down, Left, Right, Start, A, B, C, Mode, X, Y, Z.
constexpr int kIniKeyOrder[kPadButtons] = {kKeyUp, kKeyDown, kKeyLeft, kKeyRight, kKeyStart, kKeyA,
                                           kKeyB,  kKeyC,    kKeyMode, kKeyX,     kKeyY,     kKeyZ};

constexpr InputKeyCode kDefaultKeys[2][kPadButtons] = {
    // Start, Mode, A, B, C, X, Y, Z, Up, Down, Left, Right
    {28, 54, 30, 31, 32, 44, 45, 46, 200, 208, 203, 205},
    {22, 20, 37, 38, 50, 23, 24, 25, 21, 35, 34, 36},
};

uint32_t Released(int pad, int key) { return InputKeyPressed(PadKeyConfig[pad][key]) ? 0u : 1u; }

// P1 and P2 are always active. The further pads of a port count only while bit 4 (0x10) of that
// port's own type word is set.
bool PadActive(int pad) {
  if (pad >= kPadP1B && pad <= kPadP1D) return (ControllerPortBlock.Port1.PadType & 0x10) != 0;
  if (pad >= kPadP2B) return (ControllerPortBlock.Port2.PadType & 0x10) != 0;
  return true;
}

// Opposite directions held together, for one pair (Up/Down or Left/Right).
void OppositePair(int pad, int first, int second, int memFirst, int memSecond) {
  // All four values are released flags. With Up held earlier (pu = 0) and Down newly pressed (pd =
  // 1), the swap below writes Up = 1 and Down = 0, so Down wins. If both go down in the same
  // update, pu = pd = 1 and neither registers. If both were already down, neither branch writes
  // and the words stay as they were.
  uint32_t u = Released(pad, kWordKey[first]);
  uint32_t d = Released(pad, kWordKey[second]);
  uint32_t& pu = PadDirectionMemory[pad][memFirst];
  uint32_t& pd = PadDirectionMemory[pad][memSecond];
  if (u || d) {
    PadButtonWord(pad, first) = u;
    PadButtonWord(pad, second) = d;
  } else if (pd || pu) {
    // The direction pressed more recently wins.
    PadButtonWord(pad, first) = pd;
    PadButtonWord(pad, second) = pu;
  }
  // The memory takes the raw key states, not the resolved words; otherwise the losing direction
  // would look newly pressed on the next update.
  pu = u;
  pd = d;
}

uint32_t Bit(uint64_t v, int n) { return static_cast<uint32_t>((v >> n) & 1); }

// Keeps bit 0 only, which lets the netplay code pass a shifted byte without masking it first.
void SetWord(int pad, int button, uint32_t value) { PadButtonWord(pad, button) = value & 1; }

}  // namespace

void PadSetDefaultKeys() {
  std::memset(PadKeyConfig, 0, sizeof PadKeyConfig);
  std::memcpy(PadKeyConfig[kPadP1], kDefaultKeys[0], sizeof kDefaultKeys[0]);
  std::memcpy(PadKeyConfig[kPadP2], kDefaultKeys[1], sizeof kDefaultKeys[1]);
}

namespace {
// Fills the bindings during static initialisation, because PadLoadKeys uses the current bindings
// as its fallback for entries the ini file lacks.
struct DefaultsAtStart {
  DefaultsAtStart() { PadSetDefaultKeys(); }
} defaultsAtStart;
}  // namespace

std::string PadIniKey(int pad, int key) {
  if (pad < 0 || pad >= kPadCount || key < 0 || key >= kPadButtons) return "";
  return std::string(kPadNames[pad]) + "." + kKeyNames[key];
}

std::string PadTypeIniKey(int pad) {
  if (pad < 0 || pad >= kPadCount) return "";
  return std::string(kPadNames[pad]) + ".Type";
}

void PadLoadKeys(const IniFile& ini) {
  LeftRightEnabled = ini.GetInt("Input", "LeftRightEnabled", 0) != 0 ? 1 : 0;
  for (int pad = 0; pad < kPadCount; ++pad) {
    for (int key = 0; key < kPadButtons; ++key)
      PadKeyConfig[pad][key] =
          static_cast<InputKeyCode>(ini.GetInt("Input", PadIniKey(pad, key), static_cast<int32_t>(PadKeyConfig[pad][key])));
  }
  // Only bit 0 (six buttons) and bit 4 (further pads on this port) survive the mask. The six
  // multitap pads below keep bit 0 alone.
  ControllerPortBlock.Port1.PadType =
      static_cast<uint32_t>(ini.GetInt("Input", PadTypeIniKey(kPadP1), 1)) & 0x11u;
  ControllerPortBlock.Port2.PadType =
      static_cast<uint32_t>(ini.GetInt("Input", PadTypeIniKey(kPadP2), 1)) & 0x11u;
  for (int i = 0; i < 6; ++i)
    ControllerPortBlock.Pads[i].PadType = static_cast<uint32_t>(ini.GetInt("Input", PadTypeIniKey(kPadP1B + i), 0)) & 1u;
  // Comes last because the pad types have to be in place first.
  BuildMultitapTable();
}

void PadSaveKeys(IniFile& ini) {
  ini.SetInt("Input", "LeftRightEnabled", LeftRightEnabled);
  for (int a = 0; a < kPadCount; ++a) {
    int pad = kAutoFirePad[a];
    ini.SetInt("Input", PadTypeIniKey(pad), static_cast<int32_t>(PadType(pad)));
    for (int k = 0; k < kPadButtons; ++k) {
      int key = kIniKeyOrder[k];
      ini.SetInt("Input", PadIniKey(pad, key), static_cast<int32_t>(PadKeyConfig[pad][key]));
    }
  }
}

// Returns a reference into the port block, so callers can write through it. A bad pad number wraps
// to 0-7 and a bad button falls back to Up, which keeps the indexing in range. Multitap pads start
// at configuration index 2, hence pad - 2.
uint32_t& PadButtonWord(int pad, int button) {
  pad &= 7;
  button = button < 0 || button >= kPadButtons ? 0 : button;
  if (pad == kPadP1) return ControllerPortBlock.Port1.*kPortWords[button];
  if (pad == kPadP2) return ControllerPortBlock.Port2.*kPortWords[button];
  return ControllerPortBlock.Pads[pad - 2].*kTapWords[button];
}

uint32_t PadType(int pad) {
  pad &= 7;
  if (pad == kPadP1) return ControllerPortBlock.Port1.PadType;
  if (pad == kPadP2) return ControllerPortBlock.Port2.PadType;
  return ControllerPortBlock.Pads[pad - 2].PadType;
}

uint64_t InputUpdatePads() {
  InputPoll();
  for (int pad = 0; pad < kPadCount; ++pad) {
    if (!PadActive(pad)) continue;
    SetWord(pad, kBtnStart, Released(pad, kKeyStart));
    SetWord(pad, kBtnA, Released(pad, kKeyA));
    SetWord(pad, kBtnB, Released(pad, kKeyB));
    SetWord(pad, kBtnC, Released(pad, kKeyC));
    // Without bit 0 in its type a pad has no Mode, X, Y or Z, so their keys are ignored and the
    // words set to released.
    bool six = (PadType(pad) & 1) != 0;
    SetWord(pad, kBtnMode, six ? Released(pad, kKeyMode) : 1);
    SetWord(pad, kBtnX, six ? Released(pad, kKeyX) : 1);
    SetWord(pad, kBtnY, six ? Released(pad, kKeyY) : 1);
    SetWord(pad, kBtnZ, six ? Released(pad, kKeyZ) : 1);
    if (LeftRightEnabled) {
      SetWord(pad, kBtnUp, Released(pad, kKeyUp));
      SetWord(pad, kBtnDown, Released(pad, kKeyDown));
      SetWord(pad, kBtnLeft, Released(pad, kKeyLeft));
      SetWord(pad, kBtnRight, Released(pad, kKeyRight));
    } else {
      OppositePair(pad, kBtnUp, kBtnDown, 0, 1);
      OppositePair(pad, kBtnLeft, kBtnRight, 2, 3);
    }
  }
  // Lag is subtracted so that a frame which raises both counters leaves the phase alone. With
  // FrameCount 100 and LagCountTotal 3 the difference is 97, which is odd, so the phase is 0 and
  // FireOdd applies.
  AutoFirePhase = ((FrameCount - LagCountTotal) & 1) == 0 ? 1 : 0;
  for (int a = 0; a < kPadCount; ++a) {
    int pad = kAutoFirePad[a];
    for (int b = 0; b < kPadButtons; ++b) {
      uint32_t& w = PadButtonWord(pad, b);
      // Every word holds exactly 0 or 1, whatever was there before.
      w = w != 0 ? 1 : 0;
      uint8_t f = AutoFirePhase ? PadAutoFireState.FireEven[a][b] : PadAutoFireState.FireOdd[a][b];
      // Inverts rather than presses: a held button is let go and an idle one is pushed. Equal fire
      // and hold flags cancel out.
      if (f != PadAutoFireState.Hold[a][b]) w ^= 1;
    }
  }
  // Runs before the pending check, so an override set by a callback here still takes effect in
  // this update.
  ShellLinks.MomentReached(CALL_BEFOREEMULATION);
  if (ScriptInputOverride.Pending) {
    uint64_t v = ScriptInputOverride.Value;
    // A partial mask keeps the unmasked bits of the current pads. Mask 1 with value 0 presses P1
    // Up and leaves all else as mapped.
    if (ScriptInputOverride.Mask != ~0ull) {
      uint64_t packed = InputPackPads();
      v = (packed & ~ScriptInputOverride.Mask) | (v & ScriptInputOverride.Mask);
    }
    InputUnpackPads(static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32));
    // An override lasts for one update; a script must set it again to keep a button down.
    ScriptInputOverride.Pending = 0;
  }
  // Packed again after the override, so the stored and returned image matches what the words now
  // hold.
  LastPackedInput = InputPackPads();
  if (PadUpdateTrace) PadUpdateTrace(LastPackedInput);
  return LastPackedInput;
}

// Edges are tracked on every call, even with no modifier key down, so a button already held when
// the modifier goes down is not taken for a new press.
void InputUpdateAutoFire() {
  for (int a = 0; a < kPadCount; ++a) {
    int pad = kAutoFirePad[a];
    for (int b = 0; b < kPadButtons; ++b) {
      bool pressed = InputKeyPressed(PadKeyConfig[pad][kWordKey[b]]) != 0;
      PadAutoFireState.JustPressed[a][b] = PadAutoFireState.PreviouslyReleased[a][b] && pressed;
      PadAutoFireState.PreviouslyReleased[a][b] = pressed ? 0 : 1;
    }
  }
  if (AutoFireKeyState || AutoHoldKeyState) {
    AutoFirePhase = ((FrameCount - LagCountTotal) & 1) == 0 ? 1 : 0;
    for (int a = 0; a < kPadCount; ++a) {
      for (int b = 0; b < kPadButtons; ++b) {
        if (!PadAutoFireState.JustPressed[a][b]) continue;
        uint8_t& even = PadAutoFireState.FireEven[a][b];
        uint8_t& odd = PadAutoFireState.FireOdd[a][b];
        uint8_t& hold = PadAutoFireState.Hold[a][b];
        // Hold and fire exclude each other: each branch clears the other's flags. Auto-fire is
        // handled second, so it wins when both modifiers are down.
        if (AutoHoldKeyState) {
          even = odd = 0;
          hold = hold ? 0 : 1;
        }
        if (AutoFireKeyState) {
          bool was = even || odd;
          even = odd = hold = 0;
          // A second press turns auto-fire off. Otherwise it starts in the array that
          // InputUpdatePads reads during the current phase.
          if (!was) (AutoFirePhase ? even : odd) = 1;
        }
      }
    }
  }
  // Done after the toggles, so clearing also drops a flag set earlier in this same call.
  if (AutoClearKeyState) {
    std::memset(PadAutoFireState.FireEven, 0, sizeof PadAutoFireState.FireEven);
    std::memset(PadAutoFireState.FireOdd, 0, sizeof PadAutoFireState.FireOdd);
    std::memset(PadAutoFireState.Hold, 0, sizeof PadAutoFireState.Hold);
  }
}

namespace {
// Bits 0-7 of one pad in the packed image: Up, Down, Left, Right, A, B, C, Start.
constexpr int kPackedByte[8] = {kBtnUp, kBtnDown, kBtnLeft, kBtnRight, kBtnA, kBtnB, kBtnC, kBtnStart};
// One byte each, from bit 0 up. P1D and P2B to P2D have no place in the image, and P1B and P1C
// lack X, Y, Z and Mode.
constexpr int kPackedPads[4] = {kPadP1, kPadP1B, kPadP1C, kPadP2};
// Bits 32-35 (P1) and 36-39 (P2): X, Y, Z, Mode.
constexpr int kPackedExtra[4] = {kBtnX, kBtnY, kBtnZ, kBtnMode};

// Shared by the button words and the raw keys, so both images have one layout. The top 24 bits
// carry no button and stay 1. P1 A alone pressed clears bit 4, and P2 Start is bit 3 * 8 + 7 = 31.
// The cast to 64 bits comes before the shift because positions reach 39.
uint64_t Pack(uint32_t (*released)(int pad, int button)) {
  uint64_t v = 0xFFFFFF0000000000ull;
  for (int p = 0; p < 4; ++p)
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(released(kPackedPads[p], kPackedByte[i]) & 1) << (p * 8 + i);
  for (int i = 0; i < 4; ++i) {
    v |= static_cast<uint64_t>(released(kPadP1, kPackedExtra[i]) & 1) << (32 + i);
    v |= static_cast<uint64_t>(released(kPadP2, kPackedExtra[i]) & 1) << (36 + i);
  }
  return v;
}
}  // namespace

uint64_t InputPackPads() {
  return Pack([](int pad, int button) { return PadButtonWord(pad, button); });
}

// Writes only the buttons the image carries; other words keep their values, and bits 40 and up are
// ignored. Pad types are not consulted.
void InputUnpackPads(uint32_t low, uint32_t high) {
  uint64_t v = (static_cast<uint64_t>(high) << 32) | low;
  for (int p = 0; p < 4; ++p)
    for (int i = 0; i < 8; ++i) SetWord(kPackedPads[p], kPackedByte[i], Bit(v, p * 8 + i));
  for (int i = 0; i < 4; ++i) {
    SetWord(kPadP1, kPackedExtra[i], Bit(v, 32 + i));
    SetWord(kPadP2, kPackedExtra[i], Bit(v, 36 + i));
  }
}

void InputSetScriptOverride(uint32_t valueLow, uint32_t valueHigh, uint32_t maskLow, uint32_t maskHigh) {
  uint64_t value = (static_cast<uint64_t>(valueHigh) << 32) | valueLow;
  uint64_t mask = (static_cast<uint64_t>(maskHigh) << 32) | maskLow;
  if (!ScriptInputOverride.Pending) {
    ScriptInputOverride.Value = value;
    ScriptInputOverride.Mask = mask;
  } else {
    // Overrides set before the next update merge: the later call wins on the bits it masks and
    // earlier bits survive. Masks 0x0F and then 0x10 combine to 0x1F.
    ScriptInputOverride.Value = (ScriptInputOverride.Value & ~mask) | (value & mask);
    ScriptInputOverride.Mask |= mask;
  }
  ScriptInputOverride.Pending = 1;
}

// Reads the keys without touching the button words, so auto-fire, overrides, pad types and the
// opposite-direction rule play no part.
uint64_t InputReadPhysicalPads() {
  InputReadDevices();
  return Pack([](int pad, int button) { return Released(pad, kWordKey[button]); });
}

void NetplayReadLocalPad() {
  InputPoll();
  const int p = kPadP1;
  uint8_t first = 0;
  bool up = !Released(p, kKeyUp), down = !Released(p, kKeyDown);
  bool left = !Released(p, kKeyLeft), right = !Released(p, kKeyRight);
  // Up beats Down and Left beats Right here, whatever LeftRightEnabled says. With Up and A held,
  // bits 3 and 6 are clear and the byte is 0xB7.
  first |= (up ? 0 : 1) << 3;
  first |= (!up && down ? 0 : 1) << 2;
  first |= (left ? 0 : 1) << 1;
  first |= (!left && right ? 0 : 1) << 0;
  first |= Released(p, kKeyStart) << 7;
  first |= Released(p, kKeyA) << 6;
  first |= Released(p, kKeyB) << 5;
  first |= Released(p, kKeyC) << 4;
  NetplayInputBytes[0] = first;
  if (PadType(p) & 1) {
    // The upper four bits are carried over unchanged; a three-button pad leaves the whole byte
    // alone.
    uint8_t second = NetplayInputBytes[1] & 0xF0;
    second |= Released(p, kKeyMode) << 3;
    second |= Released(p, kKeyX) << 2;
    second |= Released(p, kKeyY) << 1;
    second |= Released(p, kKeyZ);
    NetplayInputBytes[1] = second;
  }
}

void NetplayApplyInputs(int players) {
  auto apply = [](int player, int pad) {
    uint8_t a = NetplayInputBytes[player * 2], b = NetplayInputBytes[player * 2 + 1];
    SetWord(pad, kBtnStart, a >> 7);
    SetWord(pad, kBtnA, a >> 6);
    SetWord(pad, kBtnB, a >> 5);
    SetWord(pad, kBtnC, a >> 4);
    SetWord(pad, kBtnUp, a >> 3);
    SetWord(pad, kBtnDown, a >> 2);
    SetWord(pad, kBtnLeft, a >> 1);
    SetWord(pad, kBtnRight, a);
    if (PadType(pad) & 1) {
      SetWord(pad, kBtnMode, b >> 3);
      SetWord(pad, kBtnX, b >> 2);
      SetWord(pad, kBtnY, b >> 1);
      SetWord(pad, kBtnZ, b);
    }
  };
  apply(0, kPadP1);
  // Up to two players use one port each. From three on, all four pads of port 1 are written, so
  // the fourth player's bytes are applied even when players is 3.
  if (players < 3) {
    apply(1, kPadP2);
  } else {
    apply(1, kPadP1B);
    apply(2, kPadP1C);
    apply(3, kPadP1D);
  }
}

// Zeroed PreviouslyReleased means that a key held across the reset must be seen released before it
// counts as a new press. Key bindings, button words and netplay bytes are kept.
void PadResetState() {
  std::memset(&PadAutoFireState, 0, sizeof PadAutoFireState);
  std::memset(PadDirectionMemory, 0, sizeof PadDirectionMemory);
  ScriptInputOverride = {};
  AutoFirePhase = 0;
  LastPackedInput = ~0ull;
}

const char* InputPadName(int pad) {
  static const char* const kNames[kPadCount] = {"Player 1",   "Player 2",   "Player 1-B", "Player 1-C",
                                                "Player 1-D", "Player 2-B", "Player 2-C", "Player 2-D"};
  return pad >= 0 && pad < kPadCount ? kNames[pad] : "Invalid Player";
}

// The names follow the order of the packed image with X, Y, Z, Mode last, not PadButton: 40411
// gives index 4, "A".
const char* InputButtonName(int command) {
  static const char* const kNames[12] = {"Up", "Down", "Left", "Right", "A", "B", "C", "Start", "X", "Y", "Z", "Mode"};
  return command >= 40407 && command <= 40418 ? kNames[command - 40407] : "";
}
