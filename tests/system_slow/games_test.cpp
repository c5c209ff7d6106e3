// Every homebrew game of the data folder run on the whole machine headless.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <map>

#include "core/main_bus.h"
#include "core/memory.h"
#include "machine.h"
#include "support/data.h"
#include "support/shell/state_machine.h"
#include "video/png_writer.h"

namespace {

using kivo_test::GameRun;

std::string Name(const std::filesystem::path& p) { return p.filename().string(); }

// Where the pictures of the games go: $KIVO_TEST_OUTPUT, else game_frames/
// in the build folder.
std::filesystem::path OutputDir() {
  const char* env = std::getenv("KIVO_TEST_OUTPUT");
  std::filesystem::path dir = env && *env ? env : std::filesystem::path(KIVO_TEST_OUTPUT_DIR) / "game_frames";
  std::filesystem::create_directories(dir);
  return dir;
}

class Game : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(Game, RunsSixHundredFramesOnItsOwnCode) {
  const GameRun run = kivo_test::RunGame(GetParam(), 600);
  ASSERT_TRUE(run.started) << run.error;
  std::printf("%-26s PC %06X  68000 %llu instr  V-ints %d  VRAM bytes %d  Z80 %llu instr, %llu sound writes\n",
              Name(GetParam()).c_str(), run.endPc, static_cast<unsigned long long>(run.m68kInstructions),
              run.vblankInterrupts, run.vramNonZeroBytes, static_cast<unsigned long long>(run.z80Instructions),
              static_cast<unsigned long long>(run.z80SoundWrites));
  EXPECT_EQ(run.illegalExceptions, (std::map<int, int>{}))
      << "the game ran illegal, line A or line F opcodes (vector: count): " << ::testing::PrintToString(run.illegalExceptions);
  EXPECT_EQ(run.fetchFaultFrames, 0) << "the 68000 ran outside every fetch region";
  EXPECT_GT(run.m68kInstructions, 100000u);
  EXPECT_GT(run.vramNonZeroBytes, 0);
}

// The picture of each game's title or first screen, written as a PNG file
// and pinned by its CRC so that a change of the picture is seen. Frames:
// enough to reach that screen.
struct FirstScreen {
  const char* file;
  int frames;
  uint32_t crc;
};
const FirstScreen kFirstScreens[] = {
    {"bottled.md", 600, 0x3F7AAF76},         {"cavestory.bin", 600, 0xA529F793},
    {"dragonscastle.bin", 600, 0xBC4235E9},  {"junkbots.bin", 600, 0xCB89E192},
    {"mega-cheril-perils.bin", 600, 0x52416C5F}, {"miniplanets.bin", 600, 0x4EF1F230},
    {"ohmummy.bin", 600, 0x4AE81015},        {"oldtowers.bin", 1000, 0xD4C32794},
    {"pongram.bin", 600, 0xE5AD5247},        {"rickdangerous.bin", 600, 0xEE784795},
    {"starchaser.bin", 600, 0x32F0B86C},     {"tgunii.smd", 600, 0x37800321},
    {"vilq.bin", 600, 0x77ECEA52},           {"xump2.bin", 600, 0x467A9FB6},
};

TEST_P(Game, ShowsItsFirstScreen) {
  const std::string name = Name(GetParam());
  const FirstScreen* pin = nullptr;
  for (const FirstScreen& f : kFirstScreens)
    if (name == f.file) pin = &f;
  const GameRun run = kivo_test::RunGame(GetParam(), pin ? pin->frames : 600);
  ASSERT_TRUE(run.started) << run.error;
  const FramePicture picture = CurrentFramePicture();
  const auto png = OutputDir() / (GetParam().stem().string() + ".png");
  EXPECT_EQ(WriteFrameBufferPng(png.string(), picture), "");
  const uint32_t crc = FramePictureCrc32(picture);
  std::printf("%-26s frame %d, picture %dx%d, CRC-32 %08X -> %s\n", name.c_str(), run.frames, picture.width,
              picture.lines, crc, png.c_str());
  if (pin) {
    EXPECT_EQ(crc, pin->crc) << "the picture of " << name << " changed; look at " << png;
  }
}

// What a run of the game for 120 frames leaves in the machine.
std::vector<uint64_t> Fingerprint(const std::filesystem::path& rom) {
  const GameRun run = kivo_test::RunGame(rom, 120);
  EXPECT_TRUE(run.started) << run.error;
  uLong crc = crc32(0L, Main68kRam, sizeof Main68kRam);
  crc = crc32(crc, Z80Ram, sizeof Z80Ram);
  return std::vector<uint64_t>{crc, run.endPc, run.m68kInstructions, run.z80Instructions,
                               FramePictureCrc32(CurrentFramePicture())};
}

// The same game loaded twice runs to the same machine state: the base of
// every movie and save state. (Each start finds the same files: no save RAM
// file of the first run's close.)
TEST_P(Game, RunsTheSameWayEveryTime) {
  const auto first = Fingerprint(GetParam());
  const auto second = Fingerprint(GetParam());
  EXPECT_EQ(first, second);
}

TEST(Games, OneThatKeepsBatteryRamRunsTheSameWayEveryTime) {
  const std::filesystem::path rom = state_test::StartCountingCartridge();
  const auto first = Fingerprint(rom);
  const auto second = Fingerprint(rom);
  EXPECT_EQ(first, second);
  EXPECT_EQ(Main68kPeekByte(0xFF0000), 1u) << "the starts the cartridge counted";
}

std::vector<std::filesystem::path> Games() { return kivo_test::GameFiles(); }
std::string ParamName(const ::testing::TestParamInfo<std::filesystem::path>& info) {
  std::string n = info.param.stem().string();
  for (char& c : n)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return n;
}

INSTANTIATE_TEST_SUITE_P(Roms, Game, ::testing::ValuesIn(Games()), ParamName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Game);

TEST(Games, DataFolderHasGames) {
  KIVO_REQUIRE_DATA("roms");
  EXPECT_FALSE(Games().empty());
}

}  // namespace
