// "Priority": the main thread's scheduling priority as a nice value.
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "frontend/app.h"
#include "frontend/config_settings.h"



int PriorityNiceChange(int code) {
  // 0 below normal, 2 above normal, 3 highest, 5 time-critical; 1, 4 and
  // any other value leave the thread as it is.
  switch (code) {
    case 0: return 5;
    case 2: return -5;
    case 3: return -10;
    case 5: return -15;
    default: return 0;
  }
}

int ApplyThreadPriority() {
  int change = PriorityNiceChange(ThreadPriority);
  if (change == 0) return 1;
  // On Linux a nice value belongs to one thread: this is the main thread's.
  id_t self = static_cast<id_t>(syscall(SYS_gettid));
  errno = 0;
  int now = getpriority(PRIO_PROCESS, self);
  if (errno != 0) return 0;
  int target = now + change;
  target = target < -20 ? -20 : target > 19 ? 19 : target;
  if (setpriority(PRIO_PROCESS, self, target) == 0) return 1;
  // Raising the priority needs the right to do so; without it the setting
  // has no effect, and the user is told once.
  std::fprintf(stderr, "kivo: \"Priority\"=%d has no effect: the system refused nice %d (%s)\n", ThreadPriority,
               target, errno == EACCES || errno == EPERM ? "no permission" : "error");
  return 0;
}
