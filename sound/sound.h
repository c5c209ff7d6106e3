// Sound: the mix buffers and the chip operations that the frame functions and
// the buses use. The sound subsystem owns everything declared here.
#pragma once
#include <cstdint>
#include <string>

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
// Records past the frame's last line hold {SamplesPerFrame, 0}.
constexpr int kMaxLinesPerFrame = 312;
extern LineSamples LineSampleTable[kMaxLinesPerFrame];
extern int32_t SamplesPerFrame;
// Line count the table was last built for (262 or 312).
extern int32_t SoundLinesPerFrame;
// The line the frame runs (SoundLineBegin), kMaxLinesPerFrame between frames:
// a chip that catches up renders up to the start of the line after it.
extern int32_t SoundCurrentLine;

// A left and a right position in the mix buffers.
struct MixPositions {
  int32_t* Left;
  int32_t* Right;
};

int32_t* SoundLeftBuffer();
int32_t* SoundRightBuffer();

extern int32_t Ym2612Pending;
extern int32_t PsgPending;
extern MixPositions Ym2612WritePos;
extern MixPositions PsgWritePos;

void Ym2612MixDacAndTimers(MixPositions positions, int32_t count);
void Ym2612Update(MixPositions positions, int32_t count);
// Shortcuts of the FM rendering that change no result, each of which can be
// switched off (to prove that). RenderBlocks: without interpolation, channels are rendered a block of samples at a
// time, one operator after the other, in place of all four operators
// sample by sample.
// SkipSilentOperators (with RenderBlocks): an operator whose attenuation is
// past the point of silence for a whole block, or whose output reaches only
// such operators, is not looked up in the block.
struct Ym2612ShortcutsRecord {
  bool RenderBlocks = true;
  bool SkipSilentOperators = true;
};
extern Ym2612ShortcutsRecord Ym2612Shortcuts;
void PsgCatchUp();
int Ym2612Init(int32_t clockHz);
void Ym2612Reset();
uint32_t Ym2612ReadStatus(uint32_t port);
uint32_t Ym2612Write(uint32_t port, uint32_t data);
int PsgInit(int32_t clockHz);
void PsgWrite(uint32_t data);

// Builds LineSampleTable for the region's line count and frame rate; sets
// SamplesPerFrame from "Rate" and the region.
void SoundBuildLineTable(bool pal);
// Zeroes entries 0 to SamplesPerFrame - 1 of MixBufferLeft and MixBufferRight.
void SoundClearMixBuffers();

// The frame protocol of the sound sources, for the frame functions:
// SoundFrameBegin at the start of the frame (write positions, pending counts;
// it also drops a previous frame that nobody drained from the buffers it is
// about to fill), SoundLineBegin(l) at the start of every line before any CPU
// runs it (the CD PCM chip renders before it, the 32X PWM after it), and
// SoundFrameEnd after the last line (the PSG, then the YM2612 render what they
// owe; the CD audio and the dumps follow).
void SoundFrameBegin();
void SoundLineBegin(int32_t line);
void SoundFrameEnd();

// Converts the frame in the mix buffers to 16-bit PCM without volume, filter or
// clearing: SamplesPerFrame samples, mono or interleaved stereo.
void SoundConvertFrame(int16_t* dest, bool stereo);

// Dump state consulted at the frame end.
extern bool WavDumping;
int WavStartDump();
// Appends the frame (only while a dump runs); WavWriteFrame gives the result.
void WavDumpFrame();
int WavWriteFrame();
int WavStopDump();
extern bool GymDumping;
extern bool GymPlaying;
int GymStartDump();
int GymStopDump();
// Appends the end-of-frame record to an open GYM dump.
void GymLogFrameEnd();

// Settings of section Sound: "Rate", "Stereo", "YM2612 State", "PSG State",
// "DAC State", the three "Improvement" switches and the three chip volumes
// (gains of volume / 256, only the low 9 bits count).
extern int32_t SoundRate;
extern bool SoundStereo;
extern bool Ym2612Enabled;
extern bool PsgEnabled;
extern bool DacEnabled;
extern bool Ym2612Improvement;
extern bool PsgImprovement;
extern bool DacImprovement;
extern int32_t Ym2612Volume;
extern int32_t DacVolume;
extern int32_t PsgVolume;
// "Rate" when it is 11025, 22050 or 44100, else 44100.
int32_t SoundEffectiveRate();
// Settings of section General: "Dump path" (WAV dumps) and "Dump GYM path".
extern std::string DumpPath;
extern std::string DumpGymPath;

// What the sound subsystem needs of its host, filled in by the host; a null
// entry means that part of the host is absent (no output: dumps and playback
// run without a ring).
struct SoundHostHooks {
  void (*ShowMessage)(const char* text);  // the on-screen message
  const char* (*GameName)();              // the ROM name of the running game
  int (*OutputEnabled)();                 // "State": sound output switched on
  int (*RestartOutput)();                 // end, init and play the output; 1 on success
  void (*ClearRing)();                    // silence the whole ring
  int (*PlaySegment)();                   // segment under the play cursor
  int (*WriteFrame)();        // write the mix buffers into the write segment, clearing them
  int32_t* WriteSegment;      // the ring's write segment
  int32_t* PlaySegmentField;  // the ring's play segment
  void (*DisableOutput)();    // clear "State" (an output that cannot be initialised)
};
extern SoundHostHooks SoundHost;
// The last message the sound subsystem showed.
extern std::string SoundLastMessage;
void SoundShowMessage(const char* text);

#include "sound/gym.h"
#include "sound/psg.h"
#include "sound/wav.h"
#include "sound/ym2612.h"
