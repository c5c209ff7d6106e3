// DMA: 68000 transfers with their source kinds, VRAM fill and copy, and the
// per-line charge.
#include <vector>

#include "core/tables.h"
#include "video/vdp/vdp_internal.h"
#include "vdp_fixture.h"

namespace vdp_test {
namespace {

constexpr uint32_t kFill = 0x21;  // VRAM write with DMA, fill allowed

class VdpDma : public VdpTest {
 protected:
  void SetUp() override {
    VdpTest::SetUp();
    WriteReg(1, 0x14);  // DMA enabled, display off (blank lines)
  }
  static void Length(uint32_t n) {
    WriteReg(19, n & 0xFF);
    WriteReg(20, (n >> 8) & 0xFF);
  }
  // 68000 transfer source (byte address) and mode bits.
  static void Source(uint32_t byteAddress, uint32_t mode = 0) {
    const uint32_t w = byteAddress >> 1;
    WriteReg(21, w & 0xFF);
    WriteReg(22, (w >> 8) & 0xFF);
    WriteReg(23, ((w >> 16) & 0x7F) | mode);
  }
  static void SetHostWord(uint8_t* mem, uint32_t byteOffset, uint16_t w) {
    std::memcpy(mem + byteOffset, &w, 2);
  }
};

TEST_F(VdpDma, FillBytePatterns) {
  struct {
    const char* what;
    uint32_t address, inc, length, data;
    bool byteWrite;
    std::vector<std::pair<uint32_t, uint32_t>> bytes;  // VDP byte, value
    uint32_t endAddress;
  } cases[] = {
      {"inc 1", 0, 1, 3, 0xAABB, false, {{0, 0xAA}, {1, 0xAA}, {2, 0xAA}, {3, 0xAA}, {4, 0}}, 4},
      {"inc 2",
       0,
       2,
       2,
       0xAABB,
       false,
       {{0, 0xBB}, {1, 0xAA}, {2, 0}, {3, 0xAA}, {4, 0}, {5, 0xAA}, {6, 0}, {7, 0}},
       6},
      {"odd start", 1, 2, 1, 0x1122, false, {{0, 0x11}, {1, 0x22}, {2, 0x11}, {3, 0}}, 5},
      {"byte write", 0x10, 2, 1, 0xCD, true, {{0x10, 0xCD}, {0x11, 0xCD}, {0x13, 0xCD}}, 0x14},
      {"wraps at 64K",
       0xFFFE,
       2,
       1,
       0x5566,
       false,
       {{0xFFFE, 0x66}, {0xFFFF, 0x55}, {1, 0x55}},
       0x0002},
  };
  for (auto& c : cases) {
    SetUp();
    Length(c.length);
    WriteReg(23, 0x80);
    WriteReg(15, c.inc);
    Command(kFill, c.address);
    EXPECT_EQ(Vdp.DMA, 5u) << c.what;  // armed until the data write
    if (c.byteWrite) {
      VdpWriteDataByte(c.data);
    } else {
      VdpWriteDataWord(c.data);
    }
    for (auto [a, v] : c.bytes) EXPECT_EQ(VByte(a), v) << c.what << " byte " << a;
    EXPECT_EQ(Vdp.Address, c.endAddress) << c.what;
    EXPECT_EQ(Vdp.DMA, 0u);
    EXPECT_EQ(Vdp.DMA_Length, 0u);
    EXPECT_EQ(Vdp.DMA_Left, c.length);
    EXPECT_EQ(Vdp.DMA_Type, 2u);
    EXPECT_TRUE(Vdp.Status & kVdpStatusDmaBusy);
  }
}

TEST_F(VdpDma, FillOfLengthZeroCoversAllOfVram) {
  Length(0);
  WriteReg(23, 0x80);
  WriteReg(15, 1);
  Command(kFill, 0x0000);
  VdpWriteDataWord(0x77EE);
  for (uint32_t a = 0; a < kVramSize; ++a) ASSERT_EQ(VByte(a), 0x77u) << a;
  EXPECT_EQ(Vdp.Address, 0u);
  EXPECT_EQ(Vdp.DMA_Left, 0xFFFFu);
}

TEST_F(VdpDma, ArmedFillWaitsThroughOtherCommands) {
  Length(2);
  WriteReg(23, 0x80);
  WriteReg(15, 1);
  Command(kFill, 0x0100);
  Command(kCramWrite, 0x40);  // no DMA byte: the fill stays armed, at the new address
  VdpWriteDataWord(0x1234);
  EXPECT_EQ(CramVsram.Cram[0x20], 0);
  EXPECT_EQ(VByte(0x40), 0x12u);  // (the low byte was overwritten by the pass)
  EXPECT_EQ(VByte(0x41), 0x12u);
  EXPECT_EQ(VByte(0x42), 0x00u);
  EXPECT_EQ(VByte(0x43), 0x12u);
  EXPECT_EQ(VByte(0x100), 0x00u);

  // A copy leaves an armed fill armed; a 68000 transfer command disarms it.
  Command(kFill, 0x0200);
  WriteReg(23, 0xC0);
  Length(1);
  Command(0x30, 0x0300);
  EXPECT_EQ(Vdp.DMA, 5u);
  WriteReg(23, 0x00);
  Length(1);
  Command(0x23, 0x0000);
  EXPECT_EQ(Vdp.DMA, 0u);
}

TEST_F(VdpDma, CopyBytePatterns) {
  for (uint32_t a = 0; a < 8; ++a) SetVByte(0x100 + a, 0xA0 + a);
  WriteReg(23, 0xC0 | 0x00);
  WriteReg(21, 0x00);
  WriteReg(22, 0x01);  // source byte address 0x100 (not doubled)
  WriteReg(15, 1);
  Length(3);
  Command(0x30, 0x0201);
  // VDP byte t ^ 1 takes VDP byte src ^ 1.
  EXPECT_EQ(VByte(0x200), 0xA1u);
  EXPECT_EQ(VByte(0x203), 0xA0u);
  EXPECT_EQ(VByte(0x202), 0xA3u);
  EXPECT_EQ(VByte(0x201), 0x00u);
  EXPECT_EQ(Vdp.Address, 0x204u);
  EXPECT_EQ(Vdp.DMA_Address, 0x103u);
  EXPECT_EQ(Vdp.DMA_Type, 3u);
  EXPECT_EQ(Vdp.DMA_Left, 3u);
  EXPECT_TRUE(Vdp.Status & kVdpStatusDmaBusy);
  EXPECT_EQ(Vdp.DMA_Length, 0u);
}

TEST_F(VdpDma, CopySourceWrapsAndClearsTheHighSourceBits) {
  WriteReg(23, 0xC0 | 0x12);
  WriteReg(21, 0xFF);
  WriteReg(22, 0xFF);
  SetVByte(0xFFFE, 0x11);  // VDP byte 0xFFFF ^ 1
  SetVByte(0x0001, 0x22);  // VDP byte 0x0000 ^ 1
  WriteReg(15, 2);
  Length(2);
  Command(0x30, 0x1000);
  EXPECT_EQ(Vdp.DMA_Address, 0x0001u);
  EXPECT_EQ(VByte(0x1001), 0x11u);
  EXPECT_EQ(VByte(0x1003), 0x22u);
  EXPECT_EQ(Vdp.DMA_Src_Adr_H, 0xD2u);  // the register itself is not touched
}

TEST_F(VdpDma, RomToVramAtAnOddAddressStoresSwappedWords) {
  RomSize = 0x1000;
  SetHostWord(RomBuffer, 0x200, 0x1234);
  SetHostWord(RomBuffer, 0x202, 0x5678);
  Source(0x200);
  Length(2);
  WriteReg(15, 2);
  Command(kFill, 0x0101);  // code 0x21 outside fill mode: a 68000 transfer to VRAM
  EXPECT_EQ(VWord(0x100), 0x3412u);
  EXPECT_EQ(VWord(0x102), 0x7856u);
  EXPECT_EQ(Vdp.Address, 0x105u);
  EXPECT_EQ(Vdp.DMA_Length, 0u);
  EXPECT_EQ(Vdp.DMA_Address, 0x102u);
  EXPECT_EQ(Vdp.DMA_Length_L, 2u);  // registers keep their values
  EXPECT_EQ(Vdp.DMA_Src_Adr_L, 0x00u);
  EXPECT_EQ(Vdp.DMA_Src_Adr_M, 0x01u);
  EXPECT_EQ(Vdp.SpriteDirty, 1u);
  EXPECT_EQ(Vdp.DMA_Type, 0u);
  // 2 words in a blank H32 line end within it: no busy time left.
  EXPECT_EQ(Vdp.DMA_Left, 0u);
  EXPECT_FALSE(Vdp.Status & kVdpStatusDmaBusy);
}

// A transfer into VRAM over words that partly hold the same values already:
// the watch advances its clock once per changed word and stamps each block
// with the clock at its last change, across a block edge and the end of VRAM.
TEST_F(VdpDma, VramTransferStampsOnlyChangedWordsPerBlock) {
  struct {
    const char* what;
    uint32_t address, words;
    std::vector<uint32_t> changed;  // word indexes given new values
    uint32_t endAddress;
  } cases[] = {
      {"across a block edge", 0x3F6, 13, {0, 3, 4, 9, 12}, 0x410},
      {"nothing changed", 0x3F6, 13, {}, 0x410},
      {"only the second block", 0x3F6, 13, {7, 11}, 0x410},
      {"up to the end of VRAM", 0xFFF0, 8, {1, 7}, 0},
      {"one word", 0x800, 1, {0}, 0x802},
  };
  for (auto& c : cases) {
    SetUp();
    RomSize = 0x1000;
    for (uint32_t i = 0; i < c.words; ++i)
      SetHostWord(RomBuffer, 0x100 + 2 * i, static_cast<uint16_t>(0x1000 + i));
    WriteReg(15, 2);
    Source(0x100);
    Length(c.words);
    Command(kFill, c.address);
    for (uint32_t i : c.changed) SetHostWord(RomBuffer, 0x100 + 2 * i, static_cast<uint16_t>(0xA000 + i));
    const uint64_t clock = VdpVramWatch.Clock;
    uint64_t stamps[64];
    std::memcpy(stamps, VdpVramWatch.BlockStamp, sizeof stamps);
    uint64_t expected = clock;
    for (uint32_t i : c.changed) stamps[((c.address + 2 * i) & 0xFFFF) >> 10] = ++expected;
    Source(0x100);
    Length(c.words);
    Command(kFill, c.address);
    EXPECT_EQ(Vdp.Address, c.endAddress) << c.what;
    EXPECT_EQ(VdpVramWatch.Clock, expected) << c.what;
    for (uint32_t b = 0; b < 64; ++b) EXPECT_EQ(VdpVramWatch.BlockStamp[b], stamps[b]) << c.what << " block " << b;
    for (uint32_t i = 0; i < c.words; ++i) {
      const uint32_t a = (c.address + 2 * i) & 0xFFFF;
      uint16_t w;
      std::memcpy(&w, RomBuffer + 0x100 + 2 * i, 2);
      EXPECT_EQ(VWord(a), w) << c.what << " word " << i;
      EXPECT_EQ(std::memcmp(&VdpVramWatch.Copy[a], &Vram[a], 2), 0) << c.what << " word " << i;
    }
  }
}

TEST_F(VdpDma, CramTransferWrapsItsAddress) {
  RomSize = 0x1000;
  SetHostWord(RomBuffer, 0x10, 0x0EEE);
  SetHostWord(RomBuffer, 0x12, 0x0222);
  Source(0x10);
  Length(2);
  WriteReg(15, 2);
  Vdp.CramDirty = 0;
  Command(0x23, 0x7E);
  EXPECT_EQ(CramVsram.Cram[63], 0x0EEE);
  EXPECT_EQ(CramVsram.Cram[0], 0x0222);
  EXPECT_EQ(Vdp.CramDirty, 1u);
  EXPECT_EQ(Vdp.DMA_Type, 1u);
  Source(0x10);
  Length(1);
  Command(0x25, 0x50);
  EXPECT_EQ(CramVsram.Vsram[40], 0x0EEE);
}

TEST_F(VdpDma, RamSourceWrapsWithin64K) {
  for (uint32_t i = 0; i < 8; ++i) {
    SetHostWord(Main68kRam, 0xFFF0 + 2 * i, static_cast<uint16_t>(0x100 + i));
    SetHostWord(Main68kRam, 2 * i, static_cast<uint16_t>(0x200 + i));
  }
  Source(0xFFFFF0);
  Length(16);
  WriteReg(15, 2);
  Command(0x31, 0x0000);
  for (uint32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(VWord(2 * i), 0x100 + i);
    EXPECT_EQ(VWord(16 + 2 * i), 0x200 + i);
  }
  EXPECT_EQ(Vdp.DMA_Address, 0x000008u);  // 0x7FFFF8 + 16, wrapped
}

TEST_F(VdpDma, RequestsThatDoNothing) {
  struct {
    const char* what;
    uint32_t set2, mode, length, code;
  } cases[] = {
      {"DMA disabled", 0x04, 0x00, 4, 0x21},
      {"length 0", 0x14, 0x00, 0, 0x21},
      {"no destination outside copy mode", 0x14, 0x00, 4, 0x30},
      {"fill mode with a command that cannot fill", 0x14, 0x80, 4, 0x23},
  };
  for (auto& c : cases) {
    SetUp();
    RomSize = 0x1000;
    RomBuffer[0x101] = 0xFF;
    WriteReg(1, c.set2);
    Source(0x100, c.mode);
    Length(c.length);
    Vdp.DMA_Left = 7;
    Vdp.DMA_Type = 1;
    Vdp.Status |= kVdpStatusDmaBusy;
    Vdp.DMA = 5;
    Command(c.code, 0);
    EXPECT_EQ(Vdp.DMA, 0u) << c.what;
    EXPECT_EQ(Vdp.DMA_Left, 7u) << c.what;
    EXPECT_EQ(Vdp.DMA_Type, 1u) << c.what;
    EXPECT_TRUE(Vdp.Status & kVdpStatusDmaBusy) << c.what;
    EXPECT_EQ(Vdp.DMA_Length, c.length) << c.what;
    for (uint32_t a = 0; a < 16; ++a) EXPECT_EQ(Vram[a], 0) << c.what;
    EXPECT_EQ(CramVsram.Cram[0], 0) << c.what;
  }
}

TEST_F(VdpDma, CdSources) {
  static uint8_t prg[0x80000], wram2m[0x40000], bank[2][0x20000];
  static uint32_t window, mode;
  SetHostWord(prg, 0x40000 + 0x1000, 0x0AAA);  // bank 2 of program RAM
  SetHostWord(wram2m, 0, 0x2001);
  SetHostWord(wram2m, 0x3FFFE, 0x2FFF);
  SetHostWord(bank[0], 0x100, 0x3100);
  SetHostWord(bank[1], 0x100, 0x4100);
  SetHostWord(bank[0], 2 * 0x1234, 0x5234);
  SetHostWord(bank[1], 2 * 0x1234, 0x6234);
  CellImageMap[0x80] = 0x1234;  // cell-image word 0x80 shows bank word 0x1234
  VdpCdSources.PrgRam = prg;
  VdpCdSources.PrgRamWindowOffset = &window;
  VdpCdSources.WordRam2M = wram2m;
  VdpCdSources.WordRam1M[0] = bank[0];
  VdpCdSources.WordRam1M[1] = bank[1];
  VdpCdSources.WordRamMode = &mode;
  struct {
    const char* what;
    uint32_t mode, source, expected;
  } cases[] = {
      {"program RAM through the window", 0, 0x21000, 0x0AAA},
      {"word RAM from two bytes above its base", 0, 0x200002, 0x2001},
      {"word RAM from its base reads its last word", 0, 0x200000, 0x2FFF},
      {"1M bank 0", 2, 0x200102, 0x3100},
      {"1M bank 1", 3, 0x200102, 0x4100},
      {"cell image of bank 0", 2, 0x220102, 0x5234},
      {"cell image of bank 1", 3, 0x220102, 0x6234},
      {"above word RAM: 68000 RAM", 0, 0xFF0010, 0x7777},
  };
  const VdpCdSourcesRecord sources = VdpCdSources;
  for (auto& c : cases) {
    SetUp();
    VdpCdSources = sources;
    SystemFlags.CdStarted = 1;
    RomSize = 0x20000;
    window = 0x40000;
    mode = c.mode;
    SetHostWord(Main68kRam, 0x10, 0x7777);
    Source(c.source);
    Length(1);
    WriteReg(15, 2);
    Command(0x31, 0x0400);
    EXPECT_EQ(VWord(0x400), c.expected) << c.what;
  }
  // Mode 1: the 2M image belongs to the sub CPU, nothing moves.
  SetUp();
  VdpCdSources = sources;
  SystemFlags.CdStarted = 1;
  RomSize = 0x20000;
  mode = 1;
  Source(0x200002);
  Length(1);
  Command(0x31, 0x0400);
  EXPECT_EQ(VWord(0x400), 0u);
  EXPECT_FALSE(Vdp.Status & kVdpStatusDmaBusy);
  // Without the CD add-on the same address reads 68000 RAM.
  SystemFlags.CdStarted = 0;
  SetHostWord(Main68kRam, 0x0002, 0x1357);
  Command(0x31, 0x0400);
  EXPECT_EQ(VWord(0x400), 0x1357u);
}

TEST_F(VdpDma, ChargeBudgets) {
  // One table of the budget by DMA type, width and active display.
  const uint32_t budget[2][2][4] = {{{83, 167, 166, 83}, {102, 205, 204, 102}},
                                    {{8, 16, 15, 8}, {9, 18, 17, 9}}};
  for (int active = 0; active < 2; ++active) {
    for (int h40 = 0; h40 < 2; ++h40) {
      for (uint32_t type = 0; type < 4; ++type) {
        Vdp.Set4 = h40 ? 0x01 : 0x80;  // bit 0 alone decides here
        Vdp.Set2 = active ? 0x40 : 0x00;
        Vdp.Line_Num = 10;
        Vdp.DMA_Type = type;
        Vdp.DMA_Left = 1000;
        Vdp.Status |= kVdpStatusDmaBusy;
        const uint32_t cycles = VdpChargeDma();
        EXPECT_EQ(Vdp.DMA_Left, 1000 - budget[active][h40][type]);
        EXPECT_EQ(cycles, type & 2 ? 0u : 488u);
        EXPECT_TRUE(Vdp.Status & kVdpStatusDmaBusy);
      }
    }
  }
  // A visible line with the display off is blank, as is a V-blank line.
  Vdp.Set2 = 0x40;
  Vdp.Set4 = 0;
  Vdp.DMA_Type = 0;
  Vdp.Line_Num = 224;
  Vdp.DMA_Left = 1000;
  VdpChargeDma();
  EXPECT_EQ(Vdp.DMA_Left, 1000u - 83u);
}

TEST_F(VdpDma, ChargeOfTheLastLine) {
  struct {
    uint32_t type, set4, set2, line, left;
    int32_t cpl;
    uint32_t expected;
  } cases[] = {
      {0, 0, 0, 230, 40, 488, 235},   // 40 words, blank H32 NTSC
      {0, 1, 0x40, 0, 1, 488, 54},    // 1 word in active H40
      {0, 1, 0x40, 0, 9, 488, 487},   // a whole budget
      {1, 0, 0, 230, 167, 487, 486},  // PAL
      {2, 0, 0, 230, 100, 488, 0},    // fill never charges
      {3, 1, 0x40, 0, 5, 488, 0},     // nor copy
  };
  for (auto& c : cases) {
    Vdp.DMA_Type = c.type;
    Vdp.Set4 = c.set4;
    Vdp.Set2 = c.set2;
    Vdp.Line_Num = c.line;
    Vdp.DMA_Left = c.left;
    LineTiming.CyclesPerLine68k = c.cpl;
    Vdp.Status |= kVdpStatusDmaBusy;
    EXPECT_EQ(VdpChargeDma(), c.expected) << c.type << " " << c.left;
    EXPECT_EQ(Vdp.DMA_Left, 0u);
    EXPECT_FALSE(Vdp.Status & kVdpStatusDmaBusy);
  }
}

TEST_F(VdpDma, ThousandWordsInActiveH40) {
  RomSize = 0x1000;
  WriteReg(1, 0x54);  // display on
  WriteReg(12, 0x81);
  Vdp.Line_Num = 0;
  Source(0);
  Length(1000);
  WriteReg(15, 2);
  Command(0x31, 0);
  // The first line was charged at the start (488, burned from the slice).
  EXPECT_EQ(Vdp.DMA_Left, 991u);
  EXPECT_TRUE(Vdp.Status & kVdpStatusDmaBusy);
  for (int line = 1; line <= 110; ++line) {
    Vdp.Line_Num = line;
    ASSERT_EQ(VdpChargeDma(), 488u) << line;
    ASSERT_TRUE(Vdp.Status & kVdpStatusDmaBusy);
  }
  Vdp.Line_Num = 111;
  EXPECT_EQ(VdpChargeDma(), 54u);
  EXPECT_FALSE(Vdp.Status & kVdpStatusDmaBusy);
}

TEST_F(VdpDma, TransferSpeedsUpWhenItReachesVBlank) {
  Vdp.Set2 = 0x40;
  Vdp.Set4 = 0;
  Vdp.DMA_Type = 0;
  Vdp.DMA_Left = 20;
  Vdp.Line_Num = 223;
  EXPECT_EQ(VdpChargeDma(), 488u);  // 8 of 20 in the last active line
  Vdp.Line_Num = 224;
  EXPECT_EQ(VdpChargeDma(), (488u * 65536 / 83 * 12) >> 16);  // the rest at the blank rate
}

TEST_F(VdpDma, FillAndCopyStayBusyForTheirLinesWithoutCharging) {
  struct {
    uint32_t mode, length, busyLines;  // blank H32 lines: fill 166, copy 83 bytes each
  } cases[] = {{0x80, 500, 3}, {0xC0, 500, 6}, {0x80, 166, 0}, {0xC0, 84, 1}};
  for (auto& c : cases) {
    SetUp();
    WriteReg(23, c.mode);
    WriteReg(15, 1);
    Length(c.length);
    if (c.mode == 0x80) {
      Command(kFill, 0);
      VdpWriteDataWord(0x1234);
    } else {
      Command(0x30, 0x8000);
    }
    Vdp.Line_Num = 230;
    uint32_t lines = 0;
    while (Vdp.Status & kVdpStatusDmaBusy) {
      ASSERT_EQ(VdpChargeDma(), 0u);
      if (Vdp.Status & kVdpStatusDmaBusy) ++lines;
      ASSERT_LT(lines, 100u);
    }
    EXPECT_EQ(lines, c.busyLines) << c.mode << " " << c.length;
    EXPECT_EQ(Vdp.DMA_Left, 0u);
  }
}

TEST_F(VdpDma, CommandStateFromAStateIsMaskedAtUse) {
  WriteReg(15, 1);
  Vdp.Address = 0xABCD1235;
  Vdp.DMA_Length = 0x10001;  // length 1 after masking
  Vdp.DMA = 0xFFFFFFF4;
  VdpWriteDataWord(0x1199);
  EXPECT_EQ(VByte(0x1235), 0x99u);
  EXPECT_EQ(VByte(0x1234), 0x11u);
  EXPECT_EQ(VByte(0x1237), 0x11u);
  EXPECT_EQ(Vdp.Address, 0x1237u);
  Vdp.DMA_Type = 0xFFFFFFFE;
  Vdp.DMA_Left = 5;
  EXPECT_EQ(VdpChargeDma(), 0u);  // type 2 after masking
}

}  // namespace
}  // namespace vdp_test
