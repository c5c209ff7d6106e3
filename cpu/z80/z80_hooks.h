// The Z80's three hook entries. The core calls them on every instruction it
// dispatches, every data read and every write into the fast RAM window; the
// debugging tools provide the listening versions (hooks_standin.cpp holds
// silent weak defaults that any other definition replaces).
#pragma once
#include <cstdint>

// Before every dispatched instruction (not the one right after EI or DI, nor
// the one a slice resumes with after its end check) and at every slice start,
// with the PC of the instruction's first byte.
void Z80ExecHook(uint32_t pc);
// Before every data read, with the full 16-bit address and the size (1 or 2).
void Z80ReadHook(uint32_t address, uint32_t size);
// After every write into the fast RAM window, with the RAM offset and the size.
void Z80WriteHook(uint32_t address, uint32_t size);
