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

Movie TheMovie;
MovieEventTable MovieEvents;

void Movie::RestartGame() {
  const int paused = EmulationPaused;
  if (SystemFlags.CdStarted) {
    // A CD game starts again from its disc: an image is opened again like
    // any game, with its audio-track files kept open; a real drive cannot be
    // reopened the same way, so the add-on is reset, with a warning.
    if (CdImageKind == 0 || RecentRoms[0].empty()) {
      if (CdImageKind == 0)
        MovieEvents.Warning("Warning: You are running from a mounted CD. To prevent desyncs, it is recommended you "
                            "run the game from a CUE or ISO file instead.",
                            record_.Status == kMovieRecording ? "Recording Warning" : "Playback Warning",
                            kMbIconWarning);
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

namespace {

const char kInconsistent[] =
    "Warning: The state you are loading is inconsistent with the current movie.\nYou should either load a different "
    "savestate, or turn off movie read-only mode and load this savestate again.";

void ReleaseAll(uint32_t* words[12]) {
  for (int i = 0; i < 12; ++i) *words[i] = 1;
}

template <typename Pad>
void Release(Pad& p) {
  uint32_t* w[12] = {&p.Up, &p.Down, &p.Left, &p.Right, &p.Start, &p.Mode, &p.A, &p.B, &p.C, &p.X, &p.Y, &p.Z};
  ReleaseAll(w);
}

}  // namespace

// False when the frame could not be written (the movie has then stopped).
bool Movie::WriteFrame(uint32_t n, const uint8_t b[3]) {
  if (record_.ReadOnly == 2) return true;
  std::string why;
  if (record_.File.WriteFrame(n, b, &why)) return true;
  StopAfterFailedWrite(record_.Name, why);
  return false;
}

// The movie finished at its end, and why it ended early when its file was
// cut short.
void Movie::TellEnded() {
  if (record_.CutShort) MovieEvents.EndedCutShort(record_.Length);
  else MovieEvents.Ended();
}

uint32_t Movie::LargestMark() const {
  uint32_t m = std::max(trackMarks_[0], trackMarks_[1]);
  if (record_.ThreePlayers) m = std::max(m, trackMarks_[2]);
  return m;
}

bool Movie::EveryTrackRecords() const {
  const int mask = CountedMask();
  return (trackFlags_ & mask) == mask;
}

const std::string& Movie::FileName() const {
  static const std::string none;
  return record_.File ? record_.Name : none;
}

void Movie::RememberPads() {
  savedPads_ = {ControllerPortBlock.Port1.PadType, ControllerPortBlock.Port2.PadType,
                ControllerPortBlock.Pads[0].PadType, ControllerPortBlock.Pads[1].PadType, true};
}

void Movie::RestorePads() {
  if (!savedPads_.Set) return;
  ControllerPortBlock.Port1.PadType = savedPads_.Port1;
  ControllerPortBlock.Port2.PadType = savedPads_.Port2;
  ControllerPortBlock.Pads[0].PadType = savedPads_.Pad1B;
  ControllerPortBlock.Pads[1].PadType = savedPads_.Pad1C;
  savedPads_.Set = false;
  BuildMultitapTable();
}

// ---- The state files' side ------------------------------------------------------

bool Movie::StateReadFrames(uint32_t count, uint8_t* out) {
  if (!record_.File || record_.Status == kMovieFinished) return false;
  std::vector<uint8_t> bytes;
  if (!record_.File.ReadBytes(count, bytes)) return false;
  std::memcpy(out, bytes.data() + kMovieHeaderSize, 3ull * count);
  return true;
}

void Movie::StateWriteFrames(uint32_t count, const uint8_t* in) {
  if (record_.ReadOnly == 2) return;
  std::string why;
  if (!record_.File.WriteFrames(count, in, &why)) StopAfterFailedWrite(record_.Name, why);
}

void Movie::StateBeforeLoad() {
  if (record_.ReadOnly != 0 || !record_.File) return;
  if (StateSkipRerecordOnce) StateSkipRerecordOnce = 0;
  else ++record_.Rerecords;
  FrameCount = std::max(FrameCount, LargestMark());
  if (FrameCount != record_.Length) TruncateToFrame();
}

int Movie::StateAfterLoad(uint32_t frame, const uint8_t* trailer, uint32_t trailerFrames, bool hasTrailer) {
  const bool quiet = StateQuietOnce != 0;
  const uint32_t L = record_.Length, F = frame;
  // A state whose frame no movie can reach ends the movie instead of growing
  // its file to that length.
  if (record_.File && F > kMovieMaxFrames) {
    ShowMessage("The state's frame lies beyond any movie: movie finished");
    record_.Status = kMovieFinished;
    return 2;
  }
  int kind = 0;
  bool cut = false;
  if (record_.ReadOnly == 0 && EveryTrackRecords() && record_.File && F != L) cut = true;
  if (record_.File) {
    if (F >= L) {
      if (record_.ReadOnly == 1 && record_.Status != kMovieFinished && !quiet) {
        char text[1024];
        std::snprintf(text, sizeof text,
                      "%s\n\nReason: State is after the end of the current movie. (State is on frame %u, Movie ends "
                      "on frame %u)",
                      kInconsistent, F, L);
        MovieEvents.Warning(text, "Movie End Warning", kMbIconWarning);
      }
      record_.Status = kMovieFinished;
      kind = 2;
    }
    if (record_.Status != kMoviePlaying && record_.ReadOnly == 1 && F < L) {
      if (record_.Status == kMovieRecording) MovieWriteHeader(record_);
      record_.Status = kMoviePlaying;
      kind = 1;
    }
    if (record_.Status != kMovieRecording && record_.ReadOnly == 0) {
      if (AutoBackupEnabled && !Backup()) return 0;
      record_.Status = kMovieRecording;
      kind = 3;
    }
    if (cut) {
      FrameCount = F;
      TruncateToFrame();
    }
  }
  if (record_.File && record_.Status == kMovieRecording) {
    for (int p = 0; p < 3; ++p)
      if ((trackFlags_ >> p & 1) && trackMarks_[p] < record_.Length) trackMarks_[p] = record_.Length;
    if (hasTrailer && trailerFrames == F && record_.ReadOnly != 2) StateWriteFrames(F, trailer);
  } else if (record_.File && record_.Status == kMoviePlaying) {
    for (int p = 0; p < 3; ++p)
      if (CountedMask() >> p & 1) trackMarks_[p] = record_.Length;
    if (!hasTrailer) {
      // A state of frame 0 (a movie's own start state) has no input to hold.
      if (!quiet && F > 0)
        MovieEvents.Warning(
            "Warning: The state you are loading is inconsistent with the current movie.\nYou should load a different "
            "savestate\nReason: Savestate contains no input data.",
            "Desync Warning", kMbIconWarning);
    } else {
      std::vector<uint8_t> bytes;
      const bool movieHas = record_.File.ReadBytes(F, bytes);
      char text[1024];
      if (trailerFrames < F || !movieHas) {
        std::snprintf(text, sizeof text, "%s\n\nReason: Unable to compare %u frames.", kInconsistent, F);
        if (!quiet) MovieEvents.Warning(text, "Desync Warning", kMbIconWarning);
      } else {
        const uint8_t* mv = bytes.data() + kMovieHeaderSize;
        for (uint64_t i = 0; i < 3ull * F; ++i) {
          if (mv[i] != trailer[i]) {
            std::snprintf(text, sizeof text, "%s\n\nReason: Different input starting on frame %u.", kInconsistent,
                          static_cast<uint32_t>(i / 3));
            if (!quiet) MovieEvents.Warning(text, "Desync Warning", kMbIconWarning);
            break;
          }
        }
      }
    }
  }
  MovieEvents.StatusChanged();
  return kind;
}


void Movie::InstallStateLink() {
  MovieStates.ReadFrames = [](uint32_t count, uint8_t* out) { return TheMovie.StateReadFrames(count, out); };
  MovieStates.WriteFrames = [](uint32_t count, const uint8_t* in) { TheMovie.StateWriteFrames(count, in); };
  MovieStates.BeforeLoad = [] { TheMovie.StateBeforeLoad(); };
  MovieStates.AfterLoad = [](uint32_t frame, const uint8_t* trailer, uint32_t trailerFrames, bool hasTrailer) {
    return TheMovie.StateAfterLoad(frame, trailer, trailerFrames, hasTrailer);
  };
}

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

// ---- Copies, cuts and backups ------------------------------------------------------

bool Movie::WriteCopy(const std::string& name, std::string* why) {
  if (!record_.File) {
    if (why) *why = "no movie is open";
    return false;
  }
  std::vector<uint8_t> bytes;
  const uint64_t onDisk = FileFrames();
  record_.File.ReadBytes(std::min<uint64_t>(onDisk, record_.Length), bytes);
  // Frames past the end of the file (a cut beyond it) are all released.
  bytes.resize(kMovieHeaderSize + 3ull * std::min<uint64_t>(record_.Length, kMovieMaxFrames), 0xFF);
  MovieBuildHeader(record_, bytes.data());
  return WriteFileAtomically(name, bytes.data(), bytes.size(), why);
}

int Movie::CloseFile(std::string* why) {
  if (why) why->clear();
  if (!record_.File) return 0;
  if ((record_.ReadOnly == 0 || record_.Status == kMovieRecording) && record_.ReadOnly != 2) {
    std::string failed;
    MovieWriteHeader(record_, &failed);
    const bool longer = record_.File.Size() > kMovieHeaderSize + 3ull * record_.Length;
    // The kept part goes to a new file that replaces the old one whole.
    if (longer) WriteCopy(record_.Path, failed.empty() ? &failed : nullptr);
    if (why) *why = failed;
  }
  record_.File.Close();
  return 1;
}

bool Movie::Backup() {
  if (!record_.File) return true;
  const std::string name = MovieBackupName(record_.Name);
  MovieEvents.BackupWriting(name);
  std::string why;
  if (WriteCopy(name, &why)) return true;
  StopAfterFailedWrite(name, why);
  return false;
}

void Movie::TruncateToFrame() {
  if (!record_.File) return;
  const uint32_t length = std::min<uint32_t>(FrameCount, kMovieMaxFrames);
  if (record_.ReadOnly == 2) {
    record_.Length = length;
    return;
  }
  // The cut movie is written beside the old one and replaces it whole.
  // When it cannot be, the file stays the movie it was (its header with
  // the rerecord counted) and the recording stops.
  std::string why;
  record_.Length = length;
  if (!MovieWriteHeader(record_, &why) || !WriteCopy(record_.Path, &why)) {
    StopAfterFailedWrite(record_.Name, why);
    return;
  }
  bool writable = false;
  if (record_.File.Open(record_.Path, writable) && !writable) record_.ReadOnly = 2;
}

// ---- Stopping ----------------------------------------------------------------------

// Closes the movie and forgets it; the reason when its file could not be
// completed.
std::string Movie::CloseAndForget() {
  std::string why;
  CloseFile(&why);
  DeleteTempFilesOfPurpose("mov", "");
  const int last = record_.Status;
  const bool clearSram = record_.ClearSram;
  MovieInit(record_);
  record_.LastStatus = last;
  record_.ClearSram = clearSram;
  resumePending_ = false;
  RestorePads();
  return why;
}

void Movie::Stop() {
  const std::string name = record_.Name;
  const std::string why = CloseAndForget();
  if (!why.empty()) MovieEvents.WriteFailed(name, why, false);
}

void Movie::StopAfterFailedWrite(const std::string& name, const std::string& reason) {
  // Copies: the names may be the movie's own, which the stop clears.
  const std::string file = name, why = reason;
  // The file stays as it is: cutting it to the length would need a copy
  // that the disk may not take.
  if (record_.File) record_.Length = static_cast<uint32_t>(std::min<uint64_t>(record_.File.Frames(), kMovieMaxFrames));
  CloseAndForget();
  MovieEvents.StatusChanged();
  MovieEvents.WriteFailed(file, why, true);
}

// ---- Starting ----------------------------------------------------------------------

void Movie::StartPlayback() {
  if (!MovieOpenFile(record_)) {
    ShowMessage("Error opening file");
    record_.Status = kMovieNone;
    return;
  }
  record_.RecordedSinceOpen = false;
  resumePending_ = false;
  FrameCount = LagCount = LagCountTotal = 0;
  FrameSearchForget();
  const int status = record_.Status;
  if (record_.StartsFromState) {
    if (status == kMoviePlaying) {
      const int keep = record_.ReadOnly;
      record_.ReadOnly = 1;
      StateLoadFile(record_.StateName);
      record_.ReadOnly = keep;
    } else {
      StateLoadFile(record_.StateName);
      StateSaveFile(StateFileName());
    }
    record_.Status = status;
  } else {
    {
      // The scripts go on across the reload (one of them may have started
      // this movie).
      LuaKeepScriptsAcrossGameChange keep;
      RestartGame();
    }
    if (record_.ClearSram) {
      std::memset(Sram, 0, kSramSize);
      if (SystemFlags.CdStarted) BramFormat();
    }
    FrameCount = LagCount = LagCountTotal = 0;
    ShowMessage(SystemFlags.CdStarted ? "SegaCD reset" : SystemFlags.Started32x ? "32X reset" : "Genesis reset");
  }
  std::string message = status == kMoviePlaying
                            ? MovieStartMessage(record_.StartsFromState, record_.Length, record_.Rerecords, record_.Pal)
                            : "Resuming recording from savestate. Frame " + std::to_string(FrameCount) + ".";
  // What the user must know comes first, where a short line shows it.
  if (status == kMoviePlaying && record_.CutShort) message = "Movie cut short! " + message;
  // A movie keeps the pause it started in: the message says so.
  if (EmulationPaused) message = "Paused. " + message;
  MovieEvents.Started(message);
}

// ---- Frame by frame ----------------------------------------------------------------

bool Movie::PlayFrame() {
  if (resumePending_) {
    if (AutoBackupEnabled && !Backup()) return false;
    record_.Status = kMovieRecording;
    MovieEvents.StatusChanged();
    // The pads stay as the last played frame left them.
    RecordFrame();
    return false;
  }
  if (!record_.File) {
    MovieEvents.FileMissing(kMoviePlaying);
    record_.Status = kMovieNone;
    return false;
  }
  InputUpdateAutoFire();
  uint8_t b[3];
  // Beyond the end of the file every button is released.
  if (!ReadFrame(FrameCount, b)) b[0] = b[1] = b[2] = 0xFF;
  MovieUnpackFrame(record_.ThreePlayers, b);
  if (uint64_t{FrameCount} + 1 >= record_.Length) {
    if (MovieAutoClose) {
      record_.Status = kMovieFinished;
      TellEnded();
      MovieEvents.StatusChanged();
      Stop();
    } else {
      bool resume = false;
      if ((record_.RecordedSinceOpen || record_.ReadOnly == 0) && !AviCaptureRunning) {
        SoundClearBuffer();
        if (record_.ReadOnly == 1) resume = MovieEvents.ResumeAsked();
        else if (record_.ReadOnly == 0) resume = true;
      }
      if (resume) {
        EmulationPaused = 1;
        MovieEvents.RecordingWillResume();
        record_.Status = kMovieRecording;
        resumePending_ = true;
      } else {
        record_.Status = kMovieFinished;
        TellEnded();
        MovieEvents.StatusChanged();
      }
    }
  }
  return true;
}

void Movie::RecordFrame() {
  const uint32_t n = FrameCount;
  if (!record_.File) {
    MovieEvents.FileMissing(kMovieRecording);
    record_.Status = kMovieNone;
    return;
  }
  if (n >= kMovieMaxFrames) {
    record_.Status = kMovieFinished;
    MovieEvents.LengthLimitReached();
    return;
  }
  record_.RecordedSinceOpen = true;
  // The furthest frame recorded, per player.
  if ((trackFlags_ & 1) && n > trackMarks_[0]) trackMarks_[0] = n;
  if ((trackFlags_ & 2) && n > trackMarks_[1]) trackMarks_[1] = n;
  if ((trackFlags_ & 4) && record_.ThreePlayers && n > trackMarks_[2]) trackMarks_[2] = n;
  if (resumePending_) {
    ++record_.Rerecords;
    record_.Length = LargestMark();
    resumePending_ = false;
    MovieEvents.RecordingResumed();
  }
  uint8_t old[3];
  const bool haveOld = ReadFrame(n, old);
  ControllerPortBlockRecord& c = ControllerPortBlock;
  const int mask = CountedMask();
  for (int p = 0; p < 3; ++p) {
    if (!(mask >> p & 1) || (trackFlags_ >> p & 1)) continue;
    uint8_t from[3] = {0xFF, 0xFF, 0xFF};
    if (haveOld && trackMarks_[p] >= n) std::memcpy(from, old, 3);
    if (record_.ThreePlayers) {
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
  MoviePackFrame(record_.ThreePlayers, b);
  if (!WriteFrame(n, b)) return;
  // The length counts the frame just written.
  if (EveryTrackRecords()) record_.Length = n + 1;
  else record_.Length = std::max(record_.Length, n + 1);
}
