/*
 * Identifies game files, loads a cartridge image into RomBuffer and reads its header. LoadRomFile
 * reads the file, undoes the interleaving when asked and calls ParseRomHeader, which applies an
 * IPS patch before it copies the fields. RomName has to be set before that, because the patch file
 * is found by it. Loading, patching and parsing work in file byte order, while the checksum
 * functions and RomCrc32 expect the image already swapped into host words.
 */
#include "core/rom.h"

#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/memory.h"
#include "core/services.h"
#include "segacd/segacd.h"
#include "core/settings.h"
#include "core/system.h"
#include "core/byte_order.h"

std::string RomName;
std::string RomLoadError;
std::string RomLoadWarning;

const char* const kRomSkipList[24] = {"txt", "nfo",    "htm", "html", "jpg", "jpeg", "png", "bmp",
                                      "gif", "mp3",    "wav", "lnk",  "exe", "bat",  "kmv", "km2",
                                      "lua", "luasav", "sav", "srm",  "brm", "cfg",  "wch", "ks*"};

namespace {

// The single record that LoadRomFile hands out by pointer: the next load that succeeds refills it,
// so an older pointer then shows the new game.
RomInfo CurrentRomInfo;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Opens a regular file for binary reading; null for anything else.
File OpenRegularFile(const std::string& path, uint64_t* size = nullptr) {
  if (path.empty()) return nullptr;
  std::string host = ResolveProgramPath(path);
  struct stat st {};
  // Folders and devices stop here, since fopen alone may accept them.
  if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  File f(std::fopen(host.c_str(), "rb"));
  if (f && size) *size = static_cast<uint64_t>(st.st_size);
  return f;
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

// Compares exactly n bytes, so p needs no terminating zero, but both sides must hold n bytes.
bool EqualNoCase(const uint8_t* p, const char* word, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (Upper(static_cast<char>(p[i])) != Upper(word[i])) return false;
  return true;
}

bool EndsWithNoCase(const std::string& s, const char* tail) {
  size_t n = std::strlen(tail);
  return s.size() >= n &&
         EqualNoCase(reinterpret_cast<const uint8_t*>(s.data() + s.size() - n), tail, n);
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// The type of an archive member, from its name alone.
int TypeFromName(const std::string& path) {
  size_t dot = path.rfind('.');
  std::string ext = dot == std::string::npos ? "" : Lower(path.substr(dot));
  std::string name = path;
  // Only the part behind the last separator may name a 32X game: "32x/game.bin" stays a Genesis
  // file, while "game 32x.bin" counts as 32X because the name is tested before the .bin extension.
  for (char sep : {'\\', '/', '|'}) {
    size_t p = name.rfind(sep);
    if (p != std::string::npos) name = name.substr(p + 1);
  }
  if (ext == ".cue" || ext == ".iso" || ext == ".raw") return kRomTypeCd;
  if (ext == ".smd" || ext == ".gen") return kRomTypeGenesis;
  if (ext == ".32x") return kRomType32x;
  if (name.find("32x") != std::string::npos || name.find("32X") != std::string::npos)
    return kRomType32x;
  if (ext == ".bin") return kRomTypeGenesis;
  return kRomTypeUnknownMember;
}

uint32_t Be32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
         static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// Needs room for n + 1 bytes at dst; the header bytes are copied unchanged, zeros included.
void CopyText(char* dst, uint32_t offset, size_t n) {
  std::memcpy(dst, RomBuffer + offset, n);
  dst[n] = 0;
}

void SetRomName(std::string name) {
  if (name.size() > 511) name.resize(511);
  RomName = std::move(name);
}

}  // namespace

int DetectRomType(const std::string& path) {
  // A cue sheet counts as the type of its data file. That file is a disc
  // image, never another cue sheet: it is typed as a file of its own, so
  // that a sheet naming itself (or a chain of sheets) cannot lead back here.
  const std::string copy = path.substr(0, path.find('|'));
  if (copy.size() > 3 && EndsWithNoCase(copy, "CUE")) {
    std::string data;
    CueFindDataFile(data, copy);
    // When the sheet names no usable data file, the sheet itself is typed below like any other
    // file.
    if (!data.empty() && data.find('|') == std::string::npos && !EndsWithNoCase(data, "CUE"))
      return DetectFileType(data);
  }
  return DetectFileType(path);
}

int DetectFileType(const std::string& path) {
  // The whole path counts (a longer one is never cut to another file's name).
  const std::string copy = path.substr(0, path.find('|'));
  if (!copy.empty()) {
    // An archive is not unpacked for this: the member's name alone decides, and the bytes below
    // are read only for plain files.
    if (Shell.ArchiveFormatIndex(copy) >= 0) return TypeFromName(path);
  }
  File f = OpenRegularFile(copy);
  if (!f) return kRomTypeUnreadable;
  // Zeroed so that the tests below read defined bytes when the file is shorter than 1024 bytes. An
  // empty file is no read error: it matches nothing and ends as kRomTypeGenesis, and LoadRomFile
  // is what refuses it.
  uint8_t head[1024] = {};
  if (std::fread(head, 1, sizeof head, f.get()) == 0 && std::ferror(f.get()))
    return kRomTypeUnreadable;
  if (EqualNoCase(head, "SEGADISCSYSTEM", 14)) return kRomTypeCd;
  if (EqualNoCase(head + 16, "SEGADISCSYSTEM", 14)) return kRomTypeCdRaw;
  // A plain image has SEGA at 0x100. An interleaved one has 512 bytes in front and stores the odd
  // bytes of a block first, so the E and A from 0x101 and 0x103 stand at 0x200 + 0x80 = 0x280. In
  // the same way the 3 and X of "32X" at 0x105 move to 0x282.
  bool interleaved = !EqualNoCase(head + 0x100, "SEGA", 4) &&
                     (EqualNoCase(head + 0x280, "EA", 2) ||
                      (head[8] == 0xAA && head[9] == 0xBB && head[10] == 0x06));
  bool named32x = EndsWithNoCase(copy, "32X");
  if (interleaved)
    return (named32x && head[0x100] == 0x4E) || EqualNoCase(head + 0x282, "3X", 2)
               ? kRomType32xInterleaved
               : kRomTypeGenesisInterleaved;
  return (named32x && head[0x200] == 0x4E) || EqualNoCase(head + 0x105, "32X", 3) ? kRomType32x
                                                                                  : kRomTypeGenesis;
}

RomInfo* LoadRomFile(const std::string& path, int interleaved) {
  // The whole buffer is cleared, so nothing of a longer earlier game remains behind a shorter
  // image, and header fields past the end of a short file read as zero.
  std::memset(RomBuffer, 0, sizeof RomBuffer);
  RomSize = 0;
  RomLoadError.clear();
  uint64_t length = 0;
  File f = OpenRegularFile(path, &length);
  if (!f) {
    RomLoadError = "cannot open the file";
    return nullptr;
  }
  if (length > kRomBufferSize) {
    RomLoadError = "the file is larger than 8 MB";
    return nullptr;
  }
  size_t got = std::fread(RomBuffer, 1, static_cast<size_t>(length), f.get());
  // A short read without an error is accepted, and RomSize becomes what was really read.
  if (got < length && std::ferror(f.get())) {
    // A read error leaves nothing half-loaded.
    std::memset(RomBuffer, 0, sizeof RomBuffer);
    RomLoadError = "the file cannot be read";
    return nullptr;
  }
  RomSize = static_cast<uint32_t>(got);
  if (RomSize == 0) {
    RomLoadError = "the file is empty";
    return nullptr;
  }
  std::memset(&CurrentRomInfo, 0, sizeof CurrentRomInfo);
  // This has to come before ParseRomHeader, because the header offsets there apply to the plain
  // image.
  if (interleaved) DeinterleaveSmd();
  ParseRomHeader();
  return &CurrentRomInfo;
}

void DeinterleaveSmd() {
  if (RomSize <= 512) return;
  RomSize -= 512;
  static uint8_t block[16384];
  uint32_t blocks = RomSize / 16384;
  for (uint32_t k = 0; k < blocks; ++k) {
    // The block is copied out first because its source lies only 512 bytes beyond its destination
    // and overlaps it. Output k ends at 16384 * (k + 1), which is 512 bytes before the next source
    // block, so no unread byte is overwritten.
    std::memcpy(block, RomBuffer + 512 + 16384 * k, 16384);
    uint8_t* out = RomBuffer + 16384 * k;
    for (uint32_t j = 0; j < 8192; ++j) {
      // The first half of a block holds the odd bytes: block byte 0 goes to image byte 1, block
      // byte 8192 to image byte 0.
      out[2 * j + 1] = block[j];
      out[2 * j] = block[8192 + j];
    }
  }
}

// Works directly on RomBuffer, so the changes made before a damaged record stay in the image when
// 3 is returned.
int ApplyIpsPatch() {
  File f = OpenRegularFile(IpsPatchPath + RomName + ".ips");
  if (!f) return 1;
  std::FILE* file = f.get();
  auto read = [file](uint8_t* p, size_t n) { return std::fread(p, 1, n, file) == n; };
  uint8_t head[5];
  if (!read(head, 5) || !EqualNoCase(head, "PATCH", 5)) return 2;
  uint8_t b[3];
  if (!read(b, 3)) return 3;
  // The same three bytes are either the end mark or a big-endian offset, so the mark is tested
  // first; 00 01 F0 is offset 0x1F0.
  while (!EqualNoCase(b, "EOF", 3)) {
    uint32_t offset = static_cast<uint32_t>(b[0]) << 16 | static_cast<uint32_t>(b[1]) << 8 | b[2];
    uint8_t s[2];
    if (!read(s, 2)) return 3;
    uint32_t size = static_cast<uint32_t>(s[0]) << 8 | s[1];
    if (size == 0) {
      // A run-length record: a 2-byte count and one fill byte.
      uint8_t run[3];
      if (!read(run, 3)) return 3;
      uint32_t count = static_cast<uint32_t>(run[0]) << 8 | run[1];
      for (uint32_t i = 0; i < count && offset < RomSize; ++i) RomBuffer[offset++] = run[2];
    } else {
      // Every byte of the record is read even when it falls outside the image, which keeps the
      // file position at the next record. Bytes from RomSize on are dropped, so a patch cannot
      // lengthen the image.
      for (uint32_t i = 0; i < size; ++i) {
        uint8_t v;
        if (!read(&v, 1)) return 3;
        if (offset < RomSize) RomBuffer[offset++] = v;
      }
    }
    if (!read(b, 3)) return 3;
  }
  return 0;
}

void ParseRomHeader() {
  // The patch comes first so that the record shows the patched header.
  int ips = ApplyIpsPatch();
  RomLoadWarning.clear();
  // Code 1 only means that there is no patch file, so it gives no warning.
  if (ips == 2 || ips == 3) {
    RomLoadWarning = "IPS patch " + RomName + ".ips is damaged" +
                     (ips == 2 ? std::string(" (no patch header): not applied")
                               : std::string(" (ends early): applied up to the damage"));
    Shell.ShowMessage(RomLoadWarning, 4000);
  }
  RomInfo& r = CurrentRomInfo;
  CopyText(r.SystemName, 0x100, 16);
  CopyText(r.MakerDate, 0x110, 16);
  CopyText(r.DomesticName, 0x120, 48);
  CopyText(r.OverseasName, 0x150, 48);
  CopyText(r.Type, 0x180, 2);
  CopyText(r.SerialVersion, 0x182, 12);
  r.Checksum = static_cast<uint32_t>(RomBuffer[0x18E]) << 8 | RomBuffer[0x18F];
  std::memcpy(r.IoSupport, RomBuffer + 0x190, 16);
  r.IoSupport[12] = 0;
  r.RomStart = Be32(RomBuffer + 0x1A0);
  r.RomEnd = Be32(RomBuffer + 0x1A4);
  // Both ends are included: 0 to 0x7FFFF gives 0x80000. The arithmetic is unsigned, so an end more
  // than one below the start wraps to a large number.
  r.RomSize = r.RomEnd - r.RomStart + 1;
  std::memcpy(r.RamMarker, RomBuffer + 0x1A8, 12);
  r.RamMarker[12] = 0;
  r.SramStart = Be32(RomBuffer + 0x1B4);
  r.SramEnd = Be32(RomBuffer + 0x1B8);
  CopyText(r.Modem, 0x1BC, 12);
  CopyText(r.Notes, 0x1C8, 40);
  CopyText(r.Regions, 0x1F0, 3);
}

void SetRomNameFromHeader(const uint8_t* name48) {
  std::string name(reinterpret_cast<const char*>(name48), 48);
  bool blank = true;
  for (char& c : name) {
    bool keep =
        (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == ' ';
    if (!keep) c = ' ';
    if (c != ' ') blank = false;
  }
  // The name still has all 48 characters here, so seven can be replaced; the spaces behind them
  // are trimmed next.
  if (blank) name.replace(0, 7, "no name");
  size_t last = name.find_last_not_of(' ');
  name.resize(last == std::string::npos ? 0 : last + 1);
  SetRomName(name);
}

void SetRomNameFromPath(const std::string& path) {
  if (&path == &RomName) return;
  size_t p = path.find_last_of("/\\|");
  std::string name = p == std::string::npos ? path : path.substr(p + 1);
  // Leading full stops are skipped: every per-game file (save RAM, states,
  // patches) is named after RomName, so an empty name would make games such as
  // ".hidden.bin" and ".other.bin" share them.
  name.erase(0, name.find_first_not_of('.') == std::string::npos ? name.size()
                                                                 : name.find_first_not_of('.'));
  // Cuts at the first full stop, not the last: "pack.zip|..game.v1.bin" has become "game.v1.bin"
  // by now and ends as "game".
  name = name.substr(0, name.find('.'));
  SetRomName(name.empty() ? "no name" : name);
}

uint32_t CalcRomChecksum() {
  if (!SystemFlags.LoadedGame || RomSize <= 512) return 0;
  uint32_t sum = 0;
  // The sum starts behind the header, so the stored checksum is not part of it. In host word order
  // the high byte is at a + 1: buffer bytes 34 12 count as 0x1234.
  for (uint32_t a = 0x200; a < RomSize; a += 2) {
    uint32_t word = a + 1 < RomSize ? (static_cast<uint32_t>(RomBuffer[a + 1]) << 8 | RomBuffer[a])
                                    : RomBuffer[a];
    sum += word;
  }
  return sum & 0xFFFF;
}

void FixRomChecksum() {
  if (!SystemFlags.LoadedGame) return;
  uint32_t sum = CalcRomChecksum();
  if (RomSize == 0) return;
  // The high byte belongs at image address 0x18E, which in host word order is buffer byte 0x18F.
  RomBuffer[0x18F] = static_cast<uint8_t>(sum >> 8);
  RomBuffer[0x18E] = static_cast<uint8_t>(sum);
}

uint32_t RomCrc32() {
  // The image in file byte order, swapped back a chunk at a time.
  uLong crc = crc32(0L, Z_NULL, 0);
  static uint8_t chunk[65536];
  for (uint32_t at = 0; at < RomSize; at += sizeof chunk) {
    uint32_t n = std::min<uint32_t>(sizeof chunk, RomSize - at);
    std::memcpy(chunk, RomBuffer + at, n);
    // Only the copy is swapped, so RomBuffer keeps its host order. The chunk size is even, so no
    // word is split between chunks, and an odd last byte of the image goes into the CRC as it
    // stands.
    SwapBytes16(chunk, n & ~1u);
    crc = crc32(crc, chunk, n);
  }
  return static_cast<uint32_t>(crc);
}
