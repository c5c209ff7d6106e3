// Streaming loops (Z80Shortcuts.StreamLoops): a short loop whose passes do
// real work on every turn (a sample read from RAM or the bank window and
// written to the sound chip, a pointer stepped, a delay counted down) is
// kept as a line of its instructions, which the interpreter's own handlers
// then run one after another without fetching and decoding them again
// (RunStreamLine). What a line keeps is its code: the bytes of each
// instruction, compared with the fetched memory before a run starts and
// after every write that may have reached them.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "cpu/z80/z80_internal.h"

namespace z80 {

namespace {

// A loop site's line, by its back branch, or the code of a loop declined
// (kept to say so at once).
struct KeptLine {
  bool valid = false;
  bool declined = false;
  uint32_t branchPc = 0;
  StreamLine line;
};
KeptLine gLines[32];

// The unconditional jumps, which end a line only as its branch back.
constexpr bool Leaves(uint32_t op) { return op == 0x18 || op == 0xC3; }

// Lays out the loop from head to the instruction at branchPc as a line;
// false when an instruction is not one the runner runs, the line leaves its
// fetch page or is too long, or it writes nothing (a wait loop: the other
// shortcuts take it).
bool Decode(const Z80Context& z, KeptLine& k, uint32_t head, uint32_t branchPc) {
  k.valid = false;
  if ((head >> 8) != (branchPc >> 8) || branchPc < head) return false;
  StreamLine& l = k.line;
  const uint8_t* page = z.FetchPages[head >> 8];
  std::memset(l.stepAt, kNoStreamStep, sizeof l.stepAt);
  l.steps = 0;
  bool stores = false;
  uint32_t pc = head;
  for (;;) {
    const uint32_t at = pc & 0xFF, op = page[at], n = StreamOpLength(op);
    if (n == 0 || l.steps == kStreamSteps || at + n > 0x100 || pc + n - head > kStreamCode) return false;
    if (pc == branchPc ? !StreamOpBranches(op) : Leaves(op)) return false;
    StreamStep& s = l.step[l.steps];
    s.pc = static_cast<uint16_t>(pc);
    for (uint32_t b = 0; b < 3; ++b) s.bytes[b] = b < n ? page[at + b] : 0;
    l.stepAt[pc - head] = static_cast<uint8_t>(l.steps++);
    stores = stores || StreamOpStores(op);
    if (pc == branchPc) break;
    pc += n;
    if (pc > branchPc) return false;
  }
  if (!stores) return false;
  l.head = head;
  l.page = page;
  l.length = pc + StreamOpLength(page[pc & 0xFF]) - head;
  std::memcpy(l.code, page + (head & 0xFF), l.length);
  k.branchPc = branchPc;
  k.valid = true;
  return true;
}

// Whether the line's code still stands in its fetch page (whole words, the
// last one ending at the code's end; no byte outside either run is read).
inline bool CodeHolds(const StreamLine& l) {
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

// Slice starts on a kept line: by the low byte of the PC, the site (its
// index) and the instruction; StreamPcs holds the PC plus 0x10000.
struct StreamEntry {
  uint8_t site = 0, step = 0;
};
StreamEntry gEntries[256];

void Enter(const StreamLine& l, uint32_t index) {
  StreamLoopsDecoded = true;
  for (uint32_t i = 0; i < l.steps; ++i) {
    gEntries[l.step[i].pc & 0xFF] = {static_cast<uint8_t>(index), static_cast<uint8_t>(i)};
    StreamPcs[l.step[i].pc & 0xFF] = l.step[i].pc | 0x10000u;
  }
}
// Drops the entries of the line at index (before it is laid out again).
void Leave(uint32_t index) {
  for (uint32_t i = 0; i < 256; ++i)
    if (StreamPcs[i] && gEntries[i].site == index) StreamPcs[i] = 0;
}

inline bool Runnable(const Z80Context& z) {
  return !Z80Hooks.Active && z.SavedCycles >= 0 && (z.Flow | z.ParkedCycles | z.PendingReset) == 0;
}

}  // namespace

uint32_t StreamPcs[256];
bool StreamLoopsDecoded = false;
FetchSafeMemo StreamSafeWriter;

bool StreamCodeKept(const StreamLine& line, Z80WriteHandler writer) {
  if (writer == StreamSafeWriter.writer && Z80Shortcuts.FetchSafeWriter == StreamSafeWriter.by) return true;
  if (Z80Shortcuts.FetchSafeWriter && Z80Shortcuts.FetchSafeWriter(writer)) {
    StreamSafeWriter = {writer, Z80Shortcuts.FetchSafeWriter};
    return true;
  }
  return CodeHolds(line);
}

void ForgetStreamLoops() {
  StreamSafeWriter = FetchSafeMemo{};
  StreamLoopsDecoded = false;
  for (KeptLine& k : gLines) k.valid = k.declined = false;
  for (StreamEntry& e : gEntries) e = StreamEntry{};
  for (uint32_t& p : StreamPcs) p = 0;
}

bool RunStreamLoop(Z80Context& z, uint32_t head, uint32_t branchPc) {
  if (!Runnable(z)) return false;
  const uint32_t index = (branchPc ^ (branchPc >> 5)) & 31;
  KeptLine& k = gLines[index];
  const uint8_t* page = z.FetchPages[head >> 8];
  const bool here = k.line.head == head && k.branchPc == branchPc && k.line.page == page;
  if (!(k.valid && here && CodeHolds(k.line))) {
    if (k.declined && here && CodeHolds(k.line)) return false;
    if (k.valid) Leave(index);
    k.declined = false;
    if (!Decode(z, k, head, branchPc)) {
      // Declined: the code from the head to the branch's last byte (or the
      // page's end) is kept, so that the same loop is not laid out again.
      if ((head >> 8) == (branchPc >> 8) && branchPc >= head) {
        StreamLine& l = k.line;
        l.head = head;
        l.page = page;
        l.length = std::min<uint32_t>({branchPc + 3 - head, kStreamCode, 0x100 - (head & 0xFF)});
        std::memcpy(l.code, page + (head & 0xFF), l.length);
        k.branchPc = branchPc;
        k.declined = true;
      }
      return false;
    }
    Enter(k.line, index);
  }
  RunStreamLine(z, k.line, 0);
  return true;
}

void ResumeStreamLoop(Z80Context& z) {
  // The entry's line is valid and has its instruction at this PC (entries
  // are dropped before their line is laid out again); its code may have
  // changed. At a slice start nothing is parked or signalled and no
  // listener runs (the slice would run hooked): only the count is left to
  // look at.
  const StreamEntry& e = gEntries[z.Pc & 0xFF];
  const StreamLine& l = gLines[e.site].line;
  if (!Z80Shortcuts.StreamLoops || z.SavedCycles < 0 || l.page != z.FetchPages[(z.Pc >> 8) & 0xFF] ||
      !CodeHolds(l))
    return;
  RunStreamLine(z, l, e.step);
}

}  // namespace z80

uint64_t Z80StreamLoopRuns() { return z80::StreamLineRuns; }
