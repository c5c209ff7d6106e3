// The command line forms, the classification of opened files and the two
// path resolvers.
#include <gtest/gtest.h>

#include "rerecord/movie.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/services.h"
#include "core/settings.h"
#include "host/shell_settings.h"
#include "core/system.h"
#include "frontend/app.h"
#include "frontend/command_line.h"
#include "lua/lua.h"
#include "lua/script_window.h"
#include "frontend/config.h"
#include "frontend/config_settings.h"
#include "host/archive.h"
#include "tests/archive/archive_maker.h"
#include "host/main_loop.h"
#include "host/osd.h"
#include "host/pacing.h"
#include "host/present.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as given, zero bytes included. The stream closes when the function
// returns, so the file is complete before the code under test opens it; an existing file is
// replaced.
void Write(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

TEST(CommandLine, EachOptionForm) {
  // Line, then the values of -cfg, -rom, -play, -readwrite, -loadstate,
  // -pause, -lua and the bare name.
  struct Case {
    const char* line;
    // Same order as got[] below. A flag option that is present reads "1"; "" stands for an absent
    // option or one without its value.
    const char* v[8];
  } cases[] = {
      {"game.bin", {"", "", "", "", "", "", "", "game.bin"}},
      {"\"/home/u/my games/bramble 2.bin\"", {"", "", "", "", "", "", "", "/home/u/my games/bramble 2.bin"}},
      {"\"/home/u/unclosed quote", {"", "", "", "", "", "", "", "\"/home/u/unclosed quote"}},
      {"-rom game.bin -pause -lua run.lua", {"", "game.bin", "", "", "", "1", "run.lua", ""}},
      {"-cfg other.cfg", {"other.cfg", "", "", "", "", "", "", ""}},
      {"-play \"my run.kmv\" -readwrite", {"", "", "my run.kmv", "1", "", "", "", ""}},
      {"-loadstate s.ks1", {"", "", "", "", "s.ks1", "", "", ""}},
      // Options count only as whole arguments: names holding an option's
      // letters are file names.
      {"/home/my-roms/x.bin", {"", "", "", "", "", "", "", "/home/my-roms/x.bin"}},
      {"my-rom.bin", {"", "", "", "", "", "", "", "my-rom.bin"}},
      {"super-player.bin", {"", "", "", "", "", "", "", "super-player.bin"}},
      {"no-pause-please.bin", {"", "", "", "", "", "", "", "no-pause-please.bin"}},
      {"-rom my-cfg.bin", {"", "my-cfg.bin", "", "", "", "", "", ""}},
      // The first occurrence counts.
      {"-rom a.bin -rom b.bin", {"", "a.bin", "", "", "", "", "", ""}},
      // An option that ends the line has no value; a flag option there counts.
      {"-rom", {"", "", "", "", "", "", "", ""}},
      {"game.bin -pause", {"", "", "", "", "", "1", "", "game.bin"}},
      {"-readwrite", {"", "", "", "1", "", "", "", ""}},
      {"", {"", "", "", "", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    CommandLineOptions o = ParseCommandLineOptions(c.line);
    const std::string got[8] = {o.Cfg, o.Rom, o.Play, o.ReadWrite, o.LoadState, o.Pause, o.Lua, o.Bare};
    // EXPECT rather than ASSERT, so one wrong value still lets the other seven be compared.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(got[i], c.v[i]) << c.line << " value " << i;
  }
}

TEST(CommandLine, MistakesAreNamed) {
  struct {
    const char* line;
    const char* error;  // the start of the first error, "" for none
  } rows[] = {
      {"game.bin -pause", ""},
      {"-frobnicate", "unknown option \"-frobnicate\""},
      {"game.bin --fast", "unknown option \"--fast\""},
      {"-pause game.bin", "\"game.bin\" ignored: the file name comes before the options"},
      {"a.bin b.bin", "\"b.bin\" ignored: only one file name"},
      {"-rom", "-rom needs a file name"},
      {"game.bin -cfg", "-cfg needs a file name"},
  };
  for (const auto& r : rows) {
    CommandLineOptions o = ParseCommandLineOptions(r.line);
    if (*r.error == 0) {
      EXPECT_TRUE(o.Errors.empty()) << r.line << ": " << (o.Errors.empty() ? "" : o.Errors[0]);
    } else {
      // Must stop the test here: the next line reads Errors[0], which an empty list does not have.
      ASSERT_FALSE(o.Errors.empty()) << r.line;
      // rfind with position 0 can match only at the start, so this is a "starts with" test. The
      // rest of the message may change freely.
      EXPECT_EQ(o.Errors[0].rfind(r.error, 0), 0u) << r.line << ": " << o.Errors[0];
    }
  }
  EXPECT_TRUE(ParseCommandLineOptions("--help").Help);
  EXPECT_NE(std::string(kCommandLineUsage).find("-loadstate"), std::string::npos);
}

TEST(CommandLine, ArgumentsJoinIntoOneLineThatParsesBack) {
  // Only the path holds a space and gets quotes. Without them the line would parse back as two
  // arguments, "/home/u/my" and "games/a.bin".
  std::string line = JoinCommandLine({"-rom", "/home/u/my games/a.bin", "-pause"});
  EXPECT_EQ(line, "-rom \"/home/u/my games/a.bin\" -pause");
  CommandLineOptions o = ParseCommandLineOptions(line);
  EXPECT_EQ(o.Rom, "/home/u/my games/a.bin");
  EXPECT_EQ(o.Pause, "1");
  EXPECT_TRUE(o.Bare.empty());
}

// Gives each test a new folder that serves as the program folder. The paths, steps and pause flag
// it sets are globals of the whole process, so what one test leaves in them would reach the next.
class OpenedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's real name over the X's, so this has to be a writable array, not
    // a pointer to a literal.
    char tmpl[] = "/tmp/kivo-cmdline-XXXXXX";
    dir_ = mkdtemp(tmpl);
    // The closing slash is needed because file names are appended directly, as on the next line.
    ProgramFolder = dir_.string() + "/";
    LanguageFilePath = ProgramFolder + "language.dat";
    // Taken before the steps are replaced, so that TearDown can put the real ones back.
    steps_ = ConfigApply;
    // These steps do nothing but report success where a result is wanted, so applying a
    // configuration through them changes no screen mode, sound or menu.
    ConfigApply.ApplyScreenMode = [](bool, int, int) { return 1; };
    ConfigApply.ToggleSound = [] { return 1; };
    ConfigApply.BuildMainMenu = [] {};
    RomPath = ".\\";
    LuaPath = ".\\";
    // TearDown leaves this flag alone. Without the reset, a test run after the "-pause" one would
    // start paused and fail its check for 0.
    EmulationPaused = 0;
  }
  void TearDown() override {
    ConfigApply = steps_;
    fs::remove_all(dir_);
    ProgramFolder.clear();
    LanguageFilePath.clear();
    RomPath = ".\\";
    LuaPath = ".\\";
  }
  std::string P(const std::string& name) { return (dir_ / name).string(); }
  fs::path dir_;
  ConfigApplySteps steps_;
};

TEST_F(OpenedFiles, SniffByContentsThenExtensionThenSize) {
  // The explicit length 5 is needed: the literal begins with a zero byte, at which a plain string
  // construction would stop.
  Write(P("state"), std::string("\x00STA\xE0", 5) + std::string(100, '\0'));
  std::string st = std::string("xST@") + "\xE0";
  Write(P("state2"), st);
  Write(P("movie"), "Kivo Movie and more");
  // Escape followed by "Lua" opens a precompiled Lua chunk. The case below gives this file the
  // extension "bin", so only its contents can make it a script.
  Write(P("compiled"), "\x1BLuaQ");
  // A run of 'z' carries no mark of any kind, so the extension decides. With an unknown extension
  // the size does: "xyz" is unknown at 300 bytes and a game at 5000.
  Write(P("small"), std::string(300, 'z'));
  Write(P("large"), std::string(5000, 'z'));
  struct Case {
    const char* ext;
    const char* file;
    FileKind kind;
  } cases[] = {
      {"bin", "state2", kFileState},   {"txt", "movie", kFileMovie},    {"bin", "compiled", kFileScript},
      {"WCH", "small", kFileWatchList}, {"watch", "small", kFileWatchList}, {"Cfg", "small", kFileConfig},
      {"config", "small", kFileConfig}, {"gym", "small", kFileGym},      {"lua", "small", kFileScript},
      {"srm", "small", kFileSram},      {"sram", "small", kFileSram},     {"brm", "small", kFileBram},
      {"BRAM", "small", kFileBram},     {"kmv", "small", kFileMovie},     {"km2", "small", kFileMovie},
      {"ks0", "small", kFileState},     {"kst", "small", kFileState},     {"ks-x", "small", kFileState},
      {"ksz", "small", kFileUnknown},   {"bin", "small", kFileGame},      {"32X", "small", kFileGame},
      {"xyz", "small", kFileUnknown},   {"xyz", "large", kFileGame},      {"", "missing", kFileUnknown},
      {"smd", "missing", kFileGame},
  };
  // The extension is passed apart from the file's name, so one file serves many extensions. A
  // missing file is still judged by its extension: "smd" gives a game, "" gives unknown.
  for (const Case& c : cases) EXPECT_EQ(SniffFileType(c.ext, P(c.file)), c.kind) << c.ext << " " << c.file;
}

TEST_F(OpenedFiles, TheRomResolverTriesItsFolders) {
  fs::create_directory(dir_ / "roms");
  fs::create_directory(dir_ / "extra");
  Write(P("roms/a.bin"), "a");
  Write(P("b.bin"), "b");
  Write(P("extra/c.bin"), "c");
  // A leading ".\" stands for the program folder, so this setting means ProgramFolder + "roms\".
  RomPath = ".\\roms\\";
  EXPECT_EQ(ResolveRomPath("", "./a.bin"), ProgramFolder + "roms\\a.bin");
  // b.bin is not in the ROM folder but lies in the program folder, so the search goes on to there.
  // The leading ".\" of the name is dropped.
  EXPECT_EQ(ResolveRomPath("", ".\\b.bin"), ProgramFolder + "b.bin");
  // c.bin lies only in the folder passed as the first argument, which shows that this folder is
  // searched too.
  EXPECT_EQ(ResolveRomPath(P("extra/"), "c.bin"), P("extra/") + "c.bin");
  EXPECT_EQ(ResolveRomPath("", "none.bin"), ProgramFolder + "roms\\none.bin");  // candidate 3
  // The part after '|' names an archive member and comes back unchanged behind the resolved path.
  EXPECT_EQ(ResolveRomPath("", "a.bin|member.bin"), ProgramFolder + "roms\\a.bin|member.bin");
  // Absolute names and empty names are returned as they are.
  EXPECT_EQ(ResolveRomPath("", P("b.bin")), P("b.bin"));
  // A drive letter counts as absolute here, although the host's own paths start with a slash.
  EXPECT_EQ(ResolveRomPath("", "C:\\x.bin"), "C:\\x.bin");
  EXPECT_EQ(ResolveRomPath("", ""), "");
  RomPath = P("roms/");
  // An absolute ROM folder is used as it is, without the program folder in front.
  EXPECT_EQ(ResolveRomPath("", "a.bin"), P("roms/") + "a.bin");
}

TEST_F(OpenedFiles, TheScriptResolverTriesItsFolders) {
  fs::create_directory(dir_ / "lua");
  Write(P("lua/a.lua"), "a");
  Write(P("b.lua"), "b");
  LuaPath = P("lua/");
  EXPECT_EQ(ResolveScriptPath("a.lua", ""), P("lua/") + "a.lua");
  EXPECT_EQ(ResolveScriptPath("b.lua", ""), ProgramFolder + "b.lua");
  // A script found nowhere resolves to the script folder, so a later error names that path.
  EXPECT_EQ(ResolveScriptPath("none.lua", ""), P("lua/") + "none.lua");
  EXPECT_EQ(ResolveScriptPath("/abs/x.lua", ""), "/abs/x.lua");
}

TEST_F(OpenedFiles, CfgLoadsTheFileAndPauseStartsPaused) {
  Write(P("other.cfg"), "[Graphics]\nStretch=1\n[General]\nSlow Down Speed=4\n");
  // Starts from the other value, so the 1 checked below can only come from the file.
  Stretch = 0;
  // The bare name is found although the file lies in the test's folder, not the working folder: it
  // is looked up in the program folder.
  ParseCommandLine("-cfg other.cfg -pause");
  EXPECT_EQ(Stretch, 1);
  EXPECT_EQ(SlowDownSpeed, 4);
  EXPECT_EQ(EmulationPaused, 1);
  EXPECT_EQ(OsdCurrentMessage(), "config loaded from other.cfg");
}

TEST_F(OpenedFiles, MovieAndStateOptionsTellWhyTheyFailed) {
  struct Case {
    const char *line, *message;
  };
  for (const Case c : {Case{"-loadstate s.ks0", "cannot load the state \"s.ks0\": no game is running"},
                       Case{"-play run.kmv", "cannot play the movie \"run.kmv\": user cancelled"}}) {
    // Clears the text of the previous round, which could otherwise pass for this round's message.
    ShowMessage("");
    ParseCommandLine(c.line);
    EXPECT_EQ(OsdCurrentMessage(), c.message) << c.line;
  }
  // "-readwrite" makes the movie editable unless its file cannot be written.
  for (int mode : {0, 1, 2}) {
    TheMovie.SetReadOnlyMode(mode);
    ParseCommandLine("-readwrite");
    EXPECT_EQ(TheMovie.ReadOnlyMode(), mode == 2 ? 2 : 0);
  }
  TheMovie.SetReadOnlyMode(0);
  EXPECT_EQ(EmulationPaused, 0);
}

TEST_F(OpenedFiles, TheScriptOptionOpensAWindowAndRunsTheScript) {
  Write(P("run.lua"), "print('ran', 1 + 1)");
  // P("") yields the test folder with a closing slash, since joining an empty name to a path adds
  // the separator.
  LuaPath = P("");
  ParseCommandLine("-lua run.lua");
  ASSERT_EQ(ScriptWindows.size(), 1u);
  EXPECT_EQ(ScriptWindows[0].File, P("run.lua"));
  // The arguments of print are joined by a space here, not the tab of standard Lua, and lines end
  // in "\r\n". The closing line is added when the script ends.
  EXPECT_EQ(ScriptWindows[0].Console, "ran 2\r\nscript finished running\r\n");
  EXPECT_EQ(RecentScripts[0], P("run.lua"));
  // The same script again reuses its window.
  ParseCommandLine("-lua run.lua");
  EXPECT_EQ(ScriptWindows.size(), 1u);
  CloseAllScriptWindows();
  EXPECT_TRUE(ScriptWindows.empty());
  // The recent list outlives the windows. Its entries are emptied one by one, so the list keeps
  // its size.
  for (std::string& r : RecentScripts) r.clear();
  LuaPath = ".\\";
}

TEST_F(OpenedFiles, ADroppedConfigurationIsLoadedAndAMissingFileIsIgnored) {
  Write(P("dropped.cfg"), "[Graphics]\nStretch=1\n");
  Stretch = 0;
  ParseCommandLine("\"" + P("dropped.cfg") + "\"");
  EXPECT_EQ(Stretch, 1);
  EXPECT_EQ(OsdCurrentMessage(), "config loaded from " + P("dropped.cfg"));
  ShowMessage("");
  OpenDroppedFile(P("nothing here.cfg"));
  // A drop of a missing file stays silent, while the same mistake on the command line is reported.
  EXPECT_EQ(OsdCurrentMessage(), "");
  // A state dropped without a game does nothing, without a message.
  Write(P("s.ks0"), "x");
  OpenDroppedFile(P("s.ks0"));
  EXPECT_EQ(OsdCurrentMessage(), "");
}

// What cannot be opened says so, and a missing configuration changes no
// setting (nor claims to be loaded).
TEST_F(OpenedFiles, MissingFilesOnTheCommandLineSaySo) {
  struct {
    std::string line;
    std::string message;  // the start of the message on screen
  } rows[] = {
      {"-cfg missing.cfg", "cannot read the configuration file \"missing.cfg\""},
      {"missing.bin", "cannot open \"missing.bin\": no such file"},
      {"-rom missing.bin", "cannot open the game \"missing.bin\": no such file"},
      {"\"" + dir_.string() + "\"", "cannot open \"" + dir_.string() + "\": it is a folder, not a file"},
      {"-rom \"" + dir_.string() + "\"", "cannot open the game \"" + dir_.string() + "\": it is a folder, not a file"},
      // A file that opens but cannot be read (a read at its start fails).
      {"-cfg /proc/self/mem", "cannot read the configuration file \"/proc/self/mem\""},
      {"-frobnicate", "unknown option"},
  };
  for (const auto& r : rows) {
    // Reset for every row, so the check at the end of the loop shows that this row changed no
    // setting.
    Stretch = 0;
    ShowMessage("");
    ParseCommandLine(r.line);
    EXPECT_EQ(OsdCurrentMessage().rfind(r.message, 0), 0u) << r.line << ": " << OsdCurrentMessage();
    EXPECT_EQ(Stretch, 0);
  }
}

}  // namespace

namespace {

// A dropped archive that gives nothing says why; a disc in it whose CD BIOS
// is missing is refused as its start refuses it, without being taken out.
TEST_F(OpenedFiles, ADroppedArchiveThatGivesNothingSaysWhy) {
  const std::string usa = UsaCdBiosPath;
  const int country = Country;
  // 1 << 16 is 65536 bytes, the 64 KB in the first message; the game of 1 << 17 = 131072 bytes is
  // twice that.
  ArchiveMemberByteLimit = 1 << 16;
  UsaCdBiosPath = "";
  Country = -1;
  struct Case {
    const char* what;
    std::string member, data, message;
  };
  // The disc is over the limit as well, with 16 + 131072 = 131088 bytes, yet its message is about
  // the BIOS. That check must therefore come before the member is taken out.
  const Case cases[] = {
      {"a game over its limit", "big.bin", std::string(1 << 17, 'g'),
       "the archive member \"big.bin\" holds 131072 bytes, more than the 64 KB a game may have"},
      {"a disc without its CD BIOS", "disc.iso", "SEGADISCSYSTEM  " + std::string(1 << 17, '\0'),
       "no CD BIOS file is set for this disc's region (\"USA CD Bios\" in Options -> Bios/Misc Files...)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string zip = P(c.member + ".zip");
    MakeArchive(zip, "zip", {{c.member, c.data}});
    ShowMessage("");
    OpenDroppedFile(zip);
    EXPECT_EQ(OsdCurrentMessage(), c.message);
    EXPECT_EQ(SystemFlags.LoadedGame, nullptr);
  }
  // Limit, BIOS path and country are globals, so they are set back for the tests that follow; the
  // limit returns to 8 MB.
  ArchiveMemberByteLimit = 8u << 20;
  UsaCdBiosPath = usa;
  Country = country;
}

}  // namespace
