// The SH2's poll loops, crossed by the loop-crossing engine.
//
// A poll loop reads a place, tests what it read and branches back while the
// answer is the same: a short body of loads and register operations closed
// by BT or BF. When one pass leaves the registers and T as they were at its
// start, and every load of it came from a place the map calls stable for the
// run, each later pass of the slice repeats it exactly: same loads, same
// values, same cycles. The shortcut runs one pass as the execution loop
// would (the count test before every instruction), noting the registers, T
// and the count after each instruction, then drops as many whole passes as
// the count leaves room for and ends the last one on the boundary where the
// count test would end the slice, with what it noted there. The loads it
// leaves out change nothing, as the map promised. Nothing is kept between
// dispatches.
#include <cstdint>
#include <cstring>

#include "cpu/loop_crossing.h"
#include "cpu/sh2/sh2_internal.h"

using namespace sh2_detail;

namespace {

// The SH2 to the loop-crossing engine: the execution loop tests the count
// before every instruction and ends the slice once it is below zero; code is
// read from the current fetch region.
struct LoopCpu {
  Sh2Context* c;
  static constexpr bool kEndsAtZero = false;
  int32_t Left() const { return c->CycleCounter; }
  void Spend(int32_t cycles) const { c->CycleCounter -= cycles; }
  const uint8_t* Code(uint32_t pc, uint32_t n) const {
    const uint32_t off = pc - c->FetchBase;
    if (off >= c->FetchLimit || c->FetchLimit - off < n) return nullptr;
    return c->FetchHost + off;
  }
};

constexpr uint32_t kMaxPollBody = 8;

// What one instruction of a poll loop's body leaves: the register it writes
// (-1 none) with its value, and T (the state of a pass the tail keeps).
struct After {
  int target;
  uint32_t value;
  uint8_t t;
};

// What an opcode is to a poll loop: the size of the load it makes (1, 2, 4),
// -1 for register-only opcodes (no memory, no PC, no SR bit other than T),
// -2 for anything else.
int PollOpSize(uint32_t op) {
  const uint32_t n = N(op);
  switch (op >> 12) {
    case 0x0:
      switch (op & 0xF) {
        case 0xC: return 1;
        case 0xD: return 2;
        case 0xE: return 4;
        default: break;
      }
      if (op == 0x0009 || op == 0x0008 || op == 0x0018 || (op & 0xF0FF) == 0x0029) return -1;  // NOP CLRT SETT MOVT
      return -2;
    case 0x2:
      switch (op & 0xF) {
        case 0x8: case 0x9: case 0xA: case 0xB: case 0xC: case 0xD: return -1;  // TST AND XOR OR CMP/STR XTRCT
        default: return -2;
      }
    case 0x3:
      switch (op & 0xF) {
        case 0x0: case 0x2: case 0x3: case 0x6: case 0x7: case 0x8: case 0xC: return -1;  // CMP/xx SUB ADD
        default: return -2;
      }
    case 0x4:
      switch (op & 0xFF) {
        case 0x11: case 0x15: case 0x08: case 0x18: case 0x28: case 0x09: case 0x19: case 0x29: return -1;
        default: return -2;  // CMP/PZ CMP/PL and the fixed shifts above
      }
    case 0x5: return 4;
    case 0x6:
      switch (op & 0xF) {
        case 0x0: return 1;
        case 0x1: return 2;
        case 0x2: return 4;
        case 0x3: case 0x7: case 0x8: case 0x9: case 0xB: case 0xC: case 0xD: case 0xE: case 0xF: return -1;
        default: return -2;  // post-increment loads and NEGC
      }
    case 0x7: return -1;  // ADD #imm
    case 0x8:
      switch (n) {
        case 0x4: return 1;
        case 0x5: return 2;
        case 0x8: return -1;  // CMP/EQ #imm
        default: return -2;
      }
    case 0x9: return 2;
    case 0xC:
      switch (n) {
        case 0x4: return 1;
        case 0x5: return 2;
        case 0x6: return 4;
        case 0x8: case 0x9: case 0xA: case 0xB: return -1;  // TST AND XOR OR #imm
        default: return -2;
      }
    case 0xD: return 4;
    case 0xE: return -1;  // MOV #imm
    default: return -2;
  }
}

// The address a load that PollOpSize lets through reads, from the registers
// and PC now.
inline uint32_t PollLoadAddress(const Sh2Context* c, uint32_t op) {
  const uint32_t m = M(op);
  switch (op >> 12) {
    case 0x0: return c->R[m] + c->R[0];
    case 0x5: return c->R[m] + (op & 15) * 4;
    case 0x6: return c->R[m];
    case 0x8: return c->R[m] + (op & 15) * (N(op) == 0x5 ? 2 : 1);
    case 0x9: return c->Pc + (op & 0xFF) * 2;
    case 0xC: return c->Gbr + (op & 0xFF) * (N(op) == 0x4 ? 1 : N(op) == 0x5 ? 2 : 4);
    default: return (c->Pc & ~3u) + (op & 0xFF) * 4;  // 0xD
  }
}

// The register an opcode that PollOpSize lets through writes, or -1 (T only,
// or nothing). Each writes one at the most.
inline int PollOpTarget(uint32_t op) {
  const int n = static_cast<int>(N(op));
  switch (op >> 12) {
    case 0x0: return (op & 0xF) >= 0xC || (op & 0xF0FF) == 0x0029 ? n : -1;
    case 0x2: return (op & 0xF) == 0x8 || (op & 0xF) == 0xC ? -1 : n;
    case 0x3: return (op & 0xF) == 0x8 || (op & 0xF) == 0xC ? n : -1;
    case 0x4: return (op & 0xFF) == 0x11 || (op & 0xFF) == 0x15 ? -1 : n;
    case 0x8: return n == 0x8 ? -1 : 0;
    case 0xC: return n == 0x8 ? -1 : 0;
    default: return n;
  }
}

// PollOpSize and PollOpTarget of every opcode (target -1 for those that
// PollOpSize refuses).
const struct PollOpTables {
  int8_t size[65536], target[65536];
  PollOpTables() {
    for (uint32_t op = 0; op < 65536; ++op) {
      size[op] = static_cast<int8_t>(PollOpSize(op));
      target[op] = static_cast<int8_t>(size[op] == -2 ? -1 : PollOpTarget(op));
    }
  }
} kPollOps;

}  // namespace

// A pass over 0..8 instructions.
template <bool OnT>
void sh2_detail::TryPollLoop(Sh2Context* c, uint32_t op) {
  const int32_t d = static_cast<int8_t>(op & 0xFF);
  if (d < -2 - static_cast<int32_t>(kMaxPollBody) || c->StableRead == nullptr) return;
  const uint32_t len = static_cast<uint32_t>(-2 - d);
  if (c->CycleCounter < 0 || c->ParkedCycles != 0) return;
  const uint32_t top = c->Pc - 4;
  uint32_t body[kMaxPollBody];
  int kinds[kMaxPollBody];
  // One pass as the execution loop runs it, with the register written and T
  // after each instruction of the body, and the cycles up to it.
  loops::PassTail<kMaxPollBody, After> tail;
  const LoopCpu cpu{c};
  const uint8_t* code = cpu.Code(top, 2 * len);
  if (code == nullptr) return;
  for (uint32_t i = 0; i < len; ++i) {
    body[i] = static_cast<uint32_t>(code[2 * i]) << 8 | code[2 * i + 1];
    kinds[i] = kPollOps.size[body[i]];
    if (kinds[i] == -2) return;
    tail.st[i].target = kPollOps.target[body[i]];
  }
  uint32_t before[16];  // the registers before the pass
  std::memcpy(before, c->R, sizeof before);
  const uint8_t t = c->SrT;
  const int32_t begin = c->CycleCounter;
  bool stable = true;
  for (uint32_t i = 0; i < len; ++i) {
    if (c->CycleCounter < 0) return;
    if (kinds[i] > 0 && !c->StableRead(PollLoadAddress(c, body[i]), kinds[i], c)) stable = false;
    Sh2OpcodeTable[0][body[i]](c, body[i]);
    tail.st[i].value = tail.st[i].target >= 0 ? c->R[tail.st[i].target] : 0;
    tail.st[i].t = c->SrT;
    tail.used[i] = begin - c->CycleCounter;
  }
  if (c->CycleCounter < 0) return;
  if ((c->SrT != 0) != OnT) {
    BranchNotTaken(c);
    return;
  }
  BranchTaken(c, op);
  if (!stable || c->ParkedCycles != 0 || c->Stopping || c->SrT != t) return;
  if (std::memcmp(before, c->R, sizeof before) != 0) return;
  const int32_t pass = begin - c->CycleCounter;
  if (c->CycleCounter < 0 || pass <= 0) return;
  // Every later pass repeats this one: whole passes while the count allows,
  // then the last one up to the instruction after which the count test
  // ends the slice, with the registers and T of that boundary.
  loops::CrossPasses(cpu, pass);
  const int32_t left = c->CycleCounter;  // the count at the top of the last pass begun
  const uint32_t k = static_cast<uint32_t>(loops::EndStep<LoopCpu>(tail.used, static_cast<int>(len), left));
  if (k == len) {
    c->CycleCounter = left - pass;  // the branch, taken, ends it
    return;
  }
  // The registers as they stood there: a register written later in the pass
  // held then what it holds now at the top (the pass repeats), unless an
  // instruction up to k wrote it first.
  for (uint32_t i = 0; i <= k; ++i)
    if (tail.st[i].target >= 0) c->R[tail.st[i].target] = tail.st[i].value;
  c->SrT = tail.st[k].t;
  c->CycleCounter = left - tail.used[k];
  c->Pc = top + 2 * (k + 1) + 4;
}


template void sh2_detail::TryPollLoop<true>(Sh2Context* c, uint32_t op);
template void sh2_detail::TryPollLoop<false>(Sh2Context* c, uint32_t op);
