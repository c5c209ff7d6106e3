/*
 * Holds the search's state; forgetting it leaves the two stored pad values alone.
 */
#include "rerecord/frame_search.h"

int FrameSearchSteps = -1;
bool FrameSearchResultValid;
uint64_t FrameSearchOriginInput = ~0ull;
uint64_t FrameSearchResultInput = ~0ull;

void FrameSearchForget() {
  FrameSearchSteps = -1;
  FrameSearchResultValid = false;
}
