// The main instance: the direct work-RAM path, its edges, and the interface
// that the machine uses.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "core/memory.h"
#include "cpu/m68k/m68k.h"
#include "core/main_bus.h"
#include "cpu/hooks.h"
#include "cpu/m68k/core.h"
#include "support/case_name.h"
#include "tests/m68k/main_instance.h"
#include "video/vdp/vdp.h"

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

// The run loop's requests (an SR write, RESET without a callback, a fetch
// fault) and an interrupt that an SR write lets in: the same ends, times and
// run results with nothing listening as with an exec listener (which hears
// every instruction), and the times expected.
struct RequestCase {
  const char* name;
  uint32_t pc;                          // where the code starts
  std::initializer_list<uint32_t> code;
  uint32_t irq;                         // level requested before the run (0: none)
  uint32_t target;                      // the run's target
  uint32_t result;                      // its result
  uint32_t odometer, endPc, execs;      // after it
  uint32_t nextResult;                  // a second run's result (target + 100)
};

const RequestCase kRequestCases[] = {
    // MOVE.W #$1234,D0 (8); MOVE.W D0,$FF0010 (16); MOVE.W $FF0010,D1 (16)
    {"plain", 0x200, {0x303C, 0x1234, 0x33C0, 0x00FF, 0x0010, 0x3239, 0x00FF, 0x0010}, 0, 40,
     M68K_RUN_SLICE_OUT, 40, 0x210, 3, M68K_RUN_SLICE_OUT},
    // MOVE #$2000,SR (16) lets level 4 in (44); two NOPs at its handler.
    {"sr_write_takes_the_pending_level", 0x200, {0x46FC, 0x2000, 0x4E71}, 4, 68, M68K_RUN_SLICE_OUT, 68,
     0x304, 3, M68K_RUN_SLICE_OUT},
    // MOVE #$2700,SR as the slice's last instruction, and with a cycle left.
    {"sr_write_ends_the_slice", 0x200, {0x46FC, 0x2700, 0x4E71, 0x4E71}, 0, 16, M68K_RUN_SLICE_OUT, 16, 0x204,
     1, M68K_RUN_SLICE_OUT},
    {"sr_write_then_one_more", 0x200, {0x46FC, 0x2700, 0x4E71, 0x4E71}, 0, 17, M68K_RUN_SLICE_OUT, 20, 0x206, 2,
     M68K_RUN_SLICE_OUT},
    // NOP; RESET: the run ends at the RESET, its address the result.
    {"reset_without_callback", 0x200, {0x4E71, 0x4E70, 0x4E71}, 0, 100, 0x202, 4, 0x202, 2, 0x202},
    // Two NOPs at the end of the cartridge window, then no code to fetch.
    {"fetch_fault_after_the_window", 0x3FFFFC, {0x4E71, 0x4E71}, 0, 100, M68K_RUN_SLICE_OUT, 8, 0x400000, 2,
     M68K_RUN_FETCH_FAULT},
};

class MainRunRequests : public ::testing::TestWithParam<RequestCase> {
 protected:
  static inline uint32_t execs_ = 0;
  struct Outcome {
    uint32_t result, nextResult, execs;
    uint32_t leftBehind;  // a request or parked cycles left after the run (none may be)
    m68k_test::RunEnd end;
  };
  static Outcome RunOnce(const RequestCase& k, bool listen) {
    M68kContext c{};
    c.Sr = 0x2700;
    c.A[7] = 0xFFFF00;
    c.Pc = k.pc;
    m68k_test::StartMainInstance(c);
    M68kForgetShortcutRecords();
    Vdp.Int_Pending = 0;  // the acknowledge leaves nothing pending
    m68k_test::RomCode(k.pc, k.code);
    RomPoke16(0x70, 0x0000), RomPoke16(0x72, 0x0300);  // level 4
    m68k_test::RomCode(0x300, {0x4E71, 0x4E71, 0x4E71});
    execs_ = 0;
    Main68kHooks = {};
    if (listen)
      Main68kHooks = {true, {}, [](CpuHookEvent e) {
                        if (e == CpuHookEvent::kExec) ++execs_;
                      }};
    if (k.irq) M68kSetIrq(k.irq, -1);
    // The vector is read through the bus: the first slot reads the image.
    const Main68kReadSlot saved = Main68kBusMap.ReadSlot(0);
    Main68kBusMap.MapRead(0, {saved.Byte, [](uint32_t a) -> uint32_t {
                                return static_cast<uint32_t>(RomBuffer[(a & ~1u) + 1]) << 8 |
                                       RomBuffer[a & ~1u];
                              }});
    Outcome o{};
    o.result = M68kRun(k.target);
    o.execs = execs_;
    o.end = m68k_test::TakeRunEnd();
    {
      const m68k::CoreState& core = m68k::gCore<m68k::MainTraits>;
      M68kContext after;
      M68kGetState(&after);
      o.leftBehind = core.special | static_cast<uint32_t>(core.parked) | static_cast<uint32_t>(after.Leftover) |
                     after.RunState | after.CyclesAsked;
    }
    o.nextResult = M68kRun(o.end.odometer + 100);
    Main68kBusMap.MapRead(0, saved);
    Main68kHooks = {};
    return o;
  }
};

TEST_P(MainRunRequests, EndTheSameWithAndWithoutAListener) {
  const RequestCase& k = GetParam();
  const Outcome heard = RunOnce(k, true);
  const Outcome plain = RunOnce(k, false);
  EXPECT_EQ(heard.result, k.result);
  EXPECT_EQ(heard.end.odometer, k.odometer);
  EXPECT_EQ(heard.end.pc, k.endPc);
  EXPECT_EQ(heard.execs, k.execs);
  EXPECT_EQ(heard.nextResult, k.nextResult);
  EXPECT_EQ(heard.leftBehind, 0u);
  EXPECT_EQ(plain.leftBehind, 0u);
  EXPECT_EQ(plain.result, heard.result);
  EXPECT_TRUE(plain.end == heard.end);
  EXPECT_EQ(plain.nextResult, heard.nextResult);
  EXPECT_EQ(plain.execs, 0u);
}

INSTANTIATE_TEST_SUITE_P(Requests, MainRunRequests, ::testing::ValuesIn(kRequestCases), kivo_test::CaseName{});

}  // namespace
