// The CD part of the state block: every CD chip's groups in order, the
// checks made before anything is loaded, and the rebuild after loading (the
// sub 68000's context is set by its own group; the fetch windows of both
// CPUs follow the word-RAM mode and the program-RAM bank; a playing MP3
// track is queued for decoding again).
#include "segacd/cd_state.h"

#include "core/state_io.h"
#include "segacd/cd_audio.h"
#include "segacd/cd_memory.h"
#include "segacd/cd_toc.h"
#include "segacd/cdd.h"

namespace cl = cd_state_layout;

namespace {

uint32_t Word(const uint8_t* part, size_t at) {
  return uint32_t{part[at]} | uint32_t{part[at + 1]} << 8 | uint32_t{part[at + 2]} << 16 | uint32_t{part[at + 3]} << 24;
}

}  // namespace

const char* CdStateCheck(const uint8_t* part, size_t size) {
  if (part == nullptr || size < cl::kPartSize) return "the state is too short";
  // Values that choose a memory layout, a drawing routine or a track: out of
  // range they would make the machine look outside its memories.
  if (Word(part, cl::kWordRamMode) > 3) return "the state's word RAM mode is not one the CD add-on has";
  if (Word(part, cl::kStampInternal + 12) > 23) return "the state's stamp renderer is not one the CD add-on has";
  const size_t toc = cl::kDriveBlock + 8;
  if (part[toc] > 99 || part[toc + 1] > 99) return "the state's table of contents has tracks above 99";
  if (part[cl::kMp3Track] > 99) return "the state's MP3 track is above 99";
  return nullptr;
}

void CdStateFields(StateIo& io, bool requeueAudio) {
  Sub68kStateFields(io);
  CdGateStateFields(io);
  CdcStateFields(io);
  CddStateFields(io);
  CdAudioStateFields(io);
  PcmStateFields(io);
  StampStateFields(io);
  io.Seek(cl::kPartSize);
  if (io.Saving() || !io.Ok()) return;

  UpdateWordRamFetchRegions();
  UpdatePrgRamBankFetchRegion();
  if (requeueAudio && (CddState.DriveFlags & kDrivePlayFlag)) {
    const int index = CdTocIndex(CddState.CurrentTrack);
    if (index <= 99) QueueTrackDecode(index);  // does nothing unless it is an MP3 track
  }
}
