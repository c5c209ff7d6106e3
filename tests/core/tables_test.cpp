// Region detection, colour tables, the start-up tables and the byte helpers.
#include "core/byte_order.h"
#include "core/region.h"
#include "segacd/segacd.h"
#include "core/tables.h"
#include "video/vdp/color_tables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/memory.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/system.h"

namespace {

TEST(Region, HeaderRegionFieldAndPreferenceOrder) {
  struct Case {
    const char* field;  // 4 bytes at 0x1F0
    // Region numbers in order of preference: 0 is USA, 1 Japan and 2 Europe.
    int order[3];
    int overseas, pal;
  };
  const Case cases[] = {
      {"JUE ", {0, 1, 2}, 1, 0},                                // flags 13, USA first
      {"JUE ", {1, 0, 2}, 0, 0},                                // Japan first
      {"JUE ", {2, 1, 0}, 1, 1},    {"8   ", {0, 1, 2}, 1, 1},  // flags 8: Europe
      {"2   ", {0, 1, 2}, 0, 1},                                // flags 2: no row, Japan PAL
      {"    ", {0, 1, 2}, 1, 0},                                // flags 0: USA
      {"eur ", {0, 1, 2}, 1, 1},    {"Usa ", {1, 2, 0}, 1, 0}, {"jap ", {0, 2, 1}, 0, 0},
      {"F   ", {2, 1, 0}, 1, 1},     // 'F' is 15: every row matches, Europe first
      {"\x05   ", {1, 0, 2}, 0, 0},  // low bits of a control byte: 5 has Japan
      {"J   ", {0, 2, 1}, 0, 0},
  };
  for (const Case& c : cases) {
    // Just the four characters are copied; the string's terminator stays out of the header.
    std::memcpy(RomBuffer + 0x1F0, c.field, 4);
    std::memcpy(CountryOrder, c.order, sizeof CountryOrder);
    DetectCountry();
    EXPECT_EQ(SystemFlags.Overseas, c.overseas)
        << "'" << c.field << "' order " << c.order[0] << c.order[1] << c.order[2];
    EXPECT_EQ(SystemFlags.Pal, c.pal) << "'" << c.field << "'";
  }
  // CountryOrder is global, so the default order is put back for the tests that follow.
  CountryOrder[0] = 0, CountryOrder[1] = 1, CountryOrder[2] = 2;
}

TEST(Region, OrderRepair) {
  struct Case {
    int in[3], out[3];
  };
  // An order must hold 0, 1 and 2 once each. A repeated, too large or negative entry brings back
  // the default 0, 1, 2, while the unusual but valid 2, 0, 1 is left alone.
  for (const Case& c : {Case{{1, 1, 2}, {0, 1, 2}}, Case{{2, 0, 1}, {2, 0, 1}},
                        Case{{0, 1, 3}, {0, 1, 2}}, Case{{-1, 0, 1}, {0, 1, 2}}}) {
    std::memcpy(CountryOrder, c.in, sizeof CountryOrder);
    ValidateRegionOrder();
    EXPECT_EQ(CountryOrder[0], c.out[0]);
    EXPECT_EQ(CountryOrder[1], c.out[1]);
    EXPECT_EQ(CountryOrder[2], c.out[2]);
  }
}

TEST(Region, DiscRegionByteChoosesTheCdBios) {
  UsaCdBiosPath = "usa.bin";
  EuropeCdBiosPath = "eur.bin";
  JapanCdBiosPath = "jap.bin";
  struct Case {
    uint8_t region;
    int overseas, pal;
    const std::string* bios;
  };
  // Only the exact bytes 0x64 and 0xA1 choose Europe and Japan here. 0xE4 and 0x61 each share a
  // hex digit with them and still fall to USA, as 0x00 does.
  for (const Case& c : {Case{0x64, 1, 1, &EuropeCdBiosPath}, Case{0xA1, 0, 0, &JapanCdBiosPath},
                        Case{0x00, 1, 0, &UsaCdBiosPath}, Case{0xE4, 1, 0, &UsaCdBiosPath},
                        Case{0x61, 1, 0, &UsaCdBiosPath}}) {
    // -1 is neither answer, so the checks below prove that the call set both flags.
    SystemFlags.Overseas = SystemFlags.Pal = -1;
    CountryOrder[0] = 1;  // the preference order plays no part for discs
    DiscHeader[kDiscRegionOffset] = c.region;
    const std::string& bios = SelectCdBiosByRegion();
    // Addresses are compared: the function must return the global path itself, not a string with
    // equal text.
    EXPECT_EQ(&bios, c.bios) << std::hex << int{c.region};
    EXPECT_EQ(SystemFlags.Overseas, c.overseas) << std::hex << int{c.region};
    EXPECT_EQ(SystemFlags.Pal, c.pal) << std::hex << int{c.region};
  }
  CountryOrder[0] = 0;
  DiscHeader[kDiscRegionOffset] = 0;
  UsaCdBiosPath = EuropeCdBiosPath = JapanCdBiosPath = ".\\";
}

class Colours : public ::testing::Test {
 protected:
  // The settings and tables are globals that outlive a test, so the defaults go back and the
  // tables are rebuilt from them.
  void TearDown() override {
    Contrast = Brightness = 100;
    RedMax = GreenMax = BlueMax = 255;
    Greyscale = Invert = PinkBackground = 0;
    ColorMode555 = 0;
    BuildColorTables();
  }
};

TEST_F(Colours, DefaultsAndTheirEdges) {
  BuildColorTables();
  // Level 14 gives trunc(56 * 255 / 224) = 63, and 63 * 4 = 252 = 0xFC, so full white never
  // reaches 0xFF.
  EXPECT_EQ(ColorTable32[0xEEE], 0xFFFCFCFCu) << "level 14 maps to 63";
  EXPECT_EQ(ColorTable16[0xEEE], 0xFFFFu);
  EXPECT_EQ(ColorTable32[0], 0xFF000000u);
  EXPECT_EQ(ColorTable32[0x00E], 0xFFFC0000u) << "red in bits 0-3";
  EXPECT_EQ(ColorTable32[0xE00], 0xFF0000FCu) << "blue in bits 8-11";
  // Index bit 12 selects shadow and bit 13 highlight. Level 14 halved is 7, and level 0
  // highlighted is 0 + 7, so both meet at 0x777. With both bits set the colour is the normal one,
  // and bit 14 selects a second bank with the same colours.
  EXPECT_EQ(ColorTable32[0x1EEE], ColorTable32[0x777]) << "shadow halves each level";
  EXPECT_EQ(ColorTable32[0x2000], ColorTable32[0x777]) << "highlight is half plus 7";
  EXPECT_EQ(ColorTable32[0x3ABC], ColorTable32[0xABC]);
  EXPECT_EQ(ColorTable32[0x4ABC], ColorTable32[0xABC]);
  EXPECT_EQ(ColorTable16[0x7EEE], ColorTable16[0x3EEE]);
  EXPECT_EQ(MarsColorTable32[0x7FFF], 0xFFFCFCFCu) << "32X level 62: 255 * 62 / 248 = 63.75";
  // The tables hold finished colours, so a changed setting shows only after another build. With
  // five bits for green the top bit of white is clear.
  ColorMode555 = 1;
  BuildColorTables();
  EXPECT_EQ(ColorTable16[0xEEE], 0x7FFFu);
}

TEST_F(Colours, Settings) {
  Brightness = 0;
  BuildColorTables();
  // 63 - 32 = 31, and 31 * 4 = 0x7C, so the entry is 0xFF7C0000.
  EXPECT_EQ(ColorTable32[0x00E], 0xFF000000u | (63u - 32) << 18) << "brightness 0 subtracts 32";
  Brightness = 100;
  Contrast = 200;
  BuildColorTables();
  EXPECT_EQ(ColorTable32[0x004], 0xFF000000u | 36u << 18)
      << "level 4: trunc(16 * 255 / 224) = 18, doubled";
  EXPECT_EQ(ColorTable32[0x00E], 0xFFFC0000u) << "contrast clamps at 63";
  Contrast = 100;
  Invert = 1;
  BuildColorTables();
  // Inversion works on the finished bytes: black becomes 0xFF, not the 0xFC that level 14 reaches.
  EXPECT_EQ(ColorTable32[0], 0xFFFFFFFFu);
  EXPECT_EQ(ColorTable16[0], 0xFFFFu);
  Invert = 0;
  PinkBackground = 1;
  BuildColorTables();
  // The pink entry has a zero alpha byte, unlike the ordinary colours.
  EXPECT_EQ(ColorTable32[0x0123], 0x00FF00FFu);
  EXPECT_EQ(ColorTable16[0x3FFF], 0xF81Fu);
  EXPECT_NE(ColorTable32[0x4EEE], 0x00FF00FFu) << "the second bank keeps its colours";
  PinkBackground = 0;
  Greyscale = 1;
  BuildColorTables();
  uint32_t g = ColorTable32[0x00E];
  EXPECT_EQ((g >> 16) & 0xFF, g & 0xFF);
  EXPECT_EQ((g >> 8) & 0xFF, g & 0xFF);
  // Full red weighs 19660 / 65536, about 0.3: 252 * 19660 >> 16 = 75 in all three channels.
  EXPECT_EQ(g & 0xFF, (0xFCu * 19660) >> 16);
  // Out-of-range settings neither overflow nor leave the 0..63 range.
  Greyscale = 0;
  // These values fit a signed 32-bit int, but their products don't, so the arithmetic has to be
  // wider and clamp at the end.
  Contrast = 2000000000;
  Brightness = -2000000000;
  RedMax = 2000000000;
  BuildColorTables();
  EXPECT_EQ(ColorTable32[0xEEE], 0xFFFC0000u) << "red saturates, green and blue drop to 0";
}

TEST(StartupTables, Z80CycleTableAndCellImageMap) {
  BuildStartupTables();
  struct Case {
    uint32_t i, z80;
  };
  // Entries are trunc(i * 7 / 15): 3 gives 1.4 and so 1, while 487 and 488 both give 227.
  for (const Case& c :
       {Case{0, 0}, Case{2, 0}, Case{3, 1}, Case{487, 227}, Case{488, 227}, Case{511, 238}})
    EXPECT_EQ(Z80CycleTable[c.i], c.z80) << c.i;
  struct Cell {
    uint32_t w, entry;
  };
  // Two words make one row of a cell, and cells run down a column before the next column starts.
  // In the first block a row is 128 words and a column 256 rows, so word 2 goes to 128 and word
  // 512 to 2. Later blocks have shorter columns: at 61440 they are 64 rows, so offset 133 is
  // column 1, row 2, second word: 2 + 128 + 1.
  for (const Cell& c :
       {Cell{0, 0}, Cell{1, 1}, Cell{2, 128}, Cell{512, 2}, Cell{32768, 0x8000},
        Cell{32768 + 256, 0x8002}, Cell{49152 + 3, 0xC000 + 129}, Cell{57344 + 2, 0xE000 + 64},
        Cell{61440 + 128 + 5, 0xF000 + 2 + 128 + 1}, Cell{65535, 0xF000 + 62 + 64 * 63 + 1}})
    EXPECT_EQ(CellImageMap[c.w], c.entry) << c.w;
}

TEST(Helpers, ByteSwaps) {
  uint8_t b[7] = {1, 2, 3, 4, 5, 6, 7};
  // An odd length leaves the last byte where it is.
  SwapBytes16(b, 7);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(b), 7),
            std::string("\x02\x01\x04\x03\x06\x05\x07", 7));
  uint8_t c[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // Whole groups of four trade halves; the two bytes left over from ten stay put.
  SwapHalves32(c, 10);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(c), 10),
            std::string("\x03\x04\x01\x02\x07\x08\x05\x06\x09\x0A", 10));
}

}  // namespace
