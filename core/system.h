// System flags: which system runs and the per-frame switches that every
// subsystem consults; the per-line cycle budgets and targets of the frame.
#pragma once
#include <cstdint>

struct RomInfo;

// The machine-wide flags, one record; the names below are the fields.
struct SystemFlagsRecord {
  RomInfo* LoadedGame = nullptr;  // the loaded game's header record, null when none
  int GenesisStarted = 0;
  int CdStarted = 0;
  int Started32x = 0;
  int Overseas = 0;       // 1 overseas, 0 domestic (Japan)
  int Pal = 0;            // 1 PAL timing
  int InFrame = 0;        // set while a frame function runs
  int RenderPending = 0;  // the line buffer does not hold the last frame's picture
  int SoundMuted = 0;     // the frame's sound goes to the scratch buffer
  int Z80State = 1;       // bit 0 enabled (the "Z80 State" setting), bit 1 owns its bus, bit 2 held in reset
  int SubCpuRunState = 0; // bit 0 released from reset, bit 1 bus requested
};
extern SystemFlagsRecord SystemFlags;

// One frame of the current system, rendered (FrameRender) or not.
using FrameFunction = int (*)();
extern FrameFunction FrameRender;
extern FrameFunction FrameNoRender;

// Per-line cycle budgets and the absolute cycle targets of the current frame
// (counted from the frame start, advanced one line at a time), and the main
// 68000's odometer at the last Z80 bus request (-1000 at every frame start,
// which closes the 16-cycle grant window).
struct LineTimingRecord {
  int32_t CyclesPerLine68k = 488;     // 488 NTSC, 487 PAL
  int32_t CyclesPerLineZ80 = 228;     // 228 NTSC, 227 PAL
  int32_t CyclesPerLineSub68k = 795;  // 795
  int32_t CyclesPerLineMasterSh2 = 0;
  int32_t CyclesPerLineSlaveSh2 = 0;
  int32_t Target68k = 0;
  int32_t TargetZ80 = 0;
  int32_t TargetSub68k = 0;
  int32_t TargetMasterSh2 = 0;
  int32_t TargetSlaveSh2 = 0;
  int32_t TargetPwm = 0;
  int32_t BusRequestCycle = 0;
};
extern LineTimingRecord LineTiming;

// VDP registers 2 (Set2) and 4 (Set4) as they were at the start of the
// current frame: the picture's height, width and interlace as it was drawn.
extern uint32_t FrameSet2;
extern uint32_t FrameSet4;
