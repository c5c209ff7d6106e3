// Do-nothing bodies of the neighbouring services of host/pending_links.h,
// kept only until their owners land.
#include "host/pending_links.h"

uint32_t MovieLengthFrames() { return 0; }
bool MovieRecordedSinceOpen() { return false; }
void MoviePlayFrame() {}
void MovieRecordFrame() {}
bool RamToolsOpen() { return false; }
int MenuDirty;
