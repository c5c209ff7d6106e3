// System flags: which system runs and the per-frame switches that every
// subsystem consults; the per-line cycle budgets and targets of the frame.
#pragma once
#include <cstdint>

struct RomInfo;

extern RomInfo* LoadedGame;  // the loaded game's header record, null when none
extern int GenesisStarted;
extern int CdStarted;
extern int Started32x;
extern int Overseas;        // 1 overseas, 0 domestic (Japan)
extern int Pal;             // 1 PAL timing
extern int InFrame;         // set while a frame function runs
extern int RenderPending;   // the line buffer does not hold the last frame's picture
extern int SoundMuted;      // the frame's sound goes to the scratch buffer
extern int Z80State;        // bit 0 enabled, bit 1 owns its bus, bit 2 held in reset
extern int SubCpuRunState;  // bit 0 released from reset, bit 1 bus requested

// One frame of the current system, rendered (FrameRender) or not.
using FrameFunction = int (*)();
extern FrameFunction FrameRender;
extern FrameFunction FrameNoRender;

// Per-line cycle budgets and the absolute cycle targets of the current frame
// (counted from the frame start, advanced one line at a time).
extern int32_t CyclesPerLine68k;     // 488 NTSC, 487 PAL
extern int32_t CyclesPerLineZ80;     // 228 NTSC, 227 PAL
extern int32_t CyclesPerLineSub68k;  // 795
extern int32_t CyclesPerLineMasterSh2;
extern int32_t CyclesPerLineSlaveSh2;
extern int32_t Target68k;
extern int32_t TargetZ80;
extern int32_t TargetSub68k;
extern int32_t TargetMasterSh2;
extern int32_t TargetSlaveSh2;
extern int32_t TargetPwm;

// The main 68000's odometer at the last Z80 bus request (-1000 at every
// frame start, which closes the 16-cycle grant window).
extern int32_t BusRequestCycle;

// VDP registers 2 (Set2) and 4 (Set4) as they were at the start of the
// current frame: the picture's height, width and interlace as it was drawn.
extern uint32_t FrameSet2;
extern uint32_t FrameSet4;
