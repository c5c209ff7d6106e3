#include "frontend/archive.h"
#include "frontend/app.h"
#include "frontend/command_line.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "core/memory.h"
#include "core/rom.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/start.h"
#include "core/system.h"
#include "frontend/config.h"
#include "frontend/config_settings.h"
#include "frontend/file_dialog_rom.h"
#include "frontend/main_loop.h"
#include "frontend/movie_dialogs.h"
#include "rerecord/files.h"
#include "host/host_platform.h"
#include "host/osd.h"
#include "host/sound_output.h"
#include "sound/gym.h"
#include "sound/sound.h"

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
  for (;;) {
    if (i + 1 < s.size() && s[i] == '.' && (s[i + 1] == '/' || s[i + 1] == '\\')) i += 2;
    else if (i < s.size() && (s[i] == '/' || s[i] == '\\' || s[i] == ' ')) ++i;
    else break;
  }
  return s.substr(i);
}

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

std::string ValueAt(const std::string& line, size_t start) {
  if (start >= line.size()) return "";
  if (line[start] == '"') {
    size_t close = line.find('"', start + 1);
    if (close == std::string::npos) return line.substr(start);
    return line.substr(start + 1, close - start - 1);
  }
  size_t blank = line.find(' ', start);
  return line.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

const char* const kDropSkipList[16] = {"txt", "nfo", "htm", "html", "jpg", "jpeg", "png", "bmp",
                                       "gif", "mp3", "wav", "lnk", "exe", "bat", "luasav", "sav"};

}  // namespace

CommandLineOptions ParseCommandLineOptions(const std::string& line) {
  CommandLineOptions o;
  struct Option {
    const char* name;
    std::string* value;
    bool flag;
  };
  const Option options[] = {{"-cfg", &o.Cfg, false},       {"-rom", &o.Rom, false},
                            {"-play", &o.Play, false},     {"-readwrite", &o.ReadWrite, true},
                            {"-loadstate", &o.LoadState, false}, {"-pause", &o.Pause, true},
                            {"-lua", &o.Lua, false}};
  for (const Option& opt : options) {
    size_t p = line.find(opt.name);
    if (p == std::string::npos) continue;
    size_t start = p + std::strlen(opt.name) + 1;
    *opt.value = ValueAt(line, start);
    // A flag option that ends the line counts as given.
    if (opt.flag && opt.value->empty() && start >= line.size()) *opt.value = "1";
  }
  o.Bare = ValueAt(line, 0);
  if (!o.Bare.empty() && o.Bare[0] == '-') o.Bare.clear();
  return o;
}

std::string JoinCommandLine(const std::vector<std::string>& arguments) {
  std::string out;
  for (const std::string& a : arguments) {
    if (!out.empty()) out += ' ';
    if (a.find(' ') != std::string::npos) out += '"' + a + '"';
    else out += a;
  }
  return out;
}

void ParseCommandLine(const std::string& commandLine) {
  CommandLineOptions o = ParseCommandLineOptions(commandLine);
  if (!o.Bare.empty()) OpenDroppedFile(o.Bare);
  if (!o.Cfg.empty()) {
    LoadConfig(o.Cfg);
    ShowMessage("config loaded from " + o.Cfg);
  }
  if (!o.Rom.empty()) OpenRom(o.Rom);
  if (!o.Play.empty()) {
    const std::string why = PlayMovieFile(o.Play, true);
    if (!why.empty()) ShowMessage(why);
  }
  if (!o.ReadWrite.empty()) MovieMakeEditable();
  if (!o.LoadState.empty() && !StateLoadFile(ResolveProgramPath(o.LoadState))) Refuse("cannot load the state", o.LoadState);
  if (!o.Lua.empty()) Refuse("cannot start the script", ResolveScriptPath(o.Lua, ""));
  if (!o.Pause.empty()) EmulationPaused = 1;
}

FileKind SniffFileType(const std::string& extension, const std::string& path) {
  unsigned char head[10] = {};
  long long size = 0;
  if (std::FILE* f = std::fopen(ResolveProgramPath(path).c_str(), "rb")) {
    size_t got = std::fread(head, 1, sizeof head, f);
    (void)got;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    std::fclose(f);
    if (head[1] == 0x53 && head[2] == 0x54 && head[3] == 0x40 && head[4] == 0xE0) return kFileState;
    if (std::memcmp(head, "Kivo Movie", 10) == 0) return kFileMovie;
    if (head[0] == 0x1B && head[1] == 'L' && head[2] == 'u' && head[3] == 'a') return kFileScript;
  }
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

void OpenDroppedFile(const std::string& name) {
  std::string display, local;
  if (!ObtainFile("drop", display, name, local, kDropSkipList, 16)) return;
  size_t dot = display.find_last_of('.');
  std::string extension = dot == std::string::npos ? "" : display.substr(dot + 1);
  switch (SniffFileType(extension, local)) {
    case kFileMovie:
      DeleteTempFilesOfPurpose("drop", "");
      {
        const std::string why = PlayMovieFile(display, false);
        if (!why.empty() && why != "user cancelled") ShowMessage(why);
      }
      break;
    case kFileGame:
      DeleteTempFilesOfPurpose("drop", "");
      OpenRom(display);
      break;
    case kFileState:
      if (LoadedGame) Refuse("cannot load the state", display);
      break;
    case kFileSram:
      if (LoadedGame) {
        if (std::FILE* f = std::fopen(ResolveProgramPath(local).c_str(), "rb")) {
          size_t got = std::fread(Sram, 1, sizeof Sram < 65536 ? sizeof Sram : 65536, f);
          (void)got;
          std::fclose(f);
          ShowMessage("SRAM loaded from " + display);
        }
      }
      break;
    case kFileBram:
      if (CdStarted) Refuse("cannot load the backup RAM", display);
      break;
    case kFileGym:
      if (GymDumping) GymStopDump();
      GymStartPlay(ResolveProgramPath(local).c_str());
      break;
    case kFileScript:
      DeleteTempFilesOfPurpose("drop", "");
      Refuse("cannot start the script", display);
      break;
    case kFileWatchList: Refuse("cannot load the watch list", display); break;
    case kFileConfig: {
      std::FILE* f = std::fopen(ResolveProgramPath(local).c_str(), "rb");
      if (!f) break;
      std::fclose(f);
      // A configuration names programs and files the emulator will use:
      // one that comes out of an archive is loaded only when the user says so.
      if (display.find('|') != std::string::npos &&
          HostMessageBox("Load the configuration file " + display + "?\nIt sets every folder and program path.",
                         "Notice", kMbYesNo | kMbIconQuestion) != kIdYes)
        break;
      LoadConfig(local);
      ShowMessage("config loaded from " + display);
      break;
    }
    default: break;
  }
  DeleteTempFilesOfPurpose("drop", "");
}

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
  return candidates[3];
}

std::string ResolveScriptPath(const std::string& name, const std::string& extraFolder) {
  if (name.empty() || IsAbsolute(name)) return name;
  std::string n = StripLead(name);
  std::string candidates[5] = {LuaPath + n, ProgramFolder + n, n, (extraFolder.empty() ? LuaPath : extraFolder) + n,
                               LuaPath + n};
  for (const std::string& c : candidates)
    if (Readable(c)) return c;
  return candidates[4];
}
