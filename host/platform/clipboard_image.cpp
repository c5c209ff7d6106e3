// The screenshot's way onto the desktop's clipboard. SDL's clipboard holds
// text only, so the PNG is handed to the display server's own clipboard
// program (wl-copy under Wayland, xclip under X11), started with an
// argument vector and fed through a pipe. Without one the copy is refused.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "host/screenshot.h"

extern char** environ;

namespace {

int SendToProgram(const std::vector<const char*>& argv, const std::vector<uint8_t>& data) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  pid_t pid = 0;
  std::vector<char*> args;
  for (const char* a : argv) args.push_back(const_cast<char*>(a));
  args.push_back(nullptr);
  int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  if (rc != 0) {
    close(fds[1]);
    return 0;
  }
  // A reader that went away must not end the program.
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &old);
  bool ok = true;
  size_t done = 0;
  while (done < data.size()) {
    ssize_t n = write(fds[1], data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += static_cast<size_t>(n);
  }
  close(fds[1]);
  sigaction(SIGPIPE, &old, nullptr);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 1 : 0;
}

int PutImage(const std::vector<uint8_t>&, const std::vector<uint8_t>& png) {
  if (png.empty()) return 0;
  if (std::getenv("WAYLAND_DISPLAY") && SendToProgram({"wl-copy", "--type", "image/png"}, png)) return 1;
  if (std::getenv("DISPLAY") && SendToProgram({"xclip", "-selection", "clipboard", "-t", "image/png", "-i"}, png))
    return 1;
  return 0;
}

}  // namespace

void InstallClipboardImage() { ClipboardImageHook = PutImage; }
