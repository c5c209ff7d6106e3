/*
 * Checks the instruction trace and the memory access log, first their range files alone and then
 * both tools on a running cartridge. The parser and matcher tests need no machine; they work on
 * texts and on entries filled by hand. The TraceRun tests start the cartridge with a log folder of
 * their own, switch the tools on, run frames, switch them off and then read the log files back.
 * The tools' switches and folder are global, so the fixture resets them before and after a test.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>

#include "debug/trace_log.h"
#include "machine.h"

using namespace debug_test;

namespace {

// ---- Range file grammar ---------------------------------------------------

struct GrammarCase {
  const char* name;
  std::string text;
  // Number of leading items the parser must accept before it stops.
  int items;
};

// A complete range file: three entries for each of the four kinds, in the order the parser
// expects.
std::string FullFile() {
  return "hook_pc1 1 1000 1000\nhook_pc2 0 0 0\nhook_pc3 0 0 0\n"
         "hook_rd1 1 ff0000 ff00ff\nhook_rd2 0 0 0\nhook_rd3 0 0 0\n"
         "hook_wr1 6 ff0002 ff0003\nhook_wr2 0 0 0\nhook_wr3 0 0 0\n"
         "hook_ppu1 0 0 0\nhook_ppu2 0 0 0\nhook_ppu3 0 0 0\n";
}

TEST(AccessLogRangeFile, ReadsItemsInOrderAndStopsAtTheFirstMismatch) {
  const GrammarCase cases[] = {
      {"all twelve", FullFile(), 12},
      {"blank lines and spaces between items",
       "\n\nhook_pc1   1\t1000 1000\n\n  hook_pc2 0 0 0 hook_pc3 0 0 0 hook_rd1 1 FF0000 0xff00ff", 4},
      {"items out of order stop the read", "hook_rd1 1 0 0\nhook_pc1 1 0 0\n", 0},
      {"a missing number stops the read", "hook_pc1 1 1000\nhook_pc2 0 0 0\n", 0},
      {"a misspelt keyword", "hook_pc1 1 2 3\nhook_pcc2 0 0 0\n", 1},
      {"non-hex number", "hook_pc1 1 2 3\nhook_pc2 z 0 0\n", 1},
      {"empty file", "", 0},
  };
  for (const auto& c : cases) {
    AccessLogRanges r;
    // Set beforehand so that the check below proves the parser clears what an earlier file left in
    // the record.
    r.Pc[0].Active = true;
    EXPECT_EQ(ParseAccessLogRanges(c.text.data(), c.text.size(), r), c.items) << c.name;
    EXPECT_TRUE(r.Loaded) << c.name;
    EXPECT_FALSE(r.Pc[0].Active) << c.name;
    // The entries in file order, so that an index below the returned count means an entry that was
    // read.
    const AccessLogEntry* all[12] = {&r.Pc[0], &r.Pc[1], &r.Pc[2], &r.Rd[0], &r.Rd[1], &r.Rd[2],
                                     &r.Wr[0], &r.Wr[1], &r.Wr[2], &r.Ppu[0], &r.Ppu[1], &r.Ppu[2]};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(all[i]->Used, i < c.items) << c.name << " entry " << i;
  }
  AccessLogRanges r;
  const std::string full = FullFile();
  ParseAccessLogRanges(full.data(), full.size(), r);
  EXPECT_EQ(r.Rd[0].First, 0xFF0000u);
  EXPECT_EQ(r.Rd[0].Last, 0xFF00FFu);
  EXPECT_EQ(r.Wr[0].Mode, 6u);
}

// One access of size bytes at address, tried against one range.
struct MatchCase {
  uint32_t mode, first, last, address, size;
  bool match;
};

TEST(AccessLogRangeFile, PlainRangesAndBankWindowsMatchAsDocumented) {
  // Mode 1 compares whole addresses. Mode 0 compares bank and low half separately: 0x00FF00 to
  // 0x01FF10 means banks 00 to 01 with low halves FF00 to FF10, so 0x00FF20 misses although it
  // lies between the two numbers.
  const MatchCase cases[] = {
      {1, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 2, true},   // a word write whose first byte is the last address
      {1, 0xFF0010, 0xFF001F, 0xFF000E, 2, false},  // ends before the range
      {1, 0xFF0010, 0xFF001F, 0xFF000E, 4, true},   // a long that reaches into it
      {1, 0xFF0010, 0xFF001F, 0xFF0020, 1, false},
      {0, 0x00FF00, 0x01FF10, 0x00FF20, 1, false},  // low half above the window's
      {0, 0x00FF00, 0x01FF10, 0x01FF05, 1, true},
      {0, 0x00FF00, 0x01FF10, 0x02FF05, 1, false},  // bank above
      {0, 0x00FF00, 0x01FF10, 0x00FEFF, 2, true},   // last byte enters the window
  };
  for (const auto& c : cases) {
    AccessLogEntry e;
    e.Used = true;
    e.Mode = c.mode;
    e.First = c.first;
    e.Last = c.last;
    EXPECT_EQ(AccessLogRangeMatches(e, c.address, c.size), c.match)
        << std::hex << c.mode << " " << c.first << "-" << c.last << " at " << c.address << "/" << c.size;
  }
  // Used stays unset here, so the entry must not match however wide its range is.
  AccessLogEntry unused;
  unused.Mode = 1;
  unused.Last = 0xFFFFFFFF;
  EXPECT_FALSE(AccessLogRangeMatches(unused, 0x10, 1));
}

TEST(AccessLogRangeFileFuzz, MutatedFilesNeverReadOutsideTheText) {
  // The fixed seed makes a failing text come up again on the next run.
  std::mt19937 rng(1234);
  const std::string base = FullFile();
  for (int i = 0; i < 4000; ++i) {
    std::string t = base;
    const int edits = 1 + static_cast<int>(rng() % 8);
    // The test for an empty text also keeps the modulo below from dividing by zero.
    for (int e = 0; e < edits && !t.empty(); ++e) {
      size_t at = rng() % t.size();
      switch (rng() % 4) {
        case 0: t[at] = static_cast<char>(rng()); break;
        case 1: t.erase(at, 1 + rng() % 5); break;
        case 2: t.insert(at, 1, static_cast<char>(rng())); break;
        // A cut at 0 leaves an empty text, which ends the edits and gives the parser a size of 0.
        default: t.resize(at); break;
      }
    }
    // An exact-size heap copy, so reading past the end is caught.
    std::unique_ptr<char[]> copy(new char[t.size() ? t.size() : 1]);
    std::memcpy(copy.get(), t.data(), t.size());
    AccessLogRanges r;
    const int n = ParseAccessLogRanges(copy.get(), t.size(), r);
    ASSERT_GE(n, 0);
    ASSERT_LE(n, 12);
  }
}

// ---- Tracing and logging a running game ------------------------------------

class TraceRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // Switches off whatever an earlier test left on before the folder changes.
    StopTraceAndLogging();
    dir_ = TempDir();
    TraceLogFolder = dir_.string();
    StartCartridge();
  }
  void TearDown() override {
    StopTraceAndLogging();
    TraceLogFolder.clear();
  }
  // The lines of one log file; a missing file gives no lines.
  std::vector<std::string> Lines(const char* name) {
    std::vector<std::string> lines;
    std::stringstream s(ReadText(dir_ / name));
    for (std::string l; std::getline(s, l);) lines.push_back(l);
    return lines;
  }
  std::filesystem::path dir_;
};

TEST_F(TraceRun, TraceLinesArePinnedAndEachAddressIsTracedAtMost64Times) {
  ToggleInstructionTrace();
  EXPECT_EQ(InstructionTraceFlag, 1);
  RunFrames(3);
  ToggleInstructionTrace();
  auto lines = Lines("trace.log");
  ASSERT_GE(lines.size(), 10u);
  EXPECT_EQ(lines[0], "TRACE STARTED");
  EXPECT_EQ(lines[1], "");
  // One more line follows the stop mark, so the mark is the last but one.
  EXPECT_EQ(lines[lines.size() - 2], "TRACE STOPPED");
  // The first instructions of the program, whole lines.
  const char* golden[] = {
      "00:0200  46 FC  MOVE    #$2000,SR                A0=00000000 A1=00000000 A2=00000000 A3=00000000 "
      "A4=00000000 A5=00000000 A6=00000000 A7=00FFFE00 D0=00000000 D1=00000000 D2=00000000 D3=00000000 "
      "D4=00000000 D5=00000000 D6=00000000 D7=00000000 xnzvc",
  };
  EXPECT_EQ(lines[2], golden[0]);
  int loopLines = 0, rtsLines = 0;
  for (const auto& l : lines) {
    // rfind with position 0 tests only the start of the line, so register values further right do
    // not matter.
    if (l.rfind("00:020E  4E B9  JSR     ($00000300)", 0) == 0) ++loopLines;
    if (l.rfind("00:0304  4E 75  RTS                              A0=", 0) == 0) ++rtsLines;
  }
  if (std::getenv("SHOWTRACE")) std::fprintf(stderr, "%s\n", ReadText(dir_ / "trace.log").c_str());
  // The main loop passes these addresses far more than 64 times in three frames, so the counts
  // show the limit itself.
  EXPECT_EQ(loopLines, 64);
  EXPECT_EQ(rtsLines, 64);
}

TEST_F(TraceRun, StoppingAndStartingAgainAppendsANewBlockWithFreshCounters) {
  ToggleInstructionTrace();
  RunFrames(2);
  ToggleInstructionTrace();
  ToggleInstructionTrace();
  RunFrames(2);
  ToggleInstructionTrace();
  int starts = 0, loops = 0;
  for (const auto& l : Lines("trace.log")) {
    starts += l == "TRACE STARTED";
    loops += l.rfind("00:020E  4E B9", 0) == 0;
  }
  EXPECT_EQ(starts, 2);
  // Two blocks of 64, which holds only if the second start clears the counters per address.
  EXPECT_EQ(loops, 128);
}

TEST_F(TraceRun, AccessLogWritesTheRangesAccessesAndOneShotsGoToTheTrace) {
  // hook_wr1 covers the counter of the inner subroutine; hook_rd1 and hook_wr2 cover the interrupt
  // handler's counter.
  WriteText(dir_ / "hook_log.txt",
            "hook_pc1 0 0 0\nhook_pc2 0 0 0\nhook_pc3 0 0 0\n"
            "hook_rd1 1 ff0002 ff0003\nhook_rd2 0 0 0\nhook_rd3 0 0 0\n"
            "hook_wr1 1 ff0000 ff0001\nhook_wr2 6 ff0002 ff0002\nhook_wr3 0 0 0\n"
            "hook_ppu1 0 0 0\nhook_ppu2 0 0 0\nhook_ppu3 0 0 0\n");
  ToggleInstructionTrace();
  ToggleAccessLog();
  RunFrames(2);
  ToggleAccessLog();
  ToggleInstructionTrace();
  EXPECT_EQ(MainAccessLogRanges.Wr[1].Mode, 2u);  // the one-shot became a plain trace-file range
  auto log = Lines("hook.txt");
  ASSERT_GE(log.size(), 6u);
  EXPECT_EQ(log[0], "MEMORY ACCESS LOGGING STARTED");
  // The logged address is 4 past the start of the ADDQ at 0x308; the handler's ADDQ at 0x400 shows
  // as 0x404 in the same way. The values start at 1 because StartCartridge clears work RAM.
  EXPECT_EQ(log[2], "[00:030C] W16 = 0001 [FF0000]");
  EXPECT_EQ(log[3], "[00:030C] W16 = 0002 [FF0000]");
  bool handlerRead = false;
  for (const auto& l : log) handlerRead |= l == "[00:0404] R16 = 0000 [FF0002]";
  EXPECT_TRUE(handlerRead);
  int marked = 0;
  for (const auto& l : Lines("trace.log")) marked += l.rfind("** [00:0404] W16 = ", 0) == 0;
  EXPECT_GE(marked, 1);
}

TEST_F(TraceRun, ListenersAreRegisteredOnlyWhileASwitchIsOn) {
  EXPECT_FALSE(Main68kHooks.Active);
  ToggleInstructionTrace();
  EXPECT_TRUE(Main68kHooks.Active);
  ToggleInstructionTrace();
  EXPECT_FALSE(Main68kHooks.Active);
  ToggleAccessLog();  // no range file: logging on, nothing logged
  EXPECT_TRUE(Main68kHooks.Active);
  RunFrames(1);
  ToggleAccessLog();
  EXPECT_FALSE(Main68kHooks.Active);
  auto log = Lines("hook.txt");
  // The start and stop marks with the lines around them, and no access between.
  ASSERT_EQ(log.size(), 5u);
  EXPECT_EQ(log[3], "MEMORY ACCESS LOGGING STOPPED");
}

TEST_F(TraceRun, TracingAndLoggingDoNotChangeTheGame) {
  RunFrames(20);
  const uint32_t plain = FrameHash();
  // The second run starts from the same cleared work RAM as the first, so a different hash can
  // come from the tools.
  StartCartridge();
  WriteText(dir_ / "hook_log.txt", FullFile());
  ToggleInstructionTrace();
  ToggleAccessLog();
  RunFrames(20);
  EXPECT_EQ(FrameHash(), plain);
}

}  // namespace
