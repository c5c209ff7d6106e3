// Cartridge and BIOS images: type detection, loading into RomBuffer, the
// interleaved (SMD) form, the header record, the game name, the checksum,
// the CRC-32, IPS patches and the recent-ROM list.
#pragma once
#include <cstdint>
#include <string>

// ROM type codes (DetectRomType). Bit 0 of a cartridge code means interleaved;
// code >> 1 selects the system (1 Genesis, 2 32X, 3 CD).
constexpr int kRomTypeUnreadable = -1;
constexpr int kRomTypeGenesis = 2;
constexpr int kRomTypeGenesisInterleaved = 3;
constexpr int kRomType32x = 4;
constexpr int kRomType32xInterleaved = 5;
constexpr int kRomTypeCd = 6;
constexpr int kRomTypeCdRaw = 7;
constexpr int kRomTypeUnknownMember = 10;

// The cartridge header (image offsets 0x100-0x1FF, big-endian numbers). Text
// fields are the header bytes unchanged followed by a terminating zero.
struct RomInfo {
  char SystemName[17];     // 0x100
  char MakerDate[17];      // 0x110
  char DomesticName[49];   // 0x120
  char OverseasName[49];   // 0x150
  char Type[3];            // 0x180
  char SerialVersion[13];  // 0x182
  uint32_t Checksum;       // 0x18E
  char IoSupport[16];      // 0x190: 16 bytes, the first 12 the text (zero at 12)
  uint32_t RomStart;       // 0x1A0
  uint32_t RomEnd;         // 0x1A4
  uint32_t RomSize;        // RomEnd - RomStart + 1
  uint8_t RamMarker[13];   // 0x1A8: 12 bytes and a zero
  uint32_t SramStart;      // 0x1B4
  uint32_t SramEnd;        // 0x1B8
  char Modem[13];          // 0x1BC
  char Notes[41];          // 0x1C8
  char Regions[4];         // 0x1F0
};

// The game name, the stem of every per-game file (at most 511 characters).
extern std::string RomName;
// Why the last LoadRomFile or LoadAndStartRom failed (empty after a success).
extern std::string RomLoadError;
// A warning of the last load (a damaged IPS patch) that the start's region
// message repeats, so that it is not covered at once; empty when none.
extern std::string RomLoadWarning;

// The member extensions that the ROM chooser skips.
extern const char* const kRomSkipList[24];

// The type of a game file; a cue sheet counts as the type of the data file
// it names.
int DetectRomType(const std::string& path);
// The type of the file itself: a cue sheet is not followed (a disc image
// named by a sheet is typed with this).
int DetectFileType(const std::string& path);
// Reads a plain file into RomBuffer (file byte order); the header record, or
// null when nothing was loaded.
RomInfo* LoadRomFile(const std::string& path, int interleaved);
void DeinterleaveSmd();

// Applies the IPS patch named "IPS Patch path" + RomName + ".ips", then fills
// the current record from the image (file byte order). A damaged patch is
// reported on screen.
void ParseRomHeader();
// 0 applied to its end mark, 1 no patch file, 2 wrong header, 3 file ends early.
int ApplyIpsPatch();
void SetRomNameFromHeader(const uint8_t* name48);
void SetRomNameFromPath(const std::string& path);
// The header checksum of the image in host word order.
uint32_t CalcRomChecksum();
void FixRomChecksum();
// The CRC-32 of the image as stored in the file.
uint32_t RomCrc32();
