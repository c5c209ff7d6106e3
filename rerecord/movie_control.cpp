// What the dialogs, the command line, scripts and the commands ask of the
// movie: the probe of a file and its choices, taking a movie for playback
// or recording, the read-only switch, resuming, stopping, splices. They
// reach the record and its file through these members only.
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

namespace {

// Bit 0 of PadType selects the six-button pad. AcceptForPlayback turns the header's 3 or 6 back
// into the same bit, so the two must agree.
int PortPadType(const ControllerPort& p) { return (p.PadType & 1) ? 6 : 3; }

// access also fails for a path that does not exist, so a name such as "archive|member", which is
// no file on disk, counts as protected. An empty path does not.
bool WriteProtected(const std::string& path) { return !path.empty() && ::access(path.c_str(), W_OK) != 0; }


// The first bytes of a file that is no movie, for its error message.
std::string FirstBytes(const std::string& path) {
  // At most 15 bytes are read, and zero bytes are left out so that the text can go into a message.
  // A file that cannot be opened gives an empty string.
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


// Only s is lowered, and only for A to Z, so the suffix must be given in lower case.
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

}  // namespace

// The configuration is loaded before the three keys are set, so the save starts from the settings
// already in the file and not from an empty set.
void Movie::SaveSpliceKeys() const {
  IniFile ini;
  const std::string cfg = ResolveProgramPath("Kivo.cfg");
  ini.Load(cfg);
  ini.SetString("Splice", "SpliceMovie", splice_.Movie);
  ini.SetInt("Splice", "SpliceFrame", splice_.Frame);
  ini.SetString("Splice", "TempFile", splice_.TempName);
  ini.Save(cfg);
}

// ---- The probe ------------------------------------------------------------------

void Movie::ClearProbe() {
  // The ClearSram choice belongs to the user and not to the file, so it is carried across
  // MovieInit when a probe fails. ProbeReset does not carry it.
  const bool clearSram = probe_.ClearSram;
  MovieInit(probe_);
  probe_.ClearSram = clearSram;
}

void Movie::ProbeReset() { MovieInit(probe_); }

// The path is changed in place, so the caller sees the name that was tried. A path with a colon as
// its second character is taken as it stands. Otherwise leading blanks and quotes and one "./" go
// first, and what is not absolute is put under the program folder: "./movies/a.kmv" becomes
// movies/a.kmv there.
int Movie::ProbeForDialog(std::string& path) {
  if (!path.empty() && !(path.size() >= 2 && path[1] == ':')) {
    std::string p = path.substr(0, 1023);
    while (!p.empty() && (p[0] == ' ' || p[0] == '"')) p.erase(0, 1);
    if (p.rfind(".\\", 0) == 0 || p.rfind("./", 0) == 0) p.erase(0, 2);
    if (p.empty() || p[0] != '/') p = ResolveProgramPath(p);
    path = p.substr(0, 1024);
  }
  // The pads must be remembered before the header is read, because they are what a later stop
  // restores.
  RememberPads();
  const int status = MovieReadHeader(probe_, path, &probeError_);
  // A failed probe is emptied, which also leaves Valid false, as FormatLoadError needs to reach
  // its status texts. The reason for a failed open stays in probeError_.
  if (status < 0 || !probe_.Valid) ClearProbe();
  return status;
}

// The header goes into a local record, so the question leaves the dialogs' probe as it was.
bool Movie::FileHoldsMovie(const std::string& path) {
  RememberPads();
  MovieRecord m;
  MovieInit(m);
  return MovieReadHeader(m, path) == 0;
}

std::string Movie::FormatLoadError(int status, const std::string& path, const std::string& first16) const {
  char text[2048];
  // A valid probe means that the header was read, so the start state is what failed.
  // TakeFileForPlayback relies on this when it passes status 0.
  if (probe_.Valid) return "ERROR: Problem loading savestate.";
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
                  probeError_.empty() ? "unknown error" : probeError_.c_str());
  else
    std::snprintf(text, sizeof text, "ERROR: File \"%s\" not loaded (reason unknown).", path.c_str());
  return text;
}

std::string Movie::ProbeError(int status, const std::string& path) const {
  return FormatLoadError(status, path, FirstBytes(path));
}

MovieStateCheck Movie::ProbeReadState(const std::string& stateName) {
  MovieReadStateFrame(probe_, stateName);
  if (!probe_.HasState) return MovieStateCheck::kInvalid;
  // A state exactly at the end is accepted: with a Length of 100, frame 100 is valid and frame 101
  // is not. Dropping HasState keeps AcceptProbe from starting at a refused state.
  if (probe_.StateFrame > probe_.Length) {
    probe_.HasState = false;
    return MovieStateCheck::kAfterEnd;
  }
  return MovieStateCheck::kValid;
}

void Movie::ProbeDefaultReadOnly() {
  // Only mode 0 is raised to 1, so a forced read-only probe (2) keeps its mode.
  if (probe_.Valid && MovieDefaultReadOnly && probe_.ReadOnly == 0) probe_.ReadOnly = 1;
}

std::string MovieFolderFile(const std::string& name) {
  // An empty setting is the program's folder, as "./" is.
  std::string folder = ResolveProgramPath(MoviePath.empty() ? std::string("./") : MoviePath);
  if (!folder.empty()) {
    // "./", "movies/./" and "a/../" are spellings of a folder, not parts of
    // the name shown to the user.
    folder = std::filesystem::path(folder).lexically_normal().string();
    // A folder that normalizes to "." adds nothing, so name is returned alone. Otherwise a
    // separator is added only when there is none: "movies/../saves" gives "saves/" before name.
    // The normalizing works on the text only and does not follow links.
    if (folder == ".")
      folder.clear();
    else if (folder.back() != '/')
      folder += '/';
  }
  return folder + name;
}

// ---- Taking a movie ------------------------------------------------------------------

bool Movie::AcceptForPlayback() {
  if (!probe_.Valid) return false;
  // The old movie must be stopped before the copy. Stop completes its file from record_ and
  // restores the earlier pad types, which would undo the ones set below if it came later.
  if (record_.Status != kMovieNone || record_.File) Stop();
  MovieCopy(probe_, record_, true);
  if (WriteProtected(record_.Name)) record_.ReadOnly = 2;
  ControllerPortBlockRecord& c = ControllerPortBlock;
  // The ports follow the header, so that the recorded input meets the same pads. Bit 0x10 is set
  // on port 1 for three players and cleared otherwise, and port 2 never keeps it. A pad type in
  // the header other than 3 or 6 leaves bit 0 of its port alone.
  if (record_.ThreePlayers) {
    c.Port1.PadType |= 0x10;
    c.Pads[0].PadType = 0;
    c.Pads[1].PadType = 0;
  } else {
    c.Port1.PadType &= ~0x10u;
  }
  c.Port2.PadType &= ~0x10u;
  if (record_.Pad1Type == 3) c.Port1.PadType &= ~1u;
  if (record_.Pad1Type == 6) c.Port1.PadType |= 1;
  if (record_.Pad2Type == 3) c.Port2.PadType &= ~1u;
  if (record_.Pad2Type == 6) c.Port2.PadType |= 1;
  // Every frame in the file counts as recorded for each player, so a later ResumeRecording starts
  // from the full length.
  for (uint32_t& m : trackMarks_) m = record_.Length;
  // The table is rebuilt only after the last change to the pad types, which it would otherwise
  // miss.
  BuildMultitapTable();
  record_.Status = kMoviePlaying;
  return true;
}

bool Movie::AcceptProbe() {
  // A movie that starts from a state plays from the state the dialog chose.
  if (probe_.FromState && probe_.HasState) probe_.StartsFromState = true;
  return AcceptForPlayback();
}

bool Movie::AcceptProbeForResume() {
  if (!probe_.Valid) return false;
  if (record_.Status != kMovieNone || record_.File) Stop();
  // Resuming goes on from the chosen state, so the record is marked as starting from a state
  // whatever its header said.
  probe_.StartsFromState = true;
  MovieCopy(probe_, record_, true);
  for (uint32_t& m : trackMarks_) m = record_.Length;
  record_.Status = kMovieRecording;
  return true;
}

std::string Movie::TakeFileForPlayback(const std::string& path) {
  std::string p = path;
  MovieInit(probe_);
  const int status = ProbeForDialog(p);
  if (status != 0) return ProbeError(status, p);
  if (probe_.StartsFromState) {
    // The start state recorded beside the movie by Record New record_.
    MovieReadStateFrame(probe_, MovieFolderFile(RomName + "[KMV].kst"));
    // Status 0 with a probe that is still valid selects the savestate message in FormatLoadError.
    if (!probe_.HasState || probe_.StateFrame > probe_.Length) return FormatLoadError(0, p, "");
    probe_.FromState = true;
  }
  if (MovieDefaultReadOnly && probe_.ReadOnly == 0) probe_.ReadOnly = 1;
  AcceptForPlayback();
  return "";
}

void Movie::KeepRecordingHeader() {
  if (record_.Status == kMovieRecording) MovieWriteHeader(record_);
}

void Movie::SetUpRecording(const std::string& name, const std::string& author, bool threePlayers, bool fromNow) {
  // The open movie has to be stopped while record_ still describes it, since MovieInit then wipes
  // the record.
  if (record_.File) Stop();
  MovieInit(record_);
  record_.ReadOnly = 0;
  record_.RecordedSinceOpen = false;
  record_.Version = 17;
  record_.Name = name.substr(0, 512);
  std::snprintf(record_.Description, sizeof record_.Description, "%s", author.substr(0, 40).c_str());
  // The text is exactly 16 characters long, so the copy fills 16 bytes and leaves out the
  // terminating zero.
  std::memcpy(record_.Signature, "Kivo Movie TESTA", 16);
  record_.Pad1Type = PortPadType(ControllerPortBlock.Port1);
  record_.Pad2Type = PortPadType(ControllerPortBlock.Port2);
  record_.ThreePlayers = threePlayers;
  record_.StartsFromState = fromNow;
  record_.Status = kMovieRecording;
}

MovieRecordStart Movie::BeginRecording(void (*counterReset)()) {
  const bool fromNow = record_.StartsFromState;
  if (fromNow) {
    // The counters are cleared before the state is saved, so the start state is taken with them
    // already reset. A failed save returns here, before the old movie file has been touched.
    counterReset();
    std::string state = RomName + "[KMV].kst";
    record_.StateName = MovieFolderFile(state);
    if (!StateSaveFile(record_.StateName)) {
      record_.Status = kMovieNone;
      return MovieRecordStart::kRefused;
    }
  }
  // A movie about to be replaced is kept as its backup. The new file is
  // written whole first; only then does the old one move to the backup's
  // name, and the new one take its place. A start that fails puts the old
  // movie back under its own name (and a full or read-only folder never
  // moves it at all).
  const std::string backup = MovieBackupName(record_.Name);
  // This records whether the old file really went to the backup's name. putBack renames only in
  // that case, so an older backup is never put over a movie that did not move.
  bool moved = false;
  auto keepOld = [&](std::string*) {
    struct stat st {};
    // With no old file under the name there is nothing to keep, and the new file may take its
    // place. A failed rename answers false instead.
    if (::stat(record_.Name.c_str(), &st) != 0) return true;
    moved = std::rename(record_.Name.c_str(), backup.c_str()) == 0;
    return moved;
  };
  auto putBack = [&] {
    if (moved) std::rename(backup.c_str(), record_.Name.c_str());
  };
  if (!MovieCreateFile(record_, keepOld)) {
    putBack();
    // The folder keeps its separator: "/m/a.kmv" gives "/m/". A name without a separator gives an
    // empty folder, because npos + 1 wraps to 0.
    std::string folder = record_.Name.substr(0, record_.Name.find_last_of("/\\") + 1);
    MovieEvents.Warning("Invalid path: " + folder, "Error", kMbIconError);
    record_.Status = kMovieNone;
    return MovieRecordStart::kRefused;
  }
  record_.Valid = true;
  // The status is held across MovieOpenFile and put back after it, so the movie is recording
  // whatever the open does to the record.
  const int status = record_.Status;
  if (!MovieOpenFile(record_)) {
    putBack();
    record_.Status = kMovieNone;
    return MovieRecordStart::kFileError;
  }
  record_.Status = status;
  counterReset();
  record_.Rerecords = 0;
  record_.Length = 0;
  for (uint32_t& m : trackMarks_) m = 0;
  resumePending_ = false;
  if (fromNow) return MovieRecordStart::kFromNow;
  {
    // The guard lives only in this block, so Lua scripts are kept through the restart and no
    // longer.
    LuaKeepScriptsAcrossGameChange keep;
    RestartGame();
  }
  // Sram is cleared after the restart, so nothing the restart left there reaches the first
  // recorded frame. The counters are reset once more below for the same reason.
  std::memset(Sram, 0, kSramSize);
  if (SystemFlags.CdStarted) BramFormat();
  counterReset();
  return MovieRecordStart::kFromStart;
}

// ---- The open movie --------------------------------------------------------------------

void Movie::MakeEditable() {
  if (record_.ReadOnly != 2) record_.ReadOnly = 0;
}

void Movie::ToggleReadOnly() {
  if (record_.File) {
    // Permission is checked only on the way from read-only to editable, and against Path, the file
    // actually opened. A forced mode 2 can therefore become 0 once the file is writable.
    if (record_.ReadOnly && WriteProtected(record_.Path)) {
      ShowMessage("Can't toggle read-only; write permission denied.");
    } else {
      record_.ReadOnly = record_.ReadOnly ? 0 : 1;
      ShowMessage(record_.ReadOnly ? "Movie is now read-only." : "Movie is now editable.");
    }
  } else {
    ShowMessage("Can't toggle read-only; no movie is active.");
  }
  MovieEvents.StatusChanged();
}

MovieResume Movie::ResumeRecording() {
  if (record_.Status != kMoviePlaying) return MovieResume::kNotPlaying;
  if (record_.ReadOnly) return MovieResume::kReadOnly;
  // A failed backup has already stopped the movie, so nothing in the record may be changed after
  // it.
  if (AutoBackupEnabled && !Backup()) return MovieResume::kStopped;
  ++record_.Rerecords;
  record_.Status = kMovieRecording;
  // Resuming inside the movie does not shorten it: a largest mark of 5000 with FrameCount at 1200
  // gives 5000, while FrameCount at 5200 gives 5200.
  record_.Length = std::max(LargestMark(), FrameCount);
  return MovieResume::kResumed;
}

void Movie::StopAndForget() {
  Stop();
  // Stop keeps the last status in the record, so it has to be cleared afterwards.
  record_.Status = kMovieNone;
}

void Movie::AtHardReset(int autoClose) {
  // Auto close comes first. Without it, only a read-only recording movie changes, going back to
  // playing; an editable one goes on recording.
  if (record_.File && autoClose) {
    StopAndForget();
  } else if (record_.Status == kMovieRecording && record_.ReadOnly) {
    record_.Status = kMoviePlaying;
  }
}

void Movie::WatchFromBeginning() {
  if (!SystemFlags.LoadedGame || !record_.File) return;
  // CloseFile leaves the record in place, unlike Stop, so StartPlayback still knows which movie to
  // start.
  CloseFile();
  record_.Status = kMoviePlaying;
  for (uint32_t& m : trackMarks_) m = record_.Length;
  StartPlayback();
}

void Movie::ReplayFromStart() {
  CloseFile();
  record_.Status = kMoviePlaying;
  StartPlayback();
}

int Movie::TrackCommand(int id) {
  const int all = record_.ThreePlayers ? 7 : 3;
  if (id == ID_TRACKS_ALL) {
    ShowMessage("Recording all tracks");
    trackFlags_ = 7;
  } else if (id == ID_PREVIOUS_TRACK || id == ID_NEXT_TRACK) {
    int m = trackFlags_ & all;
    // The selection goes round through single players and all of them. Next with three players
    // gives 7, 1, 2, 4, and then 8 & 7 = 0, which becomes 7 again; with two it gives 3, 1, 2, 3.
    // Previous runs the other way.
    if (id == ID_NEXT_TRACK) m = m == all ? 1 : (m << 1) & all;
    else m = m == all ? (record_.ThreePlayers ? 4 : 2) : m >> 1;
    if (m == 0) m = all;
    trackFlags_ = m;
    ShowMessage(m == all ? std::string("Recording all players.")
                         : "Recording player " + std::to_string(std::min(m, 3)) + ".");
    return 0;
  } else {
    // The command ids of the players must lie 1, 2 and 4 above ID_TRACKS_ALL, since the distance
    // is used as the player's bit. Bit 4 is shown as player 3 through the min.
    const int bit = id - ID_TRACKS_ALL;
    trackFlags_ ^= bit;
    ShowMessage("Recording player " + std::to_string(std::min(bit, 3)) + " " +
                ((trackFlags_ & bit) ? "start" : "end") + "ed");
  }
  // A two-player movie has no third track, so the 7 set by the all command becomes 3.
  if (!record_.ThreePlayers) trackFlags_ &= 3;
  MovieEvents.StatusChanged();
  return 0;
}

// ---- Splices ------------------------------------------------------------------------

bool Movie::SpliceStart(uint32_t frame) {
  if (!record_.File) return false;
  // The prefix must stay "KMtmp", the only one MovieDeleteSpliceTempFile accepts. mkstemp writes
  // the final name over the X's, which is why it gets a writable, zero-terminated copy.
  char name[] = "KMtmpXXXXXX";
  std::string pattern = ResolveProgramPath(name);
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back(0);
  int fd = ::mkstemp(buf.data());
  if (fd < 0) {
    MovieEvents.Warning("Error creating temporary file!", "Operation canceled", kMbIconWarning);
    return false;
  }
  // The tail from frame F's record to the end. The recorder's length counts
  // the frames written, so the tail goes back right after the last of them.
  // The splice starts only once the tail and the backup are both written
  // whole.
  const std::vector<uint8_t> tail = record_.File.ReadFrom(frame);
  int error = 0;
  // write may take only part of the data, so the loop goes on from where it stopped. An
  // interrupted call is repeated, and a call that writes nothing counts as a full disk, so the
  // loop cannot spin.
  for (size_t at = 0; at < tail.size() && error == 0;) {
    const ssize_t n = ::write(fd, tail.data() + at, tail.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) error = n < 0 ? errno : ENOSPC;
    else at += static_cast<size_t>(n);
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  // The file is closed even after an error, but the first error is the one reported.
  if (::close(fd) != 0 && error == 0) error = errno;
  const std::string backup = MovieBackupName(record_.Name, "spl");
  std::string why;
  if (error != 0) why = std::string("cannot write ") + buf.data() + ": " + SystemReason(error);
  else if (!WriteCopy(backup, &why)) why = "cannot write " + backup + ": " + why;
  if (!why.empty()) {
    ::unlink(buf.data());
    MovieEvents.Warning("Splice not started: " + why, "Operation canceled", kMbIconWarning);
    return false;
  }
  // The splice keys change only from here on, so a start that failed above leaves them as they
  // were.
  splice_.TempName = buf.data();
  splice_.Frame = static_cast<int>(frame);
  ShowMessage(backup);
  ShowMessage("Rerecording to frame #" + std::to_string(frame));
  splice_.Movie = record_.Name;
  // An archive member's name holds a '|', which is replaced in the stored key: "a.zip|b.kmv" is
  // kept as "a.zip_b.kmv".
  for (char& c : splice_.Movie)
    if (c == '|') c = '_';
  SaveSpliceKeys();
  MovieEvents.StatusChanged();
  return true;
}

void Movie::SpliceFinish() {
  std::FILE* t = std::fopen(splice_.TempName.c_str(), "rb");
  if (!t) {
    MovieEvents.Warning("Error opening temporary file", "ERROR", kMbIconWarning);
    return;
  }
  std::vector<uint8_t> tail;
  uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, t)) > 0) tail.insert(tail.end(), chunk, chunk + n);
  std::fclose(t);
  if (record_.File) {
    // The spliced movie is built whole beside the old one, then replaces it.
    const uint64_t keep = std::min<uint64_t>(record_.Length, FileFrames());
    record_.Length = static_cast<uint32_t>(keep);
    // The header is written before the bytes are read back, so the copy built below carries the
    // shortened length's header.
    MovieWriteHeader(record_);
    std::vector<uint8_t> bytes;
    const bool whole = record_.File.ReadBytes(keep, bytes);
    // After a failed read the buffer is cut to what the file can hold, so no padding beyond its
    // size lands before the tail.
    if (!whole) bytes.resize(std::min<uint64_t>(bytes.size(), record_.File.Size()));
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    std::string why;
    if (!WriteFileAtomically(record_.Path, bytes.data(), bytes.size(), &why)) {
      // Nothing is lost: the movie file stays, and so do the splice and its
      // temporary file of the tail, to be finished again.
      ShowMessage("Movie not spliced: cannot write " + record_.Path + ": " + why, 4000);
      return;
    }
    bool writable = false;
    // The atomic write puts a new file under the name, so the movie has to be opened again to read
    // the spliced one.
    record_.File.Open(record_.Path, writable);
    ShowMessage(record_.Status == kMovieRecording ? "Movie successfully spliced. Resuming playback from now."
                                                : "Movie successfully spliced.");
    record_.Status = kMoviePlaying;
    // The length is derived from the bytes, at three per frame: 1200 kept frames and a tail of
    // 6000 bytes make (3600 + 6000) / 3 = 3200 frames.
    record_.Length = static_cast<uint32_t>(bytes.size() >= kMovieHeaderSize ? (bytes.size() - kMovieHeaderSize) / 3 : 0);
  }
  splice_.Frame = 0;
  splice_.Movie.clear();
  std::remove(splice_.TempName.c_str());
  splice_.TempName.clear();
  SaveSpliceKeys();
  MovieEvents.StatusChanged();
}

void MovieDeleteSpliceTempFile(const std::string& name) {
  if (name.empty()) return;
  std::string file = FilePart(name);
  if (file.rfind("KMtmp", 0) != 0) return;
  std::string folder = name.substr(0, name.size() - file.size());
  std::string resolvedFolder = ResolveProgramPath(folder.empty() ? std::string(".") : folder);
  char a[4096], b[4096];
  // Both folders are resolved before they are compared, so links and ".." cannot make one folder
  // look like two. When either cannot be resolved, nothing is deleted.
  if (!realpath(resolvedFolder.c_str(), a) || !realpath(ProgramFolder.empty() ? "." : ProgramFolder.c_str(), b)) return;
  if (std::strcmp(a, b) != 0) return;
  std::string path = std::string(b) + "/" + file;
  struct stat st {};
  // lstat looks at the entry itself, so a symbolic link with a fitting name is left alone, as is a
  // folder.
  if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
}

bool MovieRestoreSpliceBackup(const std::string& movie, std::string* why) {
  // Clearing why first lets the caller tell the failures apart: it stays empty for a wrong name or
  // an unusable backup and is filled only when the write fails.
  if (why) why->clear();
  if (!EndsWithNoCase(movie, ".kmv")) return false;
  // The last three letters are replaced and the dot stays: "run.kmv" gives "run.spl.kmv".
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
