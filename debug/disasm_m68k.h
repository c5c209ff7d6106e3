// One 68000 instruction as one line of upper-case text.
//
// The disassembler never touches memory itself: the caller hands it two fetch
// operations that read successive words of the instruction stream from a
// cursor the caller owns, and learns the instruction's length from how far
// that cursor moved. The mnemonic column is 8 characters wide in every form,
// so the operands always start at the 9th character.
#pragma once
#include <cstdint>

// Returns the next 16-bit word at the caller's cursor and advances it by 2.
using M68kFetchWordFn = uint32_t (*)();
// Returns the next 32 bits (high word first) and advances the cursor by 4.
using M68kFetchLongFn = uint32_t (*)();

// The text of the instruction at the caller's cursor. With showTargets set a
// branch gets " [%02X:%04X]" with its target; instructionAddress is used for
// that alone. The text lives in a static buffer, valid until the next call.
const char* Disassemble68000(M68kFetchWordFn fetchWord, M68kFetchLongFn fetchLong,
                             bool showTargets, uint32_t instructionAddress);

// "Tr", "Fa", "HI" .. "LE" for 0-15, "??" otherwise.
const char* M68kConditionName(int number);
// ".B", ".W", ".L" for 0-2, ".?" otherwise.
const char* M68kSizeSuffix(int sizeCode);
// The operand text of an effective address, reading its extension words
// through the fetch operations of the Disassemble68000 call in progress. The
// text lives in a second static buffer, valid until the next call.
const char* M68kEaText(int mode, int reg, int sizeCode);

// Disassembly cursors over the main bus. The fetches read through the
// side-effect-free peeks, so disassembling never changes the machine.
extern uint32_t Main68kDisasmCursor;
uint32_t Main68kDisasmFetchWord();
uint32_t Main68kDisasmFetchLong();
