// Silent Z80 hook entries until the debugging tools provide theirs. They are
// weak: a definition of the same three functions anywhere else (the debugger,
// a test program) takes their place; deleting this file works as well.
#include "cpu/z80/z80_hooks.h"

__attribute__((weak)) void Z80ExecHook(uint32_t) {}
__attribute__((weak)) void Z80ReadHook(uint32_t, uint32_t) {}
__attribute__((weak)) void Z80WriteHook(uint32_t, uint32_t) {}
