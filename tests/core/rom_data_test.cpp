// Every ROM of the shared data folder and an image of odd size: detected
// type, the de-interleaved image of interleaved files (also of an interleaved
// copy made here of each ROM), the header fields, RomName, the checksum and
// the CRC-32 (zlib), then 60 frames.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/rom.h"
#include "core/start.h"
#include "core/system.h"
#include "machine.h"
#include "support/case_name.h"
#include "support/data.h"

namespace {

// The interleaved form as this test reads it: a 512-byte file header, then
// blocks of 16384 bytes whose first half holds the odd bytes and the second
// half the even bytes of the image; a shorter tail stays as it is.
bool LooksInterleaved(const std::vector<uint8_t>& f) {
  auto at = [&](size_t i) { return i < f.size() ? f[i] : uint8_t{0}; };
  auto upper = [](uint8_t c) { return c >= 'a' && c <= 'z' ? c - 32 : c; };
  bool sega = upper(at(0x100)) == 'S' && upper(at(0x101)) == 'E' && upper(at(0x102)) == 'G' &&
              upper(at(0x103)) == 'A';
  bool ea = upper(at(0x280)) == 'E' && upper(at(0x281)) == 'A';
  bool smdId = at(8) == 0xAA && at(9) == 0xBB && at(10) == 0x06;
  return !sega && (ea || smdId);
}

std::vector<uint8_t> Deinterleave(const std::vector<uint8_t>& file) {
  std::vector<uint8_t> out(file.begin() + 512, file.end());
  for (size_t k = 0; (k + 1) * 16384 <= out.size(); ++k) {
    const uint8_t* block = file.data() + 512 + k * 16384;
    for (size_t j = 0; j < 8192; ++j) {
      out[k * 16384 + 2 * j + 1] = block[j];
      out[k * 16384 + 2 * j] = block[8192 + j];
    }
  }
  return out;
}

std::vector<uint8_t> Interleave(const std::vector<uint8_t>& image) {
  std::vector<uint8_t> file(512, 0);
  file[0] = static_cast<uint8_t>(image.size() / 16384);
  file[1] = 3;
  file[8] = 0xAA;
  file[9] = 0xBB;
  file[10] = 0x06;
  for (size_t k = 0; k * 16384 < image.size(); ++k) {
    uint8_t block[16384];
    for (size_t j = 0; j < 8192; ++j) {
      block[j] = image[k * 16384 + 2 * j + 1];
      block[8192 + j] = image[k * 16384 + 2 * j];
    }
    file.insert(file.end(), block, block + 16384);
  }
  return file;
}

// The image as the 68000 sees it, back in file byte order.
std::vector<uint8_t> LoadedImage() {
  std::vector<uint8_t> out(RomSize);
  for (uint32_t a = 0; a < RomSize; ++a)
    out[a] = (a ^ 1) < RomSize ? RomBuffer[a ^ 1] : RomBuffer[a];
  return out;
}

std::string Text(const std::vector<uint8_t>& img, size_t at, size_t n) {
  std::string s;
  for (size_t i = 0; i < n; ++i) s += static_cast<char>(at + i < img.size() ? img[at + i] : 0);
  return s;
}
uint32_t Be32(const std::vector<uint8_t>& img, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | (at + i < img.size() ? img[at + i] : 0);
  return v;
}

void ExpectHeader(const std::vector<uint8_t>& img, const RomInfo& r) {
  EXPECT_EQ(std::string(r.SystemName, 16), Text(img, 0x100, 16));
  EXPECT_EQ(std::string(r.MakerDate, 16), Text(img, 0x110, 16));
  EXPECT_EQ(std::string(r.DomesticName, 48), Text(img, 0x120, 48));
  EXPECT_EQ(std::string(r.OverseasName, 48), Text(img, 0x150, 48));
  EXPECT_EQ(std::string(r.Type, 2), Text(img, 0x180, 2));
  EXPECT_EQ(std::string(r.SerialVersion, 12), Text(img, 0x182, 12));
  EXPECT_EQ(r.Checksum, Be32(img, 0x18C) & 0xFFFF);
  EXPECT_EQ(std::string(r.IoSupport, 12), Text(img, 0x190, 12));
  EXPECT_EQ(r.IoSupport[12], 0);
  EXPECT_EQ(r.RomStart, Be32(img, 0x1A0));
  EXPECT_EQ(r.RomEnd, Be32(img, 0x1A4));
  EXPECT_EQ(r.RomSize, Be32(img, 0x1A4) - Be32(img, 0x1A0) + 1);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.RamMarker), 12), Text(img, 0x1A8, 12));
  EXPECT_EQ(r.SramStart, Be32(img, 0x1B4));
  EXPECT_EQ(r.SramEnd, Be32(img, 0x1B8));
  EXPECT_EQ(std::string(r.Modem, 12), Text(img, 0x1BC, 12));
  EXPECT_EQ(std::string(r.Notes, 40), Text(img, 0x1C8, 40));
  EXPECT_EQ(std::string(r.Regions, 3), Text(img, 0x1F0, 3));
  for (const char* field :
       {r.SystemName + 16, r.MakerDate + 16, r.DomesticName + 48, r.OverseasName + 48, r.Type + 2,
        r.SerialVersion + 12, r.Modem + 12, r.Notes + 40, r.Regions + 3})
    EXPECT_EQ(*field, 0) << "text fields end with a zero byte";
}

// The sum of the big-endian words from 0x200; the last byte of an image of
// odd size is the low byte of a final word whose high byte is 0.
uint32_t HeaderChecksum(const std::vector<uint8_t>& img) {
  if (img.size() <= 512) return 0;
  uint32_t sum = 0;
  for (size_t a = 0x200; a < img.size(); a += 2)
    sum += a + 1 < img.size() ? (img[a] << 8 | img[a + 1]) : img[a];
  return sum & 0xFFFF;
}

// Loads a file as the user opens it and checks everything against the
// expected image; then steps 60 frames.
void CheckOpened(const std::filesystem::path& path, const std::vector<uint8_t>& expected,
                 int expectedType) {
  EXPECT_EQ(DetectRomType(path.string()), expectedType);
  ASSERT_EQ(LoadAndStartRom(path.string()), 1) << RomLoadError;
  ASSERT_NE(SystemFlags.LoadedGame, nullptr);
  EXPECT_EQ(SystemFlags.GenesisStarted, 1);
  ASSERT_EQ(RomSize, expected.size());
  std::vector<uint8_t> image = LoadedImage();
  ASSERT_TRUE(image == expected) << "the loaded image differs from the expected one";
  ExpectHeader(expected, *SystemFlags.LoadedGame);
  std::string stem = path.filename().string();
  EXPECT_EQ(RomName, stem.substr(0, stem.find('.')));
  EXPECT_EQ(CalcRomChecksum(), HeaderChecksum(expected));
  EXPECT_EQ(RomCrc32(),
            static_cast<uint32_t>(crc32(0L, expected.data(), static_cast<uInt>(expected.size()))));
  for (int f = 0; f < 60; ++f) ASSERT_EQ(FrameRender(), 1);
  EXPECT_EQ(SystemFlags.InFrame, 0);
  EXPECT_EQ(LineTiming.Target68k, LineTiming.CyclesPerLine68k * (SystemFlags.Pal ? 312 : 262)) << "every line of the last frame ran";
}

class EveryRom : public ::testing::TestWithParam<std::filesystem::path> {
 protected:
  void SetUp() override {
    if (kivo_test::DataSubdir("roms").empty())
      GTEST_SKIP() << "no roms folder under " << kivo_test::DataDir() << " (set KIVO_DATA)";
    if (GetParam().empty()) GTEST_SKIP() << "no ROM in the data folder";
    core_test::InitOnce();
  }
};

TEST_P(EveryRom, LoadsWithItsHeaderAndRunsFrames) {
  const auto& path = GetParam();
  std::vector<uint8_t> file = kivo_test::ReadFileBytes(path);
  bool interleaved = LooksInterleaved(file);
  std::vector<uint8_t> expected = interleaved ? Deinterleave(file) : file;
  CheckOpened(path, expected, interleaved ? kRomTypeGenesisInterleaved : kRomTypeGenesis);
}

TEST_P(EveryRom, AnInterleavedCopyLoadsAsTheOriginal) {
  const auto& path = GetParam();
  std::vector<uint8_t> file = kivo_test::ReadFileBytes(path);
  if (LooksInterleaved(file)) file = Deinterleave(file);
  if (file.size() > 0x800000 - 16384) GTEST_SKIP() << "too large for an interleaved copy";
  file.resize((file.size() + 16383) / 16384 * 16384, 0xFF);
  std::vector<uint8_t> smd = Interleave(file);
  ASSERT_EQ(Deinterleave(smd), file);
  auto copy = core_test::WriteTemp(path.stem().string() + ".smd", smd);
  CheckOpened(copy, file, kRomTypeGenesisInterleaved);
}

INSTANTIATE_TEST_SUITE_P(DataFolder, EveryRom,
                         ::testing::ValuesIn(kivo_test::DataCases("roms", {".bin", ".md", ".smd", ".gen"})),
                         kivo_test::CaseNameBy<std::filesystem::path>(kivo_test::DataCaseName));

// tests/data/odd_size.bin: 519 bytes, a header whose checksum (0xCF9F) counts
// the last byte 0xA5 as 0x00A5, then MOVE #$2700,SR and BRA.S to itself.
TEST(RomData, AnImageOfOddSizeLoadsWithItsHeaderAndRunsFrames) {
  core_test::InitOnce();
  const auto path = kivo_test::FixtureDir() / "odd_size.bin";
  const std::vector<uint8_t> file = kivo_test::ReadFileBytes(path);
  ASSERT_EQ(file.size(), 519u) << path;
  EXPECT_EQ(HeaderChecksum(file), 0xCF9Fu) << "the test's own sum";
  EXPECT_EQ(Be32(file, 0x18C) & 0xFFFF, 0xCF9Fu) << "the header's checksum";
  CheckOpened(path, file, kRomTypeGenesis);
}

TEST(RomData, TgunIIIsAPlainImageDespiteItsName) {
  // Pinned: the file carries "SEGA" at 0x100, so it is not interleaved.
  auto path = kivo_test::DataDir() / "roms" / "tgunii.smd";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " not present";
  EXPECT_EQ(DetectRomType(path.string()), kRomTypeGenesis);
}

}  // namespace
