// The Z80 sound CPU: the interface that the rest of the machine sees.
// The record's full layout (the 92-byte register block first) belongs to the
// Z80 core; the system core reaches it only through these operations.
#pragma once
#include <cstdint>

// Page handlers: a read gets the 16-bit Z80 address and returns 8 bits (byte)
// or a little-endian 16-bit word; a write gets the address and the data.
using Z80ReadHandler = uint32_t (*)(uint32_t address);
using Z80WriteHandler = void (*)(uint32_t address, uint32_t data);

struct Z80Context;

// The one Z80 of the console.
extern Z80Context MainZ80;

void Z80Init(Z80Context* z);
void Z80Reset(Z80Context* z);
void Z80SetFetch(Z80Context* z, uint32_t firstPage, uint32_t lastPage, uint8_t* hostBuffer);
void Z80SetReadByte(Z80Context* z, uint32_t firstPage, uint32_t lastPage, Z80ReadHandler h);
void Z80SetReadWord(Z80Context* z, uint32_t firstPage, uint32_t lastPage, Z80ReadHandler h);
void Z80SetWriteByte(Z80Context* z, uint32_t firstPage, uint32_t lastPage, Z80WriteHandler h);
void Z80SetWriteWord(Z80Context* z, uint32_t firstPage, uint32_t lastPage, Z80WriteHandler h);
void Z80ClearOdometer(Z80Context* z);
uint32_t Z80ReadOdometer(const Z80Context* z);
int32_t Z80Exec(Z80Context* z, uint32_t target);
void Z80SetOdometer(Z80Context* z, uint32_t value);
void Z80Irq(Z80Context* z, uint32_t vector);
// Zeroes the register block and the two reserved words (emulation-state reset).
void Z80ClearState(Z80Context* z);
