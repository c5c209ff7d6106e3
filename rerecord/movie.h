// Input movies: the movie record (what its .kmv header says, from
// rerecord/movie_file.h, and the run of it), and the movie itself: one
// object that owns the record, its file, the track marks, the end of
// playback turning into recording, the dialogs' probe and the input splice,
// and plays and records frame by frame. What happens to it that the user
// must see, it tells the shell through MovieEvents.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/shell_links.h"  // MovieStatusKind
#include "rerecord/movie_file.h"

// A movie record: its header, and its run (status, read-only mode, length,
// the file it was opened under and the start state the dialogs chose). The
// movie's own record and the dialogs' probe are two of them.
struct MovieRecord : MovieHeader {
  int Status = 0;          // kMovieNone .. kMovieFinished
  MovieFile File;
  int ReadOnly = 0;        // 0 editable, 1 read-only, 2 forced (the file cannot be written)
  uint32_t Length = 0;     // frames
  std::string Name;        // as opened (an archive member: "archive|member")
  bool FromState = false;  // the start-state choice of the dialog
  std::string StateName;
  uint32_t StateFrame = 0;
  int LastStatus = 0;
  bool Valid = false;
  bool HasState = false;
  bool ClearSram = true;
  bool RecordedSinceOpen = false;
  // The file ends inside a frame: it was cut short after Length whole frames
  // (the recorder writes whole frames only).
  bool CutShort = false;
  std::string Path;  // the file actually opened
};

// ---- A record and its file ------------------------------------------------------

void MovieInit(MovieRecord& m);
// 0 read, -1 cannot be opened (why, when given, says why), -2 shorter than
// 64 bytes, -3 wrong signature, -4 damaged (the frames do not fit the file,
// or an impossible length); the header, the length and the cut mark go
// into m.
int MovieReadHeader(MovieRecord& m, const std::string& name, std::string* why = nullptr);
// Parses a header from bytes (the file's size given): the same results.
int MovieParseHeader(MovieRecord& m, const uint8_t* head, uint64_t fileSize);
// The header of m, with the pads as the ports stand and its options, over
// the open file's header; false with the system's reason when it cannot be
// written.
bool MovieWriteHeader(MovieRecord& m, std::string* why = nullptr);
bool MovieOpenFile(MovieRecord& m);
// Copies a record into another, keeping the target's file; the movie's own
// record also takes the options (MovieApplyOptions).
void MovieCopy(const MovieRecord& from, MovieRecord& to, bool global);
void MovieStoreOptions(MovieRecord& m);
void MovieApplyOptions(MovieRecord& m);
void MovieReadStateFrame(MovieRecord& m, const std::string& stateName);
// A new movie file holding m's header alone, written atomically under m's
// name; false when it cannot be written. beforeReplace (when given) runs
// just before the new file takes the name (see WriteFileAtomically).
bool MovieCreateFile(const MovieRecord& m, const std::function<bool(std::string* why)>& beforeReplace = nullptr);

// Frame bytes from the pads and back.
void MoviePackFrame(bool threePlayers, uint8_t out[3]);
void MovieUnpackFrame(bool threePlayers, const uint8_t in[3]);

// The message "... %d min %2.2f s" of a movie start.
std::string MovieStartMessage(bool fromState, uint32_t length, uint32_t rerecords, bool pal);
// What a movie whose file was cut short says of it: the whole frames that
// play and the frame the file ends in.
std::string MovieCutShortText(uint32_t length);

// ---- What the movie tells the shell -----------------------------------------------

// Each entry is named for what happened to the movie; the shell
// (frontend/shell_links.cpp) fills them in and shows it. An entry left as it
// starts does nothing (a question answers no).
struct MovieEventTable {
  // The status changed in a way the menu shows (its next rebuild shows it).
  void (*StatusChanged)() = [] {};
  // A movie started, playing or recording from its start state; message
  // says how ("Playing from reset. ...").
  void (*Started)(const std::string& message) = [](const std::string&) {};
  // Playback passed the movie's last frame and the movie finished.
  void (*Ended)() = [] {};
  // The same, for a movie whose file ends inside frame wholeFrames + 1.
  void (*EndedCutShort)(uint32_t wholeFrames) = [](uint32_t) {};
  // Playback reached the end of a read-only movie that may record on: true
  // resumes recording (the user's answer).
  bool (*ResumeAsked)() = [] { return false; };
  // Playback reached the end and the game paused: the next frame records.
  void (*RecordingWillResume)() = [] {};
  // The first frame past the end was recorded, one more rerecord counted.
  void (*RecordingResumed)() = [] {};
  // The movie's file was gone when a frame was to be played (kMoviePlaying)
  // or recorded (kMovieRecording); the movie then has no status.
  void (*FileMissing)(int status) = [](int) {};
  // Recording reached the longest movie there can be: it finished.
  void (*LengthLimitReached)() = [] {};
  // The backup copy of the movie is written under name.
  void (*BackupWriting)(const std::string& name) = [](const std::string&) {};
  // Writing file (the movie or a copy of it) failed for why: the recording
  // stopped (stopped), or the closed movie kept its frames without its last
  // header or cut.
  void (*WriteFailed)(const std::string& file, const std::string& why, bool stopped) =
      [](const std::string&, const std::string&, bool) {};
  // A start, a state load or a splice met what the user must be warned of
  // (a box with caption and its icon flags).
  void (*Warning)(const std::string& text, const std::string& caption, int icon) =
      [](const std::string&, const std::string&, int) {};
};
extern MovieEventTable MovieEvents;

// ---- The movie -------------------------------------------------------------------

// The probe's start state: read from a state file and checked against the
// movie's length.
enum class MovieStateCheck { kValid, kAfterEnd, kInvalid };
enum class MovieRecordStart { kRefused, kFileError, kFromNow, kFromStart };
// kStopped: the backup copy could not be written and the movie stopped
// (which was said).
enum class MovieResume { kNotPlaying, kReadOnly, kResumed, kStopped };

// The input splice in progress, kept in the configuration ("SpliceMovie",
// "SpliceFrame", "TempFile"): the movie, the frame the rerecording runs
// to, and the temporary file of the tail.
struct MovieSplice {
  std::string Movie;
  int Frame = 0;
  std::string TempName;
};

class Movie {
 public:
  // ---- The open movie ----
  int Status() const { return record_.Status; }
  const MovieRecord& Record() const { return record_; }
  // The name the open file was opened under; empty when no file is open.
  const std::string& FileName() const;
  bool FileOpen() const { return record_.File.IsOpen(); }
  bool Active() const { return record_.File || record_.Status != kMovieNone; }
  bool ThreePlayers() const { return record_.ThreePlayers; }
  uint32_t Length() const { return record_.Length; }
  bool RecordedSinceOpen() const { return record_.RecordedSinceOpen; }
  // The open movie's file ends inside a frame (MovieCutShortText says what).
  bool CutShort() const { return record_.File && record_.CutShort; }
  uint32_t RerecordCount() const { return record_.Rerecords; }
  void SetRerecordCount(uint32_t n) { record_.Rerecords = n; }
  // One more rerecord (a step back of the frame search while recording).
  void CountRerecord() { ++record_.Rerecords; }
  int ReadOnlyMode() const { return record_.ReadOnly; }
  void SetReadOnlyMode(int mode) { record_.ReadOnly = mode; }
  // The command line's "-readwrite".
  void MakeEditable();
  // The read-only switch, with its message.
  void ToggleReadOnly();
  // Frames actually in the open movie's file, and frame n of it (false
  // beyond the file).
  uint64_t FileFrames() const { return record_.File.Frames(); }
  bool ReadFrame(uint32_t n, uint8_t out[3]) const { return record_.File.ReadFrame(n, out); }
  // Counted players: 3 in a three-player movie, else 2; the mask of them.
  int CountedMask() const { return record_.ThreePlayers ? 7 : 3; }
  // Bit 0 player 1, bit 1 player 2, bit 2 player 3: the players recorded
  // (the others replay from the movie while it records).
  int TrackFlags() const { return trackFlags_; }
  void SetTrackFlags(int flags) { trackFlags_ = flags; }
  // The track commands (all, one player, previous, next).
  int TrackCommand(int id);

  // ---- Frame by frame (the input step) ----
  // Sets the pads from the playing movie; true when they came from it (the
  // input step's callbacks follow), false when the frame was recorded
  // instead or the movie could not play.
  bool PlayFrame();
  // Records the pads into frame FrameCount.
  void RecordFrame();

  // ---- Starting and stopping ----
  // Begins the movie the dialogs took (its status playing or recording).
  void StartPlayback();
  // Closes the movie (its file completed), forgets it keeping its last
  // status, and restores the pad types of before its header was read.
  void Stop();
  // Stops the movie and leaves no status.
  void StopAndForget();
  // A hard reset: "Movie Auto Close" stops the movie, a read-only recording
  // movie plays on.
  void AtHardReset(int autoClose);
  // The movie again from its start (Watch From Beginning needs a game).
  void WatchFromBeginning();
  void ReplayFromStart();
  MovieResume ResumeRecording();
  // The length becomes FrameCount, the file rewritten to it.
  void TruncateToFrame();
  // Writes the open movie (header and Length frames) to name, atomically;
  // false with why (when given) set to the reason.
  bool WriteCopy(const std::string& name, std::string* why = nullptr);
  // The backup copy of the open movie under its ".bak.kmv" name; when it
  // cannot be written the movie stops, as at any failed write (false).
  bool Backup();
  // A write of the open movie's file, or of a copy of it, has failed: the
  // movie stops (its file kept as the last whole movie it held, the frames
  // and header that were written), and the shell is told (WriteFailed).
  void StopAfterFailedWrite(const std::string& file, const std::string& why);
  // Installs the movie's part of loading and saving states.
  void InstallStateLink();

  // ---- What the dialogs and the command line ask ----
  // The probe: a second record that only inspects a file for the dialogs,
  // which read it and change it through the calls below.
  const MovieRecord& Probe() const { return probe_; }
  void ProbeReset();
  // Makes a relative path absolute against the program folder and reads the
  // header into the probe; the header status (0, -1, -2, -3, -4).
  int ProbeForDialog(std::string& path);
  // Whether a movie header can be read from path (Record New Movie's
  // warning that the file exists).
  bool FileHoldsMovie(const std::string& path);
  // The message for a probe that cannot be played (first16: the file's
  // first bytes), and the same with the bytes read from path.
  std::string FormatLoadError(int status, const std::string& path, const std::string& first16) const;
  std::string ProbeError(int status, const std::string& path) const;
  MovieStateCheck ProbeReadState(const std::string& stateName);
  void ProbeChooseStart(bool fromSavestate) { probe_.FromState = fromSavestate; }
  void ProbeToggleReadOnly() { probe_.ReadOnly = probe_.ReadOnly == 0 ? 1 : 0; }
  void ProbeToggleClearSram() { probe_.ClearSram = !probe_.ClearSram; }
  // "Movie Default Read Only" makes a valid editable probe read-only.
  void ProbeDefaultReadOnly();
  // The probe becomes the movie, playing (the pads follow its header); false
  // when the probe is not valid. AcceptProbe first takes the start state
  // the dialog chose; ...ForResume makes it record from its state.
  bool AcceptForPlayback();
  bool AcceptProbe();
  bool AcceptProbeForResume();
  // The movie at path, checked and taken for playback (a movie from a state
  // needs its "[KMV].kst" state): "" or the loader's message.
  std::string TakeFileForPlayback(const std::string& path);
  // A recording movie writes its header before another one is chosen.
  void KeepRecordingHeader();
  // A start given up (cancelled): no movie status.
  void CancelStart() { record_.Status = kMovieNone; }
  // Record New Movie: the record set up from the dialog's answers, then its
  // file made and the recording started (from now with a start state, or
  // from a restart). counterReset clears the frame counters.
  void SetUpRecording(const std::string& name, const std::string& author, bool threePlayers, bool fromNow);
  MovieRecordStart BeginRecording(void (*counterReset)());

  // ---- The input splice ----
  const MovieSplice& Splice() const { return splice_; }
  // The configuration's keys of the splice, read and written in place.
  MovieSplice& SpliceKeys() { return splice_; }
  // The tail from frame F kept aside (false when no temporary file can be
  // made), then put back after the rerecorded part.
  bool SpliceStart(uint32_t frame);
  void SpliceFinish();

 private:
  bool WriteFrame(uint32_t n, const uint8_t b[3]);
  void TellEnded();
  uint32_t LargestMark() const;
  bool EveryTrackRecords() const;
  std::string CloseAndForget();
  // 0 when no file was open; why (when given) is set to the reason when the
  // header or the cut to the movie's length could not be written.
  int CloseFile(std::string* why = nullptr);
  void RestartGame();
  void RememberPads();
  void RestorePads();
  void ClearProbe();
  void SaveSpliceKeys() const;
  // The state files' side (InstallStateLink).
  bool StateReadFrames(uint32_t count, uint8_t* out);
  void StateWriteFrames(uint32_t count, const uint8_t* in);
  void StateBeforeLoad();
  int StateAfterLoad(uint32_t frame, const uint8_t* trailer, uint32_t trailerFrames, bool hasTrailer);

  MovieRecord record_;
  MovieRecord probe_;
  // Why the probe's last header read could not open its file.
  std::string probeError_;
  int trackFlags_ = 7;
  // The furthest frame recorded, per player.
  uint32_t trackMarks_[3] = {};
  // Playback reached the end of an editable movie: the next frame records
  // and counts a rerecord.
  bool resumePending_ = false;
  // The pad types as the ports stood when a header was read, restored by a
  // stop.
  struct SavedPads {
    uint32_t Port1 = 0, Port2 = 0, Pad1B = 0, Pad1C = 0;
    bool Set = false;
  } savedPads_;
  MovieSplice splice_;
};

// The one movie.
extern Movie TheMovie;

// ---- Files beside a movie ------------------------------------------------------

// name in the "Movie path" folder (taken against the program folder), the
// folder written plainly: no "./" or ".." parts, one separator before name.
std::string MovieFolderFile(const std::string& name);
// A splice session given up: the movie is put back from its ".spl.kmv"
// backup, through the one writer, and the backup deleted. The backup must
// be a movie file and the target a ".kmv" name, so that the file cannot
// steer other files. False when the backup cannot be read (why empty) or
// the movie cannot be written (why says which file and the system's
// reason; the movie and its backup then stay as they were).
bool MovieRestoreSpliceBackup(const std::string& movie, std::string* why = nullptr);
// Only the splice's own temporary file may be deleted: a "KMtmp" file
// directly in the program folder, whatever a configuration file names.
void MovieDeleteSpliceTempFile(const std::string& name);
