#include "core/frame.h"

#include <cstdint>

#include "core/frame_timeline.h"
#include "core/services.h"
#include "core/system.h"
#include "cpu/z80/z80.h"
#include "sound/sound.h"

int RunGenesisFrame(int noRender) {
  FrameHooks genesis;
  return RunFrameTimeline(genesis, noRender);
}

void RunZ80To(int32_t target) {
  if (SystemFlags.Z80State == 3)
    Z80Exec(&MainZ80, CycleTarget(target));
  else
    Z80SetOdometer(&MainZ80, CycleTarget(target));
}

void FrameEndOutputs(int noRender) {
  if (!SystemFlags.SoundMuted) {
    if (WavDumping) WavDumpFrame();
    if (GymDumping) GymLogFrameEnd();
    Shell.CaptureFrameSound();
  }
  if (!noRender) Shell.UpdateRamTools();
}

int RunGenesisFrameRender() { return RunGenesisFrame(0); }
int RunGenesisFrameNoRender() { return RunGenesisFrame(1); }
