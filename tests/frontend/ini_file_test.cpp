/*
 * Checks how settings text is parsed, looked up, changed and written back. Most tests stay in
 * memory: text enters through FromText, and comparing the whole of ToText exposes any line that
 * was lost, moved or respelled. The last test goes through Load and Save on a real folder. The
 * sample text is shared, but each test parses its own IniFile from it, so a change in one does not
 * reach another.
 */
#include "host/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

// Uneven on purpose: a blank after a value, quotes, extra spaces, a lower-case key and an unknown
// one. Lookups smooth these over, while writing back must keep them.
const char* kWindowsFile =
    "; Kivo settings\r\n"
    "[General]\r\n"
    "Rom path = C:\\Games\\Genesis\\ \r\n"
    "rom 1=\"C:\\Games\\pebble.bin\"\r\n"
    "Mystery Key=kept\r\n"
    "\r\n"
    "[Graphics]\r\n"
    "Full Screen=1\r\n"
    "Render Windowed=  7\r\n"
    "\r\n";

TEST(IniFile, ReadsValuesTheWaySettingsCodeExpects) {
  IniFile f = IniFile::FromText(kWindowsFile);
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"General", "Rom path", "C:\\Games\\Genesis\\"},    // trimmed both sides
      {"general", "ROM PATH", "C:\\Games\\Genesis\\"},    // names in any case
      {"General", "Rom 1", "C:\\Games\\pebble.bin"},       // one pair of quotes removed
      {"Graphics", "Render Windowed", "7"},
      {"Graphics", "Rom path", "(default)"},              // keys belong to their section
      {"Sound", "Volume", "(default)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(f.GetString(c.section, c.key, "(default)"), c.expected) << c.section << "/" << c.key;
}

// The default 5 is used only for a key that is absent. A key that is there but empty or not a
// number gives 0, and values beyond 32 bits stop at the nearest limit.
TEST(IniFile, IntegersTakeSignAndLeadingDigitsAndNeverOverflow) {
  IniFile f = IniFile::FromText(
      "[N]\nplain=42\nneg=-7\nlead=12abc\nword=abc\nempty=\nhuge=99999999999\nsmall=-99999999999\n");
  struct Case {
    const char* key;
    int32_t expected;
  } cases[] = {{"plain", 42}, {"neg", -7}, {"lead", 12}, {"word", 0}, {"empty", 0},
               {"huge", INT32_MAX}, {"small", INT32_MIN}, {"missing", 5}};
  for (const Case& c : cases) EXPECT_EQ(f.GetInt("N", c.key, 5), c.expected) << c.key;
}

TEST(IniFile, FirstMatchWins) {
  IniFile f = IniFile::FromText("[A]\nk=first\nk=second\n[A]\nk=third\n");
  EXPECT_EQ(f.GetString("A", "k", ""), "first");
  // Changes the first "k" only, and the file's own spelling of the key stays although "K" was
  // asked for.
  f.SetString("A", "K", "new");
  EXPECT_EQ(f.ToText(), "[A]\nk=new\nk=second\n[A]\nk=third\n");
}

TEST(IniFile, WritingBackKeepsCommentsUnknownKeysOrderAndLineEnds) {
  IniFile f = IniFile::FromText(kWindowsFile);
  f.SetInt("Graphics", "Full Screen", 0);
  // A new key goes after the last setting of its section, ahead of the blank line that ends it. A
  // new section, as in the next call, goes to the end of the text, with the file's CR LF.
  f.SetString("General", "Save path", "states/");
  f.SetString("Sound", "Volume", "80");
  EXPECT_EQ(f.ToText(),
            "; Kivo settings\r\n"
            "[General]\r\n"
            "Rom path = C:\\Games\\Genesis\\ \r\n"
            "rom 1=\"C:\\Games\\pebble.bin\"\r\n"
            "Mystery Key=kept\r\n"
            "Save path=states/\r\n"
            "\r\n"
            "[Graphics]\r\n"
            "Full Screen=0\r\n"
            "Render Windowed=  7\r\n"
            "\r\n"
            "[Sound]\r\n"
            "Volume=80\r\n");
}

TEST(IniFile, ListsSectionsAndKeysInOrderAndRemovesKeys) {
  IniFile f = IniFile::FromText(kWindowsFile);
  EXPECT_EQ(f.Sections(), (std::vector<std::string>{"General", "Graphics"}));
  EXPECT_EQ(f.Keys("GENERAL"), (std::vector<std::string>{"Rom path", "rom 1", "Mystery Key"}));
  EXPECT_TRUE(f.Remove("General", "mystery key"));
  // The second call finds nothing, since the key is gone.
  EXPECT_FALSE(f.Remove("General", "mystery key"));
  EXPECT_FALSE(f.Find("General", "Mystery Key").has_value());
}

TEST(IniFile, LinesThatAreNotSettingsAreKeptButNotRead) {
  // The commented "k" comes first and would win if such lines were read.
  IniFile f = IniFile::FromText("[S]\n;k=commented\nno equals sign\n=no name\n[broken\nk=v");
  // "[broken" is not a section header, so the last key still belongs to [S].
  EXPECT_EQ(f.GetString("S", "k", ""), "v");
  EXPECT_EQ(f.ToText(), "[S]\n;k=commented\nno equals sign\n=no name\n[broken\nk=v");  // as read
}

TEST(IniFile, SavesAtomicallyAndReportsFailure) {
  // The process id keeps test runs at the same time out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() / ("kivo_ini_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto path = (dir / "Kivo.cfg").string();
  {
    std::ofstream(path) << "[General]\nold=1\n";
  }
  IniFile f;
  ASSERT_TRUE(f.Load(path));
  f.SetInt("General", "new", 2);
  std::string err;
  ASSERT_TRUE(f.Save(path, &err)) << err;
  IniFile g;
  ASSERT_TRUE(g.Load(path));
  EXPECT_EQ(g.GetInt("General", "old", 0), 1);
  EXPECT_EQ(g.GetInt("General", "new", 0), 2);
  // No temporary file is left behind.
  int files = 0;
  // Counts entries; the cast only silences the unused variable.
  for (auto& e : std::filesystem::directory_iterator(dir)) (void)e, ++files;
  EXPECT_EQ(files, 1);

  // Save does not create the missing folder; it returns false and names the path in the message.
  EXPECT_FALSE(f.Save((dir / "missing-folder" / "Kivo.cfg").string(), &err));
  EXPECT_NE(err.find("missing-folder"), std::string::npos);
  IniFile none;
  EXPECT_FALSE(none.Load((dir / "absent.cfg").string()));
  // A folder given as the file is not a settings file (and does not throw).
  EXPECT_FALSE(none.Load(dir.string()));
  // Neither failed load has left any settings in the object.
  EXPECT_TRUE(none.Sections().empty());
  std::filesystem::remove_all(dir);
}

}  // namespace
