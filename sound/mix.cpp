// Mix buffers, per-line sample positions, the sound settings and the frame
// protocol shared by every sound source.
#include <algorithm>
#include <cstring>

#include "core/system.h"
#include "sound/sound.h"
#include "sound/ym2612_line.h"

int32_t MixBufferLeft[kMixBufferSamples];
int32_t MixBufferRight[kMixBufferSamples];
int32_t MixBufferScratch[kMixBufferSamples];
LineSamples LineSampleTable[kMaxLinesPerFrame];
int32_t SamplesPerFrame;
int32_t SoundLinesPerFrame = 262;
int32_t SoundCurrentLine;

int32_t Ym2612Pending;
int32_t PsgPending;
MixPositions Ym2612WritePos;
MixPositions PsgWritePos;

int32_t SoundRate = 44100;
bool SoundStereo = true;
bool Ym2612Enabled = true;
bool PsgEnabled = true;
bool DacEnabled = true;
bool Ym2612Improvement = false;
bool PsgImprovement = false;
bool DacImprovement = false;
int32_t Ym2612Volume = 256;
int32_t DacVolume = 256;
int32_t PsgVolume = 256;
std::string DumpPath = ".\\";
std::string DumpGymPath = ".\\";

SoundHostHooks SoundHost;
std::string SoundLastMessage;

namespace {
// LineSampleTable as SoundLineBegin takes it: each line's run bounded to the
// mix buffers once, when the table is built, instead of on every line.
LineSamples LineRuns[kMaxLinesPerFrame];
}  // namespace

void SoundShowMessage(const char* text) {
  SoundLastMessage = text;
  if (SoundHost.ShowMessage) SoundHost.ShowMessage(text);
}

int32_t SoundEffectiveRate() {
  switch (SoundRate) {
    case 11025:
    case 22050:
    case 44100:
      return SoundRate;
    default:
      return 44100;
  }
}

int32_t* SoundLeftBuffer() { return SystemFlags.SoundMuted ? MixBufferScratch : MixBufferLeft; }
int32_t* SoundRightBuffer() { return SystemFlags.SoundMuted ? MixBufferScratch : MixBufferRight; }

void SoundBuildLineTable(bool pal) {
  int32_t n = 0;
  switch (SoundEffectiveRate()) {
    case 11025:
      n = pal ? 220 : 184;
      break;
    case 22050:
      n = pal ? 441 : 368;
      break;
    default:
      n = pal ? 882 : 735;
      break;
  }
  SamplesPerFrame = n;
  int32_t lines = pal ? 312 : 262;
  SoundLinesPerFrame = lines;
  for (int32_t l = 0; l < kMaxLinesPerFrame; ++l) {
    if (l < lines) {
      int32_t first = l * n / lines;
      LineSampleTable[l] = {first, (l + 1) * n / lines - first};
    } else {
      LineSampleTable[l] = {n, 0};
    }
    const int32_t first = std::clamp(LineSampleTable[l].First, 0, kMixBufferSamples);
    LineRuns[l] = {first, std::clamp(LineSampleTable[l].Count, 0, kMixBufferSamples - first)};
  }
}

void SoundClearMixBuffers() {
  int32_t n = std::clamp(SamplesPerFrame, 0, kMixBufferSamples);
  std::memset(MixBufferLeft, 0, sizeof(int32_t) * n);
  std::memset(MixBufferRight, 0, sizeof(int32_t) * n);
}

void SoundFrameBegin() {
  // Nothing stores over a sample, so a frame that no ring write consumed
  // would be summed into this one; start every audible frame from silence.
  // The scratch buffer is cleared as well so that its sums stay bounded.
  if (SystemFlags.SoundMuted)
    std::memset(MixBufferScratch, 0, sizeof MixBufferScratch);
  else
    SoundClearMixBuffers();
  MixPositions start{SoundLeftBuffer(), SoundRightBuffer()};
  Ym2612WritePos = start;
  PsgWritePos = start;
  Ym2612Pending = 0;
  PsgPending = 0;
}

void SoundLineBegin(int32_t line) {
  SoundCurrentLine = line;
  if (static_cast<uint32_t>(line) >= kMaxLinesPerFrame) return;
  // The run lies inside the buffers (see LineRuns).
  const LineSamples run = LineRuns[line];
  Ym2612Pending += run.Count;
  PsgPending += run.Count;
  Ym2612LineDacAndTimers(run.First, run.Count);
}

void SoundFrameEnd() {
  SoundCurrentLine = kMaxLinesPerFrame;
  PsgCatchUp();
  Ym2612CatchUp();
}

void SoundConvertFrame(int16_t* dest, bool stereo) {
  int32_t n = std::clamp(SamplesPerFrame, 0, kMixBufferSamples);
  if (stereo) {
    for (int32_t i = 0; i < n; ++i) {
      dest[2 * i] = static_cast<int16_t>(std::clamp(MixBufferLeft[i], -32768, 32767));
      dest[2 * i + 1] = static_cast<int16_t>(std::clamp(MixBufferRight[i], -32768, 32767));
    }
  } else {
    for (int32_t i = 0; i < n; ++i) {
      int64_t s = int64_t{MixBufferLeft[i]} + MixBufferRight[i];
      dest[i] = static_cast<int16_t>(s < -65536 ? -32768 : s > 65535 ? 32767 : s >> 1);
    }
  }
}
