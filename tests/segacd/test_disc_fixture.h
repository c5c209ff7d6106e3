// The set-up every run of the test disc shares: the assembled boot ROM as
// the USA CD BIOS in a temporary folder that also takes the disc's backup
// RAM file, the sound of the add-on on at full volume, and the game closed
// again afterwards.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/settings.h"
#include "core/start.h"
#include "core/temp_dir.h"
#include "segacd/segacd.h"
#include "test_disc.h"

class TestDiscFixture : public ::testing::Test {
 protected:
  // Call first from the fixture's SetUp, and return when IsSkipped(): the
  // images could not be assembled.
  void SetUpDisc(const char* folderPrefix) {
    static bool init = false;
    if (!init) InitCoreAtProgramStart(), init = true;
    std::string why;
    if (!test_disc::LoadImages(images_, &why)) GTEST_SKIP() << why;
    dir_ = kivo_test::MakeProcessTempDir(folderPrefix);
    test_disc::WriteFile(dir_ / "boot.bin", images_.boot);
    UsaCdBiosPath = (dir_ / "boot.bin").string();
    savedBramPath_ = BramPath;
    BramPath = dir_.string();  // the disc's backup RAM file goes here
    Country = 1;
    PerfectSynchro = 0;
    PcmEnabled = CddaEnabled = 1;
    PcmVolume = CddaVolume = 256;
  }
  void TearDown() override {
    CloseRom();
    UsaCdBiosPath.clear();
    if (!dir_.empty()) BramPath = savedBramPath_;
  }

  test_disc::Images images_;
  std::filesystem::path dir_;
  std::string savedBramPath_;
};
