// The file buttons of the debugger ("Load Map", "Save Map") and of the VDP
// Ram window (dumps and loads): the dialog each one runs, the file it reads
// or writes, and what it says when a file cannot be used.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/rom.h"
#include "core/system.h"
#include "debug/debugger.h"
#include "debug/vdp_viewer.h"
#include "host/file_dialog.h"
#include "host/capture.h"
#include "host/osd.h"
#include "machine.h"
#include "support/private_mount.h"
#include "video/vdp/vdp.h"

using namespace debug_test;

namespace {

// The dialog's answer: the name to choose (empty: cancelled), and what it
// was asked.
struct DialogRecord {
  std::string Answer;
  int Calls = 0;
  FileDialogKind Kind = FileDialogKind::kOpen;
  std::string PresetName;
  FileDialogRequest Request;
};
DialogRecord gDialog;

// name is used both ways: it arrives holding the preset and leaves holding the choice, so the
// preset is recorded before it is overwritten. The call is recorded before the answer is looked
// at, which lets tests count and inspect cancelled dialogs too.
bool FakeDialog(FileDialogKind kind, std::string& name, FileDialogRequest& request) {
  ++gDialog.Calls;
  gDialog.Kind = kind;
  gDialog.PresetName = name;
  gDialog.Request = request;
  if (gDialog.Answer.empty()) return false;
  name = gDialog.Answer;
  return true;
}

class FileButtons : public ::testing::Test {
 protected:
  void SetUp() override {
    StartCartridge();
    RunFrames(1);
    gDialog = DialogRecord{};
    FileDialogHost = FakeDialog;
    MessageEnabled = 1;
    // Blanking the message lets a test read an empty one as proof that its own commands said
    // nothing.
    OsdSetMessageTimed("", 0);
    dir_ = TempDir();
  }
  void TearDown() override {
    FileDialogHost = nullptr;
    // InFrame is global and makes the VDP Ram loads refuse, so it must not leak into the next
    // test.
    SystemFlags.InFrame = 0;
  }
  std::string Path(const char* name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

TEST_F(FileButtons, MapButtonsAskForTheRomsMapFileAndUseIt) {
  M68kDebugWindow w;
  w.Mark(0x200);
  // The two marks lie near both ends of the map: at eight addresses a byte, 0x200 is in byte 0x40
  // and 0x7FFFF8 in byte 0xFFFFF, one before the last.
  w.Mark(0x7FFFF8);
  gDialog.Answer = Path("game.map");
  ASSERT_TRUE(w.SaveMapCommand());
  EXPECT_EQ(gDialog.Kind, FileDialogKind::kSave);
  EXPECT_EQ(gDialog.Request.Title, "Save Code Map As...");
  EXPECT_EQ(gDialog.PresetName, RomName + ".map");
  EXPECT_EQ(gDialog.Request.InitialFolder, ".");
  ASSERT_EQ(gDialog.Request.Filter.size(), 1u);
  EXPECT_EQ(gDialog.Request.Filter[0].Description, "All Files");
  EXPECT_EQ(gDialog.Request.Filter[0].Patterns, "*.*");
  EXPECT_EQ(std::filesystem::file_size(dir_ / "game.map"), 1048577u);

  // The second window starts with a map of its own, so equal maps at the end show that the marks
  // came through the file. The dialog's answer is still the file just saved.
  M68kDebugWindow loaded;
  ASSERT_TRUE(loaded.LoadMapCommand());
  EXPECT_EQ(gDialog.Kind, FileDialogKind::kOpen);
  EXPECT_EQ(gDialog.Request.Title, kLoadMapTitle);
  EXPECT_EQ(gDialog.PresetName, RomName + ".map");
  EXPECT_EQ(loaded.CodeMap, w.CodeMap);
  EXPECT_EQ(OsdCurrentMessage(), "");
}

TEST_F(FileButtons, BadMapFilesSaySoAndCancellingDoesNothing) {
  Z80DebugWindow w;
  // 0x10 falls in byte 2 of the map, the byte checked after the one-byte file has replaced byte 0
  // alone.
  w.Mark(0x10);
  const std::vector<uint8_t> before = w.CodeMap;
  // Cancelled: nothing read, nothing said.
  gDialog.Answer.clear();
  EXPECT_FALSE(w.LoadMapCommand());
  EXPECT_EQ(gDialog.Calls, 1);
  EXPECT_EQ(w.CodeMap, before);
  // A file that is not there.
  gDialog.Answer = Path("absent.map");
  EXPECT_FALSE(w.LoadMapCommand());
  EXPECT_EQ(OsdCurrentMessage(), "Can't open " + Path("absent.map"));
  EXPECT_EQ(w.CodeMap, before);
  // A short file fills the start of the map, and says it was not a map of
  // this window's size; a long one fills the map and no more.
  WriteText(dir_ / "short.map", std::string("\x81", 1));
  gDialog.Answer = Path("short.map");
  // False here does not mean that nothing was loaded: the bytes that fit are taken and the size is
  // reported as well. LoadMap itself returns true for a short file; the command is the stricter
  // one.
  EXPECT_FALSE(w.LoadMapCommand());
  EXPECT_EQ(OsdCurrentMessage(), "Code map of 1 bytes, expected 2049");
  EXPECT_EQ(w.CodeMap[0], 0x81);
  EXPECT_EQ(w.CodeMap[2], before[2]);
  WriteText(dir_ / "long.map", std::string(5000, '\x7F'));
  gDialog.Answer = Path("long.map");
  EXPECT_FALSE(w.LoadMapCommand());
  EXPECT_EQ(OsdCurrentMessage(), "Code map of 5000 bytes, expected 2049");
  EXPECT_EQ(w.CodeMap.size(), 2049u);
  EXPECT_EQ(w.CodeMap[2048], 0x7F);
  // A folder that cannot be written to.
  gDialog.Answer = Path("no/such/folder.map");
  EXPECT_FALSE(w.SaveMapCommand());
  EXPECT_EQ(OsdCurrentMessage(), "Can't write " + Path("no/such/folder.map") +
                                     ": cannot create a file in its folder: no such file or directory");
}

TEST_F(FileButtons, VdpRamButtonsRunTheirDialogsAndFiles) {
  const struct {
    VdpRamFile which;
    const char* label;
    const char* title;
    const char* preset;
    FileDialogKind kind;
  } cases[] = {
      {VdpRamFile::kDumpPal, "Dump Pal", "Save Dump Pal As...", "pal.bin", FileDialogKind::kSave},
      {VdpRamFile::kLoadPal, "Load Pal", "Load Dump Pal As...", "pal.bin", FileDialogKind::kOpen},
      {VdpRamFile::kDumpVram, "Dump VRAM", "Save Dump VRAM As...", "vram.bin", FileDialogKind::kSave},
      {VdpRamFile::kLoadVram, "Load VRAM", "Load Dump VRAM As...", "vram.bin", FileDialogKind::kOpen},
      {VdpRamFile::kYyChrPal, "YY-CHR Pal", "Save YY-CHR Pal As...", "pal.pal", FileDialogKind::kSave},
  };
  // Neighbouring bytes differ, and as 7 is odd the pattern repeats after 256 bytes and not sooner,
  // so data shifted by a few bytes would not match.
  for (uint32_t a = 0; a < kVramSize; ++a) Vram[a] = static_cast<uint8_t>(a * 7);
  // The product is taken before the mask, which keeps the three bits of each colour: entry 9 is
  // 0x120 & 0xEEE = 0x020. It is not zero, so the check after the reload below can tell it from
  // the cleared entry.
  for (int i = 0; i < 64; ++i) CramVsram.Cram[i] = static_cast<uint16_t>(i * 0x20 & 0xEEE);
  // The order of the table matters: each load reads the file that the row before it dumped, so the
  // files need not exist beforehand.
  for (const auto& c : cases) {
    gDialog.Answer = Path(c.preset);
    EXPECT_TRUE(VdpRamFileCommand(c.which)) << c.label;
    EXPECT_STREQ(VdpRamFileButtonOf(c.which).Label, c.label);
    EXPECT_EQ(gDialog.Request.Title, c.title);
    EXPECT_EQ(gDialog.PresetName, c.preset);
    EXPECT_EQ(gDialog.Kind, c.kind) << c.label;
    EXPECT_EQ(gDialog.Request.InitialFolder, ".");
    ASSERT_EQ(gDialog.Request.Filter.size(), 1u);
    EXPECT_EQ(gDialog.Request.Filter[0].Patterns, "*.*");
  }
  EXPECT_EQ(std::filesystem::file_size(dir_ / "pal.bin"), 512u);
  EXPECT_EQ(std::filesystem::file_size(dir_ / "vram.bin"), 65536u);
  EXPECT_EQ(std::filesystem::file_size(dir_ / "pal.pal"), 768u);
  // The loads bring the dumps back.
  const std::vector<uint8_t> vram(Vram, Vram + kVramSize);
  std::fill(Vram, Vram + kVramSize, 0);
  const uint16_t colour = CramVsram.Cram[9];
  CramVsram.Cram[9] = 0;
  gDialog.Answer = Path("vram.bin");
  ASSERT_TRUE(VdpRamFileCommand(VdpRamFile::kLoadVram));
  EXPECT_TRUE(std::equal(vram.begin(), vram.end(), Vram));
  gDialog.Answer = Path("pal.bin");
  ASSERT_TRUE(VdpRamFileCommand(VdpRamFile::kLoadPal));
  EXPECT_EQ(CramVsram.Cram[9], colour);
}

TEST_F(FileButtons, VdpRamLoadsAreRefusedInsideAFrameAndMissingFilesSaySo) {
  // The flag is set by hand to imitate a stop in the middle of a frame. vram.bin need not exist,
  // because the commands turn back before they ask for a file.
  SystemFlags.InFrame = 1;
  gDialog.Answer = Path("vram.bin");
  EXPECT_FALSE(VdpRamFileCommand(VdpRamFile::kLoadVram));
  EXPECT_FALSE(VdpRamFileCommand(VdpRamFile::kLoadPal));
  EXPECT_EQ(gDialog.Calls, 0) << "no dialog opens";
  EXPECT_EQ(OsdCurrentMessage(), "Not while stopped inside a frame");
  SystemFlags.InFrame = 0;
  const uint8_t keep = Vram[100];
  gDialog.Answer = Path("absent.bin");
  EXPECT_FALSE(VdpRamFileCommand(VdpRamFile::kLoadVram));
  EXPECT_EQ(OsdCurrentMessage(), "Can't open " + Path("absent.bin"));
  EXPECT_EQ(Vram[100], keep);
}

TEST_F(FileButtons, SpriteDumpAsksForABitmapNamedAfterTheRom) {
  EXPECT_FALSE(VdpDumpSpriteCommand(-1));  // no line selected
  EXPECT_EQ(gDialog.Calls, 0);
  gDialog.Answer = Path("sprite.bmp");
  ASSERT_TRUE(VdpDumpSpriteCommand(0));
  EXPECT_EQ(gDialog.Request.Title, "Dump sprite");
  EXPECT_EQ(gDialog.PresetName, RomName + "_Spr");
  EXPECT_EQ(gDialog.Request.DefaultExtension, "bmp");
  ASSERT_EQ(gDialog.Request.Filter.size(), 1u);
  EXPECT_EQ(gDialog.Request.Filter[0].Description, "16Colors Bitmap file (*.bmp)");
  EXPECT_EQ(gDialog.Request.Filter[0].Patterns, "*.bmp");
  EXPECT_EQ(gDialog.Request.InitialFolder, ScreenShotPath);  // a picture: where the screen shots go
  EXPECT_EQ(OsdCurrentMessage(), "Sprite dumped (" + Path("sprite.bmp") + ")");
  // A bitmap file begins with the letters BM, so this checks that a picture was written and not
  // just a name reported.
  EXPECT_EQ(ReadText(dir_ / "sprite.bmp").substr(0, 2), "BM");
}

// The code map and the dumps on a read-only and on a full file system of
// the test's own: each says which file and why, and the old file stays
// whole with no temporary file beside it.
TEST_F(FileButtons, MapsAndDumpsThatCannotBeWrittenSayWhyAndKeepTheOldFile) {
  const std::filesystem::path mnt = dir_ / "mnt";
  struct Writer {
    const char* file;
    std::function<bool()> save;
  };
  const std::vector<Writer> writers = {
      {"game.map", [] { return M68kDebugWindow().SaveMapCommand(); }},
      {"pal.bin", [] { return VdpRamFileCommand(VdpRamFile::kDumpPal); }},
      {"vram.bin", [] { return VdpRamFileCommand(VdpRamFile::kDumpVram); }},
      {"pal.pal", [] { return VdpRamFileCommand(VdpRamFile::kYyChrPal); }},
      {"sprite.bmp", [] { return VdpDumpSpriteCommand(0); }},
  };
  // The body reports faults as text through its return value, which is compared with "ok" at the
  // end. The code map alone is 1048577 bytes, more than the 262144 of the mount; the smaller dumps
  // run out of space because FillUp uses up the rest.
  const std::string result = kivo_test::RunInPrivateMount(mnt, 256 * 1024, [&]() -> std::string {
    // The old files have to be written first, while the mount is still writable and has room.
    for (const Writer& w : writers) WriteText(mnt / w.file, std::string("old ") + w.file);
    auto check = [&](const std::string& reason) {
      std::string faults;
      for (const Writer& w : writers) {
        const std::string path = (mnt / w.file).string();
        gDialog.Answer = path;
        // Without this, a command that failed silently could be judged by the message of an
        // earlier one.
        OsdSetMessageTimed("", 0);
        if (w.save()) faults += std::string(w.file) + ": written; ";
        const std::string message = OsdCurrentMessage();
        // rfind with position 0 looks at the start alone, so the message has to begin with these
        // words and the path; the reason may stand anywhere in it.
        if (message.rfind("Can't write " + path + ": ", 0) != 0 || message.find(reason) == std::string::npos)
          faults += std::string(w.file) + ": the message is \"" + message + "\"; ";
        if (ReadText(path) != std::string("old ") + w.file) faults += std::string(w.file) + ": the old file changed; ";
      }
      for (const auto& e : std::filesystem::directory_iterator(mnt))
        if (e.path().filename().string().find(".tmp") != std::string::npos)
          faults += "a temporary file stayed: " + e.path().filename().string() + "; ";
      return faults;
    };
    std::string out;
    if (!kivo_test::RemountReadOnly(mnt)) return std::string("cannot remount read-only: ") + std::strerror(errno);
    if (const std::string f = check("read-only file system"); !f.empty()) out += "read-only: " + f + "\n";
    if (!kivo_test::RemountWritable(mnt, 256 * 1024))
      return std::string("cannot remount writable: ") + std::strerror(errno);
    kivo_test::FillUp(mnt);
    if (const std::string f = check("no space left on device"); !f.empty()) out += "full: " + f + "\n";
    return out.empty() ? "ok" : out;
  });
  // A system that does not allow the mount gives a skip rather than a failure.
  if (kivo_test::IsSkip(result)) GTEST_SKIP() << "no private mount here (" << result << ")";
  EXPECT_EQ(result, "ok");
}

TEST_F(FileButtons, ACallStackEntryScrollsTheViewToItsCall) {
  M68kDebugWindow w;
  w.Open();
  w.OnExecute(kLoop);   // JSR $300
  w.OnExecute(kOuter);  // BSR $308
  ASSERT_EQ(w.CallStack.size(), 2u);
  w.Paint();
  ASSERT_EQ(w.CallStackLines.size(), 2u);
  EXPECT_EQ(w.CallStackLines[0], "00000300");  // the newest first
  EXPECT_EQ(w.CallStackLines[1], "0000020E");
  w.ShowCallStackEntry(1);
  EXPECT_EQ(w.ScrollPosition, static_cast<int>(kLoop));
  // The view is read without another Paint, so ShowCallStackEntry has to refresh it as well as
  // move the position.
  EXPECT_EQ(w.View[0].Address, kLoop);
  EXPECT_TRUE(w.View[0].IsCode);
  w.ShowCallStackEntry(0);
  EXPECT_EQ(w.View[0].Address, kOuter);
  w.ShowCallStackEntry(2);  // no such line: nothing moves
  EXPECT_EQ(w.View[0].Address, kOuter);
  w.Close();
}

}  // namespace
