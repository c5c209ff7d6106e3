// The table through which the lower layers of the shell reach the higher
// ones: a program that links the shell has every entry answered from above
// (a forgotten one would leave a lower layer silently doing nothing), and a
// lower layer's event reaches its listener; likewise every event of the
// movie is shown.
#include <gtest/gtest.h>

#include <thread>

#include "core/services.h"
#include "frontend/menu.h"
#include "host/osd.h"
#include "host/present.h"
#include "host/shell_links.h"
#include "host/window_proc.h"
#include "rerecord/movie.h"

namespace {

TEST(ShellLinks, EveryEntryIsAnsweredByTheLayersAbove) {
  const ShellLinkTable start;
#define KIVO_EXPECT_LINKED(entry) EXPECT_NE(ShellLinks.entry, start.entry) << #entry " is not registered"
  KIVO_EXPECT_LINKED(ShownStateChanged);
  KIVO_EXPECT_LINKED(MomentReached);
  KIVO_EXPECT_LINKED(MachineMemoryChanged);
  KIVO_EXPECT_LINKED(BreakReached);
  KIVO_EXPECT_LINKED(MessagesPumped);
  KIVO_EXPECT_LINKED(WindowClosing);
  KIVO_EXPECT_LINKED(MenuPopupRequested);
  KIVO_EXPECT_LINKED(MovieStatus);
  KIVO_EXPECT_LINKED(MovieLengthFrames);
  KIVO_EXPECT_LINKED(MovieRecordedSinceOpen);
  KIVO_EXPECT_LINKED(MoviePlayFrame);
  KIVO_EXPECT_LINKED(MovieRecordFrame);
  KIVO_EXPECT_LINKED(MovieFolder);
  KIVO_EXPECT_LINKED(AnyScriptStarted);
  KIVO_EXPECT_LINKED(RamToolsOpen);
  KIVO_EXPECT_LINKED(DrawDebugScreen);
  KIVO_EXPECT_LINKED(FrontEndCommand);
  KIVO_EXPECT_LINKED(UnhandledCommand);
  KIVO_EXPECT_LINKED(QuitAllowed);
  KIVO_EXPECT_LINKED(OpenRom);
  KIVO_EXPECT_LINKED(SelectStateSlot);
  KIVO_EXPECT_LINKED(OpenManualPage);
  KIVO_EXPECT_LINKED(ResolveRomPath);
  KIVO_EXPECT_LINKED(ResolveScriptPath);
#undef KIVO_EXPECT_LINKED
}

TEST(ShellLinks, EveryEventOfTheMovieIsShownByTheShell) {
  const MovieEventTable start;
#define KIVO_EXPECT_SHOWN(entry) EXPECT_NE(MovieEvents.entry, start.entry) << #entry " is not shown"
  KIVO_EXPECT_SHOWN(StatusChanged);
  KIVO_EXPECT_SHOWN(Started);
  KIVO_EXPECT_SHOWN(Ended);
  KIVO_EXPECT_SHOWN(EndedCutShort);
  KIVO_EXPECT_SHOWN(ResumeAsked);
  KIVO_EXPECT_SHOWN(RecordingWillResume);
  KIVO_EXPECT_SHOWN(RecordingResumed);
  KIVO_EXPECT_SHOWN(FileMissing);
  KIVO_EXPECT_SHOWN(LengthLimitReached);
  KIVO_EXPECT_SHOWN(BackupWriting);
  KIVO_EXPECT_SHOWN(WriteFailed);
  KIVO_EXPECT_SHOWN(Warning);
#undef KIVO_EXPECT_SHOWN
}

TEST(ShellLinks, TheWindowsEventsReachTheMenuAbove) {
  // The end of a move or size loop and a new window scale (host/) rebuild
  // the main menu (frontend/).
  const unsigned before = MenuBuildCount;
  OnExitMoveSizeLoop();
  EXPECT_EQ(MenuBuildCount, before + 1);
  const float saved = ScreenScaleFactor;
  SetWindowScale(saved == 3.0f ? 2.0f : 3.0f);
  EXPECT_EQ(MenuBuildCount, before + 2);
  SetWindowScale(saved);
}

// The CD audio decode runs on a thread of its own; its "Loading track"
// message reaches the screen's message through the shell's answer.
TEST(ShellServices, AMessageFromTheDecodeThreadIsShown) {
  ASSERT_NE(Shell.ShowMessageFromThread, nullptr);
  const int enabled = MessageEnabled;
  MessageEnabled = 1;
  std::thread decode([] { Shell.ShowMessageFromThread("Loading track 02 MP3", 100); });
  decode.join();
  EXPECT_EQ(OsdCurrentMessage(), "Loading track 02 MP3");
  OsdSetMessageTimed("", 0);
  MessageEnabled = enabled;
}

}  // namespace
