// The CD audio's groups of the CD part: the two sample rings (after the data
// controller's buffer), their indexes and resync flag (words 0-2 of the
// twelve drive and CD-audio words), and the MP3 stream's words and track.
#include "segacd/cd_audio.h"
#include "segacd/cd_state.h"

namespace cl = cd_state_layout;

void CdAudioStateFields(StateIo& io) {
  io.Seek(cl::kCdAudioRings);
  io.Array(CdAudio.Left);
  io.Array(CdAudio.Right);
  io.Seek(cl::kCdAudioWords);
  io.Masked(CdAudio.Write, 4095);
  io.Masked(CdAudio.Read, 4095);
  io.Flag(CdAudio.Resync);

  io.Seek(cl::kMp3Words);
  io.Field(Mp3Stream.BufferCount);
  io.Field(Mp3Stream.ReadPosition);
  io.Flag(Mp3Stream.EndOfData);
  io.Seek(cl::kMp3Track);
  io.Clamped(Mp3Stream.Track, int8_t{0}, int8_t{99});
}
