// Narrows the calling thread's CPU affinity set to its first `cores` CPUs
// for the life of the object (as taskset narrows a process's), and gives the
// set back after. Threads started meanwhile take the narrowed set. Nothing
// changes when the set holds fewer CPUs: Narrowed() says so.
#pragma once

#include <sched.h>

class TNarrowedAffinity {
public:
    explicit TNarrowedAffinity(int cores) {
        CPU_ZERO(&saved_);
        if (sched_getaffinity(0, sizeof saved_, &saved_) != 0 || CPU_COUNT(&saved_) < cores) return;
        cpu_set_t narrow;
        CPU_ZERO(&narrow);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu) {
            if (CPU_ISSET(cpu, &saved_)) {
                CPU_SET(cpu, &narrow);
                ++taken;
            }
        }
        narrowed_ = sched_setaffinity(0, sizeof narrow, &narrow) == 0;
    }
    ~TNarrowedAffinity() {
        if (narrowed_) sched_setaffinity(0, sizeof saved_, &saved_);
    }
    TNarrowedAffinity(const TNarrowedAffinity&) = delete;
    TNarrowedAffinity& operator=(const TNarrowedAffinity&) = delete;

    bool Narrowed() const { return narrowed_; }

private:
    cpu_set_t saved_;
    bool narrowed_ = false;
};
