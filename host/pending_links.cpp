// Do-nothing bodies of the neighbouring services of host/pending_links.h,
// kept only until their owners land.
#include "host/pending_links.h"

void FastBlur() {}
int SoundOutputRate() { return 44100; }
uint32_t MovieLengthFrames() { return 0; }
bool MovieRecordedSinceOpen() { return false; }
void MoviePlayFrame() {}
void MovieRecordFrame() {}
void InputUpdatePads() {}
bool RamToolsOpen() { return false; }
void AviCaptureFrame() {}
int AviDumping;
int AviSyncWithMovieFlag;
int StateBuildToBuffer() { return 0; }
int StateImportFromBuffer() { return 0; }
bool StatesAvailable() { return false; }
int MenuDirty;

#include "host/osd.h"
uint16_t OsdPadPressedMask(int) { return 0; }
bool OsdPort1Multitap() { return false; }
