// The CD system's start and reset.
#pragma once
#include <cstdint>
#include <string>

// Why the last StartCdSystem or ReloadCdDisc failed (empty after a success).
extern std::string CdStartError;

// The message and caption shown when the CD BIOS cannot be loaded.
extern const char* const kCdBiosMessage;

// Starts the CD system with the disc image at path (empty: the real drive):
// loads the CD BIOS of the region from its configured path as the ROM and
// resets both 68000s and the add-on. 1 started, 0 failed (CdStartError).
int StartCdSystem(const std::string& path);
// Why a disc with this header (kDiscHeaderSize bytes from 0x100 of its
// first sector) could not start for its CD BIOS: the one StartCdSystem
// chooses ("Country", else the header's region byte) is not set, or its
// file cannot be opened. Empty when that file is there. Changes nothing.
std::string CdBiosProblem(const uint8_t* header);
// A start refused for its CD BIOS before the disc was opened (why: what
// CdBiosProblem gave): the user sees StartCdSystem's box, CdStartError says
// why, the title is idle again; 0.
int RefuseCdStart(const std::string& why);
// The console's reset button on a running CD game.
void ResetCdSystem();
// Swaps the disc of the running CD system (empty path: the real drive): 1.
// A disc that cannot be used (a file that cannot be opened, is no CD image
// or is too short to boot) is refused with a warning: 0, CdStartError says
// why, no disc is in the drive and the game's name stays.
int ReloadCdDisc(const std::string& path);
