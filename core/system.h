// System flags: which system runs and the per-frame switches that every
// subsystem consults.
#pragma once
#include <cstdint>

struct RomInfo;

extern RomInfo* LoadedGame;    // the loaded game's header record, null when none
extern int GenesisStarted;
extern int CdStarted;
extern int Started32x;
extern int Overseas;           // 1 overseas, 0 domestic (Japan)
extern int Pal;                // 1 PAL timing
extern int InFrame;            // set while a frame function runs
extern int RenderPending;      // a frame ran without rendering
extern int SoundMuted;         // the frame's sound goes to the scratch buffer
extern int Z80State;           // bit 0 enabled, bit 1 owns its bus, bit 2 held in reset
extern int SubCpuRunState;

using FrameFunction = int (*)(int noRender);
extern FrameFunction FrameRender;
extern FrameFunction FrameNoRender;
