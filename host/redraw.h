// Redrawing the last picture without emulating.
#pragma once

// Recomposes the last frame into the frame buffer (rendering its lines
// first when the last frame was not rendered), refreshes the RAM tools and
// runs the scripts' drawing callbacks; 0.
int RedrawScreen();
