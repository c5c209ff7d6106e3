// The input of every replay: one fixed sequence of pad presses, made by a
// small generator with fixed constants (xorshift32, no library random
// numbers), so that every build and every library gives the same frames.
// Pad 1 is a six-button pad, pad 2 a three-button pad.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace replay {

// The buttons as bits of a frame's word (a set bit is a pressed button).
enum Button : uint16_t {
  kUp = 1 << 0,
  kDown = 1 << 1,
  kLeft = 1 << 2,
  kRight = 1 << 3,
  kA = 1 << 4,
  kB = 1 << 5,
  kC = 1 << 6,
  kStart = 1 << 7,
  kX = 1 << 8,
  kY = 1 << 9,
  kZ = 1 << 10,
  kMode = 1 << 11,
};
constexpr int kSixButtons = 12;    // the bits of pad 1
constexpr int kThreeButtons = 8;   // the bits of pad 2 (Up to Start)
extern const char* const kButtonNames[kSixButtons];

struct PadFrame {
  uint16_t pad1 = 0, pad2 = 0;
};

// The name the pin files give the input, and its length in frames.
extern const char* const kInputName;
constexpr int kInputFrames = 3600;

// The whole sequence, frame 0 first.
const std::vector<PadFrame>& Input();
// A hash of the sequence (each frame's two words, FNV-1a 64), which the pin
// files keep beside its name.
uint64_t InputHash();

// Sets both pads of the port block for one frame, and their types (pad 1
// six buttons, pad 2 three).
void ApplyPads(const PadFrame& frame);

}  // namespace replay
