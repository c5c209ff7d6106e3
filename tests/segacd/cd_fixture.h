// A CD add-on with both maps installed, the sub CPU held in reset and every
// memory cleared; helpers that read and write as each CPU does.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "core/cpu_install.h"
#include "core/main_bus.h"
#include "core/system.h"
#include "segacd/cd_main_map.h"
#include "segacd/cd_memory.h"
#include "segacd/cd_timers.h"
#include "segacd/cdc.h"
#include "segacd/cdd.h"
#include "segacd/stamp.h"
#include "segacd/sub68k.h"
#include "support/shell/same_start.h"
#include "tests/core/temp_dir.h"

class CdFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // A backup RAM or save RAM file that a step writes (a disc change saves
    // the backup RAM) goes to a temporary folder.
    static const bool saveFolders = [] {
      kivo_test::UseSaveFolders(kivo_test::MakeProcessTempDir("kivo_segacd_saves_"));
      return true;
    }();
    (void)saveFolders;
    InitSub68k();
    std::memcpy(CdGateMainRegs.ModeBits, kModeBitsAtLoad, 4);
    MainFetchListHasCdLayout = true;
    ResetSub68k();
    PrgRamBank = 0;
    CdGateMainRegs.Stopwatch = 0;
    CdDriveTickCounter = 0;
    SetCdTimersForRegion(false);
    StampReset();
    CddReset();
    CdcReset();
    BackupRam = {};
    SelectMainMemoryMap(2);
  }
  void TearDown() override { MainFetchListHasCdLayout = false; }

  // Main CPU.
  static uint32_t MainByte(uint32_t a) { return Main68kReadByte(a); }
  static uint32_t MainWord(uint32_t a) { return Main68kReadWord(a); }
  static void MainPutByte(uint32_t a, uint32_t v) { Main68kWriteByte(a, v); }
  static void MainPutWord(uint32_t a, uint32_t v) { Main68kWriteWord(a, v); }
  // Sub CPU.
  static uint32_t SubByte(uint32_t a) { return Sub68kReadByte(a); }
  static uint32_t SubWord(uint32_t a) { return Sub68kReadWord(a); }
  static void SubPutByte(uint32_t a, uint32_t v) { Sub68kWriteByte(a, v); }
  static void SubPutWord(uint32_t a, uint32_t v) { Sub68kWriteWord(a, v); }
  // Pending sub-CPU interrupt levels (bit n = level n).
  static uint32_t PendingLevels() { return Sub68kContext().Interrupts[0] & 0xFE; }
  static void ClearPending() { Sub68kContext().Interrupts[0] = 0; }
  // Big-endian byte b of the 2M image.
  static uint8_t& Image(uint32_t b) { return WordRam.Image2M[b ^ 1]; }
  static uint8_t& Bank(int n, uint32_t b) { return WordRam.Bank[n][b ^ 1]; }
};
