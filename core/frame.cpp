#include "core/frame.h"

#include <algorithm>
#include <cstdint>

#include "core/controller.h"
#include "core/services.h"
#include "core/system.h"
#include "cpu/m68k/m68k.h"
#include "cpu/z80/z80.h"
#include "sound/sound.h"
#include "video/vdp/vdp.h"

namespace {

// The steps that open every line: sound, pad counters, targets, DMA charge.
void StartLine(uint32_t line) {
  Vdp.Line_Num = line;
  SoundLineBegin(static_cast<int32_t>(std::min<uint32_t>(line, kMaxLinesPerFrame - 1)));
  TickSixButtonCounters();
  LineTiming.Target68k += LineTiming.CyclesPerLine68k;
  LineTiming.TargetZ80 += LineTiming.CyclesPerLineZ80;
  if (Vdp.DMA_Left != 0) M68kAddCycles(static_cast<int32_t>(VdpChargeDma()));
}

// A line outside the V interrupt: the H-blank part, then the rest.
void RunLineCpus() {
  Vdp.Status |= 0x4;
  M68kRun(static_cast<uint32_t>(LineTiming.Target68k - 404));
  Vdp.Status &= ~0x4u;
}

}  // namespace

int RunGenesisFrame(int noRender) {
  InFrameGuard guard;
  uint32_t visible = (SystemFlags.Pal == 1 && (Vdp.Set2 & 8)) ? 240 : 224;
  Vdp.Lines_Visible = visible;
  uint32_t total = std::clamp<uint32_t>(Vdp.Lines_Total, visible + 1, kMaxLinesPerFrame);

  // The chips' write positions go to the start of this frame's buffers, which
  // start from silence: every source adds into them, so a frame that nothing
  // drained (no sound output, a muted run-ahead frame) is never summed into
  // the next one.
  SoundFrameBegin();
  LineTiming.TargetZ80 = 0;
  LineTiming.Target68k = 0;
  LineTiming.BusRequestCycle = -1000;
  M68kTakeOdometer();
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
    StartLine(line);
    RunLineCpus();
    if (--hIntCounter < 0) {
      hIntCounter = static_cast<int32_t>(Vdp.H_Int & 0xFF);
      Vdp.Int_Pending |= 0x4;
      VdpUpdateIrq();
    }
    if (!noRender)
      VdpRenderFrameLine(ColorDepth32 != 0);
    else
      VdpRenderLineUnseen();
    M68kRun(static_cast<uint32_t>(LineTiming.Target68k));
    RunZ80To(LineTiming.TargetZ80);
  }

  if (!noRender) {
    SystemFlags.RenderPending = 0;
    VdpFinishFrame(ColorDepth32 != 0);
  }

  // The first V-blank line: the V interrupt.
  StartLine(visible);
  if (--hIntCounter < 0) {
    Vdp.Int_Pending |= 0x4;
    VdpUpdateIrq();
  }
  Vdp.Status |= 0xC;
  M68kRun(static_cast<uint32_t>(LineTiming.Target68k - 360));
  RunZ80To(LineTiming.TargetZ80 - 168);
  Vdp.Int_Pending |= 0x8;
  Vdp.Status = (Vdp.Status & 0xFF7B) | 0x80;
  VdpUpdateIrq();
  Z80Irq(&MainZ80, 0xFF);
  M68kRun(static_cast<uint32_t>(LineTiming.Target68k));
  RunZ80To(LineTiming.TargetZ80);

  for (uint32_t line = visible + 1; line < total; ++line) {
    StartLine(line);
    RunLineCpus();
    M68kRun(static_cast<uint32_t>(LineTiming.Target68k));
    RunZ80To(LineTiming.TargetZ80);
  }
  Vdp.Line_Num = total;

  SoundFrameEnd();
  FrameEndOutputs(noRender);
  return 1;
}

void RunZ80To(int32_t target) {
  if (SystemFlags.Z80State == 3)
    Z80Exec(&MainZ80, static_cast<uint32_t>(target));
  else
    Z80SetOdometer(&MainZ80, static_cast<uint32_t>(target));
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
