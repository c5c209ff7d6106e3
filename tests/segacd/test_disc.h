// The test boot ROM and the test disc: the images assembled from asm/ at
// build time, and a disc written around them as an ISO image or as a raw
// BIN with a cue sheet and two audio tracks. The block numbers and the
// layout of the stamp block are the ones the disc's sub program uses.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "stamp_reference.h"

namespace test_disc {

constexpr uint32_t kIpOffset = 0x800;    // block 1
constexpr uint32_t kSpOffset = 0x2800;   // block 5
constexpr uint32_t kBlockTable = 0x300;  // in block 0: the three block numbers below
constexpr int kDmaBlock = 20;            // 4 blocks by DMA to program RAM 0x20000
constexpr int kMainBlock = 24;           // 1 block through the main CPU's host data port
constexpr int kStampBlock = 30;          // 19 blocks by DMA to word RAM 0x10000
constexpr int kStampBlocks = 19;
constexpr uint32_t kStampLoad = 0x10000;  // word-RAM offsets
constexpr uint32_t kStampParams = 0x18000;
constexpr uint32_t kStampMap = 0x18200;
constexpr uint32_t kStampTrace = 0x18400;
constexpr uint32_t kStampImage = 0x19000;
constexpr int kDataBlocks = 64;
constexpr int kAudioBlocks = 300;         // each audio track
// The sample pairs of the two audio tracks (left, right).
constexpr int16_t kTrack2Left = 1000, kTrack2Right = -1000;
constexpr int16_t kTrack3Left = 3000, kTrack3Right = 3000;

inline std::string ImagesDir() { return KIVO_SEGACD_IMAGES; }

inline std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

// The assembled images, or empty with why in *why.
struct Images {
  std::vector<uint8_t> boot, ip, sp;
};
inline bool LoadImages(Images& out, std::string* why) {
  const std::filesystem::path dir = ImagesDir();
  out.boot = ReadFile(dir / "boot_main.bin");
  out.ip = ReadFile(dir / "ip.bin");
  out.sp = ReadFile(dir / "sp.bin");
  if (out.boot.size() == 0x20000 && !out.ip.empty() && !out.sp.empty()) return true;
  *why = "the test boot ROM and disc programs were not assembled (install binutils-m68k-linux-gnu and rebuild): " +
         dir.string();
  return false;
}

// Byte i of pattern block b (kDmaBlock + 0-3, kMainBlock as the disc's
// table names them; the pattern is that of the standard layout's number).
inline uint8_t PatternByte(int b, uint32_t i) { return static_cast<uint8_t>(b * 7 + i * 13 + (i >> 8)); }

// The stamp operation's parameters as the sub program writes them.
struct StampParams {
  uint16_t Control, MapBase, VCell, Start, Offset, HDots, VDots, TraceBase, Priority;
};

inline void Put16(std::vector<uint8_t>& m, size_t a, uint32_t v) {
  m[a] = static_cast<uint8_t>(v >> 8);
  m[a + 1] = static_cast<uint8_t>(v);
}
inline void Put32(std::vector<uint8_t>& m, size_t a, uint32_t v) {
  Put16(m, a, v >> 16);
  Put16(m, a + 2, v);
}

struct Disc {
  std::vector<uint8_t> user;   // the data track, 2048 bytes a block
  std::vector<uint8_t> stamp;  // the stamp block as loaded (word RAM kStampLoad on)
  StampParams params{};
  // Where the blocks the sub program reads lie.
  int dmaBlock = kDmaBlock, mainBlock = kMainBlock, stampBlock = kStampBlock;
};

// Names the three blocks in block 0's table.
inline void PutBlockTable(std::vector<uint8_t>& user, const Disc& d) {
  Put16(user, kBlockTable, d.dmaBlock);
  Put16(user, kBlockTable + 2, d.mainBlock);
  Put16(user, kBlockTable + 4, d.stampBlock);
}

// The stamp block: random stamps 0x200-0x2FF (some dots empty), a map of
// them with every flip and rotation (some entries empty), trace vectors that
// turn and scale, an image already holding dots so that the priority modes
// show.
inline std::vector<uint8_t> StampBlock(uint32_t seed, StampParams& p) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> b(size_t(kStampBlocks) * 2048);
  auto at = [](uint32_t o) { return o - kStampLoad; };
  for (uint32_t o = 0; o < 0x8000; ++o) b[o] = (rng() & 3) == 0 ? 0 : static_cast<uint8_t>(rng());
  for (uint32_t k = 0; k < 256; ++k) {
    const uint32_t r = rng();
    const uint32_t entry = (r & 7) == 0 ? 0 : ((r >> 3) & 0xE000) | (0x200 + ((r >> 8) & 0xFF));
    Put16(b, at(kStampMap) + 2 * k, entry);
  }
  p = StampParams{1, kStampMap / 4, 3, kStampImage / 4, static_cast<uint16_t>(rng() & 0x3F), 64, 32,
                  kStampTrace / 4, static_cast<uint16_t>(rng() % 3)};
  for (uint32_t k = 0; k < p.VDots; ++k) {
    const uint32_t t = at(kStampTrace) + 8 * k;
    Put16(b, t, (rng() % 320) * 8);
    Put16(b, t + 2, (rng() % 320) * 8);
    Put16(b, t + 4, static_cast<uint16_t>(static_cast<int32_t>(rng() % 8192) - 4096));
    Put16(b, t + 6, static_cast<uint16_t>(static_cast<int32_t>(rng() % 8192) - 4096));
  }
  const uint16_t words[9] = {p.Control, p.MapBase, p.VCell, p.Start, p.Offset, p.HDots, p.VDots, p.TraceBase,
                             p.Priority};
  for (int w = 0; w < 9; ++w) Put16(b, at(kStampParams) + 2 * w, words[w]);
  for (uint32_t o = kStampImage; o < kStampImage + 0x800; ++o)
    b[at(o)] = (rng() & 1) ? static_cast<uint8_t>(rng()) : 0;
  return b;
}

// The data track: the system area in block 0 (the header that Kivo's loader
// and the boot ROM read), IP and SP, the pattern blocks and the stamp block.
inline Disc Build(const Images& images, uint32_t seed = 7) {
  Disc d;
  d.user.assign(size_t(kDataBlocks) * 2048, 0);
  std::vector<uint8_t>& u = d.user;
  std::memcpy(&u[0], "SEGADISCSYSTEM  ", 16);
  std::memcpy(&u[0x10], "KIVOBOOT   ", 11);
  Put32(u, 0x30, kIpOffset);
  Put32(u, 0x34, static_cast<uint32_t>(images.ip.size()));
  Put32(u, 0x40, kSpOffset);
  Put32(u, 0x44, static_cast<uint32_t>(images.sp.size()));
  std::memcpy(&u[0x100], "SEGA MEGA DRIVE ", 16);
  std::memcpy(&u[0x110], "(C)KIVO 2026    ", 16);
  std::memset(&u[0x120], ' ', 96);
  std::memcpy(&u[0x120], "KIVO CD BOOT TEST", 17);
  std::memcpy(&u[0x150], "KIVO CD BOOT TEST", 17);
  std::memcpy(&u[0x1F0], "JUE", 3);
  u[0x20B] = 'U';
  std::memcpy(&u[kIpOffset], images.ip.data(), images.ip.size());
  std::memcpy(&u[kSpOffset], images.sp.data(), images.sp.size());
  for (int b = kDmaBlock; b <= kMainBlock; ++b)
    for (uint32_t i = 0; i < 2048; ++i) u[size_t(b) * 2048 + i] = PatternByte(b, i);
  d.stamp = StampBlock(seed, d.params);
  std::memcpy(&u[size_t(kStampBlock) * 2048], d.stamp.data(), d.stamp.size());
  PutBlockTable(u, d);
  return d;
}

// The stamp image the sub program's operation should leave: the reference
// run over word RAM as the DMA leaves it (the stamp block, zero elsewhere).
inline StampReference ExpectedStamp(const Disc& d) {
  StampReference ref;
  ref.ram.assign(0x40000, 0);
  std::memcpy(&ref.ram[kStampLoad], d.stamp.data(), d.stamp.size());
  const StampParams& p = d.params;
  ref.Run(p.Control, p.MapBase, p.VCell, p.Start, p.Offset, p.HDots, p.VDots, p.TraceBase, p.Priority);
  return ref;
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

inline std::filesystem::path WriteIso(const Disc& d, const std::filesystem::path& dir) {
  const auto path = dir / "kivo_test_disc.iso";
  WriteFile(path, d.user);
  return path;
}

inline uint32_t Le32(const std::vector<uint8_t>& m, size_t a) {
  return a + 4 <= m.size() ? uint32_t(m[a]) | uint32_t(m[a + 1]) << 8 | uint32_t(m[a + 2]) << 16 | uint32_t(m[a + 3]) << 24
                           : 0;
}

// The disc as Debian's xorriso makes it: an ISO 9660 file system whose
// system area (its first 16 blocks) is the disc's block 0-15, and one file,
// DATA.BIN, holding the pattern blocks and the stamp block; block 0's table
// names where xorriso put them. Empty when xorriso is missing or fails
// (*why says so).
inline Disc BuildWithXorriso(const Images& images, const std::filesystem::path& dir, std::filesystem::path& iso,
                             std::string* why) {
  Disc d = Build(images);
  const std::filesystem::path files = dir / "xorriso_files";
  std::filesystem::create_directories(files);
  // DATA.BIN: blocks 0-3 and 4 the patterns, 10-28 the stamp block.
  std::vector<uint8_t> data(size_t(29) * 2048, 0);
  std::memcpy(&data[0], &d.user[size_t(kDmaBlock) * 2048], 5 * 2048);
  std::memcpy(&data[size_t(10) * 2048], d.stamp.data(), d.stamp.size());
  WriteFile(files / "DATA.BIN", data);
  WriteFile(dir / "system_area.bin", std::vector<uint8_t>(d.user.begin(), d.user.begin() + 16 * 2048));
  iso = dir / "kivo_test_disc_xorriso.iso";
  const std::string command = "xorriso -as mkisofs -quiet -G '" + (dir / "system_area.bin").string() +
                              "' -V KIVOTEST -o '" + iso.string() + "' '" + files.string() + "' >/dev/null 2>&1";
  if (std::system("command -v xorriso >/dev/null 2>&1") != 0) {
    *why = "xorriso is not installed (scripts/install-deps.sh installs it)";
    return Disc{};
  }
  if (std::system(command.c_str()) != 0) {
    *why = "xorriso failed: " + command;
    return Disc{};
  }
  std::vector<uint8_t> image = ReadFile(iso);
  // The root directory from the primary volume descriptor (block 16), and
  // DATA.BIN's first block in it.
  const size_t pvd = 16 * 2048;
  const uint32_t root = Le32(image, pvd + 156 + 2), rootSize = Le32(image, pvd + 156 + 10);
  int lba = -1;
  for (size_t at = size_t(root) * 2048, end = at + rootSize; at < end && at < image.size() && image[at] != 0;
       at += image[at]) {
    const size_t nameLength = at + 32 < image.size() ? image[at + 32] : 0;
    if (at + 33 + nameLength <= image.size() &&
        std::string(reinterpret_cast<const char*>(&image[at + 33]), nameLength).rfind("DATA.BIN", 0) == 0)
      lba = static_cast<int>(Le32(image, at + 2));
  }
  if (lba <= 16 || size_t(lba + 29) * 2048 > image.size()) {
    *why = "DATA.BIN not found in the image xorriso made";
    return Disc{};
  }
  d.dmaBlock = lba;
  d.mainBlock = lba + 4;
  d.stampBlock = lba + 10;
  PutBlockTable(image, d);
  WriteFile(iso, image);
  d.user = image;
  return d;
}

inline uint8_t Bcd(int v) { return static_cast<uint8_t>((v / 10) << 4 | (v % 10)); }

// A raw BIN (the data blocks as mode 1 sectors, then the two audio tracks
// of kAudioBlocks sectors each) with its cue sheet; returns the sheet.
inline std::filesystem::path WriteBinCue(const Disc& d, const std::filesystem::path& dir) {
  std::vector<uint8_t> bin;
  bin.reserve(size_t(kDataBlocks + 2 * kAudioBlocks) * 2352);
  for (int b = 0; b < kDataBlocks; ++b) {
    uint8_t head[16] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    const int f = b + 150;
    head[12] = Bcd(f / 4500), head[13] = Bcd(f / 75 % 60), head[14] = Bcd(f % 75), head[15] = 1;
    bin.insert(bin.end(), head, head + 16);
    bin.insert(bin.end(), d.user.begin() + size_t(b) * 2048, d.user.begin() + size_t(b + 1) * 2048);
    bin.insert(bin.end(), 288, 0);
  }
  for (int track = 2; track <= 3; ++track) {
    const int16_t l = track == 2 ? kTrack2Left : kTrack3Left, r = track == 2 ? kTrack2Right : kTrack3Right;
    for (int s = 0; s < kAudioBlocks * 588; ++s) {
      bin.push_back(static_cast<uint8_t>(l)), bin.push_back(static_cast<uint8_t>(uint16_t(l) >> 8));
      bin.push_back(static_cast<uint8_t>(r)), bin.push_back(static_cast<uint8_t>(uint16_t(r) >> 8));
    }
  }
  WriteFile(dir / "kivo_test_disc.bin", bin);
  auto msf = [](int block) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", block / 4500, block / 75 % 60, block % 75);
    return std::string(text);
  };
  const std::string cue = "FILE \"kivo_test_disc.bin\" BINARY\n"
                          "  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n"
                          "  TRACK 02 AUDIO\n    INDEX 01 " + msf(kDataBlocks) + "\n"
                          "  TRACK 03 AUDIO\n    INDEX 01 " + msf(kDataBlocks + kAudioBlocks) + "\n";
  const auto path = dir / "kivo_test_disc.cue";
  std::ofstream(path) << cue;
  return path;
}

}  // namespace test_disc
