#include "frontend/frame_search.h"

#include <vector>

#include "core/system.h"
#include "frontend/actions.h"
#include "host/osd.h"
#include "host/pads.h"
#include "host/run_state.h"
#include "host/update.h"
#include "rerecord/movie.h"
#include "rerecord/rerecord.h"

namespace {

// The state where the search started and the state before the last trial
// frame, each as large as the largest state block.
std::vector<uint8_t>& OriginState() {
  static std::vector<uint8_t> b(kStateBufferSize);
  return b;
}
std::vector<uint8_t>& StepState() {
  static std::vector<uint8_t> b(kStateBufferSize);
  return b;
}

bool SearchAllowed() {
  const bool game = SystemFlags.GenesisStarted || SystemFlags.Started32x || SystemFlags.CdStarted;
  return game && SystemFlags.LoadedGame && TheMovie.Status() != kMoviePlaying && !MachineBusy() && StatesAvailable();
}

void ShowSteps() { ShowMessage(FormatText(ActionFormat("%d frame search").c_str(), FrameSearchSteps)); }

// The next frame's pads are these, whatever the devices say.
void ForcePads(uint64_t packed) {
  InputSetScriptOverride(static_cast<uint32_t>(packed), static_cast<uint32_t>(packed >> 32), 0xFFFFFFFFu,
                         0xFFFFFFFFu);
}

bool Build(std::vector<uint8_t>& into) { return MachineStates.Build(into.data()) != 0; }

// Puts a kept state back; a state that cannot be taken ends the search
// (the machine is left as the import left it, and the user is told).
bool Restore(const std::vector<uint8_t>& from) {
  if (MachineStates.Import(from.data()) != 0) return true;
  FrameSearchForget();
  ShowMessage("Frame search ended: its state could not be restored");
  return false;
}

void CountRerecord() {
  if (TheMovie.Status() == kMovieRecording) TheMovie.CountRerecord();
}

// The trial frame: the state before it is kept, it runs with the live pads,
// and its pads are remembered for the result. A state that cannot be kept
// ends the search before the frame.
bool RunTrialFrame() {
  if (!Build(StepState())) {
    FrameSearchForget();
    return false;
  }
  RunOneUpdate();
  FrameSearchResultInput = LastPackedInput;
  SoundRingSilenced = 0;
  EmulationPaused = 0;
  return true;
}

}  // namespace

int FrameSearchNext() {
  if (!SearchAllowed()) return 0;
  ++FrameSearchSteps;
  ShowSteps();
  if (FrameSearchSteps == 0) {
    FrameSearchOriginInput = LastPackedInput;
    if (!Build(OriginState())) {
      FrameSearchForget();
      return 0;
    }
  } else {
    if (!Restore(StepState())) return 0;
    ForcePads(FrameSearchOriginInput);
    RunOneUpdate();
  }
  if (RunTrialFrame()) FrameSearchResultValid = true;
  return 0;
}

int FrameSearchPrev() {
  if (!SearchAllowed() || FrameSearchSteps <= 0) return 0;
  --FrameSearchSteps;
  ShowSteps();
  if (!Restore(OriginState())) return 0;
  CountRerecord();
  SystemFlags.SoundMuted = 1;
  for (int i = 0; i < FrameSearchSteps; ++i) {
    ForcePads(FrameSearchOriginInput);
    RunUndrawnFrame();
  }
  SystemFlags.SoundMuted = 0;
  RunTrialFrame();
  return 0;
}

int FrameSearchResult() {
  if (!SearchAllowed() || !FrameSearchResultValid) return 0;
  ShowTranslated("Frame search result");
  if (!Restore(StepState())) return 0;
  CountRerecord();
  ForcePads(FrameSearchResultInput);
  RunOneUpdate();
  SoundRingSilenced = 0;
  EmulationPaused = 1;
  FrameSearchSteps = -1;
  return 0;
}
