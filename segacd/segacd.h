// The CD add-on as the rest of the machine sees it: its main-bus handler set,
// the opened disc and the drive.
#pragma once
#include <cstdint>
#include <string>

struct Main68kHandlerSet;

// The main 68000's handlers while the CD add-on is mapped in.
extern const Main68kHandlerSet CdHandlerSet;

// 0 a real drive, 1 a cue sheet, 2 an ISO or BIN image.
extern int CdImageKind;
// The 512 bytes of the disc's first data sector from sector offset 0x100,
// filled when a disc is opened: the disc name at sector offset 0x120
// (kDiscNameOffset here), the region byte at 0x20B (kDiscRegionOffset).
constexpr unsigned kDiscHeaderSize = 512;
constexpr unsigned kDiscNameOffset = 0x120 - 0x100;
constexpr unsigned kDiscRegionOffset = 0x20B - 0x100;
extern uint8_t DiscHeader[kDiscHeaderSize];
void CloseCdTracks();
int AspiPreventRemoval(int flag);
int AspiStopPlay(void* completion, int asynchronous);
// Writes the data file named by a cue sheet into output; leaves it unchanged
// when the cue sheet cannot be opened.
void CueFindDataFile(std::string& output, const std::string& cuePath);

// Settings: "CD Drive", the RAM cartridge ("Ram Cart Size": plugged flag and
// size code 0-3), "PCM State", "CDDA State", "PCM Volume", "CDDA Volume".
extern int CdDriveIndex;
extern int RamCartPlugged;
extern int RamCartSizeCode;
extern int PcmEnabled;
extern int CddaEnabled;
extern int PcmVolume;
extern int CddaVolume;
