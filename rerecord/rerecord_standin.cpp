// No save states, save RAM files or movies yet: every start begins from an
// empty save RAM, nothing is written at a close, no movie plays.
#include <cstring>

#include "core/memory.h"
#include "rerecord/rerecord.h"

void SramLoad() { std::memset(Sram, 0, sizeof Sram); }
void SramSave() {}
void BramSave() {}

int MovieStatus = kMovieNone;
uint32_t MovieLengthFrames() { return 0; }
bool MovieRecordedSinceOpen() { return false; }
void MoviePlayFrame() {}
void MovieRecordFrame() {}
