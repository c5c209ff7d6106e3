// The debug screens of the add-ons on running machines: the sub 68000 with
// the gate array (screen 4) and the data controller (screen 5) on a CD
// machine booted from a small boot ROM, and the SH2 screens (7 and 8) on the
// 32X test cartridge. Values set in the machine are read back from the
// picture at the places the screens put them, and drawing changes nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/cpu_install.h"
#include "core/main_bus.h"
#include "core/settings.h"
#include "core/start.h"
#include "core/system.h"
#include "cpu/m68k/m68k.h"
#include "cpu/sh2/sh2.h"
#include "debug/debug_screen.h"
#include "debug/hooks.h"
#include "host/osd.h"
#include "host/sound_output.h"
#include "machine.h"
#include "mars/mars_fixture.h"
#include "segacd/cd_memory.h"
#include "segacd/cd_start.h"
#include "segacd/cdc.h"
#include "segacd/cdd.h"
#include "segacd/sub68k.h"
#include "video/png_writer.h"
#include "video/vdp/vdp.h"

using namespace debug_test;

namespace {

// The text drawn at (x, y) of the picture, n characters, read back from the
// 32-bit frame buffer glyph by glyph ('#' where no character matches).
std::string ScreenText(int x, int y, size_t n) {
  std::string out;
  for (size_t k = 0; k < n; ++k) {
    char found = '#';
    for (int ch = 32; ch < 127 && found == '#'; ++ch) {
      bool same = true;
      for (int gy = 0; gy < 7 && same; ++gy)
        for (int gx = 0; gx < 4 && same; ++gx) {
          const size_t i = static_cast<size_t>(y + gy) * kLineBufferWidth + 8 + static_cast<size_t>(x) + 4 * k +
                           static_cast<size_t>(gx);
          same = (FrameBuffer32[i] != 0) == OsdGlyphPixel(static_cast<unsigned char>(ch), gx, gy);
        }
      if (same) found = static_cast<char>(ch);
    }
    out += found;
  }
  return out;
}

// Expects the text at (x, y).
#define EXPECT_TEXT(x, y, text) EXPECT_EQ(ScreenText(x, y, std::string(text).size()), text) << "at " << x << "," << y

void Draw(int mode) {
  DebugScreenMode = mode;
  DebugScreenDraw();
}

// ---------------------------------------------------------------------------
// The CD machine.

void Put16(std::vector<uint8_t>& m, uint32_t a, uint32_t v) {
  m[a] = static_cast<uint8_t>(v >> 8);
  m[a + 1] = static_cast<uint8_t>(v);
}
void PutCode(std::vector<uint8_t>& m, uint32_t a, std::initializer_list<uint16_t> words) {
  for (uint16_t w : words) Put16(m, a, w), a += 2;
}

// Main code at 0x200 releases the sub CPU and waits; the sub program in
// program RAM stores a status word and loops at 0x100A.
std::vector<uint8_t> CdBootRom() {
  std::vector<uint8_t> rom(0x20000, 0);
  Put16(rom, 0, 0x00FF), Put16(rom, 2, 0xFE00), Put16(rom, 4, 0), Put16(rom, 6, 0x0200);
  std::memcpy(&rom[0x100], "SEGA MEGA DRIVE ", 16);
  PutCode(rom, 0x200, {0x13FC, 0x0001, 0x00A1, 0x2001,  // move.b #1,$A12001
                       0x60FE});                        // bra.s *
  return rom;
}

std::vector<uint8_t> SubProgram() {
  std::vector<uint8_t> prg(0x2000, 0);
  Put16(prg, 0, 0x0007), Put16(prg, 2, 0xF000), Put16(prg, 4, 0), Put16(prg, 6, 0x1000);
  PutCode(prg, 0x1000, {0x33FC, 0x0100, 0x00FF, 0x8020,  // 1000 move.w #$0100,$FF8020
                        0x4E71,                          // 1008 nop
                        0x60FE});                        // 100A bra.s *
  return prg;
}

class CdScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    InitMachineOnce();
    SoundEnabled = 0;
    Country = 1;
    PerfectSynchro = 0;
    ColorDepth32 = 1;
    const auto dir = TempDir();
    const auto rom = CdBootRom();
    std::ofstream(dir / "boot.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(rom.data()), static_cast<std::streamsize>(rom.size()));
    UsaCdBiosPath = (dir / "boot.bin").string();
    ASSERT_EQ(StartCdSystem(""), 1) << CdStartError;
    const auto prg = SubProgram();
    for (uint32_t a = 0; a < prg.size(); a += 2) Main68kWriteWord(0x020000 + a, prg[a] << 8 | prg[a + 1]);
    for (int f = 0; f < 3; ++f) FrameNoRender();
    ASSERT_EQ(Main68kReadWord(0xA12020), 0x0100u) << "the sub program runs";
    DebugScreenView = DebugScreenViewRecord{};
  }
  void TearDown() override {
    DebugScreenMode = 0;
    CloseRom();
    UsaCdBiosPath.clear();
  }
};

TEST_F(CdScreens, SubCpuPanelsShowItsRegistersWordRamAndCode) {
  M68kContext c;
  Sub68kGetState(&c);
  for (int i = 0; i < 8; ++i) {
    c.A[i] = 0xA0A0A0A0u + static_cast<uint32_t>(i);
    c.D[i] = 0xD0D0D0D0u + static_cast<uint32_t>(i);
  }
  c.Pc = 0x1008;
  c.Sr = 0x2715;  // X, Z and C set
  Sub68kSetState(&c);
  PrgRamBank = 0x40000;
  // Bank 1 of the 1M banks begins 128 KB into the panel's area.
  const uint16_t words[6] = {0x1111, 0x2222, 0x3333, 0x4444, 0x5555, 0x6666};
  std::memcpy(WordRam.Bank[1] + 0x10, words, sizeof words);
  DebugScreenView.MemoryAddress = 0x20010;
  for (int mode : {4, 5}) {
    Draw(mode);
    EXPECT_TEXT(24, 130, "** SUB 68000 MEM **");
    EXPECT_TEXT(1, 146, "20010:1111 2222 3333 4444 5555 6666");
    EXPECT_TEXT(24, 1, "** SUB 68000 DEBUG **");
    EXPECT_TEXT(1, 13, "1008   NOP");
    EXPECT_TEXT(1, 21, "100A   BRA");
    EXPECT_TEXT(196, 130, "** SUB 68000 STATUS **");
    EXPECT_TEXT(162, 146, "A0=A0A0A0A0 A1=A0A0A0A1 A2=A0A0A0A2 X=1");
    EXPECT_TEXT(162, 154, "A3=A0A0A0A3 A4=A0A0A0A4 A5=A0A0A0A5 N=0");
    EXPECT_TEXT(162, 162, "A6=A0A0A0A6 A7=A0A0A0A7 D0=D0D0D0D0 Z=1");
    EXPECT_TEXT(162, 170, "D1=D0D0D0D1 D2=D0D0D0D2 D3=D0D0D0D3 V=0");
    EXPECT_TEXT(162, 178, "D4=D0D0D0D4 D5=D0D0D0D5 D6=D0D0D0D6 C=1");
    EXPECT_TEXT(162, 186, "D7=D0D0D0D7 PC=00001008 SR=2715");
    EXPECT_TEXT(162, 202, "Bank for main 68K = 00040000");
  }
  // The memory view wraps at the end of the 256 KB.
  DebugScreenView.MemoryAddress = 0x3FFFC;
  std::memcpy(WordRam.Bank[0], words, 4);
  Draw(4);
  EXPECT_TEXT(1, 146, "3FFFC:");
  EXPECT_EQ(ScreenText(1 + 16 * 4, 146, 9), "1111 2222");
}

TEST_F(CdScreens, GateArrayPanelShowsBothSidesOfTheRegisters) {
  Main68kWriteWord(0xA12016, 0x1234);   // command word 3
  Sub68kWriteWord(0xFF802A, 0xBEEF);    // status word 5
  Sub68kWriteWord(0xFF804E, 0xF00F);    // font bits
  CdcGate.Mode = 0x03;
  CdcGate.RegisterIndex = 4;
  CdcState.Head[0] = 0x12;  // what the data port would give
  Draw(4);
  EXPECT_TEXT(200, 1, "** SEGACD STATUS **");
  // CD06 is the CDC data port: never read, always 0000.
  EXPECT_TEXT(162, 22, "GE04=0300 GE06=FFFF CD04=0304 CD06=0000");
  EXPECT_TEXT(162, 38, "GD0E=");
  EXPECT_TEXT(162, 46, "GD10=0000 GD12=0000 GD14=0000 GD16=1234");
  EXPECT_TEXT(162, 70, "GD28=0000 GD2A=BEEF");
  EXPECT_EQ(ScreenText(162 + 10 * 4, 102, 9), "CD4E=F00F");
  EXPECT_TEXT(162, 118, "CD60=");
  EXPECT_EQ(CdcGate.RegisterIndex, 4) << "drawing did not read the data port";
}

TEST_F(CdScreens, DataControllerPanelShowsItsRegisters) {
  CdcStateRecord& c = CdcState;
  c.Comin = 0x5A;
  c.Ifstat = 0xD7;
  c.Dbc = 0x07FF;
  c.Head[0] = 0x12, c.Head[1] = 0x34, c.Head[2] = 0x56, c.Head[3] = 0x01;
  c.Pt = 0x1230;
  c.Wa = 0x4560;
  c.Stat[0] = 0x80, c.Stat[1] = 0x00, c.Stat[2] = 0x0C, c.Stat[3] = 0x40;
  c.Ctrl[0] = 0x84, c.Ctrl[1] = 0x01, c.Ctrl[2] = 0x02;
  c.Dac = 0xBEE0;
  c.Ifctrl = 0x22;
  Draw(5);
  EXPECT_TEXT(200, 1, "** CDC STATUS **");
  EXPECT_TEXT(162, 14, "COMIN=5A IFSTAT=D7 DBC=07FF");
  EXPECT_TEXT(162, 22, "HEAD=12345601 PT=1230 WA=4560");
  EXPECT_TEXT(162, 30, "STAT=80000C40 CTRL=00840102");
  EXPECT_TEXT(162, 38, "DAC=BEE0 IFCTRL=22");
}

TEST_F(CdScreens, CodePanelsReadTheHostDataPortWithoutMovingTheTransfer) {
  // A transfer to a CPU's host port is under way and that CPU's program
  // counter points at the port: the code panel shows the word waiting there
  // (a NOP), but neither the offset nor the count moves.
  const struct {
    int mode;
    uint8_t destination;
    const char* line;
  } cases[] = {{1, 2, "A12008   NOP"}, {4, 3, "FF8008   NOP"}};
  for (const auto& k : cases) {
    M68kContext c;
    if (k.mode == 1) M68kGetState(&c);
    else Sub68kGetState(&c);
    c.Pc = k.mode == 1 ? 0xA12008 : 0xFF8008;
    if (k.mode == 1) M68kSetState(&c);
    else Sub68kSetState(&c);
    CddState.DriveFlags |= kCdcTransferActive;
    CdcGate.Mode = k.destination | kCdcDsr;
    CdcState.Dbc = 0x100;
    CdcState.Dac = 0x40;
    CdcBuffer[0x40] = 0x4E, CdcBuffer[0x41] = 0x71;
    CdcBuffer[0x42] = 0x4E, CdcBuffer[0x43] = 0x75;
    const CdcStateRecord before = CdcState;
    Draw(k.mode);
    EXPECT_TEXT(1, 13, k.line);
    EXPECT_EQ(std::memcmp(&CdcState, &before, sizeof before), 0) << k.line;
    // The CPU's own read moves on.
    EXPECT_EQ(k.mode == 1 ? Main68kReadWord(0xA12008) : Sub68kReadWord(0xFF8008), 0x4E71u);
    EXPECT_EQ(CdcState.Dac, 0x42);
    EXPECT_EQ(CdcState.Dbc, 0xFE);
  }
  CddState.DriveFlags &= ~kCdcTransferActive;
}

// The three CD screens as pictures, left in the build folder's output for
// the documentation (the program opens no CD game without a drive).
TEST_F(CdScreens, ScreensFourToSixDrawDistinctPictures) {
  for (int f = 0; f < 30; ++f) FrameNoRender();
  const std::filesystem::path out = std::filesystem::path(KIVO_TEST_OUTPUT_DIR) / "debug";
  std::filesystem::create_directories(out);
  std::vector<uint32_t> crcs;
  for (int mode : {4, 5, 6}) {
    Draw(mode);
    crcs.push_back(Crc(FrameBuffer32, sizeof FrameBuffer32));
    const std::string file = (out / ("debug-screen-" + std::to_string(mode) + ".png")).string();
    EXPECT_EQ(WritePngRgb32(file, FrameBuffer32, kLineBufferWidth, kLineBufferLines, kLineBufferWidth), "");
  }
  EXPECT_NE(crcs[0], crcs[1]);
  EXPECT_NE(crcs[1], crcs[2]);
  EXPECT_TEXT(28, 0, "****** WORD RAM PATTERN ******");
}

TEST_F(CdScreens, MainPeeksSeeTheBiosAndTheGateArrayWithoutTouchingThem) {
  EXPECT_EQ(Main68kPeekWord(0x200), 0x13FCu);  // the boot ROM's first instruction
  EXPECT_EQ(Main68kPeekByte(0x201), 0xFCu);
  Main68kWriteWord(0xA12010, 0x4321);
  EXPECT_EQ(Main68kPeekWord(0xA12010), 0x4321u);
  const uint8_t toggle = MainBusLatches.BusReadToggle;
  const uint32_t first = Main68kPeekWord(0xA11100);
  EXPECT_EQ(Main68kPeekWord(0xA11100), first);
  EXPECT_EQ(MainBusLatches.BusReadToggle, toggle);
  EXPECT_EQ(Main68kReadWord(0xA11100), first) << "the peek shows what the read returns";
  EXPECT_NE(MainBusLatches.BusReadToggle, toggle);
  DebugScreenMode = 1;
  M68kContext c;
  M68kGetState(&c);
  c.Pc = 0x200;
  M68kSetState(&c);
  Draw(1);
  EXPECT_TEXT(1, 13, "0200   MOVE.B");
}

TEST_F(CdScreens, SpaceRunsThroughTheSixCdScreens) {
  const struct {
    int from, to;
  } cases[] = {{1, 2}, {3, 4}, {5, 6}, {6, 1}};
  for (const auto& c : cases) {
    DebugScreenMode = c.from;
    DebugScreenKey(57);
    EXPECT_EQ(DebugScreenMode, c.to) << "from " << c.from;
  }
}

TEST_F(CdScreens, KeysStepSkipAndInterruptTheSubCpu) {
  M68kContext c;
  Sub68kGetState(&c);
  c.Pc = 0x1008;  // nop
  c.Sr = 0x2000;  // no level masked
  Sub68kSetState(&c);
  DebugScreenMode = 4;
  DebugScreenKey(20);  // T: one instruction
  Sub68kGetState(&c);
  EXPECT_EQ(c.Pc, 0x100Au);
  DebugScreenKey(49);  // N: skip one word
  Sub68kGetState(&c);
  EXPECT_EQ(c.Pc, 0x100Cu);
  const M68kContext& live = Sub68kContext();
  const uint32_t before = live.Interrupts[0];
  DebugScreenKey(36);  // J: level 4
  EXPECT_NE(live.Interrupts[0], before);
  EXPECT_TRUE(live.Interrupts[0] & (1u << 4)) << std::hex << live.Interrupts[0];
}

// ---------------------------------------------------------------------------
// The 32X machine.

class MarsScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    KIVO_REQUIRE_MARS_IMAGES();
    mars_test::UseTestBootRoms();
    ColorDepth32 = 1;
    Country = 1;
    SoundEnabled = 0;
    ASSERT_TRUE(mars_test::Start(mars_test::Image("cart.32x"))) << RomLoadError;
    for (int i = 0; i < 30; ++i) FrameRender();
    ASSERT_EQ(MarsSysPeekWord(0x28, 0), 0x1234u) << "the cartridge runs";
    DebugScreenView = DebugScreenViewRecord{};
  }
  void TearDown() override {
    DebugScreenMode = 0;
    CloseRom();
  }
  // Known values in every register the status panel shows.
  static void SetRegisters(Sh2Context& c, uint32_t base) {
    for (int n = 0; n < 16; ++n) Sh2SetRegister(&c, n, base + static_cast<uint32_t>(n));
    Sh2SetGbr(&c, base + 0x100);
    Sh2SetVbr(&c, base + 0x200);
    Sh2SetPr(&c, base + 0x300);
    Sh2SetMach(&c, base + 0x400);
    Sh2SetMacl(&c, base + 0x500);
    Sh2SetSr(&c, 0x3F3);  // M, Q, mask 15, S, T
    c.PendingLevel = 0x0C;
    c.PendingVector = 0x47;
  }
};

TEST_F(MarsScreens, EachSh2ScreenShowsItsOwnProcessor) {
  SetRegisters(MasterSh2, 0x11110000);
  SetRegisters(SlaveSh2, 0x22220000);
  const struct {
    int mode;
    const char* code;
    const char* status;
    const char* base;
  } cases[] = {{7, "** MASTER SH2 DEBUG **", "** MASTER SH2 STATUS **", "1111"},
               {8, "** SLAVE SH2 DEBUG **", "** SLAVE SH2 STATUS **", "2222"}};
  for (const auto& k : cases) {
    Sh2Context& c = k.mode == 7 ? MasterSh2 : SlaveSh2;
    Draw(k.mode);
    const std::string b = k.base;
    EXPECT_TEXT(24, 1, k.code);
    EXPECT_TEXT(196, 130, k.status);
    EXPECT_TEXT(162, 146, "R0=" + b + "0000 R1=" + b + "0001 R2=" + b + "0002 T=1");
    EXPECT_TEXT(162, 154, "R3=" + b + "0003 R4=" + b + "0004 R5=" + b + "0005 S=1");
    EXPECT_TEXT(162, 162, "R6=" + b + "0006 R7=" + b + "0007 R8=" + b + "0008 Q=1");
    EXPECT_TEXT(162, 170, "R9=" + b + "0009 RA=" + b + "000A RB=" + b + "000B M=1");
    EXPECT_TEXT(162, 178, "RC=" + b + "000C RD=" + b + "000D RE=" + b + "000E I=F");
    char pc[64];
    std::snprintf(pc, sizeof pc, "RF=%s000F PC=%08X SR=03F3 St=%04X", k.base, Sh2GetPc(&c), c.Status);
    EXPECT_TEXT(162, 186, pc);
    EXPECT_TEXT(162, 194, "GBR=" + b + "0100 VBR=" + b + "0200 PR=" + b + "0300");
    EXPECT_TEXT(162, 202, "MACH=" + b + "0400 MACL=" + b + "0500 IL=0C IV=47");
  }
}

TEST_F(MarsScreens, CodePanelListsTheInstructionsFromTheProgramCounter) {
  // nop; mov #23, r1; bra to itself; in SDRAM where the master is sent.
  const uint8_t code[] = {0x00, 0x09, 0xE1, 0x23, 0xAF, 0xFE, 0x00, 0x09};
  std::memcpy(MarsSdram + 0x200, code, sizeof code);
  Sh2SetPc(&MasterSh2, 0x06000200 + 4);
  MasterSh2.Status = 0;  // awake (the cartridge's master waits asleep)
  Draw(7);
  EXPECT_TEXT(1, 13, "06000200:0009   nop");
  EXPECT_TEXT(1, 21, "06000202:E123   mov #23, r1");
  EXPECT_TEXT(1, 29, "06000204:AFFE   bra 06000204");
  EXPECT_TEXT(1, 37, "06000206:0009   nop");
  // T runs one instruction of the master; N skips one and wakes it.
  DebugScreenMode = 7;
  DebugScreenKey(20);
  EXPECT_EQ(Sh2GetPc(&MasterSh2), 0x06000202u + 4);
  MasterSh2.Status |= kSh2Sleeping;
  DebugScreenKey(49);
  EXPECT_EQ(Sh2GetPc(&MasterSh2), 0x06000204u + 4);
  EXPECT_EQ(MasterSh2.Status & 0x0F, 0);
  Draw(7);
  EXPECT_TEXT(1, 13, "06000204:AFFE   bra 06000204");
}

TEST_F(MarsScreens, InterruptKeysRequestTheShownSh2sLevels) {
  const struct {
    int mode, key;
    uint32_t level;
  } cases[] = {{7, 35, 8}, {7, 36, 12}, {8, 35, 8}, {8, 36, 12}};
  for (const auto& k : cases) {
    Sh2Context& c = k.mode == 7 ? MasterSh2 : SlaveSh2;
    Sh2Context& other = k.mode == 7 ? SlaveSh2 : MasterSh2;
    std::memset(c.LevelVectors, 0, sizeof c.LevelVectors);
    std::memset(other.LevelVectors, 0, sizeof other.LevelVectors);
    c.PendingLevel = other.PendingLevel = 0;
    DebugScreenMode = k.mode;
    DebugScreenKey(k.key);
    EXPECT_NE(c.LevelVectors[k.level], 0) << k.mode << " " << k.key;
    EXPECT_EQ(other.LevelVectors[k.level], 0);
  }
}

TEST_F(MarsScreens, MemoryAndSystemPanelsShowSdramAndTheRegisters) {
  const uint8_t bytes[] = {0xDE, 0xAD, 0xBE, 0xEF, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08};
  std::memcpy(MarsSdram + 0x100, bytes, sizeof bytes);
  DebugScreenView.MemoryAddress = 0x100;
  MarsRegisters.MasterMask = 0x0A;
  MarsRegisters.SlaveMask = 0x05;
  Vdp32xRegisters.FillAddress = 0x4321;
  const uint8_t fb = Vdp32xRegisters.FbControlLow;
  for (int mode : {7, 8}) {
    Draw(mode);
    EXPECT_TEXT(24, 130, "*** SH2 CPU MEM ***");
    EXPECT_TEXT(1, 146, "00100:DEAD BEEF 0102 0304 0506 0708");
    EXPECT_TEXT(200, 1, "*** 32X STATUS ***");
    // The interrupt masks differ between the two processors' views.
    EXPECT_TEXT(162, 14, "M000=820A S000=8205 M004=");
    // The communication words the cartridge's master and 68000 traded.
    EXPECT_EQ(ScreenText(162 + 20 * 4, 38, 19), "M024=0000 M026=0000");
    EXPECT_TEXT(162, 46, "M028=1234 M02A=5678 M02C=0001 M02E=1ABC");
    EXPECT_TEXT(162, 62, "M100=");
    EXPECT_EQ(ScreenText(162 + 30 * 4, 62, 9), "M106=4321");
  }
  EXPECT_EQ(Vdp32xRegisters.FbControlLow, fb) << "drawing did not touch the frame-buffer control";
  // The view wraps at the end of SDRAM.
  DebugScreenView.MemoryAddress = 0x3FFFC;
  MarsSdram[0] = 0x77, MarsSdram[1] = 0x88;
  Draw(7);
  EXPECT_TEXT(1, 146, "3FFFC:");
  EXPECT_EQ(ScreenText(1 + 16 * 4, 146, 4), "7788");
}

TEST_F(MarsScreens, SpaceSkipsTheCdScreensAndTheFrameBufferScreenDraws) {
  const struct {
    int from, to;
  } cases[] = {{3, 7}, {7, 8}, {8, 9}, {9, 1}};
  for (const auto& c : cases) {
    DebugScreenMode = c.from;
    DebugScreenKey(57);
    EXPECT_EQ(DebugScreenMode, c.to) << "from " << c.from;
  }
  // Screen 9 shows the selected frame buffer; V selects the other one.
  for (uint32_t i = 0; i < kMarsFrameBufferWords; ++i) MarsFrameBuffers[0][i] = MarsFrameBuffers[1][i] = 0;
  MarsFrameBuffers[1][0x100 + 10] = 0x7FFF;  // line 0 of the line table: 0x100
  MarsFrameBuffers[0][0] = MarsFrameBuffers[1][0] = 0x100;
  DebugScreenView.MarsFrameSelect = 0;
  Draw(9);
  const uint32_t first = Crc(FrameBuffer32, sizeof FrameBuffer32);
  DebugScreenMode = 9;
  DebugScreenKey(47);
  EXPECT_EQ(DebugScreenView.MarsFrameSelect, 1);
  Draw(9);
  EXPECT_NE(Crc(FrameBuffer32, sizeof FrameBuffer32), first);
}

}  // namespace
