// The 32X frame: the Genesis frame with the 68000, both SH2s and the PWM run
// in lockstep slices of 84 68000 cycles, the SH2 interrupts and the 32X
// frame-buffer status bits.
#include <algorithm>
#include <cstdint>

#include "core/controller.h"
#include "core/frame.h"
#include "core/services.h"
#include "core/system.h"
#include "cpu/m68k/m68k.h"
#include "cpu/z80/z80.h"
#include "mars/mars.h"
#include "sound/sound.h"
#include "video/vdp/vdp.h"
#include "video/vdp/vdp_32x.h"

namespace {

// The four step points of a slice and their sizes.
struct Points {
  // These are absolute counts since the start of the frame, not lengths to run.
  int32_t m68k, master, slave;
  uint32_t pwm;
  int32_t masterSlice, slaveSlice;
  void Advance() {
    m68k += 84;
    master += masterSlice;
    slave += slaveSlice;
    // The PWM count moves three steps per 68000 cycle, so 84 cycles make 252; pwmBudget in
    // Run32xFrame uses the same ratio.
    pwm += 252;
  }
};

void Slice(int32_t m68k, int32_t master, int32_t slave, uint32_t pwm) {
  M68kRun(static_cast<uint32_t>(m68k));
  Sh2Exec(&MasterSh2, static_cast<uint32_t>(master));
  Sh2Exec(&SlaveSh2, static_cast<uint32_t>(slave));
  PwmStep(pwm);
}

// Slices while the 68000 point is below bound.
void SlicesTo(Points& p, int32_t bound) {
  // p is a reference, so a second call in the same line goes on where the first stopped. A point
  // at or past bound is left to FinalSlice, which ends the line exactly. With 488 cycles a line
  // and the H-blank slice ending at 84, the slices here end at 168, 252, 336 and 420, and the
  // final one at 488.
  while (p.m68k < bound) {
    Slice(p.m68k, p.master, p.slave, p.pwm);
    p.Advance();
  }
}

void FinalSlice() {
  Slice(LineTiming.Target68k, LineTiming.TargetMasterSh2, LineTiming.TargetSlaveSh2, PwmState.CycleTarget);
}

// Sound step of a line: the YM2612 DAC and timers and the pending counts,
// then the PWM levels reached by the end of the previous line.
void LineSound(uint32_t line) {
  const uint32_t l = std::min<uint32_t>(line, kMaxLinesPerFrame - 1);
  SoundLineBegin(static_cast<int32_t>(l));
  const LineSamples& s = LineSampleTable[l];
  MixPwmOutput(MixPositions{SoundLeftBuffer() + s.First, SoundRightBuffer() + s.First}, s.Count);
}

// Moves the targets to the end of the line about to run. PointsAhead must be called before this,
// since it measures from the old targets, which are the start of the line.
void AdvanceTargets(uint32_t pwmBudget) {
  TickSixButtonCounters();
  LineTiming.Target68k += LineTiming.CyclesPerLine68k;
  LineTiming.TargetMasterSh2 += LineTiming.CyclesPerLineMasterSh2;
  LineTiming.TargetSlaveSh2 += LineTiming.CyclesPerLineSlaveSh2;
  LineTiming.TargetZ80 += LineTiming.CyclesPerLineZ80;
  PwmState.CycleTarget += pwmBudget;
  LineTiming.TargetPwm = static_cast<int32_t>(PwmState.CycleTarget);
  // A DMA still in progress is charged to the 68000 at the start of the line.
  if (Vdp.DMA_Left != 0) M68kAddCycles(static_cast<int32_t>(VdpChargeDma()));
}

Points PointsAhead(int slices, int32_t ms, int32_t ss) {
  return {LineTiming.Target68k + 84 * slices, LineTiming.TargetMasterSh2 + slices * ms, LineTiming.TargetSlaveSh2 + slices * ss,
          PwmState.CycleTarget + 252u * static_cast<uint32_t>(slices), ms, ss};
}

// The 32X H interrupt of a line; needHen: only SH2s with HEN get it.
void MarsHInterrupt(int32_t& counter, bool needHen) {
  // The interrupt comes every HCount + 1 calls: with HCount 2 the counter goes 1, 0, -1, fires and
  // is reloaded. The reload happens even if neither SH2 has the interrupt enabled.
  if (--counter >= 0) return;
  counter = MarsRegisters.HCount;
  // Bit 2 of a mask enables the H interrupt and bit 7 is HEN; the comparison with need demands
  // both bits when HEN counts.
  const uint8_t need = needHen ? 0x84 : 0x04;
  if ((MarsRegisters.MasterMask & need) == need) Sh2RequestInterrupt(&MasterSh2, 10);
  if ((MarsRegisters.SlaveMask & need) == need) Sh2RequestInterrupt(&SlaveSh2, 10);
}

// The H-blank slice of a line: HBLK and PEN set for it.
void HBlankSlice(Points& p) {
  Vdp.Status |= 0x4;
  Vdp32xRegisters.FbControlHigh |= kHblk | kPen;
  // The callers set p two slices ahead, so one step back is the first slice of the line and p
  // needs no change afterwards.
  Slice(p.m68k - 84, p.master - p.masterSlice, p.slave - p.slaveSlice, p.pwm - 252);
  Vdp.Status &= ~0x4u;
  Vdp32xRegisters.FbControlHigh &= static_cast<uint8_t>(~(kHblk | kPen));
}

}  // namespace

int Run32xFrame(int noRender) {
  InFrameGuard guard;
  const uint32_t visible = (SystemFlags.Pal == 1 && (Vdp.Set2 & 8)) ? 240 : 224;
  Vdp.Lines_Visible = visible;
  // At least one line past the visible ones is needed, because the V-blank block below runs
  // unconditionally.
  const uint32_t total = std::clamp<uint32_t>(Vdp.Lines_Total, visible + 1, kMaxLinesPerFrame);
  const uint32_t pwmBudget = 3u * static_cast<uint32_t>(LineTiming.CyclesPerLine68k);

  SoundFrameBegin();
  // Targets and odometers restart from zero together, since the targets are compared with cycles
  // counted from the start of the frame.
  LineTiming.TargetZ80 = 0;
  LineTiming.Target68k = 0;
  LineTiming.TargetMasterSh2 = LineTiming.TargetSlaveSh2 = 0;
  PwmState.CycleTarget = 0;
  LineTiming.TargetPwm = 0;
  LineTiming.BusRequestCycle = -1000;
  M68kTakeOdometer();
  Z80ClearOdometer(&MainZ80);
  Sh2ClearOdometer(&MasterSh2);
  Sh2ClearOdometer(&SlaveSh2);
  PwmState.NextEvent = 0;
  int32_t hIntCounter32x = MarsRegisters.HCount;
  const int32_t line68k = LineTiming.CyclesPerLine68k > 0 ? LineTiming.CyclesPerLine68k : 1;
  // SH2 cycles in one slice: 1464 per line against 488 gives 1464 * 84 / 488 = 252. The fraction
  // lost in the division does not build up, as each line's points start from the exact line
  // targets.
  const int32_t ms = static_cast<int32_t>(static_cast<uint32_t>(LineTiming.CyclesPerLineMasterSh2) * 84u /
                                          static_cast<uint32_t>(line68k));
  const int32_t ss = static_cast<int32_t>(static_cast<uint32_t>(LineTiming.CyclesPerLineSlaveSh2) * 84u /
                                          static_cast<uint32_t>(line68k));
  Vdp32xRegisters.FbControlHigh &= static_cast<uint8_t>(~kVblk);
  Shell.PatchApplyFrame();
  Vdp.Status &= ~0x8u;
  Vdp.SpriteDirty = 1;
  if (Vdp.Set4 & 2) Vdp.Status ^= 0x10;
  int32_t hIntCounter = static_cast<int32_t>(Vdp.H_Int & 0xFF);
  // Latched before any line runs, so later register writes in the frame do not alter these copies.
  FrameSet2 = Vdp.Set2;
  FrameSet4 = Vdp.Set4;
  if (noRender) SystemFlags.RenderPending = 1;

  for (uint32_t line = 0; line < visible; ++line) {
    Vdp.Line_Num = line;
    LineSound(line);
    Points p = PointsAhead(2, ms, ss);
    AdvanceTargets(pwmBudget);
    HBlankSlice(p);
    if (--hIntCounter < 0) {
      hIntCounter = static_cast<int32_t>(Vdp.H_Int & 0xFF);
      Vdp.Int_Pending |= 0x4;
      VdpUpdateIrq();
    }
    MarsHInterrupt(hIntCounter32x, false);
    // Drawn after the H-blank slice and before the rest of the line, so register writes made in
    // H-blank show on this line and later ones on the next.
    if (!noRender)
      VdpRenderLine32x();
    else
      VdpRenderLineUnseen(false);
    SlicesTo(p, LineTiming.Target68k);
    FinalSlice();
    RunZ80To(LineTiming.TargetZ80);
  }

  if (!noRender) {
    SystemFlags.RenderPending = 0;
    if (VdpRenderOptions.Plane32x) {
      if (ColorDepth32)
        VdpComposeFrameWith32x32();
      else
        VdpComposeFrameWith32x16();
    } else if (ColorDepth32) {
      VdpComposeFrame32();
    } else {
      VdpComposeFrame16();
    }
  }

  // The first V-blank line: the swap, the V interrupts.
  {
    Vdp.Line_Num = visible;
    LineSound(visible);
    Points p = PointsAhead(1, ms, ss);
    AdvanceTargets(pwmBudget);
    // No reload here, as the Genesis counter is not used again in this frame.
    if (--hIntCounter < 0) {
      Vdp.Int_Pending |= 0x4;
      VdpUpdateIrq();
    }
    MarsHInterrupt(hIntCounter32x, false);
    Vdp.Status |= 0xC;
    Vdp32xRegisters.FbControlHigh |= kVblk | kHblk | kPen;
    // FS changes only now, from the value held in PendingFs. The access maps follow at once,
    // because the buffer each processor may draw to depends on FS.
    Vdp32xRegisters.FbControlLow =
        static_cast<uint8_t>((Vdp32xRegisters.FbControlLow & ~1u) | (Vdp32xRegisters.PendingFs & 1));
    Update32xAccessMaps();
    // The 68000 sees V-blank for a while before its interrupt, which is raised 360 cycles before
    // the end of the line. The Z80 stops 168 cycles short, the same moment on its slower clock:
    // 360 * 7 / 15 = 168.
    SlicesTo(p, LineTiming.Target68k - 360);
    M68kRun(static_cast<uint32_t>(LineTiming.Target68k - 360));
    RunZ80To(LineTiming.TargetZ80 - 168);
    Vdp32xRegisters.FbControlHigh &= static_cast<uint8_t>(~kHblk);
    Vdp.Int_Pending |= 0x8;
    // Clears the H-blank bit and sets bit 7, the V interrupt flag; the V-blank bit 3 stays set
    // until the next frame starts.
    Vdp.Status = (Vdp.Status & 0xFF7B) | 0x80;
    VdpUpdateIrq();
    if (MarsRegisters.MasterMask & 8) Sh2RequestInterrupt(&MasterSh2, 12);
    if (MarsRegisters.SlaveMask & 8) Sh2RequestInterrupt(&SlaveSh2, 12);
    Z80Irq(&MainZ80, 0xFF);
    SlicesTo(p, LineTiming.Target68k);
    FinalSlice();
    RunZ80To(LineTiming.TargetZ80);
  }

  // The rest of V-blank draws nothing and raises no Genesis H interrupt, and an SH2 gets the 32X
  // one only with HEN set.
  for (uint32_t line = visible + 1; line < total; ++line) {
    Vdp.Line_Num = line;
    LineSound(line);
    Points p = PointsAhead(2, ms, ss);
    AdvanceTargets(pwmBudget);
    HBlankSlice(p);
    Vdp32xRegisters.FbControlHigh |= kVblk;
    MarsHInterrupt(hIntCounter32x, true);
    SlicesTo(p, LineTiming.Target68k);
    FinalSlice();
    RunZ80To(LineTiming.TargetZ80);
  }
  Vdp.Line_Num = total;

  SoundFrameEnd();
  FrameEndOutputs(noRender);
  return 1;
}

int Run32xFrameRender() { return Run32xFrame(0); }
int Run32xFrameNoRender() { return Run32xFrame(1); }
