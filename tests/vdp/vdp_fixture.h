// Helpers for the VDP tests: a freshly reset VDP driven through its ports.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "core/memory.h"
#include "core/system.h"
#include "cpu/m68k/m68k.h"
#include "video/vdp/vdp.h"
#include "video/vdp/vdp_render_parts.h"

namespace vdp_test {

// Line L of the frame buffer from the line's pixel words (as VdpDrawLine
// leaves them) through the tail, as the line cache writes a drawn line
// (columns 328-335 too, which the frame end blanks).
inline void LineToFrame(uint32_t L, bool depth32, uint16_t* line) {
  VdpFrameBufferWrittenOutside();
  vdp_parts::LineOutput(L, depth32, line, kLineBufferWidth);
}

// Command codes (CD5-CD0).
constexpr uint32_t kVramRead = 0x00, kVramWrite = 0x01, kCramWrite = 0x03, kVsramRead = 0x04,
                   kVsramWrite = 0x05, kCramRead = 0x08;

inline void WriteReg(uint32_t reg, uint32_t value) {
  VdpWriteControl(0x8000 | ((reg & 0x1F) << 8) | (value & 0xFF));
}
inline uint32_t FirstWord(uint32_t code, uint32_t address) {
  return ((code & 3) << 14) | (address & 0x3FFF);
}
inline uint32_t SecondWord(uint32_t code, uint32_t address) {
  return ((code >> 2) << 4) | ((address >> 14) & 3);
}
inline void Command(uint32_t code, uint32_t address) {
  VdpWriteControl(FirstWord(code, address));
  VdpWriteControl(SecondWord(code, address));
}
// The VDP byte at address a.
inline uint32_t VByte(uint32_t a) { return Vram[(a & 0xFFFF) ^ 1]; }
inline void SetVByte(uint32_t a, uint32_t v) { Vram[(a & 0xFFFF) ^ 1] = static_cast<uint8_t>(v); }
inline void SetVWord(uint32_t a, uint32_t v) {
  SetVByte(a, v >> 8);
  SetVByte(a + 1, v);
}
inline uint32_t VWord(uint32_t a) { return (VByte(a) << 8) | VByte(a + 1); }
// Writes words to VRAM through the data port.
inline void PokeVram(uint32_t address, std::initializer_list<uint32_t> words) {
  WriteReg(15, 2);
  Command(kVramWrite, address);
  for (uint32_t w : words) VdpWriteDataWord(w);
}

inline uint8_t& IrqByte() { return M68kMainInterruptByte(); }

// Starts every test from a reset VDP on an NTSC console with the default
// renderer switches and no ROM.
class VdpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Vdp = VdpState{};
    Vdp.Lines_Total = 262;
    Vdp.Lines_Visible = 224;
    Vdp.Line_Num = 0;
    VdpReset();
    // What a reset keeps, so that no test sees another's leftovers.
    VdpSetRegister(23, 0);
    std::memset(&CramVsram, 0, sizeof CramVsram);
    VdpRenderOptions = VdpRenderOptionsRecord{};
    VdpCdSources = VdpCdSourcesRecord{};
    IrqByte() = 0;
    RomSize = 0;
    SystemFlags.CdStarted = 0;
    SystemFlags.RenderPending = 1;
    LineTiming.CyclesPerLine68k = 488;
    LineTiming.Target68k = 488;
    M68kTakeOdometer();
  }
};

}  // namespace vdp_test
