// No backup RAM files or movies yet: nothing of the CD's backup RAM is
// written at a close, no movie plays.
#include <cstring>

#include "core/memory.h"
#include "rerecord/rerecord.h"

void BramSave() {}

int MovieStatus = kMovieNone;
std::string MovieFileName;
uint32_t MovieLengthFrames() { return 0; }
bool MovieRecordedSinceOpen() { return false; }
void MoviePlayFrame() {}
void MovieRecordFrame() {}
