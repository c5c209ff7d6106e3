// A 32X machine with no game: both maps installed, every adapter memory and
// register cleared, a 4 MB cartridge whose every word is its own offset / 2,
// and the 32X handler set selected, so that the tests read and write as each
// CPU does.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "core/cpu_install.h"
#include "core/main_bus.h"
#include "core/memory.h"
#include "core/rom.h"
#include "core/start.h"
#include "core/system.h"
#include "mars/mars.h"
#include "video/vdp/color_tables.h"

// The cartridge word at offset a: its 64 KB block in the high byte, its
// word index within 512 bytes in the low byte.
constexpr uint16_t RomPattern(uint32_t a) { return static_cast<uint16_t>((a >> 16) << 8 | ((a >> 1) & 0xFF)); }

class MarsMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    static const bool once = [] {
      InitCoreAtProgramStart();
      return true;
    }();
    (void)once;
    RomSize = 0x400000;
    for (uint32_t a = 0; a < RomSize; a += 2) {  // host word order
      const uint16_t w = RomPattern(a);
      RomBuffer[a] = static_cast<uint8_t>(w);
      RomBuffer[a + 1] = static_cast<uint8_t>(w >> 8);
    }
    for (uint32_t a = 0; a < kMarsRomImageSize; a += 2) {  // SH2 order
      MarsRomImage[a] = static_cast<uint8_t>(RomPattern(a) >> 8);
      MarsRomImage[a + 1] = static_cast<uint8_t>(RomPattern(a));
    }
    for (uint32_t i = 0; i < kMarsVectorRomSize; i += 2) {  // vector word i / 2 = 0xF000 + i / 2
      MarsBootRoms.Vector[i] = static_cast<uint8_t>(i / 2);
      MarsBootRoms.Vector[i + 1] = 0xF0;
    }
    for (uint32_t i = 0; i < kMarsMasterBootSize; ++i) MarsBootRoms.Master[i] = static_cast<uint8_t>(i);
    for (uint32_t i = 0; i < kMarsSlaveBootSize; ++i) MarsBootRoms.Slave[i] = static_cast<uint8_t>(0x80 + i);
    std::memset(MarsSdram, 0, sizeof MarsSdram);
    MarsRegisters = {};
    std::memset(&PwmState, 0, sizeof PwmState);
    PwmEnabled = 1;
    PwmVolume = 256;
    InitMasterSh2Map();
    InitSlaveSh2Map();
    ResetMain68k(1);
    Vdp32xClear();
    for (uint32_t i = 0; i < 256; ++i) MarsPaletteWrite(i, 0);
    Update32xAccessMaps();
    Update32xFetchRegions();
    PwmReset();
    SystemFlags.Started32x = 1;
  }
  void TearDown() override {
    SystemFlags.Started32x = 0;
    SelectMainMemoryMap(0);
  }

  static uint32_t M68kByte(uint32_t a) { return Main68kReadByte(a); }
  static uint32_t M68kWord(uint32_t a) { return Main68kReadWord(a); }
  static void M68kPutByte(uint32_t a, uint32_t d) { Main68kWriteByte(a, d); }
  static void M68kPutWord(uint32_t a, uint32_t d) { Main68kWriteWord(a, d); }
  static Sh2Context* Sh(int slave) { return slave ? &SlaveSh2 : &MasterSh2; }
  static uint32_t ShByte(uint32_t a, int slave = 0) { return Sh(slave)->ReadByteHandlers[a >> 24](a, Sh(slave)); }
  static uint32_t ShWord(uint32_t a, int slave = 0) { return Sh(slave)->ReadWordHandlers[a >> 24](a, Sh(slave)); }
  static uint32_t ShLong(uint32_t a, int slave = 0) { return Sh(slave)->ReadLongHandlers[a >> 24](a, Sh(slave)); }
  static void ShPutByte(uint32_t a, uint32_t d, int slave = 0) { Sh(slave)->WriteByteHandlers[a >> 24](a, d, Sh(slave)); }
  static void ShPutWord(uint32_t a, uint32_t d, int slave = 0) { Sh(slave)->WriteWordHandlers[a >> 24](a, d, Sh(slave)); }
  static void ShPutLong(uint32_t a, uint32_t d, int slave = 0) { Sh(slave)->WriteLongHandlers[a >> 24](a, d, Sh(slave)); }
  // Wait cycles charged by one access.
  template <class F>
  static int32_t Cost(int slave, F access) {
    Sh(slave)->CycleCounter = 1000;
    access();
    return 1000 - Sh(slave)->CycleCounter;
  }
  static bool Requested(int slave, uint32_t level) { return Sh(slave)->LevelVectors[level] != 0; }
  static void ClearRequests() {
    std::memset(MasterSh2.LevelVectors, 0, sizeof MasterSh2.LevelVectors);
    std::memset(SlaveSh2.LevelVectors, 0, sizeof SlaveSh2.LevelVectors);
    MasterSh2.PendingLevel = SlaveSh2.PendingLevel = 0;
    MasterSh2.PendingVector = SlaveSh2.PendingVector = 0;
  }
};
