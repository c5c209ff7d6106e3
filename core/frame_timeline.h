// The frame timeline every system runs: the frame's set-up, the picture lines
// with the H-blank and the H interrupt, the first V-blank line with the V
// interrupt, the rest of V-blank, and the frame's picture and sound at the
// end. A system passes a hooks type (derived from FrameHooks) that adds its
// own chips: the sub 68000 of the CD unit, the SH2s and the PWM of the 32X,
// and their interrupts and status bits. The 68000 and the Z80, the VDP's
// status bits and interrupts and the cycle offsets of the line are here only.
#pragma once
#include <algorithm>
#include <cstdint>

#include "core/controller.h"
#include "core/frame.h"
#include "core/services.h"
#include "core/system.h"
#include "cpu/m68k/m68k.h"
#include "cpu/z80/z80.h"
#include "sound/sound.h"
#include "video/vdp/vdp.h"

// The points of a line, in 68000 cycles back from its end (Z80 cycles for the
// Z80): the end of the H-blank part, and the V interrupt of the first V-blank
// line.
inline constexpr int32_t kHBlankEnd68k = 404;
inline constexpr int32_t kVInt68k = 360;
inline constexpr int32_t kVIntZ80 = 168;

// The Genesis alone: every hook a system leaves out does what the plain
// Genesis does.
struct FrameHooks {
  // After the 68000's and the Z80's targets and odometers are cleared.
  void BeginFrame() {}
  // The line's sound step (Vdp.Line_Num is already the line).
  void LineSound(uint32_t line) {
    SoundLineBegin(static_cast<int32_t>(std::min<uint32_t>(line, kMaxLinesPerFrame - 1)));
  }
  // Before the line's targets advance; vIntLine: the first V-blank line.
  void BeginLine(bool /*vIntLine*/) {}
  // The other chips' targets, as the 68000's and the Z80's advance.
  void AdvanceTargets() {}
  // The H-blank part of the line (HBLANK set in the VDP status around it).
  void HBlank() { M68kRun(CycleTarget(LineTiming.Target68k - kHBlankEnd68k)); }
  // After the VDP's H interrupt point; inVBlank: a V-blank line after the first.
  void HInterrupt(bool /*inVBlank*/) {}
  // The first V-blank line, once V-blank is set in the VDP status.
  void VBlankStart() {}
  // The run up to the V interrupt point of the first V-blank line.
  void RunToVInt() { M68kRun(CycleTarget(LineTiming.Target68k - kVInt68k)); }
  // Once the VDP's V interrupt is raised, before the Z80's.
  void VInterrupt() {}
  // The run to the line's end (the Z80 follows).
  void RunToLineEnd() { M68kRun(CycleTarget(LineTiming.Target68k)); }
  // After the Z80 reached the line's end.
  void EndLine() {}
  // The frame's picture: a drawn picture line, and the frame once its
  // picture lines are all run.
  void DrawLine() { VdpRenderFrameLine(ColorDepth32 != 0); }
  void FinishPicture() { VdpFinishFrame(ColorDepth32 != 0); }
  // A picture line of a frame that is not drawn: what drawing it would give
  // the machine (the sprite list, overflow and collision), without pixels.
  void SkipLine() { VdpRenderLineUnseen(); }
  // After the chips' sound of the frame is complete.
  void EndFrameSound() {}
};

namespace frame_timeline {

// The steps that open every line: sound, pad counters, targets, DMA charge.
template <class Hooks>
inline void StartLine(Hooks& hooks, uint32_t line, bool vIntLine) {
  Vdp.Line_Num = line;
  hooks.LineSound(line);
  hooks.BeginLine(vIntLine);
  TickSixButtonCounters();
  LineTiming.Target68k += LineTiming.CyclesPerLine68k;
  LineTiming.TargetZ80 += LineTiming.CyclesPerLineZ80;
  hooks.AdvanceTargets();
  if (Vdp.DMA_Left != 0) M68kAddCycles(static_cast<int32_t>(VdpChargeDma()));
}

template <class Hooks>
inline void HBlank(Hooks& hooks) {
  Vdp.Status |= 0x4;
  hooks.HBlank();
  Vdp.Status &= ~0x4u;
}

template <class Hooks>
inline void EndLine(Hooks& hooks) {
  hooks.RunToLineEnd();
  RunZ80To(LineTiming.TargetZ80);
  hooks.EndLine();
}

}  // namespace frame_timeline

// noRender non-zero: the frame is not drawn. Always 1.
template <class Hooks>
int RunFrameTimeline(Hooks& hooks, int noRender) {
  using namespace frame_timeline;
  InFrameGuard guard;
  const uint32_t visible = (SystemFlags.Pal == 1 && Vdp.ThirtyRows()) ? 240 : 224;
  Vdp.Lines_Visible = visible;
  const uint32_t total = std::clamp<uint32_t>(Vdp.Lines_Total, visible + 1, kMaxLinesPerFrame);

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
  hooks.BeginFrame();
  Shell.PatchApplyFrame();
  Vdp.Status &= ~0x8u;
  Vdp.SpriteDirty = 1;
  if (Vdp.Interlace()) Vdp.Status ^= 0x10;
  int32_t hIntCounter = static_cast<int32_t>(Vdp.H_Int & 0xFF);
  FrameSet2 = Vdp.Set2;
  FrameSet4 = Vdp.Set4;
  if (noRender) SystemFlags.RenderPending = 1;

  for (uint32_t line = 0; line < visible; ++line) {
    StartLine(hooks, line, false);
    HBlank(hooks);
    if (--hIntCounter < 0) {
      hIntCounter = static_cast<int32_t>(Vdp.H_Int & 0xFF);
      Vdp.Int_Pending |= 0x4;
      VdpUpdateIrq();
    }
    hooks.HInterrupt(false);
    if (!noRender)
      hooks.DrawLine();
    else
      hooks.SkipLine();
    EndLine(hooks);
  }

  if (!noRender) {
    SystemFlags.RenderPending = 0;
    hooks.FinishPicture();
  }

  // The first V-blank line: the V interrupt.
  StartLine(hooks, visible, true);
  if (--hIntCounter < 0) {
    Vdp.Int_Pending |= 0x4;
    VdpUpdateIrq();
  }
  hooks.HInterrupt(false);
  Vdp.Status |= 0xC;
  hooks.VBlankStart();
  hooks.RunToVInt();
  RunZ80To(LineTiming.TargetZ80 - kVIntZ80);
  Vdp.Int_Pending |= 0x8;
  Vdp.Status = (Vdp.Status & 0xFF7B) | 0x80;
  VdpUpdateIrq();
  hooks.VInterrupt();
  Z80Irq(&MainZ80, 0xFF);
  EndLine(hooks);

  for (uint32_t line = visible + 1; line < total; ++line) {
    StartLine(hooks, line, false);
    HBlank(hooks);
    hooks.HInterrupt(true);
    EndLine(hooks);
  }
  Vdp.Line_Num = total;

  SoundFrameEnd();
  hooks.EndFrameSound();
  FrameEndOutputs(noRender);
  return 1;
}
