// A running game for the state tests, scripted pad input and per-frame hashes.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace state_test {

// Brings the machine up once per process; the save RAM files go to a
// temporary folder of the test program's own.
void InitOnce();
std::filesystem::path TempFolder();
// Starts a ROM file (1 on success).
int Start(const std::filesystem::path& rom);
// The first ROM of the data folder, else a small built-in cartridge.
std::filesystem::path SomeRom();
// A cartridge that writes 0x42 and 0x17 to SRAM bytes 1 and 0x1235, then waits.
std::filesystem::path SramWritingCartridge();
// A cartridge that keeps the count of its starts in SRAM byte 1 (a game that
// keeps battery RAM): each start adds one and shows the count in work RAM
// byte 0xFF0000, then waits.
std::filesystem::path StartCountingCartridge();
// The pads for frame n of a scripted run.
void ScriptedInput(uint32_t n);
// One frame with the scripted input for frame n, rendered.
void RunFrame(uint32_t n);
// A hash of the frame buffer, the frame's sound samples and the work RAM.
uint64_t FrameHash();
uint64_t RamHash();
std::vector<uint8_t> Build();

}  // namespace state_test
