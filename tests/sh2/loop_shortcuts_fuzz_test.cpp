// The SH2's loop shortcuts against the interpreter, grown by coverage
// (guided in the clang sanitizer build) from seeds of the loops they cross:
// an input is a loop (idle loops, DT loops, polls of stable and moving
// reads, copy loops with their delay slots; a form of the table changed, or
// a loop of its own), the registers and T it starts from, the instruction
// it is entered at, where its code and data lie, a plan of slices,
// interrupts and registers, memory and code a tool changes between slices.
// Every Sh2Shortcuts row off, every row on, one row alone and all but that
// row must end every slice with the same registers, SR, PC, count,
// odometer, run state, the same saved state of the CPU and the same memory.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/shortcuts.h"
#include "core/state_io.h"
#include "mars/mars.h"
#include "sh2_fixture.h"
#include "support/fuzz_input.h"
#include "support/guided_fuzz.h"

using namespace sh2_test;

namespace {

// The head of an input, one byte each; then what the form or the loop of
// its own reads, then the slice lengths of a plan that takes them from the
// input.
struct Head {
  uint8_t flags;     // bit 0 code in the cache array, 1 RAM read directly (the moving byte stays), 2 runs of
                     // stores, 3 writes wait, 4 the copy's source in the boot ROM, read directly
  uint8_t readWait;  // 0-3 cycles a RAM read
  uint8_t slices;    // 16 + n % 64
  uint8_t plan, planA, planB;  // the slice lengths (kivo_test::FuzzSlices, with kSlices)
  uint8_t regs[16];  // R0-R14 from their roles (bits 5-7: kept, moved or a value of the table)
  uint8_t sr;        // T (bit 0), the interrupt mask (bits 4-7)
  uint8_t form;      // below 0xC0 a loop of the table of forms, changed as the next byte says; else one of its own
  uint8_t count;     // 1 + n % 7 instructions of a loop of its own
  uint8_t branch;    // how that loop branches back, and its slot
  uint8_t entry;     // the instruction the program starts at
  uint8_t irq;       // every n % 29 slices (0 never) an interrupt, bits 5-7 its level
  uint8_t tool;      // every n % 16 slices (0 never) a tool changes the machine, bits 4-7 what
  uint8_t handler;   // what the interrupt handler does
  uint8_t row;       // the row run alone and left out
};
constexpr size_t kHeadSize = sizeof(Head);
static_assert(kHeadSize == 31);

constexpr uint32_t kPolled = kRam + 0x3000, kMoving = kRam + 0x3800;
constexpr uint32_t kSource = kRam + 0x4000, kDest = kRam + 0x8000;
constexpr uint32_t kCacheCode = 0xC0000100;
constexpr uint32_t kVbr = 0x06002000, kHandler = 0x06000400;

const uint32_t kValues[16] = {0, 1, 2, 3, 5, 300, 5000, 0x7F, 0x80, 0xFF, kPolled, kMoving, kSource + 1, kDest + 3, kSource + 0x10, 0xFFFFFFFF};
// What each register is for: R1 the copy's destination, R4 a compare's
// value, R5 the copy's source, R6 the DT count, R8 the polled long, R9 the
// moving byte.
const uint32_t kRoles[16] = {0, kDest, 0, 0, 3, kSource, 300, 0, kPolled, kMoving, 0, 0, 0, 0, 0, kStack};

// The loop forms the shortcuts cross, as code words; the loop starts at
// its first word.
struct Form {
  std::vector<uint16_t> code;
};
const Form kForms[] = {
    // idle loops
    {{0x4110, 0x8BFD, 0xE301, 0xAFFE, 0x0009}},                          // DT R1 / BF back, BRA to itself
    {{0x4210, 0x8FFD, 0x0009, 0xE301, 0x0009, 0xAFFD, 0x0009}},          // DT / BF/S with NOP, NOP / BRA back
    {{0x4110, 0x8BFD, 0x4210, 0x8FFD, 0x0009, 0xAFFE, 0x0009}},          // two DT loops
    {{0x0009, 0xAFFD, 0x0009}},                                          // NOP / BRA back / NOP
    // polls
    {{0x8581, 0xC804, 0x89FC, 0xAFFE, 0x0009}},                          // MOV.W @(2,R8),R0 / TST #4,R0 / BT
    {{0x6382, 0x3342, 0x8BFC, 0xAFFE, 0x0009}},                          // MOV.L @R8,R3 / CMP/HS R4,R3 / BF
    {{0xE002, 0x018C, 0x611C, 0xC403, 0xC904, 0x8804, 0x8BF9, 0xAFFE, 0x0009}},  // indexed and GBR bytes
    {{0x6382, 0x2338, 0x3342, 0x8BFC, 0xAFFE, 0x0009}},                  // T set and cleared in a pass
    {{0x7101, 0x6382, 0x2338, 0x89FB, 0xAFFE, 0x0009}},                  // a register that counts
    {{0x6090, 0x6082, 0x3042, 0x8BFB, 0xAFFE, 0x0009}},                  // a moving read
    {{0x0018, 0x89FE}},                                                  // BT to itself
    {{0x6382, 0x2338, 0x8DFD, 0x0009, 0xAFFE, 0x0009}},                  // BT/S back with a NOP slot
    // copies
    {{0x6350, 0x2130, 0x8451, 0x8011, 0x8452, 0x8012, 0x7504, 0x6253, 0x72F0, 0x842F, 0x8013, 0x4610, 0x8FF2, 0x7104,
      0xAFFE, 0x0009}},
    {{0x6352, 0x2132, 0x7504, 0x4610, 0x8FFA, 0x7104, 0xAFFE, 0x0009}},  // longs
    {{0x6350, 0x2130, 0x7501, 0x4610, 0x8FFA, 0x7101, 0xAFFE, 0x0009}},  // bytes (over themselves when R1 is near R5)
    {{0x6356, 0x2136, 0x4610, 0x8FFB, 0x0009, 0xAFFE, 0x0009}},          // post-increment, pre-decrement
    {{0x6051, 0x8111, 0x7502, 0x4610, 0x8FFA, 0x7102, 0xAFFE, 0x0009}},  // words, a register op in the slot
    {{0xE405, 0x6253, 0x6355, 0x2131, 0x4610, 0x8FF9, 0x7102, 0xAFFE, 0x0009}},
    {{0x6350, 0x6033, 0x2100, 0x7501, 0x4610, 0x8FF9, 0x7101, 0xAFFE, 0x0009}},
    {{0x6350, 0x8451, 0x2130, 0x8011, 0x7502, 0x4610, 0x8FF8, 0x7102, 0xAFFE, 0x0009}},
    {{0x2130, 0x6350, 0x7501, 0x4610, 0x8FFA, 0x7101, 0xAFFE, 0x0009}},  // stores of the pass before's load
    {{0x035C, 0x0134, 0x4610, 0x8FFB, 0x7001, 0xAFFE, 0x0009}},          // indexed by R0
    {{0x6350, 0x633C, 0x2130, 0x7501, 0x7101, 0x4610, 0x8FF8, 0x0009, 0xAFFE, 0x0009}},
    {{0x0018, 0x6350, 0x2130, 0x7501, 0x4610, 0x8FFA, 0x7101, 0xE605, 0xAFF6, 0x0009}},  // entered with T set
};
constexpr size_t kFormCount = sizeof kForms / sizeof kForms[0];

// An instruction of a loop of its own from a template byte and an operand
// byte: loads from the polled, moving, source and destination registers,
// stores, moves, tests, compares, adds.
uint16_t OwnInstruction(uint8_t t, uint8_t p) {
  const uint16_t n = p & 7;                            // R0-R7
  const uint16_t a = std::array<uint16_t, 4>{8, 9, 5, 1}[(p >> 3) & 3];  // an address register
  const uint16_t m = (p >> 5) & 7;
  const uint16_t d = (p >> 5) & 3;
  switch (t % 24) {
    case 0: return 0x6002 | n << 8 | a << 4;         // MOV.L @Ra,Rn
    case 1: return 0x6001 | n << 8 | a << 4;         // MOV.W @Ra,Rn
    case 2: return 0x6000 | n << 8 | a << 4;         // MOV.B @Ra,Rn
    case 3: return 0x6004 | n << 8 | a << 4;         // MOV.B @Ra+,Rn
    case 4: return 0x8400 | a << 4 | d;              // MOV.B @(d,Ra),R0
    case 5: return 0x8500 | a << 4 | d;              // MOV.W @(d,Ra),R0
    case 6: return 0x000C | n << 8 | a << 4;         // MOV.B @(R0,Ra),Rn
    case 7: return 0xC400 | d;                       // MOV.B @(d,GBR),R0
    case 8: return 0x2000 | a << 8 | n << 4;         // MOV.B Rn,@Ra
    case 9: return 0x2002 | a << 8 | n << 4;         // MOV.L Rn,@Ra
    case 10: return 0x8000 | a << 4 | d;             // MOV.B R0,@(d,Ra)
    case 11: return 0x2004 | a << 8 | n << 4;        // MOV.B Rn,@-Ra
    case 12: return 0xC800 | (p & 0x0F);             // TST #imm,R0
    case 13: return 0xC900 | (p & 0x3F);             // AND #imm,R0
    case 14: return 0x8800 | (p & 0x07);             // CMP/EQ #imm,R0
    case 15: return 0x3002 | n << 8 | m << 4;        // CMP/HS Rm,Rn
    case 16: return 0x2008 | n << 8 | m << 4;        // TST Rm,Rn
    case 17: return 0x3000 | n << 8 | m << 4;        // CMP/EQ Rm,Rn
    case 18: return static_cast<uint16_t>(0x7000 | a << 8 | ((p >> 5) + 1));  // ADD #k,Ra
    case 19: return 0x6003 | n << 8 | m << 4;        // MOV Rm,Rn
    case 20: return 0x600C | n << 8 | m << 4;        // EXTU.B Rm,Rn
    case 21: return 0x0009;                          // NOP
    case 22: return static_cast<uint16_t>(p & 1 ? 0x0018 : 0x0008);  // SETT / CLRT
    default: return 0x4610;                          // DT R6
  }
}

struct Program {
  uint32_t base = kCode;
  std::vector<uint16_t> code;
  uint32_t start = kCode;
};

Program Build(const Head& h, kivo_test::FuzzBytes& in) {
  Program p;
  p.base = (h.flags & 1) ? kCacheCode : kCode;
  std::vector<size_t> starts;  // word indices where an instruction starts (not a slot)
  if (h.form < 0xC0) {
    const Form& f = kForms[h.form % kFormCount];
    p.code = f.code;
    // The form changed: a register field of one word, or the second
    // register field.
    const uint8_t v = in.Next();
    if (v & 0x80) {
      const size_t at = (v >> 2) % p.code.size();
      p.code[at] = static_cast<uint16_t>(p.code[at] ^ ((v & 1) ? (in.Next() & 0x0F) << 4 : (in.Next() & 0x0F) << 8));
    }
    for (size_t i = 0; i < p.code.size(); ++i) starts.push_back(i);
  } else {
    for (int i = 0, n = 1 + h.count % 7; i < n; ++i) {
      starts.push_back(p.code.size());
      const uint8_t t = in.Next(), a = in.Next();
      p.code.push_back(OwnInstruction(t, a));
    }
    // The branch back to the head (or its second instruction), its slot.
    const size_t target = (h.branch & 0x80) && p.code.size() > 1 ? 1 : 0;
    const uint16_t slot = OwnInstruction(in.Next(), in.Next());
    const int kind = h.branch % 6;
    if (kind == 5) starts.push_back(p.code.size()), p.code.push_back(0x4610);  // DT R6
    starts.push_back(p.code.size());
    const int32_t disp = (static_cast<int32_t>(target) - static_cast<int32_t>(p.code.size()) - 2);
    const uint16_t ops[6] = {0x8B00, 0x8900, 0x8F00, 0x8D00, 0xA000, 0x8F00};
    if (kind == 4)
      p.code.push_back(static_cast<uint16_t>(0xA000 | (disp & 0xFFF)));
    else
      p.code.push_back(static_cast<uint16_t>(ops[kind] | (disp & 0xFF)));
    if (kind >= 2) p.code.push_back(slot);
    // After the loop: count its ends into the polled long, and again.
    starts.push_back(p.code.size());
    p.code.insert(p.code.end(), {0x7D01,    // ADD #1,R13
                                 0x28D2});  // MOV.L R13,@R8
    const int32_t back = -static_cast<int32_t>(p.code.size()) - 2;
    p.code.push_back(static_cast<uint16_t>(0xA000 | (back & 0xFFF)));  // BRA to the head
    p.code.push_back(0x0009);
  }
  p.start = p.base + 2 * static_cast<uint32_t>(starts[h.entry % starts.size()]);
  return p;
}

const kivo_test::FuzzSliceTable kSlices = {{252, 499, 1000, 3, 101, 40, 17, 5}, 4, 252};

// An input decoded: the machine it starts from and its plan.
using Input = kivo_test::FuzzInput<Head, Program>;
Input Decode(const uint8_t* data, size_t size) { return kivo_test::DecodeFuzzInput(data, size, Build, kSlices); }

// RAM is stable but for the moving byte's long.
bool FuzzStable(uint32_t a, int size, Sh2Context*) {
  const bool moving = a + static_cast<uint32_t>(size) > kMoving && a < kMoving + 4;
  return (a >> 24) == 0x06 && !moving;
}

// A run of stores as the map's contract has it: its source is memory that
// no store changes, so a run from the RAM the stores go to is refused.
bool CopyWriteFromElsewhere(uint32_t a, const uint8_t* source, uint32_t bytes, int size, Sh2Context* c) {
  const Machine* m = Machine::Of(c);
  if (source >= m->ram && source < m->ram + sizeof m->ram) return false;
  return CopyWriteToRam(a, source, bytes, size, c);
}

void Prepare(Machine& m, const Input& k) {
  const Head& h = k.h;
  Sh2SetVbr(&m.c, kVbr);
  for (uint32_t v = 0; v < 128; ++v) m.PutLong(kVbr + 4 * v, kHandler);
  switch (h.handler % 3) {
    case 0: m.Code(kHandler, {0x7701, 0x002B, 0x0009}); break;                          // ADD #1,R7; RTE; NOP
    case 1: m.Code(kHandler, {0x6082, 0x7001, 0x2802, 0x7701, 0x002B, 0x0009}); break;  // the polled long + 1
    default: m.Code(kHandler, {0x002B, 0x7601}); break;                                  // RTE; ADD #1,R6
  }
  for (uint32_t i = 0x4000; i < 0x8000; ++i) m.ram[i] = static_cast<uint8_t>(i * 13 + (i >> 7));
  for (uint32_t i = 0x100; i < sizeof m.rom; ++i) m.rom[i] = static_cast<uint8_t>(i * 7 + 3);
  uint32_t a = k.program.base;
  for (uint16_t w : k.program.code) {
    if (a >= kCacheCode) {
      m.c.CacheData[a & 0xFFF] = static_cast<uint8_t>(w >> 8);
      m.c.CacheData[(a + 1) & 0xFFF] = static_cast<uint8_t>(w);
    } else {
      m.PutWord(a, w);
    }
    a += 2;
  }
  for (int r = 0; r < 15; ++r) {
    const uint8_t sel = h.regs[r];
    const uint32_t role = kRoles[r];
    m.c.R[r] = sel >> 5 >= 6 ? role : sel >> 5 >= 4 ? kValues[sel & 15] : role + (sel & 31);
  }
  m.c.R[15] = kStack;
  Sh2SetGbr(&m.c, kPolled);
  Sh2SetSr(&m.c, (h.sr & 1) | (h.sr & 0xF0));
  m.readWait = h.readWait & 3;
  m.writeWait = (h.flags & 8) ? 1 : 0;
  if (h.flags & 2) Sh2MapDirectRead(&m.c, 0x06, m.ram, 0xFFFF, m.readWait, m.readWait, m.readWait);
  if (h.flags & 0x10) {
    Sh2MapDirectRead(&m.c, 0x00, m.rom, 0x3FF, 0, 0, 0);  // as the ROM handlers read, without waits
    m.c.R[5] = 0x100 + (m.c.R[5] & 0xFF);
  }
  m.c.StableRead = FuzzStable;
  m.c.PlainWrite = PlainWriteFromElsewhere;
  m.c.CopyWrite = (h.flags & 4) ? CopyWriteFromElsewhere : nullptr;
  // A read of the moving byte moves it, as a FIFO or a toggling status bit
  // would: where RAM is read directly, which promises reads without effects,
  // it stays.
  if (!(h.flags & 2))
    m.onAccess = [](Machine* mm, const Access& acc) {
      if (acc.kind == 'r' && acc.address == kMoving) mm->PutByte(kMoving, acc.value + 1);
    };
  m.Start(k.program.start);
}

// The CPU's part of the saved state, as the state block writes it.
std::vector<uint8_t> gImage(4928);
std::vector<uint8_t> SavedCpu(const Machine& m) {
  const Sh2Context kept = MasterSh2;
  MasterSh2 = m.c;
  std::fill(gImage.begin(), gImage.end(), 0);
  // (The image ends where the second CPU's fields begin: the rest is refused.)
  StateIo io = StateIo::Saver(gImage.data(), gImage.size());
  MarsStateFields(io);
  MasterSh2 = kept;
  return gImage;
}

// Where two machines first differ at a slice end, or empty; with `saved`
// their saved states compared too.
std::string Differs(const Machine& a, const Machine& b, bool saved) {
  if (Sh2GetOdometer(&a.c) != Sh2GetOdometer(&b.c)) return "odometer";
  if (a.c.CycleCounter != b.c.CycleCounter) return "count";
  if (Sh2GetPc(&a.c) != Sh2GetPc(&b.c)) return "pc";
  if (Sh2GetSr(&a.c) != Sh2GetSr(&b.c)) return "sr";
  if (a.c.Status != b.c.Status) return "run state";
  for (int r = 0; r < 16; ++r)
    if (a.c.R[r] != b.c.R[r]) return "R" + std::to_string(r);
  if (a.c.Gbr != b.c.Gbr || a.c.Vbr != b.c.Vbr || a.c.Pr != b.c.Pr || a.c.Mach != b.c.Mach || a.c.Macl != b.c.Macl)
    return "control registers";
  if (a.c.ParkedCycles != b.c.ParkedCycles || a.c.CyclesAsked != b.c.CyclesAsked) return "the cycles set aside";
  if (a.c.PendingLevel != b.c.PendingLevel || a.c.PendingVector != b.c.PendingVector) return "the waiting interrupt";
  if (std::memcmp(a.ram, b.ram, sizeof a.ram) != 0) return "memory";
  if (std::memcmp(a.c.CacheData, b.c.CacheData, sizeof a.c.CacheData) != 0) return "cache array";
  if (saved && SavedCpu(a) != SavedCpu(b)) return "saved state";
  return {};
}

// The rows' work over a run of the fuzz, as the machines show it: reads
// the handlers did not see (polls crossed), runs of stores made in one call.
struct Coverage {
  int inputs = 0;
  int fewerReads[4] = {};  // by setting: every row on, alone, all but one
  int aloneFewerReads[4] = {};  // by the row run alone
  int copyRuns = 0;
  int bulkForms = 0;  // inputs whose copy loop was met with its bulk form
};
Coverage gCoverage;

void Tool(Machine& m, const Input& k, int n) {
  switch (k.h.tool >> 4) {
    case 0: ++m.c.R[2], ++m.c.R[3]; break;           // a rebased source, a loaded byte
    case 1: m.c.R[6] += 3; break;                    // the count
    case 2: m.PutLong(kPolled, m.GetLong(kPolled) + 1); break;  // the polled long, from outside
    case 3: m.c.SrT ^= 1; break;                     // T
    case 4: m.c.R[8] ^= 4; break;                    // the polled address
    case 5: m.c.R[4] = static_cast<uint32_t>(n); break;  // the compare's value
    case 6: m.c.R[1] += 1; break;                    // the destination
    case 7: {                                        // a word of the loop rewritten
      const uint32_t a = k.program.base + 2 * (static_cast<uint32_t>(n) % k.program.code.size());
      if (a >= kCacheCode) m.c.CacheData[(a + 1) & 0xFFF] ^= 0x01;
      else m.PutByte(a + 1, m.GetByte(a + 1) ^ 0x01);
      break;
    }
    case 8: m.ram[0x4000 + (n & 0xFF)] ^= 0xFF; break;  // the source
    case 9: m.c.R[0] ^= 4; break;                    // R0
    default: m.c.R[5] += 2; break;                   // the source's address
  }
}

std::string RunOne(const uint8_t* data, size_t size) {
  const Input k = Decode(data, size);
  const std::vector<const ShortcutRow*> rows = kivo_test::ShortcutRowsOf(ShortcutChip::kSh2);
  const size_t pick = k.h.row % rows.size();
  const ShortcutSwitches settings[3] = {ShortcutSwitches::AllOn(), ShortcutSwitches::Only(*rows[pick]),
                                        ShortcutSwitches::AllBut(*rows[pick])};
  const char* names[3] = {"every row on", "one row alone", "all rows but one"};
  ++gCoverage.inputs;
  bool bulk = false;
  for (int s = 0; s < 3; ++s) {
    auto a = MakeMachine(), b = MakeMachine();
    Prepare(*a, k);
    Prepare(*b, k);
    const int irqEvery = k.h.irq % 29, toolEvery = k.h.tool & 15;
    const uint32_t level = 1 + 2 * (k.h.irq >> 5);
    uint32_t target = 0;
    size_t readsA = 0, readsB = 0;
    const int copiesBefore = gCopyWrites;
    for (size_t i = 0; i < k.lengths.size(); ++i) {
      const int n = static_cast<int>(i);
      if (irqEvery && n % irqEvery == irqEvery - 1) {
        Sh2RequestInterrupt(&a->c, level);
        Sh2RequestInterrupt(&b->c, level);
      }
      target += k.lengths[i];
      ShortcutSwitches::AllOff().Apply();
      Sh2Exec(&a->c, target);
      settings[s].Apply();
      Sh2Exec(&b->c, target);
      for (const Access& x : a->log) readsA += x.kind == 'r';
      for (const Access& x : b->log) readsB += x.kind == 'r';
      a->log.clear(), b->log.clear();
      const std::string d = Differs(*a, *b, i % 16 == 15 || i + 1 == k.lengths.size());
      if (!d.empty()) {
        char text[160];
        std::snprintf(text, sizeof text, "%s: slice %zu differs (%s; pc %08X/%08X, odometer %u/%u)", names[s], i,
                      d.c_str(), Sh2GetPc(&a->c), Sh2GetPc(&b->c), Sh2GetOdometer(&a->c), Sh2GetOdometer(&b->c));
        return s == 0 ? std::string(text) : std::string(text) + " (" + rows[pick]->name + ")";
      }
      if (toolEvery && n % toolEvery == toolEvery - 1) {
        Tool(*a, k, n);
        Tool(*b, k, n);
      }
    }
    bulk |= b->c.CopyLoop.Len > 0 && b->c.CopyLoop.MoveCount >= 0;
    if (readsB < readsA) {
      ++gCoverage.fewerReads[s];
      if (s == 1) ++gCoverage.aloneFewerReads[pick];
    }
    if (s == 0 && gCopyWrites > copiesBefore) ++gCoverage.copyRuns;
  }
  if (bulk) ++gCoverage.bulkForms;
  return {};
}

// Every form of the table in plans of its own, from the cache array and
// from RAM, and loops of their own: a poll, a copy closed by DT and BF/S.
std::vector<std::string> Seeds() {
  std::vector<std::string> seeds;
  for (size_t f = 0; f < kFormCount; ++f) {
    // Three plans a form: as it stands; with runs of stores, short slices
    // and the registers a pass rebases moved every fifth slice; with a
    // count of 5, entered at its second instruction, an interrupt handler
    // that moves the polled long.
    for (int variant = 0; variant < 3; ++variant) {
      Head h{};
      const bool copy = f >= 12;
      h.flags = static_cast<uint8_t>((copy ? 0x03 : 0x00) | (variant == 1 ? 0x04 : 0x00) | (copy && variant == 1 && f % 2 ? 0x10 : 0x00));
      h.readWait = static_cast<uint8_t>((f + variant) % 3);
      h.slices = static_cast<uint8_t>(30 + f);
      h.plan = static_cast<uint8_t>(variant == 1 ? 4 : (f + variant) % 4);
      h.planA = static_cast<uint8_t>(f % 3), h.planB = static_cast<uint8_t>(variant == 1 ? 40 : 7 + 5 * f);
      for (int r = 0; r < 16; ++r) h.regs[r] = 0xC0;  // each in its role
      if (f < 4) h.regs[1] = h.regs[2] = 0x85;          // DT counts of 300
      if (variant == 2) h.regs[6] = 0x84;                // a count of 5
      if (f == 14 && variant) h.regs[1] = 0x8E;          // bytes moved up by 16 over themselves
      h.sr = static_cast<uint8_t>(f % 4 == 3 ? 1 : 0);
      h.form = static_cast<uint8_t>(f);
      h.entry = static_cast<uint8_t>(variant == 2 ? 1 : 0);
      h.irq = static_cast<uint8_t>(0xA0 | (variant == 2 ? 11 : 7));  // level 11
      h.tool = static_cast<uint8_t>(variant == 1 ? 0x05 : ((f + variant) % 11) << 4 | (variant ? 6 : 0));
      h.handler = static_cast<uint8_t>(variant == 2 ? 1 : 0);
      h.row = static_cast<uint8_t>(f + variant);
      seeds.push_back(kivo_test::FuzzSeed(h, {0x00}));
    }
  }
  Head own{};
  for (int r = 0; r < 16; ++r) own.regs[r] = 0xC0;
  own.flags = 0x07, own.slices = 40, own.plan = 0, own.form = 0xFF, own.irq = 0xA0 | 9, own.count = 2;
  own.branch = 5;  // DT R6, BF/S
  // MOV.B @R5,R3; MOV.B R3,@R1 and ADD #1,R5; slot ADD #1,R1
  seeds.push_back(kivo_test::FuzzSeed(own, {2, 3 | 2 << 3, 8, 3 | 3 << 3, 18, 2 << 3, 18, 3 << 3}));
  own.flags = 0x00, own.count = 1, own.branch = 1;  // MOV.L @R8,R3 / BT
  seeds.push_back(kivo_test::FuzzSeed(own, {0, 3, 21, 0}));
  return seeds;
}

TEST(Sh2LoopShortcutsFuzz, EverySliceEndsAsTheInterpreterEndsIt) {
  const ShortcutSwitchesKept kept;
  gCoverage = {};
  const int runs = kivo_test::FuzzIsGuided() ? 1000 : 1600;
  EXPECT_EQ(kivo_test::GuidedFuzz(Seeds(), runs, 120, RunOne), "");
  if (kivo_test::FuzzIsGuided()) return;  // the guided inputs run in a child process
  const std::vector<const ShortcutRow*> rows = kivo_test::ShortcutRowsOf(ShortcutChip::kSh2);
  std::printf("%d inputs; fewer reads than the interpreter: every row on %d, one alone %d, all but one %d\n",
              gCoverage.inputs, gCoverage.fewerReads[0], gCoverage.fewerReads[1], gCoverage.fewerReads[2]);
  for (size_t r = 0; r < rows.size(); ++r)
    std::printf("%-28s alone, fewer reads in %d inputs\n", rows[r]->name, gCoverage.aloneFewerReads[r]);
  std::printf("copy loops met with their bulk form in %d inputs, runs of stores in %d\n", gCoverage.bulkForms,
              gCoverage.copyRuns);
  EXPECT_GT(gCoverage.fewerReads[0], 0) << "no poll was crossed";
  EXPECT_GT(gCoverage.bulkForms, 0) << "no copy loop was met";
}

}  // namespace
