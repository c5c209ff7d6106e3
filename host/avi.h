// AVI capture: every frame's picture (320 pixels wide, 24-bit, bottom-up,
// uncompressed) and, with "AVI Sound" on, its sound (16-bit PCM) go into an
// AVI file of our own RIFF writer; past "AVI Split MB" the file is closed
// and the next numbered one (run.avi, run002.avi, run003.avi ...) opens.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// The flags and settings ("AVI Split MB", "AVI Fit Height", ...).
#include "host/capture.h"

// One AVI file being written: a video stream and, once a sound format is
// set, a sound stream; the index and the headers' counts are written when
// the file is closed.
class AviWriter {
 public:
  AviWriter() = default;
  ~AviWriter();
  AviWriter(const AviWriter&) = delete;
  AviWriter& operator=(const AviWriter&) = delete;

  // Creates the file (replacing one of that name) for frames of width x
  // height at rate frames per second; false when it cannot be written.
  bool Open(const std::string& name, int width, int height, int rate);
  // Adds the sound stream: 16-bit PCM of channels at samplesPerSecond. Only
  // before the first sound is added.
  void SetSoundFormat(int channels, int samplesPerSecond);
  bool HasSound() const { return blockAlign_ != 0; }
  // One picture of width x height x 3 bytes; false once the file failed.
  bool AddFrame(const uint8_t* pixels);
  // byteCount bytes of samples; false once the file failed.
  bool AddSound(int byteCount, const void* samples);
  // Writes the index and the final headers; true when the whole file was
  // written. The destructor closes a file still open.
  bool Close();

  bool Failed() const { return failed_; }
  // Picture bytes plus sound bytes written so far.
  uint64_t BytesWritten() const { return bytesWritten_; }
  uint32_t FramesWritten() const { return frames_; }
  uint32_t SamplesWritten() const { return soundSamples_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  int Rate() const { return rate_; }

 private:
  struct IndexEntry {
    uint32_t Id, Flags, Offset, Size;
  };
  bool WriteChunk(uint32_t id, const void* data, uint32_t size, uint32_t flags);
  bool WriteHeaders();

  std::FILE* file_ = nullptr;
  bool failed_ = false;
  int width_ = 0, height_ = 0, rate_ = 60;
  int channels_ = 0, samplesPerSecond_ = 0, blockAlign_ = 0;
  uint32_t frames_ = 0, soundSamples_ = 0, soundChunks_ = 0;
  uint32_t maxVideoChunk_ = 0, maxSoundChunk_ = 0;
  uint64_t bytesWritten_ = 0;
  uint64_t moviEnd_ = 0;  // file offset after the last chunk
  std::vector<IndexEntry> index_;
  bool indexWritten_ = false;
};

// The capture front end.
extern AviWriter* AviFile;  // the open file, null when none
extern int AviSegment;      // 0 for the first file, 1 for name002.avi ...
extern std::string AviFirstName;
// What the first file's save dialog runs: true with name set to the chosen
// path (tests replace it; the default asks through the common save dialog).
extern bool (*AviSaveDialogHook)(std::string& name);
// The name of segment s (0-based) for the first file's name.
std::string AviSegmentName(const std::string& first, int segment);
// Files this large are closed and the next one started even with splitting
// off (the RIFF sizes of one file are 32-bit).
constexpr uint64_t kAviHardLimitBytes = 0xF0000000ull;

// Starts capture (save dialog, file open): 1 when a file is open.
int AviStart();
void AviStop();
// One picture (frame null: only make sure a file is open); 1 or 0.
int AviAddFrame(const void* frame, int flags, bool fullWidth, bool lines240);
// The AVI command: stops a running capture, else starts one.
int AviToggleCommand();
