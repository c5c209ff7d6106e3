// A state refused for its contents, on every path that loads a state file
// (the Load State dialog, the slot keys, the command line, a script's
// savestate.load): the message says why, and the machine, the recording
// movie and its rerecord count stay as they were.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/state_layout.h"
#include "host/command_ids.h"
#include "frontend/command_line.h"
#include "host/file_dialog.h"
#include "host/osd.h"
#include "host/window_proc.h"
#include "lua/host.h"
#include "rerecord/files.h"
#include "rerecord/movie.h"
#include "rerecord/rerecord.h"
#include "rerecord/state_block.h"
#include "support/shell/movie_machine.h"

using namespace movie_test;
namespace fs = std::filesystem;
namespace sl = state_layout;

namespace {

// Stores v low byte first: 500 is 0x1F4, so the bytes from b[at] on become F4 01 00 00. Nothing
// checks the range, so at + 3 must lie inside b.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A state file of the running machine changed by damage.
std::vector<uint8_t> StateFile(const std::function<void(std::vector<uint8_t>&)>& damage) {
  // The damage runs on the bare state block, before the trailer byte is added, so the offsets of
  // state_layout apply to b directly. With a damage that does nothing, the result is a plain
  // snapshot of the machine, which is how the test below compares before and after.
  std::vector<uint8_t> b(StateBlockSize());
  EXPECT_EQ(StateBuild(b.data(), b.size()), b.size());
  damage(b);
  b.push_back(0);  // no movie trailer
  return b;
}

// One way to spoil a state block. The field why is searched for as a part of the message, so it
// needs only the words that tell this refusal from the others.
struct Damage {
  const char* what;
  std::function<void(std::vector<uint8_t>&)> apply;
  const char* why;  // the reason the message gives
};
// The order matters: TheCommandLineSaysWhyAStateCannotBeLoaded takes the zeros entry by its index,
// 2.
const Damage kDamages[] = {
    {"a 68000 line that is not this machine's",
     [](std::vector<uint8_t>& b) { Put32(b, sl::kLineTiming, 500); }, "68000 line length"},
    {"a Z80 line that is not this machine's",
     [](std::vector<uint8_t>& b) { Put32(b, sl::kLineTiming + 8, 0); }, "Z80 line length"},
    {"a Genesis part of zeros with its line lengths kept",
     [](std::vector<uint8_t>& b) {
       // The clearing starts after the byte at kVersion and ends at kGenesisPartSize. The 32
       // timing bytes are saved and put back because zeroed line lengths would be a reason for
       // refusal of their own, and the lines per frame are what this entry is about.
       uint8_t timing[32];
       std::memcpy(timing, b.data() + sl::kLineTiming, sizeof timing);
       std::memset(b.data() + sl::kVersion + 1, 0, sl::kGenesisPartSize - sl::kVersion - 1);
       std::memcpy(b.data() + sl::kLineTiming, timing, sizeof timing);
     },
     "lines per frame"},
};

// One way of loading the state file at path (the slot 3 file is a copy of
// it).
struct Path {
  const char* what;
  std::function<void(const std::string& path)> load;
};

// The name that the replaced file dialog hands back. It must be set before the command is
// dispatched.
std::string gChosen;
std::string gConsole;

// The loaders that ignore their path argument read slot 3, so the test must have written that
// slot's file and set StateSlot to 3 before it calls them.
const Path kPaths[] = {
    {"the Load State dialog",
     [](const std::string& path) {
       gChosen = path;
       DispatchCommand(ID_LOAD_STATE_AS);
     }},
    {"the Load State key of the current slot", [](const std::string&) { DispatchCommand(ID_QUICK_LOAD); }},
    {"the key of slot 3", [](const std::string&) { DispatchCommand(ID_LOAD_SLOT_1 + 2); }},
    {"the command line", [](const std::string& path) { ParseCommandLine("-loadstate \"" + path + "\""); }},
    {"a script's savestate.load",
     [](const std::string&) {
       // The script goes through a real file and a context of its own, which is created and
       // destroyed around the single run.
       const fs::path script = TempFolder() / "load3.lua";
       const std::string source = "savestate.load(3)\n";
       WriteAll(script, std::vector<uint8_t>(source.begin(), source.end()));
       LuaCreateContext(77, [](int, const std::string& text) { gConsole += text; });
       LuaRunScript(77, script.string());
       LuaDestroyContext(77);
     }},
};

// Runs each test on a freshly started machine, with the file dialog replaced by one that answers
// at once.
class RefusedState : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Start(SomeRom()), 1);
    Take = 0;
    MovieDefaultReadOnly = 0;
    // FileDialogHost is a global, so the runner found here is kept for TearDown to put back.
    dialog = FileDialogHost;
    // Returning true stands for a user who picked gChosen and confirmed.
    FileDialogHost = [](FileDialogKind, std::string& name, FileDialogRequest&) {
      name = gChosen;
      return true;
    };
  }
  void TearDown() override {
    FileDialogHost = dialog;
    Stop();
  }
  FileDialogRunner dialog;
};

}  // namespace

// Runs the 3 damages through the 5 paths, 15 loads in all, within one recording that is never
// restarted. A load that disturbed the movie would therefore also upset the cases after it.
TEST_F(RefusedState, SaysWhyOnEveryPathAndLeavesTheMachineAndTheMovieAsTheyWere) {
  ASSERT_TRUE(RecordNew((TempFolder() / "movies" / "refused.kmv").string(), false));
  for (int i = 0; i < 30; ++i) Frame();
  ASSERT_EQ(TheMovie.Status(), kMovieRecording);
  for (const Damage& d : kDamages) {
    const std::vector<uint8_t> bad = StateFile(d.apply);
    const fs::path named = TempFolder() / "states" / "refused.ks5";
    WriteAll(named, bad);
    // The slot is chosen first because StateFileName() takes no argument to name it.
    StateSlot = 3;
    WriteAll(StateFileName(), bad);
    for (const Path& p : kPaths) {
      SCOPED_TRACE(std::string(d.what) + ", through " + p.what);
      // Chosen again for each path, so that the key of the current slot does not depend on what an
      // earlier load left behind.
      StateSlot = 3;
      // These frames move the machine on from the moment the bad file was built, so a load that
      // went through would show up as a difference.
      for (int i = 0; i < 3; ++i) Frame();
      const std::vector<uint8_t> before = StateFile([](std::vector<uint8_t>&) {});
      const uint32_t rerecords = TheMovie.RerecordCount();
      const uint32_t length = TheMovie.Length();
      // The same reason is expected on five paths in a row, so a message left from the previous
      // path would satisfy the search below.
      OsdMessage = OsdMessageRecord{};
      gConsole.clear();
      p.load(named.string());
      const std::string shown = OsdCurrentMessage();
      EXPECT_NE(shown.find(d.why), std::string::npos) << shown;
      EXPECT_EQ(TheMovie.RerecordCount(), rerecords);
      EXPECT_EQ(TheMovie.Length(), length);
      EXPECT_EQ(TheMovie.Status(), kMovieRecording);
      // No frame runs between the two snapshots, so a difference can only come from the attempt to
      // load.
      EXPECT_TRUE(StateFile([](std::vector<uint8_t>&) {}) == before) << "the machine changed";
    }
  }
}

TEST_F(RefusedState, TheCommandLineSaysWhyAStateCannotBeLoaded) {
  const fs::path missing = TempFolder() / "states" / "no such state.ks0";
  OsdMessage = OsdMessageRecord{};
  // The quotes keep the path one argument, as the file name has spaces in it.
  ParseCommandLine("-loadstate \"" + missing.string() + "\"");
  EXPECT_EQ(OsdCurrentMessage(), "cannot load the state \"" + missing.string() +
                                     "\": the file cannot be read: No such file or directory");
  const fs::path zeros = TempFolder() / "states" / "zeros.ks0";
  WriteAll(zeros, StateFile(kDamages[2].apply));
  ParseCommandLine("-loadstate \"" + zeros.string() + "\"");
  EXPECT_EQ(StateLoadError, "the state's lines per frame are not those of this machine (262 or 312 lines)");
}
