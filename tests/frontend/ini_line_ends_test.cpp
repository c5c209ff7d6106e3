// Line ends of the ini reader: LF, CR LF and a CR alone all end a line,
// never stay in a value, and the text written back is the text read.
#include <gtest/gtest.h>

#include "host/ini_file.h"

namespace {

TEST(IniLineEnds, EveryLineEndEndsALineAndTheTextComesBackExactly) {
  struct {
    const char* name;
    std::string text;
    std::string romPath;  // the value of [General] "Rom path"
  } rows[] = {
      {"LF", "[General]\nRom path=roms/\n", "roms/"},
      {"CR LF", "[General]\r\nRom path=roms/\r\n", "roms/"},
      {"CR alone", "[General]\rRom path=roms/\r", "roms/"},
      {"CR before CR LF", "[General]\r\nRom path=roms/\r\r\n", "roms/"},
      {"CR at the end of the file", "[General]\nRom path=roms/\r", "roms/"},
      {"no line end at the end", "[General]\nRom path=roms/", "roms/"},
      {"mixed", "[General]\r\nA=1\nRom path=x\r\r\rB=2", "x"},
      {"empty", "", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    IniFile ini = IniFile::FromText(r.text);
    EXPECT_EQ(ini.GetString("General", "Rom path", ""), r.romPath);
    EXPECT_EQ(ini.ToText(), r.text);
    // Read again after the write: still the same.
    EXPECT_EQ(IniFile::FromText(ini.ToText()).ToText(), r.text);
  }
}

TEST(IniLineEnds, NewLinesFollowTheFilesLineEnds) {
  struct {
    const char* name;
    std::string text;
    std::string after;
  } rows[] = {
      {"CR LF file", "[General]\r\nA=1\r\n", "[General]\r\nA=1\r\nB=2\r\n"},
      {"LF file", "[General]\nA=1\n", "[General]\nA=1\nB=2\n"},
      {"last line without an end", "[General]\nA=1", "[General]\nA=1\nB=2\n"},
      {"changed value keeps its line end", "[General]\r\nB=1\r\nC=3", "[General]\r\nB=2\r\nC=3"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    IniFile ini = IniFile::FromText(r.text);
    ini.SetInt("General", "B", 2);
    EXPECT_EQ(ini.ToText(), r.after);
  }
}

}  // namespace
