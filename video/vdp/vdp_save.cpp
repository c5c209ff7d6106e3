// The VDP's groups of the state block: the command words as the control port
// saw them, the registers (low bytes, then the whole register and command
// blocks), the colour, scroll and pattern memories, the status and line
// counters and the H-counter table.
#include <algorithm>
#include <cstdint>

#include "core/state_layout.h"
#include "video/vdp/vdp.h"
#include "video/vdp/vdp_internal.h"

namespace sl = state_layout;

namespace {

uint32_t* RegisterField(uint32_t r) { return &Vdp.Set1 + r; }
static_assert(offsetof(VdpState, DMA_Src_Adr_H) == 23 * 4);

// What each stored register keeps (register 7 keeps the colour index only).
uint32_t RegisterMask(uint32_t r) { return r == 7 ? 0x3Fu : 0xFFu; }

}  // namespace

void VdpStateFields(StateIo& io) {
  const bool saving = io.Saving();
  if (saving) {
    // Registers 19-23 follow the DMA as it runs; the block holds their
    // current values (this is the one thing building a block changes).
    VdpSetRegister(19, Vdp.DMA_Length & 0xFF);
    VdpSetRegister(20, (Vdp.DMA_Length >> 8) & 0xFF);
    VdpSetRegister(21, Vdp.DMA_Address & 0xFF);
    VdpSetRegister(22, (Vdp.DMA_Address >> 8) & 0xFF);
    const uint32_t length = Vdp.DMA_Length, address = Vdp.DMA_Address;
    VdpSetRegister(23, (Vdp.DMA_Mode & 0xC0) | ((Vdp.DMA_Address >> 16) & 0xFF));
    Vdp.DMA_Length = length;  // the register writes above only restate them
    Vdp.DMA_Address = address;
  }

  // The command words as the control port saw them (the command block below
  // holds them again and wins: saved commands are restored, never replayed).
  VdpState c = Vdp;
  io.Seek(sl::kVdpCommand);
  io.Field(c.Data);
  io.Field<1>(c.Flag);
  io.Out<1>(uint8_t{(c.DMA & 4) ? uint8_t{1} : uint8_t{0}});
  io.Field<2>(c.Access);
  io.Field<2>(c.Address);

  // Registers 0-23, low bytes: written through the register interface so
  // that every table base and size follows.
  uint8_t low[24];
  for (uint32_t r = 0; r < 24; ++r) low[r] = static_cast<uint8_t>(*RegisterField(r));
  io.Seek(sl::kVdpRegisterBytes);
  io.Array(low);

  // The colour and scroll memories: low bytes of the first 128 words of the
  // colour block, then the 40 scroll words (the whole block follows below).
  uint8_t cramLow[128];
  const uint16_t* words = reinterpret_cast<const uint16_t*>(&CramVsram);
  for (int i = 0; i < 128; ++i) cramLow[i] = static_cast<uint8_t>(words[i]);
  io.Seek(sl::kCramBytes);
  io.Array(cramLow);
  uint16_t vsram[40];
  std::copy_n(CramVsram.Vsram, 40, vsram);
  io.Seek(sl::kVsram);
  io.Array(vsram);

  // VRAM in the VDP's byte order (loaded straight into place: every value
  // of every byte is allowed).
  io.Seek(sl::kVram);
  io.SwappedWords(Vram, kVramSize);

  io.Seek(sl::kVdpStatus);
  io.Masked(c.Status, 0xFFFFu);
  io.Masked(c.Int_Pending, 0x0Cu);
  io.Clamped(c.Line_Num, 0u, 312u);
  io.Clamped(c.Lines_Total, 0u, 312u);
  io.Clamped(c.Lines_Visible, 0u, 240u);
  io.Clamped(c.DMA_Left, 0u, 0x20000u);
  io.Masked(c.DMA_Type, 3u);
  io.Seek(sl::kSpriteDirty);
  io.Field(c.SpriteDirty);

  // The whole 512-byte colour and scroll block, as 16-bit words.
  VdpColorScrollBlock block = CramVsram;
  io.Seek(sl::kColorScrollBlock);
  io.Array(block.Cram);
  io.Array(block.Reserved1);
  io.Array(block.Vsram);
  io.Array(block.Reserved2);

  uint8_t hTable[512][2];
  std::copy_n(&HCounterTable[0][0], 1024, &hTable[0][0]);
  io.Seek(sl::kHCounterTable);
  io.Bytes(hTable, sizeof hTable);

  // The register block (registers as 32-bit words, the DMA length and
  // source) and the command block.
  uint32_t regs[24];
  for (uint32_t r = 0; r < 24; ++r) regs[r] = *RegisterField(r);
  io.Seek(sl::kVdpRegisterBlock);
  io.Array(regs);
  io.Masked(c.DMA_Length, 0xFFFFu);
  io.Masked(c.DMA_Address, 0x7FFFFFu);
  io.Seek(sl::kVdpCommandBlock);
  io.Masked(c.Flag, 1u);
  io.Field(c.Data);
  io.Field(c.Write);
  io.Masked(c.Access, 0xFFu);
  io.Masked(c.Address, 0xFFFFu);
  io.Masked(c.DMA_Mode, 0xC0u);
  io.Masked(c.DMA, 0xFFu);

  if (!io.Loading() || !io.Ok()) return;
  for (uint32_t r = 0; r < 24; ++r) VdpSetRegister(r, low[r]);
  for (uint32_t r = 0; r < 24; ++r) {
    VdpSetRegister(r, regs[r] & 0xFF);
    *RegisterField(r) = regs[r] & RegisterMask(r);
  }
  Vdp.DMA_Length = c.DMA_Length;
  Vdp.DMA_Address = c.DMA_Address;
  Vdp.Flag = c.Flag, Vdp.Data = c.Data, Vdp.Write = c.Write, Vdp.Access = c.Access;
  Vdp.Address = c.Address, Vdp.DMA_Mode = c.DMA_Mode, Vdp.DMA = c.DMA;
  Vdp.Status = c.Status, Vdp.Int_Pending = c.Int_Pending;
  Vdp.Line_Num = c.Line_Num, Vdp.Lines_Total = c.Lines_Total, Vdp.Lines_Visible = c.Lines_Visible;
  Vdp.DMA_Left = c.DMA_Left, Vdp.DMA_Type = c.DMA_Type;
  Vdp.SpriteDirty = c.SpriteDirty;
  CramVsram = block;
  std::copy_n(&hTable[0][0], 1024, &HCounterTable[0][0]);
  ++HCounterTableEpoch;
  Vdp.CramDirty = 1;  // the palette is converted again from the loaded colours
  VdpLineCacheForget();
}
