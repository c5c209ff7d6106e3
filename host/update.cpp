/*
 * Runs emulated frames together with the host work around them. A normal update first does the
 * input step, which queues sound, takes pads or movie input and arms the lag flag, then runs the
 * frame, counts lag, captures and presents. Silent and dropped frames go through shorter variants
 * that share the same counters. The run-ahead sits inside the rendered path and relies on both
 * state hooks being set.
 */
#include "host/update.h"

#include <algorithm>

#include "core/system.h"
#include "core/services.h"
#include "core/controller.h"
#include "core/settings.h"
#include "host/capture.h"
#include "host/pads.h"
#include "host/redraw.h"
#include "video/vdp/color_tables.h"
#include "host/present.h"
#include "host/sound_output.h"
#include "host/shell_links.h"

uint32_t FrameCount;
uint32_t LagCount;
uint32_t LagCountTotal;
int SkipCounter;
int32_t LatencyHoldCount;
int32_t ForceRenderCount;
int InvisibleFrame;
int VideoLatencyCompensation;
int CleanAvi = 1;
int FrameSkip = -1;
int SoundRingSilenced;
int FastForwardActive;
MachineStateHooks MachineStates;

namespace {
// The scratch state of the run-ahead.
uint8_t runAheadState[kStateBufferSize];
}  // namespace

bool StatesAvailable() { return MachineStates.Build && MachineStates.Import; }

void WriteSoundSegmentSingle() {
  if (!SoundEnabled || !SoundOutput.Initialised) return;
  SoundOutput.WriteSegment = (SoundOutput.WriteSegment + 1) & 7;
  // The ring has eight segments. If the step lands on the segment being played, adding 7 modulo 8
  // takes it back: from 3 to 4 and back to 3 when 4 is playing.
  if (SoundPlaySegment() == SoundOutput.WriteSegment) SoundOutput.WriteSegment = (SoundOutput.WriteSegment + 7) & 7;
  SoundWriteFrame(nullptr);
}

void TakeFrameInput() {
  if (ShellLinks.MovieStatus() == kMoviePlaying) ShellLinks.MoviePlayFrame();
  else InputUpdatePads();
  // Recording follows the pad update so that the movie gets this frame's input.
  if (ShellLinks.MovieStatus() == kMovieRecording) ShellLinks.MovieRecordFrame();
}

void UpdateInputForFrame() {
  WriteSoundSegmentSingle();
  TakeFrameInput();
  if (!CleanAvi && AviCaptureRunning) AviCaptureFrame();
  FrameCount += 1;
  // Set before the frame runs; if it is still set afterwards, CountLagFrame counts the frame as
  // lag.
  ControllerPortBlock.LagFlag = 1;
}

namespace {
int RunFrame(FrameFunction f) { return f ? f() : 0; }
}  // namespace

int RunFrameWithLatency() {
  int n = VideoLatencyCompensation;
  // Lowered before the test, so a hold of 3 gives two plain frames, not three.
  if (LatencyHoldCount != 0) --LatencyHoldCount;
  bool plain = (ShellLinks.MovieStatus() == kMoviePlaying && !ShellLinks.MovieRecordedSinceOpen()) || LatencyHoldCount > 0 || n < 1;
  // The look-ahead needs the in-memory state hooks; a program linked without
  // them runs every frame plainly whatever the latency setting.
  if (plain || !StatesAvailable()) return RunFrame(FrameRender);
  SystemFlags.SoundMuted = 1;
  int result = RunFrame(FrameNoRender);
  ShellLinks.MachineMemoryChanged();
  InvisibleFrame = 1;
  // The real frame's state is kept here and put back at the end. With n = 2, one more silent frame
  // and one drawn, audible frame follow, so the picture is two frames ahead of the machine.
  MachineStates.Build(runAheadState);
  for (int i = 1; i < n; ++i) RunFrame(FrameNoRender);
  SystemFlags.SoundMuted = 0;
  RunFrame(FrameRender);
  InvisibleFrame = 0;
  MachineStates.Import(runAheadState);
  return result;
}

void CountLagFrame() {
  if (ControllerPortBlock.LagFlag) {
    LagCount += 1;
    LagCountTotal += 1;
  }
}

void RunRenderedTail() {
  RunFrameWithLatency();
  ShellLinks.MomentReached(CALL_AFTEREMULATION);
  ShellLinks.MomentReached(CALL_AFTEREMULATIONGUI);
  CountLagFrame();
  SoundRingSilenced = 0;
  if (CleanAvi && AviCaptureRunning) AviCaptureFrame();
  PresentFrame();
}

int RunOneUpdate() {
  UpdateInputForFrame();
  RunRenderedTail();
  return 1;
}

void RunDroppedFrame() {
  // No input step comes before this frame here, so the lag flag is armed by hand; FrameCount is
  // left alone.
  ControllerPortBlock.LagFlag = 1;
  RunFrame(FrameNoRender);
  ShellLinks.MomentReached(CALL_AFTEREMULATION);
  ShellLinks.MachineMemoryChanged();
  CountLagFrame();
  SoundRingSilenced = 0;
}

bool AviForcesEveryFrame() {
  if (!AviCaptureRunning || !CleanAvi) return false;
  bool moviePlaysOrFinished = ShellLinks.MovieStatus() == kMoviePlaying || ShellLinks.MovieStatus() == kMovieFinished;
  return !(AviSyncWithMovie && !moviePlaysOrFinished);
}

void FinishLagFrame() {
  CountLagFrame();
  SoundRingSilenced = 0;
  int s = FastForwardActive ? 8 : FrameSkip;
  if (AviForcesEveryFrame()) s = 0;
  // With a skip of 2 the counter goes 0, 1, 2 and every third frame is shown. Fast forward shows
  // every ninth, and -1 skips none.
  int32_t c = std::min<int32_t>(SkipCounter, 8);
  SkipCounter = c + 1;
  if (c < s) return;
  SkipCounter = 0;
  if (CleanAvi && AviCaptureRunning) AviCaptureFrame();
  PresentFrame();
}

void RunUndrawnFrame() {
  UpdateInputForFrame();
  RunFrame(FrameNoRender);
  FinishLagFrame();
}
