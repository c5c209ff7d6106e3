/*
 * Answers drive commands as an empty drive: CdDriveCommand clears the report and marks it pending,
 * and the next CdDriveTick drops the mark and, if level 4 is enabled, exports the nibbles and
 * raises the interrupt.
 */
#include "segacd/cdd_standin.h"

#include <cstring>

#include "segacd/cd_memory.h"
#include "segacd/sub68k.h"

CddStateRecord CddState;
uint16_t CdDriveControl;

int CdDriveCommand() {
  std::memset(CddState.Report, 0, sizeof CddState.Report);
  CddState.DriveStatus = 0;
  CddState.ReportPending = 1;
  return 3;
}

void ExportCddStatus() {
  uint8_t* n = CddState.StatusNibbles;
  for (int k = 0; k < 4; ++k) {
    n[2 * k] = static_cast<uint8_t>((CddState.Report[k] >> 8) & 0xF);
    n[2 * k + 1] = static_cast<uint8_t>(CddState.Report[k] & 0xF);
  }
  n[8] = static_cast<uint8_t>(CddState.Report[4] & 0xF);
  uint32_t sum = 0;
  for (int i = 0; i < 9; ++i) sum += n[i];
  n[9] = static_cast<uint8_t>(~sum & 0xF);
  CdDriveControl &= static_cast<uint16_t>(~4u);
}

void CddRaiseInterrupt() {
  ExportCddStatus();
  Sub68kSetIrq(4, -1);
}

void CdDriveTick() {
  if (!CddState.ReportPending) return;
  CddState.ReportPending = 0;
  // With level 4 masked the report is dropped and StatusNibbles keep their old values.
  if (CdGateSubRegs.InterruptMask & 0x10) CddRaiseInterrupt();
}

void CddReset() {
  std::memset(&CddState, 0, sizeof CddState);
  // Paused until the first command; exported at once, the nibbles begin with 4 and end in the
  // checksum 0xB.
  CddState.DriveStatus = 0x400;
  CddState.Report[0] = 0x400;
  ExportCddStatus();
}

void CddResetGateFields() {
  CdDriveControl = 0;
  std::memset(CddState.StatusNibbles, 0, sizeof CddState.StatusNibbles);
  CddState.CommandNibbles[0] = CddState.CommandNibbles[1] = 0;
}
