// The CD drive's command processor: the sub CPU writes a command as ten
// 4-bit values into the gate array's mailbox; the drive answers with ten
// 4-bit status values (with a checksum) and a level 4 interrupt at its next
// tick. It keeps the drive position and play, pause, scan and tray state,
// runs the commands against the loaded disc's table of contents, and
// delivers one sector per tick while it plays.
#pragma once
#include <cstdint>

struct CddStateRecord {
  uint8_t StatusNibbles[10];   // read at 0xFF8038-0xFF8041 (R9 the checksum)
  uint8_t CommandNibbles[10];  // written at 0xFF8042-0xFF804B
  int32_t Report[5];           // word k: R(2k) in bits 8-15, R(2k+1) in bits 0-7
  int32_t DriveStatus;         // see kDrive* below
  int32_t DriveFlags;          // bit 0 playing; bit 3 the data controller's transfer
  int32_t CurrentLba;          // never below -150
  int32_t CurrentTrack;
  int32_t ReportPending;
  int32_t ReadDelay;           // ticks before sectors are delivered after a play
  int32_t DiscPresent;
  int32_t ImageKind;           // 0 real drive, 1 cue sheet, 2 ISO/BIN image
  int32_t RequestedTrack;      // the last track-start request, clamped
  int32_t Reserved;            // kept for states only
};
extern CddStateRecord CddState;

constexpr int32_t kDriveNoDisc = 0x0000;
constexpr int32_t kDrivePlaying = 0x0100;
constexpr int32_t kDriveForward = 0x0300;
constexpr int32_t kDriveRewind = 0x10300;
constexpr int32_t kDrivePaused = 0x0400;
constexpr int32_t kDriveTrayOpen = 0x0500;
constexpr int32_t kDriveStopped = 0x0900;
constexpr int32_t kDrivePlayFlag = 1;

// One byte per track (index: track - first track), set when the drive moves
// to a track.
extern uint8_t CdTrackUsedFlags[100];

// The gate array's drive control word (0xFF8036): bit 2 the report request,
// bit 8 the data flag (1 while a data track is current or the drive is
// stopped or paused).
extern uint16_t CdDriveControl;
constexpr uint16_t kCdDataFlag = 0x100;

// Runs the command in CommandNibbles: 0, 2 (tray open), 3 (no disc).
int CdDriveCommand();
// The report into StatusNibbles with its checksum; clears control bits 2-7.
void ExportCddStatus();
// ExportCddStatus, then level 4 (callers check the mask).
void CddRaiseInterrupt();
// 75 times a second.
void CdDriveTick();
void CddReset();
// What ResetSub68k clears of the drive interface: the control word, the status
// nibbles and the first two command nibbles.
void CddResetGateFields();
int OpenCdTray();
int CloseCdTray();
int ToggleCdTray();
void CddReportDriveStatus();
void CddClearReportPending();
// 0-99 as two decimal digits in one report word; above 99 "99".
int32_t CddBcdPair(int32_t value);
