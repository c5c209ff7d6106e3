/*
 * Turns a disc image into a table of open track files and a table of contents, then serves sectors
 * from them. OpenCdImage picks the route: a cue sheet is parsed by LoadCueSheet, which hands the
 * sheet's data file on to LoadIsoBinImage, while a plain image goes to LoadIsoBinImage directly.
 * That loader closes the old tracks, opens the new files and works out where the tracks and the
 * lead-out lie. CdImageReadSector later turns CddState's position into a file offset and passes
 * the sector to the CDC. CddState.ImageKind must be set before a loader runs, because it decides
 * which layout is built.
 */
#include "segacd/cd_image.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "core/rom.h"
#include "core/services.h"
#include "segacd/cd_audio.h"
#include "segacd/cd_drive.h"
#include "segacd/cd_start.h"
#include "segacd/cd_toc.h"
#include "segacd/cdc.h"
#include "segacd/cdd.h"
#include "segacd/segacd.h"

CdTrackRecord CdTrackTable[100];
// Filled by LoadCueSheet with the same index as CueToc.Entries, so name, kind and contents entry i
// describe one track. An empty name makes LoadIsoBinImage leave that track's record alone.
char CueTrackFileNames[100][1024];
int32_t CueTrackFileKinds[100];
int32_t CdKeepTracksFlag;
int32_t CdAudioTracksMissing;
uint8_t CdSectorBuffer[2352];
uint8_t DiscHeader[kDiscHeaderSize];
// 0 is the real drive, 1 a cue sheet, 2 an image without a sheet. OpenCdImage sets it together
// with CddState.ImageKind.
int CdImageKind = 2;

namespace {

// As a sector number: 99:59:74 is 5999 * 75 + 74 = 449999 frames, less the 150 frames (two
// seconds) that lie before sector 0.
constexpr int32_t kMaxDiscLba = 449849;  // 99:59:74

void Warn(const std::string& text, const char* caption) {
  Shell.MessageBox(text, caption, MessageBoxKind::kWarning);
}

std::string Format(const char* fmt, const std::string& s, int n) {
  char buf[2048];
  std::snprintf(buf, sizeof buf, fmt, s.c_str(), n);
  return buf;
}

bool EndsWithNoCase(const std::string& s, const char* tail) {
  const size_t n = std::strlen(tail);
  return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, tail) == 0;
}

// A dot counts only after the last slash, so "my.discs/game" gains the extension instead of losing
// ".discs/game". The cut at 1019 leaves room for a four-character extension within 1023.
std::string ReplaceExtension(const std::string& path, const char* ext) {
  const size_t slash = path.find_last_of('/');
  const size_t dot = path.find_last_of('.');
  std::string base = (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ? path.substr(0, dot) : path;
  if (base.size() > 1019) base.resize(1019);
  return base + ext;
}

int64_t FileSize(std::FILE* f) {
  struct stat st;
  if (!f || fstat(fileno(f), &st) != 0) return 0;
  return st.st_size;
}

// The buffer is cleared first, so a failed or short read leaves zeros in the part that was not
// read. The callers here rely on that and ignore the result.
bool ReadAt(std::FILE* f, int64_t offset, uint8_t* out, size_t n) {
  std::memset(out, 0, n);
  if (!f || offset < 0 || fseeko(f, offset, SEEK_SET) != 0) return false;
  return std::fread(out, 1, n, f) == n;
}

void CopyName(char (&dst)[512], const std::string& src) {
  const size_t n = std::min<size_t>(src.size(), sizeof dst - 1);
  std::memcpy(dst, src.data(), n);
  dst[n] = 0;
}

// One cue line by the sheet's rules: upper-cased; a FILE name (empty when
// the line is no FILE line).
struct CueLine {
  std::string Text;
  bool Skip = false;
  bool IsFile = false;
  std::string FileName;
};

CueLine ParseCueLine(std::string raw) {
  CueLine line;
  // Upper-casing byte by byte keeps the length, so a position in Text is the same position in the
  // raw line; CueSheetProblem depends on it. File names come out upper-cased too and have to be
  // opened through OpenCaseInsensitive.
  for (char& ch : raw) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  line.Text = raw;
  if (raw.rfind("REM", 0) == 0 || raw.rfind("#", 0) == 0 || raw.rfind("//", 0) == 0) {
    line.Skip = true;
    return line;
  }
  size_t p = raw.find_first_not_of(" \t");
  if (p == std::string::npos) return line;
  // A blank or a quote must follow the word, so that a line starting with "FILENAME" is not taken
  // for a FILE line.
  if (raw.compare(p, 4, "FILE") == 0 && p + 4 < raw.size() && (raw[p + 4] == ' ' || raw[p + 4] == '\t' || raw[p + 4] == '"')) {
    line.IsFile = true;
    size_t q = raw.find_first_not_of(" \t", p + 4);
    if (q == std::string::npos) return line;
    std::string name;
    int quotes = 0;
    for (size_t k = q; k < raw.size(); ++k) {
      const char ch = raw[k];
      if (ch == '"') {
        ++quotes;
        if (quotes == 2) break;
        continue;
      }
      // Only an unquoted name ends at a blank: FILE "MY GAME.BIN" BINARY gives MY GAME.BIN, while
      // FILE GAME.BIN BINARY gives GAME.BIN.
      if ((ch == ' ' || ch == '\t') && quotes == 0) break;
      if (ch == '\r' || ch == '\n') break;
      name += ch;
    }
    line.FileName = name;
  }
  return line;
}

// Reads the sheet's lines (at most 1023 characters each; the rest of a
// longer line is dropped).
bool ReadCueLines(const std::string& path, std::vector<std::string>& lines) {
  std::FILE* f = OpenCaseInsensitive(path);
  if (!f) return false;
  std::string cur;
  bool overlong = false;
  int ch;
  while ((ch = std::fgetc(f)) != EOF) {
    if (ch == '\n') {
      lines.push_back(cur);
      cur.clear();
      overlong = false;
      // Bounds the memory used when something that is no cue sheet, such as a large binary file,
      // is read as one.
      if (lines.size() > 100000) break;
      continue;
    }
    if (ch == '\r') continue;
    if (cur.size() < 1023)
      cur += static_cast<char>(ch);
    else
      overlong = true;
  }
  (void)overlong;
  if (!cur.empty()) lines.push_back(cur);
  std::fclose(f);
  return true;
}

bool Contains(const std::string& s, const char* word) { return s.find(word) != std::string::npos; }

// Parses " TRACK %d" / " INDEX 01 %d:%d:%d" after blanks.
bool MatchTrack(const std::string& s, int& number) {
  size_t p = s.find_first_not_of(" \t");
  if (p == std::string::npos || s.compare(p, 5, "TRACK") != 0) return false;
  p += 5;
  const char* c = s.c_str() + p;
  char* end;
  const long v = std::strtol(c, &end, 10);
  if (end == c) return false;
  number = static_cast<int>(std::clamp<long>(v, -1000, 1000));
  return true;
}

// Accepts index number 1 only, so the pregap's INDEX 00 never sets a track's start. Parts out of
// range are clamped: 00:61:80 becomes 00:59:74. On false the outputs are untouched.
bool MatchIndex01(const std::string& s, int& m, int& sec, int& f) {
  size_t p = s.find_first_not_of(" \t");
  if (p == std::string::npos || s.compare(p, 5, "INDEX") != 0) return false;
  const char* c = s.c_str() + p + 5;
  char* end;
  const long idx = std::strtol(c, &end, 10);
  if (end == c || idx != 1) return false;
  long v[3];
  c = end;
  for (int k = 0; k < 3; ++k) {
    if (k > 0) {
      if (*c != ':') return false;
      ++c;
    }
    v[k] = std::strtol(c, &end, 10);
    if (end == c) return false;
    c = end;
  }
  m = static_cast<int>(std::clamp<long>(v[0], 0, 99));
  sec = static_cast<int>(std::clamp<long>(v[1], 0, 59));
  f = static_cast<int>(std::clamp<long>(v[2], 0, 74));
  return true;
}

// Length in sectors, estimated from the file size and the first frame's bitrate alone: 1600000
// bytes at 128000 bits per second are 100 seconds, or 7500 sectors. With subtract set, 294 are
// taken off, leaving 7206. An unknown bitrate gives 0.
int32_t Mp3TrackLength(std::FILE* f, bool subtract) {
  const int32_t bitrate = Mp3FirstFrameBitrate(f);
  if (bitrate <= 0) return 0;
  const float length = static_cast<float>(FileSize(f)) / static_cast<float>(bitrate / 8) * 75.0f;
  int32_t n = static_cast<int32_t>(std::min(length, 449849.0f));
  if (subtract) n -= 294;
  return std::max(n, 0);
}

// Several records may hold one handle. CloseCdTracks asks this so that each handle is closed only
// at its first record.
bool SameHandleEarlier(int k) {
  for (int j = 0; j < k; ++j)
    if (CdTrackTable[j].File == CdTrackTable[k].File) return true;
  return false;
}

}  // namespace

// Only the last path component is matched without case; the folder must exist as written. The
// first match in directory order wins. found is written only on success and as the last use of
// path, so it may point to the very string passed as path, as OpenCdImage does.
std::FILE* OpenCaseInsensitive(const std::string& path, std::string* found) {
  if (path.empty()) return nullptr;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  struct stat st;
  // Opening a folder for reading can succeed on POSIX systems, hence the test for a regular file
  // here and again for the match below.
  if (f && fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode)) {
    if (found) *found = path;
    return f;
  }
  if (f) std::fclose(f);
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string leaf = slash == std::string::npos ? path : path.substr(slash + 1);
  DIR* d = opendir(folder.c_str());
  if (!d) return nullptr;
  std::string match;
  while (dirent* e = readdir(d)) {
    if (strcasecmp(e->d_name, leaf.c_str()) == 0) {
      match = (slash == std::string::npos ? std::string() : folder) + e->d_name;
      break;
    }
  }
  closedir(d);
  if (match.empty()) return nullptr;
  f = std::fopen(match.c_str(), "rb");
  if (f && (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode))) {
    std::fclose(f);
    return nullptr;
  }
  if (f && found) *found = match;
  return f;
}

std::string ResolveCuePath(const std::string& cuePath, const std::string& rawName) {
  std::string name = rawName;
  std::replace(name.begin(), name.end(), '\\', '/');
  if (name.empty() || name[0] == '/' || (name.size() > 1 && name[1] == ':')) return "";
  // A vertical bar names an archive member in a game path: a sheet's file is
  // a plain file beside it, and such a name would be read as another path.
  if (name.find('|') != std::string::npos) return "";
  // Counts how deep the path is below the sheet's folder, part by part. The test has to be made at
  // each "..": "../a/b" ends at depth 1 but has already left the folder, whereas "a/../b" stays
  // inside.
  int depth = 0;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    if (part == "..") {
      if (--depth < 0) return "";
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    start = end + 1;
  }
  std::string out = cuePath;
  // Both cuts at 1023 keep the result within a CueTrackFileNames entry with its terminator.
  if (out.size() > 1023) out.resize(1023);
  const size_t cut = out.find_last_of("/\\");
  out = cut == std::string::npos ? std::string() : out.substr(0, cut + 1);
  out += name;
  if (out.size() > 1023) out.resize(1023);
  return out;
}

// Takes the first FILE line of type BINARY or ISO. If that file cannot be opened, an .iso with the
// sheet's own base name is tried. If both fail, out keeps the resolved name, or is empty when no
// usable name was found, and the loader reports the failure.
void CueFindDataFile(std::string& out, const std::string& cuePath) {
  std::vector<std::string> lines;
  if (!ReadCueLines(cuePath, lines)) return;
  std::string data;
  for (const std::string& raw : lines) {
    CueLine line = ParseCueLine(raw);
    if (line.IsFile && !line.FileName.empty() && (Contains(line.Text, "BINARY") || Contains(line.Text, "ISO"))) {
      data = line.FileName;
      break;
    }
  }
  out = ResolveCuePath(cuePath, data);
  std::string found;
  std::FILE* f = nullptr;
  // A sheet that names a cue file as its data is not followed, which leaves the .iso beside it as
  // the only candidate.
  if (!(out.size() > 3 && EndsWithNoCase(out, "CUE"))) f = OpenCaseInsensitive(out, &found);
  if (f) {
    std::fclose(f);
    out = found;
    return;
  }
  const std::string iso = ReplaceExtension(cuePath, ".iso");
  if ((f = OpenCaseInsensitive(iso, &found))) {
    std::fclose(f);
    out = found;
    return;
  }
  out = ResolveCuePath(cuePath, data);
}

std::string CueSheetProblem(const std::string& cuePath, const std::string& shownAs) {
  const std::string sheet = "the cue sheet \"" + (shownAs.empty() ? cuePath : shownAs) + "\"";
  std::vector<std::string> lines;
  if (!ReadCueLines(cuePath, lines)) return sheet + " cannot be read";
  std::string name;  // as the sheet writes it
  for (const std::string& raw : lines) {
    const CueLine line = ParseCueLine(raw);
    if (!line.IsFile || line.FileName.empty() || !(Contains(line.Text, "BINARY") || Contains(line.Text, "ISO")))
      continue;
    // Finds the upper-cased name in the upper-cased line and cuts the same span out of the raw
    // line, so the message shows the name in the sheet's own spelling.
    const size_t at = line.Text.find(line.FileName);
    name = at == std::string::npos ? line.FileName : raw.substr(at, line.FileName.size());
    break;
  }
  std::string data;
  CueFindDataFile(data, cuePath);
  // The same search the loader uses decides first; the reasons below are worked out only once it
  // has led to no disc.
  if (!data.empty() && !EndsWithNoCase(data, ".cue")) {
    const int type = DetectFileType(data);
    if (type == kRomTypeCd || type == kRomTypeCdRaw) return "";
  }
  if (name.empty()) return sheet + " names no data file (a FILE line of type BINARY)";
  if (name.find('|') != std::string::npos)
    return sheet + " names the data file \"" + name + "\", whose name holds a '|', which is not used";
  if (EndsWithNoCase(name, ".cue"))
    return sheet + " names the cue sheet \"" + name + "\" as its data file, which is not a CD image";
  if (ResolveCuePath(cuePath, name).empty())
    return sheet + " names the data file \"" + name + "\" outside its own folder, which is not used";
  std::FILE* f = OpenCaseInsensitive(data);
  if (!f) return sheet + " names the data file \"" + name + "\", which cannot be found or read";
  std::fclose(f);
  return sheet + " names the data file \"" + name + "\", which is not a CD image";
}

int LoadCueSheet(uint8_t* header, const std::string& cuePath) {
  std::memset(&CueToc, 0, sizeof CueToc);
  CueToc.FirstTrack = 0xFF;
  CueToc.LastTrack = 0;
  std::memset(CueTrackFileNames, 0, sizeof CueTrackFileNames);
  std::memset(CueTrackFileKinds, 0, sizeof CueTrackFileKinds);
  std::vector<std::string> lines;
  if (!ReadCueLines(cuePath, lines)) {
    Warn("The cue sheet \"" + cuePath + "\" cannot be read.", "Cue File Warning");
    CueToc.FirstTrack = 0;
    return -1;
  }
  // i is the index of the current track, -1 before the first TRACK line. fileName and kind carry
  // over from a FILE line to the TRACK lines after it, so several tracks can share one file.
  int i = -1, kind = 1;
  std::string fileName;
  bool renumbered = false;
  for (const std::string& raw : lines) {
    CueLine line = ParseCueLine(raw);
    if (line.Skip) continue;
    if (line.IsFile && !line.FileName.empty()) {
      fileName = line.FileName;
      if (Contains(line.Text, "BINARY") || Contains(line.Text, "ISO"))
        kind = 1;
      else if (Contains(line.Text, "MP3"))
        kind = 3;
      else if (Contains(line.Text, "WAV"))
        kind = 4;
      continue;
    }
    int number, m, s, f;
    if (MatchTrack(line.Text, number)) {
      // At most 99 tracks are taken, so index 99 stays free for the lead-out entry.
      if (i + 1 >= 99) continue;
      ++i;
      // Track numbers run on from the first one: the table is indexed by
      // track number minus the first.
      int want = i == 0 ? std::clamp(number, 1, 99) : CueToc.FirstTrack + i;
      // Tracks written as 2, 3, 5 are stored as 2, 3, 4, and the user is told once after the whole
      // sheet is read.
      if (want != number) renumbered = true;
      CdTocEntry& e = CueToc.Entries[i];
      e.TrackNumber = static_cast<uint8_t>(want);
      e.DataFlag = Contains(line.Text, "AUDIO") ? 0 : 1;
      if (i == 0) CueToc.FirstTrack = static_cast<uint8_t>(want);
      CueToc.LastTrack = static_cast<uint8_t>(want);
      const std::string resolved = ResolveCuePath(cuePath, fileName);
      if (resolved.empty() && !fileName.empty())
        Warn(Format("The file \"%s\" of track %02d lies outside the cue sheet's folder and is not used.", fileName, want),
             "Cue File Warning");
      std::snprintf(CueTrackFileNames[i], sizeof CueTrackFileNames[i], "%s", resolved.c_str());
      CueTrackFileKinds[i] = kind;
    } else if (MatchIndex01(line.Text, m, s, f) && i >= 0) {
      CdTocEntry& e = CueToc.Entries[i];
      e.Minute = static_cast<uint8_t>(m), e.Second = static_cast<uint8_t>(s), e.Frame = static_cast<uint8_t>(f);
      // Sheet times count from the start of the file. Data tracks get the two seconds that precede
      // sector 0, audio tracks two seconds more; CdImageReadSector takes those extra 150 sectors
      // off again when it computes a file offset.
      MsfAdd(e, 0, e.DataFlag ? 2 : 4);
    }
  }
  // Without a TRACK line FirstTrack is still 0xFF and becomes 0 here, which LoadIsoBinImage treats
  // as a sheet with no tracks.
  if (CueToc.FirstTrack > CueToc.LastTrack) CueToc.FirstTrack = CueToc.LastTrack;
  // Keep the lead-out inside the table.
  if (CueToc.LastTrack > 99) {
    // Three tracks starting at 99 would end at 101: the shift is 2 and they become 97 to 99.
    const int shift = CueToc.LastTrack - 99;
    CueToc.FirstTrack = static_cast<uint8_t>(CueToc.FirstTrack - shift);
    CueToc.LastTrack = 99;
    for (int k = 0; k <= i; ++k) CueToc.Entries[k].TrackNumber = static_cast<uint8_t>(CueToc.FirstTrack + k);
    renumbered = true;
  }
  if (renumbered)
    Warn("The track numbers of \"" + cuePath + "\" do not run on one by one; the tracks are numbered in order.",
         "Cue File Warning");
  std::string data;
  CueFindDataFile(data, cuePath);
  return LoadIsoBinImage(header, data);
}

// Returns 0 when loaded, -1 when the image cannot be read and -2 when it is no disc image; on
// failure the header is cleared. With ImageKind 1 the layout comes from CueToc, which LoadCueSheet
// must have filled; otherwise from audio files found beside the image.
int LoadIsoBinImage(uint8_t* header, const std::string& imagePath) {
  CloseCdTracks();
  CdTrackRecord& r0 = CdTrackTable[0];
  const int type = imagePath.empty() ? kRomTypeUnreadable : DetectFileType(imagePath);
  if (type == kRomTypeCdRaw)
    r0.Kind = kTrackRaw;
  else if (type == kRomTypeCd)
    r0.Kind = kTrackIso;
  else {
    std::memset(header, 0, kDiscHeaderSize);
    r0.Kind = 0;
    return type == kRomTypeUnreadable ? -1 : -2;
  }
  std::string found;
  r0.File = OpenCaseInsensitive(imagePath, &found);
  r0.PcmFile = nullptr;
  if (!r0.File) {
    std::memset(header, 0, kDiscHeaderSize);
    r0.Kind = 0;
    r0.SectorCount = 0;
    return -1;
  }
  CopyName(r0.FileName, found);
  const int64_t size = FileSize(r0.File);
  r0.SectorCount = static_cast<int32_t>(std::min<int64_t>(size / (r0.Kind == kTrackIso ? 2048 : 2352), kMaxDiscLba));
  // A raw sector has 16 bytes of sync and header before its user data, so offset 0x100 of an ISO
  // is 0x110 in a raw image.
  ReadAt(r0.File, r0.Kind == kTrackIso ? 0x100 : 0x110, header, kDiscHeaderSize);
  std::fseek(r0.File, 0, SEEK_SET);
  CdToc.FirstTrack = 1;
  CdToc.Entries[0] = CdTocEntry{1, 1, 0, 2, 0};
  // The contents beyond the first entry and the other records stay as they were, so the rest of
  // the layout is not rebuilt.
  if (CdKeepTracksFlag) {
    QueueAllTrackDecodes();
    return 0;
  }
  // d is the data file's length in sectors, a the shift that inserted MP3 tracks cause for later
  // tracks, p the position reached so far, and n the track number of the lead-out.
  const int32_t d = r0.SectorCount;
  int32_t a = 0, p = 0, n;
  if (CddState.ImageKind == 1) {
    CdToc = CueToc;
    CdToc.Entries[0].DataFlag = CueToc.Entries[0].DataFlag;
    const int count = CueToc.LastTrack >= CueToc.FirstTrack && CueToc.FirstTrack > 0
                          ? std::min(CueToc.LastTrack - CueToc.FirstTrack + 1, 99)
                          : 0;
    if (count == 0) {
      CdToc.FirstTrack = CdToc.LastTrack = 1;
      CdToc.Entries[0] = CdTocEntry{1, 1, 0, 2, 0};
    }
    for (int i = 0; i < count; ++i) {
      if (!CueTrackFileNames[i][0] || CdToc.Entries[i].DataFlag) continue;
      CdTrackRecord& r = CdTrackTable[i];
      const int k = CueTrackFileKinds[i];
      r.Kind = k;
      const std::string name = CueTrackFileNames[i];
      const int trackNo = CdToc.Entries[i].TrackNumber;
      if (k == 1 || k == 2) {
        const int32_t s = MsfToLba(CdToc.Entries[i]);
        if (i > 0) {
          const int32_t s1 = MsfToLba(CdToc.Entries[i - 1]);
          CdTrackRecord& prev = CdTrackTable[i - 1];
          // The previous track came from its own file and takes up room the sheet does not count.
          // If an MP3 of 500 sectors was placed at 1400 and this track also stands at 1400 in the
          // sheet, a grows by 500 and the track starts at 1900.
          if (prev.Kind != 1 && prev.Kind != 2) {
            a += prev.SectorCount - (s - s1);
          } else if (s > s1) {
            prev.SectorCount = s - s1;
          } else {
            // The previous start has already been shifted past this one, so the length comes from
            // the sheet's own times. For sheet starts 1000 and 1500 with the former moved to 1600,
            // l is 500 and a is 500 - (1500 - 1600) = 600, the shift already in force.
            const int32_t l = MsfToLba(CueToc.Entries[i]) - MsfToLba(CueToc.Entries[i - 1]);
            prev.SectorCount = l;
            a = l - (s - s1);
          }
        }
        if (a != 0) MsfAdd(CdToc.Entries[i], a, 0);
        p = s + a;
        std::string at;
        r.File = OpenCaseInsensitive(name, &at);
        if (!r.File) {
          // A missing BINARY audio file would play the data file as noise:
          // the track stays silent instead.
          CdAudioTracksMissing = 1;
          Warn(Format("Couldn't find audio file \"%s\" for track %02d.", name, trackNo), "Cue File Warning");
          r.Kind = kTrackBinary;
        }
        r.PcmFile = nullptr;
        CopyName(r.FileName, r.File ? at : name);
      } else if (k == 3 || k == 4) {
        std::string at;
        std::FILE* f = OpenCaseInsensitive(name, &at);
        if (!f || k == 4) {
          if (k == 4 && f)
            Warn(Format("Couldn't use audio file \"%s\" for track %02d because WAV files are not supported. Please "
                        "use either BINARY audio tracks or MP3 files.",
                        name, trackNo),
                 "Cue File Warning");
          else if (k == 4)
            Warn(Format("Couldn't find audio file \"%s\" for track %02d, and WAV files are not supported anyway. "
                        "Please use either BINARY audio tracks or MP3 files.",
                        name, trackNo),
                 "Cue File Warning");
          else
            Warn(Format("Couldn't find audio file \"%s\" for track %02d.", name, trackNo), "Cue File Warning");
          if (f) std::fclose(f);
          CdAudioTracksMissing = 1;
          // The empty record has no file, so the track keeps its place in the contents but plays
          // nothing.
          r = CdTrackRecord{};
          r.Kind = kTrackBinary;
          continue;
        }
        r.File = f;
        CopyName(r.FileName, at);
        Msf m;
        LbaToMsf(p, m);
        CdTocEntry& e = CdToc.Entries[i];
        e.Minute = m.Minute, e.Second = m.Second, e.Frame = m.Frame;
        // The first MP3 of a run goes where the next BINARY track stands in the sheet, or past the
        // end of the data file when there is none. Further MP3s of the run follow at p, the end of
        // the one before.
        if (i == 0 || CueTrackFileKinds[i - 1] == 1 || CueTrackFileKinds[i - 1] == 2) {
          int j = i + 1;
          while (j < count && CueTrackFileKinds[j] != 1 && CueTrackFileKinds[j] != 2) ++j;
          if (j < count && CueTrackFileNames[j][0]) {
            e.Minute = CdToc.Entries[j].Minute, e.Second = CdToc.Entries[j].Second, e.Frame = CdToc.Entries[j].Frame;
          } else {
            LbaToMsf(d, m);
            e.Minute = m.Minute, e.Second = m.Second, e.Frame = m.Frame;
            MsfAdd(e, a, 2);
          }
        }
        p = MsfToLba(e);
        r.Kind = kTrackMp3;
        r.SectorCount = Mp3TrackLength(f, true);
        p += r.SectorCount;
      }
    }
    n = std::max<int>(CdToc.LastTrack + 1, 2);
  } else {
    p = d;
    int t = 2;
    // Looks for companion audio files by number. Tracks are numbered in the order found, not by
    // the number in the name: files 02 and 04 become tracks 2 and 3.
    for (int num = 0; num <= 99 && t <= 99; ++num) {
      static const char* const kPatterns[20] = {
          "%02d.mp3", " %02d.mp3", "-%02d.mp3", "_%02d.mp3", " - %02d.mp3", "%d.mp3", " %d.mp3",
          "-%d.mp3",  "_%d.mp3",   " - %d.mp3", "%02d.wav", " %02d.wav", "-%02d.wav", "_%02d.wav",
          " - %02d.wav", "%d.wav", " %d.wav", "-%d.wav", "_%d.wav", " - %2d.wav"};
      for (int k = 0; k < 40; ++k) {
        // Cutting 4 characters removes the extension, so "GAME.ISO" leads to "GAME02.mp3". Cutting
        // 6 also removes a two-digit number, so "GAME01.ISO" leads to the same name. The shorter
        // cut is tried first, and the first file that opens wins.
        const size_t cut = k < 20 ? 4 : 6;
        if (found.size() <= cut) break;
        char tail[32];
        std::snprintf(tail, sizeof tail, kPatterns[k % 20], num);
        const std::string candidate = found.substr(0, found.size() - cut) + tail;
        std::string at;
        std::FILE* f = OpenCaseInsensitive(candidate, &at);
        if (!f) continue;
        CdTrackRecord& r = CdTrackTable[t - 1];
        r.File = f;
        r.PcmFile = nullptr;
        CopyName(r.FileName, at);
        Msf m;
        LbaToMsf(p, m);
        CdToc.Entries[t - 1] = CdTocEntry{0, static_cast<uint8_t>(t), m.Minute, m.Second, m.Frame};
        const bool mp3 = (k % 20) < 10;
        r.Kind = mp3 ? kTrackMp3 : kTrackWav;
        // A WAV file is not measured; it takes a fixed 1000 sectors in the layout.
        r.SectorCount = mp3 ? Mp3TrackLength(f, false) : 1000;
        p += r.SectorCount;
        ++t;
        break;
      }
    }
    CdToc.LastTrack = static_cast<uint8_t>(t - 1);
    n = t;
  }
  const int e = std::clamp(n - int(CdToc.FirstTrack), 1, kCdMaxTracks - 1);
  CdTocEntry& lead = CdToc.Entries[e];
  lead.TrackNumber = static_cast<uint8_t>(n);
  lead.DataFlag = 0;
  // When the disc ends with a separate audio file, the lead-out must follow that file, not the
  // data. With d = 1000 and a last track of 500 sectors at 1000, a becomes 500 and the lead-out
  // lands at 1500 plus two seconds.
  if (CdTrackTable[e - 1].Kind != 1 && CdTrackTable[e - 1].Kind != 2)
    a += MsfToLba(CdToc.Entries[e - 1]) + CdTrackTable[e - 1].SectorCount - d;
  Msf m;
  LbaToMsf(d, m);
  lead.Minute = m.Minute, lead.Second = m.Second, lead.Frame = m.Frame;
  MsfAdd(lead, a, 2);
  if (CddState.ImageKind == 1) {
    // The last track gets what is left of the data file after its start. This has to come after
    // the lead-out step, which still reads that record's earlier length. For a lone data track p
    // is 0, so record 0 keeps all d sectors.
    const int last = std::clamp(CueToc.LastTrack - int(CueToc.FirstTrack), 0, 99);
    CdTrackTable[last].SectorCount = std::max(d - p, 0);
  }
  if (MsfToLba(lead) > kMaxDiscLba) {
    int k = 0;
    while (k < 100 && CdTrackTable[k].Kind != 3 && CdTrackTable[k].Kind != 4) ++k;
    if (k > 1 && k < 100 && k < n && k <= e) {
      // Closes up the gap before the first separate audio track, but leaves at least 8850 sectors
      // from the previous track's start. With an excess of 2000 and starts at 0 and 20000, 11150
      // could go, so everything from track k to the lead-out moves 2000 earlier.
      int32_t dd = std::min(MsfToLba(lead) - kMaxDiscLba,
                            MsfToLba(CdToc.Entries[k]) - MsfToLba(CdToc.Entries[k - 1]) - 8850);
      if (dd > 0)
        for (int j = k; j <= e; ++j) MsfAdd(CdToc.Entries[j], -dd, 0);
    }
    if (MsfToLba(lead) > kMaxDiscLba) {
      char text[512];
      std::snprintf(text, sizeof text,
                    "Warning: The CD size including audio is %02d:%02d:%02d, which is longer than the maximum of "
                    "%02d:%02d:%02d. You may encounter problems with audio tracks not playing correctly.",
                    lead.Minute, lead.Second, lead.Frame, 99, 59, 74);
      Warn(text, "CD Loading Warning");
    }
  }
  QueueAllTrackDecodes();
  return 0;
}

int OpenCdImage(const std::string& name, uint8_t* header) {
  CdAudioClearRings();
  CdAudioTracksMissing = 0;
  if (name.empty()) {
    CddState.ImageKind = CdImageKind = 0;
    RealDriveLoadDisc(header);
    AspiPreventRemoval(1);
    return 0;
  }
  int result;
  std::string cue = name;
  std::FILE* probe = nullptr;
  // A sheet of the same base name takes precedence: choosing "game.iso" with "game.cue" beside it
  // loads the sheet, which brings its audio tracks along.
  if (!EndsWithNoCase(name, ".cue")) {
    cue = ReplaceExtension(name, ".cue");
    probe = OpenCaseInsensitive(cue, &cue);
  }
  if (EndsWithNoCase(name, ".cue") || probe) {
    if (probe) std::fclose(probe);
    CddState.ImageKind = CdImageKind = 1;
    result = LoadCueSheet(header, cue);
  } else {
    CddState.ImageKind = CdImageKind = 2;
    result = LoadIsoBinImage(header, name);
  }
  CddState.DiscPresent = 1;
  if (result == -1)
    Warn("The disc image \"" + name + "\" cannot be opened.", "CD Loading Warning");
  else if (result == -2)
    Warn("\"" + name + "\" is not a CD image (an ISO or raw BIN image, or a cue sheet naming one).",
         "CD Loading Warning");
  return result;
}

int32_t CdDataFilePartialBytes() {
  const CdTrackRecord& r0 = CdTrackTable[0];
  if (!r0.File || (r0.Kind != kTrackIso && r0.Kind != kTrackRaw)) return 0;
  return static_cast<int32_t>(FileSize(r0.File) % (r0.Kind == kTrackIso ? 2048 : 2352));
}

// Delivers the sector at CddState.CurrentLba to the CDC, as 2048 bytes of user data or 2352 bytes
// of audio, which is 1/75 second of 16-bit stereo at 44100 Hz. Returns -1, with nothing delivered,
// when there is no data file.
int CdImageReadSector() {
  const bool data = (CdDriveControl & kCdDataFlag) != 0;
  if (data) {
    CdTrackRecord& r0 = CdTrackTable[0];
    if (!r0.File || r0.SectorCount <= 0) return -1;
    const int32_t s = std::clamp(CddState.CurrentLba, 0, r0.SectorCount - 1);
    const int64_t offset = r0.Kind == kTrackIso ? int64_t(s) * 2048 : int64_t(s) * 2352 + 16;
    ReadAt(r0.File, offset, CdSectorBuffer, 2048);
  } else {
    const int index = CdTocIndex(CddState.CurrentTrack);
    CdTrackRecord& r = CdTrackTable[index];
    // Cleared so that an audio track without a readable file reaches the CDC as silence rather
    // than as the previous sector.
    std::memset(CdSectorBuffer, 0, sizeof CdSectorBuffer);
    if (r.Kind == kTrackMp3) {
      int64_t offset = 0;
      bool temporary = false;
      std::FILE* f = OpenTrackPcmAt(index, offset, temporary);
      if (f) ReadAt(f, offset, CdSectorBuffer, 2352);
      if (f && temporary) std::fclose(f);
      CdAudioWriteSector(44100, CdSectorBuffer, 2);
    } else if (r.Kind == kTrackBinary && r.File) {
      const int t = TrackOfLba(CddState.CurrentLba);
      // rel is counted in the played layout, which inserted MP3 tracks may have shifted. The file
      // has no such shift, so the track's start is taken from CueToc instead. Entry t - 1 fits
      // when the first track is 1; otherwise the table is searched.
      const int32_t rel = CddState.CurrentLba - TrackStartLba(t);
      int32_t start = CddState.CurrentLba;
      auto has = [&](int k) { return k >= 0 && k < kCdMaxTracks && CueToc.Entries[k].TrackNumber == t; };
      if (has(t - 1)) {
        start = MsfToLba(CueToc.Entries[t - 1]);
      } else {
        for (int k = 1; k < kCdMaxTracks; ++k)
          if (has(k)) {
            start = MsfToLba(CueToc.Entries[k]);
            break;
          }
      }
      // 352784 is 150 * 2352 - 16. A track whose start is sector 900 is read from 900 * 2352 -
      // 352784 = 1764016, which is 16 bytes into sector 750 of the file.
      const int64_t offset = std::max<int64_t>(int64_t(start + rel) * 2352 - 352784, 0);
      ReadAt(r.File, offset, CdSectorBuffer, 2352);
      CdAudioWriteSector(44100, CdSectorBuffer, 2);
    }
  }
  CdcSectorArrival(CdSectorBuffer, data);
  return 0;
}

// Returns 1 when the track has no file, 2 for a WAV track and 3 for other tracks that are not MP3;
// an MP3 track returns what StartMp3Track gives. A position before the track's start counts as its
// start.
int CdStartTrackAudio(int startFlag) {
  const int index = CdTocIndex(CddState.CurrentTrack);
  CdTrackRecord& r = CdTrackTable[index];
  if (!r.File) return 1;
  const int32_t offset = std::max(CddState.CurrentLba - TrackStartLba(CddState.CurrentTrack), 0);
  if (r.Kind == kTrackMp3) return StartMp3Track(index, offset, startFlag);
  if (r.Kind == kTrackWav) return 2;
  return 3;
}

// Decoding is stopped before any file is closed or deleted. With CdKeepTracksFlag set, only that
// and the clearing of the used flags take place.
void CloseCdTracks() {
  StopTrackDecoding();
  std::memset(CdTrackUsedFlags, 0, sizeof CdTrackUsedFlags);
  if (CdKeepTracksFlag) return;
  for (int k = 0; k < 100; ++k) {
    CdTrackRecord& r = CdTrackTable[k];
    if (r.File && !SameHandleEarlier(k)) std::fclose(r.File);
    if (r.PcmFile) std::fclose(r.PcmFile);
  }
  // A separate pass, because SameHandleEarlier compares with the handles of earlier records:
  // clearing them in the first loop would get a shared file closed twice.
  for (int k = 0; k < 100; ++k) {
    CdTrackRecord& r = CdTrackTable[k];
    r.File = r.PcmFile = nullptr;
    r.SectorCount = r.Kind = 0;
    r.FileName[0] = 0;
    if (TrackDecodeStates[k] == 1) TrackDecodeStates[k] = 0;
  }
  DeleteTrackFiles();
}

int CdDriverInit() {
  RealDriveInit();
  Mp3ResetStream();
  CloseCdTracks();
  return 0;
}

void CdDriverEnd() {
  RealDriveEnd();
  CloseCdTracks();
}
