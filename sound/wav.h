// WAV writer (RIFF WAVE, 16-bit PCM) and the WAV dump.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

enum WavError : int {
  kWavOk = 0,
  WavErrorTooManyFiles = 20,
  WavErrorNameTooLong = 21,
  WavErrorCannotRead = 57602,
  WavErrorCannotWrite = 57604,
};

struct WavFormat {
  uint16_t formatTag;
  uint16_t channels;
  uint32_t samplesPerSec;
  uint32_t avgBytesPerSec;
  uint16_t blockAlign;
  uint16_t bitsPerSample;
};

// An open WAV file being written.
struct WavFile {
  std::FILE* file;
  std::string name;
  uint32_t dataBytes;  // sample bytes written so far
  bool failed;         // a write has failed
};

// Longest name prefix plus suffix.
constexpr int kWavMaxName = 127;
// Bytes before the samples.
constexpr int kWavHeaderBytes = 56;

// The format of the sound output at the current settings.
WavFormat WavOutputFormat();
// Finds the first free "<prefix>_NNN.wav", creates it and writes the header
// up to the end of the "fact" chunk.
int WavCreateFile(const WavFormat& format, const std::string& prefix, WavFile& out);
// Opens the "data" chunk.
int WavStartData(WavFile& file);
int WavWriteBytes(WavFile& file, const void* bytes, uint32_t length);
// Writes the chunk sizes and the sample count and closes the file.
int WavCloseFile(WavFile& file, uint32_t sampleCount);
// The four steps in one call for a block in memory.
int WavSaveFile(const WavFormat& format, const std::string& prefix, const void* bytes,
                uint32_t length, uint32_t sampleCount);

// The running dump.
struct WavDumpState {
  WavFile file;
  WavFormat format;
  uint32_t samplesWritten;
};
extern WavDumpState WavDump;
