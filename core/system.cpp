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
int Z80State = 1;  // bit 0: the "Z80 State" setting (Z80 enabled), on by default
int SubCpuRunState;
FrameFunction FrameRender;
FrameFunction FrameNoRender;

int32_t CyclesPerLine68k = 488;
int32_t CyclesPerLineZ80 = 228;
int32_t CyclesPerLineSub68k = 795;
int32_t CyclesPerLineMasterSh2;
int32_t CyclesPerLineSlaveSh2;
int32_t Target68k;
int32_t TargetZ80;
int32_t TargetSub68k;
int32_t TargetMasterSh2;
int32_t TargetSlaveSh2;
int32_t TargetPwm;

int32_t BusRequestCycle;
uint32_t FrameSet2;
uint32_t FrameSet4;
