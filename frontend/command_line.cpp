/*
 * Turns a command line, or a file dropped on the window, into actions such as loading settings,
 * opening a game or playing a movie. ParseCommandLine splits the text, sorts it into
 * CommandLineOptions and acts on them one after another; a failed step is reported and the next
 * one still runs. A bare file name goes through OpenDroppedFile, which obtains a local file, has
 * it classified by first bytes, extension and size, and hands it to the loader for its kind. The
 * resolvers at the end try relative names in a fixed series of folders with the same Readable
 * test.
 */
#include "host/archive.h"
#include "frontend/app.h"
#include "frontend/command_line.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "core/memory.h"
#include "core/rom.h"
#include "core/services.h"
#include "core/settings.h"
#include "host/shell_settings.h"
#include "core/start.h"
#include "core/system.h"
#include "frontend/config.h"
#include "frontend/config_settings.h"
#include "frontend/file_dialog_rom.h"
#include "host/main_loop.h"
#include "frontend/movie_dialogs.h"
#include "rerecord/files.h"
#include "rerecord/movie.h"
#include "rerecord/movie_file.h"
#include "host/host_platform.h"
#include "lua/lua.h"
#include "lua/script_window.h"
#include "host/osd.h"
#include "host/sound_output.h"
#include "sound/gym.h"
#include "sound/sound.h"
#include "tools/ram_watch.h"

namespace {

// Tells the user that an option or a dropped file needs a part of the
// program that this build does not have.
void Refuse(const std::string& what, const std::string& value) {
  std::string text = what + " \"" + value + "\": not available in this build";
  std::fprintf(stderr, "kivo: %s\n", text.c_str());
  ShowMessage(text);
}

bool IsDriveAbsolute(const std::string& s) {
  return s.size() >= 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
}
bool IsAbsolute(const std::string& s) { return IsDriveAbsolute(s) || (!s.empty() && s[0] == '/'); }

// Drops a leading run of "./", ".\", separators and blanks.
std::string StripLead(const std::string& s) {
  size_t i = 0;
  // A dot goes only together with the separator after it, so ".hidden" and "../x" keep theirs.
  // Example: "./ /roms" loses "./", the blank and "/", leaving "roms", which can be appended to a
  // folder name.
  for (;;) {
    if (i + 1 < s.size() && s[i] == '.' && (s[i + 1] == '/' || s[i + 1] == '\\')) i += 2;
    else if (i < s.size() && (s[i] == '/' || s[i] == '\\' || s[i] == ' ')) ++i;
    else break;
  }
  return s.substr(i);
}

// Why a file named on the command line cannot be opened, for its message.
std::string WhyNotReadable(const std::string& candidate) {
  std::string plain = candidate.substr(0, candidate.find('|'));
  struct stat st {};
  if (!plain.empty() && stat(ResolveProgramPath(plain).c_str(), &st) == 0 && S_ISDIR(st.st_mode))
    return "it is a folder, not a file";
  return "no such file, or it cannot be read";
}

// Looks only at the outer file, the part before the first bar; true does not promise that a member
// inside an archive can be had. The file is really opened, because stat succeeds also on a file
// this user has no right to read.
bool Readable(const std::string& candidate) {
  std::string plain = candidate.substr(0, candidate.find('|'));
  if (plain.empty()) return false;
  std::string p = ResolveProgramPath(plain);
  struct stat st {};
  if (stat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  std::FILE* f = std::fopen(p.c_str(), "rb");
  if (!f) return false;
  std::fclose(f);
  return true;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// OpenDroppedFile passes this list with a literal count of 16; a longer or shorter list needs that
// number changed too.
const char* const kDropSkipList[16] = {"txt", "nfo", "htm", "html", "jpg", "jpeg", "png", "bmp",
                                       "gif", "mp3", "wav", "lnk", "exe", "bat", "luasav", "sav"};

}  // namespace

// Quotes may start in the middle of an argument and are dropped when closed: -rom "my game.bin"
// gives two arguments, a"b c"d gives the single argument ab cd. Only the blank separates; a tab
// stays part of its argument.
std::vector<std::string> SplitCommandLine(const std::string& line) {
  // Blanks separate arguments; a double quote starts a quoted part that runs
  // to the next double quote (to the end when none follows).
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    if (i >= line.size()) break;
    std::string a;
    while (i < line.size() && line[i] != ' ') {
      if (line[i] == '"') {
        size_t close = line.find('"', i + 1);
        if (close == std::string::npos) {
          a += line.substr(i);  // no closing quote: the rest, quote and all
          i = line.size();
          break;
        }
        a += line.substr(i + 1, close - i - 1);
        i = close + 1;
      } else {
        a += line[i++];
      }
    }
    // Stored even when empty: a pair of quotes with nothing between them is an argument of its
    // own.
    out.push_back(a);
  }
  return out;
}

const char* const kCommandLineUsage =
    "Usage: kivo [GAME] [-cfg FILE] [-rom GAME] [-play MOVIE] [-readwrite]\n"
    "            [-loadstate STATE] [-pause] [-lua SCRIPT]\n"
    "  GAME             a game, movie, state, SRAM, GYM, script or configuration\n"
    "                   file, opened by its kind (it comes first, and is opened\n"
    "                   before -cfg FILE is read: -cfg FILE -rom GAME opens GAME\n"
    "                   with the settings of FILE)\n"
    "  -cfg FILE        read the configuration from FILE instead of Kivo.cfg\n"
    "  -rom GAME        open the game GAME\n"
    "  -play MOVIE      play the input movie MOVIE\n"
    "  -readwrite       make the movie editable\n"
    "  -loadstate STATE load the save state STATE\n"
    "  -pause           start paused\n"
    "  -lua SCRIPT      start the Lua script SCRIPT\n"
    "  --help           print this text and quit\n";

// Fills the options without acting on them, and puts what it cannot place into Errors instead of
// stopping. Example: {"a.bin", "-pause", "-lua"} gives Bare "a.bin", Pause "1" and one error,
// since -lua has no argument after it.
CommandLineOptions ParseCommandLineArguments(const std::vector<std::string>& args) {
  CommandLineOptions o;
  struct Option {
    const char* name;
    std::string* value;
    bool flag;
  };
  // In the order they are acted on.
  const Option options[] = {{"-cfg", &o.Cfg, false},       {"-rom", &o.Rom, false},
                            {"-play", &o.Play, false},     {"-readwrite", &o.ReadWrite, true},
                            {"-loadstate", &o.LoadState, false}, {"-pause", &o.Pause, true},
                            {"-lua", &o.Lua, false}};
  size_t i = 0;
  // The game (or other file) by its name alone comes first.
  if (!args.empty() && !args[0].empty() && args[0][0] != '-') o.Bare = args[i++];
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-help" || a == "-h") {
      o.Help = true;
      continue;
    }
    const Option* match = nullptr;
    for (const Option& opt : options)
      if (a == opt.name) match = &opt;
    if (!match) {
      if (!a.empty() && a[0] == '-') o.Errors.push_back("unknown option \"" + a + "\" (--help lists them)");
      else if (o.Bare.empty() && i > 0)
        o.Errors.push_back("\"" + a + "\" ignored: the file name comes before the options (or give it with -rom)");
      else o.Errors.push_back("\"" + a + "\" ignored: only one file name can be given");
      continue;
    }
    if (match->flag) {
      *match->value = "1";
      continue;
    }
    if (i + 1 >= args.size()) {
      o.Errors.push_back(std::string(match->name) + " needs a file name after it");
      continue;
    }
    // The first occurrence counts.
    std::string v = args[++i];
    // A repeated option still uses up its value, so that value is not mistaken for a stray name;
    // it is just not stored. With -rom a.bin -rom b.bin, a.bin stays.
    if (match->value->empty()) *match->value = v;
  }
  return o;
}

CommandLineOptions ParseCommandLineOptions(const std::string& line) {
  return ParseCommandLineArguments(SplitCommandLine(line));
}

// The counterpart of SplitCommandLine: {"my game.bin", "-pause"} becomes "my game.bin" -pause and
// splits back into the same two. An empty argument is written as a pair of quotes, or splitting
// would lose it.
std::string JoinCommandLine(const std::vector<std::string>& arguments) {
  std::string out;
  for (const std::string& a : arguments) {
    if (!out.empty()) out += ' ';
    if (a.find(' ') != std::string::npos || a.empty()) out += '"' + a + '"';
    else out += a;
  }
  return out;
}

namespace {

// A message for the user at start-up: on the standard error stream and on
// the screen.
void Tell(const std::string& text) {
  std::fprintf(stderr, "kivo: %s\n", text.c_str());
  ShowMessage(text);
}

}  // namespace

// The order of the steps matters: settings are read before -rom so that the game starts with them,
// the movie is opened before it is made editable, and pausing comes last.
void ParseCommandLine(const std::string& commandLine) {
  CommandLineOptions o = ParseCommandLineOptions(commandLine);
  for (const std::string& e : o.Errors) Tell(e);
  if (!o.Bare.empty()) {
    std::string plain = o.Bare.substr(0, o.Bare.find('|'));
    if (!Readable(plain)) {
      Tell("cannot open \"" + o.Bare + "\": " + WhyNotReadable(o.Bare));
    } else {
      OpenDroppedFile(o.Bare);
      size_t dot = plain.find_last_of('.');
      std::string ext = dot == std::string::npos ? "" : plain.substr(dot + 1);
      // OpenDroppedFile returns nothing, so a failed start is recognised by no game being loaded
      // afterwards. Files that classify as something else are not judged this way, since a script
      // or a list can be opened without a game.
      if (!SystemFlags.LoadedGame && SniffFileType(ext, plain) == kFileGame)
        Tell("cannot open the game \"" + o.Bare + "\"" + (RomLoadError.empty() ? "" : ": " + RomLoadError));
    }
  }
  // Readable is asked first because LoadConfig treats a path that does not exist as an empty file:
  // it would set the settings to their defaults and report success.
  if (!o.Cfg.empty()) {
    // A file that cannot be read changes no setting.
    if (!Readable(o.Cfg) || !LoadConfig(o.Cfg)) {
      Tell("cannot read the configuration file \"" + o.Cfg + "\"");
    } else {
      ShowMessage("config loaded from " + o.Cfg);
    }
  }
  if (!o.Rom.empty()) {
    if (!Readable(ResolveRomPath("", o.Rom)))
      Tell("cannot open the game \"" + o.Rom + "\": " + WhyNotReadable(ResolveRomPath("", o.Rom)));
    else if (OpenRom(o.Rom) != 1)
      Tell("cannot open the game \"" + o.Rom + "\"" + (RomLoadError.empty() ? "" : ": " + RomLoadError));
  }
  if (!o.Play.empty()) {
    const std::string why = PlayMovieFile(o.Play, true);
    if (why.empty() && TheMovie.CutShort())
      std::fprintf(stderr, "kivo: the movie \"%s\" is cut short: %s\n", o.Play.c_str(),
                   MovieCutShortText(TheMovie.Length()).c_str());
    if (!why.empty()) Tell("cannot play the movie \"" + o.Play + "\": " + why);
  }
  if (!o.ReadWrite.empty()) TheMovie.MakeEditable();
  if (!o.LoadState.empty() && !StateLoadFile(ResolveProgramPath(o.LoadState)))
    Tell("cannot load the state \"" + o.LoadState + "\": " + StateLoadError);
  if (!o.Lua.empty()) {
    std::string error = OpenScriptWindow(o.Lua, "", false);
    if (!error.empty())
      std::fprintf(stderr, "failed to start script \"%s\" because: %s\n", o.Lua.c_str(), error.c_str());
  }
  // Set after the loads, since the FrontEndReset service installed in app.cpp sets EmulationPaused
  // back to 0.
  if (!o.Pause.empty()) EmulationPaused = 1;
}

// A file that cannot be opened leaves got and size at 0, so the classification then rests on the
// extension alone.
FileKind SniffFileType(const std::string& extension, const std::string& path) {
  unsigned char head[10] = {};
  size_t got = 0;
  long long size = 0;
  if (std::FILE* f = std::fopen(ResolveProgramPath(path).c_str(), "rb")) {
    got = std::fread(head, 1, sizeof head, f);
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    std::fclose(f);
  }
  return SniffFileHead(extension, head, got, size);
}

// Signatures win over the extension, and the extension over the size: a movie named a.bin is a
// movie, a 5000-byte notes.cfg a configuration. Only then does a file with an unknown extension
// count as a game, from 1024 bytes on; at 1023 bytes it is kFileUnknown.
FileKind SniffFileHead(const std::string& extension, const unsigned char* head, size_t got, long long size) {
  if (got >= 5 && head[1] == 0x53 && head[2] == 0x54 && head[3] == 0x40 && head[4] == 0xE0) return kFileState;
  if (MovieSignatureMatches(head, got)) return kFileMovie;
  if (got >= 4 && head[0] == 0x1B && head[1] == 'L' && head[2] == 'u' && head[3] == 'a') return kFileScript;
  std::string e = Lower(extension);
  if (e == "wch" || e == "watch") return kFileWatchList;
  if (e == "cfg" || e == "config") return kFileConfig;
  if (e == "gym") return kFileGym;
  if (e == "lua") return kFileScript;
  if (e == "srm" || e == "sram") return kFileSram;
  if (e == "brm" || e == "bram") return kFileBram;
  if (e == "kmv" || e == "km2") return kFileMovie;
  if (e.size() >= 3 && e[0] == 'k' && e[1] == 's' && (e[2] == 't' || e[2] == '-' || (e[2] >= '0' && e[2] <= '9')))
    return kFileState;
  if (e == "cue" || e == "iso" || e == "raw" || e == "smd" || e == "gen" || e == "32x" || e == "bin" || size >= 1024)
    return kFileGame;
  return kFileUnknown;
}

// The limit follows from the purpose; only "drop" needs name and content, because a dropped member
// can be of any kind. size is the number of bytes in head and also stands as the file size for the
// classifier.
ArchiveMemberBound ArchiveMemberBoundOf(const std::string& purpose, const std::string& name, const uint8_t* head,
                                        size_t size) {
  const ArchiveMemberBound movie{kMovieMaxFileBytes, "a movie"};
  const ArchiveMemberBound script{kMaxArchivedScriptBytes, "a script"};
  if (purpose == "mov" || purpose == "submov") return movie;
  if (purpose.rfind("lua", 0) == 0) return script;
  if (purpose == "drop") {
    const size_t dot = name.find_last_of('.');
    switch (SniffFileHead(dot == std::string::npos ? "" : name.substr(dot + 1), head, size,
                          static_cast<long long>(size))) {
      case kFileMovie: return movie;
      case kFileScript: return script;
      case kFileGame: return GameMemberBound(head, size);
      default: return {GameMemberBound(nullptr, 0).Bytes, "a file of its kind"};
    }
  }
  return GameMemberBound(head, size);
}

// ObtainFile gives two names: local, the plain file to read, and display, the path with its bars.
// Movies, games and scripts are opened again through display, so the "drop" copy can go first; the
// other loaders read local, and its copy must last until the deletion at the end.
void OpenDroppedFile(const std::string& name) {
  std::string display, local;
  if (!ObtainFile("drop", display, name, local, kDropSkipList, 16)) {
    // A disc that could not start is refused as its start refuses it; an
    // archive says why it gave nothing (a plain file that is gone is let be).
    if (LastObtainFailure().DiscCannotStart)
      OpenRom(name);
    else if (ArchiveFormatIndex(name.substr(0, name.find('|'))) >= 0 && !LastObtainFailure().Reason.empty())
      ShowMessage(LastObtainFailure().Reason);
    return;
  }
  size_t dot = display.find_last_of('.');
  std::string extension = dot == std::string::npos ? "" : display.substr(dot + 1);
  switch (SniffFileType(extension, local)) {
    case kFileMovie:
      DeleteTempFilesOfPurpose("drop", "");
      {
        const std::string why = PlayMovieFile(display, false);
        // A cancel is recognised by this exact text, so it and PlayMovieFile must agree on the
        // wording.
        if (!why.empty() && why != "user cancelled") ShowMessage(why);
      }
      break;
    case kFileGame:
      DeleteTempFilesOfPurpose("drop", "");
      OpenRom(display);
      break;
    case kFileState:
      if (SystemFlags.LoadedGame) Refuse("cannot load the state", display);
      break;
    case kFileSram:
      if (SystemFlags.LoadedGame) {
        if (std::FILE* f = std::fopen(ResolveProgramPath(local).c_str(), "rb")) {
          // At most 65536 bytes, or the size of Sram if that is less, are read. A shorter file
          // replaces only the start and leaves the rest of Sram as it was.
          size_t got = std::fread(Sram, 1, sizeof Sram < 65536 ? sizeof Sram : 65536, f);
          (void)got;
          std::fclose(f);
          ShowMessage("SRAM loaded from " + display);
        }
      }
      break;
    case kFileBram:
      if (SystemFlags.CdStarted) Refuse("cannot load the backup RAM", display);
      break;
    case kFileGym:
      if (GymDumping) GymStopDump();
      GymStartPlay(ResolveProgramPath(local).c_str());
      break;
    case kFileScript:
      DeleteTempFilesOfPurpose("drop", "");
      OpenScriptWindow(display, "", false);
      break;
    case kFileWatchList: RamWatchLoadFile(local, true); break;
    case kFileConfig: {
      // Opened once as a test, because LoadConfig takes a missing file as all defaults; a file
      // that has gone must change nothing.
      std::FILE* f = std::fopen(ResolveProgramPath(local).c_str(), "rb");
      if (!f) break;
      std::fclose(f);
      // A configuration names programs and files the emulator will use:
      // one that comes out of an archive is loaded only when the user says so.
      if (display.find('|') != std::string::npos &&
          HostMessageBox("Load the configuration file " + display + "?\nIt sets every folder and program path.",
                         "Notice", kMbYesNo | kMbIconQuestion) != kIdYes)
        break;
      if (LoadConfig(local))
        ShowMessage("config loaded from " + display);
      else
        ShowMessage("cannot read the configuration file \"" + display + "\"");
      break;
    }
    default: break;
  }
  DeleteTempFilesOfPurpose("drop", "");
}

// Tries the game folder, the program folder, then extraFolder. With ProgramFolder /opt/kivo/ and
// RomPath ./roms/, the name ./a.bin is first tried as /opt/kivo/roms/a.bin. The parts are joined
// as they are, so each folder must end in a separator.
std::string ResolveRomPath(const std::string& extraFolder, const std::string& name) {
  if (name.empty() || IsAbsolute(name)) return name;
  std::string n = StripLead(name);
  std::string romFolder = IsAbsolute(RomPath) ? RomPath : ProgramFolder + StripLead(RomPath);
  std::string candidates[4] = {romFolder + n, ProgramFolder + n, extraFolder.empty() ? "" : extraFolder + n,
                               romFolder + n};
  for (int i = 0; i < 4; ++i) {
    if (i == 2 && extraFolder.empty()) continue;
    if (Readable(candidates[i])) return candidates[i];
  }
  // Nothing was readable, yet a path is returned; a caller that wants an error tests it, as
  // ParseCommandLine does.
  return candidates[3];
}

// Works as ResolveRomPath does with another series: Lua folder, program folder, the bare name,
// then extraFolder. If none is readable, the path in the Lua folder is returned.
std::string ResolveScriptPath(const std::string& name, const std::string& extraFolder) {
  if (name.empty() || IsAbsolute(name)) return name;
  std::string n = StripLead(name);
  std::string candidates[5] = {LuaPath + n, ProgramFolder + n, n, (extraFolder.empty() ? LuaPath : extraFolder) + n,
                               LuaPath + n};
  for (const std::string& c : candidates)
    if (Readable(c)) return c;
  return candidates[4];
}
