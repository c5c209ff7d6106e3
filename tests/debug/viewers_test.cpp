/*
 * Checks the VDP viewers and debug screens against video memory filled with known patterns. The
 * fixture starts the cartridge, runs two frames and then overwrites VRAM, CRAM and VSRAM, so the
 * expected dumps, texts and pixels can be worked out from the same arrays. Dumps go to temporary
 * files and are read back, by the loaders or by SDL. Screen mode, view positions and VDP state are
 * globals, so the tests that change the screen mode set it back to 0 at their end.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>

#include "cpu/m68k/m68k.h"
#include "debug/debug_screen.h"
#include "debug/hooks.h"
#include "debug/vdp_viewer.h"
#include "machine.h"
#include "video/vdp/vdp.h"

using namespace debug_test;

namespace {

std::vector<uint8_t> Bytes(const std::filesystem::path& p) {
  std::string s = ReadText(p);
  return std::vector<uint8_t>(s.begin(), s.end());
}

class Viewers : public ::testing::Test {
 protected:
  void SetUp() override {
    StartCartridge();
    RunFrames(2);
    // Adding the high address byte makes the 256-byte pages differ: 0x0000 holds 0 and 0x0100
    // holds 1. Without it the pages would repeat and a wrong page would go unseen.
    for (uint32_t a = 0; a < kVramSize; ++a) Vram[a] = static_cast<uint8_t>(a * 13 + (a >> 8));
    // The mask keeps the three bits CRAM has per colour, so the values repeat after eight entries:
    // entry 1 is 0x222 and entry 8 is 0 again.
    for (int i = 0; i < 64; ++i) CramVsram.Cram[i] = static_cast<uint16_t>((i * 0x222) & 0xEEE);
    for (int i = 0; i < 64; ++i) CramVsram.Vsram[i] = static_cast<uint16_t>(0x300 + i);
    // Puts the sprite table at 0x7F << 9 = 0xFE00, so close to the end of VRAM that its last
    // entries wrap.
    VdpSetRegister(5, 0x7F);
  }
};

TEST_F(Viewers, DumpsHoldTheVdpMemoriesHighBytesFirstAndLoadBack) {
  const auto dir = TempDir();
  ASSERT_TRUE(VdpDumpPalette((dir / "pal.bin").string()));
  ASSERT_TRUE(VdpDumpVram((dir / "vram.bin").string()));
  ASSERT_TRUE(VdpDumpYyChrPalette((dir / "pal.pal").string()));
  auto pal = Bytes(dir / "pal.bin"), vram = Bytes(dir / "vram.bin"), yy = Bytes(dir / "pal.pal");
  // The palette dump holds the 64 CRAM words from byte 0 and the VSRAM words from byte 288.
  ASSERT_EQ(pal.size(), 512u);
  ASSERT_EQ(vram.size(), 65536u);
  // Room for 256 colours of three bytes; the 64 real ones fill the first 192 bytes and the rest
  // must be zero.
  ASSERT_EQ(yy.size(), 768u);
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(pal[2 * i] << 8 | pal[2 * i + 1], CramVsram.Cram[i]);
    EXPECT_EQ(pal[288 + 2 * i] << 8 | pal[289 + 2 * i], CramVsram.Vsram[i]);
    const uint32_t c = VdpCramColor(i);
    EXPECT_EQ(yy[3 * i] << 16 | yy[3 * i + 1] << 8 | yy[3 * i + 2], static_cast<int>(c));
  }
  for (int i = 192; i < 768; ++i) EXPECT_EQ(yy[i], 0) << i;
  // The emulator keeps the two bytes of a VRAM word swapped, so byte 0 of the file is Vram[1].
  for (uint32_t a = 0; a < kVramSize; ++a) ASSERT_EQ(vram[a], Vram[a ^ 1]) << a;
  // Loading back: a short file changes only its own bytes.
  const uint16_t keep = CramVsram.Cram[5];
  // Two whole bytes make entry 0 and the third reaches only into entry 1, so entry 5 must keep its
  // value.
  WriteText(dir / "short.bin", std::string("\x01\x23\x04", 3));
  ASSERT_TRUE(VdpLoadPalette((dir / "short.bin").string()));
  EXPECT_EQ(CramVsram.Cram[0], 0x0123);
  EXPECT_EQ(CramVsram.Cram[5], keep);
  // Cleared first, so that the bytes compared below can only come from the file.
  std::memset(Vram, 0, sizeof Vram);
  ASSERT_TRUE(VdpLoadVram((dir / "vram.bin").string()));
  for (uint32_t a = 0; a < kVramSize; ++a) ASSERT_EQ(Vram[a ^ 1], vram[a]);
  EXPECT_FALSE(VdpLoadVram((dir / "missing.bin").string()));
}

TEST_F(Viewers, PaletteTextsAndScrollingFollowTheirFormats) {
  const std::string asm68k = VdpPaletteText(PaletteTextKind::kAsm68k);
  size_t lines = 0, empty = 0, pos = 0;
  while ((pos = asm68k.find("\r\n", pos)) != std::string::npos) ++lines, pos += 2;
  pos = 0;
  while ((pos = asm68k.find("\r\n\r\n", pos)) != std::string::npos) ++empty, pos += 4;
  // 64 colour lines and 4 empty ones.
  EXPECT_EQ(lines, 68u);
  EXPECT_EQ(empty, 4u);
  EXPECT_EQ(asm68k.substr(0, 22), "dc.w $000\r\ndc.w $222\r\n");
  const std::string pal = VdpPaletteText(PaletteTextKind::kPal);
  EXPECT_EQ(pal.substr(0, 8), "000 222 ");
  // Four characters per colour and four line ends of two characters.
  EXPECT_EQ(pal.size(), 64u * 4 + 4 * 2);
  // The scroll position stays within 0 to 108; a page is 7 lines, so page up from 5 stops at 0.
  EXPECT_EQ(VdpRamScrollStep(100, VdpRamScroll::kPageDown), 107);
  EXPECT_EQ(VdpRamScrollStep(100, VdpRamScroll::kBottom), 108);
  EXPECT_EQ(VdpRamScrollStep(108, VdpRamScroll::kLineDown), 108);
  EXPECT_EQ(VdpRamScrollStep(5, VdpRamScroll::kPageUp), 0);
  // A pattern takes 32 bytes, so pattern 0x12 starts at 0x240.
  EXPECT_EQ(VdpPatternHoverText(0x12), "Offset: 0240\r\nId: 012");
}

TEST_F(Viewers, SpriteTableWrapsAndTheBitmapLoadsWithTheSpritePixels) {
  // Entry 79 of the table at 0xFE00 lies at 0x10078: it wraps to 0x0078.
  auto putWord = [](uint32_t a, uint16_t w) {
    // Stores the high byte first in VDP order, within the swapped layout of the array.
    Vram[(a & 0xFFFF) ^ 1] = static_cast<uint8_t>(w >> 8);
    Vram[((a + 1) & 0xFFFF) ^ 1] = static_cast<uint8_t>(w);
  };
  putWord(0x78, 0x0123);
  putWord(0x7A, 0x0F05);  // 4 x 4 cells, link 5
  putWord(0x7C, 0xA802);  // priority, palette 1, horizontal flip, pattern 2
  putWord(0x7E, 0x0080);
  const VdpSpriteEntry e = VdpReadSpriteEntry(79);
  EXPECT_EQ(e.Y, 0x123u);
  EXPECT_EQ(e.X, 0x80u);
  EXPECT_EQ(e.WidthCells, 4u);
  EXPECT_EQ(e.HeightCells, 4u);
  EXPECT_EQ(VdpSpriteLineText(79), "79   291   128  32x32  05  1  002  PvH");
  const auto bmp = VdpSpriteBitmap(79);
  // 14 bytes of file header, 40 of info header, 16 palette entries of 4 bytes and 32 x 32 pixels
  // at half a byte: 14 + 40 + 64 + 512 = 630.
  ASSERT_EQ(bmp.size(), 630u);
  const auto dir = TempDir();
  ASSERT_TRUE(VdpDumpSprite(79, (dir / "s.bmp").string()));
  SDL_Surface* s = SDL_LoadBMP((dir / "s.bmp").string().c_str());
  ASSERT_NE(s, nullptr) << SDL_GetError();
  EXPECT_EQ(s->w, 32);
  EXPECT_EQ(s->h, 32);
  ASSERT_EQ(s->format->BitsPerPixel, 8);  // SDL widens 4-bit pixels to one byte each
  int width = 0, height = 0;
  const auto pixels = VdpSpritePixels(79, width, height);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // Rows are found by the surface's pitch, which may be larger than its width.
      const uint8_t index = static_cast<const uint8_t*>(s->pixels)[y * s->pitch + x];
      const SDL_Color c = s->format->palette->colors[index];
      ASSERT_EQ(static_cast<uint32_t>(c.r << 16 | c.g << 8 | c.b), pixels[static_cast<size_t>(y * 32 + x)])
          << x << "," << y;
    }
  SDL_FreeSurface(s);
}

TEST_F(Viewers, DebugScreensArePinnedOnAFixedMachineState) {
  // The picture of each screen depends only on the machine state set here.
  StartCartridge();
  for (uint32_t a = 0; a < kVramSize; ++a) Vram[a] = static_cast<uint8_t>(a * 13 + (a >> 8));
  for (int i = 0; i < 64; ++i) CramVsram.Cram[i] = static_cast<uint16_t>((i * 0x222) & 0xEEE);
  // View positions left by another test would change the pictures and so the CRCs.
  DebugScreenView = DebugScreenViewRecord{};
  DebugScreenView.MemoryAddress = 0xFFF0;
  std::vector<uint32_t> crcs;
  for (int mode : {1, 2, 3}) {
    DebugScreenMode = mode;
    DebugScreenDraw();
    crcs.push_back(Crc(FrameBuffer32, sizeof FrameBuffer32));
  }
  DebugScreenMode = 0;
  // Each screen draws something different, and drawing again is the same.
  EXPECT_NE(crcs[0], crcs[1]);
  EXPECT_NE(crcs[1], crcs[2]);
  DebugScreenMode = 3;
  DebugScreenDraw();
  EXPECT_EQ(Crc(FrameBuffer32, sizeof FrameBuffer32), crcs[2]);
  DebugScreenMode = 0;
  // Recorded CRCs of the three screens; a wanted change of a picture needs new values, which the
  // failure message prints.
  const uint32_t pinned[] = {0x69b93fc0u, 0x8322bfe5u, 0x404a1ec4u};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(crcs[i], pinned[i]) << "screen " << i + 1 << std::hex << " crc " << crcs[i];
}

struct KeyCase {
  const char* name;
  int mode, key, before, after;
};

TEST(DebugScreenKeys, ViewKeysMoveWithinTheirBounds) {
  // The pattern address moves in steps of 0x200 and stops at 0 and at 0xD000.
  const KeyCase cases[] = {
      {"keypad + at the top", 3, 78, 0xD000, 0xD000}, {"keypad + below it", 3, 78, 0xCE00, 0xD000},
      {"keypad - at zero", 3, 74, 0, 0},              {"keypad -", 3, 74, 0x400, 0x200},
  };
  for (const auto& c : cases) {
    DebugScreenMode = c.mode;
    DebugScreenView.PatternAddress = c.before;
    DebugScreenKey(c.key);
    EXPECT_EQ(DebugScreenView.PatternAddress, c.after) << c.name;
  }
  // The two line keys stop at 0 and 319. Line_Num is unsigned, so a step below 0 would wrap to a
  // huge number.
  Vdp.Line_Num = 0;
  DebugScreenKey(38);
  EXPECT_EQ(Vdp.Line_Num, 0u);
  Vdp.Line_Num = 319;
  DebugScreenKey(39);
  EXPECT_EQ(Vdp.Line_Num, 319u);
  DebugScreenView.MemoryAddress = 0;
  DebugScreenKey(33);
  DebugScreenKey(32);
  DebugScreenKey(17);
  // The memory address is signed and the keys do not stop it at zero: the three steps add up to
  // -1572.
  EXPECT_EQ(DebugScreenView.MemoryAddress, 12 + 144 - 1728);
  DebugScreenMode = 3;  // Genesis only: 3 wraps to 1
  DebugScreenKey(57);
  EXPECT_EQ(DebugScreenMode, 1);
  DebugScreenKey(45);
  // This key sets 0x100 on top of the screen number and leaves the number itself alone.
  EXPECT_EQ(DebugScreenMode, 0x101);
  DebugScreenMode = 0;
}

TEST_F(Viewers, StepKeyRunsOneInstructionOfTheMainCpuWhileTheVdpScreenShows) {
  M68kContext before;
  M68kGetState(&before);
  DebugScreenMode = 3;
  DebugScreenKey(20);
  M68kContext after;
  M68kGetState(&after);
  EXPECT_NE(after.Pc, before.Pc);
  EXPECT_EQ(DebugScreenMode, 3);
  DebugScreenMode = 0;
}

}  // namespace
