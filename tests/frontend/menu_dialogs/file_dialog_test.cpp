// The file dialogs' rules (presets, filters, accept rules, the folder
// choice), the filter patterns, and the Open ROM dialog opening a game.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/memory.h"
#include "core/services.h"
#include "core/settings.h"
#include "host/shell_settings.h"
#include "core/start.h"
#include "core/system.h"
#include "frontend/app.h"
#include "host/file_dialog.h"
#include "frontend/file_dialog_rom.h"
#include "host/glob.h"
#include "frontend/language.h"
#include "tests/support/data.h"

namespace fs = std::filesystem;

namespace {

// The stream is closed on return, so the file is complete on disk before the code under test looks
// at it.
void Write(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

// Matching ignores case, the pattern has to cover the whole name, and "*.*" also takes a name
// without a dot. Square brackets are plain characters, not a set: "*[!]*.bin" needs the three
// characters "[!]" in a row, so "Game (U) !.bin" fails, and "[ab].bin" matches only a name spelled
// that way.
TEST(Glob, PatternsOfTheFilters) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.bin", "Pebble.BIN", true},          {"*.bin", "pebble.bin.txt", false}, {"*.*", "README", true},
      {"*.*", "a.b", true},                  {"*[!]*.bin", "Game (U) [!].bin", true},
      {"*[!]*.bin", "Game (U) [a1].bin", false}, {"*[!]*.bin", "Game (U) !.bin", false},
      {"*32x*.bin", "Star 32X.bin", true},   {"*32x*.bin", "Star.bin", false},  {"?.gen", "a.gen", true},
      {"?.gen", "ab.gen", false},            {"*", "", true},                   {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},            {"[ab].bin", "a.bin", false},      {"[ab].bin", "[ab].bin", true},
  };
  for (const Case& c : cases) EXPECT_EQ(GlobMatch(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
  // A filter is a list split at semicolons, and one matching pattern is enough. The blank before
  // "*.gen" is not part of the pattern, and an empty list matches nothing.
  EXPECT_TRUE(FilterMatch("*.smd;*.bin; *.gen", "x.gen"));
  EXPECT_FALSE(FilterMatch("*.smd;*.bin", "x.gen"));
  EXPECT_FALSE(FilterMatch("", "x.gen"));
  // A long name against many stars stays quick (no exponential backtracking).
  EXPECT_FALSE(GlobMatch("*a*a*a*a*a*a*a*a*a*a*b", std::string(5000, 'a')));
}

TEST(OpenRomFilters, EightFiltersWithTheArchiveExtensions) {
  // The archive extensions come with a leading semicolon, so they can follow another list
  // directly.
  auto f = OpenRomFilters(";*.zip;*.7z");
  ASSERT_EQ(f.size(), 8u);
  EXPECT_EQ(f[0].Patterns, "*.bin;*.smd;*.gen;*.md;*.32x;*.cue;*.iso;*.raw;*.zip;*.7z");
  // Here each archive pattern also has to carry the 32x mark: "*.zip" becomes "*32x*.zip".
  EXPECT_EQ(f[2].Patterns, "*.32x;*32x*.bin;*32x*.gen;*32x*.smd;*32x*.zip;*32x*.7z");
  EXPECT_EQ(f[4].Description, "Compressed only");
  // Standing alone, the archive list loses its leading semicolon. With no archive extensions it is
  // empty, and so matches no file.
  EXPECT_EQ(f[4].Patterns, "*.zip;*.7z");
  EXPECT_EQ(f[6].Description, "Tagged with [!]");
  EXPECT_TRUE(FilterMatch(f[6].Patterns, "Game [!].zip"));
  EXPECT_FALSE(FilterMatch(f[6].Patterns, "Game.zip"));
  EXPECT_EQ(f[7].Patterns, "*.*");
  EXPECT_EQ(OpenRomFilters("")[4].Patterns, "");
}

// Gives each test its own program folder with a small game folder: a subfolder, two files the
// "Games" filter takes, one it does not, and a hidden one.
class Dialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's final name over the X's, so this has to be a writable array, not
    // a pointer to a literal.
    char tmpl[] = "/tmp/kivo-dialog-XXXXXX";
    dir_ = mkdtemp(tmpl);
    // The closing slash matters, because file names are appended directly to this text, as on the
    // next line.
    ProgramFolder = dir_.string() + "/";
    LanguageFilePath = ProgramFolder + "language.dat";
    fs::create_directory(dir_ / "roms");
    fs::create_directory(dir_ / "roms" / "sub");
    Write(dir_ / "roms" / "b.bin", "b");
    Write(dir_ / "roms" / "A.smd", "a");
    Write(dir_ / "roms" / "notes.txt", "n");
    Write(dir_ / "roms" / ".hidden.bin", "h");
  }
  void TearDown() override {
    // The host is a global. Left set, one test's canned answer would also serve the next test.
    FileDialogHost = nullptr;
    fs::remove_all(dir_);
    ProgramFolder.clear();
    LanguageFilePath.clear();
  }
  FileDialogRequest Request(const std::string& folder) {
    FileDialogRequest r;
    r.Title = "T";
    r.Filter = {{"Games", "*.bin;*.smd"}, {"All Files", "*.*"}};
    r.InitialFolder = folder;
    r.DefaultExtension = "bin";
    return r;
  }
  fs::path dir_;
};

TEST_F(Dialogs, TheBrowserListsFoldersThenFilteredFilesAndChangesFilter) {
  FileBrowser b(FileDialogKind::kOpen, "", Request("roms"));  // relative: against the program folder
  EXPECT_EQ(b.Folder(), dir_.string() + "/roms/");
  std::vector<std::string> names;
  for (const auto& e : b.Entries()) names.push_back(e.Name);
  // The parent entry and the folders come first and ignore the filter. notes.txt fails the filter,
  // while .hidden.bin is left out although "*.bin" matches it.
  EXPECT_EQ(names, (std::vector<std::string>{"..", "sub", "A.smd", "b.bin"}));
  // Filters count from 1, so 2 is "All Files". It adds notes.txt to the four entries; the hidden
  // file still does not show.
  b.SelectFilter(2);
  EXPECT_EQ(b.Entries().size(), 5u);
  b.SelectFilter(9);  // no such filter: unchanged
  EXPECT_EQ(b.FilterIndex(), 2);
  b.Choose({"sub", true, 0});
  EXPECT_EQ(b.Folder(), dir_.string() + "/roms/sub/");
  // The parent entry goes up one level and is not appended to the path.
  b.Choose({"..", true, 0});
  EXPECT_EQ(b.Folder(), dir_.string() + "/roms/");
  // Windows separators in a folder from a configuration file.
  FileBrowser w(FileDialogKind::kOpen, "", Request(".\\roms\\"));
  EXPECT_EQ(w.Folder(), dir_.string() + "/roms/");
}

TEST_F(Dialogs, AcceptRulesOfOpenAndSave) {
  FileBrowser open(FileDialogKind::kOpen, "", Request("roms"));
  open.NameField() = "b";  // the default extension is tried
  ASSERT_TRUE(open.Accept());
  EXPECT_EQ(open.Result(), dir_.string() + "/roms/b.bin");
  open.NameField() = "missing.bin";
  EXPECT_FALSE(open.Accept());
  EXPECT_NE(open.Error().find("missing.bin"), std::string::npos);
  open.NameField() = "";
  EXPECT_FALSE(open.Accept());
  open.NameField() = "sub";  // a folder name enters the folder
  // False means only that no file was chosen and the dialog stays open. Entering a folder is not a
  // failure, so the error text is empty afterwards.
  EXPECT_FALSE(open.Accept());
  EXPECT_EQ(open.Folder(), dir_.string() + "/roms/sub/");
  EXPECT_TRUE(open.Error().empty());

  FileBrowser save(FileDialogKind::kSave, "", Request("roms"));
  save.NameField() = "b.bin";  // an existing file: no question
  ASSERT_TRUE(save.Accept());
  EXPECT_EQ(save.Result(), dir_.string() + "/roms/b.bin");
  // A save target need not exist, and a name without an extension gets the default one. Its folder
  // must exist, though, and an overlong name is refused.
  save.NameField() = "new";
  ASSERT_TRUE(save.Accept());
  EXPECT_EQ(save.Result(), dir_.string() + "/roms/new.bin");
  save.NameField() = "nofolder/new.bin";
  EXPECT_FALSE(save.Accept());
  save.NameField() = std::string(3000, 'x');
  EXPECT_FALSE(save.Accept());
}

TEST_F(Dialogs, PresetsAndTheFolderChoice) {
  // The lambdas capture nothing, so what they see is kept in statics.
  static std::string seen;
  static int seenFilter;
  FileDialogHost = [](FileDialogKind, std::string& name, FileDialogRequest& r) {
    seen = name;
    seenFilter = r.FilterIndex;
    name = "C:\\Games\\x.gen";
    return true;
  };
  std::string name;
  FileDialogRequest r = Request("roms");
  r.DefaultExtension = "kmv";
  r.FilterIndex = 7;  // beyond the list: the first filter
  EXPECT_TRUE(OpenFileDialog(name, r));
  // An empty name is preset to "default." plus the default extension.
  EXPECT_EQ(seen, "default.kmv");
  EXPECT_EQ(seenFilter, 1);
  // The folder is chosen by way of a file in it: the name is cut after its last separator, so
  // "C:\Games\x.gen" leaves "C:\Games\" in ShellTextBuffer.
  ASSERT_TRUE(SelectDirectoryDialog("gen", "roms", "Folder", r.Filter));
  EXPECT_EQ(seen, "default.gen");
  EXPECT_EQ(ShellTextBuffer, "C:\\Games\\");
  FileDialogHost = [](FileDialogKind, std::string& name, FileDialogRequest&) {
    name = "x.gen";
    return true;
  };
  // The host accepted, but "x.gen" has no separator and so names no folder; the choice fails.
  EXPECT_FALSE(SelectDirectoryDialog("gen", "roms", "Folder", r.Filter));
  FileDialogHost = [](FileDialogKind, std::string&, FileDialogRequest&) { return false; };
  EXPECT_FALSE(OpenFileDialog(name, r));
}

TEST_F(Dialogs, TheOpenRomDialogOpensAGameAndRemembersTheFilter) {
  auto roms = kivo_test::DataFiles("roms", {".bin", ".gen", ".smd", ".md"});
  if (roms.empty()) GTEST_SKIP() << "no ROMs under " << kivo_test::DataDir() << " (set KIVO_DATA)";
  static std::string chosen;
  static FileDialogRequest asked;
  chosen = roms.front().string();
  FileDialogHost = [](FileDialogKind kind, std::string& name, FileDialogRequest& r) {
    // The copy is taken before FilterIndex changes below, so it holds what the dialog was opened
    // with: 2, not 8.
    asked = r;
    EXPECT_EQ(kind, FileDialogKind::kOpen);
    name = chosen;
    r.FilterIndex = 8;
    return true;
  };
  RomPath = ".\\roms\\";
  FileTypeIndex = 2;
  EXPECT_EQ(ShowOpenRomDialog(), 1);
  EXPECT_EQ(asked.Title, "Open ROM");
  EXPECT_EQ(asked.InitialFolder, ".\\roms\\");
  EXPECT_EQ(asked.DefaultExtension, "smd");
  EXPECT_EQ(asked.FilterIndex, 2);
  EXPECT_EQ(FileTypeIndex, 8);
  EXPECT_TRUE(SystemFlags.GenesisStarted);
  EXPECT_EQ(RecentRoms[0], chosen);
  // Under the 32X filter a Genesis cartridge starts nothing and the game is closed.
  FileDialogHost = [](FileDialogKind, std::string& name, FileDialogRequest& r) {
    name = chosen;
    // Counted from 1, this is the "*.32x" entry, index 2 in the OpenRomFilters list.
    r.FilterIndex = 3;
    return true;
  };
  // The result is 1 for a game opened, -1 for a file chosen but not started, and 0 for a cancelled
  // dialog.
  EXPECT_EQ(ShowOpenRomDialog(), -1);
  EXPECT_FALSE(SystemFlags.GenesisStarted);
  EXPECT_EQ(SystemFlags.LoadedGame, nullptr);
  // A cancelled dialog keeps everything.
  FileDialogHost = [](FileDialogKind, std::string&, FileDialogRequest&) { return false; };
  std::string before = RecentRoms[0];
  EXPECT_EQ(ShowOpenRomDialog(), 0);
  EXPECT_EQ(RecentRoms[0], before);
  // The 3 comes from the failed attempt: the chosen filter is remembered even when the game does
  // not start.
  EXPECT_EQ(FileTypeIndex, 3);
  CloseRom();
  // These settings are globals that TearDown does not reset, so the test puts them back itself.
  RomPath = ".\\";
  FileTypeIndex = 1;
}

}  // namespace

namespace {

// The disc choice of the drive's tray: its title and filter, starting in the
// remembered game folder.
TEST_F(Dialogs, TheTrayAsksForADiscInTheGameFolder) {
  static FileDialogRequest asked;
  FileDialogHost = [](FileDialogKind kind, std::string& name, FileDialogRequest& r) {
    asked = r;
    EXPECT_EQ(kind, FileDialogKind::kOpen);
    name = "/discs/game.cue";
    return true;
  };
  RomPath = "./roms/";
  std::string path;
  ASSERT_TRUE(Shell.PickDiscImage(path));
  // The host's path is handed on as it is, without a check that the disc image exists.
  EXPECT_EQ(path, "/discs/game.cue");
  EXPECT_EQ(asked.Title, "Load SegaCD image file");
  EXPECT_EQ(asked.InitialFolder, "./roms/");
  ASSERT_EQ(asked.Filter.size(), 2u);
  EXPECT_EQ(asked.Filter[0].Patterns, "*.bin;*.cue;*.iso;*.raw");
  RomPath = ".\\";
}

}  // namespace
