/*
 * Builds the main menu as a tree of items from the current settings, and supplies the text and
 * search helpers for that tree. BuildMainMenu rereads the language list, lets one function fill
 * each top menu, and then replaces the old tree as a whole. Ticks and greying are a snapshot, so a
 * changed setting shows after the next build, which the main loop starts when MenuDirty is set.
 * Pointers into the tree become stale with each build.
 */
#include "host/run_state.h"
#include "frontend/menu.h"

#include <algorithm>
#include <cstdio>
#include <unistd.h>

#include "core/memory.h"
#include "core/rom.h"
#include "core/services.h"
#include "core/settings.h"
#include "host/shell_settings.h"
#include "core/system.h"
#include "debug/hooks.h"
#include "host/command_ids.h"
#include "frontend/config.h"
#include "frontend/config_settings.h"
#include "frontend/language.h"
#include "host/hotkeys.h"
#include "host/pacing.h"
#include "core/controller.h"
#include "host/capture.h"
#include "host/pads.h"
#include "host/redraw.h"
#include "lua/lua.h"
#include "rerecord/movie.h"
#include "rerecord/rerecord.h"
#include "segacd/cd_drive.h"
#include "tools/tools.h"
#include "video/vdp/color_tables.h"
#include "host/present.h"
#include "host/renderers.h"
#include "host/sound_output.h"
#include "host/update.h"
#include "sound/sound.h"
#include "video/vdp/vdp.h"

MainMenuModel MainMenu;
int MenuBarWidth;
unsigned MenuBuildCount;
int MainMenuPopupRequested;

namespace {

// Counts 7 units per byte, so "File" measures 28. It is the measure in use until MenuMeasureText
// is pointed elsewhere; a letter encoded in two bytes counts twice.
int FixedWidth(const std::string& text) { return static_cast<int>(text.size()) * 7; }

}  // namespace

int (*MenuMeasureText)(const std::string& text) = FixedWidth;

// Records the request and draws nothing itself.
void OpenMainMenuPopup() { MainMenuPopupRequested = 1; }

// ---------------------------------------------------------------------------
// Item texts.

std::string MenuItem::Label() const {
  // The visible text ends at the first tab, and single '&' signs, which mark the access key, are
  // dropped. "&Open ROM\tCtrl+O" gives "Open ROM", and "keys && Shortcuts" gives "keys &
  // Shortcuts".
  std::string out;
  size_t end = Text.find('\t');
  if (end == std::string::npos) end = Text.size();
  for (size_t i = 0; i < end; ++i) {
    if (Text[i] == '&') {
      if (i + 1 < end && Text[i + 1] == '&') out += '&';
      // The sign and the character after it are consumed together, otherwise the second '&' of a
      // pair would be read as a new marker. A lone '&' at the very end disappears.
      ++i;
      if (i < end && Text[i] != '&') out += Text[i];
      continue;
    }
    out += Text[i];
  }
  return out;
}

std::string MenuItem::Shortcut() const {
  size_t tab = Text.find('\t');
  if (tab == std::string::npos) return "";
  // Several tabs in a row count as one break, so the result starts with the key's name. It is
  // empty when nothing follows the tabs.
  size_t b = tab;
  while (b < Text.size() && Text[b] == '\t') ++b;
  return Text.substr(b);
}

// Searches depth first in menu order and returns the first match, or null. The type is tested as
// well as the number, so a submenu or separator is never returned for a command.
const MenuItem* MenuItem::Find(int command) const {
  for (const MenuItem& i : Items) {
    if (i.Type == kCommand && i.Command == command) return &i;
    if (const MenuItem* f = i.Find(command)) return f;
  }
  return nullptr;
}

// Looks at direct children only and compares the visible label, so the caller needs the text in
// the current language, without '&' or shortcut.
const MenuItem* MenuItem::Child(const std::string& label) const {
  for (const MenuItem& i : Items)
    if (i.Label() == label) return &i;
  return nullptr;
}

namespace {

// A hook that is not set counts as "no", and as 0 in CallInt, so the menu can be built before the
// tools have filled in MenuLink.
bool Call(bool (*f)()) { return f && f(); }
int CallInt(int (*f)()) { return f ? f() : 0; }

void AppendShortcut(int command, std::string& text, const std::string& defaultText) {
  // Identifiers above 16 bits get no shortcut text, and the item keeps its plain text.
  if (command > 0xFFFF) return;
  text += InputAppendMenuShortcut(command, defaultText.c_str());
}

// Appends entries to one item of the tree, which it refers to and does not own. A reference
// returned by Item, AsIs or Sub holds only until the same parent gets its next entry, because the
// list may move its elements as it grows. This is why each submenu is filled completely, in a
// block of its own, before its parent is touched again.
class Menu {
 public:
  explicit Menu(MenuItem& m) : m_(m) {}

  MenuItem& Item(const std::string& key, const std::string& def, int command, const std::string& shortcut = "",
                 bool checked = false, bool greyed = false) {
    MenuItem i;
    // Copied at once, because the next lookup reuses the buffer behind the returned reference.
    i.Text = LookupText(key, def);
    AppendShortcut(command, i.Text, shortcut);
    i.Command = command;
    i.Checked = checked;
    i.Greyed = greyed;
    m_.Items.push_back(std::move(i));
    return m_.Items.back();
  }
  // An item shown as is: neither looked up nor given a shortcut.
  MenuItem& AsIs(const std::string& text, int command, bool checked = false, bool greyed = false) {
    MenuItem i;
    i.Text = text;
    i.Command = command;
    i.Checked = checked;
    i.Greyed = greyed;
    m_.Items.push_back(std::move(i));
    return m_.Items.back();
  }
  void Separator() {
    MenuItem i;
    i.Type = MenuItem::kSeparator;
    m_.Items.push_back(std::move(i));
  }
  void ColumnBreak() {
    MenuItem i;
    i.Type = MenuItem::kColumnBreak;
    m_.Items.push_back(std::move(i));
  }
  MenuItem& Sub(const std::string& key, const std::string& def, bool greyed = false) {
    MenuItem i;
    i.Type = MenuItem::kSubmenu;
    i.Text = LookupText(key, def);
    i.Greyed = greyed;
    m_.Items.push_back(std::move(i));
    return m_.Items.back();
  }

 private:
  MenuItem& m_;
};

// The format must hold exactly one %d. Longer results are cut to 63 characters.
std::string Format(const char* format, int value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

// Adds ten items with consecutive identifiers. With first equal to base + 1 the digits run from 1
// to 9 and end with 0, since 10 % 10 is 0. The finished text, such as "Save &1", is also the
// lookup key, so each numbered entry is translated separately.
void SlotItems(Menu& m, const char* format, int first, int base, bool tickCurrent) {
  for (int id = first; id < first + 10; ++id) {
    int digit = (id - base) % 10;
    std::string text = Format(format, digit);
    m.Item(text, text, id, "", tickCurrent && digit == StateSlot);
  }
}

void FileMenu(MenuItem& root) {
  Menu m(root);
  m.Item("Open Rom", "&Open ROM", ID_OPEN_ROM, "\tCtrl+O");
  m.Item("Free Rom", "&Close ROM", ID_CLOSE_ROM, "\tCtrl+C");
  m.Item("Boot CD", "&Boot CD", ID_BOOT_CD, "\tCtrl+B");
  if (Call(MenuLink.NetplayAvailable)) m.Item("Netplay", "&Netplay", ID_NETPLAY);
  m.Separator();
  m.Item("Game Genie", "&Game Genie", ID_GAME_GENIE);
  m.Separator();
  {
    Menu s(m.Sub("Save State", "Save State"));
    s.Item("Save State", "Quick &Save", ID_QUICK_SAVE, "\tF5");
    s.Item("Save State as", "&Save State as...", ID_SAVE_STATE_AS, "\tShift+F5");
    s.Separator();
    SlotItems(s, "Save &%d", ID_SAVE_SLOT_1, 40629, false);
  }
  {
    Menu s(m.Sub("Load State", "Load State"));
    s.Item("Load State", "Quick &Load", ID_QUICK_LOAD, "\tF8");
    s.Item("Load State as", "&Load State...", ID_LOAD_STATE_AS, "\tShift+F8");
    s.Separator();
    SlotItems(s, "Load &%d", ID_LOAD_SLOT_1, 40019, false);
  }
  {
    Menu s(m.Sub("Change State", "C&hange State"));
    s.Item("Previous State", "Previous State", ID_PREVIOUS_STATE);
    s.Item("Next State", "Next State", ID_NEXT_STATE);
    s.Separator();
    SlotItems(s, "Set &%d", ID_SET_STATE_1, 40619, true);
  }
  m.Separator();
  // The history is filled from the front: an empty first entry drops the submenu together with its
  // separator, and the first empty entry further on ends the list.
  if (!RecentRoms[0].empty()) {
    Menu s(m.Sub("Rom History", "&ROM History"));
    for (int i = 0; i < kRecentRomCount && !RecentRoms[i].empty(); ++i) {
      std::string text = RecentRomText(RecentRoms[i]);
      // The game's text is its own key and default, so it appears unchanged unless the language
      // section has that very key. Going through Item also lets a hotkey bound to the entry show
      // up.
      s.Item(text, text, ID_RECENT_ROM_FIRST + i);
    }
    m.Separator();
  }
  m.Item("Quit", "&Quit", ID_QUIT, "Alt F4");
}

// Full screen and window each remember a render mode; the ticks and the greying follow the one in
// use.
int RenderMode() { return FullScreen == 1 ? RenderFullscreen : RenderWindowed; }

void GraphicsMenu(MenuItem& root) {
  Menu m(root);
  bool full = FullScreen == 1;
  // Both labels carry the same command, since it switches between the two states.
  if (full) m.Item("Windowed", "&Windowed", ID_FULL_SCREEN, "\tAlt+Enter");
  else m.Item("Full Screen", "&Full Screen", ID_FULL_SCREEN, "\tAlt+Enter");
  m.Item("VSync", "&VSync", ID_VSYNC, "\tShift+F3", full ? FullScreenVSync != 0 : WindowsVSync != 0);
  // Stretching is ruled out in just one case: a full screen that changes the resolution, with
  // render mode 2 or higher. The item is then greyed and shown unticked even if the setting is on.
  bool stretchable = !full || FullScreenNoResChange || RenderFullscreen < 2;
  m.Item("Stretch", "&Stretch", ID_STRETCH, "\tShift+F2", stretchable && Stretch, !stretchable);
  m.Item("FS_Windowed", "&Windowed Fullscreen", ID_WINDOWED_FULLSCREEN, "", FullScreenNoResChange != 0);
  m.Item("Proper Aspect Ratio in low-res mode", "Proper Aspect Ratio in low-res mode", ID_PROPER_ASPECT_RATIO, "",
         ProperAspectRatio != 0);
  m.Item("Color", "&Color Adjust...", ID_COLOR_ADJUST);
  {
    // The numbers compared below are mode values, not menu positions: EPX+ is 11 and 2xSAI is 10,
    // although both stand before Interpolated, which is 3.
    int r = RenderMode();
    bool mmx = HaveMmx != 0;
    Menu s(m.Sub("Render", "&Render"));
    s.Item("Normal", "&Normal", ID_RENDER_NORMAL, "", r == 0);
    s.Item("Double", "&Double", ID_RENDER_DOUBLE, "", r == 1);
    s.Item("EPX", "&EPX", ID_RENDER_EPX, "", r == 2);
    s.Item("EPX+", "EP&X+", ID_RENDER_EPX_PLUS, "", r == 11);
    // Offered only with MMX and without 32-bit colour; the 50% and 25% modes below ask for MMX
    // alone.
    if (mmx && !ColorDepth32) s.Item("2xSAI", "2x&SAI", ID_RENDER_2XSAI, "", r == 10);
    s.Item("Interpolated", "&Interpolated", ID_RENDER_INTERPOLATED, "", r == 3);
    s.Item("Scanline", "&Scanline", ID_RENDER_FULL_SCANLINE, "", r == 4);
    if (mmx) s.Item("50% Scanline", "&50% Scanline", ID_RENDER_SCANLINE_50, "", r == 5);
    if (mmx) s.Item("25% Scanline", "&25% Scanline", ID_RENDER_SCANLINE_25, "", r == 6);
    s.Item("Interpolated Scanline", "Interpolated Scanline", ID_RENDER_INTERPOLATED_SCANLINE, "", r == 7);
    if (mmx) s.Item("Interpolated 50% Scanline", "Interpolated 50% Scanline", ID_RENDER_INTERPOLATED_50, "", r == 8);
    if (mmx) s.Item("Interpolated 25% Scanline", "Interpolated 25% Scanline", ID_RENDER_INTERPOLATED_25, "", r == 9);
    s.Separator();
    s.Item("Previous Render Mode", "Previous Render Mode", ID_PREVIOUS_RENDER, "", false, r < 1);
    s.Item("Next Render Mode", "Next Render Mode", ID_NEXT_RENDER, "", false, r == 9);
  }
  {
    Menu s(m.Sub("Window Size", "&Window Size"));
    // Comparing floats for equality works here because whole factors are held exactly. A scale in
    // between, such as 1.5, leaves all four items unticked.
    s.Item("1x", "&1x", ID_WINDOW_SIZE_1X, "", ScreenScaleFactor == 1.0f);
    s.Item("2x", "&2x", ID_WINDOW_SIZE_1X + 1, "", ScreenScaleFactor == 2.0f);
    s.Item("3x", "&3x", ID_WINDOW_SIZE_1X + 2, "", ScreenScaleFactor == 3.0f);
    s.Item("4x", "4x", ID_WINDOW_SIZE_4X, "", ScreenScaleFactor == 4.0f);
  }
  m.Separator();
  {
    VdpRenderOptionsRecord& o = VdpRenderOptions;
    Menu layers(m.Sub("Layers", "&Layers"));
    {
      Menu s(layers.Sub("Scroll A", "Scroll &A"));
      s.Item("Scroll A Low", "Scroll A &Low", 40082, "", o.ScrollALow != 0);
      s.Item("Scroll A High", "Scroll A &High", 40084, "", o.ScrollAHigh != 0);
      s.Item("Swap Scroll Layers", "&Swap Scroll Layers", 40042, "", o.SwapScrollA != 0);
      // The key "Enable" returns in every layer menu and in the sound menu, so a single
      // translation serves them all.
      s.Item("Enable", "&Enable", 40046, "", o.ScrollA != 0);
    }
    {
      Menu s(layers.Sub("Scroll B", "Scroll &B"));
      s.Item("Scroll B Low", "Scroll B &Low", 40083, "", o.ScrollBLow != 0);
      s.Item("Scroll B High", "Scroll B &High", 40085, "", o.ScrollBHigh != 0);
      s.Item("Swap Scroll Layers", "&Swap Scroll Layers", 40043, "", o.SwapScrollB != 0);
      s.Item("Enable", "&Enable", 40047, "", o.ScrollB != 0);
    }
    {
      Menu s(layers.Sub("32X", "32&X"));
      s.Item("32X Plane Low", "32X Plane &Low", 40088, "", o.Plane32xLow != 0);
      s.Item("32X Plane High", "32X Plane &High", 40089, "", o.Plane32xHigh != 0);
      s.Item("Swap 32X Plane Layers", "&Swap 32X Plane Layers", 40045, "", o.Swap32x != 0);
      s.Item("Enable", "&Enable", 40049, "", o.Plane32x != 0);
    }
    {
      Menu s(layers.Sub("Sprites", "&Sprites"));
      s.Item("Sprites Low", "Sprites &Low", 40086, "", o.SpritesLow != 0);
      s.Item("Sprites High", "Sprites &High", 40087, "", o.SpritesHigh != 0);
      s.Item("Swap Sprite Layers", "&Swap Sprite Layers", 40044, "", o.SwapSprites != 0);
      s.Item("Enable", "&Enable", 40048, "", o.Sprites != 0);
      s.Item("Sprites Always On Top", "Sprites Always On &Top", ID_SPRITES_ALWAYS_ON_TOP, "", o.AlwaysShowSprites != 0);
      s.Item("Sprites Boxing", "Sprites Boxing", ID_SPRITE_BOXING, "", o.SpritesBoxing != 0);
    }
  }
  m.Item("Lock Palette", "Lock &Palette", ID_LOCK_PALETTE, "", VdpRenderOptions.LockPalette != 0);
  m.Item("Sprite Limit", "&Sprite Limit", ID_SPRITE_LIMIT, "", VdpRenderOptions.SpriteLimit != 0);
  m.Item("Pink Background", "&Pink Background", ID_PINK_BACKGROUND, "", PinkBackground != 0);
  m.Separator();
  {
    // Anything below 1 ticks the first entry, and a value above 4 ticks none.
    int v = VideoLatencyCompensation;
    Menu s(m.Sub("Latency Compensation", "L&atency Compensation"));
    s.Item("0", "&0 (lightest/cheap/default)", 1211, "", v < 1);
    s.Item("1", "&1 (best Lua GUI sync in some games)", 1212, "", v == 1);
    s.Item("2", "&2 (responsive, recommended)", 1213, "", v == 2);
    s.Item("3", "&3 (over-responsive)", 1214, "", v == 3);
    s.Item("4", "&4 (heaviest/expensive)", 1215, "", v == 4);
  }
  {
    Menu s(m.Sub("Frame Skip", "&Frame Skip"));
    s.Item("Auto", "&Auto", ID_FRAMESKIP_AUTO, "", FrameSkip == -1);
    // The digits need no translation, so they skip the lookup. The identifiers must stay
    // consecutive, as the skip count is added to the first one.
    for (int d = 0; d <= 8; ++d) s.AsIs(Format("&%d", d), ID_FRAMESKIP_0 + d, FrameSkip == d);
  }
  m.Item("Never skip frame with auto frameskip", "&Never skip frame with auto frameskip", ID_NEVER_SKIP_FRAME, "",
         NeverSkipFrame != 0);
  m.ColumnBreak();
  m.Item("Screen Shot", "&Screen Shot", ID_SCREEN_SHOT, "\tShift+Backspc");
  m.Item("Screen Shot To Clipboard", "&Screen Shot To Clipboard", ID_SCREEN_SHOT_CLIPBOARD);
}

void CpuMenu(MenuItem& root) {
  Menu m(root);
  {
    // The low byte alone names the screen, so a mode of 0x101 still ticks the first entry.
    int d = DebugScreenMode & 0xFF;
    Menu s(m.Sub("Debug", "&Debug"));
    s.Item("Genesis - 68000", "&Genesis - 68000", 40110, "", d == 1);
    s.Item("Genesis - Z80", "Genesis - &Z80", 40111, "", d == 2);
    s.Item("Genesis - VDP", "Genesis - &VDP", 40112, "", d == 3);
    if (SystemFlags.CdStarted) {
      s.Item("SegaCD - 68000", "&SegaCD - 68000", 40113, "", d == 4);
      s.Item("SegaCD - CDC", "SegaCD - &CDC", 40114, "", d == 5);
      s.Item("SegaCD - GFX", "SegaCD - GF&X", 40115, "", d == 6);
    }
    if (SystemFlags.Started32x) {
      s.Item("32X - main SH2", "32X - main SH2", 40116, "", d == 7);
      s.Item("32X - sub SH2", "32X - sub SH2", 40117, "", d == 8);
      s.Item("32X - VDP", "32X - VDP", 40118, "", d == 9);
    }
  }
  m.Separator();
  {
    // Here -1 stands for automatic detection, 0 for Japan and 1 for USA; the detection order below
    // uses another numbering.
    int c = Country;
    Menu s(m.Sub("Country", "&Country"));
    s.Item("Auto detect", "&Auto detect", 40120, "", c == -1);
    s.Item("Japan (NTSC)", "&Japan (NTSC)", 40121, "", c == 0);
    s.Item("USA (NTSC)", "&USA (NTSC)", 40122, "", c == 1);
    s.Item("Europe (PAL)", "&Europe (PAL)", 40123, "", c == 2);
    s.Item("Japan (PAL)", "Japan (PAL)", 40124, "", c == 3);
    s.Separator();
    Menu order(s.Sub("Auto detection order", "&Auto detection order"));
    for (int i = 0; i < 3; ++i) {
      // In this array 0 is USA, 1 is Japan and anything else is Europe, unlike Country, where 0
      // and 1 are the other way round. The identifier follows the position and not the region: an
      // order of 1, 0, 2 lists Japan, USA and Europe under 40130, 40131 and 40132.
      int v = CountryOrder[i];
      if (v == 0) order.Item("USA (NTSC)", "&USA (NTSC)", 40130 + i);
      else if (v == 1) order.Item("Japan (NTSC)", "&Japan (NTSC)", 40130 + i);
      else order.Item("Europe (PAL)", "&Europe (PAL)", 40130 + i);
    }
  }
  m.Separator();
  m.Item("Hard Reset", "&Hard Reset", ID_HARD_RESET, "\tCtrl+Shift+R");
  // With a CD system the main processor's reset gets a longer label to set it apart from the sub
  // processor's, but its command is the same as in the other branch.
  if (SystemFlags.CdStarted) {
    m.Item("Reset main 68000", "Reset &main 68000", ID_RESET_MAIN_68K);
    m.Item("Reset sub 68000", "Reset &sub 68000", ID_RESET_SUB_68K);
  } else {
    m.Item("Reset 68K", "Reset &68000", ID_RESET_MAIN_68K);
  }
  // A 32X running together with a CD system gets no items for its two SH2 processors.
  if (SystemFlags.Started32x && !SystemFlags.CdStarted) {
    m.Item("Reset master SH2", "Reset master SH2", ID_RESET_MASTER_SH2);
    m.Item("Reset slave SH2", "Reset slave SH2", ID_RESET_SLAVE_SH2);
  }
  m.Item("Reset Z80", "Reset &Z80", ID_RESET_Z80);
  // True for a CD system and also while nothing is started, so the option can be set before a disc
  // is booted.
  if (!SystemFlags.GenesisStarted && !SystemFlags.Started32x) {
    m.Separator();
    m.Item("Perfect SegaCD Synchro", "&Perfect SegaCD Synchro", ID_PERFECT_CD_SYNC, "", PerfectSynchro != 0);
  }
}

void SoundMenu(MenuItem& root) {
  Menu m(root);
  // Ticked while the output runs (a "State" of 1 without a device shows unticked).
  m.Item("Enable", "&Enable", ID_SOUND_ENABLE, "", SoundEnabled != 0 && SoundOutput.Initialised);
  m.Separator();
  {
    Menu s(m.Sub("Rate", "&Rate"));
    s.AsIs("&11025", ID_RATE_11025, SoundRate == 11025);
    s.AsIs("&22050", ID_RATE_22050, SoundRate == 22050);
    s.AsIs("&44100", ID_RATE_44100, SoundRate == 44100);
  }
  m.Item("Stereo", "&Stereo", ID_STEREO, "", SoundStereo);
  m.Item("Soften Filter", "Soften &Filter", ID_SOFTEN_FILTER, "", SoundSoftenFilter != 0);
  // The tick is the reverse of the setting: with AllowIdle at 0 the main loop does not sleep
  // between the passes of a game.
  m.Item("Hog CPU", "&Hog CPU", ID_HOG_CPU, "", AllowIdle == 0);
  m.Separator();
  m.AsIs("&Volume Control", ID_VOLUME_CONTROL);
  m.Separator();
  // Bit 0 alone decides the tick; the other bits of the state are masked off.
  m.AsIs("&Z80", 40150, (SystemFlags.Z80State & 1) != 0);
  m.AsIs("&YM2612", 40151, Ym2612Enabled);
  m.AsIs("&PSG", 40152, PsgEnabled);
  m.AsIs("&DAC", 40153, DacEnabled);
  // Each chip is hidden only while a system without it runs: PCM and CDDA under Genesis or 32X,
  // PWM under Genesis or CD. With nothing started all three are offered.
  if (!SystemFlags.GenesisStarted && !SystemFlags.Started32x) {
    m.AsIs("P&CM", 40154, PcmEnabled != 0);
    m.AsIs("CDD&A", 40156, CddaEnabled != 0);
  }
  if (!SystemFlags.GenesisStarted && !SystemFlags.CdStarted) m.AsIs("P&WM", 40155, PwmEnabled != 0);
  m.Separator();
  m.Item("YM2612 High Quality", "YM2612 High &Quality", ID_YM2612_HIGH_QUALITY, "", Ym2612Improvement);
  m.Item("DAC High Quality", "DAC High &Quality", ID_DAC_HIGH_QUALITY, "", DacImprovement);
  m.Separator();
  // Starting and stopping share one command, so the label is what tells the user which of the two
  // it will do. The GYM dump works the same way.
  if (WavDumping) m.Item("Stop Dump", "Stop WAV Dump", ID_WAV_DUMP);
  else m.Item("Start Dump", "Start WAV Dump", ID_WAV_DUMP);
  if (GymDumping) m.Item("Stop GYM Dump", "Stop GYM Dump", ID_GYM_DUMP);
  else m.Item("Start GYM Dump", "Start GYM Dump", ID_GYM_DUMP);
}

void ToolsMenu(MenuItem& root) {
  Menu m(root);
  // Status and open file are separate conditions. Watching from the beginning, resuming and the
  // tracks need a status other than none; splicing, seeking and stopping need an open movie file.
  int s = TheMovie.Status();
  bool movieFile = TheMovie.FileOpen();
  {
    Menu mv(m.Sub("Movie", "&Movie"));
    mv.Item("Play Movie or Resume record from savestate", "&Play Movie", ID_PLAY_MOVIE, "", s == kMoviePlaying);
    mv.Item("Watch From Beginning", "&Watch From Beginning", ID_WATCH_FROM_BEGINNING, "", false, s == kMovieNone);
    mv.Separator();
    mv.Item("Record New Movie", "Record &New Movie", ID_RECORD_NEW_MOVIE, "", s == kMovieRecording);
    mv.Item("Resume Record from Now", "&Resume Record from Now", ID_RESUME_RECORD, "", false, s == kMovieNone);
    mv.Separator();
    mv.Item("Input Splice", "&Input Splice", ID_INPUT_SPLICE, "\tShift-S", TheMovie.Splice().Frame != 0, !movieFile);
    mv.Item("Seek to Frame", "Seek to &Frame", ID_SEEK_TO_FRAME, "", SeekTargetFrame != 0, !movieFile);
    {
      // One bit per player: 1, 2 and 4. A value of 5 ticks players 1 and 3. The third is greyed
      // unless the movie has three players.
      int flags = TheMovie.TrackFlags();
      Menu t(mv.Sub("Tracks", "&Tracks", s == kMovieNone));
      t.Item("All Players", "&All Players", ID_TRACKS_ALL, "\tCtrl-Shift-0");
      t.Item("Player 1", "Players &1", ID_TRACK_PLAYER_1, "\tCtrl-Shift-1", (flags & 1) != 0);
      t.Item("Player 2", "Players &2", ID_TRACK_PLAYER_2, "\tCtrl-Shift-2", (flags & 2) != 0);
      t.Item("Player 3", "Players &3", ID_TRACK_PLAYER_3, "\tCtrl-Shift-3", (flags & 4) != 0,
             !TheMovie.ThreePlayers());
    }
    mv.Separator();
    mv.Item("Stop Movie", "&Stop Movie", ID_STOP_MOVIE, "", false, !movieFile);
  }
  {
    Menu a(m.Sub("AVI", "&AVI"));
    if (AviCaptureRunning) a.Item("Stop AVI Dump", "&Stop AVI Dump", ID_AVI);
    else a.Item("Start AVI Dump...", "&Start AVI Dump...", ID_AVI);
    a.Separator();
    a.Item("Sync AVI with movie", "S&ync AVI with movie", ID_SYNC_AVI_WITH_MOVIE, "", AviSyncWithMovie != 0);
    a.Item("Add sound to AVI", "&Add sound to AVI", ID_AVI_SOUND, "", AviSound != 0);
    a.Item("Clean AVI screen", "&Clean AVI screen", ID_CLEAN_AVI, "", CleanAvi != 0);
    a.Item("Fit AVI to game height", "&Fit AVI to game height", ID_AVI_FIT_HEIGHT, "", AviFitHeight != 0,
           AviCaptureRunning != 0);
    // A limit below 1 MB means no splitting. Otherwise the size is part of the label and of the
    // lookup key, so a translation would have to match that exact number.
    if (AviSplitMb >= 1) {
      std::string text = Format("Split AVI after... (%d MB)", AviSplitMb);
      a.Item(text, text, ID_SPLIT_AVI, "", true);
    } else {
      a.Item("Split AVI after...", "Split AVI after...", ID_SPLIT_AVI);
    }
  }
  m.Separator();
  {
    int windows = CallInt(MenuLink.ScriptWindowCount);
    Menu l(m.Sub("Lua Scripting", "&Lua Scripting"));
    l.Item("New Lua Script Window...", "&New Lua Script Window...", ID_NEW_LUA_SCRIPT_WINDOW);
    l.Item("Close All Lua Windows", "&Close All Lua Windows", ID_CLOSE_ALL_LUA_WINDOWS, "", false, windows == 0);
    if (windows > 0) {
      l.Separator();
      // No more than 16 windows are listed, and each identifier is the first one plus the window's
      // index.
      for (int i = 0; i < windows && i < 16; ++i) {
        std::string title = MenuLink.ScriptWindowTitle ? MenuLink.ScriptWindowTitle(i) : std::string();
        l.Item(title, title, ID_LUA_WINDOW_FIRST + i);
      }
    }
    // The separator is put off until a script really follows, so the menu does not end in a bare
    // line when every recent script is empty or already open.
    bool first = true;
    for (int i = 0; i < kRecentScriptCount; ++i) {
      const std::string& p = RecentScripts[i];
      // Unlike the game history, an empty entry is skipped and does not end the list. Scripts open
      // in a window are left out because they are listed above.
      if (p.empty() || (MenuLink.ScriptOpenInWindow && MenuLink.ScriptOpenInWindow(p))) continue;
      if (first) l.Separator();
      first = false;
      std::string text = RecentScriptText(p);
      // The identifier uses the index in RecentScripts and not the position shown, so a skipped
      // entry does not shift which script a command opens.
      l.Item(text, text, ID_RECENT_SCRIPT_FIRST + i);
    }
  }
  {
    Menu t(m.Sub("Tracer Tools", "&Tracer tools"));
    t.Item("Log Instructions", "&Trace", ID_TRACE, "", Call(MenuLink.InstructionTracing));
    t.Item("Log RAM access", "&Hook RAM", ID_HOOK_RAM, "", Call(MenuLink.AccessLogging));
  }
  m.Separator();
  {
    Menu sl(m.Sub("Slow Mode", "S&low Mode"));
    bool on = SlowMode != 0;
    // A value of n runs the game at 1/(n + 1) of full speed: 1 gives 50%, 4 gives 20%, and 15
    // gives 6.25%, shown as 6%. The tick shows the stored speed even while slow mode is off.
    int sp = SlowDownSpeed;
    sl.Item("Speed Up", "Speed &Up", ID_SPEED_UP, "", false, !on);
    // Speeding up needs slow mode to be on. Slowing down stays possible while it is off and is
    // greyed only once the value has passed 30.
    sl.Item("Slow Down", "Slow &Down", ID_SLOW_DOWN, "", false, on && sp > 30);
    sl.Separator();
    sl.Item("Slow Mode Enabled", "&Slow Mode Enabled", ID_SLOW_MODE, "", on);
    sl.Item("50%", "50%", 40505, "", sp == 1);
    sl.Item("33%", "33%", 40506, "", sp == 2);
    sl.Item("25%", "25%", 40507, "", sp == 3);
    sl.Item("20%", "20%", 40508, "", sp == 4);
    sl.Item("16%", "16%", 40509, "", sp == 5);
    sl.Item("10%", "10%", 40510, "", sp == 9);
    sl.Item("6%", " 6%", 40511, "", sp == 15);
    sl.Item("3%", " 3%", 40512, "", sp == 31);
  }
  m.Separator();
  m.Item("RAM Watch", "RAM &Watch", ID_RAM_WATCH);
  m.Item("RAM Search", "&RAM Search", ID_RAM_SEARCH);
  m.Item("Hex Editor", "Hex Editor", ID_HEX_EDITOR);
  m.Item("VDP RAM", "VDP RAM", ID_VDP_RAM);
  m.Item("VDP Sprites", "VDP Sprites", ID_VDP_SPRITES);
  m.Item("M68k Debug", "M68k Debug", ID_M68K_DEBUG);
  m.Item("z80 Debug", "z80 Debug", ID_Z80_DEBUG);
}

void OptionsMenu(MenuItem& root) {
  Menu m(root);
  m.Item("Input", "&Input...", ID_INPUT_SETTINGS);
  m.Item("General ", "&General...", ID_GENERAL_OPTIONS);
  m.Item("Directories", "&Directories...", ID_DIRECTORIES);
  m.Item("Bios/Misc Files", "Bios/Misc &Files...", ID_BIOS_MISC_FILES);
  m.Separator();
  {
    Menu s(m.Sub("Current CD Drive", "Current CD Drive"));
    // The list is cut to the identifiers reserved for drives. Both ends of the range are usable,
    // hence the + 1.
    const int n = std::min<int>(static_cast<int>(CdDriveList.size()), ID_CD_DRIVE_LAST - ID_CD_DRIVE_FIRST + 1);
    if (n <= 0) {
      // A greyed entry with command 0 keeps the submenu from being empty.
      s.Item("No drive detected", "No Drive Detected", 0, "", false, true);
    } else {
      for (int i = 0; i < n; ++i) s.AsIs(CdDriveList[i].Name, ID_CD_DRIVE_FIRST + i, i == CdDriveIndex);
    }
  }
  {
    Menu s(m.Sub("Sega CD SRAM Size", "Sega CD SRAM Size"));
    bool present = RamCartPlugged != 0;
    s.Item("None", "&None", ID_CD_SRAM_NONE, "", !present);
    // Shifting 8 left by the size code gives 8, 16, 32 and 64. The identifiers follow directly
    // after the one for "None".
    for (int c = 0; c < 4; ++c) s.AsIs(Format("&%d Kb", 8 << c), ID_CD_SRAM_NONE + 1 + c, present && RamCartSizeCode == c);
  }
  // Offered for a Genesis cartridge of at most 0x200000 bytes, which is 2 MB.
  if (SystemFlags.GenesisStarted && RomSize <= 0x200000)
    m.Item("SRAM Enabled", "SRAM Enabled", ID_SRAM_ENABLED, "", SramState.SramEnabled != 0);
  m.Separator();
  m.Item("Load Config...", "&Load Config...", ID_LOAD_CONFIG);
  m.Item("Save Config As...", "&Save Config As...", ID_SAVE_CONFIG_AS);
}

// Tests by opening the file for reading, so a manual that exists but cannot be read counts as
// absent. It is asked on each build, and the manual's items follow suit.
bool ManualExists() {
  if (ManualPath.empty()) return false;
  std::FILE* f = std::fopen(ResolveProgramPath(ManualPath).c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

void HelpMenu(MenuItem& root) {
  Menu m(root);
  m.Item("About", "&About", ID_ABOUT);
  m.Separator();
  // Each language is named by its own section, so its name reads the same whichever language is
  // chosen. The limit also bounds the range of identifiers used.
  for (size_t i = 0; i < LanguageList.size() && i < static_cast<size_t>(kMaxLanguages); ++i) {
    std::string text = LookupTextIn(LanguageList[i], "Menu Language", "Undefined language");
    m.AsIs(text, ID_LANGUAGE_FIRST + static_cast<int>(i), static_cast<int>(i) == LanguageIndex);
  }
  if (ManualExists()) {
    m.Separator();
    m.Item("File menu", "&File menu", 40230);
    m.Item("Graphics menu", "&Graphics menu", 40231);
    m.Item("CPU menu", "&CPU menu", 40232);
    m.Item("Sound menu", "&Sound menu", 40233);
    m.Item("Options menu", "&Options menu", 40234);
    m.Separator();
    m.Item("Netplay", "&Netplay", 40235);
    m.Item("Mega/Sega CD", "&Mega/Sega CD", 40236);
    m.Item("FAQ", "&FAQ", 40237);
    m.Item("Shortcuts", "&Defaults keys && Shortcuts", 40238);
  }
}

// The '|' counts as a separator too, so "pack.zip|game.bin" gives "game.bin", the member and not
// the archive.
std::string FilePartAfterSeparator(const std::string& path) {
  size_t s = path.find_last_of("/\\|");
  if (s == std::string::npos || s == 0) return "";
  return path.substr(s + 1);
}

}  // namespace

std::string RecentRomText(const std::string& path) {
  const char* prefix;
  // Interleaved and raw images share the prefix of their system. Whatever type is not named here
  // falls to the archive prefix.
  switch (DetectRomType(path)) {
    case kRomTypeGenesis:
    case kRomTypeGenesisInterleaved: prefix = "[MD]   - "; break;
    case kRomType32x:
    case kRomType32xInterleaved: prefix = "[32X]  - "; break;
    case kRomTypeCd:
    case kRomTypeCdRaw: prefix = "[SCD] - "; break;
    case kRomTypeUnreadable: prefix = "[---]    - "; break;
    default: prefix = "[ZIP]  - "; break;
  }
  std::string raw = prefix + FilePartAfterSeparator(path);
  std::string out;
  for (char c : raw) {
    out += c;
    // A bare '&' in a file name would be taken for the access-key marker: "Q&A.bin" becomes
    // "Q&&A.bin", which Label turns back. No sign is doubled once the text has reached the 1023
    // characters that LookupText keeps.
    if (c == '&' && out.size() < 1023) out += '&';
  }
  return out;
}

std::string RecentScriptText(const std::string& path) {
  int seen = 0;
  // Walks back to the third separator from the end, keeping the file and two folders:
  // "/home/u/lua/games/x.lua" gives "lua/games/x.lua". With fewer separators the whole path is
  // returned. Testing before the decrement lets the unsigned index reach 0 without wrapping.
  for (size_t i = path.size(); i-- > 0;) {
    if (path[i] == '\\' || path[i] == '/') {
      if (++seen == 3) return path.substr(i + 1);
    }
  }
  return path;
}

void BuildMainMenu() {
  // Has to come first, since every lookup below picks its section from this list.
  LoadLanguageList();
  // Filled aside and moved into place at the end, so MainMenu holds the complete old tree until
  // the new one is ready.
  MainMenuModel menu;
  menu.PopUp = FullScreen == 1;
  menu.Root.Type = MenuItem::kSubmenu;
  Menu top(menu.Root);
  FileMenu(top.Sub("File", "&File"));
  GraphicsMenu(top.Sub("Graphics", "&Graphics"));
  CpuMenu(top.Sub("CPU", "&CPU"));
  SoundMenu(top.Sub("Sound", "&Sound"));
  ToolsMenu(top.Sub("Tools", "&Tools"));
  OptionsMenu(top.Sub("Options", "&Options"));
  HelpMenu(top.Sub("Help", "&Help"));
  MainMenu = std::move(menu);
  // Cleared here as well as in the main loop, so a direct call also settles a pending request.
  MenuDirty = 0;
  // Changes with every build, so a holder of pointers into the tree can tell that they are stale.
  ++MenuBuildCount;
  int width = MenuMeasureText("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // The sample has 52 letters, so dividing by 26 gives twice the average width, and the + 1 rounds
  // when halving. With 7 units per letter: 364 / 26 is 14, and 15 / 2 is 7.
  int a = ((width / 26) + 1) / 2;
  MenuBarWidth = a;
  // Each title takes its text plus one average letter on either side, and the bar starts with one
  // more. At 7 units "File" adds 28 + 14 = 42.
  for (const MenuItem& t : MainMenu.Root.Items) MenuBarWidth += MenuMeasureText(t.Label()) + 2 * a;
}
