// The drive's groups of the CD part: the drive interface (fader, control
// word, report flag, the five report words and the command and status
// nibbles; written twice), the drive words, the drive block with the table
// of contents, the drive's share of the twelve drive and CD-audio words, and
// the per-track flags.
#include <algorithm>

#include "segacd/cd_memory.h"
#include "segacd/cd_state.h"
#include "segacd/cd_timers.h"
#include "segacd/cd_toc.h"
#include "segacd/cdd.h"

namespace cl = cd_state_layout;

namespace {

constexpr int32_t kLastLba = 449849;  // 99:59:74

void InterfaceFields(StateIo& io, size_t at) {
  CddStateRecord& d = CddState;
  io.Seek(at);
  io.Masked<4>(CdGateSubRegs.Fader, 0x7FFE);
  io.Field<4>(CdDriveControl);
  io.Flag(d.ReportPending);
  io.Array(d.Report);
  for (uint8_t& n : d.CommandNibbles) io.Masked(n, 0xF);
  for (uint8_t& n : d.StatusNibbles) io.Masked(n, 0xF);
}

}  // namespace

void CddStateFields(StateIo& io) {
  CddStateRecord& d = CddState;
  InterfaceFields(io, cl::kDriveInterface);
  if (io.Saving()) InterfaceFields(io, cl::kDriveInterfaceAgain);  // 52 bytes: the same words again

  // The drive words as older readers find them; the drive block wins.
  io.Seek(cl::kDriveWords);
  io.Out<4>(d.DriveFlags);
  io.Out<4>(d.DriveStatus);
  io.Out<4>(d.CurrentLba);
  io.Out<4>(d.CurrentTrack);

  io.Seek(cl::kDriveBlock);
  io.Field(d.DriveStatus);
  io.Masked(d.DriveFlags, kDrivePlayFlag | 8);
  io.Clamped(CdToc.FirstTrack, 0, 99);
  io.Clamped(CdToc.LastTrack, 0, 99);
  for (CdTocEntry& e : CdToc.Entries) {
    io.Masked(e.DataFlag, 1);
    io.Field(e.TrackNumber);
    io.Field(e.Minute);
    io.Field(e.Second);
    io.Field(e.Frame);
  }
  io.Skip(2);
  io.Clamped(d.CurrentLba, -150, kLastLba);
  io.Clamped(d.CurrentTrack, 0, 100);

  // Words 3-8 of the twelve (0-2 are the CD audio's); the image kind is the
  // host's way to the disc and stays as it is.
  io.Seek(cl::kCdAudioWords + 12);
  io.Clamped(d.ReadDelay, 0, 255);
  io.Flag(d.DiscPresent);
  io.Out<4>(d.ImageKind);
  io.Masked<4>(CdDriveTickCounter, 0xFFFFu);
  io.Clamped(d.RequestedTrack, 0, 100);
  io.Field(d.Reserved);

  io.Seek(cl::kTrackFlags);
  for (uint8_t& f : CdTrackUsedFlags) io.Flag(f);
}
