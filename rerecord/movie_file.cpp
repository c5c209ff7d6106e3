// The movie file format: the open file's bytes, the header's bytes, the
// option bytes and the backup names.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/file_write.h"
#include "rerecord/movie_file.h"

namespace {

// Turns movie contents into file bytes and back: positioned reads and writes on one descriptor,
// and plain byte functions for the header, the option flags and backup names. Both directions loop
// until the full size is moved or the system stops them, so callers judge the result by the count
// or the error. Frame writes all meet in WriteRun, the one place that cuts the file back after a
// failure. The header functions touch no file; their caller hands the finished bytes to
// WriteHeader.
void PutLe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v), p[1] = static_cast<uint8_t>(v >> 8), p[2] = static_cast<uint8_t>(v >> 16),
  p[3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

// ---- The open file ------------------------------------------------------------

namespace {

// Reads size bytes at offset; the number read.
size_t ReadAt(int fd, void* out, size_t size, uint64_t offset) {
  uint8_t* p = static_cast<uint8_t*>(out);
  size_t got = 0;
  while (got < size) {
    const ssize_t n = ::pread(fd, p + got, size - got, static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    // Zero is the end of the file: the loop ends with a short count, which callers compare with
    // the size they asked for.
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  return got;
}

// Writes size bytes at offset: the number written, and the error that
// stopped it short (0 when all were written).
size_t WriteAt(int fd, const void* in, size_t size, uint64_t offset, int& error) {
  const uint8_t* p = static_cast<const uint8_t*>(in);
  size_t put = 0;
  error = 0;
  while (put < size) {
    ssize_t n;
    // The hook is asked before every pwrite, so also again for the rest after a partial write; an
    // EINTR from it is retried like a real one.
    if (const int e = MovieWriteFault ? MovieWriteFault() : 0) {
      errno = e;
      n = -1;
    } else {
      n = ::pwrite(fd, p + put, size - put, static_cast<off_t>(offset + put));
    }
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that moves nothing sets no errno, so it is given one here; error is then non-zero
      // whenever put falls short of size.
      error = n < 0 ? errno : ENOSPC;
      break;
    }
    put += static_cast<size_t>(n);
  }
  return put;
}

}  // namespace

int (*MovieWriteFault)() = nullptr;

bool MovieFile::Open(const std::string& path, bool& writable) {
  Close();
  fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  writable = fd_ >= 0;
  if (fd_ < 0) fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  return fd_ >= 0;
}

void MovieFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

uint64_t MovieFile::Size() const {
  struct stat st {};
  if (fd_ < 0 || ::fstat(fd_, &st) != 0 || st.st_size < 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

uint64_t MovieFile::Frames() const {
  const uint64_t size = Size();
  // A piece of a frame at the end is not counted: 71 bytes give (71 - 64) / 3 = 2 frames.
  return size < kMovieHeaderSize ? 0 : (size - kMovieHeaderSize) / 3;
}

bool MovieFile::ReadFrame(uint32_t n, uint8_t out[3]) const {
  return fd_ >= 0 && ReadAt(fd_, out, 3, kMovieHeaderSize + 3ull * n) == 3;
}

bool MovieFile::WriteRun(uint64_t first, const uint8_t* bytes, uint64_t count, std::string* why) {
  const uint64_t had = Frames();
  int error = 0;
  const size_t put = WriteAt(fd_, bytes, static_cast<size_t>(3 * count), kMovieHeaderSize + 3 * first, error);
  if (error == 0) return true;
  // The frames written whole stay, and the frames the file held before
  // them; a frame written in part, and every frame after it, go.
  const uint64_t keep = std::min(had, first + put / 3);
  // With had 10, first 4 and 7 bytes put, keep is min(10, 4 + 2) = 6 and the file is cut to 82
  // bytes. When first is the old end, had is the smaller and all the new frames go. The size test
  // keeps ftruncate from lengthening the file.
  if (Size() > kMovieHeaderSize + 3 * keep) (void)!::ftruncate(fd_, static_cast<off_t>(kMovieHeaderSize + 3 * keep));
  if (why) *why = SystemReason(error);
  return false;
}

bool MovieFile::WriteFrame(uint32_t n, const uint8_t b[3], std::string* why) {
  if (fd_ < 0) return true;
  const uint64_t have = Frames();
  if (have >= n) return WriteRun(n, b, 1, why);
  // With 5 frames held and n = 7, run is 3 frames: 0xFF bytes for frames 5 and 6, then b for frame
  // 7. They are written from frame 5, over any partial frame at the end.
  std::vector<uint8_t> run(3 * (n - have + 1), 0xFF);
  std::memcpy(run.data() + run.size() - 3, b, 3);
  return WriteRun(have, run.data(), n - have + 1, why);
}

bool MovieFile::WriteFrames(uint32_t count, const uint8_t* in, std::string* why) {
  if (fd_ < 0) return true;
  return WriteRun(0, in, count, why);
}

bool MovieFile::ReadBytes(uint64_t frames, std::vector<uint8_t>& out) const {
  out.assign(kMovieHeaderSize + 3 * frames, 0);
  if (fd_ < 0) return false;
  return ReadAt(fd_, out.data(), out.size(), 0) == out.size();
}

std::vector<uint8_t> MovieFile::ReadFrom(uint32_t frame) const {
  std::vector<uint8_t> tail;
  if (fd_ < 0) return tail;
  const uint64_t from = kMovieHeaderSize + 3ull * frame, size = Size();
  if (size <= from) return tail;
  tail.resize(static_cast<size_t>(size - from));
  tail.resize(ReadAt(fd_, tail.data(), tail.size(), from));
  return tail;
}

bool MovieFile::ReadHeader(uint8_t header[64]) const {
  return fd_ >= 0 && ReadAt(fd_, header, kMovieHeaderSize, 0) == kMovieHeaderSize;
}

bool MovieFile::WriteHeader(const uint8_t header[64], std::string* why) {
  if (fd_ < 0) return true;
  int error = 0;
  WriteAt(fd_, header, kMovieHeaderSize, 0, error);
  if (error != 0 && why) *why = SystemReason(error);
  return error == 0;
}

// ---- The header bytes ------------------------------------------------------------

bool MovieSignatureMatches(const uint8_t* head, size_t size) {
  return size >= 10 && std::memcmp(head, "Kivo Movie", 10) == 0;
}

void MovieBuildHeader(const MovieHeader& m, uint8_t header[64]) {
  PutLe32(header + 16, m.Rerecords);
  // Below version 9 the pad bytes stay as the caller had them, and below 17 so does the flag byte.
  if (m.Version >= 9) {
    header[20] = m.Pad1Type == 3 ? '3' : '6';
    header[21] = m.Pad2Type == 3 ? '3' : '6';
  }
  if (m.Version > 16)
    header[22] = static_cast<uint8_t>((header[22] & 0x1F) | (m.Pal ? 0x80 : 0) | (m.StartsFromState ? 0x40 : 0) |
                                      (m.ThreePlayers ? 0x20 : 0));
  std::memcpy(header + 24, m.Description, 40);
}

std::string MovieBackupName(const std::string& name, const char* letters) {
  std::string base = name;
  for (char& c : base)
    if (c == '|') c = '_';
  // The extension is taken to be three characters and its dot stays in base, which is why the
  // short-name branch adds a dot.
  if (base.size() > 3) base = base.substr(0, base.size() - 3);
  else base += ".";
  return base + letters + ".kmv";
}

void MoviePackOptions(const uint8_t flags[kMovieOptionFlagCount], uint8_t out[13]) {
  std::memset(out, 0, 13);
  // Flag k is bit k % 8 of byte k / 8, lowest bit first: flag 100 is bit 4 of byte 12.
  for (int k = 0; k < kMovieOptionFlagCount; ++k)
    if (flags[k]) out[k / 8] |= static_cast<uint8_t>(1 << (k % 8));
}

void MovieUnpackOptions(const uint8_t* in, int bytes, uint8_t flags[kMovieOptionFlagCount]) {
  // Thirteen bytes hold all 104 flags; more would run past the array. Flags beyond 8 * bytes are
  // not written, so the caller clears them first.
  bytes = std::clamp(bytes, 0, 13);
  for (int k = 0; k < 8 * bytes; ++k) flags[k] = (in[k / 8] >> (k % 8)) & 1;
}
