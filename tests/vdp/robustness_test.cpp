// Untrusted contents (a loaded state, a ROM's port traffic) never drive an
// access outside the VDP's tables: the pictures stay in range and the
// DMA sources stay as they were.
#include <algorithm>
#include <random>
#include <set>

#include "render_fixture.h"

namespace vdp_test {
namespace {

class VdpRobustness : public VdpScene {};

TEST_F(VdpRobustness, RandomStatesPortsAndFrames) {
  std::mt19937 rng(20261226);
  auto any = [&rng] { return static_cast<uint32_t>(rng()); };
  RomSize = 0x10000;
  for (int round = 0; round < 60; ++round) {
    for (auto& b : Vram) b = static_cast<uint8_t>(any());
    for (auto& w : CramVsram.Cram) w = static_cast<uint16_t>(any());
    for (auto& w : CramVsram.Vsram) w = static_cast<uint16_t>(any());
    // What a state file brings: raw register fields, then every register
    // written with its loaded value, and the command block and single fields
    // as they come.
    uint32_t* regs = &Vdp.Set1;
    for (int r = 0; r < 26; ++r) regs[r] = any();
    for (uint32_t r = 0; r < 24; ++r) VdpSetRegister(r, regs[r]);
    Vdp.Flag = any(), Vdp.Data = any(), Vdp.Write = any(), Vdp.Access = any();
    Vdp.Address = any(), Vdp.DMA_Mode = any(), Vdp.DMA = any();
    Vdp.DMA_Left = any(), Vdp.DMA_Type = any(), Vdp.Status = any(), Vdp.Int_Pending = any();
    Vdp.Line_Num = any(), Vdp.Lines_Visible = any() % 512, Vdp.SpriteDirty = any();
    VdpRenderOptions.SpritesBoxing = any() & 1;
    VdpRenderOptions.SpriteLimit = any() & 1;
    VdpRenderOptions.AlwaysShowSprites = any() & 1;
    // Port traffic, DMA included.
    for (int i = 0; i < 200; ++i) {
      switch (any() % 8) {
        case 0:
          VdpWriteControl(any());
          break;
        case 1:
          VdpWriteDataWord(any());
          break;
        case 2:
          VdpWriteDataByte(any());
          break;
        case 3:
          VdpReadData();
          break;
        case 4:
          VdpReadStatus();
          break;
        case 5:
          VdpChargeDma();
          break;
        case 6:
          VdpReadHVCounter();
          break;
        default:
          VdpAckInterrupt();
          break;
      }
    }
    // A frame of every mode.
    Vdp.SpriteDirty = 1;
    for (uint32_t l = 0; l < 240; ++l) {
      Vdp.Line_Num = l;
      VdpRenderLine();
    }
    VdpComposeFrame32();
    VdpComposeFrame16();
    for (uint32_t l = 0; l < 240; ++l) {
      const uint16_t* px = VdpLineBuffer + LineOffsetTable[l] + 8;
      const uint32_t n = Vdp.H_Cells == 40 ? 320 : 256;
      for (uint32_t x = 0; x < n; ++x) ASSERT_LT(px[x], 0x8000) << round << " " << l << " " << x;
    }
    ASSERT_LE(VdpSpriteList.LastIndex, 79u);
    ASSERT_LE(VdpLineSprites.Count, 80u);
  }
}

TEST_F(VdpRobustness, CdSourcesAtTheEndsOfTheirMemories) {
  static uint8_t prg[0x80000], wram2m[0x40000], bank[2][0x20000];
  static uint32_t window = 0xFFFFFFFF, mode = 0;
  VdpCdSources.PrgRam = prg;
  VdpCdSources.PrgRamWindowOffset = &window;
  VdpCdSources.WordRam2M = wram2m;
  VdpCdSources.WordRam1M[0] = bank[0];
  VdpCdSources.WordRam1M[1] = bank[1];
  VdpCdSources.WordRamMode = &mode;
  SystemFlags.CdStarted = 1;
  RomSize = 0x20000;
  // DMA reads its sources and never writes them; what it reads reaches VRAM.
  std::fill(std::begin(prg), std::end(prg), 0xA5);
  std::fill(std::begin(wram2m), std::end(wram2m), 0x5A);
  std::fill(&bank[0][0], &bank[0][0] + sizeof bank, 0x3C);
  std::fill(std::begin(Vram), std::end(Vram), 0);
  WriteReg(1, 0x14);
  WriteReg(15, 2);
  WriteReg(19, 0xFF);
  WriteReg(20, 0xFF);  // 65535 words from every kind
  for (uint32_t m = 0; m < 4; ++m) {
    mode = m;
    for (uint32_t source : {0x3FFFEu, 0x23FFFEu, 0x21FFFEu, 0x200000u}) {
      WriteReg(19, 0xFF);
      WriteReg(20, 0xFF);
      WriteReg(21, (source >> 1) & 0xFF);
      WriteReg(22, (source >> 9) & 0xFF);
      WriteReg(23, (source >> 17) & 0x7F);
      Command(0x31, 0);
    }
  }
  // Broken mode words read as whatever they mask to.
  mode = 0xFFFFFFF5;
  Command(0x31, 0);
  auto all = [](const uint8_t* p, size_t n, uint8_t v) { return std::all_of(p, p + n, [v](uint8_t b) { return b == v; }); };
  EXPECT_TRUE(all(prg, sizeof prg, 0xA5));
  EXPECT_TRUE(all(wram2m, sizeof wram2m, 0x5A));
  EXPECT_TRUE(all(&bank[0][0], sizeof bank, 0x3C));
  std::set<uint8_t> seen(std::begin(Vram), std::end(Vram));
  EXPECT_TRUE(seen.count(0xA5) || seen.count(0x5A) || seen.count(0x3C)) << "no source byte reached VRAM";
}

}  // namespace
}  // namespace vdp_test
