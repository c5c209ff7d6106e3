#include "segacd/cd_frame.h"

#include <algorithm>
#include <cstdint>

#include "core/controller.h"
#include "core/frame.h"
#include "core/frame_timeline.h"
#include "core/services.h"
#include "core/system.h"
#include "cpu/m68k/m68k.h"
#include "cpu/z80/z80.h"
#include "segacd/cd_timers.h"
#include "segacd/cd_audio.h"
#include "segacd/pcm.h"
#include "segacd/segacd.h"
#include "segacd/cdc.h"
#include "segacd/sub68k.h"
#include "sound/sound.h"
#include "video/vdp/vdp.h"

namespace {

// A bound below the frame's start (the sub CPU released late in the frame,
// or held since its start, with its target still near 0) is no point to run
// to: as an unsigned target it would ask for most of 2^32 cycles.
void SubRunTo(int32_t target) {
  if (target > 0) Sub68kRun(static_cast<uint32_t>(target));
}
void MainRunTo(int32_t target) { M68kRun(CycleTarget(target)); }

// How the two 68000s reach a pair of bounds.
struct PlainRuns {
  void To(int32_t main, int32_t sub) {
    MainRunTo(main);
    SubRunTo(sub);
  }
  // The H-blank part of a line runs the main 68000 alone.
  void HBlank(int32_t main, int32_t) { MainRunTo(main); }
  void BeginLine() {}
};

// Alternating steps of 24 main and 39 sub cycles from the previous line's end.
struct SteppedRuns {
  int32_t m = 0, s = 0;
  void BeginLine() {
    m = LineTiming.Target68k + 24;
    s = LineTiming.TargetSub68k + 39;
  }
  void To(int32_t main, int32_t sub) {
    while (m < main) {
      MainRunTo(m);
      m += 24;
      if (s < sub) {
        SubRunTo(s);
        s += 39;
      }
    }
    MainRunTo(main);
    SubRunTo(sub);
  }
  void HBlank(int32_t main, int32_t sub) { To(main, sub); }
};

// The sub 68000's points, in its cycles back from the line's end.
constexpr int32_t kHBlankEndSub = 658;
constexpr int32_t kVIntSub = 586;

// The CD system on the Genesis frame: the sub 68000 beside the main one, the
// PCM chip and the CD data controller's DMA each line, the CD timers after
// each line and the CD audio into the frame's sound. The picture is the
// Genesis frame's: each line written into the frame buffer as it is drawn.
template <class Runs>
struct CdHooks : FrameHooks {
  Runs runs;
  void BeginFrame() {
    LineTiming.CyclesPerLineSub68k = 795;
    LineTiming.TargetSub68k = 0;
    Sub68kTakeOdometer();
  }
  // The PCM chip first, then the Genesis sound, then the CD DMA.
  void LineSound(uint32_t line) {
    if (PcmEnabled && line < kMaxLinesPerFrame) {
      const LineSamples& ls = LineSampleTable[line];
      const int32_t first = std::clamp(ls.First, 0, kMixBufferSamples);
      const int32_t count = std::clamp(ls.Count, 0, kMixBufferSamples - first);
      PcmUpdate(SoundLeftBuffer() + first, SoundRightBuffer() + first, count);
    }
    FrameHooks::LineSound(line);
    CdcDmaStep();
  }
  void BeginLine(bool) { runs.BeginLine(); }
  void AdvanceTargets() {
    if (SystemFlags.SubCpuRunState == 1) LineTiming.TargetSub68k += LineTiming.CyclesPerLineSub68k;
  }
  void HBlank() {
    runs.HBlank(LineTiming.Target68k - kHBlankEnd68k, LineTiming.TargetSub68k - kHBlankEndSub);
  }
  void RunToVInt() { runs.To(LineTiming.Target68k - kVInt68k, LineTiming.TargetSub68k - kVIntSub); }
  void RunToLineEnd() { runs.To(LineTiming.Target68k, LineTiming.TargetSub68k); }
  void EndLine() { UpdateCdTimers(); }
  void EndFrameSound() { MixCdAudio(SoundLeftBuffer(), SoundRightBuffer()); }
};

template <class Runs>
int CdFrame(int noRender) {
  CdHooks<Runs> cd;
  return RunFrameTimeline(cd, noRender);
}

}  // namespace

int RunCdFrame(int noRender) { return CdFrame<PlainRuns>(noRender); }
int RunCdFrameSynced(int noRender) { return CdFrame<SteppedRuns>(noRender); }
int RunCdFrameRender() { return RunCdFrame(0); }
int RunCdFrameNoRender() { return RunCdFrame(1); }
int RunCdFrameSyncedRender() { return RunCdFrameSynced(0); }
int RunCdFrameSyncedNoRender() { return RunCdFrameSynced(1); }
