#include "core/system.h"

RomInfo* LoadedGame;
int GenesisStarted;
int CdStarted;
int Started32x;
int Overseas;
int Pal;
int InFrame;
int RenderPending;
int SoundMuted;
int Z80State;
int SubCpuRunState;
FrameFunction FrameRender;
FrameFunction FrameNoRender;
