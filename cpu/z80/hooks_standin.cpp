// Silent Z80 hook entries until the debugging tools provide theirs. Keep this
// file holding only these three definitions, so that a replacement (or a test
// program) can define them instead.
#include "cpu/z80/z80_hooks.h"

void Z80ExecHook(uint32_t) {}
void Z80ReadHook(uint32_t, uint32_t) {}
void Z80WriteHook(uint32_t, uint32_t) {}
