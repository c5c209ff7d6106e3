// The CD start: the BIOS from its configured path, clear failures for a
// missing file or one that is no CD boot ROM, and a boot through the CD
// frames in which the main CPU releases the sub CPU and both exchange data
// through the gate array, word RAM and program RAM.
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
#include "support/cd_boot.h"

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
    SoundEnabled = 0;
    Country = 1;
    PerfectSynchro = 0;
  }
  void TearDown() override {
    CloseRom();
    UsaCdBiosPath.clear();
  }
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
  for (int synced = 0; synced < 2; ++synced) {
    PerfectSynchro = synced;
    UsaCdBiosPath = Write("boot.bin", cd_boot::HandshakeBootRom()).string();
    ASSERT_EQ(StartCdSystem(""), 1) << CdStartError;
    EXPECT_EQ(SystemFlags.CdStarted, 1);
    EXPECT_EQ(FrameRender, synced ? &RunCdFrameSyncedRender : &RunCdFrameRender);
    // The BIOS's H-interrupt vector word reads 0xFFFF after the start.
    EXPECT_EQ(Main68kReadWord(0xA12006), 0xFFFFu);
    // The sub program goes in while the sub CPU is held.
    const auto prg = cd_boot::HandshakeSubProgram();
    for (uint32_t a = 0; a < prg.size(); a += 2) Main68kWriteWord(0x020000 + a, prg[a] << 8 | prg[a + 1]);
    std::vector<uint32_t> status;
    for (int frame = 0; frame < 4; ++frame) {
      FrameNoRender();
      status.push_back(Main68kReadWord(0xA12022));
    }
    EXPECT_EQ(SystemFlags.SubCpuRunState, 1);
    EXPECT_EQ(Main68kReadWord(0xA12020), 0x0100u);
    EXPECT_EQ(status.back(), 0x5AA5u) << "synced " << synced;
    EXPECT_EQ(status.front(), 0x5AA5u);  // the handshake completes in the first frame
    EXPECT_EQ(Main68kReadByte(0x200000), 0x80u);  // TAS wrote its byte back
    // The sub CPU ran 795 cycles per line of the last frame, and no more.
    EXPECT_GE(Sub68kReadOdometer(), 795u * 262);
    EXPECT_LT(Sub68kReadOdometer(), 795u * 262 + 200);
    CloseRom();
  }
}

}  // namespace
