// One Z80 instruction as one line of text: its address, its bytes and its
// mnemonic. The bytes come straight from the 8 KB Z80 RAM (address & 0x1FFF,
// so 0x2000-0x3FFF read the mirror); reading them changes nothing.
#pragma once
#include <cstdint>

// The size of the text buffer Z80Disassemble fills.
constexpr int kZ80DisasmTextSize = 128;

// Disassembles the instruction at the cursor into text (kZ80DisasmTextSize
// bytes, cleared first), advances the cursor past it and returns text. The
// line is "%.4X: " with the bytes as "%.2X" each, padded to 18 characters,
// then the mnemonic and "\n".
const char* Z80Disassemble(uint32_t& cursor, char* text);

// The same over any 8 KB image of Z80 RAM.
const char* Z80Disassemble(const uint8_t* ram, uint32_t& cursor, char* text);
