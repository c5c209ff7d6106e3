// Runs the program in a virtual display and reads back what it reports and
// the PNG it captured.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct ProgramRun {
  int exitCode = -1;
  std::string output;                         // standard output
  std::map<std::string, std::string> report;  // key=value pairs of the "kivo-test:" lines
  std::string Value(const std::string& key) const;
  long Number(const std::string& key) const;
};

// Runs the program under xvfb-run next to a shell script of actions (for
// xdotool); $wid is the program's window and $pid its process. env is a list
// of NAME=value for the program.
ProgramRun RunProgramWithActions(const std::vector<std::string>& args, const std::string& actions,
                                 const std::vector<std::string>& env = {});
// The folder RunProgramWithActions runs the program in.
std::string ActionsFolder();
// Action lines for the controls the program marks (KIVO_TEST_UI_MARKS names
// the marks file): wait (up to a minute) until the file names the control, then
// click its centre, or move the pointer there without clicking; or wait
// until the file no longer names it.
std::string ClickMark(const std::string& marks, const std::string& name);
std::string HoverMark(const std::string& marks, const std::string& name);
std::string WaitForMark(const std::string& marks, const std::string& name);
std::string WaitUntilUnmarked(const std::string& marks, const std::string& name);
// Action lines that wait (up to a minute) until the file exists.
std::string WaitForFile(const std::string& file);
// Action lines that wait until the program ends by itself, and end it after
// two minutes (a safety net: a run that never ends fails by what it did not
// report).
std::string WaitForExit();
// Action lines that wait (up to a minute) until the --test-hash-trace file
// has traced that frame or a later one.
std::string WaitForFrame(const std::string& trace, unsigned frame);

// Empty when the program can be run here, else why not (for GTEST_SKIP).
std::string WhyProgramCannotRun();
// The same, with xdotool to press keys and click for the test.
std::string WhyClicksCannotRun();
// Skips the test when the program cannot run here (WhyProgramCannotRun).
#define REQUIRE_PROGRAM()                    \
  do {                                       \
    std::string why = WhyProgramCannotRun(); \
    if (!why.empty()) GTEST_SKIP() << why;   \
  } while (0)
// Runs the program with args under xvfb-run; env is a list of NAME=value.
// With a folder, the program runs there (and reads its Kivo.cfg).
ProgramRun RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                      const std::string& folder = "");

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  uint32_t At(int x, int y) const;  // 0xRRGGBB
  bool Load(const std::string& path);
};

// A file's bytes (empty when it cannot be read).
std::string ReadFileText(const std::string& path);

// A fresh file name in the test's temporary folder.
std::string TempPath(const std::string& name);

// What --test-hash-trace wrote: the frames with their hashes in the order
// seen, the on-screen messages, and for each message how many frames were
// seen before it.
struct HashTrace {
  std::vector<std::pair<unsigned, std::string>> frames;
  std::vector<std::string> messages;
  std::vector<size_t> messageAt;
  // The frames seen again: how many sightings repeat a frame, and the frames
  // whose hash then differed from their first sighting.
  struct Repeats {
    int count = 0;
    std::vector<unsigned> differing;
  };
  Repeats RepeatedFrames() const;
};
HashTrace ReadHashTrace(const std::string& path);
