// The movie dialogs and commands: Play Movie (probe a file, choose start or
// savestate, read-only, resume recording), Record New Movie, the seek and
// splice prompts and the finishing of a splice, and the movie commands of
// the menu. The dialogs are drawn by the platform layer through the hooks
// below; their rules live here so that they run headless.
#pragma once
#include <string>

#include "rerecord/movie.h"

extern MovieRecordData MovieProbe;
extern int PlayMovieCancelled;
extern int RecordMovieCancelled;

// Makes a relative path absolute against the program folder and reads the
// header into the probe; the header status (0, -1, -2, -3, -4).
int MovieProbeForDialog(std::string& path);
// The message for a probe that cannot be played.
std::string FormatMovieLoadError(int status, const std::string& path, const std::string& first16);
void MovieAcceptForPlayback();
void SpliceFinish();
// The splice prompt's OK for frame F: false when the temporary file cannot be
// made (nothing changed).
bool SpliceStart(uint32_t frame);

// What the Play Movie dialog shows, recomputed from its inputs.
struct PlayMovieDialogModel {
  std::string MovieFile, StateFile;
  bool FromSavestate = false;
  int Status = 0;
  // Shown fields.
  std::string Length, Rerecords, Minutes, Seconds, Signature, Notes, Pad1, Pad2, ControllerNote, SavestateNote,
      PlayersNote, Fps, StateFrame, StateNote;
  // A file cut short: which frames play.
  std::string LengthNote;
  bool PlayEnabled = false, ResumeEnabled = false, ClearSramEnabled = true, ShowWarningPicture = false;
};
void PlayMovieDialogInit(PlayMovieDialogModel& d);
void PlayMovieDialogMovieChanged(PlayMovieDialogModel& d);
void PlayMovieDialogStateChanged(PlayMovieDialogModel& d);
// The state box taking the focus: it chooses the savestate start only when
// it names a state or the movie needs one (a movie from power-on stays on
// its start).
void PlayMovieDialogStateFocused(PlayMovieDialogModel& d);
// A file dropped on the dialog: its name becomes the movie file, parsed at once.
void PlayMovieDialogDropped(PlayMovieDialogModel& d, const std::string& path);
void PlayMovieDialogChooseStart(PlayMovieDialogModel& d, bool fromSavestate);
void PlayMovieDialogToggleReadOnly(PlayMovieDialogModel& d);
void PlayMovieDialogToggleClearSram(PlayMovieDialogModel& d);
void PlayMovieDialogPlay();
void PlayMovieDialogResume();

struct RecordMovieDialogModel {
  std::string MovieFile, Author;
  bool ThreePlayers = false, FromNow = false;
  std::string ExistsNote;
};
void RecordMovieDialogInit(RecordMovieDialogModel& d);
// name in the "Movie path" folder (taken against the program folder), the
// folder written plainly: no "./" or ".." parts, one separator before name.
std::string MovieFolderFile(const std::string& name);
void RecordMovieDialogFileChanged(RecordMovieDialogModel& d);
void RecordMovieDialogOk(const RecordMovieDialogModel& d);

// The platform's dialogs; each returns when answered (the cancel flags say
// how). A prompt returns false when cancelled, else the typed text.
extern void (*PlayMovieDialogHook)();
extern void (*RecordMovieDialogHook)();
extern bool (*FramePromptHook)(const std::string& title, const std::string& text1, const std::string& text2,
                               std::string& answer);

void WatchMovieFromBeginning();
// The movie commands; kNotAnAction-like -1000000 for other ids.
int MovieCommand(int id);
// The command line's "-readwrite".
void MovieMakeEditable();
