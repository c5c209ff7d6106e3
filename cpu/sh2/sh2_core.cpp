// The SH2 context, the shared tables, the execution loop with its cycle
// accounting, fetch regions, and the small operations around the core.
#include <climits>
#include <cstring>

#include "cpu/sh2/sh2_internal.h"

using namespace sh2_detail;

// Runs an SH-2 in slices. Sh2Exec turns a target odometer value into a cycle budget, fetches
// opcodes through a window onto host memory and dispatches them through a 65536-entry handler
// table until the budget is spent or a stop is raised. The window is a copy of one FetchRegions
// entry; a jump or fetch that leaves it searches for another, and finding none marks the context
// as outside fetch. Sh2Init comes first, as it builds the shared tables once and zeroes the
// context; the handler and region mappings follow, and then Sh2SetPc, which installs a window.
Sh2OpHandler Sh2OpcodeTable[2][65536];
Sh2ShortcutsRecord Sh2Shortcuts;
uint32_t Sh2SrTable[1024];

namespace {

bool g_tablesBuilt = false;

// Which opcode bits each operand format spans.
uint32_t FormatSpan(uint32_t format) {
  switch (format) {
    case 0: return 0x0000;
    case 1: case 2: return 0x0F00;
    case 3: return 0x0FF0;
    case 4: case 5: case 7: case 10: return 0x00FF;
    case 12: return 0x007F;  // a displacement back from the branch
    case 6: case 8: case 9: case 11: return 0x0FFF;
    // Real spans stay within the low 12 bits, so this value can't be mistaken for one. FillTable
    // tests for it and leaves the descriptor out.
    default: return 0xFFFFFFFF;  // skipped
  }
}

// The list must end with an entry whose Handler is null. It is applied in order, so a later
// descriptor wins where two cover the same opcode, and opcodes that none covers keep the fallback.
void FillTable(Sh2OpHandler* table, const Sh2OpcodeDescriptor* list, Sh2OpHandler fallback) {
  for (uint32_t i = 0; i < 65536; ++i) table[i] = fallback;
  for (const Sh2OpcodeDescriptor* d = list; d->Handler; ++d) {
    uint32_t span = FormatSpan(d->Format);
    if (span == 0xFFFFFFFF) continue;
    // Every value of the spanned bits, the others as in the opcode.
    uint32_t sub = 0;
    do {
      table[(d->Opcode & ~span & 0xFFFF) | sub] = d->Handler;
      // Steps to the next larger combination of the spanned bits and wraps to 0 after the last.
      // With span 0x0F00, sub goes 0x0000, 0x0100, 0x0200 up to 0x0F00, then 0. A span of 0 gives
      // a single pass.
      sub = (sub - span) & span;
    } while (sub != 0);
  }
}

void BuildTables() {
  FillTable(Sh2OpcodeTable[0], Sh2NormalDescriptors, Sh2OpIllegal);
  FillTable(Sh2OpcodeTable[1], Sh2SlotDescriptors, Sh2SlotOpIllegal);
  for (uint32_t k = 0; k < 1024; ++k) {
    // k is laid out like the low ten bits of SR, and each field moves into a byte of its own: k =
    // 0x0F3 gives 0x000F0101. Bits 2 and 3 are dropped, so entries that differ only there are
    // equal.
    uint32_t t = k & 1, s = (k >> 1) & 1, imask = (k >> 4) & 15, mq = (k >> 8) & 3;
    Sh2SrTable[k] = t | (s << 8) | (imask << 16) | (mq << 24);
  }
  g_tablesBuilt = true;
}

void AddToOdometer(Sh2Context* c, int64_t cycles) {
  c->Odometer = static_cast<uint32_t>(static_cast<uint64_t>(c->Odometer) + static_cast<uint64_t>(cycles));
}

}  // namespace

namespace sh2_detail {

// Copies the region into the fields the fetch path reads, so a later edit of FetchRegions does not
// reach a window already installed. Host corresponds to the even base, even when First is odd.
void InstallRegion(Sh2Context* c, int i) {
  const Sh2FetchRegion& r = c->FetchRegions[i];
  c->FetchFirst = r.First;
  c->FetchLast = r.Last;
  c->FetchBase = r.First & ~1u;
  c->FetchHost = r.Host;
  uint32_t size = r.Last - c->FetchBase + 1;  // 0 when the region spans all 4 GB
  // A fetch takes two bytes, so its offset must be below size - 1. For 0x1000 to 0x1FFF the limit
  // is 0xFFF: offset 0xFFE passes, 0x1000 does not.
  c->FetchLimit = size == 0 ? 0xFFFFFFFFu : size - 1;
}

// Gives -1 if the installed window already holds v, -2 if no region does, otherwise the index to
// install. The first match wins, and an end entry hides whatever follows it.
int FindRegion(const Sh2Context* c, uint32_t v) {
  if (c->FetchFirst <= v && v <= c->FetchLast) return -1;
  for (int i = 0; i < kSh2FetchRegionCount; ++i) {
    const Sh2FetchRegion& r = c->FetchRegions[i];
    if (r.Kind == kSh2FetchEnd) break;
    if (r.Kind == kSh2FetchUsed && r.First <= v && v <= r.Last) return i;
  }
  return -2;
}

// Leaves a window that matches nothing: First lies above Last, and a limit of 0 fails every offset
// test. The status flag then keeps Sh2Exec from running instructions.
void EnterOutsideFetch(Sh2Context* c, uint32_t v) {
  c->Status |= kSh2OutsideFetch;
  c->FetchFirst = 0xFFFFFFFF;
  c->FetchLast = 0;
  c->FetchBase = 0;
  c->FetchLimit = 0;
  c->FetchHost = nullptr;
  c->Pc = v;
  Stop(c);
}

// Pc is kept 4 past the instruction to fetch next, so a jump to 0x1000 stores 0x1004, and the
// region test uses that same value. Pc is stored even when the result is false.
bool JumpTo(Sh2Context* c, uint32_t target) {
  uint32_t v = target + 4;
  int r = FindRegion(c, v);
  if (r == -2) {
    EnterOutsideFetch(c, v);
    return false;
  }
  if (r >= 0) InstallRegion(c, r);
  c->Pc = v;
  return true;
}

// Unlike JumpTo, this tests the instruction address itself, against the same bound that
// InstallRegion sets. An address below the base wraps to a huge offset and fails. On failure a + 4
// restores the usual Pc form.
bool RefetchRegion(Sh2Context* c, uint32_t a) {
  for (int i = 0; i < kSh2FetchRegionCount; ++i) {
    const Sh2FetchRegion& r = c->FetchRegions[i];
    if (r.Kind == kSh2FetchEnd) break;
    if (r.Kind != kSh2FetchUsed) continue;
    uint32_t base = r.First & ~1u;
    uint32_t size = r.Last - base + 1;
    if (size == 0 || a - base < size - 1) {
      InstallRegion(c, i);
      return true;
    }
  }
  EnterOutsideFetch(c, a + 4);
  return false;
}

}  // namespace sh2_detail

// ---------------------------------------------------------------------------

void Sh2Init(Sh2Context* c, int isSlave) {
  if (!g_tablesBuilt) BuildTables();
  // Clears registers, mappings and fetch regions alike, so all setup of the context has to follow
  // this call.
  std::memset(c, 0, sizeof(*c));
  for (int i = 0; i < 256; ++i) {
    c->ReadByteHandlers[i] = Sh2NullReadByte;
    c->ReadWordHandlers[i] = Sh2NullReadWord;
    c->ReadLongHandlers[i] = Sh2NullReadLong;
    c->WriteByteHandlers[i] = Sh2NullWriteByte;
    c->WriteWordHandlers[i] = Sh2NullWriteWord;
    c->WriteLongHandlers[i] = Sh2NullWriteLong;
  }
  c->ReadByteHandlers[0xC0] = Sh2CacheReadByte;
  c->ReadWordHandlers[0xC0] = Sh2CacheReadWord;
  c->ReadLongHandlers[0xC0] = Sh2CacheReadLong;
  c->WriteByteHandlers[0xC0] = Sh2CacheWriteByte;
  c->WriteWordHandlers[0xC0] = Sh2CacheWriteWord;
  c->WriteLongHandlers[0xC0] = Sh2CacheWriteLong;
  c->ReadByteHandlers[0xFF] = Sh2IoReadByte;
  c->ReadWordHandlers[0xFF] = Sh2IoReadWord;
  c->ReadLongHandlers[0xFF] = Sh2IoReadLong;
  c->WriteByteHandlers[0xFF] = Sh2IoWriteByte;
  c->WriteWordHandlers[0xFF] = Sh2IoWriteWord;
  c->WriteLongHandlers[0xFF] = Sh2IoWriteLong;
  // Together with the zeroed FetchLast this makes an empty window, so the first lookup has to go
  // to FetchRegions.
  c->FetchFirst = 0xFFFFFFFF;
  c->BranchRegion = -1;
  IoInit(c, isSlave);
}

// target is an absolute odometer value, not a cycle count. The result is -1 when target is not
// ahead, when the call is nested in a running one, or when the context is outside fetch. One slice
// asks for at most INT_MAX cycles, so a distant target takes several calls.
int32_t Sh2Exec(Sh2Context* c, uint32_t target) {
  if (!(target > c->Odometer)) return -1;
  if (c->Status & kSh2Running) return -1;
  uint32_t slice = target - c->Odometer;
  if (slice > static_cast<uint32_t>(INT_MAX)) slice = static_cast<uint32_t>(INT_MAX);
  // The loop goes on while the counter is 0 or more, hence the minus one. A slice of 10 starts at
  // 9, and ten one-cycle instructions bring it to -1.
  c->CycleCounter = static_cast<int32_t>(slice - 1);
  c->ParkedCycles = 0;
  c->Stopping = 0;

  // Interrupt check at the start of the call.
  CheckInterrupt(c);
  // Read after the interrupt check, so if that call moves the counter, the moved value becomes the
  // baseline for the accounting below.
  int32_t count = c->CycleCounter;

  if (c->Status & kSh2Sleeping) {
    c->CyclesAsked = count;
    AddToOdometer(c, static_cast<int64_t>(count) + 1);
    AdvanceTimers(c);
    return 0;
  }
  // A halted context lets time pass on the odometer but, unlike a sleeping one, does not advance
  // its timers.
  if (c->Status & kSh2Halted) {
    AddToOdometer(c, static_cast<int64_t>(count) + 1);
    return 0;
  }
  if (c->Status & kSh2OutsideFetch) return -1;

  c->Status |= kSh2Running;
  c->ParkedCycles = 0;
  c->Stopping = 0;
  c->CyclesAsked = count;
  Sh2OpHandler* const table = Sh2OpcodeTable[0];
  // A copy loop that the last slice end cut goes on in bulk.
  bool resumed = Sh2Shortcuts.CopyLoops && c->CopyLoop.Len != 0 && ResumeCopyLoop(c);

  for (;;) {
    // The first instruction of a run, and the first after a slice end, runs
    // without a count test (unless a resumed copy loop used up the count).
    if (!resumed || c->CycleCounter >= 0) {
      do {
        uint32_t a = c->Pc - 4;
        uint32_t off = a - c->FetchBase;
        if (off >= c->FetchLimit) {
          if (!RefetchRegion(c, a)) break;
          off = a - c->FetchBase;
        }
        const uint8_t* p = c->FetchHost + off;
        uint32_t op = (static_cast<uint32_t>(p[0]) << 8) | p[1];
        table[op](c, op);
      } while (c->CycleCounter >= 0);
    }
    resumed = false;

    if (c->Stopping) break;
    // Slice end: put back what an interrupt request or SR write parked.
    int64_t back = static_cast<int64_t>(c->CycleCounter) + c->ParkedCycles;
    c->ParkedCycles = 0;
    c->CycleCounter = back < INT_MIN ? INT_MIN : static_cast<int32_t>(back);
    // With the counter at -1 and 31 parked, the sum is 30: the slice still has cycles, so
    // interrupts are checked and the loop resumes. With nothing parked it stays at -1 and the
    // slice is over.
    if (c->CycleCounter < 0) break;
    CheckInterrupt(c);
    if (c->Stopping) break;
  }

  // An overrun is counted too: 9 asked with the counter at -3 adds 12. The next slice is measured
  // from there, so it comes out shorter.
  AddToOdometer(c, static_cast<int64_t>(c->CyclesAsked) - c->CycleCounter);
  // Cleared only once the odometer is updated and before the timers advance. With the flag still
  // set, Sh2GetOdometer would add this slice's cycles a second time.
  c->Status &= static_cast<uint8_t>(~kSh2Running);
  c->Stopping = 0;
  AdvanceTimers(c);
  return 0;
}

uint32_t Sh2GetOdometer(const Sh2Context* c) {
  if (c->Status & kSh2Running)
    return static_cast<uint32_t>(static_cast<int64_t>(c->Odometer) + c->CyclesAsked - c->CycleCounter);
  return c->Odometer;
}
void Sh2SetOdometer(Sh2Context* c, uint32_t value) { c->Odometer = value; }
void Sh2ClearOdometer(Sh2Context* c) { c->Odometer = 0; }
// During a run the cycles come off the counter, which shortens the slice and reaches the odometer
// at its end. Otherwise they are added directly.
void Sh2AddCycles(Sh2Context* c, uint32_t cycles) {
  if (c->Status & kSh2Running) {
    int64_t v = static_cast<int64_t>(c->CycleCounter) - cycles;
    c->CycleCounter = v < INT_MIN ? INT_MIN : static_cast<int32_t>(v);
  } else {
    c->Odometer += cycles;
  }
}

uint32_t Sh2GetRegister(const Sh2Context* c, int n) { return c->R[n & 15]; }
void Sh2SetRegister(Sh2Context* c, int n, uint32_t value) { c->R[n & 15] = value; }
uint32_t Sh2GetPc(const Sh2Context* c) { return (c->Status & kSh2Running) ? 0xFFFFFFFF : c->Pc; }

// Ignored during a run. pc has the same form as the stored Pc, so 0x1004 makes the next fetch come
// from 0x1000. The region is always looked up and installed afresh, which also picks up edits to
// the list.
void Sh2SetPc(Sh2Context* c, uint32_t pc) {
  if (c->Status & kSh2Running) return;
  for (int i = 0; i < kSh2FetchRegionCount; ++i) {
    const Sh2FetchRegion& r = c->FetchRegions[i];
    if (r.Kind == kSh2FetchEnd) break;
    if (r.Kind == kSh2FetchUsed && r.First <= pc && pc <= r.Last) {
      InstallRegion(c, i);
      c->Pc = pc;
      return;
    }
  }
  c->Status |= kSh2OutsideFetch;
  c->FetchFirst = 0xFFFFFFFF;
  c->FetchLast = 0;
  c->FetchBase = 0;
  c->FetchLimit = 0;
  c->FetchHost = nullptr;
  c->Pc = pc;
}

uint32_t Sh2GetSr(const Sh2Context* c) { return GetSr(c); }
void Sh2SetSr(Sh2Context* c, uint32_t sr) { SetSr(c, sr); }
uint32_t Sh2GetGbr(const Sh2Context* c) { return c->Gbr; }
uint32_t Sh2GetVbr(const Sh2Context* c) { return c->Vbr; }
uint32_t Sh2GetPr(const Sh2Context* c) { return c->Pr; }
uint32_t Sh2GetMach(const Sh2Context* c) { return c->Mach; }
uint32_t Sh2GetMacl(const Sh2Context* c) { return c->Macl; }
void Sh2SetGbr(Sh2Context* c, uint32_t v) { c->Gbr = v; }
void Sh2SetVbr(Sh2Context* c, uint32_t v) { c->Vbr = v; }
void Sh2SetPr(Sh2Context* c, uint32_t v) { c->Pr = v; }
void Sh2SetMach(Sh2Context* c, uint32_t v) { c->Mach = v; }
void Sh2SetMacl(Sh2Context* c, uint32_t v) { c->Macl = v; }

uint32_t Sh2ReadByte(Sh2Context* c, uint32_t a) { return ReadB(c, a); }
uint32_t Sh2ReadWord(Sh2Context* c, uint32_t a) { return ReadW(c, a); }
uint32_t Sh2ReadLong(Sh2Context* c, uint32_t a) { return ReadL(c, a); }
void Sh2WriteByte(Sh2Context* c, uint32_t a, uint32_t d) { WriteB(c, a, d); }
void Sh2WriteWord(Sh2Context* c, uint32_t a, uint32_t d) { WriteW(c, a, d); }
void Sh2WriteLong(Sh2Context* c, uint32_t a, uint32_t d) { WriteL(c, a, d); }

uint32_t Sh2CacheReadByte(uint32_t a, Sh2Context* c) { return c->CacheData[a & 0xFFF]; }
uint32_t Sh2CacheReadWord(uint32_t a, Sh2Context* c) {
  const uint8_t* p = c->CacheData + (a & 0xFFE);
  return (static_cast<uint32_t>(p[0]) << 8) | p[1];
}
// Data is big-endian, and the low address bits are dropped rather than faulting: a long access at
// offset 6 uses bytes 4 to 7. Addresses 0x1000 apart share the same bytes.
uint32_t Sh2CacheReadLong(uint32_t a, Sh2Context* c) {
  const uint8_t* p = c->CacheData + (a & 0xFFC);
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}
void Sh2CacheWriteByte(uint32_t a, uint32_t d, Sh2Context* c) { c->CacheData[a & 0xFFF] = static_cast<uint8_t>(d); }
void Sh2CacheWriteWord(uint32_t a, uint32_t d, Sh2Context* c) {
  uint8_t* p = c->CacheData + (a & 0xFFE);
  p[0] = static_cast<uint8_t>(d >> 8);
  p[1] = static_cast<uint8_t>(d);
}
void Sh2CacheWriteLong(uint32_t a, uint32_t d, Sh2Context* c) {
  uint8_t* p = c->CacheData + (a & 0xFFC);
  p[0] = static_cast<uint8_t>(d >> 24);
  p[1] = static_cast<uint8_t>(d >> 16);
  p[2] = static_cast<uint8_t>(d >> 8);
  p[3] = static_cast<uint8_t>(d);
}

uint32_t Sh2NullReadByte(uint32_t, Sh2Context*) { return 0; }
uint32_t Sh2NullReadWord(uint32_t, Sh2Context*) { return 0; }
uint32_t Sh2NullReadLong(uint32_t, Sh2Context*) { return 0; }
void Sh2NullWriteByte(uint32_t, uint32_t, Sh2Context*) {}
void Sh2NullWriteWord(uint32_t, uint32_t, Sh2Context*) {}
void Sh2NullWriteLong(uint32_t, uint32_t, Sh2Context*) {}

namespace {
template <typename H>
void MapSlots(H* table, uint8_t first, uint8_t last, H handler) {
  // The counter is wider than the bounds on purpose: with last = 255 an 8-bit counter would wrap
  // to 0 and never end.
  for (uint32_t i = first; i <= last; ++i) table[i] = handler;
}
}  // namespace

namespace {
// Runs on each read mapping, whatever its width, and empties the whole entry. Sh2MapDirectRead
// must therefore come after the read handlers of its slot.
void WithdrawDirectReads(Sh2Context* c, uint8_t f, uint8_t l) {
  for (uint32_t i = f; i <= l; ++i) c->DirectReads[i] = Sh2DirectRead{};
}
}  // namespace
void Sh2MapReadByte(Sh2Context* c, uint8_t f, uint8_t l, Sh2ReadHandler h) {
  MapSlots(c->ReadByteHandlers, f, l, h);
  WithdrawDirectReads(c, f, l);
}
void Sh2MapReadWord(Sh2Context* c, uint8_t f, uint8_t l, Sh2ReadHandler h) {
  MapSlots(c->ReadWordHandlers, f, l, h);
  WithdrawDirectReads(c, f, l);
}
void Sh2MapReadLong(Sh2Context* c, uint8_t f, uint8_t l, Sh2ReadHandler h) {
  MapSlots(c->ReadLongHandlers, f, l, h);
  WithdrawDirectReads(c, f, l);
}
void Sh2MapDirectRead(Sh2Context* c, uint8_t slot, const uint8_t* host, uint32_t mask, int32_t waitByte,
                      int32_t waitWord, int32_t waitLong) {
  c->DirectReads[slot] = Sh2DirectRead{host, mask, {waitByte, waitWord, waitLong}};
}
void Sh2MapWriteByte(Sh2Context* c, uint8_t f, uint8_t l, Sh2WriteHandler h) { MapSlots(c->WriteByteHandlers, f, l, h); }
void Sh2MapWriteWord(Sh2Context* c, uint8_t f, uint8_t l, Sh2WriteHandler h) { MapSlots(c->WriteWordHandlers, f, l, h); }
void Sh2MapWriteLong(Sh2Context* c, uint8_t f, uint8_t l, Sh2WriteHandler h) { MapSlots(c->WriteLongHandlers, f, l, h); }

// A one-time copy of slots 0x00-0x0F to 0x20-0x2F. Mappings made later are not mirrored, so call
// it after them.
void Sh2MirrorCacheThrough(Sh2Context* c) {
  for (int i = 0; i < 16; ++i) {
    c->ReadByteHandlers[0x20 + i] = c->ReadByteHandlers[i];
    c->ReadWordHandlers[0x20 + i] = c->ReadWordHandlers[i];
    c->ReadLongHandlers[0x20 + i] = c->ReadLongHandlers[i];
    c->WriteByteHandlers[0x20 + i] = c->WriteByteHandlers[i];
    c->WriteWordHandlers[0x20 + i] = c->WriteWordHandlers[i];
    c->WriteLongHandlers[0x20 + i] = c->WriteLongHandlers[i];
    c->DirectReads[0x20 + i] = c->DirectReads[i];
  }
}

void Sh2SetFetchRegion(Sh2Context* c, int index, uint32_t first, uint32_t last, uint8_t* host) {
  Sh2FetchRegion& r = c->FetchRegions[index & 0xFF];
  // A rejected region turns its entry into an end marker, which also hides the regions at higher
  // indexes. The test uses the even base, so 0x1001 to 0x1000 is still accepted.
  if (!host || last < (first & ~1u)) {
    r = Sh2FetchRegion{0, 0, nullptr, kSh2FetchEnd};
    return;
  }
  r = Sh2FetchRegion{first, last, host, kSh2FetchUsed};
}

void Sh2SetFetchEnd(Sh2Context* c, int index) { c->FetchRegions[index & 0xFF] = Sh2FetchRegion{0, 0, nullptr, kSh2FetchEnd}; }

// Takes the first unused entry, and does nothing when there is none. End markers are not reused.
void Sh2AddFetchRegion(Sh2Context* c, uint32_t first, uint32_t last, uint8_t* host) {
  for (int i = 0; i < kSh2FetchRegionCount; ++i) {
    if (c->FetchRegions[i].Kind == kSh2FetchUnused) {
      Sh2SetFetchRegion(c, i, first, last, host);
      return;
    }
  }
}
