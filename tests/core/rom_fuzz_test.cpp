// Bounded mutation runs of the cartridge loader: plain images, the
// interleaved (SMD) form and IPS patches, damaged byte by byte and cut at
// random lengths. Every load either starts a game whose size fits the ROM
// buffer or refuses the file with a reason; the sanitizer build turns any
// slip outside a buffer into a failure.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/memory.h"
#include "core/rom.h"
#include "core/settings.h"
#include "core/start.h"
#include "core/system.h"
#include "machine.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Write(const std::filesystem::path& p, const Bytes& b) {
  // A new file each time: rewriting one in place makes some file systems
  // flush it to disk first, which slows the run a hundredfold.
  std::filesystem::remove(p);
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The interleaved file of an image: a 512-byte header (block count, 3, 0xAA,
// 0xBB), then 16 KB blocks with the odd bytes first and the even bytes after.
Bytes Interleave(const Bytes& image) {
  Bytes out(512, 0);
  size_t blocks = (image.size() + 0x3FFF) / 0x4000;
  out[0] = static_cast<uint8_t>(blocks);
  out[1] = 3;
  out[8] = 0xAA;
  out[9] = 0xBB;
  for (size_t b = 0; b < blocks; ++b) {
    Bytes block(0x4000, 0);
    for (size_t i = 0; i < 0x2000; ++i) {
      size_t at = b * 0x4000 + 2 * i;
      block[0x2000 + i] = at < image.size() ? image[at] : 0;
      block[i] = at + 1 < image.size() ? image[at + 1] : 0;
    }
    out.insert(out.end(), block.begin(), block.end());
  }
  return out;
}

// A small valid patch: a few records, one run-length record, the end mark.
Bytes MakePatch() {
  Bytes p = {'P', 'A', 'T', 'C', 'H'};
  auto record = [&](uint32_t at, Bytes data) {
    p.push_back(static_cast<uint8_t>(at >> 16));
    p.push_back(static_cast<uint8_t>(at >> 8));
    p.push_back(static_cast<uint8_t>(at));
    p.push_back(static_cast<uint8_t>(data.size() >> 8));
    p.push_back(static_cast<uint8_t>(data.size()));
    p.insert(p.end(), data.begin(), data.end());
  };
  record(0x300, {1, 2, 3, 4});
  record(0x1F0, {'J', 'U', 'E'});
  // Run-length: size 0, count 0x40, value 0x4E.
  p.insert(p.end(), {0x00, 0x04, 0x00, 0x00, 0x00, 0x00, 0x40, 0x4E});
  p.insert(p.end(), {'E', 'O', 'F'});
  return p;
}

// One mutation: flip bytes, overwrite with extreme values, cut or extend.
void Mutate(Bytes& b, std::mt19937& rng) {
  std::uniform_int_distribution<int> kind(0, 5);
  int edits = std::uniform_int_distribution<int>(1, 8)(rng);
  for (int e = 0; e < edits; ++e) {
    size_t n = b.size();
    auto at = [&] { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(rng) : 0; };
    switch (kind(rng)) {
      case 0: if (n) b[at()] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
      case 1: if (n) b[at()] = static_cast<uint8_t>(rng()); break;
      case 2: if (n) b[at()] = (rng() & 1) ? 0xFF : 0x00; break;
      case 3: b.resize(n ? at() : 0); break;
      case 4: b.insert(b.begin() + static_cast<long>(at()), static_cast<size_t>(rng() % 64), static_cast<uint8_t>(rng())); break;
      case 5:
        // A header field (the ROM and SRAM bounds, the SMD block count).
        if (n > 0x1C0) {
          size_t f = 0x1A0 + 4 * (rng() % 8);
          for (int k = 0; k < 4; ++k) b[f + k] = static_cast<uint8_t>(rng());
        }
        break;
    }
  }
}

class RomFuzz : public ::testing::Test {
 protected:
  std::filesystem::path dir;
  void SetUp() override {
    core_test::InitOnce();
    dir = core_test::TempDir();
    IpsPatchPath = dir.string() + "/";
  }
  // Loads the file (and the patch named after it) and checks the outcome.
  void LoadAndCheck(const std::filesystem::path& rom) {
    int result = LoadAndStartRom(rom.string());
    ASSERT_TRUE(result == 1 || result == 0 || result == -1) << result;
    if (result == 1) {
      EXPECT_LE(RomSize, kRomBufferSize);
      CalcRomChecksum();
      RomCrc32();
    } else {
      EXPECT_FALSE(RomLoadError.empty());
    }
    ++tried;
  }
  int tried = 0;
};

TEST_F(RomFuzz, DamagedPlainAndInterleavedImagesLoadSafely) {
  std::mt19937 rng(2024);
  const Bytes base = core_test::MakeCartridge(0x8000);
  const Bytes interleaved = Interleave(base);
  for (int i = 0; i < 3000; ++i) {
    Bytes b = (i % 2) ? interleaved : base;
    Mutate(b, rng);
    // The interleaved form is recognised by its extension as well.
    auto path = dir / ((i % 4 == 1) ? "damaged.smd" : "damaged.bin");
    Write(path, b);
    if (i % 10 == 0) {
      LoadAndCheck(path);  // the whole start now and then
      continue;
    }
    int type = DetectRomType(path.string());
    if (type == kRomTypeGenesis || type == kRomTypeGenesisInterleaved) {
      RomInfo* info = LoadRomFile(path.string(), type & 1);
      if (info) {
        EXPECT_LE(RomSize, kRomBufferSize);
      }
    }
    ++tried;
  }
  std::printf("ROM images tried: %d\n", tried);
}

TEST_F(RomFuzz, DamagedPatchesApplySafely) {
  std::mt19937 rng(77);
  const Bytes base = core_test::MakeCartridge(0x8000);
  const Bytes patch = MakePatch();
  auto rom = dir / "patched.bin";
  Write(rom, base);
  for (int i = 0; i < 3000; ++i) {
    Bytes p = patch;
    Mutate(p, rng);
    // The patch file is named after the game file.
    Write(dir / "patched.ips", p);
    if (i % 10 == 0) {
      LoadAndCheck(rom);
      continue;
    }
    // The patch is applied (and the header read) over the loaded image.
    ParseRomHeader();
    EXPECT_LE(RomSize, kRomBufferSize);
    ++tried;
  }
  std::printf("IPS patches tried: %d\n", tried);
}

}  // namespace
