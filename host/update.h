// The update: one emulated frame with everything the host does around it
// (the previous frame's sound, the frame's input, the counters, the script
// callbacks, the video-latency run-ahead, AVI capture and presentation).
#pragma once
#include <cstddef>
#include <cstdint>

extern uint32_t FrameCount;      // advanced before every frame (the movie frame index)
extern uint32_t LagCount;        // shown lag counter
extern uint32_t LagCountTotal;   // lag counter read by scripts
extern int SkipCounter;
extern int32_t LatencyHoldCount;
extern int32_t ForceRenderCount;
extern int InvisibleFrame;
// Settings (section Graphics): "Video Latency Compensation", "Clean Avi",
// "Frame skip" (-1 automatic).
extern int VideoLatencyCompensation;
extern int CleanAvi;
extern int FrameSkip;
// The sound ring was cleared since the last frame-advance step.
extern int SoundRingSilenced;
extern int FastForwardActive;

// One rendered update on the main window; returns 1.
int RunOneUpdate();
// The input step of one frame: the previous frame's sound into the ring,
// the pads, movie recording, the counters.
void UpdateInputForFrame();
// The frame through the run-ahead; the result of the frame that ran the
// real frame (0 when no system runs).
int RunFrameWithLatency();
// Steps 2-7 of the update: run-ahead, callbacks, lag count, AVI, present.
void RunRenderedTail();
// A frame that frame skip does not show.
void RunDroppedFrame();
// The tail of a lag-skipping frame advance after its own silent frame.
void FinishLagFrame();
// A frame that is run but not drawn, as the silent frames of a frame search
// run: the input step, the frame without rendering, then FinishLagFrame.
void RunUndrawnFrame();

// Parts of the input step shared with the pacing: the sound segment of the
// single-frame pattern, and the pads with movie recording.
void WriteSoundSegmentSingle();
void TakeFrameInput();
// The AVI capture forces every frame to be shown and captured.
bool AviForcesEveryFrame();
// Lag counting after a frame.
void CountLagFrame();

// In-memory states of the running machine, as the save-state layer offers
// them: Build writes the state block into a buffer of kStateBufferSize
// bytes, Import reads one back; both 0 on failure. Null until that layer is
// linked in: run-ahead and lag-skipping frame advance are then off.
constexpr size_t kStateBufferSize = 1755808;
struct MachineStateHooks {
  int (*Build)(uint8_t* buffer) = nullptr;
  int (*Import)(const uint8_t* buffer) = nullptr;
};
extern MachineStateHooks MachineStates;
bool StatesAvailable();
