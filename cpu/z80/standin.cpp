// Stand-in for the Z80 until the interpreter lands: it executes nothing and
// only keeps the time the frame functions give it.
#include "cpu/z80/z80.h"

struct Z80Context {
  uint32_t Odometer;
};

Z80Context MainZ80;

void Z80Init(Z80Context* z) { z->Odometer = 0; }
void Z80Reset(Z80Context*) {}
void Z80SetFetch(Z80Context*, uint32_t, uint32_t, uint8_t*) {}
void Z80SetReadByte(Z80Context*, uint32_t, uint32_t, Z80ReadHandler) {}
void Z80SetReadWord(Z80Context*, uint32_t, uint32_t, Z80ReadHandler) {}
void Z80SetWriteByte(Z80Context*, uint32_t, uint32_t, Z80WriteHandler) {}
void Z80SetWriteWord(Z80Context*, uint32_t, uint32_t, Z80WriteHandler) {}
void Z80ClearOdometer(Z80Context* z) { z->Odometer = 0; }
uint32_t Z80ReadOdometer(const Z80Context* z) { return z->Odometer; }
int32_t Z80Exec(Z80Context* z, uint32_t target) {
  if (target <= z->Odometer) return -1;
  z->Odometer = target;
  return 0;
}
void Z80SetOdometer(Z80Context* z, uint32_t value) { z->Odometer = value; }
void Z80Irq(Z80Context*, uint32_t) {}
void Z80ClearState(Z80Context* z) { z->Odometer = 0; }
