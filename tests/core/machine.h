// Helpers for the core tests: a small cartridge image and a booted machine,
// built only through the core's own operations.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace core_test {

// A cartridge image in file byte order: vectors (SSP 0xFFFE00, PC 0x200), a
// header, and an endless loop (BRA.S *) at 0x200; size rounded up to even.
std::vector<uint8_t> MakeCartridge(uint32_t size = 0x10000);
// Writes bytes to a file and returns its path (inside a fresh temp folder).
std::filesystem::path WriteTemp(const std::string& name, const std::vector<uint8_t>& bytes);
// A fresh temporary folder for one test.
std::filesystem::path TempDir();
// Program-start set-up (contexts, tables) once per process.
void InitOnce();
// Loads an image into RomBuffer as a started Genesis cartridge.
void StartCartridge(const std::vector<uint8_t>& image);

}  // namespace core_test
