// Script data with real states on a homebrew game: the user's save and load
// commands write and read the ".luasav" file beside the slot file and run
// the scripts' save and load functions; anonymous savestate objects restore
// the game without any of that; a damaged data file is reported and the
// state still loads; quiet script saves and loads show no message.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/memory.h"
#include "core/system.h"
#include "frontend/actions.h"
#include "host/window_proc.h"
#include "host/command_ids.h"
#include "host/osd.h"
#include "host/update.h"
#include "lua/host.h"
#include "rerecord/files.h"
#include "rerecord/rerecord.h"
#include "script_fixture.h"
#include "support/data.h"

namespace {

using lua_test::ScriptTest;

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

std::vector<uint8_t> Ram() { return std::vector<uint8_t>(Main68kRam, Main68kRam + kMain68kRamSize); }

class StateFiles : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    KIVO_REQUIRE_DATA("roms");
    const auto roms = kivo_test::DataFiles("roms", {".bin", ".md", ".gen"});
    if (roms.empty()) GTEST_SKIP() << "no game in " << kivo_test::DataSubdir("roms");
    const auto& rom = roms.front();
    std::string error;
    ASSERT_TRUE(lua_test::StartRom(rom, error)) << error;
    savedPath = SavePath;
    savedSlot = StateSlot;
    savedMessages = MessageEnabled;
    SavePath = lua_test::TempDir().string() + "/";
    StateSlot = 0;
    MessageEnabled = 1;
  }
  void TearDown() override {
    ScriptTest::TearDown();
    SavePath = savedPath;
    StateSlot = savedSlot;
    MessageEnabled = savedMessages;
  }
  // Runs frames with the scripts' callbacks, as the main loop does.
  void Frames(int n) { Run("for i = 1, " + std::to_string(n) + " do emu.frameadvance() end", "frames.lua"); }
  std::string Global(int id, const char* name) {
    lua_State* L = LuaFindContext(id)->L;
    lua_getglobal(L, name);
    std::string v = lua_isnil(L, -1) ? "nil" : lua_tostring(L, -1);
    lua_pop(L, 1);
    return v;
  }
  static std::string Message() { return OsdCurrentMessage(); }
  static void ClearMessage() { OsdMessage.Shown = false, OsdMessage.Text.clear(); }
  std::string savedPath;
  int savedSlot = 0, savedMessages = 1;
};

const char* kSlotScript = R"(
  counter = 0
  savestate.registersave(function(slot) return counter, 'hi' end)
  savestate.registerload(function(slot, c, text)
    loaded = tostring(slot) .. ' ' .. tostring(c) .. ' ' .. tostring(text)
    counter = c or -1
  end)
  emu.registerafter(function() counter = counter + 1 end)
  for i = 1, 30 do emu.frameadvance() end
)";

TEST_F(StateFiles, TheUsersSaveAndLoadCarryTheScriptsDataBesideTheSlotFile) {
  const int id = Run(kSlotScript, "slots.lua");
  ASSERT_TRUE(Started(id)) << Console(id);
  EXPECT_EQ(Global(id, "counter"), "30");
  ClearMessage();
  ASSERT_EQ(DispatchCommand(ID_QUICK_SAVE), 1);
  EXPECT_EQ(Message(), "STATE 0 SAVED");
  const std::string slotFile = StateFileName();
  ASSERT_TRUE(std::filesystem::exists(slotFile));
  // One record: the script's key (CRC-32 of its file name), the size, and
  // the two values after the header.
  const uint32_t key = LuaCrc32("slots.lua");
  const std::vector<uint8_t> expected = {static_cast<uint8_t>(key), static_cast<uint8_t>(key >> 8),
                                         static_cast<uint8_t>(key >> 16), static_cast<uint8_t>(key >> 24),
                                         8, 0, 0, 0, 0x09, 0x01, 0x21, 30, 0x04, 'h', 'i', 0x00};
  EXPECT_EQ(ReadAll(slotFile + ".luasav"), expected);
  const std::vector<uint8_t> ram = Ram();
  const uint32_t frame = FrameCount;

  Frames(20);
  EXPECT_EQ(Global(id, "counter"), "50");
  EXPECT_NE(Ram(), ram);  // the game went on
  ASSERT_EQ(DispatchCommand(ID_QUICK_LOAD), 1);
  EXPECT_EQ(Global(id, "loaded"), "0 30 hi");
  EXPECT_EQ(Global(id, "counter"), "30");
  EXPECT_EQ(Ram(), ram);
  EXPECT_EQ(FrameCount, frame);

  // A damaged data file: the load function gets what decodes, the console
  // says so, and the state itself still loads.
  Frames(5);
  std::vector<uint8_t> damaged = expected;
  damaged[4] = 5;
  damaged.resize(13);
  damaged[12] = 0x0B;
  std::ofstream(slotFile + ".luasav", std::ios::binary).write(reinterpret_cast<const char*>(damaged.data()),
                                                                damaged.size());
  ASSERT_EQ(DispatchCommand(ID_QUICK_LOAD), 1);
  EXPECT_EQ(Global(id, "loaded"), "0 30 nil");
  EXPECT_NE(Console(id).find("The save state's Lua save data file seems to be corrupted."), std::string::npos)
      << Console(id);
  EXPECT_EQ(Ram(), ram);
  EXPECT_TRUE(Started(id));

  // Without the data file the load function gets the slot alone.
  std::filesystem::remove(slotFile + ".luasav");
  ASSERT_EQ(DispatchCommand(ID_QUICK_LOAD), 1);
  EXPECT_EQ(Global(id, "loaded"), "0 nil nil");
}

TEST_F(StateFiles, AScriptsSlotStateIsTheUsersState) {
  // The script saves slot 6; the user's load of slot 6 brings it back and
  // the script's own load function sees its data.
  const int id = Run(std::string(kSlotScript) + "savestate.save(6) ram = memory.readbyterange(0xFF0000, 64)",
                     "own.lua");
  ASSERT_TRUE(Started(id)) << Console(id);
  EXPECT_EQ(StateSlot, 6);
  const std::vector<uint8_t> ram = Ram();
  Frames(10);
  ASSERT_EQ(DispatchCommand(ID_QUICK_LOAD), 1);
  EXPECT_EQ(Global(id, "loaded"), "6 30 hi");
  EXPECT_EQ(Ram(), ram);
}

TEST_F(StateFiles, AnonymousStatesRestoreTheGameWithoutScriptDataOrCallbacks) {
  const int id = Run(R"(
    saves, loads = 0, 0
    savestate.registersave(function() saves = saves + 1 return 1 end)
    savestate.registerload(function() loads = loads + 1 end)
    for i = 1, 20 do emu.frameadvance() end
    local s = savestate.create()
    savestate.save(s)
    local before, frame = memory.readbyterange(0xFF0000, 0x10000), emu.framecount()
    for i = 1, 40 do joypad.set({start = i % 2 == 0, A = true}) emu.frameadvance() end
    local moved = table.concat(memory.readbyterange(0xFF0000, 0x10000), ',') ~= table.concat(before, ',')
    savestate.load(s)
    local back = table.concat(memory.readbyterange(0xFF0000, 0x10000), ',') == table.concat(before, ',')
    print(moved, back, emu.framecount() == frame, saves, loads)
    -- The same object saved again holds the new state.
    emu.frameadvance()
    local later = memory.readbyterange(0xFF0000, 0x10000)
    savestate.save(s)
    for i = 1, 5 do emu.frameadvance() end
    savestate.load(s)
    print(table.concat(memory.readbyterange(0xFF0000, 0x10000), ',') == table.concat(later, ','))
  )", "anon.lua");
  EXPECT_EQ(Console(id), "true true true 0 0\ntrue\nscript returned but is still running registered functions\n");
  // No file beside any slot.
  for (const auto& e : std::filesystem::directory_iterator(SavePath)) ADD_FAILURE() << e.path();
}

// The bot of the tool-assisted runs on a real game: from one anonymous
// state it tries two inputs for 60 frames each, scores them by a work-RAM
// byte that the inputs set differently, and plays the better one again from
// the state: that run ends exactly as the better try did.
TEST_F(StateFiles, ABotKeepsTheBetterOfTwoInputsOnAGame) {
  Run(R"(
    for i = 1, 150 do emu.frameadvance() end
    local start = savestate.create()
    savestate.save(start)
    local function play(buttons)
      for i = 1, 60 do
        joypad.set(buttons)
        emu.frameadvance()
      end
      return memory.readbyterange(0xFF0000, 0x10000), emu.framecount()
    end
    local inputs = {{start = true, right = true}, {left = true, B = true}}
    local rams, frames = {}, {}
    for k = 1, 2 do
      savestate.load(start)
      rams[k], frames[k] = play(inputs[k])
    end
    local at
    for a = 1, 0x10000 do
      if rams[1][a] ~= rams[2][a] then at = a break end
    end
    if not at then print('the inputs made no difference') return end
    local best = rams[1][at] >= rams[2][at] and 1 or 2
    savestate.load(start)
    local ram, frame = play(inputs[best])
    local differs = 0
    for a = 1, 0x10000 do if ram[a] ~= rams[best][a] then differs = differs + 1 end end
    print(frames[1] == frames[2], frame == frames[best], differs)
  )", "bot.lua");
  EXPECT_EQ(Console(), "true true 0\nscript finished running\n");
}

// Script saves and loads of slots with "quiet" show no message; without it
// they show the user's messages.
TEST_F(StateFiles, QuietSlotSavesAndLoadsShowNoMessage) {
  struct Case {
    const char* call;
    const char* message;
  } cases[] = {
      {"savestate.save(3, 'quiet')", ""},
      {"savestate.save(3, 'QUIET')", ""},
      {"savestate.save(3)", "STATE 3 SAVED"},
      {"savestate.load(3, 'quiet')", ""},
      {"savestate.load(3)", "STATE 3 LOADED"},
      {"savestate.save(3, 'quiet') savestate.save(3)", "STATE 3 SAVED"},  // quiet lasts one call
  };
  for (const Case& c : cases) {
    ClearMessage();
    Run(c.call);
    EXPECT_EQ(Console(), "script finished running\n") << c.call;
    EXPECT_EQ(Message(), c.message) << c.call;
    EXPECT_EQ(StateQuietOnce, 0) << c.call;
    EXPECT_EQ(StateSlot, 3);
  }
  EXPECT_TRUE(std::filesystem::exists(StateFileName()));
}

}  // namespace
