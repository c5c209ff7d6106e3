// The movie dialogs' rules and the movie commands.
#include "frontend/movie_dialogs.h"

#include <cstdio>
#include <cstdlib>

#include "core/controller.h"
#include "core/memory.h"
#include "core/rom.h"
#include "core/settings.h"
#include "core/start.h"
#include "core/system.h"
#include "frontend/actions.h"
#include "frontend/config.h"
#include "host/window_proc.h"
#include "host/command_ids.h"
#include "host/host_platform.h"
#include "host/osd.h"
#include "host/pacing.h"
#include "host/run_state.h"
#include "host/shell_links.h"
#include "host/update.h"
#include "lua/lua.h"
#include "rerecord/files.h"
#include "rerecord/rerecord.h"
#include "segacd/cd_image.h"
#include "segacd/segacd.h"

// The dialogs here are plain models: each edit calls one of the PlayMovieDialog or
// RecordMovieDialog functions, which updates the probe that TheMovie holds and recomputes the
// model's texts and enabled flags from it. A command opens its dialog through a hook and reads the
// outcome from a cancel flag, which is 1 beforehand and cleared only on acceptance. The CD
// questions come next, and only then does playback or recording start; a refusal there goes
// through CancelStart. The movie's own events reach the user through the handlers installed at the
// end.
int (*MovieMessageBox)(const std::string&, const std::string&, int) = HostMessageBox;
int PlayMovieCancelled;
int RecordMovieCancelled;
void (*PlayMovieDialogHook)() = nullptr;
void (*RecordMovieDialogHook)() = nullptr;
// Gets the title and two lines of text and fills the last argument with the typed answer; false,
// or no hook at all, counts as no answer.
bool (*FramePromptHook)(const std::string&, const std::string&, const std::string&, std::string&) = nullptr;

namespace {

// Far away from the 0 and 1 that the commands here return, so a caller can tell an id that is not
// handled here from a command that did nothing.
constexpr int kNotMovieCommand = -1000000;

// Gives 3 or 6 buttons from bit 0 of the port's type, the same numbers the movie record uses, so
// the two can be compared directly.
int PortPadType(const ControllerPort& p) { return (p.PadType & 1) ? 6 : 3; }
const char* PadText(int t) { return t == 3 ? "3 BUTTONS" : t == 6 ? "6 BUTTONS" : "UNKNOWN"; }

std::string DefaultMovieName() { return MovieFolderFile(RomName + ".kmv"); }

const MovieRecord& Probe() { return TheMovie.Probe(); }
bool StateIsValidForProbe() { return Probe().HasState; }

// A savestate is needed if the user chose that start or the movie itself starts from one. For a
// movie that starts from a state, a loaded state is not enough: with FromSavestate false,
// needState is still true and Play stays disabled. Reads the probe, so call it after each change
// to the probe or the start choice.
void UpdatePlayEnabled(PlayMovieDialogModel& d) {
  const bool needState = d.FromSavestate || Probe().StartsFromState;
  d.PlayEnabled = Probe().Valid && (!needState || (d.FromSavestate && StateIsValidForProbe()));
  // Resuming needs a writable movie and always a loaded state, even for a movie that does not
  // start from one.
  d.ResumeEnabled = Probe().ReadOnly == 0 && Probe().Valid && d.FromSavestate && StateIsValidForProbe();
  // A valid movie can still be unplayable for want of a savestate; the file's status is then
  // replaced by 0.
  if (!d.PlayEnabled) d.Notes = TheMovie.ProbeError(Probe().Valid ? 0 : d.Status, d.MovieFile);
  else d.Notes = Probe().Description;
}

}  // namespace

// ---- Play Movie ----------------------------------------------------------------

void PlayMovieDialogInit(PlayMovieDialogModel& d) {
  d = PlayMovieDialogModel{};
  TheMovie.ProbeReset();
  d.MovieFile = DefaultMovieName();
  PlayMovieDialogMovieChanged(d);
}

void PlayMovieDialogDropped(PlayMovieDialogModel& d, const std::string& path) {
  // The model keeps the shortened path here; for other edits only the copy handed to the probe is
  // cut.
  d.MovieFile = path.substr(0, 512);
  PlayMovieDialogMovieChanged(d);
}

// Probes the named file and refills every text derived from it. The probe must run first, since
// all that follows reads its record.
void PlayMovieDialogMovieChanged(PlayMovieDialogModel& d) {
  std::string path = d.MovieFile.substr(0, 512);
  d.Status = TheMovie.ProbeForDialog(path);
  const MovieRecord& m = Probe();
  const uint32_t n = m.Length;
  const int fps = m.Pal ? 50 : 60;
  d.Length = std::to_string(n);
  d.Rerecords = std::to_string(m.Rerecords);
  // Whole minutes; the rest goes to Seconds. 10000 frames at 60 per second give 166 / 60 = 2
  // minutes.
  d.Minutes = std::to_string(n / fps / 60);
  char s[64];
  // The modulus is one minute of frames, 50 * 60 or 60 * 60. 10000 frames leave 2800 at 60 per
  // second, shown as 46.6667; for PAL they leave 1000, shown as 20.0000 after 3 minutes.
  std::snprintf(s, sizeof s, "%2.4f", m.Pal ? (n % 3000) / 50.0 : (n % 3600) / 60.0);
  d.Seconds = s;
  d.Signature = m.Signature;
  d.Pad1 = PadText(m.Pad1Type);
  d.Pad2 = PadText(m.Pad2Type);
  d.ShowWarningPicture = false;
  d.ControllerNote.clear();
  // A pad type other than 3 or 6 cannot be applied to a port, so it gets the warning; known types
  // get a note only if they differ from the current ports.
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
  d.LengthNote = m.Valid && m.CutShort ? "Warning: " + MovieCutShortText(m.Length) + "." : "";
  // A state file chosen earlier has to be checked against the new movie. This also selects the
  // savestate start again.
  if (!d.StateFile.empty()) PlayMovieDialogStateChanged(d);
  UpdatePlayEnabled(d);
  // ResumeEnabled depends on the probe's read-only value, so the flags are computed again once the
  // default has been applied.
  TheMovie.ProbeDefaultReadOnly();
  UpdatePlayEnabled(d);
}

// An invalid state leaves the previous StateFrame text in place and changes only the note; the
// savestate start is chosen either way.
void PlayMovieDialogStateChanged(PlayMovieDialogModel& d) {
  const MovieStateCheck check = TheMovie.ProbeReadState(d.StateFile.substr(0, 512));
  if (check != MovieStateCheck::kInvalid) {
    d.StateFrame = std::to_string(Probe().StateFrame);
    d.StateNote = check == MovieStateCheck::kAfterEnd ? "Warning: The savestate is after the end of the movie" : "";
  } else {
    d.StateNote = "Warning: Invalid save state";
  }
  // Any touch of the state box chooses the savestate start.
  PlayMovieDialogChooseStart(d, true);
}

void PlayMovieDialogStateFocused(PlayMovieDialogModel& d) {
  // Merely focusing an empty box leaves the start choice alone, unless the movie starts from a
  // state.
  if (!d.StateFile.empty() || Probe().StartsFromState) PlayMovieDialogStateChanged(d);
}

void PlayMovieDialogChooseStart(PlayMovieDialogModel& d, bool fromSavestate) {
  d.FromSavestate = fromSavestate;
  // The probe must know the choice before UpdatePlayEnabled reads it back.
  TheMovie.ProbeChooseStart(fromSavestate);
  d.ClearSramEnabled = !fromSavestate;
  UpdatePlayEnabled(d);
}

void PlayMovieDialogToggleReadOnly(PlayMovieDialogModel& d) {
  TheMovie.ProbeToggleReadOnly();
  UpdatePlayEnabled(d);
}

void PlayMovieDialogToggleClearSram(PlayMovieDialogModel& d) {
  TheMovie.ProbeToggleClearSram();
  UpdatePlayEnabled(d);
}

void PlayMovieDialogPlay() {
  // If the probe is not accepted the flag stays at 1, and PlayMovieFile reports a cancel.
  if (TheMovie.AcceptProbe()) PlayMovieCancelled = 0;
}

// Shares the flag with Play, so a resume also passes through the CD questions and StartPlayback in
// PlayMovieFile.
void PlayMovieDialogResume() {
  if (TheMovie.AcceptProbeForResume()) PlayMovieCancelled = 0;
}

// ---- Record New Movie -------------------------------------------------------------

void RecordMovieDialogInit(RecordMovieDialogModel& d) {
  d = RecordMovieDialogModel{};
  d.MovieFile = DefaultMovieName();
  TheMovie.ProbeReset();
  RecordMovieCancelled = 1;
  RecordMovieDialogFileChanged(d);
}

void RecordMovieDialogFileChanged(RecordMovieDialogModel& d) {
  // Only a note: it does not stop the user from accepting the dialog.
  d.ExistsNote = TheMovie.FileHoldsMovie(d.MovieFile.substr(0, 512)) ? "Warning: File already exists" : "";
}

void RecordMovieDialogOk(const RecordMovieDialogModel& d) {
  // This only prepares the recording; RecordNewMovie calls BeginRecording after the CD questions.
  TheMovie.SetUpRecording(d.MovieFile, d.Author, d.ThreePlayers, d.FromNow);
  RecordMovieCancelled = 0;
}

// ---- Commands ------------------------------------------------------------------------

namespace {
// The CD system's settings that a movie needs to replay, and the warning
// when the disc's audio tracks are missing: false when the user cancelled.
// Recording and playing warn with their own second line.
bool AskCdDesyncQuestions(bool recording) {
  if (!SystemFlags.CdStarted) return true;
  struct Question {
    // Points at the live setting, so a Yes can switch it on in place.
    int* setting;
    const char* text;
  };
  const Question questions[] = {
      {&PcmEnabled, "Your \"PCM Audio\" option is off!\nThis could cause desyncs.\nWould you like to turn it on now?"},
      {&PerfectSynchro,
       "Your \"Perfect SegaCD CPU Synchro\" option is off!\nThis could cause desyncs.\nWould you like to turn it on "
       "now?"},
  };
  // No moves on with the setting still off, and Cancel gives up the start. A setting turned on by
  // an earlier Yes stays on if a later question is cancelled.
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

// Returns an empty string on success, otherwise the reason. An empty path means asking through the
// dialog; skipChecks leaves out only the CD questions.
std::string PlayMovieFile(const std::string& path, bool skipChecks) {
  if (!SystemFlags.LoadedGame) {
    if (OpenRom("") <= 0) return "user cancelled";
  }
  TheMovie.KeepRecordingHeader();
  if (path.empty()) {
    // Set before the hook runs, so a closed dialog or a hook that is not installed ends as a
    // cancel.
    PlayMovieCancelled = 1;
    if (PlayMovieDialogHook) PlayMovieDialogHook();
    if (PlayMovieCancelled) return "user cancelled";
  } else {
    const std::string why = TheMovie.TakeFileForPlayback(path);
    if (!why.empty()) return why;
    PlayMovieCancelled = 0;
  }
  // The movie has already been accepted at this point, so backing out needs CancelStart and not
  // just a return.
  if (!skipChecks && !AskCdDesyncQuestions(false)) {
    TheMovie.CancelStart();
    return "user cancelled";
  }
  TheMovie.StartPlayback();
  return "";
}

namespace {

int RecordNewMovie() {
  if (!SystemFlags.LoadedGame && OpenRom("") <= 0) return 0;
  RecordMovieCancelled = 1;
  // Raised only around the hook; the returns come after the decrement, so none of them leaves the
  // depth raised.
  ++ModalDialogDepth;
  if (RecordMovieDialogHook) RecordMovieDialogHook();
  --ModalDialogDepth;
  if (RecordMovieCancelled) return 0;
  if (!AskCdDesyncQuestions(true)) {
    TheMovie.CancelStart();
    return 0;
  }
  // A movie keeps the pause it started in: the message says so.
  const std::string paused = EmulationPaused ? "Paused. " : "";
  // Refusal and file error return here, so the notifications below go out only for a recording
  // that began.
  switch (TheMovie.BeginRecording(CounterReset)) {
    case MovieRecordStart::kRefused:
      return 0;
    case MovieRecordStart::kFileError:
      ShowTranslated("File error");
      return 0;
    case MovieRecordStart::kFromNow:
      ShowMessage(paused + ActionText("Recording from now", "Recording from now"));
      break;
    case MovieRecordStart::kFromStart:
      ShowMessage(paused + ActionText("Recording from start", "Recording from start"));
      break;
  }
  ShellLinks.ShownStateChanged();
  ShellLinks.MomentReached(CALL_ONSTART);
  return 1;
}

int FramePrompt(const std::string& text1, const std::string& text2, uint32_t& value) {
  std::string answer;
  if (!FramePromptHook || !FramePromptHook("Input Prompt", text1, text2, answer)) return 0;
  // Parsing stops at the first non-digit: "120abc" gives 120, and text without a number gives 0.
  // On a cancel, value is left untouched.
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
      // The reason text is dropped; the caller learns only whether playback started.
      return r.empty() ? 1 : 0;
    }
    case ID_WATCH_FROM_BEGINNING:
      TheMovie.WatchFromBeginning();
      return 0;
    case ID_STOP_MOVIE:
      if (!SystemFlags.LoadedGame) return 0;
      // Every frame run so far is already written: nothing is pending.
      TheMovie.StopAndForget();
      ShowTranslated("Recording/Playing stop");
      BuildMainMenu();
      return 0;
    case ID_RESUME_RECORD:
      if (!SystemFlags.LoadedGame) return 0;
      switch (TheMovie.ResumeRecording()) {
        case MovieResume::kNotPlaying:
          ShowTranslated("Error: no movie is playing");
          return 0;
        case MovieResume::kReadOnly:
          ShowTranslated("Error: movie is read only");
          return 0;
        case MovieResume::kStopped:
          return 0;
        case MovieResume::kResumed:
          break;
      }
      ShowTranslated("Recording from current frame");
      MenuDirty = 1;
      return 0;
    case ID_TOGGLE_READ_ONLY:
      TheMovie.ToggleReadOnly();
      return 0;
    case ID_TRACKS_ALL:
    case ID_TRACK_PLAYER_1:
    case ID_TRACK_PLAYER_2:
    case ID_TRACK_PLAYER_3:
    case ID_PREVIOUS_TRACK:
    case ID_NEXT_TRACK:
      return TheMovie.TrackCommand(id);
    case ID_INPUT_SPLICE: {
      if (!TheMovie.FileOpen()) return 0;
      // One command does both halves: a nonzero splice frame means a splice is under way and this
      // call finishes it, otherwise the user is asked where to start.
      if (TheMovie.Splice().Frame != 0) {
        TheMovie.SpliceFinish();
        return 0;
      }
      uint32_t f = 0;
      if (FramePrompt("Enter the frame you wish to rerecord to.", "When finished, use Tools->Movie->Input Splice.", f))
        TheMovie.SpliceStart(f);
      return 0;
    }
    case ID_SEEK_TO_FRAME: {
      uint32_t f = 0;
      if (FramePrompt("Enter the frame you wish to seek to.", "", f)) {
        // Only the target is stored here; no frames are run by this command.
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

// ---- What the user sees of the movie ----------------------------------------------

std::string MovieEndedText() { return "Movie finished"; }

std::string MovieEndedCutShortText(uint32_t wholeFrames) {
  // Counts from one: 120 whole frames mean the cut lies in frame 121. The sum is made in 64 bits
  // so the largest 32-bit count does not wrap to 0.
  return "Movie finished (cut short inside frame " + std::to_string(uint64_t{wholeFrames} + 1) + ")";
}

// The handlers capture nothing, so they stay usable after this call returns.
void InstallMovieEventViews(MovieEventTable& e) {
  e.StatusChanged = [] { MenuDirty = 1; };
  e.Started = [](const std::string& message) {
    ShowMessage(message);
    ShellLinks.ShownStateChanged();
    ShellLinks.MomentReached(CALL_ONSTART);
  };
  e.Ended = [] { ShowMessage(MovieEndedText()); };
  e.EndedCutShort = [](uint32_t wholeFrames) { ShowMessage(MovieEndedCutShortText(wholeFrames)); };
  e.ResumeAsked = [] {
    return MovieMessageBox("Movie end reached. Resume recording?", "Notice", kMbYesNo | 0x100) == kIdYes;
  };
  e.RecordingWillResume = [] { ShowMessage("Movie end reached; Paused; Recording will resume."); };
  e.RecordingResumed = [] {
    ShowMessage("Recording from current frame");
    ShellLinks.ShownStateChanged();
  };
  e.FileMissing = [](int status) {
    // Any status other than kMovieRecording gets the playing text.
    MovieMessageBox(status == kMovieRecording ? "Movie is not recording." : "Movie is not playing.", "Warning",
                    kMbOk | kMbIconWarning);
  };
  e.LengthLimitReached = [] { ShowMessage("Movie finished: it cannot grow longer"); };
  e.BackupWriting = [](const std::string& name) { ShowMessage(name); };
  e.WriteFailed = [](const std::string& file, const std::string& why, bool stopped) {
    const std::string text =
        (stopped ? "Movie recording stopped: cannot write " : "Movie not completed: cannot write ") + file + ": " + why;
    // The on-screen message is issued before the box; stopped selects only the wording.
    ShowMessage(text, 6000);
    MovieMessageBox(text, "Error", kMbOk | kMbIconError);
  };
  e.Warning = [](const std::string& text, const std::string& caption, int icon) {
    MovieMessageBox(text, caption, kMbOk | icon);
  };
}
