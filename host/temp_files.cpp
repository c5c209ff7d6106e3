#include "host/temp_files.h"

#include "host/archive.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/ini_file.h"

namespace {

std::string folder;
bool folderTried = false;
std::vector<TempFileRecord> records;

constexpr const char* kRecordName = "KivoTempFileRecords";
constexpr const char* kLockName = "KivoTempFileRecords.lock";
constexpr const char* kSection = "Files";
// Far more than any run makes; a damaged record file cannot keep a loop going.
constexpr int kMaxRecordKeys = 1 << 16;

std::string Key(int n) { return "File" + std::to_string(n); }

// Letters and digits only, at most 16 of them.
std::string Clean(const std::string& text) {
  std::string out;
  for (char c : text) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    if (ok && out.size() < 16) out += c;
  }
  return out;
}

// A folder that is ours: a real folder (not a link), owned by the user,
// closed to everyone else.
bool UsableFolder(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode) || st.st_uid != getuid()) return false;
  if ((st.st_mode & 077) != 0 && chmod(path.c_str(), 0700) != 0) return false;
  return true;
}

std::string DefaultBase() {
  for (const char* var : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    const char* v = std::getenv(var);
    if (v && v[0] == '/') return v;
  }
  return "/tmp";
}

enum class Removal { kDeleted, kGone, kInUse };

// Deletes one file of ours; a path outside the temporary folder is never
// touched and counts as gone, so that its record goes away.
Removal RemoveFile(const std::string& path) {
  if (!InTempFolder(path)) return Removal::kGone;
  if (unlink(path.c_str()) == 0) return Removal::kDeleted;
  return errno == ENOENT || errno == ENOTDIR ? Removal::kGone : Removal::kInUse;
}

// The record is shared by every Kivo of the user: each change to it is made
// under an exclusive lock of the record's lock file, so that two programs
// running at once never lose each other's entries.
class RecordLock {
 public:
  RecordLock() {
    if (TempFolder().empty()) return;
    fd_ = open((TempFolder() + kLockName).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~RecordLock() {
    if (fd_ >= 0) close(fd_);  // closing releases the lock
  }
  RecordLock(const RecordLock&) = delete;
  RecordLock& operator=(const RecordLock&) = delete;

 private:
  int fd_ = -1;
};

// The process that made a temporary file, from its name (purpose, '_', the
// process number, '_', digits); 0 for a name without one.
long OwnerOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t a = name.find('_');
  const size_t b = a == std::string::npos ? a : name.find('_', a + 1);
  if (b == std::string::npos || b == a + 1 || b - a > 11) return 0;
  long pid = 0;
  for (size_t i = a + 1; i < b; ++i) {
    if (name[i] < '0' || name[i] > '9') return 0;
    pid = pid * 10 + (name[i] - '0');
  }
  return pid;
}

// Whether another program that is still running made the file: its files
// are in use and are left to it.
bool OwnedByAnotherRunningProgram(const std::string& path) {
  const long pid = OwnerOf(path);
  if (pid <= 0 || pid == static_cast<long>(getpid())) return false;
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

void UnrecordLocked(const std::string& path);

IniFile LoadRecord() {
  IniFile ini;
  ini.Load(TempRecordPath());
  return ini;
}

void SaveRecord(const IniFile& ini) {
  if (!TempFolder().empty()) ini.Save(TempRecordPath());
}

// Deletes the list entries for which match holds, last to first.
template <typename Match>
void DeleteMatching(Match match) {
  for (size_t i = records.size(); i-- > 0;) {
    TempFileRecord& r = records[i];
    if (!match(r)) continue;
    if (!r.Path.empty()) {
      if (RemoveFile(r.Path) == Removal::kInUse) continue;
      UnrecordTempFile(r.Path);
      r.Path.clear();
    }
    records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

}  // namespace

bool InitTempFolder(const std::string& base) {
  folderTried = true;
  folder.clear();
  std::string root = base.empty() ? DefaultBase() : base;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  std::string path = root + "/kivo-" + std::to_string(getuid());
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  if (!UsableFolder(path)) {
    // Someone else's (or a link): a fresh folder of our own instead. Its
    // record is not found by the next start, but nothing foreign is used.
    std::string pattern = root + "/kivo-XXXXXX";
    if (!mkdtemp(pattern.data())) return false;
    path = pattern;
  }
  folder = path + "/";
  return true;
}

const std::string& TempFolder() {
  if (!folderTried) InitTempFolder();
  return folder;
}

std::string TempRecordPath() { return TempFolder().empty() ? std::string() : TempFolder() + kRecordName; }

const std::vector<TempFileRecord>& TempFileList() { return records; }

bool InTempFolder(const std::string& path) {
  const std::string& dir = TempFolder();
  if (dir.empty() || path.size() <= dir.size() || path.compare(0, dir.size(), dir) != 0) return false;
  std::string name = path.substr(dir.size());
  return name.find('/') == std::string::npos && name != "." && name != ".." && name != kRecordName &&
         name != kLockName;
}

std::string CreateTempFile(const std::string& extension, const std::string& purpose) {
  std::string ext = Clean(extension.empty() || extension[0] != '.' ? extension : extension.substr(1));
  std::string tag = Clean(purpose);
  if (ext.empty()) ext = "tmp";
  if (tag.empty()) tag = "kivo";
  if (TempFolder().empty()) return "";
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now().time_since_epoch())
                .count();
  unsigned counter = static_cast<unsigned>(ms) & 0xFFFF;
  for (int tries = 0; tries < 0x10000; ++tries) {
    counter = (counter + 1) & 0xFFFF;
    char digits[8];
    std::snprintf(digits, sizeof digits, "%04X", counter);
    std::string path = TempFolder() + tag + "_" + std::to_string(getpid()) + "_" + digits + "." + ext;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return "";
    }
    fchmod(fd, 0400);
    close(fd);
    RecordTempFile(path);
    records.push_back({path, tag});
    return path;
  }
  return "";
}

void DeleteTempFile(const std::string& path) {
  DeleteMatching([&](const TempFileRecord& r) { return r.Path == path; });
}

void DeleteTempFilesOfPurpose(const char* purpose, const std::string& keep) {
  std::string p = purpose ? purpose : "";
  DeleteMatching([&](const TempFileRecord& r) { return r.Purpose == p && (keep.empty() || r.Path != keep); });
}

void RecordTempFile(const std::string& path) {
  if (path.empty() || TempFolder().empty()) return;
  RecordLock lock;
  IniFile ini = LoadRecord();
  for (int n = 0; n < kMaxRecordKeys; ++n) {
    auto v = ini.Find(kSection, Key(n));
    if (!v || v->empty()) {
      ini.SetString(kSection, Key(n), path);
      SaveRecord(ini);
      return;
    }
  }
}

void UnrecordTempFile(const std::string& path) {
  if (TempFolder().empty()) return;
  RecordLock lock;
  UnrecordLocked(path);
}

namespace {
void UnrecordLocked(const std::string& path) {
  IniFile ini = LoadRecord();
  int found = -1, last = -1;
  std::string lastValue;
  for (int n = 0; n < kMaxRecordKeys; ++n) {
    auto v = ini.Find(kSection, Key(n));
    if (!v) break;
    last = n;
    lastValue = *v;
    if (*v == path) found = n;
  }
  if (found < 0) return;
  if (found != last) ini.SetString(kSection, Key(found), lastValue);
  ini.Remove(kSection, Key(last));
  if (last == 0) unlink(TempRecordPath().c_str());
  else SaveRecord(ini);
}
}  // namespace

void PurgeRecordedTempFiles() {
  if (TempFolder().empty()) return;
  RecordLock lock;
  int n = 0;
  // Every pass either removes a key or moves on, so the keys bound the work.
  for (int steps = 0; steps < 2 * kMaxRecordKeys && n < kMaxRecordKeys; ++steps) {
    auto v = LoadRecord().Find(kSection, Key(n));
    if (!v || v->empty()) break;
    if (OwnedByAnotherRunningProgram(*v) || RemoveFile(*v) == Removal::kInUse) {
      ++n;
      continue;
    }
    UnrecordLocked(*v);
  }
}

void DeleteAllTempFiles() {
  for (TempFileRecord& r : records) {
    if (r.Path.empty()) continue;
    if (RemoveFile(r.Path) != Removal::kInUse) {
      UnrecordTempFile(r.Path);
      r.Path.clear();
    }
  }
  PurgeRecordedTempFiles();
  records.clear();
}
