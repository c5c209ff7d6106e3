// The CD sub 68000: the second instance of the one 68000 interpreter, with
// the sub CPU's options (long -(An) operands and pushes high word first, TAS
// written back, trace, the mask-and-vector interrupt model, every access
// through the sub bus, hook record filled after writes) and its own fetch
// list (program RAM, word RAM by mode).
#pragma once
#include <cstdint>

#include "cpu/m68k/m68k.h"

uint32_t Sub68kInit();
uint32_t Sub68kRun(uint32_t target);
uint32_t Sub68kReset();
uint32_t Sub68kSetIrq(uint32_t level, int32_t vector);
void Sub68kFlushIrq();
uint32_t Sub68kStateSize();
uint32_t Sub68kGetState(M68kContext* destination);
uint32_t Sub68kSetState(const M68kContext* source);
uint32_t Sub68kFetchWord(uint32_t address);
uint32_t Sub68kReadOdometer();
uint32_t Sub68kTakeOdometer();
uint32_t Sub68kEndSlice();
void Sub68kAddCycles(int32_t cycles);
uint32_t Sub68kReadPc();
// The live context (read it only while the sub CPU is idle).
M68kContext& Sub68kContext();

// Installs the sub instance's context (fetch list, data lists, its empty
// reset callback) and builds its dispatch table; 1.
int InitSub68k();

// The sub bus (24-bit addresses).
uint32_t Sub68kReadByte(uint32_t address);
uint32_t Sub68kReadWord(uint32_t address);
void Sub68kWriteByte(uint32_t address, uint32_t data);
void Sub68kWriteWord(uint32_t address, uint32_t data);
// What the sub CPU would read, for the tools that only look: the CDC's data
// port and host-data port are read without advancing anything.
uint32_t Sub68kPeekByte(uint32_t address);
uint32_t Sub68kPeekWord(uint32_t address);
