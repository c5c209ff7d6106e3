/*
 * Turns the emulated drive's actions into SCSI command blocks for the one device in use and puts
 * the answers into the CD state. Loading a disc fills CdToc, whose lead-out then bounds the sector
 * tick, so a disc has to be loaded before ticks can deliver sectors. While playing, a tick serves
 * the sector at CurrentLba from a small read-ahead and passes it to the data controller, and audio
 * to the sample rings as well. Changing the device, loading, seeking or stopping empties the
 * read-ahead, so sectors from before are not served afterwards.
 */
#include "segacd/cd_drive.h"

#include <fcntl.h>
#include <scsi/sg.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "core/services.h"
#include "segacd/cd_audio.h"
#include "segacd/cd_toc.h"
#include "segacd/cdc.h"
#include "segacd/cdd.h"
#include "segacd/segacd.h"

std::vector<CdDriveInfo> CdDriveList;

namespace {

constexpr int kTimeoutMs = 10000;
constexpr int kReadAhead = 8;

class SgDevice : public CdDriveDevice {
 public:
  // Takes ownership of the open descriptor, which the destructor closes.
  explicit SgDevice(int fd) : fd_(fd) {}
  ~SgDevice() override { close(fd_); }
  int Execute(const uint8_t* cdb, int cdbLength, uint8_t* data, uint32_t length, bool toDevice, int timeoutMs) override {
    sg_io_hdr_t io{};
    uint8_t sense[32] = {};
    io.interface_id = 'S';
    io.cmd_len = static_cast<unsigned char>(cdbLength);
    io.cmdp = const_cast<uint8_t*>(cdb);
    io.dxfer_direction = length == 0 ? SG_DXFER_NONE : toDevice ? SG_DXFER_TO_DEV : SG_DXFER_FROM_DEV;
    io.dxferp = data;
    io.dxfer_len = length;
    io.sbp = sense;
    io.mx_sb_len = sizeof sense;
    io.timeout = static_cast<unsigned>(timeoutMs);
    if (ioctl(fd_, SG_IO, &io) != 0) return -1;
    // A successful ioctl only means the request was carried out; the command's own result is in
    // info. A check condition returns its status 2, while a transport error with status 0 becomes
    // -1, so it can't pass for success.
    if ((io.info & SG_INFO_OK_MASK) != SG_INFO_OK) return io.status ? io.status : -1;
    return 0;
  }

 private:
  int fd_;
};

std::unique_ptr<CdDriveDevice> Device;
std::vector<uint8_t> Cache;  // read-ahead: sectors from CacheLba on
// The cache covers CacheLba up to but not including CacheLba + CacheCount. A count of 0 marks it
// empty, whatever the other values hold.
int32_t CacheLba = 0, CacheCount = 0;
bool CacheRaw = false;

int Send(const uint8_t* cdb, int n, uint8_t* data = nullptr, uint32_t length = 0) {
  if (!Device) return 5;
  return Device->Execute(cdb, n, data, length, false, kTimeoutMs);
}

// SCSI fields are big-endian: 0x00012345 is stored as 00 01 23 45.
void Put32(uint8_t* p, int32_t v) {
  p[0] = static_cast<uint8_t>(v >> 24), p[1] = static_cast<uint8_t>(v >> 16), p[2] = static_cast<uint8_t>(v >> 8),
  p[3] = static_cast<uint8_t>(v);
}

// READ CD of count sectors from lba: raw 2352-byte sectors (audio) or the
// 2048 user-data bytes.
int ReadCd(int32_t lba, int count, bool raw, uint8_t* out) {
  uint8_t cdb[12] = {0xBE, 0};
  Put32(cdb + 2, lba);
  cdb[8] = static_cast<uint8_t>(count);
  // 0xF8 asks for sync, headers, user data and error correction, 2352 bytes in all; 0x10 asks for
  // user data alone. The transfer size below must match this choice.
  cdb[9] = raw ? 0xF8 : 0x10;
  return Send(cdb, 12, out, static_cast<uint32_t>(count) * (raw ? 2352 : 2048));
}

int32_t LeadOutLba() {
  // Entries start at the first track, so the lead-out follows the last one: with tracks 1 to 12 it
  // is entry 12.
  const int k = std::clamp(CdToc.LastTrack + 1 - int(CdToc.FirstTrack), 0, kCdMaxTracks - 1);
  return MsfToLba(CdToc.Entries[k]);
}

}  // namespace

std::string CdDrivePath(int n) { return "/dev/sr" + std::to_string(n); }

std::unique_ptr<CdDriveDevice> OpenSgDrive(const std::string& path) {
  // O_NONBLOCK lets the open succeed with no disc in the drive.
  int fd = open(path.c_str(), O_RDWR | O_NONBLOCK);
  if (fd < 0) fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
  if (fd < 0) return nullptr;
  return std::make_unique<SgDevice>(fd);
}

CdDriveOpenFunction CdDriveOpener = OpenSgDrive;

std::string CdDriveInquiryName(CdDriveDevice& device) {
  const uint8_t cdb[6] = {0x12, 0, 0, 0, 96, 0};
  uint8_t answer[96] = {};
  if (device.Execute(cdb, 6, answer, sizeof answer, false, kTimeoutMs) != 0) return "CD-ROM drive";
  // Vendor (8 bytes), product (16) and revision (4) from byte 8; the
  // additional length (byte 4) tells how much of it the drive gave.
  const uint32_t given = std::min<uint32_t>(5u + answer[4], sizeof answer);
  std::string name;
  for (uint32_t i = 8; i < std::min<uint32_t>(36, given) && answer[i] != 0; ++i)
    name += answer[i] >= 0x20 && answer[i] < 0x7F ? static_cast<char>(answer[i]) : ' ';
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name.empty() ? "CD-ROM drive" : name;
}

int RealDriveInit() {
  CdDriveList.clear();
  for (int i = 0; i < kMaxCdDrives; ++i) {
    const std::string path = CdDrivePath(i);
    std::unique_ptr<CdDriveDevice> probe = CdDriveOpener ? CdDriveOpener(path) : nullptr;
    if (!probe) continue;
    // Indexes count only drives that opened: if /dev/sr0 fails, /dev/sr1 is index 0. The size is
    // therefore compared before the push, and the name is read before probe is moved away.
    const bool current = static_cast<int>(CdDriveList.size()) == CdDriveIndex;
    CdDriveList.push_back(CdDriveInfo{path, CdDriveInquiryName(*probe)});
    if (current && !Device) {
      Device = std::move(probe);
      CacheCount = 0;
    }
  }
  // A saved drive number past the drives there are now: the first one.
  if (!Device && !CdDriveList.empty() && (CdDriveIndex < 0 || CdDriveIndex >= static_cast<int>(CdDriveList.size())))
    RealDriveSelect(0);
  return static_cast<int>(CdDriveList.size());
}

bool RealDriveSelect(int index) {
  if (index < 0 || index >= static_cast<int>(CdDriveList.size())) return false;
  CdDriveIndex = index;
  // A drive gone since it was found leaves none in use, never the old one.
  RealDriveUse(CdDriveOpener ? CdDriveOpener(CdDriveList[index].Path) : nullptr);
  return true;
}

void RealDriveEnd() {
  Device.reset();
  CacheCount = 0;
}

void RealDriveUse(std::unique_ptr<CdDriveDevice> device) {
  Device = std::move(device);
  CacheCount = 0;
}

bool RealDriveAvailable() { return Device != nullptr; }

std::string RealDriveMissingMessage() {
  if (Device) return "";
  return "No CD-ROM drive can be used: none was found (/dev/sr0 to /dev/sr7), or the user may not open it "
         "(membership of the group \"cdrom\" is needed).";
}

bool ParseReadTocAnswer(const uint8_t* data, uint32_t length, CdTocRecord& toc) {
  if (length < 4) return false;
  // The length field does not count its own two bytes. Tracks 1 to 3 plus the lead-out need 4 + 4
  // * 8 = 36 bytes, so the field must be at least 34.
  const uint32_t dataLength = (uint32_t(data[0]) << 8 | data[1]) + 2;
  const int first = data[2], last = data[3];
  if (first < 1 || last > 99 || first > last) return false;
  const uint32_t count = static_cast<uint32_t>(last - first + 2);  // tracks and the lead-out
  const uint32_t need = 4 + count * 8;
  if (dataLength < need || length < need) return false;
  // Filled apart from toc, which stays unchanged when the answer is refused.
  CdTocRecord out{};
  out.FirstTrack = static_cast<uint8_t>(first);
  out.LastTrack = static_cast<uint8_t>(last);
  for (uint32_t k = 0; k < count; ++k) {
    const uint8_t* d = data + 4 + k * 8;
    CdTocEntry& e = out.Entries[k];
    e.DataFlag = (d[1] & 4) ? 1 : 0;
    e.TrackNumber = k + 1 == count ? static_cast<uint8_t>(last + 1) : d[2];
    e.Minute = std::min<uint8_t>(d[5], 99);
    e.Second = std::min<uint8_t>(d[6], 59);
    e.Frame = std::min<uint8_t>(d[7], 74);
    if (k + 1 == count) e.DataFlag = 0;
  }
  toc = out;
  return true;
}

// Returns 5 without a drive and 1 without a usable TOC. An unreadable sector 0 still gives 0, with
// the header left all zero.
int RealDriveLoadDisc(uint8_t* header) {
  std::memset(header, 0, kDiscHeaderSize);
  CacheCount = 0;
  CddState.DiscPresent = 0;
  if (!Device) return 5;
  const uint8_t ready[6] = {0, 0, 0, 0, 0, 0};
  // The result is ignored: after a disc change a drive can fail one command to report it, and this
  // one takes that failure instead of READ TOC.
  Send(ready, 6);
  // The allocation length 0x0324 is 804 bytes: a 4-byte header and 100 descriptors of 8, enough
  // for 99 tracks and the lead-out.
  uint8_t cdb[10] = {0x43, 0x02, 0, 0, 0, 0, 0, 0x03, 0x24, 0};
  uint8_t answer[804] = {};
  if (Send(cdb, 10, answer, sizeof answer) != 0 || !ParseReadTocAnswer(answer, sizeof answer, CdToc)) return 1;
  CddState.DiscPresent = 1;
  uint8_t sector[2048];
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (ReadCd(0, 1, false, sector) == 0) {
      std::memcpy(header, sector + 0x100, kDiscHeaderSize);
      break;
    }
  }
  return 0;
}

void RealDriveSeek(int32_t lba) {
  CacheCount = 0;
  uint8_t cdb[10] = {0x2B, 0};
  // Pregap positions are negative and can't be sent, so the drive is moved to 0 for them.
  Put32(cdb + 2, std::max(lba, 0));
  Send(cdb, 10);
}

void RealDriveStop() {
  CacheCount = 0;
  AspiStopPlay(nullptr, 0);
}

void RealDriveEject() {
  // A drive refuses to eject while removal is prevented, so the lock is lifted first.
  AspiPreventRemoval(0);
  const uint8_t cdb[6] = {0x1B, 0, 0, 0, 0x02, 0};
  if (Send(cdb, 6) == 0) {
    CddState.DiscPresent = 0;
    CddState.DriveStatus = kDriveTrayOpen;
    CddState.Report[0] = 0xE00;
  } else {
    CddState.Report[0] = CddState.DriveStatus;
  }
  CddState.Report[1] = CddState.Report[2] = CddState.Report[3] = CddState.Report[4] = 0;
  CddState.ReportPending = 1;
  AspiPreventRemoval(1);
}

void RealDriveLoad() {
  AspiPreventRemoval(0);
  const uint8_t cdb[6] = {0x1B, 0, 0, 0, 0x03, 0};
  Send(cdb, 6);
}

void RealDriveApplyCompletions() {}

void RealDriveSectorTick() {
  const bool data = (CdDriveControl & kCdDataFlag) != 0;
  const int32_t lba = CddState.CurrentLba;
  if (lba < 0 || lba >= LeadOutLba()) {
    // The pregap and the lead-out hold nothing to read: the position moves on
    // (and stops at the lead-out).
    if (lba < 0) CddState.CurrentLba += 1;
    return;
  }
  if (CacheCount == 0 || CacheRaw != !data || lba < CacheLba || lba >= CacheLba + CacheCount) {
    // At least 1, as lba is below the lead-out here; with the lead-out at 1000, position 997 reads
    // 3 sectors.
    const int count = std::min<int32_t>(kReadAhead, LeadOutLba() - lba);
    Cache.assign(static_cast<size_t>(count) * 2352, 0);
    CacheRaw = !data;
    CacheLba = lba;
    CacheCount = ReadCd(lba, count, !data, Cache.data()) == 0 ? count : 0;
    if (CacheCount == 0) return;  // tried again at the next tick
  }
  // The stride follows the cached form: with data cached from 100, sector 103 starts at byte 3 *
  // 2048 = 6144.
  const uint8_t* sector = Cache.data() + static_cast<size_t>(lba - CacheLba) * (data ? 2048 : 2352);
  if (!data) CdAudioWriteSector(44100, sector, 2);
  CdcSectorArrival(sector, data);
}

int AspiPreventRemoval(int flag) {
  if (!Device) return 5;
  const uint8_t cdb[6] = {0x1E, 0, 0, 0, static_cast<uint8_t>(flag ? 1 : 0), 0};
  return Send(cdb, 6);
}

// Both arguments are ignored, and the command has ended when this returns.
int AspiStopPlay(void*, int) {
  if (!Device) return 5;
  const uint8_t cdb[10] = {0x4E, 0};
  return Send(cdb, 10);
}
