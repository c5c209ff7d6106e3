/*
 * Runs the CD drive's commands and turns their results into the ten status nibbles the sub CPU
 * reads. CdDriveCommand picks a handler, which updates the position, DriveStatus and the report
 * words in CddState and, when it has an answer, sets ReportPending. The nibbles change later, when
 * CdDriveTick exports the pending report. The same tick then delivers a sector if the play flag is
 * set, or moves the position while the drive scans.
 */
#include "segacd/cdd.h"

#include <cstring>
#include <string>

#include "core/services.h"
#include "segacd/cd_audio.h"
#include "segacd/cd_drive.h"
#include "segacd/cd_image.h"
#include "segacd/cd_memory.h"
#include "segacd/cd_start.h"
#include "segacd/cd_toc.h"
#include "segacd/cdc.h"
#include "segacd/sub68k.h"

CddStateRecord CddState;
uint8_t CdTrackUsedFlags[100];
uint16_t CdDriveControl;

namespace {

// Arguments left out become 0, so this replaces the whole report; handlers that must keep part of
// it write the words one by one.
void SetReport(int32_t a, int32_t b = 0, int32_t c = 0, int32_t d = 0, int32_t e = 0) {
  CddState.Report[0] = a, CddState.Report[1] = b, CddState.Report[2] = c, CddState.Report[3] = d,
  CddState.Report[4] = e;
}

void SetDataFlag(bool data) {
  if (data)
    CdDriveControl |= kCdDataFlag;
  else
    CdDriveControl &= static_cast<uint16_t>(~kCdDataFlag);
}

void PlayingOff() { CddState.DriveFlags &= ~kDrivePlayFlag; }

void MarkUsed(int track) {
  const int k = track - CdToc.FirstTrack;
  if (k >= 0 && k < 100) CdTrackUsedFlags[k] = 1;
}

bool TrayCheck(int& result) {
  if (CddState.DriveStatus != kDriveTrayOpen) return false;
  SetReport(kDriveTrayOpen);
  CddState.ReportPending = 1;
  result = 2;
  return true;
}

// Callers with both checks run this after TrayCheck, because it overwrites DriveStatus and would
// turn an open, empty tray into plain no disc.
bool DiscCheck(int& result) {
  if (CddState.DiscPresent) return false;
  CddState.DriveStatus = kDriveNoDisc;
  SetReport(0);
  CddState.ReportPending = 1;
  result = 3;
  return true;
}

int Nibble(int i) { return CddState.CommandNibbles[i] & 0xF; }

// Absolute disc time has LBA 0 at 00:02:00: the digits for 01:00:10 give (60 + 0 - 2) * 75 + 10 =
// 4360, and 00:00:00 gives -150. The digits are not checked to be decimal.
int32_t CommandLba(Msf& m) {
  m.Minute = static_cast<uint8_t>(Nibble(2) * 10 + Nibble(3));
  m.Second = static_cast<uint8_t>(Nibble(4) * 10 + Nibble(5));
  m.Frame = static_cast<uint8_t>(Nibble(6) * 10 + Nibble(7));
  return (m.Minute * 60 + m.Second - 2) * 75 + m.Frame;
}

int32_t TrackPair(int32_t t) { return t == 100 ? 0xA02 : CddBcdPair(t); }

// The codes 2, 7 and 0xE in R0 are passing states, which a status request replaces with the
// settled one. After Seek the report is 0x200 and DriveStatus 0x400, so this makes it 0x400. R1
// and the other words stay.
void StatusCommand() {
  const int r0 = (CddState.Report[0] >> 8) & 0xF;
  if (r0 == 2 || r0 == 7 || r0 == 0xE)
    CddState.Report[0] = (CddState.Report[0] & 0xFF) | (CddState.DriveStatus & 0xFF00);
  CddState.ReportPending = 1;
}

void StartAudioIfNeeded(int t) {
  if (TrackIsData(t)) {
    SetDataFlag(true);
  } else {
    SetDataFlag(false);
    CdAudio.Resync = 1;
    if (CddState.ImageKind != 0) CdStartTrackAudio(1);
  }
}

int Play() {
  int result;
  if (TrayCheck(result) || DiscCheck(result)) return result;
  PlayingOff();
  Msf m;
  const int32_t lba = CommandLba(m);
  const int t = TrackOfMsf(m);
  CddState.CurrentTrack = t;
  CddState.CurrentLba = lba < -150 ? -150 : lba;
  MarkUsed(t);
  CdcUpdateHeader();
  int32_t delay;
  if (CddState.ImageKind == 0) {
    RealDriveSeek(CddState.CurrentLba);
    delay = 5;
  } else {
    // Read before DriveStatus becomes playing below: an image that already plays needs no wait,
    // any other state gets 5 ticks. A wait still running from an earlier play is kept, not
    // restarted.
    delay = CddState.DriveStatus == kDrivePlaying ? 0 : 5;
  }
  CddState.DriveStatus = kDrivePlaying;
  // R0 = 1 is playing; R1 = 2 says that the next word is a track number, as in ReadToc's request
  // 2.
  CddState.Report[0] = 0x102;
  if (CddState.ReadDelay == 0) CddState.ReadDelay = delay;
  StartAudioIfNeeded(t);
  CddState.Report[1] = TrackPair(t);
  CddState.Report[2] = CddState.Report[3] = CddState.Report[4] = 0;
  CddState.DriveFlags |= kDrivePlayFlag;
  CddState.ReportPending = 1;
  return 0;
}

int Seek() {
  int result;
  if (TrayCheck(result) || DiscCheck(result)) return result;
  Msf m;
  const int32_t lba = CommandLba(m);
  const int t = TrackOfMsf(m);
  CddState.CurrentTrack = t;
  CddState.CurrentLba = lba < -150 ? -150 : lba;
  MarkUsed(t);
  CdcUpdateHeader();
  PlayingOff();
  if (CddState.ImageKind == 0) RealDriveSeek(CddState.CurrentLba);
  CddState.DriveStatus = kDrivePaused;
  SetReport(0x200);
  SetDataFlag(TrackIsData(t));
  CddState.ReportPending = 1;
  return 0;
}

// Plays on from CurrentLba without loading ReadDelay, so unlike a Play from pause it adds no wait
// of its own.
int Resume() {
  int result;
  if (TrayCheck(result) || DiscCheck(result)) return result;
  PlayingOff();
  const int t = TrackOfLba(CddState.CurrentLba);
  CddState.CurrentTrack = t;
  MarkUsed(t);
  CddState.DriveStatus = kDrivePlaying;
  CddState.Report[0] = 0x102;
  if (CddState.ImageKind == 0) RealDriveSeek(CddState.CurrentLba);
  StartAudioIfNeeded(t);
  CddState.Report[1] = TrackPair(t);
  CddState.Report[2] = CddState.Report[3] = CddState.Report[4] = 0;
  CddState.DriveFlags |= kDrivePlayFlag;
  CddState.ReportPending = 1;
  return 0;
}

int ReadToc() {
  const int sub = CddState.CommandNibbles[3];
  CddState.Report[0] = (CddState.Report[0] & 0xFF00) | sub;
  if (sub > 5) {
    CddState.Report[0] = (CddState.Report[0] & 0xFF00) | 0xF;
    StatusCommand();
    return 0;
  }
  int result;
  if (TrayCheck(result)) return result;
  if (!CddState.DiscPresent) CddState.DriveStatus = kDriveNoDisc;
  CddState.Report[0] = (CddState.Report[0] & 0xFF) | CddState.DriveStatus;
  Msf m;
  auto msfWords = [&](const Msf& x) {
    CddState.Report[1] = CddBcdPair(x.Minute);
    CddState.Report[2] = CddBcdPair(x.Second);
    CddState.Report[3] = CddBcdPair(x.Frame);
    CddState.Report[4] = 0;
  };
  switch (sub) {
    case 0:
      LbaToMsf(CddState.CurrentLba, m);
      msfWords(m);
      break;
    case 1: {
      const int t = TrackOfLba(CddState.CurrentLba);
      // The further 150 removes the two seconds that absolute time carries, so 75 sectors into a
      // track reads 00:01:00.
      LbaToMsf(CddState.CurrentLba - TrackStartLba(t) - 150, m);
      msfWords(m);
      break;
    }
    case 2: {
      const int t = TrackOfLba(CddState.CurrentLba);
      CddState.CurrentTrack = t;
      MarkUsed(t);
      CddState.Report[1] = TrackPair(t);
      CddState.Report[2] = CddState.Report[3] = CddState.Report[4] = 0;
      break;
    }
    case 3: {
      // The entry after the last track's: tracks 1 to 10 give k = 10. A negative difference wraps
      // to a large k, which the next line limits to the table.
      const int k = (CdToc.LastTrack + 1 - CdToc.FirstTrack) & 0xFF;
      const CdTocEntry& e = CdToc.Entries[k < kCdMaxTracks ? k : kCdMaxTracks - 1];
      msfWords(Msf{e.Minute, e.Second, e.Frame});
      break;
    }
    case 4:
      CddState.Report[1] = CddBcdPair(CdToc.FirstTrack);
      CddState.Report[2] = CddBcdPair(CdToc.LastTrack);
      CddState.Report[3] = CddState.Report[4] = 0;
      break;
    default: {
      int t = Nibble(4) * 10 + Nibble(5);
      if (t > CdToc.LastTrack) t = CdToc.LastTrack;
      if (t < CdToc.FirstTrack) t = CdToc.FirstTrack;
      CddState.RequestedTrack = t;
      TrackStartMsf(t, m);
      msfWords(m);
      // Frame tens reach 7 at most, so bit 3 of R6 is free to carry the data flag: frame 74 of a
      // data track is 0xF04.
      if (TrackIsData(t)) CddState.Report[3] |= 0x800;
      CddState.Report[4] = t % 10;
      break;
    }
  }
  CddState.ReportPending = 1;
  return 0;
}

// With the play flag off no sectors are read while scanning; CdDriveTick moves CurrentLba
// according to DriveStatus instead. Bit 16 in the rewind values separates rewind from forward
// inside the program and is lost on export, so both directions show the sub CPU 3 and 2.
int Scan(int32_t status, int32_t word0) {
  int result;
  if (TrayCheck(result) || DiscCheck(result)) return result;
  PlayingOff();
  CddState.DriveStatus = status;
  SetReport(word0, CddBcdPair(CddState.CurrentTrack));
  CddState.ReportPending = 1;
  return 0;
}

}  // namespace

// One digit per byte, so 47 is 0x407 and not 0x47; negative values give 99 too.
int32_t CddBcdPair(int32_t v) {
  if (v < 0 || v > 99) return 0x909;
  return (v / 10) << 8 | (v % 10);
}

void CddReportDriveStatus() { SetReport(CddState.DriveStatus); }
void CddClearReportPending() { CddState.ReportPending = 0; }

int CdDriveCommand() {
  int result;
  switch (CddState.CommandNibbles[0]) {
    case 0: StatusCommand(); return 0;
    case 1:
      if (TrayCheck(result)) return result;
      PlayingOff();
      if (CddState.ImageKind == 0) RealDriveStop();
      SetDataFlag(true);
      SetReport(0);
      CddState.DriveStatus = CddState.DiscPresent ? kDriveStopped : kDriveNoDisc;
      CddState.ReportPending = 1;
      return 0;
    case 2: return ReadToc();
    case 3: return Play();
    case 4: return Seek();
    case 6:
      if (TrayCheck(result) || DiscCheck(result)) return result;
      PlayingOff();
      SetDataFlag(true);
      CddState.DriveStatus = kDrivePaused;
      CddState.Report[0] = 0x400;
      CddState.ReportPending = 1;
      return 0;
    case 7: return Resume();
    case 8: return Scan(kDriveForward, 0x302);
    case 9: return Scan(kDriveRewind, 0x10302);
    case 10:
      if (TrayCheck(result) || DiscCheck(result)) return result;
      PlayingOff();
      CddState.DriveStatus = kDrivePaused;
      SetReport(0x400, 0, 1, 1, 0);
      CddState.ReportPending = 1;
      return 0;
    case 12: return CloseCdTray();
    case 13: return OpenCdTray();
    default: CddReportDriveStatus(); return 0;
  }
}

void ExportCddStatus() {
  uint8_t* n = CddState.StatusNibbles;
  for (int k = 0; k < 4; ++k) {
    n[2 * k] = static_cast<uint8_t>((CddState.Report[k] >> 8) & 0xF);
    n[2 * k + 1] = static_cast<uint8_t>(CddState.Report[k] & 0xF);
  }
  n[8] = static_cast<uint8_t>(CddState.Report[4] & 0xF);
  // The checksum is the low four bits of the inverted sum: a report of 0x400 and zeros sums to 4
  // and gives 0xB.
  uint32_t sum = 0;
  for (int i = 0; i < 9; ++i) sum += n[i];
  n[9] = static_cast<uint8_t>(~sum & 0xF);
  CdDriveControl &= static_cast<uint16_t>(~0xFCu);
}

void CddRaiseInterrupt() {
  ExportCddStatus();
  Sub68kSetIrq(4, -1);
}

void CdDriveTick() {
  if (CddState.ImageKind == 0) RealDriveApplyCompletions();
  if (CddState.ReportPending) {
    CddState.ReportPending = 0;
    // Exported even with level 4 masked, so a program that polls the nibbles still sees the
    // answer.
    ExportCddStatus();
    if (CdGateSubRegs.InterruptMask & 0x10) Sub68kSetIrq(4, -1);
  }
  if (CddState.DriveFlags & kDrivePlayFlag) {
    SetDataFlag(TrackIsData(CddState.CurrentTrack));
    // A delay of 5 passes five ticks without a sector; the first comes on the sixth.
    if (CddState.ReadDelay > 0)
      --CddState.ReadDelay;
    else if (CddState.ImageKind == 0)
      RealDriveSectorTick();
    else
      CdImageReadSector();
  }
  if (CddState.DriveStatus == kDriveForward) {
    // Ten sectors a tick is ten times the playing speed. The position stops at 99:59:74 one way
    // and at 00:00:00 the other, and the drive stays in its scan state there.
    CddState.CurrentLba += 10;
    if (CddState.CurrentLba > 449849) CddState.CurrentLba = 449849;
    CdcUpdateHeader();
  } else if (CddState.DriveStatus == kDriveRewind) {
    CddState.CurrentLba -= 10;
    if (CddState.CurrentLba < -150) CddState.CurrentLba = -150;
    CdcUpdateHeader();
  }
}

// The disc is not touched: DiscPresent and ImageKind keep their values.
void CddReset() {
  CdGateSubRegs.Fader = 0;
  CdDriveControl = 0;
  CddState.Reserved = 0;
  SetReport(0);
  std::memset(CddState.CommandNibbles, 0, sizeof CddState.CommandNibbles);
  std::memset(CddState.StatusNibbles, 0, sizeof CddState.StatusNibbles);
  // The checksum of nine zero nibbles: ~0 & 0xF.
  CddState.StatusNibbles[9] = 0xF;
  CddState.CurrentTrack = 0;
  CddState.CurrentLba = -150;
  CddState.DriveStatus = kDrivePaused;
}

void CddResetGateFields() {
  CdDriveControl = 0;
  std::memset(CddState.StatusNibbles, 0, sizeof CddState.StatusNibbles);
  CddState.CommandNibbles[0] = CddState.CommandNibbles[1] = 0;
}

int OpenCdTray() {
  if (CddState.DriveStatus == kDriveTrayOpen) {
    SetReport(kDriveTrayOpen);
    CddState.ReportPending = 1;
    return 2;
  }
  PlayingOff();
  if (CddState.ImageKind == 0) {
    Shell.ClearSoundOutput();
    RealDriveEject();
    return 0;
  }
  CloseCdTracks();
  CddState.DiscPresent = 0;
  CddState.DriveStatus = kDriveTrayOpen;
  // 0xE00 is the passing tray code: the next status request turns it into 0x500 from DriveStatus.
  SetReport(0xE00);
  CddState.ReportPending = 1;
  return 0;
}

int CloseCdTray() {
  Shell.ClearSoundOutput();
  PlayingOff();
  if (CddState.ImageKind != 0) {
    std::string path;
    // A cancelled choice or an empty path leaves the drive state alone, so an open tray stays
    // open.
    if (Shell.PickDiscImage(path) && !path.empty()) {
      if (ReloadCdDisc(path)) {
        CddState.DiscPresent = 1;
        CddState.DriveStatus = kDriveStopped;
      } else {
        // The refused disc was warned about: the tray stays open, empty,
        // as after a cancelled choice.
        CddState.DiscPresent = 0;
        CddState.DriveStatus = kDriveTrayOpen;
      }
    }
  } else {
    RealDriveLoad();
    ReloadCdDisc("");
    CddState.DriveStatus = CddState.DiscPresent ? kDriveStopped : kDriveNoDisc;
  }
  SetReport(0);
  CddState.ReportPending = 1;
  return 0;
}

int ToggleCdTray() { return CddState.DriveStatus == kDriveTrayOpen ? CloseCdTray() : OpenCdTray(); }
