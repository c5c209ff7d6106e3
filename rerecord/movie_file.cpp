// The movie file: header reading and writing, the option bytes, opening,
// closing and the frame bytes.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/controller.h"
#include "core/system.h"
#include "host/archive.h"
#include "host/file_write.h"
#include "rerecord/files.h"
#include "rerecord/movie.h"
#include "rerecord/movie_file.h"
#include "rerecord/rerecord.h"
#include "segacd/cd_audio.h"
#include "segacd/cd_memory.h"
#include "segacd/cdd.h"
#include "segacd/segacd.h"

extern int RamCartPlugged;
extern int RamCartSizeCode;

MovieRecordData Movie;
std::string MovieError;

namespace {

uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
void PutLe32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v), p[1] = static_cast<uint8_t>(v >> 8), p[2] = static_cast<uint8_t>(v >> 16),
  p[3] = static_cast<uint8_t>(v >> 24);
}

uint64_t FileSize(std::FILE* f) {
  struct stat st {};
  if (fstat(fileno(f), &st) != 0 || st.st_size < 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

// The pad types as the ports stand, saved by a header read and restored by a
// stop.
struct SavedPads {
  uint32_t Port1 = 0, Port2 = 0, Pad1B = 0, Pad1C = 0;
  bool Set = false;
};
SavedPads savedPads;

size_t DescriptionEnd(const char* d) {
  size_t n = 0;
  while (n < 40 && d[n] != 0) ++n;
  return n;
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
    if (const int e = MovieWriteFault ? MovieWriteFault() : 0) {
      errno = e;
      n = -1;
    } else {
      n = ::pwrite(fd, p + put, size - put, static_cast<off_t>(offset + put));
    }
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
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
  if (Size() > kMovieHeaderSize + 3 * keep) (void)!::ftruncate(fd_, static_cast<off_t>(kMovieHeaderSize + 3 * keep));
  if (why) *why = SystemReason(error);
  return false;
}

bool MovieFile::WriteFrame(uint32_t n, const uint8_t b[3], std::string* why) {
  if (fd_ < 0) return true;
  const uint64_t have = Frames();
  if (have >= n) return WriteRun(n, b, 1, why);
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

// ---- The header -------------------------------------------------------------------

void MovieRememberPads() {
  savedPads = {ControllerPortBlock.Port1.PadType, ControllerPortBlock.Port2.PadType,
               ControllerPortBlock.Pads[0].PadType, ControllerPortBlock.Pads[1].PadType, true};
}

void MovieRestorePads() {
  if (!savedPads.Set) return;
  ControllerPortBlock.Port1.PadType = savedPads.Port1;
  ControllerPortBlock.Port2.PadType = savedPads.Port2;
  ControllerPortBlock.Pads[0].PadType = savedPads.Pad1B;
  ControllerPortBlock.Pads[1].PadType = savedPads.Pad1C;
  savedPads.Set = false;
  BuildMultitapTable();
}

void MovieInit(MovieRecordData& m) {
  m = MovieRecordData{};
  m.Pal = SystemFlags.Pal != 0;
}

bool MovieSignatureMatches(const uint8_t* head, size_t size) {
  return size >= 10 && std::memcmp(head, "Kivo Movie", 10) == 0;
}

int MovieParseHeader(MovieRecordData& m, const uint8_t* head, uint64_t fileSize) {
  if (fileSize < kMovieHeaderSize) return -2;
  if (!MovieSignatureMatches(head, kMovieHeaderSize)) return -3;
  const uint64_t frames = (fileSize - kMovieHeaderSize) / 3;
  if (frames > kMovieMaxFrames) return -4;
  std::memcpy(m.Signature, head, 16);
  m.Signature[16] = 0;
  m.Version = head[15] - '0';
  m.Rerecords = Le32(head + 16);
  m.Length = static_cast<uint32_t>(frames);
  m.CutShort = (fileSize - kMovieHeaderSize) % 3 != 0;
  if (m.Version < 9) {
    std::snprintf(m.Description, sizeof m.Description, "%s", "None.  Movie version earlier than TEST9.");
    m.Pad1Type = m.Pad2Type = 0;
    m.Pal = SystemFlags.Pal != 0;
    m.StartsFromState = m.ThreePlayers = false;
  } else {
    std::memcpy(m.Description, head + 24, 40);
    m.Description[40] = 0;
    m.Pad1Type = head[20] - '0';
    m.Pad2Type = head[21] - '0';
    if (m.Version < 17) {
      m.Pal = SystemFlags.Pal != 0;
      m.StartsFromState = m.ThreePlayers = false;
    } else {
      m.Pal = (head[22] & 0x80) != 0;
      m.StartsFromState = (head[22] & 0x40) != 0;
      m.ThreePlayers = (head[22] & 0x20) != 0;
    }
  }
  m.Valid = true;
  return 0;
}

int MovieReadHeader(MovieRecordData& m, const std::string& name) {
  MovieRememberPads();
  MovieError.clear();
  std::string display, local;
  if (!ObtainFile("submov", display, name, local, nullptr, 0)) {
    MovieError = std::strerror(errno ? errno : ENOENT);
    return -1;
  }
  std::FILE* f = std::fopen(local.c_str(), "rb");
  if (!f) {
    MovieError = std::strerror(errno);
    DeleteTempFilesOfPurpose("submov", "");
    return -1;
  }
  uint8_t head[kMovieHeaderSize] = {};
  const uint64_t size = FileSize(f);
  const size_t got = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  DeleteTempFilesOfPurpose("submov", "");
  const int r = MovieParseHeader(m, head, got < kMovieHeaderSize ? got : size);
  if (r == 0) {
    m.Name = name;
    m.Path = local;
  }
  return r;
}

void MovieBuildHeader(const MovieHeader& m, uint8_t header[64]) {
  PutLe32(header + 16, m.Rerecords);
  if (m.Version >= 9) {
    header[20] = m.Pad1Type == 3 ? '3' : '6';
    header[21] = m.Pad2Type == 3 ? '3' : '6';
  }
  if (m.Version > 16)
    header[22] = static_cast<uint8_t>((header[22] & 0x1F) | (m.Pal ? 0x80 : 0) | (m.StartsFromState ? 0x40 : 0) |
                                      (m.ThreePlayers ? 0x20 : 0));
  std::memcpy(header + 24, m.Description, 40);
}

bool MovieCreateFile(const MovieRecordData& m, const std::function<bool(std::string* why)>& beforeReplace) {
  uint8_t header[kMovieHeaderSize] = {};
  std::memcpy(header, m.Signature, 16);
  std::memcpy(header + 24, m.Description, 40);
  MovieBuildHeader(m, header);
  return WriteFileAtomically(m.Name, header, sizeof header, nullptr, beforeReplace);
}

bool MovieWriteHeader(MovieRecordData& m, std::string* why) {
  if (!m.File) return true;
  m.Pad1Type = (ControllerPortBlock.Port1.PadType & 1) ? 6 : 3;
  m.Pad2Type = (ControllerPortBlock.Port2.PadType & 1) ? 6 : 3;
  MovieStoreOptions(m);
  uint8_t header[kMovieHeaderSize] = {};
  if (!m.File.ReadHeader(header)) std::memcpy(header, m.Signature[0] ? m.Signature : "Kivo Movie TESTA", 16);
  MovieBuildHeader(m, header);
  return m.File.WriteHeader(header, why);
}

std::string MovieBackupName(const std::string& name, const char* letters) {
  std::string base = name;
  for (char& c : base)
    if (c == '|') c = '_';
  if (base.size() > 3) base = base.substr(0, base.size() - 3);
  else base += ".";
  return base + letters + ".kmv";
}

void MoviePackOptions(const uint8_t flags[kMovieOptionFlagCount], uint8_t out[13]) {
  std::memset(out, 0, 13);
  for (int k = 0; k < kMovieOptionFlagCount; ++k)
    if (flags[k]) out[k / 8] |= static_cast<uint8_t>(1 << (k % 8));
}

void MovieUnpackOptions(const uint8_t* in, int bytes, uint8_t flags[kMovieOptionFlagCount]) {
  bytes = std::clamp(bytes, 0, 13);
  for (int k = 0; k < 8 * bytes; ++k) flags[k] = (in[k / 8] >> (k % 8)) & 1;
}

void MovieStoreOptions(MovieRecordData& m) {
  const size_t end = DescriptionEnd(m.Description);
  // Flags 0-99: the disc's tracks the drive has moved to, so that a player
  // of the movie decodes them before they are needed. Tracks the movie
  // already named stay named (the drive forgets its own when the disc is
  // opened again at the movie's start).
  if (SystemFlags.CdStarted)
    for (int k = 0; k < 100; ++k) m.OptionFlags[k] = (m.OptionFlags[k] || CdTrackUsedFlags[k]) ? 1 : 0;
  const int v = RamCartPlugged ? RamCartSizeCode + 2 : 1;
  m.OptionFlags[100] = v & 1;
  m.OptionFlags[101] = (v >> 1) & 1;
  m.OptionFlags[102] = (v >> 2) & 1;
  uint8_t packed[13];
  MoviePackOptions(m.OptionFlags, packed);
  for (size_t i = 0; end + 1 + i < 40 && i < 13; ++i) m.Description[end + 1 + i] = static_cast<char>(packed[i]);
}

void MovieApplyOptions(MovieRecordData& m) {
  const size_t end = DescriptionEnd(m.Description);
  const int bytes = end + 1 < 40 ? static_cast<int>(std::min<size_t>(13, 40 - (end + 1))) : 0;
  std::memset(m.OptionFlags, 0, sizeof m.OptionFlags);
  MovieUnpackOptions(reinterpret_cast<const uint8_t*>(m.Description) + end + 1, bytes, m.OptionFlags);
  // The tracks the movie used are decoded ahead.
  if (SystemFlags.CdStarted)
    for (int k = 0; k < std::min(100, 8 * bytes); ++k)
      if (m.OptionFlags[k]) TrackDecodeStates[k] = 2;
  const int v = m.OptionFlags[100] | m.OptionFlags[101] << 1 | m.OptionFlags[102] << 2;
  if (SystemFlags.CdStarted && v != 0) {
    if (v == 1) {
      RamCartPlugged = 0;
    } else if (v - 2 <= 3) {
      RamCartPlugged = 1;
      RamCartSizeCode = v - 2;
    }
    RamCartFromSettings();
  }
}

void MovieCopy(const MovieRecordData& from, MovieRecordData& to, bool global) {
  const MovieFile keep = to.File;
  to = from;
  to.File = keep;
  if (global) MovieApplyOptions(to);
}

bool MovieOpenFile(MovieRecordData& m) {
  if (!m.Valid) return false;
  std::string display, local;
  if (!ObtainFile("mov", display, m.Name, local, nullptr, 0)) return false;
  bool writable = false;
  if (m.File.Open(local, writable) && !writable) m.ReadOnly = 2;
  m.Path = local;
  return m.File.IsOpen();
}

uint64_t MovieFileFrames() { return Movie.File.Frames(); }

bool MovieReadFrame(uint32_t n, uint8_t out[3]) { return Movie.File.ReadFrame(n, out); }

// The header and the first frames of the open movie, as they are on disk.
bool MovieReadBytes(uint64_t frames, std::vector<uint8_t>& out) { return Movie.File.ReadBytes(frames, out); }

bool MovieWriteCopy(const std::string& name, std::string* why) {
  if (!Movie.File) {
    if (why) *why = "no movie is open";
    return false;
  }
  std::vector<uint8_t> bytes;
  const uint64_t onDisk = MovieFileFrames();
  MovieReadBytes(std::min<uint64_t>(onDisk, Movie.Length), bytes);
  // Frames past the end of the file (a cut beyond it) are all released.
  bytes.resize(kMovieHeaderSize + 3ull * std::min<uint64_t>(Movie.Length, kMovieMaxFrames), 0xFF);
  MovieBuildHeader(Movie, bytes.data());
  return WriteFileAtomically(name, bytes.data(), bytes.size(), why);
}

int MovieCloseFile(MovieRecordData& m, std::string* why) {
  if (why) why->clear();
  if (!m.File) return 0;
  if (m.ReadOnly == 0 || m.Status == 2) {
    if (m.ReadOnly != 2) {
      std::string failed;
      MovieWriteHeader(m, &failed);
      const bool longer = m.File.Size() > kMovieHeaderSize + 3ull * m.Length;
      // The kept part goes to a new file that replaces the old one whole.
      if (longer && &m == &Movie) MovieWriteCopy(m.Path, failed.empty() ? &failed : nullptr);
      if (why) *why = failed;
    }
  }
  m.File.Close();
  return 1;
}

void MovieReadStateFrame(MovieRecordData& m, const std::string& stateName) {
  m.HasState = false;
  std::FILE* f = std::fopen(stateName.c_str(), "rb");
  if (!f) return;
  const uint64_t size = FileSize(f);
  uint8_t b[4];
  if (size > 140411 && std::fseek(f, 140408, SEEK_SET) == 0 && std::fread(b, 1, 4, f) == 4) {
    m.StateFrame = Le32(b);
    m.HasState = true;
    m.StateName = stateName;
  }
  std::fclose(f);
}

// ---- Frame bytes -------------------------------------------------------------

namespace {
template <typename Pad>
uint8_t PackMain(const Pad& p) {
  return static_cast<uint8_t>((p.Up & 1) | (p.Down & 1) << 1 | (p.Left & 1) << 2 | (p.Right & 1) << 3 |
                              (p.A & 1) << 4 | (p.B & 1) << 5 | (p.C & 1) << 6 | (p.Start & 1) << 7);
}
template <typename Pad>
void UnpackMain(Pad& p, uint8_t b) {
  p.Up = b & 1, p.Down = (b >> 1) & 1, p.Left = (b >> 2) & 1, p.Right = (b >> 3) & 1;
  p.A = (b >> 4) & 1, p.B = (b >> 5) & 1, p.C = (b >> 6) & 1, p.Start = (b >> 7) & 1;
}
template <typename Pad>
uint8_t PackExtra(const Pad& p) {
  return static_cast<uint8_t>((p.X & 1) | (p.Y & 1) << 1 | (p.Z & 1) << 2 | (p.Mode & 1) << 3);
}
template <typename Pad>
void UnpackExtra(Pad& p, uint8_t b) {
  p.X = b & 1, p.Y = (b >> 1) & 1, p.Z = (b >> 2) & 1, p.Mode = (b >> 3) & 1;
}
}  // namespace

void MoviePackFrame(bool threePlayers, uint8_t out[3]) {
  ControllerPortBlockRecord& c = ControllerPortBlock;
  out[0] = PackMain(c.Port1);
  if (threePlayers) {
    out[1] = PackMain(c.Pads[0]);
    out[2] = PackMain(c.Pads[1]);
  } else {
    out[1] = PackMain(c.Port2);
    out[2] = static_cast<uint8_t>(PackExtra(c.Port1) | PackExtra(c.Port2) << 4);
  }
}

void MovieUnpackFrame(bool threePlayers, const uint8_t in[3]) {
  ControllerPortBlockRecord& c = ControllerPortBlock;
  UnpackMain(c.Port1, in[0]);
  if (threePlayers) {
    UnpackMain(c.Pads[0], in[1]);
    UnpackMain(c.Pads[1], in[2]);
  } else {
    UnpackMain(c.Port2, in[1]);
    UnpackExtra(c.Port1, in[2] & 0x0F);
    UnpackExtra(c.Port2, in[2] >> 4);
  }
}
