// The 32X add-on as the core sees it here: nothing mapped, no start.
#include "core/main_bus.h"
#include "core/rom.h"
#include "mars/mars.h"
#include "video/vdp/vdp.h"

// As constinit, the table is filled before dynamic initialisers can read it.
constinit const Main68kHandlerSet MarsHandlerSet = MakeUnmappedHandlerSet();
int InitMasterSh2Map() { return 0; }
int InitSlaveSh2Map() { return 0; }
// Returns 0 and leaves the reason in RomLoadError, so a test can check how the core handles a 32X
// that does not start.
int Start32xSystem() {
  RomLoadError = "no 32X here";
  return 0;
}
void MarsPaletteRefresh() {}
uint32_t Main68kMarsIoReadByte(uint32_t) { return 0; }
uint32_t Main68kMarsIoReadWord(uint32_t) { return 0; }
uint32_t Main68kMarsPeekIo(uint32_t, bool) { return 0; }
void VdpRenderLine32x() {}
void VdpComposeFrameWith32x32() {}
void VdpComposeFrameWith32x16() {}
VdpRenderOptionsRecord VdpRenderOptions;
void PwmReset() {}
