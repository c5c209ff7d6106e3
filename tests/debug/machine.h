// A started machine for the debugging-tool tests: a small cartridge whose
// main loop calls a subroutine that calls another one, with the vertical
// interrupt on and a handler at 0x400.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace debug_test {

// The program's addresses.
constexpr uint32_t kLoop = 0x20E;     // JSR $300
constexpr uint32_t kOuter = 0x300;    // BSR.W $308
constexpr uint32_t kInner = 0x308;    // ADDQ.W #1,$FF0000
constexpr uint32_t kHandler = 0x400;  // ADDQ.W #1,$FF0002 ; RTE

// The program-start initialisation, once per test program.
void InitMachineOnce();
void StartCartridge();
void RunFrames(int count);
// CRC-32 of both the 32-bit frame buffer and 68000 RAM.
uint32_t FrameHash();
uint32_t Crc(const void* data, size_t size);
std::filesystem::path TempDir();
std::string ReadText(const std::filesystem::path& path);
void WriteText(const std::filesystem::path& path, const std::string& text);

}  // namespace debug_test
