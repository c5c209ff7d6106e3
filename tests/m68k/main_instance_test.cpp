// The main instance: the direct work-RAM path, its edges, and the interface
// that the machine uses.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "core/memory.h"
#include "cpu/m68k/m68k.h"
#include "cpu/hooks.h"
#include "tests/m68k/main_instance.h"

namespace {

using m68k_test::RomPoke16;

class MainInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    M68kContext c{};
    c.Sr = 0x2700;
    c.A[7] = 0xFFFF00;
    c.Pc = 0x200;
    m68k_test::StartMainInstance(c);
    // Something listens, so the instance fills its record.
    Main68kHooks = {true, {}, [](CpuHookEvent) {}};
  }
  void TearDown() override { Main68kHooks = {}; }
  static void Code(std::initializer_list<uint32_t> words) { m68k_test::RomCode(0x200, words); }
  static M68kContext State() {
    M68kContext c;
    M68kGetState(&c);
    return c;
  }
};

TEST_F(MainInstance, ByteReadsOfWorkRamMirrors) {
  Main68kRam[0] = 0x5A;  // host byte 0 = the byte at address 1
  Code({0x1039, 0x00FF, 0x0001,    // MOVE.B (0xFF0001).L,D0
        0x1239, 0x00E0, 0x0001});  // MOVE.B (0xE00001).L,D1
  M68kRun(32);  // the two instructions
  const M68kContext c = State();
  EXPECT_EQ(c.D[0] & 0xFF, 0x5Au);
  EXPECT_EQ(c.D[1] & 0xFF, 0x5Au);
  EXPECT_EQ(Main68kHooks.Record.AccessAddress, 0xE00001u);
  EXPECT_EQ(Main68kHooks.Record.Pc, 0x20Au);  // the address word's low half
}

TEST_F(MainInstance, LongAtTheTopOfWorkRam) {
  Main68kRam[0xFFFE] = 0x34, Main68kRam[0xFFFF] = 0x12;  // word 0xFFFE = 0x1234 (host order)
  RomPoke16(0, 0xABCD);
  Code({0x2039, 0x00FF, 0xFFFE,   // MOVE.L (0xFFFFFE).L,D0
        0x23C1, 0x00FF, 0xFFFE});  // MOVE.L D1,(0xFFFFFE).L
  M68kContext c = State();
  c.D[1] = 0x55667788;
  M68kSetState(&c);
  M68kRun(1);
  EXPECT_EQ(State().D[0], 0x1234ABCDu);
  EXPECT_EQ(Main68kHooks.Record.AccessAddress, 0xFFFFFEu);
  M68kRun(M68kReadOdometer() + 1);
  // The high word lands in work RAM; the low word goes to address 0 (ROM, dropped).
  EXPECT_EQ(Main68kRam[0xFFFE] | Main68kRam[0xFFFF] << 8, 0x5566);
  EXPECT_EQ(RomBuffer[1] << 8 | RomBuffer[0], 0xABCD);
}

// Longs inside work RAM and its mirrors: the high word at the lower address
// both ways, the neighbouring words untouched, the hook's value the long read.
TEST_F(MainInstance, LongsInsideWorkRamAndItsMirrors) {
  const struct {
    uint32_t address;
  } cases[] = {{0xFF0000}, {0xFF1232}, {0xFFFFFC}, {0xE00000}, {0xE5FFFA}, {0xFE8002}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.address);
    SetUp();
    const uint32_t i = k.address & 0xFFFF;
    const uint8_t bytes[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};  // host order
    std::memcpy(&Main68kRam[i > 0 ? i - 2 : i], bytes, 8);
    // MOVE.L (addr).L,D0 ; MOVE.L D1,(addr).L
    Code({0x2039, k.address >> 16, k.address & 0xFFFF, 0x23C1, k.address >> 16, k.address & 0xFFFF});
    M68kContext c = State();
    c.D[1] = 0xA1B2C3D4;
    M68kSetState(&c);
    M68kRun(1);
    const uint32_t b = i > 0 ? 2 : 0;  // where the long's bytes start in `bytes`
    const uint32_t hi = bytes[b + 1] << 8 | bytes[b], lo = bytes[b + 3] << 8 | bytes[b + 2];
    EXPECT_EQ(State().D[0], hi << 16 | lo);
    EXPECT_EQ(Main68kHooks.Record.Value, hi << 16 | lo);
    M68kRun(M68kReadOdometer() + 1);
    EXPECT_EQ(Main68kRam[i] | Main68kRam[i + 1] << 8, 0xA1B2);
    EXPECT_EQ(Main68kRam[i + 2] | Main68kRam[i + 3] << 8, 0xC3D4);
    if (i > 0) {
      EXPECT_EQ(Main68kRam[i - 2] | Main68kRam[i - 1] << 8, 0x2211);
    }
    if (i + 4 <= 0xFFFE) {
      EXPECT_EQ(Main68kRam[i + 4] | Main68kRam[i + 5] << 8, 0x6655 + (i > 0 ? 0x2222 : 0));
    }
    EXPECT_EQ(Main68kHooks.Record.Value, 0xA1B2C3D4u);
  }
}

TEST_F(MainInstance, OddWordAccessStaysInsideWorkRam) {
  Main68kRam[0xFFFE] = 0x22, Main68kRam[0xFFFF] = 0x11;
  Code({0x3039, 0x00FF, 0xFFFF,   // MOVE.W (0xFFFFFF).L,D0
        0x33C0, 0x00FF, 0xFFFF});  // MOVE.W D0,(0xFFFFFF).L
  M68kRun(1);
  EXPECT_EQ(State().D[0] & 0xFFFF, 0x1122u);
  M68kRun(M68kReadOdometer() + 1);
  EXPECT_EQ(Main68kRam[0xFFFE] | Main68kRam[0xFFFF] << 8, 0x1122);
}

TEST_F(MainInstance, CodeRunsFromWorkRamAndThePendingByteIsShared) {
  // MOVE.L D0,-(A7) at 0xFF0000 (host word order).
  Main68kRam[0] = 0x00, Main68kRam[1] = 0x2F;
  M68kContext c = State();
  c.Pc = 0xFF0000;
  c.D[0] = 0xCAFEBABE;
  M68kSetState(&c);
  M68kRun(1);
  c = State();
  EXPECT_EQ(c.A[7], 0xFFFEFCu);
  EXPECT_EQ(Main68kRam[0xFEFC] | Main68kRam[0xFEFD] << 8, 0xCAFE);
  EXPECT_EQ(Main68kRam[0xFEFE] | Main68kRam[0xFEFF] << 8, 0xBABE);
  M68kSetIrq(5, -1);
  EXPECT_EQ(M68kMainInterruptByte(), 5);
  M68kMainInterruptByte() = 0;
  EXPECT_EQ(State().Interrupts[0], 0);
}

TEST_F(MainInstance, OdometerAndPcOutsideARun) {
  M68kAddCycles(100);
  EXPECT_EQ(M68kReadOdometer(), 100u);
  EXPECT_EQ(M68kOdometerControl(0), 100u);
  EXPECT_EQ(M68kOdometerControl(1), 100u);
  EXPECT_EQ(M68kReadOdometer(), 0u);
  EXPECT_EQ(M68kReadPc(), 0x200u);
  EXPECT_EQ(M68kEndSlice(), 0u);
  EXPECT_EQ(M68kStateSize(), sizeof(M68kContext));
  EXPECT_EQ(M68kFetchWord(0xFF0000), 0u);
  EXPECT_EQ(M68kFetchWord(0x800000), 0xFFFFFFFFu);
}

TEST_F(MainInstance, ResetReadsTheVectorsFromTheCartridge) {
  RomPoke16(0, 0x00FF), RomPoke16(2, 0xFE00), RomPoke16(4, 0x0000), RomPoke16(6, 0x0200);
  M68kSetIrq(3, -1);
  EXPECT_EQ(M68kReset(), 0u);
  const M68kContext c = State();
  EXPECT_EQ(c.A[7], 0xFFFE00u);
  EXPECT_EQ(c.Pc, 0x200u);
  EXPECT_EQ(c.Sr, 0x2700u);
  EXPECT_EQ(c.Interrupts[0], 0);
}

}  // namespace
