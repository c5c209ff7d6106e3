// A movie record: reading a header into it, its pads and options, opening
// its file and copying it, and the frame bytes of the pads.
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

// Moves a movie between its header bytes, its record and the running machine. Reading parses the
// header into the record and leaves the option bytes packed in Description until MovieApplyOptions
// spreads them into flags and sets the track decode states and the RAM cartridge. Writing goes the
// other way: MovieStoreOptions gathers the machine's state into Description, then MovieBuildHeader
// lays the record over the header. Frame packing works directly on the shared ControllerPortBlock,
// and a frame must be unpacked with the same player mode it was packed with.
extern int RamCartPlugged;
extern int RamCartSizeCode;

namespace {

// The cast is for the top byte: 0x80 or more shifted left by 24 does not fit an int.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

uint64_t FileSize(std::FILE* f) {
  struct stat st {};
  if (fstat(fileno(f), &st) != 0 || st.st_size < 0) return 0;
  return static_cast<uint64_t>(st.st_size);
}

size_t DescriptionEnd(const char* d) {
  size_t n = 0;
  while (n < 40 && d[n] != 0) ++n;
  return n;
}

}  // namespace

void MovieInit(MovieRecord& m) {
  m = MovieRecord{};
  m.Pal = SystemFlags.Pal != 0;
}

// Returns 0, or -2 for a file shorter than the header, -3 for a wrong signature and -4 for too
// many frames. These checks come before the first store, so a refused file leaves m as it was.
int MovieParseHeader(MovieRecord& m, const uint8_t* head, uint64_t fileSize) {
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
    // This text fills all 40 characters, so DescriptionEnd finds no room behind it and no option
    // bytes are stored or applied for such a movie.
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

int MovieReadHeader(MovieRecord& m, const std::string& name, std::string* why) {
  if (why) why->clear();
  std::string display, local;
  if (!ObtainFile("submov", display, name, local, nullptr, 0)) {
    // An archive says why it gave no movie (a member over the movie limit);
    // a plain file, the system.
    const bool archived = ArchiveFormatIndex(name.substr(0, name.find('|'))) >= 0;
    // errno may be 0 here; ENOENT then gives a reason instead of a success text.
    if (why)
      *why = archived && !LastObtainFailure().Reason.empty() ? LastObtainFailure().Reason
                                                             : std::strerror(errno ? errno : ENOENT);
    return -1;
  }
  std::FILE* f = std::fopen(local.c_str(), "rb");
  if (!f) {
    if (why) *why = std::strerror(errno);
    DeleteTempFilesOfPurpose("submov", "");
    return -1;
  }
  uint8_t head[kMovieHeaderSize] = {};
  const uint64_t size = FileSize(f);
  const size_t got = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  DeleteTempFilesOfPurpose("submov", "");
  // A short read passes its own count as the size, so the zero bytes left in head are refused with
  // -2 instead of being parsed.
  const int r = MovieParseHeader(m, head, got < kMovieHeaderSize ? got : size);
  if (r == 0) {
    m.Name = name;
    m.Path = local;
  }
  return r;
}

bool MovieCreateFile(const MovieRecord& m, const std::function<bool(std::string* why)>& beforeReplace) {
  uint8_t header[kMovieHeaderSize] = {};
  std::memcpy(header, m.Signature, 16);
  std::memcpy(header + 24, m.Description, 40);
  MovieBuildHeader(m, header);
  return WriteFileAtomically(m.Name, header, sizeof header, nullptr, beforeReplace);
}

bool MovieWriteHeader(MovieRecord& m, std::string* why) {
  if (!m.File) return true;
  m.Pad1Type = (ControllerPortBlock.Port1.PadType & 1) ? 6 : 3;
  m.Pad2Type = (ControllerPortBlock.Port2.PadType & 1) ? 6 : 3;
  // Must come before MovieBuildHeader, which copies Description, option bytes included, into the
  // header.
  MovieStoreOptions(m);
  uint8_t header[kMovieHeaderSize] = {};
  // The header on disk is the base because MovieBuildHeader leaves some of it alone: the
  // signature, the low five bits of byte 22, and byte 23.
  if (!m.File.ReadHeader(header)) std::memcpy(header, m.Signature[0] ? m.Signature : "Kivo Movie TESTA", 16);
  MovieBuildHeader(m, header);
  return m.File.WriteHeader(header, why);
}

void MovieStoreOptions(MovieRecord& m) {
  const size_t end = DescriptionEnd(m.Description);
  // Flags 0-99: the disc's tracks the drive has moved to, so that a player
  // of the movie decodes them before they are needed. Tracks the movie
  // already named stay named (the drive forgets its own when the disc is
  // opened again at the movie's start).
  if (SystemFlags.CdStarted)
    for (int k = 0; k < 100; ++k) m.OptionFlags[k] = (m.OptionFlags[k] || CdTrackUsedFlags[k]) ? 1 : 0;
  // 1 stands for no cartridge, otherwise the value is the size code plus 2: code 3 gives 5, which
  // sets flags 100 and 102. MovieApplyOptions takes 0 as nothing recorded.
  const int v = RamCartPlugged ? RamCartSizeCode + 2 : 1;
  m.OptionFlags[100] = v & 1;
  m.OptionFlags[101] = (v >> 1) & 1;
  m.OptionFlags[102] = (v >> 2) & 1;
  uint8_t packed[13];
  MoviePackOptions(m.OptionFlags, packed);
  // The bytes go behind the NUL as far as they fit. A 30-character description leaves room for 9,
  // flags 0 to 71; the cartridge flags sit in byte 12 and need a description of at most 26
  // characters.
  for (size_t i = 0; end + 1 + i < 40 && i < 13; ++i) m.Description[end + 1 + i] = static_cast<char>(packed[i]);
}

void MovieApplyOptions(MovieRecord& m) {
  const size_t end = DescriptionEnd(m.Description);
  const int bytes = end + 1 < 40 ? static_cast<int>(std::min<size_t>(13, 40 - (end + 1))) : 0;
  // MovieUnpackOptions writes only the flags its bytes cover. The rest must read as 0, so that a
  // movie without cartridge flags leaves the current cartridge alone.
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

void MovieCopy(const MovieRecord& from, MovieRecord& to, bool global) {
  // The assignment below also copies from's handle. Without putting this one back, to would lose
  // its own open descriptor and both records would work on one file.
  const MovieFile keep = to.File;
  to = from;
  to.File = keep;
  if (global) MovieApplyOptions(to);
}

bool MovieOpenFile(MovieRecord& m) {
  if (!m.Valid) return false;
  std::string display, local;
  if (!ObtainFile("mov", display, m.Name, local, nullptr, 0)) return false;
  bool writable = false;
  if (m.File.Open(local, writable) && !writable) m.ReadOnly = 2;
  m.Path = local;
  return m.File.IsOpen();
}

void MovieReadStateFrame(MovieRecord& m, const std::string& stateName) {
  m.HasState = false;
  std::FILE* f = std::fopen(stateName.c_str(), "rb");
  if (!f) return;
  const uint64_t size = FileSize(f);
  uint8_t b[4];
  // The last of the four bytes is at offset 140411, so the file needs at least 140412 bytes.
  // HasState was cleared first and stays false if a test fails, while StateFrame and StateName
  // keep their old values.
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
  // Up is bit 0 and Start bit 7. As a set bit is a released button, Up held alone gives 0xFE.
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
    // Port 1 takes the low half and port 2 the high half: 0x0F and 0x0E pack to 0xEF.
    out[2] = static_cast<uint8_t>(PackExtra(c.Port1) | PackExtra(c.Port2) << 4);
  }
}

void MovieUnpackFrame(bool threePlayers, const uint8_t in[3]) {
  ControllerPortBlockRecord& c = ControllerPortBlock;
  UnpackMain(c.Port1, in[0]);
  // With three players byte 2 is a whole pad, so X, Y, Z and Mode are not in the frame and are not
  // set here.
  if (threePlayers) {
    UnpackMain(c.Pads[0], in[1]);
    UnpackMain(c.Pads[1], in[2]);
  } else {
    UnpackMain(c.Port2, in[1]);
    UnpackExtra(c.Port1, in[2] & 0x0F);
    UnpackExtra(c.Port2, in[2] >> 4);
  }
}
