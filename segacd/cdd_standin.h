// The CD drive's command mailbox as the gate array sees it, until the drive
// side is built: the drive has no disc. Every command is answered with the
// "stopped, no disc" status on the next drive tick.
#pragma once
#include <cstdint>

struct CddStateRecord {
  uint8_t StatusNibbles[10];   // read at 0xFF8038-0xFF8041 (R9 the checksum)
  uint8_t CommandNibbles[10];  // written at 0xFF8042-0xFF804B
  int32_t Report[5];           // word k: R(2k) in bits 8-15, R(2k+1) in bits 0-7
  int32_t DriveStatus;         // 0 stopped with no disc, 0x400 paused
  int32_t DriveFlags;
  int32_t ReportPending;
};
extern CddStateRecord CddState;
// The gate array's drive control word (0xFF8036): bit 2 the report request,
// bit 8 the data flag.
extern uint16_t CdDriveControl;

// Runs the command in CommandNibbles: with no disc, reports "stopped, no
// disc" at the next tick; 3.
int CdDriveCommand();
// The report into StatusNibbles with its checksum; clears control bit 2.
void ExportCddStatus();
// ExportCddStatus, then level 4 (callers check the mask).
void CddRaiseInterrupt();
// 75 times a second: a pending report is delivered (level 4 when enabled).
void CdDriveTick();
void CddReset();
// What ResetSub68k clears of the drive interface: the control word, the status
// nibbles and the first two command nibbles.
void CddResetGateFields();
