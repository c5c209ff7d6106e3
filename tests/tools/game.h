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
// Starts a cartridge whose program at 0x200 is the given 16-bit words.
void StartProgramCartridge(const std::vector<uint16_t>& program);
// Runs frames with no input.
void RunFrames(int count);
// A fresh temporary folder for one test.
std::filesystem::path TempDir();
// A byte of 68000 RAM by console address (0xFF0000-0xFFFFFF), written
// straight into the host buffer.
void PokeRam(uint32_t address, uint8_t value);
std::string ReadText(const std::filesystem::path& path);

}  // namespace tools_test

#include "host/host_platform.h"

namespace tools_test {

// A display that records message boxes and answers them from a queue
// (kIdOk when the queue is empty). Installed for its lifetime.
struct FakePlatform : HostPlatform {
  struct Box {
    std::string text, caption;
    int type;
  };
  std::vector<Box> boxes;
  std::vector<int> answers;
  HostPlatform* saved;
  FakePlatform() : saved(Platform) { Platform = this; }
  ~FakePlatform() override { Platform = saved; }
  bool VideoInit(bool, bool, int, int, std::string&) override { return true; }
  void VideoEnd() override {}
  bool VideoReady() override { return true; }
  void DrawArea(int& w, int& h) override { w = 320, h = 240; }
  void Present(const PresentImage&, const Rect&, const Rect&) override {}
  void ClearScreen() override {}
  void WaitVerticalBlank() override {}
  void SetSwapInterval(int) override {}
  void SetTitle(const std::string&) override {}
  void InvalidateWindow() override {}
  void SetCursorVisible(bool) override {}
  void SetClientSize(int, int) override {}
  void GetWindowPosition(int& x, int& y) override { x = y = 0; }
  void SetWindowPosition(int, int) override {}
  void SetScreenSaverEnabled(bool) override {}
  bool ScreenSaverEnabled() override { return false; }
  int MessageBox(const std::string& text, const std::string& caption, int type) override {
    boxes.push_back({text, caption, type});
    if (answers.empty()) return kIdOk;
    const int a = answers.front();
    answers.erase(answers.begin());
    return a;
  }
  void PumpEvents() override {}
};

}  // namespace tools_test
