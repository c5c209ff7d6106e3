// What the main bus and the Z80 map hand to the VDP, the PSG, the YM2612 and
// the Z80, seen through the fakes; the Z80 catch-up at a bus request; the
// patch-code path; the Z80 page tables.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/cpu_install.h"
#include "core/main_bus.h"
#include "core/memory.h"
#include "core/services.h"
#include "core/system.h"
#include "core/tables.h"
#include "mars/mars.h"
#include "core/z80_map.h"
#include "fakes/trace.h"
#include "video/vdp/vdp.h"

// These read back the handlers and fetch pointers installed for a Z80 page. A page is the high
// byte of the address, so 0x40 covers 0x4000 to 0x40FF.
Z80ReadHandler FakeZ80PageReadByte(uint32_t page);
Z80WriteHandler FakeZ80PageWriteByte(uint32_t page);
Z80ReadHandler FakeZ80PageReadWord(uint32_t page);
Z80WriteHandler FakeZ80PageWriteWord(uint32_t page);
uint8_t* FakeZ80PageFetch(uint32_t page);

namespace {

struct Case {
  const char* name;
  std::function<uint32_t()> access;  // returns the value read (0 for writes)
  std::vector<std::string> events;   // what the neighbours see, in order
  // Writes and reads that yield 0 can leave this out.
  uint32_t value = 0;
};

// A case's access that writes `data` at `address` through `write`.
std::function<uint32_t()> Write(void (*write)(uint32_t, uint32_t), uint32_t address, uint32_t data) {
  // Captured by value, because the access runs later in RunCases, when the parameters of Write are
  // gone.
  return [=] {
    write(address, data);
    return 0u;
  };
}

// The cases run in list order on one machine and nothing is reset between them, so an earlier case
// can set the state a later one relies on.
void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // Emptied for each case, so the trace holds just the events of its own access.
    fake::Trace.clear();
    uint32_t v = c.access();
    EXPECT_EQ(fake::Trace, c.events) << c.name;
    EXPECT_EQ(v, c.value) << c.name;
  }
}

class BusRouting : public ::testing::Test {
 protected:
  // The fakes are reset first, since the values set below would otherwise be at risk of being
  // overwritten. Tables, Z80 map and main map are then built anew, so each test starts from the
  // same routing.
  void SetUp() override {
    fake::Reset();
    BuildStartupTables();
    InitZ80Map();
    SelectMainMemoryMap(0);
    SystemFlags.Z80State = 1;  // the 68000 holds the Z80's bus
    // Only these kinds of event are recorded, so calls to other neighbours don't appear in the
    // expected lists.
    fake::Record = {"vdp", "psg", "ym", "z80", "hook", "patch"};
    // The two status bytes differ, 0x34 and 0x88, so a case can tell which half it was given.
    fake::StatusRead = 0x3400 | 0x0088;
    // A patch code is active: every write asks the filter.
    PatchCodeCount = 1;
  }
  // The count is global and would make later tests ask the filter.
  void TearDown() override { PatchCodeCount = 0; }
};

TEST_F(BusRouting, VdpAndPsgPortsFromThe68000) {
  // Each write here ends with the patch filter, told the address and the size in bytes, even when
  // no device takes the write. Devices come first and get data cut to the access width: 0x1AB
  // arrives as AB and 0x12345 as 2345. Reads never ask the filter.
  RunCases({
      {"data port byte read", [] { return Main68kReadByte(0xC00001); }, {}, 0},
      {"data port word read", [] { return Main68kReadWord(0xC00002); }, {"vdp data read"}, 0xD00D},
      {"status high byte", [] { return Main68kReadByte(0xC00004); }, {"vdp status"}, 0x34},
      {"status low byte", [] { return Main68kReadByte(0xC00007); }, {"vdp status"}, 0x88},
      {"status word", [] { return Main68kReadWord(0xC00006); }, {"vdp status"}, 0x3488},
      {"V counter", [] { return Main68kReadByte(0xC00008); }, {"vdp hv"}, 0x12},
      {"H counter", [] { return Main68kReadByte(0xC00009); }, {"vdp h"}, 0x34},
      {"HV word: V first", [] { return Main68kReadWord(0xC00008); }, {"vdp hv", "vdp h"}, 0x1234},
      {"no mirror at 0xC0000A", [] { return Main68kReadWord(0xC0000A); }, {}, 0},
      {"no mirror at 0xC00020", [] { return Main68kReadWord(0xC00020); }, {}, 0},
      {"data byte write",
       Write(Main68kWriteByte, 0xC00001, 0x1AB),
       {"vdp data byte AB", "patch filter C00001 1"}},
      {"data word write",
       Write(Main68kWriteWord, 0xC00000, 0x12345),
       {"vdp data word 2345", "patch filter C00000 2"}},
      {"control word write",
       Write(Main68kWriteWord, 0xC00006, 0x8144),
       {"vdp control 8144", "patch filter C00006 2"}},
      {"control byte write is dropped",
       Write(Main68kWriteByte, 0xC00004, 0x81),
       {"patch filter C00004 1"}},
      {"PSG byte",
       Write(Main68kWriteByte, 0xC00011, 0x9F),
       {"psg write 9F", "patch filter C00011 1"}},
      {"no PSG at 0xC00013", Write(Main68kWriteByte, 0xC00013, 0x9F), {"patch filter C00013 1"}},
      {"no PSG word", Write(Main68kWriteWord, 0xC00010, 0x9F), {"patch filter C00010 2"}},
      {"no VDP mirror at 0xC80000",
       Write(Main68kWriteWord, 0xC80004, 0x8144),
       {"patch filter C80004 2"}},
  });
}

TEST_F(BusRouting, Z80SideThroughThe68000Window) {
  // The last four cases are one sequence and must keep their order. Writing 0 to 0xA11200 resets
  // both chips, the YM2612 read then returns 0 without reaching the chip, and writing 1 releases
  // the reset. Word reads of the VDP status depend on the address: odd gives 0x3488, even gives
  // the high byte twice, 0x3434.
  RunCases({
      {"YM2612 status", [] { return Main68kReadByte(0xA04001); }, {"ym status 1"}, 0x81},
      {"YM2612 port write",
       Write(Main68kWriteByte, 0xA04002, 0x2B),
       {"ym write 2 2B", "patch filter A04002 1"}},
      {"PSG through the window",
       Write(Main68kWriteByte, 0xA07F11, 0x90),
       {"psg write 90", "patch filter A07F11 1"}},
      {"VDP status word, odd address",
       [] { return Main68kReadWord(0xA07F05); },
       {"vdp status"},
       0x3488},
      {"VDP status word, even address: high byte twice",
       [] { return Main68kReadWord(0xA07F04); },
       {"vdp status"},
       0x3434},
      {"Z80 reset and YM2612 reset",
       Write(Main68kWriteByte, 0xA11200, 0),
       {"z80 reset", "ym reset", "patch filter A11200 1"}},
      {"nothing while held in reset", [] { return Main68kReadByte(0xA04000); }, {}, 0},
      {"release", Write(Main68kWriteByte, 0xA11200, 1), {"patch filter A11200 1"}},
      {"0xA11201 is ignored", Write(Main68kWriteByte, 0xA11201, 0), {"patch filter A11201 1"}},
  });
}

TEST_F(BusRouting, Z80MapPorts) {
  // The Z80 stores words low byte first, so 0x2B22 sends 22 to port 0 and then 2B to port 1. Ports
  // come from the low two address bits: 0x5FFD is port 1. A patch code is active, yet only the
  // write through the bank window asks the filter, with the 68000 address it lands on: 0x8001
  // becomes FF8001.
  RunCases({
      {"a word write reaches the address, then the data port",
       Write(Z80WriteWord, 0x4000, 0x2B22),
       {"ym write 0 22", "ym write 1 2B"}},
      {"YM2612 ports repeat every 4 bytes", Write(Z80WriteByte, 0x5FFD, 0x11), {"ym write 1 11"}},
      {"status at 0x4003", [] { return Z80ReadByte(0x4003); }, {"ym status 3"}, 0x83},
      {"status word", [] { return Z80ReadWord(0x4001); }, {"ym status 1"}, 0x81},
      {"VDP status", [] { return Z80ReadByte(0x7F05); }, {"vdp status"}, 0x88},
      {"V counter", [] { return Z80ReadByte(0x7F08); }, {"vdp hv"}, 0x12},
      {"HV word", [] { return Z80ReadWord(0x7F08); }, {"vdp hv", "vdp h"}, 0x1234},
      {"control port writes are ignored", Write(Z80WriteByte, 0x7F04, 0x81), {}},
      {"PSG at 0x7F11", Write(Z80WriteByte, 0x7F11, 0x9F), {"psg write 9F"}},
      {"no PSG at 0x7F13", Write(Z80WriteByte, 0x7F13, 0x9F), {}},
      {"VDP data byte", Write(Z80WriteByte, 0x7F02, 0x55), {"vdp data byte 55"}},
      {"VDP data word", Write(Z80WriteWord, 0x7F00, 0x1234), {"vdp data word 1234"}},
      {"window writes re-apply patch codes, without 68000 hooks",
       Write(Z80WriteByte, 0x8001, 0x3C),
       {"patch filter FF8001 1"}},
  });
}

TEST_F(BusRouting, WithoutAnActivePatchCodeNoWriteAsksTheFilter) {
  // Overrides the count of 1 from SetUp, so writes that would otherwise trace a filter call must
  // now leave the trace empty.
  PatchCodeCount = 0;
  RunCases({
      {"RAM byte", Write(Main68kWriteByte, 0xFF1235, 0x12), {}},
      {"RAM word", Write(Main68kWriteWord, 0xFF1234, 0x1234), {}},
      {"no PSG at 0xC00013", Write(Main68kWriteByte, 0xC00013, 0x9F), {}},
      {"Z80 window byte", Write(Z80WriteByte, 0x8001, 0x3C), {}},
  });
}

TEST_F(BusRouting, PatchWritesFireTheWriteHookFirst) {
  // The hook sees the full address and the value before it is cut to a byte. The filter isn't
  // asked here although a patch code is active.
  RunCases({
      {"hooked write into the ROM",
       Write(Main68kWriteByteHooked, 0x01000100, 0x1F2),
       {"hook write byte 1000100 pc 0 value 1F2"}},
  });
  // 0x1F2 is stored as F2. The ROM buffer keeps words in host order, so byte 0x100 sits at index
  // 0x101.
  EXPECT_EQ(RomBuffer[0x101], 0xF2);
}

TEST_F(BusRouting, Z80CatchesUpToTheRequestPoint) {
  // The Z80 runs to targetZ80 less the table entry for the 68000 cycles still to go, target68k -
  // odometer. A negative distance counts as 0, giving the full 228 in the third row. A distance
  // beyond the table takes off one line of 228 cycles: 900 - 228 = 672.
  struct Point {
    const char* name;
    int32_t target68k, targetZ80;
    uint32_t odometer;
    std::string request, release;  // the Z80 calls
  };
  const Point points[] = {
      {"inside the line", 488, 228, 100, "z80 exec 47",
       "z80 set 47"},  // 228 - table[388] = 228 - 181
      {"at the target", 976, 456, 976, "z80 exec 456", "z80 set 456"},
      {"past the target: table index below 0", 488, 228, 600, "z80 exec 228", "z80 set 228"},
      {"far behind: index above 511, point kept in the line", 2000, 900, 0, "z80 exec 672",
       "z80 set 672"},
  };
  for (const Point& p : points) {
    LineTiming.Target68k = p.target68k;
    LineTiming.TargetZ80 = p.targetZ80;
    fake::Odometer68k = p.odometer;
    // State 3 has the Z80 running, unlike the 1 from SetUp; without it the request would run
    // nothing, as the check after the loop shows.
    SystemFlags.Z80State = 3;
    fake::Trace.clear();
    // The request runs the Z80 up to the point, and the release sets its cycle count from the same
    // calculation. The fake odometer doesn't move in between, so both give the same number.
    Main68kWriteByte(0xA11100, 1);
    Main68kWriteByte(0xA11100, 0);
    std::vector<std::string> expected = {p.request, "patch filter A11100 1", p.release,
                                         "patch filter A11100 1"};
    EXPECT_EQ(fake::Trace, expected) << p.name;
  }
  // A request while the 68000 already holds the bus runs nothing.
  SystemFlags.Z80State = 1;
  fake::Trace.clear();
  Main68kWriteByte(0xA11100, 1);
  EXPECT_EQ(fake::Trace, std::vector<std::string>{"patch filter A11100 1"});
  // The targets are globals and go back to zero for the tests that follow.
  LineTiming.Target68k = LineTiming.TargetZ80 = 0;
}

TEST_F(BusRouting, Z80PageTables) {
  struct Range {
    uint32_t first, last;
    Z80ReadHandler rb, rw;
    Z80WriteHandler wb, ww;
  };
  // The ranges cover all 256 pages without a gap. The bank register uses one handler for byte and
  // word writes alike.
  const Range ranges[] = {
      {0x00, 0x3F, Z80RamReadByte, Z80RamReadWord, Z80RamWriteByte, Z80RamWriteWord},
      {0x40, 0x5F, Z80YmReadByte, Z80YmReadWord, Z80YmWriteByte, Z80YmWriteWord},
      {0x60, 0x6F, Z80BankRegReadByte, Z80BankRegReadWord, Z80BankRegWrite, Z80BankRegWrite},
      {0x70, 0x7F, Z80VdpReadByte, Z80VdpReadWord, Z80VdpWriteByte, Z80VdpWriteWord},
      {0x80, 0xFF, Z80BankReadByte, Z80BankReadWord, Z80BankWriteByte, Z80BankWriteWord},
  };
  for (const Range& r : ranges)
    for (uint32_t p = r.first; p <= r.last; ++p) {
      EXPECT_EQ(FakeZ80PageReadByte(p), r.rb) << p;
      EXPECT_EQ(FakeZ80PageReadWord(p), r.rw) << p;
      EXPECT_EQ(FakeZ80PageWriteByte(p), r.wb) << p;
      EXPECT_EQ(FakeZ80PageWriteWord(p), r.ww) << p;
    }
  EXPECT_EQ(FakeZ80PageFetch(0x00), Z80Ram);
  // Z80 RAM is 0x2000 bytes, or 32 pages, and repeats once: pages 0x1F and 0x3F both fetch from
  // offset 0x1F00.
  EXPECT_EQ(FakeZ80PageFetch(0x1F), Z80Ram + 0x1F00);
  EXPECT_EQ(FakeZ80PageFetch(0x20), Z80Ram) << "0x2000 fetches Z80 RAM byte 0";
  EXPECT_EQ(FakeZ80PageFetch(0x3F), Z80Ram + 0x1F00);
  EXPECT_EQ(FakeZ80PageFetch(0x40), nullptr) << "no code runs outside Z80 RAM";
  EXPECT_EQ(FakeZ80PageFetch(0x80), nullptr);
}

TEST_F(BusRouting, SelectMainMemoryMapTakesTheLowByte) {
  struct Case {
    uint32_t system;
    bool genesis;
  };
  // 0x100 has a low byte of 0 and so selects the Genesis map, just as 0 does.
  for (const Case& c :
       {Case{0, true}, Case{0x100, true}, Case{2, false}, Case{7, false}, Case{0xFF, false}}) {
    SelectMainMemoryMap(c.system);
    // A slot spans 0x80000 bytes, so slot 24 starts at 0xC00000, where the VDP ports are.
    EXPECT_EQ(Main68kBusMap.ByteReader(24) == GenesisHandlerSet.Read[24].Byte, c.genesis)
        << c.system;
    EXPECT_EQ(Main68kBusMap.PatchWriteByte[0] == GenesisHandlerSet.PatchWriteByte[0], c.genesis)
        << c.system;
  }
  SelectMainMemoryMap(1);
  // 0x780000 / 0x80000 = 15, so this is the slot the byte read below goes through.
  EXPECT_EQ(Main68kBusMap.ByteReader(15), MarsHandlerSet.Read[12].Byte)
      << "0x780000 reads as unmapped";
  EXPECT_EQ(Main68kReadByte(0x780000), 0u);
  // The map is global, so the Genesis one is selected again before leaving.
  SelectMainMemoryMap(0);
}

}  // namespace
