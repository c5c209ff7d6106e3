/*
 * Starts real ROM files or small cartridges built in memory on the one global machine, and steps
 * its frames. A built cartridge is written to a file first and then takes the same path through
 * StartGame as a real game. The first start also brings up the core. StartGame hands a failure
 * back as text, while the cartridge starters throw.
 */
#include "game.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/controller.h"
#include "core/memory.h"
#include "core/rom.h"
#include "core/start.h"
#include "core/system.h"
#include "support/data.h"
#include "support/shell/same_start.h"
#include "tests/core/temp_dir.h"

namespace tools_test {

namespace {
// Has to come before the load, so that the game's save files already have their temporary folder.
void InitOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  InitCoreAtProgramStart();
  StartIdleBios();
  // The games' save RAM and backup RAM files go to a temporary folder.
  kivo_test::UseSaveFolders(kivo_test::MakeProcessTempDir("kivo_tools_saves_"));
}
}  // namespace

std::vector<std::filesystem::path> GameFiles() {
  return kivo_test::DataFiles("roms", {".bin", ".md", ".smd", ".gen"});
}

// The error is written only on failure; a stale text in it survives a good start.
bool StartGame(const std::filesystem::path& rom, std::string& error) {
  InitOnce();
  if (LoadAndStartRom(rom.string()) != 1) {
    error = RomLoadError.empty() ? "no system started" : RomLoadError;
    return false;
  }
  return true;
}

namespace {
void StartCartridge(uint32_t size, const std::vector<uint16_t>& program);
}

// The displacement 0xFE is -2, counted from the word after the opcode: 0x202 - 2 = 0x200, the
// branch itself.
void StartLoopCartridge(uint32_t size) { StartCartridge(size, {0x60FE}); }  // BRA.S *

void StartProgramCartridge(const std::vector<uint16_t>& program) { StartCartridge(0x20000, program); }

namespace {
// The size must leave room for the program after 0x200; nothing here checks it.
void StartCartridge(uint32_t size, const std::vector<uint16_t>& program) {
  std::vector<uint8_t> rom(size, 0);
  auto put32 = [&](uint32_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) rom[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
  };
  // The 68000 takes its first stack pointer from address 0 and its first PC from 4, here just past
  // the header.
  put32(0, 0xFFFE00);
  put32(4, 0x200);
  const char* sega = "SEGA MEGA DRIVE ";
  for (int i = 0; i < 16; ++i) rom[0x100 + i] = static_cast<uint8_t>(sega[i]);
  for (uint32_t i = 0x120; i < 0x1B0; ++i) rom[i] = ' ';
  for (int i = 0; i < 14; ++i) rom[0x120 + i] = static_cast<uint8_t>("LOOP CARTRIDGE"[i]);
  for (int i = 0; i < 14; ++i) rom[0x150 + i] = static_cast<uint8_t>("LOOP CARTRIDGE"[i]);
  put32(0x1A0, 0);
  put32(0x1A4, size - 1);
  rom[0x1F0] = 'U';
  uint32_t at = 0x200;
  for (uint16_t w : program) {
    rom[at++] = static_cast<uint8_t>(w >> 8);
    rom[at++] = static_cast<uint8_t>(w);
  }
  // Filler that differs from byte to byte, so a read at a wrong address shows: 0x202 holds 0x0E,
  // 0x203 holds 0x15.
  for (uint32_t i = at; i < size; ++i) rom[i] = static_cast<uint8_t>(i * 7);
  static std::atomic<int> n{0};
  const auto path = TempDir() / ("loop" + std::to_string(n++) + ".bin");
  // The temporary stream closes at the end of this statement, so the file is complete before it is
  // loaded.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(rom.data()), rom.size());
  std::string error;
  if (!StartGame(path, error)) throw std::runtime_error("loop cartridge did not start: " + error);
}
}  // namespace

void RunFrames(int count) {
  for (int i = 0; i < count; ++i) {
    ControllerPortBlock.LagFlag = 1;
    FrameRender();
  }
}

// Each call gives a new empty folder, so tests in one process do not see each other's files.
std::filesystem::path TempDir() {
  static const std::filesystem::path root = kivo_test::MakeProcessTempDir("kivo_tools_");
  static std::atomic<int> n{0};
  auto dir = root / std::to_string(n++);
  std::filesystem::create_directories(dir);
  return dir;
}

// RAM is kept as little-endian host words, so the two bytes of a word trade places: 0xFF0001 lands
// at index 0. The write goes past RamWriteValue and sends no RamWriteReport.
void PokeRam(uint32_t address, uint8_t value) { Main68kRam[((address - 0xFF0000) & 0xFFFF) ^ 1] = value; }

// Binary mode keeps line ends as stored; a file that cannot be opened reads as an empty string.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace tools_test
