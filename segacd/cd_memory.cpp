/*
 * Holds the memories and gate-array registers both 68000s share, and keeps their instruction-fetch
 * windows in step with them. WordRamMode picks the word-RAM storage in use, the 2M image or the
 * two 1M banks. The conversions only copy data between the two, so a mode change also needs
 * WordRamMode set and then UpdateWordRamFetchRegions called. A reset clears the state first, then
 * re-points the windows and resets the sub CPU last.
 */
#include "segacd/cd_memory.h"

#include <cstring>

#include "core/cpu_install.h"
#include "core/system.h"
#include "segacd/cdd.h"
#include "segacd/cd_main_map.h"
#include "segacd/segacd.h"
#include "segacd/sub68k.h"

alignas(16) uint8_t PrgRam[kPrgRamSize];
alignas(16) WordRamRecord WordRam;
uint32_t WordRamMode;
BackupRamRecord BackupRam;
CdGateMainRegsRecord CdGateMainRegs = {0, {0x01, 0x02, 0x04, 0x05}, 0, 0, {}, {}, 0};
CdGateSubRegsRecord CdGateSubRegs;
uint16_t CellImageAddressTable[0x10000];

namespace {
// The first address is subtracted from the base, so base plus a full 68000 address lands in the
// buffer: 0x200010 in a region from 0x200000 reaches byte 0x10.
FetchRegion Region(uint32_t first, uint32_t last, const uint8_t* buffer) {
  return {first, last, reinterpret_cast<uintptr_t>(buffer) - first};
}
}  // namespace

FetchRegion Sub68kFetchList[3] = {
    {0x000000, 0x07FFFF, 0},
    {0x080000, 0x0BFFFF, 0},
    {0xFFFFFFFFu, 0xFFFFFFFFu, 0},
};

uint32_t CellImageByteAddress(uint32_t u) {
  u &= 0x1FFFF;
  if (u < 0x10000) return (u & 3) + ((u >> 10) & 0x3F) * 4 + ((u >> 2) & 0xFF) * 256;
  if (u < 0x18000) {
    const uint32_t v = u - 0x10000;
    return 0x10000 + (v & 3) + ((v >> 9) & 0x3F) * 4 + ((v >> 2) & 0x7F) * 256;
  }
  if (u < 0x1C000) {
    const uint32_t v = u - 0x18000;
    return 0x18000 + (v & 3) + ((v >> 8) & 0x3F) * 4 + ((v >> 2) & 0x3F) * 256;
  }
  const uint32_t v = u - 0x1C000;
  return 0x1C000 + (v & 0x2000) + (v & 3) + ((v >> 8) & 0x1F) * 4 + ((v >> 2) & 0x3F) * 128;
}

void BuildCellImageAddressTable() {
  for (uint32_t w = 0; w < 0x10000; ++w)
    CellImageAddressTable[w] = static_cast<uint16_t>(CellImageByteAddress(w * 2) / 2);
}

void UpdateWordRamFetchRegions() {
  Sub68kFetchList[0] = Region(0x000000, 0x07FFFF, PrgRam);
  switch (WordRamMode) {
    case 0:
    case 1:
      if (MainFetchListHasCdLayout) Main68kFetchList[2] = Region(0x200000, 0x23FFFF, WordRam.Image2M);
      Sub68kFetchList[1] = Region(0x080000, 0x0BFFFF, WordRam.Image2M);
      break;
    case 2:
      // The window ends at 0x21FFFF because the cell image above it is not linear in the bank.
      if (MainFetchListHasCdLayout) Main68kFetchList[2] = Region(0x200000, 0x21FFFF, WordRam.Bank[0]);
      Sub68kFetchList[1] = Region(0x0C0000, 0x0DFFFF, WordRam.Bank[1]);
      break;
    case 3:
      if (MainFetchListHasCdLayout) Main68kFetchList[2] = Region(0x200000, 0x21FFFF, WordRam.Bank[1]);
      Sub68kFetchList[1] = Region(0x0C0000, 0x0DFFFF, WordRam.Bank[0]);
      break;
    default:
      break;
  }
}

void UpdatePrgRamBankFetchRegion() {
  if (!MainFetchListHasCdLayout) return;
  // Four 128 KB banks: with 0x40000, address 0x020010 fetches PrgRam[0x40010].
  const uint32_t bank = PrgRamBank & 0x60000u;
  Main68kFetchList[3] = Region(0x020000, 0x03FFFF, PrgRam + bank);
}

void WordRamTo1M() {
  // For i = 1, image bytes 4-5 go to bank 0 and 6-7 to bank 1, both at bytes 2-3.
  for (uint32_t i = 0; i < kWordRam1MSize / 2; ++i) {
    std::memcpy(&WordRam.Bank[0][2 * i], &WordRam.Image2M[4 * i], 2);
    std::memcpy(&WordRam.Bank[1][2 * i], &WordRam.Image2M[4 * i + 2], 2);
  }
}

void WordRamTo2M() {
  for (uint32_t i = 0; i < kWordRam1MSize / 2; ++i) {
    std::memcpy(&WordRam.Image2M[4 * i], &WordRam.Bank[0][2 * i], 2);
    std::memcpy(&WordRam.Image2M[4 * i + 2], &WordRam.Bank[1][2 * i], 2);
  }
}

void RamCartFromSettings() {
  BackupRam.CartEnable = static_cast<uint16_t>((BackupRam.CartEnable & 0xFF) | (RamCartPlugged ? 0x100 : 0));
  BackupRam.CartSizeCode = static_cast<uint8_t>(RamCartSizeCode < 0 ? 0 : RamCartSizeCode > 3 ? 3 : RamCartSizeCode);
}

uint32_t ResetSub68k() {
  std::memset(PrgRam, 0, sizeof PrgRam);
  std::memset(&WordRam, 0, sizeof WordRam);
  std::memset(CdGateMainRegs.Command, 0, sizeof CdGateMainRegs.Command);
  std::memset(CdGateMainRegs.Status, 0, sizeof CdGateMainRegs.Status);
  CdGateMainRegs.MainFlags = CdGateMainRegs.SubFlags = 0;
  CdGateMainRegs.WriteProtect = 0;
  CdGateSubRegs.Fader = 0;
  CddResetGateFields();
  WordRamMode = 0;
  CdGateSubRegs.PriorityMode = 0;
  SystemFlags.SubCpuRunState = 0;
  CdGateSubRegs.Led = 0;
  CdGateSubRegs.InterruptMask = 0;
  CdGateSubRegs.TimerReload = CdGateSubRegs.TimerCounter = 0;
  CdGateSubRegs.FontBits = 0;
  CdGateSubRegs.FontColor0 = CdGateSubRegs.FontColor1 = 0;
  // Needs WordRamMode already 0, or the windows would keep the old layout.
  UpdateWordRamFetchRegions();
  return Sub68kReset();
}
