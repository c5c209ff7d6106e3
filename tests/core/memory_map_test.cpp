// The Genesis main-bus map (ROM, SRAM, bank registers, version register, Z80
// bus request and reset with the grant timing, I/O) and the Z80 map.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <vector>

#include "core/controller.h"
#include "core/cpu_install.h"
#include "core/main_bus.h"
#include "core/memory.h"
#include "core/start.h"
#include "core/system.h"
#include "core/z80_map.h"
#include "cpu/m68k/m68k.h"
#include "cpu/z80/z80.h"
#include "machine.h"

namespace {

// The byte the test image holds at file offset a: distinct per 512 KB bank.
uint8_t Pattern(uint32_t a) {
  return static_cast<uint8_t>((a & 0xFF) ^ ((a >> 19) * 0x11) ^ ((a >> 8) & 0x0F));
}

class GenesisMap : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto rom = core_test::MakeCartridge(0x800000);
    for (uint32_t a = 0x300; a < rom.size(); ++a) rom[a] = Pattern(a);
    image_ = rom;
  }
  void SetUp() override {
    core_test::StartCartridge(image_);
    SystemFlags.Z80State = 1;  // enabled, bus with the 68000, out of reset
  }
  static std::vector<uint8_t> image_;
};
std::vector<uint8_t> GenesisMap::image_;

struct ReadCase {
  const char* name;
  std::function<void()> setup;
  uint32_t address;
  bool word;
  uint32_t expected;
};

void RunReads(const std::vector<ReadCase>& cases) {
  for (const ReadCase& c : cases) {
    if (c.setup) c.setup();
    uint32_t got = c.word ? Main68kReadWord(c.address) : Main68kReadByte(c.address);
    EXPECT_EQ(got, c.expected) << c.name << " at 0x" << std::hex << c.address;
  }
}

TEST_F(GenesisMap, RomBanksAndBankRegisters) {
  auto word = [](uint32_t a) { return static_cast<uint32_t>(Pattern(a)) << 8 | Pattern(a + 1); };
  RunReads({
      {"ROM byte", nullptr, 0x000301, false, Pattern(0x301)},
      {"ROM word", nullptr, 0x000300, true, word(0x300)},
      {"only 24 address bits count", nullptr, 0x01000301, false, Pattern(0x301)},
      {"last ROM bank", nullptr, 0x7FFFFF, false, Pattern(0x7FFFFF)},
      {"odd word read at the buffer's end stays inside", nullptr, 0x7FFFFF, true, word(0x7FFFFE)},
      {"bank 9 into window 1 (0xA130F3)", [] { Main68kWriteByte(0xA130F3, 9); }, 0x080010, false,
       Pattern(0x480010)},
      {"bank 9 into window 1 (0xA130F2)",
       [] {
         ResetGenesisSystem();
         Main68kWriteByte(0xA130F2, 9);
       },
       0x0FFFFF, false, Pattern(0x4FFFFF)},
      {"word write uses the high byte: bank 0", [] { Main68kWriteWord(0xA130F2, 0x0009); },
       0x080310, false, Pattern(0x000310)},
      {"a reset restores bank 1", [] { ResetGenesisSystem(); }, 0x080010, false, Pattern(0x080010)},
      {"value 28 shows work RAM, every 64 KB",
       [] {
         Main68kWriteByte(0xFF0010, 0x5A);
         Main68kWriteByte(0xA130F5, 28);
       },
       0x110010, false, 0x5A},
      {"value 16 is unmapped", [] { Main68kWriteByte(0xA130F7, 16); }, 0x180300, false, 0},
      {"a byte write to 0xA130F0 changes nothing", [] { Main68kWriteByte(0xA130F0, 9); }, 0x000301,
       false, Pattern(0x301)},
  });
}

TEST_F(GenesisMap, CpuWritesNeverChangeTheRomButPatchWritesDo) {
  uint32_t before = Main68kReadByte(0x000300);
  Main68kWriteByte(0x000300, before ^ 0xFF);
  Main68kWriteWord(0x000300, 0xFFFF);
  EXPECT_EQ(Main68kReadByte(0x000300), before);
  Main68kWriteByteHooked(0x000300, 0x12);
  EXPECT_EQ(Main68kReadByte(0x000300), 0x12u);
  Main68kWriteByteHooked(0x500300, 0x34);
  EXPECT_EQ(Main68kReadByte(0x500300), 0x34u) << "patch writes reach the ROM up to 0x5FFFFF";
  uint32_t high = Main68kReadByte(0x600300);
  Main68kWriteByteHooked(0x600300, high ^ 0xFF);
  EXPECT_EQ(Main68kReadByte(0x600300), high) << "above 0x5FFFFF the patch table is the SRAM writer";
}

TEST_F(GenesisMap, SaveRam) {
  // An 8 MB cartridge starts with the save RAM bounds set but unmapped.
  EXPECT_EQ(SramState.SramStart, 0x200000);
  EXPECT_EQ(SramState.SramEnd, 0x20FFFF);
  EXPECT_EQ(SramState.SramEnabled, 0);
  struct Case {
    const char* name;
    std::function<void()> act;
    uint32_t address;
    bool word;
    uint32_t expected;
  };
  const std::vector<Case> cases = {
      {"unmapped: writes dropped, ROM reads", [] { Main68kWriteByte(0x200301, 0x77); }, 0x200301,
       false, Pattern(0x200301)},
      {"0xA130F1 = 1 maps it writable",
       [] {
         Main68kWriteByte(0xA130F1, 1);
         Main68kWriteByte(0x200001, 0x77);
       },
       0x200001, false, 0x77},
      {"0xA130F1 = 3: write-protected",
       [] {
         Main68kWriteByte(0xA130F1, 3);
         Main68kWriteByte(0x200001, 0x66);
       },
       0x200001, false, 0x77},
      {"word write",
       [] {
         Main68kWriteByte(0xA130F1, 1);
         Main68kWriteWord(0x200010, 0xBEEF);
       },
       0x200010, true, 0xBEEF},
      {"SRAM control as the word at 0xA130F0: unmapped", [] { Main68kWriteWord(0xA130F0, 0); },
       0x200301, false, Pattern(0x200301)},
      {"odd word read at the SRAM end stays inside",
       [] {
         Main68kWriteByte(0xA130F1, 1);
         Main68kWriteByte(0x20FFFF, 0x11);
         Main68kWriteByte(0x200000, 0x22);
       },
       0x20FFFF, true, 0x1122},
      {"tiny SRAM reads 0",
       [] {
         SramState.SramEnd = 0x200001;
         SramState.SramTiny = 1;
         Main68kWriteByte(0x200001, 0x55);
       },
       0x200001, false, 0},
      {"tiny SRAM still takes writes", nullptr, 0, false, 0},
      {"bounds outside the SRAM window: reads come from the ROM",
       [] {
         SramState.SramStart = 0x300000;
         SramState.SramEnd = 0x30FFFF;
         SramState.SramTiny = 0;
         Main68kWriteByte(0x300001, 0x44);
       },
       0x300001, false, Pattern(0x300001)},
  };
  for (const Case& c : cases) {
    if (c.act) c.act();
    if (c.address == 0) {
      EXPECT_EQ(Sram[1], 0x55) << c.name;
      continue;
    }
    uint32_t got = c.word ? Main68kReadWord(c.address) : Main68kReadByte(c.address);
    EXPECT_EQ(got, c.expected) << c.name;
  }
  EXPECT_EQ(Sram[1], 0x44) << "writes land in Sram wherever the bounds lie";
  EXPECT_EQ(Sram[0x10], 0xBE);
  EXPECT_EQ(Sram[0x11], 0xEF);
}

TEST_F(GenesisMap, VersionRegisterAndIoBlock) {
  struct Case {
    int overseas, pal;
    uint32_t expected;
  };
  for (const Case& c : {Case{1, 0, 0xA0}, Case{1, 1, 0xE0}, Case{0, 0, 0x20}, Case{0, 1, 0x60}}) {
    SystemFlags.Overseas = c.overseas;
    SystemFlags.Pal = c.pal;
    EXPECT_EQ(Main68kReadByte(0xA10001), c.expected)
        << "overseas " << c.overseas << " pal " << c.pal;
    EXPECT_EQ(Main68kReadWord(0xA10000), c.expected);
  }
  RunReads({
      {"0xA10006 byte", nullptr, 0xA10006, false, 0xFF},
      {"0xA10006 word", nullptr, 0xA10006, true, 0xFF00},
      {"0xA1000C", nullptr, 0xA1000C, true, 0},
      {"0xA11200 byte", nullptr, 0xA11200, false, 0},
      {"0xA11200 word", nullptr, 0xA11200, true, 0},
      {"0xA11101", nullptr, 0xA11101, false, 0},
      {"0xA13000", nullptr, 0xA13000, false, 0},
      {"0xA80000 unmapped", nullptr, 0xA80000, true, 0},
      {"0x800000 unmapped", nullptr, 0x800000, true, 0},
      {"0xB00000 unmapped", nullptr, 0xB00000, true, 0},
      {"0xD00000 unmapped", nullptr, 0xD00000, true, 0},
      {"VDP data port reads 0 as a byte", nullptr, 0xC00000, false, 0},
      {"past the VDP ports", nullptr, 0xC0000A, true, 0},
      {"work RAM repeats from 0xE00000", [] { Main68kWriteWord(0xE01234, 0xCAFE); }, 0xFF1234, true,
       0xCAFE},
      {"work RAM byte order", nullptr, 0xFF1235, false, 0xFE},
      {"odd word read at the work RAM end stays inside", [] { Main68kWriteWord(0xFFFFFE, 0x1357); },
       0xFFFFFF, true, 0x1357},
  });
}

TEST_F(GenesisMap, Z80WindowFollowsTheBus) {
  SystemFlags.Z80State = 3;  // the Z80 runs and has its bus
  Z80Ram[5] = 0x42;
  EXPECT_EQ(Main68kReadByte(0xA00005), 0u)
      << "the 68000 cannot see Z80 RAM while the Z80 has its bus";
  Main68kWriteByte(0xA00006, 0x99);
  EXPECT_EQ(Z80Ram[6], 0) << "and cannot write it";
  Main68kWriteByte(0xA11100, 1);  // request the bus
  EXPECT_EQ(SystemFlags.Z80State & 2, 0);
  EXPECT_EQ(Main68kReadByte(0xA00005), 0x42u);
  EXPECT_EQ(Main68kReadByte(0xA02005), 0x42u) << "Z80 RAM repeats at 0x2000";
  EXPECT_EQ(Main68kReadByte(0xA08005), 0x42u) << "0xA08000 repeats 0xA00000";
  Z80Ram[1] = 0x77;
  Main68kWriteWord(0xA00000, 0x1234);
  EXPECT_EQ(Z80Ram[0], 0x34) << "a word write stores its low byte";
  EXPECT_EQ(Z80Ram[1], 0x77) << "and leaves the next byte alone";
  EXPECT_EQ(Main68kReadWord(0xA00000), 0x0034u);
  EXPECT_EQ(Main68kReadByte(0xA06000), 0u) << "the bank register reads 0";
  Main68kWriteByte(0xA11200, 0);  // hold in reset
  EXPECT_EQ(SystemFlags.Z80State & 4, 4);
  EXPECT_EQ(Main68kReadByte(0xA00005), 0u) << "nothing while the Z80 is held in reset";
  Main68kWriteByte(0xA11200, 1);
  EXPECT_EQ(SystemFlags.Z80State & 4, 0);
  EXPECT_EQ(Main68kReadByte(0xA00005), 0x42u);
  Main68kWriteByte(0xA11201, 0);
  EXPECT_EQ(SystemFlags.Z80State & 4, 0) << "0xA11201 is not the reset register";
  Main68kWriteWord(0xA11200, 0x0000);
  EXPECT_EQ(SystemFlags.Z80State & 4, 4) << "a word write uses bit 8";
  Main68kWriteWord(0xA11200, 0x0100);
  EXPECT_EQ(SystemFlags.Z80State & 4, 0);
}

TEST_F(GenesisMap, BusGrantReadsBackForSixteenCycles) {
  SystemFlags.Z80State = 3;
  Main68kWriteByte(0xA11100, 1);
  EXPECT_EQ(Main68kReadByte(0xA11100), 0x81u) << "right after the request";
  M68kAddCycles(16);
  EXPECT_EQ(Main68kReadByte(0xA11100), 0x81u) << "16 cycles later";
  M68kAddCycles(1);
  EXPECT_EQ(Main68kReadByte(0xA11100), 0x80u) << "17 cycles later";
  Main68kWriteByte(0xA11100, 1);
  EXPECT_EQ(Main68kReadByte(0xA11100), 0x80u)
      << "a request while the bus is held reads 0x80 at once";
  Main68kWriteWord(0xA11100, 0x0000);
  EXPECT_EQ(SystemFlags.Z80State & 2, 2) << "a word write of bit 8 clear releases";
  EXPECT_EQ(Main68kReadByte(0xA11100), 0x81u);
  Main68kWriteWord(0xA11100, 0x0100);
  EXPECT_EQ(SystemFlags.Z80State & 2, 0);
  LineTiming.BusRequestCycle = -1000;  // what every frame start does
  EXPECT_EQ(Main68kReadByte(0xA11100), 0x80u) << "the frame start closes the grant window";
  uint32_t first = Main68kReadWord(0xA11100), second = Main68kReadWord(0xA11100),
           third = Main68kReadWord(0xA11100);
  EXPECT_TRUE((first & 0xFF) == 0xFF || (first & 0xFF) == 0x00);
  EXPECT_EQ(second & 0xFF, (first & 0xFF) ^ 0xFF) << "each word read flips the low byte";
  EXPECT_EQ(third & 0xFF, first & 0xFF);
  EXPECT_EQ(first >> 8, 0x80u);
}

TEST_F(GenesisMap, BusRequestWithTheOdometerOutsideTheLineStaysSafe) {
  // The 68000's odometer far behind and far past the line target: the cycle
  // table index is brought into range and the Z80 point stays in the line.
  for (int32_t target : {0, 100000, -100000}) {
    LineTiming.Target68k = target;
    LineTiming.TargetZ80 = 228;
    SystemFlags.Z80State = 3;
    Main68kWriteByte(0xA11100, 1);
    Main68kWriteByte(0xA11100, 0);
    EXPECT_EQ(SystemFlags.Z80State & 2, 2);
  }
  LineTiming.Target68k = LineTiming.TargetZ80 = 0;
}

TEST(Z80Map, AddressSpace) {
  core_test::InitOnce();
  SelectMainMemoryMap(0);
  ResetZ80Bus();
  struct Case {
    const char* name;
    std::function<void()> act;
    std::function<uint32_t()> read;
    uint32_t expected;
  };
  const std::vector<Case> cases = {
      {"RAM repeats at 0x2000", [] { Z80WriteByte(0x0005, 0xA5); },
       [] { return Z80ReadByte(0x2005); }, 0xA5},
      {"RAM seen from the 68000 window", nullptr, [] { return Main68kReadByte(0xA02005); }, 0xA5},
      {"a word at 0x1FFF wraps its high byte to 0x0000", [] { Z80WriteWord(0x1FFF, 0xBBAA); },
       [] { return Z80ReadByte(0x0000); }, 0xBB},
      {"word reads are little-endian", nullptr, [] { return Z80ReadWord(0x1FFF); }, 0xBBAA},
      {"the bank register reads 0", nullptr, [] { return Z80ReadByte(0x6000); }, 0},
      {"bank base after reset", nullptr, [] { return Z80BankBase; }, 0xFF8000},
      {"one write of 0 shifts it down", [] { Z80WriteByte(0x6000, 0); }, [] { return Z80BankBase; },
       0x7F8000},
      {"nine writes of 1,0,0,0,0,0,0,0,1",
       [] {
         for (uint32_t b : {1, 0, 0, 0, 0, 0, 0, 0, 1}) Z80WriteByte(0x6000, b);
       },
       [] { return Z80BankBase; }, 0x808000},
      {"writes at 0x6100 are ignored", [] { Z80WriteByte(0x6100, 1); }, [] { return Z80BankBase; },
       0x808000},
      {"nine writes of 1",
       [] {
         for (int i = 0; i < 9; ++i) Z80WriteByte(0x60FF, 1);
       },
       [] { return Z80BankBase; }, 0xFF8000},
      {"the window shows the upper half of work RAM", [] { Z80WriteByte(0x8001, 0x3C); },
       [] { return Main68kReadByte(0xFF8001); }, 0x3C},
      {"window word reads: low byte first",
       [] {
         Main68kWriteByte(0xFF8010, 0x12);
         Main68kWriteByte(0xFF8011, 0x34);
       },
       [] { return Z80ReadWord(0x8010); }, 0x3412},
      {"window word writes: low byte first", [] { Z80WriteWord(0x8020, 0x5678); },
       [] { return Main68kReadWord(0xFF8020); }, 0x7856},
      {"a word read at 0x7F20 is 0", nullptr, [] { return Z80ReadWord(0x7F20); }, 0},
      {"the VDP data port reads 0 as a byte", nullptr, [] { return Z80ReadByte(0x7F00); }, 0},
  };
  for (const Case& c : cases) {
    if (c.act) c.act();
    EXPECT_EQ(c.read(), c.expected) << c.name;
  }
}

TEST(Z80Map, BusResetClearsRamAndBusFields) {
  core_test::InitOnce();
  Z80Ram[100] = 7;
  SystemFlags.Z80State = 7;
  Z80BankBase = 0;
  MainBusLatches.BusRequestLatch = 1;
  ResetZ80Bus();
  EXPECT_EQ(Z80Ram[100], 0);
  EXPECT_EQ(SystemFlags.Z80State, 1) << "only the enable bit stays";
  EXPECT_EQ(Z80BankBase, 0xFF8000u);
  EXPECT_EQ(MainBusLatches.BusRequestLatch, 0);
  EXPECT_EQ(LineTiming.BusRequestCycle, 0);
}

}  // namespace

namespace {

TEST_F(GenesisMap, PeeksReadWhatThe68000ReadsWithoutSideEffects) {
  Main68kWriteByte(0xA130F3, 9);  // a bank window in force
  Main68kWriteByte(0xA130F1, 1);  // SRAM mapped
  Main68kWriteWord(0x200010, 0xBEEF);
  Main68kWriteWord(0xFF0020, 0x1234);
  Z80Ram[0x10] = 0x5A;
  for (uint32_t a : {0x000300u, 0x080011u, 0x200010u, 0x200011u, 0x7FFFFEu, 0xFF0020u, 0xE00021u,
                     0x900000u, 0xA00010u, 0xA10001u, 0xA10006u, 0xA10009u}) {
    EXPECT_EQ(Main68kPeekByte(a), Main68kReadByte(a)) << std::hex << a;
    EXPECT_EQ(Main68kPeekWord(a & ~1u), Main68kReadWord(a & ~1u)) << std::hex << a;
  }
  ControllerPortBlock.LagFlag = 1;
  uint32_t pad = Main68kPeekByte(0xA10003);
  EXPECT_EQ(ControllerPortBlock.LagFlag, 1) << "a peek of a port does not clear the lag flag";
  EXPECT_EQ(pad, Main68kReadByte(0xA10003));
  uint32_t peeked = Main68kPeekWord(0xA11100);
  EXPECT_EQ(Main68kPeekWord(0xA11100), peeked) << "peeks do not flip the 0xA11100 toggle";
  EXPECT_EQ(Main68kReadWord(0xA11100), peeked) << "the peek shows what the next read returns";
  EXPECT_EQ(Main68kPeekWord(0xC00004), 0u) << "VDP ports are left to the VDP's own peeks";
  SystemFlags.Z80State = 1;
  EXPECT_EQ(Z80PeekByte(0x2010), 0x5Au);
  EXPECT_EQ(Z80PeekByte(0x8020), Main68kReadByte(0xFF8020));
}

TEST_F(GenesisMap, ALongWriteAtTheTopOfWorkRamNeverReachesTheRom) {
  // A long access at 0xFFFFFE arrives as two word accesses; the second wraps
  // to 0x000000, where CPU writes are dropped.
  uint32_t romWord = Main68kReadWord(0);
  Main68kWriteWord(0xFFFFFE, 0x1111);
  Main68kWriteWord(0x1000000, 0x2222);
  EXPECT_EQ(Main68kReadWord(0xFFFFFE), 0x1111u);
  EXPECT_EQ(Main68kReadWord(0), romWord);
  EXPECT_EQ(Main68kReadWord(0xFF0000), 0u);
}

TEST_F(GenesisMap, AnEmptyImageLeavesNoFetchRegion) {
  RomSize = 0;
  ResetMain68k(0);
  EXPECT_GT(Main68kFetchList[0].First, Main68kFetchList[0].Last)
      << "0..size-1 must not wrap round to everything";
  EXPECT_EQ(Main68kFetchList[1].First, 0xFF0000u);
}

}  // namespace

namespace {

// A state holds the bank register values, not the table slots: the windows
// they name come back once the values are restored into a freshly reset
// machine.
TEST_F(GenesisMap, BankWindowsComeBackFromTheirRegisterValues) {
  EXPECT_EQ(std::vector<uint8_t>(MainBusLatches.GenesisBankRegisters, MainBusLatches.GenesisBankRegisters + 8),
            (std::vector<uint8_t>{0, 1, 2, 3, 4, 5, 6, 7}))
      << "identity after a start";
  Main68kWriteByte(0xA130F3, 9);       // window 1: bank 9
  Main68kWriteWord(0xA130FE, 0x0D00);  // window 7: bank 13 (the word's high byte)
  Main68kWriteByte(0xA130F5, 28);      // window 2: work RAM
  Main68kWriteWord(0xFF0010, 0x5AA5);
  uint8_t saved[8];
  std::memcpy(saved, MainBusLatches.GenesisBankRegisters, sizeof saved);
  EXPECT_EQ(saved[1], 9);
  EXPECT_EQ(saved[7], 13);
  EXPECT_EQ(saved[2], 28);
  const uint32_t probes[] = {0x080010, 0x0FFFFF, 0x100010, 0x380300, 0x3FFFFE};
  std::vector<uint32_t> banked;
  for (uint32_t a : probes) banked.push_back(Main68kReadWord(a & ~1u) << 8 | Main68kReadByte(a));

  ResetGenesisSystem();  // the windows and the record return to the identity
  EXPECT_EQ(MainBusLatches.GenesisBankRegisters[1], 1);
  EXPECT_NE(Main68kReadByte(0x080010), banked[0] & 0xFF);
  Main68kWriteWord(0xFF0010, 0x5AA5);
  std::memcpy(MainBusLatches.GenesisBankRegisters, saved, sizeof saved);
  RestoreGenesisBankWindows();
  for (size_t i = 0; i < std::size(probes); ++i) {
    uint32_t a = probes[i];
    EXPECT_EQ(Main68kReadWord(a & ~1u) << 8 | Main68kReadByte(a), banked[i]) << std::hex << a;
  }

  // Values from a damaged state are brought into range; entry 0 names no window.
  MainBusLatches.GenesisBankRegisters[0] = 5;
  MainBusLatches.GenesisBankRegisters[3] = 0xE9;  // 0xE9 & 0x1F = 9
  RestoreGenesisBankWindows();
  EXPECT_EQ(MainBusLatches.GenesisBankRegisters[3], 9);
  EXPECT_EQ(MainBusLatches.GenesisBankRegisters[0], 0);
  EXPECT_EQ(Main68kReadByte(0x180010), Pattern(0x480010));
  EXPECT_EQ(Main68kReadByte(0x000301), Pattern(0x301)) << "window 0 keeps bank 0";

  // Another system's set is left alone.
  SelectMainMemoryMap(2);
  auto slot1 = Main68kBusMap.ByteReader(1);
  MainBusLatches.GenesisBankRegisters[1] = 20;
  RestoreGenesisBankWindows();
  EXPECT_EQ(Main68kBusMap.ByteReader(1), slot1);
  ResetGenesisSystem();
}

}  // namespace

namespace {

// The Z80's window reads what the 68000 bus reads at the same address, byte
// and word, whatever the slot holds, and follows the slot when its contents
// change (bank registers, save RAM mapping, patches, another system's set).
TEST_F(GenesisMap, Z80WindowReadsWhatThe68000BusReads) {
  auto compare = [](const char* what, uint32_t m) {
    Z80BankBase = m & 0xFF8000;
    const uint32_t z = 0x8000 | (m & 0x7FFF);
    EXPECT_EQ(Z80ReadByte(z), Main68kReadByte(m) & 0xFF) << what << " byte at 0x" << std::hex << m;
    const uint32_t word = (Main68kReadByte(m) & 0xFF) | (Main68kReadByte(m + 1) & 0xFF) << 8;
    EXPECT_EQ(Z80ReadWord(z), word) << what << " word at 0x" << std::hex << m;
  };
  const uint32_t roms[] = {0x000301, 0x07FFFF, 0x080010, 0x1FFFFE, 0x280300, 0x3FFFFE, 0x7FFFFF};
  for (uint32_t m : roms) compare("ROM", m);
  compare("ROM again (same bank twice)", 0x000302);
  Main68kWriteByte(0xA130F3, 9);  // window 1: bank 9, the slot read before
  compare("window 1 on bank 9", 0x080010);
  EXPECT_EQ(Z80ReadByte(0x8010), Pattern(0x480010));
  Main68kWriteByte(0xFF0010, 0x5A);
  Main68kWriteByte(0xA130F5, 28);  // window 2: work RAM
  compare("window 2 on work RAM", 0x100010);
  Main68kWriteByte(0xA130F7, 16);  // window 3: unmapped
  compare("window 3 unmapped", 0x180300);
  compare("work RAM", 0xFF0010);
  compare("work RAM top", 0xFFFFFF);
  compare("unmapped", 0x800010);
  compare("unmapped above the I/O", 0xB00000);
  compare("version register", 0xA10001);
  compare("VDP counter", 0xC00008);
  compare("save RAM unmapped: bank 4", 0x200301);
  Main68kWriteByte(0xA130F1, 1);
  Main68kWriteByte(0x200001, 0x77);
  compare("save RAM mapped", 0x200001);
  Main68kWriteByte(0xA130F1, 0);
  compare("save RAM unmapped again", 0x200001);
  compare("bank 0 before a patch", 0x000401);
  Main68kWriteByteHooked(0x000401, 0xC3);
  compare("bank 0 after a patch", 0x000401);
  EXPECT_EQ(Z80ReadByte(0x8401), 0xC3u);
  for (uint32_t system : {1u, 2u}) {
    SelectMainMemoryMap(system);
    for (uint32_t m : {0x000301u, 0x080010u, 0x200301u, 0x400301u, 0x880301u, 0x900301u})
      compare(system == 1 ? "32X set" : "CD set", m);
  }
  ResetGenesisSystem();
  compare("back on the Genesis set", 0x000301);
}

// The catch-up run inside a bus request executes Z80 code from within the
// 68000's write; that code may reach the reset and bus-request registers
// through its window and so act on the Z80 that is running.
TEST_F(GenesisMap, Z80CodeReachesTheBusRegistersDuringTheCatchUp) {
  struct Case {
    const char* name;
    uint8_t registerPage;  // Z80 0x9100 is 0xA11100, 0x9200 is 0xA11200
    int stateAfter;
    bool endsAtRequestPoint;  // a release moves the running Z80's time instead
  };
  for (const Case& c : {Case{"the Z80 holds itself in reset", 0x92, 1 | 4, true},
                        Case{"the Z80 releases its own bus", 0x91, 1 | 2, false}}) {
    SCOPED_TRACE(c.name);
    ResetGenesisSystem();
    const uint8_t program[] = {0x3E, 0x00,                  // LD A,0
                               0x32, 0x00, c.registerPage,  // LD (9x00h),A
                               0x18, 0xFE};                 // JR $
    std::memcpy(Z80Ram, program, sizeof program);
    Z80BankBase = 0xA10000;
    Z80ClearOdometer(&MainZ80);
    SystemFlags.Z80State = 3;
    LineTiming.Target68k = 488;
    LineTiming.TargetZ80 = 228;
    M68kAddCycles(400);  // 88 68000 cycles left in the line: 41 Z80 cycles
    Main68kWriteByte(0xA11100, 1);
    EXPECT_EQ(SystemFlags.Z80State, c.stateAfter);
    EXPECT_GE(Z80ReadOdometer(&MainZ80), 228u - 41);
    if (c.endsAtRequestPoint) {
      EXPECT_LT(Z80ReadOdometer(&MainZ80), 228u - 41 + 20) << "the run ends at the request point";
    }
    EXPECT_GE(Z80GetPc(&MainZ80), 0);
    EXPECT_LE(Z80GetPc(&MainZ80), 7) << "the Z80 stays inside its program";
    LineTiming.Target68k = LineTiming.TargetZ80 = 0;
  }
  ResetGenesisSystem();
}

}  // namespace
