// Frame search: trying one frame's pads at successive frames of a stretch
// that is otherwise played with the pads of its start. The search keeps the
// state where it started and the state before its latest trial frame; each
// step moves the trial frame one frame on (or back), and the result puts the
// machine after the best trial frame, paused. This is what a search keeps;
// its commands live in the front end (frontend/frame_search.h).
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

// No search runs and no trial frame is kept (a new game, a reset of the
// counters, a movie start).
void FrameSearchForget();
