// Text of one SH2 instruction for the debugging tools: the address and the
// opcode in hexadecimal, then the mnemonic and operands in lower case, with
// registers r0-r15, memory operands in parentheses ((rN)+, -(rN),
// (disp, reg)) and every number in hexadecimal without prefix.
#pragma once
#include <cstddef>
#include <cstdint>

// The instruction text alone ("mov r2, r1", "unrecognized"). Always
// terminated; cut to size - 1 characters.
void Sh2InstructionText(uint32_t address, uint16_t opcode, char* out, size_t size);
// The full line: "%08X:%04X   " followed by the instruction text.
void Sh2Disassemble(uint32_t address, uint16_t opcode, char* out, size_t size);
// Whether a row of the mnemonic table matches the opcode.
bool Sh2IsRecognized(uint16_t opcode);
