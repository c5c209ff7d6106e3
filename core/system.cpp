/*
 * Holds the machine-wide state; both frame pointers are null until assigned.
 */
#include "core/system.h"

SystemFlagsRecord SystemFlags;
FrameFunction FrameRender;
FrameFunction FrameNoRender;

LineTimingRecord LineTiming;
uint32_t FrameSet2;
uint32_t FrameSet4;
