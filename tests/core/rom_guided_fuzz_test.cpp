// Cartridge files grown by coverage (guided in the clang sanitizer build)
// through the whole open: detection, the load, the header, the start. Every
// one starts a game that fits the ROM buffer, or is
// refused with a reason and leaves no game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/memory.h"
#include "core/rom.h"
#include "core/start.h"
#include "core/system.h"
#include "machine.h"
#include "support/guided_fuzz.h"

namespace {

std::filesystem::path gFolder;

std::string OpenOneRom(const uint8_t* data, size_t size) {
  // The first byte chooses the name: the extension decides some forms.
  static const char* const kNames[] = {"g.bin", "g.smd", "g.32x", "g.gen"};
  const std::filesystem::path path = gFolder / kNames[size ? data[0] % 4 : 0];
  std::filesystem::remove(path);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const int result = LoadAndStartRom(path.string());
  std::string broken;
  if (result != 1 && result != 0 && result != -1) broken = "the open gave " + std::to_string(result);
  if (result == 1) {
    if (RomSize > kRomBufferSize) broken = "a game larger than the ROM buffer";
    CalcRomChecksum();
    RomCrc32();
  } else {
    if (RomLoadError.empty()) broken = "a refused file without a reason";
    if (SystemFlags.LoadedGame) broken = "a refused file left a game";
  }
  CloseRom();
  return broken;
}

TEST(RomGuidedFuzz, CartridgesStartOrAreRefused) {
  core_test::InitOnce();
  gFolder = core_test::TempDir();
  std::vector<uint8_t> cart = core_test::MakeCartridge(0x1000);
  std::string seed(cart.begin(), cart.end());
  std::string marked = seed;
  marked.replace(0x105, 3, "32X");  // a 32X header mark (no boot ROMs: refused)
  EXPECT_EQ(kivo_test::GuidedFuzz({seed, marked}, kivo_test::FuzzIsGuided() ? 1000 : 300, 0x1400, OpenOneRom), "");
}

}  // namespace
