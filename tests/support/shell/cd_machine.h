// A running CD machine for the state and movie tests: the busy boot ROM of
// support/cd_boot.h on a generated ISO image, scripted pad input and
// per-frame hashes that cover the CD memories.
#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

namespace cd_machine {

// Writes the boot ROM and the disc into folder (once) and starts the CD
// system on them; 1 on success. The shell's services must be set up first
// (state_test::InitOnce or movie_test::InitOnce).
int Start(const std::filesystem::path& folder);
// The same on a cue sheet of three tracks: the data track, track 2 as BINARY
// audio (a tone), and, when withMp3, track 3 as an MP3 file made with sox and
// lame (0 when they are missing).
int StartWithAudio(const std::filesystem::path& folder, bool withMp3);
// Has the drive play track t from its start, as the sub CPU asks it: the
// command written to the drive's command registers.
void PlayTrack(int t);
// The disc image Start used.
std::filesystem::path Disc();
// One rendered CD frame with the pads set for frame n (pad 1 of the state
// tests' script); FrameCount counts it.
void RunFrame(uint32_t n);
// A hash of the frame buffer, the frame's sound samples, work RAM, program
// RAM and word RAM (both layouts).
uint64_t FrameHash();
// The CD block of the running machine (asserts its size).
std::vector<uint8_t> Build();

}  // namespace cd_machine
