// Starting, resetting and closing a Genesis cartridge: save RAM bounds,
// region and timing, the fetch list, what a reset keeps, the idle machine.
#include "core/services.h"
#include "core/start.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/controller.h"
#include "core/cpu_install.h"
#include "core/frame.h"
#include "core/main_bus.h"
#include "core/memory.h"
#include "core/rom.h"
#include "core/settings.h"
#include "core/system.h"
#include "core/z80_map.h"
#include "machine.h"
#include "video/vdp/vdp.h"

namespace {

// Stores v high byte first, as the 68000 reads it; each assignment keeps only the low 8 bits of
// its shift. The vector must already reach at + 3.
void Be32(std::vector<uint8_t>& rom, uint32_t at, uint32_t v) {
  rom[at] = v >> 24, rom[at + 1] = v >> 16, rom[at + 2] = v >> 8, rom[at + 3] = v;
}

TEST(Start, SaveRamBoundsFromTheHeader) {
  struct Case {
    const char* name;
    bool marked;
    uint32_t start, end, size;
    int32_t sramStart, sramEnd;
    int enabled, tiny;
  };
  // A usable range is widened to whole words: 0x200001 to 0x20FFFE becomes 0x200000 to 0x20FFFF. A
  // missing, reversed or too long range falls back to those same 64 KB. The start 0x23FFFF drops
  // to 0x200000, and the end 0x240100 is then too far away, so the range is cut to 64 KB. A 4 MB
  // image covers 0x200000 itself, so save RAM begins switched off.
  const Case cases[] = {
      {"no mark", false, 0, 0, 0x10000, 0x200000, 0x20FFFF, 1, 0},
      {"marked, odd start and even end", true, 0x200001, 0x20FFFE, 0x10000, 0x200000, 0x20FFFF, 1,
       0},
      {"end below start", true, 0x200000, 0x1FFFFF, 0x10000, 0x200000, 0x20FFFF, 1, 0},
      {"more than 64 KB", true, 0x200000, 0x300000, 0x10000, 0x200000, 0x20FFFF, 1, 0},
      {"two bytes", true, 0x200000, 0x200001, 0x10000, 0x200000, 0x200001, 1, 1},
      {"start bits below 0x80000 dropped", true, 0x23FFFF, 0x240100, 0x10000, 0x200000, 0x20FFFF, 1,
       0},
      {"a 4 MB cartridge starts unmapped", false, 0, 0, 0x400000, 0x200000, 0x20FFFF, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto rom = core_test::MakeCartridge(c.size);
    if (c.marked) {
      rom[0x1B0] = 'R', rom[0x1B1] = 'A', rom[0x1B2] = 0xF8;
      Be32(rom, 0x1B4, c.start);
      Be32(rom, 0x1B8, c.end);
    }
    core_test::StartCartridge(rom);
    EXPECT_EQ(SramState.SramStart, c.sramStart);
    EXPECT_EQ(SramState.SramEnd, c.sramEnd);
    EXPECT_EQ(SramState.SramEnabled, c.enabled);
    EXPECT_EQ(SramState.SramWritable, c.enabled);
    EXPECT_EQ(SramState.SramTiny, c.tiny);
  }
}

TEST(Start, RegionSettingSetsTimingAndVersion) {
  struct Case {
    int country;
    int overseas, pal;
    int32_t cycles68k, cyclesZ80;
    uint32_t lines;
    // The byte at 0xA10001: 0x80 for overseas, 0x40 for PAL, and 0x20, which is set in every case.
    // Overseas PAL is 0x80 + 0x40 + 0x20 = 0xE0.
    uint32_t version;
  };
  const Case cases[] = {
      {0, 0, 0, 488, 228, 262, 0x20},  {1, 1, 0, 488, 228, 262, 0xA0},
      {2, 1, 1, 487, 227, 312, 0xE0},  {3, 0, 1, 487, 227, 312, 0x60},
      {-1, 1, 0, 488, 228, 262, 0xA0},  // automatic: "U" in the header
      {7, 1, 0, 488, 228, 262, 0xA0},   // out of range: automatic
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.country);
    Country = c.country;
    core_test::StartCartridge(core_test::MakeCartridge(0x1000));
    EXPECT_EQ(SystemFlags.Overseas, c.overseas);
    EXPECT_EQ(SystemFlags.Pal, c.pal);
    EXPECT_EQ(LineTiming.CyclesPerLine68k, c.cycles68k);
    EXPECT_EQ(LineTiming.CyclesPerLineZ80, c.cyclesZ80);
    EXPECT_EQ(Vdp.Lines_Total, c.lines);
    EXPECT_EQ(Vdp.Status & 1, static_cast<uint32_t>(c.pal));
    EXPECT_EQ(Main68kReadByte(0xA10001), c.version);
    EXPECT_EQ(LineTiming.CyclesPerLineMasterSh2, c.pal ? 1462 : 1464);
  }
  // Country is global and outlives the test, so it goes back to automatic for the tests that
  // follow.
  Country = -1;
}

TEST(Start, FetchListForAGenesisCartridge) {
  core_test::StartCartridge(core_test::MakeCartridge(0x80000));
  struct Region {
    uint32_t first, last;
    const uint8_t* buffer;
  };
  // The order matters, as the list is compared entry by entry. The three RAM regions are mirrors
  // of the same 64 KB, so code may run from any of them.
  const Region expected[] = {
      {0x000000, 0x07FFFF, RomBuffer},
      {0xFF0000, 0xFFFFFF, Main68kRam},
      {0xF00000, 0xF0FFFF, Main68kRam},
      {0xEF0000, 0xEFFFFF, Main68kRam},
  };
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Main68kFetchList[i].First, expected[i].first) << i;
    EXPECT_EQ(Main68kFetchList[i].Last, expected[i].last) << i;
    // HostOffset is the buffer's address minus the region's first address, so adding a 68000
    // address gives the host address directly.
    EXPECT_EQ(Main68kFetchList[i].HostOffset + expected[i].first,
              reinterpret_cast<uintptr_t>(expected[i].buffer))
        << i;
  }
  // The entry after the last region starts at 0xFFFFFFFF, above any 24-bit 68000 address, and so
  // ends the list.
  EXPECT_EQ(Main68kFetchList[4].First, 0xFFFFFFFFu);
  EXPECT_EQ(SystemFlags.GenesisStarted, 1);
  EXPECT_EQ(FrameRender, &RunGenesisFrameRender);
  EXPECT_EQ(FrameNoRender, &RunGenesisFrameNoRender);
  EXPECT_EQ(SystemFlags.RenderPending, 1);
  EXPECT_EQ(Main68kRam[0x100], 0);
}

// Each pair of bytes changes places, so a little-endian host can read a 68000 word in one access.
// Code that wants a single byte from RomBuffer must look at the neighbouring index: cartridge byte
// 0x400 is at 0x401.
TEST(Start, TheStartSwapsTheImageIntoHostWordOrder) {
  auto rom = core_test::MakeCartridge(0x1000);
  rom[0x400] = 0x12, rom[0x401] = 0x34;
  core_test::StartCartridge(rom);
  EXPECT_EQ(RomBuffer[0x400], 0x34);
  EXPECT_EQ(RomBuffer[0x401], 0x12);
  EXPECT_EQ(Main68kReadWord(0x400), 0x1234u);
}

TEST(Start, ResetKeepsWhatTheConsoleKeeps) {
  core_test::StartCartridge(core_test::MakeCartridge(0x1000));
  auto& b = ControllerPortBlock;
  // Everything below is moved away from its reset value first, so the checks can tell a field that
  // was cleared from one that was left alone.
  b.Port1.Control = 0x40;
  b.Port2.Control = 0x40;
  b.Port1.DataLatch = 0x00;
  b.Port1.Counter = 2;
  b.Port1.IdleLines = 5;
  b.LagFlag = 1;
  Sram[3] = 0x99;
  SramState.SramEnabled = 0;
  Main68kRam[10] = 1;
  Z80Ram[10] = 1;
  Z80BankBase = 0;
  SystemFlags.Z80State = 3;
  // A write to a cartridge bank register, so that the reset has bank windows to put back.
  Main68kWriteByte(0xA130F3, 9);
  ResetGenesisSystem();
  EXPECT_EQ(b.Port1.Control, 0u);
  EXPECT_EQ(b.Port2.Control, 0u);
  EXPECT_EQ(b.Port1.DataLatch, 0u) << "data latches stay";
  EXPECT_EQ(b.Port1.Counter, 2u);
  // IdleLines and LagFlag survive this reset, whereas ResetEmulationState clears both.
  EXPECT_EQ(b.Port1.IdleLines, 5u);
  EXPECT_EQ(b.LagFlag, 1);
  EXPECT_EQ(Sram[3], 0x99);
  EXPECT_EQ(SramState.SramEnabled, 1);
  EXPECT_EQ(Main68kRam[10], 0);
  EXPECT_EQ(Z80Ram[10], 0);
  EXPECT_EQ(Z80BankBase, 0xFF8000u);
  EXPECT_EQ(SystemFlags.Z80State, 1);
  EXPECT_EQ(Main68kBusMap.ByteReader(1), GenesisHandlerSet.Read[1].Byte)
      << "the bank windows are restored";
  EXPECT_EQ(SystemFlags.GenesisStarted, 1);
  EXPECT_NE(SystemFlags.LoadedGame, nullptr);
}

TEST(Start, ResetEmulationStateClearsTheRunState) {
  core_test::StartCartridge(core_test::MakeCartridge(0x1000));
  LineTiming.Target68k = LineTiming.TargetZ80 = 1234;
  ControllerPortBlock.Port1.IdleLines = 9;
  ControllerPortBlock.LagFlag = 1;
  Vdp.Line_Num = 100;
  ResetEmulationState();
  EXPECT_EQ(LineTiming.Target68k, 0);
  EXPECT_EQ(LineTiming.TargetZ80, 0);
  EXPECT_EQ(ControllerPortBlock.Port1.IdleLines, 0u);
  EXPECT_EQ(ControllerPortBlock.LagFlag, 0);
  EXPECT_EQ(Vdp.Line_Num, 0u);
  M68kContext context;
  M68kGetState(&context);
  EXPECT_EQ(context.Odometer, 0u);
  EXPECT_EQ(context.SavedCount, -1);
}

TEST(Start, CloseRomAndTheIdleMachine) {
  core_test::StartCartridge(core_test::MakeCartridge(0x1000));
  CloseRom();
  EXPECT_EQ(SystemFlags.LoadedGame, nullptr);
  EXPECT_EQ(SystemFlags.GenesisStarted, 0);
  EXPECT_EQ(FrameRender, &RunGenesisFrameRender) << "the frame pointers keep their last value";
  // With LoadedGame already null, a second close must do nothing harmful.
  CloseRom();  // nothing to close
  // A shell that shows the idle machine after a close (as "Intro Style" 3
  // does) starts it from the BIOS file.
  std::vector<uint8_t> bios(2048, 0);
  bios[0] = 0x11, bios[1] = 0x22, bios[2047] = 0x77;
  auto path = core_test::WriteTemp("bios.bin", bios);
  GenesisBiosPath = path.string();
  core_test::StartCartridge(core_test::MakeCartridge(0x1000));
  // Set to PAL so that the 488 cycles and 262 lines below prove the idle start chose NTSC itself
  // instead of inheriting the closed game's timing.
  SystemFlags.Pal = 1;
  // CloseRom calls this hook once the game is gone. It is global, so the earlier one is put back
  // straight after the close, or later tests would start the idle machine too.
  const auto keep = Shell.GameClosed;
  Shell.GameClosed = StartIdleBios;
  CloseRom();
  Shell.GameClosed = keep;
  EXPECT_EQ(RomSize, 2048u);
  EXPECT_EQ(Main68kReadWord(0), 0x1122u);
  EXPECT_EQ(SystemFlags.Overseas, 0);
  EXPECT_EQ(SystemFlags.Pal, 0);
  EXPECT_EQ(LineTiming.CyclesPerLine68k, 488);
  EXPECT_EQ(Vdp.Lines_Total, 262u);
  EXPECT_EQ(Main68kFetchList[0].Last, 2047u);
  // A missing BIOS leaves the idle image all zeros.
  GenesisBiosPath = (path.parent_path() / "none.bin").string();
  StartIdleBios();
  EXPECT_EQ(Main68kReadWord(0), 0u);
  GenesisBiosPath = path.string();
  // Loads the real BIOS again in between, so the zeros read at the end come from the folder path
  // and are not left over from the missing file.
  StartIdleBios();
  GenesisBiosPath = ".\\";  // the default names a folder: not a BIOS file
  StartIdleBios();
  EXPECT_EQ(Main68kReadWord(0), 0u);
}

// LoadBiosAsRom closes the running game and records the new image as the loaded one, but does not
// start it: LoadedGame is set while GenesisStarted stays 0. A file that cannot be found gives
// null.
TEST(Start, LoadBiosAsRom) {
  core_test::StartCartridge(core_test::MakeCartridge(0x1000));
  auto path = core_test::WriteTemp("cdbios.bin", core_test::MakeCartridge(0x2000));
  RomInfo* info = LoadBiosAsRom(path.string());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(SystemFlags.LoadedGame, info);
  EXPECT_EQ(SystemFlags.GenesisStarted, 0) << "the running game was closed";
  EXPECT_EQ(RomSize, 0x2000u);
  EXPECT_EQ(LoadBiosAsRom((path.parent_path() / "missing.bin").string()), nullptr);
}

}  // namespace
