// The sub CPU's bus, the dot image, the layout conversion and the word-RAM
// mode handshake of both sides.
#include <random>

#include "cd_fixture.h"
#include "segacd/pcm.h"

namespace {

using SubMap = CdFixture;

TEST_F(SubMap, WriteProtectCountsUnitsOf256Bytes) {
  MainPutByte(0xA12002, 0x10);
  SubPutByte(0x000FFF, 0xAA);
  SubPutByte(0x001000, 0xBB);
  SubPutWord(0x000FFE, 0xCCCC);
  EXPECT_EQ(SubByte(0x000FFF), 0u);
  EXPECT_EQ(SubByte(0x001000), 0xBBu);
  EXPECT_EQ(SubWord(0x000FFE), 0u);
}

TEST_F(SubMap, DotImageNibbles) {
  SubPutByte(0xFF8003, 0x04);  // 1M, RET 0: mode 2 (sub on bank 1)
  SubPutByte(0xFF8003, 0x05);  // RET 1: mode 3 (sub on bank 0)
  ASSERT_EQ(WordRamMode, 3u);
  SubPutByte(0x080000, 0x0A);
  EXPECT_EQ(Bank(0, 0), 0xA0);
  EXPECT_EQ(SubByte(0x080000), 0x0Au);
  EXPECT_EQ(SubByte(0x080001), 0x00u);
  EXPECT_EQ(SubByte(0x0C0000), 0xA0u);
  SubPutWord(0x080002, 0x0B0C);
  EXPECT_EQ(Bank(0, 1), 0xBC);
  EXPECT_EQ(SubWord(0x080002), 0x0B0Cu);
}

TEST_F(SubMap, PriorityWrites) {
  struct Case {
    uint32_t priority;  // memory-mode bits 3-4
    uint8_t before;
    bool word;
    uint32_t address, value;
    uint8_t after;
  } cases[] = {
      {0x08, 0x30, false, 0x080000, 0x05, 0x30},  // underwrite keeps a non-zero pixel
      {0x08, 0x03, false, 0x080000, 0x05, 0x53},  // and fills a zero one
      {0x08, 0x03, true, 0x080000, 0x0506, 0x03},  // a word needs both old pixels 0
      {0x08, 0x00, true, 0x080000, 0x0506, 0x56},
      {0x10, 0x12, true, 0x080000, 0x0300, 0x12},  // overwrite: a zero pixel stops the word
      {0x18, 0x12, false, 0x080000, 0x03, 0x32},
      {0x10, 0x12, false, 0x080001, 0x00, 0x12},  // overwrite never writes 0
      {0x00, 0x12, false, 0x080001, 0x00, 0x10},
      {0x00, 0x12, true, 0x080000, 0x0F00, 0xF0},
  };
  for (const Case& c : cases) {
    SubPutByte(0xFF8003, 0x05 | c.priority);
    Bank(0, 0) = c.before;
    if (c.word)
      SubPutWord(c.address, c.value);
    else
      SubPutByte(c.address, c.value);
    EXPECT_EQ(Bank(0, 0), c.after) << std::hex << "priority " << c.priority << " value " << c.value;
  }
}

TEST_F(SubMap, LayoutRoundTripKeepsThe2MImage) {
  std::mt19937 rng(7);
  for (auto& b : WordRam.Image2M) b = static_cast<uint8_t>(rng());
  std::vector<uint8_t> before(WordRam.Image2M, WordRam.Image2M + kWordRam2MSize);
  SubPutByte(0xFF8003, 0x04);  // to 1M
  // Bank 0 holds the even words, bank 1 the odd ones.
  EXPECT_EQ(HostWord(WordRam.Bank[0], 0x1FFFF, 2), HostWord(WordRam.Image2M, 0x3FFFF, 4));
  EXPECT_EQ(HostWord(WordRam.Bank[1], 0x1FFFF, 2), HostWord(WordRam.Image2M, 0x3FFFF, 6));
  std::memset(WordRam.Image2M, 0, kWordRam2MSize);
  SubPutByte(0xFF8003, 0x01);  // back to 2M, returned to the main CPU
  EXPECT_EQ(WordRamMode, 0u);
  EXPECT_TRUE(std::equal(before.begin(), before.end(), WordRam.Image2M));
}

// Who owns word RAM and what both memory-mode registers show after each
// write. The table's RET/DMNA/MODE bits are the low three of 0xA12003 and
// 0xFF8003.
TEST_F(SubMap, WordRamModeTable) {
  struct Step {
    char cpu;  // 'm' main 0xA12003, 's' sub 0xFF8003, 'l' end of a scan line
    uint32_t value;
    uint32_t mode;      // WordRamMode after
    uint32_t mainBits;  // 0xA12003 & 7 after
    uint32_t subBits;   // 0xFF8003 & 7 after
  } steps[] = {
      {'m', 0x00, 0, 1, 1},  // 2M with the main CPU, DMNA 0: nothing
      {'m', 0x02, 1, 2, 2},  // DMNA: handed to the sub CPU
      {'s', 0x00, 1, 2, 2},  // the sub keeps it (RET 0 in 2M)
      {'s', 0x01, 0, 1, 1},  // RET: returned
      {'s', 0x04, 2, 4, 4},  // 1M, main bank 0, sub bank 1
      {'m', 0x00, 2, 6, 6},  // main write with DMNA 0 in 1M: both read DMNA
      {'m', 0x02, 2, 6, 6},  // DMNA 1 in 1M: nothing
      {'s', 0x05, 3, 5, 5},  // swap the banks: DMNA cleared
      {'m', 0x00, 3, 7, 7},
      {'s', 0x05, 3, 7, 7},  // same RET in 1M: DMNA stays
      {'s', 0x00, 1, 0, 0},  // 1M (mode 3) to 2M with RET 0: mode 1, switching for the line
      {'l', 0, 1, 2, 2},     // end of the line
      {'s', 0x04, 2, 4, 4},
      {'s', 0x00, 0, 0, 0},  // from mode 2 with RET 0: mode 0 (bank 0's owner gets it)
      {'l', 0, 0, 1, 1},
  };
  int i = 0;
  for (const Step& s : steps) {
    if (s.cpu == 'm') MainPutByte(0xA12003, s.value);
    if (s.cpu == 's') SubPutByte(0xFF8003, s.value);
    if (s.cpu == 'l') UpdateCdTimers();
    EXPECT_EQ(WordRamMode, s.mode) << "step " << i;
    EXPECT_EQ(MainByte(0xA12003) & 7, s.mainBits) << "step " << i;
    EXPECT_EQ(SubByte(0xFF8003) & 7, s.subBits) << "step " << i;
    ++i;
  }
}

// No mode makes a fetch region reach outside program RAM or word RAM.
TEST_F(SubMap, FetchRegionsStayInsideTheirMemories) {
  auto inside = [](const FetchRegion& r, const uint8_t* base, uint32_t size) {
    const uintptr_t lo = r.HostOffset + r.First, hi = r.HostOffset + r.Last;
    return lo >= reinterpret_cast<uintptr_t>(base) && hi < reinterpret_cast<uintptr_t>(base) + size;
  };
  auto insideWordRam = [&](const FetchRegion& r) {
    return inside(r, WordRam.Image2M, kWordRam2MSize) || inside(r, WordRam.Bank[0], kWordRam1MSize) ||
           inside(r, WordRam.Bank[1], kWordRam1MSize);
  };
  const uint32_t writes[] = {0x04, 0x05, 0x00, 0x01, 0x04, 0x00, 0x05, 0x01};
  for (uint32_t bank = 0; bank < 4; ++bank) {
    for (uint32_t w : writes) {
      SubPutByte(0xFF8003, w);
      MainPutByte(0xA12003, bank << 6 | 2);
      EXPECT_TRUE(inside(Sub68kFetchList[0], PrgRam, kPrgRamSize));
      EXPECT_TRUE(insideWordRam(Sub68kFetchList[1])) << "mode " << WordRamMode;
      EXPECT_TRUE(insideWordRam(Main68kFetchList[2])) << "mode " << WordRamMode;
      EXPECT_TRUE(inside(Main68kFetchList[3], PrgRam, kPrgRamSize));
      // In 1M each CPU fetches its own bank.
      if (WordRamMode >= 2) {
        const uint8_t* sub = WordRam.Bank[WordRamMode == 2 ? 1 : 0];
        EXPECT_TRUE(inside(Sub68kFetchList[1], sub, kWordRam1MSize));
        EXPECT_EQ(Sub68kFetchList[1].First, 0x0C0000u);
      }
    }
  }
}

TEST_F(SubMap, RegisterEdgeCases) {
  SubPutByte(0xFF800E, 0x81);
  EXPECT_EQ(CdGateMainRegs.SubFlags, 0xC0);
  EXPECT_EQ(MainByte(0xA1200F), 0xC0u);
  CdcGate.DmaAddress = 0x1234;
  SubPutByte(0xFF8004, 0x03);
  EXPECT_EQ(CdcGate.DmaAddress, 0u);
  EXPECT_EQ(SubByte(0xFF8004) & 7, 3u);
  SubPutByte(0xFF805B, 0x5A);
  EXPECT_EQ(StampGfxState.MapBase, 0x5A40u);
  EXPECT_EQ(SubByte(0xFF8001), 1u);
  EXPECT_EQ(SubWord(0xFF8000), 1u);
  SubPutWord(0xFF8000, 0xFF00);
  EXPECT_EQ(SubWord(0xFF8000), 0x0301u);  // LED bits 0-1 only
  SubPutWord(0xFF8020, 0xA5A5);
  EXPECT_EQ(MainWord(0xA12020), 0xA5A5u);
  SubPutByte(0xFF8031, 0x05);
  EXPECT_EQ(CdGateSubRegs.TimerReload, 0x50000u);
  EXPECT_EQ(SubWord(0xFF8030), 5u);
  // Font: pattern bits pick colour 1 or colour 0, most significant first.
  SubPutByte(0xFF804D, 0x3C);  // colour 1 = 3, colour 0 = 0xC
  SubPutWord(0xFF804E, 0xA000);
  EXPECT_EQ(SubWord(0xFF8050), 0x3C3Cu);
  EXPECT_EQ(SubByte(0xFF8051), 0x3Cu);
  EXPECT_EQ(SubWord(0xFF8056), 0xCCCCu);
  // The stopwatch clears on any write and then counts.
  CdGateMainRegs.Stopwatch = 0x0FFF0000;
  SubPutByte(0xFF800D, 0x55);
  EXPECT_EQ(SubWord(0xFF800C), 0u);
  UpdateCdTimers();
  EXPECT_EQ(SubWord(0xFF800C), 2u);
}

TEST_F(SubMap, BackupRamAndPcmWindow) {
  SubPutByte(0xFE0001, 0x11);
  EXPECT_EQ(BackupRam.Internal[0], 0x11);
  EXPECT_EQ(SubByte(0xFE0000), 0x11u);
  EXPECT_EQ(SubByte(0xFE4001), 0x11u);  // 8 KB mirrored every 16 KB
  SubPutWord(0xFE3FFE, 0x2233);          // top of a mirror: the spare byte
  EXPECT_EQ(BackupRam.Internal[0x1FFF], 0x33);
  EXPECT_EQ(BackupRam.Internal[0x2000], 0x22);
  SubPutByte(0xFF000F, 0x03);  // control register (7): bank 3
  SubPutWord(0xFF2002, 0x1277);
  EXPECT_EQ(PcmWaveRam[0x3001], 0x77);
  EXPECT_EQ(SubWord(0xFF2002), 0x77u);
  EXPECT_EQ(SubByte(0xFF4003), 0x77u);  // repeats every 8 KB
}

// Random register and memory writes from both CPUs, with lines stepped in
// between: every access stays in its buffer and the state stays in range.
TEST_F(SubMap, RandomWritesStayInRange) {
  std::mt19937 rng(2024);
  SystemFlags.SubCpuRunState = 0;
  for (int i = 0; i < 200000; ++i) {
    const uint32_t r = rng();
    const uint32_t v = rng() & 0xFFFF;
    switch (r & 7) {
      case 0: SubPutByte(0xFF8000 | ((r >> 8) & 0x7F), v); break;
      case 1: SubPutWord(0xFF8000 | ((r >> 8) & 0x7E), v); break;
      case 2: SubPutByte((r >> 8) & 0xFFFFFF, v); break;
      case 3: SubPutWord((r >> 8) & 0xFFFFFE, v); break;
      case 4: MainPutByte(0xA12000 | ((r >> 8) & 0x3F), v & ~1u); break;  // run state stays 0
      case 5: MainPutByte(0x200000 | ((r >> 8) & 0x7FFFF), v); break;
      case 6: (void)SubWord((r >> 8) & 0xFFFFFE), (void)MainWord(0x200000 | ((r >> 8) & 0x3FFFE)); break;
      default: UpdateCdTimers(); break;
    }
    ASSERT_LT(WordRamMode, 4u);
    ASSERT_LT(StampGfxState.Renderer, 24u);
    ASSERT_LT(StampGfxState.TracePosition, kWordRam2MSize);
  }
}

}  // namespace
