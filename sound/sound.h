// Sound: the mix buffers and the chip operations that the frame functions and
// the buses use. The sound subsystem owns everything declared here.
#pragma once
#include <cstdint>

// One frame at 44100 Hz PAL.
constexpr int kMixBufferSamples = 882;

extern int32_t MixBufferLeft[kMixBufferSamples];
extern int32_t MixBufferRight[kMixBufferSamples];
extern int32_t MixBufferScratch[kMixBufferSamples];

struct LineSamples {
  int32_t First;
  int32_t Count;
};
// First sample and sample count of every line of a frame (312 lines PAL).
constexpr int kMaxLinesPerFrame = 312;
extern LineSamples LineSampleTable[kMaxLinesPerFrame];
extern int32_t SamplesPerFrame;

// A left and a right position in the mix buffers.
struct MixPositions {
  int32_t* Left;
  int32_t* Right;
};

int32_t* SoundLeftBuffer();
int32_t* SoundRightBuffer();

extern int32_t Ym2612PendingSamples;
extern int32_t PsgPendingSamples;
extern MixPositions Ym2612WritePointers;
extern MixPositions PsgWritePointers;

void Ym2612MixDacAndTimers(MixPositions positions, int32_t count);
void Ym2612Update(MixPositions positions, int32_t count);
void PsgCatchUp();
int Ym2612Init(int32_t clockHz);
void Ym2612Reset();
uint32_t Ym2612ReadStatus(uint32_t port);
uint32_t Ym2612Write(uint32_t port, uint32_t data);
int PsgInit(int32_t clockHz);
void PsgWrite(uint32_t data);

// Builds LineSampleTable for the region's line count and frame rate.
void SoundBuildLineTable(bool pal);

// Dump state consulted at the frame end.
extern bool WavDumping;
void WavDumpFrame();
extern bool GymDumping;
void GymLogFrameEnd();

// Stop a running WAV or GYM dump: 1, or 0 when none was running.
int WavStopDump();
int GymStopDump();

// Sound output: the ring buffer the host plays (enabled flag, playing flag).
extern bool SoundOutputEnabled;
extern bool SoundOutputPlaying;
// Sets up the output and builds LineSampleTable; 0 on failure.
int SoundInit();
void SoundEnd();
// Fills the ring with silence.
void SoundClearBuffer();
// Starts the ring playing (looping); false when it cannot start.
bool SoundStartRing();

// Converts the frame's mix buffers into 16-bit samples (mono, or interleaved
// stereo with "Stereo"): at most kMixBufferSamples * 2 values.
void SoundWriteFrame(int16_t* destination);

// "YM2612 State", "PSG State", "Stereo".
extern bool Ym2612Enabled;
extern bool PsgEnabled;
extern bool SoundStereo;
