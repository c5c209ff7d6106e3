// The CD add-on's absence: nothing mapped (every read 0, every write
// dropped), no disc, no drive.
#include "core/main_bus.h"
#include "segacd/segacd.h"

constinit const Main68kHandlerSet CdHandlerSet = MakeUnmappedHandlerSet();

int CdImageKind = 2;
uint8_t DiscHeader[kDiscHeaderSize];
void CloseCdTracks() {}
int AspiPreventRemoval(int) { return 5; }  // no drive selected
int AspiStopPlay(void*, int) { return 5; }
void CueFindDataFile(std::string&, const std::string&) {}
