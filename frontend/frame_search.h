// The frame search's three commands (Frame Search, Frame Search Prev, Frame
// Search Result); what a search keeps is in rerecord/frame_search.h.
#pragma once
#include "rerecord/frame_search.h"

// Each does nothing without a game, while a movie plays, inside a frame or
// without in-memory states; Prev needs a step taken, Result a trial frame.
// They return 0.
int FrameSearchNext();
int FrameSearchPrev();
int FrameSearchResult();
