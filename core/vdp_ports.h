// The VDP and PSG ports as both CPUs see them, by port offset 0x00-0x1F
// (from 0xC00000 on the 68000 side, from 0x7F00 on the Z80 side): data
// 0x00-0x03, control and status 0x04-0x07, HV counter 0x08-0x09, PSG 0x11.
#pragma once
#include <cstdint>

#include "sound/sound.h"
#include "video/vdp/vdp.h"

// A byte read: the status byte (high at even offsets), the V and H counters;
// 0 elsewhere, the data port included.
inline uint32_t VdpPortReadByte(uint32_t port) {
  if (port >= 4 && port <= 7) {
    uint32_t status = VdpReadStatus();
    return (port & 1) ? (status & 0xFF) : ((status >> 8) & 0xFF);
  }
  if (port == 8) return VdpReadHVCounter() & 0xFF;
  if (port == 9) return VdpReadHCounter() & 0xFF;
  return 0;
}

// A word read of the status or the HV counter; 0 elsewhere (the data port is
// the caller's).
inline uint32_t VdpPortReadWord(uint32_t port) {
  if (port >= 4 && port <= 7) return VdpReadStatus() & 0xFFFF;
  if (port == 8 || port == 9) {
    uint32_t v = VdpReadHVCounter() & 0xFF;
    return v << 8 | (VdpReadHCounter() & 0xFF);
  }
  return 0;
}

// A byte write: the data port or the PSG; the others drop it.
inline void VdpPortWriteByte(uint32_t port, uint32_t data) {
  if (port <= 3)
    VdpWriteDataByte(data & 0xFF);
  else if (port == 0x11)
    PsgWrite(data & 0xFF);
}
