// The CD start: the BIOS from its configured path, clear failures for a
// missing file or one that is no CD boot ROM, and a boot through the CD
// frames with the test boot ROM and disc, in which the main CPU releases the
// sub CPU and both exchange data through the gate array, word RAM and
// program RAM.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/main_bus.h"
#include "core/memory.h"
#include "core/settings.h"
#include "cpu/m68k/m68k.h"
#include "core/start.h"
#include "core/system.h"
#include "host/sound_output.h"
#include "segacd/cd_frame.h"
#include "segacd/cd_memory.h"
#include "segacd/cd_start.h"
#include "segacd/sub68k.h"
#include "core/temp_dir.h"
#include "rerecord/rerecord.h"
#include "test_disc.h"

namespace {

std::filesystem::path TempRoot() {
  static const std::filesystem::path d = kivo_test::MakeProcessTempDir("kivo_segacd_");
  return d;
}

std::filesystem::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
  auto path = TempRoot() / name;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return path;
}

class CdStart : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool init = false;
    if (!init) InitCoreAtProgramStart(), init = true;
    savedBramPath_ = BramPath;
    BramPath = TempRoot().string();  // backup RAM files of the discs go here
    SoundEnabled = 0;
    Country = 1;
    PerfectSynchro = 0;
  }
  void TearDown() override {
    CloseRom();
    UsaCdBiosPath.clear();
    BramPath = savedBramPath_;
  }
  std::string savedBramPath_;
};

TEST_F(CdStart, MissingBiosFailsWithItsMessage) {
  static std::string shown;
  CdWarningBox = [](const std::string& text, const std::string&) { shown = text; };
  UsaCdBiosPath = (TempRoot() / "absent.bin").string();
  EXPECT_EQ(StartCdSystem(""), 0);
  EXPECT_EQ(shown, kCdBiosMessage);
  EXPECT_NE(CdStartError.find("cannot be read"), std::string::npos) << CdStartError;
  EXPECT_EQ(SystemFlags.CdStarted, 0);
  CdWarningBox = nullptr;
}

TEST_F(CdStart, AFileThatIsNoBootRomIsRefused) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"tiny.bin", std::vector<uint8_t>(0x400, 0)},
      {"noheader.bin", std::vector<uint8_t>(0x20000, 0)},
  };
  for (const Case& c : cases) {
    UsaCdBiosPath = Write(c.name, c.bytes).string();
    EXPECT_EQ(StartCdSystem(""), 0) << c.name;
    EXPECT_NE(CdStartError.find("not a CD boot ROM"), std::string::npos) << CdStartError;
    EXPECT_EQ(SystemFlags.CdStarted, 0);
    EXPECT_EQ(SystemFlags.LoadedGame, nullptr);
    EXPECT_EQ(RomSize, 0u);
  }
}

TEST_F(CdStart, BootsBothCpusThroughTheFrames) {
  test_disc::Images images;
  std::string why;
  if (!test_disc::LoadImages(images, &why)) GTEST_SKIP() << why;
  const auto disc = test_disc::WriteIso(test_disc::Build(images), TempRoot());
  for (int synced = 0; synced < 2; ++synced) {
    PerfectSynchro = synced;
    UsaCdBiosPath = Write("boot.bin", images.boot).string();
    ASSERT_EQ(StartCdSystem(disc.string()), 1) << CdStartError;
    EXPECT_EQ(SystemFlags.CdStarted, 1);
    EXPECT_EQ(FrameRender, synced ? &RunCdFrameSyncedRender : &RunCdFrameRender);
    // The BIOS's H-interrupt vector word reads 0xFFFF after the start.
    EXPECT_EQ(Main68kReadWord(0xA12006), 0xFFFFu);
    // The boot ROM holds the sub CPU while its sub half goes into program
    // RAM, then releases it; the two halves load the disc's programs, whose
    // words then pass through the communication registers.
    int frames = 0, firstAnswer = -1;
    for (; frames < 200 && Main68kReadWord(0xFFF000 + 10) != 0x444E; ++frames) {
      FrameNoRender();
      if (firstAnswer < 0 && Main68kReadWord(0xA12022) == 0xEDCB) firstAnswer = frames;
    }
    EXPECT_EQ(SystemFlags.SubCpuRunState, 1);
    EXPECT_EQ(Main68kReadWord(0xFFF000), 0x4950u) << "the IP runs in work RAM";
    EXPECT_EQ(Main68kReadWord(0xA12020), 0x454Eu) << "the SP ran to its end";
    EXPECT_GE(firstAnswer, 0) << "the sub CPU answered command 1 in status 1";
    EXPECT_EQ(Main68kReadWord(0xFFF000 + 4), 0xEDCBu);
    EXPECT_EQ(Main68kReadByte(0x21F000) & 0x80, 0x80u);  // TAS wrote its byte back
    EXPECT_LT(frames, 200) << "synced " << synced;
    // The sub CPU ran 795 cycles per line of the last frame, and no more.
    EXPECT_GE(Sub68kReadOdometer(), 795u * 262);
    EXPECT_LT(Sub68kReadOdometer(), 795u * 262 + 200);
    CloseRom();
  }
}

}  // namespace
