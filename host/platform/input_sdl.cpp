/*
 * Follows held keys and mouse buttons through an SDL event watch and offers them, together with
 * the opened joysticks, as the backend behind InputHost. InputUseSdl installs the watch and the
 * backend. From then on Pump gathers events, ReadKeyboard turns the held keys into key codes and
 * virtual keys and refreshes the joysticks, and ReadJoystick reads one of them. InputSdlKeyEvent
 * is a separate path that turns a window's key-down into an accelerator command. InputStopSdl
 * takes the watch and the backend away and forgets the held keys.
 */
#include "host/platform/input_sdl.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/controller.h"
#include "host/host_platform.h"
#include "host/hotkeys.h"
#include "host/input.h"
#include "host/input_keys.h"
#include "host/pads.h"
#include "host/update.h"

namespace {

// Keys and mouse buttons as the events report them. Following the events
// (rather than asking SDL for its own key table) gives the same state for
// keys from the display server and for events placed in the queue by the
// program itself.
uint8_t keysDown[SDL_NUM_SCANCODES];
uint8_t mouseDown[8];

// Needed when the focus goes or the watch ends: the releases may then never be reported, and a key
// would stay held.
void ReleaseEverything() {
  std::memset(keysDown, 0, sizeof keysDown);
  std::memset(mouseDown, 0, sizeof mouseDown);
}

// SDL calls a watch when an event enters the queue, so the tables are current even if another loop
// takes the event or a flush drops it. SDL ignores a watch's return value.
int SDLCALL FollowEvent(void*, SDL_Event* e) {
  switch (e->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      int sc = e->key.keysym.scancode;
      if (sc >= 0 && sc < SDL_NUM_SCANCODES) keysDown[sc] = e->type == SDL_KEYDOWN ? 1 : 0;
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e->button.button < 8) mouseDown[e->button.button] = e->type == SDL_MOUSEBUTTONDOWN ? 1 : 0;
      break;
    case SDL_WINDOWEVENT:
      if (e->window.event == SDL_WINDOWEVENT_FOCUS_LOST) ReleaseEverything();
      break;
    default: break;
  }
  return 1;
}

// The division truncates toward zero: 16384 gives 500, and -32768 gives -1000 because the fraction
// of -1000.03 is dropped.
int32_t ScaleCentred(int16_t v) {
  // -32768..32767 to -1000..1000.
  int32_t x = static_cast<int32_t>(v) * 1000 / 32767;
  return x < -1000 ? -1000 : x > 1000 ? 1000 : x;
}

// Angles are hundredths of a degree, clockwise from up. A centred hat, or a mix of directions not
// listed, gives kHatCentred.
uint32_t HatAngle(uint8_t hat) {
  switch (hat) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return kHatCentred;
  }
}

// Owns the opened joysticks, packed into the first count_ slots. A device that fails to open takes
// no slot, so a slot number can differ from SDL's device index.
class SdlInput : public InputBackend {
 public:
  bool Open(bool background) override {
    Close();
    // Decides whether joystick input still arrives while the program's window is not focused.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, background ? "1" : "0");
    // Without a joystick subsystem the keyboard still works.
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return true;
    joystickInit_ = true;
    int n = SDL_NumJoysticks();
    for (int i = 0; i < n && count_ < kJoystickSlots; ++i) {
      SDL_Joystick* j = SDL_JoystickOpen(i);
      if (!j) {
        HostMessageBox("IDirectInput::CreateDevice FAILED", "erreur joystick", kMbOk);
        continue;
      }
      joysticks_[count_++] = j;
    }
    return true;
  }
  // Joysticks are closed while their subsystem still runs. SDL counts subsystem starts, so it is
  // quit only if Open's own start succeeded.
  void Close() override {
    for (int i = 0; i < count_; ++i)
      if (joysticks_[i]) SDL_JoystickClose(joysticks_[i]);
    std::memset(joysticks_, 0, sizeof joysticks_);
    count_ = 0;
    if (joystickInit_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
    joystickInit_ = false;
  }
  int JoystickCount() override { return count_; }
  bool Pump() override {
    SDL_PumpEvents();
    // A long wait must not fill the queue with pointer movements; the few of
    // an ordinary pass stay, so that the menus and windows see the pointer
    // move (hover opens a submenu).
    if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_MOUSEMOTION, SDL_MOUSEMOTION) > 512)
      SDL_FlushEvent(SDL_MOUSEMOTION);
    SDL_Event e;
    // The quit event is only peeked at: it stays queued for the event loop, and false tells the
    // caller that one is waiting.
    return SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) <= 0;
  }
  bool ReadKeyboard(uint8_t keys[256], uint8_t virtualKeys[256]) override {
    std::memset(keys, 0, 256);
    std::memset(virtualKeys, 0, 256);
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
      if (!keysDown[sc]) continue;
      // Keys without a key code are skipped here but may still get a virtual key below. The two
      // tables mark a held key differently, with 0x80 and with 1.
      if (uint8_t code = ScancodeToKeyCode(sc)) keys[code] = 0x80;
      uint8_t vk = HostKeyToVirtualKey(sc, SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sc)));
      if (vk) virtualKeys[vk] = 1;
    }
    // Either side's key also sets the common code, so a test for Shift, Control or Alt need not
    // check both sides.
    if (virtualKeys[kVkLeftShift] || virtualKeys[kVkRightShift]) virtualKeys[kVkShift] = 1;
    if (virtualKeys[kVkLeftControl] || virtualKeys[kVkRightControl]) virtualKeys[kVkControl] = 1;
    if (virtualKeys[kVkLeftAlt] || virtualKeys[kVkRightAlt]) virtualKeys[kVkAlt] = 1;
    // Mouse buttons: left 1, right 2, middle 4, the two extra buttons 5 and 6.
    virtualKeys[1] = mouseDown[SDL_BUTTON_LEFT];
    virtualKeys[2] = mouseDown[SDL_BUTTON_RIGHT];
    virtualKeys[4] = mouseDown[SDL_BUTTON_MIDDLE];
    virtualKeys[5] = mouseDown[SDL_BUTTON_X1];
    virtualKeys[6] = mouseDown[SDL_BUTTON_X2];
    // The joysticks are read right after the keyboard: bring them up to date.
    if (joystickInit_) SDL_JoystickUpdate();
    return true;
  }
  // An empty slot or an unplugged joystick gives false and leaves s untouched.
  bool ReadJoystick(int slot, JoystickState& s) override {
    if (slot < 0 || slot >= count_ || !joysticks_[slot]) return false;
    SDL_Joystick* j = joysticks_[slot];
    if (!SDL_JoystickGetAttached(j)) return false;
    std::memset(&s, 0, sizeof s);
    // SDL's axes fill these fields in index order. The first two are scaled to -1000..1000; the
    // others are shifted to 0..65535, so -32768 becomes 0 and 0 becomes 32768.
    int32_t* axes[8] = {&s.lX, &s.lY, &s.lZ, &s.lRx, &s.lRy, &s.lRz, &s.rglSlider[0], &s.rglSlider[1]};
    int naxes = SDL_JoystickNumAxes(j);
    for (int i = 0; i < 8; ++i) {
      int16_t v = i < naxes ? SDL_JoystickGetAxis(j, i) : 0;
      *axes[i] = i < 2 ? ScaleCentred(v) : static_cast<int32_t>(v) + 32768;
      if (i >= 2 && i >= naxes) *axes[i] = 32767;  // absent axes rest in the middle
    }
    int nhats = SDL_JoystickNumHats(j);
    for (int h = 0; h < 4; ++h) s.rgdwPOV[h] = h < nhats ? HatAngle(SDL_JoystickGetHat(j, h)) : kHatCentred;
    int nbuttons = SDL_JoystickNumButtons(j);
    for (int b = 0; b < 32 && b < nbuttons; ++b) s.rgbButtons[b] = SDL_JoystickGetButton(j, b) ? 0x80 : 0;
    return true;
  }
  void DiscardPendingPresses() override {
    // Pumping first brings in presses that have not reached the queue yet, so that they are
    // dropped too. The watch has seen them already, so a key still held goes on reading as down.
    SDL_PumpEvents();
    SDL_FlushEvent(SDL_KEYDOWN);
    SDL_FlushEvent(SDL_TEXTINPUT);
    SDL_FlushEvent(SDL_MOUSEBUTTONDOWN);
  }
  void Idle() override { SDL_Delay(1); }
  void Message(const char* text, const char* caption) override { HostMessageBox(text, caption, kMbOk); }

 private:
  SDL_Joystick* joysticks_[kJoystickSlots] = {};
  int count_ = 0;
  bool joystickInit_ = false;
};

SdlInput sdlInput;
bool following;
std::FILE* traceFile;

// "KIVO_TEST_INPUT_TRACE": test runs follow the pads frame by frame.
void TracePads(uint64_t packed) {
  if (!traceFile) return;
  static uint64_t lastPacked = ~0ull;
  static uint32_t lastStart = 1;
  static uint32_t lines;
  uint32_t start = ControllerPortBlock.Port1.Start;
  // The previous frame read the controllers when its lag flag was cleared.
  int read = ControllerPortBlock.LagFlag ? 0 : 1;
  // A change is always written. Unchanged frames add a line every 60th frame, and only until 2000
  // lines are written.
  if (packed != lastPacked || start != lastStart || (lines < 2000 && FrameCount % 60 == 0)) {
    std::fprintf(traceFile, "frame=%u packed=%016llx p1start=%u previous_frame_read_pads=%d\n", FrameCount,
                 static_cast<unsigned long long>(packed), start, read);
    std::fflush(traceFile);
    ++lines;
  }
  lastPacked = packed;
  lastStart = start;
}

}  // namespace

void InputUseSdl() {
  if (!following) {
    SDL_AddEventWatch(FollowEvent, nullptr);
    following = true;
  }
  InputHost = &sdlInput;
  if (const char* trace = std::getenv("KIVO_TEST_INPUT_TRACE"); trace && *trace && !traceFile) {
    // Opening for writing empties the file, so the test of traceFile above keeps a later call from
    // losing the lines already there.
    traceFile = std::fopen(trace, "w");
    if (traceFile) PadUpdateTrace = TracePads;
  }
}

void InputStopSdl() {
  // Called while InputHost still has its backend; the pointer is cleared last, and only if no
  // other backend has replaced this one.
  InputEnd();
  if (following) SDL_DelEventWatch(FollowEvent, nullptr);
  following = false;
  ReleaseEverything();
  if (InputHost == &sdlInput) InputHost = nullptr;
}

int InputSdlKeyEvent(const SDL_KeyboardEvent& e, bool uiHasKeyboard) {
  if (e.type != SDL_KEYDOWN) return 0;
  uint32_t vk = HostKeyToVirtualKey(e.keysym.scancode, e.keysym.sym);
  if (!vk) return 0;
  // The modifiers come from the event, not from the held-key table, so they are those of the
  // moment of the press even if the event is handled late.
  uint16_t mod = e.keysym.mod;
  return InputTranslateAccelerator(vk, (mod & KMOD_ALT) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_SHIFT) != 0,
                                   uiHasKeyboard);
}
