// The CD frames: the Genesis frame with the sub 68000 interleaved and the CD
// hardware stepped on every line. RunCdFrameSynced advances the two 68000s
// alternately in small steps ("perfect synchro").
#pragma once

// noRender non-zero: the frame is not drawn. Always 1.
int RunCdFrame(int noRender);
int RunCdFrameSynced(int noRender);
int RunCdFrameRender();
int RunCdFrameNoRender();
int RunCdFrameSyncedRender();
int RunCdFrameSyncedNoRender();
