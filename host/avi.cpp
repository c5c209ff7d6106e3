/*
 * Writes uncompressed AVI files and runs the capture that fills them. AviWriter appends each
 * picture or sound block at moviEnd_ and remembers an index entry for it; Close then appends the
 * index and rewrites the headers at the start with the final counts. The front end keeps its open
 * writer in AviFile. AviAddFrame is where a file is opened, split into the next segment and given
 * its pictures, and both AviStart and AviCaptureFrame go through it. AviAddSound only feeds a file
 * that is already open.
 */
#include "host/avi.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "core/rom.h"
#include "core/services.h"
#include "core/settings.h"
#include "core/system.h"
#include "host/file_dialog.h"
#include "host/window_proc.h"
#include "host/capture_frame.h"
#include "host/osd.h"
#include "host/host_platform.h"
#include "host/sound_output.h"
#include "host/update.h"
#include "sound/sound.h"
#include "host/shell_links.h"

namespace {

// Packs the first character into the lowest byte, so that U32 writes the letters in reading order:
// "RIFF" becomes 0x46464952. The parameter type accepts only arrays of five characters, the last
// being the terminator.
constexpr uint32_t Fourcc(const char (&s)[5]) {
  return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) | static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24;
}

// The headers take the file's first bytes, padded with a JUNK chunk; the
// "movi" list starts here, so the headers can be written again at the end.
constexpr uint32_t kMoviListOffset = 2048;
// The 12 bytes are the list's "LIST" id, its size and its "movi" id, so the first chunk lies at
// offset 2060.
constexpr uint32_t kMoviDataOffset = kMoviListOffset + 12;
constexpr uint32_t kKeyFrame = 0x10;  // index flag of a picture that stands alone
constexpr uint32_t kHasIndex = 0x10;  // main header flags
constexpr uint32_t kInterleaved = 0x100;

struct Bytes {
  std::vector<uint8_t> Data;
  void U16(uint32_t v) {
    Data.push_back(static_cast<uint8_t>(v));
    Data.push_back(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void Id(const char (&s)[5]) { U32(Fourcc(s)); }
  // A chunk or list header whose size is patched by End.
  size_t Begin(const char (&s)[5]) {
    Id(s);
    U32(0);
    // The position after the size field serves as the handle: End measures the body from here and
    // finds the size field four bytes before it. Nested blocks must be ended innermost first.
    return Data.size();
  }
  void End(size_t start) {
    uint32_t size = static_cast<uint32_t>(Data.size() - start);
    std::memcpy(&Data[start - 4], &size, 4);  // little-endian hosts only
    // The pad byte comes after the size is stored, so a block's own size leaves it out while the
    // enclosing list, ended later, counts it.
    if (size & 1) Data.push_back(0);
  }
};

}  // namespace

AviWriter::~AviWriter() { Close(); }

// Any file still open is finished first, and all counts and the sound format start afresh. A rate
// of 0 or less becomes 60, because WriteHeaders divides by it.
bool AviWriter::Open(const std::string& name, int width, int height, int rate) {
  Close();
  failed_ = false;
  width_ = width;
  height_ = height;
  rate_ = rate > 0 ? rate : 60;
  channels_ = samplesPerSecond_ = blockAlign_ = 0;
  frames_ = soundSamples_ = soundChunks_ = maxVideoChunk_ = maxSoundChunk_ = 0;
  bytesWritten_ = 0;
  index_.clear();
  indexWritten_ = false;
  std::remove(name.c_str());
  file_ = std::fopen(name.c_str(), "wb");
  if (!file_) {
    failed_ = true;
    return false;
  }
  // Must be set before WriteHeaders, which derives the list and RIFF sizes from it.
  moviEnd_ = kMoviDataOffset;
  if (!WriteHeaders()) {
    std::fclose(file_);
    file_ = nullptr;
    failed_ = true;
    return false;
  }
  return true;
}

// Unusable values, and calls after the first sound chunk, are ignored, so one file keeps one
// format. A nonzero blockAlign_ is also the mark that there is a sound stream. Pictures may
// already be written, since the headers are built again at Close.
void AviWriter::SetSoundFormat(int channels, int samplesPerSecond) {
  if (soundChunks_ != 0 || channels < 1 || channels > 2 || samplesPerSecond <= 0) return;
  channels_ = channels;
  samplesPerSecond_ = samplesPerSecond;
  blockAlign_ = 2 * channels;
}

// Runs once from Open with zero counts, to reserve the space, and again from Close with the real
// ones. Both runs must produce the same 2060 bytes of length, or the second would overwrite the
// first chunk.
bool AviWriter::WriteHeaders() {
  const uint32_t imageSize = static_cast<uint32_t>(width_ * 3 * height_);
  const bool sound = blockAlign_ != 0;
  Bytes b;
  size_t riff = b.Begin("RIFF");
  b.Id("AVI ");
  size_t hdrl = b.Begin("LIST");
  b.Id("hdrl");
  size_t avih = b.Begin("avih");
  // Microseconds per picture, rounded down: 16666 at 60 per second. The stream header below holds
  // the exact rate as rate / 1.
  b.U32(static_cast<uint32_t>(1000000 / rate_));
  b.U32(imageSize * static_cast<uint32_t>(rate_) + static_cast<uint32_t>(blockAlign_ * samplesPerSecond_));
  b.U32(0);
  b.U32(kHasIndex | kInterleaved);
  b.U32(frames_);
  b.U32(0);
  b.U32(sound ? 2 : 1);
  b.U32(std::max(maxVideoChunk_, maxSoundChunk_) + 8);
  b.U32(static_cast<uint32_t>(width_));
  b.U32(static_cast<uint32_t>(height_));
  for (int i = 0; i < 4; ++i) b.U32(0);
  b.End(avih);

  size_t strl = b.Begin("LIST");
  b.Id("strl");
  size_t strh = b.Begin("strh");
  b.Id("vids");
  b.U32(0);  // no compressor: plain bitmaps
  b.U32(0);
  b.U16(0);
  b.U16(0);
  b.U32(0);
  b.U32(1);
  b.U32(static_cast<uint32_t>(rate_));
  b.U32(0);
  b.U32(frames_);
  b.U32(imageSize);
  b.U32(0);
  b.U32(0);
  b.U16(0);
  b.U16(0);
  b.U16(static_cast<uint32_t>(width_));
  b.U16(static_cast<uint32_t>(height_));
  b.End(strh);
  size_t strf = b.Begin("strf");
  b.U32(40);
  b.U32(static_cast<uint32_t>(width_));
  // A positive height declares rows stored from the bottom up. AddFrame writes pixels as it gets
  // them, so the caller must supply that order.
  b.U32(static_cast<uint32_t>(height_));
  b.U16(1);
  b.U16(24);
  b.U32(0);
  b.U32(imageSize);
  b.U32(0);
  b.U32(0);
  b.U32(0);
  b.U32(0);
  b.End(strf);
  b.End(strl);

  if (sound) {
    size_t astrl = b.Begin("LIST");
    b.Id("strl");
    size_t ah = b.Begin("strh");
    b.Id("auds");
    b.U32(0);
    b.U32(0);
    b.U16(0);
    b.U16(0);
    b.U32(1);
    // Scale and rate are both in bytes, and their quotient is the sample rate: 16-bit stereo at
    // 44100 gives 176400 / 4. The length below therefore counts sample frames, not bytes.
    b.U32(static_cast<uint32_t>(blockAlign_));
    b.U32(static_cast<uint32_t>(blockAlign_ * samplesPerSecond_));
    b.U32(0);
    b.U32(soundSamples_);
    b.U32(maxSoundChunk_);
    b.U32(0xFFFFFFFFu);
    b.U32(static_cast<uint32_t>(blockAlign_));
    for (int i = 0; i < 4; ++i) b.U16(0);
    b.End(ah);
    size_t af = b.Begin("strf");
    b.U16(1);  // PCM
    b.U16(static_cast<uint32_t>(channels_));
    b.U32(static_cast<uint32_t>(samplesPerSecond_));
    b.U32(static_cast<uint32_t>(blockAlign_ * samplesPerSecond_));
    b.U16(static_cast<uint32_t>(blockAlign_));
    b.U16(16);
    b.U16(0);
    b.End(af);
    b.End(astrl);
  }
  b.End(hdrl);
  // Padding up to the movie list.
  uint32_t junk = kMoviListOffset - static_cast<uint32_t>(b.Data.size()) - 8;
  b.Id("JUNK");
  b.U32(junk);
  // With sound the headers take 314 bytes, so the JUNK body is 2048 - 314 - 8 = 1726 bytes and
  // ends exactly at the movie list. Headers that grew past 2040 bytes would break this.
  b.Data.resize(kMoviListOffset, 0);
  b.Id("LIST");
  // Counts the "movi" id and all chunks: 4 for a file without chunks.
  b.U32(static_cast<uint32_t>(moviEnd_ - kMoviListOffset - 8));
  b.Id("movi");
  // The RIFF size covers the index when there is one (written by Close).
  uint64_t end = moviEnd_ + (indexWritten_ ? 8 + 16 * index_.size() : 0);
  uint32_t riffSize = static_cast<uint32_t>(end - 8);
  // Patched here and not by End, because the RIFF body goes on past this buffer into the chunks
  // and the index.
  std::memcpy(&b.Data[riff - 4], &riffSize, 4);
  if (std::fseek(file_, 0, SEEK_SET) != 0) return false;
  return std::fwrite(b.Data.data(), 1, b.Data.size(), file_) == b.Data.size();
}

// The index and moviEnd_ change only after the whole chunk is written, so they describe complete
// chunks only. One failure sets failed_, which refuses all later chunks and makes Close leave out
// the index.
bool AviWriter::WriteChunk(uint32_t id, const void* data, uint32_t size, uint32_t flags) {
  if (!file_ || failed_) return false;
  uint32_t head[2] = {id, size};
  bool ok = std::fseek(file_, static_cast<long>(moviEnd_), SEEK_SET) == 0 &&
            std::fwrite(head, 1, 8, file_) == 8 && std::fwrite(data, 1, size, file_) == size;
  if (ok && (size & 1)) ok = std::fputc(0, file_) != EOF;
  if (!ok) {
    failed_ = true;
    return false;
  }
  // Index offsets count from the "movi" id at 2056, so the first chunk gets 2060 - 2056 = 4.
  index_.push_back({id, flags, static_cast<uint32_t>(moviEnd_ - (kMoviListOffset + 8)), size});
  moviEnd_ += 8 + size + (size & 1);
  return true;
}

bool AviWriter::AddFrame(const uint8_t* pixels) {
  uint32_t size = static_cast<uint32_t>(width_ * 3 * height_);
  if (!WriteChunk(Fourcc("00db"), pixels, size, kKeyFrame)) return false;
  ++frames_;
  maxVideoChunk_ = std::max(maxVideoChunk_, size);
  bytesWritten_ += size;
  return true;
}

bool AviWriter::AddSound(int byteCount, const void* samples) {
  if (failed_ || blockAlign_ == 0 || byteCount <= 0 || !samples) return false;
  // Whole sample frames only: 1003 bytes of 16-bit stereo give 250 frames, and the last 3 bytes
  // are dropped.
  uint32_t count = static_cast<uint32_t>(byteCount / blockAlign_);
  uint32_t size = count * static_cast<uint32_t>(blockAlign_);
  if (!WriteChunk(Fourcc("01wb"), samples, size, 0)) return false;
  ++soundChunks_;
  soundSamples_ += count;
  maxSoundChunk_ = std::max(maxSoundChunk_, size);
  bytesWritten_ += size;
  return true;
}

// The index goes first, because WriteHeaders adds its length to the RIFF size once indexWritten_
// is set. The result of fclose counts too, since buffered data may only fail to reach the disk
// there.
bool AviWriter::Close() {
  if (!file_) return false;
  bool ok = !failed_;
  if (ok) {
    uint32_t head[2] = {Fourcc("idx1"), static_cast<uint32_t>(16 * index_.size())};
    ok = std::fseek(file_, static_cast<long>(moviEnd_), SEEK_SET) == 0 && std::fwrite(head, 1, 8, file_) == 8;
    for (size_t i = 0; ok && i < index_.size(); ++i) {
      const IndexEntry& e = index_[i];
      uint32_t entry[4] = {e.Id, e.Flags, e.Offset, e.Size};
      ok = std::fwrite(entry, 1, 16, file_) == 16;
    }
    // The index exists now: the RIFF size counts it.
    indexWritten_ = ok;
    ok = ok && WriteHeaders();
  }
  if (std::fclose(file_) != 0) ok = false;
  file_ = nullptr;
  return ok;
}

// ---- The capture front end --------------------------------------------------

int AviCaptureRunning = 0;
// Owned here: AviAddFrame releases a writer into it and AviStop deletes it.
AviWriter* AviFile = nullptr;
int AviSegment = 0;
std::string AviFirstName;

namespace {

bool AskAviName(std::string& name) {
  FileDialogRequest r;
  r.Title = "Save AVI";
  r.Filter = {{"AVI", "*.avi*"}, {"All Files", "*.*"}};
  r.InitialFolder = ShellLinks.MovieFolder();
  r.DefaultExtension = "avi";
  return SaveFileDialog(name, r);
}

// The frame's sound written once more into a file just opened.
int SoundWriteAviStart() {
  int16_t samples[kMixBufferSamples * 2];
  SoundWriteFrame(samples);
  // Stereo takes 4 bytes per sample and mono 2. The clamp keeps the byte count within the samples
  // buffer.
  int bytes = std::clamp(SamplesPerFrame, 0, kMixBufferSamples) * (SoundStereo ? 4 : 2);
  return AviAddSound(bytes, samples);
}

int StopWithCaptureOff() {
  AviStop();
  AviCaptureRunning = 0;
  return 0;
}

}  // namespace

bool (*AviSaveDialogHook)(std::string& name) = AskAviName;

std::string AviSegmentName(const std::string& first, int segment) {
  size_t dot = first.rfind('.');
  size_t slash = first.find_last_of("/\\");
  // A point in a folder part is no extension: "a.b/run" with segment 1 becomes "a.b/run002".
  if (dot != std::string::npos && slash != std::string::npos && dot < slash) dot = std::string::npos;
  char number[16];
  std::snprintf(number, sizeof number, "%03d", segment + 1);
  if (dot == std::string::npos) return first + number;
  return first.substr(0, dot) + number + first.substr(dot);
}

void AviStop() {
  if (AviFile) {
    AviFile->Close();
    delete AviFile;
    AviFile = nullptr;
  }
  AviSegment = 0;
}

int AviAddFrame(const void* frame, int flags, bool fullWidth, bool lines240) {
  if (!SystemFlags.LoadedGame) return 0;
  if (AviFile) {
    // The limit is in KB; a setting below 1 leaves only the hard limit. The check comes before the
    // picture is added, so a file can end somewhat above the limit.
    uint64_t limit = AviSplitMb >= 1 ? static_cast<uint64_t>(AviSplitMb) * 1024 : UINT64_MAX;
    if (AviFile->BytesWritten() / 1024 > limit || AviFile->BytesWritten() >= kAviHardLimitBytes) {
      // AviStop sets AviSegment back to 0, so the number is saved around it. A nonzero segment
      // makes the code below derive the next name instead of asking again.
      int s = AviSegment;
      AviStop();
      AviSegment = s + 1;
    }
  }
  // An open file keeps its height even when the picture's changes, as its headers hold just one.
  int height = AviFile ? AviFile->Height() : lines240 ? 240 : AviFitHeight ? 224 : 240;
  if (!AviFile) {
    std::string name;
    if (AviSegment == 0) {
      name = RomName + ".avi";
      if (!AviSaveDialogHook || !AviSaveDialogHook(name)) return StopWithCaptureOff();
      AviFirstName = name;
    } else {
      name = AviSegmentName(AviFirstName, AviSegment);
    }
    // The unique_ptr frees the writer when Open fails; AviFile is set only for a file that opened.
    auto writer = std::make_unique<AviWriter>();
    if (!writer->Open(ResolveProgramPath(name), 320, height, SystemFlags.Pal ? 50 : 60)) {
      StopWithCaptureOff();
      ++ModalDialogDepth;
      HostMessageBox("Failed to open AVI file \"" + name + "\".\nIt might be read-only or locked by another program.",
                     "Error", kMbOk | kMbIconError);
      --ModalDialogDepth;
      return 0;
    }
    AviFile = writer.release();
    // With the clean picture the frame's sound reaches the new file before
    // its pictures start (with "AVI Sound" on only, so a silent file stays
    // without a sound track).
    if (CleanAvi) return AviSound ? SoundWriteAviStart() : 1;
  }
  if (!frame) return 1;
  // 960 is 320 pixels of 3 bytes, matching the width given to Open. AddFrame reads width x 3 x
  // height bytes, so the buffer must use the file's height. Bytes the conversion leaves alone stay
  // black.
  std::vector<uint8_t> pixels(static_cast<size_t>(960) * static_cast<size_t>(height), 0);
  CaptureConvertFrame(fullWidth, lines240, 320, frame, pixels.data(), flags & (kCaptureRgb555 | kCaptureSource32),
                      height);
  AviFile->AddFrame(pixels.data());
  return 1;
}

int AviStart() {
  AviSegment = 0;
  // The file's height follows the picture shown when capture starts.
  CapturePicture p = CurrentCapturePicture();
  return AviAddFrame(nullptr, 0, p.FullWidth, p.Lines240);
}

int AviAddSound(int byteCount, const void* samples) {
  if (!AviFile) return 0;
  // The first sound of each file settles its format, so a new segment takes it afresh.
  if (!AviFile->HasSound()) AviFile->SetSoundFormat(SoundStereo ? 2 : 1, SoundRate);
  AviFile->AddSound(byteCount, samples);
  return 1;
}

int AviCaptureFrame() {
  if (!AviCaptureRunning) return 0;
  // With movie sync on, frames outside a playing or finished movie are skipped while capture stays
  // on.
  if (AviSyncWithMovie && ShellLinks.MovieStatus() != kMoviePlaying && ShellLinks.MovieStatus() != kMovieFinished) return 0;
  CapturePicture p = CurrentCapturePicture();
  return AviAddFrame(p.Frame, p.Flags, p.FullWidth, p.Lines240);
}

int AviToggleCommand() {
  if (AviCaptureRunning) {
    // A capture that reached a frame wrote a file (and maybe parts after it).
    const bool written = AviFile != nullptr || AviSegment > 0;
    // Read before AviStop clears it: segment 2 means 3 files, reported as the first and 2 more.
    const int parts = AviSegment + 1;
    AviCaptureRunning = 0;
    AviStop();
    if (written)
      ShowMessage("AVI capture stopped (" + ResolveProgramPath(AviFirstName) +
                  (parts > 1 ? " and " + std::to_string(parts - 1) + " more parts" : std::string()) + ")");
  } else if (AviStart()) {
    AviCaptureRunning = 1;
  }
  ShellLinks.ShownStateChanged();
  return AviCaptureRunning;
}
