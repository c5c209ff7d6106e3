// The CD part of the state block: where every group lies (offsets from the
// start of the part, which follows the Genesis part), and the functions
// through which each CD chip saves and loads its own groups. Every function
// is symmetric (core/state_io.h): the same code writes the image and reads it
// back. Loading masks every value to the range the machine keeps; values
// that would make the machine index outside its memories are refused by
// CdStateCheck before anything changes.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/state_io.h"

namespace cd_state_layout {

constexpr size_t kPartSize = 998720;

// Sub 68000: registers as older readers find them.
constexpr size_t kSubData = 0;           // D0-D7
constexpr size_t kSubAddress = 32;       // A0-A7
constexpr size_t kSubPc = 72;
constexpr size_t kSubSr = 80;            // SR, USP, SSP, odometer
constexpr size_t kSubInterrupts = 96;    // 8 bytes
constexpr size_t kWordRamMode = 108;
// PCM chip.
constexpr size_t kPcmChip = 256;         // rate factor, enable, channel, bank
constexpr size_t kPcmChannels = 288;     // 8 x 11 words
constexpr size_t kPcmChannelSize = 44;
// Stamp unit: the register words (again at kStampRecord).
constexpr size_t kStampRegisters = 768;  // 9 words
// Gate array.
constexpr size_t kComm = 1280;           // flags word, 8 command and 8 status words
constexpr size_t kModeBits = 1316;       // the DMNA/RET table, 4 bytes
constexpr size_t kGateWords = 1320;      // 7 words
constexpr size_t kDriveWords = 1348;     // drive flags, status, LBA, track
constexpr size_t kProtectPriority = 1364;  // write protect, priority mode
constexpr size_t kWordRamModeAgain = 3840;
constexpr size_t kLed = 3848;
// Memories.
constexpr size_t kPrgRam = 4096;         // 512 KB
constexpr size_t kWordRam = 528384;      // 256 KB
constexpr size_t kPcmWaveRam = 790528;   // 64 KB
// Drive interface and data controller.
constexpr size_t kDriveInterface = 856064;  // 8 words
constexpr size_t kDriveNibbles = 856096;    // 10 command, 10 status bytes
constexpr size_t kCdcState = 856116;        // 16 words
constexpr size_t kCdcBuffer = 856184;       // 35120 bytes
constexpr size_t kCdAudioRings = 856184 + 35120;  // 2 x 4096 samples
constexpr size_t kCdAudioWords = 924072;    // 12 words
constexpr size_t kDriveBlock = 924128;      // 520 bytes
constexpr size_t kDriveInterfaceAgain = 924648;  // 52 bytes
constexpr size_t kCommAgain = 924700;       // 36 bytes
constexpr size_t kBackupRam = 924736;       // 8 KB
constexpr size_t kRamCart = 932928;         // 64 KB
constexpr size_t kStampRecord = 998464;     // 9 + 14 words
constexpr size_t kStampInternal = 998500;
constexpr size_t kSubRunWords = 998556;     // 44 bytes
constexpr size_t kBiosHIntWord = 998600;
constexpr size_t kMp3Words = 998602;        // 3 words and the track byte
constexpr size_t kMp3Track = 998614;
constexpr size_t kTrackFlags = 998615;      // 100 bytes

}  // namespace cd_state_layout

// The whole CD part (segacd/cd_save.cpp). requeueAudio: after loading, a
// playing MP3 track's decoding is queued again (the caller passes false
// while a movie plays or records).
void CdStateFields(StateIo& io, bool requeueAudio);
// Why a CD part of size bytes would be refused, or null when it would be
// taken. Reads nothing outside the part.
const char* CdStateCheck(const uint8_t* part, size_t size);

// The groups, one function per owner.
void Sub68kStateFields(StateIo& io);     // segacd/sub68k_save.cpp
void CdGateStateFields(StateIo& io);     // segacd/cd_memory_save.cpp: gate array, memories, timers
void CdcStateFields(StateIo& io);        // segacd/cdc_save.cpp
void CddStateFields(StateIo& io);        // segacd/cdd_save.cpp: drive, TOC, track flags
void CdAudioStateFields(StateIo& io);    // segacd/cd_audio_save.cpp
void PcmStateFields(StateIo& io);        // segacd/pcm_save.cpp
void StampStateFields(StateIo& io);      // segacd/stamp_save.cpp
