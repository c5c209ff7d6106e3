// Wait loops and NOP runs: passes of a loop that would only repeat, and runs
// of NOPs, crossed in one step with the cycles and registers that running
// them would give (see Z80ShortcutsRecord).
#include <cstddef>
#include <cstring>

#include "cpu/z80/z80_internal.h"

Z80ShortcutsRecord Z80Shortcuts;

namespace z80 {

namespace {

// What a probe pass watches, through the hook point, which it borrows while
// nothing else listens: the RAM it writes (offsets and sizes), and whether it
// wrote anywhere else or read a location that may change.
struct Probe {
  Z80Context* z = nullptr;
  bool running = false;
  bool impure = false;
  uint32_t writes = 0;
  uint16_t offset[8];
  uint8_t size[8];
};
Probe gProbe;

void ProbeListen(CpuHookEvent e, uint32_t address, uint32_t size) {
  switch (e) {
    case CpuHookEvent::kExec: return;
    case CpuHookEvent::kReadByte:
    case CpuHookEvent::kReadWord:
      if (address <= gProbe.z->FastRamLimit) return;
      if (Z80Shortcuts.PollableRead && Z80Shortcuts.PollableRead(address, size)) return;
      gProbe.impure = true;
      return;
    default:
      // A write into the RAM window reports its offset (at most the mask);
      // one through a page handler its address (above the window).
      if (address <= gProbe.z->FastRamMask && address <= gProbe.z->FastRamLimit && gProbe.writes < 8) {
        gProbe.offset[gProbe.writes] = static_cast<uint16_t>(address);
        gProbe.size[gProbe.writes] = static_cast<uint8_t>(size);
        ++gProbe.writes;
      } else {
        gProbe.impure = true;
      }
      return;
  }
}

// Per branch: probes that found nothing, and branches to let pass before the
// next probe (a loop that does not settle is not probed on every pass).
struct Site {
  uint32_t branchPc = 0xFFFFFFFFu, head = 0;
  uint8_t failures = 0;
  uint8_t passes = 1;  // the passes a probe of it makes (two for a loop that writes)
  uint16_t rest = 0;
  int32_t cost = 0;  // cycles of its last pass
};
Site gSites[32];

// The registers (and the PC) that a pass must bring back.
constexpr size_t kRegisterBytes = offsetof(Z80Context, Status);

void Failed(Site& site) {
  if (site.failures < 6) ++site.failures;
  site.rest = static_cast<uint16_t>((1u << site.failures) - 1u);
}

// One pass as the run would make it, from head back to head, every access
// watched. False when it did not come back clean; wherever it stopped, it
// ran as the run would have, and the run goes on from there.
bool ProbePass(Z80Context& z, uint32_t head) {
  gProbe.impure = false;
  gProbe.writes = 0;
  for (int guard = 0; guard < 64; ++guard) {
    Z80OpcodeTables.Main[z.FetchPages[(z.Pc >> 8) & 0xFF][z.Pc & 0xFF]](z);
    if (z.Flow || gProbe.impure || z.SavedCycles < 0) return false;
    if (z.Pc == head) return true;
  }
  return false;
}

// The RAM bytes that the pass wrote, in order.
uint32_t WrittenBytes(const Z80Context& z, uint8_t* out) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < gProbe.writes; ++i)
    for (uint32_t b = 0; b < gProbe.size[i]; ++b) out[n++] = z.FastRam[(gProbe.offset[i] + b) & z.FastRamMask];
  return n;
}

}  // namespace

void TrySkipWaitLoop(Z80Context& z, uint32_t head, uint32_t branchPc) {
  if (gProbe.running || z.SavedCycles < 0 || z.Flow) return;
  Site& site = gSites[(branchPc ^ (branchPc >> 5)) & 31];
  if (site.branchPc != branchPc || site.head != head) site = Site{branchPc, head};
  if (site.rest) {
    --site.rest;
    return;
  }
  // A slice too short for the probe's passes and one more to skip.
  if (z.SavedCycles < (site.passes + 1) * site.cost) return;
  uint8_t regs[kRegisterBytes];
  std::memcpy(regs, &z, kRegisterBytes);
  int32_t start = z.SavedCycles;
  const Z80HookPoint saved = Z80Hooks;
  Z80Hooks = {true, ProbeListen};
  gProbe.z = &z;
  gProbe.running = true;
  bool repeats = false;
  if (ProbePass(z, head)) {
    site.cost = start - z.SavedCycles;
    site.passes = gProbe.writes ? 2 : 1;
    if (gProbe.writes == 0) {
      // Nothing written: the pass repeats when it brought the registers back.
      repeats = std::memcmp(regs, &z, kRegisterBytes) == 0;
    } else {
      // Writes: a second pass must write the same RAM with what it already
      // holds, and bring the registers back to where the first left them.
      uint16_t offset[8];
      uint8_t size[8], bytes[16];
      const uint32_t writes = gProbe.writes;
      std::memcpy(offset, gProbe.offset, sizeof offset);
      std::memcpy(size, gProbe.size, sizeof size);
      const uint32_t count = WrittenBytes(z, bytes);
      std::memcpy(regs, &z, kRegisterBytes);
      start = z.SavedCycles;
      if (ProbePass(z, head) && gProbe.writes == writes &&
          std::memcmp(offset, gProbe.offset, writes * sizeof offset[0]) == 0 &&
          std::memcmp(size, gProbe.size, writes) == 0 && std::memcmp(regs, &z, kRegisterBytes) == 0) {
        uint8_t now[16];
        repeats = WrittenBytes(z, now) == count && std::memcmp(bytes, now, count) == 0;
      }
    }
  }
  if (Z80Hooks.Dispatch == ProbeListen) Z80Hooks = saved;
  gProbe.running = false;
  if (!repeats) {
    if (z.SavedCycles >= 0 && !z.Flow) Failed(site);
    return;
  }
  const int32_t cost = start - z.SavedCycles;
  if (cost <= 0) return;
  site.failures = 0;
  // Whole passes after which the count is still not below zero: the slice's
  // check after each instruction would not have ended it inside them.
  z.SavedCycles -= (z.SavedCycles / cost) * cost;
}

void RunNops(Z80Context& z) {
  // NOPs until the count goes below zero (the slice's check after each), at
  // most to the end of the run.
  uint32_t most = z.SavedCycles < 0 ? 1 : static_cast<uint32_t>(z.SavedCycles) / 4 + 1;
  uint32_t pc = z.Pc, n = 0;
  while (n < most) {
    const uint8_t* page = z.FetchPages[(pc >> 8) & 0xFF];
    uint32_t at = pc & 0xFF;
    uint32_t room = 256 - at;
    if (room > most - n) room = most - n;
    uint32_t k = 0;
    while (k < room && page[at + k] == 0) ++k;
    n += k;
    pc = (pc + k) & 0xFFFF;
    if (k < room) break;
  }
  if (n == 0) n = 1;  // the NOP that called (its byte is zero)
  z.Pc = (z.Pc + n) & 0xFFFF;
  z.SavedCycles -= static_cast<int32_t>(4 * n);
}

}  // namespace z80
