// Disc time and the table of contents. A disc time is minute, second, frame
// (75 frames a second) in binary; it counts the 2-second lead-in, so LBA 0 is
// 0:02:00 and LBA -150 is 0:00:00.
#pragma once
#include <cstdint>

struct Msf {
  uint8_t Minute;
  uint8_t Second;
  uint8_t Frame;
};

struct CdTocEntry {
  uint8_t DataFlag;     // 1 data track, 0 audio
  uint8_t TrackNumber;
  uint8_t Minute, Second, Frame;  // the track's start
};

constexpr int kCdMaxTracks = 100;  // 99 tracks and the lead-out

struct CdTocRecord {
  uint8_t FirstTrack;
  uint8_t LastTrack;
  CdTocEntry Entries[kCdMaxTracks];  // entry k: track FirstTrack + k; then the lead-out
};
extern CdTocRecord CdToc;
// Filled by the cue sheet parser: INDEX 01 times plus 2 s (data) or 4 s (audio).
extern CdTocRecord CueToc;

void LbaToMsf(int32_t lba, Msf& out);
int32_t MsfToLba(const Msf& msf);
inline int32_t MsfToLba(const CdTocEntry& e) { return MsfToLba(Msf{e.Minute, e.Second, e.Frame}); }
// Adds a signed number of frames and seconds, carrying and borrowing.
void MsfAdd(Msf& msf, int32_t frames, int32_t seconds);
void MsfAdd(CdTocEntry& e, int32_t frames, int32_t seconds);
inline uint32_t PackMsf(const Msf& m) { return uint32_t(m.Minute) << 16 | uint32_t(m.Second) << 8 | m.Frame; }
inline uint32_t ReadBigEndian32(const uint8_t* b) {
  return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

// Index of track t's entry, t clamped to the TOC's range and the index kept
// inside the table.
int CdTocIndex(int track);
int32_t TrackStartLba(int track);
void TrackStartMsf(int track, Msf& out);
int TrackOfMsf(const Msf& msf);
int TrackOfLba(int32_t lba);
// The data flag of track t's entry.
int TrackIsData(int track);
