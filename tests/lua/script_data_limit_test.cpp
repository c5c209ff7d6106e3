// A script data file above the 16 MB bound is refused with a message on
// the paths of a script's own reads too (a state's data loaded with the
// state says so already): savestate.loadscriptdata and persisted globals.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/osd.h"
#include "lua/lua.h"
#include "rerecord/files.h"
#include "rerecord/rerecord.h"
#include "script_fixture.h"

namespace {

using lua_test::ScriptTest;

// A file of one chunk, one byte above the bound.
void WriteTooLarge(const std::string& path) {
  const uint32_t data = static_cast<uint32_t>(kMaxScriptDataBytes + 1 - 8);
  const char head[8] = {0x44, 0x33, 0x22, 0x11, static_cast<char>(data), static_cast<char>(data >> 8),
                        static_cast<char>(data >> 16), static_cast<char>(data >> 24)};
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(head, sizeof head);
  std::filesystem::resize_file(path, kMaxScriptDataBytes + 1);
}

class ScriptDataLimit : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    lua_test::StartCopyCartridge();
    SavePath = lua_test::TempDir().string() + "/";
  }
  void TearDown() override {
    SavePath.clear();
    ScriptTest::TearDown();
  }
};

TEST_F(ScriptDataLimit, AScriptsOwnReadsOfAFileAboveTheBoundSaySo) {
  StateSlot = 3;
  const std::string slotData = StateFileName() + ".luasav";
  WriteTooLarge(slotData);
  WriteTooLarge(SavePath + "e.persist.lua.luasav");
  struct Case {
    const char* what;
    const char* script;
    std::string file;
  } cases[] = {
      {"savestate.loadscriptdata", "print(savestate.loadscriptdata(3))", slotData},
      {"persisted globals", "emu.persistglobalvariables({score = 1}) print(score)", SavePath + "e.persist.lua.luasav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OsdMessage = OsdMessageRecord{};
    Run(c.script, "persist.lua");
    EXPECT_EQ(OsdCurrentMessage(), "the script data file \"" + c.file + "\" is larger than 16 MB and is not read");
    EXPECT_NE(Console().find("script finished running"), std::string::npos) << Console();
  }
}

}  // namespace
