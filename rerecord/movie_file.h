// The movie file format (.kmv): its header and the one object that reads
// and writes a movie's bytes. The run of a movie (rerecord/movie.h) keeps
// its header here and goes through MovieFile for every byte.
//
// File layout (little-endian):
//   0   15  "Kivo Movie TEST" (readers check "Kivo Movie" only)
//   15   1  version character, version = character - '0' ('A' = 17)
//   16   4  rerecord count
//   20   2  pad types of players 1 and 2, '3' or '6' (version 9 on)
//   22   1  flags (version 17 on): bit 7 PAL, bit 6 from a state, bit 5 three
//           players; bits 0-4 are kept as found
//   23   1  reserved
//   24  40  description, NUL, then up to 13 option bytes
//   64  3n  frames (a set bit is a released button); n = (size - 64) / 3
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kMovieHeaderSize = 64;
constexpr int kMovieOptionFlagCount = 104;
// A movie longer than this (about 77 hours at 60 frames) is refused as damaged.
constexpr uint64_t kMovieMaxFrames = 1u << 24;
// The largest file a movie reader takes: the header, the longest movie's
// frames and the piece of a frame a file cut short may end in.
constexpr uint64_t kMovieMaxFileBytes = kMovieHeaderSize + 3 * kMovieMaxFrames + 2;

// What a header says.
struct MovieHeader {
  char Signature[17] = {};
  int Version = 17;
  uint32_t Rerecords = 0;
  int Pad1Type = 6, Pad2Type = 3;
  bool Pal = false, StartsFromState = false, ThreePlayers = false;
  char Description[41] = {};
  uint8_t OptionFlags[kMovieOptionFlagCount] = {};
};

// Whether the first bytes of a file (size of them) are a movie's signature.
bool MovieSignatureMatches(const uint8_t* head, size_t size);
// The 64 header bytes of h over header (bytes 0-15 and 23 left as they are
// unless the signature is set).
void MovieBuildHeader(const MovieHeader& h, uint8_t header[64]);
// The option flags packed behind the description, and back.
void MoviePackOptions(const uint8_t flags[kMovieOptionFlagCount], uint8_t out[13]);
void MovieUnpackOptions(const uint8_t* in, int bytes, uint8_t flags[kMovieOptionFlagCount]);
// "run.kmv" -> "run.bak.kmv"; names of three characters or fewer get
// ".bak.kmv" appended.
std::string MovieBackupName(const std::string& name, const char* letters = "bak");

// An open .kmv file. A handle, copied as the movie record is copied:
// Close() ends it for every copy. Reads and writes go straight to the file
// (no buffer), so that a write that fails is known at once and nothing of
// it is left to reach the file later.
class MovieFile {
 public:
  bool IsOpen() const { return fd_ >= 0; }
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
  // frame before it stays readable. False when the write fails, with the
  // system's reason in why: the file is then cut to the whole frames it
  // held before the first frame written (frame n, or the gap's first), so
  // that it stays a movie of frames that were each written whole.
  bool WriteFrame(uint32_t n, const uint8_t b[3], std::string* why = nullptr);
  // count frames from frame 0 (a state's input trailer); a failure as for
  // WriteFrame: the file keeps the frames written whole, and none of the
  // ones it held past them.
  bool WriteFrames(uint32_t count, const uint8_t* in, std::string* why = nullptr);
  // The header and the first frames as they are on disk; false when the
  // file holds fewer (out is then zero-filled past what was read).
  bool ReadBytes(uint64_t frames, std::vector<uint8_t>& out) const;
  // The bytes from frame n's record to the end of the file.
  std::vector<uint8_t> ReadFrom(uint32_t frame) const;
  // The 64 header bytes (false when the file is shorter) and their rewrite
  // (false with the reason when it fails).
  bool ReadHeader(uint8_t header[64]) const;
  bool WriteHeader(const uint8_t header[64], std::string* why = nullptr);

 private:
  // count frames from frame first, or the failure as WriteFrame gives it.
  bool WriteRun(uint64_t first, const uint8_t* bytes, uint64_t count, std::string* why);
  int fd_ = -1;
};

// For tests: when set, asked before each write to an open movie's file; a
// non-zero error number it returns makes that write fail as the system
// would with it.
extern int (*MovieWriteFault)();
