// Blocks of the versions 0 to 6: each is built here from its layout (the
// head every version shares, and the fields each version kept in its own
// places), imported into a running game, and the machine's fields checked:
// what the block gives is taken (masked), what it lacks keeps its value.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "core/controller.h"
#include "core/memory.h"
#include "core/system.h"
#include "core/z80_map.h"
#include "cpu/m68k/m68k.h"
#include "cpu/z80/z80.h"
#include "host/update.h"
#include "rerecord/files.h"
#include "rerecord/rerecord.h"
#include "rerecord/state_block.h"
#include "sound/psg.h"
#include "support/shell/state_machine.h"
#include "video/vdp/vdp.h"

using namespace state_test;

namespace {

struct Put {
  size_t at;
  int width;
  uint32_t value;
};

void Write(std::vector<uint8_t>& b, const Put& p) {
  for (int i = 0; i < p.width; ++i) b[p.at + i] = static_cast<uint8_t>(p.value >> (8 * i));
}

// The head: the same places in every version.
const Put kHead[] = {
    {128, 4, 0x11111111},      // D0
    {128 + 28, 4, 0x88888888},  // D7
    {160, 4, 0x00A0A0A0},      // A0
    {188, 4, 0x00FFF000},      // A7
    {200, 4, 0x00000204},      // PC
    {208, 2, 0x27E4},          // SR with bits the 68000 does not keep
    {210, 4, 0x00FF1000},      // USP
    {214, 4, 0x00FF2000},      // SSP
    {250 + 2, 1, 0x30},        // plane A at 0xC000
    {250 + 12, 1, 0x81},       // 40 cells
    {250 + 15, 1, 0x02},       // auto-increment
    {250 + 19, 1, 0x34},       // DMA length low
    {250 + 23, 1, 0x80},       // DMA mode: fill
    {1028, 2, 0x12D5},         // AF
    {1030, 1, 0x28},           // F's bits 5 and 3
    {1032, 2, 0xBC01},
    {1036, 2, 0xDE02},
    {1040, 2, 0x4803},
    {1044, 2, 0x1A04},
    {1048, 2, 0x1B05},
    {1052, 2, 0x0123},  // Z80 PC
    {1056, 2, 0x1FF0},  // SP
    {1060, 2, 0x5600},  // AF'
    {1064, 2, 0xB2C2},
    {1068, 2, 0xD2E2},
    {1072, 2, 0x4262},
    {1076, 1, 0x3C},  // I
    {140408, 4, 4321},  // FrameCount
};

// The Z80 bus bits, the bank, the PSG and the VDP command of each version.
std::vector<Put> OwnFields(int version) {
  if (version == 1) return {};
  if (version == 2 || version == 3) {
    std::vector<Put> p = {
        {48, 4, 1},           {52, 4, 0x40000083}, {56, 4, 1},   {60, 4, 0x1FF05}, {64, 4, 0x12345},
        {68, 4, 0xFFC0},      {72, 4, 0x1FF04},    {1088, 1, 1}, {1092, 1, 0},     {1096, 4, 0x00FFA8000},
    };
    for (int i = 0; i < 8; ++i) p.push_back({140472 + 4u * i, 4, (i & 1) ? 9u + i : 0x100u + i});
    return p;
  }
  std::vector<Put> p = {
      {64, 4, 0x00834000}, {68, 1, 1}, {69, 1, 1}, {70, 2, 0x0105}, {72, 2, 0xC010}, {1084, 4, 0x00FFA8000},
  };
  if (version == 4) {
    p.push_back({1079, 1, 2});
    p.push_back({1080, 1, 1});  // IFF
    p.push_back({1081, 1, 1});  // owns its bus
  } else {
    p.push_back({1078, 1, 1});  // IFF
    p.push_back({1080, 1, 1});  // out of reset
    p.push_back({1081, 1, 0});  // owns its bus
  }
  if (version >= 4)
    for (int i = 0; i < 8; ++i) p.push_back({96 + 2u * i, 2, (i & 1) ? 9u + i : 0x100u + i});
  return p;
}

constexpr size_t kSize[] = {148352, 148352, 148352, 148352, 148352, 148352, 142440};

std::vector<uint8_t> OldBlock(int version) {
  std::vector<uint8_t> b(kSize[version], 0);
  std::memcpy(b.data(), "KST@", 4);
  b[4] = 0xE0;
  b[80] = static_cast<uint8_t>(version);
  for (int i = 0; i < 128; ++i) b[274 + i] = static_cast<uint8_t>(0x80 + i);
  for (int i = 0; i < 80; ++i) b[402 + i] = static_cast<uint8_t>(i * 3);
  for (int i = 0; i < 8192; ++i) b[1140 + i] = static_cast<uint8_t>(i * 7);
  for (int i = 0; i < 65536; ++i) b[9336 + i] = static_cast<uint8_t>(i * 13 + 1);
  for (int i = 0; i < 65536; ++i) b[74872 + i] = static_cast<uint8_t>(i * 5 + 3);
  for (const Put& p : kHead) Write(b, p);
  for (const Put& p : OwnFields(version)) Write(b, p);
  return b;
}

// The version 6 extension: 116 words, the colour block, the H counters and
// seven words from VDP register 19 on.
constexpr size_t kExt = 140412;
size_t Word(size_t i) { return kExt + 4 * i; }

// The machine's own system words and line timing go into it, as a real
// version 6 block would have them.
void AddVersion6Extension(std::vector<uint8_t>& b, const std::vector<uint8_t>& now) {
  for (size_t i = 0; i < 116; ++i) Write(b, {Word(i), 4, 0});
  std::memcpy(&b[Word(92)], &now[212596], 14 * 4);
  Write(b, {Word(94), 4, 3});            // Z80 state: enabled, owns its bus
  Write(b, {Word(90), 4, 224});          // visible lines
  Write(b, {Word(91), 4, 224});
  Write(b, {Word(0), 4, 0xCAFE0000});    // D0
  Write(b, {Word(15), 4, 0x00FF3000});   // A7
  Write(b, {Word(16), 4, 0x00FF4000});   // other SP
  Write(b, {Word(17), 4, 0x00000300});   // PC
  Write(b, {Word(21), 4, 0x2015});       // SR
  Write(b, {Word(22), 4, 0x11});         // register 10, overwritten by the run of 2-12
  Write(b, {Word(34), 4, 0x55});         // register 10 again
  Write(b, {Word(25), 4, 0x20});         // register 2, overwritten by the next run
  Write(b, {Word(26), 4, 0x28});         // register 2 again
  Write(b, {Word(26 + 13), 4, 0x04});    // register 15, overwritten later
  Write(b, {Word(53), 4, 7});            // port 1 idle lines
  Write(b, {Word(60), 4, 1});            // port 1 six buttons
  Write(b, {Word(73 + 12), 4, 1});       // port 2 Z released
  Write(b, {Word(89), 4, 100});          // current line
  Write(b, {Word(100), 4, 488});         // 68000 cycles per line
  Write(b, {Word(106), 4, 0x3408});      // status
  Write(b, {Word(111), 4, 77});          // LagCount
  Write(b, {Word(114), 4, 0x06});        // register 15
  const size_t color = Word(116);
  Write(b, {color + 6, 2, 0x0EEE});      // colour 3
  b[color + 512 + 11] = 0x99;            // H counters
  const size_t last = color + 512 + 1024;
  Write(b, {last + 0, 4, 0x12});         // register 19
  Write(b, {last + 20, 4, 0x1ABCD});     // DMA length
  Write(b, {last + 24, 4, 0x123456});    // DMA source
  ASSERT_EQ(last + 28, b.size());
}

class LegacyState : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Start(SomeRom()), 1);
    for (uint32_t n = 0; n < 60; ++n) RunFrame(n);
  }
};

TEST_F(LegacyState, EachOldVersionSetsTheFieldsItCarries) {
  for (int version = 0; version <= 6; ++version) {
    SCOPED_TRACE(version);
    ASSERT_EQ(Start(SomeRom()), 1);
    for (uint32_t n = 0; n < 30; ++n) RunFrame(n);
    std::vector<uint8_t> b = OldBlock(version);
    if (version == 6) AddVersion6Extension(b, Build());
    M68kContext before;
    M68kGetState(&before);
    const int z80StateBefore = SystemFlags.Z80State;
    const uint32_t bankBefore = Z80BankBase;
    const uint8_t imBefore = MainZ80.IM;
    const SramStateRecord sramBefore = SramState;
    const uint32_t lagTotalBefore = LagCountTotal;
    const ControllerPortBlockRecord portsBefore = ControllerPortBlock;

    ASSERT_EQ(StateImport(b.data(), b.size()), kSize[version]) << StateImportError;

    // Memories (version 6 then lays its whole colour block over these).
    if (version < 6) {
      EXPECT_EQ(CramVsram.Cram[3], 0x83);
      EXPECT_EQ(CramVsram.Reserved1[5], 0x80 + 64 + 5);
      EXPECT_EQ(CramVsram.Vsram[7], 42 | 45 << 8);
    }
    EXPECT_EQ(Z80Ram[100], static_cast<uint8_t>(700));
    EXPECT_EQ(Main68kRam[0x1234 ^ 1], static_cast<uint8_t>(0x1234 * 13 + 1));
    EXPECT_EQ(Vram[0x4321 ^ 1], static_cast<uint8_t>(0x4321 * 5 + 3));
    EXPECT_EQ(FrameCount, 4321u);

    // Z80 registers.
    Z80Context& z = MainZ80;
    EXPECT_EQ(Z80GetAf(&z), 0x12D5 | 0x28);
    EXPECT_EQ(z.BC, 0xBC01);
    EXPECT_EQ(z.IY, 0x1B05);
    EXPECT_EQ(Z80GetPc(&z), 0x0123);
    EXPECT_EQ(z.SP, 0x1FF0);
    EXPECT_EQ(z.HL2, 0x4262);
    EXPECT_EQ(z.I, 0x3C);

    // The version's own places.
    if (version == 1) {
      EXPECT_EQ(SystemFlags.Z80State, z80StateBefore);
      EXPECT_EQ(Z80BankBase, bankBefore);
      EXPECT_EQ(z.IM, imBefore);
    } else {
      EXPECT_EQ(Z80BankBase, 0xFA8000u);
      // Every version's fields say: out of reset, owning its bus (bit 1).
      EXPECT_EQ(SystemFlags.Z80State, version == 6 ? 3 : (z80StateBefore & 1) | 2);
      if (version != 0) {  // version 0 kept no PSG registers
        PsgSaveRegs();
        EXPECT_EQ(PsgSavedRegs[0], 0x100);
        EXPECT_EQ(PsgSavedRegs[2], 0x102);
        EXPECT_EQ(PsgSavedRegs[3], 12);
      }
      if (version == 2 || version == 3) {
        EXPECT_EQ(Vdp.Data, 0x40000083u);
        EXPECT_EQ(Vdp.Access, 0x05u);
        EXPECT_EQ(Vdp.Address, 0x2345u);
        EXPECT_EQ(Vdp.DMA, 0x04u);
      } else {
        EXPECT_EQ(z.IM, version == 4 ? 2 : 1);
        EXPECT_EQ(z.IFF1, kZ80LineIrq);
        EXPECT_EQ(Vdp.Data, 0x00834000u);
        EXPECT_EQ(Vdp.Access, 0x05u);
        EXPECT_EQ(Vdp.Address, 0xC010u);
        EXPECT_EQ(Vdp.DMA, version == 6 ? 0u : 4u);  // version 6's record gives its own
        EXPECT_EQ(Vdp.Flag, 1u);
      }
    }

    // What none of these versions carried.
    EXPECT_EQ(SramState.SramStart, sramBefore.SramStart);
    EXPECT_EQ(SramState.SramEnd, sramBefore.SramEnd);
    EXPECT_EQ(LagCountTotal, lagTotalBefore);

    M68kContext c;
    M68kGetState(&c);
    if (version < 6) {
      EXPECT_EQ(c.D[0], 0x11111111u);
      EXPECT_EQ(c.D[7], 0x88888888u);
      EXPECT_EQ(c.A[0], 0x00A0A0A0u);
      EXPECT_EQ(c.A[7], 0x00FFF000u);
      EXPECT_EQ(c.Pc, 0x204u);
      EXPECT_EQ(c.Sr, 0x2704u);
      // From version 3 (and in 0) the other stack pointer is the USP, SR
      // being supervisor; versions 1 and 2 did not keep it.
      EXPECT_EQ(c.OtherSp, version == 1 || version == 2 ? before.OtherSp : 0x00FF1000u);
      EXPECT_EQ(Vdp.ScrA_Table, 0xC000u);
      EXPECT_EQ(Vdp.Auto_Inc & 0xFF, 2u);
      EXPECT_EQ(Vdp.H_Cells, 40u);
      EXPECT_EQ(Vdp.DMA_Length & 0xFF, 0x34u);
      EXPECT_EQ(Vdp.DMA_Mode, 0x80u);  // register 23 is written after the command words
      EXPECT_EQ(std::memcmp(&ControllerPortBlock, &portsBefore, sizeof portsBefore), 0);
    } else {
      // The extension's record wins over the head.
      EXPECT_EQ(c.D[0], 0xCAFE0000u);
      EXPECT_EQ(c.D[7], 0u);
      EXPECT_EQ(c.A[7], 0x00FF3000u);
      EXPECT_EQ(c.OtherSp, 0x00FF4000u);
      EXPECT_EQ(c.Pc, 0x300u);
      EXPECT_EQ(c.Sr, 0x2015u);
      EXPECT_EQ(Vdp.H_Int & 0xFF, 0x55u);
      EXPECT_EQ(Vdp.Pat_ScrA_Adr, 0x28u);
      EXPECT_EQ(Vdp.ScrA_Table, 0xA000u);
      EXPECT_EQ(Vdp.Auto_Inc, 6u);
      EXPECT_EQ(Vdp.DMA_Length_L, 0x12u);
      EXPECT_EQ(Vdp.DMA_Length, 0xABCDu);
      EXPECT_EQ(Vdp.DMA_Address, 0x123456u);
      EXPECT_EQ(Vdp.Line_Num, 100u);
      EXPECT_EQ(Vdp.Status, 0x3408u);
      EXPECT_EQ(LagCount, 77u);
      EXPECT_EQ(LineTiming.CyclesPerLine68k, 488);
      EXPECT_EQ(CramVsram.Cram[3], 0x0EEE);  // the whole colour block wins over the low bytes
      EXPECT_EQ(HCounterTable[5][1], 0x99);
      EXPECT_EQ(ControllerPortBlock.Port1.IdleLines, 7u);
      EXPECT_EQ(ControllerPortBlock.Port1.PadType, 1u);
      EXPECT_EQ(ControllerPortBlock.Port2.Z, 1u);
      EXPECT_EQ(ControllerPortBlock.Port2.Up, 0u);
    }
    // The game runs on from the loaded machine.
    for (uint32_t n = 0; n < 5; ++n) RunFrame(n);
  }
}

TEST_F(LegacyState, ValuesBeyondTheMachinesRangesAreMasked) {
  std::vector<uint8_t> b = OldBlock(5);
  Write(b, {1084, 4, 0xFFFFFFFF});  // Z80 bank
  Write(b, {70, 2, 0xFFFF});        // access code
  for (int i = 0; i < 8; ++i) Write(b, {96 + 2u * i, 2, 0xFFFF});
  Write(b, {208, 2, 0xFFFF});
  ASSERT_EQ(StateImport(b.data(), b.size()), 148352u) << StateImportError;
  EXPECT_EQ(Z80BankBase, 0xFF8000u);
  EXPECT_EQ(Vdp.Access, 0xFFu);
  PsgSaveRegs();
  EXPECT_EQ(PsgSavedRegs[0], 0x3FF);
  EXPECT_EQ(PsgSavedRegs[1], 15);
  M68kContext c;
  M68kGetState(&c);
  EXPECT_EQ(c.Sr, 0xA71Fu);
  for (uint32_t n = 0; n < 5; ++n) RunFrame(n);
}

TEST_F(LegacyState, ShortOldBlocksAreRefusedAndChangeNothing) {
  const std::vector<uint8_t> good = Build();
  for (int version = 0; version <= 6; ++version) {
    std::vector<uint8_t> b = OldBlock(version);
    b.resize(kSize[version] - 1);
    EXPECT_EQ(StateImport(b.data(), b.size()), 0u) << version;
    EXPECT_FALSE(StateImportError.empty()) << version;
    EXPECT_EQ(Build(), good) << version;
  }
}

// A state file of an old version: the block's bytes run as that version
// wrote them (4,665 more for version 6, 5 fewer for version 7), and the
// movie trailer follows them.
TEST_F(LegacyState, TheMovieTrailerFollowsTheBlockAsItsVersionWroteIt) {
  const std::vector<uint8_t> now = Build();
  struct Case {
    int version;
    size_t blockBytes;
  };
  const Case cases[] = {{5, 213888}, {6, 213888 + 4665}, {7, 213888 - 5}, {8, 213888}, {9, 213888}};
  static bool sawTrailer;
  static uint32_t trailerFrames;
  const MovieStateLink saved = MovieStates;
  MovieStates = {};
  MovieStates.AfterLoad = [](uint32_t, const uint8_t* trailer, uint32_t frames, bool has) {
    sawTrailer = has && trailer != nullptr && trailer[0] == 0xAB;
    trailerFrames = frames;
    return 0;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    std::vector<uint8_t> file;
    if (c.version == 6) {
      file = OldBlock(6);
      AddVersion6Extension(file, now);
    } else if (c.version < 7) {
      file = OldBlock(c.version);
    } else {
      file = now;
      file[80] = static_cast<uint8_t>(c.version);
      // The line timing and the lines per frame as a version 8 block holds
      // them, 22 and 10 bytes before their places of today (the import
      // refuses line lengths and counts no region gives).
      if (c.version == 8) {
        std::memcpy(&file[state_layout::kLineTiming - 22], &now[state_layout::kLineTiming], 12);
        std::memcpy(&file[state_layout::kVdpStatus + 12 - 10], &now[state_layout::kVdpStatus + 12], 4);
      }
      if (c.version == 7) {  // the version 7 layout: the runs of zeros dropped
        std::vector<uint8_t> v7(now.begin(), now.begin() + 140412);
        v7.insert(v7.end(), now.begin() + 140416, now.begin() + 146026);
        v7.insert(v7.end(), now.begin() + 146032, now.begin() + 146516);
        v7.insert(v7.end(), now.begin() + 146528, now.begin() + 212660);
        v7.insert(v7.end(), now.begin() + 212672, now.begin() + 213872);
        file = v7;
        file[80] = 7;
      }
    }
    Write(file, {140408, 4, 2});  // the state's frame: two frames of trailer
    file.resize(c.blockBytes, 0);
    file.push_back('M');
    file.insert(file.end(), {0xAB, 0xFF, 0xFF, 0xAB, 0xFF, 0xFF});
    const auto path = TempFolder() / ("old" + std::to_string(c.version) + ".ks0");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    sawTrailer = false;
    trailerFrames = 0;
    ASSERT_EQ(StateLoadFile(path.string()), 1);
    EXPECT_TRUE(sawTrailer);
    EXPECT_EQ(trailerFrames, 2u);
  }
  MovieStates = saved;
}

TEST_F(LegacyState, AddOnGamesStillRefuseOldVersions) {
  // The 32X and CD parts of the old versions cannot be laid out exactly;
  // pretending the 32X runs shows the refusal before anything is read.
  std::vector<uint8_t> b = OldBlock(5);
  const bool mars = SystemFlags.Started32x;
  SystemFlags.Started32x = true;
  EXPECT_EQ(StateCheck(b.data(), b.size()), "this state was saved by an older version and cannot be loaded");
  SystemFlags.Started32x = mars;
}

}  // namespace
