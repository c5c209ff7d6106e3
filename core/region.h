// The console's region: from the cartridge header, from the disc, and the
// preference order of automatic detection.
#pragma once
#include <cstdint>
#include <string>

// Sets Overseas and Pal from the cartridge header's region field (bytes
// 0x1F0-0x1F3 of RomBuffer in its current byte order) and the preference
// order, sets VDP status bit 0 and shows the region message.
void DetectCountry();
// Sets Overseas and Pal from the disc's region byte (DiscHeader) and returns
// the CD BIOS setting to use: 0x64 Europe, 0xA1 Japan, anything else USA.
const std::string& SelectCdBiosByRegion();
// The CD BIOS setting of a disc's region byte, as SelectCdBiosByRegion
// chooses it, without setting the region.
const std::string& CdBiosOfRegionByte(uint8_t region);
// Repairs the preference order: two equal entries or one outside 0-2 give
// the order 0, 1, 2.
void ValidateRegionOrder();
