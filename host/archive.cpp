#include "host/archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "core/memory.h"
#include "core/settings.h"
#include "host/file_write.h"
#include "host/shell_links.h"
#include "segacd/cd_start.h"
#include "segacd/segacd.h"

uint64_t ArchiveItemByteLimit = 1ull << 30;
uint64_t ArchiveMemberByteLimit = kRomBufferSize;

namespace {
bool SameNoCase(const uint8_t* data, const char* text, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(data[i]) != std::tolower(static_cast<unsigned char>(text[i]))) return false;
  return true;
}

// A raw-sector image: the system area's text after the sector's 16 sync
// and address bytes.
bool RawDiscHead(const uint8_t* head, size_t size) {
  return size >= 16 + 14 && SameNoCase(head + 16, "SEGADISCSYSTEM", 14);
}
}  // namespace

bool DiscImageHead(const uint8_t* head, size_t size) {
  return (size >= 14 && SameNoCase(head, "SEGADISCSYSTEM", 14)) || RawDiscHead(head, size);
}

ArchiveMemberBound GameMemberBound(const uint8_t* head, size_t size) {
  if (DiscImageHead(head, size)) return {ArchiveItemByteLimit, "a disc image"};
  return {std::min(ArchiveMemberByteLimit, ArchiveItemByteLimit), "a game"};
}

ArchiveMemberBound MemberBoundFor(const std::string& purpose, const std::string& name, const uint8_t* head,
                                  size_t size) {
  ArchiveMemberBound bound = ShellLinks.MemberBound(purpose, name, head, std::min(size, kMemberHeadBytes));
  if (bound.Bytes == 0) bound = GameMemberBound(head, size);
  bound.Bytes = std::min(bound.Bytes, ArchiveItemByteLimit);
  return bound;
}

std::string ByteSizeText(uint64_t bytes) {
  constexpr uint64_t kKb = 1024, kMb = kKb << 10, kGb = kMb << 10;
  char text[48];
  if (bytes >= kGb && bytes % kGb == 0)
    std::snprintf(text, sizeof text, "%llu GB", static_cast<unsigned long long>(bytes / kGb));
  else if (bytes >= kMb && bytes % kMb == 0)
    std::snprintf(text, sizeof text, "%llu MB", static_cast<unsigned long long>(bytes / kMb));
  else if (bytes >= kMb)
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / static_cast<double>(kMb));
  else if (bytes >= kKb && bytes % kKb == 0)
    std::snprintf(text, sizeof text, "%llu KB", static_cast<unsigned long long>(bytes / kKb));
  else
    std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
  return text;
}

namespace {

// What a member may hold for its purpose, and why it may not be taken at all.
struct MemberVerdict {
  ArchiveMemberBound Bound;
  ObtainFailure Refused;
};

// A game's disc image is not taken out of its archive when its start would
// fail for its CD BIOS: that is known from its first sector.
MemberVerdict JudgeMember(const std::string& purpose, const std::string& name, const uint8_t* head, size_t size) {
  MemberVerdict v;
  v.Bound = MemberBoundFor(purpose, name, head, size);
  if ((purpose == "rom" || purpose == "drop") && DiscImageHead(head, size)) {
    uint8_t header[kDiscHeaderSize] = {};
    const size_t at = RawDiscHead(head, size) ? 0x110 : 0x100;
    if (size > at) std::memcpy(header, head + at, std::min<size_t>(kDiscHeaderSize, size - at));
    const std::string problem = CdBiosProblem(header);
    if (!problem.empty()) v.Refused = {problem, true};
  }
  return v;
}

// The refusal of a member over its bound (size 0: not known).
ObtainFailure OverBound(const std::string& name, const ArchiveMemberBound& bound, uint64_t size) {
  return {"the archive member \"" + name + "\" holds " + (size ? std::to_string(size) + " bytes, more" : "more") +
              " than the " + ByteSizeText(bound.Bytes) + " " + bound.What + " may have",
          false};
}

}  // namespace

namespace {

std::vector<ArchiveFormatInfo> registry;
std::string filterText;
bool filterBuilt = false;

// The formats the program reads, in the order detection tries them.
struct FormatRow {
  const char* Name;
  const char* Extensions;
  const char* Signature;  // bytes, "" when none
  size_t SignatureLength;
  uint8_t Id;
};
constexpr FormatRow kFormats[] = {
    {"GZip", "gz gzip tgz tpz", "\x1F\x8B\x08", 3, 0xEF},
    {"Zip", "zip jar xpi zsg", "PK\x03\x04", 4, 0x01},
    {"Zip", "zip jar xpi zsg", "PK\x01\x02", 4, 0x01},
    {"Zip", "zip jar xpi zsg", "PK\x05\x06", 4, 0x01},
    {"BZip2", "bz2 bzip2 tbz2 tbz", "BZh", 3, 0x02},
    {"Tar", "tar", "ustar", 5, 0xEE},
    {"Split", "001", "", 0, 0xEA},
    {"Lzh", "lzh lha", "-l", 2, 0x06},
    {"7z", "7z", "7z\xBC\xAF\x27\x1C", 6, 0x07},
    {"Lzma", "lzma lzma86", "", 0, 0x0A},
    {"Rar", "rar r00", "Rar!\x1A\x07", 6, 0x03},
};

void EnsureRegistry() {
  if (registry.empty()) BuildArchiveFormatRegistry();
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (std::tolower(x) != std::tolower(y)) return false;
  }
  return true;
}

const std::string& FormatNameOf(int index) {
  static const std::string none;
  EnsureRegistry();
  return index >= 0 && index < static_cast<int>(registry.size()) ? registry[static_cast<size_t>(index)].Name
                                                                  : none;
}

// A single compressed stream, not an archive of members.
bool IsStreamFormat(const std::string& name) { return name == "GZip" || name == "BZip2" || name == "Lzma"; }

struct ArchiveCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveCloser>;

// A reader for one format only, opened on path.
ArchivePtr OpenReader(const std::string& format, const std::string& path) {
  ArchivePtr a(archive_read_new());
  if (!a) return nullptr;
  archive* r = a.get();
  if (format == "GZip") {
    archive_read_support_filter_gzip(r);
    archive_read_support_format_raw(r);
  } else if (format == "BZip2") {
    archive_read_support_filter_bzip2(r);
    archive_read_support_format_raw(r);
  } else if (format == "Lzma") {
    archive_read_support_filter_lzma(r);
    archive_read_support_format_raw(r);
  } else if (format == "Zip") {
    archive_read_support_format_zip(r);
  } else if (format == "Tar") {
    archive_read_support_format_tar(r);
  } else if (format == "Lzh") {
    archive_read_support_format_lha(r);
  } else if (format == "7z") {
    archive_read_support_format_7zip(r);
  } else if (format == "Rar") {
    archive_read_support_format_rar(r);
    archive_read_support_format_rar5(r);
  } else {
    return nullptr;
  }
  if (archive_read_open_filename(r, path.c_str(), 65536) != ARCHIVE_OK) return nullptr;
  // A stream format is only that stream: without its decompressor the raw
  // reader would take any bytes at all.
  int want = format == "GZip" ? ARCHIVE_FILTER_GZIP : format == "BZip2" ? ARCHIVE_FILTER_BZIP2
           : format == "Lzma" ? ARCHIVE_FILTER_LZMA : ARCHIVE_FILTER_NONE;
  if (want != ARCHIVE_FILTER_NONE && archive_filter_code(r, 0) != want) return nullptr;
  return a;
}

// The file name part of a path ('/' or '\' separated).
std::string BaseName(const std::string& path) {
  size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The name of the one item of a compressed stream: the archive's name
// without its last extension; the short tar forms give ".tar".
std::string StreamItemName(const std::string& path) {
  std::string base = BaseName(path);
  size_t dot = base.rfind('.');
  if (dot == std::string::npos || dot == 0) return base;
  std::string ext = base.substr(dot + 1);
  std::string stem = base.substr(0, dot);
  for (const char* t : {"tgz", "tpz", "tbz", "tbz2"})
    if (EqualNoCase(ext, t)) return stem + ".tar";
  return stem;
}

// How a member's data is bounded: by what it is taken for (purpose set: the
// verdict on its first bytes), or by the item limit alone (members decoded
// only to be passed over).
struct EntryRule {
  const std::string* Purpose = nullptr;
  std::string Name;
};

enum class EntryRead { kDone, kRefused, kDamaged, kNotWritten };

// Reads the current entry's data to the end, counting it. Nothing reaches
// sink before the verdict on the first bytes: a member refused for what it
// is, or one whose declared size is over its bound, fails before sink sees
// a byte (kRefused, failure says why; what it is comes first, so that a
// disc that could not start says so whatever its size); a member that
// passes its bound is stopped there. kDamaged: the data cannot be read (failure says why); kNotWritten:
// sink refused its bytes.
template <typename Sink>
EntryRead ReadEntryData(archive* a, const EntryRule& rule, uint64_t declared, uint64_t& total,
                        ObtainFailure& failure, Sink sink) {
  total = 0;
  static thread_local std::vector<char> buffer(1 << 16);
  ArchiveMemberBound bound{ArchiveItemByteLimit, "an archive member"};
  bool judged = rule.Purpose == nullptr;
  if (judged && declared > bound.Bytes) {
    failure = OverBound(rule.Name, bound, declared);
    return EntryRead::kRefused;
  }
  std::string head;  // held back until the verdict
  auto judge = [&]() {
    judged = true;
    const MemberVerdict v =
        JudgeMember(*rule.Purpose, rule.Name, reinterpret_cast<const uint8_t*>(head.data()), head.size());
    bound = v.Bound;
    total = head.size();
    if (!v.Refused.Reason.empty()) {
      failure = v.Refused;
      return EntryRead::kRefused;
    }
    if (declared > bound.Bytes || total > bound.Bytes) {
      failure = OverBound(rule.Name, bound, declared);
      return EntryRead::kRefused;
    }
    return head.empty() || sink(head.data(), head.size()) ? EntryRead::kDone : EntryRead::kNotWritten;
  };
  for (;;) {
    la_ssize_t n = archive_read_data(a, buffer.data(), buffer.size());
    if (n < 0) {
      const char* error = archive_error_string(a);
      failure = {"the archive member \"" + rule.Name + "\" cannot be read" + (error ? std::string(": ") + error : ""),
                 false};
      return EntryRead::kDamaged;
    }
    if (n == 0) return judged ? EntryRead::kDone : judge();
    const char* data = buffer.data();
    size_t size = static_cast<size_t>(n);
    if (!judged) {
      const size_t take = std::min(size, kMemberHeadBytes - head.size());
      head.append(data, take);
      data += take;
      size -= take;
      if (head.size() < kMemberHeadBytes) continue;
      if (const EntryRead r = judge(); r != EntryRead::kDone) return r;
    }
    total += size;
    if (total > bound.Bytes) {
      failure = OverBound(rule.Name, bound, declared);
      return EntryRead::kRefused;
    }
    if (size > 0 && !sink(data, size)) return EntryRead::kNotWritten;
  }
}

// The parts of a split file: name.001, name.002, ... while they exist.
std::vector<std::string> SplitParts(const std::string& path) {
  std::vector<std::string> parts;
  size_t dot = path.rfind('.');
  if (dot == std::string::npos) return parts;
  std::string stem = path.substr(0, dot + 1);
  for (int n = 1; n <= 999; ++n) {
    char ext[8];
    std::snprintf(ext, sizeof ext, "%03d", n);
    std::string part = n == 1 ? path : stem + ext;
    struct stat st {};
    if (stat(part.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) break;
    parts.push_back(part);
  }
  return parts;
}

// Opens target for writing its whole new content (never through a link).
int OpenTarget(const std::string& target) {
  return open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The verdict on a split file's member, from the first part's head.
MemberVerdict JudgeSplit(const std::string& purpose, const std::string& name, const std::string& firstPart) {
  uint8_t head[kMemberHeadBytes] = {};
  size_t got = 0;
  if (std::FILE* f = std::fopen(firstPart.c_str(), "rb")) {
    got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
  }
  return JudgeMember(purpose, name, head, got);
}

// Appends a plain file's bytes to fd, at most limit of them in all
// (kRefused past it); kNotWritten with errno set when fd takes no more.
EntryRead CopyFileInto(const std::string& path, int fd, uint64_t& total, uint64_t limit) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return EntryRead::kDamaged;
  char buffer[65536];
  EntryRead result = EntryRead::kDone;
  for (;;) {
    size_t n = std::fread(buffer, 1, sizeof buffer, f);
    if (n == 0) {
      if (std::ferror(f)) result = EntryRead::kDamaged;
      break;
    }
    total += n;
    if (total > limit) {
      result = EntryRead::kRefused;
      break;
    }
    if (!WriteAll(fd, buffer, n)) {
      result = EntryRead::kNotWritten;
      break;
    }
  }
  const int error = errno;
  std::fclose(f);
  errno = error;
  return result;
}

}  // namespace

std::vector<std::string> SplitString(const std::string& text, const std::string& delimiters) {
  std::vector<std::string> out;
  std::string piece;
  for (char c : text) {
    if (delimiters.find(c) != std::string::npos) {
      if (!piece.empty()) out.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  if (!piece.empty()) out.push_back(piece);
  return out;
}

void ClearArchiveFormats() {
  registry.clear();
  filterText.clear();
  filterBuilt = false;
}

void BuildArchiveFormatRegistry() {
  ClearArchiveFormats();
  for (const FormatRow& row : kFormats) {
    ArchiveFormatInfo info;
    info.Name = row.Name;
    info.Extensions = SplitString(row.Extensions, " ");
    info.Signature.assign(reinterpret_cast<const uint8_t*>(row.Signature),
                          reinterpret_cast<const uint8_t*>(row.Signature) + row.SignatureLength);
    info.Id = row.Id;
    registry.push_back(std::move(info));
  }
}

const std::vector<ArchiveFormatInfo>& ArchiveFormats() {
  EnsureRegistry();
  return registry;
}

std::string GetArchiveExtensionFilter() {
  EnsureRegistry();
  if (!filterBuilt) {
    filterText.clear();
    for (const ArchiveFormatInfo& f : registry)
      for (const std::string& e : f.Extensions) filterText += ";*." + e;
    filterBuilt = true;
  }
  return filterText;
}

// The Open ROM dialog's filters take the archive extensions from here.
std::string ArchiveExtensionFilter() { return GetArchiveExtensionFilter(); }

// The format of a file by its first bytes, then (for formats without a
// signature) by its extension; -1 when none matches.
static int DetectFormat(const std::string& path, const std::string& host) {
  EnsureRegistry();
  std::FILE* f = std::fopen(host.c_str(), "rb");
  if (!f) return -1;
  uint8_t head[16] = {};
  size_t got = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  for (size_t i = 0; i < registry.size(); ++i) {
    const std::vector<uint8_t>& sig = registry[i].Signature;
    if (!sig.empty() && sig.size() <= got && std::memcmp(head, sig.data(), sig.size()) == 0)
      return static_cast<int>(i);
  }
  size_t dot = path.rfind('.');
  if (dot == std::string::npos) return -1;
  std::string ext = path.substr(dot + 1);
  for (size_t i = 0; i < registry.size(); ++i) {
    if (!registry[i].Signature.empty()) continue;  // never chosen by name
    for (const std::string& e : registry[i].Extensions)
      if (EqualNoCase(ext, e)) return static_cast<int>(i);
  }
  return -1;
}

static bool RegularFile(const std::string& host, struct stat& st) {
  return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int ArchiveFormatIndex(const std::string& path) {
  std::string host = ResolveProgramPath(path);
  struct stat st {};
  if (path.empty() || !RegularFile(host, st)) return -1;
  return DetectFormat(path, host);
}

ArchiveFile::ArchiveFile(const std::string& path, const std::string& purpose) : purpose_(purpose) {
  EnsureRegistry();
  std::string host = ResolveProgramPath(path);
  struct stat st {};
  if (path.empty() || !RegularFile(host, st)) return;
  std::FILE* probe = std::fopen(host.c_str(), "rb");
  if (!probe) return;
  std::fclose(probe);
  fileName_ = path;
  formatIndex_ = DetectFormat(path, host);
  if (formatIndex_ < 0) {
    items_.push_back({static_cast<uint32_t>(st.st_size), path, 0, {}});
    return;
  }

  const std::string& format = registry[static_cast<size_t>(formatIndex_)].Name;
  if (format == "Split") {
    uint64_t total = 0;
    for (const std::string& part : SplitParts(host)) {
      struct stat ps {};
      if (stat(part.c_str(), &ps) == 0) total += static_cast<uint64_t>(ps.st_size);
    }
    std::string name = BaseName(path);
    name = name.substr(0, name.rfind('.'));
    const std::vector<std::string> parts = SplitParts(host);
    ArchiveItem item{0, name, total, {}};
    if (!parts.empty()) {
      const MemberVerdict v = JudgeSplit(purpose_, name, parts.front());
      if (!v.Refused.Reason.empty()) item.Refused = v.Refused;
      else if (total > v.Bound.Bytes) item.Refused = OverBound(name, v.Bound, total);
      else item.Size = static_cast<uint32_t>(total);
    }
    items_.push_back(std::move(item));
    return;
  }

  ArchivePtr a = OpenReader(format, host);
  if (!a) return;
  archive_entry* entry = nullptr;
  bool stream = IsStreamFormat(format);
  for (;;) {
    int r = archive_read_next_header(a.get(), &entry);
    if (r == ARCHIVE_EOF) break;
    if (r != ARCHIVE_OK && r != ARCHIVE_WARN) {
      items_.clear();  // a damaged archive offers nothing
      return;
    }
    if (static_cast<int>(items_.size()) >= kMaxArchiveItems) {
      items_.clear();  // more members than any game archive has
      return;
    }
    ArchiveItem item;
    if (stream) {
      item.Name = StreamItemName(path);
      // Its size is known only by decoding it, as far as its limit at most.
      uint64_t total = 0;
      ObtainFailure failure;
      const EntryRead r = ReadEntryData(a.get(), EntryRule{&purpose_, item.Name}, 0, total, failure,
                                        [](const char*, size_t) { return true; });
      const bool ok = r == EntryRead::kDone;
      item.Size = ok ? static_cast<uint32_t>(total) : 0;
      item.DeclaredSize = ok ? total : 0;
      if (r == EntryRead::kRefused) item.Refused = failure;
      items_.push_back(std::move(item));
      break;  // a compressed stream holds one item
    }
    const char* name = archive_entry_pathname(entry);
    if (name) item.Name.assign(name, strnlen(name, kMaxArchiveNameLength));
    bool plain = archive_entry_filetype(entry) == AE_IFREG && archive_entry_hardlink(entry) == nullptr &&
                 archive_entry_symlink(entry) == nullptr;
    if (plain && archive_entry_size_is_set(entry) && !archive_entry_is_encrypted(entry)) {
      const la_int64_t size = archive_entry_size(entry);
      item.DeclaredSize = size > 0 ? static_cast<uint64_t>(size) : 0;
      item.Size = static_cast<uint32_t>(item.DeclaredSize);
    }
    items_.push_back(std::move(item));
  }
}

ArchiveFile::~ArchiveFile() = default;

const ArchiveItem& ArchiveFile::Item(int index) const {
  static const ArchiveItem none;
  return index >= 0 && index < ItemCount() ? items_[static_cast<size_t>(index)] : none;
}

std::string ArchiveFile::FormatName() const { return FormatNameOf(formatIndex_); }

uint32_t ArchiveFile::ExtractToFile(int index, const std::string& target, ObtainFailure* failure) const {
  ObtainFailure why;
  const uint32_t size = Extract(index, target, why);
  if (failure) *failure = why;
  return size;
}

uint32_t ArchiveFile::Extract(int index, const std::string& target, ObtainFailure& failure) const {
  failure = {};
  if (index < 0 || index >= ItemCount() || target.empty()) {
    failure.Reason = "the archive has no such member";
    return 0;
  }
  const ArchiveItem& item = Item(index);
  if (!item.Refused.Reason.empty()) {
    failure = item.Refused;
    return 0;
  }
  std::string host = ResolveProgramPath(fileName_);
  std::string out = ResolveProgramPath(target);
  // A read-only target is written all the same and is read-only again after.
  struct stat ts {};
  bool restore = lstat(out.c_str(), &ts) == 0 && S_ISREG(ts.st_mode) && (ts.st_mode & S_IWUSR) == 0;
  if (restore) chmod(out.c_str(), ts.st_mode | S_IWUSR);
  EntryRead result = EntryRead::kDamaged;
  int writeError = 0;
  int fd = OpenTarget(out);
  if (fd < 0) writeError = errno;
  auto write = [&](const char* d, size_t n) {
    if (WriteAll(fd, d, n)) return true;
    writeError = errno;
    return false;
  };
  if (fd >= 0) {
    uint64_t total = 0;
    const std::string& format = FormatNameOf(formatIndex_);
    if (formatIndex_ < 0) {
      result = CopyFileInto(host, fd, total, ArchiveItemByteLimit);
      if (result == EntryRead::kRefused) failure = OverBound(item.Name, {ArchiveItemByteLimit, "a file"}, 0);
    } else if (format == "Split") {
      const std::vector<std::string> parts = SplitParts(host);
      // The listing's verdict holds for the parts as they were then: one
      // that grew since is stopped at the bound.
      const MemberVerdict v = parts.empty() ? MemberVerdict{} : JudgeSplit(purpose_, item.Name, parts.front());
      result = parts.empty() ? EntryRead::kDamaged : EntryRead::kDone;
      for (size_t p = 0; result == EntryRead::kDone && p < parts.size(); ++p)
        result = CopyFileInto(parts[p], fd, total, v.Bound.Bytes);
      if (result == EntryRead::kRefused) failure = OverBound(item.Name, v.Bound, 0);
    } else if (ArchivePtr a = OpenReader(format, host)) {
      archive_entry* entry = nullptr;
      for (int i = 0;; ++i) {
        int r = archive_read_next_header(a.get(), &entry);
        if ((r != ARCHIVE_OK && r != ARCHIVE_WARN) || i > index) break;
        if (i < index) {
          // The 7z reader cannot skip a member of a solid block without
          // losing its place in the block: the members before are decoded
          // and dropped instead.
          uint64_t skipped = 0;
          ObtainFailure passed;
          if (format == "7z" && ReadEntryData(a.get(), EntryRule{nullptr, Item(i).Name}, 0, skipped, passed,
                                              [](const char*, size_t) { return true; }) != EntryRead::kDone)
            break;
          continue;
        }
        bool stream = IsStreamFormat(format);
        bool plain = stream || (archive_entry_filetype(entry) == AE_IFREG &&
                                archive_entry_hardlink(entry) == nullptr && archive_entry_symlink(entry) == nullptr);
        if (plain) {
          const la_int64_t declared = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
          result = ReadEntryData(a.get(), EntryRule{&purpose_, item.Name},
                                 declared > 0 ? static_cast<uint64_t>(declared) : 0, total, failure, write);
        }
        break;
      }
    }
    if (close(fd) != 0 && result == EntryRead::kDone) {
      writeError = errno;
      result = EntryRead::kNotWritten;
    }
    if (result != EntryRead::kDone) {
      int wipe = open(out.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
      if (wipe >= 0) close(wipe);
    }
  }
  if (restore) chmod(out.c_str(), ts.st_mode);
  if (result == EntryRead::kDone) return item.Size;
  if (fd < 0 || result == EntryRead::kNotWritten) {
    // A full temporary folder says so in the system's words.
    const size_t cut = out.find_last_of('/');
    const std::string folder = cut == std::string::npos ? std::string(".") : out.substr(0, cut + 1);
    failure = {"cannot write \"" + item.Name + "\" into " + folder + ": " + SystemReason(writeError), false};
  } else if (failure.Reason.empty()) {
    failure.Reason = "the archive member \"" + item.Name + "\" cannot be read";
  }
  return 0;
}
