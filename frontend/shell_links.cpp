// The layers above host/ answer the lower ones (host/shell_links.h) and
// show what the movie tells (MovieEvents, rerecord/movie.h). This
// file is compiled into every program that links the shell (see
// CMakeLists.txt), not into a library: its registration runs before main()
// in each of them and so links every part it names, whichever parts the
// program uses.
#include "host/shell_links.h"

#include "debug/debug_screen.h"
#include "frontend/actions.h"
#include "frontend/command_line.h"
#include "frontend/menu.h"
#include "frontend/movie_dialogs.h"
#include "host/host_platform.h"
#include "lua/lua.h"
#include "rerecord/files.h"
#include "rerecord/movie.h"
#include "rerecord/rerecord.h"
#include "tools/ram_watch.h"
#include "tools/tool_windows.h"
#include "tools/tools.h"

namespace {

struct Registration {
  Registration() {
    ShellLinkTable& l = ShellLinks;
    l.ShownStateChanged = BuildMainMenu;
    l.MomentReached = LuaCallRegistered;
    l.MachineMemoryChanged = UpdateRamTools;
    l.BreakReached = RamWatchUpdateValues;
    l.MessagesPumped = LuaClearBusyMarks;
    l.WindowClosing = LuaStopAllScripts;
    l.MenuPopupRequested = OpenMainMenuPopup;
    l.MovieStatus = [] { return TheMovie.Status(); };
    l.MovieLengthFrames = [] { return TheMovie.Length(); };
    l.MovieRecordedSinceOpen = [] { return TheMovie.RecordedSinceOpen(); };
    // The pads from the movie end the input step as the devices' do: with
    // the scripts' callbacks of the moment before emulation.
    l.MoviePlayFrame = [] {
      if (TheMovie.PlayFrame()) ShellLinks.MomentReached(CALL_BEFOREEMULATION);
    };
    l.MovieRecordFrame = [] { TheMovie.RecordFrame(); };
    l.MovieFolder = [] { return MoviePath; };
    InstallMovieEventViews(MovieEvents);
    l.AnyScriptStarted = [] { return LuaAnyScriptStarted != 0; };
    l.RamToolsOpen = RamToolsOpen;
    l.DrawDebugScreen = DebugScreenDraw;
    l.FrontEndCommand = ActionCommand;
    l.UnhandledCommand = UnhandledCommandNotice;
    l.QuitAllowed = ToolsBeforeQuit;
    l.OpenRom = OpenRom;
    l.SelectStateSlot = SelectStateSlot;
    l.OpenManualPage = OpenManualPage;
    l.ResolveRomPath = ResolveRomPath;
    l.ResolveScriptPath = ResolveScriptPath;
    l.MemberBound = ArchiveMemberBoundOf;
  }
} registration;

}  // namespace
