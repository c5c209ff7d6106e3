/*
 * Forks a child that mounts a tmpfs in a mount namespace of its own, runs the test's body there
 * and sends the body's text back through a pipe. The parent reads to the end of the pipe before it
 * waits for the child, so a long report cannot leave both stuck on a full pipe. The remount
 * helpers and FillUp are for the body: in the parent they would act on the real folder.
 */
#include "private_mount.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace kivo_test {

namespace {
std::string SizeOption(size_t bytes) { return "size=" + std::to_string(bytes); }
}  // namespace

std::string RunInPrivateMount(const std::filesystem::path& folder, size_t bytes,
                              const std::function<std::string()>& body) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  int fds[2];
  if (::pipe(fds) != 0) return std::string("child: no pipe: ") + std::strerror(errno);
  const pid_t child = ::fork();
  if (child < 0) return std::string("child: no fork: ") + std::strerror(errno);
  if (child == 0) {
    ::close(fds[0]);
    // Never returns: _exit ends the child without flushing stdio buffers copied from the parent,
    // and a failed mount never reaches the body.
    auto report = [&](const std::string& text) {
      for (size_t at = 0; at < text.size();) {
        const ssize_t n = ::write(fds[1], text.data() + at, text.size() - at);
        if (n <= 0) break;
        at += static_cast<size_t>(n);
      }
      ::_exit(0);
    };
    const std::string size = SizeOption(bytes);
    // The tree is made private before the tmpfs is mounted, since a new namespace can still pass
    // mounts on to the old one.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("kivo-test", folder.c_str(), "tmpfs", 0, size.c_str()) != 0)
      report(std::string("skip: ") + std::strerror(errno));
    report(body());
  }
  ::close(fds[1]);
  std::string result;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) result.append(buffer, static_cast<size_t>(n));
  ::close(fds[0]);
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "child: ended with status " + std::to_string(status) + " after: " + result;
  return result;
}

bool IsSkip(const std::string& report) { return report.rfind("skip: ", 0) == 0; }

bool RemountReadOnly(const std::filesystem::path& folder) {
  return ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

bool RemountWritable(const std::filesystem::path& folder, size_t bytes) {
  return ::mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT, SizeOption(bytes).c_str()) == 0;
}

void FillUp(const std::filesystem::path& folder, size_t leave) {
  const std::string path = (folder / "fill").string();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::vector<char> block(4096, 'x');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  struct stat st {};
  if (leave > 0 && ::fstat(fd, &st) == 0) {
    // Rounding down frees at least leave bytes: for a file of 1048576 and leave 10000, keep is
    // 1038576, cut to 1036288, so 12288 come free.
    const off_t keep = st.st_size > static_cast<off_t>(leave) ? st.st_size - static_cast<off_t>(leave) : 0;
    (void)!::ftruncate(fd, keep & ~static_cast<off_t>(4095));
  }
  ::close(fd);
}

}  // namespace kivo_test
