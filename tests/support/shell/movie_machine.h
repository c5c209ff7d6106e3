// A running game for the movie tests: scripted pads, frames through the
// movie's input step, per-frame hashes, and movies recorded and played
// through the movie commands.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace movie_test {

void InitOnce();
std::filesystem::path TempFolder();
int Start(const std::filesystem::path& rom);
// Start, then the settings every movie test begins from: take 0, every
// player's track recorded, no automatic backup or close, no box pending.
int StartForMovies(const std::filesystem::path& rom);
std::filesystem::path SomeRom();
// Which scripted take drives the pads (two takes differ on every frame).
extern int Take;
// The pads for frame n of the current take.
void ScriptedInput(uint32_t n);
// One frame: a playing movie sets the pads, else the script does; a
// recording movie takes them. Returns the frame's hash (frame buffer,
// sound, work RAM).
uint64_t Frame();
// Records a new movie (from reset, or from now with a start state) through
// the Record New Movie command.
bool RecordNew(const std::string& path, bool fromNow, const std::string& author = "tester");
// Stops the open movie through the Stop Movie command.
void Stop();
// The answer every message box gets (7, No, unless a test sets another).
extern int BoxAnswer;
// The message boxes shown since the last call.
std::vector<std::string> TakeBoxes();
std::vector<uint8_t> ReadAll(const std::filesystem::path& p);
void WriteAll(const std::filesystem::path& p, const std::vector<uint8_t>& bytes);

}  // namespace movie_test
