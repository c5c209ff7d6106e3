// A running machine for the command actions: the host fakes of the host
// tests, the core set up once, and the first homebrew ROM of the data folder
// started and run for a while.
#pragma once
#include <filesystem>
#include <functional>
#include <string>

#include "core/rom.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/start.h"
#include "frontend/actions.h"
#include "host/command_ids.h"
#include "host/window_proc.h"
#include "support/data.h"
#include "tests/host/host_fixture.h"

inline std::filesystem::path FirstRom() {
  auto roms = kivo_test::DataFiles("roms", {".bin", ".md", ".gen", ".smd"});
  return roms.empty() ? std::filesystem::path() : roms.front();
}

class ActionsTest : public HostTest {
 protected:
  std::string savedFolder;
  std::filesystem::path folder;
  void SetUp() override {
    HostTest::SetUp();
    static bool once = false;
    if (!once) {
      once = true;
      InitCoreAtProgramStart();
    }
    savedFolder = ProgramFolder;
    folder = std::filesystem::temp_directory_path() /
             ("kivo_actions_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder);
    ProgramFolder = folder.string() + "/";
    NetplaySession = 0;
    Country = -1;
    CountryOrder[0] = 0, CountryOrder[1] = 1, CountryOrder[2] = 2;
    SoundRate = 44100;
    SoundStereo = true;
    SystemFlags.Z80State = 1;
    Ym2612Enabled = PsgEnabled = DacEnabled = true;
    PcmEnabled = PwmEnabled = CddaEnabled = 1;
    Ym2612Improvement = PsgImprovement = DacImprovement = false;
    StateSlot = 0;
    VdpRenderOptions = VdpRenderOptionsRecord{};
    PinkBackground = 0;
    VideoLatencyCompensation = 0;
    MenuDirty = 0;
    ScreenScaleFactor = 1.0f;
  }
  void TearDown() override {
    OpenRomDialogHook = ShowOpenRomDialog;
    CloseRom();
    DdrawEnd();
    ProgramFolder = savedFolder;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    HostTest::TearDown();
  }
  // Starts the ROM with sound on and runs frames frames; false (and the test
  // skips) when there is none.
  bool StartGame(int frames = 60) {
    rom = FirstRom();
    if (rom.empty()) return false;
    EXPECT_EQ(LoadAndStartRom(rom.string()), 1) << RomLoadError;
    EXPECT_TRUE(SoundOutput.Initialised);  // the start restarts the sound output
    for (int i = 0; i < frames; ++i) RunOneUpdate();
    return SystemFlags.LoadedGame != nullptr;
  }
  std::filesystem::path rom;
  // Runs a command with the message store emptied first; the message shown
  // last (empty when none).
  std::string Run(int id) {
    OsdMessage = OsdMessageRecord{};
    lastResult = DispatchCommand(id);
    return OsdCurrentMessage();
  }
  int lastResult = 0;
};

#define REQUIRE_GAME(fixture)                                                \
  do {                                                                       \
    KIVO_REQUIRE_DATA("roms");                                               \
    if (!(fixture).StartGame()) GTEST_SKIP() << "no ROM in the data folder"; \
  } while (0)
