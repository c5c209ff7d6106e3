/*
 * Drives the program one pass at a time: after the events are pumped, a debug screen comes first,
 * then a loaded game, then GYM playback, then an idle screen. GamePass decides between pausing,
 * stepping a frame and running normally. MainLoopPass is the shorter variant for waiting scripts;
 * it shares the pause flag and the silence timer but counts its idle sleeps separately.
 */
#include "frontend/main_loop.h"

#include <algorithm>

#include "core/system.h"
#include "core/frame.h"
#include "core/services.h"
#include "host/clock.h"
#include "host/pacing.h"
#include "host/pending_links.h"
#include "host/present.h"
#include "host/sound_output.h"
#include "host/update.h"
#include "sound/sound.h"

int MainLoopRunning;
int WindowActive;
int Paused;
int& EmulationPaused = Paused;
int FastForwardToggle;
int BackgroundInput;
int SkipLagEnabled;
int SkipLagPending;
int SkipLagRingValid;
int FrameAdvanceJustPaused;
uint32_t LastFrameAdvanceTime;
int IdleSleepCounter;
int ScriptIdleSleepCounter;
int IntroPassCounter;
int MainWindowFocused = 1;
int UiHoldsEmulation;
MainLoopInput LoopInput;

namespace {

// Two copies of the held state are kept: one finds a release at the start of GamePass, the other a
// press at its end, so the press is acted on in the following pass.
int frameAdvanceReleaseSeen;
int frameAdvancePressSeen;
int frameAdvancePressedLastPass;

bool KeyDown(bool (*f)()) { return f && f(); }
bool FrameAdvanceRequested() { return LoopInput.FrameAdvancePressed && LoopInput.FrameAdvancePressed(); }
// Automatic frame skip is -1 and is raised to 0, which gives 2, a sleep on every second pass; a
// skip of 3 gives 5. The result is at least 2, so the modulo never divides by zero.
int SkipDivisor() { return std::max(FrameSkip, 0) + 2; }

// The last sound is cleared 125 ms after the latest stepped frame. The flag makes this happen once
// per pause, and stepping a frame lowers it again.
void SilenceAfterIdle() {
  if (!SoundRingSilenced && Clock().TickCount() - LastFrameAdvanceTime >= 125) {
    SoundClearBuffer();
    SoundRingSilenced = 1;
  }
}

void StepPausedFrame() {
  RunOneUpdate();
  SoundRingSilenced = 0;
  LastFrameAdvanceTime = Clock().TickCount();
  FrameAdvanceJustPaused = 0;
}

void PauseByFrameAdvance() {
  EmulationPaused = 1;
  SoundClearBuffer();
  SoundRingSilenced = 1;
  FrameAdvanceJustPaused = 1;
}

void GamePass() {
  if (LoopInput.UpdateAutoFire) LoopInput.UpdateAutoFire();
  if (MenuDirty) {
    BuildMainMenu();
    MenuDirty = 0;
  }
  bool accepted = InputAccepted();
  bool keyDown = KeyDown(LoopInput.FrameAdvanceKeyDown);
  bool release = false;
  // Without accepted input the remembered key state stays as it was, so losing the focus is not
  // taken for a release.
  if (accepted) {
    release = frameAdvanceReleaseSeen && !keyDown;
    frameAdvanceReleaseSeen = keyDown;
  }
  // Frame advance that skips lag frames needs in-memory states; until they
  // exist it behaves as plain frame advance.
  bool skip = SkipLagEnabled && StatesAvailable();
  FastForwardActive = FastForwardToggle || (KeyDown(LoopInput.FastForwardKeyDown) && accepted);
  if (skip && SkipLagPending && !EmulationPaused) {
    SkipLagPending = 0;
    EmulationPaused = 1;
  } else {
    SkipLagPending = 0;
    if (skip && (release || frameAdvancePressedLastPass) && !FrameAdvanceJustPaused && SkipLagRingValid) {
      SkipLagPending = 1;
      EmulationPaused = 0;
    } else if (accepted && FrameAdvanceRequested()) {
      if (EmulationPaused) StepPausedFrame();
      else PauseByFrameAdvance();
    } else {
      // Background input alone does not keep the game running: normal frames need an active
      // window, while a frame-advance step needs just accepted input.
      if (WindowActive && !EmulationPaused && !UiHoldsEmulation) RunEmulationStep();
      else SilenceAfterIdle();
      if (AllowIdle != 0) {
        if (EmulationPaused) {
          Clock().Sleep(1);
        } else {
          ++IdleSleepCounter;
          if (!FastForwardActive && IdleSleepCounter % SkipDivisor() == 0) Clock().Sleep(1);
        }
      }
    }
  }
  if (accepted) {
    frameAdvancePressedLastPass = !frameAdvancePressSeen && keyDown;
    frameAdvancePressSeen = keyDown;
  } else {
    frameAdvancePressedLastPass = 0;
  }
}

}  // namespace

bool InputAccepted() { return MainWindowFocused || BackgroundInput; }

void PumpMessages() {
  if (Platform) Platform->PumpEvents();
  if (LoopInput.Poll) LoopInput.Poll();
}

void MainLoopOnePass() {
  PumpMessages();
  if (DebugScreenMode != 0) {
    PresentFrame();
    Clock().Sleep(10);
    return;
  }
  if (LoadedGame) {
    GamePass();
    return;
  }
  if (GymPlaying) {
    GymPlayPaced();
    IdleIntroScreen();
    return;
  }
  switch (IntroStyle) {
    case 1: IdleIntroScreen(); break;
    case 2: IdleEffectScreen(); break;
    case 3:
      RunGenesisFrame(0);
      PresentFrame();
      break;
    default:
      // Redrawn on every tenth pass; with the 20 ms sleep below that is about five times a second.
      if (++IntroPassCounter % 10 == 0) {
        DdrawClearBlitSurface();
        PresentFrame();
      }
      break;
  }
  // The debug screen, a game and GYM playback return earlier, so this sleep paces the idle styles
  // alone.
  Clock().Sleep(20);
}

void RunMainLoop() {
  while (MainLoopRunning) MainLoopOnePass();
}

// True tells the script that its frame is done or that no game is loaded; false tells it to go on
// waiting. With runFlag false no frame is run here, but one that is due is still reported as true.
bool MainLoopPass(bool runFlag, bool idleFlag) {
  PumpMessages();
  if (LoopInput.UpdateAutoFire) LoopInput.UpdateAutoFire();
  if (MenuDirty) {
    BuildMainMenu();
    MenuDirty = 0;
  }
  if (!LoadedGame) return true;
  bool result = false;
  bool stepped = false;
  if (WindowActive || BackgroundInput) {
    if (FrameAdvanceRequested()) {
      if (EmulationPaused) {
        if (runFlag) RunOneUpdate();
        SoundRingSilenced = 0;
        LastFrameAdvanceTime = Clock().TickCount();
        FrameAdvanceJustPaused = 0;
        return true;
      }
      PauseByFrameAdvance();
      return false;
    }
    if (WindowActive && !EmulationPaused) {
      result = runFlag ? RunEmulationStep() != 0 : true;
      stepped = true;
    }
  }
  if (!stepped) SilenceAfterIdle();
  if (AllowIdle != 0 && idleFlag) {
    if (EmulationPaused) {
      Clock().Sleep(1);
    } else {
      ++ScriptIdleSleepCounter;
      if (!FastForwardActive && ScriptIdleSleepCounter % SkipDivisor() == 0) Clock().Sleep(1);
    }
  }
  return result;
}
