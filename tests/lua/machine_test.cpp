// Scripts driving a running machine: frame advance and the counters, the
// per-frame callbacks, memory by console address, hooks on the 68000 and the
// Z80, registers by name, and scripts stopped while they wait or compute.
#include <gtest/gtest.h>

#include "core/memory.h"
#include "core/system.h"
#include "cpu/hooks.h"
#include "host/update.h"
#include "host/osd.h"
#include "lua/host.h"
#include "lua/overlay.h"
#include "lua/script_window.h"
#include "rerecord/rerecord.h"
#include "script_fixture.h"
#include "support/data.h"
#include "video/vdp/vdp.h"
#include "video/vdp/vdp_internal.h"

namespace {

using lua_test::ScriptTest;

// Each test starts with a small cartridge loaded. As the tests below show, its 68000 loop takes
// the byte at 0xFF0000, adds one and stores the result at 0xFF0001, more than a hundred times a
// frame, so a 0x41 written by a script comes back as 0x42. Several expected numbers rest on that
// loop and on its instruction at 0x216.
class Machine : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    lua_test::StartCopyCartridge();
  }
};

TEST_F(Machine, FrameAdvanceRunsOneFrameAndCountsIt) {
  // The count need not start at zero, so the script and the test each take a difference, and both
  // must come to ten.
  const uint32_t start = FrameCount;
  Run("local f = emu.framecount() for i = 1, 10 do emu.frameadvance() end print(emu.framecount() - f)");
  EXPECT_EQ(Console(), "10\nscript finished running\n");
  EXPECT_EQ(FrameCount - start, 10u);
}

TEST_F(Machine, BeforeAndAfterCallbacksRunAroundEveryFrame) {
  // The before callback runs inside the frame, where emu.atframeboundary() is false; the after
  // callback runs once the frame is over, where it is true. Three frames must give three b-a pairs
  // in strict order.
  Run(R"(
    order = {}
    emu.registerbefore(function() order[#order + 1] = 'b' .. tostring(emu.atframeboundary()) end)
    emu.registerafter(function() order[#order + 1] = 'a' .. tostring(emu.atframeboundary()) end)
    for i = 1, 3 do emu.frameadvance() end
    print(table.concat(order, ' '))
  )");
  EXPECT_EQ(Console(),
            "bfalse atrue bfalse atrue bfalse atrue\n"
            "script returned but is still running registered functions\n");
  // Returning from the top level does not end a script that still has callbacks registered.
  EXPECT_TRUE(Started());
}

TEST_F(Machine, WrittenRamIsSeenByTheGame) {
  Run(R"(
    memory.writebyte(0xFF0000, 0x41)
    emu.frameadvance()
    print(memory.readbyte(0xFF0001), memory.readword(0xFF0000), memory.readbyte(0xFFFF0001))
    memory.writeword(0xFF0010, 0xFFFF) memory.writeword(0xFF0012, 0xFFFE)
    print(memory.readdwordsigned(0xFF0010), memory.readdword(0xFF0010), memory.readbytesigned(0xFF0010))
    local r = memory.readbyterange(0xFF0014, -4)
    print(#r, r[1], r[4])
    print(memory.isvalid(0xFF0000), memory.isvalid(0x100), memory.isvalid(0x900000))
    memory.writebyte(0x100, 0) print(memory.readbyte(0x100))
    print(memory.writebyterange(0x100, {0x41}), memory.readbyte(0x100))
  )");
  // 16706 is 0x4142, the script's byte followed by the game's. The words 0xFFFF and 0xFFFE form
  // the long 0xFFFFFFFE, which is -2 signed, and its first byte alone is -1. A length of -4 at
  // 0xFF0014 means the four bytes before that address, 0xFF0010 to 0xFF0013, hence 255 first and
  // 254 last. In ROM, writebyte leaves the 83 in place, while writebyterange does change the byte
  // to 65. The address 0xFFFF0001 reads the same byte as 0xFF0001.
  EXPECT_EQ(Console(),
            "66 16706 66\n"
            "-2 4294967294 -1\n"
            "4 255 254\n"
            "true true false\n"
            "83\n"
            "1 65\n"
            "script finished running\n");
}

TEST_F(Machine, AWriteHookSeesTheGamesWriteAndItsOwn) {
  Run(R"(
    seen = {}
    memory.registerwrite(0xFF0001, function(a, s) seen[#seen + 1] = string.format('%X/%d=%d', a, s, memory.readbyte(a)) end)
    memory.writebyte(0xFF0000, 9)
    emu.frameadvance()
    print(seen[1], #seen > 100)
    memory.writebyte(0xFF0001, 7)
    print(seen[#seen])
  )");
  // The script's own write of 9 goes to 0xFF0000, outside the hook, so the first entry is the
  // game's store of 9 + 1. The callback reads 10 and not the old byte, which shows that it runs
  // after the value has reached memory. The later 7 shows that writes made by the script fire the
  // hook as well.
  EXPECT_EQ(Console(),
            "FF0001/1=10 true\n"
            "FF0001/1=7\n"
            "script returned but is still running registered functions\n");
}

TEST_F(Machine, HooksFireOnlyInTheirRangeAndTheCpuListensOnlyWhileOneExists) {
  EXPECT_FALSE(Main68kHooks.Active);
  Run(R"(
    hits = 0
    memory.registerexec(0x216, function(a, s) hits = hits + 1 last = string.format('%X %d %X', a, s, memory.getregister('pc')) end)
    memory.registerread(0xFF8000, 4, function() far = true end)
    emu.frameadvance()
    print(hits > 100, last, far)
    memory.registerexec(0x216, nil)
    local before = hits
    emu.frameadvance()
    print(hits == before)
  )");
  // The exec callback gets the hooked address and a size of 2, and the pc it reads is still that
  // address. Nothing touches 0xFF8000 to 0xFF8003, so far stays nil. Registering nil at 0x216
  // removes that hook, so hits no longer grows in the second frame.
  EXPECT_EQ(Console(),
            "true 216 2 216 nil\n"
            "true\n"
            "script returned but is still running registered functions\n");
  EXPECT_TRUE(Main68kHooks.Active);  // the read hook is still there
  // Stopping the script takes away its last hook, and the flag must fall with it, or the processor
  // would go on checking for hooks that are gone.
  LuaStopScript(lastId);
  EXPECT_FALSE(Main68kHooks.Active);
  EXPECT_FALSE(Z80Hooks.Active);
}

TEST_F(Machine, Z80ExecutionHooksSeeItsInstructions) {
  // The program is six bytes: the store at 0 to 2, the increment at 3 and the jump at 4. The
  // jump's offset 0xFA is -6, counted from address 6, so it goes back to 0. The hook at 3
  // therefore fires and the one at 0x10 does not. The 68000 sees the Z80's 1000h at 0xA01000.
  Run(R"(
    -- ld (1000h),a / inc a / jr back
    memory.writebyterange(0xA00000, {0x32, 0x00, 0x10, 0x3C, 0x18, 0xFA})
    memory.registerexec(0x0003, 1, 'z80', function(a, s) ex = string.format('%X %d', a, s) end)
    memory.registerexec(0x0010, 'z80', function() never = true end)
    for i = 1, 2 do emu.frameadvance() end
    print(ex, never, memory.readbyte(0xA01000) > 0)
  )");
  EXPECT_EQ(Console(), "3 1 nil true\nscript returned but is still running registered functions\n");
  EXPECT_TRUE(Z80Hooks.Active);
}

TEST_F(Machine, RegistersByName) {
  // D0 may be caught before or after the game's increment, depending on where the frame ends, so
  // both 0x10 and 0x11 are accepted. Names work in either case and with a main. or m68k. prefix,
  // while unknown ones such as pc2 give nil instead of an error. An sr of at least 0x2000 fits a
  // 68000 in supervisor mode.
  Run(R"(
    memory.writebyte(0xFF0000, 0x10)
    emu.frameadvance()
    local d0 = memory.getregister('d0') % 256
    print(d0 == 0x10 or d0 == 0x11, memory.getregister('main.D0') == memory.getregister('m68k.d0'))
    print(memory.getregister('a7') >= 0, memory.getregister('sr') >= 0x2000, memory.getregister('pc2'), memory.getregister('z80.a'))
    memory.setregister('d3', 0x12345678) print(string.format('%X', memory.getregister('D3')))
    print(type(memory.getregister('sub.pc')))
  )");
  EXPECT_EQ(Console(), "true true\ntrue true nil nil\n12345678\nnumber\nscript finished running\n");
}

TEST_F(Machine, FrameFunctionsRefuseToRunInsideAFrame) {
  Run(R"(
    emu.registerbefore(function() emu.frameadvance() emu.emulateframe() inside = emu.atframeboundary() end)
    emu.frameadvance()
    print(inside)
  )");
  // A refused call prints its message and returns; it raises no error. That is why both messages
  // appear and the callback still gets to set inside.
  EXPECT_EQ(Console(),
            "cannot call kivo.frameadvance() inside an emulation frame.\n"
            "cannot call kivo.emulateframe() inside an emulation frame.\n"
            "false\n"
            "script returned but is still running registered functions\n");
}

TEST_F(Machine, ThreeFrameRunnersCountFramesAndOnlyTheInvisibleOneSkipsCallbacks) {
  Run(R"(
    after = 0
    emu.registerafter(function() after = after + 1 end)
    local f = emu.framecount()
    emu.emulateframe() emu.emulateframefast() emu.emulateframeinvisible()
    print(emu.framecount() - f, after)
    emu.speedmode('maximum') emu.frameadvance() print(after)
  )");
  // All three calls move the frame counter, but after reaches only 2 because the invisible frame
  // does not call the callback. At maximum speed emu.frameadvance() leaves it out too, so the
  // second print still shows 2.
  EXPECT_EQ(Console(), "3 2\n2\nscript returned but is still running registered functions\n");
}

TEST_F(Machine, StopWhileWaitingInFrameAdvance) {
  int pumps = 0;
  // Run() does not come back while the script loops, so the stop has to come from inside the pump,
  // which is called while the script waits.
  platform.OnPump = [&] {
    if (++pumps == 5) LuaStopScript(lastId);
  };
  Run("emu.registerexit(function() print('bye') end) while true do emu.frameadvance() end", "wait.lua");
  EXPECT_FALSE(Started());
  // The stop surfaces as an error at the script's current line, and the exit callback runs after
  // that message, so bye comes last.
  EXPECT_NE(Console().find("wait.lua:1: script terminated\n"), std::string::npos) << Console();
  EXPECT_NE(Console().find("script terminated\nbye\n"), std::string::npos) << Console();
  ASSERT_FALSE(stops.empty());
  EXPECT_FALSE(stops.back().second);
}

TEST_F(Machine, RunWhileWaitingRestartsFromTheTop) {
  const std::string file = lua_test::WriteScript("again.lua", "print('start') while true do emu.frameadvance() end").string();
  std::string out;
  LuaCreateContext(4242, [&](int, const std::string& t) { out += t; });
  int pumps = 0;
  // The pump runs inside the LuaRunScript call below. A request made there does not start a second
  // run on top of the first: the waiting script is terminated, then the file starts again. Pump 20
  // ends the second run.
  platform.OnPump = [&] {
    ++pumps;
    if (pumps == 3) {
      LuaRunScript(4242, file);
      LuaRunScript(4242, file);  // the second request only replaces the first
    }
    if (pumps == 20) LuaStopScript(4242);
  };
  LuaRunScript(4242, file);
  // Two starts and two terminations, not three, show that the two requests at pump 3 led to one
  // restart. This context's print function receives CR LF line ends, whereas the fixture's
  // Console() is compared with bare line feeds.
  EXPECT_EQ(out, "start\r\n" + file + ":1: script terminated\r\nstart\r\n" + file + ":1: script terminated\r\n");
  EXPECT_FALSE(LuaFindContext(4242)->Started);
  // The print function refers to the local string out, so the context has to go before out does.
  LuaDestroyContext(4242);
}

TEST_F(Machine, AnEndlessLoopIsMarkedBusyAndCanBeStopped) {
  // The loop never calls the emulator: only the count hook reaches it.
  ScriptWindow w;
  w.Id = 7777;
  w.File = w.Title = "loop.lua";
  // The window must be listed under the same id as the context, because the busy mark is looked
  // for in the title of the window with that id.
  ScriptWindows.push_back(w);
  bool sawBusy = false;
  // The stop is sent only once the mark has been seen. If the title never showed it, the loop
  // would not end and the test would hang instead of failing.
  platform.OnPump = [&] {
    if (ScriptWindowById(7777)->Title.find("<BUSY>") != std::string::npos) {
      sawBusy = true;
      LuaStopScript(7777);
    }
  };
  InstallScriptHost();
  LuaCreateContext(7777, [](int, const std::string&) {}, nullptr, [](int, bool) {});
  std::string out;
  // The print function given at creation throws its text away; this one replaces it so that the
  // termination message can be checked.
  LuaFindContext(7777)->Print = [&](int, const std::string& t) { out += t; };
  LuaRunScript(7777, lua_test::WriteScript("loop.lua", "local n = 0\nwhile true do n = n + 1 end").string());
  EXPECT_TRUE(sawBusy);
  EXPECT_NE(out.find("loop.lua:2: script terminated"), std::string::npos) << out;
  // The mark has to be gone again once the script has ended.
  EXPECT_EQ(ScriptWindowById(7777)->Title, "loop.lua");
  LuaDestroyContext(7777);
  // The window list is global, so the entry is removed before other tests run.
  ScriptWindows.clear();
}

TEST_F(Machine, AnErrorInACallbackStopsOnlyThatScript) {
  int a = Run("emu.registerafter(function() error('bad callback') end)", "a.lua");
  int b = Run("n = 0 emu.registerafter(function() n = n + 1 end)", "b.lua");
  // The callbacks are called directly, without running a frame. The error ends a.lua during this
  // call, while b.lua has to stay started.
  LuaCallRegistered(CALL_AFTEREMULATION);
  EXPECT_FALSE(Started(a));
  EXPECT_TRUE(Started(b));
  EXPECT_NE(Console(a).find("a.lua:1: bad callback\n"), std::string::npos) << Console(a);
}

TEST_F(Machine, StateDataGoesToTheSaveCallbackAndBack) {
  // The exit callback does nothing by itself. It keeps the script started after its top level
  // returns, so that its Lua state can be used below.
  int id = Run(R"(
    function save(slot) return slot, 'x', {1, 2} end
    function load(slot, a, b) got = tostring(slot) .. ' ' .. tostring(a) .. ' ' .. tostring(b) end
    emu.registerexit(function() end)
  )", "keep.lua");
  // The two functions are placed by hand in the registry under the names from which the save and
  // load calls fetch them.
  lua_State* L = LuaFindContext(id)->L;
  lua_getglobal(L, "save");
  lua_setfield(L, LUA_REGISTRYINDEX, "CALL_BEFORESAVE");
  lua_getglobal(L, "load");
  lua_setfield(L, LUA_REGISTRYINDEX, "CALL_AFTERLOAD");
  LuaSaveChunkList chunks;
  LuaCallBeforeSave(3, chunks);
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(chunks[0].Key, LuaCrc32("keep.lua"));
  // After the two header bytes come 21 03 for the slot, 04 'x' 00 for the string, and 41 02 for an
  // array of two elements, 1 and 2.
  EXPECT_EQ(chunks[0].Data, (std::vector<uint8_t>{0x09, 0x01, 0x21, 0x03, 0x04, 'x', 0x00, 0x41, 0x02, 0x21, 0x01,
                                                  0x21, 0x02}));
  // Two declared values after the slot: the third saved value is left out.
  LuaCallAfterLoad(-1, chunks);
  // The -1 is the slot passed to the load call. The saved values follow it, so a is the saved slot
  // 3 and b is 'x'.
  lua_getglobal(L, "got");
  EXPECT_STREQ(lua_tostring(L, -1), "-1 3 x");
  lua_pop(L, 1);
  // No chunk of its key: the slot alone.
  LuaCallAfterLoad(5, {});
  lua_getglobal(L, "got");
  EXPECT_STREQ(lua_tostring(L, -1), "5 nil nil");
  lua_pop(L, 1);
}

TEST_F(Machine, PersistedGlobalsComeBackUnlessTheirDefaultChanged) {
  // File names are appended directly to SavePath, so it needs the closing slash. It is global and
  // is cleared at the end.
  SavePath = lua_test::TempDir().string() + "/";
  // score has a default, while 'name' is only listed and starts as nil. Run 1 prints 0 and nil and
  // leaves 5 and kim; run 2 prints those and leaves 10; run 3 has the default 1, so the saved 10
  // is dropped but kim is kept.
  const std::string body = "emu.persistglobalvariables({score = %s, 'name'}) print(score, name) score = score + 5 name = 'kim'";
  char src[256];
  // The second run gets the first run's values; the third changes the
  // default of score, whose saved value is then dropped.
  const char* expected[3] = {"0 nil\n", "5 kim\n", "1 kim\n"};
  const char* defaults[3] = {"0", "0", "1"};
  for (int i = 0; i < 3; ++i) {
    std::snprintf(src, sizeof src, body.c_str(), defaults[i]);
    Run(src, "persist.lua");
    EXPECT_EQ(Console(), std::string(expected[i]) + "script finished running\n") << i;
  }
  EXPECT_TRUE(std::filesystem::exists(SavePath + "d.persist.lua.luasav"));
  EXPECT_TRUE(std::filesystem::exists(SavePath + "e.persist.lua.luasav"));
  Run("print(pcall(emu.persistglobalvariables, {[true] = 1}))");
  EXPECT_NE(Console().find("'boolean' = 'number' entries are not allowed"), std::string::npos) << Console();
  SavePath.clear();
}

TEST_F(Machine, HookRangesGroupTheHookedAddresses) {
  LuaHookRangeSet s;
  // The input is unsorted and holds a duplicate. Ends are exclusive: the exact ranges are 0xFF0000
  // to 0xFF0002, merged from two neighbours, and 0xFF2000 to 0xFF2001, while the bound spans both.
  LuaHookRangeSetBuild(s, {0xFF2000, 0xFF0000, 0xFF0001, 0xFF0001});
  ASSERT_EQ(s.Bound.size(), 1u);
  EXPECT_EQ(s.Bound[0].First, 0xFF0000u);
  EXPECT_EQ(s.Bound[0].End, 0xFF2001u);
  ASSERT_EQ(s.Coarse.size(), 2u);
  ASSERT_EQ(s.Exact.size(), 2u);
  EXPECT_EQ(s.Exact[0].End, 0xFF0002u);
  LuaHookRangeSetBuild(s, {0xFFFFFFFFu});
  // The exclusive end after the last 32-bit address does not fit in 32 bits and must not wrap to
  // 0, or the range would be empty.
  EXPECT_EQ(s.Exact[0].End, 0x100000000ull);
}

TEST_F(Machine, HookSizesAndMirrorsReachTheRightAddresses) {
  Run(R"(
    calls = {}
    memory.registerwrite(0xFF1000, -4, function(a, s) calls[#calls + 1] = string.format('%X/%d', a, s) end)
    memory.registerwrite(0xE01000, function() mirror = true end)
    memory.writelong(0xFF0FFC, 1)
    memory.writebyte(0xFF0FFF, 1)
    memory.writebyte(0xFF1000, 1)
    print(table.concat(calls, ' '), mirror)
  )");
  // The length -4 covers 0xFF0FFC to 0xFF0FFF, so the write at 0xFF1000 falls just outside. The
  // long is reported once with size 4, not as four bytes. 0xE01000 names the same work RAM byte as
  // 0xFF1000, but a hook there does not fire for a write through the other address.
  EXPECT_EQ(Console(), "FF0FFC/4 FF0FFF/1 nil\nscript returned but is still running registered functions\n");
}

TEST_F(Machine, AHomebrewGameRunsUnderAScript) {
  KIVO_REQUIRE_DATA("roms");
  auto roms = kivo_test::DataFiles("roms", {".bin"});
  ASSERT_FALSE(roms.empty());
  std::string error;
  ASSERT_TRUE(lua_test::StartRom(roms.front(), error)) << error;
  Run(R"(
    local changes, last = 0, memory.readbyterange(0xFF0000, 256)
    for i = 1, 120 do
      emu.frameadvance()
      local now = memory.readbyterange(0xFF0000, 256)
      for k = 1, 256 do if now[k] ~= last[k] then changes = changes + 1 end end
      last = now
    end
    print(emu.framecount() >= 120, changes > 0, memory.getregister('pc') < 0x1000000, emu.emulating())
  )");
  EXPECT_EQ(Console(), "true true true true\nscript finished running\n") << roms.front();
}

// A script's drawing and an on-screen message over a game's picture that
// stays the same: the next frame shows the picture alone, with reused lines
// writing only part of their frame rows (VdpShortcuts.KeptFrameRows) as
// without; every frame buffer after a frame the same both ways.
TEST_F(Machine, DrawingOverAStillPictureLeavesWithTheNextFrame) {
  KIVO_REQUIRE_DATA("roms");
  auto roms = kivo_test::DataFiles("roms", {".bin"});
  ASSERT_FALSE(roms.empty());
  // Each run starts the ROM afresh, so both see the same frames and differ only in the shortcut.
  // The hash covers the whole buffer, borders included.
  auto run = [&](bool keptRows) {
    std::string error;
    EXPECT_TRUE(lua_test::StartRom(roms.front(), error)) << error;
    VdpShortcuts.KeptFrameRows = keptRows;
    std::vector<uint64_t> hashes;
    for (int f = 0; f < 100; ++f) {
      FrameRender();
      uint64_t h = 1469598103934665603ull;
      const auto* b = reinterpret_cast<const uint8_t*>(FrameBuffer32);
      for (size_t i = 0; i < sizeof FrameBuffer32; ++i) h = (h ^ b[i]) * 1099511628211ull;
      hashes.push_back(h);
      // Drawing happens after the frame's hash is taken, so it lands in the finished buffer. A box
      // drawn after frame 60 that was not cleared away would show up in the hash of frame 61.
      if (f == 60) OverlayDrawBox(4, 4, 300, 200, OverlayColour(0xFF0000FF), OverlayColour(0x00FF00FF));
      if (f == 70) OverlayDrawText(10, 50, "over the picture", OverlayColour(0xFFFFFFFF), OverlayColour(0x000000FF));
      if (f == 80) {
        std::string text = "A MESSAGE";
        DrawOsdText(text, 20, 120, 0);
      }
      if (f == 90) OverlaySetRgb(100, 100, 255, 0, 255);
    }
    // The shortcuts are global, so their defaults are put back.
    VdpShortcuts = VdpShortcutsRecord{};
    return hashes;
  };
  const std::vector<uint64_t> whole = run(false);
  const uint64_t before = VdpLineCacheCounts.RowsKept;
  const std::vector<uint64_t> kept = run(true);
  // More than 4480 rows, twenty pictures of 224 lines, must have been kept. Otherwise the
  // comparison below could pass without the shortcut having been used.
  EXPECT_GT(VdpLineCacheCounts.RowsKept - before, 224u * 20) << roms.front();
  EXPECT_EQ(whole, kept);
}

}  // namespace
