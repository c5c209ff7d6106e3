// The starts, the reset and closing as the services of later subsystems see
// them: titles, region messages, per-game files, the IPS damage report.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/controller.h"
#include "core/main_bus.h"
#include "core/memory.h"
#include "core/rom.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/start.h"
#include "core/system.h"
#include "host/shell_settings.h"
#include "core/tables.h"
#include "core/z80_map.h"
#include "fakes/trace.h"
#include "sound/sound.h"
#include "tests/core/temp_dir.h"

namespace {

// Runs starts, resets, closing and type detection against fakes that log service calls as text
// events in fake::Trace. Cartridge builds an image in memory, Write stores it in a directory
// shared by the whole process and returns the path to load, and Has and Only search the log.
// Settings, the running game and the log are global, so SetUp puts them into a known state before
// each test. A test that looks at one later step clears the log again just before it.
std::filesystem::path Dir() {
  static const std::filesystem::path d = kivo_test::MakeProcessTempDir("kivo_core_frame_");
  return d;
}

// Builds a 4 KB image that is zero apart from the console mark, the blank-padded name at 0x150 and
// the regions at 0x1F0. The name field is 48 bytes, so a longer name would run into the fields
// behind it. The checksum at 0x18E stays 0.
std::vector<uint8_t> Cartridge(const char* overseasName, const char* regions) {
  std::vector<uint8_t> rom(0x1000, 0);
  std::memcpy(&rom[0x100], "SEGA MEGA DRIVE ", 16);
  std::memset(&rom[0x150], ' ', 48);
  std::memcpy(&rom[0x150], overseasName, std::strlen(overseasName));
  std::memcpy(&rom[0x1F0], regions, std::strlen(regions));
  return rom;
}

std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
  auto p = Dir() / name;
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // path is returned. A file of the same name is replaced.
  std::ofstream(p, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return p.string();
}

// Compares the whole event text, while Only matches by prefix.
bool Has(const std::string& event) {
  return std::find(fake::Trace.begin(), fake::Trace.end(), event) != fake::Trace.end();
}

// The events among the given prefixes, in order.
std::vector<std::string> Only(const std::vector<std::string>& prefixes) {
  std::vector<std::string> out;
  for (const auto& e : fake::Trace)
    for (const auto& p : prefixes)
      if (e.compare(0, p.size(), p) == 0) {
        out.push_back(e);
        // Without this an event that matches two prefixes would be listed twice.
        break;
      }
  return out;
}

class StartServices : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    InitZ80Map();
    BuildStartupTables();
    // With -1 the region comes from the cartridge header; the tests that set another value force
    // it.
    Country = -1;
    CountryOrder[0] = 0, CountryOrder[1] = 1, CountryOrder[2] = 2;
    IpsPatchPath = Dir().string() + "/";
    NetplaySession = 0;
    AutoFixChecksum = 0;
    IntroStyle = 0;
    // Most tests leave their game running, and it is closed here. That logs events of its own, so
    // the log is cleared afterwards.
    CloseRom();
    fake::Trace.clear();
  }
};

TEST_F(StartServices, TitlesAndRegionMessages) {
  struct Case {
    int country;
    const char* regions;
    const char* title;
    const char* message;  // empty: none
  };
  // With -1 the header decides and a message announces the system; a forced country overrides the
  // header silently, so 1 with a "J" cartridge still gives the Genesis title. The region "2" is
  // read as a digit code and means Japan at 50 FPS.
  const Case cases[] = {
      {-1, "U", "Kivo Quenrath mod - Genesis : MY GAME NAME ", "USA system (60 FPS)"},
      {-1, "J", "Kivo Quenrath mod - Megadrive : MY GAME NAME ", "Japan system (60 FPS)"},
      {-1, "E", "Kivo Quenrath mod - Megadrive : MY GAME NAME ", "Europe system (50 FPS)"},
      {-1, "2", "Kivo Quenrath mod - Megadrive : MY GAME NAME ", "Japan system (50 FPS)"},
      {1, "J", "Kivo Quenrath mod - Genesis : MY GAME NAME ", ""},
      {3, "U", "Kivo Quenrath mod - Megadrive : MY GAME NAME ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.regions);
    Country = c.country;
    fake::Trace.clear();
    ASSERT_EQ(LoadAndStartRom(Write("titled.bin", Cartridge("MY   GAME    NAME", c.regions))), 1);
    // The name is followed by 31 blanks of padding in its field, which also shrink to one; hence
    // the blank at the end of each title.
    EXPECT_EQ(fake::Title, c.title) << "runs of blanks become one";
    std::vector<std::string> messages = Only({"message "});
    if (*c.message)
      EXPECT_EQ(messages, std::vector<std::string>{std::string("message ") + c.message + " 4000"});
    else
      EXPECT_TRUE(messages.empty());
  }
}

TEST_F(StartServices, GenesisStartCallsInOrder) {
  ASSERT_EQ(LoadAndStartRom(Write("order.bin", Cartridge("ORDER", "U"))), 1);
  EXPECT_EQ(
      Only({"sram", "patch load", "menu", "pacing", "ramsearch", "lua", "ym init", "psg init",
            "68k reset", "z80 reset", "vdp reset"}),
      (std::vector<std::string>{"sram load", "68k reset", "z80 reset", "vdp reset",
                                "ym init 7670453", "psg init 3579545", "patch load", "menu build",
                                "pacing reset", "ramsearch reset", "lua restart", "menu build"}))
      << "the last menu build is LoadAndStartRom's own";
  // Forces a 50 Hz machine although the header says "U". The expected clocks are the master clock
  // divided by 7 and by 15 with the fraction dropped: 53693175 gives 7670453 and 3579545, and
  // 53203424 gives 7600489 and 3546894.
  Country = 2;
  fake::Trace.clear();
  ASSERT_EQ(LoadAndStartRom(Write("order.bin", Cartridge("ORDER", "U"))), 1);
  EXPECT_TRUE(Has("ym init 7600489"));
  EXPECT_TRUE(Has("psg init 3546894"));
}

TEST_F(StartServices, NetplaySessionSkipsTheSaveRam) {
  NetplaySession = 1;
  ASSERT_EQ(LoadAndStartRom(Write("net.bin", Cartridge("NET", "U"))), 1);
  NetplaySession = 0;
  EXPECT_FALSE(Has("sram load"));
  // An empty range, switched off: the session leaves no save RAM mapped, besides loading no file.
  EXPECT_EQ(SramState.SramStart, 0);
  EXPECT_EQ(SramState.SramEnd, 0);
  EXPECT_EQ(SramState.SramEnabled, 0);
}

TEST_F(StartServices, CloseRomSavesAndStopsInOrder) {
  ASSERT_EQ(LoadAndStartRom(Write("close.bin", Cartridge("CLOSE", "U"))), 1);
  // Raised by hand so that closing has dumps to stop and a netplay game to end.
  WavDumping = GymDumping = true;
  NetplayGameRunning = 1;
  fake::Trace.clear();
  CloseRom();
  // The "bram" prefix is listed although no such event is expected: a cartridge game must not save
  // the CD backup RAM.
  EXPECT_EQ(Only({"lua", "bram", "sram", "patch", "wav", "gym", "title"}),
            (std::vector<std::string>{"lua stop", "sram save", "patch save", "wav stop", "gym stop",
                                      "title Kivo Quenrath mod - Idle"}));
  EXPECT_EQ(NetplayGameRunning, 0);
  fake::Trace.clear();
  CloseRom();
  EXPECT_TRUE(fake::Trace.empty()) << "nothing without a game";
}

TEST_F(StartServices, OpeningClosesTheRunningGameOnlyOnceAFileIsObtained) {
  ASSERT_EQ(LoadAndStartRom(Write("first.bin", Cartridge("FIRST", "U"))), 1);
  fake::Trace.clear();
  // The file cannot be opened, so the load gives up with 0 before it touches the running game.
  EXPECT_EQ(LoadAndStartRom((Dir() / "absent.bin").string()), 0);
  EXPECT_FALSE(Has("sram save")) << "the running game was not closed";
  EXPECT_EQ(SystemFlags.GenesisStarted, 1);
  // An empty file does open, so the running game is closed first and the load then fails with -1,
  // leaving no game at all.
  EXPECT_EQ(LoadAndStartRom(Write("empty.bin", {})), -1);
  EXPECT_TRUE(Has("sram save")) << "an obtained file closes the game first";
  EXPECT_EQ(SystemFlags.GenesisStarted, 0);
  EXPECT_TRUE(Has("menu build"));
}

TEST_F(StartServices, ADamagedIpsPatchIsReportedOnScreen) {
  struct Case {
    const char* name;
    std::string patch;
    bool reported;
    uint32_t at800, at801;  // the image bytes afterwards
  };
  // A record is a 3-byte offset, a 2-byte size and the data: 00 08 00, 00 01, 42 puts 0x42 at
  // 0x800. A size of 0 means a run, with a 2-byte count and one value, so 00 02, 42 fills 0x800
  // and 0x801. The lengths 11 and 13 are given because the zero bytes would otherwise end the
  // string early. Without the end mark the record is still applied, but the patch is reported.
  const Case cases[] = {
      {"good", std::string("PATCH\x00\x08\x00\x00\x01\x42", 11) + "EOF", false, 0x42, 0x00},
      {"run-length", std::string("PATCH\x00\x08\x00\x00\x00\x00\x02\x42", 13) + "EOF", false, 0x42,
       0x42},
      {"no end mark", std::string("PATCH\x00\x08\x00\x00\x01\x42", 11), true, 0x42, 0x00},
      {"not a patch", "HELLO", true, 0x00, 0x00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The loader pairs a patch with a game by base name, so this file must be called ipsgame like
    // the image.
    std::ofstream(Dir() / "ipsgame.ips", std::ios::binary) << c.patch;
    fake::Trace.clear();
    ASSERT_EQ(LoadAndStartRom(Write("ipsgame.bin", Cartridge("IPS", "U"))), 1);
    std::vector<std::string> messages = Only({"message "});
    ASSERT_FALSE(messages.empty());
    // The region message that follows repeats the warning, so it is not
    // covered at once.
    const std::string& last = messages.back();
    EXPECT_EQ(last.find("IPS patch ipsgame.ips is damaged") != std::string::npos, c.reported) << last;
    EXPECT_NE(last.find("system ("), std::string::npos) << last;
    EXPECT_EQ(Main68kReadByte(0x800), c.at800);
    EXPECT_EQ(Main68kReadByte(0x801), c.at801);
  }
  // The directory outlives this test, and the patch would be applied to any later game called
  // ipsgame.
  std::filesystem::remove(Dir() / "ipsgame.ips");
}

TEST_F(StartServices, ChecksumFixOnStartAndReset) {
  std::vector<uint8_t> rom = Cartridge("SUM", "U");
  // The checksum adds the 16-bit words from 0x200 on. These two are the only ones there that are
  // not zero, so it is 0x1234 + 0x0001 = 0x1235.
  rom[0x300] = 0x12;
  rom[0x301] = 0x34;
  rom[0x800] = 0x00;
  rom[0x801] = 0x01;
  AutoFixChecksum = 1;
  ASSERT_EQ(LoadAndStartRom(Write("sum.bin", rom)), 1);
  EXPECT_EQ(Main68kReadWord(0x18E), 0x1235u);
  // Replaces the high byte alone, so 0x1235 becomes 0xAA35. The header lies below 0x200 and is not
  // part of the sum, which is why the reset arrives at 0x1235 again.
  Main68kWriteByteHooked(0x18E, 0xAA);  // the game's image changed (a patch code)
  EXPECT_EQ(Main68kReadWord(0x18E), 0xAA35u);
  ResetGenesisSystem();
  EXPECT_EQ(Main68kReadWord(0x18E), 0x1235u) << "a reset rewrites the checksum";
  AutoFixChecksum = 0;
}

TEST_F(StartServices, StartsAndClosingAreRefusedInsideAFrame) {
  ASSERT_EQ(LoadAndStartRom(Write("busy.bin", Cartridge("BUSY", "U"))), 1);
  SystemFlags.InFrame = 1;
  EXPECT_EQ(LoadAndStartRom(Write("other.bin", Cartridge("OTHER", "U"))), 0);
  CloseRom();
  EXPECT_EQ(SystemFlags.GenesisStarted, 1);
  EXPECT_NE(SystemFlags.LoadedGame, nullptr);
  // CloseRom does nothing while this is set, and the next SetUp relies on it to end the game.
  SystemFlags.InFrame = 0;
}

}  // namespace

namespace {

// Type detection by names alone for a recognised archive (the member behind
// the vertical bar), and through the data file that a cue sheet names.
TEST_F(StartServices, ArchiveMembersAndCueSheetsAreClassified) {
  // The content is no real archive; setting fake::ArchivePath is what makes the path count as one.
  const std::string archive = Write("games.zip", std::vector<uint8_t>(64, 0x50));
  fake::ArchivePath = archive;
  struct Case {
    std::string path;
    int type;
  };
  // A name holding "32X" gives 4, cartridge endings 2, disc endings 6 and anything else 10, with
  // upper and lower case treated alike.
  const Case members[] = {
      {archive + "|Game 32X.bin", 4},  // the name test comes before the ".bin" rule
      {archive + "|Game.smd", 2},     {archive + "|Game.GEN", 2},
      {archive + "|Game.32X", 4},     {archive + "|dir\\x32x.zip", 4},
      {archive + "|disc.Cue", 6},     {archive + "|disc.iso", 6},
      {archive + "|disc.raw", 6},     {archive + "|game.bin", 2},
      {archive + "|readme", 10},  // no full stop in the member: the archive's own ".zip|readme"
      {archive + "|notes.txt", 10},   {archive, 10},
  };
  for (const Case& c : members) EXPECT_EQ(DetectRomType(c.path), c.type) << c.path;

  // A cue sheet: its data file decides; a raw image there gives 7.
  std::vector<uint8_t> raw(2352, 0);
  // A raw sector of 2352 bytes has 16 bytes of sync and header before its data, so the mark sits
  // at 16. The 2048-byte sector below holds data alone and has it at 0.
  std::memcpy(&raw[16], "SEGADISCSYSTEM", 14);
  const std::string rawImage = Write("disc.bin", raw);
  const std::string cue = Write("disc.cue", std::vector<uint8_t>(10, 'x'));
  fake::CuePath = cue;
  fake::CueDataFile = rawImage;
  EXPECT_EQ(DetectRomType(cue), 7);
  std::vector<uint8_t> iso(2048, 0);
  std::memcpy(&iso[0], "segadiscsystem", 14);
  fake::CueDataFile = Write("disc.iso", iso);
  EXPECT_EQ(DetectRomType(cue), 6) << "the mark is compared in any case";
  fake::CueDataFile = Dir().string() + "/missing.iso";
  EXPECT_EQ(DetectRomType(cue), -1) << "a data file that cannot be opened";
  fake::CueDataFile = Dir().string() + "/other.CUE";
  EXPECT_EQ(DetectRomType(cue), 2) << "a cue sheet naming a cue sheet: the file itself counts";
  fake::CuePath = Dir().string() + "/absent.cue";
  EXPECT_EQ(DetectRomType(fake::CuePath), -1) << "a cue sheet that cannot be opened";
  fake::Trace.clear();
  EXPECT_EQ(DetectRomType(Write("x.cu", std::vector<uint8_t>(4, 0))), 2);
  EXPECT_FALSE(Has("cue " + Dir().string() + "/x.cu"));
  EXPECT_EQ(DetectRomType("cue"), -1);
  EXPECT_TRUE(Only({"cue "}).empty())
      << "a path of 3 characters is no cue sheet, and nor is one ending in CU";

  // Opening a member of no known kind: recorded and named, nothing started.
  fake::Trace.clear();
  EXPECT_EQ(LoadAndStartRom(archive + "|readme"), -1);
  EXPECT_EQ(SystemFlags.LoadedGame, nullptr);
  EXPECT_EQ(SystemFlags.GenesisStarted, 0);
  EXPECT_TRUE(Has("menu build"));
  // The recent list keeps the archive without the member behind the bar.
  EXPECT_EQ(RecentRoms[0], archive);
  EXPECT_EQ(RomPath, Dir().string() + "/");
  EXPECT_FALSE(RomLoadError.empty());
  // SetUp does not restore RomPath, so the folder this start recorded is replaced here.
  RomPath = ".\\";
}

}  // namespace
