#include "replay_input.h"

#include "core/controller.h"
#include "replay_hash.h"

namespace replay {

const char* const kButtonNames[kSixButtons] = {"Up", "Down", "Left", "Right", "A", "B",
                                               "C",  "Start", "X",   "Y",     "Z", "Mode"};
const char* const kInputName = "kivo-pads-1";

namespace {

// xorshift32 (Marsaglia's 13, 17, 5): the same numbers on every build.
struct Rng {
  uint32_t x;
  uint32_t Next() {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  }
  // 0 .. n - 1.
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
  // lo .. hi.
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
};

constexpr uint16_t kDirections[8] = {kUp, kUp | kRight, kRight, kRight | kDown, kDown, kDown | kLeft, kLeft, kLeft | kUp};
constexpr uint16_t kFaceButtons[3] = {kA, kB, kC};
constexpr uint16_t kSixOnly[4] = {kX, kY, kZ, kMode};

uint16_t Bit(int b) { return static_cast<uint16_t>(1u << b); }

// The buttons without Down when Up is pressed and without Right when Left is.
uint16_t Possible(uint16_t bits) {
  if ((bits & kUp) && (bits & kDown)) bits = static_cast<uint16_t>(bits & ~kDown);
  if ((bits & kLeft) && (bits & kRight)) bits = static_cast<uint16_t>(bits & ~kRight);
  return bits;
}

// Random buttons without Start.
uint16_t Mashed(uint32_t r) { return static_cast<uint16_t>(r & 0xF7F); }

class Maker {
 public:
  std::vector<PadFrame> frames = std::vector<PadFrame>(kInputFrames);
  int at = 0;  // the next frame to fill

  bool Full() const { return at >= kInputFrames; }
  // Presses `pad1` (and `pad2`) for n frames from the current one.
  void Press(int n, uint16_t pad1, uint16_t pad2 = 0) {
    for (int i = 0; i < n && !Full(); ++i, ++at) {
      frames[static_cast<size_t>(at)].pad1 |= pad1;
      frames[static_cast<size_t>(at)].pad2 |= pad2;
    }
  }
  void Free(int n) { Press(n, 0); }
  // Taps `pad1` n times, each press `down` frames and each release `up`.
  void Taps(int n, int down, int up, uint16_t pad1, uint16_t pad2 = 0) {
    for (int i = 0; i < n; ++i) {
      Press(down, pad1, pad2);
      Free(up);
    }
  }
  // Adds `bits` to the frames [from, to) of pad 2 (on top of what pad 1 does).
  void Pad2(int from, int to, uint16_t bits) {
    for (int f = from; f < to && f < kInputFrames; ++f) frames[static_cast<size_t>(f)].pad2 |= bits;
  }
};

std::vector<PadFrame> Make() {
  Maker m;
  Rng rng{0x4B49564Fu};
  // Two seconds untouched while the game starts, then a roll call: every
  // button of both pads tapped, then held for 40 frames.
  m.Free(120);
  for (int b = 0; b < kSixButtons; ++b) m.Taps(1, 4, 8, Bit(b), b < kThreeButtons ? Bit(b) : 0);
  for (int b = 0; b < kSixButtons; ++b) m.Taps(1, 40, 12, Bit(b), Bit(b % kThreeButtons));
  // Then segments of one kind each, drawn from the numbers. Every number is
  // drawn in a statement of its own: the order in which a call's arguments
  // are evaluated differs between compilers.
  while (!m.Full()) {
    const int from = m.at;
    switch (rng.Below(12)) {
      case 0: {  // taps of one button
        const int n = rng.Between(2, 6), down = rng.Between(1, 4), up = rng.Between(2, 10);
        m.Taps(n, down, up, Bit(rng.Below(kSixButtons)));
        break;
      }
      case 1: {  // one button held, or two at once
        const uint16_t first = Bit(rng.Below(kSixButtons)), second = Bit(rng.Below(kSixButtons));
        m.Press(rng.Between(20, 120), uint16_t(first | second));
        m.Free(rng.Between(2, 20));
        break;
      }
      case 2: {  // a walk: a direction held, the face buttons tapped on it
        const uint16_t d = kDirections[rng.Below(8)];
        for (int n = rng.Between(30, 150); n > 0 && !m.Full(); --n) {
          const bool tap = rng.Below(6) == 0;
          m.Press(1, uint16_t(d | (tap ? kFaceButtons[rng.Below(3)] : 0)));
        }
        break;
      }
      case 3:
      case 9:
      case 10: {  // Start tapped: a menu or the pause opens or closes
        const int down = rng.Between(2, 5), up = rng.Between(30, 90);
        m.Taps(1, down, up, kStart);
        break;
      }
      case 4:  // Start held
        m.Press(rng.Between(30, 90), kStart);
        m.Free(rng.Between(10, 30));
        break;
      case 5:  // mashing: any buttons but Start, new on every frame
        for (int n = rng.Between(20, 60); n > 0 && !m.Full(); --n) m.Press(1, Mashed(rng.Next()));
        break;
      case 6:  // nothing
        m.Free(rng.Between(15, 60));
        break;
      case 7: {  // the six-button pad's own buttons, tapped and held
        const int n = rng.Between(1, 4), down = rng.Between(1, 5), up = rng.Between(2, 8);
        m.Taps(n, down, up, kSixOnly[rng.Below(4)]);
        const uint16_t held = kSixOnly[rng.Below(4)], d = kDirections[rng.Below(8)];
        m.Press(rng.Between(20, 60), uint16_t(held | d));
        break;
      }
      case 8:
      case 11: {  // a menu walked: Start, a direction tapped, A or C to choose
        m.Taps(1, 3, 20, kStart);
        const int n = rng.Between(1, 4), down = rng.Between(2, 4), up = rng.Between(6, 15);
        m.Taps(n, down, up, kDirections[rng.Below(4) * 2]);
        m.Taps(1, 3, 30, rng.Below(2) ? kA : kC);
        break;
      }
    }
    // Now and then the second pad joins in.
    if (rng.Below(4) == 0) {
      const uint16_t bits = Bit(rng.Below(kThreeButtons));
      const int start = from + rng.Below(m.at > from ? m.at - from : 1);
      m.Pad2(start, start + rng.Between(1, 40), bits);
    }
  }
  // A pad cannot press two opposite directions at once.
  for (PadFrame& f : m.frames) f = PadFrame{Possible(f.pad1), Possible(f.pad2)};
  return m.frames;
}

}  // namespace

const std::vector<PadFrame>& Input() {
  static const std::vector<PadFrame> frames = Make();
  return frames;
}

uint64_t InputHash() {
  Fnv h;
  for (const PadFrame& f : Input()) {
    h.Word(f.pad1);
    h.Word(f.pad2);
  }
  return h.value;
}

void ApplyPads(const PadFrame& frame) {
  // The port block holds 1 for a released button, 0 for a pressed one.
  auto set = [](ControllerPort& p, uint16_t bits) {
    auto up = [bits](uint16_t b) { return (bits & b) ? 0u : 1u; };
    p.Up = up(kUp), p.Down = up(kDown), p.Left = up(kLeft), p.Right = up(kRight);
    p.A = up(kA), p.B = up(kB), p.C = up(kC), p.Start = up(kStart);
    p.X = up(kX), p.Y = up(kY), p.Z = up(kZ), p.Mode = up(kMode);
  };
  ControllerPortBlock.Port1.PadType = 1;
  ControllerPortBlock.Port2.PadType = 0;
  set(ControllerPortBlock.Port1, frame.pad1);
  set(ControllerPortBlock.Port2, uint16_t(frame.pad2 & 0xFF));
}

}  // namespace replay
