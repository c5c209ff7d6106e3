// The 32X frame: the Genesis frame with the 68000, both SH2s and the PWM run
// in lockstep slices of 84 68000 cycles, the SH2 interrupts and the 32X
// frame-buffer status bits.
#include <algorithm>
#include <cstdint>

#include "core/controller.h"
#include "core/frame.h"
#include "core/frame_timeline.h"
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
  int32_t m68k, master, slave;
  uint32_t pwm;
  int32_t masterSlice, slaveSlice;
  void Advance() {
    m68k += 84;
    master += masterSlice;
    slave += slaveSlice;
    pwm += 252;
  }
};

void Slice(int32_t m68k, int32_t master, int32_t slave, uint32_t pwm) {
  M68kRun(CycleTarget(m68k));
  Sh2Exec(&MasterSh2, CycleTarget(master));
  Sh2Exec(&SlaveSh2, CycleTarget(slave));
  PwmStep(pwm);
}

// Slices while the 68000 point is below bound.
void SlicesTo(Points& p, int32_t bound) {
  while (p.m68k < bound) {
    Slice(p.m68k, p.master, p.slave, p.pwm);
    p.Advance();
  }
}

void FinalSlice() {
  Slice(LineTiming.Target68k, LineTiming.TargetMasterSh2, LineTiming.TargetSlaveSh2, PwmState.CycleTarget);
}

Points PointsAhead(int slices, int32_t ms, int32_t ss) {
  return {LineTiming.Target68k + 84 * slices, LineTiming.TargetMasterSh2 + slices * ms, LineTiming.TargetSlaveSh2 + slices * ss,
          PwmState.CycleTarget + 252u * static_cast<uint32_t>(slices), ms, ss};
}

// The 32X H interrupt of a line; needHen: only SH2s with HEN get it.
void MarsHInterrupt(int32_t& counter, bool needHen) {
  if (--counter >= 0) return;
  counter = MarsRegisters.HCount;
  const uint8_t need = needHen ? 0x84 : 0x04;
  if ((MarsRegisters.MasterMask & need) == need) Sh2RequestInterrupt(&MasterSh2, 10);
  if ((MarsRegisters.SlaveMask & need) == need) Sh2RequestInterrupt(&SlaveSh2, 10);
}

// The 32X on the Genesis frame: the 68000, both SH2s and the PWM in lockstep
// slices, the SH2 interrupts and the 32X frame-buffer status bits.
struct MarsHooks : FrameHooks {
  uint32_t pwmBudget = 0;
  int32_t hIntCounter32x = 0;
  int32_t ms = 0, ss = 0;
  Points p{};

  void BeginFrame() {
    pwmBudget = 3u * static_cast<uint32_t>(LineTiming.CyclesPerLine68k);
    LineTiming.TargetMasterSh2 = LineTiming.TargetSlaveSh2 = 0;
    PwmState.CycleTarget = 0;
    LineTiming.TargetPwm = 0;
    Sh2ClearOdometer(&MasterSh2);
    Sh2ClearOdometer(&SlaveSh2);
    PwmState.NextEvent = 0;
    hIntCounter32x = MarsRegisters.HCount;
    const int32_t line68k = LineTiming.CyclesPerLine68k > 0 ? LineTiming.CyclesPerLine68k : 1;
    ms = static_cast<int32_t>(static_cast<uint32_t>(LineTiming.CyclesPerLineMasterSh2) * 84u /
                              static_cast<uint32_t>(line68k));
    ss = static_cast<int32_t>(static_cast<uint32_t>(LineTiming.CyclesPerLineSlaveSh2) * 84u /
                              static_cast<uint32_t>(line68k));
    Vdp32xRegisters.FbControlHigh &= static_cast<uint8_t>(~kVblk);
  }
  // The Genesis sound, then the PWM levels reached by the end of the
  // previous line.
  void LineSound(uint32_t line) {
    const uint32_t l = std::min<uint32_t>(line, kMaxLinesPerFrame - 1);
    SoundLineBegin(static_cast<int32_t>(l));
    const LineSamples& s = LineSampleTable[l];
    MixPwmOutput(MixPositions{SoundLeftBuffer() + s.First, SoundRightBuffer() + s.First}, s.Count);
  }
  // The first V-blank line has one slice before its V interrupt point.
  void BeginLine(bool vIntLine) { p = PointsAhead(vIntLine ? 1 : 2, ms, ss); }
  void AdvanceTargets() {
    LineTiming.TargetMasterSh2 += LineTiming.CyclesPerLineMasterSh2;
    LineTiming.TargetSlaveSh2 += LineTiming.CyclesPerLineSlaveSh2;
    PwmState.CycleTarget += pwmBudget;
    LineTiming.TargetPwm = static_cast<int32_t>(PwmState.CycleTarget);
  }
  // The H-blank slice of a line: HBLK and PEN set for it.
  void HBlank() {
    Vdp32xRegisters.FbControlHigh |= kHblk | kPen;
    Slice(p.m68k - 84, p.master - p.masterSlice, p.slave - p.slaveSlice, p.pwm - 252);
    Vdp32xRegisters.FbControlHigh &= static_cast<uint8_t>(~(kHblk | kPen));
  }
  void HInterrupt(bool inVBlank) {
    if (inVBlank) Vdp32xRegisters.FbControlHigh |= kVblk;
    MarsHInterrupt(hIntCounter32x, inVBlank);
  }
  // V-blank: the frame-buffer swap.
  void VBlankStart() {
    Vdp32xRegisters.FbControlHigh |= kVblk | kHblk | kPen;
    Vdp32xRegisters.FbControlLow =
        static_cast<uint8_t>((Vdp32xRegisters.FbControlLow & ~1u) | (Vdp32xRegisters.PendingFs & 1));
    Update32xAccessMaps();
  }
  void RunToVInt() {
    SlicesTo(p, LineTiming.Target68k - kVInt68k);
    FrameHooks::RunToVInt();
  }
  void VInterrupt() {
    Vdp32xRegisters.FbControlHigh &= static_cast<uint8_t>(~kHblk);
    if (MarsRegisters.MasterMask & 8) Sh2RequestInterrupt(&MasterSh2, 12);
    if (MarsRegisters.SlaveMask & 8) Sh2RequestInterrupt(&SlaveSh2, 12);
  }
  void RunToLineEnd() {
    SlicesTo(p, LineTiming.Target68k);
    FinalSlice();
  }
  // The 32X layer drawn beside each line is laid over the Genesis picture
  // when the frame is finished (unless it is hidden).
  void DrawLine() { VdpRenderLine32x(); }
  void SkipLine() { VdpRenderLineUnseen(false); }
  void FinishPicture() {
    if (!VdpRenderOptions.Plane32x)
      FrameHooks::FinishPicture();
    else if (ColorDepth32)
      VdpComposeFrameWith32x32();
    else
      VdpComposeFrameWith32x16();
  }
};

}  // namespace

int Run32xFrame(int noRender) {
  MarsHooks mars;
  return RunFrameTimeline(mars, noRender);
}

int Run32xFrameRender() { return Run32xFrame(0); }
int Run32xFrameNoRender() { return Run32xFrame(1); }
