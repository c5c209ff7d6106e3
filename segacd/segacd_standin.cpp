// The parts of the CD add-on not built yet: no disc, no drive. (The handler
// set is segacd/cd_main_map.cpp's.)
#include "core/main_bus.h"
#include "segacd/segacd.h"

int CdImageKind = 2;
uint8_t DiscHeader[kDiscHeaderSize];
void CloseCdTracks() {}
int AspiPreventRemoval(int) { return 5; }  // no drive selected
int AspiStopPlay(void*, int) { return 5; }
void CueFindDataFile(std::string&, const std::string&) {}
