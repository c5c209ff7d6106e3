// The Genesis frame: every CPU and chip of the plain Genesis interleaved line
// by line for one frame.
#pragma once

// noRender non-zero: the frame is not drawn. Always 1.
int RunGenesisFrame(int noRender);
int RunGenesisFrameRender();
int RunGenesisFrameNoRender();
