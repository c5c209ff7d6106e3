// Bounded mutation runs of the readers of outside text files: Kivo.cfg
// (the ini reader and the whole load with its real apply steps) and
// language.dat (the language list and the lookups). A damaged file reads
// as some settings, never as a read outside a buffer; every setting it
// gives stays inside its bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "core/services.h"
#include "core/settings.h"
#include "frontend/config.h"
#include "frontend/config_settings.h"
#include "frontend/language.h"
#include "host/ini_file.h"
#include "host/present.h"
#include "host/sound_output.h"
#include "host/tool_places.h"
#include "support/guided_fuzz.h"
#include "tests/host/host_fixture.h"

namespace fs = std::filesystem;

namespace {

// Damages a text: random bytes, line ends of every kind, '=', '[' and ']'
// where they confuse the sections, quotes, cuts and long runs.
void Mutate(std::string& s, std::mt19937& rng) {
  static const char kSpecial[] = {'\r', '\n', '=', '[', ']', '"', ' ', '\t', '\0', '-', '9', ';'};
  int edits = 1 + static_cast<int>(rng() % 12);
  for (int e = 0; e < edits; ++e) {
    size_t at = s.empty() ? 0 : rng() % s.size();
    switch (rng() % 6) {
      case 0: if (!s.empty()) s[at] = static_cast<char>(rng()); break;
      case 1: if (!s.empty()) s[at] = kSpecial[rng() % sizeof kSpecial]; break;
      case 2: s.resize(at); break;
      case 3: s.insert(at, std::string(rng() % 2000, static_cast<char>('0' + rng() % 10))); break;
      case 4: s.insert(at, kSpecial[rng() % sizeof kSpecial] == '[' ? "[" : "\r"); break;
      case 5: if (!s.empty()) s.erase(at, rng() % 32); break;
    }
  }
}

void WriteFresh(const fs::path& p, const std::string& text) {
  fs::remove(p);  // a new file: rewriting one in place can force a flush to disk
  std::ofstream(p, std::ios::binary) << text;
}

class ConfigFuzz : public HostTest {
 protected:
  fs::path dir;
  std::string savedFolder;
  void SetUp() override {
    HostTest::SetUp();
    dir = fs::temp_directory_path() / ("kivo_config_fuzz_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    savedFolder = ProgramFolder;
    ProgramFolder = dir.string() + "/";
  }
  void TearDown() override {
    ProgramFolder = savedFolder;
    LanguageFileChanged();
    LoadLanguageList();
    std::error_code ec;
    fs::remove_all(dir, ec);
    HostTest::TearDown();
  }
};

TEST_F(ConfigFuzz, DamagedConfigurationFilesLoadSafely) {
  // A full file as the program writes it, with every section and key (the
  // tool windows' places too, written once the user has moved them).
  const fs::path cfg = dir / "Kivo.cfg";
  for (const std::string& name : kToolWindowNames) ToolWindowPlaces[name] = {10, 20, 300, 200};
  ASSERT_EQ(SaveConfig(cfg.string()), 1);
  std::string base;
  {
    std::ifstream in(cfg, std::ios::binary);
    base.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_GT(base.size(), 1000u);
  std::mt19937 rng(4242);
  int tried = 0;
  for (int i = 0; i < 2000; ++i) {
    std::string text = base;
    Mutate(text, rng);
    // The reader alone, and its write-back keeps the text.
    IniFile ini = IniFile::FromText(text);
    for (const std::string& section : ini.Sections())
      for (const std::string& key : ini.Keys(section)) (void)ini.GetInt(section, key, 0);
    if (i % 4 == 0) {
      EXPECT_TRUE(ini.ToText() == text) << "the text changed on the way back, input " << i;
      // The whole load, with its real apply steps.
      WriteFresh(cfg, text);
      EXPECT_EQ(LoadConfig(cfg.string()), 1);
      EXPECT_GE(FrameSkip, -1);
      EXPECT_LE(FrameSkip, 8);
      EXPECT_GE(StateSlot, 0);
      EXPECT_LE(StateSlot, 10);
      for (const auto& [name, place] : ToolWindowPlaces) {
        EXPECT_GE(place.Width, 1) << name;
        EXPECT_GE(place.Height, 1) << name;
        EXPECT_LE(place.Width, 100000) << name;
        EXPECT_LE(std::abs(place.X), 100000) << name;
      }
    }
    ++tried;
  }
  std::printf("configuration files tried: %d\n", tried);
  ToolWindowPlaces.clear();
}

TEST_F(ConfigFuzz, DamagedLanguageFilesReadSafely) {
  const std::string base =
      "[English]\nMenu Language=&English menu\n\n"
      "[Francais]\nMenu Language=&Menu Francais\nSound Disabled=Son coupe\n"
      "Frame skip set to %d=Saut %d\nSLOT %d [OCCUPIED]=EMPLACEMENT %d [OCCUPE]\n"
      "[Deutsch]\r\nMenu Language=&Deutsches Menu\r\nPause=\"Pause\"\r\n";
  std::mt19937 rng(17);
  int tried = 0;
  for (int i = 0; i < 3000; ++i) {
    std::string text = base;
    Mutate(text, rng);
    WriteFresh(dir / "language.dat", text);
    LanguageFileChanged();
    LoadLanguageList();
    ASSERT_FALSE(LanguageList.empty());
    ASSERT_LE(LanguageList.size(), static_cast<size_t>(kMaxLanguages));
    for (const std::string& name : LanguageList) EXPECT_LE(name.size(), static_cast<size_t>(kMaxLanguageName));
    LanguageIndex = static_cast<int>(rng() % LanguageList.size());
    EXPECT_LE(LookupText("Sound Disabled", "Sound Disabled").size(), 1023u);
    (void)LookupText("Menu Language", "&English menu");
    (void)LookupTextIn(LanguageList.back(), "Pause", "Pause");
    ++tried;
  }
  LanguageIndex = 0;
  std::printf("language files tried: %d\n", tried);
}

// Configuration and language files grown by coverage (guided in the clang
// sanitizer build), through the whole load with its apply steps: the
// reader gives back the text it read, and every setting and every language
// name stays inside its bounds.
fs::path gGuidedFolder;

std::string LoadOneConfig(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const IniFile ini = IniFile::FromText(text);
  if (ini.ToText() != text) return "the text changed on the way back";
  const fs::path cfg = gGuidedFolder / "Kivo.cfg";
  WriteFresh(cfg, text);
  if (LoadConfig(cfg.string()) != 1) return "a readable file did not load";
  if (FrameSkip < -1 || FrameSkip > 8) return "frame skip out of its range";
  if (StateSlot < 0 || StateSlot > 10) return "state slot out of its range";
  for (const auto& [name, place] : ToolWindowPlaces)
    if (place.Width < 1 || place.Height < 1 || place.Width > 100000 || std::abs(place.X) > 100000)
      return "the place of " + name + " out of its range";
  return "";
}

std::string ReadOneLanguageFile(const uint8_t* data, size_t size) {
  WriteFresh(gGuidedFolder / "language.dat", std::string(reinterpret_cast<const char*>(data), size));
  LanguageFileChanged();
  LoadLanguageList();
  if (LanguageList.empty()) return "no language at all";
  if (LanguageList.size() > static_cast<size_t>(kMaxLanguages)) return "more languages than the menu holds";
  for (const std::string& name : LanguageList)
    if (name.size() > static_cast<size_t>(kMaxLanguageName)) return "a language name longer than its field";
  LanguageIndex = static_cast<int>(size % LanguageList.size());
  if (LookupText("Sound Disabled", "Sound Disabled").size() > 1023) return "a text longer than its buffer";
  (void)LookupTextIn(LanguageList.back(), "Pause", "Pause");
  LanguageIndex = 0;
  return "";
}

TEST_F(ConfigFuzz, GuidedConfigurationFilesLoadWithinTheirBounds) {
  gGuidedFolder = dir;
  const fs::path cfg = dir / "Kivo.cfg";
  ASSERT_EQ(SaveConfig(cfg.string()), 1);
  std::string seed;
  {
    std::ifstream in(cfg, std::ios::binary);
    seed.assign(std::istreambuf_iterator<char>(in), {});
  }
  // A second seed with a splice session left behind: the load asks whether
  // to go on with it, until it is answered Yes or No.
  std::string splice = seed;
  const size_t at = splice.find("SpliceFrame=0");
  ASSERT_NE(at, std::string::npos);
  splice.replace(at, 13, "SpliceFrame=12");
  const size_t movie = splice.find("SpliceMovie=");
  ASSERT_NE(movie, std::string::npos);
  splice.insert(movie + 12, "run.kmv");
  EXPECT_EQ(kivo_test::GuidedFuzz({seed, splice}, kivo_test::FuzzIsGuided() ? 600 : 200, seed.size() + 4096,
                                  LoadOneConfig),
            "");
  EXPECT_TRUE(std::any_of(platform.boxes.begin(), platform.boxes.end(), [](const std::string& b) {
    return b.rfind("Incomplete splice session detected for run.kmv.", 0) == 0;
  })) << "no splice question was asked";
  ToolWindowPlaces.clear();
}

TEST_F(ConfigFuzz, GuidedLanguageFilesReadWithinTheirBounds) {
  gGuidedFolder = dir;
  const std::string seed =
      "[English]\nMenu Language=&English menu\n\n"
      "[Francais]\nMenu Language=&Menu Francais\nSound Disabled=Son coupe\n"
      "Frame skip set to %d=Saut %d\nSLOT %d [OCCUPIED]=EMPLACEMENT %d [OCCUPE]\n"
      "[Deutsch]\r\nMenu Language=&Deutsches Menu\r\nPause=\"Pause\"\r\n";
  EXPECT_EQ(kivo_test::GuidedFuzz({seed}, kivo_test::FuzzIsGuided() ? 3000 : 400, 4096, ReadOneLanguageFile), "");
}

}  // namespace
