// The Z80 loop shortcuts against the interpreter on loops grown by coverage
// (guided in the clang sanitizer build): an input is a short loop built from
// pieces that the shortcuts meet in sound drivers (DI, EI, HALT, port and
// memory reads, polls of a fixed location, register moves, counts, flag
// tests, stores, block instructions, prefixes, branches back into the loop),
// the registers it starts with, where it is entered and a plan of slices
// with requests and writes from outside between them. Run with every row
// off, every row on and one more setting of the rows, it must leave after
// every slice the same register block, PC, odometer and memory.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/shortcuts.h"
#include "cpu/hooks.h"
#include "cpu/z80/z80.h"
#include "support/guided_fuzz.h"
#include "z80_fixture.h"

namespace {

using z80test::gMem;
Z80Context gZ80;

// The high half through page handlers on the same memory: a write to 0xA000
// asks for a reset, one to 0xA100 raises a request (from inside the slice).
uint32_t ReadByte(uint32_t a) { return gMem[a & 0xFFFF]; }
uint32_t ReadWord(uint32_t a) { return gMem[a & 0xFFFF] | gMem[(a + 1) & 0xFFFF] << 8; }
void WriteByte(uint32_t a, uint32_t v) {
  gMem[a & 0xFFFF] = static_cast<uint8_t>(v);
  if ((a & 0xFF00) == 0xA000) Z80Reset(&gZ80);
  if ((a & 0xFF00) == 0xA100) Z80Irq(&gZ80, 0xFF);
}
void WriteWord(uint32_t a, uint32_t v) {
  WriteByte(a, v & 0xFF);
  WriteByte(a + 1, v >> 8);
}
// 0x8000-0x80FF is fixed for the rest of a slice; 0x8100-0x81FF too while
// PollBankWindow is on (as the machine's bank window).
bool Pollable(uint32_t address, uint32_t size) {
  const uint32_t last = address + size - 1;
  if ((address & 0xFF00) == 0x8000 && (last & 0xFF00) == 0x8000) return true;
  return Z80Shortcuts.PollBankWindow && (address & 0xFF00) == 0x8100 && (last & 0xFF00) == 0x8100;
}

struct Reader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  uint8_t Next() { return at < size ? data[at++] : 0; }
  bool More() const { return at < size; }
};

// A loop to run: memory, registers, entry and slices.
struct Case {
  std::vector<uint8_t> code;
  uint32_t base = 0;
  uint32_t entry = 0;
  uint8_t regs[14] = {};  // A F B C D E H L IXh IXl IYh IYl, SP choice, interrupt state
  uint8_t data[8] = {};   // RAM at 0x4000 and the polled bytes at 0x8000 and 0x8100
  struct Slice {
    uint32_t length;
    uint8_t events;  // 1 request, 2 NMI, 4 a polled byte changes, 8 a RAM byte changes
  };
  std::vector<Slice> plan;
  bool holdsDiOrEi = false;  // a DI or EI piece
};

void Emit(std::vector<uint8_t>& c, std::initializer_list<uint8_t> bytes) { c.insert(c.end(), bytes); }

// A branch back from the end of c to the start of piece `to`: relative when
// op is a JR or DJNZ, absolute for JP; false when it does not reach.
bool EmitBack(std::vector<uint8_t>& c, uint8_t op, const std::vector<uint32_t>& starts, uint32_t to, uint32_t base) {
  const uint32_t target = starts[to % starts.size()];
  if ((op & 0xC7) == 0xC2 || op == 0xC3) {
    const uint32_t a = base + target;
    Emit(c, {op, static_cast<uint8_t>(a), static_cast<uint8_t>(a >> 8)});
    return true;
  }
  const int e = static_cast<int>(target) - static_cast<int>(c.size() + 2);
  if (e < -128) return false;
  Emit(c, {op, static_cast<uint8_t>(e)});
  return true;
}

Case Decode(const uint8_t* data, size_t size) {
  Reader in{data, size};
  Case k;
  static const uint32_t kBases[] = {0x0100, 0x01E8, 0x0000, 0x7FE8};  // in a page, across one, over the handlers, out of the window
  k.base = kBases[in.Next() & 3];
  const uint8_t entry = in.Next();
  for (uint8_t& r : k.regs) r = in.Next();
  for (uint8_t& d : k.data) d = in.Next();
  const uint32_t pieces = 1 + in.Next() % 16;
  std::vector<uint32_t> starts;
  std::vector<uint8_t>& c = k.code;
  for (uint32_t i = 0; i < pieces; ++i) {
    const uint8_t kind = in.Next(), a = in.Next();
    starts.push_back(static_cast<uint32_t>(c.size()));
    const uint8_t ram = static_cast<uint8_t>(a & 7), r = static_cast<uint8_t>(a & 7);
    switch (kind % 24) {
      case 0: Emit(c, {0xF3}), k.holdsDiOrEi = true; break;  // DI
      case 1: Emit(c, {0xFB}), k.holdsDiOrEi = true; break;  // EI
      case 2: Emit(c, {0x76}); break;  // HALT
      case 3: Emit(c, {0x00}); break;  // NOP
      case 4: Emit(c, {0x3A, ram, 0x40}); break;                             // LD A,(RAM)
      case 5: Emit(c, {0x3A, static_cast<uint8_t>(a & 1), static_cast<uint8_t>(0x80 + (a >> 7))}); break;  // a poll
      case 6: Emit(c, {0x3A, a, 0x90}); break;                               // LD A,(a page not fixed)
      case 7: Emit(c, {0xDB, a}); break;                                     // IN A,(n)
      case 8: Emit(c, {0xD3, a}); break;                                     // OUT (n),A
      case 9: Emit(c, {static_cast<uint8_t>((a & 0x3F) == 0x36 ? 0x7F : 0x40 | (a & 0x3F))}); break;  // LD r,r'
      case 10: Emit(c, {static_cast<uint8_t>((a & 8 ? 0x05 : 0x04) | r << 3)}); break;  // INC r, DEC r
      case 11: {                                                             // flag tests
        static const uint8_t kOps[] = {0xB7, 0xE6, 0xFE, 0xA8, 0xCB, 0x1F, 0x3F, 0x37};
        const uint8_t op = kOps[a & 7];
        if (op == 0xE6 || op == 0xFE) Emit(c, {op, static_cast<uint8_t>(a >> 3)});
        else if (op == 0xCB) Emit(c, {0xCB, static_cast<uint8_t>(0x40 | (a & 0x38) | 7)});  // BIT n,A
        else if (op == 0xA8) Emit(c, {static_cast<uint8_t>(0xA8 | ((a >> 3) & 7))});
        else Emit(c, {op});
        break;
      }
      case 12:  // JR cc back
        if (!EmitBack(c, static_cast<uint8_t>(0x20 | (a & 0x18)), starts, a >> 5, k.base)) Emit(c, {0x00});
        break;
      case 13:  // DJNZ back, or to itself
        if (a & 1) Emit(c, {0x10, 0xFE});
        else if (!EmitBack(c, 0x10, starts, a >> 1, k.base)) Emit(c, {0x00});
        break;
      case 14:
        if (a & 1) Emit(c, {0x77});  // LD (HL),A
        else Emit(c, {0x32, ram, 0x40});  // LD (RAM),A
        break;
      case 15: Emit(c, {static_cast<uint8_t>((a & 4 ? 0xC5 : 0xC1) | (a & 0x30))}); break;  // PUSH, POP
      case 16: Emit(c, {static_cast<uint8_t>(a & 1 ? 0x08 : 0xD9)}); break;                // EX AF,AF', EXX
      case 17: {                                                             // block instructions
        static const uint8_t kOps[] = {0xA0, 0xB0, 0xA1, 0xB1, 0xA8, 0xB8, 0xB9, 0xA9};
        Emit(c, {0xED, kOps[a & 7]});
        break;
      }
      case 18: Emit(c, {a}); break;                                          // any byte
      case 19:                                                               // LD r,n
        if (r == 6) Emit(c, {0x36, a});
        else Emit(c, {static_cast<uint8_t>(0x06 | r << 3), a});
        break;
      case 20: {                                                             // index prefixes
        const uint8_t p = a & 1 ? 0xDD : 0xFD;
        switch ((a >> 1) & 7) {
          case 0: Emit(c, {p, 0x21, a, 0x40}); break;
          case 1: Emit(c, {p, 0x7E, static_cast<uint8_t>(a >> 4)}); break;
          case 2: Emit(c, {p, 0x23}); break;
          case 3: Emit(c, {p, 0x2B}); break;
          case 4: Emit(c, {p, 0xE5}); break;
          case 5: Emit(c, {p, 0xF3}); break;
          case 6: Emit(c, {p, 0xFB}); break;
          default: Emit(c, {p, 0x76}); break;
        }
        break;
      }
      case 21: {                                                             // other ED forms
        static const uint8_t kOps[] = {0x57, 0x5F, 0x56, 0x44, 0x47, 0x4F, 0x6F, 0x00};
        Emit(c, {0xED, kOps[a & 7]});
        break;
      }
      case 22: Emit(c, {0x32, 0x00, static_cast<uint8_t>(a & 1 ? 0xA1 : 0xA0)}); break;  // a reset or a request
      default: Emit(c, {static_cast<uint8_t>(a & 1 ? 0x7E : 0x1A)}); break;  // LD A,(HL), LD A,(DE)
    }
  }
  // The branch back that makes it a loop, to its start or to another piece.
  static const uint8_t kBacks[] = {0x18, 0x20, 0x28, 0x30, 0x38, 0xC3, 0xC2, 0x10};
  const uint8_t back = in.Next();
  if (!EmitBack(c, kBacks[back & 7], starts, back >> 3, k.base)) Emit(c, {0xC3, static_cast<uint8_t>(k.base), static_cast<uint8_t>(k.base >> 8)});
  k.entry = starts[entry % starts.size()];
  while (in.More() && k.plan.size() < 24) {
    const uint8_t b0 = in.Next(), b1 = in.Next();
    k.plan.push_back({1 + (b0 | (b1 & 1u) << 8), static_cast<uint8_t>(b1 >> 1)});
  }
  if (k.plan.empty())
    for (uint32_t i = 0; i < 12; ++i) k.plan.push_back({1 + (i * 37) % 97, 0});
  return k;
}

// After a slice.
struct After {
  uint8_t block[kZ80RegisterBlockSize];
  int32_t pc;
  uint32_t odometer;
  uint64_t memory;  // a hash of the 64 KB
};

uint64_t MemoryHash() {
  uint64_t h = 0;
  for (size_t i = 0; i < sizeof gMem; i += 8) {
    uint64_t w;
    std::memcpy(&w, gMem + i, 8);
    h = (h ^ w) * 0x9E3779B97F4A7C15ull + i;
  }
  return h;
}

std::vector<After> RunCase(const Case& k, const ShortcutSwitches& on) {
  on.Apply();
  Z80Context& z = gZ80;
  Z80Init(&z);
  std::memset(gMem, 0, sizeof gMem);
  z80test::FlatLayout(z, ReadByte, ReadWord, WriteByte, WriteWord);
  // Handlers that return: EI ; RETI at 0x38, RETN at 0x66; the code over them.
  gMem[0x38] = 0xFB, gMem[0x39] = 0xED, gMem[0x3A] = 0x4D;
  gMem[0x66] = 0xED, gMem[0x67] = 0x45;
  for (size_t i = 0; i < k.code.size(); ++i) gMem[(k.base + i) & 0xFFFF] = k.code[i];
  for (uint32_t i = 0; i < 4; ++i) gMem[0x4000 + i] = k.data[i];
  gMem[0x8000] = k.data[4], gMem[0x8001] = k.data[5], gMem[0x8100] = k.data[6], gMem[0x8101] = k.data[7];
  Z80Reset(&z);
  const uint8_t* r = k.regs;
  Z80SetAf(&z, static_cast<uint32_t>(r[0] << 8 | r[1]));
  z.BC = static_cast<uint16_t>(r[2] << 8 | r[3]);
  z.DE = static_cast<uint16_t>(r[4] << 8 | r[5]);
  z.HL = static_cast<uint16_t>(r[6] << 8 | r[7]);
  z.IX = static_cast<uint16_t>(r[8] << 8 | r[9]);
  z.IY = static_cast<uint16_t>(r[10] << 8 | r[11]);
  static const uint16_t kStacks[] = {0x7000, 0x0000, 0xFFF0, 0x4004};
  z.SP = kStacks[r[12] & 3];
  z.IFF1 = z.IFF2 = r[13] & 1 ? kZ80LineIrq : 0;
  z.IM = static_cast<uint8_t>((r[13] >> 1) % 3);
  if (r[13] & 8) Z80Irq(&z, 0xFF);
  Z80SetPc(&z, k.base + k.entry);
  Z80ForgetShortcutRecords();
  Z80Shortcuts.PollableRead = Pollable;
  Z80ClearOdometer(&z);
  std::vector<After> out;
  uint32_t target = 0;
  for (size_t i = 0; i < k.plan.size(); ++i) {
    const Case::Slice& s = k.plan[i];
    if (s.events & 1) Z80Irq(&z, 0xFF);
    if (s.events & 2) Z80Nmi(&z);
    if (s.events & 4) {
      gMem[0x8000 + (s.events & 0x40 ? 0x100 : 0)] ^= static_cast<uint8_t>(1 + i);
      Z80MemoryWrittenOutside();
    }
    if (s.events & 8) {
      gMem[0x4000 + (i & 3)] ^= static_cast<uint8_t>(s.events);
      Z80MemoryWrittenOutside();
    }
    target += s.length;
    Z80Exec(&z, target);
    After a{};
    Z80SaveRegisterBlock(&z, a.block);
    a.pc = Z80GetPc(&z);
    a.odometer = Z80ReadOdometer(&z);
    a.memory = MemoryHash();
    out.push_back(a);
  }
  return out;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
  std::string s;
  char b[4];
  for (uint8_t v : bytes) {
    std::snprintf(b, sizeof b, "%02X ", v);
    s += b;
  }
  return s;
}

// The settings of the rows against all off: all on, and each row alone or
// left out, one per input.
std::vector<std::pair<std::string, ShortcutSwitches>> Settings() {
  std::vector<std::pair<std::string, ShortcutSwitches>> out;
  for (const ShortcutRow& row : ShortcutRows())
    if (row.chip == ShortcutChip::kZ80) out.emplace_back(std::string(row.name) + " alone", ShortcutSwitches::Only(row));
  for (const ShortcutRow& row : ShortcutRows())
    if (row.chip == ShortcutChip::kZ80) out.emplace_back("all but " + std::string(row.name), ShortcutSwitches::AllBut(row));
  return out;
}

// Inputs run, runs with shortcuts on (two per input), those runs in which
// each kind of crossing was taken, and those of a loop with a DI or EI piece
// in which a pass was crossed or kept.
struct Coverage {
  uint64_t inputs = 0, runs = 0, passes = 0, keptFromBranch = 0, keptFromSliceStart = 0, keptFromMark = 0,
           nopRuns = 0, withDiOrEi = 0;
} gCoverage;

void PrintCoverage() {
  const Coverage& c = gCoverage;
  std::fprintf(stderr,
               "Z80 loop fuzz: %llu inputs, %llu runs with shortcuts, of which crossed: whole passes %llu, kept "
               "passes from a branch %llu, from a slice start %llu, from the mark %llu, NOP runs %llu; passes crossed or "
               "kept in a loop with DI or EI %llu\n",
               static_cast<unsigned long long>(c.inputs), static_cast<unsigned long long>(c.runs),
               static_cast<unsigned long long>(c.passes),
               static_cast<unsigned long long>(c.keptFromBranch),
               static_cast<unsigned long long>(c.keptFromSliceStart), static_cast<unsigned long long>(c.keptFromMark),
               static_cast<unsigned long long>(c.nopRuns), static_cast<unsigned long long>(c.withDiOrEi));
}

std::string RunOneLoop(const uint8_t* data, size_t size) {
  static const std::vector<std::pair<std::string, ShortcutSwitches>> settings = Settings();
  const Case k = Decode(data, size);
  const std::vector<After> off = RunCase(k, ShortcutSwitches::AllOff());
  std::vector<std::pair<std::string, ShortcutSwitches>> runs = {{"all on", ShortcutSwitches::AllOn()}};
  runs.push_back(settings[(size ? data[size - 1] : 0) % settings.size()]);
  std::string broken;
  for (size_t n = 0; n < runs.size() && broken.empty(); ++n) {
    const Z80ShortcutStepCounts before = Z80ShortcutSteps;
    const std::vector<After> with = RunCase(k, runs[n].second);
    {
      const Z80ShortcutStepCounts& after = Z80ShortcutSteps;
      Coverage& c = gCoverage;
      ++c.runs;
      c.passes += after.passesCrossed != before.passesCrossed;
      c.keptFromBranch += after.keptFromBranch != before.keptFromBranch;
      c.keptFromSliceStart += after.keptFromSliceStart != before.keptFromSliceStart;
      c.keptFromMark += after.keptFromMark != before.keptFromMark;
      c.nopRuns += after.nopRuns != before.nopRuns;
      c.withDiOrEi += k.holdsDiOrEi && (after.passesCrossed != before.passesCrossed ||
                                        after.keptFromBranch != before.keptFromBranch ||
                                        after.keptFromSliceStart != before.keptFromSliceStart ||
                                        after.keptFromMark != before.keptFromMark);
    }
    for (size_t i = 0; i < off.size() && broken.empty(); ++i) {
      const After& a = off[i];
      const After& b = with[i];
      std::string what;
      if (a.pc != b.pc) what = "the PC " + std::to_string(a.pc) + " / " + std::to_string(b.pc);
      else if (a.odometer != b.odometer)
        what = "the odometer " + std::to_string(a.odometer) + " / " + std::to_string(b.odometer);
      for (size_t j = 0; j < kZ80RegisterBlockSize && what.empty(); ++j)
        if (a.block[j] != b.block[j])
          what = "register block byte " + std::to_string(j) + " " + std::to_string(a.block[j]) + " / " +
                 std::to_string(b.block[j]);
      if (what.empty() && a.memory != b.memory) what = "the memory";
      if (!what.empty())
        broken = runs[n].first + " against all off, slice " + std::to_string(i) + ": " + what + "; the loop at " +
                 std::to_string(k.base) + " entered at +" + std::to_string(k.entry) + ": " + Hex(k.code);
    }
  }
  // The guided run ends its process without returning: it says how far it
  // got every so often.
  if (++gCoverage.inputs % 2000 == 0 && kivo_test::FuzzIsGuided()) PrintCoverage();
  return broken;
}

// An input: where the loop lies and where it is entered, the registers, the
// memory it reads, its pieces (kind and argument, as Decode takes them), the
// branch back and the slices (length less one, low byte and high bit, and
// events, as Decode takes them).
std::string Input(uint8_t base, uint8_t entry, std::vector<uint8_t> regs, std::vector<uint8_t> data,
                  std::vector<std::pair<uint8_t, uint8_t>> pieces, uint8_t back,
                  std::vector<std::pair<uint8_t, uint8_t>> plan) {
  regs.resize(14);
  data.resize(8);
  std::string s = {static_cast<char>(base), static_cast<char>(entry)};
  s.append(regs.begin(), regs.end());
  s.append(data.begin(), data.end());
  s += static_cast<char>(pieces.size() - 1);
  for (const auto& [kind, a] : pieces) s += {static_cast<char>(kind), static_cast<char>(a)};
  s += static_cast<char>(back);
  for (const auto& [length, events] : plan) s += {static_cast<char>(length), static_cast<char>(events)};
  return s;
}

TEST(Z80LoopShortcutsFuzz, GuidedLoopsEndEverySliceAsTheInterpreter) {
  const Z80HookPoint saved = Z80Hooks;
  Z80Hooks.Active = false;
  ShortcutSwitchesKept kept;
  const Z80ShortcutsRecord savedShortcuts = Z80Shortcuts;
  const std::vector<std::pair<uint8_t, uint8_t>> plan = {{0x47, 0}, {0xE3, 1}, {0x10, 0}, {0x80, 0}, {0xFF, 1},
                                                         {0x05, 0}, {0x61, 0}, {0xE3, 0}, {0x24, 1}, {0x99, 0}};
  // Loops as the shortcuts take them, none holding DI, EI or HALT: a poll of
  // a fixed location, one through the bank window, a count down, a RAM poll
  // that stores and waits with DJNZ, NOPs and a count.
  const std::vector<std::string> seeds = {
      Input(0, 0, {}, {}, {{5, 0x00}, {11, 0x00}}, 2, plan),
      Input(1, 1, {}, {}, {{5, 0x80}, {11, 0x02}}, 2, plan),
      Input(0, 0, {0, 0, 0x30}, {}, {{10, 0x08}}, 1, plan),
      Input(3, 2, {0, 0, 0x05}, {0, 7}, {{4, 0x01}, {14, 0x00}, {13, 0x01}}, 5, plan),
      Input(2, 0, {}, {}, {{3, 0}, {3, 0}, {3, 0}, {3, 0}, {3, 0}, {10, 0x07}}, 0, plan),
  };
  const int runs = kivo_test::FuzzIsGuided() ? 20000 : 4000;
  EXPECT_EQ(kivo_test::GuidedFuzz(seeds, runs, 96, RunOneLoop), "");
  if (!kivo_test::FuzzIsGuided()) PrintCoverage();
  Z80Shortcuts = savedShortcuts;
  Z80Hooks = saved;
}

}  // namespace
