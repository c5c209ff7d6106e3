/*
 * Runs a transfer on shared state: the active flag in the drive flags, the count Dbc and offset
 * Dac in the controller, the destination in the gate's mode. Register writes set count and offset,
 * then a write to register 6 starts it. HostRead takes one word per CPU read, or CdcDmaStep one
 * block per line, and both finish through EndTransfer. From the other side CdcSectorArrival fills
 * the ring and advances Pt and Wa, which registers 8 to 11 report.
 */
#include "segacd/cdc.h"

#include <cstring>

#include "segacd/cd_memory.h"
#include "segacd/cd_toc.h"
#include "segacd/cdd.h"
#include "segacd/pcm.h"
#include "segacd/sub68k.h"

CdcGateRecord CdcGate;
CdcStateRecord CdcState;
uint8_t CdcBuffer[kCdcBufferSize];

namespace {

bool TransferActive() { return (CddState.DriveFlags & kCdcTransferActive) != 0; }

// Buffer byte at offset i; offsets past the end come round to the start.
uint8_t BufferByte(uint32_t i) { return CdcBuffer[i % kCdcBufferSize]; }

// The status bits are active low: DTBSY goes high, and with DTEIEN set DTEI goes low. Level 5 also
// needs bit 5 of the gate array's interrupt mask.
void EndTransfer() {
  CddState.DriveFlags &= ~kCdcTransferActive;
  CdcState.Ifstat |= 0x08;
  CdcGate.Mode = static_cast<uint8_t>((CdcGate.Mode & ~kCdcDsr) | kCdcEdt);
  if (CdcState.Ifctrl & 0x40) {
    CdcState.Ifstat &= ~0x40;
    if (CdGateSubRegs.InterruptMask & 0x20) Sub68kSetIrq(5, -1);
  }
}

uint8_t Bcd(int v) { return v > 99 ? 0x99 : static_cast<uint8_t>((v / 10) << 4 | (v % 10)); }

uint32_t HostRead(uint32_t destination) {
  if (!TransferActive() || (CdcGate.Mode & 7) != destination) return 0;
  // Dbc is the byte count less one: 2047 reaches -1 on the 1024th read, which ends the transfer
  // yet still returns its word.
  CdcState.Dbc -= 2;
  if (CdcState.Dbc <= 0) {
    EndTransfer();
    CdcState.Dbc = 0;
  }
  const uint32_t word = uint32_t(BufferByte(CdcState.Dac)) << 8 | BufferByte(CdcState.Dac + 1u);
  CdcState.Dac = static_cast<uint16_t>(CdcState.Dac + 2);
  return word;
}

}  // namespace

uint32_t CdcReadRegister() {
  const uint32_t index = CdcGate.RegisterIndex & 0xF;
  if (index < 15) CdcGate.RegisterIndex = static_cast<uint8_t>(index + 1);
  CdcStateRecord& c = CdcState;
  switch (index) {
    case 0: return c.Comin;
    case 1: c.ReadMask |= 1u << 1; return c.Ifstat;
    case 2: return c.Dbc & 0xFF;
    case 3: return (c.Dbc >> 8) & 0xFF;
    case 4: case 5: case 6: case 7: c.ReadMask |= 1u << index; return c.Head[index - 4];
    case 8: c.ReadMask |= 1u << 8; return c.Pt & 0xFF;
    case 9: c.ReadMask |= 1u << 9; return c.Pt >> 8;
    case 10: return c.Wa & 0xFF;
    case 11: return c.Wa >> 8;
    case 12: case 13: case 14: c.ReadMask |= 1u << index; return c.Stat[index - 12];
    default: {
      const uint32_t value = c.Stat[3];
      c.Ifstat |= 0x20;
      // Registers 1, 4-9 and 12-14 must all have been read since a sector last cleared ReadMask.
      // The new 0x80 shows on the next read, as value is already taken.
      if ((c.Ctrl[0] & 0x80) && (c.Ifctrl & 0x20) && (c.ReadMask & 0x73F2) == 0x73F2) c.Stat[3] = 0x80;
      return value;
    }
  }
}

void CdcWriteRegister(uint32_t value) {
  const uint32_t index = CdcGate.RegisterIndex & 0xF;
  const uint8_t v = static_cast<uint8_t>(value);
  // Writes to 6, 7, 14 and 15 leave the index where it is.
  if (index <= 5 || (index >= 8 && index <= 13)) CdcGate.RegisterIndex = static_cast<uint8_t>(index + 1);
  CdcStateRecord& c = CdcState;
  switch (index) {
    case 0: c.Sbout = v; break;
    case 1:
      c.Ifctrl = v;
      // Clearing DOUTEN drops a running transfer without setting EDT or raising an interrupt.
      if (!(v & 2)) {
        CddState.DriveFlags &= ~kCdcTransferActive;
        c.Ifstat |= 0x08;
        c.Dbc = 0;
      }
      break;
    case 2: c.Dbc = (c.Dbc & 0xFF00) | v; break;
    case 3: c.Dbc = (c.Dbc & 0x00FF) | v << 8; break;
    case 4: c.Dac = static_cast<uint16_t>((c.Dac & 0xFF00) | v); break;
    case 5: c.Dac = static_cast<uint16_t>((c.Dac & 0x00FF) | v << 8); break;
    // Starts only with DOUTEN set. Count and offset must be in place by then, since the next
    // CdcDmaStep or host read uses them.
    case 6:
      if (c.Ifctrl & 2) {
        c.Ifstat &= ~0x08;
        CddState.DriveFlags |= kCdcTransferActive;
        CdcGate.Mode &= ~kCdcEdt;
      }
      break;
    case 7: c.Ifstat |= 0x40; break;
    case 8: c.Wa = static_cast<uint16_t>((c.Wa & 0xFF00) | v); break;
    case 9: c.Wa = static_cast<uint16_t>((c.Wa & 0x00FF) | v << 8); break;
    case 10: c.Ctrl[0] = v; break;
    case 11: c.Ctrl[1] = v; break;
    case 12: c.Pt = static_cast<uint16_t>((c.Pt & 0xFF00) | v); break;
    case 13: c.Pt = static_cast<uint16_t>((c.Pt & 0x00FF) | v << 8); break;
    case 14: c.Ctrl[2] = v; break;
    default: CdcReset(); break;
  }
}

uint32_t CdcReadHostDataMain() { return HostRead(2); }
uint32_t CdcReadHostDataSub() { return HostRead(3); }

// Mirrors the cases of CdcReadRegister, so a change to a value returned there belongs here too.
uint32_t CdcPeekRegister() {
  const CdcStateRecord& c = CdcState;
  const uint32_t index = CdcGate.RegisterIndex & 0xF;
  switch (index) {
    case 0: return c.Comin;
    case 1: return c.Ifstat;
    case 2: return c.Dbc & 0xFF;
    case 3: return (c.Dbc >> 8) & 0xFF;
    case 4: case 5: case 6: case 7: return c.Head[index - 4];
    case 8: return c.Pt & 0xFF;
    case 9: return c.Pt >> 8;
    case 10: return c.Wa & 0xFF;
    case 11: return c.Wa >> 8;
    case 12: case 13: case 14: return c.Stat[index - 12];
    default: return c.Stat[3];
  }
}

uint32_t CdcPeekHostData(uint32_t destination) {
  if (!TransferActive() || (CdcGate.Mode & 7) != destination) return 0;
  return uint32_t(BufferByte(CdcState.Dac)) << 8 | BufferByte(CdcState.Dac + 1u);
}

void CdcDmaStep() {
  if (!TransferActive()) return;
  const uint32_t destination = CdcGate.Mode & 7;
  if (destination == 2 || destination == 3) {
    CdcGate.Mode |= kCdcDsr;
    return;
  }
  if (destination != 4 && destination != 5 && destination != 7) return;
  CdcStateRecord& c = CdcState;
  uint32_t bytes;
  bool ended = false;
  // A Dbc of 2047 falls to 1535, 1023 and 511; the fourth step then moves the last 512 bytes. That
  // final size is Dbc + 1 rounded down to even, and 0 for a negative count.
  if (c.Dbc > 0x200) {
    bytes = 512;
  } else {
    // EndTransfer leaves Dac and Dbc alone, so the last block can still be copied below.
    EndTransfer();
    ended = true;
    bytes = (c.Dbc < 0 ? 0u : uint32_t(c.Dbc + 1) / 2) * 2;
  }
  const uint16_t dma = CdcGate.DmaAddress;
  if (destination == 4) {
    // The DMA address counts 4-byte units here and 8-byte units for the other memories, so a full
    // block adds 128 or 64.
    const uint32_t base = (PcmChip.Bank & 0xF000) + (dma & 0x3FFu) * 4;
    for (uint32_t i = 0; i < bytes; ++i) PcmWaveRam[(base + i) & 0xFFFF] = BufferByte(c.Dac + i);
    CdcGate.DmaAddress = static_cast<uint16_t>(dma + bytes / 4);
  } else {
    uint8_t* memory;
    uint32_t mask, base;
    if (destination == 5) {
      memory = PrgRam, mask = kPrgRamSize - 1, base = (dma & 0xFFFFu) * 8;
    } else if (WordRamMode < 2) {
      memory = WordRam.Image2M, mask = kWordRam2MSize - 1, base = (dma & 0x7FFFu) * 8;
    } else {
      memory = WordRam.Bank[WordRamMode == 3 ? 0 : 1], mask = kWordRam1MSize - 1, base = (dma & 0x3FFFu) * 8;
    }
    // The ^ 1 swaps the bytes within each 16-bit word: the first buffer byte lands at base + 1,
    // the second at base.
    for (uint32_t i = 0; i < bytes; ++i) memory[((base + i) & mask) ^ 1] = BufferByte(c.Dac + i);
    CdcGate.DmaAddress = static_cast<uint16_t>(dma + bytes / 8);
  }
  c.Dac = static_cast<uint16_t>(c.Dac + bytes);
  if (ended)
    c.Dbc = 0;
  else
    c.Dbc -= static_cast<int32_t>(bytes);
}

void CdcUpdateHeader() {
  CdcStateRecord& c = CdcState;
  if (c.Ctrl[1] & 1) {
    std::memset(c.Head, 0, 4);
    return;
  }
  Msf m;
  LbaToMsf(CddState.CurrentLba, m);
  c.Head[0] = Bcd(m.Minute);
  c.Head[1] = Bcd(m.Second);
  c.Head[2] = Bcd(m.Frame);
  c.Head[3] = 1;
}

bool CdcSectorArrival(const uint8_t* sector, bool data) {
  CdcStateRecord& c = CdcState;
  CdcUpdateHeader();
  const bool decoder = (c.Ctrl[0] & 0x80) != 0;
  const bool store = (c.Ctrl[0] & 4) != 0;
  // The header was built before this moves CurrentLba. Pt is moved before the copy, so it ends up
  // at the start of the newest sector. A data sector moves the position only when stored, an audio
  // sector even with the decoder off.
  auto advance = [&] {
    CddState.CurrentLba += 1;
    c.Wa = static_cast<uint16_t>((c.Wa + 2352) & 0x7FFF);
    c.Pt = static_cast<uint16_t>((c.Pt + 2352) & 0x7FFF);
  };
  if (data) {
    if (!decoder) return false;
    if (store) {
      advance();
      std::memcpy(&CdcBuffer[c.Pt + 4u], sector, 2048);
      std::memcpy(&CdcBuffer[c.Pt], c.Head, 4);
    }
  } else {
    advance();
    if (!decoder) return false;
    if (store) std::memcpy(&CdcBuffer[c.Pt], sector, 2352);
  }
  c.Stat[0] = 0x80;
  c.Stat[2] = static_cast<uint8_t>(c.Ctrl[1] & ((c.Ctrl[0] & 0x10) ? 0x08 : 0x0C));
  c.Stat[3] = static_cast<uint8_t>((c.Ctrl[0] & 2) << 4);
  if (c.Ifctrl & 0x20) {
    if (CdGateSubRegs.InterruptMask & 0x20) Sub68kSetIrq(5, -1);
    c.Ifstat &= ~0x20;
    c.ReadMask = 0;
  }
  return true;
}

void CdcReset() {
  std::memset(CdcBuffer, 0, sizeof CdcBuffer);
  CdcStateRecord& c = CdcState;
  c = CdcStateRecord{};
  c.Ifstat = 0xFF;
  c.Head[3] = 1;
  // Two sectors of 2352 bytes ahead of Pt, which starts at 0: after the first stored sector Pt is
  // 2352 and Wa 7056.
  c.Wa = 4704;
  c.Stat[0] = 0x80;
}

void CdcCddReset() {
  CddReset();
  CdcReset();
  CdcGate.Mode = 0;
  CdcGate.RegisterIndex = 0;
  CdcGate.DmaAddress = 0;
  CdGateMainRegs.Stopwatch = 0;
  // The active flag lies in here, outside CdcState, so this line also stops a transfer.
  CddState.DriveFlags = 0;
  CddState.ReportPending = 0;
}
