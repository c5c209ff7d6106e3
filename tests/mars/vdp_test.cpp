// The 32X VDP: fill, the frame-buffer swap, FEN, the palette; the bitmap
// line modes and the composition with the console picture.
#include "machine_fixture.h"
#include "video/vdp/vdp_32x.h"
#include "video/vdp/vdp_render.h"

#include <algorithm>
#include <random>
#include <vector>

namespace {

// These tests work the 32X VDP through its 68000 registers from 0xA15180 and its SH2 registers
// from 0x20004100, then check line rendering and composition on buffers they fill directly. Pixels
// go from MarsFrameBuffers through VdpRender32xLayerLine into MarsLayerBuffer, and
// VdpComposeFrameWith32x32 merges that layer with VdpLineBuffer into FrameBuffer32.
// MarsRegisters.Fm says which side owns the VDP: 0 for the 68000, 0x80 for the SH2s.
// VdpRenderOptions and VdpSimdLevel are globals, so a test that changes them puts them back at its
// end.
class VdpTest : public MarsMachine {};

TEST_F(VdpTest, FillStaysInItsBlock) {
  struct Case {
    uint16_t address;
    uint8_t length;
    uint16_t first, last, next;  // filled run (may wrap in the block), next address
  };
  // A fill writes length + 1 words and only the low byte of the address counts up. From 0x12F0
  // with length 0x1F, 16 words reach 0x12FF, the other 16 go to 0x1200-0x120F, and the address
  // register is left at 0x1210. Length 0xFF covers the whole block and ends on the address it
  // began with.
  const Case cases[] = {
      {0x12F0, 0x1F, 0x12F0, 0x120F, 0x1210},
      {0x3400, 0x00, 0x3400, 0x3400, 0x3401},
      {0x5655, 0xFF, 0x5600, 0x56FF, 0x5655},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    Vdp32xClear();
    M68kPutWord(0xA15184, c.length);
    M68kPutWord(0xA15186, c.address);
    // The data write starts the fill, so length and address have to be in place before it.
    M68kPutWord(0xA15188, 0xABCD);
    uint32_t count = 0;
    // Counting over the whole buffer also catches words written outside the 256-word block.
    for (uint32_t w = 0; w < kMarsFrameBufferWords; ++w) count += MarsFrameBuffers[1][w] == 0xABCD;
    EXPECT_EQ(count, c.length + 1u);
    EXPECT_EQ(MarsFrameBuffers[1][c.first], 0xABCD);
    EXPECT_EQ(MarsFrameBuffers[1][c.last], 0xABCD);
    EXPECT_EQ(M68kWord(0xA15186), c.next);
    for (uint32_t w = 0; w < kMarsFrameBufferWords; ++w) EXPECT_EQ(MarsFrameBuffers[0][w], 0) << "buffer on display untouched";
  }
  // An SH2 fill with the same registers gives the same words.
  Vdp32xClear();
  MarsRegisters.Fm = 0x80;
  ShPutWord(0x20004104, 0x1F);
  ShPutWord(0x20004106, 0x12F0);
  ShPutWord(0x20004108, 0xABCD);
  EXPECT_EQ(MarsFrameBuffers[1][0x120F], 0xABCD);
  EXPECT_EQ(ShWord(0x20004106), 0x1210u);
  // Byte writes start nothing.
  Vdp32xClear();
  MarsRegisters.Fm = 0;
  for (uint32_t a = 0xA15186; a <= 0xA15189; ++a) M68kPutByte(a, 0x77);
  EXPECT_EQ(M68kWord(0xA15186), 0u);
  EXPECT_EQ(MarsFrameBuffers[1][0], 0);
}

TEST_F(VdpTest, SwapWaitsForVblankOutsideBlankMode) {
  M68kPutWord(0xA15180, 0x8001);  // packed pixel; the TV bit is not writable
  // Set directly in the register record; 0x80 here reads back as bit 15 of the mode word.
  Vdp32xRegisters.TvStandard = 0x80;
  EXPECT_EQ(M68kWord(0xA15180), 0x8001u);
  M68kPutByte(0xA1518B, 1);
  EXPECT_EQ(M68kByte(0xA1518B) & 1, 0u) << "pending until V-blank";
  // No frame runs in this test, so the V-blank flag is raised by hand and the select bit is
  // written again under it.
  Vdp32xRegisters.FbControlHigh |= kVblk;
  M68kPutByte(0xA1518B, 1);
  EXPECT_EQ(M68kByte(0xA1518B) & 1, 1u) << "in V-blank at once";
  Vdp32xRegisters.FbControlHigh = 0;
  M68kPutWord(0xA15180, 0);  // blank mode
  M68kPutByte(0xA1518B, 0);
  EXPECT_EQ(M68kByte(0xA1518B) & 1, 0u);
  MarsRegisters.Fm = 0x80;
  M68kPutByte(0xA1518B, 1);
  EXPECT_EQ(Vdp32xRegisters.FbControlLow & 1, 0) << "FM = 1: the 68000 writes nothing";
  ShPutByte(0x2000410B, 1);
  EXPECT_EQ(Vdp32xRegisters.FbControlLow & 1, 1) << "blank mode: at once";
  // Buffer 1 is now on display, so the CPU window shows buffer 0. Byte offset 0x0A in the window
  // is word 5.
  MarsFrameBuffers[0][5] = 0x9999;
  EXPECT_EQ(ShWord(0x0400000A), 0x9999u) << "and the SH2 window moved to buffer 0";
}

TEST_F(VdpTest, PaletteFormsAndByteAccess) {
  M68kPutWord(0xA15200, 0x7FFF);
  EXPECT_EQ(MarsPalette.Raw[0], 0x7FFF);
  // One palette write has to update the raw word and both host colour forms together.
  EXPECT_EQ(MarsPalette.Host16[0], MarsColorTable16[0x7FFF]);
  EXPECT_EQ(MarsPalette.Host32[0], MarsColorTable32[0x7FFF]);
  // The entry's high byte is 0x7F, yet a byte read gives 0; the byte write below is dropped as
  // well.
  EXPECT_EQ(M68kByte(0xA15200), 0u);
  M68kPutByte(0xA15202, 0x12);
  EXPECT_EQ(MarsPalette.Raw[1], 0);
  MarsRegisters.Fm = 0x80;
  // Entry 0 still holds 0x7FFF, but the 68000 reads 0 while the SH2s own the VDP.
  EXPECT_EQ(M68kWord(0xA15200), 0u);
  EXPECT_EQ(M68kWord(0xA15180), 0u);
  M68kPutWord(0xA15202, 0x1111);
  EXPECT_EQ(MarsPalette.Raw[1], 0);
}

// ---- Line modes ----------------------------------------------------------------
class LineModeTest : public MarsMachine {
 protected:
  void SetUp() override {
    MarsMachine::SetUp();
    Vdp.H_Trim = 0;
    // Every entry gets a different colour, and the odd ones carry the priority bit: entry 4 is
    // 0x000C, entry 5 is 0x800F.
    for (uint32_t i = 0; i < 256; ++i) MarsPalette.Raw[i] = static_cast<uint16_t>(i * 3 | (i & 1) << 15);
  }
  static const uint16_t* Layer(uint32_t line) { return MarsLayerBuffer + line * kLineBufferWidth; }
};

TEST_F(LineModeTest, EachModeWithPriorityAndShift) {
  uint16_t* fb = MarsFrameBuffers[0];
  fb[3] = 0x200;
  for (uint32_t k = 0; k < 400; ++k) fb[0x200 + k] = static_cast<uint16_t>(k * 0x0101 + 0x0102);
  struct Case {
    uint8_t mode, shift;
    uint32_t x;
    uint16_t expected;
  };
  const uint16_t* p = MarsPalette.Raw;
  // In mode 1 the high byte of a word is the left pixel: words 0x0102, 0x0203 give entries 1, 2,
  // 2, 3. Shift drops the first pixel, so x = 319 then takes the high byte of word 160 (0xA1A2),
  // entry 0xA1. Mode 2 shows the words themselves and ignores shift: x = 5 is 0x0607 with shift
  // on. Mode bit 0x80 flips bit 15 of the result.
  const Case cases[] = {
      {1, 0, 0, p[0x01]}, {1, 0, 1, p[0x02]}, {1, 0, 2, p[0x02]}, {1, 0, 319, p[(159 * 0x0101 + 0x0102) & 0xFF]},
      {0x81, 0, 0, static_cast<uint16_t>(p[0x01] ^ 0x8000)},
      {1, 1, 0, p[0x02]}, {1, 1, 1, p[0x02]}, {1, 1, 319, p[((160 * 0x0101 + 0x0102) >> 8) & 0xFF]},
      {2, 0, 0, 0x0102}, {2, 1, 5, 0x0607}, {0x82, 0, 0, 0x8102},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " shift " << int(c.shift) << " x " << c.x);
    Vdp32xRegisters.Mode = c.mode;
    Vdp32xRegisters.Shift = c.shift;
    VdpRender32xLayerLine(3);
    EXPECT_EQ(Layer(3)[kMarsLineFlag], 1);
    EXPECT_EQ(Layer(3)[8 + c.x], c.expected);
  }
  Vdp32xRegisters.Mode = 0;
  VdpRender32xLayerLine(3);
  EXPECT_EQ(Layer(3)[kMarsLineFlag], 0) << "blank";
}

TEST_F(LineModeTest, RunLengthCutsAtTheLineEndAndH32Narrows) {
  uint16_t* fb = MarsFrameBuffers[0];
  fb[0] = 0x100;
  // The high byte is the run length less one, so this is a single pixel of entry 7. A renderer
  // that read on past the cut would overwrite the 0x1234 marker, a value no palette entry has.
  fb[0x100] = 0xFF05;  // 256 pixels of entry 5
  fb[0x101] = 0x4006;  // 65 pixels of entry 6: cut after 64
  fb[0x102] = 0x0007;
  Vdp32xRegisters.Mode = 3;
  MarsLayerBuffer[8 + 320] = 0x1234;
  VdpRender32xLayerLine(0);
  EXPECT_EQ(Layer(0)[8 + 255], MarsPalette.Raw[5]);
  EXPECT_EQ(Layer(0)[8 + 256], MarsPalette.Raw[6]);
  EXPECT_EQ(Layer(0)[8 + 319], MarsPalette.Raw[6]);
  EXPECT_EQ(Layer(0)[8 + 320], 0x1234) << "nothing past the line";
  // A trim of 32 narrows the line from 320 to 256 pixels, still starting at index 8, so the first
  // run fills it and the second must draw nothing.
  Vdp.H_Trim = 32;
  fb[0x100] = 0xFF05;
  fb[0x101] = 0xFF06;
  MarsLayerBuffer[8 + 256] = 0x4321;
  VdpRender32xLayerLine(0);
  EXPECT_EQ(Layer(0)[8 + 255], MarsPalette.Raw[5]);
  EXPECT_EQ(Layer(0)[8 + 256], 0x4321) << "H32: 256 pixels";
}

TEST_F(LineModeTest, LineDataNearTheBufferEndWraps) {
  uint16_t* fb = MarsFrameBuffers[0];
  fb[1] = 0xFFFF;
  fb[0xFFFF] = 0x0A0B;
  fb[0] = 0x0C0D;
  Vdp32xRegisters.Mode = 2;
  VdpRender32xLayerLine(1);
  EXPECT_EQ(Layer(1)[8], 0x0A0B);
  EXPECT_EQ(Layer(1)[9], 0x0C0D);
}

// The line modes at every vector level the host has give the portable code's
// words: random frame buffer and palette, each mode with and without
// priority and shift, both widths, lines starting anywhere (near the end of
// the buffer too, where the line wraps to its start after any word).
TEST_F(LineModeTest, LineModesSameAtEveryVectorLevel) {
  std::mt19937 rng(45);
  uint16_t* fb = MarsFrameBuffers[0];
  for (uint32_t i = 0; i < 0x10000; ++i) fb[i] = static_cast<uint16_t>(rng());
  for (uint32_t i = 0; i < 256; ++i) MarsPalette.Raw[i] = static_cast<uint16_t>(rng());
  const uint16_t starts[] = {0x1000, 0x1001, 0xFFFF, 0xFFF9, 0xFF70, 0xFF63};
  // Written after the random fill, since these six words are the line table. A packed line of 320
  // pixels reads 160 words, so 0xFFFF wraps after 1 word, 0xFFF9 after 7, 0xFF70 after 144 and
  // 0xFF63 after 157, close to the line's end.
  for (int l = 0; l < 6; ++l) fb[l] = starts[l];
  for (uint32_t trim : {0u, 32u}) {
    for (uint32_t k = 0; k < 16; ++k) {
      SCOPED_TRACE(testing::Message() << "trim " << trim << " mode index " << k);
      Vdp.H_Trim = trim;
      // Bits 0-1 of k are the mode, bit 2 the priority bit and bit 3 the shift: k = 13 gives mode
      // 0x81 with shift 1.
      Vdp32xRegisters.Mode = static_cast<uint8_t>((k & 3) | ((k & 4) ? 0x80 : 0));
      Vdp32xRegisters.Shift = static_cast<uint8_t>((k >> 3) & 1);
      VdpSimdLevel = 0;
      // The same pattern goes in before every level, so a word that one level writes and another
      // leaves alone shows up as a difference.
      std::fill(MarsLayerBuffer, MarsLayerBuffer + 6 * kLineBufferWidth, 0x5A5A);
      for (uint32_t l = 0; l < 6; ++l) VdpRender32xLayerLine(l);
      const std::vector<uint16_t> portable(MarsLayerBuffer, MarsLayerBuffer + 6 * kLineBufferWidth);
      // On a host whose level is 0 this loop is empty and nothing is compared.
      for (int level = 1; level <= VdpHostSimdLevel(); ++level) {
        VdpSimdLevel = level;
        std::fill(MarsLayerBuffer, MarsLayerBuffer + 6 * kLineBufferWidth, 0x5A5A);
        for (uint32_t l = 0; l < 6; ++l) VdpRender32xLayerLine(l);
        EXPECT_TRUE(std::equal(portable.begin(), portable.end(), MarsLayerBuffer)) << "level " << level;
      }
    }
  }
  VdpSimdLevel = VdpHostSimdLevel();
}

// ---- Composition ---------------------------------------------------------------
TEST_F(LineModeTest, CompositionRules) {
  // Four pixels: console opaque or backdrop, 32X priority set or clear.
  struct Pixel {
    uint16_t console, mars;
  };
  const Pixel px[4] = {{0x4000 | 0x00E, 0x0001}, {0x4000 | 0x0E0, 0x8002}, {0x0E00, 0x0003}, {0x0000, 0x8004}};
  struct Case {
    int swap, high, low;
    const char* shows;  // per pixel: G console, M 32X
  };
  // Bit 15 of the 32X word picks the switch that can hide the pixel: high when set, low when
  // clear. A pixel left on shows over the backdrop; over an opaque console pixel it needs bit 15
  // set, or clear when swap is on. With 1, 1, 0 pixel 0 is hidden, pixel 1 loses to the opaque
  // console pixel and pixel 3 shows over the backdrop: "GGGM".
  const Case cases[] = {
      {0, 1, 1, "GMMM"}, {0, 1, 0, "GMGM"}, {0, 0, 1, "GGMG"}, {0, 0, 0, "GGGG"},
      {1, 1, 1, "MGMM"}, {1, 1, 0, "GGGM"}, {1, 0, 1, "MGMG"}, {1, 0, 0, "GGGG"},
  };
  ColorDepth32 = 1;
  Vdp.Lines_Visible = 224;
  Vdp.Set4 = 0x81;
  SystemFlags.RenderPending = 1;
  for (int l = 0; l < 224; ++l) {
    MarsLayerBuffer[l * kLineBufferWidth + kMarsLineFlag] = 0;
    for (int x = 8; x < 336; ++x) VdpLineBuffer[l * kLineBufferWidth + x] = 0;
  }
  MarsLayerBuffer[kMarsLineFlag] = 1;
  for (int i = 0; i < 4; ++i) {
    VdpLineBuffer[8 + i] = px[i].console;
    MarsLayerBuffer[8 + i] = px[i].mars;
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.swap << c.high << c.low);
    VdpRenderOptions.Swap32x = c.swap;
    VdpRenderOptions.Plane32xHigh = c.high;
    VdpRenderOptions.Plane32xLow = c.low;
    VdpComposeFrameWith32x32();
    for (int i = 0; i < 4; ++i) {
      const uint32_t want = c.shows[i] == 'G' ? ColorTable32[px[i].console] : MarsColorTable32[px[i].mars];
      EXPECT_EQ(FrameBuffer32[8 + i], want) << "pixel " << i;
    }
    // A blank 32X line composes as the console line.
    EXPECT_EQ(FrameBuffer32[kLineBufferWidth + 8], ColorTable32[0]);
  }
  VdpRenderOptions = VdpRenderOptionsRecord{};
}

// Every vector level the host has composes what the portable code does, for
// every rule and both widths, over lines of random words (all four priority
// pairs) with some 32X lines blank and fewer lines than the frame holds.
TEST_F(LineModeTest, CompositionSameAtEveryVectorLevel) {
  std::mt19937 rng(45);
  ColorDepth32 = 1;
  SystemFlags.RenderPending = 1;
  for (int l = 0; l < kLineBufferLines; ++l) {
    for (int x = 0; x < kLineBufferWidth; ++x) {
      VdpLineBuffer[l * kLineBufferWidth + x] = static_cast<uint16_t>(rng() & 0x7FFF);
      MarsLayerBuffer[l * kLineBufferWidth + x] = static_cast<uint16_t>(rng());
    }
    MarsLayerBuffer[l * kLineBufferWidth + kMarsLineFlag] = (l % 5) != 0;
  }
  struct Case {
    int set4, lines;
  };
  for (const Case c : {Case{0x81, 224}, Case{0x00, 240}, Case{0x81, 200}}) {
    for (int key = 0; key < 8; ++key) {
      SCOPED_TRACE(testing::Message() << "set4 " << c.set4 << " lines " << c.lines << " rule " << key);
      Vdp.Set4 = static_cast<uint8_t>(c.set4);
      Vdp.Lines_Visible = c.lines;
      // Key 5, for example, is swap on, high off and low on.
      VdpRenderOptions.Swap32x = (key & 4) != 0;
      VdpRenderOptions.Plane32xHigh = (key & 2) != 0;
      VdpRenderOptions.Plane32xLow = (key & 1) != 0;
      VdpSimdLevel = 0;
      // All 240 lines are compared, so with 200 visible lines a level that treats the rows below
      // differently from the portable code is caught too.
      std::fill(FrameBuffer32, FrameBuffer32 + kLineBufferWidth * 240, 0x12345678u);
      VdpComposeFrameWith32x32();
      const std::vector<uint32_t> portable(FrameBuffer32, FrameBuffer32 + kLineBufferWidth * 240);
      for (int level = 1; level <= VdpHostSimdLevel(); ++level) {
        VdpSimdLevel = level;
        std::fill(FrameBuffer32, FrameBuffer32 + kLineBufferWidth * 240, 0x12345678u);
        VdpComposeFrameWith32x32();
        for (int i = 0; i < kLineBufferWidth * 240; ++i)
          if (FrameBuffer32[i] != portable[i]) {
            // Only the first differing pixel of a level is reported. The x printed is the buffer
            // column, 8 more than the picture column.
            ADD_FAILURE() << "level " << level << " line " << i / kLineBufferWidth << " x " << i % kLineBufferWidth;
            break;
          }
      }
    }
  }
  VdpSimdLevel = VdpHostSimdLevel();
  VdpRenderOptions = VdpRenderOptionsRecord{};
}

}  // namespace
