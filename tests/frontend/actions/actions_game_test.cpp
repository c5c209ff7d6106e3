// Game and machine commands against a running homebrew game: command in,
// settings, counters, messages and the window title out.
#include "segacd/cd_drive.h"
#include "host/shell_settings.h"
#include <fstream>

#include "cpu/m68k/m68k.h"
#include "debug/hooks.h"
#include "host/file_dialog.h"
#include "tests/frontend/actions/actions_fixture.h"

namespace {

using ActionsGameTest = ActionsTest;

// One step of the table below. The test calls before, runs id through Run, then compares message
// and title and calls check, in that order. The steps share one running game and inherit whatever
// the earlier ones left, so moving or inserting a row can break later ones: "detection order:
// Europe first" expects Country 1 because "back to USA" ran just before it.
struct GameRow {
  const char* what;
  int id;
  // May be null, and then the step starts from the state the previous row left.
  std::function<void()> before;
  std::string message;  // the message shown last ("" none)
  // A text that ends in a blank is a prefix: GameTitle appends the name of the loaded game to it.
  // Other texts are compared as they stand, like the idle title after closing.
  std::string title;    // "" unchecked; "=" the title before the command
  std::function<void()> check;
};

// Builds the expected window title from a prefix and the overseas name, with runs of blanks cut to
// one. It reads the name from the loaded game, so a game must be loaded when it is called.
std::string GameTitle(const char* prefix) {
  std::string t = std::string(prefix) + SystemFlags.LoadedGame->OverseasName, out;
  // A blank is dropped when the output already ends in one, so the first blank of a run stays,
  // even at the end of the name. The prefix goes through the same loop, so a name that starts with
  // blanks merges with the prefix's last blank.
  for (char c : t)
    if (!(c == ' ' && !out.empty() && out.back() == ' ')) out += c;
  return out;
}

TEST_F(ActionsGameTest, CommandTable) {
  REQUIRE_GAME(*this);
  // Puts nonzero values into the counters, so that a zero afterwards proves the command cleared
  // them and a 50 proves it did not touch them.
  auto counters = [] {
    FrameCount = 50;
    LagCount = 7;
    LagCountTotal = 9;
  };
  auto countersZero = [] {
    EXPECT_EQ(FrameCount, 0u);
    EXPECT_EQ(LagCount, 0u);
    EXPECT_EQ(LagCountTotal, 0u);
    EXPECT_EQ(FrameSearchSteps, -1);
  };
  auto ntsc = [](int overseas) {
    EXPECT_EQ(SystemFlags.Overseas, overseas);
    EXPECT_EQ(SystemFlags.Pal, 0);
    EXPECT_EQ(LineTiming.CyclesPerLine68k, 488);
    EXPECT_EQ(LineTiming.CyclesPerLineZ80, 228);
    EXPECT_EQ(LineTiming.CyclesPerLineMasterSh2, 1464);
    EXPECT_EQ(Vdp.Lines_Total, 262u);
    EXPECT_EQ(Vdp.Status & 1, 0u);
    // 44100 samples a second at 60 frames a second give 735; the rate comes from the fixture's
    // SetUp.
    EXPECT_EQ(SamplesPerFrame, 735);
  };
  auto pal = [](int overseas) {
    EXPECT_EQ(SystemFlags.Overseas, overseas);
    EXPECT_EQ(SystemFlags.Pal, 1);
    EXPECT_EQ(LineTiming.CyclesPerLine68k, 487);
    EXPECT_EQ(LineTiming.CyclesPerLineZ80, 227);
    // Not three times the 68000 figure as in the NTSC case: 3 * 488 is 1464, but 3 * 487 would be
    // 1461. The PAL values have to be checked one by one, not derived from each other.
    EXPECT_EQ(LineTiming.CyclesPerLineMasterSh2, 1462);
    EXPECT_EQ(Vdp.Lines_Total, 312u);
    EXPECT_EQ(Vdp.Status & 1, 1u);
    // 44100 / 50 = 882.
    EXPECT_EQ(SamplesPerFrame, 882);
  };
  const GameRow rows[] = {
      {"hard reset", ID_HARD_RESET, counters, "Genesis reset", "=", countersZero},
      {"main 68000 reset unpauses", ID_RESET_MAIN_68K,
       [&] {
         counters();
         EmulationPaused = 1;
       },
       "68000 CPU reseted", "=",
       [&] {
         countersZero();
         EXPECT_EQ(EmulationPaused, 0);
       }},
      {"Z80 reset keeps the pause", ID_RESET_Z80,
       [&] {
         counters();
         EmulationPaused = 1;
       },
       "CPU Z80 reseted", "=",
       [&] {
         countersZero();
         EXPECT_EQ(EmulationPaused, 1);
         // Cleared here because the Z80 reset leaves the pause on and the following rows would
         // inherit it.
         EmulationPaused = 0;
       }},
      {"sub 68000 reset without the CD system", ID_RESET_SUB_68K, counters, "", "=", countersZero},
      {"master SH2 reset without the 32X", ID_RESET_MASTER_SH2, counters, "", "=", countersZero},
      {"Japan NTSC", ID_COUNTRY_AUTO + 1, nullptr, "Japan system (60 FPS)",
       "Kivo Quenrath mod - Megadrive : ",
       [&] {
         // Country is the command's offset from ID_COUNTRY_AUTO less one: offset 1 gives 0, offset
         // 4 gives 3, and the automatic entry itself gives -1.
         EXPECT_EQ(Country, 0);
         ntsc(0);
       }},
      {"USA", ID_COUNTRY_AUTO + 2, nullptr, "USA system (60 FPS)", "Kivo Quenrath mod - Genesis : ",
       [&] {
         EXPECT_EQ(Country, 1);
         ntsc(1);
       }},
      {"Europe", ID_COUNTRY_AUTO + 3, nullptr, "Europe system (50 FPS)",
       "Kivo Quenrath mod - Megadrive : ",
       [&] {
         EXPECT_EQ(Country, 2);
         pal(1);
       }},
      {"Japan PAL", ID_COUNTRY_AUTO + 4, nullptr, "Japan system (50 FPS)",
       "Kivo Quenrath mod - Megadrive : ",
       [&] {
         EXPECT_EQ(Country, 3);
         pal(0);
       }},
      {"back to USA", ID_COUNTRY_AUTO + 2, nullptr, "USA system (60 FPS)",
       "Kivo Quenrath mod - Genesis : ", nullptr},
      {"detection order: Europe first", ID_COUNTRY_ORDER_LAST, nullptr,
       "Country detec.order : EUR USA JAP", "=",
       [] {
         // The entries are numbered differently from Country. Read against the message "EUR USA
         // JAP", 2 is Europe, 0 is USA and 1 is Japan, while Country uses 0 for Japan and 1 for
         // USA.
         EXPECT_EQ(CountryOrder[0], 2);
         EXPECT_EQ(CountryOrder[1], 0);
         EXPECT_EQ(CountryOrder[2], 1);
         EXPECT_EQ(Country, 1);  // not automatic: the region stays
       }},
      {"detection order: second entry", ID_COUNTRY_ORDER_FIRST + 1, nullptr,
       "Country detec.order : USA EUR JAP", "=", nullptr},
      {"pause", ID_PAUSE, [] { EmulationPaused = 0; }, "", "=",
       [] { EXPECT_EQ(EmulationPaused, 1); }},
      {"unpause", ID_PAUSE, nullptr, "", "=", [] { EXPECT_EQ(EmulationPaused, 0); }},
      {"pause leaves a debug screen", ID_PAUSE,
       [] {
         // With a debug screen open and the game paused, one pause command must clear both, not
         // merely flip the pause.
         DebugScreenMode = 2;
         EmulationPaused = 1;
       },
       "", "=",
       [] {
         EXPECT_EQ(DebugScreenMode, 0);
         EXPECT_EQ(EmulationPaused, 0);
       }},
      {"next state from 9", ID_NEXT_STATE, [] { StateSlot = 9; }, "SLOT 0 [EMPTY]", "=",
       [] {
         // The ten slots form a ring, so 9 steps on to 0 and 0 steps back to 9. The backup slot 10
         // lies outside it; a later row steps on from there to 1, which fits (10 + 1) % 10.
         EXPECT_EQ(StateSlot, 0);
         EXPECT_EQ(MenuDirty, 1);
       }},
      {"previous state from 0", ID_PREVIOUS_STATE, [] { StateSlot = 0; }, "SLOT 9 [EMPTY]", "=",
       [] { EXPECT_EQ(StateSlot, 9); }},
      {"set state 3, occupied", ID_SET_STATE_1 + 2, [] { std::ofstream(SlotFileName(3)) << "x"; },
       "SLOT 3 [OCCUPIED]", "=", [] { EXPECT_EQ(StateSlot, 3); }},
      {"set state 0", ID_SET_STATE_0, nullptr, "SLOT 0 [EMPTY]", "=",
       [] { EXPECT_EQ(StateSlot, 0); }},
      {"load 5 selects the slot, which is empty", ID_LOAD_SLOT_1 + 4, nullptr,
       "SLOT 5 [EMPTY]", "=", [] { EXPECT_EQ(StateSlot, 5); }},
      {"save 0 selects the slot and saves", ID_SAVE_SLOT_0, nullptr,
       "STATE 0 SAVED", "=", [] { EXPECT_EQ(StateSlot, 0); }},
      {"backup state slot 10", ID_SAVE_BACKUP_STATE, nullptr, "STATE 10 SAVED", "=",
       [] { EXPECT_EQ(StateSlot, 10); }},
      {"next state after the backup slot", ID_NEXT_STATE, nullptr, "SLOT 1 [EMPTY]", "=",
       [] { EXPECT_EQ(StateSlot, 1); }},
      {"read-only toggle without a movie", ID_TOGGLE_READ_ONLY, nullptr,
       "Can't toggle read-only; no movie is active.", "=", nullptr},
      {"seek cancelled", ID_SEEK_TO_FRAME,
       [] {
         SeekTargetFrame = 500;
         // Earlier rows may have left the flag at 1, so it is cleared to show that cancelling the
         // seek sets it again.
         MenuDirty = 0;
       },
       "Seek Cancelled", "=",
       [] {
         EXPECT_EQ(SeekTargetFrame, 0u);
         EXPECT_EQ(MenuDirty, 1);
       }},
      {"perfect synchro off", ID_PERFECT_CD_SYNC, [] { PerfectSynchro = 1; }, "SegaCD normal mode",
       "=", [] { EXPECT_EQ(PerfectSynchro, 0); }},
      {"perfect synchro on", ID_PERFECT_CD_SYNC, nullptr, "SegaCD perfect synchro mode (slower)",
       "=", [] { EXPECT_EQ(PerfectSynchro, 1); }},
      {"RAM cart removed", ID_CD_SRAM_NONE,
       [] {
         RamCartPlugged = 1;
         // A size code other than the one plugged in two rows later, so that row has to change it.
         RamCartSizeCode = 3;
       },
       "SegaCD SRAM cart removed", "=", [] { EXPECT_EQ(RamCartPlugged, 0); }},
      {"RAM cart removed again", ID_CD_SRAM_NONE, nullptr, "", "=", nullptr},
      {"RAM cart 16 Kb", ID_CD_SRAM_NONE + 2, nullptr, "SegaCD SRAM cart plugged (16 Kb)", "=",
       [] {
         EXPECT_EQ(RamCartPlugged, 1);
         // Offset 2 from the "none" entry gives size code 1. Choosing the size that is already
         // plugged in shows no message, as the next row checks.
         EXPECT_EQ(RamCartSizeCode, 1);
       }},
      {"RAM cart 16 Kb again", ID_CD_SRAM_NONE + 2, nullptr, "", "=", nullptr},
      {"reset lag counter", ID_RESET_LAG_COUNTER, counters, "", "=",
       [] {
         EXPECT_EQ(LagCount, 0u);
         // The frame counter keeps the 50 from counters, which tells this command apart from the
         // resets.
         EXPECT_EQ(FrameCount, 50u);
       }},
      {"close", ID_CLOSE_ROM, [] { DebugScreenMode = 3; }, "", "Kivo Quenrath mod - Idle",
       [&] {
         EXPECT_EQ(SystemFlags.LoadedGame, nullptr);
         EXPECT_EQ(DebugScreenMode, 0);
         countersZero();
       }},
      // Without a game the resets do nothing at all.
      {"hard reset without a game", ID_HARD_RESET, counters, "", "=",
       [] { EXPECT_EQ(FrameCount, 50u); }},
      {"Z80 reset without a game", ID_RESET_Z80, nullptr, "", "=",
       [] { EXPECT_EQ(FrameCount, 50u); }},
      {"recent ROM 1 opens the game again", ID_RECENT_ROM_FIRST, nullptr, "", "",
       [&] {
         EXPECT_NE(SystemFlags.LoadedGame, nullptr);
         // Run stores the dispatch result in lastResult; 1 means the game was opened, while the
         // empty entry in the next row gives 0.
         EXPECT_EQ(lastResult, 1);
         countersZero();
       }},
      {"an empty recent entry opens nothing", ID_RECENT_ROM_LAST, nullptr, "", "=",
       [&] { EXPECT_EQ(lastResult, 0); }},
  };
  for (const GameRow& r : rows) {
    SCOPED_TRACE(r.what);
    if (r.before) r.before();
    // Taken after before and ahead of the command, so "=" compares across the command alone.
    std::string titleBefore = platform.title;
    EXPECT_EQ(Run(r.id), r.message);
    if (r.title == "=") {
      EXPECT_EQ(platform.title, titleBefore);
    } else if (!r.title.empty()) {
      // GameTitle is called after the command has run, because it needs the name of the game
      // loaded by then.
      EXPECT_EQ(platform.title, r.title.back() == ' ' ? GameTitle(r.title.c_str()) : r.title);
    }
    if (r.check) r.check();
  }
}

// A state saved or loaded under a name of its own says which file it was;
// the slot files keep their number.
TEST_F(ActionsGameTest, NamedStatesAreNamedInTheirMessages) {
  REQUIRE_GAME(*this);
  // Static, so that the dialog replacement below can read it without a capture.
  static std::string chosen;
  const FileDialogRunner keep = FileDialogHost;
  // Acts as a user who picks the file in chosen and confirms.
  FileDialogHost = [](FileDialogKind, std::string& name, FileDialogRequest&) {
    name = chosen;
    return true;
  };
  const std::string named = (folder / "before the gate.ks4").string();
  const std::string broken = (folder / "broken.ks1").string();
  std::ofstream(broken, std::ios::binary) << "not a state";
  // The named saves and loads must leave this slot selected: the quick save after them has to
  // report 2.
  StateSlot = 2;
  struct Row {
    const char* what;
    int id;
    std::string file;
    std::string message;  // the message starts with this
  } rows[] = {
      {"save as", ID_SAVE_STATE_AS, named, "STATE before the gate.ks4 SAVED"},
      {"load", ID_LOAD_STATE_AS, named, "STATE before the gate.ks4 LOADED"},
      {"a damaged file", ID_LOAD_STATE_AS, broken, "STATE broken.ks1 NOT LOADED: "},
      {"the slot after a named one", ID_QUICK_SAVE, "", "STATE 2 SAVED"},
      {"the slot loaded", ID_QUICK_LOAD, "", "STATE 2 LOADED"},
  };
  // The order matters: "save as" writes the file that "load" reads, and the quick save writes the
  // slot that the quick load reads.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    chosen = r.file;
    const std::string shown = Run(r.id);
    // Only the beginning is compared, because the message for a damaged file goes on with a reason
    // after the colon. The full text is printed on a mismatch.
    EXPECT_EQ(shown.substr(0, r.message.size()), r.message) << shown;
  }
  FileDialogHost = keep;
}

TEST_F(ActionsGameTest, AutomaticRegionFollowsTheHeaderAndTheOrder) {
  REQUIRE_GAME(*this);
  // Forces PAL first, so that the automatic choice has to set the region itself and cannot pass on
  // what was already there.
  Run(ID_COUNTRY_AUTO + 3);
  ASSERT_EQ(SystemFlags.Pal, 1);
  std::string m = Run(ID_COUNTRY_AUTO);
  EXPECT_EQ(Country, -1);
  // The region depends on the ROM found in the data folder, so the expected text is built from the
  // flags the command set. This checks that message and flags agree, not which region the ROM
  // ought to get.
  const char* expected = SystemFlags.Overseas ? (SystemFlags.Pal ? "Europe system (50 FPS)" : "USA system (60 FPS)")
                                  : (SystemFlags.Pal ? "Japan system (50 FPS)" : "Japan system (60 FPS)");
  EXPECT_EQ(m, expected);
  EXPECT_EQ(LineTiming.CyclesPerLine68k, SystemFlags.Pal ? 487 : 488);
  // Frames run at the new timing.
  RunOneUpdate();
  EXPECT_EQ(SamplesPerFrame, SystemFlags.Pal ? 882 : 735);
}

TEST_F(ActionsGameTest, TitleRunsOfBlanksBecomeOne) {
  REQUIRE_GAME(*this);
  // The name is changed in the loaded game itself; the region command then rebuilds the title from
  // it.
  std::snprintf(SystemFlags.LoadedGame->OverseasName, sizeof SystemFlags.LoadedGame->OverseasName, "%s", "MY   GAME  ");
  Run(ID_COUNTRY_AUTO + 2);
  EXPECT_EQ(platform.title, "Kivo Quenrath mod - Genesis : MY GAME ");
}

TEST_F(ActionsGameTest, RegionSwitchKeepsTheSoundChipsRegisters) {
  REQUIRE_GAME(*this);
  Ym2612Write(0, 0xB0);
  Ym2612Write(1, 0x3A);
  // The first byte selects tone channel 0 and gives the low four bits of its period, the second
  // gives the upper six: 0x12 and 5 make 0x125.
  PsgWrite(0x80 | 0x05);
  PsgWrite(0x12);
  int32_t ym = Ym2612Regs[0][0xB0], psg = Psg.registers[0];
  Run(ID_COUNTRY_AUTO + 3);
  EXPECT_EQ(Ym2612Regs[0][0xB0], ym);
  EXPECT_EQ(Psg.registers[0], psg);
  // The chip did change over to the PAL clock, so the registers survived a real restart.
  EXPECT_EQ(Ym2612.clock, kYm2612ClockPal);
  EXPECT_EQ(ring.Rate, 44100);
  EXPECT_TRUE(SoundOutput.Initialised);
}

TEST_F(ActionsGameTest, FailedSoundRestartLeavesTitleAndSoundOff) {
  REQUIRE_GAME(*this);
  std::string title = platform.title;
  // Makes the sound output fail to open when the region change restarts it.
  ring.OpenResult = false;
  EXPECT_EQ(Run(ID_COUNTRY_AUTO + 3), "");
  EXPECT_EQ(lastResult, 0);
  EXPECT_EQ(SoundEnabled, 0);
  EXPECT_EQ(platform.title, title);
  ring.OpenResult = true;
}

TEST_F(ActionsGameTest, HardResetRestartsTheGame) {
  REQUIRE_GAME(*this);
  if (DetectRomType(rom.string()) & 1) GTEST_SKIP() << "interleaved image";
  auto bytes = kivo_test::ReadFileBytes(rom);
  ASSERT_GE(bytes.size(), 8u);
  // The second long word of the 68000 vector table is the start address, high byte first: 00 00 02
  // 00 gives 0x200. An interleaved image does not hold these bytes in this order, hence the skip
  // above.
  uint32_t resetPc =
      static_cast<uint32_t>(bytes[4]) << 24 | bytes[5] << 16 | bytes[6] << 8 | bytes[7];
  Run(ID_HARD_RESET);
  M68kContext c;
  M68kGetState(&c);
  // The 68000 has 24 address lines, so the top byte is left out of the comparison.
  EXPECT_EQ(c.Pc & 0xFFFFFF, resetPc & 0xFFFFFF);
}

TEST_F(ActionsGameTest, NetplayRefusesResetsWithABox) {
  REQUIRE_GAME(*this);
  NetplaySession = 1;
  FrameCount = 40;
  EXPECT_EQ(Run(ID_HARD_RESET), "");
  // An assertion, because the next check reads the first box and must not do so when there is
  // none.
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_EQ(platform.boxes[0],
            "You can't do this during netplay.  You must first close the rom and kaillera client.");
  EXPECT_EQ(FrameCount, 40u);
  NetplaySession = 0;
}

TEST_F(ActionsGameTest, OpenRomThroughTheDialog) {
  REQUIRE_GAME(*this);
  // A dialog that opens the game: the counters start again.
  static std::string chosen;
  // Static for the same reason as in the named states test: the hook is a lambda without captures.
  chosen = rom.string();
  OpenRomDialogHook = [] { return LoadAndStartRom(chosen); };
  FrameCount = 9;
  EXPECT_EQ(DispatchCommand(ID_OPEN_ROM), 1);
  EXPECT_EQ(FrameCount, 0u);
  // A cancelled dialog changes nothing.
  OpenRomDialogHook = [] { return 0; };
  FrameCount = 9;
  EXPECT_EQ(DispatchCommand(ID_OPEN_ROM), 0);
  EXPECT_EQ(FrameCount, 9u);
  // A recent entry that is gone: the running game stays, the user is told.
  RecentRoms[3] = (folder / "missing.bin").string();
  // DispatchCommand is called directly here, so the message store has to be emptied by hand as Run
  // would do it.
  OsdMessage = OsdMessageRecord{};
  EXPECT_EQ(DispatchCommand(ID_RECENT_ROM_FIRST + 3), 0);
  EXPECT_NE(SystemFlags.LoadedGame, nullptr);
  EXPECT_NE(OsdCurrentMessage(), "");
  // The fixture does not restore the recent list, so the entry is removed here.
  RecentRoms[3].clear();
}

TEST_F(ActionsGameTest, BootCdWithoutADriveSaysSo) {
  RealDriveUse(nullptr);
  if (RealDriveInit() > 0) GTEST_SKIP() << "this machine has a CD-ROM drive";
  Run(ID_BOOT_CD);
  ASSERT_EQ(platform.boxes.size(), 1u);
  EXPECT_NE(platform.boxes[0].find("No CD-ROM drive can be used"), std::string::npos);
  // No game is needed for this test; the refusal must also leave the CD system unstarted.
  EXPECT_EQ(SystemFlags.CdStarted, 0);
}

}  // namespace
