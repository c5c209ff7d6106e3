#include "machine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "core/controller.h"
#include "core/cpu_install.h"
#include "core/memory.h"
#include "core/rom.h"
#include "core/settings.h"
#include "core/start.h"
#include "core/system.h"

#include "core/z80_map.h"
#include "tests/core/temp_dir.h"

namespace core_test {

std::vector<uint8_t> MakeCartridge(uint32_t size) {
  size = (size + 1) & ~1u;
  if (size < 0x204) size = 0x204;
  std::vector<uint8_t> rom(size, 0);
  auto be32 = [&](uint32_t at, uint32_t v) {
    rom[at] = v >> 24, rom[at + 1] = v >> 16, rom[at + 2] = v >> 8, rom[at + 3] = v;
  };
  be32(0, 0x00FFFE00);
  be32(4, 0x00000200);
  std::memcpy(&rom[0x100], "SEGA MEGA DRIVE ", 16);
  std::memcpy(&rom[0x120], "TEST CARTRIDGE", 14);
  std::memcpy(&rom[0x150], "TEST   CARTRIDGE   OVERSEAS", 27);
  std::memcpy(&rom[0x1F0], "U  ", 3);
  be32(0x1A0, 0);
  be32(0x1A4, size - 1);
  rom[0x200] = 0x60;  // BRA.S *
  rom[0x201] = 0xFE;
  return rom;
}

namespace {
// Every temporary folder of this process lies under one root, removed at exit.
std::filesystem::path TempRoot() {
  static const std::filesystem::path d = kivo_test::MakeProcessTempDir("kivo_core_");
  return d;
}
}  // namespace

std::filesystem::path TempDir() {
  static std::atomic<int> counter{0};
  auto dir = TempRoot() / std::to_string(counter++);
  std::filesystem::create_directories(dir);
  return dir;
}

std::filesystem::path WriteTemp(const std::string& name, const std::vector<uint8_t>& bytes) {
  auto path = TempDir() / name;
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return path;
}

void InitOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  InitCoreAtProgramStart();
}

void StartCartridge(const std::vector<uint8_t>& image) {
  InitOnce();
  auto path = WriteTemp("cart.bin", image);
  ASSERT_EQ(LoadAndStartRom(path.string()), 1) << RomLoadError;
}

}  // namespace core_test
