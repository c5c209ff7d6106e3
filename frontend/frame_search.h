// Frame search: trying one frame's pads at successive frames of a stretch
// that is otherwise played with the pads of its start. The search keeps the
// state where it started and the state before its latest trial frame; each
// step moves the trial frame one frame on (or back), and the result puts the
// machine after the best trial frame, paused.
#pragma once
#include <cstdint>

// Frames run with the search's starting pads before the trial frame; -1
// when no search runs.
extern int FrameSearchSteps;
// A trial frame exists (the result command can go back to it).
extern bool FrameSearchResultValid;
// The pads when the search started, and the pads of the last trial frame.
extern uint64_t FrameSearchOriginInput;
extern uint64_t FrameSearchResultInput;

// The three commands (Frame Search, Frame Search Prev, Frame Search Result).
// Each does nothing without a game, while a movie plays, inside a frame or
// without in-memory states; Prev needs a step taken, Result a trial frame.
// They return 0.
int FrameSearchNext();
int FrameSearchPrev();
int FrameSearchResult();
// No search runs and no trial frame is kept (a new game, a reset of the
// counters, a movie start).
void FrameSearchForget();
