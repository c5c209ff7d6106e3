// "[Sound] State" on the real apply steps, from the start-up state (sound
// flagged on but not running): "off" in the file is taken, and a device
// that cannot start changes no saved setting.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/services.h"
#include "frontend/config.h"
#include "host/ini_file.h"
#include "host/sound_output.h"
#include "sound/sound.h"
#include "tests/host/host_fixture.h"

namespace fs = std::filesystem;

namespace {

class ConfigSoundState : public HostTest {
 protected:
  fs::path dir;
  ConfigApplySteps saved;
  void SetUp() override {
    HostTest::SetUp();
    dir = fs::temp_directory_path() / ("kivo_sound_state_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    saved = ConfigApply;
    ConfigApply = DefaultConfigApplySteps();
    // Start-up: "State" on by default, the output not started yet.
    SoundEnd();
    SoundEnabled = 1;
    Ym2612Enabled = PsgEnabled = DacEnabled = true;
  }
  void TearDown() override {
    ConfigApply = saved;
    fs::remove_all(dir);
    HostTest::TearDown();
  }
  std::string Cfg(const std::string& text) {
    auto p = dir / "Kivo.cfg";
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  std::string Saved(const std::string& key) {
    auto p = (dir / "Kivo.cfg").string();
    SaveConfig(p);
    IniFile ini;
    ini.Load(p);
    return ini.GetString("Sound", key, "?");
  }
};

TEST_F(ConfigSoundState, StateOffInTheFileIsTakenAtStartUp) {
  LoadConfig(Cfg("[Sound]\nState=0\n"));
  EXPECT_EQ(SoundEnabled, 0);
  EXPECT_FALSE(SoundOutput.Initialised);
  EXPECT_EQ(Saved("State"), "0");
}

TEST_F(ConfigSoundState, StateOnStartsTheOutput) {
  LoadConfig(Cfg("[Sound]\nState=1\n"));
  EXPECT_EQ(SoundEnabled, 1);
  EXPECT_TRUE(SoundOutput.Initialised);
}

TEST_F(ConfigSoundState, AFailedDeviceChangesNoSavedSetting) {
  ring.OpenResult = false;
  LoadConfig(Cfg("[Sound]\nState=1\nYM2612 State=1\nPSG State=0\nDAC State=1\n"));
  EXPECT_FALSE(SoundOutput.Initialised);
  EXPECT_EQ(OsdCurrentMessage(), "Sound device not available: no sound");
  // The next run, with a device, has the sound and the chips as they were.
  EXPECT_EQ(Saved("State"), "1");
  EXPECT_EQ(Saved("YM2612 State"), "1");
  EXPECT_EQ(Saved("PSG State"), "0");
  EXPECT_EQ(Saved("DAC State"), "1");
  // A game start tries again, and says so again.
  SoundRestart();
  EXPECT_EQ(SoundEnabled, 1);
  EXPECT_FALSE(SoundOutput.Initialised);
  ring.OpenResult = true;
  SoundRestart();
  EXPECT_TRUE(SoundOutput.Initialised);
}

}  // namespace
