/*
 * Moves the add-on's clocks on by one scan line per call: the stopwatch and the general timer in
 * fixed point, the drive tick in tenths of a line.
 */
#include "segacd/cd_timers.h"

#include "segacd/cd_memory.h"
#include "segacd/cdd.h"
#include "segacd/stamp.h"
#include "segacd/sub68k.h"

uint32_t CdTimerStep = 0x2121C;
uint32_t CdDriveTickInterval = 0x830;
uint32_t CdDriveTickCounter;

void SetCdTimersForRegion(bool pal) {
  CdTimerStep = pal ? 0x21630 : 0x2121C;
  CdDriveTickInterval = pal ? 0x820 : 0x830;
}

void UpdateCdTimers() {
  auto& sub = CdGateSubRegs;
  CdGateMainRegs.Stopwatch = (CdGateMainRegs.Stopwatch + CdTimerStep) & 0x0FFFFFFF;
  if (sub.TimerReload != 0) {
    // Taken before the subtraction, because the unsigned counter wraps; adding the reload
    // afterwards keeps the overshoot.
    const bool under = sub.TimerCounter < CdTimerStep;
    sub.TimerCounter -= CdTimerStep;
    if (under && (sub.InterruptMask & 0x08)) {
      sub.TimerCounter += sub.TimerReload;
      Sub68kSetIrq(3, -1);
    }
    sub.TimerCounter &= 0xFFFFFF;
  }
  CdDriveTickCounter = (CdDriveTickCounter + 10) & 0xFFFF;
  // The remainder carries over: with 0x830 (2096), 210 lines leave 4, then 8, so the third tick
  // needs only 209.
  if (CdDriveTickCounter >= CdDriveTickInterval) {
    CdDriveTickCounter -= CdDriveTickInterval;
    CdDriveTick();
  }
  if (StampGfxState.Control & 0x8000) StampStep();
  CdGateMainRegs.ModeBits[0] |= 1;
  CdGateMainRegs.ModeBits[1] |= 2;
}
