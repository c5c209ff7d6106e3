/*
 * Holds the pointer to the installed platform layer and builds cursor counting and message boxes
 * on top of it, both usable while no platform is installed.
 */
#include "host/host_platform.h"

#include <cstdio>

#include "host/present.h"
#include "host/sound_output.h"

HostPlatform* Platform;

int CursorShowCount;

int ShowCursorCount(bool show) {
  bool was = CursorShowCount >= 0;
  CursorShowCount += show ? 1 : -1;
  bool now = CursorShowCount >= 0;
  // Only a crossing between -1 and 0 reaches the platform; going from 0 to 1 changes the count
  // alone.
  if (was != now && Platform) Platform->SetCursorVisible(now);
  return CursorShowCount;
}

int HostMessageBox(const std::string& text, const std::string& caption, int type) {
  SoundClearBuffer();
  if (FullScreen == 1 && !ModeChangeInProgress) ApplyScreenMode(false, 0, -1);
  if (!Platform) {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    int buttons = type & 0xF;
    return (buttons == kMbYesNo || buttons == kMbYesNoCancel) ? kIdYes : kIdOk;
  }
  return Platform->MessageBox(text, caption, type);
}
