// The movie dialogs' rules and the movie commands.
#include "frontend/movie_dialogs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/controller.h"
#include "core/memory.h"
#include "core/rom.h"
#include "core/settings.h"
#include "core/start.h"
#include "core/system.h"
#include "frontend/actions.h"
#include "frontend/config.h"
#include "frontend/window_proc.h"
#include "host/command_ids.h"
#include "host/host_platform.h"
#include "host/ini_file.h"
#include "host/osd.h"
#include "host/pacing.h"
#include "host/run_state.h"
#include "host/update.h"
#include "lua/lua.h"
#include "rerecord/files.h"
#include "rerecord/rerecord.h"
#include "segacd/cd_image.h"
#include "segacd/segacd.h"

MovieRecordData MovieProbe;
int PlayMovieCancelled;
int RecordMovieCancelled;
void (*PlayMovieDialogHook)() = nullptr;
void (*RecordMovieDialogHook)() = nullptr;
bool (*FramePromptHook)(const std::string&, const std::string&, const std::string&, std::string&) = nullptr;

namespace {

constexpr int kNotMovieCommand = -1000000;

int PortPadType(const ControllerPort& p) { return (p.PadType & 1) ? 6 : 3; }
const char* PadText(int t) { return t == 3 ? "3 BUTTONS" : t == 6 ? "6 BUTTONS" : "UNKNOWN"; }

bool WriteProtected(const std::string& path) { return !path.empty() && ::access(path.c_str(), W_OK) != 0; }

std::string DefaultMovieName() { return MovieFolderFile(RomName + ".kmv"); }

void ClearProbe() {
  const bool clearSram = MovieProbe.ClearSram;
  MovieInit(MovieProbe);
  MovieProbe.ClearSram = clearSram;
}

std::string FirstBytes(const std::string& path) {
  char b[16] = {};
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return {};
  size_t n = std::fread(b, 1, 15, f);
  std::fclose(f);
  std::string s;
  for (size_t i = 0; i < n; ++i)
    if (b[i] != 0) s += b[i];
  return s;
}

void SaveSpliceKeys() {
  IniFile ini;
  const std::string cfg = ResolveProgramPath("Kivo.cfg");
  ini.Load(cfg);
  ini.SetString("Splice", "SpliceMovie", SpliceMovie);
  ini.SetInt("Splice", "SpliceFrame", SpliceFrame);
  ini.SetString("Splice", "TempFile", SpliceTempName);
  ini.Save(cfg);
}

bool StateIsValidForProbe() { return MovieProbe.HasState; }

void UpdatePlayEnabled(PlayMovieDialogModel& d) {
  const bool needState = d.FromSavestate || MovieProbe.StartsFromState;
  d.PlayEnabled = MovieProbe.Valid && (!needState || (d.FromSavestate && StateIsValidForProbe()));
  d.ResumeEnabled = MovieProbe.ReadOnly == 0 && MovieProbe.Valid && d.FromSavestate && StateIsValidForProbe();
  if (!d.PlayEnabled) d.Notes = FormatMovieLoadError(MovieProbe.Valid ? 0 : d.Status, d.MovieFile, FirstBytes(d.MovieFile));
  else d.Notes = MovieProbe.Description;
}

}  // namespace

std::string MovieFolderFile(const std::string& name) {
  // An empty setting is the program's folder, as "./" is.
  std::string folder = ResolveProgramPath(MoviePath.empty() ? std::string("./") : MoviePath);
  if (!folder.empty()) {
    // "./", "movies/./" and "a/../" are spellings of a folder, not parts of
    // the name shown to the user.
    folder = std::filesystem::path(folder).lexically_normal().string();
    if (folder == ".")
      folder.clear();
    else if (folder.back() != '/')
      folder += '/';
  }
  return folder + name;
}

int MovieProbeForDialog(std::string& path) {
  if (!path.empty() && !(path.size() >= 2 && path[1] == ':')) {
    std::string p = path.substr(0, 1023);
    while (!p.empty() && (p[0] == ' ' || p[0] == '"')) p.erase(0, 1);
    if (p.rfind(".\\", 0) == 0 || p.rfind("./", 0) == 0) p.erase(0, 2);
    if (p.empty() || p[0] != '/') p = ResolveProgramPath(p);
    path = p.substr(0, 1024);
  }
  const int status = MovieReadHeader(MovieProbe, path);
  if (status < 0 || !MovieProbe.Valid) ClearProbe();
  return status;
}

std::string FormatMovieLoadError(int status, const std::string& path, const std::string& first16) {
  char text[2048];
  if (MovieProbe.Valid) return "ERROR: Problem loading savestate.";
  if (status == -3)
    std::snprintf(text, sizeof text,
                  "ERROR: File \"%s\" starts with \"%s\" instead of \"Kivo Movie\" and thus cannot be a KMV.",
                  path.c_str(), first16.substr(0, 15).c_str());
  else if (status == -2)
    std::snprintf(text, sizeof text, "ERROR: File \"%s\" is less than 64 bytes and thus cannot be a KMV.", path.c_str());
  else if (status == -4)
    std::snprintf(text, sizeof text, "ERROR: File \"%s\" is damaged: its frames do not fit the file.", path.c_str());
  else if (status == -1)
    std::snprintf(text, sizeof text, "ERROR: File \"%s\" failed to load because: %s.", path.c_str(),
                  MovieError.empty() ? "unknown error" : MovieError.c_str());
  else
    std::snprintf(text, sizeof text, "ERROR: File \"%s\" not loaded (reason unknown).", path.c_str());
  return text;
}

void MovieAcceptForPlayback() {
  if (!MovieProbe.Valid) return;
  if (Movie.Status != kMovieNone || Movie.File) MovieStop();
  MovieCopy(MovieProbe, Movie, true);
  if (WriteProtected(Movie.Name)) Movie.ReadOnly = 2;
  ControllerPortBlockRecord& c = ControllerPortBlock;
  if (Movie.ThreePlayers) {
    c.Port1.PadType |= 0x10;
    c.Pads[0].PadType = 0;
    c.Pads[1].PadType = 0;
  } else {
    c.Port1.PadType &= ~0x10u;
  }
  c.Port2.PadType &= ~0x10u;
  if (Movie.Pad1Type == 3) c.Port1.PadType &= ~1u;
  if (Movie.Pad1Type == 6) c.Port1.PadType |= 1;
  if (Movie.Pad2Type == 3) c.Port2.PadType &= ~1u;
  if (Movie.Pad2Type == 6) c.Port2.PadType |= 1;
  for (uint32_t& m : MovieTrackMarks) m = Movie.Length;
  BuildMultitapTable();
  Movie.Status = kMoviePlaying;
  PlayMovieCancelled = 0;
}

// ---- Play Movie ----------------------------------------------------------------

void PlayMovieDialogInit(PlayMovieDialogModel& d) {
  d = PlayMovieDialogModel{};
  MovieInit(MovieProbe);
  d.MovieFile = DefaultMovieName();
  PlayMovieDialogMovieChanged(d);
}

void PlayMovieDialogDropped(PlayMovieDialogModel& d, const std::string& path) {
  d.MovieFile = path.substr(0, 512);
  PlayMovieDialogMovieChanged(d);
}

void PlayMovieDialogMovieChanged(PlayMovieDialogModel& d) {
  std::string path = d.MovieFile.substr(0, 512);
  d.Status = MovieProbeForDialog(path);
  const MovieRecordData& m = MovieProbe;
  const uint32_t n = m.Length;
  const int fps = m.Pal ? 50 : 60;
  d.Length = std::to_string(n);
  d.Rerecords = std::to_string(m.Rerecords);
  d.Minutes = std::to_string(n / fps / 60);
  char s[64];
  std::snprintf(s, sizeof s, "%2.4f", m.Pal ? (n % 3000) / 50.0 : (n % 3600) / 60.0);
  d.Seconds = s;
  d.Signature = m.Signature;
  d.Pad1 = PadText(m.Pad1Type);
  d.Pad2 = PadText(m.Pad2Type);
  d.ShowWarningPicture = false;
  d.ControllerNote.clear();
  if (m.Valid && ((m.Pad1Type != 3 && m.Pad1Type != 6) || (m.Pad2Type != 3 && m.Pad2Type != 6))) {
    d.ControllerNote = "Warning: Controller settings cannot be loaded from movie.";
    d.ShowWarningPicture = true;
  } else if (m.Valid && (m.Pad1Type != PortPadType(ControllerPortBlock.Port1) ||
                         m.Pad2Type != PortPadType(ControllerPortBlock.Port2))) {
    d.ControllerNote = "Controller settings will be loaded from movie.";
  }
  d.SavestateNote = m.StartsFromState ? "Savestate required !" : "";
  d.PlayersNote = m.ThreePlayers ? "3 players movie.  Configure controllers with Teamplay and 3 buttons setting" : "";
  d.Fps = !m.Valid ? "0" : m.Pal ? "50" : "60";
  if (!d.StateFile.empty()) PlayMovieDialogStateChanged(d);
  UpdatePlayEnabled(d);
  if (m.Valid && MovieDefaultReadOnly && MovieProbe.ReadOnly == 0) MovieProbe.ReadOnly = 1;
  UpdatePlayEnabled(d);
}

void PlayMovieDialogStateChanged(PlayMovieDialogModel& d) {
  MovieReadStateFrame(MovieProbe, d.StateFile.substr(0, 512));
  if (MovieProbe.HasState) {
    d.StateFrame = std::to_string(MovieProbe.StateFrame);
    d.StateNote.clear();
    if (MovieProbe.StateFrame > MovieProbe.Length) {
      d.StateNote = "Warning: The savestate is after the end of the movie";
      MovieProbe.HasState = false;
    }
  } else {
    d.StateNote = "Warning: Invalid save state";
  }
  // Any touch of the state box chooses the savestate start.
  PlayMovieDialogChooseStart(d, true);
}

void PlayMovieDialogChooseStart(PlayMovieDialogModel& d, bool fromSavestate) {
  d.FromSavestate = fromSavestate;
  MovieProbe.FromState = fromSavestate;
  d.ClearSramEnabled = !fromSavestate;
  UpdatePlayEnabled(d);
}

void PlayMovieDialogToggleReadOnly(PlayMovieDialogModel& d) {
  MovieProbe.ReadOnly = MovieProbe.ReadOnly == 0 ? 1 : 0;
  UpdatePlayEnabled(d);
}

void PlayMovieDialogToggleClearSram(PlayMovieDialogModel& d) {
  MovieProbe.ClearSram = !MovieProbe.ClearSram;
  UpdatePlayEnabled(d);
}

void PlayMovieDialogPlay() {
  // A movie that starts from a state plays from the state the dialog chose.
  if (MovieProbe.FromState && MovieProbe.HasState) MovieProbe.StartsFromState = true;
  MovieAcceptForPlayback();
}

void PlayMovieDialogResume() {
  if (!MovieProbe.Valid) return;
  if (Movie.Status != kMovieNone || Movie.File) MovieStop();
  MovieProbe.StartsFromState = true;
  MovieCopy(MovieProbe, Movie, true);
  for (uint32_t& m : MovieTrackMarks) m = Movie.Length;
  Movie.Status = kMovieRecording;
  PlayMovieCancelled = 0;
}

// ---- Record New Movie -------------------------------------------------------------

void RecordMovieDialogInit(RecordMovieDialogModel& d) {
  d = RecordMovieDialogModel{};
  d.MovieFile = DefaultMovieName();
  MovieInit(MovieProbe);
  RecordMovieCancelled = 1;
  RecordMovieDialogFileChanged(d);
}

void RecordMovieDialogFileChanged(RecordMovieDialogModel& d) {
  MovieRecordData probe;
  MovieInit(probe);
  d.ExistsNote = MovieReadHeader(probe, d.MovieFile.substr(0, 512)) == 0 ? "Warning: File already exists" : "";
}

void RecordMovieDialogOk(const RecordMovieDialogModel& d) {
  if (Movie.File) MovieStop();
  MovieInit(Movie);
  Movie.ReadOnly = 0;
  Movie.RecordedSinceOpen = false;
  Movie.Version = 17;
  Movie.Name = d.MovieFile.substr(0, 512);
  std::snprintf(Movie.Description, sizeof Movie.Description, "%s", d.Author.substr(0, 40).c_str());
  std::memcpy(Movie.Signature, "Kivo Movie TESTA", 16);
  Movie.Pad1Type = PortPadType(ControllerPortBlock.Port1);
  Movie.Pad2Type = PortPadType(ControllerPortBlock.Port2);
  Movie.ThreePlayers = d.ThreePlayers;
  Movie.StartsFromState = d.FromNow;
  Movie.Status = kMovieRecording;
  RecordMovieCancelled = 0;
}

// ---- Splices ------------------------------------------------------------------------

bool SpliceStart(uint32_t frame) {
  if (!Movie.File) return false;
  char name[] = "KMtmpXXXXXX";
  std::string pattern = ResolveProgramPath(name);
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back(0);
  int fd = ::mkstemp(buf.data());
  if (fd < 0) {
    MovieMessageBox("Error creating temporary file!", "Operation canceled", kMbOk | kMbIconWarning);
    return false;
  }
  SpliceTempName = buf.data();
  SpliceFrame = static_cast<int>(frame);
  // The tail from frame F's record to the end. The recorder's length counts
  // the frames written, so the tail goes back right after the last of them.
  std::fflush(Movie.File);
  std::fseek(Movie.File, static_cast<long>(kMovieHeaderSize + 3ull * frame), SEEK_SET);
  uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, Movie.File)) > 0) {
    if (::write(fd, chunk, n) != static_cast<ssize_t>(n)) break;
  }
  ::fsync(fd);
  ::close(fd);
  MovieWriteCopy(MovieBackupName(Movie.Name, "spl"));
  ShowMessage(MovieBackupName(Movie.Name, "spl"));
  ShowMessage("Rerecording to frame #" + std::to_string(frame));
  SpliceMovie = Movie.Name;
  for (char& c : SpliceMovie)
    if (c == '|') c = '_';
  SaveSpliceKeys();
  MenuDirty = 1;
  return true;
}

void SpliceFinish() {
  std::FILE* t = std::fopen(SpliceTempName.c_str(), "rb");
  if (!t) {
    MovieMessageBox("Error opening temporary file", "ERROR", kMbOk | kMbIconWarning);
    return;
  }
  std::vector<uint8_t> tail;
  uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, t)) > 0) tail.insert(tail.end(), chunk, chunk + n);
  std::fclose(t);
  if (Movie.File) {
    // The spliced movie is built whole beside the old one, then replaces it.
    std::vector<uint8_t> bytes;
    const uint64_t keep = std::min<uint64_t>(Movie.Length, MovieFileFrames());
    Movie.Length = static_cast<uint32_t>(keep);
    MovieWriteHeader(Movie);
    std::fflush(Movie.File);
    std::fseek(Movie.File, 0, SEEK_SET);
    bytes.resize(kMovieHeaderSize + 3 * keep);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), Movie.File));
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    std::string why;
    if (!WriteFileAtomically(Movie.Path, bytes.data(), bytes.size(), &why)) {
      // Nothing is lost: the movie file stays, and so do the splice and its
      // temporary file of the tail, to be finished again.
      ShowMessage("Movie not spliced: cannot write " + Movie.Path + ": " + why, 4000);
      return;
    }
    std::fclose(Movie.File);
    Movie.File = std::fopen(Movie.Path.c_str(), "r+b");
    if (!Movie.File) Movie.File = std::fopen(Movie.Path.c_str(), "rb");
    ShowMessage(Movie.Status == kMovieRecording ? "Movie successfully spliced. Resuming playback from now."
                                                : "Movie successfully spliced.");
    Movie.Status = kMoviePlaying;
    Movie.Length = static_cast<uint32_t>(bytes.size() >= kMovieHeaderSize ? (bytes.size() - kMovieHeaderSize) / 3 : 0);
    MovieStatus = Movie.Status;
  }
  SpliceFrame = 0;
  SpliceMovie.clear();
  std::remove(SpliceTempName.c_str());
  SpliceTempName.clear();
  SaveSpliceKeys();
  MenuDirty = 1;
}

// ---- Commands ------------------------------------------------------------------------

namespace {
// The CD system's settings that a movie needs to replay, and the warning
// when the disc's audio tracks are missing: false when the user cancelled.
// Recording and playing warn with their own second line.
bool AskCdDesyncQuestions(bool recording) {
  if (!SystemFlags.CdStarted) return true;
  struct Question {
    int* setting;
    const char* text;
  };
  const Question questions[] = {
      {&PcmEnabled, "Your \"PCM Audio\" option is off!\nThis could cause desyncs.\nWould you like to turn it on now?"},
      {&PerfectSynchro,
       "Your \"Perfect SegaCD CPU Synchro\" option is off!\nThis could cause desyncs.\nWould you like to turn it on "
       "now?"},
  };
  for (const Question& q : questions) {
    if (*q.setting) continue;
    const int answer = MovieMessageBox(q.text, "Alert", kMbYesNoCancel | kMbIconQuestion);
    if (answer == kIdCancel) return false;
    if (answer == kIdYes) *q.setting = 1;
  }
  if (CdAudioTracksMissing) {
    const std::string text = std::string("You are missing the audio tracks for this game.\n") +
                             (recording ? "This could prevent other people from being able to watch your movie with audio."
                                        : "This could cause desyncs.") +
                             "\nPlease ignore this message if you know this game does not use any CD audio.";
    if (MovieMessageBox(text, "Warning", kMbOkCancel | kMbIconWarning) == kIdCancel) return false;
  }
  return true;
}
}  // namespace

std::string PlayMovieFile(const std::string& path, bool skipChecks) {
  if (!SystemFlags.LoadedGame) {
    if (OpenRom("") <= 0) return "user cancelled";
  }
  if (Movie.Status == kMovieRecording) MovieWriteHeader(Movie);
  if (path.empty()) {
    PlayMovieCancelled = 1;
    if (PlayMovieDialogHook) PlayMovieDialogHook();
    if (PlayMovieCancelled) return "user cancelled";
  } else {
    std::string p = path;
    MovieInit(MovieProbe);
    const int status = MovieProbeForDialog(p);
    if (status != 0) return FormatMovieLoadError(status, p, FirstBytes(p));
    if (MovieProbe.StartsFromState) {
      // The start state recorded beside the movie by Record New Movie.
      MovieReadStateFrame(MovieProbe, MovieFolderFile(RomName + "[KMV].kst"));
      if (!MovieProbe.HasState || MovieProbe.StateFrame > MovieProbe.Length) return FormatMovieLoadError(0, p, "");
      MovieProbe.FromState = true;
    }
    if (MovieDefaultReadOnly && MovieProbe.ReadOnly == 0) MovieProbe.ReadOnly = 1;
    MovieAcceptForPlayback();
  }
  if (!skipChecks && !AskCdDesyncQuestions(false)) {
    Movie.Status = kMovieNone;
    MovieStatus = kMovieNone;
    return "user cancelled";
  }
  StartMoviePlayback();
  return "";
}

void WatchMovieFromBeginning() {
  if (!SystemFlags.LoadedGame || !Movie.File) return;
  MovieCloseFile(Movie);
  Movie.Status = kMoviePlaying;
  for (uint32_t& m : MovieTrackMarks) m = Movie.Length;
  StartMoviePlayback();
}

void MovieMakeEditable() {
  if (Movie.ReadOnly != 2) Movie.ReadOnly = 0;
}

namespace {

int RecordNewMovie() {
  if (!SystemFlags.LoadedGame && OpenRom("") <= 0) return 0;
  RecordMovieCancelled = 1;
  ++ModalDialogDepth;
  if (RecordMovieDialogHook) RecordMovieDialogHook();
  --ModalDialogDepth;
  if (RecordMovieCancelled) return 0;
  if (!AskCdDesyncQuestions(true)) {
    Movie.Status = kMovieNone;
    MovieStatus = kMovieNone;
    return 0;
  }
  const bool fromNow = Movie.StartsFromState;
  if (fromNow) {
    CounterReset();
    std::string state = RomName + "[KMV].kst";
    Movie.StateName = MovieFolderFile(state);
    if (!StateSaveFile(Movie.StateName)) {
      Movie.Status = kMovieNone;
      MovieStatus = kMovieNone;
      return 0;
    }
  }
  // A movie about to be replaced is kept as its backup.
  struct stat st {};
  if (::stat(Movie.Name.c_str(), &st) == 0) std::rename(Movie.Name.c_str(), MovieBackupName(Movie.Name).c_str());
  uint8_t header[kMovieHeaderSize] = {};
  std::memcpy(header, Movie.Signature, 16);
  std::memcpy(header + 24, Movie.Description, 40);
  MovieBuildHeader(Movie, header);
  if (!WriteFileAtomically(Movie.Name, header, sizeof header)) {
    std::string folder = Movie.Name.substr(0, Movie.Name.find_last_of("/\\") + 1);
    MovieMessageBox("Invalid path: " + folder, "Error", kMbOk | kMbIconError);
    Movie.Status = kMovieNone;
    MovieStatus = kMovieNone;
    return 0;
  }
  Movie.Valid = true;
  const int status = Movie.Status;
  if (!MovieOpenFile(Movie)) {
    ShowTranslated("File error");
    Movie.Status = kMovieNone;
    MovieStatus = kMovieNone;
    return 0;
  }
  Movie.Status = status;
  CounterReset();
  Movie.Rerecords = 0;
  Movie.Length = 0;
  for (uint32_t& m : MovieTrackMarks) m = 0;
  MovieResumePending = 0;
  MovieStatus = Movie.Status;
  MovieFileName = Movie.Name;
  if (fromNow) {
    ShowTranslated("Recording from now");
  } else {
    {
      LuaKeepScriptsAcrossGameChange keep;
      MovieRestartGame();
    }
    std::memset(Sram, 0, kSramSize);
    if (SystemFlags.CdStarted) BramFormat();
    CounterReset();
    ShowTranslated("Recording from start");
  }
  BuildMainMenu();
  LuaCallRegistered(CALL_ONSTART);
  return 1;
}

int TrackCommand(int id) {
  const int all = Movie.ThreePlayers ? 7 : 3;
  if (id == ID_TRACKS_ALL) {
    ShowMessage("Recording all tracks");
    MovieTrackFlags = 7;
  } else if (id == ID_PREVIOUS_TRACK || id == ID_NEXT_TRACK) {
    int m = MovieTrackFlags & all;
    if (id == ID_NEXT_TRACK) m = m == all ? 1 : (m << 1) & all;
    else m = m == all ? (Movie.ThreePlayers ? 4 : 2) : m >> 1;
    if (m == 0) m = all;
    MovieTrackFlags = m;
    ShowMessage(m == all ? std::string("Recording all players.")
                         : "Recording player " + std::to_string(std::min(m, 3)) + ".");
    return 0;
  } else {
    const int bit = id - ID_TRACKS_ALL;
    MovieTrackFlags ^= bit;
    ShowMessage("Recording player " + std::to_string(std::min(bit, 3)) + " " +
                ((MovieTrackFlags & bit) ? "start" : "end") + "ed");
  }
  if (!Movie.ThreePlayers) MovieTrackFlags &= 3;
  MenuDirty = 1;
  return 0;
}

int FramePrompt(const std::string& text1, const std::string& text2, uint32_t& value) {
  std::string answer;
  if (!FramePromptHook || !FramePromptHook("Input Prompt", text1, text2, answer)) return 0;
  value = static_cast<uint32_t>(std::strtoul(answer.c_str(), nullptr, 10));
  return 1;
}

}  // namespace

int MovieCommand(int id) {
  switch (id) {
    case ID_RECORD_NEW_MOVIE:
      return RecordNewMovie();
    case ID_PLAY_MOVIE: {
      const std::string r = PlayMovieFile("", false);
      return r.empty() ? 1 : 0;
    }
    case ID_WATCH_FROM_BEGINNING:
      WatchMovieFromBeginning();
      return 0;
    case ID_STOP_MOVIE:
      if (!SystemFlags.LoadedGame) return 0;
      // Every frame run so far is already written: nothing is pending.
      MovieStop();
      Movie.Status = kMovieNone;
      MovieStatus = kMovieNone;
      ShowTranslated("Recording/Playing stop");
      BuildMainMenu();
      return 0;
    case ID_RESUME_RECORD:
      if (!SystemFlags.LoadedGame) return 0;
      if (Movie.Status != kMoviePlaying) {
        ShowTranslated("Error: no movie is playing");
        return 0;
      }
      if (Movie.ReadOnly) {
        ShowTranslated("Error: movie is read only");
        return 0;
      }
      if (AutoBackupEnabled) MovieBackup();
      ++Movie.Rerecords;
      Movie.Status = kMovieRecording;
      MovieStatus = kMovieRecording;
      {
        uint32_t m = std::max(MovieTrackMarks[0], MovieTrackMarks[1]);
        if (Movie.ThreePlayers) m = std::max(m, MovieTrackMarks[2]);
        Movie.Length = std::max(m, FrameCount);
      }
      ShowTranslated("Recording from current frame");
      MenuDirty = 1;
      return 0;
    case ID_TOGGLE_READ_ONLY:
      if (Movie.File) {
        if (Movie.ReadOnly && WriteProtected(Movie.Path)) {
          ShowMessage("Can't toggle read-only; write permission denied.");
        } else {
          Movie.ReadOnly = Movie.ReadOnly ? 0 : 1;
          ShowMessage(Movie.ReadOnly ? "Movie is now read-only." : "Movie is now editable.");
        }
      } else {
        ShowMessage("Can't toggle read-only; no movie is active.");
      }
      MenuDirty = 1;
      return 0;
    case ID_TRACKS_ALL:
    case ID_TRACK_PLAYER_1:
    case ID_TRACK_PLAYER_2:
    case ID_TRACK_PLAYER_3:
    case ID_PREVIOUS_TRACK:
    case ID_NEXT_TRACK:
      return TrackCommand(id);
    case ID_INPUT_SPLICE: {
      if (!Movie.File) return 0;
      if (SpliceFrame != 0) {
        SpliceFinish();
        return 0;
      }
      uint32_t f = 0;
      if (FramePrompt("Enter the frame you wish to rerecord to.", "When finished, use Tools->Movie->Input Splice.", f))
        SpliceStart(f);
      return 0;
    }
    case ID_SEEK_TO_FRAME: {
      uint32_t f = 0;
      if (FramePrompt("Enter the frame you wish to seek to.", "", f)) {
        SeekTargetFrame = f;
        ShowMessage("Seeking to frame " + std::to_string(f));
        MenuDirty = 1;
      }
      return 0;
    }
    default:
      return kNotMovieCommand;
  }
}
