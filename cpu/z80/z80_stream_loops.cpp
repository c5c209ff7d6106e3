// Streaming loops (Z80Shortcuts.StreamLoops): a short loop whose passes do
// real work on every turn (a sample read from RAM or the bank window and
// written to the sound chip, a pointer stepped, a delay counted down) is
// decoded once into a list of simple operations and then run from that list
// rather than fetched and dispatched instruction by instruction. Every
// operation does what its instruction does, in the same order: the same
// registers and flags, the same reads and writes (those through a page
// handler with the PC and the running count the handler would see), the
// same cycles, and the slice's check after each instruction. Whatever the
// list does not cover (a branch taken out of the line, a handler that asks
// for a reset, a write into the loop's own code) hands the run back to the
// interpreter after the instruction, as it stands.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "cpu/z80/z80_internal.h"

namespace z80 {

namespace {

enum class Kind : uint8_t {
  kLoadAFromPair,   // LD A,(BC) / LD A,(DE) / LD A,(HL)
  kLoadAFromAbs,    // LD A,(nn)
  kStoreAToPair,    // LD (BC),A / LD (DE),A / LD (HL),A
  kStoreAToAbs,     // LD (nn),A
  kStoreImmToHl,    // LD (HL),n
  kIncPair,         // INC rr
  kDecPair,         // DEC rr
  kIncReg,          // INC r
  kDecReg,          // DEC r
  kLoadRegImm,      // LD r,n
  kLoadRegReg,      // LD r,r'
  kRlca,
  kRrca,
  kAluReg,          // AND / XOR / OR / CP r
  kAluImm,          // AND / XOR / OR / CP n
  kDjnzSelf,        // DJNZ to itself
  kBranchOut,       // JR cc / JP cc / DJNZ that leaves the line when taken
  kClose,           // the branch back to the head (the last operation)
};

// Branch forms of kBranchOut and kClose.
enum class Branch : uint8_t { kJr, kJrCond, kJp, kJpCond, kDjnz };

// The code that runs an operation: its kind, the branches by form.
enum Label : uint8_t {
  kLabelLoadAFromPair, kLabelLoadAFromAbs, kLabelStoreAToPair, kLabelStoreAToAbs, kLabelStoreImmToHl,
  kLabelIncPair, kLabelDecPair, kLabelIncReg, kLabelDecReg, kLabelLoadRegImm, kLabelLoadRegReg,
  kLabelRlca, kLabelRrca, kLabelAluReg, kLabelAluImm, kLabelDjnzSelf,
  kLabelJrCondOut, kLabelJpCondOut, kLabelDjnzOut,
  kLabelCloseJr, kLabelCloseJp, kLabelCloseJrCond, kLabelCloseJpCond, kLabelCloseDjnz,
};
static_assert(static_cast<int>(Kind::kDjnzSelf) == kLabelDjnzSelf, "the plain kinds are their own labels");

struct Op {
  Kind kind;
  uint8_t reg;    // ALU operation or condition
  uint8_t dst;    // offset in the context of the register (or pair) written
  uint8_t src;    // offset of the register (or pair) read
  Branch branch;
  uint8_t label;  // its code in the run (Label)
  uint16_t pc;    // the instruction's address
  uint16_t next;  // the address after it
  uint16_t imm;   // the operand (address, byte) or the branch target
};

constexpr uint32_t kMaxOps = 24;
constexpr uint32_t kMaxCode = 64;

struct StreamLoop {
  bool valid = false;
  bool declined = false;  // its code is not of the forms (kept to say so at once)
  uint32_t head = 0, branchPc = 0;
  const uint8_t* page = nullptr;  // the fetch page of the loop's code
  uint32_t length = 0;             // code bytes from the head
  uint8_t code[kMaxCode];
  uint32_t ops = 0;
  Op op[kMaxOps];
};
StreamLoop gLoops[32];

// Where an 8-bit register (field 0 B, 1 C, 2 D, 3 E, 4 H, 5 L, 7 A) or a
// pair (0 BC, 1 DE, 2 HL, 3 SP) lies in the context.
uint8_t Reg8Offset(uint32_t r) {
  if (r == 7) return offsetof(Z80Context, A);
  const size_t pair = r < 2 ? offsetof(Z80Context, BC) : r < 4 ? offsetof(Z80Context, DE) : offsetof(Z80Context, HL);
  // Even fields are the high bytes; the pairs are in host order.
  constexpr bool kLittle = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
  return static_cast<uint8_t>(pair + (((r & 1) == 0) == kLittle ? 1 : 0));
}
uint8_t PairOffset(uint32_t p) {
  return static_cast<uint8_t>(p == 0   ? offsetof(Z80Context, BC)
                              : p == 1 ? offsetof(Z80Context, DE)
                              : p == 2 ? offsetof(Z80Context, HL)
                                       : offsetof(Z80Context, SP));
}
inline uint8_t& Reg8(Z80Context& z, uint32_t offset) { return reinterpret_cast<uint8_t*>(&z)[offset]; }
inline uint16_t& Pair(Z80Context& z, uint32_t offset) {
  return *reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(&z) + offset);
}

inline void SetFlags(Z80Context& z, uint32_t f) {
  z.F = static_cast<uint8_t>(f & 0xD7);
  z.FlagsXY = static_cast<uint8_t>(f);
}

// A condition field as the flag it tests and whether it wants it set.
constexpr uint8_t kConditionFlag[4] = {kZ, kC, kPV, kS};
// reg holds the flag, src the flag when the condition wants it clear (else 0).
inline bool Condition(const Z80Context& z, const Op& o) { return ((z.F ^ o.src) & o.reg) != 0; }

void Alu(Z80Context& z, uint32_t opn, uint32_t s) {
  const uint32_t a = z.A;
  switch (opn) {
    case 4:
      z.A = static_cast<uint8_t>(a & s);
      SetFlags(z, Z80SzpTable[z.A] | kH);
      return;
    case 5:
      z.A = static_cast<uint8_t>(a ^ s);
      SetFlags(z, Z80SzpTable[z.A]);
      return;
    case 6:
      z.A = static_cast<uint8_t>(a | s);
      SetFlags(z, Z80SzpTable[z.A]);
      return;
    default: {  // CP
      const uint32_t r = a - s;
      const uint32_t f = (Z80SzTable[r & 0xFF] & ~kXY) | kN | ((a ^ s ^ r) & kH) | (((a ^ s) & (a ^ r) & 0x80) >> 5) |
                         ((r >> 8) & kC) | (s & kXY);
      SetFlags(z, f);
      return;
    }
  }
}

uint8_t CodeAt(const Z80Context& z, uint32_t a) { return z.FetchPages[(a >> 8) & 0xFF][a & 0xFF]; }

// Decodes the line from head to the branch at branchPc; false when an
// instruction is not of the forms above or the line leaves its fetch page.
bool Decode(const Z80Context& z, StreamLoop& l, uint32_t head, uint32_t branchPc) {
  l.valid = false;
  if ((head >> 8) != (branchPc >> 8) || branchPc < head) return false;
  l.ops = 0;
  uint32_t pc = head;
  for (;;) {
    if (l.ops == kMaxOps || pc > branchPc) return false;
    const uint32_t b0 = CodeAt(z, pc), b1 = CodeAt(z, (pc + 1) & 0xFFFF), b2 = CodeAt(z, (pc + 2) & 0xFFFF);
    Op o{};
    o.pc = static_cast<uint16_t>(pc);
    uint32_t len = 1;
    const uint32_t x = b0 >> 6, y = (b0 >> 3) & 7, w = b0 & 7;
    if (b0 == 0x0A || b0 == 0x1A || b0 == 0x7E) {
      o.kind = Kind::kLoadAFromPair;
      o.src = PairOffset(b0 == 0x0A ? 0 : b0 == 0x1A ? 1 : 2);
    } else if (b0 == 0x02 || b0 == 0x12 || b0 == 0x77) {
      o.kind = Kind::kStoreAToPair;
      o.src = PairOffset(b0 == 0x02 ? 0 : b0 == 0x12 ? 1 : 2);
    } else if (b0 == 0x3A || b0 == 0x32) {
      o.kind = b0 == 0x3A ? Kind::kLoadAFromAbs : Kind::kStoreAToAbs;
      o.imm = static_cast<uint16_t>(b1 | b2 << 8);
      len = 3;
    } else if (b0 == 0x36) {
      o.kind = Kind::kStoreImmToHl;
      o.imm = static_cast<uint16_t>(b1);
      len = 2;
    } else if (x == 0 && (w == 3)) {
      o.kind = (y & 1) ? Kind::kDecPair : Kind::kIncPair;
      o.dst = PairOffset(y >> 1);
    } else if (x == 0 && (w == 4 || w == 5) && y != 6) {
      o.kind = w == 4 ? Kind::kIncReg : Kind::kDecReg;
      o.dst = Reg8Offset(y);
    } else if (x == 0 && w == 6 && y != 6) {
      o.kind = Kind::kLoadRegImm;
      o.dst = Reg8Offset(y);
      o.imm = static_cast<uint16_t>(b1);
      len = 2;
    } else if (x == 1 && y != 6 && w != 6) {
      o.kind = Kind::kLoadRegReg;
      o.dst = Reg8Offset(y);
      o.src = Reg8Offset(w);
    } else if (b0 == 0x07 || b0 == 0x0F) {
      o.kind = b0 == 0x07 ? Kind::kRlca : Kind::kRrca;
    } else if (x == 2 && y >= 4 && w != 6) {
      o.kind = Kind::kAluReg;
      o.reg = static_cast<uint8_t>(y);
      o.src = Reg8Offset(w);
    } else if (x == 3 && w == 6 && y >= 4) {
      o.kind = Kind::kAluImm;
      o.reg = static_cast<uint8_t>(y);
      o.imm = static_cast<uint16_t>(b1);
      len = 2;
    } else if (b0 == 0x10 || b0 == 0x18 || (x == 0 && w == 0 && y >= 4)) {
      len = 2;
      o.imm = static_cast<uint16_t>((pc + 2 + static_cast<int8_t>(b1)) & 0xFFFF);
      o.branch = b0 == 0x10 ? Branch::kDjnz : b0 == 0x18 ? Branch::kJr : Branch::kJrCond;
      o.reg = kConditionFlag[((y - 4) & 3) >> 1];
      o.src = ((y - 4) & 1) ? 0 : o.reg;
      if (b0 == 0x10 && b1 == 0xFE) {
        o.kind = Kind::kDjnzSelf;
      } else {
        o.kind = Kind::kBranchOut;
      }
    } else if (b0 == 0xC3 || (x == 3 && w == 2)) {
      len = 3;
      o.imm = static_cast<uint16_t>(b1 | b2 << 8);
      o.branch = b0 == 0xC3 ? Branch::kJp : Branch::kJpCond;
      o.reg = kConditionFlag[y >> 1];
      o.src = (y & 1) ? 0 : o.reg;
      o.kind = Kind::kBranchOut;
    } else {
      return false;
    }
    o.next = static_cast<uint16_t>((pc + len) & 0xFFFF);
    if (pc == branchPc) {
      // The branch back to the head closes the line.
      if (o.kind != Kind::kBranchOut || o.imm != head) return false;
      o.kind = Kind::kClose;
      o.label = o.branch == Branch::kJr       ? kLabelCloseJr
                : o.branch == Branch::kJp     ? kLabelCloseJp
                : o.branch == Branch::kJrCond ? kLabelCloseJrCond
                : o.branch == Branch::kJpCond ? kLabelCloseJpCond
                                              : kLabelCloseDjnz;
      l.op[l.ops++] = o;
      const uint32_t end = o.next;
      if (end < pc || end - head > kMaxCode || ((end - 1) >> 8) != (head >> 8)) return false;
      l.length = end - head;
      break;
    }
    // A jump that always leaves ends the line before its branch.
    if (o.kind == Kind::kBranchOut && (o.branch == Branch::kJr || o.branch == Branch::kJp)) return false;
    o.label = o.kind != Kind::kBranchOut         ? static_cast<uint8_t>(o.kind)
              : o.branch == Branch::kJrCond      ? static_cast<uint8_t>(kLabelJrCondOut)
              : o.branch == Branch::kJpCond      ? static_cast<uint8_t>(kLabelJpCondOut)
                                                 : static_cast<uint8_t>(kLabelDjnzOut);
    l.op[l.ops++] = o;
    pc = o.next;
  }
  // A loop that stores nothing is a wait loop: the other shortcuts take it.
  bool stores = false;
  for (uint32_t i = 0; i < l.ops; ++i)
    stores = stores || l.op[i].kind == Kind::kStoreAToPair || l.op[i].kind == Kind::kStoreAToAbs ||
             l.op[i].kind == Kind::kStoreImmToHl;
  if (!stores) return false;
  l.page = z.FetchPages[head >> 8];
  std::memcpy(l.code, l.page + (head & 0xFF), l.length);
  l.head = head;
  l.branchPc = branchPc;
  l.valid = true;
  return true;
}

// Whether the loop's code still stands in its fetch page (whole words, the
// last one ending at the code's end; no byte outside either run is read).
inline bool CodeHolds(const StreamLoop& l) {
  const uint8_t* a = l.page + (l.head & 0xFF);
  const uint32_t n = l.length;
  if (n < 8) return std::memcmp(a, l.code, n) == 0;
  uint64_t d = (Load64(a) ^ Load64(l.code)) | (Load64(a + n - 8) ^ Load64(l.code + n - 8));
  if (n > 16) {
    d |= Load64(a + 8) ^ Load64(l.code + 8);
    for (uint32_t i = 16; i + 8 < n; i += 8) d |= Load64(a + i) ^ Load64(l.code + i);
  }
  return d == 0;
}

// The last write handler the machine named as changing no fetched memory,
// and the query that named it.
Z80WriteHandler gSafeWriter = nullptr;
bool (*gSafeBy)(Z80WriteHandler) = nullptr;

// Runs the decoded line from operation i until the slice's check would end
// the slice, the loop is left, or something needs the interpreter. The count
// is kept here and handed to the context around each page handler call (with
// the PC of the instruction), as the interpreter hands it over.
void Run(Z80Context& z, const StreamLoop& l, uint32_t i) {
  static const void* const kCode[] = {
      &&loadAFromPair, &&loadAFromAbs, &&storeAToPair, &&storeAToAbs, &&storeImmToHl, &&incPair, &&decPair,
      &&incReg,        &&decReg,       &&loadRegImm,   &&loadRegReg,  &&rlca,         &&rrca,    &&aluReg,
      &&aluImm,        &&djnzSelf,     &&jrCondOut,    &&jpCondOut,   &&djnzOut,      &&closeJr, &&closeJp,
      &&closeJrCond,   &&closeJpCond,  &&closeDjnz};
  int32_t count = z.SavedCycles;
  uint8_t* const ram = z.FastRam;
  const uint32_t mask = z.FastRamMask, limit = z.FastRamLimit;
  const uint8_t* const code = l.page + (l.head & 0xFF);
  const Op* o = l.op + i;
  uint32_t pc;
  uint32_t a = 0, v = 0;
  int32_t cost = 0;
  // After an instruction: the slice's check, then the next one.
#define Z80_STREAM_NEXT(cycles)      \
  count -= (cycles);                 \
  if (count < 0) goto leaveNext;     \
  ++o;                               \
  goto* kCode[o->label]
  // Back to the head after a taken closing branch.
#define Z80_STREAM_AGAIN(cycles)     \
  count -= (cycles);                 \
  if (count < 0) goto leaveHead;     \
  o = l.op;                          \
  goto* kCode[o->label]
  goto* kCode[o->label];

loadAFromPair:
  a = Pair(z, o->src);
  cost = 7;
  goto loadA;
loadAFromAbs:
  a = o->imm;
  cost = 13;
loadA:
  if (a <= limit) {
    z.A = ram[a & mask];
    Z80_STREAM_NEXT(cost);
  }
  z.Pc = o->pc;
  z.SavedCycles = count;
  z.A = static_cast<uint8_t>(z.ReadBytePages[a >> 8](a));
  count = z.SavedCycles - cost;
  if ((z.ParkedCycles | z.PendingReset | z.Flow) != 0 || Z80Hooks.Active) goto leaveNext;
  Z80_STREAM_NEXT(0);
storeAToPair:
  a = Pair(z, o->src);
  v = z.A;
  cost = 7;
  goto store;
storeAToAbs:
  a = o->imm;
  v = z.A;
  cost = 13;
  goto store;
storeImmToHl:
  a = z.HL;
  v = o->imm;
  cost = 10;
store:
  if (a <= limit) {
    uint8_t* cell = ram + (a & mask);
    *cell = static_cast<uint8_t>(v);
    // A write into the loop's own code: the interpreter fetches it.
    if (cell >= code && cell < code + l.length) {
      count -= cost;
      goto leaveNext;
    }
    Z80_STREAM_NEXT(cost);
  }
  {
    z.Pc = o->pc;
    z.SavedCycles = count;
    const Z80WriteHandler writer = z.WriteBytePages[a >> 8];
    writer(a, v & 0xFF);
    count = z.SavedCycles - cost;
    if ((z.ParkedCycles | z.PendingReset | z.Flow) != 0 || Z80Hooks.Active) goto leaveNext;
    if (writer != gSafeWriter || Z80Shortcuts.FetchSafeWriter != gSafeBy) {
      if (Z80Shortcuts.FetchSafeWriter && Z80Shortcuts.FetchSafeWriter(writer)) {
        gSafeWriter = writer;
        gSafeBy = Z80Shortcuts.FetchSafeWriter;
      } else if (!CodeHolds(l)) {
        goto leaveNext;
      }
    }
  }
  Z80_STREAM_NEXT(0);
incPair:
  ++Pair(z, o->dst);
  Z80_STREAM_NEXT(6);
decPair:
  --Pair(z, o->dst);
  Z80_STREAM_NEXT(6);
incReg: {
  uint8_t& r = Reg8(z, o->dst);
  SetFlags(z, (z.F & kC) | Z80IncFlagTable[r]);
  ++r;
  Z80_STREAM_NEXT(4);
}
decReg: {
  uint8_t& r = Reg8(z, o->dst);
  SetFlags(z, (z.F & kC) | Z80DecFlagTable[r]);
  --r;
  Z80_STREAM_NEXT(4);
}
loadRegImm:
  Reg8(z, o->dst) = static_cast<uint8_t>(o->imm);
  Z80_STREAM_NEXT(7);
loadRegReg:
  Reg8(z, o->dst) = Reg8(z, o->src);
  Z80_STREAM_NEXT(4);
rlca: {
  const uint32_t r = ((z.A << 1) | (z.A >> 7)) & 0xFF;
  z.F = static_cast<uint8_t>((z.F & (kS | kZ | kPV)) | (r & kC));
  z.FlagsXY = static_cast<uint8_t>(r);
  z.A = static_cast<uint8_t>(r);
  Z80_STREAM_NEXT(4);
}
rrca: {
  const uint32_t c = z.A & 1;
  const uint32_t r = (z.A >> 1) | (c << 7);
  z.F = static_cast<uint8_t>((z.F & (kS | kZ | kPV)) | c);
  z.FlagsXY = static_cast<uint8_t>(r);
  z.A = static_cast<uint8_t>(r);
  Z80_STREAM_NEXT(4);
}
aluReg:
  Alu(z, o->reg, Reg8(z, o->src));
  Z80_STREAM_NEXT(4);
aluImm:
  Alu(z, o->reg, o->imm);
  Z80_STREAM_NEXT(7);
djnzSelf: {
  // The passes that branch back to itself (13 cycles each) up to the one
  // after which the count is below zero; else the fall-through.
  const uint32_t b = z.BC >> 8;
  const uint32_t taken = (b - 1) & 0xFF;
  const uint32_t reach = static_cast<uint32_t>(count) / 13 + 1;  // the count is not below zero here
  if (reach <= taken) {
    z.BC = static_cast<uint16_t>(((b - reach) & 0xFF) << 8 | (z.BC & 0xFF));
    count -= static_cast<int32_t>(13 * reach);
    pc = o->pc;
    goto leave;
  }
  z.BC &= 0x00FF;
  Z80_STREAM_NEXT(static_cast<int32_t>(13 * taken + 8));
}
jrCondOut:
  if (Condition(z, *o)) {
    count -= 12;
    pc = o->imm;
    goto leave;
  }
  Z80_STREAM_NEXT(7);
jpCondOut:
  if (Condition(z, *o)) {
    count -= 10;
    pc = o->imm;
    goto leave;
  }
  Z80_STREAM_NEXT(10);
djnzOut: {
  const uint32_t b = ((z.BC >> 8) - 1) & 0xFF;
  z.BC = static_cast<uint16_t>(b << 8 | (z.BC & 0xFF));
  if (b != 0) {
    count -= 13;
    pc = o->imm;
    goto leave;
  }
  Z80_STREAM_NEXT(8);
}
closeJr:
  Z80_STREAM_AGAIN(12);
closeJp:
  Z80_STREAM_AGAIN(10);
closeJrCond:
  if (Condition(z, *o)) {
    Z80_STREAM_AGAIN(12);
  }
  count -= 7;
  goto leaveNext;
closeJpCond:
  if (Condition(z, *o)) {
    Z80_STREAM_AGAIN(10);
  }
  count -= 10;
  goto leaveNext;
closeDjnz: {
  const uint32_t b = ((z.BC >> 8) - 1) & 0xFF;
  z.BC = static_cast<uint16_t>(b << 8 | (z.BC & 0xFF));
  if (b != 0) {
    Z80_STREAM_AGAIN(13);
  }
  count -= 8;
  goto leaveNext;
}
#undef Z80_STREAM_NEXT
#undef Z80_STREAM_AGAIN
leaveHead:
  pc = l.head;
  goto leave;
leaveNext:
  pc = o->next;
leave:
  z.Pc = pc;
  z.SavedCycles = count;
}

// Slice starts on a decoded line: by the low byte of the PC, the loop (its
// index) and the operation; StreamPcs holds the PC plus 0x10000.
struct StreamEntry {
  uint8_t loop = 0, op = 0;
};
StreamEntry gEntries[256];

void Enter(const StreamLoop& l, uint32_t index) {
  StreamLoopsDecoded = true;
  for (uint32_t i = 0; i < l.ops; ++i) {
    gEntries[l.op[i].pc & 0xFF] = {static_cast<uint8_t>(index), static_cast<uint8_t>(i)};
    StreamPcs[l.op[i].pc & 0xFF] = l.op[i].pc | 0x10000u;
  }
}
// Drops the entries of the loop at index (before it is decoded again).
void Leave(uint32_t index) {
  for (uint32_t i = 0; i < 256; ++i)
    if (StreamPcs[i] && gEntries[i].loop == index) StreamPcs[i] = 0;
}

inline bool Runnable(const Z80Context& z) {
  return !Z80Hooks.Active && z.SavedCycles >= 0 && (z.Flow | z.ParkedCycles | z.PendingReset) == 0;
}

}  // namespace

uint32_t StreamPcs[256];
bool StreamLoopsDecoded = false;

void ForgetStreamLoops() {
  gSafeWriter = nullptr;
  gSafeBy = nullptr;
  StreamLoopsDecoded = false;
  for (StreamLoop& l : gLoops) l.valid = l.declined = false;
  for (StreamEntry& e : gEntries) e = StreamEntry{};
  for (uint32_t& p : StreamPcs) p = 0;
}

bool RunStreamLoop(Z80Context& z, uint32_t head, uint32_t branchPc) {
  if (!Runnable(z)) return false;
  const uint32_t index = (branchPc ^ (branchPc >> 5)) & 31;
  StreamLoop& l = gLoops[index];
  const bool same =
      l.valid && l.head == head && l.branchPc == branchPc && l.page == z.FetchPages[head >> 8] && CodeHolds(l);
  if (!same) {
    const uint8_t* page = z.FetchPages[head >> 8];
    if (l.declined && l.head == head && l.branchPc == branchPc && l.page == page && CodeHolds(l)) return false;
    if (l.valid) Leave(index);
    l.declined = false;
    if (!Decode(z, l, head, branchPc)) {
      // Declined: the code from the head to the branch's last byte (or the
      // page's end) is kept, so that the same loop is not decoded again.
      if ((head >> 8) == (branchPc >> 8) && branchPc >= head) {
        l.head = head;
        l.branchPc = branchPc;
        l.page = page;
        l.length = std::min<uint32_t>({branchPc + 3 - head, kMaxCode, 0x100 - (head & 0xFF)});
        std::memcpy(l.code, page + (head & 0xFF), l.length);
        l.declined = true;
      }
      return false;
    }
    Enter(l, index);
  }
  Run(z, l, 0);
  return true;
}

void ResumeStreamLoop(Z80Context& z) {
  // The entry's loop is valid and has its operation at this PC (entries are
  // dropped before their loop is decoded again); its code may have changed.
  // At a slice start nothing is parked or signalled and no listener runs
  // (the slice would run hooked): only the count is left to look at.
  const StreamEntry& e = gEntries[z.Pc & 0xFF];
  const StreamLoop& l = gLoops[e.loop];
  if (!Z80Shortcuts.StreamLoops || z.SavedCycles < 0 || l.page != z.FetchPages[(z.Pc >> 8) & 0xFF] ||
      !CodeHolds(l))
    return;
  Run(z, l, e.op);
}

}  // namespace z80
