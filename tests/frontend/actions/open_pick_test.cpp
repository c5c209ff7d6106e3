// A pick of the Open ROM dialog that cannot be obtained says why, as a
// game opened by name does, and leaves the running game running: a member
// over its limit, a file removed after the dialog closed. A cancelled
// dialog says nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "actions_fixture.h"
#include "host/archive.h"
#include "host/file_dialog.h"
#include "host/osd.h"
#include "tests/archive/archive_maker.h"

namespace {

using OpenRomPick = ActionsTest;

std::string gPick;
bool gRemoveAfterClosing = false;

bool Pick(FileDialogKind, std::string& name, FileDialogRequest&) {
  name = gPick;
  if (gRemoveAfterClosing) std::filesystem::remove(gPick);
  return !gPick.empty();
}

TEST_F(OpenRomPick, APickThatCannotBeObtainedSaysWhyAndTheGameRunsOn) {
  REQUIRE_GAME(*this);
  const RomInfo* running = SystemFlags.LoadedGame;
  ArchiveMemberByteLimit = 1 << 20;
  MakeArchive(folder / "big.zip", "zip", {{"big.bin", std::string(2 << 20, '\0')}});
  std::ofstream(folder / "gone.bin") << "a game that goes away";
  struct Case {
    const char* what;
    std::string pick;
    bool remove;
    std::string message;
  };
  const Case cases[] = {
      {"a member over the limit", (folder / "big.zip").string(), false,
       "the archive member \"big.bin\" holds 2097152 bytes, more than the 1 MB a game may have"},
      {"a file removed after the dialog closed", (folder / "gone.bin").string(), true,
       "cannot open the file: no such file or directory"},
      {"a cancelled dialog", "", false, ""},
  };
  const FileDialogRunner kept = FileDialogHost;
  FileDialogHost = Pick;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gPick = c.pick;
    gRemoveAfterClosing = c.remove;
    OsdMessage = OsdMessageRecord{};
    EXPECT_EQ(OpenRom(""), 0);
    EXPECT_EQ(OsdCurrentMessage(), c.message);
    EXPECT_EQ(SystemFlags.LoadedGame, running);
    EXPECT_TRUE(SystemFlags.GenesisStarted);
  }
  ArchiveMemberByteLimit = 8u << 20;
  FileDialogHost = kept;
}

}  // namespace
