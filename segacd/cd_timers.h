// The CD add-on's per-line time keeping: the stopwatch, the general timer
// (level 3), the 75 Hz drive tick, the stamp unit's step and the end of the
// word-RAM switching window.
#pragma once
#include <cstdint>

// Ticks per line in 16.16 fixed point: 0x2121C NTSC, 0x21630 PAL.
extern uint32_t CdTimerStep;
// The drive tick interval in tenths of a line: 0x830 NTSC, 0x820 PAL.
extern uint32_t CdDriveTickInterval;
extern uint32_t CdDriveTickCounter;

// Sets the step and the drive interval for the video standard.
void SetCdTimersForRegion(bool pal);
// Once per scan line, after both 68000s ran to the line's end.
void UpdateCdTimers();
