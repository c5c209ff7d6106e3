// The 32X VDP: registers, palette, the fill engine, the frame-buffer swap,
// the clear and the debug frame.
#include <cstring>

#include "core/outside_writes.h"
#include "mars/mars.h"
#include "video/vdp/color_tables.h"
#include "video/vdp/vdp.h"

// Register writes, from the SH-2 side or not, end in the same byte and word handlers, which work
// on one register record. The SH-2 entry points only add a cycle charge and a byte image of what
// was written. Writing the fill data word runs the whole fill at once, and a frame-buffer control
// write takes effect at once or is held back, depending on mode and blanking. The debug frame
// draws from these same buffers, the mode and the palette.
Vdp32xRegisterRecord Vdp32xRegisters;
uint16_t MarsFrameBuffers[2][kMarsFrameBufferWords];
MarsPaletteRecord MarsPalette;

namespace {
Vdp32xRegisterRecord& V = Vdp32xRegisters;

// Flips bit 1 before returning the word, so a program that polls the register sees the bit change:
// a low byte of 0 reads as 2, then as 0 again.
uint32_t FbControlWordToggled() {
  V.FbControlLow ^= 2;
  return static_cast<uint32_t>(V.FbControlHigh) << 8 | V.FbControlLow;
}
}  // namespace

void MarsPaletteWrite(uint32_t entry, uint32_t raw) {
  entry &= 0xFF;
  raw &= 0xFFFF;
  MarsPalette.Raw[entry] = static_cast<uint16_t>(raw);
  MarsPalette.Host16[entry] = MarsColorTable16[raw];
  MarsPalette.Host32[entry] = MarsColorTable32[raw];
}

// Derives both host colours again from the raw words, for when the colour tables have changed.
void MarsPaletteRefresh() {
  for (uint32_t i = 0; i < 256; ++i) MarsPaletteWrite(i, MarsPalette.Raw[i]);
}

uint32_t Vdp32xReadByte(uint32_t offset) {
  switch (offset & 0xF) {
    case 0x0: return V.TvStandard;
    case 0x1: return V.Mode;
    case 0x3: return V.Shift;
    case 0x5: return V.FillLength;
    case 0x6: return V.FillAddress >> 8;
    case 0x7: return V.FillAddress & 0xFF;
    case 0x8: return V.FillData >> 8;
    case 0x9: return V.FillData & 0xFF;
    case 0xA: return V.FbControlHigh;
    case 0xB: return FbControlWordToggled() & 0xFF;
    default: return 0;
  }
}

uint32_t Vdp32xReadWord(uint32_t offset) {
  switch (offset & 0xE) {
    case 0x0: return static_cast<uint32_t>(V.TvStandard) << 8 | V.Mode;
    case 0x2: return V.Shift;
    case 0x4: return V.FillLength;
    case 0x6: return V.FillAddress;
    case 0x8: return V.FillData;
    case 0xA: return FbControlWordToggled();
    default: return 0;
  }
}

// Leaves bit 1 of the control word as it is, so looking does not alter what the program reads
// next; reads of the other registers change nothing.
uint32_t Vdp32xPeekWord(uint32_t offset) {
  if ((offset & 0xE) == 0xA) return static_cast<uint32_t>(V.FbControlHigh) << 8 | V.FbControlLow;
  return Vdp32xReadWord(offset);
}

// Byte writes to the fill address and data are dropped, so only a word write can start a fill.
void Vdp32xWriteByte(uint32_t offset, uint32_t data) {
  data &= 0xFF;
  switch (offset & 0xF) {
    case 0x1: V.Mode = static_cast<uint8_t>(data); break;
    case 0x3: V.Shift = static_cast<uint8_t>(data); break;
    case 0x5: V.FillLength = static_cast<uint8_t>(data); break;
    case 0xB: Vdp32xWriteFbControl(data); break;
    default: break;
  }
}

void Vdp32xWriteWord(uint32_t offset, uint32_t data) {
  data &= 0xFFFF;
  switch (offset & 0xE) {
    case 0x0: V.Mode = static_cast<uint8_t>(data); break;
    case 0x2: V.Shift = static_cast<uint8_t>(data); break;
    case 0x4: V.FillLength = static_cast<uint8_t>(data); break;
    case 0x6: V.FillAddress = static_cast<uint16_t>(data); break;
    case 0x8:
      // The fill takes its value from the record, so the data must be stored first.
      V.FillData = static_cast<uint16_t>(data);
      Vdp32xAutoFill();
      break;
    case 0xA: Vdp32xWriteFbControl(data & 0xFF); break;
    default: break;
  }
}

uint32_t Vdp32xRegReadByte(Sh2Context* ctx, uint32_t address) {
  ctx->CycleCounter -= 3;
  return Vdp32xReadByte(address);
}
uint32_t Vdp32xRegReadWord(Sh2Context* ctx, uint32_t address) {
  ctx->CycleCounter -= 5;
  return Vdp32xReadWord(address);
}
void Vdp32xRegWriteByte(Sh2Context* ctx, uint32_t address, uint32_t data) {
  ctx->CycleCounter -= 3;
  MarsRegisters.VdpImage[address & 0xF] = static_cast<uint8_t>(data);
  Vdp32xWriteByte(address, data);
}
void Vdp32xRegWriteWord(Sh2Context* ctx, uint32_t address, uint32_t data) {
  ctx->CycleCounter -= 5;
  MarsRegisters.VdpImage[address & 0xE] = static_cast<uint8_t>(data >> 8);
  MarsRegisters.VdpImage[(address & 0xE) + 1] = static_cast<uint8_t>(data);
  Vdp32xWriteWord(address, data);
}

// Writes length + 1 words into the buffer that bit 0 of the control register does not select,
// wrapping inside one 256-word block. Address 0x12FE with length 3 fills 0x12FE, 0x12FF, 0x1200
// and 0x1201 and leaves the address at 0x1202, where the next fill goes on.
void Vdp32xAutoFill() {
  uint16_t* buffer = MarsFrameBuffers[(V.FbControlLow & 1) ^ 1];
  const uint32_t a = V.FillAddress, block = a & 0xFF00, length = V.FillLength;
  for (uint32_t k = 0; k <= length; ++k) buffer[block + ((a + k) & 0xFF)] = V.FillData;
  V.FillAddress = static_cast<uint16_t>(block + ((a + length + 1) & 0xFF));
}

// PendingFs takes the value in either case; the visible register follows only with mode bits 0-1
// at zero or during blanking. The access maps are updated after the register holds its new value.
void Vdp32xWriteFbControl(uint32_t value) {
  V.PendingFs = static_cast<uint8_t>(value);
  if ((V.Mode & 3) == 0 || (V.FbControlHigh & kVblk)) {
    V.FbControlLow = static_cast<uint8_t>(value);
    Update32xAccessMaps();
  }
}

void Vdp32xClear() {
  std::memset(MarsFrameBuffers, 0, sizeof MarsFrameBuffers);
  V = Vdp32xRegisterRecord{};
}

void Vdp32xDrawDebugFrame(uint32_t n) {
  MachineWrittenOutside(MachineMemory::kFrameBuffer);
  const uint16_t* b = MarsFrameBuffers[n & 1];
  if ((V.Mode & 3) == 0) return;
  const bool wide = ColorDepth32 != 0;
  auto put = [&](uint32_t line, uint32_t x, uint32_t raw, bool direct) {
    const uint32_t at = line * kLineBufferWidth + 8 + x;
    if (wide)
      FrameBuffer32[at] = direct ? MarsColorTable32[raw] : MarsPalette.Host32[raw & 0xFF];
    else
      FrameBuffer16[at] = direct ? MarsColorTable16[raw] : MarsPalette.Host16[raw & 0xFF];
  };
  for (uint32_t line = 0; line < 220; ++line) {
    // The first words of a buffer are a line table: each gives the word address where that line's
    // pixels start.
    uint32_t w = b[line];
    switch (V.Mode & 3) {
      case 1:
        for (uint32_t k = 0; k < 160; ++k, ++w) {
          const uint32_t v = b[w & 0xFFFF];
          put(line, 2 * k, v >> 8, false);
          put(line, 2 * k + 1, v & 0xFF, false);
        }
        break;
      case 2:
        for (uint32_t x = 0; x < 320; ++x, ++w) put(line, x, b[w & 0xFFFF], true);
        break;
      case 3: {
        uint32_t x = 0;
        while (x < 320) {
          const uint32_t v = b[w++ & 0xFFFF];
          // A run word holds its length less one above the palette entry, so 0x0305 draws four
          // pixels of entry 5. The check on x cuts a run at the right edge.
          for (uint32_t r = (v >> 8) + 1; r > 0 && x < 320; --r) put(line, x++, v & 0xFF, false);
        }
        break;
      }
      default: break;
    }
  }
  for (uint32_t e = 0; e < 256; ++e) {
    const uint32_t line = e < 128 ? 220 : 222, x = (e & 127) * 2;
    for (uint32_t dy = 0; dy < 2; ++dy)
      for (uint32_t dx = 0; dx < 2; ++dx) put(line + dy, x + dx, e, false);
  }
}
