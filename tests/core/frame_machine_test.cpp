// The Genesis frame with the real 68000 and VDP: where in the frame the V
// and H interrupts reach 68000 code, pinned by small programs that count.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/main_bus.h"
#include "core/memory.h"
#include "core/settings.h"
#include "core/system.h"
#include "cpu/m68k/m68k.h"
#include "machine.h"

namespace {

void Put(std::vector<uint8_t>& rom, uint32_t at, std::initializer_list<uint16_t> words) {
  for (uint16_t w : words) {
    rom[at++] = static_cast<uint8_t>(w >> 8);
    rom[at++] = static_cast<uint8_t>(w);
  }
}

void Vector(std::vector<uint8_t>& rom, uint32_t vectorAddress, uint32_t handler) {
  Put(rom, vectorAddress, {static_cast<uint16_t>(handler >> 16), static_cast<uint16_t>(handler)});
}

uint32_t RamLong(uint32_t a) { return Main68kReadWord(a) << 16 | Main68kReadWord(a + 2); }

class FrameMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = Country;
    Country = 1;  // USA NTSC: 488 cycles a line, 262 lines
  }
  void TearDown() override { Country = saved_; }
  int saved_ = -1;
};

// With the V interrupt enabled, the 68000 counts in D0 (ADDQ 8 cycles, BRA
// 10) and the level-6 handler stores D0. The interrupt is made pending on the
// first V-blank line once the 68000 has run to 360 cycles before that line's
// end: 224 x 488 + 128 = 109440. The set-up takes 36 cycles (20 for the VDP
// register write, 16 for MOVE #,SR), so BRA number n ends at 36 + 18n and
// number 6078 ends right at that point, with D0 = 6078. At the H-blank point
// (44 cycles earlier) the count would be 6076, a line earlier 27 less.
TEST_F(FrameMachine, TheVInterruptComesOnTheFirstVBlankLine) {
  auto rom = core_test::MakeCartridge(0x1000);
  Put(rom, 0x200,
      {0x33FC, 0x8164, 0x00C0, 0x0004,  // move.w #$8164,($C00004).l: display, V int
       0x46FC, 0x2000,                  // move.w #$2000,sr
       0x5280,                          // addq.l #1,d0
       0x60FC});                        // bra.s to the addq
  Put(rom, 0x240,
      {0x23C0, 0x00FF, 0x0000,  // move.l d0,($FF0000).l
       0x5279, 0x00FF, 0x0004,  // addq.w #1,($FF0004).l
       0x4E73});                // rte
  Vector(rom, 0x78, 0x240);     // level 6 autovector
  core_test::StartCartridge(rom);
  ASSERT_EQ(LineTiming.CyclesPerLine68k, 488);
  FrameRender();
  EXPECT_EQ(Main68kReadWord(0xFF0004), 1u) << "one V interrupt in the frame";
  EXPECT_EQ(RamLong(0xFF0000), 6078u) << "the count when the V interrupt was taken";
  FrameRender();
  FrameNoRender();
  EXPECT_EQ(Main68kReadWord(0xFF0004), 3u) << "one V interrupt in every frame";
}

// With the H interrupt enabled and register 10 at 0, every visible line and
// the first V-blank line raise one, and each is taken inside its line.
TEST_F(FrameMachine, HInterruptCounterZeroRaisesOnePerVisibleLineAndTheFirstVBlankLine) {
  auto rom = core_test::MakeCartridge(0x1000);
  Put(rom, 0x200,
      {0x33FC, 0x8014, 0x00C0, 0x0004,  // move.w #$8014,($C00004).l: H int on
       0x33FC, 0x8A00, 0x00C0, 0x0004,  // move.w #$8A00,($C00004).l: every line
       0x46FC, 0x2000,                  // move.w #$2000,sr
       0x60FE});                        // bra.s *
  Put(rom, 0x240,
      {0x5279, 0x00FF, 0x0004,  // addq.w #1,($FF0004).l
       0x4E73});                // rte
  Vector(rom, 0x70, 0x240);     // level 4 autovector
  core_test::StartCartridge(rom);
  FrameRender();
  EXPECT_EQ(Main68kReadWord(0xFF0004), 225u);
  FrameNoRender();
  EXPECT_EQ(Main68kReadWord(0xFF0004), 450u);
}

// The Z80 gets its interrupt on the first V-blank line once it has run to
// 168 cycles before that line's end: 224 x 228 + 60 = 51132. The 68000
// releases the bus at the start of line 0 (its odometer 0, 488 cycles left:
// 227 Z80 cycles), so the Z80 starts at cycle 1; after IM 1 and EI (12) it
// counts in HL (INC HL 6, JR 12): JR number n ends at 13 + 18n, and number
// 2840 is the first to end at or past 51132. The IM 1 handler stores HL.
TEST_F(FrameMachine, TheZ80InterruptComesOnTheFirstVBlankLine) {
  auto rom = core_test::MakeCartridge(0x1000);
  Put(rom, 0x200,
      {0x33FC, 0x0000, 0x00A1, 0x1100,  // move.w #0,($A11100).l: the Z80 gets its bus
       0x60FE});                        // bra.s *
  core_test::StartCartridge(rom);
  const uint8_t z80[] = {0xED, 0x56,   // IM 1
                         0xFB,         // EI
                         0x23,         // INC HL
                         0x18, 0xFD};  // JR to the INC
  std::memcpy(Z80Ram, z80, sizeof z80);
  const uint8_t handler[] = {0x22, 0x00, 0x10,  // LD (1000h),HL
                             0xED, 0x4D};       // RETI (interrupts stay off)
  std::memcpy(Z80Ram + 0x38, handler, sizeof handler);
  ASSERT_EQ(LineTiming.CyclesPerLineZ80, 228);
  FrameRender();
  EXPECT_EQ(SystemFlags.Z80State, 3);
  EXPECT_EQ(Z80Ram[0x1000] | Z80Ram[0x1001] << 8, 2840);
}

// The bus-request read-back with the real 68000, whose accesses come before
// the instruction's cycles are charged: after MOVE.W D0,(A0) requests the bus
// from the running Z80 (8 cycles), the reads 8 and 16 cycles after the
// request still see 0x81, the one 24 cycles after it sees the grant, 0x80.
TEST_F(FrameMachine, TheBusGrantReadsBackForSixteenCycles) {
  auto rom = core_test::MakeCartridge(0x1000);
  Put(rom, 0x200,
      {0x41F9, 0x00A1, 0x1100,  // lea $A11100,a0
       0x303C, 0x0100,          // move.w #$0100,d0
       0x3081,                  // move.w d1,(a0): release (D1 = 0), the Z80 runs
       0x3080,                  // move.w d0,(a0): request
       0x1410,                  // move.b (a0),d2
       0x1610,                  // move.b (a0),d3
       0x1810,                  // move.b (a0),d4
       0x60FE});                // bra.s *
  core_test::StartCartridge(rom);
  FrameNoRender();
  M68kContext c;
  M68kGetState(&c);
  EXPECT_EQ(c.D[2] & 0xFF, 0x81u) << "8 cycles after the request";
  EXPECT_EQ(c.D[3] & 0xFF, 0x81u) << "16 cycles after the request";
  EXPECT_EQ(c.D[4] & 0xFF, 0x80u) << "24 cycles after the request";
  EXPECT_EQ(SystemFlags.Z80State, 1) << "the bus stays with the 68000";
}

}  // namespace
