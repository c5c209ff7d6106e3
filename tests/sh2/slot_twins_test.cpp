// Every instruction that may stand in a delay slot does there exactly what it
// does outside one: same registers, SR, MAC, memory accesses and cycles, and
// then execution goes on at the branch target.
#include <gtest/gtest.h>

#include <cstring>

#include "sh2_fixture.h"

using namespace sh2_test;

namespace {

constexpr uint32_t kAt = kRam + 0x2002;  // where the instruction under test sits

struct Rng {
  uint64_t s;
  uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return static_cast<uint32_t>(s >> 16);
  }
};

void Prepare(Machine& m, uint32_t seed) {
  Rng rng{0x1234567ull + seed * 7919ull};
  for (uint32_t i = 0; i < 0x10000; i += 2) m.PutWord(kRam + i, rng.Next() | 1);  // odd words: no branches land on code
  for (int r = 0; r < 16; ++r) m.c.R[r] = kRam + 0x8000 + (rng.Next() & 0x3FFC);
  m.c.R[0] = rng.Next() & 0xFC;
  Sh2SetGbr(&m.c, kRam + 0x6000);
  Sh2SetVbr(&m.c, kRam + 0x4000);
  m.c.Mach = rng.Next();
  m.c.Macl = rng.Next();
  m.c.Pr = rng.Next();
  Sh2SetSr(&m.c, rng.Next() & 0x303 & ~0x2u);  // mask 0, S clear
  if (seed & 1) m.c.SrS = 1;
}

TEST(Sh2SlotTwins, SlotFormsMatchTheirOrdinaryForms) {
  int compared = 0;
  for (const Sh2OpcodeDescriptor* d = Sh2SlotDescriptors; d->Handler; ++d) {
    for (uint32_t variant = 0; variant < 4; ++variant) {
      Rng rng{0xABCDEFull + variant * 131 + d->Opcode};
      // Random operand fields, the opcode's own bits kept.
      static const uint32_t spans[12] = {0, 0x0F00, 0x0F00, 0x0FF0, 0x00FF, 0x00FF, 0x0FFF, 0x00FF, 0x0FFF, 0x0FFF, 0x00FF, 0x0FFF};
      uint16_t op = static_cast<uint16_t>(d->Opcode | (rng.Next() & spans[d->Format]));
      if (op == 0x001B) continue;  // SLEEP: compared by the system-control tests

      auto plain = MakeMachine();
      Prepare(*plain, variant);
      plain->PutWord(kAt, op);
      plain->Start(kAt);
      plain->log.clear();
      uint32_t plainCycles = plain->Step();

      auto slot = MakeMachine();
      Prepare(*slot, variant);
      slot->PutWord(kAt, op);
      slot->PutWord(kAt - 2, 0xA7FF);  // BRA to kAt + 2 + 0xFFE
      slot->Start(kAt - 2);
      slot->log.clear();
      uint32_t slotCycles = slot->Step();

      SCOPED_TRACE(testing::Message() << "opcode " << std::hex << op);
      EXPECT_EQ(slotCycles, plainCycles + 3);
      EXPECT_EQ(slot->Pc(), kAt + 2 + 0xFFE);
      EXPECT_EQ(plain->Pc(), kAt + 2);
      for (int r = 0; r < 16; ++r) EXPECT_EQ(slot->c.R[r], plain->c.R[r]) << "R" << r;
      EXPECT_EQ(Sh2GetSr(&slot->c), Sh2GetSr(&plain->c));
      EXPECT_EQ(slot->c.Mach, plain->c.Mach);
      EXPECT_EQ(slot->c.Macl, plain->c.Macl);
      EXPECT_EQ(slot->c.Gbr, plain->c.Gbr);
      EXPECT_EQ(slot->c.Vbr, plain->c.Vbr);
      EXPECT_EQ(slot->c.Pr, plain->c.Pr);
      EXPECT_TRUE(slot->log == plain->log);
      ++compared;
    }
  }
  EXPECT_GT(compared, 400);
}

}  // namespace
