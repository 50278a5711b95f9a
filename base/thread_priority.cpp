#include "base/thread_priority.h"

#if defined(__linux__)
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#endif

bool LowerThisWorkThread() {
#if defined(__linux__)
    // On Linux a nice value belongs to one thread (its id as the process).
    const auto self = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, self);
    if (now == -1 && errno != 0) return false;
    // The window thread's (the process's first thread's) value: a thread
    // started by a lowered one starts lowered already, and stays so.
    errno = 0;
    const int window = getpriority(PRIO_PROCESS, static_cast<id_t>(getpid()));
    if (window == -1 && errno != 0) return false;
    if (now >= window + kWorkThreadNiceness) return true;
    return setpriority(PRIO_PROCESS, self, window + kWorkThreadNiceness) == 0;
#else
    return false;
#endif
}

int ThisThreadNiceness() {
#if defined(__linux__)
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
    return now == -1 && errno != 0 ? 0 : now;
#else
    return 0;
#endif
}
