// Scripts run as the program runs them: a context with a console that the
// test reads, a cartridge started for real, and main-loop passes that run
// one frame each on a clock of the test's own.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/clock.h"
#include "host/host_platform.h"

namespace lua_test {

std::filesystem::path TempDir();
std::filesystem::path WriteScript(const std::string& name, const std::string& source);
// A cartridge whose 68000 releases the Z80 and then, forever, copies the
// RAM byte at 0xFF0000 plus one to 0xFF0001 (the loop starts at 0x210; the
// add is at 0x216).
void StartCopyCartridge();
bool StartRom(const std::filesystem::path& rom, std::string& error);

// A display whose event pump can act on the running scripts.
struct PumpPlatform : HostPlatform {
  std::function<void()> OnPump;
  int Pumps = 0;
  HostPlatform* saved;
  PumpPlatform() : saved(Platform) { Platform = this; }
  ~PumpPlatform() override { Platform = saved; }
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
  int MessageBox(const std::string&, const std::string&, int) override { return kIdOk; }
  void PumpEvents() override {
    ++Pumps;
    if (OnPump) OnPump();
  }
};

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs a script in a fresh context; the context's id.
  int Run(const std::string& source, const std::string& name = "test.lua");
  // What the script printed (CR LF turned into LF).
  std::string Console(int id = 0) const;
  bool Started(int id = 0) const;
  ManualClock clock;
  PumpPlatform platform;
  int lastId = 0;
  std::vector<std::pair<int, bool>> stops;
};

}  // namespace lua_test
