// Stand-in for the sound chips until they land: silent, but it keeps the mix
// buffers and the per-line sample table the frame functions index.
#include "sound/sound.h"

#include "core/system.h"

// Silent versions of the sound functions keep the state that frame code indexes in order: the mix
// buffers, the per-line sample table and the dump flags. Chip calls accept their arguments and do
// nothing, and the two rendering calls merely drop the pending count. SoundBuildLineTable is what
// ties the sample count to the region.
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
// Gives 1 only when the flag was set, so a second stop gives 0.
int WavStopDump() {
  if (!WavDumping) return 0;
  WavDumping = false;
  return 1;
}
int GymStopDump() {
  if (!GymDumping) return 0;
  GymDumping = false;
  return 1;
}
bool SoundOutputEnabled;
bool SoundOutputPlaying;
int SoundInit() { return 0; }
void SoundEnd() { SoundOutputPlaying = false; }
void SoundClearBuffer() {}
bool SoundStartRing() { return false; }
void SoundWriteFrame(int16_t* destination) {
  // The second bound keeps the fill within one stereo PAL frame, 1764 values.
  for (int i = 0; i < SamplesPerFrame * (SoundStereo ? 2 : 1) && i < kMixBufferSamples * 2; ++i) destination[i] = 0;
}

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
