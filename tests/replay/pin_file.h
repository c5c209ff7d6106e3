// A pin file: the course of one replayed item as text, one line a fact,
// reviewable in a diff.
//
//   # comment lines: what is hashed, how the pins are written
//   item roms/game.bin                 the item's name (its path in the data
//                                      folder, or assembled/<file>)
//   crc32 1a2b3c4d                     the CRC-32 of its file
//   boot boot_main.bin 5e6f7a8b        each boot ROM it runs on, with its CRC-32
//   input kivo-pads-1 3600 0123456789abcdef
//                                      the input's name, length and hash
//   columns frames work_ram ...        what each line below holds
//   60 0123456789abcdef ...            after every 60th frame: the frames run
//   ...                                and one FNV-1a 64 hash per column
//   state 0123456789abcdef             the state block after the last frame
//
// Hex digits are written in lower case and read in either case.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace replay {

struct PinLine {
  int frames = 0;
  std::vector<uint64_t> hashes;  // one per column after "frames"
  bool operator==(const PinLine&) const = default;
};

struct Pin {
  std::string item;
  uint32_t crc = 0;
  std::vector<std::pair<std::string, uint32_t>> boot;  // file name, CRC-32
  std::string input;
  int inputFrames = 0;
  uint64_t inputHash = 0;
  std::vector<std::string> columns;  // the hashed columns (without "frames")
  std::vector<PinLine> lines;
  uint64_t state = 0;
};

// The pin as text, after the comment lines `header` (each written with "# ").
std::string PinText(const Pin& pin, const std::vector<std::string>& header);
// Reads a pin; false with the line and the reason in error when the text is
// not a whole pin (every key once, lines of the right width, in order).
bool ReadPin(const std::string& text, Pin& pin, std::string& error);

std::string Hex16(uint64_t v);
std::string Hex8(uint32_t v);

}  // namespace replay
