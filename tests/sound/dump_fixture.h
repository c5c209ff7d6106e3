// A temporary dump folder and a running game for the dump tests.
#pragma once
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "sound_fixture.h"

namespace sound_test {

// Gives each test its own empty folder and puts the global sound state back afterwards.
class DumpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep tests that run in parallel out of each other's folders.
    dir_ = std::filesystem::temp_directory_path() /
           ("kivo_sound_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ResetSound();
    DumpPath = DumpGymPath = dir_.string();
    SoundHost.GameName = [] { return "Test Game"; };
    static int game;
    // Just a non-null address to make a game count as loaded; there is no RomInfo behind it, so
    // nothing may read through it.
    SystemFlags.LoadedGame = reinterpret_cast<RomInfo*>(&game);
    SoundLastMessage.clear();
  }
  void TearDown() override {
    // Dumps and playback stop while the folder, game and host hooks still exist.
    if (GymDumping) GymStopDump();
    if (GymPlaying) GymStopPlay();
    if (WavDumping) WavStopDump();
    SystemFlags.LoadedGame = nullptr;
    SoundHost = SoundHostHooks{};
    std::filesystem::remove_all(dir_);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  // A file that cannot be opened reads as empty.
  static std::vector<uint8_t> Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void Touch(const std::string& path) { std::ofstream(path) << "x"; }

  std::filesystem::path dir_;
};

}  // namespace sound_test
