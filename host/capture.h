// Screenshots and AVI capture as the rest of the program sees them
// (host/avi.h and host/screenshot.h hold the rest).
#pragma once
#include <string>

// AVI capture: running flag, "AVI Sound", "Sync AVI with movie".
extern int AviCaptureRunning;
extern int AviSound;
extern int AviSyncWithMovie;
// Appends byteCount bytes of the frame's 16-bit PCM to the sound track.
int AviAddSound(int byteCount, const void* samples);
// Captures the frame's picture when capture runs (and, synced with the
// movie, while the movie plays or has finished); 1 when a picture was taken.
int AviCaptureFrame();
// At the end of every audible frame: the frame's samples go to the sound
// track while a capture with sound runs (and, synced with the movie, while
// the movie plays or has finished).
void CaptureFrameSound();

// Settings: "AVI Split MB", "AVI Fit Height", "Screen Shot path",
// "Screenshot Use PNG".
extern int AviSplitMb;
extern int AviFitHeight;
extern std::string ScreenShotPath;
extern int ScreenshotUsePng;
