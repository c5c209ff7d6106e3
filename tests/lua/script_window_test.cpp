// The script window's model: the file check and the buttons, the console's
// size rule, the recent list, closing while the script unwinds, and the
// watcher that reloads a saved script.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "lua/host.h"
#include "lua/script_window.h"
#include "script_fixture.h"

namespace {

using lua_test::ScriptTest;

// The path last handed to the editor. It sits at file scope so that the launch function set in
// SetUp can reach it without a capture.
std::string launched;

class ScriptWindows_ : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    lua_test::StartCopyCartridge();
    // The recent list is global and outlives a test; the tests check fixed slots, so each has to
    // start with an empty list.
    for (auto& r : RecentScripts) r.clear();
    launched.clear();
    ScriptEditorLaunch = [](const std::string& path) {
      launched = path;
      return true;
    };
    // A short interval lets the reload test see a saved file soon; TearDown sets it to 500 again.
    ScriptWatchIntervalMs = 10;
  }
  void TearDown() override {
    // The windows go first, while the contexts of their scripts still exist; the base class then
    // destroys whatever contexts are left.
    CloseAllScriptWindows();
    ScriptWatchIntervalMs = 500;
    ScriptTest::TearDown();
  }
  // Drops each CR, also one that is not followed by LF, unlike ScriptTest::Console.
  static std::string Lf(std::string s) {
    std::string out;
    for (char c : s)
      if (c != '\r') out += c;
    return out;
  }
};

TEST_F(ScriptWindows_, TypingAFoundScriptRunsItAndSetsTheButtons) {
  const auto path = lua_test::WriteScript("hello.lua", "print('hi')");
  const int id = OpenEmptyScriptWindow();
  ASSERT_NE(id, 0);
  EXPECT_EQ(ScriptWindowById(id)->EditCaption, "Create");
  EXPECT_FALSE(ScriptWindowById(id)->EditEnabled);
  SetScriptFileBox(id, path.string());
  ScriptWindow* w = ScriptWindowById(id);
  EXPECT_EQ(w->Title, "hello.lua");
  EXPECT_EQ(w->EditCaption, "Edit");
  EXPECT_TRUE(w->EditEnabled);
  // Filling the file box only queues the script. It runs inside ScriptWindowsPoll, so the console
  // is checked after that call and the window is looked up again.
  EXPECT_TRUE(ScriptWindowsHavePending());
  ScriptWindowsPoll();
  w = ScriptWindowById(id);
  EXPECT_EQ(Lf(w->Console), "hi\nscript finished running\n");
  EXPECT_EQ(RecentScripts[0], path.string());
  EXPECT_EQ(FindScriptWindow(path.string()), w);
  std::string odd = path.string();
  // The search must treat both slashes alike and ignore case: "/tmp/hello.lua" and
  // "\TMP\HELLO.LUA" name the same window.
  for (char& c : odd) c = c == '/' ? '\\' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(FindScriptWindow(odd), w);
}

TEST_F(ScriptWindows_, AMissingScriptCanBeCreatedAndRuns) {
  const auto path = lua_test::TempDir() / "new.lua";
  const int id = OpenEmptyScriptWindow();
  SetScriptFileBox(id, path.string());
  EXPECT_EQ(ScriptWindowById(id)->EditCaption, "Create");
  EXPECT_TRUE(ScriptWindowById(id)->EditEnabled);
  SetScriptFileBox(id, (lua_test::TempDir() / "notes.txt").string());
  EXPECT_FALSE(ScriptWindowById(id)->EditEnabled);  // only Lua files are made
  SetScriptFileBox(id, path.string());
  // Here the button is "Create": it makes the file, opens it in the editor and queues it, so the
  // next poll runs an empty script that prints only the closing line.
  ScriptWindowEdit(id);
  EXPECT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(launched, path.string());
  EXPECT_EQ(ScriptWindowById(id)->EditCaption, "Edit");
  ScriptWindowsPoll();
  EXPECT_EQ(Lf(ScriptWindowById(id)->Console), "script finished running\n");
}

TEST_F(ScriptWindows_, TheConsoleDropsItsOlderHalfPastTheLimit) {
  const int id = OpenEmptyScriptWindow();
  AppendScriptOutput(id, std::string(kScriptConsoleLimit - 1, 'a'));
  // Exactly at the limit nothing is dropped; it takes one more character. The "c" then leaves half
  // the limit of old text plus itself, so the end reads "bc".
  AppendScriptOutput(id, "b");
  EXPECT_EQ(ScriptWindowById(id)->Console.size(), kScriptConsoleLimit);
  AppendScriptOutput(id, "c");
  const std::string& c = ScriptWindowById(id)->Console;
  EXPECT_EQ(c.size(), kScriptConsoleLimit / 2 + 1);
  EXPECT_EQ(c.substr(c.size() - 2), "bc");
}

TEST_F(ScriptWindows_, RecentScriptsMoveUpOrKeepTheirOrder) {
  std::vector<std::string> names;
  for (int i = 0; i < 3; ++i) names.push_back(lua_test::WriteScript("r" + std::to_string(i) + ".lua", "").string());
  AddRecentScript(names[0], false);
  AddRecentScript(names[1], false);
  EXPECT_EQ(RecentScripts[0], names[1]);
  EXPECT_EQ(RecentScripts[1], names[0]);
  AddRecentScript(names[0], true);  // known: stays where it is
  EXPECT_EQ(RecentScripts[0], names[1]);
  AddRecentScript(names[2], true);  // new: the first free slot
  EXPECT_EQ(RecentScripts[2], names[2]);
  // A known script moves to the top and those above it slide down one: r1, r0, r2 becomes r2, r1,
  // r0.
  AddRecentScript(names[2], false);
  EXPECT_EQ(RecentScripts[0], names[2]);
  EXPECT_EQ(RecentScripts[1], names[1]);
  EXPECT_EQ(RecentScripts[2], names[0]);
  AddRecentScript((lua_test::TempDir() / "gone.lua").string(), false);  // not found: nothing changes
  EXPECT_EQ(RecentScripts[0], names[2]);
}

TEST_F(ScriptWindows_, ClosingWhileTheScriptWaitsKeepsTheWindowUntilItUnwinds) {
  const auto path = lua_test::WriteScript("wait.lua", "while true do emu.frameadvance() end");
  int id = 0, pumps = 0;
  // The lambda reads `id` by reference because the window is opened only after this. The exact
  // match on the third pump makes it act once, from inside the script's own frame wait.
  platform.OnPump = [&] {
    if (++pumps == 3) {
      ScriptWindowClose(id);
      // The script is still on the call stack at this point, so the close is only noted and the
      // window has to stay.
      EXPECT_NE(ScriptWindowById(id), nullptr);
      EXPECT_TRUE(ScriptWindowById(id)->ClosePending);
    }
  };
  id = OpenEmptyScriptWindow();
  SetScriptFileBox(id, path.string());
  ScriptWindowsPoll();  // runs until the close request is met
  platform.OnPump = nullptr;
  ASSERT_NE(ScriptWindowById(id), nullptr);
  EXPECT_NE(ScriptWindowById(id)->Console.find("user closed script window"), std::string::npos);
  // The first poll returned with the script unwound; this one takes the window away.
  ScriptWindowsPoll();
  EXPECT_EQ(ScriptWindowById(id), nullptr);
}

TEST_F(ScriptWindows_, StopButtonStopsARunningScript) {
  const auto path = lua_test::WriteScript("stop.lua", "while true do emu.frameadvance() end");
  int id = 0, pumps = 0;
  platform.OnPump = [&] {
    if (++pumps == 2) {
      EXPECT_TRUE(ScriptWindowById(id)->StopEnabled);
      EXPECT_EQ(ScriptWindowById(id)->RunCaption, "Restart");
      // Stopping also happens from within the running script's wait; without it the endless loop
      // would keep the poll below from returning.
      ScriptWindowStop(id);
    }
  };
  id = OpenEmptyScriptWindow();
  SetScriptFileBox(id, path.string());
  ScriptWindowsPoll();
  platform.OnPump = nullptr;
  ScriptWindow* w = ScriptWindowById(id);
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(w->Running);
  EXPECT_EQ(w->RunCaption, "Run");
  EXPECT_NE(w->Console.find("user clicked stop button"), std::string::npos);
}

TEST_F(ScriptWindows_, SavingTheScriptFileReloadsIt) {
  const auto path = lua_test::WriteScript("edit.lua", "print('first')");
  const int id = OpenEmptyScriptWindow();
  SetScriptFileBox(id, path.string());
  ScriptWindowsPoll();
  ASSERT_EQ(Lf(ScriptWindowById(id)->Console), "first\nscript finished running\n");
  // Let the watcher note the file, then save a new version.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::ofstream(path, std::ios::binary | std::ios::trunc) << "print('second')";
  // Moves the file time two seconds on, so that the save shows even where file times are coarse or
  // both writes fall close together.
  std::filesystem::last_write_time(path, std::filesystem::last_write_time(path) + std::chrono::seconds(2));
  // Waits for the watcher thread (bounded; not a measure of speed).
  for (int i = 0; i < 1000 && !ScriptWindowsHavePending(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(ScriptWindowsHavePending());
  ScriptWindowsPoll();
  // Only the second version's output is there: a reload starts with an empty console.
  EXPECT_EQ(Lf(ScriptWindowById(id)->Console), "second\nscript finished running\n");
}

TEST_F(ScriptWindows_, NoMoreThanSixteenWindows) {
  for (int i = 0; i < kMaxScriptWindows; ++i) ASSERT_NE(OpenEmptyScriptWindow(), 0);
  // At the limit this call reports failure with id 0, while OpenScriptWindow returns a message for
  // the user.
  EXPECT_EQ(OpenEmptyScriptWindow(), 0);
  EXPECT_EQ(OpenScriptWindow(lua_test::WriteScript("x.lua", "").string(), "", false),
            "Too many script windows are already open.");
}

}  // namespace

namespace {

TEST_F(ScriptWindows_, EscClosesOnlyAWindowWithoutAScript) {
  const int empty = OpenEmptyScriptWindow();
  ScriptWindowEscape(empty);
  EXPECT_EQ(ScriptWindowById(empty), nullptr);
  // A window whose script was found stays, running or not.
  const auto path = lua_test::WriteScript("esc.lua", "emu.registerafter(function() end)");
  const int shown = OpenEmptyScriptWindow();
  SetScriptFileBox(shown, path.string());
  ScriptWindowsPoll();
  // The main chunk has ended, but the registered function keeps the script running.
  ASSERT_TRUE(ScriptWindowById(shown)->Running);
  ScriptWindowEscape(shown);
  ASSERT_NE(ScriptWindowById(shown), nullptr);
  EXPECT_TRUE(ScriptWindowById(shown)->Running);
  ScriptWindowStop(shown);
  // Even after the stop the window stays, since its script file was found.
  ScriptWindowEscape(shown);
  EXPECT_NE(ScriptWindowById(shown), nullptr);
  // A name that is not found leaves the window closable.
  const int missing = OpenEmptyScriptWindow();
  SetScriptFileBox(missing, (lua_test::TempDir() / "absent.lua").string());
  ScriptWindowEscape(missing);
  EXPECT_EQ(ScriptWindowById(missing), nullptr);
}

TEST_F(ScriptWindows_, TheFirstDroppedFileGoesIntoTheFileBoxAndRuns) {
  const auto first = lua_test::WriteScript("first.lua", "print('first ran')");
  const auto second = lua_test::WriteScript("second.lua", "print('second ran')");
  const int id = OpenEmptyScriptWindow();
  ScriptWindowDropFiles(id, {first.string(), second.string()});
  ScriptWindow* w = ScriptWindowById(id);
  EXPECT_EQ(w->FileBox, first.string());
  EXPECT_EQ(w->Title, "first.lua");
  ScriptWindowsPoll();
  EXPECT_EQ(Lf(ScriptWindowById(id)->Console), "first ran\nscript finished running\n");
  // A long name is cut at 1023 characters; nothing dropped changes nothing.
  ScriptWindowDropFiles(id, {std::string(2000, 'x')});
  // The 2000 characters are cut to 1023, and the result names no file. The box and the buttons
  // follow the new text, while File keeps the last script that was found.
  EXPECT_EQ(ScriptWindowById(id)->FileBox.size(), 1023u);
  EXPECT_EQ(ScriptWindowById(id)->EditCaption, "Create");  // not found
  EXPECT_FALSE(ScriptWindowById(id)->EditEnabled);
  EXPECT_EQ(ScriptWindowById(id)->File, first.string());
  ScriptWindowDropFiles(id, {});
  EXPECT_EQ(ScriptWindowById(id)->FileBox.size(), 1023u);
}

}  // namespace
