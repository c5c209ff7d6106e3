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

// The status ports, and the counter ports, as one test each of the port
// offset (as VdpPortOfMain68kRead gives it, or the Z80's offset): the offset
// is a port of the kind when (offset & mask) == value. The hot paths ask it
// in place of the table.
struct VdpPortTest {
  uint32_t mask = 0, value = 1;  // (never)
};
constexpr VdpPortTest VdpPortTestOf(ReadKind kind) {
  uint32_t first = 0x20, count = 0;
  for (uint32_t port = 0; port < 0x20; ++port) {
    if (kVdpPortReads[port] != kind) continue;
    if (first == 0x20) first = port;
    ++count;
  }
  return {0x7FFFFu & ~(count - 1), first};
}
inline constexpr VdpPortTest kVdpStatusPorts = VdpPortTestOf(ReadKind::kStatus);
inline constexpr VdpPortTest kVdpCounterPorts = VdpPortTestOf(ReadKind::kCounter);
constexpr bool IsVdpPort(const VdpPortTest& t, uint32_t port) { return (port & t.mask) == t.value; }
static_assert([] {
  for (uint32_t port = 0; port < 0x100; ++port)
    if (IsVdpPort(kVdpStatusPorts, port) != (VdpPortRead(port) == ReadKind::kStatus) ||
        IsVdpPort(kVdpCounterPorts, port) != (VdpPortRead(port) == ReadKind::kCounter))
      return false;
  return true;
}(), "the status ports and the counter ports are each one aligned run of a power of two");
static_assert(kVdpCounterPorts.mask == (0x7FFFFu & ~1u) && !(kVdpCounterPorts.value & 1),
              "the counter ports are two: V at the even offset, H after it");

// What the status read depends on and changes: it changes the VDP's status
// alone (the watched bytes, which a loop repeating it has to bring back) and
// depends on the status and on register 1 (the display bit: its key). Neither
// changes inside a run of a CPU but by its own writes.
inline uint32_t& VdpStatusWatched() { return Vdp.Status; }
inline uint32_t VdpStatusKey() { return Vdp.Set2; }

// A byte read: the status byte (high at even offsets), the V and H counters;
// 0 elsewhere, the data port included.
inline uint32_t VdpPortReadByte(uint32_t port) {
  if (IsVdpPort(kVdpStatusPorts, port)) {
    const uint32_t status = VdpReadStatus();
    return (port & 1) ? (status & 0xFF) : ((status >> 8) & 0xFF);
  }
  if (port == kVdpCounterPorts.value) return VdpReadHVCounter() & 0xFF;
  if (port == kVdpCounterPorts.value + 1) return VdpReadHCounter() & 0xFF;
  return 0;
}

// A word read of the status or the HV counter; 0 elsewhere (the data port is
// the caller's).
inline uint32_t VdpPortReadWord(uint32_t port) {
  if (IsVdpPort(kVdpStatusPorts, port)) return VdpReadStatus() & 0xFFFF;
  if (IsVdpPort(kVdpCounterPorts, port)) {
    const uint32_t v = VdpReadHVCounter() & 0xFF;
    return v << 8 | (VdpReadHCounter() & 0xFF);
  }
  return 0;
}

// What a read of size bytes of a counter port (IsVdpPort(kVdpCounterPorts,
// port)) gives at the 68000 odometer value odometer (the counters' own
// time), as VdpPortReadByte and VdpPortReadWord would give it then; with
// steady not null also the cycles from odometer on (at least 1) through which
// that value stays.
[[gnu::noinline]] inline uint32_t VdpCounterWordAt(uint32_t odometer, uint32_t* steady) {
  uint32_t h = 1;
  const uint32_t value = (VdpVCounterAt(odometer, steady) & 0xFF) << 8 | (VdpHCounterAt(odometer, &h) & 0xFF);
  if (steady) *steady = std::min(*steady, h);
  return value;
}
inline uint32_t VdpCounterPortAt(uint32_t port, uint32_t size, uint32_t odometer, uint32_t* steady) {
  if (size != 1) return VdpCounterWordAt(odometer, steady);
  return ((port & 1) ? VdpHCounterAt(odometer, steady) : VdpVCounterAt(odometer, steady)) & 0xFF;
}

// A byte write: the data port or the PSG; the others drop it.
inline void VdpPortWriteByte(uint32_t port, uint32_t data) {
  if (port <= 3)
    VdpWriteDataByte(data & 0xFF);
  else if (port == 0x11)
    PsgWrite(data & 0xFF);
}
