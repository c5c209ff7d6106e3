// The sub CPU's bus: program RAM with its write protection, word RAM in the
// 2M and 1M layouts (with the dot image and its priority writes), backup RAM,
// the PCM chip's window and the sub-side gate-array registers.
#include <cstring>

#include "segacd/cd_memory.h"
#include "segacd/cdc.h"
#include "segacd/cdd.h"
#include "segacd/pcm.h"
#include "segacd/stamp.h"
#include "segacd/sub68k.h"

namespace {

// Decodes the sub CPU's 24-bit address and carries the access to program RAM, word RAM, backup
// RAM, the PCM chip or the gate-array registers. The Sub68k read and write functions test the
// ranges in rising order, so each test relies on the ones before it; addresses outside the ranges
// read 0 and ignore writes. WordRamMode, changed by SubMemoryModeWrite, decides whether word RAM
// appears as one 2M image or as a dot image plus a 1M bank. Register writes can start drive
// commands or raise interrupts, and some CDC reads advance its state, which is why the peek
// functions divert those ports.
constexpr uint32_t kImageMask = kWordRam2MSize - 1;
constexpr uint32_t kBankMask = kWordRam1MSize - 1;

// The sub CPU's 1M bank: bank 1 in mode 2, bank 0 in mode 3.
uint8_t* SubBank() { return WordRam.Bank[WordRamMode == 2 ? 1 : 0]; }

// ---- Dot image -------------------------------------------------------------
// Byte address a (0x080000-0x0BFFFF) shows a 4-bit pixel of bank byte
// (a - 0x080000) / 2: even a the high nibble, odd a the low nibble.
uint32_t DotRead(uint32_t a) {
  // Two bus addresses share one bank byte: 0x080002 and 0x080003 both reach byte 1, the first its
  // high nibble and the second its low one.
  const uint32_t b = HostByte(SubBank(), kBankMask, (a - 0x080000) >> 1);
  return (a & 1) ? (b & 0xF) : (b >> 4);
}

void DotWriteByte(uint32_t a, uint32_t v) {
  uint8_t* bank = SubBank();
  // Bit 0 of the index is flipped because the two bytes of a bank word are held swapped in host
  // memory. For a = 0x080005 the offset is 5 >> 1 = 2, so the low nibble of bank[3] is written.
  const uint32_t i = (((a - 0x080000) >> 1) & kBankMask) ^ 1;
  const uint32_t shift = (a & 1) ? 0 : 4;
  const uint32_t now = v & 0xF, old = (bank[i] >> shift) & 0xF;
  const uint32_t pm = CdGateSubRegs.PriorityMode;
  // Mode 0x08 writes only where the stored pixel is 0, keeping what is already drawn. Modes 0x10
  // and 0x18 both drop a new pixel of 0, so it acts as transparent; mode 0 writes unconditionally.
  if (pm == 0x08 && old != 0) return;
  if (pm >= 0x10 && now == 0) return;
  bank[i] = static_cast<uint8_t>((bank[i] & ~(0xFu << shift)) | (now << shift));
}

void DotWriteWord(uint32_t a, uint32_t v) {
  uint8_t* bank = SubBank();
  const uint32_t i = (((a - 0x080000) >> 1) & kBankMask) ^ 1;
  // Each byte of the word carries one pixel in its low nibble, and the pair fills one bank byte: v
  // = 0x0305 is stored as 0x35.
  const uint32_t hi = (v >> 8) & 0xF, lo = v & 0xF;
  const uint32_t pm = CdGateSubRegs.PriorityMode;
  if (pm == 0x08 && bank[i] != 0) return;
  if (pm >= 0x10 && (hi == 0 || lo == 0)) return;
  bank[i] = static_cast<uint8_t>(hi << 4 | lo);
}

// ---- Memory mode -------------------------------------------------------------
void SubMemoryModeWrite(uint32_t value) {
  // ModeBits holds one register image per WordRamMode, 0 and 1 being the 2M layouts and 2 and 3
  // the 1M layouts. MemoryModeRead returns the entry of the current mode, so entries of other
  // modes are prepared here before they become visible.
  auto& t = CdGateMainRegs.ModeBits;
  const uint32_t ret = value & 1, mode = (value >> 2) & 1;
  CdGateSubRegs.PriorityMode = static_cast<uint8_t>(value & 0x18);
  const uint32_t old = WordRamMode;
  if (mode == 0) {
    t[2] &= static_cast<uint8_t>(~2u);
    t[3] &= static_cast<uint8_t>(~2u);
    if (ret) {
      if (old >= 2) WordRamTo2M();
      WordRamMode = 0;
    } else if (old >= 2) {
      // Leaving 1M with bit 0 clear carries the bank selection over: mode 2 becomes 0 and mode 3
      // becomes 1. The same write made in a 2M layout leaves the mode alone.
      WordRamMode = old == 2 ? 0 : 1;
      t[0] &= static_cast<uint8_t>(~1u);
      t[1] &= static_cast<uint8_t>(~2u);
      WordRamTo2M();
    }
  } else {
    // In 1M, bit 0 picks the bank: a value of 4 gives mode 2, where SubBank returns bank 1, and 5
    // gives mode 3 with bank 0.
    WordRamMode = 2 + ret;
    // The image is split into banks just when coming from a 2M layout; a write made in 1M only
    // selects a bank, and must not convert again.
    if (old < 2) {
      t[2] &= static_cast<uint8_t>(~2u);
      t[3] &= static_cast<uint8_t>(~2u);
      WordRamTo1M();
    } else if (ret != (old & 1)) {
      t[2] &= static_cast<uint8_t>(~2u);
      t[3] &= static_cast<uint8_t>(~2u);
    }
  }
  // Must follow the mode change, since the sub CPU's instruction fetch from word RAM depends on
  // the layout.
  UpdateWordRamFetchRegions();
}

uint32_t MemoryModeRead() {
  return CdGateSubRegs.PriorityMode | CdGateMainRegs.ModeBits[WordRamMode & 3];
}

// ---- Drive-related writes ------------------------------------------------------
void InterruptMaskWrite(uint32_t value) {
  const uint8_t old = CdGateSubRegs.InterruptMask;
  CdGateSubRegs.InterruptMask = static_cast<uint8_t>(value);
  // Raises the interrupt only when mask bit 4 goes from 0 to 1 while drive control bit 2 is
  // already set. The old mask is read before the store so that writing 0x10 twice raises it once.
  if ((value & 0x10) && (CdDriveControl & 4) && !(old & 0x10)) CddRaiseInterrupt();
}

void DriveControlWrite(uint32_t value) {
  // The mirror of InterruptMaskWrite: whichever of the two enable bits is set second raises the
  // interrupt. The test has to precede the store, which would hide the rising edge.
  if ((value & 4) && !(CdDriveControl & 4) && (CdGateSubRegs.InterruptMask & 0x10)) CddRaiseInterrupt();
  // Bit 2 is only ever added here; writing 0 does not clear it, and the other bits of the value
  // are ignored.
  CdDriveControl = static_cast<uint16_t>(CdDriveControl | (value & 4));
}

void TimerWrite(uint32_t value) {
  // The count sits in the upper 16 bits, so 5 is stored as 0x50000 and reads back as 5. Setting
  // the counter with the reload value restarts the current period.
  CdGateSubRegs.TimerReload = CdGateSubRegs.TimerCounter = (value & 0xFF) * 0x10000;
}

// Expands font bits, highest first, into 4-bit colours. With FontBits 0xA000, colour 1 = 7 and
// colour 0 = 2, four pixels from 0 give 0x7272. A byte register covers two pixels and a word
// register four, so 0x57 shows bits 1 and 0.
uint32_t FontPixels(uint32_t first, uint32_t count) {
  uint32_t out = 0;
  for (uint32_t k = 0; k < count; ++k) {
    const uint32_t bit = (CdGateSubRegs.FontBits >> (15 - (first + k))) & 1;
    out = out << 4 | (bit ? CdGateSubRegs.FontColor1 : CdGateSubRegs.FontColor0);
  }
  return out;
}

uint32_t CommandByte(uint32_t r) {
  // The registers are big-endian, so an even address gives the high byte: r = 0x13 selects word 1
  // and its low byte.
  const uint16_t w = CdGateMainRegs.Command[(r >> 1) & 7];
  return (r & 1) ? (w & 0xFF) : (w >> 8);
}
uint32_t StatusByte(uint32_t r) {
  const uint16_t w = CdGateMainRegs.Status[(r >> 1) & 7];
  return (r & 1) ? (w & 0xFF) : (w >> 8);
}

// ---- Registers 0xFF8000-0xFF807F ---------------------------------------------
uint32_t RegReadByte(uint32_t r) {
  r &= 0x7F;
  if (r >= 0x10 && r <= 0x1F) return CommandByte(r);
  if (r >= 0x20 && r <= 0x2F) return StatusByte(r);
  if (r >= 0x38 && r <= 0x41) return CddState.StatusNibbles[r - 0x38] & 0xF;
  if (r >= 0x50 && r <= 0x57) return FontPixels((r - 0x50) * 2, 2);
  if (r >= 0x58 && r <= 0x67) return StampReadByte(r);
  switch (r) {
    case 0x00: return CdGateSubRegs.Led;
    case 0x01: return 1;
    case 0x02: return CdGateMainRegs.WriteProtect;
    case 0x03: return MemoryModeRead();
    case 0x04: return CdcGate.Mode;
    case 0x05: return CdcGate.RegisterIndex & 0xF;
    // This read advances the CDC's state, so code that only looks must go through Sub68kPeekByte.
    case 0x07: return CdcReadRegister() & 0xFF;
    case 0x0A: return CdcGate.DmaAddress >> 8;
    case 0x0B: return CdcGate.DmaAddress & 0xFF;
    // The visible stopwatch is the upper half of a 32-bit counter; a write to either byte, or to
    // the word, zeroes the whole counter including the hidden fraction.
    case 0x0C: return (CdGateMainRegs.Stopwatch >> 24) & 0xFF;
    case 0x0D: return (CdGateMainRegs.Stopwatch >> 16) & 0xFF;
    case 0x0E: return CdGateMainRegs.MainFlags;
    case 0x0F: return CdGateMainRegs.SubFlags;
    case 0x31: return (CdGateSubRegs.TimerCounter >> 16) & 0xFF;
    case 0x33: return CdGateSubRegs.InterruptMask;
    case 0x34: return (CdGateSubRegs.Fader >> 8) & 0x80;
    case 0x36: return CdDriveControl >> 8;
    case 0x37: return CdDriveControl & 0xFF;
    case 0x4D: return (CdGateSubRegs.FontColor1 << 4 | CdGateSubRegs.FontColor0) & 0xFF;
    case 0x4E: return CdGateSubRegs.FontBits >> 8;
    case 0x4F: return CdGateSubRegs.FontBits & 0xFF;
    default: return 0;
  }
}

uint32_t RegReadWord(uint32_t r) {
  r &= 0x7E;
  if (r >= 0x10 && r <= 0x1E) return CdGateMainRegs.Command[(r >> 1) & 7];
  if (r >= 0x20 && r <= 0x2E) return CdGateMainRegs.Status[(r >> 1) & 7];
  if (r >= 0x38 && r <= 0x40)
    return (CddState.StatusNibbles[r - 0x38] & 0xF) << 8 | (CddState.StatusNibbles[r - 0x37] & 0xF);
  if (r >= 0x50 && r <= 0x56) return FontPixels((r - 0x50) * 2, 4);
  if (r >= 0x58 && r <= 0x66) return StampReadWord(r);
  switch (r) {
    case 0x00: return static_cast<uint32_t>(CdGateSubRegs.Led) << 8 | 1;
    case 0x02: return static_cast<uint32_t>(CdGateMainRegs.WriteProtect) << 8 | MemoryModeRead();
    case 0x04: return static_cast<uint32_t>(CdcGate.Mode) << 8 | (CdcGate.RegisterIndex & 0xF);
    case 0x06: return CdcReadRegister() & 0xFF;
    case 0x08: return CdcReadHostDataSub() & 0xFFFF;
    case 0x0A: return CdcGate.DmaAddress;
    case 0x0C: return (CdGateMainRegs.Stopwatch >> 16) & 0xFFFF;
    case 0x0E: return static_cast<uint32_t>(CdGateMainRegs.MainFlags) << 8 | CdGateMainRegs.SubFlags;
    case 0x30: return (CdGateSubRegs.TimerCounter >> 16) & 0xFFFF;
    case 0x32: return CdGateSubRegs.InterruptMask;
    case 0x34: return CdGateSubRegs.Fader & 0x8000;
    case 0x36: return CdDriveControl;
    case 0x4C: return (CdGateSubRegs.FontColor1 << 4 | CdGateSubRegs.FontColor0) & 0xFF;
    case 0x4E: return CdGateSubRegs.FontBits;
    default: return 0;
  }
}

void RegWriteByte(uint32_t r, uint32_t v) {
  r &= 0x7F;
  v &= 0xFF;
  if (r >= 0x20 && r <= 0x2F) {
    uint16_t& w = CdGateMainRegs.Status[(r >> 1) & 7];
    w = static_cast<uint16_t>((r & 1) ? ((w & 0xFF00) | v) : ((w & 0x00FF) | v << 8));
    return;
  }
  // Nibbles 0 to 8 are just stored. The write to 0x4B, or the word write to 0x4A, fills nibble 9
  // and issues the command, so the other nibbles must be written first.
  if (r >= 0x42 && r <= 0x4A) {
    CddState.CommandNibbles[r - 0x42] = static_cast<uint8_t>(v);
    return;
  }
  if (r >= 0x58 && r <= 0x69) return StampWriteByte(r, v);
  switch (r) {
    case 0x00: CdGateSubRegs.Led = static_cast<uint8_t>(v); break;
    case 0x03: SubMemoryModeWrite(v); break;
    case 0x04:
      // Only the low three bits are writable; bits 6 and 7 keep their value. The DMA address is
      // cleared as well, so software has to set it after the mode.
      CdcGate.Mode = static_cast<uint8_t>((CdcGate.Mode & 0xC0) | (v & 7));
      CdcGate.DmaAddress = 0;
      break;
    case 0x05: CdcGate.RegisterIndex = static_cast<uint8_t>(v & 0x0F); break;
    case 0x07: CdcWriteRegister(v); break;
    case 0x0A: CdcGate.DmaAddress = static_cast<uint16_t>((CdcGate.DmaAddress & 0x00FF) | v << 8); break;
    case 0x0B: CdcGate.DmaAddress = static_cast<uint16_t>((CdcGate.DmaAddress & 0xFF00) | v); break;
    case 0x0C: case 0x0D: CdGateMainRegs.Stopwatch = 0; break;
    // A byte write to the even address lands in the sub flags rotated right by one: 0x03 is stored
    // as 0x81. The odd address and the word form store the low byte unrotated.
    case 0x0E: CdGateMainRegs.SubFlags = static_cast<uint8_t>((v >> 1) | (v << 7)); break;
    case 0x0F: CdGateMainRegs.SubFlags = static_cast<uint8_t>(v); break;
    case 0x31: TimerWrite(v); break;
    case 0x33: InterruptMaskWrite(v); break;
    case 0x37: DriveControlWrite(v); break;
    case 0x4B:
      CddState.CommandNibbles[9] = static_cast<uint8_t>(v);
      CdDriveCommand();
      break;
    case 0x4D:
      CdGateSubRegs.FontColor0 = static_cast<uint8_t>(v & 0x0F);
      CdGateSubRegs.FontColor1 = static_cast<uint8_t>(v >> 4);
      break;
    case 0x4E: CdGateSubRegs.FontBits = static_cast<uint16_t>((CdGateSubRegs.FontBits & 0x00FF) | v << 8); break;
    case 0x4F: CdGateSubRegs.FontBits = static_cast<uint16_t>((CdGateSubRegs.FontBits & 0xFF00) | v); break;
    default: break;
  }
}

void RegWriteWord(uint32_t r, uint32_t v) {
  r &= 0x7E;
  v &= 0xFFFF;
  if (r >= 0x20 && r <= 0x2E) {
    CdGateMainRegs.Status[(r >> 1) & 7] = static_cast<uint16_t>(v);
    return;
  }
  if (r >= 0x42 && r <= 0x48) {
    CddState.CommandNibbles[r - 0x42] = static_cast<uint8_t>(v >> 8);
    CddState.CommandNibbles[r - 0x41] = static_cast<uint8_t>(v);
    return;
  }
  if (r >= 0x58 && r <= 0x66) return StampWriteWord(r, v);
  switch (r) {
    case 0x00: CdGateSubRegs.Led = static_cast<uint8_t>((v >> 8) & 3); break;
    // The high byte, which reads back as the write-protect value, is ignored: the sub CPU cannot
    // change its own protection here.
    case 0x02: SubMemoryModeWrite(v & 0xFF); break;
    case 0x04:
      CdcGate.Mode = static_cast<uint8_t>((CdcGate.Mode & 0xC0) | ((v >> 8) & 7));
      CdcGate.RegisterIndex = static_cast<uint8_t>(v & 0x0F);
      CdcGate.DmaAddress = 0;
      break;
    case 0x06: CdcWriteRegister(v & 0xFF); break;
    case 0x0A: CdcGate.DmaAddress = static_cast<uint16_t>(v); break;
    case 0x0C: CdGateMainRegs.Stopwatch = 0; break;
    case 0x0E: CdGateMainRegs.SubFlags = static_cast<uint8_t>(v); break;
    case 0x30: TimerWrite(v); break;
    case 0x32: InterruptMaskWrite(v & 0xFF); break;
    // Bit 15 is left out of the stored value, and it is the only bit a read returns, so the
    // register reads 0 straight after a write.
    case 0x34: CdGateSubRegs.Fader = static_cast<uint16_t>(v & 0x7FFE); break;
    case 0x36: DriveControlWrite(v & 0xFF); break;
    case 0x4A:
      CddState.CommandNibbles[8] = static_cast<uint8_t>(v >> 8);
      CddState.CommandNibbles[9] = static_cast<uint8_t>(v);
      CdDriveCommand();
      break;
    case 0x4C:
      CdGateSubRegs.FontColor0 = static_cast<uint8_t>(v & 0x0F);
      CdGateSubRegs.FontColor1 = static_cast<uint8_t>((v >> 4) & 0x0F);
      break;
    case 0x4E: CdGateSubRegs.FontBits = static_cast<uint16_t>(v); break;
    default: break;
  }
}

// ---- PCM -----------------------------------------------------------------------
uint32_t PcmRead(uint32_t a) {
  if (a < 0xFF0020) return 0;
  if (a < 0xFF2000) {
    // Each channel has two registers, low address byte then high. For a = 0xFF0026, n is 3, which
    // is channel 1's high byte; higher addresses repeat the sixteen registers.
    const uint32_t n = (a & 0x1E) >> 1;
    const uint32_t address = PcmChannelAddress(n >> 1);
    return (n & 1) ? (address >> 8) & 0xFF : address & 0xFF;
  }
  // The bank's top four bits choose a 4 KB page, and both addresses of a pair reach the same byte:
  // bank 0x3000 with a = 0xFF2005 gives wave RAM 0x3002.
  return PcmWaveRam[(PcmChip.Bank & 0xF000) + ((a >> 1) & 0xFFF)];
}

void PcmWrite(uint32_t a, uint32_t v) {
  if (a <= 0xFF0011) return PcmWriteRegister((a >> 1) & 0x1F, v & 0xFF);
  if (a >= 0xFF2000) PcmWaveRam[(PcmChip.Bank & 0xF000) + ((a >> 1) & 0xFFF)] = static_cast<uint8_t>(v);
}

// Backup RAM byte k = (a AND 0x3FFF) / 2.
uint32_t BramIndex(uint32_t a) { return (a & 0x3FFF) >> 1; }

}  // namespace

uint32_t Sub68kReadByte(uint32_t a) {
  a &= 0xFFFFFF;
  if (a < 0x080000) return HostByte(PrgRam, kPrgRamSize - 1, a);
  if (a < 0x0E0000) {
    // In the 2M layouts the image ends at 0x0BFFFF and the rest of the range reads 0; in 1M that
    // upper part is the selected bank seen linearly.
    if (WordRamMode < 2) return a < 0x0C0000 ? HostByte(WordRam.Image2M, kImageMask, a - 0x080000) : 0;
    return a < 0x0C0000 ? DotRead(a) : HostByte(SubBank(), kBankMask, a - 0x0C0000);
  }
  if (a < 0xFE0000) return 0;
  if (a < 0xFF0000) return BackupRam.Internal[BramIndex(a)];
  if (a < 0xFF8000) return PcmRead(a);
  if (a < 0xFF8080) return RegReadByte(a);
  return 0;
}

uint32_t Sub68kReadWord(uint32_t a) {
  a &= 0xFFFFFE;
  if (a < 0x080000) return HostWord(PrgRam, kPrgRamSize - 1, a);
  if (a < 0x0E0000) {
    if (WordRamMode < 2) return a < 0x0C0000 ? HostWord(WordRam.Image2M, kImageMask, a - 0x080000) : 0;
    return a < 0x0C0000 ? (DotRead(a) << 8 | DotRead(a + 1)) : HostWord(SubBank(), kBankMask, a - 0x0C0000);
  }
  if (a < 0xFE0000) return 0;
  if (a < 0xFF0000) {
    const uint32_t k = BramIndex(a);
    return static_cast<uint32_t>(BackupRam.Internal[k + 1]) << 8 | BackupRam.Internal[k];
  }
  if (a < 0xFF8000) return PcmRead(a) & 0xFF;
  if (a < 0xFF8080) return RegReadWord(a);
  return 0;
}

uint32_t Sub68kPeekByte(uint32_t a) {
  a &= 0xFFFFFF;
  if (a == 0xFF8007) return CdcPeekRegister() & 0xFF;
  return Sub68kReadByte(a);
}

uint32_t Sub68kPeekWord(uint32_t a) {
  a &= 0xFFFFFE;
  // Bit 0 was dropped above, so one comparison covers both addresses of the port.
  if (a == 0xFF8006) return CdcPeekRegister() & 0xFF;
  if (a == 0xFF8008) return CdcPeekHostData(3) & 0xFFFF;
  return Sub68kReadWord(a);
}

void Sub68kWriteByte(uint32_t a, uint32_t v) {
  a &= 0xFFFFFF;
  v &= 0xFF;
  if (a < 0x080000) {
    // Protection counts in 256-byte units from address 0: a value of 2 makes 0x000200 the first
    // writable byte, and lower writes are dropped without an error.
    if (a >= static_cast<uint32_t>(CdGateMainRegs.WriteProtect) * 256) HostPutByte(PrgRam, kPrgRamSize - 1, a, v);
    return;
  }
  if (a < 0x0E0000) {
    if (WordRamMode < 2) {
      if (a < 0x0C0000) HostPutByte(WordRam.Image2M, kImageMask, a - 0x080000, v);
    } else if (a < 0x0C0000) {
      DotWriteByte(a, v);
    } else {
      HostPutByte(SubBank(), kBankMask, a - 0x0C0000, v);
    }
    return;
  }
  if (a < 0xFE0000) return;
  if (a < 0xFF0000) {
    BackupRam.Internal[BramIndex(a)] = static_cast<uint8_t>(v);
    return;
  }
  if (a < 0xFF8000) return PcmWrite(a, v);
  if (a < 0xFF8080) return RegWriteByte(a, v);
}

void Sub68kWriteWord(uint32_t a, uint32_t v) {
  a &= 0xFFFFFE;
  v &= 0xFFFF;
  if (a < 0x080000) {
    if (a >= static_cast<uint32_t>(CdGateMainRegs.WriteProtect) * 256) HostPutWord(PrgRam, kPrgRamSize - 1, a, v);
    return;
  }
  if (a < 0x0E0000) {
    if (WordRamMode < 2) {
      if (a < 0x0C0000) HostPutWord(WordRam.Image2M, kImageMask, a - 0x080000, v);
    } else if (a < 0x0C0000) {
      DotWriteWord(a, v);
    } else {
      HostPutWord(SubBank(), kBankMask, a - 0x0C0000, v);
    }
    return;
  }
  if (a < 0xFE0000) return;
  if (a < 0xFF0000) {
    const uint32_t k = BramIndex(a);
    BackupRam.Internal[k] = static_cast<uint8_t>(v);
    BackupRam.Internal[k + 1] = static_cast<uint8_t>(v >> 8);
    return;
  }
  if (a < 0xFF8000) return PcmWrite(a, v & 0xFF);
  if (a < 0xFF8080) return RegWriteWord(a, v);
}
