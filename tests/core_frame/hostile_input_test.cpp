// Hostile content: random headers, patch files and bus traffic stay inside
// every buffer; the bus writes into the cartridge image only through the
// tools' patch path, and work RAM still behaves after it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/controller.h"
#include "core/main_bus.h"
#include "core/memory.h"
#include "core/rom.h"
#include "core/settings.h"
#include "core/start.h"
#include "core/system.h"
#include "core/tables.h"
#include "core/z80_map.h"
#include "fakes/trace.h"
#include "tests/core/temp_dir.h"

namespace {

// Feeds seeded pseudo-random data to the ROM loader and to the bus functions. The first test
// writes an image and a patch into the directory Dir() creates on its first call, loads them
// through LoadAndStartRom and runs what starts. The second skips the loader, fills RomBuffer
// itself and compares it at the end with a shadow copy. Most results are dropped, so an access
// outside a buffer would show as a crash or under a memory checker, not as a failed expectation.
std::filesystem::path Dir() {
  static const std::filesystem::path d = kivo_test::MakeProcessTempDir("kivo_hostile_");
  return d;
}

TEST(HostileInput, RandomImagesAndPatchesLoadSafely) {
  std::mt19937 rng(12345);
  InitZ80Map();
  BuildStartupTables();
  IpsPatchPath = Dir().string() + "/";
  for (int round = 0; round < 40; ++round) {
    fake::Reset();
    fake::Record = {"none"};
    // Every fourth round may reach 9 MB, more than the 0x800000 bytes the other test fills; the
    // rest stay within 16 KB. Size 0, an empty file, is possible.
    std::uniform_int_distribution<uint32_t> size(0, round % 4 == 0 ? 0x900000 : 0x4000);
    std::vector<uint8_t> image(size(rng));
    for (auto& b : image) b = static_cast<uint8_t>(rng());
    // Marks save RAM as present in the header, so the address fields after the mark are random.
    // The size check keeps these writes inside the vector.
    if (round % 3 == 0 && image.size() > 0x1C0)
      image[0x1B0] = 'R', image[0x1B1] = 'A', image[0x1B2] = 0x40;
    std::ofstream(Dir() / "hostile.bin", std::ios::binary)
        .write(reinterpret_cast<char*>(image.data()), image.size());
    std::string patch = "PATCH";
    for (int n = std::uniform_int_distribution<int>(0, 300)(rng); n > 0; --n)
      patch += static_cast<char>(rng());
    // Even rounds lack the end mark, so the patch data may simply run out in the middle of a
    // record.
    if (round % 2) patch += "EOF";
    std::ofstream(Dir() / "hostile.ips", std::ios::binary) << patch;
    int result = LoadAndStartRom((Dir() / "hostile.bin").string());
    // 0 is the result for a file that cannot be opened, and this one was just written.
    EXPECT_TRUE(result == 1 || result == -1);
    if (result == 1) {
      EXPECT_LE(RomSize, kRomBufferSize);
      for (int f = 0; f < 2; ++f) FrameRender();
      CalcRomChecksum();
      RomCrc32();
    }
  }
}

TEST(HostileInput, RandomBusTrafficStaysInsideTheBuffers) {
  std::mt19937 rng(777);
  fake::Reset();
  fake::Record = {"none"};
  InitZ80Map();
  SelectMainMemoryMap(0);
  RomSize = 0x800000;
  // The shift by i >> 9 makes neighbouring 512-byte blocks differ: byte 0 holds 0 and byte 512
  // holds 1.
  for (uint32_t i = 0; i < RomSize; ++i) RomBuffer[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
  // What the image holds: only the patch writes (the tools' path) change it.
  std::vector<uint8_t> rom(RomBuffer, RomBuffer + RomSize);
  for (int round = 0; round < 200000; ++round) {
    if (round % 1000 == 0) {
      // Whatever a state file might leave in these fields.
      SramState.SramStart = static_cast<int32_t>(rng());
      SramState.SramEnd = static_cast<int32_t>(rng());
      if (round % 3000 == 0) SramState.SramEnd = SramState.SramStart + 0xFFFF;
      SramState.SramEnabled = rng() & 1;
      SramState.SramWritable = rng() & 1;
      SramState.SramTiny = rng() & 1;
      SystemFlags.Z80State = rng() & 7;
      LineTiming.Target68k = static_cast<int32_t>(rng());
      LineTiming.TargetZ80 = static_cast<int32_t>(rng());
      fake::Odometer68k = rng();
      ControllerPortBlock.Port1.PadType = rng();
      ControllerPortBlock.Port2.PadType = rng();
      ControllerPortBlock.Port1.Counter = rng();
      ControllerPortBlock.Port2.Up = rng();
      ControllerPortBlock.Pads[1].PadType = rng();
      BuildMultitapTable();
    }
    uint32_t address = rng();
    if (round % 4 == 0) address = 0xA00000 | (address & 0x1FFFF);
    // Comes after the line above, so in a round such as 36, where both conditions hold, this range
    // wins.
    if (round % 9 == 0) address = 0xA130F0 | (address & 0xF);
    uint32_t data = rng();
    switch (rng() % 8) {
      case 0:
        Main68kReadByte(address);
        break;
      case 1:
        Main68kReadWord(address);
        break;
      case 2:
        Main68kWriteByte(address, data);
        break;
      case 3:
        Main68kWriteWord(address, data);
        break;
      case 4:
        Main68kWriteByteHooked(address, data);
        // Accepts the change in the shadow copy for the byte written and its partner in the same
        // word, with the address cut to 24 bits: 0x01000005 gives 5 and 4.
        for (uint32_t i : {address & 0xFFFFFF, (address & 0xFFFFFF) ^ 1})
          if (i < RomSize) rom[i] = RomBuffer[i];
        break;
      case 5:
        Main68kPeekWord(address);
        break;
      case 6:
        Z80WriteWord(address, data);
        break;
      default:
        Z80ReadWord(address);
        break;
    }
  }
  // The traffic left random state behind, so known values are set before work RAM is tested.
  SelectMainMemoryMap(0);
  LineTiming.Target68k = LineTiming.TargetZ80 = 0;
  SystemFlags.Z80State = 1;
  SramState.SramEnabled = 0;
  EXPECT_TRUE(std::equal(rom.begin(), rom.end(), RomBuffer)) << "a bus write other than a patch changed the cartridge image";
  for (uint32_t address : {0xFF0000u, 0xFF1234u, 0xFFFFFEu}) {
    Main68kWriteWord(address, 0xA55A);
    EXPECT_EQ(Main68kReadWord(address) & 0xFFFF, 0xA55Au) << std::hex << address;
    // The odd address is the low half of the big-endian word, so 0xA55A becomes 0xA53C.
    Main68kWriteByte(address + 1, 0x3C);
    EXPECT_EQ(Main68kReadWord(address) & 0xFFFF, 0xA53Cu) << std::hex << address;
  }
}

}  // namespace
