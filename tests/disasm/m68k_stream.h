// A word stream for the 68000 disassembler: the fetch operations read a
// fixed array of words and count how far the cursor moved.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace disasm_test {

struct M68kResult {
  std::string text;
  uint32_t length;  // bytes consumed
};

// Disassembles the words as the stream at instruction address `address`;
// words past the end read as 0.
M68kResult DisassembleWords(const std::vector<uint16_t>& words, bool showTargets, uint32_t address);

}  // namespace disasm_test
