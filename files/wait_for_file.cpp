/*
 * Checks for a file every kPollMs milliseconds until it appears or the pauses run out, sleeping
 * through the given callback when one is supplied.
 */
#include "files/wait_for_file.h"

#include <QFileInfo>
#include <chrono>
#include <thread>

namespace {
constexpr std::int32_t kPollMs = 20;
}

bool WaitForFile(const QString& path, std::int32_t timeoutMs, const TSleepMs& sleep) {
    // A time-out of 50 ms gives 2 pauses, so 3 tests.
    std::int32_t pauses = timeoutMs > 0 ? timeoutMs / kPollMs : 0;
    for (;;) {
        if (!path.isEmpty() && QFileInfo::exists(path)) return true;
        if (pauses == 0) return false;
        --pauses;
        if (sleep) {
            sleep(kPollMs);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
        }
    }
}
