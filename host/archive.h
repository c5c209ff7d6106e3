// The archive front end: the registry of archive formats, detection of a
// file's format (start signature first, then extension, in registry order),
// the listing of its items and the extraction of one item into a file, and
// the requests that name members of archives ("outer|member|member").
//
// Archive contents are untrusted: an item is only ever written to the file
// its caller names (its own name never becomes a path), only plain files
// are extracted (no links, folders or devices), and item counts and sizes
// are bounded.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/services.h"

// Follows archives in path (members behind '|') and yields the plain file to
// open (fileName) and the display path (displayName, the whole chain); false
// when the final file cannot be opened or nothing was chosen. Members are
// extracted into temporary files tagged with purpose (frontend/temp_files.h),
// each within the limit of what it is for (MemberBoundFor).
bool ObtainFile(const char* purpose, std::string& displayName, const std::string& path,
                std::string& fileName, const char* const* skipList, int skipCount);
// Why the last ObtainFile that returned false gave no file: the reason in
// the user's words, empty when the user cancelled a choice.
const ObtainFailure& LastObtainFailure();
// Deletes the temporary files recorded for purpose, except keep (none when
// empty).
void DeleteTempFilesOfPurpose(const char* purpose, const std::string& keep);
// 0 or more: the registered archive format of the file at path; -1 for a
// plain or unopenable file. Looks at the file's start and name only.
int ArchiveFormatIndex(const std::string& path);

// One item of an archive: its size (low 32 bits; 0 for an encrypted item,
// a link, a folder, an item whose size is unknown or one too large to
// take), its name inside the archive, the whole size the archive declares
// for it (0 when it declares none), and why it may not be taken for the
// purpose the archive was opened for, when that is known from the listing
// (a compressed stream is decoded as far as its limit, the parts of a split
// file are added up; its Size is then 0, and it is offered all the same so
// that its refusal is told).
struct ArchiveItem {
  uint32_t Size = 0;
  std::string Name;
  uint64_t DeclaredSize = 0;
  ObtainFailure Refused;
};

// An opened file seen as a list of items: a registered archive format's
// members, or the file itself as the only item when it is no archive.
// FormatIndex() is the format's registry index, -1 for a plain or
// unopenable file (an unopenable file has no items; so has an archive that
// cannot be read). Its members are bounded by what they are taken for
// (purpose, MemberBoundFor).
class ArchiveFile {
 public:
  explicit ArchiveFile(const std::string& path, const std::string& purpose = "rom");
  ~ArchiveFile();
  ArchiveFile(const ArchiveFile&) = delete;
  ArchiveFile& operator=(const ArchiveFile&) = delete;
  int FormatIndex() const { return formatIndex_; }
  int ItemCount() const { return static_cast<int>(items_.size()); }
  // An index out of range reads as an empty name and size 0.
  const ArchiveItem& Item(int index) const;
  const std::string& FileName() const { return fileName_; }
  // The format's name, empty for a file that is no archive.
  std::string FormatName() const;
  // Writes item index into target: the item's size on success, 0 on failure
  // (failure, when given, says why). An item larger than it may be
  // (MemberBoundFor) fails: from its declared size before anything is
  // written, else once the limit is passed, whatever the archive declared;
  // an item refused for what it is (a disc whose CD BIOS is missing) fails
  // before anything is written; what was written is wiped.
  uint32_t ExtractToFile(int index, const std::string& target, ObtainFailure* failure = nullptr) const;

 private:
  uint32_t Extract(int index, const std::string& target, ObtainFailure& failure) const;

  std::vector<ArchiveItem> items_;
  std::string purpose_;
  int formatIndex_ = -1;
  std::string fileName_;
};

struct ArchiveFormatInfo {
  std::string Name;
  std::vector<std::string> Extensions;
  std::vector<uint8_t> Signature;  // bytes at offset 0; empty: found by extension only
  uint8_t Id = 0;                  // the format's one-byte id
};

// Fills the registry (cleared first); at start-up. The archive functions
// build it on first use as well.
void BuildArchiveFormatRegistry();
void ClearArchiveFormats();
const std::vector<ArchiveFormatInfo>& ArchiveFormats();
// ";*.gz;*.gzip;..." for every extension of every entry in registry order.
std::string GetArchiveExtensionFilter();

// Limits on what one archive may make the program do.
constexpr int kMaxArchiveItems = 65536;
// A game's limit, a cartridge's ROM buffer (8 MB), and the item limit
// (1 GiB): the most any member may have, and a disc image's own (a member
// whose first bytes are a disc's system area). Tests lower both.
extern uint64_t ArchiveMemberByteLimit;
extern uint64_t ArchiveItemByteLimit;

// What a member may hold: its limit in bytes and what it is, in words ("a
// game").
struct ArchiveMemberBound {
  uint64_t Bytes = 0;
  std::string What;
};
// A member's bound is chosen by at most this many of its first bytes (all of
// them when it is shorter).
constexpr size_t kMemberHeadBytes = 1024;
// Whether a file's first bytes are a disc's system area, as the system
// start tells one: "SEGADISCSYSTEM" at byte 0 (2048-byte sectors) or 16
// (raw sectors).
bool DiscImageHead(const uint8_t* head, size_t size);
// The bound of a game or BIOS by its first bytes: the ROM buffer, or the
// item limit for a disc image.
ArchiveMemberBound GameMemberBound(const uint8_t* head, size_t size);
// The bound of a member named name taken for purpose ("rom", "mov", "drop",
// ...): what the layers above answer for it (ShellLinks.MemberBound; a game's
// bound without an answer), never above the item limit.
ArchiveMemberBound MemberBoundFor(const std::string& purpose, const std::string& name, const uint8_t* head,
                                  size_t size);
// "8 MB", "1 GB", "512 KB", "48.0 MB", "100 bytes".
std::string ByteSizeText(uint64_t bytes);
constexpr size_t kMaxArchiveNameLength = 4096;

// The pieces of text between any of the delimiter characters, empty pieces
// dropped.
std::vector<std::string> SplitString(const std::string& text, const std::string& delimiters);
