// A key pressed in a virtual display reaches the controller ports of a game
// running in the real program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <png.h>

#include "support/data.h"
#include "support/shell.h"

namespace fs = std::filesystem;

namespace {

using kivo_test::OnPath;
using kivo_test::Quote;

std::string WhyCannotRun() {
  if (std::string(KIVO_PROGRAM).empty()) return "the program is not built (no SDL2/ImGui)";
  for (const char* p : {"xvfb-run", "Xvfb", "xdotool"})
    if (!OnPath(p)) return std::string(p) + " is not installed";
  return "";
}

std::string Run(const std::string& command) { return kivo_test::CommandOutput(command); }

// The games of the data folder.
std::vector<fs::path> Games() { return kivo_test::DataFiles("roms", {".bin", ".smd", ".gen"}); }

// A small cartridge that reads pad 1 with TH low on every pass of its loop
// and paints the backdrop red until Start is seen; then it paints it blue and
// stops reading the pad (every later frame is a lag frame).
std::vector<uint8_t> PadTestCartridge() {
  std::vector<uint8_t> rom(0x800, 0);
  auto put16 = [&](size_t at, uint16_t v) {
    rom[at] = static_cast<uint8_t>(v >> 8);
    rom[at + 1] = static_cast<uint8_t>(v);
  };
  auto put32 = [&](size_t at, uint32_t v) {
    put16(at, static_cast<uint16_t>(v >> 16));
    put16(at + 2, static_cast<uint16_t>(v));
  };
  put32(0, 0x00FFFE00);  // stack
  put32(4, 0x200);       // start
  const char* system = "SEGA GENESIS    ";
  for (size_t i = 0; i < 16; ++i) rom[0x100 + i] = static_cast<uint8_t>(system[i]);
  for (size_t i = 0; i < 96; ++i) rom[0x120 + i] = ' ';
  const char* name = "PAD TEST";
  for (size_t i = 0; name[i]; ++i) rom[0x120 + i] = rom[0x150 + i] = static_cast<uint8_t>(name[i]);
  put32(0x1A4, 0x7FF);
  const uint16_t code[] = {
      0x46FC, 0x2700,                  // move.w #$2700,sr
      0x41F9, 0x00C0, 0x0004,          // lea $C00004,a0
      0x30BC, 0x8144,                  // display on
      0x30BC, 0x8F02,                  // auto-increment 2
      0x30BC, 0x8700,                  // backdrop: colour 0
      0x13FC, 0x0040, 0x00A1, 0x0009,  // port 1 control: TH is an output
      // loop:
      0x13FC, 0x0000, 0x00A1, 0x0003,  // TH low
      0x1039, 0x00A1, 0x0003,          // move.b $A10003,d0
      0x0800, 0x0005,                  // btst #5,d0 (Start)
      0x6710,                          // beq pressed
      0x20BC, 0xC000, 0x0000,          // colour 0 ...
      0x33FC, 0x000E, 0x00C0, 0x0000,  // ... := red
      0x60DC,                          // bra loop
      // pressed:
      0x20BC, 0xC000, 0x0000,          // colour 0 ...
      0x33FC, 0x0E00, 0x00C0, 0x0000,  // ... := blue
      0x60F0,                          // bra pressed
  };
  for (size_t i = 0; i < std::size(code); ++i) put16(0x200 + 2 * i, code[i]);
  return rom;
}

long ReportNumber(const std::string& output, const std::string& key) {
  auto at = output.find("kivo-test: frames=");
  if (at == std::string::npos) return -1;
  at = output.find(" " + key + "=", at);
  if (at == std::string::npos) return -1;
  return std::strtol(output.c_str() + at + key.size() + 2, nullptr, 10);
}

// The colour (0xRRGGBB) at the middle of a PNG picture, -1 when unreadable.
long MiddlePixel(const std::vector<char>& file) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return -1;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return -1;
  size_t at = (static_cast<size_t>(image.height / 2) * image.width + image.width / 2) * 3;
  return static_cast<long>(pixels[at]) << 16 | pixels[at + 1] << 8 | pixels[at + 2];
}

struct TraceLine {
  unsigned frame = 0;
  unsigned long long packed = 0;
  unsigned start = 1;
  int read = 0;
};

struct GameRun {
  std::string output;
  std::vector<TraceLine> trace;
  std::vector<char> picture;
};

// The frame the key presses of RunGame wait for (a multiple of 60: the pads'
// trace has a line on it).
constexpr int kPressFrame = 120;

GameRun RunGame(const fs::path& rom, int frames, bool press, const std::string& tag,
                const std::vector<uint8_t>& romBytes, const std::string& moreKeys = "");

// Runs the game for a number of frames in a virtual display; with press,
// the Return key (player 1's Start) goes down once the game has run
// kPressFrame frames and up once the pad shows it. The picture of the last
// frame is read back. The actions wait for the frames in the pads' trace
// (a line at least every 60 frames, and at every change), never for wall
// time: moreKeys may call "wait_for_frame N" too.
GameRun RunGame(const fs::path& rom, int frames, bool press, const std::string& tag) {
  return RunGame(rom, frames, press, tag, {});
}

GameRun RunGame(const fs::path& romIn, int frames, bool press, const std::string& tag,
                const std::vector<uint8_t>& romBytes, const std::string& moreKeys) {
  fs::path rom = romIn;
  fs::path dir = fs::temp_directory_path() / ("kivo_input_xvfb_" + std::to_string(getpid()));
  fs::create_directories(dir);
  if (!romBytes.empty()) {
    rom = dir / "padtest.bin";
    std::ofstream(rom, std::ios::binary).write(reinterpret_cast<const char*>(romBytes.data()),
                                               static_cast<std::streamsize>(romBytes.size()));
  }
  fs::path trace = dir / (tag + ".trace"), picture = dir / (tag + ".png"), script = dir / (tag + ".sh");
  {
    std::ofstream s(script);
    // Waits (up to two minutes, a safety net) until the trace holds a line
    // matching the pattern, or the program has ended.
    s << "trace=" << Quote(trace.string()) << "\n"
      << "wait_for() { i=0; until grep -q \"$1\" \"$trace\" 2>/dev/null || ! kill -0 $pid 2>/dev/null"
         " || [ $i -ge 2400 ]; do sleep 0.05; i=$((i+1)); done; }\n"
      << "wait_for_frame() { wait_for \"^frame=$1 \"; }\n"
      << "KIVO_TEST_INPUT_TRACE=\"$trace\" " << Quote(KIVO_PROGRAM) << " --test-no-sound --test-frames " << frames
      << " --test-capture " << Quote(picture.string()) << " " << Quote(rom.string()) << " &\n"
      << "pid=$!\n"
      << "wid=$(xdotool search --sync --name 'Kivo' | head -1)\n"
      << "xdotool windowfocus --sync \"$wid\"\n"
      << "wait_for_frame " << kPressFrame << "\n";
    if (press) s << "xdotool keydown Return\nwait_for p1start=0\nxdotool keyup Return\n";
    s << moreKeys;
    s << "wait $pid\n";
  }
  GameRun run;
  run.output = Run("xvfb-run -a -s '-screen 0 1024x768x24' sh " + Quote(script.string()) + " 2>&1");
  std::ifstream t(trace);
  std::string line;
  while (std::getline(t, line)) {
    TraceLine l;
    if (std::sscanf(line.c_str(), "frame=%u packed=%llx p1start=%u previous_frame_read_pads=%d", &l.frame, &l.packed,
                    &l.start, &l.read) == 4)
      run.trace.push_back(l);
  }
  std::ifstream png(picture, std::ios::binary);
  run.picture.assign(std::istreambuf_iterator<char>(png), {});
  fs::remove_all(dir);
  return run;
}

TEST(InputXvfb, AKeyPressedInTheDisplayReachesTheControllerPortOfARunningGame) {
  if (std::string why = WhyCannotRun(); !why.empty()) GTEST_SKIP() << why;
  KIVO_REQUIRE_DATA("roms");
  auto games = Games();
  if (games.empty()) GTEST_SKIP() << "no games in the roms folder";
  GameRun run = RunGame(games.front(), 300, true, "press");
  ASSERT_FALSE(run.trace.empty()) << run.output;
  EXPECT_EQ(run.trace.front().start, 1u) << "released before the press";
  bool pressed = false, releasedAfter = false;
  for (const TraceLine& l : run.trace) {
    if (l.start == 0) {
      pressed = true;
      EXPECT_EQ(l.packed & 0x80, 0u) << "the packed image shows Start at frame " << l.frame;
      EXPECT_EQ(l.packed | 0x80, ~0ull) << "nothing else pressed at frame " << l.frame;
    } else if (pressed) {
      releasedAfter = true;
    }
  }
  EXPECT_TRUE(pressed) << "Start never reached port 1\n" << run.output;
  EXPECT_TRUE(releasedAfter) << "Start stayed pressed after the key was released";
  EXPECT_NE(run.output.find("frames=300"), std::string::npos) << run.output;
}

TEST(InputXvfb, StartChangesTheGamesPicture) {
  if (std::string why = WhyCannotRun(); !why.empty()) GTEST_SKIP() << why;
  // A game known to answer Start on its first screen: Cave Story leaves its
  // title for the menu. (The project's pad test cartridge shows the same on
  // any data folder: StartPressedInTheDisplayChangesTheCartridgesPicture.)
  const fs::path game = kivo_test::DataDir() / "roms" / "cavestory.bin";
  if (!fs::exists(game)) GTEST_SKIP() << "no " << game << " (set KIVO_DATA)";
  const int frames = 480;
  GameRun still = RunGame(game, frames, false, "still");
  GameRun stillAgain = RunGame(game, frames, false, "still_again");
  GameRun pressed = RunGame(game, frames, true, "pressed");
  ASSERT_FALSE(still.picture.empty()) << still.output;
  // Emulation is repeatable: without input the same frame shows the same picture.
  ASSERT_EQ(still.picture, stillAgain.picture) << game;
  ASSERT_FALSE(pressed.picture.empty()) << pressed.output;
  bool read = false;
  for (const TraceLine& l : pressed.trace) read |= l.read != 0 && l.frame > 0;
  ASSERT_TRUE(read) << "the game did not read its controllers";
  EXPECT_NE(still.picture, pressed.picture) << game << ": the picture at frame " << frames
                                            << " is the same with and without Start";
}

// The cartridge run twice, without and with Start (shared by two tests).
struct CartridgeRuns {
  GameRun still, pressed;
};
const CartridgeRuns& RunCartridge() {
  static CartridgeRuns runs = [] {
    CartridgeRuns r;
    r.still = RunGame("", 300, false, "cart_still", PadTestCartridge());
    r.pressed = RunGame("", 300, true, "cart_pressed", PadTestCartridge());
    return r;
  }();
  return runs;
}

TEST(InputXvfb, StartPressedInTheDisplayChangesWhatAPadReadingCartridgeDoes) {
  if (std::string why = WhyCannotRun(); !why.empty()) GTEST_SKIP() << why;
  const CartridgeRuns& runs = RunCartridge();
  // Without the key the cartridge reads the pad on every frame; after Start
  // it stops reading, so the frames after the press are lag frames.
  ASSERT_EQ(ReportNumber(runs.still.output, "frames"), 300) << runs.still.output;
  ASSERT_EQ(ReportNumber(runs.pressed.output, "frames"), 300) << runs.pressed.output;
  EXPECT_EQ(ReportNumber(runs.still.output, "lag"), 0) << runs.still.output;
  long lag = ReportNumber(runs.pressed.output, "lag");
  EXPECT_GT(lag, 0) << runs.pressed.output;
  EXPECT_LT(lag, 300) << runs.pressed.output;
  bool startSeen = false;
  for (const TraceLine& l : runs.pressed.trace) startSeen |= l.start == 0 && l.read == 1;
  EXPECT_TRUE(startSeen) << "Start was pressed while the cartridge read the pad";
}

TEST(InputXvfb, AnAcceleratorTypedInTheDisplayRunsItsCommand) {
  if (std::string why = WhyCannotRun(); !why.empty()) GTEST_SKIP() << why;
  // After Start the cartridge stops reading the pad, so every frame is a lag
  // frame; Ctrl R ("Reset Lag Counter") a while later sets the count back.
  // R alone and Ctrl Alt R are not bound and change nothing.
  const int frames = 300;
  GameRun run = RunGame("", frames, true, "cart_ctrl_r", PadTestCartridge(),
                        "xdotool key r\nxdotool key ctrl+alt+r\nwait_for_frame " + std::to_string(kPressFrame + 120) +
                            "\nxdotool key ctrl+r\n");
  ASSERT_EQ(ReportNumber(run.output, "frames"), frames) << run.output;
  unsigned pressFrame = 0;
  for (const TraceLine& l : run.trace)
    if (l.start == 0) {
      pressFrame = l.frame;
      break;
    }
  ASSERT_GT(pressFrame, 0u) << "Start never reached the cartridge";
  long lag = ReportNumber(run.output, "lag");
  // Without the reset the count would hold every frame after the press.
  EXPECT_GE(lag, 0);
  EXPECT_LT(lag, static_cast<long>(frames - pressFrame) - 10) << "pressed at frame " << pressFrame;
}

TEST(InputXvfb, StartPressedInTheDisplayChangesTheCartridgesPicture) {
  if (std::string why = WhyCannotRun(); !why.empty()) GTEST_SKIP() << why;
  const CartridgeRuns& runs = RunCartridge();
  long before = MiddlePixel(runs.still.picture), after = MiddlePixel(runs.pressed.picture);
  ASSERT_GE(before, 0) << runs.still.output;
  ASSERT_GE(after, 0) << runs.pressed.output;
  ASSERT_FALSE(before == 0 && after == 0) << "the window shows no game picture (black in both runs)";
  EXPECT_GT((before >> 16) & 0xFF, 0x80) << "red without the key: " << std::hex << before;
  EXPECT_GT(after & 0xFF, 0x80) << "blue after Start: " << std::hex << after;
}

}  // namespace
