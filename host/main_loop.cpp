#include "host/main_loop.h"

#include <algorithm>
#include <cstring>

#include "core/system.h"
#include "core/frame.h"
#include "core/outside_writes.h"
#include "core/services.h"
#include "host/clock.h"
#include "host/pacing.h"
#include "core/controller.h"
#include "core/settings.h"
#include "host/shell_settings.h"
#include "host/capture.h"
#include "host/redraw.h"
#include "video/vdp/color_tables.h"
#include "host/present.h"
#include "host/sound_output.h"
#include "host/pads.h"
#include "host/update.h"
#include "sound/sound.h"
#include "video/vdp/vdp.h"
#include "host/shell_links.h"

int SkipLagEnabled;
int SkipLagPending;
int SkipLagRingValid;
int FrameAdvanceJustPaused;
uint32_t LastFrameAdvanceTime;
int IdleSleepCounter;
int ScriptIdleSleepCounter;
int IntroPassCounter;
int SkipLagRingIndex;
int AnyScriptRunning;
uint8_t SkipLagStates[2][kStateBufferSize];
uint64_t SkipLagInputs[2];

namespace {

int frameAdvanceReleaseSeen;
int frameAdvancePressSeen;
int frameAdvancePressedLastPass;

bool KeyDown(bool (*f)()) { return f && f(); }
bool FrameAdvanceRequested() { return LoopInput.FrameAdvancePressed && LoopInput.FrameAdvancePressed(); }
int SkipDivisor() { return std::max(FrameSkip, 0) + 2; }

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

void OverridePads(uint64_t word) {
  InputSetScriptOverride(static_cast<uint32_t>(word), static_cast<uint32_t>(word >> 32), 0xFFFFFFFFu, 0xFFFFFFFFu);
}

// One step of frame advance that skips lag frames: silent frames run until
// one reads the pads; the machine then goes back one frame and runs that
// earlier frame again as an ordinary, rendered update.
void LagSkipStep() {
  int i = SkipLagRingIndex & 1;
  if (FrameCount == 0 || !SkipLagRingValid) {
    EmulationPaused = 1;
    SkipLagPending = 0;
    SkipLagRingValid = 0;
    return;
  }
  SkipLagInputs[i] = LastPackedInput;
  OverridePads(SkipLagInputs[i]);
  ++SkipLagRingIndex;
  MachineStates.Build(SkipLagStates[i]);
  SkipLagRingValid = 1;
  int limit = FastForwardActive ? 8 : FrameSkip;
  if (ControllerPortBlock.LagFlag) {
    if (SkipCounter + 1 >= limit) RedrawScreen();
  }
  if (!ControllerPortBlock.LagFlag) SystemFlags.SoundMuted = 1;
  UpdateInputForFrame();
  if (FrameNoRender) FrameNoRender();
  SystemFlags.SoundMuted = 0;
  SoundRingSilenced = 0;
  LastFrameAdvanceTime = Clock().TickCount();
  if (ControllerPortBlock.LagFlag) {
    FinishLagFrame();
    return;
  }
  MachineStates.Import(SkipLagStates[SkipLagRingIndex & 1]);
  OverridePads(SkipLagInputs[(SkipLagRingIndex + 1) & 1]);
  RunOneUpdate();
  EmulationPaused = 1;
  SkipLagPending = 0;
  SkipLagRingValid = 0;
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
    ShellLinks.ShownStateChanged();
    MenuDirty = 0;
  }
  bool accepted = InputAccepted();
  bool keyDown = KeyDown(LoopInput.FrameAdvanceKeyDown);
  bool release = false;
  if (accepted) {
    release = frameAdvanceReleaseSeen && !keyDown;
    frameAdvanceReleaseSeen = keyDown;
  }
  // Frame advance that skips lag frames needs in-memory states; without
  // them it behaves as plain frame advance.
  bool skip = SkipLagEnabled && !AnyScriptRunning && StatesAvailable();
  FastForwardActive = FastForwardToggle || (KeyDown(LoopInput.FastForwardKeyDown) && accepted);
  if (skip && SkipLagPending && !EmulationPaused) {
    LagSkipStep();
  } else {
    SkipLagPending = 0;
    if (skip && (release || frameAdvancePressedLastPass) && !FrameAdvanceJustPaused && SkipLagRingValid) {
      SkipLagPending = 1;
      EmulationPaused = 0;
    } else if (accepted && FrameAdvanceRequested()) {
      if (EmulationPaused) {
        if (skip) {
          int slot = SkipLagRingIndex & 1;
          SkipLagInputs[slot] = LastPackedInput;
          ++SkipLagRingIndex;
          MachineStates.Build(SkipLagStates[slot]);
          SkipLagRingValid = 1;
        }
        StepPausedFrame();
      } else {
        PauseByFrameAdvance();
      }
    } else {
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

void PumpMessages() {
  if (Platform) Platform->PumpEvents();
  if (LoopInput.Poll) LoopInput.Poll();
  // The scripts' time without the main loop counts from here again.
  ShellLinks.MessagesPumped();
}

void MainLoopOnePass() {
  PumpMessages();
  if (DebugScreenMode != 0) {
    ShellLinks.DrawDebugScreen();
    PresentFrame();
    Clock().Sleep(10);
    return;
  }
  if (SystemFlags.LoadedGame) {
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
      if (++IntroPassCounter % 10 == 0) {
        // Nothing renders the frame buffer while idle: start each picture
        // from black, so that an expired message (the overlays draw into the
        // frame buffer) or the last game's picture does not stay on screen.
        MachineWrittenOutside(MachineMemory::kFrameBuffer);
        std::memset(FrameBuffer32, 0, sizeof FrameBuffer32);
        std::memset(FrameBuffer16, 0, sizeof FrameBuffer16);
        DdrawClearBlitSurface();
        PresentFrame();
      }
      break;
  }
  Clock().Sleep(20);
}

void RunMainLoop() {
  while (MainLoopRunning) MainLoopOnePass();
}

bool MainLoopPass(bool runFlag, bool idleFlag) {
  PumpMessages();
  if (LoopInput.UpdateAutoFire) LoopInput.UpdateAutoFire();
  if (MenuDirty) {
    ShellLinks.ShownStateChanged();
    MenuDirty = 0;
  }
  if (!SystemFlags.LoadedGame) return true;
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
