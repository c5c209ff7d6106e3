#include "host/file_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

int (*FileWriteFault)(const char* step) = nullptr;

std::string SystemReason(int error) {
  std::string text = std::strerror(error);
  if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

namespace {

// An injected failure of a step, else 0.
int Fault(const char* step) { return FileWriteFault ? FileWriteFault(step) : 0; }

bool AllDigits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Whether the process of a temporary file's number can still be writing it.
bool ProcessAlive(const std::string& digits) {
  if (digits.size() > 9) return false;
  const long pid = std::strtol(digits.c_str(), nullptr, 10);
  if (pid <= 0 || pid == static_cast<long>(::getpid())) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

// Whether the rest of a name after "<file>.tmp" is one of Kivo's forms, and
// the file is left over.
bool StaleSuffix(const std::string& rest, time_t modified) {
  if (rest.size() == 7 && rest[0] == '-') return std::time(nullptr) - modified > 60;  // no process number
  const size_t dash = rest.find('-');
  if (dash == std::string::npos) return AllDigits(rest) && !ProcessAlive(rest);
  const std::string digits = rest.substr(0, dash);
  return rest.size() - dash == 7 && AllDigits(digits) && !ProcessAlive(digits);
}

// The folder that holds path's entry.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

// Syncs a folder's entries: 0, or the error. A file system that cannot sync
// a folder (EINVAL) keeps its entries as well as it can, which is taken as
// done.
int SyncFolder(const std::string& folder) {
  if (const int e = Fault("sync folder")) return e;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return error == EINVAL ? 0 : error;
}

}  // namespace

int RemoveStaleTempFiles(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string folder = FolderOf(path);
  const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp";
  DIR* d = ::opendir(folder.c_str());
  if (!d) return 0;
  std::vector<std::string> stale;
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string full = folder + "/" + name;
    struct stat st {};
    if (::lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (StaleSuffix(name.substr(prefix.size()), st.st_mtime)) stale.push_back(full);
  }
  ::closedir(d);
  int removed = 0;
  for (const std::string& f : stale) removed += ::unlink(f.c_str()) == 0;
  return removed;
}

bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string* why) {
  return WriteFileAtomically(path, data, size, why, nullptr);
}

bool WriteFileAtomically(const std::string& path, const void* data, size_t size, std::string* why,
                         const std::function<bool(std::string* why)>& beforeReplace) {
  // The writing itself fails with the system's reason alone: the caller
  // names the file it was writing. Every other step is named before it.
  auto fail = [&](const char* step, int error) {
    if (why) *why = step ? std::string(step) + ": " + SystemReason(error) : SystemReason(error);
    return false;
  };
  if (path.empty()) return fail("no file name", EINVAL);
  RemoveStaleTempFiles(path);
  std::string pattern = path + ".tmp" + std::to_string(::getpid()) + "-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = -1;
  if (const int e = Fault("open")) {
    errno = e;
  } else {
    fd = ::mkostemp(name.data(), O_CLOEXEC);
  }
  if (fd < 0) return fail("cannot create a file in its folder", errno);
  auto abandon = [&](const char* step, int error) {
    if (fd >= 0) ::close(fd);
    ::unlink(name.data());
    return fail(step, error);
  };
  const uint8_t* p = static_cast<const uint8_t*>(data);
  size_t left = size;
  while (left > 0) {
    ssize_t n;
    if (const int e = Fault("write")) {
      errno = e;
      n = -1;
    } else {
      n = ::write(fd, p, left);
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return abandon(nullptr, errno);
    if (n == 0) return abandon(nullptr, ENOSPC);
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (const int e = Fault("sync")) return abandon(nullptr, e);
  if (::fsync(fd) != 0) return abandon(nullptr, errno);
  ::fchmod(fd, 0644);
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return abandon(nullptr, errno);
  if (beforeReplace && !beforeReplace(why)) {
    ::unlink(name.data());
    return false;
  }
  if (const int e = Fault("rename")) return abandon("cannot replace the old file", e);
  if (std::rename(name.data(), path.c_str()) != 0) return abandon("cannot replace the old file", errno);
  if (const int e = SyncFolder(FolderOf(path))) return fail("cannot sync the folder", e);
  return true;
}
