// The speed shortcuts change nothing: each program runs slice by slice with
// the shortcuts off, with each Z80 shortcut of the registry alone, with each
// left out and with all, and after every slice the registers, the PC, the
// odometer and the memory must match; the polled location is read less often
// with them on (they took effect).
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/shortcuts.h"
#include "cpu/hooks.h"
#include "z80_fixture.h"

namespace z80test {
namespace {

// The shortcuts whose effect on the polled page a program names (Program::polls).
constexpr unsigned kWait = 1, kResume = 4;
unsigned PollingShortcuts(const ShortcutSwitches& on) {
  return (on[*FindShortcut("Z80Shortcuts.SkipWaitLoops")] ? kWait : 0) |
         (on[*FindShortcut("Z80Shortcuts.ResumeWaitLoops")] ? kResume : 0);
}

// A write between slices by the rest of the machine, which reports it as
// every writer of the Z80's memory other than the Z80 does.
void Poke(uint32_t address, uint8_t value) {
  gMem[address] = value;
  Z80MemoryWrittenOutside();
}

struct Program {
  const char* name;
  std::vector<uint8_t> code;  // at 0
  void (*prepare)(Z80Context& z);
  // Between slices (the rest of the machine): slice number, memory,
  // interrupts.
  void (*between)(int slice, Z80Context& z);
  // Reads the page at 0x8000 in its loop: the shortcuts (bits of kWait,
  // kResume) each of which must read it less than half as often.
  unsigned polls;
};

void Nothing(Z80Context&) {}
// Every register 0 (the reset leaves F, IX and IY set, and the runs put the
// stack at 0xFFF0), and no loop site left by the programs before (as at a
// system start: a site that rests would not be probed).
void ZeroRegistersAndSites(Z80Context& z) {
  Z80ForgetShortcutRecords();
  Z80SetAf(&z, 0);
  Z80SetAf2(&z, 0);
  z.BC = z.DE = z.HL = z.IX = z.IY = z.SP = 0;
  z.BC2 = z.DE2 = z.HL2 = 0;
}
void NoChange(int, Z80Context&) {}

// Streaming programs: samples read through a page (0x9000, not pollable) or
// from RAM and written to a port page (0x8101), a status polled at 0x8100,
// delays counted down by DJNZ to itself.
const std::vector<uint8_t> kStreamFromPage = {
    // 0: LD DE,$9000 ; LD C,$80 ; 5: LD A,(DE) ; LD ($8101),A ; INC DE ; LD B,10 ; DJNZ $ ; DEC C ;
    // JR NZ,5 ; JR 0
    0x11, 0x00, 0x90, 0x0E, 0x80, 0x1A, 0x32, 0x01, 0x81, 0x13, 0x06, 0x0A, 0x10, 0xFE, 0x0D, 0x20, 0xF4, 0x18, 0xED};
const std::vector<uint8_t> kStreamWithPoll = {
    // 0: LD HL,$0100 ; LD C,$80 ; 5: LD A,(HL) ; LD ($8101),A ; INC HL ; 10: LD A,($8100) ; RLCA ;
    // JR C,10 ; LD B,8 ; DJNZ $ ; DEC C ; JR NZ,5 ; JR 0
    0x21, 0x00, 0x01, 0x0E, 0x80, 0x7E, 0x32, 0x01, 0x81, 0x23, 0x3A, 0x00, 0x81, 0x07,
    0x38, 0xFA, 0x06, 0x08, 0x10, 0xFE, 0x0D, 0x20, 0xEE, 0x18, 0xE7};
void StreamSamples(Z80Context&) {
  for (uint32_t i = 0; i < 0x100; ++i) {
    gMem[0x9000 + i] = static_cast<uint8_t>(i * 7 + 3);
    gMem[0x0100 + i] = static_cast<uint8_t>(i * 5 + 1);
  }
}
// A reset asked for by a port write (a write that reaches the reset line).
int gResetAfterWrites = 0;
Z80Context* gResetZ80 = nullptr;

const Program kPrograms[] = {
    {"DEC A and JR NZ",
     {0x37, 0x3D, 0x20, 0xFD, 0x76},  // SCF ; DEC A ; JR NZ,-3 ; HALT
     [](Z80Context& z) { z.A = 0xC8; },
     NoChange,
     0},
    {"DEC L and JR NZ, twice",
     {0x2D, 0x20, 0xFD, 0x25, 0x20, 0xFA, 0x76},  // DEC L ; JR NZ ; DEC H ; JR NZ,-6 ; HALT
     [](Z80Context& z) { z.HL = 0x0480; },
     NoChange,
     0},
    {"DJNZ to itself",
     {0x10, 0xFE, 0x0D, 0x20, 0xFA, 0x76},  // DJNZ $ ; DEC C ; JR NZ,-6 ; HALT
     [](Z80Context& z) { z.BC = 0xFA03; },
     NoChange,
     0},
    {"polling RAM until it changes",
     {0x3A, 0x00, 0x40, 0xB7, 0x28, 0xFA, 0x3C, 0x76},  // LD A,($4000) ; OR A ; JR Z,-6 ; INC A ; HALT
     Nothing,
     [](int slice, Z80Context&) {
       if (slice == 40) Poke(0x4000, 7);
     },
     0},
    {"polling a fixed location through a page",
     {0x3A, 0x00, 0x80, 0xE6, 0x01, 0xCA, 0x00, 0x00, 0x76},  // LD A,($8000) ; AND 1 ; JP Z,0 ; HALT
     Nothing,
     [](int slice, Z80Context&) {
       if (slice == 30) Poke(0x8000, 1);
     },
     kWait | kResume},
    {"polling with a call that returns at once",
     // 0: LD A,($4000) ; RRCA ; CALL C,$20 ; LD A,($4001) ; OR A ; JP Z,0 ; HALT   $20: RET
     {0x3A, 0x00, 0x40, 0x0F, 0xDC, 0x20, 0x00, 0x3A, 0x01, 0x40, 0xB7, 0xCA, 0x00, 0x00, 0x76, 0, 0,
      0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0xC9},
     [](Z80Context& z) {
       z.SP = 0x7000;
       gMem[0x4000] = 1;
     },
     [](int slice, Z80Context&) {
       if (slice == 50) Poke(0x4001, 1);
     },
     0},
    {"polling with two calls through the same stack slot",
     // 0: LD A,($8000) ; RRCA ; CALL C,$20 ; LD A,($8000) ; OR A ; CALL NZ,$20 ; LD A,($4001) ;
     // OR A ; JP Z,0 ; HALT   $20: RET
     {0x3A, 0x00, 0x80, 0x0F, 0xDC, 0x20, 0x00, 0x3A, 0x00, 0x80, 0xB7, 0xC4, 0x20, 0x00, 0x3A, 0x01,
      0x40, 0xB7, 0xCA, 0x00, 0x00, 0x76, 0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0xC9},
     [](Z80Context& z) {
       z.SP = 0x7000;
       gMem[0x8000] = 3;
     },
     [](int slice, Z80Context&) {
       if (slice == 45) Poke(0x8000, 2);
       if (slice == 90) Poke(0x4001, 1);
     },
     kResume},
    {"a loop that writes its own code after running it",
     // 0: LD B,$44 ; LD ($0001),A ; LD A,$33 ; LD B,$33 ; JR -11: the first pass makes it LD B,$55, every
     // later one LD B,$33
     {0x06, 0x44, 0x32, 0x01, 0x00, 0x3E, 0x33, 0x06, 0x33, 0x18, 0xF5},
     [](Z80Context& z) { z.A = 0x55; },
     NoChange,
     0},
    {"a loop that changes memory",
     {0x34, 0x18, 0xFD},  // INC (HL) ; JR -3
     [](Z80Context& z) { z.HL = 0x5000; },
     NoChange,
     0},
    {"JR to itself",
     {0x18, 0xFE},
     Nothing,
     NoChange,
     0},
    {"a run of NOPs through the whole space",
     {0x00},
     Nothing,
     NoChange,
     0},
    {"polling with a word read and the stack, code changed later",
     // 0: LD HL,($4002) ; PUSH HL ; POP DE ; LD A,D ; OR E ; JR Z,-9 ; HALT
     {0x2A, 0x02, 0x40, 0xE5, 0xD1, 0x7A, 0xB3, 0x28, 0xF7, 0x76},
     [](Z80Context& z) { z.SP = 0x7000; },
     [](int slice, Z80Context&) {
       if (slice == 60) Poke(0x0006, 0xB2);  // OR E becomes OR D: the same result
       if (slice == 70) Poke(0x0007, 0x20);  // JR Z becomes JR NZ: leaves the loop
     },
     0},
    {"polling with a long body, a middle code byte changed later",
     // 0: LD A,($8000) ; AND 1 ; LD C,A ; LD B,C ; LD C,B (three times) ; JP Z,0 ; HALT. Its code is
     // one run of 18 bytes; byte 9 (neither in the run's first eight nor its last eight) becomes
     // INC A, which leaves the loop.
     {0x3A, 0x00, 0x80, 0xE6, 0x01, 0x4F, 0x41, 0x48, 0x4F, 0x41, 0x48, 0x4F, 0x41, 0x48, 0xCA, 0x00, 0x00, 0x76},
     Nothing,
     [](int slice, Z80Context&) {
       if (slice == 40) Poke(9, 0x3C);
     },
     kResume},
    {"polling with interrupts on",
     // 0: IM 1 ; EI ; 3: LD A,($4000) ; CP 9 ; JR C,-7 ; HALT   $38: PUSH AF ; LD A,($4000) ; INC A ;
     // LD ($4000),A ; POP AF ; EI ; RETI
     {0xED, 0x56, 0xFB, 0x3A, 0x00, 0x40, 0xFE, 0x09, 0x38, 0xF9, 0x76, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
      0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
      0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
      0xF5, 0x3A, 0x00, 0x40, 0x3C, 0x32, 0x00, 0x40, 0xF1, 0xFB, 0xED, 0x4D},
     [](Z80Context& z) { z.SP = 0x7000; },
     [](int slice, Z80Context& z) {
       if (slice % 11 == 5) Z80Irq(&z, 0xFF);
     },
     0},
    {"polling a fixed location, the value changed between slices",
     // 0: LD A,($8000) ; CP $55 ; JP NZ,0 ; LD A,($8000) ; CP $55 ; JP Z,5 ; HALT
     {0x3A, 0x00, 0x80, 0xFE, 0x55, 0xC2, 0x00, 0x00, 0x3A, 0x00, 0x80, 0xFE, 0x55, 0xCA, 0x08, 0x00, 0x76},
     Nothing,
     [](int slice, Z80Context&) {
       if (slice == 20) Poke(0x8000, 0x55);
       if (slice == 50) Poke(0x8000, 0x54);
     },
     kWait | kResume},
    {"a loop that writes a port, then one that polls",
     // 0: LD ($8100),A ; LD A,($4000) ; OR A ; JR Z,-9 ; 9: LD A,($8000) ; OR A ; JR Z,-6 ; HALT
     {0x32, 0x00, 0x81, 0x3A, 0x00, 0x40, 0xB7, 0x28, 0xF7, 0x3A, 0x00, 0x80, 0xB7, 0x28, 0xFA, 0x76},
     Nothing,
     [](int slice, Z80Context&) {
       if (slice == 40) Poke(0x4000, 1);
       if (slice == 100) Poke(0x8000, 1);
     },
     kWait | kResume},
    {"a loop that writes a port on some passes only",
     // 0: LD A,($4000) ; OR A ; JR Z,+3 ; LD ($8100),A ; 9: LD A,($8000) ; OR A ; JR Z,-15 ; HALT
     {0x3A, 0x00, 0x40, 0xB7, 0x28, 0x03, 0x32, 0x00, 0x81, 0x3A, 0x00, 0x80, 0xB7, 0x28, 0xF1, 0x76},
     Nothing,
     [](int slice, Z80Context&) {
       if (slice == 10) Poke(0x4000, 1);
       if (slice == 30) Poke(0x4000, 0);
       if (slice == 55) Poke(0x4000, 2);
       if (slice == 57) Poke(0x4000, 0);
       if (slice == 110) Poke(0x8000, 1);
     },
     0},
    {"polling RAM with a register that a debugger changes between slices",
     {0x3A, 0x00, 0x40, 0xB0, 0x28, 0xFA, 0x76},  // LD A,($4000) ; OR B ; JR Z,-6 ; HALT
     [](Z80Context& z) { z.BC = 0; },
     [](int slice, Z80Context& z) {
       if (slice == 40) z.BC = 0x0100;  // written into the record, unreported
     },
     0},
    {"seven NOPs in a loop",
     {0, 0, 0, 0, 0, 0, 0, 0x3C, 0x18, 0xF6},  // 7 NOPs ; INC A ; JR -10
     Nothing,
     NoChange,
     0},
    {"eight NOPs in a loop",
     {0, 0, 0, 0, 0, 0, 0, 0, 0x3C, 0x18, 0xF5},  // 8 NOPs ; INC A ; JR -11
     Nothing,
     NoChange,
     0},
    {"single NOPs between stores",
     {0x00, 0x32, 0x00, 0x60, 0x00, 0x3C, 0x00, 0x18, 0xF7},  // NOP ; LD ($6000),A ; NOP ; INC A ; NOP ; JR -9
     Nothing,
     NoChange,
     0},
    {"NOP runs of every length from 1 to 9, each ending on an INC A",
     [] {
       std::vector<uint8_t> code;
       for (int n = 1; n <= 9; ++n) {
         code.insert(code.end(), static_cast<size_t>(n), 0x00);
         code.push_back(0x3C);  // INC A
       }
       const int e = -static_cast<int>(code.size()) - 2;  // JR back to 0
       code.push_back(0x18);
       code.push_back(static_cast<uint8_t>(e));
       return code;
     }(),
     Nothing,
     NoChange,
     0},
    {"NOPs across a page boundary, then a store",
     [] {
       std::vector<uint8_t> code(0x10B, 0x00);  // ends inside an eight-byte word of the next page
       for (uint8_t b : {0x32, 0x00, 0x60, 0x3C, 0xC3, 0x00, 0x00}) code.push_back(b);  // LD ($6000),A ; INC A ; JP 0
       return code;
     }(),
     Nothing,
     NoChange,
     0},
    {"streaming samples from a page to a port",
     kStreamFromPage,
     StreamSamples,
     [](int slice, Z80Context&) {
       if (slice == 60) Poke(0x9010, static_cast<uint8_t>(gMem[0x9010] ^ 0xFF));  // the samples change between slices
     },
     0},
    {"streaming samples from RAM with a status poll",
     kStreamWithPoll,
     StreamSamples,
     [](int slice, Z80Context&) {
       if (slice == 30) Poke(0x8100, 0x80);  // busy: the poll holds the stream
       if (slice == 34) Poke(0x8100, 0x03);
       if (slice == 70) Poke(0x0012, 0x05);  // LD B,8 becomes LD B,5
     },
     0},
    {"streaming samples with interrupts coming in",
     // 0: IM 1 ; EI ; then the page stream from 3 (its branches moved)   $38: PUSH AF ; LD A,($8101) ;
     // LD ($4000),A ; POP AF ; EI ; RETI
     [] {
       std::vector<uint8_t> code = {0xED, 0x56, 0xFB};
       const std::vector<uint8_t>& body = kStreamFromPage;  // its branches are relative
       code.insert(code.end(), body.begin(), body.end());
       code.resize(0x38, 0);
       for (uint8_t b : {0xF5, 0x3A, 0x01, 0x81, 0x32, 0x00, 0x40, 0xF1, 0xFB, 0xED, 0x4D}) code.push_back(b);
       return code;
     }(),
     [](Z80Context& z) {
       StreamSamples(z);
       z.SP = 0x7000;
     },
     [](int slice, Z80Context& z) {
       if (slice % 7 == 3) Z80Irq(&z, 0xFF);
     },
     0},
    {"streaming into its own code",
     // 0: LD DE,$9000 ; LD HL,$000C ; LD C,$40 ; 8: LD A,(DE) ; LD (HL),A ; INC DE ; LD B,3 ; DJNZ $ ;
     // DEC C ; JR NZ,8 ; JR 0: each sample becomes the DJNZ count's operand (byte $000C)
     {0x11, 0x00, 0x90, 0x21, 0x0C, 0x00, 0x0E, 0x40, 0x1A, 0x77, 0x13, 0x06, 0x03, 0x10, 0xFE, 0x0D, 0x20, 0xF6,
      0x18, 0xEC},
     StreamSamples,
     NoChange,
     0},
    {"a DJNZ loop writing the bank register bit by bit",
     // 0: LD HL,$8200 ; LD A,$5A ; 5: LD B,9 ; 7: LD (HL),A ; RRCA ; DJNZ 7 ; INC A ; JR 5
     {0x21, 0x00, 0x82, 0x3E, 0x5A, 0x06, 0x09, 0x77, 0x0F, 0x10, 0xFC, 0x3C, 0x18, 0xF8},
     Nothing,
     NoChange,
     0},
    {"streaming samples, a port write asking for a reset",
     kStreamFromPage,
     [](Z80Context& z) {
       StreamSamples(z);
       gResetZ80 = &z;
       gResetAfterWrites = 0;
       gOnPageWrite = [](uint32_t, uint32_t) {
         if (gResetAfterWrites > 0 && --gResetAfterWrites == 0) Z80Reset(gResetZ80);
       };
     },
     [](int slice, Z80Context&) {
       if (slice == 40) gResetAfterWrites = 3;
       if (slice == 119) gOnPageWrite = nullptr;
     },
     0},
    {"streaming samples, a slice's first port write asking for a reset",
     kStreamFromPage,
     [](Z80Context& z) {
       StreamSamples(z);
       gResetZ80 = &z;
       gResetAfterWrites = 0;
       gOnPageWrite = [](uint32_t, uint32_t) {
         if (gResetAfterWrites > 0 && --gResetAfterWrites == 0) Z80Reset(gResetZ80);
       };
     },
     [](int slice, Z80Context&) {
       if (slice % 20 == 10) gResetAfterWrites = 1;
       if (slice == 119) gOnPageWrite = nullptr;
     },
     0},
    {"NOPs, then a store",
     {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x32, 0x00, 0x60, 0x18, 0xEC},  // 16 NOPs ; LD ($6000),A ; JR -20
     [](Z80Context& z) { z.A = 0x42; },
     NoChange,
     0},
    {"a loop that reads R",
     // 0: LD B,A ; LD A,R ; AND $40 ; OUT ($56),A ; JR -9: R counts the cycles, so two passes alike
     // say nothing of the next
     {0x47, 0xED, 0x5F, 0xE6, 0x40, 0xD3, 0x56, 0x18, 0xF7},
     Nothing,
     NoChange,
     0},
    {"a block copy to a port page that raises a request",
     // 0: LD HL,$0100 ; LD DE,$8200 ; LD BC,$0030 ; LDIR ; JR 0, interrupts off: the request raised by
     // a write parks the count, and the repeat cut right after it ends the slice with it parked
     {0x21, 0x00, 0x01, 0x11, 0x00, 0x82, 0x01, 0x30, 0x00, 0xED, 0xB0, 0x18, 0xF3},
     [](Z80Context& z) {
       gResetZ80 = &z;
       gOnPageWrite = [](uint32_t address, uint32_t) {
         if ((address & 7) == 5) Z80Irq(gResetZ80, 0xFF);
       };
     },
     [](int slice, Z80Context&) {
       if (slice == 119) gOnPageWrite = nullptr;
     },
     0},
    // Loops that hold DI, EI or HALT: the instruction after DI or EI runs in
    // the same step as it, with no slice end between them, and EI's parked
    // count stays in the register block when HALT follows it.
    {"DI and JR back to it",
     {0xF3, 0x18, 0xFD},  // DI ; JR -3
     ZeroRegistersAndSites,
     NoChange,
     0},
    {"JR Z to the next, DI, DEC D and JR back",
     {0x28, 0x00, 0xF3, 0x15, 0x18, 0xFB},  // JR Z,+0 ; DI ; DEC D ; JR -5
     ZeroRegistersAndSites,
     NoChange,
     0},
    {"a branch back over ADC and CALL to EI and HALT",
     // Entered at 12: DEC C ; JR NZ,10 ; 10: ADC A,B ; CALL C,$200D (not taken) ; 14: EI ; HALT (14 is
     // the JR's operand); the bytes before 10 are never run
     {0x20, 0xFB, 0xF7, 0x09, 0x00, 0xFD, 0x00, 0xC1, 0x00, 0x47, 0x88, 0xDC, 0x0D, 0x20, 0xFB, 0x76},
     [](Z80Context& z) {
       ZeroRegistersAndSites(z);
       Z80SetAf(&z, 0x00FD);
       z.BC = 0x00C1;
       z.DE = 0x0900;
       z.HL = 0x0088;
       Z80SetPc(&z, 0x0C);
     },
     NoChange,
     0},
};

struct After {
  uint8_t block[kZ80RegisterBlockSize];
  int32_t pc;
  uint32_t odometer;
  std::vector<uint8_t> memory;
  bool operator==(const After& o) const {
    return std::memcmp(block, o.block, sizeof block) == 0 && pc == o.pc && odometer == o.odometer &&
           memory == o.memory;
  }
};

// Where two states after a slice first differ, beyond the PC and odometer.
std::string FirstDifference(const After& a, const After& b) {
  for (size_t i = 0; i < sizeof a.block; ++i)
    if (a.block[i] != b.block[i])
      return "register block byte " + std::to_string(i) + ": " + std::to_string(a.block[i]) + " / " +
             std::to_string(b.block[i]);
  for (size_t i = 0; i < a.memory.size() && i < b.memory.size(); ++i)
    if (a.memory[i] != b.memory[i]) return "memory at " + std::to_string(i);
  return "nothing else";
}

class Z80Shortcuts : public Z80Test {
 protected:
  void SetUp() override {
    Z80Test::SetUp();
    saved = Z80Hooks;
    Z80Hooks.Active = false;
    gLog = false;
    kept = std::make_unique<ShortcutSwitchesKept>();
    savedShortcuts = ::Z80Shortcuts;
    ::Z80Shortcuts.PollableRead = [](uint32_t address, uint32_t) { return (address & 0xFF00) == 0x8000; };
  }
  void TearDown() override {
    Z80Hooks = saved;
    ::Z80Shortcuts = savedShortcuts;
    kept.reset();
    Z80Test::TearDown();
  }

  // Runs the program in slices of the given lengths; the state after each,
  // and the number of reads of the polled page.
  // on: the shortcuts to take.
  std::vector<After> RunSlices(const Program& p, const std::vector<uint32_t>& slices, const ShortcutSwitches& on,
                               size_t& pageReads) {
    on.Apply();
    std::memset(gMem, 0, sizeof gMem);
    for (size_t i = 0; i < p.code.size(); ++i) gMem[i] = p.code[i];
    Z80Reset(&z);
    z.SP = 0xFFF0;
    p.prepare(z);
    Z80ClearOdometer(&z);
    gEvents.clear();
    gLog = true;
    std::vector<After> out;
    uint32_t target = 0;
    for (size_t i = 0; i < slices.size(); ++i) {
      p.between(static_cast<int>(i), z);
      target += slices[i];
      Z80Exec(&z, target);
      After a{};
      Z80SaveRegisterBlock(&z, a.block);
      a.pc = Z80GetPc(&z);
      a.odometer = Z80ReadOdometer(&z);
      a.memory.assign(gMem, gMem + sizeof gMem);
      out.push_back(std::move(a));
    }
    pageReads = 0;
    for (const Event& e : gEvents)
      if (e.kind == 'R' && (e.address & 0xFF00) == 0x8000) ++pageReads;
    gLog = false;
    return out;
  }

  Z80HookPoint saved{};
  Z80ShortcutsRecord savedShortcuts{};
  std::unique_ptr<ShortcutSwitchesKept> kept;
};

TEST_F(Z80Shortcuts, ChangeNothingAtAnySliceLength) {
  // Slices of the console's line length and of lengths around every pass
  // cost, so that slices end inside, at and just after each pass.
  std::vector<std::vector<uint32_t>> plans;
  plans.push_back(std::vector<uint32_t>(120, 228));
  for (uint32_t base : {1u, 3u, 7u, 16u, 29u}) {
    std::vector<uint32_t> plan;
    for (uint32_t i = 0; i < 120; ++i) plan.push_back(base + (i * 37) % 97);
    plans.push_back(plan);
  }
  std::vector<std::pair<std::string, ShortcutSwitches>> cases;
  for (const ShortcutRow& r : ShortcutRows())
    if (r.chip == ShortcutChip::kZ80) cases.emplace_back(std::string(r.name) + " alone", ShortcutSwitches::Only(r));
  for (const ShortcutRow& r : ShortcutRows())
    if (r.chip == ShortcutChip::kZ80) cases.emplace_back("all but " + std::string(r.name), ShortcutSwitches::AllBut(r));
  cases.emplace_back("all", ShortcutSwitches::AllOn());
  for (const Program& p : kPrograms) {
    for (size_t k = 0; k < plans.size(); ++k) {
      size_t readsOff = 0;
      const std::vector<After> off = RunSlices(p, plans[k], ShortcutSwitches::AllOff(), readsOff);
      for (const auto& [name, on] : cases) {
        size_t readsOn = 0;
        const std::vector<After> with = RunSlices(p, plans[k], on, readsOn);
        ASSERT_EQ(off.size(), with.size());
        for (size_t i = 0; i < off.size(); ++i) {
          if (off[i] == with[i]) continue;
          ADD_FAILURE() << p.name << ", plan " << k << ", " << name << ": slice " << i << " differs (PC "
                        << std::hex << off[i].pc << " / " << with[i].pc << ", odometer " << std::dec
                        << off[i].odometer << " / " << with[i].odometer << "; " << FirstDifference(off[i], with[i])
                        << ")";
          break;
        }
        if ((p.polls & PollingShortcuts(on)) != 0 && k == 0) {
          EXPECT_LT(readsOn * 2, readsOff) << p.name << ", " << name << ": the loop was not skipped";
        }
      }
    }
  }
}

// Counting loops entered at every instruction, with the counter at its edge
// values and the flags not those of the loop's own decrement (a jump or a
// slice start at the branch): the crossings must count as the interpreter
// does, a count of 0 going round 256 (or 65536) times.
struct CountingLoop {
  const char* name;
  std::vector<uint8_t> code;       // at 0, HALT after it
  std::vector<uint16_t> entries;   // its instructions
  bool wide;                       // a 16-bit counter
  void (*setCounter)(Z80Context& z, uint32_t value);
};
const CountingLoop kCountingLoops[] = {
    {"DEC B and JR NZ", {0x05, 0x20, 0xFD, 0x76}, {0, 1}, false,
     [](Z80Context& z, uint32_t v) { z.BC = static_cast<uint16_t>(v << 8 | 0x33); }},
    {"DEC E and JR NZ", {0x1D, 0x20, 0xFD, 0x76}, {0, 1}, false,
     [](Z80Context& z, uint32_t v) { z.DE = static_cast<uint16_t>(0x4400 | v); }},
    {"DEC H and JR NZ", {0x25, 0x20, 0xFD, 0x76}, {0, 1}, false,
     [](Z80Context& z, uint32_t v) { z.HL = static_cast<uint16_t>(v << 8 | 0x55); }},
    {"DEC A and JR NZ", {0x3D, 0x20, 0xFD, 0x76}, {0, 1}, false,
     [](Z80Context& z, uint32_t v) { z.A = static_cast<uint8_t>(v); }},
    {"DJNZ to itself", {0x10, 0xFE, 0x76}, {0}, false,
     [](Z80Context& z, uint32_t v) { z.BC = static_cast<uint16_t>(v << 8 | 0x33); }},
    {"NOP and DJNZ back", {0x00, 0x10, 0xFD, 0x76}, {0, 1}, false,
     [](Z80Context& z, uint32_t v) { z.BC = static_cast<uint16_t>(v << 8 | 0x33); }},
    // DEC BC ; LD A,B ; OR C ; JR NZ,0
    {"DEC BC, LD A,B, OR C and JR NZ", {0x0B, 0x78, 0xB1, 0x20, 0xFB, 0x76}, {0, 1, 2, 3}, true,
     [](Z80Context& z, uint32_t v) { z.BC = static_cast<uint16_t>(v); }},
    // LD (HL),A ; INC HL ; DEC C ; JR NZ,0 (a loop that stores)
    {"a store, INC HL, DEC C and JR NZ", {0x77, 0x23, 0x0D, 0x20, 0xFB, 0x76}, {0, 1, 2, 3}, false,
     [](Z80Context& z, uint32_t v) {
       z.BC = static_cast<uint16_t>(0x1100 | v);
       z.HL = 0x4000;
     }},
    // LD (HL),$5A ; DEC DE ; LD A,D ; OR E ; JR NZ,0
    {"a store, DEC DE, LD A,D, OR E and JR NZ", {0x36, 0x5A, 0x1B, 0x7A, 0xB3, 0x20, 0xF9, 0x76}, {0, 2, 3, 4, 5},
     true,
     [](Z80Context& z, uint32_t v) {
       z.DE = static_cast<uint16_t>(v);
       z.HL = 0x4000;
     }},
    // LD (HL),A ; DJNZ $ ; DEC C ; JR NZ,0
    {"a store, DJNZ to itself, DEC C and JR NZ", {0x77, 0x10, 0xFE, 0x0D, 0x20, 0xFA, 0x76}, {0, 1, 3, 4}, false,
     [](Z80Context& z, uint32_t v) {
       z.BC = static_cast<uint16_t>(v << 8 | v);
       z.HL = 0x4000;
     }},
};

TEST_F(Z80Shortcuts, CountingLoopsCountAsTheInterpreterFromAnyEntryCounterAndFlags) {
  // After each slice: the registers, the PC, the odometer and the memory
  // the loops use (their code and the bytes they store to).
  struct Slice {
    uint8_t block[kZ80RegisterBlockSize];
    int32_t pc;
    uint32_t odometer;
    uint8_t code[16];
    uint8_t stored[0x200];
    bool operator==(const Slice& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
  };
  std::vector<std::vector<uint32_t>> plans;
  plans.push_back(std::vector<uint32_t>(120, 228));
  for (uint32_t base : {1u, 7u, 29u}) {
    std::vector<uint32_t> plan;
    for (uint32_t i = 0; i < 120; ++i) plan.push_back(base + (i * 37) % 97);
    plans.push_back(plan);
  }
  const auto run = [&](const CountingLoop& l, uint16_t entry, uint32_t counter, uint8_t flags,
                       const std::vector<uint32_t>& plan, const ShortcutSwitches& on) {
    on.Apply();
    std::memset(gMem, 0, sizeof gMem);
    std::memcpy(gMem, l.code.data(), l.code.size());
    Z80Reset(&z);
    z.SP = 0xFFF0;
    z.A = 0xA5;
    l.setCounter(z, counter);
    z.F = flags;
    Z80SetPc(&z, entry);
    Z80ClearOdometer(&z);
    std::vector<Slice> out;
    uint32_t target = 0;
    for (const uint32_t length : plan) {
      target += length;
      Z80Exec(&z, target);
      Slice s{};
      Z80SaveRegisterBlock(&z, s.block);
      s.pc = Z80GetPc(&z);
      s.odometer = Z80ReadOdometer(&z);
      std::memcpy(s.code, gMem, sizeof s.code);
      std::memcpy(s.stored, gMem + 0x4000, sizeof s.stored);
      out.push_back(s);
    }
    return out;
  };
  gLog = false;
  // Each counting shortcut alone (with what it works inside of), and all.
  std::vector<std::pair<std::string, ShortcutSwitches>> cases;
  for (const char* name : {"Z80Shortcuts.SkipWaitLoops", "Z80Shortcuts.TrustUntouchedPasses"})
    cases.emplace_back(name, ShortcutSwitches::Only(*FindShortcut(name)));
  cases.emplace_back("all", ShortcutSwitches::AllOn());
  for (const CountingLoop& l : kCountingLoops) {
    std::vector<uint32_t> counters = {0, 1, 2, 0xFF};
    if (l.wide) counters.insert(counters.end(), {0x100, 0x101});
    for (const uint16_t entry : l.entries) {
      for (const uint32_t counter : counters) {
        for (const uint8_t flags : {0x00, 0x40, 0xBF, 0xFF}) {
          for (size_t k = 0; k < plans.size(); ++k) {
            const std::vector<Slice> off = run(l, entry, counter, flags, plans[k], ShortcutSwitches::AllOff());
            for (const auto& [name, on] : cases) {
              const std::vector<Slice> with = run(l, entry, counter, flags, plans[k], on);
              for (size_t i = 0; i < off.size(); ++i) {
                if (off[i] == with[i]) continue;
                ADD_FAILURE() << l.name << ", entered at " << entry << " with the counter " << std::hex << counter
                              << " and F " << static_cast<unsigned>(flags) << std::dec << ", plan " << k
                              << ", " << name << ": slice " << i << " differs (PC " << std::hex
                              << off[i].pc << " / " << with[i].pc << ", odometer " << std::dec << off[i].odometer
                              << " / " << with[i].odometer << ")";
                break;
              }
            }
          }
        }
      }
    }
  }
}

TEST_F(Z80Shortcuts, StreamingLoopsWriteThePortsAtTheSameCycles) {
  // With every shortcut on, every port write of a streaming loop comes with
  // the PC of its instruction and the running count that the interpreter
  // hands to the page handler with them off.
  struct Write {
    uint32_t pc, address, value;
    int32_t count;
    bool operator==(const Write&) const = default;
  };
  static std::vector<Write> writes;
  static Z80Context* running = nullptr;
  running = &z;
  std::vector<std::vector<uint32_t>> plans;
  plans.push_back(std::vector<uint32_t>(120, 228));
  for (uint32_t base : {1u, 5u, 13u, 40u}) {
    std::vector<uint32_t> plan;
    for (uint32_t i = 0; i < 120; ++i) plan.push_back(base + (i * 53) % 211);
    plans.push_back(plan);
  }
  for (const char* name : {"streaming samples from a page to a port", "streaming samples from RAM with a status poll",
                           "a DJNZ loop writing the bank register bit by bit",
                           "streaming samples with interrupts coming in"}) {
    const Program* p = nullptr;
    for (const Program& q : kPrograms)
      if (std::string(q.name) == name) p = &q;
    ASSERT_NE(p, nullptr) << name;
    for (size_t k = 0; k < plans.size(); ++k) {
      std::vector<Write> off, with;
      for (const bool on : {false, true}) {
        writes.clear();
        size_t reads = 0;
        gOnPageWrite = [](uint32_t address, uint32_t value) {
          writes.push_back({running->Pc, address, value, running->SavedCycles});
        };
        RunSlices(*p, plans[k], on ? ShortcutSwitches::AllOn() : ShortcutSwitches::AllOff(), reads);
        gOnPageWrite = nullptr;
        (on ? with : off) = writes;
      }
      EXPECT_FALSE(off.empty()) << name;
      EXPECT_TRUE(off == with) << name << ", plan " << k << ": " << off.size() << " / " << with.size() << " writes";
    }
  }
}

TEST_F(Z80Shortcuts, NoneWhileTheHookPointIsActive) {
  // With a listener every pass is reported, shortcuts or not.
  Z80Hooks = saved;  // the fixture's listener
  const Program& p = kPrograms[4];
  size_t readsOff = 0, readsOn = 0;
  const std::vector<uint32_t> plan(20, 228);
  RunSlices(p, plan, ShortcutSwitches::AllOff(), readsOff);
  const size_t eventsOff = gEvents.size();
  RunSlices(p, plan, ShortcutSwitches::AllOn(), readsOn);
  EXPECT_EQ(gEvents.size(), eventsOff);
  EXPECT_EQ(readsOn, readsOff);
}

}  // namespace
}  // namespace z80test
