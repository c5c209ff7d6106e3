/*
 * Runs a cartridge game for the state tests: it writes small generated ROMs, steps the machine
 * with input that depends only on the frame number, and hashes what comes out. Start brings the
 * core up through InitOnce, then closes the last game and clears its saves before it loads, so
 * that a run can be repeated. The frame, hash and Build functions work on the machine's globals
 * and need a started game.
 */
#include "support/shell/state_machine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "core/controller.h"
#include "core/frame.h"
#include "core/memory.h"
#include "core/rom.h"
#include "core/services.h"
#include "core/start.h"
#include "host/update.h"
#include "rerecord/files.h"
#include "rerecord/rerecord.h"
#include "rerecord/state_block.h"
#include "sound/sound.h"
#include "support/data.h"
#include "support/shell/same_start.h"
#include "tests/core/temp_dir.h"
#include "video/vdp/vdp.h"

namespace state_test {

namespace {
uint64_t Fnv(uint64_t h, const void* p, size_t n) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  return h;
}

// The code goes in from 0x200, the address the second vector names, and there is room for 32512
// words; the caller must keep within that.
std::vector<uint8_t> Cartridge(const std::vector<uint16_t>& code) {
  std::vector<uint8_t> rom(0x10000, 0);
  auto be32 = [&](uint32_t at, uint32_t v) {
    rom[at] = v >> 24, rom[at + 1] = v >> 16, rom[at + 2] = v >> 8, rom[at + 3] = v;
  };
  be32(0, 0x00FFFE00);
  be32(4, 0x00000200);
  std::memcpy(&rom[0x100], "SEGA MEGA DRIVE ", 16);
  std::memcpy(&rom[0x150], "STATE TEST CARTRIDGE", 20);
  std::memcpy(&rom[0x1F0], "U  ", 3);
  be32(0x1A4, 0xFFFF);
  for (size_t i = 0; i < code.size(); ++i) {
    // The 68000 reads words high byte first: 0x60FE becomes 0x60 at 0x200 and 0xFE at 0x201.
    rom[0x200 + 2 * i] = code[i] >> 8;
    rom[0x201 + 2 * i] = code[i] & 0xFF;
  }
  return rom;
}

std::filesystem::path WriteRom(const std::string& name, const std::vector<uint8_t>& bytes) {
  auto path = TempFolder() / name;
  // The unnamed stream closes at the end of this statement, so the file is complete before its
  // path is returned.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return path;
}
}  // namespace

std::filesystem::path TempFolder() {
  static const std::filesystem::path d = kivo_test::MakeProcessTempDir("kivo_rerecord_");
  return d;
}

void InitOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  InitCoreAtProgramStart();
  StartIdleBios();
  ProgramFolder = TempFolder().string() + "/";
  kivo_test::UseSaveFolders(TempFolder());
  SavePath = "states/";
  InstallMachineStates();
}

int Start(const std::filesystem::path& rom) {
  InitOnce();
  // Every start finds the same files: no save RAM, no backup RAM.
  kivo_test::CloseAndForgetSaves();
  FrameCount = 0;
  return LoadAndStartRom(rom.string());
}

std::filesystem::path SomeRom() {
  auto roms = kivo_test::DataFiles("roms", {".bin", ".md", ".gen"});
  if (!roms.empty()) return roms.front();
  // The branch offset 0xFE is -2, counted from the word after the opcode, so the jump lands on
  // itself.
  return WriteRom("loop.bin", Cartridge({0x60FE}));
}

std::filesystem::path SramWritingCartridge() {
  return WriteRom("sramgame.bin", Cartridge({0x13FC, 0x0042, 0x0020, 0x0001,    // MOVE.B #$42,$200001
                                             0x13FC, 0x0017, 0x0020, 0x1235,    // MOVE.B #$17,$201235
                                             0x60FE}));                         // BRA.S *
}

std::filesystem::path StartCountingCartridge() {
  // The addition is on a byte, so a count of 255 goes back to 0 at the next start.
  return WriteRom("startcount.bin", Cartridge({0x1039, 0x0020, 0x0001,  // MOVE.B $200001,D0
                                               0x5200,                  // ADDQ.B #1,D0
                                               0x13C0, 0x0020, 0x0001,  // MOVE.B D0,$200001
                                               0x13C0, 0x00FF, 0x0000,  // MOVE.B D0,$FF0000
                                               0x60FE}));               // BRA.S *
}

void ScriptedInput(uint32_t n) {
  ControllerPort& p = ControllerPortBlock.Port1;
  // Frame 1 gives x = 20737779, whose low three bits are 011: A and B are 1 (released) and C is 0
  // (pressed).
  const uint32_t x = n * 2654435761u >> 7;
  p.Start = ((n / 37) % 5) != 0;  // pressed (0) now and then
  p.A = (x & 1);
  p.B = (x >> 1) & 1;
  p.C = (x >> 2) & 1;
  p.Left = (n / 23) % 3 != 0;
  p.Right = (n / 29) % 3 != 1;
  p.Up = 1;
  p.Down = (n / 11) % 4 != 0;
  ControllerPortBlock.LagFlag = 1;
}

// FrameCount goes up by one whatever n is, so a test that loads a state can replay its frames by
// passing the old values of n.
void RunFrame(uint32_t n) {
  ScriptedInput(n);
  ++FrameCount;
  RunGenesisFrame(0);
}

uint64_t RamHash() { return Fnv(1469598103934665603ull, Main68kRam, kMain68kRamSize); }

uint64_t FrameHash() {
  // Goes on from the RAM hash, so a difference in RAM alone shows up in both hashes; RamHash helps
  // to tell it from one in picture or sound.
  uint64_t h = RamHash();
  h = Fnv(h, FrameBuffer32, sizeof FrameBuffer32);
  h = Fnv(h, MixBufferLeft, sizeof(int32_t) * static_cast<size_t>(SamplesPerFrame));
  h = Fnv(h, MixBufferRight, sizeof(int32_t) * static_cast<size_t>(SamplesPerFrame));
  return h;
}

std::vector<uint8_t> Build() {
  std::vector<uint8_t> b(state_layout::kStateBufferSize);
  size_t n = StateBuild(b.data(), b.size());
  // A wrong size fails the test but does not end the function, so the caller still gets the block
  // at its real length.
  EXPECT_EQ(n, state_layout::kGenesisBlockSize);
  b.resize(n);
  return b;
}

}  // namespace state_test
