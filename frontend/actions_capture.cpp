// The capture commands of the main window: screenshots to a file or the
// clipboard, AVI start and stop, and the AVI switches of the Tools menu.
#include "frontend/actions.h"
#include "core/services.h"
#include "host/command_ids.h"
#include "host/main_loop.h"
#include "host/avi.h"
#include "host/screenshot.h"
#include "host/sound_output.h"
#include "host/update.h"

namespace {

int ToggleAndRebuild(int& flag) {
  flag = !flag;
  BuildMainMenu();
  return 0;
}

}  // namespace

int CaptureCommand(int id) {
  switch (id) {
    case ID_SCREEN_SHOT: {
      SoundClearBuffer();
      int r = CaptureScreenToFile();
      BuildMainMenu();
      return r;
    }
    case ID_SCREEN_SHOT_CLIPBOARD: {
      SoundClearBuffer();
      int r = CaptureScreenToClipboard();
      BuildMainMenu();
      return r;
    }
    case ID_AVI:
      SoundClearBuffer();
      return AviToggleCommand();
    case ID_SYNC_AVI_WITH_MOVIE:
      return ToggleAndRebuild(AviSyncWithMovie);
    case ID_AVI_SOUND:
      return ToggleAndRebuild(AviSound);
    case ID_CLEAN_AVI:
      return ToggleAndRebuild(CleanAvi);
    case ID_AVI_FIT_HEIGHT:
      return ToggleAndRebuild(AviFitHeight);
    default:
      return kNotAnAction;
  }
}
