/*
 * Loads, applies and saves the program's settings. One table, built on first use, holds for each
 * key its section, name, read phase and the functions that move its value between an IniFile and
 * the setting. LoadConfigFrom reads the table phase by phase and runs the ConfigApply steps in
 * between, so that a step sees the values it needs; SaveConfigTo walks the same table in its own
 * order. Values out of range are corrected on read and their keys collected in ConfigClampedKeys.
 * The rest handles an interrupted splice session found in the file and the configuration dialogs
 * and menu commands.
 */
#include "frontend/menu.h"
#include "frontend/config.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "core/controller.h"
#include "core/services.h"
#include "core/settings.h"
#include "host/shell_settings.h"
#include "core/system.h"
#include "core/region.h"
#include "video/vdp/color_tables.h"
#include "host/command_ids.h"
#include "frontend/config_settings.h"
#include "host/file_dialog.h"
#include "host/ini_file.h"
#include "frontend/language.h"
#include "host/main_loop.h"
#include "host/window_proc.h"
#include "host/hotkeys.h"
#include "host/osd.h"
#include "host/pacing.h"
#include "host/present.h"
#include "host/sound_output.h"
#include "host/tool_places.h"
#include "host/update.h"
#include "rerecord/movie.h"
#include "sound/sound.h"
#include "video/vdp/vdp.h"

// The keys the last load had to correct, separated by a comma and a blank; LoadConfigFrom empties
// it at its start.
std::string ConfigClampedKeys;

std::string LocalPathText(const std::string& text) {
  bool windowsRelative = text.rfind(".\\", 0) == 0 || text.rfind("..\\", 0) == 0;
  if (!windowsRelative) return text;
  std::string out = text;
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

namespace {

void MarkColorsDirty() { Vdp.CramDirty = 1; }

}  // namespace

// Collects the calls that turn read values into effects. LoadConfigFrom reaches them through
// ConfigApply, so one step can be exchanged there without touching the load order.
ConfigApplySteps DefaultConfigApplySteps() {
  ConfigApplySteps s;
  s.MarkColorsDirty = MarkColorsDirty;
  s.BuildColorTables = BuildColorTables;
  s.ApplyScreenMode = ApplyScreenMode;
  s.ToggleSound = ToggleSound;
  s.ValidateRegionOrder = ValidateRegionOrder;
  s.LoadKeys = InputLoadKeysFrom;
  s.SpliceRestore = SpliceRestore;
  s.BuildMultitapTable = BuildMultitapTable;
  s.BuildMainMenu = BuildMainMenu;
  s.BuildAccelerators = InputBuildAccelerators;
  return s;
}
ConfigApplySteps ConfigApply = DefaultConfigApplySteps();

namespace {

// ---------------------------------------------------------------------------
// The key table: every key of the file in the order a new file gets them.

enum Phase {
  // The phase says when a key is read, independent of its place in the file: "Contrast" stands
  // after "Render Windowed" in the table but is read earlier, with kGraphicsColor. Within a phase
  // the table order holds. A new phase also needs its ReadPhase call in LoadConfigFrom, or its
  // keys keep their old values on load.
  kGeneral,
  kGraphicsColor,   // then the colour tables are rebuilt
  kGraphicsScreen,  // then the screen mode is applied
  kGraphicsRest,
  kSoundBase,       // then "State" switches sound over
  kSoundState,
  kSoundChips,      // read only when sound did not fail to start
  kSoundRest,
  kCpu,             // then the region order is validated
  kTools,
  kOptions,
  kInput,
  kSplice,
  kWatches,
  kPhaseCount
};

// One key of the file. Both functions are handed the entry itself and take section and key name
// from it; they hold the address of the setting, which must therefore live as long as the table,
// until the program ends.
struct Entry {
  const char* Section;
  std::string Key;
  Phase ReadPhase;
  bool ReadOnly = false;
  std::function<void(const IniFile&, const Entry&)> Read;
  std::function<void(IniFile&, const Entry&)> Write;  // null: read only
};

// Writes a value unless the file already holds exactly it, so that an
// unchanged line keeps its spelling, spacing and quotes.
void Put(IniFile& ini, const char* section, const std::string& key, const std::string& value) {
  auto old = ini.Find(section, key);
  if (old && *old == value) return;
  ini.SetString(section, key, value);
}

void NoteClamp(const std::string& key) {
  if (!ConfigClampedKeys.empty()) ConfigClampedKeys += ", ";
  ConfigClampedKeys += key;
}

// A bound applied on read: out-of-range values saturate (kClamp) or fall
// back to the default (kReset).
enum class Bound { kNone, kClamp, kReset };

struct IntBounds {
  int lo = INT32_MIN, hi = INT32_MAX;
  Bound bound = Bound::kNone;
};

// A missing key gives def, which goes through the same check. Slow Down Speed, 1 to 31 with
// kClamp, turns 40 into 31; State Number, 0 to 9 with kReset, turns 12 into its default 0. For a
// code the nearest valid number would be an unrelated choice, so codes use kReset.
int ReadBoundedInt(const IniFile& ini, const Entry& e, int def, IntBounds bounds) {
  int v = ini.GetInt(e.Section, e.Key, def);
  if (bounds.bound == Bound::kNone || (v >= bounds.lo && v <= bounds.hi)) return v;
  NoteClamp(e.Key);
  if (bounds.bound == Bound::kReset) return def;
  return v < bounds.lo ? bounds.lo : bounds.hi;
}

std::string IntText(int v) { return std::to_string(v); }

class TableBuilder {
 public:
  std::vector<Entry> entries;

  // target, def and bounds are copied into the closures, but *target is looked up at each read or
  // save, so a save writes the current value and not the one loaded.
  void Int(const char* sec, const std::string& key, Phase ph, int* target, int def, IntBounds bounds = {}) {
    entries.push_back({sec, key, ph, false,
                       [=](const IniFile& ini, const Entry& e) { *target = ReadBoundedInt(ini, e, def, bounds); },
                       [=](IniFile& ini, const Entry& e) { Put(ini, e.Section, e.Key, IntText(*target)); }});
  }
  // A 0/1 setting held as an int: written as its truth value.
  void Flag(const char* sec, const std::string& key, Phase ph, int* target, int def) {
    // The number is kept as read, so a 2 in the file stays 2 in memory; a save turns it into 1.
    entries.push_back({sec, key, ph, false,
                       [=](const IniFile& ini, const Entry& e) { *target = ini.GetInt(e.Section, e.Key, def); },
                       [=](IniFile& ini, const Entry& e) { Put(ini, e.Section, e.Key, *target ? "1" : "0"); }});
  }
  void Bool(const char* sec, const std::string& key, Phase ph, bool* target, int def) {
    entries.push_back({sec, key, ph, false,
                       [=](const IniFile& ini, const Entry& e) { *target = ini.GetInt(e.Section, e.Key, def) != 0; },
                       [=](IniFile& ini, const Entry& e) { Put(ini, e.Section, e.Key, *target ? "1" : "0"); }});
  }
  // A volume: only its low 9 bits count.
  void Volume(const char* sec, const std::string& key, Phase ph, int* target, int def) {
    entries.push_back({sec, key, ph, false,
                       [=](const IniFile& ini, const Entry& e) {
                         int v = ini.GetInt(e.Section, e.Key, def);
                         // 600 becomes 88 (600 - 512) and -1 becomes 511; a value that changes is
                         // noted as a clamp.
                         if ((v & 511) != v) NoteClamp(e.Key);
                         *target = v & 511;
                       },
                       [=](IniFile& ini, const Entry& e) { Put(ini, e.Section, e.Key, IntText(*target)); }});
  }
  void Text(const char* sec, const std::string& key, Phase ph, std::string* target, const std::string* def) {
    entries.push_back({sec, key, ph, false,
                       [=](const IniFile& ini, const Entry& e) { *target = ini.GetString(e.Section, e.Key, *def); },
                       [=](IniFile& ini, const Entry& e) { Put(ini, e.Section, e.Key, *target); }});
  }
  // A folder or file setting: a Windows-style relative path (".\\saves\\")
  // is read in this platform's form ("./saves/").
  void Path(const char* sec, const std::string& key, Phase ph, std::string* target, const std::string* def) {
    // def is followed at each read, not when the table is built. That is how the folder keys
    // default to the "Rom path" just read from the same file.
    entries.push_back({sec, key, ph, false,
                       [=](const IniFile& ini, const Entry& e) {
                         *target = LocalPathText(ini.GetString(e.Section, e.Key, *def));
                       },
                       [=](IniFile& ini, const Entry& e) { Put(ini, e.Section, e.Key, *target); }});
  }
  // There is no Write function, so a save never touches the key: a value the user typed into an
  // existing file survives, and a newly made file does not get the key.
  void ReadOnlyInt(const char* sec, const std::string& key, Phase ph, int* target, int def, IntBounds bounds = {}) {
    entries.push_back({sec, key, ph, true,
                       [=](const IniFile& ini, const Entry& e) { *target = ReadBoundedInt(ini, e, def, bounds); },
                       nullptr});
  }
  void Custom(const char* sec, const std::string& key, Phase ph, std::function<void(const IniFile&, const Entry&)> r,
              std::function<void(IniFile&, const Entry&)> w) {
    entries.push_back({sec, key, ph, false, std::move(r), std::move(w)});
  }
};

const std::string kEmpty;
const std::string kDotSlash = "./";
const std::string kLudexaDefault = "Ludexa.chm";
const std::string kManualDefault = "manual.exe";
// Values read for the apply steps rather than straight into a setting.
int ConfigFullScreenWanted;
int ConfigSoundWanted = 1;
std::string ConfigSpliceTempRead;
// The text read for "Rom path": the default of every other folder and BIOS key.
std::string romPathDefault;

// Pad names in the file's order, and the record each one is in PadKeyConfig.
const char* const kPadNames[8] = {"P1", "P1B", "P1C", "P1D", "P2", "P2B", "P2C", "P2D"};
// P1 and P2 occupy records 0 and 1, the extra pads records 2 to 7, so the file's order must be
// translated: P2 is entry 4 here and record 1.
const int kPadRecord[8] = {0, 2, 3, 4, 1, 5, 6, 7};
// Button names in the file's order, and their place in a PadKeyConfig record.
const char* const kButtonNames[12] = {"Up", "Down", "Left", "Right", "Start", "A", "B", "C", "Mode", "X", "Y", "Z"};
const int kButtonSlot[12] = {8, 9, 10, 11, 0, 2, 3, 4, 1, 5, 6, 7};

// The port pads have their own blocks; the others share Pads[0..5], where pads 1 to 3 map to 0 to
// 2 and pads 5 to 7 to 3 to 5, closing the gap that pad 4 leaves. The result is a reference, so
// the table both reads and writes through it.
uint32_t& PadTypeWord(int pad) {
  switch (pad) {
    case 0: return ControllerPortBlock.Port1.PadType;
    case 4: return ControllerPortBlock.Port2.PadType;
    default: return ControllerPortBlock.Pads[pad < 4 ? pad - 1 : pad - 2].PadType;
  }
}

// The pad-type flags that exist: bits 0 (six buttons) and 4 (teamplayer) on
// the port pads, bits 0-1 on the others.
uint32_t PadTypeMask(int pad) { return pad == 0 || pad == 4 ? 0x13u : 3u; }

// to_chars ignores the locale, so the decimal mark is a point everywhere and ParseScale can read
// the text back: 1.5 is written 1.50000000.
std::string ScaleText(float f) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(f), std::chars_format::fixed, 8);
  return std::string(buf, r.ptr);
}

// Only the first 10 characters count, which covers a factor like 1.50000000. from_chars takes
// neither leading blanks nor a plus sign, so both are skipped by hand. Text that is no number, or
// a number too large for a double, counts as 0 and gives 1.0 below; 0.1 gives 0.25 and 20 gives
// 16.
float ParseScale(const std::string& text, bool& clamped) {
  std::string t = text.substr(0, 10);
  size_t b = 0;
  while (b < t.size() && (t[b] == ' ' || t[b] == '\t')) ++b;
  const char* first = t.data() + b;
  if (b < t.size() && t[b] == '+') ++first;
  double v = 0;
  auto r = std::from_chars(first, t.data() + t.size(), v);
  if (r.ec != std::errc()) v = 0;
  clamped = false;
  // A window scale must stay a usable size: no zero, negative, huge or
  // non-number factor reaches the window code.
  if (!std::isfinite(v) || v <= 0) {
    // Zero and negative factors go to 1.0 rather than to the lower limit, so this test must come
    // before that of 0.25. A nan would slip through both comparisons below, which are false for
    // it.
    clamped = true;
    return 1.0f;
  }
  if (v < 0.25) {
    clamped = true;
    return 0.25f;
  }
  if (v > 16) {
    clamped = true;
    return 16.0f;
  }
  return static_cast<float>(v);
}

// Entries stand in the order their keys go into a new file. Where a read depends on another key of
// the same phase, that key must be added first: "Rom path" before the other paths, "Intro Style"
// before "Free Mode Color", "SaveWindowPosition" before Ramwatch_X and Ramwatch_Y.
std::vector<Entry> BuildTable() {
  TableBuilder t;
  const char* G = "General";
  // [General]
  t.Custom(
      G, "Rom path", kGeneral,
      [](const IniFile& ini, const Entry& e) {
        RomPath = LocalPathText(ini.GetString(e.Section, e.Key, kDotSlash));
        romPathDefault = RomPath;
      },
      [](IniFile& ini, const Entry& e) { Put(ini, e.Section, e.Key, RomPath); });
  struct PathKey {
    const char* key;
    std::string* target;
  };
  const PathKey paths[] = {
      {"Save path", &SavePath},         {"SRAM path", &SramPath},         {"BRAM path", &BramPath},
      {"Dump path", &DumpPath},         {"Dump GYM path", &DumpGymPath},  {"Screen Shot path", &ScreenShotPath},
      {"Patch path", &PatchPath},       {"IPS Patch path", &IpsPatchPath}, {"Movie path", &MoviePath},
      {"Watch path", &WatchPath},       {"Lua path", &LuaPath},
      {"Genesis Bios", &GenesisBiosPath}, {"USA CD Bios", &UsaCdBiosPath}, {"EUROPE CD Bios", &EuropeCdBiosPath},
      {"JAPAN CD Bios", &JapanCdBiosPath}, {"32X 68000 Bios", &Mars68kBiosPath},
      {"32X Master SH2 Bios", &MarsMasterBiosPath}, {"32X Slave SH2 Bios", &MarsSlaveBiosPath},
  };
  // A folder or BIOS key missing from the file takes the text of "Rom path"; with "Rom path"
  // missing too, it becomes "./".
  for (const PathKey& p : paths) t.Path(G, p.key, kGeneral, p.target, &romPathDefault);
  for (int i = 0; i < kRecentRomCount; ++i) t.Text(G, "Rom " + std::to_string(i + 1), kGeneral, &RecentRoms[i], &kEmpty);
  for (int i = 0; i < kRecentScriptCount; ++i)
    t.Text(G, "Script " + std::to_string(i + 1), kGeneral, &RecentScripts[i], &kEmpty);
  t.Custom(
      G, "File type index", kGeneral,
      [](const IniFile& ini, const Entry& e) {
        int v = ini.GetInt(e.Section, e.Key, 1);
        // Files written before the filter list grew: their 5 ("All Files")
        // is now 8.
        if (v == 5 && ini.GetInt(e.Section, "File type index version", 0) == 0) v = 8;
        // The Open ROM dialog has eight filters.
        if (v < 1 || v > 8) {
          NoteClamp(e.Key);
          v = 1;
        }
        FileTypeIndex = v;
      },
      [](IniFile& ini, const Entry& e) { Put(ini, e.Section, e.Key, IntText(FileTypeIndex)); });
  // The read does nothing here, since the entry above looks at the version itself. Each save
  // writes 1, so a 5 in a file saved here means the fifth filter and is no longer turned into 8.
  t.Custom(
      G, "File type index version", kGeneral, [](const IniFile&, const Entry&) {},
      [](IniFile& ini, const Entry& e) { Put(ini, e.Section, e.Key, "1"); });
  t.Int(G, "State Number", kGeneral, &StateSlot, 0, {0, 9, Bound::kReset});
  t.Int(G, "Language", kGeneral, &LanguageIndex, 0, {0, kMaxLanguages - 1, Bound::kReset});
  t.Int(G, "Window X", kGeneral, &WindowX, 0);
  t.Int(G, "Window Y", kGeneral, &WindowY, 0);
  t.Int(G, "Intro Style", kGeneral, &IntroStyle, 0);
  t.Custom(
      G, "Free Mode Color", kGeneral,
      [](const IniFile& ini, const Entry& e) {
        FreeModeColor = IntroStyle != 0 ? ini.GetInt(e.Section, e.Key, 7) : 0;
      },
      [](IniFile& ini, const Entry& e) { Put(ini, e.Section, e.Key, IntText(FreeModeColor)); });
  t.Flag(G, "Movie Default Read Only", kGeneral, &MovieDefaultReadOnly, 1);
  t.Flag(G, "Movie Auto Close", kGeneral, &MovieAutoClose, 0);
  t.Flag(G, "Movie Based State Names", kGeneral, &MovieBasedStateNames, 1);
  t.Int(G, "Slow Down Speed", kGeneral, &SlowDownSpeed, 1, {1, 31, Bound::kClamp});
  t.Int(G, "Frame Advance Delay Factor", kGeneral, &FrameAdvanceDelayFactor, 5, {1, 8000, Bound::kClamp});
  t.Flag(G, "AVI Sound", kGeneral, &AviSound, 1);
  t.Int(G, "AVI Split MB", kGeneral, &AviSplitMb, 1953, {0, 1953, Bound::kClamp});
  t.Flag(G, "AVI Fit Height", kGeneral, &AviFitHeight, 1);
  t.Int(G, "Allow Idle", kGeneral, &AllowIdle, 5, {0, 100, Bound::kClamp});
  t.ReadOnlyInt(G, "Priority", kGeneral, &ThreadPriority, 1, {0, 5, Bound::kReset});

  // [Graphics]
  const char* V = "Graphics";
  // The read stores a wish; LoadConfigFrom hands it to ApplyScreenMode once the whole phase is
  // read, and a save writes the mode in force. Only 1 counts as full screen, so the start value -1
  // is saved as 0.
  t.Custom(
      V, "Full Screen", kGraphicsScreen,
      [](const IniFile& ini, const Entry& e) { ConfigFullScreenWanted = ini.GetInt(e.Section, e.Key, 0) == 1 ? 1 : 0; },
      [](IniFile& ini, const Entry& e) { Put(ini, e.Section, e.Key, FullScreen == 1 ? "1" : "0"); });
  t.Flag(V, "Full Screen VSync", kGraphicsScreen, &FullScreenVSync, 0);
  t.Int(V, "Full Screen X Resolution", kGraphicsScreen, &FullScreenXResolution, 0, {320, 8192, Bound::kClamp});
  t.Int(V, "Full Screen Y Resolution", kGraphicsScreen, &FullScreenYResolution, 0, {240, 8192, Bound::kClamp});
  t.Custom(
      V, "Screen Scale Factor", kGraphicsScreen,
      [](const IniFile& ini, const Entry& e) {
        bool clamped = false;
        ScreenScaleFactor = ParseScale(ini.GetString(e.Section, e.Key, "1.0", 10), clamped);
        if (clamped) NoteClamp(e.Key);
      },
      [](IniFile& ini, const Entry& e) { Put(ini, e.Section, e.Key, ScaleText(ScreenScaleFactor)); });
  t.Flag(V, "Full Screen No Res Change", kGraphicsScreen, &FullScreenNoResChange, 0);
  t.Flag(V, "Windows VSync", kGraphicsScreen, &WindowsVSync, 0);
  t.Int(V, "Render Windowed", kGraphicsScreen, &RenderWindowed, 0, {0, 11, Bound::kReset});
  t.Int(V, "Render Fullscreen", kGraphicsScreen, &RenderFullscreen, 1, {0, 11, Bound::kReset});
  t.Flag(V, "Never Skip Frame", kGraphicsScreen, &NeverSkipFrame, 1);
  t.Int(V, "Video Latency Compensation", kGraphicsScreen, &VideoLatencyCompensation, 0, {0, 5, Bound::kClamp});
  t.Flag(V, "Stretch", kGraphicsRest, &Stretch, 0);
  t.Flag(V, "Software Blit", kGraphicsRest, &SoftwareBlit, 0);
  t.Int(V, "Contrast", kGraphicsColor, &Contrast, 100, {0, 200, Bound::kClamp});
  t.Int(V, "Brightness", kGraphicsColor, &Brightness, 100, {0, 200, Bound::kClamp});
  t.Flag(V, "Greyscale", kGraphicsColor, &Greyscale, 0);
  t.Flag(V, "Invert", kGraphicsColor, &Invert, 0);
  t.Flag(V, "Scroll A layer", kGraphicsRest, &VdpRenderOptions.ScrollA, 1);
  t.Flag(V, "Scroll B layer", kGraphicsRest, &VdpRenderOptions.ScrollB, 1);
  t.Flag(V, "Sprites layer", kGraphicsRest, &VdpRenderOptions.Sprites, 1);
  t.Flag(V, "Sprite limit", kGraphicsRest, &VdpRenderOptions.SpriteLimit, 1);
  t.Flag(V, "Pink Background", kGraphicsColor, &PinkBackground, 0);
  t.Int(V, "Frame skip", kGraphicsRest, &FrameSkip, -1, {-1, 8, Bound::kClamp});
  t.Flag(V, "Clean Avi", kGraphicsRest, &CleanAvi, 1);
  t.Flag(V, "Proper Aspect Ratio", kGraphicsRest, &ProperAspectRatio, 1);
  t.Flag(V, "Screenshot Use PNG", kGraphicsRest, &ScreenshotUsePng, 1);
  t.ReadOnlyInt(V, "Force 555", kGraphicsColor, &Force555, 0);
  t.ReadOnlyInt(V, "Force 565", kGraphicsColor, &Force565, 0);
  t.ReadOnlyInt(V, "Red Max", kGraphicsColor, &RedMax, 255, {0, 255, Bound::kClamp});
  t.ReadOnlyInt(V, "Green Max", kGraphicsColor, &GreenMax, 255, {0, 255, Bound::kClamp});
  t.ReadOnlyInt(V, "Blue Max", kGraphicsColor, &BlueMax, 255, {0, 255, Bound::kClamp});

  // [Sound]
  const char* S = "Sound";
  // Like "Full Screen", this read only notes the wish; LoadConfigFrom compares it with the running
  // state after kSoundBase, so that sound is switched with the file's rate and stereo setting
  // already in place.
  t.Custom(
      S, "State", kSoundState,
      [](const IniFile& ini, const Entry& e) { ConfigSoundWanted = ini.GetInt(e.Section, e.Key, 1) != 0 ? 1 : 0; },
      [](IniFile& ini, const Entry& e) { Put(ini, e.Section, e.Key, SoundEnabled ? "1" : "0"); });
  t.Custom(
      S, "Rate", kSoundBase,
      [](const IniFile& ini, const Entry& e) {
        int v = ini.GetInt(e.Section, e.Key, 44100);
        // The mix buffers hold one frame at 44100 Hz at most.
        if (v != 11025 && v != 22050 && v != 44100) {
          NoteClamp(e.Key);
          v = 44100;
        }
        SoundRate = v;
      },
      [](IniFile& ini, const Entry& e) { Put(ini, e.Section, e.Key, IntText(SoundRate)); });
  t.Bool(S, "Stereo", kSoundBase, &SoundStereo, 1);
  t.Flag(S, "SoundSoftenFilter", kSoundBase, &SoundSoftenFilter, 0);
  t.Custom(
      S, "Z80 State", kSoundBase,
      [](const IniFile& ini, const Entry& e) {
        // Only bit 0 belongs to this key; the other bits of Z80State are kept on read and left out
        // on save.
        SystemFlags.Z80State = (SystemFlags.Z80State & ~1) | (ini.GetInt(e.Section, e.Key, 1) & 1);
      },
      [](IniFile& ini, const Entry& e) { Put(ini, e.Section, e.Key, IntText(SystemFlags.Z80State & 1)); });
  t.Bool(S, "YM2612 State", kSoundChips, &Ym2612Enabled, 1);
  t.Bool(S, "PSG State", kSoundChips, &PsgEnabled, 1);
  t.Bool(S, "DAC State", kSoundChips, &DacEnabled, 1);
  t.Flag(S, "PCM State", kSoundChips, &PcmEnabled, 1);
  t.Flag(S, "PWM State", kSoundChips, &PwmEnabled, 1);
  t.Flag(S, "CDDA State", kSoundChips, &CddaEnabled, 1);
  t.Bool(S, "YM2612 Improvement", kSoundRest, &Ym2612Improvement, 0);
  t.Bool(S, "DAC Improvement", kSoundRest, &DacImprovement, 0);
  t.Bool(S, "PSG Improvement", kSoundRest, &PsgImprovement, 0);
  t.Volume(S, "Master Volume", kSoundRest, &MasterVolume, 128);
  t.Volume(S, "YM2612 Volume", kSoundRest, &Ym2612Volume, 256);
  t.Volume(S, "DAC Volume", kSoundRest, &DacVolume, 256);
  t.Volume(S, "PSG Volume", kSoundRest, &PsgVolume, 256);
  t.Volume(S, "PCM Volume", kSoundRest, &PcmVolume, 256);
  t.Volume(S, "CDDA Volume", kSoundRest, &CddaVolume, 256);
  t.Volume(S, "PWM Volume", kSoundRest, &PwmVolume, 256);

  // [CPU]
  const char* C = "CPU";
  t.Int(C, "Country", kCpu, &Country, -1, {-1, 3, Bound::kReset});
  // The three entries are stored unchecked: ValidateRegionOrder runs after the kCpu phase, since
  // an order can be judged only when all of it has been read.
  t.Int(C, "Prefered Country 1", kCpu, &CountryOrder[0], 0);
  t.Int(C, "Prefered Country 2", kCpu, &CountryOrder[1], 1);
  t.Int(C, "Prefered Country 3", kCpu, &CountryOrder[2], 2);
  t.Flag(C, "Perfect synchro between main and sub CPU (Sega CD)", kCpu, &PerfectSynchro, 1);
  t.Int(C, "Main SH2 Speed", kCpu, &MainSh2Speed, 100, {0, 1000, Bound::kClamp});
  t.Int(C, "Slave SH2 Speed", kCpu, &SlaveSh2Speed, 100, {0, 1000, Bound::kClamp});

  // [Tools]
  const char* T = "Tools";
  t.Int(T, "Hex Editor X Position", kTools, &HexEditorX, 0);
  t.Int(T, "Hex Editor Y Position", kTools, &HexEditorY, 0);
  t.Int(T, "Hex Editor First Offset", kTools, &HexEditorFirstOffset, 0, {0, 0xFFFFFF, Bound::kReset});
  t.Int(T, "Hex Editor Total Offset", kTools, &HexEditorTotalOffset, 16, {1, 0x1000000, Bound::kReset});
  t.Flag(T, "Hex Editor Text View", kTools, &HexEditorTextView, 1);
  t.Flag(T, "Hex Editor Draw Lines", kTools, &HexEditorDrawLines, 1);

  // [Options]
  const char* O = "Options";
  t.Flag(O, "Fast Blur", kOptions, &FastBlurEnabled, 0);
  t.Flag(O, "FPS", kOptions, &FpsEnabled, 0);
  t.Int(O, "FPS Style", kOptions, &FpsStyle, 0);
  t.Flag(O, "Message", kOptions, &MessageEnabled, 1);
  t.Int(O, "Message Style", kOptions, &MessageStyle, 0);
  t.Flag(O, "LED", kOptions, &LedEnabled, 1);
  t.Flag(O, "Auto Fix Checksum", kOptions, &AutoFixChecksum, 0);
  t.Flag(O, "Auto Pause", kOptions, &AutoPause, 0);
  t.Int(O, "CD Drive", kOptions, &CdDriveIndex, 0, {0, 7, Bound::kReset});
  t.Custom(
      O, "Ram Cart Size", kOptions,
      [](const IniFile& ini, const Entry& e) {
        // -1 means no cartridge and must stay apart from size code 0, the 8 KB one; hence two
        // variables. Code 3 is 64 KB. A save writes -1 whenever RamCartPlugged is 0, whatever the
        // size code holds.
        int v = ini.GetInt(e.Section, e.Key, 3);
        // Size codes 0-3 (8 KB << code) are the cartridges that exist.
        if (v < -1 || v > 3) {
          NoteClamp(e.Key);
          v = 3;
        }
        RamCartPlugged = v == -1 ? 0 : 1;
        RamCartSizeCode = v == -1 ? 0 : v;
      },
      [](IniFile& ini, const Entry& e) { Put(ini, e.Section, e.Key, RamCartPlugged ? IntText(RamCartSizeCode) : "-1"); });
  t.Text(O, "Ludexa path", kOptions, &LudexaPath, &kLudexaDefault);
  t.Text(O, "Kivo manual path", kOptions, &ManualPath, &kManualDefault);
  t.Flag(O, "Disable Blue Screen", kOptions, &DisableBlueScreen, 1);
  t.Flag(O, "FrameCounterEnabled", kOptions, &FrameCounterEnabled, 1);
  t.Flag(O, "FrameCounterFrames", kOptions, &FrameCounterFrames, 1);
  t.Custom(
      O, "FrameCounterPosition", kOptions,
      [](const IniFile& ini, const Entry& e) {
        int v = ini.GetInt(e.Section, e.Key, 5392);
        // The counters are drawn at this frame-buffer offset and two lines of
        // text above and below it: only the four corner positions fit.
        if (v != 5392 && v != 5650 && v != 67216 && v != 67470) {
          NoteClamp(e.Key);
          v = 5392;
        }
        FrameCounterPosition = v;
      },
      [](IniFile& ini, const Entry& e) { Put(ini, e.Section, e.Key, IntText(FrameCounterPosition)); });
  t.Flag(O, "LagCounterEnabled", kOptions, &LagCounterEnabled, 1);
  t.Flag(O, "LagCounterFrames", kOptions, &LagCounterFrames, 1);
  t.Flag(O, "ShowInputEnabled", kOptions, &ShowInputEnabled, 1);
  t.Flag(O, "AutoBackupEnabled", kOptions, &AutoBackupEnabled, 0);

  // [Input]
  const char* I = "Input";
  for (int p = 0; p < 8; ++p) {
    std::string pad = kPadNames[p];
    t.Custom(
        I, pad + ".Type", kInput,
        [p](const IniFile& ini, const Entry& e) {
          // P1 and P2 default to type 1, the other pads to 0. Bits outside the mask are dropped on
          // read and again on save, so such a bit set at run time does not reach the file.
          int def = p == 0 || p == 4 ? 1 : 0;
          uint32_t v = static_cast<uint32_t>(ini.GetInt(e.Section, e.Key, def));
          if ((v & PadTypeMask(p)) != v) NoteClamp(e.Key);
          PadTypeWord(p) = v & PadTypeMask(p);
        },
        [p](IniFile& ini, const Entry& e) {
          Put(ini, e.Section, e.Key, IntText(static_cast<int>(PadTypeWord(p) & PadTypeMask(p))));
        });
    for (int b = 0; b < 12; ++b) {
      // Example: P2.Start has p = 4 and b = 4, which gives record 1, slot 0 and the default kP2[4]
      // = 22. The defaults are indexed in the file's button order, not by slot; pads other than P1
      // and P2 default to 0.
      uint32_t* key = &PadKeyConfig[kPadRecord[p]][kButtonSlot[b]];
      t.Custom(
          I, pad + "." + kButtonNames[b], kInput,
          [key, p, b](const IniFile& ini, const Entry& e) {
            static const uint32_t kP1[12] = {200, 208, 203, 205, 28, 30, 31, 32, 54, 44, 45, 46};
            static const uint32_t kP2[12] = {21, 35, 34, 36, 22, 37, 38, 50, 20, 23, 24, 25};
            int def = p == 0 ? static_cast<int>(kP1[b]) : p == 4 ? static_cast<int>(kP2[b]) : 0;
            *key = static_cast<uint32_t>(ini.GetInt(e.Section, e.Key, def));
          },
          [key](IniFile& ini, const Entry& e) { Put(ini, e.Section, e.Key, IntText(static_cast<int>(*key))); });
    }
  }
  t.Flag(I, "LeftRightEnabled", kInput, &LeftRightEnabled, 0);
  t.Flag(I, "Allow Background Input", kInput, &BackgroundInput, 0);
  t.Flag(I, "Frame Adv. - Skip Lag", kInput, &MainLoop.SkipLagEnabled, 0);
  t.Int(I, "StateSelectType", kInput, &StateSelectType, 5);

  // [Splice]
  const char* P = "Splice";
  t.Text(P, "SpliceMovie", kSplice, &TheMovie.SpliceKeys().Movie, &kEmpty);
  t.Int(P, "SpliceFrame", kSplice, &TheMovie.SpliceKeys().Frame, 0);
  // The name is held back in ConfigSpliceTempRead instead of going into the session at once;
  // SpliceRestore moves it there when SpliceFrame shows an open session. On save an empty name
  // removes the key.
  t.Custom(
      P, "TempFile", kSplice,
      [](const IniFile& ini, const Entry& e) { ConfigSpliceTempRead = ini.GetString(e.Section, e.Key, kEmpty); },
      [](IniFile& ini, const Entry& e) {
        const std::string& temp = TheMovie.Splice().TempName;
        if (temp.empty()) ini.Remove(e.Section, e.Key);
        else Put(ini, e.Section, e.Key, temp);
      });

  // [Watches]
  const char* W = "Watches";
  t.Flag(W, "AutoLoadWatches", kWatches, &AutoLoadWatches, 0);
  t.Flag(W, "SaveWindowPosition", kWatches, &RamWatchSaveWindowPos, 0);
  for (const char* k : {"Ramwatch_X", "Ramwatch_Y"}) {
    // Index 9 is the letter after "Ramwatch_". The chosen pointer is what the closures capture, so
    // they do not depend on k.
    int* target = k[9] == 'X' ? &RamWatchX : &RamWatchY;
    t.Custom(
        W, k, kWatches,
        [target](const IniFile& ini, const Entry& e) {
          // With SaveWindowPosition off the position is neither read nor written: the variables
          // keep their values and the file keeps its old numbers.
          if (RamWatchSaveWindowPos) *target = ini.GetInt(e.Section, e.Key, 0);
        },
        [target](IniFile& ini, const Entry& e) {
          if (RamWatchSaveWindowPos) Put(ini, e.Section, e.Key, IntText(*target));
        });
  }
  for (int i = 0; i < kRecentWatchCount; ++i)
    t.Text(W, "Recent Watch " + std::to_string(i + 1), kWatches, &RecentWatches[i], &kEmpty);

  // [Tool Windows]: where the user put each tool window; a window never
  // moved has no key.
  for (const std::string& name : kToolWindowNames)
    t.Custom(
        "Tool Windows", name + " Place", kWatches,
        [name](const IniFile& ini, const Entry& e) {
          // A text that does not parse drops any place held from before, so loading a second file
          // does not mix the places of both.
          ToolWindowPlace p;
          if (ParseToolWindowPlace(ini.GetString(e.Section, e.Key, kEmpty), p)) ToolWindowPlaces[name] = p;
          else ToolWindowPlaces.erase(name);
        },
        [name](IniFile& ini, const Entry& e) {
          auto it = ToolWindowPlaces.find(name);
          // The key is removed and not just skipped, since SaveConfig starts from the file's old
          // contents, where a stale place may stand.
          if (it == ToolWindowPlaces.end()) ini.Remove(e.Section, e.Key);
          else Put(ini, e.Section, e.Key, ToolWindowPlaceText(it->second));
        });
  return t.entries;
}

// Built on the first call rather than during static initialisation, when objects of other source
// files such as TheMovie might not be constructed yet.
const std::vector<Entry>& Table() {
  static const std::vector<Entry> table = BuildTable();
  return table;
}

void ReadPhase(const IniFile& ini, Phase phase) {
  for (const Entry& e : Table())
    if (e.ReadPhase == phase) e.Read(ini, e);
}

}  // namespace

// Each apply step follows the phase that feeds it: colour tables after the colour keys, the screen
// mode after its sizes and renderers, sound after rate and stereo. Moving a step ahead of its
// phase would apply the values of the previous load.
void LoadConfigFrom(const IniFile& ini, const std::string& path) {
  ConfigClampedKeys.clear();
  // Relative paths resolve against ProgramFolder (no change of directory).
  ConfigApply.MarkColorsDirty();
  ReadPhase(ini, kGeneral);
  ReadPhase(ini, kGraphicsColor);
  ConfigApply.BuildColorTables();
  ReadPhase(ini, kGraphicsScreen);
  int full = ConfigFullScreenWanted;
  ConfigApply.ApplyScreenMode(true, full, full ? RenderFullscreen : RenderWindowed);
  ReadPhase(ini, kGraphicsRest);
  ReadPhase(ini, kSoundBase);
  ReadPhase(ini, kSoundState);
  // Sound counts as running when it is switched on and its device has started. If SoundEnabled is
  // 1 but the device is not up, current is 0: a wanted 1 then calls ToggleSound, while a wanted 0
  // matches and needs the assignment below.
  int current = SoundEnabled && SoundOutput.Initialised ? 1 : 0;
  if (ConfigSoundWanted != current) ConfigApply.ToggleSound();
  // Off and not running (the start-up state): the file's "off" must still
  // be taken, or the first game would start the sound.
  else if (!ConfigSoundWanted) SoundEnabled = 0;
  // The chip switches are read even when the device failed: they are the
  // user's settings, and the exit save writes them back.
  ReadPhase(ini, kSoundChips);
  ReadPhase(ini, kSoundRest);
  ReadPhase(ini, kCpu);
  ConfigApply.ValidateRegionOrder();
  ReadPhase(ini, kTools);
  ReadPhase(ini, kOptions);
  ReadPhase(ini, kInput);
  ReadPhase(ini, kSplice);
  ReadPhase(ini, kWatches);
  // The hotkeys of the same file (the document already read).
  ConfigApply.LoadKeys(ini);
  (void)path;
  // A frame other than 0 marks a splice session that was not finished. The user is asked only now,
  // when SpliceMovie and TempFile have been read as well.
  if (TheMovie.Splice().Frame != 0) ConfigApply.SpliceRestore();
  ConfigApply.BuildMultitapTable();
  ConfigApply.BuildMainMenu();
  ConfigApply.BuildAccelerators();
}

// The ini reader is given only regular files: a folder or a device named as
// a configuration file reads as an empty one.
static bool LoadRegularFile(IniFile& ini, const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return ini.Load(path);
}

// Returns 1 when settings were applied, 0 when nothing was changed. A path where nothing exists
// counts as an empty file: the defaults are applied and the result is 1, which lets a first start
// without Kivo.cfg work. Callers that want an error for a missing file test for it themselves, as
// ParseCommandLine and OpenDroppedFile do.
int LoadConfig(const std::string& path) {
  const std::string p = ResolveProgramPath(path);
  IniFile ini;
  if (!LoadRegularFile(ini, p)) {
    struct stat st {};
    // lstat does not follow links, so a link whose target is gone counts as existing and gives 0,
    // like a folder or an unreadable file.
    if (::lstat(p.c_str(), &st) == 0) return 0;
  }
  LoadConfigFrom(ini, p);
  return 1;
}

void SaveConfigTo(IniFile& ini) {
  for (const Entry& e : Table())
    if (e.Write) e.Write(ini, e);
  // The hotkeys, after the rest of [Input].
  InputSaveKeysTo(ini);
}

int SaveConfig(const std::string& path) {
  std::string p = ResolveProgramPath(path);
  IniFile ini;
  // The old contents are the starting point, so that keys without a Write function stay in the
  // file and unchanged lines keep their form. A failed load is passed over: the save then starts
  // from an empty document.
  LoadRegularFile(ini, p);
  SaveConfigTo(ini);
  std::string error;
  if (!ini.Save(p, &error)) {
    // The file on disk is untouched; say so rather than fail silently.
    ShowMessage(error.empty() ? "cannot write " + path : error);
    return 0;
  }
  return 1;
}

// ---------------------------------------------------------------------------
// The splice restore.

void SpliceRestore() {
  // Asks what to do with a session left open. Yes keeps the movie name, the frame and the
  // temporary file. No offers the backup, then deletes the temporary file and clears all three, so
  // the next save writes frame 0 and no TempFile, and the question does not come back.
  if (SoundOutput.Initialised) SoundClearBuffer();
  ++ModalDialogDepth;
  MovieSplice& splice = TheMovie.SpliceKeys();
  splice.TempName = ConfigSpliceTempRead;
  char text[2048];
  std::snprintf(text, sizeof text,
                "Incomplete splice session detected for %s.\n\t\t\t\t\t\t Do you wish to continue this session?\n\t\t\t\t\t\t "
                "(Warning: If you do not restore the session, it will be permanently discarded.)",
                splice.Movie.c_str());
  int answer;
  // Any answer other than Yes or No asks again, since No leads to the loss of the session's
  // temporary file.
  do answer = HostMessageBox(text, "NOTICE", kMbYesNo | kMbIconQuestion);
  while (answer != kIdYes && answer != kIdNo);
  if (answer == kIdYes) {
    ShowMessage(splice.Movie + " splice session restored");
    --ModalDialogDepth;
    return;
  }
  if (HostMessageBox("Restore kmv from backup?", "PROMPT", kMbYesNo | kMbIconQuestion) == kIdYes) {
    std::string why;
    // Needs splice.Movie, so it comes before the name is cleared. A failure is shown but does not
    // stop the cleanup: the session ends either way.
    if (!MovieRestoreSpliceBackup(splice.Movie, &why)) {
      ++ModalDialogDepth;
      HostMessageBox(why.empty() ? std::string("Error opening movie backup.") : "Movie not restored: " + why, "ERROR",
                     kMbOk | kMbIconWarning);
      --ModalDialogDepth;
    }
  }
  MovieDeleteSpliceTempFile(splice.TempName);
  splice.TempName.clear();
  --ModalDialogDepth;
  splice.Frame = 0;
  splice.Movie.clear();
}

// ---------------------------------------------------------------------------
// The dialogs and commands.

int LoadConfigDialog() {
  std::string name = "Kivo.cfg";
  FileDialogRequest r;
  r.Title = "Load Config";
  r.Filter = {{"Config Files", "*.cfg"}, {"All Files", "*.*"}};
  r.InitialFolder = ProgramFolder;
  r.DefaultExtension = "cfg";
  if (!OpenFileDialog(name, r)) return 0;
  if (!LoadConfig(name)) {
    ShowMessage("cannot read the configuration file \"" + name + "\"");
    return 0;
  }
  ShowMessage("config loaded from " + name);
  return 1;
}

int SaveConfigAsDialog() {
  std::string name = "Kivo.cfg";
  FileDialogRequest r;
  r.Title = "Save Config As";
  r.Filter = {{"Config Files", "*.cfg"}, {"All Files", "*.*"}};
  r.InitialFolder = ProgramFolder;
  r.DefaultExtension = "cfg";
  if (!SaveFileDialog(name, r)) return 0;
  SaveConfig(name);
  ShowMessage("config saved in " + name);
  return 1;
}

// Returns 1 when the command was dealt with here, cancelled dialogs included, and 0 for another id
// or for loading a configuration during a netplay session.
int ConfigCommand(int id) {
  switch (id) {
    case ID_LOAD_CONFIG:
      if (NetplaySession) return 0;
      if (SoundOutput.Initialised) SoundClearBuffer();
      // The depth is raised around the dialog and lowered before ReturnFromDialog; each increment
      // needs its decrement, or the count would go on showing an open dialog.
      ++ModalDialogDepth;
      LoadConfigDialog();
      --ModalDialogDepth;
      ReturnFromDialog();
      return 1;
    case ID_SAVE_CONFIG_AS:
      if (SoundOutput.Initialised) SoundClearBuffer();
      ++ModalDialogDepth;
      SaveConfigAsDialog();
      --ModalDialogDepth;
      ReturnFromDialog();
      return 1;
    case ID_SAVE_CONFIG: SaveConfig(ProgramFolder + "Kivo.cfg"); return 1;
    default: return 0;
  }
}
