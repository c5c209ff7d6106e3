// The VDP's data, control and status ports.
#include <initializer_list>

#include "video/vdp/vdp.h"
#include "video/vdp/vdp_internal.h"

namespace {

// Turns control port words into an address and an access number, then routes data port reads and
// writes through them. A command takes two words: Vdp.Flag marks that the first has arrived, and
// the second word or a data port access clears it. The six-bit code from both words indexes
// kAccess, whose access number picks a handler from kReadTable or kWriteTable. The memory handlers
// end by stepping Vdp.Address, so a run of accesses needs one command.
struct AccessEntry {
  uint8_t access;
  uint8_t dma;
};

// Codes not set here stay 0, 0: no DMA, and an access number that leads to the NoAccess handlers.
constexpr auto MakeAccessTable() {
  struct Table {
    AccessEntry e[64];
  } t{};
  auto set = [&t](uint32_t code, uint8_t access, uint8_t dma) { t.e[code] = {access, dma}; };
  for (uint32_t c : {0x00u, 0x10u, 0x20u}) set(c, 5, 0);  // VRAM read
  for (uint32_t c : {0x01u, 0x11u}) set(c, 9, 0);         // VRAM write
  for (uint32_t c : {0x03u, 0x13u}) set(c, 10, 0);        // CRAM write
  for (uint32_t c : {0x04u, 0x14u, 0x24u}) set(c, 7, 0);  // VSRAM read
  for (uint32_t c : {0x05u, 0x15u}) set(c, 11, 0);        // VSRAM write
  for (uint32_t c : {0x08u, 0x18u, 0x28u}) set(c, 6, 0);  // CRAM read
  set(0x21, 9, 5);                                        // VRAM write with DMA (fill allowed)
  set(0x23, 10, 2);                                       // CRAM write with DMA
  set(0x25, 11, 3);                                       // VSRAM write with DMA
  set(0x30, 0, 8);                                        // copy only
  set(0x31, 0, 1);
  set(0x33, 0, 2);
  set(0x35, 0, 3);
  return t;
}
constexpr auto kAccess = MakeAccessTable();

void AdvanceAddress() { Vdp.Address = (Vdp.Address + Vdp.Auto_Inc) & 0xFFFF; }

// The address stays where it is, unlike in the other handlers.
uint32_t NoAccessRead() { return 0; }
void NoAccessWrite(uint32_t) {}

uint32_t ReadVram() {
  const uint32_t w = VramWord(Vdp.Address);
  AdvanceAddress();
  return w;
}
uint32_t ReadCram() {
  const uint32_t w = CramVsram.Cram[(Vdp.Address & 0x7E) >> 1];
  AdvanceAddress();
  return w;
}
uint32_t ReadVsram() {
  const uint32_t w = CramVsram.Vsram[(Vdp.Address & 0x7E) >> 1];
  AdvanceAddress();
  return w;
}
void WriteVram(uint32_t v) {
  // Bit 0 makes VdpSpriteListUpkeep rebuild the whole list, which also covers a pending X-only
  // update.
  Vdp.SpriteDirty = 1;
  // At an odd address the bytes swap: 0x1234 is passed on as 0x3412.
  if (Vdp.Address & 1) v = ((v & 0xFF) << 8) | ((v >> 8) & 0xFF);
  VramSetWord(Vdp.Address, v);
  AdvanceAddress();
}
void WriteCram(uint32_t v) {
  Vdp.CramDirty = 1;
  uint16_t& c = CramVsram.Cram[(Vdp.Address & 0x7E) >> 1];
  // Compared before the store, so rewriting the same value adds nothing to the count.
  VdpStateChanges += c != static_cast<uint16_t>(v);
  c = static_cast<uint16_t>(v);
  AdvanceAddress();
}
void WriteVsram(uint32_t v) {
  uint16_t& s = CramVsram.Vsram[(Vdp.Address & 0x7E) >> 1];
  VdpStateChanges += s != static_cast<uint16_t>(v);
  s = static_cast<uint16_t>(v);
  AdvanceAddress();
}

using ReadHandler = uint32_t (*)();
using WriteHandler = void (*)(uint32_t);
constexpr ReadHandler kReadTable[16] = {NoAccessRead, NoAccessRead, NoAccessRead, NoAccessRead,
                                        NoAccessRead, ReadVram,     ReadCram,     ReadVsram,
                                        NoAccessRead, NoAccessRead, NoAccessRead, NoAccessRead,
                                        NoAccessRead, NoAccessRead, NoAccessRead, NoAccessRead};
constexpr WriteHandler kWriteTable[16] = {
    NoAccessWrite, NoAccessWrite, NoAccessWrite, NoAccessWrite, NoAccessWrite, NoAccessWrite,
    NoAccessWrite, NoAccessWrite, NoAccessWrite, WriteVram,     WriteCram,     WriteVsram,
    NoAccessWrite, NoAccessWrite, NoAccessWrite, NoAccessWrite};

void WriteData(uint32_t v) {
  Vdp.Flag = 0;
  // While this bit is set the word goes to the fill and the access handler does not run.
  if (Vdp.DMA & 4) {
    VdpFillVram(v);
    return;
  }
  kWriteTable[Vdp.Access & 15](v);
}

}  // namespace

void VdpWriteControl(uint32_t data) {
  const uint32_t w = data & 0xFFFF;
  if (Vdp.Flag & 1) {
    Vdp.Data = (Vdp.Data & 0xFFFF) | (w << 16);
    Vdp.Address = (Vdp.Data & 0x3FFF) | ((w & 3) << 14);
    // For example 0x5000 then 0x0082 gives address 0x9000 and code 0x21: access 9, DMA 5.
    const uint32_t code = (((w >> 4) & 0xF) << 2) | ((Vdp.Data >> 14) & 3);
    Vdp.Flag = 0;
    Vdp.Access = kAccess.e[code].access;
    if (kAccess.e[code].dma) VdpStartDma(kAccess.e[code].dma);
    return;
  }
  // Tested only when no first word is pending; otherwise such a word is taken as the second half.
  if ((w & 0xC000) == 0x8000) {
    Vdp.Access = 5;
    Vdp.Address = 0;
    VdpSetRegister((w >> 8) & 0x1F, w & 0xFF);
    return;
  }
  Vdp.Data = (Vdp.Data & 0xFFFF0000u) | w;
  Vdp.Flag = 1;
  // The top two address bits come from the previous second word, so a data access after one word
  // already has a full address. DMA waits for the second word.
  Vdp.Address = (w & 0x3FFF) | (((Vdp.Data >> 16) & 3) << 14);
  const uint32_t code = (((Vdp.Data >> 20) & 0xF) << 2) | (w >> 14);
  Vdp.Access = kAccess.e[code].access;
}

uint32_t VdpReadData() {
  Vdp.Flag = 0;
  return kReadTable[Vdp.Access & 15]() & 0xFFFF;
}

void VdpWriteDataWord(uint32_t data) { WriteData(data & 0xFFFF); }

// The byte fills both halves, 0xAB becoming 0xABAB, so an odd address changes nothing.
void VdpWriteDataByte(uint32_t data) { WriteData((data & 0xFF) * 0x0101); }

// With the display off VBlank is reported but not stored.
uint32_t VdpPeekStatus() {
  uint32_t s = Vdp.Status;
  if (!Vdp.DisplayEnabled()) s |= kVdpStatusVBlank;
  return s & 0xFFFF;
}

uint32_t VdpReadStatus() {
  const uint32_t result = VdpPeekStatus();
  uint32_t s = Vdp.Status ^ 0xFF00;
  s &= ~(kVdpStatusCollision | kVdpStatusOverflow);
  // This tests the stored VBlank bit, not the one reported while the display is off.
  if (!(s & kVdpStatusVBlank)) s &= ~kVdpStatusVIntHappened;
  Vdp.Status = s;
  return result;
}
