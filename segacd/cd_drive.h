// A real CD-ROM drive of the host, reached through Linux's CD-ROM access
// (SCSI commands over SG_IO), behind a seam: the drive is a CdDriveDevice,
// and tests plug a fake one in. Commands run synchronously on the emulation
// thread; a read-ahead keeps a few sectors ahead of the drive position.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct CdTocRecord;

class CdDriveDevice {
 public:
  virtual ~CdDriveDevice() = default;
  // Sends one SCSI command (cdb) and moves data in (toDevice false) or out.
  // 0 success; otherwise the SCSI status or -1 when the command could not be
  // sent. timeoutMs bounds the wait.
  virtual int Execute(const uint8_t* cdb, int cdbLength, uint8_t* data, uint32_t length, bool toDevice,
                      int timeoutMs) = 0;
};

// The drives found: their device paths and names.
struct CdDriveInfo {
  std::string Path;
  std::string Name;
};
extern std::vector<CdDriveInfo> CdDriveList;
// The places looked at for drives, in order (/dev/sr0 .. /dev/sr7): the
// drive at index i of CdDriveList is the i-th of them that opened.
constexpr int kMaxCdDrives = 8;
std::string CdDrivePath(int n);
// Opens the drive at a device path, or null when there is none there (or it
// cannot be opened). The seam of the drive layer: tests put a fake in.
using CdDriveOpenFunction = std::unique_ptr<CdDriveDevice> (*)(const std::string& path);
extern CdDriveOpenFunction CdDriveOpener;
std::unique_ptr<CdDriveDevice> OpenSgDrive(const std::string& path);
// The identification a drive gives to INQUIRY from its vendor field on
// (vendor, product, revision), blanks at its end removed and bytes that are
// no printable text shown as blanks; "CD-ROM drive" when it does not answer.
std::string CdDriveInquiryName(CdDriveDevice& device);
// Looks for CD-ROM drives; the count found. The drive of "CD Drive"
// (CdDriveIndex) becomes the one in use unless one is in use already.
int RealDriveInit();
void RealDriveEnd();
// Makes drive index of CdDriveList current ("CD Drive") and the one in
// use; false, changing nothing, for an index past the drives found.
bool RealDriveSelect(int index);
// Replaces the drive in use (tests: a fake drive; null: none).
void RealDriveUse(std::unique_ptr<CdDriveDevice> device);
bool RealDriveAvailable();
// A message saying why no drive can be used (empty when one can).
std::string RealDriveMissingMessage();

// Reads the disc's TOC into CdToc and the header of sector 0; sets the
// drive's disc-present flag.
int RealDriveLoadDisc(uint8_t* header);
// Reads the TOC into toc from READ TOC data; false for a malformed answer.
bool ParseReadTocAnswer(const uint8_t* data, uint32_t length, CdTocRecord& toc);
void RealDriveSeek(int32_t lba);
void RealDriveStop();
void RealDriveEject();
void RealDriveLoad();
void RealDriveApplyCompletions();
// One drive tick's sector while playing.
void RealDriveSectorTick();
int AspiPreventRemoval(int flag);
int AspiStopPlay(void* completion, int asynchronous);
