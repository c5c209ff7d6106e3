// kivo-test-driver: the program itself (the same run as the shipped kivo)
// with the options the tests need around it. Everything else on the command
// line goes to the program as the user's command line.
//   --test-frames N     stop after N frames (N passes of the idle screen);
//                       "@F": once the file F exists
//   --test-capture F    read the window back into the PNG file F at the end
//   --test-scale S      window size command S (1-4) before running
//   --test-renderer R   select renderer R for the window
//   --test-intro N      "Intro Style" N
//   --test-picture      run the built-in test picture as the game
//   --test-no-sound     sound output off
//   --test-command ID   send command ID to the window once it shows (may
//                       be given more than once: sent in order)
//   --test-command-after N  send the commands after N frames instead
//                       ("@F": once the file F exists, as the test's actions
//                       make it)
//   --test-break ADDR   a 68000 PC breakpoint at ADDR (hexadecimal), set with
//                       the commands; at the stop the window is captured and
//                       the program quits
//   --test-bios-32x DIR the three 32X boot ROMs boot_68k.bin,
//                       boot_master.bin and boot_slave.bin from DIR
//   --test-bios-cd F    the CD boot ROM F for every region
//   --test-box TYPE     show a message box of TYPE (0 OK, 1 OK/Cancel,
//                       3 Yes/No/Cancel, 4 Yes/No) at start; with the
//                       environment's KIVO_TEST_BOX_ANSWER every box answers
//                       itself
//   --test-frame-dump F write the frame buffer (336 x 240, overlays
//                       included) into the PNG file F with the capture
//   --test-fullscreen   switch to full screen (the full-screen command)
//   --test-no-res-change  full screen keeps the desktop's display mode
//   --test-script-state F  while the first script window is open, write
//                       its state into F whenever it changes ("stop=S
//                       caption=C stopx=X stopy=Y left=L top=T" with the
//                       Stop button's centre and the script window's corner
//                       in window coordinates) and print it as a
//                       "kivo-test: script" line; "closed" once it closed
//   --test-drop-script F   once a script window shows, move the pointer
//                       over it and drop the file F there
//   --test-script F     run the scripted tool steps of file F (tool_script.h)
//   --test-keys LIST    key presses placed in the event queue, as the display
//                       server would send them: "PASS:KEY,..." with KEY an SDL
//                       key name after optional "ctrl+", "shift+", "alt+";
//                       each is held for two passes of the main loop. "fN"
//                       in place of PASS presses the key after the first
//                       pass that ends on frame N or later (FrameCount), so
//                       the game's frame at the press does not depend on how
//                       many passes the machine's load let run a frame;
//                       "@F" presses it once the file F exists
//   --test-shot PASS F  read the window back into the PNG file F after that
//                       pass (repeatable; "fN" and "@F" as in --test-keys; a
//                       shot at the file of --test-command-after is taken
//                       before the commands go)
//   --test-box-shot F   read the whole window back into the PNG file F in the
//                       third interface frame of the first message box or
//                       dialog
//   --test-save-path D  the "Save path" folder for this run
//   --test-remove-picked  the file an open dialog picks is removed as the
//                       dialog closes (a file gone before it is opened)
//   --test-hash-trace F write "frame=N hash=H" to F whenever the frame number
//                       changes (H covers the memories, VDP registers 0-18 and
//                       DMA words and CPU registers, with a CD game's program
//                       and word RAM and sub CPU too; not the picture) and "message=TEXT" whenever
//                       the on-screen message changes
// A run with --test-frames reads the folder's configuration but leaves the
// file as it was (unless KIVO_TEST_SAVE_CONFIG asks for the exit save), and
// prints what it saw as "kivo-test: key=value ..." lines (the window title
// and the last on-screen message, "osd", run to the end of their lines).
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lua/platform/script_window_imgui.h"
#include "lua/script_window.h"
#include "tool_script.h"
#include "core/controller.h"
#include "core/memory.h"
#include "cpu/m68k/m68k.h"
#include "cpu/z80/z80.h"
#include "core/settings.h"
#include "host/shell_settings.h"
#include "core/start.h"
#include "core/system.h"
#include "segacd/cd_memory.h"
#include "segacd/sub68k.h"
#include "debug/debugger.h"
#include "debug/hooks.h"
#include "frontend/app.h"
#include "frontend/command_line.h"
#include "host/main_loop.h"
#include "frontend/menu.h"
#include "frontend/platform/program.h"
#include "frontend/platform/test_machine.h"
#include "host/window_proc.h"
#include "host/capture.h"
#include "host/file_dialog.h"
#include "host/command_ids.h"
#include "host/osd.h"
#include "host/pacing.h"
#include "host/pads.h"
#include "host/platform/audio_sdl.h"
#include "host/platform/sdl_platform.h"
#include "host/present.h"
#include "host/redraw.h"
#include "host/renderers.h"
#include "host/run_state.h"
#include "host/sound_output.h"
#include "host/update.h"
#include "lua/lua.h"
#include "rerecord/rerecord.h"
#include "sound/sound.h"
#include "tools/tools.h"
#include "video/png_writer.h"
#include "video/vdp/color_tables.h"
#include "video/vdp/vdp.h"

namespace {

struct TestOptions {
  long frames = -1;
  std::string framesFile;
  std::string capture;
  int scale = 0;
  int renderer = -1;
  int intro = -1;
  bool picture = false;
  bool noSound = false;
  int box = -1;
  std::vector<int> commands;
  long commandsAfter = 0;
  std::string commandsAfterFile;
  long breakAt = -1;
  std::string bios32x;
  std::string biosCd;
  bool fullScreen = false;
  bool noResChange = false;
  bool removePicked = false;
  std::string frameDump;
  std::string scriptState;
  std::string dropScript;
  std::string script;
  // A pass of the main loop, the first pass that ends on a frame, or the
  // first pass that sees a file.
  struct When {
    long at = 0;
    bool frame = false;
    std::string file;
  };
  struct Key {
    When when;
    SDL_Scancode code;
    uint16_t mod;
    long pressed = -1;  // the pass it went down in
  };
  std::vector<Key> keys;
  struct Shot {
    When when;
    std::string file;
    bool taken = false;
  };
  std::vector<Shot> shots;
  std::string boxShot;
  std::string savePath;
  std::string hashTrace;
};

// The first script window's state, as --test-script-state writes it.
std::string ScriptState() {
  if (ScriptWindows.empty() || ScriptWindowPlaces().empty()) return "";
  const ScriptWindow& w = ScriptWindows.front();
  const ScriptWindowPlace& p = ScriptWindowPlaces().front();
  char text[256];
  std::snprintf(text, sizeof text, "stop=%d caption=%s stopx=%d stopy=%d left=%d top=%d", w.StopEnabled ? 1 : 0,
                w.RunCaption.c_str(), static_cast<int>(p.StopX), static_cast<int>(p.StopY), static_cast<int>(p.Left),
                static_cast<int>(p.Top));
  return text;
}

// "60" (a pass), "f60" (a frame) or "@F" (a file).
TestOptions::When ParseWhen(const std::string& text) {
  TestOptions::When w;
  if (!text.empty() && text[0] == '@') {
    w.file = text.substr(1);
    return w;
  }
  w.frame = !text.empty() && text[0] == 'f';
  w.at = std::atol(text.c_str() + (w.frame ? 1 : 0));
  return w;
}

// "60:ctrl+3,f80:F5" into key presses; false on a name SDL does not know.
bool ParseKeys(const std::string& list, std::vector<TestOptions::Key>& out) {
  size_t at = 0;
  while (at < list.size()) {
    size_t end = list.find(',', at);
    if (end == std::string::npos) end = list.size();
    std::string item = list.substr(at, end - at);
    at = end + 1;
    size_t colon = item.find(':');
    if (colon == std::string::npos) return false;
    TestOptions::Key k{ParseWhen(item.substr(0, colon)), SDL_SCANCODE_UNKNOWN, 0};
    std::string name = item.substr(colon + 1);
    for (auto [prefix, mod] : {std::pair<const char*, uint16_t>{"ctrl+", KMOD_LCTRL}, {"shift+", KMOD_LSHIFT},
                               {"alt+", KMOD_LALT}}) {
      if (name.rfind(prefix, 0) == 0) {
        k.mod |= mod;
        name = name.substr(std::strlen(prefix));
      }
    }
    k.code = SDL_GetScancodeFromName(name.c_str());
    if (k.code == SDL_SCANCODE_UNKNOWN) return false;
    out.push_back(k);
  }
  return true;
}

void PushKey(SDL_Scancode code, uint16_t mod, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = code;
  e.key.keysym.sym = SDL_GetKeyFromScancode(code);
  e.key.keysym.mod = mod;
  if (SDL_Window* w = SDL_GetKeyboardFocus()) e.key.windowID = SDL_GetWindowID(w);
  SDL_PushEvent(&e);
}

// Modifier keys first down, last up, as a keyboard sends them.
void PressKey(const TestOptions::Key& k, bool down) {
  const std::pair<uint16_t, SDL_Scancode> mods[] = {
      {KMOD_LCTRL, SDL_SCANCODE_LCTRL}, {KMOD_LSHIFT, SDL_SCANCODE_LSHIFT}, {KMOD_LALT, SDL_SCANCODE_LALT}};
  if (down)
    for (auto [m, code] : mods)
      if (k.mod & m) PushKey(code, k.mod, true);
  PushKey(k.code, down ? k.mod : 0, down);
  if (!down)
    for (auto [m, code] : mods)
      if (k.mod & m) PushKey(code, 0, false);
}

// The machine without its picture: the memories, VDP registers and both
// CPUs' registers.
uint64_t MachineHash() {
  uint64_t h = 1469598103934665603ull;
  auto add = [&](const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  add(Main68kRam, kMain68kRamSize);
  add(Z80Ram, kZ80RamSize);
  add(Vram, kVramSize);
  add(&CramVsram, sizeof CramVsram);
  // Registers 0-18 and the DMA length and source; 19-23 restate those two
  // and are refreshed from them whenever a state is built.
  add(&Vdp, 19 * 4);
  add(&Vdp.DMA_Length, sizeof Vdp.DMA_Length);
  add(&Vdp.DMA_Address, sizeof Vdp.DMA_Address);
  M68kContext c;
  M68kGetState(&c);
  add(c.D, sizeof c.D);
  add(c.A, sizeof c.A);
  add(&c.Pc, sizeof c.Pc);
  add(&c.Sr, sizeof c.Sr);
  const uint32_t z80[] = {static_cast<uint32_t>(Z80GetPc(&MainZ80)), static_cast<uint32_t>(Z80GetAf(&MainZ80)),
                          MainZ80.BC, MainZ80.DE, MainZ80.HL, MainZ80.SP};
  add(z80, sizeof z80);
  if (SystemFlags.CdStarted) {
    // A CD game: program and word RAM and the sub CPU's registers too.
    add(PrgRam, kPrgRamSize);
    add(&WordRam, sizeof WordRam);
    M68kContext sub;
    Sub68kGetState(&sub);
    add(sub.D, sizeof sub.D);
    add(sub.A, sizeof sub.A);
    add(&sub.Pc, sizeof sub.Pc);
    add(&sub.Sr, sizeof sub.Sr);
  }
  return h;
}

// The frame buffer of the current depth as an RGB PNG.
bool WriteFrameBufferPng(const std::string& path) {
  return WritePngRgb32(path, FrameBuffer32, kLineBufferWidth, kLineBufferLines, kLineBufferWidth).empty();
}

int AnswerFromEnv() {
  const char* a = std::getenv("KIVO_TEST_BOX_ANSWER");
  if (!a) return 0;
  if (!std::strcmp(a, "ok")) return kIdOk;
  if (!std::strcmp(a, "cancel")) return kIdCancel;
  if (!std::strcmp(a, "yes")) return kIdYes;
  if (!std::strcmp(a, "no")) return kIdNo;
  return 0;
}

void Report(SdlPlatform& platform, SdlAudioRing& ring) {
  // The last on-screen message (shown or expired), on a line of its own.
  std::string osd = OsdMessage.Text;
  for (char& c : osd)
    if (c == '\n') c = '|';
  std::printf("kivo-test: osd=%s\n", osd.c_str());
  int w = 0, h = 0;
  platform.DrawArea(w, h);
  Rect dst, src;
  DdrawComputeRects(w, h, dst, src);
  std::printf("kivo-test: frames=%u lag=%u played=%llu byclock=%llu segment_bytes=%d sound=%d client=%dx%d "
              "dst=%d,%d,%d,%d src=%d,%d,%d,%d renderer=%d depth=%d fullscreen=%d screensaver=%d pal=%d title=%s\n",
              FrameCount, LagCount, static_cast<unsigned long long>(ring.BytesPlayed()),
              static_cast<unsigned long long>(ring.BytesByClock()), SoundOutput.BlockAlign * SamplesPerFrame,
              SoundOutput.Initialised ? 1 : 0, w, h, dst.Left, dst.Top, dst.Right, dst.Bottom, src.Left, src.Top,
              src.Right, src.Bottom, CurrentRenderer(), ColorDepth32 ? 32 : 16, FullScreen == 1 ? 1 : 0,
              platform.ScreenSaverEnabled() ? 1 : 0, SystemFlags.Pal ? 1 : 0, platform.Title().c_str());
  std::fflush(stdout);
}

// The breakpoint stop of --test-break: a few passes of the interface, the
// capture, then quit (which ends the stop).
SdlPlatform* gPlatform = nullptr;
std::string gStopCapture;
int gStopPasses = 0;
void StopPump() {
  PumpMessages();
  SDL_Delay(20);
  if (++gStopPasses < 10 || !gPlatform) return;
  if (gStopPasses == 10) {
    if (!gStopCapture.empty()) {
      gPlatform->RequestCapture(gStopCapture);
      gPlatform->RenderUiFrame();
    }
    std::printf("kivo-test: stopped=1 stop_pc=%06X status=%s\n", M68kDebugger.ProgramCounter & 0xFFFFFF,
                M68kDebugger.StatusText.c_str());
    std::fflush(stdout);
    DispatchCommand(ID_QUIT);
  }
}

class TestDriver : public ProgramDriver {
 public:
  explicit TestDriver(const TestOptions& options) : test_(options) {
    if (!test_.script.empty()) scripted_ = script_.Load(test_.script);
  }

  void WindowOpened(SdlPlatform& platform) override {
    platform.AutoAnswer = AnswerFromEnv();
    gPlatform = &platform;
  }

  void BeforeStart(SdlPlatform& platform) override {
    // From the first interface frame on: a script of the command line may
    // hold the main loop from the start.
    if (!test_.scriptState.empty() || !test_.dropScript.empty())
      platform.UiDrawers.push_back([this, &platform] { WatchScriptWindow(platform); });
    if (!test_.boxShot.empty())
      platform.UiDrawers.push_back([this, &platform] {
        boxFrames_ = platform.Modals.empty() ? 0 : boxFrames_ + 1;
        if (boxFrames_ == 3 && !boxShot_) {
          boxShot_ = true;
          platform.RequestCapture(test_.boxShot, true);
        }
      });
    if (test_.frames >= 0 && !std::getenv("KIVO_TEST_SAVE_CONFIG")) ConfigLoaded = 0;
    if (!test_.savePath.empty()) SavePath = test_.savePath;
    // Test runs also write the script consoles to the standard output.
    if (test_.frames >= 0) ScriptConsoleEcho = true;
    if (test_.noSound && SoundEnabled) {
      SoundEnd();
      SoundEnabled = 0;
    }
    if (test_.intro >= 0) IntroStyle = test_.intro;
    if (!test_.bios32x.empty()) {
      Mars68kBiosPath = test_.bios32x + "/boot_68k.bin";
      MarsMasterBiosPath = test_.bios32x + "/boot_master.bin";
      MarsSlaveBiosPath = test_.bios32x + "/boot_slave.bin";
    }
    if (!test_.biosCd.empty()) UsaCdBiosPath = EuropeCdBiosPath = JapanCdBiosPath = test_.biosCd;
  }

  bool StartGame() override {
    if (!test_.picture) return false;
    InstallTestMachine();
    ResetFramePacing();
    return true;
  }

  void Started() override {
    if (test_.removePicked) {
      static FileDialogRunner shown;
      shown = FileDialogHost;
      FileDialogHost = [](FileDialogKind kind, std::string& name, FileDialogRequest& request) {
        const bool picked = shown && shown(kind, name, request);
        if (picked) std::remove(name.c_str());
        return picked;
      };
    }
    if (test_.renderer >= 0) ApplyScreenMode(false, 0, test_.renderer);
    // Queued like a menu click: it runs after the next interface frame.
    if (test_.scale > 0) PostCommand(ID_WINDOW_SIZE_1X + test_.scale - 1);
    if (test_.noResChange) FullScreenNoResChange = 1;
    if (test_.fullScreen) DispatchCommand(ID_FULL_SCREEN);
    if (test_.box >= 0) HostMessageBox("Test message", "Notice", test_.box);
    if (test_.commandsAfter <= 0 && test_.commandsAfterFile.empty()) SendCommands();
  }

  // The commands and the breakpoint, at the start or after the frames asked.
  void SendCommands() {
    if (commandsSent_) return;
    commandsSent_ = true;
    for (int id : test_.commands) DispatchCommand(id);
    if (test_.breakAt >= 0) {
      Breakpoint b;
      b.First = b.Last = static_cast<uint32_t>(test_.breakAt);
      b.Flags = kBreakPc;
      M68kDebugger.Breakpoints.push_back(b);
      UpdateDebuggerListening();
      gStopCapture = test_.capture;
      DebuggerStopPump = StopPump;
    }
  }

  // A pass's moment has come: that pass, or a frame at or past that one.
  bool Due(const TestOptions::When& when) const {
    if (!when.file.empty()) {
      std::error_code ec;
      return std::filesystem::exists(when.file, ec);
    }
    return when.frame ? SystemFlags.LoadedGame && static_cast<long>(FrameCount) >= when.at : passes_ == when.at;
  }

  // Runs in every interface frame, also while a script's frame advance
  // holds the main loop inside it.
  void WatchScriptWindow(SdlPlatform& platform) {
    if (!test_.scriptState.empty()) {
      std::string state = ScriptState();
      // Once the window has shown, its closing is a state too.
      if (state.empty() && !reported_.empty()) state = "closed";
      // Positions settle over the first interface frames; the state counts
      // only when it holds for a second pass.
      if (!state.empty() && state != reported_ && state == lastState_) {
        reported_ = state;
        const std::string tmp = test_.scriptState + ".tmp";
        std::ofstream(tmp) << state << "\n";
        std::rename(tmp.c_str(), test_.scriptState.c_str());
        std::printf("kivo-test: script %s\n", state.c_str());
        std::fflush(stdout);
      }
      lastState_ = state;
    }
    if (!test_.dropScript.empty() && !dropped_ && !ScriptWindowPlaces().empty()) {
      dropped_ = true;
      const ScriptWindowPlace& p = ScriptWindowPlaces().front();
      SDL_WarpMouseInWindow(platform.Window(), static_cast<int>((p.Left + p.Right) / 2),
                            static_cast<int>((p.Top + p.Bottom) / 2));
      SDL_Event e{};
      e.type = SDL_DROPFILE;
      e.drop.file = SDL_strdup(test_.dropScript.c_str());
      e.drop.windowID = SDL_GetWindowID(platform.Window());
      SDL_PushEvent(&e);
      SDL_Event done{};
      done.type = SDL_DROPCOMPLETE;
      done.drop.windowID = e.drop.windowID;
      SDL_PushEvent(&done);
    }
  }

  void AfterPass(SdlPlatform& platform, SdlAudioRing& ring) override {
    ++passes_;
    if (scripted_ && !capturing_) script_.Step(platform, static_cast<long>(FrameCount));
    for (TestOptions::Key& k : test_.keys) {
      if (k.pressed < 0 && Due(k.when)) {
        k.pressed = passes_;
        PressKey(k, true);
      } else if (k.pressed >= 0 && k.pressed + 2 == passes_) {
        PressKey(k, false);
      }
    }
    for (TestOptions::Shot& shot : test_.shots) {
      if (shot.taken || !Due(shot.when)) continue;
      shot.taken = true;
      platform.RequestCapture(shot.file);
      platform.RenderUiFrame();
    }
    if (!test_.hashTrace.empty()) {
      if (!trace_.is_open()) trace_.open(test_.hashTrace);
      if (SystemFlags.LoadedGame && FrameCount != tracedFrame_) {
        tracedFrame_ = FrameCount;
        trace_ << "frame=" << FrameCount << " hash=" << std::hex << MachineHash() << std::dec << "\n";
      }
      const std::string message = OsdCurrentMessage();
      if (message != tracedMessage_) {
        tracedMessage_ = message;
        trace_ << "message=" << message << "\n";
      }
      trace_.flush();
    }
    if (!firstSeen_ && FrameCount > 0) {
      firstSeen_ = true;
      playedAtFirstFrame_ = ring.BytesPlayed();
    }
    const bool commandsDue = test_.commandsAfterFile.empty()
                                 ? static_cast<long>(FrameCount) >= test_.commandsAfter
                                 : Due(TestOptions::When{0, false, test_.commandsAfterFile});
    if (!commandsSent_ && commandsDue) {
      SendCommands();
      shownFrom_ = passes_;
    }
    if (test_.frames < 0 || capturing_) return;
    // While a debug screen shows no frame runs: the passes count on.
    long done = SystemFlags.LoadedGame ? static_cast<long>(FrameCount) : passes_;
    if (DebugScreenMode && commandsSent_) done = test_.commandsAfter + (passes_ - shownFrom_);
    if (test_.framesFile.empty() ? done < test_.frames : !Due(TestOptions::When{0, false, test_.framesFile})) return;
    std::printf("kivo-test: played_between_first_and_last_frame=%llu\n", ring.BytesPlayed() - playedAtFirstFrame_);
    // Let the window settle on its final size, then draw and read back.
    for (int k = 0; k < 5; ++k) {
      platform.PumpEvents();
      PresentFrame();
      platform.RenderUiFrame();
      SDL_Delay(20);
    }
    if (!test_.capture.empty()) {
      platform.RequestCapture(test_.capture);
      platform.RenderUiFrame();
    }
    if (!test_.frameDump.empty() && ColorDepth32) WriteFrameBufferPng(test_.frameDump);
    Report(platform, ring);
    std::printf("kivo-test: script_windows=%zu paused=%d\n", ScriptWindows.size(), EmulationPaused);
    capturing_ = true;
    DispatchCommand(ID_QUIT);
  }

  void Finished(SdlPlatform& platform, SdlAudioRing& ring) override {
    if (test_.frames < 0) return;
    std::printf("kivo-test: shutdown_screensaver=%d shutdown_played=%llu\n", platform.ScreenSaverEnabled() ? 1 : 0,
                static_cast<unsigned long long>(ring.BytesPlayed()));
    std::fflush(stdout);
  }

 private:
  TestOptions test_;
  long passes_ = 0;
  unsigned long long playedAtFirstFrame_ = 0;
  bool firstSeen_ = false;
  bool capturing_ = false;
  bool dropped_ = false;
  std::string reported_, lastState_;
  int boxFrames_ = 0;
  bool boxShot_ = false;
  std::ofstream trace_;
  uint32_t tracedFrame_ = ~0u;
  std::string tracedMessage_;
  bool commandsSent_ = false;
  long shownFrom_ = 0;
  ToolScript script_;
  bool scripted_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  TestOptions test;
  std::vector<std::string> commandLine;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--test-frames") {
      const std::string when = next();
      if (!when.empty() && when[0] == '@') test.framesFile = when.substr(1);
      test.frames = test.framesFile.empty() ? std::atol(when.c_str()) : 0;
    }
    else if (a == "--test-capture") test.capture = next();
    else if (a == "--test-scale") test.scale = std::atoi(next().c_str());
    else if (a == "--test-renderer") test.renderer = std::atoi(next().c_str());
    else if (a == "--test-intro") test.intro = std::atoi(next().c_str());
    else if (a == "--test-picture") test.picture = true;
    else if (a == "--test-no-sound") test.noSound = true;
    else if (a == "--test-box") test.box = std::atoi(next().c_str());
    else if (a == "--test-command") test.commands.push_back(std::atoi(next().c_str()));
    else if (a == "--test-command-after") {
      const std::string when = next();
      if (!when.empty() && when[0] == '@') test.commandsAfterFile = when.substr(1);
      else test.commandsAfter = std::atol(when.c_str());
    }
    else if (a == "--test-break") test.breakAt = std::strtol(next().c_str(), nullptr, 16);
    else if (a == "--test-bios-32x") test.bios32x = next();
    else if (a == "--test-bios-cd") test.biosCd = next();
    else if (a == "--test-fullscreen") test.fullScreen = true;
    else if (a == "--test-no-res-change") test.noResChange = true;
    else if (a == "--test-frame-dump") test.frameDump = next();
    else if (a == "--test-script-state") test.scriptState = next();
    else if (a == "--test-drop-script") test.dropScript = next();
    else if (a == "--test-script") test.script = next();
    else if (a == "--test-keys") {
      if (!ParseKeys(next(), test.keys)) {
        std::fprintf(stderr, "kivo-test-driver: unknown key in --test-keys\n");
        return 2;
      }
    } else if (a == "--test-box-shot") {
      test.boxShot = next();
    } else if (a == "--test-shot") {
      TestOptions::Shot shot;
      shot.when = ParseWhen(next());
      shot.file = next();
      test.shots.push_back(shot);
    } else if (a == "--test-save-path") test.savePath = next();
    else if (a == "--test-hash-trace") test.hashTrace = next();
    else if (a == "--test-remove-picked") test.removePicked = true;
    else commandLine.push_back(a);
  }
  TestDriver driver(test);
  return RunProgram(commandLine, &driver);
}
