// The SH2 execution loop, cycle accounting, run states, interrupts and reset.
#include <gtest/gtest.h>

#include "sh2_fixture.h"

using namespace sh2_test;

namespace {

constexpr uint32_t kVbr = 0x06002000;
constexpr uint32_t kHandler = 0x06000400;

// Points the vector of an interrupt at a handler.
void Vector(Machine& m, uint32_t vector, uint32_t handler) { m.PutLong(kVbr + vector * 4, handler); }

std::unique_ptr<Machine> WithVectors() {
  auto m = MakeMachine();
  Sh2SetVbr(&m->c, kVbr);
  for (uint32_t v = 0; v < 128; ++v) Vector(*m, v, kHandler);
  m->Code(kHandler, {0xE105, 0x001B});  // MOV #5,R1; SLEEP
  return m;
}

TEST(Sh2Exec, TargetOneRunsExactlyOneInstruction) {
  auto m = MakeMachine();
  m->Code({0xE101, 0xE202});  // MOV #1,R1; MOV #2,R2
  m->Start();
  EXPECT_EQ(Sh2Exec(&m->c, 0), -1);
  EXPECT_EQ(m->c.R[1], 0u);
  EXPECT_EQ(Sh2Exec(&m->c, 1), 0);
  EXPECT_EQ(m->c.R[1], 1u);
  EXPECT_EQ(m->c.R[2], 0u);
  EXPECT_EQ(m->Pc(), kCode + 2);
  EXPECT_EQ(Sh2GetOdometer(&m->c), 1u);
}

TEST(Sh2Exec, LastInstructionRunsWholeAndTheOdometerPassesTheTarget) {
  auto m = MakeMachine();
  m->c.R[2] = kRam + 0x800;
  m->Code({0x2212, 0xE303});  // MOV.L R1,@R2 (2 cycles); MOV #3,R3
  m->Start();
  EXPECT_EQ(Sh2Exec(&m->c, 1), 0);
  EXPECT_EQ(Sh2GetOdometer(&m->c), 2u);
  EXPECT_EQ(Sh2Exec(&m->c, 2), -1);  // target not ahead
  EXPECT_EQ(Sh2Exec(&m->c, 3), 0);   // a slice of 1
  EXPECT_EQ(m->c.R[3], 3u);
  EXPECT_EQ(Sh2GetOdometer(&m->c), 3u);
}

TEST(Sh2Exec, SlicesAddUpOverManyRuns) {
  auto m = MakeMachine();
  // A loop of 1-cycle instructions: ADD #1,R0; BRA back; NOP (3 + 1 + 1 per turn).
  m->Code({0x7001, 0xAFFD, 0x0009});
  m->Start();
  for (uint32_t t = 10; t <= 1000; t += 10) Sh2Exec(&m->c, t);
  uint32_t odo = Sh2GetOdometer(&m->c);
  EXPECT_GE(odo, 1000u);
  EXPECT_LT(odo, 1005u);
  EXPECT_EQ(m->c.R[0], (odo + 4) / 5);  // one ADD per 5-cycle turn
}

TEST(Sh2Exec, AcceptanceAtTheStartIsFollowedByAnInstruction) {
  auto m = WithVectors();
  m->Code({0x0009});
  m->Start();
  Sh2RequestInterrupt(&m->c, 12);
  Sh2Exec(&m->c, 1);
  EXPECT_EQ(m->c.R[1], 5u);  // first handler instruction ran
  EXPECT_EQ(m->c.R[15], kStack - 8);
  EXPECT_EQ(m->GetLong(kStack - 8), kCode);  // return PC: the instruction that did not run
  EXPECT_EQ(m->GetLong(kStack - 4), 0u);     // SR before acceptance
  EXPECT_EQ(m->c.SrImask, 12);
  EXPECT_EQ(m->c.PendingLevel, 0);
}

TEST(Sh2Exec, AcceptanceStackLayout) {
  auto m = WithVectors();
  m->Code({0x0009});
  m->Start();
  m->c.R[15] = 0x06001000;
  Sh2SetSr(&m->c, 0x0301);  // M, Q, T set, mask 0
  Sh2RequestInterrupt(&m->c, 10);
  Sh2Exec(&m->c, 1);
  EXPECT_EQ(m->GetLong(0x06000FFC), 0x0301u);
  EXPECT_EQ(m->GetLong(0x06000FF8), kCode);
  EXPECT_EQ(m->c.R[15], 0x06000FF8u);
  EXPECT_EQ(Sh2GetSr(&m->c), 0x03A1u);  // T, M, Q kept, mask 10
}

TEST(Sh2Exec, SleepingCpuTakesTheSliceAndItsTimersRun) {
  auto m = MakeMachine();
  m->Code({0x001B});  // SLEEP
  m->Start();
  m->Step();
  ASSERT_TRUE(m->c.Status & kSh2Sleeping);
  uint32_t frc = m->c.Frc;
  Sh2ClearOdometer(&m->c);
  EXPECT_EQ(Sh2Exec(&m->c, 100), 0);
  EXPECT_EQ(Sh2GetOdometer(&m->c), 100u);
  EXPECT_EQ(m->c.Frc - frc, 100u << 5);  // /8 clock: 100 cycles x 256 / 8
  EXPECT_EQ(m->Pc(), kCode + 2);
}

TEST(Sh2Exec, IllegalInstructionHaltsThroughResetsUntilEnabled) {
  auto m = MakeMachine();
  m->Code({0xFFFF});
  m->Start();
  EXPECT_EQ(m->Step(10), 10u);
  ASSERT_TRUE(m->c.Status & kSh2Halted);
  EXPECT_EQ(m->Pc(), kCode);
  uint32_t frc = m->c.Frc;
  for (int i = 0; i < 3; ++i) {
    Sh2ClearOdometer(&m->c);
    EXPECT_EQ(Sh2Exec(&m->c, 50), 0);
    EXPECT_EQ(Sh2GetOdometer(&m->c), 50u);
  }
  EXPECT_EQ(m->c.Frc, frc);  // timers stand still
  Sh2Reset(&m->c, 0);
  EXPECT_TRUE(m->c.Status & kSh2Halted);
  Sh2Enable(&m->c);
  m->Step(10);
  EXPECT_TRUE(m->c.Status & kSh2Halted);  // met the same instruction again
  EXPECT_EQ(m->Pc(), kCode);
}

TEST(Sh2Exec, HaltedCpuStillAcceptsInterrupts) {
  auto m = WithVectors();
  m->Code({0x0009});
  m->Start();
  Sh2Halt(&m->c);
  Sh2RequestInterrupt(&m->c, 12);
  EXPECT_EQ(Sh2Exec(&m->c, 100), 0);
  EXPECT_EQ(m->Pc(), kHandler);  // the new PC took effect, nothing ran
  EXPECT_EQ(m->c.R[1], 0u);
  EXPECT_EQ(m->c.R[15], kStack - 8);
}

TEST(Sh2Exec, OpcodeTablesDefaults) {
  auto m = MakeMachine();
  // 0xFFFF in the normal table, RTS in a delay slot: BRA +2 with RTS in its slot.
  m->Code({0xA002, 0x000B, 0x0009, 0x0009, 0xE301});
  m->Start();
  m->Step();
  EXPECT_TRUE(m->c.Status & kSh2Sleeping);
  EXPECT_FALSE(m->c.Status & kSh2Halted);
  EXPECT_EQ(m->Pc(), kCode + 8);  // asleep at the branch target
  // The interrupt that wakes it pushes the branch target.
  Sh2SetVbr(&m->c, 0x06002000);
  m->PutLong(0x06002000 + 0x46 * 4, kCode + 0x40);
  Sh2RequestInterrupt(&m->c, 12);
  m->Step();
  EXPECT_EQ(m->GetLong(kStack - 8), kCode + 8);
  EXPECT_FALSE(m->c.Status & kSh2Sleeping);
}

TEST(Sh2Exec, PcIsUnavailableWhileRunning) {
  auto m = MakeMachine();
  m->c.R[2] = kRam + 0x800;
  m->Code({0x6222});  // MOV.L @R2,R2
  m->Start();
  m->Step();
  EXPECT_EQ(m->pcSeenInHandler, 0xFFFFFFFFu);
  Sh2SetPc(&m->c, kCode + 4);
  EXPECT_EQ(m->Pc(), kCode);
}

TEST(Sh2Exec, SrRoundTrip) {
  auto m = MakeMachine();
  Sh2SetSr(&m->c, 0xFFFF);
  EXPECT_EQ(Sh2GetSr(&m->c), 0x3F3u);
  Sh2SetSr(&m->c, 0x000C);
  EXPECT_EQ(Sh2GetSr(&m->c), 0u);
}

TEST(Sh2Exec, BrafToTheLastHalfwordOfARegionStops) {
  auto m = MakeMachine();
  m->Code({0x0123, 0xE301});  // BRAF R1; MOV #1,R3
  m->Start();
  m->c.R[1] = 0x0600FFFE - (kCode + 4);
  m->Step();
  EXPECT_TRUE(m->c.Status & kSh2OutsideFetch);
  EXPECT_EQ(m->c.R[3], 0u);  // the slot did not run
  EXPECT_EQ(Sh2GetPc(&m->c), 0x06010002u);
  EXPECT_EQ(Sh2Exec(&m->c, 1000), -1);
}

TEST(Sh2Exec, RunningOffTheEndOfARegionStopsInsteadOfReadingPastIt) {
  auto m = MakeMachine();
  m->Code(0x0600FFFA, {0x7101, 0x7101, 0x7101});  // ADD #1,R1 three times
  m->Start(0x0600FFFA);
  m->Step(10);
  EXPECT_EQ(m->c.R[1], 3u);
  EXPECT_TRUE(m->c.Status & kSh2OutsideFetch);
  EXPECT_EQ(Sh2GetPc(&m->c), 0x06010004u);
}

TEST(Sh2Exec, CodeRunsFromTheCacheArray) {
  auto m = MakeMachine();
  m->c.CacheData[0x10] = 0xE1;  // MOV #0x2A,R1
  m->c.CacheData[0x11] = 0x2A;
  m->Start(0xC0000010);
  m->Step();
  EXPECT_EQ(m->c.R[1], 0x2Au);
  // The cache array is also RAM at 0xC0000000 (big-endian).
  Sh2WriteLong(&m->c, 0xC0000FFC, 0x11223344);
  EXPECT_EQ(m->c.CacheData[0xFFC], 0x11);
  EXPECT_EQ(Sh2ReadWord(&m->c, 0xC0001FFE), 0x3344u);
}

TEST(Sh2Exec, MasterAndSlaveAreIndependent) {
  auto master = MakeMachine(false);
  auto slave = MakeMachine(true);
  master->Code({0x7101, 0xAFFC, 0x0009});  // ADD #1,R1; BRA back; NOP
  slave->Code({0x7202, 0xAFFC, 0x0009});   // ADD #2,R2; BRA back; NOP
  master->Start();
  slave->Start();
  for (uint32_t t = 50; t <= 500; t += 50) {
    Sh2Exec(&master->c, t);
    Sh2Exec(&slave->c, t);
  }
  EXPECT_EQ(master->c.R[2], 0u);
  EXPECT_EQ(slave->c.R[1], 0u);
  EXPECT_GT(master->c.R[1], 0u);
  EXPECT_EQ(slave->c.R[2], 2 * master->c.R[1]);
  EXPECT_EQ(Sh2ReadWord(&master->c, 0xFFFFFFE0), 0x03F0u);
  EXPECT_EQ(Sh2ReadWord(&slave->c, 0xFFFFFFE0), 0x83F0u);
  Sh2WriteByte(&master->c, 0xC0000000, 0x11);
  EXPECT_EQ(Sh2ReadByte(&slave->c, 0xC0000000), 0u);
}

// ---- Interrupts ----

TEST(Sh2Irq, MaskedRequestWaitsUntilAnSrWriteLowersTheMask) {
  auto m = WithVectors();
  Sh2SetSr(&m->c, 0xF0);
  m->Code({0xE000, 0x400E, 0xE707});  // MOV #0,R0; LDC R0,SR; MOV #7,R7
  m->Start();
  Sh2RequestInterrupt(&m->c, 12);
  m->Step(1);
  EXPECT_EQ(m->c.R[1], 0u);  // still masked
  Sh2Exec(&m->c, Sh2GetOdometer(&m->c) + 100);
  EXPECT_EQ(m->c.R[1], 5u);
  EXPECT_EQ(m->c.R[7], 0u);                      // taken before the next instruction
  EXPECT_EQ(m->GetLong(kStack - 8), kCode + 4);  // its return address
}

TEST(Sh2Irq, LdcSrAtTheSliceEndDefersTheCheckToTheNextRun) {
  auto m = WithVectors();
  Sh2SetSr(&m->c, 0xF0);
  m->Code({0x400E, 0xE707});  // LDC R0,SR; MOV #7,R7
  m->Start();
  Sh2RequestInterrupt(&m->c, 12);
  EXPECT_EQ(m->Step(1), 2u);
  EXPECT_EQ(m->c.R[1], 0u);
  m->Step(1);  // the next run accepts first
  EXPECT_EQ(m->c.R[1], 5u);
  EXPECT_EQ(m->c.R[7], 0u);
}

TEST(Sh2Irq, LowerRequestBecomesPendingAfterTheHigherIsTaken) {
  auto m = WithVectors();
  // Level 12 handler returns at once; level 8 handler marks R8.
  m->Code(0x06000600, {0x002B, 0xE909});  // RTE; MOV #9,R9 in its slot
  m->Code(0x06000700, {0xE808, 0x001B});  // MOV #8,R8; SLEEP
  Vector(*m, 0x46, 0x06000600);
  Vector(*m, 0x44, 0x06000700);
  m->Code({0x0009, 0x0009});
  m->Start();
  Sh2RequestInterrupt(&m->c, 12);
  Sh2RequestInterrupt(&m->c, 8);
  EXPECT_EQ(m->c.PendingLevel, 12);
  m->Step(1);
  EXPECT_EQ(m->c.PendingLevel, 8);
  EXPECT_EQ(m->c.PendingVector, 0x44);
  Sh2Exec(&m->c, Sh2GetOdometer(&m->c) + 200);
  EXPECT_EQ(m->c.R[9], 9u);  // RTE's slot ran
  EXPECT_EQ(m->c.R[8], 8u);  // level 8 taken after the RTE
  // Its return address is where the RTE went back to: the first NOP (the
  // level 12 acceptance came before it ran).
  EXPECT_EQ(m->GetLong(kStack - 8), kCode);
}

struct SameLevelCase {
  const char* name;
  bool higherFirst;  // a higher request is pending before the two
  uint8_t expected;  // vector taken at level 5
};

TEST(Sh2Irq, TwoRequestsAtOneLevelGiveOneAcceptance) {
  const SameLevelCase cases[] = {
      {"level already pending keeps the first vector", false, 0x50},
      {"level waiting behind another keeps the last vector", true, 0x51},
  };
  for (const auto& k : cases) {
    auto m = WithVectors();
    if (k.higherFirst) Sh2RequestInternalInterrupt(&m->c, 9, 0x60);
    Sh2RequestInternalInterrupt(&m->c, 5, 0x50);
    Sh2RequestInternalInterrupt(&m->c, 5, 0x51);
    if (k.higherFirst) {
      Sh2SetSr(&m->c, 0);
      m->Start();
      m->Code({0x0009});
      m->Step();  // takes level 9
    }
    EXPECT_EQ(m->c.PendingLevel, 5) << k.name;
    EXPECT_EQ(m->c.PendingVector, k.expected) << k.name;
  }
}

TEST(Sh2Irq, ExternalLevelsUseTheAutovector) {
  const struct {
    uint32_t level;
    uint8_t vector;
  } cases[] = {{6, 0x43}, {8, 0x44}, {10, 0x45}, {12, 0x46}, {15, 0x47}, {1, 0x40}};
  for (const auto& k : cases) {
    auto m = MakeMachine();
    Sh2RequestInterrupt(&m->c, k.level);
    EXPECT_EQ(m->c.PendingLevel, k.level);
    EXPECT_EQ(m->c.PendingVector, k.vector);
  }
}

TEST(Sh2Irq, NmiIsTakenWhateverTheMask) {
  auto m = WithVectors();
  Sh2SetSr(&m->c, 0xF0);
  m->Code({0x0009});
  m->Start();
  Sh2Nmi(&m->c);
  EXPECT_TRUE(m->c.Dmaor & 2);
  m->Step();
  EXPECT_EQ(m->c.R[1], 5u);
  EXPECT_EQ(m->c.SrImask, 15);
}

TEST(Sh2Irq, RequestDuringAnAccessIsTakenAfterTheInstruction) {
  auto m = WithVectors();
  m->c.R[2] = kRam + 0x800;
  m->Code({0x2212, 0xE707});  // MOV.L R1,@R2; MOV #7,R7
  m->Start();
  m->onAccess = [](Machine* mm, const Access& a) {
    if (a.kind == 'w' && a.address == kRam + 0x800) Sh2RequestInterrupt(&mm->c, 12);
  };
  Sh2Exec(&m->c, 100);
  EXPECT_EQ(m->c.R[1], 5u);
  EXPECT_EQ(m->c.R[7], 0u);
  EXPECT_EQ(m->GetLong(kStack - 8), kCode + 2);
  // The run went on with the rest of the slice after the parked request.
  EXPECT_EQ(Sh2GetOdometer(&m->c), 100u);
}

TEST(Sh2Irq, SleepingCpuWakesOnAnUnmaskedRequest) {
  auto m = WithVectors();
  m->Code({0x001B});  // SLEEP
  m->Start();
  m->Step(50);
  ASSERT_TRUE(m->c.Status & kSh2Sleeping);
  EXPECT_EQ(Sh2GetPc(&m->c), kCode + 6);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(m->Step(40), 40u);
  Sh2SetSr(&m->c, 0xF0);
  Sh2RequestInterrupt(&m->c, 12);  // masked: keeps sleeping
  m->Step(40);
  EXPECT_TRUE(m->c.Status & kSh2Sleeping);
  Sh2SetSr(&m->c, 0);
  m->Step(40);
  EXPECT_EQ(m->c.R[1], 5u);
  EXPECT_EQ(m->GetLong(kStack - 8), kCode + 2);  // after the SLEEP
}

TEST(Sh2Irq, AcceptanceToAVectorOutsideEveryRegionStops) {
  auto m = WithVectors();
  Vector(*m, 0x46, 0x08000000);
  m->Code({0x0009});
  m->Start();
  Sh2RequestInterrupt(&m->c, 12);
  EXPECT_EQ(Sh2Exec(&m->c, 100), -1);
  EXPECT_TRUE(m->c.Status & kSh2OutsideFetch);
}

struct ResetCase {
  uint32_t manual;
  uint32_t pc;
  uint32_t sp;
};

TEST(Sh2Irq, ResetTakesItsVectorsAndMasksEverythingButNmi) {
  for (const ResetCase& k : {ResetCase{0, kCode, kStack}, ResetCase{1, kCode + 0x80, kStack - 0x100}}) {
    auto m = MakeMachine();
    m->c.R[3] = 7;
    Sh2RequestInterrupt(&m->c, 12);
    Sh2Reset(&m->c, k.manual);
    EXPECT_EQ(m->Pc(), k.pc);
    EXPECT_EQ(m->c.R[15], k.sp);
    EXPECT_EQ(m->c.R[3], 0u);
    EXPECT_EQ(m->c.SrImask, 15);
    EXPECT_EQ(m->c.PendingLevel, 0);  // requests are cleared
    EXPECT_EQ(m->c.Status, 0);
  }
}

TEST(Sh2Irq, ResetWithTheVectorOutsideEveryRegion) {
  auto m = MakeMachine();
  m->rom[0] = 0x08;  // PC 0x08000100
  Sh2Reset(&m->c, 0);
  EXPECT_TRUE(m->c.Status & kSh2OutsideFetch);
  EXPECT_EQ(Sh2Exec(&m->c, 10), -1);
  m->rom[0] = 0x06;
  Sh2Reset(&m->c, 0);
  EXPECT_EQ(m->c.Status, 0);
  EXPECT_EQ(Sh2Exec(&m->c, 10), 0);
}

}  // namespace

// A slot given for direct reads keeps its description until a read handler
// is mapped to it, and the cache-through mirror copies it; the reads of the
// core go through the handlers either way.
TEST(Sh2Exec, DirectReadSlotsFollowTheMappedHandlers) {
  auto m = MakeMachine();
  for (uint32_t i = 0; i < 0x10000; ++i) m->ram[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
  Sh2MapDirectRead(&m->c, 0x06, m->ram, 0xFFFF, 3, 3, 3);
  EXPECT_EQ(m->c.DirectReads[0x06].Host, m->ram);
  EXPECT_EQ(m->c.DirectReads[0x06].Wait[1], 3);
  m->log.clear();
  EXPECT_EQ(Sh2ReadWord(&m->c, kRam + 0x1234), static_cast<uint32_t>(m->ram[0x1234]) << 8 | m->ram[0x1235]);
  EXPECT_EQ(m->log.size(), 1u);  // through the handler
  Sh2MirrorCacheThrough(&m->c);
  EXPECT_EQ(m->c.DirectReads[0x26].Host, m->ram);
  Sh2MapReadWord(&m->c, 0x06, 0x06, Sh2NullReadWord);
  EXPECT_EQ(m->c.DirectReads[0x06].Host, nullptr);
  EXPECT_EQ(Sh2ReadWord(&m->c, kRam), 0u);  // the handler mapped last answers
}
