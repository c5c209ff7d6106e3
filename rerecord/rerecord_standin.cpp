// No backup RAM files yet: nothing of the CD's backup RAM is written at a
// close.
#include "rerecord/rerecord.h"

void BramSave() {}
