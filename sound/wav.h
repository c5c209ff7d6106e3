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
  long dataChunkAt;    // where the "data" chunk starts
};

// A chunk of a RIFF file being read: its id, its size and where its bytes
// start.
struct WavChunk {
  char id[4];
  uint32_t size;
  long dataStart;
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

// Reads the RIFF header at the start of a file: 0, or WavErrorCannotRead
// when it is no RIFF WAVE file.
int WavDescendRiff(std::FILE* in, WavChunk& riff);
// Copies the "DISP" and "plst" chunks of a RIFF WAVE file being read into the
// file being written (before its "data" chunk); chunk is the record used for
// each chunk met. 0, or WavErrorCannotRead when the input cannot be
// positioned. The input is left just past its form type.
int WavCopyExtraChunks(const WavChunk& riff, WavChunk& chunk, std::FILE* in, WavFile& out);
// Copies one chunk (its header, its bytes and the pad byte of an odd size):
// 1, or 0 when it cannot be read or written.
int WavCopyChunk(const WavChunk& chunk, WavFile& out, std::FILE* in);

// The running dump.
struct WavDumpState {
  WavFile file;
  WavFormat format;
  uint32_t samplesWritten;
};
extern WavDumpState WavDump;
