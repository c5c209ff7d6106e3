// The script libraries on a running cartridge: gui drawing and colours,
// argument errors, deferred drawing, the joypad override, input.get with
// made-up devices, savestate objects and slots, the movie library without a
// movie, and the vdp, tile, palette and sound libraries against the chips.
#include <gtest/gtest.h>

#include <cstring>

#include "host/input.h"
#include "host/pads.h"
#include "host/present.h"
#include "host/update.h"
#include "lua/host.h"
#include "lua/overlay.h"
#include "rerecord/rerecord.h"
#include "script_fixture.h"
#include "sound/ym2612.h"
#include "tools/vdp_access.h"
#include "video/vdp/color_tables.h"
#include "video/vdp/vdp.h"
#include "frontend/movie_dialogs.h"
#include "host/command_ids.h"

namespace {

using lua_test::ScriptTest;

// Runs short Lua scripts against a running cartridge and compares the text they print with the
// expected console output, whose last line also tells how the script ended. Where printing isn't
// enough, a test prepares or checks the emulator's side itself: video memory, sound registers, the
// input backend, the movie commands or another script's Lua state. These are globals shared by the
// tests, so the fixture resets the pads and the script input functions, and small guard objects
// put the folder paths back.
constexpr const char* kStillRunning = "script returned but is still running registered functions\n";
// Stands last when the script's main chunk has ended and no registered function is left, for
// example after emu.registerbefore(nil). With one still registered, kStillRunning stands there
// instead.
constexpr const char* kFinished = "script finished running\n";

class Libraries : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    lua_test::StartCopyCartridge();
    ColorDepth32 = 1;
    PadResetState();
    InputUnpackPads(0xFFFFFFFF, 0xFFFFFFFF);  // every button released
  }
  void TearDown() override {
    ScriptTest::TearDown();
    PadResetState();
    // Drops the CursorPosition and Prompt functions that tests install, so that none of them
    // answers in a later test.
    LuaInput = {};
  }
};

TEST_F(Libraries, ColourFormsParseAsDocumented) {
  Run(R"(
    local cases = {0x11223344, '#FF000080', '#FF0000', '#FFF', '#', 'Red', 'GREY', 'nothing',
                   {255, 0, 0}, {blue = 255}, {r = 255, a = 128}, {red = 255, alpha = 128}, {300, -4, '7'},
                   print, true}
    for i, c in ipairs(cases) do print(gui.parsecolor(c)) end
    local r, g, b, a = gui.parsecolor('rand')
    print(a, r >= 0 and r <= 255 and g >= 0 and g <= 255 and b >= 0 and b <= 255)
  )");
  // A plain number is read as red, green, blue, alpha from the top byte down. A short '#' string
  // is filled up with zeros on the right, so '#FFF' is FF, F0, 00 and not white, and a missing
  // alpha counts as 255. Table entries are clamped to 0 to 255 and may be numeric strings, so
  // {300, -4, '7'} gives 255 0 7. An unknown name or a value of another type gives four zeros
  // instead of an error.
  EXPECT_EQ(Console(),
            "17 34 51 68\n"
            "255 0 0 128\n"
            "255 0 0 255\n"
            "255 240 0 255\n"
            "0 0 0 255\n"
            "255 0 0 255\n"
            "127 127 127 255\n"
            "0 0 0 0\n"
            "255 0 0 255\n"
            "0 0 255 255\n"
            "255 0 0 128\n"
            "255 0 0 128\n"
            "255 0 7 255\n"
            "0 0 0 0\n"
            "0 0 0 0\n"
            "255 true\n" +
                std::string(kFinished));
}

TEST_F(Libraries, DrawingInTheGuiCallbackLandsOnTheFrameAndOpacityScalesAlpha) {
  // The global 'done' limits the drawing and printing to one call of the callback, so further
  // calls can't add lines to the console.
  Run(R"(
    gui.register(function()
      if done then return end
      done = true
      gui.box(0, 0, 40, 20, 'black', 'black')
      gui.pixel(2, 2, 'red')
      gui.opacity(0.5)
      gui.pixel(3, 2, 'white')
      gui.opacity(1)
      gui.line(5, 5, 8, 6, '#00FF00')
      gui.text(10, 10, 'Hi', 'white', 'clear')
      print(gui.getpixel(2, 2))
      print(gui.getpixel(3, 2))
      print(gui.getpixel(500, 500) ~= nil)
      local function px(x, y) return table.concat({gui.getpixel(x, y)}, ',') end
      print(px(8, 6), px(7, 6), px(6, 5), px(6, 6))
    end)
    emu.frameadvance()
  )");
  // White at opacity 0.5 over the black box gives 128 in each channel. The line from (5, 5) to (8,
  // 6) steps down halfway: (6, 5), (7, 6) and (8, 6) are green while (6, 6) keeps the black of the
  // box. A position far outside the picture still returns a value, not nil.
  EXPECT_EQ(Console(), "255 0 0\n128 128 128\ntrue\n0,255,0 0,255,0 0,255,0 0,0,0\n" + std::string(kStillRunning));
}

TEST_F(Libraries, DrawingFromTheMainChunkWaitsForTheNextRenderedFrame) {
  Run(R"(
    emu.frameadvance()
    gui.box(100, 100, 110, 110, 'red', 'red')
    print(gui.getpixel(105, 105))
    emu.frameadvance()
    print(gui.getpixel(105, 105))
    emu.speedmode('maximum')
    gui.register(function() gui.box(120, 100, 130, 110, 'blue', 'blue') end)
    emu.frameadvance()
    emu.speedmode('normal')
    print(gui.getpixel(125, 105))
  )");
  const std::string c = Console();
  ASSERT_EQ(c.substr(c.size() - std::strlen(kStillRunning)), kStillRunning);
  const std::string lines = c.substr(0, c.size() - std::strlen(kStillRunning));
  const size_t first = lines.find('\n');
  // The first getpixel sees whatever the game shows at that place, so it can only be checked for
  // not being the box's red. The second one, a frame later, must be exactly red.
  EXPECT_NE(lines.substr(0, first), "255 0 0");  // not yet drawn
  EXPECT_NE(lines.find("\n255 0 0\n"), std::string::npos) << lines;
  EXPECT_EQ(lines.find("0 0 255"), std::string::npos) << lines;  // nothing drawn at maximum speed
}

TEST_F(Libraries, BoxFunctionsTransformTheInsideAndStrengthenTheOutline) {
  // The box function receives 64 64 64 and adds 16 to red, which gives 80 inside. On the outline
  // red rises by 64 to 128, four times that step, while the unchanged green and blue stay at 64.
  // Inside and outline have the same source colour, so the single call serves both.
  Run(R"(
    gui.register(function()
      if done then return end
      done = true
      gui.box(0, 0, 20, 20, 'black', 'black')
      gui.box(0, 0, 10, 10, '#404040', '#404040')
      calls = 0
      gui.box(0, 0, 10, 10, function(r, g, b) calls = calls + 1 return r + 16, g, b end)
      print(calls, gui.getpixel(5, 5))
      print(gui.getpixel(0, 5))
    end)
    emu.frameadvance()
  )");
  // One call per distinct colour: the inside is flat, the outline too.
  EXPECT_EQ(Console(), "1 80 64 64\n128 64 64\n" + std::string(kStillRunning));
}

// Code is run as a whole script. Message needs to appear only somewhere in the console text, so
// the script position printed around it doesn't matter.
struct BadCall {
  const char* Code;
  const char* Message;
};
class BadArguments : public Libraries, public ::testing::WithParamInterface<BadCall> {};

TEST_P(BadArguments, RaiseErrorsNamingTheFunction) {
  Run(GetParam().Code);
  const std::string c = Console();
  EXPECT_NE(c.find(GetParam().Message), std::string::npos) << c;
  ASSERT_FALSE(stops.empty());
  // The error has to end the script as well as print its message: the latest recorded stop must
  // carry false.
  EXPECT_FALSE(stops.back().second);
}

// The doubled backslashes leave the escapes to Lua. The C string therefore holds no zero byte that
// would cut it short, while the Lua string does contain the zeros. The savestate.save case needs
// its emu.frameadvance(), because the error is raised inside the callback that the frame runs.
INSTANTIATE_TEST_SUITE_P(
    Libraries, BadArguments,
    ::testing::Values(BadCall{"gui.pixel('a', 1)", "bad argument #1 to 'pixel'"},
                      BadCall{"gui.line(1, 2, 3)", "bad argument #4 to 'line'"},
                      BadCall{"gui.text(1, 2)", "bad argument #3 to 'text'"},
                      BadCall{"gui.gdoverlay(1, 2, {})", "string expected, got table"},
                      BadCall{"gui.gdoverlay('\\255\\254\\0\\9\\0\\9\\1')", "not a GD truecolour image"},
                      BadCall{"joypad.get(3)", "controller number must be 1, 2, '1B', or '1C'"},
                      BadCall{"joypad.get('x')", "bad argument #1 to 'get'"},
                      BadCall{"joypad.set(1, 5)", "table expected, got number"},
                      BadCall{"savestate.load(savestate.create())",
                              "attempted to load an anonymous savestate before saving it"},
                      BadCall{"movie.replay()", "it is invalid to call movie.replay when no movie open."},
                      BadCall{"emu.registerbefore(function() savestate.save(savestate.create()) end) "
                              "emu.frameadvance()",
                              "cannot call savestate.save() inside an emulation frame."},
                      BadCall{"vdp.readcell('x')", "bad argument #1 to 'readcell'"},
                      BadCall{"gui.opacity()", "bad argument #1 to 'opacity'"}));

TEST_F(Libraries, JoypadReadsControllersAndSetOverridesTheComingFrame) {
  Run(R"(
    local n = 0 for k in pairs(joypad.get()) do n = n + 1 end
    local m = 0 for k in pairs(joypad.get('1b')) do m = m + 1 end
    print(n, m, joypad.get(2).start, next(joypad.getdown(1)))
    emu.registerbefore(function() joypad.set({A = true, B = false, nothing = true}) end)
    emu.frameadvance()
    local t = joypad.get()
    print(t.A, t.B, t.C, joypad.getdown().A, joypad.getup().A)
    emu.registerbefore(nil)
    joypad.set(2, {start = true, up = true})
    joypad.set(2, {up = false})
    emu.frameadvance()
    local p = joypad.get(2)
    print(p.start, p.up)
  )");
  // joypad.get lists released buttons as false, 12 for the default controller and 8 for '1b',
  // while getdown and getup list just the buttons in their state, so the others read nil. The
  // unknown name 'nothing' is ignored. Two joypad.set calls before the same frame are merged: the
  // second one changes 'up' and leaves 'start' pressed.
  EXPECT_EQ(Console(), "12 8 false nil\ntrue false false true nil\ntrue false\n" + std::string(kFinished));
}

struct FakeKeys : InputBackend {
  uint8_t Vks[256] = {};
  bool Open(bool) override { return true; }
  void Close() override {}
  int JoystickCount() override { return 0; }
  bool Pump() override { return true; }
  // Only vks carries the injected keys; keys is cleared, so what input.get reports as pressed in
  // the test comes from Vks alone.
  bool ReadKeyboard(uint8_t keys[256], uint8_t vks[256]) override {
    std::memset(keys, 0, 256);
    std::memcpy(vks, Vks, 256);
    return true;
  }
  bool ReadJoystick(int, JoystickState&) override { return false; }
  void DiscardPendingPresses() override {}
  void Idle() override {}
  void Message(const char*, const char*) override {}
};

// Kept at namespace scope because the CursorPosition function below captures nothing and still has
// to read them.
int cursorX, cursorY;

TEST_F(Libraries, InputGetReportsInjectedKeysAndTheMouseInPictureCoordinates) {
  FakeKeys keys;
  InputBackend* saved = InputHost;
  InputHost = &keys;
  // Codes 1, 112 and 13 come back as leftclick, F1 and enter. Code 255 is set too but must not
  // appear among the names. The script sorts by byte value, which puts the upper-case names first.
  keys.Vks[1] = keys.Vks[static_cast<size_t>('A')] = keys.Vks[112] = keys.Vks[13] = keys.Vks[255] = 1;
  LuaInput.CursorPosition = [](int& x, int& y) {
    x = cursorX, y = cursorY;
    return true;
  };
  // The fixture's draw area is 320 x 240: the picture's rectangle there.
  Rect dst, src;
  // The cursor is placed on the top left corner of the picture's rectangle, wherever that lies in
  // the draw area, so the script must read 0 0.
  DdrawComputeRects(320, 240, dst, src);
  cursorX = dst.Left, cursorY = dst.Top;
  Run(R"(
    local t = input.get()
    local names = {}
    for k, v in pairs(t) do if v == true then names[#names + 1] = k end end
    table.sort(names)
    print(table.concat(names, ' '), t.xmouse, t.ymouse)
  )");
  // keys is a local object, so InputHost must not point to it once the test returns.
  InputHost = saved;
  EXPECT_EQ(Console(), "A F1 enter leftclick 0 0\n" + std::string(kFinished));
}

TEST_F(Libraries, PromptAndPopupGoThroughThePlatform) {
  LuaInput.Prompt = [](int, const std::string& message, const std::string& initial, int maxLength,
                       std::string& answer) {
    if (message == "cancel") return false;
    // The answer carries the length limit in it, which shows the limit passed on, and is longer
    // than 5 characters. 'AB', 5 and the X's make AB5XXXXXXXXXXXX, which the library cuts to
    // AB5XX. Without arguments the limit is 100, and the 15 characters pass uncut.
    answer = initial + std::to_string(maxLength) + "XXXXXXXXXXXX";
    return true;
  };
  Run(R"(
    print(input.prompt('cancel'))
    print(input.prompt('ok', 'AB', 5))
    print(input.prompt())
    print(gui.popup('hello'), input.popup('sure?'), gui.popup('x', 'yesnocancel', 'bogus'))
  )");
  // The fixture's message box answers OK.
  EXPECT_EQ(Console(), "nil\nAB5XX\n100XXXXXXXXXXXX\nok ok ok\n" + std::string(kFinished));
}

// The bot of the tool-assisted runs: try two inputs from one anonymous state
// and keep the better one.
TEST_F(Libraries, AnonymousStatesLetABotKeepTheBetterOfTwoInputs) {
  Run(R"(
    -- The cartridge copies RAM byte 0 plus one to byte 1 every pass; the
    -- game reads nothing else, so the bot scores on a byte it writes itself
    -- each frame from the pad.
    local function play(buttons)
      for i = 1, 60 do
        joypad.set(buttons)
        emu.frameadvance()
        local t = joypad.get()
        if t.A then memory.writebyte(0xFF0000, (memory.readbyte(0xFF0000) + 1) % 256) end
        if t.right then memory.writebyte(0xFF0000, (memory.readbyte(0xFF0000) + 2) % 256) end
      end
      local sum = 0
      for a = 0xFF0000, 0xFF00FF do sum = (sum * 31 + memory.readbyte(a)) % 1000000007 end
      return memory.readbyte(0xFF0001), sum, emu.framecount()
    end
    local start = savestate.create()
    savestate.save(start)
    local s1, c1, f1 = play({A = true})
    savestate.load(start)
    local s2, c2, f2 = play({right = true})
    local best = s1 >= s2 and {A = true} or {right = true}
    local bestSum = s1 >= s2 and c1 or c2
    savestate.load(start)
    local s3, c3, f3 = play(best)
    print(s1, s2, f1 == f2, f2 == f3, c3 == bestSum, c1 ~= c2)
  )");
  // The score is RAM byte 1, which lags one write behind because the script writes byte 0 after
  // the frame has run. With A it is 59 + 1 = 60, with right 2 * 59 + 1 = 119, so the third run
  // repeats right. Loading the state also restores the frame count, so all three runs end on the
  // same frame, and the repeated run must give the same checksum.
  EXPECT_EQ(Console(), "60 119 true true true true\n" + std::string(kFinished));
}

TEST_F(Libraries, SlotStatesRunTheScriptsDataCallbacks) {
  // The slot files go to a folder of the test's own.
  struct KeepPath {
    // Taken when keep is constructed, before SavePath changes below; the destructor puts it back
    // however the test ends.
    std::string saved = SavePath;
    ~KeepPath() { SavePath = saved; }
  } keep;
  SavePath = lua_test::TempDir().string() + "/";
  Run(R"(
    savestate.registersave(function(slot) return 'kept', slot end, 'shared key')
    savestate.registerload(function(slot, a, b) loaded = tostring(slot) .. ' ' .. tostring(a) .. ' ' .. tostring(b) end)
    savestate.save(4, 'quiet')
    print(savestate.loadscriptdata(4))
    memory.writebyte(0xFF0010, 0x55)
    savestate.load(4, 'quiet')
    print(loaded, memory.readbyte(0xFF0010), savestate.create(3), type(savestate.create()))
  )");
  // The values returned by the save callback come back from loadscriptdata and reach the load
  // callback after the slot number. The byte reads 0 again because 0x55 was written after the
  // save. savestate.create(3) returns the slot number itself, and without an argument it returns
  // an object.
  EXPECT_EQ(Console(), "kept 4\n4 kept 4 0 3 userdata\n" + std::string(kStillRunning));
  EXPECT_EQ(StateSlot, 4);
}

TEST_F(Libraries, MovieLibraryWithoutAMovie) {
  // movie.stop() must pass quietly with no movie open, unlike movie.replay(), which raises an
  // error. An error here would keep the script from finishing normally.
  Run(R"(
    print(movie.active(), movie.playing(), movie.recording(), movie.mode(), movie.length(), movie.name())
    print(movie.rerecordcount(), movie.rerecordcounting(), movie.readonly(), movie.framecount() == emu.framecount())
    movie.rerecordcounting(false)
    movie.setreadonly(true)
    print(movie.rerecordcounting())
    movie.stop()
  )");
  EXPECT_EQ(Console(), "false false false nil 0 \n0 true false true\nfalse\n" + std::string(kFinished));
}

// The movies' start states go beside them, not into the current folder.
struct KeepMoviePath {
  explicit KeepMoviePath(const std::filesystem::path& folder) { MoviePath = folder.string() + "/"; }
  ~KeepMoviePath() { MoviePath = saved; }
  // Member initialisers run before the constructor's body, so this holds the old path even though
  // it is declared below the constructor.
  std::string saved = MoviePath;
};

// Record New Movie with its dialog answered: the movie file, the author
// "script", from now or from power-on. The command's result.
int RecordNewMovie(const std::string& movie, bool fromNow) {
  // Static, so that the hook, which captures nothing, can reach it. It outlives the call, and
  // therefore each call starts by resetting it to a fresh model.
  static RecordMovieDialogModel request;
  request = RecordMovieDialogModel{};
  request.MovieFile = movie;
  request.Author = "script";
  request.FromNow = fromNow;
  RecordMovieDialogHook = [] { RecordMovieDialogOk(request); };
  const int recorded = MovieCommand(ID_RECORD_NEW_MOVIE);
  // Cleared so that a later record command isn't answered with this request.
  RecordMovieDialogHook = nullptr;
  return recorded;
}

// A movie recorded from the current state takes the script's input, and
// its playback gives the machine the same pads frame by frame.
TEST_F(Libraries, ScriptInputIsRecordedIntoAMovieAndPlayedBack) {
  const auto folder = lua_test::TempDir();
  const std::string movie = (folder / "script.kmv").string();
  KeepMoviePath keep(folder);
  const int recorded = RecordNewMovie(movie, true);
  ASSERT_EQ(recorded, 1);
  ASSERT_EQ(TheMovie.Status(), kMovieRecording);
  // The path goes into a Lua long string, where backslashes aren't escapes. The pattern presses A
  // on even frames, right on every third and start on frame 7. Playback runs without joypad.set,
  // so equal strings can only come from the movie: frame 6 shows r and A, frame 7 just s.
  Run("MOVIE = [[" + movie + R"(]]
    local function pressed()
      local t, s = joypad.get(), ''
      for _, b in ipairs({'up', 'down', 'left', 'right', 'A', 'B', 'C', 'start'}) do s = s .. (t[b] and b:sub(1, 1) or '.') end
      return s
    end
    local seen = {}
    for i = 1, 20 do
      joypad.set({A = i % 2 == 0, right = i % 3 == 0, start = i == 7})
      emu.frameadvance()
      seen[i] = pressed()
    end
    print(movie.length() >= 20)
    movie.stop()
    print(movie.active())
    movie.play(MOVIE)
    print(movie.playing(), movie.mode())
    local same = true
    for i = 1, 20 do
      emu.frameadvance()
      if pressed() ~= seen[i] then same = false print('frame', i, pressed(), seen[i]) end
    end
    print(same, seen[6], seen[7])
    movie.stop()
  )");
  EXPECT_EQ(Console(), "true\nfalse\ntrue playback\ntrue ...rA... .......s\n" + std::string(kFinished));
}

// Starting a movie from reset reloads the game. The scripts go on across
// that reload: the one that started the movie is neither stopped nor run
// again from the top, and the others keep their states.
TEST_F(Libraries, AMovieFromResetLeavesTheScriptsRunning) {
  const auto folder = lua_test::TempDir();
  const std::string movie = (folder / "reset.kmv").string();
  KeepMoviePath keep(folder);
  const int other = Run("emu.registerafter(function() n = (n or 0) + 1 end)", "other.lua");
  // The state's address is kept because a restarted script would get a new one. Together with the
  // count in n it tells a script that went on from one that was run again.
  lua_State* const otherState = LuaFindContext(other)->L;
  // The other script's count of frames: a new run would start it again.
  auto frames = [&] {
    // Before the first frame n is nil, which lua_tointeger turns into 0. The pop leaves the other
    // script's stack as it was.
    lua_getglobal(otherState, "n");
    const int v = static_cast<int>(lua_tointeger(otherState, -1));
    lua_pop(otherState, 1);
    return v;
  };
  Run("emu.frameadvance()", "one.lua");
  ASSERT_EQ(frames(), 1);
  // Recording from power-on keeps the running script too.
  const int recorded = RecordNewMovie(movie, false);
  ASSERT_EQ(recorded, 1);
  ASSERT_EQ(TheMovie.Status(), kMovieRecording);
  EXPECT_TRUE(Started(other));
  ASSERT_EQ(LuaFindContext(other)->L, otherState);
  // Starting the recording reloads the game but runs no frame for the scripts, so the count is
  // neither raised nor set back.
  EXPECT_EQ(frames(), 1);
  Run("for i = 1, 30 do emu.frameadvance() end", "record.lua");
  MovieCommand(ID_STOP_MOVIE);
  ASSERT_EQ(TheMovie.Status(), kMovieNone);

  // A second run from the top would find its mark and stop there.
  const std::string mark = (folder / "ran").string();
  Run("MOVIE, MARK = [[" + movie + "]], [[" + mark + R"(]]
    local f = io.open(MARK, 'r')
    if f then f:close() print('run again') return end
    io.open(MARK, 'w'):close()
    print('top')
    for i = 1, 5 do emu.frameadvance() end
    movie.play(MOVIE)
    print(movie.playing(), movie.mode(), emu.framecount())
    for i = 1, 3 do emu.frameadvance() end
    print(emu.framecount())
    movie.stop()
  )", "starter.lua");
  EXPECT_EQ(Console(), "top\ntrue playback 0\n3\n" + std::string(kFinished));
  EXPECT_TRUE(Started(other));
  ASSERT_EQ(LuaFindContext(other)->L, otherState);
  // One frame from one.lua, 30 while recording, 5 before the movie starts and 3 during playback
  // make 39. The emulator's own frame count went back to 0 at movie.play, but the script's count
  // did not.
  EXPECT_EQ(frames(), 39);
  EXPECT_EQ(LuaStopOnRomChange, 1);
}

TEST_F(Libraries, TilesAndPalettesEditTheirBytes) {
  Run(R"(
    local t = tile.new()
    print(tile.setpixel(t, 1, 1, 15), tile.rawdata(t)[1], tile.getpixel(t, 1, 1), tile.getpixel(t, 2, 8))
    print(tile.getpixel(t, 9, 1), tile.setpixel(t, 2, 1, 16), tile.rawdata(t)[1], tile.setpixel(t, 1, 1))
    print(tile.setpixel(t, 2, 1, 3), tile.rawdata(t)[1], tile.setpixel(t, 1, 1, nil), tile.rawdata(t)[1], tile.rawdata(5))
    local p = palette.new()
    print(pal.setcolor(p, 1, 'red'), palette.getcolor(p, 2), palette.getcolor(p, 17), palette.getcolor('x', 1))
    local c = palette.getcolor(p, 1)
    print(c.R, c.G, c.B, c.A)
    local raw = palette.rawdata(p)
    print(raw[1], raw[2], raw[3], raw[4])
    palette.setcolor(p, 2, {0, 255, 255})
    local d = pal.getcolor(p, 2)
    print(d.R, d.G, d.B, pal.setcolor(p, 2, 'clear'), pal.getcolor(p, 2))
  )");
  // The setters return 0 on success and -1 for a bad position, colour or object. The left pixel is
  // the high half of a byte: colour 15 gives 240, and 3 beside it gives 243. An omitted colour is
  // refused, while an explicit nil writes colour 0. Palette channels keep three bits, so 255 reads
  // back as 224, and red is stored as the bytes 0 and 14. A colour that was never set, or was set
  // to 'clear', reads as nil.
  EXPECT_EQ(Console(),
            "0 240 15 0\n"
            "-1 -1 240 -1\n"
            "0 243 0 3 -1\n"
            "0 nil -1 -1\n"
            "224 0 0 255\n"
            "0 14 nil nil\n"
            "0 224 224 0 nil\n" +
                std::string(kFinished));
}

TEST_F(Libraries, VdpCellsAndPalettesAgainstTheVdpMemories) {
  // Plane A at 0xC000 (64 x 32), the other tables high up.
  Vdp.Pat_ScrA_Adr = 0x30;
  // 64 x 32 entries of two bytes make 0x1000 bytes, so plane A ends at 0xCFFF and 0xD000 is the
  // first cell that may be written.
  Vdp.Scr_Size = 1;
  Vdp.Pat_ScrB_Adr = 0x07;  // (7 & 3) * 8192 = 0x6000
  Vdp.Pat_Win_Adr = 0x20;   // 0x8000
  Vdp.Spr_Att_Adr = 0x7C;   // 0xF800
  Vdp.H_Scr_Adr = 0x3D;     // 0xF400
  Vdp.Set3 = 0, Vdp.Set4 = 0;
  // Vram holds the two bytes of each word swapped, so the byte at address a is found at a ^ 1.
  for (int i = 0; i < 32; ++i) Vram[(0x1000 + i) ^ 1] = static_cast<uint8_t>(i);
  for (int i = 0; i < 64; ++i) CramVsram.Cram[i] = static_cast<uint16_t>(i * 2);
  Run(R"(
    local n, cells = vdp.readcell(0x1000)
    local raw = tile.rawdata(cells[1])
    print(n, raw[1], raw[2], raw[32], tile.getpixel(cells[1], 3, 1))
    print(vdp.writecell(0xC000, cells[1]), vdp.writecell(0xD000, cells[1]), vdp.writecell(0xD000, cells[1]))
    local k3, c3 = vdp.readcell(0xF800 - 64, 3)
    print(k3, #c3)
    print((vdp.readcell(0x1040, -2)))
    print(vdp.writecell(0xD000, {cells[1], cells[1], 5}), vdp.writecell(0xCFC0, {cells[1], cells[1], cells[1]}))
    local k, pals = vdp.readpalette(3, 5)
    print(k, palette.rawdata(pals[1])[2], palette.rawdata(pals[2])[2])
    local q = palette.new()
    palette.setcolor(q, 1, 'white')
    print(vdp.writepalette(q), vdp.writepalette(5, q), vdp.writepalette(3, {q, q, q}), vdp.writepalette(7))
  )");
  // Cells inside a table are refused: 0xC000 gives 0, and of the three cells from 0xCFC0 only the
  // one at 0xD000 is written. The read from 0xF7C0 gets two cells before the sprite table at
  // 0xF800. The list with a 5 in it ends there after two cells. Palettes 3 and 4 begin at colours
  // 32 and 48, hence 64 and 96. writepalette(7) returns nothing, so four calls print three
  // numbers.
  EXPECT_EQ(Console(),
            "1 0 1 31 0\n"
            "0 1 1\n"
            "2 2\n"
            "2\n"
            "2 1\n"
            "2 64 96\n"
            "1 0 3\n" +
                std::string(kFinished));
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(Vram[(0xD000 + i) ^ 1], i);
    EXPECT_EQ(Vram[(0xD020 + i) ^ 1], i);
    EXPECT_EQ(Vram[(0xC000 + i) ^ 1], 0) << "plane A untouched";
  }
  EXPECT_EQ(CramVsram.Cram[0], 0x0EEE);
  // The palette written here has only its first colour set; the unset ones leave the colour memory
  // as it was.
  EXPECT_EQ(CramVsram.Cram[1], 2);
  EXPECT_EQ(CramVsram.Cram[32], 0x0EEE);
  EXPECT_EQ(CramVsram.Cram[48], 0x0EEE);
}

TEST_F(Libraries, SoundGetReadsTheYm2612Registers) {
  // The script sees feedback as 9 minus the register's value: 7 reads as 2, and the 0 of channel 6
  // reads as 9.
  Ym2612Regs[0][0xB0] = 7 << 3 | 5;  // channel 1: feedback 7, algorithm 5
  Ym2612Regs[0][0xB4] = 0xC0 | 2 << 4 | 6;
  Ym2612Regs[1][0xB2] = 0;            // channel 6: feedback 0
  // Registers 0x38 to 0x88 in steps of 0x10 all belong to the same slot, which the script finds as
  // slot[3]. Packed fields are split: 0xA5 in the last one gives SL 10 and RR 5.
  Ym2612Regs[0][0x38] = 3 << 4 | 9;   // channel 1, slot 3: DT 3, ML 9
  Ym2612Regs[0][0x48] = 0x7F;
  Ym2612Regs[0][0x58] = 2 << 6 | 31;
  Ym2612Regs[0][0x68] = 0x80 | 17;
  Ym2612Regs[0][0x78] = 12;
  Ym2612Regs[0][0x88] = 0xA5;
  Run(R"(
    local ch = sound.get().ym2612.channel
    local c1, s = ch[1], ch[1].slot[3]
    print(#ch, #c1.slot, c1.AL, c1.FB, c1.AMS, c1.PMS, ch[6].FB)
    print(s.DT, s.ML, s.TL, s.KS, s.AR, s.AME, s.DR, s.SR, s.SL, s.RR)
    sound.clear()
  )");
  EXPECT_EQ(Console(), "6 4 5 2 2 6 9\n3 9 127 2 31 1 17 12 10 5\n" + std::string(kFinished));
}

}  // namespace
