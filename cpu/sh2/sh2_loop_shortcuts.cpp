// The SH2's loop shortcuts that the opcode handlers call: the idle loops,
// turned until the slice ends, and the copy loops, whole passes of which are
// made at once.
//
// The idle loops: BRA to itself with NOP in its slot (4 cycles a pass), and
// NOP, BRA back to it, NOP (5 cycles a pass, the BRA 1 cycle into it). The
// shortcut finishes in one dispatch the turns the interpreter would run
// before the count test ends the slice, and leaves the CPU on the
// instruction boundary where the interpreter would stop: the same
// registers, T, PC, count and branch target, so that the slice end and the
// interrupt taken at it are the same with the shortcut as without. These
// loops touch no memory and never sleep.
//
// A copy loop moves data between memory and registers and counts down with
// DT Rn just before its closing BF/S: memcpy and its kin. The interpreter
// runs every instruction of it; once its BF/S is taken, the passes that
// follow, while the slice and the count register leave room for them, are
// made at once from the loop's bulk form, then the steps of the pass in
// which the slice ends, up to the instruction boundary where the execution
// loop would stop; a run that starts inside the pass makes its rest the
// same way. The CPU is left where the instructions one by one would have
// left it.
//
// The bulk form is what one pass does, worked out by running the pass
// through the interpreter's own handlers on a probe CPU (its code, its
// handlers and cycles; the probe's memory records each access and answers
// each load with a marker): every access at a start register plus a
// constant, every store writing a value the pass loaded, every register
// ending as a start register plus a constant, a loaded value or a
// constant. Which opcodes may be in such a body is the one thing said here
// (`BulkOp`): those whose handlers compute registers and addresses by moves
// and additions alone, so that the probes at a few start values give the
// pass's effect at every start value.
#include <cstdint>
#include <cstring>

#include "cpu/sh2/sh2_internal.h"

using namespace sh2_detail;

namespace {

// An endless loop of `turn` cycles a pass, entered on its branch: a pass
// starts at the branch target (written PC targetPc) and reaches the branch
// (written PC branchPc) after `split` cycles; the branch and its slot take
// the rest of the pass.
void RunEndlessLoop(Sh2Context* c, int64_t turn, int64_t split, uint32_t branchPc, uint32_t targetPc) {
  // From the branch: the branch and its slot run first (turn - split cycles),
  // then whole passes that each start with the count at 0 or more.
  int64_t count = static_cast<int64_t>(c->CycleCounter) - (turn - split);
  c->BranchTarget = targetPc;
  c->BranchRegion = -1;
  if (count >= 0) {
    const int64_t before = count % turn;  // the count at the start of the last pass begun
    if (split > 0 && before < split) {
      // The slice ends inside that pass, before the branch.
      c->CycleCounter = static_cast<int32_t>(before - split);
      c->Pc = branchPc;
      return;
    }
    count = before - turn;
  }
  c->CycleCounter = static_cast<int32_t>(count);
  c->Pc = targetPc;
}

// Whether an opcode may stand in a loop body that has a bulk form: NOP,
// MOV Rm,Rn, MOV #imm, ADD, ADD #imm, DT, and the loads and stores at a
// register (plain, with a displacement, post-increment, pre-decrement).
// Each changes registers and computes its address by moves and additions of
// registers and constants only; a load's value goes to its register
// sign-extended, which the stores of the same size give back unchanged.
enum BulkOpKind : uint8_t { kNotBulk, kRegisterOp, kDtOp, kLoadOp, kStoreOp };

BulkOpKind BulkOp(uint32_t op) {
  switch (op >> 12) {
    case 0x0: return op == 0x0009 ? kRegisterOp : kNotBulk;
    case 0x1: return kStoreOp;  // MOV.L Rm,@(disp,Rn)
    case 0x2:
      switch (op & 0xF) {
        case 0x0: case 0x1: case 0x2: case 0x4: case 0x5: case 0x6: return kStoreOp;
        default: return kNotBulk;
      }
    case 0x3: return (op & 0xF) == 0xC ? kRegisterOp : kNotBulk;  // ADD
    case 0x4: return (op & 0xFF) == 0x10 ? kDtOp : kNotBulk;
    case 0x5: return kLoadOp;  // MOV.L @(disp,Rm),Rn
    case 0x6:
      switch (op & 0xF) {
        case 0x0: case 0x1: case 0x2: case 0x4: case 0x5: case 0x6: return kLoadOp;
        case 0x3: return kRegisterOp;  // MOV
        default: return kNotBulk;
      }
    case 0x7: return kRegisterOp;  // ADD #imm
    case 0x8:
      switch ((op >> 8) & 15) {
        case 0x0: case 0x1: return kStoreOp;  // MOV.B/W R0,@(disp,Rn)
        case 0x4: case 0x5: return kLoadOp;   // MOV.B/W @(disp,Rm),R0
        default: return kNotBulk;
      }
    case 0xE: return kRegisterOp;  // MOV #imm
    default: return kNotBulk;
  }
}

// BulkOp of every opcode, for the look at a loop's body.
const struct BulkOpTable {
  uint8_t kind[65536];
  BulkOpTable() {
    for (uint32_t op = 0; op < 65536; ++op) kind[op] = BulkOp(op);
  }
} kBulkOps;

// ---- The probe CPU ----
//
// One pass of the loop runs on it through the opcode table, fetched from
// the loop's code. Its memory handlers note every access of the pass
// (ctx->BusUser) and charge nothing; a load is answered with a marker.
struct ProbeAccess {
  uint8_t store;
  uint8_t size;
  uint32_t address;
  uint32_t data;  // a store's data as the handler got it, a load's marker
};
struct ProbePass {
  ProbeAccess accesses[kSh2MaxLoopBody];
  int count = 0;
  bool overflow = false;
  uint32_t markerBase = 0;  // access i, a load, answers markerBase + i
  bool signBit = false;     // ... with the top bit of its size set
};

ProbeAccess* Note(Sh2Context* c, uint8_t store, uint8_t size, uint32_t a, uint32_t data) {
  ProbePass& pass = *static_cast<ProbePass*>(c->BusUser);
  if (pass.count == kSh2MaxLoopBody) {
    pass.overflow = true;
    return nullptr;
  }
  ProbeAccess* x = &pass.accesses[pass.count++];
  *x = ProbeAccess{store, size, a, data};
  return x;
}
template <int Size>
uint32_t ProbeRead(uint32_t a, Sh2Context* c) {
  const ProbePass& pass = *static_cast<const ProbePass*>(c->BusUser);
  const uint32_t marker =
      (pass.markerBase + static_cast<uint32_t>(pass.count)) | (pass.signBit ? 1u << (8 * Size - 1) : 0u);
  Note(c, 0, Size, a, marker);
  return marker;
}
template <int Size>
void ProbeWrite(uint32_t a, uint32_t d, Sh2Context* c) {
  Note(c, 1, Size, a, d);
}

struct ProbeResult {
  ProbePass pass;
  uint32_t r[16];
  int32_t cycles;
  bool ok;
  // after k steps: the registers, the accesses made, the cycles
  uint32_t at[kSh2MaxLoopBody + 2][16];
  int accessesAt[kSh2MaxLoopBody + 2];
  int32_t cyclesAt[kSh2MaxLoopBody + 2];
};

struct ProbeCpu {
  Sh2Context cpu{};
  uint8_t code[2 * (kSh2MaxLoopBody + 2)];
  uint32_t bytes;
  int len;
  uint32_t top;

  ProbeCpu(const uint8_t* loopCode, int bodyLen, uint32_t loopTop)
      : bytes(2 * static_cast<uint32_t>(bodyLen + 2)), len(bodyLen), top(loopTop) {
    std::memcpy(code, loopCode, bytes);
    for (int s = 0; s < 256; ++s) {
      cpu.ReadByteHandlers[s] = ProbeRead<1>;
      cpu.ReadWordHandlers[s] = ProbeRead<2>;
      cpu.ReadLongHandlers[s] = ProbeRead<4>;
      cpu.WriteByteHandlers[s] = ProbeWrite<1>;
      cpu.WriteWordHandlers[s] = ProbeWrite<2>;
      cpu.WriteLongHandlers[s] = ProbeWrite<4>;
    }
    cpu.FetchBase = top;
    cpu.FetchLimit = bytes;
    cpu.FetchHost = code;
    cpu.BranchRegion = -1;
  }

  // One pass from the top of the loop with the registers `start` and T
  // clear, as the execution loop runs it; ok when it ends at the top again
  // (the branch taken) with T clear and nothing stopped.
  void Run(const uint32_t* start, uint32_t markerBase, bool signBit, ProbeResult* out) {
    Sh2Context& p = cpu;
    std::memcpy(p.R, start, sizeof p.R);
    p.SrT = 0;
    p.Pc = top + 4;
    p.CycleCounter = 0;
    p.ParkedCycles = 0;
    p.Stopping = 0;
    out->pass = ProbePass{};
    out->pass.markerBase = markerBase;
    out->pass.signBit = signBit;
    p.BusUser = &out->pass;
    std::memcpy(out->at[0], start, sizeof out->at[0]);
    out->accessesAt[0] = 0;
    out->cyclesAt[0] = 0;
    for (int k = 0; k <= len; ++k) {  // the body, then the BF/S with its slot
      const uint32_t off = p.Pc - 4 - top;
      if (off >= bytes) break;  // left the loop: not ok below
      const uint32_t op = static_cast<uint32_t>(code[off]) << 8 | code[off + 1];
      Sh2OpcodeTable[0][op](&p, op);
      std::memcpy(out->at[k + 1], p.R, sizeof out->at[k + 1]);
      out->accessesAt[k + 1] = out->pass.count;
      out->cyclesAt[k + 1] = -p.CycleCounter;
    }
    std::memcpy(out->r, p.R, sizeof out->r);
    out->cycles = -p.CycleCounter;
    out->ok = p.Pc == top + 4 && p.SrT == 0 && p.Stopping == 0 && p.ParkedCycles == 0 && !out->pass.overflow;
  }
};

// What a value of a pass is, from the probes: a start register plus a
// constant, a constant, a load's value, or none of these.
struct ValueForm {
  enum Kind : uint8_t { kOther, kAffine, kConstant, kLoaded } kind;
  uint8_t base;  // kAffine: the register
  uint32_t value;  // kAffine, kConstant: the constant; kLoaded: the load
};

// v[0]: the value at the base start; v[1 + j]: with start register j one
// more; marked: at the base start with the other markers.
ValueForm FormOf(const uint32_t* v, uint32_t marked, const uint32_t* start, uint32_t markerA, uint32_t markerB,
                 int loads) {
  int base = -1;
  for (int j = 0; j < 16; ++j) {
    const uint32_t d = v[1 + j] - v[0];
    if (d == 0) continue;
    if (d != 1 || base >= 0) return {ValueForm::kOther, 0, 0};
    base = j;
  }
  if (marked != v[0]) {
    const uint32_t i = v[0] - markerA;
    if (base >= 0 || i >= static_cast<uint32_t>(loads) || marked - markerB != i) return {ValueForm::kOther, 0, 0};
    return {ValueForm::kLoaded, 0, i};
  }
  if (base < 0) return {ValueForm::kConstant, 0, v[0]};
  return {ValueForm::kAffine, static_cast<uint8_t>(base), v[0] - start[base]};
}

constexpr uint32_t kMarkerA = 0x10, kMarkerB = 0x40;  // byte values with the sign bit clear

// The bulk form of a loop record (from its Code, Len, Top and DtReg alone),
// from probes of one pass: MoveCount -1 when the pass is not of that form.
void FindBulkForm(Sh2CopyLoopRecord& l) {
  l.MoveCount = -1;
  l.SpanSize = 0;
  uint32_t start[16];
  for (int r = 0; r < 16; ++r) start[r] = 0x10008000u + (static_cast<uint32_t>(r) << 24);
  // The base start, each register one more, the other markers, the markers
  // with their sign bits set.
  ProbeCpu probe(l.Code, l.Len, l.Top);
  static thread_local ProbeResult probes[19];  // 60 KB: kept off the stack
  probe.Run(start, kMarkerA, false, &probes[0]);
  for (int j = 0; j < 16; ++j) {
    uint32_t s[16];
    std::memcpy(s, start, sizeof s);
    ++s[j];
    probe.Run(s, kMarkerA, false, &probes[1 + j]);
  }
  probe.Run(start, kMarkerB, false, &probes[17]);
  probe.Run(start, kMarkerA, true, &probes[18]);
  const ProbePass& pass = probes[0].pass;
  for (const ProbeResult& p : probes) {
    if (!p.ok || p.cycles != probes[0].cycles || p.pass.count != pass.count) return;
    for (int i = 0; i < pass.count; ++i)
      if (p.pass.accesses[i].store != pass.accesses[i].store || p.pass.accesses[i].size != pass.accesses[i].size)
        return;
  }
  auto form = [&](auto get) {
    uint32_t v[17];
    for (int k = 0; k < 17; ++k) v[k] = get(probes[k]);
    return FormOf(v, get(probes[17]), start, kMarkerA, kMarkerB, pass.count);
  };
  // What each register ends as; the registers whose start values count
  // must be ones that move by a constant (their own start plus one).
  ValueForm final[16];
  for (int r = 0; r < 16; ++r) {
    final[r] = form([r](const ProbeResult& p) { return p.r[r]; });
    if (final[r].kind == ValueForm::kOther) return;
  }
  auto steps = [&](uint8_t r) { return final[r].kind == ValueForm::kAffine && final[r].base == r; };
  for (int r = 0; r < 16; ++r)
    if (final[r].kind == ValueForm::kAffine && !steps(final[r].base)) return;
  if (!steps(l.DtReg) || final[l.DtReg].value != 0xFFFFFFFFu) return;
  // The accesses: each at a register that moves plus a constant; each store
  // writes a value loaded in the pass at its own size.
  for (int i = 0; i < pass.count; ++i) {
    const ValueForm at = form([i](const ProbeResult& p) { return p.pass.accesses[i].address; });
    if (at.kind != ValueForm::kAffine || !steps(at.base)) return;
    Sh2LoopMove& mv = l.Moves[i];
    mv = Sh2LoopMove{pass.accesses[i].store, pass.accesses[i].size, at.base, 0, 0, static_cast<int32_t>(at.value)};
    if (mv.Store) {
      const ValueForm data = form([i](const ProbeResult& p) { return p.pass.accesses[i].data; });
      if (data.kind != ValueForm::kLoaded || l.Moves[data.value].Store || l.Moves[data.value].Size != mv.Size) return;
      mv.Load = static_cast<uint8_t>(data.value);
    }
  }
  l.StepCount = l.SetCount = 0;
  for (int r = 0; r < 16; ++r) {
    const ValueForm& f = final[r];
    if (steps(static_cast<uint8_t>(r))) {
      if (f.value != 0) {
        l.StepRegs[l.StepCount] = static_cast<uint8_t>(r);
        l.Steps[l.StepCount++] = static_cast<int32_t>(f.value);
      }
      continue;
    }
    Sh2LoopReg& set = l.Sets[l.SetCount++];
    set = Sh2LoopReg{static_cast<uint8_t>(r), 0, f.base, 0, f.value};
    if (f.kind == ValueForm::kConstant) set.Kind = 2;
    if (f.kind != ValueForm::kLoaded) continue;
    // A loaded value: as the load's handler leaves it, sign-extended or not.
    const Sh2LoopMove& load = l.Moves[f.value];
    if (load.Store) return;
    set.Kind = 1;
    const uint32_t top = 1u << (8 * load.Size - 1);
    const uint32_t raw = (kMarkerA + f.value) | top;
    const uint32_t got = probes[18].r[r];
    if (got != raw) {
      if (got != (raw | ~(top | (top - 1)))) return;
      set.SignExtends = 1;
    }
  }
  l.GroupCount = 0;
  for (int i = 0; i < pass.count; ++i) {
    Sh2LoopMove& mv = l.Moves[i];
    int g = 0;
    while (g < l.GroupCount && !(l.Groups[g].Base == mv.Base && l.Groups[g].Store == mv.Store)) ++g;
    mv.Group = static_cast<uint8_t>(g);
    Sh2LoopGroup& gr = l.Groups[g];
    if (g == l.GroupCount) {
      gr = Sh2LoopGroup{mv.Base, mv.Store, 0, mv.Offset, mv.Offset, 0};
      ++l.GroupCount;
    }
    if (mv.Offset < gr.MinOffset) gr.MinOffset = mv.Offset;
    if (mv.Offset > gr.MaxOffset) gr.MaxOffset = mv.Offset;
    if (mv.Store) gr.StoreSizes = static_cast<uint8_t>(gr.StoreSizes | mv.Size);
  }
  for (int g = 0; g < l.GroupCount; ++g)
    for (int k = 0; k < l.StepCount; ++k)
      if (l.StepRegs[k] == l.Groups[g].Base) l.Groups[g].Step = l.Steps[k];
  // The pass step by step: the same accesses and cycles in every probe, and
  // each register a form of the top's (kind 3 where it is none).
  l.LoadsUniform = 1;
  l.UniformGroup = l.UniformSize = 0;
  int loads = 0;
  for (int i = 0; i < pass.count; ++i) {
    const Sh2LoopMove& mv = l.Moves[i];
    if (mv.Store) continue;
    if (loads++ == 0) {
      l.UniformGroup = mv.Group;
      l.UniformSize = mv.Size;
    } else if (mv.Group != l.UniformGroup || mv.Size != l.UniformSize) {
      l.LoadsUniform = 0;
    }
  }
  for (int k = 0; k <= l.Len + 1; ++k) {
    for (const ProbeResult& p : probes)
      if (p.accessesAt[k] != probes[0].accessesAt[k] || p.cyclesAt[k] != probes[0].cyclesAt[k]) return;
    l.MovesBefore[k] = static_cast<uint8_t>(probes[0].accessesAt[k]);
    l.CyclesBefore[k] = probes[0].cyclesAt[k];
    l.LoadsBefore[k] = 0;
    for (int i = 0; i < l.MovesBefore[k]; ++i) l.LoadsBefore[k] = static_cast<uint8_t>(l.LoadsBefore[k] + !l.Moves[i].Store);
    l.AtComplete[k] = 1;
    l.AtChanged[k] = l.AtBases[k] = 0;
    l.AtLoads[k] = 0;
    for (int r = 0; r < 16; ++r) {
      const ValueForm f = form([k, r](const ProbeResult& p) { return p.at[k][r]; });
      Sh2LoopReg& at = l.At[k][r];
      at = Sh2LoopReg{static_cast<uint8_t>(r), 3, f.base, 0, f.value};
      if (f.kind == ValueForm::kAffine) at.Kind = 0;
      if (f.kind == ValueForm::kConstant) at.Kind = 2;
      if (f.kind != ValueForm::kLoaded || f.value >= l.MovesBefore[k] || l.Moves[f.value].Store) continue;
      const uint32_t top = 1u << (8 * l.Moves[f.value].Size - 1);
      const uint32_t raw = (kMarkerA + f.value) | top;
      const uint32_t got = probes[18].at[k][r];
      if (got != raw && got != (raw | ~(top | (top - 1)))) continue;
      at.Kind = 1;
      at.SignExtends = got != raw;
    }
    for (int r = 0; r < 16; ++r) {
      const Sh2LoopReg& at = l.At[k][r];
      if (at.Kind == 0 && at.Base == r && at.Value == 0) continue;
      l.AtChanged[k] = static_cast<uint16_t>(l.AtChanged[k] | 1u << r);
      if (at.Kind == 3) l.AtComplete[k] = 0;
      if (at.Kind == 0) l.AtBases[k] = static_cast<uint16_t>(l.AtBases[k] | 1u << at.Base);
      if (at.Kind == 1) l.AtLoads[k] |= uint64_t{1} << at.Value;
    }
  }
  l.MoveCount = pass.count;
}

// The span form of the bulk form (SpanSize and the rest, 0 when there is
// none): one group of loads and one of stores, all of one size, each
// covering its offsets from the lowest without a gap or a repeat, the store
// at each distance from its lowest offset writing the load at the same
// distance, and both bases moving by the bytes of a pass.
void FindCopySpan(Sh2CopyLoopRecord& l) {
  l.SpanSize = 0;
  if (l.GroupCount != 2 || l.MoveCount < 2 || (l.MoveCount & 1)) return;
  const Sh2LoopGroup& ld = l.Groups[l.Groups[0].Store ? 1 : 0];
  const Sh2LoopGroup& st = l.Groups[l.Groups[0].Store ? 0 : 1];
  if (ld.Store || !st.Store) return;
  const int size = l.Moves[0].Size;
  const int n = l.MoveCount / 2;
  const int64_t bytes = static_cast<int64_t>(n) * size;
  if (static_cast<int64_t>(ld.MaxOffset) - ld.MinOffset != bytes - size ||
      static_cast<int64_t>(st.MaxOffset) - st.MinOffset != bytes - size)
    return;
  bool loaded[kSh2MaxLoopBody] = {}, stored[kSh2MaxLoopBody] = {};
  for (int i = 0; i < l.MoveCount; ++i) {
    const Sh2LoopMove& mv = l.Moves[i];
    if (mv.Size != size) return;
    const int64_t at = static_cast<int64_t>(mv.Offset) - (mv.Store ? st.MinOffset : ld.MinOffset);
    if (at % size) return;
    bool* seen = mv.Store ? stored : loaded;
    if (seen[at / size]) return;
    seen[at / size] = true;
    if (mv.Store && static_cast<int64_t>(l.Moves[mv.Load].Offset) - ld.MinOffset != at) return;
  }
  if (ld.Step != bytes || st.Step != bytes) return;
  l.SpanSize = size;
  l.SpanBytes = static_cast<int32_t>(bytes);
  l.SpanLoadBase = ld.Base;
  l.SpanStoreBase = st.Base;
  l.SpanLoadOffset = ld.MinOffset;
  l.SpanStoreOffset = st.MinOffset;
  l.SpanOrdered = 1;
  int loads = 0, stores = 0;
  for (int i = 0; i < l.MoveCount; ++i) {
    const Sh2LoopMove& mv = l.Moves[i];
    const int64_t at = (static_cast<int64_t>(mv.Offset) - (mv.Store ? st.MinOffset : ld.MinOffset)) / size;
    if (at != (mv.Store ? stores++ : loads++)) l.SpanOrdered = 0;
  }
  for (int k = 0; k <= l.Len + 1; ++k) {
    const int cut = l.MovesBefore[k];
    l.StoresBefore[k] = 0;
    for (int i = 0; i < cut; ++i) l.StoresBefore[k] = static_cast<uint8_t>(l.StoresBefore[k] + l.Moves[i].Store);
    // After k: the last store of a value loaded before k, the first load.
    // Before k: the last store, the first load of a value stored after k.
    int lastStoreAfter = -1, firstLoadAfter = l.MoveCount, lastStoreBefore = -1, firstLoadBefore = cut;
    for (int i = 0; i < l.MoveCount; ++i) {
      const Sh2LoopMove& mv = l.Moves[i];
      if (i < cut) {
        if (mv.Store) lastStoreBefore = i;
      } else if (!mv.Store) {
        if (i < firstLoadAfter) firstLoadAfter = i;
      } else if (mv.Load < cut) {
        lastStoreAfter = i;
        if (mv.Load < firstLoadBefore) firstLoadBefore = mv.Load;
      }
    }
    l.SpanFrom[k] = lastStoreAfter < firstLoadAfter;
    l.SpanTo[k] = lastStoreBefore < firstLoadBefore;
  }
}

// The stores of `count` values of a span form in one CopyWrite call, from
// value `first` on (counted from the first of the pass whose top registers
// are r): false, with nothing done, when the source run is not one block of
// its direct read's memory, its values are not aligned to their size, or
// the map declines.
bool CopyRun(Sh2Context* c, const uint32_t* r, uint64_t first, uint64_t count) {
  const Sh2CopyLoopRecord& l = c->CopyLoop;
  const uint64_t total = count * static_cast<uint64_t>(l.SpanSize);
  const uint64_t skip = first * static_cast<uint64_t>(l.SpanSize);
  if (total > 0xFFFFFFFFu || skip > 0xFFFFFFFFu) return false;
  const uint32_t from = r[l.SpanLoadBase] + static_cast<uint32_t>(l.SpanLoadOffset) + static_cast<uint32_t>(skip);
  const uint32_t to = r[l.SpanStoreBase] + static_cast<uint32_t>(l.SpanStoreOffset) + static_cast<uint32_t>(skip);
  const uint32_t align = static_cast<uint32_t>(l.SpanSize) - 1;
  if ((from & align) || (to & align)) return false;
  const Sh2DirectRead& d = c->DirectReads[from >> 24];
  const uint64_t begin = from & d.Mask;
  if (begin + total - 1 > d.Mask) return false;  // the host block would wrap
  return c->CopyWrite(to, d.Host + begin, static_cast<uint32_t>(total), l.SpanSize, c);
}

// A load's value from the memory of its direct read, as its handler gives
// it (the SH2's byte order, the address masked and aligned to its size).
inline uint32_t DirectLoad(const Sh2Context* c, uint32_t a, int size) {
  const Sh2DirectRead& d = c->DirectReads[a >> 24];
  const uint8_t* h = d.Host + (a & d.Mask & ~static_cast<uint32_t>(size - 1));
  return size == 1 ? h[0]
       : size == 2 ? static_cast<uint32_t>(h[0]) << 8 | h[1]
                   : static_cast<uint32_t>(h[0]) << 24 | static_cast<uint32_t>(h[1]) << 16 |
                         static_cast<uint32_t>(h[2]) << 8 | h[3];
}

// A store of a pass whose top registers are `top`, through the handlers.
inline void MakeStore(Sh2Context* c, const Sh2LoopMove& mv, const uint32_t* top, uint32_t v) {
  const uint32_t a = top[mv.Base] + static_cast<uint32_t>(mv.Offset);
  if (mv.Size == 1) WriteB(c, a, v);
  else if (mv.Size == 2) WriteW(c, a, v);
  else WriteL(c, a, v);
}

// The accesses first to last - 1 of a pass whose top registers are `top`:
// loads into value, stores of value.
void MakeMoves(Sh2Context* c, const uint32_t* top, int first, int last, uint32_t* value) {
  const Sh2CopyLoopRecord& l = c->CopyLoop;
  for (int i = first; i < last; ++i) {
    const Sh2LoopMove& mv = l.Moves[i];
    if (mv.Store) MakeStore(c, mv, top, value[mv.Load]);
    else value[i] = DirectLoad(c, top[mv.Base] + static_cast<uint32_t>(mv.Offset), mv.Size);
  }
}

// A register after k steps of a pass, from the pass's top registers and
// its loads.
inline uint32_t RegisterAt(const Sh2CopyLoopRecord& l, const Sh2LoopReg& f, const uint32_t* top,
                           const uint32_t* value) {
  if (f.Kind == 0) return top[f.Base] + f.Value;
  if (f.Kind == 2) return f.Value;
  const uint32_t v = value[f.Value];
  return !f.SignExtends ? v : l.Moves[f.Value].Size == 1 ? SignByte(v) : SignWord(v);
}

// From boundary s of a pass (the CPU at its step s, s before the BF/S, the
// count at 0 or more), makes at once what the execution loop would run of
// the loop until the count is below 0 after a step or the loop ends: the
// rest of this pass, whole passes, and the steps of the pass in which the
// count runs out, up to the BF/S of the last pass. The CPU is left where
// the steps one by one leave it. Nothing when an access of those passes is
// not to a direct read or a plain write, or when the registers at s are not
// what a pass from its top leaves there (an interrupt handler or a tool
// changed them), so that the forms do not hold. True when it made anything.
bool RunLoopFrom(Sh2Context* c, int s) {
  const Sh2CopyLoopRecord& l = c->CopyLoop;
  const int len = l.Len;
  if (l.MoveCount < 0 || s >= len || !l.AtComplete[s]) return false;
  // The registers at the top of this pass and the values it loaded before
  // s, from the registers at s: those the pass has not changed there are
  // their own top values, the others must agree with their forms.
  uint32_t top[16], value[kSh2MaxLoopBody];
  std::memcpy(top, c->R, sizeof top);
  uint32_t known = 0xFFFFu & ~static_cast<uint32_t>(l.AtChanged[s]);
  uint64_t loaded = 0;
  for (uint32_t m = l.AtChanged[s]; m; m &= m - 1) {
    const int h = __builtin_ctz(m);
    const Sh2LoopReg& f = l.At[s][h];
    const uint32_t v = c->R[h];
    if (f.Kind == 0) {
      if ((known >> f.Base & 1) && top[f.Base] != v - f.Value) return false;
      top[f.Base] = v - f.Value;
      known |= 1u << f.Base;
    } else if (f.Kind == 1) {
      // As the load left it (extended to 32 bits as its handler extends),
      // and the same in every register that holds it.
      const int size = l.Moves[f.Value].Size;
      const uint32_t held = size == 4       ? v
                          : f.SignExtends   ? (size == 1 ? SignByte(v) : SignWord(v))
                                            : v & ((1u << 8 * size) - 1);
      if (held != v || ((loaded >> f.Value & 1) && value[f.Value] != v)) return false;
      value[f.Value] = v;
      loaded |= uint64_t{1} << f.Value;
    } else if (v != f.Value) {
      return false;
    }
  }
  if (!(known >> l.DtReg & 1)) return false;
  // The waits of each group's loads, in the slot of this pass's accesses.
  int32_t wait[kSh2MaxLoopBody][3];
  for (int g = 0; g < l.GroupCount; ++g) {
    const Sh2LoopGroup& gr = l.Groups[g];
    if (!(known >> gr.Base & 1)) return false;
    if (gr.Store) continue;
    const Sh2DirectRead& d = c->DirectReads[(top[gr.Base] + static_cast<uint32_t>(gr.MinOffset)) >> 24];
    if (!d.Host) return false;
    std::memcpy(wait[g], d.Wait, sizeof wait[g]);
  }
  // cycles(k): the cycles from the top of a pass to its boundary k.
  int64_t cum[kSh2MaxLoopBody + 2];
  const int64_t w = l.LoadsUniform && l.LoadsBefore[len + 1] ? wait[l.UniformGroup][l.UniformSize / 2] : 0;
  if (!l.LoadsUniform) {
    int64_t waits = 0;
    for (int k = 0; k <= len + 1; ++k) {
      cum[k] = l.CyclesBefore[k] + waits;
      for (int i = l.MovesBefore[k]; k <= len && i < l.MovesBefore[k + 1]; ++i)
        if (!l.Moves[i].Store) waits += wait[l.Moves[i].Group][l.Moves[i].Size / 2];
    }
  }
  auto cycles = [&](int k) { return l.LoadsUniform ? l.CyclesBefore[k] + w * l.LoadsBefore[k] : cum[k]; };
  const int64_t pass = cycles(len + 1);
  // The first boundary after `from` and up to the BF/S at which the count,
  // `count` at `from`, is below 0; len + 1 when the BF/S runs.
  auto stop = [&](int from, int64_t count) {
    const int64_t budget = count + cycles(from);
    int lo = from + 1, hi = len + 1;
    while (lo < hi) {
      const int mid = (lo + hi) / 2;
      if (budget - cycles(mid) < 0) hi = mid;
      else lo = mid + 1;
    }
    return lo;
  };
  // Where the run ends: pass J (0 this one), boundary e; the count there.
  // dt: the count register at the top of this pass; the BF/S of pass j is
  // taken when dt - j is not 1.
  const uint32_t dt = top[l.DtReg];
  int64_t count = c->CycleCounter;
  uint64_t J = 0;
  int e = stop(s, count);
  if (e <= len) {
    count -= cycles(e) - cycles(s);
  } else if (dt == 1) {
    e = len;
    count -= cycles(len) - cycles(s);
  } else {
    count -= pass - cycles(s);
    J = 1;
    e = 0;
    if (count >= 0) {
      // Whole passes that end with the count at 0 or more and their branch
      // taken, then the steps of the next.
      const uint32_t next = dt - 1;  // at the top of pass 1
      const uint64_t taken = (next ? next : (uint64_t{1} << 32)) - 1;
      uint64_t passes = static_cast<uint64_t>(count / pass);
      if (passes > taken) passes = taken;
      J += passes;
      count -= static_cast<int64_t>(passes) * pass;
      e = stop(0, count);
      if (e <= len) {
        count -= cycles(e);
      } else if (dt - static_cast<uint32_t>(J) == 1) {
        e = len;
        count -= cycles(len);
      } else {
        count -= pass;
        ++J;
        e = 0;
      }
    }
  }
  // Every access up to there in one slot per group, loads from a direct
  // read, stores where PlainWrite allows them; the values that this pass's
  // stores and forms take from before s at hand.
  for (int g = 0; g < l.GroupCount; ++g) {
    const Sh2LoopGroup& gr = l.Groups[g];
    const uint32_t lo = top[gr.Base] + static_cast<uint32_t>(gr.MinOffset);
    const uint32_t hi = top[gr.Base] + static_cast<uint32_t>(gr.MaxOffset);
    if (hi < lo) return false;
    const int64_t span = static_cast<int64_t>(gr.Step) * static_cast<int64_t>(J);
    const int64_t first = static_cast<int64_t>(lo) + (span < 0 ? span : 0);
    const int64_t last = static_cast<int64_t>(hi) + (span > 0 ? span : 0);
    if (first < 0 || last > 0xFFFFFFFFll || (first >> 24) != (lo >> 24) || (last >> 24) != (lo >> 24)) return false;
    if (gr.Store)
      for (int size = 1; size <= 4; size <<= 1)
        if ((gr.StoreSizes & size) && !c->PlainWrite(lo, size, c)) return false;
  }
  const uint64_t before = (uint64_t{1} << l.MovesBefore[s]) - 1;
  const int end0 = J == 0 ? l.MovesBefore[e] : l.MoveCount;
  const int last0 = J == 0 ? e : len + 1;  // the boundary this pass's registers are needed at
  const uint32_t bases0 = l.AtBases[last0] | (l.AtChanged[s] & ~static_cast<uint32_t>(l.AtChanged[last0]));
  if (!l.AtComplete[last0] || !l.AtComplete[e] || (bases0 & ~known) || (l.AtLoads[last0] & before & ~loaded))
    return false;

  // With an ordered span form, what the run stores of the values it loads
  // is one run of the source, in one CopyWrite call; the values this pass
  // loaded before s are stored from the registers, and the loads whose
  // values end in registers are made again.
  bool oneRun = false;
  if (l.SpanSize && l.SpanOrdered && l.SpanFrom[s] && l.SpanTo[e] && Sh2Shortcuts.CopySpans && c->CopyWrite) {
    const uint64_t first = l.LoadsBefore[s];
    const uint64_t end = J * static_cast<uint64_t>(l.SpanBytes / l.SpanSize) + l.StoresBefore[e];
    oneRun = end <= first || CopyRun(c, top, first, end - first);
  }
  auto load = [&](const uint32_t* at, int i) {
    const Sh2LoopMove& mv = l.Moves[i];
    value[i] = DirectLoad(c, at[mv.Base] + static_cast<uint32_t>(mv.Offset), mv.Size);
  };
  if (!oneRun) {
    MakeMoves(c, top, l.MovesBefore[s], end0, value);
  } else {
    for (int i = l.MovesBefore[s]; i < end0; ++i) {
      const Sh2LoopMove& mv = l.Moves[i];
      if (mv.Store && mv.Load < l.MovesBefore[s]) MakeStore(c, mv, top, value[mv.Load]);
    }
  }
  uint32_t* r = c->R;
  if (J == 0) {
    if (oneRun)
      for (uint64_t m = l.AtLoads[e] & ~before; m; m &= m - 1) load(top, __builtin_ctzll(m));
    for (uint32_t m = l.AtChanged[s] | l.AtChanged[e]; m; m &= m - 1) {
      const int k = __builtin_ctz(m);
      r[k] = RegisterAt(l, l.At[e][k], top, value);
    }
  } else {
    // The whole passes 1 .. J - 1, then pass J up to e. The accesses use
    // only the registers that move by a constant each pass.
    auto step = [&](uint32_t* to, uint64_t times) {
      for (int k = 0; k < l.StepCount; ++k)
        to[l.StepRegs[k]] += static_cast<uint32_t>(l.Steps[k]) * static_cast<uint32_t>(times);
    };
    uint32_t prev[16];  // the top of pass J - 1
    std::memcpy(prev, top, sizeof prev);
    const uint64_t whole = J - 1;
    bool spanned = oneRun;  // the loads' values are in memory, not in value
    if (whole > 0 && !oneRun) {
      uint32_t at[16];
      std::memcpy(at, top, sizeof at);
      step(at, 1);
      spanned = l.SpanSize && Sh2Shortcuts.CopySpans && c->CopyWrite &&
                CopyRun(c, at, 0, whole * static_cast<uint64_t>(l.SpanBytes / l.SpanSize));
      for (uint64_t p = 0; !spanned && p < whole; ++p, step(at, 1)) MakeMoves(c, at, 0, l.MoveCount, value);
    }
    step(prev, whole);
    // The top of pass J: the end of pass J - 1 (after a run of stores, the
    // loads of its registers made again).
    std::memcpy(r, top, sizeof top);
    for (int k = 0; k < l.StepCount; ++k)
      r[l.StepRegs[k]] = top[l.StepRegs[k]] + static_cast<uint32_t>(l.Steps[k]) * static_cast<uint32_t>(J);
    for (int k = 0; k < l.SetCount; ++k) {
      const Sh2LoopReg& f = l.Sets[k];
      if (f.Kind == 1 && spanned && !(whole == 0 && f.Value < l.MovesBefore[s])) load(prev, static_cast<int>(f.Value));
      r[f.Reg] = RegisterAt(l, f, prev, value);
    }
    uint32_t base[16];
    std::memcpy(base, r, sizeof base);
    if (!oneRun) MakeMoves(c, base, 0, l.MovesBefore[e], value);
    else
      for (uint64_t m = l.AtLoads[e]; m; m &= m - 1) load(base, __builtin_ctzll(m));
    for (uint32_t m = l.AtChanged[e]; m; m &= m - 1) {
      const int k = __builtin_ctz(m);
      r[k] = RegisterAt(l, l.At[e][k], base, value);
    }
    c->BranchTarget = l.Top + 4;
    c->BranchRegion = -1;
  }
  if (e == len) c->SrT = dt - static_cast<uint32_t>(J) == 1;
  else if (J > 0) c->SrT = 0;
  c->CycleCounter = static_cast<int32_t>(count);
  c->Pc = l.Top + 2 * static_cast<uint32_t>(e) + 4;
  return true;
}

// Whether the record matches the code at its place in the current region.
bool CopyLoopMatches(const Sh2Context* c) {
  const Sh2CopyLoopRecord& l = c->CopyLoop;
  const uint32_t off = l.Top - c->FetchBase, bytes = 2 * static_cast<uint32_t>(l.Len + 2);
  if (off >= c->FetchLimit || c->FetchLimit - off < bytes) return false;
  return std::memcmp(c->FetchHost + off, l.Code, bytes) == 0;
}

}  // namespace

bool sh2_detail::TryBraSelfIdle(Sh2Context* c) {
  uint32_t slot;
  if (!PeekRegionWord(c, c->Pc - 2, &slot) || slot != 0x0009) return false;
  RunEndlessLoop(c, 4, 0, c->Pc, c->Pc);
  return true;
}

bool sh2_detail::TryBraPrevIdle(Sh2Context* c) {
  const uint32_t a = c->Pc - 4;
  uint32_t prev, slot;
  if (!(a - c->FetchBase >= 2 && PeekRegionWord(c, a - 2, &prev) && prev == 0x0009 && PeekRegionWord(c, a + 2, &slot) &&
        slot == 0x0009))
    return false;
  RunEndlessLoop(c, 5, 1, c->Pc, c->Pc - 2);
  return true;
}

void sh2_detail::TryCopyLoop(Sh2Context* c, uint32_t op) {
  if (c->CycleCounter < 0 || c->ParkedCycles != 0 || c->Stopping || c->PlainWrite == nullptr) return;
  const int len = -2 - static_cast<int8_t>(op & 0xFF);
  if (len < 1 || len > kSh2MaxLoopBody) return;
  const uint32_t top = c->Pc - 4;
  Sh2CopyLoopRecord& l = c->CopyLoop;
  if (l.Len != len || l.Top != top || !CopyLoopMatches(c)) {
    uint8_t code[2 * (kSh2MaxLoopBody + 2)];
    bool bulk = true;
    for (int k = 0; k < len + 2; ++k) {
      uint32_t w;
      if (!PeekRegionWord(c, top + 2 * static_cast<uint32_t>(k), &w)) return;
      // The DT last in the body (the only instruction of it that writes
      // T), a register operation in the slot.
      const uint8_t kind = kBulkOps.kind[w];
      if (k < len - 1 && (kind == kNotBulk || kind == kDtOp)) bulk = false;
      if (k == len - 1 && kind != kDtOp) bulk = false;
      if (k == len + 1 && kind != kRegisterOp) bulk = false;
      code[2 * k] = static_cast<uint8_t>(w >> 8);
      code[2 * k + 1] = static_cast<uint8_t>(w);
    }
    l.Top = top;
    l.Len = len;
    std::memcpy(l.Code, code, 2 * static_cast<size_t>(len + 2));
    l.MoveCount = -1;
    l.SpanSize = 0;
    if (bulk) {
      l.DtReg = code[2 * (len - 1)] & 15;
      FindBulkForm(l);
      if (l.MoveCount >= 0) FindCopySpan(l);
    }
  }
  RunLoopFrom(c, 0);
}

bool sh2_detail::ResumeCopyLoop(Sh2Context* c) {
  const Sh2CopyLoopRecord& l = c->CopyLoop;
  const uint32_t off = c->Pc - 4 - l.Top;
  if (off >= 2 * static_cast<uint32_t>(l.Len) || (off & 1) || l.MoveCount < 0 || c->PlainWrite == nullptr ||
      c->CycleCounter < 0 || c->ParkedCycles != 0 || c->Stopping || !CopyLoopMatches(c))
    return false;
  return RunLoopFrom(c, static_cast<int>(off / 2));
}
