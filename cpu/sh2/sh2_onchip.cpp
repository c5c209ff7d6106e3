// The SH2 on-chip register block at 0xFFFFFE00-0xFFFFFFFF: its byte image,
// the registers with live values, the free-running timer, the watchdog, the
// divider and the DMA controller.
#include "cpu/sh2/sh2_internal.h"

using namespace sh2_detail;

namespace {

// Offsets into the block (address & 0x1FF).
enum : uint32_t {
  kIprb = 0x060,
  kVcrc = 0x066,
  kVcrd = 0x068,
  kTier = 0x010,
  kFtcsr = 0x011,
  kFrcH = 0x012,
  kFrcL = 0x013,
  kOcrH = 0x014,
  kOcrL = 0x015,
  // The free-running timer's control byte, unrelated to kTcr0 and kTcr1, which are the DMA
  // transfer counts.
  kTcr = 0x016,
  kTocr = 0x017,
  kIcrH = 0x018,
  kIcrL = 0x019,
  kWtcsr = 0x080,
  kWtcnt = 0x081,
  // One register with two addresses: it is written as a word here and read back as a byte at
  // kRstcsrR.
  kRstcsrW = 0x082,
  kRstcsrR = 0x083,
  kIpra = 0x0E2,
  kVcrwdt = 0x0E4,
  kDvsr = 0x100,
  kDvdnt = 0x104,
  kDvcr = 0x108,
  kVcrdiv = 0x10C,
  kDvdnth = 0x110,
  kDvdntl = 0x114,
  kDvdnth2 = 0x118,
  kDvdntl2 = 0x11C,
  kBara = 0x140,
  kBamra = 0x144,
  kSar0 = 0x180,
  kDar0 = 0x184,
  kTcr0 = 0x188,
  kChcr0 = 0x18C,
  kSar1 = 0x190,
  kDar1 = 0x194,
  kTcr1 = 0x198,
  kChcr1 = 0x19C,
  kVcrdma0 = 0x1A0,
  kVcrdma1 = 0x1A4,
  kDmaor = 0x1B0,
  kBcr1 = 0x1E0,
};

// The low 0x200 bytes of the 0xFF region reach nothing.
inline bool Unmapped(uint32_t a) { return (a & 0x00FFFE00u) == 0; }

// The image is big-endian, so the byte at the lower offset becomes the high half. Callers pass
// even offsets, which keeps off + 1 inside the block.
uint32_t ImageWord(const Sh2Context* c, uint32_t off) {
  return (static_cast<uint32_t>(c->IoRegisters[off]) << 8) | c->IoRegisters[off + 1];
}
uint32_t ImageLong(const Sh2Context* c, uint32_t off) { return (ImageWord(c, off) << 16) | ImageWord(c, off + 2); }

// Replaces one 16-bit half and keeps the other: SetHalf(0x11112222, true, 0xABCD) gives
// 0xABCD2222.
inline uint32_t SetHalf(uint32_t v, bool high, uint32_t d) {
  return high ? ((v & 0x0000FFFFu) | ((d & 0xFFFF) << 16)) : ((v & 0xFFFF0000u) | (d & 0xFFFF));
}

// The timer's priority and vectors have no live fields. They are read from the byte image at the
// moment of the request, so guest writes must keep reaching IoRegisters.
inline void FrtRequest(Sh2Context* c, uint32_t vectorOffset) {
  Sh2RequestInternalInterrupt(c, c->IoRegisters[kIprb] & 0x0F, c->IoRegisters[vectorOffset] & 0x7F);
}

// ---- Divider ----
void Divide32(Sh2Context* c, uint32_t dividend) {
  // Stored before the checks, so a zero divisor leaves the dividend itself in Dvdntl and its sign
  // extension in Dvdnth.
  c->Dvdntl = dividend;
  if (c->Dvsr == 0) {
    c->Dvdnth = static_cast<int32_t>(dividend) < 0 ? 0xFFFFFFFFu : 0;
    c->Dvcr |= 1;
    return;
  }
  // The one quotient that does not fit, +2^31. It must be caught here because the signed division
  // below would be undefined for it.
  if (dividend == 0x80000000u && c->Dvsr == 0xFFFFFFFFu) {
    c->Dvdntl = 0x7FFFFFFF;
    c->Dvdnth = 0;
    c->Dvcr |= 1;
    return;
  }
  // C++ division truncates toward zero and the remainder takes the dividend's sign: -7 / 2 leaves
  // -3 in Dvdntl and -1 in Dvdnth.
  int32_t n = static_cast<int32_t>(dividend), d = static_cast<int32_t>(c->Dvsr);
  c->Dvdntl = static_cast<uint32_t>(n / d);
  c->Dvdnth = static_cast<uint32_t>(n % d);
}

// The dividend's high half is whatever Dvdnth already holds, so the guest has to write that
// register first; the write of the low half starts the division.
void Divide64(Sh2Context* c, uint32_t low) {
  c->Dvdntl = low;
  if (c->Dvsr == 0) {
    c->Dvcr |= 1;
    return;
  }
  uint64_t u = (static_cast<uint64_t>(c->Dvdnth) << 32) | low;
  int64_t dividend = static_cast<int64_t>(u);
  // Bits 31 to 62 of the dividend, a quick measure of quotient size. With Dvdnth = 1 and low = 0,
  // e is 2: divisor 2 overflows, as the quotient would be 2^31, while divisor 3 passes and yields
  // 0x55555555 remainder 1.
  int32_t e = static_cast<int32_t>(static_cast<uint32_t>(u >> 31));
  int64_t divisor = static_cast<int32_t>(c->Dvsr);
  // Negated in 64 bits, so a divisor of 0x80000000 has the representable magnitude 2^31.
  uint64_t s = divisor < 0 ? static_cast<uint64_t>(-divisor) : static_cast<uint64_t>(divisor);
  bool overflow = (e >= 0 && static_cast<uint64_t>(e) >= s) || (e <= -2 && static_cast<uint64_t>(-static_cast<int64_t>(e)) >= s);
  int64_t q = 0;
  if (!overflow) {
    // Still reachable after the test above, because e drops bit 63: Dvdnth = 0x80000000 with low =
    // 0 gives e = 0. Dividing that by -1 is undefined in C++.
    if (dividend == INT64_MIN && divisor == -1) {
      overflow = true;
    } else {
      q = dividend / divisor;
      // Catches what e let through, such as the same dividend divided by 1.
      if (q < INT32_MIN || q > INT32_MAX) overflow = true;
    }
  }
  if (overflow) {
    // Saturates toward the sign the true quotient would have. Dvdnth still holds the dividend's
    // high half here, so this must come before it is cleared.
    bool differ = (static_cast<int32_t>(c->Dvdnth) < 0) != (divisor < 0);
    c->Dvdntl = differ ? 0x80000000u : 0x7FFFFFFFu;
    c->Dvdnth = 0;
    c->Dvcr |= 1;
    return;
  }
  c->Dvdntl = static_cast<uint32_t>(static_cast<int32_t>(q));
  c->Dvdnth = static_cast<uint32_t>(static_cast<int32_t>(dividend % divisor));
}

// ---- DMA controller ----
struct Channel {
  // These point into the context, so one routine serves both channels and its stores land directly
  // in the guest's registers.
  uint32_t* sar;
  uint32_t* dar;
  uint32_t* tcr;
  uint32_t* chcr;
  uint8_t* dreq;
  uint32_t* vcr;
};

Channel ChannelOf(Sh2Context* c, int ch) {
  if (ch == 0) return {&c->Sar0, &c->Dar0, &c->Tcr0, &c->Chcr0, &c->Dreq0Line, &c->Vcrdma0};
  return {&c->Sar1, &c->Dar1, &c->Tcr1, &c->Chcr1, &c->Dreq1Line, &c->Vcrdma1};
}

// Called on both sides of each access. Mode 1 steps up afterwards, mode 2 steps down beforehand,
// and other modes hold the address. With size 4 and mode 2, a start of 0x1000 makes the first
// access at 0xFFC.
inline uint32_t StepAddress(uint32_t a, uint32_t mode, uint32_t size, bool before) {
  if (before && mode == 2) return a - size;
  if (!before && mode == 1) return a + size;
  return a;
}

// Stores the control value and, if the channel can run, performs the transfer inside this call.
// DmaorWrite also comes here with the stored value to start a channel that was waiting for the
// master enable.
void DmaControlWrite(Sh2Context* c, int ch, uint32_t data) {
  Channel k = ChannelOf(c, ch);
  // Bit 1 is the finished flag: writing 0 clears it, while writing 1 keeps its current state and
  // cannot set it.
  if (data & 2) data = (data & ~2u) | (*k.chcr & 2);
  *k.chcr = data;
  bool autoRequest = (data & 0x200) != 0;
  // Bit 0 must be set with bits 1 and 2 both clear; either of those stops both channels.
  bool dmacOn = (c->Dmaor & 0x07) == 0x01;
  if (!(data & 1) || !dmacOn) return;
  // In auto-request mode a set finished flag blocks a rerun, so resubmitting the same control
  // value does not repeat the copy. Otherwise the request line decides.
  if (autoRequest ? (data & 2) != 0 : *k.dreq == 0) return;

  // The count is taken and zeroed before any access, so a handler that re-enters this function for
  // the same channel finds zero and returns.
  uint32_t count = *k.tcr;
  *k.tcr = 0;
  if (count == 0) return;
  uint32_t ts = (data >> 10) & 3, sm = (data >> 12) & 3, dm = (data >> 14) & 3;
  uint64_t units = count;
  if (ts == 3) units *= 4;
  uint32_t size = ts == 0 ? 1 : ts == 1 ? 2 : 4;
  uint32_t src = *k.sar, dst = *k.dar;
  // Looked up once by the top byte of the starting addresses; the same pair of handlers serves the
  // whole transfer.
  Sh2ReadHandler rd = ts == 0 ? c->ReadByteHandlers[src >> 24]
                    : ts == 1 ? c->ReadWordHandlers[src >> 24]
                              : c->ReadLongHandlers[src >> 24];
  Sh2WriteHandler wr = ts == 0 ? c->WriteByteHandlers[dst >> 24]
                     : ts == 1 ? c->WriteWordHandlers[dst >> 24]
                               : c->WriteLongHandlers[dst >> 24];
  while (units != 0) {
    src = StepAddress(src, sm, size, true);
    dst = StepAddress(dst, dm, size, true);
    uint32_t v = rd(src, c);
    wr(dst, v, c);
    src = StepAddress(src, sm, size, false);
    dst = StepAddress(dst, dm, size, false);
    --units;
    // Tested after every unit, since a handler may drop the line in the middle. The unit just
    // moved is already counted, and the addresses stored below continue from the next one.
    if (!autoRequest && *k.dreq == 0) break;
  }
  *k.sar = src;
  *k.dar = dst;
  if (autoRequest) {
    *k.tcr = 0;
    *k.chcr |= 2;
    // Bit 2 enables the interrupt; its level is the one last set through kIpra.
    if (*k.chcr & 4) Sh2RequestInternalInterrupt(c, c->DmacLevel, *k.vcr & 0xFF);
  } else {
    *k.tcr = static_cast<uint32_t>(units) & 0xFFFFFF;
    if (units == 0) *k.chcr |= 2;
  }
}

void DmaorWrite(Sh2Context* c, uint32_t data) {
  // Bits 1 and 2 can only be cleared, by writing 0, while bits 0 and 3 are copied. From 0x02,
  // writing 0x01 gives 0x01 and lets the channels run; writing 0x03 leaves 0x03 and they stay
  // stopped.
  uint32_t low = ((c->Dmaor & data & 0x06) | (data & 0x09)) & 0xFF;
  c->Dmaor = (c->Dmaor & ~0xFFu) | low;
  // Enabling the controller may release a channel whose control register was written earlier, so
  // both are resubmitted, channel 0 first.
  DmaControlWrite(c, 0, c->Chcr0);
  DmaControlWrite(c, 1, c->Chcr1);
}

}  // namespace

namespace sh2_detail {

void IoInit(Sh2Context* c, int isSlave) {
  // Left shifts from cycles to counter units. A watchdog count is 2^16 units, so shift 15 means 2
  // cycles per count; a free-running count is 2^8 units, so shift 5 means 8.
  static const uint8_t wdt[8] = {15, 10, 9, 8, 7, 6, 4, 3};
  static const uint8_t frt[4] = {5, 3, 1, 0};
  for (int i = 0; i < 8; ++i) c->WdtShiftTable[i] = wdt[i];
  for (int i = 0; i < 4; ++i) c->FrtShiftTable[i] = frt[i];
  // Bit 15 marks the slave CPU, and later guest writes to Bcr1 preserve it.
  c->Bcr1 = isSlave ? 0x83F0 : 0x03F0;
}

void IoReset(Sh2Context* c) {
  c->Wtcnt = 0;
  c->Wtcsr = 0;
  c->Rstcsr = 0;
  c->Bara = 0;
  c->Bamra = 0;
  c->Tcr0 = 0;
  c->Tcr1 = 0;
  // The compare value 0xFFFF above 8 fraction bits, the same layout as Frc.
  c->Ocra = 0xFFFF00;
  c->Ocrb = 0xFFFF00;
  // Both shifts equal entry 0 of the tables filled by IoInit.
  c->WdtShift = 15;
  c->FrtShift = 5;
}

// The watchdog advances only while bit 5 of Wtcsr is set; the free-running timer always does.
void AdvanceTimers(Sh2Context* c) {
  if (c->Wtcsr & 0x20) Sh2WdtStep(c, static_cast<uint32_t>(c->CyclesAsked) + 1);
  Sh2FrtStep(c, static_cast<uint32_t>(c->CyclesAsked) + 1);
}

}  // namespace sh2_detail

// Frc holds a 16-bit count above 8 fraction bits, so cycles short of a full count carry over. From
// 0 with shift 5, 10 cycles add 0x140: count 1, fraction 0x40.
void Sh2FrtStep(Sh2Context* c, uint32_t n) {
  uint64_t old = c->Frc;
  uint64_t now = old + (static_cast<uint64_t>(n) << c->FrtShift);
  // Matches when the step crosses or lands on the compare value. The strict left side keeps a step
  // that starts there from matching a second time.
  if (old < c->Ocra && c->Ocra <= now) {
    c->Ftcsr |= 0x08;
    if (c->Ftcsr & 0x01) now = 0;
    if (c->Tier & 0x08) FrtRequest(c, kVcrc + 1);
  }
  if (old < c->Ocrb && c->Ocrb <= now) {
    c->Ftcsr |= 0x04;
    // Both compare matches share one vector byte; overflow uses the one at kVcrd.
    if (c->Tier & 0x04) FrtRequest(c, kVcrc + 1);
  }
  if (now >= 0x1000000) {
    c->Ftcsr |= 0x02;
    // Wraps without losing the excess: 0x1000040 becomes 0x40.
    now &= 0xFFFFFF;
    if (c->Tier & 0x02) FrtRequest(c, kVcrd);
  }
  c->Frc = static_cast<uint32_t>(now);
}

// Wtcnt holds an 8-bit count above 16 fraction bits, so 0x1000000 is 256 counts. From zero with
// shift 15, that takes 512 cycles.
void Sh2WdtStep(Sh2Context* c, uint32_t n) {
  uint64_t now = c->Wtcnt + (static_cast<uint64_t>(n) << c->WdtShift);
  if (now < 0x1000000) {
    c->Wtcnt = static_cast<uint32_t>(now);
    return;
  }
  c->Wtcnt = 0;
  // With bit 6 clear this is an interval timer: it sets the overflow flag, requests an interrupt
  // and goes on counting.
  if (!(c->Wtcsr & 0x40)) {
    c->Wtcsr |= 0x80;
    Sh2RequestInternalInterrupt(c, c->WdtLevel, c->WdtVector);
    return;
  }
  if (c->Rstcsr & 0x40) {
    uint32_t manual = (c->Rstcsr >> 5) & 1;
    Sh2Reset(c, manual);
  }
  // Set after the reset call because IoReset zeroes Rstcsr, so a reset passing through it would
  // wipe a flag set earlier.
  c->Rstcsr |= 0x80;
}

// ---------------------------------------------------------------------------
// Register access

uint32_t Sh2IoReadByte(uint32_t a, Sh2Context* c) {
  if (Unmapped(a)) return 0;
  uint32_t off = a & 0x1FF;
  switch (off) {
    case kTier: return c->Tier | 0x01;
    case kFtcsr: return c->Ftcsr;
    case kFrcH: return (c->Frc >> 16) & 0xFF;
    case kFrcL: return (c->Frc >> 8) & 0xFF;
    // Ocra and Ocrb share these addresses; bit 4 of Tocr selects which one is seen, for reads and
    // writes alike.
    case kOcrH: return (((c->Tocr & 0x10) ? c->Ocrb : c->Ocra) >> 16) & 0xFF;
    case kOcrL: return (((c->Tocr & 0x10) ? c->Ocrb : c->Ocra) >> 8) & 0xFF;
    case kTcr: return c->Tcr;
    case kTocr: return c->Tocr | 0xE0;
    case kIcrH: return (c->Icr >> 16) & 0xFF;
    case kIcrL: return (c->Icr >> 8) & 0xFF;
    case kWtcsr: return c->Wtcsr;
    case kWtcnt: return (c->Wtcnt >> 16) & 0xFF;
    case kRstcsrR: return c->Rstcsr;
    default: return c->IoRegisters[off];
  }
}

uint32_t Sh2IoReadWord(uint32_t a, Sh2Context* c) {
  if (Unmapped(a)) return 0;
  uint32_t off = a & 0x1FE;
  switch (off) {
    case kBara: return c->Bara >> 16;
    case kBara + 2: return c->Bara & 0xFFFF;
    case kBamra: return c->Bamra >> 16;
    case kBamra + 2: return c->Bamra & 0xFFFF;
    case kBcr1: return c->Bcr1 & 0xFFFF;
    case kDvcr: return c->Dvcr >> 16;
    case kDvcr + 2: return c->Dvcr & 0xFFFF;
    case kVcrdiv: return c->Vcrdiv >> 16;
    case kVcrdiv + 2: return c->Vcrdiv & 0xFFFF;
    case kVcrdma0: return c->Vcrdma0 >> 16;
    case kVcrdma0 + 2: return c->Vcrdma0 & 0xFFFF;
    case kVcrdma1: return c->Vcrdma1 >> 16;
    case kVcrdma1 + 2: return c->Vcrdma1 & 0xFFFF;
    default: return ImageWord(c, off);
  }
}

uint32_t Sh2IoReadLong(uint32_t a, Sh2Context* c) {
  if (Unmapped(a)) return 0;
  uint32_t off = a & 0x1FC;
  switch (off) {
    case kBara: return c->Bara;
    case kBamra: return c->Bamra;
    case kBcr1: return c->Bcr1 & 0xFFFF;
    case kDvsr: return c->Dvsr;
    // Divide32 leaves its quotient in Dvdntl, so this address reads back the result and not the
    // dividend written to it.
    case kDvdnt: return c->Dvdntl;
    case kDvcr: return c->Dvcr;
    case kVcrdiv: return c->Vcrdiv;
    case kDvdnth: case kDvdnth2: return c->Dvdnth;
    case kDvdntl: case kDvdntl2: return c->Dvdntl;
    case kSar0: return c->Sar0;
    case kDar0: return c->Dar0;
    case kTcr0: return c->Tcr0;
    case kChcr0: return c->Chcr0;
    case kSar1: return c->Sar1;
    case kDar1: return c->Dar1;
    case kTcr1: return c->Tcr1;
    case kChcr1: return c->Chcr1;
    case kVcrdma0: return c->Vcrdma0;
    case kVcrdma1: return c->Vcrdma1;
    case kDmaor: return c->Dmaor;
    default: return ImageLong(c, off);
  }
}

void Sh2IoWriteByte(uint32_t a, uint32_t d, Sh2Context* c) {
  if (Unmapped(a)) return;
  uint32_t off = a & 0x1FF;
  d &= 0xFF;
  // The image is updated for every mapped write, even where a live field exists, since FrtRequest
  // and the default read cases depend on it.
  c->IoRegisters[off] = static_cast<uint8_t>(d);
  switch (off) {
    case kTier: c->Tier = static_cast<uint8_t>(d & 0x8E); break;
    // Flags in bits 1 to 7 are cleared by writing 0 and cannot be set; bit 0 is an ordinary bit.
    // From 0x0A, writing 0xF7 leaves 0x03.
    case kFtcsr: c->Ftcsr = static_cast<uint8_t>((c->Ftcsr & d & 0xFE) | (d & 0x01)); break;
    case kFrcH: c->Frc = (c->Frc & ~0xFF0000u) | (d << 16); break;
    case kFrcL: c->Frc = (c->Frc & ~0x00FF00u) | (d << 8); break;
    case kOcrH: {
      uint32_t& r = (c->Tocr & 0x10) ? c->Ocrb : c->Ocra;
      r = (r & ~0xFF0000u) | (d << 16);
      break;
    }
    case kOcrL: {
      uint32_t& r = (c->Tocr & 0x10) ? c->Ocrb : c->Ocra;
      r = (r & ~0x00FF00u) | (d << 8);
      break;
    }
    case kTcr:
      c->Tcr = static_cast<uint8_t>(d);
      c->FrtShift = c->FrtShiftTable[d & 3];
      break;
    case kTocr: c->Tocr = static_cast<uint8_t>(d); break;
    case kIpra:
      c->DivuLevel = (d >> 4) & 15;
      c->DmacLevel = d & 15;
      break;
    case kIpra + 1: c->WdtLevel = (d >> 4) & 15; break;
    case kVcrwdt: c->WdtVector = d & 0x7F; break;
    default: break;
  }
}

void Sh2IoWriteWord(uint32_t a, uint32_t d, Sh2Context* c) {
  if (Unmapped(a)) return;
  uint32_t off = a & 0x1FE;
  d &= 0xFFFF;
  c->IoRegisters[off] = static_cast<uint8_t>(d >> 8);
  c->IoRegisters[off + 1] = static_cast<uint8_t>(d);
  uint32_t low = d & 0xFF, high = d >> 8;
  switch (off) {
    case kWtcsr:
      // The high byte chooses the target. 0xA502 sets the control to 2 and the shift to 9, while
      // 0x5A80 loads count 0x80 with a zero fraction.
      if (high == 0xA5) {
        c->Wtcsr = static_cast<uint8_t>(low);
        c->WdtShift = c->WdtShiftTable[low & 7];
      } else {
        c->Wtcnt = low << 16;
      }
      break;
    case kRstcsrW:
      // 0x5A writes bits 5 and 6 and keeps the overflow flag; any other high byte can only clear
      // that flag. From 0x80, 0x5A60 gives 0xE0, then 0xA500 gives 0x60.
      if (high == 0x5A)
        c->Rstcsr = static_cast<uint8_t>((c->Rstcsr & 0x80) | (low & 0x60));
      else if (!(low & 0x80))
        c->Rstcsr &= 0x7F;
      break;
    case kIpra:
      c->DivuLevel = (d >> 12) & 15;
      c->DmacLevel = (d >> 8) & 15;
      c->WdtLevel = (d >> 4) & 15;
      break;
    // The register is the byte at the even address, so it arrives in the word's high half.
    case kVcrwdt: c->WdtVector = high & 0x7F; break;
    case kBara: c->Bara = SetHalf(c->Bara, true, d); break;
    case kBara + 2: c->Bara = SetHalf(c->Bara, false, d); break;
    case kBamra: c->Bamra = SetHalf(c->Bamra, true, d); break;
    case kBamra + 2: c->Bamra = SetHalf(c->Bamra, false, d); break;
    // Only the bits in 0x1FF7 are writable, and bit 15 is kept: a slave at 0x83F0 written with
    // 0xFFFF ends at 0x9FF7.
    case kBcr1: c->Bcr1 = (d & 0x1FF7) | (c->Bcr1 & 0x8000); break;
    case kDvcr: c->Dvcr = SetHalf(c->Dvcr, true, d); break;
    case kDvcr + 2: c->Dvcr = SetHalf(c->Dvcr, false, d); break;
    case kVcrdiv: c->Vcrdiv = SetHalf(c->Vcrdiv, true, d); break;
    case kVcrdiv + 2: c->Vcrdiv = SetHalf(c->Vcrdiv, false, d); break;
    case kVcrdma0: c->Vcrdma0 = SetHalf(c->Vcrdma0, true, d); break;
    case kVcrdma0 + 2: c->Vcrdma0 = SetHalf(c->Vcrdma0, false, d); break;
    case kVcrdma1: c->Vcrdma1 = SetHalf(c->Vcrdma1, true, d); break;
    case kVcrdma1 + 2: c->Vcrdma1 = SetHalf(c->Vcrdma1, false, d); break;
    default: break;
  }
}

void Sh2IoWriteLong(uint32_t a, uint32_t d, Sh2Context* c) {
  if (Unmapped(a)) return;
  uint32_t off = a & 0x1FC;
  c->IoRegisters[off] = static_cast<uint8_t>(d >> 24);
  c->IoRegisters[off + 1] = static_cast<uint8_t>(d >> 16);
  c->IoRegisters[off + 2] = static_cast<uint8_t>(d >> 8);
  c->IoRegisters[off + 3] = static_cast<uint8_t>(d);
  // Some of these writes are commands: kDvdnt and kDvdntl divide at once, and the channel control
  // and kDmaor cases can run entire DMA transfers before returning. Operands, addresses and counts
  // must therefore be written first.
  switch (off) {
    case kBara: c->Bara = d; break;
    case kBamra: c->Bamra = d; break;
    case kBcr1: c->Bcr1 = (d & 0x1FF7) | (c->Bcr1 & 0x8000); break;
    case kDvsr: c->Dvsr = d; break;
    case kDvdnt: Divide32(c, d); break;
    case kDvcr: c->Dvcr = d; break;
    case kVcrdiv: c->Vcrdiv = d; break;
    case kDvdnth: case kDvdnth2: c->Dvdnth = d; break;
    case kDvdntl: case kDvdntl2: Divide64(c, d); break;
    case kSar0: c->Sar0 = d; break;
    case kDar0: c->Dar0 = d; break;
    case kTcr0: c->Tcr0 = d & 0xFFFFFF; break;
    case kChcr0: DmaControlWrite(c, 0, d); break;
    case kSar1: c->Sar1 = d; break;
    case kDar1: c->Dar1 = d; break;
    case kTcr1: c->Tcr1 = d & 0xFFFFFF; break;
    case kChcr1: DmaControlWrite(c, 1, d); break;
    case kVcrdma0: c->Vcrdma0 = d; break;
    case kVcrdma1: c->Vcrdma1 = d; break;
    case kDmaor: DmaorWrite(c, d); break;
    default: break;
  }
}
