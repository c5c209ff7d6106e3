// GYM sound log: dump and playback of the sound chips' register writes.
#pragma once
#include <cstdint>
#include <cstdio>

// GYM record kinds.
enum GymRecordKind : uint8_t {
  kGymEndOfFrame = 0x00,
  kGymYm2612Part0 = 0x01,
  kGymYm2612Part1 = 0x02,
  kGymPsg = 0x03,
};

// The file of the dump or of the playback; null when none is open.
extern std::FILE* GymFile;

// Appends a record to an open dump: kinds 1 and 2 write three bytes, kind 3
// two, any other kind one. 1 when written; 0 when no dump is open or the write
// failed (a failed write ends the dump with a message).
int GymWriteRecord(int kind, int first, int second);

// Playback. A null path is a cancelled file choice.
int GymStartPlay(const char* path);
int GymStopPlay();
int GymPlayFrame();
int GymPlayPaced();
int GymPlayStep();

// Longest dump file name.
constexpr int kGymMaxPath = 1023;
// Size of the register snapshot that opens every dump.
constexpr int kGymSnapshotBytes = 729;
