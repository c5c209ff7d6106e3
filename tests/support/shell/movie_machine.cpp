/*
 * Plays a game and drives the movie commands with no one at the screen: InitOnce sets up the core
 * and its folders, and puts functions that answer at once in place of the message box and the
 * record dialog. Start loads a ROM, StartForMovies adds the movie settings, and each Frame call
 * then picks the source of the pads, runs one frame and returns its hash. What a command asks for
 * or says passes through globals: recordRequest, BoxAnswer and boxes.
 */
#include "support/shell/movie_machine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "core/controller.h"
#include "core/frame.h"
#include "core/memory.h"
#include "core/rom.h"
#include "core/services.h"
#include "core/start.h"
#include "frontend/movie_dialogs.h"
#include "host/command_ids.h"
#include "host/update.h"
#include "host/shell_links.h"
#include "rerecord/files.h"
#include "rerecord/movie.h"
#include "rerecord/rerecord.h"
#include "rerecord/state_block.h"
#include "sound/sound.h"
#include "support/data.h"
#include "support/shell/same_start.h"
#include "tests/core/temp_dir.h"
#include "video/vdp/vdp.h"

namespace movie_test {

int Take = 0;
int BoxAnswer = 7;

namespace {
uint64_t Fnv(uint64_t h, const void* p, size_t n) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  return h;
}

std::vector<std::string> boxes;
// RecordNew fills this before it sends the command, because the dialog hook takes no arguments and
// has to find the values here.
RecordMovieDialogModel recordRequest;

// The last argument is ignored: the answer is BoxAnswer whatever the box asks.
int RecordBox(const std::string& text, const std::string& caption, int) {
  boxes.push_back(caption + ": " + text);
  return BoxAnswer;
}

// A 64 KB image with big-endian vectors: the stack starts at 0xFFFE00 and the code at 0x200, where
// a branch to itself runs for good. Storing into bytes drops the upper bits of each shifted value
// in be32.
std::vector<uint8_t> Cartridge() {
  std::vector<uint8_t> rom(0x10000, 0);
  auto be32 = [&](uint32_t at, uint32_t v) {
    rom[at] = v >> 24, rom[at + 1] = v >> 16, rom[at + 2] = v >> 8, rom[at + 3] = v;
  };
  be32(0, 0x00FFFE00);
  be32(4, 0x00000200);
  std::memcpy(&rom[0x100], "SEGA MEGA DRIVE ", 16);
  std::memcpy(&rom[0x150], "MOVIE TEST CARTRIDGE", 20);
  std::memcpy(&rom[0x1F0], "U  ", 3);
  be32(0x1A4, 0xFFFF);
  rom[0x200] = 0x60, rom[0x201] = 0xFE;  // BRA.S *
  return rom;
}
}  // namespace

std::filesystem::path TempFolder() {
  static const std::filesystem::path d = kivo_test::MakeProcessTempDir("kivo_movie_");
  return d;
}

void InitOnce() {
  static bool done = false;
  if (done) return;
  done = true;
  InitCoreAtProgramStart();
  StartIdleBios();
  ProgramFolder = TempFolder().string() + "/";
  kivo_test::UseSaveFolders(TempFolder());
  SavePath = "states/";
  MoviePath = "movies/";
  std::filesystem::create_directories(TempFolder() / "movies");
  std::filesystem::create_directories(TempFolder() / "states");
  InstallMachineStates();
  TheMovie.InstallStateLink();
  MovieMessageBox = RecordBox;
  RecordMovieDialogHook = [] { RecordMovieDialogOk(recordRequest); };
}

int Start(const std::filesystem::path& rom) {
  InitOnce();
  // Every start finds the same files: no save RAM, no backup RAM.
  kivo_test::CloseAndForgetSaves();
  FrameCount = 0;
  return LoadAndStartRom(rom.string());
}

int StartForMovies(const std::filesystem::path& rom) {
  const int started = Start(rom);
  Take = 0;
  TheMovie.SetTrackFlags(7);
  AutoBackupEnabled = 0;
  MovieAutoClose = 0;
  // Comes after Start, so that boxes shown by the start or left from an earlier test are not
  // counted as this test's.
  TakeBoxes();
  return started;
}

std::filesystem::path SomeRom() {
  auto roms = kivo_test::DataFiles("roms", {".bin", ".md", ".gen"});
  if (!roms.empty()) return roms.front();
  auto path = TempFolder() / "loop.bin";
  WriteAll(path, Cartridge());
  return path;
}

void ScriptedInput(uint32_t n) {
  ControllerPort& p = ControllerPortBlock.Port1;
  // The product wraps at 32 bits and the shift drops its low 7, which scatters the buttons while
  // they still depend only on n and Take. Take 1 at frame 0 gets the x that take 0 has at frame
  // 7919. Start, Left, Right and Down come from n alone and are alike in every take.
  const uint32_t x = (n + 7919u * static_cast<uint32_t>(Take)) * 2654435761u >> 7;
  p.Start = ((n / 37) % 5) != 0;
  p.A = x & 1;
  p.B = (x >> 1) & 1;
  p.C = (x >> 2) & 1;
  p.X = (x >> 3) & 1;
  p.Mode = 1;
  p.Left = (n / 23) % 3 != 0;
  p.Right = (n / 29) % 3 != 1;
  p.Up = (x >> 4) & 1;
  p.Down = (n / 11) % 4 != 0;
  ControllerPort& q = ControllerPortBlock.Port2;
  q.A = (x >> 5) & 1;
  q.Y = (x >> 6) & 1;
  q.Start = 1;
}

uint64_t Frame() {
  // The pads are settled before FrameCount goes up, so the first frame after a start uses script
  // frame 0. The recording step comes after the script, so the movie takes the pads this frame
  // runs with.
  if (TheMovie.Status() == kMoviePlaying) ShellLinks.MoviePlayFrame();
  else ScriptedInput(FrameCount);
  if (TheMovie.Status() == kMovieRecording) ShellLinks.MovieRecordFrame();
  ++FrameCount;
  ControllerPortBlock.LagFlag = 1;
  RunGenesisFrame(0);
  uint64_t h = Fnv(1469598103934665603ull, Main68kRam, kMain68kRamSize);
  h = Fnv(h, FrameBuffer32, sizeof FrameBuffer32);
  h = Fnv(h, MixBufferLeft, sizeof(int32_t) * static_cast<size_t>(SamplesPerFrame));
  h = Fnv(h, MixBufferRight, sizeof(int32_t) * static_cast<size_t>(SamplesPerFrame));
  return h;
}

bool RecordNew(const std::string& path, bool fromNow, const std::string& author) {
  // Starts from a blank request, so that no field set for an earlier movie carries over.
  recordRequest = RecordMovieDialogModel{};
  recordRequest.MovieFile = path;
  recordRequest.Author = author;
  recordRequest.FromNow = fromNow;
  return MovieCommand(ID_RECORD_NEW_MOVIE) == 1;
}

void Stop() { MovieCommand(ID_STOP_MOVIE); }

std::vector<std::string> TakeBoxes() {
  std::vector<std::string> b;
  b.swap(boxes);
  return b;
}

std::vector<uint8_t> ReadAll(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

void WriteAll(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace movie_test
