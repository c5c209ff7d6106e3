/*
 * Converts between block addresses and disc times, and looks tracks up in CdToc. A track number
 * goes through CdTocIndex before it reaches the table; TrackOfMsf works the other way, from a time
 * to a track, and TrackOfLba converts its block address and then relies on it.
 */
#include "segacd/cd_toc.h"

#include <algorithm>

CdTocRecord CdToc;
CdTocRecord CueToc;

void LbaToMsf(int32_t lba, Msf& out) {
  // Addresses below -150 count as time 0. LBA 4350 gives 4500, so 1:00:00.
  const int32_t x = lba < -150 ? 0 : lba + 150;
  out.Minute = static_cast<uint8_t>(x / 4500);
  out.Second = static_cast<uint8_t>((x / 75) % 60);
  out.Frame = static_cast<uint8_t>(x % 75);
}

int32_t MsfToLba(const Msf& m) { return int32_t(m.Minute) * 4500 + int32_t(m.Second) * 75 + m.Frame - 150; }

void MsfAdd(Msf& m, int32_t frames, int32_t seconds) {
  // Quotient and remainder both take the sign of frames, so the loops must settle either way:
  // 1:00:10 less 20 frames has frame -10, which becomes 0:59:65.
  int32_t minute = m.Minute + frames / 4500;
  int32_t second = m.Second + seconds + (frames / 75) % 60;
  int32_t frame = m.Frame + frames % 75;
  while (frame < 0) frame += 75, second -= 1;
  while (frame >= 75) frame -= 75, second += 1;
  while (second < 0) second += 60, minute -= 1;
  while (second >= 60) second -= 60, minute += 1;
  m.Minute = static_cast<uint8_t>(minute);
  m.Second = static_cast<uint8_t>(second);
  m.Frame = static_cast<uint8_t>(frame);
}

void MsfAdd(CdTocEntry& e, int32_t frames, int32_t seconds) {
  Msf m{e.Minute, e.Second, e.Frame};
  MsfAdd(m, frames, seconds);
  e.Minute = m.Minute, e.Second = m.Second, e.Frame = m.Frame;
}

namespace {
int ClampTrack(int t) {
  // Keeps last from falling below first, which std::clamp requires.
  const int first = CdToc.FirstTrack, last = std::max<int>(CdToc.LastTrack, CdToc.FirstTrack);
  return std::clamp(t, first, last);
}
}  // namespace

int CdTocIndex(int track) { return std::clamp(ClampTrack(track) - int(CdToc.FirstTrack), 0, kCdMaxTracks - 1); }

int32_t TrackStartLba(int track) { return MsfToLba(CdToc.Entries[CdTocIndex(track)]); }

void TrackStartMsf(int track, Msf& out) {
  const CdTocEntry& e = CdToc.Entries[CdTocIndex(track)];
  out = Msf{e.Minute, e.Second, e.Frame};
}

int TrackOfMsf(const Msf& msf) {
  const uint32_t time = PackMsf(msf);
  const int first = CdToc.FirstTrack;
  const int last = std::max<int>(CdToc.LastTrack, first);
  int best = -1;
  uint32_t bestDiff = 0;
  for (int t = first; t <= last + 1; ++t) {
    const int k = t - first;
    if (k < 0 || k >= kCdMaxTracks) break;
    const CdTocEntry& e = CdToc.Entries[k];
    // The first track counts from time 0, so whatever precedes its start belongs to it. The
    // lead-out competes as last + 1 and is clamped to the last track at the end.
    const uint32_t start = t == first ? 0 : PackMsf(Msf{e.Minute, e.Second, e.Frame});
    if (start > time) continue;
    const uint32_t diff = time - start;
    // A difference of packed times is no frame count, but the smallest one still marks the latest
    // start.
    if (best < 0 || diff < bestDiff) best = t, bestDiff = diff;
  }
  if (best < 0) return last;
  return std::clamp(best, first, last);
}

int TrackOfLba(int32_t lba) {
  Msf m;
  LbaToMsf(lba, m);
  return TrackOfMsf(m);
}

int TrackIsData(int track) { return CdToc.Entries[CdTocIndex(track)].DataFlag & 1; }
