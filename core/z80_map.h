// The Z80's 64 KB address space: 8 KB RAM, the YM2612 ports, the bank
// register, the VDP and PSG ports and a 32 KB window onto the main 68000 bus.
#pragma once
#include <cstdint>

#include "core/bus_kinds.h"
#include "cpu/z80/z80.h"

// The 68000 address of Z80 0x8000, a multiple of 0x8000 (0xFF8000 after reset).
extern uint32_t Z80BankBase;

// A 4 KB page of the map: its handlers (they receive address & 0x7FFF) and
// what its reads and writes are (a page that names no kinds is a device's,
// whose accesses have side effects).
struct Z80Page {
  Z80ReadHandler ReadByte = nullptr;
  Z80ReadHandler ReadWord = nullptr;
  Z80WriteHandler WriteByte = nullptr;
  Z80WriteHandler WriteWord = nullptr;
  ReadKind Read = ReadKind::kSideEffects;
  WriteKind Write = WriteKind::kSideEffects;
};
// The map by page (address bits 15-12): the Z80's own handler pages are
// filled from it, and the tool accessors and the 68000's window onto the Z80
// side route through it.
extern const Z80Page Z80Pages[16];

// Installs the page handlers in the Z80 context once at program start; 1.
int InitZ80Map();
// The Z80 bus reset: RAM cleared, the Z80 stopped and out of reset (the
// enable bit stays), bank base 0xFF8000, bus fields 0, Z80Reset.
void ResetZ80Bus();

uint32_t Z80ReadByte(uint32_t address);
uint32_t Z80ReadWord(uint32_t address);
void Z80WriteByte(uint32_t address, uint32_t data);
void Z80WriteWord(uint32_t address, uint32_t data);

// A side-effect-free Z80 read for tools: RAM, the window (through
// Main68kPeekByte); 0 for the YM2612, the VDP and the bank register.
uint32_t Z80PeekByte(uint32_t address);

uint32_t Z80NullReadByte(uint32_t address);
uint32_t Z80NullReadWord(uint32_t address);
void Z80NullWrite(uint32_t address, uint32_t data);
uint32_t Z80RamReadByte(uint32_t address);
uint32_t Z80RamReadWord(uint32_t address);
void Z80RamWriteByte(uint32_t address, uint32_t data);
void Z80RamWriteWord(uint32_t address, uint32_t data);
uint32_t Z80YmReadByte(uint32_t address);
uint32_t Z80YmReadWord(uint32_t address);
void Z80YmWriteByte(uint32_t address, uint32_t data);
void Z80YmWriteWord(uint32_t address, uint32_t data);
uint32_t Z80BankRegReadByte(uint32_t address);
uint32_t Z80BankRegReadWord(uint32_t address);
void Z80BankRegWrite(uint32_t address, uint32_t data);
uint32_t Z80VdpReadByte(uint32_t address);
uint32_t Z80VdpReadWord(uint32_t address);
void Z80VdpWriteByte(uint32_t address, uint32_t data);
void Z80VdpWriteWord(uint32_t address, uint32_t data);
uint32_t Z80BankReadByte(uint32_t address);
uint32_t Z80BankReadWord(uint32_t address);
void Z80BankWriteByte(uint32_t address, uint32_t data);
void Z80BankWriteWord(uint32_t address, uint32_t data);
