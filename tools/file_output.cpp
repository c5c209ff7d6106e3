/*
 * Hands writes to the host's atomic writer and reads regular files whole, up to a byte limit.
 */
#include "tools/file_output.h"

#include "host/file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

bool WriteFileReplacing(const std::string& path, const std::string& content, std::string* why) {
  return WriteFileAtomically(path, content.data(), content.size(), why);
}

bool ReadWholeFile(const std::string& path, std::string& content, size_t limit) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  struct stat st {};
  // Opening can succeed on a directory or a device, so the type is checked before any reading.
  if (::fstat(::fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
    std::fclose(f);
    return false;
  }
  std::string out;
  char buf[8192];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    // A file of exactly limit bytes passes; content stays untouched on failure.
    if (out.size() + n > limit) {
      std::fclose(f);
      return false;
    }
    out.append(buf, n);
  }
  const bool ok = !std::ferror(f);
  std::fclose(f);
  if (ok) content = std::move(out);
  return ok;
}
