// What the dialogs, the command line, scripts and the commands ask of the
// movie: the probe of a file and its choices, taking a movie for playback
// or recording, the read-only switch, resuming, stopping, splices. They
// call these and never reach into the movie record or its file.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/controller.h"
#include "core/memory.h"
#include "core/rom.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/system.h"
#include "host/command_ids.h"
#include "host/file_write.h"
#include "host/host_platform.h"
#include "host/ini_file.h"
#include "host/osd.h"
#include "host/run_state.h"
#include "host/update.h"
#include "rerecord/files.h"
#include "rerecord/movie.h"
#include "rerecord/rerecord.h"
#include "segacd/segacd.h"
#include "host/shell_links.h"

extern int MenuDirty;

namespace {
MovieRecordData Probe;
}  // namespace
const MovieRecordData& MovieProbe = Probe;

namespace {

int PortPadType(const ControllerPort& p) { return (p.PadType & 1) ? 6 : 3; }

bool WriteProtected(const std::string& path) { return !path.empty() && ::access(path.c_str(), W_OK) != 0; }

void ClearProbe() {
  const bool clearSram = Probe.ClearSram;
  MovieInit(Probe);
  Probe.ClearSram = clearSram;
}

// The first bytes of a file that is no movie, for its error message.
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

bool EndsWithNoCase(const std::string& s, const char* suffix) {
  size_t n = std::strlen(suffix);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    char a = s[s.size() - n + i], b = suffix[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a + 32);
    if (a != b) return false;
  }
  return true;
}

std::string FilePart(const std::string& p) {
  size_t s = p.find_last_of("/\\");
  return s == std::string::npos ? p : p.substr(s + 1);
}

void NoMovieStatus() { Movie.Status = kMovieNone; }

}  // namespace

// ---- The probe ------------------------------------------------------------------

void MovieProbeReset() { MovieInit(Probe); }

int MovieProbeForDialog(std::string& path) {
  if (!path.empty() && !(path.size() >= 2 && path[1] == ':')) {
    std::string p = path.substr(0, 1023);
    while (!p.empty() && (p[0] == ' ' || p[0] == '"')) p.erase(0, 1);
    if (p.rfind(".\\", 0) == 0 || p.rfind("./", 0) == 0) p.erase(0, 2);
    if (p.empty() || p[0] != '/') p = ResolveProgramPath(p);
    path = p.substr(0, 1024);
  }
  const int status = MovieReadHeader(Probe, path);
  if (status < 0 || !Probe.Valid) ClearProbe();
  return status;
}

std::string FormatMovieLoadError(int status, const std::string& path, const std::string& first16) {
  char text[2048];
  if (Probe.Valid) return "ERROR: Problem loading savestate.";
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

std::string MovieProbeError(int status, const std::string& path) {
  return FormatMovieLoadError(status, path, FirstBytes(path));
}

MovieStateCheck MovieProbeReadState(const std::string& stateName) {
  MovieReadStateFrame(Probe, stateName);
  if (!Probe.HasState) return MovieStateCheck::kInvalid;
  if (Probe.StateFrame > Probe.Length) {
    Probe.HasState = false;
    return MovieStateCheck::kAfterEnd;
  }
  return MovieStateCheck::kValid;
}

void MovieProbeChooseStart(bool fromSavestate) { Probe.FromState = fromSavestate; }
void MovieProbeToggleReadOnly() { Probe.ReadOnly = Probe.ReadOnly == 0 ? 1 : 0; }
void MovieProbeToggleClearSram() { Probe.ClearSram = !Probe.ClearSram; }
void MovieProbeDefaultReadOnly() {
  if (Probe.Valid && MovieDefaultReadOnly && Probe.ReadOnly == 0) Probe.ReadOnly = 1;
}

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

// ---- Taking a movie ------------------------------------------------------------------

bool MovieAcceptForPlayback() {
  if (!Probe.Valid) return false;
  if (Movie.Status != kMovieNone || Movie.File) MovieStop();
  MovieCopy(Probe, Movie, true);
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
  return true;
}

bool MovieAcceptProbe() {
  // A movie that starts from a state plays from the state the dialog chose.
  if (Probe.FromState && Probe.HasState) Probe.StartsFromState = true;
  return MovieAcceptForPlayback();
}

bool MovieAcceptProbeForResume() {
  if (!Probe.Valid) return false;
  if (Movie.Status != kMovieNone || Movie.File) MovieStop();
  Probe.StartsFromState = true;
  MovieCopy(Probe, Movie, true);
  for (uint32_t& m : MovieTrackMarks) m = Movie.Length;
  Movie.Status = kMovieRecording;
  return true;
}

std::string MovieTakeFileForPlayback(const std::string& path) {
  std::string p = path;
  MovieInit(Probe);
  const int status = MovieProbeForDialog(p);
  if (status != 0) return MovieProbeError(status, p);
  if (Probe.StartsFromState) {
    // The start state recorded beside the movie by Record New Movie.
    MovieReadStateFrame(Probe, MovieFolderFile(RomName + "[KMV].kst"));
    if (!Probe.HasState || Probe.StateFrame > Probe.Length) return FormatMovieLoadError(0, p, "");
    Probe.FromState = true;
  }
  if (MovieDefaultReadOnly && Probe.ReadOnly == 0) Probe.ReadOnly = 1;
  MovieAcceptForPlayback();
  return "";
}

void MovieKeepRecordingHeader() {
  if (Movie.Status == kMovieRecording) MovieWriteHeader(Movie);
}

void MovieCancelStart() { NoMovieStatus(); }

void MovieSetUpRecording(const std::string& name, const std::string& author, bool threePlayers, bool fromNow) {
  if (Movie.File) MovieStop();
  MovieInit(Movie);
  Movie.ReadOnly = 0;
  Movie.RecordedSinceOpen = false;
  Movie.Version = 17;
  Movie.Name = name.substr(0, 512);
  std::snprintf(Movie.Description, sizeof Movie.Description, "%s", author.substr(0, 40).c_str());
  std::memcpy(Movie.Signature, "Kivo Movie TESTA", 16);
  Movie.Pad1Type = PortPadType(ControllerPortBlock.Port1);
  Movie.Pad2Type = PortPadType(ControllerPortBlock.Port2);
  Movie.ThreePlayers = threePlayers;
  Movie.StartsFromState = fromNow;
  Movie.Status = kMovieRecording;
}

MovieRecordStart MovieBeginRecording(void (*counterReset)()) {
  const bool fromNow = Movie.StartsFromState;
  if (fromNow) {
    counterReset();
    std::string state = RomName + "[KMV].kst";
    Movie.StateName = MovieFolderFile(state);
    if (!StateSaveFile(Movie.StateName)) {
      NoMovieStatus();
      return MovieRecordStart::kRefused;
    }
  }
  // A movie about to be replaced is kept as its backup. The new file is
  // written whole first; only then does the old one move to the backup's
  // name, and the new one take its place. A start that fails puts the old
  // movie back under its own name (and a full or read-only folder never
  // moves it at all).
  const std::string backup = MovieBackupName(Movie.Name);
  bool moved = false;
  auto keepOld = [&](std::string*) {
    struct stat st {};
    if (::stat(Movie.Name.c_str(), &st) != 0) return true;
    moved = std::rename(Movie.Name.c_str(), backup.c_str()) == 0;
    return moved;
  };
  auto putBack = [&] {
    if (moved) std::rename(backup.c_str(), Movie.Name.c_str());
  };
  if (!MovieCreateFile(Movie, keepOld)) {
    putBack();
    std::string folder = Movie.Name.substr(0, Movie.Name.find_last_of("/\\") + 1);
    MovieMessageBox("Invalid path: " + folder, "Error", kMbOk | kMbIconError);
    NoMovieStatus();
    return MovieRecordStart::kRefused;
  }
  Movie.Valid = true;
  const int status = Movie.Status;
  if (!MovieOpenFile(Movie)) {
    putBack();
    NoMovieStatus();
    return MovieRecordStart::kFileError;
  }
  Movie.Status = status;
  counterReset();
  Movie.Rerecords = 0;
  Movie.Length = 0;
  for (uint32_t& m : MovieTrackMarks) m = 0;
  MovieResumePending = 0;
  if (fromNow) return MovieRecordStart::kFromNow;
  {
    LuaKeepScriptsAcrossGameChange keep;
    MovieRestartGame();
  }
  std::memset(Sram, 0, kSramSize);
  if (SystemFlags.CdStarted) BramFormat();
  counterReset();
  return MovieRecordStart::kFromStart;
}

void MovieRecordingStarted() {
  ShellLinks.ShownStateChanged();
  ShellLinks.MomentReached(CALL_ONSTART);
}

// ---- The open movie --------------------------------------------------------------------

bool MovieFileOpen() { return Movie.File.IsOpen(); }
bool MovieActive() { return Movie.File || Movie.Status != kMovieNone; }
bool MovieThreePlayers() { return Movie.ThreePlayers; }
bool MovieCutShort() { return Movie.File && Movie.CutShort; }
uint32_t MovieRerecordCount() { return Movie.Rerecords; }
void MovieSetRerecordCount(uint32_t n) { Movie.Rerecords = n; }
void MovieCountRerecord() { ++Movie.Rerecords; }
int MovieReadOnlyMode() { return Movie.ReadOnly; }
void MovieSetReadOnlyMode(int mode) { Movie.ReadOnly = mode; }

void MovieMakeEditable() {
  if (Movie.ReadOnly != 2) Movie.ReadOnly = 0;
}

void MovieToggleReadOnly() {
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
}

MovieResume MovieResumeRecording() {
  if (Movie.Status != kMoviePlaying) return MovieResume::kNotPlaying;
  if (Movie.ReadOnly) return MovieResume::kReadOnly;
  if (AutoBackupEnabled && !MovieBackup()) return MovieResume::kStopped;
  ++Movie.Rerecords;
  Movie.Status = kMovieRecording;
  uint32_t m = std::max(MovieTrackMarks[0], MovieTrackMarks[1]);
  if (Movie.ThreePlayers) m = std::max(m, MovieTrackMarks[2]);
  Movie.Length = std::max(m, FrameCount);
  return MovieResume::kResumed;
}

void MovieStopAndForget() {
  MovieStop();
  NoMovieStatus();
}

void MovieAtHardReset(int autoClose) {
  if (Movie.File && autoClose) {
    MovieStopAndForget();
  } else if (Movie.Status == kMovieRecording && Movie.ReadOnly) {
    Movie.Status = kMoviePlaying;
  }
}

void WatchMovieFromBeginning() {
  if (!SystemFlags.LoadedGame || !Movie.File) return;
  MovieCloseFile(Movie);
  Movie.Status = kMoviePlaying;
  for (uint32_t& m : MovieTrackMarks) m = Movie.Length;
  StartMoviePlayback();
}

void MovieReplayFromStart() {
  MovieCloseFile(Movie);
  Movie.Status = kMoviePlaying;
  StartMoviePlayback();
}

int MovieTrackCommand(int id) {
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
  // The tail from frame F's record to the end. The recorder's length counts
  // the frames written, so the tail goes back right after the last of them.
  // The splice starts only once the tail and the backup are both written
  // whole.
  const std::vector<uint8_t> tail = Movie.File.ReadFrom(frame);
  int error = 0;
  for (size_t at = 0; at < tail.size() && error == 0;) {
    const ssize_t n = ::write(fd, tail.data() + at, tail.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) error = n < 0 ? errno : ENOSPC;
    else at += static_cast<size_t>(n);
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  const std::string backup = MovieBackupName(Movie.Name, "spl");
  std::string why;
  if (error != 0) why = std::string("cannot write ") + buf.data() + ": " + SystemReason(error);
  else if (!MovieWriteCopy(backup, &why)) why = "cannot write " + backup + ": " + why;
  if (!why.empty()) {
    ::unlink(buf.data());
    MovieMessageBox("Splice not started: " + why, "Operation canceled", kMbOk | kMbIconWarning);
    return false;
  }
  SpliceTempName = buf.data();
  SpliceFrame = static_cast<int>(frame);
  ShowMessage(backup);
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
    const uint64_t keep = std::min<uint64_t>(Movie.Length, MovieFileFrames());
    Movie.Length = static_cast<uint32_t>(keep);
    MovieWriteHeader(Movie);
    std::vector<uint8_t> bytes;
    const bool whole = Movie.File.ReadBytes(keep, bytes);
    if (!whole) bytes.resize(std::min<uint64_t>(bytes.size(), Movie.File.Size()));
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    std::string why;
    if (!WriteFileAtomically(Movie.Path, bytes.data(), bytes.size(), &why)) {
      // Nothing is lost: the movie file stays, and so do the splice and its
      // temporary file of the tail, to be finished again.
      ShowMessage("Movie not spliced: cannot write " + Movie.Path + ": " + why, 4000);
      return;
    }
    bool writable = false;
    Movie.File.Open(Movie.Path, writable);
    ShowMessage(Movie.Status == kMovieRecording ? "Movie successfully spliced. Resuming playback from now."
                                                : "Movie successfully spliced.");
    Movie.Status = kMoviePlaying;
    Movie.Length = static_cast<uint32_t>(bytes.size() >= kMovieHeaderSize ? (bytes.size() - kMovieHeaderSize) / 3 : 0);
  }
  SpliceFrame = 0;
  SpliceMovie.clear();
  std::remove(SpliceTempName.c_str());
  SpliceTempName.clear();
  SaveSpliceKeys();
  MenuDirty = 1;
}

void MovieDeleteSpliceTempFile(const std::string& name) {
  if (name.empty()) return;
  std::string file = FilePart(name);
  if (file.rfind("KMtmp", 0) != 0) return;
  std::string folder = name.substr(0, name.size() - file.size());
  std::string resolvedFolder = ResolveProgramPath(folder.empty() ? std::string(".") : folder);
  char a[4096], b[4096];
  if (!realpath(resolvedFolder.c_str(), a) || !realpath(ProgramFolder.empty() ? "." : ProgramFolder.c_str(), b)) return;
  if (std::strcmp(a, b) != 0) return;
  std::string path = std::string(b) + "/" + file;
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
}

bool MovieRestoreSpliceBackup(const std::string& movie, std::string* why) {
  if (why) why->clear();
  if (!EndsWithNoCase(movie, ".kmv")) return false;
  std::string backup = movie.substr(0, movie.size() - 3) + "spl.kmv";
  std::string backupPath = ResolveProgramPath(backup);
  std::ifstream in(backupPath, std::ios::binary);
  if (!in) return false;
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  if (!MovieSignatureMatches(reinterpret_cast<const uint8_t*>(data.data()), data.size())) return false;
  // The movie is put back whole, or stays as it is with its backup.
  const std::string target = ResolveProgramPath(movie);
  std::string failed;
  if (!WriteFileAtomically(target, data.data(), data.size(), &failed)) {
    if (why) *why = "cannot write " + target + ": " + failed;
    return false;
  }
  ::unlink(backupPath.c_str());
  return true;
}
