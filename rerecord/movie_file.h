// An open .kmv file: the one place that reads and writes a movie's bytes
// (the layout is in rerecord/movie.h). A handle, copied as the movie record
// is copied: Close() ends it for every copy.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class MovieFile {
 public:
  bool IsOpen() const { return file_ != nullptr; }
  explicit operator bool() const { return IsOpen(); }
  // Opens path for reading and writing, else for reading only (writable is
  // then false); false when it cannot be opened at all.
  bool Open(const std::string& path, bool& writable);
  void Close();
  // Bytes and whole frames in the file.
  uint64_t Size() const;
  uint64_t Frames() const;
  // Frame n (false beyond the file).
  bool ReadFrame(uint32_t n, uint8_t out[3]) const;
  // Frame n; a gap before it is filled with released frames so that every
  // frame before it stays readable.
  void WriteFrame(uint32_t n, const uint8_t b[3]);
  // count frames from frame 0 (a state's input trailer), flushed.
  void WriteFrames(uint32_t count, const uint8_t* in);
  // The header and the first frames as they are on disk; false when the
  // file holds fewer (out is then zero-filled past what was read).
  bool ReadBytes(uint64_t frames, std::vector<uint8_t>& out) const;
  // The bytes from frame n's record to the end of the file.
  std::vector<uint8_t> ReadFrom(uint32_t frame) const;
  // The 64 header bytes (false when the file is shorter) and their rewrite.
  bool ReadHeader(uint8_t header[64]) const;
  void WriteHeader(const uint8_t header[64]);
  void Flush();

 private:
  std::FILE* file_ = nullptr;
};
