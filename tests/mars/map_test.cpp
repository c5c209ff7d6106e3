// Both sides' maps for every ADEN/RV/FM/FS combination, the bank register,
// the frame-buffer window with its overwrite image, region 0 of the SH2s and
// the wait cycles of each region, a copy loop's run of stores.
#include <algorithm>
#include <vector>

#include "cpu/m68k/m68k.h"
#include "machine_fixture.h"
#include "rerecord/state_block.h"

namespace {

struct MapCase {
  int aden, rv, fm, fs;
  uint32_t read0, read100, read7ff00;  // 68000 word reads
  uint32_t fetch0, fetch100, fetch880100;  // 68000 fetches (0xFFFFFFFF: no region)
  uint32_t fb68k, fbSh2;                   // first word of the window, each side
};

constexpr uint32_t kNone = 0xFFFFFFFFu;
constexpr uint32_t kB0 = 0xAAAA, kB1 = 0xBBBB;

// Vector ROM words read 0xF000 + index; cartridge words RomPattern.
const MapCase kMapCases[] = {
    // ADEN = 0: the cartridge at 0, fetchable; nothing at 0x880100 for code.
    {0, 0, 0, 0, 0x0000, 0x0080, 0x0780, 0x0000, 0x0080, kNone, kB1, 0},
    {0, 0, 0, 1, 0x0000, 0x0080, 0x0780, 0x0000, 0x0080, kNone, kB0, 0},
    {0, 0, 1, 0, 0x0000, 0x0080, 0x0780, 0x0000, 0x0080, kNone, 0, kB1},
    {0, 0, 1, 1, 0x0000, 0x0080, 0x0780, 0x0000, 0x0080, kNone, 0, kB0},
    {0, 1, 0, 0, 0x0000, 0x0080, 0x0780, 0x0000, 0x0080, kNone, kB1, 0},
    {0, 1, 1, 1, 0x0000, 0x0080, 0x0780, 0x0000, 0x0080, kNone, 0, kB0},
    // ADEN = 1, RV = 0: the vector ROM repeated over the slot, code at 0x880000.
    {1, 0, 0, 0, 0xF000, 0xF000, 0xF000, 0xF000, kNone, 0x0080, kB1, 0},
    {1, 0, 0, 1, 0xF000, 0xF000, 0xF000, 0xF000, kNone, 0x0080, kB0, 0},
    {1, 0, 1, 0, 0xF000, 0xF000, 0xF000, 0xF000, kNone, 0x0080, 0, kB1},
    {1, 0, 1, 1, 0xF000, 0xF000, 0xF000, 0xF000, kNone, 0x0080, 0, kB0},
    // ADEN = 1, RV = 1: the vector ROM below 0x100, the cartridge above.
    {1, 1, 0, 0, 0xF000, 0x0080, 0x0780, 0xF000, 0x0080, kNone, kB1, 0},
    {1, 1, 0, 1, 0xF000, 0x0080, 0x0780, 0xF000, 0x0080, kNone, kB0, 0},
    {1, 1, 1, 0, 0xF000, 0x0080, 0x0780, 0xF000, 0x0080, kNone, 0, kB1},
    {1, 1, 1, 1, 0xF000, 0x0080, 0x0780, 0xF000, 0x0080, kNone, 0, kB0},
};

class MapTest : public MarsMachine {};

TEST_F(MapTest, EveryAdenRvFmFsCombination) {
  for (const MapCase& c : kMapCases) {
    SCOPED_TRACE(testing::Message() << "ADEN " << c.aden << " RV " << c.rv << " FM " << c.fm << " FS " << c.fs);
    MarsRegisters.Aden = static_cast<uint8_t>(c.aden);
    MarsRegisters.Rv = static_cast<uint8_t>(c.rv);
    MarsRegisters.Fm = c.fm ? 0x80 : 0;
    Vdp32xRegisters.FbControlLow = static_cast<uint8_t>(c.fs);
    Update32xFetchRegions();
    Update32xAccessMaps();
    MarsFrameBuffers[0][0] = kB0;
    MarsFrameBuffers[1][0] = kB1;
    EXPECT_EQ(M68kWord(0x000000), c.read0);
    EXPECT_EQ(M68kWord(0x000100), c.read100);
    EXPECT_EQ(M68kWord(0x07FF00), c.read7ff00 == 0x0780 ? RomPattern(0x07FF00) : c.read7ff00);
    EXPECT_EQ(M68kFetchWord(0x000000), c.fetch0);
    EXPECT_EQ(M68kFetchWord(0x000100), c.fetch100);
    EXPECT_EQ(M68kFetchWord(0x880100), c.fetch880100);
    EXPECT_EQ(M68kWord(0x880100), 0x0080u) << "0x880000 reads the cartridge whatever ADEN and RV are";
    EXPECT_EQ(M68kWord(0x840000), c.fb68k);
    EXPECT_EQ(ShWord(0x04000000), c.fbSh2);
    EXPECT_EQ(ShWord(0x24000000, 1), c.fbSh2) << "the slave and the cache-through mirror";
    // The 68000's window writes only while it owns the VDP.
    M68kPutWord(0x840002, 0x1357);
    EXPECT_EQ(MarsFrameBuffers[c.fs ^ 1][1], c.fm ? 0 : 0x1357);
    MarsFrameBuffers[c.fs ^ 1][1] = 0;
  }
}

TEST_F(MapTest, BankRegisterActsOnlyWithAdenSetAndRvClear) {
  MarsSysWriteByte68k(0xA15105, 2);
  EXPECT_EQ(M68kWord(0x900002), RomPattern(0x080002)) << "ADEN = 0: the first mapping is not made";
  MarsRegisters.Aden = 1;
  Update32xFetchRegions();
  EXPECT_EQ(M68kWord(0x900002), RomPattern(0x200002));
  EXPECT_EQ(M68kWord(0x980002), RomPattern(0x280002));
  EXPECT_EQ(M68kFetchWord(0x900002), RomPattern(0x200002));
  MarsRegisters.Rv = 1;
  Update32xFetchRegions();
  MarsSysWriteByte68k(0xA15105, 3);
  EXPECT_EQ(M68kWord(0x900002), RomPattern(0x200002)) << "RV = 1: the write waits";
  EXPECT_EQ(M68kByte(0xA15105), 3u);
  MarsRegisters.Rv = 0;
  Update32xFetchRegions();
  EXPECT_EQ(M68kWord(0x900002), RomPattern(0x300002));
}

TEST_F(MapTest, FrameBufferWindowAndOverwriteImage) {
  // FM = 0, FS = 0: the 68000 reaches buffer 1.
  M68kPutWord(0x840000, 0x3456);
  EXPECT_EQ(MarsFrameBuffers[1][0], 0x3456);
  M68kPutWord(0x860000, 0x1200);  // overwrite image: the zero low byte stays
  EXPECT_EQ(MarsFrameBuffers[1][0], 0x1256);
  M68kPutByte(0x840001, 0x00);  // a zero byte is never written
  EXPECT_EQ(MarsFrameBuffers[1][0], 0x1256);
  M68kPutWord(0x880000, 0x7777);  // the write slot covers 0x800000-0x8FFFFF
  EXPECT_EQ(MarsFrameBuffers[1][0], 0x7777);
  EXPECT_EQ(M68kByte(0x840000), 0x77u);
  // The SH2s see the same word once they own the VDP.
  MarsRegisters.Fm = 0x80;
  Update32xAccessMaps();
  EXPECT_EQ(ShWord(0x04000000), 0x7777u);
  ShPutWord(0x04020000, 0x0012);
  EXPECT_EQ(MarsFrameBuffers[1][0], 0x7712);
  ShPutLong(0x24020004, 0x11002233);
  EXPECT_EQ(MarsFrameBuffers[1][2], 0x1100);
  EXPECT_EQ(MarsFrameBuffers[1][3], 0x2233);
  MarsFrameBuffers[1][2] = 0x0055;
  ShPutLong(0x24020004, 0x11002233);
  EXPECT_EQ(MarsFrameBuffers[1][2], 0x1155) << "the byte under the zero byte stays";
  ShPutByte(0x04000001, 0);
  EXPECT_EQ(MarsFrameBuffers[1][0], 0x7712);
  // Changing FS moves both SH2s to the other buffer at once.
  Vdp32xRegisters.FbControlLow = 1;
  Update32xAccessMaps();
  MarsFrameBuffers[0][0] = 0x4444;
  EXPECT_EQ(ShWord(0x04000000, 0), 0x4444u);
  EXPECT_EQ(ShWord(0x04000000, 1), 0x4444u);
}

// A copy loop's run of stores (CopyWrite) leaves both frame buffers as the
// same stores through the handlers one by one: zero bytes, the overwrite
// image, the wrap at the end of the window, either buffer, none while the
// 68000 owns them; it declines every other slot.
TEST_F(MapTest, CopyWriteMatchesTheStoresOneByOne) {
  const struct {
    uint32_t address;
    int size;
    uint32_t bytes;
    int fm, fs;
  } cases[] = {
      {0x04000001, 1, 37, 1, 0}, {0x24000100, 1, 64, 1, 1}, {0x0401FFF0, 1, 40, 1, 0}, {0x04020011, 1, 30, 1, 0},
      {0x0401FFF3, 1, 33, 1, 1}, {0x04000100, 2, 64, 1, 0}, {0x04020100, 2, 64, 1, 1}, {0x0403FFF0, 2, 40, 1, 0},
      {0x0401FFF8, 2, 32, 1, 0}, {0x04000008, 4, 64, 1, 0}, {0x24020000, 4, 64, 1, 0}, {0x0403FFF8, 4, 24, 1, 1},
      {0x04000000, 1, 64, 0, 0}, {0x04000000, 4, 64, 0, 1},
  };
  uint8_t source[64];
  for (int i = 0; i < 64; ++i) source[i] = (i % 5 == 2 || i % 7 == 0) ? 0 : static_cast<uint8_t>(0x11 * (i % 15) + i);
  Sh2Context* c = Sh(0);
  ASSERT_NE(c->CopyWrite, nullptr);
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << "at 0x" << k.address << ", size " << k.size << ", FM " << k.fm
                                    << ", FS " << k.fs);
    MarsRegisters.Fm = k.fm ? 0x80 : 0;
    Vdp32xRegisters.FbControlLow = static_cast<uint8_t>(k.fs);
    Update32xAccessMaps();
    auto fill = [] {
      for (int b = 0; b < 2; ++b)
        for (uint32_t i = 0; i < kMarsFrameBufferWords; ++i) MarsFrameBuffers[b][i] = static_cast<uint16_t>(i * 0x9E37 + b * 0x55AA);
    };
    fill();
    for (uint32_t i = 0; i < k.bytes; i += static_cast<uint32_t>(k.size)) {
      uint32_t v = 0;
      for (int j = 0; j < k.size; ++j) v = v << 8 | source[i + static_cast<uint32_t>(j)];
      if (k.size == 1) ShPutByte(k.address + i, v);
      else if (k.size == 2) ShPutWord(k.address + i, v);
      else ShPutLong(k.address + i, v);
    }
    std::vector<uint16_t> oneByOne(&MarsFrameBuffers[0][0], &MarsFrameBuffers[0][0] + 2 * kMarsFrameBufferWords);
    fill();
    ASSERT_TRUE(c->CopyWrite(k.address, source, k.bytes, k.size, c));
    EXPECT_TRUE(std::equal(oneByOne.begin(), oneByOne.end(), &MarsFrameBuffers[0][0]));
  }
  MarsRegisters.Fm = 0x80;
  Update32xAccessMaps();
  for (uint32_t a : {0x06000000u, 0x26000100u, 0x00004000u, 0xC0000000u})
    EXPECT_FALSE(c->CopyWrite(a, source, 16, 2, c)) << std::hex << a;
}

TEST_F(MapTest, Sh2RegionZeroAndWaits) {
  EXPECT_EQ(ShLong(0x00000004), 0x04050607u);
  EXPECT_EQ(ShLong(0x00000804), 0x04050607u) << "2 KB mirror";
  EXPECT_EQ(ShLong(0x00000404, 1), 0x84858687u) << "the slave's 1 KB ROM";
  EXPECT_EQ(ShByte(0x20004100), 0u) << "FM = 0: the VDP is the 68000's";
  EXPECT_EQ(Cost(0, [] { ShByte(0x20004100); }), 0);
  MarsRegisters.Fm = 0x80;
  Vdp32xRegisters.TvStandard = 0x80;
  EXPECT_EQ(ShByte(0x20004100), 0x80u);
  EXPECT_EQ(Cost(0, [] { ShByte(0x20004100); }), 3);
  MarsPaletteWrite(0, 0x7FFF);
  EXPECT_EQ(ShByte(0x20004200), 0u) << "no byte access to the palette";
  EXPECT_EQ(ShWord(0x20004200), 0x7FFFu);
  ShPutLong(0x20004204, 0x12345678);
  EXPECT_EQ(MarsPalette.Raw[2], 0x1234);
  EXPECT_EQ(MarsPalette.Raw[3], 0x5678);
  EXPECT_EQ(MarsPalette.Host32[2], MarsColorTable32[0x1234]);
  // Wait cycles: registers 10 / 16 / 32 master, 10 / 14 / 28 slave; ROM 6 / 8 / 8.
  EXPECT_EQ(Cost(0, [] { ShWord(0x20004000, 0); }), 16);
  EXPECT_EQ(Cost(1, [] { ShWord(0x20004000, 1); }), 14);
  EXPECT_EQ(Cost(0, [] { ShByte(0x20004000, 0); }), 10);
  EXPECT_EQ(Cost(0, [] { ShLong(0x20004000, 0); }), 32);
  EXPECT_EQ(Cost(1, [] { ShLong(0x20004000, 1); }), 28);
  EXPECT_EQ(Cost(0, [] { ShLong(0x02000000); }), 8);
  EXPECT_EQ(Cost(0, [] { ShByte(0x02000000); }), 6);
  EXPECT_EQ(ShByte(0x02400000), ShByte(0x02000000));
  EXPECT_EQ(Cost(0, [] { ShWord(0x06000000); }), 0);
  ShPutLong(0x26000010, 0xCAFEF00D);
  EXPECT_EQ(ShLong(0x06000010), 0xCAFEF00Du);
  EXPECT_EQ(ShLong(0x06040010), 0xCAFEF00Du);
}

TEST_F(MapTest, Main68kIdentificationAndPeeks) {
  EXPECT_EQ(M68kByte(0xA130EC), 0x4Du);
  EXPECT_EQ(M68kByte(0xA130EF), 0x53u);
  EXPECT_EQ(M68kWord(0xA130EC), 0x4D41u);
  EXPECT_EQ(M68kWord(0xA130EE), 0x5253u);
  EXPECT_EQ(M68kByte(0xA130F0), 0x4Du);
  EXPECT_EQ(M68kByte(0xA14000), 0x4Du);
  // Peeks do not toggle FEN; reads do.
  const uint32_t before = Vdp32xRegisters.FbControlLow;
  EXPECT_EQ(Main68kPeekWord(0xA1518A) & 2, before & 2);
  EXPECT_EQ(Vdp32xRegisters.FbControlLow, before);
  const uint32_t a = M68kWord(0xA1518A), b = M68kWord(0xA1518A);
  EXPECT_EQ(a ^ b, 2u);
  EXPECT_EQ(Sh2MarsPeek(0, 0x00000004, 4), 0x04050607u);
}

}  // namespace

// Both SH2s' maps walked slot by slot, region 0 in steps of its areas, with
// either CPU owning the frame buffers and code fetched from SDRAM or the
// cache array: every answer the shortcuts take from the regions' kinds is
// checked against the handlers, so that a region with a wrong kind fails.
// A read StableRead names changes nothing, charges the same waits and gives
// the same again; a write PlainWrite allows charges nothing, changes no
// byte of the memory the CPU fetches from and, when it changes anything,
// only the bytes written, which read back as written.
class ShortcutAnswers : public MapTest {
 protected:
  static std::vector<uint8_t> State() {
    std::vector<uint8_t> block(StateBlockSize());
    block.resize(StateBuild(block.data(), block.size()));
    return block;
  }
  static uint32_t Read(Sh2Context* c, uint32_t a, int size) {
    return (size == 1   ? c->ReadByteHandlers
            : size == 2 ? c->ReadWordHandlers
                        : c->ReadLongHandlers)[a >> 24](a, c);
  }
  static void Write(Sh2Context* c, uint32_t a, uint32_t v, int size) {
    (size == 1   ? c->WriteByteHandlers
     : size == 2 ? c->WriteWordHandlers
                 : c->WriteLongHandlers)[a >> 24](a, v, c);
  }
  static std::vector<uint32_t> Addresses() {
    std::vector<uint32_t> out;
    for (uint32_t slot = 0; slot < 0x100; ++slot)
      out.push_back(slot << 24 | 0x21FFC);  // in the frame buffers' overwrite image
    for (uint32_t mirror : {0x00000000u, 0x20000000u})
      for (uint32_t a = 0x3FF0; a < 0x4410; a += a >= 0x4000 && a < 0x4040 ? 1 : 2)
        out.push_back(mirror | a);  // boot, registers (bytes), VDP, palette
    return out;
  }
};

TEST_F(ShortcutAnswers, AgreeWithTheHandlersOfEveryRegion) {
  int stable = 0, plain = 0;
  const int32_t cycles = 100000;
  // A transfer under way, whose FIFO moves on when read.
  MarsRegisters.Dreq68s = 4;
  MarsRegisters.FifoStatus = 0;
  MarsRegisters.DreqLength = 0x100;
  MarsRegisters.ReadPos = 0;
  for (const int fm : {0, 0x80}) {
    MarsRegisters.Fm = static_cast<uint8_t>(fm);
    Update32xAccessMaps();
    for (const int slave : {0, 1}) {
      Sh2Context* c = Sh(slave);
      uint8_t* const savedHost = c->FetchHost;
      std::vector<uint8_t> before;  // the machine, which no stable read changes
      for (const uint32_t a : Addresses())
        for (const int size : {1, 2, 4}) {
          if (a & static_cast<uint32_t>(size - 1)) continue;
          SCOPED_TRACE(testing::Message() << std::hex << "0x" << a << " size " << size << " fm "
                                          << fm << " slave " << slave);
          if (!c->StableRead(a, size, c)) continue;
          ++stable;
          c->CycleCounter = cycles;
          if (before.empty()) before = State();
          const uint32_t first = Read(c, a, size);
          const int32_t waits = cycles - c->CycleCounter;
          c->CycleCounter = cycles;
          ASSERT_EQ(State(), before) << "the read changed the machine";
          EXPECT_EQ(Read(c, a, size), first);
          EXPECT_EQ(cycles - c->CycleCounter, waits);
          c->CycleCounter = cycles;
        }
      for (uint8_t* const host : {MarsSdram, c->CacheData}) {
        c->FetchHost = host;
        const std::vector<uint8_t> fetched(host, host + (host == MarsSdram ? 0x40000 : 0x1000));
        before.clear();
        for (const uint32_t a : Addresses())
          for (const int size : {1, 2, 4}) {
            if ((a & static_cast<uint32_t>(size - 1)) || !c->PlainWrite(a, size, c)) continue;
            SCOPED_TRACE(testing::Message()
                         << std::hex << "0x" << a << " size " << size << " fm " << fm << " slave "
                         << slave << (host == MarsSdram ? " from SDRAM" : " from the cache"));
            ++plain;
            c->CycleCounter = cycles;
            if (before.empty()) before = State();
            const uint32_t value = 0xA5C3E1F7u >> (32 - 8 * size);
            Write(c, a, value, size);
            EXPECT_EQ(c->CycleCounter, cycles) << "the write charged cycles";
            ASSERT_TRUE(std::equal(fetched.begin(), fetched.end(), host))
                << "the write reached the code";
            const std::vector<uint8_t> after = State();
            ASSERT_EQ(after.size(), before.size());
            size_t changed = 0;
            for (size_t i = 0; i < after.size(); ++i) changed += after[i] != before[i];
            EXPECT_LE(changed, static_cast<size_t>(size));
            if (changed) {
              EXPECT_EQ(Read(c, a, size), value);
            }
            c->CycleCounter = cycles;
            before = after;
          }
      }
      c->FetchHost = savedHost;
    }
  }
  EXPECT_GT(stable, 0);
  EXPECT_GT(plain, 0);
}
