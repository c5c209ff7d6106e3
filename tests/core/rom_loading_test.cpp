// Loading and classifying images: bad input, the detection rules, the
// interleaved form, IPS patches, the game name, the checksum, the recent list.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/cpu_install.h"
#include "core/main_bus.h"
#include "core/memory.h"
#include "core/rom.h"
#include "core/settings.h"
#include "core/start.h"
#include "core/system.h"

#include "machine.h"

namespace {

using core_test::MakeCartridge;
using core_test::TempDir;
using core_test::WriteTemp;

// Every test here works on the same global machine, so the setup only brings back what the tests
// depend on. InitOnce readies the core, and the IPS folder goes back to its default because
// IpsPatches points it at a temporary folder. Nothing closes the last game or clears RomBuffer, so
// a test that needs a running game starts its own.
class RomLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    core_test::InitOnce();
    IpsPatchPath = ".\\";
  }
};

// ---- Bad input ---------------------------------------------------------------

TEST_F(RomLoading, BadFilesAreRefusedAndNothingIsHalfLoaded) {
  auto dir = TempDir();
  // The stream closes when the lambda returns, so the bytes are on disk before a path is used. A
  // size of 0 still creates the file, which makes "empty" differ from "missing".
  auto write = [&](const std::string& name, size_t size, uint8_t fill) {
    auto p = dir / name;
    std::ofstream f(p, std::ios::binary);
    std::vector<char> bytes(size, static_cast<char>(fill));
    f.write(bytes.data(), bytes.size());
    return p.string();
  };
  struct Case {
    const char* name;
    std::string path;
    int loadResult;    // LoadAndStartRom
    int detectedType;  // DetectRomType
    // Goes with the load result: 0 means the file could not be read and the old game plays on,
    // while -1 means the file was refused after the old game was already gone.
    bool gameKept;     // the running game survives
  };
  // 0x800001 is one byte over the 8 MB limit. The fill is nonzero so that any of it left in
  // RomBuffer shows up against the zeros expected below. Detection does not judge size, so both
  // the empty and the oversized file still count as Genesis.
  const std::vector<Case> cases = {
      {"missing file", (dir / "missing.bin").string(), 0, kRomTypeUnreadable, true},
      {"a folder, not a file", dir.string(), 0, kRomTypeUnreadable, true},
      {"empty path", "", 0, kRomTypeUnreadable, true},
      {"empty file", write("empty.bin", 0, 0), -1, kRomTypeGenesis, false},
      {"over 8 MB", write("huge.bin", 0x800001, 0x4E), -1, kRomTypeGenesis, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs its own running game, because the refused files close it. Its size of 0x4000
    // is what RomSize must still say when the game is kept.
    core_test::StartCartridge(MakeCartridge(0x4000));
    ASSERT_EQ(SystemFlags.GenesisStarted, 1);
    EXPECT_EQ(DetectRomType(c.path), c.detectedType);
    EXPECT_EQ(LoadAndStartRom(c.path), c.loadResult);
    EXPECT_FALSE(RomLoadError.empty()) << "a failure says why";
    if (c.gameKept) {
      EXPECT_EQ(SystemFlags.GenesisStarted, 1);
      EXPECT_NE(SystemFlags.LoadedGame, nullptr);
      EXPECT_EQ(RomSize, 0x4000u);
    } else {
      EXPECT_EQ(SystemFlags.GenesisStarted, 0);
      EXPECT_EQ(SystemFlags.LoadedGame, nullptr);
      EXPECT_EQ(RomSize, 0u);
      // A region whose first address lies above its last matches no address, so the 68000 cannot
      // fetch from the image that was dropped.
      EXPECT_GT(Main68kFetchList[0].First, Main68kFetchList[0].Last)
          << "no ROM fetch region is left";
      for (size_t i = 0; i < 0x1000; ++i)
        ASSERT_EQ(RomBuffer[i], 0) << "the buffer holds no part of the file";
    }
  }
}

TEST_F(RomLoading, AnUnreadableFileIsRefused) {
  // Root may read a file whatever its mode bits say, so the load would succeed and the test would
  // fail for no fault of the loader.
  if (geteuid() == 0) GTEST_SKIP() << "file permissions do not stop root";
  auto path = WriteTemp("locked.bin", MakeCartridge(0x1000));
  chmod(path.c_str(), 0);
  EXPECT_EQ(DetectRomType(path.string()), kRomTypeUnreadable);
  EXPECT_EQ(LoadAndStartRom(path.string()), 0);
}

TEST_F(RomLoading, ExactlyEightMegabytesAndTruncatedImagesLoad) {
  struct Case {
    const char* name;
    uint32_t size;
  };
  for (const Case& c : {Case{"8 MB exactly", 0x800000}, Case{"header cut short", 0x150},
                        Case{"one byte", 1}, Case{"odd size", 0x1001}}) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = MakeCartridge(c.size);
    // Cuts or pads to the exact size under test, whatever MakeCartridge returns for sizes too
    // small to hold a whole header, such as 1 or 0x150.
    bytes.resize(c.size);
    auto path = WriteTemp("cut.bin", bytes);
    ASSERT_EQ(LoadAndStartRom(path.string()), 1) << RomLoadError;
    EXPECT_EQ(RomSize, c.size);
    // The expected value runs over the bytes in file order. Starting a game swaps the image into
    // host word order, so RomCrc32 must still give the CRC of the file, for odd sizes too.
    EXPECT_EQ(RomCrc32(),
              static_cast<uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size()))));
    // Last is inclusive: an image of 0x150 bytes ends at 0x14F, and one of a single byte ends at
    // 0.
    EXPECT_EQ(Main68kFetchList[0].Last, c.size - 1);
    EXPECT_EQ(FrameRender(), 1);
  }
}

// ---- Detection -----------------------------------------------------------------

TEST_F(RomLoading, DetectionRules) {
  struct Case {
    const char* name;
    const char* file;
    // Each pair is a file offset and the bytes put there; the rest of the file stays zero.
    std::vector<std::pair<size_t, std::string>> marks;
    int expected;
  };
  // The interleaved marks are the plain header seen through the block layout. File byte 0x280 is
  // 0x80 bytes past the 512-byte header, in the half that holds odd image bytes, so it lands at 2
  // * 0x80 + 1 = 0x101. "EA" there is the E and A of "SEGA" at 0x100, and "3X" at 0x282 gives
  // 0x105 and 0x107, the outer letters of "32X". Lower-case marks and the .32X extension must
  // match as well.
  const std::vector<Case> cases = {
      {"nothing recognisable", "plain.bin", {}, kRomTypeGenesis},
      {"SEGA at 0x100", "game.bin", {{0x100, "SEGA"}, {0x280, "EA"}}, kRomTypeGenesis},
      {"EA at 0x280 without SEGA", "game.bin", {{0x280, "ea"}}, kRomTypeGenesisInterleaved},
      {"SMD id bytes", "game.bin", {{8, "\xAA\xBB\x06"}}, kRomTypeGenesisInterleaved},
      {"CD image", "disc.iso", {{0, "SEGADISCSYSTEM"}}, kRomTypeCd},
      {"CD image, any case", "disc.iso", {{0, "segadiscsystem"}}, kRomTypeCd},
      {"raw CD image", "disc.raw", {{16, "SEGADISCSYSTEM"}}, kRomTypeCdRaw},
      {"32X by header", "game.bin", {{0x105, "32X"}}, kRomType32x},
      {"32X by name and opcode", "game.32x", {{0x200, "\x4E"}}, kRomType32x},
      {"name 32x without opcode", "game.32x", {}, kRomTypeGenesis},
      {"interleaved 32X by 3X at 0x282", "game.bin", {{0x280, "EA3X"}}, kRomType32xInterleaved},
      {"interleaved 32X by name",
       "game.32X",
       {{8, "\xAA\xBB\x06"}, {0x100, "\x4E"}},
       kRomType32xInterleaved},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The unmarked Genesis cases use 200 bytes, so the file ends before 0x100 and detection has to
    // cope with marks that lie past its end. The other files hold 2048 bytes, enough for every
    // offset in the table.
    std::vector<uint8_t> bytes(c.expected == kRomTypeGenesis && c.marks.empty() ? 200 : 2048, 0);
    for (const auto& [at, text] : c.marks) std::memcpy(&bytes[at], text.data(), text.size());
    auto path = WriteTemp(c.file, bytes);
    EXPECT_EQ(DetectRomType(path.string()), c.expected);
    EXPECT_EQ(DetectRomType(path.string() + "|member.bin"), c.expected)
        << "a member behind a bar is cut off";
  }
}

TEST_F(RomLoading, ThirtyTwoXAndCdImagesAreNotStartedYet) {
  // A game runs first, so the null LoadedGame below shows that refusing the 32X image also ended
  // it.
  core_test::StartCartridge(MakeCartridge(0x4000));
  std::vector<uint8_t> bytes(2048, 0);
  std::memcpy(&bytes[0x105], "32X", 3);
  auto path = WriteTemp("mars.bin", bytes);
  EXPECT_EQ(LoadAndStartRom(path.string()), -1);
  EXPECT_EQ(SystemFlags.LoadedGame, nullptr);
  EXPECT_EQ(RomSize, 0u);
  EXPECT_FALSE(RomLoadError.empty());
}

// ---- The interleaved form ----------------------------------------------------

TEST_F(RomLoading, DeinterleaveConvertsWholeBlocksOnly) {
  // A 512-byte header, one whole 16 KB block and 100 bytes that do not fill a second block.
  std::vector<uint8_t> file(512 + 16384 + 100);
  // The added i >> 8 keeps the pattern from repeating every 256 bytes. Bytes 8192 apart differ by
  // 32, so swapped halves of the block would be noticed.
  for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 13 + (i >> 8));
  file[8] = 0xAA, file[9] = 0xBB, file[10] = 0x06;
  auto path = WriteTemp("part.smd", file);
  ASSERT_NE(LoadRomFile(path.string(), 1), nullptr);
  EXPECT_EQ(RomSize, 16484u);
  // The first half of a block holds the odd image bytes and the second half the even ones:
  // file[512] goes to image byte 1 and file[8704] to image byte 0.
  for (size_t j = 0; j < 8192; ++j) {
    ASSERT_EQ(RomBuffer[2 * j + 1], file[512 + j]);
    ASSERT_EQ(RomBuffer[2 * j], file[512 + 8192 + j]);
  }
  for (size_t i = 16384; i < 16484; ++i)
    ASSERT_EQ(RomBuffer[i], file[i]) << "the tail keeps the file's bytes at " << i;
  std::vector<uint8_t> small(512, 7);
  ASSERT_NE(LoadRomFile(WriteTemp("small.smd", small).string(), 1), nullptr);
  EXPECT_EQ(RomSize, 512u) << "an image of 512 bytes or less is not converted";
}

// ---- IPS patches -----------------------------------------------------------------

struct IpsCase {
  const char* name;
  std::string patch;  // the .ips file's bytes (none when empty)
  // ApplyIpsPatch's answer: 0 when the end mark was reached, 1 without a patch file, 2 for a wrong
  // header, 3 when the file ends too early.
  int result;
  std::vector<std::pair<uint32_t, uint8_t>> expect;  // image bytes afterwards
};

// Builds a plain record: a 24-bit offset and a 16-bit length, both high byte first, then the data.
// Record(0x1000, "\x11") gives 00 10 00 00 01 11. The data must not be empty, as a length of 0
// marks a run-length record.
std::string Record(uint32_t offset, const std::string& data) {
  std::string r;
  r += static_cast<char>(offset >> 16), r += static_cast<char>(offset >> 8),
      r += static_cast<char>(offset);
  r += static_cast<char>(data.size() >> 8), r += static_cast<char>(data.size());
  return r + data;
}
// Builds a run-length record: the offset, a length of 0 as the mark, a 16-bit count and the value
// to repeat. Rle(0x1000, 4, 0x5A) gives 00 10 00 00 00 00 04 5A.
std::string Rle(uint32_t offset, uint16_t count, uint8_t value) {
  std::string r;
  r += static_cast<char>(offset >> 16), r += static_cast<char>(offset >> 8),
      r += static_cast<char>(offset);
  r += '\0', r += '\0';
  r += static_cast<char>(count >> 8), r += static_cast<char>(count), r += static_cast<char>(value);
  return r;
}

TEST_F(RomLoading, IpsPatches) {
  // The image is 0x2000 bytes, so writes from 0x1FFE on have room for two. Cutting the two-byte
  // record to 6 of its 7 bytes loses only 0x33: 0x22 is still written although the result is 3.
  // Cutting the run to 6 bytes splits its count, so nothing is written.
  const std::vector<IpsCase> cases = {
      {"no patch file", "", 1, {{0x1000, 0x00}}},
      {"header only: ends early", "PATCH", 3, {}},
      {"header and end mark", "PATCHEOF", 0, {{0x1000, 0x00}}},
      {"wrong header", "PATCX" + Record(0x1000, "\x11") + "EOF", 2, {{0x1000, 0x00}}},
      {"a record",
       "patch" + Record(0x1000, "\x11\x22\x33") + "eof",
       0,
       {{0x1000, 0x11}, {0x1001, 0x22}, {0x1002, 0x33}, {0x1003, 0x00}}},
      {"a run-length record",
       "PATCH" + Rle(0x1000, 4, 0x5A) + Record(0x1010, "\x01") + "EOF",
       0,
       {{0x0FFF, 0x00}, {0x1000, 0x5A}, {0x1003, 0x5A}, {0x1004, 0x00}, {0x1010, 0x01}}},
      {"records past the image end are dropped",
       "PATCH" + Record(0x1FFE, "\x01\x02\x03\x04") + "EOF",
       0,
       {{0x1FFE, 0x01}, {0x1FFF, 0x02}}},
      {"a run past the image end is cut",
       "PATCH" + Rle(0x1FFE, 0x100, 0x77) + "EOF",
       0,
       {{0x1FFE, 0x77}, {0x1FFF, 0x77}}},
      {"truncated data keeps what came before",
       "PATCH" + Record(0x1000, "\x11") + Record(0x1100, "\x22\x33").substr(0, 6),
       3,
       {{0x1000, 0x11}, {0x1100, 0x22}}},
      {"truncated run-length record",
       "PATCH" + Rle(0x1000, 2, 0x44).substr(0, 6),
       3,
       {{0x1000, 0x00}}},
      {"missing end mark", "PATCH" + Record(0x1000, "\x11"), 3, {{0x1000, 0x11}}},
  };
  for (const IpsCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto dir = TempDir();
    auto rom = dir / "patched.bin";
    std::vector<uint8_t> image(0x2000, 0);
    std::ofstream(rom, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), image.size());
    if (!c.patch.empty()) std::ofstream(dir / "patched.ips", std::ios::binary) << c.patch;
    // The patch is looked up through the folder and RomName, so both are set before ApplyIpsPatch:
    // patched.bin gives the name "patched", which matches patched.ips. The folder needs its
    // closing slash, like the default.
    IpsPatchPath = dir.string() + "/";
    SetRomNameFromPath(rom.string());
    ASSERT_NE(LoadRomFile(rom.string(), 0), nullptr);
    EXPECT_EQ(RomSize, 0x2000u) << "a patch never enlarges the image";
    EXPECT_EQ(ApplyIpsPatch(), c.result);
    for (const auto& [at, value] : c.expect)
      EXPECT_EQ(RomBuffer[at], value) << "image byte 0x" << std::hex << at;
  }
}

// ---- Names, checksum, CRC --------------------------------------------------------

TEST_F(RomLoading, RomNameFromPath) {
  struct Case {
    const char* path;
    const char* name;
  };
  // The name begins after the last slash, backslash or bar, loses its leading dots and ends at the
  // next dot, so "..two.bin" gives "two". If nothing is left it becomes "no name".
  for (const Case& c :
       {Case{"/games/Pebble.bin", "Pebble"}, Case{"Game.Part.Two.bin", "Game"},
        Case{"C:\\roms\\Win.smd", "Win"}, Case{"/a/arch.zip|inner/Member.gen", "Member"},
        Case{"/a/.hidden", "hidden"}, Case{"/a/..two.bin", "two"}, Case{"/a/...", "no name"},
        Case{"/a/", "no name"}, Case{"noext", "noext"}}) {
    SetRomNameFromPath(c.path);
    EXPECT_EQ(RomName, c.name) << c.path;
  }
  SetRomNameFromPath(std::string(600, 'x'));
  EXPECT_EQ(RomName.size(), 511u);
}

TEST_F(RomLoading, RomNameFromHeader) {
  struct Case {
    std::string header;
    const char* name;
  };
  // Characters that cannot be shown in a name, such as '-' or 0xC9, become spaces. Spaces at the
  // end are dropped while double ones inside stay, and an entirely blank result is "no name".
  const Case cases[] = {
      {std::string(48, ' '), "no name"},
      {std::string(48, '!'), "no name"},
      {"BRAMBLE  THE BADGER" + std::string(29, ' '), "BRAMBLE  THE BADGER"},
      {"CAF\xC9 GAME" + std::string(39, ' '), "CAF  GAME"},
      {"A-B" + std::string(45, '.'), "A B"},
  };
  for (const Case& c : cases) {
    // SetRomNameFromHeader gets a bare pointer without a length, so a miscounted literal must stop
    // the test before the call.
    ASSERT_EQ(c.header.size(), 48u);
    SetRomNameFromHeader(reinterpret_cast<const uint8_t*>(c.header.data()));
    EXPECT_EQ(RomName, c.name);
  }
}

TEST_F(RomLoading, ChecksumCoversTheWordsFrom0x200) {
  struct Case {
    uint32_t size;
    std::vector<uint8_t> tail;  // bytes from 0x200 on
    uint32_t expected;
  };
  // Words are summed high byte first and kept to 16 bits. For 517 bytes, 0x1234 + 0xFFFF + 0x0005
  // = 0x11238, which leaves 0x1238; the odd last byte counts as the low half of its word.
  const Case cases[] = {
      {512, {}, 0},
      {514, {0x12, 0x34}, 0x1234},
      {517, {0x12, 0x34, 0xFF, 0xFF, 0x05}, (0x1234 + 0xFFFF + 0x0005) & 0xFFFF},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes(c.size, 0);
    if (!c.tail.empty()) std::memcpy(bytes.data() + 0x200, c.tail.data(), c.tail.size());
    ASSERT_EQ(LoadAndStartRom(WriteTemp("sum.bin", bytes).string()), 1);
    EXPECT_EQ(CalcRomChecksum(), c.expected) << "size " << c.size;
  }
  // Must be on before the load, where the fix happens. The single 0xAB at an even address makes
  // the word 0xAB00, which is the whole sum.
  AutoFixChecksum = 1;
  std::vector<uint8_t> bytes(0x400, 0);
  bytes[0x300] = 0xAB;
  ASSERT_EQ(LoadAndStartRom(WriteTemp("fix.bin", bytes).string()), 1);
  AutoFixChecksum = 0;
  EXPECT_EQ(SystemFlags.LoadedGame->Checksum, 0u) << "the record keeps the header as loaded";
  EXPECT_EQ(Main68kReadWord(0x18E), 0xAB00u) << "the fixed checksum is what the 68000 reads";
}

}  // namespace
