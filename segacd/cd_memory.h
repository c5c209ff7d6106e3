// The CD add-on's memories and the gate-array state that both 68000s share:
// program RAM, word RAM (the 2M image and the two 1M banks), backup RAM and
// the RAM cartridge, the main- and sub-side register records, and the
// instruction-fetch windows that follow the word-RAM mode and the program-RAM
// bank. Every memory holds 16-bit words in host byte order (the byte at a
// 68000 address a is buffer byte a ^ 1) unless said otherwise.
#pragma once
#include <cstdint>

#include "cpu/m68k/m68k.h"

constexpr uint32_t kPrgRamSize = 0x80000;      // 512 KB
constexpr uint32_t kWordRam2MSize = 0x40000;   // 256 KB
constexpr uint32_t kWordRam1MSize = 0x20000;   // 128 KB per bank
constexpr uint32_t kBackupRamSize = 0x2000;    // 8 KB internal backup RAM
constexpr uint32_t kRamCartMaxSize = 0x10000;  // 64 KB RAM cartridge at most

extern uint8_t PrgRam[kPrgRamSize];

// The word-RAM storage: the 2M image and the two 1M banks, held apart. In
// modes 0 and 1 the image is the word RAM, in modes 2 and 3 the banks are;
// the storage not in use keeps stale contents until the next switch.
struct WordRamRecord {
  uint8_t Image2M[kWordRam2MSize];
  uint8_t Bank[2][kWordRam1MSize];
};
extern WordRamRecord WordRam;

// 0: 2M, word RAM with the main CPU; 1: 2M, handed to the sub CPU; 2: 1M,
// main CPU on bank 0 and sub CPU on bank 1; 3: 1M, main on bank 1, sub on 0.
extern uint32_t WordRamMode;

// Backup RAM: one byte per odd 68000 address. The internal RAM is 8 KB plus
// one spare byte that a word access at the top of a mirror reaches; the RAM
// cartridge is up to 64 KB plus one spare byte.
struct BackupRamRecord {
  uint8_t Internal[kBackupRamSize + 1];
  uint8_t Cart[kRamCartMaxSize + 1];
  uint16_t CartEnable;  // bit 8: a cartridge is plugged in; low byte: write-enable register
  uint8_t CartSizeCode;  // the cartridge holds 8 KB << size code
};
extern BackupRamRecord BackupRam;

// Plugs in (or pulls out) the RAM cartridge of the settings ("Ram Cart
// Size": RamCartPlugged, RamCartSizeCode); its write-enable byte is kept.
void RamCartFromSettings();

// Gate-array state of both CPUs.
struct CdGateMainRegsRecord {
  uint8_t WriteProtect;   // sub-CPU program-RAM writes below WriteProtect x 256 are refused
  uint8_t ModeBits[4];    // RET (bit 0), DMNA (bit 1), MODE (bit 2) per WordRamMode
  uint8_t MainFlags;      // communication flags of the main CPU
  uint8_t SubFlags;       // communication flags of the sub CPU
  uint16_t Command[8];    // written by the main CPU
  uint16_t Status[8];     // written by the sub CPU
  uint32_t Stopwatch;     // 16.16 fixed point, 28 bits
};
extern CdGateMainRegsRecord CdGateMainRegs;

// Gate-array state of the sub CPU alone.
struct CdGateSubRegsRecord {
  uint8_t Led;            // bit 0 red, bit 1 green
  uint8_t PriorityMode;   // 0 plain, 0x08 underwrite, 0x10/0x18 overwrite (dot-image writes)
  uint32_t TimerReload;   // 8.16 fixed point; 0 stops the timer
  uint32_t TimerCounter;  // 8.16 fixed point, 24 bits
  uint8_t InterruptMask;  // bit n enables level n
  uint8_t FontColor0;
  uint8_t FontColor1;
  uint16_t FontBits;
  uint16_t Fader;
};
extern CdGateSubRegsRecord CdGateSubRegs;

// The mode-bit table's values at load.
constexpr uint8_t kModeBitsAtLoad[4] = {0x01, 0x02, 0x04, 0x05};

// The sub CPU's fetch list: program RAM, the word-RAM entry, the end entry.
extern FetchRegion Sub68kFetchList[3];

// The main CPU's cell-image view of its 1M bank: for each word of
// 0x220000-0x23FFFF, the bank word it shows.
extern uint16_t CellImageAddressTable[0x10000];
void BuildCellImageAddressTable();
// The bank byte address that view offset u (bytes from 0x220000) shows.
uint32_t CellImageByteAddress(uint32_t u);

// Re-points the fetch windows of both CPUs at word RAM by WordRamMode.
void UpdateWordRamFetchRegions();
// Points the main CPU's window 0x020000-0x03FFFF at program RAM + the bank.
void UpdatePrgRamBankFetchRegion();
// Layout conversion: bank 0 word i = 2M word 2i, bank 1 word i = 2M word 2i + 1.
void WordRamTo1M();
void WordRamTo2M();

// The sub side at a CD start or reset: memories and gate-array state cleared,
// the fetch windows re-pointed, the sub CPU reset. Returns Sub68kReset's result.
uint32_t ResetSub68k();

// Reads and writes of the CD memories as the bus sees them, bounded.
inline uint32_t HostByte(const uint8_t* memory, uint32_t mask, uint32_t a) { return memory[(a & mask) ^ 1]; }
inline uint32_t HostWord(const uint8_t* memory, uint32_t mask, uint32_t a) {
  const uint32_t i = a & mask & ~1u;
  return static_cast<uint32_t>(memory[i + 1]) << 8 | memory[i];
}
inline void HostPutByte(uint8_t* memory, uint32_t mask, uint32_t a, uint32_t v) {
  memory[(a & mask) ^ 1] = static_cast<uint8_t>(v);
}
inline void HostPutWord(uint8_t* memory, uint32_t mask, uint32_t a, uint32_t v) {
  const uint32_t i = a & mask & ~1u;
  memory[i + 1] = static_cast<uint8_t>(v >> 8);
  memory[i] = static_cast<uint8_t>(v);
}
