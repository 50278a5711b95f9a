// Waiting for a file that another step (or another process) writes.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

// Pauses the caller for the given milliseconds; tests hand in one that only
// counts or creates the file.
using TSleepMs = std::function<void(std::int32_t)>;

// Tests whether the file exists (following links) and, while it does not,
// pauses 20 ms and tests again, at most timeoutMs / 20 pauses (integer
// division; a time-out below 20 ms tests once). True when one of the tests
// found the file, false when the time ran out without it. Shows nothing.
bool WaitForFile(const QString& path, std::int32_t timeoutMs, const TSleepMs& sleep = {});
