/*
 * Turns the left and right mix buffers of a frame into 16-bit samples and copies them into one of
 * eight segments of an audio ring. SoundInit opens the ring, SoundPlay starts it, SoundWriteFrame
 * fills the segment numbered WriteSegment and SoundEnd closes it, all sharing SoundOutput. The
 * sound subsystem reaches them through the hooks that SoundConnectHost fills. Writing to the ring
 * zeroes the mix buffers, while converting for a dump leaves them intact, so a dump has to be
 * taken before the ring write of the same frame.
 */
#include "host/sound_output.h"

#include <algorithm>
#include <cstring>

#include "core/system.h"
#include "core/controller.h"
#include "core/settings.h"
#include "host/capture.h"
#include "host/pads.h"
#include "host/redraw.h"
#include "video/vdp/color_tables.h"
#include "host/renderers.h"
#include "core/rom.h"
#include "host/osd.h"
#include "host/update.h"
#include "sound/sound.h"

AudioRing* SoundDevice;
SoundOutputState SoundOutput;
SoundSlowRepeatState SoundSlowRepeat;
int SoundEnabled = 1;
int SoundSoftenFilter;
int MasterVolume = 128;
int SlowMode;

namespace {

inline int16_t Sat16(int64_t s) {
  return static_cast<int16_t>(std::clamp<int64_t>(s, -32768, 32767));
}
// Mono from a sum of the two channels: halved, saturated at twice the range.
inline int16_t MonoOfSum(int64_t s) {
  // The limits are the last sums whose half still fits: 65535 >> 1 is 32767 and -65536 >> 1 is
  // -32768.
  if (s < -65536) return -32768;
  if (s > 65535) return 32767;
  return static_cast<int16_t>(s >> 1);
}
// Samples per channel in a frame, bounded so that no loop runs past the mix buffers.
inline int N() { return std::clamp<int32_t>(SamplesPerFrame, 0, kMixBufferSamples); }

}  // namespace

// A five-point weighted mean (1, 2, 3, 2, 1, divided by 9): a lone 9 among zeros becomes 3 at its
// own place. Indices beyond either end repeat the edge sample, so at i = 0 the first sample has 6
// of the 9 weights. Needs at least one sample in the frame.
int32_t SoundSoftenSample(const int32_t* x, int i) {
  int n = N();
  auto at = [&](int k) { return static_cast<int64_t>(x[std::clamp(k, 0, n - 1)]); };
  int64_t sum = 3 * at(i) + 2 * at(i - 1) + 2 * at(i + 1) + at(i - 2) + at(i + 2);
  return static_cast<int32_t>(std::clamp<int64_t>(sum / 9, INT32_MIN, INT32_MAX));
}

void SoundConvertMono(int16_t* dst) {
  for (int i = 0, n = N(); i < n; ++i) dst[i] = MonoOfSum(int64_t{MixBufferLeft[i]} + MixBufferRight[i]);
}

void SoundConvertStereo(int16_t* dst) {
  for (int i = 0, n = N(); i < n; ++i) {
    dst[2 * i] = Sat16(MixBufferLeft[i]);
    dst[2 * i + 1] = Sat16(MixBufferRight[i]);
  }
}

void SoundWriteMonoFiltered(int16_t* dst) {
  int n = N();
  if (SoundSoftenFilter) {
    for (int i = 0; i < n; ++i)
      dst[i] = MonoOfSum(int64_t{SoundSoftenSample(MixBufferLeft, i)} + SoundSoftenSample(MixBufferRight, i));
    // Cleared only after the whole loop: softening reads two samples back, which must still hold
    // their mixed values.
    std::fill_n(MixBufferLeft, n, 0);
    std::fill_n(MixBufferRight, n, 0);
    return;
  }
  // Without the filter each output depends on its own index alone, so clearing can go along with
  // the conversion.
  for (int i = 0; i < n; ++i) {
    dst[i] = MonoOfSum(int64_t{MixBufferLeft[i]} + MixBufferRight[i]);
    MixBufferLeft[i] = 0;
    MixBufferRight[i] = 0;
  }
}

void SoundWriteStereoFiltered(int16_t* dst) {
  int n = N();
  if (SoundSoftenFilter) {
    for (int i = 0; i < n; ++i) {
      dst[2 * i] = Sat16(SoundSoftenSample(MixBufferLeft, i));
      dst[2 * i + 1] = Sat16(SoundSoftenSample(MixBufferRight, i));
    }
    std::fill_n(MixBufferLeft, n, 0);
    std::fill_n(MixBufferRight, n, 0);
    return;
  }
  for (int i = 0; i < n; ++i) {
    dst[2 * i] = Sat16(MixBufferLeft[i]);
    dst[2 * i + 1] = Sat16(MixBufferRight[i]);
    MixBufferLeft[i] = 0;
    MixBufferRight[i] = 0;
  }
}

// With an odd count, such as 735, the first sample is handled alone and an even number remains.
// That one halves the sum of the channels; the others saturate and halve each channel before
// adding, so left 3 and right 3 give 3 in the first case and 1 + 1 = 2 in the second.
void WriteSoundMono(int32_t* left, int32_t* right, int16_t* dst, int count) {
  int i = 0;
  if (count & 1) {
    int64_t s = int64_t{left[0]} + right[0];
    dst[0] = s > 65535 ? 32767 : s < -65535 ? -32767 : static_cast<int16_t>(s >> 1);
    left[0] = right[0] = 0;
    i = 1;
  }
  for (; i < count; ++i) {
    dst[i] = static_cast<int16_t>((Sat16(left[i]) >> 1) + (Sat16(right[i]) >> 1));
    left[i] = right[i] = 0;
  }
}

void WriteSoundStereo(int32_t* left, int32_t* right, int16_t* dst, int count) {
  int i = 0;
  if (count & 1) {
    // The lone sample stops at -32767, the others at -32768.
    auto lone = [](int32_t s) -> int16_t { return s > 32767 ? 32767 : s < -32767 ? -32767 : static_cast<int16_t>(s); };
    dst[0] = lone(left[0]);
    dst[1] = lone(right[0]);
    left[0] = right[0] = 0;
    i = 1;
  }
  for (; i < count; ++i) {
    dst[2 * i] = Sat16(left[i]);
    dst[2 * i + 1] = Sat16(right[i]);
    left[i] = right[i] = 0;
  }
}

int SoundInit() {
  if (SoundOutput.Initialised) return 0;
  SoundEnd();
  SoundBuildLineTable(SystemFlags.Pal != 0);
  int n = N();
  std::fill_n(MixBufferLeft, n, 0);
  std::fill_n(MixBufferRight, n, 0);
  // The mix and both segment numbers are reset even when no device can be opened afterwards.
  SoundOutput.WriteSegment = 0;
  SoundOutput.PlaySegment = 0;
  if (!SoundDevice || n <= 0) return 0;
  int channels = SoundStereo ? 2 : 1;
  WaveFormat& f = SoundOutput.Format;
  f.FormatTag = 1;
  f.Channels = static_cast<uint16_t>(channels);
  f.SamplesPerSec = static_cast<uint32_t>(SoundEffectiveRate());
  f.BlockAlign = static_cast<uint16_t>(2 * channels);
  f.AvgBytesPerSec = f.SamplesPerSec * f.BlockAlign;
  f.BitsPerSample = 16;
  SoundOutput.BlockAlign = f.BlockAlign;
  // Eight segments of one frame: 735 stereo samples of 4 bytes make 8 * 4 * 735 = 23520 bytes.
  SoundOutput.RingBytes = SoundOutput.SegmentCount * SoundOutput.BlockAlign * n;
  if (!SoundDevice->Open(static_cast<int>(f.SamplesPerSec), channels, static_cast<uint32_t>(SoundOutput.RingBytes)))
    return 0;
  // Set only once the device is open, so after a failure SoundEnd, SoundPlay and SoundClearBuffer
  // return at once.
  SoundOutput.Ring = SoundDevice;
  SoundOutput.Initialised = true;
  return 1;
}

void SoundEnd() {
  if (!SoundOutput.Initialised) return;
  SoundOutput.Initialised = false;
  if (SoundOutput.Ring) {
    SoundOutput.Ring->Stop();
    SoundOutput.Playing = false;
    SoundOutput.Ring->Close();
  }
  SoundOutput.Ring = nullptr;
}

int SoundPlay() {
  if (!SoundOutput.Ring) return 0;
  if (SoundOutput.Playing) return 1;
  bool ok = SoundOutput.Ring->Start();
  SoundClearBuffer();
  if (!ok) return 0;
  SoundOutput.Playing = true;
  return 1;
}

// Keeps the device open, so SoundPlay can start it again; Playing changes only if the device did
// stop.
int SoundStop() {
  if (!SoundOutput.Ring || !SoundOutput.Ring->Stop()) return 0;
  SoundOutput.Playing = false;
  return 1;
}

int SoundClearBuffer() {
  if (!SoundOutput.Initialised || !SoundOutput.Ring) return 0;
  return SoundOutput.Ring->Clear() ? 1 : 0;
}

int SoundPlaySegment() {
  if (!SoundOutput.Ring) return 0;
  // Taken from the current frame size, which must therefore stay the one the ring was opened with.
  // At 2940 bytes a segment, position 10000 lies in segment 3.
  uint32_t segmentBytes = static_cast<uint32_t>(SoundOutput.BlockAlign) * static_cast<uint32_t>(N());
  if (segmentBytes == 0) return 0;
  return static_cast<int>((SoundOutput.Ring->PlayPosition() / segmentBytes) & 7u);
}

// Returns 0 when the device plays the write segment itself, 2 when it plays the one just after it,
// else 1. The ring wraps: with write segment 7, play segment 0 gives 2.
int SoundCheckPlayCursor() {
  SoundOutput.PlaySegment = SoundPlaySegment();
  if (SoundOutput.PlaySegment == ((SoundOutput.WriteSegment + 1) & 7)) return 2;
  return SoundOutput.PlaySegment != SoundOutput.WriteSegment ? 1 : 0;
}

int SoundWriteFrame(int16_t* buffer) {
  int n = N();
  if (buffer) {
    if (SoundStereo) SoundConvertStereo(buffer);
    else SoundConvertMono(buffer);
    return 1;
  }
  if (!SoundOutput.Ring || !SoundOutput.Initialised) return 0;
  static int16_t segment[kMixBufferSamples * 2];
  // The same frame again in slow mode: the mix buffers were emptied by the previous write, so the
  // saved copy is played. It already includes the volume, which must not be applied twice.
  if (SlowMode && static_cast<int32_t>(FrameCount) == SoundSlowRepeat.FrameNumber) {
    std::copy_n(SoundSlowRepeat.Left, n, MixBufferLeft);
    std::copy_n(SoundSlowRepeat.Right, n, MixBufferRight);
  } else {
    // Volume in 256ths: 256 leaves a sample unchanged, 128 turns 20000 into 10000. The product is
    // formed in 64 bits so that it cannot overflow before the shift.
    uint32_t v = static_cast<uint32_t>(MasterVolume) & 0xFFFFu;
    for (int i = 0; i < n; ++i) {
      MixBufferLeft[i] = static_cast<int32_t>(std::clamp<int64_t>((int64_t{MixBufferLeft[i]} * v) >> 8, INT32_MIN, INT32_MAX));
      MixBufferRight[i] = static_cast<int32_t>(std::clamp<int64_t>((int64_t{MixBufferRight[i]} * v) >> 8, INT32_MIN, INT32_MAX));
    }
    // Saved after the volume and before the writers below zero the buffers.
    if (SlowMode) {
      std::copy_n(MixBufferLeft, n, SoundSlowRepeat.Left);
      std::copy_n(MixBufferRight, n, SoundSlowRepeat.Right);
    }
    SoundSlowRepeat.FrameNumber = static_cast<int32_t>(FrameCount);
  }
  // The layout comes from the open ring, not from SoundStereo, which may have changed since
  // SoundInit.
  bool stereo = SoundOutput.BlockAlign == 4;
  if (stereo) {
    if (HaveMmx && !SoundSoftenFilter) WriteSoundStereo(MixBufferLeft, MixBufferRight, segment, n);
    else SoundWriteStereoFiltered(segment);
  } else {
    if (HaveMmx && !SoundSoftenFilter) WriteSoundMono(MixBufferLeft, MixBufferRight, segment, n);
    else SoundWriteMonoFiltered(segment);
  }
  uint32_t bytes = static_cast<uint32_t>(SoundOutput.BlockAlign * n);
  // Segment 3 of 2940 bytes starts at 8820. WriteSegment is not advanced here; the sound subsystem
  // has a pointer to it.
  uint32_t offset = static_cast<uint32_t>(SoundOutput.WriteSegment & 7) * bytes;
  SoundOutput.Ring->Write(offset, segment, bytes);
  return 1;
}

bool FakeAudioRing::Open(int rate, int channels, uint32_t ringBytes) {
  if (!OpenResult || ringBytes > sizeof Bytes) return false;
  Rate = rate;
  Channels = channels;
  Size = ringBytes;
  Position = 0;
  std::memset(Bytes, 0, sizeof Bytes);
  IsOpen = true;
  return true;
}

bool FakeAudioRing::Write(uint32_t offset, const void* data, uint32_t bytes) {
  // Testing offset first keeps the subtraction from wrapping, and no sum of offset and bytes can
  // overflow.
  if (offset > Size || bytes > Size - offset) return false;
  std::memcpy(Bytes + offset, data, bytes);
  return true;
}

bool FakeAudioRing::Clear() {
  std::memset(Bytes, 0, Size);
  ++ClearCount;
  return true;
}

namespace {
void HostShowMessage(const char* text) { ShowMessage(text ? std::string(text) : std::string()); }
const char* HostGameName() { return SystemFlags.LoadedGame ? RomName.c_str() : nullptr; }
int HostOutputEnabled() { return SoundEnabled; }
int HostRestartOutput() {
  // SoundInit returns 0 while the output is initialised, so the old ring has to be closed first.
  SoundEnd();
  if (!SoundInit() || !SoundPlay()) {
    SoundEnd();
    return 0;
  }
  return 1;
}
void HostClearRing() { SoundClearBuffer(); }
int HostWriteFrame() { return SoundWriteFrame(nullptr); }
}  // namespace

void SoundConnectHost() {
  SoundHost.ShowMessage = HostShowMessage;
  SoundHost.GameName = HostGameName;
  SoundHost.OutputEnabled = HostOutputEnabled;
  SoundHost.RestartOutput = HostRestartOutput;
  SoundHost.ClearRing = HostClearRing;
  SoundHost.PlaySegment = SoundPlaySegment;
  SoundHost.WriteFrame = HostWriteFrame;
  // Passed by address, so that the subsystem works on the very field SoundWriteFrame reads.
  SoundHost.WriteSegment = &SoundOutput.WriteSegment;
  SoundHost.DisableOutput = [] {};  // a failed device changes no setting
  SoundHost.PlaySegmentField = &SoundOutput.PlaySegment;
}

void SoundRestart() {
  if (!SoundEnabled) return;
  SoundEnd();
  if (!SoundInit()) {
    // No device: no sound this time, and "State" stays as the user set it.
    SoundEnd();
    ShowMessage("Sound device not available: no sound");
    return;
  }
  // SoundInit opens the ring without starting it.
  if (!SoundOutput.Playing) {
    SoundPlay();
    SoundClearBuffer();
  }
}
