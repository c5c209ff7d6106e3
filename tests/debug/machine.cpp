/*
 * Builds a small Mega Drive cartridge in memory, writes it to a temporary file and starts it
 * through the normal loader, so that tests have a running game with known addresses. The machine
 * is global state shared by the whole process, so a test calls StartCartridge before RunFrames and
 * then reads memory or takes FrameHash. The file helpers below serve the tests' logs and dumps.
 */
#include "machine.h"

#include <zlib.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "core/controller.h"
#include "core/memory.h"
#include "core/rom.h"
#include "core/start.h"
#include "core/system.h"
#include "support/shell/same_start.h"
#include "tests/core/temp_dir.h"
#include "video/vdp/vdp.h"

namespace debug_test {

void InitMachineOnce() {
  static bool init = false;
  if (!init) {
    init = true;
    InitCoreAtProgramStart();
    StartIdleBios();
    // The games' save RAM and backup RAM files go to a temporary folder.
    kivo_test::UseSaveFolders(kivo_test::MakeProcessTempDir("kivo_debug_saves_"));
  }
}

void StartCartridge() {
  InitMachineOnce();
  std::vector<uint8_t> rom(0x20000, 0);
  auto put16 = [&](uint32_t at, uint32_t v) {
    rom[at] = static_cast<uint8_t>(v >> 8);
    rom[at + 1] = static_cast<uint8_t>(v);
  };
  // Big-endian, as the 68000 reads it: 0xFFFE00 is stored as 00 FF FE 00.
  auto put32 = [&](uint32_t at, uint32_t v) {
    put16(at, v >> 16);
    put16(at + 2, v & 0xFFFF);
  };
  // The first two longs are the reset vectors: the initial stack pointer and the address of the
  // first instruction.
  put32(0, 0xFFFE00);
  put32(4, 0x200);
  put32(0x78, kHandler);  // level 6: the vertical interrupt
  const char* sega = "SEGA MEGA DRIVE ";
  for (int i = 0; i < 16; ++i) rom[0x100 + i] = static_cast<uint8_t>(sega[i]);
  for (uint32_t i = 0x120; i < 0x1B0; ++i) rom[i] = ' ';
  put32(0x1A0, 0);
  put32(0x1A4, 0x1FFFF);
  rom[0x1F0] = 'U';
  // The write of 0x8164 sets VDP register 1 to 0x64, whose bit 5 enables the vertical interrupt.
  // The branch's displacement of -8 counts from 0x216, which gives 0x20E.
  const uint16_t program[] = {
      0x46FC, 0x2000,                  // 200 MOVE #$2000,SR
      0x4BF9, 0x00C0, 0x0004,          // 204 LEA $C00004,A5
      0x3ABC, 0x8164,                  // 20A MOVE.W #$8164,(A5)
      0x4EB9, 0x0000, 0x0300,          // 20E JSR $300
      0x60F8,                          // 214 BRA.S $20E
  };
  for (size_t i = 0; i < sizeof program / 2; ++i) put16(0x200 + 2 * static_cast<uint32_t>(i), program[i]);
  // The BSR.W displacement of 6 counts from 0x302 and reaches 0x308; the RTS at 0x304 and a NOP
  // lie between.
  const uint16_t outer[] = {0x6100, 0x0006, 0x4E75, 0x4E71, 0x5279, 0x00FF, 0x0000, 0x4E75};
  for (size_t i = 0; i < 8; ++i) put16(kOuter + 2 * static_cast<uint32_t>(i), outer[i]);
  const uint16_t handler[] = {0x5279, 0x00FF, 0x0002, 0x4E73};
  for (size_t i = 0; i < 4; ++i) put16(kHandler + 2 * static_cast<uint32_t>(i), handler[i]);
  static std::atomic<int> n{0};
  const auto path = TempDir() / ("cart" + std::to_string(n++) + ".bin");
  // The stream is a temporary, so the file is flushed and closed before the loader opens it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(rom.data()), static_cast<std::streamsize>(rom.size()));
  // Work RAM keeps its contents over a restart; start every run from zero so
  // that runs compare.
  std::memset(Main68kRam, 0, sizeof Main68kRam);
  if (LoadAndStartRom(path.string()) != 1) throw std::runtime_error("cartridge did not start: " + RomLoadError);
}

void RunFrames(int count) {
  for (int i = 0; i < count; ++i) {
    ControllerPortBlock.LagFlag = 1;
    FrameRender();
  }
}

uint32_t Crc(const void* data, size_t size) {
  return static_cast<uint32_t>(crc32(0, static_cast<const Bytef*>(data), static_cast<uInt>(size)));
}

uint32_t FrameHash() {
  // The first CRC seeds the second, so one number covers both blocks in this order.
  uint32_t c = static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(FrameBuffer32), sizeof FrameBuffer32));
  return static_cast<uint32_t>(crc32(c, Main68kRam, sizeof Main68kRam));
}

std::filesystem::path TempDir() {
  static const std::filesystem::path root = kivo_test::MakeProcessTempDir("kivo_debug_");
  static std::atomic<int> n{0};
  auto dir = root / std::to_string(n++);
  std::filesystem::create_directories(dir);
  return dir;
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

}  // namespace debug_test
