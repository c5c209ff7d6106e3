// The movie dialogs and commands: Play Movie (probe a file, choose start or
// savestate, read-only, resume recording), Record New Movie, the seek and
// splice prompts, the movie commands of the menu, and what the user sees of
// the movie's events. The dialogs are drawn by the platform layer through
// the hooks below; their rules live here so that they run headless. What
// they do to the movie goes through the movie's interface (rerecord/movie.h).
#pragma once
#include <string>

#include "rerecord/movie.h"

extern int PlayMovieCancelled;
extern int RecordMovieCancelled;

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
void RecordMovieDialogFileChanged(RecordMovieDialogModel& d);
void RecordMovieDialogOk(const RecordMovieDialogModel& d);

// The platform's dialogs; each returns when answered (the cancel flags say
// how). A prompt returns false when cancelled, else the typed text.
extern void (*PlayMovieDialogHook)();
extern void (*RecordMovieDialogHook)();
extern bool (*FramePromptHook)(const std::string& title, const std::string& text1, const std::string& text2,
                               std::string& answer);

// Opens a movie for playback (the Play Movie dialog first unless
// skipChecks): "" on success, "user cancelled", or the loader's message.
std::string PlayMovieFile(const std::string& path, bool skipChecks);
// The movie commands; kNotAnAction-like -1000000 for other ids.
int MovieCommand(int id);

// ---- What the user sees of the movie ----------------------------------------------

// The movie's boxes (a test can answer them): returns the button.
extern int (*MovieMessageBox)(const std::string& text, const std::string& caption, int type);
// The shell's side of MovieEvents: each event shown as the user sees it (a
// message, a box, the menu marked for its rebuild).
void InstallMovieEventViews(MovieEventTable& events);
// The texts of the movie's end: "Movie finished", and the same for a file
// cut short inside frame wholeFrames + 1.
std::string MovieEndedText();
std::string MovieEndedCutShortText(uint32_t wholeFrames);
