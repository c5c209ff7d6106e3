// The adapter's system registers: the 68000's view and the two SH2 views,
// the communication ports and the 68000-to-SH2 FIFO with its DREQ path.
#include <cstring>

#include "mars/mars.h"

// Holds the state shared by the 68000 and the two SH2s and decodes their reads and writes of the
// adapter registers. Each side has its own decoder, but they work on the one MarsRegisters record,
// so a communication port or FM written by one processor is seen at once by the others. Writes
// that alter the memory layout store the new bit first and then call the mapping functions, which
// read it back from the record. DREQ data flows from MarsDreqFifoWrite on the 68000 side through
// two four-word banks to MarsDreqFifoRead on the SH2 side.
MarsRegisterRecord MarsRegisters;
uint8_t MarsSdram[kMarsSdramSize];
uint8_t MarsRomImage[kMarsRomImageSize];
MarsBootRomRecord MarsBootRoms;
Sh2Context MasterSh2;
Sh2Context SlaveSh2;

namespace {
MarsRegisterRecord& R = MarsRegisters;

void ResetFifo() {
  R.FifoStatus = kFifoEmpty;
  R.FillBank = 0;
  R.WriteCount = 0;
  R.ReadPos = 0;
}

// ---- 68000 side --------------------------------------------------------------
void AdapterControlLow(uint32_t v) {
  uint8_t res = static_cast<uint8_t>(v & 2);
  // Only a change of RES from 0 to 1 resets the SH2s; writing 1 again does nothing. RES is already
  // stored when the two resets run.
  if (R.Res == 0 && res) {
    R.Res = res;
    ManualResetMasterSh2();
    ManualResetSlaveSh2();
  }
  R.Res = res;
  uint8_t aden = static_cast<uint8_t>(v & 1);
  // The fetch list is rebuilt only on a real change, so a write that just touches RES leaves the
  // mapping alone.
  if (aden != R.Aden) {
    R.Aden = aden;
    Update32xFetchRegions();
  }
}

// FM is kept in place as 0x80, ready for the high byte of a register word. Both sides can write
// it, and a change moves the ownership of the 32X VDP and frame buffer.
void SetFm(uint32_t v) {
  uint8_t fm = static_cast<uint8_t>(v & 0x80);
  if (fm != R.Fm) {
    R.Fm = fm;
    Update32xAccessMaps();
  }
}

// Bit 0 asks for the master and bit 1 for the slave, at level 8. The mask is tested at the moment
// of the write.
void CommandInterrupt(uint32_t v) {
  if ((v & 1) && (R.MasterMask & 2)) Sh2RequestInterrupt(&MasterSh2, 8);
  if ((v & 2) && (R.SlaveMask & 2)) Sh2RequestInterrupt(&SlaveSh2, 8);
}

void SetBank(uint32_t v) {
  R.RomBank = static_cast<uint8_t>(v & 3);
  // Called in every layout; Map32xRomBank itself ignores the bank where the window is not mapped.
  Map32xRomBank();
}

void DreqControl(uint32_t v) {
  uint8_t rv = static_cast<uint8_t>(v & 1);
  if (rv != R.Rv) {
    R.Rv = rv;
    Update32xFetchRegions();
  }
  if (v & 4) {
    // The FIFO is emptied only when 68S goes from 0 to 1, so rewriting the bit during a transfer
    // keeps the words already queued. The bit is stored as 4, its place in the register, and can
    // be ORed into reads.
    if (R.Dreq68s == 0) ResetFifo();
    R.Dreq68s = 4;
  } else {
    R.Dreq68s = 0;
  }
}

uint8_t DreqControlRead() {
  return static_cast<uint8_t>(R.Rv | R.Dreq68s | (R.FifoStatus & kFifoFull));
}

// Words of 0x08-0x10 on either side.
uint32_t DreqWord(uint32_t o) {
  switch (o) {
    case 0x08: return R.DreqSrcHigh;
    case 0x0A: return R.DreqSrcLow;
    case 0x0C: return R.DreqDstHigh;
    case 0x0E: return R.DreqDstLow;
    case 0x10: return R.DreqLength;
    default: return 0;
  }
}

uint32_t CommByte(uint32_t o) { return R.Comm[o & 0xF]; }
// Ports are stored high byte first, so byte and word accesses agree: 0x1234 written at 0x22 leaves
// 0x12 in Comm[2] and 0x34 in Comm[3].
uint32_t CommWord(uint32_t o) {
  o &= 0xE;
  return static_cast<uint32_t>(R.Comm[o]) << 8 | R.Comm[o + 1];
}
void CommWriteWord(uint32_t o, uint32_t v) {
  o &= 0xE;
  R.Comm[o] = static_cast<uint8_t>(v >> 8);
  R.Comm[o + 1] = static_cast<uint8_t>(v);
}

// ---- SH2 side ------------------------------------------------------------------
template <bool Slave>
uint8_t& Mask() {
  return Slave ? R.SlaveMask : R.MasterMask;
}
template <bool Slave>
uint8_t* Image() {
  return Slave ? R.SlaveImage : R.MasterImage;
}

template <bool Slave>
uint32_t ShReadByte(Sh2Context* ctx, uint32_t address) {
  // The access time is taken from the calling SH2's cycle counter, here and in the other SH2
  // accessors.
  ctx->CycleCounter -= 10;
  uint32_t o = address & 0x3F;
  if (o >= 0x30) return PwmReadByte(o);
  if (o >= 0x20) return CommByte(o);
  switch (o) {
    case 0x00: return R.Fm | (R.Aden << 1);
    case 0x01: return Mask<Slave>();
    case 0x05: return R.HCount;
    case 0x06: return R.FifoStatus;
    case 0x07: return R.Rv | R.Dreq68s;
    default: return 0;
  }
}

template <bool Slave>
uint32_t ShReadWord(Sh2Context* ctx, uint32_t address) {
  ctx->CycleCounter -= Slave ? 14 : 16;
  uint32_t o = address & 0x3E;
  if (o >= 0x30) return PwmReadWord(o);
  if (o >= 0x20) return CommWord(o);
  switch (o) {
    // With FM and ADEN set this gives 0x8200 plus the caller's own interrupt mask; the other SH2's
    // mask is not visible.
    case 0x00: return static_cast<uint32_t>(R.Fm) << 8 | static_cast<uint32_t>(R.Aden) << 9 | Mask<Slave>();
    case 0x04: return R.HCount;
    case 0x06: return static_cast<uint32_t>(R.FifoStatus) << 8 | R.Rv | R.Dreq68s;
    // This read takes a word out of the FIFO, so it must not be used just to look; MarsSysPeekWord
    // shows the same word without moving on.
    case 0x12: return MarsDreqFifoRead();
    default: return DreqWord(o);
  }
}

template <bool Slave>
void ShWriteByte(Sh2Context* ctx, uint32_t address, uint32_t data) {
  ctx->CycleCounter -= 10;
  uint32_t o = address & 0x3F;
  data &= 0xFF;
  // The image records each written byte, even at offsets the switch below ignores, such as the
  // DREQ addresses, which an SH2 can only read.
  Image<Slave>()[o] = static_cast<uint8_t>(data);
  // The last argument tells the PWM code that an SH2 is writing; the 68000 accessors pass false.
  if (o >= 0x30) return PwmWriteByte(o, data, true);
  if (o >= 0x20) {
    R.Comm[o & 0xF] = static_cast<uint8_t>(data);
    return;
  }
  switch (o) {
    case 0x00: SetFm(data); break;
    case 0x01: Mask<Slave>() = static_cast<uint8_t>(data); break;
    case 0x05: R.HCount = static_cast<uint8_t>(data); break;
    default: break;
  }
}

template <bool Slave>
void ShWriteWord(Sh2Context* ctx, uint32_t address, uint32_t data) {
  ctx->CycleCounter -= Slave ? 14 : 16;
  uint32_t o = address & 0x3E;
  data &= 0xFFFF;
  Image<Slave>()[o] = static_cast<uint8_t>(data >> 8);
  Image<Slave>()[o + 1] = static_cast<uint8_t>(data);
  if (o >= 0x30) return PwmWriteWord(o, data, true);
  if (o >= 0x20) return CommWriteWord(o, data);
  switch (o) {
    case 0x00:
      SetFm(data >> 8);
      Mask<Slave>() = static_cast<uint8_t>(data);
      break;
    case 0x04: R.HCount = static_cast<uint8_t>(data); break;
    default: break;
  }
}

}  // namespace

uint32_t MarsMasterRegReadByte(Sh2Context* c, uint32_t a) { return ShReadByte<false>(c, a); }
uint32_t MarsSlaveRegReadByte(Sh2Context* c, uint32_t a) { return ShReadByte<true>(c, a); }
uint32_t MarsMasterRegReadWord(Sh2Context* c, uint32_t a) { return ShReadWord<false>(c, a); }
uint32_t MarsSlaveRegReadWord(Sh2Context* c, uint32_t a) { return ShReadWord<true>(c, a); }
void MarsMasterRegWriteByte(Sh2Context* c, uint32_t a, uint32_t d) { ShWriteByte<false>(c, a, d); }
void MarsSlaveRegWriteByte(Sh2Context* c, uint32_t a, uint32_t d) { ShWriteByte<true>(c, a, d); }
void MarsMasterRegWriteWord(Sh2Context* c, uint32_t a, uint32_t d) { ShWriteWord<false>(c, a, d); }
void MarsSlaveRegWriteWord(Sh2Context* c, uint32_t a, uint32_t d) { ShWriteWord<true>(c, a, d); }

uint32_t MarsSysReadByte68k(uint32_t address) {
  uint32_t o = address & 0x3F;
  if (o >= 0x30) return PwmReadByte(o);
  if (o >= 0x20) return CommByte(o);
  switch (o) {
    case 0x00: return R.Fm;
    // Bit 7 reads as 1 whatever was written, so with RES and ADEN set the byte is 0x83.
    case 0x01: return 0x80u | R.Res | R.Aden;
    case 0x05: return R.RomBank;
    case 0x07: return DreqControlRead();
    default: return 0;
  }
}

uint32_t MarsSysReadWord68k(uint32_t address) {
  uint32_t o = address & 0x3E;
  if (o >= 0x30) return PwmReadWord(o);
  if (o >= 0x20) return CommWord(o);
  switch (o) {
    case 0x00: return static_cast<uint32_t>(R.Fm) << 8 | 0x80u | R.Res | R.Aden;
    case 0x04: return R.RomBank;
    case 0x06: return DreqControlRead();
    case 0x12: return 0;
    default: return DreqWord(o);
  }
}

void MarsSysWriteByte68k(uint32_t address, uint32_t data) {
  uint32_t o = address & 0x3F;
  data &= 0xFF;
  if (o >= 0x30) return PwmWriteByte(o, data, false);
  if (o >= 0x20) {
    R.Comm[o & 0xF] = static_cast<uint8_t>(data);
    return;
  }
  switch (o) {
    case 0x00: SetFm(data); break;
    case 0x01: AdapterControlLow(data); break;
    case 0x03: CommandInterrupt(data); break;
    case 0x05: SetBank(data); break;
    case 0x07: DreqControl(data); break;
    default: break;
  }
}

void MarsSysWriteWord68k(uint32_t address, uint32_t data) {
  uint32_t o = address & 0x3E;
  data &= 0xFFFF;
  if (o >= 0x30) return PwmWriteWord(o, data, false);
  if (o >= 0x20) return CommWriteWord(o, data);
  switch (o) {
    case 0x00:
      // A word write acts as two byte writes, FM first and then RES and ADEN.
      SetFm(data >> 8);
      AdapterControlLow(data & 0xFF);
      break;
    case 0x02: CommandInterrupt(data & 0xFF); break;
    case 0x04: SetBank(data & 0xFF); break;
    case 0x06: DreqControl(data & 0xFF); break;
    case 0x08: R.DreqSrcHigh = static_cast<uint8_t>(data); break;
    case 0x0A: R.DreqSrcLow = static_cast<uint16_t>(data & 0xFFFE); break;
    case 0x0C: R.DreqDstHigh = static_cast<uint8_t>(data); break;
    case 0x0E: R.DreqDstLow = static_cast<uint16_t>(data); break;
    // The length is kept a multiple of 4 so that MarsDreqFifoRead, which takes off 4 per bank,
    // reaches exactly zero.
    case 0x10: R.DreqLength = static_cast<uint16_t>(data & 0xFFFC); break;
    case 0x12: MarsDreqFifoWrite(data); break;
    default: break;
  }
}

// slaveView selects the view: negative for the 68000, 0 for the master SH2 and positive for the
// slave.
uint32_t MarsSysPeekWord(uint32_t offset, int slaveView) {
  uint32_t o = offset & 0x3E;
  if (o >= 0x30) return PwmReadWord(o);
  if (o >= 0x20) return CommWord(o);
  if (slaveView < 0) {
    switch (o) {
      case 0x00: return static_cast<uint32_t>(R.Fm) << 8 | 0x80u | R.Res | R.Aden;
      case 0x04: return R.RomBank;
      case 0x06: return DreqControlRead();
      case 0x12: return 0;
      default: return DreqWord(o);
    }
  }
  switch (o) {
    case 0x00:
      return static_cast<uint32_t>(R.Fm) << 8 | static_cast<uint32_t>(R.Aden) << 9 |
             (slaveView ? R.SlaveMask : R.MasterMask);
    case 0x04: return R.HCount;
    case 0x06: return static_cast<uint32_t>(R.FifoStatus) << 8 | R.Rv | R.Dreq68s;
    case 0x12: {
      if (R.Dreq68s == 0 || R.FifoStatus == kFifoEmpty) return 0;
      return R.Fifo[R.FillBank ^ 1][R.ReadPos & 3];
    }
    default: return DreqWord(o);
  }
}

void MarsDreqFifoWrite(uint32_t data) {
  // Words sent with 68S off or both banks full are dropped. Without any reads, words 1 to 4 go
  // over to the reader, 5 to 8 fill the other bank and the ninth is lost.
  if (R.Dreq68s == 0 || R.FifoStatus == kFifoFull) return;
  R.Fifo[R.FillBank & 1][R.WriteCount & 3] = static_cast<uint16_t>(data);
  uint32_t count = (R.WriteCount & 3) + 1;
  if (count < 4) {
    R.WriteCount = count;
    return;
  }
  // An empty FIFO means the reader has no bank, so the filled one is handed over and filling goes
  // on in the other. Otherwise the reader is still busy, and the filled bank waits under
  // kFifoFull.
  if (R.FifoStatus == kFifoEmpty) {
    R.FifoStatus = 0;
    R.WriteCount = 0;
    R.ReadPos = 0;
    R.FillBank ^= 1;
  } else {
    R.FifoStatus = kFifoFull;
    R.WriteCount = 3;
  }
  Sh2SetDreq0(&MasterSh2, 1);
}

uint32_t MarsDreqFifoRead() {
  if (R.Dreq68s == 0 || R.FifoStatus == kFifoEmpty) return 0;
  uint32_t word = R.Fifo[(R.FillBank ^ 1) & 1][R.ReadPos & 3];
  uint32_t pos = (R.ReadPos & 3) + 1;
  if (pos < 4) {
    R.ReadPos = pos;
    return word;
  }
  // The length falls once per drained bank, not per word: 8 takes two banks. A length of 0 wraps
  // to 0xFFFC on the first bank and so stands for 65536 words.
  R.DreqLength = static_cast<uint16_t>(R.DreqLength - 4);
  if (R.DreqLength == 0) {
    R.Dreq68s = 0;
    // The status is not set to empty here, but with 68S cleared reads return 0 anyway, and
    // ResetFifo sets it when 68S is next turned on.
    R.FifoStatus = 0;
    R.ReadPos = 3;
    Sh2SetDreq0(&MasterSh2, 0);
    return word;
  }
  if (R.FifoStatus == kFifoFull) {
    // The waiting bank becomes the one to read and the drained one is free to fill. DREQ stays
    // raised, since four more words are ready.
    R.FillBank ^= 1;
    R.FifoStatus = 0;
    R.WriteCount = 0;
    R.ReadPos = 0;
    return word;
  }
  // WriteCount is left alone, because the 68000 may have part of the next bank written; DREQ rises
  // again when that bank is complete.
  R.FifoStatus = kFifoEmpty;
  R.ReadPos = 3;
  Sh2SetDreq0(&MasterSh2, 0);
  return word;
}
