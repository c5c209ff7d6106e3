// Stand-in for the sound chips until they land: silent, but it keeps the mix
// buffers and the per-line sample table the frame functions index.
#include "sound/sound.h"

#include "core/system.h"

int32_t MixBufferLeft[kMixBufferSamples];
int32_t MixBufferRight[kMixBufferSamples];
int32_t MixBufferScratch[kMixBufferSamples];
LineSamples LineSampleTable[kMaxLinesPerFrame];
int32_t SamplesPerFrame = 735;
int32_t Ym2612PendingSamples;
int32_t PsgPendingSamples;
MixPositions Ym2612WritePointers;
MixPositions PsgWritePointers;
bool WavDumping;
bool GymDumping;
bool Ym2612Enabled = true;
bool PsgEnabled = true;
bool SoundStereo = true;

int32_t* SoundLeftBuffer() { return SoundMuted ? MixBufferScratch : MixBufferLeft; }
int32_t* SoundRightBuffer() { return SoundMuted ? MixBufferScratch : MixBufferRight; }

void Ym2612MixDacAndTimers(MixPositions, int32_t) {}
void Ym2612Update(MixPositions, int32_t) { Ym2612PendingSamples = 0; }
void PsgCatchUp() { PsgPendingSamples = 0; }
int Ym2612Init(int32_t) { return 0; }
void Ym2612Reset() {}
uint32_t Ym2612ReadStatus(uint32_t) { return 0; }
uint32_t Ym2612Write(uint32_t, uint32_t) { return 0; }
int PsgInit(int32_t) { return 0; }
void PsgWrite(uint32_t) {}
void WavDumpFrame() {}
void GymLogFrameEnd() {}

void SoundBuildLineTable(bool pal) {
  int lines = pal ? 312 : 262;
  SamplesPerFrame = pal ? 882 : 735;
  for (int l = 0; l < kMaxLinesPerFrame; ++l) {
    int line = l < lines ? l : lines - 1;
    int first = line * SamplesPerFrame / lines;
    int next = (line + 1) * SamplesPerFrame / lines;
    LineSampleTable[l] = {first, l < lines ? next - first : 0};
  }
}
