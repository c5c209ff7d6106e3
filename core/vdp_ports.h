// The VDP and PSG ports as both CPUs see them, by port offset 0x00-0x1F
// (from 0xC00000 on the 68000 side, from 0x7F00 on the Z80 side). The table
// of read kinds below routes the reads; the shortcuts ask it too.
#pragma once
#include <algorithm>
#include <cstdint>

#include "core/bus_kinds.h"
#include "sound/sound.h"
#include "video/vdp/vdp.h"

// What a read of each port is, by offset; offsets above 0x1F read 0.
inline constexpr ReadKind kVdpPortReads[0x20] = {
    // 0x00-0x03 data: a word read steps the VDP's address (a byte read gives 0)
    ReadKind::kSideEffects, ReadKind::kSideEffects, ReadKind::kSideEffects, ReadKind::kSideEffects,
    // 0x04-0x07 status (control on writes): the status word, high byte at even offsets
    ReadKind::kStatus, ReadKind::kStatus, ReadKind::kStatus, ReadKind::kStatus,
    // 0x08-0x09 the HV counter: V at 0x08, H at 0x09, the word V then H
    ReadKind::kCounter, ReadKind::kCounter,
    // 0x0A-0x1F nothing to read (the PSG at 0x11 takes writes only)
    ReadKind::kUnmapped, ReadKind::kUnmapped, ReadKind::kUnmapped, ReadKind::kUnmapped,
    ReadKind::kUnmapped, ReadKind::kUnmapped, ReadKind::kUnmapped, ReadKind::kUnmapped,
    ReadKind::kUnmapped, ReadKind::kUnmapped, ReadKind::kUnmapped, ReadKind::kUnmapped,
    ReadKind::kUnmapped, ReadKind::kUnmapped, ReadKind::kUnmapped, ReadKind::kUnmapped,
    ReadKind::kUnmapped, ReadKind::kUnmapped, ReadKind::kUnmapped, ReadKind::kUnmapped,
    ReadKind::kUnmapped, ReadKind::kUnmapped};

// The port offset of a 68000 write of the ports' slot (0xC00000-0xCFFFFF).
constexpr uint32_t VdpPortOfMain68k(uint32_t address) {
  return address < 0xC00000 ? 0 : address - 0xC00000;
}
// The port offset of a 68000 read of the ports' slot: its offset in the
// 512 KB slot (0xC00000-0xC7FFFF).
constexpr uint32_t VdpPortOfMain68kRead(uint32_t address) { return address & 0x7FFFF; }

constexpr ReadKind VdpPortRead(uint32_t port) {
  return port < 0x20 ? kVdpPortReads[port] : ReadKind::kUnmapped;
}

// The status ports as one test of the port offset (as VdpPortOfMain68kRead
// gives it): the offset is a status port when (offset & mask) == value. The
// hot paths ask it in place of the table.
struct VdpPortTest {
  uint32_t mask = 0, value = 1;  // (never)
};
constexpr VdpPortTest VdpStatusPortTest() {
  uint32_t first = 0x20, count = 0;
  for (uint32_t port = 0; port < 0x20; ++port) {
    if (kVdpPortReads[port] != ReadKind::kStatus) continue;
    if (first == 0x20) first = port;
    ++count;
  }
  return {0x7FFFFu & ~(count - 1), first};
}
inline constexpr VdpPortTest kVdpStatusPorts = VdpStatusPortTest();
static_assert([] {
  for (uint32_t port = 0; port < 0x40; ++port)
    if (((port & kVdpStatusPorts.mask) == kVdpStatusPorts.value) != (VdpPortRead(port) == ReadKind::kStatus))
      return false;
  return true;
}(), "the status ports are one aligned run of a power of two");

// What the status read depends on and changes: it changes the VDP's status
// alone (the watched bytes, which a loop repeating it has to bring back) and
// depends on the status and on register 1 (the display bit: its key). Neither
// changes inside a run of a CPU but by its own writes.
inline uint32_t& VdpStatusWatched() { return Vdp.Status; }
inline uint32_t VdpStatusKey() { return Vdp.Set2; }

// A byte read: the status byte (high at even offsets), the V and H counters;
// 0 elsewhere, the data port included.
inline uint32_t VdpPortReadByte(uint32_t port) {
  // Tests of the kind in place of a switch: a poll alternating the counter
  // ports would make a jump table's one indirect branch miss.
  const ReadKind kind = VdpPortRead(port);
  if (kind == ReadKind::kStatus) {
    const uint32_t status = VdpReadStatus();
    return (port & 1) ? (status & 0xFF) : ((status >> 8) & 0xFF);
  }
  if (kind == ReadKind::kCounter) return ((port & 1) ? VdpReadHCounter() : VdpReadHVCounter()) & 0xFF;
  return 0;
}

// A word read of the status or the HV counter; 0 elsewhere (the data port is
// the caller's).
inline uint32_t VdpPortReadWord(uint32_t port) {
  const ReadKind kind = VdpPortRead(port);
  if (kind == ReadKind::kStatus) return VdpReadStatus() & 0xFFFF;
  if (kind == ReadKind::kCounter) {
    const uint32_t v = VdpReadHVCounter() & 0xFF;
    return v << 8 | (VdpReadHCounter() & 0xFF);
  }
  return 0;
}

// What a counter port's read of size bytes gives at the 68000 odometer value
// odometer (the counters' own time), as VdpPortReadByte and VdpPortReadWord
// would give it then; with steady not null also the cycles from odometer on
// (at least 1) through which that value stays. False for the other ports.
inline bool VdpPortCounterAt(uint32_t port, uint32_t size, uint32_t odometer, uint32_t* steady,
                             uint32_t* value) {
  if (VdpPortRead(port) != ReadKind::kCounter) return false;
  if (size == 1) {
    *value =
        ((port & 1) ? VdpHCounterAt(odometer, steady) : VdpVCounterAt(odometer, steady)) & 0xFF;
    return true;
  }
  uint32_t h = 1;
  *value = (VdpVCounterAt(odometer, steady) & 0xFF) << 8 | (VdpHCounterAt(odometer, &h) & 0xFF);
  if (steady) *steady = std::min(*steady, h);
  return true;
}

// A byte write: the data port or the PSG; the others drop it.
inline void VdpPortWriteByte(uint32_t port, uint32_t data) {
  if (port <= 3)
    VdpWriteDataByte(data & 0xFF);
  else if (port == 0x11)
    PsgWrite(data & 0xFF);
}
