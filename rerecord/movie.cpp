// Recording and playback frame by frame, starting and stopping, rerecords,
// cuts and backups, and the movie's rules when a state is loaded.
#include "rerecord/movie.h"

#include <algorithm>
#include <cstring>

#include "core/controller.h"
#include "core/memory.h"
#include "core/rom.h"
#include "core/settings.h"
#include "host/shell_settings.h"
#include "core/start.h"
#include "core/system.h"
#include "host/archive.h"
#include "rerecord/frame_search.h"
#include "host/capture.h"
#include "host/host_platform.h"
#include "host/osd.h"
#include "host/pads.h"
#include "host/run_state.h"
#include "host/sound_output.h"
#include "host/update.h"
#include "rerecord/files.h"
#include "rerecord/rerecord.h"
#include "segacd/cd_image.h"
#include "segacd/cd_start.h"
#include "segacd/segacd.h"
#include "host/shell_links.h"

extern int MenuDirty;
void MovieRestorePads();
bool MovieReadBytes(uint64_t frames, std::vector<uint8_t>& out);

int& MovieStatus = Movie.Status;
int MovieTrackFlags = 7;
uint32_t MovieTrackMarks[3];
int MovieResumePending;

namespace {

int DefaultBox(const std::string& text, const std::string& caption, int type) {
  return HostMessageBox(text, caption, type);
}

void DefaultRestart() {
  const int paused = EmulationPaused;
  if (SystemFlags.CdStarted) {
    // A CD game starts again from its disc: an image is opened again like
    // any game, with its audio-track files kept open; a real drive cannot be
    // reopened the same way, so the add-on is reset, with a warning.
    if (CdImageKind == 0 || RecentRoms[0].empty()) {
      if (CdImageKind == 0)
        MovieMessageBox("Warning: You are running from a mounted CD. To prevent desyncs, it is recommended you run "
                        "the game from a CUE or ISO file instead.",
                        Movie.Status == kMovieRecording ? "Recording Warning" : "Playback Warning",
                        kMbOk | kMbIconWarning);
      ResetCdSystem();
    } else {
      CdKeepTracksFlag = 1;
      LoadAndStartRom(RecentRoms[0]);
      CdKeepTracksFlag = 0;
    }
  } else if (!RecentRoms[0].empty()) {
    LoadAndStartRom(RecentRoms[0]);
  }
  EmulationPaused = paused;
}

const char kInconsistent[] =
    "Warning: The state you are loading is inconsistent with the current movie.\nYou should either load a different "
    "savestate, or turn off movie read-only mode and load this savestate again.";

// False when the frame could not be written (the movie has then stopped).
bool WriteFrame(uint32_t n, const uint8_t b[3]) {
  if (Movie.ReadOnly == 2) return true;
  std::string why;
  if (Movie.File.WriteFrame(n, b, &why)) return true;
  MovieStopAfterFailedWrite(Movie.Name, why);
  return false;
}

// "Movie finished", and why it ended early when its file was cut short.
std::string MovieFinishedText() {
  return Movie.CutShort ? "Movie finished (cut short inside frame " + std::to_string(uint64_t{Movie.Length} + 1) + ")"
                        : std::string("Movie finished");
}

uint32_t LargestMark() {
  uint32_t m = std::max(MovieTrackMarks[0], MovieTrackMarks[1]);
  if (Movie.ThreePlayers) m = std::max(m, MovieTrackMarks[2]);
  return m;
}

bool EveryTrackRecords() {
  const int mask = MovieCountedMask();
  return (MovieTrackFlags & mask) == mask;
}

void ReleaseAll(uint32_t* words[12]) {
  for (int i = 0; i < 12; ++i) *words[i] = 1;
}

template <typename Pad>
void Release(Pad& p) {
  uint32_t* w[12] = {&p.Up, &p.Down, &p.Left, &p.Right, &p.Start, &p.Mode, &p.A, &p.B, &p.C, &p.X, &p.Y, &p.Z};
  ReleaseAll(w);
}

// ---- The state files' side ------------------------------------------------------

bool StateReadFrames(uint32_t count, uint8_t* out) {
  if (!Movie.File || Movie.Status == kMovieFinished) return false;
  std::vector<uint8_t> bytes;
  if (!MovieReadBytes(count, bytes)) return false;
  std::memcpy(out, bytes.data() + kMovieHeaderSize, 3ull * count);
  return true;
}

void StateWriteFrames(uint32_t count, const uint8_t* in) {
  if (Movie.ReadOnly == 2) return;
  std::string why;
  if (!Movie.File.WriteFrames(count, in, &why)) MovieStopAfterFailedWrite(Movie.Name, why);
}

void StateBeforeLoad() {
  if (Movie.ReadOnly != 0 || !Movie.File) return;
  if (StateSkipRerecordOnce) StateSkipRerecordOnce = 0;
  else ++Movie.Rerecords;
  FrameCount = std::max(FrameCount, LargestMark());
  if (FrameCount != Movie.Length) MovieTruncateToFrame();
}

int StateAfterLoad(uint32_t frame, const uint8_t* trailer, uint32_t trailerFrames, bool hasTrailer) {
  const bool quiet = StateQuietOnce != 0;
  const uint32_t L = Movie.Length, F = frame;
  // A state whose frame no movie can reach ends the movie instead of growing
  // its file to that length.
  if (Movie.File && F > kMovieMaxFrames) {
    ShowMessage("The state's frame lies beyond any movie: movie finished");
    Movie.Status = kMovieFinished;
    return 2;
  }
  int kind = 0;
  bool cut = false;
  if (Movie.ReadOnly == 0 && EveryTrackRecords() && Movie.File && F != L) cut = true;
  if (Movie.File) {
    if (F >= L) {
      if (Movie.ReadOnly == 1 && Movie.Status != kMovieFinished && !quiet) {
        char text[1024];
        std::snprintf(text, sizeof text,
                      "%s\n\nReason: State is after the end of the current movie. (State is on frame %u, Movie ends "
                      "on frame %u)",
                      kInconsistent, F, L);
        MovieMessageBox(text, "Movie End Warning", kMbOk | kMbIconWarning);
      }
      Movie.Status = kMovieFinished;
      kind = 2;
    }
    if (Movie.Status != kMoviePlaying && Movie.ReadOnly == 1 && F < L) {
      if (Movie.Status == kMovieRecording) MovieWriteHeader(Movie);
      Movie.Status = kMoviePlaying;
      kind = 1;
    }
    if (Movie.Status != kMovieRecording && Movie.ReadOnly == 0) {
      if (AutoBackupEnabled && !MovieBackup()) return 0;
      Movie.Status = kMovieRecording;
      kind = 3;
    }
    if (cut) {
      FrameCount = F;
      MovieTruncateToFrame();
    }
  }
  if (Movie.File && Movie.Status == kMovieRecording) {
    for (int p = 0; p < 3; ++p)
      if ((MovieTrackFlags >> p & 1) && MovieTrackMarks[p] < Movie.Length) MovieTrackMarks[p] = Movie.Length;
    if (hasTrailer && trailerFrames == F && Movie.ReadOnly != 2) StateWriteFrames(F, trailer);
  } else if (Movie.File && Movie.Status == kMoviePlaying) {
    for (int p = 0; p < 3; ++p)
      if (MovieCountedMask() >> p & 1) MovieTrackMarks[p] = Movie.Length;
    if (!hasTrailer) {
      // A state of frame 0 (a movie's own start state) has no input to hold.
      if (!quiet && F > 0)
        MovieMessageBox(
            "Warning: The state you are loading is inconsistent with the current movie.\nYou should load a different "
            "savestate\nReason: Savestate contains no input data.",
            "Desync Warning", kMbOk | kMbIconWarning);
    } else {
      std::vector<uint8_t> bytes;
      const bool movieHas = MovieReadBytes(F, bytes);
      char text[1024];
      if (trailerFrames < F || !movieHas) {
        std::snprintf(text, sizeof text, "%s\n\nReason: Unable to compare %u frames.", kInconsistent, F);
        if (!quiet) MovieMessageBox(text, "Desync Warning", kMbOk | kMbIconWarning);
      } else {
        const uint8_t* mv = bytes.data() + kMovieHeaderSize;
        for (uint64_t i = 0; i < 3ull * F; ++i) {
          if (mv[i] != trailer[i]) {
            std::snprintf(text, sizeof text, "%s\n\nReason: Different input starting on frame %u.", kInconsistent,
                          static_cast<uint32_t>(i / 3));
            if (!quiet) MovieMessageBox(text, "Desync Warning", kMbOk | kMbIconWarning);
            break;
          }
        }
      }
    }
  }
  MenuDirty = 1;
  return kind;
}

}  // namespace

int (*MovieMessageBox)(const std::string& text, const std::string& caption, int type) = DefaultBox;
void (*MovieRestartGame)() = DefaultRestart;

int MovieCountedMask() { return Movie.ThreePlayers ? 7 : 3; }

void InstallMovieStateLink() {
  MovieStates.ReadFrames = StateReadFrames;
  MovieStates.WriteFrames = StateWriteFrames;
  MovieStates.BeforeLoad = StateBeforeLoad;
  MovieStates.AfterLoad = StateAfterLoad;
}

uint32_t MovieLengthFrames() { return Movie.Length; }
const std::string& MovieFileName() {
  static const std::string none;
  return Movie.File ? Movie.Name : none;
}
bool MovieRecordedSinceOpen() { return Movie.RecordedSinceOpen; }

std::string MovieStartMessage(bool fromState, uint32_t length, uint32_t rerecords, bool pal) {
  const int minutes = pal ? static_cast<int>(length / 50 / 60) : static_cast<int>(length / 60 / 60);
  const double seconds = pal ? (length % 3000) / 50.0 : (length % 3600) / 60.0;
  char text[256];
  std::snprintf(text, sizeof text, "Playing from %s. %u frames. %u rerecords. %d min %2.2f s",
                fromState ? "savestate" : "reset", length, rerecords, minutes, seconds);
  return text;
}

std::string MovieCutShortText(uint32_t length) {
  return "the file ends inside frame " + std::to_string(uint64_t{length} + 1) +
         ": the movie is shorter than it was recorded, and its " + std::to_string(length) + " whole frames play";
}

bool MovieBackup() {
  if (!Movie.File) return true;
  const std::string name = MovieBackupName(Movie.Name);
  ShowMessage(name);
  std::string why;
  if (MovieWriteCopy(name, &why)) return true;
  MovieStopAfterFailedWrite(name, why);
  return false;
}

void MovieTruncateToFrame() {
  if (!Movie.File) return;
  const uint32_t length = std::min<uint32_t>(FrameCount, kMovieMaxFrames);
  if (Movie.ReadOnly == 2) {
    Movie.Length = length;
    return;
  }
  // The cut movie is written beside the old one and replaces it whole.
  // When it cannot be, the file stays the movie it was (its header with
  // the rerecord counted) and the recording stops.
  std::string why;
  Movie.Length = length;
  if (!MovieWriteHeader(Movie, &why) || !MovieWriteCopy(Movie.Path, &why)) {
    MovieStopAfterFailedWrite(Movie.Name, why);
    return;
  }
  bool writable = false;
  if (Movie.File.Open(Movie.Path, writable) && !writable) Movie.ReadOnly = 2;
}

namespace {

// Closes the movie and forgets it; the reason when its file could not be
// completed.
std::string CloseAndForget() {
  std::string why;
  MovieCloseFile(Movie, &why);
  DeleteTempFilesOfPurpose("mov", "");
  const int last = Movie.Status;
  const bool clearSram = Movie.ClearSram;
  MovieInit(Movie);
  Movie.LastStatus = last;
  Movie.ClearSram = clearSram;
  MovieResumePending = 0;
  MovieRestorePads();
  return why;
}

void ShowWriteFailure(const std::string& text) {
  ShowMessage(text, 6000);
  MovieMessageBox(text, "Error", kMbOk | kMbIconError);
}

}  // namespace

void MovieStop() {
  const std::string name = Movie.Name;
  const std::string why = CloseAndForget();
  if (!why.empty()) ShowWriteFailure("Movie not completed: cannot write " + name + ": " + why);
}

void MovieStopAfterFailedWrite(const std::string& name, const std::string& reason) {
  // Copies: the names may be the movie's own, which the stop clears.
  const std::string file = name, why = reason;
  // The file stays as it is: cutting it to the length would need a copy
  // that the disk may not take.
  if (Movie.File) Movie.Length = static_cast<uint32_t>(std::min<uint64_t>(Movie.File.Frames(), kMovieMaxFrames));
  CloseAndForget();
  MenuDirty = 1;
  ShowWriteFailure("Movie recording stopped: cannot write " + file + ": " + why);
}

void StartMoviePlayback() {
  if (!MovieOpenFile(Movie)) {
    ShowMessage("Error opening file");
    Movie.Status = kMovieNone;
    return;
  }
  Movie.RecordedSinceOpen = false;
  MovieResumePending = 0;
  FrameCount = LagCount = LagCountTotal = 0;
  FrameSearchForget();
  const int status = Movie.Status;
  if (Movie.StartsFromState) {
    if (status == kMoviePlaying) {
      const int keep = Movie.ReadOnly;
      Movie.ReadOnly = 1;
      StateLoadFile(Movie.StateName);
      Movie.ReadOnly = keep;
    } else {
      StateLoadFile(Movie.StateName);
      StateSaveFile(StateFileName());
    }
    Movie.Status = status;
  } else {
    {
      // The scripts go on across the reload (one of them may have started
      // this movie).
      LuaKeepScriptsAcrossGameChange keep;
      MovieRestartGame();
    }
    if (Movie.ClearSram) {
      std::memset(Sram, 0, kSramSize);
      if (SystemFlags.CdStarted) BramFormat();
    }
    FrameCount = LagCount = LagCountTotal = 0;
    ShowMessage(SystemFlags.CdStarted ? "SegaCD reset" : SystemFlags.Started32x ? "32X reset" : "Genesis reset");
  }
  std::string message = status == kMoviePlaying
                            ? MovieStartMessage(Movie.StartsFromState, Movie.Length, Movie.Rerecords, Movie.Pal)
                            : "Resuming recording from savestate. Frame " + std::to_string(FrameCount) + ".";
  // What the user must know comes first, where a short line shows it.
  if (status == kMoviePlaying && Movie.CutShort) message = "Movie cut short! " + message;
  // A movie keeps the pause it started in: the message says so.
  if (EmulationPaused) message = "Paused. " + message;
  ShowMessage(message);
  ShellLinks.ShownStateChanged();
  ShellLinks.MomentReached(CALL_ONSTART);
}

void MoviePlayFrame() {
  if (MovieResumePending) {
    if (AutoBackupEnabled && !MovieBackup()) return;
    Movie.Status = kMovieRecording;
    MenuDirty = 1;
    // The pads stay as the last played frame left them.
    MovieRecordFrame();
    return;
  }
  if (!Movie.File) {
    MovieMessageBox("Movie is not playing.", "Warning", kMbOk | kMbIconWarning);
    Movie.Status = kMovieNone;
    return;
  }
  InputUpdateAutoFire();
  uint8_t b[3];
  // Beyond the end of the file every button is released.
  if (!MovieReadFrame(FrameCount, b)) b[0] = b[1] = b[2] = 0xFF;
  MovieUnpackFrame(Movie.ThreePlayers, b);
  if (uint64_t{FrameCount} + 1 >= Movie.Length) {
    if (MovieAutoClose) {
      Movie.Status = kMovieFinished;
      ShowMessage(MovieFinishedText());
      MenuDirty = 1;
      MovieStop();
    } else {
      bool resume = false;
      if ((Movie.RecordedSinceOpen || Movie.ReadOnly == 0) && !AviCaptureRunning) {
        SoundClearBuffer();
        if (Movie.ReadOnly == 1)
          resume = MovieMessageBox("Movie end reached. Resume recording?", "Notice", kMbYesNo | 0x100) == kIdYes;
        else if (Movie.ReadOnly == 0)
          resume = true;
      }
      if (resume) {
        EmulationPaused = 1;
        ShowMessage("Movie end reached; Paused; Recording will resume.");
        Movie.Status = kMovieRecording;
        MovieResumePending = 1;
      } else {
        Movie.Status = kMovieFinished;
        ShowMessage(MovieFinishedText());
        MenuDirty = 1;
      }
    }
  }
  ShellLinks.MomentReached(CALL_BEFOREEMULATION);
}

void MovieRecordFrame() {
  const uint32_t n = FrameCount;
  if (!Movie.File) {
    MovieMessageBox("Movie is not recording.", "Warning", kMbOk | kMbIconWarning);
    Movie.Status = kMovieNone;
    return;
  }
  if (n >= kMovieMaxFrames) {
    ShowMessage("Movie finished: it cannot grow longer");
    Movie.Status = kMovieFinished;
    return;
  }
  Movie.RecordedSinceOpen = true;
  // The furthest frame recorded, per player.
  if ((MovieTrackFlags & 1) && n > MovieTrackMarks[0]) MovieTrackMarks[0] = n;
  if ((MovieTrackFlags & 2) && n > MovieTrackMarks[1]) MovieTrackMarks[1] = n;
  if ((MovieTrackFlags & 4) && Movie.ThreePlayers && n > MovieTrackMarks[2]) MovieTrackMarks[2] = n;
  if (MovieResumePending) {
    ++Movie.Rerecords;
    Movie.Length = LargestMark();
    ShowMessage("Recording from current frame");
    MovieResumePending = 0;
    ShellLinks.ShownStateChanged();
  }
  uint8_t old[3];
  const bool haveOld = MovieReadFrame(n, old);
  ControllerPortBlockRecord& c = ControllerPortBlock;
  const int mask = MovieCountedMask();
  for (int p = 0; p < 3; ++p) {
    if (!(mask >> p & 1) || (MovieTrackFlags >> p & 1)) continue;
    uint8_t from[3] = {0xFF, 0xFF, 0xFF};
    if (haveOld && MovieTrackMarks[p] >= n) std::memcpy(from, old, 3);
    if (Movie.ThreePlayers) {
      uint8_t cur[3];
      MoviePackFrame(true, cur);
      cur[p] = from[p];
      MovieUnpackFrame(true, cur);
    } else {
      if (p == 0) Release(c.Port1);
      else Release(c.Port2);
      uint8_t cur[3];
      MoviePackFrame(false, cur);
      if (p == 0) {
        cur[0] = from[0];
        cur[2] = static_cast<uint8_t>((cur[2] & 0xF0) | (from[2] & 0x0F));
      } else {
        cur[1] = from[1];
        cur[2] = static_cast<uint8_t>((cur[2] & 0x0F) | (from[2] & 0xF0));
      }
      MovieUnpackFrame(false, cur);
    }
  }
  uint8_t b[3];
  MoviePackFrame(Movie.ThreePlayers, b);
  if (!WriteFrame(n, b)) return;
  // The length counts the frame just written.
  if (EveryTrackRecords()) Movie.Length = n + 1;
  else Movie.Length = std::max(Movie.Length, n + 1);
}
