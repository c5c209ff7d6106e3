// Faults met on first use: Windows-style paths, the ROM history's spellings,
// the Open ROM filter and the priority setting.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "core/rom.h"
#include "core/settings.h"
#include "host/shell_settings.h"
#include "frontend/app.h"
#include "frontend/config.h"
#include "frontend/config_settings.h"
#include "frontend/file_dialog_rom.h"
#include "host/glob.h"
#include "host/ini_file.h"

namespace {

// Only relative paths have their backslashes turned. In "/abs/x\y" the backslash may be part of a
// file name, and a drive path has no local form, so both stay as they are.
TEST(FirstUse, WindowsRelativePathsAreReadInThisPlatformsForm) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{".\\", "./"},           {".\\saves\\", "./saves/"}, {"..\\roms\\a.bin", "../roms/a.bin"},
               {"./", "./"},            {"/abs/x\\y", "/abs/x\\y"}, {"C:\\games\\", "C:\\games\\"},
               {"saves", "saves"}};
  for (const auto& c : cases) EXPECT_EQ(LocalPathText(c.in), c.out) << c.in;
}

TEST(FirstUse, ConfigReadsBothSpellingsAndWritesSlashes) {
  char tmpl[] = "/tmp/kivo-firstuse-XXXXXX";
  std::filesystem::path dir = mkdtemp(tmpl);
  IniFile in = IniFile::FromText("[General]\r\nRom path=.\\roms\\\r\nSave path=.\\states\\\r\n");
  LoadConfigFrom(in, (dir / "Kivo.cfg").string());
  EXPECT_EQ(SavePath, "./states/");
  IniFile fresh;
  // An empty IniFile has no keys, so this load goes through the handling of missing settings
  // before the save is checked for backslashes.
  LoadConfigFrom(fresh, (dir / "Kivo.cfg").string());
  IniFile out;
  SaveConfigTo(out);
  std::string text = out.ToText();
  EXPECT_EQ(text.find(".\\"), std::string::npos) << text;
  EXPECT_NE(text.find("Save path=./"), std::string::npos);
  std::filesystem::remove_all(dir);
}

TEST(FirstUse, RomHistoryKeepsOneSpellingPerFile) {
  std::string cwd = std::filesystem::current_path().string();
  // The history is global; it is emptied here so that entry 0 is this test's own, and again at the
  // end for later tests.
  for (auto& r : RecentRoms) r.clear();
  AddRecentRom("game.md");
  AddRecentRom("./game.md");
  AddRecentRom(cwd + "/sub/../game.md");
  EXPECT_EQ(RecentRoms[0], cwd + "/game.md");
  EXPECT_TRUE(RecentRoms[1].empty());
  // The part after "|" names a file inside the archive and is kept, while "/./" in the archive's
  // path is folded.
  EXPECT_EQ(CanonicalRomPath("/a/./b.zip|dir/c.bin"), "/a/b.zip|dir/c.bin");
  EXPECT_EQ(CanonicalRomPath("C:\\roms\\x.bin"), "C:\\roms\\x.bin");
  for (auto& r : RecentRoms) r.clear();
}

TEST(FirstUse, OpenRomDefaultFilterShowsMdFiles) {
  auto filters = OpenRomFilters("");
  ASSERT_FALSE(filters.empty());
  for (int i : {0, 1}) EXPECT_NE(filters[static_cast<size_t>(i)].Patterns.find("*.md"), std::string::npos) << i;
}

TEST(FirstUse, PriorityCodesMapToNiceChanges) {
  const int expected[7] = {5, 0, -5, -10, 0, -15, 0};
  for (int code = 0; code < 7; ++code) EXPECT_EQ(PriorityNiceChange(code), expected[code]) << code;
  EXPECT_EQ(PriorityNiceChange(-1), 0);
  // Below normal is always allowed: the thread that applies it gets nice + 5.
  int before = 0, after = 0, result = 0;
  // On Linux the nice value belongs to a single thread, and an unprivileged one usually cannot
  // lower it again. A short-lived thread takes the change, so the test runner keeps its priority.
  std::thread t([&] {
    id_t self = static_cast<id_t>(syscall(SYS_gettid));
    before = getpriority(PRIO_PROCESS, self);
    int saved = ThreadPriority;
    ThreadPriority = 0;
    result = ApplyThreadPriority();
    // Restored before the thread ends; the main thread is waiting in join and cannot see the
    // changed value.
    ThreadPriority = saved;
    after = getpriority(PRIO_PROCESS, self);
  });
  t.join();
  EXPECT_EQ(result, 1);
  // Nice stops at 19: from 0 the result is 5, from 16 it is 19 and not 21.
  EXPECT_EQ(after, before + 5 > 19 ? 19 : before + 5);
}

}  // namespace
