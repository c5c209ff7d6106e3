// The state cursor and the machine parts' symmetric state functions.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/controller.h"
#include "core/frame.h"
#include "core/memory.h"
#include "core/state_io.h"
#include "core/start.h"
#include "core/state_layout.h"
#include "core/system.h"
#include "cpu/m68k/m68k.h"
#include "machine.h"
#include "support/data.h"
#include "video/vdp/vdp.h"

namespace sl = state_layout;

namespace {

// ---- The cursor -------------------------------------------------------------

struct Widths {
  uint32_t a = 0x11223344;
  int16_t b = -2;
  uint8_t c = 0xAB;
  int32_t d = -5;  // stored in 2 bytes
  uint64_t e = 0x0102030405060708ull;
};

// One function serves both directions; the StateIo decides whether a field is written or read. The
// order of the calls is the layout: a at byte 0, b at 4, c at 6, d at 7 and e at 9, 17 bytes in
// all. Moving a call shifts every field after it and breaks the byte list below.
void WidthFields(StateIo& io, Widths& w) {
  io.Field(w.a);
  io.Field(w.b);
  io.Field(w.c);
  io.Field<2>(w.d);
  io.Field(w.e);
}

TEST(StateIo, FieldsAreLittleEndianInTheirWidthsAndReadBackTheSame) {
  Widths in;
  std::vector<uint8_t> image(4 + 2 + 1 + 2 + 8, 0);
  StateIo save = StateIo::Saver(image.data(), image.size());
  WidthFields(save, in);
  ASSERT_TRUE(save.Ok());
  // Negative values are stored in two's complement, low byte first: -2 becomes FE FF, and -5 cut
  // to two bytes becomes FB FF.
  const std::vector<uint8_t> expected = {0x44, 0x33, 0x22, 0x11, 0xFE, 0xFF, 0xAB, 0xFB, 0xFF,
                                         8,    7,    6,    5,    4,    3,    2,    1};
  EXPECT_EQ(image, expected);

  // All zeros, unlike any value in the image, so a field the loader skips shows up as a mismatch.
  Widths out{0, 0, 0, 0, 0};
  StateIo load = StateIo::Loader(image.data(), image.size());
  WidthFields(load, out);
  ASSERT_TRUE(load.Ok());
  EXPECT_EQ(out.a, in.a);
  EXPECT_EQ(out.b, in.b);
  EXPECT_EQ(out.c, in.c);
  EXPECT_EQ(out.d, -5);  // sign-extended from its two bytes
  EXPECT_EQ(out.e, in.e);
}

TEST(StateIo, AnImageThatEndsEarlyFailsAndLeavesTheRestUntouched) {
  // Every cut of the image: reads stop at the cut, fields past it keep their
  // values, and the error stays set.
  Widths full;
  std::vector<uint8_t> image(17, 0);
  StateIo save = StateIo::Saver(image.data(), image.size());
  WidthFields(save, full);
  // The longest cut is 16 of 17 bytes, so the last byte of e is missing in every pass and the load
  // has to fail each time.
  for (size_t cut = 0; cut < image.size(); ++cut) {
    std::vector<uint8_t> part(image.begin(), image.begin() + cut);
    Widths out{1, 1, 1, 1, 1};
    StateIo load = StateIo::Loader(part.data(), part.size());
    WidthFields(load, out);
    EXPECT_FALSE(load.Ok()) << cut;
    // A field is loaded whole or not at all. A cut at 12 still holds three bytes of e, yet e keeps
    // its 1.
    EXPECT_EQ(out.e, 1u) << cut;
    if (cut < 4) {
      EXPECT_EQ(out.a, 1u) << cut;
    }
  }
  // Saving into a short buffer writes nothing past its end.
  std::vector<uint8_t> small(6, 0xEE);
  // The saver is told of five of the six bytes. Field a takes four, b needs two and finds one, and
  // the sixth byte is a guard that must keep its 0xEE.
  StateIo save2 = StateIo::Saver(small.data(), 5);
  WidthFields(save2, full);
  EXPECT_FALSE(save2.Ok());
  EXPECT_EQ(small[5], 0xEE);
  StateIo seek = StateIo::Loader(image.data(), image.size());
  // Seeking past the end is an error by itself, before any field is read.
  seek.Seek(image.size() + 1);
  EXPECT_FALSE(seek.Ok());
}

TEST(StateIo, LoadingMasksClampsAndFlagsValues) {
  struct Case {
    uint32_t stored;
    uint32_t masked, clamped, flag;
  };
  // Masked keeps the low byte (0x1234 gives 0x34), Clamped holds the value in 10 to 100 (5 rises
  // to 10), and Flag turns any nonzero value into 1.
  const Case cases[] = {{0xFFFFFFFF, 0xFF, 100, 1}, {0x1234, 0x34, 100, 1}, {5, 5, 10, 1}, {0, 0, 10, 0}};
  for (const Case& c : cases) {
    uint8_t image[12];
    // Each of the three calls below consumes four bytes, so the same value is laid down three
    // times.
    for (int i = 0; i < 3; ++i) std::memcpy(image + 4 * i, &c.stored, 4);
    StateIo io = StateIo::Loader(image, sizeof image);
    uint32_t m = 0, k = 0, f = 0;
    io.Masked(m, 0xFFu);
    io.Clamped(k, 10u, 100u);
    io.Flag(f);
    EXPECT_EQ(m, c.masked);
    EXPECT_EQ(k, c.clamped);
    EXPECT_EQ(f, c.flag);
  }
}

TEST(StateIo, SwappedWordsStoreTheEmulatedByteOrder) {
  uint8_t host[4] = {0x22, 0x11, 0x44, 0x33};  // words 0x1122, 0x3344 in host order
  uint8_t image[4];
  StateIo save = StateIo::Saver(image, 4);
  save.SwappedWords(host, 4);
  EXPECT_EQ(0, std::memcmp(image, "\x11\x22\x33\x44", 4));
  uint8_t back[4];
  StateIo load = StateIo::Loader(image, 4);
  load.SwappedWords(back, 4);
  EXPECT_EQ(0, std::memcmp(back, host, 4));
}

// Runs of every length around the eight bytes taken at once, from an odd
// place in the buffer: each word's two bytes trade places and no byte past
// the run is touched.
TEST(StateIo, SwappedWordsOfEveryLengthTradeEachWordsBytes) {
  // Steps of two because the unit is a word. The lengths cover the empty run, runs shorter than
  // eight bytes, and every even remainder after one or more groups of eight.
  for (size_t n = 0; n <= 40; n += 2) {
    // One spare byte in front gives the odd start, and two behind catch an overrun. The run itself
    // is bytes 1 to n.
    std::vector<uint8_t> host(n + 3), image(n + 3, 0xEE), back(n + 3, 0xDD);
    // 37 is odd, so no two of the at most 43 bytes are equal and a misplaced byte can't pass by
    // chance.
    for (size_t i = 0; i < host.size(); ++i) host[i] = static_cast<uint8_t>(i * 37 + 5);
    StateIo save = StateIo::Saver(image.data() + 1, n);
    save.SwappedWords(host.data() + 1, n);
    EXPECT_TRUE(save.Ok());
    EXPECT_EQ(save.Position(), n);
    // i ^ 1 names the other byte of the same word: 0 and 1 trade places, then 2 and 3.
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(image[1 + i], host[1 + (i ^ 1)]) << "length " << n << " byte " << i;
    EXPECT_EQ(image[0], 0xEE);
    EXPECT_EQ(image[n + 1], 0xEE);
    StateIo load = StateIo::Loader(image.data() + 1, n);
    load.SwappedWords(back.data() + 1, n);
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(back[1 + i], host[1 + i]) << "length " << n << " byte " << i;
    EXPECT_EQ(back[0], 0xDD);
    EXPECT_EQ(back[n + 1], 0xDD);
  }
}

// ---- The machine's parts ------------------------------------------------------

void AllParts(StateIo& io) {
  SystemStateFields(io);
  Main68kStateFields(io);
  Z80StateFields(io);
  VdpStateFields(io);
  Ym2612StateFields(io);
  PsgStateFields(io);
  ControllerStateFields(io);
}

std::vector<uint8_t> BuildParts() {
  // Bytes that no part writes stay zero, so two images can be compared whole.
  std::vector<uint8_t> image(sl::kGenesisPartSize, 0);
  StateIo io = StateIo::Saver(image.data(), image.size());
  AllParts(io);
  // EXPECT rather than ASSERT, because ASSERT returns without a value and can't be used in a
  // function that returns the image.
  EXPECT_TRUE(io.Ok()) << io.Error();
  return image;
}

void LoadParts(const std::vector<uint8_t>& image) {
  StateIo io = StateIo::Loader(image.data(), image.size());
  AllParts(io);
  EXPECT_TRUE(io.Ok()) << io.Error();
}

// A running machine: the first game of the data folder, else the small test
// cartridge.
void StartSomeGame() {
  auto roms = kivo_test::DataFiles("roms", {".bin", ".md", ".gen"});
  if (!roms.empty()) {
    core_test::InitOnce();
    ASSERT_EQ(LoadAndStartRom(roms.front().string()), 1);
  } else {
    core_test::StartCartridge(core_test::MakeCartridge());
  }
  // Start is up for frames 0-29, down for 30-59, up for 60-89 and down for 90-119, which gives a
  // game two presses to act on.
  for (int f = 0; f < 120; ++f) {
    ControllerPortBlock.Port1.Start = (f / 30) & 1;
    RunGenesisFrame(f % 2);
  }
}

TEST(StateParts, SavingLoadingAndSavingAgainGivesTheSameImage) {
  StartSomeGame();
  const std::vector<uint8_t> first = BuildParts();
  LoadParts(first);
  const std::vector<uint8_t> second = BuildParts();
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i)
    ASSERT_EQ(first[i], second[i]) << "first difference at byte " << i;
}

TEST(StateParts, EachPartWritesItsFieldsAtTheirPlaces) {
  StartSomeGame();
  // 68000 RAM and VRAM hold words in host order, so emulated byte 0x1234 lives at index 0x1235.
  // The image has the emulated order and shows it at 0x1234. Z80 RAM is plain bytes and needs no
  // such step.
  Main68kRam[0x1234 ^ 1] = 0x5A;
  Vram[0x0100 ^ 1] = 0xC3;
  Z80Ram[0x10] = 0x77;
  const std::vector<uint8_t> image = BuildParts();
  EXPECT_EQ(image[sl::kMain68kRam + 0x1234], 0x5A);
  EXPECT_EQ(image[sl::kVram + 0x100], 0xC3);
  EXPECT_EQ(image[sl::kZ80Ram + 0x10], 0x77);
  M68kContext c;
  M68kGetState(&c);
  uint32_t pc;
  std::memcpy(&pc, &image[sl::kMain68kPc], 4);
  EXPECT_EQ(pc, c.Pc);
  // The program counter is stored twice, in a place of its own and 68 bytes into the context, and
  // both copies must agree.
  std::memcpy(&pc, &image[sl::kMain68kContext + 68], 4);
  EXPECT_EQ(pc, c.Pc);
  uint32_t status;
  std::memcpy(&status, &image[sl::kVdpStatus], 4);
  EXPECT_EQ(status, Vdp.Status);
  // Registers 19-23 were refreshed from the DMA state before they were stored.
  EXPECT_EQ(image[sl::kVdpRegisterBytes + 19], Vdp.DMA_Length & 0xFF);
  // Register 23 joins the top two bits of the mode with address bits 16 and up: mode 0x40 and
  // address 0x120000 give 0x52.
  EXPECT_EQ(image[sl::kVdpRegisterBytes + 23], (Vdp.DMA_Mode & 0xC0) | ((Vdp.DMA_Address >> 16) & 0xFF));
}

TEST(StateParts, LoadedValuesAreHeldInsideTheMachine) {
  StartSomeGame();
  std::vector<uint8_t> image = BuildParts();
  // Fields that index or count: all bits set.
  for (size_t at : {sl::kVdpStatus + 8, sl::kVdpStatus + 12, sl::kVdpStatus + 16, sl::kLineTiming,
                    sl::kLineTiming + 8, sl::kSramState, sl::kSramState + 4, sl::kVdpCommandBlock + 12})
    std::memset(&image[at], 0xFF, 4);
  // LoadParts also expects Ok, so out-of-range values are brought into range and not reported as
  // errors.
  LoadParts(image);
  EXPECT_LE(Vdp.Line_Num, 312u);
  EXPECT_LE(Vdp.Lines_Total, 312u);
  EXPECT_LE(Vdp.Lines_Visible, 240u);
  EXPECT_LE(LineTiming.CyclesPerLine68k, 4096);
  // The cast makes a negative end fail too, since -1 would become 0xFFFFFFFF.
  EXPECT_LE(static_cast<uint32_t>(SramState.SramEnd), 0xFFFFFFu);
  EXPECT_LE(Vdp.Access, 0xFFu);
  for (int f = 0; f < 3; ++f) RunGenesisFrame(0);  // and the machine still runs
}

}  // namespace
