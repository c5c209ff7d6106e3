// A started machine for the memory-tool tests: real games from the data
// folder, or a small cartridge that loops forever.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tools_test {

std::vector<std::filesystem::path> GameFiles();
// Loads and starts a game file; false (with the reason) when it does not start.
bool StartGame(const std::filesystem::path& rom, std::string& error);
// Starts a cartridge of the given size that loops at 0x200.
void StartLoopCartridge(uint32_t size = 0x20000);
// Runs frames with no input.
void RunFrames(int count);
// A fresh temporary folder for one test.
std::filesystem::path TempDir();
// A byte of 68000 RAM by console address (0xFF0000-0xFFFFFF), written
// straight into the host buffer.
void PokeRam(uint32_t address, uint8_t value);
std::string ReadText(const std::filesystem::path& path);

}  // namespace tools_test
