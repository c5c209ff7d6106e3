// No memory tools yet: no patch codes, nothing to refresh.
#include "tools/tools.h"

void PatchApplyFrame() {}
void PatchFilterRamWrite(uint32_t, int) {}
void PatchLoadFile() {}
void PatchSaveFile() {}
void UpdateRamTools() {}
void RamSearchReset() {}
bool RamToolsOpen() { return false; }
