/*
 * Runs the program one pass at a time: a pass empties the event queue first and then takes one
 * path, which is the debug screen, the loaded game, gym playback or an intro screen. With a game
 * loaded, the frame-advance and fast-forward keys decide between running, stepping, pausing and
 * idling. Lag-skipping frame advance spreads over several passes: a press while paused saves a
 * state and steps, a later pass sets SkipLagPending, and the passes after that run frames until
 * one reads the pads. The passes hand this progress on through the global MainLoop record.
 */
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

MainLoopRecord MainLoop;

namespace {

// The states of the lag-skipping ring, one per slot (their pad words are
// MainLoop.SkipLagInputs).
uint8_t SkipLagStates[2][kStateBufferSize];

bool KeyDown(bool (*f)()) { return f && f(); }
bool FrameAdvanceRequested() { return LoopInput.FrameAdvancePressed && LoopInput.FrameAdvancePressed(); }
// A FrameSkip of 0 or below gives 2, so every second counted pass sleeps; 3 gives 5.
int SkipDivisor() { return std::max(FrameSkip, 0) + 2; }

// The idle sleep of a pass: a millisecond while paused, else one pass in
// SkipDivisor() of those counted (none while fast-forwarding).
void IdleSleep(int& counter) {
  if (EmulationPaused) {
    Clock().Sleep(1);
    return;
  }
  // Fast-forwarding leaves out the sleep but not the count. The counter is the caller's, so
  // GamePass and MainLoopPass keep separate rhythms.
  ++counter;
  if (!FastForwardActive && counter % SkipDivisor() == 0) Clock().Sleep(1);
}

void SilenceAfterIdle() {
  // SoundRingSilenced limits this to one clearing per silence, and the 125 ms wait lets the sound
  // of a single step play on for a while.
  if (!SoundRingSilenced && Clock().TickCount() - MainLoop.LastFrameAdvanceTime >= 125) {
    SoundClearBuffer();
    SoundRingSilenced = 1;
  }
}

void StepPausedFrame() {
  RunOneUpdate();
  SoundRingSilenced = 0;
  // Taken after the update, so the wait in SilenceAfterIdle runs from the end of the frame.
  MainLoop.LastFrameAdvanceTime = Clock().TickCount();
  MainLoop.FrameAdvanceJustPaused = false;
}

// The low half of the word becomes the first argument and the high half the second:
// 0x0000000200000001 gives 1 and 2.
void OverridePads(uint64_t word) {
  InputSetScriptOverride(static_cast<uint32_t>(word), static_cast<uint32_t>(word >> 32), 0xFFFFFFFFu, 0xFFFFFFFFu);
}

// One step of frame advance that skips lag frames: silent frames run until
// one reads the pads; the machine then goes back one frame and runs that
// earlier frame again as an ordinary, rendered update.
void LagSkipStep() {
  int i = MainLoop.SkipLagRingIndex & 1;
  // Without an earlier state there is nothing to go back to, so the skip is given up and the game
  // pauses.
  if (FrameCount == 0 || !MainLoop.SkipLagRingValid) {
    EmulationPaused = 1;
    MainLoop.SkipLagPending = false;
    MainLoop.SkipLagRingValid = false;
    return;
  }
  MainLoop.SkipLagInputs[i] = LastPackedInput;
  OverridePads(MainLoop.SkipLagInputs[i]);
  // From here on the index selects the other slot, which holds the older state. Starting at index
  // 1, slot 1 is filled now, the index becomes 2, and the import below takes slot 0.
  ++MainLoop.SkipLagRingIndex;
  MachineStates.Build(SkipLagStates[i]);
  MainLoop.SkipLagRingValid = true;
  int limit = FastForwardActive ? 8 : FrameSkip;
  if (ControllerPortBlock.LagFlag) {
    if (SkipCounter + 1 >= limit) RedrawScreen();
  }
  if (!ControllerPortBlock.LagFlag) SystemFlags.SoundMuted = 1;
  UpdateInputForFrame();
  if (FrameNoRender) FrameNoRender();
  SystemFlags.SoundMuted = 0;
  SoundRingSilenced = 0;
  MainLoop.LastFrameAdvanceTime = Clock().TickCount();
  if (ControllerPortBlock.LagFlag) {
    // SkipLagPending stays set, so the next pass runs another frame, saving first over the older
    // slot.
    FinishLagFrame();
    return;
  }
  MachineStates.Import(SkipLagStates[MainLoop.SkipLagRingIndex & 1]);
  // The pad word comes from the slot filled in this step, not from the imported one: index 2 gives
  // state 0 with word 1.
  OverridePads(MainLoop.SkipLagInputs[(MainLoop.SkipLagRingIndex + 1) & 1]);
  RunOneUpdate();
  EmulationPaused = 1;
  MainLoop.SkipLagPending = false;
  MainLoop.SkipLagRingValid = false;
}

void PauseByFrameAdvance() {
  EmulationPaused = 1;
  SoundClearBuffer();
  SoundRingSilenced = 1;
  MainLoop.FrameAdvanceJustPaused = true;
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
  // While input is not accepted the remembered key state stays as it was, so a change in that time
  // shows up as an edge later.
  if (accepted) {
    release = MainLoop.FrameAdvanceReleaseSeen && !keyDown;
    MainLoop.FrameAdvanceReleaseSeen = keyDown;
  }
  // Frame advance that skips lag frames needs in-memory states; without
  // them it behaves as plain frame advance.
  bool skip = MainLoop.SkipLagEnabled && !ShellLinks.AnyScriptStarted() && StatesAvailable();
  FastForwardActive = FastForwardToggle || (KeyDown(LoopInput.FastForwardKeyDown) && accepted);
  if (skip && MainLoop.SkipLagPending && !EmulationPaused) {
    LagSkipStep();
  } else {
    MainLoop.SkipLagPending = false;
    bool startSkip = skip && (release || MainLoop.FrameAdvancePressedLastPass) &&
                     !MainLoop.FrameAdvanceJustPaused && MainLoop.SkipLagRingValid;
    if (startSkip) {
      // This pass only arms the skip; LagSkipStep first runs on the next one, which needs
      // EmulationPaused cleared.
      MainLoop.SkipLagPending = true;
      EmulationPaused = 0;
    } else if (accepted && FrameAdvanceRequested()) {
      if (EmulationPaused) {
        if (skip) {
          // Saved before the step, because this is the state a following LagSkipStep may go back
          // to.
          int slot = MainLoop.SkipLagRingIndex & 1;
          MainLoop.SkipLagInputs[slot] = LastPackedInput;
          ++MainLoop.SkipLagRingIndex;
          MachineStates.Build(SkipLagStates[slot]);
          MainLoop.SkipLagRingValid = true;
        }
        StepPausedFrame();
      } else {
        PauseByFrameAdvance();
      }
    } else {
      if (WindowActive && !EmulationPaused && !UiHoldsEmulation) RunEmulationStep();
      else SilenceAfterIdle();
      if (AllowIdle != 0) IdleSleep(MainLoop.IdleSleepCounter);
    }
  }
  if (accepted) {
    // Worked out last, so the press starts a skip only on the next pass, after this one has saved
    // its state and stepped.
    MainLoop.FrameAdvancePressedLastPass = !MainLoop.FrameAdvancePressSeen && keyDown;
    MainLoop.FrameAdvancePressSeen = keyDown;
  } else {
    MainLoop.FrameAdvancePressedLastPass = false;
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
      // With the 20 ms sleep at the end of the pass, a picture goes out roughly every 200 ms.
      if (++MainLoop.IntroPassCounter % 10 == 0) {
        // Nothing renders the frame buffer while idle: start each picture
        // from black, so that an expired message (the overlays draw into the
        // frame buffer) or the last game's picture does not stay on screen.
        {
          const FrameDrawing drawing = DrawOverFrame();
          std::fill_n(drawing.Pixels32(), kLineBufferWidth * kLineBufferLines, 0u);
          std::fill_n(drawing.Pixels16(), kLineBufferWidth * kLineBufferLines, uint16_t{0});
        }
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

// Returns true when no game is loaded or after a paused step, and false when the press paused the
// game or no step was due. With runFlag false no frame runs, but a pass that would have run one
// still returns true.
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
  // BackgroundInput admits frame advance without window focus; ordinary running below still needs
  // WindowActive.
  if (WindowActive || BackgroundInput) {
    if (FrameAdvanceRequested()) {
      if (EmulationPaused) {
        if (runFlag) RunOneUpdate();
        SoundRingSilenced = 0;
        MainLoop.LastFrameAdvanceTime = Clock().TickCount();
        MainLoop.FrameAdvanceJustPaused = false;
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
  if (AllowIdle != 0 && idleFlag) IdleSleep(MainLoop.ScriptIdleSleepCounter);
  return result;
}
