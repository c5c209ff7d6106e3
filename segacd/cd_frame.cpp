#include "segacd/cd_frame.h"

#include <algorithm>
#include <cstdint>

#include "core/controller.h"
#include "core/frame.h"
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
void MainRunTo(int32_t target) { M68kRun(static_cast<uint32_t>(target)); }

// The steps that open every line: sound (the PCM chip first), the CD data
// controller's DMA, pad counters, targets, the VDP DMA charge.
void StartLine(uint32_t line) {
  Vdp.Line_Num = line;
  if (PcmEnabled && line < kMaxLinesPerFrame) {
    const LineSamples& ls = LineSampleTable[line];
    const int32_t first = std::clamp(ls.First, 0, kMixBufferSamples);
    const int32_t count = std::clamp(ls.Count, 0, kMixBufferSamples - first);
    PcmUpdate(SoundLeftBuffer() + first, SoundRightBuffer() + first, count);
  }
  SoundLineBegin(static_cast<int32_t>(std::min<uint32_t>(line, kMaxLinesPerFrame - 1)));
  CdcDmaStep();
  TickSixButtonCounters();
  LineTiming.Target68k += LineTiming.CyclesPerLine68k;
  LineTiming.TargetZ80 += LineTiming.CyclesPerLineZ80;
  if (SystemFlags.SubCpuRunState == 1) LineTiming.TargetSub68k += LineTiming.CyclesPerLineSub68k;
  if (Vdp.DMA_Left != 0) M68kAddCycles(static_cast<int32_t>(VdpChargeDma()));
}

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

template <class Runs>
int CdFrame(int noRender) {
  InFrameGuard guard;
  Runs runs;
  uint32_t visible = (SystemFlags.Pal == 1 && (Vdp.Set2 & 8)) ? 240 : 224;
  Vdp.Lines_Visible = visible;
  LineTiming.CyclesPerLineSub68k = 795;
  uint32_t total = std::clamp<uint32_t>(Vdp.Lines_Total, visible + 1, kMaxLinesPerFrame);

  SoundFrameBegin();
  LineTiming.TargetZ80 = 0;
  LineTiming.Target68k = 0;
  LineTiming.TargetSub68k = 0;
  LineTiming.BusRequestCycle = -1000;
  M68kTakeOdometer();
  Sub68kTakeOdometer();
  Z80ClearOdometer(&MainZ80);
  Shell.PatchApplyFrame();
  Vdp.Status &= ~0x8u;
  Vdp.SpriteDirty = 1;
  if (Vdp.Set4 & 2) Vdp.Status ^= 0x10;
  int32_t hIntCounter = static_cast<int32_t>(Vdp.H_Int & 0xFF);
  FrameSet2 = Vdp.Set2;
  FrameSet4 = Vdp.Set4;
  if (noRender) SystemFlags.RenderPending = 1;

  for (uint32_t line = 0; line < visible; ++line) {
    runs.BeginLine();
    StartLine(line);
    Vdp.Status |= 0x4;
    runs.HBlank(LineTiming.Target68k - 404, LineTiming.TargetSub68k - 658);
    Vdp.Status &= ~0x4u;
    if (--hIntCounter < 0) {
      hIntCounter = static_cast<int32_t>(Vdp.H_Int & 0xFF);
      Vdp.Int_Pending |= 0x4;
      VdpUpdateIrq();
    }
    if (!noRender)
      VdpRenderLine();
    else
      VdpRenderLineUnseen();
    runs.To(LineTiming.Target68k, LineTiming.TargetSub68k);
    RunZ80To(LineTiming.TargetZ80);
    UpdateCdTimers();
  }

  if (!noRender) {
    SystemFlags.RenderPending = 0;
    if (ColorDepth32)
      VdpComposeFrame32();
    else
      VdpComposeFrame16();
  }

  // The first V-blank line: the V interrupt.
  runs.BeginLine();
  StartLine(visible);
  if (--hIntCounter < 0) {
    Vdp.Int_Pending |= 0x4;
    VdpUpdateIrq();
  }
  Vdp.Status |= 0xC;
  runs.To(LineTiming.Target68k - 360, LineTiming.TargetSub68k - 586);
  RunZ80To(LineTiming.TargetZ80 - 168);
  Vdp.Int_Pending |= 0x8;
  Vdp.Status = (Vdp.Status & 0xFF7B) | 0x80;
  VdpUpdateIrq();
  Z80Irq(&MainZ80, 0xFF);
  runs.To(LineTiming.Target68k, LineTiming.TargetSub68k);
  RunZ80To(LineTiming.TargetZ80);
  UpdateCdTimers();

  for (uint32_t line = visible + 1; line < total; ++line) {
    runs.BeginLine();
    StartLine(line);
    Vdp.Status |= 0x4;
    runs.HBlank(LineTiming.Target68k - 404, LineTiming.TargetSub68k - 658);
    Vdp.Status &= ~0x4u;
    runs.To(LineTiming.Target68k, LineTiming.TargetSub68k);
    RunZ80To(LineTiming.TargetZ80);
    UpdateCdTimers();
  }
  Vdp.Line_Num = total;

  SoundFrameEnd();
  MixCdAudio(SoundLeftBuffer(), SoundRightBuffer());
  FrameEndOutputs(noRender);
  return 1;
}

}  // namespace

int RunCdFrame(int noRender) { return CdFrame<PlainRuns>(noRender); }
int RunCdFrameSynced(int noRender) { return CdFrame<SteppedRuns>(noRender); }
int RunCdFrameRender() { return RunCdFrame(0); }
int RunCdFrameNoRender() { return RunCdFrame(1); }
int RunCdFrameSyncedRender() { return RunCdFrameSynced(0); }
int RunCdFrameSyncedNoRender() { return RunCdFrameSynced(1); }
