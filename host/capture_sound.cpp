/*
 * Passes one frame's mixed samples to the AVI sound track.
 */
#include <algorithm>

#include "host/capture.h"
#include "host/sound_output.h"
#include "sound/sound.h"
#include "host/shell_links.h"

void CaptureFrameSound() {
  if (!AviSound || !AviCaptureRunning) return;
  if (AviSyncWithMovie && ShellLinks.MovieStatus() != kMoviePlaying && ShellLinks.MovieStatus() != kMovieFinished) return;
  int16_t samples[kMixBufferSamples * 2];
  SoundWriteFrame(samples);
  // The clamp keeps the byte count within the buffer; 800 stereo samples make 3200 bytes.
  int bytes = std::clamp(SamplesPerFrame, 0, kMixBufferSamples) * (SoundStereo ? 4 : 2);
  AviAddSound(bytes, samples);
}
