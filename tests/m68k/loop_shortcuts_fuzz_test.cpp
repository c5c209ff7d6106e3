// The main 68000's loop shortcuts against the interpreter, grown by coverage
// (guided in the clang sanitizer build) from seeds of the loop forms they
// cross: an input is a loop (polls of work RAM, of the VDP's status and its
// H and V counters, compares, masks, bit tests, delay loops, interrupt mask
// changes, STOP, TAS, stores), the registers and flags it starts from, the
// instruction it is entered at (in supervisor or user mode), a plan of
// slices, interrupts and what a tool changes between slices. Every
// M68kShortcuts row off, every row on, one row alone and all but that row
// (and every row on again from other registers and memory, with the loop
// records of that run kept, as a state load keeps them) must end every
// slice with the same saved state of the CPU (registers, PC, SR, odometer,
// the run words), the same VDP status and interrupt bytes, the same work RAM
// and what the run returned.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/main_bus.h"
#include "core/memory.h"
#include "core/shortcuts.h"
#include "core/state_io.h"
#include "core/state_layout.h"
#include "core/system.h"
#include "cpu/m68k/m68k.h"
#include "cpu/m68k/wait_loops.h"
#include "support/fuzz_input.h"
#include "support/guided_fuzz.h"
#include "tests/m68k/main_instance.h"
#include "video/vdp/vdp.h"

namespace {

namespace sl = state_layout;

// The head of an input, one byte each, then the loop's instructions (three
// bytes each: a template, two operand bytes) and the slice lengths of a
// plan that takes them from the input.
struct Head {
  uint8_t flags;       // bit 0 code in work RAM, 1 H40, 2 PAL, 3 display on, 4 interlace, 5 RESET counted,
                       // 6 work RAM's polled bytes set, 7 user mode
  uint8_t slices;      // 16 + n % 64 slices
  uint8_t plan;        // the slice lengths (kivo_test::FuzzSlices, with kSlices)
  uint8_t planA, planB;
  uint8_t line;        // the VDP's line number (0-7 below 0x80)
  uint8_t lineStart;   // where the line starts against the odometer
  uint8_t sr;          // interrupt mask (bits 0-2) and condition codes (bits 3-7)
  uint8_t regs[8];     // D0-D7 from a table of telling values
  uint8_t status;      // the VDP status bits
  uint8_t entry;       // the instruction the program starts at
  uint8_t count;       // 1 + n % 6 instructions before the branch back
  uint8_t branch;      // how the loop branches back
  uint8_t cond;        // its condition
  uint8_t irq;         // every n % 41 slices (0 never) an interrupt, bits 6-7 its level
  uint8_t tool;        // every n % 16 slices (0 never) a tool changes the machine, bits 4-7 what
  uint8_t after;       // what the program does after the loop
  uint8_t handler;     // what the interrupt handler does
  uint8_t row;         // the row run alone and left out
  uint8_t form;        // below 0xC0 a loop of the table of forms, changed as the next byte says; else a loop of the input's own
};
constexpr size_t kHeadSize = sizeof(Head);
static_assert(kHeadSize == 27);

constexpr uint32_t kRomCode = 0x000200, kRamCode = 0xFF0100;
constexpr uint32_t kPolled = 0xFF0010;   // the long the handler and the exit path step
constexpr uint32_t kStored = 0xFF0020;   // where the loop's stores go
constexpr uint32_t kStack = 0xFFFF00;

const uint32_t kValues[16] = {0,      1,       2,      3,          0x0500,     0x7F,       0x80,      0xFF,
                              0xFFFF, 0x10000, 0x8000, 12,         0xC0,       0x90,       0xFFFFFFFF, 0x12345678};

// A memory operand: its mode/register field and extension words.
struct Operand {
  uint16_t ea;
  std::vector<uint16_t> ext;
  bool odd;  // at an odd address: byte accesses only
  bool ram;  // in work RAM (stores and TAS go only there)
};

// A0 = the V counter, A1 = the status port, A2 = the polled long, A3 = a
// cartridge word; the PC-relative operand reads the code itself.
Operand Read(uint8_t sel, uint32_t codeBase) {
  switch (sel % 18) {
    case 0: return {0x10, {}, false, false};                     // (A0): V counter, the word V then H
    case 1: return {0x28, {0x0001}, true, false};               // 1(A0): H counter
    case 2: return {0x11, {}, false, false};                     // (A1): status
    case 3: return {0x29, {0x0002}, false, false};              // 2(A1): status again
    case 4: return {0x12, {}, false, true};                      // (A2): work RAM
    case 5: return {0x2A, {0x0003}, true, true};                // 3(A2)
    case 6: return {0x39, {0x00C0, 0x0008}, false, false};      // (0xC00008).L
    case 7: return {0x39, {0x00C0, 0x0009}, true, false};       // (0xC00009).L
    case 8: return {0x39, {0x00C0, 0x0004}, false, false};      // (0xC00004).L
    case 9: return {0x39, {0x00FF, 0x0012}, false, true};       // (0xFF0012).L
    case 10: return {0x38, {0xF012}, false, true};              // (0xF012).W: work RAM's top
    case 11: return {0x13, {}, false, false};                    // (A3): the cartridge
    case 12: return {0x39, {0x00C0, 0x0005}, true, false};      // (0xC00005).L: the status low byte
    case 13: return {0x1A, {}, false, true};                     // (A2)+: never the same twice
    case 14: return {0x3A, {static_cast<uint16_t>(0xFFF0)}, false, codeBase >= 0xFF0000};  // d16(PC)
    case 15: return {0x28, {0x0008}, false, false};             // 8(A0): 0xC00010, no port to read
    case 16: return {0x39, {0x00FF, 0x0013}, true, true};       // (0xFF0013).L
    default: return {0x39, {0x00C0, 0x0006}, false, false};     // (0xC00006).L: the status
  }
}

// A store's operand, in work RAM: the polled long, the stores' word, the
// code's second word (when the code is in work RAM).
Operand Store(uint8_t sel, uint32_t codeBase) {
  switch (sel % 5) {
    case 0: return {0x12, {}, false, true};                                  // (A2)
    case 1: return {0x2A, {0x0003}, true, true};                             // 3(A2)
    case 2: return {0x39, {0x00FF, static_cast<uint16_t>(kStored)}, false, true};
    case 3: return {0x39, {static_cast<uint16_t>(codeBase >> 16), static_cast<uint16_t>(codeBase + 2)}, false, true};
    default: return {0x1C, {}, false, true};                                 // (A4)+: A4 points into work RAM
  }
}

// MOVE's destination field from a source-style mode/register field.
uint16_t MoveDest(uint16_t ea) { return static_cast<uint16_t>(((ea & 7) << 9) | ((ea >> 3) << 6)); }

void Immediate(std::vector<uint16_t>& w, int size, uint8_t a, uint8_t b) {
  const uint32_t v = kValues[a & 15] + (b & 0x0F);
  if (size == 2) w.push_back(static_cast<uint16_t>(v >> 16));
  w.push_back(static_cast<uint16_t>(size == 0 ? v & 0xFF : v & 0xFFFF));
}

// One instruction of the loop's body (one or two words of opcode and their
// extension words) from a template byte and two operand bytes.
std::vector<uint16_t> BodyInstruction(uint8_t t, uint8_t p, uint8_t q, uint32_t codeBase) {
  std::vector<uint16_t> w;
  const uint16_t dn = p & 7, dm = (p >> 3) & 7;
  int size = (p >> 6) % 3;  // 0 byte, 1 word, 2 long
  const Operand mem = Read(q, codeBase);
  if (mem.odd) size = 0;
  const uint16_t sz = static_cast<uint16_t>(size << 6);
  const uint16_t moveSize = size == 0 ? 0x1000 : size == 1 ? 0x3000 : 0x2000;
  auto withExt = [&](const Operand& o) { w.insert(w.end(), o.ext.begin(), o.ext.end()); };
  switch (t % 28) {
    case 0:  // TST.sz <mem>
      w.push_back(0x4A00 | sz | mem.ea), withExt(mem);
      break;
    case 1:  // MOVE.sz <mem>,Dn
    case 2:
      w.push_back(moveSize | dn << 9 | mem.ea), withExt(mem);
      break;
    case 3:  // CMP.sz <mem>,Dn
    case 4:
      w.push_back(0xB000 | dn << 9 | sz | mem.ea), withExt(mem);
      break;
    case 5:  // CMPI.sz #imm,<mem>
      w.push_back(0x0C00 | sz | mem.ea), Immediate(w, size, p, q >> 4), withExt(mem);
      break;
    case 6:  // BTST #n,<mem>
      w.push_back(0x0800 | mem.ea), w.push_back(p & 7), withExt(mem);
      break;
    case 7:  // BTST #n,Dn
      w.push_back(0x0800 | dn), w.push_back(q & 31);
      break;
    case 8:  // CMPI.sz #imm,Dn
      w.push_back(0x0C00 | sz | dn), Immediate(w, size, q, q >> 4);
      break;
    case 9:  // CMP.sz Dm,Dn
      w.push_back(0xB000 | dn << 9 | sz | dm);
      break;
    case 10: {  // ANDI.sz #mask,Dn
      const uint16_t masks[8] = {0x0F00, 0xFF00, 0x0180, 0x000F, 0x00FF, 0x8000, 0x0001, 0x00F0};
      w.push_back(0x0200 | sz | dn);
      if (size == 2) w.push_back(0);
      w.push_back(size == 0 ? masks[q & 7] & 0xFF : masks[q & 7]);
      break;
    }
    case 11:  // ADDQ/SUBQ #n,Dn
      w.push_back(static_cast<uint16_t>(0x5000 | (q & 7) << 9 | (q & 8) << 5 | sz | dn));
      break;
    case 12:  // MOVEQ #n,Dn
      w.push_back(0x7000 | dn << 9 | q);
      break;
    case 13:  // NOP
    case 14:
      w.push_back(0x4E71);
      break;
    case 15:  // MOVE #imm,SR: a new interrupt mask, the supervisor bit kept
      w.push_back(0x46FC), w.push_back(static_cast<uint16_t>(0x2000 | (q & 7) << 8 | (p & 0x1F)));
      break;
    case 16:  // ORI #0x0700,SR / ANDI #0xF8FF,SR / MOVE SR,Dn
      if (q % 3 == 0) w.push_back(0x007C), w.push_back(0x0700);
      else if (q % 3 == 1) w.push_back(0x027C), w.push_back(0xF8FF);
      else w.push_back(0x40C0 | dn);
      break;
    case 17:  // STOP #imm
      w.push_back(0x4E72), w.push_back(static_cast<uint16_t>(0x2000 | (q & 7) << 8 | (p & 0x1F)));
      break;
    case 18: {  // TAS <work RAM>
      const Operand s = Store(q, codeBase);
      w.push_back(0x4AC0 | s.ea), withExt(s);
      break;
    }
    case 19: {  // MOVE.sz Dn,<work RAM>
      const Operand s = Store(q, codeBase);
      const uint16_t ms = s.odd ? 0x1000 : moveSize;
      w.push_back(ms | MoveDest(s.ea) | dn), withExt(s);
      break;
    }
    case 20: {  // ADDQ.B #n,<work RAM> / ST / CLR
      const Operand s = Store(q, codeBase);
      const uint16_t ops[3] = {static_cast<uint16_t>(0x5200 | (p & 7) << 9), 0x50C0, 0x4200};
      w.push_back(ops[p % 3] | s.ea), withExt(s);
      break;
    }
    case 21:  // DBF Dn,*: a delay loop inside the loop
      w.push_back(0x51C8 | dn), w.push_back(0xFFFE);
      break;
    case 22:  // ROR.sz #n,Dn / LSR / ASL
      w.push_back(static_cast<uint16_t>(0xE000 | (q & 7) << 9 | (q & 8) << 5 | sz | ((q >> 4) & 3) << 3 | dn));
      break;
    case 23:  // EOR.sz Dm,Dn / AND.W Dm,Dn / SWAP Dn / MOVE.L Dm,Dn / ADD.L Dm,Dn
      if (q % 5 == 0) w.push_back(0xB100 | dm << 9 | sz | dn);
      else if (q % 5 == 1) w.push_back(0xC040 | dn << 9 | dm);
      else if (q % 5 == 2) w.push_back(0x4840 | dn);
      else if (q % 5 == 3) w.push_back(0x2000 | dn << 9 | dm);
      else w.push_back(0xD080 | dn << 9 | dm);
      break;
    case 24:  // Bcc.S +2 over ADD.L D1,D1: a path through the pass that takes turns
      w.push_back(static_cast<uint16_t>(0x6002 | (q & 15) << 8)), w.push_back(0xD281);
      break;
    case 25:  // RESET
      w.push_back(0x4E70);
      break;
    case 26:  // MOVE.sz <mem>,Dn, then CMP.B Dm,Dn: the counter poll's pair
      w.push_back(moveSize | dn << 9 | mem.ea), withExt(mem), w.push_back(0xB000 | dn << 9 | dm);
      break;
    default:  // MOVE.W <mem>,Dn; ANDI.W #0xFF00,Dn; CMPI.W #n,Dn
      w.push_back(0x3000 | dn << 9 | (mem.odd ? 0x10 : mem.ea));
      if (!mem.odd) withExt(mem);
      w.push_back(0x0240 | dn), w.push_back(0xFF00), w.push_back(0x0C40 | dn);
      w.push_back(static_cast<uint16_t>((q & 7) << 8));
      break;
  }
  return w;
}

// The program of an input: the loop at the code base, the way out after it,
// the handlers; where it starts.
struct Program {
  uint32_t base = kRomCode;
  std::vector<uint16_t> code;
  uint32_t start = kRomCode;
  bool delayForm = false;  // the branch is a DBcc to itself or back over NOPs alone
};

// Operand bytes: the register fields and size of p, the operand of q.
constexpr uint8_t P(int dn, int dm, int size) { return static_cast<uint8_t>(dn | dm << 3 | size << 6); }

// The loop forms the shortcuts cross: the branch (kind, condition and
// DBcc register) and the body's instructions (template, operand bytes).
struct Form {
  uint8_t branch, cond;
  std::vector<uint8_t> body;
};
const Form kForms[] = {
    {0, 6, {3, P(7, 0, 0), 0}},                     // CMP.B (A0),D7 / BNE: the V counter
    {0, 6, {3, P(7, 0, 0), 1}},                     // CMP.B 1(A0),D7 / BNE: the H counter
    {0, 6, {26, P(1, 7, 0), 0}},                    // MOVE.B (A0),D1 / CMP.B D7,D1 / BNE
    {0, 6, {26, P(1, 7, 0), 7}},                    // MOVE.B (0xC00009).L,D1 / CMP.B D7,D1 / BNE
    {0, 6, {27, P(4, 0, 1), 0x30}},                 // MOVE.W (A0),D4 / ANDI.W #0xFF00,D4 / CMPI.W / BNE
    {0, 7, {6, P(6, 0, 0), 7}},                     // BTST #6,(0xC00009).L / BEQ
    {0, 6, {1, P(1, 0, 0), 0, 7, 1, 1}},            // MOVE.B (A0),D1 / BTST #1,D1 / BNE
    {0, 7, {1, P(4, 0, 1), 0, 10, P(4, 0, 1), 0}},  // MOVE.W (A0),D4 / ANDI.W #0x0F00,D4 / BEQ
    {1, 2, {3, P(5, 0, 1), 0}},                     // CMP.W (A0),D5 / BHI.W
    {0, 4, {8, P(2, 0, 0), 0x0D, 1, P(2, 0, 0), 7}},  // MOVE.B (0xC00009).L,D2 / CMPI.B / BCC
    {0, 7, {1, P(0, 0, 1), 2, 7, 0, 0}},            // MOVE.W (A1),D0 / BTST #0,D0 / BEQ: the status
    {0, 11, {0, P(0, 0, 1), 2}},                    // TST.W (A1) / BMI
    {0, 7, {6, P(3, 0, 0), 12}},                    // BTST #3,(0xC00005).L / BEQ
    {0, 6, {1, P(0, 0, 1), 17, 7, 0, 3}},           // MOVE.W (0xC00006).L,D0 / BTST #3,D0 / BNE
    {0, 7, {0, P(0, 0, 0), 16}},                    // TST.B (0xFF0013).L / BEQ: work RAM
    {0, 7, {0, P(0, 0, 0), 5}},                     // TST.B 3(A2) / BEQ
    {1, 6, {3, P(4, 0, 2), 9}},                     // CMP.L (0xFF0012).L,D4 / BNE.W
    {0, 6, {5, P(3, 0, 1), 10}},                    // CMPI.W #3,(0xF012).W / BNE
    {0, 6, {3, P(4, 0, 1), 4}},                     // CMP.W (A2),D4 / BNE
    // longer loops: status and work RAM reads, a path that takes turns, a compare
    {0, 5, {1, P(0, 0, 1), 2, 2, P(1, 0, 2), 4, 7, 0, 0, 24, 0, 7, 9, P(0, 4, 2), 0}},
    {0, 5, {1, P(0, 0, 1), 8, 13, 0, 0, 13, 0, 0, 9, P(0, 4, 1), 0}},
    {0, 6, {1, P(2, 0, 0), 5, 23, P(2, 2, 0), 2, 10, P(2, 0, 0), 4, 8, P(2, 0, 0), 0x03}},
    // MOVE.W (0xC00004).L,D0 / MOVE.L (A2),D1 / BTST #0,D0 / BEQ.S +2 / ADD.L D1,D1 / MOVE.L D1,D0 /
    // ADD.L D1,D0 / NOP / CMP.L D4,D0 / BCS: a pure pass of many kinds of instructions
    {0, 5, {1, P(0, 0, 1), 8, 2, P(1, 0, 2), 4, 7, 0, 0, 24, 0, 7, 23, P(0, 1, 0), 3, 23, P(0, 1, 0), 4, 13, 0, 0, 9, P(0, 4, 2), 0}},
    {0, 7, {1, P(0, 0, 1), 8, 7, 0, 0}},  // MOVE.W (0xC00004).L,D0 / BTST #0,D0 / BEQ
    {0, 7, {1, P(3, 0, 1), 2, 1, P(2, 0, 2), 9, 23, P(3, 2, 1), 0, 7, 0, 0x05}},
    // delay loops: DBF D1,* then the body; DBF D1 over NOPs; DBEQ
    {4, 0x11, {13, 0, 0}},
    {5, 0x11, {13, 0, 0, 14, 0, 0}},
    {5, 0x11, {14, 0, 0}},
    {5, 0x17, {13, 0, 0}},
    // the interrupt mask changed, STOP, TAS, stores, RESET
    {0, 7, {15, 0, 0, 0, 0, 4}},
    {0, 0, {17, 0, 3, 0, 0, 4}},
    {0, 6, {18, 0, 0, 19, P(6, 0, 1), 2}},
    {0, 7, {0, 0, 4, 19, P(3, 0, 1), 3}},
    {0, 6, {16, 0, 0, 0, 0, 4, 25, 0, 0}},
    {0, 7, {16, 0, 1, 0, 0, 5, 16, 0, 0}},
    {3, 6, {11, P(2, 0, 0), 1, 4, P(7, 0, 0), 1}},
    // NOP / MOVE.L (0xFF0012).L,D1 / NOPs / CMP.L D4,D1 / BCS: a longer loop whose first instruction reads nothing
    {0, 5, {13, 0, 0, 1, P(1, 0, 2), 9, 13, 0, 0, 13, 0, 0, 13, 0, 0, 9, P(1, 4, 2), 0}},
    // BTST #0,D0 / TST.B (0xFF0013).L / BEQ: a short poll whose first instruction reads nothing
    {0, 7, {7, 0, 0, 0, P(0, 0, 0), 16}},
};
constexpr size_t kFormCount = sizeof kForms / sizeof kForms[0];

Program Build(const Head& h, kivo_test::FuzzBytes& in) {
  Program p;
  p.base = (h.flags & 1) ? kRamCode : kRomCode;
  // The body's instructions as template and operand bytes, with the branch.
  std::vector<uint8_t> body;
  uint8_t branch = h.branch, cond = h.cond;
  if (h.form < 0xC0) {
    const Form& f = kForms[h.form % kFormCount];
    body = f.body;
    // The form changed: its condition, an instruction of the input's own
    // put in, an operand byte changed.
    const uint8_t v = in.Next();
    if (!(v & 0x80)) branch = f.branch, cond = f.cond;
    if ((v & 0x60) == 0x20 && body.size() < 15) {
      const size_t at = 3 * ((v & 7) % (body.size() / 3 + 1));
      const uint8_t t = in.Next(), a = in.Next(), b = in.Next();
      body.insert(body.begin() + static_cast<std::ptrdiff_t>(at), {t, a, b});
    }
    if ((v & 0x18) == 0x08) body[(v & 7) % body.size()] ^= in.Next();
  } else {
    for (int i = 0, n = 1 + h.count % 6; i < n; ++i) body.insert(body.end(), {in.Next(), in.Next(), in.Next()});
  }
  const int n = static_cast<int>(body.size() / 3);
  std::vector<uint32_t> starts;
  bool allNops = true;
  for (int i = 0; i < n; ++i) {
    starts.push_back(p.base + 2 * static_cast<uint32_t>(p.code.size()));
    const std::vector<uint16_t> w = BodyInstruction(body[3 * i], body[3 * i + 1], body[3 * i + 2], p.base);
    allNops = allNops && w.size() == 1 && w[0] == 0x4E71;
    p.code.insert(p.code.end(), w.begin(), w.end());
  }
  // The branch back, to the head or (kind 3) to the loop's second instruction.
  const uint32_t branchAt = p.base + 2 * static_cast<uint32_t>(p.code.size());
  starts.push_back(branchAt);
  const int kind = branch % 6;
  const uint32_t target = kind == 3 && n > 1 ? starts[1] : p.base;
  const int32_t disp = static_cast<int32_t>(target) - static_cast<int32_t>(branchAt + 2);
  const uint16_t cc = static_cast<uint16_t>(cond & 15);
  const uint16_t reg = (cond >> 4) & 7;
  switch (kind) {
    case 0:
    case 3:  // Bcc.S (BRA for condition 0 or 1: BSR is left out)
      p.code.push_back(static_cast<uint16_t>(0x6000 | (cc < 2 ? 0 : cc) << 8 | (disp & 0xFF)));
      break;
    case 1:  // Bcc.W
      p.code.push_back(static_cast<uint16_t>(0x6000 | (cc < 2 ? 0 : cc) << 8));
      p.code.push_back(static_cast<uint16_t>(disp));
      break;
    case 4:  // DBcc Dn to itself after the body: a delay loop, then the body again
      p.code.push_back(static_cast<uint16_t>(0x50C8 | cc << 8 | reg));
      p.code.push_back(0xFFFE);
      p.code.push_back(static_cast<uint16_t>(0x6000 | ((disp - 4) & 0xFF)));
      p.delayForm = cc == 1;
      break;
    default:  // DBcc Dn back to the head
      p.code.push_back(static_cast<uint16_t>(0x50C8 | cc << 8 | reg));
      p.code.push_back(static_cast<uint16_t>(disp));
      p.delayForm = allNops && 2 * n <= 8;
      break;
  }
  // The way out: count the loop's ends into the polled long, step D7, and
  // back to the head (or the start).
  p.code.insert(p.code.end(), {0x5286,                  // ADDQ.L #1,D6
                               0x23C6, 0x00FF, 0x0010}); // MOVE.L D6,(0xFF0010).L
  if (h.after & 1) p.code.push_back(0x5207);             // ADDQ.B #1,D7
  if (h.after & 2) p.code.push_back(0x5E45);             // ADDQ.W #7,D5
  const uint32_t back = p.base + 2 * static_cast<uint32_t>(p.code.size());
  p.code.push_back(static_cast<uint16_t>(0x6000 | ((static_cast<int32_t>(p.base) - static_cast<int32_t>(back + 2)) & 0xFF)));
  p.start = starts[h.entry % starts.size()];
  return p;
}

void PokeWord(uint32_t a, uint16_t v) {
  if (a >= 0xFF0000) {
    Main68kRam[(a & 0xFFFF) ^ 1] = static_cast<uint8_t>(v >> 8);
    Main68kRam[((a + 1) & 0xFFFF) ^ 1] = static_cast<uint8_t>(v);
  } else {
    m68k_test::RomPoke16(a, v);
  }
}

uint32_t gResets = 0;
void CountReset() { ++gResets; }

// What a run leaves at a slice end.
struct SliceEnd {
  uint8_t registers[sl::kMain68kSr + 12 - sl::kMain68kRegisters];
  uint8_t context[sl::kMain68kContextSr + 8 - sl::kMain68kContext];
  uint8_t runWords[44];
  uint32_t returned, status, pending, interruptByte, resets;
  uint8_t ram[0x200];    // the polled and stored bytes and the code in work RAM
  uint8_t stack[0x100];  // below the stack's top
  bool operator==(const SliceEnd&) const = default;
};

std::vector<uint8_t> gStateImage(sl::kMain68kRunWords + 44);

SliceEnd TakeSliceEnd(uint32_t returned) {
  StateIo io = StateIo::Saver(gStateImage.data(), gStateImage.size());
  Main68kStateFields(io);
  SliceEnd e;
  std::memset(&e, 0, sizeof e);
  std::memcpy(e.registers, &gStateImage[sl::kMain68kRegisters], sizeof e.registers);
  std::memcpy(e.context, &gStateImage[sl::kMain68kContext], sizeof e.context);
  std::memcpy(e.runWords, &gStateImage[sl::kMain68kRunWords], sizeof e.runWords);
  e.returned = returned;
  e.status = Vdp.Status;
  e.pending = Vdp.Int_Pending;
  e.interruptByte = M68kMainInterruptByte();
  e.resets = gResets;
  std::memcpy(e.ram, Main68kRam, sizeof e.ram);
  std::memcpy(e.stack, Main68kRam + (kStack & 0xFFFF) - sizeof e.stack, sizeof e.stack);
  return e;
}

const kivo_test::FuzzSliceTable kSlices = {{488, 301, 1000, 211, 3001, 119, 61, 37}, 12, 488};

// An input decoded: the machine it starts from and its plan.
using Input = kivo_test::FuzzInput<Head, Program>;
Input Decode(const uint8_t* data, size_t size) { return kivo_test::DecodeFuzzInput(data, size, Build, kSlices); }

// Runs the input with the switches as `setting` gives them; fills `ends`.
// With `forget` false the loop records of the run before are kept, as a
// state load keeps them.
void Run(const Input& k, const ShortcutSwitches& setting, const VdpState& vdp, std::vector<SliceEnd>& ends,
         bool forget = true) {
  const Head& h = k.h;
  Vdp = vdp;
  LineTiming.CyclesPerLine68k = 488;
  LineTiming.Target68k = 488 + h.lineStart;
  M68kContext c{};
  const uint16_t ccr = (h.sr >> 3) & 0x1F;
  // Supervisor mode, or (flag bit 7) user mode on the other stack.
  const bool user = (h.flags & 0x80) != 0;
  c.Sr = static_cast<uint16_t>((user ? 0 : 0x2000) | (h.sr & 7) << 8 | ccr);
  c.XFlag = static_cast<uint8_t>(ccr >> 4 & 1);
  c.A[7] = kStack;
  c.OtherSp = 0xFFFE00;
  for (int r = 0; r < 8; ++r) c.D[r] = kValues[h.regs[r] & 15] + (h.regs[r] >> 4);
  c.A[0] = 0xC00008;
  c.A[1] = 0xC00004;
  c.A[2] = kPolled;
  c.A[3] = 0x000400;
  c.A[4] = kStored;
  c.Pc = k.program.start;
  c.ResetCallback = (h.flags & 0x20) ? CountReset : nullptr;
  m68k_test::StartMainInstance(c);
  uint32_t a = k.program.base;
  for (uint16_t w : k.program.code) PokeWord(a, w), a += 2;
  // Every exception but the interrupts of levels 4 and 6 counts in D5 and
  // returns; those two run the handler the input names.
  for (uint32_t v = 2; v < 64; ++v) m68k_test::RomPoke16(4 * v + 2, 0x0380);
  m68k_test::RomPoke16(0x72, 0x0300);
  m68k_test::RomPoke16(0x7A, 0x0300);
  m68k_test::RomCode(0x380, {0x5285, 0x4E73});  // ADDQ.L #1,D5; RTE
  switch (h.handler % 4) {
    case 0: m68k_test::RomCode(0x300, {0x52B9, 0x00FF, 0x0010, 0x4E73}); break;  // ADDQ.L #1,(0xFF0010).L
    case 1: m68k_test::RomCode(0x300, {0x5A07, 0x4E73}); break;                  // ADDQ.B #5,D7
    case 2: m68k_test::RomCode(0x300, {0x4E73}); break;                          // RTE
    default: m68k_test::RomCode(0x300, {0x0879, 0x0000, 0x00FF, 0x0013, 0x4E73}); break;  // BCHG #0,(0xFF0013).L
  }
  for (int i = 0; i < 8; ++i) Main68kRam[0x10 + i] = (h.flags & 0x40) ? static_cast<uint8_t>(h.regs[i] * 0x35) : 0;
  gResets = 0;
  setting.Apply();
  if (forget) {
    M68kForgetShortcutRecords();
    m68k::gCounterSites<m68k::MainTraits> = {};
  }

  ends.clear();
  const int irqEvery = h.irq % 41, toolEvery = h.tool & 15;
  const uint32_t level = (h.irq >> 6) == 3 ? 6 : (h.irq >> 6) == 2 ? 7 : 4;
  uint32_t target = 0;
  for (size_t i = 0; i < k.lengths.size(); ++i) {
    const int n = static_cast<int>(i);
    if (irqEvery && n % irqEvery == irqEvery - 1) M68kSetIrq(level, -1);
    if (toolEvery && n % toolEvery == toolEvery - 1) {
      M68kContext s;
      M68kGetState(&s);
      switch (h.tool >> 4) {
        case 0: s.D[7] = 0x100u + static_cast<uint32_t>(n); break;   // a register the poll compares with
        case 1: ++Main68kRam[0x12]; break;                            // the polled long
        case 2: Vdp.Status ^= 0x0008; break;                          // the V-blank bit
        case 3: ++Vdp.Line_Num, LineTiming.Target68k += 488; break;   // the next line
        case 4: s.D[0] ^= 0x5A5A0000u; break;                         // a high word a word read keeps
        case 5: s.D[1] = (s.D[1] & ~0xFFFFu) | 3; break;              // a DBcc's count
        case 6: PokeWord(k.program.base, 0x4E71); break;              // the head rewritten
        case 7: s.Sr ^= 0x0004, s.A[0] ^= 1; break;                   // Z, and the counter read
        case 8: Vdp.Set2 ^= 0x40; break;                              // the display bit: the status's key
        case 9: Vdp.Status ^= 0xFF00; break;                          // the status's high byte
        case 10: Main68kRam[0x12] ^= 1; break;                        // the polled byte's bit 0
        case 11: s.A[1] ^= 2; break;                                  // the other status port
        case 12: s.Sr ^= 0x0700; break;                               // the interrupt mask
        case 13: Vdp.Set4 ^= 0x81; break;                             // H32 and H40
        case 14: LineTiming.Target68k += 100; break;                  // the line starts elsewhere
        default: s.D[4] ^= 1, s.XFlag ^= 1; break;                    // a register a compare reads, X
      }
      M68kSetState(&s);
    }
    target += k.lengths[i];
    const uint32_t returned = M68kRun(target);
    ends.push_back(TakeSliceEnd(returned));
  }
}

// How often each row took a step, over the inputs of a run of the fuzz.
struct Coverage {
  int inputs = 0;
  int allOn[5] = {};  // inputs whose counter moved with every row on (by the row of that counter)
  int alone[5] = {};  // inputs whose counter moved with the row alone
  int delayForms = 0;
};
Coverage gCoverage;

std::string Differs(const std::vector<SliceEnd>& plain, const std::vector<SliceEnd>& fast, const char* what) {
  for (size_t i = 0; i < plain.size(); ++i) {
    if (plain[i] == fast[i]) continue;
    const SliceEnd& a = plain[i];
    const SliceEnd& b = fast[i];
    uint32_t pa, pb, oa, ob;
    std::memcpy(&pa, a.context + 68, 4), std::memcpy(&pb, b.context + 68, 4);
    std::memcpy(&oa, a.context + 72, 4), std::memcpy(&ob, b.context + 72, 4);
    char text[200];
    std::snprintf(text, sizeof text, "%s: slice %zu differs (pc %06X/%06X, odometer %u/%u%s%s%s)", what, i, pa, pb, oa,
                  ob, std::memcmp(a.registers, b.registers, sizeof a.registers) ? ", registers" : "",
                  std::memcmp(a.ram, b.ram, sizeof a.ram) || std::memcmp(a.stack, b.stack, sizeof a.stack) ? ", memory"
                                                                                                        : "",
                  a.status != b.status ? ", status" : "");
    return text;
  }
  return {};
}

VdpState gVdpStart;
std::vector<SliceEnd> gPlain, gFast;
std::vector<uint8_t> gPlainRam(0x10000);

VdpState VdpOf(const Head& h) {
  VdpState vdp = gVdpStart;
  vdp.Line_Num = (h.line & 0x80) ? h.line : h.line & 7;  // mostly near the compares' values
  vdp.Status = (vdp.Status & ~0x00FFu) | h.status;
  if (h.flags & 4) vdp.Status |= kVdpStatusPal;
  vdp.Set2 = (h.flags & 8) ? 0x64 : 0x04;
  vdp.Set4 = ((h.flags & 2) ? 0x81 : 0x00) | ((h.flags & 0x10) ? 0x02 : 0x00);
  return vdp;
}

// The runs of an input against its run with every row off: one row alone,
// all rows but that one, every row on; then the same code from other
// registers, flags, RAM, line and status with every row on and the loop
// records of that run kept.
std::string RunOne(const uint8_t* data, size_t size) {
  const Input k = Decode(data, size);
  Input other = k;
  other.h.regs[7] = static_cast<uint8_t>(other.h.regs[7] + 1), other.h.regs[4] ^= 1;
  other.h.line ^= 1, other.h.status ^= 0x08, other.h.flags ^= 0x40, other.h.sr ^= 0x08;
  const std::vector<const ShortcutRow*> rows = kivo_test::ShortcutRowsOf(ShortcutChip::kM68k);
  const size_t pick = k.h.row % rows.size();
  struct Leg {
    const Input* input;
    ShortcutSwitches setting;
    bool forget;
    const char* name;
  };
  const Leg legs[4] = {{&k, ShortcutSwitches::Only(*rows[pick]), true, "one row alone"},
                       {&k, ShortcutSwitches::AllBut(*rows[pick]), true, "all rows but one"},
                       {&k, ShortcutSwitches::AllOn(), true, "every row on"},
                       {&other, ShortcutSwitches::AllOn(), false, "every row on, the records of a run before kept"}};
  ++gCoverage.inputs;
  if (k.program.delayForm) ++gCoverage.delayForms;
  const Input* plainOf = nullptr;
  VdpState plainVdp{};
  for (int s = 0; s < 4; ++s) {
    const Leg& leg = legs[s];
    const VdpState vdp = VdpOf(leg.input->h);
    if (plainOf != leg.input) {
      Run(*leg.input, ShortcutSwitches::AllOff(), vdp, gPlain);
      std::memcpy(gPlainRam.data(), Main68kRam, 0x10000);
      plainVdp = Vdp;
      plainOf = leg.input;
    }
    uint64_t before[5];
    for (size_t r = 0; r < rows.size(); ++r) before[r] = rows[r]->count ? rows[r]->count() : 0;
    Run(*leg.input, leg.setting, vdp, gFast, leg.forget);
    for (size_t r = 0; r < rows.size(); ++r) {
      if (!rows[r]->count || rows[r]->count() == before[r]) continue;
      if (s == 2) ++gCoverage.allOn[r];
      if (s == 0 && r == pick) ++gCoverage.alone[r];
    }
    std::string broken = Differs(gPlain, gFast, leg.name);
    if (broken.empty() && std::memcmp(gPlainRam.data(), Main68kRam, 0x10000) != 0)
      broken = std::string(leg.name) + ": work RAM differs at the end";
    if (broken.empty() && (plainVdp.Status != Vdp.Status || plainVdp.Int_Pending != Vdp.Int_Pending))
      broken = std::string(leg.name) + ": the VDP differs at the end";
    if (!broken.empty()) return s < 2 ? broken + " (" + rows[pick]->name + ")" : broken;
  }
  return {};
}

// Every form of the table in a plan of its own (slice lengths, interrupts,
// a tool's changes, the row alone), and loops of their own.
std::vector<std::string> Seeds() {
  std::vector<std::string> seeds;
  for (size_t f = 0; f < kFormCount; ++f) {
    Head h{};
    h.flags = f % 5 == 4 ? 0x09 : 0x08;  // display on; some in work RAM
    if (f % 7 == 3 && f < 10) h.flags |= 0x16;  // the counters in H40, PAL, interlace
    h.slices = static_cast<uint8_t>(24 + f);
    h.plan = static_cast<uint8_t>(f % 4);
    h.planA = static_cast<uint8_t>(f % 5), h.planB = static_cast<uint8_t>(84 - f);
    h.lineStart = static_cast<uint8_t>(f * 29);
    h.line = static_cast<uint8_t>(f % 4);
    h.sr = f % 3 == 0 ? 0 : 7;
    h.regs[1] = 0x04, h.regs[2] = 0x0D, h.regs[4] = static_cast<uint8_t>(f & 1 ? 0x0B : 0x04), h.regs[5] = 0x04;
    h.regs[7] = static_cast<uint8_t>(f * 0x21);
    h.status = f % 11 == 1 ? 0x08 : 0x00;
    h.entry = static_cast<uint8_t>(f % 3 == 2 ? 1 : 0);
    h.irq = static_cast<uint8_t>(f % 4 == 1 ? 0 : 7 + f % 23);
    h.tool = static_cast<uint8_t>(f % 3 == 0 ? 0 : (f % 16) << 4 | (5 + f % 11));
    h.after = static_cast<uint8_t>(f);
    h.handler = static_cast<uint8_t>(f % 4);
    h.row = static_cast<uint8_t>(f);
    h.form = static_cast<uint8_t>(f);
    seeds.push_back(kivo_test::FuzzSeed(h, {0x00}));
    // The same form from other registers and lines, in another plan.
    h.row = static_cast<uint8_t>(f + 2);
    h.plan = static_cast<uint8_t>(f + 1);
    h.regs[7] = static_cast<uint8_t>(h.regs[7] + 0x11), h.regs[4] ^= 0x0F;
    h.line = static_cast<uint8_t>(h.line + 1);
    h.sr ^= 7;
    h.flags ^= 0x40;
    h.tool = static_cast<uint8_t>((f + 8) % 16 << 4 | 3);
    seeds.push_back(kivo_test::FuzzSeed(h, {0x00}));
  }
  // The last two forms interrupted at every slice by a handler that changes
  // nothing, D7 changed before every slice: probes that start after an RTE.
  Head quiet{};
  quiet.flags = 0x08, quiet.slices = 60, quiet.planA = 1, quiet.regs[4] = 0x0B, quiet.irq = 1;
  quiet.tool = 0x01, quiet.handler = 2, quiet.row = 2, quiet.form = static_cast<uint8_t>(kFormCount - 2);
  seeds.push_back(kivo_test::FuzzSeed(quiet, {0x00}));
  quiet.form = static_cast<uint8_t>(kFormCount - 1), quiet.row = 0;
  seeds.push_back(kivo_test::FuzzSeed(quiet, {0x00}));
  Head own{};
  own.flags = 0x08, own.slices = 40, own.planA = 5, own.irq = 9, own.form = 0xFF, own.count = 2;
  seeds.push_back(kivo_test::FuzzSeed(own, {1, P(0, 0, 1), 2, 12, P(3, 0, 0), 5, 6, 0, 4}));
  return seeds;
}

class M68kLoopShortcutsFuzz : public ::testing::Test {
 protected:
  void SetUp() override {
    savedShortcuts_ = M68kShortcuts;
    savedBus_ = Main68kBusMap;
    savedTiming_ = LineTiming;
    // The Genesis memory map (the cartridge with its vectors, the VDP's
    // ports), the VDP from a reset.
    SelectMainMemoryMap(0);
    VdpReset();
    gVdpStart = Vdp;
  }
  void TearDown() override {
    M68kShortcuts = savedShortcuts_;
    Main68kBusMap = savedBus_;
    LineTiming = savedTiming_;
    M68kForgetShortcutRecords();
    VdpReset();
  }
  ShortcutSwitchesKept kept_;
  M68kShortcutsRecord savedShortcuts_;
  Main68kBusTables savedBus_;
  LineTimingRecord savedTiming_;
};

TEST_F(M68kLoopShortcutsFuzz, EverySliceEndsAsTheInterpreterEndsIt) {
  gCoverage = {};
  const int runs = kivo_test::FuzzIsGuided() ? 800 : 3000;
  EXPECT_EQ(kivo_test::GuidedFuzz(Seeds(), runs, 160, RunOne), "");
  if (kivo_test::FuzzIsGuided()) return;  // the guided inputs run in a child process
  const std::vector<const ShortcutRow*> rows = kivo_test::ShortcutRowsOf(ShortcutChip::kM68k);
  std::printf("%d inputs, %d of the delay loop's form\n", gCoverage.inputs, gCoverage.delayForms);
  for (size_t r = 0; r < rows.size(); ++r)
    std::printf("%-32s counter moved: every row on %d, alone %d\n", rows[r]->name, gCoverage.allOn[r], gCoverage.alone[r]);
  // The seeds and their mutations reach every counted row.
  for (size_t r = 0; r < rows.size(); ++r)
    if (rows[r]->count) {
      EXPECT_GT(gCoverage.alone[r], 0) << rows[r]->name;
    }
}

}  // namespace
