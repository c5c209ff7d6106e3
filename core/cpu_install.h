// The main 68000's context and fetch map: installed once at program start,
// the fetch list rebuilt for the system at every start and reset.
#pragma once
#include <cstdint>

#include "cpu/m68k/m68k.h"

// At most seven regions and the end entry.
extern FetchRegion Main68kFetchList[8];
// The byte offset of the CD program-RAM bank seen at 0x020000-0x03FFFF.
extern uint32_t PrgRamBank;

extern const M68kDataRegion Main68kReadByteList[4];
extern const M68kDataRegion Main68kReadWordList[4];
extern const M68kDataRegion Main68kWriteByteList[3];
extern const M68kDataRegion Main68kWriteWordList[3];

// Installs the main 68000's context (map lists, empty reset callback) and
// builds its dispatch table; 1.
int InitMain68k();
// Clears the work RAM, rebuilds the fetch list for system (0 Genesis, 1 32X,
// 2 CD), resets the 68000 and selects the system's bus handler set.
void ResetMain68k(uint32_t system);
// Fetch entry 0 from the ROM size: 0..size-1, or no region at all for an
// empty image.
void SetRomFetchRegion();
