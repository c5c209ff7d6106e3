/*
 * Runs the disassembler over a vector through two fetch callbacks that share a file-level pointer
 * and cursor; every run sets both before the first fetch, so runs must not overlap.
 */
#include "m68k_stream.h"

#include "debug/disasm_m68k.h"

namespace disasm_test {
namespace {

const std::vector<uint16_t>* gWords = nullptr;
uint32_t gCursor = 0;  // in words

uint32_t StreamWord() {
  uint32_t w = gCursor < gWords->size() ? (*gWords)[gCursor] : 0;
  // Moves past the end too, so the reported length still counts zero-filled words.
  gCursor++;
  return w;
}

uint32_t StreamLong() {
  uint32_t high = StreamWord();
  return high << 16 | StreamWord();
}

}  // namespace

M68kResult DisassembleWords(const std::vector<uint16_t>& words, bool showTargets, uint32_t address) {
  gWords = &words;
  gCursor = 0;
  std::string text = Disassemble68000(StreamWord, StreamLong, showTargets, address);
  return {text, gCursor * 2};
}

}  // namespace disasm_test
