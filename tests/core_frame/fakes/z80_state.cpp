// The Z80 register calls that the core's state functions use (nothing here
// looks at them).
#include "cpu/z80/z80.h"

int32_t Z80GetPc(const Z80Context*) { return 0; }
void Z80SetPc(Z80Context*, uint32_t) {}
int32_t Z80GetAf(const Z80Context*) { return 0; }
void Z80SetAf(Z80Context*, uint32_t) {}
int32_t Z80GetAf2(const Z80Context*) { return 0; }
void Z80SetAf2(Z80Context*, uint32_t) {}
void Z80SaveRegisterBlock(const Z80Context*, uint8_t*) {}
void Z80LoadRegisterBlock(Z80Context*, const uint8_t*) {}
