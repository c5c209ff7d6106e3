// Wait loops and NOP runs: passes of a loop that would only repeat, and runs
// of NOPs, crossed in one step with the cycles and registers that running
// them would give (see Z80ShortcutsRecord).
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "cpu/loop_crossing.h"
#include "cpu/z80/z80_internal.h"

Z80ShortcutsRecord Z80Shortcuts;
Z80ShortcutStepCounts Z80ShortcutSteps;
uint32_t Z80OutsideChanges = 0;

namespace z80 {

namespace {

// The Z80 to the loop-crossing engine: a slice ends once its count is below
// zero. Its sites keep no code bytes (a kept pass checks its own).
struct LoopCpu {
  Z80Context& z;
  static constexpr bool kEndsAtZero = false;
  int32_t Left() const { return z.SavedCycles; }
  void Spend(int32_t cycles) const { z.SavedCycles -= cycles; }
};

// What a probe pass watches, through the hook point, which it borrows while
// nothing else listens: the RAM it writes (offsets and sizes), and whether it
// wrote anywhere else or read a location that may change.
// With keep set it also notes, for a pass to be kept, the RAM bytes it read
// and wrote in order with their values at that moment (and the instruction)
// and the other locations it read.
constexpr uint32_t kKeptCells = 16;
constexpr uint32_t kKeptAccesses = 32;
constexpr uint32_t kKeptPolls = 4;
struct Probe {
  Z80Context* z = nullptr;
  bool running = false;
  // The RAM offsets written (at most eight), the other locations read (the
  // PollableRead ones, at most kKeptPolls noted), and whether it was impure.
  loops::PassRecord<kKeptPolls, 8> pass;
  bool keep = false;
  bool overflow = false;
  uint32_t step = 0;  // the instruction of the pass that runs
  uint32_t accesses = 0;
  uint16_t accessOffset[kKeptAccesses];
  uint8_t accessValue[kKeptAccesses];
  uint8_t accessStep[kKeptAccesses];
  bool accessWrite[kKeptAccesses];
};
Probe gProbe;

void NoteCell(uint32_t offset, bool write) {
  const uint32_t n = gProbe.accesses;
  if (n >= kKeptAccesses) {
    gProbe.overflow = true;
    return;
  }
  gProbe.accessOffset[n] = static_cast<uint16_t>(offset);
  gProbe.accessValue[n] = gProbe.z->FastRam[offset];
  gProbe.accessStep[n] = static_cast<uint8_t>(gProbe.step);
  gProbe.accessWrite[n] = write;
  gProbe.accesses = n + 1;
}

void ProbeListen(CpuHookEvent e, uint32_t address, uint32_t size) {
  switch (e) {
    case CpuHookEvent::kExec: return;
    case CpuHookEvent::kReadByte:
    case CpuHookEvent::kReadWord:
      if (address <= gProbe.z->FastRamLimit) {
        if (gProbe.keep) {
          // Reported before the read: the RAM holds what it will give.
          const uint32_t mask = gProbe.z->FastRamMask;
          NoteCell(address & mask, false);
          if (size == 2) NoteCell((address + 1) & mask, false);
        }
        return;
      }
      if (Z80Shortcuts.PollableRead && Z80Shortcuts.PollableRead(address, size)) {
        if (gProbe.keep && !gProbe.pass.NoteRead(address, size)) gProbe.overflow = true;
        return;
      }
      gProbe.pass.impure = true;
      return;
    default:
      // A write into the RAM window reports its offset (at most the mask);
      // one through a page handler its address (above the window).
      if (address <= gProbe.z->FastRamMask && address <= gProbe.z->FastRamLimit &&
          gProbe.pass.NoteWrite(address, size)) {
        if (gProbe.keep) {
          // Reported after the write: the RAM holds the value written.
          NoteCell(address, true);
          if (size == 2) NoteCell((address + 1) & gProbe.z->FastRamMask, true);
        }
      } else {
        gProbe.pass.impure = true;
      }
      return;
  }
}

// The registers (and the PC) that a pass must bring back.
constexpr size_t kRegisterBytes = offsetof(Z80Context, Status);

// A kept pass (ResumeWaitLoops), one per site: the registers before each
// instruction, its code bytes and cycles, and the memory the pass sees.
constexpr uint32_t kKeptSteps = 32;
constexpr uint32_t kKeptSpans = 8;
// A pass costs at most 32 instructions of 23 cycles: where a count ends is
// found from a table by 16 cycles.
constexpr uint32_t kKeptCountShift = 4;
constexpr uint32_t kKeptCountBuckets = 48;
struct KeptPass {
  bool valid = false;
  const uint8_t* ram = nullptr;  // the RAM window it was kept with
  uint32_t ramMask = 0, ramLimit = 0;
  uint32_t head = 0;
  uint16_t pc[kKeptSteps];
  // Its instructions' cycles (its steps and cost): where a slice entering
  // it at any of them ends.
  loops::PassEnds<kKeptSteps, kKeptCountShift, kKeptCountBuckets> ends;
  uint8_t regs[kKeptSteps][kRegisterBytes];
  // Its code as runs of bytes, each inside one fetch page.
  uint32_t spans = 0;
  uint16_t spanStart[kKeptSpans];
  uint8_t spanLength[kKeptSpans];
  uint8_t spanBytes[kKeptSpans][64];
  // The RAM bytes it touches and what they hold before each instruction
  // when the pass runs after itself.
  uint32_t cells = 0;
  uint16_t cellOffset[kKeptCells];
  uint8_t cellValue[kKeptSteps][kKeptCells];
  // The cells whose value is not the same before every instruction (the
  // others hold it whenever the pass holds: there is nothing to restore).
  uint32_t moving = 0;
  // The same as offsets, and their values before each instruction.
  uint16_t movingOffset[kKeptCells];
  uint8_t movingValue[kKeptSteps][kKeptCells];
  uint32_t polls = 0;
  uint16_t pollAddress[kKeptPolls];
  uint8_t pollSize[kKeptPolls];
  uint16_t pollValue[kKeptPolls];
  // Every code byte is fetched from the RAM window's buffer.
  bool codeInRam = false;
};
KeptPass gKept[32];

// Where the last slice that ended in a kept pass left the Z80 (see
// Z80ShortcutsRecord::TrustUntouchedPasses): the pass and its instruction,
// the odometer after that slice, and Z80OutsideChanges then (which a kept
// pass made or dropped moves too).
struct LeftInPass {
  const Z80Context* z = nullptr;  // none yet
  uint32_t pass = 0, step = 0;
  uint32_t odometer = 0;
  uint32_t outside = 0;
};
LeftInPass gLeft;

// Where a slice may start on a kept pass: by the low byte of the PC, the
// pass (plus one; 0 none) and the instruction.
struct KeptEntry {
  uint16_t pc = 0;
  uint8_t pass = 0;
  uint8_t step = 0;
};
KeptEntry gKeptIndex[256];

}  // namespace

uint32_t KeptPcs[256];
loops::SiteTable<LoopGate, 32> LoopGates;

void ForgetWaitLoops() {
  LoopGates.Forget();
  for (KeptPass& k : gKept) k.valid = false;
  for (KeptEntry& e : gKeptIndex) e = KeptEntry{};
  for (uint32_t& p : KeptPcs) p = 0;
  ++Z80OutsideChanges;  // no slice is left on a kept pass
}

namespace {

// What a recorded pass runs through, as the probe fills it.
struct Recording {
  bool on = false;
  bool unfit = false;
  uint32_t steps = 0;
  uint16_t pc[kKeptSteps];
  // The code bytes from each step's PC: four, five for a DI or EI with the
  // instruction after it.
  uint8_t code[kKeptSteps][5];
  uint8_t length[kKeptSteps];
  int32_t cycles[kKeptSteps];
  uint8_t regs[kKeptSteps][kRegisterBytes];
};
Recording gRecording;

uint8_t CodeByte(const Z80Context& z, uint32_t a) { return z.FetchPages[(a >> 8) & 0xFF][a & 0xFF]; }

// Whether the instruction at pc leaves the loop no signal (Flow): not HALT,
// DI or EI, not a block repeat (which signals when the count ends inside
// it), and no prefix before one of those or before another prefix.
bool GivesNoSignal(const Z80Context& z, uint32_t pc) {
  const uint32_t op = CodeByte(z, pc);
  if (!MaySignal(op)) return true;
  if (op == 0x76 || op == 0xF3 || op == 0xFB) return false;
  const uint32_t next = CodeByte(z, (pc + 1) & 0xFFFF);
  if (op == 0xED) return (next & 0xF4) != 0xB0;
  return !MaySignal(next);  // after DD or FD
}

// Whether the block repeat ED op, with the registers as they stand, reads
// and writes only the RAM window on every step it may make (the port steps
// call no handler): no page handler can then park the count (a request or a
// reset raised from it).
bool RepeatStaysInRam(const Z80Context& z, uint32_t op) {
  const uint32_t kind = op & 3;  // LD, CP, IN, OUT
  const uint32_t b = z.BC >> 8;
  const uint32_t steps = kind >= 2 ? (b ? b : 256) : (z.BC ? z.BC : 0x10000);
  const bool down = (op & 8) != 0;
  const auto inRam = [&](uint32_t a) {
    return down ? a <= z.FastRamLimit && a + 1 >= steps : a + steps - 1 <= z.FastRamLimit;
  };
  return inRam(z.HL) && (kind != 0 || inRam(z.DE));
}

// Whether a probe's pass may run the instruction at the PC as one step of
// its own, exactly as the loop runs it. After DI and EI the loop runs the
// next instruction at once, with no end of the slice between them: the two
// are one step, when that next one gives no signal. A block repeat that the
// slice's end cuts ends the slice as the probe's own stop does when nothing
// is parked, before it and while it runs (it stays in the RAM window). HALT
// ends the slice with EI's parked cycles kept: the probe leaves it, and what
// comes to it, to the loop.
bool ProbeMayRun(const Z80Context& z) {
  const uint32_t op = CodeByte(z, z.Pc);
  if (!MaySignal(op)) return true;
  if (op == 0xF3 || op == 0xFB) return GivesNoSignal(z, (z.Pc + 1) & 0xFFFF);
  if (op == 0xED) {
    const uint32_t next = CodeByte(z, (z.Pc + 1) & 0xFFFF);
    if ((next & 0xF4) == 0xB0) return z.ParkedCycles == 0 && RepeatStaysInRam(z, next);
  }
  return GivesNoSignal(z, z.Pc);
}

// Instructions whose work depends on more than the registers and the memory
// they touch (the cycle count: LD A,R and the block repeats) or that are
// longer than four bytes (prefix chains); they keep no pass.
bool Unkeepable(const uint8_t* code) {
  if (code[0] == 0xED) return code[1] == 0x5F || (code[1] & 0xF4) == 0xB0;
  if (code[0] == 0xDD || code[0] == 0xFD) return code[1] == 0xDD || code[1] == 0xFD || code[1] == 0xED;
  return false;
}

uint32_t PollValue(const Z80Context& z, uint32_t address, uint32_t size) {
  const uint32_t page = (address >> 8) & 0xFF;
  return size == 2 ? z.ReadWordPages[page](address) & 0xFFFF : z.ReadBytePages[page](address) & 0xFF;
}

// Whether the registers (and the PC) are those of the image.
static_assert(kRegisterBytes % 8 == 0);
[[gnu::always_inline]] inline bool SameRegisters(const Z80Context& z, const uint8_t* image) {
  const uint8_t* r = reinterpret_cast<const uint8_t*>(&z);
  uint64_t d = 0;
#pragma GCC unroll 8
  for (size_t i = 0; i < kRegisterBytes; i += 8) d |= loops::Load64(r + i) ^ loops::Load64(image + i);
  return d == 0;
}

// Whether the kept pass holds for the Z80 standing on its instruction step.
// Untouched: where the last slice left it (gLeft), nothing having changed
// since: only what may have moved without a change count is compared (the
// registers, the code outside the RAM window, the PollableRead locations).
template <bool Untouched>
bool StillHolds(const Z80Context& z, const KeptPass& k, uint32_t step) {
  if (z.FastRam != k.ram || z.FastRamMask != k.ramMask || z.FastRamLimit != k.ramLimit) return false;
  if (!SameRegisters(z, k.regs[step])) return false;
  if (!Untouched || !k.codeInRam) {
    for (uint32_t i = 0; i < k.spans; ++i) {
      const uint32_t a = k.spanStart[i];
      if (!loops::SameBytes(z.FetchPages[a >> 8] + (a & 0xFF), k.spanBytes[i], k.spanLength[i])) return false;
    }
  }
  if (!Untouched) {
    for (uint32_t i = 0; i < k.cells; ++i)
      if (z.FastRam[k.cellOffset[i]] != k.cellValue[step][i]) return false;
  }
  for (uint32_t i = 0; i < k.polls; ++i) {
    if (!Z80Shortcuts.PollableRead || !Z80Shortcuts.PollableRead(k.pollAddress[i], k.pollSize[i])) return false;
    if (PollValue(z, k.pollAddress[i], k.pollSize[i]) != k.pollValue[i]) return false;
  }
  return true;
}

// Runs the kept pass from instruction step to the end of the slice, after
// the instruction that leaves the count below zero (the slice's check after
// each). The registers and the RAM bytes it touches are then those before
// the instruction where it stops.
[[gnu::always_inline]] inline uint32_t RunKept(Z80Context& z, const KeptPass& k, uint32_t step) {
  const auto end = k.ends.EndFrom<LoopCpu>(step, z.SavedCycles);
  z.SavedCycles = end.left;
  std::memcpy(static_cast<void*>(&z), k.regs[end.step], kRegisterBytes);
  for (uint32_t j = 0; j < k.moving; ++j) z.FastRam[k.movingOffset[j]] = k.movingValue[end.step][j];
  return end.step;
}

// RunKept for pass index, which ends the slice: notes where it leaves the Z80
// for the next slice's check.
void RunKeptToSliceEnd(Z80Context& z, uint32_t index, uint32_t step) {
  step = RunKept(z, gKept[index], step);
  gLeft.z = &z;
  gLeft.pass = index;
  gLeft.step = step;
  gLeft.odometer = z.Odometer + static_cast<uint32_t>(z.SliceCycles) - static_cast<uint32_t>(z.SavedCycles);
  gLeft.outside = Z80OutsideChanges;
}

// After a recorded pass back at its head: keeps it when it repeats itself.
bool Keep(Z80Context& z, uint32_t index, uint32_t head) {
  const Recording& r = gRecording;
  if (r.unfit || gProbe.overflow || r.steps == 0) return false;
  if (std::memcmp(&z, r.regs[0], kRegisterBytes) != 0) return false;
  // A pass after this one starts on the RAM this one leaves; it runs the
  // same when every byte that this one read before writing it held then
  // what it holds now. Its bytes before each instruction follow from its
  // writes.
  KeptPass& k = gKept[index];
  k.valid = false;
  ++Z80OutsideChanges;  // a kept pass made or dropped
  LoopGates.Slot(index).kept = false;
  k.cells = 0;
  for (uint32_t a = 0; a < gProbe.accesses; ++a) {
    const uint32_t offset = gProbe.accessOffset[a];
    bool seen = false;
    for (uint32_t i = 0; i < k.cells; ++i) seen = seen || k.cellOffset[i] == offset;
    if (seen) continue;
    if (!gProbe.accessWrite[a] && gProbe.accessValue[a] != z.FastRam[offset]) return false;
    if (k.cells == kKeptCells) return false;
    k.cellOffset[k.cells] = static_cast<uint16_t>(offset);
    k.cellValue[0][k.cells] = z.FastRam[offset];
    ++k.cells;
  }
  uint32_t a = 0;
  for (uint32_t step = 0; step + 1 < r.steps; ++step) {
    std::memcpy(k.cellValue[step + 1], k.cellValue[step], sizeof k.cellValue[step]);
    for (; a < gProbe.accesses && gProbe.accessStep[a] == step; ++a) {
      if (!gProbe.accessWrite[a]) continue;
      for (uint32_t i = 0; i < k.cells; ++i)
        if (k.cellOffset[i] == gProbe.accessOffset[a]) k.cellValue[step + 1][i] = gProbe.accessValue[a];
    }
  }
  k.moving = 0;
  for (uint32_t i = 0; i < k.cells; ++i) {
    bool moves = false;
    for (uint32_t step = 1; step < r.steps; ++step) moves = moves || k.cellValue[step][i] != k.cellValue[0][i];
    if (!moves) continue;
    k.movingOffset[k.moving] = k.cellOffset[i];
    for (uint32_t step = 0; step < r.steps; ++step) k.movingValue[step][k.moving] = k.cellValue[step][i];
    ++k.moving;
  }
  k.ram = z.FastRam;
  k.ramMask = z.FastRamMask;
  k.ramLimit = z.FastRamLimit;
  k.head = head;
  for (uint32_t i = 0; i < r.steps; ++i) {
    k.pc[i] = r.pc[i];
    std::memcpy(k.regs[i], r.regs[i], kRegisterBytes);
  }
  if (!k.ends.Build(r.cycles, r.steps)) return false;
  // The code: the bytes from each step (four, five for a DI or EI with the
  // next instruction), merged into runs that stay inside a fetch page and
  // 64 bytes.
  k.spans = 0;
  for (uint32_t i = 0; i < r.steps; ++i) {
    for (uint32_t b = 0; b < r.length[i]; ++b) {
      const uint32_t a = (r.pc[i] + b) & 0xFFFF;
      bool covered = false;
      for (uint32_t j = 0; j < k.spans && !covered; ++j)
        covered = a - k.spanStart[j] < k.spanLength[j];
      if (covered) continue;
      uint32_t j = 0;
      while (j < k.spans && !(a == k.spanStart[j] + k.spanLength[j] && (a & 0xFF) != 0 && k.spanLength[j] < 64)) ++j;
      if (j == k.spans) {
        if (k.spans == kKeptSpans) return false;
        k.spanStart[j] = static_cast<uint16_t>(a);
        k.spanLength[j] = 0;
        ++k.spans;
      }
      k.spanBytes[j][k.spanLength[j]++] = r.code[i][b];
    }
  }
  // A pass that writes its own code is not kept: its fetches are not watched.
  for (uint32_t a = 0; a < gProbe.accesses; ++a) {
    if (!gProbe.accessWrite[a]) continue;
    const uint8_t* written = z.FastRam + gProbe.accessOffset[a];
    for (uint32_t j = 0; j < k.spans; ++j) {
      const uint8_t* code = z.FetchPages[k.spanStart[j] >> 8] + (k.spanStart[j] & 0xFF);
      if (written >= code && written < code + k.spanLength[j]) return false;
    }
  }
  k.codeInRam = true;
  for (uint32_t j = 0; j < k.spans; ++j) {
    const uint8_t* code = z.FetchPages[k.spanStart[j] >> 8] + (k.spanStart[j] & 0xFF);
    k.codeInRam = k.codeInRam && code >= z.FastRam && code + k.spanLength[j] <= z.FastRam + z.FastRamMask + 1;
  }
  k.polls = gProbe.pass.reads;
  for (uint32_t j = 0; j < k.polls; ++j) {
    k.pollAddress[j] = static_cast<uint16_t>(gProbe.pass.readAddress[j]);
    k.pollSize[j] = gProbe.pass.readSize[j];
    k.pollValue[j] = static_cast<uint16_t>(PollValue(z, k.pollAddress[j], k.pollSize[j]));
  }
  k.valid = true;
  LoopGates.Slot(index).kept = true;
  for (uint32_t i = r.steps; i-- > 0;) {
    gKeptIndex[r.pc[i] & 0xFF] = {r.pc[i], static_cast<uint8_t>(index + 1), static_cast<uint8_t>(i)};
    KeptPcs[r.pc[i] & 0xFF] = r.pc[i] | 0x10000u;
  }
  return true;
}

// A probe's pass to the engine's RunPass: each instruction from the
// interpreter's table, and, for a pass to keep, the registers, PC and code
// bytes before it (its cycles come from the tail). The run stops on a
// signal, an access a pass may not repeat or the slice's end; the pass goes
// on, wherever it jumps, until the PC is back at the head (64 instructions
// at most).
struct NoState {};
struct ProbeRun : LoopCpu {
  uint32_t head;
  bool MayRun(int step) const { return step <= 64 && ProbeMayRun(z); }
  void Step() const {
    Recording& r = gRecording;
    const uint32_t op = CodeByte(z, z.Pc);
    const bool pair = op == 0xF3 || op == 0xFB;
    if (r.on) {
      if (r.steps < kKeptSteps) {
        const uint32_t step = r.steps++;
        gProbe.step = step;
        r.pc[step] = static_cast<uint16_t>(z.Pc);
        r.length[step] = pair ? 5 : 4;
        for (uint32_t b = 0; b < r.length[step]; ++b) r.code[step][b] = CodeByte(z, (z.Pc + b) & 0xFFFF);
        std::memcpy(r.regs[step], &z, kRegisterBytes);
        if (MaySignal(op) && (Unkeepable(r.code[step]) || (pair && Unkeepable(r.code[step] + 1)))) r.unfit = true;
      } else {
        r.unfit = true;
      }
    }
    // LD A,R reads the cycle count: a pass that holds it (alone or after DI
    // or EI) is not proven by its registers.
    if (op == 0xED || pair) {
      const uint32_t last = pair ? (z.Pc + 1) & 0xFFFF : z.Pc;
      if (CodeByte(z, last) == 0xED && CodeByte(z, (last + 1) & 0xFFFF) == 0x5F) gProbe.pass.impure = true;
    }
    Z80OpcodeTables.Main[op](z);
    if (pair) {
      // The signal taken as the loop takes it: the next instruction at once.
      // After EI the slice's check follows it, giving back the parked count;
      // when that check would take a request or a reset, the count stays
      // parked (and below zero), and the loop's own check does it, as it
      // does for cycles a handler parked after DI.
      z.Flow = 0;
      Z80OpcodeTables.Main[CodeByte(z, z.Pc)](z);
      if (op == 0xFB && !z.PendingReset && !Z80InterruptDue(z)) {
        z.SavedCycles += z.ParkedCycles;
        z.ParkedCycles = 0;
      }
    } else if (z.Flow == kFlowStop) {
      z.Flow = 0;  // a cut block repeat: the count is below zero
    }
  }
  bool Stops() const { return z.Flow || gProbe.pass.impure || z.SavedCycles < 0; }
  bool Inside() const { return z.Pc != head; }
  bool AtHead() const { return z.Pc == head; }
  uint32_t Pc() const { return z.Pc; }
  uint32_t Last() const { return 0; }
  void Take(NoState&) const {}
};

// One pass as the run would make it, from head back to head, every access
// watched. False when it did not come back clean; wherever it stopped, it
// ran as the run would have, and the run goes on from there.
bool ProbePass(Z80Context& z, uint32_t head) {
  gProbe.pass.Clear();
  gProbe.overflow = false;
  gProbe.accesses = 0;
  Recording& r = gRecording;
  r.unfit = false;
  r.steps = 0;
  loops::PassTail<kKeptSteps, NoState> tail;
  if (!loops::RunPass(ProbeRun{{z}, head}, tail)) return false;
  for (uint32_t i = 0; i < r.steps; ++i) r.cycles[i] = tail.used[i] - (i ? tail.used[i - 1] : 0);
  return true;
}

// The RAM bytes that the pass wrote, in order.
uint32_t WrittenBytes(const Z80Context& z, uint8_t* out) {
  uint32_t n = 0;
  const auto& pass = gProbe.pass;
  for (uint32_t i = 0; i < pass.writes; ++i)
    for (uint32_t b = 0; b < pass.writeSize[i]; ++b) out[n++] = z.FastRam[(pass.writeAddress[i] + b) & z.FastRamMask];
  return n;
}

}  // namespace

bool ResumeWaitLoop(Z80Context& z) {
  if (z.SavedCycles < 0 || z.ParkedCycles || z.Flow || z.PendingReset || gProbe.running) return false;
  const KeptEntry& e = gKeptIndex[z.Pc & 0xFF];
  // Left by the last slice on a kept pass, nothing run or changed since (no
  // instruction of this slice has run yet either): the Z80 stands on that
  // instruction of the pass, with its RAM bytes and code as the pass has
  // them there.
  const LeftInPass& left = gLeft;
  if (left.odometer == z.Odometer && left.outside == Z80OutsideChanges && left.z == &z &&
      z.SavedCycles == z.SliceCycles && Z80Shortcuts.TrustUntouchedPasses) {
    const KeptPass& k = gKept[left.pass];
    if (k.valid && k.pc[left.step] == z.Pc && StillHolds<true>(z, k, left.step)) {
      RunKeptToSliceEnd(z, left.pass, left.step);
      ++Z80ShortcutSteps.keptFromMark;
      return true;
    }
  }
  if (!e.pass || e.pc != z.Pc) return false;
  // The PC may come more than once in the pass (a subroutine called twice):
  // the registers tell which.
  const uint32_t index = e.pass - 1u;
  const KeptPass& k = gKept[index];
  if (!k.valid) return false;
  for (uint32_t step = e.step; step < k.ends.steps; ++step) {
    if (k.pc[step] == z.Pc && StillHolds<false>(z, k, step)) {
      RunKeptToSliceEnd(z, index, step);
      ++Z80ShortcutSteps.keptFromSliceStart;
      return true;
    }
  }
  return false;
}

void TrySkipWaitLoop(Z80Context& z, uint32_t head, uint32_t branchPc) {
  // Cycles parked (a request or a reset from a handler, the slice ending at
  // the next check): nothing to cross.
  if (gProbe.running || z.SavedCycles < 0 || z.Flow || z.ParkedCycles) return;
  const bool skip = Z80Shortcuts.SkipWaitLoops;
  const bool keep = Z80Shortcuts.ResumeWaitLoops;
  const uint32_t index = (branchPc ^ (branchPc >> 5)) & 31;
  bool fresh = false;
  LoopGate& gate = LoopGates.Find(index, branchPc, head, nullptr, 0, fresh);
  if (fresh) {
    gKept[index].valid = false;
    ++Z80OutsideChanges;  // a kept pass made or dropped
  }
  if (keep && gKept[index].valid && gKept[index].head == head && StillHolds<false>(z, gKept[index], 0)) {
    RunKeptToSliceEnd(z, index, 0);
    ++Z80ShortcutSteps.keptFromBranch;
    return;
  }
  if (gate.rest.Passes()) return;
  // A slice too short for the probe's passes and one more to skip; a pass
  // to keep needs room for one.
  const bool room = skip && z.SavedCycles >= (gate.passes + 1) * gate.cost;
  if (!room && !(keep && z.SavedCycles >= gate.cost)) return;
  uint8_t regs[kRegisterBytes];
  std::memcpy(regs, &z, kRegisterBytes);
  int32_t start = z.SavedCycles;
  const Z80HookPoint saved = Z80Hooks;
  Z80Hooks = {true, ProbeListen};
  gProbe.z = &z;
  gProbe.running = true;
  gProbe.keep = keep;
  gRecording.on = keep;
  bool repeats = false;
  const bool back = ProbePass(z, head);
  gProbe.keep = false;
  gRecording.on = false;
  if (back && keep && Keep(z, index, head)) {
    // Kept: the rest of the slice runs through it.
    if (Z80Hooks.Dispatch == ProbeListen) Z80Hooks = saved;
    gProbe.running = false;
    gate.rest.Proven();
    gate.cost = start - z.SavedCycles;
    if (z.SavedCycles >= 0 && !z.Flow) {
      RunKeptToSliceEnd(z, index, 0);
      ++Z80ShortcutSteps.keptFromBranch;
    }
    return;
  }
  if (back && skip) {
    gate.cost = start - z.SavedCycles;
    gate.passes = gProbe.pass.writes ? 2 : 1;
    if (gProbe.pass.writes == 0) {
      // Nothing written: the pass repeats when it brought the registers back.
      repeats = std::memcmp(regs, &z, kRegisterBytes) == 0;
    } else {
      // Writes: a second pass must write the same RAM with what it already
      // holds, and bring the registers back to where the first left them.
      uint8_t bytes[16];
      const auto first = gProbe.pass;
      const uint32_t count = WrittenBytes(z, bytes);
      std::memcpy(regs, &z, kRegisterBytes);
      start = z.SavedCycles;
      if (ProbePass(z, head) && gProbe.pass.SameWrites(first) && std::memcmp(regs, &z, kRegisterBytes) == 0) {
        uint8_t now[16];
        repeats = WrittenBytes(z, now) == count && std::memcmp(bytes, now, count) == 0;
      }
    }
  }
  if (Z80Hooks.Dispatch == ProbeListen) Z80Hooks = saved;
  gProbe.running = false;
  if (!repeats) {
    if (z.SavedCycles >= 0 && !z.Flow) gate.rest.Declined();
    return;
  }
  const int32_t cost = start - z.SavedCycles;
  if (cost <= 0) return;
  gate.rest.Proven();
  // Whole passes after which the count is still not below zero: the slice's
  // check after each instruction would not have ended it inside them.
  if (loops::CrossPasses(LoopCpu{z}, cost) > 0) ++Z80ShortcutSteps.passesCrossed;
}

void RunNops(Z80Context& z) {
  // NOPs until the count goes below zero (the slice's check after each), at
  // most to the end of the run.
  uint32_t most = z.SavedCycles < 0 ? 1 : static_cast<uint32_t>(z.SavedCycles) / 4 + 1;
  uint32_t pc = z.Pc, n = 0;
  while (n < most) {
    const uint8_t* page = z.FetchPages[(pc >> 8) & 0xFF];
    const uint32_t at = pc & 0xFF, span = 256 - at;  // the page's bytes from at
    const uint32_t room = std::min(span, most - n);
    // Eight bytes at a time while the page holds them (a word may reach past
    // the room: only what is counted matters), the first nonzero byte found
    // in its word; the page's last bytes one by one.
    uint32_t k = 0;
    bool found = false;
    while (k < room && k + 8 <= span) {
      uint64_t word;
      std::memcpy(&word, page + at + k, 8);
      if (word) {
        k += static_cast<uint32_t>(std::endian::native == std::endian::little ? __builtin_ctzll(word)
                                                                              : __builtin_clzll(word)) / 8;
        found = true;
        break;
      }
      k += 8;
    }
    if (!found)
      while (k < room && page[at + k] == 0) ++k;
    if (k > room) k = room;
    n += k;
    pc = (pc + k) & 0xFFFF;
    if (k < room) break;
  }
  if (n == 0) n = 1;  // the NOP that called (its byte is zero)
  ++Z80ShortcutSteps.nopRuns;
  z.Pc = (z.Pc + n) & 0xFFFF;
  z.SavedCycles -= static_cast<int32_t>(4 * n);
}

}  // namespace z80

void Z80ForgetShortcutRecords() { z80::ForgetWaitLoops(); }
