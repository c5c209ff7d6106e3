// The sound output: a ring of eight segments of one frame each, played by an
// audio device in a loop. Every update writes the previous frame's mix
// buffers into one segment; with automatic frame skip the pacing reads the
// ring's play cursor, so the ring is then the emulator's clock.
#pragma once
#include <cstdint>

// The device behind the ring: a looping buffer of 16-bit PCM with a play
// position in bytes that moves at the sample rate while it plays. The
// platform supplies one; tests use a fake with a cursor set by hand.
struct AudioRing {
  virtual ~AudioRing() = default;
  // Creates the device and a silent ring of ringBytes; not yet playing.
  virtual bool Open(int rate, int channels, uint32_t ringBytes) = 0;
  virtual void Close() = 0;
  virtual bool Start() = 0;  // plays the ring in a loop
  virtual bool Stop() = 0;
  // The byte offset of the next byte the device takes, 0 to ringBytes - 1.
  virtual uint32_t PlayPosition() = 0;
  // Copies bytes into the ring at offset (within the ring); false when the
  // ring cannot be written.
  virtual bool Write(uint32_t offset, const void* data, uint32_t bytes) = 0;
  virtual bool Clear() = 0;
};

// The device the output opens (null: no sound device; SoundInit fails).
extern AudioRing* SoundDevice;

struct WaveFormat {
  uint16_t FormatTag = 1;
  uint16_t Channels = 2;
  uint32_t SamplesPerSec = 44100;
  uint32_t AvgBytesPerSec = 176400;
  uint16_t BlockAlign = 4;
  uint16_t BitsPerSample = 16;
};

struct SoundOutputState {
  AudioRing* Ring = nullptr;
  int32_t SegmentCount = 8;
  int32_t BlockAlign = 4;
  int32_t RingBytes = 0;
  int32_t WriteSegment = 0;
  int32_t PlaySegment = 0;
  bool Initialised = false;
  bool Playing = false;
  WaveFormat Format;
};
extern SoundOutputState SoundOutput;

struct SoundSlowRepeatState {
  int32_t Left[882];
  int32_t Right[882];
  int32_t FrameNumber = -1;
};
extern SoundSlowRepeatState SoundSlowRepeat;

// Settings: "State" (output on), "SoundSoftenFilter", "Master Volume".
extern int SoundEnabled;
extern int SoundSoftenFilter;
extern int MasterVolume;
// Slow mode, switched by the speed commands (it repeats frames in the ring).
extern int SlowMode;

int SoundInit();
void SoundEnd();
int SoundPlay();
int SoundStop();
int SoundClearBuffer();
int SoundPlaySegment();
int SoundCheckPlayCursor();
// With a buffer: converts the frame into it for the dumps (no volume, no
// filter, no clearing). Without: writes the frame into the write segment.
int SoundWriteFrame(int16_t* buffer);

int32_t SoundSoftenSample(const int32_t* x, int i);
void SoundConvertMono(int16_t* dst);
void SoundConvertStereo(int16_t* dst);
void SoundWriteMonoFiltered(int16_t* dst);
void SoundWriteStereoFiltered(int16_t* dst);
void WriteSoundMono(int32_t* left, int32_t* right, int16_t* dst, int count);
void WriteSoundStereo(int32_t* left, int32_t* right, int16_t* dst, int count);

// At every start: ends, initialises and plays the output when sound is on
// (sound goes off when the output cannot be initialised).
void SoundRestart();

// Fills the sound subsystem's host hooks with this output.
void SoundConnectHost();

// A ring in memory whose play position a test sets by hand.
struct FakeAudioRing : AudioRing {
  bool OpenResult = true;
  bool IsOpen = false, IsPlaying = false;
  int Rate = 0, Channels = 0;
  uint32_t Position = 0;
  uint32_t ClearCount = 0;
  uint8_t Bytes[8 * 882 * 4] = {};
  uint32_t Size = 0;
  bool Open(int rate, int channels, uint32_t ringBytes) override;
  void Close() override { IsOpen = IsPlaying = false; }
  bool Start() override { IsPlaying = true; return true; }
  bool Stop() override { IsPlaying = false; return true; }
  uint32_t PlayPosition() override { return Size ? Position % Size : 0; }
  bool Write(uint32_t offset, const void* data, uint32_t bytes) override;
  bool Clear() override;
};
