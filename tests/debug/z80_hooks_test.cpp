// The Z80's data accesses on the console's map reach the hook consumers:
// every read once, with its address and size, whatever it reaches (RAM, its
// mirror, the window on 68000 space, the stack), and every write into Z80
// RAM once, as its RAM offset; writes elsewhere (the window, the sound chip,
// the bank register) are not reported.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/memory.h"
#include "core/z80_map.h"
#include "cpu/z80/z80.h"
#include "debug/hooks.h"
#include "machine.h"

namespace {

struct Access {
  char kind;  // 'r' read, 'w' write
  uint32_t address, size;
  bool operator==(const Access&) const = default;
};
std::vector<Access> gAccesses;
int gExecs = 0;

void Listen(CpuHookEvent e, uint32_t address, uint32_t size) {
  if (e == CpuHookEvent::kExec) {
    ++gExecs;
    return;
  }
  const bool write = e == CpuHookEvent::kWriteByte || e == CpuHookEvent::kWriteWord;
  gAccesses.push_back({write ? 'w' : 'r', address, size});
}

void PrintTo(const Access& a, std::ostream* os) {
  *os << a.kind << " " << std::hex << a.address << " size " << a.size;
}

class Z80Hooks : public ::testing::Test {
 protected:
  void SetUp() override {
    debug_test::StartCartridge();
    gAccesses.clear();
    gExecs = 0;
  }
  void TearDown() override { SetZ80HookListener(HookConsumer::kDebugger, nullptr); }

  // Places the program at 0 and runs it from a reset until its HALT.
  void RunProgram(const std::vector<uint8_t>& program) {
    std::memset(Z80Ram, 0, sizeof Z80Ram);
    std::memcpy(Z80Ram, program.data(), program.size());
    Z80Reset(&MainZ80);
    Z80ClearOdometer(&MainZ80);
    Z80BankBase = 0xFF0000;  // the window shows 68000 work RAM
    Z80Exec(&MainZ80, 2000);
  }
};

const std::vector<uint8_t> kProgram = {
    0x31, 0x00, 0x20,  // LD SP,$2000
    0x3E, 0x5A,        // LD A,$5A
    0x32, 0x00, 0x10,  // LD ($1000),A       RAM
    0x21, 0x00, 0x11,  // LD HL,$1100
    0x7E,              // LD A,(HL)
    0xC5,              // PUSH BC            stack in RAM
    0xD1,              // POP DE
    0x21, 0x00, 0x12,  // LD HL,$1200
    0x11, 0x00, 0x13,  // LD DE,$1300
    0x01, 0x02, 0x00,  // LD BC,2
    0xED, 0xB0,        // LDIR               read, write, read, write
    0x3E, 0xA5,        // LD A,$A5
    0x32, 0x10, 0x80,  // LD ($8010),A       the window on 68000 space
    0x3A, 0x20, 0x80,  // LD A,($8020)
    0x32, 0x00, 0x30,  // LD ($3000),A       the RAM mirror
    0x31, 0x00, 0x90,  // LD SP,$9000
    0xC5,              // PUSH BC            stack in the window
    0xF1,              // POP AF
    0x76,              // HALT
};

TEST_F(Z80Hooks, EveryReadAndEveryRamWriteReachTheListenerOnce) {
  SetZ80HookListener(HookConsumer::kDebugger, Listen);
  Main68kRam[0x0020 ^ 1] = 0x77;  // 68000 address $FF0020 (host word layout)
  RunProgram(kProgram);
  const std::vector<Access> expected = {
      {'w', 0x1000, 1},                                                      // LD ($1000),A
      {'r', 0x1100, 1},                                                      // LD A,(HL)
      {'w', 0x1FFE, 2},                                                      // PUSH BC
      {'r', 0x1FFE, 2},                                                      // POP DE
      {'r', 0x1200, 1}, {'w', 0x1300, 1}, {'r', 0x1201, 1}, {'w', 0x1301, 1},  // LDIR
      {'r', 0x8020, 1},                                                      // out of it
      {'w', 0x1000, 1},                                                      // the mirror: the RAM offset
      {'r', 0x8FFE, 2},                                                      // POP AF
  };
  EXPECT_EQ(gAccesses, expected);
  EXPECT_EQ(gExecs, 19);  // one per instruction, the repeated LDIR once
  // The accesses took place.
  EXPECT_EQ(Main68kRam[0x0010 ^ 1], 0xA5);
  EXPECT_EQ(Z80Ram[0x1000], 0x77);
  EXPECT_TRUE(MainZ80.Status & kZ80Halted);
}

TEST_F(Z80Hooks, NothingIsReportedWithoutAListener) {
  SetZ80HookListener(HookConsumer::kDebugger, Listen);
  SetZ80HookListener(HookConsumer::kDebugger, nullptr);
  EXPECT_FALSE(::Z80Hooks.Active);
  Main68kRam[0x0020 ^ 1] = 0x77;
  RunProgram(kProgram);
  EXPECT_TRUE(gAccesses.empty());
  EXPECT_EQ(gExecs, 0);
  EXPECT_EQ(Main68kRam[0x0010 ^ 1], 0xA5);
  EXPECT_EQ(Z80Ram[0x1000], 0x77);
}

}  // namespace
