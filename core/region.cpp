/*
 * Settles whether the console is overseas or Japanese and whether it runs at 50 or 60 Hz, and
 * leaves the answer in SystemFlags. For cartridges, DetectCountry turns the header field into a
 * bit mask and takes the first entry of CountryOrder that the mask allows. For discs,
 * SelectCdBiosByRegion derives the flags from one header byte and leaves Vdp.Status alone.
 */
#include "core/region.h"

#include "core/memory.h"
#include "core/rom.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/system.h"
#include "segacd/segacd.h"
#include "video/vdp/vdp.h"

namespace {

struct RegionRow {
  int mask;
  int overseas;
  int pal;
  const char* message;
};
// Indexed by a preference entry: 0 USA, 1 Japan, 2 Europe.
constexpr RegionRow kRegionRows[3] = {
    {4, 1, 0, "USA system (60 FPS)"},
    {1, 0, 0, "Japan system (60 FPS)"},
    {8, 1, 1, "Europe system (50 FPS)"},
};

char Upper(uint8_t c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : static_cast<char>(c);
}

bool Matches3(const uint8_t* p, const char* word) {
  for (int i = 0; i < 3; ++i)
    if (Upper(p[i]) != word[i]) return false;
  return true;
}

int RegionFlags(const uint8_t* field) {
  // The words are tested before the single letters, because letter by letter EUR would give 8 | 4
  // and so allow the USA too.
  if (Matches3(field, "EUR")) return 8;
  if (Matches3(field, "USA")) return 4;
  if (Matches3(field, "JAP")) return 1;
  int flags = 0;
  for (int i = 0; i < 4; ++i) {
    uint8_t b = field[i];
    char u = Upper(b);
    // E is tested before the hexadecimal digits, so it means 8 and not 14. A digit is itself a
    // mask: '4' gives 4, 'F' gives 15.
    if (u == 'U')
      flags |= 4;
    else if (u == 'J')
      flags |= 1;
    else if (u == 'E')
      flags |= 8;
    else if (b < 0x10 || b >= 0x80)
      flags |= b & 0xF;
    else if (u >= '0' && u <= '9')
      flags |= u - '0';
    else if (u >= 'A' && u <= 'F')
      flags |= u - 'A' + 10;
  }
  return flags;
}

}  // namespace

void DetectCountry() {
  int flags = RegionFlags(RomBuffer + 0x1F0);
  const char* message = nullptr;
  for (int n = 0; n < 3 && !message; ++n) {
    int row = CountryOrder[n];
    // An entry outside 0-2 is skipped, so it never indexes the table.
    if (row < 0 || row > 2 || !(flags & kRegionRows[row].mask)) continue;
    SystemFlags.Overseas = kRegionRows[row].overseas;
    SystemFlags.Pal = kRegionRows[row].pal;
    message = kRegionRows[row].message;
  }
  if (!message) {
    // Bit 1 has no row in kRegionRows, so it counts only when no preferred region matched.
    if (flags & 2) {
      SystemFlags.Overseas = 0;
      SystemFlags.Pal = 1;
      message = "Japan system (50 FPS)";
    } else {
      SystemFlags.Overseas = 1;
      SystemFlags.Pal = 0;
      message = "USA system (60 FPS)";
    }
  }
  // A warning of the load stays readable beside the region.
  Shell.ShowMessage(RomLoadWarning.empty() ? std::string(message) : RomLoadWarning + " - " + message,
                    4000);
  // Cleared once shown, or a later detection would repeat it.
  RomLoadWarning.clear();
  if (SystemFlags.Pal)
    Vdp.Status |= 1;
  else
    Vdp.Status &= ~1u;
}

const std::string& CdBiosOfRegionByte(uint8_t region) {
  return region == 0x64 ? EuropeCdBiosPath : region == 0xA1 ? JapanCdBiosPath : UsaCdBiosPath;
}

const std::string& SelectCdBiosByRegion() {
  const std::string& bios = CdBiosOfRegionByte(DiscHeader[kDiscRegionOffset]);
  // Europe 50 Hz overseas, Japan 60 Hz, anything else the USA.
  SystemFlags.Overseas = &bios != &JapanCdBiosPath;
  // Addresses are compared, not text, so two settings holding the same path still give different
  // regions.
  SystemFlags.Pal = &bios == &EuropeCdBiosPath;
  return bios;
}

void ValidateRegionOrder() {
  bool bad = CountryOrder[0] == CountryOrder[1] || CountryOrder[0] == CountryOrder[2] ||
             CountryOrder[1] == CountryOrder[2];
  for (int v : CountryOrder)
    if (v < 0 || v > 2) bad = true;
  if (bad) {
    CountryOrder[0] = 0;
    CountryOrder[1] = 1;
    CountryOrder[2] = 2;
  }
}
