// The program's run: makes the window and the sound device, starts the
// emulator with the user's command line (or the idle screen) and runs the
// main loop until the user quits. A driver around the run (the test driver)
// may act at its fixed points; the shipped program has none.
#pragma once
#include <string>
#include <vector>

class SdlPlatform;
class SdlAudioRing;

class ProgramDriver {
 public:
  virtual ~ProgramDriver() = default;
  // The window exists; the main window (configuration, menus) is not made yet.
  virtual void WindowOpened(SdlPlatform&) {}
  // The main window is created; nothing has started.
  virtual void BeforeStart(SdlPlatform&) {}
  // True when the driver starts the game itself (in place of the command line).
  virtual bool StartGame() { return false; }
  // The game (or the idle screen) has started; the loop is about to run.
  virtual void Started() {}
  // After every pass of the main loop.
  virtual void AfterPass(SdlPlatform&, SdlAudioRing&) {}
  // The loop has ended and everything is shut down (the sound device closed);
  // the window still exists.
  virtual void Finished(SdlPlatform&, SdlAudioRing&) {}
};

// Runs the program; returns its exit code.
int RunProgram(const std::vector<std::string>& commandLine, ProgramDriver* driver);
