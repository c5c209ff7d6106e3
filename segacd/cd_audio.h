// CD audio: the pair of sample rings every audio sector is resampled into
// and the frame's mix of them; the MPEG audio frame scanner; and the
// decoding of MP3 tracks, on a thread of its own, into temporary PCM files
// (16-bit little-endian stereo at 44,100 Hz) that the drive reads one
// sector from per tick.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

struct CdAudioRingRecord {
  int32_t Left[4096];
  int32_t Right[4096];
  int32_t Write;   // starts 2000 ahead of Read
  int32_t Read;
  int32_t Resync;  // set when play starts on an audio track
};
extern CdAudioRingRecord CdAudio;

void CdAudioClearRings();
// At the CD system's start and reset: read 0, write 2000.
void CdAudioResetIndexes();
void CdAudioWriteSector(int32_t sourceRate, const uint8_t* samples, int channels);
// The frame's share of the rings into the mix buffers (left, right).
void MixCdAudio(int32_t* left, int32_t* right);

// MPEG audio frame header fields as the scanner reads them.
struct Mp3FrameFields {
  int Lsf;
  int Mpeg25;
  int RateIndex;
  int BitrateIndex;
  int Padding;
  int FrameSizeMinus4;
};
// Duration in ms of the frame with header bytes h (little-endian packed);
// 0 when the frame cannot be timed (no rate or no bit rate).
float Mp3HeaderFrameMs(uint32_t header, Mp3FrameFields& fields);
int Mp3HeaderBitrate(uint32_t header, Mp3FrameFields& fields);
int64_t Mp3FrameOffsetAtSector(std::FILE* f, int32_t sector);
float Mp3LengthInSectors(std::FILE* f);
int32_t Mp3FirstFrameBitrate(std::FILE* f);

// 0 not decoded, 1 decoded, 2 wanted (a movie used it), 3 partly decoded.
extern uint8_t TrackDecodeStates[100];
struct Mp3StreamRecord {
  int8_t Track;       // 99 after the tracks are closed
  int64_t Position;
  int32_t BufferCount;
  int32_t ReadPosition;
  int32_t EndOfData;
};
extern Mp3StreamRecord Mp3Stream;

void QueueTrackDecode(int index);
void QueueAllTrackDecodes();
void StopTrackDecoding();
// Blocks until no decode runs and none is queued (tests and tools).
void WaitTrackDecodes();
int StartMp3Track(int index, int32_t sectorOffset, int startFlag);
// The handle and byte offset to read the current sector of MP3 track index
// from; temporary is set when the caller must close the handle. Waits for
// the decoder when the sector is not decoded yet.
std::FILE* OpenTrackPcmAt(int index, int64_t& offset, bool& temporary);
// The decoded file's path of track index ("" when no folder can be had).
std::string TrackPcmPath(int index);
void DeleteTrackFile(int index);
void DeleteTrackFiles();
void Mp3ResetStream();
// Decodes an MP3 file into 16-bit stereo 44,100 Hz PCM (the same decoder
// and format as the track files); false when the decoder cannot start.
bool DecodeMp3File(std::FILE* in, std::FILE* out, const volatile uint8_t* abort);
