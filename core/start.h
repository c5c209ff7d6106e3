// System start, reset and closing for the Genesis, the idle BIOS machine,
// and the way into a game (LoadAndStartRom).
#pragma once
#include "core/services.h"
#include <string>

struct RomInfo;

// What the program's start does for the machine before anything runs: the
// 68000 and Z80 contexts and maps, the start-up and colour tables and the
// teamplayer table. The idle machine is started separately.
void InitCoreAtProgramStart();
// Sets Overseas and Pal for a fixed "Country" (0 Japan, 1 USA, 2 Europe,
// 3 Japan 50 Hz); false for automatic detection (-1 or any other value).
bool SetRegionFromCountry(int country);
// The common first step of every start.
void ResetEmulationState();
// Starts the cartridge in RomBuffer (file byte order, LoadedGame set); 1.
int StartGenesisSystem();
// The console's reset button on a running Genesis game.
void ResetGenesisSystem();
// The idle machine: the 2 KB "Genesis Bios" image, no game.
void StartIdleBios();
// Ends the running game (nothing without one).
void CloseRom();
// Closes the running game and loads a BIOS image as the ROM; the new record
// (LoadedGame) or null.
RomInfo* LoadBiosAsRom(const std::string& path);
// Opens a game: 1 a system was started, -1 the file was taken but no system
// started (the previous game is closed), 0 nothing was obtained (the running
// game is untouched). RomLoadError tells why on failure.
int LoadAndStartRom(const std::string& path);
// The same with the system chosen by the caller whatever the file looks like
// (the "Open ROM" dialog's Genesis, 32X and CD filters): `system` is
// kRomTypeGenesis, kRomType32x or kRomTypeCd; the detected interleave (or
// raw-sector) bit is kept.
int LoadAndStartRomAs(const std::string& path, int system);

// Steps of a start shared by the add-on starts: the save RAM bounds from the
// header, the region by "Country", the region's line timing and chip clocks,
// the checksum fix, the closing block (the game set up, pacing), and what
// the window's title names.
void StartSramBounds();
void StartRegionSwitch();
void StartRegionTiming();
void StartChecksumFix();
void StartClosingBlock();
void TellTitle(TitleSubject subject, const std::string& game);
