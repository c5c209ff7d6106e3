#include "host/pacing.h"

#include <algorithm>

#include "core/system.h"
#include "host/clock.h"
#include "host/osd.h"
#include "core/controller.h"
#include "core/settings.h"
#include "host/capture.h"
#include "host/pads.h"
#include "host/redraw.h"
#include "video/vdp/color_tables.h"
#include "host/sound_output.h"
#include "host/update.h"
#include "host/run_state.h"
#include "host/shell_links.h"

TickPacing TickPacingState;
uint32_t SeekTargetFrame;
int NeverSkipFrame = 1;
int SlowDownSpeed = 1;
int AllowIdle = 5;
int SlowModeCounter;

namespace {

// A seek near its end runs one frame per pass, so that the frame before the
// target is never stepped over.
bool seekEnding;

int SlowSpeed() { return std::clamp(SlowDownSpeed, 1, 1000); }
uint32_t IdleMs() { return static_cast<uint32_t>(std::clamp(AllowIdle, 0, 1000)); }

void FrameStart() {
  if (!CleanAvi && AviCaptureRunning) AviCaptureFrame();
  TakeFrameInput();
  FrameCount += 1;
}

void FixedSkipStep(int s) {
  WriteSoundSegmentSingle();
  if (!CleanAvi && AviCaptureRunning) AviCaptureFrame();
  TakeFrameInput();
  int32_t c = SkipCounter;
  FrameCount += 1;
  SkipCounter = c + 1;
  ControllerPortBlock.LagFlag = 1;
  if (c < s) {
    RunDroppedFrame();
  } else {
    SkipCounter = 0;
    RunRenderedTail();
  }
}

void SoundPacedStep() {
  SoundOutputState& out = SoundOutput;
  // Wait while the cursor is in the write segment. The ring's cursor always
  // moves, but a wait is bounded all the same.
  uint32_t waitStart = Clock().TickCount();
  int p = SoundPlaySegment();
  while (p == out.WriteSegment) {
    if (Clock().TickCount() - waitStart > 250) return;
    Clock().Sleep(IdleMs());
    p = SoundPlaySegment();
  }
  p = SoundPlaySegment();
  out.PlaySegment = p;
  if (p == out.WriteSegment) return;
  for (;;) {
    SoundWriteFrame(nullptr);
    out.WriteSegment = (out.WriteSegment + 1) & 7;
    bool runs = true;
    if (SlowMode) {
      if (SlowModeCounter != 0) {
        --SlowModeCounter;
        runs = false;
      } else {
        SlowModeCounter = SlowSpeed();
      }
    }
    if (runs) {
      FrameStart();
      bool render = out.WriteSegment == p || AviCaptureRunning || NeverSkipFrame || ForceRenderCount > 0 || ShellLinks.RamToolsOpen();
      if (render) {
        ControllerPortBlock.LagFlag = 1;
        RunRenderedTail();
      } else {
        RunDroppedFrame();
      }
    }
    if (NeverSkipFrame || ForceRenderCount > 0 || (seekEnding && runs)) {
      out.WriteSegment = p;
      break;
    }
    if (out.WriteSegment == p) break;
  }
}

void TickPacedStep() {
  TickPacing& t = TickPacingState;
  int32_t d;
  if (SystemFlags.Pal) {
    d = 20;
  } else {
    t.NtscToggle ^= 1;
    d = 16 + t.NtscToggle;
  }
  if (SlowMode) d *= SlowSpeed() + 1;
  uint32_t now = Clock().TickCount();
  int32_t e = t.Remainder + static_cast<int32_t>(now - t.LastTick);
  t.LastTick = now;
  int32_t n = e / d;
  t.Remainder = e % d;
  n = std::clamp<int32_t>(n, 0, 8);
  SkipCounter = n;
  bool oneFrame = NeverSkipFrame || ForceRenderCount > 0 || seekEnding;
  if (!(oneFrame && n > 0)) {
    while (n > 1) {
      FrameStart();
      if (AviCaptureRunning) {
        ControllerPortBlock.LagFlag = 1;
        RunRenderedTail();
      } else {
        RunDroppedFrame();
      }
      --n;
    }
    if (n == 0) {
      Clock().Sleep(IdleMs());
      return;
    }
  }
  FrameStart();
  ControllerPortBlock.LagFlag = 1;
  RunRenderedTail();
}

}  // namespace

void ResetFramePacing() {
  TickPacingState.LastTick = Clock().TickCount();
  TickPacingState.Remainder = 0;
}

int ChooseFrameSkip() {
  int s = FastForwardActive ? 8 : std::clamp(FrameSkip, -1, 8);
  seekEnding = false;
  if (SeekTargetFrame != 0) {
    uint32_t f = FrameCount, t = SeekTargetFrame;
    if (f + 5000u < t) s = 10;
    else if (f + 100u < t) s = 0;
    else {
      s = -1;
      seekEnding = true;
    }
  }
  if (s != -1 && AviForcesEveryFrame()) s = 0;
  return s;
}

namespace {
// A seek ends once the machine stands on its target frame (FrameCount is
// the target), however many passes ran no frame on the way: a seek runs at
// most one frame per pass, so the target is never stepped over.
bool SeekLanded() {
  if (SeekTargetFrame == 0 || FrameCount != SeekTargetFrame) return false;
  EmulationPaused = 1;
  SeekTargetFrame = 0;
  ShowMessage("Seek complete. Paused");
  SoundClearBuffer();
  MenuDirty = 1;
  return true;
}
}  // namespace

int RunEmulationStep() {
  if (SeekLanded()) return 0;
  uint32_t start = FrameCount;
  int s = ChooseFrameSkip();
  if (s >= 0) FixedSkipStep(s);
  else if (SoundEnabled && SoundOutput.Initialised) SoundPacedStep();
  else TickPacedStep();
  if (ForceRenderCount > 0) --ForceRenderCount;
  SeekLanded();
  return FrameCount != start ? 1 : 0;
}
