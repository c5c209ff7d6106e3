// Runs real games on the whole machine headless, as the program does, and
// gathers what the tests want to see of a run.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kivo_test {

struct GameRun {
  bool started = false;
  std::string error;
  uint32_t endPc = 0;
  int frames = 0;
  int vblankInterrupts = 0;      // frames whose V interrupt the 68000 took
  uint64_t m68kInstructions = 0;
  uint64_t z80Instructions = 0;
  uint64_t z80SoundWrites = 0;   // YM2612 and PSG writes made by the Z80
  std::map<int, int> illegalExceptions;  // vector (4, 10, 11) -> illegal, line A, line F exceptions taken
  int fetchFaultFrames = 0;      // frames that ended with the 68000 outside every fetch region
  int vramNonZeroBytes = 0;
  int64_t soundEnergy = 0;       // sum of |sample| over the last frames
};

// Every ROM of the data folder's roms/ (.bin, .md, .smd, .gen), sorted.
std::vector<std::filesystem::path> GameFiles();
// Brings the machine up as the program's start does, once per process, with
// the games' save RAM and backup RAM files in a temporary folder.
void InitMachineOnce();
// Loads the game and runs it for the given number of frames; afterStart runs
// once the game has started, before its first frame. Every start finds empty
// save RAM and backup RAM folders, so that each run of a game is its first.
GameRun RunGame(const std::filesystem::path& rom, int frames,
                const std::function<void()>& afterStart = {});

}  // namespace kivo_test
