// Do-nothing bodies of the neighbouring services of host/pending_links.h,
// kept only until their owners land.
#include "host/pending_links.h"

uint8_t LagFlag;
void RedrawScreen() {}
void FastBlur() {}
void BuildColorTables() {}
int IntroStyle;
int SoundOutputRate() { return 44100; }
int MovieStatus;
uint32_t MovieLengthFrames() { return 0; }
bool MovieRecordedSinceOpen() { return false; }
void MoviePlayFrame() {}
void MovieRecordFrame() {}
void InputUpdatePads() {}
void LuaCallRegistered(int) {}
void UpdateRamTools() {}
bool RamToolsOpen() { return false; }
void AviCaptureFrame() {}
int AviDumping;
int AviSyncWithMovieFlag;
void BuildMainMenu() {}
int StateBuildToBuffer() { return 0; }
int StateImportFromBuffer() { return 0; }
bool StatesAvailable() { return false; }
int MenuDirty;

#include "host/osd.h"
uint16_t OsdPadPressedMask(int) { return 0; }
bool OsdPort1Multitap() { return false; }
