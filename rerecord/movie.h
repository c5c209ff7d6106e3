// Input movies: the movie record (what its .kmv header says, from
// rerecord/movie_file.h, and the run of it), recording and playback frame by
// frame, rerecords, track marks per player, and the movie side of loading
// states.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "rerecord/movie_file.h"

// The movie: its header, and its run (status, read-only mode, length, the
// file it was opened under and the start state the dialogs chose).
struct MovieRecordData : MovieHeader {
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

extern MovieRecordData Movie;
extern int MovieTrackFlags;       // bit 0 player 1, bit 1 player 2, bit 2 player 3
extern uint32_t MovieTrackMarks[3];
extern int MovieResumePending;    // playback reached the end; the next frame records

extern int MovieAutoClose;        // "Movie Auto Close"
extern int AutoBackupEnabled;     // "AutoBackupEnabled"
// Why the last refused open or header read failed.
extern std::string MovieError;

void MovieInit(MovieRecordData& m);
// 0 read, -1 cannot be opened, -2 shorter than 64 bytes, -3 wrong signature,
// -4 damaged (the frames do not fit the file, or an impossible length); the
// header, the length and the cut mark go into m.
int MovieReadHeader(MovieRecordData& m, const std::string& name);
// Parses a header from bytes (the file's size given): the same results.
int MovieParseHeader(MovieRecordData& m, const uint8_t* head, uint64_t fileSize);
// The header of m, with the pads as the ports stand and its options, over
// the open file's header; false with the system's reason when it cannot be
// written.
bool MovieWriteHeader(MovieRecordData& m, std::string* why = nullptr);
bool MovieOpenFile(MovieRecordData& m);
// 0 when no file was open. why (when given) is set to the reason when the
// header or the cut to the movie's length could not be written (the file
// then holds its frames as they were), else cleared.
int MovieCloseFile(MovieRecordData& m, std::string* why = nullptr);
void MovieCopy(const MovieRecordData& from, MovieRecordData& to, bool global);
void MovieStoreOptions(MovieRecordData& m);
void MovieApplyOptions(MovieRecordData& m);
void MovieReadStateFrame(MovieRecordData& m, const std::string& stateName);

// Frame bytes from the pads and back.
void MoviePackFrame(bool threePlayers, uint8_t out[3]);
void MovieUnpackFrame(bool threePlayers, const uint8_t in[3]);

void StartMoviePlayback();
void MovieStop();
void MovieTruncateToFrame();
// Writes the open movie (header and Length frames) to name, atomically;
// false with why (when given) set to the reason.
bool MovieWriteCopy(const std::string& name, std::string* why = nullptr);
// The backup copy of the open movie under its ".bak.kmv" name; when it
// cannot be written the movie stops, as at any failed write (false).
bool MovieBackup();
// A write of the open movie's file, or of a copy of it, has failed: the
// movie stops (its file kept as the last whole movie it held, the frames
// and header that were written), and a box and the on-screen message say
// "Movie recording stopped: cannot write FILE: REASON".
void MovieStopAfterFailedWrite(const std::string& file, const std::string& why);
// Frames actually in the open movie's file.
uint64_t MovieFileFrames();
// Reads frame n (false beyond the file).
bool MovieReadFrame(uint32_t n, uint8_t out[3]);
// The message "... %d min %2.2f s" of a movie start.
std::string MovieStartMessage(bool fromState, uint32_t length, uint32_t rerecords, bool pal);
// What a movie whose file was cut short says of it: the whole frames that
// play and the frame the file ends in.
std::string MovieCutShortText(uint32_t length);
// Counted players: 3 in a three-player movie, else 2; the mask of them.
int MovieCountedMask();
// Installs the movie's part of loading and saving states.
void InstallMovieStateLink();
// The warning boxes (a test can answer them): returns the button.
extern int (*MovieMessageBox)(const std::string& text, const std::string& caption, int type);
// Restarts the game for a movie that starts from reset (tests replace it).
extern void (*MovieRestartGame)();

// A new movie file holding m's header alone, written atomically under m's
// name; false when it cannot be written. beforeReplace (when given) runs
// just before the new file takes the name (see WriteFileAtomically).
bool MovieCreateFile(const MovieRecordData& m, const std::function<bool(std::string* why)>& beforeReplace = nullptr);

// ---- What the dialogs, the command line, scripts and commands ask ----------
// (They call these and never reach into the record or its file.)

// The probe: a second record that only inspects a file for the dialogs,
// which read it and change it through the calls below.
extern const MovieRecordData& MovieProbe;
void MovieProbeReset();
// Makes a relative path absolute against the program folder and reads the
// header into the probe; the header status (0, -1, -2, -3, -4).
int MovieProbeForDialog(std::string& path);
// The message for a probe that cannot be played (first16: the file's first
// bytes), and the same with the bytes read from path.
std::string FormatMovieLoadError(int status, const std::string& path, const std::string& first16);
std::string MovieProbeError(int status, const std::string& path);
// The probe's start state: read from a state file and checked against the
// movie's length.
enum class MovieStateCheck { kValid, kAfterEnd, kInvalid };
MovieStateCheck MovieProbeReadState(const std::string& stateName);
void MovieProbeChooseStart(bool fromSavestate);
void MovieProbeToggleReadOnly();
void MovieProbeToggleClearSram();
// "Movie Default Read Only" makes a valid editable probe read-only.
void MovieProbeDefaultReadOnly();
// name in the "Movie path" folder (taken against the program folder), the
// folder written plainly: no "./" or ".." parts, one separator before name.
std::string MovieFolderFile(const std::string& name);

// The probe becomes the movie, playing (the pads follow its header); false
// when the probe is not valid. MovieAcceptProbe first takes the start state
// the dialog chose; ...ForResume makes it record from its state.
bool MovieAcceptForPlayback();
bool MovieAcceptProbe();
bool MovieAcceptProbeForResume();
// The movie at path, checked and taken for playback (a movie from a state
// needs its "[KMV].kst" state): "" or the loader's message.
std::string MovieTakeFileForPlayback(const std::string& path);
// A recording movie writes its header before another one is chosen.
void MovieKeepRecordingHeader();
// A start given up (cancelled): no movie status.
void MovieCancelStart();
// Record New Movie: the record set up from the dialog's answers, then its
// file made and the recording started (from now with a start state, or from
// a restart). counterReset clears the frame counters.
void MovieSetUpRecording(const std::string& name, const std::string& author, bool threePlayers, bool fromNow);
enum class MovieRecordStart { kRefused, kFileError, kFromNow, kFromStart };
MovieRecordStart MovieBeginRecording(void (*counterReset)());
// After the start's message: the menu and the scripts' start callbacks.
void MovieRecordingStarted();

// The open movie.
bool MovieFileOpen();
bool MovieActive();  // a file open or a status other than none
bool MovieThreePlayers();
// The open movie's file ends inside a frame (MovieCutShortText says what).
bool MovieCutShort();
uint32_t MovieRerecordCount();
void MovieSetRerecordCount(uint32_t n);
// One more rerecord (a step back of the frame search while recording).
void MovieCountRerecord();
int MovieReadOnlyMode();
void MovieSetReadOnlyMode(int mode);
// The command line's "-readwrite".
void MovieMakeEditable();
// The read-only switch, with its message.
void MovieToggleReadOnly();
// kStopped: the backup copy could not be written and the movie stopped
// (which was said).
enum class MovieResume { kNotPlaying, kReadOnly, kResumed, kStopped };
MovieResume MovieResumeRecording();
// Stops the movie and leaves no status.
void MovieStopAndForget();
// A hard reset: "Movie Auto Close" stops the movie, a read-only recording
// movie plays on.
void MovieAtHardReset(int autoClose);
// The movie again from its start (Watch From Beginning needs a game).
void WatchMovieFromBeginning();
void MovieReplayFromStart();
// The track commands (all, one player, previous, next).
int MovieTrackCommand(int id);
// The input splice: the tail from frame F kept aside (false when no
// temporary file can be made), then put back after the rerecorded part.
bool SpliceStart(uint32_t frame);
void SpliceFinish();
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
